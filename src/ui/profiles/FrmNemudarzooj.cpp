#include "ui/profiles/FrmNemudarzooj.h"

#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
constexpr std::array<int, 12> ValueLefts = { 675, 1440, 2250, 3060, 3870, 4680, 5580, 6435, 7335, 8640, 9900, 11295 };
}

FrmNemudarzooj::FrmNemudarzooj(const PairProfileInput& input)
    : ProfileWindow(ProfileChartKind::Pair, u"FrmNemudarzooj"_s, 13515, 9150)
    , m_input(input)
{
    placeTitle(495, 135);
    for (int i = 0; i < 12; ++i) {
        const int width = i < 9 ? 555 : 780;
        Lblkh[i] = valueLabel(u"Lblkh_%1"_s.arg(i), ValueLefts[i], 7515, width);
        LblS[i] = valueLabel(u"LblS_%1"_s.arg(i), ValueLefts[i], 7830, width);
    }
    // The legend names the rows in the colours of their lines.
    QLabel* first = captionLabel(u"Label2_Subject1"_s, u"آزمودني 1:"_s, 12135, 7425);
    QLabel* second = captionLabel(u"Label2_Subject2"_s, u"آزمودني 2:"_s, 12135, 7785);
    for (auto [label, style] :
        { std::pair { first, FirstLineStyle(ProfileChartKind::Pair) }, std::pair { second, SecondLineStyle() } }) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, style.color);
        label->setPalette(pal);
    }

    placeButtons({ 3870, 8325, 1275, 630 }, { 5340, 8325, 1275, 630 }, { 6795, 8325, 1410, 630 });
    for (QPushButton* b : { CmdExit, Cmdprint, Cmdword }) {
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, QColor(128, 128, 128));
        b->setPalette(pal);
    }
    // Right to left, as the buttons stand.
    Controls::setTabOrder({ Cmdword, Cmdprint, CmdExit });
}

void FrmNemudarzooj::setInput(const PairProfileInput& input)
{
    // Notices are reset only when one of the codes changes; the same pair with new details keeps
    // their state.
    if (input.first.code != m_input.first.code || input.second.code != m_input.second.code)
        resetNotices();
    m_input = input;
    // A hidden window only keeps the new input. m_input is set first because reload reads the
    // codes from it.
    if (isVisible())
        refresh();
}

void FrmNemudarzooj::reload()
{
    QList<ProfileChartLine> lines;
    QStringList missing;
    bool failed = false;
    QString failure, failedCode;
    // Ties each subject to its own label row. The order matters: it also decides the line style
    // and which line is drawn first.
    const std::array<std::pair<const PairSubject*, std::array<QLabel*, 12>*>, 2> rows
        = { { { &m_input.first, &Lblkh }, { &m_input.second, &LblS } } };
    for (const auto& [subject, labels] : rows) {
        SubjectRecord record;
        bool found = false;
        QString error;
        if (!m_subjects.find(subject->code, &record, &found, &error)) {
            record = SubjectRecord();
            failed = true;
            failure = error;
            failedCode = subject->code;
        } else if (!found) {
            // Missing codes are collected apart from read errors, and the loop goes on to the next
            // subject in both cases.
            missing << subject->code;
        }
        const ProfileTexts stored = RawTextsOf(record);
        // The labels show the converted row, while the plot below takes the stored texts.
        const ProfileTexts shown = RawValueRow(stored);
        for (int i = 0; i < 12; ++i)
            (*labels)[i]->setText(shown[i]);
        // The list is empty only on the first pass, so subject 1 gets the first style and subject
        // 2 the second.
        ProfileChartLine line = lines.isEmpty() ? FirstLineStyle(ProfileChartKind::Pair) : SecondLineStyle();
        line.line = PlotPairProfile(stored);
        lines.append(line);
    }
    // Subject 2's line lies over subject 1's.
    setLines(lines);
    // A read error takes precedence, and missing codes are then not mentioned. Without one, two
    // missing codes share a single notice.
    if (failed)
        notice(Notices::resultsNotRead(failedCode) + u"\n\n"_s + Notices::shownDetail(failure));
    else if (!missing.isEmpty())
        notice(Notices::resultsMissing(missing.join(u"، "_s)));
}

ProfileOutput::Profile FrmNemudarzooj::outputProfile() const
{
    ProfileOutput::Profile p;
    p.kind = kind();
    // Pair subject 2 names the exported file.
    p.code = m_input.second.code;
    // Both identity lines go into the output, although the file is named after one subject.
    p.firstIdentityLine = m_input.first.identityLine;
    p.secondIdentityLine = m_input.second.identityLine;
    return p;
}
