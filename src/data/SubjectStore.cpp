#include "data/SubjectStore.h"

#include "data/Database.h"

#include <QSqlQuery>

bool SubjectStore::find(const QString& code, SubjectRecord* out, bool* found, QString* error)
{
    *out = SubjectRecord();
    *found = false;
    namespace I = Tables::IDE;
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
    q->finish();
    return true;
}
