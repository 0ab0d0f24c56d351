#include "services/backup/Files.h"

#include "core/Reason.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace BackupFiles {
QByteArray native(const QString& path) { return QFile::encodeName(path); }

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    if (::stat(native(a).constData(), &sa) != 0 || ::stat(native(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

QString mainPath(const QString& programFolder) { return QDir(programFolder).filePath(DbFileName(DbFile::Main)); }

bool isProgramFile(const QString& programFolder, const QString& path)
{
    for (const DbFileFacts& f : DbFiles()) {
        const QString p = QDir(programFolder).filePath(f.name);
        if (sameFile(p, path) || samePath(p, path))
            return true;
    }
    return false;
}

int maxNameBytes(const QString& path)
{
    const long n = ::pathconf(native(folderOf(path)).constData(), _PC_NAME_MAX);
    return n > 0 && n < INT_MAX ? int(n) : 255;
}

bool nameFits(const QString& path) { return native(QFileInfo(path).fileName()).size() <= maxNameBytes(path); }

bool syncPath(const QString& path, bool folder, QString* error, int* errnum)
{
    const QString reason
        = (folder ? u"پوشه %1 روي ديسک ثبت نشد."_s : u"فايل %1 روي ديسک ثبت نشد."_s).arg(Reason::quotedPath(path));
    const int fd = ::open(native(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    int e = 0;
    if (fd < 0) {
        e = errno;
    } else {
        if (::fsync(fd) != 0)
            e = errno;
        ::close(fd);
    }
    if (e == 0)
        return true;
    if (errnum)
        *errnum = e;
    *error = Reason::withSystemError(reason, e);
    return false;
}

bool renamePath(const QString& from, const QString& to, QString* error)
{
    if (std::rename(native(from).constData(), native(to).constData()) == 0)
        return true;
    *error = Reason::withSystemError(
        u"نام فايل %1 به %2 تغيير نکرد."_s.arg(Reason::quotedPath(from), Reason::quotedPath(to)), errno);
    return false;
}

void removeWithJournals(const QString& path)
{
    ::unlink(native(path).constData());
    for (const char* suffix : { "-journal", "-wal", "-shm" })
        ::unlink(native(path + QLatin1String(suffix)).constData());
}

bool removeJournalsOf(const QString& path, QString* error)
{
    for (const char* suffix : { "-journal", "-wal", "-shm" }) {
        const QByteArray p = native(path + QLatin1String(suffix));
        // A name too long for the folder is a journal no one could have made.
        if (::unlink(p.constData()) != 0 && errno != ENOENT && errno != ENAMETOOLONG) {
            *error
                = Reason::withSystemError(u"فايل %1 پاک نشد."_s.arg(Reason::quotedPath(QFile::decodeName(p))), errno);
            return false;
        }
    }
    return true;
}

QString sqliteCause(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return Reason::systemCause(ENOSPC);
    case SQLITE_IOERR:
        return Reason::systemCause(EIO);
    case SQLITE_READONLY:
        return Reason::systemCause(EROFS);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return Reason::systemCause(EACCES);
    default:
        return {};
    }
}

int sqliteCode(const QString& nativeErrorCode)
{
    bool ok = false;
    const int code = nativeErrorCode.toInt(&ok);
    return ok ? code : 0;
}

QString backupIdOf(const QString& path, bool* readError)
{
    sqlite3* db = nullptr;
    QString id;
    int rc = sqlite3_open_v2(native(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = "SELECT " + Database::quoted(Tables::BackupId::Id).toUtf8() + " FROM "
        + Database::quoted(Tables::BackupId::name).toUtf8();
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            id = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            rc = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
            if (rc != SQLITE_OK)
                id.clear(); // one row, or no id at all
        }
    }
    if (readError)
        *readError = (rc & 0xff) == SQLITE_IOERR || (db && (sqlite3_errcode(db) & 0xff) == SQLITE_IOERR);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return id;
}

QStringList resultTables()
{
    return { QString(Tables::TIDE::name), QString(Tables::RIDE::name), QString(Tables::SUMIDE::name) };
}
}
