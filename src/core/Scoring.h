#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// The questionnaire's scoring key, the global indices and the exact texts in which
// every result is written. Both the single and the pair scoring call ScoreAnswers,
// so identical answers always give identical texts.

// The ten scales in the key's order.
enum class Scale { SOM, OC, INT, DEP, ANX, HOS, PHOB, PAR, PYS, Other };

struct ScaleKey {
    Scale scale;
    QString code; // "SOM" .. "PYS", "Other"
    QList<int> items; // item numbers 1..90
    int divisor; // fixed: an unanswered item still counts in it
    int sumSlot; // 1..9 (PYS first, SOM last); 0 for Other, which has no sum
};

// The ten rows in the key's order, SOM first, Other last.
const QList<ScaleKey>& ScoringKey();
const ScaleKey& ScoringKeyOf(Scale scale);

// The scale of a nine-slot array position (sums, answered percentages, norm values):
// slot 1 is PYS, slot 9 is SOM.
Scale SlotScale(int slot);

// Answer texts: index 0 holds item 1. Items missing from a shorter list read as
// unanswered (the empty text); texts past item 90 are ignored.
using AnswerTexts = QStringList;

struct RawResults {
    QString total; // sum of all 90 answers
    QString zeroCount; // items of value 0, unanswered ones included
    QString blankCount; // items whose text is exactly empty
    QString answeredZeros; // zero count minus blank count
    QString gsi;
    QString pst;
    QString psdi;
    std::array<QString, 9> sums; // by sum slot: sums[0] is PYS .. sums[8] is SOM
    std::array<QString, 10> means; // in the key's order, indexed by Scale
    bool pstZero = false; // PST is 0: the caller shows the "not valid" notice
    QList<int> unanswered; // item numbers with an empty text, ascending

    const QString& mean(Scale scale) const { return means[static_cast<int>(scale)]; }
    // slot 1..9
    const QString& sum(int slot) const { return sums[slot - 1]; }
};

RawResults ScoreAnswers(const AnswerTexts& answers);

// Pattern "#########.##": rounded to two decimals, no digit before the point below 1,
// the point always written, no trailing zeros (".5", "1.08", "2.").
QString FormatMeanPattern(double value);

// Pattern "#,##0.###": rounded to three decimals, at least one digit before the point,
// thousands grouped with ",", the point always written, no trailing zeros ("0.", "0.011").
QString FormatGsiPattern(double value);

// Cuts a text two characters after its first "."; never rounds ("1.237" -> "1.23").
QString CutToTwoDecimals(const QString& text);

// The unanswered-items list as the scoring window shows it: items 3 and 17 give " 3   17  ".
QString UnansweredItemsText(const QList<int>& items);

// Percentage of each dimension's items whose text is not empty, as a whole number text,
// in slot order (PYS, PAR, PHOB, HOS, ANX, DEP, INT, OC, SOM).
std::array<QString, 9> AnsweredPercent(const AnswerTexts& answers);
