/*
 * Serves one table to a window as a fixed set of rowids, with a single row loaded at a time.
 * Refresh has to succeed first: it reads the column names, notes the highest rowid and lands on
 * the first row. Queries over the view's rows are put together from whereClause, orderClause and
 * bindWhere; the rowid list and the count are caches filled on demand and dropped by invalidate.
 * Moves go through setCurrent, which loads m_values, while edits gather in m_pending by column
 * index until CommitRecord writes them or a move or CancelUpdate drops them.
 */
#include "data/RecordView.h"

#include "core/BidiText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

RecordView::RecordView(DbFile file, const QString& table, QObject* parent)
    : QObject(parent)
    , m_file(file)
    , m_table(table)
{
}

// Only stores the pair, leaving cached rows and count alone, so it belongs before Refresh. An
// empty field name means no restriction.
void RecordView::setOpenRestriction(const QString& field, const QString& value)
{
    m_restrictField = field;
    m_restrictValue = value;
}

// The order read here fixes the column indexes that m_values and m_pending rely on, so pending
// edits must not outlive a re-read; Refresh clears them first.
bool RecordView::readColumns()
{
    QSqlDatabase db = Database::connection(&m_error);
    if (!db.isValid())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"));
    q.addBindValue(m_table);
    q.addBindValue(DbSchemaName(m_file));
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    m_columns.clear();
    while (q.next())
        m_columns << q.value(0).toString();
    // SQLite answers a table-info query for an unknown table with no rows rather than an error, so
    // an empty list is the sign that the table is missing.
    if (m_columns.isEmpty()) {
        m_error = QString::fromUtf16(u"جدول \u00AB%1\u00BB در فايل بانک اطلاعاتي \u00AB%2\u00BB پيدا نشد.")
                      .arg(BidiText::ltr(m_table), BidiText::ltr(DbFileName(m_file)));
        return false;
    }
    return true;
}

int RecordView::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives the table's own spelling of a name, or an empty string when there is no such column;
// callers use the empty result as the test for an unknown field.
QString RecordView::canonicalField(const QString& name) const
{
    const int i = columnIndex(name);
    return i < 0 ? QString() : m_columns[i];
}

// All state of the former opening goes before the first step that can fail, so a failed Refresh
// leaves a closed view without a row. The signal is sent on failure too, letting bound boxes clear
// themselves.
bool RecordView::Refresh()
{
    m_open = false;
    m_pending.clear();
    m_newPending = false;
    m_filtered = false;
    m_sortField.clear();
    m_extra.clear();
    m_error.clear();
    m_currentRowid = -1;
    m_index = -1;
    m_values.clear();
    invalidate();
    if (!readColumns()) {
        emit currentChanged();
        return false;
    }
    QSqlQuery q(Database::connection());
    if (!q.exec(QStringLiteral("SELECT max(rowid) FROM %1").arg(Database::qualifiedTable(m_file, m_table)))) {
        m_error = q.lastError().text();
        emit currentChanged();
        return false;
    }
    // On an empty table max(rowid) still returns one row, holding NULL, which converts to 0.
    m_watermark = q.next() ? q.value(0).toLongLong() : 0;
    m_open = true;
    MoveFirst();
    return true;
}

// The watermark keeps out rows that others add later, while m_extra lets this view's own additions
// in. With a watermark of 40, a row 41 from another window and a row 42 added here, the condition
// is (rowid <= ? OR rowid = 42) with 40 bound, so 41 stays hidden. The parentheses keep the OR
// from escaping the restriction and filter that follow.
QString RecordView::whereClause() const
{
    QString w = QStringLiteral("(rowid <= ?");
    for (qint64 r : m_extra)
        w += QStringLiteral(" OR rowid = ") + QString::number(r);
    w += u')';
    if (!m_restrictField.isEmpty())
        w += QStringLiteral(" AND ")
            + Database::quoted(
                canonicalField(m_restrictField).isEmpty() ? m_restrictField : canonicalField(m_restrictField))
            + QStringLiteral(" = ?");
    if (m_filtered)
        w += QStringLiteral(" AND ") + Database::quoted(canonicalField(m_filterField)) + QStringLiteral(" = ?");
    return w;
}

// Binding is by position: watermark, restriction, filter, exactly as whereClause places its marks.
// A condition added there needs its value here at the same place.
void RecordView::bindWhere(QSqlQuery& q) const
{
    q.addBindValue(m_watermark);
    if (!m_restrictField.isEmpty())
        q.addBindValue(m_restrictValue);
    if (m_filtered)
        q.addBindValue(m_filterValue);
}

// The rowid breaks ties between equal sort values, making the order total. Both parts turn round
// together, so the first row of the descending order is the last row of the ascending one, which
// MoveLast relies on. The coalesce sorts NULL together with empty text.
QString RecordView::orderClause(bool descending) const
{
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    QString o = QStringLiteral(" ORDER BY ");
    if (!m_sortField.isEmpty())
        o += QStringLiteral("coalesce(%1, '')").arg(Database::quoted(m_sortField)) + dir + QStringLiteral(", ");
    return o + QStringLiteral("rowid") + dir;
}

// Needed after whatever alters the row set or its order. The current row and its index are not
// touched.
void RecordView::invalidate()
{
    m_rowsKnown = false;
    m_rows.clear();
    m_count = -1;
}

// Reads rowids only, never the fields, and does so once until the next invalidate. The count comes
// along free, sparing RecordCount its own query.
void RecordView::ensureRows() const
{
    if (m_rowsKnown || !m_open)
        return;
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2%3")
                  .arg(Database::qualifiedTable(m_file, m_table), whereClause(), orderClause()));
    bindWhere(q);
    m_rows.clear();
    if (q.exec())
        while (q.next())
            m_rows << q.value(0).toLongLong();
    m_rowsKnown = true;
    m_count = m_rows.size();
}

int RecordView::RecordCount() const
{
    if (!m_open)
        return 0;
    // A count of -1 means not yet known. The pending new row is added outside the cache: with 40
    // stored rows the result is 41 during AddNew and 40 again after a cancel.
    if (m_count < 0) {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                      .arg(Database::qualifiedTable(m_file, m_table), whereClause()));
        bindWhere(q);
        m_count = (q.exec() && q.next()) ? q.value(0).toInt() : 0;
    }
    return m_count + (m_newPending ? 1 : 0);
}

// Tries the cheap answers first: a current row, then a known count. Only then does it query, and
// LIMIT 1 lets SQLite stop at the first match.
bool RecordView::holdsRow() const
{
    if (!m_open)
        return false;
    if (m_newPending || m_currentRowid >= 0)
        return true;
    if (m_count >= 0)
        return m_count > 0;
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                  .arg(Database::qualifiedTable(m_file, m_table), whereClause()));
    bindWhere(q);
    return q.exec() && q.next();
}

// The common end of every move. Uncommitted edits and an unsaved new row are dropped here without
// a question, so a caller who wants them kept must commit before moving. Values are loaded before
// the signal because listeners read them at once.
void RecordView::setCurrent(qint64 rowid, int index)
{
    m_pending.clear();
    m_newPending = false;
    m_currentRowid = rowid;
    m_index = rowid >= 0 ? index : -1;
    loadCurrent();
    emit currentChanged();
}

// Starts from empty strings for every column, so a row that can no longer be read shows as blank
// instead of keeping the former row's text.
void RecordView::loadCurrent()
{
    m_values = QVector<QString>(m_columns.size());
    if (m_currentRowid < 0)
        return;
    // The columns named in the view's order: values are read by position, without
    // looking each name up in the result.
    QStringList cols;
    for (const QString& c : std::as_const(m_columns))
        cols << Database::quoted(c);
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                  .arg(cols.join(u','), Database::qualifiedTable(m_file, m_table)));
    q.addBindValue(m_currentRowid);
    if (q.exec() && q.next()) {
        for (int i = 0; i < m_columns.size(); ++i)
            m_values[i] = q.value(i).toString();
    }
}

void RecordView::MoveFirst()
{
    if (!m_open)
        return;
    // Uses the rowid list if it has been read already; otherwise fetches one rowid, so opening a
    // large table does not load the list.
    if (m_rowsKnown) {
        setCurrent(m_rows.isEmpty() ? -1 : m_rows.first(), 0);
        return;
    }
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2%3 LIMIT 1")
                  .arg(Database::qualifiedTable(m_file, m_table), whereClause(), orderClause()));
    bindWhere(q);
    setCurrent((q.exec() && q.next()) ? q.value(0).toLongLong() : -1, 0);
}

void RecordView::MoveLast()
{
    if (!m_open)
        return;
    if (m_rowsKnown) {
        setCurrent(m_rows.isEmpty() ? -1 : m_rows.last(), int(m_rows.size()) - 1);
        return;
    }
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2%3 LIMIT 1")
                  .arg(Database::qualifiedTable(m_file, m_table), whereClause(), orderClause(true)));
    bindWhere(q);
    const qint64 rowid = (q.exec() && q.next()) ? q.value(0).toLongLong() : -1;
    // Its place among the rows is found when asked for: counting them would read them all.
    setCurrent(rowid, 0);
    // An index of -2 stands for a current row whose place is not known yet; locateCurrent resolves
    // it.
    if (rowid >= 0)
        m_index = -2;
}

bool RecordView::MoveTo(int index)
{
    ensureRows();
    if (index < 0 || index >= m_rows.size())
        return false;
    setCurrent(m_rows[index], index);
    return true;
}

// Turns the two markers into real positions. A pending new row (-3) gets the place after the last
// row: with 40 rows it is 40, so MovePrevious goes to index 39. A row that the filter excludes is
// not found and gets -1.
void RecordView::locateCurrent()
{
    ensureRows();
    if (m_index == -2)
        m_index = int(m_rows.indexOf(m_currentRowid));
    else if (m_index == -3)
        m_index = int(m_rows.size());
}

void RecordView::MoveNext()
{
    locateCurrent();
    if (m_index + 1 < m_rows.size())
        setCurrent(m_rows[m_index + 1], m_index + 1);
    else
        setCurrent(-1, -1); // past the end: no current row
}

void RecordView::MovePrevious()
{
    locateCurrent();
    if (m_index - 1 >= 0)
        setCurrent(m_rows[m_index - 1], m_index - 1);
    else
        setCurrent(-1, -1);
}

// A second call replaces the first filter, while the sort stays. An unknown field only sets the
// error and leaves rows and current row as they were.
void RecordView::Filter(const QString& field, const QString& value)
{
    if (!m_open)
        return;
    if (canonicalField(field).isEmpty()) {
        m_error = QString::fromUtf16(u"فيلد %1 در جدول نيست.").arg(BidiText::ltr(field));
        return;
    }
    m_filtered = true;
    m_filterField = field;
    m_filterValue = value;
    invalidate();
    MoveFirst();
}

void RecordView::Sort(const QString& field)
{
    if (!m_open)
        return;
    // An unknown or empty field gives an empty sort field, which returns the view to plain rowid
    // order.
    m_sortField = canonicalField(field);
    invalidate();
    MoveFirst();
}

void RecordView::AddNew()
{
    if (!m_open)
        return;
    m_pending.clear();
    m_newPending = true;
    // Nothing is written yet: the new row exists only as m_newPending with blank values until
    // CommitRecord inserts it.
    m_currentRowid = -1;
    m_values = QVector<QString>(m_columns.size());
    // After the last row; its place is found when asked for, since counting the
    // rows of a large table is what a registration must not wait for.
    m_index = -3;
    emit currentChanged();
}

QString RecordView::value(const QString& field) const
{
    const int i = columnIndex(field);
    if (i < 0 || !hasCurrent())
        return {};
    // Pending text hides the text as read, so callers see their own edits before the commit.
    const auto it = m_pending.constFind(i);
    if (it != m_pending.constEnd())
        return *it;
    return i < m_values.size() ? m_values[i] : QString();
}

void RecordView::setValue(const QString& field, const QString& text)
{
    const int i = columnIndex(field);
    if (i < 0 || !hasCurrent())
        return;
    // The comparison must come before the insert, since value() would then return the new text.
    // The entry is stored even when equal, so hasPendingChange can be true while hasChangedValues
    // is false. The signal follows the insert so that listeners read the new text.
    const bool changed = value(field) != text;
    m_pending.insert(i, text);
    if (changed)
        emit valueChanged(m_columns[i]);
}

bool RecordView::hasChangedValues() const
{
    if (m_newPending)
        return true;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        if (it.key() >= m_values.size() || m_values[it.key()] != it.value())
            return true;
    return false;
}

// For a new row MoveFirst reloads and sends the signal itself. For an existing row m_values still
// holds the text as read, so clearing the edits restores it.
void RecordView::CancelUpdate()
{
    if (m_newPending) {
        m_newPending = false;
        MoveFirst();
        return;
    }
    m_pending.clear();
    emit currentChanged();
}

// Code is preferred to ID; -1 means the table has neither, and rowGuard then falls back on the
// changed fields.
int RecordView::keyColumn() const
{
    const int code = columnIndex(QStringLiteral("Code"));
    return code >= 0 ? code : columnIndex(QStringLiteral("ID"));
}

QString RecordView::rowGuard(const QList<int>& changed, QVariantList* binds) const
{
    // SQLite hands a deleted row's rowid to a later row: the row is matched by its
    // key as read too (or, in a table without one, the changed fields as read), so
    // a write never lands in a row this view did not read.
    QString w = QStringLiteral("rowid = ?");
    binds->append(m_currentRowid);
    QList<int> checked;
    if (const int key = keyColumn(); key >= 0)
        checked << key;
    else
        checked = changed;
    // The comparison uses m_values, not the pending text, so an edit of the key itself still finds
    // the old row. NULL was read as empty text, hence the coalesce. The binds are appended in the
    // order of their marks, rowid first.
    for (int i : std::as_const(checked)) {
        w += QStringLiteral(" AND coalesce(%1, '') = ?").arg(Database::quoted(m_columns[i]));
        binds->append(i < m_values.size() ? m_values[i] : QString());
    }
    return w;
}

bool RecordView::CommitRecord()
{
    m_error.clear();
    if (!m_open) {
        m_error = QString::fromUtf16(u"جدول باز نشده است.");
        return false;
    }
    // With nothing pending the commit succeeds without touching the database.
    if (!hasPendingChange())
        return true;
    QSqlDatabase db = Database::connection(&m_error);
    if (!db.isValid())
        return false;
    const QString table = Database::qualifiedTable(m_file, m_table);
    QSqlQuery q(db);
    if (m_newPending) {
        QStringList cols, marks;
        for (int i = 0; i < m_columns.size(); ++i) {
            cols << Database::quoted(m_columns[i]);
            marks << QStringLiteral("?");
        }
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')));
        for (int i = 0; i < m_columns.size(); ++i)
            q.addBindValue(m_pending.value(i, QString()));
        if (!q.exec()) {
            m_error = q.lastError().text();
            return false;
        }
        const qint64 rowid = q.lastInsertId().toLongLong();
        // The new rowid normally lies above the watermark, so without this entry the view would
        // not show its own row.
        m_extra << rowid;
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            m_values[it.key()] = it.value();
        for (int i = 0; i < m_values.size(); ++i)
            if (!m_pending.contains(i))
                m_values[i] = QString();
        m_pending.clear();
        m_newPending = false;
        m_currentRowid = rowid;
        invalidate();
        m_index = -2; // found on the next step through the rows
        return true;
    }
    if (m_currentRowid < 0) {
        m_error = QString::fromUtf16(u"رديفي انتخاب نشده است.");
        return false;
    }
    QStringList sets;
    // A QHash has no fixed key order, so one sorted list drives both the SET marks and their
    // values. With columns 3 and 1 pending and a Code column, the binds are the new text of 1,
    // that of 3, the rowid, then Code as read.
    QList<int> keys = m_pending.keys();
    std::sort(keys.begin(), keys.end());
    for (int i : keys)
        sets << Database::quoted(m_columns[i]) + QStringLiteral(" = ?");
    QVariantList guardValues;
    const QString guard = rowGuard(keys, &guardValues);
    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(u','), guard));
    for (int i : keys)
        q.addBindValue(m_pending.value(i));
    for (const QVariant& v : std::as_const(guardValues))
        q.addBindValue(v);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    // No row affected means the guard did not match: the row was deleted or its key changed since
    // it was read. The edits stay pending.
    if (q.numRowsAffected() != 1) {
        m_error = QString::fromUtf16(u"اين رديف ديگر در جدول نيست.");
        return false;
    }
    // The written text becomes the text as read, which the next guard compares with; after a key
    // edit the old key would match nothing.
    for (int i : keys)
        m_values[i] = m_pending.value(i);
    m_pending.clear();
    // A changed key field can move the row out of the filter; the view keeps
    // showing it until the next filter or refresh, as before.
    return true;
}

bool RecordView::Delete()
{
    m_error.clear();
    // A new row was never stored, so deleting it is just a cancel, and the view returns to the
    // first row.
    if (m_newPending) {
        CancelUpdate();
        return true;
    }
    if (m_currentRowid < 0) {
        m_error = QString::fromUtf16(u"رديفي انتخاب نشده است.");
        return false;
    }
    QSqlQuery q(Database::connection());
    QVariantList guardValues;
    const QString guard = rowGuard({}, &guardValues);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(Database::qualifiedTable(m_file, m_table), guard));
    for (const QVariant& v : std::as_const(guardValues))
        q.addBindValue(v);
    if (!q.exec() || q.numRowsAffected() != 1) {
        // A guard that matches nothing is not an SQL error and leaves the text empty, so a message
        // is supplied for that case.
        m_error = q.lastError().text();
        if (m_error.isEmpty())
            m_error = QString::fromUtf16(u"اين رديف ديگر در جدول نيست.");
        return false;
    }
    m_pending.clear();
    // The deleted row stays current but empty until the view moves.
    invalidate();
    // Without a rowid hasCurrent() is false: value() returns empty text and setValue() is ignored
    // until the next move or AddNew.
    m_currentRowid = -1;
    m_values = QVector<QString>(m_columns.size());
    emit currentChanged();
    return true;
}
