#include "reports/engine/ReportPages.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace Reports {

namespace {

    constexpr double Eps = 0.5; // twips

    // One fragment of a laid-out section, in the section's own coordinates. Text lines
    // and pictures are never cut across pages; lines and boxes may be.
    struct Fragment {
        const Item* item = nullptr;
        QRectF rect;
        bool atomic = false;
        std::shared_ptr<QTextLayout> layout;
        QPointF origin;
        int firstLine = 0;
        int lineCount = 0;
        double top = 0, bottom = 0; // the extent that decides cutting
        QRectF clip; // a fixed label's frame when its text is cut there; empty: none
    };

    struct Band {
        double height = 0;
        QVector<Fragment> fragments;
        int row = -1;
    };

    QString textFor(const Item& item, const Rows* rows, int row)
    {
        if (row >= 0 && item.rowNumber)
            return QString::number(row + 1);
        if (row >= 0 && !item.field.isEmpty())
            return rows ? rows->value(row, item.field) : QString();
        return item.caption;
    }

    // Whether the font itself (not the fonts that stand in for missing letters) has
    // every letter of the text.
    bool covers(const QFont& font, const QString& text)
    {
        static QHash<QString, QRawFont> raws;
        const QString key = font.key();
        auto raw = raws.constFind(key);
        if (raw == raws.constEnd())
            raw = raws.insert(key, QRawFont::fromFont(font));
        if (!raw->isValid())
            return true;
        for (const uint c : text.toUcs4())
            if (QChar::isPrint(c) && !QChar::isSpace(c) && !raw->supportsCharacter(c))
                return false;
        return true;
    }

    // The item's font, or (when it lacks a letter of the text) the first of the
    // families that stand in for it that has them all: a label is set in one font,
    // not its digits in one and its Latin letters in another.
    QFont fontFor(const FontSpec& spec, const QString& text)
    {
        const QFont font = reportFont(spec);
        if (covers(font, text))
            return font;
        for (const QString& family : QFont::substitutes(spec.family)) {
            FontSpec other = spec;
            other.family = family;
            const QFont candidate = reportFont(other);
            if (covers(candidate, text))
                return candidate;
        }
        return font;
    }

    std::shared_ptr<QTextLayout> layoutText(const Item& item, const QString& text, double pointSize, double* textHeight)
    {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        t.replace(u'\n', QChar::LineSeparator);
        t.replace(u'\r', QChar::LineSeparator);
        FontSpec font = item.font;
        font.pointSize = pointSize;
        auto layout = std::make_shared<QTextLayout>(t, fontFor(font, t));
        QTextOption option;
        // Auto: as the text's first letter runs, so a code such as 12'3 keeps its order.
        Qt::LayoutDirection direction = item.direction;
        if (direction == Qt::LayoutDirectionAuto)
            direction = t.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        option.setTextDirection(direction);
        option.setAlignment((item.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        double y = 0;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1, item.width));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        *textHeight = y;
        return layout;
    }

    // The smallest a fixed label's text is set to make it fit its frame, of its size.
    constexpr double SmallestScale = 0.5;

    // Laid-out texts by item and text: a list repeats the same values row after row.
    struct LaidText {
        std::shared_ptr<QTextLayout> layout;
        double height = 0;
        bool clipped = false; // drawn inside the label's frame only
    };

    // A fixed label keeps to its frame, so no row draws into another: a text that
    // needs more lines than the frame holds (a long code wrapped, a value with a line
    // break) is set smaller until it fits, or is one line; what still does not fit is
    // cut at the frame. A text that fits, or is one line, is set as it always was.
    LaidText layoutLabel(const Item& item, const QString& text)
    {
        LaidText laid;
        laid.layout = layoutText(item, text, item.font.pointSize, &laid.height);
        const auto fits = [&] { return laid.layout->lineCount() <= 1 || laid.height <= item.height + Eps; };
        if (item.canGrow || fits())
            return laid;
        for (int step = 1; step <= 10; ++step) {
            const double scale = 1.0 - step * (1.0 - SmallestScale) / 10;
            laid.layout = layoutText(item, text, item.font.pointSize * scale, &laid.height);
            if (fits())
                return laid;
        }
        laid.clipped = true;
        return laid;
    }

    // Lays out one section for one row: grows can-grow labels and moves what lies
    // below them.
    using LayoutCache = QHash<QPair<const Item*, QString>, LaidText>;

    Band layoutSection(const Section& section, const Rows* rows, int row, LayoutCache& cache)
    {
        struct Laid {
            const Item* item;
            std::shared_ptr<QTextLayout> layout;
            double textHeight = 0;
            double growth = 0;
            double shift = 0;
            bool clipped = false;
        };
        QVector<Laid> laid;
        for (const Item& item : section.items) {
            if (!item.visible)
                continue;
            Laid l { &item, nullptr };
            if (item.kind == ItemKind::Label) {
                const QString text = textFor(item, rows, row);
                if (!text.isEmpty()) {
                    LaidText& known = cache[qMakePair(&item, text)];
                    if (!known.layout)
                        known = layoutLabel(item, text);
                    l.layout = known.layout;
                    l.textHeight = known.height;
                    l.clipped = known.clipped;
                    if (item.canGrow)
                        l.growth = std::max(0.0, l.textHeight - item.height);
                }
            }
            laid.append(l);
        }
        // An item moves down by the growth of every grown label that ends above it.
        QVector<int> order(laid.size());
        for (int i = 0; i < laid.size(); ++i)
            order[i] = i;
        std::stable_sort(
            order.begin(), order.end(), [&](int a, int b) { return laid[a].item->top < laid[b].item->top; });
        double bottomShift = 0;
        for (int a : order) {
            Laid& l = laid[a];
            for (int b : order) {
                const Laid& g = laid[b];
                if (g.growth > 0 && b != a && g.item->top + g.item->height <= l.item->top)
                    l.shift = std::max(l.shift, g.shift + g.growth);
            }
            if (l.growth > 0)
                bottomShift = std::max(bottomShift, l.shift + l.growth);
        }

        Band band;
        band.row = row;
        band.height = section.height + bottomShift;
        for (const Laid& l : laid) {
            const Item& item = *l.item;
            const double top = item.top + l.shift;
            if (item.kind == ItemKind::Label) {
                if (!l.layout)
                    continue;
                const double height = item.height + l.growth;
                const QRectF frame(item.left, top, item.width, height);
                double offset = 0;
                if ((item.alignment & Qt::AlignVCenter) && l.textHeight < height)
                    offset = (height - l.textHeight) / 2;
                else if ((item.alignment & Qt::AlignBottom) && l.textHeight < height)
                    offset = height - l.textHeight;
                const QPointF origin(item.left, top + offset);
                // A fixed label shows the lines that start inside it, at least the first.
                for (int i = 0; i < l.layout->lineCount(); ++i) {
                    const QTextLine line = l.layout->lineAt(i);
                    if (!item.canGrow && i > 0 && offset + line.y() >= item.height - Eps)
                        break;
                    Fragment p;
                    p.item = &item;
                    p.rect = frame;
                    p.atomic = true;
                    p.layout = l.layout;
                    p.origin = origin;
                    p.firstLine = i;
                    p.lineCount = 1;
                    p.top = origin.y() + line.y();
                    p.bottom = p.top + line.height();
                    if (l.clipped) {
                        p.clip = frame;
                        p.bottom = std::min(p.bottom, frame.bottom());
                    }
                    band.fragments.append(p);
                }
                band.height = std::max(band.height, frame.bottom());
            } else {
                Fragment p;
                p.item = &item;
                p.rect = QRectF(item.left, top, item.width, item.height);
                p.atomic = item.kind == ItemKind::Image;
                p.top = std::min(top, top + item.height);
                p.bottom = std::max(top, top + item.height);
                band.fragments.append(p);
            }
        }
        return band;
    }

    bool isEmpty(const Band& band) { return band.height <= 0 && band.fragments.isEmpty(); }

    // The lowest cut at or above `limit` that passes through no text line or picture;
    // `limit` itself when a single one is taller than the room.
    double chooseCut(const Band& band, double limit)
    {
        double cut = limit;
        for (bool moved = true; moved;) {
            moved = false;
            for (const Fragment& p : band.fragments)
                if (p.atomic && p.top < cut - Eps && p.bottom > cut + Eps) {
                    cut = p.top;
                    moved = true;
                }
        }
        return cut > Eps ? cut : limit;
    }

    // What is left of the band below the cut; a fragment cut through (a rule, or a picture
    // taller than a page) goes on, clipped, on the next page.
    Band restAfter(const Band& band, double cut)
    {
        Band rest;
        rest.row = band.row;
        rest.height = band.height - cut;
        for (Fragment p : band.fragments) {
            const bool flat = p.bottom <= p.top + Eps;
            if (!(p.bottom > cut + Eps || (flat && p.top >= cut - Eps)))
                continue;
            p.rect.translate(0, -cut);
            p.clip.translate(0, -cut);
            p.origin.ry() -= cut;
            p.top -= cut;
            p.bottom -= cut;
            rest.fragments.append(p);
        }
        return rest;
    }

    // The band's slice [0, sliceHeight) at page height y; the whole band when
    // sliceHeight is its height.
    void put(Page& page, const Band& band, double sliceHeight, double y)
    {
        const bool whole = sliceHeight >= band.height - Eps;
        for (const Fragment& p : band.fragments) {
            if (!whole && p.top >= sliceHeight - Eps)
                continue;
            PlacedItem placed;
            placed.item = p.item;
            placed.rect = p.rect.translated(0, y);
            placed.layout = p.layout;
            placed.origin = p.origin + QPointF(0, y);
            placed.firstLine = p.firstLine;
            placed.lineCount = p.lineCount;
            placed.row = band.row;
            if (p.top < -Eps || (!whole && p.bottom > sliceHeight + Eps))
                placed.clip = QRectF(-1e6, y, 2e6, sliceHeight);
            if (!p.clip.isEmpty()) {
                placed.clip = placed.clip.isEmpty() ? p.clip.translated(0, y)
                                                    : placed.clip.intersected(p.clip.translated(0, y));
                if (placed.clip.isEmpty())
                    continue; // nothing of it shows on this slice
            }
            // Lines of one label on one page become one placed item.
            if (p.layout && !page.items.isEmpty()) {
                PlacedItem& last = page.items.last();
                if (last.layout == p.layout && last.firstLine + last.lineCount == p.firstLine
                    && last.clip == placed.clip) {
                    last.lineCount += p.lineCount;
                    continue;
                }
            }
            page.items.append(placed);
        }
    }

    // The height of a detail section when no row's values can change it (no label
    // that shows a row's value grows or reaches below the section), else -1.
    double fixedHeight(const Section& section)
    {
        for (const Item& item : section.items) {
            const bool fromRow = item.rowNumber || !item.field.isEmpty();
            if (item.visible && item.kind == ItemKind::Label && fromRow
                && (item.canGrow || item.top + item.height > section.height))
                return -1;
        }
        LayoutCache cache;
        const Band band = layoutSection(section, nullptr, -1, cache);
        return band.height > Eps ? band.height : -1;
    }

    // Laid-out texts are kept from page to page, and let go when there are this many.
    constexpr int CacheLimit = 8192;
    constexpr int FetchChunk = 256;

}

// The report as a sequence of places, one band each: the report headers, the first
// page header (a place with no band of its own), every detail section of every row,
// the report footers. A page starts at a place, after the cuts already made in a
// band that flows over from the page before.
class Pagination::Impl {
public:
    Impl(const Report& report, double pageHeight)
        : m_rows(report.rows())
        , m_pageHeight(pageHeight)
    {
        for (const Section& s : report.sections()) {
            if (!s.visible)
                continue;
            switch (s.kind) {
            case SectionKind::ReportHeader:
                m_reportHeaders << &s;
                break;
            case SectionKind::PageHeader:
                m_pageHeaders << &s;
                break;
            case SectionKind::Detail:
                m_details << &s;
                break;
            case SectionKind::PageFooter:
                m_pageFooters << &s;
                break;
            case SectionKind::ReportFooter:
                m_reportFooters << &s;
                break;
            }
        }
        for (const Section* s : m_pageHeaders)
            m_pageHeader.append(layoutSection(*s, m_rows, -1, m_kept));
        for (const Section* s : m_pageFooters) {
            Band b = layoutSection(*s, m_rows, -1, m_kept);
            m_footerHeight += b.height;
            m_pageFooter.append(b);
        }
        m_bottom = m_pageHeight - m_footerHeight;
        m_rowCount = report.detailCount();
        m_firstHeader = m_reportHeaders.size();
        m_detailStart = m_firstHeader + 1;
        m_detailEnd = m_detailStart + qint64(m_rowCount) * m_details.size();
        m_end = m_detailEnd + m_reportFooters.size();
        for (const Section* s : m_details)
            m_fixedHeights << fixedHeight(*s);
    }

    int pageCount(QString* error)
    {
        if (!measure(error))
            return -1;
        return int(m_starts.size());
    }

    bool page(int index, Page* out, QString* error)
    {
        *out = Page {};
        if (!measure(error))
            return false;
        if (index < 0 || index >= m_starts.size()) {
            if (error)
                *error = QStringLiteral("no page %1").arg(index + 1);
            return false;
        }
        const Start& start = m_starts.at(index);
        const bool last = index + 1 == m_starts.size();
        const qint64 next = last ? m_end : m_starts.at(index + 1).place;
        // The band the next page starts with is on this page too when it was cut.
        const bool nextCut = !last && !m_starts.at(index + 1).cuts.isEmpty();
        if (m_rows) {
            // The rows from the page's first to the one the next page goes on with.
            const int first = rowAt(start.place);
            const bool shared = nextCut
                || (next >= m_detailStart && next < m_detailEnd && (next - m_detailStart) % m_details.size() > 0);
            const int end = std::min(m_rowCount, rowAt(next) + (shared ? 1 : 0));
            if (end > first && !m_rows->fetch(first, end - first, error))
                return false;
        }
        // Texts laid out for earlier pages serve again: a list repeats its values.
        if (m_texts.size() > CacheLimit)
            m_texts.clear();
        LayoutCache& cache = m_texts;
        Walk walk(*this, out);
        if (index > 0)
            walk.placePageHeader();
        qint64 place = start.place;
        if (!start.cuts.isEmpty()) {
            Band rest = bandAt(place, cache);
            for (double cut : start.cuts)
                rest = restAfter(rest, cut);
            QVector<double> cuts = start.cuts;
            const bool done = rest.height <= Eps && rest.fragments.isEmpty();
            if (!done && !walk.place(std::move(rest), place, cuts))
                place = m_end;
            ++place;
        }
        // The first pass found where the next page starts: a band that goes there
        // whole is neither laid out nor read for this page.
        const qint64 stop = nextCut ? m_end : next;
        for (; place < stop; ++place) {
            if (place == m_firstHeader) {
                walk.placePageHeader();
                continue;
            }
            QVector<double> cuts;
            if (!walk.place(bandAt(place, cache), place, cuts))
                break;
        }
        double y = m_pageHeight - m_footerHeight;
        for (const Band& b : m_pageFooter) {
            put(*out, b, b.height, y);
            y += b.height;
        }
        return true;
    }

private:
    struct Start {
        qint64 place = 0;
        QVector<double> cuts;
    };

    // Places bands down a page as the pages were always filled: onto the page being
    // laid out, or (no page) only to find where the next page starts.
    class Walk {
    public:
        Walk(Impl& impl, Page* page)
            : m_impl(impl)
            , m_page(page)
        {
        }

        double y = 0;
        double contentStart = 0;

        void placePageHeader()
        {
            for (const Band& b : m_impl.m_pageHeader) {
                if (m_page)
                    put(*m_page, b, b.height, y);
                y += b.height;
            }
            contentStart = y;
        }

        // False when the band (or what is left of it) belongs on the next page and
        // this walk lays out one page only.
        bool place(Band band, qint64 place, QVector<double>& cuts)
        {
            if (isEmpty(band))
                return true;
            const double bottom = m_impl.m_bottom;
            for (;;) {
                if (y + band.height <= bottom + Eps) {
                    putHere(band, band.height);
                    y += band.height;
                    return true;
                }
                if (y > contentStart + Eps) {
                    if (!newPage(place, cuts))
                        return false;
                    continue;
                }
                const double room = bottom - y;
                if (room < 1) { // headers and footers leave no room: print it all the same
                    putHere(band, band.height);
                    y += band.height;
                    return true;
                }
                const double cut = chooseCut(band, room);
                putHere(band, cut);
                band = restAfter(band, cut);
                cuts.append(cut);
                if (!newPage(place, cuts))
                    return false;
                if (band.height <= Eps && band.fragments.isEmpty())
                    return true;
            }
        }

        bool newPage(qint64 place, const QVector<double>& cuts)
        {
            if (m_page)
                return false;
            m_impl.m_starts.append(Start { place, cuts });
            y = 0;
            placePageHeader();
            return true;
        }

    private:
        void putHere(const Band& band, double sliceHeight)
        {
            if (m_page)
                put(*m_page, band, sliceHeight, y);
        }

        Impl& m_impl;
        Page* m_page;
    };

    // The first pass, once.
    bool measure(QString* error)
    {
        if (m_measured) {
            if (!m_measureError.isEmpty() && error)
                *error = m_measureError;
            return m_measureError.isEmpty();
        }
        m_measured = true;
        m_starts = { Start {} };
        LayoutCache cache;
        Walk walk(*this, nullptr);
        int fetchedEnd = 0;
        for (qint64 place = 0; place < m_end; ++place) {
            if (place == m_firstHeader) {
                walk.placePageHeader();
                continue;
            }
            if (place >= m_detailStart && place < m_detailEnd) {
                const double height = fixedHeightAt(place);
                if (height > 0) {
                    if (walk.y + height <= m_bottom + Eps) {
                        walk.y += height;
                        continue;
                    }
                    if (walk.y > walk.contentStart + Eps) {
                        walk.newPage(place, {});
                        if (walk.y + height <= m_bottom + Eps) {
                            walk.y += height;
                            continue;
                        }
                    }
                    // Taller than a page's room: its lines decide where it is cut.
                }
                const int row = rowAt(place);
                if (m_rows && row >= fetchedEnd) {
                    const int count = std::min(FetchChunk, m_rowCount - row);
                    QString why;
                    if (!m_rows->fetch(row, count, &why)) {
                        m_measureError = why.isEmpty() ? QStringLiteral("the rows could not be read") : why;
                        m_starts.clear();
                        if (error)
                            *error = m_measureError;
                        return false;
                    }
                    fetchedEnd = row + count;
                }
            }
            if (cache.size() > CacheLimit)
                cache.clear();
            QVector<double> cuts;
            walk.place(bandAt(place, cache), place, cuts);
        }
        return true;
    }

    // The height of the detail section at the place when its rows cannot change it; else -1.
    double fixedHeightAt(qint64 place) const
    {
        if (place < m_detailStart || place >= m_detailEnd)
            return -1;
        return m_fixedHeights.at(int((place - m_detailStart) % m_details.size()));
    }

    // The row a place belongs to: 0 before the details, the row count after them.
    int rowAt(qint64 place) const
    {
        if (place < m_detailStart || m_details.isEmpty())
            return 0;
        if (place >= m_detailEnd)
            return m_rowCount;
        return int((place - m_detailStart) / m_details.size());
    }

    Band bandAt(qint64 place, LayoutCache& cache) const
    {
        if (place < m_firstHeader)
            return layoutSection(*m_reportHeaders.at(int(place)), m_rows, -1, cache);
        if (place < m_detailEnd) {
            const qint64 i = place - m_detailStart;
            return layoutSection(*m_details.at(int(i % m_details.size())), m_rows, int(i / m_details.size()), cache);
        }
        return layoutSection(*m_reportFooters.at(int(place - m_detailEnd)), m_rows, -1, cache);
    }

    const Rows* m_rows;
    double m_pageHeight;
    QVector<const Section*> m_reportHeaders, m_pageHeaders, m_details, m_pageFooters, m_reportFooters;
    LayoutCache m_kept; // the page header's and footer's texts, on every page
    LayoutCache m_texts; // texts of the pages laid out lately
    QVector<Band> m_pageHeader, m_pageFooter;
    double m_footerHeight = 0;
    double m_bottom = 0;
    int m_rowCount = 0;
    qint64 m_firstHeader = 0, m_detailStart = 0, m_detailEnd = 0, m_end = 0;
    QVector<double> m_fixedHeights;
    bool m_measured = false;
    QString m_measureError;
    QVector<Start> m_starts;
};

Pagination::Pagination(const Report& report, double pageHeightTwips)
    : d(std::make_unique<Impl>(report, pageHeightTwips))
{
}

Pagination::~Pagination() = default;

int Pagination::pageCount(QString* error) { return d->pageCount(error); }

bool Pagination::page(int index, Page* out, QString* error) { return d->page(index, out, error); }

QFont reportFont(const FontSpec& spec)
{
    QFont font(spec.family);
    font.setPixelSize(std::max(1, int(spec.pointSize * 20 + 0.5)));
    font.setBold(spec.bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString PlacedItem::text() const
{
    if (!layout)
        return {};
    QStringList lines;
    const QString all = layout->text();
    for (int i = firstLine; i < firstLine + lineCount && i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        lines << all.mid(line.textStart(), line.textLength()).trimmed();
    }
    return lines.join(u'\n');
}

QStringList Page::texts() const
{
    QStringList out;
    for (const PlacedItem& p : items)
        if (p.layout)
            out << p.text();
    return out;
}

QStringList Page::itemNames() const
{
    QStringList out;
    for (const PlacedItem& p : items)
        out << p.item->name;
    return out;
}

QVector<Page> paginate(const Report& report, double pageHeightTwips)
{
    Pagination pagination(report, pageHeightTwips);
    QVector<Page> pages(std::max(0, pagination.pageCount()));
    for (int i = 0; i < pages.size(); ++i)
        if (!pagination.page(i, &pages[i]))
            return {};
    return pages;
}

}
