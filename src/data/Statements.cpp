/*
 * Prepares each SQL text once per connection and hands the same query back on later calls, with
 * row lookups by code built on top. The usual path is get, run, read the rows, then finish. A null
 * from get can go straight into run, which returns false and leaves the message untouched.
 */
#include "data/Statements.h"

#include "data/Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

StatementCache::~StatementCache() { qDeleteAll(m_statements); }

QSqlQuery* StatementCache::get(const QString& sql, QString* error)
{
    QSqlDatabase db = Database::connection(error);
    if (!db.isValid())
        return nullptr;
    // The QPointer turns null when its driver is destroyed, so a new driver at the same address is
    // not taken for the old one. The first call also comes through here and moves the generation
    // from 0 to 1.
    if (m_driver.isNull() || db.driver() != m_driver.data()) {
        qDeleteAll(m_statements);
        m_statements.clear();
        m_driver = db.driver();
        ++m_generation;
    }
    if (QSqlQuery* q = m_statements.value(sql))
        return q;
    auto* q = new QSqlQuery(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        if (error)
            *error = q->lastError().text();
        delete q;
        return nullptr;
    }
    // The cache keeps ownership: the pointer is good until the connection changes or the cache is
    // destroyed.
    m_statements.insert(sql, q);
    return q;
}

bool StatementCache::run(QSqlQuery* q, const QVariantList& binds, QString* error)
{
    if (!q)
        return false;
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, binds[i]);
    if (q->exec())
        return true;
    if (error)
        *error = q->lastError().text();
    return false;
}

namespace SubjectRows {
bool find(StatementCache& cache, DbFile file, const QString& table, const QString& code, qint64* rowid, QString* error)
{
    *rowid = -1;
    QSqlQuery* q = cache.get(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1")
                                 .arg(Database::qualifiedTable(file, table), Database::quoted(Tables::Code)),
        error);
    if (!cache.run(q, { code }, error))
        return false;
    if (q->next())
        *rowid = q->value(0).toLongLong();
    q->finish();
    return true;
}

bool findOrAdd(StatementCache& cache, DbFile file, const QString& table, const QString& code, qint64* rowid,
    bool* created, QString* error)
{
    if (created)
        *created = false;
    if (!find(cache, file, table, code, rowid, error))
        return false;
    if (*rowid >= 0)
        return true;
    QSqlQuery* add = cache.get(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                                   .arg(Database::qualifiedTable(file, table), Database::quoted(Tables::Code)),
        error);
    if (!cache.run(add, { code }, error))
        return false;
    *rowid = add->lastInsertId().toLongLong();
    // Reported only after the insert has succeeded, so a failure leaves *created false.
    if (created)
        *created = true;
    return true;
}
}
