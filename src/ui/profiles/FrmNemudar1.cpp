#include "ui/profiles/FrmNemudar1.h"

#include "core/NormGroup.h"
#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"
#include "ui/profiles/FramTaf.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
constexpr std::array<int, 12> ValueLefts = { 720, 1485, 2295, 3105, 3915, 4725, 5625, 6480, 7380, 8685, 9945, 11340 };
const QColor ButtonColour(0x66, 0xDD, 0x93);
}

FrmNemudar1::FrmNemudar1(const ProfileInput& input)
    : ProfileWindow(ProfileChartKind::Raw, u"FrmNemudar1"_s, 13260, 9435)
    , m_input(input)
{
    placeTitle(540, 135);

    for (int i = 0; i < 12; ++i) {
        const int top = (i == 9 || i == 10) ? 7560 : 7515;
        Lblkh[i] = valueLabel(u"Lblkh_%1"_s.arg(i), ValueLefts[i], top, i < 9 ? 555 : 780);
    }
    for (int i = 1; i <= 9; ++i)
        LblS[i] = valueLabel(u"LblS_%1"_s.arg(i), ValueLefts[i - 1], 7830, 555);
    for (int i = 0; i < 9; ++i)
        LblR[i] = valueLabel(u"LblR_%1"_s.arg(i), ValueLefts[i], 8145, 555);
    LblR[9] = valueLabel(u"LblR_9"_s, 10215, 8130, 555);
    LblR[9]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Lblkh[13] = captionLabel(u"Lblkh_13"_s, u"0-1 نرمال"_s, 7680, 8625);
    Lblkh[14] = captionLabel(u"Lblkh_14"_s, u"1-3 نوروتيک"_s, 9015, 8625);
    Lblkh[15] = captionLabel(u"Lblkh_15"_s, u"3-4 سايکوتيک"_s, 10500, 8625);
    captionLabel(u"Label1"_s, u"نمره خام"_s, 12150, 7425);
    captionLabel(u"Label3"_s, u"مجموع"_s, 8100, 7740);
    captionLabel(u"Label4"_s, u"درصد پاسخدهي"_s, 8055, 8025);
    captionLabel(u"Label5"_s, u"تعداد سوالات بدون پاسخ:"_s, 10845, 8010);

    Lblname = new QLabel(this);
    Lblname->setObjectName(u"Lblname"_s);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPointSizeF(11.25);
    Lblname->setFont(tahoma);
    Lblname->setLayoutDirection(Qt::LeftToRight);
    Lblname->move(Tw(795), Tw(1080));

    CmdTaf = Controls::button(this, u"CmdTaf"_s, u"مشاهده تفسير"_s, Fonts::nazanin(12));
    placeButtons({ 945, 8640, 1275, 630 }, { 2415, 8640, 1275, 630 }, { 5535, 8640, 1410, 630 });
    CmdTaf->setGeometry(TwRect(3870, 8640, 1500, 630));
    for (QPushButton* b : { CmdExit, Cmdprint, CmdTaf, Cmdword }) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, ButtonColour);
        b->setPalette(pal);
    }
    setTabOrder(CmdExit, Cmdprint);
    setTabOrder(Cmdprint, CmdTaf);
    setTabOrder(CmdTaf, Cmdword);
    connect(CmdTaf, &QPushButton::clicked, this, &FrmNemudar1::CmdTaf_Click);

    FramTaf::Geometry g;
    g.width = 10140;
    g.text = QRect(180, 225, 9735, 6855);
    g.buttonTop = 7290;
    g.buttonLefts = { 7785, 5220, 2970, 1125 };
    g.background = DesignColours(ProfileChartKind::Raw).background;
    g.textBackground = QColor(0xC0, 0xFF, 0xC0);
    g.buttonColour = ButtonColour;
    Taf = new FramTaf(
        this, g, [this] { return buildInterpretation(); },
        [this](const QString& stored, QString* error) { return saveInterpretation(stored, error); });

    setInput(input);
}

void FrmNemudar1::setInput(const ProfileInput& input)
{
    if (input.code != m_input.code) {
        Taf->clearText();
        Taf->hide();
        resetNotices();
    }
    m_input = input;
    // The sex group of the raw profile; any other sex text names no group.
    if (m_input.sex == MaleText())
        Lblname->setText(u" Males"_s);
    else if (m_input.sex == FemaleText())
        Lblname->setText(u" Females"_s);
    else
        Lblname->clear();
    Lblname->adjustSize();
    if (isVisible())
        refresh();
}

void FrmNemudar1::reload()
{
    // The raw values are those handed over; the value row is made from them afresh,
    // so PST is divided once whatever number of activations.
    const ProfileTexts row = RawValueRow(m_input.raw);
    for (int i = 0; i < 12; ++i)
        Lblkh[i]->setText(row[i]);
    ProfileChartLine line = FirstLineStyle(ProfileChartKind::Raw);
    line.line = PlotRawProfile(m_input.raw);
    setLines({ line });

    SubjectResults results;
    QString error;
    if (!m_results.read(m_input.code, &results, &error)) {
        results = SubjectResults();
        notice(Notices::resultsNotRead(m_input.code) + u"\n\n"_s + error);
    } else if (!results.hasTide || !results.hasRide || !results.hasSumide) {
        notice(Notices::resultsMissing(m_input.code));
    }
    showResults(results);
}

void FrmNemudar1::showResults(const SubjectResults& results)
{
    const auto sums = SumsOf(results);
    const auto percent = AnsweredPercentOf(results);
    for (int i = 0; i < 9; ++i) {
        LblS[i + 1]->setText(sums[i]);
        LblR[i]->setText(percent[i]);
    }
    LblR[9]->setText(results.blankCount);
    Taf->setSavedText(results.rawInterpretation);
}

QString FrmNemudar1::buildInterpretation()
{
    // The subject's rows are read anew, and the text is built from what the rows show.
    refresh();
    InterpretationInput in;
    in.unanswered = LblR[9]->text();
    for (int i = 0; i < 9; ++i) {
        in.answeredPercent[i] = LblR[i]->text();
        in.scores[i] = Lblkh[i]->text();
    }
    return BuildInterpretation(InterpretationRule::Raw, in);
}

bool FrmNemudar1::saveInterpretation(const QString& stored, QString* error)
{
    return m_results.saveInterpretation(m_input.code, ResultStore::Interpretation::Raw, stored, error);
}

QString FrmNemudar1::savedInterpretation() const { return Taf->savedText(); }

void FrmNemudar1::CmdTaf_Click()
{
    Taf->show();
    Taf->raise();
    Taf->Txttaf1->setFocus();
}

QList<QWidget*> FrmNemudar1::hiddenForCapture() const { return { Lblkh[13], Lblkh[14], Lblkh[15], CmdTaf }; }

QWidget* FrmNemudar1::interpretationFrame() const { return Taf; }

ProfileOutput::Profile FrmNemudar1::outputProfile() const
{
    ProfileOutput::Profile p;
    p.kind = kind();
    p.code = m_input.code;
    p.identityLine = m_input.identityLine;
    p.savedInterpretation = savedInterpretation();
    return p;
}
