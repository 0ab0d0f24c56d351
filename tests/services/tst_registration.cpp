#include <QSqlDriver>
#include <QTest>

#include <sqlite3.h>

#include "data/Database.h"

#include "services/Registration.h"
#include "support/TestSupport.h"

// Which codes registration counts as taken, and the code it proposes.
class TestRegistrationCodes : public QObject {
    Q_OBJECT
private slots:
    void leftoverRowsAreTaken_data();
    void leftoverRowsAreTaken();
    void proposalReadsTheLastRowOnly();
};

namespace {
// Pages the shared connection has read from its files since the last call.
int pagesRead()
{
    const QVariant handle = Database::connection().driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(handle.data());
    int pages = 0, highest = 0;
    sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &pages, &highest, 1);
    return pages;
}
}

void TestRegistrationCodes::leftoverRowsAreTaken_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::newRow("IDE") << "DBAshvel.mdb"
                         << "IDE";
    QTest::newRow("Answer") << "DBAshvel.mdb"
                            << "Answer";
    QTest::newRow("TIDE") << "ThemeB.skn"
                          << "TIDE";
    QTest::newRow("RIDE") << "ThemeB.skn"
                          << "RIDE";
    QTest::newRow("SUMIDE") << "ThemeB.skn"
                            << "SUMIDE";
}

void TestRegistrationCodes::leftoverRowsAreTaken()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    TestFolder folder;
    for (const char* code : { "1", "2" }) {
        folder.exec("DBAshvel.mdb", "INSERT INTO IDE (Code) VALUES (?)", { code });
        folder.exec("DBAshvel.mdb", "INSERT INTO Answer (Code) VALUES (?)", { code });
    }
    // A code no subject has any more, left behind in one table.
    folder.exec(file, QStringLiteral("INSERT INTO \"%1\" (Code) VALUES ('3')").arg(table));
    QString error;
    const auto taken = [&](const char* code) { return Registration::CodeTaken(QLatin1String(code), &error); };
    QCOMPARE(taken("3").value_or(false), true);
    QCOMPARE(taken("4").value_or(true), false);
    QCOMPARE(taken("3 ").value_or(true), false);
    QCOMPARE(Registration::ProposeNextCode(&error), QStringLiteral("4"));
    QVERIFY(error.isEmpty());
}

void TestRegistrationCodes::proposalReadsTheLastRowOnly()
{
    TestFolder folder;
    // 100,000 subjects fill some hundreds of pages of IDE and its index.
    folder.exec("DBAshvel.mdb",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO IDE (Code, FName, LName) SELECT i, 'first name', 'family name' FROM n");
    Database::close();
    pagesRead(); // the files opened and their schemas read
    QString error;
    QCOMPARE(Registration::ProposeNextCode(&error), QStringLiteral("100001"));
    QVERIFY2(pagesRead() < 100, "the proposal read the table instead of its last row");
}

QTEST_MAIN(TestRegistrationCodes)
#include "tst_registration.moc"
