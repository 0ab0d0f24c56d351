#include "services/Backup.h"

#include "data/Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString sysError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString uniqueName(const char* prefix)
{
    static std::atomic<int> n { 0 };
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix)).arg(::getpid()).arg(++n);
}

// A connection of its own to one file, removed when it goes out of scope.
class OwnConnection {
public:
    OwnConnection(const QString& path, bool readOnly, int busyMs)
        : m_name(uniqueName("ashvel-file"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMs);
        if (readOnly)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~OwnConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }
    bool exec(const QString& sql, QStringList* rows = nullptr)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql)) {
            m_error = q.lastError().text();
            return false;
        }
        while (rows && q.next())
            rows->append(q.value(0).toString());
        return true;
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// Copies length bytes, one step at a time, yielding before each step. The kernel
// moves the bytes (copy_file_range) so no chunk passes through the program; a file
// system that cannot do that gets a plain read and write of the same steps.
bool copyBytes(int in, int out, qint64 length, QString* error, const Backup::Yield& yield)
{
    bool inKernel = true;
    std::unique_ptr<char[]> buf;
    qint64 done = 0;
    while (done < length) {
        if (yield)
            yield();
        const qint64 want = qMin<qint64>(Backup::ChunkSize, length - done);
        qint64 got = 0;
        while (got < want) {
            ssize_t n;
            if (inKernel) {
                loff_t from = done + got, to = done + got;
                n = ::copy_file_range(in, &from, out, &to, size_t(want - got), 0);
                if (n < 0 && done + got == 0
                    && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                    inKernel = false;
                    buf.reset(new char[Backup::ChunkSize]);
                    continue;
                }
            } else {
                n = ::pread(in, buf.get(), size_t(want - got), done + got);
                if (n > 0) {
                    ssize_t w = 0;
                    while (w < n) {
                        const ssize_t k = ::pwrite(out, buf.get() + w, size_t(n - w), done + got + w);
                        if (k < 0 && errno == EINTR)
                            continue;
                        if (k < 0) {
                            *error = sysError(errno);
                            return false;
                        }
                        w += k;
                    }
                }
            }
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                *error = sysError(errno);
                return false;
            }
            if (n == 0) {
                *error = QStringLiteral("The file became shorter while it was copied.");
                return false;
            }
            got += n;
        }
        done += want;
    }
    return true;
}

// The chunked copy into a synced temporary file beside the destination. The
// caller renames it; until then the destination is untouched.
class StagedCopy {
public:
    bool copy(const QString& source, const QString& destination, QString* error, const Backup::Yield& yield)
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            *error = in.errorString();
            return false;
        }
        const qint64 length = in.size();
        const QFileInfo dest(destination);
        if (dest.isDir()) {
            *error = sysError(EISDIR);
            return false;
        }
        m_temp = std::make_unique<QTemporaryFile>(
            dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".XXXXXX"));
        if (!m_temp->open()) {
            *error = m_temp->errorString();
            return false;
        }
        if (!copyBytes(in.handle(), m_temp->handle(), length, error, yield))
            return false;
        if (::fsync(m_temp->handle()) != 0) {
            *error = sysError(errno);
            return false;
        }
        // A replaced file keeps who may read it; a new one is readable as cp would make it.
        const QFileDevice::Permissions perms = dest.exists()
            ? QFile::permissions(destination)
            : (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
                | QFile::ReadOther);
        m_temp->setPermissions(perms);
        m_destination = destination;
        return true;
    }

    QString tempPath() const { return m_temp ? m_temp->fileName() : QString(); }

    bool commit(QString* error)
    {
        m_temp->close();
        if (std::rename(QFile::encodeName(m_temp->fileName()).constData(), QFile::encodeName(m_destination).constData())
            != 0) {
            *error = sysError(errno);
            return false;
        }
        m_temp->setAutoRemove(false);
        syncFolder(QFileInfo(m_destination).absolutePath());
        return true;
    }

private:
    std::unique_ptr<QTemporaryFile> m_temp;
    QString m_destination;
};

bool stageDatabase(
    StagedCopy& staged, const QString& source, const QString& destination, QString* error, const Backup::Yield& yield)
{
    if (!QFileInfo(source).isFile()) {
        *error = sysError(ENOENT);
        return false;
    }
    OwnConnection db(source, false, 3000);
    if (!db.isOpen()) {
        *error = db.error();
        return false;
    }
    // A shared lock for the whole copy: no writer can commit meanwhile, and a
    // journal left by a crash is rolled back before a byte is read.
    if (!db.exec(QStringLiteral("BEGIN")) || !db.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        *error = db.error();
        return false;
    }
    const bool ok = staged.copy(source, destination, error, yield);
    db.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

bool hasSqliteHeader(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

Backup::Refusal checkShape(const QString& path, const QStringList& tables, QString* detail)
{
    if (!QFileInfo(path).isFile())
        return Backup::Refusal::Missing;
    if (!hasSqliteHeader(path))
        return Backup::Refusal::NotDatabase;
    OwnConnection db(path, true, 1000);
    QStringList rows;
    if (!db.isOpen() || !db.exec(QStringLiteral("PRAGMA integrity_check"), &rows) || rows != QStringList { "ok" }) {
        *detail = rows.isEmpty() ? db.error() : rows.join(u'\n');
        return Backup::Refusal::Damaged;
    }
    QStringList have;
    if (!db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), &have)) {
        *detail = db.error();
        return Backup::Refusal::Damaged;
    }
    for (QString& t : have)
        t = t.toLower();
    for (const QString& t : tables) {
        if (!have.contains(t.toLower())) {
            *detail = t;
            return Backup::Refusal::WrongShape;
        }
    }
    return Backup::Refusal::None;
}

QString mainPath(const QString& folder) { return QDir(folder).filePath(DbFileName(DbFile::Main)); }
QString resultsPath(const QString& folder) { return QDir(folder).filePath(DbFileName(DbFile::ThemeB)); }

bool isOtherProgramFile(const QString& folder, const QString& path)
{
    for (DbFile f : { DbFile::Theme, DbFile::ThemeB, DbFile::Logo }) {
        const QString p = QDir(folder).filePath(DbFileName(f));
        if (sameFile(p, path) || QFileInfo(p).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
            return true;
    }
    return false;
}

// Holds an exclusive lock on a database file: taken only when no other connection
// of this program is reading or writing it, and kept while the file is replaced.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const QString& path)
        : m_db(path, false, 1000)
    {
        m_held = m_db.isOpen() && m_db.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    ~ExclusiveHold()
    {
        if (m_held)
            m_db.exec(QStringLiteral("ROLLBACK"));
    }
    bool held() const { return m_held; }
    QString error() const { return m_db.error(); }

private:
    OwnConnection m_db;
    bool m_held = false;
};

bool leftoverJournal(const QString& path)
{
    return QFileInfo::exists(path + QStringLiteral("-journal")) || QFileInfo::exists(path + QStringLiteral("-wal"));
}
}

namespace Backup {
QString companionPath(const QString& backupPath) { return backupPath + QStringLiteral(".skn"); }

QString backFolder(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("Back")); }

bool ensureBackFolder(const QString& programFolder, QString* error)
{
    const QString back = backFolder(programFolder);
    if (QFileInfo(back).isDir())
        return true;
    if (::mkdir(QFile::encodeName(back).constData(), 0777) != 0 && !QFileInfo(back).isDir()) {
        if (error)
            *error = sysError(errno);
        return false;
    }
    return true;
}

bool CopyFileInChunks(const QString& source, const QString& destination, QString* error, const Yield& yield)
{
    QString err;
    if (sameFile(source, destination))
        return true;
    StagedCopy staged;
    if (staged.copy(source, destination, &err, yield) && staged.commit(&err))
        return true;
    if (error)
        *error = err;
    return false;
}

bool CopyDatabase(const QString& source, const QString& destination, QString* error, const Yield& yield)
{
    QString err;
    if (sameFile(source, destination))
        return true;
    StagedCopy staged;
    if (stageDatabase(staged, source, destination, &err, yield) && staged.commit(&err))
        return true;
    if (error)
        *error = err;
    return false;
}

bool backup(const QString& programFolder, const QString& destination, QString* error, const Yield& yield)
{
    QString err;
    const QString main = mainPath(programFolder);
    if (sameFile(main, destination))
        return true;
    const QString companion = companionPath(destination);
    if (isOtherProgramFile(programFolder, destination) || isOtherProgramFile(programFolder, companion)
        || sameFile(main, companion)) {
        if (error)
            *error = QStringLiteral("The backup would replace a database file of the program.");
        return false;
    }
    // Both copies are staged before either is put in place.
    StagedCopy mainCopy, resultsCopy;
    if (!stageDatabase(mainCopy, main, destination, &err, yield)
        || !stageDatabase(resultsCopy, resultsPath(programFolder), companion, &err, yield) || !mainCopy.commit(&err)
        || !resultsCopy.commit(&err)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

Inspection inspect(const QString& programFolder, const QString& source)
{
    Inspection r;
    if (sameFile(mainPath(programFolder), source)) {
        r.sameAsMain = true;
        return r;
    }
    r.refusal = checkShape(source, FactsOf(DbFile::Main).tables, &r.detail);
    if (!r.ok())
        return r;
    const QString companion = companionPath(source);
    r.hasCompanion = QFileInfo(companion).isFile();
    if (r.hasCompanion && checkShape(companion, FactsOf(DbFile::ThemeB).tables, &r.detail) != Refusal::None)
        r.refusal = Refusal::CompanionDamaged;
    return r;
}

RestoreResult restore(const QString& programFolder, const QString& source, const Yield& yield)
{
    RestoreResult r;
    const Inspection ins = inspect(programFolder, source);
    if (ins.sameAsMain) {
        r.ok = true;
        return r;
    }
    if (!ins.ok()) {
        r.refusal = ins.refusal;
        r.error = ins.detail;
        return r;
    }
    if (!ensureBackFolder(programFolder, &r.error))
        return r;

    // The program's own connection goes first; any other still open makes the
    // exclusive lock fail, and then nothing is written.
    Database::close();
    const QString main = mainPath(programFolder);
    const QString results = resultsPath(programFolder);
    ExclusiveHold mainHold(main);
    if (!mainHold.held()) {
        r.error = mainHold.error();
        return r;
    }
    std::unique_ptr<ExclusiveHold> resultsHold;
    if (ins.hasCompanion) {
        resultsHold = std::make_unique<ExclusiveHold>(results);
        if (!resultsHold->held()) {
            r.error = resultsHold->error();
            return r;
        }
    }
    if (leftoverJournal(main) || (ins.hasCompanion && leftoverJournal(results))) {
        r.error = QStringLiteral("A journal of an unfinished write lies beside the database.");
        return r;
    }

    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString kept = QDir(backFolder(programFolder)).filePath(QStringLiteral("Before restore %1.mdbB").arg(stamp));
    // Under the exclusive lock the files are whole as they lie on disk.
    if (!CopyFileInChunks(main, kept, &r.error, yield))
        return r;
    r.keptMain = kept;
    if (ins.hasCompanion) {
        if (!CopyFileInChunks(results, companionPath(kept), &r.error, yield))
            return r;
        r.keptCompanion = companionPath(kept);
    }

    StagedCopy newMain, newResults;
    if (!newMain.copy(source, main, &r.error, yield))
        return r;
    if (ins.hasCompanion && !newResults.copy(companionPath(source), results, &r.error, yield))
        return r;
    // What is put in place is checked again, not only what was chosen.
    QString detail;
    if (checkShape(newMain.tempPath(), FactsOf(DbFile::Main).tables, &detail) != Refusal::None
        || (ins.hasCompanion
            && checkShape(newResults.tempPath(), FactsOf(DbFile::ThemeB).tables, &detail) != Refusal::None)) {
        r.error = QStringLiteral("The file changed while it was copied.");
        return r;
    }
    if (!newMain.commit(&r.error))
        return r;
    // The subjects are back; a results file that cannot follow is told, not hidden.
    r.ok = true;
    if (ins.hasCompanion)
        r.companionRestored = newResults.commit(&r.error);
    return r;
}
}
