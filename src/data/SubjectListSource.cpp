#include "data/SubjectListSource.h"

#include "data/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

bool SubjectListSource::open(const QString* group, QString* error)
{
    m_rowids.clear();
    m_texts.clear();
    m_ends.clear();
    namespace I = Tables::IDE;
    QStringList fields = { QStringLiteral("rowid"), Database::quoted(Tables::Code) };
    for (QLatin1String f : I::Results)
        fields << Database::quoted(f);
    static_assert(std::size(I::Results) + 1 == Fields);
    QString sql
        = QStringLiteral("SELECT %1 FROM %2").arg(fields.join(u','), Database::qualifiedTable(DbFile::Main, I::name));
    sql += SubjectStore::listFilter(group);
    StatementCache statements; // gone with the read: nothing of it outlives the list
    QSqlQuery* q = statements.get(sql, error);
    if (!statements.run(q, SubjectStore::listFilterValues(group), error))
        return false;
    // One statement, read to its end and finished at once: one state of the file, and
    // its read lock let go before the preview opens.
    QVector<qint64> rowids;
    QString texts;
    QVector<quint32> ends;
    while (q->next()) {
        rowids.append(q->value(0).toLongLong());
        for (int k = 0; k < Fields; ++k) {
            texts += q->value(1 + k).toString();
            ends.append(quint32(texts.size()));
        }
    }
    const QSqlError failed = q->lastError();
    q->finish();
    if (failed.isValid()) {
        if (error)
            *error = failed.text();
        return false;
    }
    texts.squeeze();
    m_rowids = std::move(rowids);
    m_texts = std::move(texts);
    m_ends = std::move(ends);
    return true;
}

QString SubjectListSource::text(int row, int field) const
{
    if (row < 0 || row >= count() || field < 0 || field >= Fields)
        return {};
    const qsizetype at = qsizetype(row) * Fields + field;
    const quint32 start = at == 0 ? 0 : m_ends.at(at - 1);
    return m_texts.mid(start, m_ends.at(at) - start);
}

bool SubjectListSource::read(int first, int n, QVector<SubjectRecord>* out, QString*) const
{
    out->clear();
    first = std::clamp(first, 0, count());
    n = std::clamp(n, 0, count() - first);
    out->resize(n);
    for (int i = 0; i < n; ++i) {
        SubjectRecord& r = (*out)[i];
        r.rowid = m_rowids.at(first + i);
        r.identity.code = text(first + i, 0);
        for (int k = 0; k < Fields - 1; ++k)
            r.results[size_t(k)] = text(first + i, 1 + k);
    }
    return true;
}
