#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include "core/ProgramFolder.h"
#include "core/TemporaryNames.h"
#include "data/Database.h"
#include "services/Backup.h"
#include "support/BackupFixtures.h"
#include "support/BidiCheck.h"
#include "support/TestSupport.h"

using namespace Qt::StringLiterals;

// The start after a program stopped half-way: what it finishes, what it removes, and
// the notes it does not trust.
class TestStartupRecovery : public QObject {
    Q_OBJECT
private slots:
    void startRemovesLeftovers();
    void cleanStartOpensNoDatabase();
    void startFinishesAPendingBackup();
    void startFindsEachLeftover_data();
    void startFindsEachLeftover();
    void startTrustsNoForeignNote_data();
    void startTrustsNoForeignNote();
};

// What a kill leaves under the program's own temporary names goes at the next start;
// the user's files stay.
void TestStartupRecovery::startRemovesLeftovers()
{
    TestFolder f;
    AddSubject(f, "101");
    const QStringList leftovers { ".DBAshvel.mdb.Ab12Cd", ".ThemeB.skn.x9Y8z7", ".ThemeB.skn.x9Y8z7-journal",
        ".DBAshvel.mdb.qwerty-wal", ".DBAshvel.mdb.qwerty-shm", ".write-check-AbCdEf", ".backup-pending.new",
        "Back/.Ashvel.mdbB.a1b2c3", "Back/.Ashvel.mdbB.skn.a1b2c3", "Back/.Ashvel.mdbB.skn.a1b2c3-journal" };
    const QStringList kept { "Back/notes.txt", "Back/.hidden", "Back/Ashvel.mdbB", ".profile", "DBAshvel.mdb.copy" };
    for (const QString& name : leftovers + kept)
        WriteFile(f.file(name), "x");
    Backup::finishInterruptedWork(f.path());
    for (const QString& name : leftovers)
        QVERIFY2(!QFile::exists(f.file(name)), qPrintable(name));
    for (const QString& name : kept)
        QVERIFY2(QFile::exists(f.file(name)), qPrintable(name));
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), QStringList { "101" });
}

namespace {
// A folder with a subject and a file of the user's in Back/, as the leftover tests start from.
void AddSubjectAndNotes(const TestFolder& f)
{
    AddSubject(f, "101");
    WriteFile(f.file("Back/notes.txt"), "kept");
}

// After the start: the user's file and the subject as they were.
void CheckSubjectAndNotesKept(const TestFolder& f)
{
    Database::close();
    QCOMPARE(ReadAll(f.file("Back/notes.txt")), QByteArray("kept"));
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), QStringList { "101" });
}
}

// The start looks at the two folders' names first: a folder as a clean exit leaves it
// opens no database.
void TestStartupRecovery::cleanStartOpensNoDatabase()
{
    TestFolder f;
    AddSubjectAndNotes(f);
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());
    Backup::finishInterruptedWork(f.path());
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    CheckSubjectAndNotesKept(f);
}

// A backup's two copies synced under their temporary names, the note as the program
// writes it: the copies go in place.
void TestStartupRecovery::startFinishesAPendingBackup()
{
    TestFolder f;
    AddSubjectAndNotes(f);
    const QString temp = f.file("elsewhere/.pair.mdbB.Ab12Cd"), destination = f.file("elsewhere/pair.mdbB");
    QVERIFY(QDir(f.path()).mkpath(QFileInfo(temp).path()));
    const QString pair = f.file("elsewhere/made.mdbB");
    QVERIFY(Backup::backup(f.path(), pair, nullptr));
    const QStringList made = TableRows(pair);
    QVERIFY(QFile::rename(pair, temp));
    QVERIFY(QFile::rename(Backup::companionPath(pair), f.file("elsewhere/.pair.mdbB.skn.Cd34Ef")));
    Database::close();
    const QString note = f.file(".backup-pending");
    WriteFile(note,
        QByteArray("ashvel backup 1\ncommit\n%1/elsewhere/.pair.mdbB.Ab12Cd\t"
                   "%1/elsewhere/pair.mdbB\n%1/elsewhere/.pair.mdbB.skn.Cd34Ef\t"
                   "%1/elsewhere/pair.mdbB.skn\n")
            .replace("%1", QFile::encodeName(f.path())));
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());

    Backup::finishInterruptedWork(f.path());
    QVERIFY(!QFile::exists(note));
    QVERIFY(!QFile::exists(temp));
    QCOMPARE(TableRows(destination), made);
    QVERIFY(!BackupIdOf(destination).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(destination)), BackupIdOf(destination));
    CheckSubjectAndNotesKept(f);
}

void TestStartupRecovery::startFindsEachLeftover_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<QByteArray>("bytes"); // "%1" stands for the folder
    // Its header never reached the disk: no transaction needs it.
    QTest::newRow("a stale journal beside DBAshvel.mdb") << "DBAshvel.mdb-journal" << QByteArray(512, '\0');
    QTest::newRow("a super-journal") << "DBAshvel.mdb-mj0A1B2C3D" << QByteArray("%1/DBAshvel.mdb-journal");
    QTest::newRow("a temp copy in Back/") << "Back/.Ashvel.mdbB.a1b2c3" << QByteArray("x");
    // The name of a long backup cut short in its temporary, its ".mdbB" with it.
    const QString cut
        = QFileInfo(TemporaryNames::beside("/Back/" + QString(124, QChar(0x0628)) + ".mdbB.skn")).fileName();
    QTest::newRow("a temp copy of a long name in Back/") << "Back/" + cut << QByteArray("x");
    QTest::newRow("a temp beside the live files") << ".ThemeB.skn.x9Y8z7" << QByteArray("x");
}

// Each kind of leftover still sends the start to the full work, which removes it.
void TestStartupRecovery::startFindsEachLeftover()
{
    QFETCH(QString, leftover);
    QFETCH(QByteArray, bytes);
    TestFolder f;
    AddSubjectAndNotes(f);
    WriteFile(f.file(leftover), bytes.replace("%1", QFile::encodeName(f.path())));
    QVERIFY(QSqlDatabase::connectionNames().isEmpty());

    Backup::finishInterruptedWork(f.path());
    QVERIFY2(!QFile::exists(f.file(leftover)), qPrintable(leftover));
    CheckSubjectAndNotesKept(f);
}

namespace {
// How a note is put in place: written with its text, or a link to what it names.
using NotePut = void (*)(const QString& notePath, const QString& note);
void WriteNote(const QString& notePath, const QString& note) { WriteFile(notePath, note.toUtf8()); }
void LinkNote(const QString& notePath, const QString& note) { QVERIFY(QFile::link(note, notePath)); }
}
Q_DECLARE_METATYPE(NotePut)

void TestStartupRecovery::startTrustsNoForeignNote_data()
{
    // "%1" stands for the program folder, "%2" for a folder of the user's outside it.
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<NotePut>("put");
    // Made before the start: copies of a database of the program's shape holding no
    // subject, and files of the user's words.
    QTest::addColumn<QStringList>("databases");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("swept"); // temporaries of the program's naming, which go whatever a note says
    QTest::addColumn<bool>("told"); // the note names files: the user is told it was set aside
    QTest::addColumn<bool>("setAside"); // false: a note the program could have written, done and removed
    const QByteArray head = "ashvel backup 1\n";
    const QStringList none;
    QTest::newRow("a live file as the temporary of a backup")
        << head + "commit\n%1/ThemeB.skn\t%1/x.mdbB\n%1/Theme.skn\t%1/x.mdbB.skn\n"
        << &WriteNote << none << none << none << true << true;
    QTest::newRow("a live file as a temporary to remove")
        << head + "stage\n%1/ThemeB.skn\t%1/x.mdbB\n%1/Logo.skn\t%1/x.mdbB.skn\n"
        << &WriteNote << none << none << none << true << true;
    QTest::newRow("a file of no subjects over the live file, from another folder")
        << head
            + "commit\n%1/Back/.DBAshvel.mdb.Ab12Cd\t%1/DBAshvel.mdb\n%1/Back/.DBAshvel.mdb.skn.Cd34Ef\t%1/"
              "DBAshvel.mdb.skn\n"
        << &WriteNote << QStringList { "Back/.DBAshvel.mdb.Ab12Cd", "Back/.DBAshvel.mdb.skn.Cd34Ef" } << none << none
        << true << true;
    // Named as a temporary of the live file, which only the program's own writes make.
    QTest::newRow("a file of no subjects over the live file, beside it")
        << head + "commit\n%1/.DBAshvel.mdb.Ab12Cd\t%1/DBAshvel.mdb\n%1/.DBAshvel.mdb.skn.Cd34Ef\t%1/DBAshvel.mdb.skn\n"
        << &WriteNote << QStringList { ".DBAshvel.mdb.Ab12Cd", ".DBAshvel.mdb.skn.Cd34Ef" } << none
        << QStringList { ".DBAshvel.mdb.Ab12Cd" } << true << true;
    QTest::newRow("the results file over the live results")
        << head + "commit\n%1/.x.mdbB.Ab12Cd\t%1/x.mdbB\n%1/.ThemeB.skn.Cd34Ef\t%1/ThemeB.skn\n"
        << &WriteNote << QStringList { ".x.mdbB.Ab12Cd", ".ThemeB.skn.Cd34Ef" } << none
        << QStringList { ".ThemeB.skn.Cd34Ef" } << true << true;
    QTest::newRow("a file outside the folder to remove")
        << head + "stage\n%2/notes.txt\t%2/x.mdbB\n%2/more.txt\t%2/x.mdbB.skn\n"
        << &WriteNote << none << QStringList { "%2/notes.txt", "%2/more.txt" } << none << true << true;
    QTest::newRow("a user's file named as a temporary outside the folder")
        << head + "stage\n%2/.report.docx.Ab12Cd\t%2/report.docx\n%2/.report.docx.skn.Cd34Ef\t%2/report.docx.skn\n"
        << &WriteNote << none << QStringList { "%2/.report.docx.Ab12Cd", "%2/.report.docx.skn.Cd34Ef" } << none << false
        << false;
    QTest::newRow("paths not made absolute")
        << head + "stage\nBack/../ThemeB.skn\tBack/../x.mdbB\n%1/Back/../Theme.skn\t%1/Back/../x.mdbB.skn\n"
        << &WriteNote << none << none << none << true << true;
    QTest::newRow("a journal as the destination")
        << head + "commit\n%1/.x.mdbB.Ab12Cd\t%1/DBAshvel.mdb-journal\n%1/.y.Cd34Ef\t%1/DBAshvel.mdb-journal.skn\n"
        << &WriteNote << QStringList { ".x.mdbB.Ab12Cd" } << none << none << true << true;
    QTest::newRow("one rename of three") << head + "commit\n%2/.a.mdbB.Ab12Cd\t%2/a.mdbB\n"
                                         << &WriteNote << QStringList { "%2/.a.mdbB.Ab12Cd" } << none << none << true
                                         << true;
    QTest::newRow("cut short") << head + "comm" << &WriteNote << none << none << none << false << true;
    QTest::newRow("another version") << QByteArray("ashvel backup 2\ncommit\n%2/.a.mdbB.Ab12Cd\t%2/a.mdbB\n")
                                     << &WriteNote << QStringList { "%2/.a.mdbB.Ab12Cd" } << none << none << true
                                     << true;
    QTest::newRow("bytes of nothing") << QByteArray("\x01\x02\xff\xfe\t\n\n\0\0", 9) << &WriteNote << none << none
                                      << none << false << true;
    QTest::newRow("the note a link") << QByteArray("%2/target.txt") << &LinkNote << none
                                     << QStringList { "%2/target.txt" } << none << false << true;
}

// A note is a file in a folder the user may write: one the program did not write
// changes nothing. Every file the note names, and every other, stays byte for byte;
// the note is set aside. One the program could have written removes only copies of
// its own making.
void TestStartupRecovery::startTrustsNoForeignNote()
{
    QFETCH(QByteArray, note);
    QFETCH(NotePut, put);
    QFETCH(QStringList, databases);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, swept);
    QFETCH(bool, told);
    QFETCH(bool, setAside);
    TestFolder f;
    AddSubject(f, "101");
    QTemporaryDir outside;
    const auto place = [&](QString s) { return s.replace("%1", f.path()).replace("%2", outside.path()); };
    QString empty;
    {
        // A database of the program's shape holding no subject.
        TestFolder other;
        empty = outside.filePath(".empty-db");
        QVERIFY(QFile::copy(other.file("DBAshvel.mdb"), empty));
    }
    ProgramFolder::setPath(f.path());
    const auto full = [&](const QString& entry) { return QDir(f.path()).absoluteFilePath(place(entry)); };
    for (const QString& entry : databases)
        QVERIFY(QFile::copy(empty, full(entry)));
    for (const QString& entry : texts)
        WriteFile(full(entry), "the user's own words");
    QFile::remove(empty);
    const QString notePath = f.file(".backup-pending");
    put(notePath, place(QString::fromUtf8(note)));
    if (QTest::currentTestFailed())
        return;
    QMap<QString, QByteArray> before = FolderState(f.path());
    const QMap<QString, QByteArray> outsideBefore = FolderState(outside.path());

    const QString told_ = Backup::finishInterruptedWork(f.path());

    QMap<QString, QByteArray> after = FolderState(f.path());
    // Set aside as it was, and not read again.
    QVERIFY(!QFileInfo::exists(notePath) && !QFileInfo(notePath).isSymLink());
    const QByteArray noted = before.take(".backup-pending");
    if (setAside)
        QCOMPARE(after.take(".backup-pending.set-aside"), noted);
    for (const QString& s : swept)
        QVERIFY2(before.remove(s) == 1 && !after.contains(s), qPrintable(s));
    QCOMPARE(after, before);
    QCOMPARE(FolderState(outside.path()), outsideBefore);
    QCOMPARE(!told_.isEmpty(), told);
    if (told) {
        QCOMPARE(LatinOutsideIsolates(told_), QString());
        QVERIFY2(HoldsIsolatedPath(told_, f.file(".backup-pending.set-aside")), qPrintable(told_));
    }
    // The program opens as before, with its subjects.
    QString error;
    QVERIFY2(Database::check(&error), qPrintable(error));
    Database::close();
    QCOMPARE(Codes(f.file("DBAshvel.mdb")), QStringList { "101" });
}

QTEST_MAIN(TestStartupRecovery)
#include "tst_startuprecovery.moc"
