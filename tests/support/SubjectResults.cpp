#include "support/SubjectResults.h"

#include "data/Database.h"
#include "data/Statements.h"
#include "data/Tables.h"

#include <QSqlQuery>
#include <QStringList>

bool ListSubjectResults(const QString* group, QVector<SubjectRecord>* out, QString* error)
{
    out->clear();
    namespace I = Tables::IDE;
    QStringList fields = { QStringLiteral("rowid"), Database::quoted(Tables::Code), Database::quoted(I::Group) };
    for (QLatin1String f : I::Results)
        fields << Database::quoted(f);
    QString sql
        = QStringLiteral("SELECT %1 FROM %2").arg(fields.join(u','), Database::qualifiedTable(DbFile::Main, I::name));
    sql += SubjectStore::listFilter(group);
    StatementCache statements;
    QSqlQuery* q = statements.get(sql, error);
    if (!statements.run(q, SubjectStore::listFilterValues(group), error))
        return false;
    while (q->next()) {
        SubjectRecord r;
        r.rowid = q->value(0).toLongLong();
        r.identity.code = q->value(1).toString();
        r.group = q->value(2).toString();
        for (int i = 0; i < 13; ++i)
            r.results[size_t(i)] = q->value(3 + i).toString();
        out->append(r);
    }
    q->finish();
    return true;
}
