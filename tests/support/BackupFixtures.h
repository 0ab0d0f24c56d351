#pragma once
// The backup tests' fixtures: subjects and item texts put in a program folder, the
// codes a file holds, and everything a folder holds, to be compared byte for byte.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "services/Backup.h"
#include "support/TestSupport.h"

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// Also makes Back/, where the tests keep their backups.
inline void AddSubject(const TestFolder& f, const QString& code)
{
    Backup::ensureBackFolder(f.path(), nullptr);
    f.exec("DBAshvel.mdb", "INSERT INTO IDE (Code, FName) VALUES (?, ?)", { code, QStringLiteral(u"نام") });
    f.exec("DBAshvel.mdb", "INSERT INTO Answer (Code) VALUES (?)", { code });
    f.exec("ThemeB.skn", "INSERT INTO TIDE (Code) VALUES (?)", { code });
}

inline void AddItems(const TestFolder& f, int count, int length)
{
    f.exec("DBAshvel.mdb",
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO QU (ID, QUs) SELECT i, substr(hex(randomblob(?)), 1, ?) FROM n",
        { count, length, length });
}

inline QStringList Codes(const QString& path)
{
    QStringList out;
    const QString name = QStringLiteral("probe-codes");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("PRAGMA integrity_check") && q.next() && q.value(0).toString() != "ok")
                out << "<damaged>";
            QSqlQuery c(db);
            if (!c.exec("SELECT Code FROM IDE ORDER BY rowid"))
                out << "<unreadable>";
            while (c.next())
                out << c.value(0).toString();
        } else {
            out << "<unopened>";
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// Every file under folder, hidden ones and links too, by its path under folder: its
// bytes, or where a link points.
inline QMap<QString, QByteArray> FolderState(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::AllDirs | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi(path);
        const QString key = path.mid(folder.size() + 1);
        if (fi.isSymLink())
            out[key] = "link to " + QFile::encodeName(fi.symLinkTarget());
        else if (fi.isFile())
            out[key] = ReadAll(path);
    }
    return out;
}

inline QStringList Leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\..*\\.[A-Za-z0-9]{6}$"));
}

// A restore as the window runs it: the chosen file inspected once, then restored.
inline Backup::RestoreResult Restore(const QString& folder, const QString& path, const Backup::Yield& yield = {})
{
    return Backup::restore(folder, Backup::inspect(folder, path), yield);
}

inline QStringList Column(const QString& path, const QString& sql)
{
    QStringList out;
    const QString name = QStringLiteral("probe-column");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

inline void Exec(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("exec-on");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}
