#include <QTest>

#include "data/Database.h"
#include "data/SubjectStore.h"
#include "support/SubjectResults.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

class TestSubjectStore : public QObject {
    Q_OBJECT
private slots:
    void listInCodeOrder();
    void pagesFollowOneAnother_data();
    void pagesFollowOneAnother();
    void searchesMatchWholeText_data();
    void searchesMatchWholeText();
    void entriesFollowTheOrderGiven();
    void resultsForThePrint();
    void deleteTakesAllFiveRows();
    void deleteOfUnknownCodeTouchesNothing_data();
    void deleteOfUnknownCodeTouchesNothing();
    void failedDeleteKeepsAllFive();
    void deleteTakesTheFirstOfTwins();
};

static void addIde(const TestFolder& f, const QString& code, const QString& first = {}, const QString& last = {},
    const QString& group = {}, const QString& som = {})
{
    f.exec(u"DBAshvel.mdb"_s, u"INSERT INTO IDE (Code, FName, LName, \"Group\", SOM) VALUES (?, ?, ?, ?, ?)"_s,
        { code, first, last, group, som });
}

// A registered and scored subject: a row in each of the five tables.
static void addSubject(const TestFolder& f, const QString& code, const QString& group = u"A"_s)
{
    // addSubjectRowsBesideIde() adds the other four rows under the same code; without this IDE row
    // remove() would report the subject as not found.
    addIde(f, code, u"نام"_s, u"خانواده"_s, group);
    addSubjectRowsBesideIde(f, code);
}

// On failure the error text comes back as the only element, so the caller's QCOMPARE fails and
// prints it.
static QStringList codesOf(SubjectStore& store, const QVector<qint64>& rowids)
{
    QVector<SubjectListEntry> entries;
    QString error;
    if (!store.readEntries(rowids, &entries, &error))
        return { error };
    QStringList codes;
    for (const SubjectListEntry& e : entries)
        codes << e.code;
    return codes;
}

void TestSubjectStore::listInCodeOrder()
{
    TestFolder f;
    // Text order differs from number order here: "1 0" comes before "10" because a blank sorts
    // below the digit 0, and "10" comes before "2'" because 1 sorts below 2.
    for (const QString& c : { u"30"_s, u"1 0"_s, u"آ"_s, u"10"_s, u"2'"_s, u"10"_s })
        addIde(f, c);
    SubjectStore store;
    QVector<qint64> rowids;
    QString error;
    QVERIFY2(store.listOrder(SubjectSearch::All, {}, &rowids, &error), qPrintable(error));
    // Codes compare as text; twins keep their stored order.
    QCOMPARE(codesOf(store, rowids), (QStringList { u"1 0"_s, u"10"_s, u"10"_s, u"2'"_s, u"30"_s, u"آ"_s }));
    QVERIFY(rowids[1] < rowids[2]);
}

void TestSubjectStore::pagesFollowOneAnother_data()
{
    QTest::addColumn<int>("limit");
    // Eleven rows are read: a limit of 1 needs eleven full pages and an empty one to stop, 3 ends
    // on a page of two, and 100 takes everything in one short page.
    for (int limit : { 1, 2, 3, 7, 100 })
        QTest::addRow("%d a page", limit) << limit;
}

// The pages, each read after the last row of the one before, are the whole list in order.
void TestSubjectStore::pagesFollowOneAnother()
{
    QFETCH(int, limit);
    TestFolder f;
    for (const QString& c : { u"30"_s, u"1 0"_s, u"آ"_s, u"10"_s, u"2'"_s, u"10"_s, u""_s, u"10"_s })
        addIde(f, c, u"نام "_s + c);
    // Codes that are NULL sort before every text, twins among them too.
    f.exec(u"DBAshvel.mdb"_s, u"INSERT INTO IDE (FName) VALUES ('n1')"_s);
    addIde(f, u"0"_s);
    f.exec(u"DBAshvel.mdb"_s, u"INSERT INTO IDE (FName) VALUES ('n2')"_s);
    SubjectStore store;
    QVector<qint64> order;
    QString error;
    QVERIFY2(store.listOrder(SubjectSearch::All, {}, &order, &error), qPrintable(error));
    QVector<SubjectListEntry> entries;
    QVERIFY(store.readEntries(order, &entries, &error));

    QVector<qint64> paged;
    QStringList names;
    QVector<SubjectListEntry> page;
    const SubjectListEntry* after = nullptr;
    SubjectListEntry last;
    for (int guard = 0; guard < 100; ++guard) {
        QVERIFY2(store.listPage(after, limit, &page, &error), qPrintable(error));
        QVERIFY(page.size() <= limit);
        for (const SubjectListEntry& e : std::as_const(page)) {
            paged << e.rowid;
            names << e.firstName;
        }
        if (page.size() < limit)
            break;
        last = page.last();
        after = &last;
    }
    QCOMPARE(paged, order);
    QCOMPARE(paged.size(), 11);
    // Pages read by their place, from the start and from the end, are the same list.
    QVector<qint64> byPlace, fromEnd;
    for (int offset = 0; offset < order.size(); offset += limit) {
        QVERIFY2(store.listPageAt(offset, limit, &page, &error), qPrintable(error));
        for (const SubjectListEntry& e : std::as_const(page))
            byPlace << e.rowid;
        const int size = std::min(limit, int(order.size()) - offset);
        QVERIFY2(store.listPageAt(int(order.size()) - offset - size, size, &page, &error, true), qPrintable(error));
        QCOMPARE(page.size(), size);
        for (const SubjectListEntry& e : std::as_const(page))
            fromEnd << e.rowid;
    }
    QCOMPARE(byPlace, order);
    QCOMPARE(fromEnd, order);
    int count = 0;
    QVERIFY(store.countAll(&count, &error));
    QCOMPARE(count, 11);
    QCOMPARE(names.mid(0, 2), (QStringList { u"n1"_s, u"n2"_s }));
    QStringList codes;
    for (const SubjectListEntry& e : std::as_const(entries))
        codes << e.code;
    QCOMPARE(
        codes.mid(2), (QStringList { u""_s, u"0"_s, u"1 0"_s, u"10"_s, u"10"_s, u"10"_s, u"2'"_s, u"30"_s, u"آ"_s }));
}

void TestSubjectStore::searchesMatchWholeText_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    const auto L = int(SubjectSearch::LastName), F = int(SubjectSearch::FirstName), G = int(SubjectSearch::Group);
    QTest::newRow("surname") << L << u"احمدي"_s << QStringList { u"1"_s, u"3"_s };
    QTest::newRow("first letters only") << L << u"احم"_s << QStringList {};
    QTest::newRow("trailing blank") << L << u"احمدي "_s << QStringList {};
    QTest::newRow("quote") << L << u"O'Neil"_s << QStringList { u"2"_s };
    QTest::newRow("quote-free twin") << L << u"ONeil"_s << QStringList {};
    QTest::newRow("blank inside") << F << u"علي رضا"_s << QStringList { u"3"_s };
    QTest::newRow("empty text finds empty names") << F << QString() << QStringList { u"4"_s };
    QTest::newRow("group") << G << u"B"_s << QStringList { u"2"_s, u"4"_s };
    QTest::newRow("group by case") << G << u"b"_s << QStringList {};
    QTest::newRow("typed group nobody has") << G << u"Z"_s << QStringList {};
}

void TestSubjectStore::searchesMatchWholeText()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    TestFolder f;
    // The subjects are stored as 3, 2, 1, so a surname search that returns 1, 3 also shows that
    // matches come in code order.
    addIde(f, u"3"_s, u"علي رضا"_s, u"احمدي"_s, u"A"_s);
    addIde(f, u"2"_s, u"ماري"_s, u"O'Neil"_s, u"B"_s);
    addIde(f, u"1"_s, u"سارا"_s, u"احمدي"_s, u"A"_s);
    f.exec(u"DBAshvel.mdb"_s, u"INSERT INTO IDE (Code, LName, \"Group\") VALUES ('4', 'x', 'B')"_s); // FName NULL
    SubjectStore store;
    QVector<qint64> rowids;
    QString error;
    QVERIFY2(store.listOrder(SubjectSearch(by), text, &rowids, &error), qPrintable(error));
    QCOMPARE(codesOf(store, rowids), codes);
}

void TestSubjectStore::entriesFollowTheOrderGiven()
{
    TestFolder f;
    addIde(f, u"1"_s, u"سارا"_s, u"احمدي"_s, u"C"_s);
    addIde(f, u"2"_s, u"ماري"_s, u"O'Neil"_s, u"B"_s);
    SubjectStore store;
    QVector<SubjectListEntry> entries;
    QString error;
    // In a fresh table the rowids are 1 and 2 in the order of adding. The unknown rowid 999 keeps
    // its place as an empty entry, so results line up with the rowids asked for.
    QVERIFY(store.readEntries({ 2, 999, 1 }, &entries, &error));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].lastName, u"O'Neil"_s);
    QCOMPARE(entries[1].code, QString()); // gone
    QCOMPARE(entries[2].firstName, u"سارا"_s);
    QCOMPARE(entries[2].group, u"C"_s);
}

void TestSubjectStore::resultsForThePrint()
{
    TestFolder f;
    addIde(f, u"9"_s, {}, {}, u"A"_s, u"1.5"_s);
    addIde(f, u"5"_s, {}, {}, u"B"_s, u"0.25"_s);
    addIde(f, u"7"_s, {}, {}, u"A"_s);
    QVector<SubjectRecord> rows;
    QString error;
    const QString a = u"A"_s;
    QVERIFY(ListSubjectResults(&a, &rows, &error));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].identity.code, u"7"_s);
    QCOMPARE(rows[1].identity.code, u"9"_s);
    QCOMPARE(rows[1].results[0], u"1.5"_s);
    QVERIFY(ListSubjectResults(nullptr, &rows, &error));
    QStringList all;
    for (const SubjectRecord& r : rows)
        all << r.identity.code;
    QCOMPARE(all, (QStringList { u"9"_s, u"5"_s, u"7"_s })); // stored order
}

void TestSubjectStore::deleteTakesAllFiveRows()
{
    TestFolder f;
    addSubject(f, u"12'3"_s);
    // Code 12 is the beginning of 12'3, so a loose match or a badly quoted code would show in its
    // row count.
    addSubject(f, u"12"_s);
    QCOMPARE(subjectRowCount(f, u"12'3"_s), 5);
    bool found = false;
    QString error;
    QVERIFY2(SubjectStore().remove(u"12'3"_s, &found, &error), qPrintable(error));
    QVERIFY(found);
    QCOMPARE(subjectRowCount(f, u"12'3"_s), 0);
    QCOMPARE(subjectRowCount(f, u"12"_s), 5);

    // Registered, never scored: IDE and Answer only, and no word about the rest.
    addIde(f, u"ن1"_s);
    f.exec(u"DBAshvel.mdb"_s, u"INSERT INTO Answer (Code) VALUES (?)"_s, { u"ن1"_s });
    QVERIFY(SubjectStore().remove(u"ن1"_s, &found, &error));
    QVERIFY(found);
    QCOMPARE(subjectRowCount(f, u"ن1"_s), 0);
}

void TestSubjectStore::deleteOfUnknownCodeTouchesNothing_data()
{
    QTest::addColumn<QString>("asked");
    QTest::newRow("leading blank") << u" 12"_s;
    QTest::newRow("trailing blank") << u"12 "_s;
    QTest::newRow("quote") << u"12'"_s;
    QTest::newRow("injection") << u"12' OR '1'='1"_s;
    QTest::newRow("leftovers without IDE") << u"77"_s;
}

void TestSubjectStore::deleteOfUnknownCodeTouchesNothing()
{
    QFETCH(QString, asked);
    TestFolder f;
    addSubject(f, u"12"_s);
    addSubjectRowsBesideIde(f, u"77"_s);
    // Starting from true proves that remove() writes the flag itself. An unknown code gives a
    // false flag with a true return; it is not an error.
    bool found = true;
    QString error;
    QVERIFY2(SubjectStore().remove(asked, &found, &error), qPrintable(error));
    QVERIFY(!found);
    QCOMPARE(subjectRowCount(f, u"12"_s), 5);
    QCOMPARE(subjectRowCount(f, u"77"_s), 4);
}

void TestSubjectStore::failedDeleteKeepsAllFive()
{
    TestFolder f;
    addSubject(f, u"40"_s);
    // Fails on the fourth table, after three rows in two files are gone.
    f.exec(u"ThemeB.skn"_s, u"CREATE TRIGGER no_delete BEFORE DELETE ON RIDE BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    bool found = false;
    QString error;
    QVERIFY(!SubjectStore().remove(u"40"_s, &found, &error));
    // The trigger's own text must reach error, so that the cause of a failed delete is passed on.
    QVERIFY(error.contains(u"kept"_s));
    // The connection is closed before counting, so the five rows must be there without any state
    // it still held.
    Database::close();
    QCOMPARE(subjectRowCount(f, u"40"_s), 5);
    QVERIFY(Database::connection().isValid()); // nothing left half-written or locked
    f.exec(u"ThemeB.skn"_s, u"DROP TRIGGER no_delete"_s);
    // The same delete goes through once the trigger is gone, so the failed attempt blocks nothing
    // after it.
    QVERIFY2(SubjectStore().remove(u"40"_s, &found, &error), qPrintable(error));
    QCOMPARE(subjectRowCount(f, u"40"_s), 0);
}

void TestSubjectStore::deleteTakesTheFirstOfTwins()
{
    TestFolder f;
    addIde(f, u"5"_s, u"اول"_s);
    addIde(f, u"5"_s, u"دوم"_s);
    bool found = false;
    QString error;
    QVERIFY(SubjectStore().remove(u"5"_s, &found, &error));
    // Twins are removed one at a time: the row added first goes, and the later one remains under
    // the same code.
    QCOMPARE(f.query(u"DBAshvel.mdb"_s, u"SELECT FName FROM IDE WHERE Code = '5'"_s), QStringList { u"دوم"_s });
}

QTEST_MAIN(TestSubjectStore)
#include "tst_subjectstore.moc"
