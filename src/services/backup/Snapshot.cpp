// The backup: one snapshot of DBAshvel.mdb and ThemeB.skn, checked, marked with one
// backup id, synced under temporary names and put in place by two noted renames.
#include "services/Backup.h"

#include "core/ProgramFolder.h"
#include "core/Reason.h"
#include "core/TemporaryNames.h"
#include "data/Database.h"
#include "formats/StagedFile.h"
#include "services/backup/Files.h"
#include "services/backup/PendingRenames.h"
#include "services/backup/ReadAhead.h"
#include "services/backup/Snapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <future>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace BackupFiles;
using PendingRenames::Rename;

namespace {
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

QStringList allText(sqlite3* db, const QByteArray& sql, int* rc)
{
    sqlite3_stmt* stmt = nullptr;
    QStringList out;
    *rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
    while (*rc == SQLITE_OK || *rc == SQLITE_ROW) {
        *rc = sqlite3_step(stmt);
        if (*rc == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    if (*rc == SQLITE_DONE)
        *rc = SQLITE_OK;
    sqlite3_finalize(stmt);
    return out;
}

bool execOn(sqlite3* db, const QByteArray& sql, QString* error, int* code)
{
    char* message = nullptr;
    *code = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    if (*code == SQLITE_OK)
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

QString writtenMeanwhile() { return u"خود برنامه در ميان تهيه نسخه پشتيبان در بانک اطلاعاتي نوشت."_s; }

bool writeAll(int fd, const char* data, qint64 length, qint64 at, int* errnum)
{
    qint64 written = 0;
    while (written < length) {
        const ssize_t n = ::pwrite(fd, data + written, size_t(length - written), at + written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *errnum = n < 0 ? errno : EIO;
            return false;
        }
        written += n;
    }
    return true;
}

// reason, with the Persian words for SQLite's result code when it has them.
QString sqliteReason(const QString& reason, int code, const QString& words)
{
    const QString cause = sqliteCause(code);
    return Reason::withDetail(cause.isEmpty() ? reason : reason + u' ' + cause, words);
}

// What quick_check said of a copy.
struct Check {
    int code = SQLITE_OK;
    QStringList rows;
    QString words;
};

// One file of the program's connection into a new file, a chunk at a time with the
// window served between chunks. The bytes are read through the connection's own
// file handle (a second descriptor, once closed, would drop the process's locks on
// the file), under its read transaction: in the rollback journal mode the file then
// holds exactly the last commit, and no writer can change it. Then the backup id goes
// into the copy, and the copy's check is begun when asked. The copy counts only once synced
// and renamed, so SQLite need not sync it itself.
bool copySchema(sqlite3* source, DbFile of, const QString& temp, const QString& destination, const QString& id,
    bool check, std::future<Check>* pending, QString* error, const Backup::Yield& yield)
{
    const QString schema = DbSchemaName(of);
    const QString fileName = Reason::quotedPath(DbFileName(of));
    const QString copy = Reason::quotedPath(destination);
    const QByteArray name = schema.toUtf8();
    sqlite3_file* file = nullptr;
    if (firstText(source, "PRAGMA " + name + ".journal_mode").toLower() != QLatin1String("delete")
        || sqlite3_file_control(source, name.constData(), SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods) {
        *error = u"فايل %1 در حالت ثبت عادي خوانده نمي شود."_s.arg(fileName);
        return false;
    }
    sqlite3_int64 size = 0;
    if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK) {
        *error = sqliteReason(u"اندازه فايل %1 خوانده نشد."_s.arg(fileName), rc, QString());
        return false;
    }
    const int out = ::open(native(temp).constData(), O_WRONLY | O_CLOEXEC);
    if (out < 0) {
        *error = Reason::withSystemError(u"فايل موقت کنار %1 براي نوشتن باز نشد."_s.arg(copy), errno);
        return false;
    }
    std::unique_ptr<char[]> buffer(new char[Backup::ChunkSize]);
    bool ok = true;
    for (qint64 at = 0; ok && at < size; at += Backup::ChunkSize) {
        if (yield)
            yield();
        if (!onlyReading(source, schema)) {
            *error = writtenMeanwhile();
            ok = false;
            break;
        }
        const int n = int(qMin<qint64>(Backup::ChunkSize, size - at));
        if (const int rc = file->pMethods->xRead(file, buffer.get(), n, at); rc != SQLITE_OK) {
            *error = sqliteReason(u"فايل %1 خوانده نشد."_s.arg(fileName), rc, QString());
            ok = false;
            break;
        }
        int e = 0;
        if (!writeAll(out, buffer.get(), n, at, &e)) {
            *error = Reason::withSystemError(u"نسخه پشتيبان %1 نوشته نشد."_s.arg(copy), e);
            ok = false;
            break;
        }
        // Writing back starts now, so the sync at the end has little left to wait for.
        ::sync_file_range(out, at, n, SYNC_FILE_RANGE_WRITE);
    }
    ::close(out); // before SQLite opens the copy: closing drops its locks
    if (!ok)
        return false;
    sqlite3* dest = nullptr;
    if (sqlite3_open_v2(native(temp).constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = sqliteReason(u"کپي %1 به عنوان بانک اطلاعاتي باز نشد."_s.arg(copy), sqlite3_errcode(dest),
            QString::fromUtf8(sqlite3_errmsg(dest)));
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
    int code = SQLITE_OK;
    if (ok
        && !(execOn(dest, "PRAGMA synchronous = OFF", &why, &code)
            && execOn(dest,
                "BEGIN; CREATE TABLE IF NOT EXISTS " + table + " (" + column + " TEXT); DELETE FROM " + table
                    + "; INSERT INTO " + table + " (" + column + ") VALUES ('" + id.toLatin1() + "'); COMMIT",
                &why, &code))) {
        *error = sqliteReason(u"شناسه نسخه پشتيبان در کپي %1 نوشته نشد."_s.arg(copy), code, why);
        ok = false;
    }
    if (sqlite3_close(dest) != SQLITE_OK && ok) {
        *error = u"کپي %1 بسته نشد."_s.arg(copy);
        ok = false;
    }
    if (ok && check) {
        // The check reads the whole copy: it runs on a thread of its own while the next
        // copy is made and the copies are synced, on a connection of its own that reads
        // ahead.
        const QByteArray path = native(temp);
        *pending = std::async(std::launch::async, [path] {
            Check c;
            sqlite3* reader = nullptr;
            c.code = sqlite3_open_v2(path.constData(), &reader, SQLITE_OPEN_READONLY, ReadAhead::vfsName());
            if (c.code == SQLITE_OK)
                c.rows = allText(reader, "PRAGMA quick_check", &c.code);
            if (c.code != SQLITE_OK)
                c.words = QString::fromUtf8(sqlite3_errmsg(reader));
            sqlite3_close(reader);
            return c;
        });
    }
    return ok;
}

// The copy is what will stand in place of an older backup: a damaged page in it is a
// damaged page of the program's file.
bool checkPassed(std::future<Check>& pending, DbFile of, const QString& destination, QString* error)
{
    if (!pending.valid())
        return true;
    const Check c = pending.get();
    if (c.code == SQLITE_OK && c.rows == QStringList { u"ok"_s })
        return true;
    const QString cause = sqliteCause(c.code);
    *error = Reason::withDetail((cause.isEmpty() || (c.code & 0xff) == SQLITE_CORRUPT)
            ? u"بانک اطلاعاتي برنامه (%1) آسيب ديده است؛ نسخه پشتيبان از آن تهيه نشد و نسخه پشتيبان پيشين با همين "
              u"نام، اگر باشد، دست نخورده ماند."_s.arg(Reason::quotedPath(DbFileName(of)))
            : u"کپي %1 براي بررسي خوانده نشد. %2"_s.arg(Reason::quotedPath(destination), cause),
        c.code != SQLITE_OK ? c.words : c.rows.mid(0, 5).join(u'\n'));
    return false;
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
        m_open = q.exec(u"BEGIN"_s);
        if (!m_open) {
            m_error = Reason::withDetail(reason, q.lastError().text());
            return;
        }
        for (const DbFileFacts& f : DbFiles()) {
            if (!q.exec(u"SELECT count(*) FROM %1.sqlite_master"_s.arg(f.schema)) || !q.next()) {
                m_error = sqliteReason(reason, sqliteCode(q.lastError().nativeErrorCode()), q.lastError().text());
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
        if (!q.exec(u"COMMIT"_s))
            q.exec(u"ROLLBACK"_s);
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

// The empty temporary, made only under the name the note gave it.
bool makeTemp(const QString& temp, const QString& destination, QString* error)
{
    struct stat st;
    // A replaced file keeps who may read it; a new one is readable as cp would make it.
    const mode_t mode = ::stat(native(destination).constData(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    const int fd = ::open(native(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = Reason::withSystemError(u"نسخه پشتيبان %1 نوشته نشد."_s.arg(Reason::quotedPath(destination)), errno);
        return false;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

// Where the program folder cannot take the note (a full disk, a folder opened only
// for reading) the backup goes on without it: its ids still tell a whole pair.
bool noteCannotBeKept(int errnum)
{
    return errnum == ENOSPC || errnum == EDQUOT || errnum == EROFS || errnum == EACCES || errnum == EPERM;
}

bool refuseDestination(const QString& folder, const QString& path, QString* error)
{
    if (isProgramFile(folder, path)) {
        *error = u"نسخه پشتيبان نمي تواند جاي فايل هاي بانک اطلاعاتي برنامه نوشته شود."_s;
        return true;
    }
    if (QFileInfo(path).isDir()) {
        *error = u"%1 پوشه است، نه فايل."_s.arg(Reason::quotedPath(path));
        return true;
    }
    if (path.contains(u'\n') || path.contains(u'\t')) {
        *error = u"نام فايلي که در آن سطر تازه يا تب باشد به کار نمي رود."_s;
        return true;
    }
    if (!nameFits(path)) {
        *error = Reason::withSystemError(u"نسخه پشتيبان %1 نوشته نشد."_s.arg(Reason::quotedPath(path)), ENAMETOOLONG);
        return true;
    }
    return false;
}

bool backupPair(const QString& folder, const QString& chosen, bool check, QString* error, QString* notice,
    const Backup::Yield& yield)
{
    // A link is written through: the file it names is replaced, the link stays.
    const QString destination = StagedFile::throughLinks(chosen);
    const QString companion = Backup::companionPath(destination);
    if (QFileInfo(companion).isSymLink()) {
        *error
            = u"فايل نتايج کنار نسخه پشتيبان (%1) پيوند به فايل ديگري است؛ نام ديگري براي نسخه پشتيبان انتخاب کنيد."_s
                  .arg(Reason::quotedPath(companion));
        return false;
    }
    for (const QString& path : { chosen, destination, companion })
        if (refuseDestination(folder, path, error))
            return false;
    if (!samePath(folder, ProgramFolder::path())) {
        *error = u"پوشه %1 پوشه اي نيست که برنامه باز کرده است."_s.arg(Reason::quotedPath(folder));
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

    // Noted before the first temporary is made, so a kill leaves none the next start
    // does not know of.
    const QList<Rename> renames { { TemporaryNames::beside(destination), destination },
        { TemporaryNames::beside(companion), companion } };
    int errnum = 0;
    QString why;
    bool noted = PendingRenames::write(folder, "stage", renames, &why, &errnum);
    if (!noted && !noteCannotBeKept(errnum)) {
        *error = why;
        return false;
    }
    bool made[2] = { false, false };
    const auto removeTemps = [&] {
        for (int i = 0; i < 2; ++i)
            if (made[i])
                removeWithJournals(renames[i].temp);
    };
    made[0] = makeTemp(renames[0].temp, destination, error);
    made[1] = made[0] && makeTemp(renames[1].temp, companion, error);
    if (!made[1]) {
        QString ignored;
        removeTemps();
        if (noted)
            PendingRenames::remove(folder, &ignored);
        return false;
    }

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::future<Check> checks[2];
    bool ok;
    {
        ReadTransaction snapshot(db);
        ok = snapshot.ok();
        if (!ok)
            *error = snapshot.error();
        ok = ok && copySchema(source, DbFile::Main, renames[0].temp, destination, id, check, &checks[0], error, yield)
            && copySchema(source, DbFile::ThemeB, renames[1].temp, companion, id, check, &checks[1], error, yield);
        if (ok
            && !(
                onlyReading(source, DbSchemaName(DbFile::Main)) && onlyReading(source, DbSchemaName(DbFile::ThemeB)))) {
            *error = writtenMeanwhile();
            ok = false;
        }
    }
    // The checks' connections lose no lock that matters when the syncs close their
    // descriptors: nothing else opens a temporary.
    ok = ok && syncPath(renames[0].temp, false, error) && syncPath(renames[1].temp, false, error)
        && syncFolders(renames, true, error);
    ok = checkPassed(checks[0], DbFile::Main, destination, ok ? error : &why) && ok;
    ok = checkPassed(checks[1], DbFile::ThemeB, companion, ok ? error : &why) && ok;
    if (ok && noted && !PendingRenames::write(folder, "commit", renames, &why, &errnum)) {
        // The stage note stays true of nothing once the commit note cannot follow it.
        QString ignored;
        PendingRenames::remove(folder, &ignored);
        noted = false;
        if (!noteCannotBeKept(errnum)) {
            *error = why;
            ok = false;
        }
    }
    ok = ok && removeJournalsOf(destination, error) && removeJournalsOf(companion, error);
    if (!ok || !renamePath(renames[0].temp, destination, error)) {
        QString ignored;
        removeTemps();
        if (noted)
            PendingRenames::remove(folder, &ignored);
        return false;
    }
    // Past the first rename the backup's main file stands; what follows is told as it is.
    if (!renamePath(renames[1].temp, companion, error)) {
        if (noted) {
            *error = Reason::withDetail(
                u"نسخه پشتيبان %1 نوشته شد، ولي فايل نتايج کنار آن هنوز جايگزين نشده است؛ "
                u"دفعه بعد که برنامه باز شود جايگزين مي شود."_s.arg(Reason::quotedPath(destination)),
                *error);
        } else {
            removeWithJournals(renames[1].temp);
            *error = Reason::withDetail(u"نسخه پشتيبان %1 نوشته شد، ولي فايل نتايج کنار آن جايگزين نشد؛ اين نسخه "
                                        u"پشتيبان کامل نيست."_s.arg(Reason::quotedPath(destination)),
                *error);
        }
        return false;
    }
    QString ignored;
    if (!syncFolders(renames, false, &why) && notice)
        *notice = Reason::withDetail(u"نسخه پشتيبان در جاي خود است، ولي ثبت پوشه آن روي ديسک تأييد نشد."_s, why);
    if (noted)
        PendingRenames::remove(folder, &ignored);
    return true;
}
}

namespace Backup {
QString companionPath(const QString& backupPath) { return backupPath + u".skn"_s; }

QString backFolder(const QString& programFolder) { return QDir(programFolder).filePath(u"Back"_s); }

bool ensureBackFolder(const QString& programFolder, QString* error)
{
    const QString back = backFolder(programFolder);
    if (QFileInfo(back).isDir())
        return true;
    if (::mkdir(native(back).constData(), 0777) != 0 && !QFileInfo(back).isDir()) {
        if (error)
            *error = Reason::withSystemError(u"پوشه %1 ساخته نشد."_s.arg(Reason::quotedPath(back)), errno);
        return false;
    }
    return true;
}

bool backup(
    const QString& programFolder, const QString& destination, QString* error, const Yield& yield, QString* notice)
{
    if (sameFile(mainPath(programFolder), destination))
        return true;
    QString err;
    if (backupPair(programFolder, destination, true, &err, notice, yield))
        return true;
    if (error)
        *error = err;
    return false;
}
}

bool BackupSnapshot::keepLivePair(
    const QString& programFolder, const QString& destination, QString* error, const Backup::Yield& yield)
{
    // The files as they stand, damaged or not: the copy replaces nothing.
    QString notice;
    return backupPair(programFolder, destination, false, error, &notice, yield);
}
