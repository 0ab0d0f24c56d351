#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The one zip layer of the program, on libzip: the workbook reader, the template
// and document writers and the unzip wrapper all go through it.

enum class ZipError {
    None,
    FileUnreadable, // missing, a folder, or no read permission
    NotZip, // some other kind of file
    Corrupt, // truncated or damaged archive, bad checksum
    TooLarge, // the file, an entry or the number of entries is beyond the limits
    NoEntry, // no entry of that name
    UndecodableEncryption, // encrypted by a method this layer cannot decode: no password opens it
};

// Limits against hostile archives. An entry is never inflated past maxEntryBytes,
// whatever the archive's directory claims.
struct ZipLimits {
    qint64 maxFileBytes = 1LL << 30;
    qint64 maxEntryBytes = 256LL * 1024 * 1024;
    qint64 maxEntries = 65535;
};

struct ZipEntry {
    QString name;
    quint64 size = 0; // as the archive's directory states it
    quint64 compressedSize = 0;
    bool isDirectory = false;
    bool isSymlink = false;
    bool encrypted = false; // needs a password to be read
    bool decodable = true; // false: encrypted by a method this layer cannot decode
    QDateTime modified; // local time, as archives keep it
};

// Why an entry must not be written to disk by an extraction.
enum class EntryNameProblem {
    None,
    Empty,
    Absolute, // "/etc/x" or a drive letter "C:x"
    ParentStep, // a ".." step
    Backslash, // another separator; "..\\x" escapes on some systems
    ControlCharacter,
};

// Checks a name for an extraction that writes entries under a folder of ours:
// only relative paths with "/" steps, none of them "..".
EntryNameProblem CheckEntryName(const QString& name);

class ZipReader {
public:
    explicit ZipReader(const ZipLimits& limits = ZipLimits());
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    ZipError open(const QString& path);
    ZipError openData(const QByteArray& data);
    bool isOpen() const;

    qint64 entryCount() const;
    QString comment() const; // the archive's own comment, "" when none
    ZipEntry entry(qint64 index) const;
    QList<ZipEntry> entries() const;
    // The entry's index, or -1. Package formats match names without regard to case.
    qint64 locate(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    bool has(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return locate(name, cs) >= 0; }

    // The whole inflated entry, within the limits; checksum checked.
    ZipError read(qint64 index, QByteArray* out) const;
    ZipError read(const QString& name, QByteArray* out, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // An encrypted entry with its password. A password that does not fit gives
    // Corrupt with *wrongPassword set (also when none was given); an entry that is
    // not decodable gives UndecodableEncryption, whatever the password.
    ZipError read(qint64 index, QByteArray* out, const QByteArray& password, bool* wrongPassword) const;
    // The same in pieces of at most 64 KiB, for entries too large to hold: sink
    // takes each piece; false from it stops the read (Corrupt, *stopped set).
    ZipError readInPieces(qint64 index, const std::function<bool(const char*, qint64)>& sink,
        const QByteArray& password = QByteArray(), bool* wrongPassword = nullptr, bool* stopped = nullptr) const;

    // For extraction callers: the name passes CheckEntryName and the entry is
    // no symbolic link. *why says which problem, when given.
    bool isExtractable(qint64 index, EntryNameProblem* why = nullptr) const;

private:
    struct Handle;
    ZipError openSource(void* source);
    ZipError adopt(void* zip);
    ZipLimits m_limits;
    QByteArray m_data; // the archive's bytes for openData; libzip reads them in place
    std::unique_ptr<Handle> m_zip;
};

// Builds an archive whole: in memory, or saved to a path atomically (the old file
// stays untouched until the new one is complete).
class ZipWriter {
public:
    enum class Compression { Deflate, Store };

    // Entries carry this time; a fixed time makes the same bytes build after build.
    void setTimestamp(const QDateTime& time) { m_time = time; }

    // False (nothing added) for an empty or unsafe name or one already added.
    bool add(const QString& name, const QByteArray& data, Compression compression = Compression::Deflate);
    qsizetype count() const { return m_entries.size(); }

    bool build(QByteArray* out, QString* error) const;
    bool save(const QString& path, QString* error) const;

private:
    struct Pending {
        QString name;
        QByteArray data;
        Compression compression;
    };
    QList<Pending> m_entries;
    QDateTime m_time = QDateTime::currentDateTimeUtc();
};
