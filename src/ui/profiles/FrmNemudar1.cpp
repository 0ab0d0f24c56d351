/*
 * Lays out the raw profile window and fills it from two sources. The value row and the chart line
 * come from the raw values in m_input, while the results shown below them are read from the store
 * at each reload. A failed read therefore empties only the result labels and raises a notice; the
 * values and the line stay. The group caption depends on the sex text alone.
 */
#include "ui/profiles/FrmNemudar1.h"

#include "core/NormGroup.h"
#include "core/Twips.h"
#include "ui/common/Notices.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
constexpr std::array<int, 12> ValueLefts = { 720, 1485, 2295, 3105, 3915, 4725, 5625, 6480, 7380, 8685, 9945, 11340 };
const QColor ButtonColour(0x66, 0xDD, 0x93);
}

FrmNemudar1::FrmNemudar1(const ProfileInput& input)
    : SubjectProfileWindow(
        ProfileChartKind::Raw, u"FrmNemudar1"_s, 13260, 9435, input, ResultStore::Interpretation::Raw)
{
    placeTitle(540, 135);

    for (int i = 0; i < 12; ++i) {
        // Columns 9 and 10 stand 45 twips lower; column 11 is as wide as they are but keeps the
        // upper line.
        const int top = (i == 9 || i == 10) ? 7560 : 7515;
        Lblkh[i] = valueLabel(u"Lblkh_%1"_s.arg(i), ValueLefts[i], top, i < 9 ? 555 : 780);
    }
    placeResultLabels(ValueLefts, 7830, 8145, { 10215, 8130 });

    // The legend shares the array with the values. Index 12 is never filled and stays null, so a
    // loop over the values must stop at 11.
    Lblkh[13] = captionLabel(u"Lblkh_13"_s, u"0-1 نرمال"_s, 7680, 8625);
    Lblkh[14] = captionLabel(u"Lblkh_14"_s, u"1-3 نوروتيک"_s, 9015, 8625);
    Lblkh[15] = captionLabel(u"Lblkh_15"_s, u"3-4 سايکوتيک"_s, 10500, 8625);
    captionLabel(u"Label1"_s, u"نمره خام"_s, 12150, 7425);
    captionLabel(u"Label3"_s, u"مجموع"_s, 8100, 7740);
    captionLabel(u"Label4"_s, u"درصد پاسخدهي"_s, 8055, 8025);
    captionLabel(u"Label5"_s, u"تعداد سوالات بدون پاسخ:"_s, 10845, 8010);

    placeGroupCaption(795, 1080);
    placeButtons(
        { 945, 8640, 1275, 630 }, { 2415, 8640, 1275, 630 }, { 3870, 8640, 1500, 630 }, { 5535, 8640, 1410, 630 });
    // The same colour goes to the buttons of the interpretation frame through g.buttonColour
    // below.
    for (QPushButton* b : { CmdExit, Cmdprint, CmdTaf, Cmdword }) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, ButtonColour);
        b->setPalette(pal);
    }

    FramTaf::Geometry g;
    g.width = 10140;
    g.text = QRect(180, 225, 9735, 6855);
    g.buttonTop = 7290;
    g.buttonLefts = { 7785, 5220, 2970, 1125 };
    g.background = DesignColours(ProfileChartKind::Raw).background;
    g.textBackground = QColor(0xC0, 0xFF, 0xC0);
    g.buttonColour = ButtonColour;
    // Only the first nine value labels are handed to the frame; the three wide ones are left out.
    placeInterpretationFrame(g, InterpretationRule::Raw,
        { Lblkh[0], Lblkh[1], Lblkh[2], Lblkh[3], Lblkh[4], Lblkh[5], Lblkh[6], Lblkh[7], Lblkh[8] });

    setInput(input);
}

// The sex group of the raw profile; any other sex text names no group.
QString FrmNemudar1::groupCaption() const
{
    if (m_input.sex == MaleText())
        return u" Males"_s;
    if (m_input.sex == FemaleText())
        return u" Females"_s;
    return QString();
}

void FrmNemudar1::reload()
{
    // The raw values are those handed over; the value row is made from them afresh,
    // so PST is divided once whatever number of activations.
    const ProfileTexts row = RawValueRow(m_input.raw);
    for (int i = 0; i < 12; ++i)
        Lblkh[i]->setText(row[i]);
    ProfileChartLine line = FirstLineStyle(ProfileChartKind::Raw);
    // Plotted from the values as handed over, not from the display row made above, so the row's
    // conversion does not reach the plot input.
    line.line = PlotRawProfile(m_input.raw);
    setLines({ line });

    SubjectResults results;
    QString error;
    if (!m_results.read(m_input.code, &results, &error)) {
        // Drops anything a failed read may have filled in, so showResults gets an empty record.
        results = SubjectResults();
        notice(Notices::resultsNotRead(m_input.code) + u"\n\n"_s + Notices::shownDetail(error));
    } else if (!results.hasTide || !results.hasRide || !results.hasSumide) {
        notice(Notices::resultsMissing(m_input.code));
    }
    showResults(results);
}

// The legend is listed along with the button; the value labels are not.
QList<QWidget*> FrmNemudar1::hiddenForCapture() const { return { Lblkh[13], Lblkh[14], Lblkh[15], CmdTaf }; }
