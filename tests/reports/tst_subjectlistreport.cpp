#include <QBuffer>
#include <QGuiApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Fonts.h"
#include "reports/SubjectListReport.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPrinter.h"
#include "support/PdfText.h"

using namespace Qt::StringLiterals;

class TestSubjectListReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printedList_data();
    void printedList();
    void numbersFromOneOnEveryPrint();
    void clinicNameOnlyWhenAsked();
    void logoOnlyWhenGiven();
    void longAddressWraps();
    void longValuesStayInTheirRows();
    void footerInOneFont();
    void fromStoredSubjectsAndClinic();

private:
    QTemporaryDir m_dir;
};

// Codes with a quote between digits, and some in Persian letters only (mixed
// letters and digits would come back from the PDF in visual order).
static QString code(int i)
{
    // Comes first, so a number divisible by both 5 and 3 gets a quote: 15 gives 15'3.
    if (i % 5 == 0)
        return u"%1'%2"_s.arg(i).arg(i % 4); // a quote between digits keeps its place
    if (i % 3 != 0)
        return QString::number(1000 + i);
    // One letter for each digit 0 to 9, so different numbers give different codes: 12 becomes the
    // leading letter followed by the letters at places 1 and 2.
    const QString letters = u"ابپتثجچحخد"_s;
    QString c = u"ک"_s;
    for (QChar d : QString::number(i))
        c += letters.at(d.digitValue());
    return c;
}

static SubjectListRow subject(int i)
{
    SubjectListRow r;
    r.code = code(i);
    // A value shows both its column and its row: for subject 8, column 3 holds "3.08". Column 10
    // is a whole number instead, here (8 + 10) % 91 = 18. A swapped column or row therefore cannot
    // pass.
    for (size_t k = 0; k < r.results.size(); ++k)
        r.results[k] = k == 10 ? QString::number((i + k) % 91) : u"%1.%2"_s.arg(k).arg(i % 100, 2, 10, QChar(u'0'));
    if (i % 7 == 0)
        r.results.fill(QString()); // registered, never scored
    return r;
}

static SubjectListInput input(int rows)
{
    SubjectListInput in;
    for (int i = 1; i <= rows; ++i)
        in.rows << subject(i);
    in.address = u"تهران خيابان آزادي کوچه ياس"_s;
    return in;
}

// The rows of the printed pages as pdftotext lays them out: each row a line whose
// tokens read, right to left, number, code and the results that are not empty.
static QVector<QStringList> printedRows(const QStringList& pages)
{
    QVector<QStringList> rows;
    for (const QString& page : pages)
        for (const QString& line : page.split(u'\n')) {
            QStringList tokens = line.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
            // Two tokens are the least a row can have, number and code, as with every seventh
            // subject, whose results are all empty.
            if (tokens.size() < 2)
                continue;
            // The line comes from left to right while the table is read from right to left. After
            // the reversal the first token is the rightmost one, and only lines where it is a
            // whole number count as rows, which leaves out title, captions and address.
            std::reverse(tokens.begin(), tokens.end());
            bool number = false;
            tokens.first().toInt(&number);
            if (number)
                rows << tokens;
        }
    return rows;
}

// A printed row as number, code and the results that are not empty. pdftotext may
// cut a Persian code into fragments; they are joined back in the order printed.
static QStringList asPrinted(const QStringList& tokens, int results)
{
    // A row with too few tokens is returned unchanged, so that the failed comparison shows what
    // was really printed.
    if (tokens.size() < 2 + results)
        return tokens;
    // Number first, results last, and whatever lies between belongs to the code. With 12 results
    // and 15 tokens, two fragments remain; they are turned round again because printedRows()
    // reversed the whole line.
    QStringList codeFragments = tokens.mid(1, tokens.size() - 1 - results);
    std::reverse(codeFragments.begin(), codeFragments.end());
    return QStringList { tokens.first(), codeFragments.join(QString()) } + tokens.mid(tokens.size() - results);
}

static QStringList expectedTokens(int number, const SubjectListRow& r)
{
    QStringList t { QString::number(number), FoldPersian(r.code) };
    for (const QString& v : r.results)
        if (!v.isEmpty())
            t << v;
    return t;
}

void TestSubjectListReport::initTestCase()
{
    InstallFontSubstitutions();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // A failure in initTestCase makes Qt Test skip all the tests of the class, so none of them
    // prints into a folder that does not exist.
    QVERIFY(m_dir.isValid());
}

void TestSubjectListReport::printedList_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("severalPages");
    QTest::newRow("no subjects") << 0 << false;
    QTest::newRow("three") << 3 << false;
    QTest::newRow("many") << 130 << true;
}

void TestSubjectListReport::printedList()
{
    QFETCH(int, rows);
    QFETCH(bool, severalPages);
    const SubjectListInput in = input(rows);
    const QString file = m_dir.filePath(u"list-%1.pdf"_s.arg(rows));
    QString error;
    QVERIFY2(Reports::printToPdf(*SubjectListReport::build(in), file, &error), qPrintable(error));
    // The row tests pass true as the third argument because printedRows() relies on each row
    // standing on one line; the test of the clinic name only looks for a word and leaves it out.
    const QStringList pages = PdfPages(file, &error, true);
    QVERIFY2(!pages.isEmpty(), qPrintable(error));
    QCOMPARE(pages.size() > 1, severalPages);

    const QString title = FoldPersian(u"گزارش نتيجه"_s);
    const QStringList captions { FoldPersian(u"رديف"_s), FoldPersian(u"کد"_s), u"SOM"_s, u"O_C"_s, u"INT"_s, u"DEP"_s,
        u"ANX"_s, u"HOS"_s, u"PHOB"_s, u"PAR"_s, u"PSY"_s, u"GSI"_s, u"PST"_s, u"PSDI"_s };
    // The title belongs to the first page alone, the captions to every page and the address to the
    // last alone. With no subjects the single page is both first and last and carries all three.
    for (int p = 0; p < pages.size(); ++p) {
        QCOMPARE(pages[p].contains(title), p == 0);
        for (const QString& c : captions)
            QVERIFY2(pages[p].contains(c), qPrintable(u"page %1: %2"_s.arg(p + 1).arg(c)));
        QCOMPARE(pages[p].contains(FoldPersian(u"خيابان آزادي"_s)), p == pages.size() - 1);
    }
    // Every subject in order, numbered from 1, with its results; the address after the last.
    const QVector<QStringList> printed = printedRows(pages);
    // Must hold before the loop, which reads printed[i] for every input row.
    QCOMPARE(printed.size(), rows);
    for (int i = 0; i < rows; ++i) {
        const QStringList expected = expectedTokens(i + 1, in.rows[i]);
        // The expected size less number and code is the count of results, 0 for a subject never
        // scored. Joining the tokens makes a failure show the whole row.
        QCOMPARE(asPrinted(printed[i], int(expected.size()) - 2).join(u" | "_s), expected.join(u" | "_s));
    }
    const QString last = pages.last();
    if (rows > 0)
        QVERIFY(last.indexOf(FoldPersian(u"خيابان آزادي"_s)) > last.lastIndexOf(FoldPersian(in.rows.last().code)));
}

void TestSubjectListReport::numbersFromOneOnEveryPrint()
{
    // Built once and printed twice: a row counter kept in the report from the first print would
    // make the second begin at 4.
    const auto report = SubjectListReport::build(input(3));
    QString error;
    for (int print = 0; print < 2; ++print) {
        const QString file = m_dir.filePath(u"again-%1.pdf"_s.arg(print));
        QVERIFY2(Reports::printToPdf(*report, file, &error), qPrintable(error));
        const QVector<QStringList> printed = printedRows(PdfPages(file, &error, true));
        QCOMPARE(printed.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(printed[i].first(), QString::number(i + 1));
    }
}

void TestSubjectListReport::clinicNameOnlyWhenAsked()
{
    SubjectListInput in = input(1);
    in.clinicName = u"مرکز مشاوره سپيده"_s;
    // The name is set in both rounds and only the flag changes, so its absence in the first is due
    // to the flag.
    for (bool show : { false, true }) {
        in.showClinicName = show;
        const QString file = m_dir.filePath(u"name-%1.pdf"_s.arg(show));
        QString error;
        QVERIFY2(Reports::printToPdf(*SubjectListReport::build(in), file, &error), qPrintable(error));
        QCOMPARE(PdfPages(file, &error).first().contains(FoldPersian(u"سپيده"_s)), show);
    }
}

void TestSubjectListReport::logoOnlyWhenGiven()
{
    SubjectListInput in = input(1);
    // False both when Image3 is not placed on the first page and when it is placed without a
    // picture.
    auto logoPainted = [](const SubjectListInput& i) {
        const auto report = SubjectListReport::build(i);
        const auto pages = Reports::paginate(*report, 15000);
        for (const Reports::PlacedItem& it : pages.first().items)
            if (it.item->name == u"Image3")
                return !it.item->picture.isNull();
        return false;
    };
    QVERIFY(!logoPainted(in));
    in.logo = QImage(60, 40, QImage::Format_RGB32);
    in.logo.fill(Qt::red);
    QVERIFY(logoPainted(in));
}

void TestSubjectListReport::longAddressWraps()
{
    SubjectListInput in = input(2);
    in.address = QStringList(40, u"خيابان"_s).join(u' ');
    const auto report = SubjectListReport::build(in);
    const auto pages = Reports::paginate(*report, 15000);
    for (const Reports::PlacedItem& it : pages.last().items)
        if (it.item->name == u"Label14") {
            // More than one line proves the wrap; joining the lines with blanks must give back the
            // address exactly, so no word is lost or split. The return matters, because running
            // past the loop means that no address was placed.
            QVERIFY(it.lineCount > 1);
            QCOMPARE(it.text().split(u'\n').join(u' '), in.address);
            return;
        }
    QFAIL("no address");
}

// Codes of 11 and 13 digits, a code and a result with line breaks, a long result:
// every row's texts are drawn inside its own band, on the page as on the PDF, and the
// codes are printed whole.
void TestSubjectListReport::longValuesStayInTheirRows()
{
    SubjectListInput in = input(8);
    in.rows[1].code = u"12345678901"_s;
    in.rows[2].code = u"1234567890123"_s;
    in.rows[3].code = u"12\n34"_s;
    in.rows[4].results[0] = u"2.1234567890123456789"_s;
    in.rows[4].results[11] = u"1.5\n2.5\n3.5"_s;
    in.rows[5].code = u"1\n2\n3\n4\n5\n6"_s; // more lines than fit even at half the size
    in.rows[6].results[3] = u"3.25\r\n4.5"_s;
    const auto report = SubjectListReport::build(in);
    const QVector<Reports::Page> pages = Reports::paginate(*report, 15000);
    QCOMPARE(pages.size(), 1);
    const Reports::Page& page = pages.first();
    constexpr double Scale = 0.1; // pixels per twip
    const QSize size(int(report->width() * Scale) + 1, int(15000 * Scale) + 1);
    for (int row = 0; row < in.rows.size(); ++row) {
        // The row's band: its section, as its column rules run down it.
        double top = 1e9, bottom = -1e9;
        Reports::Page texts;
        for (const Reports::PlacedItem& p : page.items) {
            if (p.row != row)
                continue;
            top = std::min(top, p.rect.top());
            bottom = std::max(bottom, p.rect.bottom());
            if (p.item->kind == Reports::ItemKind::Label)
                texts.items << p;
        }
        QVERIFY(bottom > top);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.scale(Scale, Scale);
            Reports::paintPage(painter, texts);
        }
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    ++ink;
                    QVERIFY2(y >= top * Scale - 1 && y <= bottom * Scale + 1,
                        qPrintable(u"row %1 draws at y %2, outside %3..%4"_s.arg(row + 1)
                                       .arg(y)
                                       .arg(top * Scale)
                                       .arg(bottom * Scale)));
                }
        QVERIFY2(ink > 20, qPrintable(u"row %1 not drawn"_s.arg(row + 1)));
    }
    if (qEnvironmentVariableIsSet("ASHVEL_SHOTS")) {
        QImage shot(int(report->width() * 0.15), 700, QImage::Format_RGB32);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(0.15, 0.15);
        Reports::paintPage(painter, page);
        painter.end();
        shot.save(QDir(qEnvironmentVariable("ASHVEL_SHOTS")).filePath(u"SubjectList-long-values.png"_s));
    }
    // The long codes are set smaller and printed whole, each row on a line of its own.
    for (const Reports::PlacedItem& p : page.items)
        if (p.item->name == u"txtCode" && (p.row == 1 || p.row == 2))
            QCOMPARE(p.text(), in.rows[p.row].code);
    const QString file = m_dir.filePath(u"long-values.pdf"_s);
    QString error;
    QVERIFY2(Reports::printToPdf(*report, file, &error), qPrintable(error));
    const QStringList printed = PdfPages(file, &error, true);
    QVERIFY(printed.first().contains(u" 12345678901 "_s));
    QVERIFY(printed.first().contains(u" 1234567890123 "_s));
    QStringList numbers;
    for (const QStringList& r : printedRows(printed))
        numbers << r.first();
    QCOMPARE(numbers.mid(0, 2), (QStringList { u"1"_s, u"2"_s }));
    QVERIFY(numbers.contains(u"8"_s));

    // On the PDF as drawn: each long row printed alone among empty rows, the rules and
    // row numbers left out, its ink (the PDF made into pixels) stays in its band.
    for (int row : { 1, 2, 3, 4, 5, 6 }) {
        SubjectListInput alone = in;
        for (int i = 0; i < alone.rows.size(); ++i)
            if (i != row)
                alone.rows[i] = SubjectListRow {};
        const auto single = SubjectListReport::build(alone);
        for (const Reports::Section& section : single->sections())
            for (const Reports::Item& item : section.items)
                if (item.kind == Reports::ItemKind::Line || item.name == u"Text1")
                    single->setVisible(item.name, false);
        const QString pdf = m_dir.filePath(u"alone-%1.pdf"_s.arg(row));
        QVERIFY2(Reports::printToPdf(*single, pdf, &error), qPrintable(error));
        // Where the rows are, in pixels of the page at 144 dpi.
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter writer(&sink);
        writer.setResolution(1200);
        writer.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        const Reports::PageFrame frame = Reports::pageFrame(*single, &writer);
        const QVector<Reports::Page> laid = Reports::paginate(*single, frame.heightTwips);
        QCOMPARE(laid.size(), 1);
        const double perTwip = frame.scale * 144 / 1200, marginPx = 10 / 25.4 * 144;
        // The rows are 405 twips each; only this one has items to place.
        double top = 1e9, bottom = -1e9;
        for (const Reports::PlacedItem& p : laid.first().items)
            if (p.row == row) {
                top = std::min(top, p.rect.top());
                bottom = std::max(bottom, p.rect.top() + 405);
            }
        QVERIFY(bottom > top);
        const double first = top - row * 405, last = first + alone.rows.size() * 405;
        QProcess pdftoppm;
        pdftoppm.start(u"pdftoppm"_s, { u"-r"_s, u"144"_s, u"-gray"_s, u"-singlefile"_s, pdf, pdf });
        QVERIFY(pdftoppm.waitForFinished(30000) && pdftoppm.exitCode() == 0);
        const QImage raster(pdf + u".pgm"_s);
        QVERIFY(!raster.isNull());
        int ink = 0;
        for (int y = int(marginPx + first * perTwip) + 1; y < int(marginPx + last * perTwip) - 1; ++y)
            for (int x = 0; x < raster.width(); ++x)
                if (qGray(raster.pixel(x, y)) < 160) {
                    ++ink;
                    QVERIFY2(y >= marginPx + top * perTwip - 1 && y <= marginPx + bottom * perTwip + 1,
                        qPrintable(u"row %1 inks the PDF at y %2, outside %3..%4"_s.arg(row + 1)
                                       .arg(y)
                                       .arg(marginPx + top * perTwip)
                                       .arg(marginPx + bottom * perTwip)));
                }
        QVERIFY2(ink > 20, qPrintable(u"row %1 not on the PDF"_s.arg(row + 1)));
    }
}

// The footer's credit line "Ashvel 3.5" is set in one font, its digits as its letters;
// the address keeps the footer's font.
void TestSubjectListReport::footerInOneFont()
{
    const auto report = SubjectListReport::build(input(2));
    const QVector<Reports::Page> pages = Reports::paginate(*report, 15000);
    QStringList found;
    for (const Reports::PlacedItem& p : pages.last().items) {
        if (p.item->name != u"Label16" && p.item->name != u"Label14")
            continue;
        found << p.item->name;
        QSet<QString> families;
        for (int i = p.firstLine; i < p.firstLine + p.lineCount; ++i)
            for (const QGlyphRun& run : p.layout->lineAt(i).glyphRuns())
                families.insert(run.rawFont().familyName());
        QVERIFY2(
            families.size() == 1, qPrintable(p.item->name + u": "_s + QStringList(families.values()).join(u", "_s)));
        if (p.item->name == u"Label14")
            QCOMPARE(families.begin()->toLower(), QFontInfo(Reports::reportFont(p.item->font)).family().toLower());
    }
    found.sort();
    QCOMPARE(found, (QStringList { u"Label14"_s, u"Label16"_s }));
    if (qEnvironmentVariableIsSet("ASHVEL_SHOTS")) {
        QImage shot(int(report->width() * 0.15), 450, QImage::Format_RGB32);
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(0.15, 0.15);
        Reports::paintPage(painter, pages.last());
        painter.end();
        shot.save(QDir(qEnvironmentVariable("ASHVEL_SHOTS")).filePath(u"SubjectList-footer.png"_s));
    }
}

void TestSubjectListReport::fromStoredSubjectsAndClinic()
{
    SubjectRecord s;
    s.identity.code = u"12'3"_s;
    // Each of the 13 stored results equals its index, so a shifted column would show in the rows
    // checked below.
    for (int i = 0; i < 13; ++i)
        s.results[size_t(i)] = QString::number(i);
    ClinicDetails clinic;
    clinic.name = u"مرکز"_s;
    clinic.address = u"نشاني"_s;
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    QBuffer png(&clinic.logo);
    png.open(QIODevice::WriteOnly);
    logo.save(&png, "PNG");

    // The logo bytes are a valid picture here, so a null logo in the input can only come from the
    // flag. Below, the same bytes with flag "1" must decode to 8 by 8.
    clinic.logoFlag = u"0"_s;
    SubjectListInput in = SubjectListReport::inputFrom({ s }, clinic, false);
    QVERIFY(in.logo.isNull());
    QVERIFY(!in.showClinicName);
    QCOMPARE(in.address, u"نشاني"_s);
    QCOMPARE(in.rows.size(), 1);
    QCOMPARE(in.rows[0].code, u"12'3"_s);
    QCOMPARE(in.rows[0].results[0], u"0"_s);
    QCOMPARE(in.rows[0].results[11], u"11"_s); // PSDI; Other is not printed

    clinic.logoFlag = u"1"_s;
    in = SubjectListReport::inputFrom({ s }, clinic, true);
    QCOMPARE(in.logo.size(), QSize(8, 8));
    QVERIFY(in.showClinicName);
    QCOMPARE(in.clinicName, u"مرکز"_s);
}

QTEST_MAIN(TestSubjectListReport)
#include "tst_subjectlistreport.moc"
