/*
 * Twelve score texts go through the raw, pair and norm plotters, and the tests pin where each
 * point lands and which neighbours a line joins. Slots 0 to 8 form the left panel and slots 9 to
 * 11 the right one, with no line between them. Heights grow downwards, so a larger score has a
 * smaller y. Most tests set one slot, fill the others with a plain value, and compare the
 * resulting point with numbers worked out by hand.
 */
#include <QTest>

#include "support/CommaLocale.h"

#include "core/ProfilePlot.h"

using namespace Qt::StringLiterals;

// Lets the enum travel in the QVariant behind addColumn and QFETCH.
Q_DECLARE_METATYPE(ProfileChartKind)

class TestProfilePlot : public QObject {
    Q_OBJECT
private slots:
    void rawHeights_data();
    void rawHeights();
    void pstShownInHundredths_data();
    void pstShownInHundredths();
    void rowMadeFromStoredCountEveryTime();
    void linesNeverJoinPanels_data();
    void linesNeverJoinPanels();
    void tScoreHeights_data();
    void tScoreHeights();
    void percentileHeights_data();
    void percentileHeights();
    void emptyNormValueLeavesPointOut_data();
    void emptyNormValueLeavesPointOut();
};

namespace {
// Fills from slot 0 in list order. The index is not checked, so pass no more values than
// ProfileTexts has slots.
ProfileTexts texts(std::initializer_list<QString> values)
{
    ProfileTexts t;
    int i = 0;
    for (const QString& v : values)
        t[i++] = v;
    return t;
}

ProfileTexts allRaw(const QString& value)
{
    ProfileTexts t;
    t.fill(value);
    return t;
}

// The point of slot p when every other slot holds "1".
std::optional<QPointF> plotOne(ProfileChartKind kind, int slot, const QString& value)
{
    // The other slots get a readable number, so an odd result can come only from the slot under
    // test.
    ProfileTexts t = allRaw(u"1"_s);
    t[slot] = value;
    switch (kind) {
    case ProfileChartKind::Raw:
        return PlotRawProfile(t).points[slot];
    case ProfileChartKind::Pair:
        return PlotPairProfile(t).points[slot];
    // Norm leaves the switch and uses the return below it, which also gives the function a value
    // on each path. With no default label, compilers can warn when a kind is added but not handled
    // here.
    case ProfileChartKind::Norm:
        break;
    }
    return PlotNormProfile(t).points[slot];
}
}

// Both charts move 1350 units per score point. Raw counts up from 6930, so 1.25 gives 6930 -
// 1687.5 = 5242.5; pair counts from 6975, so 2 gives 6975 - 2700 = 4275. A 4.5 would land at 855
// or 900 and is held at 945 in both. A raw -1 would land at 8280 and is held at 7185. Slots 8 and
// 9 sit 45 units further left in the pair chart than in the raw one.
void TestProfilePlot::rawHeights_data()
{
    QTest::addColumn<ProfileChartKind>("kind");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    const auto raw = ProfileChartKind::Raw;
    const auto pair = ProfileChartKind::Pair;
    QTest::newRow("raw empty is 0") << raw << 0 << u""_s << 945.0 << 6930.0;
    QTest::newRow("raw 1") << raw << 3 << u"1"_s << 3465.0 << 5580.0;
    QTest::newRow("raw 4") << raw << 5 << u"4."_s << 5040.0 << 1530.0;
    QTest::newRow("raw 4.5 held at top") << raw << 6 << u"4.5"_s << 5985.0 << 945.0;
    QTest::newRow("raw no leading zero") << raw << 7 << u".5"_s << 6750.0 << 6255.0;
    QTest::newRow("raw PYS at its design x") << raw << 8 << u"2"_s << 7650.0 << 4230.0;
    QTest::newRow("raw GSI 1.25") << raw << 9 << u"1.25"_s << 8955.0 << 5242.5;
    QTest::newRow("raw PSDI") << raw << 10 << u"2.5"_s << 10395.0 << 3555.0;
    QTest::newRow("raw not a number is 0") << raw << 1 << u"abc"_s << 1890.0 << 6930.0;
    QTest::newRow("raw leading number") << raw << 2 << u"2x"_s << 2700.0 << 4230.0;
    QTest::newRow("raw negative held at panel bottom") << raw << 4 << u"-1"_s << 4230.0 << 7185.0;
    QTest::newRow("pair empty on bottom grid line") << pair << 0 << u""_s << 945.0 << 6975.0;
    QTest::newRow("pair 2") << pair << 1 << u"2."_s << 1890.0 << 4275.0;
    QTest::newRow("pair 4") << pair << 2 << u"4"_s << 2700.0 << 1575.0;
    QTest::newRow("pair 4.5 held at top") << pair << 3 << u"4.5"_s << 3465.0 << 945.0;
    QTest::newRow("pair PYS at its design x") << pair << 8 << u"0"_s << 7605.0 << 6975.0;
    QTest::newRow("pair GSI at its design x") << pair << 9 << u"1"_s << 8910.0 << 5625.0;
}

void TestProfilePlot::rawHeights()
{
    QFETCH(ProfileChartKind, kind);
    QFETCH(int, slot);
    QFETCH(QString, value);
    QFETCH(double, x);
    QFETCH(double, y);
    const auto p = plotOne(kind, slot, value);
    // QVERIFY leaves the function on failure, so the empty optional is not dereferenced below.
    QVERIFY(p);
    QCOMPARE(p->x(), x);
    QCOMPARE(p->y(), y);
}

// Slot 11 stores a count, and a hundredth of it is both shown and plotted. 45 becomes 0.45, which
// is 607.5 units above the zero line: 6930 - 607.5 = 6322.5 in the raw chart and 6975 - 607.5 =
// 6367.5 in the pair chart. An empty count behaves as 0.
void TestProfilePlot::pstShownInHundredths_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("rawY");
    QTest::addColumn<double>("pairY");
    QTest::newRow("45") << u"45"_s << u"0.45"_s << 6322.5 << 6367.5;
    QTest::newRow("90") << u"90"_s << u"0.9"_s << 5715.0 << 5760.0;
    QTest::newRow("0") << u"0"_s << u"0"_s << 6930.0 << 6975.0;
    QTest::newRow("empty") << u""_s << u"0"_s << 6930.0 << 6975.0;
}

void TestProfilePlot::pstShownInHundredths()
{
    QFETCH(QString, count);
    QFETCH(QString, shown);
    QFETCH(double, rawY);
    QFETCH(double, pairY);
    ProfileTexts t = allRaw(u"1"_s);
    t[11] = count;
    QCOMPARE(RawValueRow(t)[11], shown);
    QCOMPARE(PlotRawProfile(t).points[11]->x(), 11790.0);
    QCOMPARE(PlotRawProfile(t).points[11]->y(), rawY);
    QCOMPARE(PlotPairProfile(t).points[11]->y(), pairY);
}

// The division by 100 must happen once per call on the stored count. If a shown row were used as
// input again, 45 would turn into 0.45 and then 0.0045.
void TestProfilePlot::rowMadeFromStoredCountEveryTime()
{
    const ProfileTexts stored = texts(
        { u""_s, u"1.5"_s, u".5"_s, u"2."_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1.2"_s, u"1.56"_s, u"45"_s });
    const ProfileTexts first = RawValueRow(stored);
    // An empty text is shown as 0, while the text in slot 2 keeps its missing leading zero.
    QCOMPARE(first[0], u"0"_s);
    QCOMPARE(first[2], u".5"_s); // shown as stored
    QCOMPARE(first[11], u"0.45"_s);
    // Showing the window again starts from the stored texts, not from the shown row.
    QCOMPARE(RawValueRow(stored), first);
    QCOMPARE(PlotRawProfile(stored).points, PlotRawProfile(stored).points);
}

void TestProfilePlot::linesNeverJoinPanels_data()
{
    QTest::addColumn<ProfileChartKind>("kind");
    QTest::newRow("raw") << ProfileChartKind::Raw;
    QTest::newRow("norm") << ProfileChartKind::Norm;
    QTest::newRow("pair") << ProfileChartKind::Pair;
}

void TestProfilePlot::linesNeverJoinPanels()
{
    QFETCH(ProfileChartKind, kind);
    // 50 gives a point in each slot of all three charts, so no segment is lost to a missing value:
    // it lies on both norm axes, and the raw and pair charts hold it at their top edge.
    const ProfileTexts t = allRaw(u"50"_s);
    const ProfileLine line = kind == ProfileChartKind::Raw ? PlotRawProfile(t)
        : kind == ProfileChartKind::Pair                   ? PlotPairProfile(t)
                                                           : PlotNormProfile(t);
    const QList<QLineF> segments = line.segments();
    // Twelve points have eleven neighbouring pairs; leaving out the pair 8-9 makes ten, eight on
    // the left and two on the right.
    QCOMPARE(segments.size(), 10);
    const auto& xs = ProfilePointX(kind);
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(segments[k].x1(), xs[k]);
        QCOMPARE(segments[k].x2(), xs[k + 1]);
    }
    // Index 8 already starts at point 9, because the skipped pair leaves no empty entry in the
    // list.
    QCOMPARE(segments[8].x1(), xs[9]);
    QCOMPARE(segments[8].x2(), xs[10]);
    QCOMPARE(segments[9].x1(), xs[10]);
    QCOMPARE(segments[9].x2(), xs[11]);
    for (const QLineF& s : segments)
        QVERIFY(!(s.x1() == xs[8] && s.x2() == xs[9]));
}

// One T point is 120 units, counted from 50 at 4530: 62.5 gives 4530 - 1500 = 3030. The top is
// held at 930, reached at 80. Low scores are not stopped at the panel bottom, 7140, but run on to
// 9405, the height of 9.375; 5 would be at 9930 and is held there.
void TestProfilePlot::tScoreHeights_data()
{
    QTest::addColumn<QString>("t");
    QTest::addColumn<double>("y");
    QTest::newRow("50") << u"50"_s << 4530.0;
    QTest::newRow("30") << u"30"_s << 6930.0;
    QTest::newRow("62.5") << u"62.5"_s << 3030.0;
    QTest::newRow("80 at the top mark") << u"80"_s << 930.0;
    QTest::newRow("95 at the top mark") << u"95"_s << 930.0;
    QTest::newRow("79.9 below the mark") << u"79.9"_s << 942.0;
    QTest::newRow("28.25 on the panel bottom") << u"28.25"_s << 7140.0;
    QTest::newRow("25 below the panel") << u"25"_s << 7530.0;
    QTest::newRow("10 below the panel") << u"10"_s << 9330.0;
    QTest::newRow("9.375 on the window's bottom edge") << u"9.375"_s << 9405.0;
    QTest::newRow("5 held at the window's bottom edge") << u"5"_s << 9405.0;
    QTest::newRow("0 held at the window's bottom edge") << u"0"_s << 9405.0;
    QTest::newRow("-20 held at the window's bottom edge") << u"-20"_s << 9405.0;
    QTest::newRow("leading number") << u"55 "_s << 3930.0;
}

void TestProfilePlot::tScoreHeights()
{
    QFETCH(QString, t);
    QFETCH(double, y);
    // The nine left slots share one height scale and differ only in x.
    for (int slot = 0; slot < 9; ++slot) {
        const auto p = plotOne(ProfileChartKind::Norm, slot, t);
        QVERIFY(p);
        QCOMPARE(p->x(), ProfilePointX(ProfileChartKind::Norm)[slot]);
        QCOMPARE(p->y(), y);
    }
}

// Percentiles use a separate line per band, so one slope does not fit them all: 2 to 7 takes 120
// units per step, 50 to 70 only 30. The heights match the T axis where both are listed: 50 is at
// 4530 on each, and percentile 2 is level with T 30.
void TestProfilePlot::percentileHeights_data()
{
    QTest::addColumn<QString>("percentile");
    QTest::addColumn<double>("y");
    // The band edges of the right axis; a value on a boundary belongs to the lower band.
    QTest::newRow("2") << u"2"_s << 6930.0;
    QTest::newRow("7") << u"7"_s << 6330.0;
    // A straight line between the rows for 7 and 16 would give about 6297, so this row pins the
    // upper band's own line just past the boundary.
    QTest::newRow("just above 7") << u"7.5"_s << 6311.0;
    QTest::newRow("16") << u"16"_s << 5733.0;
    QTest::newRow("30") << u"30"_s << 5128.0;
    QTest::newRow("50") << u"50"_s << 4530.0;
    QTest::newRow("70") << u"70"_s << 3930.0;
    QTest::newRow("84") << u"84"_s << 3328.0;
    QTest::newRow("93") << u"93"_s << 2727.0;
    QTest::newRow("1") << u"1"_s << 7050.0;
    // Outside the bands: held on the chart's edges, up the labelled heights 98 and 99.
    QTest::newRow("0.5 at the place of 1") << u"0.5"_s << 7050.0;
    QTest::newRow("0 at the place of 1") << u"0"_s << 7050.0;
    QTest::newRow("98") << u"98"_s << 2130.0;
    QTest::newRow("99") << u"99"_s << 1530.0;
    QTest::newRow("99.5 at the place of 99") << u"99.5"_s << 1530.0;
    QTest::newRow("150 at the place of 99") << u"150"_s << 1530.0;
}

void TestProfilePlot::percentileHeights()
{
    QFETCH(QString, percentile);
    QFETCH(double, y);
    for (int slot = 9; slot < 12; ++slot) {
        const auto p = plotOne(ProfileChartKind::Norm, slot, percentile);
        QVERIFY(p);
        QCOMPARE(p->y(), y);
        // The right panel ends at y 7140. Unlike low T scores, percentiles stay inside it, since 0
        // is held at 7050.
        const QRectF panel(8505, 855, 4110, 6285);
        QVERIFY(panel.contains(*p));
    }
}

// A missing point removes the segments that touch it and the gap is not bridged. From ten
// segments, a point at a panel's end (slots 0, 8, 9) costs one and an inner point (3, 10) costs
// two.
void TestProfilePlot::emptyNormValueLeavesPointOut_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("segments");
    QTest::newRow("SOM empty") << 0 << u""_s << 9;
    QTest::newRow("DEP empty") << 3 << u""_s << 8;
    // Text without a number leaves the point out here, whereas the raw chart plots it as 0.
    QTest::newRow("PYS not a number") << 8 << u"-"_s << 9;
    QTest::newRow("GSI empty") << 9 << u""_s << 9;
    QTest::newRow("PSDI empty") << 10 << u""_s << 8;
}

void TestProfilePlot::emptyNormValueLeavesPointOut()
{
    QFETCH(int, slot);
    QFETCH(QString, value);
    QFETCH(int, segments);
    ProfileTexts t = allRaw(u"50"_s);
    t[slot] = value;
    const ProfileLine line = PlotNormProfile(t);
    QVERIFY(!line.points[slot]);
    QCOMPARE(line.segments().size(), segments);
    // With the shipped norm tables every value is empty: nothing is drawn at all.
    QVERIFY(PlotNormProfile(ProfileTexts {}).segments().isEmpty());
}

int main(int argc, char** argv) { return RunOnBothDesktops<TestProfilePlot>(argc, argv); }
#include "tst_profileplot.moc"
