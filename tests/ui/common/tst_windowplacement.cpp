// Windows larger than the screen (the offscreen screen is 800x600): their designed
// content scrolls inside a window cut to the screen, as it stood; windows that fit are
// left as they were.
#include <QApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include "ui/common/WindowPlacement.h"

using namespace Qt::StringLiterals;

namespace {
// A window of the program's kind: fixed size, controls where the design puts them.
class Designed : public QWidget {
public:
    explicit Designed(const QSize& size)
    {
        setFixedSize(size);
        setLayoutDirection(Qt::RightToLeft);
    }
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent* e) override { keys << QKeySequence(e->key()).toString(); }
};

QPushButton* Button(QWidget* parent, const QString& name, const QRect& r)
{
    auto* b = new QPushButton(name, parent);
    b->setObjectName(name);
    b->setGeometry(r);
    return b;
}

QScrollArea* AreaOf(QWidget* window)
{
    QWidget* content = WindowPlacement::content(window);
    return content == window ? nullptr : qobject_cast<QScrollArea*>(content->parentWidget()->parentWidget());
}

QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
}

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void windowFittedToTheScreen_data();
    void windowFittedToTheScreen();
    void placedWindowStaysOnScreen();
    void fittedSize_data();
    void fittedSize();
    void windowThatFitsIsLeftAsItIs();
    void tallWindowScrollsItsDesignedContent();
    void controlsAddedLaterJoinTheContent();
    void focusBringsAControlIntoView();
    void keysStillReachTheWindow();
    void laidOutDialogScrollsWhenTooTall();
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

void TestWindowPlacement::fittedSize_data()
{
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<QSize>("room");
    QTest::addColumn<QSize>("fitted");
    // A bar of 10.
    QTest::newRow("fits") << QSize(700, 500) << QSize(800, 600) << QSize(700, 500);
    QTest::newRow("exactly") << QSize(800, 600) << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("too tall") << QSize(700, 640) << QSize(800, 600) << QSize(710, 600);
    QTest::newRow("too wide") << QSize(884, 500) << QSize(800, 600) << QSize(800, 510);
    QTest::newRow("both") << QSize(900, 700) << QSize(800, 600) << QSize(800, 600);
    // The bar for the height takes the width's last pixels: then it scrolls both ways.
    QTest::newRow("tall, bar makes it too wide") << QSize(795, 640) << QSize(800, 600) << QSize(800, 600);
    QTest::newRow("wide, bar makes it too tall") << QSize(900, 595) << QSize(800, 600) << QSize(800, 600);
}

void TestWindowPlacement::fittedSize()
{
    QFETCH(QSize, designed);
    QFETCH(QSize, room);
    QFETCH(QSize, fitted);
    QCOMPARE(WindowPlacement::fittedSize(designed, room, 10), fitted);
}

void TestWindowPlacement::windowThatFitsIsLeftAsItIs()
{
    Designed w(QSize(500, 400));
    QPushButton* b = Button(&w, u"b"_s, QRect(10, 350, 80, 30));
    WindowPlacement::place(&w, QPoint(100, 50));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(10);
    QCOMPARE(WindowPlacement::content(&w), &w);
    QCOMPARE(b->parentWidget(), &w);
    QCOMPARE(w.size(), QSize(500, 400));
    QVERIFY(w.findChildren<QScrollArea*>().isEmpty());
    QVERIFY(Available().contains(w.frameGeometry()));
}

void TestWindowPlacement::tallWindowScrollsItsDesignedContent()
{
    Designed w(QSize(700, 900));
    w.setAutoFillBackground(true);
    QPalette p = w.palette();
    p.setColor(QPalette::Window, Qt::yellow);
    w.setPalette(p);
    QPushButton* top = Button(&w, u"top"_s, QRect(10, 10, 100, 30));
    QPushButton* hidden = Button(&w, u"hidden"_s, QRect(10, 50, 100, 30));
    hidden->hide();
    auto* cover = new QLabel(u"over"_s, &w);
    cover->setGeometry(0, 5, 200, 20); // lies over "top", as designed
    QPushButton* foot = Button(&w, u"foot"_s, QRect(300, 860, 100, 30));
    top->setFocus();
    WindowPlacement::place(&w, QPoint(50, 50));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(10);

    // Cut to the screen, a bar added for the height; the frame on the screen.
    const QRect available = Available();
    QVERIFY2(available.contains(w.frameGeometry()), qPrintable(u"%1x%2"_s.arg(w.width()).arg(w.height())));
    const int bar = w.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &w);
    QCOMPARE(w.width(), 700 + bar);
    QCOMPARE(w.maximumSize(), w.size()); // still fixed
    // The controls stand where they stood in a content of the designed size; what was
    // hidden stays hidden, what lay over another still does, the focus stays.
    QWidget* content = WindowPlacement::content(&w);
    QVERIFY(content != &w);
    QCOMPARE(content->size(), QSize(700, 900));
    for (QWidget* c : { static_cast<QWidget*>(top), static_cast<QWidget*>(hidden), static_cast<QWidget*>(cover),
             static_cast<QWidget*>(foot) })
        QCOMPARE(c->parentWidget(), content);
    QCOMPARE(foot->geometry(), QRect(300, 860, 100, 30));
    QVERIFY(!hidden->isVisible());
    QVERIFY(top->isVisible() && foot->isVisibleTo(&w));
    QCOMPARE(content->childAt(QPoint(50, 15)), cover);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : w.focusWidget(), top);
    // The window's colour shows through.
    QScrollArea* area = AreaOf(&w);
    QVERIFY(area);
    const QImage shot = w.grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::yellow));
    // Scrolled down, the foot of the window comes into view.
    QVERIFY(!area->viewport()->rect().contains(QRect(foot->mapTo(area->viewport(), QPoint()), foot->size())));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QVERIFY(area->viewport()->rect().contains(QRect(foot->mapTo(area->viewport(), QPoint()), foot->size())));
}

void TestWindowPlacement::controlsAddedLaterJoinTheContent()
{
    Designed w(QSize(700, 900));
    Button(&w, u"first"_s, QRect(10, 10, 100, 30));
    WindowPlacement::place(&w, QPoint(0, 0));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Shown by the window as it is made, as a control added to a shown window must be.
    QPushButton* late = Button(&w, u"late"_s, QRect(10, 850, 100, 30));
    late->show();
    QPushButton* lateHidden = Button(&w, u"lateHidden"_s, QRect(10, 800, 100, 30));
    QTRY_COMPARE(late->parentWidget(), WindowPlacement::content(&w));
    QCOMPARE(lateHidden->parentWidget(), WindowPlacement::content(&w));
    QCOMPARE(late->geometry(), QRect(10, 850, 100, 30));
    QVERIFY(late->isVisibleTo(&w));
    QVERIFY(!lateHidden->isVisibleTo(&w));
    // One put in the content by its window stays there, where it was stacked.
    auto* panel = new QWidget;
    panel->setParent(WindowPlacement::content(&w));
    panel->stackUnder(late);
    QCoreApplication::processEvents();
    QCOMPARE(panel->parentWidget(), WindowPlacement::content(&w));
    const QObjectList order = WindowPlacement::content(&w)->children();
    QVERIFY(order.indexOf(panel) < order.indexOf(late));
}

void TestWindowPlacement::focusBringsAControlIntoView()
{
    Designed w(QSize(700, 1200));
    QList<QLineEdit*> boxes;
    for (int i = 0; i < 12; ++i) {
        auto* e = new QLineEdit(&w);
        e->setObjectName(u"box%1"_s.arg(i));
        e->setGeometry(20, 20 + i * 100, 200, 24);
        boxes << e;
    }
    WindowPlacement::place(&w, QPoint(0, 0));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    QScrollArea* area = AreaOf(&w);
    QVERIFY(area);
    const auto inView = [area](QWidget* c) {
        return area->viewport()->rect().contains(QRect(c->mapTo(area->viewport(), QPoint()), c->size()));
    };
    // By Tab, and by the window moving the focus itself, as the answer boxes do.
    boxes.first()->setFocus();
    for (int i = 1; i < boxes.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), boxes[i]);
        QVERIFY2(inView(boxes[i]), qPrintable(boxes[i]->objectName()));
    }
    boxes[2]->setFocus();
    QVERIFY(inView(boxes[2]));
    boxes[11]->setFocus();
    QVERIFY(inView(boxes[11]));
}

void TestWindowPlacement::keysStillReachTheWindow()
{
    // Arrows and page keys are the window's, as before it scrolled.
    Designed w(QSize(700, 900));
    auto* label = new QLabel(u"x"_s, &w);
    label->setGeometry(10, 10, 50, 20);
    label->setFocusPolicy(Qt::StrongFocus);
    WindowPlacement::place(&w, QPoint(0, 0));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(AreaOf(&w));
    for (Qt::Key k : { Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up })
        QTest::keyClick(label, k);
    QCOMPARE(w.keys, (QStringList { u"Down"_s, u"PgDown"_s, u"Up"_s }));
}

void TestWindowPlacement::laidOutDialogScrollsWhenTooTall()
{
    // A dialog laid out by Qt, taller than the screen: its layout scrolls, its buttons
    // can be reached; one that fits is left to Qt.
    QDialog tall;
    auto* layout = new QVBoxLayout(&tall);
    for (int i = 0; i < 20; ++i) {
        auto* row = new QLineEdit(&tall);
        row->setMinimumHeight(40);
        layout->addWidget(row);
    }
    auto* ok = new QPushButton(u"OK"_s, &tall);
    layout->addWidget(ok);
    WindowPlacement::keepOnScreen(&tall);
    tall.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tall));
    QTest::qWait(10);
    QVERIFY2(Available().contains(tall.frameGeometry()), qPrintable(u"%1"_s.arg(tall.height())));
    QScrollArea* area = AreaOf(&tall);
    QVERIFY(area);
    QCOMPARE(ok->window(), &tall);
    area->ensureWidgetVisible(ok, 0, 0);
    QVERIFY(area->viewport()->rect().contains(QRect(ok->mapTo(area->viewport(), QPoint()), ok->size())));

    QDialog small;
    auto* one = new QVBoxLayout(&small);
    one->addWidget(new QPushButton(u"OK"_s, &small));
    WindowPlacement::keepOnScreen(&small);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QTest::qWait(10);
    QCOMPARE(WindowPlacement::content(&small), &small);
    QCOMPARE(small.layout(), one);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
