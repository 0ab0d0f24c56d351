#pragma once
#include <QCache>
#include <QPrinter>
#include <QWidget>
#include <memory>

class QLabel;
class QSpinBox;
class QToolBar;
class QToolButton;
namespace Reports {
class Pagination;
class Report;
struct Page;
struct PageRange;
}

// The program's print preview of a report: the pages are laid out and painted when
// they come into view, and only those, so a list of many pages opens at once and a
// page turn or a zoom costs the pages shown. The user turns pages (buttons,
// PgUp/PgDn/Home/End), zooms (in, out, to the window's width, to a whole page), sets
// the page up, and prints to a printer or to a PDF file. The page set-up is made
// once, when the preview opens; what the user chooses afterwards stays.
class PrintPreview : public QWidget {
    Q_OBJECT
public:
    PrintPreview(std::shared_ptr<const Reports::Report> report, const QString& title, QWidget* parent = nullptr);
    ~PrintPreview() override;

    // Shows the preview as a window of its own, on the owner's screen when there is one.
    void showBeside(QWidget* owner);

    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_current; } // from 0
    // Screen pixels per point of paper: 1 is the paper's own size at 96 dpi.
    double zoom() const { return m_zoom; }
    enum class Fit { None, Width, Page };
    Fit fit() const { return m_fit; }
    QPrinter* printer() { return &m_printer; }

public slots:
    void showPage(int index);
    void nextPage() { showPage(m_current + 1); }
    void previousPage() { showPage(m_current - 1); }
    void firstPage() { showPage(0); }
    void lastPage() { showPage(m_pageCount - 1); }
    void zoomIn();
    void zoomOut();
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    void setUpPage();
    // Through the printer dialog; a failure is told once.
    void print();
    // Asks for the file (the save dialog), then writes every page to it.
    void saveAsPdf();

signals:
    // A page laid out and painted for the screen (index from 0).
    void pagePainted(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class PageView;
    friend class PageView;

    void layOut(); // a new pagination for the printer's page, the view told
    void updateControls();
    void pageScrolledTo(int index);
    void setZoomAndFit(double zoom, Fit fit);
    void applyFit(); // the fit chosen, again for the window's new size
    QImage pageImage(int index, const QSize& pixels, qreal ratio);
    // Lays out the page (or takes it as laid out before); nullptr, told once, when its
    // rows cannot be read.
    const Reports::Page* laidOutPage(int index);
    // The page at `pixels` size, its top-left corner at the painter's origin.
    void paintOn(QPainter& painter, int index, const QSize& pixels);
    void tellPagesNotRead(const QString& detail);
    // The pages to the printer as the dialog left it; a print to a file is staged.
    bool printOn(Reports::PageRange range, QString* error);
    QToolButton* addButton(const char* name, const QString& text, const QString& tip);

    std::shared_ptr<const Reports::Report> m_report;
    QPrinter m_printer { QPrinter::HighResolution };
    std::unique_ptr<Reports::Pagination> m_pagination;
    QCache<int, Reports::Page> m_pages;
    int m_pageCount = 1;
    int m_current = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::Width;
    bool m_toldPagesNotRead = false;

    QToolBar* m_toolBar = nullptr;
    PageView* m_view = nullptr;
    QToolButton *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
    QToolButton *m_zoomIn = nullptr, *m_zoomOut = nullptr, *m_fitWidth = nullptr, *m_fitPage = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QSpinBox* m_zoomBox = nullptr;
    QLabel* m_pageTotal = nullptr;
};
