#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "core/IdentityLine.h"
#include "core/ProfileInput.h"
#include "data/SubjectStore.h"
#include "support/ScoringTestData.h"
#include "support/ui/UiTestSupport.h"
#include "ui/capture/FrmFaile.h"
#include "ui/capture/FrmTest.h"
#include "ui/capture/Frmpas2.h"
#include "ui/main/About.h"
#include "ui/main/Frm1.h"
#include "ui/main/Frmravansanji.h"
#include "ui/main/exitpro.h"
#include "ui/maintenance/FrmUpdate.h"
#include "ui/maintenance/Frmbackup.h"
#include "ui/maintenance/Progress.h"
#include "ui/profiles/FrmNemudar.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/FrmNemudarzooj.h"
#include "ui/profiles/ProfileWindow.h"
#include "ui/registry/FrmCode.h"
#include "ui/scoring/FrmkLID.h"

using namespace Qt::StringLiterals;

// Every window driven by the keyboard as a person without a mouse, or with a screen
// reader, drives it: Tab and Shift+Tab visit the controls in reading order (right to
// left, top to bottom), leave multi-line boxes, and every control they reach has a
// name to be announced by.
namespace {
const QString kCode = u"1001"_s;

void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

// A window in one of its states by name, brought up as the user brings it up: shown,
// active, and the buttons that lead to the state clicked.
std::unique_ptr<QWidget> open(const QString& state, ScriptedDialogs& dialogs, const QString& programFolder)
{
    std::unique_ptr<QWidget> w;
    std::function<void(QWidget*)> then = [](QWidget*) {};
    if (state.startsWith(u"Frm1"_s)) {
        auto* main = new Frm1({ QUrl(), [] { return false; } });
        if (!main->load())
            qFatal("main window did not load");
        w.reset(main);
        then = [state](QWidget* m) {
            if (state == u"Frm1 registration"_s)
                click(m, "Command1");
            if (state.startsWith(u"Frm1 settings"_s))
                click(m, "Command9");
            if (state == u"Frm1 settings theme"_s)
                click(m, "Command68");
            if (state == u"Frm1 settings clinic"_s)
                click(m, "Command67");
            if (state == u"Frm1 settings editor"_s)
                click(m, "Cmndedit");
        };
    } else if (state.startsWith(u"FrmTest"_s)) {
        auto* t = new FrmTest;
        if (!t->load())
            qFatal("test window did not load");
        t->setSubject(kCode);
        w.reset(t);
        then = [](QWidget* window) { click(window, "Command1"); };
    } else if (state == u"Frmpas2"_s) {
        auto* s = new Frmpas2;
        if (!s->load())
            qFatal("answer sheet did not load");
        w.reset(s);
        then = [](QWidget* window) {
            auto* code = child<QLineEdit>(window, "Text4");
            QTest::keyClicks(code, kCode);
            QTest::keyClick(code, Qt::Key_Return);
        };
    } else if (state == u"FrmFaile"_s) {
        auto* f = new FrmFaile;
        if (!f->load())
            qFatal("import window did not load");
        w.reset(f);
    } else if (state.startsWith(u"FrmkLID"_s)) {
        auto* k = new FrmkLID;
        if (!k->load())
            qFatal("scoring window did not load");
        w.reset(k);
        then = [&dialogs, state](QWidget* window) {
            dialogs.inputs << kCode;
            click(window, "Command1");
            if (state.startsWith(u"FrmkLID help"_s))
                click(window, "Command2");
            if (state == u"FrmkLID help closed"_s)
                click(window, "Command7");
        };
    } else if (state.startsWith(u"FrmNemudar1"_s)) {
        w.reset(new FrmNemudar1(storedProfileInput(kCode)));
        if (state.endsWith(u"interpretation"_s))
            then = [](QWidget* p) { click(p, "CmdTaf"); };
    } else if (state.startsWith(u"FrmNemudarzooj"_s)) {
        PairProfileInput pair;
        pair.first.code = kCode;
        pair.second.code = kCode;
        w.reset(new FrmNemudarzooj(pair));
    } else if (state.startsWith(u"FrmNemudar"_s)) {
        w.reset(new FrmNemudar(storedProfileInput(kCode)));
        if (state.endsWith(u"interpretation"_s))
            then = [](QWidget* p) { click(p, "CmdTaf"); };
    } else if (state.startsWith(u"Frmbackup"_s)) {
        w.reset(new Frmbackup(programFolder));
        then = [state](QWidget* b) {
            if (state.startsWith(u"Frmbackup help"_s))
                click(b, "Command3");
            if (state == u"Frmbackup help closed"_s)
                click(b, "Command2");
        };
    } else if (state == u"FrmUpdate"_s) {
        w.reset(new FrmUpdate({ QUrl(), [] { return false; } }, 1000));
    } else if (state == u"Progress"_s) {
        DownloadSetup s;
        s.address = QUrl(u"http://127.0.0.1:9/Setup.exe"_s);
        s.folder = programFolder + u"/Update"_s;
        w.reset(new Progress(s));
    } else if (state == u"About"_s) {
        w.reset(new About);
    } else if (state == u"Frmravansanji"_s) {
        w.reset(new Frmravansanji);
    } else if (state == u"exitpro"_s) {
        w.reset(new exitpro);
    } else if (state == u"FrmCode"_s) {
        auto* c = new FrmCode;
        if (!c->load())
            qFatal("subject file did not load");
        w.reset(c);
    } else {
        qFatal("no window state %s", qPrintable(state));
    }
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        qFatal("%s never became active", qPrintable(state));
    then(w.get());
    QCoreApplication::processEvents();
    return w;
}

const QStringList kStates = { u"Frm1"_s, u"Frm1 registration"_s, u"Frm1 settings"_s, u"Frm1 settings theme"_s,
    u"Frm1 settings clinic"_s, u"Frm1 settings editor"_s, u"FrmTest items"_s, u"Frmpas2"_s, u"FrmFaile"_s, u"FrmkLID"_s,
    u"FrmkLID help"_s, u"FrmNemudar"_s, u"FrmNemudar interpretation"_s, u"FrmNemudar1"_s,
    u"FrmNemudar1 interpretation"_s, u"FrmNemudarzooj"_s, u"Frmbackup"_s, u"Frmbackup help"_s, u"FrmUpdate"_s,
    u"Progress"_s, u"About"_s, u"Frmravansanji"_s, u"exitpro"_s, u"FrmCode"_s };

QString nameOf(const QWidget* w) { return w ? w->objectName() : u"<none>"_s; }

// Presses the key from the focus until the focus comes back round, and names the
// controls it met on the way.
QStringList goRound(Qt::KeyboardModifiers modifiers)
{
    QStringList met;
    QWidget* first = QApplication::focusWidget();
    if (!first)
        return met;
    met << nameOf(first);
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QWidget* now = QApplication::focusWidget();
        if (now == first)
            return met;
        met << nameOf(now);
    }
    met << u"<never came back>"_s;
    return met;
}

QStringList answerBoxes()
{
    QStringList l;
    for (int i = 1; i <= 90; ++i)
        l << u"Txt1_%1"_s.arg(i);
    return l;
}

QStringList menu()
{
    return { u"Command1"_s, u"Command2"_s, u"Command3"_s, u"Command4"_s, u"Command11"_s, u"Command13"_s, u"Command5"_s,
        u"Command9"_s, u"Command12"_s, u"Command17"_s, u"Command6"_s };
}
}

class TestKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void tabFollowsReadingOrder_data();
    void tabFollowsReadingOrder();
    void tabLeavesMultiLineBoxes_data();
    void tabLeavesMultiLineBoxes();
    void helpFrameTakesTheFocus_data();
    void helpFrameTakesTheFocus();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void exitPicturesByKeyboard_data();
    void exitPicturesByKeyboard();

private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestKeyboard::initTestCase()
{
    m_folder = std::make_unique<TestFolder>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    QStringList answers;
    for (int i = 1; i <= 90; ++i)
        answers << QString::number(i % 5);
    Expected::Register(*m_folder, kCode, u"مرد"_s, u"30"_s, &answers, u"مريم"_s, u"احمدي"_s);
}

void TestKeyboard::cleanupTestCase()
{
    m_dialogs.reset();
    m_folder.reset();
}

void TestKeyboard::tabFollowsReadingOrder_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("order"); // from the control that has the focus first

    QTest::newRow("raw-score profile") << u"FrmNemudar1"_s
                                       << QStringList { "Cmdword", "CmdTaf", "Cmdprint", "CmdExit" };
    QTest::newRow("norm profile") << u"FrmNemudar"_s << QStringList { "Cmdword", "CmdTaf", "Cmdprint", "CmdExit" };
    QTest::newRow("pair profile") << u"FrmNemudarzooj"_s << QStringList { "Cmdword", "Cmdprint", "CmdExit" };
    const QStringList interpretation
        = { "Txttaf1", "Command3", "CmdTafalt", "CmdTafneu", "Command1", "Cmdword", "CmdTaf", "Cmdprint", "CmdExit" };
    QTest::newRow("raw-score interpretation") << u"FrmNemudar1 interpretation"_s << interpretation;
    QTest::newRow("norm interpretation") << u"FrmNemudar interpretation"_s << interpretation;

    // The menu on the right, then the left-hand side top to bottom: help, the open
    // panel, the two links right to left.
    const QStringList links = { "Cmandkanal", "Command14" };
    QTest::newRow("main window") << u"Frm1"_s << menu() + QStringList { "CmdHelp" } + links;
    // Registration: the right-hand column, the left-hand one with the time, then the
    // buttons ("ثبت نام آزمودني" is disabled while the panel is open).
    QTest::newRow("registration panel") << u"Frm1 registration"_s
                                        << QStringList { "Text6", "Text4", "Combo2", "Text5", "Combo1", "Text7",
                                               "Text8", "Text9", "Combo3", "Command8", "Command10" }
            + links + menu().mid(1) + QStringList { "CmdHelp", "Text11" };
    const QStringList settings = { "Command68", "Command67", "Cmndedit", "Command65", "Command69", "Check1" };
    QTest::newRow("settings panel") << u"Frm1 settings"_s << QStringList { "CmdHelp" } + settings + links + menu();
    // The theme panel and the question editor stand above the settings panel.
    QTest::newRow("theme panel") << u"Frm1 settings theme"_s
                                 << QStringList { "CmdHelp", "Comdtback", "Txtthema", "Comdtnext", "Command46" }
            + settings + links + menu();
    QTest::newRow("clinic panel") << u"Frm1 settings clinic"_s
                                  << QStringList { "CmdHelp", "Text31", "Text30", "Text24", "Text29", "Text2", "Text14",
                                         "Text27", "Text28", "Command64", "Command7" }
            + links + menu();
    QTest::newRow("question editor") << u"Frm1 settings editor"_s
                                     << QStringList { "CmdHelp", "Text21", "Command19", "Command18", "Text22",
                                            "Command16", "Command15" }
            + settings + links + menu();

    QTest::newRow("test window") << u"FrmTest items"_s
                                 << QStringList { "Text1", "Text3", "Text4", "Text10", "Text5", "Text11", "Text7",
                                        "Text8", "Text9", "Text6", "Option1", "Option2", "Option3", "Option4",
                                        "Option5", "CmdNext", "CmdBack", "Command5" };
    // The answers in item order, then the bottom row right to left.
    QTest::newRow("answer sheet") << u"Frmpas2"_s
                                  << answerBoxes() + QStringList { "Command2", "Command1", "Command3", "Text4" };
    QTest::newRow("excel import") << u"FrmFaile"_s << QStringList { "Print_Btn", "Exit_Btn", "Down_BtnExcel" };
    const QStringList scoring = { "Text15", "Text3_3", "Text12", "Combo2", "Text6", "Text11", "Text7", "Text8", "Text9",
        "Cmdsave", "Command1", "prof2", "Cmdzooj", "Command3", "Command2", "Command4", "SOM", "OC", "txtINT", "DEP",
        "ANX1", "HOS1", "PHOB1", "PAR1", "PYS", "Txtoth", "TxtR_0", "TextPSDI", "TextPST", "TextGSI" };
    QTest::newRow("scoring window") << u"FrmkLID"_s << scoring;
    // A help frame open over the window: what it leaves uncovered, then the frame.
    QTest::newRow("scoring help") << u"FrmkLID help"_s
                                  << QStringList { "Text15", "Text3_3", "Text12", "Combo2", "Text6", "Text9",
                                         "Command4", "SOM", "Txtoth", "Text21", "Command7" };
    QTest::newRow("scoring help closed") << u"FrmkLID help closed"_s << scoring;
    const QStringList backup
        = { "Text1", "b1", "VisualButtonEx2", "Text2", "b2", "VisualButtonEx3", "Command3", "Command1" };
    QTest::newRow("backup") << u"Frmbackup"_s << backup;
    QTest::newRow("backup help") << u"Frmbackup help"_s << QStringList { "Text4", "Command2" };
    QTest::newRow("backup help closed") << u"Frmbackup help closed"_s << backup;
    QTest::newRow("update") << u"FrmUpdate"_s << QStringList { "Command1", "Command2" };
    QTest::newRow("download") << u"Progress"_s << QStringList { "cmdUpdate", "Command1" };
    QTest::newRow("exit confirmation") << u"exitpro"_s << QStringList { "Check1", "k2", "C2" };
}

void TestKeyboard::tabFollowsReadingOrder()
{
    QFETCH(QString, state);
    QFETCH(QStringList, order);
    std::unique_ptr<QWidget> w = open(state, *m_dialogs, m_folder->path());
    // The registration panel and the test window put the focus on their first box.
    if (!order.contains(nameOf(QApplication::focusWidget())))
        QFAIL(qPrintable(u"the focus starts outside the order: "_s + nameOf(QApplication::focusWidget())));
    child<QWidget>(w.get(), qPrintable(order.first()))->setFocus();
    QCOMPARE(goRound(Qt::NoModifier), order);
    QStringList back = order;
    std::reverse(back.begin() + 1, back.end());
    QCOMPARE(goRound(Qt::ShiftModifier), back);
    saveScreenshot(w.get(), u"keyboard-"_s + state);
}

void TestKeyboard::tabLeavesMultiLineBoxes_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("next");
    QTest::newRow("question text") << u"Frm1 settings editor"_s << u"Text22"_s << u"Command16"_s;
    QTest::newRow("scoring help") << u"FrmkLID help"_s << u"Text21"_s << u"Command7"_s;
    QTest::newRow("backup help") << u"Frmbackup help"_s << u"Text4"_s << u"Command2"_s;
    QTest::newRow("interpretation") << u"FrmNemudar interpretation"_s << u"Txttaf1"_s << u"Command3"_s;
}

void TestKeyboard::tabLeavesMultiLineBoxes()
{
    QFETCH(QString, state);
    QFETCH(QString, box);
    QFETCH(QString, next);
    std::unique_ptr<QWidget> w = open(state, *m_dialogs, m_folder->path());
    auto* edit = child<QPlainTextEdit>(w.get(), qPrintable(box));
    edit->setFocus();
    const QString before = edit->toPlainText();
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(nameOf(QApplication::focusWidget()), next);
    QCOMPARE(edit->toPlainText(), before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(nameOf(QApplication::focusWidget()), box);
    QCOMPARE(edit->toPlainText(), before);
}

void TestKeyboard::helpFrameTakesTheFocus_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("focus");
    QTest::newRow("scoring window") << u"FrmkLID help"_s << u"Text21"_s;
    QTest::newRow("backup") << u"Frmbackup help"_s << u"Text4"_s;
}

// The help button clicked is covered by the help it opens: the focus goes into the
// help, never stays on a control nobody sees.
void TestKeyboard::helpFrameTakesTheFocus()
{
    QFETCH(QString, state);
    QFETCH(QString, focus);
    std::unique_ptr<QWidget> w = open(state, *m_dialogs, m_folder->path());
    QCOMPARE(nameOf(QApplication::focusWidget()), focus);
}

void TestKeyboard::everyControlHasAName_data()
{
    QTest::addColumn<QString>("state");
    for (const QString& s : kStates)
        QTest::newRow(qPrintable(s)) << s;
}

// What a screen reader announces for every control Tab reaches, and for every
// picture that is clicked as a button: its own name, its caption or its label's text.
void TestKeyboard::everyControlHasAName()
{
    QFETCH(QString, state);
    std::unique_ptr<QWidget> w = open(state, *m_dialogs, m_folder->path());
    QStringList unnamed;
    int reached = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        const bool focusable = (c->focusPolicy() & Qt::TabFocus) && c->isEnabled();
        const bool clickable = c->testAttribute(Qt::WA_SetCursor) && c->cursor().shape() == Qt::PointingHandCursor;
        if (!c->isVisibleTo(w.get()) || !(focusable || clickable) || c->focusProxy())
            continue;
        // Inner parts of compound controls (a list's popup, a table's header) speak
        // through their control.
        if (c->parentWidget() && (c->parentWidget()->focusPolicy() & Qt::TabFocus)
            && c->parentWidget()->inherits("QAbstractScrollArea"))
            continue;
        ++reached;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << c->objectName() + u" ("_s + QString::fromLatin1(c->metaObject()->className()) + u')';
    }
    QVERIFY(reached > 0);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
}

void TestKeyboard::exitPicturesByKeyboard_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("تأييد by Enter") << 1 << int(Qt::Key_Return) << true;
    QTest::newRow("تأييد by Space") << 1 << int(Qt::Key_Space) << true;
    QTest::newRow("انصراف by Enter") << 2 << int(Qt::Key_Return) << false;
}

// The two picture buttons of the exit confirmation are reached by Tab, shown lit
// while they have the focus, and pressed by Enter or Space.
void TestKeyboard::exitPicturesByKeyboard()
{
    QFETCH(int, tabs);
    QFETCH(int, key);
    QFETCH(bool, confirmed);
    exitpro w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    int ended = 0, back = 0;
    connect(&w, &exitpro::endRequested, this, [&] { ++ended; });
    connect(&w, &exitpro::mainWindowRequested, this, [&] { ++back; });
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.Check1));
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QLabel* lit = confirmed ? w.k2 : w.C2;
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(lit));
    QVERIFY(lit->isVisible());
    QVERIFY(!(confirmed ? w.k1 : w.C1)->isVisible());
    // The other one is plain.
    QVERIFY((confirmed ? w.C1 : w.k1)->isVisible());
    QVERIFY(!(confirmed ? w.C2 : w.k2)->isVisible());
    QCOMPARE(lit->accessibleName(), confirmed ? u"تأييد"_s : u"انصراف"_s);
    // The mouse leaving for the background keeps the focused button lit.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
    QVERIFY(lit->isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(lit));
    saveScreenshot(&w, u"keyboard-exitpro-"_s + QString::fromLatin1(QTest::currentDataTag()));
    QTest::keyClick(lit, Qt::Key(key));
    QCOMPARE(ended, confirmed ? 1 : 0);
    QCOMPARE(back, confirmed ? 0 : 1);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
