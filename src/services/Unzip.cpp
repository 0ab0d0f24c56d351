#include "services/Unzip.h"

#include "formats/zip/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace {
// The module state: the last extraction of any instance.
struct ModuleState {
    QString messages;
    QString listing;
    // Zero also tells entry() that the header is still to be written.
    int listCount = 0;
    bool passwordDeclined = false;
};
// Unzip() replaces it whole at the start of a run. It has no lock, so two runs must not overlap.
ModuleState g_state;

enum Level { Info = 0, Warn = 1, Err = 2 };

// Columns count from 1. The text overwrites as many characters as it has, so the line keeps its
// length: "Size" at column 53 fills indexes 52 to 55.
QString place(QString line, int column, const QString& text)
{
    line.replace(column - 1, text.size(), text);
    return line;
}

QString listHeader()
{
    QString line(80, u' ');
    line = place(line, 1, QStringLiteral("Filename:"));
    line = place(line, 53, QStringLiteral("Size"));
    line = place(line, 62, QStringLiteral("Date"));
    return place(line, 71, QStringLiteral("Time"));
}

// The name takes columns 1 to 50 and the size 51 to 57, cut to seven characters so that the date
// never moves. An entry of 5 March 2024, 9:07, shows 03/05/24 from column 60 and the hour, padded
// with a blank, from column 70. An invalid date or time shows zeros.
QString listLine(const ZipEntry& e)
{
    QString line(80, u' ');
    line = place(line, 1, e.name.left(50));
    line = place(line, 51, QString::number(e.size).rightJustified(7, u' ').right(7));
    const QDate d = e.modified.date();
    const QTime t = e.modified.time();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    line = place(line, 60, two(d.isValid() ? d.month() : 0) + u'/');
    line = place(line, 63, two(d.isValid() ? d.day() : 0) + u'/');
    line = place(line, 66, two(d.isValid() ? d.year() % 100 : 0));
    line = place(line, 70, QStringLiteral("%1").arg(t.isValid() ? t.hour() : 0, 2, 10, QChar(u' ')) + u':');
    return place(line, 73, two(t.isValid() ? t.minute() : 0));
}

// A lone LF becomes CR LF; *last carries the byte before the piece across pieces.
QByteArray toCrLf(const QByteArray& in, char* last)
{
    QByteArray out;
    out.reserve(in.size() + in.size() / 16);
    for (const char c : in) {
        // Looking at *last instead of the piece alone keeps a CR that ends one piece and the LF
        // that starts the next as one line break, without a second CR.
        if (c == '\n' && *last != '\r')
            out.append('\r');
        out.append(c);
        *last = c;
    }
    return out;
}

// lstat looks at the link itself, so a link whose target is gone still counts. A path that cannot
// be examined counts as no link.
bool isSymlink(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Makes the folders of a relative path under root, step by step, refusing a step
// that is a symbolic link (it could lead out of the folder).
bool makeFolders(const QString& root, const QString& relative, QString* why)
{
    QString path = root;
    for (const QString& step : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + step;
        if (isSymlink(path)) {
            *why = QStringLiteral("a folder on its way is a symbolic link");
            return false;
        }
        const QFileInfo fi(path);
        if (fi.isDir())
            continue;
        if (fi.exists() || ::mkdir(QFile::encodeName(path).constData(), 0777) != 0) {
            *why = fi.exists() ? QStringLiteral("a file of that name is in the way")
                               : QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    return true;
}

class Extraction {
public:
    Extraction(const CGUnzipFiles& o)
        : m_o(o)
    {
    }

    int run()
    {
        if (m_o.ZipFileName.isEmpty()) {
            say(Err, QStringLiteral("error:  no zip file named"));
            return UnzipCode::Param;
        }
        if (m_o.ExtractList != 0 && m_o.ExtractList != 1) {
            say(Err, QStringLiteral("error:  ExtractList %1 is neither 0 (extract) nor 1 (list)").arg(m_o.ExtractList));
            return UnzipCode::Param;
        }
        // No cap of our own beyond the disk: entries are streamed, never held whole.
        ZipLimits limits;
        limits.maxFileBytes = std::numeric_limits<qint64>::max();
        limits.maxEntryBytes = std::numeric_limits<qint64>::max();
        limits.maxEntries = 1 << 20;
        ZipReader zip(limits);
        if (zip.open(m_o.ZipFileName) != ZipError::None) {
            say(Err, QStringLiteral("error:  cannot find or open %1").arg(m_o.ZipFileName));
            return UnzipCode::NoZip;
        }
        m_root = QDir::cleanPath(
            QFileInfo(m_o.ExtractDir.isEmpty() ? QDir::currentPath() : m_o.ExtractDir).absoluteFilePath());
        // Listing, testing and output runs create no file, so the root folder is made and entry
        // names are checked only when this is true.
        const bool writing = m_o.ExtractList == 0 && !m_o.TestZip && !m_o.WriteToStdOut;
        if (writing && !QFileInfo(m_root).isDir() && !QDir().mkpath(m_root)) {
            say(Err, QStringLiteral("error:  cannot create %1").arg(m_root));
            return UnzipCode::Disk;
        }
        if (m_o.DisplayComment && !zip.comment().isEmpty())
            say(Info, zip.comment());
        for (qint64 i = 0; i < zip.entryCount(); ++i)
            entry(zip, i, writing);
        if (m_o.TestZip && m_worst == UnzipCode::Ok)
            say(Info, QStringLiteral("No errors detected in compressed data of %1.").arg(m_o.ZipFileName));
        // BadPassword is kept for runs in which no file got through and nothing worse than a
        // warning happened. Two encrypted entries, both declined, give m_passwordSkips 2, m_done 0
        // and m_worst 1, hence 82; one more file that is extracted makes the result 1.
        if (m_passwordSkips > 0 && m_done == 0 && m_worst <= UnzipCode::Warning)
            return UnzipCode::BadPassword;
        return m_worst;
    }

private:
    void say(Level level, const QString& text)
    {
        if (level < m_o.MessageLevel)
            return;
        g_state.messages += text + QStringLiteral("\r\n");
    }
    // The codes rise with severity, so a later Warning (1) cannot hide an earlier Disk (50).
    void worse(int code) { m_worst = qMax(m_worst, code); }

    bool toOutput(const QByteArray& piece) const
    {
        if (m_o.output)
            return m_o.output(piece.constData(), piece.size());
        return std::fwrite(piece.constData(), 1, size_t(piece.size()), stdout) == size_t(piece.size())
            && std::fflush(stdout) == 0;
    }

    void entry(const ZipReader& zip, qint64 index, bool writing)
    {
        const ZipEntry e = zip.entry(index);
        if (m_o.ExtractList == 1) {
            if (g_state.listCount == 0)
                g_state.listing += listHeader() + QStringLiteral("\r\n");
            g_state.listing += listLine(e) + QStringLiteral("\r\n");
            ++g_state.listCount;
            return;
        }
        EntryNameProblem problem = EntryNameProblem::None;
        if (writing && !zip.isExtractable(index, &problem)) {
            say(Err,
                QStringLiteral("error:  refusing %1 (%2)")
                    .arg(e.name,
                        e.isSymlink && problem == EntryNameProblem::None ? QStringLiteral("a symbolic link")
                                                                         : QStringLiteral("a path out of the folder")));
            worse(UnzipCode::Warning);
            return;
        }
        QString name = e.name;
        if (!m_o.HonorDirectories)
            name = name.section(u'/', -1);
        if (m_o.SpaceToUnderScore)
            name.replace(u' ', u'_');
        if (e.isDirectory) {
            QString why;
            if (writing && m_o.HonorDirectories && !makeFolders(m_root, name, &why)) {
                say(Err, QStringLiteral("error:  cannot create %1 (%2)").arg(e.name, why));
                worse(UnzipCode::Disk);
            }
            return;
        }
        if (!e.decodable) {
            // No password would open it: refused before one is asked for.
            say(Err, QStringLiteral("error:  %1 is encrypted by a method that cannot be decoded").arg(e.name));
            worse(UnzipCode::Error);
            return;
        }
        const QString target = m_root + u'/' + name;
        if (writing && !mayWrite(e, target))
            return;

        if (writing && !prepareTarget(e, name, target))
            return;

        // One output per try: a wrong password that slips past the header check
        // leaves nothing of its garbage behind.
        std::unique_ptr<QSaveFile> file;
        char last = 0;
        bool writeFailed = false;
        if (m_o.WriteToStdOut && e.encrypted) {
            // What reaches the output cannot be taken back: the password is proven on
            // a pass that writes nothing.
            const auto ready = [] { return true; };
            const auto nothing = [](const char*, qint64) { return true; };
            if (!read(zip, index, e, ready, nothing, &writeFailed))
                return;
        }
        const auto begin = [&] {
            last = 0;
            if (!writing)
                return true;
            file = std::make_unique<QSaveFile>(target);
            if (!file->open(QIODevice::WriteOnly)) {
                writeFailed = true;
                return false;
            }
            return true;
        };
        const auto sink = [&](const char* bytes, qint64 size) {
            QByteArray piece = QByteArray::fromRawData(bytes, qsizetype(size));
            if (m_o.ConvertCRtoCRLF)
                piece = toCrLf(piece, &last);
            if (m_o.TestZip)
                return true;
            if (m_o.WriteToStdOut) {
                if (!toOutput(piece)) {
                    writeFailed = true;
                    return false;
                }
                return true;
            }
            if (file->write(piece) != piece.size()) {
                writeFailed = true;
                return false;
            }
            return true;
        };
        if (!read(zip, index, e, begin, sink, &writeFailed)) {
            if (writeFailed) {
                say(Err,
                    m_o.WriteToStdOut ? QStringLiteral("error:  cannot write %1 to the output").arg(e.name)
                                      : QStringLiteral("error:  cannot create %1 (%2)")
                                            .arg(e.name, file ? file->errorString() : QString()));
                worse(UnzipCode::Disk);
            }
            return;
        }
        if (m_o.TestZip) {
            say(Info, QStringLiteral("    testing: %1   OK").arg(e.name));
            ++m_done;
            return;
        }
        if (m_o.WriteToStdOut) {
            ++m_done;
            return;
        }
        if (!file->commit()) {
            say(Err, QStringLiteral("error:  cannot create %1 (%2)").arg(e.name, file->errorString()));
            worse(UnzipCode::Disk);
            return;
        }
        if (e.modified.isValid()) {
            QFile touched(target);
            if (touched.open(QIODevice::ReadWrite))
                touched.setFileTime(e.modified, QFileDevice::FileModificationTime);
        }
        say(Info, QStringLiteral("  inflating: %1").arg(e.name));
        ++m_done;
    }

    // Whether an existing file gives way, as the options and the person say.
    bool mayWrite(const ZipEntry& e, const QString& target)
    {
        const QFileInfo fi(target);
        // exists() is false for a link whose target is gone, hence the separate link test.
        const bool exists = fi.exists() || isSymlink(target);
        if (!exists)
            return !m_o.ExtractNewer; // freshening touches existing files only
        // The two date options decide before OverWriteFiles is looked at. Under them an entry
        // without a valid date never replaces an existing file.
        if (m_o.ExtractNewer || m_o.ExtractOnlyNewer) {
            if (e.modified.isValid() && e.modified > fi.lastModified())
                return true;
            say(Info, QStringLiteral("   skipping: %1 (not newer)").arg(e.name));
            return false;
        }
        if (m_o.OverWriteFiles)
            return true;
        // Reached only with OverWriteFiles off. The answer None is remembered, so the rest of the
        // run skips existing files without asking; a missing prompt counts as No.
        if (m_o.PromptOverwrite && !m_replaceNone) {
            const int answer = m_o.prompts.replace ? m_o.prompts.replace(target) : UnzipReplace::No;
            if (answer == UnzipReplace::Yes)
                return true;
            if (answer == UnzipReplace::None)
                m_replaceNone = true;
        }
        say(Warn, QStringLiteral("   skipping: %1 (exists)").arg(e.name));
        worse(UnzipCode::Warning);
        return false;
    }

    using Sink = std::function<bool(const char*, qint64)>;

    // Streams one entry into sink, calling begin before each try. A password that works is kept in
    // m_password and tried first on the next encrypted entry. A false result has already been
    // reported here, except when *writeFailed is set, which the caller reports.
    bool read(const ZipReader& zip, qint64 index, const ZipEntry& e, const std::function<bool()>& begin,
        const Sink& sink, const bool* writeFailed)
    {
        const auto attempt = [&](const QByteArray& pw, bool* wrong) {
            *wrong = false;
            if (!begin())
                return ZipError::Corrupt;
            return zip.readInPieces(index, sink, pw, wrong);
        };
        ZipError err;
        bool wrong = false;
        if (!e.encrypted) {
            err = attempt(QByteArray(), &wrong);
        } else {
            // These starting values let the loop below run when no password is known yet.
            wrong = true;
            err = ZipError::Corrupt;
            if (!m_password.isNull())
                err = attempt(m_password, &wrong);
            while (err != ZipError::None && wrong && !*writeFailed) {
                if (g_state.passwordDeclined || !m_o.prompts.password) {
                    g_state.passwordDeclined = true;
                    say(Warn, QStringLiteral("   skipping: %1 (incorrect password)").arg(e.name));
                    ++m_passwordSkips;
                    worse(UnzipCode::Warning);
                    return false;
                }
                const QString answer = m_o.prompts.password();
                if (answer.isEmpty()) {
                    g_state.passwordDeclined = true;
                    // err and wrong are unchanged, so the loop turns once more and leaves through
                    // the declined branch above.
                    continue;
                }
                // One byte per character, as the archive's password has always been typed.
                const QByteArray pw = answer.toLocal8Bit();
                err = attempt(pw, &wrong);
                if (err == ZipError::None)
                    m_password = pw;
            }
        }
        if (err != ZipError::None && !*writeFailed) {
            say(Err,
                QStringLiteral("error:  %1 %2")
                    .arg(e.name,
                        err == ZipError::TooLarge ? QStringLiteral("is too large")
                                                  : QStringLiteral("is damaged (bad CRC or data)")));
            worse(UnzipCode::Error);
        }
        return err == ZipError::None;
    }

    // The folders on the way, and nothing in the way of the file itself.
    bool prepareTarget(const ZipEntry& e, const QString& name, const QString& target)
    {
        QString why;
        const int slash = name.lastIndexOf(u'/');
        if (slash > 0 && !makeFolders(m_root, name.left(slash), &why)) {
            say(Err, QStringLiteral("error:  cannot create %1 (%2)").arg(e.name, why));
            worse(UnzipCode::Disk);
            return false;
        }
        // isDir() follows links, so a link to a folder is excepted here and removed as a link
        // below.
        if (QFileInfo(target).isDir() && !isSymlink(target)) {
            say(Err, QStringLiteral("error:  cannot create %1 (a folder of that name is in the way)").arg(e.name));
            worse(UnzipCode::Disk);
            return false;
        }
        // A link lying where the file goes is removed first: QSaveFile would write
        // through it, wherever it points.
        if (isSymlink(target) && !QFile::remove(target)) {
            say(Err, QStringLiteral("error:  cannot create %1 (a link of that name is in the way)").arg(e.name));
            worse(UnzipCode::Disk);
            return false;
        }
        return true;
    }

    const CGUnzipFiles& m_o;
    QString m_root;
    QByteArray m_password; // null until one has worked
    int m_worst = UnzipCode::Ok;
    // Counts files extracted, tested or sent to the output; listed entries and folders are left
    // out.
    int m_done = 0;
    int m_passwordSkips = 0;
    bool m_replaceNone = false;
};

bool fits16(int v) { return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max(); }
}

namespace CodeModule {
QString messages() { return g_state.messages; }
QString listing() { return g_state.listing; }
int listCount() { return g_state.listCount; }
}

// The names are taken over before the range check and stay set if it fails. g_state is cleared
// only after that check, so a result of -1 leaves the messages and listing of the previous run in
// place, while lastFailure() speaks for this call alone.
int CGUnzipFiles::Unzip(const QString& sZipFileName, const QString& sExtractDir)
{
    m_failure.reset();
    if (!sZipFileName.isEmpty())
        ZipFileName = sZipFileName;
    if (!sExtractDir.isEmpty())
        ExtractDir = sExtractDir;
    if (!fits16(MessageLevel) || !fits16(ExtractList) || !fits16(Privilege)) {
        m_failure = UnzipFailure { 6, QStringLiteral("Overflow"), QStringLiteral("CGUnZipFiles::Unzip") };
        return -1;
    }
    g_state = ModuleState();
    return Extraction(*this).run();
}
