#include "ui/profiles/FrmNemudar.h"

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
constexpr std::array<int, 12> ValueLefts = { 765, 1575, 2385, 3195, 4005, 4815, 5715, 6570, 7470, 8775, 10035, 11385 };

// The norm group's caption, decided as the norm lookup decides the group.
QString groupCaption(const QString& sex, const QString& age)
{
    const std::optional<NormTable> group = ChooseNormGroup(sex, age);
    if (!group)
        return QString();
    switch (*group) {
    case NormTable::EMales:
        return u"Raw E Males"_s;
    case NormTable::BMales:
        return u"Raw B Males"_s;
    case NormTable::EFemales:
        return u"Raw E Females"_s;
    case NormTable::BFemales:
        break;
    }
    return u"Raw B Females"_s;
}
}

FrmNemudar::FrmNemudar(const ProfileInput& input)
    : ProfileWindow(ProfileChartKind::Norm, u"FrmNemudar"_s, 13440, 9405)
    , m_input(input)
{
    placeTitle(630, 90);

    for (int i = 1; i <= 12; ++i)
        Lblk[i] = valueLabel(u"Lblk_%1"_s.arg(i), ValueLefts[i - 1], i >= 10 ? 7425 : 7380, i <= 9 ? 555 : 780);
    for (int i = 0; i < 12; ++i)
        Lblkh[i] = valueLabel(u"Lblkh_%1"_s.arg(i), ValueLefts[i], i >= 9 ? 7740 : 7695, i < 9 ? 555 : 780);
    for (int i = 1; i <= 9; ++i)
        LblS[i] = valueLabel(u"LblS_%1"_s.arg(i), ValueLefts[i - 1], 8010, 555);
    for (int i = 0; i < 9; ++i)
        LblR[i] = valueLabel(u"LblR_%1"_s.arg(i), ValueLefts[i], 8325, 555);
    LblR[9] = valueLabel(u"LblR_9"_s, 10305, 8310, 555);
    LblR[9]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    captionLabel(u"Label1"_s, u"نمره T"_s, 12345, 7410);
    captionLabel(u"Label3"_s, u"نمره خام"_s, 12195, 7650);
    captionLabel(u"Label4"_s, u"مجموع"_s, 8190, 7875);
    captionLabel(u"Label5"_s, u"درصد پاسخدهي"_s, 8145, 8205);
    captionLabel(u"Label7"_s, u"تعداد سوالات بدون پاسخ:"_s, 10935, 8190);

    Lblname = new QLabel(this);
    Lblname->setObjectName(u"Lblname"_s);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPointSizeF(11.25);
    Lblname->setFont(tahoma);
    Lblname->setLayoutDirection(Qt::LeftToRight);
    Lblname->move(Tw(885), Tw(1035));

    CmdTaf = Controls::button(this, u"CmdTaf"_s, u"مشاهده تفسير"_s, Fonts::nazanin(12));
    placeButtons({ 3645, 8775, 1275, 465 }, { 5115, 8775, 1275, 465 }, { 8235, 8775, 1275, 465 });
    CmdTaf->setGeometry(TwRect(6570, 8775, 1500, 465));
    setTabOrder(CmdExit, Cmdprint);
    setTabOrder(Cmdprint, CmdTaf);
    setTabOrder(CmdTaf, Cmdword);
    connect(CmdTaf, &QPushButton::clicked, this, &FrmNemudar::CmdTaf_Click);

    FramTaf::Geometry g;
    g.width = 11535;
    g.text = QRect(180, 450, 11130, 7530);
    g.buttonTop = 8145;
    g.buttonLefts = { 8370, 5805, 3555, 1710 };
    g.background = DesignColours(ProfileChartKind::Norm).background;
    g.textBackground = QColor(0xE9, 0xFA, 0xBA);
    Taf = new FramTaf(
        this, g, [this] { return buildInterpretation(); },
        [this](const QString& stored, QString* error) {
            return m_results.saveInterpretation(m_input.code, ResultStore::Interpretation::Norm, stored, error);
        });

    setInput(input);
}

void FrmNemudar::setInput(const ProfileInput& input)
{
    if (input.code != m_input.code) {
        Taf->clearText();
        Taf->hide();
        resetNotices();
    }
    m_input = input;
    Lblname->setText(groupCaption(m_input.sex, m_input.age));
    Lblname->adjustSize();
    if (isVisible())
        refresh();
}

void FrmNemudar::reload()
{
    SubjectRecord subject;
    SubjectResults results;
    bool found = false;
    QString error;
    if (!m_subjects.find(m_input.code, &subject, &found, &error) || !m_results.read(m_input.code, &results, &error)) {
        subject = SubjectRecord();
        results = SubjectResults();
        notice(Notices::resultsNotRead(m_input.code) + u"\n\n"_s + error);
    } else if (!found || !results.hasTide || !results.hasRide || !results.hasSumide) {
        notice(Notices::resultsMissing(m_input.code));
    }

    const ProfileTexts norm = NormTextsOf(results);
    const ProfileTexts raw = RawTextsOf(subject);
    const auto sums = SumsOf(results);
    const auto percent = AnsweredPercentOf(results);
    for (int i = 0; i < 12; ++i) {
        Lblk[i + 1]->setText(norm[i]);
        Lblkh[i]->setText(raw[i]);
    }
    for (int i = 0; i < 9; ++i) {
        LblS[i + 1]->setText(sums[i]);
        LblR[i]->setText(percent[i]);
    }
    LblR[9]->setText(results.blankCount);
    Taf->setSavedText(results.normInterpretation);

    ProfileChartLine line = FirstLineStyle(ProfileChartKind::Norm);
    line.line = PlotNormProfile(norm);
    setLines({ line });
}

QString FrmNemudar::buildInterpretation()
{
    refresh();
    InterpretationInput in;
    in.unanswered = LblR[9]->text();
    for (int i = 0; i < 9; ++i) {
        in.answeredPercent[i] = LblR[i]->text();
        in.scores[i] = Lblk[i + 1]->text();
    }
    return BuildInterpretation(InterpretationRule::Norm, in);
}

QString FrmNemudar::savedInterpretation() const { return Taf->savedText(); }

void FrmNemudar::CmdTaf_Click()
{
    Taf->show();
    Taf->raise();
    Taf->Txttaf1->setFocus();
}

QWidget* FrmNemudar::interpretationFrame() const { return Taf; }

QList<QWidget*> FrmNemudar::hiddenForCapture() const { return { CmdTaf }; }

ProfileOutput::Profile FrmNemudar::outputProfile() const
{
    ProfileOutput::Profile p;
    p.kind = kind();
    p.code = m_input.code;
    p.identityLine = m_input.identityLine;
    p.savedInterpretation = savedInterpretation();
    return p;
}
