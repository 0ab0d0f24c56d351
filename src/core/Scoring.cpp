/*
 * Scores the 90 questionnaire answers and writes the results as texts. ScoreAnswers reads the
 * answers once into an array of values and a few counters, derives the global figures from those,
 * then walks ScoringKey for the sums and means. AnsweredPercent uses the same key but looks only
 * at whether a text is empty. Both number patterns rest on RoundToDecimals, so their rounding is
 * done in one place, on decimal digits.
 */
#include "core/Scoring.h"

#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr int kItems = 90;

// A value rounded to a number of decimals, as digit texts.
struct RoundedDecimal {
    bool negative = false;
    std::string whole; // no leading zeros; empty below 1
    std::string fraction; // no trailing zeros
};

// Rounds half away from zero on the value's 15-significant-digit decimal form, the
// precision in which every score text is written. A mean whose decimal value is a tie
// (1.45 / 10) then rounds as its decimal reads, not as its nearest double happens to
// fall.
RoundedDecimal RoundToDecimals(double value, int decimals)
{
    RoundedDecimal out;
    if (!std::isfinite(value))
        return out;

    // "%.14e" with "." as the point on every desktop.
    char buf[64];
    // The last byte of the buffer is held back for the terminator written at end.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14);
    if (ec != std::errc())
        return out;
    *end = '\0';
    const char* p = buf;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    int exponent = 0;
    if (*p) {
        const char* e = p + 1;
        // from_chars does not accept a plus; a minus is left for it to read.
        if (*e == '+')
            ++e;
        std::from_chars(e, end, exponent);
    }

    // value = 0.<digits> * 10^point
    int point = exponent + 1;
    // Leading zeros move the point to the front of the digits: 0.0145 has exponent -2 and point
    // -1, so one zero is put in front and point becomes 0.
    if (point < 0) {
        digits.insert(0, size_t(-point), '0');
        point = 0;
    }
    const size_t keep = size_t(point + decimals);
    // Padding makes sure digits[keep], the digit that decides the rounding, exists even when a
    // large value uses up all 15 digits.
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    // For 0.145 and two decimals the digits are 145..., point is 0 and keep is 2; the '5' at index
    // 2 turns 14 into 15.
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        int i = int(keep) - 1;
        for (; i >= 0; --i) {
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
        // The carry ran through nines only. 9.996 to two decimals keeps 999, which becomes 000 and
        // then 1000 with point 2, so the whole part is 10 and the fraction ends up empty.
        if (i < 0) {
            digits.insert(0, 1, '1');
            ++point;
        }
    }

    out.whole = digits.substr(0, size_t(point));
    out.fraction = digits.substr(size_t(point));
    // Zero itself arrives here as whole "0" and leaves with an empty whole part, like other values
    // below 1.
    const size_t firstNonZero = out.whole.find_first_not_of('0');
    out.whole.erase(0, firstNonZero == std::string::npos ? out.whole.size() : firstNonZero);
    const size_t lastNonZero = out.fraction.find_last_not_of('0');
    out.fraction.erase(lastNonZero == std::string::npos ? 0 : lastNonZero + 1);
    // A value that rounds to nothing carries no sign.
    if (out.whole.empty() && out.fraction.empty())
        out.negative = false;
    return out;
}

// Expects item numbers from 1 up.
QString AnswerText(const AnswerTexts& answers, int item)
{
    return item - 1 < answers.size() ? answers[item - 1] : QString();
}

} // namespace

const QList<ScaleKey>& ScoringKey()
{
    // Rows must follow the order of the Scale enum, because ScoringKeyOf uses the enum value as an
    // index. Each item from 1 to 90 stands in exactly one row, and each divisor equals the length
    // of its row's list. The sum slots must agree with the order in SlotScale.
    static const QList<ScaleKey> key = {
        { Scale::SOM, QStringLiteral("SOM"), { 1, 4, 12, 27, 40, 42, 48, 49, 52, 53, 56, 58 }, 12, 9 },
        { Scale::OC, QStringLiteral("OC"), { 3, 9, 10, 28, 38, 45, 46, 51, 55, 65 }, 10, 8 },
        { Scale::INT, QStringLiteral("INT"), { 6, 21, 34, 36, 37, 41, 61, 69, 73 }, 9, 7 },
        { Scale::DEP, QStringLiteral("DEP"), { 5, 14, 15, 20, 22, 26, 29, 30, 31, 32, 54, 71, 79 }, 13, 6 },
        { Scale::ANX, QStringLiteral("ANX"), { 2, 17, 23, 33, 39, 57, 72, 78, 80, 86 }, 10, 5 },
        { Scale::HOS, QStringLiteral("HOS"), { 11, 24, 63, 67, 74, 81 }, 6, 4 },
        { Scale::PHOB, QStringLiteral("PHOB"), { 13, 25, 47, 50, 70, 75, 82 }, 7, 3 },
        { Scale::PAR, QStringLiteral("PAR"), { 8, 18, 43, 68, 76, 83 }, 6, 2 },
        { Scale::PYS, QStringLiteral("PYS"), { 7, 16, 35, 62, 77, 84, 85, 87, 88, 90 }, 10, 1 },
        { Scale::Other, QStringLiteral("Other"), { 19, 44, 59, 60, 64, 66, 89 }, 7, 0 },
    };
    return key;
}

const ScaleKey& ScoringKeyOf(Scale scale) { return ScoringKey()[static_cast<int>(scale)]; }

Scale SlotScale(int slot)
{
    static constexpr std::array<Scale, 9> order = {
        Scale::PYS,
        Scale::PAR,
        Scale::PHOB,
        Scale::HOS,
        Scale::ANX,
        Scale::DEP,
        Scale::INT,
        Scale::OC,
        Scale::SOM,
    };
    // at() throws for a slot outside 1..9; slot 0 becomes a huge index and throws too.
    return order.at(size_t(slot - 1));
}

QString FormatMeanPattern(double value)
{
    const RoundedDecimal r = RoundToDecimals(value, 2);
    return QString::fromLatin1(((r.negative ? "-" : "") + r.whole + "." + r.fraction).c_str());
}

QString FormatGsiPattern(double value)
{
    const RoundedDecimal r = RoundToDecimals(value, 3);
    std::string whole = r.whole.empty() ? std::string("0") : r.whole;
    // Works from the right so that the positions still to come do not shift: "1234567" gets a
    // comma at 4, then at 1.
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(size_t(i), 1, ',');
    return QString::fromLatin1(((r.negative ? "-" : "") + whole + "." + r.fraction).c_str());
}

QString CutToTwoDecimals(const QString& text)
{
    const int point = text.indexOf(u'.');
    // The 3 covers the point and two characters; left() returns a shorter text such as "0." whole.
    return point < 0 ? text : text.left(point + 3);
}

QString UnansweredItemsText(const QList<int>& items)
{
    QString text;
    for (int item : items)
        text += u' ' + QString::number(item) + QStringLiteral("  ");
    return text;
}

RawResults ScoreAnswers(const AnswerTexts& answers)
{
    RawResults r;
    // One element more than there are items, so item numbers index it directly; element 0 stays
    // unused.
    std::array<double, kItems + 1> value {};

    double total = 0;
    int zeros = 0;
    int blanks = 0;
    for (int item = 1; item <= kItems; ++item) {
        const QString text = AnswerText(answers, item);
        const double v = NumberFromText(text);
        value[size_t(item)] = v;
        // A blank reads as 0 and is counted here as well as in blanks, which is why blanks are
        // subtracted below.
        if (v == 0)
            ++zeros;
        total += v;
        if (text.isEmpty()) {
            ++blanks;
            r.unanswered << item;
        }
    }
    // PST counts each item not answered with a zero, blanks included. With 30 zeros, 10 of them
    // blank, 20 are answered zeros and PST is 70.
    const int answeredZeros = zeros - blanks;
    const int pst = kItems - answeredZeros;

    r.total = NumberToText(total);
    r.zeroCount = NumberToText(zeros);
    r.blankCount = NumberToText(blanks);
    r.answeredZeros = NumberToText(answeredZeros);
    // Rounded to three decimals first and then cut: a total of 100 gives "1.111" and then "1.11".
    r.gsi = CutToTwoDecimals(FormatGsiPattern(total / kItems));
    r.pst = NumberToText(pst);
    r.pstZero = pst == 0;
    // PSDI is cut without that rounding step: 100 / 60 gives "1.66". The pstZero test keeps the
    // division from having a zero divisor.
    r.psdi = r.pstZero ? QStringLiteral("0") : CutToTwoDecimals(NumberToText(total / pst));

    for (const ScaleKey& key : ScoringKey()) {
        double sum = 0;
        for (int item : key.items)
            sum += value[size_t(item)];
        // Zero needs its own text, as the pattern would write it as a lone ".".
        r.means[static_cast<int>(key.scale)] = sum == 0 ? QStringLiteral("0") : FormatMeanPattern(sum / key.divisor);
        // Other has slot 0 and gets a mean but no sum; without this test its index would fall
        // outside the array.
        if (key.sumSlot > 0)
            r.sums[size_t(key.sumSlot - 1)] = NumberToText(sum);
    }
    return r;
}

std::array<QString, 9> AnsweredPercent(const AnswerTexts& answers)
{
    std::array<QString, 9> percent;
    for (int slot = 1; slot <= 9; ++slot) {
        const ScaleKey& key = ScoringKeyOf(SlotScale(slot));
        int answered = 0;
        for (int item : key.items) {
            if (!AnswerText(answers, item).isEmpty())
                ++answered;
        }
        // Adding n before dividing by 2 * n adds one half, so the integer division rounds: 4 of 6
        // gives 806 / 12 = 67.
        const int n = int(key.items.size());
        // Nearest whole number; no count lands exactly halfway for these list sizes.
        percent[size_t(slot - 1)] = QString::number((answered * 200 + n) / (2 * n));
    }
    return percent;
}
