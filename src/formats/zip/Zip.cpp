#include "formats/zip/Zip.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <zip.h>

#include <sys/stat.h>

// The first problem found is the one reported. Names are not normalized: "a//b" and the folder
// name "a/" pass as they are.
EntryNameProblem CheckEntryName(const QString& name)
{
    if (name.isEmpty())
        return EntryNameProblem::Empty;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return EntryNameProblem::ControlCharacter;
    }
    if (name.contains(u'\\'))
        return EntryNameProblem::Backslash;
    if (name.startsWith(u'/'))
        return EntryNameProblem::Absolute;
    // "C:x" is a path on the drive's own folder on Windows, and no name of ours.
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        return EntryNameProblem::Absolute;
    // Whole steps are compared, so "a/../b" is refused while "a/..b" and "a/b..c" are ordinary
    // names.
    for (const QStringView step : QStringView(name).split(u'/')) {
        if (step == u"..")
            return EntryNameProblem::ParentStep;
    }
    return EntryNameProblem::None;
}

struct ZipReader::Handle {
    zip_t* zip = nullptr;
    ~Handle()
    {
        if (zip)
            zip_discard(zip);
    }
};

ZipReader::ZipReader(const ZipLimits& limits)
    : m_limits(limits)
{
}

// Defined here because unique_ptr needs the complete Handle to delete it. m_zip is declared after
// m_data and so is destroyed first, while the bytes libzip reads in place still exist.
ZipReader::~ZipReader() = default;

bool ZipReader::isOpen() const { return m_zip != nullptr; }

namespace {

// Input shorter than four bytes fails, and so does an archive with other data in front of it, such
// as a self-extracting one. Both are reported as NotZip.
bool LooksLikeZip(const QByteArray& head)
{
    // A local entry header, or the end record of an empty archive.
    return head.startsWith(QByteArray("PK\x03\x04", 4)) || head.startsWith(QByteArray("PK\x05\x06", 4));
}

// ZIP_ER_NOZIP gives Corrupt, not NotZip: the first bytes have already passed LooksLikeZip, so the
// rest of the archive must be cut off or damaged. Running out of memory counts as TooLarge.
ZipError FromLibzip(int code)
{
    switch (code) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        return ZipError::FileUnreadable;
    case ZIP_ER_MEMORY:
        return ZipError::TooLarge;
    case ZIP_ER_NOZIP:
    default:
        return ZipError::Corrupt;
    }
}

} // namespace

ZipError ZipReader::open(const QString& path)
{
    m_zip.reset();
    m_data.clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return ZipError::FileUnreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ZipError::FileUnreadable;
    if (file.size() > m_limits.maxFileBytes)
        return ZipError::TooLarge;
    if (!LooksLikeZip(file.read(4)))
        return ZipError::NotZip;
    file.close();

    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!z)
        return FromLibzip(code);
    return adopt(z);
}

ZipError ZipReader::openData(const QByteArray& data)
{
    m_zip.reset();
    m_data = data;
    if (m_data.size() > m_limits.maxFileBytes)
        return ZipError::TooLarge;
    if (!LooksLikeZip(m_data.left(4)))
        return ZipError::NotZip;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        return ZipError::TooLarge;
    }
    return openSource(src);
}

ZipError ZipReader::openSource(void* source)
{
    auto* src = static_cast<zip_source_t*>(source);
    zip_error_t err;
    zip_error_init(&err);
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!z) {
        const int code = zip_error_code_zip(&err);
        zip_error_fini(&err);
        zip_source_free(src);
        return FromLibzip(code);
    }
    zip_error_fini(&err);
    return adopt(z);
}

// Takes an opened archive; one with more entries than allowed is closed again.
ZipError ZipReader::adopt(void* zip)
{
    auto* z = static_cast<zip_t*>(zip);
    m_zip = std::make_unique<Handle>();
    m_zip->zip = z;
    if (zip_get_num_entries(z, 0) > m_limits.maxEntries) {
        m_zip.reset();
        return ZipError::TooLarge;
    }
    return ZipError::None;
}

QString ZipReader::comment() const
{
    if (!m_zip)
        return {};
    int length = 0;
    const char* text = zip_get_archive_comment(m_zip->zip, &length, 0);
    return text ? QString::fromUtf8(text, length) : QString();
}

qint64 ZipReader::entryCount() const { return m_zip ? qint64(zip_get_num_entries(m_zip->zip, 0)) : 0; }

ZipEntry ZipReader::entry(qint64 index) const
{
    ZipEntry e;
    if (!m_zip || index < 0 || index >= entryCount())
        return e;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip->zip, zip_uint64_t(index), 0, &st) != 0)
        return e;
    if (st.valid & ZIP_STAT_NAME)
        e.name = QString::fromUtf8(st.name);
    if (st.valid & ZIP_STAT_SIZE)
        e.size = st.size;
    if (st.valid & ZIP_STAT_COMP_SIZE)
        e.compressedSize = st.comp_size;
    if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) {
        e.encrypted = st.encryption_method != ZIP_EM_NONE;
        e.decodable = !e.encrypted || zip_encryption_method_supported(st.encryption_method, 0);
    }
    if (st.valid & ZIP_STAT_MTIME)
        e.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
    e.isDirectory = e.name.endsWith(u'/');
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_zip->zip, zip_uint64_t(index), 0, &opsys, &attributes) == 0
        && opsys == ZIP_OPSYS_UNIX) {
        const mode_t mode = mode_t(attributes >> 16);
        e.isSymlink = S_ISLNK(mode);
        e.isDirectory = e.isDirectory || S_ISDIR(mode);
    }
    return e;
}

QList<ZipEntry> ZipReader::entries() const
{
    QList<ZipEntry> out;
    const qint64 n = entryCount();
    out.reserve(n);
    // An entry that cannot be described is still appended, as a default one, so a position in the
    // list is also the index to read by.
    for (qint64 i = 0; i < n; ++i)
        out.append(entry(i));
    return out;
}

qint64 ZipReader::locate(const QString& name, Qt::CaseSensitivity cs) const
{
    if (!m_zip)
        return -1;
    const zip_flags_t flags = cs == Qt::CaseInsensitive ? ZIP_FL_NOCASE : 0;
    return qint64(zip_name_locate(m_zip->zip, name.toUtf8().constData(), flags));
}

ZipError ZipReader::read(qint64 index, QByteArray* out) const { return read(index, out, QByteArray(), nullptr); }

ZipError ZipReader::read(qint64 index, QByteArray* out, const QByteArray& password, bool* wrongPassword) const
{
    QByteArray data;
    const ZipError e = readInPieces(
        index,
        [&data](const char* piece, qint64 size) {
            data.append(piece, qsizetype(size));
            return true;
        },
        password, wrongPassword);
    // The caller's buffer is written only after the whole entry was read, so a failure leaves it
    // as it was.
    if (e == ZipError::None)
        *out = data;
    return e;
}

ZipError ZipReader::readInPieces(qint64 index, const std::function<bool(const char*, qint64)>& sink,
    const QByteArray& password, bool* wrongPassword, bool* stopped) const
{
    if (wrongPassword)
        *wrongPassword = false;
    if (stopped)
        *stopped = false;
    if (!m_zip || index < 0 || index >= entryCount())
        return ZipError::NoEntry;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip->zip, zip_uint64_t(index), 0, &st) != 0)
        return ZipError::Corrupt;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(m_limits.maxEntryBytes))
        return ZipError::TooLarge;
    struct FileCloser {
        void operator()(zip_file_t* f) const { zip_fclose(f); }
    };
    const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    // Refused before libzip opens it: no password decodes it, and libzip's own refusal
    // of a password for it leaks what it set up for the entry.
    if (encrypted && !zip_encryption_method_supported(st.encryption_method, 0))
        return ZipError::UndecodableEncryption;
    std::unique_ptr<zip_file_t, FileCloser> f(password.isNull()
            ? zip_fopen_index(m_zip->zip, zip_uint64_t(index), 0)
            : zip_fopen_index_encrypted(m_zip->zip, zip_uint64_t(index), 0, password.constData()));
    if (!f) {
        const int code = zip_error_code_zip(zip_get_error(m_zip->zip));
        if (wrongPassword)
            *wrongPassword = code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
        zip_error_clear(m_zip->zip);
        return ZipError::Corrupt;
    }
    char buf[65536];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
        if (n < 0) {
            // A password that passes the header's check byte by chance decrypts to
            // garbage: the inflate or the checksum fails.
            if (wrongPassword && encrypted)
                *wrongPassword = true;
            return ZipError::Corrupt;
        }
        if (n == 0)
            break;
        // The directory may understate the size: the cap holds for what inflates.
        total += n;
        if (total > m_limits.maxEntryBytes)
            return ZipError::TooLarge;
        if (!sink(buf, qint64(n))) {
            if (stopped)
                *stopped = true;
            return ZipError::Corrupt;
        }
    }
    return ZipError::None;
}

ZipError ZipReader::read(const QString& name, QByteArray* out, Qt::CaseSensitivity cs) const
{
    // A reader with no archive open also gets -1 from locate, and so NoEntry.
    const qint64 index = locate(name, cs);
    return index < 0 ? ZipError::NoEntry : read(index, out);
}

bool ZipReader::isExtractable(qint64 index, EntryNameProblem* why) const
{
    const ZipEntry e = entry(index);
    const EntryNameProblem problem = CheckEntryName(e.name);
    if (why)
        *why = problem;
    // A symbolic link with a good name gives false with *why at None, so callers must go by the
    // return value.
    return problem == EntryNameProblem::None && !e.isSymlink;
}

bool ZipWriter::add(const QString& name, const QByteArray& data, Compression compression)
{
    if (CheckEntryName(name) != EntryNameProblem::None)
        return false;
    // Case is ignored because "A.xml" and "a.xml" would land on the same file on some systems. The
    // scan covers all earlier entries, so the cost grows with their number.
    for (const Pending& p : std::as_const(m_entries)) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    }
    m_entries.append({ name, data, compression });
    return true;
}

namespace {

// Takes the text of an error of ours and releases it.
QString LibzipText(zip_error_t* err)
{
    const QString text = QString::fromUtf8(zip_error_strerror(err));
    zip_error_fini(err);
    return text;
}

// The end record of an archive without entries; libzip writes nothing for one.
QByteArray EmptyArchive()
{
    // The signature and 18 zero bytes make the 22 bytes of an end record with no entries and no
    // comment.
    QByteArray out("PK\x05\x06", 4);
    out.append(18, '\0');
    return out;
}

} // namespace

bool ZipWriter::build(QByteArray* out, QString* error) const
{
    auto fail = [&](const QString& detail) {
        if (error)
            *error = detail;
        return false;
    };
    if (m_entries.isEmpty()) {
        *out = EmptyArchive();
        return true;
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!target)
        return fail(LibzipText(&err));
    zip_t* z = zip_open_from_source(target, ZIP_TRUNCATE, &err);
    if (!z) {
        zip_source_free(target);
        return fail(LibzipText(&err));
    }
    zip_error_fini(&err);
    // The archive keeps the target alive past zip_close only with a reference of ours.
    zip_source_keep(target);
    const time_t stamp = time_t(m_time.toSecsSinceEpoch());
    for (const Pending& p : m_entries) {
        // The pending bytes outlive zip_close below, so libzip may read them in place.
        zip_source_t* src = zip_source_buffer(z, p.data.constData(), zip_uint64_t(p.data.size()), 0);
        const zip_int64_t index
            = src ? zip_file_add(z, p.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
        if (index < 0) {
            const QString detail = QString::fromUtf8(zip_strerror(z));
            if (src)
                zip_source_free(src);
            zip_discard(z);
            zip_source_free(target);
            return fail(detail);
        }
        zip_file_set_mtime(z, zip_uint64_t(index), stamp, 0);
        if (p.compression == Compression::Store)
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        else
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    }
    if (zip_close(z) != 0) {
        const QString detail = QString::fromUtf8(zip_strerror(z));
        zip_discard(z);
        zip_source_free(target);
        return fail(detail);
    }

    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(target, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(target) != 0) {
        const QString detail = QString::fromUtf8(zip_error_strerror(zip_source_error(target)));
        zip_source_free(target);
        return fail(detail);
    }
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(target, bytes.data(), st.size);
    zip_source_close(target);
    zip_source_free(target);
    if (n < 0 || zip_uint64_t(n) != st.size)
        return fail(
            QString::fromUtf16(u"فايل فشرده ساخته‌شده از حافظه خوانده نشد."));
    *out = bytes;
    return true;
}

bool ZipWriter::save(const QString& path, QString* error) const
{
    QByteArray bytes;
    if (!build(&bytes, error))
        return false;
    QSaveFile file(path);
    // If any step fails, QSaveFile drops its temporary file and the old one at path stays. A short
    // write counts as a failure too, and commit runs only after a full one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
