#pragma once
#include <QAbstractTableModel>
#include <QCache>
#include <QVector>

#include "data/SubjectStore.h"

// The subjects as the subject file lists them (code, first name, surname, group),
// in Code order. The model holds every row from the start (the whole list counted,
// a search's matches in order), so End, Ctrl+End, a key held down or the scroll
// bar's thumb reach any subject in one move; the texts are read a page at a time
// as the view shows them, and only a few pages are kept, so it opens at once
// however many subjects there are.
class SubjectListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CodeColumn, FirstNameColumn, LastNameColumn, GroupColumn, ColumnCount };

    explicit SubjectListModel(QObject* parent = nullptr);

    // Reads the list anew: every subject, or those whose field is exactly the text.
    bool select(SubjectSearch by, const QString& text, QString* error);
    // Every subject, as `other` lists them after its select of every subject (one count
    // and one first page for two views of the same list).
    void selectAllAs(const SubjectListModel& other);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int PageSize = 128;
    static constexpr int PagesKept = 64;

private:
    const SubjectListEntry* entry(int row) const;
    QVector<SubjectListEntry> readPage(int page) const;

    mutable SubjectStore m_store;
    bool m_whole = false; // every subject, its pages read by their place in Code order
    int m_count = 0;
    QVector<qint64> m_rowids; // a search's matches
    mutable QCache<int, QVector<SubjectListEntry>> m_pages;
};
