#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "core/Twips.h"
#include "support/BidiCheck.h"
#include "support/LoopbackHttp.h"
#include "support/TestSigning.h"
#include "support/ui/UiTestSupport.h"
#include "ui/maintenance/Progress.h"

using namespace Qt::StringLiterals;

namespace {
// Used both for the address given to the window and for the server's path test. Its last part must
// match the file name in Window::installer().
const QByteArray kPath = "/Soft/Ashvel/3/setup-Ashvel-3.exe";

// An installer this system can start: it leaves a mark beside itself.
QByteArray Installer()
{
    // The padding is one long shell comment, so it changes the size but not what the script does.
    // At 1000 bytes a piece the file takes 31 pieces, which gives the progress bar steps to show
    // and a cancel time to land.
    return QByteArray("#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n") + QByteArray(30000, '#') + "\n";
}

template <typename T> T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// What the server hands out. The request handler reads it each time, so a change takes effect at
// the next request, even with the window already open.
struct Served {
    QByteArray body = Installer();
    // Filled by Window's constructor for the default body. A test that replaces the body has to
    // replace this too.
    QByteArray signature;
    // Sent as it stands; with a value other than 200 the body is "no" instead of the signature.
    int sigStatus = 200;
    // Works as a switch: a value other than 200 makes the installer answer 404, whatever the
    // number.
    int status = 200;
    int pieceDelayMs = 0;
};

struct Window {
    TestSigner maker;
    Served served;
    LoopbackHttp server;
    TestFolder folder;
    ScriptedDialogs dialogs;
    QPointer<Progress> w;
    std::unique_ptr<QSignalSpy> ended;
    QByteArray key; // empty: the maker's
    // Relative to the test folder. installer() and mark() look in "Update" whatever is set here,
    // so a test with another folder has to build its own paths.
    QString folderName = u"Update"_s;

    Window()
        : server([this](const HttpRequest& r) {
            // Has to come before the next test, which answers 404 to paths other than the
            // installer's.
            if (r.path == kPath + ".sig")
                return HttpAnswer::withStatus(served.sigStatus, served.sigStatus == 200 ? "OK" : "Not Found",
                    served.sigStatus == 200 ? served.signature : QByteArray("no"));
            if (r.path != kPath || served.status != 200)
                return HttpAnswer::withStatus(404, "Not Found", "no");
            HttpAnswer a = HttpAnswer::ok(served.body);
            a.pieceSize = 1000;
            a.pieceDelayMs = served.pieceDelayMs;
            return a;
        })
    {
        served.signature = maker.sign(served.body);
    }
    // Builds and shows the window from the fixture's present values. Later changes to key or
    // folderName do not reach it.
    void open()
    {
        DownloadSetup s;
        s.address = server.url(QString::fromLatin1(kPath));
        s.folder = folder.file(folderName);
        s.publicKey = key.isEmpty() ? maker.publicKey() : key;
        s.timeoutMs = 3000;
        // Owned by nobody but the fixture. The window may also delete itself on closing; the
        // QPointer then turns null, and the delete in the destructor does nothing.
        w = new Progress(s);
        // Made before the window is shown, so no signal can slip by uncounted.
        ended = std::make_unique<QSignalSpy>(w.data(), &Progress::endProgram);
        w->show();
    }
    ~Window() { delete w.data(); }
    QPushButton* button() { return Child<QPushButton>(w, "cmdUpdate"); }
    QString installer() const { return folder.file("Update/setup-Ashvel-3.exe"); }
    QString mark() const { return folder.file("Update/started"); }
    // The button's text tells the state: this word at rest, "انصراف" while a download runs.
    bool idle() { return button()->text() == u"دانلود"_s; }
};

// A change made to the download or its folder before the installer is started.
using Spoil = void (*)(Window&);
using FolderChange = void (*)(const QString& folder, const QString& moved);
}
Q_DECLARE_METATYPE(Spoil)
Q_DECLARE_METATYPE(FolderChange)

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    void fileName_data();
    void fileName();
    void loads();
    void signedInstallerStarts();
    void unsignedInstallerNeverStarts_data();
    void unsignedInstallerNeverStarts();
    void fileChangedDuringTheBoxNeverStarts();
    void keyOfSmallOrderStartsNothing_data();
    void keyOfSmallOrderStartsNothing();
    void folderChangedBeforeTheStartStartsNothing_data();
    void folderChangedBeforeTheStartStartsNothing();
    void failedDownloadSaysSo();
    void refusalNamesItsPathApart_data();
    void refusalNamesItsPathApart();
    void cancelLeavesNothing();
    void closingWhileDownloadingCancels();
};

void TestProgress::fileName_data()
{
    // An empty expected name means that the address is refused.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("installer") << "http://update.example.org/Soft/Ashvel/3/setup-Ashvel-3.exe"
                               << "setup-Ashvel-3.exe";
    QTest::newRow("https") << "https://update.example.org/Soft/a.exe"
                           << "a.exe";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only the scheme") << "http://"
                                     << "";
    QTest::newRow("other scheme") << "ftp://h/a.exe"
                                  << "";
    // The scheme is matched by case, so even a valid address in capitals gives no name.
    QTest::newRow("upper case scheme") << "HTTP://h/a.exe"
                                       << "";
    // A name needs a point with something after it; this row lacks the point, the next one lacks
    // the ending.
    QTest::newRow("no point") << "http://h/setup"
                              << "";
    QTest::newRow("point last") << "http://h/setup."
                                << "";
    QTest::newRow("dot") << "http://h/."
                         << "";
    QTest::newRow("dot dot") << "http://h/.."
                             << "";
    // There is no slash after the host's, so the whole rest would count as the name; the
    // backslashes, which separate folders on Windows, rule it out.
    QTest::newRow("backslash") << "http://h/..\\..\\x.exe"
                               << "";
    // The point belongs to the folder, and nothing follows the last slash.
    QTest::newRow("folder with a point") << "http://h/v1.2/"
                                         << "";
}

void TestProgress::fileName()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(Progress::GetFileName(address), name);
}

void TestProgress::loads()
{
    Window t;
    t.open();
    QCOMPARE(t.w->windowTitle(), u"Downloading File ... "_s);
    QCOMPARE(t.w->size(), QSize(Tw(8100), Tw(3090)));
    QCOMPARE(t.w->pos(), QPoint(Tw(2500), Tw(3220)));
    // I1 is the bar inside Pic1: it starts at width 0 and has Pic1's full width of Tw(6700) when
    // the download is done.
    QCOMPARE(Child<QWidget>(t.w, "I1")->width(), 0);
    QCOMPARE(Child<QWidget>(t.w, "Pic1")->width(), Tw(6700));
    QCOMPARE(Child<QLabel>(t.w, "SkinLabel4")->text(), QString());
    // Hidden, but still the source of the address: refusalNamesItsPathApart() types another one
    // into it.
    QVERIFY(!Child<QLineEdit>(t.w, "Text")->isVisible());
    QCOMPARE(Child<QPushButton>(t.w, "Command1")->text(), u"بستن"_s);
    QVERIFY(t.idle());
    // Before the first report the timer shows "%" alone.
    QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(t.w, "SkinLabel4")->text(), u"%"_s, 2000);
    saveScreenshot(t.w, "progress");
}

void TestProgress::signedInstallerStarts()
{
    Window t;
    t.open();
    QTest::mouseClick(t.button(), Qt::LeftButton);
    // The click returns while the download is still running, so the button already offers to
    // cancel.
    QCOMPARE(t.button()->text(), u"انصراف"_s);
    QTRY_COMPARE_WITH_TIMEOUT(t.ended->count(), 1, 10000);
    QCOMPARE(t.dialogs.texts(), QStringList { u"دانلود فايل با موفقيت به پايان رسيد "_s });
    QCOMPARE(t.dialogs.shown[0].title, u"Success"_s);
    QCOMPARE(Child<QWidget>(t.w, "I1")->width(), Tw(6700));
    QCOMPARE(Child<QLabel>(t.w, "SkinLabel4")->text(), u"100%"_s);
    // The script runs as a process of its own and may write its mark after endProgram was sent, so
    // the file is polled.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(t.mark()), 5000); // it really ran
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(t.folder.file("Update")).constData(), &st), 0);
    // The mask drops the file type bits. The folder must be open to its owner only;
    // folderChangedBeforeTheStartStartsNothing() shows what happens once it is not.
    QCOMPARE(st.st_mode & 0777, 0700u);
    saveScreenshot(t.w, "progress-done");
}

void TestProgress::unsignedInstallerNeverStarts_data()
{
    QTest::addColumn<Spoil>("spoil");
    QTest::newRow("wrong signature") << Spoil(
        [](Window& t) { t.served.signature[10] = char(t.served.signature[10] ^ 1); });
    QTest::newRow("another signer") << Spoil([](Window& t) { t.served.signature = TestSigner().sign(t.served.body); });
    QTest::newRow("missing signature") << Spoil([](Window& t) { t.served.sigStatus = 404; });
    QTest::newRow("short signature") << Spoil([](Window& t) { t.served.signature.chop(1); });
}

void TestProgress::unsignedInstallerNeverStarts()
{
    QFETCH(Spoil, spoil);
    Window t;
    spoil(t);
    t.open();
    QTest::mouseClick(t.button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!t.dialogs.shown.isEmpty(), 10000);
    QTest::qWait(300);
    QCOMPARE(t.dialogs.shown.size(), 1);
    QVERIFY(t.dialogs.shown[0].text.contains(u"امضاي معتبر سازنده را ندارد"_s));
    QCOMPARE(t.ended->count(), 0);
    QVERIFY(!QFile::exists(t.installer()));
    QVERIFY(!QFile::exists(t.mark()));
    QVERIFY(t.idle());
}

void TestProgress::fileChangedDuringTheBoxNeverStarts()
{
    Window t;
    t.open();
    // While the success box is open, the file on disk is not the one that was checked.
    t.dialogs.whileOpen = [&](const ScriptedDialogs::Shown& s) {
        // The hook runs for the refusal box as well; the title keeps the change to the first box.
        // A failing QVERIFY in here leaves only the lambda, not the test.
        if (s.title != u"Success"_s)
            return;
        // The file passed its first check, and the appended bytes make the signature no longer fit
        // it.
        QFile f(t.installer());
        QVERIFY(f.open(QIODevice::Append));
        f.write("\necho changed\n");
    };
    QTest::mouseClick(t.button(), Qt::LeftButton);
    // First the success box, then the refusal: the file must be checked again after the user
    // closes the first box, just before the start.
    QTRY_COMPARE_WITH_TIMEOUT(t.dialogs.shown.size(), 2, 10000);
    QVERIFY(t.dialogs.shown[1].text.contains(u"امضاي معتبر سازنده را ندارد"_s));
    QTest::qWait(300);
    QCOMPARE(t.ended->count(), 0);
    QVERIFY(!QFile::exists(t.mark()));
    QVERIFY(!QFile::exists(t.installer()));
}

void TestProgress::keyOfSmallOrderStartsNothing_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("the placeholder, all zeros") << QByteArray(32, '\0');
    QTest::newRow("the neutral point") << QByteArray(1, '\x01') + QByteArray(31, '\0');
}

void TestProgress::keyOfSmallOrderStartsNothing()
{
    QFETCH(QByteArray, key);
    Window t;
    // Must be set before open(), which hands the key to the window.
    t.key = key;
    // An installer that OpenSSL alone takes with the forged signature.
    t.served.body = ForgeableWith(key, Installer());
    QVERIFY(!t.served.body.isEmpty());
    // The constructor signed the default body, so body and signature are replaced together.
    t.served.signature = ForgedSignature();
    t.open();
    QTest::mouseClick(t.button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!t.dialogs.shown.isEmpty(), 10000);
    QTest::qWait(300);
    QCOMPARE(t.dialogs.shown.size(), 1);
    // A different text from the one for a bad signature: here the key itself is unfit for
    // checking.
    QVERIFY(t.dialogs.shown[0].text.startsWith(u"اصالت فايل بروزرساني قابل بررسي نيست"_s));
    QCOMPARE(t.ended->count(), 0);
    QVERIFY(!QFile::exists(t.installer()));
    QVERIFY(!QFile::exists(t.mark()));
    QVERIFY(t.idle());
    // The installer and its signature were fetched: the refusal is the check's.
    QCOMPARE(t.server.requests().size(), 2);
}

void TestProgress::folderChangedBeforeTheStartStartsNothing_data()
{
    QTest::addColumn<FolderChange>("change");
    QTest::newRow("opened to others") << FolderChange([](const QString& folder, const QString&) {
        QVERIFY(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOther | QFile::ExeOther));
    });
    QTest::newRow("replaced by a link to a copy") << FolderChange([](const QString& folder, const QString& moved) {
        QVERIFY(QDir().rename(folder, moved));
        QVERIFY(QFile::link(moved, folder));
    });
}

void TestProgress::folderChangedBeforeTheStartStartsNothing()
{
    QFETCH(FolderChange, change);
    Window t;
    t.open();
    const QString folder = t.folder.file("Update");
    const QString moved = t.folder.file("Elsewhere");
    // While the success box is open the folder stops being ours alone; the installer
    // in it stays the one that was checked.
    t.dialogs.whileOpen = [&](const ScriptedDialogs::Shown& s) {
        if (s.title != u"Success"_s)
            return;
        change(folder, moved);
    };
    QTest::mouseClick(t.button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(t.dialogs.shown.size(), 2, 10000);
    QCOMPARE(t.dialogs.shown[0].title, u"Success"_s);
    QVERIFY(t.dialogs.shown[1].text.startsWith(u"فايل نصب اجرا نشد."_s));
    QTest::qWait(300);
    QCOMPARE(t.ended->count(), 0);
    QVERIFY(!QFile::exists(t.mark()));
    QVERIFY(!QFile::exists(moved + "/started"));
}

void TestProgress::failedDownloadSaysSo()
{
    Window t;
    // Only the installer is missing; the signature would still be served.
    t.served.status = 404;
    t.open();
    QTest::mouseClick(t.button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!t.dialogs.shown.isEmpty(), 10000);
    QTest::qWait(200);
    QCOMPARE(t.dialogs.shown.size(), 1);
    QCOMPARE(t.dialogs.shown[0].title, u"Error"_s);
    // The text holds the full address, so the user sees which file was asked for.
    QCOMPARE(t.dialogs.shown[0].text,
        u"The file, \"%1\" was not found!"_s.arg(t.server.url(QString::fromLatin1(kPath)).toString()));
    QVERIFY(t.idle());
    QCOMPARE(t.ended->count(), 0);
    // The user may try again.
    t.served.status = 200;
    // Same window, second click: the handler now sees status 200, so the download runs through to
    // the start.
    QTest::mouseClick(t.button(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(t.ended->count(), 1, 10000);
}

void TestProgress::refusalNamesItsPathApart_data()
{
    QTest::addColumn<QString>("address"); // "": the installer's
    QTest::addColumn<QString>("folder");
    // The last part has no point, so GetFileName() gives an empty name and there is nothing to
    // save to.
    QTest::newRow("no file name in the address") << u"http://update.example.org/Soft/setup"_s << u"Update"_s;
    // The parent folder does not exist and is not created on the way, so making "Update" fails
    // with ENOENT.
    QTest::newRow("folder cannot be made") << QString() << u"no such folder/Update"_s;
}

// Nothing is fetched; the box says why in Persian with the address or folder set
// apart, the system's words on a line of their own.
void TestProgress::refusalNamesItsPathApart()
{
    QFETCH(QString, address);
    QFETCH(QString, folder);
    Window t;
    // Before open(), which builds the folder path from it.
    t.folderName = folder;
    t.open();
    if (!address.isEmpty())
        Child<QLineEdit>(t.w, "Text")->setText(address);
    QTest::mouseClick(t.button(), Qt::LeftButton);
    // Compared without waiting: the refusal comes within the click, before a request could be
    // answered.
    QCOMPARE(t.dialogs.shown.size(), 1);
    const QString text = t.dialogs.shown[0].text;
    QCOMPARE(t.dialogs.shown[0].title, u"Error"_s);
    // Loose Latin text inside right-to-left text can change places with its neighbours on screen,
    // so the helper must find none outside isolates.
    QCOMPARE(LatinOutsideIsolates(text), QString());
    if (!address.isEmpty()) {
        QVERIFY2(HoldsIsolatedPath(text, address), qPrintable(text));
    } else {
        QVERIFY2(HoldsIsolatedPath(text, t.folder.file(folder)), qPrintable(text));
        // The expected words come from strerror itself, so the test does not depend on the
        // system's language.
        QVERIFY2(HoldsDetailLine(text, QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(text));
    }
    QVERIFY(t.idle());
    QVERIFY(!QFile::exists(t.folder.file(folder + u"/setup-Ashvel-3.exe"_s)));
    QCOMPARE(t.ended->count(), 0);
}

void TestProgress::cancelLeavesNothing()
{
    Window t;
    // 31 pieces at 30 ms each stretch the download to nearly a second, enough to cancel it midway.
    t.served.pieceDelayMs = 30;
    t.open();
    QTest::mouseClick(t.button(), Qt::LeftButton);
    // The bar has moved, so data has arrived and the click below cancels a transfer under way.
    QTRY_VERIFY_WITH_TIMEOUT(Child<QWidget>(t.w, "I1")->width() > 0, 5000);
    QTest::mouseClick(t.button(), Qt::LeftButton);
    // The cancel takes effect within the click; the wait after it is for late boxes or files.
    QVERIFY(t.idle());
    QTest::qWait(300);
    QCOMPARE(t.dialogs.shown.size(), 0);
    QVERIFY(!QFile::exists(t.installer()));
    // Neither the finished name nor the ".part" name may remain.
    QVERIFY(!QFile::exists(t.installer() + ".part"));
    QCOMPARE(t.ended->count(), 0);
}

void TestProgress::closingWhileDownloadingCancels()
{
    Window t;
    t.served.pieceDelayMs = 30;
    t.open();
    QTest::mouseClick(t.button(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Child<QWidget>(t.w, "I1")->width() > 0, 5000);
    QTest::mouseClick(Child<QPushButton>(t.w, "Command1"), Qt::LeftButton);
    // Closing also deletes the window, so from here on t.button() and the other child lookups must
    // not be used.
    QTRY_VERIFY(t.w.isNull());
    QTest::qWait(300);
    QCOMPARE(t.dialogs.shown.size(), 0);
    QVERIFY(!QFile::exists(t.installer()));
    QVERIFY(!QFile::exists(t.installer() + ".part"));
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
