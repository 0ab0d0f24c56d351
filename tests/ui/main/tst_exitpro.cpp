/*
 * Checks the ways out of the program and the two information windows. Leaving the main window
 * brings up the exitpro confirmation, which either ends the program or brings back a newly loaded
 * main window. Before each test init builds a Shell whose end callback merely counts in m_ended,
 * so an exit can be observed without stopping the test program. leaveMain takes that shell as far
 * as the confirmation, and cleanup deletes confirmations and main windows still open. A test that
 * shows the main window sets up its TestFolder and ScriptedDialogs first.
 */
#include <QApplication>
#include <QCloseEvent>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "ui/main/About.h"
#include "ui/main/Frm1.h"
#include "ui/main/Frmravansanji.h"
#include "ui/main/Shell.h"
#include "support/ui/UiTestSupport.h"
#include "core/Twips.h"
#include "ui/main/exitpro.h"
#include "ui/maintenance/Frmbackup.h"

namespace {
QString fa(const char16_t* s) { return QString::fromUtf16(s); }

// Visibility matters here: after a confirmed exit with backup the confirmation is hidden but still
// loaded, and must not be taken for an open one. Gives null when none is on view.
exitpro* openConfirmation()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* e = qobject_cast<exitpro*>(w); e && e->isVisible())
            return e;
    return nullptr;
}

// The main window shown, then left through "خروج": the confirmation stands alone.
exitpro* leaveMain(Shell& shell, QPointer<Frm1>* old = nullptr)
{
    // A null window is passed on as a null result, and so is a timeout below, so callers check the
    // pointer before using it.
    Frm1* w = shell.showMain();
    if (!w)
        return nullptr;
    // Leaving deletes the main window, so the raw pointer may not be used after the click; the
    // guard shows when it has gone.
    QPointer<Frm1> guard(w);
    child<QPushButton>(w, "Command1")->click(); // a panel open when leaving
    QTest::mouseClick(child<QPushButton>(w, "Command6"), Qt::LeftButton);
    // Both conditions have to hold at once: the old window deleted and the confirmation visible.
    // Waiting for one alone could return in the middle of the change.
    if (!QTest::qWaitFor([&] { return guard.isNull() && openConfirmation(); }))
        return nullptr;
    // The guard is already null here. The caller gets it to confirm that the first main window was
    // really deleted and not just hidden.
    if (old)
        *old = guard;
    return openConfirmation();
}
}

class TestExitpro : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void escapeConfirms_data();
    void escapeConfirms();
    void confirmPicture();
    void cancelBringsFreshMain();
    void closeBoxAlsoAsks();
    void closedConfirmationIsCancel_data();
    void closedConfirmationIsCancel();
    void missingSubjectFileKeepsMain();
    void backupOfferBlinks();
    void aboutScrollsAndAssembles();
    void aboutColoursKeepStep();
    void escapeClosesInfoWindows();
    void screenshots();

private:
    // Replaced before each test, so no test sees the main window state of the one before.
    std::unique_ptr<Shell> m_shell;
    // Counts calls of the shell's end callback: 0 means the program is still running, 1 that it
    // ended exactly once.
    int m_ended = 0;
    int m_backups = 0;
};

void TestExitpro::init()
{
    // Reset for each data row too, as init runs before every row. The new shell is built before
    // the assignment destroys the previous one.
    m_ended = 0;
    m_shell
        = std::make_unique<Shell>(ShellSetup { UpdateSource { QUrl(), [] { return false; } }, [this] { ++m_ended; } });
}

void TestExitpro::cleanup()
{
    // Deleting a window deletes its own top-level children (list popups) too.
    QList<QPointer<QWidget>> windows;
    // The windows are gathered first and deleted afterwards. If one goes together with another,
    // its QPointer becomes null and deleting it does nothing, where a raw pointer would be deleted
    // twice.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<exitpro*>(w) || qobject_cast<Frm1*>(w))
            windows << w;
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
}

void TestExitpro::escapeConfirms_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("no backup") << false;
    QTest::newRow("backup ticked") << true;
}

void TestExitpro::escapeConfirms()
{
    QFETCH(bool, backup);
    TestFolder folder;
    ScriptedDialogs dialogs;
    exitpro* e = leaveMain(*m_shell);
    QVERIFY(e);
    // The place is given in twips and converted by Tw. closeBoxAlsoAsks expects the same place, so
    // it must not depend on how the main window was left.
    QCOMPARE(e->pos(), QPoint(Tw(5000), Tw(1500)));
    QVERIFY(!e->Check1->isChecked());
    QCOMPARE(e->Label1->text(), fa(u"آيا براي خروج از برنامه اطمينان داريد"));
    if (backup)
        QTest::mouseClick(e->Check1, Qt::LeftButton);
    // Checked in both rows: the click ticks the box, and without a click it stays clear.
    QCOMPARE(e->Check1->isChecked(), backup);
    QTest::keyClick(e, Qt::Key_Escape);
    // Esc confirms, it never cancels: the program ends (through the backup window when ticked).
    if (backup) {
        Frmbackup* b = nullptr;
        // The backup window is not handed back by any call, so it is looked for among the visible
        // top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Frmbackup*>(w); f && f->isVisible())
                b = f;
        QVERIFY(b);
        // The end has to wait for the backup window. The count is still 0 here and reaches 1 only
        // after Esc is pressed in that window.
        QCOMPARE(m_ended, 0);
        QTest::keyClick(b, Qt::Key_Escape); // every way out of the backup window ends the program
    }
    // Exactly one call in both rows; ending once from the confirmation and again from the backup
    // window would give 2.
    QCOMPARE(m_ended, 1);
    QVERIFY(!m_shell->mainWindow());
    // With the box ticked the confirmation hides and stays loaded.
    QCOMPARE(e->isVisible(), !backup);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestExitpro::confirmPicture()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    exitpro* e = leaveMain(*m_shell);
    QVERIFY(e);
    QVERIFY(e->k1->isVisible() && !e->k2->isVisible());
    // A hand-made move with no button down, delivered at once by sendEvent, so the swap of
    // pictures can be checked on the next line and does not depend on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e->k1, &move);
    QVERIFY(!e->k1->isVisible() && e->k2->isVisible());
    // Back on the background: both pictures plain again.
    QApplication::sendEvent(e->C1, &move);
    QVERIFY(e->C2->isVisible());
    // Sent to the window itself and not to a picture, which is what resets both pairs.
    QMouseEvent bg(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e, &bg);
    QVERIFY(e->k1->isVisible() && e->C1->isVisible() && !e->k2->isVisible() && !e->C2->isVisible());
    // The background move has just hidden the picture to be clicked, so it must be hovered again
    // before the click.
    QApplication::sendEvent(e->k1, &move);
    QTest::mouseClick(e->k2, Qt::LeftButton);
    QCOMPARE(m_ended, 1);
}

void TestExitpro::cancelBringsFreshMain()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    QPointer<Frm1> old;
    // The confirmation deletes itself after a cancel, so it is followed through a QPointer.
    QPointer<exitpro> e = leaveMain(*m_shell, &old);
    QVERIFY(e);
    QVERIFY(old.isNull());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(e->C1, &move);
    QTest::mouseClick(e->C2, Qt::LeftButton);
    QTRY_VERIFY(e.isNull());
    // The first main window was seen to be deleted above, so this one can only be a new object.
    Frm1* fresh = m_shell->mainWindow();
    QVERIFY(fresh);
    QVERIFY(fresh->isVisible());
    // Loaded anew: panels closed, flag "2", the update check running again.
    QCOMPARE(child<QLineEdit>(fresh, "Text3")->text(), QStringLiteral("2"));
    // The registration panel is built when first opened: a fresh window has none shown.
    const QGroupBox* registration = fresh->findChild<QGroupBox*>(QStringLiteral("Frame10"));
    // A panel that was never built and one that is hidden both count as closed. leaveMain had
    // opened it, so a window used again would still show it.
    QVERIFY(!registration || !registration->isVisible());
    QVERIFY(child<QPushButton>(fresh, "Command1")->isEnabled());
    QVERIFY(child<QTimer>(fresh, "Timer3")->isActive());
    QCOMPARE(m_ended, 0);
}

void TestExitpro::closeBoxAlsoAsks()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Frm1* w = m_shell->showMain();
    QVERIFY(w);
    w->close();
    // The confirmation may come up after close has returned, so it is waited for.
    QTRY_VERIFY(openConfirmation());
    QCOMPARE(openConfirmation()->pos(), QPoint(Tw(5000), Tw(1500)));
}

void TestExitpro::closedConfirmationIsCancel_data()
{
    QTest::addColumn<bool>("altF4");
    QTest::newRow("close box") << false;
    QTest::newRow("Alt+F4") << true;
}

void TestExitpro::closedConfirmationIsCancel()
{
    QFETCH(bool, altF4);
    TestFolder folder;
    ScriptedDialogs dialogs;
    QPointer<exitpro> e = leaveMain(*m_shell);
    QVERIFY(e);
    // The window manager closes it: a close event from outside, not a button.
    if (altF4) {
        // Only the close event is sent here. QWidget::close would also hide the window and free it
        // if so set, so these two steps follow by hand.
        QCloseEvent close;
        QApplication::sendEvent(e.data(), &close);
        e->hide();
        e->deleteLater();
    } else {
        e->close();
    }
    QTRY_VERIFY(e.isNull());
    // The main window may come back later than the confirmation goes, hence a wait of its own.
    QTRY_VERIFY(m_shell->mainWindow() && m_shell->mainWindow()->isVisible());
    QCOMPARE(m_ended, 0);
    // One main window, not two.
    int mains = 0;
    // Each match adds 1. Hidden windows are left out, so a leftover that is not on view does not
    // count.
    for (QWidget* w : QApplication::topLevelWidgets())
        mains += qobject_cast<Frm1*>(w) && w->isVisible();
    QCOMPARE(mains, 1);
}

void TestExitpro::missingSubjectFileKeepsMain()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // The subject and its answer row must exist before the main window is shown. Without a subject
    // this menu entry does nothing, and the failing path would not be reached.
    folder.exec("DBAshvel.mdb", "INSERT INTO IDE (Code) VALUES ('1')");
    folder.exec("DBAshvel.mdb", "INSERT INTO Answer (Code) VALUES ('1')");
    QPointer<Frm1> w = m_shell->showMain();
    QVERIFY(w);
    // The subject file cannot read its list once the main window is up.
    folder.exec("DBAshvel.mdb", "ALTER TABLE IDE RENAME TO IDE_gone");
    QTest::mouseClick(w->findChild<QPushButton*>("Command4"), Qt::LeftButton);
    // Runs pending events first, so that an unload already queued would have happened before the
    // window is checked.
    QApplication::processEvents();
    // Some window is always there for the clinician: here still the main window.
    QVERIFY(!w.isNull());
    QVERIFY(w->isVisible());
    QVERIFY(!openConfirmation());
    // The clinician is told once, and not again by a further notice for the same failure.
    QCOMPARE(dialogs.texts("message").size(), 1);
}

void TestExitpro::backupOfferBlinks()
{
    exitpro e;
    e.show();
    QCOMPARE(e.Check1->text(), fa(u"تهيه نسخه پشتيبان"));
    QVERIFY(e.Timer2->isActive() && e.tmCaptionAnimate->isActive());
    // Gathers the different captions seen, until there are three or three seconds have passed. The
    // result of the wait is dropped because the checks on the set decide.
    QSet<QString> seen;
    (void)QTest::qWaitFor(
        [&] {
            seen << e.Check1->text();
            return seen.size() >= 3;
        },
        3000);
    // This caption differs from the starting one only by its leading blank, which makes the text
    // shift.
    QVERIFY(seen.contains(fa(u" تهيه نسخه پشتيبان")));
    QVERIFY(seen.contains(fa(u"پشتيبان گيري")));
    // Ticking changes nothing until confirm.
    QTest::mouseClick(e.Check1, Qt::LeftButton);
    QCOMPARE(m_ended, 0);
}

void TestExitpro::aboutScrollsAndAssembles()
{
    About a;
    QCOMPARE(a.pos(), QPoint(Tw(2340), Tw(1200)));
    QCOMPARE(a.Label[0]->text(), fa(u"نام نرم افزار:"));
    QCOMPARE(a.Label[1]->text(), fa(u" نرم افزار پرسشنامه Ashvel"));
    QCOMPARE(a.lineCounter(), 4);
    QVERIFY(a.Timer3->isActive() && a.Timer1->isActive() && a.Timer10->isActive());
    // All three timers are stopped so that steps happen only when the test calls them; a stray
    // tick would change positions between the two readings.
    a.Timer1->stop();
    a.Timer3->stop();
    a.Timer10->stop();
    // Lines as the labels take them, one label moved per tick at most.
    QStringList taken;
    // Twelve lines are enough to go past the end of the list and start over. The limit of 4000
    // ticks ends the loop if the labels stop taking lines.
    for (int tick = 0; tick < 4000 && taken.size() < 12; ++tick) {
        QString before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = a.Label[i]->text();
        int tops[4];
        for (int i = 0; i < 4; ++i)
            tops[i] = a.labelTop(i);
        a.scrollTick();
        int moved = 0;
        // A top greater than before the tick marks a label sent back down to take its next line.
        // It must land at 7200 - 1500 - 15 = 5685.
        for (int i = 0; i < 4; ++i)
            if (a.labelTop(i) > tops[i]) {
                ++moved;
                QCOMPARE(a.labelTop(i), 7200 - 1500 - 15);
                taken << a.Label[i]->text();
            }
        QVERIFY(moved <= 1);
    }
    // There are nine lines and the first taken is index 4, so entry n should be line index (n + 4)
    // % 9; entry 5 gives 9 % 9 = 0, the first line.
    QCOMPARE(taken.value(0), a.CreditLines[4]); // the fifth line to appear is line 5
    QCOMPARE(taken.value(3), QString()); // line 8
    QCOMPARE(taken.value(4), QString()); // line 9
    QCOMPARE(taken.value(5), a.CreditLines[0]); // then line 1 again
    QCOMPARE(taken.value(6), a.CreditLines[1]);

    // The sentence closes up, then each dot becomes a blank, then it stays.
    QVERIFY(a.Text1->text() != About::CreditSentence());
    // 1000 is more than the sentence needs. The surplus ticks must leave it as it is, and one more
    // is tried below.
    for (int i = 0; i < 1000; ++i)
        a.sentenceTick();
    QCOMPARE(a.Text1->text(), About::CreditSentence());
    a.sentenceTick();
    QCOMPARE(a.Text1->text(), About::CreditSentence());
}

void TestExitpro::aboutColoursKeepStep()
{
    QList<QColor> first;
    {
        // The first window is destroyed before the second is made, so the colour step has to live
        // outside the object to carry on.
        About a;
        // The colour timer is stopped, since a tick of its own would use up a step and shift the
        // sequence.
        a.Timer1->stop();
        for (int i = 0; i < 3; ++i) {
            a.colourTick();
            first << a.Label[0]->palette().color(QPalette::WindowText);
        }
    }
    About b;
    b.Timer1->stop();
    b.colourTick();
    const QColor next = b.Label[0]->palette().color(QPalette::WindowText);
    // The steps run 0, 2, 4, ... across openings: black, green, maroon, then olive.
    const QList<QColor> ladder = { QColor(0, 0, 0), QColor(0, 0x80, 0), QColor(0x80, 0, 0), QColor(0x80, 0x80, 0),
        QColor(0x80, 0x80, 0x80), QColor(0, 0xFF, 0), QColor(0xFF, 0, 0), QColor(0xFF, 0xFF, 0) };
    // Earlier windows in the same run may have used steps, so the starting place is looked up and
    // the rest counted from it. From place 6 the following ones are 7, 0 and 1.
    const int at = ladder.indexOf(first[0]);
    // A colour outside the ladder gives -1, and the sums below would then wrongly compare from the
    // start.
    QVERIFY(at >= 0);
    QCOMPARE(first[1], ladder[(at + 1) % 8]);
    QCOMPARE(first[2], ladder[(at + 2) % 8]);
    QCOMPARE(next, ladder[(at + 3) % 8]);
}

void TestExitpro::escapeClosesInfoWindows()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Shell shell(OfflineSetup());
    Frm1* mainWindow = shell.showMain();
    QVERIFY(mainWindow);
    Frm1& main = *mainWindow;
    int closed = 0;
    // Esc has to be scheduled before the click, because the click opens a modal window and returns
    // only once it is closed; the timer fires inside that window's own event loop. The name is
    // copied into the inner lambda, which runs after pressEsc has returned.
    auto pressEsc = [&](const char* name) {
        QTimer::singleShot(100, [&, name] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String(name)) {
                ++closed;
                QTest::keyClick(modal, Qt::Key_Escape);
            }
        });
    };
    pressEsc("Frmravansanji");
    QTest::mouseClick(child<QPushButton>(&main, "Command11"), Qt::LeftButton);
    pressEsc("About");
    QTest::mouseClick(child<QPushButton>(&main, "Command12"), Qt::LeftButton);
    // Counts only windows that were modal under the expected name, so a wrong or absent window
    // leaves the count short.
    QCOMPARE(closed, 2);

    Frmravansanji intro;
    QCOMPARE(intro.windowTitle(), fa(u"معرفي پرسشنامه"));
    QCOMPARE(intro.SkinNumber, QStringLiteral("1"));
    QVERIFY(!intro.styleSheet().isEmpty());
    // The design's place where the screen has room, else just inside its right edge
    // (the offscreen screen is 800 pixels wide, the window 727).
    const QRect room = intro.screen()->availableGeometry();
    // QRect::right is the last column inside the rectangle, so 1 is added to get the edge. With
    // 800 and 727 pixels the greatest x is 73.
    QCOMPARE(intro.pos(), QPoint(qMin(Tw(2340), room.right() + 1 - intro.frameGeometry().width()), Tw(765)));
    QVERIFY(room.contains(intro.frameGeometry()));
}

void TestExitpro::screenshots()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    exitpro e;
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    saveScreenshot(&e, "exitpro");
    About a;
    // The sentence is run to its settled end, so the picture shows it whole and not at some chance
    // stage.
    a.Timer3->stop();
    for (int i = 0; i < 1000; ++i)
        a.sentenceTick();
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    saveScreenshot(&a, "About");
    Frmravansanji intro;
    intro.show();
    QVERIFY(QTest::qWaitForWindowExposed(&intro));
    saveScreenshot(&intro, "Frmravansanji");
}

QTEST_MAIN(TestExitpro)
#include "tst_exitpro.moc"
