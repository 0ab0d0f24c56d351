#pragma once
#include <QString>

#include "reports/engine/ReportPages.h"

class QPageLayout;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Puts a report on paper, a preview or a PDF file.
//
// Use: build the Report, set its captions, pictures and rows by name, then
//   - PDF:      Reports::printToPdf(report, fileName, &error);
//   - printer:  QPrinter printer; Reports::setUpPrinter(printer, report);
//               Reports::render(report, &printer, &error);
//   - preview:  the program's preview (ui/common/PrintPreview) lays out with a
//               Pagination for its printer's frame and paints the pages it shows
//               with paintPage(); the report must stay alive while it is open.
namespace Reports {

// A4 portrait with the report's margins, named after the report's title.
void setUpPrinter(QPrinter& printer, const Report& report);

// The printable area of the device in the report's twips: the report's width
// scaled to the printable width.
struct PageFrame {
    double scale = 1; // device pixels per report twip
    double heightTwips = 0;
};
PageFrame pageFrame(const Report& report, QPagedPaintDevice* device);

// Pages from first to last (from 0; last -1: to the end), clamped to the pages there are.
struct PageRange {
    int first = 0;
    int last = -1;
};

// Lays out and paints the pages, one at a time; false (with the reason in Persian, the
// rows' own words after it) when the device cannot be painted on or the rows cannot be read.
bool render(const Report& report, QPagedPaintDevice* device, QString* error = nullptr, PageRange range = {});
// One page painted with twips as the painter's units (previews of a single page).
void paintPage(QPainter& painter, const Page& page);

// A PDF file of the report; on the page layout given (a preview's, as its user set it),
// else A4. The file is written beside the one it replaces and put in its place only
// when whole; on failure an earlier file is left as it was and *error says why, in
// Persian, the system's words after it.
bool printToPdf(
    const Report& report, const QString& fileName, QString* error = nullptr, const QPageLayout* layout = nullptr);

}
