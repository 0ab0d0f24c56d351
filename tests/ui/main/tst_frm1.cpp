/*
 * Tests the main window Frm1: its menu, panels, hints, links, update check and the clinic data it
 * reads when loading. A test first makes a TestFolder and changes its files as needed, then builds
 * the window and calls load, which reads them, before show. The window is given an address and a
 * function that says whether there is a connection; most often that function says no, and the
 * update tests point the address at a VersionServer on the local machine. ScriptedDialogs collects
 * notices and opened addresses, so they can be counted afterwards.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "ui/main/Frm1.h"
#include "data/RecordView.h"
#include "ui/main/Shell.h"
#include "support/ui/UiTestSupport.h"

// A loopback HTTP server that answers every GET with one body (or never answers).
class VersionServer : public QTcpServer {
public:
    // A silent server still accepts the connection and notes the path but sends nothing back,
    // which leaves it to the window to give up waiting.
    explicit VersionServer(QByteArray body, bool silent = false)
        : m_body(std::move(body))
        , m_silent(silent)
    {
        // No port is named, so the system picks a free one. base() reads it back and is therefore
        // of use only after this call.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied here.
            while (QTcpSocket* s = nextPendingConnection()) {
                // The socket is the context of the connection, so the handler is dropped together
                // with it.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray req = s->readAll();
                    // A request line such as "GET /a HTTP/1.1" splits at the blanks, and item 1 is
                    // the path. It is noted before the silent return, so the row without an answer
                    // can check it too.
                    paths << QString::fromLatin1(req.split(' ').value(1));
                    if (m_silent)
                        return;
                    // The length is that of the body in bytes: "36\r\n" counts as 4.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                        + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    // Lets the bytes already written go out before the connection closes.
                    s->disconnectFromHost();
                });
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(serverPort())); }
    QStringList paths;

private:
    QByteArray m_body;
    bool m_silent;
};

class TestFrm1 : public QObject {
    Q_OBJECT
private slots:
    void showsMenuRightToLeft();
    void entriesNeedRows();
    void hintLine();
    void webLinks();
    void updateCheck_data();
    void updateCheck();
    void updateCheckSkippedWithoutConnection();
    void contactBlockAndLogo();
    void missingDatabaseIsNamed();
    void escapeLeavesThroughExit();
};

void TestFrm1::showsMenuRightToLeft()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // An empty address and a connection function that says no keep the update check out of tests
    // that are about something else.
    Frm1 w({ QUrl(), [] { return false; } });
    QVERIFY(w.load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(w.windowTitle(), QStringLiteral("Ashvel"));
    QCOMPARE(w.findChild<QLabel*>("SkinLabel9")->text(), QStringLiteral("Ashvel 3.5"));
    QCOMPARE(w.findChild<QLineEdit*>("Text3")->text(), QStringLiteral("2"));
    QVERIFY(!w.styleSheet().isEmpty()); // skin 1 from skin/skin.txt
    const QStringList captions = { "ثبت نام آزمودني", "اجراي تست", "کليد گذاري", "نمايش کد آزمودني", "معرفي پرسشنامه",
        "پاسخنامه", "فايل آزمودني", "تنظيمات", "درباره ما", "بروز رساني", "خروج" };
    // Runs in step with the captions above: entry i here must carry caption i, so both lists have
    // to be changed together.
    const QStringList names = { "Command1", "Command2", "Command3", "Command4", "Command11", "Command13", "Command5",
        "Command9", "Command12", "Command17", "Command6" };
    // Starting at -1 lets the first button stand at 0. Each further one must be strictly lower,
    // which proves the order on screen and not just that the buttons exist.
    int lastTop = -1;
    for (int i = 0; i < names.size(); ++i) {
        auto* b = w.findChild<QPushButton*>(names[i]);
        QVERIFY2(b, qPrintable(names[i]));
        QCOMPARE(b->text(), captions[i]);
        QVERIFY(b->y() > lastTop);
        lastTop = b->y();
        // The menu stands on the right-hand side.
        QVERIFY(b->mapTo(&w, QPoint(0, 0)).x() > w.width() / 2);
    }
    saveScreenshot(&w, "Frm1");
}

void TestFrm1::entriesNeedRows()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Frm1 w({ QUrl(), [] { return false; } });
    QVERIFY(w.load());
    w.show();
    // With no subject the three entries do nothing at all: no prompt, no notice, panels as they were.
    // The settings panel is built when opened, as the user opens it.
    QTest::mouseClick(w.findChild<QPushButton*>("Command9"), Qt::LeftButton);
    QVERIFY(child<QGroupBox>(&w, "Frame8")->isVisible());
    // The settings panel is open at this point so that an entry which acted after all would be
    // noticed by hiding it.
    for (const char* name : { "Command2", "Command3", "Command4" }) {
        QTest::mouseClick(w.findChild<QPushButton*>(name), Qt::LeftButton);
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(child<QGroupBox>(&w, "Frame8")->isVisible());
        QVERIFY(w.isVisible());
    }
    // The settings entry hides the other panels first.
    QTest::mouseClick(w.findChild<QPushButton*>("Command1"), Qt::LeftButton);
    QVERIFY(child<QGroupBox>(&w, "Frame10")->isVisible());
    QTest::mouseClick(w.findChild<QPushButton*>("Command9"), Qt::LeftButton);
    // The panel is built by now and stays as an object, so it is its visibility that has to
    // change.
    QVERIFY(!child<QGroupBox>(&w, "Frame10")->isVisible());
    QVERIFY(child<QGroupBox>(&w, "Frame8")->isVisible());
}

void TestFrm1::hintLine()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Frm1 w({ QUrl(), [] { return false; } });
    QVERIFY(w.load());
    w.show();
    auto* hint = w.findChild<QLabel*>("SkinLabel2");
    // The hint starts hidden, so its showing up below is caused by the move.
    QVERIFY(!hint->isVisible());
    QTest::mouseMove(child<QPushButton>(&w, "Command3"));
    // The move is also sent by hand, so the handler gets one even where moving the pointer
    // delivers none.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child<QPushButton>(&w, "Command3"), &move);
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QString::fromUtf16(u" جهت کليد گذاري روي اين دکمه کليک مي کنيد"));
    // A button without a hint leaves the last one on view; the menu's background hides it.
    QApplication::sendEvent(child<QPushButton>(&w, "Command12"), &move);
    QVERIFY(hint->isVisible());
    QApplication::sendEvent(child<QFrame>(&w, "Frame7"), &move);
    QVERIFY(!hint->isVisible());
    // Hiding also empties the text, so an old hint cannot come back when the label is next shown.
    QCOMPARE(hint->text(), QString());
}

void TestFrm1::webLinks()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Frm1 w({ QUrl(), [] { return false; } });
    QVERIFY(w.load());
    w.show();
    QTest::mouseClick(child<QPushButton>(&w, "CmdHelp"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "Command14"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "Cmandkanal"), Qt::LeftButton);
    QTest::mouseClick(child<QLabel>(&w, "Picture1"), Qt::LeftButton);
    const QStringList urls = dialogs.texts("url");
    // Four clicks give five addresses, so one of the controls opens two. The order of the clicks
    // fixes the order of the list.
    QCOMPARE(urls.size(), 5);
    QVERIFY(urls[0].endsWith("/discussions.html"));
    QVERIFY(urls[1].endsWith("/Soft/soft-list2.pdf"));
    QVERIFY(urls[2].startsWith("https://"));
    QVERIFY(urls[3].endsWith("/") && urls[4].endsWith("/") && urls[3] != urls[4]);
}

void TestFrm1::updateCheck_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<bool>("shown");
    // Of these answers just 36 raises the notice, its line end ignored. 35 does not, 3.6 is not
    // read as 36, and an empty, worded or absent answer passes without a message.
    QTest::newRow("36") << QByteArray("36\r\n") << false << true;
    QTest::newRow("35") << QByteArray("35") << false << false;
    QTest::newRow("3.6") << QByteArray("3.6") << false << false;
    QTest::newRow("empty") << QByteArray("") << false << false;
    QTest::newRow("abc") << QByteArray("abc") << false << false;
    QTest::newRow("no answer") << QByteArray() << true << false;
}

void TestFrm1::updateCheck()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, silent);
    QFETCH(bool, shown);
    TestFolder folder;
    ScriptedDialogs dialogs;
    VersionServer server(body, silent);
    Frm1 w({ server.base(), [] { return true; } });
    QVERIFY(w.load());
    w.show();
    QVERIFY(child<QTimer>(&w, "Timer3")->isActive());
    QCOMPARE(child<QTimer>(&w, "Timer3")->interval(), 10000);
    // Made before the check starts, so a signal sent during the call itself is not missed.
    QSignalSpy done(&w, &Frm1::updateCheckDone);
    // The tick, without waiting the ten seconds; the window stays responsive meanwhile.
    child<QTimer>(&w, "Timer3")->stop();
    w.CheckForUpdate();
    // The silent row ends only when the window stops waiting by itself, so it gets 15 seconds
    // where an answered one gets 5.
    QVERIFY(done.wait(silent ? 15000 : 5000));
    // The argument of the signal says whether the notice was raised, and must agree with the frame
    // on view.
    QCOMPARE(done.first().first().toBool(), shown);
    QCOMPARE(child<QFrame>(&w, "Frame3")->isVisible(), shown);
    QCOMPARE(server.paths.value(0), QStringLiteral("/Soft/Ashvel/3/LastVersion.txt"));
    // The timer was stopped by hand above; neither an answer nor a failure may start it again.
    QVERIFY(!child<QTimer>(&w, "Timer3")->isActive());
    if (shown) {
        saveScreenshot(&w, "Frm1-update-notice");
        QTest::mouseClick(child<QPushButton>(&w, "Command20"), Qt::LeftButton);
        QVERIFY(!child<QFrame>(&w, "Frame3")->isVisible());
    }
    QVERIFY(dialogs.shown.isEmpty());
}

void TestFrm1::updateCheckSkippedWithoutConnection()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // 99 would raise the notice if it were fetched, so its absence shows that the missing
    // connection stopped the check.
    VersionServer server("99");
    Frm1 w({ server.base(), [] { return false; } });
    QVERIFY(w.load());
    QSignalSpy done(&w, &Frm1::updateCheckDone);
    w.CheckForUpdate();
    // With no connection the signal comes within the call, so it is counted at once without
    // waiting.
    QCOMPARE(done.count(), 1);
    // Gives a request sent by mistake time to arrive before the list of paths is checked.
    QTest::qWait(100);
    QVERIFY(server.paths.isEmpty());
    QVERIFY(!child<QFrame>(&w, "Frame3")->isVisible());
}

void TestFrm1::contactBlockAndLogo()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // T2 is empty and T3 is a single blank. In the expected text the empty one leaves no line
    // while the blank keeps one, and each line ends with a line feed: "a@b\n \n021\n".
    folder.exec("Theme.skn", "UPDATE Theme SET Name = 'N', T1 = 'a@b', T2 = '', T3 = ' ', T6 = '021'");
    // BMP keeps colours exactly, so a pixel can later be compared with pure red.
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The picture's format is taken from its content, whatever its name says.
    QVERIFY(logo.save(folder.file("Ashvel.jpg"), "BMP"));
    Frm1 w({ QUrl(), [] { return false; } });
    QVERIFY(w.load());
    QCOMPARE(child<QPlainTextEdit>(&w, "Txtmosh")->toPlainText(), QStringLiteral("a@b\n \n021\n"));
    QCOMPARE(child<QLabel>(&w, "SkinLabel1")->text(), QStringLiteral("N"));
    // The logo as stored, before the settings panel that shows it is built.
    QVERIFY(!w.findChild<QGroupBox*>("Frame8"));
    QCOMPARE(w.logo().size(), QSize(40, 20));
    QCOMPARE(w.logo().toImage().pixelColor(3, 3), QColor(Qt::red));
    // The clinic panel is built when opened, as the user opens it.
    QTest::mouseClick(child<QPushButton>(&w, "Command9"), Qt::LeftButton);
    // The order of the two clicks matters: the first builds the settings panel, the second opens
    // the clinic panel with the name and picture checked next.
    QTest::mouseClick(child<QPushButton>(&w, "Command67"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>(&w, "Text31")->text(), QStringLiteral("N"));
    QVERIFY(!w.logo().isNull());
    QCOMPARE(w.logo().size(), QSize(40, 20));
    QCOMPARE(child<QLabel>(&w, "Picture2")->pixmap().toImage().pixelColor(3, 3), QColor(Qt::red));

    // A missing logo is no failure: a second window still loads and just has a null picture,
    // unlike a missing database file.
    QFile::remove(folder.file("Ashvel.jpg"));
    Frm1 again({ QUrl(), [] { return false; } });
    QVERIFY(again.load());
    QVERIFY(again.logo().isNull());
}

void TestFrm1::missingDatabaseIsNamed()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // Removed after the folder has been set up and before load, which is what opens the file.
    QFile::remove(folder.file("Theme.skn"));
    Frm1 w({ QUrl(), [] { return false; } });
    // load reports the failure by its result and also by one notice naming the file, so a caller
    // has nothing to add.
    QVERIFY(!w.load());
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown[0].text.contains("Theme.skn"));
}

void TestFrm1::escapeLeavesThroughExit()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Shell shell(OfflineSetup());
    Frm1* w = shell.showMain();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The shell deletes the window when it is left, so its end is seen through the guard and not
    // the raw pointer.
    QPointer<Frm1> guard(w);
    QTest::keyClick(w, Qt::Key_Escape);
    // The main window unloads; the exit confirmation takes over.
    QTRY_VERIFY(guard.isNull());
    // The shell must forget the deleted window as well, or a later caller would be given a
    // dangling pointer.
    QVERIFY(!shell.mainWindow());
}

QTEST_MAIN(TestFrm1)
#include "tst_frm1.moc"
