#include "core/NormLadders.h"

#include <QList>
#include <array>

namespace {

// A run of band rows low <= score <= low + width, for low = first, first + 4, ... last
// (all in hundredths). The key is the lower bound unless the run names its own.
struct Run {
    int first;
    int last;
    int width;
    const char* key = nullptr;
};

// Rows 1 to 20, shared by every ladder: below 0.06, then 0.06 .. 0.82.
constexpr int kFirstBelow = 6;
constexpr const char* kFirstKey = "0.02";
constexpr std::array<Run, 2> kSharedRuns = { { { 6, 74, 3 }, { 78, 78, 4 } } };

struct LadderData {
    QList<Run> runs; // rows 21 on, in order
    int topAbove; // the top row: score strictly above this
    const char* topKey;
};

LadderData Data(NormTable table)
{
    switch (table) {
    case NormTable::BMales:
        // 2.37 is shared by rows 59 and 60; the earlier row wins.
        return { { { 83, 227, 3 }, { 231, 231, 2 }, { 234, 234, 3 }, { 237, 237, 4, "2.38" }, { 242, 314, 3 } }, 317,
            "3.18" };
    case NormTable::EMales:
        return { { { 83, 83, 5 }, { 89, 89, 1 }, { 91, 235, 3 }, { 239, 239, 4 }, { 244, 396, 3 } }, 399, "4.00" };
    case NormTable::BFemales:
        // The 2.39 band is keyed "2.38" in this table.
        return { { { 83, 235, 3 }, { 239, 239, 4, "2.38" }, { 244, 316, 3 } }, 319, "3.20" };
    case NormTable::EFemales:
        return { { { 83, 235, 3 }, { 239, 239, 4 }, { 244, 396, 3 } }, 399, "4.00" };
    }
    return {};
}

// Bounds are the doubles nearest their two-decimal values, as a score text reads.
double Hundredths(int h) { return h / 100.0; }

QString KeyText(int h) { return QStringLiteral("%1.%2").arg(h / 100).arg(h % 100, 2, 10, QLatin1Char('0')); }

struct Row {
    enum Kind { Below, Band, Above } kind;
    double low;
    double high;
    QString key;
};

QList<Row> BuildLadder(NormTable table)
{
    const LadderData data = Data(table);
    QList<Row> rows;
    rows.append({ Row::Below, Hundredths(kFirstBelow), 0, QString::fromLatin1(kFirstKey) });
    auto addRun = [&rows](const Run& run) {
        for (int low = run.first; low <= run.last; low += 4) {
            rows.append({ Row::Band, Hundredths(low), Hundredths(low + run.width),
                run.key ? QString::fromLatin1(run.key) : KeyText(low) });
        }
    };
    for (const Run& run : kSharedRuns)
        addRun(run);
    for (const Run& run : data.runs)
        addRun(run);
    rows.append({ Row::Above, Hundredths(data.topAbove), 0, QString::fromLatin1(data.topKey) });
    return rows;
}

const QList<Row>& Ladder(NormTable table)
{
    static const std::array<QList<Row>, 4> ladders = { BuildLadder(NormTable::BMales), BuildLadder(NormTable::EMales),
        BuildLadder(NormTable::BFemales), BuildLadder(NormTable::EFemales) };
    return ladders[static_cast<size_t>(table)];
}

} // namespace

QString NormTableName(NormTable table)
{
    switch (table) {
    case NormTable::BMales:
        return QStringLiteral("BMales");
    case NormTable::EMales:
        return QStringLiteral("EMales");
    case NormTable::BFemales:
        return QStringLiteral("BFemales");
    case NormTable::EFemales:
        return QStringLiteral("EFemales");
    }
    return {};
}

std::optional<QString> BinRawScore(NormTable table, double score)
{
    for (const Row& row : Ladder(table)) {
        const bool holds = row.kind == Row::Below ? score < row.low
            : row.kind == Row::Above              ? score > row.low
                                                  : row.low <= score && score <= row.high;
        if (holds)
            return row.key;
    }
    return std::nullopt;
}

QStringList NormLadderKeys(NormTable table)
{
    QStringList keys;
    for (const Row& row : Ladder(table))
        keys << row.key;
    return keys;
}
