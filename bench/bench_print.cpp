// A profile's Word export up to the saved file and its print up to the rendered
// sheet, each beside a bare reference measured in the same run: the window picture
// written as a PNG file, and the picture painted alone onto a PDF page. The *Window
// cases start at the click: the raw-score window captures itself, the document is
// built and saved (the boxes answered at once), the sheet is filled and rendered as
// the preview's first page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "core/IdentityLine.h"
#include "core/ProgramFolder.h"
#include "data/ProgramFolderSetup.h"
#include "platform/SystemServices.h"
#include "reports/ProfileChart.h"
#include "reports/ProfileSheet.h"
#include "reports/WordExport.h"
#include "reports/engine/ReportPrinter.h"
#include "ui/common/Dialogs.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/ProfileOutput.h"

using namespace Qt::StringLiterals;

namespace {

// What a capture of the raw-score window holds: its chart on white, window sized.
QImage Capture()
{
    QImage image(13260 / 15, 9435 / 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    ProfileChartScene scene;
    scene.kind = ProfileChartKind::Raw;
    scene.panelFill = Qt::white;
    ProfileTexts values;
    for (int i = 0; i < ProfilePointCount; ++i)
        values[i] = QString::number((i * 7 % 9) / 2.0);
    scene.lines.append(FirstLineStyle(ProfileChartKind::Raw));
    scene.lines.last().line = PlotRawProfile(values);
    PaintProfileChart(p, scene);
    return image;
}

QString Interpretation()
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << u"افسردگي: نمره آزمودني در اين بعد در حد نوروتيک است و نياز به بررسي بيشتر دارد"_s;
    return lines.join(u"\r\n"_s);
}

// Files go to the real disk, beside the benchmark.
QTemporaryDir& Folder()
{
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
    const QImage capture = Capture();
    const QString text = WordExport::SingleText(u"كد آزمودني: 1  -  نام: مريم  -  سن: 34"_s, Interpretation());
    const QString path = Folder().filePath(u"Ashvel-1.docx"_s);
    for (auto _ : state) {
        QByteArray doc;
        QString error;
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
        QPainter p(&pdf);
        p.drawImage(QRect(0, 0, pdf.width(), pdf.width() * capture.height() / capture.width()), capture);
    }
}
BENCHMARK(BM_Reference_PictureOnPdfPage)->Unit(benchmark::kMillisecond);

// The boxes answered as a person would, at once: the file named, OK pressed.
class Answering : public DialogSeam {
public:
    QString path;
    QList<std::shared_ptr<const Reports::Report>> previews;
    QMessageBox::StandardButton message(QWidget*, const QString&, const QString&, QMessageBox::Icon,
        QMessageBox::StandardButtons, QMessageBox::StandardButton) override
    {
        return QMessageBox::Ok;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    bool openUrl(const QUrl&) override { return true; }
    void printPreview(QWidget*, const QString&, std::shared_ptr<const Reports::Report> report) override
    {
        previews << report;
    }
};

// A program folder with one scored subject and its raw-score window, open.
struct OpenWindow {
    QTemporaryDir dir { QDir::currentPath() + u"/bench-program-XXXXXX"_s };
    std::unique_ptr<FrmNemudar1> window;
    Answering dialogs;
    OpenWindow()
    {
        ProgramFolderSetup::layOutProgramFolder(dir.path());
        ProgramFolder::setPath(dir.path());
        {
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
        input.identityLine = IdentityLine(input.identity);
        input.raw = { u"1.5"_s, u"2"_s, u"0.8"_s, u"3.1"_s, u"2.2"_s, u"1"_s, u"0.4"_s, u"1.9"_s, u"2.6"_s, u"1.7"_s,
            u"2.1"_s, u"71"_s };
        // Before the window: it tells of the subject's missing result rows in a box.
        dialogs.path = dir.filePath(u"Ashvel-1.docx"_s);
        Dialogs::setSeam(&dialogs);
        window = std::make_unique<FrmNemudar1>(input);
        window->show();
        QApplication::processEvents();
    }
    ~OpenWindow() { Dialogs::setSeam(nullptr); }
};

void BM_WordExportFromWindow(benchmark::State& state)
{
    OpenWindow open;
    for (auto _ : state) {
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
        open.dialogs.previews.clear();
        if (!ProfileOutput::printSheet(open.window.get(), open.window->captureForPrint(), open.window->outputProfile()))
            state.SkipWithError("not printed");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        Reports::setUpPrinter(printer, *open.dialogs.previews.first());
        Reports::render(*open.dialogs.previews.first(), &printer);
    }
}
BENCHMARK(BM_PrintFromWindow)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
