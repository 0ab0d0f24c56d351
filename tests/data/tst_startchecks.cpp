#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <vector>

#include "data/Database.h"
#include "support/BidiCheck.h"
#include "support/TestSupport.h"

// What the start finds in the program folder: crash leftovers and files that
// cannot be written.
class TestStartChecks : public QObject {
    Q_OBJECT
private slots:
    void superJournals_data();
    void superJournals();
    void readOnlyFound_data();
    void readOnlyFound();
    void walAtOpen_data();
    void walAtOpen();
};

namespace {
// Bytes 18 and 19 of the header: 1 for the rollback journal, 2 for WAL.
QByteArray JournalBytes(const QString& path) { return ReadAll(path).mid(18, 2); }
}

void TestStartChecks::superJournals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("journal"); // a journal of it that exists, "" for none
    QTest::addColumn<bool>("kept");
    QTest::newRow("its journals finished") << "DBAshvel.mdb-mj0A1B2C3D"
                                           << "" << false;
    QTest::newRow("nine digits, as SQLite names them now") << "DBAshvel.mdb-mjB2E091945"
                                                           << "" << false;
    QTest::newRow("lower-case digits") << "DBAshvel.mdb-mj00ff00ff"
                                       << "" << false;
    QTest::newRow("a journal still names it") << "DBAshvel.mdb-mj0A1B2C3D"
                                              << "other.db-journal" << true;
    QTest::newRow("not a super-journal name") << "DBAshvel.mdb-mjnotes!!"
                                              << "" << true;
    QTest::newRow("another file's") << "Other.mdb-mj0A1B2C3D"
                                    << "" << true;
}

void TestStartChecks::superJournals()
{
    QFETCH(QString, name);
    QFETCH(QString, journal);
    QFETCH(bool, kept);
    TestFolder folder;
    // A super-journal lists its journals by path, each ended by a zero byte.
    QFile super(folder.file(name));
    QVERIFY(super.open(QIODevice::WriteOnly));
    const QString main = folder.file("DBAshvel.mdb-journal"), themeb = folder.file("ThemeB.skn-journal");
    const QString child = journal.isEmpty() ? QString() : folder.file(journal);
    super.write(QFile::encodeName(main) + '\0' + QFile::encodeName(themeb) + '\0');
    if (!child.isEmpty())
        super.write(QFile::encodeName(child) + '\0');
    super.close();
    if (!child.isEmpty()) {
        QFile j(child);
        QVERIFY(j.open(QIODevice::WriteOnly));
        j.write(QByteArray(512, '\x11') + QFile::encodeName(super.fileName()) + QByteArray(8, '\x22'));
    }
    QString error;
    QVERIFY2(Database::check(&error), qPrintable(error));
    QCOMPARE(QFile::exists(folder.file(name)), kept);
    if (!child.isEmpty())
        QVERIFY(QFile::exists(child));
}

void TestStartChecks::readOnlyFound_data()
{
    QTest::addColumn<QStringList>("readOnly"); // in the program folder, "." the folder itself
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("folder");
    QTest::newRow("writable") << QStringList() << QStringList() << false;
    QTest::newRow("main file") << QStringList { "DBAshvel.mdb" } << QStringList { "DBAshvel.mdb" } << false;
    QTest::newRow("clinic file") << QStringList { "Theme.skn" } << QStringList { "Theme.skn" } << false;
    QTest::newRow("results file") << QStringList { "ThemeB.skn" } << QStringList { "ThemeB.skn" } << false;
    QTest::newRow("folder") << QStringList { "." }
                            << QStringList { "DBAshvel.mdb", "Theme.skn", "ThemeB.skn", "Logo.skn" } << true;
}

void TestStartChecks::readOnlyFound()
{
    QFETCH(QStringList, readOnly);
    QFETCH(QStringList, files);
    QFETCH(bool, folder);
    TestFolder dir;
    std::vector<std::unique_ptr<ReadOnlyPath>> ro;
    for (const QString& name : readOnly) {
        ro.push_back(std::make_unique<ReadOnlyPath>(QDir::cleanPath(dir.file(name))));
        if (!ro.back()->ok())
            QSKIP("this system cannot make a file read-only");
    }
    QString error;
    QVERIFY2(Database::check(&error), qPrintable(error));
    const Database::WriteCheck check = Database::checkWritable();
    QCOMPARE(check.folderReadOnly, folder);
    QCOMPARE(check.readOnlyFiles, files);
    QCOMPARE(check.allWritable(), files.isEmpty());
    Database::close();
    // Nothing was changed by looking: the folder holds what it held.
    ro.clear();
    QCOMPARE(QDir(dir.path()).entryList({ "*-journal", ".write-check*" }, QDir::Files | QDir::Hidden), QStringList());
}

void TestStartChecks::walAtOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table"); // one of its tables, given rows in the log
    QTest::addColumn<bool>("heldOpen"); // another connection keeps it open in WAL
    QTest::newRow("main file, rows in its log") << "DBAshvel.mdb"
                                                << "IDE" << false;
    QTest::newRow("results file, rows in its log") << "ThemeB.skn"
                                                   << "TIDE" << false;
    QTest::newRow("main file held open") << "DBAshvel.mdb"
                                         << "IDE" << true;
}

// A file some other tool left in WAL mode: brought back to the rollback journal with
// every row of its log, or refused with a message naming it while that cannot be done.
void TestStartChecks::walAtOpen()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(bool, heldOpen);
    TestFolder folder;
    const QString path = folder.file(file);
    const QString name = QStringLiteral("wal-writer");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("PRAGMA journal_mode = WAL") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec("PRAGMA wal_autocheckpoint = 0"));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 (Code) VALUES ('in the log')").arg(table)));
        q.finish();
        // The rows stand only in the log while the file is left as a crash leaves it.
        QFile::copy(path, path + ".main");
        QFile::copy(path + "-wal", path + ".wal");
        if (!heldOpen) {
            other.close();
            QFile::remove(path);
            QFile::rename(path + ".main", path);
            QFile::rename(path + ".wal", path + "-wal");
            QFile::remove(path + "-shm");
            QCOMPARE(JournalBytes(path), QByteArray("\x02\x02"));
        } else {
            QVERIFY(q.exec("BEGIN") && q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next());
        }
        QString error;
        const bool ok = Database::check(&error);
        if (heldOpen) {
            QVERIFY(!ok);
            QVERIFY2(error.contains(file), qPrintable(error));
            // The file name set apart; SQLite's words only on their own line.
            QVERIFY2(HoldsIsolatedPath(error, file), qPrintable(error));
            QCOMPARE(LatinOutsideIsolates(error), QString());
            q.exec("ROLLBACK");
            other.close();
        } else {
            QVERIFY2(ok, qPrintable(error));
        }
    }
    QSqlDatabase::removeDatabase(name);
    Database::close();
    QFile::remove(path + ".main");
    QFile::remove(path + ".wal");
    if (heldOpen)
        return;
    QCOMPARE(JournalBytes(path), QByteArray("\x01\x01"));
    QVERIFY(!QFile::exists(path + "-wal"));
    QVERIFY(!QFile::exists(path + "-shm"));
    QCOMPARE(folder.query(file, QStringLiteral("SELECT Code FROM %1").arg(table)), QStringList { "in the log" });
}

QTEST_MAIN(TestStartChecks)
#include "tst_startchecks.moc"
