#include "services/ScoringRun.h"

#include "data/Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The thirteen IDE result fields, in the order they are written.
struct IdeResult {
    const char* field;
    Scale scale; // Other stands for the three indices below when index is set
    int index; // 0: a mean; 1 GSI, 2 PST, 3 PSDI
};
const IdeResult kIdeResults[] = {
    { "SOM", Scale::SOM, 0 },
    { "OC", Scale::OC, 0 },
    { "INT", Scale::INT, 0 },
    { "DEP", Scale::DEP, 0 },
    { "ANX", Scale::ANX, 0 },
    { "HOS", Scale::HOS, 0 },
    { "PHOB", Scale::PHOB, 0 },
    { "PAR", Scale::PAR, 0 },
    { "PYS", Scale::PYS, 0 },
    { "GSI", Scale::Other, 1 },
    { "PST", Scale::Other, 2 },
    { "PSDI", Scale::Other, 3 },
    { "Other", Scale::Other, 0 },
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
    if (txtT >= 1 && txtT <= 9)
        return r.mean(SlotScale(txtT));
    if (txtT == 10)
        return r.gsi;
    if (txtT == 11)
        return r.pst;
    return r.psdi;
}

QString StoreFailure(const QString& detail)
{
    QString text = QStringLiteral(u"نتايج آزمودني ذخيره نشد؛ اطلاعات قبلي او بدون تغيير ماند.");
    if (!detail.isEmpty())
        text += QStringLiteral("\n") + detail;
    return text;
}
} // namespace

QString UnansweredItemsMessage(const QList<int>& items)
{
    if (items.isEmpty())
        return {};
    return QStringLiteral(u"شما به سوالات زير پاسخ نداده ايد ") + QStringLiteral("\r\n\r\n")
        + UnansweredItemsText(items);
}

QString PstZeroNotice() { return QStringLiteral(u"آزمودني به تمام سوالات پاسخ هيچ داده است، نتيجه معتبر نيست"); }
QString ScoringStoredNotice() { return QStringLiteral(u"اطلاعات با موفقيت محاسبه و ذخيره شد"); }

// One norm table: the key texts and the value columns of every row, in stored order.
struct NormRows {
    bool readable = false;
    QList<QString> raw, count;
    std::array<QList<QString>, 13> values; // by TxtT index
};

struct NormTableCache {
    qint64 dataVersion = -1; // of ThemeB.skn when read: a write by anyone else changes it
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
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid")
                    .arg(Database::qualifiedTable(DbFile::ThemeB, NormTableName(table)))))
        return rows;
    // Columns are taken by name from the row, so a missing one is noticed (a quoted
    // name that is no column would read as its own text).
    const QSqlRecord rec = q.record();
    const int rawColumn = rec.indexOf(QStringLiteral("RAW"));
    const int countColumn = rec.indexOf(QStringLiteral("RAW2"));
    if (rawColumn < 0 || countColumn < 0)
        return rows;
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
    std::array<QString, 13>* values, std::optional<NormTable>* group, QString* notice, NormTableCache* cache)
{
    values->fill(QString());
    *group = ChooseNormGroup(sexText, ageText);
    if (!*group) {
        if (notice)
            *notice = QStringLiteral(u"جنس يا سن آزمودني معتبر نيست؛ نمرات هنجاري محاسبه نشد و خالي ذخيره شد.");
        return NormStatus::NoGroup;
    }
    const NormTable table = **group;

    NormRows fresh;
    const NormRows* rows = nullptr;
    if (cache) {
        std::optional<NormRows>& slot = cache->tables[size_t(table)];
        if (!slot || !slot->readable)
            slot = ReadNormTable(table);
        rows = &*slot;
    } else {
        fresh = ReadNormTable(table);
        rows = &fresh;
    }
    if (!rows->readable) {
        if (notice)
            *notice = QStringLiteral(u"جدول هنجار «%1» در فايل «ThemeB.skn» خوانده نشد؛ نمرات هنجاري خالي ذخيره شد.")
                          .arg(NormTableName(table));
        return NormStatus::Unreadable;
    }

    // The first row whose key matches gives the value; a score between bands has no
    // key and gets no value.
    for (const NormLookup& l : NormLookups()) {
        const size_t slot = size_t(l.txtT);
        std::optional<QString> key;
        if (l.binned)
            key = NormKeyForScoreText(table, ScoreTextFor(raw, l.txtT));
        else
            key = raw.pst;
        if (!key)
            continue;
        const QList<QString>& keys = l.binned ? rows->raw : rows->count;
        const qsizetype at = keys.indexOf(*key);
        if (at >= 0)
            (*values)[slot] = rows->values[slot][at];
    }
    if (notice)
        notice->clear();
    return NormStatus::LookedUp;
}

ScoringRun::ScoringRun(QObject* parent)
    : QObject(parent)
{
}

ScoringRun::~ScoringRun()
{
    qDeleteAll(m_statements);
    delete m_norms;
}

QSqlQuery* ScoringRun::statement(const QString& sql, QString* error)
{
    QSqlDatabase db = Database::connection(error);
    if (!db.isValid())
        return nullptr;
    // A connection opened anew (another folder, a closed file) needs fresh statements.
    if (m_driver.isNull() || db.driver() != m_driver.data()) {
        qDeleteAll(m_statements);
        m_statements.clear();
        delete m_norms;
        m_norms = nullptr;
        m_driver = db.driver();
    }
    if (QSqlQuery* q = m_statements.value(sql))
        return q;
    auto* q = new QSqlQuery(db);
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        if (error)
            *error = q->lastError().text();
        delete q;
        return nullptr;
    }
    m_statements.insert(sql, q);
    return q;
}

namespace {
// The first row of the table whose Code is exactly the code, in stored order.
const QString kFirstRow = QStringLiteral("SELECT rowid%1 FROM %2 WHERE \"Code\" = ? ORDER BY rowid LIMIT 1");

QString FieldList(const QStringList& fields)
{
    QString s;
    for (const QString& f : fields)
        s += u',' + Database::quoted(f);
    return s;
}

QString UpdateSql(DbFile file, const QString& table, const QStringList& fields)
{
    QStringList sets;
    for (const QString& f : fields)
        sets << Database::quoted(f) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
        .arg(Database::qualifiedTable(file, table), sets.join(u','));
}

QStringList AnswerFields()
{
    QStringList f;
    for (int i = 1; i <= 90; ++i)
        f << QString::number(i);
    return f;
}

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
    auto fail = [&](const QString& detail) {
        if (error)
            *error = StoreFailure(detail);
        if (t)
            t->rollback();
        return false;
    };
    auto run = [&](QSqlQuery* q, const QVariantList& binds) {
        if (!q)
            return false;
        for (int i = 0; i < binds.size(); ++i)
            q->bindValue(i, binds[i]);
        if (q->exec())
            return true;
        err = q->lastError().text();
        return false;
    };

    static const QStringList identityFields = { "Code", "FName", "LName", "Sen", "Jens", "Taahol", "Tahsil" };
    QSqlQuery* ide
        = statement(kFirstRow.arg(FieldList(identityFields), Database::qualifiedTable(DbFile::Main, "IDE")), &err);
    if (!run(ide, { code }))
        return fail(err);
    if (code.isEmpty() || !ide->next()) {
        ide->finish();
        if (error)
            *error = QStringLiteral(u"فردي با اين مشخصات وجود ندارد");
        return false;
    }
    out->registered = true;
    const qint64 ideRow = ide->value(0).toLongLong();
    out->identity = { ide->value(1).toString(), ide->value(2).toString(), ide->value(3).toString(),
        ide->value(4).toString(), ide->value(5).toString(), ide->value(6).toString(), ide->value(7).toString() };
    ide->finish();
    const QString storedCode = out->identity.code;

    t.emplace();
    if (!t->isActive())
        return fail(t->error());

    // Missing result rows get the subject's code as IDE holds it (the typed text), so
    // the rows just made are the ones selected.
    const struct {
        DbFile file;
        const char* table;
    } tables[] = { { DbFile::Main, "Answer" }, { DbFile::ThemeB, "TIDE" }, { DbFile::ThemeB, "RIDE" },
        { DbFile::ThemeB, "SUMIDE" } };
    std::array<qint64, 4> rowids {};
    for (size_t k = 0; k < 4; ++k) {
        const QString table = Database::qualifiedTable(tables[k].file, QString::fromLatin1(tables[k].table));
        QSqlQuery* find = statement(kFirstRow.arg(QString(), table), &err);
        if (!run(find, { code }))
            return fail(err);
        if (find->next()) {
            rowids[k] = find->value(0).toLongLong();
            find->finish();
            continue;
        }
        find->finish();
        QSqlQuery* add = statement(QStringLiteral("INSERT INTO %1 (\"Code\") VALUES (?)").arg(table), &err);
        if (!run(add, { storedCode }))
            return fail(err);
        rowids[k] = add->lastInsertId().toLongLong();
        out->createdRows << QString::fromLatin1(tables[k].table);
    }

    static const QStringList answerFields = AnswerFields();
    QSqlQuery* answers
        = statement(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                        .arg(FieldList(answerFields).mid(1), Database::qualifiedTable(DbFile::Main, "Answer")),
            &err);
    if (!run(answers, { rowids[0] }) || !answers->next())
        return fail(err);
    out->answers.reserve(90);
    for (int i = 0; i < 90; ++i)
        out->answers << answers->value(i).toString();
    answers->finish();
    out->raw = ScoreAnswers(out->answers);

    QStringList ideFields;
    QVariantList ideValues;
    for (const IdeResult& f : kIdeResults) {
        ideFields << QString::fromLatin1(f.field);
        ideValues << IdeResultText(out->raw, f).trimmed();
    }
    ideValues << ideRow;
    QSqlQuery* setIde = statement(UpdateSql(DbFile::Main, "IDE", ideFields), &err);
    if (!run(setIde, ideValues))
        return fail(err);
    if (setIde->numRowsAffected() != 1)
        return fail(QStringLiteral("IDE"));

    if (mode == ScoringMode::Full) {
        // The tables are read again whenever the file was changed from outside.
        qint64 version = -1;
        if (QSqlQuery* q = statement(QStringLiteral("PRAGMA themeb.data_version"), &err); q && q->exec() && q->next()) {
            version = q->value(0).toLongLong();
            q->finish();
        }
        if (m_norms && (version < 0 || m_norms->dataVersion != version)) {
            delete m_norms;
            m_norms = nullptr;
        }
        if (!m_norms) {
            m_norms = new NormTableCache;
            m_norms->dataVersion = version;
        }
        out->norm = LookUpNormValues(out->identity.sex, out->identity.age, out->raw, &out->normValues, &out->normGroup,
            &out->normNotice, m_norms);
        out->answeredPercent = AnsweredPercent(out->answers);

        QStringList tideFields;
        QVariantList tideValues;
        for (const NormLookup& l : NormLookups()) {
            tideFields << l.field;
            tideValues << out->normValues[size_t(l.txtT)];
        }
        tideFields << QStringLiteral("Bedoon");
        tideValues << out->raw.blankCount << rowids[1];
        QSqlQuery* setTide = statement(UpdateSql(DbFile::ThemeB, "TIDE", tideFields), &err);
        if (!run(setTide, tideValues))
            return fail(err);

        static const QStringList slotFields = SlotFields();
        QVariantList percents, sums;
        for (int slot = 1; slot <= 9; ++slot) {
            percents << out->answeredPercent[size_t(slot - 1)];
            sums << out->raw.sum(slot);
        }
        percents << rowids[2];
        sums << rowids[3];
        if (!run(statement(UpdateSql(DbFile::ThemeB, "RIDE", slotFields), &err), percents))
            return fail(err);
        if (!run(statement(UpdateSql(DbFile::ThemeB, "SUMIDE", slotFields), &err), sums))
            return fail(err);
    }

    if (!t->commit(&err))
        return fail(err);
    if (error)
        error->clear();
    return true;
}

bool ScoreSubject(const QString& code, ScoringOutcome* out, QString* error)
{
    ScoringRun run;
    return run.ScoreSubject(code, out, error);
}
