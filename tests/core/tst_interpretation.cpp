/*
 * Checks the interpretation text by building it from small inputs and comparing it line by line.
 * The data tables vary one score, percentage or blank count at a time on top of valid(), and
 * somLines() cuts out the first dimension for comparison. Most expected sentences come from the
 * production functions themselves, so those rows test which sentence is chosen, not its wording.
 * Headings and the invalid-dimension sentence are also pinned as literal text in two tests. The
 * last test covers the line break conversion between the stored text and the box.
 */
#include <QTest>

#include "support/CommaLocale.h"

#include "core/Interpretation.h"

using namespace Qt::StringLiterals;

// Test table cells are stored by meta type, which addColumn and QFETCH need for this type.
Q_DECLARE_METATYPE(InterpretationRule)

class TestInterpretation : public QObject {
    Q_OBJECT
private slots:
    void category_data();
    void category();
    void validity_data();
    void validity();
    void wholeTextOfOneProfile();
    void invalidDimensionSentenceAsWritten();
    void buildingTwiceGivesTheSameText();
    void neverMentionsGlobalIndices();
    void lineBreaksBetweenBoxAndStore_data();
    void lineBreaksBetweenBoxAndStore();
};

namespace {
const QString Crlf = u"\r\n"_s;

// The baseline passes both validity checks, with nothing unanswered and every dimension fully
// answered. All dimensions get the same score, so a single row exercises each of them.
InterpretationInput valid(const QString& score)
{
    InterpretationInput in;
    in.unanswered = u"0"_s;
    in.answeredPercent.fill(u"100"_s);
    in.scores.fill(score);
    return in;
}

// Drops only the one empty piece after the final line break. Inner empty lines stay:
// "a\r\n\r\nb\r\n" gives three lines, so the blank line after the disclaimer still counts.
QStringList lines(const QString& text)
{
    QStringList l = text.split(Crlf);
    // The text ends with the line break of its last sentence.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// The lines written for the first dimension, SOM: after the disclaimer and the empty line.
QStringList somLines(const QString& text)
{
    const QStringList l = lines(text);
    const int next = l.indexOf(DimensionHeading(1));
    return l.mid(2, next - 2);
}
}

void TestInterpretation::category_data()
{
    QTest::addColumn<InterpretationRule>("rule");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("sentence"); // "" for no category line
    const auto norm = InterpretationRule::Norm;
    const auto raw = InterpretationRule::Raw;
    // Under the norm rule the limit is 63 and belongs to the patient side; 62.9 is not rounded up
    // to it.
    QTest::newRow("T 62") << norm << u"62"_s << HealthySentence();
    QTest::newRow("T 62.9") << norm << u"62.9"_s << HealthySentence();
    QTest::newRow("T 63") << norm << u"63"_s << PatientSentence();
    QTest::newRow("T 63.0") << norm << u"63.0"_s << PatientSentence();
    QTest::newRow("T 63.5") << norm << u"63.5"_s << PatientSentence();
    // Compared as numbers, not as texts.
    QTest::newRow("T 100") << norm << u"100"_s << PatientSentence();
    // As text, "9" would sort after "63" and wrongly give the patient sentence.
    QTest::newRow("T 9") << norm << u"9"_s << HealthySentence();
    // No norm value is not a healthy value.
    QTest::newRow("T empty") << norm << u""_s << QString();
    QTest::newRow("T not a number") << norm << u"x"_s << QString();
    // Raw bands include their lower edge: below 1 normal, from 1 to below 3 neurotic, from 3
    // upwards psychotic.
    QTest::newRow("raw 0") << raw << u"0"_s << NormalSentence();
    QTest::newRow("raw .99") << raw << u".99"_s << NormalSentence();
    QTest::newRow("raw .5") << raw << u".5"_s << NormalSentence();
    QTest::newRow("raw 1") << raw << u"1"_s << NeuroticSentence();
    // Scores may come without a leading zero or with a bare trailing point, and both forms must
    // still be read as numbers.
    QTest::newRow("raw 1.") << raw << u"1."_s << NeuroticSentence();
    QTest::newRow("raw 1.01") << raw << u"1.01"_s << NeuroticSentence();
    QTest::newRow("raw 2.") << raw << u"2."_s << NeuroticSentence();
    QTest::newRow("raw 2.99") << raw << u"2.99"_s << NeuroticSentence();
    QTest::newRow("raw 3") << raw << u"3"_s << PsychoticSentence();
    QTest::newRow("raw 3.") << raw << u"3."_s << PsychoticSentence();
    QTest::newRow("raw 3.01") << raw << u"3.01"_s << PsychoticSentence();
    QTest::newRow("raw 4.") << raw << u"4."_s << PsychoticSentence();
    // Reading the empty score as 0 would report a normal result for a dimension that has no score.
    QTest::newRow("raw empty") << raw << u""_s << QString();
}

void TestInterpretation::category()
{
    QFETCH(InterpretationRule, rule);
    QFETCH(QString, score);
    QFETCH(QString, sentence);
    const QString text = BuildInterpretation(rule, valid(score));
    // With no category sentence a dimension is its heading alone. The total line count is then 2 +
    // 9 * 1 = 11, against 2 + 9 * 2 = 20 with a sentence.
    QStringList expected = { DimensionHeading(0) };
    if (!sentence.isEmpty())
        expected << sentence;
    QCOMPARE(somLines(text), expected);
    // Every dimension follows the same rule.
    QCOMPARE(lines(text).size(), 2 + 9 * expected.size());
}

void TestInterpretation::validity_data()
{
    QTest::addColumn<QString>("unanswered");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QStringList>("som"); // lines after the empty line, up to the next heading
    const QString invalid = InvalidDimensionSentence(0);
    // 18 is the highest whole blank count that still lets the dimensions be written; from 19 one
    // sentence replaces them all.
    QTest::newRow("18 unanswered passes")
        << u"18"_s << u"100"_s << u"70"_s << QStringList { DimensionHeading(0), PatientSentence() };
    QTest::newRow("19 unanswered stops") << u"19"_s << u"100"_s << u"70"_s << QStringList { InvalidProfileSentence() };
    QTest::newRow("19.5 unanswered stops")
        << u"19.5"_s << u"100"_s << u"70"_s << QStringList { InvalidProfileSentence() };
    // An empty blank count does not stop the profile, whereas an empty percentage further down
    // does mark its dimension invalid.
    QTest::newRow("empty unanswered passes")
        << u""_s << u"100"_s << u"70"_s << QStringList { DimensionHeading(0), PatientSentence() };
    // Exactly 60 percent answered leaves 40 unanswered, which is not yet more than 40, so no
    // warning is written.
    QTest::newRow("60 percent passes") << u"0"_s << u"60"_s << u"50"_s
                                       << QStringList { DimensionHeading(0), HealthySentence() };
    // A failed percentage adds the warning in front of the category sentence and does not suppress
    // it.
    QTest::newRow("59 percent invalid") << u"0"_s << u"59"_s << u"50"_s
                                        << QStringList { DimensionHeading(0), invalid, HealthySentence() };
    QTest::newRow("empty percent invalid")
        << u"0"_s << u""_s << u"50"_s << QStringList { DimensionHeading(0), invalid, HealthySentence() };
    QTest::newRow("invalid then patient")
        << u"0"_s << u"50"_s << u"70"_s << QStringList { DimensionHeading(0), invalid, PatientSentence() };
    // The two checks are independent: the warning stays even when there is no score to put in a
    // category.
    QTest::newRow("invalid, no norm value")
        << u"0"_s << u"50"_s << u""_s << QStringList { DimensionHeading(0), invalid };
}

void TestInterpretation::validity()
{
    QFETCH(QString, unanswered);
    QFETCH(QString, percent);
    QFETCH(QString, score);
    QFETCH(QStringList, som);
    InterpretationInput in = valid(score);
    in.unanswered = unanswered;
    in.answeredPercent.fill(percent);
    const QString text = BuildInterpretation(InterpretationRule::Norm, in);
    // The disclaimer and empty line come first even when the whole profile is rejected.
    QVERIFY(text.startsWith(InterpretationDisclaimer() + Crlf + Crlf));
    QVERIFY(text.endsWith(Crlf));
    // A rejected profile must contain nothing after its one sentence, so its full text is compared
    // instead of the first dimension only.
    if (som.first() == InvalidProfileSentence())
        QCOMPARE(lines(text), (QStringList { InterpretationDisclaimer(), QString(), InvalidProfileSentence() }));
    else
        QCOMPARE(somLines(text), som);
}

void TestInterpretation::wholeTextOfOneProfile()
{
    InterpretationInput in;
    in.unanswered = u"3"_s;
    // Only the seventh value, 57, is below 60, so only that dimension gets the warning, followed
    // by the sentence for its score "4.". The 90 passes.
    in.answeredPercent = { u"100"_s, u"90"_s, u"100"_s, u"100"_s, u"100"_s, u"100"_s, u"57"_s, u"100"_s, u"100"_s };
    in.scores = { u".83"_s, u"1."_s, u"2.56"_s, u"3."_s, u"0"_s, u"1.17"_s, u"4."_s, u"3.5"_s, u".1"_s };
    const QStringList expected = {
        InterpretationDisclaimer(),
        QString(),
        u"بعد شكايات جسماني: "_s,
        NormalSentence(),
        u"بعد وسواس و اجبار: "_s,
        NeuroticSentence(),
        u"بعد حساسيت در روابط متقابل: "_s,
        NeuroticSentence(),
        u"بعد افسردگي: "_s,
        PsychoticSentence(),
        u"بعد اضطراب: "_s,
        NormalSentence(),
        u"بعد پرخاشگري: "_s,
        NeuroticSentence(),
        u"بعد ترس مرضي: "_s,
        u"با توجه به بيش از 40 درصد سوالات مربوط به بعد ترس مرضي پاسخ داده نشده، اين بعد فاقد اعتبار مي باشد."_s,
        PsychoticSentence(),
        u"بعد افکار پارانوئيدي: "_s,
        PsychoticSentence(),
        u"بعد روانپريشي: "_s,
        NormalSentence(),
    };
    const QString text = BuildInterpretation(InterpretationRule::Raw, in);
    // join() puts breaks only between lines, so the final one is added by hand. Comparing the
    // whole string also fixes the order of the nine dimensions.
    QCOMPARE(text, expected.join(Crlf) + Crlf);
}

void TestInterpretation::invalidDimensionSentenceAsWritten()
{
    // The other tests take this sentence from the function they check, so a changed wording or a
    // wrong dimension name would show here.
    QCOMPARE(InvalidDimensionSentence(0),
        u"با توجه به بيش از 40 درصد سوالات مربوط به بعد شكايات جسماني پاسخ داده نشده، اين بعد فاقد اعتبار مي باشد."_s);
}

void TestInterpretation::buildingTwiceGivesTheSameText()
{
    const InterpretationInput in = valid(u"2"_s);
    // State kept from one call to the next, such as text appended to an earlier result, would make
    // the second build differ.
    QCOMPARE(BuildInterpretation(InterpretationRule::Raw, in), BuildInterpretation(InterpretationRule::Raw, in));
}

void TestInterpretation::neverMentionsGlobalIndices()
{
    for (auto rule : { InterpretationRule::Norm, InterpretationRule::Raw }) {
        InterpretationInput in = valid(u"70"_s);
        // 10 percent brings the warning into every dimension, so the search covers those sentences
        // as well as the category ones.
        in.answeredPercent.fill(u"10"_s);
        const QString text = BuildInterpretation(rule, in);
        for (const QString& word : { u"GSI"_s, u"PSDI"_s, u"PST"_s })
            QVERIFY(!text.contains(word));
    }
}

void TestInterpretation::lineBreaksBetweenBoxAndStore_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("two lines") << u"a\r\nb\r\n"_s << u"a\nb\n"_s;
    QTest::newRow("empty line kept") << u"a\r\n\r\nb"_s << u"a\n\nb"_s;
}

void TestInterpretation::lineBreaksBetweenBoxAndStore()
{
    // Each row is checked in both directions, so it must survive the round trip: "\r\n" in the
    // stored text, a plain "\n" in the box.
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QCOMPARE(StoredTextToBox(stored), box);
    QCOMPARE(BoxTextToStored(box), stored);
}

int main(int argc, char** argv) { return RunOnBothDesktops<TestInterpretation>(argc, argv); }
#include "tst_interpretation.moc"
