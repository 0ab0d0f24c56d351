#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/zip/Zip.h"
#include "services/Unzip.h"
#include "support/TestSupport.h"
#include "support/UndecodableEntry.h"

namespace {
// Creates the folders on the way and replaces an existing file. An invalid time leaves the
// modification time as the write made it. A failure to open ends the whole run through qFatal.
void WriteFile(const QString& path, const QByteArray& bytes, const QDateTime& time = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    // The bytes must reach the file before its time is set, or the write at closing would set the
    // time to now.
    f.flush();
    if (time.isValid())
        f.setFileTime(time, QFileDevice::FileModificationTime);
}

// An archive made by the real zip tool from the files under folder.
QString Zip(const QString& folder, const QString& archive, const QStringList& extra = {})
{
    // zip runs inside the folder and is given ".", so entry names are relative to it: "sub/b.bin",
    // not "src/sub/b.bin". The archive should lie outside that folder, or it could be taken into
    // itself.
    QProcess p;
    p.setWorkingDirectory(folder);
    // -r descends into subfolders, and -X leaves out extra fields, so an entry's data follows its
    // name directly in the file. Further options such as -P go before the archive name.
    p.start("zip", QStringList { "-q", "-r", "-X" } + extra + QStringList { archive, "." });
    // waitForFinished gives up after 30 seconds by default and also returns false when zip cannot
    // be started; both end the run here.
    if (!p.waitForFinished() || p.exitCode() != 0)
        qFatal("zip failed: %s", p.readAllStandardError().constData());
    return archive;
}

// The CRC-32 that zip uses, computed bit by bit without a table. The inner expression turns the
// lowest bit into a mask of all ones or all zeros, so the polynomial is applied only when that bit
// is set. Empty data gives 0.
quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char ch : data) {
        // Without the cast a byte above 0x7f could be sign-extended and would change the upper 24
        // bits as well.
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip stores numbers with the low byte first: 0x0314 is written as 14 03.
void Put16(QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
// The low half goes first, so 0x04034b50 becomes 50 4b 03 04, the "PK" signature at the start of
// an entry.
void Put32(QByteArray& b, quint32 v)
{
    Put16(b, quint16(v & 0xffff));
    Put16(b, quint16(v >> 16));
}

// A stored archive with the names as given, which no well-behaved tool writes;
// mode: the Unix mode of each entry (0: a plain file).
QByteArray Crafted(const QList<std::tuple<QByteArray, QByteArray, quint32>>& entries)
{
    // Entries and directory grow side by side and are joined at the end, because the directory
    // must follow the last entry.
    QByteArray local, central;
    for (const auto& [name, data, mode] : entries) {
        // Taken before the entry is appended, so it points at the entry's own header.
        const quint32 offset = quint32(local.size());
        const quint32 crc = Crc32(data);
        QByteArray head;
        Put32(head, 0x04034b50);
        Put16(head, 20);
        Put16(head, 0);
        Put16(head, 0); // stored
        Put16(head, 0);
        // The packed date 0x21 is 1 January 1980: year 0 after 1980, month 1 shifted left by 5,
        // day 1. A plain 0 would mean month 0 and day 0.
        Put16(head, 0x21);
        Put32(head, crc);
        // The packed and the unpacked size are equal because the data is stored without
        // compression.
        Put32(head, quint32(data.size()));
        Put32(head, quint32(data.size()));
        Put16(head, quint16(name.size()));
        Put16(head, 0);
        local += head + name + data;
        Put32(central, 0x02014b50);
        // The high byte 3 tells a reader that the upper half of the external attributes holds a
        // Unix mode. Without it the symbolic link entry would not be recognizable as a link.
        Put16(central, 0x0314); // made on Unix
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, quint32(data.size()));
        Put32(central, quint32(data.size()));
        Put16(central, quint16(name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        // The mode fills the upper 16 bits: 0100644 is 0x81a4 and gives 0x81a40000.
        Put32(central, (mode ? mode : 0100644u) << 16);
        Put32(central, offset);
        central += name;
    }
    QByteArray end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    // The count appears twice, once for this disk and once for the whole archive; with a single
    // disk both are the same.
    Put16(end, quint16(entries.size()));
    Put16(end, quint16(entries.size()));
    Put32(end, quint32(central.size()));
    // The directory starts right behind the entries, so its offset is their total size.
    Put32(end, quint32(local.size()));
    Put16(end, 0);
    return local + central + end;
}

// Lists the files below root by relative path, sorted by name within each folder. Folders appear
// only through the files in them, so an empty one leaves no trace, and a root that does not exist
// gives an empty list.
QStringList Files(const QString& root)
{
    QStringList out;
    QDir dir(root);
    // The System flag brings in links whose target does not exist, which would otherwise go
    // unnoticed.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        // A link to a folder is listed by its name and not entered, so files outside root never
        // show up as if they were inside.
        if (fi.isDir() && !fi.isSymLink()) {
            for (const QString& sub : Files(fi.absoluteFilePath()))
                out << fi.fileName() + u'/' + sub;
        } else {
            out << fi.fileName();
        }
    }
    return out;
}

// The options a row sets, and the time of an a.txt already in the folder (none when invalid).
struct Options {
    bool honorDirectories = true;
    bool spaceToUnderScore = false;
    bool convertCrToCrLf = false;
    bool extractNewer = false;
    bool extractOnlyNewer = false;
    QDateTime existingA = QDateTime();
};

// A fresh folder with a three-file archive. It is deleted together with the object, so the paths
// are good only as long as the Sample lives.
struct Sample {
    QTemporaryDir dir;
    QString archive;
    Sample()
    {
        // Zip keeps times in steps of two seconds, so a time with zero seconds survives the round
        // trip unchanged.
        const QDateTime when(QDate(2024, 3, 5), QTime(7, 9));
        WriteFile(dir.filePath("src/a.txt"), "alpha\nbeta\n", when);
        // 70000 bytes are more than one piece of 64 KiB, so extracting this file takes at least
        // two.
        WriteFile(dir.filePath("src/sub/b.bin"), QByteArray(70000, '\x7f'), when);
        WriteFile(dir.filePath("src/with space.txt"), "s", when);
        archive = Zip(dir.filePath("src"), dir.filePath("sample.zip"));
    }
    // The folder is only named here, not created, so its existence after a call shows whether
    // anything was extracted.
    QString out(const QString& name = {}) const { return dir.filePath("out/" + name); }
};
}

Q_DECLARE_METATYPE(Options)

class TestUnzip : public QObject {
    Q_OBJECT
private slots:
    void extractsWhatZipMade();
    void testsWithoutWriting();
    void listsInColumns();
    void options_data();
    void options();
    void overwritePrompts();
    void largeEntriesAreStreamed();
    void lineEndsAcrossPieces();
    void passwordPrompts();
    void passwordDeclinedIsNotAskedAgain();
    void refusesEntriesLeavingTheFolder_data();
    void refusesEntriesLeavingTheFolder();
    void doesNotFollowALinkOnTheWay();
    void undecodableEntryIsRefusedUnasked();
    void archivesThatCannotBeRead_data();
    void archivesThatCannotBeRead();
    void numericOptionsBeyond16Bits();
    void extractListOutsideItsTwoValues_data();
    void extractListOutsideItsTwoValues();
    void outputIsStreamed();
    void outputHoldsNothingOfAWrongPassword();
};

void TestUnzip::extractsWhatZipMade()
{
    Sample s;
    CGUnzipFiles u;
    // Level 0 reports every entry, which the check of the "inflating" line needs.
    u.MessageLevel = 0;
    QCOMPARE(u.Unzip(s.archive, s.out()), UnzipCode::Ok);
    QCOMPARE(Files(s.out()), (QStringList { "a.txt", "sub/b.bin", "with space.txt" }));
    QCOMPARE(ReadAll(s.out("sub/b.bin")), QByteArray(70000, '\x7f'));
    QCOMPARE(QFileInfo(s.out("a.txt")).lastModified(), QDateTime(QDate(2024, 3, 5), QTime(7, 9)));
    QVERIFY(u.GetLastMessage().contains("  inflating: sub/b.bin\r\n"));
    // The default level says nothing when all goes well.
    CGUnzipFiles quiet;
    QCOMPARE(quiet.Unzip(s.archive, s.dir.filePath("quiet")), UnzipCode::Ok);
    QCOMPARE(quiet.GetLastMessage(), QString());
}

void TestUnzip::testsWithoutWriting()
{
    Sample s;
    CGUnzipFiles u;
    u.TestZip = true;
    u.MessageLevel = 0;
    QCOMPARE(u.Unzip(s.archive, s.out()), UnzipCode::Ok);
    // A test run must not even create the target folder.
    QVERIFY(!QFileInfo::exists(s.out()));
    QVERIFY(u.GetLastMessage().contains("No errors detected in compressed data of " + s.archive));
    // A flipped byte inside the compressed data is found.
    QByteArray bytes = ReadAll(s.archive);
    // The first match is the name in the entry's own header. The name has 9 characters and no
    // extra field follows, so an offset of 20 lands 11 bytes into the compressed data.
    const int at = bytes.indexOf("sub/b.bin") + 20;
    // An XOR with a value other than 0 is sure to change the byte, whatever it was.
    bytes[at] = char(bytes[at] ^ 0x55);
    WriteFile(s.dir.filePath("bad.zip"), bytes);
    QCOMPARE(u.Unzip(s.dir.filePath("bad.zip")), UnzipCode::Error);
    QVERIFY(u.GetLastMessage().contains("sub/b.bin is damaged"));
}

void TestUnzip::listsInColumns()
{
    Sample s;
    CGUnzipFiles u;
    u.ExtractList = 1;
    QCOMPARE(u.Unzip(s.archive, s.out()), UnzipCode::Ok);
    QVERIFY(!QFileInfo::exists(s.out()));
    const QStringList lines = CodeModule::listing().split("\r\n");
    // With n entries there are n + 1 lines ending in CR LF, and split adds an empty string after
    // the last of them. zip -r also stores an entry for the folder sub/, so the archive holds more
    // than the three files.
    QCOMPARE(lines.size(), 1 + CodeModule::listCount() + 1); // header, entries, the end of the last line
    QCOMPARE(lines.first(), QString("Filename:").leftJustified(52) + "Size     Date     Time      ");
    // Each line is 50 characters of name, 7 of right-aligned size and 23 for the date and time, 80
    // in all. The header reaches the same width as 52 + 28.
    QVERIFY(lines.contains(QString("sub/b.bin").leftJustified(50) + "  70000  03/05/24   7:09      "));
    QVERIFY(lines.contains(QString("a.txt").leftJustified(50) + "     11  03/05/24   7:09      "));
    for (const QString& l : lines.mid(0, lines.size() - 1))
        QCOMPARE(l.size(), 80);
    // The listing goes to CodeModule alone and leaves the message empty.
    QCOMPARE(u.GetLastMessage(), QString());
}

void TestUnzip::options_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QByteArray>("aText"); // a.txt afterwards
    const QDateTime older(QDate(2020, 1, 1), QTime(0, 0)), newer(QDate(2025, 1, 1), QTime(0, 0));
    QTest::newRow("no folders") << Options { .honorDirectories = false }
                                << QStringList { "a.txt", "b.bin", "with space.txt" } << QByteArray("alpha\nbeta\n");
    QTest::newRow("spaces to underscores")
        << Options { .spaceToUnderScore = true } << QStringList { "a.txt", "sub/b.bin", "with_space.txt" }
        << QByteArray("alpha\nbeta\n");
    QTest::newRow("CR LF") << Options { .convertCrToCrLf = true }
                           << QStringList { "a.txt", "sub/b.bin", "with space.txt" } << QByteArray("alpha\r\nbeta\r\n");
    QTest::newRow("only existing, newer") << Options { .extractNewer = true, .existingA = older }
                                          << QStringList { "a.txt" } << QByteArray("alpha\nbeta\n");
    QTest::newRow("newer and new") << Options { .extractOnlyNewer = true, .existingA = older }
                                   << QStringList { "a.txt", "sub/b.bin", "with space.txt" }
                                   << QByteArray("alpha\nbeta\n");
    QTest::newRow("update keeps a newer file")
        << Options { .extractOnlyNewer = true, .existingA = newer }
        << QStringList { "a.txt", "sub/b.bin", "with space.txt" } << QByteArray("mine");
}

void TestUnzip::options()
{
    QFETCH(Options, options);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, aText);
    Sample s;
    CGUnzipFiles u;
    u.HonorDirectories = options.honorDirectories;
    u.SpaceToUnderScore = options.spaceToUnderScore;
    u.ConvertCRtoCRLF = options.convertCrToCrLf;
    u.ExtractNewer = options.extractNewer;
    u.ExtractOnlyNewer = options.extractOnlyNewer;
    if (options.existingA.isValid())
        WriteFile(s.out("a.txt"), "mine", options.existingA);
    QCOMPARE(u.Unzip(s.archive, s.out()), UnzipCode::Ok);
    QCOMPARE(Files(s.out()), files);
    QCOMPARE(ReadAll(s.out("a.txt")), aText);
}

void TestUnzip::largeEntriesAreStreamed()
{
    // Larger than the cap of a whole-entry read.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("src"));
    const qint64 size = 300LL * 1024 * 1024 + 12345;
    {
        // The inner block closes the file before zip reads it.
        QFile f(dir.filePath("src/big.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size)); // sparse: zeros that cost no disk
    }
    const QString archive = Zip(dir.filePath("src"), dir.filePath("big.zip"));
    QFile::remove(dir.filePath("src/big.bin"));
    CGUnzipFiles u;
    u.ExtractList = 1;
    QCOMPARE(u.Unzip(archive, dir.filePath("out")), UnzipCode::Ok);
    // The size column is seven characters wide, so only the last seven digits are looked for:
    // 4585145 out of 314585145.
    QVERIFY(CodeModule::listing().contains(QString::number(size).right(7)));
    // Listing has to be switched off again, since the options stay as they are between calls.
    u.ExtractList = 0;
    u.TestZip = true; // every byte inflated and checked, none written
    QCOMPARE(u.Unzip(), UnzipCode::Ok);
}

void TestUnzip::lineEndsAcrossPieces()
{
    QTemporaryDir dir;
    QByteArray text(65535, 'x');
    text += "\r\n"; // CR ends the first piece of 64 KiB, LF begins the next
    text += "a\nb";
    WriteFile(dir.filePath("src/t.txt"), text);
    const QString archive = Zip(dir.filePath("src"), dir.filePath("t.zip"));
    CGUnzipFiles u;
    u.ConvertCRtoCRLF = true;
    QCOMPARE(u.Unzip(archive, dir.filePath("out")), UnzipCode::Ok);
    // The CR LF split between two pieces stays as it is, while the bare LF after "a" gets a CR. A
    // converter that forgot the last byte of the previous piece would write CR CR LF here.
    QCOMPARE(ReadAll(dir.filePath("out/t.txt")), QByteArray(65535, 'x') + "\r\na\r\nb");
}

void TestUnzip::overwritePrompts()
{
    Sample s;
    for (const char* n : { "a.txt", "sub/b.bin", "with space.txt" })
        WriteFile(s.out(n), "old");
    QStringList asked;
    // One answer for each of the three files. The prompt must not be called a fourth time, since
    // takeFirst needs a list that is not empty.
    QList<int> answers { UnzipReplace::No, UnzipReplace::Yes, UnzipReplace::None };
    CGUnzipFiles u;
    u.OverWriteFiles = false;
    u.PromptOverwrite = true;
    u.prompts.replace = [&](const QString& name) {
        // Only the file name is kept, so the checks below have to turn "b.bin" back into
        // "sub/b.bin".
        asked << QFileInfo(name).fileName();
        return answers.takeFirst();
    };
    // Files that were kept make the result a Warning instead of Ok.
    QCOMPARE(u.Unzip(s.archive, s.out()), UnzipCode::Warning);
    QCOMPARE(asked.size(), 3);
    // zip stores files in the order in which the folder returns them, which is not fixed, so the
    // checks go by the order of the prompts.
    const QStringList order = asked;
    // The first asked stays, the second is replaced, the third (no to all) stays.
    QCOMPARE(ReadAll(s.out(order[0] == "b.bin" ? "sub/b.bin" : order[0])), QByteArray("old"));
    QVERIFY(ReadAll(s.out(order[1] == "b.bin" ? "sub/b.bin" : order[1])) != QByteArray("old"));
    QCOMPARE(ReadAll(s.out(order[2] == "b.bin" ? "sub/b.bin" : order[2])), QByteArray("old"));
    // Without a prompt, an existing file is kept.
    CGUnzipFiles keep;
    keep.OverWriteFiles = false;
    WriteFile(s.out("a.txt"), "old");
    QCOMPARE(keep.Unzip(s.archive, s.out()), UnzipCode::Warning);
    QCOMPARE(ReadAll(s.out("a.txt")), QByteArray("old"));
}

void TestUnzip::passwordPrompts()
{
    Sample s;
    const QString archive = Zip(s.dir.filePath("src"), s.dir.filePath("locked.zip"), { "-P", "secret" });
    QStringList answers { "wrong", "also wrong", "secret" };
    int asked = 0;
    CGUnzipFiles u;
    // The callback returns the password to try next. A wrong one leads to another call, and an
    // empty string means that the user gives up.
    u.prompts.password = [&] {
        ++asked;
        return answers.takeFirst();
    };
    QCOMPARE(u.Unzip(archive, s.out()), UnzipCode::Ok);
    QCOMPARE(asked, 3); // asked again until right, then the right one serves every entry
    QCOMPARE(ReadAll(s.out("a.txt")), QByteArray("alpha\nbeta\n"));
    QCOMPARE(ReadAll(s.out("sub/b.bin")), QByteArray(70000, '\x7f'));
    // A very long answer is no problem: the buffer is as long as the answer.
    CGUnzipFiles longer;
    int n = 0;
    // The first call answers with 5000 characters, and the second declines, which ends the
    // questions.
    longer.prompts.password = [&n]() -> QString { return ++n == 1 ? QString(5000, u'x') : QString(); };
    QCOMPARE(longer.Unzip(archive, s.dir.filePath("out2")), UnzipCode::BadPassword);
}

void TestUnzip::passwordDeclinedIsNotAskedAgain()
{
    Sample s;
    const QString archive = Zip(s.dir.filePath("src"), s.dir.filePath("locked.zip"), { "-P", "secret" });
    int asked = 0;
    CGUnzipFiles u;
    u.MessageLevel = 1;
    u.prompts.password = [&] {
        ++asked;
        return QString();
    };
    // Declining once counts for all the remaining entries of this call; asking again for each one
    // would raise the counter above 1.
    QCOMPARE(u.Unzip(archive, s.out()), UnzipCode::BadPassword);
    QCOMPARE(asked, 1);
    QVERIFY(!QFileInfo::exists(s.out("a.txt")));
    QVERIFY(!QFileInfo::exists(s.out("sub/b.bin")));
    QVERIFY(u.GetLastMessage().contains("incorrect password"));
    // A new extraction asks again.
    QCOMPARE(u.Unzip(), UnzipCode::BadPassword);
    QCOMPARE(asked, 2);
}

// Each row gives an entry name as it stands in the archive, its Unix mode and the place where a
// careless extraction would put it.
void TestUnzip::refusesEntriesLeavingTheFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<QString>("outside"); // where the entry would land, relative to the test folder
    QTest::newRow("parent step") << QByteArray("../evil.txt") << 0u << "evil.txt";
    QTest::newRow("deeper parent step") << QByteArray("ok/../../evil.txt") << 0u << "evil.txt";
    QTest::newRow("absolute") << QByteArray("/tmp/ashvel-unzip-evil.txt") << 0u << "/tmp/ashvel-unzip-evil.txt";
    // On Unix a backslash is an ordinary character, so the file would land inside out under that
    // odd name. It is refused all the same.
    QTest::newRow("backslash") << QByteArray("..\\evil.txt") << 0u << "out/..\\evil.txt";
    // 0120777 marks a symbolic link, whose data is the path it points to.
    QTest::newRow("symbolic link") << QByteArray("link") << 0120777u << "out/link";
}

void TestUnzip::refusesEntriesLeavingTheFolder()
{
    QFETCH(QByteArray, name);
    QFETCH(quint32, mode);
    QFETCH(QString, outside);
    QTemporaryDir dir;
    const QString archive = dir.filePath("evil.zip");
    WriteFile(archive, Crafted({ { "good.txt", "fine", 0 }, { name, mode ? QByteArray("/etc") : "gotcha", mode } }));
    CGUnzipFiles u;
    QCOMPARE(u.Unzip(archive, dir.filePath("out")), UnzipCode::Warning);
    QCOMPARE(ReadAll(dir.filePath("out/good.txt")), QByteArray("fine"));
    const QString landed = QDir(dir.path()).absoluteFilePath(outside);
    QVERIFY(!QFileInfo::exists(landed) && !QFileInfo(landed).isSymLink());
    QCOMPARE(Files(dir.filePath("out")), QStringList { "good.txt" });
    QVERIFY(u.GetLastMessage().contains("refusing"));
}

// An entry encrypted by a method that cannot be decoded is refused without asking for
// a password that could not open it; the others are extracted.
void TestUnzip::undecodableEntryIsRefusedUnasked()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("locked.zip");
    WriteFile(archive,
        WithUndecodableEntry(Crafted({ { "good.txt", "fine", 0 }, { "locked.txt", "secret", 0 } }), "locked.txt"));
    int asked = 0;
    CGUnzipFiles u;
    u.prompts.password = [&] {
        ++asked;
        return QStringLiteral("secret");
    };
    QCOMPARE(u.Unzip(archive, dir.filePath("out")), UnzipCode::Error);
    QCOMPARE(asked, 0);
    QCOMPARE(Files(dir.filePath("out")), QStringList { "good.txt" });
    QVERIFY(u.GetLastMessage().contains("locked.txt is encrypted by a method that cannot be decoded"));
    u.TestZip = true;
    QCOMPARE(u.Unzip(archive, dir.filePath("tested")), UnzipCode::Error);
    QCOMPARE(asked, 0);
}

void TestUnzip::doesNotFollowALinkOnTheWay()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("out"));
    QDir().mkpath(dir.filePath("elsewhere"));
    // The folder sub leads out of the target, so sub/x.txt would end up in elsewhere if the link
    // were followed.
    QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("out/sub")));
    QVERIFY(QFile::link(dir.filePath("elsewhere/target.txt"), dir.filePath("out/top.txt")));
    WriteFile(dir.filePath("evil.zip"), Crafted({ { "sub/x.txt", "through", 0 }, { "top.txt", "top", 0 } }));
    CGUnzipFiles u;
    // The entry behind the linked folder gives the Disk code, yet top.txt, which comes after it,
    // is still extracted.
    QCOMPARE(u.Unzip(dir.filePath("evil.zip"), dir.filePath("out")), UnzipCode::Disk);
    QCOMPARE(Files(dir.filePath("elsewhere")), QStringList());
    // The link lying where a file goes is replaced by the file, not written through.
    QCOMPARE(ReadAll(dir.filePath("out/top.txt")), QByteArray("top"));
    QVERIFY(!QFileInfo(dir.filePath("out/top.txt")).isSymLink());
}

void TestUnzip::archivesThatCannotBeRead_data()
{
    QTest::addColumn<QString>("name"); // "": none given
    QTest::addColumn<QByteArray>("contents"); // null: no such file
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << "none.zip" << QByteArray() << UnzipCode::NoZip;
    QTest::newRow("not a zip") << "text.zip" << QByteArray("hello") << UnzipCode::NoZip;
    QTest::newRow("no name") << "" << QByteArray() << UnzipCode::Param;
}

void TestUnzip::archivesThatCannotBeRead()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, contents);
    QFETCH(int, code);
    QTemporaryDir dir;
    if (!contents.isNull())
        WriteFile(dir.filePath(name), contents);
    CGUnzipFiles u;
    QCOMPARE(u.Unzip(name.isEmpty() ? QString() : dir.filePath(name), dir.filePath("out")), code);
    QVERIFY(!u.GetLastMessage().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));
}

void TestUnzip::numericOptionsBeyond16Bits()
{
    Sample s;
    CGUnzipFiles u;
    // 32768 is one above the largest signed 16-bit number. The call then returns -1 and leaves the
    // details in lastFailure() instead of using an UnzipCode.
    u.MessageLevel = 32768;
    QCOMPARE(u.Unzip(s.archive, s.out()), -1);
    QVERIFY(u.lastFailure().has_value());
    QCOMPARE(u.lastFailure()->number, 6);
    QCOMPARE(u.lastFailure()->source, QString("CGUnZipFiles::Unzip"));
    QVERIFY(!QFileInfo::exists(s.out()));
    // -32768 is the lowest value that still fits. The next call takes over the archive and folder
    // from the refused one and clears the recorded failure.
    u.MessageLevel = -32768;
    QCOMPARE(u.Unzip(), UnzipCode::Ok);
    QVERIFY(!u.lastFailure().has_value());
}

void TestUnzip::extractListOutsideItsTwoValues_data()
{
    // These values fit into 16 bits, so they are refused with the ordinary Param code and no
    // lastFailure(). Only 0 and 1 are accepted.
    QTest::addColumn<int>("value");
    QTest::newRow("2") << 2;
    QTest::newRow("-1") << -1;
    QTest::newRow("16-bit top") << 32767;
    QTest::newRow("16-bit bottom") << -32768;
}

void TestUnzip::extractListOutsideItsTwoValues()
{
    QFETCH(int, value);
    Sample s;
    CGUnzipFiles u;
    u.ExtractList = value;
    QCOMPARE(u.Unzip(s.archive, s.out()), UnzipCode::Param);
    QVERIFY(!u.lastFailure().has_value());
    QVERIFY(u.GetLastMessage().contains(QString("ExtractList %1").arg(value)));
    QVERIFY(!QFileInfo::exists(s.out()));
    // The count is shared by the whole process, so it must be 0 here even though earlier tests
    // have listed archives.
    QCOMPARE(CodeModule::listCount(), 0);
    // Each of the other modes refuses it alike.
    u.TestZip = true;
    QCOMPARE(u.Unzip(), UnzipCode::Param);
    u.TestZip = false;
    u.WriteToStdOut = true;
    qint64 written = 0;
    u.output = [&written](const char*, qint64 n) {
        written += n;
        return true;
    };
    QCOMPARE(u.Unzip(), UnzipCode::Param);
    QCOMPARE(written, 0);
}

namespace {
// The highest resident memory of this process so far, in KiB on Linux; the zip child is not
// included. The value never falls, so a difference shows only growth beyond the earlier peak.
long PeakKiB()
{
    struct rusage r;
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}
}

void TestUnzip::outputIsStreamed()
{
    // A small archive holding a large entry that compresses to almost nothing.
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("src"));
    const qint64 size = 256LL * 1024 * 1024 + 4321;
    {
        QFile f(dir.filePath("src/big.bin"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size)); // sparse: zeros that cost no disk
    }
    WriteFile(dir.filePath("src/small.txt"), "alpha\nbeta\n");
    const QString archive = Zip(dir.filePath("src"), dir.filePath("big.zip"));
    QFile::remove(dir.filePath("src/big.bin"));
    // Makes sure that the zeros really were compressed, so that a small input stands against a
    // large output.
    QVERIFY(QFileInfo(archive).size() < 2 * 1024 * 1024);

    CGUnzipFiles u;
    u.WriteToStdOut = true;
    qint64 total = 0, largestPiece = 0, nonZero = 0;
    // Runs once for each piece and only counts, because keeping the bytes would itself raise the
    // memory that is being measured.
    u.output = [&](const char* bytes, qint64 n) {
        total += n;
        largestPiece = qMax(largestPiece, n);
        nonZero += n - qint64(std::count(bytes, bytes + n, '\0'));
        return true;
    };
    // Taken right before the extraction, so the preparation is not counted.
    const long before = PeakKiB();
    QCOMPARE(u.Unzip(archive, dir.filePath("out")), UnzipCode::Ok);
    const long grown = PeakKiB() - before;
    QCOMPARE(total, size + 11); // the zeros and "alpha\nbeta\n"
    // The large entry is all zeros, so the 11 bytes that are not zero must come from small.txt.
    QCOMPARE(nonZero, 11);
    // Held whole the entry would take 256 MiB at least; piece by piece a few pieces.
    QVERIFY2(grown < 32 * 1024, qPrintable(QString("the peak grew by %1 KiB").arg(grown)));
    QVERIFY(largestPiece <= 64 * 1024);
    QVERIFY(!u.GetLastMessage().contains(u'\0'));
    QVERIFY(!QFileInfo::exists(dir.filePath("out")));

    // An output that fails stops the entry, and says so.
    CGUnzipFiles failing;
    failing.WriteToStdOut = true;
    int calls = 0;
    // The third call fails. Even if small.txt comes first and uses one call, the failure falls
    // into big.bin, which needs more than 4000 pieces.
    failing.output = [&calls](const char*, qint64) { return ++calls < 3; };
    QCOMPARE(failing.Unzip(archive, dir.filePath("out")), UnzipCode::Disk);
    QVERIFY(failing.GetLastMessage().contains("cannot write big.bin to the output"));
}

void TestUnzip::outputHoldsNothingOfAWrongPassword()
{
    // Stored, so that a wrong password passing the header's check byte decrypts to
    // garbage that reaches the output before the checksum fails.
    QTemporaryDir dir;
    // 5000 times 13 bytes make 65000, just under one piece of 64 KiB.
    const QByteArray content = QByteArray("the contents\n").repeated(5000);
    WriteFile(dir.filePath("src/t.txt"), content);
    const QString archive = Zip(dir.filePath("src"), dir.filePath("locked.zip"), { "-0", "-P", "secret" });
    ZipReader zip;
    QCOMPARE(zip.open(archive), ZipError::None);
    QByteArray slips;
    // The header check is a single byte, so about one wrong password in 256 passes it, and 100000
    // tries are far more than enough. No candidate can equal "secret", since they all start with
    // "wrong".
    for (int i = 0; i < 100000 && slips.isEmpty(); ++i) {
        const QByteArray candidate = "wrong" + QByteArray::number(i);
        bool reached = false;
        zip.readInPieces(
            0,
            [&reached](const char*, qint64) {
                // Reaching the callback means that the header accepted the password. Returning
                // false stops the reading, as the data is of no interest.
                reached = true;
                return false;
            },
            candidate);
        if (reached)
            slips = candidate;
    }
    QVERIFY(!slips.isEmpty());

    // The slipping password comes first and the right one second, so the extraction has to notice
    // the failed checksum and ask again.
    QStringList answers { QString::fromLatin1(slips), "secret" };
    CGUnzipFiles u;
    u.WriteToStdOut = true;
    u.prompts.password = [&] { return answers.takeFirst(); };
    QByteArray out;
    u.output = [&out](const char* bytes, qint64 n) {
        out.append(bytes, qsizetype(n));
        return true;
    };
    QCOMPARE(u.Unzip(archive, dir.filePath("out")), UnzipCode::Ok);
    // Both answers were used, so the first one really was tried and rejected.
    QVERIFY(answers.isEmpty());
    QCOMPARE(out.size(), content.size());
    // Garbage from the first attempt would stand in front of the contents or replace them. QVERIFY
    // is used here because it does not print the long byte arrays on a failure.
    QVERIFY(out == content);
}

// A core application is enough, as no test opens a window.
QTEST_GUILESS_MAIN(TestUnzip)
#include "tst_unzip.moc"
