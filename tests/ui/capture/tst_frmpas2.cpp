#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QClipboard>
#include <QMimeData>

#include "ui/capture/CaptureTestSupport.h"
#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "ui/capture/Frmpas2.h"

namespace {
const QString kCode = QStringLiteral("12");

// Builds one digit for each of the 90 boxes. (i * 7) % 5 gives 2, 4, 1, 3, 0 for i = 1 to 5 and
// then repeats, so the five permitted answers all occur and neighbours always differ. An answer
// that lands one box too early or too late therefore shows up in the comparison.
QString SheetRun()
{
    QString s;
    for (int i = 1; i <= 90; ++i)
        s += QChar(u'0' + (i * 7) % 5);
    return s;
}

// Cuts the run into one-character strings, the shape in which StoredAnswers returns the row, so
// both can be compared as lists.
QStringList Split(const QString& run)
{
    QStringList l;
    for (QChar c : run)
        l << QString(c);
    return l;
}

// Enters the code as a user does and confirms it with Return. selectAll makes the new code replace
// the one typed before; without it a second call would append, turning "12" and "14" into "1214".
void Select(Frmpas2& w, const QString& code)
{
    w.Text4->setFocus();
    w.Text4->selectAll();
    QTest::keyClicks(w.Text4, code);
    QTest::keyClick(w.Text4, Qt::Key_Return);
}

struct OpenSheet {
    Frmpas2 w;
    OpenSheet()
    {
        if (!w.load())
            qFatal("load failed");
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w))
            qFatal("not active");
    }
};

// How the user leaves the sheet after the last answer, and what then stands.
using Leave = void (*)(Frmpas2&);
using AfterLeaving = void (*)(const RegisteredFolder&, Frmpas2&);
void Closed(const RegisteredFolder&, Frmpas2& w) { QVERIFY(!w.isVisible()); }
}
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(AfterLeaving)

class TestFrmpas2 : public QObject {
    Q_OBJECT
private slots:
    void wholeSheetThroughTheMenu();
    void lastAnswerIsNeverLost_data();
    void lastAnswerIsNeverLost();
    void entryKeys();
    void pasteAndDropObeyTheEntryRule_data();
    void pasteAndDropObeyTheEntryRule();
    void selection();
    void failedCommitIsShown();
    void failedReselectionEditsNoSubject_data();
    void failedReselectionEditsNoSubject();
};

void TestFrmpas2::wholeSheetThroughTheMenu()
{
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    Shell shell(OfflineSetup());
    Frm1* mainWindow = shell.showMain();
    QVERIFY(mainWindow);
    Frm1& main = *mainWindow;
    // Set inside the callback and checked after the click: if the window never came up, the checks
    // in the callback would be skipped and the test would pass without them.
    bool driven = false;
    // Registered before the button is clicked, because the click does not return until the modal
    // window has closed.
    WhenModal<Frmpas2>([&](Frmpas2* w) {
        driven = true;
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
        QVERIFY(!w->Frame1->isVisible());
        Select(*w, kCode);
        QVERIFY(w->Frame1->isVisible());
        QCOMPARE(w->Text10->text(), QStringLiteral("علي رضايي"));
        QCOMPARE(w->findChild<QLabel*>("SkinLbl1_17")->buddy(), w->findChild<QLineEdit*>("Txt1_17"));
        QTest::mouseClick(w->findChild<QLineEdit*>("Txt1_1"), Qt::LeftButton);
        // The 90 digits go to whichever box has the focus, so this also tests the step from box to
        // box. One missed step would shift the rest of the run.
        TypeIntoFocus(SheetRun());
        QCOMPARE(QApplication::focusWidget(), w->Txt1[90]);
        saveScreenshot(w, "Frmpas2");
        for (QPushButton* b : { w->Command3, w->Command1, w->Command2 })
            QVERIFY2(TextFits(b, b->text(), 4), qPrintable(b->text()));
        QTest::mouseClick(w->Command1, Qt::LeftButton);
        QCOMPARE(dialogs.lastText("notice"), QStringLiteral("تغييرات با موفقيت ذخيره گرديد"));
        QTest::mouseClick(w->Command2, Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&main, "Command13"), Qt::LeftButton);
    QVERIFY(driven);
    // Read after the window has closed, so the row is compared as the whole visit left it.
    QCOMPARE(StoredAnswers(folder, kCode), Split(SheetRun()));
}

void TestFrmpas2::lastAnswerIsNeverLost_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<AfterLeaving>("after");
    QTest::newRow("close box") << Leave([](Frmpas2& w) { w.close(); }) << &Closed;
    QTest::newRow("Esc") << Leave([](Frmpas2&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); })
                         << &Closed;
    QTest::newRow("another subject") << Leave([](Frmpas2& w) { Select(w, QStringLiteral("13")); })
                                     << AfterLeaving([](const RegisteredFolder& folder, Frmpas2& w) {
                                            // The second subject gets a row of their own, empty, shown empty.
                                            QCOMPARE(AnswerRows(folder, QStringLiteral("13")), 1);
                                            QCOMPARE(w.Txt1[17]->text(), QString());
                                            QCOMPARE(w.Text10->text(), QStringLiteral("مريم احمدي"));
                                        });
    QTest::newRow("no leaving at all") << Leave([](Frmpas2&) {})
                                       << AfterLeaving([](const RegisteredFolder&, Frmpas2&) {});
}

void TestFrmpas2::lastAnswerIsNeverLost()
{
    QFETCH(Leave, leave);
    QFETCH(AfterLeaving, after);
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    RegisterSubject(folder, QStringLiteral("13"), QStringLiteral("مريم"), QStringLiteral("احمدي"), false);
    OpenSheet o;
    Frmpas2& w = o.w;
    Select(w, kCode);
    w.Txt1[17]->setFocus();
    TypeIntoFocus(QStringLiteral("314"));
    QCOMPARE(QApplication::focusWidget(), w.Txt1[20]);
    leave(w);
    const QStringList stored = StoredAnswers(folder, kCode);
    QCOMPARE(stored.mid(16, 3), (QStringList { "3", "1", "4" }));
    after(folder, w);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(dialogs.texts("message").isEmpty());
}

void TestFrmpas2::entryKeys()
{
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    // Prepares a valid answer in box 5 and a text outside the permitted range in box 6, before the
    // window reads the row.
    folder.exec("DBAshvel.mdb", "UPDATE Answer SET \"5\" = '2', \"6\" = '9' WHERE Code = ?", { kCode });
    OpenSheet o;
    Frmpas2& w = o.w;
    Select(w, kCode);
    QCOMPARE(w.Txt1[5]->text(), QStringLiteral("2"));
    QCOMPARE(w.Txt1[6]->text(), QString()); // a stored text outside 0..4 shows empty
    // Refused keys: nothing changes, the focus stays.
    w.Txt1[5]->setFocus();
    // The caret is put behind the "2" with nothing selected. In that state even the permitted key
    // 2 is refused, because the box already holds its one character; with a selection it would
    // replace the digit and move on.
    w.Txt1[5]->deselect();
    w.Txt1[5]->end(false);
    for (Qt::Key k : { Qt::Key_5, Qt::Key_9, Qt::Key_A, Qt::Key_Return, Qt::Key_2 })
        QTest::keyClick(w.Txt1[5], k);
    QCOMPARE(w.Txt1[5]->text(), QStringLiteral("2"));
    QCOMPARE(QApplication::focusWidget(), w.Txt1[5]);
    // Refused keys are dropped silently, with no notice or message.
    QVERIFY(dialogs.shown.isEmpty());
    // Backspace empties the box, the emptied answer is stored and the focus moves on.
    QTest::keyClick(w.Txt1[5], Qt::Key_Backspace);
    QCOMPARE(QApplication::focusWidget(), w.Txt1[6]);
    QCOMPARE(StoredAnswers(folder, kCode).value(4), QString());
    // The legacy value stays stored until typed over.
    QCOMPARE(StoredAnswers(folder, kCode).value(5), QStringLiteral("9"));
    // The Backspace above moved the focus to box 6, so the 1 lands there and replaces the stored
    // 9.
    TypeIntoFocus(QStringLiteral("1"));
    QCOMPARE(StoredAnswers(folder, kCode).value(5), QStringLiteral("1"));
    // Box 90 keeps the focus.
    w.Txt1[90]->setFocus();
    TypeIntoFocus(QStringLiteral("4"));
    QCOMPARE(QApplication::focusWidget(), w.Txt1[90]);
    QCOMPARE(StoredAnswers(folder, kCode).value(89), QStringLiteral("4"));
    w.close();
}

void TestFrmpas2::pasteAndDropObeyTheEntryRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    // The column "taken" says whether the text may enter the box. The same rows serve the paste
    // and the drop.
    QTest::newRow("answer") << "3" << true;
    QTest::newRow("digit above 4") << "7" << false;
    QTest::newRow("letter") << "x" << false;
}

void TestFrmpas2::pasteAndDropObeyTheEntryRule()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    folder.exec("DBAshvel.mdb", "UPDATE Answer SET \"5\" = '2' WHERE Code = ?", { kCode });
    OpenSheet o;
    Frmpas2& w = o.w;
    Select(w, kCode);
    // Box 5 starts with a stored "2", so a refused paste has to leave that "2" both on screen and
    // in the database.
    const QString after = taken ? text : QStringLiteral("2");

    QGuiApplication::clipboard()->setText(text);
    w.Txt1[5]->setFocus();
    // The box holds one character, so the old answer is selected for the paste to replace it.
    w.Txt1[5]->selectAll();
    QTest::keyClick(w.Txt1[5], Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.Txt1[5]->text(), after);
    // The paste is stored at once like a typed digit, without Return or the save button.
    QCOMPARE(StoredAnswers(folder, kCode).value(4), after);

    // The drop is sent as plain events, which needs no real mouse drag. Both events point to this
    // object, so it has to outlive them. The enter event goes first, as it does in a real drag.
    QMimeData mime;
    mime.setText(text);
    w.Txt1[7]->setFocus();
    const QPoint at(2, w.Txt1[7]->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Txt1[7], &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Txt1[7], &drop);
    // Box 7 starts empty, so a refused drop leaves it empty.
    QCOMPARE(w.Txt1[7]->text(), taken ? text : QString());
    QVERIFY(dialogs.shown.isEmpty());
    w.close();
}

void TestFrmpas2::selection()
{
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    RegisterSubject(folder, QStringLiteral("14"), QStringLiteral("x"), QStringLiteral("y"), false);
    OpenSheet o;
    Frmpas2& w = o.w;
    // No code has been entered yet, so the select button asks for one; the save button below
    // likewise asks for a subject first.
    QTest::mouseClick(w.Command3, Qt::LeftButton);
    QCOMPARE(dialogs.lastText("notice"), QStringLiteral("شما بايد شماره آزمودني مورد نظر را وارد كنيد"));
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    QCOMPARE(dialogs.lastText("notice"),
        QStringLiteral("ابتدا کدآزمودني مورد نظر را وارد نموده سپس روي انتخاب آزمودني کليک كنيد"));
    // The typed code has to match as it stands: a leading blank is not trimmed, and text with
    // quotes is looked up as one literal code. None of the three finds a subject, and the boxes
    // stay hidden.
    for (const QString& code : { QStringLiteral(" 12"), QStringLiteral("12' OR '1'='1"), QStringLiteral("99") }) {
        Select(w, code);
        QCOMPARE(dialogs.lastText("notice"), QStringLiteral("فردي با اين مشخصات وجود ندارد"));
        QVERIFY(!w.Frame1->isVisible());
    }
    // A subject without an answer row gets exactly one, however often selected.
    for (int n = 0; n < 3; ++n) {
        Select(w, QStringLiteral("14"));
        Select(w, kCode);
    }
    QCOMPARE(AnswerRows(folder, QStringLiteral("14")), 1);
    QCOMPARE(AnswerRows(folder, kCode), 1);
    QCOMPARE(StoredAnswers(folder, QStringLiteral("14")), NoAnswers());
    w.close();
}

void TestFrmpas2::failedReselectionEditsNoSubject_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("notice");
    QTest::newRow("mistyped") << "123"
                              << "فردي با اين مشخصات وجود ندارد";
    // The trailing blank makes this a different code, although it looks like the subject already
    // selected.
    QTest::newRow("with a blank") << "12 "
                                  << "فردي با اين مشخصات وجود ندارد";
}

void TestFrmpas2::failedReselectionEditsNoSubject()
{
    QFETCH(QString, code);
    QFETCH(QString, notice);
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    OpenSheet o;
    Frmpas2& w = o.w;
    Select(w, kCode);
    QTest::mouseClick(w.Txt1[1], Qt::LeftButton);
    TypeIntoFocus(QStringLiteral("1234"));
    const QStringList before = StoredAnswers(folder, kCode);
    // Makes sure the snapshot holds real answers; two empty lists would make the comparisons below
    // meaningless.
    QCOMPARE(before.mid(0, 4), QStringList({ "1", "2", "3", "4" }));

    Select(w, code);
    QCOMPARE(dialogs.lastText("notice"), notice);
    // The clinician goes on typing the new subject's sheet wherever the window lets them.
    if (w.Txt1[1]->isVisible()) {
        QTest::mouseDClick(w.Txt1[1], Qt::LeftButton);
        w.Txt1[1]->selectAll();
    }
    // If the boxes were still open, these digits would overwrite 1, 2, 3, 4 of subject 12. With
    // the boxes hidden they go to whatever has the focus and must not reach that row.
    TypeIntoFocus(QStringLiteral("4444"));
    QCOMPARE(StoredAnswers(folder, kCode), before);
    // The boxes of subject 12 are gone with the code that named them.
    QVERIFY(!w.Frame1->isVisible());
    QCOMPARE(w.Text10->text(), QString());
    // Emptied so that the comparison sees the notices of the next click alone.
    dialogs.clear();
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    QCOMPARE(dialogs.texts("notice"),
        QStringList { QStringLiteral("ابتدا کدآزمودني مورد نظر را وارد نموده سپس روي انتخاب آزمودني کليک كنيد") });
    // Neither the save button nor the close below may write to the subject who was selected
    // before.
    QCOMPARE(StoredAnswers(folder, kCode), before);
    w.close();
    QCOMPARE(StoredAnswers(folder, kCode), before);
}

void TestFrmpas2::failedCommitIsShown()
{
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    OpenSheet o;
    Frmpas2& w = o.w;
    Select(w, kCode);
    w.Txt1[1]->setFocus();
    // The row is deleted while the window still shows the subject, so the next answer has nowhere
    // to go.
    folder.exec("DBAshvel.mdb", "DELETE FROM Answer WHERE Code = ?", { kCode });
    TypeIntoFocus(QStringLiteral("3"));
    QCOMPARE(dialogs.texts("message").size(), 1);
    QVERIFY(dialogs.lastText("message").contains(QStringLiteral(u"ذخيره نشد")));
    dialogs.clear();
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    // Saving must not report success while the answer 3 is still unstored.
    QVERIFY(!dialogs.texts("notice").contains(QStringLiteral("تغييرات با موفقيت ذخيره گرديد")));
    // The queued button answers the question asked on closing: No keeps the window open, Yes lets
    // it close without the answer.
    dialogs.buttons << QMessageBox::No;
    w.close();
    QVERIFY(w.isVisible());
    dialogs.buttons << QMessageBox::Yes;
    w.close();
    QVERIFY(!w.isVisible());
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestFrmpas2)
#include "tst_frmpas2.moc"
