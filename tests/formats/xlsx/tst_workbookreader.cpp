#include "formats/xlsx/TemplateWriter.h"
#include "formats/xlsx/WorkbookReader.h"

#include "core/Settings.h"
#include "support/HandMadeWorkbook.h"
#include "support/UndecodableEntry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets WorkbookError be a column type of the test tables, for addColumn and QFETCH; the macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(WorkbookError)

namespace {

// ASHVEL_FIXTURES_DIR is a macro holding a string literal, joined to the rest of the path at
// compile time.
QString Fixture(const char* name) { return QStringLiteral(ASHVEL_FIXTURES_DIR "/xlsx/") + QLatin1String(name); }
const QString kSheet = QString::fromUtf8(Settings::TemplateSheetName);

using namespace HandMade;

// Maps part names to unpacked contents, so comparisons ignore timestamps and compression. A file
// that cannot be opened gives an empty map, the same as an archive without entries.
QMap<QString, QByteArray> ReadZip(const QString& path)
{
    QMap<QString, QByteArray> out;
    ZipReader zip;
    if (zip.open(path) != ZipError::None)
        return out;
    for (qint64 i = 0; i < zip.entryCount(); ++i) {
        QByteArray data;
        zip.read(i, &data);
        out.insert(zip.entry(i).name, data);
    }
    return out;
}

} // namespace

class TstWorkbookReader : public QObject {
    Q_OBJECT

private slots:
    void cellRefs_data();
    void cellRefs();
    void libreOfficeCells_data();
    void libreOfficeCells();
    void handMadeCells_data();
    void handMadeCells();
    void hostileXml_data();
    void hostileXml();
    void zipBomb();
    void undecodableEntryIsRefused();
    void beyondTemplateSize_data();
    void beyondTemplateSize();
    void blankTemplate();
    void shippedTemplateMatchesWriter();
    void blankTemplateUnwritable();

private:
    // One folder serves all tests of the run, and a fixed file name is written over by the next
    // data row. The folder is deleted with the test object.
    QTemporaryDir m_dir;
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The sheet data goes in as raw XML, so a test can place anything in the sheet, valid or not.
    // An empty string comes back when the file cannot be written.
    QString MakeWorkbook(const QString& name, const QByteArray& sheetData, const QByteArray& sst = QByteArray(),
        const QByteArray& prologue = QByteArray())
    {
        const QString p = Path(name);
        if (!WriteZip(p, WorkbookEntries(sheetData, sst, prologue)))
            return QString();
        return p;
    }
};

void TstWorkbookReader::cellRefs_data()
{
    QTest::addColumn<QString>("ref");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("C2") << "C2" << true << 2 << 3;
    QTest::newRow("Z3") << "Z3" << true << 3 << 26;
    // Letters count in base 26 with A as 1, so AA is 26 + 1 = 27.
    QTest::newRow("AA10") << "AA10" << true << 10 << 27;
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column, and 1048576 is the last row; the next
    // two cases go one past each limit.
    QTest::newRow("last cell") << "XFD1048576" << true << 1048576 << 16384;
    QTest::newRow("column past XFD") << "XFE1" << false << 0 << 0;
    QTest::newRow("row past last") << "A1048577" << false << 0 << 0;
    QTest::newRow("four letters") << "AAAA1" << false << 0 << 0;
    // The number does not fit an int, so the parser must notice the overflow and not wrap round to
    // some valid row.
    QTest::newRow("huge row") << "A99999999999999999999" << false << 0 << 0;
    QTest::newRow("row 0") << "A0" << false << 0 << 0;
    QTest::newRow("leading zero") << "A01" << false << 0 << 0;
    QTest::newRow("lower case") << "c2" << false << 0 << 0;
    QTest::newRow("absolute") << "$C$2" << false << 0 << 0;
    QTest::newRow("trailing") << "C2 " << false << 0 << 0;
    QTest::newRow("no row") << "C" << false << 0 << 0;
    QTest::newRow("no column") << "12" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
}

void TstWorkbookReader::cellRefs()
{
    QFETCH(QString, ref);
    QFETCH(bool, ok);
    QFETCH(int, row);
    QFETCH(int, column);
    int r = 0, c = 0;
    QCOMPARE(ParseCellRef(ref, &r, &c), ok);
    // For refused references the row and column in the table are only fillers and are not
    // compared.
    if (ok) {
        QCOMPARE(r, row);
        QCOMPARE(c, column);
    }
}

// Files saved by LibreOffice Calc: numbers, a formula, strings in several
// differently formatted runs, a sheet that is not the first.
void TstWorkbookReader::libreOfficeCells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("text");
    const QString numbers = Fixture("filled-numbers.xlsx");
    QTest::newRow("number") << numbers << "C2"
                            << "1";
    QTest::newRow("number 4") << numbers << "C5"
                              << "4";
    QTest::newRow("empty answer") << numbers << "C6"
                                  << "";
    // The reader does not calculate; it returns the result saved along with the formula.
    QTest::newRow("formula's cached value") << numbers << "C10"
                                            << "3";
    QTest::newRow("item number") << numbers << "A91"
                                 << "90";
    QTest::newRow("label in two runs") << numbers << "B2" << QStringLiteral("سوال 1");
    QTest::newRow("marker") << numbers << "Z3"
                            << "Ashvel";
    // A cell beyond the data and a reference outside the grid both read as empty text, not as
    // errors.
    QTest::newRow("beyond the data") << numbers << "C92"
                                     << "";
    QTest::newRow("absurd reference") << numbers << "XFE3"
                                      << "";
    const QString text = Fixture("filled-text.xlsx");
    // Blanks around a typed answer are kept as they are; trimming is left to the caller.
    QTest::newRow("text with blanks") << text << "C2"
                                      << " 3 ";
    QTest::newRow("blank and digit in two runs") << text << "C3"
                                                 << " 4";
    QTest::newRow("text digit") << text << "C5"
                                << "0";
    QTest::newRow("marker in three runs") << text << "Z3"
                                          << "Ashvel";
    QTest::newRow("persian text") << text << "E1" << QStringLiteral("یک دو سه");
    const QString bad = Fixture("bad-values.xlsx");
    QTest::newRow("fraction") << bad << "C34"
                              << "2.5";
    QTest::newRow("negative") << bad << "C61"
                              << "-1";
    // Text keeps its exact form, while a numeric cell holding 3.0 reads as 3, as the hand-made
    // cases show.
    QTest::newRow("text 3.0 stays text") << bad << "C89"
                                         << "3.0";
}

void TstWorkbookReader::libreOfficeCells()
{
    QFETCH(QString, file);
    QFETCH(QString, ref);
    QFETCH(QString, text);
    const WorkbookReadResult r = ReadWorkbookSheet(file, kSheet);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.cell(ref), text);
}

void TstWorkbookReader::handMadeCells_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("sst");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<QString>("text");
    const QByteArray ns(kMainNs);
    // Three shared strings, numbered from 0: plain text, formatted runs with a phonetic guide, and
    // an escaped character. Cells of type s refer to them by these numbers.
    const QByteArray runs = "<sst xmlns=\"" + ns
        + "\"><si><t>plain</t></si>"
          "<si><r><rPr><b/></rPr><t>ها</t></r><r><t xml:space=\"preserve\"> 2</t></r>"
          "<rPh sb=\"0\" eb=\"1\"><t>ignored</t></rPh><phoneticPr fontId=\"1\"/></si>"
          "<si><t>a_x000D_b</t></si></sst>";
    QTest::newRow("inline string") << InlineCell("C2", "3") << QByteArray() << "C2"
                                   << "3";
    QTest::newRow("inline rich runs") << QByteArray(
        "<c r=\"C2\" t=\"inlineStr\"><is><r><t>Ash</t></r><r><rPr><i/></rPr><t>vel</t></r></is></c>")
                                      << QByteArray() << "C2"
                                      << "Ashvel";
    QTest::newRow("shared plain") << QByteArray("<c r=\"C2\" t=\"s\"><v>0</v></c>") << runs << "C2"
                                  << "plain";
    // The two runs are joined with the blank before the 2 kept, and the text inside rPh is no part
    // of the result.
    QTest::newRow("shared runs, phonetic left out")
        << QByteArray("<c r=\"C2\" t=\"s\"><v>1</v></c>") << runs << "C2" << QStringLiteral("ها 2");
    // In this format _x000D_ stands for the character with that hexadecimal code, a carriage
    // return.
    QTest::newRow("escaped character") << QByteArray("<c r=\"C2\" t=\"s\"><v>2</v></c>") << runs << "C2"
                                       << "a\rb";
    QTest::newRow("3.0") << QByteArray("<c r=\"C2\"><v>3.0</v></c>") << QByteArray() << "C2"
                         << "3";
    QTest::newRow("typed n") << QByteArray("<c r=\"C2\" t=\"n\"><v>4</v></c>") << QByteArray() << "C2"
                             << "4";
    // This is the next double above 2. Binary arithmetic leaves such traces, and the cell must
    // still read as 2.
    QTest::newRow("binary noise") << QByteArray("<c r=\"C2\"><v>2.0000000000000004</v></c>") << QByteArray() << "C2"
                                  << "2";
    QTest::newRow("exponent") << QByteArray("<c r=\"C2\"><v>1E-3</v></c>") << QByteArray() << "C2"
                              << "0.001";
    QTest::newRow("fraction") << QByteArray("<c r=\"C2\"><v>0.1</v></c>") << QByteArray() << "C2"
                              << "0.1";
    QTest::newRow("true") << QByteArray("<c r=\"C2\" t=\"b\"><v>1</v></c>") << QByteArray() << "C2"
                          << "True";
    QTest::newRow("false") << QByteArray("<c r=\"C2\" t=\"b\"><v>0</v></c>") << QByteArray() << "C2"
                           << "False";
    QTest::newRow("string formula") << QByteArray("<c r=\"C2\" t=\"str\"><f>\"2\"&amp;\"\"</f><v>2</v></c>")
                                    << QByteArray() << "C2"
                                    << "2";
    QTest::newRow("formula without cached value") << QByteArray("<c r=\"C2\"><f>1+1</f></c>") << QByteArray() << "C2"
                                                  << "";
    // A cell without a reference takes the column after the one before it, starting at A: 7 is A2,
    // 8 is B2 and 9 is C2.
    QTest::newRow("cells without references")
        << QByteArray("<c><v>7</v></c><c><v>8</v></c><c><v>9</v></c>") << QByteArray() << "C2"
        << "9";
}

void TstWorkbookReader::handMadeCells()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, sst);
    QFETCH(QString, ref);
    QFETCH(QString, text);
    // The cells are wrapped in row 2, which is why the table asks for C2 throughout.
    const QString path = MakeWorkbook(QStringLiteral("hand.xlsx"), "<row r=\"2\">" + row + "</row>", sst);
    QVERIFY(!path.isEmpty());
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.cell(ref), text);
}

void TstWorkbookReader::hostileXml_data()
{
    QTest::addColumn<QByteArray>("prologue");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<WorkbookError>("error");
    // The entities nest: a is 10 characters, b is 100 and c is 1000. That size is still small;
    // what counts is that a sheet with such declarations is refused as corrupt.
    QTest::newRow("billion laughs") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>")
                                    << QByteArray(
                                           "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>&c;</t></is></c></row>")
                                    << WorkbookError::Corrupt;
    // If the entity were resolved, the cell would hold the contents of a local file.
    QTest::newRow("external entity") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>")
                                     << QByteArray(
                                            "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>")
                                     << WorkbookError::Corrupt;
    QTest::newRow("undeclared entity") << QByteArray()
                                       << QByteArray(
                                              "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>")
                                       << WorkbookError::Corrupt;
    // The form is right, but row 99999999 lies beyond the last row, 1048576.
    QTest::newRow("absurd cell reference")
        << QByteArray() << QByteArray("<row r=\"2\"><c r=\"C99999999\"><v>1</v></c></row>") << WorkbookError::Corrupt;
    // 4294967298 is 2^32 + 2, so keeping only the low 32 bits would turn it into the ordinary row
    // 2.
    QTest::newRow("absurd row number") << QByteArray() << QByteArray("<row r=\"4294967298\"><c><v>1</v></c></row>")
                                       << WorkbookError::Corrupt;
    // No shared strings are supplied, so index 5 points at nothing.
    QTest::newRow("shared string out of range")
        << QByteArray() << QByteArray("<row r=\"2\"><c r=\"C2\" t=\"s\"><v>5</v></c></row>") << WorkbookError::Corrupt;
    QTest::newRow("not a number") << QByteArray() << QByteArray("<row r=\"2\"><c r=\"C2\"><v>inf</v></c></row>")
                                  << WorkbookError::Corrupt;
    QTest::newRow("unclosed") << QByteArray() << QByteArray("<row r=\"2\"><c r=\"C2\">") << WorkbookError::Corrupt;
}

void TstWorkbookReader::hostileXml()
{
    QFETCH(QByteArray, prologue);
    QFETCH(QByteArray, rows);
    QFETCH(WorkbookError, error);
    const QString path = MakeWorkbook(QStringLiteral("hostile.xlsx"), rows + MarkerRow(), QByteArray(), prologue);
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QVERIFY(!r.ok);
    QCOMPARE(r.error, error);
    QVERIFY(!r.message.isEmpty());
}

void TstWorkbookReader::zipBomb()
{
    // 60 MB of blanks inside the sheet squeeze into a few kilobytes.
    const QByteArray filler(60 * 1024 * 1024, ' ');
    const QString path = MakeWorkbook(QStringLiteral("bomb.xlsx"), MarkerRow() + filler);
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QCOMPARE(r.error, WorkbookError::TooLarge);
    QCOMPARE(r.message,
        QStringLiteral(u"فايل «\u2066bomb.xlsx\u2069» قالب پاسخنامه نيست: بسيار بزرگ‌تر از "
                       u"يک "
                       u"قالب "
                       "پرشده "
                       "است."));
}

// A workbook whose entry claims a method of encryption that cannot be decoded is refused
// as such, before the zip layer's library is asked to open it.
void TstWorkbookReader::undecodableEntryIsRefused()
{
    ZipWriter zip;
    for (const auto& [name, data] : WorkbookEntries(MarkerRow()))
        QVERIFY(zip.add(name, data));
    QByteArray bytes;
    QVERIFY(zip.build(&bytes, nullptr));
    bytes = WithUndecodableEntry(bytes, "xl/workbook.xml");
    QVERIFY(!bytes.isEmpty());
    const QString path = Path(QStringLiteral("locked.xlsx"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QCOMPARE(r.error, WorkbookError::UndecodableEncryption);
    QCOMPARE(r.message,
        QStringLiteral(u"فايل «\u2066locked.xlsx\u2069» با روش ناشناخته‌اي رمزگذاري شده است و خوانده "
                       u"نمي‌شود."));
}

void TstWorkbookReader::beyondTemplateSize_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<QByteArray>("sst");
    const QByteArray ns(kMainNs);
    QByteArray manyRows, manyCells, manyStrings;
    // A filled template is about a hundred rows: a hundred times that is no template.
    for (int r = 10; r < 10 + 10000; ++r)
        manyRows += "<row r=\"" + QByteArray::number(r) + "\"/>";
    // Empty cells cost as much to read as full ones; 10,000 to a row keeps them inside the grid.
    const QByteArray tenThousand = QByteArray("<c/>").repeated(10000);
    // Ten rows of 10,000 cells make 100,000, while 10,000 columns stay below the 16,384 allowed,
    // so it is the count that is refused and not a position.
    for (int r = 0; r < 10; ++r)
        manyCells += "<row r=\"" + QByteArray::number(10 + r) + "\">" + tenThousand + "</row>";
    for (int i = 0; i < 100000; ++i)
        manyStrings += "<si><t>x</t></si>";
    QTest::newRow("rows") << manyRows << QByteArray();
    QTest::newRow("empty cells") << manyCells << QByteArray();
    // No extra rows here: the length of the string table alone must be enough for a refusal.
    QTest::newRow("shared strings") << QByteArray()
                                    << QByteArray("<sst xmlns=\"" + ns + "\">" + manyStrings + "</sst>");
}

void TstWorkbookReader::beyondTemplateSize()
{
    QFETCH(QByteArray, rows);
    QFETCH(QByteArray, sst);
    const QString path = MakeWorkbook(QStringLiteral("huge.xlsx"), MarkerRow() + rows, sst);
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QCOMPARE(r.error, WorkbookError::TooLarge);
    QVERIFY(r.message.contains(QStringLiteral("قالب پاسخنامه نيست")));
}

void TstWorkbookReader::blankTemplate()
{
    const QString path = Path(QStringLiteral("Ashvel-Template.xlsx"));
    QString error;
    QVERIFY2(WriteBlankTemplate(path, &error), qPrintable(error));
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.cell(QStringLiteral("Z3")), QStringLiteral("Ashvel"));
    // Item n stands in row n + 1, so 1 is in A2 and 90 in A91.
    QCOMPARE(r.sheet.cell(QStringLiteral("A2")), QStringLiteral("1"));
    QCOMPARE(r.sheet.cell(QStringLiteral("A91")), QStringLiteral("90"));
    QCOMPARE(r.sheet.cell(QStringLiteral("B91")), QStringLiteral("سوال 90"));

    // Writing again over the first file gives the same contents.
    const auto first = ReadZip(path);
    QVERIFY(WriteBlankTemplate(path, &error));
    QCOMPARE(ReadZip(path), first);
}

void TstWorkbookReader::shippedTemplateMatchesWriter()
{
    const QString path = Path(QStringLiteral("fresh.xlsx"));
    QString error;
    QVERIFY2(WriteBlankTemplate(path, &error), qPrintable(error));
    // A change to what the writer produces means replacing this file too, or the comparison fails.
    const auto shipped = ReadZip(QStringLiteral(ASHVEL_SOURCE_DIR "/resources/template/Ashvel-Template.xlsx"));
    // An unreadable file would give an empty map; this reports it before the comparisons.
    QVERIFY(!shipped.isEmpty());
    // Names go first, so that a missing or extra part is reported by itself before contents are
    // compared.
    QCOMPARE(shipped.keys(), ReadZip(path).keys());
    QCOMPARE(shipped, ReadZip(path));
}

void TstWorkbookReader::blankTemplateUnwritable()
{
    QString error;
    // The folder does not exist and the writer is expected to fail, not to create it; the message
    // must name the file.
    QVERIFY(!WriteBlankTemplate(Path(QStringLiteral("no/such/folder/t.xlsx")), &error));
    QVERIFY(error.contains(QStringLiteral("t.xlsx")));
}

QTEST_GUILESS_MAIN(TstWorkbookReader)
#include "tst_workbookreader.moc"
