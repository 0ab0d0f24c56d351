// A profile's Word export and print beside writing its picture as PNG and painting it
// on a PDF page; the subject list of 100,000 subjects ("پرينت کلي") from the click to
// its preview's first page on screen (the list and its texts taken at the click
// included), a page turn and a zoom, and the whole list to PDF, beside a bare
// page-by-page painter of the same cells (plain SQL, drawText) to the same kind of
// window or file; taking the list alone beside plain SQL reading the same texts. Peak memory is each case run alone in
// a child process (VmHWM), beside a child that only starts the application. The *Window cases start at the click: the
// raw-score window captures itself, the document is built and saved (the boxes answered at once), the sheet is filled
// and rendered as the preview's first page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <QTemporaryDir>

#include "core/IdentityLine.h"
#include "core/ProgramFolder.h"
#include "data/ProgramFolderSetup.h"
#include "platform/Fonts.h"
#include "reports/ProfileChart.h"
#include "reports/ProfileSheet.h"
#include "reports/SubjectListReport.h"
#include "reports/WordExport.h"
#include "reports/engine/ReportPrinter.h"
#include "BenchFolder.h"
#include "data/Database.h"
#include "reports/engine/Report.h"
#include "ui/common/Dialogs.h"
#include "ui/common/PrintPreview.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/ProfileOutput.h"
#include "ui/registry/SubjectListPrint.h"

using namespace Qt::StringLiterals;

namespace {

// What a capture of the raw-score window holds: its chart on white, window sized.
QImage Capture()
{
    // The division is exact: 884 by 629 pixels. BM_Reference_PictureOnPdfPage takes its aspect
    // ratio from this size, so both move together.
    QImage image(13260 / 15, 9435 / 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    ProfileChartScene scene;
    scene.kind = ProfileChartKind::Raw;
    scene.panelFill = Qt::white;
    ProfileTexts values;
    // The values are fixed, so runs can be compared: i * 7 % 9 lies between 0 and 8, halved to 0
    // through 4 in steps of 0.5. Points 0, 1, 2 and 3 get 0, 3.5, 2.5 and 1.5.
    for (int i = 0; i < ProfilePointCount; ++i)
        values[i] = QString::number((i * 7 % 9) / 2.0);
    // The style goes in first and the plotted line is then set on that same entry through last(),
    // so nothing may be appended between the two statements.
    scene.lines.append(FirstLineStyle(ProfileChartKind::Raw));
    scene.lines.last().line = PlotRawProfile(values);
    PaintProfileChart(p, scene);
    return image;
}

QString Interpretation()
{
    // Forty equal lines joined by CR LF, with no line break after the last one.
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << u"افسردگي: نمره آزمودني در اين بعد در حد نوروتيک است و نياز به بررسي بيشتر دارد"_s;
    return lines.join(u"\r\n"_s);
}

// Files go to the real disk, beside the benchmark.
QTemporaryDir& Folder()
{
    // Made on the first call and shared by the cases that write here, which is why each uses a
    // file name of its own. The folder and its files are removed when the static object is
    // destroyed at exit.
    static QTemporaryDir dir(QDir::currentPath() + u"/bench-print-XXXXXX"_s);
    return dir;
}

ClinicDetails Clinic()
{
    ClinicDetails c;
    c.name = u"مرکز مشاوره"_s;
    c.address = u"تهران خيابان آزادي"_s;
    c.contacts[0] = u"021-5555"_s;
    return c;
}

void BM_WordExport(benchmark::State& state)
{
    // Capture and text are made before the loop, so the time covers converting the picture,
    // building the document and saving it.
    const QImage capture = Capture();
    const QString text = WordExport::SingleText(u"كد آزمودني: 1  -  نام: مريم  -  سن: 34"_s, Interpretation());
    const QString path = Folder().filePath(u"Ashvel-1.docx"_s);
    for (auto _ : state) {
        QByteArray doc;
        QString error;
        // Save runs only once Build has succeeded, so a failed build writes no file and its error
        // text is the one reported.
        if (!WordExport::Build(WordExport::PictureOf(capture, ProfileChartKind::Raw), text, &doc, &error)
            || !WordExport::Save(path, doc, &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_WordExport)->Unit(benchmark::kMillisecond);

void BM_Reference_PictureAsPngFile(benchmark::State& state)
{
    const QImage capture = Capture();
    const QString path = Folder().filePath(u"picture.png"_s);
    // PNG is lossless, so the quality of 90 costs no detail; it sets how hard the data is
    // compressed, and a high value means light compression and a larger file.
    for (auto _ : state)
        capture.save(path, "PNG", 90);
}
BENCHMARK(BM_Reference_PictureAsPngFile)->Unit(benchmark::kMillisecond);

void BM_PrintSheet(benchmark::State& state)
{
    const QImage capture = Capture();
    const QString path = Folder().filePath(u"sheet.pdf"_s);
    ProfileSheetSubject subject;
    subject.identity = { u"1"_s, u"مريم"_s, u"احمدي"_s, u"34"_s, u"زن"_s, u"متاهل"_s, u"ليسانس"_s };
    subject.savedInterpretation = Interpretation();
    for (auto _ : state) {
        // The sheet is built anew in each iteration, so the time holds its making as well as its
        // rendering to PDF.
        const auto sheet = ProfileSheet(capture, Clinic(), subject);
        QString error;
        if (!Reports::printToPdf(*sheet, path, &error))
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_PrintSheet)->Unit(benchmark::kMillisecond);

void BM_Reference_PictureOnPdfPage(benchmark::State& state)
{
    const QImage capture = Capture();
    const QString path = Folder().filePath(u"picture.pdf"_s);
    for (auto _ : state) {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // Declared after the writer and so destroyed before it: painting ends first, and the file
        // is finished within the iteration that is being timed.
        QPainter p(&pdf);
        // The picture fills the page width and keeps its shape: on a page 8840 units wide, a
        // capture of 884 by 629 is drawn 6290 units high.
        p.drawImage(QRect(0, 0, pdf.width(), pdf.width() * capture.height() / capture.width()), capture);
    }
}
BENCHMARK(BM_Reference_PictureOnPdfPage)->Unit(benchmark::kMillisecond);

// The boxes answered as a person would, at once: the file named, OK pressed.
class Answering : public DialogSeam {
public:
    QString path;
    // Shared pointers keep the reports alive after the call that made them has returned. The list
    // grows with each print until its user clears it.
    QList<std::shared_ptr<const Reports::Report>> previews;
    QMessageBox::StandardButton message(QWidget*, const QString&, const QString&, QMessageBox::Icon,
        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    bool openUrl(const QUrl&) override { return true; }
    // Opens no window: the report is just kept, and BM_PrintFromWindow renders it itself.
    void printPreview(QWidget*, const QString&, std::shared_ptr<const Reports::Report> report) override
    {
        previews << report;
    }
};

// A program folder with one scored subject and its raw-score window, open.
struct OpenWindow {
    // Members are destroyed in reverse order, so the window is gone before its folder is removed.
    // Keep dir declared first.
    QTemporaryDir dir { QDir::currentPath() + u"/bench-program-XXXXXX"_s };
    std::unique_ptr<FrmNemudar1> window;
    Answering dialogs;
    OpenWindow()
    {
        ProgramFolderSetup::layOutProgramFolder(dir.path());
        ProgramFolder::setPath(dir.path());
        {
            // The inner block ends the life of db before removeDatabase is called; Qt warns that a
            // connection is still in use if a handle to it survives. The query is a temporary and
            // is gone by the end of its own statement.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bench"_s);
            db.setDatabaseName(dir.filePath(u"DBAshvel.mdb"_s));
            db.open();
            QSqlQuery(db).exec(u"INSERT INTO IDE (Code, FName, LName, Jens, Sen, SOM, OC, \"INT\", DEP, ANX, HOS, "
                               "PHOB, PAR, PYS, GSI, PST, PSDI) VALUES ('1', 'مريم', 'احمدي', 'زن', '34', '1.5', "
                               "'2', '0.8', '3.1', '2.2', '1', '0.4', '1.9', '2.6', '1.7', '71', '2.1')"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"bench"_s);
        ProfileInput input;
        input.code = u"1"_s;
        input.identity = { u"1"_s, u"مريم"_s, u"احمدي"_s, u"34"_s, u"زن"_s, QString(), QString() };
        // Derived from the identity, so the identity has to be filled in first.
        input.identityLine = IdentityLine(input.identity);
        // The same scores as in the inserted row, but the last two are the other way round: the
        // row lists PST (71) and then PSDI (2.1), while here 2.1 comes before 71. Change a score
        // in both places.
        input.raw = { u"1.5"_s, u"2"_s, u"0.8"_s, u"3.1"_s, u"2.2"_s, u"1"_s, u"0.4"_s, u"1.9"_s, u"2.6"_s, u"1.7"_s,
            u"2.1"_s, u"71"_s };
        // Before the window: it tells of the subject's missing result rows in a box.
        dialogs.path = dir.filePath(u"Ashvel-1.docx"_s);
        Dialogs::setSeam(&dialogs);
        window = std::make_unique<FrmNemudar1>(input);
        window->show();
        // Handles the events pending after show() here, before a caller starts its timed loop.
        QApplication::processEvents();
    }
    // The destructor body runs before the members are destroyed, so the seam is taken away while
    // dialogs still exists and Dialogs is not left with a dangling pointer while the window
    // closes.
    ~OpenWindow() { Dialogs::setSeam(nullptr); }
};

void BM_WordExportFromWindow(benchmark::State& state)
{
    OpenWindow open;
    for (auto _ : state) {
        // The capture is an argument of the call, so it is taken again and timed in each
        // iteration; opening the window is not timed.
        if (!ProfileOutput::exportToWord(
                open.window.get(), open.window->captureForExport(), open.window->outputProfile()))
            state.SkipWithError("not exported");
    }
}
BENCHMARK(BM_WordExportFromWindow)->Unit(benchmark::kMillisecond);

void BM_PrintFromWindow(benchmark::State& state)
{
    OpenWindow open;
    const QString pdf = open.dir.filePath(u"preview.pdf"_s);
    for (auto _ : state) {
        // Without this, first() below would keep returning the report of the first iteration, and
        // the list would hold on to all the later ones.
        open.dialogs.previews.clear();
        if (!ProfileOutput::printSheet(open.window.get(), open.window->captureForPrint(), open.window->outputProfile()))
            state.SkipWithError("not printed");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The printer gets its format, file name and page setup before rendering starts. The same
        // file is overwritten in each iteration.
        Reports::setUpPrinter(printer, *open.dialogs.previews.first());
        Reports::render(*open.dialogs.previews.first(), &printer);
    }
}
BENCHMARK(BM_PrintFromWindow)->Unit(benchmark::kMillisecond);

}

namespace {

constexpr int ListSubjects = 100000;

// A program folder on the real disk holding 100,000 scored subjects, made once.
QString ListFolder()
{
    static QTemporaryDir dir(QDir::currentPath() + u"/bench-list-XXXXXX"_s);
    // A static initialiser runs once, so later calls just return the path. The folder is not made
    // the program's folder here; callers that go through the program's own code do that with
    // UseFolder.
    static const bool made = [] {
        ProgramFolderSetup::layOutProgramFolder(dir.path());
        // The inserts share the one transaction that FillMainFile holds open. Committed one by
        // one, 100,000 rows would each wait for the disk.
        FillMainFile(dir.path(), [](QSqlDatabase& db) {
            QSqlQuery q(db);
            // Group is a reserved word in SQL and needs its quotes. The placeholders are bound by
            // position: 0 is Code, 1 is Group, 2 to 11 are SOM to GSI, 12 is PST and 13 is PSDI.
            q.prepare(u"INSERT INTO IDE (Code, FName, LName, \"Group\", SOM, OC, \"INT\", DEP, ANX, HOS, PHOB, PAR, "
                      "PYS, GSI, PST, PSDI) VALUES (?, 'نام', 'خانواده', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
            for (int i = 0; i < ListSubjects; ++i) {
                // Codes run from 100000 to 199999, all six digits long, so they are unique and
                // sort alike as text and as numbers.
                q.bindValue(0, QString::number(100000 + i));
                q.bindValue(1, QString(QChar(u'A' + i % 5)));
                // Ten scores from 0.00 to 3.99, the same in each run. Row 100 with k = 3 gives
                // (700 + 39) % 400 = 339, stored as "3.39".
                for (int k = 0; k < 10; ++k)
                    q.bindValue(2 + k, QString::number(((i * 7 + k * 13) % 400) / 100.0, 'f', 2));
                q.bindValue(12, QString::number((i * 11) % 90));
                // From 1.00 to 3.99, which is four characters; row 250 gives "3.50".
                q.bindValue(13, QString::number(1 + (i % 300) / 100.0, 'f', 2).left(4));
                q.exec();
            }
        });
        return true;
    }();
    Q_UNUSED(made);
    return dir.path();
}

void UseFolder(const QString& folder)
{
    // Cases before this one may have left another program folder set. The database is closed
    // before the path changes, so that a connection to the old folder is not carried over; when
    // the folder is already current, nothing is touched.
    if (ProgramFolder::path() != folder) {
        Database::close();
        ProgramFolder::setPath(folder);
    }
}

PrintPreview* OpenPreview()
{
    // Returns the first visible preview it meets, so a case has to delete its preview before
    // opening the next, or the old one could be found instead. Null when none is open.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PrintPreview*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// The pages a preview paints, as they are painted.
struct PaintedPages {
    QSet<int> pages;
    QMetaObject::Connection connection;
    explicit PaintedPages(PrintPreview* preview)
    {
        // The slot captures this, so the object must stay where it was made and must drop the
        // connection when it goes.
        connection = QObject::connect(preview, &PrintPreview::pagePainted, [this](int page) { pages.insert(page); });
    }
    // Also fine when the preview was deleted first, as in BM_ListPreviewTurnAndZoom: its
    // connections are already broken and disconnecting again does nothing.
    ~PaintedPages() { QObject::disconnect(connection); }
};

// Until the page has been painted into the window and the window flushed.
bool WaitForPage(PrintPreview* preview, const PaintedPages& painted, int page)
{
    QElapsedTimer t;
    t.start();
    // Paint events arrive through the event loop, so it is run in slices of up to 5 ms until the
    // page turns up or 10 seconds have passed. A page already in the set ends the wait at once.
    while (!painted.pages.contains(page) && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents(); // the backing store flushed
    return preview->isVisible() && painted.pages.contains(page);
}

// The click of "پرينت کلي" to the preview's first page on screen.
PrintPreview* ListPreviewShown(QString* error)
{
    PrintPreview* preview = nullptr;
    // The window is looked up only when the call reports success; a success that leaves no visible
    // preview counts as a failure too.
    if (!SubjectListPrint::preview(nullptr, nullptr, true) || !(preview = OpenPreview())) {
        *error = u"no preview"_s;
        return nullptr;
    }
    const PaintedPages painted(preview);
    if (!WaitForPage(preview, painted, 0)) {
        *error = u"first page not shown"_s;
        return nullptr;
    }
    return preview;
}

void BM_ListPreviewFirstPage(benchmark::State& state)
{
    UseFolder(ListFolder());
    int pages = 0;
    for (auto _ : state) {
        QString error;
        PrintPreview* preview = ListPreviewShown(&error);
        if (!preview) {
            state.SkipWithError(qPrintable(error));
            // SkipWithError does not leave the loop by itself, and going on would use a null
            // preview.
            break;
        }
        pages = preview->pageCount();
        // Closing is kept out of the measured time. The preview has to go before the next
        // iteration, because OpenPreview takes any visible one.
        state.PauseTiming();
        delete preview;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ListPreviewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// One page turn deep into the list, and one zoom step, each to the pages shown on screen.
void BM_ListPreviewTurnAndZoom(benchmark::State& state)
{
    UseFolder(ListFolder());
    QString error;
    PrintPreview* preview = ListPreviewShown(&error);
    if (!preview) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // Starts in the middle, and the increment comes before the first turn: a count of 2942 gives
    // 1471 here and shows page index 1472 first.
    int page = preview->pageCount() / 2;
    qint64 drawn = 0, turns = 0;
    // Pages painted since the last zoom; a page that peeked in before is shown from its picture.
    PaintedPages painted(preview);
    for (auto _ : state) {
        preview->showPage(++page);
        if (!WaitForPage(preview, painted, page)) {
            state.SkipWithError("page not shown");
            break;
        }
        // The page was painted by the turn just made. Unless the set is emptied, the wait after
        // the zoom would be met by that old paint and would measure nothing.
        painted.pages.clear();
        // Odd turns zoom in and even turns zoom out, so the zoom does not drift over many
        // iterations.
        if (++turns % 2)
            preview->zoomIn();
        else
            preview->zoomOut();
        if (!WaitForPage(preview, painted, page)) {
            state.SkipWithError("zoomed page not shown");
            break;
        }
        drawn += painted.pages.size();
    }
    // The total is divided by the number of iterations: 20 pages drawn in 10 iterations are
    // reported as 2.
    state.counters["pages_drawn_per_zoom"] = benchmark::Counter(double(drawn), benchmark::Counter::kAvgIterations);
    delete preview;
}
BENCHMARK(BM_ListPreviewTurnAndZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bare reference: one page of the same cells read by plain SQL and drawn with
// drawText into a page picture, shown in a plain window, flushed.
class BarePage : public QWidget {
public:
    explicit BarePage(const QString& folder, QSize page)
        : m_folder(folder)
        , m_page(page)
    {
        resize(900, 1000);
    }
    bool painted = false;

protected:
    // Connection, query, page picture and drawing all happen inside the paint, so the wait in
    // BarePageShown covers the whole cost.
    void paintEvent(QPaintEvent*) override
    {
        QImage image(m_page, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bare"_s);
            db.setDatabaseName(m_folder + u"/DBAshvel.mdb"_s);
            db.open();
            QSqlQuery q(db);
            q.exec(u"SELECT Code, SOM, OC, \"INT\", DEP, ANX, HOS, PHOB, PAR, PYS, GSI, PST, PSDI FROM IDE ORDER BY "
                   "rowid LIMIT 34"_s);
            QPainter p(&image);
            p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            p.setFont(QFont(u"B Nazanin"_s, 9, QFont::Bold));
            // Fourteen columns, the row number and thirteen values, with one cell width left over
            // as margin. A page of 850 by 1202 gives cells 56 wide and rows 30 high.
            const int columns = 14, cell = m_page.width() / (columns + 1), rowHeight = m_page.height() / 40;
            for (int c = 0; c < columns; ++c)
                p.drawText(
                    QRect(m_page.width() - (c + 1) * cell, 3 * rowHeight, cell, rowHeight), Qt::AlignCenter, u"SOM"_s);
            for (int row = 0; q.next(); ++row) {
                // The heading stands in row slot 3 and the data begins in slot 4: with rows 30
                // high, the first is at 120 and the 34th at 1110, ending at 1140 within the 1202
                // of the page.
                const int y = (4 + row) * rowHeight;
                p.drawText(QRect(m_page.width() - cell, y, cell, rowHeight), Qt::AlignCenter, QString::number(row + 1));
                // Columns run from right to left, and the row number holds the rightmost cell,
                // hence c + 2. With cells of 56, value 0 starts at 738 and value 12 at 66.
                for (int c = 0; c < 13; ++c)
                    p.drawText(QRect(m_page.width() - (c + 2) * cell, y, cell, rowHeight), Qt::AlignCenter,
                        q.value(c).toString());
                p.drawLine(0, y + rowHeight, m_page.width(), y + rowHeight);
            }
        }
        QSqlDatabase::removeDatabase(u"bare"_s);
        // The window is 1000 high and the picture 1202, so its lower part is cut off on screen,
        // though the whole page has been drawn into the image.
        QPainter(this).drawImage(12, 12, image);
        painted = true;
    }

private:
    QString m_folder;
    QSize m_page;
};

bool BarePageShown(const QString& folder)
{
    BarePage window(folder, QSize(850, 1202));
    window.show();
    QElapsedTimer t;
    t.start();
    while (!window.painted && t.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    return window.painted;
}

void BM_Reference_BarePageOnScreen(benchmark::State& state)
{
    const QString folder = ListFolder();
    for (auto _ : state)
        if (!BarePageShown(folder))
            state.SkipWithError("not painted");
}
BENCHMARK(BM_Reference_BarePageOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole list to PDF through the report engine ...
bool ListToPdf(const QString& folder, const QString& pdf)
{
    UseFolder(folder);
    auto source = std::make_shared<SubjectListSource>();
    QString error;
    // The source must be open before the report's input is taken from it. The error text stays
    // here; callers learn just that it failed.
    if (!source->open(nullptr, &error))
        return false;
    const auto report = SubjectListReport::build(SubjectListReport::inputFrom(source, ClinicDetails {}, true));
    return Reports::printToPdf(*report, pdf, &error);
}

// ... beside the bare painter: every row by plain SQL, drawText page by page.
bool BareListToPdf(const QString& folder, const QString& pdf)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"barepdf"_s);
        db.setDatabaseName(folder + u"/DBAshvel.mdb"_s);
        ok = db.open();
        QSqlQuery q(db);
        // Set before exec, as Qt asks: the driver then need not keep the rows already passed,
        // which matters for a peak memory measured over 100,000 of them.
        q.setForwardOnly(true);
        ok = ok
            && q.exec(u"SELECT Code, SOM, OC, \"INT\", DEP, ANX, HOS, PHOB, PAR, PYS, GSI, PST, PSDI FROM IDE ORDER BY "
                      "rowid"_s);
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        // Created after page size and resolution are set, since the viewport read below depends on
        // both.
        QPainter p(&writer);
        p.setFont(QFont(u"B Nazanin"_s, 9, QFont::Bold));
        const QRect page = p.viewport();
        // Fourteen cells fill the width: the row number and thirteen values. Of the 36 row
        // heights, 34 carry rows, with one left free above and one below.
        const int cell = page.width() / 14, rowHeight = page.height() / 36;
        for (int row = 0; ok && q.next(); ++row) {
            const int line = row % 34;
            // The writer begins on its first page, so row 0 asks for none. Row 34 is the first to
            // start a new one; 100,000 rows make 2942 pages, the last holding 6 rows.
            if (row > 0 && line == 0)
                writer.newPage();
            const int y = (1 + line) * rowHeight;
            p.drawText(QRect(page.width() - cell, y, cell, rowHeight), Qt::AlignCenter, QString::number(row + 1));
            for (int c = 0; c < 13; ++c)
                p.drawText(
                    QRect(page.width() - (c + 2) * cell, y, cell, rowHeight), Qt::AlignCenter, q.value(c).toString());
            p.drawLine(0, y + rowHeight, page.width(), y + rowHeight);
        }
    }
    QSqlDatabase::removeDatabase(u"barepdf"_s);
    return ok;
}

void BM_ListToPdf(benchmark::State& state)
{
    const QString folder = ListFolder();
    for (auto _ : state)
        if (!ListToPdf(folder, folder + u"/list.pdf"_s))
            state.SkipWithError("not written");
    state.counters["pdf_MiB"] = QFileInfo(folder + u"/list.pdf"_s).size() / 1048576.0;
}
BENCHMARK(BM_ListToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// What taking the list costs alone, at the click: every row's code and results read
// by one statement and kept packed ...
void BM_ListTaken(benchmark::State& state)
{
    UseFolder(ListFolder());
    int rows = 0;
    for (auto _ : state) {
        SubjectListSource source;
        QString error;
        if (!source.open(nullptr, &error))
            state.SkipWithError("not opened");
        rows = source.count();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ListTaken)->Unit(benchmark::kMillisecond)->UseRealTime();

// ... beside plain SQL reading the same texts into a list of strings.
void BM_Reference_BareListRead(benchmark::State& state)
{
    const QString folder = ListFolder();
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"bareread"_s);
            db.setDatabaseName(folder + u"/DBAshvel.mdb"_s);
            db.open();
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(
                u"SELECT rowid, Code, SOM, OC, \"INT\", DEP, ANX, HOS, PHOB, PAR, PYS, GSI, PST, PSDI, Other FROM IDE "
                "ORDER BY rowid"_s);
            QVector<QStringList> rows;
            while (q.next()) {
                QStringList row;
                for (int c = 1; c < 15; ++c)
                    row << q.value(c).toString();
                rows << row;
            }
            benchmark::DoNotOptimize(rows.size());
        }
        QSqlDatabase::removeDatabase(u"bareread"_s);
    }
}
BENCHMARK(BM_Reference_BareListRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reference_BareListToPdf(benchmark::State& state)
{
    const QString folder = ListFolder();
    for (auto _ : state)
        if (!BareListToPdf(folder, folder + u"/bare.pdf"_s))
            state.SkipWithError("not written");
}
BENCHMARK(BM_Reference_BareListToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The peak memory of one case run alone in a child process, in MiB (its VmHWM).
double ChildPeakMiB(const QString& mode, double* seconds)
{
    QProcess child;
    // The child runs this same program, and main recognises these three arguments. It is handed
    // the filled folder, so filling does not count towards its memory or its own seconds.
    child.start(QCoreApplication::applicationFilePath(), { u"--child"_s, mode, ListFolder() });
    // Waits up to ten minutes. A timeout or a nonzero exit code gives -1, which PeakCase reports
    // as a failed child.
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    const QStringList out = QString::fromUtf8(child.readAllStandardOutput()).split(u' ');
    if (out.size() < 2)
        return -1;
    *seconds = out[0].toDouble();
    // The child prints KiB: 204800 becomes 200 MiB. Its -1 for an unreadable peak stays below zero
    // here and so also counts as a failure.
    return out[1].toDouble() / 1024.0;
}

void PeakCase(benchmark::State& state, const char* mode)
{
    double seconds = 0, peak = 0;
    for (auto _ : state) {
        peak = ChildPeakMiB(QLatin1String(mode), &seconds);
        if (peak < 0)
            state.SkipWithError("child failed");
    }
    state.counters["peak_MiB"] = peak;
    // The child's own time for the case, without process start; the benchmark's time includes
    // starting and ending the child.
    state.counters["child_s"] = seconds;
}
void BM_Peak_ListPreviewFirstPage(benchmark::State& state) { PeakCase(state, "preview"); }
void BM_Peak_ListToPdf(benchmark::State& state) { PeakCase(state, "pdf"); }
void BM_Peak_Reference_BarePageOnScreen(benchmark::State& state) { PeakCase(state, "bare"); }
void BM_Peak_Reference_BareListToPdf(benchmark::State& state) { PeakCase(state, "barepdf"); }
void BM_Peak_Reference_ApplicationOnly(benchmark::State& state) { PeakCase(state, "none"); }
// Real time is needed in these cases, since the work is done in another process and does not show
// in this one's CPU time.
BENCHMARK(BM_Peak_ListPreviewFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Peak_Reference_BarePageOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Peak_ListToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Peak_Reference_BareListToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Peak_Reference_ApplicationOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

qint64 PeakKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the text is read whole and then split. From "VmHWM:
    // 204800 kB", dropping six characters and trimming leaves "204800 kB", of which the first word
    // is taken.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// One case alone: prints its seconds and the process's peak in KiB.
int RunChild(const QString& mode, const QString& folder)
{
    QElapsedTimer t;
    t.start();
    bool ok = true;
    if (mode == u"preview") {
        UseFolder(folder);
        QString error;
        // The preview is left open, so it still exists when the peak is read.
        ok = ListPreviewShown(&error) != nullptr;
    } else if (mode == u"bare") {
        ok = BarePageShown(folder);
    } else if (mode == u"pdf") {
        ok = ListToPdf(folder, folder + u"/child.pdf"_s);
    } else if (mode == u"barepdf") {
        ok = BareListToPdf(folder, folder + u"/childbare.pdf"_s);
    } else {
        // Reached by "none" and by any other unknown mode: an empty window, the baseline to hold
        // the other peaks against.
        QWidget w;
        w.show();
        QApplication::processEvents();
    }
    const double seconds = t.elapsed() / 1000.0;
    // ChildPeakMiB splits this line at the space, so the two formats must change together. It is
    // printed even when the case failed; the exit code tells the parent.
    std::printf("%.3f %lld\n", seconds, static_cast<long long>(PeakKiB()));
    return ok ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    // Has to be set before the QApplication is constructed, which is when Qt picks its platform
    // plugin. Windows are then painted in memory and no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // Checked before the benchmark library sees the arguments, so a child runs its one case and
    // none of the registered benchmarks.
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return RunChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
