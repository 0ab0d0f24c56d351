// The restore: the live pair kept in Back/, then the backup's rows in place of the
// live ones in one transaction across both files.
#include "services/Backup.h"

#include "core/Reason.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "services/backup/Files.h"
#include "services/backup/Snapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace BackupFiles;

namespace {
// reason, the Persian words for what SQLite met (a full disk, a read error) when it
// has them, and SQLite's own words.
QString failureOf(const QString& reason, const QSqlError& e, const QString& sql = {})
{
    const QString cause = sqliteCause(sqliteCode(e.nativeErrorCode()));
    QString words = e.text();
    if (!sql.isEmpty())
        words += u" ("_s + sql.left(200) + u')';
    return Reason::withDetail(cause.isEmpty() ? reason : reason + u' ' + cause, words);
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
        q.prepare(u"ATTACH DATABASE ? AS %1"_s.arg(schema));
        q.addBindValue(path);
        m_attached = q.exec();
        if (!m_attached)
            *error
                = failureOf(u"فايل %1 به بانک اطلاعاتي برنامه وصل نشد."_s.arg(Reason::quotedPath(path)), q.lastError());
    }
    ~Attached()
    {
        if (m_attached)
            QSqlQuery(m_db).exec(u"DETACH DATABASE %1"_s.arg(m_schema));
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
    *error = failureOf(u"جايگزيني اطلاعات برنامه با اطلاعات نسخه پشتيبان انجام نشد."_s, q.lastError(), sql);
    return false;
}

struct Part {
    DbFile file;
    QString schema; // "" for live results set aside, with no backup file to read
    QString path;
};

QString columnList(const ProgramFolderSetup::TableColumns& t)
{
    QStringList cols;
    for (const QString& c : t.columns)
        cols << Database::quoted(c);
    return cols.join(u',');
}

// Whether the live files hold what the restore writes: the backup's rows, and no
// results where there was no companion. false with error when it cannot be told.
bool holdsRestoredRows(QSqlQuery& q, const QList<Part>& parts, bool* holds, QString* error)
{
    *holds = true;
    for (const Part& p : parts) {
        const QString live = DbSchemaName(p.file);
        for (const ProgramFolderSetup::TableColumns& t : ProgramFolderSetup::createdColumns(p.file)) {
            QString sql;
            const QString table = Database::quoted(t.table);
            if (p.schema.isEmpty()) {
                if (!resultTables().contains(t.table))
                    continue;
                sql = u"SELECT count(*) FROM %1.%2"_s.arg(live, table);
            } else {
                sql = u"SELECT (SELECT count(*) FROM (SELECT %3 FROM %1.%2 EXCEPT SELECT %3 FROM %4.%2))"
                      u" + (SELECT count(*) FROM (SELECT %3 FROM %4.%2 EXCEPT SELECT %3 FROM %1.%2))"
                      u" + abs((SELECT count(*) FROM %1.%2) - (SELECT count(*) FROM %4.%2))"_s.arg(
                          live, table, columnList(t), p.schema);
            }
            if (!execAll(q, sql, error) || !q.next())
                return false;
            if (q.value(0).toLongLong() != 0)
                *holds = false;
        }
    }
    return true;
}

enum class Outcome { NotWritten, Written, InDoubt };

// Every row of the program's tables of the backup in place of the live ones, in one
// transaction across both files: SQLite's super-journal makes it all or nothing.
// Without a companion the live results go, so none sits beside a subject it was not
// computed for.
Outcome replaceRows(const QString& source, bool withCompanion, QString* error, QString* notice)
{
    QSqlDatabase db = Database::connection(error);
    if (!db.isValid())
        return Outcome::NotWritten;
    QList<Part> parts { { DbFile::Main, u"restored"_s, source } };
    parts.append(withCompanion ? Part { DbFile::ThemeB, u"restoredb"_s, Backup::companionPath(source) }
                               : Part { DbFile::ThemeB, QString(), QString() });
    std::vector<std::unique_ptr<Attached>> attached;
    for (const Part& p : parts) {
        if (p.schema.isEmpty())
            continue;
        attached.push_back(std::make_unique<Attached>(db, p.path, p.schema, error));
        if (!attached.back()->ok())
            return Outcome::NotWritten;
    }
    QSqlQuery q(db);
    for (const Part& p : parts) {
        // The backup's files in the rollback journal mode, or a read of them that failed.
        if (p.schema.isEmpty())
            continue;
        if (!execAll(q, u"PRAGMA %1.journal_mode = DELETE"_s.arg(p.schema), error))
            return Outcome::NotWritten;
        const QString mode = q.next() ? q.value(0).toString().toLower() : QString();
        q.finish();
        if (mode != u"delete"_s) {
            Database::useRollbackJournal(db, p.schema, QFileInfo(p.path).fileName(), error);
            return Outcome::NotWritten;
        }
    }
    if (!execAll(q, u"BEGIN"_s, error))
        return Outcome::NotWritten;
    bool ok = true;
    if (withCompanion) {
        // Checked again inside the transaction that reads the rows.
        QStringList ids;
        for (const Part& p : parts) {
            ok = ok
                && execAll(q,
                    u"SELECT %1 FROM %2.%3"_s.arg(
                        Database::quoted(Tables::BackupId::Id), p.schema, Database::quoted(Tables::BackupId::name)),
                    error);
            const bool row = ok && q.next();
            if (ok && !row && q.lastError().isValid()) {
                *error = failureOf(u"شناسه نسخه پشتيبان خوانده نشد."_s, q.lastError());
                ok = false;
            }
            ids << (row ? q.value(0).toString() : QString());
        }
        if (ok && (ids[0].isEmpty() || ids[0] != ids[1])) {
            *error
                = u"فايل نتايج %1 از همين نسخه پشتيبان نيست."_s.arg(Reason::quotedPath(Backup::companionPath(source)));
            ok = false;
        }
    }
    for (const Part& p : parts) {
        const QString live = DbSchemaName(p.file);
        // The program makes no triggers or views: none is left to act on the rows.
        QStringList drops;
        ok = ok
            && execAll(
                q, u"SELECT type, name FROM %1.sqlite_master WHERE type IN ('trigger', 'view')"_s.arg(live), error);
        while (ok && q.next())
            drops << u"DROP %1 %2.%3"_s.arg(
                q.value(0).toString().toUpper(), live, Database::quoted(q.value(1).toString()));
        for (const QString& d : drops)
            ok = ok && execAll(q, d, error);
        for (const ProgramFolderSetup::TableColumns& t : ProgramFolderSetup::createdColumns(p.file)) {
            if (p.schema.isEmpty()) {
                if (resultTables().contains(t.table))
                    ok = ok && execAll(q, u"DELETE FROM %1.%2"_s.arg(live, Database::quoted(t.table)), error);
                continue;
            }
            ok = ok && execAll(q, u"DELETE FROM %1.%2"_s.arg(live, Database::quoted(t.table)), error)
                && execAll(q,
                    u"INSERT INTO %1.%2 (%3) SELECT %3 FROM %4.%2 ORDER BY rowid"_s.arg(
                        live, Database::quoted(t.table), columnList(t), p.schema),
                    error);
        }
    }
    if (!ok) {
        q.exec(u"ROLLBACK"_s);
        q.finish();
        return Outcome::NotWritten;
    }
    if (q.exec(u"COMMIT"_s)) {
        q.finish();
        return Outcome::Written;
    }
    // A failure past the commit point (a folder sync after the super-journal went)
    // leaves the rows in place: the files are looked at, and told as they are.
    const QSqlError commitError = q.lastError();
    const QString commitFailed = failureOf(u"جايگزيني اطلاعات برنامه با اطلاعات نسخه پشتيبان ثبت نشد."_s, commitError);
    q.exec(u"ROLLBACK"_s);
    bool holds = false;
    QString why;
    if (!holdsRestoredRows(q, parts, &holds, &why)) {
        *error = Reason::withDetail(commitFailed
                + u"\nروشن نيست که فايل هاي برنامه اطلاعات نسخه پشتيبان را دارند "
                  u"يا اطلاعات پيشين را؛ نسخه اطلاعات پيشين در پوشه Back مانده است."_s,
            why);
        q.finish();
        return Outcome::InDoubt;
    }
    q.finish();
    if (!holds) {
        *error = commitFailed;
        return Outcome::NotWritten;
    }
    *notice = Reason::withDetail(
        u"اطلاعات نسخه پشتيبان در فايل هاي برنامه است، ولي ثبت آن روي ديسک تأييد نشد."_s, commitError.text());
    return Outcome::Written;
}

void removeKept(const QString& kept)
{
    removeWithJournals(kept);
    removeWithJournals(Backup::companionPath(kept));
}
}

namespace Backup {
RestoreResult restore(const QString& programFolder, const Inspection& inspected, const Yield& yield)
{
    RestoreResult r;
    if (inspected.sameAsMain) {
        r.ok = true;
        return r;
    }
    if (!inspected.ok()) {
        r.refusal = inspected.refusal;
        r.error = inspected.detail;
        return r;
    }
    if (!ensureBackFolder(programFolder, &r.error))
        return r;
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH.mm.ss"_s);
    QString kept = QDir(backFolder(programFolder)).filePath(u"Before restore %1.mdbB"_s.arg(stamp));
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo::exists(companionPath(kept)); ++n)
        kept = QDir(backFolder(programFolder)).filePath(u"Before restore %1 (%2).mdbB"_s.arg(stamp).arg(n));
    if (!BackupSnapshot::keepLivePair(programFolder, kept, &r.error, yield))
        return r;
    r.keptMain = kept;
    r.keptCompanion = companionPath(kept);
    switch (replaceRows(inspected.source, inspected.hasCompanion, &r.error, &r.notice)) {
    case Outcome::NotWritten:
        // The live pair is as it was: the copy of it made for this restore goes.
        removeKept(kept);
        r.keptMain.clear();
        r.keptCompanion.clear();
        return r;
    case Outcome::InDoubt:
        return r;
    case Outcome::Written:
        break;
    }
    r.ok = true;
    r.companionRestored = inspected.hasCompanion;
    r.resultsSetAside = !inspected.hasCompanion;
    return r;
}
}
