#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

// The Persian solar calendar as the program has always counted it: days from
// 1953-03-21 (1332/01/01) with a 32-year arithmetic leap rule.
struct ShamsiYmd {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool IsShamsiLeapYear(int yearsSinceBase);
ShamsiYmd ShamsiFromDays(qint64 days);

// format 0: 1404/09/26, 1: 26 آذر 1404, 2: چهارشنبه 1404/9/26,
// 3: چهارشنبه 26 آذر 1404, 4: 1404.9.26; any other format gives "".
// Dates before 1953-03-21 give "".
QString ShamsiDate(const QDate& date, int format = 0);
inline QString ShamsiDate(const QDateTime& dt, int format = 0) { return ShamsiDate(dt.date(), format); }
