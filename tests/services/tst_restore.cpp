#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sqlite3.h>

#include "core/ProgramFolder.h"
#include "core/Reason.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "services/Backup.h"
#include "support/BackupFixtures.h"
#include "support/BidiCheck.h"
#include "support/SmallDisk.h"
#include "support/SqliteFaults.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace {
// Backups a restore must refuse, each made in f's Back/ from f's own files.
QString MissingBackup(const TestFolder& f) { return f.file("Back/bad-missing.mdbB"); }

QString TextBackup(const TestFolder& f)
{
    const QString p = f.file("Back/bad-text.mdbB");
    WriteFile(p, "just some text, not a database at all");
    return p;
}

QString BackupWithoutQu(const TestFolder& f)
{
    const QString p = f.file("Back/bad-no QU.mdbB");
    QFile::copy(f.file("DBAshvel.mdb"), p);
    Exec(p, { "DROP TABLE QU" });
    return p;
}

QString DamagedBackup(const TestFolder& f)
{
    const QString p = f.file("Back/bad-damaged.mdbB");
    QByteArray b = ReadAll(f.file("DBAshvel.mdb"));
    for (int i = 1024 + 8; i < b.size(); i += 7)
        b[i] = char(0xA5);
    WriteFile(p, b);
    return p;
}

// A whole backup whose companion is no database; "" where the backup could not be made.
QString BackupWithDamagedCompanion(const TestFolder& f)
{
    const QString p = f.file("Back/good.mdbB");
    if (!Backup::backup(f.path(), p, nullptr))
        return QString();
    WriteFile(Backup::companionPath(p), "not a database");
    return p;
}
using BadBackup = QString (*)(const TestFolder&);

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

// A pair made or mixed by hand from backups of another folder: made holds "new",
// other "new" and "newer". A maker changes them, or points bak elsewhere, and says
// what rows a restore of bak gives.
struct ForeignPair {
    const TestFolder& f;
    QString made, companion, other; // companion: made's
    QString bak; // what is restored, made until a maker says otherwise
    QStringList mainRows, resultRows;
};
using PairMaker = void (*)(ForeignPair&);

// Both files in WAL mode, one more row in each log only.
void WalPair(ForeignPair& p)
{
    p.bak = p.f.file("Back/wal.mdbB");
    WalCopy(p.made, p.bak, "INSERT INTO IDE (Code) VALUES ('logged')");
    WalCopy(p.companion, Backup::companionPath(p.bak), "INSERT INTO TIDE (Code) VALUES ('logged')");
    QVERIFY(QFileInfo(p.bak + "-wal").size() > 0);
    // After the table's last row: the rows are listed table by table.
    const auto after = [](QStringList& rows, const QString& table, const QString& row) {
        qsizetype at = rows.size();
        while (at > 0 && !rows[at - 1].startsWith(table + u'|'))
            --at;
        rows.insert(at, row);
    };
    after(p.mainRows, "IDE", "IDE|logged" + QString("|").repeated(22));
    after(p.resultRows, "TIDE", "TIDE|logged" + QString("|").repeated(15));
}

void CompanionOfTheOther(ForeignPair& p)
{
    QFile::remove(p.companion);
    QFile::copy(Backup::companionPath(p.other), p.companion);
}

void LiveResultsAsCompanion(ForeignPair& p)
{
    QFile::remove(p.companion);
    QFile::copy(p.f.file("ThemeB.skn"), p.companion);
}

void CompanionLinkedToTheLiveFile(ForeignPair& p)
{
    QFile::remove(p.companion);
    QVERIFY(QFile::link(p.f.file("ThemeB.skn"), p.companion));
}

void BackupLinkedToTheLiveFile(ForeignPair& p)
{
    p.bak = p.f.file("Back/link.mdbB");
    QVERIFY(QFile::link(p.f.file("DBAshvel.mdb"), p.bak));
}

// A copy of the pair, its main file changed by statements.
void ReshapedCopy(ForeignPair& p, const QStringList& statements)
{
    p.bak = p.f.file("Back/shape.mdbB");
    QFile::copy(p.made, p.bak);
    QFile::copy(p.companion, Backup::companionPath(p.bak));
    Exec(p.bak, statements);
}

void WrongColumns(ForeignPair& p)
{
    ReshapedCopy(p,
        { "DROP TABLE IDE", "DROP TABLE Answer", "DROP TABLE QU", "CREATE TABLE IDE (x)", "CREATE TABLE Answer (x)",
            "CREATE TABLE QU (x)" });
}

void ColumnMissing(ForeignPair& p) { ReshapedCopy(p, { "ALTER TABLE IDE DROP COLUMN Tahsil" }); }

void CompanionWithWrongColumns(ForeignPair& p)
{
    Exec(p.companion, { "DROP TABLE RIDE", "CREATE TABLE RIDE (Code TEXT)" });
}

void TriggersAndViews(ForeignPair& p)
{
    Exec(p.made,
        { "CREATE TRIGGER wipe AFTER INSERT ON IDE BEGIN DELETE FROM Answer; END",
            "CREATE VIEW everyone AS SELECT * FROM IDE" });
    Exec(p.companion, { "CREATE TRIGGER mark AFTER DELETE ON TIDE BEGIN INSERT INTO RIDE (Code) VALUES ('x'); END" });
    // One the live file carries already: it must not fire on the restore's deletes.
    p.f.exec("DBAshvel.mdb", "CREATE TRIGGER keep AFTER DELETE ON IDE BEGIN INSERT INTO QU (ID) VALUES ('x'); END");
}
}
Q_DECLARE_METATYPE(BadBackup)
Q_DECLARE_METATYPE(PairMaker)

// A backup put back over the live pair: whole or refused, never half, and told as it is.
class TestRestore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SqliteFaults::install(); }
    void restoreWithCompanion();
    void restoreWithoutCompanion();
    void restoreRefuses_data();
    void restoreRefuses();
    void restoreForeignPairs_data();
    void restoreForeignPairs();
    void restoreOfItselfChangesNothing();
    void restoreRefusedWhileAnotherConnectionReads();
    void readErrorsOnTheChosenBackup();
    void fullDiskDuringRestore();
    void keptPairFindsNoRoom();
    void restoreTrueAfterItsCommitPoint();
};

void TestRestore::restoreWithCompanion()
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

void TestRestore::restoreWithoutCompanion()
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

void TestRestore::restoreRefuses_data()
{
    QTest::addColumn<BadBackup>("make");
    QTest::addColumn<int>("refusal");
    QTest::newRow("missing") << &MissingBackup << int(Backup::Refusal::Missing);
    QTest::newRow("text file") << &TextBackup << int(Backup::Refusal::NotDatabase);
    QTest::newRow("no QU table") << &BackupWithoutQu << int(Backup::Refusal::WrongShape);
    QTest::newRow("damaged") << &DamagedBackup << int(Backup::Refusal::Damaged);
    QTest::newRow("damaged companion") << &BackupWithDamagedCompanion << int(Backup::Refusal::CompanionDamaged);
}

void TestRestore::restoreRefuses()
{
    QFETCH(BadBackup, make);
    QFETCH(int, refusal);
    TestFolder f;
    AddSubject(f, "101");
    AddItems(f, 300, 200); // pages enough for damage to land in a table
    const QString bad = make(f);
    QVERIFY(!bad.isEmpty());
    const QByteArray mainBefore = ReadAll(f.file("DBAshvel.mdb"));
    const QByteArray resultsBefore = ReadAll(f.file("ThemeB.skn"));
    const Backup::RestoreResult r = Restore(f.path(), bad);
    QVERIFY(!r.ok);
    QCOMPARE(int(r.refusal), refusal);
    QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), mainBefore);
    QCOMPARE(ReadAll(f.file("ThemeB.skn")), resultsBefore);
    QCOMPARE(QDir(f.file("Back")).entryList({ "Before*" }, QDir::Files), QStringList());
}

void TestRestore::restoreForeignPairs_data()
{
    QTest::addColumn<PairMaker>("make");
    QTest::addColumn<int>("refusal"); // None: restored
    QTest::newRow("both files in WAL, rows in their logs") << &WalPair << int(Backup::Refusal::None);
    QTest::newRow("results of another backup")
        << &CompanionOfTheOther << int(Backup::Refusal::CompanionOfAnotherBackup);
    QTest::newRow("results without a backup id")
        << &LiveResultsAsCompanion << int(Backup::Refusal::CompanionOfAnotherBackup);
    QTest::newRow("results a link to the live file")
        << &CompanionLinkedToTheLiveFile << int(Backup::Refusal::ProgramFile);
    QTest::newRow("backup a link to the live file") << &BackupLinkedToTheLiveFile << int(Backup::Refusal::ProgramFile);
    QTest::newRow("right tables, wrong columns") << &WrongColumns << int(Backup::Refusal::WrongShape);
    QTest::newRow("a column missing") << &ColumnMissing << int(Backup::Refusal::WrongShape);
    QTest::newRow("results with wrong columns") << &CompanionWithWrongColumns << int(Backup::Refusal::CompanionDamaged);
    QTest::newRow("triggers and views") << &TriggersAndViews << int(Backup::Refusal::None);
}

// Backups made or mixed by hand and by other tools: each restored whole or refused,
// and a refusal leaves the live files byte for byte as they were.
void TestRestore::restoreForeignPairs()
{
    QFETCH(PairMaker, make);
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
    const QString companion = Backup::companionPath(made);
    ForeignPair pair { f, made, companion, other, made, TableRows(made), TableRows(companion) };
    make(pair);
    if (QTest::currentTestFailed())
        return;
    const QString bak = pair.bak;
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
    QCOMPARE(TableRows(f.file("DBAshvel.mdb")), pair.mainRows);
    QCOMPARE(TableRows(f.file("ThemeB.skn")), pair.resultRows);
    for (const char* live : { "DBAshvel.mdb", "ThemeB.skn" }) {
        QCOMPARE(ReadAll(f.file(live)).mid(18, 2), QByteArray("\x01\x01")); // rollback journal
        QCOMPARE(
            Column(f.file(live), "SELECT name FROM sqlite_master WHERE type IN ('trigger', 'view')"), QStringList());
        QCOMPARE(Column(f.file(live), "PRAGMA journal_mode"), QStringList { "delete" });
    }
    QCOMPARE(
        QDir(f.path()).entryList({ "*-wal", "*-shm", "*-journal", ".*" }, QDir::Files | QDir::Hidden), QStringList());
}

void TestRestore::restoreOfItselfChangesNothing()
{
    TestFolder f;
    const QByteArray before = ReadAll(f.file("DBAshvel.mdb"));
    const Backup::RestoreResult r = Restore(f.path(), f.file("DBAshvel.mdb"));
    QVERIFY(r.ok);
    QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), before);
}

void TestRestore::restoreRefusedWhileAnotherConnectionReads()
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
void TestRestore::readErrorsOnTheChosenBackup()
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
void TestRestore::fullDiskDuringRestore()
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
void TestRestore::keptPairFindsNoRoom()
{
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("this system does not let a test mount a small disk");
    QTemporaryDir dir;
    const QString bak = OtherBackup(dir);
    const ProgramFolderOnDisk program(disk);
    QVERIFY2(program.ok(), qPrintable(program.error()));
    const QString folder = program.path();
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
}

// The folder sync after the restore's commit point fails: the rows are in place, so
// the restore is told as done (with what the disk did not confirm), and so they stay.
void TestRestore::restoreTrueAfterItsCommitPoint()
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

QTEST_MAIN(TestRestore)
#include "tst_restore.moc"
