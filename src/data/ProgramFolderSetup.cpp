#include "data/ProgramFolderSetup.h"
#include "core/TemporaryNames.h"
#include "core/NormGroup.h"
#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <array>

// The supplied contents are compiled into the data library.
static void initResources()
{
    static bool done = false;
    if (!done) {
        // The macro declares a function in the enclosing scope, so it has to be used outside any
        // namespace; that is why this helper stands apart from the ones below.
        Q_INIT_RESOURCE(db);
        done = true;
    }
}

namespace {
// A resource that cannot be opened gives an empty string, with no error of its own;
// createDatabaseFile treats an empty script as a failure.
QString readResource(const QString& name)
{
    initResources();
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

bool execScript(QSqlDatabase& db, const QString& script, QString* error)
{
    // Statements end with ";" at a line end; the sources hold no other semicolons there.
    QString stmt;
    // SQLite's driver runs one statement per exec, so lines are gathered until one ends with ";".
    // A comment after the semicolon on the same line would hide that end, and text after the last
    // ";" is not run.
    for (const QString& line : script.split(u'\n')) {
        if (line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        stmt += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            QSqlQuery q(db);
            if (!q.exec(stmt)) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
            stmt.clear();
        }
    }
    return true;
}

bool fillQuestions(QSqlDatabase& db, QString* error)
{
    const QStringList lines = readResource(QStringLiteral("QU.csv")).split(u'\n', Qt::SkipEmptyParts);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                  .arg(Database::quoted(Tables::QU::name), Database::quoted(Tables::QU::ID),
                      Database::quoted(Tables::QU::QUs)));
    for (int i = 1; i < lines.size(); ++i) {
        const int comma = lines[i].indexOf(u',');
        if (comma < 0)
            continue;
        q.addBindValue(lines[i].left(comma).trimmed());
        q.addBindValue(lines[i].mid(comma + 1).trimmed());
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool fillNormKeys(QSqlDatabase& db, QString* error)
{
    QStringList valueColumns;
    for (const NormLookup& l : NormLookups())
        valueColumns << l.normColumn;
    for (NormTable t : { NormTable::EMales, NormTable::BMales, NormTable::EFemales, NormTable::BFemales }) {
        const QStringList keys = NormLadderKeys(t);
        // RAW takes the ladder keys and RAW2 the numbers 0 to 90, side by side but independent.
        // With 40 keys there are 91 rows and RAW is null from row 40 on; with 100 keys there are
        // 100 rows and RAW2 is null from row 91 on.
        const int rows = std::max<int>(keys.size(), 91);
        QStringList cols = { Database::quoted(Tables::Norm::RAW), Database::quoted(Tables::Norm::RAW2) };
        QStringList marks = { "?", "?" };
        for (const QString& c : valueColumns) {
            cols << Database::quoted(c);
            marks << QStringLiteral("''");
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(Database::quoted(NormTableName(t)), cols.join(u','), marks.join(u',')));
        for (int i = 0; i < rows; ++i) {
            q.addBindValue(i < keys.size() ? keys[i] : QString());
            q.addBindValue(i <= 90 ? QString::number(i) : QString());
            if (!q.exec()) {
                if (error)
                    *error = q.lastError().text();
                return false;
            }
        }
    }
    return true;
}
}

namespace ProgramFolderSetup {
bool createDatabaseFile(const QString& folder, DbFile file, QString* error)
{
    const QString target = QDir(folder).filePath(DbFileName(file));
    if (QFile::exists(target))
        return true;
    // A temporary of the program's one naming: one a kill leaves goes at the next start.
    const QString temp = TemporaryNames::beside(target);
    const QString conn = QStringLiteral("layout-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(temp);
        if (db.open() && Database::useRollbackJournal(db, QStringLiteral("main"), DbFileName(file), error)) {
            const QString script = readResource(FactsOf(file).script);
            db.transaction();
            ok = !script.isEmpty() && execScript(db, script, error);
            if (script.isEmpty() && error)
                *error = QStringLiteral("no schema for %1").arg(DbFileName(file));
            if (ok && file == DbFile::Main)
                ok = fillQuestions(db, error);
            if (ok && file == DbFile::ThemeB)
                ok = fillNormKeys(db, error);
            ok = ok && db.commit();
            db.close();
        } else if (error && error->isEmpty()) {
            *error = db.lastError().text();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    if (ok && !QFile::rename(temp, target)) {
        ok = QFile::exists(target); // made meanwhile: keep that one
        QFile::remove(temp);
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}

// Reads the column names by running the script in a memory database, so they follow the script
// without a second list. The reference points into a static cache and stays valid.
const QList<TableColumns>& createdColumns(DbFile file)
{
    static std::array<QList<TableColumns>, 4> cache;
    static std::array<bool, 4> made {};
    // The enum value is the index, so DbFile values have to stay within 0 to 3.
    const size_t i = size_t(file);
    if (made[i])
        return cache[i];
    // Set before the work: a script that fails leaves an empty list, which later calls return
    // without trying again.
    made[i] = true;
    const QString conn = QStringLiteral("columns-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QString error;
        if (db.open() && execScript(db, readResource(FactsOf(file).script), &error)) {
            for (const QString& table : FactsOf(file).tables) {
                TableColumns t { table, {} };
                QSqlQuery q(db);
                q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(Database::quoted(table)));
                while (q.next())
                    t.columns << q.value(1).toString();
                cache[i] << t;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return cache[i];
}

QString skinStyleSheet(int number)
{
    const QStringList lines = readResource(QStringLiteral("palette.csv")).split(u'\n', Qt::SkipEmptyParts);
    if (number < 1 || number >= lines.size())
        return {};
    const QStringList header = lines[0].split(u',');
    const QStringList row = lines[number].split(u',');
    QString qss = readResource(QStringLiteral("skin.qss"));
    // Each column name is a placeholder in the sheet: with header "A,B" and row "1,2", "@B@"
    // becomes "2". Cells cannot hold commas, since the row is split at each one.
    for (int i = 0; i < header.size() && i < row.size(); ++i)
        qss.replace(u'@' + header[i].trimmed() + u'@', row[i].trimmed());
    return qss;
}

bool layOutProgramFolder(const QString& folder, QString* error)
{
    QDir dir(folder);
    // mkpath makes the program folder as well when it is missing. This comes first because SQLite
    // creates files but not folders.
    if (!dir.mkpath(QStringLiteral("skin"))) {
        if (error)
            *error = QStringLiteral("cannot make %1/skin").arg(folder);
        return false;
    }
    for (const DbFileFacts& facts : DbFiles())
        if (!createDatabaseFile(folder, facts.file, error))
            return false;

    auto writeNew = [&](const QString& path, const QByteArray& bytes) {
        if (QFile::exists(path))
            return true;
        // QSaveFile puts the file in place only at commit, so a failed write leaves nothing that
        // the exists test would later take for a finished file.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        return true;
    };
    if (!writeNew(dir.filePath(QStringLiteral("skin/skin.txt")), QByteArrayLiteral("1\r\n")))
        return false;
    for (int n = 1; n <= 48; ++n)
        if (!writeNew(dir.filePath(QStringLiteral("skin/%1.skn").arg(n)), skinStyleSheet(n).toUtf8()))
            return false;
    return true;
}
}
