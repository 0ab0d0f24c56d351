/*
 * Lays out the norm profile window and refills it for one subject. The constructor places the
 * labels, the buttons and the interpretation frame in twips, then passes the input on. reload
 * fetches the subject's record and results by code, turns them into a norm row and a raw row, and
 * plots the line from the same norm texts that the labels show. After a failed read emptied
 * records take the same path, so no earlier values remain on screen.
 */
#include "ui/profiles/FrmNemudar.h"

#include "core/NormGroup.h"
#include "core/Twips.h"
#include "ui/common/Notices.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// Left edges of the twelve columns, shared by the norm row, the raw row and the result labels so
// that they line up.
constexpr std::array<int, 12> ValueLefts = { 765, 1575, 2385, 3195, 4005, 4815, 5715, 6570, 7470, 8775, 10035, 11385 };
}

FrmNemudar::FrmNemudar(const ProfileInput& input)
    : SubjectProfileWindow(
        ProfileChartKind::Norm, u"FrmNemudar"_s, 13440, NormWindowHeight, input, ResultStore::Interpretation::Norm)
{
    placeTitle(630, 90);

    // This row counts from 1, so label 1 stands at ValueLefts[0] and Lblk[0] stays null. Labels 10
    // to 12 are wider and 45 twips lower.
    for (int i = 1; i <= 12; ++i)
        Lblk[i] = valueLabel(u"Lblk_%1"_s.arg(i), ValueLefts[i - 1], i >= 10 ? 7425 : 7380, i <= 9 ? 555 : 780);
    // This row counts from 0, so its three wide labels begin at index 9, the same column as
    // Lblk[10].
    for (int i = 0; i < 12; ++i)
        Lblkh[i] = valueLabel(u"Lblkh_%1"_s.arg(i), ValueLefts[i], i >= 9 ? 7740 : 7695, i < 9 ? 555 : 780);
    placeResultLabels(ValueLefts, 8010, 8325, { 10305, 8310 });

    captionLabel(u"Label1"_s, u"نمره T"_s, 12345, 7410);
    captionLabel(u"Label3"_s, u"نمره خام"_s, 12195, 7650);
    captionLabel(u"Label4"_s, u"مجموع"_s, 8190, 7875);
    captionLabel(u"Label5"_s, u"درصد پاسخدهي"_s, 8145, 8205);
    captionLabel(u"Label7"_s, u"تعداد سوالات بدون پاسخ:"_s, 10935, 8190);

    placeGroupCaption(885, 1035);
    // The Word button keeps its place and grows to the right, so its caption in the
    // mapped Arial shows whole.
    placeButtons(
        { 3645, 8775, 1275, 465 }, { 5115, 8775, 1275, 465 }, { 6570, 8775, 1500, 465 }, { 8235, 8775, 1410, 465 });

    FramTaf::Geometry g;
    g.width = 11535;
    g.text = QRect(180, 450, 11130, 7530);
    g.buttonTop = 8145;
    g.buttonLefts = { 8370, 5805, 3555, 1710 };
    g.background = DesignColours(ProfileChartKind::Norm).background;
    g.textBackground = QColor(0xE9, 0xFA, 0xBA);
    placeInterpretationFrame(g, InterpretationRule::Norm,
        { Lblk[1], Lblk[2], Lblk[3], Lblk[4], Lblk[5], Lblk[6], Lblk[7], Lblk[8], Lblk[9] });

    // Comes last, when the labels that reload writes to exist.
    setInput(input);
}

// The norm group's caption, decided as the norm lookup decides the group.
QString FrmNemudar::groupCaption() const
{
    const std::optional<NormTable> group = ChooseNormGroup(m_input.sex, m_input.age);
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
    // BFemales leaves the switch by its break and gets its caption here.
    return u"Raw B Females"_s;
}

void FrmNemudar::reload()
{
    SubjectRecord subject;
    SubjectResults results;
    bool found = false;
    QString error;
    // The results are read only if the lookup succeeded, so error belongs to the step that failed.
    // Both records are then reset, in case one was partly filled.
    if (!m_subjects.find(m_input.code, &subject, &found, &error) || !m_results.read(m_input.code, &results, &error)) {
        subject = SubjectRecord();
        results = SubjectResults();
        notice(Notices::resultsNotRead(m_input.code) + u"\n\n"_s + Notices::shownDetail(error));
    } else if (!found || !results.hasTide || !results.hasRide || !results.hasSumide) {
        // Missing rows are no read error: whatever was found is still shown beside the notice.
        notice(Notices::resultsMissing(m_input.code));
    }

    const ProfileTexts norm = NormTextsOf(results);
    const ProfileTexts raw = RawTextsOf(subject);
    for (int i = 0; i < 12; ++i) {
        // The texts count from 0 and Lblk from 1, so norm[0] goes to Lblk[1] while raw[0] goes to
        // Lblkh[0].
        Lblk[i + 1]->setText(norm[i]);
        Lblkh[i]->setText(raw[i]);
    }
    showResults(results);

    ProfileChartLine line = FirstLineStyle(ProfileChartKind::Norm);
    line.line = PlotNormProfile(norm);
    setLines({ line });
}

QList<QWidget*> FrmNemudar::hiddenForCapture() const { return { CmdTaf }; }
