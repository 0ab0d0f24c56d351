#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QClipboard>
#include <QMimeData>
#include <QTimer>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QScreen>
#include <QThread>
#include <QElapsedTimer>
#include <cstdio>

#include "ui/common/Dialogs.h"
#include "ui/common/NumberKeyFilter.h"
#include "core/ProgramFolder.h"
#include "ui/common/Skin.h"
#include "ui/common/WindowPlacement.h"
#include "platform/SingleInstance.h"
#include "support/ui/UiTestSupport.h"

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void autoCloseClosesItself();
    void autoCloseLeavesOtherBoxes();
    void numberKeyFilter_data();
    void numberKeyFilter();
    void numberBoxEditingKeys_data();
    void numberBoxEditingKeys();
    void numberBoxPasteAndDrop_data();
    void numberBoxPasteAndDrop();
    void skinNumber_data();
    void skinNumber();
    void savedSkinApplied();
    void groupTitlesStandAtTheRight_data();
    void groupTitlesStandAtTheRight();
    void secondInstanceRefused();
    void windowFittedToTheScreen_data();
    void windowFittedToTheScreen();
    void placedWindowStaysOnScreen();
};

void TestHelpers::windowFittedToTheScreen_data()
{
    QTest::addColumn<QPoint>("asked");
    // The asked position and the size go in, together with the usable area of the screen; "placed"
    // is the corner that has to come out.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("fits: kept") << QPoint(156, 51) << QSize(664, 406) << screen << QPoint(156, 51);
    // The right edge would be at 156 + 896 = 1052, past 1024, so x becomes 1024 - 896 = 128 while
    // y is kept.
    QTest::newRow("norm profile past the right edge")
        << QPoint(156, 51) << QSize(896, 627) << screen << QPoint(128, 51);
    // The bottom would be at 300 + 600 = 900, past 768, so y becomes 768 - 600 = 168.
    QTest::newRow("past the bottom") << QPoint(156, 300) << QSize(600, 600) << screen << QPoint(156, 168);
    // Aligning the right edge would give x = 1024 - 1100 = -76. The left edge takes precedence, so
    // x is 0.
    QTest::newRow("wider than the screen: left edge on it")
        << QPoint(156, 51) << QSize(1100, 400) << screen << QPoint(0, 51);
    // The usable area starts at y = 32, below the panel, so 11 is raised to 32.
    QTest::newRow("under a panel at the top")
        << QPoint(22, 11) << QSize(400, 300) << QRect(0, 32, 1024, 736) << QPoint(22, 32);
    // This screen spans x from 1024 to 2304. The window ends at 1180 + 896 = 2076, so it keeps its
    // place; the limits come from the given area and not from a screen that starts at 0.
    QTest::newRow("second screen to the right")
        << QPoint(1180, 51) << QSize(896, 627) << QRect(1024, 0, 1280, 1024) << QPoint(1180, 51);
}

void TestHelpers::windowFittedToTheScreen()
{
    QFETCH(QPoint, asked);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(WindowPlacement::fitted(asked, size, available), placed);
}

void TestHelpers::placedWindowStaysOnScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget wide;
    // The window is 100 pixels narrower than the usable area but is asked to start at x = 156, so
    // it would stick out by at least 56 pixels and has to be moved left.
    wide.setFixedSize(available.width() - 100, 200);
    WindowPlacement::place(&wide, QPoint(156, 51));
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    // Lets events still waiting after the exposure run before the frame is measured.
    QCoreApplication::processEvents();
    // Its frame too, once shown with one.
    const QRect g = wide.frameGeometry();
    QVERIFY2(available.contains(g),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
    // It is moved no further than needed: the right edge of the frame meets the edge of the usable
    // area.
    QCOMPARE(g.right(), available.right());

    QWidget small;
    small.setFixedSize(200, 100);
    WindowPlacement::place(&small, QPoint(156, 51));
    // A window that fits is not moved, and its position is already set before it is shown.
    QCOMPARE(small.pos(), QPoint(156, 51));
}

void TestHelpers::autoCloseClosesItself()
{
    QWidget owner;
    QElapsedTimer t;
    t.start();
    QString title;
    // Started before the notice, because AutoCloseMessage does not return until its box is closed.
    // The title is read while the box is open, 100 ms into its 300.
    QTimer::singleShot(100, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            title = box->windowTitle();
    });
    AutoCloseMessage(&owner, QStringLiteral("x"), 300);
    QCOMPARE(title, QString::fromUtf16(u"پيام"));
    // The lower limit is a little under 300 ms because Qt timers may fire slightly early; the
    // upper one is wide enough for a slow machine.
    QVERIFY(t.elapsed() >= 250);
    QVERIFY(t.elapsed() < 5000);
}

void TestHelpers::autoCloseLeavesOtherBoxes()
{
    // A notice closed early leaves no timer that could close the next box titled "پيام".
    QWidget owner;
    // Closes the first notice after about 50 ms, long before its own 400 ms are over.
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    AutoCloseMessage(&owner, QStringLiteral("first"), 400);

    QMessageBox other(
        QMessageBox::NoIcon, QString::fromUtf16(u"پيام"), QStringLiteral("other"), QMessageBox::Ok, &owner);
    bool stillOpenAfterDelay = false;
    // A timer left over from the first notice would fire about 350 ms after this box opens, so a
    // look at 900 ms comes late enough to notice it. The accept then ends exec().
    QTimer::singleShot(900, [&] {
        stillOpenAfterDelay = other.isVisible();
        other.accept();
    });
    other.exec();
    QVERIFY(stillOpenAfterDelay);

    // A notice opened over another window closes itself, not the window under it.
    QDialog under(&owner);
    under.show();
    AutoCloseMessage(&under, QStringLiteral("over"), 100);
    QVERIFY(under.isVisible());
}

void TestHelpers::numberKeyFilter_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    // One notice is expected for each refused character: "-1.5" loses the minus and the point and
    // gives two.
    QTest::addColumn<int>("notices");
    QTest::newRow("digits") << "123"
                            << "123" << 0;
    QTest::newRow("letters dropped") << "1a2"
                                     << "12" << 1;
    QTest::newRow("point and minus") << "-1.5"
                                     << "15" << 2;
    QTest::newRow("blank") << " 7"
                           << "7" << 1;
}

void TestHelpers::numberKeyFilter()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, notices);
    ScriptedDialogs dialogs;
    QLineEdit box;
    NumberKeyFilter::install(&box);
    box.show();
    // The keys are sent one by one, so a refused character does not stop the digits after it.
    QTest::keyClicks(&box, keys);
    QCOMPARE(box.text(), shown);
    QCOMPARE(dialogs.texts("notice").size(), notices);
    if (notices)
        QCOMPARE(dialogs.lastText("notice"), QString::fromUtf16(u"شما بايد عدد وارد كنيد"));

    // Backspace passes, a paste of letters is refused like a letter, the program's own text is not filtered.
    dialogs.clear();
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), shown.left(shown.size() - 1));
    // The letter comes in through the clipboard and not as a key press; it has to be refused with
    // one notice and leave the text alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), shown.left(shown.size() - 1));
    QCOMPARE(dialogs.texts("notice").size(), 1);
    // setText comes from the program and not from the user, so even letters get through.
    box.setText(QStringLiteral("ab"));
    QCOMPARE(box.text(), QStringLiteral("ab"));
}

void TestHelpers::numberBoxEditingKeys_data()
{
    // Key and modifiers travel through the table as plain integers and are cast back where the key
    // is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown"); // from "1234" with the cursor after "2"
    // The movement keys leave the text alone; these rows make sure they are not taken for refused
    // characters.
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << "1234";
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << "1234";
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << "1234";
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << "1234";
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << "1234";
    QTest::newRow("end") << int(Qt::Key_End) << 0 << "1234";
    // Delete removes the "3" behind the cursor, and Backspace in the next row removes the "2"
    // before it.
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "124";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "134";
    QTest::newRow("keypad delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << "124";
    QTest::newRow("keypad home") << int(Qt::Key_Home) << int(Qt::KeypadModifier) << "1234";
    QTest::newRow("keypad left") << int(Qt::Key_Left) << int(Qt::KeypadModifier) << "1234";
    QTest::newRow("shift end") << int(Qt::Key_End) << int(Qt::ShiftModifier) << "1234";
    QTest::newRow("select all") << int(Qt::Key_A) << int(Qt::ControlModifier) << "1234";
    // The digit goes in at the cursor, between 2 and 3, and the keypad modifier does not matter.
    QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << "12734";
}

void TestHelpers::numberBoxEditingKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    QLineEdit box(QStringLiteral("1234"));
    NumberKeyFilter::install(&box);
    box.show();
    box.setCursorPosition(2);
    QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(box.text(), shown);
    // An editing key must not bring up the notice that asks for a number.
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestHelpers::numberBoxPasteAndDrop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("digits") << "42" << true;
    QTest::newRow("letters") << "ab" << false;
    // A text with one wrong character is refused whole: "4 2" is not shortened to "42".
    QTest::newRow("digits and a blank") << "4 2" << false;
    // Digits here means 0 to 9; the Persian forms are refused although Unicode counts them as
    // digits.
    QTest::newRow("persian digits") << QString::fromUtf16(u"۴۲") << false;
    QTest::newRow("a line break") << "4\n2" << false;
}

void TestHelpers::numberBoxPasteAndDrop()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    ScriptedDialogs dialogs;
    QLineEdit box(QStringLiteral("1"));
    NumberKeyFilter::install(&box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // A taken text is added behind the "1", so "42" gives "142". A refused one leaves the "1".
    const QString after = taken ? QStringLiteral("1") + text : QStringLiteral("1");

    // Pasted by the key and by Shift+Insert.
    for (const auto& [key, mods] :
        { std::pair { Qt::Key_V, Qt::ControlModifier }, { Qt::Key_Insert, Qt::ShiftModifier } }) {
        box.setText(QStringLiteral("1"));
        // The cursor goes to the end so that the pasted text is added there.
        box.end(false);
        dialogs.clear();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&box, key, mods);
        QCOMPARE(box.text(), after);
        // The whole paste counts as one refusal, however many wrong characters it has.
        QCOMPARE(dialogs.texts("notice").size(), taken ? 0 : 1);
    }

    // Dropped at the end of the box.
    box.setText(QStringLiteral("1"));
    dialogs.clear();
    QMimeData mime;
    mime.setText(text);
    // Two pixels inside the right edge, well behind the single "1", so the text is dropped at the
    // end.
    const QPointF at(box.width() - 2, box.height() / 2);
    // Enter, move and drop are sent in the order of a real drag. They share the one QMimeData,
    // which has to outlive them.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &drop);
    QCOMPARE(box.text(), after);
    QCOMPARE(dialogs.texts("notice").size(), taken ? 0 : 1);
}

void TestHelpers::skinNumber_data()
{
    QTest::addColumn<QByteArray>("file");
    // The valid skins are 1 to 48, and 0 stands for no skin. The rows therefore test both sides of
    // the upper limit, a list of which the first item counts, and texts that are not a number.
    QTest::addColumn<int>("number");
    QTest::newRow("12 CR LF") << QByteArray("12\r\n") << 12;
    QTest::newRow("first item") << QByteArray("7,3\r\n") << 7;
    QTest::newRow("48") << QByteArray("48\r\n") << 48;
    QTest::newRow("49") << QByteArray("49\r\n") << 0;
    QTest::newRow("0") << QByteArray("0\r\n") << 0;
    QTest::newRow("path") << QByteArray("../../etc/passwd\r\n") << 0;
    QTest::newRow("empty") << QByteArray("") << 0;
}

void TestHelpers::skinNumber()
{
    QFETCH(QByteArray, file);
    QFETCH(int, number);
    TestFolder folder;
    QFile f(folder.file("skin/skin.txt"));
    // Truncate removes whatever the file held before, so the test reads just the bytes of this
    // row.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(file);
    f.close();
    QCOMPARE(Skin::parseSkinNumber(Skin::readSkinNumberText()), number);
    QWidget w;
    Skin::ApplySavedSkin(&w);
    // A style sheet is set exactly when the number is a valid one; with 0 the widget stays as it
    // was.
    QCOMPARE(!w.styleSheet().isEmpty(), number != 0);
}

void TestHelpers::savedSkinApplied()
{
    TestFolder folder;
    QVERIFY(Skin::saveSkinNumber(12));
    QFile f(folder.file("skin/skin.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The number is saved as text with CR LF, the same form that skinNumber() reads.
    QCOMPARE(f.readAll(), QByteArray("12\r\n"));
    QWidget w;
    // Applying returns the number as text and sets the content of that skin's file as the style
    // sheet.
    QCOMPARE(Skin::ApplySavedSkin(&w), QStringLiteral("12"));
    QFile skin(folder.file("skin/12.skn"));
    QVERIFY(skin.open(QIODevice::ReadOnly));
    QCOMPARE(w.styleSheet(), QString::fromUtf8(skin.readAll()));
    // 49 is above the last skin, so saving it has to report failure.
    QVERIFY(!Skin::saveSkinNumber(49));

    // A missing skin file leaves the window as it was.
    QFile::remove(folder.file("skin/12.skn"));
    QWidget plain;
    // skin.txt still names 12 here; it is the style file that no longer exists.
    Skin::ApplySavedSkin(&plain);
    QVERIFY(plain.styleSheet().isEmpty());
}

void TestHelpers::groupTitlesStandAtTheRight_data()
{
    QTest::addColumn<int>("skin");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("earlierSkin");
    for (int skin : { 1, 12, 48 }) {
        // Titles in Persian, in digits and in Latin letters have different natural directions, yet
        // each has to stand at the right.
        QTest::addRow("skin %d, Persian", skin) << skin << QString::fromUtf16(u"حذف کردن آزمودني") << false;
        QTest::addRow("skin %d, item number", skin) << skin << QStringLiteral("45") << false;
        QTest::addRow("skin %d, Latin", skin) << skin << QStringLiteral("SCL-90") << false;
    }
    // A program folder laid out by an earlier version keeps its skin files.
    QTest::addRow("earlier skin file, Persian") << 7 << QString::fromUtf16(u"حذف کردن آزمودني") << true;
}

// A right-to-left window starts its group titles at the right, whatever their script.
void TestHelpers::groupTitlesStandAtTheRight()
{
    QFETCH(int, skin);
    QFETCH(QString, title);
    QFETCH(bool, earlierSkin);
    TestFolder folder;
    if (earlierSkin) {
        // Written over the skin file before the skin is applied, so applySkin meets the older
        // rules.
        QFile old(ProgramFolder::filePath(QStringLiteral("skin/%1.skn").arg(skin)));
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("QGroupBox { margin-top: 14px; }\n"
                  "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top right; padding: 0 6px; }\n");
    }
    QWidget w;
    // Set before the group box is created, which then inherits the direction from its parent.
    w.setLayoutDirection(Qt::RightToLeft);
    QVERIFY(Skin::applySkin(&w, skin));
    auto* box = new QGroupBox(title, &w);
    box->setGeometry(20, 20, 220, 150);
    w.resize(260, 190);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The option is filled in by hand because QGroupBox keeps its own initStyleOption protected.
    // The style then works out from it where the title is drawn.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The box is 220 wide, so the title has to start right of 110. Testing the left edge of the
    // label makes sure the whole title is in the right half.
    QVERIFY2(label.left() > box->width() / 2,
        qPrintable(QStringLiteral("%1..%2 of %3").arg(label.left()).arg(label.right()).arg(box->width())));
}

void TestHelpers::secondInstanceRefused()
{
    // A process started with this variable set starts no holder of its own.
    if (qEnvironmentVariableIsSet("ASHVEL_HOLD_LOCK"))
        return;
    TestFolder folder;
    // Another process of the program on the same folder holds the lock.
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASHVEL_HOLD_LOCK", folder.path());
    holder.setProcessEnvironment(env);
    // Starts this same executable; the variable sends its main into the branch that holds the
    // lock.
    holder.start(QCoreApplication::applicationFilePath(), {});
    // The holder prints its line once it has the lock, so output means the lock is taken. If it
    // could not get the lock it would end without printing, and this wait would fail.
    QVERIFY(holder.waitForReadyRead(10000));
    QVERIFY(SingleInstance::anotherIsRunning());
    // The holder would otherwise sleep on for up to 30 seconds.
    holder.kill();
    holder.waitForFinished();
    // Once that copy is gone the lock is free again.
    QVERIFY(!SingleInstance::anotherIsRunning());
    QVERIFY(!SingleInstance::anotherIsRunning());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString hold = qEnvironmentVariable("ASHVEL_HOLD_LOCK");
    if (!hold.isEmpty()) {
        // The folder is set first, because the lock belongs to a program folder and both processes
        // have to mean the same one.
        ProgramFolder::setPath(hold);
        if (SingleInstance::anotherIsRunning())
            return 3;
        std::printf("locked\n");
        // Output to a pipe is buffered, so without the flush the waiting test would not see the
        // line until this process ended.
        std::fflush(stdout);
        // Holds the lock long enough for the test and still ends by itself if nobody kills the
        // process.
        QThread::sleep(30);
        return 0;
    }
    TestHelpers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_helpers.moc"
