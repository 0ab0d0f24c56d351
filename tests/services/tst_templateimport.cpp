#include "services/TemplateImport.h"

#include "core/Settings.h"
#include "formats/xlsx/TemplateWriter.h"
#include "support/HandMadeWorkbook.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// Makes the enum known to the meta-type system, through which addColumn and QFETCH carry it in the
// test tables.
Q_DECLARE_METATYPE(WorkbookError)

namespace {

// The build must define ASHVEL_FIXTURES_DIR as a string literal, because it is joined to the next
// literal at compile time.
QString Fixture(const char* name) { return QStringLiteral(ASHVEL_FIXTURES_DIR "/xlsx/") + QLatin1String(name); }
// The expected messages below spell the sheet name out as Ashvel, so a change of the setting has
// to be followed there.
const QString kSheet = QString::fromUtf8(Settings::TemplateSheetName);

using namespace HandMade;

} // namespace

class TstTemplateImport : public QObject {
    Q_OBJECT

private slots:
    void templateAnswersFromFixtures();
    void failures_data();
    void failures();
    void marker_data();
    void marker();
    void acceptance_data();
    void acceptance();
    void refusalNamesEveryItemAndKeepsNothing();
    void blankTemplateGivesNinetyEmptyAnswers();

private:
    // One folder serves the whole run, so files made in a data function are still there when its
    // rows are tested. Names must differ unless a file is meant to be replaced.
    QTemporaryDir m_dir;
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString MakeWorkbook(const QString& name, const QByteArray& sheetData)
    {
        // A null string means that the workbook could not be written; otherwise the result is the
        // full path.
        const QString p = Path(name);
        return WriteZip(p, WorkbookEntries(sheetData)) ? p : QString();
    }
};

void TstTemplateImport::templateAnswersFromFixtures()
{
    const TemplateAnswers numbers = ReadTemplateAnswers(Fixture("filled-numbers.xlsx"), kSheet);
    QVERIFY2(numbers.ok, qPrintable(numbers.message));
    QCOMPARE(numbers.answers.size(), 90);
    for (int item = 1; item <= 90; ++item) {
        // Item 9 breaks the pattern on purpose: 9 % 5 would give 4, but the fixture holds 3. Item
        // 7 gives "2" and item 10 a blank.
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
    // Index 89 is item 90, and 91 % 5 makes the expected answer "1".
    QCOMPARE(text.answers[89], QString::number(91 % 5));
}

void TstTemplateImport::failures_data()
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
                             << QStringLiteral(u"فايل «\u2066nothing.xlsx\u2069» پيدا نشد يا خواندني نيست.");
    QTest::newRow("folder")
        << m_dir.path() << WorkbookError::FileUnreadable
        << QStringLiteral(u"فايل «\u2066%1\u2069» پيدا نشد يا خواندني نيست.").arg(QFileInfo(m_dir.path()).fileName());
    QTest::newRow("truncated")
        << Path(QStringLiteral("cut.xlsx")) << WorkbookError::Corrupt
        << QStringLiteral(
               u"فايل «\u2066cut.xlsx\u2069» ناقص يا خراب است و خوانده نمي‌شود.");
    QTest::newRow("damaged data")
        << Path(QStringLiteral("damaged.xlsx")) << WorkbookError::Corrupt
        << QStringLiteral(
               u"فايل «\u2066damaged.xlsx\u2069» ناقص يا خراب است و خوانده نمي‌شود.");
    QTest::newRow("zip, not a workbook") << Path(QStringLiteral("plain.xlsx")) << WorkbookError::NotWorkbook
                                         << QStringLiteral(
                                                u"فايل «\u2066plain.xlsx\u2069» فايل اکسل با قالب xlsx نيست.");
    QTest::newRow("text named xlsx") << Path(QStringLiteral("answers.xlsx")) << WorkbookError::NotWorkbook
                                     << QStringLiteral(u"فايل «\u2066answers.xlsx\u2069» فايل اکسل با قالب xlsx نيست.");
    QTest::newRow("no answer sheet") << Fixture("no-sheet.xlsx") << WorkbookError::SheetMissing
                                     << QStringLiteral(
                                            u"برگه «\u2068Ashvel\u2069» در فايل «\u2066no-sheet.xlsx\u2069» پيدا نشد.");
    QTest::newRow("marker a row too low")
        << Fixture("no-marker.xlsx") << WorkbookError::MarkerMissing
        << QStringLiteral(u"اين فايل قالب پاسخنامه نيست: نشانه «\u2066Ashvel\u2069» در خانه Z3 پيدا نشد.");
    QTest::newRow("error value in C50")
        << Fixture("error-cell.xlsx") << WorkbookError::ErrorCell
        << QStringLiteral(u"پاسخ سوال 49 (خانه C50) مقدار خطا (\u2066#DIV/0!\u2069) دارد. هيچ پاسخي وارد نشد.");
    QByteArray manyRows;
    for (int r = 10; r < 10 + 10000; ++r)
        manyRows += "<row r=\"" + QByteArray::number(r) + "\"/>";
    QTest::newRow("far beyond a template")
        << MakeWorkbook(QStringLiteral("huge.xlsx"), MarkerRow() + manyRows) << WorkbookError::TooLarge
        << QStringLiteral(u"فايل «\u2066huge.xlsx\u2069» قالب پاسخنامه نيست: بسيار بزرگ‌تر از يک قالب "
                          u"پرشده "
                          "است.");
    QTest::newRow("refused answers")
        << Fixture("bad-values.xlsx") << WorkbookError::BadAnswers
        << QStringLiteral("پاسخ اين سوال‌ها پذيرفته نيست: 5، 17، 33، 60، 88\n"
                          "هر پاسخ بايد خالي يا يکي از عددهاي 0 تا 4 باشد. هيچ پاسخي وارد نشد.");
}

void TstTemplateImport::failures()
{
    QFETCH(QString, path);
    QFETCH(WorkbookError, error);
    QFETCH(QString, message);
    const TemplateAnswers t = ReadTemplateAnswers(path, kSheet);
    QVERIFY(!t.ok);
    QCOMPARE(t.error, error);
    // The message is compared in full, so any change of wording must be made in the table as well.
    QCOMPARE(t.message, message);
    QVERIFY(t.answers.isEmpty());
}

void TstTemplateImport::marker_data()
{
    // The column holds the XML of a whole cell rather than its text, so a row can also move the
    // cell to Y3 or change its type.
    QTest::addColumn<QByteArray>("z3");
    QTest::addColumn<WorkbookError>("error");
    QTest::newRow("exact") << InlineCell("Z3", "Ashvel") << WorkbookError::None;
    // The marker is matched exactly: letter case counts and blanks around it are not trimmed,
    // although blanks around an answer are.
    QTest::newRow("lower case") << InlineCell("Z3", "ashvel") << WorkbookError::MarkerMissing;
    QTest::newRow("blank before") << InlineCell("Z3", " Ashvel") << WorkbookError::MarkerMissing;
    QTest::newRow("blank after") << InlineCell("Z3", "Ashvel ") << WorkbookError::MarkerMissing;
    QTest::newRow("in Y3") << InlineCell("Y3", "Ashvel") << WorkbookError::MarkerMissing;
    QTest::newRow("number") << QByteArray("<c r=\"Z3\"><v>1</v></c>") << WorkbookError::MarkerMissing;
    // An error value in Z3 is reported as ErrorCell, not as a marker that was not found.
    QTest::newRow("error value") << QByteArray("<c r=\"Z3\" t=\"e\"><v>#N/A</v></c>") << WorkbookError::ErrorCell;
}

void TstTemplateImport::marker()
{
    QFETCH(QByteArray, z3);
    QFETCH(WorkbookError, error);
    // The sheet has row 3 only. With the exact marker the import still succeeds, and the 90 cells
    // that do not exist come back as empty answers.
    const QString path = MakeWorkbook(QStringLiteral("marker.xlsx"), "<row r=\"3\">" + z3 + "</row>");
    const TemplateAnswers t = ReadTemplateAnswers(path, kSheet);
    QCOMPARE(t.error, error);
    QCOMPARE(t.ok, error == WorkbookError::None);
    QCOMPARE(t.answers.size(), t.ok ? 90 : 0);
}

// What the import accepts in C2 (item 1), as text or as a number.
void TstTemplateImport::acceptance_data()
{
    QTest::addColumn<QByteArray>("c2");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    auto text = [](const QByteArray& t) { return InlineCell("C2", t); };
    auto number = [](const QByteArray& v) { return "<c r=\"C2\"><v>" + v + "</v></c>"; };
    // Here row 2 has no cell at all. QString treats null and empty as equal in a comparison, so ""
    // matches either form of a blank answer.
    QTest::newRow("empty") << QByteArray() << true << "";
    QTest::newRow("empty text") << text("") << true << "";
    QTest::newRow("blanks only") << text("   ") << true << "";
    for (const char* d : { "0", "1", "2", "3", "4" }) {
        QTest::addRow("text %s", d) << text(d) << true << QString::fromLatin1(d);
        QTest::addRow("number %s", d) << number(d) << true << QString::fromLatin1(d);
    }
    QTest::newRow("blanks around") << text(" 3 ") << true << "3";
    QTest::newRow("tab and line feed") << text("\t2\n") << true << "2";
    // A numeric cell is judged by its value, so 3.0 becomes "3", while the text "3.0" further down
    // is refused.
    QTest::newRow("number 3.0") << number("3.0") << true << "3";
    QTest::newRow("5") << number("5") << false << "";
    QTest::newRow("7") << number("7") << false << "";
    QTest::newRow("-1") << number("-1") << false << "";
    QTest::newRow("2.5") << number("2.5") << false << "";
    QTest::newRow("x") << text("x") << false << "";
    QTest::newRow("text 3.0") << text("3.0") << false << "";
    QTest::newRow("03") << text("03") << false << "";
    QTest::newRow("+1") << text("+1") << false << "";
    // Only blanks at the ends may go. Removing the inner one as well would turn this into 12.
    QTest::newRow("two digits") << text("1 2") << false << "";
    // The digit must be one of the ASCII characters 0 to 4; another script's digit of the same
    // value does not count.
    QTest::newRow("persian digit") << text("۳") << false << "";
    // A boolean cell stores true as 1, which must not pass for the answer 1.
    QTest::newRow("true") << QByteArray("<c r=\"C2\" t=\"b\"><v>1</v></c>") << false << "";
}

void TstTemplateImport::acceptance()
{
    QFETCH(QByteArray, c2);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    // Rows stand in ascending order in a sheet, so row 2 is put before the marker row.
    const QString path = MakeWorkbook(QStringLiteral("accept.xlsx"), "<row r=\"2\">" + c2 + "</row>" + MarkerRow());
    const TemplateAnswers t = ReadTemplateAnswers(path, kSheet);
    QCOMPARE(t.ok, ok);
    if (ok) {
        QCOMPARE(t.answers.size(), 90);
        QCOMPARE(t.answers[0], stored);
    } else {
        QCOMPARE(t.error, WorkbookError::BadAnswers);
        // badItems counts items from 1, whereas answers is indexed from 0.
        QCOMPARE(t.badItems, QList<int> { 1 });
        QVERIFY(t.answers.isEmpty());
    }
}

void TstTemplateImport::refusalNamesEveryItemAndKeepsNothing()
{
    QByteArray rows;
    for (int item = 1; item <= 90; ++item) {
        const QByteArray ref = "C" + QByteArray::number(item + 1);
        // The bad values sit on the first, a middle and the last item, so a loop that stops too
        // early or starts too late is noticed. The value 9 lies outside 0 to 4, and 2 inside.
        const QByteArray value = item == 1 || item == 45 || item == 90 ? "9" : "2";
        rows += "<row r=\"" + QByteArray::number(item + 1) + "\"><c r=\"" + ref + "\"><v>" + value + "</v></c>";
        // Item 2 lies in row 3, so the marker has to join that row, after C3, instead of opening a
        // second row 3.
        if (item == 2)
            rows += InlineCell("Z3", "Ashvel");
        rows += "</row>";
    }
    const TemplateAnswers t = ReadTemplateAnswers(MakeWorkbook(QStringLiteral("edges.xlsx"), rows), kSheet);
    QCOMPARE(t.error, WorkbookError::BadAnswers);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(t.badItems, (QList<int> { 1, 45, 90 }));
    QVERIFY(t.answers.isEmpty());
    QVERIFY(t.message.contains(QStringLiteral("1، 45، 90")));
}

void TstTemplateImport::blankTemplateGivesNinetyEmptyAnswers()
{
    const QString path = Path(QStringLiteral("Ashvel-Template.xlsx"));
    QString error;
    // Writer and reader are tested against each other: the blank template has to carry the sheet
    // name and marker that the import looks for.
    QVERIFY2(WriteBlankTemplate(path, &error), qPrintable(error));
    const TemplateAnswers t = ReadTemplateAnswers(path, kSheet);
    QVERIFY2(t.ok, qPrintable(t.message));
    QCOMPARE(t.answers, QStringList(90, QString()));
}

// Runs the tests with a core application, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstTemplateImport)
#include "tst_templateimport.moc"
