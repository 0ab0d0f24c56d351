#include "reports/engine/ReportPrinter.h"

#include "core/Reason.h"
#include "formats/StagedFile.h"

#include <QIODevice>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Reports {

static QString newPageNotStarted()
{
    return u"صفحه تازه‌اي آغاز نشد؛ شايد چاپگر در دسترس نيست يا جاي خالي روي ديسک نمانده است."_s;
}

void setUpPrinter(QPrinter& printer, const Report& report)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    // With full page off the painter's origin is the corner of the printable area, the point the
    // placed items are measured from.
    printer.setFullPage(false);
    const double m = report.marginMm();
    printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Millimeter);
    if (!report.title().isEmpty())
        printer.setDocName(report.title());
}

PageFrame pageFrame(const Report& report, QPagedPaintDevice* device)
{
    // The scale comes from the width alone and the page height follows from it. A report 10000
    // twips wide on an area of 5000 by 7000 pixels gets scale 0.5 and a page height of 14000
    // twips.
    const QRect paint = device->pageLayout().paintRectPixels(device->logicalDpiX());
    PageFrame frame;
    frame.scale = double(paint.width()) / std::max(1, report.width());
    // An area without width gives scale 0; the height is then 0 too instead of a division by zero,
    // and render() refuses such a frame.
    frame.heightTwips = frame.scale > 0 ? paint.height() / frame.scale : 0;
    return frame;
}

// Pen and brush changes stay on the painter after an unclipped item, so each kind that needs a pen
// or brush sets its own before drawing.
static void paintItem(QPainter& painter, const PlacedItem& placed)
{
    const Item& item = *placed.item;
    // Saving the painter's state costs a PDF operator pair per item: only for the
    // fragments cut across pages.
    const bool clipped = !placed.clip.isEmpty();
    if (clipped) {
        painter.save();
        // Intersecting keeps any clip the caller already put on the painter.
        painter.setClipRect(placed.clip, Qt::IntersectClip);
    }
    switch (item.kind) {
    case ItemKind::Label:
        if (placed.layout) {
            painter.setPen(item.color);
            // A print preview records the page as a picture, which lays recorded text out
            // again and loses its right-to-left order; shaped glyphs keep their places.
            const bool recorded = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Picture;
            // Line positions are relative to the origin of the whole layout, so a label continued
            // on this page draws from firstLine on without shifting the lines itself.
            for (int i = placed.firstLine; i < placed.firstLine + placed.lineCount; ++i) {
                const QTextLine line = placed.layout->lineAt(i);
                if (!recorded) {
                    line.draw(&painter, placed.origin);
                    continue;
                }
                for (const QGlyphRun& run : line.glyphRuns())
                    painter.drawGlyphRun(placed.origin, run);
            }
        }
        break;
    case ItemKind::Image:
        if (!item.picture.isNull() && placed.rect.width() > 0 && placed.rect.height() > 0) {
            // The picture keeps its proportions and is centred: 200 by 100 in a frame of 1000 by
            // 1000 becomes 1000 by 500, with 250 free above and below.
            QSizeF size = QSizeF(item.picture.size()).scaled(placed.rect.size(), Qt::KeepAspectRatio);
            const QRectF target(placed.rect.center().x() - size.width() / 2,
                placed.rect.center().y() - size.height() / 2, size.width(), size.height());
            painter.drawImage(target, item.picture);
        }
        break;
    case ItemKind::Line:
        painter.setPen(QPen(item.color, item.penTwips, Qt::SolidLine, Qt::FlatCap));
        // The end point comes from the item's own width and height, not from the size of the
        // placed frame.
        painter.drawLine(QLineF(placed.rect.topLeft(), placed.rect.topLeft() + QPointF(item.width, item.height)));
        break;
    case ItemKind::Box:
        if (item.fill.isValid())
            painter.fillRect(placed.rect, item.fill);
        // The test is needed because Qt draws a pen of width 0 as a one-pixel line, not as
        // nothing.
        if (item.penTwips > 0) {
            painter.setPen(QPen(item.color, item.penTwips));
            // Without this drawRect() would fill the box with whatever brush the painter holds,
            // over the fill just painted.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(placed.rect);
        }
        break;
    }
    if (clipped)
        painter.restore();
}

void paintPage(QPainter& painter, const Page& page)
{
    for (const PlacedItem& placed : page.items)
        paintItem(painter, placed);
}

bool render(const Report& report, QPagedPaintDevice* device, QString* error, PageRange range)
{
    const PageFrame frame = pageFrame(report, device);
    if (frame.heightTwips <= 0) {
        if (error)
            *error = QStringLiteral(u"صفحه جايي براي چاپ ندارد.");
        return false;
    }
    // A page at a time: laid out, painted and let go, so a long list needs no more
    // memory than its longest page.
    Pagination pagination(report, frame.heightTwips);
    QString why;
    const int count = pagination.pageCount(&why);
    if (count < 0) {
        if (error)
            *error = Reason::withDetail(QStringLiteral(u"داده‌هاي گزارش خوانده نشد."), why);
        return false;
    }
    const int first = std::clamp(range.first, 0, count - 1);
    const int last = range.last < 0 ? count - 1 : std::clamp(range.last, first, count - 1);
    QPainter painter;
    if (!painter.begin(device)) {
        if (error)
            *error = QStringLiteral(u"چاپگر يا فايل خروجي باز نشد.");
        return false;
    }
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (int i = first; i <= last; ++i) {
        Page page;
        if (!pagination.page(i, &page, &why)) {
            if (error)
                *error = Reason::withDetail(QStringLiteral(u"داده‌هاي گزارش خوانده نشد."), why);
            painter.end();
            return false;
        }
        if (i > first && !device->newPage()) {
            if (error)
                *error = newPageNotStarted();
            painter.end();
            return false;
        }
        painter.save();
        painter.scale(frame.scale, frame.scale);
        paintPage(painter, page);
        painter.restore();
    }
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral(u"خروجي تا پايان نوشته نشد.");
        return false;
    }
    return true;
}

namespace {
    // A PDF written straight into a staged file, in large pieces; the first failed
    // write is kept with its reason, and nothing is written after it.
    class StagedDevice : public QIODevice {
    public:
        explicit StagedDevice(StagedFile& file)
            : m_file(file)
        {
            m_pending.reserve(Chunk);
        }
        bool flushPending()
        {
            if (!m_failed && !m_pending.isEmpty() && !m_file.write(m_pending, &m_error))
                m_failed = true;
            m_pending.clear();
            return !m_failed;
        }
        bool failed() const { return m_failed; }
        QString error() const { return m_error; }

    protected:
        qint64 readData(char*, qint64) override { return -1; }
        qint64 writeData(const char* data, qint64 length) override
        {
            if (m_failed)
                return -1;
            m_pending.append(data, length);
            if (m_pending.size() >= Chunk && !flushPending())
                return -1;
            return length;
        }

    private:
        static constexpr qsizetype Chunk = 256 * 1024;
        StagedFile& m_file;
        QByteArray m_pending;
        bool m_failed = false;
        QString m_error;
    };
}

bool printToPdf(const Report& report, const QString& fileName, QString* error, const QPageLayout* layout)
{
    // Written beside the file it replaces and put in its place only when whole: a
    // failure part-way leaves an earlier file as it was.
    StagedFile file(fileName);
    if (!file.open(error))
        return false;
    StagedDevice device(file);
    device.open(QIODevice::WriteOnly);
    QString why;
    {
        QPdfWriter pdf(&device);
        pdf.setResolution(1200); // as a high-resolution printer's
        pdf.setTitle(report.title());
        if (layout) {
            pdf.setPageLayout(*layout);
        } else {
            const double m = report.marginMm();
            pdf.setPageLayout(QPageLayout(
                QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Millimeter));
        }
        if (!render(report, &pdf, &why) && !device.failed()) {
            if (error)
                *error = why;
            return false;
        }
    }
    if (!device.flushPending()) {
        if (error)
            *error = device.error();
        return false;
    }
    return file.commit(error);
}

}
