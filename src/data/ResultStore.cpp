/*
 * Loads a subject's results from three tables of one database file and reads or saves the two
 * interpretation texts kept in the first of them. Each access has two steps: SubjectRows::find
 * turns the subject code into a rowid, then a statement from the shared m_statements cache works
 * on that rowid. When reading, a subject without a row is a normal, empty result; when saving, it
 * is an error. Fields are read by position, so the order of a field list and of the code that
 * unpacks it must agree.
 */
#include "data/ResultStore.h"

#include "core/BidiText.h"

#include "core/NormGroup.h"
#include "core/Scoring.h"
#include "data/Database.h"

#include <QSqlQuery>

namespace {
QString interpretationField(ResultStore::Interpretation which)
{
    return which == ResultStore::Interpretation::Norm ? QString(Tables::TIDE::Tafsir) : QString(Tables::TIDE::Tafsir1);
}

// Keeps the order of the list, which the reads by position depend on.
QString columns(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << Database::quoted(f);
    return quoted.join(u',');
}

// Entry 0 belongs to slot 1 and entry 8 to slot 9, the same shift by one as in the answeredPercent
// and sums arrays.
QStringList slotFields()
{
    QStringList f;
    for (int slot = 1; slot <= 9; ++slot)
        f << ScoringKeyOf(SlotScale(slot)).code;
    return f;
}
}

// On false the output may be partly filled, since the tables are read one after another; use it
// only after true.
bool ResultStore::read(const QString& code, SubjectResults* out, QString* error)
{
    *out = SubjectResults();
    // TIDE: the twelve looked-up values, the blank count and the two texts. Slot 0
    // (Other) has no column in the file and stays empty.
    QStringList tideFields;
    // Maps a place in the SELECT list to a slot of norm. If the first lookup has txtT 10,
    // slotOf[0] is 10 and column 0 lands in norm[10]. The array and the loop below assume exactly
    // twelve lookups.
    std::array<int, 12> slotOf {};
    for (const NormLookup& l : NormLookups()) {
        slotOf[size_t(tideFields.size())] = l.txtT;
        tideFields << l.field;
    }
    // These follow the twelve lookups and so are columns 12, 13 and 14 when unpacked.
    tideFields << Tables::TIDE::Bedoon << Tables::TIDE::Tafsir << Tables::TIDE::Tafsir1;

    // False means a failure; a missing row gives true with *found left null. The query handed out
    // still belongs to the statement cache, so callers finish it but do not delete it.
    auto readRow = [&](const QString& table, const QStringList& fields, QSqlQuery** found) {
        *found = nullptr;
        qint64 row = -1;
        if (!SubjectRows::find(m_statements, DbFile::ThemeB, table, code, &row, error))
            return false;
        if (row < 0)
            return true;
        QSqlQuery* q = m_statements.get(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                            .arg(columns(fields), Database::qualifiedTable(DbFile::ThemeB, table)),
            error);
        if (!m_statements.run(q, { row }, error))
            return false;
        if (q->next())
            *found = q;
        return true;
    };

    QSqlQuery* q = nullptr;
    if (!readRow(Tables::TIDE::name, tideFields, &q))
        return false;
    if (q) {
        out->hasTide = true;
        for (int i = 0; i < 12; ++i)
            out->norm[size_t(slotOf[size_t(i)])] = q->value(i).toString();
        out->blankCount = q->value(12).toString();
        out->normInterpretation = q->value(13).toString();
        out->rawInterpretation = q->value(14).toString();
        // Ends the read while keeping the prepared statement for its next use.
        q->finish();
    }
    static const QStringList slotNames = slotFields();
    if (!readRow(Tables::RIDE::name, slotNames, &q))
        return false;
    if (q) {
        out->hasRide = true;
        for (int i = 0; i < 9; ++i)
            out->answeredPercent[size_t(i)] = q->value(i).toString();
        q->finish();
    }
    if (!readRow(Tables::SUMIDE::name, slotNames, &q))
        return false;
    if (q) {
        out->hasSumide = true;
        for (int i = 0; i < 9; ++i)
            out->sums[size_t(i)] = q->value(i).toString();
        q->finish();
    }
    return true;
}

bool ResultStore::readInterpretation(const QString& code, Interpretation which, QString* text, QString* error)
{
    // Cleared first, so the caller never keeps an earlier subject's text, whether the row is
    // missing or the read fails.
    text->clear();
    qint64 row = -1;
    if (!SubjectRows::find(m_statements, DbFile::ThemeB, Tables::TIDE::name, code, &row, error))
        return false;
    if (row < 0)
        return true;
    QSqlQuery* q = m_statements.get(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                        .arg(Database::quoted(interpretationField(which)),
                                            Database::qualifiedTable(DbFile::ThemeB, Tables::TIDE::name)),
        error);
    if (!m_statements.run(q, { row }, error))
        return false;
    if (q->next())
        *text = q->value(0).toString();
    q->finish();
    return true;
}

bool ResultStore::saveInterpretation(const QString& code, Interpretation which, const QString& text, QString* error)
{
    qint64 row = -1;
    if (!SubjectRows::find(m_statements, DbFile::ThemeB, Tables::TIDE::name, code, &row, error))
        return false;
    // Only an existing row is updated; none is created to hold a text.
    if (row < 0) {
        if (error)
            *error
                = QString::fromUtf16(u"رديفي براي اين آزمودني در جدول %1 نيست.").arg(BidiText::ltr(Tables::TIDE::name));
        return false;
    }
    QSqlQuery* q = m_statements.get(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                                        .arg(Database::qualifiedTable(DbFile::ThemeB, Tables::TIDE::name),
                                            Database::quoted(interpretationField(which))),
        error);
    if (!m_statements.run(q, { text, row }, error))
        return false;
    // The update can run without error and still change nothing, for instance if the row was
    // deleted after the lookup, so the affected count decides success.
    if (q->numRowsAffected() != 1) {
        if (error)
            *error = QString::fromUtf16(u"رديف آزمودني در جدول %1 نوشته نشد.").arg(BidiText::ltr(Tables::TIDE::name));
        return false;
    }
    return true;
}
