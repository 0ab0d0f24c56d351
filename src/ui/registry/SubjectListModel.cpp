/*
 * Serves rows to a table view in one of two modes that select picks. For every subject, it reads
 * the first page at once and fetchMore appends further pages while m_more holds. For a search, it
 * takes all matching rowids at once, and entry reads the page of texts around whichever row the
 * view asks for. data goes through entry in both modes and so need not know which is in force.
 * There are no rows until select has run, and each select drops what the one before had read.
 */
#include "ui/registry/SubjectListModel.h"

using namespace Qt::StringLiterals;

SubjectListModel::SubjectListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

bool SubjectListModel::select(SubjectSearch by, const QString& text, QString* error)
{
    QVector<SubjectListEntry> first;
    QVector<qint64> rowids;
    bool ok = false;
    const bool whole = by == SubjectSearch::All;
    if (whole)
        ok = m_store.listPage(nullptr, PageSize, &first, error);
    else
        ok = m_store.listOrder(by, text, &rowids, error);
    // A failed read shows no rows.
    beginResetModel();
    // The mode changes inside the reset, together with the vectors it chooses between, so the view
    // cannot count rows in one and read them from the other.
    m_whole = whole;
    m_listed = ok ? first : QVector<SubjectListEntry>();
    // A full page is taken to mean more may follow: 128 rows set the flag, 127 clear it. With
    // exactly 128 subjects, one more read comes back empty and fetchMore clears it.
    m_more = ok && whole && first.size() == PageSize;
    m_rowids = ok ? rowids : QVector<qint64>();
    // Pages are keyed by number alone, so page 0 of an earlier search would otherwise be shown for
    // this one.
    m_pages.clear();
    endResetModel();
    return ok;
}

int SubjectListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_whole ? m_listed.size() : m_rowids.size());
}

int SubjectListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

bool SubjectListModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_more; }

void SubjectListModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_more)
        return;
    // m_more is set only after a full page, so m_listed has a last entry here; that entry is where
    // the next page continues from.
    QVector<SubjectListEntry> next;
    QString error;
    // A page that cannot be read ends the list where it stands rather than stopping the view.
    if (!m_store.listPage(&m_listed.last(), PageSize, &next, &error) || next.isEmpty()) {
        m_more = false;
        return;
    }
    m_more = next.size() == PageSize;
    const int first = int(m_listed.size());
    // The range is inclusive: with 128 rows held and 40 read, rows 128 to 167 are announced before
    // they are appended.
    beginInsertRows(QModelIndex(), first, first + int(next.size()) - 1);
    m_listed += next;
    endInsertRows();
}

// The pointer leads into m_listed or the page cache, so use it before the next select, fetchMore
// or entry call, which may move or drop the data.
const SubjectListEntry* SubjectListModel::entry(int row) const
{
    if (m_whole)
        return row >= 0 && row < m_listed.size() ? &m_listed[row] : nullptr;
    if (row < 0 || row >= m_rowids.size())
        return nullptr;
    // Row 300 of a search lies on page 2, which starts at row 256, at place 44.
    const int page = row / PageSize;
    auto it = m_pages.find(page);
    if (it == m_pages.end()) {
        QVector<SubjectListEntry> entries;
        QString error;
        // A page that cannot be read shows empty cells rather than stopping the view.
        if (!m_store.readEntries(m_rowids.mid(page * PageSize, PageSize), &entries, &error))
            entries.resize(std::min<qsizetype>(PageSize, m_rowids.size() - page * PageSize));
        // A page of blanks from a failed read is cached too, so painting does not repeat the
        // failing read; the next select clears it.
        it = m_pages.insert(page, entries);
    }
    const int at = row % PageSize;
    // A page can hold fewer entries than the rowids asked for; the rows left over give null, and
    // data shows them as empty cells.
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
