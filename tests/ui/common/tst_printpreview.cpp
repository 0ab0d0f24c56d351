// The program's print preview, driven as a person drives it: pages turned by button
// and key, zoomed and fitted, printed to a PDF file and to a printer through the
// boxes the test answers.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QProcess>
#include <QScrollBar>
#include <QDir>
#include <QLabel>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cerrno>
#include <QTest>
#include <QToolButton>

#include "core/Reason.h"
#include "platform/Fonts.h"
#include "reports/SubjectListReport.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPrinter.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"
#include "support/SmallDisk.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Notices.h"
#include "ui/common/PrintPreview.h"

using namespace Qt::StringLiterals;
using namespace Reports;

namespace {

// Rows that remember which were fetched and read; a failing disk on request.
class CountedRows : public Rows {
public:
    explicit CountedRows(int n)
        : m_count(n)
    {
    }
    int count() const override { return m_count; }
    QString value(int row, const QString& field) const override
    {
        read.insert(row);
        return field == u"Code"_s ? u"K%1"_s.arg(row + 1) : QString();
    }
    bool fetch(int first, int count, QString* error) const override
    {
        ++fetches;
        const bool failing = fail || (failFrom >= 0 && first + count > failFrom);
        if (failing && error)
            *error = u"disk I/O error"_s;
        return !failing;
    }
    mutable QSet<int> read;
    mutable int fetches = 0;
    bool fail = false;
    int failFrom = -1; // rows from here on cannot be read

private:
    int m_count;
};

const FontSpec Nazanin { u"B Nazanin"_s, 9.75, true };

// A list as the subject list is made: title, column captions, one row per code.
std::shared_ptr<Report> List(std::shared_ptr<CountedRows> rows)
{
    // The positions below lie within 0 to 9525. The code column ends at 8037 + 909 = 8946, exactly
    // where the row number column starts, and that one ends at 8946 + 578 = 9524. The row number
    // is thus the rightmost column, as a right-to-left table has it.
    auto r = std::make_shared<Report>(9525);
    // The save box's suggested file name comes from this title; savesAsPdf() expects
    // DataRPrint.pdf, so the two change together.
    r->setTitle(u"DataRPrint"_s);
    r->addSection(SectionKind::ReportHeader, u"Section4"_s, 1605);
    r->addLabel(u"Label3"_s, 1436, 945, 6105, 510, u"گزارش نتيجه"_s, Nazanin, Qt::AlignHCenter);
    r->addSection(SectionKind::PageHeader, u"Section2"_s, 380);
    r->addLabel(u"Label5"_s, 8946, 20, 578, 340, u"رديف"_s, Nazanin, Qt::AlignHCenter);
    r->addLabel(u"Label2"_s, 8037, 20, 909, 340, u"کد"_s, Nazanin, Qt::AlignHCenter);
    r->addSection(SectionKind::Detail, u"Section1"_s, 405);
    // addLabel() hands back the label it made, so its kind is set on the spot: this one shows the
    // row's number, the next the value of a field.
    r->addLabel(u"Text1"_s, 8946, 20, 578, 360, {}, Nazanin, Qt::AlignHCenter).rowNumber = true;
    // The field name has to match the one CountedRows::value() answers to; with any other name the
    // column would come out empty and the searches for K1 or K100 in the PDFs would fail.
    r->addLabel(u"txtCode"_s, 8037, 20, 909, 360, {}, Nazanin, Qt::AlignHCenter).field = u"Code"_s;
    r->addLine(u"Rule"_s, 0, 378, 9525, 378);
    r->addSection(SectionKind::ReportFooter, u"Section5"_s, 378);
    r->addLabel(u"Label14"_s, 3906, 0, 5040, 378, u"نشاني"_s, Nazanin, Qt::AlignRight);
    // The report shares the rows with the caller. OpenPreview keeps its own pointer to the same
    // object, which is how a test sees the reads the report causes.
    r->setRows(std::move(rows));
    return r;
}

// The rows each page of the report shows on the preview's printer.
QVector<QSet<int>> RowsByPage(const Report& report, QPrinter* printer)
{
    // Entry 0 holds the rows of the first page, and so on. The page height is taken from the
    // printer passed in, so the result fits the paper and orientation set there at the time of the
    // call.
    QVector<QSet<int>> out;
    for (const Page& page : paginate(report, pageFrame(report, printer).heightTwips)) {
        QSet<int> rows;
        // Items with a negative row, which belong to no row of the list, are left out. A row
        // placed as several items, such as number and code, counts once in the set.
        for (const PlacedItem& p : page.items)
            if (p.row >= 0)
                rows.insert(p.row);
        out << rows;
    }
    return out;
}

// The signal's first argument is the page's index, counted from 0. A page painted several times
// appears once, so this tells which pages were painted, not how often.
QSet<int> Painted(const QSignalSpy& spy)
{
    QSet<int> pages;
    for (const QList<QVariant>& call : spy)
        pages.insert(call.at(0).toInt());
    return pages;
}

template <class T> T* Control(PrintPreview* p, const char* name) { return child<T>(p, name); }

// The preview opened through the real seam, shown and its first page drawn.
struct OpenPreview {
    // Declared first and so destroyed last: the preview is deleted in the destructor's body, while
    // the scripted answers still exist. rows has to stay ahead of report, which is built from it.
    ScriptedDialogs dialogs;
    std::shared_ptr<CountedRows> rows;
    std::shared_ptr<Report> report;
    // A guarded pointer, because the window can be deleted elsewhere; it then turns null and the
    // destructor deletes nothing twice.
    QPointer<PrintPreview> preview;
    std::unique_ptr<QSignalSpy> painted; // from the start

    explicit OpenPreview(int n, bool failing = false)
        : rows(std::make_shared<CountedRows>(n))
        , report(List(rows))
    {
        // Set before the preview opens, since the first page may be fetched as soon as the window
        // shows.
        rows->fail = failing;
        dialogs.showPreviews = true;
        Dialogs::printPreview(nullptr, u"گزارش نتيجه پرسشنامه"_s, report);
        preview = visibleWindow<PrintPreview>();
        if (preview)
            painted = std::make_unique<QSignalSpy>(preview.data(), &PrintPreview::pagePainted);
    }
    ~OpenPreview()
    {
        if (preview)
            delete preview.data();
    }
    // False when no preview opened, when it was not exposed in time or when no page was painted
    // within five seconds. The count is looked at first because wait() answers only to a new
    // signal and would miss a page already painted.
    bool shown()
    {
        if (!preview || !QTest::qWaitForWindowExposed(preview))
            return false;
        return painted->count() > 0 || painted->wait(5000);
    }
    // Goes through the real button, so a disabled one does nothing. Tests that need to know look
    // at isEnabled() first.
    void click(const char* name) { QTest::mouseClick(Control<QToolButton>(preview, name), Qt::LeftButton); }
    // The key is sent to the page view itself, so it does not depend on which control has the
    // focus.
    void key(Qt::Key k) { QTest::keyClick(preview->findChild<QWidget*>(u"Pages"_s), k); }
    // Lets the preview paint what it now shows.
    static void settle()
    {
        // Several rounds, because handling one event can post another: a click changes the page,
        // that asks for a repaint, and the repaint comes a round later. The waits add up to at
        // least 50 ms.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }
};

// A page turn, by its button or by its key.
struct Turn {
    const char* button;
    Qt::Key key;
    int expected;
};
using TurnWay = void (*)(OpenPreview&, const Turn&);

void TurnByKey(OpenPreview& o, const Turn& t) { o.key(t.key); }

// A button greyed out at the first or last page is not clicked.
void TurnByButton(OpenPreview& o, const Turn& t)
{
    if (Control<QToolButton>(o.preview, t.button)->isEnabled())
        o.click(t.button);
}

// One step of the user's on the preview, by the name the messages give it.
struct PreviewStep {
    QString name;
    std::function<void(OpenPreview&)> take;
};

PreviewStep Zoom(int percent)
{
    return { u"zoom %1"_s.arg(percent), [percent](OpenPreview& o) {
                QSpinBox* zoom = Control<QSpinBox>(o.preview, "ZoomPercent");
                zoom->selectAll();
                QTest::keyClicks(zoom, QString::number(percent));
                QTest::keyClick(zoom, Qt::Key_Return);
            } };
}

PreviewStep Click(const QString& name, const char* button)
{
    return { name, [button](OpenPreview& o) { o.click(button); } };
}

const PreviewStep kIn = Click(u"in"_s, "ZoomIn"), kOut = Click(u"out"_s, "ZoomOut");
const PreviewStep kFitWidth = Click(u"fit width"_s, "FitWidth"), kFitPage = Click(u"fit page"_s, "FitPage");

PreviewStep Resize(int dx, int dy)
{
    return { u"resize %1 %2"_s.arg(dx).arg(dy),
        [dx, dy](OpenPreview& o) { o.preview->resize(o.preview->width() + dx, o.preview->height() + dy); } };
}

// A little way down the page.
const PreviewStep kDown { u"down"_s, [](OpenPreview& o) {
                             QScrollBar* bar
                                 = o.preview->findChild<QAbstractScrollArea*>(u"Pages"_s)->verticalScrollBar();
                             bar->setValue(bar->value() + bar->singleStep() * 6);
                         } };

// The two ways a list leaves the preview: saved as a PDF, or printed through the
// printer dialog, the person choosing to print to a file.
using Output = void (*)(OpenPreview&, const QString& path);

void SaveAsPdf(OpenPreview& o, const QString& path)
{
    o.dialogs.files << path;
    o.click("SavePdf");
}

void PrintToFile(OpenPreview& o, const QString& path)
{
    o.dialogs.printerChoice = [path](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return true;
    };
    o.click("Print");
}

// What the one message of a failed output starts with.
using Told = QString (*)(const QString& path);
QString ToldPdfNotSaved(const QString& path) { return Notices::pdfNotSaved(path); }
QString ToldPrintFailed(const QString&) { return Notices::printFailed(); }

}
Q_DECLARE_METATYPE(TurnWay)
Q_DECLARE_METATYPE(PreviewStep)
Q_DECLARE_METATYPE(Output)
Q_DECLARE_METATYPE(Told)

class TestPrintPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void opensOnItsFirstPageOnly();
    void pageTurns_data();
    void pageTurns();
    void zoomAndFit();
    void zoomedFarIn();
    void pageKept_data();
    void pageKept();
    void savesAsPdf();
    void printsThroughThePrinterDialog_data();
    void printsThroughThePrinterDialog();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void failedPrintToldOnce_data();
    void failedPrintToldOnce();
    void unreadRowsToldOnce();
    void pageSetUpStays();
    void persianRightToLeftAndNamed();
};

void TestPrintPreview::initTestCase()
{
    InstallFontSubstitutions();
    // Set for the whole application before any window is made; the previews take their direction
    // from it.
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

// Runs after each test and each data row, also when a failed check returned early. By then
// OpenPreview has deleted its own window, so this catches the others, such as the second preview
// of the last test.
void TestPrintPreview::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PrintPreview*>(w))
            delete w;
}

void TestPrintPreview::opensOnItsFirstPageOnly()
{
    OpenPreview o(3000);
    QVERIFY(o.shown());
    OpenPreview::settle();
    const QSignalSpy& pages = *o.painted;
    const QSet<int> read = o.rows->read; // before the pages are worked out again here
    const QVector<QSet<int>> byPage = RowsByPage(*o.report, o.preview->printer());
    QCOMPARE(o.preview->pageCount(), byPage.size());
    // A list this long makes the checks below tell something: reading or drawing it all would go
    // far beyond the first two pages.
    QVERIFY(o.preview->pageCount() > 80);
    QCOMPARE(o.preview->currentPage(), 0);
    // Fitted to the window's width: the first page, and at most the top of the second.
    const QSet<int> shown = Painted(pages);
    QVERIFY(shown.contains(0));
    QVERIFY2(QSet<int>(shown).subtract({ 0, 1 }).isEmpty(), "pages drawn that are not shown");
    // Only the rows of the pages drawn were read, so a long list opens at once.
    QSet<int> allowed;
    for (int p : shown)
        allowed += byPage[p];
    // Without this the next check would pass on an empty set, that is, if nothing had been read at
    // all.
    QVERIFY(!read.isEmpty());
    QVERIFY2(QSet<int>(read).subtract(allowed).isEmpty(), "rows read of pages not shown");
    QCOMPARE(child<QLabel>(o.preview, "PageTotal")->text(), u"از %1"_s.arg(byPage.size()));
}

void TestPrintPreview::pageTurns_data()
{
    QTest::addColumn<TurnWay>("turn");
    QTest::newRow("buttons") << &TurnByButton;
    QTest::newRow("keys") << &TurnByKey;
}

void TestPrintPreview::pageTurns()
{
    QFETCH(TurnWay, turn);
    OpenPreview o(400);
    QVERIFY(o.shown());
    OpenPreview::settle();
    const int last = o.preview->pageCount() - 1;
    QVERIFY(last >= 8);
    const QVector<QSet<int>> byPage = RowsByPage(*o.report, o.preview->printer());
    const Turn turns[] = { { "NextPage", Qt::Key_PageDown, 1 }, { "NextPage", Qt::Key_PageDown, 2 },
        { "LastPage", Qt::Key_End, last }, { "PreviousPage", Qt::Key_PageUp, last - 1 },
        { "FirstPage", Qt::Key_Home, 0 }, { "PreviousPage", Qt::Key_PageUp, 0 } };
    for (const Turn& t : turns) {
        QSignalSpy pages(o.preview.data(), &PrintPreview::pagePainted);
        o.rows->read.clear();
        turn(o, t);
        OpenPreview::settle();
        QCOMPARE(o.preview->currentPage(), t.expected);
        QCOMPARE(Control<QSpinBox>(o.preview, "PageNumber")->value(), t.expected + 1);
        // Drawn: the page turned to, and at most the page below it that peeks in.
        const QSet<int> drawn = Painted(pages);
        for (int p : drawn)
            QVERIFY2(p == t.expected || p == t.expected + 1 || (t.expected == last && p == last - 1),
                qPrintable(u"page %1 drawn on a turn to %2"_s.arg(p + 1).arg(t.expected + 1)));
        QSet<int> allowed;
        for (int p : drawn)
            allowed += byPage[p];
        QVERIFY(QSet<int>(o.rows->read).subtract(allowed).isEmpty());
    }
    QVERIFY(!Control<QToolButton>(o.preview, "PreviousPage")->isEnabled());
    QVERIFY(!Control<QToolButton>(o.preview, "FirstPage")->isEnabled());
    // A number typed into the page box goes to that page.
    QSpinBox* box = Control<QSpinBox>(o.preview, "PageNumber");
    box->selectAll();
    QTest::keyClicks(box, u"5"_s);
    QTest::keyClick(box, Qt::Key_Return);
    OpenPreview::settle();
    QCOMPARE(o.preview->currentPage(), 4);
}

void TestPrintPreview::zoomAndFit()
{
    OpenPreview o(400);
    QVERIFY(o.shown());
    OpenPreview::settle();
    o.preview->showPage(3);
    OpenPreview::settle();
    QCOMPARE(o.preview->fit(), PrintPreview::Fit::Width);
    const double fitted = o.preview->zoom();
    QWidget* view = o.preview->findChild<QWidget*>(u"Pages"_s);
    // Points to pixels at 96 to the inch: A4 is 595 points wide, which makes about 793 pixels at
    // 100%. The next check takes 24 pixels off the view for the margins and allows 40 for a scroll
    // bar and the frame.
    const double paperWidth = o.preview->printer()->pageLayout().fullRectPoints().width() * 96 / 72;
    QVERIFY(std::abs(fitted * paperWidth - (view->width() - 24)) < 40);

    QSignalSpy pages(o.preview.data(), &PrintPreview::pagePainted);
    o.click("ZoomIn");
    OpenPreview::settle();
    QCOMPARE(o.preview->fit(), PrintPreview::Fit::None);
    QVERIFY(std::abs(o.preview->zoom() - fitted * 1.25) < 1e-6);
    QCOMPARE(o.preview->currentPage(), 3); // the page stays in view
    QVERIFY(Painted(pages).contains(3));
    QVERIFY(QSet<int>(Painted(pages)).subtract({ 3, 4 }).isEmpty());
    // One step in multiplies the zoom by 1.25 and the box shows percent, so the factor is 1.25 *
    // 100 = 125, rounded to a whole number.
    QCOMPARE(Control<QSpinBox>(o.preview, "ZoomPercent")->value(), int(std::lround(fitted * 125)));

    pages.clear();
    // Two steps out after one step in: fitted * 1.25 / 1.25 / 1.25 leaves fitted / 1.25.
    o.click("ZoomOut");
    o.click("ZoomOut");
    OpenPreview::settle();
    QVERIFY(std::abs(o.preview->zoom() - fitted / 1.25) < 1e-6);
    QCOMPARE(o.preview->currentPage(), 3);
    // Smaller pages: more of them in the window, still only those.
    const int slot
        = int(o.preview->zoom() * o.preview->printer()->pageLayout().fullRectPoints().height() * 96 / 72) + 12;
    // The division rounds down, and the 2 added covers the pages cut off at the window's top and
    // bottom. At 100%, A4 takes 1122 + 12 = 1134 pixels, so a view 800 high gives 0 + 2, and pages
    // 3 to 5 may be drawn.
    const int inView = view->height() / slot + 2;
    QVERIFY(QSet<int>(Painted(pages))
                .subtract([&] {
                    QSet<int> s;
                    for (int i = 3; i <= 3 + inView; ++i)
                        s.insert(i);
                    return s;
                }())
                .isEmpty());

    o.click("FitPage");
    OpenPreview::settle();
    QCOMPARE(o.preview->fit(), PrintPreview::Fit::Page);
    const QSizeF paper = o.preview->printer()->pageLayout().fullRectPoints().size() * (96.0 / 72) * o.preview->zoom();
    QVERIFY(paper.height() <= view->height() - 20 && paper.width() <= view->width());
    QVERIFY(Control<QToolButton>(o.preview, "FitPage")->isChecked());
    // The fit is kept as the window changes size.
    o.preview->resize(o.preview->width(), o.preview->height() - 200);
    OpenPreview::settle();
    const QSizeF smaller = o.preview->printer()->pageLayout().fullRectPoints().size() * (96.0 / 72) * o.preview->zoom();
    // Strictly smaller than before: a zoom merely left as it was would fail the first half, even
    // if the page still fitted.
    QVERIFY(smaller.height() < paper.height() && smaller.height() <= view->height() - 20);

    o.click("FitWidth");
    OpenPreview::settle();
    QCOMPARE(o.preview->fit(), PrintPreview::Fit::Width);
    QCOMPARE(o.preview->currentPage(), 3);
    // Ctrl++ and Ctrl+- as in every viewer.
    const double before = o.preview->zoom();
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    OpenPreview::settle();
    QVERIFY(o.preview->zoom() > before);
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    OpenPreview::settle();
    // Compared with a tolerance because multiplying and then dividing by the step may not give
    // back the very same floating-point number.
    QVERIFY(std::abs(o.preview->zoom() - before) < 1e-6);
}

// At 400% a page is painted straight into the window, only where it shows.
void TestPrintPreview::zoomedFarIn()
{
    OpenPreview o(400);
    QVERIFY(o.shown());
    o.preview->showPage(2);
    QSpinBox* zoom = Control<QSpinBox>(o.preview, "ZoomPercent");
    // Replaces the whole text, so that 400 is not added to the percentage already shown.
    zoom->selectAll();
    QTest::keyClicks(zoom, u"400"_s);
    QTest::keyClick(zoom, Qt::Key_Return);
    OpenPreview::settle();
    QCOMPARE(o.preview->zoom(), 4.0);
    QCOMPARE(o.preview->currentPage(), 2);
    auto* view = o.preview->findChild<QAbstractScrollArea*>(u"Pages"_s);
    QSignalSpy pages(o.preview.data(), &PrintPreview::pagePainted);
    // Down the page a little: the part that comes into view is painted, of page 3 only.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 2000);
    OpenPreview::settle();
    QVERIFY(!pages.isEmpty());
    // An A4 page at 400% is about 4490 pixels high, so 2000 pixels down from its top the window is
    // still inside it. Index 2 is the third page.
    QCOMPARE(Painted(pages), QSet<int> { 2 });
    QCOMPARE(o.preview->currentPage(), 2);
    // Ink: the rows' rules and texts are there.
    const QImage shot = view->viewport()->grab().toImage();
    // Every second pixel is looked at both ways, a quarter of the picture. Each one with a grey
    // value under 100 of 255 adds one, so a blank or barely drawn page stays under the limit.
    int dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            dark += qGray(shot.pixel(x, y)) < 100;
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
    saveScreenshot(o.preview, u"PrintPreview-400"_s);
    // The page turn at this size goes to the top of the next page.
    o.click("NextPage");
    OpenPreview::settle();
    QCOMPARE(o.preview->currentPage(), 3);
    QVERIFY(Painted(pages).contains(3));
}

void TestPrintPreview::pageKept_data()
{
    QTest::addColumn<int>("page"); // from 0; -1: the last
    QTest::addColumn<QList<PreviewStep>>("steps");
    using Steps = QList<PreviewStep>;
    QTest::newRow("30% and back to 108%") << 7 << Steps { Zoom(30), Zoom(108) };
    QTest::newRow("50%") << 49 << Steps { Zoom(50) };
    QTest::newRow("smallest and largest") << 20 << Steps { Zoom(10), Zoom(500), Zoom(10) };
    QTest::newRow("small steps") << 33 << Steps { kIn, kIn, kOut, kOut, kOut };
    QTest::newRow("fit width, window smaller") << 59 << Steps { kFitWidth, Resize(-200, -450), Resize(500, 300) };
    QTest::newRow("fit width, window much narrower") << 59 << Steps { kFitWidth, Resize(-600, 0), Resize(100, -600) };
    QTest::newRow("fit page, window larger and smaller")
        << 41 << Steps { kFitPage, Resize(400, 200), Resize(-500, -500), kFitWidth };
    QTest::newRow("no fit, resized") << 12 << Steps { Zoom(70), Resize(-300, -500), Resize(600, 400) };
    QTest::newRow("last page, smallest") << -1 << Steps { Zoom(10), Zoom(200), kFitPage };
    QTest::newRow("first page, largest") << 0 << Steps { Zoom(500), kFitWidth };
    QTest::newRow("within the page") << 30 << Steps { kDown, Zoom(40), Zoom(300), kFitPage };
}

// Zoom steps large and small, the fits and window sizes keep the page the user is
// on, in the window and in the page box.
void TestPrintPreview::pageKept()
{
    QFETCH(int, page);
    QFETCH(QList<PreviewStep>, steps);
    OpenPreview o(3000);
    QVERIFY(o.shown());
    o.preview->resize(900, 1000);
    OpenPreview::settle();
    const int count = o.preview->pageCount();
    QVERIFY(count > 80);
    if (page < 0)
        page = count - 1;
    o.preview->showPage(page);
    OpenPreview::settle();
    auto* view = o.preview->findChild<QAbstractScrollArea*>(u"Pages"_s);
    QScrollBar* bar = view->verticalScrollBar();
    for (const PreviewStep& step : steps) {
        step.take(o);
        OpenPreview::settle();
        const QString where = u"after \"%1\""_s.arg(step.name);
        QVERIFY2(o.preview->currentPage() == page,
            qPrintable(where + u": page %1 instead of %2"_s.arg(o.preview->currentPage() + 1).arg(page + 1)));
        QCOMPARE(Control<QSpinBox>(o.preview, "PageNumber")->value(), page + 1);
        // The page is in the window.
        const double slot
            = o.preview->zoom() * o.preview->printer()->pageLayout().fullRectPoints().height() * 96 / 72 + 12;
        const double top = 12 + page * std::floor(slot) - bar->value();
        QVERIFY2(top < view->viewport()->height() && top + slot - 12 > 0,
            qPrintable(where + u": page top at %1"_s.arg(top)));
    }
}

void TestPrintPreview::savesAsPdf()
{
    OpenPreview o(100);
    QVERIFY(o.shown());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"list"_s); // typed without ".pdf"
    o.dialogs.files << path;
    // The answer has to be queued before the click, because the save box is answered while the
    // click is being handled.
    o.click("SavePdf");
    QCOMPARE(o.dialogs.shown.last().kind, u"save"_s);
    QVERIFY(o.dialogs.shown.last().text.endsWith(u"DataRPrint.pdf"_s));
    QVERIFY(QFileInfo::exists(path + u".pdf"_s));
    QString error;
    const QStringList pages = PdfPages(path + u".pdf"_s, &error, true);
    QCOMPARE(pages.size(), o.preview->pageCount());
    QVERIFY(pages.first().contains(u"K1"_s));
    // The last of the 100 rows and the footer must both be on the last page, so a file cut short
    // fails here.
    QVERIFY(pages.last().contains(u"K100"_s));
    QVERIFY(pages.last().contains(FoldPersian(u"نشاني"_s)));
    QCOMPARE(o.dialogs.texts(u"message"_s), QStringList()); // no box on success
    // Cancelled: nothing written, nothing said.
    o.dialogs.clear();
    o.click("SavePdf");
    // The one box is the save box itself; a message after the cancel would make it two.
    QCOMPARE(o.dialogs.shown.size(), 1);
}

void TestPrintPreview::printsThroughThePrinterDialog_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("pages");
    // From 0 stands for no range chosen. The other rows give page numbers counted from 1, as
    // QPrinter::setFromTo() takes them.
    QTest::newRow("every page") << 0 << 0 << 3;
    QTest::newRow("pages 2 to 3") << 2 << 3 << 2;
    QTest::newRow("page 3") << 3 << 3 << 1;
}

void TestPrintPreview::printsThroughThePrinterDialog()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, pages);
    OpenPreview o(90);
    QVERIFY(o.shown());
    // The data rows count on three pages; if the layout changes, this fails first and shows why.
    QCOMPARE(o.preview->pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"printed.pdf"_s);
    // The person picks printing to a file and, maybe, a range of pages.
    o.dialogs.printerChoice = [&](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        if (from > 0) {
            printer->setPrintRange(QPrinter::PageRange);
            printer->setFromTo(from, to);
        }
        return true;
    };
    o.click("Print");
    QCOMPARE(o.dialogs.shown.last().kind, u"printer"_s);
    QCOMPARE(o.dialogs.shown.last().text, u"3"_s); // the dialog offers pages 1 to 3
    QString error;
    const QStringList printed = PdfPages(path, &error, true);
    QCOMPARE(printed.size(), pages);
    const QVector<QSet<int>> byPage = RowsByPage(*o.report, o.preview->printer());
    // Page number to index: from page 3 gives byPage[2], and without a range the print starts at
    // byPage[0].
    const int first = from > 0 ? from - 1 : 0;
    // The lowest row on that page gives the first code expected in print. The space after the
    // number keeps K1 from being found in K10.
    QVERIFY(printed.first().contains(u"K%1 "_s.arg(*std::min_element(byPage[first].begin(), byPage[first].end()) + 1)));
    QVERIFY(o.dialogs.texts(u"message"_s).isEmpty());
    // Cancel prints nothing.
    QFile::remove(path);
    o.dialogs.printerChoice = [](QPrinter*) { return false; };
    o.click("Print");
    QVERIFY(!QFileInfo::exists(path));
}

void TestPrintPreview::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<Output>("output");
    QTest::addColumn<bool>("smallDisk"); // the file lies on a disk too small for the list
    QTest::addColumn<int>("failFrom"); // the rows cannot be read from this one on; -1 all can
    QTest::addColumn<Told>("told");
    QTest::addColumn<QString>("cause"); // after what was not done
    QTest::newRow("rows not read part-way") // half the pages written, then the rows cannot be read
        << &SaveAsPdf << false << 1500 << &ToldPdfNotSaved << u"disk I/O error"_s;
    QTest::newRow("disk full part-way") << &SaveAsPdf << true << -1 << &ToldPdfNotSaved << Reason::systemCause(ENOSPC);
    // The printer does not say why a page could not be started; its words name the disk.
    QTest::newRow("printed to a file, disk full part-way")
        << &PrintToFile << true << -1 << &ToldPrintFailed << u"جاي خالي روي ديسک"_s;
}

// A save over a file that fails part-way leaves that file as it was, nothing beside
// it, and says so in Persian first, then the cause.
void TestPrintPreview::failedSaveLeavesTheOldFile()
{
    QFETCH(Output, output);
    QFETCH(bool, smallDisk);
    QFETCH(int, failFrom);
    QFETCH(Told, told);
    QFETCH(QString, cause);
    SmallDisk tiny(64 * 1024);
    QTemporaryDir plain;
    if (smallDisk && !tiny.ok())
        QSKIP("no tmpfs can be mounted here");
    const QString folder = smallDisk ? tiny.path() : plain.path();
    OpenPreview o(3000);
    QVERIFY(o.shown());
    const QString path = QDir(folder).filePath(u"list.pdf"_s);
    const QByteArray old = "%PDF-1.4 the list printed last week " + QByteArray(2000, 'x');
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    o.rows->failFrom = failFrom;
    o.dialogs.clear();
    output(o, path);
    QCOMPARE(ReadAll(path), old);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { u"list.pdf"_s });
    const QStringList boxes = o.dialogs.texts(u"message"_s);
    QCOMPARE(boxes.size(), 1);
    const QString what = told(path);
    QVERIFY2(boxes.first().startsWith(what), qPrintable(boxes.first()));
    QVERIFY2(boxes.first().contains(cause), qPrintable(boxes.first()));
    QVERIFY(boxes.first().indexOf(cause) > what.size());
    // Saved elsewhere, the whole list is there.
    QTemporaryDir other;
    o.rows->failFrom = -1;
    SaveAsPdf(o, other.filePath(u"list.pdf"_s));
    QCOMPARE(PdfPageCount(other.filePath(u"list.pdf"_s)), o.preview->pageCount());
}

void TestPrintPreview::failedPrintToldOnce_data()
{
    QTest::addColumn<Output>("output");
    QTest::addColumn<Told>("told");
    QTest::newRow("pdf") << &SaveAsPdf << &ToldPdfNotSaved;
    QTest::newRow("printer") << &PrintToFile << &ToldPrintFailed;
}

void TestPrintPreview::failedPrintToldOnce()
{
    QFETCH(Output, output);
    QFETCH(Told, told);
    OpenPreview o(200);
    QVERIFY(o.shown());
    const QString nowhere = u"/nonexistent-folder/x/list.pdf"_s;
    o.dialogs.clear();
    output(o, nowhere);
    // Scrolling on after the failure tells nothing more.
    o.preview->showPage(2);
    OpenPreview::settle();
    const QStringList boxes = o.dialogs.texts(u"message"_s);
    QCOMPARE(boxes.size(), 1);
    const QString expected = told(nowhere);
    QVERIFY2(boxes.first().startsWith(expected), qPrintable(boxes.first()));
    QCOMPARE(o.dialogs.shown.last().title, Notices::title());
    QVERIFY(o.preview->isVisible());
}

void TestPrintPreview::unreadRowsToldOnce()
{
    OpenPreview o(400, true);
    // shown() is not used here, because it also waits for a painted page, which is not what this
    // test is about.
    QVERIFY(o.preview);
    QVERIFY(QTest::qWaitForWindowExposed(o.preview));
    // Polled, since the message may come only after the window is exposed, when the first rows are
    // asked for.
    QTRY_COMPARE(o.dialogs.texts(u"message"_s).size(), 1);
    o.click("NextPage");
    o.click("ZoomIn");
    OpenPreview::settle();
    // The turn and the zoom both call for pages again, and the failed reads must not bring up a
    // second box.
    QCOMPARE(o.dialogs.texts(u"message"_s).size(), 1);
    QVERIFY(o.dialogs.texts(u"message"_s).first().startsWith(Notices::previewPagesNotRead()));
    QVERIFY(o.dialogs.texts(u"message"_s).first().contains(u"disk I/O error"_s));
    // A print of what cannot be read fails, and says so.
    o.dialogs.files << QDir::temp().filePath(u"unread.pdf"_s);
    o.click("SavePdf");
    QCOMPARE(o.dialogs.texts(u"message"_s).size(), 2);
    // This file goes to the common temporary folder, which is not cleared at the end of the test,
    // so whatever the failed print left is removed.
    QFile::remove(QDir::temp().filePath(u"unread.pdf"_s));
}

void TestPrintPreview::pageSetUpStays()
{
    OpenPreview o(200);
    QVERIFY(o.shown());
    const int portraitPages = o.preview->pageCount();
    o.dialogs.pageChoice = [](QPrinter* printer) {
        printer->setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    o.click("PageSetup");
    QCOMPARE(o.dialogs.shown.last().kind, u"page setup"_s);
    QVERIFY(o.preview->pageCount() > portraitPages); // fewer rows on a wide page
    // Page turns, zooms and repaints keep what the person chose.
    o.click("NextPage");
    o.click("ZoomIn");
    o.click("FitPage");
    o.preview->repaint();
    OpenPreview::settle();
    QCOMPARE(o.preview->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    QTemporaryDir dir;
    o.dialogs.files << dir.filePath(u"wide.pdf"_s);
    o.click("SavePdf");
    QCOMPARE(PdfPageCount(dir.filePath(u"wide.pdf"_s)), o.preview->pageCount());
    QProcess info;
    // Needs the pdfinfo program on the machine; if it cannot be started, waitForFinished() returns
    // false and the test fails.
    info.start(u"pdfinfo"_s, { dir.filePath(u"wide.pdf"_s) });
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // A4 on its side in points, width first. Both roundings are accepted, as the size may be
    // printed whole or with decimals.
    QVERIFY2(out.contains(u"842 x 595"_s) || out.contains(u"841.89 x 595.276"_s), qPrintable(out));
    // The printer dialog opens on the page chosen.
    QPageLayout::Orientation offered = QPageLayout::Portrait;
    o.dialogs.printerChoice = [&](QPrinter* printer) {
        offered = printer->pageLayout().orientation();
        // Answered as cancelled: only the page offered matters here, and nothing is printed.
        return false;
    };
    o.click("Print");
    // offered begins as Portrait, so the check also fails if the printer box is never asked for.
    QCOMPARE(offered, QPageLayout::Landscape);
    // Cancelled page set-up changes nothing.
    o.dialogs.pageChoice = [](QPrinter* printer) {
        printer->setPageOrientation(QPageLayout::Portrait);
        return false;
    };
    const int pagesBefore = o.preview->pageCount();
    o.click("PageSetup");
    // The choice above turned the page before cancelling. Portrait gives fewer pages for this
    // list, so an equal count shows that the change was dropped.
    QCOMPARE(o.preview->pageCount(), pagesBefore);
}

void TestPrintPreview::persianRightToLeftAndNamed()
{
    OpenPreview o(120);
    QVERIFY(o.shown());
    o.preview->resize(1100, 800);
    OpenPreview::settle();
    QCOMPARE(o.preview->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(o.preview->windowTitle(), u"گزارش نتيجه پرسشنامه"_s);
    const QList<QWidget*> controls = [&] {
        QList<QWidget*> l;
        for (QToolButton* b : o.preview->findChildren<QToolButton*>())
            if (!b->objectName().isEmpty())
                l << b;
        for (QSpinBox* s : o.preview->findChildren<QSpinBox*>())
            l << s;
        return l;
    }();
    // Keeps the loop below from passing merely because few or no controls were found. Tool buttons
    // without an object name are not counted.
    QVERIFY(controls.size() >= 14);
    for (QWidget* c : controls) {
        QVERIFY2(!c->accessibleName().isEmpty(), qPrintable(c->objectName()));
        QVERIFY2(!c->toolTip().isEmpty(), qPrintable(c->objectName()));
        for (const QString& text : { c->accessibleName(), c->toolTip() })
            QVERIFY2(!text.contains(QChar(0x06CC)), qPrintable(text)); // the Arabic yeh only
    }
    for (const QString& text :
        { Notices::printFailed(), Notices::pdfNotSaved(u"/a.pdf"_s), Notices::previewPagesNotRead() })
        QVERIFY2(!text.contains(QChar(0x06CC)), qPrintable(text));
    // Numbers in ASCII digits, whatever the desktop's language.
    QCOMPARE(Control<QSpinBox>(o.preview, "PageNumber")->text(), u"1"_s);
    // The number is looked for inside the text, so a sign shown with it does not matter.
    QVERIFY(Control<QSpinBox>(o.preview, "ZoomPercent")
                ->text()
                .contains(QString::number(std::lround(o.preview->zoom() * 100))));
    QCOMPARE(child<QLabel>(o.preview, "PageLabel")->buddy(), Control<QSpinBox>(o.preview, "PageNumber"));
    QCOMPARE(child<QLabel>(o.preview, "ZoomLabel")->buddy(), Control<QSpinBox>(o.preview, "ZoomPercent"));
    // Right to left: the first page's button stands right of the next page's.
    const auto x
        = [&](const char* name) { return Control<QToolButton>(o.preview, name)->mapTo(o.preview, QPoint()).x(); };
    // Left edges measured in the preview's own coordinates, so buttons with different parents can
    // be compared.
    QVERIFY(x("FirstPage") > x("NextPage"));
    QVERIFY(x("FirstPage") > x("Print"));
    const QString shot = saveScreenshot(o.preview, u"PrintPreview"_s);
    // The subject list as printed, in the same window.
    SubjectListInput in;
    for (int i = 0; i < 60; ++i) {
        SubjectListRow row;
        // Every fourth code has an apostrophe: row 3 gives 12'3, while row 4 gives 1004.
        row.code = i % 4 == 3 ? u"12'%1"_s.arg(i) : QString::number(1000 + i);
        // Results from 0 to 3.99 that differ by row and column: i = 10 and k = 2 give (130 + 14) %
        // 400 = 144, so 1.44, and i = 31 with k = 0 wraps from 403 to 0.03.
        for (size_t k = 0; k < row.results.size(); ++k)
            row.results[k] = QString::number(((i * 13 + int(k) * 7) % 400) / 100.0);
        in.rows << row;
    }
    in.showClinicName = true;
    in.clinicName = u"مرکز مشاوره سپيده"_s;
    in.address = u"تهران، خيابان آزادي"_s;
    Dialogs::printPreview(nullptr, u"گزارش نتيجه پرسشنامه"_s, SubjectListReport::build(in));
    QPointer<PrintPreview> list;
    // Two previews are open now, so the new one is found by leaving out the one that o holds.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PrintPreview*>(w); p && p != o.preview)
            list = p;
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowExposed(list));
    list->resize(1100, 800);
    OpenPreview::settle();
    QCOMPARE(list->pageCount(), 2);
    saveScreenshot(list, u"PrintPreview-subject-list"_s);
    // The pictures go to the folder named in this variable, and only when it is set.
    if (qEnvironmentVariableIsSet("ASHVEL_SHOTS"))
        list->grab().save(QDir(qEnvironmentVariable("ASHVEL_SHOTS")).filePath(u"PrintPreview-subject-list.png"_s));
    // OpenPreview deletes only its own window, so this one is deleted here; if a check above fails
    // first, cleanup() does it.
    delete list.data();
    QVERIFY(!shot.isEmpty() && QFileInfo(shot).size() > 0);
    if (qEnvironmentVariableIsSet("ASHVEL_SHOTS"))
        o.preview->grab().save(QDir(qEnvironmentVariable("ASHVEL_SHOTS")).filePath(u"PrintPreview.png"_s));
}

// Makes the application object and runs the slots. The include after it is needed because a class
// with Q_OBJECT is declared in this source file rather than in a header.
QTEST_MAIN(TestPrintPreview)
#include "tst_printpreview.moc"
