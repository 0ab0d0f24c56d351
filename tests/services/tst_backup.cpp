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
#include "support/BackupWork.h"
#include "support/BidiCheck.h"
#include "support/DurableSteps.h"
#include "support/SmallDisk.h"
#include "support/StepChild.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

namespace {
// Repeatable content in which a misplaced chunk shows: the i / 4093 term shifts the pattern, so it
// does not simply repeat every 256 bytes. With seed 1, byte 0 is 17 and byte 4096 is 18. Another
// seed gives an old file that differs from the new one.
QByteArray Bytes(qint64 size, int seed = 1)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed * 17 + i / 4093) & 0xff);
    return b;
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
    void backupTrueAfterItsCommitPoint();
};

void TestBackup::backupFailureSaysWhyInPersian_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("named"); // the reason names the destination
    QTest::addColumn<int>("systemError"); // 0: the program's own reason alone
    // A system error must appear as a detail line with the words strerror gives for it. Where the
    // number is 0 the program refuses by itself, and the reason has to be a single line.
    QTest::newRow("folder missing") << u"no such folder/x.mdbB"_s << true << ENOENT;
    // The folder is there because AddSubject() makes it.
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
    // Persian letters, a double blank and an unpaired bracket in the name make sure that the path
    // reaches SQLite and the file system unchanged.
    const QString dst = f.file(QStringLiteral(u"Back/Ashvel  در تاريخ1405.9.28 ساعت)8.05).mdbB"));
    WriteFile(dst, Bytes(3000000)); // an older, longer backup of that name
    QString error;
    QVERIFY2(Backup::backup(f.path(), dst, &error), qPrintable(error));
    // Rows are compared and not bytes, because the copies carry a backup id that the live files do
    // not have.
    QCOMPARE(TableRows(dst), TableRows(f.file("DBAshvel.mdb")));
    QCOMPARE(TableRows(Backup::companionPath(dst)), TableRows(f.file("ThemeB.skn")));
    QCOMPARE(Codes(dst), QStringList { "101" });
    // One id in both copies, none in the live files.
    QVERIFY(!BackupIdOf(dst).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(dst)), BackupIdOf(dst));
    QCOMPARE(BackupIdOf(f.file("DBAshvel.mdb")), QString());
    QCOMPARE(Leftovers(f.file("Back")), QStringList());
    // The note of a backup in progress has to be gone once the pair is in place; a later start
    // would take it for unfinished work.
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
        // Takes SQLite's write lock at once. With a rollback journal others may still read what
        // was committed, so the backup must succeed without the row '202' that is inserted next.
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
    // Written through the program's own connection, which sees its own uncommitted row; a backup
    // read through it would contain data that may still be rolled back.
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
    // The failed backup must not have ended the window's transaction: it still commits, and '202'
    // is in the live file afterwards.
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
    // tries counts the calls made between the steps of the copy, written the transactions that
    // really committed in them.
    int tries = 0, written = 0;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", name);
        other.setDatabaseName(f.file("DBAshvel.mdb"));
        // The writer runs on the same thread as the copy, from within its callback. Waiting for
        // the lock would hold up the very copy that has to release it, so a busy file must fail at
        // once.
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(other.open());
        // With both files attached, one transaction writes to the pair, and a row of it in only
        // one copy would betray two snapshots.
        QSqlQuery(other).exec(QStringLiteral("ATTACH '%1' AS themeb").arg(f.file("ThemeB.skn")));
        const QString dst = f.file("Back/snapshot.mdbB");
        QString error;
        const bool ok = Backup::backup(f.path(), dst, &error, [&] {
            const QString code = QString::number(1000 + ++tries);
            if (ownConnection) {
                // A window's own transaction cannot begin inside the copy's...
                {
                    Transaction t;
                    // SQLite has no nested BEGIN, so while the copy's transaction is open this one
                    // stays inactive and written is not raised.
                    if (t.isActive())
                        written += t.commit();
                }
                // ...and a statement of its own, without one, runs inside it.
                if (tries == 1) {
                    // Done on the first call only, so the live file holds exactly one such row
                    // afterwards, 1000 + 1 = "1001".
                    QSqlQuery q(Database::connection());
                    q.exec(QStringLiteral("INSERT INTO main.IDE (Code) VALUES ('%1')").arg(code));
                }
                return;
            }
            QSqlQuery q(other);
            if (q.exec("BEGIN IMMEDIATE")) {
                q.exec(QStringLiteral("INSERT INTO main.IDE (Code) VALUES ('%1')").arg(code));
                q.exec(QStringLiteral("INSERT INTO themeb.TIDE (Code) VALUES ('%1')").arg(code));
                // BEGIN IMMEDIATE can succeed beside a reader, but the commit needs the file for
                // itself and fails while the copy reads, which adds 0.
                written += q.exec("COMMIT");
                // A failed COMMIT leaves the transaction open; without this rollback the next
                // BEGIN would fail for the wrong reason. After a commit that succeeded it has no
                // effect.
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
            // Shows that the callback ran often enough for the writer to have had real chances
            // during the copy.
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
    // Comes after AddSubject(), which still has to write its rows and make Back/ in this folder.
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
    // The detour through Back/ names the same file only if that folder exists; if it does not, the
    // path leads nowhere and the result is left open.
    QVERIFY(Backup::backup(f.path(), f.file("./Back/../DBAshvel.mdb"), &error) || !QDir(f.file("Back")).exists());
    QCOMPARE(ReadAll(f.file("DBAshvel.mdb")), before);
    // A companion's name is the backup's name with ".skn" added, so this is the file a real backup
    // to that path would have left.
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
    // Removes the folder only if it is empty, and it may not exist at all, so the result is not
    // checked.
    QDir(f.path()).rmdir("Back");
    QVERIFY(Backup::ensureBackFolder(f.path(), nullptr));
    QVERIFY(QFileInfo(f.file("Back")).isDir());
    // A folder that is already there counts as success.
    QVERIFY(Backup::ensureBackFolder(f.path(), nullptr));
}

namespace {
// A pair of files as the tests compare them: rows, backup ids, whole or not.
struct PairState {
    QStringList main, results;
    QString mainId, resultsId;
    // Compares all four members, so two states are equal only if the rows and the ids of both
    // files agree.
    bool operator==(const PairState&) const = default;
};

PairState StateOf(const QString& main, const QString& results)
{
    return { TableRows(main), TableRows(results), BackupIdOf(main), BackupIdOf(results) };
}

// Gives counts and ids only, since the full rows would make a failure message unreadable.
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
    // Wider than Leftovers(): any hidden name counts here, and so do SQLite's journals, logs and
    // super-journals ("-mj"), in the folder and in Back/. Results begin with a slash, for example
    // "/Back/.x".
    QStringList out;
    for (const QString& dir : { folder, folder + "/Back" })
        for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (name.startsWith(u'.') || name.contains("-journal") || name.contains("-wal") || name.contains("-shm")
                || name.contains("-mj"))
                out << dir.mid(folder.size()) + u'/' + name;
    return out;
}

StepRun RunSteps(const BackupWork& work, const QString& folder, const QString& path, int killAt)
{
    Database::close();
    return RunStepChild({ "--steps", work.name, folder, path, QString::number(killAt) });
}

// What stands after a kill at one step and the next start.
struct AfterKill {
    const TestFolder& f;
    QString path; // the backup the work wrote or restored from
    int killAt;
    QString at; // the step killed after, for the messages
    PairState source; // the backup's pair before the work
    PairState liveBefore, live; // the live pair before the work and after the next start
};
using KillCheck = void (*)(const AfterKill&);

// The backup written is wholly the older one or wholly the new one; the live pair untouched.
void CheckBackupAfterKill(const AfterKill& k)
{
    QVERIFY2(k.live == k.liveBefore, qPrintable(k.at));
    PairState written = StateOf(k.path, Backup::companionPath(k.path));
    const bool old = written == k.source;
    const bool fresh = !written.mainId.isEmpty() && written.mainId == written.resultsId
        && written.mainId != k.source.mainId && written.main == k.liveBefore.main
        && written.results == k.liveBefore.results;
    QVERIFY2(old || fresh, qPrintable(k.at + ": " + Describe(written)));
    if (k.killAt == 0)
        QVERIFY(fresh);
}

// The live pair is wholly the old one or wholly the backup's; the backup untouched, and
// the copy kept before the restore none yet or the whole pair of the old files.
void CheckRestoreAfterKill(const AfterKill& k)
{
    PairState restored = k.source;
    restored.mainId = restored.resultsId = QString();
    QVERIFY2(k.live == k.liveBefore || k.live == restored, qPrintable(k.at + ": " + Describe(k.live)));
    if (k.killAt == 0)
        QVERIFY(k.live == restored);
    QVERIFY2(StateOf(k.path, Backup::companionPath(k.path)) == k.source, qPrintable(k.at));
    const QStringList kept = QDir(k.f.file("Back")).entryList({ "Before restore*" }, QDir::Files);
    if (!kept.isEmpty()) {
        QCOMPARE(kept.size(), 2);
        const QString copy = k.f.file("Back/" + kept[0]);
        const PairState keptState = StateOf(copy, Backup::companionPath(copy));
        QVERIFY2(keptState.main == k.liveBefore.main && keptState.results == k.liveBefore.results
                && !keptState.mainId.isEmpty() && keptState.mainId == keptState.resultsId,
            qPrintable(k.at + ": kept " + Describe(keptState)));
    }
}
}
Q_DECLARE_METATYPE(KillCheck)

void TestBackup::killedAtEveryStep_data()
{
    QTest::addColumn<BackupWork>("work");
    QTest::addColumn<KillCheck>("check");
    QTest::newRow("backup over an older backup") << BackupWorks::backup() << &CheckBackupAfterKill;
    QTest::newRow("restore") << BackupWorks::restore() << &CheckRestoreAfterKill;
}

// A program killed after any step of a backup or a restore: after the next start both
// pairs (the live files, and the backup written or the copy kept before a restore)
// are each wholly as before or wholly as after, whole, and no temporary is left.
void TestBackup::killedAtEveryStep()
{
    QFETCH(BackupWork, work);
    QFETCH(KillCheck, check);
    int total = -1;
    for (int killAt = 0; killAt <= total || total < 0; ++killAt) {
        TestFolder f;
        AddSubject(f, "old");
        const QString main = f.file("DBAshvel.mdb"), results = f.file("ThemeB.skn");
        QString path; // what the child backs up to or restores from
        QVERIFY(work.prepare(f, &path));
        const PairState source = StateOf(path, Backup::companionPath(path));
        const PairState liveBefore = { TableRows(main), TableRows(results), {}, {} };

        const StepRun run = RunSteps(work, f.path(), path, killAt);
        if (killAt == 0) {
            QVERIFY2(!run.killed && run.output.contains("done"), qPrintable(run.output));
            total = int(run.steps.size());
            QVERIFY2(total > 8, qPrintable(run.output));
            qInfo("%s: %d steps: %s", qPrintable(work.name), total, qPrintable(run.steps.join(", ")));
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
        check({ f, path, killAt, at, source, liveBefore, live });
        if (QTest::currentTestFailed())
            return;
    }
}

void TestBackup::killedMidway_data()
{
    QTest::addColumn<BackupWork>("work");
    QTest::addColumn<QString>("destination"); // what the child writes or restores from
    QTest::addColumn<QStringList>("done"); // DBAshvel.mdb's codes once the work has run to its end
    QTest::addColumn<QStringList>("written"); // the destination's codes where it stands
    QTest::addColumn<int>("killAt"); // steps of the copy begun before the kill
    const QStringList old { "old" }, fresh { "new" };
    for (int k : { 1, 4, 7, 10, 100 }) {
        QTest::newRow(qPrintable(QStringLiteral("backup at %1").arg(k)))
            << BackupWorks::backup() << "Back/fresh.mdbB" << old << old << k;
        QTest::newRow(qPrintable(QStringLiteral("restore at %1").arg(k)))
            << BackupWorks::restore() << "Back/new.mdbB" << fresh << fresh << k;
    }
}

// A program killed while it copies: DBAshvel.mdb stays whole, with the old or the new data.
void TestBackup::killedMidway()
{
    QFETCH(BackupWork, work);
    QFETCH(QString, destination);
    QFETCH(QStringList, done);
    QFETCH(QStringList, written);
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
    child.setArguments({ "--child", work.name, f.path(), f.file(destination) });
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
    qInfo("%s after %d steps%s", qPrintable(work.name), seen, killed ? ", killed" : "");
    const QStringList codes = Codes(f.file("DBAshvel.mdb"));
    QVERIFY2(codes == QStringList { "old" } || codes == done, qPrintable(codes.join(',')));
    QVERIFY(!QFile::exists(f.file("DBAshvel.mdb-journal")));
    if (!killed)
        QCOMPARE(codes, done);
    QVERIFY(!QFile::exists(f.file(destination)) || Codes(f.file(destination)) == written);
    QCOMPARE(ReadAll(bak), oldBak);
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
    QTest::addColumn<bool>("relative"); // the link names the file on the stick from Back/
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to an older backup") << false << true;
    QTest::newRow("a link to no file yet") << false << false;
    QTest::newRow("a relative link") << true << true;
}

// A destination that is a link (to a file on a stick) is written through: the file it
// names holds the backup, the link stays a link, and a restore through it finds the pair.
void TestBackup::backupThroughALink()
{
    QFETCH(bool, relative);
    QFETCH(bool, targetExists);
    TestFolder f;
    AddSubject(f, "101");
    QTemporaryDir stick;
    const QString target = stick.filePath("clinic.mdbB");
    if (targetExists)
        WriteFile(target, "an older backup");
    const QString path = f.file("Back/on the stick.mdbB");
    QVERIFY(QFile::link(relative ? QDir(f.file("Back")).relativeFilePath(target) : target, path));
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
    const ProgramFolderOnDisk program(disk);
    QVERIFY2(program.ok(), qPrintable(program.error()));
    const QString folder = program.path();
    QString error;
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
static int StepChild(const BackupWork& work, const QString& folder, const QString& path, int killAt)
{
    ProgramFolder::setPath(folder);
    QString error;
    DurableSteps::arm(killAt);
    const bool ok = work.run(folder, path, &error, {});
    DurableSteps::disarm();
    std::printf("%s %s\n", ok ? "done" : "failed", qPrintable(error));
    return ok ? 0 : 1;
}

// The killed program: copies with a pause per chunk, telling each chunk on stdout.
static int Child(const BackupWork& work, const QString& folder, const QString& path)
{
    ProgramFolder::setPath(folder);
    const Backup::Yield yield = [] {
        std::fputc('.', stdout);
        std::fflush(stdout);
        ::usleep(20000);
    };
    return work.run(folder, path, nullptr, yield) ? 0 : 1;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--steps" && BackupWorks::named(argv[2]).run)
        return StepChild(BackupWorks::named(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
            QByteArray(argv[5]).toInt());
    if (argc == 5 && QByteArray(argv[1]) == "--child" && BackupWorks::named(argv[2]).run)
        return Child(BackupWorks::named(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    TestBackup t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_backup.moc"
