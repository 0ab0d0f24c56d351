/*
 * Builds the in-memory description of a report that pagination later reads: a list of sections,
 * each owning its items, plus a simple table of text rows. Sections are added first, and each new
 * item goes into the section added last, so the order of calls decides where an item lands.
 * Afterwards the setters find an item or section by name and change one field of it in place.
 */
#include "reports/engine/Report.h"

namespace Reports {

// The default suits rows already in memory: there is nothing to read ahead, so the error text is
// left untouched.
bool Rows::fetch(int, int, QString*) const { return true; }

TableRows::TableRows(QStringList fields)
    : m_fields(std::move(fields))
{
}

// Values belong to fields by position; the length is not checked here, so value() has to allow for
// short rows.
void TableRows::append(const QStringList& values) { m_rows.append(values); }

QString TableRows::value(int row, const QString& field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    int column = -1;
    // Stops at the first match, so of two fields differing only in case the earlier one wins.
    for (int i = 0; i < m_fields.size() && column < 0; ++i)
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    const QStringList& values = m_rows.at(row);
    // With fields Id and Name, asking for "name" gives column 1; a row holding only one value then
    // yields an empty string.
    return column >= 0 && column < values.size() ? values.at(column) : QString();
}

Report::Report(int widthTwips)
    : m_width(widthTwips)
{
}

Section& Report::addSection(SectionKind kind, const QString& name, int heightTwips)
{
    Section s;
    s.kind = kind;
    s.name = name;
    s.height = heightTwips;
    m_sections.append(s);
    // The reference points into the vector, so adding another section can invalidate it.
    return m_sections.last();
}

// An item of a kind over a rectangle of its section, in twips.
static Item placedItem(ItemKind kind, const QString& name, int left, int top, int width, int height)
{
    Item i;
    i.kind = kind;
    i.name = name;
    i.left = left;
    i.top = top;
    i.width = width;
    i.height = height;
    return i;
}

static Item& appendItem(QVector<Section>& sections, Item item)
{
    // last() needs a section to exist, so addSection must come before any item is added.
    Q_ASSERT(!sections.isEmpty());
    sections.last().items.append(std::move(item));
    return sections.last().items.last();
}

Item& Report::addLabel(const QString& name, int left, int top, int width, int height, const QString& caption,
    const FontSpec& font, Qt::Alignment alignment)
{
    Item i = placedItem(ItemKind::Label, name, left, top, width, height);
    i.caption = caption;
    i.font = font;
    i.alignment = alignment;
    return appendItem(m_sections, std::move(i));
}

Item& Report::addImage(const QString& name, int left, int top, int width, int height)
{
    return appendItem(m_sections, placedItem(ItemKind::Image, name, left, top, width, height));
}

Item& Report::addLine(const QString& name, int x1, int y1, int x2, int y2, int penTwips)
{
    // The extent keeps its sign: a line from x 100 to x 40 gets width -60, and left + width still
    // gives its end.
    Item i = placedItem(ItemKind::Line, name, x1, y1, x2 - x1, y2 - y1);
    i.penTwips = penTwips;
    return appendItem(m_sections, std::move(i));
}

Item& Report::addBox(const QString& name, int left, int top, int width, int height, const QColor& fill)
{
    Item i = placedItem(ItemKind::Box, name, left, top, width, height);
    i.fill = fill;
    return appendItem(m_sections, std::move(i));
}

Section* Report::section(const QString& name)
{
    for (Section& s : m_sections)
        if (s.name == name)
            return &s;
    return nullptr;
}

Item* Report::item(const QString& name)
{
    // Searches sections in the order added, so the first item of that name wins.
    for (Section& s : m_sections)
        for (Item& i : s.items)
            if (i.name == name)
                return &i;
    return nullptr;
}

const Item* Report::item(const QString& name) const { return const_cast<Report*>(this)->item(name); }

namespace {
    // Sets one field of a named item or section; false when there is none of that name.
    template <class Target, class Value> bool assign(Target* target, Value Target::*field, const Value& value)
    {
        // A failed lookup arrives here as null, which lets the setters pass their search result
        // straight on.
        if (!target)
            return false;
        target->*field = value;
        return true;
    }
}

bool Report::setCaption(const QString& itemName, const QString& caption)
{
    return assign(item(itemName), &Item::caption, caption);
}

bool Report::setPicture(const QString& itemName, const QImage& picture)
{
    return assign(item(itemName), &Item::picture, picture);
}

bool Report::setVisible(const QString& itemName, bool visible)
{
    // Layout skips a hidden item entirely, so a hidden can-grow label pushes nothing down.
    return assign(item(itemName), &Item::visible, visible);
}

bool Report::setSectionVisible(const QString& sectionName, bool visible)
{
    // Pagination picks the visible sections when it is constructed, so call this before then.
    return assign(section(sectionName), &Section::visible, visible);
}

}
