#pragma once
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "data/Tables.h"

class QSqlDriver;
class QSqlQuery;

// Statements prepared once on the shared connection and reused; a connection opened
// anew (another folder, a closed file) gets fresh ones.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The prepared statement, or nullptr with *error.
    QSqlQuery* get(const QString& sql, QString* error);
    // Binds the values in order and runs the statement; false with *error.
    bool run(QSqlQuery* q, const QVariantList& binds, QString* error);
    // Counts the connections the statements were prepared on, so a holder of
    // other cached data sees when it must read it again.
    int generation() const { return m_generation; }

private:
    QPointer<QSqlDriver> m_driver;
    QHash<QString, QSqlQuery*> m_statements;
    int m_generation = 0;
};

// Rows of the per-subject tables (IDE, Answer, TIDE, RIDE, SUMIDE): a subject's row
// is the first row, in stored order, whose Code is exactly the code.
namespace SubjectRows {
// *rowid is -1 when no row holds the code.
bool find(StatementCache& cache, DbFile file, const QString& table, const QString& code, qint64* rowid, QString* error);
// Finds the row or adds one that holds only the code; *created tells which.
bool findOrAdd(StatementCache& cache, DbFile file, const QString& table, const QString& code, qint64* rowid,
    bool* created, QString* error);
}
