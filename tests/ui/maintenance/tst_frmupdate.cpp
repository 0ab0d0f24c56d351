#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/Settings.h"
#include "core/Twips.h"
#include "core/Version.h"
#include "services/InstallerCheck.h"
#include "support/LoopbackHttp.h"
#include "support/TestSigning.h"
#include "support/ui/UiTestSupport.h"
#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "ui/maintenance/FrmUpdate.h"
#include "ui/maintenance/Progress.h"

using namespace Qt::StringLiterals;

namespace {
// The download window, once it is on screen.
Progress* ShownProgress()
{
    // Null while no such window is visible, so callers can poll it with QTRY_VERIFY. If several
    // were visible, the last one in Qt's list would be returned.
    Progress* p = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* q = qobject_cast<Progress*>(t); q && q->isVisible())
            p = q;
    return p;
}

// The two trailing spaces belong to the text: QCOMPARE matches exactly, so trimming them here
// breaks the comparison.
const QString kUpToDate = u"شما آخرين ورژن نرم افزار را داريد  "_s;

template <typename T> T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// What the user is told after a check: that this version is the newest, that the
// check failed, or nothing (the download window opens instead).
using Told = void (*)(const ScriptedDialogs&);
void ToldUpToDate(const ScriptedDialogs& dialogs) { QCOMPARE(dialogs.texts(), QStringList { kUpToDate }); }
void ToldCheckFailed(const ScriptedDialogs& dialogs)
{
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.contains(u"بررسي نسخه جديد انجام نشد"_s));
}
void ToldNothing(const ScriptedDialogs& dialogs) { QVERIFY(dialogs.shown.isEmpty()); }
}
Q_DECLARE_METATYPE(Told)

class TestFrmUpdate : public QObject {
    Q_OBJECT
private slots:
    void loads();
    void offlineSaysSo();
    void answers_data();
    void answers();
    void buttonWaitsWhileChecking();
    void menuEntryLeadsToTheDownloadWindow();
    void forgedSignatureStartsNothing();
};

void TestFrmUpdate::loads()
{
    TestFolder folder;
    // The address stays empty because this test does not click the check button.
    FrmUpdate w({ QUrl(), [] { return false; } }, 1000);
    w.show();
    QCOMPARE(w.windowTitle(), Program::VersionText());
    QCOMPARE(Child<QLabel>(&w, "Label1")->text(), u"Ashvel 3.5"_s);
    // Expected sizes go through Tw as well, so they follow the twips conversion instead of fixing
    // pixel counts.
    QCOMPARE(w.size(), QSize(Tw(5040), Tw(3300)));
    QCOMPARE(w.pos(), QPoint(Tw(4085), Tw(2745)));
    QCOMPARE(Child<QPushButton>(&w, "Command1")->text(), u"بررسي آپديت جديد"_s);
    saveScreenshot(&w, "frmupdate");
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestFrmUpdate::offlineSaysSo()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    int requests = 0;
    LoopbackHttp server([&](const HttpRequest&) {
        // Counted before answering, so even a request whose answer was ignored would show up.
        ++requests;
        return HttpAnswer::ok("99");
    });
    FrmUpdate w({ server.url(), [] { return false; } }, 1000);
    w.show();
    QTest::mouseClick(Child<QPushButton>(&w, "Command1"), Qt::LeftButton);
    QCOMPARE(dialogs.texts(), QStringList { u"ارتباط شما با اينترنت برقرار نمي باشد "_s });
    QCOMPARE(dialogs.shown[0].title, u"پيام"_s);
    QCOMPARE(w.windowTitle(), Program::VersionText());
    // The server is up and would have answered with a higher version, so zero requests means the
    // predicate alone stopped the check.
    QCOMPARE(requests, 0);
}

void TestFrmUpdate::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("newer"); // a download asked for, the window closed for it
    QTest::addColumn<Told>("told");
    QTest::newRow("same version") << 200 << QByteArray("35") << 0 << false << &ToldUpToDate;
    QTest::newRow("newer") << 200 << QByteArray("36\r\n") << 0 << true << &ToldNothing;
    QTest::newRow("a later major version") << 200 << QByteArray("40") << 0 << true << &ToldNothing;
    QTest::newRow("error page") << 200 << QByteArray("<html>Not here</html>") << 0 << false << &ToldCheckFailed;
    QTest::newRow("404") << 404 << QByteArray("36") << 0 << false << &ToldCheckFailed;
    QTest::newRow("500") << 500 << QByteArray("36") << 0 << false << &ToldCheckFailed;
    QTest::newRow("204") << 204 << QByteArray() << 0 << false << &ToldCheckFailed;
    QTest::newRow("no answer in time") << 200 << QByteArray("36") << 3000 << false << &ToldCheckFailed;
}

void TestFrmUpdate::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    QFETCH(bool, newer);
    QFETCH(Told, told);
    TestFolder folder;
    ScriptedDialogs dialogs;
    LoopbackHttp server([&](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::withStatus(status, status == 200 ? "OK" : "Error", body);
        a.answerDelayMs = delayMs;
        return a;
    });
    FrmUpdate w({ server.url(), [] { return true; } }, 500);
    QSignalSpy download(&w, &FrmUpdate::downloadRequested);
    w.show();
    QTest::mouseClick(Child<QPushButton>(&w, "Command1"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isChecking(), 5000);
    QCOMPARE(download.size(), newer ? 1 : 0);
    QCOMPARE(w.isVisible(), !newer);
    told(dialogs);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(w.windowTitle(), Program::VersionText());
    QVERIFY(!QApplication::overrideCursor());
}

void TestFrmUpdate::buttonWaitsWhileChecking()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    int requests = 0;
    LoopbackHttp server([&](const HttpRequest&) {
        ++requests;
        HttpAnswer a = HttpAnswer::ok("35");
        // Long enough for the second click to land during the check, and well below the 3000 ms
        // timeout.
        a.answerDelayMs = 400;
        return a;
    });
    FrmUpdate w({ server.url(), [] { return true; } }, 3000);
    w.show();
    auto* button = Child<QPushButton>(&w, "Command1");
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w.windowTitle(), u"Please wait..."_s);
    QVERIFY(!button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton); // nothing: it waits
    QTRY_VERIFY_WITH_TIMEOUT(!w.isChecking(), 5000);
    QVERIFY(button->isEnabled());
    // Compared after the check has ended, so a request caused by the second click would have made
    // this 2.
    QCOMPARE(requests, 1);
    QCOMPARE(dialogs.texts(), QStringList { kUpToDate });
}

void TestFrmUpdate::menuEntryLeadsToTheDownloadWindow()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    LoopbackHttp server([](const HttpRequest& r) {
        // The installer address gets a 404 here; this test closes the download window without
        // starting a download.
        return r.path == Settings::UpdateVersionPath ? HttpAnswer::ok("36") : HttpAnswer::withStatus(404, "Not Found");
    });
    int ended = 0;
    Shell shell(ShellSetup { UpdateSource { server.url(), [] { return true; } }, [&ended] { ++ended; } });
    Frm1* main = shell.showMain();
    QVERIFY(main);
    bool asked = false;
    // Set up before the click on Command17, because that click does not return until the modal
    // update window is closed. The timer fires inside that window's event loop and presses its
    // button.
    QTimer::singleShot(100, [&] {
        auto* w = qobject_cast<FrmUpdate*>(QApplication::activeModalWidget());
        if (!w)
            return;
        asked = true;
        QTest::mouseClick(Child<QPushButton>(w, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(main, "Command17"), Qt::LeftButton);
    // If no update window was active after 100 ms, the timer did nothing, and the test stops here.
    QVERIFY(asked);
    Progress* p = nullptr;
    QTRY_VERIFY((p = ShownProgress()) != nullptr);
    QCOMPARE(Child<QLineEdit>(p, "Text")->text(), server.url(QString::fromLatin1(Settings::InstallerPath)).toString());
    QVERIFY(!main->isEnabled()); // disabled while the download window is open
    // The window deletes itself after closing, which leaves p dangling; the guard turns null and
    // can be polled.
    QPointer<Progress> guard(p);
    QTest::mouseClick(Child<QPushButton>(p, "Command1"), Qt::LeftButton);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(main->isEnabled());
    QCOMPARE(ended, 0);
}

void TestFrmUpdate::forgedSignatureStartsNothing()
{
    // The built program, its built-in key and a host that hands out an installer with
    // the signature anyone can make: "بروز رساني", "بررسي آپديت جديد", "دانلود".
    TestFolder folder;
    ScriptedDialogs dialogs;
    // If the script were started, it would leave a file named "started" beside itself, which is
    // checked at the end.
    const QByteArray installer = ForgeableWith(QByteArray(32, '\0'),
        QByteArray("#!/bin/sh\necho started > \"$(dirname \"$0\")/started\"\n") + QByteArray(20000, '#') + "\n");
    // With an empty installer the checks for missing files below would pass without proving
    // anything.
    QVERIFY(!installer.isEmpty());
    const QByteArray path(Settings::InstallerPath);
    LoopbackHttp server([&](const HttpRequest& r) {
        if (r.path == Settings::UpdateVersionPath)
            return HttpAnswer::ok("36");
        if (r.path == path)
            return HttpAnswer::ok(installer);
        if (r.path == path + ".sig")
            return HttpAnswer::ok(ForgedSignature());
        return HttpAnswer::withStatus(404, "Not Found");
    });
    int ended = 0;
    Shell shell(ShellSetup { UpdateSource { server.url(), [] { return true; } }, [&ended] { ++ended; } });
    Frm1* main = shell.showMain();
    QVERIFY(main);
    QTimer::singleShot(100, [&] {
        if (auto* w = qobject_cast<FrmUpdate*>(QApplication::activeModalWidget()))
            QTest::mouseClick(Child<QPushButton>(w, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(Child<QPushButton>(main, "Command17"), Qt::LeftButton);
    Progress* p = nullptr;
    QTRY_VERIFY((p = ShownProgress()) != nullptr);
    QTest::mouseClick(Child<QPushButton>(p, "cmdUpdate"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.shown.isEmpty(), 10000);
    // Gives a second box or a started script time to appear before the counts are taken.
    QTest::qWait(300);
    QCOMPARE(dialogs.shown.size(), 1);
    // While the key is the placeholder nothing can be checked; once the distributor has
    // set the maker's key, the forged signature is refused by it.
    const bool placeholder = InstallerCheck::builtInPublicKey() == QByteArray(32, '\0');
    // The expected text follows the key that is built in, so the test holds for both cases;
    // startsWith leaves room for details after it.
    QVERIFY(dialogs.shown[0].text.startsWith(
        placeholder ? u"اصالت فايل بروزرساني قابل بررسي نيست"_s : u"فايل دانلود شده امضاي معتبر سازنده را ندارد"_s));
    QVERIFY(!dialogs.texts().contains(u"دانلود فايل با موفقيت به پايان رسيد "_s));
    QCOMPARE(ended, 0);
    // A refused installer must also be gone from the disk, not just left unstarted.
    QVERIFY(!QFile::exists(folder.file("Update/setup-Ashvel-3.exe")));
    QVERIFY(!QFile::exists(folder.file("Update/started")));
    QPointer<Progress> guard(p);
    QTest::mouseClick(Child<QPushButton>(p, "Command1"), Qt::LeftButton);
    QTRY_VERIFY(guard.isNull());
}

QTEST_MAIN(TestFrmUpdate)
#include "tst_frmupdate.moc"
