/*
 * Checks how a raw score becomes a row key of a norm table, and how sex and age pick that table.
 * Hand-picked edges pin the bands where the four ladders differ, the key lists are checked for
 * form and order, and a sweep over every hundredth proves that no two-decimal score is left
 * without a key. Scores lying between two hundredths may fall into a gap and get no key, which is
 * expected and counted. The last test ties the list of lookups to the result slots and scales.
 */
#include "core/NormGroup.h"
#include "core/NormLadders.h"
#include "core/Scoring.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "support/CommaLocale.h"

namespace {

const QList<NormTable> kTables = { NormTable::BMales, NormTable::EMales, NormTable::BFemales, NormTable::EFemales };

QString KeyOrNone(const std::optional<QString>& key) { return key ? *key : QStringLiteral("<none>"); }

double KeyValue(const QString& key) { return key.toDouble(); }

} // namespace

class TstNormLadders : public QObject {
    Q_OBJECT
private slots:
    void edges_data();
    void edges();
    void keys_data();
    void keys();
    void everyTwoDecimalScoreHasOneKey_data();
    void everyTwoDecimalScoreHasOneKey();
    void eLaddersDifferOnlyBelowPointNine();
    void normGroup_data();
    void normGroup();
    void lookupsCoverEveryNormSlot();
};

void TstNormLadders::edges_data()
{
    QTest::addColumn<NormTable>("table");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("key");

    auto row = [](NormTable t, const char* score, const char* key) {
        QTest::addRow("%s %s", qPrintable(NormTableName(t)), score)
            << t << QString::fromLatin1(score) << QString::fromLatin1(key);
    };
    // All four ladders agree on these scores, so the rows are added for each table.
    for (NormTable t : kTables) {
        // Text that is not a number lands on the first row, as zero and negative scores do.
        row(t, "", "0.02");
        row(t, "abc", "0.02");
        row(t, "0", "0.02");
        row(t, "-3", "0.02");
        row(t, "0.05", "0.02");
        row(t, "0.06", "0.06");
        row(t, "0.09", "0.06");
        row(t, "0.10", "0.10");
        row(t, ".5", "0.50");
        row(t, "0.77", "0.74");
        row(t, "0.78", "0.78");
        row(t, "0.80", "0.78");
        row(t, "0.82", "0.78");
        row(t, "0.83", "0.83");
        // One band ends at 0.09 and the next starts at 0.10; a score between them belongs to
        // neither.
        row(t, "0.095", "<none>");
    }
    const NormTable bm = NormTable::BMales, em = NormTable::EMales;
    const NormTable bf = NormTable::BFemales, ef = NormTable::EFemales;
    // In this ladder the 0.83 band runs up to 0.88 and the next key is 0.89; the EFemales ladder
    // starts a new band at 0.87 instead.
    for (const char* s : { "0.86", "0.87", "0.88" })
        row(em, s, "0.83");
    row(em, "0.89", "0.89");
    row(em, "0.90", "0.89");
    row(em, "0.91", "0.91");
    row(ef, "0.86", "0.83");
    for (const char* s : { "0.87", "0.88", "0.89", "0.90" })
        row(ef, s, "0.87");

    row(bm, "2.30", "2.27");
    row(bm, "2.31", "2.31");
    row(bm, "2.33", "2.31");
    row(bm, "2.34", "2.34");
    row(bm, "2.37", "2.34");
    row(bm, "2.38", "2.38");
    row(bm, "2.41", "2.38");
    row(bm, "2.42", "2.42");
    row(bm, "3.17", "3.14");
    row(bm, "3.18", "3.18");
    row(bm, "4.00", "3.18");
    // This falls between the bands ending at 2.30 and starting at 2.31. The two rows below look
    // alike but get the upper key, because there the neighbouring bands leave no gap.
    row(bm, "2.305", "<none>");
    row(bm, "2.375", "2.38");
    row(bm, "3.175", "3.18");

    row(bf, "2.38", "2.35");
    // This band starts at 2.39 but is keyed 2.38, so the score 2.38 itself still belongs to the
    // row 2.35.
    row(bf, "2.39", "2.38");
    row(bf, "2.43", "2.38");
    row(bf, "2.44", "2.44");
    row(bf, "3.19", "3.16");
    row(bf, "3.20", "3.20");
    row(bf, "3.21", "3.20");
    row(bf, "4.00", "3.20");
    row(bf, "3.195", "3.20");

    for (NormTable t : { em, ef }) {
        row(t, "2.38", "2.35");
        row(t, "2.39", "2.39");
        row(t, "2.43", "2.39");
        row(t, "2.44", "2.44");
        row(t, "3.99", "3.96");
        row(t, "4.00", "4.00");
        // The top band has no upper end: anything above 4.00 keeps the last key.
        row(t, "4.5", "4.00");
    }
    row(em, "3.995", "4.00");
}

void TstNormLadders::edges()
{
    QFETCH(NormTable, table);
    QFETCH(QString, score);
    QFETCH(QString, key);
    // Goes in through the score text, so reading the number is tested together with the banding;
    // the sweeps below call BinRawScore with numbers.
    QCOMPARE(KeyOrNone(NormKeyForScoreText(table, score)), key);
}

void TstNormLadders::keys_data()
{
    QTest::addColumn<NormTable>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("topKey");
    QTest::newRow("BMales") << NormTable::BMales << 80 << "3.18";
    QTest::newRow("EMales") << NormTable::EMales << 100 << "4.00";
    QTest::newRow("BFemales") << NormTable::BFemales << 80 << "3.20";
    QTest::newRow("EFemales") << NormTable::EFemales << 100 << "4.00";
}

void TstNormLadders::keys()
{
    QFETCH(NormTable, table);
    QFETCH(int, count);
    QFETCH(QString, topKey);

    const QStringList keys = NormLadderKeys(table);
    QCOMPARE(keys.size(), count);
    // A set drops duplicates, so an equal size proves that every key is distinct.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), count);
    QCOMPARE(keys.first(), QStringLiteral("0.02"));
    QCOMPARE(keys.last(), topKey);

    const QRegularExpression form(QStringLiteral("^[0-9]\\.[0-9][0-9]$"));
    for (int i = 0; i < keys.size(); ++i) {
        QVERIFY2(form.match(keys[i]).hasMatch(), qPrintable(keys[i]));
        if (i > 0)
            QVERIFY2(KeyValue(keys[i - 1]) < KeyValue(keys[i]), qPrintable(keys[i]));
        // A key read as a score lands on its own row, but for the one band keyed below itself.
        const QString expected = table == NormTable::BFemales && keys[i] == "2.38" ? QStringLiteral("2.35") : keys[i];
        // Feeding each key back as a score checks that its band starts no higher than the key. For
        // BFemales, 2.38 gives 2.35 because its band begins at 2.39.
        QCOMPARE(KeyOrNone(BinRawScore(table, KeyValue(keys[i]))), expected);
    }
}

void TstNormLadders::everyTwoDecimalScoreHasOneKey_data()
{
    QTest::addColumn<NormTable>("table");
    // Number of neighbouring band pairs with an open interval between them. BMales has 80 keys and
    // so 79 places where bands meet; 76 leave a gap, and 2.375 and 3.175 are among the places that
    // do not.
    QTest::addColumn<int>("gaps");
    QTest::newRow("BMales") << NormTable::BMales << 76;
    QTest::newRow("EMales") << NormTable::EMales << 97;
    QTest::newRow("BFemales") << NormTable::BFemales << 77;
    QTest::newRow("EFemales") << NormTable::EFemales << 97;
}

void TstNormLadders::everyTwoDecimalScoreHasOneKey()
{
    QFETCH(NormTable, table);
    QFETCH(int, gaps);

    const QStringList keys = NormLadderKeys(table);
    double lastKey = -1;
    int between = 0;
    // Counts in whole hundredths, from -2.00 to 6.00, so no rounding error builds up. Dividing by
    // 100.0 gives the same double as the written decimal, which matters for scores lying exactly
    // on a band edge.
    for (int h = -200; h <= 600; ++h) {
        const std::optional<QString> key = BinRawScore(table, h / 100.0);
        QVERIFY2(key.has_value(), qPrintable(QString::number(h)));
        QVERIFY(keys.contains(*key));
        // Keys never decrease with the score and never lie above it (past the first row).
        QVERIFY(KeyValue(*key) >= lastKey);
        // Below 0.06 the key is 0.02 even for zero or negative scores, so there it may lie above
        // the score.
        if (h >= 6)
            QVERIFY2(KeyValue(*key) <= h / 100.0 + 1e-9, qPrintable(QString::number(h)));
        lastKey = KeyValue(*key);
        // Half a hundredth on: only the open intervals between bands hold no key.
        if (!BinRawScore(table, (h + 0.5) / 100.0))
            ++between;
    }
    QCOMPARE(between, gaps);
    // A NaN passed as a number gets no key, unlike unreadable score text, which gets 0.02.
    QCOMPARE(BinRawScore(table, std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

void TstNormLadders::eLaddersDifferOnlyBelowPointNine()
{
    for (int h = -100; h <= 500; ++h) {
        const double score = h / 100.0;
        const bool differs = BinRawScore(NormTable::EMales, score) != BinRawScore(NormTable::EFemales, score);
        // Checks both directions: the ladders must differ at 0.87 to 0.90 and agree everywhere
        // else. At 0.88 the keys are 0.83 and 0.87, at 0.90 they are 0.89 and 0.87.
        QCOMPARE(differs, h >= 87 && h <= 90);
    }
}

void TstNormLadders::normGroup_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("table");

    const QString male = QStringLiteral(u"\u0645\u0631\u062F");
    const QString female = QStringLiteral(u"\u0632\u0646");
    struct Age {
        const char* text;
        const char* band;
    };
    // Up to 20 is band E, from 21 band B. Leading zeros, surrounding blanks and a number too long
    // for any integer type are accepted; a sign, a decimal point, letters, empty text and
    // non-Latin digits give no group.
    const QList<Age> ages = { { "20", "E" }, { "21", "B" }, { "5", "E" }, { "0", "E" }, { "19", "E" }, { "65", "B" },
        { "99", "B" }, { "099", "B" }, { "100", "B" }, { "205", "B" }, { " 30 ", "B" }, { "99999999999999999999", "B" },
        { "", "" }, { "abc", "" }, { "2x", "" }, { "-5", "" }, { "20.5", "" }, { "\u06F2\u06F5", "" } };
    for (const Age& a : ages) {
        const QString band = QString::fromLatin1(a.band);
        // The last age holds non-ASCII digits, which fromLatin1 would split into separate bytes.
        const QString age = QString::fromUtf8(a.text);
        QTest::addRow("male \"%s\"", a.text) << male << age << (band.isEmpty() ? "" : band + "Males");
        QTest::addRow("female \"%s\"", a.text) << female << age << (band.isEmpty() ? "" : band + "Females");
    }
    QTest::newRow("unknown sex") << "x"
                                 << "30"
                                 << "";
    QTest::newRow("empty sex") << ""
                               << "30"
                               << "";
    // Blanks are accepted around the age but not around the sex, which must match exactly.
    QTest::newRow("sex with a blank") << male + " "
                                      << "30"
                                      << "";
    QTest::newRow("MaleText") << MaleText() << "30"
                              << "BMales";
    QTest::newRow("FemaleText") << FemaleText() << "12"
                                << "EFemales";
}

void TstNormLadders::normGroup()
{
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, table);
    const std::optional<NormTable> group = ChooseNormGroup(sex, age);
    // No group compares as an empty table name, which is how the rows above write it.
    QCOMPARE(group ? NormTableName(*group) : QString(), table);
}

void TstNormLadders::lookupsCoverEveryNormSlot()
{
    QList<int> order;
    for (const NormLookup& l : NormLookups()) {
        order << l.txtT;
        // A lookup is keyed by the binned score exactly when it searches the RAW column.
        QCOMPARE(l.binned, l.keyColumn == QLatin1String("RAW"));
        if (l.txtT <= 9)
            QCOMPARE(l.field, ScoringKeyOf(SlotScale(l.txtT)).code);
    }
    // Binned scores first in slot order, the PST count last.
    QCOMPARE(order, (QList<int> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11 }));
    // Pins the one unbinned lookup by its field name as well as by slot 11.
    QCOMPARE(NormLookups().last().field, QStringLiteral("PST"));
}

int main(int argc, char** argv) { return RunOnBothDesktops<TstNormLadders>(argc, argv); }
#include "tst_normladders.moc"
