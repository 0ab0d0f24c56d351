#include <QGuiApplication>
#include <QSet>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <random>

#include "platform/Fonts.h"
#include "reports/engine/Report.h"
#include "reports/engine/ReportPages.h"

using namespace Qt::StringLiterals;
using namespace Reports;

namespace {

// Codes with, for some rows, a text of several lines; remembers what was read.
class Texts : public Rows {
public:
    Texts(int n, int longEvery, int longLines)
        : m_count(n)
        , m_longEvery(longEvery)
        , m_longLines(longLines)
    {
    }
    int count() const override { return m_count; }
    QString value(int row, const QString& field) const override
    {
        // Noted before the field is looked at, so reading either the code or the note marks the
        // row as read.
        read.insert(row);
        if (field == u"Code"_s)
            return u"K%1"_s.arg(row + 1);
        QStringList lines { u"يادداشت %1"_s.arg(row + 1) };
        // The last row of each group gets the long text: with longEvery 7 and longLines 4, rows 6,
        // 13, 20 and so on hold five lines. A longEvery of 0 stops at the first test, which also
        // keeps the remainder from dividing by zero.
        if (m_longEvery > 0 && row % m_longEvery == m_longEvery - 1)
            for (int i = 0; i < m_longLines; ++i)
                lines << u"سطر %1 از رديف %2"_s.arg(i + 1).arg(row + 1);
        return lines.join(u'\n');
    }
    // Only logs the range. value() computes its text from the row number and needs nothing loaded
    // beforehand.
    bool fetch(int first, int count, QString*) const override
    {
        largestFetch = std::max(largestFetch, count);
        fetched.append({ first, count });
        return true;
    }
    // Mutable because value() and fetch() are const, yet have to keep the log.
    mutable QSet<int> read;
    mutable QList<QPair<int, int>> fetched;
    mutable int largestFetch = 0;

private:
    int m_count, m_longEvery, m_longLines;
};

const FontSpec Nazanin { u"B Nazanin"_s, 9.75, true };

// A list whose row may carry a note that grows (noteGrows), below the code.
Report List(std::shared_ptr<Texts> rows, bool noteGrows)
{
    Report r(9525);
    r.addSection(SectionKind::ReportHeader, u"Section4"_s, 1605);
    r.addLabel(u"Label3"_s, 1436, 945, 6105, 510, u"عنوان گزارش"_s, Nazanin, Qt::AlignHCenter);
    r.addSection(SectionKind::PageHeader, u"Section2"_s, 380);
    r.addLabel(u"Label5"_s, 8946, 20, 578, 340, u"رديف"_s, Nazanin, Qt::AlignHCenter);
    r.addSection(SectionKind::Detail, u"Section1"_s, 405);
    r.addLabel(u"Text1"_s, 8946, 20, 578, 360, {}, Nazanin, Qt::AlignHCenter).rowNumber = true;
    r.addLabel(u"txtCode"_s, 8037, 20, 909, 360, {}, Nazanin, Qt::AlignHCenter).field = u"Code"_s;
    // Without the note no item of the detail section can grow, so its rows keep the height of 405.
    // countedWithoutReadingFixedRows() relies on that.
    if (noteGrows) {
        Item& note = r.addLabel(u"Note"_s, 0, 20, 7900, 360, {}, Nazanin, Qt::AlignRight);
        note.field = u"Note"_s;
        note.canGrow = true;
    }
    r.addLine(u"Rule"_s, 0, 378, 9525, 378);
    r.addSection(SectionKind::PageFooter, u"Section3"_s, 300);
    r.addLabel(u"Label9"_s, 0, 0, 9000, 300, u"پاورقي"_s, Nazanin, Qt::AlignRight);
    r.addSection(SectionKind::ReportFooter, u"Section5"_s, 378);
    r.addLabel(u"Label14"_s, 3906, 0, 5040, 378, u"نشاني"_s, Nazanin, Qt::AlignRight).canGrow = true;
    r.setRows(std::move(rows));
    return r;
}

// What a page holds, item by item, to compare two layouts of it.
QStringList Signature(const Page& page)
{
    // Positions are written with two decimals, so tiny differences in floating point do not count.
    // The first line and line count show which part of a cut text the page holds, and "-" stands
    // for an item without a clip.
    QStringList out;
    for (const PlacedItem& p : page.items)
        out << u"%1 r%2 %3,%4 %5x%6 l%7+%8 c%9 %10"_s.arg(p.item->name)
                   .arg(p.row)
                   .arg(p.rect.left(), 0, 'f', 2)
                   .arg(p.rect.top(), 0, 'f', 2)
                   .arg(p.rect.width(), 0, 'f', 2)
                   .arg(p.rect.height(), 0, 'f', 2)
                   .arg(p.firstLine)
                   .arg(p.lineCount)
                   .arg(p.clip.isEmpty() ? u"-"_s : u"%1/%2"_s.arg(p.clip.top()).arg(p.clip.height()))
                   .arg(p.text());
    return out;
}

QSet<int> RowsOn(const Page& page)
{
    QSet<int> rows;
    // Items with a negative row belong to no data row and are left out. A row cut across two pages
    // is found on both.
    for (const PlacedItem& p : page.items)
        if (p.row >= 0)
            rows.insert(p.row);
    return rows;
}

}

class TestPagination : public QObject {
    Q_OBJECT
private slots:
    // Runs before the first test, so all layouts measure their text with the same substitutions in
    // place.
    void initTestCase() { InstallFontSubstitutions(); }
    void pagesInAnyOrder_data();
    void pagesInAnyOrder();
    void countedWithoutReadingFixedRows();
    void aPageReadsItsOwnRows_data();
    void aPageReadsItsOwnRows();
    void noSuchPage();
};

void TestPagination::pagesInAnyOrder_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<int>("longEvery");
    QTest::addColumn<int>("longLines");
    QTest::addColumn<double>("pageHeight");
    QTest::newRow("fixed rows") << 300 << false << 0 << 0 << 15704.0;
    QTest::newRow("no rows") << 0 << false << 0 << 0 << 15704.0;
    QTest::newRow("one row") << 1 << false << 0 << 0 << 15704.0;
    QTest::newRow("rows that grow") << 200 << true << 7 << 4 << 15704.0;
    // Rows 9, 18, 27 and 36, counted from one, hold 61 lines each, so a single row has to be cut
    // and carried on.
    QTest::newRow("rows taller than a page") << 40 << true << 9 << 60 << 15704.0;
    // By the section heights, the first page has 3000 - 1605 - 380 - 300 = 715 left for rows, room
    // for one row of 405. Page breaks therefore fall often, and near growing rows.
    QTest::newRow("low pages") << 60 << true << 5 << 8 << 3000.0;
}

// A page laid out alone, in whatever order the pages are asked for, is the page
// laid out in order.
void TestPagination::pagesInAnyOrder()
{
    QFETCH(int, rows);
    QFETCH(bool, grows);
    QFETCH(int, longEvery);
    QFETCH(int, longLines);
    QFETCH(double, pageHeight);
    const Report r = List(std::make_shared<Texts>(rows, longEvery, longLines), grows);
    Pagination inOrder(r, pageHeight);
    const int count = inOrder.pageCount();
    // A report without rows still gives a page.
    QVERIFY(count >= 1);
    QVector<QStringList> expected;
    QStringList rowNumbers;
    for (int i = 0; i < count; ++i) {
        Page page;
        QVERIFY(inOrder.page(i, &page));
        expected << Signature(page);
        // Text1 holds the row number. Gathering it over all pages shows that a row continued on
        // the next page does not print its number again.
        for (const PlacedItem& p : page.items)
            if (p.item->name == u"Text1"_s)
                rowNumbers << p.text();
    }
    // Every row once, in order, whatever was cut.
    QStringList numbers;
    for (int i = 1; i <= rows; ++i)
        numbers << QString::number(i);
    QCOMPARE(rowNumbers, numbers);

    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed gives the same order on every run, so a failure can be repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    // A second Pagination, so nothing the first one worked out in order can help it.
    Pagination shuffled(r, pageHeight);
    QCOMPARE(shuffled.pageCount(), count);
    for (int i : order) {
        Page page;
        QVERIFY(shuffled.page(i, &page));
        QCOMPARE(Signature(page), expected[i]);
    }
}

// A list whose rows keep their height is counted without reading one row.
void TestPagination::countedWithoutReadingFixedRows()
{
    auto rows = std::make_shared<Texts>(100000, 0, 0);
    const Report r = List(rows, false);
    Pagination pagination(r, 15704);
    // A page of 15704 holds at most 38 rows of 405, so 100000 rows need at least 2632 pages.
    QVERIFY(pagination.pageCount() > 2500);
    QVERIFY(rows->read.isEmpty());
    QVERIFY(rows->fetched.isEmpty());
    // Growing rows are read to be counted, a few at a time.
    auto growing = std::make_shared<Texts>(5000, 3, 2);
    const Report g = List(growing, true);
    Pagination counted(g, 15704);
    QVERIFY(counted.pageCount() > 100);
    // All 5000 rows are read, since the height of each is known only from its text, but no single
    // fetch may ask for more than 256.
    QCOMPARE(growing->read.size(), 5000);
    QVERIFY(growing->largestFetch <= 256);
}

void TestPagination::aPageReadsItsOwnRows_data() { pagesInAnyOrder_data(); }

// Laying out a page fetches and reads the rows it shows, and no others.
void TestPagination::aPageReadsItsOwnRows()
{
    QFETCH(int, rows);
    QFETCH(bool, grows);
    QFETCH(int, longEvery);
    QFETCH(int, longLines);
    QFETCH(double, pageHeight);
    auto texts = std::make_shared<Texts>(rows, longEvery, longLines);
    const Report r = List(texts, grows);
    Pagination pagination(r, pageHeight);
    const int count = pagination.pageCount();
    // Counting has already read rows by now, so the log is emptied before each page. Going
    // backwards means no page can lean on the one before it having been laid out.
    for (int i = count - 1; i >= 0; --i) {
        texts->read.clear();
        texts->fetched.clear();
        Page page;
        QVERIFY(pagination.page(i, &page));
        const QSet<int> shown = RowsOn(page);
        QCOMPARE(texts->read, shown);
        // A page may show no row at all, as in the "no rows" case; there is then no range to
        // compare.
        if (shown.isEmpty())
            continue;
        // One fetch has to cover the page exactly, from its lowest to its highest row: rows 33 to
        // 69 would be first 33 and n 37, as 33 + 37 - 1 = 69.
        QCOMPARE(texts->fetched.size(), 1);
        const auto [first, n] = texts->fetched.first();
        QCOMPARE(first, *std::min_element(shown.begin(), shown.end()));
        QCOMPARE(first + n - 1, *std::max_element(shown.begin(), shown.end()));
    }
}

void TestPagination::noSuchPage()
{
    const Report r = List(std::make_shared<Texts>(50, 0, 0), false);
    Pagination pagination(r, 15704);
    Page page;
    QString error;
    // Pages count from 0, so pageCount() is the first number past the end. The error text is
    // optional, as the call with -1 shows.
    QVERIFY(!pagination.page(pagination.pageCount(), &page, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!pagination.page(-1, &page));
    QVERIFY(page.items.isEmpty());
}

QTEST_MAIN(TestPagination)
#include "tst_pagination.moc"
