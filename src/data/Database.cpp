#include "data/Database.h"
#include "core/BidiText.h"
#include "core/Reason.h"
#include "core/TemporaryNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const char* kConnection = "ashvel";
QString g_openedFolder;

QString tr(const char16_t* s) { return QString::fromUtf16(s); }
}

namespace Database {
QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

QString qualifiedTable(DbFile file, const QString& table) { return DbSchemaName(file) + u'.' + quoted(table); }

void close()
{
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(kConnection);
    }
    g_openedFolder.clear();
}

bool useRollbackJournal(QSqlDatabase& db, const QString& schema, const QString& fileName, QString* error)
{
    // Leaving WAL checkpoints the log into the file; it fails while another
    // connection has the file open, and then the mode stays.
    QSqlQuery q(db);
    QString mode;
    if (q.exec(QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(schema)) && q.next())
        mode = q.value(0).toString().toLower();
    q.finish();
    if (mode == QLatin1String("delete"))
        return true;
    if (error) {
        const QString detail = mode.isEmpty() ? q.lastError().text() : QStringLiteral("journal_mode=") + mode;
        *error = Reason::withDetail(
            tr(u"فايل بانک اطلاعاتي \u00AB%1\u00BB به حالت ثبت عادي برنگشت؛ اگر برنامه ديگري آن را باز "
               u"کرده است، آن را ببنديد و برنامه را دوباره باز کنيد.")
                .arg(BidiText::ltr(fileName)),
            detail);
    }
    return false;
}

static bool checkFile(QSqlDatabase& db, DbFile file, QString* error)
{
    const QString name = DbFileName(file);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(DbSchemaName(file)));
    if (!q.exec()) {
        if (error)
            *error = tr(u"فايل بانک اطلاعاتي \u00AB%1\u00BB قابل خواندن نيست يا خراب است.").arg(BidiText::ltr(name));
        return false;
    }
    QStringList have;
    while (q.next())
        have << q.value(0).toString().toLower();
    for (const QString& t : FactsOf(file).tables) {
        if (!have.contains(t.toLower())) {
            if (error)
                *error = tr(u"جدول \u00AB%1\u00BB در فايل بانک اطلاعاتي \u00AB%2\u00BB پيدا نشد.")
                             .arg(BidiText::ltr(t), BidiText::ltr(name));
            return false;
        }
    }
    return true;
}

QSqlDatabase connection(QString* error)
{
    const QString folder = ProgramFolder::path();
    if (QSqlDatabase::contains(kConnection) && g_openedFolder == folder) {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            return db;
    }
    close();

    // SQLite would make an empty file for a missing one: look first.
    for (const DbFileFacts& facts : DbFiles()) {
        const DbFile f = facts.file;
        const QFileInfo fi(QDir(folder).filePath(DbFileName(f)));
        if (!fi.isFile()) {
            if (error)
                *error = tr(u"فايل بانک اطلاعاتي \u00AB%1\u00BB در پوشه برنامه پيدا نشد.")
                             .arg(BidiText::ltr(DbFileName(f)));
            return {};
        }
        if (!fi.isReadable()) {
            if (error)
                *error = tr(u"فايل بانک اطلاعاتي \u00AB%1\u00BB قابل خواندن نيست يا خراب است.")
                             .arg(BidiText::ltr(DbFileName(f)));
            return {};
        }
    }

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(QDir(folder).filePath(DbFileName(DbFile::Main)));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
        if (!db.open()) {
            if (error)
                *error = tr(u"فايل بانک اطلاعاتي \u00AB%1\u00BB قابل خواندن نيست يا خراب است.")
                             .arg(BidiText::ltr(DbFileName(DbFile::Main)));
            db = {};
            QSqlDatabase::removeDatabase(kConnection);
            return {};
        }
        QString err;
        // The main file first, so a broken one is not blamed on the files attached to it.
        bool ok = checkFile(db, DbFile::Main, &err);
        for (DbFile f : { DbFile::Theme, DbFile::ThemeB, DbFile::Logo }) {
            if (!ok)
                break;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(DbSchemaName(f)));
            q.addBindValue(QDir(folder).filePath(DbFileName(f)));
            if (!q.exec()) {
                ok = false;
                err = tr(u"فايل بانک اطلاعاتي \u00AB%1\u00BB قابل خواندن نيست يا خراب است.")
                          .arg(BidiText::ltr(DbFileName(f)));
                break;
            }
        }
        if (ok) {
            for (const DbFileFacts& facts : DbFiles()) {
                if (!checkFile(db, facts.file, &err)
                    || !useRollbackJournal(db, DbSchemaName(facts.file), DbFileName(facts.file), &err)) {
                    ok = false;
                    break;
                }
            }
        }
        if (!ok) {
            if (error)
                *error = err;
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(kConnection);
            return {};
        }
        g_openedFolder = folder;
    }
    // Every file's schema has been read, so SQLite has rolled back any hot journal.
    removeStaleSuperJournals(folder);
    return QSqlDatabase::database(kConnection, false);
}

int removeStaleSuperJournals(const QString& folder)
{
    // A commit across the attached files writes "DBAshvel.mdb-mj" and eight hex
    // digits, naming the journals it covers; a crash after those journals were
    // finished but before it was deleted leaves it behind. It is still needed only
    // while one of its journals exists and names it.
    const QDir dir(folder);
    const QString prefix = DbFileName(DbFile::Main) + QStringLiteral("-mj");
    int removed = 0;
    // Listed unfiltered: a name filter would compile a pattern on every start.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        // Eight hex digits, or nine as SQLite names them now ("%06X9%02X").
        const QString hex = name.mid(prefix.size());
        bool isHex = hex.size() == 8 || hex.size() == 9;
        for (QChar c : hex)
            isHex = isHex && ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'));
        if (!isHex)
            continue;
        QFile super(dir.filePath(name));
        if (!super.open(QIODevice::ReadOnly) || super.size() > 64 * 1024)
            continue;
        const QByteArray children = super.readAll();
        super.close();
        bool needed = false;
        for (const QByteArray& child : children.split('\0')) {
            if (child.isEmpty())
                continue;
            QFile journal(QFile::decodeName(child));
            if (!journal.exists())
                continue;
            // A journal that cannot be read might still name it: keep it then.
            if (!journal.open(QIODevice::ReadOnly) || journal.readAll().contains(name.toUtf8())) {
                needed = true;
                break;
            }
        }
        if (!needed && super.remove())
            ++removed;
    }
    return removed;
}

int removeStaleJournals()
{
    QSqlDatabase db = connection();
    if (!db.isValid())
        return 0;
    const QString folder = ProgramFolder::path();
    int removed = 0;
    {
        // Taking the write lock of every file makes SQLite play back any hot journal
        // first, and keeps every other writer out: a journal still lying beside a file
        // then is one whose header never reached the disk, which no transaction needs.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return 0;
        for (const DbFileFacts& facts : DbFiles())
            removed += QFile::remove(QDir(folder).filePath(facts.name + QStringLiteral("-journal")));
        q.exec(QStringLiteral("ROLLBACK"));
    }
    removeStaleSuperJournals(folder);
    return removed;
}

WriteCheck checkWritable()
{
    WriteCheck out;
    const QString folder = ProgramFolder::path();
    {
        // SQLite writes its journals beside the files: the folder must take a new file
        // and a page of it. Named as a temporary of the main file, so that a kill
        // leaves nothing the start-up cleaning does not know.
        const QByteArray probe
            = QFile::encodeName(TemporaryNames::beside(QDir(folder).filePath(DbFileName(DbFile::Main))));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        int e = fd < 0 ? errno : 0;
        if (fd >= 0) {
            const QByteArray page(4096, '\0');
            if (::write(fd, page.constData(), size_t(page.size())) != page.size())
                e = errno ? errno : ENOSPC;
            ::close(fd);
            ::unlink(probe.constData());
        }
        out.diskFull = e == ENOSPC || e == EDQUOT;
        out.folderReadOnly = e != 0 && !out.diskFull;
    }
    QSqlDatabase db = connection();
    if (!db.isValid())
        return out;
    for (const DbFileFacts& facts : DbFiles()) {
        // A header field set to its own value and rolled back: a real write that
        // leaves the file as it was.
        QSqlQuery q(db);
        bool ok = q.exec(QStringLiteral("BEGIN"));
        bool full = false;
        if (ok) {
            const QString pragma = QStringLiteral("PRAGMA %1.user_version").arg(facts.schema);
            ok = q.exec(pragma) && q.next();
            const QString version = ok ? q.value(0).toString() : QString();
            q.finish();
            ok = ok && q.exec(pragma + QStringLiteral(" = ") + QString::number(version.toLongLong()));
            full = !ok && q.lastError().nativeErrorCode() == QLatin1String("13");
            q.exec(QStringLiteral("ROLLBACK"));
        }
        if (!ok) {
            // SQLITE_FULL: the journal found no room, the file itself may be written.
            if (full)
                out.diskFull = true;
            else
                out.readOnlyFiles << facts.name;
        }
    }
    return out;
}

bool check(QString* error)
{
    close();
    return connection(error).isValid();
}
}

static bool begin(const QString& sql, QString* error)
{
    QSqlDatabase db = Database::connection(error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

Transaction::Transaction(Locks locks)
{
    m_active = begin(locks == Locks::AllFilesNow ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), &m_error);
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

bool Transaction::commit(QString* error)
{
    if (!m_active) {
        if (error)
            *error = m_error;
        return false;
    }
    QSqlQuery q(Database::connection());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        m_error = q.lastError().text();
        if (error)
            *error = m_error;
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    QSqlQuery q(Database::connection());
    q.exec(QStringLiteral("ROLLBACK"));
    m_active = false;
}
