#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "core/ProgramFolder.h"
#include "data/Tables.h"

// The four database files are SQLite files under their historical names; one
// connection reaches all four (the others are attached), so rows of several files
// can be written in one transaction.

inline QString DbFileName(DbFile file) { return FactsOf(file).name; } // "DBAshvel.mdb", ...
inline QString DbSchemaName(DbFile file) { return FactsOf(file).schema; } // schema on the shared connection

namespace Database {
// The open connection; opens (and checks) it when needed. On failure returns an
// invalid connection and a Persian message naming the file.
QSqlDatabase connection(QString* error = nullptr);
// Puts one schema of a connection in the rollback journal mode that a commit across
// attached files needs to be atomic (journal_mode=DELETE); a file in WAL mode has
// its log checkpointed into it first. False, with a Persian message naming the
// file, when the mode did not take.
bool useRollbackJournal(QSqlDatabase& db, const QString& schema, const QString& fileName, QString* error);
// Checks that every file exists, is a database and holds its tables.
bool check(QString* error);
// Removes the super-journals of earlier commits across the files (crash leftovers)
// that no journal refers to any more; the count removed.
int removeStaleSuperJournals(const QString& folder);
// Removes the journals beside the files that no transaction needs (a kill before
// their header was synced leaves them), once SQLite has played back any hot one;
// the count removed. Needs the write lock of every file: 0 while another writes.
int removeStaleJournals();

// What of the program folder cannot be written, found by writing: the folder (where
// SQLite writes its journals) and the database files, by name; a disk with no room
// left is told apart from files only for reading.
struct WriteCheck {
    bool folderReadOnly = false;
    QStringList readOnlyFiles;
    bool diskFull = false;
    bool allWritable() const { return !folderReadOnly && readOnlyFiles.isEmpty() && !diskFull; }
};
WriteCheck checkWritable();

// Drops the connection (tests that switch folders; backup and restore).
void close();
// Quoted identifier: "Group", "1".
QString quoted(const QString& identifier);
QString qualifiedTable(DbFile file, const QString& table);
}

// Writes that belong together: begun on construction, rolled back on destruction
// unless committed. Views written inside must be re-read after a rollback.
class Transaction {
public:
    enum class Locks {
        // Every attached file takes part: the write locks are taken up front
        // (BEGIN IMMEDIATE).
        AllFilesNow,
        // Only the files written take part, each locked by its first write (BEGIN):
        // writes to one file need no super-journal (a file and three syncs fewer).
        FilesWritten,
    };
    explicit Transaction(Locks locks = Locks::AllFilesNow);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool isActive() const { return m_active; }
    bool commit(QString* error = nullptr);
    void rollback();
    QString error() const { return m_error; }

private:
    bool m_active = false;
    QString m_error;
};
