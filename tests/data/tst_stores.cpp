/*
 * Tests the stores that wrap the database tables: answers, results with their interpretations,
 * subjects and clinic details, plus the list of file facts. The store tests put rows into a
 * TestFolder with plain SQL, call a store, and compare what it returns or what SQL then finds. The
 * rules they pin down are that codes match character for character, that the first of several rows
 * with one code is used, and that a missing row is an ordinary outcome of a read but keeps a save
 * from succeeding.
 */
#include <QTest>

#include "data/AnswerStore.h"
#include "data/ClinicStore.h"
#include "data/Database.h"
#include "data/ResultStore.h"
#include "data/SubjectStore.h"
#include "support/TestSupport.h"

#include <QFile>

namespace {
const QString kMain = QStringLiteral("DBAshvel.mdb");
const QString kThemeB = QStringLiteral("ThemeB.skn");

// The table name is spliced in because SQL cannot bind names; the code is bound, so a quote in it
// stays data. A query that returns nothing counts as 0.
int rows(const TestFolder& f, const QString& file, const QString& table, const QString& code)
{
    return f.query(file, QStringLiteral("SELECT count(*) FROM %1 WHERE Code = ?").arg(table), { code })
        .value(0)
        .toInt();
}

// Ninety answers cycling by item number: items 1 to 5 give 1, 2, 3, 4, 0, and item 90 gives 0. The
// text needs a %1 for the number to land in.
QStringList Ninety(const QString& text)
{
    QStringList l;
    for (int i = 1; i <= 90; ++i)
        l << text.arg(i % 5);
    return l;
}
}

class TestStores : public QObject {
    Q_OBJECT
private slots:
    void fileFactsFollowTheEnum();
    void ensureRowMatchesExactly_data();
    void ensureRowMatchesExactly();
    void saveAllWritesTheFirstRowOnly();
    void saveAllWithoutRowWritesNothing();
    void resultsOfASubject();
    void interpretationsRoundTrip_data();
    void interpretationsRoundTrip();
    void interpretationNeedsTheRow();
    void subjectFoundByExactCode_data();
    void subjectFoundByExactCode();
    void clinicDetails();
};

void TestStores::fileFactsFollowTheEnum()
{
    QSet<QString> names;
    for (size_t i = 0; i < DbFiles().size(); ++i) {
        QCOMPARE(size_t(DbFiles()[i].file), i);
        names << DbFiles()[i].name << DbFiles()[i].schema;
    }
    // Four files with a name and a schema each make 8 strings; the set drops duplicates, so a name
    // used twice would leave fewer.
    QCOMPARE(names.size(), 8);
    QCOMPARE(DbFileName(DbFile::Main), QStringLiteral("DBAshvel.mdb"));
    QCOMPARE(FactsOf(DbFile::ThemeB).tables.size(), 7);
}

void TestStores::ensureRowMatchesExactly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("created");
    QTest::newRow("same code") << "7"
                               << "7" << false;
    QTest::newRow("trailing blank is another code") << "7"
                                                    << "7 " << true;
    QTest::newRow("leading zero is another code") << "7"
                                                  << "07" << true;
    QTest::newRow("quote is matched as itself") << "a'b"
                                                << "a'b" << false;
    QTest::newRow("case matters") << "ab"
                                  << "AB" << true;
}

void TestStores::ensureRowMatchesExactly()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, created);
    TestFolder f;
    f.exec(kMain, "INSERT INTO Answer (Code, \"1\") VALUES (?, '3')", { stored });
    AnswerStore store;
    QString error;
    // Starts as the opposite of the expected answer, so the comparison passes only if ensureRow
    // sets it.
    bool made = !created;
    qint64 rowid = -1;
    QVERIFY2(store.ensureRow(asked, &error, &made, &rowid), qPrintable(error));
    QCOMPARE(made, created);
    QVERIFY(rowid > 0);
    QCOMPARE(rows(f, kMain, "Answer", asked), 1);
    // Asking again never adds a second row.
    QVERIFY(store.ensureRow(asked, &error, &made));
    QVERIFY(!made);
    QCOMPARE(rows(f, kMain, "Answer", asked), 1);
    QCOMPARE(f.query(kMain, "SELECT \"1\" FROM Answer WHERE Code = ?", { stored }), QStringList { "3" });
}

void TestStores::saveAllWritesTheFirstRowOnly()
{
    TestFolder f;
    f.exec(kMain, "INSERT INTO Answer (Code) VALUES ('5')");
    // A second row with the same code, marked by x in its last answer. saveAll must leave it as it
    // is and put 1, 2 and 0 for items 1, 2 and 90 in the row with the lower rowid.
    f.exec(kMain, "INSERT INTO Answer (Code, \"90\") VALUES ('5', 'x')");
    QString error;
    QCOMPARE(AnswerStore().saveAll("5", Ninety("%1"), &error), AnswerStore::Saved::Yes);
    const QStringList stored
        = f.query(kMain, "SELECT \"1\", \"2\", \"90\" FROM Answer WHERE Code = '5' ORDER BY rowid");
    QCOMPARE(stored, (QStringList { "1|2|0", "||x" }));
    qint64 rowid = -1;
    // ensureRow picks the same first row as saveAll, so reading by its rowid gives back the saved
    // ninety; the created flag is optional and passed as null here.
    QVERIFY(AnswerStore().ensureRow("5", &error, nullptr, &rowid));
    QStringList back;
    QVERIFY(AnswerStore().read(rowid, &back, &error));
    QCOMPARE(back, Ninety("%1"));
}

void TestStores::saveAllWithoutRowWritesNothing()
{
    TestFolder f;
    f.exec(kMain, "INSERT INTO Answer (Code) VALUES ('5')");
    QString error;
    // saveAll only updates: an unknown code gives NoRow, with no insert and no spill into the row
    // of code 5.
    QCOMPARE(AnswerStore().saveAll("6", Ninety("%1"), &error), AnswerStore::Saved::NoRow);
    QCOMPARE(f.query(kMain, "SELECT count(*) FROM Answer"), QStringList { "1" });
    QCOMPARE(f.query(kMain, "SELECT coalesce(\"1\", '') FROM Answer"), QStringList { "" });
}

void TestStores::resultsOfASubject()
{
    TestFolder f;
    f.exec(kThemeB,
        "INSERT INTO TIDE (Code, PYS, SOM, GSI, PST, PSDI, Bedoon, Tafsir, Tafsir1) "
        "VALUES ('9', '61', '52', '70', '44', '55', '3', 'norm', 'raw')");
    f.exec(kThemeB, "INSERT INTO RIDE (Code, PYS, SOM) VALUES ('9', '100', '80')");
    SubjectResults r;
    QString error;
    QVERIFY2(ResultStore().read("9", &r, &error), qPrintable(error));
    QVERIFY(r.hasTide && r.hasRide && !r.hasSumide);
    // The two arrays are offset by one: PYS is norm[1] but answeredPercent[0], and SOM is norm[9]
    // but answeredPercent[8]. norm[0] stays empty.
    QCOMPARE(r.norm[0], QString());
    QCOMPARE(r.norm[1], QStringLiteral("61")); // PYS
    QCOMPARE(r.norm[9], QStringLiteral("52")); // SOM
    QCOMPARE(r.norm[10], QStringLiteral("70")); // GSI
    QCOMPARE(r.norm[11], QStringLiteral("44")); // PST
    QCOMPARE(r.norm[12], QStringLiteral("55")); // PSDI
    QCOMPARE(r.blankCount, QStringLiteral("3"));
    QCOMPARE(r.normInterpretation, QStringLiteral("norm"));
    QCOMPARE(r.rawInterpretation, QStringLiteral("raw"));
    QCOMPARE(r.answeredPercent[0], QStringLiteral("100"));
    QCOMPARE(r.answeredPercent[8], QStringLiteral("80"));
    QCOMPARE(r.sums[0], QString());

    // A subject without rows reads as empty, and nothing is made for it.
    QVERIFY(ResultStore().read("10", &r, &error));
    QVERIFY(!r.hasTide && !r.hasRide && !r.hasSumide && r.norm[1].isEmpty());
    QCOMPARE(rows(f, kThemeB, "TIDE", "10"), 0);
}

void TestStores::interpretationsRoundTrip_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QString longText;
    for (int i = 0; i < 300; ++i)
        longText += QStringLiteral(u"سطر %1 از تفسير\r\n").arg(i);
    QTest::newRow("norm, long with CR LF") << int(ResultStore::Interpretation::Norm) << longText;
    QTest::newRow("raw, quotes") << int(ResultStore::Interpretation::Raw) << QStringLiteral("it's \"x\"; --");
    QTest::newRow("raw, emptied") << int(ResultStore::Interpretation::Raw) << QString("");
}

void TestStores::interpretationsRoundTrip()
{
    QFETCH(int, which);
    QFETCH(QString, text);
    TestFolder f;
    f.exec(kThemeB, "INSERT INTO TIDE (Code, Tafsir, Tafsir1) VALUES ('4', 'old norm', 'old raw')");
    const auto w = ResultStore::Interpretation(which);
    ResultStore store;
    QString error, back;
    QVERIFY2(store.saveInterpretation("4", w, text, &error), qPrintable(error));
    QVERIFY(store.readInterpretation("4", w, &back, &error));
    QCOMPARE(back, text);
    // The other text is untouched.
    const auto other
        = w == ResultStore::Interpretation::Norm ? ResultStore::Interpretation::Raw : ResultStore::Interpretation::Norm;
    QVERIFY(store.readInterpretation("4", other, &back, &error));
    QCOMPARE(back, other == ResultStore::Interpretation::Norm ? QStringLiteral("old norm") : QStringLiteral("old raw"));
}

void TestStores::interpretationNeedsTheRow()
{
    TestFolder f;
    QString error, back = "x";
    // Saving does not make a TIDE row, it fails with a message. Reading the same subject succeeds
    // and yields empty text; back starts as x to prove it is overwritten.
    QVERIFY(!ResultStore().saveInterpretation("4", ResultStore::Interpretation::Norm, "t", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(rows(f, kThemeB, "TIDE", "4"), 0);
    QVERIFY(ResultStore().readInterpretation("4", ResultStore::Interpretation::Norm, &back, &error));
    QCOMPARE(back, QString());
}

void TestStores::subjectFoundByExactCode_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << "12" << true;
    // Matching is on text: a padded 12 or 12.0 would equal 12 as a number but is a different code.
    QTest::newRow("padded") << " 12" << false;
    QTest::newRow("as number") << "12.0" << false;
    QTest::newRow("empty") << "" << false;
}

void TestStores::subjectFoundByExactCode()
{
    QFETCH(QString, asked);
    QFETCH(bool, found);
    TestFolder f;
    f.exec(kMain,
        "INSERT INTO IDE (Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\", \"Date\", \"Time\", SOM, Other) "
        "VALUES ('12', 'a', 'b', 'c', '30', 'd', 'e', 'C', '1405/01/02', '10:00', '1.5', '.5')");
    f.exec(kMain, "INSERT INTO IDE (Code, FName) VALUES ('12', 'second')");
    SubjectRecord s;
    bool had = !found;
    QString error;
    // Not finding a subject is no error: find returns true and reports the miss through had.
    QVERIFY2(SubjectStore().find(asked, &s, &had, &error), qPrintable(error));
    QCOMPARE(had, found);
    if (!found)
        return;
    QCOMPARE(s.identity.firstName, QStringLiteral("a")); // the first row
    QCOMPARE(s.identity.age, QStringLiteral("30"));
    QCOMPARE(s.identity.sex, QStringLiteral("c"));
    QCOMPARE(s.identity.education, QStringLiteral("e"));
    QCOMPARE(s.group, QStringLiteral("C"));
    QCOMPARE(s.results.front(), QStringLiteral("1.5"));
    QCOMPARE(s.results.back(), QStringLiteral(".5"));
}

void TestStores::clinicDetails()
{
    TestFolder f;
    f.exec("Theme.skn", "UPDATE Theme SET Name = ?, Adress = ?, T1 = 'a@b', T3 = 'insta', T6 = '021', Check1 = '1'",
        { QStringLiteral(u"کلينيک"), QStringLiteral(u"تهران") });
    QFile logo(f.file("Ashvel.jpg"));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    // These bytes are no picture: read hands over the file's content undecoded. The file is closed
    // first so that they are written out before read opens it.
    logo.write("BM-bytes");
    logo.close();
    ClinicDetails c;
    QString error;
    QVERIFY2(ClinicStore::read(&c, &error), qPrintable(error));
    QCOMPARE(c.name, QStringLiteral(u"کلينيک"));
    QCOMPARE(c.address, QStringLiteral(u"تهران"));
    // Each filled contact value gets a line of its own ending in CR LF, the last one included, and
    // the gaps between T1, T3 and T6 leave no blank lines.
    QCOMPARE(c.contactBlock(), QStringLiteral("a@b\r\ninsta\r\n021\r\n"));
    QVERIFY(c.printsLogo());
    QCOMPARE(c.logo, QByteArray("BM-bytes"));
    f.exec("Theme.skn", "UPDATE Theme SET Check1 = '-1'");
    QVERIFY(ClinicStore::read(&c, &error));
    QVERIFY(c.printsLogo()); // ticked, as the box shows it
    f.exec("Theme.skn", "UPDATE Theme SET Check1 = '0'");
    QVERIFY(ClinicStore::read(&c, &error));
    QVERIFY(!c.printsLogo());
}

// SQL drivers are plugins, and Qt needs an application object to load them.
QTEST_MAIN(TestStores)
#include "tst_stores.moc"
