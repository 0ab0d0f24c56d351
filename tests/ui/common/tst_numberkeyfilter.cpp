#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include "ui/common/NumberKeyFilter.h"
#include "support/ui/UiTestSupport.h"

class TestNumberKeyFilter : public QObject {
    Q_OBJECT
private slots:
    void numberKeyFilter_data();
    void numberKeyFilter();
    void numberBoxEditingKeys_data();
    void numberBoxEditingKeys();
    void numberBoxPasteAndDrop_data();
    void numberBoxPasteAndDrop();
};

void TestNumberKeyFilter::numberKeyFilter_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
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

void TestNumberKeyFilter::numberKeyFilter()
{
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, notices);
    ScriptedDialogs dialogs;
    QLineEdit box;
    NumberKeyFilter::install(&box);
    box.show();
    QTest::keyClicks(&box, keys);
    QCOMPARE(box.text(), shown);
    QCOMPARE(dialogs.texts("notice").size(), notices);
    if (notices)
        QCOMPARE(dialogs.lastText("notice"), QString::fromUtf16(u"شما بايد عدد وارد كنيد"));

    // Backspace passes, a paste of letters is refused like a letter, the program's own text is not filtered.
    dialogs.clear();
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), shown.left(shown.size() - 1));
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), shown.left(shown.size() - 1));
    QCOMPARE(dialogs.texts("notice").size(), 1);
    box.setText(QStringLiteral("ab"));
    QCOMPARE(box.text(), QStringLiteral("ab"));
}

void TestNumberKeyFilter::numberBoxEditingKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("shown"); // from "1234" with the cursor after "2"
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << "1234";
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << "1234";
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << "1234";
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << "1234";
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << "1234";
    QTest::newRow("end") << int(Qt::Key_End) << 0 << "1234";
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "124";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "134";
    QTest::newRow("keypad delete") << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << "124";
    QTest::newRow("keypad home") << int(Qt::Key_Home) << int(Qt::KeypadModifier) << "1234";
    QTest::newRow("keypad left") << int(Qt::Key_Left) << int(Qt::KeypadModifier) << "1234";
    QTest::newRow("shift end") << int(Qt::Key_End) << int(Qt::ShiftModifier) << "1234";
    QTest::newRow("select all") << int(Qt::Key_A) << int(Qt::ControlModifier) << "1234";
    QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << "12734";
}

void TestNumberKeyFilter::numberBoxEditingKeys()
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
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestNumberKeyFilter::numberBoxPasteAndDrop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("digits") << "42" << true;
    QTest::newRow("letters") << "ab" << false;
    QTest::newRow("digits and a blank") << "4 2" << false;
    QTest::newRow("persian digits") << QString::fromUtf16(u"۴۲") << false;
    QTest::newRow("a line break") << "4\n2" << false;
}

void TestNumberKeyFilter::numberBoxPasteAndDrop()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    ScriptedDialogs dialogs;
    QLineEdit box(QStringLiteral("1"));
    NumberKeyFilter::install(&box);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString after = taken ? QStringLiteral("1") + text : QStringLiteral("1");

    // Pasted by the key and by Shift+Insert.
    for (const auto& [key, mods] :
        { std::pair { Qt::Key_V, Qt::ControlModifier }, { Qt::Key_Insert, Qt::ShiftModifier } }) {
        box.setText(QStringLiteral("1"));
        box.end(false);
        dialogs.clear();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&box, key, mods);
        QCOMPARE(box.text(), after);
        QCOMPARE(dialogs.texts("notice").size(), taken ? 0 : 1);
    }

    // Dropped at the end of the box.
    box.setText(QStringLiteral("1"));
    dialogs.clear();
    QMimeData mime;
    mime.setText(text);
    const QPointF at(box.width() - 2, box.height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &drop);
    QCOMPARE(box.text(), after);
    QCOMPARE(dialogs.texts("notice").size(), taken ? 0 : 1);
}

QTEST_MAIN(TestNumberKeyFilter)
#include "tst_numberkeyfilter.moc"
