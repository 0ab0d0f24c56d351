/*
 * Keeps a subject's 90 answers in one row of the main database, found by the subject's code. A row
 * is first made by ensureRow, whose rowid then serves read; saveAll looks the row up by code
 * itself and does not add a missing one. The statements go through one cache shared by the three
 * methods.
 */
#include "data/AnswerStore.h"

#include "core/BidiText.h"

#include "data/Database.h"

#include <QSqlQuery>

namespace {
QString answerColumns()
{
    QStringList cols;
    for (int i = 1; i <= 90; ++i)
        cols << Database::quoted(Tables::Answer::item(i));
    return cols.join(u',');
}
}

bool AnswerStore::ensureRow(const QString& code, QString* error, bool* created, qint64* rowid)
{
    qint64 row = -1;
    const bool ok
        = SubjectRows::findOrAdd(m_statements, DbFile::Main, Tables::Answer::name, code, &row, created, error);
    // Written on failure too, so the caller has to look at the result before using it.
    if (rowid)
        *rowid = row;
    return ok;
}

bool AnswerStore::read(qint64 rowid, QStringList* answers, QString* error)
{
    static const QString columns = answerColumns();
    QSqlQuery* q = m_statements.get(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                        .arg(columns, Database::qualifiedTable(DbFile::Main, Tables::Answer::name)),
        error);
    if (!m_statements.run(q, { rowid }, error))
        return false;
    if (!q->next()) {
        if (error)
            *error = QString::fromUtf16(u"رديف %1 در جدول %2 پيدا نشد.")
                         .arg(rowid)
                         .arg(BidiText::ltr(Tables::Answer::name));
        return false;
    }
    answers->clear();
    answers->reserve(90);
    for (int i = 0; i < 90; ++i)
        *answers << q->value(i).toString();
    // The statement stays in the cache, so it is reset here; left open, it would keep its read
    // lock on the file.
    q->finish();
    return true;
}

AnswerStore::Saved AnswerStore::saveAll(const QString& code, const QStringList& answers, QString* error)
{
    // The write lock is taken before the lookup, so no other connection can remove the row between
    // find and UPDATE. Every early return below rolls back through the destructor.
    Transaction t;
    if (!t.isActive()) {
        if (error)
            *error = t.error();
        return Saved::Failed;
    }
    qint64 row = -1;
    if (!SubjectRows::find(m_statements, DbFile::Main, Tables::Answer::name, code, &row, error))
        return Saved::Failed;
    if (row < 0)
        return Saved::NoRow;
    QStringList sets;
    for (int i = 1; i <= 90; ++i)
        sets << Database::quoted(Tables::Answer::item(i)) + QStringLiteral(" = ?");
    QSqlQuery* q
        = m_statements.get(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                               .arg(Database::qualifiedTable(DbFile::Main, Tables::Answer::name), sets.join(u',')),
            error);
    QVariantList binds;
    // value() tolerates a short list, and entries past the 90th are ignored. The rowid is bound
    // last, as the 91st placeholder.
    for (int i = 0; i < 90; ++i)
        binds << answers.value(i, QString());
    binds << row;
    if (!m_statements.run(q, binds, error))
        return Saved::Failed;
    if (q->numRowsAffected() != 1) {
        if (error)
            *error = QString::fromUtf16(
                u"رديف پاسخ‌هاي آزمودني «%1» در جدول %2 نوشته نشد.")
                         .arg(BidiText::isolate(code), BidiText::ltr(Tables::Answer::name));
        return Saved::Failed;
    }
    return t.commit(error) ? Saved::Yes : Saved::Failed;
}
