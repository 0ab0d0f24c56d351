/*
 * Keeps a printed list's order as rowids and fetches the codes and results for a range of it on
 * demand. open has to run first, since read takes its rowids from what open stored. Later edits to
 * the table therefore change neither the length nor the order of the list.
 */
#include "data/SubjectListSource.h"

#include "data/Database.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

bool SubjectListSource::open(const QString* group, QString* error)
{
    m_rowids.clear();
    namespace I = Tables::IDE;
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(Database::qualifiedTable(DbFile::Main, I::name));
    sql += SubjectStore::listFilter(group);
    QSqlQuery* q = m_statements.get(sql, error);
    if (!m_statements.run(q, SubjectStore::listFilterValues(group), error))
        return false;
    while (q->next())
        m_rowids.append(q->value(0).toLongLong());
    q->finish();
    return true;
}

bool SubjectListSource::read(int first, int n, QVector<SubjectRecord>* out, QString* error)
{
    out->clear();
    // A range past the end is cut, not refused: with 10 rows, first 8 and n 5 give the last 2.
    first = std::clamp(first, 0, count());
    n = std::clamp(n, 0, count() - first);
    out->resize(n);
    if (n == 0)
        return true;
    namespace I = Tables::IDE;
    // One statement for a page's rows: a fixed number of marks, the unused ones NULL.
    constexpr int Marks = 64;
    QStringList fields = { QStringLiteral("rowid"), Database::quoted(Tables::Code) };
    for (QLatin1String f : I::Results)
        fields << Database::quoted(f);
    QStringList marks;
    marks.fill(QStringLiteral("?"), Marks);
    QSqlQuery* q = m_statements.get(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)")
            .arg(fields.join(u','), Database::qualifiedTable(DbFile::Main, I::name), marks.join(u',')),
        error);
    QHash<qint64, int> at;
    // For n = 100 the statement runs twice: rows 0 to 63, then rows 64 to 99 with 36 rowids and 28
    // NULLs, which match no row.
    for (int done = 0; done < n; done += Marks) {
        at.clear();
        QVariantList binds;
        binds.reserve(Marks);
        for (int i = done; i < std::min(n, done + Marks); ++i) {
            const qint64 rowid = m_rowids.at(first + i);
            (*out)[i].rowid = rowid;
            at.insert(rowid, i);
            binds << rowid;
        }
        while (binds.size() < Marks)
            binds << QVariant(QMetaType(QMetaType::LongLong));
        if (!m_statements.run(q, binds, error)) {
            out->clear();
            return false;
        }
        while (q->next()) {
            // The rows come back in no promised order, so the hash leads each one to its place in
            // the list.
            const auto found = at.constFind(q->value(0).toLongLong());
            if (found == at.constEnd())
                continue;
            SubjectRecord& r = (*out)[found.value()];
            r.identity.code = q->value(1).toString();
            for (int k = 0; k < 13; ++k)
                r.results[size_t(k)] = q->value(2 + k).toString();
        }
        q->finish();
    }
    return true;
}
