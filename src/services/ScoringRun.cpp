/*
 * Scores one subject: finds the IDE row, adds missing Answer and result rows, computes the raw
 * results from the answers and stores them, with all writes in one transaction. In Full mode it
 * also looks up the norm values and fills TIDE, RIDE and SUMIDE; otherwise it stops after IDE. A
 * ScoringRun keeps its statements and the norm tables between calls, and drops the norm tables
 * when the data version of ThemeB or the generation of the statements has changed.
 */
#include "services/ScoringRun.h"

#include "data/Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The thirteen IDE result fields (Tables::IDE::Results), in the order they are written.
struct IdeResult {
    QLatin1String field;
    Scale scale; // Other stands for the three indices below when index is set
    int index; // 0: a mean; 1 GSI, 2 PST, 3 PSDI
};
// The last row has index 0, so its Scale::Other is the scale itself and gives a mean; in the three
// rows above, the index decides and the scale is not used.
const IdeResult kIdeResults[] = {
    { Tables::IDE::SOM, Scale::SOM, 0 },
    { Tables::IDE::OC, Scale::OC, 0 },
    { Tables::IDE::INT, Scale::INT, 0 },
    { Tables::IDE::DEP, Scale::DEP, 0 },
    { Tables::IDE::ANX, Scale::ANX, 0 },
    { Tables::IDE::HOS, Scale::HOS, 0 },
    { Tables::IDE::PHOB, Scale::PHOB, 0 },
    { Tables::IDE::PAR, Scale::PAR, 0 },
    { Tables::IDE::PYS, Scale::PYS, 0 },
    { Tables::IDE::GSI, Scale::Other, 1 },
    { Tables::IDE::PST, Scale::Other, 2 },
    { Tables::IDE::PSDI, Scale::Other, 3 },
    { Tables::IDE::Other, Scale::Other, 0 },
};

QString IdeResultText(const RawResults& r, const IdeResult& f)
{
    switch (f.index) {
    case 1:
        return r.gsi;
    case 2:
        return r.pst;
    case 3:
        return r.psdi;
    default:
        return r.mean(f.scale);
    }
}

// The score text each TxtT slot is looked up from.
QString ScoreTextFor(const RawResults& r, int txtT)
{
    // Slots 1 to 9 are scale means, 10 is GSI and 11 is PST; any other number falls through to
    // PSDI.
    if (txtT >= 1 && txtT <= 9)
        return r.mean(SlotScale(txtT));
    if (txtT == 10)
        return r.gsi;
    if (txtT == 11)
        return r.pst;
    return r.psdi;
}

} // namespace

QString UnansweredItemsMessage(const QList<int>& items)
{
    // No items give an empty text, not a heading with nothing under it.
    if (items.isEmpty())
        return {};
    return QStringLiteral(u"شما به سوالات زير پاسخ نداده ايد ") + QStringLiteral("\r\n\r\n")
        + UnansweredItemsText(items);
}

QString PstZeroNotice() { return QStringLiteral(u"آزمودني به تمام سوالات پاسخ هيچ داده است، نتيجه معتبر نيست"); }
QString ScoringStoredNotice() { return QStringLiteral(u"اطلاعات با موفقيت محاسبه و ذخيره شد"); }

// One norm table: the key texts and the value columns of every row, in stored order.
struct NormRows {
    // Stays false on each early return of ReadNormTable, so a failed read can be told from a table
    // without rows.
    bool readable = false;
    // The key lists and the value lists in use grow together, one entry for each row, so a
    // position found among the keys is valid among the values.
    QList<QString> raw, count;
    std::array<QList<QString>, 13> values; // by TxtT index
};

struct NormTableCache {
    qint64 dataVersion = -1; // of ThemeB.skn when read: a write by anyone else changes it
    // Indexed by the NormTable value; a slot is empty until its table is first needed.
    std::array<std::optional<NormRows>, 4> tables;
};

namespace {
NormRows ReadNormTable(NormTable table)
{
    NormRows rows;
    QString dbError;
    QSqlDatabase db = Database::connection(&dbError);
    if (!db.isValid())
        return rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The order matters because the lookup takes the first row that matches; without ORDER BY,
    // SQLite promises no order.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                    .arg(Database::qualifiedTable(DbFile::ThemeB, NormTableName(table)))))
        return rows;
    // Columns are taken by name from the row, so a missing one is noticed (a quoted
    // name that is no column would read as its own text).
    const QSqlRecord rec = q.record();
    const int rawColumn = rec.indexOf(Tables::Norm::RAW);
    const int countColumn = rec.indexOf(Tables::Norm::RAW2);
    if (rawColumn < 0 || countColumn < 0)
        return rows;
    // Holds column positions by txtT, so the txtT of each lookup must lie in 0 to 12.
    std::array<int, 13> column {};
    for (const NormLookup& l : NormLookups()) {
        column[size_t(l.txtT)] = rec.indexOf(l.normColumn);
        if (column[size_t(l.txtT)] < 0)
            return rows;
    }
    while (q.next()) {
        rows.raw << q.value(rawColumn).toString();
        rows.count << q.value(countColumn).toString();
        for (const NormLookup& l : NormLookups())
            rows.values[size_t(l.txtT)] << q.value(column[size_t(l.txtT)]).toString();
    }
    rows.readable = true;
    return rows;
}
}

NormStatus LookUpNormValues(const QString& sexText, const QString& ageText, const RawResults& raw,
    std::array<QString, 13>* values, std::optional<NormTable>* group, NormTableCache* cache)
{
    // Cleared first, so a subject without a norm group or a matching key does not keep values from
    // an earlier call.
    values->fill(QString());
    *group = ChooseNormGroup(sexText, ageText);
    if (!*group)
        return NormStatus::NoGroup;
    const NormTable table = **group;

    NormRows fresh;
    const NormRows* rows = nullptr;
    if (cache) {
        std::optional<NormRows>& slot = cache->tables[size_t(table)];
        // A table that could not be read is tried again at the next call, so one failed read does
        // not last as long as the cache.
        if (!slot || !slot->readable)
            slot = ReadNormTable(table);
        rows = &*slot;
    } else {
        fresh = ReadNormTable(table);
        rows = &fresh;
    }
    if (!rows->readable)
        return NormStatus::Unreadable;

    // The first row whose key matches gives the value; a score between bands has no
    // key and gets no value.
    for (const NormLookup& l : NormLookups()) {
        const size_t slot = size_t(l.txtT);
        std::optional<QString> key;
        // Binned lookups turn the score into a band key and search the RAW column; the others
        // search RAW2 for the PST text as it stands.
        if (l.binned)
            key = NormKeyForScoreText(table, ScoreTextFor(raw, l.txtT));
        else
            key = raw.pst;
        if (!key)
            continue;
        const QList<QString>& keys = l.binned ? rows->raw : rows->count;
        // Keys are compared as text, not as numbers: "1.0" would not find "1". Among the keys
        // "10", "12", "12" the key "12" gives position 1.
        const qsizetype at = keys.indexOf(*key);
        if (at >= 0)
            (*values)[slot] = rows->values[slot][at];
    }
    // Says only that the table was searched; some or all of the values may still be empty.
    return NormStatus::LookedUp;
}

ScoringRun::ScoringRun(QObject* parent)
    : QObject(parent)
{
}

// Must stay below the definition of NormTableCache, since delete needs the complete type to
// destroy its lists.
ScoringRun::~ScoringRun() { delete m_norms; }

namespace {
// Values are bound in the order of fields, with the rowid last: two fields make three
// placeholders.
QString UpdateSql(DbFile file, const QString& table, const QStringList& fields)
{
    QStringList sets;
    for (const QString& f : fields)
        sets << Database::quoted(f) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
        .arg(Database::qualifiedTable(file, table), sets.join(u','));
}

// Names the columns in slot order 1 to 9, the order in which ScoreSubject binds the percents and
// the sums.
QStringList SlotFields()
{
    QStringList f;
    for (int slot = 1; slot <= 9; ++slot)
        f << ScoringKeyOf(SlotScale(slot)).code;
    return f;
}
} // namespace

bool ScoringRun::ScoreSubject(const QString& code, ScoringOutcome* out, QString* error, ScoringMode mode)
{
    *out = ScoringOutcome();
    out->code = code;
    QString err;
    std::optional<Transaction> t;
    // Ends a failed run. Once the transaction has begun it is rolled back, so rows already added
    // or changed do not stay. *out keeps what was filled in so far and should be relied on only
    // after a true result.
    auto fail = [&](const QString& detail) {
        if (error)
            *error = detail.isEmpty() ? QString::fromUtf16(u"علت خطا معلوم نيست.") : detail;
        if (t)
            t->rollback();
        return false;
    };
    auto run = [&](QSqlQuery* q, const QVariantList& binds) { return m_statements.run(q, binds, &err); };

    SubjectRecord subject;
    bool registered = false;
    if (!m_subjects.find(code, &subject, &registered, &err))
        return fail(err);
    // Returns before the transaction begins, so an unknown code adds no rows.
    if (code.isEmpty() || !registered) {
        if (error)
            *error = QStringLiteral(u"فردي با اين مشخصات وجود ندارد");
        return false;
    }
    out->registered = true;
    const qint64 ideRow = subject.rowid;
    out->identity = subject.identity;
    const QString storedCode = out->identity.code;

    t.emplace();
    if (!t->isActive())
        return fail(t->error());

    // Missing result rows get the subject's code as IDE holds it (the typed text), so
    // the rows just made are the ones selected.
    std::array<qint64, 4> rowids {};
    bool created = false;
    if (!m_answers.ensureRow(storedCode, &err, &created, &rowids[0]))
        return fail(err);
    if (created)
        out->createdRows << Tables::Answer::name;
    const QLatin1String resultTables[] = { Tables::TIDE::name, Tables::RIDE::name, Tables::SUMIDE::name };
    // k starts at 1 because rowids[0] belongs to Answer: TIDE lands in 1, RIDE in 2 and SUMIDE in
    // 3, where the updates below look for them.
    for (size_t k = 1; k < 4; ++k) {
        if (!SubjectRows::findOrAdd(
                m_statements, DbFile::ThemeB, resultTables[k - 1], storedCode, &rowids[k], &created, &err))
            return fail(err);
        if (created)
            out->createdRows << resultTables[k - 1];
    }

    if (!m_answers.read(rowids[0], &out->answers, &err))
        return fail(err);
    out->raw = ScoreAnswers(out->answers);

    // Fields and values are filled in the same pass so that each placeholder meets its own value;
    // thirteen results and the rowid make fourteen binds.
    QStringList ideFields;
    QVariantList ideValues;
    for (const IdeResult& f : kIdeResults) {
        ideFields << f.field;
        ideValues << IdeResultText(out->raw, f).trimmed();
    }
    ideValues << ideRow;
    QSqlQuery* setIde = m_statements.get(UpdateSql(DbFile::Main, Tables::IDE::name, ideFields), &err);
    if (!run(setIde, ideValues))
        return fail(err);
    // An UPDATE that matches no row is no SQL error, so the count is checked too; otherwise the
    // run would report results as stored that are nowhere.
    if (setIde->numRowsAffected() != 1)
        return fail(Tables::IDE::name);

    if (mode == ScoringMode::Full) {
        // The tables are read again whenever the file was changed from outside.
        qint64 version = -1;
        if (QSqlQuery* q
            = m_statements.get(QStringLiteral("PRAGMA %1.data_version").arg(DbSchemaName(DbFile::ThemeB)), &err);
            q && q->exec() && q->next()) {
            version = q->value(0).toLongLong();
            // Ends the read, so the kept statement does not stay active during the writes that
            // follow.
            q->finish();
        }
        if (m_norms
            && (version < 0 || m_norms->dataVersion != version || m_normsGeneration != m_statements.generation())) {
            delete m_norms;
            m_norms = nullptr;
        }
        if (!m_norms) {
            m_norms = new NormTableCache;
            m_norms->dataVersion = version;
            m_normsGeneration = m_statements.generation();
        }
        // A missing group or an unreadable table does not stop the run: out->norm tells the
        // caller, and TIDE is written with empty norm values.
        out->norm = LookUpNormValues(
            out->identity.sex, out->identity.age, out->raw, &out->normValues, &out->normGroup, m_norms);
        out->answeredPercent = AnsweredPercent(out->answers);

        QStringList tideFields;
        QVariantList tideValues;
        for (const NormLookup& l : NormLookups()) {
            tideFields << l.field;
            tideValues << out->normValues[size_t(l.txtT)];
        }
        tideFields << Tables::TIDE::Bedoon;
        // Two binds: the blank count for Bedoon, the last field, and then the TIDE rowid.
        tideValues << out->raw.blankCount << rowids[1];
        QSqlQuery* setTide = m_statements.get(UpdateSql(DbFile::ThemeB, Tables::TIDE::name, tideFields), &err);
        if (!run(setTide, tideValues))
            return fail(err);

        static const QStringList slotFields = SlotFields();
        QVariantList percents, sums;
        for (int slot = 1; slot <= 9; ++slot) {
            // Slots count from 1 and this array from 0, so slot 9 is read from element 8.
            percents << out->answeredPercent[size_t(slot - 1)];
            sums << out->raw.sum(slot);
        }
        percents << rowids[2];
        sums << rowids[3];
        if (!run(m_statements.get(UpdateSql(DbFile::ThemeB, Tables::RIDE::name, slotFields), &err), percents))
            return fail(err);
        if (!run(m_statements.get(UpdateSql(DbFile::ThemeB, Tables::SUMIDE::name, slotFields), &err), sums))
            return fail(err);
    }

    if (!t->commit(&err))
        return fail(err);
    // Removes a message left from an earlier call, so that text in *error goes with a failure.
    if (error)
        error->clear();
    return true;
}

// Uses a run for this one call, so statements and norm tables are not kept; for many subjects one
// ScoringRun saves that work.
bool ScoreSubject(const QString& code, ScoringOutcome* out, QString* error)
{
    ScoringRun run;
    return run.ScoreSubject(code, out, error);
}
