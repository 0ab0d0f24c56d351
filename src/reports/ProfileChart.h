#pragma once
#include <QColor>
#include <QList>
#include <QRectF>

#include "core/ProfilePlot.h"

class QPainter;

// The one painter of the profile charts: the fixed picture of each window's design
// (two panels, grid, ticks, tick labels, column captions) and the profile lines on
// it. Everything is placed in twips of the window's client area and scaled, so the
// same picture goes to a window, an image or a printer.

struct ProfileChartLine {
    ProfileLine line;
    QColor color;
    double widthTwips = 30;
};

struct ProfileChartScene {
    ProfileChartKind kind = ProfileChartKind::Raw;
    QColor panelFill; // the design fill, or white for a captured picture
    QList<ProfileChartLine> lines; // painted in order: a later line lies over an earlier one
};

// The design colours of a profile window (its background and the fill of both panels).
struct ProfileWindowColours {
    QColor background;
    QColor panel;
};
ProfileWindowColours DesignColours(ProfileChartKind kind);

// The colour and width of the design's profile lines: subject 1 (and the single
// windows), and the pair window's subject 2.
ProfileChartLine FirstLineStyle(ProfileChartKind kind);
ProfileChartLine SecondLineStyle();

// The two panels (dimensions, global indices) in twips.
QRectF DimensionPanel(ProfileChartKind kind);
QRectF IndexPanel(ProfileChartKind kind);

// Paints the scene. pixelsPerTwip is 1/15 on a 96 dpi screen; for a printer it is its
// resolution / 1440. The painter's state is left as it was.
void PaintProfileChart(QPainter& painter, const ProfileChartScene& scene, double pixelsPerTwip = 1.0 / 15);
