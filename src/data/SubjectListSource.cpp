#include "data/SubjectListSource.h"

#include "data/Database.h"

#include <QSqlQuery>
#include <algorithm>

bool SubjectListSource::open(const QString* group, QString* error)
{
    m_rowids.clear();
    namespace I = Tables::IDE;
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(Database::qualifiedTable(DbFile::Main, I::name));
    // "+": the group's rows are found by reading the table once, then sorted.
    if (group)
        sql += QStringLiteral(" WHERE coalesce(%1, '') = ? ORDER BY +%2, rowid")
                   .arg(Database::quoted(I::Group), Database::quoted(Tables::Code));
    else
        sql += QStringLiteral(" ORDER BY rowid");
    QSqlQuery* q = m_statements.get(sql, error);
    // A null text would bind as NULL, which equals nothing; the empty text matches empty fields.
    const QString exact = group && !group->isNull() ? *group : QStringLiteral("");
    if (!m_statements.run(q, group ? QVariantList { exact } : QVariantList(), error))
        return false;
    while (q->next())
        m_rowids.append(q->value(0).toLongLong());
    q->finish();
    return true;
}

bool SubjectListSource::read(int first, int n, QVector<SubjectRecord>* out, QString* error)
{
    out->clear();
    first = std::clamp(first, 0, count());
    n = std::clamp(n, 0, count() - first);
    namespace I = Tables::IDE;
    QStringList fields = { Database::quoted(Tables::Code), Database::quoted(I::Group) };
    for (QLatin1String f : I::Results)
        fields << Database::quoted(f);
    QSqlQuery* q = m_statements.get(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                        .arg(fields.join(u','), Database::qualifiedTable(DbFile::Main, I::name)),
        error);
    out->resize(n);
    for (int i = 0; i < n; ++i) {
        SubjectRecord& r = (*out)[i];
        r.rowid = m_rowids.at(first + i);
        if (!m_statements.run(q, { r.rowid }, error)) {
            out->clear();
            return false;
        }
        if (q->next()) {
            r.identity.code = q->value(0).toString();
            r.group = q->value(1).toString();
            for (int k = 0; k < 13; ++k)
                r.results[size_t(k)] = q->value(2 + k).toString();
        }
        q->finish();
    }
    return true;
}
