#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include "platform/Fonts.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPrinter.h"
#include "support/PdfText.h"

using namespace Qt::StringLiterals;
using namespace Reports;

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listPagination_data();
    void listPagination();
    void rowNumbersOnEveryRendering();
    void canGrowMovesWhatLiesBelow();
    void longSheetFlowsOntoPages_data();
    void longSheetFlowsOntoPages();
    void itemsByName();
    void hiddenItemsAndSections();
    void pdfHoldsShapedPersian();
    void unwritablePdfFails();
};

static const FontSpec Nazanin { u"B Nazanin"_s, 9.75, true };

// A list: title block, column captions, one row per code, an address after the rows.
static Report listReport(int rows)
{
    Report r(9525);
    r.addSection(SectionKind::ReportHeader, u"Section4"_s, 1605);
    r.addLabel(u"Label3"_s, 1436, 945, 6105, 510, u"عنوان گزارش"_s, Nazanin, Qt::AlignHCenter);
    r.addSection(SectionKind::PageHeader, u"Section2"_s, 380);
    r.addLabel(u"Label5"_s, 8946, 20, 578, 340, u"رديف"_s, Nazanin, Qt::AlignHCenter);
    r.addLabel(u"Label2"_s, 8037, 20, 909, 340, u"کد"_s, Nazanin, Qt::AlignHCenter);
    r.addSection(SectionKind::Detail, u"Section1"_s, 405);
    r.addLabel(u"Text1"_s, 8946, 20, 578, 360, {}, Nazanin, Qt::AlignHCenter).rowNumber = true;
    r.addLabel(u"txtCode"_s, 8037, 20, 909, 360, {}, Nazanin, Qt::AlignHCenter).field = u"Code"_s;
    r.addLine(u"Rule"_s, 0, 378, 9525, 378);
    // A footer of height 0 takes no room from the rows.
    r.addSection(SectionKind::PageFooter, u"Section3"_s, 0);
    r.addSection(SectionKind::ReportFooter, u"Section5"_s, 378);
    r.addLabel(u"Label14"_s, 3906, 0, 5040, 378, u"نشاني"_s, Nazanin, Qt::AlignRight).canGrow = true;
    auto t = std::make_shared<TableRows>(QStringList { u"Code"_s });
    for (int i = 0; i < rows; ++i)
        t->append({ u"K%1"_s.arg(i + 1) });
    r.setRows(t);
    return r;
}

// The cast gives QCOMPARE an int on both sides, as it wants equal types.
static int countOf(const QStringList& list, const QString& s) { return int(list.count(s)); }

void TestReportEngine::initTestCase()
{
    // Has to come before any layout, because the heights of growing items follow from the font.
    InstallFontSubstitutions();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
}

void TestReportEngine::listPagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("no rows") << 0 << false;
    QTest::newRow("one row") << 1 << false;
    // 40 rows of 405 make 16200, more than the page height of 15704 even before titles and
    // captions are counted. One row with all sections needs 1605 + 380 + 405 + 378 = 2768 and
    // stays on one page.
    QTest::newRow("a page and more") << 40 << true;
    QTest::newRow("many pages") << 250 << true;
}

void TestReportEngine::listPagination()
{
    QFETCH(int, rows);
    QFETCH(bool, severalPages);
    const Report r = listReport(rows);
    const double pageHeight = 15704;
    const QVector<Page> pages = paginate(r, pageHeight);
    QCOMPARE(pages.size() > 1, severalPages);

    QStringList codes;
    // Counts on across the pages: row numbers must not start again at a page break.
    int number = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList names = pages[p].itemNames();
        QCOMPARE(countOf(names, u"Label3"_s), p == 0 ? 1 : 0); // title on page 1 only
        QCOMPARE(countOf(names, u"Label5"_s), 1); // captions on every page
        // The report footer comes once, on the last page, also when there are no rows.
        QCOMPARE(countOf(names, u"Label14"_s), p == pages.size() - 1 ? 1 : 0);
        double captionsBottom = 0;
        for (const PlacedItem& it : pages[p].items) {
            // The half unit leaves room for rounding in the sums of heights.
            QVERIFY2(it.rect.bottom() <= pageHeight + 0.5, qPrintable(it.item->name));
            QVERIFY(it.clip.isEmpty()); // rows move whole to the next page
            if (it.item->name == u"Label5")
                captionsBottom = it.rect.bottom();
            if (it.item->name == u"txtCode") {
                // By the design, the captions of a later page end at 20 + 340 = 360, and the first
                // code starts at 380 + 20 = 400.
                QVERIFY(it.rect.top() > captionsBottom);
                codes << it.text();
            }
            if (it.item->name == u"Text1")
                QCOMPARE(it.text(), QString::number(++number));
        }
    }
    QCOMPARE(number, rows);
    QCOMPARE(codes.size(), rows);
    for (int i = 0; i < rows; ++i)
        QCOMPARE(codes[i], u"K%1"_s.arg(i + 1));
    // The address follows the last row.
    const Page& last = pages.last();
    // Both stay 0 if the item is not on the last page. When the address has moved to a page of its
    // own, or there are no rows, any position therefore passes.
    double lastRow = 0, address = 0;
    for (const PlacedItem& it : last.items) {
        if (it.item->name == u"txtCode")
            lastRow = it.rect.bottom();
        if (it.item->name == u"Label14")
            address = it.rect.top();
    }
    QVERIFY(address >= lastRow);
}

void TestReportEngine::rowNumbersOnEveryRendering()
{
    const Report r = listReport(3);
    // The same report is laid out three times. A row counter kept in the report between calls
    // would make the second run begin at 4.
    for (int rendering = 0; rendering < 3; ++rendering) {
        const QVector<Page> pages = paginate(r, 15704);
        QStringList numbers;
        for (const PlacedItem& it : pages[0].items)
            if (it.item->name == u"Text1")
                numbers << it.text();
        QCOMPARE(numbers, (QStringList { u"1"_s, u"2"_s, u"3"_s }));
    }
}

void TestReportEngine::canGrowMovesWhatLiesBelow()
{
    Report r(6000);
    // No rows are set in this report; its detail section is still laid out, once, which suits
    // single sheets.
    r.addSection(SectionKind::Detail, u"D"_s, 3000);
    r.addLabel(u"Grow"_s, 0, 100, 3000, 300, {}, Nazanin, Qt::AlignRight).canGrow = true;
    r.addLabel(u"Below"_s, 0, 1000, 3000, 300, u"زير"_s, Nazanin);
    // Its top of 200 lies above the designed bottom of Grow, 100 + 300 = 400, so it counts as
    // beside the label and not below it.
    r.addLabel(u"Beside"_s, 3500, 200, 2000, 300, u"کنار"_s, Nazanin);
    r.addSection(SectionKind::ReportFooter, u"F"_s, 300);
    r.addLabel(u"After"_s, 0, 0, 3000, 300, u"پايان"_s, Nazanin);

    auto place = [](const Report& rep, const QString& name) {
        const auto pages = paginate(rep, 15000); // kept: the loop must not run over a destroyed list
        for (const PlacedItem& it : pages.first().items)
            if (it.item->name == name)
                return it.rect;
        // An empty rectangle stands for a name not found on the first page.
        return QRectF();
    };
    r.setCaption(u"Grow"_s, u"يک"_s);
    const QRectF growShort = place(r, u"Grow"_s);
    const QRectF belowShort = place(r, u"Below"_s), besideShort = place(r, u"Beside"_s),
                 afterShort = place(r, u"After"_s);
    r.setCaption(u"Grow"_s, u"خط اول\nخط دوم\nخط سوم\nخط چهارم\nخط پنجم"_s);
    const QRectF growRect = place(r, u"Grow"_s);
    QVERIFY(growRect.height() > 300);
    // Measured from the one-line layout and not from the designed 300. If the label went from 300
    // to 1100, the growth would be 800.
    const double growth = growRect.height() - growShort.height();
    QVERIFY(growth > 500);
    // The whole growth is passed on; the free space between 400 and 1000 does not absorb any of
    // it. With a growth of 800, Below would go from 1000 to 1800.
    QCOMPARE(place(r, u"Below"_s).top(), belowShort.top() + growth);
    QCOMPARE(place(r, u"Beside"_s).top(), besideShort.top()); // not below the label: stays
    // The detail section gets taller by the same amount, which pushes the section after it down.
    QCOMPARE(place(r, u"After"_s).top(), afterShort.top() + growth);
}

void TestReportEngine::longSheetFlowsOntoPages_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("short") << 3 << false;
    QTest::newRow("long") << 120 << true;
    QTest::newRow("very long") << 400 << true;
}

// One sheet: a tall detail with a growing text at its foot, the address in the
// page footer; a long text goes on over further pages, each with the footer.
void TestReportEngine::longSheetFlowsOntoPages()
{
    QFETCH(int, paragraphs);
    QFETCH(bool, severalPages);
    Report r(10785);
    r.addSection(SectionKind::ReportHeader, u"Section4"_s, 0);
    r.addSection(SectionKind::PageHeader, u"Section2"_s, 0);
    r.addSection(SectionKind::Detail, u"Section1"_s, 12718);
    r.addLabel(u"Label185"_s, 1800, 241, 8934, 416, u"نام مرکز"_s, { u"B Titr"_s, 14.25, true }, Qt::AlignHCenter);
    r.addImage(u"Image2"_s, 155, 2474, 10425, 6810);
    QImage picture(400, 260, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    r.setPicture(u"Image2"_s, picture);
    // Ends at 9380 + 3338 = 12718, the foot of the section. The page footer leaves 15704 - 1446 =
    // 14258, so a text that fits the label needs one page, and a longer one first uses up what is
    // left above the footer.
    r.addLabel(u"Label1"_s, 155, 9380, 10470, 3338, {}, { u"B Nazanin"_s, 12, false }, Qt::AlignRight).canGrow = true;
    r.addSection(SectionKind::PageFooter, u"Section3"_s, 1446);
    r.addLine(u"Line1"_s, 0, 3, 10727, 3);
    r.addLabel(u"Label5"_s, 5448, 103, 5146, 1343, u"نشاني مرکز"_s, { u"B Titr"_s, 9.75, true }, Qt::AlignRight);
    r.addSection(SectionKind::ReportFooter, u"Section5"_s, 0);
    QStringList text;
    for (int i = 1; i <= paragraphs; ++i)
        text << u"بند %1 تفسير"_s.arg(i);
    r.setCaption(u"Label1"_s, text.join(u'\n'));

    const double pageHeight = 15704;
    const QVector<Page> pages = paginate(r, pageHeight);
    QCOMPARE(pages.size() > 1, severalPages);
    QStringList lines;
    for (int p = 0; p < pages.size(); ++p) {
        const QStringList names = pages[p].itemNames();
        QCOMPARE(countOf(names, u"Label5"_s), 1); // the footer on every page
        QCOMPARE(countOf(names, u"Label185"_s), p == 0 ? 1 : 0);
        QCOMPARE(countOf(names, u"Image2"_s), p == 0 ? 1 : 0);
        // Found in a pass of its own, so the check of the text does not depend on whether the
        // footer comes before or after it in the list.
        double footerTop = pageHeight;
        for (const PlacedItem& it : pages[p].items)
            if (it.item->name == u"Line1")
                footerTop = it.rect.top();
        for (const PlacedItem& it : pages[p].items) {
            if (it.item->name != u"Label1")
                continue;
            QVERIFY(it.lineCount > 0);
            // The layout numbers its lines over the whole text, so the last line on this page is
            // firstLine + lineCount - 1. Its y counts from the layout's origin, which has to be
            // added to get the place on the page.
            const QTextLine lastLine = it.layout->lineAt(it.firstLine + it.lineCount - 1);
            QVERIFY(it.origin.y() + lastLine.y() + lastLine.height() <= footerTop + 1);
            // text() gives only the lines of this part. Strung together over the pages they must
            // equal the paragraphs, so a line lost or repeated at a page break is noticed.
            lines << it.text().split(u'\n');
        }
    }
    QCOMPARE(lines, text); // every line once, in order, nothing cut off
}

void TestReportEngine::itemsByName()
{
    Report r = listReport(0);
    QVERIFY(r.setCaption(u"Label14"_s, u"خيابان"_s));
    QCOMPARE(r.item(u"Label14"_s)->caption, u"خيابان"_s);
    // Setters called with an unknown name report false and do not add an item.
    QVERIFY(!r.setCaption(u"NoSuch"_s, u"x"_s));
    QVERIFY(!r.setPicture(u"NoSuch"_s, QImage()));
    QVERIFY(!r.setVisible(u"NoSuch"_s, false));
    QVERIFY(!r.setSectionVisible(u"NoSuch"_s, false));
    QVERIFY(r.section(u"Section5"_s));
}

void TestReportEngine::hiddenItemsAndSections()
{
    Report r = listReport(2);
    r.setVisible(u"Label3"_s, false);
    // Hiding the section takes its label along, though Label14 itself was never hidden.
    r.setSectionVisible(u"Section5"_s, false);
    const QStringList names = paginate(r, 15704).first().itemNames();
    QCOMPARE(countOf(names, u"Label3"_s), 0);
    QCOMPARE(countOf(names, u"Label14"_s), 0);
    QCOMPARE(countOf(names, u"txtCode"_s), 2);
}

void TestReportEngine::pdfHoldsShapedPersian()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"list.pdf"_s);
    // 60 rows of 405 make 24300, so the PDF has at least two pages and the title, captions and
    // address can be looked for on different ones.
    Report r = listReport(60);
    r.setCaption(u"Label14"_s, u"تهران خيابان آزادي"_s);
    QString error;
    QVERIFY2(printToPdf(r, file, &error), qPrintable(error));
    const QStringList pages = PdfPages(file, &error);
    QVERIFY2(!pages.isEmpty(), qPrintable(error));
    QVERIFY(pages.size() >= 2);
    // Compares the count taken from the file with the number of page texts, so a page dropped
    // while reading the text would show.
    QCOMPARE(PdfPageCount(file), int(pages.size()));
    QVERIFY(pages.first().contains(FoldPersian(u"عنوان گزارش"_s)));
    QVERIFY(!pages.at(1).contains(FoldPersian(u"گزارش"_s)));
    // The captions are repeated on each page, unlike the title, which the second page must not
    // hold.
    for (const QString& page : pages)
        QVERIFY(page.contains(FoldPersian(u"رديف"_s)));
    QVERIFY(pages.last().contains(FoldPersian(u"تهران خيابان آزادي"_s)));
    QVERIFY(pages.first().contains(u"K1"_s));
    // The last code and the address are expected together on the last page.
    QVERIFY(pages.last().contains(u"K60"_s));
}

void TestReportEngine::unwritablePdfFails()
{
    QString error;
    // The folder does not exist, and printToPdf() has to answer with false and a message.
    QVERIFY(!printToPdf(listReport(1), u"/nonexistent-folder/x/list.pdf"_s, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
