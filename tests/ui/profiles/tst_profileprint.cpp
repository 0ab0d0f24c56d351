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
        folder.exec(u"Theme.skn"_s, u"UPDATE Theme SET Name = 'مرکز آوا', Adress = 'اصفهان', T1 = '031-22'"_s);
        Frm1* main = shell.showMain();
        QTest::mouseClick(main->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
        scoring = visibleWindow<FrmkLID>();
        for (const QString& code : { u"42"_s, u"41"_s }) {
            dialogs.inputs << code;
            QTest::mouseClick(Button(scoring, "Command1"), Qt::LeftButton);
        }
        dialogs.clear();
    }
    void saveInterpretation(const QString& field, const QString& text)
    {
        folder.exec(u"ThemeB.skn"_s, u"UPDATE TIDE SET %1 = ? WHERE Code = '41'"_s.arg(field), { text });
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

// One of the three profile windows, and what differs between them.
struct ProfileKind {
    const char* name; // of the kept PDF and the screenshot
    ProfileWindow* (*open)(Program&);
    // Saves the window's interpretation, and another in the other window's field.
    void (*interpret)(Program&);
    void (*editWithoutSaving)(Program&, ProfileWindow*);
    // What follows the heading and the picture in the document exported.
    void (*checkDocument)(ProfileWindow*, const QStringList& paragraphs);
    // What the printed sheet shows beyond the clinic and the first subject.
    void (*checkPage)(const QString& page);
};

ProfileWindow* OpenRaw(Program& p)
{
    QTest::mouseClick(Button(p.scoring, "prof2"), Qt::LeftButton);
    return visibleWindow<FrmNemudar1>();
}

ProfileWindow* OpenNorm(Program& p)
{
    Button(p.scoring, "prof")->click();
    return visibleWindow<FrmNemudar>();
}

ProfileWindow* OpenPair(Program& p)
{
    p.dialogs.inputs << u"41"_s << u"42"_s;
    QTest::mouseClick(Button(p.scoring, "Cmdzooj"), Qt::LeftButton);
    return visibleWindow<FrmNemudarzooj>();
}

// A window of one subject: its identity, then its interpretation as saved.
void CheckOneSubjectDocument(ProfileWindow*, const QStringList& paragraphs)
{
    QVERIFY(paragraphs[3].contains(u"نرگس"_s));
    QCOMPARE(paragraphs.mid(4), (QStringList { QString(), u"تفسير ذخيره شده"_s, u"سطر دوم تفسير"_s }));
}

void CheckPairDocument(ProfileWindow* w, const QStringList& paragraphs)
{
    auto* pair = qobject_cast<FrmNemudarzooj*>(w);
    QCOMPARE(paragraphs.mid(3), (QStringList { pair->identityLine1(), QString(), pair->identityLine2() }));
    QVERIFY(paragraphs[3].contains(u"نرگس"_s) && paragraphs[5].contains(u"حميد"_s));
}

void CheckOneSubjectPage(const QString& page)
{
    QVERIFY(page.contains(FoldPersian(u"سطر دوم تفسير"_s)));
    QVERIFY(page.contains(u"1402/01/01"_s));
}

void CheckPairPage(const QString& page)
{
    QVERIFY(page.contains(FoldPersian(u"حميد"_s)));
    // No identity row: its captions and values are hidden on the pair sheet.
    QVERIFY(!page.contains(FoldPersian(u"تاريخ اجراي آزمون"_s)));
    QVERIFY(!page.contains(u"1402/01/01"_s));
}

void EditInterpretation(Program& p, ProfileWindow* w) { p.editWithoutSaving(w); }

const ProfileKind kRaw { "raw", OpenRaw,
    [](Program& p) {
        p.saveInterpretation(u"Tafsir1"_s, kSaved);
        p.saveInterpretation(u"Tafsir"_s, u"نه اين"_s);
    },
    EditInterpretation, CheckOneSubjectDocument, CheckOneSubjectPage };
const ProfileKind kNorm { "norm", OpenNorm,
    [](Program& p) {
        p.saveInterpretation(u"Tafsir"_s, kSaved);
        p.saveInterpretation(u"Tafsir1"_s, u"نه اين"_s);
    },
    EditInterpretation, CheckOneSubjectDocument, CheckOneSubjectPage };
// The pair's sheet has no interpretation.
const ProfileKind kPair { "pair", OpenPair, [](Program&) {}, [](Program&, ProfileWindow*) {}, CheckPairDocument,
    CheckPairPage };

} // namespace
Q_DECLARE_METATYPE(const ProfileKind*)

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

void TstProfilePrint::exportFromTheWindow_data()
{
    QTest::addColumn<const ProfileKind*>("window");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("raw") << &kRaw << u"Ashvel-41.docx"_s;
    QTest::newRow("norm") << &kNorm << u"Ashvel-41.docx"_s;
    QTest::newRow("pair") << &kPair << u"Ashvel-42.docx"_s;
}

void TstProfilePrint::exportFromTheWindow()
{
    QFETCH(const ProfileKind*, window);
    QFETCH(QString, fileName);
    Program program;
    // The other window's text is not this window's.
    window->interpret(program);
    QPointer<ProfileWindow> w = window->open(program);
    QVERIFY(w);
    QCoreApplication::processEvents();
    window->editWithoutSaving(program, w);
    QTemporaryDir out;
    const QString path = out.filePath(fileName);
    program.dialogs.clear();
    program.dialogs.files << path;
    QTest::mouseClick(Button(w, "Cmdword"), Qt::LeftButton);

    QCOMPARE(program.dialogs.shown.value(0).kind, u"save"_s);
    QCOMPARE(QFileInfo(program.dialogs.shown.value(0).text).fileName(), fileName);
    QVERIFY2(program.dialogs.lastText(u"message"_s).contains(path), qPrintable(program.dialogs.texts().join(u'|')));
    QCOMPARE(program.dialogs.lastText(u"url"_s), QUrl::fromLocalFile(path).toString());
    const QStringList paragraphs = DocxFileParagraphs(path);
    QCOMPARE(paragraphs.mid(0, 3), (QStringList { QString(), u"[picture]"_s, QString() }));
    window->checkDocument(w, paragraphs);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(Restored(w));
    w->close();
}

void TstProfilePrint::printFromTheWindow_data()
{
    QTest::addColumn<const ProfileKind*>("window");
    QTest::newRow("raw") << &kRaw;
    QTest::newRow("norm") << &kNorm;
    QTest::newRow("pair") << &kPair;
}

void TstProfilePrint::printFromTheWindow()
{
    QFETCH(const ProfileKind*, window);
    Program program;
    window->interpret(program);
    QPointer<ProfileWindow> w = window->open(program);
    QVERIFY(w);
    QCoreApplication::processEvents();
    window->editWithoutSaving(program, w);
    program.dialogs.clear();
    QTest::mouseClick(Button(w, "Cmdprint"), Qt::LeftButton);
    QCOMPARE(program.dialogs.texts(u"preview"_s).size(), 1);
    QVERIFY(Restored(w));

    QTemporaryDir out;
    const QString pdf = out.filePath(u"sheet.pdf"_s);
    QVERIFY(program.dialogs.renderPreviewToPdf(0, pdf));
    if (qEnvironmentVariableIsSet("ASHVEL_KEEP_PDF"))
        QFile::copy(pdf, qEnvironmentVariable("ASHVEL_KEEP_PDF") + QLatin1String(window->name) + u".pdf"_s);
    const QStringList pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    const QString page = pages.first();
    for (const QString& text : { u"مرکز آوا"_s, u"اصفهان"_s, u"031-22"_s, u"نرگس"_s })
        QVERIFY2(page.contains(FoldPersian(text)), qPrintable(text + u" not in "_s + page));
    QVERIFY(!page.contains(FoldPersian(u"ذخيره‌نشده"_s)));
    QVERIFY(!page.contains(FoldPersian(u"نه اين"_s))); // the other window's interpretation
    window->checkPage(page);
    if (QTest::currentTestFailed())
        return;
    saveScreenshot(w, QLatin1String(w->metaObject()->className()) + u"-after-print"_s);
    w->close();
}

void TstProfilePrint::failedExportRestoresTheWindow()
{
    Program program;
    QPointer<ProfileWindow> w = OpenRaw(program);
    QVERIFY(w);
    QTemporaryDir out;
    QDir(out.path()).mkdir(u"locked"_s);
    ReadOnlyPath locked(out.filePath(u"locked"_s));
    if (!locked.ok())
        QSKIP("this system cannot make a folder read-only");
    program.dialogs.clear();
    program.dialogs.files << out.filePath(u"locked/Ashvel-41.docx"_s);
    QTest::mouseClick(Button(w, "Cmdword"), Qt::LeftButton);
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
    QFETCH(const ProfileKind*, window);
    Program program;
    QPointer<ProfileWindow> w = window->open(program);
    QVERIFY(w);
    QCoreApplication::processEvents();
    program.dialogs.showPreviews = true;
    QTest::mouseClick(Button(w, "Cmdprint"), Qt::LeftButton);
    QPointer<PrintPreview> preview = visibleWindow<PrintPreview>();
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    if (qEnvironmentVariableIsSet("ASHVEL_SHOTS")) {
        QTest::qWait(50);
        preview->grab().save(QDir(qEnvironmentVariable("ASHVEL_SHOTS"))
                                 .filePath(u"PrintPreview-sheet-%1.png"_s.arg(QLatin1String(window->name))));
    }
    w->close();
    QTRY_VERIFY(w.isNull());
    QCoreApplication::processEvents();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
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
    delete preview.data();
}

QTEST_MAIN(TstProfilePrint)
#include "tst_profileprint.moc"
