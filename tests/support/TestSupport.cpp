#include "support/TestSupport.h"

#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "core/ProgramFolder.h"
#include "platform/Fonts.h"

#include <QGuiApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QFile>
#include <QProcess>

#include <functional>
#include <unistd.h>

TestFolder::TestFolder()
{
    QString error;
    if (!ProgramFolderSetup::layOutProgramFolder(m_dir.path(), &error))
        qFatal("layout failed: %s", qPrintable(error));
    // Closing comes before the new path, so no connection to an earlier folder stays open while
    // the program is moved to this one.
    Database::close();
    ProgramFolder::setPath(m_dir.path());
    // Substitutions and direction belong to the whole process, so the first folder sets them and
    // later ones skip the step.
    static bool fonts = false;
    if (!fonts) {
        InstallFontSubstitutions();
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        fonts = true;
    }
}

// This body runs before m_dir is destroyed, so the database is closed before its files are
// deleted.
TestFolder::~TestFolder()
{
    Database::close();
    ProgramFolder::setPath(QString());
}

QString TestFolder::file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

QStringList TestFolder::query(const QString& dbFile, const QString& sql, const QVariantList& binds) const
{
    QStringList out;
    // Qt keeps connections by name and a repeated name replaces the earlier one, so each call
    // makes a fresh name.
    const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file(dbFile));
        if (!db.open())
            qFatal("cannot open %s", qPrintable(dbFile));
        // The query and the handle live in the inner block because removeDatabase needs both gone;
        // otherwise Qt warns that the connection is still in use.
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        if (!q.exec())
            qFatal("query failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        // A row becomes one string and NULL turns into empty text: the values 21, NULL, 30 give
        // "21||30". A statement without a result set gives an empty list.
        while (q.next()) {
            QStringList cols;
            for (int i = 0; i < q.record().count(); ++i)
                cols << q.value(i).toString();
            out << cols.join(u'|');
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

void TestFolder::exec(const QString& dbFile, const QString& sql, const QVariantList& binds) const
{
    query(dbFile, sql, binds);
}

namespace {

// IDE must stay first: addSubjectRowsBesideIde skips it by position.
const QStringList SubjectTables { QStringLiteral("IDE"), QStringLiteral("Answer"), QStringLiteral("TIDE"),
    QStringLiteral("RIDE"), QStringLiteral("SUMIDE") };

QString fileOfTable(const QString& table)
{
    return table == u"IDE" || table == u"Answer" ? QStringLiteral("DBAshvel.mdb") : QStringLiteral("ThemeB.skn");
}

} // namespace

void addSubjectRowsBesideIde(const TestFolder& f, const QString& code)
{
    // A placeholder can stand for a value but not for a table name, so the name is put into the
    // text and the code is bound.
    for (const QString& t : SubjectTables.mid(1))
        f.exec(fileOfTable(t), QStringLiteral("INSERT INTO %1 (Code) VALUES (?)").arg(t), { code });
}

int subjectRowCount(const TestFolder& f, const QString& code)
{
    int n = 0;
    // Rows are added up, not tables, so a duplicate counts twice. count(*) yields a row even when
    // nothing matches, so first() has an element to return.
    for (const QString& t : SubjectTables)
        n += f.query(fileOfTable(t), QStringLiteral("SELECT count(*) FROM %1 WHERE Code = ?").arg(t), { code })
                 .first()
                 .toInt();
    return n;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

ReadOnlyPath::ReadOnlyPath(const QString& path)
    : m_path(path)
{
    // Permission bits do not hold back root, so the effective user decides which lock is used, and
    // the destructor undoes that same one.
    if (::geteuid() == 0) {
        m_immutable = true;
        // A chattr that cannot be started returns a negative number, which counts as not ok just
        // like a refusal.
        m_ok = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), path }) == 0;
    } else {
        QFile::Permissions p = QFile::permissions(path);
        p &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
        m_ok = QFile::setPermissions(path, p);
    }
}

ReadOnlyPath::~ReadOnlyPath()
{
    if (!m_ok)
        return;
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
    else
        QFile::setPermissions(m_path, QFile::permissions(m_path) | QFile::WriteOwner | QFile::WriteUser);
}

namespace {
// The callback must finish its queries before it returns, since the connection is removed right
// after the block.
QStringList ReadRows(const QString& path, const std::function<void(QSqlDatabase&, QStringList&)>& read)
{
    QStringList out;
    const QString name = QStringLiteral("rows-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // SQLite creates a missing file when it opens it, so existence is checked first; otherwise
        // a wrong path would look like an empty database.
        if (!QFile::exists(path) || !db.open())
            out << QStringLiteral("<unopened>");
        else
            read(db, out);
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}
}

QStringList TableRows(const QString& path)
{
    return ReadRows(path, [](QSqlDatabase& db, QStringList& out) {
        QSqlQuery check(db);
        // SQLite reads the file only when a statement needs it, so a file that is no database
        // opens without complaint and is caught here.
        if (!check.exec(QStringLiteral("PRAGMA integrity_check")) || !check.next()
            || check.value(0).toString() != QLatin1String("ok")) {
            out << QStringLiteral("<damaged>");
            return;
        }
        QSqlQuery tables(db);
        // Sorting by name makes the list independent of the order in which the tables were
        // created.
        tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                   "AND name <> 'AshvelBackup' ORDER BY name"));
        while (tables.next()) {
            const QString t = tables.value(0).toString();
            QSqlQuery rows(db);
            rows.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
            while (rows.next()) {
                QStringList cols { t };
                for (int i = 0; i < rows.record().count(); ++i)
                    cols << rows.value(i).toString();
                out << cols.join(u'|');
            }
        }
    });
}

QString BackupIdOf(const QString& path)
{
    const QStringList ids = ReadRows(path, [](QSqlDatabase& db, QStringList& out) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT Id FROM AshvelBackup")))
            while (q.next())
                out << q.value(0).toString();
    });
    // The id counts only when there is exactly one. A missing table, an empty one, several rows
    // and the unopened marker all give an empty string.
    return ids.size() == 1 && ids[0] != QLatin1String("<unopened>") ? ids[0] : QString();
}
