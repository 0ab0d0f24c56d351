#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>

#include "core/ShamsiDate.h"
#include "core/Twips.h"
#include "services/Backup.h"
#include "core/Reason.h"
#include "support/BidiCheck.h"
#include "support/SmallDisk.h"
#include "support/SqliteFaults.h"
#include "support/ui/UiTestSupport.h"
#include "ui/maintenance/Frmbackup.h"

using namespace Qt::StringLiterals;

namespace {
const QString kTitle = u"Ashvel"_s;

// Aborts the whole test program when no child of that type has the name, so callers can use the
// result without a null check. A misspelt name therefore stops the run instead of failing one
// test.
template <typename T> T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// Puts the same code in both databases, so a test can see for each file whether a restore took it
// back. With "101" added before a backup and "202" after it, a restored file lists only "101".
void AddSubject(const TestFolder& f, const QString& code)
{
    f.exec("DBAshvel.mdb", "INSERT INTO IDE (Code) VALUES (?)", { code });
    f.exec("ThemeB.skn", "INSERT INTO TIDE (Code) VALUES (?)", { code });
}

struct Open {
    TestFolder folder;
    ScriptedDialogs dialogs;
    QPointer<Frmbackup> w;
    std::unique_ptr<QSignalSpy> ended;
    Open()
    {
        w = new Frmbackup(folder.path());
        ended = std::make_unique<QSignalSpy>(w.data(), &Frmbackup::endProgram);
        w->show();
    }
    ~Open() { delete w.data(); }
    QLineEdit* box(const char* name) { return Child<QLineEdit>(w, name); }
    void click(const char* name) { QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton); }
    // Subject 101 and a backup of it, Back/one.mdbB; "" where it could not be made.
    QString backUpOneSubject()
    {
        AddSubject(folder, "101");
        const QString bak = folder.file("Back/one.mdbB");
        if (!Backup::ensureBackFolder(folder.path(), nullptr) || !Backup::backup(folder.path(), bak, nullptr))
            return QString();
        return bak;
    }
    // A restore from the file named, the question answered yes.
    void restoreFrom(const QString& path)
    {
        box("Text2")->setText(path);
        dialogs.buttons.enqueue(QMessageBox::Yes);
        click("VisualButtonEx3");
    }
};
using WayOut = void (*)(Open&);
}
Q_DECLARE_METATYPE(WayOut)

class TestFrmbackup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SqliteFaults::install(); }
    void loads();
    void defaultNameInBackFolder();
    void backupAsksForAPath();
    void backupWritesAndEnds();
    void existingBackup_data();
    void existingBackup();
    void failedBackupSaysSoAndStays();
    void restoreQuestions_data();
    void restoreQuestions();
    void restoreBringsBackAndEnds();
    void restoreWithoutResultsTellsFirst();
    void restoreRefusesAForeignFile();
    void failedRestoreIsOneBox();
    void unreadableBackupBlamesNoFile();
    void restoreDoneThoughTheDiskDidNotConfirm();
    void backupToAFullStick();
    void waysOut_data();
    void waysOut();
    void aCopyIsNotInterrupted();
    void help();
};

void TestFrmbackup::loads()
{
    Open o;
    QCOMPARE(o.w->windowTitle(), u"Back up ...  Reastor"_s);
    QCOMPARE(o.w->size(), QSize(Tw(8130), Tw(3000)));
    QCOMPARE(o.w->pos(), QPoint(Tw(2340), Tw(765)));
    QCOMPARE(Child<QLabel>(o.w, "Label1")->text(), ShamsiDate(QDate::currentDate(), 4));
    QCOMPARE(Child<QLabel>(o.w, "Label3")->text(), Child<QLabel>(o.w, "Label1")->text());
    // The hour has no leading zero and a dot stands before the minutes: 9:05 reads "9.05". This
    // text goes into the default file name, where Windows allows no colon.
    QCOMPARE(Child<QLabel>(o.w, "Label2")->text(), QTime::currentTime().toString("h.mm"));
    QCOMPARE(Child<QPushButton>(o.w, "VisualButtonEx2")->text(), u"BACKUP"_s);
    QCOMPARE(Child<QPushButton>(o.w, "VisualButtonEx3")->text(), u"REASTOR"_s);
    QVERIFY(!Child<QWidget>(o.w, "Frame1")->isVisible());
    for (const char* box : { "Text1", "Text2" })
        QVERIFY(!Child<QLineEdit>(o.w, box)->accessibleName().isEmpty());
    saveScreenshot(o.w, "frmbackup");
}

void TestFrmbackup::defaultNameInBackFolder()
{
    Open o;
    // rmdir takes away only an empty folder. With Back gone, the click on b1 has to make it again.
    QDir(o.folder.path()).rmdir("Back");
    const QString date = Child<QLabel>(o.w, "Label3")->text();
    // The name is built from the text of the two labels, so a fixed time here gives a result that
    // does not depend on when the test runs.
    Child<QLabel>(o.w, "Label2")->setText("9.05"); // the clock at the click
    const QString expected = u"Ashvel  در تاريخ"_s + date + u" ساعت)9.05).mdbB"_s;
    QCOMPARE(o.w->defaultBackupName(), expected);
    // One answer for two clicks on b1: the first click takes this path, the second finds the queue
    // empty and counts as cancelled.
    o.dialogs.files.enqueue(o.folder.file("Back/chosen.mdbB"));
    o.click("b1");
    QVERIFY(QFileInfo(o.folder.file("Back")).isDir()); // made when missing
    QCOMPARE(o.dialogs.shown.last().kind, u"save"_s);
    // The dialog opens on the default name inside Back, while the box takes the path that was
    // chosen.
    QCOMPARE(o.dialogs.shown.last().text, o.folder.file("Back/" + expected));
    QCOMPARE(o.box("Text1")->text(), o.folder.file("Back/chosen.mdbB"));
    o.click("b1"); // cancelled: the box keeps its path
    QCOMPARE(o.box("Text1")->text(), o.folder.file("Back/chosen.mdbB"));
    o.dialogs.files.enqueue(o.folder.file("Back/old.mdbB"));
    o.click("b2");
    QCOMPARE(o.box("Text2")->text(), o.folder.file("Back/old.mdbB"));
}

void TestFrmbackup::backupAsksForAPath()
{
    Open o;
    // Text1 is still empty, so the click must stop at the error box, before any copy and without
    // ending the program.
    o.click("VisualButtonEx2");
    QCOMPARE(o.dialogs.shown.size(), 1);
    QCOMPARE(o.dialogs.shown[0].title, u"خطا"_s);
    QCOMPARE(o.dialogs.shown[0].text, u"لطفا مسير تهيه نسخه پشتيبان را وارد کنيد"_s);
    QCOMPARE(o.ended->count(), 0);
    QVERIFY(o.w->isVisible());
}

void TestFrmbackup::backupWritesAndEnds()
{
    Open o;
    AddSubject(o.folder, "101");
    const QString path = o.folder.file("typed by hand.mdbB");
    // Real key events instead of setText, so the box must accept typing. The path has spaces and
    // lies outside Back, and both must work.
    QTest::keyClicks(o.box("Text1"), path);
    o.click("VisualButtonEx2");
    QCOMPARE(o.dialogs.texts(), QStringList { u"نسخه پشتيبان تهيه گرديد"_s });
    QCOMPARE(o.dialogs.shown[0].title, kTitle);
    QCOMPARE(o.ended->count(), 1);
    // Rows are compared and not bytes, since two SQLite files can hold the same data in a
    // different layout.
    QCOMPARE(TableRows(path), TableRows(o.folder.file("DBAshvel.mdb")));
    // A backup is a pair of files: the chosen path holds the main database and its companion path
    // holds the results.
    QCOMPARE(TableRows(Backup::companionPath(path)), TableRows(o.folder.file("ThemeB.skn")));
}

void TestFrmbackup::existingBackup_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestFrmbackup::existingBackup()
{
    QFETCH(bool, replace);
    Open o;
    const QString path = o.folder.file("old.mdbB");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // These bytes are no database. After Yes the file must read as a full copy of the main one, so
    // nothing of the old content may remain; after No all 500000 bytes must still be there.
    f.write(QByteArray(500000, 'o'));
    f.close();
    o.box("Text1")->setText(path);
    o.dialogs.buttons.enqueue(replace ? QMessageBox::Yes : QMessageBox::No);
    o.click("VisualButtonEx2");
    QCOMPARE(
        o.dialogs.shown[0].text, u"فايل پشتيباني با اين نام قبلا ايجاد شده آيا ميخواهيد اين فايل را جايگزين کنيد؟"_s);
    QCOMPARE(o.dialogs.shown[0].title, kTitle);
    // Declining is reported with the failure text, not passed over in silence, and the program
    // goes on.
    QCOMPARE(o.dialogs.shown[1].text, replace ? u"نسخه پشتيبان تهيه گرديد"_s : u"عدم موفقيت در تهيه نسخه پشتيبان"_s);
    QCOMPARE(o.ended->count(), replace ? 1 : 0);
    if (replace)
        QCOMPARE(TableRows(path), TableRows(o.folder.file("DBAshvel.mdb")));
    else
        QCOMPARE(ReadAll(path), QByteArray(500000, 'o'));
}

void TestFrmbackup::failedBackupSaysSoAndStays()
{
    Open o;
    // The parent folder does not exist, so creating the file fails with ENOENT, whose system text
    // is looked for below.
    const QString path = o.folder.file("no such folder/x.mdbB");
    o.box("Text1")->setText(path);
    o.click("VisualButtonEx2");
    QCOMPARE(o.dialogs.shown.size(), 1);
    const QString text = o.dialogs.shown[0].text;
    QVERIFY(text.startsWith(u"اشکال در ايجاد نسخه پشتيباني\r\n"_s));
    // The reason in Persian naming the chosen file, set apart; the system's words after it.
    QCOMPARE(LatinOutsideIsolates(text), QString());
    QVERIFY2(HoldsIsolatedPath(text, path), qPrintable(text));
    // The wording differs between systems, so it is taken from strerror at run time. It comes in
    // the local 8-bit encoding and has to be converted before the comparison.
    QVERIFY2(HoldsDetailLine(text, QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(text));
    QCOMPARE(o.ended->count(), 0);
    QVERIFY(o.w->isVisible());
}

void TestFrmbackup::restoreQuestions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("texts");
    // An empty path stops before the question, so the queued No stays unused in this row. The next
    // row is asked although the test makes no x.mdbB, and its last text ends in a space that
    // counts in the comparison.
    QTest::newRow("empty path") << "" << QStringList { u"لطفا مسير فايل مربوطه را وارد کنيد"_s };
    QTest::newRow("declined") << "x.mdbB"
                              << QStringList { u"آيا ميخواهيد اطلاعات را بازيابي کنيد؟"_s,
                                     u"عدم موفقيت در بازيابي اطلاعات "_s };
}

void TestFrmbackup::restoreQuestions()
{
    QFETCH(QString, path);
    QFETCH(QStringList, texts);
    Open o;
    o.box("Text2")->setText(path);
    o.dialogs.buttons.enqueue(QMessageBox::No);
    // Read before the click, so that even a rewrite with equal rows would show.
    const QByteArray before = ReadAll(o.folder.file("DBAshvel.mdb"));
    o.click("VisualButtonEx3");
    QCOMPARE(o.dialogs.texts(), texts);
    QCOMPARE(o.ended->count(), 0);
    QCOMPARE(ReadAll(o.folder.file("DBAshvel.mdb")), before);
}

void TestFrmbackup::restoreBringsBackAndEnds()
{
    Open o;
    const QString bak = o.backUpOneSubject();
    QVERIFY(!bak.isEmpty());
    AddSubject(o.folder, "202");
    o.restoreFrom(bak);
    QCOMPARE(
        o.dialogs.texts(), (QStringList { u"آيا ميخواهيد اطلاعات را بازيابي کنيد؟"_s, u"بازيابي اطلاعات انجام شد"_s }));
    QCOMPARE(o.ended->count(), 1);
    QCOMPARE(o.folder.query("DBAshvel.mdb", "SELECT Code FROM IDE"), QStringList { "101" });
    QCOMPARE(o.folder.query("ThemeB.skn", "SELECT Code FROM TIDE"), QStringList { "101" });
    QCOMPARE(QDir(o.folder.file("Back")).entryList({ "Before restore*.mdbB" }).size(), 1);
}

void TestFrmbackup::restoreWithoutResultsTellsFirst()
{
    Open o;
    const QString bak = o.backUpOneSubject();
    QVERIFY(!bak.isEmpty());
    QFile::remove(Backup::companionPath(bak));
    AddSubject(o.folder, "202");
    o.restoreFrom(bak);
    const QStringList texts = o.dialogs.texts();
    QCOMPARE(texts.size(), 3);
    QVERIFY(texts[1].contains(u"نتايج آزمودني ها در اين نسخه پشتيبان نيست"_s));
    // The user learns that the live results are set aside and the subjects need scoring again.
    QVERIFY2(texts[1].contains(u"نتايج کنوني کنار گذاشته مي شوند"_s), qPrintable(texts[1]));
    QVERIFY(texts[1].contains(u"دوباره نمره گذاري کنيد"_s));
    QCOMPARE(LatinOutsideIsolates(texts[1]), QString());
    QCOMPARE(texts[2], u"بازيابي اطلاعات انجام شد"_s);
    QCOMPARE(o.folder.query("DBAshvel.mdb", "SELECT Code FROM IDE"), QStringList { "101" });
    // No result of another person is left under a restored subject's code; the
    // results as they were stay in the pair kept in Back/.
    QCOMPARE(o.folder.query("ThemeB.skn", "SELECT Code FROM TIDE ORDER BY rowid"), QStringList());
    const QStringList kept = QDir(o.folder.file("Back")).entryList({ "Before restore*.mdbB.skn" });
    QCOMPARE(kept.size(), 1);
    QCOMPARE(TableRows(o.folder.file("Back/" + kept[0])).filter(QRegularExpression("^TIDE\\|")),
        (QStringList { "TIDE|101" + QString("|").repeated(15), "TIDE|202" + QString("|").repeated(15) }));
}

void TestFrmbackup::restoreRefusesAForeignFile()
{
    Open o;
    const QString foreign = o.folder.file("Theme.skn"); // a database, not of this shape
    const QByteArray before = ReadAll(o.folder.file("DBAshvel.mdb"));
    o.restoreFrom(foreign);
    QCOMPARE(o.dialogs.shown.size(), 2);
    QVERIFY(o.dialogs.shown[1].text.contains(u"نسخه پشتيبان اين برنامه نيست"_s));
    QVERIFY(HoldsIsolatedPath(o.dialogs.shown[1].text, foreign));
    QCOMPARE(LatinOutsideIsolates(o.dialogs.shown[1].text), QString());
    QVERIFY(!o.dialogs.texts().contains(u"بازيابي اطلاعات انجام شد"_s));
    QCOMPARE(o.ended->count(), 0);
    QCOMPARE(ReadAll(o.folder.file("DBAshvel.mdb")), before);
}

// A restore that cannot write (another connection keeps reading the file) tells its
// failure once, shows no success and changes nothing.
void TestFrmbackup::failedRestoreIsOneBox()
{
    Open o;
    const QString bak = o.backUpOneSubject();
    QVERIFY(!bak.isEmpty());
    AddSubject(o.folder, "202");
    const QByteArray mainBefore = ReadAll(o.folder.file("DBAshvel.mdb"));
    const QByteArray resultsBefore = ReadAll(o.folder.file("ThemeB.skn"));
    const QString name = u"window-left-open"_s;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        other.setDatabaseName(o.folder.file("ThemeB.skn"));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(u"BEGIN"_s) && q.exec(u"SELECT count(*) FROM TIDE"_s) && q.next());
        o.restoreFrom(bak);
        q.exec(u"ROLLBACK"_s);
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
    const QStringList texts = o.dialogs.texts();
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts[1].startsWith(u"اشکال در ايجاد نسخه پشتيباني\r\n"_s));
    QCOMPARE(LatinOutsideIsolates(texts[1]), QString()); // SQLite's words set apart
    QCOMPARE(o.ended->count(), 0);
    QVERIFY(o.w->isVisible());
    QCOMPARE(ReadAll(o.folder.file("DBAshvel.mdb")), mainBefore);
    QCOMPARE(ReadAll(o.folder.file("ThemeB.skn")), resultsBefore);
}

// A stick that cannot be read: the user reads that the file or drive could not be
// read, not that the backup is damaged or foreign; nothing changes.
void TestFrmbackup::unreadableBackupBlamesNoFile()
{
    Open o;
    const QString bak = o.backUpOneSubject();
    QVERIFY(!bak.isEmpty());
    const QByteArray before = ReadAll(o.folder.file("DBAshvel.mdb"));
    const SqliteFaults::ScopedRule rule([&](SqliteFaults::Op op, const QString& file) {
        return op == SqliteFaults::Op::Read && file == bak ? SQLITE_IOERR_READ : SQLITE_OK;
    });
    o.restoreFrom(bak);
    QCOMPARE(o.dialogs.shown.size(), 2);
    const QString text = o.dialogs.shown[1].text;
    QVERIFY2(text.contains(Reason::systemCause(EIO)), qPrintable(text));
    QVERIFY(HoldsIsolatedPath(text, bak));
    for (const QString& blame : { u"آسيب ديده"_s, u"نسخه پشتيبان اين برنامه نيست"_s, u"از همين نسخه پشتيبان نيست"_s })
        QVERIFY2(!text.contains(blame), qPrintable(text));
    QCOMPARE(LatinOutsideIsolates(text), QString());
    QCOMPARE(o.ended->count(), 0);
    QCOMPARE(ReadAll(o.folder.file("DBAshvel.mdb")), before);
}

// The rows are in place but the disk did not confirm the last folder sync: the
// restore is told as done, with what is in doubt said first.
void TestFrmbackup::restoreDoneThoughTheDiskDidNotConfirm()
{
    Open o;
    const QString bak = o.backUpOneSubject();
    QVERIFY(!bak.isEmpty());
    AddSubject(o.folder, "202");
    const SqliteFaults::ScopedRule rule([&](SqliteFaults::Op op, const QString& file) {
        return op == SqliteFaults::Op::Delete && file.contains(u"-mj"_s) ? SQLITE_IOERR_DIR_FSYNC : SQLITE_OK;
    });
    o.restoreFrom(bak);
    const QStringList texts = o.dialogs.texts();
    QCOMPARE(texts.size(), 3);
    QVERIFY2(texts[1].contains(u"تأييد نشد"_s), qPrintable(texts[1]));
    QCOMPARE(LatinOutsideIsolates(texts[1]), QString());
    QCOMPARE(texts[2], u"بازيابي اطلاعات انجام شد"_s);
    QCOMPARE(o.ended->count(), 1);
    QCOMPARE(o.folder.query("DBAshvel.mdb", "SELECT Code FROM IDE"), QStringList { "101" });
}

// A stick with no room left: the copy fails, the user reads a full disk and the name
// of the file on the stick.
void TestFrmbackup::backupToAFullStick()
{
    SmallDisk stick(1024 * 1024);
    if (!stick.ok())
        QSKIP("this system does not let a test mount a small disk");
    Open o;
    o.folder.exec("DBAshvel.mdb",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO QU (ID, QUs) SELECT i, hex(randomblob(1000)) FROM n");
    const QString path = stick.file("clinic.mdbB");
    o.box("Text1")->setText(path);
    o.click("VisualButtonEx2");
    QCOMPARE(o.dialogs.shown.size(), 1);
    const QString text = o.dialogs.shown[0].text;
    QVERIFY(text.startsWith(u"اشکال در ايجاد نسخه پشتيباني\r\n"_s));
    QVERIFY2(text.contains(Reason::systemCause(ENOSPC)), qPrintable(text));
    QVERIFY2(HoldsIsolatedPath(text, path), qPrintable(text));
    QCOMPARE(LatinOutsideIsolates(text), QString());
    QCOMPARE(o.ended->count(), 0);
    QCOMPARE(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestFrmbackup::waysOut_data()
{
    QTest::addColumn<WayOut>("leave");
    QTest::newRow("exit button") << WayOut([](Open& o) { o.click("Command1"); });
    QTest::newRow("Esc") << WayOut([](Open& o) { QTest::keyClick(o.box("Text1"), Qt::Key_Escape); });
    QTest::newRow("close box") << WayOut([](Open& o) { o.w->close(); });
}

void TestFrmbackup::waysOut()
{
    QFETCH(WayOut, leave);
    Open o;
    leave(o);
    QCOMPARE(o.ended->count(), 1);
    QTRY_VERIFY(o.w.isNull()); // unloaded
}

// The insert adds 3000 rows of 2000 hex characters each, about 6 MB. While the click on the backup
// button is still running, a timer tries to close the window, press Esc, start a second backup and
// use the exit button. None of these may cut the copy short or add a message or a signal.
void TestFrmbackup::aCopyIsNotInterrupted()
{
    Open o;
    // A database of several copy steps, so the window is served while it copies.
    o.folder.exec("DBAshvel.mdb",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO QU (ID, QUs) SELECT i, hex(randomblob(1000)) FROM n");
    const QString path = o.folder.file("busy.mdbB");
    o.box("Text1")->setText(path);
    int served = 0;
    bool wasCopying = false;
    QTimer poke;
    connect(&poke, &QTimer::timeout, &poke, [&] {
        // The window may already be deleted when the timer fires.
        if (!o.w)
            return;
        ++served;
        // Once true it stays true, so one tick in the middle of the copy is enough.
        wasCopying = wasCopying || o.w->isCopying();
        o.w->close();
        QTest::keyClick(o.w, Qt::Key_Escape);
        Child<QPushButton>(o.w, "VisualButtonEx2")->click(); // no second copy
        Child<QPushButton>(o.w, "Command1")->click();
    });
    // A zero interval fires on each pass of the event loop. It must start before the click, which
    // returns only after the copy.
    poke.start(0);
    o.click("VisualButtonEx2");
    poke.stop();
    // These two checks keep the test from passing when the timer never ran, or ran only outside
    // the copy.
    QVERIFY(served > 0);
    QVERIFY(wasCopying);
    QCOMPARE(o.dialogs.texts(), QStringList { u"نسخه پشتيبان تهيه گرديد"_s });
    QCOMPARE(o.ended->count(), 1);
    QCOMPARE(TableRows(path), TableRows(o.folder.file("DBAshvel.mdb")));
}

void TestFrmbackup::help()
{
    Open o;
    const QString text = Frmbackup::helpText();
    // The last line also ends in a break, so 22 breaks mean 22 lines.
    QCOMPARE(text.count("\r\n"), 22);
    QVERIFY(text.endsWith(u"موفق و پيروز باشيد\r\n"_s));
    o.click("Command3");
    QVERIFY(Child<QWidget>(o.w, "Frame1")->isVisible());
    // The text box turns each "\r\n" into a single '\n', so the count stays at 22.
    QCOMPARE(Child<QPlainTextEdit>(o.w, "Text4")->toPlainText().count('\n'), 22);
    saveScreenshot(o.w, "frmbackup-help");
    QTest::mouseClick(Child<QPushButton>(o.w, "Command2"), Qt::LeftButton);
    QVERIFY(!Child<QWidget>(o.w, "Frame1")->isVisible());
    // Closing the help only hides its frame; it is not one of the ways out of the window.
    QCOMPARE(o.ended->count(), 0);
}

QTEST_MAIN(TestFrmbackup)
#include "tst_frmbackup.moc"
