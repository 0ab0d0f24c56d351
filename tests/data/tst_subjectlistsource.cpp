#include <QTest>

#include "data/SubjectListSource.h"
#include "data/SubjectStore.h"
#include "support/SubjectResults.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

class TestSubjectListSource : public QObject {
    Q_OBJECT
private slots:
    void sameRowsAsTheWholeList_data();
    void sameRowsAsTheWholeList();
    void readsAWindow_data();
    void readsAWindow();
    void listTakenWhenOpened();
};

namespace {

// Codes out of order, twins, an empty and a NULL group, results in every column.
void Fill(const TestFolder& f)
{
    // The twins share code 10 and group A, so only their stored order and results tell them apart.
    // Group A is stored as 30, 10, 10, 7, which differs from its text order 10, 10, 30, 7.
    const struct {
        const char16_t* code;
        const char16_t* group; // nullptr: NULL
    } subjects[] = { { u"30", u"A" }, { u"1 0", u"B" }, { u"10", u"A" }, { u"آ", u"" }, { u"10", u"A" },
        { u"2'", nullptr }, { u"05", u"B" }, { u"7", u"A" } };
    int n = 0;
    for (const auto& s : subjects) {
        ++n;
        QVariantList binds { QString::fromUtf16(s.code),
            s.group ? QVariant(QString::fromUtf16(s.group)) : QVariant(QMetaType(QMetaType::QString)) };
        // The 13 results carry the subject and column number, so a value in the wrong place shows:
        // the first subject gets 1.0 to 1.12. Subjects 3 and 6 get a null string as their fifth
        // result instead of 3.4 and 6.4.
        for (int k = 0; k < 13; ++k)
            binds << (k == 4 && n % 3 == 0 ? QString() : u"%1.%2"_s.arg(n).arg(k));
        f.exec(u"DBAshvel.mdb"_s,
            u"INSERT INTO IDE (Code, \"Group\", SOM, OC, \"INT\", DEP, ANX, HOS, PHOB, PAR, PYS, GSI, PST, PSDI, "
            "Other) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            binds);
    }
}

QStringList Lines(const QVector<SubjectRecord>& rows)
{
    QStringList out;
    for (const SubjectRecord& r : rows) {
        QStringList fields { r.identity.code };
        for (const QString& v : r.results)
            fields << v;
        out << fields.join(u'|');
    }
    return out;
}

}

void TestSubjectListSource::sameRowsAsTheWholeList_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("group");
    QTest::newRow("every subject") << true << QString();
    QTest::newRow("group A") << false << u"A"_s;
    QTest::newRow("group B") << false << u"B"_s;
    QTest::newRow("empty group") << false << u""_s;
    QTest::newRow("nobody's group") << false << u"G"_s;
}

// Page by page, the print shows the rows it showed when it read them all at once.
void TestSubjectListSource::sameRowsAsTheWholeList()
{
    QFETCH(bool, all);
    QFETCH(QString, group);
    TestFolder f;
    Fill(f);
    QVector<SubjectRecord> whole;
    QString error;
    QVERIFY2(ListSubjectResults(all ? nullptr : &group, &whole, &error), qPrintable(error));
    SubjectListSource source;
    QVERIFY2(source.open(all ? nullptr : &group, &error), qPrintable(error));
    QCOMPARE(source.count(), whole.size());
    QVector<SubjectRecord> paged, window;
    for (int first = 0; first < source.count(); first += 3) {
        QVERIFY2(source.read(first, 3, &window, &error), qPrintable(error));
        paged += window;
    }
    QCOMPARE(Lines(paged), Lines(whole));
    if (all)
        QCOMPARE(source.count(), 8);
}

void TestSubjectListSource::readsAWindow_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("codes");
    // Group A in Code order: 10, 10 (twins in stored order), 30, 7.
    QTest::newRow("all") << 0 << 4 << QStringList { u"10"_s, u"10"_s, u"30"_s, u"7"_s };
    QTest::newRow("middle") << 1 << 2 << QStringList { u"10"_s, u"30"_s };
    QTest::newRow("past the end") << 3 << 5 << QStringList { u"7"_s };
    QTest::newRow("beyond") << 9 << 2 << QStringList {};
    // A negative start counts as 0 and the length stays 1, so one row is returned, not none.
    QTest::newRow("before the start") << -2 << 1 << QStringList { u"10"_s };
}

void TestSubjectListSource::readsAWindow()
{
    QFETCH(int, first);
    QFETCH(int, n);
    QFETCH(QStringList, codes);
    TestFolder f;
    Fill(f);
    SubjectListSource source;
    QString error;
    const QString a = u"A"_s;
    QVERIFY(source.open(&a, &error));
    QVector<SubjectRecord> rows;
    QVERIFY(source.read(first, n, &rows, &error));
    QStringList got;
    for (const SubjectRecord& r : rows)
        got << r.identity.code;
    QCOMPARE(got, codes);
}

// The list is the one of the moment it was made, texts and all: a row deleted,
// changed or added since (a new row may take a deleted row's rowid) leaves it as
// it was, and the file is free for writes while the list is held.
void TestSubjectListSource::listTakenWhenOpened()
{
    TestFolder f;
    Fill(f);
    SubjectListSource source;
    QString error;
    QVERIFY(source.open(nullptr, &error));
    QVector<SubjectRecord> before;
    QVERIFY(source.read(0, 8, &before, &error));
    // Another connection writes at once: no read of the list is left open.
    f.exec(u"DBAshvel.mdb"_s, u"DELETE FROM IDE WHERE Code = '1 0'"_s);
    f.exec(u"DBAshvel.mdb"_s, u"DELETE FROM IDE WHERE rowid = (SELECT max(rowid) FROM IDE)"_s);
    f.exec(u"DBAshvel.mdb"_s, u"INSERT INTO IDE (Code, SOM) VALUES ('99', '9.9')"_s); // the last rowid again
    f.exec(u"DBAshvel.mdb"_s, u"UPDATE IDE SET SOM = '4.44' WHERE Code = '30'"_s);
    QCOMPARE(f.query(u"DBAshvel.mdb"_s, u"SELECT max(rowid) FROM IDE"_s), QStringList { u"8"_s });
    QCOMPARE(source.count(), 8);
    QVector<SubjectRecord> rows;
    QVERIFY2(source.read(0, 8, &rows, &error), qPrintable(error));
    QCOMPARE(Lines(rows), Lines(before));
    QStringList codes;
    for (const SubjectRecord& r : rows)
        codes << r.identity.code;
    QCOMPARE(codes, (QStringList { u"30"_s, u"1 0"_s, u"10"_s, u"آ"_s, u"10"_s, u"2'"_s, u"05"_s, u"7"_s }));
    QCOMPARE(rows[0].results[0], u"1.0"_s);
    QCOMPARE(source.text(7, 1), u"8.0"_s);
    QCOMPARE(source.text(8, 0), QString());
    QCOMPARE(source.text(0, SubjectListSource::Fields), QString());
}

QTEST_MAIN(TestSubjectListSource)
#include "tst_subjectlistsource.moc"
