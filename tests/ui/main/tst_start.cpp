#include <QComboBox>
#include <QProcess>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "platform/SingleInstance.h"
#include "services/Backup.h"
#include "support/BackupFixtures.h"
#include "support/BackupWork.h"
#include "core/Reason.h"
#include "data/ProgramFolderSetup.h"
#include "support/DurableSteps.h"
#include "support/SmallDisk.h"
#include "support/ui/UiTestSupport.h"

#include <cstdio>
#include <memory>
#include <vector>

// The start with a program folder that cannot be written.
class TestStart : public QObject {
    Q_OBJECT
private slots:
    void readOnlyToldOnce_data();
    void readOnlyToldOnce();
    void fullDiskToldAsOne();
    void secondStartTouchesNothing_data();
    void secondStartTouchesNothing();
};

void TestStart::readOnlyToldOnce_data()
{
    QTest::addColumn<QStringList>("readOnly"); // in the program folder, "." the folder itself
    QTest::addColumn<QStringList>("told"); // what each message the start shows holds
    QTest::addColumn<bool>("saveFails"); // a later save of a subject fails too
    QTest::newRow("writable") << QStringList() << QStringList() << false;
    QTest::newRow("main file") << QStringList { "DBAshvel.mdb" }
                               << QStringList { QString::fromUtf16(u"فايل «\u2066DBAshvel.mdb\u2069» فقط خواندني است") }
                               << true;
    QTest::newRow("results file") << QStringList { "ThemeB.skn" }
                                  << QStringList { QString::fromUtf16(
                                         u"فايل «\u2066ThemeB.skn\u2069» فقط خواندني است") }
                                  << false;
    QTest::newRow("folder") << QStringList { "." } << QStringList { QString::fromUtf16(u"در پوشه برنامه «\u2066") }
                            << true;
}

void TestStart::readOnlyToldOnce()
{
    QFETCH(QStringList, readOnly);
    QFETCH(QStringList, told);
    QFETCH(bool, saveFails);
    TestFolder folder;
    ScriptedDialogs dialogs;
    std::vector<std::unique_ptr<ReadOnlyPath>> ro;
    for (const QString& name : readOnly) {
        ro.push_back(std::make_unique<ReadOnlyPath>(QDir::cleanPath(folder.file(name))));
        if (!ro.back()->ok())
            QSKIP("this system cannot make a file read-only");
    }
    Shell shell(OfflineSetup());
    QSignalSpy checked(&shell, &Shell::writeChecked);
    QPointer<Frm1> w = shell.start();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The check runs once the window has painted.
    QVERIFY(checked.wait(5000));
    QCOMPARE(checked.size(), 1);
    QCOMPARE(dialogs.shown.size(), told.size());
    for (qsizetype i = 0; i < told.size(); ++i) {
        QCOMPARE(dialogs.shown[i].kind, QStringLiteral("message"));
        QVERIFY2(dialogs.shown[i].text.contains(told[i]), qPrintable(dialogs.shown[i].text));
    }
    if (saveFails) {
        // A later save still reports its own failure, never success.
        dialogs.clear();
        QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        w->findChild<QLineEdit*>("Text11")->setText("1");
        for (const char* box : { "Text6", "Text4", "Text7" })
            w->findChild<QLineEdit*>(box)->setText("x");
        w->findChild<QLineEdit*>("Text5")->setText("30");
        for (const char* list : { "Combo1", "Combo2", "Combo3" })
            w->findChild<QComboBox*>(list)->setCurrentIndex(0);
        QTest::mouseClick(w->findChild<QPushButton*>("Command8"), Qt::LeftButton);
        QVERIFY(!dialogs.texts().isEmpty());
        QVERIFY(!dialogs.texts().contains(QString::fromUtf16(u"ذخيره شد")));
    }
    delete w;
}

// A program folder on a disk with no room left is told as a full disk, not as files
// only for reading.
void TestStart::fullDiskToldAsOne()
{
    SmallDisk disk(8 * 1024 * 1024);
    if (!disk.ok())
        QSKIP("this system does not let a test mount a small disk");
    const ProgramFolderOnDisk program(disk);
    QVERIFY2(program.ok(), qPrintable(program.error()));
    disk.fill();
    ScriptedDialogs dialogs;
    {
        Shell shell(OfflineSetup());
        QSignalSpy checked(&shell, &Shell::writeChecked);
        QPointer<Frm1> w = shell.start();
        QVERIFY(w);
        QVERIFY(checked.wait(5000));
        delete w;
    }
    QCOMPARE(dialogs.shown.size(), 1);
    const QString text = dialogs.shown[0].text;
    QVERIFY2(text.contains(Reason::systemCause(ENOSPC)), qPrintable(text));
    QVERIFY2(!text.contains(QString::fromUtf16(u"فقط خواندني")), qPrintable(text));
}

namespace {
// What the first reported is true of its files: the backup written is the folder's.
void CheckBackupMade(const TestFolder& f, const QString& path, const QStringList&, const QStringList& backupBefore)
{
    QCOMPARE(TableRows(path), TableRows(f.file("DBAshvel.mdb")));
    QVERIFY(TableRows(path) != backupBefore);
    QVERIFY(!BackupIdOf(path).isEmpty());
    QCOMPARE(BackupIdOf(Backup::companionPath(path)), BackupIdOf(path));
}

// The folder holds the backup's rows, and the copy kept before holds the folder's old ones.
void CheckRestoreMade(const TestFolder& f, const QString& path, const QStringList& liveBefore, const QStringList&)
{
    QStringList restored = TableRows(path);
    QCOMPARE(TableRows(f.file("DBAshvel.mdb")), restored);
    const QStringList kept = QDir(f.file("Back")).entryList({ "Before restore*.mdbB" });
    QCOMPARE(kept.size(), 1);
    QCOMPARE(TableRows(f.file("Back/" + kept[0])), liveBefore);
}
using WorkCheck = void (*)(const TestFolder&, const QString&, const QStringList&, const QStringList&);
}
Q_DECLARE_METATYPE(WorkCheck)

void TestStart::secondStartTouchesNothing_data()
{
    QTest::addColumn<BackupWork>("work");
    QTest::addColumn<WorkCheck>("check");
    QTest::newRow("during a backup") << BackupWorks::backup() << &CheckBackupMade;
    QTest::newRow("during a restore") << BackupWorks::restore() << &CheckRestoreMade;
}

// A second program started while the first is in its backup window, at every step of
// the first's backup or restore that makes a change durable: it finds the first
// running and changes nothing (no temporary, note or journal of the first's taken
// away); the first ends its work and its report is true of the files.
void TestStart::secondStartTouchesNothing()
{
    QFETCH(BackupWork, work);
    QFETCH(WorkCheck, check);
    TestFolder f;
    AddSubject(f, "old");
    QString path;
    QVERIFY(work.prepare(f, &path));
    const QStringList liveBefore = TableRows(f.file("DBAshvel.mdb"));
    const QStringList backupBefore = TableRows(path);
    Database::close();

    QProcess first;
    first.setProgram(QCoreApplication::applicationFilePath());
    first.setArguments({ "--first", work.name, f.path(), path });
    first.start();
    QVERIFY(first.waitForFinished(240000));
    const QString out = QString::fromLocal8Bit(first.readAllStandardOutput());
    const QStringList seconds = out.split(u'\n').filter(QRegularExpression("^second "));
    QVERIFY2(seconds.size() > 8, qPrintable(out));
    qInfo("%s: a second program started at %d steps", qPrintable(work.name), int(seconds.size()));
    for (const QString& line : seconds)
        QVERIFY2(
            line.endsWith(QString::fromUtf16(u"unchanged, not started, told: برنامه در حال اجراست")), qPrintable(line));
    QVERIFY2(out.contains("\ndone ok"), qPrintable(out));

    // What the first reported is true of its files.
    Database::close();
    check(f, path, liveBefore, backupBefore);
}

namespace {
// The first program: its backup or restore, a second program started at every step.
int FirstProgram(const BackupWork& work, const QString& folder, const QString& path)
{
    ProgramFolder::setPath(folder);
    if (SingleInstance::anotherIsRunning()) {
        std::printf("the lock was not had\n");
        return 1;
    }
    DurableSteps::arm(
        0,
        [&](int step, const char*) {
            QProcess second;
            second.setProgram(QCoreApplication::applicationFilePath());
            second.setArguments({ "--second", folder });
            second.start();
            second.waitForFinished(60000);
            std::printf("second at %d: %s\n", step, second.readAllStandardOutput().trimmed().constData());
            std::fflush(stdout);
        },
        false);
    QString error;
    const bool ok = work.run(folder, path, &error, {});
    DurableSteps::disarm();
    std::printf("done %s %s\n", ok ? "ok" : "failed", qPrintable(error));
    return 0;
}

// The second program: the start as main() runs it, the folder looked at around it.
int SecondProgram(const QString& folder)
{
    ProgramFolder::setPath(folder);
    ScriptedDialogs dialogs;
    const QMap<QString, QByteArray> before = FolderState(folder);
    bool started;
    {
        Shell shell(OfflineSetup());
        started = shell.start() != nullptr;
    }
    QStringList changed;
    const QMap<QString, QByteArray> after = FolderState(folder);
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key(), "<gone>") != it.value())
            changed << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            changed << it.key();
    std::printf("%s, %s, told: %s\n", changed.isEmpty() ? "unchanged" : qPrintable("changed " + changed.join(u',')),
        started ? "started" : "not started", qPrintable(dialogs.texts().join(u'|')));
    return 0;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--first" && BackupWorks::named(argv[2]).run)
        return FirstProgram(
            BackupWorks::named(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    if (argc == 3 && QByteArray(argv[1]) == "--second")
        return SecondProgram(QString::fromLocal8Bit(argv[2]));
    TestStart t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_start.moc"
