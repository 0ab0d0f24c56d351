/*
 * Paints profile charts into images and checks the colours at places worked out from the chart's
 * own geometry. A scene gets its kind, panel fill and lines, paint() draws it at a scale, and at()
 * and lineAt() look up points given in twips. Painting and lookup must use the same scale, or the
 * points miss their pixels. No stored pictures are compared, so the same checks serve screen and
 * printer resolution.
 */
#include <QImage>
#include <QPainter>
#include <QTest>

#include "reports/ProfileChart.h"

using namespace Qt::StringLiterals;

// Lets the kind travel through the test data as a column of its own.
Q_DECLARE_METATYPE(ProfileChartKind)

class TestProfileChart : public QObject {
    Q_OBJECT
private slots:
    void linesWhereThePointsSay_data();
    void linesWhereThePointsSay();
    void secondLineLiesOverTheFirst();
    void preparedLookIsWhite();
    void samePictureAtPrinterResolution();
};

namespace {
ProfileTexts twos()
{
    ProfileTexts t;
    t.fill(u"2"_s);
    t[11] = u"45"_s;
    return t;
}

QImage paint(const ProfileChartScene& scene, double scale = 1.0 / 15)
{
    // At the usual scale of 1/15 the chart of 13500 by 9450 twips becomes 900 by 630 pixels. The
    // grey ground shows wherever the scene paints nothing.
    QImage image(qRound(13500 * scale), qRound(9450 * scale), QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    PaintProfileChart(p, scene, scale);
    return image;
}

QColor at(const QImage& image, const QPointF& twips, double scale = 1.0 / 15)
{
    // Rounds down to the pixel that holds the point: 2000 twips at 1/15 are 133.3, so pixel 133.
    return image.pixelColor(qFloor(twips.x() * scale), qFloor(twips.y() * scale));
}

bool near(const QColor& a, const QColor& b)
{
    // The differences of the three channels are added up: 10 off in each makes 30 and passes, 20
    // off in two makes 40 and does not.
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
}

// A smoothed line of two pixels covers at least one pixel next to its middle fully.
bool lineAt(const QImage& image, const QPointF& twips, const QColor& color, double scale = 1.0 / 15)
{
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(qFloor(twips.x() * scale) + dx, qFloor(twips.y() * scale) + dy);
            if (near(c, color))
                return true;
        }
    }
    return false;
}
}

void TestProfileChart::linesWhereThePointsSay_data()
{
    QTest::addColumn<ProfileChartKind>("kind");
    QTest::newRow("raw") << ProfileChartKind::Raw;
    QTest::newRow("norm") << ProfileChartKind::Norm;
    QTest::newRow("pair") << ProfileChartKind::Pair;
}

void TestProfileChart::linesWhereThePointsSay()
{
    QFETCH(ProfileChartKind, kind);
    ProfileTexts values = twos();
    // The norm chart gets values of its own, from 16 to 84, in place of the twos.
    if (kind == ProfileChartKind::Norm)
        values = { u"50"_s, u"55"_s, u"60"_s, u"65"_s, u"70"_s, u"45"_s, u"40"_s, u"35"_s, u"30"_s, u"50"_s, u"84"_s,
            u"16"_s };
    ProfileLine line = kind == ProfileChartKind::Norm ? PlotNormProfile(values)
        : kind == ProfileChartKind::Pair              ? PlotPairProfile(values)
                                                      : PlotRawProfile(values);
    ProfileChartScene scene;
    scene.kind = kind;
    scene.panelFill = DesignColours(kind).panel;
    ProfileChartLine l = FirstLineStyle(kind);
    l.line = line;
    scene.lines = { l };
    const QImage image = paint(scene);
    // The middle of each segment is tested, away from its two end points.
    for (const QLineF& s : line.segments())
        QVERIFY2(lineAt(image, s.center(), l.color), qPrintable(QStringLiteral("segment at %1").arg(s.x1())));
    // Between PYS and GSI lies the gap between the panels, in the window's colour.
    const double gapX = (ProfilePointX(kind)[8] + ProfilePointX(kind)[9]) / 2;
    const double gapY = (line.points[8]->y() + line.points[9]->y()) / 2;
    QVERIFY(!near(at(image, { gapX, gapY }), l.color));
    // The panels carry their fill inside.
    QCOMPARE(at(image, DimensionPanel(kind).topLeft() + QPointF(200, 200)), scene.panelFill);
    QCOMPARE(at(image, IndexPanel(kind).bottomRight() - QPointF(200, 200)), scene.panelFill);
}

void TestProfileChart::secondLineLiesOverTheFirst()
{
    ProfileChartScene scene;
    scene.kind = ProfileChartKind::Pair;
    scene.panelFill = DesignColours(scene.kind).panel;
    ProfileChartLine first = FirstLineStyle(scene.kind);
    first.line = PlotPairProfile(twos());
    ProfileChartLine second = SecondLineStyle();
    // With the same points for both lines, only the order of painting decides which colour is
    // seen.
    second.line = first.line;
    scene.lines = { first, second };
    const QImage image = paint(scene);
    for (const QLineF& s : first.line.segments())
        QVERIFY(lineAt(image, s.center(), second.color));
}

void TestProfileChart::preparedLookIsWhite()
{
    ProfileChartScene scene;
    scene.kind = ProfileChartKind::Raw;
    scene.panelFill = Qt::white;
    const QImage image = paint(scene);
    QCOMPARE(at(image, { 2000, 3500 }), QColor(Qt::white));
    // The grid line that inverts the colour beneath is black on white.
    bool black = false;
    // 15 twips are one pixel at this scale. The line is expected at 2925 / 15 = 195, right on a
    // pixel boundary, so the rows next to it are tried as well.
    for (int dy = -1; dy <= 1; ++dy)
        black = black || at(image, { 3000, 2925.0 + 15 * dy }) == QColor(Qt::black);
    QVERIFY(black);
}

void TestProfileChart::samePictureAtPrinterResolution()
{
    ProfileChartScene scene;
    scene.kind = ProfileChartKind::Raw;
    scene.panelFill = DesignColours(scene.kind).panel;
    ProfileChartLine l = FirstLineStyle(scene.kind);
    l.line = PlotRawProfile(twos());
    scene.lines = { l };
    // 1440 twips make an inch, so this is 300 dots per inch, a little over three times the scale
    // of the other tests.
    const double printer = 300.0 / 1440;
    const QImage image = paint(scene, printer);
    QCOMPARE(image.width(), qRound(13500 * printer));
    for (const QLineF& s : l.line.segments())
        QVERIFY(lineAt(image, s.center(), l.color, printer));
}

QTEST_MAIN(TestProfileChart)
#include "tst_profilechart.moc"
