#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

#include "data/SubjectStore.h"

// The subjects as the subject file lists them (code, first name, surname, group),
// in Code order. Only the order of the rows is read when the list opens; the texts
// are read a page at a time as the view shows them, so a list of 100,000 subjects
// opens at once.
class SubjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CodeColumn, FirstNameColumn, LastNameColumn, GroupColumn, ColumnCount };

    explicit SubjectListModel(QObject* parent = nullptr);

    // Reads the list anew: every subject, or those whose field is exactly the text.
    bool select(SubjectSearch by, const QString& text, QString* error);
    // Shows rows already listed (another model's), without reading the order again.
    void setRows(const QVector<qint64>& rowids);
    const QVector<qint64>& rowids() const { return m_rowids; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int PageSize = 128;

private:
    const SubjectListEntry* entry(int row) const;

    mutable SubjectStore m_store;
    QVector<qint64> m_rowids;
    mutable QHash<int, QVector<SubjectListEntry>> m_pages;
};
