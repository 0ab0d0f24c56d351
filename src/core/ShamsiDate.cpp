/*
 * Turns a Gregorian date into Persian calendar text. Days are counted from a fixed start date,
 * whole years are taken off one by one under the leap rule, and the remainder is split into month
 * and day before one of five layouts is applied. Nothing is kept between calls.
 */
#include "core/ShamsiDate.h"

#include <array>

namespace {
constexpr int kBaseYear = 1332;
const QDate kStart(1953, 3, 21);

int floorDiv(int a, int b) { return a / b; } // whole-number quotient, truncated like the original
}

bool IsShamsiLeapYear(int yearsSinceBase)
{
    // 1332 gives t = 23. Each completed block of 32 years shifts the leap years by one: 1337 (t =
    // 28, q = 0) is leap and the next is 1342 (q = 1, r = 1), five years on.
    const int t = kBaseYear + yearsSinceBase - 1309;
    const int q = floorDiv(t, 32);
    const int r = t - q * 32;
    return (r - q) % 4 == 0;
}

ShamsiYmd ShamsiFromDays(qint64 days)
{
    int k = 0;
    qint64 r = days;
    for (;;) {
        const int len = IsShamsiLeapYear(k) ? 366 : 365;
        if (r - len >= 0) {
            r -= len;
            ++k;
        } else {
            break;
        }
    }
    ShamsiYmd out;
    out.year = kBaseYear + k;
    // r counts from 0 and the first six months have 31 days, so 185 is 6/31 and 186 becomes 7/1.
    if (r <= 185) {
        out.month = 1 + int(r / 31);
        out.day = 1 + int(r % 31);
    } else {
        r -= 186;
        out.month = 7 + int(r / 30);
        out.day = 1 + int(r % 30);
    }
    return out;
}

QString ShamsiDate(const QDate& date, int format)
{
    static const std::array<const char16_t*, 12> months = { u"فروردين", u"ارديبهشت", u"خرداد", u"تير", u"مرداد",
        u"شهريور", u"مهر", u"آبان", u"آذر", u"دي", u"بهمن", u"اسفند" };
    // Sunday first.
    static const std::array<const char16_t*, 7> weekdays
        = { u"يکشنبه", u"دوشنبه", u"سه شنبه", u"چهارشنبه", u"پنجشنبه", u"جمعه", u"شنبه" };

    if (!date.isValid())
        return {};
    const qint64 days = kStart.daysTo(date);
    // A negative count would pass the year loop untouched and give a month or day below 1.
    if (days < 0)
        return {};
    const ShamsiYmd d = ShamsiFromDays(days);
    const int w = date.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7 -> Sunday 0
    const QString wname = QString::fromUtf16(weekdays[w]);
    const QString mname = QString::fromUtf16(months[d.month - 1]);
    const QString y = QString::number(d.year), m = QString::number(d.month), dd = QString::number(d.day);

    switch (format) {
    case 0:
        return y + u'/' + m.rightJustified(2, u'0') + u'/' + dd.rightJustified(2, u'0');
    case 1:
        return dd + u' ' + mname + u' ' + y;
    case 2:
        return wname + u' ' + y + u'/' + m + u'/' + dd;
    case 3:
        return wname + u' ' + dd + u' ' + mname + u' ' + y;
    case 4:
        return y + u'.' + m + u'.' + dd;
    default:
        return {};
    }
}
