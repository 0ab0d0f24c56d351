#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/Fonts.h"

#include "ui/capture/CaptureTestSupport.h"
#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "ui/capture/FrmTest.h"
#include "data/RecordView.h"

namespace {
const QString kCode = QStringLiteral("7");

// The answer the tests give item i: every value and unanswered items too.
QString AnswerFor(int item) { return item % 6 == 5 ? QString() : QString::number(item % 6 % 5); }

// Finds the button by object name; QAbstractButton covers push buttons and radio buttons alike. A
// hidden or missing button fails the test under its name. QVERIFY2 returns from this function
// alone, so the calling test still runs its next lines after such a failure.
void Click(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
    QVERIFY2(b && b->isVisible(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// A test window for the subject, as the launcher leaves it before showing it.
struct OpenTest {
    FrmTest w;
    // The subject is set after loading and before showing. It waits for exposure and not for
    // activation, so a test that relies on the keyboard focus has to activate the window itself.
    explicit OpenTest(const QString& code)
    {
        if (!w.load())
            qFatal("load failed");
        w.setSubject(code);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("not exposed");
    }
};

// The subject's test window, the boxes answered by a script, started at item 1.
struct StartedTest {
    // The order of the members matters: the folder and the scripted dialogs must exist before the
    // window loads, and they outlive it because members are destroyed in reverse order. The
    // reference t follows o, which it points into.
    RegisteredFolder folder { kCode };
    ScriptedDialogs dialogs;
    OpenTest o { kCode };
    FrmTest& t = o.w;
    StartedTest() { Click(&t, "Command1"); }
};

// How the user gets on from item 1 before closing; gives the item reached.
using MoveOn = int (*)(FrmTest&);
}
Q_DECLARE_METATYPE(MoveOn)

class TestFrmTest : public QObject {
    Q_OBJECT
private slots:
    void wholeTestThroughTheMenu();
    void navigation();
    void detailsShowTheirStart();
    void closeBoxKeepsChosenAnswers_data();
    void closeBoxKeepsChosenAnswers();
    void failedCommitIsShown();
    void keysAndEscape();
    void unregisteredCodesNeverOpenTheWindow();
};

void TestFrmTest::wholeTestThroughTheMenu()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    RegisterSubject(folder, kCode);
    // Gives item 1 a known Persian text, so that the label and its font can be checked against it.
    folder.exec(QStringLiteral("DBAshvel.mdb"), QStringLiteral("UPDATE QU SET QUs = ? WHERE ID = '1'"),
        { QStringLiteral("سردرد") });
    // A full-length date and time, stored before the window opens, to test below that both fit
    // their boxes.
    folder.exec(
        QStringLiteral("DBAshvel.mdb"), QStringLiteral("UPDATE IDE SET \"Date\" = '1405/09/28', Time = '23:59:59'"));
    Shell shell(OfflineSetup());
    Frm1* mainWindow = shell.showMain();
    QVERIFY(mainWindow);
    Frm1& main = *mainWindow;
    // Queued before the click, because the menu button asks for the code before it opens the
    // window.
    dialogs.inputs << kCode;
    // Shows that the callback ran; otherwise its checks could be skipped unnoticed.
    bool driven = false;
    WhenModal<FrmTest>([&](FrmTest* t) {
        driven = true;
        QCOMPARE(t->windowTitle(), QStringLiteral("صفحه اجراي تست"));
        QCOMPARE(t->layoutDirection(), Qt::RightToLeft);
        QVERIFY(t->SkinLabel4->isVisible());
        QVERIFY(!t->Frame1->isVisible());
        saveScreenshot(t, "FrmTest-instructions");
        Click(t, "Command1");
        QCOMPARE(t->Text6->text(), QStringLiteral("1"));
        QCOMPARE(t->SkinLbl5->text(), QStringLiteral("سردرد"));
        QCOMPARE(t->SkinLbl5->font().families(), InstalledFamilies(QStringLiteral("B Mitra")));
        QCOMPARE(t->Text1->text(), kCode);
        QCOMPARE(t->findChild<QLabel*>("Label_Text3")->buddy(), t->Text3);
        const QStringList captions = { "هيچ", "كمي", "تا حدي", "زياد", "بهشدت" };
        for (int k = 0; k < 5; ++k)
            QCOMPARE(t->Option[k]->text(), captions[k]);
        for (int item = 1; item <= 90; ++item) {
            QCOMPARE(t->Frame2->title(), QString::number(item));
            const QString a = AnswerFor(item);
            // Answer a belongs to the button named a + 1: item 3 has the answer "3" and clicks
            // Option4. Unanswered items are stepped over without a click.
            if (!a.isEmpty())
                Click(t, qPrintable(QStringLiteral("Option%1").arg(a.toInt() + 1)));
            if (item == 3) {
                saveScreenshot(t, "FrmTest-item");
                // The date and time are shown whole, never "05/09/28".
                QCOMPARE(t->Text8->text(), QStringLiteral("1405/09/28"));
                QVERIFY(TextFits(t->Text8, t->Text8->text(), 6));
                QVERIFY(TextFits(t->Text9, t->Text9->text(), 6));
            }
            // Item 90 is not followed by Next, so its answer "0" is still on screen when Command5
            // saves.
            if (item < 90)
                Click(t, "CmdNext");
        }
        // The details can be corrected; save and exit stores them with the answers.
        t->Text3->selectAll();
        TypeText(t->Text3, QStringLiteral("حسن"));
        Click(t, "Command5");
    });
    QTest::mouseClick(child<QPushButton>(&main, "Command2"), Qt::LeftButton);
    QVERIFY(driven);
    QStringList expected;
    for (int i = 1; i <= 90; ++i)
        expected << AnswerFor(i);
    QCOMPARE(StoredAnswers(folder, kCode), expected);
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT FName FROM IDE WHERE Code = ?", { kCode }).value(0),
        QStringLiteral("حسن"));
    // The prompt is compared letter by letter, blanks and spelling included.
    QCOMPARE(dialogs.texts("input"), QStringList { QStringLiteral(" Plese Insert Code ") });
    QCOMPARE(dialogs.shown.first().title, QStringLiteral("Enter Code "));

    // Between tests it rests loaded and hidden; the next test starts on the instructions at item 1.
    dialogs.inputs << kCode;
    WhenModal<FrmTest>([&](FrmTest* t) {
        QVERIFY(t->SkinLabel4->isVisible());
        QVERIFY(!t->CmdNext->isVisible());
        Click(t, "Command1");
        QCOMPARE(t->Text6->text(), QStringLiteral("1"));
        // Item 1 was answered "1" in the first visit, and the second visit has to show it as the
        // checked Option[1].
        QVERIFY(t->Option[AnswerFor(1).toInt()]->isChecked());
        t->close();
    });
    QTest::mouseClick(child<QPushButton>(&main, "Command2"), Qt::LeftButton);
}

// The subject's details as registered are read whole, from their start: "ليسانس"
// never shows as "سانس".
void TestFrmTest::detailsShowTheirStart()
{
    RegisteredFolder folder { kCode };
    folder.exec(QStringLiteral("DBAshvel.mdb"),
        QStringLiteral("UPDATE IDE SET FName = ?, LName = ?, Tahsil = ?, Taahol = ?, \"Date\" = ?, \"Time\" = ? "
                       "WHERE Code = ?"),
        { QStringLiteral("محمدرضا"), QStringLiteral("رضايي نژاد"), QStringLiteral("فوق ليسانس"),
            QStringLiteral("متأهل"), QStringLiteral("1403/11/28"), QStringLiteral("23:59:59"), kCode });
    ScriptedDialogs dialogs;
    OpenTest o { kCode };
    Click(&o.w, "Command1");
    for (QLineEdit* box :
        { o.w.Text1, o.w.Text3, o.w.Text4, o.w.Text10, o.w.Text5, o.w.Text11, o.w.Text7, o.w.Text8, o.w.Text9 }) {
        QVERIFY2(!box->text().isEmpty(), qPrintable(box->objectName()));
        QVERIFY2(TextFits(box, box->text(), 6), qPrintable(box->objectName() + u' ' + box->text()));
        QCOMPARE(box->cursorPosition(), 0);
    }
    QCOMPARE(o.w.Text7->text(), QStringLiteral("فوق ليسانس"));
    saveScreenshot(&o.w, "FrmTest-details");
}

void TestFrmTest::navigation()
{
    StartedTest s;
    FrmTest& t = s.t;
    Click(&t, "Option4"); // "3" for item 1
    Click(&t, "CmdBack"); // commits, shows "0": item 1 stays on screen
    QCOMPARE(t.Text6->text(), QStringLiteral("0"));
    QCOMPARE(t.Frame2->title(), QStringLiteral("1"));
    QCOMPARE(StoredAnswers(s.folder, kCode).value(0), QStringLiteral("3"));
    // A second step back from "0" gives the start notice and sets the number to 1 again.
    Click(&t, "CmdBack");
    QCOMPARE(s.dialogs.lastText("notice"), QStringLiteral("شروع"));
    QCOMPARE(t.Text6->text(), QStringLiteral("1"));
    // Typed numbers: the item of the text so far, leading zeros taken by value.
    t.activateWindow();
    t.Text6->setFocus();
    t.Text6->selectAll();
    // Each typed character takes effect at once: the window goes to item 4 and then to item 45.
    QTest::keyClicks(t.Text6, QStringLiteral("45"));
    QCOMPARE(t.Frame2->title(), QStringLiteral("45"));
    t.Text6->selectAll();
    QTest::keyClicks(t.Text6, QStringLiteral("07"));
    QCOMPARE(t.Frame2->title(), QStringLiteral("7"));
    // Enter after a typed number acts as Next.
    QTest::keyClick(t.Text6, Qt::Key_Return);
    QCOMPARE(t.Text6->text(), QStringLiteral("8"));
    // Above 90: commit, "پايان", item 90; the window stays open.
    s.dialogs.clear();
    t.Text6->selectAll();
    // The text passes through 1 and 10 before it becomes 100, the first value above 90.
    QTest::keyClicks(t.Text6, QStringLiteral("100"));
    QCOMPARE(t.Text6->text(), QStringLiteral("90"));
    QVERIFY(s.dialogs.texts("notice").contains(QStringLiteral("پايان")));
    Click(&t, "Option1");
    // Next on item 90 stores the answer and stays there.
    Click(&t, "CmdNext");
    QCOMPARE(t.Text6->text(), QStringLiteral("90"));
    QCOMPARE(StoredAnswers(s.folder, kCode).value(89), QStringLiteral("0"));
    QVERIFY(t.isVisible());
    // Erasing the number shows item 1 with its stored answer; an unanswered item shows no option.
    t.Text6->selectAll();
    QTest::keyClick(t.Text6, Qt::Key_Backspace);
    QCOMPARE(t.Text6->text(), QStringLiteral("1"));
    // Item 1 still has the "3" chosen at the start of this test.
    QVERIFY(t.Option[3]->isChecked());
    Click(&t, "CmdNext");
    for (QRadioButton* r : t.Option)
        QVERIFY(!r->isChecked());
    // A stored text outside 0..4 shows no option, never the option of the item before,
    // and the window goes on.
    Click(&t, "Option4");
    QVERIFY(t.Option[3]->isChecked());
    s.folder.exec("DBAshvel.mdb", "UPDATE Answer SET \"3\" = '7' WHERE Code = ?", { kCode });
    // The row was changed outside the window, so its record view is refreshed and filtered to the
    // subject again before item 3 is shown.
    t.Adodc2->Refresh();
    t.Adodc2->Filter(QStringLiteral("Code"), kCode);
    Click(&t, "CmdNext");
    for (QRadioButton* r : t.Option)
        QVERIFY(!r->isChecked());
    t.close();
}

void TestFrmTest::closeBoxKeepsChosenAnswers_data()
{
    QTest::addColumn<MoveOn>("moveOn");
    QTest::newRow("after stepping") << MoveOn([](FrmTest& t) {
        Click(&t, "CmdNext");
        return 2;
    });
    QTest::newRow("after a typed item number") << MoveOn([](FrmTest& t) {
        t.Text6->selectAll();
        QTest::keyClicks(t.Text6, QStringLiteral("60"));
        return 60;
    });
    QTest::newRow("on the first item") << MoveOn([](FrmTest&) { return 1; });
}

void TestFrmTest::closeBoxKeepsChosenAnswers()
{
    QFETCH(MoveOn, moveOn);
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    {
        OpenTest o(kCode);
        FrmTest& t = o.w;
        Click(&t, "Command1");
        Click(&t, "Option3"); // item 1: "2"
        const int item = moveOn(t);
        if (item != 1)
            Click(&t, "Option5"); // "4"
        t.close(); // the close box
        QVERIFY(!t.isVisible());
        const QStringList stored = StoredAnswers(folder, kCode);
        QCOMPARE(stored.value(0), QStringLiteral("2"));
        if (item != 1)
            QCOMPARE(stored.value(item - 1), QStringLiteral("4"));
    }
    QVERIFY(dialogs.texts("message").isEmpty());
}

void TestFrmTest::failedCommitIsShown()
{
    StartedTest s;
    FrmTest& t = s.t;
    Click(&t, "Option2");
    // The row disappears behind the window's back: the write cannot succeed.
    s.folder.exec("DBAshvel.mdb", "DELETE FROM Answer WHERE Code = ?", { kCode });
    Click(&t, "CmdNext");
    // One failed step gives exactly one message.
    QCOMPARE(s.dialogs.texts("message").size(), 1);
    QVERIFY(s.dialogs.lastText("message").contains(QStringLiteral(u"ذخيره نشد")));
    QCOMPARE(t.Text6->text(), QStringLiteral("1")); // stays on the item
    // Save and exit neither closes nor claims success.
    Click(&t, "Command5");
    QVERIFY(t.isVisible());
    // The close box asks before leaving unsaved answers behind.
    s.dialogs.buttons << QMessageBox::No;
    t.close();
    QVERIFY(t.isVisible());
    s.dialogs.buttons << QMessageBox::Yes;
    t.close();
    QVERIFY(!t.isVisible());
    // Not one notice may appear in the whole run, so no success is claimed either.
    QVERIFY(s.dialogs.texts("notice").isEmpty());
}

void TestFrmTest::keysAndEscape()
{
    StartedTest s;
    FrmTest& t = s.t;
    t.Text6->selectAll();
    QTest::keyClicks(t.Text6, QStringLiteral("5"));
    QTest::keyClick(t.Text6, Qt::Key_A);
    QTest::keyClick(t.Text6, Qt::Key_Minus);
    QCOMPARE(t.Text6->text(), QStringLiteral("5"));
    // The letter and the minus sign give one notice each, and the digit gives none.
    QCOMPARE(s.dialogs.texts("notice"), QStringList(2, QStringLiteral("شما بايد عدد وارد كنيد")));
    t.Text5->selectAll();
    // The box takes three characters: the 4 no longer fits and the x is refused.
    QTest::keyClicks(t.Text5, QStringLiteral("1234x"));
    QCOMPARE(t.Text5->text(), QStringLiteral("123"));
    // Escape must not close a running test; the close box does that.
    QTest::keyClick(&t, Qt::Key_Escape);
    QVERIFY(t.isVisible());
    t.close();
}

void TestFrmTest::unregisteredCodesNeverOpenTheWindow()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    RegisterSubject(folder, kCode);
    // Subject 8 is registered but has no answer row, and is turned away with the same notice as an
    // unknown code.
    RegisterSubject(folder, QStringLiteral("8"), QStringLiteral("x"), QStringLiteral("y"), false);
    Shell shell(OfflineSetup());
    QVERIFY(shell.ensureMainLoaded());
    Frm1& main = *shell.mainWindow();
    // The code must match exactly: a leading blank is not trimmed, and text with quotes counts as
    // one literal code. An empty entry gets a different notice, which asks for a number.
    for (const QString& typed :
        { QString(), QStringLiteral("8"), QStringLiteral(" 7"), QStringLiteral("7' OR '1'='1") }) {
        // Emptied each round, so the count of one notice belongs to the current code.
        dialogs.clear();
        dialogs.inputs << typed;
        QTest::mouseClick(child<QPushButton>(&main, "Command2"), Qt::LeftButton);
        QCOMPARE(dialogs.texts("notice").size(), 1);
        QCOMPARE(dialogs.lastText("notice"),
            typed.isEmpty() ? QStringLiteral("شما بايد شماره آزمودني مورد نظر را وارد كنيد")
                            : QStringLiteral("فردي با اين مشخصات وجود ندارد"));
    }
}

QTEST_MAIN(TestFrmTest)
#include "tst_frmtest.moc"
