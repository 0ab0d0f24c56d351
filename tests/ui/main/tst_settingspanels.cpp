#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdio>

#include "ui/main/Frm1.h"
#include "data/RecordView.h"
#include "core/ProgramFolder.h"
#include "services/Backup.h"
#include "support/BackupFixtures.h"
#include "support/DurableSteps.h"
#include "support/StepChild.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Skin.h"
#include "ui/main/SettingsPanel.h"

namespace {
// Texts are compared code point by code point, so the Arabic and Persian letter forms in the
// literals must stay as they are.
QString fa(const char16_t* s) { return QString::fromUtf16(s); }

// Holds the window alone. The folder and dialogs belong to the test, so they outlast the window
// and a second one can be opened on the same files; declare them before it.
struct Main {
    // A test that just reads what loading has set up can pass false and keep the window hidden.
    explicit Main(bool showIt = true)
        : w({ QUrl(), [] { return false; } })
    {
        if (!w.load())
            qFatal("load failed");
        if (showIt)
            w.show();
    }
    Frm1 w;
    template <class T> T* get(const char* name) { return w.findChild<T*>(QString::fromLatin1(name)); }
    void click(const char* name) { QTest::mouseClick(get<QPushButton>(name), Qt::LeftButton); }
    // Clears the box with a key press and then types, so handlers for text changes run with an
    // empty box in between, as they do for a user.
    void retype(const char* box, const QString& text)
    {
        auto* e = get<QLineEdit>(box);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
    }
};

QString skinFile(const TestFolder& folder)
{
    QFile f(folder.file("skin/skin.txt"));
    f.open(QIODevice::ReadOnly);
    return QString::fromLatin1(f.readAll());
}

// What the item editor's arrows do from the number shown.
using ArrowsFrom = void (*)(Main&, QLineEdit* number, QPlainTextEdit* text);
void ArrowsInside(Main&, QLineEdit*, QPlainTextEdit*) { }

// The last item: the next arrow stays there.
void ArrowsAtTheLast(Main& m, QLineEdit* number, QPlainTextEdit*)
{
    m.click("Command18");
    QCOMPARE(number->text(), QStringLiteral("90"));
}

// The first item: the previous arrow stays there, and the number cannot be emptied.
void ArrowsAtTheFirst(Main& m, QLineEdit* number, QPlainTextEdit*)
{
    number->setFocus();
    m.click("Command19");
    QCOMPARE(number->text(), QStringLiteral("1"));
    QTest::keyClick(number, Qt::Key_Backspace);
    QCOMPARE(number->text(), QStringLiteral("1"));
}

// Past the items: on to the next number, no text.
void ArrowsPastTheItems(Main& m, QLineEdit* number, QPlainTextEdit* text)
{
    m.click("Command18");
    QCOMPARE(number->text(), QStringLiteral("101"));
    QCOMPARE(text->toPlainText(), QString());
}

// A write of the settings refused by its file, and the user's steps that make it.
// A trigger refuses rows; an unwritable file or folder refuses files (null: none).
using Refusal = std::unique_ptr<ReadOnlyPath> (*)(const TestFolder&);
using Attempt = void (*)(Main&, ScriptedDialogs&, const QString& chosenPicture);

std::unique_ptr<ReadOnlyPath> ThemeRowsRefused(const TestFolder& folder)
{
    folder.exec("Theme.skn", "CREATE TRIGGER refuse BEFORE UPDATE ON Theme BEGIN SELECT RAISE(ABORT, 'refused'); END");
    return nullptr;
}

std::unique_ptr<ReadOnlyPath> ItemRowsRefused(const TestFolder& folder)
{
    folder.exec("DBAshvel.mdb", "CREATE TRIGGER refuse BEFORE UPDATE ON QU BEGIN SELECT RAISE(ABORT, 'refused'); END");
    return nullptr;
}

std::unique_ptr<ReadOnlyPath> FolderReadOnly(const TestFolder& folder)
{
    return std::make_unique<ReadOnlyPath>(folder.path());
}

std::unique_ptr<ReadOnlyPath> SkinFileReadOnly(const TestFolder& folder)
{
    return std::make_unique<ReadOnlyPath>(folder.file("skin/skin.txt"));
}

void SaveClinicDetails(Main& m, ScriptedDialogs&, const QString&)
{
    m.click("Command67");
    m.retype("Text31", "Name");
    m.click("Command64");
}

void TickLogoFlag(Main& m, ScriptedDialogs&, const QString&)
{
    QTest::mouseClick(child<QCheckBox>(&m.w, "Check1"), Qt::LeftButton);
}

void ChooseLogo(Main& m, ScriptedDialogs& dialogs, const QString& chosen)
{
    dialogs.files.enqueue(chosen);
    m.click("Command65");
}

void NextSkin(Main& m, ScriptedDialogs&, const QString&)
{
    m.click("Command68");
    m.click("Comdtnext");
}

void SaveItemText(Main& m, ScriptedDialogs&, const QString&)
{
    m.click("Cmndedit");
    auto* text = m.get<QPlainTextEdit>("Text22");
    text->selectAll();
    typeText(text, "x");
    m.click("Command16");
}

// How typed item text is left; the panel stays open after some.
using LeaveItem = void (*)(Main&);

// A file of the settings saved on its own, as the kill test saves it in a child program.
struct SavedFile {
    QString name; // as the child is handed it
    QString target; // in the program folder
    bool (*save)(QString* error);
    bool (*isNew)(const QByteArray& written); // the file as the save writes it
};

bool SaveRedLogo(QString* error)
{
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    return SettingsPanel::saveLogoFile(logo, error);
}

const SavedFile kLogo { QStringLiteral("logo"), QStringLiteral("Ashvel.jpg"), SaveRedLogo,
    [](const QByteArray& written) { return QImage::fromData(written).pixelColor(0, 0) == QColor(Qt::red); } };
const SavedFile kSkinNumber { QStringLiteral("skin"), QStringLiteral("skin/skin.txt"),
    [](QString*) { return Skin::saveSkinNumber(7); }, [](const QByteArray& written) { return written == "7\r\n"; } };

const SavedFile* SavedFileNamed(const QString& name)
{
    for (const SavedFile* f : { &kLogo, &kSkinNumber })
        if (f->name == name)
            return f;
    return nullptr;
}
}
Q_DECLARE_METATYPE(ArrowsFrom)
Q_DECLARE_METATYPE(Refusal)
Q_DECLARE_METATYPE(Attempt)
Q_DECLARE_METATYPE(LeaveItem)
Q_DECLARE_METATYPE(const SavedFile*)

class TestSettingsPanels : public QObject {
    Q_OBJECT
private slots:
    void clinicDetailsSurviveRestart();
    void clinicCancelRestoresStored();
    void clinicBoxesShowTheirStart();
    void contactBlock_data();
    void contactBlock();
    void logoChosenAndKept_data();
    void logoChosenAndKept();
    void logoNotAPictureKeepsLogo();
    void logoCancelledFirstWritesNothing();
    void logoFlag();
    void themeSteps();
    void themeTyping();
    void themeOpensOnNumberInUse();
    void itemNumbers_data();
    void itemNumbers();
    void itemTextSaved();
    void itemTextRightAligned_data();
    void itemTextRightAligned();
    void itemWithoutRowSavesNothing();
    void failedWritesAreReported_data();
    void failedWritesAreReported();
    void unsavedItemTextIsAskedAbout_data();
    void unsavedItemTextIsAskedAbout();
    void screenshots();
    void killedWhileSaving_data();
    void killedWhileSaving();
};

// Saves through one window, checks the database and then lets a fresh window read the same values.
void TestSettingsPanels::clinicDetailsSurviveRestart()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    {
        Main m;
        m.click("Command9");
        QVERIFY(child<QGroupBox>(&m.w, "Frame8")->isVisible());
        // The clinic panel takes the place of the settings panel, unlike the theme and item
        // panels, which open beside it.
        m.click("Command67");
        QVERIFY(child<QGroupBox>(&m.w, "Frame9")->isVisible());
        QVERIFY(!child<QGroupBox>(&m.w, "Frame8")->isVisible());
        m.retype("Text31", fa(u"کلينيک آرامش"));
        // The heading follows the box at once.
        QCOMPARE(m.get<QLabel>("SkinLabel1")->text(), fa(u"کلينيک آرامش"));
        m.retype("Text30", fa(u"تهران، خيابان اول"));
        m.retype("Text24", "info@clinic.test");
        m.retype("Text28", "021-555");
        // Saving closes the clinic panel without bringing the settings panel back.
        m.click("Command64");
        QCOMPARE(dialogs.lastText("notice"), fa(u"تغييرات با موفقيت ذخيره شد"));
        QVERIFY(!child<QGroupBox>(&m.w, "Frame9")->isVisible());
        QVERIFY(!child<QGroupBox>(&m.w, "Frame8")->isVisible());
        // The contact block lists the filled contact fields, one to a line. Text24 is stored as T1
        // and Text28 as T6; the four between are empty and leave no blank lines.
        QCOMPARE(child<QPlainTextEdit>(&m.w, "Txtmosh")->toPlainText(), QStringLiteral("info@clinic.test\n021-555\n"));
    }
    QCOMPARE(folder.query("Theme.skn", "SELECT Name, Adress, T1, T6 FROM Theme"),
        QStringList { fa(u"کلينيک آرامش") + "|" + fa(u"تهران، خيابان اول") + "|info@clinic.test|021-555" });
    // The first window was destroyed at the end of its block, so these values can come from
    // nowhere but the files.
    Main again;
    QCOMPARE(again.get<QLabel>("SkinLabel1")->text(), fa(u"کلينيک آرامش"));
    // The clinic panel is built when opened, as the user opens it.
    again.click("Command9");
    again.click("Command67");
    QCOMPARE(child<QLineEdit>(&again.w, "Text31")->text(), fa(u"کلينيک آرامش"));
    QCOMPARE(child<QLineEdit>(&again.w, "Text30")->text(), fa(u"تهران، خيابان اول"));
    // The heading follows Text31, so filling that box while the panel is built must not leave it
    // with another text.
    QCOMPARE(again.get<QLabel>("SkinLabel1")->text(), fa(u"کلينيک آرامش"));
    QCOMPARE(child<QPlainTextEdit>(&again.w, "Txtmosh")->toPlainText(), QStringLiteral("info@clinic.test\n021-555\n"));
}

// A stored text longer than its box is shown from its start.
void TestSettingsPanels::clinicBoxesShowTheirStart()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    const QString address
        = fa(u"تهران، خيابان انقلاب، نرسيده به ميدان فردوسي، كوچه دوم، پلاك دوازده، طبقه سوم، واحد پنج");
    folder.exec("Theme.skn", "UPDATE Theme SET Adress = ?, T1 = ?",
        { address, QStringLiteral("reception.and.appointments@a-very-long-clinic-name.example.org") });
    Main m;
    m.click("Command9");
    m.click("Command67");
    for (const char* name : { "Text30", "Text24" }) {
        auto* box = child<QLineEdit>(&m.w, name);
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) > box->width());
        QCOMPARE(box->cursorPosition(), 0);
    }
    saveScreenshot(&m.w, "Frm1-clinic-long-texts");
}

// Typed details must vanish from the boxes, the heading and the contact block, and must not slip
// into the database with a later write to the same row.
void TestSettingsPanels::clinicCancelRestoresStored()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // Written before the window loads, so the stored values differ from a fresh folder's and from
    // what is typed.
    folder.exec("Theme.skn", "UPDATE Theme SET Name = 'Stored', T2 = 'tg'");
    Main m;
    m.click("Command9");
    m.click("Command67");
    m.retype("Text31", "Typed");
    m.retype("Text29", "typed-tg");
    m.click("Command7");
    QVERIFY(!child<QGroupBox>(&m.w, "Frame9")->isVisible());
    QCOMPARE(child<QLineEdit>(&m.w, "Text31")->text(), QStringLiteral("Stored"));
    QCOMPARE(m.get<QLabel>("SkinLabel1")->text(), QStringLiteral("Stored"));
    QCOMPARE(child<QPlainTextEdit>(&m.w, "Txtmosh")->toPlainText(), QStringLiteral("tg\n"));
    // The logo flag stores the flag only, never the cancelled edit.
    m.click("Command9");
    QTest::mouseClick(child<QCheckBox>(&m.w, "Check1"), Qt::LeftButton);
    // The flag sits in the same row as the name. If its write stored the whole row from the boxes,
    // a cancelled edit could be saved here.
    QCOMPARE(folder.query("Theme.skn", "SELECT Name, T2, Check1 FROM Theme"), QStringList { "Stored|tg|1" });
    // Typed, then left through the menu: dropped as well.
    m.click("Command67");
    m.retype("Text31", "Typed again");
    // Leaves the clinic panel by the menu button, without pressing cancel.
    m.click("Command9");
    QTest::mouseClick(child<QCheckBox>(&m.w, "Check1"), Qt::LeftButton);
    // The second click unticks the box, hence 0.
    QCOMPARE(folder.query("Theme.skn", "SELECT Name, Check1 FROM Theme"), QStringList { "Stored|0" });
    QVERIFY(dialogs.texts("message").isEmpty());
}

// A filled field gives its text and a line end, an empty one gives nothing.
void TestSettingsPanels::contactBlock_data()
{
    QTest::addColumn<QStringList>("fields"); // T1..T6
    QTest::addColumn<QString>("block");
    QTest::newRow("T1 and T6") << QStringList { "a", "", "", "", "", "f" } << "a\nf\n";
    QTest::newRow("none") << QStringList(6, QString()) << "";
    QTest::newRow("all in order") << QStringList { "1", "2", "3", "4", "5", "6" } << "1\n2\n3\n4\n5\n6\n";
    // A blank is not trimmed away: the field counts as filled and gives a line of its own.
    QTest::newRow("a blank is a line") << QStringList { "", "", " ", "", "", "" } << " \n";
}

// Checks the block after a save and again in a new window.
void TestSettingsPanels::contactBlock()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, block);
    TestFolder folder;
    ScriptedDialogs dialogs;
    Main m;
    m.click("Command9");
    m.click("Command67");
    // The boxes in the order T1 to T6. Their names do not follow that order, so do not sort them.
    const char* boxes[] = { "Text24", "Text29", "Text2", "Text14", "Text27", "Text28" };
    for (int i = 0; i < 6; ++i)
        m.get<QLineEdit>(boxes[i])->setText(fields[i]);
    // Not rebuilt until the save.
    const QString before = child<QPlainTextEdit>(&m.w, "Txtmosh")->toPlainText();
    QCOMPARE(before, QString());
    m.click("Command64");
    QCOMPARE(child<QPlainTextEdit>(&m.w, "Txtmosh")->toPlainText(), block);
    // Neither shown nor clicked: the block must be filled from the stored fields by loading alone.
    Main again(false);
    QCOMPARE(child<QPlainTextEdit>(&again.w, "Txtmosh")->toPlainText(), block);
}

// The picture formats a user may choose; whichever it is, the stored logo is a bitmap.
void TestSettingsPanels::logoChosenAndKept_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpeg") << QByteArray("JPG");
    QTest::newRow("png") << QByteArray("PNG");
    QTest::newRow("bmp") << QByteArray("BMP");
}

// Chooses a picture, checks what was stored and loads it into a second window.
void TestSettingsPanels::logoChosenAndKept()
{
    QFETCH(QByteArray, format);
    TestFolder folder;
    ScriptedDialogs dialogs;
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    // The ending names no picture format, so the file has to be recognised by its content.
    const QString chosen = folder.file("chosen.img");
    QVERIFY(picture.save(chosen, format.constData()));
    // Read back from the file and not taken from picture, since JPEG is lossy and may alter the
    // pixels.
    const QImage expected = QImage(chosen).convertToFormat(QImage::Format_RGB32);
    {
        Main m;
        m.click("Command9");
        // The answer has to be queued before the click, which opens the file dialog and waits for
        // it.
        dialogs.files.enqueue(chosen);
        m.click("Command65");
        QVERIFY(child<QGroupBox>(&m.w, "Frame8")->isVisible());
        QCOMPARE(dialogs.shown.last().title, fa(u"توجه"));
        QCOMPARE(dialogs.shown.last().text, fa(u" آرم ذخيره شد"));
        QCOMPARE(m.w.logo().size(), QSize(60, 30));
        QVERIFY(!child<QLabel>(&m.w, "Picture2")->pixmap().isNull());
    }
    // Bitmap data under the old name, read back by content.
    QImageReader reader(folder.file("Ashvel.jpg"));
    // Without this the reader would go by the .jpg ending first, although the content is a bitmap.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    Main again;
    // A bitmap loses nothing, so the logo must equal the decoded choice pixel for pixel. Both
    // sides are converted because images of different formats do not compare reliably.
    QCOMPARE(again.w.logo().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

// A file with a picture's ending but plain text inside must be refused with a message, leaving the
// old logo on screen and on disk.
void TestSettingsPanels::logoNotAPictureKeepsLogo()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // The green 10 by 10 square is the logo in use; its size identifies it later.
    QImage old(10, 10, QImage::Format_RGB32);
    old.fill(Qt::green);
    QVERIFY(old.save(folder.file("Ashvel.jpg"), "BMP"));
    QFile text(folder.file("notes.jpg"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is not a picture");
    text.close();
    // The bytes are taken before the window loads. The lambda closes the file again at its end.
    const QByteArray before = [&] {
        QFile f(folder.file("Ashvel.jpg"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    Main m;
    m.click("Command9");
    dialogs.files.enqueue(text.fileName());
    m.click("Command65");
    QCOMPARE(dialogs.texts("message"), QStringList { fa(u"فايل انتخاب شده تصوير نيست؛ آرم تغيير نکرد.") });
    QCOMPARE(m.w.logo().size(), QSize(10, 10));
    QVERIFY(!child<QLabel>(&m.w, "Picture2")->pixmap().isNull());
    QFile f(folder.file("Ashvel.jpg"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Byte for byte the same, so the logo was not even written again with equal content.
    QCOMPARE(f.readAll(), before);
}

// No file is queued for the open dialog, which stands for a user who cancels it.
void TestSettingsPanels::logoCancelledFirstWritesNothing()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    // With the logo removed beforehand, its mere presence at the end would show that something was
    // written.
    QFile::remove(folder.file("Ashvel.jpg"));
    Main m;
    // The settings panel is built when opened, as the user opens it.
    m.click("Command9");
    m.click("Command65");
    // Proves that the dialog did come up; otherwise the test would also pass if the button did
    // nothing.
    QCOMPARE(dialogs.texts("open").size(), 1);
    QVERIFY(dialogs.texts("message").isEmpty());
    QVERIFY(!QFile::exists(folder.file("Ashvel.jpg")));
}

// The caption of the box names what the next click brings about: unticked it offers not to show
// the logo, ticked it offers to show it. A click is stored at once as 1 or 0, without a save
// button.
void TestSettingsPanels::logoFlag()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    {
        Main m;
        m.click("Command9");
        QCOMPARE(child<QCheckBox>(&m.w, "Check1")->text(), fa(u"آرم را نمايش ندهد"));
        QCOMPARE(m.get<QLabel>("Label1")->buddy(), child<QCheckBox>(&m.w, "Check1"));
        QTest::mouseClick(child<QCheckBox>(&m.w, "Check1"), Qt::LeftButton);
        QCOMPARE(child<QCheckBox>(&m.w, "Check1")->text(), fa(u"آرم را نمايش دهد"));
        QCOMPARE(folder.query("Theme.skn", "SELECT Check1 FROM Theme"), QStringList { "1" });
    }
    Main again;
    // The settings panel is built when opened, as the user opens it.
    again.click("Command9");
    QVERIFY(child<QCheckBox>(&again.w, "Check1")->isChecked());
    QCOMPARE(child<QCheckBox>(&again.w, "Check1")->text(), fa(u"آرم را نمايش دهد"));
    QTest::mouseClick(child<QCheckBox>(&again.w, "Check1"), Qt::LeftButton);
    QCOMPARE(child<QCheckBox>(&again.w, "Check1")->text(), fa(u"آرم را نمايش ندهد"));
    QCOMPARE(folder.query("Theme.skn", "SELECT Check1 FROM Theme"), QStringList { "0" });
}

// Steps through the themes with the two buttons. A step changes the number, the style sheet and
// skin.txt together.
void TestSettingsPanels::themeSteps()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Main m;
    m.click("Command9");
    m.click("Command68");
    QVERIFY(child<QGroupBox>(&m.w, "Frame6")->isVisible());
    QVERIFY(child<QGroupBox>(&m.w, "Frame8")->isVisible());
    auto* box = m.get<QLineEdit>("Txtthema");
    QCOMPARE(box->text(), QStringLiteral("1"));
    m.click("Comdtnext");
    QCOMPARE(box->text(), QStringLiteral("2"));
    QCOMPARE(m.w.SkinNumber, QStringLiteral("2"));
    QCOMPARE(skinFile(folder), QStringLiteral("2\r\n"));
    QFile sheet(folder.file("skin/2.skn"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    // The whole style sheet of the window is the text of the skin file with that number.
    QCOMPARE(m.w.styleSheet(), QString::fromUtf8(sheet.readAll()));
    // From 2 the first step back gives 1 and the second has nowhere to go.
    m.click("Comdtback");
    m.click("Comdtback");
    QCOMPARE(box->text(), QStringLiteral("1")); // no wrap-around
    QCOMPARE(skinFile(folder), QStringLiteral("1\r\n"));
    // 48 is the highest number, so stepping on leaves it.
    box->setText("48");
    m.click("Comdtnext");
    QCOMPARE(box->text(), QStringLiteral("48"));
    QCOMPARE(skinFile(folder), QStringLiteral("48\r\n"));
    m.click("Command46");
    // Closing the theme panel leaves the settings panel beside it open.
    QVERIFY(!child<QGroupBox>(&m.w, "Frame6")->isVisible());
    QVERIFY(child<QGroupBox>(&m.w, "Frame8")->isVisible());
    // The next main window loads the stored skin.
    Main again(false);
    QCOMPARE(again.w.SkinNumber, QStringLiteral("48"));
}

// A typed number takes effect with each key, without a button, so the half-typed states have to be
// valid too.
void TestSettingsPanels::themeTyping()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Main m;
    m.click("Command9");
    m.click("Command68");
    auto* box = m.get<QLineEdit>("Txtthema");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "6");
    QCOMPARE(skinFile(folder), QStringLiteral("6\r\n"));
    // 6 followed by 0 makes 60, above the limit, and is brought down to 48 in the box and in the
    // file.
    QTest::keyClicks(box, "0");
    QCOMPARE(box->text(), QStringLiteral("48"));
    QCOMPARE(skinFile(folder), QStringLiteral("48\r\n"));
    // The first Backspace leaves 4; the second empties the box, which falls back to 1.
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->text(), QStringLiteral("1"));
    QCOMPARE(skinFile(folder), QStringLiteral("1\r\n"));
    box->selectAll();
    QTest::keyClicks(box, "12");
    QCOMPARE(skinFile(folder), QStringLiteral("12\r\n"));
    // A leading zero is the plain number.
    box->setText("07");
    QCOMPARE(box->text(), QStringLiteral("7"));
    QCOMPARE(skinFile(folder), QStringLiteral("7\r\n"));
    dialogs.clear();
    // A letter is refused with a notice and changes nothing.
    QTest::keyClicks(box, "a");
    QCOMPARE(box->text(), QStringLiteral("7"));
    QCOMPARE(dialogs.texts(), QStringList { fa(u"شما بايد عدد وارد كنيد") });
}

// The panel must open on the skin already loaded and must not take that for a change.
void TestSettingsPanels::themeOpensOnNumberInUse()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    {
        // The block closes the file, so its content is on disk before the window reads it.
        QFile f(folder.file("skin/skin.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("12\r\n");
    }
    const QDateTime written = QFileInfo(folder.file("skin/skin.txt")).lastModified();
    Main m;
    QCOMPARE(m.w.SkinNumber, QStringLiteral("12"));
    m.click("Command9");
    m.click("Command68");
    QCOMPARE(m.get<QLineEdit>("Txtthema")->text(), QStringLiteral("12"));
    QCOMPARE(skinFile(folder), QStringLiteral("12\r\n"));
    // Opened again on the same number: nothing applied or stored.
    QFile::remove(folder.file("skin/skin.txt"));
    m.click("Command68");
    // The deleted file serves as a detector: any write of the number would have created it again.
    QVERIFY(!QFile::exists(folder.file("skin/skin.txt")));
    Q_UNUSED(written);
}

void TestSettingsPanels::itemNumbers_data()
{
    QTest::addColumn<QString>("typed"); // the whole text at once
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("item"); // "" when no row is selected
    QTest::addColumn<ArrowsFrom>("arrows");
    QTest::newRow("5") << "5"
                       << "5"
                       << "5" << &ArrowsInside;
    QTest::newRow("9") << "9"
                       << "9"
                       << "9" << &ArrowsInside;
    QTest::newRow("90") << "90"
                        << "90"
                        << "90" << &ArrowsAtTheLast;
    QTest::newRow("05") << "05"
                        << "1"
                        << "1" << &ArrowsAtTheFirst;
    QTest::newRow("95") << "95"
                        << "90"
                        << "90" << &ArrowsAtTheLast;
    QTest::newRow("100") << "100"
                         << "100"
                         << "" << &ArrowsPastTheItems;
}

void TestSettingsPanels::itemNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, item);
    QFETCH(ArrowsFrom, arrows);
    TestFolder folder;
    ScriptedDialogs dialogs;
    Main m;
    m.click("Command9");
    m.click("Cmndedit");
    QVERIFY(child<QGroupBox>(&m.w, "Frame1")->isVisible());
    QVERIFY(child<QGroupBox>(&m.w, "Frame8")->isVisible());
    auto* number = m.get<QLineEdit>("Text21");
    auto* text = m.get<QPlainTextEdit>("Text22");
    QCOMPARE(number->text(), QStringLiteral("1"));
    QCOMPARE(text->toPlainText(), fa(u"سوال 1"));
    number->setText(typed);
    QCOMPARE(number->text(), shown);
    QCOMPARE(text->toPlainText(), item.isEmpty() ? QString() : fa(u"سوال ") + item);
    arrows(m, number, text);
}

void TestSettingsPanels::itemTextRightAligned_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("Persian") << fa(u"احساس خستگي");
    QTest::newRow("starting with a Latin name") << fa(u"SCL احساس خستگي");
    QTest::newRow("starting with a number") << fa(u"90 احساس خستگي");
}

// The item text stands at the right edge of its box whatever its first letter.
void TestSettingsPanels::itemTextRightAligned()
{
    QFETCH(QString, item);
    TestFolder folder;
    ScriptedDialogs dialogs;
    folder.exec("DBAshvel.mdb", "UPDATE QU SET QUs = ? WHERE ID = '1'", { item });
    Main m;
    m.click("Command9");
    m.click("Cmndedit");
    auto* text = m.get<QPlainTextEdit>("Text22");
    QCOMPARE(text->toPlainText(), item);
    QTest::qWait(0);
    const QTextLayout* layout = text->document()->firstBlock().layout();
    QVERIFY(layout && layout->lineCount() == 1);
    const QRectF line = layout->lineAt(0).naturalTextRect();
    const qreal width = text->document()->textWidth() > 0 ? text->document()->textWidth() : text->viewport()->width();
    // The line ends at the right margin, not at the left.
    QVERIFY2(line.right() > width - 12,
        qPrintable(QString::number(line.right()) + QStringLiteral(" of ") + QString::number(width)));
    QVERIFY(line.left() > width / 3);
}

// Saves one item and cancels the edit of the next. Saving keeps the editor open, cancelling closes
// it.
void TestSettingsPanels::itemTextSaved()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Main m;
    m.click("Command9");
    m.click("Cmndedit");
    m.get<QLineEdit>("Text21")->setText("12");
    auto* text = m.get<QPlainTextEdit>("Text22");
    text->selectAll();
    typeText(text, fa(u"احساس خستگي"));
    m.click("Command16");
    QCOMPARE(dialogs.lastText("notice"), fa(u"تغييرات با موفقيت ذخيره شد"));
    QVERIFY(child<QGroupBox>(&m.w, "Frame1")->isVisible());
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT QUs FROM QU WHERE ID = '12'"), QStringList { fa(u"احساس خستگي") });
    // An edit cancelled is not stored.
    m.click("Command18");
    text->selectAll();
    QTest::keyClicks(text, "draft");
    m.click("Command15");
    QVERIFY(!child<QGroupBox>(&m.w, "Frame1")->isVisible());
    QVERIFY(child<QGroupBox>(&m.w, "Frame8")->isVisible());
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT QUs FROM QU WHERE ID = '13'"), QStringList { fa(u"سوال 13") });
    // Cancelling also puts the stored text back into the box, so the draft cannot turn up at the
    // next opening.
    QCOMPARE(text->toPlainText(), fa(u"سوال 13"));
}

// An update that finds no row is not an error to the database, so the user must be told in place
// of the usual success notice.
void TestSettingsPanels::itemWithoutRowSavesNothing()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    Main m;
    m.click("Command9");
    m.click("Cmndedit");
    m.get<QLineEdit>("Text21")->setText("250");
    m.click("Command16");
    QVERIFY(!dialogs.texts().contains(fa(u"تغييرات با موفقيت ذخيره شد")));
    QCOMPARE(dialogs.texts("notice"), QStringList { fa(u"سوالي با اين شماره وجود ندارد؛ چيزي ذخيره نشد") });
}

void TestSettingsPanels::failedWritesAreReported_data()
{
    QTest::addColumn<Refusal>("refuse");
    QTest::addColumn<Attempt>("attempt");
    QTest::addColumn<QString>("failure"); // the head of the one message shown
    QTest::addColumn<QString>("success"); // what must not be said
    QTest::newRow("clinic details") << &ThemeRowsRefused << &SaveClinicDetails << fa(u"مشخصات کلينيک ذخيره نشد.")
                                    << fa(u"تغييرات با موفقيت ذخيره شد");
    QTest::newRow("logo flag") << &ThemeRowsRefused << &TickLogoFlag << fa(u"وضعيت نمايش آرم ذخيره نشد.") << QString();
    QTest::newRow("logo file") << &FolderReadOnly << &ChooseLogo << fa(u"آرم در فايل Ashvel.jpg ذخيره نشد.")
                               << fa(u" آرم ذخيره شد");
    QTest::newRow("skin number") << &SkinFileReadOnly << &NextSkin << fa(u"شماره تم در فايل skin.txt ذخيره نشد.")
                                 << QString();
    QTest::newRow("item text") << &ItemRowsRefused << &SaveItemText << fa(u"متن سوال ذخيره نشد.")
                               << fa(u"تغييرات با موفقيت ذخيره شد");
}

void TestSettingsPanels::failedWritesAreReported()
{
    QFETCH(Refusal, refuse);
    QFETCH(Attempt, attempt);
    QFETCH(QString, failure);
    QFETCH(QString, success);
    TestFolder folder;
    ScriptedDialogs dialogs;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString chosen = folder.file("chosen.png");
    QVERIFY(picture.save(chosen, "PNG"));
    Main m;
    m.click("Command9");
    // Each write refused by its file: a trigger for rows, an unwritable file or folder for files.
    const std::unique_ptr<ReadOnlyPath> ro = refuse(folder);
    if (ro && !ro->ok())
        QSKIP("this system cannot make a file read-only");
    dialogs.clear();
    attempt(m, dialogs, chosen);
    QVERIFY(!dialogs.texts("message").isEmpty());
    for (const QString& text : dialogs.texts("message"))
        QVERIFY2(text.startsWith(failure), qPrintable(text));
    if (!success.isEmpty())
        QVERIFY(!dialogs.texts().contains(success));
}

void TestSettingsPanels::unsavedItemTextIsAskedAbout_data()
{
    QTest::addColumn<LeaveItem>("leave"); // how the typed text is left
    QTest::addColumn<bool>("staysOpen"); // the item editor is still there after
    QTest::addColumn<bool>("save"); // the answer to the question
    const struct {
        const char* name;
        LeaveItem leave;
        bool staysOpen;
    } ways[] = {
        { "next", [](Main& m) { m.click("Command18"); }, true },
        { "number", [](Main& m) { m.get<QLineEdit>("Text21")->setText("40"); }, true },
        { "menu", [](Main& m) { m.click("Command1"); }, false }, // registration replaces the panels
        { "unload", [](Main& m) { m.w.close(); }, false }, // the main window unloads
    };
    for (const auto& way : ways) {
        QTest::addRow("%s, saved", way.name) << way.leave << way.staysOpen << true;
        QTest::addRow("%s, dropped", way.name) << way.leave << way.staysOpen << false;
    }
}

void TestSettingsPanels::unsavedItemTextIsAskedAbout()
{
    QFETCH(LeaveItem, leave);
    QFETCH(bool, staysOpen);
    QFETCH(bool, save);
    TestFolder folder;
    ScriptedDialogs dialogs;
    auto m = std::make_unique<Main>();
    m->click("Command9");
    m->click("Cmndedit");
    m->get<QLineEdit>("Text21")->setText("12");
    auto* text = m->get<QPlainTextEdit>("Text22");
    text->selectAll();
    typeText(text, fa(u"احساس خستگي"));
    dialogs.clear();
    dialogs.buttons << (save ? QMessageBox::Yes : QMessageBox::No);
    leave(*m);
    QCOMPARE(dialogs.texts("message").size(), 1);
    QVERIFY(dialogs.texts("message").first().contains(QStringLiteral("12")));
    QCOMPARE(folder.query("DBAshvel.mdb", "SELECT QUs FROM QU WHERE ID = '12'"),
        QStringList { save ? fa(u"احساس خستگي") : fa(u"سوال 12") });
    // An item merely looked at asks nothing.
    if (staysOpen) {
        dialogs.clear();
        m->click("Command18");
        m->click("Command19");
        QVERIFY(dialogs.shown.isEmpty());
    }
}

// Takes pictures of the panels with filled-in data. It compares nothing, so it fails only when the
// setup does.
void TestSettingsPanels::screenshots()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    folder.exec("Theme.skn", "UPDATE Theme SET Name = ?, Adress = ?, T1 = 'info@clinic.test', T6 = '021-5555'",
        { fa(u"کلينيک مشاوره آرامش"), fa(u"تهران، خيابان انقلاب، پلاک ۱۲") });
    QImage logo(120, 90, QImage::Format_RGB32);
    logo.fill(QColor(30, 120, 200));
    // Stored as a bitmap under the .jpg name, in the form the program writes itself.
    QVERIFY(logo.save(folder.file("Ashvel.jpg"), "BMP"));
    Main m;
    // A picture taken before the window is on screen could be unfinished.
    QVERIFY(QTest::qWaitForWindowExposed(&m.w));
    m.click("Command9");
    saveScreenshot(&m.w, "Frm1-settings");
    saveScreenshot(child<QGroupBox>(&m.w, "Frame8"), "Frame8-settings");
    m.click("Command68");
    saveScreenshot(&m.w, "Frm1-theme");
    m.click("Cmndedit");
    saveScreenshot(&m.w, "Frm1-question-editor");
    m.click("Command67");
    saveScreenshot(&m.w, "Frm1-clinic");
    saveScreenshot(child<QGroupBox>(&m.w, "Frame9"), "Frame9-clinic");
}

void TestSettingsPanels::killedWhileSaving_data()
{
    QTest::addColumn<const SavedFile*>("saved");
    QTest::addColumn<bool>("hadOne"); // an older file stood before the save
    QTest::newRow("the logo") << &kLogo << true;
    QTest::newRow("the skin number") << &kSkinNumber << false;
}

// A program killed after any sync or rename of the logo's or the skin number's save:
// the file is whole, as before or as after, and the next start leaves no temporary copy.
void TestSettingsPanels::killedWhileSaving()
{
    QFETCH(const SavedFile*, saved);
    QFETCH(bool, hadOne);
    const QString target = saved->target;
    int total = -1;
    for (int killAt = 0; killAt <= total || total < 0; ++killAt) {
        TestFolder folder;
        QImage old(8, 8, QImage::Format_RGB32);
        old.fill(Qt::blue);
        if (hadOne)
            QVERIFY(old.save(folder.file(target), "BMP"));
        const QByteArray before = ReadAll(folder.file(target));
        const StepRun run = RunStepChild({ "--save-steps", saved->name, folder.path(), QString::number(killAt) });
        QVERIFY(run.finished);
        if (killAt == 0) {
            QVERIFY2(!run.killed && run.output.contains("saved"), qPrintable(run.output));
            total = int(run.steps.size());
            QVERIFY2(total >= 3, qPrintable(run.output)); // the file's sync, the rename, the folder's sync
        } else {
            QVERIFY2(run.killed, qPrintable(run.output));
        }
        const QByteArray written = ReadAll(folder.file(target));
        ProgramFolder::setPath(folder.path());
        Backup::finishInterruptedWork(folder.path());
        QStringList left;
        for (const auto& [name, bytes] : FolderState(folder.path()).asKeyValueRange())
            if (QFileInfo(name).fileName().startsWith(u'.'))
                left << name;
        QVERIFY2(
            left.isEmpty(), qPrintable(QStringLiteral("killed after step %1: %2").arg(killAt).arg(left.join(", "))));
        QCOMPARE(ReadAll(folder.file(target)), written);
        QVERIFY2(written == before || saved->isNew(written), qPrintable(QString::number(killAt)));
        if (killAt == 0)
            QVERIFY(written != before);
    }
}

namespace {
// The killed program: the save, every durable step told, killed at step killAt.
int SaveSteps(const SavedFile& saved, const QString& folder, int killAt)
{
    ProgramFolder::setPath(folder);
    QString error;
    DurableSteps::arm(killAt);
    const bool ok = saved.save(&error);
    DurableSteps::disarm();
    std::printf("%s %s\n", ok ? "saved" : "failed", qPrintable(error));
    return ok ? 0 : 1;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--save-steps" && SavedFileNamed(argv[2]))
        return SaveSteps(*SavedFileNamed(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    TestSettingsPanels t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_settingspanels.moc"
