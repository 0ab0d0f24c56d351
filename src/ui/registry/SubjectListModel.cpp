#include "ui/registry/SubjectListModel.h"

using namespace Qt::StringLiterals;

SubjectListModel::SubjectListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

bool SubjectListModel::select(SubjectSearch by, const QString& text, QString* error)
{
    QVector<qint64> rowids;
    const bool ok = m_store.listOrder(by, text, &rowids, error);
    setRows(rowids); // a failed read shows no rows
    return ok;
}

void SubjectListModel::setRows(const QVector<qint64>& rowids)
{
    beginResetModel();
    m_rowids = rowids;
    m_pages.clear();
    endResetModel();
}

int SubjectListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rowids.size()); }

int SubjectListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

const SubjectListEntry* SubjectListModel::entry(int row) const
{
    if (row < 0 || row >= m_rowids.size())
        return nullptr;
    const int page = row / PageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        QVector<SubjectListEntry> entries;
        QString error;
        // A page that cannot be read shows empty cells rather than stopping the view.
        if (!m_store.readEntries(m_rowids.mid(page * PageSize, PageSize), &entries, &error))
            entries.resize(std::min<qsizetype>(PageSize, m_rowids.size() - page * PageSize));
        it = m_pages.insert(page, entries);
    }
    const int at = row % PageSize;
    return at < it->size() ? &it->at(at) : nullptr;
}

QVariant SubjectListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const SubjectListEntry* e = entry(index.row());
    if (!e)
        return {};
    switch (index.column()) {
    case CodeColumn:
        return e->code;
    case FirstNameColumn:
        return e->firstName;
    case LastNameColumn:
        return e->lastName;
    case GroupColumn:
        return e->group;
    }
    return {};
}

QVariant SubjectListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CodeColumn:
        return u"كد آزمودني"_s;
    case FirstNameColumn:
        return u"نام"_s;
    case LastNameColumn:
        return u"نام خانوادگي"_s;
    case GroupColumn:
        return u"گروه"_s;
    }
    return {};
}
