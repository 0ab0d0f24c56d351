#pragma once
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <memory>

#include "reports/engine/Report.h"

class QTextLayout;

// A report laid out on pages: what goes where, in twips from the top-left corner of
// the printable area. Laid out again for every rendering, so row numbers and grown
// texts always come from the report as it stands.
namespace Reports {

struct PlacedItem {
    const Item* item = nullptr; // into the report, which must outlive the pages
    QRectF rect; // the item's (grown) frame on this page
    QRectF clip; // the part of the page this fragment may paint in; empty: no clip
    // Labels: the text lines of this fragment, drawn with the layout's origin at `origin`.
    std::shared_ptr<QTextLayout> layout;
    QPointF origin;
    int firstLine = 0;
    int lineCount = 0;
    int row = -1; // the detail row, or -1

    QString text() const; // the fragment's lines, joined by "\n"
};

struct Page {
    QVector<PlacedItem> items;
    // Texts of the labels on the page, in placing order (fragments of one label joined).
    QStringList texts() const;
    // Names of the items placed on the page (a name once per fragment).
    QStringList itemNames() const;
};

// A report laid out a page at a time, for one printable height in the report's
// twips (after scaling its width to the printable width). A first pass finds where
// each page starts: it lays out only what decides that (the headers and footers, and
// the detail rows whose height depends on their values), so a long list is counted
// without reading its rows. A page is then laid out when it is asked for, its rows
// fetched then; the pages are the same as laying out the whole report at once.
// The report must outlive the pagination and stay unchanged while it is used.
class Pagination {
public:
    Pagination(const Report& report, double pageHeightTwips);
    ~Pagination();
    Pagination(const Pagination&) = delete;
    Pagination& operator=(const Pagination&) = delete;

    // The number of pages (at least one), or -1 when the rows could not be read.
    int pageCount(QString* error = nullptr);
    // Lays out page `index` (from 0); false when it is not a page or its rows could
    // not be read.
    bool page(int index, Page* out, QString* error = nullptr);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// Every page at once (pageHeightTwips as for Pagination); none when the rows could
// not be read.
QVector<Page> paginate(const Report& report, double pageHeightTwips);

// The font of an item at the report's scale (pixel size in twips).
QFont reportFont(const FontSpec& spec);

}
