#include "ui/profiles/ProfileOutput.h"

#include "core/Reason.h"
#include "platform/Fonts.h"
#include "support/DocxText.h"
#include "support/PdfText.h"
#include "support/SmallDisk.h"
#include "support/ui/UiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>
#include <cerrno>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString kIdentity = u"كد آزمودني: 7  -  نام: سارا  -  نام خانوادگي: کريمي  -  سن: 29"_s;

// A stand-alone picture in place of a chart. The line runs to (883, 628), the last pixel of 884 by
// 629, so the image is not blank.
QImage Capture()
{
    QImage image(884, 629, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.drawLine(0, 0, 883, 628);
    return image;
}

// One person's profile. The interpretation holds two lines parted by CR LF, which the document
// must show as two paragraphs.
ProfileOutput::Profile Single(const QString& code = u"7"_s)
{
    ProfileOutput::Profile p;
    p.kind = ProfileChartKind::Raw;
    p.code = code;
    p.identityLine = kIdentity;
    p.savedInterpretation = u"افسردگي: بيمار\r\nاضطراب: سالم"_s;
    return p;
}

// Two people, each with an identity line of their own. The code is that of the second one, and it
// is what the proposed file name uses: Ashvel-22.docx.
ProfileOutput::Profile Pair()
{
    ProfileOutput::Profile p;
    p.kind = ProfileChartKind::Pair;
    p.code = u"22"_s;
    p.firstIdentityLine = u"كد آزمودني اول: 11  -  نام: علي"_s;
    p.secondIdentityLine = u"كد آزمودني دوم: 22  -  نام: رضا"_s;
    return p;
}

// Gives empty bytes for an unreadable file as well as for an empty one, so a comparison with a
// known start catches both.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The desktop has no program for the file.
class NoOpener : public ScriptedDialogs {
public:
    bool openUrl(const QUrl& url) override
    {
        // The base class still records the request, so the tests see the "url" entry although
        // opening fails.
        ScriptedDialogs::openUrl(url);
        return false;
    }
};

// Reduces the record to the order of dialogs, which is what the tests compare first.
QStringList Kinds(const ScriptedDialogs& d)
{
    QStringList k;
    for (const auto& s : d.shown)
        k << s.kind;
    return k;
}

} // namespace

class TstProfileOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void exportSavesOpensAndSays_data();
    void exportSavesOpensAndSays();
    void suggestedNameStaysInDocuments_data();
    void suggestedNameStaysInDocuments();
    void noDocumentsFolder();
    void existingFileReplacedWhole();
    void suffixAdded();
    void failedSaveIsNoSuccess();
    void fullDiskKeepsTheOldFile();
    void openFailureIsTold();
    void printShowsOneSheet();
    void printPair();
    void nullCaptureDoesNothing();
};

void TstProfileOutput::initTestCase()
{
    // Runs once before the tests, so text is laid out with the substituted fonts and from right to
    // left throughout.
    InstallFontSubstitutions();
    QApplication::setLayoutDirection(Qt::RightToLeft);
}

void TstProfileOutput::exportSavesOpensAndSays_data()
{
    QTest::addColumn<bool>("pair");
    QTest::addColumn<QStringList>("texts");
    // The paragraphs after the picture: identity line, a blank one, then the interpretation split
    // at its line end.
    QTest::newRow("single") << false << QStringList { kIdentity, QString(), u"افسردگي: بيمار"_s, u"اضطراب: سالم"_s };
    QTest::newRow("pair") << true << QStringList { Pair().firstIdentityLine, QString(), Pair().secondIdentityLine };
}

void TstProfileOutput::exportSavesOpensAndSays()
{
    QFETCH(bool, pair);
    QFETCH(QStringList, texts);
    TestFolder folder;
    QTemporaryDir out;
    ScriptedDialogs dialogs;
    const QString path = out.filePath(u"Ashvel-x.docx"_s);
    // The queued path is what the save dialog will hand back.
    dialogs.files.enqueue(path);
    QWidget owner;
    QVERIFY(ProfileOutput::exportToWord(&owner, Capture(), pair ? Pair() : Single()));

    // The order matters: ask for the name, say that it was saved, and only then open it.
    QCOMPARE(Kinds(dialogs), (QStringList { u"save"_s, u"message"_s, u"url"_s }));
    // For a save dialog the recorded text is the proposed path, here in the documents folder with
    // the profile's code in the name.
    QCOMPARE(dialogs.shown[0].text,
        QDir(ProfileOutput::documentsFolder()).filePath(pair ? u"Ashvel-22.docx"_s : u"Ashvel-7.docx"_s));
    QCOMPARE(dialogs.shown[1].text, ProfileOutput::savedText(path));
    QVERIFY(dialogs.shown[1].text.contains(path));
    QCOMPARE(dialogs.shown[2].text, QUrl::fromLocalFile(path).toString());
    // The picture stands between two empty paragraphs, so the identity line is at index 3;
    // existingFileReplacedWhole() relies on that.
    QCOMPARE(DocxFileParagraphs(path), QStringList({ QString(), u"[picture]"_s, QString() }) + texts);
    // The wait cursor must be taken back; failedSaveIsNoSuccess() asks the same of the failing
    // path.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TstProfileOutput::suggestedNameStaysInDocuments_data()
{
    QTest::addColumn<QString>("code");
    // The code becomes part of a file name, so separators and folder steps in it must not move the
    // proposal elsewhere.
    QTest::newRow("folder steps") << u"../../../tmp/evil"_s;
    QTest::newRow("absolute") << u"/etc/passwd"_s;
    QTest::newRow("backslashes") << u"..\\..\\x"_s;
}

void TstProfileOutput::suggestedNameStaysInDocuments()
{
    QFETCH(QString, code);
    ScriptedDialogs dialogs; // the user cancels: nothing but the dialog
    QWidget owner;
    QVERIFY(!ProfileOutput::exportToWord(&owner, Capture(), Single(code)));
    QCOMPARE(Kinds(dialogs), QStringList { u"save"_s });
    const QFileInfo suggested(dialogs.shown[0].text);
    // Compared as absolute paths, so a ".." left in the proposal would show as a different folder.
    QCOMPARE(suggested.absolutePath(), QDir(ProfileOutput::documentsFolder()).absolutePath());
    QVERIFY(suggested.fileName().startsWith(u"Ashvel-"_s));
    QVERIFY(suggested.fileName().endsWith(u".docx"_s));
}

// A desktop without a Documents folder, the program started from its own folder: the
// dialog proposes the documents folder made for it, never the program folder.
void TstProfileOutput::noDocumentsFolder()
{
    TestFolder folder;
    QTemporaryDir home;
    // The new home is an empty temporary folder, so a Documents folder found in it below must have
    // been made during the call.
    OtherHome other(home.path());
    StartedFrom programFolder(folder.path());
    ScriptedDialogs dialogs; // the user cancels
    QWidget owner;
    QVERIFY(!ProfileOutput::exportToWord(&owner, Capture(), Single()));
    QCOMPARE(Kinds(dialogs), QStringList { u"save"_s });
    const QFileInfo suggested(dialogs.shown[0].text);
    QCOMPARE(suggested.absolutePath(), QDir(home.path()).filePath(u"Documents"_s));
    QVERIFY(QFileInfo(suggested.absolutePath()).isDir());
    QCOMPARE(suggested.fileName(), u"Ashvel-7.docx"_s);
}

// The save dialog asked before it handed over an existing name; the old file is
// replaced only by the whole new document.
void TstProfileOutput::existingFileReplacedWhole()
{
    QTemporaryDir out;
    const QString path = out.filePath(u"old.docx"_s);
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older document");
    old.close();
    ScriptedDialogs dialogs;
    dialogs.files.enqueue(path);
    QWidget owner;
    QVERIFY(ProfileOutput::exportToWord(&owner, Capture(), Single()));
    // A .docx file is a ZIP archive, and those start with "PK".
    QVERIFY(Read(path).startsWith("PK"));
    // value() gives an empty string when there are too few paragraphs, so a short document fails
    // the comparison instead of stopping the program.
    QCOMPARE(DocxFileParagraphs(path).value(3), kIdentity);
    // Hidden files are listed too, so a temporary file left over from saving would be noticed.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"old.docx"_s });
}

void TstProfileOutput::suffixAdded()
{
    QTemporaryDir out;
    ScriptedDialogs dialogs;
    dialogs.files.enqueue(out.filePath(u"report"_s));
    QWidget owner;
    QVERIFY(ProfileOutput::exportToWord(&owner, Capture(), Single()));
    QVERIFY(QFile::exists(out.filePath(u"report.docx"_s)));

    // A name whose ".docx" form exists: asked first; No keeps the old file.
    const QByteArray before = Read(out.filePath(u"report.docx"_s));
    // Empties the record, so that the second export is judged on its own dialogs.
    dialogs.clear();
    dialogs.files.enqueue(out.filePath(u"report"_s));
    dialogs.buttons.enqueue(QMessageBox::No);
    QVERIFY(!ProfileOutput::exportToWord(&owner, Capture(), Single()));
    // Here the message is the question about overwriting; after No there is no saved message and
    // nothing is opened.
    QCOMPARE(Kinds(dialogs), (QStringList { u"save"_s, u"message"_s }));
    QCOMPARE(Read(out.filePath(u"report.docx"_s)), before);
}

void TstProfileOutput::failedSaveIsNoSuccess()
{
    QTemporaryDir out;
    QDir(out.path()).mkdir(u"locked"_s);
    ReadOnlyPath locked(out.filePath(u"locked"_s));
    // Some accounts, root for one, may write despite the permissions; the failure could not be
    // brought about then.
    if (!locked.ok())
        QSKIP("this system cannot make a folder read-only");
    const QString path = out.filePath(u"locked/Ashvel-7.docx"_s);
    ScriptedDialogs dialogs;
    dialogs.files.enqueue(path);
    QWidget owner;
    QVERIFY(!ProfileOutput::exportToWord(&owner, Capture(), Single()));
    QCOMPARE(Kinds(dialogs), (QStringList { u"save"_s, u"message"_s }));
    // The box must say that saving failed and must not also contain the words for success.
    QVERIFY(dialogs.shown[1].text.contains(u"ذخيره نشد"_s));
    QVERIFY(!dialogs.shown[1].text.contains(u"ساخته شد"_s));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// The disk fills up part-way through the document: the file it was to replace is
// left byte for byte, nothing beside it, and the box says so in Persian, then why.
void TstProfileOutput::fullDiskKeepsTheOldFile()
{
    SmallDisk disk(64 * 1024);
    if (!disk.ok())
        QSKIP("no tmpfs can be mounted here");
    const QString path = disk.file(u"Ashvel-7.docx"_s);
    const QByteArray old = "PK an older document " + QByteArray(4000, 'o');
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    }
    // A picture that does not compress: its document is larger than the disk.
    QImage noise(884, 629, QImage::Format_RGB32);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    ScriptedDialogs dialogs;
    dialogs.files.enqueue(path);
    QWidget owner;
    QVERIFY(!ProfileOutput::exportToWord(&owner, noise, Single()));
    QCOMPARE(Read(path), old);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList { u"Ashvel-7.docx"_s });
    QCOMPARE(Kinds(dialogs), (QStringList { u"save"_s, u"message"_s }));
    const QString text = dialogs.shown[1].text;
    QVERIFY2(text.startsWith(u"فايل Word در «"_s), qPrintable(text));
    QVERIFY2(text.indexOf(Reason::systemCause(ENOSPC)) > text.indexOf(u"ذخيره نشد"_s), qPrintable(text));
    QVERIFY(!text.contains(u"ساخته شد"_s));
}

void TstProfileOutput::openFailureIsTold()
{
    QTemporaryDir out;
    NoOpener dialogs;
    dialogs.files.enqueue(out.filePath(u"a.docx"_s));
    QWidget owner;
    // Still true: the document was saved, and failing to open it is only reported in an extra box.
    QVERIFY(ProfileOutput::exportToWord(&owner, Capture(), Single()));
    QCOMPARE(Kinds(dialogs), (QStringList { u"save"_s, u"message"_s, u"url"_s, u"message"_s }));
    QVERIFY(dialogs.shown[3].text.contains(u"باز کردن"_s));
    QVERIFY(QFile::exists(out.filePath(u"a.docx"_s)));
}

void TstProfileOutput::printShowsOneSheet()
{
    TestFolder folder;
    // Code 7 matches Single(). Marital status, education and date are not in that profile, so
    // finding them on the sheet shows that they were read from this row.
    folder.exec(u"DBAshvel.mdb"_s,
        u"INSERT INTO IDE (Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\", \"Date\") "
        "VALUES ('7', 'سارا', 'کريمي', 'زن', '29', 'مجرد', 'ديپلم', 'C', '1403/02/01')"_s);
    // Name, address and telephone of the centre, expected on the sheet as well.
    folder.exec(u"Theme.skn"_s, u"UPDATE Theme SET Name = 'مرکز نمونه', Adress = 'شيراز', T1 = '071-1234'"_s);
    ScriptedDialogs dialogs;
    QWidget owner;
    QVERIFY(ProfileOutput::printSheet(&owner, Capture(), Single()));
    QCOMPARE(Kinds(dialogs), QStringList { u"preview"_s });
    QTemporaryDir out;
    const QString pdf = out.filePath(u"sheet.pdf"_s);
    QVERIFY(dialogs.renderPreviewToPdf(0, pdf));
    // A second page turn renders the same sheet again.
    QVERIFY(dialogs.renderPreviewToPdf(0, out.filePath(u"again.pdf"_s)));
    const QStringList pages = PdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    for (const QString& text : { u"مرکز نمونه"_s, u"شيراز"_s, u"071-1234"_s, u"سارا"_s, u"کريمي"_s, u"مجرد"_s,
             u"ديپلم"_s, u"1403/02/01"_s, u"افسردگي"_s, u"سالم"_s })
        QVERIFY2(pages[0].contains(FoldPersian(text)), qPrintable(text + u" not in "_s + pages[0]));
    // Rendering must leave the sheet's data as it was, so a second pass gives the same text.
    QCOMPARE(PdfPages(out.filePath(u"again.pdf"_s)), pages);
}

void TstProfileOutput::printPair()
{
    TestFolder folder;
    ScriptedDialogs dialogs;
    QWidget owner;
    QVERIFY(ProfileOutput::printSheet(&owner, Capture(), Pair()));
    QTemporaryDir out;
    QVERIFY(dialogs.renderPreviewToPdf(0, out.filePath(u"pair.pdf"_s)));
    const QStringList pages = PdfPages(out.filePath(u"pair.pdf"_s));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(FoldPersian(u"علي"_s)));
    QVERIFY(pages[0].contains(FoldPersian(u"رضا"_s)));
    // The education label belongs to the single sheet; a pair shows names but not this field.
    QVERIFY(!pages[0].contains(FoldPersian(u"تحصيلات"_s)));
}

void TstProfileOutput::nullCaptureDoesNothing()
{
    ScriptedDialogs dialogs;
    QWidget owner;
    // A null image is turned down before a dialog appears, so the user is not asked for a file
    // name in vain.
    QVERIFY(!ProfileOutput::printSheet(&owner, QImage(), Single()));
    QVERIFY(!ProfileOutput::exportToWord(&owner, QImage(), Single()));
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_MAIN(TstProfileOutput)
#include "tst_profileoutput.moc"
