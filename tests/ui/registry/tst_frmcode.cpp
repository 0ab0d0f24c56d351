#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "support/PdfText.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Notices.h"
#include "ui/common/PrintPreview.h"
#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "ui/registry/FrmCode.h"
#include "ui/scoring/FrmkLID.h"
#include "ui/registry/SubjectListModel.h"

using namespace Qt::StringLiterals;

class TestFrmCode : public QObject {
    Q_OBJECT
private slots:
    void opensWithEverySubjectInCodeOrder();
    void aLongListReachedInOneMove();
    void searches_data();
    void searches();
    void typingFirstLettersFindsNothing();
    void clickIntoEmptyNameBox();
    void choosingFromTheDropDownSearches_data();
    void choosingFromTheDropDownSearches();
    void deleteThroughTheWindow();
    void deleteRefused_data();
    void deleteRefused();
    void noAtTheQuestionDeletesNothing();
    void failedDeleteKeepsEverythingAndSaysSo();
    void printOfTheGroupShown();
    void printWithoutGroup();
    void escCloses();
    void tabLeavesTheGrid();
    void previewOutlivesTheWindow();
    void mainWindowChain();
    void scoringWindowPrintsEverySubject();
    void screenshot();
};

// Registered and scored: a row in each of the five tables.
static void addSubject(const TestFolder& f, const QString& code, const QString& first, const QString& last,
    const QString& group, const QString& som = u"1.25"_s)
{
    // Group is an SQL keyword, hence the quotes around that column name. The values are bound, so
    // a code such as 12'3 goes in as it stands. PST and PSDI are the same for each subject; only
    // SOM tells the printed rows apart.
    f.exec(u"DBAshvel.mdb"_s,
        u"INSERT INTO IDE (Code, FName, LName, \"Group\", SOM, PST, PSDI) VALUES (?, ?, ?, ?, ?, '45', '1.3')"_s,
        { code, first, last, group, som });
    // Adds the rows in the other four tables, which makes the total of 5 that subjectRowCount is
    // compared with later.
    addSubjectRowsBesideIde(f, code);
}

// The folder every case starts from.
struct FixtureFolder : TestFolder {
    FixtureFolder()
    {
        // Stored order is 3, 12'3, 1, 2 4, while Code order is 1, 12'3, 2 4, 3, so a test can tell
        // which of the two a list follows. The data also holds a shared surname (3 and 1), a first
        // name that begins another one (2 4 and 3), a quote and a blank inside codes, and two
        // subjects in each of groups A and B. Changing a row here changes expected values in many
        // cases.
        addSubject(*this, u"3"_s, u"علي رضا"_s, u"احمدي"_s, u"A"_s, u"0.5"_s);
        addSubject(*this, u"12'3"_s, u"مريم"_s, u"O'Neil"_s, u"B"_s, u"2.1"_s);
        addSubject(*this, u"1"_s, u"سارا"_s, u"احمدي"_s, u"B"_s, u"0.75"_s);
        addSubject(*this, u"2 4"_s, u"علي"_s, u"کريمي"_s, u"A"_s);
        exec(u"Theme.skn"_s, u"UPDATE Theme SET Name = 'مرکز سپيده', Adress = 'تهران خيابان آزادي'"_s);
    }
};

// The subject file on the fixture folder, its boxes answered by the script; open() after
// any extra set-up of the folder.
struct SubjectFile {
    // Members are built in this order and destroyed in reverse, so the folder and the scripted
    // dialogs exist before the window is constructed and outlast it.
    FixtureFolder f;
    ScriptedDialogs dialogs;
    FrmCode w;

    // The window is shown only if its load succeeds; callers must check the result before they
    // touch the widgets.
    bool open()
    {
        if (!w.load())
            return false;
        w.show();
        return true;
    }
};

// Reads column 0 of the rows the model holds at the moment. The model is filled page by page, so
// for a long list this is the whole table only after it has been scrolled to its end.
static QStringList gridCodes(FrmCode& w)
{
    QStringList codes;
    QAbstractItemModel* m = w.DataGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        codes << m->index(r, 0).data().toString();
    return codes;
}

// Adds to the text already in the box and does not clear it first. Callers compare the grid
// straight afterwards, so the search must have run by the time this returns.
static void typeInto(QComboBox* box, const QString& text)
{
    box->lineEdit()->setFocus();
    typeText(box->lineEdit(), text);
}

void TestFrmCode::opensWithEverySubjectInCodeOrder()
{
    SubjectFile o;
    QVERIFY(o.open());
    QCOMPARE(gridCodes(o.w), (QStringList { u"1"_s, u"12'3"_s, u"2 4"_s, u"3"_s }));
    // Column 2 holds the surname; row 0 is subject 1.
    QCOMPARE(o.w.DataGrid1->model()->index(0, 2).data().toString(), u"احمدي"_s);
    QCOMPARE(o.w.DataGrid1->model()->headerData(0, Qt::Horizontal).toString(), u"كد آزمودني"_s);
    // The lists are filled, but no entry may be preselected: text in a box would look like a
    // search that is in force.
    for (QComboBox* b : { o.w.DataCombo1, o.w.DataCombo6, o.w.Combo3 })
        QCOMPARE(b->currentText(), QString());
    QCOMPARE(o.w.Text5->text(), QString());
    // The name lists hold one entry per subject, in the grid's order.
    QCOMPARE(o.w.DataCombo1->count(), 4);
    QCOMPARE(o.w.DataCombo1->itemText(0), u"احمدي"_s);
    QCOMPARE(o.w.DataCombo6->itemText(3), u"علي رضا"_s);
    // The group list is not built from the subjects: it has seven entries although the fixture
    // uses only A and B.
    QCOMPARE(o.w.Combo3->count(), 7);
    QVERIFY(o.dialogs.shown.isEmpty());
}

// Many subjects: the grid and the name lists hold every subject from the start and
// read their texts as they are shown, in the same order as a whole read; End,
// Ctrl+End, Down held in the closed name list and the scroll bar's thumb reach any
// of them in one move.
void TestFrmCode::aLongListReachedInOneMove()
{
    SubjectFile o;
    const int extra = 3000 - 4;
    o.f.exec(u"DBAshvel.mdb"_s,
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO IDE (Code, FName, LName, \"Group\") SELECT (i * 37) % ?, 'f' || i, 'l' || i, 'C' FROM n"_s,
        { extra, extra });
    const QStringList inOrder
        = o.f.query(u"DBAshvel.mdb"_s, u"SELECT Code || '|' || LName FROM IDE ORDER BY Code, rowid"_s);
    QCOMPARE(inOrder.size(), 3000);
    QVERIFY(o.open());
    QVERIFY(QTest::qWaitForWindowExposed(&o.w));
    QAbstractItemModel* grid = o.w.DataGrid1->model();
    QCOMPARE(grid->rowCount(), 3000);
    QCOMPARE(o.w.DataCombo1->count(), 3000);
    QStringList codes = gridCodes(o.w);
    QStringList expected;
    for (const QString& line : inOrder)
        expected << line.section(u'|', 0, 0);
    QCOMPARE(codes, expected);
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    QCOMPARE(codes, sorted);

    // One Ctrl+End: the last row, in view; Ctrl+Home back to the first.
    o.w.DataGrid1->setFocus();
    QTest::keyClick(o.w.DataGrid1, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(o.w.DataGrid1->currentIndex().row(), 2999);
    QCOMPARE(o.w.DataGrid1->currentIndex().siblingAtColumn(0).data().toString(), expected.last());
    QVERIFY(o.w.DataGrid1->viewport()->rect().intersects(o.w.DataGrid1->visualRect(o.w.DataGrid1->currentIndex())));
    QTest::keyClick(o.w.DataGrid1, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(o.w.DataGrid1->currentIndex().row(), 0);
    // The thumb dragged to the end of the bar shows the last rows.
    QScrollBar* bar = o.w.DataGrid1->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    QApplication::processEvents();
    const QModelIndex bottom = o.w.DataGrid1->indexAt(QPoint(5, o.w.DataGrid1->viewport()->height() - 3));
    QCOMPARE(bottom.row(), 2999);
    QCOMPARE(bottom.siblingAtColumn(0).data().toString(), expected.last());

    // Down 300 times in the closed surname list: its 300th entry, and the grid searched with it.
    o.w.DataCombo1->setFocus();
    for (int i = 0; i < 300; ++i)
        QTest::keyClick(o.w.DataCombo1, Qt::Key_Down);
    QCOMPARE(o.w.DataCombo1->currentIndex(), 299);
    const QString surname = inOrder[299].section(u'|', 1);
    QCOMPARE(o.w.DataCombo1->currentText(), surname);
    QCOMPARE(gridCodes(o.w), QStringList { expected[299] });

    // Read back from the end, as jumps read it: the same rows in the same places.
    SubjectListModel jumps;
    QString error;
    QVERIFY(jumps.select(SubjectSearch::All, QString(), &error));
    for (int r = 2999; r >= 0; r -= 97)
        QCOMPARE(jumps.index(r, 0).data().toString(), expected[r]);

    // A search still finds every match at once, and the whole list comes back after a delete.
    typeInto(o.w.Combo3, u"C"_s);
    QCOMPARE(grid->rowCount(), extra);
    typeText(o.w.Text5, u"0"_s);
    o.w.Command2->click();
    QCOMPARE(grid->rowCount(), 2999);
    QCOMPARE(grid->index(0, 0).data().toString(), u"1"_s);
    QCOMPARE(grid->index(2998, 0).data().toString(), expected.last());
    // The name list's drop-down holds every subject too, its last one at its end.
    o.w.DataCombo1->showPopup();
    QTRY_VERIFY(o.w.DataCombo1->view()->isVisible());
    o.w.DataCombo1->view()->scrollToBottom();
    QCOMPARE(o.w.DataCombo1->count(), 2999);
    QCOMPARE(o.w.DataCombo1->itemText(2998), inOrder.last().section(u'|', 1));
    o.w.DataCombo1->hidePopup();
    QCOMPARE(o.w.DataCombo1->currentText(), QString());
    QCOMPARE(o.w.Combo3->currentText(), u"C"_s);
}

void TestFrmCode::searches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Another search first, in another box: the new one clears its box and replaces its filter.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("beforeText");
    QTest::newRow("surname") << u"DataCombo1"_s << u"احمدي"_s << QStringList { u"1"_s, u"3"_s } << u"Combo3"_s
                             << u"A"_s;
    QTest::newRow("surname with a quote")
        << u"DataCombo1"_s << u"O'Neil"_s << QStringList { u"12'3"_s } << u"Combo3"_s << u"A"_s;
    QTest::newRow("first name with a blank")
        << u"DataCombo6"_s << u"علي رضا"_s << QStringList { u"3"_s } << u"Combo3"_s << u"A"_s;
    QTest::newRow("first name without the rest")
        << u"DataCombo6"_s << u"علي"_s << QStringList { u"2 4"_s } << u"Combo3"_s << u"A"_s;
    QTest::newRow("trailing blank") << u"DataCombo6"_s << u"علي "_s << QStringList {} << u"Combo3"_s << u"A"_s;
    QTest::newRow("group") << u"Combo3"_s << u"B"_s << QStringList { u"1"_s, u"12'3"_s } << u"DataCombo1"_s
                           << u"احمدي"_s;
    QTest::newRow("typed group nobody has") << u"Combo3"_s << u"K"_s << QStringList {} << u"DataCombo1"_s << u"احمدي"_s;
    QTest::newRow("quote alone") << u"DataCombo1"_s << u"'"_s << QStringList {} << u"Combo3"_s << u"A"_s;
}

void TestFrmCode::searches()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    QFETCH(QString, before);
    QFETCH(QString, beforeText);
    SubjectFile o;
    QVERIFY(o.open());
    auto* first = o.w.findChild<QComboBox*>(before);
    QVERIFY(first);
    typeInto(first, beforeText);
    QVERIFY(!gridCodes(o.w).isEmpty());

    auto* b = o.w.findChild<QComboBox*>(box);
    QVERIFY(b);
    typeInto(b, text);
    QCOMPARE(gridCodes(o.w), codes);
    QCOMPARE(b->currentText(), text);
    for (QComboBox* other : { o.w.DataCombo1, o.w.DataCombo6, o.w.Combo3 })
        if (other != b)
            QCOMPARE(other->currentText(), QString());
    QVERIFY(o.dialogs.shown.isEmpty()); // no notice for an empty result
}

void TestFrmCode::typingFirstLettersFindsNothing()
{
    SubjectFile o;
    QVERIFY(o.open());
    typeInto(o.w.DataCombo1, u"احم"_s);
    QVERIFY(gridCodes(o.w).isEmpty());
    // The new letters join those already in the box, so it now holds the full surname and the two
    // subjects who share it appear.
    typeInto(o.w.DataCombo1, u"دي"_s);
    QCOMPARE(gridCodes(o.w), (QStringList { u"1"_s, u"3"_s }));
    // Choosing from the list runs the same search.
    typeInto(o.w.Combo3, u"A"_s);
    // Setting the index from code does not emit activated, which Qt sends only for a choice made
    // by the user, so the signal is raised by hand.
    o.w.DataCombo1->setCurrentIndex(1); // O'Neil
    emit o.w.DataCombo1->activated(1);
    QCOMPARE(gridCodes(o.w), QStringList { u"12'3"_s });
    QCOMPARE(o.w.Combo3->currentText(), QString());
}

void TestFrmCode::clickIntoEmptyNameBox()
{
    SubjectFile o;
    QVERIFY(o.open());
    typeInto(o.w.Combo3, u"A"_s);
    QCOMPARE(gridCodes(o.w).size(), 2);
    // The click alone starts a search for the empty name. It clears the group box like other
    // searches do, and since no subject has an empty first name the grid goes from two rows to
    // none.
    QTest::mouseClick(o.w.DataCombo6->lineEdit(), Qt::LeftButton);
    QCOMPARE(o.w.Combo3->currentText(), QString());
    QVERIFY(gridCodes(o.w).isEmpty());
}

void TestFrmCode::choosingFromTheDropDownSearches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("byKeys");
    // The lists run in the grid's order: 1, 12'3, 2 4, 3.
    QTest::newRow("surname by mouse") << u"DataCombo1"_s << 1 << u"O'Neil"_s << QStringList { u"12'3"_s } << false;
    // This surname stands in the list at 0 and at 3, once per subject. Choosing entry 3 still
    // finds both subjects, because the search goes by the name and not by the row picked.
    QTest::newRow("shared surname by mouse")
        << u"DataCombo1"_s << 3 << u"احمدي"_s << QStringList { u"1"_s, u"3"_s } << false;
    QTest::newRow("first name by mouse") << u"DataCombo6"_s << 2 << u"علي"_s << QStringList { u"2 4"_s } << false;
    QTest::newRow("surname by keys") << u"DataCombo1"_s << 1 << u"O'Neil"_s << QStringList { u"12'3"_s } << true;
    QTest::newRow("group by mouse") << u"Combo3"_s << 1 << u"B"_s << QStringList { u"1"_s, u"12'3"_s } << false;
}

// A name chosen from the box's own drop-down list searches it, as Enter does.
void TestFrmCode::choosingFromTheDropDownSearches()
{
    QFETCH(QString, box);
    QFETCH(int, entry);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    QFETCH(bool, byKeys);
    SubjectFile o;
    QVERIFY(o.open());
    QVERIFY(QTest::qWaitForWindowExposed(&o.w));
    auto* b = o.w.findChild<QComboBox*>(box);
    QVERIFY(b);
    // Another search first, so a search that does not run shows in the grid.
    QComboBox* other = b == o.w.Combo3 ? o.w.DataCombo6 : o.w.Combo3;
    typeInto(other, b == o.w.Combo3 ? u"علي"_s : u"A"_s);
    // The starting rows differ from the expected ones in each data row. For surname by mouse,
    // group A leaves 2 4 and 3 in the grid, and the choice must turn that into 12'3.
    QCOMPARE(gridCodes(o.w).size(), b == o.w.Combo3 ? 1 : 2);

    // The list opened by its arrow and an entry chosen, as a person does it: the
    // events reach the window as the system delivers them.
    QStyleOptionComboBox option;
    option.initFrom(b);
    // initFrom sets only the general widget state. The combo box fields must be filled in by hand,
    // or the style would compute the arrow for a box that is not editable.
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = b->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, b);
    // A click inside the line edit would place the cursor there and leave the list closed, so the
    // target point is checked first.
    QVERIFY(!b->lineEdit()->geometry().contains(arrow.center()));
    QTest::mouseClick(o.w.windowHandle(), Qt::LeftButton, {}, b->mapTo(&o.w, arrow.center()));
    QAbstractItemView* list = b->view();
    QTRY_VERIFY(list->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // A release this soon after the press that opened the list would be taken as part of that press.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    if (byKeys) {
        // Entry is used as the number of Down presses: one press has to land on index 1, O'Neil.
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(list->window()->windowHandle(), Qt::Key_Down);
        QTest::keyClick(list->window()->windowHandle(), Qt::Key_Return);
    } else {
        // The list shows a single column of the model, so the cell has to be looked up in that
        // column.
        const QRect cell = list->visualRect(list->model()->index(entry, b->modelColumn()));
        QVERIFY(cell.isValid());
        QTest::mouseClick(
            list->window()->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(list->window(), cell.center()));
    }
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(b->currentText(), text);
    QCOMPARE(gridCodes(o.w), codes);
    QCOMPARE(other->currentText(), QString());
    QVERIFY(o.dialogs.shown.isEmpty());
}

void TestFrmCode::deleteThroughTheWindow()
{
    SubjectFile o;
    QVERIFY(o.open());
    typeInto(o.w.DataCombo1, u"احمدي"_s);
    QStringList gridWhileNoticeOpen;
    // The hook runs while a dialog is still open, the only time at which the grid behind the
    // notice can be seen. The kind is tested because the question before the delete passes through
    // here too.
    o.dialogs.whileOpen = [&](const ScriptedDialogs::Shown& s) {
        if (s.kind == u"notice")
            gridWhileNoticeOpen = gridCodes(o.w);
    };
    o.w.Text5->setFocus();
    typeText(o.w.Text5, u"12'3"_s);
    QTest::mouseClick(o.w.Command2, Qt::LeftButton);

    QCOMPARE(o.dialogs.shown.size(), 2);
    QCOMPARE(o.dialogs.shown[0].kind, u"message"_s);
    QCOMPARE(o.dialogs.shown[0].text, u"آيا براي حذف کردن مطمئن هستيد؟"_s);
    QCOMPARE(o.dialogs.shown[0].title, u"Ashvel"_s);
    QCOMPARE(o.dialogs.shown[1].kind, u"notice"_s);
    QCOMPARE(o.dialogs.shown[1].text, u"حذف با موفقيت انجام گرفت"_s);
    QCOMPARE(subjectRowCount(o.f, u"12'3"_s), 0);
    QCOMPARE(subjectRowCount(o.f, u"1"_s), 5);
    // The notice came after the commit, before the grid changed.
    QCOMPARE(gridWhileNoticeOpen, (QStringList { u"1"_s, u"3"_s }));
    // The grid now lists all remaining subjects, although the surname box still shows the text of
    // the earlier search. The code box is emptied and has the focus again, ready for the next
    // code.
    QCOMPARE(gridCodes(o.w), (QStringList { u"1"_s, u"2 4"_s, u"3"_s }));
    QCOMPARE(o.w.Text5->text(), QString());
    QCOMPARE(o.w.focusWidget(), o.w.Text5);
    QCOMPARE(o.w.DataCombo1->currentText(), u"احمدي"_s);
    // The name lists are read again with the grid, so the deleted subject's entry is gone from
    // them.
    QCOMPARE(o.w.DataCombo1->count(), 3);
}

void TestFrmCode::deleteRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("notice");
    const QString unknown = u"فردي با اين کد وجود ندارد"_s;
    QTest::newRow("empty") << QString() << u"شما بايد شماره آزمودني مورد نظر را وارد كنيد"_s;
    // The code is taken exactly as typed. A blank on either side makes it a different code, so
    // subject 3 is not found and must not be deleted.
    QTest::newRow("leading blank") << u" 3"_s << unknown;
    QTest::newRow("trailing blank") << u"3 "_s << unknown;
    QTest::newRow("quote") << u"3'"_s << unknown;
    // Existence is decided by the IDE table alone: 77 has rows in the other four tables and is
    // still refused, and those four rows stay.
    QTest::newRow("no IDE row") << u"77"_s << unknown;
}

void TestFrmCode::deleteRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, notice);
    SubjectFile o;
    addSubjectRowsBesideIde(o.f, u"77"_s); // leftovers of a subject whose IDE row is gone
    QVERIFY(o.open());
    typeText(o.w.Text5, code);
    o.w.Command2->click();
    // A single entry also proves that the confirmation question was never asked.
    QCOMPARE(o.dialogs.texts(), QStringList { notice });
    QCOMPARE(o.dialogs.shown.first().kind, u"notice"_s);
    QCOMPARE(subjectRowCount(o.f, u"3"_s), 5);
    QCOMPARE(subjectRowCount(o.f, u"77"_s), 4);
    QCOMPARE(gridCodes(o.w).size(), 4);
}

void TestFrmCode::noAtTheQuestionDeletesNothing()
{
    SubjectFile o;
    // Queued before the delete is clicked, since the script answers the question at once. Where
    // nothing is queued, as in the other delete cases, the delete goes ahead.
    o.dialogs.buttons << QMessageBox::No;
    QVERIFY(o.open());
    typeText(o.w.Text5, u"3"_s);
    o.w.Command2->click();
    QCOMPARE(o.dialogs.shown.size(), 1);
    QCOMPARE(subjectRowCount(o.f, u"3"_s), 5);
    QCOMPARE(o.w.Text5->text(), u"3"_s);
}

void TestFrmCode::failedDeleteKeepsEverythingAndSaysSo()
{
    SubjectFile o;
    // The trigger blocks one table only, and that table lies in a different database file from
    // IDE. The count of 5 below therefore checks that a failure in one file leaves the rows in the
    // others as well. RAISE(ABORT) supplies the text the message has to quote.
    o.f.exec(
        u"ThemeB.skn"_s, u"CREATE TRIGGER no_delete BEFORE DELETE ON RIDE BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    QVERIFY(o.open());
    typeText(o.w.Text5, u"3"_s);
    o.w.Command2->click();
    // Entry 0 is the confirmation question; the failure is reported after it.
    QCOMPARE(o.dialogs.shown.size(), 2);
    QCOMPARE(o.dialogs.shown[1].kind, u"message"_s);
    QVERIFY(o.dialogs.shown[1].text.startsWith(Notices::subjectNotDeleted()));
    QVERIFY(o.dialogs.shown[1].text.contains(u"kept"_s)); // and why
    QVERIFY(!o.dialogs.texts().contains(u"حذف با موفقيت انجام گرفت"_s));
    QCOMPARE(subjectRowCount(o.f, u"3"_s), 5);
    QCOMPARE(o.w.Text5->text(), u"3"_s); // still there to try again
    QCOMPARE(gridCodes(o.w).size(), 4);
}

void TestFrmCode::printOfTheGroupShown()
{
    SubjectFile o;
    QVERIFY(o.open());
    typeInto(o.w.Combo3, u"B"_s);
    // A delete re-reads the grid with every subject while the box still shows B.
    typeText(o.w.Text5, u"2 4"_s);
    o.w.Command2->click();
    QCOMPARE(gridCodes(o.w).size(), 3);
    QCOMPARE(o.w.Combo3->currentText(), u"B"_s);
    o.dialogs.clear();
    // The print follows the group box and not the rows in the grid. The grid holds 1, 12'3 and 3
    // here, and subject 3 of group A must stay out of the report.
    o.w.Command1->click();
    QCOMPARE(o.dialogs.shown.size(), 1);
    QCOMPARE(o.dialogs.shown[0].kind, u"preview"_s);
    QVERIFY(o.w.isVisible()); // the subject file stays usable beside the preview

    QTemporaryDir dir;
    QString error;
    // The same preview is rendered twice, because a row counter that is not reset would number the
    // second print from 3.
    for (int print = 0; print < 2; ++print) {
        const QString pdf = dir.filePath(u"group-%1.pdf"_s.arg(print));
        QVERIFY(o.dialogs.renderPreviewToPdf(0, pdf));
        const QStringList pages = PdfPages(pdf, &error, true);
        QCOMPARE(pages.size(), 1);
        const QString page = pages.first();
        QVERIFY(page.contains(u"0.75"_s)); // subject 1
        QVERIFY(page.contains(u"2.1"_s)); // subject 12'3
        QVERIFY(!page.contains(u"0.5"_s)); // group A
        QVERIFY(!page.contains(FoldPersian(u"سپيده"_s))); // no clinic name in this print
        QVERIFY(page.contains(FoldPersian(u"خيابان آزادي"_s)));
        // Numbered 1 and 2 in Code order, on every print.
        const QStringList lines = page.split(u'\n');
        // Both stay at -1 if their line is not found. In the extracted text the row number ends
        // the line, so each subject is recognised by that number together with its SOM value, and
        // the second must stand below the first.
        int first = -1, second = -1;
        for (int i = 0; i < lines.size(); ++i) {
            const QString l = lines[i].trimmed();
            if (l.endsWith(u" 1"_s) && l.contains(u"0.75"_s))
                first = i;
            if (l.endsWith(u" 2"_s) && l.contains(u"2.1"_s))
                second = i;
        }
        QVERIFY(first >= 0 && second > first);
    }
}

void TestFrmCode::printWithoutGroup()
{
    SubjectFile o;
    QVERIFY(o.open());
    o.w.Command1->click();
    QCOMPARE(o.dialogs.texts(u"notice"_s), QStringList { u"شما بايد گروه آزمودني مورد نظر را انتخاب كنيد"_s });
    QCOMPARE(o.dialogs.previews.size(), 0);
    // A group nobody has gives a report without rows.
    typeInto(o.w.Combo3, u"G"_s);
    o.w.Command1->click();
    QCOMPARE(o.dialogs.previews.size(), 1);
    QTemporaryDir dir;
    QVERIFY(o.dialogs.renderPreviewToPdf(0, dir.filePath(u"empty.pdf"_s)));
}

void TestFrmCode::escCloses()
{
    FixtureFolder f;
    ScriptedDialogs dialogs;
    // Made with new because the window deletes itself when it closes, as the QPointer check below
    // confirms. A window held as a member, as in SubjectFile, must not be closed by a test.
    auto* w = new FrmCode;
    QVERIFY(w->load());
    w->show();
    QSignalSpy closed(w, &FrmCode::closed);
    QPointer<FrmCode> alive(w);
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(alive.isNull()); // unloaded: the next opening reads the tables anew
}

// Tab and Shift+Tab leave the grid, in reading order: the searches, the grid, the
// delete box, the buttons, and round again.
void TestFrmCode::tabLeavesTheGrid()
{
    SubjectFile o;
    QVERIFY(o.open());
    QApplication::setActiveWindow(&o.w);
    QVERIFY(QTest::qWaitForWindowActive(&o.w));
    o.w.DataGrid1->setFocus();
    o.w.DataGrid1->setCurrentIndex(o.w.DataGrid1->model()->index(1, 1));
    QTest::keyClick(o.w.DataGrid1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), o.w.Text5);
    QCOMPARE(o.w.DataGrid1->currentIndex().row(), 1); // Tab moved no cell
    const QList<QWidget*> order { o.w.Command2, o.w.Command1, o.w.Command6, o.w.DataCombo6, o.w.DataCombo1, o.w.Combo3,
        o.w.DataGrid1, o.w.Text5 };
    for (QWidget* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == next,
            qPrintable(QApplication::focusWidget()->objectName() + u" instead of "_s + next->objectName()));
    }
    QCOMPARE(QApplication::focusWidget(), o.w.Text5);
    QTest::keyClick(o.w.Text5, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), o.w.DataGrid1);
    QTest::keyClick(o.w.DataGrid1, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), o.w.Combo3);
    // The arrows still move in the grid.
    o.w.DataGrid1->setFocus();
    QTest::keyClick(o.w.DataGrid1, Qt::Key_Down);
    QCOMPARE(o.w.DataGrid1->currentIndex().row(), 2);
}

// The real preview: it stays open, pages and all, after the subject file has closed.
void TestFrmCode::previewOutlivesTheWindow()
{
    FixtureFolder f;
    // No ScriptedDialogs here: with one in place the print would be recorded and no real
    // PrintPreview window would open.
    auto* w = new FrmCode;
    QVERIFY(w->load());
    w->show();
    typeInto(w->Combo3, u"A"_s);
    w->Command1->click();
    QPointer<PrintPreview> preview;
    // The window hands out no pointer to its preview, so it is searched for among the top-level
    // widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PrintPreview*>(top))
            preview = p;
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QPointer<FrmCode> alive(w);
    // The QPointers turn null when their widgets are destroyed, which happens some time after
    // close(), hence the waiting checks. The preview must still be alive once the subject file is
    // gone, and then delete itself when it is closed in turn.
    w->close();
    QTRY_VERIFY(alive.isNull());
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    preview->close();
    QTRY_VERIFY(preview.isNull());
}

// Finds a window by object name. Hidden ones are skipped, so a window that is closed but not yet
// deleted is not returned. The result is null if there is no match or if the match is not a W, and
// the caller does not own it.
template <class W> static W* topLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return qobject_cast<W*>(w);
    return nullptr;
}

// The main window makes way for the subject file and comes back, loaded anew, when
// the subject file closes.
void TestFrmCode::mainWindowChain()
{
    FixtureFolder f;
    ScriptedDialogs dialogs;
    Shell shell(OfflineSetup());
    QPointer<Frm1> main = shell.start();
    QVERIFY(main);
    QTest::mouseClick(main->findChild<QPushButton*>(u"Command4"_s), Qt::LeftButton);
    // The main window is destroyed and not just hidden, so the pointer from start() is of no use
    // afterwards; the new window has to be asked for through shell.mainWindow().
    QTRY_VERIFY(main.isNull());
    QVERIFY(!shell.mainWindow());
    FrmCode* file = topLevel<FrmCode>(u"FrmCode"_s);
    QVERIFY(file);
    QCOMPARE(gridCodes(*file).size(), 4);
    QVERIFY(dialogs.shown.isEmpty()); // no exit confirmation on the way
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(shell.mainWindow() && shell.mainWindow()->isVisible());
    QCOMPARE(shell.mainWindow()->findChild<QLineEdit*>(u"Text3"_s)->text(), u"2"_s);
    QTRY_VERIFY(!topLevel<FrmCode>(u"FrmCode"_s));
}

// "پرينت کلي": every subject in stored order, numbered from 1, with the clinic name.
void TestFrmCode::scoringWindowPrintsEverySubject()
{
    FixtureFolder f;
    ScriptedDialogs dialogs;
    Shell shell(OfflineSetup());
    QPointer<Frm1> main = shell.start();
    QVERIFY(main);
    QTest::mouseClick(main->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    FrmkLID* scoring = topLevel<FrmkLID>(u"FrmkLID"_s);
    QVERIFY(scoring);
    // The report must read the table when it is printed, or this subject would be missing. Its
    // code 0 would come first in Code order, yet it is expected last, which shows that the print
    // follows stored order.
    addSubject(f, u"0"_s, u"تازه"_s, u"وارد"_s, u"C"_s, u"3.9"_s); // stored after the window opened
    QTest::mouseClick(scoring->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    QCOMPARE(dialogs.previews.size(), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"all.pdf"_s);
    QVERIFY(dialogs.renderPreviewToPdf(0, pdf));
    QString error;
    const QStringList pages = PdfPages(pdf, &error, true);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(FoldPersian(u"مرکز سپيده"_s)));
    // Each report line becomes SOM#number, the number being the last piece of the line after a
    // blank. The first stored subject, 3, has SOM 0.5 and gives 0.5#1. Blanks are required around
    // the value so that it matches only as a field of its own.
    QStringList order;
    for (const QString& line : pages[0].split(u'\n'))
        for (const QString& som : { u"0.5"_s, u"2.1"_s, u"0.75"_s, u"1.25"_s, u"3.9"_s })
            if (line.contains(u" "_s + som + u" "_s))
                order << som + u"#"_s + line.trimmed().section(u' ', -1);
    QCOMPARE(order, (QStringList { u"0.5#1"_s, u"2.1#2"_s, u"0.75#3"_s, u"1.25#4"_s, u"3.9#5"_s }));
    scoring->close();
}

void TestFrmCode::screenshot()
{
    SubjectFile o;
    QVERIFY(o.open());
    typeInto(o.w.Combo3, u"B"_s);
    typeText(o.w.Text5, u"12'3"_s);
    QVERIFY(!saveScreenshot(&o.w, u"FrmCode"_s).isEmpty());
    // A label may be one pixel narrower than its size hint. Buttons are measured by the width of
    // their text alone, without the margins a style adds.
    for (QLabel* l : o.w.findChildren<QLabel*>())
        QVERIFY2(l->sizeHint().width() <= l->width() + 1, qPrintable(l->objectName() + u" is clipped"_s));
    for (QPushButton* b : o.w.findChildren<QPushButton*>())
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(), qPrintable(b->objectName()));
}

QTEST_MAIN(TestFrmCode)
#include "tst_frmcode.moc"
