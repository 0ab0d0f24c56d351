/*
 * Loads and shows one Frm1 over a test folder with scripted dialogs, then checks its right-to-left
 * layout and two displayed texts before saving a screenshot.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "Frm1.h"
#include "RecordView.h"
#include "TestSupport.h"

class TestFrm1 : public QObject {
    Q_OBJECT
private slots:
    void showsMenuRightToLeft();
};

void TestFrm1::showsMenuRightToLeft()
{
    // Folder and dialogs are declared before the window, so they are destroyed after it.
    TestFolder folder;
    ScriptedDialogs dialogs;
    Frm1 w({QUrl(), [] { return false; }});
    QVERIFY(w.load());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.layoutDirection(), Qt::RightToLeft);
    QCOMPARE(w.findChild<QLabel*>("SkinLabel9")->text(), QStringLiteral("Ashvel 3.5"));
    QCOMPARE(w.findChild<QLineEdit*>("Text3")->text(), QStringLiteral("2"));
    saveScreenshot(&w, "Frm1");
}

QTEST_MAIN(TestFrm1)
#include "tst_frm1.moc"
