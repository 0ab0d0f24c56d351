#include "services/Backup.h"

#include "core/BidiText.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryFile>
#include <QUuid>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
Backup::StepHook g_stepHook = nullptr;

void done(const char* step)
{
    if (g_stepHook)
        g_stepHook(step);
}

QString sysError(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// The program's own reason; what the system said follows on a line of its own, set apart.
QString because(const QString& reason, const QString& detail)
{
    return detail.isEmpty() ? reason : reason + u'\n' + BidiText::isolate(detail);
}

QString named(const QString& path) { return u"«"_s + BidiText::ltr(QDir::toNativeSeparators(path)) + u"»"_s; }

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

void syncFolder(const QString& folder)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Only for files no SQLite connection of this program has open: closing any
// descriptor of a file drops every POSIX lock the process holds on it.
bool syncPath(const QString& path, bool folder, QString* error)
{
    const QString reason = (folder ? u"پوشه %1 روي ديسک ثبت نشد."_s : u"فايل %1 روي ديسک ثبت نشد."_s).arg(named(path));
    const int fd = ::open(native(path).constData(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        *error = because(reason, sysError(errno));
        return false;
    }
    const int rc = ::fsync(fd);
    const int e = errno;
    ::close(fd);
    if (rc != 0) {
        *error = because(reason, sysError(e));
        return false;
    }
    done(folder ? "sync folder" : "sync file");
    return true;
}

bool renamePath(const QString& from, const QString& to, QString* error)
{
    if (std::rename(native(from).constData(), native(to).constData()) != 0) {
        *error = because(u"نام فايل %1 به %2 تغيير نکرد."_s.arg(named(from), named(to)), sysError(errno));
        return false;
    }
    done("rename");
    return true;
}

// A temporary file and the files SQLite may have left beside it.
void removeWithJournals(const QString& path)
{
    for (const char* suffix : { "", "-journal", "-wal", "-shm" })
        ::unlink(native(path + QLatin1String(suffix)).constData());
}

QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// ".<name>.XXXXXX" beside the file it will replace: the naming the start-up sweep knows.
QString tempBeside(const QString& destination)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int i = 0; i < 6; ++i)
        tail += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    const QFileInfo fi(destination);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + u'.' + tail;
}

QString uniqueName(const char* prefix)
{
    static std::atomic<int> n { 0 };
    return QStringLiteral("%1-%2-%3").arg(QLatin1String(prefix)).arg(::getpid()).arg(++n);
}

QString mainPath(const QString& folder) { return QDir(folder).filePath(DbFileName(DbFile::Main)); }

// One of the program's own database files, named by its path or reached through a link.
bool isProgramFile(const QString& folder, const QString& path)
{
    for (const DbFileFacts& f : DbFiles()) {
        const QString p = QDir(folder).filePath(f.name);
        if (sameFile(p, path) || samePath(p, path))
            return true;
    }
    return false;
}

// A connection of its own to one file, removed when it goes out of scope.
class OwnConnection {
public:
    explicit OwnConnection(const QString& path)
        : m_name(uniqueName("ashvel-file"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1000"));
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
        else
            m_open = Database::useRollbackJournal(db, QStringLiteral("main"), QFileInfo(path).fileName(), &m_error);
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
                *error = u"فايل در ميان کپي کوتاه تر شد."_s;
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
            *error = because(u"فايل %1 باز نشد."_s.arg(named(source)), in.errorString());
            return false;
        }
        const qint64 length = in.size();
        const QFileInfo dest(destination);
        if (dest.isDir()) {
            *error = u"%1 پوشه است، نه فايل."_s.arg(named(destination));
            return false;
        }
        m_temp = std::make_unique<QTemporaryFile>(
            dest.absolutePath() + QStringLiteral("/.") + dest.fileName() + QStringLiteral(".XXXXXX"));
        if (!m_temp->open()) {
            *error = because(u"فايل موقت کنار %1 ساخته نشد."_s.arg(named(destination)), m_temp->errorString());
            return false;
        }
        QString why;
        if (!copyBytes(in.handle(), m_temp->handle(), length, &why, yield)) {
            *error = because(u"کپي فايل %1 در %2 انجام نشد."_s.arg(named(source), named(destination)), why);
            return false;
        }
        if (::fsync(m_temp->handle()) != 0) {
            *error = because(u"فايل موقت کنار %1 روي ديسک ثبت نشد."_s.arg(named(destination)), sysError(errno));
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
        if (std::rename(native(m_temp->fileName()).constData(), native(m_destination).constData()) != 0) {
            *error = because(u"فايل %1 جايگزين نشد."_s.arg(named(m_destination)), sysError(errno));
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

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

QString firstText(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return out;
}

bool execOn(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

// The program's connection holds a read transaction on schema and nothing else:
// no writer, this connection included, can have touched the file meanwhile.
bool onlyReading(sqlite3* source, const QString& schema)
{
    return sqlite3_txn_state(source, schema.toUtf8().constData()) == SQLITE_TXN_READ;
}

bool writeAll(int fd, const char* data, qint64 length, qint64 at, QString* error)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(length - done), at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = sysError(n < 0 ? errno : EIO);
            return false;
        }
        done += n;
    }
    return true;
}

// One file of the program's connection into a new file, a chunk at a time with the
// window served between chunks. The bytes are read through the connection's own
// file handle (a second descriptor, once closed, would drop the process's locks on
// the file), under its read transaction: in the rollback journal mode the file then
// holds exactly the last commit, and no writer can change it. Then the backup id goes
// into the copy. The copy counts only once synced and renamed, so SQLite need not
// sync it itself.
bool copySchema(sqlite3* source, DbFile of, const QString& temp, const QString& destination, const QString& id,
    QString* error, const Backup::Yield& yield)
{
    const QString schema = DbSchemaName(of);
    const QString fileName = named(DbFileName(of));
    const QString copy = named(destination);
    const QByteArray name = schema.toUtf8();
    sqlite3_file* file = nullptr;
    if (firstText(source, "PRAGMA " + name + ".journal_mode").toLower() != QLatin1String("delete")
        || sqlite3_file_control(source, name.constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods) {
        *error = u"فايل %1 در حالت ثبت عادي خوانده نمي شود."_s.arg(fileName);
        return false;
    }
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        *error = u"اندازه فايل %1 خوانده نشد."_s.arg(fileName);
        return false;
    }
    const int out = ::open(native(temp).constData(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        *error = because(u"فايل موقت کنار %1 براي نوشتن باز نشد."_s.arg(copy), sysError(errno));
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[Backup::ChunkSize]);
    bool ok = true;
    for (qint64 at = 0; ok && at < size; at += Backup::ChunkSize) {
        if (yield)
            yield();
        if (!onlyReading(source, schema)) {
            *error = u"خود برنامه در ميان تهيه نسخه پشتيبان در بانک اطلاعاتي نوشت."_s;
            ok = false;
            break;
        }
        const int n = int(qMin<qint64>(Backup::ChunkSize, size - at));
        if (file->pMethods->xRead(file, buffer.get(), n, at) != SQLITE_OK) {
            *error = u"فايل %1 خوانده نشد."_s.arg(fileName);
            ok = false;
        }
        QString why;
        if (ok && !writeAll(out, buffer.get(), n, at, &why)) {
            *error = because(u"نوشتن در فايل موقت کنار %1 انجام نشد."_s.arg(copy), why);
            ok = false;
        }
        // Writing back starts now, so the sync at the end has little left to wait for.
        if (ok)
            ::sync_file_range(out, at, n, SYNC_FILE_RANGE_WRITE);
    }
    ::close(out); // before SQLite opens the copy: closing drops its locks
    if (!ok)
        return false;
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(native(temp).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error
            = because(u"کپي %1 به عنوان بانک اطلاعاتي باز نشد."_s.arg(copy), QString::fromUtf8(sqlite3_errmsg(dest)));
        sqlite3_close(dest);
        return false;
    }
    if (firstText(dest, "PRAGMA journal_mode = DELETE").toLower() != QLatin1String("delete")) {
        *error = u"کپي %1 به حالت ثبت عادي نرفت."_s.arg(copy);
        ok = false;
    }
    const QByteArray table = Database::quoted(Tables::BackupId::name).toUtf8();
    const QByteArray column = Database::quoted(Tables::BackupId::Id).toUtf8();
    QString why;
    if (ok
        && !(execOn(dest, "PRAGMA synchronous = OFF", &why)
            && execOn(dest,
                "BEGIN; CREATE TABLE IF NOT EXISTS " + table + " (" + column + " TEXT); DELETE FROM " + table
                    + "; INSERT INTO " + table + " (" + column + ") VALUES ('" + id.toLatin1() + "'); COMMIT",
                &why))) {
        *error = because(u"شناسه نسخه پشتيبان در کپي %1 نوشته نشد."_s.arg(copy), why);
        ok = false;
    }
    if (sqlite3_close(dest) != SQLITE_OK && ok) {
        *error = u"کپي %1 بسته نشد."_s.arg(copy);
        ok = false;
    }
    return ok;
}

// A read transaction over every file of the program's connection: until it ends no
// connection can commit to them, so the copies made under it are one snapshot.
class ReadTransaction {
public:
    explicit ReadTransaction(QSqlDatabase db)
        : m_db(db)
    {
        QSqlQuery q(m_db);
        const QString reason = u"بانک اطلاعاتي برنامه براي تهيه نسخه پشتيبان خوانده نشد."_s;
        m_open = q.exec(QStringLiteral("BEGIN"));
        if (!m_open) {
            m_error = because(reason, q.lastError().text());
            return;
        }
        for (const DbFileFacts& f : DbFiles()) {
            if (!q.exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(f.schema)) || !q.next()) {
                m_error = because(reason, q.lastError().text());
                m_ok = false;
                return;
            }
        }
        m_ok = true;
    }
    ~ReadTransaction()
    {
        if (!m_open)
            return;
        // Commit, not roll back: a window's statement served meanwhile ran inside
        // this transaction and keeps what it wrote.
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT")))
            q.exec(QStringLiteral("ROLLBACK"));
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    bool m_open = false;
    bool m_ok = false;
    QString m_error;
};

// The renames of a backup, noted in the program folder before the first temporary
// file is made: "stage" while the copies are made (the next start removes them),
// "commit" once both are synced (the next start puts them in place).
struct Rename {
    QString temp;
    QString destination;
};

const char kPendingName[] = ".backup-pending";
QString pendingPath(const QString& folder) { return QDir(folder).filePath(QLatin1String(kPendingName)); }

// Only the "commit" note must outlive a power cut; a lost "stage" note costs no more
// than temporary files left outside Back/.
bool writePending(const QString& folder, const QByteArray& state, const QList<Rename>& renames, QString* error)
{
    const bool durable = state == "commit";
    QByteArray text = "ashvel backup 1\n" + state + '\n';
    for (const Rename& r : renames)
        text += native(r.temp) + '\t' + native(r.destination) + '\n';
    const QString path = pendingPath(folder), temp = path + QStringLiteral(".new");
    const QString reason = u"يادداشت نسخه پشتيبان %1 در پوشه برنامه نوشته نشد."_s.arg(named(temp));
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = because(reason, sysError(errno));
        return false;
    }
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    const bool ok = written == text.size() && (!durable || ::fsync(fd) == 0);
    const int e = errno;
    ::close(fd);
    if (!ok) {
        *error = because(reason, sysError(e));
        ::unlink(native(temp).constData());
        return false;
    }
    if (durable)
        done("sync file");
    return renamePath(temp, path, error) && (!durable || syncPath(folder, true, error));
}

bool readPending(const QString& folder, QByteArray* state, QList<Rename>* renames)
{
    QFile f(pendingPath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() < 2 || lines[0] != "ashvel backup 1")
        return true; // unreadable: only removed
    *state = lines[1];
    for (int i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.size() == 2)
            renames->append({ QFile::decodeName(parts[0]), QFile::decodeName(parts[1]) });
    }
    return true;
}

bool removePending(const QString& folder, QString* error)
{
    if (::unlink(native(pendingPath(folder)).constData()) != 0) {
        *error = because(u"يادداشت نسخه پشتيبان %1 پاک نشد."_s.arg(named(pendingPath(folder))), sysError(errno));
        return false;
    }
    // Not synced: a note that comes back after a power cut names temporary files
    // that are gone, and the next start only removes it.
    done("remove");
    return true;
}

// A journal beside a file about to be replaced would be played into the new one.
bool removeJournalsOf(const QString& path, QString* error)
{
    for (const char* suffix : { "-journal", "-wal", "-shm" }) {
        const QByteArray p = native(path + QLatin1String(suffix));
        if (::unlink(p.constData()) == 0)
            done("remove");
        else if (errno != ENOENT) {
            *error = because(u"فايل %1 پاک نشد."_s.arg(named(QFile::decodeName(p))), sysError(errno));
            return false;
        }
    }
    return true;
}

bool syncFolders(const QList<Rename>& renames, bool ofTemps, QString* error)
{
    QStringList folders;
    for (const Rename& r : renames) {
        const QString f = folderOf(ofTemps ? r.temp : r.destination);
        if (!folders.contains(f))
            folders << f;
    }
    for (const QString& f : folders)
        if (!syncPath(f, true, error))
            return false;
    return true;
}

bool makeTemp(const QString& temp, const QString& destination, QString* error)
{
    struct stat st;
    // A replaced file keeps who may read it; a new one is readable as cp would make it.
    const mode_t mode = ::stat(native(destination).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = because(u"فايل موقت کنار %1 ساخته نشد."_s.arg(named(destination)), sysError(errno));
        return false;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

bool backupPair(const QString& folder, const QString& destination, QString* error, const Backup::Yield& yield)
{
    const QString companion = Backup::companionPath(destination);
    if (isProgramFile(folder, destination) || isProgramFile(folder, companion)) {
        *error = u"نسخه پشتيبان نمي تواند جاي فايل هاي بانک اطلاعاتي برنامه نوشته شود."_s;
        return false;
    }
    for (const QString& path : { destination, companion }) {
        if (QFileInfo(path).isDir()) {
            *error = u"%1 پوشه است، نه فايل."_s.arg(named(path));
            return false;
        }
        if (path.contains(u'\n') || path.contains(u'\t')) {
            *error = u"نام فايلي که در آن سطر تازه يا تب باشد به کار نمي رود."_s;
            return false;
        }
    }
    if (!samePath(folder, ProgramFolder::path())) {
        *error = u"پوشه %1 پوشه اي نيست که برنامه باز کرده است."_s.arg(named(folder));
        return false;
    }
    QSqlDatabase db = Database::connection(error);
    if (!db.isValid())
        return false;
    sqlite3* source = handleOf(db);
    if (!source) {
        *error = u"اتصال برنامه به بانک اطلاعاتي از نوع %1 نيست."_s.arg(BidiText::ltr(u"SQLite"_s));
        return false;
    }
    const QList<Rename> renames { { tempBeside(destination), destination }, { tempBeside(companion), companion } };
    // A program folder opened only for reading takes no note: the copies are still
    // made and put in place, and their ids tell whether a pair is whole.
    const bool noted = ::access(native(folder).constData(), W_OK) == 0;
    if (noted && !writePending(folder, "stage", renames, error))
        return false;

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = makeTemp(renames[0].temp, destination, error) && makeTemp(renames[1].temp, companion, error);
    if (ok) {
        ReadTransaction snapshot(db);
        ok = snapshot.ok();
        if (!ok)
            *error = snapshot.error();
        ok = ok && copySchema(source, DbFile::Main, renames[0].temp, destination, id, error, yield)
            && copySchema(source, DbFile::ThemeB, renames[1].temp, companion, id, error, yield);
        if (ok
            && !(
                onlyReading(source, DbSchemaName(DbFile::Main)) && onlyReading(source, DbSchemaName(DbFile::ThemeB)))) {
            *error = u"خود برنامه در ميان تهيه نسخه پشتيبان در بانک اطلاعاتي نوشت."_s;
            ok = false;
        }
    }
    ok = ok && syncPath(renames[0].temp, false, error) && syncPath(renames[1].temp, false, error)
        && syncFolders(renames, true, error);
    ok = ok && (!noted || writePending(folder, "commit", renames, error));
    ok = ok && removeJournalsOf(destination, error) && removeJournalsOf(companion, error);
    if (!ok || !renamePath(renames[0].temp, destination, error)) {
        QString ignored;
        for (const Rename& r : renames)
            removeWithJournals(r.temp);
        if (noted)
            removePending(folder, &ignored);
        return false;
    }
    // From here the next start finishes what a failure leaves.
    return renamePath(renames[1].temp, companion, error) && syncFolders(renames, false, error)
        && (!noted || removePending(folder, error));
}

bool hasSqliteHeader(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The file holds every table the program makes for it, each with all its columns
// and its rowid; id gets the backup id it carries ("" for none).
Backup::Refusal checkShape(const QString& path, DbFile file, QString* detail, QString* id)
{
    if (!QFileInfo(path).isFile())
        return Backup::Refusal::Missing;
    if (!hasSqliteHeader(path))
        return Backup::Refusal::NotDatabase;
    OwnConnection own(path);
    if (!own.isOpen()) {
        *detail = own.error();
        return Backup::Refusal::Damaged;
    }
    QStringList rows;
    if (!own.exec(QStringLiteral("PRAGMA integrity_check"), &rows) || rows != QStringList { "ok" }) {
        *detail = rows.isEmpty() ? own.error() : rows.join(u'\n');
        return Backup::Refusal::Damaged;
    }
    const QList<ProgramFolderSetup::TableColumns>& expected = ProgramFolderSetup::createdColumns(file);
    if (expected.isEmpty()) {
        *detail = QStringLiteral("no tables known for %1").arg(DbFileName(file));
        return Backup::Refusal::WrongShape;
    }
    for (const ProgramFolderSetup::TableColumns& t : expected) {
        QStringList sql;
        own.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE")
                     .arg(t.table),
            &sql);
        if (sql.size() != 1 || sql[0].trimmed().startsWith(QStringLiteral("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
            *detail = t.table;
            return Backup::Refusal::WrongShape;
        }
        QStringList have;
        own.exec(QStringLiteral("SELECT lower(name) FROM pragma_table_info('%1')").arg(t.table), &have);
        for (const QString& c : t.columns) {
            if (!have.contains(c.toLower())) {
                *detail = t.table + u'.' + c;
                return Backup::Refusal::WrongShape;
            }
        }
        if (!own.exec(QStringLiteral("SELECT rowid FROM %1 LIMIT 0").arg(Database::quoted(t.table)))) {
            *detail = t.table;
            return Backup::Refusal::WrongShape;
        }
    }
    QStringList ids;
    QStringList marker;
    own.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE")
                 .arg(Tables::BackupId::name),
        &marker);
    if (!marker.isEmpty())
        own.exec(QStringLiteral("SELECT %1 FROM %2")
                     .arg(Database::quoted(Tables::BackupId::Id), Database::quoted(Tables::BackupId::name)),
            &ids);
    *id = ids.size() == 1 ? ids[0] : QString();
    return Backup::Refusal::None;
}

// The backup's files attached to the program's connection for one restore, and
// detached again however it ends.
class Attached {
public:
    Attached(QSqlDatabase db, const QString& path, const QString& schema, QString* error)
        : m_db(db)
        , m_schema(schema)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema));
        q.addBindValue(path);
        m_attached = q.exec();
        if (!m_attached)
            *error = because(u"فايل %1 به بانک اطلاعاتي برنامه وصل نشد."_s.arg(named(path)), q.lastError().text());
    }
    ~Attached()
    {
        if (m_attached)
            QSqlQuery(m_db).exec(QStringLiteral("DETACH DATABASE %1").arg(m_schema));
    }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    bool ok() const { return m_attached; }

private:
    QSqlDatabase m_db;
    QString m_schema;
    bool m_attached = false;
};

bool execAll(QSqlQuery& q, const QString& sql, QString* error)
{
    if (q.exec(sql))
        return true;
    *error = because(u"جايگزيني اطلاعات برنامه با اطلاعات نسخه پشتيبان انجام نشد."_s,
        q.lastError().text() + QStringLiteral(" (") + sql.left(200) + u')');
    return false;
}

// Every row of the program's tables of the backup in place of the live ones, in one
// transaction across both files: SQLite's super-journal makes it all or nothing.
bool replaceRows(const QString& source, bool withCompanion, QString* error)
{
    QSqlDatabase db = Database::connection(error);
    if (!db.isValid())
        return false;
    struct Part {
        DbFile file;
        QString schema;
        QString path;
    };
    QList<Part> parts { { DbFile::Main, QStringLiteral("restored"), source } };
    if (withCompanion)
        parts.append({ DbFile::ThemeB, QStringLiteral("restoredb"), Backup::companionPath(source) });
    std::vector<std::unique_ptr<Attached>> attached;
    for (const Part& p : parts) {
        attached.push_back(std::make_unique<Attached>(db, p.path, p.schema, error));
        if (!attached.back()->ok() || !Database::useRollbackJournal(db, p.schema, QFileInfo(p.path).fileName(), error))
            return false;
    }
    QSqlQuery q(db);
    if (!execAll(q, QStringLiteral("BEGIN"), error))
        return false;
    bool ok = true;
    if (withCompanion) {
        // Checked again inside the transaction that reads the rows.
        QStringList ids;
        for (const Part& p : parts) {
            ok = ok
                && execAll(q,
                    QStringLiteral("SELECT %1 FROM %2.%3")
                        .arg(
                            Database::quoted(Tables::BackupId::Id), p.schema, Database::quoted(Tables::BackupId::name)),
                    error);
            ids << ((ok && q.next()) ? q.value(0).toString() : QString());
        }
        if (ok && (ids[0].isEmpty() || ids[0] != ids[1])) {
            *error = u"فايل نتايج %1 از همين نسخه پشتيبان نيست."_s.arg(named(Backup::companionPath(source)));
            ok = false;
        }
    }
    for (const Part& p : parts) {
        const QString live = DbSchemaName(p.file);
        // The program makes no triggers or views: none is left to act on the rows.
        QStringList drops;
        ok = ok
            && execAll(q,
                QStringLiteral("SELECT type, name FROM %1.sqlite_master WHERE type IN ('trigger', 'view')").arg(live),
                error);
        while (ok && q.next())
            drops << QStringLiteral("DROP %1 %2.%3")
                         .arg(q.value(0).toString().toUpper(), live, Database::quoted(q.value(1).toString()));
        for (const QString& d : drops)
            ok = ok && execAll(q, d, error);
        for (const ProgramFolderSetup::TableColumns& t : ProgramFolderSetup::createdColumns(p.file)) {
            QStringList cols;
            for (const QString& c : t.columns)
                cols << Database::quoted(c);
            const QString list = cols.join(u',');
            ok = ok && execAll(q, QStringLiteral("DELETE FROM %1.%2").arg(live, Database::quoted(t.table)), error)
                && execAll(q,
                    QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2 ORDER BY rowid")
                        .arg(live, Database::quoted(t.table), list, p.schema),
                    error);
        }
    }
    if (ok && !q.exec(QStringLiteral("COMMIT"))) {
        *error = because(u"جايگزيني اطلاعات برنامه با اطلاعات نسخه پشتيبان ثبت نشد."_s, q.lastError().text());
        ok = false;
    }
    if (!ok)
        q.exec(QStringLiteral("ROLLBACK"));
    q.finish();
    return ok;
}

void sweep(const QString& folder, const QRegularExpression& names)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (names.match(name).hasMatch())
            ::unlink(native(dir.filePath(name)).constData());
}

// The program's temporary names: beside the live files, and in Back/.
const QRegularExpression& programTemps()
{
    static const QRegularExpression names(
        QStringLiteral("^\\.((DBAshvel\\.mdb|Theme\\.skn|ThemeB\\.skn|Logo\\.skn)\\.[A-Za-z0-9]{6}(-journal|-wal|-shm)?"
                       "|write-check-[A-Za-z0-9]{6})$"));
    return names;
}

const QRegularExpression& backTemps()
{
    static const QRegularExpression names(
        QStringLiteral("^\\..+\\.mdbB(\\.skn)?\\.[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
    return names;
}

// What SQLite leaves beside one of the four files: a journal, a
// log and its index, a super-journal.
bool isJournalName(const QByteArray& name)
{
    for (const DbFileFacts& f : DbFiles()) {
        const QByteArray base = native(f.name) + '-';
        if (!name.startsWith(base))
            continue;
        const QByteArray tail = name.mid(base.size());
        if (tail == "journal" || tail == "wal" || tail == "shm" || tail.startsWith("mj"))
            return true;
    }
    return false;
}

// Whether the folder holds a name the start could act on: one listing, no file opened.
// A folder that cannot be listed holds nothing to act on; the full work then finds
// nothing either.
bool holdsLeftovers(const QString& folder, bool programFolder)
{
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (programFolder
            && (name == kPendingName || name == QByteArray(kPendingName) + ".new" || isJournalName(name))) {
            found = true;
            break;
        }
        // Every temporary name starts with a dot.
        if (name.startsWith('.') && name != "." && name != ".."
            && (programFolder ? programTemps() : backTemps()).match(QFile::decodeName(name)).hasMatch()) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}
}

namespace Backup {
void setStepHook(StepHook hook) { g_stepHook = hook; }

QString companionPath(const QString& backupPath) { return backupPath + QStringLiteral(".skn"); }

QString backFolder(const QString& programFolder) { return QDir(programFolder).filePath(QStringLiteral("Back")); }

bool ensureBackFolder(const QString& programFolder, QString* error)
{
    const QString back = backFolder(programFolder);
    if (QFileInfo(back).isDir())
        return true;
    if (::mkdir(native(back).constData(), 0777) != 0 && !QFileInfo(back).isDir()) {
        if (error)
            *error = because(u"پوشه %1 ساخته نشد."_s.arg(named(back)), sysError(errno));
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

bool backup(const QString& programFolder, const QString& destination, QString* error, const Yield& yield)
{
    if (sameFile(mainPath(programFolder), destination))
        return true;
    QString err;
    if (backupPair(programFolder, destination, &err, yield))
        return true;
    if (error)
        *error = err;
    return false;
}

Inspection inspect(const QString& programFolder, const QString& source)
{
    Inspection r;
    if (samePath(mainPath(programFolder), source) && QFileInfo(source).isFile()) {
        r.sameAsMain = true;
        return r;
    }
    if (isProgramFile(programFolder, source)) {
        r.refusal = Refusal::ProgramFile;
        return r;
    }
    QString mainId;
    r.refusal = checkShape(source, DbFile::Main, &r.detail, &mainId);
    if (!r.ok())
        return r;
    const QString companion = companionPath(source);
    r.hasCompanion = QFileInfo(companion).isFile();
    if (!r.hasCompanion)
        return r;
    if (isProgramFile(programFolder, companion)) {
        r.refusal = Refusal::ProgramFile;
        return r;
    }
    QString companionId;
    if (checkShape(companion, DbFile::ThemeB, &r.detail, &companionId) != Refusal::None)
        r.refusal = Refusal::CompanionDamaged;
    else if (mainId.isEmpty() || mainId != companionId)
        r.refusal = Refusal::CompanionOfAnotherBackup;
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
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString kept = QDir(backFolder(programFolder)).filePath(QStringLiteral("Before restore %1.mdbB").arg(stamp));
    if (!backup(programFolder, kept, &r.error, yield))
        return r;
    r.keptMain = kept;
    r.keptCompanion = companionPath(kept);
    if (!replaceRows(source, ins.hasCompanion, &r.error))
        return r;
    r.ok = true;
    r.companionRestored = ins.hasCompanion;
    return r;
}

void finishInterruptedWork(const QString& programFolder)
{
    // The usual start: nothing was left, and no database is opened for it.
    if (!holdsLeftovers(programFolder, true) && !holdsLeftovers(backFolder(programFolder), false))
        return;
    QByteArray state;
    QList<Rename> renames;
    QString ignored;
    if (readPending(programFolder, &state, &renames)) {
        for (const Rename& r : renames) {
            if (state == "commit" && QFileInfo::exists(r.temp)) {
                if (removeJournalsOf(r.destination, &ignored))
                    renamePath(r.temp, r.destination, &ignored);
            } else {
                removeWithJournals(r.temp);
            }
        }
        syncFolders(renames, false, &ignored);
        removePending(programFolder, &ignored);
    }
    ::unlink(native(pendingPath(programFolder) + QStringLiteral(".new")).constData());
    // Opening the files lets SQLite roll back a transaction a kill interrupted (a
    // restore among them) and bring a file out of WAL; then the journals and
    // super-journals no transaction needs go.
    if (samePath(programFolder, ProgramFolder::path()))
        Database::removeStaleJournals();
    sweep(programFolder, programTemps());
    sweep(backFolder(programFolder), backTemps());
}
}
