#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>

#include "formats/xlsx/TemplateWriter.h"

#include <zip.h>

#include "ui/capture/CaptureTestSupport.h"
#include "ui/main/Frm1.h"
#include "ui/main/Shell.h"
#include "ui/capture/FrmFaile.h"
#include "core/Settings.h"
#include "services/TemplateImport.h"

namespace {
const QString kCode = QStringLiteral("21");

// The macro has to be a string literal, since it is joined to the next one at compile time.
QString Fixture(const char* name) { return QStringLiteral(ASHVEL_FIXTURES_DIR "/xlsx/") + QLatin1String(name); }

// The answers expected from filled-numbers.xlsx, item 1 at index 0.
QStringList FixtureAnswers()
{
    QStringList l;
    // An item's answer is its number modulo 5, blank for multiples of 5: item 7 gives "2", item 10
    // nothing. Item 9 breaks the pattern with "3" where the rule would give "4", so a reader that
    // shifts items is easier to notice.
    for (int item = 1; item <= 90; ++item)
        l << (item == 9 ? QStringLiteral("3") : item % 5 == 0 ? QString() : QString::number(item % 5));
    return l;
}

// The code is queued before the click because the input box is answered while the click is still
// being handled.
void Select(FrmFaile& w, ScriptedDialogs& dialogs, const QString& code)
{
    dialogs.inputs << code;
    QTest::mouseClick(w.Print_Btn, Qt::LeftButton);
}

// An empty file name plays the part of a cancelled file dialog.
void Read(FrmFaile& w, ScriptedDialogs& dialogs, const QString& file)
{
    dialogs.files << file;
    QTest::mouseClick(w.Send_BtnExcel, Qt::LeftButton);
}

bool WriteZip(const QString& path, const char* entry, const QByteArray& data)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z)
        return false;
    // The last argument 0 leaves the bytes with the caller. libzip reads them only in zip_close,
    // so data must stay alive until then.
    zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    if (!src || zip_file_add(z, entry, src, 0) < 0) {
        // Discarding frees the handle without writing the archive.
        zip_discard(z);
        return false;
    }
    // The archive is written here, so a full disk or a bad path shows up only in this result.
    return zip_close(z) == 0;
}
}

class TestFrmFaile : public QObject {
    Q_OBJECT
private slots:
    void importThroughTheMenu();
    void refusedFilesStoreNothing_data();
    void refusedFilesStoreNothing();
    void closingOffersTheUnsavedRead();
    void blankTemplateOpensACopy();
    void missingBlankTemplateIsTold();
    void otherButtons();
};

// Takes two subjects through one window opened from the main menu. Subject 22 starts without an
// answer row, subject 21 with one.
void TestFrmFaile::importThroughTheMenu()
{
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    RegisterSubject(folder, QStringLiteral("22"), QStringLiteral("سارا"), QStringLiteral("كريمي"), false);
    Shell shell(OfflineSetup());
    Frm1* mainWindow = shell.showMain();
    QVERIFY(mainWindow);
    Frm1& main = *mainWindow;
    // A failed check inside the lambda leaves only the lambda, and a window that never opens would
    // skip all of them. This flag proves that the callback ran.
    bool driven = false;
    // The callback must be armed before the menu click, because that click does not return while
    // the modal window is open.
    WhenModal<FrmFaile>([&](FrmFaile* w) {
        driven = true;
        QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
        QVERIFY(!w->Send_BtnExcel->isEnabled());
        QVERIFY(!w->Save_Btn->isEnabled());
        // A subject without an answer row gets one at selection.
        Select(*w, dialogs, QStringLiteral("22"));
        QCOMPARE(AnswerRows(folder, QStringLiteral("22")), 1);
        QCOMPARE(w->SkinLblName->text(), QStringLiteral("سارا كريمي"));
        QVERIFY(w->Send_BtnExcel->isEnabled());
        saveScreenshot(w, "FrmFaile");
        Read(*w, dialogs, Fixture("filled-numbers.xlsx"));
        QCOMPARE(dialogs.shown.last().text, QStringLiteral("  داده ها با موفقيت وارد سيستم شدند "));
        QVERIFY(w->Save_Btn->isEnabled());
        QCOMPARE(StoredAnswers(folder, QStringLiteral("22")), NoAnswers()); // read only, not stored yet
        QTest::mouseClick(w->Save_Btn, Qt::LeftButton);
        QCOMPARE(dialogs.shown.last().text, QStringLiteral("اطلاعات با موفقيت ذخيره شد"));
        // Another subject: saving waits for a read of their own.
        Select(*w, dialogs, kCode);
        // The read saved for subject 22 must not carry over to subject 21.
        QVERIFY(!w->Save_Btn->isEnabled());
        Read(*w, dialogs, Fixture("filled-text.xlsx"));
        QTest::mouseClick(w->Save_Btn, Qt::LeftButton);
        // Leaving the window ends its modal loop, which lets the menu click below return.
        QTest::mouseClick(w->Exit_Btn, Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(&main, "Command5"), Qt::LeftButton);
    QVERIFY(driven);
    QCOMPARE(StoredAnswers(folder, QStringLiteral("22")), FixtureAnswers());
    // The expected list comes from the same reader the program offers, so this checks that the
    // answers were stored as read; the comparison above checks the values against an independent
    // list.
    const TemplateAnswers text = ReadTemplateAnswers(Fixture("filled-text.xlsx"), Settings::TemplateSheetName);
    QCOMPARE(StoredAnswers(folder, kCode), text.answers);
    QCOMPARE(dialogs.texts("input").first(), QStringLiteral(" Plese Insert Code "));
}

void TestFrmFaile::refusedFilesStoreNothing_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("siteLine");
    QTest::addColumn<bool>("readersWords"); // the message holds the workbook reader's own refusal
    static QTemporaryDir dir;
    QFile good(Fixture("filled-numbers.xlsx"));
    good.open(QIODevice::ReadOnly);
    const QByteArray bytes = good.readAll();
    const QString truncated = dir.filePath("truncated.xlsx");
    QFile t(truncated);
    t.open(QIODevice::WriteOnly);
    t.write(bytes.left(bytes.size() / 2));
    t.close();
    const QString foreign = dir.filePath("foreign.xlsx");
    WriteZip(foreign, "readme.txt", "not a workbook");
    QTest::newRow("truncated zip") << truncated << "Error A4" << true << true;
    QTest::newRow("zip without a workbook") << foreign << "Error A4" << true << true;
    QTest::newRow("no answer sheet") << Fixture("no-sheet.xlsx") << "Error A4" << true << true;
    QTest::newRow("error value") << Fixture("error-cell.xlsx") << "Error A4" << true << true;
    QTest::newRow("no marker") << Fixture("no-marker.xlsx") << "Error A1" << false << false;
    QTest::newRow("bad answers") << Fixture("bad-values.xlsx") << "Error A4" << false << true;
    QTest::newRow("no file chosen") << QString() << "Error A3" << false << false;
}

void TestFrmFaile::refusedFilesStoreNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(bool, siteLine);
    QFETCH(bool, readersWords);
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    FrmFaile w;
    QVERIFY(w.load());
    w.show();
    Select(w, dialogs, kCode);
    for (bool afterGoodRead : { false, true }) {
        if (afterGoodRead)
            Read(w, dialogs, Fixture("filled-numbers.xlsx"));
        dialogs.clear();
        Read(w, dialogs, file);
        QCOMPARE(dialogs.texts("message").size(), 1);
        QCOMPARE(dialogs.shown.last().title, title);
        const QString shown = dialogs.lastText("message");
        if (readersWords) {
            const TemplateAnswers refused = ReadTemplateAnswers(file, Settings::TemplateSheetName);
            QVERIFY(!refused.ok);
            QVERIFY2(shown.contains(refused.message), qPrintable(shown));
        }
        QCOMPARE(shown.contains(QLatin1String(Settings::TemplateSite)), siteLine);
        // Nothing reached the buffer or the file; the save button is as it was.
        QCOMPARE(w.Save_Btn->isEnabled(), afterGoodRead);
        QCOMPARE(w.TxtKLID[1]->text(), afterGoodRead ? QStringLiteral("1") : QString());
        QCOMPARE(StoredAnswers(folder, kCode), NoAnswers());
    }
    dialogs.buttons << QMessageBox::No;
    w.close();
}

// Closing with an unsaved read must store it on Yes and drop it on No, and the window closes
// either way.
void TestFrmFaile::closingOffersTheUnsavedRead()
{
    for (QMessageBox::StandardButton answer : { QMessageBox::Yes, QMessageBox::No }) {
        // A new folder for each answer, so that rows stored by the Yes round cannot reach the No
        // round.
        RegisteredFolder folder(kCode);
        ScriptedDialogs dialogs;
        FrmFaile w;
        QVERIFY(w.load());
        w.show();
        Select(w, dialogs, kCode);
        Read(w, dialogs, Fixture("filled-numbers.xlsx"));
        dialogs.buttons << answer;
        w.close(); // the close box
        QVERIFY(!w.isVisible());
        QCOMPARE(StoredAnswers(folder, kCode), answer == QMessageBox::Yes ? FixtureAnswers() : NoAnswers());
    }
}

// Asks for the blank template twice and expects two separate copies, with the original left alone.
void TestFrmFaile::blankTemplateOpensACopy()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // A home with no Documents folder: the copy goes into the one made for it.
    QTemporaryDir home;
    // Without this the copies would land in the real documents folder of whoever runs the test.
    OtherHome other(home.path());
    const QString documents = QDir(home.path()).filePath("Documents");
    StartedFrom programFolder(folder.path());
    QString error;
    QVERIFY2(WriteBlankTemplate(folder.file("Ashvel-Template.xlsx"), &error), qPrintable(error));
    // Read-only, so that a copy which merely kept the permissions would fail the ReadWrite open
    // below for an ordinary user.
    QFile::setPermissions(folder.file("Ashvel-Template.xlsx"), QFile::ReadOwner | QFile::ReadUser);
    QFile shipped(folder.file("Ashvel-Template.xlsx"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray blank = shipped.readAll();
    FrmFaile w;
    QVERIFY(w.load());
    w.show();
    QStringList opened;
    for (int n = 0; n < 2; ++n) {
        QTest::mouseClick(w.Down_BtnExcel, Qt::LeftButton);
        // The address is recorded and not opened, so its local path tells where the copy was put.
        opened << QUrl(dialogs.lastText("url")).toLocalFile();
    }
    // Two copies with their own names in the documents folder, each writable and
    // blank; the program's own stays as it was.
    QCOMPARE(opened, QStringList({ documents + "/Ashvel-Template.xlsx", documents + "/Ashvel-Template (2).xlsx" }));
    for (const QString& copy : opened) {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.readAll(), blank);
    }
    QVERIFY(dialogs.texts("message").isEmpty());
    // The first readAll left the position at the end, so the file is reopened to compare it from
    // the start.
    shipped.close();
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(shipped.readAll(), blank);
    // The program folder is listed as well, so a copy written there by mistake is noticed.
    QCOMPARE(QDir(folder.path()).entryList({ "*.xlsx" }), QStringList { "Ashvel-Template.xlsx" });
}

// The reason in Persian, the file it concerns set apart so its "/" stays in front.
void TestFrmFaile::missingBlankTemplateIsTold()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    QTemporaryDir home;
    OtherHome other(home.path());
    // Removing a file that is not there just returns false, so this holds whether or not the
    // folder was laid out with a template.
    QFile::remove(folder.file("Ashvel-Template.xlsx"));
    FrmFaile w;
    QVERIFY(w.load());
    w.show();
    QTest::mouseClick(w.Down_BtnExcel, Qt::LeftButton);
    const QStringList shown = dialogs.texts("message");
    QCOMPARE(shown.size(), 1);
    // U+2068 opens an isolate around the reason and U+2066 a left-to-right one around the path;
    // each U+2069 closes one. The comparison is exact, so these invisible characters must match
    // too.
    QCOMPARE(shown.first(),
        QString::fromUtf16(u"فايل خام اكسل آماده نشد.\n\n\u2068فايل خام «\u2066") + folder.file("Ashvel-Template.xlsx")
            + QString::fromUtf16(u"\u2069» در پوشه برنامه نيست.\u2069"));
    QVERIFY(dialogs.texts("url").isEmpty());
}

// Covers refusals in one window, in an order that matters: later steps rely on subject 21 staying
// selected after a failed selection.
void TestFrmFaile::otherButtons()
{
    RegisteredFolder folder(kCode);
    ScriptedDialogs dialogs;
    FrmFaile w;
    QVERIFY(w.load());
    w.show();
    // No template beside the program: said so, nothing opened.
    QTest::mouseClick(w.Down_BtnExcel, Qt::LeftButton);
    // Compared with an empty list, so even an empty address would fail.
    QCOMPARE(dialogs.texts("url"), QStringList());
    QVERIFY(dialogs.lastText("message").contains(QStringLiteral("Ashvel-Template.xlsx")));
    Select(w, dialogs, QString());
    QCOMPARE(dialogs.lastText("notice"), QStringLiteral("شما بايد شماره آزمودني مورد نظر را وارد كنيد"));
    Select(w, dialogs, kCode);
    // A failed later selection keeps the subject selected before.
    Select(w, dialogs, QStringLiteral("99"));
    QCOMPARE(dialogs.lastText("notice"), QStringLiteral("فردي با اين مشخصات وجود ندارد"));
    QCOMPARE(w.selectedCode(), kCode);
    // The name shown is the subject the save writes to.
    QCOMPARE(w.SkinLblName->text(), QStringLiteral("علي رضايي"));
    QVERIFY(w.Send_BtnExcel->isEnabled());
    // The save cannot reach the row: a clear message, never the success text.
    Read(w, dialogs, Fixture("filled-numbers.xlsx"));
    // The row is deleted behind the window's back after the read, so the save has nothing to write
    // to.
    folder.exec("DBAshvel.mdb", "DELETE FROM Answer WHERE Code = ?", { kCode });
    // Only the boxes raised by the save are counted below.
    dialogs.clear();
    QTest::mouseClick(w.Save_Btn, Qt::LeftButton);
    QVERIFY(!dialogs.texts("message").contains(QStringLiteral("اطلاعات با موفقيت ذخيره شد")));
    QCOMPARE(dialogs.texts("message").size(), 1);
    QTest::keyClick(&w, Qt::Key_Escape);
    // The failed save leaves the read unstored, so a No is ready in case closing asks about it.
    dialogs.buttons << QMessageBox::No;
    w.close();
    QVERIFY(!w.isVisible());
}

// Supplies main with an application object. The moc file must be included after it because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestFrmFaile)
#include "tst_frmfaile.moc"
