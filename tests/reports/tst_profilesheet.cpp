#include "reports/ProfileSheet.h"

#include "platform/Fonts.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPrinter.h"
#include "support/PdfText.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Has the size of the raw profile window in the Word export test, 884 by 629. Since it is not null
// it adds one image to a PDF, the base count that logo() starts from.
QImage Picture()
{
    QImage image(884, 629, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::darkRed, 3));
    p.drawLine(20, 600, 860, 40);
    p.drawRect(10, 10, 860, 600);
    return image;
}

QByteArray Jpeg()
{
    QImage logo(120, 110, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "JPG");
    return bytes;
}

// The flag is passed as text because logo() also tries an empty string and "-1". Of the six
// contacts only the first and third are filled, so a sheet has to cope with gaps between them.
ClinicDetails Clinic(const QString& flag, const QByteArray& logo)
{
    ClinicDetails c;
    c.name = u"مرکز مشاوره آرامش"_s;
    c.address = u"تهران خيابان آزادي پلاک 12"_s;
    c.contacts = { u"021-5555"_s, QString(), u"info@example.org"_s, QString(), QString(), QString() };
    c.logoFlag = flag;
    c.logo = logo;
    return c;
}

ProfileSheetSubject Subject(const QString& interpretation)
{
    ProfileSheetSubject s;
    s.identity = { u"1024"_s, u"مريم"_s, u"احمدي"_s, u"34"_s, u"زن"_s, u"متاهل"_s, u"ليسانس"_s };
    s.group = u"B"_s;
    s.date = u"1403/05/09"_s;
    s.savedInterpretation = interpretation;
    return s;
}

QString LongInterpretation(int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << u"سطر k%1k تفسير: افسردگي در حد بيمار است"_s.arg(i);
    return out.join(u"\r\n"_s);
}

// Returns -1 when pdfimages cannot start, takes over 30 seconds or fails; no expected count equals
// that, so the calling test fails. The trim drops the last line break, which would otherwise count
// as one more image: four lines give 2.
int ImageCount(const QString& pdf)
{
    QProcess p;
    p.start(u"pdfimages"_s, { u"-list"_s, pdf });
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    // Two heading lines, then one line per image.
    return int(QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n').size()) - 2;
}

struct Printed {
    QString file;
    QStringList pages;
};

} // namespace

class TstProfileSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pages_data();
    void pages();
    void singleSheetTexts();
    void pairSheet();
    void logo_data();
    void logo();
    void layoutIsTheDesign();
    void previewDrawsAsPrinted();

private:
    // A failed print or read is not asserted here, since the helper has to return a value; the
    // caller's checks on pages bring it out.
    Printed print(const Reports::Report& report, const QString& name)
    {
        Printed out;
        out.file = m_dir.filePath(name + u".pdf"_s);
        QString error;
        if (!Reports::printToPdf(report, out.file, &error))
            qWarning() << error;
        out.pages = PdfPages(out.file, &error);
        // The variable's value is put straight before the name, so a folder needs its closing
        // slash: "/tmp/out/" gives "/tmp/out/single.pdf". QFile::copy does not overwrite, so a PDF
        // kept from an earlier run stays.
        if (qEnvironmentVariableIsSet("ASHVEL_KEEP_PDF"))
            QFile::copy(out.file, qEnvironmentVariable("ASHVEL_KEEP_PDF") + name + u".pdf"_s);
        return out;
    }
    QTemporaryDir m_dir;
};

void TstProfileSheet::initTestCase()
{
    InstallFontSubstitutions();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
}

void TstProfileSheet::pages_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("several");
    QTest::newRow("nothing saved") << 0 << false;
    QTest::newRow("short") << 8 << false;
    QTest::newRow("long") << 90 << true;
    QTest::newRow("very long") << 300 << true;
}

// One sheet whatever the text: a long interpretation goes on over further pages,
// each with the footer, and nothing of it is cut off.
void TstProfileSheet::pages()
{
    QFETCH(int, lines);
    QFETCH(bool, several);
    const auto sheet = ProfileSheet(Picture(), Clinic(u"0"_s, {}), Subject(LongInterpretation(lines)));
    const Printed p = print(*sheet, u"lines-%1"_s.arg(lines));
    QVERIFY(!p.pages.isEmpty());
    QCOMPARE(p.pages.size() > 1, several);
    // Counts the pages of the file a second way, so that a mistake in splitting the text into
    // pages would show.
    QCOMPARE(PdfPageCount(p.file), p.pages.size());
    for (const QString& page : p.pages) {
        // Persian words are passed through FoldPersian before they are looked for in PDF text;
        // Latin ones, like the mail address, are compared as they stand.
        QVERIFY(page.contains(FoldPersian(u"تهران خيابان آزادي"_s)));
        QVERIFY(page.contains(u"info@example.org"_s));
    }
    const QString all = p.pages.join(u'\n');
    QCOMPARE(all.count(u"Ashvel"_s), 1); // the title: once, on the first page
    for (int i = 1; i <= lines; ++i)
        QVERIFY2(all.contains(u"k%1k"_s.arg(i)), qPrintable(u"line %1 missing"_s.arg(i)));
    // The loop above finds missing lines; this count also finds a line printed twice, for example
    // on both sides of a page break.
    QCOMPARE(all.count(FoldPersian(u"سطر"_s)), lines);
}

void TstProfileSheet::singleSheetTexts()
{
    const auto sheet = ProfileSheet(Picture(), Clinic(u"0"_s, {}), Subject(u"افسردگي: بيمار"_s));
    const Printed p = print(*sheet, u"single"_s);
    // Has to come before first(), which needs a list that is not empty.
    QCOMPARE(p.pages.size(), 1);
    const QString page = p.pages.first();
    for (const QString& text : { u"مرکز مشاوره آرامش"_s, u"كدآزمودني"_s, u"1024"_s, u"مريم"_s, u"احمدي"_s, u"متاهل"_s,
             u"ليسانس"_s, u"1403/05/09"_s, u"تاريخ اجراي آزمون"_s, u"افسردگي"_s, u"021-5555"_s })
        QVERIFY2(page.contains(FoldPersian(text)), qPrintable(text + u" not in: "_s + page));
}

void TstProfileSheet::pairSheet()
{
    const ProfileSheetPair pair { u"كد آزمودني اول: 11  -  نام: علي"_s, u"كد آزمودني دوم: 22  -  نام: رضا"_s };
    const auto sheet = PairProfileSheet(Picture(), Clinic(u"0"_s, {}), pair);
    // The single subject's items stay in the pair report and are only hidden, so item() must still
    // find each of them.
    for (const QString& name : ProfileSheetIdentityItems())
        QVERIFY(!sheet->item(name)->visible);
    QVERIFY(sheet->item(u"Label1"_s)->caption.isEmpty());
    const Printed p = print(*sheet, u"pair"_s);
    QCOMPARE(p.pages.size(), 1);
    const QString page = p.pages.first();
    // Both ordinal words must be found here before their order is compared at the end: a missing
    // word has index -1 and could pass as standing above the other.
    for (const QString& text : { u"علي"_s, u"رضا"_s, u"11"_s, u"22"_s, u"اول"_s, u"دوم"_s })
        QVERIFY2(page.contains(FoldPersian(text)), qPrintable(text + u" not in: "_s + page));
    for (const QString& caption : { u"نام خانوادگي"_s, u"تحصيلات"_s, u"تاريخ اجراي آزمون"_s, u"گروه"_s })
        QVERIFY2(!page.contains(FoldPersian(caption)), qPrintable(caption));
    // Subject 1's line above subject 2's.
    QVERIFY(page.indexOf(FoldPersian(u"اول"_s)) < page.indexOf(FoldPersian(u"دوم"_s)));
}

// The chart always counts as one image and a painted logo as the second. A logo therefore needs
// both a flag that is on and bytes that decode as a picture.
void TstProfileSheet::logo_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QByteArray>("logo");
    QTest::addColumn<int>("images");
    QTest::newRow("flag on") << u"1"_s << Jpeg() << 2;
    QTest::newRow("flag off") << u"0"_s << Jpeg() << 1;
    QTest::newRow("flag empty") << QString() << Jpeg() << 1;
    QTest::newRow("flag -1, as a ticked box of an older file") << u"-1"_s << Jpeg() << 2;
    QTest::newRow("flag on, no logo file") << u"1"_s << QByteArray() << 1;
    QTest::newRow("flag on, not a picture") << u"1"_s << QByteArray("not a picture") << 1;
}

void TstProfileSheet::logo()
{
    QFETCH(QString, flag);
    QFETCH(QByteArray, logo);
    QFETCH(int, images);
    const auto sheet = ProfileSheet(Picture(), Clinic(flag, logo), Subject(u"x"_s));
    QCOMPARE(sheet->item(u"Image4"_s)->picture.isNull(), images == 1);
    // The row's tag makes the file name, with blanks replaced: "flag on" prints to
    // logo-flag_on.pdf.
    const Printed p = print(*sheet, u"logo-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
    QCOMPARE(ImageCount(p.file), images);
}

// The places of the design, with the report engine's sections in order.
void TstProfileSheet::layoutIsTheDesign()
{
    const auto r = ProfileSheetLayout();
    QCOMPARE(r->width(), 10785);
    QStringList sections;
    // Each section becomes name:height:number of items, so "Section1:12718:26" is 12718 units high
    // with 26 items. One list comparison then checks order, heights and counts together.
    for (const auto& s : r->sections())
        sections << s.name + u':' + QString::number(s.height) + u':' + QString::number(s.items.size());
    QCOMPARE(sections,
        (QStringList {
            u"Section4:0:0"_s, u"Section2:0:0"_s, u"Section1:12718:26"_s, u"Section3:1446:4"_s, u"Section5:0:0"_s }));
    QVERIFY(r->item(u"Label1"_s)->canGrow);
    QVERIFY(r->item(u"Label2"_s)->canGrow);
    QCOMPARE(r->item(u"Image2"_s)->width, 10425);
    QCOMPARE(r->item(u"Label186"_s)->caption, u"Ashvel"_s);
}

// A print preview records each page as a picture and plays it back; the captions
// ("نام:" and the like) keep their right-to-left order there too.
void TstProfileSheet::previewDrawsAsPrinted()
{
    const auto sheet = ProfileSheet(QImage(), Clinic(u"0"_s, {}), Subject(u"افسردگي: بيمار"_s));
    const auto pages = Reports::paginate(*sheet, 15000);
    // Both paintings use this one lambda, so a difference can only come from recording and
    // playback. At a twelfth, the sheet's width of 10785 and the 15000 given to paginate become
    // about 899 by 1250 pixels, which fits the 900 by 1300 image.
    auto draw = [&](QPainter& p) {
        p.scale(1.0 / 12, 1.0 / 12);
        Reports::paintPage(p, pages.first());
    };
    QImage direct(900, 1300, QImage::Format_RGB32);
    direct.fill(Qt::white);
    {
        QPainter p(&direct);
        draw(p);
    }
    QPicture recorded;
    {
        // The inner block ends the painter before the recording is used; a QPicture is complete
        // only once its painter has ended.
        QPainter p(&recorded);
        draw(p);
    }
    QImage played(direct.size(), QImage::Format_RGB32);
    played.fill(Qt::white);
    {
        QPainter p(&played);
        p.drawPicture(0, 0, recorded);
    }
    // Antialiasing may differ by a shade; a mark drawn in another place differs by much more.
    const QSize small = direct.size() / 6;
    const QImage a = direct.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = played.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int worst = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            worst = qMax(worst, qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))));
    QVERIFY2(worst < 40, qPrintable(QString::number(worst)));
}

QTEST_MAIN(TstProfileSheet)
#include "tst_profilesheet.moc"
