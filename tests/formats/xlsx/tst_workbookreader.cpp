#include "formats/xlsx/TemplateWriter.h"
#include "formats/xlsx/WorkbookReader.h"

#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

Q_DECLARE_METATYPE(WorkbookError)

namespace {

QString Fixture(const char* name) { return QStringLiteral(ASHVEL_FIXTURES_DIR "/xlsx/") + QLatin1String(name); }
const QString kSheet = QString::fromUtf8(Settings::TemplateSheetName);

using Entries = QList<QPair<QString, QByteArray>>;

bool WriteZip(const QString& path, const Entries& entries)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    for (const auto& [name, data] : entries) {
        void* copy = malloc(size_t(qMax<qsizetype>(data.size(), 1)));
        memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, 0) < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

QMap<QString, QByteArray> ReadZip(const QString& path)
{
    QMap<QString, QByteArray> out;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out.insert(QString::fromUtf8(st.name), data);
    }
    zip_discard(z);
    return out;
}

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A hand-made workbook whose answer sheet deliberately is not sheet1.xml.
Entries WorkbookEntries(
    const QByteArray& sheetData, const QByteArray& sst = QByteArray(), const QByteArray& sheetPrologue = QByteArray())
{
    const QByteArray ns(kMainNs);
    Entries p;
    p << qMakePair(QStringLiteral("[Content_Types].xml"),
        QByteArray(
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"));
    p << qMakePair(QStringLiteral("_rels/.rels"),
        QByteArray("<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                   "Target=\"xl/workbook.xml\"/>"
                   "</Relationships>"));
    p << qMakePair(QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns
            + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
              "<sheet name=\"Other\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\""
            + kSheet.toUtf8()
            + "\" sheetId=\"2\" r:id=\"rId7\"/>"
              "</sheets></workbook>");
    p << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
        QByteArray("<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                   "Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId7\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                   "Target=\"/xl/worksheets/answers.xml\"/>"
                   "<Relationship Id=\"rId9\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                   "Target=\"strings.xml\"/>"
                   "</Relationships>"));
    p << qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"),
        "<worksheet xmlns=\"" + ns
            + "\"><sheetData><row r=\"3\"><c r=\"Z3\" t=\"inlineStr\"><is><t>wrong "
              "sheet</t></is></c></row></sheetData></worksheet>");
    p << qMakePair(QStringLiteral("xl/worksheets/answers.xml"),
        sheetPrologue + "<worksheet xmlns=\"" + ns + "\"><sheetData>" + sheetData + "</sheetData></worksheet>");
    p << qMakePair(QStringLiteral("xl/strings.xml"), sst.isEmpty() ? "<sst xmlns=\"" + ns + "\"/>" : sst);
    return p;
}

QByteArray InlineCell(const QByteArray& ref, const QByteArray& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

QByteArray MarkerRow() { return "<row r=\"3\">" + InlineCell("Z3", "Ashvel") + "</row>"; }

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
    void templateAnswersFromFixtures();
    void failures_data();
    void failures();
    void marker_data();
    void marker();
    void acceptance_data();
    void acceptance();
    void refusalNamesEveryItemAndKeepsNothing();
    void hostileXml_data();
    void hostileXml();
    void zipBomb();
    void beyondTemplateSize_data();
    void beyondTemplateSize();
    void blankTemplate();
    void shippedTemplateMatchesWriter();
    void blankTemplateUnwritable();

private:
    QTemporaryDir m_dir;
    QString Path(const QString& name) const { return m_dir.filePath(name); }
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
    QTest::newRow("AA10") << "AA10" << true << 10 << 27;
    QTest::newRow("last cell") << "XFD1048576" << true << 1048576 << 16384;
    QTest::newRow("column past XFD") << "XFE1" << false << 0 << 0;
    QTest::newRow("row past last") << "A1048577" << false << 0 << 0;
    QTest::newRow("four letters") << "AAAA1" << false << 0 << 0;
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
    QTest::newRow("formula's cached value") << numbers << "C10"
                                            << "3";
    QTest::newRow("item number") << numbers << "A91"
                                 << "90";
    QTest::newRow("label in two runs") << numbers << "B2" << QStringLiteral("سوال 1");
    QTest::newRow("marker") << numbers << "Z3"
                            << "Ashvel";
    QTest::newRow("beyond the data") << numbers << "C92"
                                     << "";
    QTest::newRow("absurd reference") << numbers << "XFE3"
                                      << "";
    const QString text = Fixture("filled-text.xlsx");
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
    QTest::newRow("shared runs, phonetic left out")
        << QByteArray("<c r=\"C2\" t=\"s\"><v>1</v></c>") << runs << "C2" << QStringLiteral("ها 2");
    QTest::newRow("escaped character") << QByteArray("<c r=\"C2\" t=\"s\"><v>2</v></c>") << runs << "C2"
                                       << "a\rb";
    QTest::newRow("3.0") << QByteArray("<c r=\"C2\"><v>3.0</v></c>") << QByteArray() << "C2"
                         << "3";
    QTest::newRow("typed n") << QByteArray("<c r=\"C2\" t=\"n\"><v>4</v></c>") << QByteArray() << "C2"
                             << "4";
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
    const QString path = MakeWorkbook(QStringLiteral("hand.xlsx"), "<row r=\"2\">" + row + "</row>", sst);
    QVERIFY(!path.isEmpty());
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.cell(ref), text);
}

void TstWorkbookReader::templateAnswersFromFixtures()
{
    const TemplateAnswers numbers = ReadTemplateAnswers(Fixture("filled-numbers.xlsx"), kSheet);
    QVERIFY2(numbers.ok, qPrintable(numbers.message));
    QCOMPARE(numbers.answers.size(), 90);
    for (int item = 1; item <= 90; ++item) {
        const QString expected = item == 9 ? QStringLiteral("3")
            : item % 5 == 0                ? QString()
                                           : QString::number(item % 5);
        QCOMPARE(numbers.answers[item - 1], expected);
    }

    const TemplateAnswers text = ReadTemplateAnswers(Fixture("filled-text.xlsx"), kSheet);
    QVERIFY2(text.ok, qPrintable(text.message));
    QCOMPARE(text.answers.size(), 90);
    QCOMPARE(text.answers[0], QStringLiteral("3"));
    QCOMPARE(text.answers[1], QStringLiteral("4"));
    QCOMPARE(text.answers[2], QString());
    QCOMPARE(text.answers[89], QString::number(91 % 5));
}

void TstWorkbookReader::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<WorkbookError>("error");
    QTest::addColumn<QString>("message");

    QVERIFY(m_dir.isValid());
    QFile src(Fixture("filled-numbers.xlsx"));
    QVERIFY(src.open(QIODevice::ReadOnly));
    const QByteArray whole = src.readAll();
    QFile cut(Path(QStringLiteral("cut.xlsx")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.size() - 300));
    cut.close();
    // The central directory intact but an entry's data overwritten.
    QByteArray damaged = whole;
    for (qsizetype i = 200; i < 1200; ++i)
        damaged[i] = char(i * 7);
    QFile bent(Path(QStringLiteral("damaged.xlsx")));
    QVERIFY(bent.open(QIODevice::WriteOnly));
    bent.write(damaged);
    bent.close();
    QVERIFY(WriteZip(
        Path(QStringLiteral("plain.xlsx")), { qMakePair(QStringLiteral("readme.txt"), QByteArray("not a workbook")) }));
    QFile csv(Path(QStringLiteral("answers.xlsx")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("1,2,3\n");
    csv.close();

    QTest::newRow("missing") << Path(QStringLiteral("nothing.xlsx")) << WorkbookError::FileUnreadable
                             << QStringLiteral("فایل «nothing.xlsx» پیدا نشد یا خواندنی نیست.");
    QTest::newRow("folder")
        << m_dir.path() << WorkbookError::FileUnreadable
        << QStringLiteral("فایل «%1» پیدا نشد یا خواندنی نیست.").arg(QFileInfo(m_dir.path()).fileName());
    QTest::newRow("truncated")
        << Path(QStringLiteral("cut.xlsx")) << WorkbookError::Corrupt
        << QStringLiteral("فایل «cut.xlsx» ناقص یا خراب است و خوانده نمی‌شود.");
    QTest::newRow("damaged data")
        << Path(QStringLiteral("damaged.xlsx")) << WorkbookError::Corrupt
        << QStringLiteral("فایل «damaged.xlsx» ناقص یا خراب است و خوانده نمی‌شود.");
    QTest::newRow("zip, not a workbook") << Path(QStringLiteral("plain.xlsx")) << WorkbookError::NotWorkbook
                                         << QStringLiteral("فایل «plain.xlsx» فایل اکسل با قالب xlsx نیست.");
    QTest::newRow("text named xlsx") << Path(QStringLiteral("answers.xlsx")) << WorkbookError::NotWorkbook
                                     << QStringLiteral("فایل «answers.xlsx» فایل اکسل با قالب xlsx نیست.");
    QTest::newRow("no answer sheet") << Fixture("no-sheet.xlsx") << WorkbookError::SheetMissing
                                     << QStringLiteral("برگه «Ashvel» در فایل «no-sheet.xlsx» پیدا نشد.");
    QTest::newRow("marker a row too low")
        << Fixture("no-marker.xlsx") << WorkbookError::MarkerMissing
        << QStringLiteral("این فایل قالب پاسخنامه نیست: نشانه «Ashvel» در خانه Z3 پیدا نشد.");
    QTest::newRow("error value in C50") << Fixture("error-cell.xlsx") << WorkbookError::ErrorCell
                                        << QStringLiteral(
                                               "پاسخ سوال 49 (خانه C50) مقدار خطا (#DIV/0!) دارد. هیچ پاسخی وارد نشد.");
    QTest::newRow("refused answers")
        << Fixture("bad-values.xlsx") << WorkbookError::BadAnswers
        << QStringLiteral("پاسخ این سوال‌ها پذیرفته نیست: 5، 17، 33، 60، 88\n"
                          "هر پاسخ باید خالی یا یکی از عددهای 0 تا 4 باشد. هیچ پاسخی وارد نشد.");
}

void TstWorkbookReader::failures()
{
    QFETCH(QString, path);
    QFETCH(WorkbookError, error);
    QFETCH(QString, message);
    const TemplateAnswers t = ReadTemplateAnswers(path, kSheet);
    QVERIFY(!t.ok);
    QCOMPARE(t.error, error);
    QCOMPARE(t.message, message);
    QVERIFY(t.answers.isEmpty());
}

void TstWorkbookReader::marker_data()
{
    QTest::addColumn<QByteArray>("z3");
    QTest::addColumn<WorkbookError>("error");
    QTest::newRow("exact") << InlineCell("Z3", "Ashvel") << WorkbookError::None;
    QTest::newRow("lower case") << InlineCell("Z3", "ashvel") << WorkbookError::MarkerMissing;
    QTest::newRow("blank before") << InlineCell("Z3", " Ashvel") << WorkbookError::MarkerMissing;
    QTest::newRow("blank after") << InlineCell("Z3", "Ashvel ") << WorkbookError::MarkerMissing;
    QTest::newRow("in Y3") << InlineCell("Y3", "Ashvel") << WorkbookError::MarkerMissing;
    QTest::newRow("number") << QByteArray("<c r=\"Z3\"><v>1</v></c>") << WorkbookError::MarkerMissing;
    QTest::newRow("error value") << QByteArray("<c r=\"Z3\" t=\"e\"><v>#N/A</v></c>") << WorkbookError::ErrorCell;
}

void TstWorkbookReader::marker()
{
    QFETCH(QByteArray, z3);
    QFETCH(WorkbookError, error);
    const QString path = MakeWorkbook(QStringLiteral("marker.xlsx"), "<row r=\"3\">" + z3 + "</row>");
    const TemplateAnswers t = ReadTemplateAnswers(path, kSheet);
    QCOMPARE(t.error, error);
    QCOMPARE(t.ok, error == WorkbookError::None);
    QCOMPARE(t.answers.size(), t.ok ? 90 : 0);
}

// What the import accepts in C2 (item 1), as text or as a number.
void TstWorkbookReader::acceptance_data()
{
    QTest::addColumn<QByteArray>("c2");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    auto text = [](const QByteArray& t) { return InlineCell("C2", t); };
    auto number = [](const QByteArray& v) { return "<c r=\"C2\"><v>" + v + "</v></c>"; };
    QTest::newRow("empty") << QByteArray() << true << "";
    QTest::newRow("empty text") << text("") << true << "";
    QTest::newRow("blanks only") << text("   ") << true << "";
    for (const char* d : { "0", "1", "2", "3", "4" }) {
        QTest::addRow("text %s", d) << text(d) << true << QString::fromLatin1(d);
        QTest::addRow("number %s", d) << number(d) << true << QString::fromLatin1(d);
    }
    QTest::newRow("blanks around") << text(" 3 ") << true << "3";
    QTest::newRow("tab and line feed") << text("\t2\n") << true << "2";
    QTest::newRow("number 3.0") << number("3.0") << true << "3";
    QTest::newRow("5") << number("5") << false << "";
    QTest::newRow("7") << number("7") << false << "";
    QTest::newRow("-1") << number("-1") << false << "";
    QTest::newRow("2.5") << number("2.5") << false << "";
    QTest::newRow("x") << text("x") << false << "";
    QTest::newRow("text 3.0") << text("3.0") << false << "";
    QTest::newRow("03") << text("03") << false << "";
    QTest::newRow("+1") << text("+1") << false << "";
    QTest::newRow("two digits") << text("1 2") << false << "";
    QTest::newRow("persian digit") << text("۳") << false << "";
    QTest::newRow("true") << QByteArray("<c r=\"C2\" t=\"b\"><v>1</v></c>") << false << "";
}

void TstWorkbookReader::acceptance()
{
    QFETCH(QByteArray, c2);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    const QString path = MakeWorkbook(QStringLiteral("accept.xlsx"), "<row r=\"2\">" + c2 + "</row>" + MarkerRow());
    const TemplateAnswers t = ReadTemplateAnswers(path, kSheet);
    QCOMPARE(t.ok, ok);
    if (ok) {
        QCOMPARE(t.answers.size(), 90);
        QCOMPARE(t.answers[0], stored);
    } else {
        QCOMPARE(t.error, WorkbookError::BadAnswers);
        QCOMPARE(t.badItems, QList<int> { 1 });
        QVERIFY(t.answers.isEmpty());
    }
}

void TstWorkbookReader::refusalNamesEveryItemAndKeepsNothing()
{
    QByteArray rows;
    for (int item = 1; item <= 90; ++item) {
        const QByteArray ref = "C" + QByteArray::number(item + 1);
        const QByteArray value = item == 1 || item == 45 || item == 90 ? "9" : "2";
        rows += "<row r=\"" + QByteArray::number(item + 1) + "\"><c r=\"" + ref + "\"><v>" + value + "</v></c>";
        if (item == 2)
            rows += InlineCell("Z3", "Ashvel");
        rows += "</row>";
    }
    const TemplateAnswers t = ReadTemplateAnswers(MakeWorkbook(QStringLiteral("edges.xlsx"), rows), kSheet);
    QCOMPARE(t.error, WorkbookError::BadAnswers);
    QCOMPARE(t.badItems, (QList<int> { 1, 45, 90 }));
    QVERIFY(t.answers.isEmpty());
    QVERIFY(t.message.contains(QStringLiteral("1، 45، 90")));
}

void TstWorkbookReader::hostileXml_data()
{
    QTest::addColumn<QByteArray>("prologue");
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<WorkbookError>("error");
    QTest::newRow("billion laughs") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>")
                                    << QByteArray(
                                           "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>&c;</t></is></c></row>")
                                    << WorkbookError::Corrupt;
    QTest::newRow("external entity") << QByteArray(
        "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>")
                                     << QByteArray(
                                            "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>")
                                     << WorkbookError::Corrupt;
    QTest::newRow("undeclared entity") << QByteArray()
                                       << QByteArray(
                                              "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>&x;</t></is></c></row>")
                                       << WorkbookError::Corrupt;
    QTest::newRow("absurd cell reference")
        << QByteArray() << QByteArray("<row r=\"2\"><c r=\"C99999999\"><v>1</v></c></row>") << WorkbookError::Corrupt;
    QTest::newRow("absurd row number") << QByteArray() << QByteArray("<row r=\"4294967298\"><c><v>1</v></c></row>")
                                       << WorkbookError::Corrupt;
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
        QStringLiteral("فايل «bomb.xlsx» قالب پاسخنامه نيست: بسيار بزرگ‌تر از يک قالب پرشده "
                       "است."));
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
    for (int r = 0; r < 10; ++r)
        manyCells += "<row r=\"" + QByteArray::number(10 + r) + "\">" + tenThousand + "</row>";
    for (int i = 0; i < 100000; ++i)
        manyStrings += "<si><t>x</t></si>";
    QTest::newRow("rows") << manyRows << QByteArray();
    QTest::newRow("empty cells") << manyCells << QByteArray();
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
    QCOMPARE(ReadTemplateAnswers(path, kSheet).error, WorkbookError::TooLarge);
}

void TstWorkbookReader::blankTemplate()
{
    const QString path = Path(QStringLiteral("Ashvel-Template.xlsx"));
    QString error;
    QVERIFY2(WriteBlankTemplate(path, &error), qPrintable(error));
    const WorkbookReadResult r = ReadWorkbookSheet(path, kSheet);
    QVERIFY2(r.ok, qPrintable(r.message));
    QCOMPARE(r.sheet.cell(QStringLiteral("Z3")), QStringLiteral("Ashvel"));
    QCOMPARE(r.sheet.cell(QStringLiteral("A2")), QStringLiteral("1"));
    QCOMPARE(r.sheet.cell(QStringLiteral("A91")), QStringLiteral("90"));
    QCOMPARE(r.sheet.cell(QStringLiteral("B91")), QStringLiteral("سوال 90"));
    const TemplateAnswers t = TemplateAnswersFromSheet(r.sheet);
    QVERIFY2(t.ok, qPrintable(t.message));
    QCOMPARE(t.answers, QStringList(90, QString()));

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
    const auto shipped = ReadZip(QStringLiteral(ASHVEL_SOURCE_DIR "/resources/template/Ashvel-Template.xlsx"));
    QVERIFY(!shipped.isEmpty());
    QCOMPARE(shipped.keys(), ReadZip(path).keys());
    QCOMPARE(shipped, ReadZip(path));
}

void TstWorkbookReader::blankTemplateUnwritable()
{
    QString error;
    QVERIFY(!WriteBlankTemplate(Path(QStringLiteral("no/such/folder/t.xlsx")), &error));
    QVERIFY(error.contains(QStringLiteral("t.xlsx")));
}

QTEST_GUILESS_MAIN(TstWorkbookReader)
#include "tst_workbookreader.moc"
