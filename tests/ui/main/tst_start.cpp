/*
 * Starts the shell on a test folder where one path, or nothing, is read-only, and checks that the
 * user is told of it in exactly one message. A data row gives the path and the text that message
 * must hold. The folder, the scripted dialogs and the read-only guard are made before the shell,
 * because the start itself leads to the check. Two of the rows then fill in the form and save, and
 * require some message that is not the success text.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "support/ui/UiTestSupport.h"

// The start with a program folder that cannot be written.
class TestStart : public QObject {
    Q_OBJECT
private slots:
    void readOnlyToldOnce_data();
    void readOnlyToldOnce();
};

void TestStart::readOnlyToldOnce_data()
{
    QTest::addColumn<QString>("path"); // "-" nothing read-only, "" the folder
    QTest::addColumn<QString>("named"); // what the one message names
    QTest::newRow("writable") << "-"
                              << "";
    QTest::newRow("main file") << "DBAshvel.mdb"
                               << QString::fromUtf16(u"فايل «\u2066DBAshvel.mdb\u2069» فقط خواندني است");
    QTest::newRow("results file") << "ThemeB.skn"
                                  << QString::fromUtf16(u"فايل «\u2066ThemeB.skn\u2069» فقط خواندني است");
    QTest::newRow("folder") << "" << QString::fromUtf16(u"در پوشه برنامه «\u2066");
}

void TestStart::readOnlyToldOnce()
{
    QFETCH(QString, path);
    QFETCH(QString, named);
    TestFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<ReadOnlyPath> ro;
    if (path != u"-") {
        ro = std::make_unique<ReadOnlyPath>(path.isEmpty() ? folder.path() : folder.file(path));
        if (!ro->ok())
            QSKIP("this system cannot make a file read-only");
    }
    Shell shell(OfflineSetup());
    // wait() below reports only a signal that arrives while it runs, so the check has to come from
    // the event loop and not from inside start().
    QSignalSpy checked(&shell, &Shell::writeChecked);
    QPointer<Frm1> w = shell.start();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    // The check runs once the window has painted.
    QVERIFY(checked.wait(5000));
    QCOMPARE(checked.size(), 1);
    if (named.isEmpty()) {
        QCOMPARE(dialogs.shown.size(), 0);
    } else {
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].kind, QStringLiteral("message"));
        QVERIFY2(dialogs.shown[0].text.contains(named), qPrintable(dialogs.shown[0].text));
    }
    // An empty path is the folder row. The "-" and ThemeB.skn rows end without trying a save.
    if (path == u"DBAshvel.mdb" || path.isEmpty()) {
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
    // The window goes before the shell, which lives until the end of the function. If it is
    // already gone, the QPointer is null and delete does nothing.
    delete w;
}

QTEST_MAIN(TestStart)
#include "tst_start.moc"
