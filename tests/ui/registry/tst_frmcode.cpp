#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "support/PdfText.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Notices.h"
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
    void searches_data();
    void searches();
    void typingFirstLettersFindsNothing();
    void clickIntoEmptyNameBox();
    void deleteThroughTheWindow();
    void deleteRefused_data();
    void deleteRefused();
    void noAtTheQuestionDeletesNothing();
    void failedDeleteKeepsEverythingAndSaysSo();
    void printOfTheGroupShown();
    void printWithoutGroup();
    void escCloses();
    void previewOutlivesTheWindow();
    void mainWindowChain();
    void scoringWindowPrintsEverySubject();
    void screenshot();
};

static const QStringList FiveTables { u"IDE"_s, u"Answer"_s, u"TIDE"_s, u"RIDE"_s, u"SUMIDE"_s };

static QString fileOf(const QString& table)
{
    return table == u"IDE" || table == u"Answer" ? u"DBAshvel.mdb"_s : u"ThemeB.skn"_s;
}

// Registered and scored: a row in each of the five tables.
static void addSubject(const TestFolder& f, const QString& code, const QString& first, const QString& last,
    const QString& group, const QString& som = u"1.25"_s)
{
    f.exec(u"DBAshvel.mdb"_s,
        u"INSERT INTO IDE (Code, FName, LName, \"Group\", SOM, PST, PSDI) VALUES (?, ?, ?, ?, ?, '45', '1.3')"_s,
        { code, first, last, group, som });
    for (const QString& t : FiveTables.mid(1))
        f.exec(fileOf(t), u"INSERT INTO %1 (Code) VALUES (?)"_s.arg(t), { code });
}

static int rowsOf(const TestFolder& f, const QString& code)
{
    int n = 0;
    for (const QString& t : FiveTables)
        n += f.query(fileOf(t), u"SELECT count(*) FROM %1 WHERE Code = ?"_s.arg(t), { code }).first().toInt();
    return n;
}

// The folder every case starts from.
static void addFixture(const TestFolder& f)
{
    addSubject(f, u"3"_s, u"علي رضا"_s, u"احمدي"_s, u"A"_s, u"0.5"_s);
    addSubject(f, u"12'3"_s, u"مريم"_s, u"O'Neil"_s, u"B"_s, u"2.1"_s);
    addSubject(f, u"1"_s, u"سارا"_s, u"احمدي"_s, u"B"_s, u"0.75"_s);
    addSubject(f, u"2 4"_s, u"علي"_s, u"کريمي"_s, u"A"_s);
    f.exec(u"Theme.skn"_s, u"UPDATE Theme SET Name = 'مرکز سپيده', Adress = 'تهران خيابان آزادي'"_s);
}

static QStringList gridCodes(FrmCode& w)
{
    QStringList codes;
    QAbstractItemModel* m = w.DataGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        codes << m->index(r, 0).data().toString();
    return codes;
}

static void typeInto(QComboBox* box, const QString& text)
{
    box->lineEdit()->setFocus();
    typeText(box->lineEdit(), text);
}

void TestFrmCode::opensWithEverySubjectInCodeOrder()
{
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    QCOMPARE(gridCodes(w), (QStringList { u"1"_s, u"12'3"_s, u"2 4"_s, u"3"_s }));
    QCOMPARE(w.DataGrid1->model()->index(0, 2).data().toString(), u"احمدي"_s);
    QCOMPARE(w.DataGrid1->model()->headerData(0, Qt::Horizontal).toString(), u"كد آزمودني"_s);
    for (QComboBox* b : { w.DataCombo1, w.DataCombo6, w.Combo3 })
        QCOMPARE(b->currentText(), QString());
    QCOMPARE(w.Text5->text(), QString());
    // The name lists hold one entry per subject, in the grid's order.
    QCOMPARE(w.DataCombo1->count(), 4);
    QCOMPARE(w.DataCombo1->itemText(0), u"احمدي"_s);
    QCOMPARE(w.DataCombo6->itemText(3), u"علي رضا"_s);
    QCOMPARE(w.Combo3->count(), 7);
    QVERIFY(dialogs.shown.isEmpty());
}

void TestFrmCode::searches_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("surname") << u"DataCombo1"_s << u"احمدي"_s << QStringList { u"1"_s, u"3"_s };
    QTest::newRow("surname with a quote") << u"DataCombo1"_s << u"O'Neil"_s << QStringList { u"12'3"_s };
    QTest::newRow("first name with a blank") << u"DataCombo6"_s << u"علي رضا"_s << QStringList { u"3"_s };
    QTest::newRow("first name without the rest") << u"DataCombo6"_s << u"علي"_s << QStringList { u"2 4"_s };
    QTest::newRow("trailing blank") << u"DataCombo6"_s << u"علي "_s << QStringList {};
    QTest::newRow("group") << u"Combo3"_s << u"B"_s << QStringList { u"1"_s, u"12'3"_s };
    QTest::newRow("typed group nobody has") << u"Combo3"_s << u"K"_s << QStringList {};
    QTest::newRow("quote alone") << u"DataCombo1"_s << u"'"_s << QStringList {};
}

void TestFrmCode::searches()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    // Another search first: the new one clears its box and replaces its filter.
    QComboBox* first = box == u"Combo3" ? w.DataCombo1 : w.Combo3;
    typeInto(first, box == u"Combo3" ? u"احمدي"_s : u"A"_s);
    QVERIFY(!gridCodes(w).isEmpty());

    auto* b = w.findChild<QComboBox*>(box);
    QVERIFY(b);
    typeInto(b, text);
    QCOMPARE(gridCodes(w), codes);
    QCOMPARE(b->currentText(), text);
    for (QComboBox* other : { w.DataCombo1, w.DataCombo6, w.Combo3 })
        if (other != b)
            QCOMPARE(other->currentText(), QString());
    QVERIFY(dialogs.shown.isEmpty()); // no notice for an empty result
}

void TestFrmCode::typingFirstLettersFindsNothing()
{
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeInto(w.DataCombo1, u"احم"_s);
    QVERIFY(gridCodes(w).isEmpty());
    typeInto(w.DataCombo1, u"دي"_s);
    QCOMPARE(gridCodes(w), (QStringList { u"1"_s, u"3"_s }));
    // Choosing from the list runs the same search.
    typeInto(w.Combo3, u"A"_s);
    w.DataCombo1->setCurrentIndex(1); // O'Neil
    emit w.DataCombo1->activated(1);
    QCOMPARE(gridCodes(w), QStringList { u"12'3"_s });
    QCOMPARE(w.Combo3->currentText(), QString());
}

void TestFrmCode::clickIntoEmptyNameBox()
{
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeInto(w.Combo3, u"A"_s);
    QCOMPARE(gridCodes(w).size(), 2);
    QTest::mouseClick(w.DataCombo6->lineEdit(), Qt::LeftButton);
    QCOMPARE(w.Combo3->currentText(), QString());
    QVERIFY(gridCodes(w).isEmpty());
}

void TestFrmCode::deleteThroughTheWindow()
{
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeInto(w.DataCombo1, u"احمدي"_s);
    QStringList gridWhileNoticeOpen;
    dialogs.whileOpen = [&](const ScriptedDialogs::Shown& s) {
        if (s.kind == u"notice")
            gridWhileNoticeOpen = gridCodes(w);
    };
    w.Text5->setFocus();
    typeText(w.Text5, u"12'3"_s);
    QTest::mouseClick(w.Command2, Qt::LeftButton);

    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[0].kind, u"message"_s);
    QCOMPARE(dialogs.shown[0].text, u"آيا براي حذف کردن مطمئن هستيد؟"_s);
    QCOMPARE(dialogs.shown[0].title, u"Ashvel"_s);
    QCOMPARE(dialogs.shown[1].kind, u"notice"_s);
    QCOMPARE(dialogs.shown[1].text, u"حذف با موفقيت انجام گرفت"_s);
    QCOMPARE(rowsOf(f, u"12'3"_s), 0);
    QCOMPARE(rowsOf(f, u"1"_s), 5);
    // The notice came after the commit, before the grid changed.
    QCOMPARE(gridWhileNoticeOpen, (QStringList { u"1"_s, u"3"_s }));
    QCOMPARE(gridCodes(w), (QStringList { u"1"_s, u"2 4"_s, u"3"_s }));
    QCOMPARE(w.Text5->text(), QString());
    QCOMPARE(w.focusWidget(), w.Text5);
    QCOMPARE(w.DataCombo1->currentText(), u"احمدي"_s);
    QCOMPARE(w.DataCombo1->count(), 3);
}

void TestFrmCode::deleteRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("notice");
    const QString unknown = u"فردي با اين کد وجود ندارد"_s;
    QTest::newRow("empty") << QString() << u"شما بايد شماره آزمودني مورد نظر را وارد كنيد"_s;
    QTest::newRow("leading blank") << u" 3"_s << unknown;
    QTest::newRow("trailing blank") << u"3 "_s << unknown;
    QTest::newRow("quote") << u"3'"_s << unknown;
    QTest::newRow("no IDE row") << u"77"_s << unknown;
}

void TestFrmCode::deleteRefused()
{
    QFETCH(QString, code);
    QFETCH(QString, notice);
    TestFolder f;
    addFixture(f);
    for (const QString& t : FiveTables.mid(1)) // leftovers of a subject whose IDE row is gone
        f.exec(fileOf(t), u"INSERT INTO %1 (Code) VALUES ('77')"_s.arg(t));
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeText(w.Text5, code);
    w.Command2->click();
    QCOMPARE(dialogs.texts(), QStringList { notice });
    QCOMPARE(dialogs.shown.first().kind, u"notice"_s);
    QCOMPARE(rowsOf(f, u"3"_s), 5);
    QCOMPARE(rowsOf(f, u"77"_s), 4);
    QCOMPARE(gridCodes(w).size(), 4);
}

void TestFrmCode::noAtTheQuestionDeletesNothing()
{
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    dialogs.buttons << QMessageBox::No;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeText(w.Text5, u"3"_s);
    w.Command2->click();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(rowsOf(f, u"3"_s), 5);
    QCOMPARE(w.Text5->text(), u"3"_s);
}

void TestFrmCode::failedDeleteKeepsEverythingAndSaysSo()
{
    TestFolder f;
    addFixture(f);
    f.exec(u"ThemeB.skn"_s, u"CREATE TRIGGER no_delete BEFORE DELETE ON RIDE BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeText(w.Text5, u"3"_s);
    w.Command2->click();
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[1].kind, u"message"_s);
    QVERIFY(dialogs.shown[1].text.startsWith(Notices::subjectNotDeleted()));
    QVERIFY(dialogs.shown[1].text.contains(u"kept"_s)); // and why
    QVERIFY(!dialogs.texts().contains(u"حذف با موفقيت انجام گرفت"_s));
    QCOMPARE(rowsOf(f, u"3"_s), 5);
    QCOMPARE(w.Text5->text(), u"3"_s); // still there to try again
    QCOMPARE(gridCodes(w).size(), 4);
}

void TestFrmCode::printOfTheGroupShown()
{
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeInto(w.Combo3, u"B"_s);
    // A delete re-reads the grid with every subject while the box still shows B.
    typeText(w.Text5, u"2 4"_s);
    w.Command2->click();
    QCOMPARE(gridCodes(w).size(), 3);
    QCOMPARE(w.Combo3->currentText(), u"B"_s);
    dialogs.clear();
    w.Command1->click();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, u"preview"_s);
    QVERIFY(w.isVisible()); // the subject file stays usable beside the preview

    QTemporaryDir dir;
    QString error;
    for (int print = 0; print < 2; ++print) {
        const QString pdf = dir.filePath(u"group-%1.pdf"_s.arg(print));
        QVERIFY(dialogs.renderPreviewToPdf(0, pdf));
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
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    w.Command1->click();
    QCOMPARE(dialogs.texts(u"notice"_s), QStringList { u"شما بايد گروه آزمودني مورد نظر را انتخاب كنيد"_s });
    QCOMPARE(dialogs.previews.size(), 0);
    // A group nobody has gives a report without rows.
    typeInto(w.Combo3, u"G"_s);
    w.Command1->click();
    QCOMPARE(dialogs.previews.size(), 1);
    QTemporaryDir dir;
    QVERIFY(dialogs.renderPreviewToPdf(0, dir.filePath(u"empty.pdf"_s)));
}

void TestFrmCode::escCloses()
{
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    auto* w = new FrmCode;
    QVERIFY(w->load());
    w->show();
    QSignalSpy closed(w, &FrmCode::closed);
    QPointer<FrmCode> alive(w);
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY(alive.isNull()); // unloaded: the next opening reads the tables anew
}

// The real preview: it stays open, pages and all, after the subject file has closed.
void TestFrmCode::previewOutlivesTheWindow()
{
    TestFolder f;
    addFixture(f);
    auto* w = new FrmCode;
    QVERIFY(w->load());
    w->show();
    typeInto(w->Combo3, u"A"_s);
    w->Command1->click();
    QPointer<QPrintPreviewDialog> preview;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QPrintPreviewDialog*>(top))
            preview = p;
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(!preview->isModal());
    QPointer<FrmCode> alive(w);
    w->close();
    QTRY_VERIFY(alive.isNull());
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    preview->close();
    QTRY_VERIFY(preview.isNull());
}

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
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    Shell shell(OfflineSetup());
    QPointer<Frm1> main = shell.start();
    QVERIFY(main);
    QTest::mouseClick(main->findChild<QPushButton*>(u"Command4"_s), Qt::LeftButton);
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
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    Shell shell(OfflineSetup());
    QPointer<Frm1> main = shell.start();
    QVERIFY(main);
    QTest::mouseClick(main->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    FrmkLID* scoring = topLevel<FrmkLID>(u"FrmkLID"_s);
    QVERIFY(scoring);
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
    TestFolder f;
    addFixture(f);
    ScriptedDialogs dialogs;
    FrmCode w;
    QVERIFY(w.load());
    w.show();
    typeInto(w.Combo3, u"B"_s);
    typeText(w.Text5, u"12'3"_s);
    QVERIFY(!saveScreenshot(&w, u"FrmCode"_s).isEmpty());
    for (QLabel* l : w.findChildren<QLabel*>())
        QVERIFY2(l->sizeHint().width() <= l->width() + 1, qPrintable(l->objectName() + u" is clipped"_s));
    for (QPushButton* b : w.findChildren<QPushButton*>())
        QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(), qPrintable(b->objectName()));
}

QTEST_MAIN(TestFrmCode)
#include "tst_frmcode.moc"
