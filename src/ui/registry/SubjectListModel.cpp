#include "ui/registry/SubjectListModel.h"

using namespace Qt::StringLiterals;

SubjectListModel::SubjectListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    m_pages.setMaxCost(PagesKept);
}

bool SubjectListModel::select(SubjectSearch by, const QString& text, QString* error)
{
    QVector<SubjectListEntry> first;
    QVector<qint64> rowids;
    int count = 0;
    bool ok = false;
    const bool whole = by == SubjectSearch::All;
    if (whole) {
        ok = m_store.countAll(&count, error) && m_store.listPage(nullptr, PageSize, &first, error);
        // Rows registered between the two reads are found as the list is scrolled to.
        count = std::max(count, int(first.size()));
    } else {
        ok = m_store.listOrder(by, text, &rowids, error);
        count = int(rowids.size());
    }
    // A failed read shows no rows.
    beginResetModel();
    m_whole = whole;
    m_count = ok ? count : 0;
    m_rowids = ok ? rowids : QVector<qint64>();
    m_pages.clear();
    if (ok && whole && !first.isEmpty())
        m_pages.insert(0, new QVector<SubjectListEntry>(first));
    endResetModel();
    return ok;
}

void SubjectListModel::selectAllAs(const SubjectListModel& other)
{
    beginResetModel();
    m_whole = true;
    m_count = other.m_whole ? other.m_count : 0;
    m_rowids.clear();
    m_pages.clear();
    if (other.m_whole)
        if (const QVector<SubjectListEntry>* first = other.m_pages.object(0))
            m_pages.insert(0, new QVector<SubjectListEntry>(*first));
    endResetModel();
}

int SubjectListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

int SubjectListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVector<SubjectListEntry> SubjectListModel::readPage(int page) const
{
    const int first = page * PageSize;
    const int size = std::min(PageSize, m_count - first);
    QVector<SubjectListEntry> entries;
    QString error;
    bool ok = false;
    if (m_whole) {
        // Scrolled down to: the page after the one above, one short step of the index;
        // jumped to: by its place in the list, counted from the nearer end.
        const QVector<SubjectListEntry>* above = page > 0 ? m_pages.object(page - 1) : nullptr;
        const bool nearEnd = first + size / 2 > m_count / 2;
        if (above && above->size() == PageSize && above->last().rowid >= 0)
            ok = m_store.listPage(&above->last(), size, &entries, &error);
        else if (nearEnd)
            ok = m_store.listPageAt(m_count - first - size, size, &entries, &error, true);
        else
            ok = m_store.listPageAt(first, size, &entries, &error);
    } else {
        ok = m_store.readEntries(m_rowids.mid(first, size), &entries, &error);
    }
    // A page that cannot be read (or rows deleted since the count) shows empty cells
    // rather than stopping the view.
    if (!ok)
        entries.clear();
    entries.resize(size);
    return entries;
}

const SubjectListEntry* SubjectListModel::entry(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const int page = row / PageSize;
    const QVector<SubjectListEntry>* entries = m_pages.object(page);
    if (!entries) {
        auto* read = new QVector<SubjectListEntry>(readPage(page));
        m_pages.insert(page, read);
        entries = read;
    }
    const int at = row % PageSize;
    return at < entries->size() ? &entries->at(at) : nullptr;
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
