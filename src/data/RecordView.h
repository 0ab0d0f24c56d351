#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "data/Database.h"

// A window's view of one table: a snapshot of the rows at its last opening, with
// at most one filter (exact text equality), an optional sort, a current row and at
// most one pending change. Rows are read lazily so that a table of many subjects
// opens at once; a row committed elsewhere appears only after Refresh.
class RecordView : public QObject {
    Q_OBJECT
public:
    RecordView(DbFile file, const QString& table, QObject* parent = nullptr);

    DbFile file() const { return m_file; }
    QString table() const { return m_table; }

    // Narrows the rows at opening to one key value (passed as a parameter).
    void setOpenRestriction(const QString& field, const QString& value);

    // Opens or re-reads: drops filter, sort and any pending change; first row current.
    bool Refresh();
    bool isOpen() const { return m_open; }

    int RecordCount() const;
    // The highest rowid of the table at opening (0 for an empty table): never below
    // the number of rows then, and cheap to know.
    qint64 highestRowid() const { return m_watermark; }
    // RecordCount() != 0, without counting a large table.
    bool holdsRow() const;
    bool hasCurrent() const { return m_newPending || m_currentRowid >= 0; }
    bool isNewRow() const { return m_newPending; }
    int currentIndex()
    {
        locateCurrent();
        return m_index;
    }

    void Filter(const QString& field, const QString& value);
    void Sort(const QString& field);
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool MoveTo(int index);

    void AddNew();
    QString value(const QString& field) const;
    // Field names are matched without regard to case; an unknown name does nothing.
    void setValue(const QString& field, const QString& text);
    bool hasPendingChange() const { return m_newPending || !m_pending.isEmpty(); }
    // A pending value that differs from the row as read (a box that re-set its own
    // text is no change).
    bool hasChangedValues() const;
    // Writes the pending change of the current row. False (with lastError) when the
    // row could not be written; the pending change is then kept.
    bool CommitRecord();
    // Drops the pending change without re-reading.
    void CancelUpdate();
    bool Delete();

    QStringList fieldNames() const { return m_columns; }
    QString canonicalField(const QString& name) const;
    QString lastError() const { return m_error; }

signals:
    // The current row changed (move, filter, refresh, add); bound boxes re-show it.
    void currentChanged();
    // One field of the current row was set through setValue.
    void valueChanged(const QString& field);

private:
    int keyColumn() const;
    QString rowGuard(const QList<int>& changed, QVariantList* binds) const;
    QString whereClause() const;
    void bindWhere(class QSqlQuery& q) const;
    QString orderClause(bool descending = false) const;
    void invalidate();
    void ensureRows() const;
    void locateCurrent();
    void setCurrent(qint64 rowid, int index);
    void loadCurrent();
    bool readColumns();
    int columnIndex(const QString& name) const;

    DbFile m_file;
    QString m_table;
    QString m_restrictField, m_restrictValue;
    bool m_open = false;
    QStringList m_columns;
    qint64 m_watermark = 0;
    QVector<qint64> m_extra; // rows this view added since its opening
    QString m_filterField, m_filterValue;
    bool m_filtered = false;
    QString m_sortField;

    mutable bool m_rowsKnown = false;
    mutable QVector<qint64> m_rows;
    mutable int m_count = -1;

    qint64 m_currentRowid = -1;
    int m_index = -1;
    QVector<QString> m_values;
    QHash<int, QString> m_pending;
    bool m_newPending = false;
    QString m_error;
};
