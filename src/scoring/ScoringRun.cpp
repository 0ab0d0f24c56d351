/*
 * Scores one person's stored answers and writes the results back to the main and ThemeB database
 * files. ScoreSubject() finds the person in IDE, makes the result rows that are missing, passes
 * the 90 answers to ScoreAnswers() and stores what comes back; in full mode it also fetches norm
 * values through LookUpNormValues() and stores those with the percentages and sums. The writes lie
 * between the start of one Transaction and its commit, and a failure on the way rolls back and
 * refreshes the views. The five record views are shared by all calls on one ScoringRun.
 */
#include "ScoringRun.h"

#include "Database.h"
#include "RecordView.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
const QString kCode = QStringLiteral("Code");

// The thirteen IDE result fields, in the order they are written.
struct IdeResult {
    const char* field;
    Scale scale; // Other stands for the three indices below when index is set
    int index;   // 0: a mean; 1 GSI, 2 PST, 3 PSDI
};
// The rows with an index from 1 to 3 ignore their scale. The last row has index 0, so it stores
// the mean of Scale::Other like any other scale.
const IdeResult kIdeResults[] = {
    {"SOM", Scale::SOM, 0}, {"OC", Scale::OC, 0},     {"INT", Scale::INT, 0},   {"DEP", Scale::DEP, 0},
    {"ANX", Scale::ANX, 0}, {"HOS", Scale::HOS, 0},   {"PHOB", Scale::PHOB, 0}, {"PAR", Scale::PAR, 0},
    {"PYS", Scale::PYS, 0}, {"GSI", Scale::Other, 1}, {"PST", Scale::Other, 2}, {"PSDI", Scale::Other, 3},
    {"Other", Scale::Other, 0},
};

// Index 0 falls to the default branch and gives the mean of the row's scale.
QString IdeResultText(const RawResults& r, const IdeResult& f)
{
    switch (f.index) {
    case 1: return r.gsi;
    case 2: return r.pst;
    case 3: return r.psdi;
    default: return r.mean(f.scale);
    }
}

// The score text each TxtT slot is looked up from.
QString ScoreTextFor(const RawResults& r, int txtT)
{
    // Slots 1 to 9 are scale means, 10 is GSI and 11 is PST; any other number gives PSDI.
    if (txtT >= 1 && txtT <= 9) return r.mean(SlotScale(txtT));
    if (txtT == 10) return r.gsi;
    if (txtT == 11) return r.pst;
    return r.psdi;
}

// The first line says that the results were not stored and the earlier data is unchanged; the
// detail, if there is one, follows on a second line.
QString StoreFailure(const QString& detail)
{
    QString text = QStringLiteral(u"نتايج آزمودني ذخيره نشد؛ اطلاعات قبلي او بدون تغيير ماند.");
    if (!detail.isEmpty()) text += QStringLiteral("\n") + detail;
    return text;
}
} // namespace

// An empty list gives an empty string, so the caller can test the text itself for whether there is
// anything to say.
QString UnansweredItemsMessage(const QList<int>& items)
{
    if (items.isEmpty()) return {};
    return QStringLiteral(u"شما به سوالات زير پاسخ نداده ايد ") + QStringLiteral("\r\n\r\n") + UnansweredItemsText(items);
}

QString PstZeroNotice() { return QStringLiteral(u"آزمودني به تمام سوالات پاسخ هيچ داده است، نتيجه معتبر نيست"); }
QString ScoringStoredNotice() { return QStringLiteral(u"اطلاعات با موفقيت محاسبه و ذخيره شد"); }

// Fills one value per TxtT slot from the norm table chosen by sex and age. Anything without a
// match stays an empty string. The two failing returns come before a value is filled, so the
// caller gets either a finished lookup or only blanks, with the status and notice telling which.
NormStatus LookUpNormValues(const QString& sexText, const QString& ageText, const RawResults& raw,
                            std::array<QString, 13>* values, std::optional<NormTable>* group, QString* notice)
{
    // Cleared first, so values of an earlier call cannot survive an early return.
    values->fill(QString());
    *group = ChooseNormGroup(sexText, ageText);
    if (!*group) {
        if (notice)
            *notice = QStringLiteral(u"جنس يا سن آزمودني معتبر نيست؛ نمرات هنجاري محاسبه نشد و خالي ذخيره شد.");
        return NormStatus::NoGroup;
    }
    const NormTable table = **group;

    // The key of every binned lookup; a score between bands has none and gets no value.
    std::array<std::optional<QString>, 13> keys;
    QStringList wanted;
    for (const NormLookup& l : NormLookups()) {
        if (!l.binned) continue;
        // The slot number is the index into all the arrays here, so it must stay below 13.
        keys[size_t(l.txtT)] = NormKeyForScoreText(table, ScoreTextFor(raw, l.txtT));
        // Scales that fall in the same band share one key, which is asked for once; the row it
        // finds then serves each of those slots.
        if (keys[size_t(l.txtT)] && !wanted.contains(*keys[size_t(l.txtT)])) wanted << *keys[size_t(l.txtT)];
    }
    const QString pstKey = raw.pst;

    // Only the rows that can answer: the binned keys and the PST count, first match wins.
    // Columns are taken by name from the row, so a missing one is noticed (a quoted
    // name that is no column would read as its own text).
    QString marks;
    // One placeholder per key: three keys give "?,?,?".
    for (int i = 0; i < wanted.size(); ++i) marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    // When no score has a band the RAW condition is dropped, and the PST count alone selects rows.
    const QString where = wanted.isEmpty() ? QStringLiteral("\"RAW2\" = ?")
                                           : QStringLiteral("\"RAW\" IN (%1) OR \"RAW2\" = ?").arg(marks);
    QString dbError;
    QSqlDatabase db = Database::connection(&dbError);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = db.isValid() &&
              q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY rowid")
                            .arg(Database::qualifiedTable(DbFile::ThemeB, NormTableName(table)), where));
    if (ok) {
        // Bound by position: the keys fill the IN list, so they must go before the PST count.
        for (const QString& k : wanted) q.addBindValue(k);
        q.addBindValue(pstKey);
        ok = q.exec();
    }
    std::array<int, 13> column{};
    int rawColumn = -1, countColumn = -1;
    if (ok) {
        const QSqlRecord rec = q.record();
        rawColumn = rec.indexOf(QStringLiteral("RAW"));
        countColumn = rec.indexOf(QStringLiteral("RAW2"));
        ok = rawColumn >= 0 && countColumn >= 0;
        // One missing column makes the whole table count as unreadable, so no slot is filled from
        // a table of the wrong shape. It also keeps a column number of -1 from reaching the
        // reading loop.
        for (const NormLookup& l : NormLookups()) {
            column[size_t(l.txtT)] = rec.indexOf(l.normColumn);
            ok = ok && column[size_t(l.txtT)] >= 0;
        }
    }
    if (!ok) {
        if (notice)
            *notice = QStringLiteral(u"جدول هنجار «%1» در فايل «ThemeB.skn» خوانده نشد؛ نمرات هنجاري خالي ذخيره شد.")
                          .arg(NormTableName(table));
        return NormStatus::Unreadable;
    }

    // Marks the slots already answered. The value itself cannot tell, because the first matching
    // row may hold an empty one, and a later row must not replace it.
    std::array<bool, 13> found{};
    while (q.next()) {
        const QString rawKey = q.value(rawColumn).toString();
        const QString rawCount = q.value(countColumn).toString();
        for (const NormLookup& l : NormLookups()) {
            const size_t slot = size_t(l.txtT);
            // A binned slot compares its band key with RAW; the others compare the PST text with
            // RAW2. One row can answer slots of both sorts.
            const bool match = l.binned ? (keys[slot] && *keys[slot] == rawKey) : rawCount == pstKey;
            if (match && !found[slot]) {
                (*values)[slot] = q.value(column[slot]).toString();
                found[slot] = true;
            }
        }
    }
    // An empty notice means the table was read; single slots may still be empty for want of a
    // matching row.
    if (notice) notice->clear();
    return NormStatus::LookedUp;
}

// IDE and Answer belong to the main file and the other three to ThemeB, so one scoring can write
// to both.
ScoringRun::ScoringRun(QObject* parent)
    : QObject(parent),
      m_ide(new RecordView(DbFile::Main, QStringLiteral("IDE"), this)),
      m_answer(new RecordView(DbFile::Main, QStringLiteral("Answer"), this)),
      m_tide(new RecordView(DbFile::ThemeB, QStringLiteral("TIDE"), this)),
      m_ride(new RecordView(DbFile::ThemeB, QStringLiteral("RIDE"), this)),
      m_sumide(new RecordView(DbFile::ThemeB, QStringLiteral("SUMIDE"), this))
{
}

bool ScoringRun::open(RecordView* view, QString* error)
{
    // A view that is already open is not read again here; select() decides when a fresh read is
    // needed.
    if (view->isOpen()) return true;
    if (view->Refresh()) return true;
    if (error) *error = view->lastError();
    return false;
}

// The view on the rows of exactly this code. The view keeps its snapshot between
// subjects; a code it does not hold is looked for again in a fresh read, so rows
// written since are found.
bool ScoringRun::select(RecordView* view, const QString& code, QString* error)
{
    if (!open(view, error)) return false;
    view->Filter(kCode, code);
    if (view->hasCurrent()) return true;
    if (!view->Refresh()) {
        if (error) *error = view->lastError();
        return false;
    }
    view->Filter(kCode, code);
    // False with the error text untouched means that the code has no row; a failed read sets the
    // text. ScoreSubject() relies on this difference, so it must hand in an empty string.
    return view->hasCurrent();
}

// After a rollback the views may believe in rows that were never stored.
void ScoringRun::reset()
{
    for (RecordView* v : {m_ide, m_answer, m_tide, m_ride, m_sumide}) v->Refresh();
}

// Returns true only after the commit. The outcome is filled step by step, so after a failure it
// can hold values that were not stored; the return value has to be checked first.
bool ScoringRun::ScoreSubject(const QString& code, ScoringOutcome* out, QString* error, ScoringMode mode)
{
    *out = ScoringOutcome();
    out->code = code;
    QString err;
    std::optional<Transaction> t;
    // The common way out of a failure. The rollback comes before reset(), so that the refreshed
    // views read the restored rows and not the ones being undone.
    auto fail = [&](const QString& detail) {
        if (error) *error = StoreFailure(detail);
        if (t) t->rollback();
        reset();
        return false;
    };

    // An empty error text here means that nobody has this code. That is reported with its own
    // message and returns before a transaction is opened, so there is nothing to roll back.
    if (code.isEmpty() || !select(m_ide, code, &err)) {
        if (!err.isEmpty()) return fail(err);
        if (error) *error = QStringLiteral(u"فردي با اين مشخصات وجود ندارد");
        return false;
    }
    out->registered = true;
    const QString storedCode = m_ide->value(kCode);
    out->identity = {storedCode,
                     m_ide->value(QStringLiteral("FName")),
                     m_ide->value(QStringLiteral("LName")),
                     m_ide->value(QStringLiteral("Sen")),
                     m_ide->value(QStringLiteral("Jens")),
                     m_ide->value(QStringLiteral("Taahol")),
                     m_ide->value(QStringLiteral("Tahsil"))};

    t.emplace();
    if (!t->isActive()) return fail(t->error());

    // Missing result rows get the subject's code as IDE holds it (the typed text), so
    // the rows just made are the ones selected below.
    const struct {
        RecordView* view;
        const char* table;
    } rows[] = {{m_answer, "Answer"}, {m_tide, "TIDE"}, {m_ride, "RIDE"}, {m_sumide, "SUMIDE"}};
    for (const auto& r : rows) {
        // Cleared for each table, so that a text found after select() comes from this table's
        // read.
        err.clear();
        if (select(r.view, code, &err)) continue;
        if (!err.isEmpty()) return fail(err);
        r.view->AddNew();
        r.view->setValue(kCode, storedCode);
        if (!r.view->CommitRecord()) return fail(r.view->lastError());
        // Selected again so that the view stands on the new row when the values are set further
        // down. If the row is not found the failure message carries no detail.
        if (!select(r.view, code, &err)) return fail(err);
        out->createdRows << QString::fromLatin1(r.table);
    }

    out->answers.reserve(90);
    // The columns of Answer are named "1" to "90", so item 1 lands at list index 0.
    for (int item = 1; item <= 90; ++item) out->answers << m_answer->value(QString::number(item));
    out->raw = ScoreAnswers(out->answers);

    // Written in every mode; a run that is not full stops after these fields and leaves the values
    // in TIDE, RIDE and SUMIDE as they are.
    for (const IdeResult& f : kIdeResults)
        m_ide->setValue(QString::fromLatin1(f.field), IdeResultText(out->raw, f).trimmed());
    if (!m_ide->CommitRecord()) return fail(m_ide->lastError());

    if (mode == ScoringMode::Full) {
        // The status is kept in the outcome but does not stop the scoring: without a norm group or
        // a readable table the other results are still stored.
        out->norm = LookUpNormValues(out->identity.sex, out->identity.age, out->raw, &out->normValues,
                                     &out->normGroup, &out->normNotice);
        out->answeredPercent = AnsweredPercent(out->answers);

        // Every norm field is written, blanks included, so values from an earlier scoring do not
        // remain beside new results.
        for (const NormLookup& l : NormLookups()) m_tide->setValue(l.field, out->normValues[size_t(l.txtT)]);
        m_tide->setValue(QStringLiteral("Bedoon"), out->raw.blankCount);
        if (!m_tide->CommitRecord()) return fail(m_tide->lastError());

        for (int slot = 1; slot <= 9; ++slot) {
            const QString field = ScoringKeyOf(SlotScale(slot)).code;
            // The percentages are indexed from 0 but sum() takes the slot number, so slot 1 reads
            // percentage 0 and sum 1.
            m_ride->setValue(field, out->answeredPercent[size_t(slot - 1)]);
            m_sumide->setValue(field, out->raw.sum(slot));
        }
        if (!m_ride->CommitRecord()) return fail(m_ride->lastError());
        if (!m_sumide->CommitRecord()) return fail(m_sumide->lastError());
    }

    if (!t->commit(&err)) return fail(err);
    if (error) error->clear();
    return true;
}

// For a single subject: the run and its views live only for this call, so nothing read for one
// subject is reused for the next.
bool ScoreSubject(const QString& code, ScoringOutcome* out, QString* error)
{
    ScoringRun run;
    return run.ScoreSubject(code, out, error);
}
