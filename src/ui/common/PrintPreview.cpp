#include "ui/common/PrintPreview.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBoxLayout>
#include <QCache>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "core/Reason.h"
#include "formats/StagedFile.h"
#include "platform/Desktop.h"
#include "reports/engine/ReportPages.h"
#include "reports/engine/ReportPrinter.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int Gap = 12; // pixels around and between the pages
constexpr double MinZoom = 0.1, MaxZoom = 5, ZoomStep = 1.25;
// A point is 1/72 inch and zoom 1 means 96 pixels per inch, so an A4 sheet 595 points wide takes
// 793 pixels at zoom 1.
constexpr double PixelsPerPoint = 96.0 / 72.0;
// Pictures of pages kept for scrolling back: a few pages. A page whose picture would
// be larger (zoomed far in) is painted straight into the window, the part shown only.
constexpr qsizetype ImageBudget = 48 * 1024 * 1024;
// In bytes, at four bytes a pixel: a picture of 2048 by 2048 device pixels just reaches it. It has
// to stay well below ImageBudget, or one picture would push out all the others.
constexpr qsizetype LargestPicture = 16 * 1024 * 1024;
constexpr int PagesKept = 8; // laid-out pages kept, for repaints of the pages shown
}

// The pages one under another; draws those that the viewport shows.
class PrintPreview::PageView : public QAbstractScrollArea {
public:
    explicit PageView(PrintPreview* preview)
        : QAbstractScrollArea(preview)
        , m_preview(preview)
    {
        setObjectName(u"Pages"_s);
        setAccessibleName(u"صفحه‌هاي گزارش"_s);
        setFocusPolicy(Qt::StrongFocus);
        setBackgroundRole(QPalette::Dark);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        m_images.setMaxCost(ImageBudget);
        // The bar also moves when scrollToPage() sets it, and then the page asked for must stand.
        // With ten pages 300 pixels high in a window of 900, page index 9 wants position 2808 but
        // the bar ends at 2232, where pageAtTop() would answer 7.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (!m_turning)
                m_preview->pageScrolledTo(pageAtTop());
        });
    }

    // The whole sheet, margins included, in device-independent pixels. Scroll ranges, page
    // positions and pictures all derive from this one rounded size, so they agree to the pixel.
    // The minimum of 1 keeps the size usable at any zoom.
    QSize pagePixels() const
    {
        const QSizeF paper = m_preview->m_printer.pageLayout().fullRectPoints().size();
        const double f = m_preview->m_zoom * PixelsPerPoint;
        return QSize(
            std::max(1, int(std::lround(paper.width() * f))), std::max(1, int(std::lround(paper.height() * f))));
    }

    // The zoom at which a page fills the viewport's width, or the whole viewport.
    double fitZoom(Fit fit) const
    {
        const QSizeF paper = m_preview->m_printer.pageLayout().fullRectPoints().size() * PixelsPerPoint;
        // The viewport's size as if no scroll bar were shown. Using the present size instead would
        // make the fit depend on a bar that the fit itself can bring up or hide, and each change
        // would start another resize.
        const QSize room = maximumViewportSize() - QSize(2 * Gap, 2 * Gap);
        // The vertical scroll bar takes its room when the pages are longer than the window.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // In a window 900 pixels wide with a 16 pixel bar, 860 remain for the page; A4 is 793.3
        // pixels wide at zoom 1, so the zoom becomes about 1.084. The minimum of 1 keeps the zoom
        // above zero in a tiny window.
        const double byWidth = std::max(1, room.width() - (fit == Fit::Width ? bar : 0)) / paper.width();
        const double byHeight = std::max(1, room.height()) / paper.height();
        return fit == Fit::Width ? byWidth : std::min(byWidth, byHeight);
    }

    // The zoom, the window's size or the pages changed: the scroll ranges are made
    // anew and the page the user is on stays where it stood in the window. A scroll
    // value clamped to the new range on the way is no page turn.
    void relayout(bool pagesChanged)
    {
        const double within
            = m_slot > 0 ? (verticalScrollBar()->value() - double(m_preview->m_current) * m_slot) / m_slot : 0.0;
        if (pagesChanged)
            m_images.clear();
        m_turning = true;
        updateRanges();
        verticalScrollBar()->setValue(
            int(std::lround((m_preview->m_current + std::clamp(within, 0.0, 0.999)) * m_slot)));
        m_turning = false;
        viewport()->update();
    }

    void scrollToPage(int index)
    {
        m_turning = true;
        // Page i starts at Gap + i * slot, so this position leaves the gap visible above the page.
        // The bar cuts a value past its range, which is why the ranges must be up to date first.
        verticalScrollBar()->setValue(index * (pagePixels().height() + Gap));
        m_turning = false;
        viewport()->update();
    }

    // With pages of 1000 pixels, a slot of 1012 and a window 900 high, the line lies 300 below the
    // top, so page index 1 becomes current at scroll position 712. For pages smaller than the
    // window a third of the slot is used, so that a scroll to a page's start yields that page and
    // not a later one.
    int pageAtTop() const
    {
        const int slot = pagePixels().height() + Gap;
        // The page that holds the line a third down the window.
        const int y = verticalScrollBar()->value() + std::min(viewport()->height(), slot) / 3;
        return std::clamp(y / slot, 0, m_preview->m_pageCount - 1);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (m_preview->m_fit != Fit::None)
            m_preview->applyFit();
        else
            relayout(false);
    }

    // Moves the pixels already on screen, so that just the strip laid bare is repainted. This
    // holds because pages are placed one pixel per step of the scroll bars.
    void scrollContentsBy(int dx, int dy) override { viewport()->scroll(dx, dy); }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        const QSize page = pagePixels();
        const qreal ratio = devicePixelRatioF();
        // The picture's size in device pixels at four bytes each, multiplied as qsizetype because
        // int could overflow at high zoom. At ratio 1 an A4 page at zoom 2 needs about 14.3
        // million bytes and is kept as a picture; at 2.5 it needs about 22.3 million and is
        // painted directly.
        const bool direct = qsizetype(page.width() * ratio) * qsizetype(page.height() * ratio) * 4 > LargestPicture;
        const int slot = page.height() + Gap;
        const int x = pageLeft(page.width());
        const int top = verticalScrollBar()->value();
        const QRect shown = event->rect();
        // Both bounds come from the rows to repaint. With a slot of 1012, scrolled to 1000 in a
        // window 900 high, first is 988 / 1012 = 0 and last is 1899 / 1012 = 1. Either bound may
        // name a page of which just the neighbouring gap is in the area, and the intersects() test
        // skips it.
        const int first = std::max(0, (top + shown.top() - Gap) / slot);
        const int last = std::min(m_preview->m_pageCount - 1, (top + shown.bottom()) / slot);
        for (int i = first; i <= last; ++i) {
            const QRect target(x, Gap + i * slot - top, page.width(), page.height());
            if (!target.intersects(shown))
                continue;
            painter.fillRect(target.translated(3, 3), palette().color(QPalette::Shadow));
            if (!direct) {
                painter.drawImage(target.topLeft(), image(i, page));
                continue;
            }
            // Painting is clipped to the part asked for, and the origin moves to the page's
            // corner, where paintOn() expects it. Without save and restore the clip and the shift
            // would carry over to the next page.
            const QRect part = target.intersected(shown);
            painter.fillRect(part, Qt::white);
            painter.save();
            painter.setClipRect(part);
            painter.translate(target.topLeft());
            m_preview->paintOn(painter, i, page);
            painter.restore();
        }
    }

private:
    int pageLeft(int width) const
    {
        const int room = viewport()->width();
        // A page that fits with its gaps is centred, and the horizontal bar plays no part: 600
        // pixels in a room of 900 start at 150.
        if (width + 2 * Gap <= room)
            return (room - width) / 2;
        const QScrollBar* bar = horizontalScrollBar();
        // Right to left, the bar's value counts from the right edge.
        const int value = isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
        // A page of 1200 in a room of 900 has a range of 0 to 324. Right to left, value 0 counts
        // as 324 and the page starts at -312, so its right edge stands at 888, one gap from the
        // window's edge.
        return Gap - value;
    }

    QImage image(int index, const QSize& page)
    {
        // The size is compared in device-independent pixels, as the kept picture holds device
        // pixels. A picture of another size is made again and replaces the old one under the same
        // index.
        if (const QImage* kept = m_images.object(index); kept && kept->deviceIndependentSize().toSize() == page)
            return *kept;
        const qreal ratio = devicePixelRatioF();
        auto* made = new QImage(m_preview->pageImage(index, page, ratio));
        // Taken before the insert: the cache then owns the picture and deletes it at once if its
        // cost exceeds the budget, so the pointer must not be used afterwards. The copy shares the
        // pixels and costs little.
        const QImage copy = *made;
        m_images.insert(index, made, std::max<qsizetype>(1, made->sizeInBytes()));
        return copy;
    }

    void updateRanges()
    {
        const QSize page = pagePixels();
        const QSize room = viewport()->size();
        m_slot = page.height() + Gap;
        const int height = Gap + m_preview->m_pageCount * m_slot;
        verticalScrollBar()->setRange(0, std::max(0, height - room.height()));
        verticalScrollBar()->setPageStep(room.height());
        verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
        horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * Gap - room.width()));
        horizontalScrollBar()->setPageStep(room.width());
        horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 20));
    }

    PrintPreview* m_preview;
    QCache<int, QImage> m_images;
    bool m_turning = false;
    int m_slot = 0; // a page and the gap below it, as the scroll ranges were last made
};

PrintPreview::PrintPreview(std::shared_ptr<const Reports::Report> report, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_report(std::move(report))
{
    setObjectName(u"PrintPreview"_s);
    setWindowTitle(title);
    setLayoutDirection(Qt::RightToLeft);
    // Set up once: what the user then chooses in the page set-up or the printer
    // dialog stays for every page shown and printed.
    Reports::setUpPrinter(m_printer, *m_report);
    m_pages.setMaxCost(PagesKept);

    auto* bar = new QToolBar(this);
    bar->setObjectName(u"PreviewTools"_s);
    bar->setAccessibleName(u"ابزار پيش‌نمايش"_s);
    // Set before the first addButton(), which takes the toolbar as parent and adds the button to
    // it.
    m_toolBar = bar;

    m_first = addButton("FirstPage", u"صفحه اول"_s, u"رفتن به صفحه اول (Home)"_s);
    m_previous = addButton("PreviousPage", u"صفحه قبل"_s, u"رفتن به صفحه قبل (PgUp)"_s);
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(u"PageNumber"_s);
    m_pageBox->setAccessibleName(u"شماره صفحه"_s);
    m_pageBox->setToolTip(u"شماره صفحه‌اي که نشان داده مي‌شود"_s);
    // Without this, typing 12 would first turn to page 1; the value is now reported when the entry
    // is finished.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setLocale(QLocale::c()); // ASCII digits, as every number of the program
    auto* pageLabel = new QLabel(u"صفحه"_s, bar);
    pageLabel->setObjectName(u"PageLabel"_s);
    pageLabel->setBuddy(m_pageBox);
    m_pageTotal = new QLabel(bar);
    m_pageTotal->setObjectName(u"PageTotal"_s);
    bar->addWidget(pageLabel);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pageTotal);
    m_next = addButton("NextPage", u"صفحه بعد"_s, u"رفتن به صفحه بعد (PgDn)"_s);
    m_last = addButton("LastPage", u"صفحه آخر"_s, u"رفتن به صفحه آخر (End)"_s);
    bar->addSeparator();
    m_zoomOut
        = addButton("ZoomOut", u"کوچک‌نمايي"_s, u"کوچک‌تر نشان دادن صفحه (Ctrl+-)"_s);
    m_zoomBox = new QSpinBox(bar);
    m_zoomBox->setObjectName(u"ZoomPercent"_s);
    m_zoomBox->setAccessibleName(u"اندازه نمايش به درصد"_s);
    m_zoomBox->setToolTip(u"اندازه نمايش صفحه به درصد"_s);
    m_zoomBox->setRange(int(MinZoom * 100), int(MaxZoom * 100));
    m_zoomBox->setSuffix(u"%"_s);
    m_zoomBox->setKeyboardTracking(false);
    m_zoomBox->setLocale(QLocale::c());
    auto* zoomLabel = new QLabel(u"اندازه"_s, bar);
    zoomLabel->setObjectName(u"ZoomLabel"_s);
    zoomLabel->setBuddy(m_zoomBox);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoomBox);
    m_zoomIn
        = addButton("ZoomIn", u"بزرگ‌نمايي"_s, u"بزرگ‌تر نشان دادن صفحه (Ctrl++)"_s);
    m_fitWidth = addButton("FitWidth", u"هم‌عرض پنجره"_s, u"صفحه به پهناي پنجره"_s);
    m_fitPage = addButton("FitPage", u"تمام صفحه"_s, u"يک صفحه کامل در پنجره"_s);
    // A click toggles a checkable button by itself; updateControls() then sets the mark from
    // m_fit, so a second click on the chosen fit leaves it checked.
    m_fitWidth->setCheckable(true);
    m_fitPage->setCheckable(true);
    bar->addSeparator();
    QToolButton* pageSetup
        = addButton("PageSetup", u"تنظيم صفحه"_s, u"اندازه کاغذ، جهت و حاشيه‌ها"_s);
    QToolButton* printButton = addButton("Print", u"چاپ"_s, u"چاپ با چاپگر (Ctrl+P)"_s);
    QToolButton* pdf = addButton("SavePdf", u"ذخيره PDF"_s, u"ذخيره گزارش در فايل PDF"_s);
    QToolButton* closeButton = addButton("ClosePreview", u"بستن"_s, u"بستن پيش‌نمايش (Esc)"_s);

    // The toolbar's own button for what does not fit in a narrow window.
    if (auto* more = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s)) {
        more->setAccessibleName(u"ابزارهاي بيشتر"_s);
        more->setToolTip(u"ابزارهايي که در پهناي پنجره جا نشده‌اند"_s);
    }

    m_view = new PageView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    connect(m_first, &QToolButton::clicked, this, &PrintPreview::firstPage);
    connect(m_previous, &QToolButton::clicked, this, &PrintPreview::previousPage);
    connect(m_next, &QToolButton::clicked, this, &PrintPreview::nextPage);
    connect(m_last, &QToolButton::clicked, this, &PrintPreview::lastPage);
    // The box counts from 1 and m_current from 0.
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int n) {
        if (n - 1 != m_current)
            showPage(n - 1);
    });
    connect(m_zoomIn, &QToolButton::clicked, this, &PrintPreview::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &PrintPreview::zoomOut);
    // The box holds whole percents, so a fitted zoom of 1.084 shows as 108. A value equal to the
    // rounded zoom changes nothing, which keeps the exact zoom and the chosen fit.
    connect(m_zoomBox, &QSpinBox::valueChanged, this, [this](int percent) {
        if (percent != int(std::lround(m_zoom * 100)))
            setZoom(percent / 100.0);
    });
    connect(m_fitWidth, &QToolButton::clicked, this, &PrintPreview::fitWidth);
    connect(m_fitPage, &QToolButton::clicked, this, &PrintPreview::fitPage);
    connect(pageSetup, &QToolButton::clicked, this, &PrintPreview::setUpPage);
    connect(printButton, &QToolButton::clicked, this, &PrintPreview::print);
    connect(pdf, &QToolButton::clicked, this, &PrintPreview::saveAsPdf);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    const auto key = [this](QKeySequence sequence, void (PrintPreview::*slot)()) {
        // A shortcut acts for the whole window by default, so with the focus on the pages PgDn
        // turns a page instead of scrolling by a window. Escape is handled in keyPressEvent().
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::Key_PageDown), &PrintPreview::nextPage);
    key(QKeySequence(Qt::Key_PageUp), &PrintPreview::previousPage);
    key(QKeySequence(Qt::Key_Home), &PrintPreview::firstPage);
    key(QKeySequence(Qt::Key_End), &PrintPreview::lastPage);
    key(QKeySequence::ZoomIn, &PrintPreview::zoomIn);
    // On many keyboards plus is typed with Shift on the equals key, so Ctrl with that key zooms in
    // as well.
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PrintPreview::zoomIn);
    key(QKeySequence::ZoomOut, &PrintPreview::zoomOut);
    key(QKeySequence::Print, &PrintPreview::print);

    // Comes after the view and all controls exist, because it scrolls the view and fills in the
    // boxes and buttons.
    layOut();
    resize(900, 1000);
    m_view->setFocus();
}

// The page view first: it paints from the pages and the report, which go before the
// widget's children do.
PrintPreview::~PrintPreview() { delete m_view; }

QToolButton* PrintPreview::addButton(const char* name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(m_toolBar);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(text);
    b->setAccessibleDescription(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->addWidget(b);
    return b;
}

void PrintPreview::showBeside(QWidget* owner)
{
    if (owner) {
        if (QScreen* screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            // The size is cut first, as the centring below uses it. A 900 by 1000 preview in a
            // free area of 1920 by 1040 at the origin keeps its size and goes to (510, 20).
            resize(std::min(width(), room.width()), std::min(height(), room.height()));
            move(room.center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
}

void PrintPreview::layOut()
{
    const Reports::PageFrame frame = Reports::pageFrame(*m_report, &m_printer);
    m_pages.clear();
    m_pagination = std::make_unique<Reports::Pagination>(*m_report, frame.heightTwips);
    QString error;
    m_pageCount = frame.heightTwips > 0 ? m_pagination->pageCount(&error) : -1;
    if (m_pageCount < 0) {
        m_pageCount = 1;
        tellPagesNotRead(error);
    }
    m_current = std::clamp(m_current, 0, m_pageCount - 1);
    if (m_fit != Fit::None)
        m_zoom = m_view->fitZoom(m_fit);
    m_view->relayout(true);
    m_view->scrollToPage(m_current);
    updateControls();
}

void PrintPreview::updateControls()
{
    // Setting a range or a value can emit valueChanged, which would come back as a page turn, or
    // as setZoom(), which drops the fit.
    const QSignalBlocker pageBlock(m_pageBox);
    const QSignalBlocker zoomBlock(m_zoomBox);
    m_pageBox->setRange(1, m_pageCount);
    m_pageBox->setValue(m_current + 1);
    m_pageTotal->setText(u"از %1"_s.arg(m_pageCount));
    m_zoomBox->setValue(int(std::lround(m_zoom * 100)));
    m_first->setEnabled(m_current > 0);
    m_previous->setEnabled(m_current > 0);
    m_next->setEnabled(m_current < m_pageCount - 1);
    m_last->setEnabled(m_current < m_pageCount - 1);
    // The tolerance treats a zoom within rounding error of the limit as the limit itself.
    m_zoomIn->setEnabled(m_zoom < MaxZoom - 1e-9);
    m_zoomOut->setEnabled(m_zoom > MinZoom + 1e-9);
    m_fitWidth->setChecked(m_fit == Fit::Width);
    m_fitPage->setChecked(m_fit == Fit::Page);
}

void PrintPreview::showPage(int index)
{
    // The clamp lets nextPage() and previousPage() pass an index one beyond either end; the
    // preview then stays on the last or first page.
    m_current = std::clamp(index, 0, m_pageCount - 1);
    m_view->scrollToPage(m_current);
    updateControls();
}

// Follows the scroll bar, so it must not scroll the view itself: showPage() here would snap the
// page to its top under the user's hand.
void PrintPreview::pageScrolledTo(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    updateControls();
}

void PrintPreview::setZoomAndFit(double zoom, Fit fit)
{
    m_fit = fit;
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (std::abs(zoom - m_zoom) > 1e-9) {
        m_zoom = zoom;
        m_view->relayout(true);
    }
    updateControls();
}

void PrintPreview::setZoom(double zoom) { setZoomAndFit(zoom, Fit::None); }

// Steps multiply: 1, 1.25, 1.5625 and so on, and zoomOut() divides back the same way. From 4.5 the
// step would give 5.625, which setZoomAndFit() cuts to 5.
void PrintPreview::zoomIn() { setZoom(m_zoom * ZoomStep); }

void PrintPreview::zoomOut() { setZoom(m_zoom / ZoomStep); }

void PrintPreview::fitWidth() { setZoomAndFit(m_view->fitZoom(Fit::Width), Fit::Width); }

void PrintPreview::fitPage() { setZoomAndFit(m_view->fitZoom(Fit::Page), Fit::Page); }

void PrintPreview::applyFit()
{
    if (m_fit == Fit::None)
        return;
    const Fit fit = m_fit;
    const double zoom = m_view->fitZoom(fit);
    m_fit = fit;
    const bool changed = std::abs(zoom - m_zoom) > 1e-9;
    if (changed)
        m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    m_view->relayout(changed);
    updateControls();
}

QImage PrintPreview::pageImage(int index, const QSize& pixels, qreal ratio)
{
    // The picture has device pixels, while the ratio set on it lets paintOn() work in page pixels:
    // 800 by 1000 at ratio 1.5 makes 1200 by 1500. The white fill is the paper and is needed, as a
    // new QImage starts with undefined pixels.
    QImage image((QSizeF(pixels) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintOn(painter, index, pixels);
    return image;
}

// The page returned belongs to m_pages and lasts until a later insert pushes it out or layOut()
// clears the cache, so use it at once and do not keep it.
const Reports::Page* PrintPreview::laidOutPage(int index)
{
    if (const Reports::Page* kept = m_pages.object(index))
        return kept;
    auto page = std::make_unique<Reports::Page>();
    QString error;
    // A failed page is not cached, so a later call tries to read it again.
    if (!m_pagination->page(index, page.get(), &error)) {
        tellPagesNotRead(error);
        return nullptr;
    }
    const Reports::Page* made = page.get();
    // The page counts as 1 against a limit of 8, so this insert cannot delete the page being
    // added, and the pointer taken before it stays good.
    m_pages.insert(index, page.release());
    return made;
}

void PrintPreview::paintOn(QPainter& painter, int index, const QSize& pixels)
{
    const Reports::Page* page = laidOutPage(index);
    if (!page)
        return;
    const QPageLayout layout = m_printer.pageLayout();
    const QRectF paper = layout.fullRectPoints();
    const QRectF paint = layout.paintRectPoints();
    const double perPoint = pixels.width() / paper.width(); // device-independent pixels
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(paint.left() * perPoint, paint.top() * perPoint);
    // Fits the report's width to the printable width, with the same factor for height. A4 in 793
    // pixels gives 1.333 pixels a point; with a printable width of 523 points, about 697 pixels, a
    // report 10460 units wide is scaled by about 0.067.
    const double scale = paint.width() * perPoint / std::max(1, m_report->width());
    painter.scale(scale, scale);
    Reports::paintPage(painter, *page);
    painter.restore();
    emit pagePainted(index);
}

void PrintPreview::tellPagesNotRead(const QString& detail)
{
    if (m_toldPagesNotRead)
        return;
    // Set before the box is queued, so further pages failing in the same paint do not queue more.
    // It stays set, so later layouts are silent too.
    m_toldPagesNotRead = true;
    // Not from inside a paint: the box comes up once the paint is done.
    QTimer::singleShot(0, this, [this, detail] { Notices::failure(this, Notices::previewPagesNotRead(), detail); });
}

void PrintPreview::setUpPage()
{
    if (Dialogs::setUpPage(this, &m_printer))
        layOut();
}

void PrintPreview::print()
{
    m_printer.setFromTo(0, 0);
    if (!Dialogs::choosePrinter(this, &m_printer, m_pageCount))
        return;
    // The dialog may have changed the paper: the pages are those of the printer chosen.
    layOut();
    Reports::PageRange range;
    if (m_printer.printRange() == QPrinter::PageRange && m_printer.fromPage() > 0) {
        range.first = m_printer.fromPage() - 1;
        range.last = std::max(m_printer.fromPage(), m_printer.toPage()) - 1;
    } else if (m_printer.printRange() == QPrinter::CurrentPage) {
        range.first = range.last = m_current;
    }
    QString error;
    if (!printOn(range, &error))
        Notices::failure(this, Notices::printFailed(), error);
}

bool PrintPreview::printOn(Reports::PageRange range, QString* error)
{
    const QString file = m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName() : QString();
    if (file.isEmpty())
        return Reports::render(*m_report, &m_printer, error, range);
    // Printed to a file: written beside it and put in its place only when whole, so a
    // print that fails part-way leaves an earlier file as it was.
    StagedFile staged(file);
    if (!staged.open(error))
        return false;
    m_printer.setOutputFileName(staged.temporaryPath());
    const bool rendered = Reports::render(*m_report, &m_printer, error, range);
    m_printer.setOutputFileName(file);
    if (!rendered)
        return false; // the temporary goes, the file stays as it was
    // The printer says nothing of a write that failed (a full disk): a PDF ends with
    // its end-of-file mark only when it was written to its end.
    QFile written(staged.temporaryPath());
    QByteArray tail;
    if (written.open(QIODevice::ReadOnly) && written.size() > 0) {
        written.seek(std::max<qint64>(0, written.size() - 64));
        tail = written.readAll();
    }
    written.close();
    if (!tail.contains("%%EOF")) {
        if (error)
            *error = u"فايل %1 کامل نوشته نشد؛ شايد جاي خالي روي ديسک نمانده باشد."_s.arg(Reason::quotedPath(file));
        return false;
    }
    return staged.commit(error);
}

void PrintPreview::saveAsPdf()
{
    const QString name = (m_report->title().isEmpty() ? u"Ashvel"_s : m_report->title()) + u".pdf"_s;
    QString path = Dialogs::saveFileIn(this, u"ذخيره PDF"_s, Desktop::documentsFolder(), name, u"PDF (*.pdf)"_s);
    if (path.isEmpty())
        return;
    // A name typed without an ending gets one; a name with any other ending is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".pdf"_s;
    QString error;
    // The preview printer's layout goes along, so the file has the paper, orientation and margins
    // chosen in the page set-up.
    const QPageLayout layout = m_printer.pageLayout();
    const bool written = Reports::printToPdf(*m_report, path, &error, &layout);
    if (!written)
        Notices::failure(this, Notices::pdfNotSaved(path), error);
}

void PrintPreview::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget does not close on Escape as a QDialog does.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
