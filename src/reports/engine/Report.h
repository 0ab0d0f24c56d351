#pragma once
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// A banded report as the layouts were drawn: sections of items placed in twips.
//
// How a report is printed:
// - Sections are kept in the order they were added; only their kind matters for
//   printing. The report header prints once at the top of the first page, the page
//   header at the top of every page (under the report header on the first), the
//   detail once per row of the rows, the report footer once after the last row and
//   the page footer at the bottom of every page.
// - A can-grow label that needs more lines than its height grows downwards; items
//   that lie wholly below it in its section move down with it and the section grows.
// - A fixed label keeps to its frame: a text that needs more lines than the frame
//   holds is set smaller (down to half its size) until it fits or takes one line,
//   and what still does not fit is cut at the frame, so no row draws into another.
// - A section that does not fit on what is left of a page moves to the next page.
//   A section taller than a whole page (a single sheet whose can-grow text runs long)
//   is cut between text lines and flows onto further pages, each with its page
//   header and page footer. So a one-sheet report is: set no rows (the detail then
//   prints exactly once), put everything in the detail, the address in the page
//   footer, and make the long text a can-grow label.
// - Row values: a label with a field shows that field of the row being printed; a
//   row-number label shows the row's position (1, 2, 3 ...), worked out again on
//   every rendering, so a second print or a re-render numbers from 1 again.
// - Captions, pictures and visibility are set by item name (names are unique in a
//   report; an unknown name does nothing and says false).
// The report's twips width is scaled to the printable width of the page; texts are
// laid out right to left with the mapped fonts (the families the layouts name).
namespace Reports {

enum class SectionKind { ReportHeader, PageHeader, Detail, PageFooter, ReportFooter };
enum class ItemKind { Label, Image, Line, Box };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.25;
    bool bold = false;
};

struct Item {
    ItemKind kind = ItemKind::Label;
    QString name;
    // Twips inside the section. A line runs from (left, top) to (left + width, top + height).
    int left = 0, top = 0, width = 0, height = 0;
    // Labels.
    QString caption;
    FontSpec font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop; // horizontal taken as absolute
    bool canGrow = false;
    // LayoutDirectionAuto: right to left when the text's first letter is.
    Qt::LayoutDirection direction = Qt::RightToLeft;
    QString field; // when set, a detail label shows this field of the row
    bool rowNumber = false; // a detail label that shows the row's position from 1
    // Images: drawn inside the frame, keeping their proportions, centred.
    QImage picture;
    // Lines and boxes: pen width in twips; a box is filled when fill is valid.
    int penTwips = 15;
    QColor color = Qt::black;
    QColor fill;
    bool visible = true;
};

struct Section {
    SectionKind kind = SectionKind::Detail;
    QString name;
    int height = 0;
    bool visible = true;
    QVector<Item> items;
};

// The rows a report prints its detail for.
class Rows {
public:
    virtual ~Rows() = default;
    virtual int count() const = 0;
    virtual QString value(int row, const QString& field) const = 0;
    // Called before the values of the rows [first, first + count) are asked for, a
    // page's rows at a time: rows read from a file read them here (and may forget
    // the ones read before). False, with a reason, when they cannot be read.
    virtual bool fetch(int first, int count, QString* error) const;
};

// Rows held as texts, fields matched without regard to case.
class TableRows : public Rows {
public:
    explicit TableRows(QStringList fields);
    void append(const QStringList& values);
    int count() const override { return int(m_rows.size()); }
    QString value(int row, const QString& field) const override;

private:
    QStringList m_fields;
    QVector<QStringList> m_rows;
};

class Report {
public:
    explicit Report(int widthTwips);

    int width() const { return m_width; }
    Section& addSection(SectionKind kind, const QString& name, int heightTwips);
    // Adds to the section last added; the item returned (to refine it) stays valid
    // only until the next add.
    Item& addLabel(const QString& name, int left, int top, int width, int height, const QString& caption,
        const FontSpec& font, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);
    Item& addImage(const QString& name, int left, int top, int width, int height);
    Item& addLine(const QString& name, int x1, int y1, int x2, int y2, int penTwips = 15);
    Item& addBox(const QString& name, int left, int top, int width, int height, const QColor& fill = {});

    const QVector<Section>& sections() const { return m_sections; }
    Section* section(const QString& name);
    Item* item(const QString& name);
    const Item* item(const QString& name) const;

    bool setCaption(const QString& itemName, const QString& caption);
    bool setPicture(const QString& itemName, const QImage& picture);
    bool setVisible(const QString& itemName, bool visible);
    bool setSectionVisible(const QString& sectionName, bool visible);

    // nullptr (the default): the detail prints once, for a row without fields.
    void setRows(std::shared_ptr<const Rows> rows) { m_rows = std::move(rows); }
    const Rows* rows() const { return m_rows.get(); }
    // How many times the detail prints.
    int detailCount() const { return m_rows ? m_rows->count() : 1; }

    // Page margins around the printable area, millimetres on every side.
    double marginMm() const { return m_marginMm; }
    void setMarginMm(double mm) { m_marginMm = mm; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

private:
    int m_width;
    QVector<Section> m_sections;
    std::shared_ptr<const Rows> m_rows;
    double m_marginMm = 10.0;
    QString m_title;
};

}
