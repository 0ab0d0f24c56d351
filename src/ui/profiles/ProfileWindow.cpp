#include "ui/profiles/ProfileWindow.h"

#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"
#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QFont segoeTitle()
{
    QFont f(u"Segoe UI"_s);
    f.setPointSizeF(14.25);
    f.setBold(true);
    f.setItalic(true);
    return f;
}

// Puts widgets back as they were when it goes, whatever way the capture ends.
class CaptureGuard {
public:
    // The QPointer check skips a widget destroyed in the meantime. The cursor comes last, so the
    // hourglass covers the whole restoring.
    ~CaptureGuard()
    {
        for (const auto& [w, visible] : m_visibility) {
            if (w)
                w->setVisible(visible);
        }
        if (m_restoreColours)
            m_restoreColours();
        if (m_cursor)
            QApplication::restoreOverrideCursor();
    }
    void hide(QWidget* w)
    {
        if (!w)
            return;
        // isVisibleTo asks for the widget's own state, apart from whether the window is on screen.
        // A control that was already hidden is recorded as false and so is not brought up by the
        // restore.
        m_visibility.append({ QPointer<QWidget>(w), w->isVisibleTo(w->parentWidget()) });
        w->hide();
    }
    // Changes the entry that hide made, so it has to be called after hide for the same widget;
    // before it, there is no entry to change.
    void keepHidden(QWidget* w)
    {
        for (auto& entry : m_visibility) {
            if (entry.first == w)
                entry.second = false;
        }
    }
    void waitCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Override cursors are stacked in Qt, so the destructor must pop one only if this guard
        // pushed one.
        m_cursor = true;
    }
    std::function<void()> m_restoreColours;

private:
    QList<QPair<QPointer<QWidget>, bool>> m_visibility;
    bool m_cursor = false;
};
}

ProfileTexts RawTextsOf(const SubjectRecord& subject)
{
    // IDE holds SOM .. PYS, GSI, PST, PSDI, Other.
    const auto& r = subject.results;
    // The last two are swapped on purpose: the row stores PST at 10 and PSDI at 11, while the
    // chart order wants GSI, PSDI, PST.
    return { r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], r[11], r[10] };
}

ProfileTexts NormTextsOf(const SubjectResults& results)
{
    // TIDE by slot: 1..9 PYS..SOM, 10 GSI, 11 PST, 12 PSDI.
    const auto& n = results.norm;
    // Norm slots count from 1, so n[0] is not used. The nine scales are taken backwards, n[9]
    // (SOM) first and n[1] (PYS) ninth, and PSDI (12) again comes before PST (11).
    return { n[9], n[8], n[7], n[6], n[5], n[4], n[3], n[2], n[1], n[10], n[12], n[11] };
}

namespace {
std::array<QString, 9> bySlotReversed(const std::array<QString, 9>& bySlot)
{
    // Slots run PYS first, SOM last.
    std::array<QString, 9> out;
    // These arrays count from 0, unlike the norm slots: out[0] takes slot 8 (SOM) and out[8] takes
    // slot 0 (PYS).
    for (int i = 0; i < 9; ++i)
        out[size_t(i)] = bySlot[size_t(8 - i)];
    return out;
}
}

std::array<QString, 9> AnsweredPercentOf(const SubjectResults& results)
{
    return bySlotReversed(results.answeredPercent);
}

std::array<QString, 9> SumsOf(const SubjectResults& results) { return bySlotReversed(results.sums); }

ProfileChartView::ProfileChartView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(u"ProfileChart"_s);
    // The view covers the whole window, so mouse events are let through to what lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProfileChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The scene is laid out in twips; the scale of 1/15 makes 1500 twips 100 units of the widget.
    PaintProfileChart(p, scene, 1.0 / 15);
}

ProfileWindow::ProfileWindow(ProfileChartKind kind, const QString& name, int widthTwips, int heightTwips)
    : QWidget(nullptr)
    , m_kind(kind)
{
    setObjectName(name);
    setWindowTitle(QString());
    setLayoutDirection(Qt::RightToLeft);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    // The size must be fixed before the chart is made, because the chart takes its geometry from
    // rect().
    setFixedSize(Tw(widthTwips), Tw(heightTwips));
    setAutoFillBackground(true);

    m_chart = new ProfileChartView(this);
    m_chart->setGeometry(rect());
    // Kept at the bottom of the stack, so that labels and buttons lie above the picture.
    m_chart->lower();

    Label6 = new QLabel(u"Ashvel"_s, this);
    Label6->setObjectName(u"Label6"_s);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setFont(segoeTitle());

    CmdExit = Controls::button(this, u"CmdExit"_s, u"خروج"_s, Fonts::nazanin(12));
    Cmdprint = Controls::button(this, u"Cmdprint"_s, u"پرينت"_s, Fonts::nazanin(12));
    Cmdword = Controls::button(this, u"Cmdword"_s, u"خروجي  Word"_s, Fonts::arial(9.75));
    Cmdprof = Controls::button(this, u"Cmdprof"_s, u"رسم نمودار"_s, Fonts::nazanin(12));
    Cmdprof->hide();

    connect(CmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(Cmdprint, &QPushButton::clicked, this, &ProfileWindow::printRequested);
    connect(Cmdword, &QPushButton::clicked, this, &ProfileWindow::wordExportRequested);
    connect(Cmdprof, &QPushButton::clicked, m_chart, qOverload<>(&QWidget::update));

    // Comes after the chart exists, because applyColours writes the panel colour and the kind into
    // its scene.
    const ProfileWindowColours design = DesignColours(kind);
    applyColours(design.background, design.panel);
}

// The one place where window background and panel fill change together. The constructor, the white
// look of a capture and the return from it all go through here, so a colour added to the look
// belongs here too.
void ProfileWindow::applyColours(const QColor& background, const QColor& panel)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    m_chart->scene.panelFill = panel;
    m_chart->scene.kind = m_kind;
    m_chart->update();
}

void ProfileWindow::placeButtons(const QRect& exit, const QRect& print, const QRect& word)
{
    // The rectangles hold twips, not pixels; TwRect converts them.
    CmdExit->setGeometry(TwRect(exit.x(), exit.y(), exit.width(), exit.height()));
    Cmdprint->setGeometry(TwRect(print.x(), print.y(), print.width(), print.height()));
    Cmdword->setGeometry(TwRect(word.x(), word.y(), word.width(), word.height()));
}

void ProfileWindow::placeTitle(int left, int top) { Label6->setGeometry(TwRect(left, top, 12075, 465)); }

void ProfileWindow::setLines(const QList<ProfileChartLine>& lines)
{
    m_chart->scene.lines = lines;
    m_chart->update();
}

QLabel* ProfileWindow::valueLabel(const QString& name, int left, int top, int widthTwips)
{
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(Fonts::sansSerif(8.25));
    // Numbers read left to right in a right-to-left window.
    l->setLayoutDirection(Qt::LeftToRight);
    l->setGeometry(TwRect(left, top, widthTwips, 240));
    return l;
}

QLabel* ProfileWindow::captionLabel(const QString& name, const QString& text, int left, int top, double points)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setFont(Fonts::nazanin(points));
    // The label must have its final size before the move, which uses its width. In a window 600
    // wide, a caption 100 wide starts at 498 at the latest.
    l->adjustSize();
    // The free fonts that stand in for the design's are wider: a caption that would
    // run past the window's edge keeps its right end inside.
    l->move(qMin(Tw(left), width() - l->width() - 2), Tw(top));
    return l;
}

void ProfileWindow::refresh()
{
    // A notice raised by the reload takes the activation away and gives it back.
    if (m_reloading)
        return;
    // A refresh that arrives while reload is still running returns at once, so reload is not
    // entered a second time. The flag must be lowered again at the end, or later activations would
    // show old rows.
    m_reloading = true;
    reload();
    m_chart->update();
    m_reloading = false;
}

void ProfileWindow::notice(const QString& text)
{
    if (m_noticeShown)
        return;
    // Raised before the timer fires, so of several problems found in one reload the first text is
    // the one shown. resetNotices lowers it when another subject arrives. The timer has this
    // window as its context, so nothing is shown if the window is destroyed first.
    m_noticeShown = true;
    // Shown once the activation that found the problem is over.
    QTimer::singleShot(0, this, [this, text] { Notices::warning(this, text); });
}

bool ProfileWindow::event(QEvent* e)
{
    // Shown (the window manager may not make it active at once) and made active again.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        refresh();
    return QWidget::event(e);
}

void ProfileWindow::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ProfileWindow::closeEvent(QCloseEvent* e)
{
    // Sent before the base class handles the event, so directly connected receivers run while the
    // window is still there.
    emit closed();
    QWidget::closeEvent(e);
}

// The whole designed window, also where a small screen makes it scroll (opaque, as a
// window's own picture is).
QImage ProfileWindow::grabWindowImage()
{
    return WindowPlacement::content(this)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The inner block sets the order: hide, whiten, grab, then restore as the guard goes. The grab has
// to happen inside it, and the failure box after it, when the cursor and colours are back to
// normal.
QImage ProfileWindow::capture(bool withTitle)
{
    QImage image;
    {
        CaptureGuard guard;
        guard.waitCursor();
        for (QWidget* w : QList<QWidget*> { Cmdprint, CmdExit, Cmdword } + hiddenForCapture())
            guard.hide(w);
        QWidget* frame = interpretationFrame();
        guard.hide(frame);
        // The frame's entry is turned to hidden right after hide made it, so it stays closed even
        // if it was open. With no frame, both calls do nothing.
        guard.keepHidden(frame);
        if (!withTitle)
            guard.hide(Label6);
        const ProfileWindowColours design = DesignColours(m_kind);
        // Set before the white is applied, so the design colours come back however the block is
        // left.
        guard.m_restoreColours = [this, design] { applyColours(design.background, design.panel); };
        applyColours(Qt::white, Qt::white);
        image = grabWindowImage();
    }
    if (image.isNull()) {
        Notices::failure(this, Notices::captureFailed());
    }
    return image;
}

QImage ProfileWindow::captureForPrint() { return capture(false); }

QImage ProfileWindow::captureForExport() { return capture(true); }

// Labels, CmdTaf and Taf are still null after this; the place methods create them.
SubjectProfileWindow::SubjectProfileWindow(ProfileChartKind kind, const QString& name, int widthTwips, int heightTwips,
    const ProfileInput& input, ResultStore::Interpretation interpretation)
    : ProfileWindow(kind, name, widthTwips, heightTwips)
    , m_input(input)
    , m_interpretation(interpretation)
{
}

void SubjectProfileWindow::setInput(const ProfileInput& input)
{
    // Compared before m_input is replaced. The same code handed over again keeps the text in the
    // frame and does not repeat a notice already given.
    if (input.code != m_input.code) {
        Taf->clearText();
        Taf->hide();
        resetNotices();
    }
    m_input = input;
    // Asked for after m_input has changed, so a caption that draws on it describes the new
    // subject.
    Lblname->setText(groupCaption());
    Lblname->adjustSize();
    // A hidden window needs no reload here, since its next show event refreshes it.
    if (isVisible())
        refresh();
}

// The two rows share their columns but not their numbering: LblS[1] and LblR[0] both stand at
// lefts[0], LblS[9] and LblR[8] at lefts[8]. LblS[0] stays null, and the last three lefts are not
// used here.
void SubjectProfileWindow::placeResultLabels(
    const std::array<int, 12>& lefts, int sumsTop, int percentTop, const QPoint& blank)
{
    for (int i = 1; i <= 9; ++i)
        LblS[i] = valueLabel(u"LblS_%1"_s.arg(i), lefts[i - 1], sumsTop, 555);
    for (int i = 0; i < 9; ++i)
        LblR[i] = valueLabel(u"LblR_%1"_s.arg(i), lefts[i], percentTop, 555);
    LblR[9] = valueLabel(u"LblR_9"_s, blank.x(), blank.y(), 555);
    LblR[9]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SubjectProfileWindow::placeGroupCaption(int left, int top)
{
    Lblname = new QLabel(this);
    Lblname->setObjectName(u"Lblname"_s);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPointSizeF(11.25);
    Lblname->setFont(tahoma);
    Lblname->setLayoutDirection(Qt::LeftToRight);
    Lblname->move(Tw(left), Tw(top));
}

void SubjectProfileWindow::placeButtons(const QRect& exit, const QRect& print, const QRect& taf, const QRect& word)
{
    CmdTaf = Controls::button(this, u"CmdTaf"_s, u"مشاهده تفسير"_s, Fonts::nazanin(12));
    ProfileWindow::placeButtons(exit, print, word);
    CmdTaf->setGeometry(TwRect(taf.x(), taf.y(), taf.width(), taf.height()));
    connect(CmdTaf, &QPushButton::clicked, this, &SubjectProfileWindow::CmdTaf_Click);
}

void SubjectProfileWindow::placeInterpretationFrame(
    const FramTaf::Geometry& geometry, InterpretationRule rule, const std::array<QLabel*, 9>& scores)
{
    Taf = new FramTaf(
        this, geometry, [this, rule, scores] { return buildInterpretation(rule, scores); },
        [this](const QString& stored, QString* error) {
            return m_results.saveInterpretation(m_input.code, m_interpretation, stored, error);
        });
    // The frame stands over the chart, above the buttons; every row reads right to left.
    Controls::setTabOrder({ Taf->Txttaf1, Taf->Command3, Taf->CmdTafalt, Taf->CmdTafneu, Taf->Command1, Cmdword, CmdTaf,
        Cmdprint, CmdExit });
}

QString SubjectProfileWindow::buildInterpretation(InterpretationRule rule, const std::array<QLabel*, 9>& scores)
{
    // The subject's rows are read anew, and the text is built from what the rows show.
    refresh();
    // The labels' texts are the input, so the interpretation agrees with the numbers on screen.
    // The caller's choice of score labels decides which values go with the percentages.
    InterpretationInput in;
    in.unanswered = LblR[9]->text();
    for (int i = 0; i < 9; ++i) {
        in.answeredPercent[i] = LblR[i]->text();
        in.scores[i] = scores[i]->text();
    }
    return BuildInterpretation(rule, in);
}

void SubjectProfileWindow::showResults(const SubjectResults& results)
{
    const auto sums = SumsOf(results);
    const auto percent = AnsweredPercentOf(results);
    for (int i = 0; i < 9; ++i) {
        // Both arrays start with SOM at 0, but LblS counts from 1: sums[0] goes to LblS[1],
        // percent[0] to LblR[0].
        LblS[i + 1]->setText(sums[i]);
        LblR[i]->setText(percent[i]);
    }
    LblR[9]->setText(results.blankCount);
    // m_interpretation also goes to saveInterpretation, so the text shown and the text saved
    // belong to the same kind.
    Taf->setSavedText(
        m_interpretation == ResultStore::Interpretation::Norm ? results.normInterpretation : results.rawInterpretation);
}

QString SubjectProfileWindow::savedInterpretation() const { return Taf->savedText(); }

void SubjectProfileWindow::CmdTaf_Click()
{
    Taf->show();
    Taf->raise();
    Taf->Txttaf1->setFocus();
}

ProfileOutput::Profile SubjectProfileWindow::outputProfile() const
{
    // The two pair lines stay empty, as they are read only for the pair kind.
    ProfileOutput::Profile p;
    p.kind = kind();
    p.code = m_input.code;
    p.identityLine = m_input.identityLine;
    p.savedInterpretation = savedInterpretation();
    return p;
}
