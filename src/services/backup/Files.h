#pragma once
// What the backup, the restore and the start-up recovery share: paths and the file
// steps that make a change durable. Internal to services/backup.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "data/Tables.h"

struct sqlite3;

namespace BackupFiles {
QByteArray native(const QString& path);

// The same file (one inode), however named or linked; false when either is missing.
bool sameFile(const QString& a, const QString& b);
// The same path once made absolute and clean; no file looked at.
bool samePath(const QString& a, const QString& b);
QString folderOf(const QString& path);
QString mainPath(const QString& programFolder);

// One of the program's own database files, named by its path or reached through a link.
bool isProgramFile(const QString& programFolder, const QString& path);

// The longest file name (in bytes) the folder of path takes.
int maxNameBytes(const QString& path);
bool nameFits(const QString& path);

// The steps that make a change durable. Only for files no SQLite connection of this
// program has open: closing any descriptor of a file drops every POSIX lock the
// process holds on it.
bool syncPath(const QString& path, bool folder, QString* error, int* errnum = nullptr);
bool renamePath(const QString& from, const QString& to, QString* error);
// A temporary copy and what SQLite may have left beside it.
void removeWithJournals(const QString& path);
// A journal beside a file about to be replaced would be played into the new one.
bool removeJournalsOf(const QString& path, QString* error);

// The Persian words for what SQLite said, by its result code: a full disk, a read
// error, a damaged file; "" for the rest.
QString sqliteCause(int resultCode);
// The result code a failed Qt SQL statement carries (0 when none).
int sqliteCode(const QString& nativeErrorCode);

// The backup id a database file carries ("" for none or unreadable), read without
// writing anything; sets *readError when a read of the file failed.
QString backupIdOf(const QString& path, bool* readError = nullptr);

// The tables of ThemeB.skn that hold one row of results per subject.
QStringList resultTables();
}
