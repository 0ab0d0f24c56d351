#include "reports/engine/ReportPages.h"

#include <QFont>
#include <QHash>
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

    std::shared_ptr<QTextLayout> layoutText(const Item& item, const QString& text, double* textHeight)
    {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
        t.replace(u'\n', QChar::LineSeparator);
        t.replace(u'\r', QChar::LineSeparator);
        auto layout = std::make_shared<QTextLayout>(t, reportFont(item.font));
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

    // Lays out one section for one row: grows can-grow labels and moves what lies
    // below them.
    // Laid-out texts by item and text: a list repeats the same values row after row.
    struct LaidText {
        std::shared_ptr<QTextLayout> layout;
        double height = 0;
    };
    using LayoutCache = QHash<QPair<const Item*, QString>, LaidText>;

    Band layoutSection(const Section& section, const Rows* rows, int row, LayoutCache& cache)
    {
        struct Laid {
            const Item* item;
            std::shared_ptr<QTextLayout> layout;
            double textHeight = 0;
            double growth = 0;
            double shift = 0;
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
                        known.layout = layoutText(item, text, &known.height);
                    l.layout = known.layout;
                    l.textHeight = known.height;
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
            p.origin.ry() -= cut;
            p.top -= cut;
            p.bottom -= cut;
            rest.fragments.append(p);
        }
        return rest;
    }

    class Paginator {
    public:
        Paginator(const Report& report, double pageHeight)
            : m_report(report)
            , m_pageHeight(pageHeight)
        {
        }

        QVector<Page> run()
        {
            const Rows* rows = m_report.rows();
            QVector<const Section*> reportHeaders, pageHeaders, details, pageFooters, reportFooters;
            for (const Section& s : m_report.sections()) {
                if (!s.visible)
                    continue;
                switch (s.kind) {
                case SectionKind::ReportHeader:
                    reportHeaders << &s;
                    break;
                case SectionKind::PageHeader:
                    pageHeaders << &s;
                    break;
                case SectionKind::Detail:
                    details << &s;
                    break;
                case SectionKind::PageFooter:
                    pageFooters << &s;
                    break;
                case SectionKind::ReportFooter:
                    reportFooters << &s;
                    break;
                }
            }
            for (const Section* s : pageHeaders)
                m_pageHeader.append(layoutSection(*s, rows, -1, m_cache));
            for (const Section* s : pageFooters) {
                Band b = layoutSection(*s, rows, -1, m_cache);
                m_footerHeight += b.height;
                m_pageFooter.append(b);
            }
            m_bottom = m_pageHeight - m_footerHeight;

            startPage(true);
            for (const Section* s : reportHeaders)
                place(layoutSection(*s, rows, -1, m_cache));
            placePageHeader();
            const int count = m_report.detailCount();
            for (int row = 0; row < count; ++row)
                for (const Section* s : details)
                    place(layoutSection(*s, rows, row, m_cache));
            for (const Section* s : reportFooters)
                place(layoutSection(*s, rows, -1, m_cache));

            for (Page& page : m_pages) {
                double y = m_pageHeight - m_footerHeight;
                for (const Band& b : m_pageFooter) {
                    put(page, b, b.height, y);
                    y += b.height;
                }
            }
            return m_pages;
        }

    private:
        void startPage(bool first)
        {
            m_pages.append(Page {});
            m_y = 0;
            m_contentStart = 0;
            if (!first)
                placePageHeader();
        }

        void placePageHeader()
        {
            for (const Band& b : m_pageHeader) {
                put(m_pages.last(), b, b.height, m_y);
                m_y += b.height;
            }
            m_contentStart = m_y;
        }

        void place(Band band)
        {
            if (isEmpty(band))
                return;
            for (;;) {
                if (m_y + band.height <= m_bottom + Eps) {
                    put(m_pages.last(), band, band.height, m_y);
                    m_y += band.height;
                    return;
                }
                if (m_y > m_contentStart + Eps) {
                    startPage(false);
                    continue;
                }
                const double room = m_bottom - m_y;
                if (room < 1) { // headers and footers leave no room: print it all the same
                    put(m_pages.last(), band, band.height, m_y);
                    m_y += band.height;
                    return;
                }
                const double cut = chooseCut(band, room);
                put(m_pages.last(), band, cut, m_y);
                band = restAfter(band, cut);
                startPage(false);
                if (band.height <= Eps && band.fragments.isEmpty())
                    return;
            }
        }

        // The band's slice [0, sliceHeight) at page height y; the whole band when
        // sliceHeight is its height.
        static void put(Page& page, const Band& band, double sliceHeight, double y)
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
                // Lines of one label on one page become one placed item.
                if (p.layout && !page.items.isEmpty()) {
                    PlacedItem& last = page.items.last();
                    if (last.layout == p.layout && last.firstLine + last.lineCount == p.firstLine && last.clip.isEmpty()
                        && placed.clip.isEmpty()) {
                        last.lineCount += p.lineCount;
                        continue;
                    }
                }
                page.items.append(placed);
            }
        }

        const Report& m_report;
        LayoutCache m_cache;
        double m_pageHeight;
        double m_bottom = 0;
        double m_footerHeight = 0;
        QVector<Band> m_pageHeader, m_pageFooter;
        QVector<Page> m_pages;
        double m_y = 0;
        double m_contentStart = 0;
    };

}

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
    return Paginator(report, pageHeightTwips).run();
}

}
