#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <unistd.h>

#include "core/Reason.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "services/Backup.h"
#include "support/BackupFixtures.h"
#include "support/BidiCheck.h"
#include "support/DurableSteps.h"
#include "support/SmallDisk.h"
#include "support/SqliteFaults.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace {
QByteArray Bytes(qint64 size, int seed = 1)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 17 + i / 4093) & 0xff);
    return b;
}

QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\..*\\.[A-Za-z0-9]{6}$"));
}

// Makes a database file that a restore must refuse.
QString MakeBad(const TestFolder& f, const QString& kind)
{
    const QString p = f.file("Back/bad-" + kind + ".mdbB");
    if (kind == "text") {
        WriteFile(p, "just some text, not a database at all");
    } else if (kind == "no QU") {
        QFile::copy(f.file("DBAshvel.mdb"), p);
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mkbad");
        db.setDatabaseName(p);
        db.open();
        QSqlQuery(db).exec("DROP TABLE QU");
        db.close();
        db = {};
        QSqlDatabase::removeDatabase("mkbad");
    } else if (kind == "damaged") {
        QByteArray b = ReadAll(f.file("DBAshvel.mdb"));
        for (int i = 1024 + 8; i < b.size(); i += 7)
            b[i] = char(0xA5);
        WriteFile(p, b);
    }
    return p;
}

// A copy of a database file in WAL mode whose new rows stand only in its log, as a
// tool killed (or still running) leaves it.
void WalCopy(const QString& source, const QString& destination, const QString& sql)
{
    const QString name = QStringLiteral("wal-maker");
    QFile::copy(source, destination + ".tmp");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(destination + ".tmp");
        if (!db.open())
            qFatal("cannot open the WAL copy");
        QSqlQuery q(db);
        q.exec("PRAGMA journal_mode = WAL");
        q.exec("PRAGMA wal_autocheckpoint = 0");
        if (!q.exec(sql))
            qFatal("%s", qPrintable(q.lastError().text()));
        q.finish();
        QFile::copy(destination + ".tmp", destination);
        QFile::copy(destination + ".tmp-wal", destination + "-wal");
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    for (const char* suffix : { ".tmp", ".tmp-wal", ".tmp-shm" })
        QFile::remove(destination + suffix);
}

// A restore as the window runs it: the chosen file inspected once, then restored.
Backup::RestoreResult Restore(const QString& folder, const QString& path, const Backup::Yield& yield = {})
{
    return Backup::restore(folder, Backup::inspect(folder, path), yield);
}

QStringList Column(const QString& path, const QString& sql)
{
    QStringList out;
    const QString name = QStringLiteral("probe-column");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

void Exec(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("exec-on");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}
}

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void backupFailureSaysWhyInPersian_data();
    void backupFailureSaysWhyInPersian();
    void backupWithCompanion();
    void backupSkipsAnOpenWriteTransaction();
    void backupFailsInsideTheProgramsOwnWrite();
    void backupIsOneSnapshot_data();
    void backupIsOneSnapshot();
    void backupFromAReadOnlyFolder();
    void backupOntoItselfChangesNothing();
    void backupRefusesProgramFiles();
    void backFolderIsMade();
    void restoreWithCompanion();
    void restoreWithoutCompanion();
    void restoreRefuses_data();
    void restoreRefuses();
    void restoreForeignPairs_data();
    void restoreForeignPairs();
    void restoreOfItselfChangesNothing();
    void restoreRefusedWhileAnotherConnectionReads();
    void killedAtEveryStep_data();
    void killedAtEveryStep();
    void killedMidway_data();
    void killedMidway();
    void damagedDatabaseKeepsTheGoodBackup();
    void backupThroughALink_data();
    void backupThroughALink();
    void backupWithTheProgramsDiskFull();
    void longNames_data();
    void longNames();
    void readErrorsOnTheChosenBackup();
    void fullDiskDuringRestore();
    void keptPairFindsNoRoom();
    void restoreTrueAfterItsCommitPoint();
    void backupTrueAfterItsCommitPoint();
};

void TestBackup::backupFailureSaysWhyInPersian_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("named"); // the reason names the destination
    QTest::addColumn<int>("systemError"); // 0: the program's own reason alone
    QTest::newRow("folder missing") << u"no such folder/x.mdbB"_s << true << ENOENT;
    QTest::newRow("a folder") << u"Back"_s << true << 0;
    QTest::newRow("a program file") << u"ThemeB.skn"_s << false << 0;
}

void TestBackup::backupFailureSaysWhyInPersian()
{
    QFETCH(QString, destination);
    QFETCH(bool, named);
    QFETCH(int, systemError);
    TestFolder f;
    AddSubject(f, "101");
    const QString path = f.file(destination);
    QString error;
    QVERIFY(!Backup::backup(f.path(), path, &error));
    QCOMPARE(LatinOutsideIsolates(error), QString());
    QCOMPARE(HoldsIsolatedPath(error, path), named);
    if (systemError)
        QVERIFY2(HoldsDetailLine(error, QString::fromLocal8Bit(std::strerror(systemError))), qPrintable(error));
    else
        QVERIFY(!error.contains(u'\n'));
}

void TestBackup::backupWithCompanion()
{
    TestFolder f;
    AddSubject(f, "101");
    QVERIFY(Backup::ensureBackFolder(f.path(), nullptr));
    const QString dst = f.file(QStringLiteral(u"Back/Ashvel  در تاريخ1405.9.28 ساعت)8.05).mdbB"));
    WriteFile(dst, Bytes(3000000)); // an older, longer backup of that name
    QString error;
    QVERIFY2(Backup::backup(f.path(), dst, &error), qPrintable(error));
    QCOMPARE(TableRows(dst), TableRows(f.file("DBAshvel.mdb")));
    QCOMPARE(TableRows(Backup::companionPath(dst)), TableRows(f.file("ThemeB.skn")));
    QCOMPARE(Codes(dst), QStringList { "101" });
    // One id in both copies, none in the live files.
    QVERIFY(!BackupIdOf(dst).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(dst)), BackupIdOf(dst));
    QCOMPARE(BackupIdOf(f.file("DBAshvel.mdb")), QString());
    QCOMPARE(Leftovers(f.file("Back")), QStringList());
    QVERIFY(!QFile::exists(f.file(".backup-pending")));
}

void TestBackup::backupSkipsAnOpenWriteTransaction()
{
    TestFolder f;
    AddSubject(f, "101");
    const QString name = QStringLiteral("another-writer");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
        other.setDatabaseName(f.file("DBAshvel.mdb"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("BEGIN IMMEDIATE"));
        QVERIFY(q.exec("INSERT INTO IDE (Code) VALUES ('202')"));
        const QString dst = f.file("mid-write.mdbB");
        QString error;
        QVERIFY2(Backup::backup(f.path(), dst, &error), qPrintable(error));
        QCOMPARE(Codes(dst), QStringList { "101" });
        QVERIFY(q.exec("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The program's own connection cannot read its committed state while it writes:
// the backup fails and leaves nothing.
void TestBackup::backupFailsInsideTheProgramsOwnWrite()
{
    TestFolder f;
    AddSubject(f, "101");
    QSqlDatabase db = Database::connection();
    QVERIFY(db.isValid());
    Transaction t;
    QVERIFY(t.isActive());
    QSqlQuery q(db);
    QVERIFY(q.exec("INSERT INTO main.IDE (Code) VALUES ('202')"));
    const QString dst = f.file("Back/mid-write.mdbB");
    QString error;
    QVERIFY(!Backup::backup(f.path(), dst, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(LatinOutsideIsolates(error), QString());
    QVERIFY(!QFile::exists(dst));
    QVERIFY(!QFile::exists(Backup::companionPath(dst)));
    QCOMPARE(Leftovers(f.file("Back")), QStringList());
    QVERIFY(!QFile::exists(f.file(".backup-pending")));
    QVERIFY(t.commit());
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), (QStringList { "101", "202" }));
}

void TestBackup::backupIsOneSnapshot_data()
{
    QTest::addColumn<bool>("ownConnection");
    QTest::newRow("another connection writes meanwhile") << false;
    QTest::newRow("a window writes on the program's connection") << true;
}

// Between the steps of the copy the window is served, yet nothing written meanwhile
// reaches either copy: both are one snapshot. A write begun on the program's own
// connection cannot wait for the copy: then the backup fails and leaves nothing.
void TestBackup::backupIsOneSnapshot()
{
    QFETCH(bool, ownConnection);
    TestFolder f;
    AddSubject(f, "101");
    AddItems(f, 2000, 2000); // several steps
    const QString name = QStringLiteral("window-writer");
    int tries = 0, written = 0;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
        other.setDatabaseName(f.file("DBAshvel.mdb"));
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(other.open());
        QSqlQuery(other).exec(QStringLiteral("ATTACH '%1' AS themeb").arg(f.file("ThemeB.skn")));
        const QString dst = f.file("Back/snapshot.mdbB");
        QString error;
        const bool ok = Backup::backup(f.path(), dst, &error, [&] {
            const QString code = QString::number(1000 + ++tries);
            if (ownConnection) {
                // A window's own transaction cannot begin inside the copy's...
                {
                    Transaction t;
                    if (t.isActive())
                        written += t.commit();
                }
                // ...and a statement of its own, without one, runs inside it.
                if (tries == 1) {
                    QSqlQuery q(Database::connection());
                    q.exec(QStringLiteral("INSERT INTO main.IDE (Code) VALUES ('%1')").arg(code));
                }
                return;
            }
            QSqlQuery q(other);
            if (q.exec("BEGIN IMMEDIATE")) {
                q.exec(QStringLiteral("INSERT INTO main.IDE (Code) VALUES ('%1')").arg(code));
                q.exec(QStringLiteral("INSERT INTO themeb.TIDE (Code) VALUES ('%1')").arg(code));
                written += q.exec("COMMIT");
                q.exec("ROLLBACK");
            }
        });
        QCOMPARE(written, 0);
        if (ownConnection) {
            QVERIFY(!ok);
            QVERIFY(!error.isEmpty());
            QVERIFY(!QFile::exists(dst));
            QVERIFY(!QFile::exists(Backup::companionPath(dst)));
            QCOMPARE(Leftovers(f.file("Back")), QStringList());
        } else {
            QVERIFY2(ok, qPrintable(error));
            QVERIFY(tries > 4);
            QCOMPARE(Codes(dst), QStringList { "101" });
            QCOMPARE(TableRows(Backup::companionPath(dst)), TableRows(f.file("ThemeB.skn")));
            QCOMPARE(TableRows(dst), TableRows(f.file("DBAshvel.mdb")));
        }
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    // The window's statement was not lost with the failed backup.
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), ownConnection ? (QStringList { "101", "1001" }) : QStringList { "101" });
}

// A program folder opened only for reading can still be backed up.
void TestBackup::backupFromAReadOnlyFolder()
{
    TestFolder f;
    AddSubject(f, "101");
    const QString dst = f.file("Back/read-only.mdbB");
    ReadOnlyPath ro(f.path());
    if (!ro.ok())
        QSKIP("this system cannot make a folder read-only");
    QString error;
    QVERIFY2(Backup::backup(f.path(), dst, &error), qPrintable(error));
    QCOMPARE(Codes(dst), QStringList { "101" });
    QVERIFY(!BackupIdOf(dst).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(dst)), BackupIdOf(dst));
}

void TestBackup::backupOntoItselfChangesNothing()
{
    TestFolder f;
    const QByteArray before = ReadAll(f.file("DBAshvel.mdb"));
    QString error;
    QVERIFY(Backup::backup(f.path(), f.file("DBAshvel.mdb"), &error));
    QVERIFY(Backup::backup(f.path(), f.file("./Back/../DBAshvel.mdb"), &error) || !QDir(f.file("Back")).exists());
    QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), before);
    QVERIFY(!QFile::exists(f.file("DBAshvel.mdb.skn")));
}

void TestBackup::backupRefusesProgramFiles()
{
    TestFolder f;
    const QByteArray before = ReadAll(f.file("ThemeB.skn"));
    QString error;
    QVERIFY(!Backup::backup(f.path(), f.file("ThemeB.skn"), &error));
    QVERIFY(!Backup::backup(f.path(), f.file("ThemeB"), &error)); // its companion would be ThemeB.skn
    QCOMPARE(ReadAll(f.file("ThemeB.skn")), before);
}

void TestBackup::backFolderIsMade()
{
    TestFolder f;
    QDir(f.path()).rmdir("Back");
    QVERIFY(Backup::ensureBackFolder(f.path(), nullptr));
    QVERIFY(QFileInfo(f.file("Back")).isDir());
    QVERIFY(Backup::ensureBackFolder(f.path(), nullptr));
}

void TestBackup::restoreWithCompanion()
{
    TestFolder f;
    AddSubject(f, "101");
    QVERIFY(Backup::ensureBackFolder(f.path(), nullptr));
    const QString bak = f.file("Back/one.mdbB");
    QVERIFY(Backup::backup(f.path(), bak, nullptr));
    AddSubject(f, "202");
    QVERIFY(Database::connection().isValid()); // the program's own connection is open
    const QStringList mainBefore = TableRows(f.file("DBAshvel.mdb"));
    const QStringList resultsBefore = TableRows(f.file("ThemeB.skn"));
    const Backup::RestoreResult r = Restore(f.path(), bak);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.companionRestored);
    QCOMPARE(TableRows(f.file("DBAshvel.mdb")), TableRows(bak));
    QCOMPARE(TableRows(f.file("ThemeB.skn")), TableRows(Backup::companionPath(bak)));
    QCOMPARE(TableRows(r.keptMain), mainBefore);
    QCOMPARE(TableRows(r.keptCompanion), resultsBefore);
    QCOMPARE(BackupIdOf(r.keptCompanion), BackupIdOf(r.keptMain));
    QVERIFY(r.keptMain.startsWith(f.file("Back/")));
    QCOMPARE(f.query("ThemeB.skn", "SELECT Code FROM TIDE"), QStringList { "101" });
    QCOMPARE(Leftovers(f.path()), QStringList());
    // The program opens the restored files afresh.
    QVERIFY(Database::connection().isValid());
}

void TestBackup::restoreWithoutCompanion()
{
    TestFolder f;
    AddSubject(f, "101");
    const QString bak = f.file("Back/one.mdbB");
    QVERIFY(Backup::backup(f.path(), bak, nullptr));
    QFile::remove(Backup::companionPath(bak));
    AddSubject(f, "202");
    const Backup::Inspection ins = Backup::inspect(f.path(), bak);
    QVERIFY(ins.ok());
    QVERIFY(!ins.hasCompanion);
    f.exec("ThemeB.skn", "UPDATE TIDE SET Tafsir = 'the interpretation of 101 as it was'");
    for (const char* table : { "RIDE", "SUMIDE" })
        f.exec("ThemeB.skn", QStringLiteral("INSERT INTO %1 (Code) VALUES ('202')").arg(table));
    const QStringList resultsBefore = TableRows(f.file("ThemeB.skn"));
    const Backup::RestoreResult r = Restore(f.path(), bak);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!r.companionRestored);
    QVERIFY(r.resultsSetAside);
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), QStringList { "101" });
    // No result, norm value or interpretation is left beside a subject it was not
    // computed for: the live results went, and stay in the pair kept before.
    for (const char* table : { "TIDE", "RIDE", "SUMIDE" })
        QCOMPARE(f.query("ThemeB.skn", QStringLiteral("SELECT count(*) FROM %1").arg(table)), QStringList { "0" });
    QCOMPARE(TableRows(r.keptCompanion), resultsBefore);
    // The norm tables are the clinic's, no one subject's: they stay.
    const QStringList norms = f.query("ThemeB.skn",
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN ('TIDE', 'RIDE', 'SUMIDE') ORDER BY name");
    QVERIFY(!norms.isEmpty());
    for (const QString& t : norms)
        QCOMPARE(f.query("ThemeB.skn", QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)),
            Column(r.keptCompanion, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)));
}

void TestBackup::restoreRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("refusal");
    QTest::newRow("missing") << "missing" << int(Backup::Refusal::Missing);
    QTest::newRow("text file") << "text" << int(Backup::Refusal::NotDatabase);
    QTest::newRow("no QU table") << "no QU" << int(Backup::Refusal::WrongShape);
    QTest::newRow("damaged") << "damaged" << int(Backup::Refusal::Damaged);
    QTest::newRow("damaged companion") << "companion" << int(Backup::Refusal::CompanionDamaged);
}

void TestBackup::restoreRefuses()
{
    QFETCH(QString, kind);
    QFETCH(int, refusal);
    TestFolder f;
    AddSubject(f, "101");
    AddItems(f, 300, 200); // pages enough for damage to land in a table
    QString bad = MakeBad(f, kind);
    if (kind == "companion") {
        bad = f.file("Back/good.mdbB");
        QVERIFY(Backup::backup(f.path(), bad, nullptr));
        WriteFile(Backup::companionPath(bad), "not a database");
    }
    const QByteArray mainBefore = ReadAll(f.file("DBAshvel.mdb"));
    const QByteArray resultsBefore = ReadAll(f.file("ThemeB.skn"));
    const Backup::RestoreResult r = Restore(f.path(), bad);
    QVERIFY(!r.ok);
    QCOMPARE(int(r.refusal), refusal);
    QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), mainBefore);
    QCOMPARE(ReadAll(f.file("ThemeB.skn")), resultsBefore);
    QCOMPARE(QDir(f.file("Back")).entryList({ "Before*" }, QDir::Files), QStringList());
}

void TestBackup::restoreForeignPairs_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("refusal"); // None: restored
    QTest::newRow("both files in WAL, rows in their logs") << "wal" << int(Backup::Refusal::None);
    QTest::newRow("results of another backup") << "other companion" << int(Backup::Refusal::CompanionOfAnotherBackup);
    QTest::newRow("results without a backup id") << "plain companion" << int(Backup::Refusal::CompanionOfAnotherBackup);
    QTest::newRow("results a link to the live file") << "linked companion" << int(Backup::Refusal::ProgramFile);
    QTest::newRow("backup a link to the live file") << "linked main" << int(Backup::Refusal::ProgramFile);
    QTest::newRow("right tables, wrong columns") << "wrong columns" << int(Backup::Refusal::WrongShape);
    QTest::newRow("a column missing") << "column missing" << int(Backup::Refusal::WrongShape);
    QTest::newRow("results with wrong columns") << "companion columns" << int(Backup::Refusal::CompanionDamaged);
    QTest::newRow("triggers and views") << "triggers" << int(Backup::Refusal::None);
}

// Backups made or mixed by hand and by other tools: each restored whole or refused,
// and a refusal leaves the live files byte for byte as they were.
void TestBackup::restoreForeignPairs()
{
    QFETCH(QString, kind);
    QFETCH(int, refusal);
    TestFolder f;
    AddSubject(f, "old");
    const QString made = f.file("Back/new.mdbB");
    QString other = f.file("Back/other.mdbB");
    {
        TestFolder second;
        AddSubject(second, "new");
        QVERIFY(Backup::backup(second.path(), made, nullptr));
        AddSubject(second, "newer");
        QVERIFY(Backup::backup(second.path(), other, nullptr));
    }
    ProgramFolder::setPath(f.path());
    QString bak = made;
    const QString companion = Backup::companionPath(made);
    QStringList mainRows = TableRows(made), resultRows = TableRows(companion);
    if (kind == "wal") {
        bak = f.file("Back/wal.mdbB");
        WalCopy(made, bak, "INSERT INTO IDE (Code) VALUES ('logged')");
        WalCopy(companion, Backup::companionPath(bak), "INSERT INTO TIDE (Code) VALUES ('logged')");
        QVERIFY(QFileInfo(bak + "-wal").size() > 0);
        // After the table's last row: the rows are listed table by table.
        const auto after = [](QStringList& rows, const QString& table, const QString& row) {
            qsizetype at = rows.size();
            while (at > 0 && !rows[at - 1].startsWith(table + u'|'))
                --at;
            rows.insert(at, row);
        };
        after(mainRows, "IDE", "IDE|logged" + QString("|").repeated(22));
        after(resultRows, "TIDE", "TIDE|logged" + QString("|").repeated(15));
    } else if (kind == "other companion") {
        QFile::remove(companion);
        QFile::copy(Backup::companionPath(other), companion);
    } else if (kind == "plain companion") {
        QFile::remove(companion);
        QFile::copy(f.file("ThemeB.skn"), companion);
    } else if (kind == "linked companion") {
        QFile::remove(companion);
        QVERIFY(QFile::link(f.file("ThemeB.skn"), companion));
    } else if (kind == "linked main") {
        bak = f.file("Back/link.mdbB");
        QVERIFY(QFile::link(f.file("DBAshvel.mdb"), bak));
    } else if (kind == "wrong columns" || kind == "column missing") {
        bak = f.file("Back/shape.mdbB");
        QFile::copy(made, bak);
        QFile::copy(companion, Backup::companionPath(bak));
        if (kind == "wrong columns")
            Exec(bak,
                { "DROP TABLE IDE", "DROP TABLE Answer", "DROP TABLE QU", "CREATE TABLE IDE (x)",
                    "CREATE TABLE Answer (x)", "CREATE TABLE QU (x)" });
        else
            Exec(bak, { "ALTER TABLE IDE DROP COLUMN Tahsil" });
    } else if (kind == "companion columns") {
        Exec(companion, { "DROP TABLE RIDE", "CREATE TABLE RIDE (Code TEXT)" });
    } else if (kind == "triggers") {
        Exec(made,
            { "CREATE TRIGGER wipe AFTER INSERT ON IDE BEGIN DELETE FROM Answer; END",
                "CREATE VIEW everyone AS SELECT * FROM IDE" });
        Exec(companion, { "CREATE TRIGGER mark AFTER DELETE ON TIDE BEGIN INSERT INTO RIDE (Code) VALUES ('x'); END" });
        // One the live file carries already: it must not fire on the restore's deletes.
        f.exec("DBAshvel.mdb", "CREATE TRIGGER keep AFTER DELETE ON IDE BEGIN INSERT INTO QU (ID) VALUES ('x'); END");
    }
    const QByteArray mainBefore = ReadAll(f.file("DBAshvel.mdb"));
    const QByteArray resultsBefore = ReadAll(f.file("ThemeB.skn"));
    QVERIFY(Database::connection().isValid());

    const Backup::RestoreResult r = Restore(f.path(), bak);
    QCOMPARE(int(r.refusal), refusal);
    QCOMPARE(r.ok, refusal == int(Backup::Refusal::None));
    if (!r.ok) {
        Database::close();
        QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), mainBefore);
        QCOMPARE(ReadAll(f.file("ThemeB.skn")), resultsBefore);
        QCOMPARE(QDir(f.file("Back")).entryList({ "Before*" }, QDir::Files), QStringList());
        return;
    }
    QVERIFY(r.companionRestored);
    Database::close();
    QCOMPARE(TableRows(f.file("DBAshvel.mdb")), mainRows);
    QCOMPARE(TableRows(f.file("ThemeB.skn")), resultRows);
    for (const char* live : { "DBAshvel.mdb", "ThemeB.skn" }) {
        QCOMPARE(ReadAll(f.file(live)).mid(18, 2), QByteArray("\x01\x01")); // rollback journal
        QCOMPARE(
            Column(f.file(live), "SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view')"), QStringList());
        QCOMPARE(Column(f.file(live), "PRAGMA journal_mode"), QStringList { "delete" });
    }
    QCOMPARE(
        QDir(f.path()).entryList({ "*-wal", "*-shm", "*-journal", ".*" }, QDir::Files | QDir::Hidden), QStringList());
}

void TestBackup::restoreOfItselfChangesNothing()
{
    TestFolder f;
    const QByteArray before = ReadAll(f.file("DBAshvel.mdb"));
    const Backup::RestoreResult r = Restore(f.path(), f.file("DBAshvel.mdb"));
    QVERIFY(r.ok);
    QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), before);
}

void TestBackup::restoreRefusedWhileAnotherConnectionReads()
{
    TestFolder f;
    AddSubject(f, "101");
    const QString bak = f.file("Back/one.mdbB");
    QVERIFY(Backup::backup(f.path(), bak, nullptr));
    AddSubject(f, "202");
    const QByteArray before = ReadAll(f.file("DBAshvel.mdb"));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "window-left-open");
        other.setDatabaseName(f.file("DBAshvel.mdb"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec("BEGIN"));
        QVERIFY(q.exec("SELECT count(*) FROM IDE") && q.next());
        const Backup::RestoreResult r = Restore(f.path(), bak);
        QVERIFY(!r.ok);
        QCOMPARE(int(r.refusal), int(Backup::Refusal::None));
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(LatinOutsideIsolates(r.error), QString()); // SQLite's words set apart
        QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), before);
        QSqlQuery(other).exec("ROLLBACK");
        other.close();
    }
    QSqlDatabase::removeDatabase("window-left-open");
}

namespace {
// A pair of files as the tests compare them: rows, backup ids, whole or not.
struct PairState {
    QStringList main, results;
    QString mainId, resultsId;
    bool operator==(const PairState&) const = default;
};

PairState StateOf(const QString& main, const QString& results)
{
    return { TableRows(main), TableRows(results), BackupIdOf(main), BackupIdOf(results) };
}

QString Describe(const PairState& p)
{
    return QStringLiteral("%1 rows / %2 rows, ids %3 / %4")
        .arg(p.main.size())
        .arg(p.results.size())
        .arg(p.mainId, p.resultsId);
}

// What a program folder holds under a name of a temporary or a journal.
QStringList TemporaryNames(const QString& folder)
{
    QStringList out;
    for (const QString& dir : { folder, folder + "/Back" })
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.startsWith(u'.') || name.contains("-journal") || name.contains("-wal") || name.contains("-shm")
                || name.contains("-mj"))
                out << dir.mid(folder.size()) + u'/' + name;
    return out;
}

struct StepRun {
    bool killed = false;
    QStringList steps;
    QString output;
};

StepRun RunSteps(const QString& mode, const QString& folder, const QString& path, int killAt)
{
    Database::close();
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({ "--steps", mode, folder, path, QString::number(killAt) });
    child.start();
    child.waitForFinished(60000);
    StepRun r;
    r.output = QString::fromLocal8Bit(child.readAllStandardOutput());
    r.killed = child.exitStatus() == QProcess::CrashExit;
    for (const QString& line : r.output.split(u'\n'))
        if (line.startsWith("step "))
            r.steps << line.section(u' ', 2);
    return r;
}
}

void TestBackup::killedAtEveryStep_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("backup over an older backup") << "backup";
    QTest::newRow("restore") << "restore";
}

// A program killed after any step of a backup or a restore: after the next start both
// pairs (the live files, and the backup written or the copy kept before a restore)
// are each wholly as before or wholly as after, whole, and no temporary is left.
void TestBackup::killedAtEveryStep()
{
    QFETCH(QString, mode);
    int total = -1;
    for (int killAt = 0; killAt <= total || total < 0; ++killAt) {
        TestFolder f;
        AddSubject(f, "old");
        const QString main = f.file("DBAshvel.mdb"), results = f.file("ThemeB.skn");
        QString path; // what the child backs up to or restores from
        PairState before, after; // of the pair the child writes
        if (mode == "backup") {
            path = f.file("Back/pair.mdbB");
            QVERIFY(Backup::backup(f.path(), path, nullptr));
            AddSubject(f, "later");
            before = StateOf(path, Backup::companionPath(path));
            after = { TableRows(main), TableRows(results), {}, {} };
        } else {
            path = f.file("Back/new.mdbB");
            {
                TestFolder second;
                AddSubject(second, "new");
                QVERIFY(Backup::backup(second.path(), path, nullptr));
            }
            ProgramFolder::setPath(f.path());
            before = { TableRows(main), TableRows(results), {}, {} };
            after = StateOf(path, Backup::companionPath(path));
            after.mainId = after.resultsId = QString();
        }
        const PairState source = StateOf(path, Backup::companionPath(path));
        const PairState liveBefore = { TableRows(main), TableRows(results), {}, {} };

        const StepRun run = RunSteps(mode, f.path(), path, killAt);
        if (killAt == 0) {
            QVERIFY2(!run.killed && run.output.contains("done"), qPrintable(run.output));
            total = int(run.steps.size());
            QVERIFY2(total > 8, qPrintable(run.output));
            qInfo("%s: %d steps: %s", qPrintable(mode), total, qPrintable(run.steps.join(", ")));
        } else {
            QVERIFY2(run.killed, qPrintable(QStringLiteral("not killed at %1: %2").arg(killAt).arg(run.output)));
        }
        const QString at = QStringLiteral("killed after step %1 (%2)")
                               .arg(killAt)
                               .arg(killAt > 0 && killAt <= run.steps.size() ? run.steps[killAt - 1] : "none");

        // The next start.
        ProgramFolder::setPath(f.path());
        Backup::finishInterruptedWork(f.path());
        Database::close();
        QVERIFY2(TemporaryNames(f.path()).isEmpty(), qPrintable(at + ": " + TemporaryNames(f.path()).join(", ")));

        const PairState live = { TableRows(main), TableRows(results), {}, {} };
        if (mode == "backup") {
            QVERIFY2(live == liveBefore, qPrintable(at));
            PairState written = StateOf(path, Backup::companionPath(path));
            const bool old = written == before;
            const bool fresh = !written.mainId.isEmpty() && written.mainId == written.resultsId
                && written.mainId != before.mainId && written.main == after.main && written.results == after.results;
            QVERIFY2(old || fresh, qPrintable(at + ": " + Describe(written)));
            if (killAt == 0)
                QVERIFY(fresh);
        } else {
            QVERIFY2(live == before || live == after, qPrintable(at + ": " + Describe(live)));
            if (killAt == 0)
                QVERIFY(live == after);
            QVERIFY2(StateOf(path, Backup::companionPath(path)) == source, qPrintable(at));
            // The copy kept before the restore: none yet, or the whole pair of the old files.
            const QStringList kept = QDir(f.file("Back")).entryList({ "Before restore*" }, QDir::Files);
            if (!kept.isEmpty()) {
                QCOMPARE(kept.size(), 2);
                const QString k = f.file("Back/" + kept[0]);
                const PairState keptState = StateOf(k, Backup::companionPath(k));
                QVERIFY2(keptState.main == liveBefore.main && keptState.results == liveBefore.results
                        && !keptState.mainId.isEmpty() && keptState.mainId == keptState.resultsId,
                    qPrintable(at + ": kept " + Describe(keptState)));
            }
        }
    }
}

void TestBackup::killedMidway_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("killAt"); // steps of the copy begun before the kill
    for (int k : { 1, 4, 7, 10, 100 }) {
        QTest::newRow(qPrintable(QStringLiteral("backup at %1").arg(k))) << "backup" << k;
        QTest::newRow(qPrintable(QStringLiteral("restore at %1").arg(k))) << "restore" << k;
    }
}

// A program killed while it copies: DBAshvel.mdb stays whole, with the old or the new data.
void TestBackup::killedMidway()
{
    QFETCH(QString, mode);
    QFETCH(int, killAt);
    TestFolder f;
    AddSubject(f, "old");
    AddItems(f, 2000, 2000); // about 4 MB, a few steps per file
    const QString bak = f.file("Back/new.mdbB");
    {
        TestFolder other;
        AddSubject(other, "new");
        AddItems(other, 2000, 2000);
        QVERIFY(Backup::backup(other.path(), bak, nullptr));
    }
    ProgramFolder::setPath(f.path());
    const QByteArray oldBak = ReadAll(bak);
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({ "--child", mode, f.path(), mode == "restore" ? bak : f.file("Back/fresh.mdbB") });
    child.start();
    QVERIFY(child.waitForStarted());
    int seen = 0;
    bool killed = false;
    while (child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        seen += child.readAllStandardOutput().count('.');
        if (seen >= killAt) {
            child.kill();
            killed = true;
            break;
        }
    }
    child.waitForFinished();
    qInfo("%s after %d steps%s", qPrintable(mode), seen, killed ? ", killed" : "");
    const QStringList codes = Codes(f.file("DBAshvel.mdb"));
    QVERIFY2(codes == QStringList { "old" } || (mode == "restore" && codes == QStringList { "new" }),
        qPrintable(codes.join(',')));
    QVERIFY(!QFile::exists(f.file("DBAshvel.mdb-journal")));
    if (mode == "restore" && !killed)
        QCOMPARE(codes, QStringList { "new" });
    if (mode == "backup") {
        const QString fresh = f.file("Back/fresh.mdbB");
        QVERIFY(!QFile::exists(fresh) || Codes(fresh) == QStringList { "old" });
        QCOMPARE(ReadAll(bak), oldBak);
    }
}

// A damaged page in DBAshvel.mdb is not carried over the last good backup: the
// user is told, and the older backup stays byte for byte.
void TestBackup::damagedDatabaseKeepsTheGoodBackup()
{
    TestFolder f;
    AddSubject(f, "101");
    AddItems(f, 400, 2000); // leaf pages well past the first
    const QString bak = f.file("Back/good.mdbB");
    QVERIFY(Backup::backup(f.path(), bak, nullptr));
    const QByteArray good = ReadAll(bak), goodResults = ReadAll(Backup::companionPath(bak));
    Database::close();
    QByteArray live = ReadAll(f.file("DBAshvel.mdb"));
    const int pageSize = (uchar(live[16]) << 8) | uchar(live[17]);
    for (qsizetype i = live.size() / 2; i < live.size() / 2 + 4 * pageSize; ++i)
        live[i] = char(0xA5);
    WriteFile(f.file("DBAshvel.mdb"), live);

    QString error;
    QVERIFY(!Backup::backup(f.path(), bak, &error));
    QVERIFY2(error.contains(u"آسيب ديده است"_s), qPrintable(error));
    QVERIFY2(HoldsIsolatedPath(error, "DBAshvel.mdb"), qPrintable(error));
    QCOMPARE(LatinOutsideIsolates(error), QString());
    QCOMPARE(ReadAll(bak), good);
    QCOMPARE(ReadAll(Backup::companionPath(bak)), goodResults);
    QCOMPARE(Leftovers(f.file("Back")), QStringList());
    QVERIFY(!QFileInfo::exists(f.file(".backup-pending")));
}

void TestBackup::backupThroughALink_data()
{
    QTest::addColumn<QString>("link"); // how the link names the file on the stick
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to an older backup") << "absolute" << true;
    QTest::newRow("a link to no file yet") << "absolute" << false;
    QTest::newRow("a relative link") << "relative" << true;
}

// A destination that is a link (to a file on a stick) is written through: the file it
// names holds the backup, the link stays a link, and a restore through it finds the pair.
void TestBackup::backupThroughALink()
{
    QFETCH(QString, link);
    QFETCH(bool, targetExists);
    TestFolder f;
    AddSubject(f, "101");
    QTemporaryDir stick;
    const QString target = stick.filePath("clinic.mdbB");
    if (targetExists)
        WriteFile(target, "an older backup");
    const QString path = f.file("Back/on the stick.mdbB");
    QVERIFY(QFile::link(link == "relative" ? QDir(f.file("Back")).relativeFilePath(target) : target, path));
    QString error;
    QVERIFY2(Backup::backup(f.path(), path, &error), qPrintable(error));
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(QFileInfo(path).symLinkTarget(), target);
    QCOMPARE(TableRows(target), TableRows(f.file("DBAshvel.mdb")));
    QCOMPARE(TableRows(Backup::companionPath(target)), TableRows(f.file("ThemeB.skn")));
    QVERIFY(!BackupIdOf(target).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(target)), BackupIdOf(target));
    QCOMPARE(Leftovers(stick.path()), QStringList());
    QCOMPARE(Leftovers(f.file("Back")), QStringList());

    AddSubject(f, "202");
    const Backup::Inspection ins = Backup::inspect(f.path(), path);
    QVERIFY(ins.ok());
    QVERIFY(ins.hasCompanion);
    const Backup::RestoreResult r = Backup::restore(f.path(), ins);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.companionRestored);
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), QStringList { "101" });
}

// The disk under the program folder is full, the stick has room: the backup is made
// (without the note it could not write), and the start tells a full disk as one.
void TestBackup::backupWithTheProgramsDiskFull()
{
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("this system does not let a test mount a small disk");
    const QString folder = disk.file("program");
    QString error;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(ProgramFolderSetup::layOutProgramFolder(folder, &error), qPrintable(error));
    Database::close();
    ProgramFolder::setPath(folder);
    Exec(QDir(folder).filePath("DBAshvel.mdb"), { "INSERT INTO IDE (Code) VALUES ('101')" });
    Exec(QDir(folder).filePath("ThemeB.skn"), { "INSERT INTO TIDE (Code) VALUES ('101')" });
    disk.fill();
    QTemporaryDir stick;
    const QString dst = stick.filePath("clinic.mdbB");
    QVERIFY2(Backup::backup(folder, dst, &error), qPrintable(error));
    QCOMPARE(Codes(dst), QStringList { "101" });
    QVERIFY(!BackupIdOf(dst).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(dst)), BackupIdOf(dst));
    QCOMPARE(Leftovers(stick.path()), QStringList());
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(".backup-pending")));

    const Database::WriteCheck check = Database::checkWritable();
    QVERIFY(check.diskFull);
    QVERIFY(!check.folderReadOnly);
    QCOMPARE(check.readOnlyFiles, QStringList());
    Database::close();
    ProgramFolder::setPath(QString());
}

void TestBackup::longNames_data()
{
    QTest::addColumn<int>("letters"); // Persian letters of two bytes each, then ".mdbB"
    QTest::addColumn<bool>("fits"); // the companion's name (".skn" more) within 255 bytes
    QTest::newRow("236 bytes") << 118 - 2 + 1 << true; // 117 letters: 239 bytes
    QTest::newRow("241 bytes") << 118 << true;
    QTest::newRow("249 bytes") << 122 << true;
    QTest::newRow("251 bytes, its companion 255") << 123 << true;
    QTest::newRow("253 bytes, its companion 257") << 124 << false;
}

// Names the file system takes for the backup work as any other; one whose companion it
// would not take is refused before anything is written, and says why.
void TestBackup::longNames()
{
    QFETCH(int, letters);
    QFETCH(bool, fits);
    TestFolder f;
    AddSubject(f, "101");
    const QString path = f.file("Back/" + QString(letters, QChar(0x0628)) + ".mdbB");
    QString error;
    const bool ok = Backup::backup(f.path(), path, &error);
    QCOMPARE(Leftovers(f.file("Back")), QStringList());
    QVERIFY(!QFileInfo::exists(f.file(".backup-pending")));
    if (!fits) {
        QVERIFY(!ok);
        QVERIFY2(error.contains(Reason::systemCause(ENAMETOOLONG)), qPrintable(error));
        QCOMPARE(LatinOutsideIsolates(error), QString());
        QCOMPARE(QDir(f.file("Back")).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(BackupIdOf(Backup::companionPath(path)), BackupIdOf(path));
    AddSubject(f, "202");
    const Backup::RestoreResult r = Restore(f.path(), path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), QStringList { "101" });
}

namespace {
// A backup of another folder's subject "new", in a folder of its own.
QString OtherBackup(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("new.mdbB");
    TestFolder second;
    AddSubject(second, "new");
    AddItems(second, 200, 500);
    if (!Backup::backup(second.path(), path, nullptr))
        qFatal("no backup made");
    return path;
}

bool IsBackupFile(const QString& file, const QString& bak) { return file == bak || file == Backup::companionPath(bak); }

QStringList KeptPairs(const TestFolder& f)
{
    return QDir(f.file("Back")).entryList({ "Before restore*", ".Before restore*" }, QDir::Files | QDir::Hidden);
}
}

// A read of the chosen backup that fails, whichever read it is: the restore tells a
// file or drive that could not be read, never a damaged file, a file not of this
// program or a companion of another backup; the live pair stays, and no pair is kept.
void TestBackup::readErrorsOnTheChosenBackup()
{
    QTemporaryDir dir;
    const QString bak = OtherBackup(dir);
    int reads = 0, failAt = 0;
    const SqliteFaults::ScopedRule rule([&](SqliteFaults::Op op, const QString& file) {
        if (op != SqliteFaults::Op::Read || !IsBackupFile(file, bak))
            return SQLITE_OK;
        return ++reads == failAt ? SQLITE_IOERR_READ : SQLITE_OK;
    });
    int total = -1;
    for (failAt = 0; failAt <= total || total < 0; ++failAt) {
        reads = 0;
        TestFolder f;
        AddSubject(f, "old");
        const QStringList liveBefore = TableRows(f.file("DBAshvel.mdb"));
        const Backup::Inspection ins = Backup::inspect(f.path(), bak);
        const Backup::RestoreResult r = Backup::restore(f.path(), ins);
        Database::close();
        const QString at = QStringLiteral("read %1 failed").arg(failAt);
        if (failAt == 0) {
            QVERIFY2(r.ok, qPrintable(r.error));
            total = reads;
            QVERIFY(total > 10);
            continue;
        }
        const QList<Backup::Refusal> blamed { Backup::Refusal::Damaged, Backup::Refusal::NotDatabase,
            Backup::Refusal::WrongShape, Backup::Refusal::CompanionDamaged, Backup::Refusal::CompanionOfAnotherBackup,
            Backup::Refusal::Missing };
        QVERIFY2(!blamed.contains(r.refusal), qPrintable(at + ": " + ins.detail));
        if (r.ok) {
            // The read that failed was one the restore did not need.
            QCOMPARE(Codes(f.file("DBAshvel.mdb")), QStringList { "new" });
            continue;
        }
        if (r.refusal == Backup::Refusal::None)
            QVERIFY2(r.error.contains(Reason::systemCause(EIO)), qPrintable(at + ": " + r.error));
        else
            QVERIFY2(r.refusal == Backup::Refusal::Unreadable || r.refusal == Backup::Refusal::CompanionUnreadable,
                qPrintable(at));
        QVERIFY2(!r.error.contains(u"از همين نسخه پشتيبان نيست"_s), qPrintable(at + ": " + r.error));
        QCOMPARE(TableRows(f.file("DBAshvel.mdb")), liveBefore);
        QVERIFY2(KeptPairs(f).isEmpty(), qPrintable(at + ": " + KeptPairs(f).join(", ")));
    }
    qInfo("%d reads of the backup, each failed once", total);
}

// The disk fills while the rows are replaced, at any write of the live files or their
// journals: the user reads a full disk in Persian, the live pair stays, and no copy
// of it is left to fill the disk more.
void TestBackup::fullDiskDuringRestore()
{
    QTemporaryDir dir;
    const QString bak = OtherBackup(dir);
    QString live;
    int writes = 0, failAt = 0;
    const SqliteFaults::ScopedRule rule([&](SqliteFaults::Op op, const QString& file) {
        if (op != SqliteFaults::Op::Write || live.isEmpty()
            || !(file.startsWith(live + "/DBAshvel.mdb") || file.startsWith(live + "/ThemeB.skn")))
            return SQLITE_OK;
        return ++writes == failAt ? SQLITE_FULL : SQLITE_OK;
    });
    int total = -1;
    for (failAt = 0; failAt <= total || total < 0; ++failAt) {
        writes = 0;
        TestFolder f;
        AddSubject(f, "old");
        const QStringList mainBefore = TableRows(f.file("DBAshvel.mdb"));
        const QStringList resultsBefore = TableRows(f.file("ThemeB.skn"));
        live = f.path();
        const Backup::RestoreResult r = Restore(f.path(), bak);
        live.clear();
        Database::close();
        if (failAt == 0) {
            QVERIFY2(r.ok, qPrintable(r.error));
            total = writes;
            QVERIFY(total > 4);
            continue;
        }
        const QString at = QStringLiteral("write %1 found no room").arg(failAt);
        QVERIFY2(!r.ok, qPrintable(at));
        QVERIFY2(r.error.contains(Reason::systemCause(ENOSPC)), qPrintable(at + ": " + r.error));
        QCOMPARE(LatinOutsideIsolates(r.error), QString());
        QCOMPARE(TableRows(f.file("DBAshvel.mdb")), mainBefore);
        QCOMPARE(TableRows(f.file("ThemeB.skn")), resultsBefore);
        QVERIFY2(KeptPairs(f).isEmpty(), qPrintable(at + ": " + KeptPairs(f).join(", ")));
    }
}

// No room even for the copy of the live pair a restore keeps first: told as a full
// disk, and nothing is left of the copy.
void TestBackup::keptPairFindsNoRoom()
{
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("this system does not let a test mount a small disk");
    QTemporaryDir dir;
    const QString bak = OtherBackup(dir);
    const QString folder = disk.file("program");
    QString error;
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(ProgramFolderSetup::layOutProgramFolder(folder, &error), qPrintable(error));
    Database::close();
    ProgramFolder::setPath(folder);
    Exec(QDir(folder).filePath("DBAshvel.mdb"), { "INSERT INTO IDE (Code) VALUES ('old')" });
    QVERIFY(Backup::ensureBackFolder(folder, nullptr));
    const QStringList before = TableRows(QDir(folder).filePath("DBAshvel.mdb"));
    disk.fill();
    const Backup::RestoreResult r = Restore(folder, bak);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains(Reason::systemCause(ENOSPC)), qPrintable(r.error));
    QCOMPARE(LatinOutsideIsolates(r.error), QString());
    QCOMPARE(QDir(Backup::backFolder(folder)).entryList(QDir::Files | QDir::Hidden), QStringList());
    Database::close();
    QCOMPARE(TableRows(QDir(folder).filePath("DBAshvel.mdb")), before);
    ProgramFolder::setPath(QString());
}

// The folder sync after the restore's commit point fails: the rows are in place, so
// the restore is told as done (with what the disk did not confirm), and so they stay.
void TestBackup::restoreTrueAfterItsCommitPoint()
{
    QTemporaryDir dir;
    const QString bak = OtherBackup(dir);
    TestFolder f;
    AddSubject(f, "old");
    int superJournals = 0;
    Backup::RestoreResult r;
    {
        const SqliteFaults::ScopedRule rule([&](SqliteFaults::Op op, const QString& file) {
            if (op == SqliteFaults::Op::Delete && file.contains("-mj") && ++superJournals == 1)
                return SQLITE_IOERR_DIR_FSYNC;
            return SQLITE_OK;
        });
        r = Restore(f.path(), bak);
    }
    QCOMPARE(superJournals, 1);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!r.notice.isEmpty());
    QCOMPARE(LatinOutsideIsolates(r.notice), QString());
    Database::close();
    QCOMPARE(TableRows(f.file("DBAshvel.mdb")), TableRows(bak));
    QCOMPARE(TableRows(f.file("ThemeB.skn")), TableRows(Backup::companionPath(bak)));
    Backup::finishInterruptedWork(f.path());
    Database::close();
    QCOMPARE(TableRows(f.file("DBAshvel.mdb")), TableRows(bak));
    QCOMPARE(KeptPairs(f).size(), 2);
}

// The folder sync after the backup's renames fails: both copies stand in place with
// one id, so the backup is told as made, with what the disk did not confirm.
void TestBackup::backupTrueAfterItsCommitPoint()
{
    TestFolder f;
    AddSubject(f, "101");
    const QString dst = f.file("Back/pair.mdbB");
    const std::string back = QFile::encodeName(f.file("Back")).toStdString();
    const std::string companion = QFile::encodeName(Backup::companionPath(dst)).toStdString();
    bool renamed = false;
    int failedSyncs = 0;
    QString error, notice;
    bool ok;
    {
        const DurableSteps::Failing rule([&](const char* what, const std::string& path) {
            if (std::string(what) == "rename" && path == companion)
                renamed = true;
            if (renamed && std::string(what) == "sync" && path == back) {
                ++failedSyncs;
                return EIO;
            }
            return 0;
        });
        ok = Backup::backup(f.path(), dst, &error, {}, &notice);
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(failedSyncs, 1);
    QVERIFY(!notice.isEmpty());
    QCOMPARE(LatinOutsideIsolates(notice), QString());
    QCOMPARE(TableRows(dst), TableRows(f.file("DBAshvel.mdb")));
    QVERIFY(!BackupIdOf(dst).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(dst)), BackupIdOf(dst));
    QCOMPARE(Leftovers(f.file("Back")), QStringList());
    QVERIFY(!QFileInfo::exists(f.file(".backup-pending")));
}

// The killed program of killedAtEveryStep: every step that makes a change durable
// is told on stdout, the program's own and SQLite's alike (syncs, renames,
// removals); at step killAt it is killed.
static int StepChild(const QString& mode, const QString& folder, const QString& path, int killAt)
{
    ProgramFolder::setPath(folder);
    QString error;
    DurableSteps::arm(killAt);
    bool ok;
    if (mode == "backup") {
        ok = Backup::backup(folder, path, &error);
    } else {
        const Backup::RestoreResult r = Restore(folder, path);
        ok = r.ok;
        error = r.error;
    }
    DurableSteps::disarm();
    std::printf("%s %s\n", ok ? "done" : "failed", qPrintable(error));
    return ok ? 0 : 1;
}

// The killed program: copies with a pause per chunk, telling each chunk on stdout.
static int Child(const QString& mode, const QString& folder, const QString& path)
{
    ProgramFolder::setPath(folder);
    const Backup::Yield yield = [] {
        std::fputc('.', stdout);
        std::fflush(stdout);
        ::usleep(20000);
    };
    if (mode == "backup")
        return Backup::backup(folder, path, nullptr, yield) ? 0 : 1;
    return Restore(folder, path, yield).ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    SqliteFaults::install();
    if (argc == 6 && QByteArray(argv[1]) == "--steps")
        return StepChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
            QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt());
    if (argc == 5 && QByteArray(argv[1]) == "--child")
        return Child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    TestBackup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_backup.moc"
