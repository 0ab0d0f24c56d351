// Whether a chosen file may replace the program's files: its shape, its soundness,
// its companion, and a read that failed told apart from a file to blame.
#include "services/Backup.h"

#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "formats/StagedFile.h"
#include "services/backup/Files.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <atomic>
#include <sqlite3.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace BackupFiles;
using Backup::Refusal;

namespace {
bool isReadError(int code) { return (code & 0xff) == SQLITE_IOERR && code != SQLITE_IOERR_SHORT_READ; }

// A connection of its own to one file, removed when it goes out of scope.
class OwnConnection {
public:
    explicit OwnConnection(const QString& path)
    {
        static std::atomic<int> n { 0 };
        m_name = u"ashvel-file-%1-%2"_s.arg(::getpid()).arg(++n);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=1000"_s);
        m_open = db.open();
        if (!m_open)
            take(db.lastError());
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
    // The last failure was a read of the file (or its drive) that failed.
    bool readFailed() const { return isReadError(m_code); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool exec(const QString& sql, QStringList* rows = nullptr)
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            return take(q.lastError());
        while (q.next()) {
            if (rows)
                rows->append(q.value(0).toString());
        }
        if (q.lastError().isValid())
            return take(q.lastError());
        return true;
    }

    // The first bytes of the file, read as SQLite reads it, through the connection's
    // own file: a failed read is told as one. Empty for a file shorter than that.
    int readHeader(QByteArray* header)
    {
        const QVariant v = db().driver()->handle();
        sqlite3* h = v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0
            ? *static_cast<sqlite3* const*>(v.constData())
            : nullptr;
        sqlite3_file* file = nullptr;
        if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
            || !file->pMethods)
            return SQLITE_ERROR;
        header->resize(16);
        const int rc = file->pMethods->xRead(file, header->data(), 16, 0);
        if (rc == SQLITE_IOERR_SHORT_READ)
            header->clear();
        if (isReadError(rc)) {
            m_code = rc;
            m_error = QString::fromUtf8(sqlite3_errstr(rc));
        }
        return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;
    }

private:
    bool take(const QSqlError& e)
    {
        m_error = e.text();
        m_code = sqliteCode(e.nativeErrorCode());
        return false;
    }

    QString m_name;
    bool m_open = false;
    QString m_error;
    int m_code = 0;
};

// integrity_check tells a page it could not read as a row ("... error code=266").
bool tellsReadError(const QStringList& rows)
{
    static const QRegularExpression code(u"error code=(\\d+)"_s);
    for (const QString& row : rows) {
        const QRegularExpressionMatch m = code.match(row);
        if (m.hasMatch() && isReadError(m.captured(1).toInt()))
            return true;
    }
    return false;
}

// The file holds every table the program makes for it, each with all its columns
// and its rowid; id gets the backup id it carries ("" for none).
Refusal checkShape(const QString& path, DbFile file, QString* detail, QString* id)
{
    if (!QFileInfo(path).isFile())
        return Refusal::Missing;
    OwnConnection own(path);
    const auto unreadable = [&] {
        *detail = own.error();
        return Refusal::Unreadable;
    };
    if (!own.isOpen())
        return own.readFailed() ? unreadable() : (*detail = own.error(), Refusal::Damaged);
    QByteArray header;
    if (own.readHeader(&header) != SQLITE_OK)
        return own.readFailed() ? unreadable() : Refusal::NotDatabase;
    if (header != QByteArray("SQLite format 3\0", 16))
        return Refusal::NotDatabase;
    // A file in WAL mode has its log checkpointed into it.
    QStringList mode;
    if (!own.exec(u"PRAGMA journal_mode = DELETE"_s, &mode))
        return own.readFailed() ? unreadable() : (*detail = own.error(), Refusal::Damaged);
    if (mode != QStringList { u"delete"_s }) {
        QSqlDatabase db = own.db();
        Database::useRollbackJournal(db, u"main"_s, QFileInfo(path).fileName(), detail);
        return Refusal::Damaged;
    }
    QStringList rows;
    if (!own.exec(u"PRAGMA integrity_check"_s, &rows))
        return own.readFailed() ? unreadable() : (*detail = own.error(), Refusal::Damaged);
    if (tellsReadError(rows)) {
        *detail = rows.mid(0, 5).join(u'\n');
        return Refusal::Unreadable;
    }
    if (rows != QStringList { u"ok"_s }) {
        *detail = rows.mid(0, 20).join(u'\n');
        return Refusal::Damaged;
    }
    const QList<ProgramFolderSetup::TableColumns>& expected = ProgramFolderSetup::createdColumns(file);
    if (expected.isEmpty()) {
        *detail = u"no tables known for %1"_s.arg(DbFileName(file));
        return Refusal::WrongShape;
    }
    for (const ProgramFolderSetup::TableColumns& t : expected) {
        QStringList sql;
        if (!own.exec(
                u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE"_s.arg(t.table),
                &sql)
            && own.readFailed())
            return unreadable();
        if (sql.size() != 1 || sql[0].trimmed().startsWith(u"CREATE VIRTUAL"_s, Qt::CaseInsensitive)) {
            *detail = t.table;
            return Refusal::WrongShape;
        }
        QStringList have;
        if (!own.exec(u"SELECT lower(name) FROM pragma_table_info('%1')"_s.arg(t.table), &have) && own.readFailed())
            return unreadable();
        for (const QString& c : t.columns) {
            if (!have.contains(c.toLower())) {
                *detail = t.table + u'.' + c;
                return Refusal::WrongShape;
            }
        }
        if (!own.exec(u"SELECT rowid FROM %1 LIMIT 0"_s.arg(Database::quoted(t.table)))) {
            if (own.readFailed())
                return unreadable();
            *detail = t.table;
            return Refusal::WrongShape;
        }
    }
    QStringList ids;
    QStringList marker;
    bool read = own.exec(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = '%1' COLLATE NOCASE"_s.arg(
                             Tables::BackupId::name),
        &marker);
    if (read && !marker.isEmpty())
        read = own.exec(u"SELECT %1 FROM %2"_s.arg(
                            Database::quoted(Tables::BackupId::Id), Database::quoted(Tables::BackupId::name)),
            &ids);
    if (!read && own.readFailed())
        return unreadable();
    *id = ids.size() == 1 ? ids[0] : QString();
    return Refusal::None;
}
}

namespace Backup {
Inspection inspect(const QString& programFolder, const QString& chosen)
{
    Inspection r;
    r.source = chosen;
    if (samePath(mainPath(programFolder), chosen) && QFileInfo(chosen).isFile()) {
        r.sameAsMain = true;
        return r;
    }
    if (isProgramFile(programFolder, chosen)) {
        r.refusal = Refusal::ProgramFile;
        return r;
    }
    // A link is read through: its companion lies beside the file it names, where the
    // backup wrote it.
    r.source = StagedFile::throughLinks(chosen);
    QString mainId;
    r.refusal = checkShape(r.source, DbFile::Main, &r.detail, &mainId);
    if (!r.ok())
        return r;
    const QString companion = companionPath(r.source);
    r.hasCompanion = QFileInfo(companion).isFile();
    if (!r.hasCompanion)
        return r;
    if (isProgramFile(programFolder, companion)) {
        r.refusal = Refusal::ProgramFile;
        return r;
    }
    QString companionId;
    const Refusal c = checkShape(companion, DbFile::ThemeB, &r.detail, &companionId);
    if (c == Refusal::Unreadable)
        r.refusal = Refusal::CompanionUnreadable;
    else if (c != Refusal::None)
        r.refusal = Refusal::CompanionDamaged;
    else if (mainId.isEmpty() || mainId != companionId)
        r.refusal = Refusal::CompanionOfAnotherBackup;
    return r;
}
}
