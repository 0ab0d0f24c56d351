/*
 * Checks the conversion from Gregorian dates to Shamsi text, the leap years behind it and the
 * day-by-day split into year, month and day. Two data tables feed formatZero and formats: one
 * varies the date in the default format, the other varies the format for one fixed date. leapYears
 * then walks years and days in loops, so an error between the tabled dates shows up as well.
 * Nothing is shared between the tests, which call plain functions with values.
 */
#include <QTest>

#include "core/ShamsiDate.h"

class TestShamsiDate : public QObject {
    Q_OBJECT
private slots:
    void formatZero_data();
    void formatZero();
    void formats_data();
    void formats();
    void leapYears();
    void timeOfDayIgnored();
};

void TestShamsiDate::formatZero_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("shamsi");
    QTest::newRow("start") << QDate(1953, 3, 21) << "1332/01/01";
    QTest::newRow("last 31-day day") << QDate(1953, 9, 22) << "1332/06/31";
    QTest::newRow("first 30-day day") << QDate(1953, 9, 23) << "1332/07/01";
    QTest::newRow("end of common year") << QDate(1954, 3, 20) << "1332/12/29";
    QTest::newRow("next year") << QDate(1954, 3, 21) << "1333/01/01";
    QTest::newRow("leap 1399 last day") << QDate(2021, 3, 20) << "1399/12/30";
    QTest::newRow("1400 first day") << QDate(2021, 3, 21) << "1400/01/01";
    QTest::newRow("leap 1403 last day") << QDate(2025, 3, 20) << "1403/12/30";
    QTest::newRow("1404 first day") << QDate(2025, 3, 21) << "1404/01/01";
    // Day 271 after 1404/01/01: the six 31-day months take 186, leaving 85 = 2 × 30 + 25, which is
    // month 7 + 2 = 9 and day 25 + 1 = 26.
    QTest::newRow("worked example") << QDate(2025, 12, 17) << "1404/09/26";
    QTest::newRow("before the start") << QDate(1953, 3, 20) << "";
}

void TestShamsiDate::formatZero()
{
    QFETCH(QDate, date);
    QFETCH(QString, shamsi);
    QCOMPARE(ShamsiDate(date), shamsi);
}

void TestShamsiDate::formats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "1404/09/26";
    QTest::newRow("1") << 1 << QString::fromUtf16(u"26 آذر 1404");
    QTest::newRow("2") << 2 << QString::fromUtf16(u"چهارشنبه 1404/9/26");
    QTest::newRow("3") << 3 << QString::fromUtf16(u"چهارشنبه 26 آذر 1404");
    QTest::newRow("4") << 4 << "1404.9.26";
    // Formats run from 0 to 4; a number on either side gives empty text instead of falling back to
    // a default.
    QTest::newRow("5") << 5 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestShamsiDate::formats()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QCOMPARE(ShamsiDate(QDate(2025, 12, 17), format), text);
}

void TestShamsiDate::leapYears()
{
    const QList<int> expected = { 1333, 1337, 1342, 1346, 1350, 1354, 1358, 1362, 1366, 1370, 1375, 1379, 1383, 1387,
        1391, 1395, 1399, 1403, 1408, 1412, 1416, 1420 };
    QList<int> leap;
    // IsShamsiLeapYear takes the offset from 1332, not the year: 1333 is asked for as 1.
    for (int y = 1332; y <= 1420; ++y)
        if (IsShamsiLeapYear(y - 1332))
            leap << y;
    QCOMPARE(leap, expected);

    // Every day of a long stretch follows the day before it.
    ShamsiYmd prev = ShamsiFromDays(0);
    // 40000 days are about 109 years, past the end of the list above, into 1441.
    for (int days = 1; days < 40000; ++days) {
        const ShamsiYmd cur = ShamsiFromDays(days);
        const bool nextDay = cur.year == prev.year && cur.month == prev.month && cur.day == prev.day + 1;
        const bool nextMonth = cur.year == prev.year && cur.month == prev.month + 1 && cur.day == 1;
        const bool nextYear = cur.year == prev.year + 1 && cur.month == 1 && cur.day == 1 && prev.month == 12;
        QVERIFY2(nextDay || nextMonth || nextYear, qPrintable(QString::number(days)));
        QVERIFY(cur.day <= (cur.month <= 6 ? 31 : cur.month <= 11 ? 30 : 30));
        prev = cur;
    }
}

void TestShamsiDate::timeOfDayIgnored()
{
    QCOMPARE(ShamsiDate(QDateTime(QDate(2025, 12, 17), QTime(23, 59, 59))), QStringLiteral("1404/09/26"));
    QCOMPARE(ShamsiDate(QDateTime(QDate(2025, 12, 17), QTime(0, 0))), QStringLiteral("1404/09/26"));
}

QTEST_APPLESS_MAIN(TestShamsiDate)
#include "tst_shamsidate.moc"
