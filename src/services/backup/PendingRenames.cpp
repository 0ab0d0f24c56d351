#include "services/backup/PendingRenames.h"

#include "core/Reason.h"
#include "core/TemporaryNames.h"
#include "services/Backup.h"
#include "services/backup/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using BackupFiles::native;

namespace {
const char kHeader[] = "ashvel backup 1";

bool isCleanAbsolute(const QString& path) { return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path; }

// A temporary of the backup's own naming for destination, in its folder, without
// the suffixes SQLite adds.
bool isBackupTemporary(const QString& temp, const QString& destination)
{
    const QString name = QFileInfo(temp).fileName();
    if (BackupFiles::folderOf(temp) != BackupFiles::folderOf(destination)
        || !TemporaryNames::isTemporaryOf(name, QFileInfo(destination).fileName()))
        return false;
    for (const char* suffix : TemporaryNames::SqliteSuffixes)
        if (name.endsWith(QLatin1String(suffix)))
            return false;
    return true;
}

// A file the program keeps in its folder: never the destination of a backup.
bool isProgramTarget(const QString& programFolder, const QString& path)
{
    if (BackupFiles::isProgramFile(programFolder, path))
        return true;
    for (const QString& t : TemporaryNames::programFolderTargets()) {
        const QString p = QDir(programFolder).filePath(t);
        if (BackupFiles::samePath(p, path) || BackupFiles::sameFile(p, path))
            return true;
    }
    return false;
}
}

namespace PendingRenames {
QString notePath(const QString& programFolder) { return QDir(programFolder).filePath(u".backup-pending"_s); }

QString setAsidePath(const QString& programFolder) { return notePath(programFolder) + u".set-aside"_s; }

bool write(
    const QString& programFolder, const QByteArray& state, const QList<Rename>& renames, QString* error, int* errnum)
{
    const bool durable = state == "commit";
    QByteArray text = QByteArray(kHeader) + '\n' + state + '\n';
    for (const Rename& r : renames)
        text += native(r.temp) + '\t' + native(r.destination) + '\n';
    const QString path = notePath(programFolder);
    const QString temp = TemporaryNames::beside(path);
    const QString reason = u"يادداشت نسخه پشتيبان %1 در پوشه برنامه نوشته نشد."_s.arg(Reason::quotedPath(path));
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        *errnum = errno;
        *error = Reason::withSystemError(reason, *errnum);
        return false;
    }
    qsizetype written = 0;
    int e = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            e = n < 0 ? errno : EIO;
            break;
        }
        written += n;
    }
    if (e == 0 && durable && ::fsync(fd) != 0)
        e = errno;
    ::close(fd);
    if (e == 0 && std::rename(native(temp).constData(), native(path).constData()) != 0)
        e = errno;
    if (e != 0) {
        ::unlink(native(temp).constData());
        *errnum = e;
        *error = Reason::withSystemError(reason, e);
        return false;
    }
    return !durable || BackupFiles::syncPath(programFolder, true, error, errnum);
}

bool remove(const QString& programFolder, QString* error)
{
    // Not synced: a note that comes back after a power cut names temporaries that
    // are gone, and the next start only removes it.
    if (::unlink(native(notePath(programFolder)).constData()) == 0)
        return true;
    *error = Reason::withSystemError(
        u"يادداشت نسخه پشتيبان %1 پاک نشد."_s.arg(Reason::quotedPath(notePath(programFolder))), errno);
    return false;
}

Note read(const QString& programFolder)
{
    Note note;
    const QByteArray path = native(notePath(programFolder));
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return note;
    note.present = true;
    // A link or a large file is no note of the program's.
    if (!S_ISREG(st.st_mode) || st.st_size > 64 * 1024)
        return note;
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly))
        return note;
    const QByteArray text = f.readAll();
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i)
        note.namesFiles = note.namesFiles || lines[i].contains('/');
    // The program writes the header, the state, two renames and a last line break.
    if (lines.size() != 5 || lines[0] != kHeader || !lines[4].isEmpty()
        || (lines[1] != "stage" && lines[1] != "commit"))
        return note;
    for (qsizetype i = 2; i < 4; ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.size() != 2)
            return note;
        const Rename r { QFile::decodeName(parts[0]), QFile::decodeName(parts[1]) };
        if (!isCleanAbsolute(r.temp) || !isCleanAbsolute(r.destination) || !isBackupTemporary(r.temp, r.destination)
            || isProgramTarget(programFolder, r.destination) || isProgramTarget(programFolder, r.temp))
            return note;
        note.renames.append(r);
    }
    // A backup and its companion, as the backup names them.
    if (note.renames[1].destination != Backup::companionPath(note.renames[0].destination)) {
        note.renames.clear();
        return note;
    }
    note.state = lines[1];
    note.trusted = true;
    return note;
}
}
