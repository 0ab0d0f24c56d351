#pragma once
#include <QString>

#include "reports/engine/ReportPages.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// Puts a report on paper, a preview or a PDF file.
//
// Use: build the Report, set its captions, pictures and rows by name, then
//   - PDF:      Reports::printToPdf(report, fileName, &error);
//   - printer:  QPrinter printer; Reports::setUpPrinter(printer, report);
//               Reports::render(report, &printer, &error);
//   - preview:  set up the preview's printer the same way and call render() from
//               its paintRequested signal; the report must stay alive while the
//               preview is open, since every page turn or zoom renders it anew.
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

// Lays out and paints every page; false (with a reason in English for the log of
// the caller) when the device cannot be painted on.
bool render(const Report& report, QPagedPaintDevice* device, QString* error = nullptr);
// One page painted with twips as the painter's units (previews of a single page).
void paintPage(QPainter& painter, const Page& page);

bool printToPdf(const Report& report, const QString& fileName, QString* error = nullptr);

}
