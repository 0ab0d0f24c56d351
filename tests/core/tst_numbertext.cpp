/*
 * Tables pin three small conversions: text read as a number, a number written as text, and a
 * version file's text judged newer or not. Each slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name without that suffix once per row, fetching the columns by name.
 * The slots are found through the meta object, so the .moc include at the end is needed for a
 * class declared in a .cpp.
 */
#include <QTest>

#include "support/CommaLocale.h"

#include "core/NumberText.h"
#include "core/Version.h"

class TestNumberText : public QObject {
    Q_OBJECT
private slots:
    void fromText_data();
    void fromText();
    void toText_data();
    void toText();
    void newerVersion_data();
    void newerVersion();
};

void TestNumberText::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("digit") << "3" << 3.0;
    QTest::newRow("leading blank") << " 3" << 3.0;
    QTest::newRow("letter") << "x" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("decimal") << "2.5" << 2.5;
    // Blanks and tabs between digits are skipped, so the digits join to 123; stopping at the blank
    // would give 1.
    QTest::newRow("blanks inside") << "1 2\t3" << 123.0;
    QTest::newRow("line feed before") << "\n7" << 7.0;
    QTest::newRow("stops at letter") << "12a" << 12.0;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("sign") << "-4" << -4.0;
    QTest::newRow("plus sign") << "+4" << 4.0;
    QTest::newRow("exponent") << "1E+16" << 1e16;
    QTest::newRow("exponent lower") << "2e3" << 2000.0;
    QTest::newRow("exponent without digits") << "5e" << 5.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("only point") << "." << 0.0;
    // A carriage return ends the number, unlike a blank: skipping it would read 34.
    QTest::newRow("carriage return stops") << "3\r\n4" << 3.0;
    QTest::newRow("version file") << "36\r\n" << 36.0;
    QTest::newRow("persian digits are not digits") << QString::fromUtf16(u"۳") << 0.0;
}

void TestNumberText::fromText()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE on doubles allows a tiny relative difference, but an expected 0.0 has to be met
    // exactly.
    QCOMPARE(NumberFromText(text), value);
}

void TestNumberText::toText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole") << 7.0 << "7";
    QTest::newRow("sum") << 45.0 << "45";
    QTest::newRow("half") << 0.5 << "0.5";
    QTest::newRow("negative half") << -0.5 << "-0.5";
    QTest::newRow("no trailing zeros") << 1.25 << "1.25";
    QTest::newRow("fifteen digits") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("large") << 1e16 << "1E+16";
    // Doubles near 1e16 lie 2 apart, so this sum is already 1e16 before it is converted.
    QTest::newRow("large plus one") << 1e16 + 1 << "1E+16";
}

void TestNumberText::toText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(NumberToText(value), text);
}

void TestNumberText::newerVersion_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("newer");
    QTest::newRow("36") << "36" << true;
    QTest::newRow("35") << "35" << false;
    // The point is not dropped: 3.6 is read as a number and stays far below 35, which is itself
    // not newer.
    QTest::newRow("3.6") << "3.6" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("abc") << "abc" << false;
    QTest::newRow("36 with line end") << " 36\r\n" << true;
    QTest::newRow("310") << "310" << true;
}

void TestNumberText::newerVersion()
{
    QFETCH(QString, file);
    QFETCH(bool, newer);
    QCOMPARE(Program::IsNewerVersion(file), newer);
    QCOMPARE(Program::VersionText(), QStringLiteral("Ashvel 3.5"));
    // Major and minor digits join to 310, so 3.10 ranks above a file that holds 36.
    QCOMPARE(Program::VersionComparisonNumber(3, 10), 310.0);
}

int main(int argc, char** argv) { return RunOnBothDesktops<TestNumberText>(argc, argv); }
#include "tst_numbertext.moc"
