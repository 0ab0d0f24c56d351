// The print and the Word export as the clinician reaches them: scored subjects,
// the profile windows opened from the scoring window, their buttons clicked.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTest>

#include "support/DocxText.h"
#include "support/PdfText.h"
#include "support/ScoringTestData.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/PrintPreview.h"
#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "ui/profiles/FramTaf.h"
#include "ui/profiles/FrmNemudar.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/FrmNemudarzooj.h"
#include "ui/scoring/FrmkLID.h"

using namespace Qt::StringLiterals;

namespace {

// Gives 90 answers from 0 to 4 in a repeating run of five. Shift 0 starts 2, 4, 1, 3, 0 (7 % 5 =
// 2, 14 % 5 = 4) and shift 2 starts 4, 1, 3, 0, 2, so the two subjects differ at every item.
QStringList Answers(int shift)
{
    QStringList a;
    for (int i = 1; i <= 90; ++i)
        a << QString::number((i * 7 + shift) % 5);
    return a;
}

QPushButton* Button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

// The window as the user works with it: buttons, border and title back.
bool Restored(QWidget* w)
{
    for (const char* name : { "CmdExit", "Cmdprint", "Cmdword" })
        if (!Button(w, name)->isVisible())
            return false;
    // Visible buttons alone do not prove the restore: the window could still be frameless, or an
    // override cursor could still lie over the whole application.
    return !(w->windowFlags() & Qt::FramelessWindowHint) && !QApplication::overrideCursor();
}

// Two scored subjects and the scoring window of a running program.
struct Program {
    // Members are destroyed in reverse order, so the shell goes while the scripted dialogs and the
    // data folder still exist. The QPointer turns null by itself once the scoring window is
    // deleted.
    TestFolder folder;
    ScriptedDialogs dialogs;
    Shell shell;
    QPointer<FrmkLID> scoring;

    Program()
    {
        const QStringList first = Answers(0), second = Answers(2);
        Expected::Register(folder, u"41"_s, u"زن"_s, u"27"_s, &first, u"نرگس"_s, u"صادقي"_s);
        Expected::Register(folder, u"42"_s, u"مرد"_s, u"33"_s, &second, u"حميد"_s, u"نوري"_s);
        // The sheet's header values are in place before the first window opens; printFromTheWindow
        // looks for these three on the page.
        folder.exec(u"Theme.skn"_s, u"UPDATE Theme SET Name = 'مرکز آوا', Adress = 'اصفهان', T1 = '031-22'"_s);
        Frm1* main = shell.showMain();
        QTest::mouseClick(main->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
        scoring = visibleWindow<FrmkLID>();
        // 42 goes first so that the scoring window ends on 41. The raw and norm windows opened
        // later therefore show 41, and the expected file name Ashvel-41.docx depends on this
        // order.
        for (const QString& code : { u"42"_s, u"41"_s }) {
            dialogs.inputs << code;
            QTest::mouseClick(Button(scoring, "Command1"), Qt::LeftButton);
        }
        // Scoring shows notices of its own; they are dropped so that a test starts from an empty
        // record.
        dialogs.clear();
    }
    // SQL cannot bind a column name, so arg() writes it into the statement, while the text is
    // bound and may hold line breaks. The row is fixed to subject 41.
    void saveInterpretation(const QString& field, const QString& text)
    {
        folder.exec(u"ThemeB.skn"_s, u"UPDATE TIDE SET %1 = ? WHERE Code = '41'"_s.arg(field), { text });
    }
    // A name other than "pair" and "norm" opens the raw window. The pair button asks for two
    // codes, so both are queued before its click.
    ProfileWindow* open(const QString& which)
    {
        if (which == u"pair") {
            dialogs.inputs << u"41"_s << u"42"_s;
            QTest::mouseClick(Button(scoring, "Cmdzooj"), Qt::LeftButton);
            return visibleWindow<FrmNemudarzooj>();
        }
        if (which == u"norm") {
            // click() triggers the button without a mouse event, so it does not matter whether the
            // button is on screen.
            Button(scoring, "prof")->click();
            return visibleWindow<FrmNemudar>();
        }
        QTest::mouseClick(Button(scoring, "prof2"), Qt::LeftButton);
        return visibleWindow<FrmNemudar1>();
    }
    // An edit in the interpretation frame that is never saved.
    void editWithoutSaving(ProfileWindow* w)
    {
        QTest::mouseClick(Button(w, "CmdTaf"), Qt::LeftButton);
        auto* frame = w->findChild<FramTaf*>(u"FramTaf"_s);
        frame->Txttaf1->setFocus();
        typeText(frame->Txttaf1, u"متن ذخيره‌نشده"_s);
    }
};

// The line break is stored as CR LF; the export has to turn the text into two paragraphs with no
// stray character left.
const QString kSaved = u"تفسير ذخيره شده\r\nسطر دوم تفسير"_s;

} // namespace

class TstProfilePrint : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exportFromTheWindow_data();
    void exportFromTheWindow();
    void printFromTheWindow_data();
    void printFromTheWindow();
    void failedExportRestoresTheWindow();
    void previewOutlivesTheWindow_data();
    void previewOutlivesTheWindow();
};

void TstProfilePrint::initTestCase() { QApplication::setLayoutDirection(Qt::RightToLeft); }

// The pair row has no field, which switches off both the saved interpretation and the unsaved
// edit. Its file is named after the second subject, 42.
void TstProfilePrint::exportFromTheWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field"); // where the window's interpretation is saved
    QTest::addColumn<QString>("fileName");
    QTest::newRow("raw") << u"raw"_s << u"Tafsir1"_s << u"Ashvel-41.docx"_s;
    QTest::newRow("norm") << u"norm"_s << u"Tafsir"_s << u"Ashvel-41.docx"_s;
    QTest::newRow("pair") << u"pair"_s << QString() << u"Ashvel-42.docx"_s;
}

void TstProfilePrint::exportFromTheWindow()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, fileName);
    Program program;
    if (!field.isEmpty()) {
        program.saveInterpretation(field, kSaved);
        // The other window's text is not this window's.
        program.saveInterpretation(field == u"Tafsir"_s ? u"Tafsir1"_s : u"Tafsir"_s, u"نه اين"_s);
    }
    QPointer<ProfileWindow> w = program.open(window);
    QVERIFY(w);
    QCoreApplication::processEvents();
    if (!field.isEmpty())
        program.editWithoutSaving(w);
    QTemporaryDir out;
    const QString path = out.filePath(fileName);
    // Cleared after opening and editing, so entry 0 of the record is the save box that this click
    // brings up.
    program.dialogs.clear();
    program.dialogs.files << path;
    QTest::mouseClick(Button(w, "Cmdword"), Qt::LeftButton);

    // value(0) yields an empty entry when nothing was shown, so the comparison fails with a
    // message instead of reading outside the list.
    QCOMPARE(program.dialogs.shown.value(0).kind, u"save"_s);
    QCOMPARE(QFileInfo(program.dialogs.shown.value(0).text).fileName(), fileName);
    QVERIFY2(program.dialogs.lastText(u"message"_s).contains(path), qPrintable(program.dialogs.texts().join(u'|')));
    QCOMPARE(program.dialogs.lastText(u"url"_s), QUrl::fromLocalFile(path).toString());
    const QStringList paragraphs = DocxFileParagraphs(path);
    // Paragraphs 0 to 2 are blank, picture, blank. From 3 on, the pair has identity, blank,
    // identity; a single subject has identity, blank and the two saved lines. mid() runs to the
    // end, so an extra paragraph, such as the unsaved edit, fails too.
    QCOMPARE(paragraphs.mid(0, 3), (QStringList { QString(), u"[picture]"_s, QString() }));
    if (window == u"pair") {
        auto* pair = qobject_cast<FrmNemudarzooj*>(w.data());
        QCOMPARE(paragraphs.mid(3), (QStringList { pair->identityLine1(), QString(), pair->identityLine2() }));
        QVERIFY(paragraphs[3].contains(u"نرگس"_s) && paragraphs[5].contains(u"حميد"_s));
    } else {
        QVERIFY(paragraphs[3].contains(u"نرگس"_s));
        QCOMPARE(paragraphs.mid(4), (QStringList { QString(), u"تفسير ذخيره شده"_s, u"سطر دوم تفسير"_s }));
    }
    QVERIFY(Restored(w));
    w->close();
}

void TstProfilePrint::printFromTheWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::newRow("raw") << u"raw"_s << u"Tafsir1"_s;
    QTest::newRow("norm") << u"norm"_s << u"Tafsir"_s;
    QTest::newRow("pair") << u"pair"_s << QString();
}

void TstProfilePrint::printFromTheWindow()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    Program program;
    if (!field.isEmpty())
        program.saveInterpretation(field, kSaved);
    QPointer<ProfileWindow> w = program.open(window);
    QVERIFY(w);
    QCoreApplication::processEvents();
    if (!field.isEmpty())
        program.editWithoutSaving(w);
    program.dialogs.clear();
    QTest::mouseClick(Button(w, "Cmdprint"), Qt::LeftButton);
    QCOMPARE(program.dialogs.texts(u"preview"_s).size(), 1);
    QVERIFY(Restored(w));

    QTemporaryDir out;
    const QString pdf = out.filePath(u"sheet.pdf"_s);
    // The window already has its normal look again here, so the sheet must hold what it needs from
    // the moment of the click.
    QVERIFY(program.dialogs.renderPreviewToPdf(0, pdf));
    // The variable is a prefix, not a folder: "out/a-" gives "out/a-raw.pdf". QFile::copy does not
    // overwrite, so a file kept from an earlier run stays.
    if (qEnvironmentVariableIsSet("ASHVEL_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("ASHVEL_KEEP_PDF") + window + u".pdf"_s);
    const QStringList pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    for (const QString& text : { u"مرکز آوا"_s, u"اصفهان"_s, u"031-22"_s, u"نرگس"_s })
        QVERIFY2(page.contains(FoldPersian(text)), qPrintable(text + u" not in "_s + page));
    // The text typed by editWithoutSaving must not reach the paper; only the stored interpretation
    // is printed.
    QVERIFY(!page.contains(FoldPersian(u"ذخيره‌نشده"_s)));
    if (window == u"pair") {
        QVERIFY(page.contains(FoldPersian(u"حميد"_s)));
        // No identity row: its captions and values are hidden on the pair sheet.
        QVERIFY(!page.contains(FoldPersian(u"تاريخ اجراي آزمون"_s)));
        QVERIFY(!page.contains(u"1402/01/01"_s));
    } else {
        QVERIFY(page.contains(FoldPersian(u"سطر دوم تفسير"_s)));
        QVERIFY(page.contains(u"1402/01/01"_s));
    }
    if (window == u"raw")
        saveScreenshot(w, u"FrmNemudar1-after-print"_s);
    w->close();
}

void TstProfilePrint::failedExportRestoresTheWindow()
{
    Program program;
    QPointer<ProfileWindow> w = program.open(u"raw"_s);
    QVERIFY(w);
    QTemporaryDir out;
    // The folder has to exist before it is locked. Declared after the temporary folder, the lock
    // is also destroyed before it.
    QDir(out.path()).mkdir(u"locked"_s);
    ReadOnlyPath locked(out.filePath(u"locked"_s));
    if (!locked.ok())
        QSKIP("this system cannot make a folder read-only");
    program.dialogs.clear();
    program.dialogs.files << out.filePath(u"locked/Ashvel-41.docx"_s);
    QTest::mouseClick(Button(w, "Cmdword"), Qt::LeftButton);
    // One message and no URL: a failed export must not go on to open a file that was not written.
    QCOMPARE(program.dialogs.texts(u"message"_s).size(), 1);
    QVERIFY(program.dialogs.lastText(u"message"_s).contains(u"ذخيره نشد"_s));
    QVERIFY(program.dialogs.texts(u"url"_s).isEmpty());
    QVERIFY(Restored(w));
    w->close();
}

// Shares the print table; its field column goes unread here, since no interpretation is involved.
void TstProfilePrint::previewOutlivesTheWindow_data() { printFromTheWindow_data(); }

// The real preview: it stays open, and goes on showing and printing the sheet, after
// the profile window that asked for it has closed.
void TstProfilePrint::previewOutlivesTheWindow()
{
    QFETCH(QString, window);
    Program program;
    QPointer<ProfileWindow> w = program.open(window);
    QVERIFY(w);
    QCoreApplication::processEvents();
    // Set before the click, so that a real PrintPreview window appears instead of a mere entry in
    // the record.
    program.dialogs.showPreviews = true;
    QTest::mouseClick(Button(w, "Cmdprint"), Qt::LeftButton);
    QPointer<PrintPreview> preview = visibleWindow<PrintPreview>();
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    if (qEnvironmentVariableIsSet("ASHVEL_SHOTS")) {
        QTest::qWait(50);
        preview->grab().save(
            QDir(qEnvironmentVariable("ASHVEL_SHOTS")).filePath(u"PrintPreview-sheet-%1.png"_s.arg(window)));
    }
    w->close();
    // Waits for the window to be destroyed and not just hidden; otherwise the preview could still
    // be drawing from a living window.
    QTRY_VERIFY(w.isNull());
    QCoreApplication::processEvents();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    // The spy is attached after the window is gone and before the zoom, so a counted paint was
    // made without the window.
    QSignalSpy painted(preview.data(), &PrintPreview::pagePainted);
    preview->zoomIn();
    QTRY_VERIFY(painted.count() > 0);
    QTemporaryDir out;
    program.dialogs.files << out.filePath(u"sheet.pdf"_s);
    QTest::mouseClick(preview->findChild<QToolButton*>(u"SavePdf"_s), Qt::LeftButton);
    const QStringList pages = PdfPages(out.filePath(u"sheet.pdf"_s));
    QCOMPARE(pages.size(), 1);
    for (const QString& text : { u"مرکز آوا"_s, u"اصفهان"_s, u"نرگس"_s })
        QVERIFY2(pages[0].contains(FoldPersian(text)), qPrintable(text + u" not in "_s + pages[0]));
    // Deleted by hand while the program's shell and dialogs still exist; they go at the end of the
    // scope.
    delete preview.data();
}

QTEST_MAIN(TstProfilePrint)
#include "tst_profileprint.moc"
