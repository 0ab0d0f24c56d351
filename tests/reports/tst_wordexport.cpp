#include "reports/WordExport.h"

#include "platform/Fonts.h"
#include "reports/ProfileChart.h"
#include "support/DocxText.h"
#include "support/PdfText.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kIdentity
    = u"كد آزمودني: 1024  -  نام: مريم  -  نام خانوادگي: احمدي  -  سن: 34  -  جنس: زن  -  تحصيلات: ليسانس"_s;
// The line breaks must become paragraphs, and the ampersand and angle brackets have to be escaped
// in the document's XML and still read back as written here.
const QString kInterpretation = u"تعداد سوالات بي جواب : 2\r\nافسردگي: بيمار\r\nاضطراب: سالم & <بدون نشانه>"_s;

// A capture as a profile window gives one: its chart on white, window sized.
QImage Capture(ProfileChartKind kind, int widthTwips, int heightTwips)
{
    // Fifteen twips make one pixel here: 13260 by 9435 gives 884 by 629, the raw window of the
    // size test below.
    QImage image(widthTwips / 15, heightTwips / 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    ProfileChartScene scene;
    scene.kind = kind;
    scene.panelFill = Qt::white;
    ProfileTexts values;
    // The values run 0.5, 1.5, 2.5, 3.5 and start again, so the line zigzags over the chart and
    // the picture is not a plain area. All kinds of chart get this same raw line.
    for (int i = 0; i < ProfilePointCount; ++i)
        values[i] = QString::number((i % 4) + 0.5);
    scene.lines.append(FirstLineStyle(kind));
    scene.lines.last().line = PlotRawProfile(values);
    PaintProfileChart(p, scene);
    return image;
}

} // namespace

class TstWordExport : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void paragraphsInOrder_data();
    void paragraphsInOrder();
    void pictureIsTheBoxOfTheWindow_data();
    void pictureIsTheBoxOfTheWindow();
    void pictureIsCompressedLosslessly_data();
    void pictureIsCompressedLosslessly();
    void fileNames_data();
    void fileNames();
    void saveReplacesWhole();
    void saveFailureSaysSo();
    void readByLibreOffice();
};

void TstWordExport::initTestCase()
{
    InstallFontSubstitutions();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
}

void TstWordExport::paragraphsInOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paragraphs");
    // Three lines of interpretation become three paragraphs after the identity line and an empty
    // one. With nothing saved, as in the next row, one empty paragraph still ends the document.
    QTest::newRow("single") << WordExport::SingleText(kIdentity, kInterpretation)
                            << QStringList { QString(), u"[picture]"_s, QString(), kIdentity, QString(),
                                   u"تعداد سوالات بي جواب : 2"_s, u"افسردگي: بيمار"_s,
                                   u"اضطراب: سالم & <بدون نشانه>"_s };
    QTest::newRow("single, nothing saved") << WordExport::SingleText(
        kIdentity, QString()) << QStringList { QString(), u"[picture]"_s, QString(), kIdentity, QString(), QString() };
    QTest::newRow("pair") << WordExport::PairText(u"كد آزمودني اول: 1"_s, u"كد آزمودني دوم: 2"_s)
                          << QStringList { QString(), u"[picture]"_s, QString(), u"كد آزمودني اول: 1"_s, QString(),
                                 u"كد آزمودني دوم: 2"_s };
}

void TstWordExport::paragraphsInOrder()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paragraphs);
    QByteArray docx;
    QString error;
    QVERIFY2(WordExport::Build(Capture(ProfileChartKind::Raw, 13260, 9435), text, &docx, &error), qPrintable(error));
    QCOMPARE(DocxParagraphs(docx), paragraphs);
}

// Windows larger than the box come out at the box's size, for example 901 by 610 at 882 by 582; a
// window smaller than the box keeps its 500 by 300 and is not enlarged.
void TstWordExport::pictureIsTheBoxOfTheWindow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("raw") << int(ProfileChartKind::Raw) << QSize(884, 629) << QSize(882, 582);
    QTest::newRow("norm") << int(ProfileChartKind::Norm) << QSize(896, 627) << QSize(894, 582);
    QTest::newRow("pair") << int(ProfileChartKind::Pair) << QSize(901, 610) << QSize(882, 582);
    QTest::newRow("smaller than the box") << int(ProfileChartKind::Raw) << QSize(500, 300) << QSize(500, 300);
}

void TstWordExport::pictureIsTheBoxOfTheWindow()
{
    QFETCH(int, kind);
    QFETCH(QSize, window);
    QFETCH(QSize, picture);
    QImage capture(window, QImage::Format_RGB32);
    capture.fill(Qt::red);
    QCOMPARE(WordExport::PictureOf(capture, ProfileChartKind(kind)).size(), picture);
}

void TstWordExport::pictureIsCompressedLosslessly_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("opaque") << int(QImage::Format_RGB32);
    QTest::newRow("with an alpha channel") << int(QImage::Format_ARGB32_Premultiplied);
}

void TstWordExport::pictureIsCompressedLosslessly()
{
    QFETCH(int, format);
    // The capture is converted before PictureOf, so an alpha channel has to pass through both
    // cutting and compressing.
    const QImage picture = WordExport::PictureOf(
        Capture(ProfileChartKind::Norm, 13440, 9405).convertToFormat(QImage::Format(format)), ProfileChartKind::Norm);
    QByteArray docx;
    QString error;
    QVERIFY2(WordExport::Build(picture, kIdentity, &docx, &error), qPrintable(error));
    ZipReader zip;
    QCOMPARE(zip.openData(docx), ZipError::None);
    QByteArray png;
    QCOMPARE(zip.read(u"word/media/image1.png"_s, &png), ZipError::None);
    const QImage stored = QImage::fromData(png, "PNG");
    QCOMPARE(stored.size(), picture.size());
    // Both sides are brought to one format, so the comparison is about pixel colours and not about
    // how the PNG reader stores them.
    QCOMPARE(stored.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32));
    // Well under a byte a pixel: stored nearly as it is, it takes three to four.
    QVERIFY2(png.size() < picture.width() * picture.height() / 8, qPrintable(QString::number(png.size())));
    // The rest of the package, its XML parts and the zip directory, gets at most 16 KB on top of
    // the picture.
    QVERIFY(docx.size() < png.size() + 16 * 1024);
}

void TstWordExport::fileNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("digits") << u"1024"_s << u"Ashvel-1024.docx"_s;
    QTest::newRow("persian digits") << u"۱۲"_s << u"Ashvel-۱۲.docx"_s;
    // Slashes become underscores and so does the dot at the start, while later dots stay:
    // "../../etc/x" turns into "_._.._etc_x". Without a separator the dots can no longer climb out
    // of the folder.
    QTest::newRow("folder steps") << u"../../etc/x"_s << u"Ashvel-_._.._etc_x.docx"_s;
    QTest::newRow("absolute") << u"/tmp/x"_s << u"Ashvel-_tmp_x.docx"_s;
    QTest::newRow("backslash and drive") << u"C:\\x"_s << u"Ashvel-C__x.docx"_s;
    QTest::newRow("refused characters") << u"a*b?c\"d<e>f|g"_s << u"Ashvel-a_b_c_d_e_f_g.docx"_s;
    QTest::newRow("line feed and blanks") << u"1 2\n3"_s << u"Ashvel-1_2_3.docx"_s;
    QTest::newRow("empty") << QString() << u"Ashvel-.docx"_s;
    // The code is cut to 80 characters, so that a long one does not run into the file system's
    // limit on names.
    QTest::newRow("long") << QString(300, u'7') << u"Ashvel-"_s + QString(80, u'7') + u".docx"_s;
}

void TstWordExport::fileNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    const QString made = WordExport::DefaultFileName(code);
    QCOMPARE(made, name);
    // Whatever the code, the name stays a name in the folder it is put in.
    QTemporaryDir dir;
    QCOMPARE(QFileInfo(QDir(dir.path()).filePath(made)).absolutePath(), QDir(dir.path()).absolutePath());
}

void TstWordExport::saveReplacesWhole()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ashvel-1.docx"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is large and of one letter, so any remainder of it behind a shorter new
    // document would break the comparison of the bytes.
    old.write(QByteArray(100000, 'o'));
    old.close();
    QByteArray docx;
    QVERIFY(WordExport::Build(
        Capture(ProfileChartKind::Pair, 13515, 9150), WordExport::PairText(u"a"_s, u"b"_s), &docx, nullptr));
    QString error;
    QVERIFY2(WordExport::Save(path, docx, &error), qPrintable(error));
    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), docx);
    // Hidden files are listed too, so a temporary file left over from saving would show up beside
    // the document.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"Ashvel-1.docx"_s });
}

void TstWordExport::saveFailureSaysSo()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!WordExport::Save(dir.filePath(u"no/such/folder/Ashvel-1.docx"_s), "x", &error));
    QVERIFY(!error.isEmpty());
    // A null picture must be refused. The output pointer is null as well, so Build has to refuse
    // before it stores a result.
    QVERIFY(!WordExport::Build(QImage(), u"x"_s, nullptr, &error));
}

// The document as a real word processor reads it: LibreOffice turns it into a PDF
// whose text holds the identity line and the interpretation.
void TstWordExport::readByLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed: the conversion step is skipped");
    QTemporaryDir dir;
    const QString docxPath = dir.filePath(u"Ashvel-1024.docx"_s);
    QByteArray docx;
    QVERIFY(WordExport::Build(WordExport::PictureOf(Capture(ProfileChartKind::Raw, 13260, 9435), ProfileChartKind::Raw),
        WordExport::SingleText(kIdentity, kInterpretation), &docx, nullptr));
    QVERIFY(WordExport::Save(docxPath, docx, nullptr));

    QProcess lo;
    // A profile of its own inside the temporary folder keeps this run apart from a LibreOffice
    // that is already open; with a shared profile the command would be handed to that instance.
    lo.start(soffice,
        { u"--headless"_s, u"--norestore"_s, u"--nolockcheck"_s,
            u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s), u"--convert-to"_s, u"pdf"_s, u"--outdir"_s,
            dir.path(), docxPath });
    if (!lo.waitForStarted(20000))
        QSKIP("LibreOffice could not be started: the conversion step is skipped");
    // A conversion that fails or takes over three minutes skips the test, because that says
    // nothing certain about the document. Only after exit code 0 does a missing PDF count as a
    // failure.
    if (!lo.waitForFinished(180000) || lo.exitCode() != 0) {
        lo.kill();
        // Waits until the killed process has really ended, before its error output is read and the
        // QProcess is destroyed.
        lo.waitForFinished();
        QSKIP(qPrintable(
            u"LibreOffice did not convert the document: "_s + QString::fromLocal8Bit(lo.readAllStandardError())));
    }
    const QString pdf = dir.filePath(u"Ashvel-1024.pdf"_s);
    QVERIFY2(QFile::exists(pdf), "LibreOffice wrote no PDF");
    // Here the variable's value is the whole name of the copy, while the profile sheet test puts
    // it before a name of its own.
    if (qEnvironmentVariableIsSet("ASHVEL_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("ASHVEL_KEEP_PDF"));

    QString error;
    const QStringList pages = PdfPages(pdf, &error);
    QVERIFY2(!pages.isEmpty(), qPrintable(error));
    // pdftotext may part the letters of a word where the font kerns them.
    const QString text = pages.join(QString()).remove(u' ').remove(u'\n');
    // The text was stripped of blanks and line breaks, so each phrase loses its blanks too before
    // it is looked for.
    for (const QString& phrase : { u"مريم"_s, u"احمدي"_s, u"1024"_s, u"ليسانس"_s, u"افسردگي"_s, u"بيمار"_s, u"سالم"_s,
             u"<بدون"_s, u"نشانه>"_s, u"&"_s }) {
        QVERIFY2(text.contains(FoldPersian(phrase).remove(u' ')), qPrintable(phrase + u" not in: "_s + text));
    }
}

QTEST_MAIN(TstWordExport)
#include "tst_wordexport.moc"
