/*
 * Paints a profile chart from fixed layouts in twips, one for each chart kind. designOf() picks
 * the layout, TwipsCanvas scales it to the device, and PaintProfileChart draws panels, grid,
 * ticks, captions and profile lines in that order, each over what came before. The scene brings
 * the kind, the panel colour and the lines; positions come from the layout and ProfilePointX().
 * Heights grow downwards, so higher values have smaller y.
 */
#include "reports/ProfileChart.h"

#include <QFont>
#include <QPainter>
#include <QPen>

using namespace Qt::StringLiterals;

namespace {
// Only the choice is stored, because the inverted colour depends on the panel fill, which comes
// with the scene.
enum class GridInk { Black, Inverted };

// One height, drawn across both panels.
struct GridLine {
    double y;
    Qt::PenStyle style;
    GridInk ink;
};

// The top left corner of the label's box; the text is aligned to that corner, not centred on its
// tick.
struct TickLabel {
    QString text;
    double left;
    double top;
};

// The fixed picture of one window's chart, in twips.
struct ChartDesign {
    QRectF left, right;
    // Kept apart from the panel rectangles, since the lines do not end exactly on their edges. The
    // numbers without a default must all be set by the design functions before a chart is painted.
    double gridLeftFrom, gridLeftTo, gridRightFrom, gridRightTo;
    QList<GridLine> grid;
    // Ticks on the left and right axes: [from, to] in x at each height.
    QList<double> leftTicks, rightTicks;
    double leftTickFrom, leftTickTo, rightTickFrom, rightTickTo;
    // Shorter unlabelled ticks of the norm chart's T axis.
    QList<double> minorLeftTicks;
    // Has a meaning only when minorLeftTicks is filled; these ticks end at leftTickTo like the
    // long ones.
    double minorLeftTickFrom = 0;
    QList<TickLabel> tickLabels;
    double tickFontTwips;
    // The PSDI caption of the top row has its own height, 15 twips above its neighbours in each
    // design.
    double captionTopRow, captionTopRowPsdi, captionBottomRow;
};

// 8.25 point (MS Sans Serif) is 11 pixels: 165 twips; 9.75 point is 13 pixels.
constexpr double SmallFont = 165;
constexpr double TickFontPair = 195;
// 16 pixels at 15 twips to the pixel, enough for both the 11 and the 13 pixel font.
constexpr double LabelHeight = 240;

const QStringList& columnCaptions()
{
    // The order must match the points of ProfilePointX(), with a caption for each of the
    // ProfilePointCount points. PaintProfileChart also counts on PSDI being at index 10.
    static const QStringList captions = { u"SOM"_s, u"OC"_s, u"IS"_s, u"DEP"_s, u"ANX"_s, u"HOS"_s, u"PHOB"_s, u"PAR"_s,
        u"PSY"_s, u"GSI"_s, u"PSDI"_s, u"PST"_s };
    return captions;
}

// The 0..4 scale of the raw and the pair chart: the same heights, each chart with
// its own x positions.
ChartDesign zeroToFourDesign(double leftPanelX, double rightPanelX, double leftLabelX, double rightLabelX)
{
    // Fills in what both charts share; the caller still has to set the grid and tick spans and the
    // tick font.
    ChartDesign d;
    d.left = QRectF(leftPanelX, 900, 7665, 6285);
    d.right = QRectF(rightPanelX, 900, 4110, 6285);
    // From value 0 at the bottom to 4 at the top. The steps are 1365, 1335, 1350 and 1350 twips,
    // so no single step gives these heights.
    d.grid = { { 6975, Qt::DotLine, GridInk::Inverted }, { 5610, Qt::SolidLine, GridInk::Black },
        { 4275, Qt::DotLine, GridInk::Black }, { 2925, Qt::SolidLine, GridInk::Inverted },
        { 1575, Qt::DotLine, GridInk::Inverted } };
    d.leftTicks = d.rightTicks = { 6975, 5610, 4275, 2925, 1575 };
    const QList<double> leftTops = { 6885, 5490, 4185, 2835, 1440 };
    const QList<double> rightTops = { 6840, 5535, 4185, 2835, 1440 };
    // The value is also the index into the label tops: 0 stands at 6885 on the left, 90 twips
    // above its line at 6975.
    for (int v = 0; v <= 4; ++v) {
        d.tickLabels.append({ QString::number(v), leftLabelX, leftTops[v] });
        d.tickLabels.append({ QString::number(v), rightLabelX, rightTops[v] });
    }
    d.captionTopRow = 675;
    d.captionTopRowPsdi = 660;
    d.captionBottomRow = 7200;
    return d;
}

ChartDesign rawDesign()
{
    ChartDesign d = zeroToFourDesign(540, 8415, 225, 12780);
    d.gridLeftFrom = 540;
    d.gridLeftTo = 8190;
    d.gridRightFrom = 8415;
    d.gridRightTo = 12510;
    // The left ticks run 5 twips past the panel's edge at 540, so they meet its border without a
    // gap.
    d.leftTickFrom = 400;
    d.leftTickTo = 545;
    d.rightTickFrom = 12480;
    d.rightTickTo = 12645;
    d.tickFontTwips = SmallFont;
    return d;
}

ChartDesign pairDesign()
{
    // The panels and labels lie 45 twips to the left of the raw chart's.
    ChartDesign d = zeroToFourDesign(495, 8370, 180, 12735);
    // Starts 45 twips before the panel's edge at 495, in the stretch the ticks from 360 to 510
    // cover.
    d.gridLeftFrom = 450;
    d.gridLeftTo = 8145;
    d.gridRightFrom = 8370;
    d.gridRightTo = 12465;
    d.leftTickFrom = 360;
    d.leftTickTo = 510;
    d.rightTickFrom = 12435;
    d.rightTickTo = 12600;
    d.tickFontTwips = TickFontPair;
    return d;
}

ChartDesign normDesign()
{
    ChartDesign d;
    d.left = QRectF(630, 855, 7665, 6285);
    d.right = QRectF(8505, 855, 4110, 6285);
    d.gridLeftFrom = 600;
    d.gridLeftTo = 8280;
    d.gridRightFrom = 8505;
    d.gridRightTo = 12600;
    // Both axes label the same heights: the line at 50 on the left reads 50 on the right, the one
    // at 40 reads 16. The left axis has eleven labels and the right ten, and the lists of tops
    // must keep those lengths.
    const QStringList tLabels
        = { u"30"_s, u"35"_s, u"40"_s, u"45"_s, u"50"_s, u"55"_s, u"60"_s, u"65"_s, u"70"_s, u"75"_s, u"80"_s };
    const QStringList pLabels
        = { u"02"_s, u"07"_s, u"16"_s, u"30"_s, u"50"_s, u"70"_s, u"84"_s, u"93"_s, u"98"_s, u"99"_s };
    const QList<double> leftTops = { 6795, 6210, 5640, 5040, 4410, 3825, 3240, 2610, 2025, 1395, 855 };
    const QList<double> rightTops = { 6750, 6210, 5580, 5040, 4410, 3825, 3240, 2610, 2025, 1395 };
    for (int i = 0; i < 10; ++i) {
        // Five T points take 600 twips, with T 30 at 6930; T 60 is i = 6, so 6930 - 3600 = 3330.
        const double y = 6930 - 600 * i;
        // The lines of T 40 and T 50. Comparing doubles is exact here because the heights are
        // whole numbers, but a new origin or step needs new values here.
        const bool black = y == 5730 || y == 4530;
        d.grid.append({ y, Qt::DotLine, black ? GridInk::Black : GridInk::Inverted });
        d.rightTicks.append(y);
        d.tickLabels.append({ pLabels[i], 12825, rightTops[i] });
    }
    // One round more than above: T 80, at 930, has a left tick and label but no grid line and
    // nothing on the right axis.
    for (int i = 0; i <= 10; ++i) {
        d.leftTicks.append(6930 - 600 * i);
        d.tickLabels.append({ tLabels[i], 225, leftTops[i] });
    }
    // One tick per T point between the labelled ones.
    for (int t = 31; t < 80; ++t) {
        // T 31 gives 6930 - 120 = 6810. Multiples of 5 are left out, as they have their long ticks
        // already.
        if (t % 5)
            d.minorLeftTicks.append(6930 - 120 * (t - 30));
    }
    d.leftTickFrom = 480;
    d.leftTickTo = 630;
    d.minorLeftTickFrom = 555;
    d.rightTickFrom = 12570;
    d.rightTickTo = 12735;
    d.tickFontTwips = SmallFont;
    d.captionTopRow = 630;
    d.captionTopRowPsdi = 615;
    d.captionBottomRow = 7155;
    return d;
}

const ChartDesign& designOf(ProfileChartKind kind)
{
    // All three are built on the first call and live until the program ends, so the returned
    // reference stays valid. A kind not named below gets the raw design.
    static const ChartDesign raw = rawDesign();
    static const ChartDesign norm = normDesign();
    static const ChartDesign pair = pairDesign();
    switch (kind) {
    case ProfileChartKind::Norm:
        return norm;
    case ProfileChartKind::Pair:
        return pair;
    case ProfileChartKind::Raw:
        break;
    }
    return raw;
}

// (192, 255, 192) becomes (63, 0, 63). Transparency is not carried over: the result is opaque.
QColor inverted(const QColor& c) { return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()); }

// Maps twips to the device, keeping text crisp: text is drawn at its device size
// rather than scaled as a picture.
class TwipsCanvas {
public:
    // The scale is pixels per twip: at 1/15, 30 twips are 2 pixels. The painter is borrowed and
    // must outlive the canvas.
    TwipsCanvas(QPainter& painter, double scale)
        : m_p(painter)
        , m_s(scale)
    {
    }
    QPointF pt(double x, double y) const { return { x * m_s, y * m_s }; }
    QPointF pt(const QPointF& p) const { return pt(p.x(), p.y()); }
    QRectF rect(const QRectF& r) const { return { r.x() * m_s, r.y() * m_s, r.width() * m_s, r.height() * m_s }; }
    QPen pen(const QColor& color, double widthTwips, Qt::PenStyle style = Qt::SolidLine) const
    {
        QPen p(color, widthTwips * m_s, style);
        // Qt's default square cap would lengthen each line by half its width at both ends.
        p.setCapStyle(Qt::FlatCap);
        return p;
    }
    // Uses whatever pen the painter holds, so set it first, and again after text(), which leaves a
    // black one behind.
    void line(double x1, double y1, double x2, double y2) { m_p.drawLine(pt(x1, y1), pt(x2, y2)); }
    void text(const QString& s, const QRectF& twips, int flags, double fontTwips, bool bold = true)
    {
        QFont f(u"MS Sans Serif"_s);
        // Qt needs a pixel size above zero, so a very small scale still gives 1. 165 twips at 1/15
        // give 11.
        f.setPixelSize(qMax(1, qRound(fontTwips * m_s)));
        f.setBold(bold);
        m_p.setFont(f);
        m_p.setPen(Qt::black);
        m_p.drawText(rect(twips), flags, s);
    }

private:
    QPainter& m_p;
    double m_s;
};
}

ProfileWindowColours DesignColours(ProfileChartKind kind)
{
    switch (kind) {
    case ProfileChartKind::Norm:
        return { QColor(0xD3, 0xE0, 0xD1), QColor(0xE9, 0xFA, 0xBA) };
    case ProfileChartKind::Pair:
        return { QColor(119, 104, 98), QColor(216, 197, 61) };
    case ProfileChartKind::Raw:
        break;
    }
    return { QColor(0x86, 0xBF, 0x87), QColor(0xC0, 0xFF, 0xC0) };
}

ProfileChartLine FirstLineStyle(ProfileChartKind kind)
{
    ProfileChartLine style;
    style.color = QColor(64, 0, 0);
    // 3 pixels for the pair chart, the width SecondLineStyle() also has, and 2 for the others, at
    // 15 twips to the pixel.
    style.widthTwips = kind == ProfileChartKind::Pair ? 45 : 30;
    return style;
}

ProfileChartLine SecondLineStyle()
{
    ProfileChartLine style;
    style.color = QColor(135, 241, 231);
    style.widthTwips = 45;
    return style;
}

// In unscaled twips, the same rectangles that PaintProfileChart fills.
QRectF DimensionPanel(ProfileChartKind kind) { return designOf(kind).left; }
QRectF IndexPanel(ProfileChartKind kind) { return designOf(kind).right; }

void PaintProfileChart(QPainter& painter, const ProfileChartScene& scene, double pixelsPerTwip)
{
    const ChartDesign& d = designOf(scene.kind);
    painter.save();
    // The chart's coordinates read left to right whatever the window's direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    // The fixed picture is axis-aligned and stays sharp; only the profile lines are smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    TwipsCanvas c(painter, pixelsPerTwip);

    // Panels with a black border of two pixels, drawn inside their rectangle.
    for (const QRectF& panel : { d.left, d.right }) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(scene.panelFill);
        painter.drawRect(c.rect(panel));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(c.pen(Qt::black, 30));
        // A stroke lies half on each side of its path, so moving the path in by 15, half the pen's
        // 30, puts the border's outer edge on the panel's edge.
        painter.drawRect(c.rect(panel.adjusted(15, 15, -15, -15)));
    }

    // Grid lines; the inverted ones take the colour opposite to the panel's.
    for (const GridLine& g : d.grid) {
        const QColor ink = g.ink == GridInk::Black ? QColor(Qt::black) : inverted(scene.panelFill);
        painter.setPen(c.pen(ink, 15, g.style));
        c.line(d.gridLeftFrom, g.y, d.gridLeftTo, g.y);
        c.line(d.gridRightFrom, g.y, d.gridRightTo, g.y);
    }

    // Axis ticks, outside the panels, and their labels.
    painter.setPen(c.pen(Qt::black, 15));
    // All ticks come before the first label, because c.text() changes the pen they share.
    for (double y : d.leftTicks)
        c.line(d.leftTickFrom, y, d.leftTickTo, y);
    // Empty for the raw and the pair chart.
    for (double y : d.minorLeftTicks)
        c.line(d.minorLeftTickFrom, y, d.leftTickTo, y);
    for (double y : d.rightTicks)
        c.line(d.rightTickFrom, y, d.rightTickTo, y);
    for (const TickLabel& t : d.tickLabels)
        c.text(t.text, QRectF(t.left, t.top, 400, LabelHeight), Qt::AlignLeft | Qt::AlignTop, d.tickFontTwips);

    // Column captions over and under the panels, centred on their points.
    const auto& xs = ProfilePointX(scene.kind);
    const QStringList& captions = columnCaptions();
    for (int p = 0; p < ProfilePointCount; ++p) {
        // Index 10 is PSDI; its caption in the bottom row is level with the others.
        const double top = p == 10 ? d.captionTopRowPsdi : d.captionTopRow;
        const int flags = Qt::AlignHCenter | Qt::AlignTop;
        c.text(captions[p], QRectF(xs[p] - 400, top, 800, LabelHeight), flags, SmallFont);
        c.text(captions[p], QRectF(xs[p] - 400, d.captionBottomRow, 800, LabelHeight), flags, SmallFont);
    }

    // The profile lines, each over the ones before it.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const ProfileChartLine& l : scene.lines) {
        QPen pen = c.pen(l.color, l.widthTwips);
        // Each segment is a separate drawLine call, so it is the round caps that fill the corner
        // where two segments meet.
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        for (const QLineF& s : l.line.segments())
            painter.drawLine(c.pt(s.p1()), c.pt(s.p2()));
    }
    painter.restore();
}
