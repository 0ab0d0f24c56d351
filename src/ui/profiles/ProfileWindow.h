#pragma once
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/Interpretation.h"
#include "core/ProfileInput.h"
#include "data/ResultStore.h"
#include "data/SubjectStore.h"
#include "reports/ProfileChart.h"
#include "ui/profiles/FramTaf.h"
#include "ui/profiles/ProfileOutput.h"

class QLabel;
class QPushButton;

// The stored rows in the order of the charts and the value rows: SOM, OC, INT, DEP,
// ANX, HOS, PHOB, PAR, PYS, then GSI, PSDI, PST.
ProfileTexts RawTextsOf(const SubjectRecord& subject); // IDE, PST as its count
ProfileTexts NormTextsOf(const SubjectResults& results); // TIDE
std::array<QString, 9> AnsweredPercentOf(const SubjectResults& results); // RIDE
std::array<QString, 9> SumsOf(const SubjectResults& results); // SUMIDE

// The chart of a profile window: the window's design picture and its lines, painted
// in the window's twips by the one chart painter.
class ProfileChartView : public QWidget {
public:
    explicit ProfileChartView(QWidget* parent);
    ProfileChartScene scene;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// What the three profile windows share: the chart, the title, the exit, print and
// Word buttons, the reload at every activation and the window capture.
//
// A profile window has no parent and keeps the subject it was opened for as a value;
// it never reads another window.
class ProfileWindow : public QWidget {
    Q_OBJECT
public:
    // The window in its prepared look (no buttons, no legend, no interpretation frame,
    // white background and panels), grabbed into an image; the window is restored on
    // every path, and the interpretation frame stays closed. captureForPrint leaves
    // the title "Ashvel" out (the sheet has its own), captureForExport keeps it.
    // A null image when the capture failed: the user has been told, and nothing is to
    // be printed or exported.
    QImage captureForPrint();
    QImage captureForExport();

    // What the print and the Word export take besides the picture: the subject's code,
    // the identity line(s) and the saved interpretation, as the window holds them.
    virtual ProfileOutput::Profile outputProfile() const = 0;

    // Reloads the subject's rows and redraws; runs whenever the window is shown or
    // becomes active.
    void refresh();

    ProfileChartKind kind() const { return m_kind; }
    const ProfileChartScene& chartScene() const { return m_chart->scene; }

signals:
    // Cmdprint and Cmdword: the print and the Word export (connected by the composition root).
    void printRequested();
    void wordExportRequested();
    // The window is closing.
    void closed();

protected:
    ProfileWindow(ProfileChartKind kind, const QString& name, int widthTwips, int heightTwips);

    // Reads the rows and fills the labels and the chart's lines. Problems are only
    // reported through notice().
    virtual void reload() = 0;
    // What the prepared look hides besides the three buttons.
    virtual QList<QWidget*> hiddenForCapture() const { return {}; }
    // The interpretation frame, which a capture closes for good (nullptr: none).
    virtual QWidget* interpretationFrame() const { return nullptr; }
    // The picture of the window as it is drawn now.
    virtual QImage grabWindowImage();

    // A problem with the subject's rows, told once per subject (not at every
    // activation, which the notice itself would cause again).
    void notice(const QString& text);
    void resetNotices() { m_noticeShown = false; }

    // Places the three buttons (left, top, width, height in twips) and the title.
    void placeButtons(const QRect& exit, const QRect& print, const QRect& word);
    void placeTitle(int left, int top);
    void setLines(const QList<ProfileChartLine>& lines);

    // Labels of the design, placed in twips.
    QLabel* valueLabel(const QString& name, int left, int top, int widthTwips);
    QLabel* captionLabel(const QString& name, const QString& text, int left, int top, double points = 12);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QPushButton* CmdExit = nullptr;
    QPushButton* Cmdprint = nullptr;
    QPushButton* Cmdword = nullptr;
    QPushButton* Cmdprof = nullptr; // hidden: draws the chart
    QLabel* Label6 = nullptr;
    ProfileChartView* m_chart = nullptr;

private:
    QImage capture(bool withTitle);
    void applyColours(const QColor& background, const QColor& panel);

    ProfileChartKind m_kind;
    bool m_noticeShown = false;
    bool m_reloading = false;
};

// What the two single-subject windows share: the subject handed over, the group
// caption, the sums, answered percentages and unanswered count, the interpretation
// button and its frame.
class SubjectProfileWindow : public ProfileWindow {
    Q_OBJECT
public:
    // A new hand-over for the window already open; another subject's unsaved
    // interpretation is dropped.
    void setInput(const ProfileInput& input);
    const ProfileInput& input() const { return m_input; }

    // What the print and the Word export take besides the picture.
    QString identityLine() const { return m_input.identityLine; }
    QString savedInterpretation() const; // CR LF line breaks

    ProfileOutput::Profile outputProfile() const override;

    void CmdTaf_Click(); // "مشاهده تفسير"

    std::array<QLabel*, 10> LblS {}; // 1..9
    std::array<QLabel*, 10> LblR {}; // 0..8 percentages, 9 the unanswered count
    QLabel* Lblname = nullptr;
    QPushButton* CmdTaf = nullptr;
    FramTaf* Taf = nullptr;

protected:
    SubjectProfileWindow(ProfileChartKind kind, const QString& name, int widthTwips, int heightTwips,
        const ProfileInput& input, ResultStore::Interpretation interpretation);

    // The caption of the subject's group shown in Lblname.
    virtual QString groupCaption() const = 0;

    // LblS and LblR under the value columns, LblR_9 on its own.
    void placeResultLabels(const std::array<int, 12>& lefts, int sumsTop, int percentTop, const QPoint& blank);
    void placeGroupCaption(int left, int top);
    // The three buttons of every profile window and CmdTaf between print and Word.
    void placeButtons(const QRect& exit, const QRect& print, const QRect& taf, const QRect& word);
    // The frame builds its text by the rule from what LblR and the score labels show.
    void placeInterpretationFrame(
        const FramTaf::Geometry& geometry, InterpretationRule rule, const std::array<QLabel*, 9>& scores);
    // The sums, percentages, unanswered count and the saved interpretation of the rows.
    void showResults(const SubjectResults& results);

    QWidget* interpretationFrame() const override { return Taf; }

    ProfileInput m_input;
    ResultStore m_results;

private:
    QString buildInterpretation(InterpretationRule rule, const std::array<QLabel*, 9>& scores);

    ResultStore::Interpretation m_interpretation;
};
