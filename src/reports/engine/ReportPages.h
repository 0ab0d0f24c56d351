#pragma once
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <memory>

#include "reports/engine/Report.h"

class QTextLayout;

// A report laid out on pages: what goes where, in twips from the top-left corner of
// the printable area. Built again for every rendering, so row numbers and grown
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

// pageHeightTwips: the printable height in the report's twips (after scaling its
// width to the printable width).
QVector<Page> paginate(const Report& report, double pageHeightTwips);

// The font of an item at the report's scale (pixel size in twips).
QFont reportFont(const FontSpec& spec);

}
