// A profile's Word export up to the saved file and its print up to the rendered
// sheet, each beside a bare reference measured in the same run: the window picture
// written as a PNG file, and the picture painted alone onto a PDF page.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "platform/SystemServices.h"
#include "reports/ProfileChart.h"
#include "reports/ProfileSheet.h"
#include "reports/WordExport.h"
#include "reports/engine/ReportPrinter.h"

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

}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
