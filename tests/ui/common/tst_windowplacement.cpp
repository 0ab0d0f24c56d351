#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "ui/common/WindowPlacement.h"

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void windowFittedToTheScreen_data();
    void windowFittedToTheScreen();
    void placedWindowStaysOnScreen();
};

void TestWindowPlacement::windowFittedToTheScreen_data()
{
    QTest::addColumn<QPoint>("asked");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("placed");
    const QRect screen(0, 0, 1024, 768);
    QTest::newRow("fits: kept") << QPoint(156, 51) << QSize(664, 406) << screen << QPoint(156, 51);
    QTest::newRow("norm profile past the right edge")
        << QPoint(156, 51) << QSize(896, 627) << screen << QPoint(128, 51);
    QTest::newRow("past the bottom") << QPoint(156, 300) << QSize(600, 600) << screen << QPoint(156, 168);
    QTest::newRow("wider than the screen: left edge on it")
        << QPoint(156, 51) << QSize(1100, 400) << screen << QPoint(0, 51);
    QTest::newRow("under a panel at the top")
        << QPoint(22, 11) << QSize(400, 300) << QRect(0, 32, 1024, 736) << QPoint(22, 32);
    QTest::newRow("second screen to the right")
        << QPoint(1180, 51) << QSize(896, 627) << QRect(1024, 0, 1280, 1024) << QPoint(1180, 51);
}

void TestWindowPlacement::windowFittedToTheScreen()
{
    QFETCH(QPoint, asked);
    QFETCH(QSize, size);
    QFETCH(QRect, available);
    QFETCH(QPoint, placed);
    QCOMPARE(WindowPlacement::fitted(asked, size, available), placed);
}

void TestWindowPlacement::placedWindowStaysOnScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget wide;
    wide.setFixedSize(available.width() - 100, 200);
    WindowPlacement::place(&wide, QPoint(156, 51));
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    QCoreApplication::processEvents();
    // Its frame too, once shown with one.
    const QRect g = wide.frameGeometry();
    QVERIFY2(available.contains(g),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())));
    QCOMPARE(g.right(), available.right());

    QWidget small;
    small.setFixedSize(200, 100);
    WindowPlacement::place(&small, QPoint(156, 51));
    QCOMPARE(small.pos(), QPoint(156, 51));
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
