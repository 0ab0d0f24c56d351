#include "data/SubjectStore.h"

#include "data/Database.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <limits>

bool SubjectStore::find(const QString& code, SubjectRecord* out, bool* found, QString* error)
{
    *out = SubjectRecord();
    *found = false;
    namespace I = Tables::IDE;
    // This order fixes the column numbers read below: after rowid at 0 come Code at 1, the other
    // identity fields up to 7, Group, Date and Time at 8 to 10 and the thirteen results at 11 to
    // 23.
    QStringList fields
        = { Tables::Code, I::FName, I::LName, I::Sen, I::Jens, I::Taahol, I::Tahsil, I::Group, I::Date, I::Time };
    for (QLatin1String f : I::Results)
        fields << f;
    QStringList quoted = { QStringLiteral("rowid") };
    for (const QString& f : fields)
        quoted << Database::quoted(f);
    QSqlQuery* q = m_statements.get(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid LIMIT 1")
            .arg(quoted.join(u','), Database::qualifiedTable(DbFile::Main, I::name), Database::quoted(Tables::Code)),
        error);
    if (!m_statements.run(q, { code }, error))
        return false;
    if (q->next()) {
        *found = true;
        out->rowid = q->value(0).toLongLong();
        out->identity = { q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
            q->value(4).toString(), q->value(5).toString(), q->value(6).toString(), q->value(7).toString() };
        out->group = q->value(8).toString();
        out->date = q->value(9).toString();
        out->time = q->value(10).toString();
        for (int i = 0; i < 13; ++i)
            out->results[size_t(i)] = q->value(11 + i).toString();
    }
    // next was called only once, so the cached query may not have run to its end; finish releases
    // it until the next lookup.
    q->finish();
    return true;
}

// An empty result stands for no filter, which listOrder takes as the whole list.
static QString searchField(SubjectSearch by)
{
    switch (by) {
    case SubjectSearch::LastName:
        return Tables::IDE::LName;
    case SubjectSearch::FirstName:
        return Tables::IDE::FName;
    case SubjectSearch::Group:
        return Tables::IDE::Group;
    case SubjectSearch::All:
        break;
    }
    return {};
}

bool SubjectStore::listOrder(SubjectSearch by, const QString& text, QVector<qint64>* rowids, QString* error)
{
    rowids->clear();
    const QString field = searchField(by);
    // Code then rowid is the order of the Code index, so the whole list needs no sort.
    // A search reads the table once and sorts what it found ("+": not by the index,
    // which would fetch every row by its rowid to test it).
    QString sql = QStringLiteral("SELECT rowid FROM %1").arg(Database::qualifiedTable(DbFile::Main, Tables::IDE::name));
    if (!field.isEmpty())
        sql += QStringLiteral(" WHERE coalesce(%1, '') = ? ORDER BY +%2, rowid")
                   .arg(Database::quoted(field), Database::quoted(Tables::Code));
    else
        sql += QStringLiteral(" ORDER BY %1, rowid").arg(Database::quoted(Tables::Code));
    QSqlQuery* q = m_statements.get(sql, error);
    // A null text would bind as NULL, which equals nothing; the empty text matches empty fields.
    const QString exact = text.isNull() ? QStringLiteral("") : text;
    if (!m_statements.run(q, field.isEmpty() ? QVariantList() : QVariantList { exact }, error))
        return false;
    while (q->next())
        rowids->append(q->value(0).toLongLong());
    q->finish();
    return true;
}

bool SubjectStore::listPage(const SubjectListEntry* after, int limit, QVector<SubjectListEntry>* out, QString* error)
{
    out->clear();
    namespace I = Tables::IDE;
    // toString turns a NULL code into the same "" as a stored empty one, so the sixth column keeps
    // the two apart for the next page.
    const QString head
        = QStringLiteral("SELECT rowid, %1, %2, %3, %4, %1 IS NULL FROM %5")
              .arg(Database::quoted(Tables::Code), Database::quoted(I::FName), Database::quoted(I::LName),
                  Database::quoted(I::Group), Database::qualifiedTable(DbFile::Main, I::name));
    const QString order = QStringLiteral(" ORDER BY %1, rowid LIMIT ?").arg(Database::quoted(Tables::Code));
    const QString code = Database::quoted(Tables::Code);
    // Appends to what out already holds and asks only for the rest: with limit 50 and 20 rows
    // found, the second call binds 30. The limit is bound last because its mark ends the SQL.
    // SQLite reads a negative LIMIT as no limit, hence the floor of 0.
    auto read = [&](const QString& where, QVariantList binds) {
        QSqlQuery* q = m_statements.get(head + where + order, error);
        binds << qMax(0, limit - int(out->size()));
        if (!m_statements.run(q, binds, error))
            return false;
        while (q->next()) {
            SubjectListEntry e { q->value(1).toString(), q->value(2).toString(), q->value(3).toString(),
                q->value(4).toString(), q->value(0).toLongLong(), q->value(5).toBool() };
            out->append(e);
        }
        q->finish();
        return true;
    };
    if (!after)
        return read(QString(), {});
    // Every step is a range of the Code index: NULL codes sort first, and every
    // stored code (TEXT) is at least ''. An OR of the two would sort the whole rest.
    if (after->codeIsNull) {
        // Still among the NULL codes: first the rest of them by rowid, then, if the page has room,
        // the stored codes from their start.
        if (!read(QStringLiteral(" WHERE %1 IS NULL AND rowid > ?").arg(code), { after->rowid }))
            return false;
        return out->size() >= limit || read(QStringLiteral(" WHERE %1 >= ''").arg(code), {});
    }
    // Row values compare the code first and the rowid on a tie, so subjects sharing a code are
    // neither skipped nor repeated: after ("12", 7) come ("12", 9) and then ("13", 2).
    return read(QStringLiteral(" WHERE (%1, rowid) > (?, ?)").arg(code), { after->code, after->rowid });
}

bool SubjectStore::listPageAt(int offset, int limit, QVector<SubjectListEntry>* out, QString* error, bool fromEnd)
{
    out->clear();
    namespace I = Tables::IDE;
    // Near the end the index is walked from its end: the last page is as quick as the first.
    const QString order = fromEnd ? QStringLiteral("%1 DESC, rowid DESC") : QStringLiteral("%1, rowid");
    QSqlQuery* q = m_statements.get(
        QStringLiteral("SELECT rowid, %1, %2, %3, %4, %1 IS NULL FROM %5 ORDER BY %6 LIMIT ? OFFSET ?")
            .arg(Database::quoted(Tables::Code), Database::quoted(I::FName), Database::quoted(I::LName),
                Database::quoted(I::Group), Database::qualifiedTable(DbFile::Main, I::name),
                order.arg(Database::quoted(Tables::Code))),
        error);
    if (!m_statements.run(q, { qMax(0, limit), qMax(0, offset) }, error))
        return false;
    while (q->next())
        out->append({ q->value(1).toString(), q->value(2).toString(), q->value(3).toString(), q->value(4).toString(),
            q->value(0).toLongLong(), q->value(5).toBool() });
    q->finish();
    if (fromEnd)
        std::reverse(out->begin(), out->end());
    return true;
}

bool SubjectStore::countAll(int* out, QString* error)
{
    *out = 0;
    QSqlQuery* q = m_statements.get(
        QStringLiteral("SELECT count(*) FROM %1").arg(Database::qualifiedTable(DbFile::Main, Tables::IDE::name)),
        error);
    if (!m_statements.run(q, {}, error))
        return false;
    if (q->next())
        *out = int(std::min<qint64>(q->value(0).toLongLong(), std::numeric_limits<int>::max()));
    q->finish();
    return true;
}

bool SubjectStore::readEntries(const QVector<qint64>& rowids, QVector<SubjectListEntry>* out, QString* error)
{
    out->clear();
    out->resize(rowids.size());
    if (rowids.isEmpty())
        return true;
    namespace I = Tables::IDE;
    // The SQL text depends on the number of rowids, so each page size gets its own cached
    // statement.
    QStringList marks;
    marks.fill(QStringLiteral("?"), rowids.size());
    QSqlQuery* q = m_statements.get(
        QStringLiteral("SELECT rowid, %1, %2, %3, %4 FROM %5 WHERE rowid IN (%6)")
            .arg(Database::quoted(Tables::Code), Database::quoted(I::FName), Database::quoted(I::LName),
                Database::quoted(I::Group), Database::qualifiedTable(DbFile::Main, I::name), marks.join(u',')),
        error);
    QVariantList binds;
    binds.reserve(rowids.size());
    for (qint64 id : rowids)
        binds << id;
    if (!m_statements.run(q, binds, error))
        return false;
    // Looked up by rowid because the query promises no order. A rowid given twice gets the same
    // entry twice, and a missing one gets a default entry with rowid -1. codeIsNull is not read
    // here, so listPage should continue only from its own entries.
    QHash<qint64, SubjectListEntry> found;
    while (q->next())
        found.insert(q->value(0).toLongLong(),
            { q->value(1).toString(), q->value(2).toString(), q->value(3).toString(), q->value(4).toString(),
                q->value(0).toLongLong(), false });
    q->finish();
    for (int i = 0; i < rowids.size(); ++i)
        (*out)[i] = found.value(rowids[i]);
    return true;
}

// The leading space lets the text follow the table name directly. With a group it holds one mark,
// without a group none.
QString SubjectStore::listFilter(const QString* group)
{
    // "+": the group's rows are found by reading the table once, then sorted.
    if (group)
        return QStringLiteral(" WHERE coalesce(%1, '') = ? ORDER BY +%2, rowid")
            .arg(Database::quoted(Tables::IDE::Group), Database::quoted(Tables::Code));
    return QStringLiteral(" ORDER BY rowid");
}

QVariantList SubjectStore::listFilterValues(const QString* group)
{
    // A null text would bind as NULL, which equals nothing; the empty text matches empty fields.
    if (!group)
        return {};
    return { group->isNull() ? QStringLiteral("") : *group };
}

bool SubjectStore::remove(const QString& code, bool* found, QString* error)
{
    *found = false;
    // Declared first so that the lookup and the deletes share one transaction; the early returns
    // below leave it uncommitted.
    Transaction transaction;
    if (!transaction.isActive()) {
        if (error)
            *error = transaction.error();
        return false;
    }
    qint64 rowid = -1;
    if (!SubjectRows::find(m_statements, DbFile::Main, Tables::IDE::name, code, &rowid, error))
        return false;
    if (rowid < 0)
        return true;
    *found = true;
    const std::pair<DbFile, QLatin1String> tables[] = { { DbFile::Main, Tables::IDE::name },
        { DbFile::Main, Tables::Answer::name }, { DbFile::ThemeB, Tables::TIDE::name },
        { DbFile::ThemeB, Tables::RIDE::name }, { DbFile::ThemeB, Tables::SUMIDE::name } };
    for (const auto& [file, table] : tables) {
        const QString t = Database::qualifiedTable(file, table);
        // Rowids may differ from table to table, so each delete finds its own first row by code.
        // With the code in rows 3 and 8, only row 3 goes.
        QSqlQuery* q = m_statements.get(
            QStringLiteral("DELETE FROM %1 WHERE rowid = (SELECT rowid FROM %1 WHERE %2 = ? ORDER BY rowid LIMIT 1)")
                .arg(t, Database::quoted(Tables::Code)),
            error);
        if (!m_statements.run(q, { code }, error))
            return false; // the transaction rolls back
        q->finish();
    }
    // *found is already true when a delete or the commit fails, so the return value decides
    // whether the rows are gone.
    return transaction.commit(error);
}
