#pragma once
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <optional>

// What a profile chart plots. The charts were drawn in twips of the window's client
// area; the points are given in those coordinates, and the painter scales them.
//
// A profile has twelve points in chart order: the nine dimensions SOM, OC, INT, DEP,
// ANX, HOS, PHOB, PAR, PYS (left panel), then GSI, PSDI, PST (right panel).
inline constexpr int ProfilePointCount = 12;
inline constexpr int ProfileDimensionCount = 9;
using ProfileTexts = std::array<QString, ProfilePointCount>;

enum class ProfileChartKind {
    Raw, // FrmNemudar1: raw means on 0..4
    Norm, // FrmNemudar: T scores 30..80, percentiles of GSI, PSDI, PST
    Pair, // FrmNemudarzooj: two subjects' raw means on 0..4
};

struct ProfileLine {
    // A point without a value is left out, with the segments that touch it.
    std::array<std::optional<QPointF>, ProfilePointCount> points;

    // The dimensions are joined in order and GSI, PSDI, PST in order; PYS and GSI
    // stand in different panels and are never joined.
    QList<QLineF> segments() const;
};

// The x of each point in a window's chart.
const std::array<double, ProfilePointCount>& ProfilePointX(ProfileChartKind kind);

// The PST count shown in hundredths, as the raw charts draw it: "45" gives "0.45",
// "" and "0" give "0".
QString PstHundredths(const QString& count);

// The value row of a raw chart from the stored texts (PST as its count): an empty text
// shows "0" and PST shows in hundredths. The row is always made from the stored count,
// so showing a window again never divides twice.
ProfileTexts RawValueRow(const ProfileTexts& stored);

// The raw charts from the stored texts (PST as its count). Values are read by their
// leading number (an empty or non-numeric text is 0); a value above the panel is held
// at its top edge, one below it (never produced by scoring) at its bottom edge.
ProfileLine PlotRawProfile(const ProfileTexts& stored);
ProfileLine PlotPairProfile(const ProfileTexts& stored);

// The norm window's client area is this high (twips): the chart's points stay inside it.
inline constexpr int NormWindowHeight = 9405;

// The norm chart from the TIDE texts: nine T scores, then the GSI, PSDI and PST
// percentiles. An empty or non-numeric value has no point: an absent norm value is
// not a T of 0. T 80 and above stand at the 80 mark; below 30 the scale goes on under
// the panel (T 25 at 7530), held only at the window's bottom edge. Percentiles follow
// the bands of the right axis; below 1 at the place of 1, above 93 on up the labelled
// heights 98 and 99, and above 99 at the place of 99.
ProfileLine PlotNormProfile(const ProfileTexts& norm);

// The heights of one value (for the painter's tests and the axis).
double RawHeight(double value); // FrmNemudar1
double PairHeight(double value); // FrmNemudarzooj
double TScoreHeight(double t);
double PercentileHeight(double percentile);
