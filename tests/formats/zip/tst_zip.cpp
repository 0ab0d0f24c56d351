#include "formats/zip/Zip.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

// Qt Test keeps table values in QVariants, so both enums must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(ZipError)
Q_DECLARE_METATYPE(EntryNameProblem)

namespace {

// Archives of shapes our writer refuses to make, written with libzip itself.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    zip_uint32_t unixMode = 0; // 0: libzip's default attributes
    const char* password = nullptr; // encrypted the traditional way with it
};

QByteArray RawArchive(const QList<RawEntry>& entries)
{
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &err);
    zip_t* z = zip_open_from_source(target, ZIP_TRUNCATE, &err);
    zip_source_keep(target);
    for (const RawEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(z, e.data.constData(), zip_uint64_t(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(z, e.name.constData(), src, ZIP_FL_ENC_RAW);
        if (e.unixMode)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.unixMode << 16);
        if (e.password)
            zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_TRAD_PKWARE, e.password);
    }
    zip_close(z);
    zip_stat_t st;
    zip_stat_init(&st);
    zip_source_stat(target, &st);
    QByteArray out(qsizetype(st.size), '\0');
    zip_source_open(target);
    zip_source_read(target, out.data(), st.size);
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&err);
    return out;
}

// Packs the entries with the writer's default compression. A failed build is only printed, so a
// caller notices it through its own checks on the returned bytes.
QByteArray Built(const QList<QPair<QString, QByteArray>>& entries)
{
    ZipWriter w;
    for (const auto& [name, data] : entries)
        w.add(name, data);
    QByteArray out;
    QString error;
    if (!w.build(&out, &error))
        qWarning() << error;
    return out;
}

void Put16(QByteArray& b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
void Put32(QByteArray& b, quint32 v)
{
    Put16(b, quint16(v & 0xffff));
    Put16(b, quint16(v >> 16));
}

// One bzip2 entry whose flags are all set (0xffff): encrypted, and by the strong
// encryption, a method libzip cannot decode. Asking libzip to open it with a
// password leaks about a kilobyte each time.
QByteArray UndecodableEntryArchive()
{
    const QByteArray name("answers.txt");
    const QByteArray data = QByteArray("BZh91AY&SY") + QByteArray(30, '\x5a');
    QByteArray local, central, end;
    Put32(local, 0x04034b50);
    Put16(local, 46); // the version bzip2 needs
    Put16(local, 0xffff);
    Put16(local, 12); // bzip2
    Put16(local, 0);
    Put16(local, 0x21);
    Put32(local, 0);
    Put32(local, quint32(data.size()));
    Put32(local, 100);
    Put16(local, quint16(name.size()));
    Put16(local, 0);
    local += name + data;
    Put32(central, 0x02014b50);
    Put16(central, 0x0314);
    Put16(central, 46);
    Put16(central, 0xffff);
    Put16(central, 12);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, 0);
    Put32(central, quint32(data.size()));
    Put32(central, 100);
    Put16(central, quint16(name.size()));
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, 0100644u << 16);
    Put32(central, 0);
    central += name;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, 1);
    Put16(end, 1);
    Put32(end, quint32(central.size()));
    Put32(end, quint32(local.size()));
    Put16(end, 0);
    return local + central + end;
}

} // namespace

class TstZip : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void names_data();
    void names();
    void writerRefusesNames();
    void caseOfNames();
    void extractable_data();
    void extractable();
    void entryCap();
    void inflateCap();
    void understatedSizeStillCapped();
    void entryCountCap();
    void opening_data();
    void opening();
    void saveIsAtomic();
    void largeEntry();
    void undecodableEncryptionIsRefused();
};

void TstZip::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("store");
    QTest::newRow("text") << "word/document.xml" << QByteArray("<w:document/>") << false;
    QTest::newRow("empty entry") << "empty.txt" << QByteArray() << false;
    // The explicit length of 11 is needed because the data contains zero bytes, where a plain
    // literal would end. Those zeros and the high bytes show that content is treated as binary.
    QTest::newRow("stored binary") << "media/image1.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\xff", 11) << true;
    QTest::newRow("persian name") << QStringLiteral("پوشه/نام.xml") << QByteArray("x") << false;
    QTest::newRow("compressible") << "big.xml" << QByteArray(300000, 'a') << false;
}

void TstZip::roundTrip()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(bool, store);
    ZipWriter w;
    // A fixed first entry makes the one under test the second, so finding it by name has to pick
    // between two.
    QVERIFY(w.add(QStringLiteral("[Content_Types].xml"), "types"));
    QVERIFY(w.add(name, data, store ? ZipWriter::Compression::Store : ZipWriter::Compression::Deflate));
    QByteArray bytes;
    QString error;
    QVERIFY2(w.build(&bytes, &error), qPrintable(error));

    ZipReader r;
    QCOMPARE(r.openData(bytes), ZipError::None);
    QCOMPARE(r.entryCount(), 2);
    QByteArray back;
    QCOMPARE(r.read(name, &back), ZipError::None);
    QCOMPARE(back, data);
    const ZipEntry e = r.entry(r.locate(name));
    QCOMPARE(e.name, name);
    QCOMPARE(e.size, quint64(data.size()));
    if (store)
        QCOMPARE(e.compressedSize, e.size);
    // Only the 300000-byte row gets in here, and its compressed size must be below 30000. Small
    // entries are left out because deflate may not shrink them at all.
    if (data.size() > 100000 && !store)
        QVERIFY(e.compressedSize < e.size / 10);
    QVERIFY(!e.isSymlink);
    QVERIFY(r.isExtractable(r.locate(name)));
}

void TstZip::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<EntryNameProblem>("problem");
    QTest::newRow("plain") << "a.txt" << EntryNameProblem::None;
    QTest::newRow("nested") << "word/_rels/document.xml.rels" << EntryNameProblem::None;
    QTest::newRow("folder") << "word/media/" << EntryNameProblem::None;
    // Two dots are a parent step only when they make up a whole path segment, so dots within a
    // longer name are accepted.
    QTest::newRow("dots inside a name") << "a..b/c...txt" << EntryNameProblem::None;
    QTest::newRow("brackets") << "[Content_Types].xml" << EntryNameProblem::None;
    QTest::newRow("empty") << "" << EntryNameProblem::Empty;
    QTest::newRow("absolute") << "/etc/passwd" << EntryNameProblem::Absolute;
    // A drive letter counts as absolute even with no slash after the colon.
    QTest::newRow("drive letter") << "C:Windows/x.dll" << EntryNameProblem::Absolute;
    QTest::newRow("drive root") << "c:/x" << EntryNameProblem::Absolute;
    QTest::newRow("parent") << "../x" << EntryNameProblem::ParentStep;
    QTest::newRow("parent inside") << "a/../../x" << EntryNameProblem::ParentStep;
    QTest::newRow("parent at end") << "a/.." << EntryNameProblem::ParentStep;
    // This name has both a backslash and two leading dots. The expected answer fixes which problem
    // is reported: the backslash.
    QTest::newRow("backslash parent") << "..\\x" << EntryNameProblem::Backslash;
    QTest::newRow("backslash") << "a\\b" << EntryNameProblem::Backslash;
    QTest::newRow("unc") << "\\\\host\\share" << EntryNameProblem::Backslash;
    QTest::newRow("line feed") << "a\nb" << EntryNameProblem::ControlCharacter;
    // Built from a QChar because a literal starting with a zero character would be read as having
    // no characters.
    QTest::newRow("nul") << QString(QChar(0)) + "x" << EntryNameProblem::ControlCharacter;
}

void TstZip::names()
{
    QFETCH(QString, name);
    QFETCH(EntryNameProblem, problem);
    QCOMPARE(CheckEntryName(name), problem);
}

void TstZip::writerRefusesNames()
{
    ZipWriter w;
    QVERIFY(!w.add(QStringLiteral("../evil"), "x"));
    QVERIFY(!w.add(QStringLiteral("/abs"), "x"));
    QVERIFY(!w.add(QString(), "x"));
    QVERIFY(w.add(QStringLiteral("word/document.xml"), "x"));
    QVERIFY(!w.add(QStringLiteral("Word/Document.xml"), "y")); // readers match without case
    // Refused names leave nothing behind in the writer: of five calls, only the one that returned
    // true is counted.
    QCOMPARE(w.count(), 1);
}

void TstZip::caseOfNames()
{
    ZipReader r;
    QCOMPARE(r.openData(Built({ { QStringLiteral("xl/Workbook.xml"), "w" } })), ZipError::None);
    // Lookup is exact unless the caller asks otherwise, for has and read alike. The stored name
    // has a capital W, the requested one does not.
    QVERIFY(!r.has(QStringLiteral("xl/workbook.xml")));
    QVERIFY(r.has(QStringLiteral("xl/workbook.xml"), Qt::CaseInsensitive));
    QByteArray data;
    QCOMPARE(r.read(QStringLiteral("xl/workbook.xml"), &data), ZipError::NoEntry);
    QCOMPARE(r.read(QStringLiteral("xl/workbook.xml"), &data, Qt::CaseInsensitive), ZipError::None);
    QCOMPARE(data, QByteArray("w"));
}

void TstZip::extractable_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<EntryNameProblem>("problem");
    QTest::newRow("file") << QByteArray("setup/readme.txt") << 0100644u << true << EntryNameProblem::None;
    // A link is refused although its name is fine, so the problem stays None. A caller cannot take
    // None to mean that the entry may be extracted.
    QTest::newRow("symlink") << QByteArray("link") << 0120777u << false << EntryNameProblem::None;
    QTest::newRow("traversal") << QByteArray("../../x") << 0u << false << EntryNameProblem::ParentStep;
    QTest::newRow("absolute") << QByteArray("/tmp/x") << 0u << false << EntryNameProblem::Absolute;
    QTest::newRow("backslash") << QByteArray("..\\..\\x") << 0u << false << EntryNameProblem::Backslash;
}

void TstZip::extractable()
{
    QFETCH(QByteArray, name);
    QFETCH(uint, mode);
    QFETCH(bool, ok);
    QFETCH(EntryNameProblem, problem);
    ZipReader r;
    // Opening succeeds even for archives with bad names. The refusal comes for each entry, from
    // isExtractable.
    QCOMPARE(r.openData(RawArchive({ { name, "target", mode } })), ZipError::None);
    QCOMPARE(r.entryCount(), 1);
    // Starts at a value that no row expects, so the comparison below also proves that
    // isExtractable writes its reason, including None.
    EntryNameProblem why = EntryNameProblem::Empty;
    QCOMPARE(r.isExtractable(0, &why), ok);
    QCOMPARE(why, problem);
    QCOMPARE(r.entry(0).isSymlink, mode == 0120777u);
}

void TstZip::entryCap()
{
    ZipLimits limits;
    limits.maxEntryBytes = 1000;
    ZipReader r(limits);
    // The two sizes sit on either side of the limit: 1000 bytes are still allowed, 1001 are not.
    QCOMPARE(r.openData(Built({ { QStringLiteral("ok"), QByteArray(1000, 'a') },
                 { QStringLiteral("over"), QByteArray(1001, 'a') } })),
        ZipError::None);
    QByteArray data;
    QCOMPARE(r.read(QStringLiteral("ok"), &data), ZipError::None);
    QCOMPARE(data.size(), 1000);
    // A refused read must leave the caller's buffer as it was, which only a buffer with something
    // in it can show.
    data = "untouched";
    QCOMPARE(r.read(QStringLiteral("over"), &data), ZipError::TooLarge);
    QCOMPARE(data, QByteArray("untouched"));
}

void TstZip::inflateCap()
{
    // 64 MB of zeros deflate to some 64 KB: the reader never holds more than its cap.
    ZipLimits limits;
    limits.maxEntryBytes = 8 * 1024 * 1024;
    const QByteArray bomb = Built({ { QStringLiteral("bomb"), QByteArray(64 * 1024 * 1024, '\0') } });
    // Makes sure the archive really is small, under 1 MB for 64 MB of content, so that the refusal
    // below can only be about the inflated size.
    QVERIFY(bomb.size() < 1024 * 1024);
    ZipReader r(limits);
    QCOMPARE(r.openData(bomb), ZipError::None);
    QByteArray data;
    QCOMPARE(r.read(0, &data), ZipError::TooLarge);
    QVERIFY(data.isEmpty());
}

void TstZip::understatedSizeStillCapped()
{
    // A hostile directory may claim a tiny size; what inflates is what counts.
    QByteArray bytes = Built({ { QStringLiteral("e"), QByteArray(100000, 'z') } });
    // The central directory's uncompressed size of the only entry: 24 bytes into its header.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(central > 0);
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    // The same field is 24 bytes into the central header and 22 into the local one. Both are
    // changed so that the two headers still agree. The four bytes are little-endian: 10, 0, 0, 0
    // reads as 10.
    for (const qsizetype at : { central + 24, local + 22 }) {
        bytes[at] = 10;
        bytes[at + 1] = 0;
        bytes[at + 2] = 0;
        bytes[at + 3] = 0;
    }
    ZipLimits limits;
    limits.maxEntryBytes = 1000;
    ZipReader r(limits);
    QCOMPARE(r.openData(bytes), ZipError::None);
    // The reader reports the stated size as it stands. At 10 it is well below the limit of 1000,
    // so a check of the stated size alone would let the entry through.
    QCOMPARE(r.entry(0).size, quint64(10));
    QByteArray data;
    // Either error will do, since the reader may stop at its limit or at the mismatch with the
    // stated size. What counts is that no more than 1000 bytes come back.
    const ZipError e = r.read(0, &data);
    QVERIFY2(e == ZipError::TooLarge || e == ZipError::Corrupt, "read past the stated size");
    QVERIFY(data.size() <= 1000);
}

void TstZip::entryCountCap()
{
    QList<QPair<QString, QByteArray>> many;
    // Numbered names, e0 to e100, keep the entries distinct; the writer refuses a name it already
    // has.
    for (int i = 0; i < 101; ++i)
        many.append({ QStringLiteral("e%1").arg(i), QByteArray() });
    const QByteArray bytes = Built(many);
    ZipLimits limits;
    limits.maxEntries = 100;
    ZipReader capped(limits);
    // One entry above the limit fails the whole opening and leaves the reader closed. The second
    // reader shows that a count equal to the limit is accepted.
    QCOMPARE(capped.openData(bytes), ZipError::TooLarge);
    QVERIFY(!capped.isOpen());
    limits.maxEntries = 101;
    ZipReader fits(limits);
    QCOMPARE(fits.openData(bytes), ZipError::None);
    QCOMPARE(fits.entryCount(), 101);
}

void TstZip::opening_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ZipError>("error");
    const QByteArray good = Built({ { QStringLiteral("a.xml"), QByteArray(5000, 'q') } });
    QTest::newRow("good") << good << ZipError::None;
    QTest::newRow("empty archive") << Built({}) << ZipError::None;
    QTest::newRow("text") << QByteArray("1,2,3\n") << ZipError::NotZip;
    QTest::newRow("nothing") << QByteArray() << ZipError::NotZip;
    // Without an archive comment the end record is 22 bytes, so cutting 30 removes it and the last
    // 8 bytes of the directory. This must be told apart from data that was never a zip.
    QTest::newRow("cut short") << good.left(good.size() - 30) << ZipError::Corrupt;
}

void TstZip::opening()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ZipError, error);
    ZipReader fromMemory;
    QCOMPARE(fromMemory.openData(bytes), error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes to disk, so the reader that opens the path sees all of them. Both
    // ways of opening must give the same error.
    f.close();
    ZipReader fromFile;
    QCOMPARE(fromFile.open(path), error);
    QCOMPARE(fromFile.isOpen(), error == ZipError::None);
}

void TstZip::saveIsAtomic()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.zip"));
    ZipWriter w;
    QVERIFY(w.add(QStringLiteral("a"), "first"));
    QString error;
    QVERIFY2(w.save(path, &error), qPrintable(error));
    ZipReader r;
    QCOMPARE(r.open(path), ZipError::None);
    QCOMPARE(r.entryCount(), 1);

    // A folder in the file's way: the save fails and says why.
    QVERIFY(!w.save(dir.filePath(QStringLiteral("no/such/folder/x.zip")), &error));
    QVERIFY(!error.isEmpty());
    // Hidden files are listed too, so a temporary file with a leading dot would be counted. Only
    // out.zip may be there.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1);

    // A folder that takes no new file: the old file stays as it was, no half-written file appears.
    ReadOnlyPath locked(dir.path());
    if (!locked.ok())
        QSKIP("this system cannot make a folder read-only");
    ZipWriter second;
    second.add(QStringLiteral("b"), "second");
    QVERIFY(!second.save(path, &error));
    ZipReader again;
    QCOMPARE(again.open(path), ZipError::None);
    QByteArray data;
    QCOMPARE(again.read(QStringLiteral("a"), &data), ZipError::None);
    // Finding entry "a" with its first content shows that the failed save neither replaced nor
    // emptied the old archive.
    QCOMPARE(data, QByteArray("first"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TstZip::largeEntry()
{
    // A stored entry of some megabytes keeps its size through the directory.
    const QByteArray big(20 * 1024 * 1024 + 7, 'k');
    ZipWriter w;
    QVERIFY(w.add(QStringLiteral("big.bin"), big, ZipWriter::Compression::Store));
    QByteArray bytes;
    QString error;
    QVERIFY2(w.build(&bytes, &error), qPrintable(error));
    ZipReader r;
    QCOMPARE(r.openData(bytes), ZipError::None);
    QCOMPARE(r.entry(0).size, quint64(big.size()));
    QByteArray back;
    QCOMPARE(r.read(0, &back), ZipError::None);
    QCOMPARE(back.size(), big.size());
}

// An entry encrypted by a method libzip cannot decode is refused before libzip is
// asked to open it, with or without a password.
void TstZip::undecodableEncryptionIsRefused()
{
    const QByteArray archive = UndecodableEntryArchive();
    ZipReader zip;
    QCOMPARE(zip.openData(archive), ZipError::None);
    QCOMPARE(zip.entryCount(), 1);
    const ZipEntry e = zip.entry(0);
    QVERIFY(e.encrypted);
    QVERIFY(!e.decodable);
    for (const QByteArray& password : { QByteArray(), QByteArray("secret") }) {
        for (int round = 0; round < 3; ++round) {
            QByteArray out;
            bool wrong = true;
            QCOMPARE(zip.read(0, &out, password, &wrong), ZipError::UndecodableEncryption);
            QVERIFY(!wrong); // no password would open it
            QVERIFY(out.isEmpty());
        }
    }
    QByteArray out;
    QCOMPARE(zip.read(QStringLiteral("answers.txt"), &out), ZipError::UndecodableEncryption);

    // An entry encrypted by a method libzip decodes is still read with its password.
    ZipReader locked;
    QCOMPARE(locked.openData(RawArchive({ { "a.txt", "alpha", 0, "secret" } })), ZipError::None);
    QVERIFY(locked.entry(0).encrypted);
    QVERIFY(locked.entry(0).decodable);
    bool wrong = false;
    QCOMPARE(locked.read(0, &out, "secret", &wrong), ZipError::None);
    QCOMPARE(out, QByteArray("alpha"));
    QCOMPARE(locked.read(0, &out, "other", &wrong), ZipError::Corrupt);
    QVERIFY(wrong);
}

QTEST_GUILESS_MAIN(TstZip)
#include "tst_zip.moc"
