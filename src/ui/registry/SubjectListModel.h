#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QVector>

#include "data/SubjectStore.h"

// The subjects as the subject file lists them (code, first name, surname, group),
// in Code order. The whole list is read a page at a time as the view scrolls to
// it (fetchMore), so it opens at once however many subjects there are. A search
// reads the order of its matches once (the search scans the table anyway) and
// their texts a page at a time as the view shows them.
class SubjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CodeColumn, FirstNameColumn, LastNameColumn, GroupColumn, ColumnCount };

    explicit SubjectListModel(QObject* parent = nullptr);

    // Reads the list anew: every subject, or those whose field is exactly the text.
    bool select(SubjectSearch by, const QString& text, QString* error);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    static constexpr int PageSize = 128;

private:
    const SubjectListEntry* entry(int row) const;

    mutable SubjectStore m_store;
    bool m_whole = false; // every subject, read page by page into m_listed
    QVector<SubjectListEntry> m_listed;
    bool m_more = false; // the whole list has rows not yet read
    QVector<qint64> m_rowids; // a search's matches
    mutable QHash<int, QVector<SubjectListEntry>> m_pages;
};
