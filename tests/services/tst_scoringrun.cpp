/*
 * Runs subject scoring against throwaway database files and compares the stored text with expected
 * text. A test prepares a TestFolder, registers a subject with or without answers, scores it, then
 * reads back IDE in DBAshvel.mdb and TIDE, RIDE and SUMIDE in ThemeB.skn. The free ScoreSubject
 * makes a single scoring, while a kept ScoringRun scores repeatedly, so tests can change answers,
 * triggers or norm tables between calls and see whether the run picks that up. Registration has to
 * come before scoring, because an unknown code is refused.
 */
#include <QTest>

#include <random>

#include "data/Database.h"
#include "core/NormGroup.h"
#include "services/ScoringRun.h"
#include "support/CommaLocale.h"
#include "support/ScoringTestData.h"
#include "support/TestSupport.h"

using namespace Expected;

namespace {
// Sex is stored as one of these Persian words; any other text, such as "x" or an empty one, leads
// to no norm group.
const QString kMale = QStringLiteral(u"مرد");
const QString kFemale = QStringLiteral(u"زن");

// Returns the columns of the one matching row joined by "|". With no row or several, it returns a
// text such as "<0 rows>" or "<2 rows>", so a missing or duplicated row fails the caller's
// comparison and shows the count.
QString One(const TestFolder& f, const QString& file, const char* sql, const QString& code)
{
    const QStringList rows = f.query(file, QString::fromLatin1(sql), { code });
    return rows.size() == 1 ? rows.first() : QStringLiteral("<%1 rows>").arg(rows.size());
}

// Compares all four result tables for one code. By default a failing QCOMPARE returns from this
// helper only, so the calling test is marked failed but carries on with its next line.
void CheckStored(const TestFolder& f, const QString& code, const QStringList& answers)
{
    // The expected text comes from the answers alone, without sex or age. It therefore cannot
    // foresee norm values a test has put into a norm table; where a lookup finds some, the test
    // compares TIDE itself.
    const Stored e = For(answers);
    QCOMPARE(One(f, "DBAshvel.mdb", kIdeSql, code), e.ide);
    QCOMPARE(One(f, "ThemeB.skn", kTideSql, code), e.tide);
    QCOMPARE(One(f, "ThemeB.skn", kRideSql, code), e.ride);
    QCOMPARE(One(f, "ThemeB.skn", kSumSql, code), e.sumide);
}

int Count(const TestFolder& f, const QString& file, const QString& table, const QString& code)
{
    // A table name cannot be a bound parameter, so it is put into the SQL text, while the code is
    // bound. count(*) gives a row even when nothing matches, so first() has an element to return.
    return f.query(file, QStringLiteral("SELECT count(*) FROM %1 WHERE Code = ?").arg(table), { code }).first().toInt();
}
}

// QtTest calls each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own TestFolder, so none relies on results left by another.
class TestScoringRun : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void randomAnswerSets();
    void rescoringOverwritesAndCreatesMissingRows();
    void failedCommitLeavesOldResults();
    void failedRowCreationLeavesNothing();
    void notRegistered();
    void normGroupChoice_data();
    void normGroupChoice();
    void normValuesArrive();
    void noGroupStoresEmptyNormsButEverythingElse();
    void pairScoringStoresRawResultsOnly();
    void commaDesktopStoresTheSameTexts();
};

void TestScoringRun::examples_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("ide"); // SOM|OC|INT|DEP|ANX|HOS|PHOB|PAR|PYS|GSI|PST|PSDI|Other
    QTest::addColumn<QString>("bedoon");
    QStringList a = Filled("2");
    for (int i = 81; i <= 90; ++i)
        a[i - 1].clear();
    // The answers add up to 160, and 160 / 90 = 1.777 is stored as 1.77: GSI and PSDI are cut
    // after two decimals, not rounded. The ten blanks still count in PST, which stays 90.
    QTest::newRow("1-80 twos") << a << "2.|2.|2.|2.|1.8|1.67|1.71|1.67|1.|1.77|90|1.77|1.71"
                               << "10";
    QTest::newRow("all ones") << Filled("1") << "1.|1.|1.|1.|1.|1.|1.|1.|1.|1.|90|1|1."
                              << "0";
    // A blank adds nothing to the sums but counts in PST, hence 90 here against 0 for the zeros in
    // the next row.
    QTest::newRow("all empty") << Filled("") << "0|0|0|0|0|0|0|0|0|0.|90|0|0"
                               << "90";
    // PST is 0 here, so PSDI would divide by zero; the stored result is a plain 0.
    QTest::newRow("all zeros") << Filled("0") << "0|0|0|0|0|0|0|0|0|0.|0|0|0"
                               << "0";
    QStringList ten = Filled("");
    for (int i = 1; i <= 10; ++i)
        ten[i - 1] = "1";
    // Sums are divided by all items, answered or not: 10 / 90 gives 0.11 for GSI. Values under 1
    // lose their leading zero in the scale means (.17) but keep it in GSI and PSDI.
    QTest::newRow("ten ones") << ten << ".17|.3|.11|.08|.1|0|0|.17|.1|0.11|90|0.11|0"
                              << "80";
}

void TestScoringRun::examples()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, ide);
    QFETCH(QString, bedoon);
    TestFolder folder;
    Register(folder, "7", kMale, "30", &answers);
    ScoringOutcome out;
    QString error;
    QVERIFY2(ScoreSubject("7", &out, &error), qPrintable(error));
    QCOMPARE(One(folder, "DBAshvel.mdb", kIdeSql, "7"), ide);
    // Field 12, counted from 0, is the last one of the TIDE text and holds the number of
    // unanswered items.
    QCOMPARE(One(folder, "ThemeB.skn", kTideSql, "7").section(u'|', 12), bedoon);
    CheckStored(folder, "7", answers);
}

void TestScoringRun::randomAnswerSets()
{
    TestFolder folder;
    // The fixed seed repeats the same answer sets on every run with the same standard library, so
    // a failure can be reproduced.
    std::mt19937 rng(20240501);
    const QStringList texts = { "", "0", "1", "2", "3", "4" };
    QList<QStringList> sets;
    QList<Subject> subjects;
    for (int s = 0; s < 300; ++s) {
        // Some sets lean to blanks or zeros, so PST 0 and many unanswered items occur.
        std::discrete_distribution<int> pick({ double(s % 7 == 0 ? 8 : 1), double(s % 5 == 0 ? 12 : 2), 2, 2, 2, 2 });
        QStringList a;
        for (int i = 0; i < 90; ++i)
            a << texts[pick(rng)];
        sets << a;
        // Codes run from 1 to 300 and ages from 10 to 69, with the sexes alternating. Every
        // subject thus has a norm group, which the LookedUp check below depends on.
        subjects << Subject { QString::number(s + 1), s % 2 ? kMale : kFemale, QString::number(10 + s % 60), a };
    }
    RegisterMany(folder, subjects);
    ScoringRun run;
    for (int s = 0; s < sets.size(); ++s) {
        ScoringOutcome out;
        QString error;
        QVERIFY2(run.ScoreSubject(QString::number(s + 1), &out, &error), qPrintable(error));
        QCOMPARE(out.norm, NormStatus::LookedUp);
    }
    // Checked only after all subjects are scored, so a later scoring that overwrote an earlier
    // subject's rows would show up.
    for (int s = 0; s < sets.size(); ++s)
        CheckStored(folder, QString::number(s + 1), sets[s]);
}

void TestScoringRun::rescoringOverwritesAndCreatesMissingRows()
{
    TestFolder folder;
    Register(folder, "12", kFemale, "25", nullptr); // no Answer row at all
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    QVERIFY2(run.ScoreSubject("12", &out, &error), qPrintable(error));
    QCOMPARE(out.createdRows, QStringList({ "Answer", "TIDE", "RIDE", "SUMIDE" }));
    QCOMPARE(out.raw.unanswered.size(), 90);
    CheckStored(folder, "12", Filled(""));

    QStringList a = Filled("3");
    // Index 4 is item 5, left blank so that the second scoring also has an unanswered item.
    a[4].clear();
    QString sets, binds;
    folder.exec("DBAshvel.mdb", "UPDATE Answer SET \"1\" = '3'");
    // The Answer columns are named by item number and need the double quotes to be read as names.
    // UPDATE finds a row here only because the first scoring created it.
    for (int i = 1; i <= 90; ++i)
        folder.exec(
            "DBAshvel.mdb", QStringLiteral("UPDATE Answer SET \"%1\" = ? WHERE Code = '12'").arg(i), { a[i - 1] });
    QVERIFY2(run.ScoreSubject("12", &out, &error), qPrintable(error));
    // The same out object held four names after the first call, so this also shows that each
    // scoring starts the list afresh.
    QVERIFY(out.createdRows.isEmpty());
    CheckStored(folder, "12", a);
    for (const char* t : { "TIDE", "RIDE", "SUMIDE" })
        QCOMPARE(Count(folder, "ThemeB.skn", t, "12"), 1);
    QCOMPARE(Count(folder, "DBAshvel.mdb", "Answer", "12"), 1);
    QCOMPARE(Count(folder, "DBAshvel.mdb", "IDE", "12"), 1);

    // A fresh run (a window opened again) finds the same rows.
    QVERIFY(ScoreSubject("12", &out, &error));
    QVERIFY(out.createdRows.isEmpty());
    QCOMPARE(Count(folder, "ThemeB.skn", "TIDE", "12"), 1);
}

void TestScoringRun::failedCommitLeavesOldResults()
{
    TestFolder folder;
    QStringList before = Filled("1");
    Register(folder, "5", kMale, "40", &before);
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    QVERIFY(run.ScoreSubject("5", &out, &error));
    // The answers must change before the blocked scoring; otherwise old and new results would be
    // equal and a partial write would go unnoticed.
    folder.exec("DBAshvel.mdb", "UPDATE Answer SET \"1\" = '4', \"2\" = '', \"3\" = '0' WHERE Code = '5'");
    // The trigger makes SQLite abort any update of a TIDE row. IDE lies in the other file, so
    // undoing its write takes a rollback that covers both files.
    folder.exec("ThemeB.skn", "CREATE TRIGGER block BEFORE UPDATE ON TIDE BEGIN SELECT RAISE(ABORT, 'blocked'); END");

    QVERIFY(!run.ScoreSubject("5", &out, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains("blocked"), qPrintable(error));
    CheckStored(folder, "5", before); // IDE was written before TIDE failed, and rolled back

    folder.exec("ThemeB.skn", "DROP TRIGGER block");
    // The same run is used again, so a failed scoring must not leave it stuck in a broken
    // transaction.
    QVERIFY2(run.ScoreSubject("5", &out, &error), qPrintable(error));
    QStringList after = before;
    after[0] = "4";
    after[1] = "";
    after[2] = "0";
    CheckStored(folder, "5", after);
}

void TestScoringRun::failedRowCreationLeavesNothing()
{
    TestFolder folder;
    Register(folder, "9", kMale, "40", nullptr);
    // SUMIDE is the last name in the list of created rows, so blocking it tests whether the rows
    // created for the other tables are taken back too.
    folder.exec("ThemeB.skn", "CREATE TRIGGER block BEFORE INSERT ON SUMIDE BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    QVERIFY(!run.ScoreSubject("9", &out, &error));
    QCOMPARE(Count(folder, "DBAshvel.mdb", "Answer", "9"), 0);
    QCOMPARE(Count(folder, "ThemeB.skn", "TIDE", "9"), 0);
    QCOMPARE(Count(folder, "ThemeB.skn", "RIDE", "9"), 0);
    // The IDE row comes from registration and stays, with all 13 result fields empty.
    QCOMPARE(folder.query("DBAshvel.mdb", kIdeSql, { "9" }).first(), QStringLiteral("||||||||||||"));

    // The same run recovers once the file accepts rows again.
    folder.exec("ThemeB.skn", "DROP TRIGGER block");
    QVERIFY2(run.ScoreSubject("9", &out, &error), qPrintable(error));
    // All four rows are reported again: the run must not remember rows from the attempt that was
    // rolled back.
    QCOMPARE(out.createdRows.size(), 4);
    CheckStored(folder, "9", Filled(""));
}

void TestScoringRun::notRegistered()
{
    TestFolder folder;
    Register(folder, "1", kMale, "40", nullptr);
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    // Exact match only: blanks and quotes are part of the code looked for.
    for (const QString& code :
        { QStringLiteral(" 1"), QStringLiteral("1 "), QStringLiteral("1' OR '1'='1"), QStringLiteral("2") }) {
        QVERIFY(!run.ScoreSubject(code, &out, &error));
        QVERIFY(!out.registered);
        QCOMPARE(error, QStringLiteral(u"فردي با اين مشخصات وجود ندارد"));
    }
    // The near-miss codes must not have created an Answer row for the real subject "1".
    QCOMPARE(Count(folder, "DBAshvel.mdb", "Answer", "1"), 0);
    // A subject registered after the run opened its views is found.
    Register(folder, "2", kMale, "40", nullptr);
    // Code "2" was refused in the loop above, so the run must not keep that answer once the
    // subject exists.
    QVERIFY(run.ScoreSubject("2", &out, &error));
}

void TestScoringRun::normGroupChoice_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("table"); // "" for none
    // The younger band ends at 20 and the older one starts at 21.
    QTest::newRow("male 20") << kMale << "20"
                             << "EMales";
    QTest::newRow("male 21") << kMale << "21"
                             << "BMales";
    // Ages are compared as numbers. As text, "099" and "200" would sort before "21" and "5" after
    // it, and these rows would pick the wrong table.
    QTest::newRow("male 099") << kMale << "099"
                              << "BMales";
    QTest::newRow("male 200") << kMale << "200"
                              << "BMales";
    QTest::newRow("female 5") << kFemale << "5"
                              << "EFemales";
    QTest::newRow("female 65") << kFemale << "65"
                               << "BFemales";
    QTest::newRow("female empty age") << kFemale << ""
                                      << "";
    // An age with a trailing letter gives no group; its leading digit is not used as age 2.
    QTest::newRow("age 2x") << kMale << "2x"
                            << "";
    QTest::newRow("unknown sex") << "x"
                                 << "30"
                                 << "";
}

void TestScoringRun::normGroupChoice()
{
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, table);
    TestFolder folder;
    // Each table answers the PST count 90 with its own name.
    for (const char* t : { "EMales", "BMales", "EFemales", "BFemales" })
        folder.exec("ThemeB.skn", QStringLiteral("UPDATE %1 SET PST = 'P%1' WHERE RAW2 = '90'").arg(t));
    const QStringList a = Filled("1");
    Register(folder, "3", sex, age, &a);
    ScoringOutcome out;
    QString error;
    QVERIFY2(ScoreSubject("3", &out, &error), qPrintable(error));
    if (table.isEmpty()) {
        QCOMPARE(out.norm, NormStatus::NoGroup);
        QVERIFY(!out.normGroup);
        // Twelve empty norm fields, then the unanswered count, which is stored even without a
        // group.
        QCOMPARE(One(folder, "ThemeB.skn", kTideSql, "3"), QStringLiteral("||||||||||||0"));
    } else {
        QCOMPARE(out.norm, NormStatus::LookedUp);
        QCOMPARE(NormTableName(*out.normGroup), table);
        QCOMPARE(One(folder, "ThemeB.skn", "SELECT PST FROM TIDE WHERE Code = ?", "3"), "P" + table);
    }
    // The raw results, percentages and sums must be the same whichever norm group was chosen, or
    // none.
    const Stored e = For(a);
    QCOMPARE(One(folder, "DBAshvel.mdb", kIdeSql, "3"), e.ide);
    QCOMPARE(One(folder, "ThemeB.skn", kRideSql, "3"), e.ride);
    QCOMPARE(One(folder, "ThemeB.skn", kSumSql, "3"), e.sumide);
}

void TestScoringRun::normValuesArrive()
{
    TestFolder folder;
    // Every mean, GSI and PSDI of all-ones answers is 1, which BMales keys "0.99".
    folder.exec("ThemeB.skn", "UPDATE BMales SET PSY = '61', SOM = '63', GSI = '70', PSDI = '55' WHERE RAW = '0.99'");
    // PST is looked up by its count in RAW2, the other values by RAW, so the two kinds of key can
    // hit or miss independently.
    folder.exec("ThemeB.skn", "UPDATE BMales SET PST = '66' WHERE RAW2 = '90'");
    // A decoy for the first two scorings: at age 30 the value 99 must not appear, and it is
    // expected only after the age drops to 19.
    folder.exec("ThemeB.skn", "UPDATE EMales SET SOM = '99' WHERE RAW = '0.99'");
    const QStringList a = Filled("1");
    Register(folder, "4", kMale, "30", &a);
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    QVERIFY2(run.ScoreSubject("4", &out, &error), qPrintable(error));
    // The norm fields run from PSY to SOM, followed by GSI, PST, PSDI and the unanswered count.
    // SOM is field 8 here, counted from 0, but index 9 in normValues.
    QCOMPARE(One(folder, "ThemeB.skn", kTideSql, "4"), QStringLiteral("61||||||||63|70|66|55|0"));
    QCOMPARE(out.normValues[9], QStringLiteral("63"));

    // A key the table lacks gives an empty value, never the one stored before.
    folder.exec("ThemeB.skn", "UPDATE BMales SET RAW = 'gone' WHERE RAW = '0.99'");
    QVERIFY(run.ScoreSubject("4", &out, &error));
    // Only PST keeps its value, since its RAW2 key was not touched.
    QCOMPARE(One(folder, "ThemeB.skn", kTideSql, "4"), QStringLiteral("||||||||||66||0"));

    // Another age band searches the other table.
    folder.exec("DBAshvel.mdb", "UPDATE IDE SET Sen = '19' WHERE Code = '4'");
    QVERIFY(run.ScoreSubject("4", &out, &error));
    QCOMPARE(One(folder, "ThemeB.skn", kTideSql, "4"), QStringLiteral("||||||||99||||0"));
}

void TestScoringRun::noGroupStoresEmptyNormsButEverythingElse()
{
    TestFolder folder;
    folder.exec("ThemeB.skn", "UPDATE BFemales SET SOM = '50' WHERE RAW = '0.99'");
    QStringList a = Filled("1");
    a[0].clear();
    a[1].clear();
    // Item 1 gets its "1" back, which leaves item 2 as the only blank. With these twelve items at
    // "1" the SOM mean is 1, whose key "0.99" leads to the 50 set above.
    for (int i : { 1, 4, 12, 27, 40, 42, 48, 49, 52, 53, 56, 58 })
        a[i - 1] = "1";
    Register(folder, "8", kFemale, "33", &a);
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    QVERIFY(run.ScoreSubject("8", &out, &error));
    // A norm value has to be stored first, so that the empty fields expected below prove it was
    // overwritten and not just never written.
    QCOMPARE(One(folder, "ThemeB.skn", "SELECT SOM FROM TIDE WHERE Code = ?", "8"), QStringLiteral("50"));

    for (const char* sex : { "x", "" }) {
        folder.exec("DBAshvel.mdb", "UPDATE IDE SET Jens = ? WHERE Code = '8'", { QString::fromLatin1(sex) });
        QVERIFY(run.ScoreSubject("8", &out, &error));
        QCOMPARE(out.norm, NormStatus::NoGroup);
        QVERIFY(!out.normGroup);
        CheckStored(folder, "8", a); // norm values empty, blank count, percentages and sums in full
    }
    // A norm table that cannot be read: empty values, the rest stored.
    folder.exec("DBAshvel.mdb", "UPDATE IDE SET Jens = ? WHERE Code = '8'", { kFemale });
    folder.exec("ThemeB.skn", "ALTER TABLE BFemales RENAME COLUMN SOM TO SOMX");
    // Closes the shared connection while the run still exists, so the next call has to open it
    // again and then meets the renamed column.
    Database::close();
    QVERIFY2(run.ScoreSubject("8", &out, &error), qPrintable(error));
    QCOMPARE(out.norm, NormStatus::Unreadable);
    // The group is still reported when its table cannot be read, unlike with NoGroup, where
    // normGroup is empty.
    QCOMPARE(NormTableName(*out.normGroup), QStringLiteral("BFemales"));
    CheckStored(folder, "8", a);
}

void TestScoringRun::pairScoringStoresRawResultsOnly()
{
    TestFolder folder;
    QStringList a = Filled("2");
    // Item 11 is blank, so a full scoring would store an unanswered count of 1 in TIDE; the empty
    // last field below shows that it was not written.
    a[10] = "";
    Register(folder, "21", kMale, "30", &a);
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    QVERIFY(run.ScoreSubject("21", &out, &error, ScoringMode::RawOnly));
    QCOMPARE(out.norm, NormStatus::Skipped);
    QCOMPARE(One(folder, "DBAshvel.mdb", kIdeSql, "21"), For(a).ide);
    QCOMPARE(One(folder, "ThemeB.skn", kTideSql, "21"), QStringLiteral("||||||||||||"));
    QCOMPARE(One(folder, "ThemeB.skn", kSumSql, "21"), QStringLiteral("||||||||"));
    // The rows are created even though they stay empty. Answer is missing from the list because
    // registration already stored the answers.
    QCOMPARE(out.createdRows, QStringList({ "TIDE", "RIDE", "SUMIDE" }));
}

// The test defined below still runs: the class declaration above lists it as a slot, and QtTest
// finds slots through the meta-object.
QTEST_MAIN(TestScoringRun)
void TestScoringRun::commaDesktopStoresTheSameTexts()
{
    TestFolder folder;
    // Every norm value is its row's key, so the stored values show which row was found.
    folder.exec("ThemeB.skn",
        "UPDATE BMales SET PSY = RAW, PAR = RAW, PHOP = RAW, HOS = RAW, ANX = RAW, DEP = RAW, \"IS\" = RAW, OC = RAW, "
        "SOM = RAW, GSI = RAW, PSDI = RAW, PST = RAW2");
    // Items 1-80 answered "1".."4","0" in turn, 81-90 unanswered: PST 74, PSDI 160 / 74.
    QStringList a = Filled("");
    // The remainder gives 16 rounds of 1, 2, 3, 4, 0, a sum of 160. The 64 answers above zero and
    // the 10 blanks make PST 74.
    for (int i = 1; i <= 80; ++i)
        a[i - 1] = QString::number(i % 5);
    Register(folder, "5", kMale, "30", &a);

    // Set up after the test data is written, so that the scoring and the reading back happen under
    // the comma locale.
    CommaLocale comma;
    QVERIFY2(comma.ok(), "de_DE.UTF-8 is not available: generate it (ashvel.sh test does)");
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    QVERIFY2(run.ScoreSubject("5", &out, &error), qPrintable(error));
    QCOMPARE(out.norm, NormStatus::LookedUp);

    // Written out as literals to pin the decimal point: 160 / 74 = 2.162 must be stored as 2.16,
    // not with a comma.
    QCOMPARE(One(folder, "DBAshvel.mdb", kIdeSql, "5"),
        QStringLiteral("2.25|1.5|2.|1.77|2.1|2.33|.71|2.17|.7|1.77|74|2.16|2.43"));
    // These are the keys of the rows found, not the results themselves: OC 1.5 finds 1.47 and PSDI
    // 2.16 finds 2.15. A decimal comma in the lookup could miss the row or hit another one.
    QCOMPARE(One(folder, "ThemeB.skn", kTideSql, "5"),
        QStringLiteral("0.70|2.15|0.70|2.31|2.07|1.75|1.99|1.47|2.23|1.75|74|2.15|10"));
    const Stored e = For(a);
    QCOMPARE(One(folder, "ThemeB.skn", kRideSql, "5"), e.ride);
    QCOMPARE(One(folder, "ThemeB.skn", kSumSql, "5"), e.sumide);
}

#include "tst_scoringrun.moc"
