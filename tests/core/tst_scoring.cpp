/*
 * Ninety answer texts are scored and the result texts are checked in three ways: against worked
 * examples, against tables for the number formats, and against a second computation on random
 * answer sets. That second computation uses integers only, so it shares no floating-point rounding
 * with the code it checks. The expected scale items come from the test's own key, which is also
 * compared with the program's key. Items are numbered from 1 and slots from 1 to 9, so list
 * accesses subtract one.
 */
#include "core/Scoring.h"
#include "support/ScoringKey.h"

#include <QTest>

#include "support/CommaLocale.h"

#include <random>

namespace {

QStringList Filled(const QString& text) { return QStringList(90, text); }

// Works on its own copy and returns it, so calls can be nested: the innermost runs first and an
// outer call overwrites items both name. Items must lie within 1 to the list's length.
QStringList With(QStringList answers, const QList<int>& items, const QString& text)
{
    for (int item : items)
        answers[item - 1] = text;
    return answers;
}

// Both ends are included; a last below first gives an empty list.
QList<int> Range(int first, int last)
{
    QList<int> items;
    for (int i = first; i <= last; ++i)
        items << i;
    return items;
}

// The key again, in slot order (PYS first) and then the additional items.
using TestScale = Expected::Dim;
const QList<TestScale>& kSlots = Expected::Dims();
const QList<int>& kOtherItems = Expected::kOther;

Scale ScaleByCode(const QString& code)
{
    // The position in this list is cast to Scale, so the order must follow the enum's values. It
    // is not the slot order: PYS is at index 8 here but has slot 1.
    static const QStringList codes = { "SOM", "OC", "INT", "DEP", "ANX", "HOS", "PHOB", "PAR", "PYS", "Other" };
    const int i = codes.indexOf(code);
    Q_ASSERT(i >= 0);
    return static_cast<Scale>(i);
}

// Slots count from 1, which leaves 0 free to mean that no slot has this code, as for the
// additional items.
int SlotOf(const QString& code)
{
    for (int i = 0; i < kSlots.size(); ++i) {
        if (code == QLatin1String(kSlots[i].code))
            return i + 1;
    }
    return 0;
}

// A member of the results by the name the example tables use.
QString Member(const RawResults& r, const QString& name)
{
    if (name == "total")
        return r.total;
    if (name == "zero")
        return r.zeroCount;
    if (name == "blank")
        return r.blankCount;
    if (name == "answeredZeros")
        return r.answeredZeros;
    if (name == "gsi")
        return r.gsi;
    if (name == "pst")
        return r.pst;
    if (name == "psdi")
        return r.psdi;
    if (name == "pstZero")
        return r.pstZero ? "true" : "false";
    if (name == "unanswered")
        return UnansweredItemsText(r.unanswered);
    // Sums are looked up by slot but means by Scale, so the code after the colon is translated
    // differently in the two branches.
    if (name.startsWith("sum:"))
        return r.sum(SlotOf(name.mid(4)));
    if (name.startsWith("mean:"))
        return r.mean(ScaleByCode(name.mid(5)));
    // Stops the run, so a misspelt name in a table cannot pass as an empty text. The return only
    // completes the function.
    qFatal("unknown member %s", qPrintable(name));
    return {};
}

using Expect = QList<QPair<QString, QString>>;

// Ten entries, because the additional items have a mean; EverySum below makes nine, because they
// have no sum slot.
Expect EveryMean(const QString& text)
{
    Expect e;
    for (const char* code : { "SOM", "OC", "INT", "DEP", "ANX", "HOS", "PHOB", "PAR", "PYS", "Other" })
        e << qMakePair(QStringLiteral("mean:") + code, text);
    return e;
}

// The callback gets the scale, so an expected sum can depend on its length: twelve items answered
// 1 sum to 12.
Expect EverySum(const std::function<QString(const TestScale&)>& text)
{
    Expect e;
    for (const TestScale& s : kSlots)
        e << qMakePair(QStringLiteral("sum:") + s.code, text(s));
    return e;
}

// --- the independent re-computation, on answer values counted in halves ---------------

QString HalvesText(long halves)
{
    // Half points keep legacy texts such as 2.5 exact in integers: 5 halves give 2.5 and 4 give 2.
    // Counts are never negative here.
    if (halves % 2 == 0)
        return QString::number(halves / 2);
    return QString::number(halves / 2) + ".5";
}

// 50 becomes 5 and 00 becomes empty, which is what leaves a bare point behind a whole number.
QString StripZeros(QString frac)
{
    while (frac.endsWith('0'))
        frac.chop(1);
    return frac;
}

QString ExpectedMean(long halves, int divisor)
{
    // A mean of zero is a plain 0, not the lone point the pattern below would produce.
    if (halves == 0)
        return "0";
    // The mean is halves / (2 * divisor). Adding divisor, half of that denominator, before the
    // integer division rounds to the nearest hundredth with ties up: sum 2 over 12 items is (400 +
    // 12) / 24 = 17, so .17.
    const long hundredths = (halves * 100 + divisor) / (2 * divisor);
    const QString whole = hundredths >= 100 ? QString::number(hundredths / 100) : QString();
    // Padding keeps the zero in 1.08, where the remainder is only 8. The point stays even with no
    // decimals, so 2 reads as 2. with a trailing point.
    return whole + "." + StripZeros(QString::number(hundredths % 100).rightJustified(2, '0'));
}

QString ExpectedGsi(long halves)
{
    // Two steps in this order: round to thousandths, then cut to two decimals. A total of 5 is 10
    // halves, (10000 + 90) / 180 = 56 thousandths, text 056, cut to 0.05; rounding straight to
    // hundredths would give 0.06. Zeros are stripped before the cut, so 19 halves give 106 and
    // then 0.10 with its zero kept.
    const long thousandths = (halves * 1000 + 90) / 180;
    const QString frac = StripZeros(QString::number(thousandths % 1000).rightJustified(3, '0'));
    return QString::number(thousandths / 1000) + "." + frac.left(2);
}

QString ExpectedPsdi(long halves, int pst)
{
    // Answers that are all 0 leave a PST of 0; this also keeps the division below from dividing by
    // zero.
    if (pst == 0)
        return "0";
    const long num = halves * 100;
    const long den = 2L * pst;
    // Integer division cuts where the mean rounds: total 100 over PST 60 is 20000 / 120 = 166, so
    // 1.66.
    const long hundredths = num / den;
    const QString whole = QString::number(hundredths / 100);
    const QString frac2 = QString::number(hundredths % 100).rightJustified(2, '0');
    // A remainder means the full decimal goes on past two places, so both digits stay: 64 over 58
    // is 1.1034... and reads 1.10. An exact quotient loses its trailing zeros and, if whole, its
    // point: 90 over 90 reads 1.
    if (num % den != 0)
        return whole + "." + frac2;
    const QString frac = StripZeros(frac2);
    return frac.isEmpty() ? whole : whole + "." + frac;
}

} // namespace

class TstScoring : public QObject {
    Q_OBJECT
private slots:
    void examples_data();
    void examples();
    void patterns_data();
    void patterns();
    void cut_data();
    void cut();
    void keyCoversEveryItemOnce();
    void randomAnswerSets();
    void shortListReadsAsUnanswered();
    void answeredPercent_data();
    void answeredPercent();
    void answeredPercentSteps();
};

void TstScoring::examples_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<Expect>("expect");

    // Unanswered items count as zeros but do not lower the PST, which is 90 minus the answered
    // zeros. 160 / 90 = 1.7778 is cut to 1.77 for both indexes, while means round: HOS is 10 / 6 =
    // 1.67 and the additional items are 12 / 7 = 1.71.
    QTest::newRow("worked example: 1-80 \"2\", 81-90 unanswered")
        << With(Filled("2"), Range(81, 90), "")
        << Expect { { "total", "160" }, { "zero", "10" }, { "blank", "10" }, { "answeredZeros", "0" },
               { "gsi", "1.77" }, { "pst", "90" }, { "psdi", "1.77" }, { "pstZero", "false" }, { "sum:SOM", "24" },
               { "mean:SOM", "2." }, { "sum:ANX", "18" }, { "mean:ANX", "1.8" }, { "sum:HOS", "10" },
               { "mean:HOS", "1.67" }, { "sum:PYS", "10" }, { "mean:PYS", "1." }, { "mean:Other", "1.71" },
               { "unanswered", " 81   82   83   84   85   86   87   88   89   90  " } };

    // The same value 1 has two spellings: means and GSI keep a trailing point, PSDI does not.
    QTest::newRow("all \"1\"") << Filled("1")
                               << Expect { { "total", "90" }, { "zero", "0" }, { "blank", "0" }, { "pst", "90" },
                                      { "gsi", "1." }, { "psdi", "1" }, { "unanswered", "" } }
            + EveryMean("1.") + EverySum([](const TestScale& s) { return QString::number(s.items.size()); });

    // Nothing was answered with 0, so PST stays 90 and PSDI is a real 0 / 90, with pstZero false.
    // The next row has the same total but a PST of 0.
    QTest::newRow("all unanswered") << Filled("")
                                    << Expect { { "total", "0" }, { "zero", "90" }, { "blank", "90" },
                                           { "answeredZeros", "0" }, { "pst", "90" }, { "gsi", "0." }, { "psdi", "0" },
                                           { "pstZero", "false" } }
            + EveryMean("0") + EverySum([](const TestScale&) { return QStringLiteral("0"); });

    QTest::newRow("all \"0\"") << Filled("0")
                               << Expect { { "zero", "90" }, { "blank", "0" }, { "answeredZeros", "90" },
                                      { "pst", "0" }, { "psdi", "0" }, { "pstZero", "true" }, { "gsi", "0." } }
            + EveryMean("0");

    QTest::newRow("SOM six \"1\" six \"0\": no digit before the point")
        << With(Filled("0"), { 1, 4, 12, 27, 40, 42 }, "1") << Expect { { "sum:SOM", "6" }, { "mean:SOM", ".5" } };

    QTest::newRow("SOM sum 13") << With(With(Filled(""), { 1, 4, 12 }, "4"), { 27 }, "1")
                                << Expect { { "sum:SOM", "13" }, { "mean:SOM", "1.08" } };

    QTest::newRow("SOM sum 2 rounds, never cuts")
        << With(Filled(""), { 1 }, "2") << Expect { { "sum:SOM", "2" }, { "mean:SOM", ".17" } };

    QTest::newRow("total 100 over PST 60: PSDI cut, not rounded") << With(With(Filled("0"), Range(1, 40), "2"),
        Range(41, 60), "1") << Expect { { "total", "100" }, { "pst", "60" }, { "psdi", "1.66" }, { "gsi", "1.11" } };

    QTest::newRow("total 5: GSI 0.056 is cut")
        << With(Filled(""), Range(1, 5), "1") << Expect { { "total", "5" }, { "gsi", "0.05" } };

    // An answer is blank only when its text is empty. The x and the single space are answered and
    // read as 0, so PST is 90 - 2 = 88 and PSDI is 3 / 88, cut to 0.03.
    QTest::newRow("\"x\" and \" \" are answered zeros, \"3 \" counts 3")
        << With(With(With(Filled(""), { 1 }, "x"), { 4 }, " "), { 12 }, "3 ")
        << Expect { { "total", "3" }, { "zero", "89" }, { "blank", "87" }, { "answeredZeros", "2" }, { "pst", "88" },
               { "sum:SOM", "3" }, { "mean:SOM", ".25" }, { "psdi", "0.03" } };

    QTest::newRow("10 answered \"1\", 80 unanswered") << With(Filled(""), Range(1, 10),
        "1") << Expect { { "pst", "90" }, { "total", "10" }, { "psdi", "0.11" }, { "gsi", "0.11" } };

    QTest::newRow("items 3 and 17 unanswered") << With(Filled("2"), { 3, 17 },
        "") << Expect { { "unanswered", " 3   17  " }, { "blank", "2" }, { "pst", "90" }, { "sum:OC", "18" } };

    // 2.5 / 12 = 0.208 rounds to .21, while 2.5 / 90 = 0.0278 is cut to 0.02.
    QTest::newRow("legacy decimal text is scored by its value")
        << With(Filled(""), { 1 }, "2.5")
        << Expect { { "total", "2.5" }, { "sum:SOM", "2.5" }, { "mean:SOM", ".21" }, { "gsi", "0.02" },
               { "psdi", "0.02" }, { "pst", "90" } };
}

void TstScoring::examples()
{
    QFETCH(QStringList, answers);
    QFETCH(Expect, expect);
    const RawResults r = ScoreAnswers(answers);
    for (const auto& [name, text] : expect) {
        // A plain comparison would not say which member failed, so the message carries its name
        // with both texts.
        QVERIFY2(Member(r, name) == text,
            qPrintable(QStringLiteral("%1: got \"%2\", want \"%3\"").arg(name, Member(r, name), text)));
    }
}

// The mean pattern has up to two decimals and no digit before the point below 1; the GSI pattern
// has up to three, a leading 0 and grouped thousands. GSI texts here are not yet cut to two
// decimals, which is a later step.
void TstScoring::patterns_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<QString>("gsi");

    QTest::newRow("0.5") << 0.5 << ".5"
                         << "0.5";
    QTest::newRow("1/12") << 1.0 / 12 << ".08"
                          << "0.083";
    QTest::newRow("7/12") << 7.0 / 12 << ".58"
                          << "0.583";
    QTest::newRow("13/12") << 13.0 / 12 << "1.08"
                           << "1.083";
    QTest::newRow("2.5") << 2.5 << "2.5"
                         << "2.5";
    QTest::newRow("2") << 2.0 << "2."
                       << "2.";
    // The bare pattern gives a lone point for zero, yet a scored mean of zero reads 0, so scoring
    // treats zero apart from this pattern.
    QTest::newRow("0") << 0.0 << "."
                       << "0.";
    QTest::newRow("1/90") << 1.0 / 90 << ".01"
                          << "0.011";
    QTest::newRow("160/90") << 160.0 / 90 << "1.78"
                            << "1.778";
    // The carry from the decimals reaches the whole part, so no digit before the point turns into
    // a 1.
    QTest::newRow("rounds up into the whole") << 0.9996 << "1."
                                              << "1.";
    // Decimal ties round up as their decimal reads, whatever side the double lies on.
    QTest::newRow("1.45/10") << 1.45 / 10 << ".15"
                             << "0.145";
    // The nearest double lies slightly below 1.005, so rounding its binary value would give 1.00.
    QTest::newRow("1.005") << 1.005 << "1.01"
                           << "1.005";
    QTest::newRow("0.125") << 0.125 << ".13"
                           << "0.125";
    QTest::newRow("1.0005") << 1.0005 << "1."
                            << "1.001";
    QTest::newRow("thousands") << 1234567.5 << "1234567.5"
                               << "1,234,567.5";
    QTest::newRow("negative") << -0.5 << "-.5"
                              << "-0.5";
    // The sign goes when the rounded digits are all zero; -0.5 above keeps it.
    QTest::newRow("tiny negative has no sign") << -0.0001 << "."
                                               << "0.";
}

void TstScoring::patterns()
{
    QFETCH(double, value);
    QFETCH(QString, mean);
    QFETCH(QString, gsi);
    QCOMPARE(FormatMeanPattern(value), mean);
    QCOMPARE(FormatGsiPattern(value), gsi);
}

// The cut works on characters, not on a value: it keeps at most two characters after the first
// point. That is why 1.005 keeps both zeros and the second point in 1.2.345 survives as one of the
// two.
void TstScoring::cut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cut");
    QTest::newRow("truncates") << "1.237"
                               << "1.23";
    QTest::newRow("never rounds") << "1.66666666666667"
                                  << "1.66";
    QTest::newRow("one decimal") << "1.5"
                                 << "1.5";
    QTest::newRow("trailing point") << "1."
                                    << "1.";
    QTest::newRow("no point") << "2"
                              << "2";
    QTest::newRow("keeps zeros") << "1.005"
                                 << "1.00";
    QTest::newRow("first point counts") << "1.2.345"
                                        << "1.2.";
    QTest::newRow("empty") << ""
                           << "";
}

void TstScoring::cut()
{
    QFETCH(QString, text);
    QFETCH(QString, cut);
    QCOMPARE(CutToTwoDecimals(text), cut);
}

void TstScoring::keyCoversEveryItemOnce()
{
    // One entry more than there are items, so an item number can be the index; entry 0 is unused.
    QList<int> seen(91, 0);
    int divisorTotal = 0;
    for (const ScaleKey& key : ScoringKey()) {
        // A mean divides by this number, so it has to equal the count of items in the sum.
        QCOMPARE(key.items.size(), key.divisor);
        divisorTotal += key.divisor;
        for (int item : key.items)
            ++seen[item];
    }
    // Together with the check that items 1 to 90 are each seen once, a total of 90 leaves no room
    // for an item outside that range.
    QCOMPARE(divisorTotal, 90);
    for (int item = 1; item <= 90; ++item)
        QVERIFY2(seen[item] == 1, qPrintable(QString::number(item)));
    // Only the nine slotted scales can be matched this way; the additional items have no slot and
    // are compared on their own below.
    for (int slot = 1; slot <= 9; ++slot) {
        const ScaleKey& key = ScoringKeyOf(SlotScale(slot));
        QCOMPARE(key.code, QLatin1String(kSlots[slot - 1].code));
        QCOMPARE(key.sumSlot, slot);
        QCOMPARE(key.items, kSlots[slot - 1].items);
    }
    QCOMPARE(ScoringKeyOf(Scale::Other).items, kOtherItems);
}

void TstScoring::randomAnswerSets()
{
    // Answer texts and their values in halves, legacy texts included.
    struct Text {
        QString text;
        long halves;
    };
    // Empty and 0 share the value 0 but differ in blanks and PST, so they are separate entries.
    // The position in this list is what the weighted pick returns.
    const QList<Text> ordinary = { { "", 0 }, { "0", 0 }, { "1", 2 }, { "2", 4 }, { "3", 6 }, { "4", 8 } };
    // Readable leading numbers count, as in 4x for 4 points or 8 halves; x and a space count as
    // answered zeros.
    const QList<Text> legacy = { { " ", 0 }, { "x", 0 }, { "3 ", 6 }, { " 2", 4 }, { "2.5", 5 }, { "0.5", 1 },
        { ".5", 1 }, { "1e0", 2 }, { "4x", 8 }, { "00", 0 } };

    // The fixed seed repeats the same sets on each run with one standard library. Another library
    // may pick differently, since the standard leaves the distribution's algorithm open.
    std::mt19937 rng(90125);
    // The extra 0.01 on the last weight keeps the sum above zero when all six random weights are
    // 0, which the distribution requires.
    for (int round = 0; round < 4000; ++round) {
        // Each set has its own mix, so sparse, full and all-zero sets all occur.
        std::discrete_distribution<int> pick({ double(rng() % 8), double(rng() % 8), double(rng() % 8),
            double(rng() % 8), double(rng() % 8), double(rng() % 8) + 0.01 });
        // About one set in four admits legacy texts, and within it about one answer in ten is such
        // a text.
        const bool withLegacy = rng() % 4 == 0;
        QStringList answers;
        QList<long> halves;
        for (int i = 0; i < 90; ++i) {
            const Text& t = withLegacy && rng() % 10 == 0 ? legacy[rng() % legacy.size()] : ordinary[pick(rng)];
            answers << t.text;
            halves << t.halves;
        }

        long total = 0;
        int zeros = 0, blanks = 0;
        QString unanswered;
        for (int i = 0; i < 90; ++i) {
            total += halves[i];
            // Blanks are included in zeros, as in the scored results, and must be taken out again
            // to get the answered zeros.
            if (halves[i] == 0)
                ++zeros;
            if (answers[i].isEmpty()) {
                ++blanks;
                // One space before and two after each number, so items 3 and 17 are separated by
                // three spaces.
                unanswered += " " + QString::number(i + 1) + "  ";
            }
        }
        // With 10 zeros of which 4 are blank, 6 were answered as zero and PST is 84.
        const int pst = 90 - (zeros - blanks);
        auto scaleHalves = [&](const QList<int>& items) {
            long s = 0;
            for (int item : items)
                s += halves[item - 1];
            return s;
        };

        const RawResults r = ScoreAnswers(answers);
        // Holds the round and the whole answer list, so a failing set can be rebuilt from the
        // message alone.
        const QString where = QStringLiteral("set %1: %2").arg(round).arg(answers.join('|'));
        QVERIFY2(r.total == HalvesText(total), qPrintable(where));
        QVERIFY2(r.zeroCount == QString::number(zeros), qPrintable(where));
        QVERIFY2(r.blankCount == QString::number(blanks), qPrintable(where));
        QVERIFY2(r.answeredZeros == QString::number(zeros - blanks), qPrintable(where));
        QVERIFY2(r.pst == QString::number(pst), qPrintable(where));
        QVERIFY2(r.pstZero == (pst == 0), qPrintable(where));
        QVERIFY2(r.gsi == ExpectedGsi(total), qPrintable(where + " gsi " + r.gsi));
        QVERIFY2(r.psdi == ExpectedPsdi(total, pst), qPrintable(where + " psdi " + r.psdi));
        QVERIFY2(UnansweredItemsText(r.unanswered) == unanswered, qPrintable(where));
        for (int slot = 1; slot <= 9; ++slot) {
            const TestScale& s = kSlots[slot - 1];
            const long sum = scaleHalves(s.items);
            QVERIFY2(r.sum(slot) == HalvesText(sum), qPrintable(where + " sum " + s.code));
            // The code leads to the Scale because slot numbers and Scale values are in different
            // orders; the item count serves as divisor.
            QVERIFY2(r.mean(ScaleByCode(s.code)) == ExpectedMean(sum, int(s.items.size())),
                qPrintable(where + " mean " + s.code + " " + r.mean(ScaleByCode(s.code))));
        }
        QVERIFY2(r.mean(Scale::Other) == ExpectedMean(scaleHalves(kOtherItems), 7), qPrintable(where));

        const std::array<QString, 9> percent = AnsweredPercent(answers);
        for (int slot = 1; slot <= 9; ++slot) {
            const QList<int>& items = kSlots[slot - 1].items;
            int answered = 0;
            for (int item : items)
                answered += answers[item - 1].isEmpty() ? 0 : 1;
            QVERIFY2(
                percent[slot - 1] == QString::number(std::lround(answered * 100.0 / items.size())), qPrintable(where));
        }
    }
}

// Two answers must score like those two followed by 88 empty texts, so callers need not pad the
// list. The blank count is checked against a fixed number, as comparing the two results alone
// would not prove that the missing items are counted.
void TstScoring::shortListReadsAsUnanswered()
{
    QStringList full = Filled("");
    full[0] = "3";
    full[1] = "1";
    const RawResults shortList = ScoreAnswers({ "3", "1" });
    const RawResults padded = ScoreAnswers(full);
    QCOMPARE(shortList.blankCount, QStringLiteral("88"));
    QCOMPARE(shortList.total, padded.total);
    QCOMPARE(shortList.means, padded.means);
    QCOMPARE(shortList.unanswered, padded.unanswered);
}

// The percentages follow slot order, PYS first. Only non-empty texts count, whatever their value,
// so a list of zeros is fully answered.
void TstScoring::answeredPercent_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("percent");
    const QStringList hundred(9, "100");
    const QStringList none(9, "0");
    QTest::newRow("all answered") << Filled("0") << hundred;
    QTest::newRow("none answered") << Filled("") << none;
    QTest::newRow("a lone blank counts as answered") << Filled(" ") << hundred;
    // PHOB has seven items and the third slot: 1 / 7 is 14.3 percent, shown as 14.
    QTest::newRow("PHOB item 50 only") << With(Filled(""), { 50 }, "2")
                                       << QStringList { "0", "0", "14", "0", "0", "0", "0", "0", "0" };
    // Item 59 belongs to no slot, so no percentage can move.
    QTest::newRow("an additional item changes nothing") << With(Filled(""), { 59 }, "4") << none;
    // The items are listed in slot order, one for each. Equal answers give unequal percentages
    // because lengths differ: 1 of 6 is 17, 1 of 13 is 7.7 and rounds to 8, and 1 of 12 is 8.3 and
    // also gives 8.
    QTest::newRow("one item in each") << With(Filled(""), { 7, 8, 13, 11, 2, 5, 6, 3, 1 }, "1")
                                      << QStringList { "10", "17", "14", "17", "10", "8", "11", "10", "8" };
}

void TstScoring::answeredPercent()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, percent);
    const std::array<QString, 9> got = AnsweredPercent(answers);
    // As lists, the two can be compared by Qt Test, which reports the first index that differs.
    QCOMPARE(QStringList(got.begin(), got.end()), percent);
}

void TstScoring::answeredPercentSteps()
{
    // Every value a list of n items can give, answering its items one by one.
    const QMap<int, QStringList> steps = {
        { 6, { "0", "17", "33", "50", "67", "83", "100" } },
        { 7, { "0", "14", "29", "43", "57", "71", "86", "100" } },
        { 9, { "0", "11", "22", "33", "44", "56", "67", "78", "89", "100" } },
        { 10, { "0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100" } },
        { 12, { "0", "8", "17", "25", "33", "42", "50", "58", "67", "75", "83", "92", "100" } },
        { 13, { "0", "8", "15", "23", "31", "38", "46", "54", "62", "69", "77", "85", "92", "100" } },
    };
    for (int slot = 1; slot <= 9; ++slot) {
        const QList<int>& items = kSlots[slot - 1].items;
        QStringList answers = Filled("");
        // Starts with the percentage for no answers, so a scale of n items ends with n + 1
        // entries.
        QStringList got { AnsweredPercent(answers)[slot - 1] };
        for (int item : items) {
            // Answering with 0 shows that the step comes from the item being answered and not from
            // its points.
            answers[item - 1] = "0";
            got << AnsweredPercent(answers)[slot - 1];
        }
        // A length not in the table yields an empty list, which cannot equal a list of at least
        // one entry, so a scale of a new size fails here until its steps are added.
        QCOMPARE(got, steps.value(int(items.size())));
    }
}

int main(int argc, char** argv) { return RunOnBothDesktops<TstScoring>(argc, argv); }
#include "tst_scoring.moc"
