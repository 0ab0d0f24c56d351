/*
 * Places a subject's twelve values on a chart: x comes from a fixed table for the chart kind, y
 * from a height function in twips, where a smaller y is higher up. The raw and pair charts share
 * rawLine, which passes the stored texts through RawValueRow and gives each value a point. The
 * norm chart reads its texts with LeadingNumber and may leave gaps. ProfileLine::segments then
 * turns the points into the lines to draw.
 */
#include "core/ProfilePlot.h"

#include "core/NumberText.h"

#include <algorithm>

namespace {
constexpr int PstPoint = 11;

// The bottom edge of the raw and pair charts' panels (twips).
constexpr double RawPanelBottom = 900 + 6285;
// The raw lines are held just below the panels' top edge.
constexpr double RawTopLimit = 945;

// y grows downwards, so top is the smaller number; std::clamp needs top <= bottom.
double held(double y, double top, double bottom) { return std::clamp(y, top, bottom); }

ProfileLine rawLine(const ProfileTexts& stored, ProfileChartKind kind, double (*height)(double))
{
    const ProfileTexts shown = RawValueRow(stored);
    const auto& xs = ProfilePointX(kind);
    ProfileLine line;
    for (int p = 0; p < ProfilePointCount; ++p)
        line.points[p] = QPointF(xs[p], height(NumberFromText(shown[p])));
    return line;
}
}

QList<QLineF> ProfileLine::segments() const
{
    QList<QLineF> out;
    auto join = [&](int a, int b) {
        if (points[a] && points[b])
            out.append(QLineF(*points[a], *points[b]));
    };
    // Ends with the pair 7 and 8, so no line runs from PYS (8) to GSI (9).
    for (int p = 0; p + 1 < ProfileDimensionCount; ++p)
        join(p, p + 1);
    join(9, 10);
    join(10, 11);
    return out;
}

const std::array<double, ProfilePointCount>& ProfilePointX(ProfileChartKind kind)
{
    // The three tables differ only at indices 8 and 9. They are static because the function
    // returns a reference to them.
    static const std::array<double, ProfilePointCount> raw
        = { 945, 1890, 2700, 3465, 4230, 5040, 5985, 6750, 7650, 8955, 10395, 11790 };
    static const std::array<double, ProfilePointCount> norm
        = { 945, 1890, 2700, 3465, 4230, 5040, 5985, 6750, 7740, 9045, 10395, 11790 };
    static const std::array<double, ProfilePointCount> pair
        = { 945, 1890, 2700, 3465, 4230, 5040, 5985, 6750, 7605, 8910, 10395, 11790 };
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

QString PstHundredths(const QString& count) { return NumberToText(NumberFromText(count) / 100.0); }

ProfileTexts RawValueRow(const ProfileTexts& stored)
{
    ProfileTexts shown = stored;
    for (QString& text : shown) {
        if (text.isEmpty())
            text = QStringLiteral("0");
    }
    // Computed from stored and not from shown; an empty count reads as 0 and still shows "0".
    shown[PstPoint] = PstHundredths(stored[PstPoint]);
    return shown;
}

// One unit is 1350 twips, with 0 at 6930: a mean of 2 stands at 4230.
double RawHeight(double value) { return held(6930 - 1350 * value, RawTopLimit, RawPanelBottom); }

double PairHeight(double value) { return held(6975 - 1350 * value, RawTopLimit, RawPanelBottom); }

double TScoreHeight(double t)
{
    // The formula below also gives 930 at T 80, so the line meets this cap without a jump.
    if (t >= 80)
        return 930;
    // No limit below the panel, as the design has none, but the point stays in the window.
    return std::min(6930 - 120 * (t - 30), double(NormWindowHeight));
}

// The tests must stay in ascending order, since each relies on the earlier ones having taken the
// smaller values. For example, 40 fails a <= 30, passes a <= 50 and gives 5130 - 30 * 10 = 4830.
double PercentileHeight(double a)
{
    // Each band runs between two labelled heights of the right axis; a value on a
    // boundary belongs to the lower band.
    if (a < 1)
        a = 1;
    if (a <= 7)
        return 6930 - 120 * (a - 2);
    if (a <= 16)
        return 6345 - 68 * (a - 7);
    if (a <= 30)
        return 5730 - 43 * (a - 16);
    if (a <= 50)
        return 5130 - 30 * (a - 30);
    if (a <= 70)
        return 4530 - 30 * (a - 50);
    if (a <= 84)
        return 3930 - 43 * (a - 70);
    if (a <= 93)
        return 3330 - 67 * (a - 84);
    // Past the last band the axis still names 98 (2130) and 99 (1530).
    if (a <= 98)
        return 2730 - 120 * (a - 93);
    // One percentile spans 600 twips here: 98.5 gives 1830.
    if (a <= 99)
        return 2130 - 600 * (a - 98);
    return 1530;
}

ProfileLine PlotRawProfile(const ProfileTexts& stored) { return rawLine(stored, ProfileChartKind::Raw, RawHeight); }

ProfileLine PlotPairProfile(const ProfileTexts& stored) { return rawLine(stored, ProfileChartKind::Pair, PairHeight); }

ProfileLine PlotNormProfile(const ProfileTexts& norm)
{
    const auto& xs = ProfilePointX(ProfileChartKind::Norm);
    ProfileLine line;
    for (int p = 0; p < ProfilePointCount; ++p) {
        const std::optional<double> v = LeadingNumber(norm[p]);
        // The point stays an empty optional, which segments() treats as a gap.
        if (!v)
            continue;
        const double y = p < ProfileDimensionCount ? TScoreHeight(*v) : PercentileHeight(*v);
        line.points[p] = QPointF(xs[p], y);
    }
    return line;
}
