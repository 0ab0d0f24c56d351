/*
 * Converts texts to doubles and back independently of the desktop's locale. LeadingNumber copies
 * the characters it accepts into an ASCII string, leaving out the blanks, and has from_chars
 * convert that string once. NumberFromText wraps it for callers to whom a missing number is 0.
 * NumberToText writes a form that LeadingNumber can read back, the capital E included.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {
bool isSkipped(QChar c) { return c == u' ' || c == u'\t' || c == u'\n'; }
}

std::optional<double> LeadingNumber(const QString& text)
{
    std::string digits;
    int i = 0;
    const int n = text.size();
    auto skip = [&] {
        while (i < n && isSkipped(text[i]))
            ++i;
    };

    skip();
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        // Only a minus is copied, because from_chars does not accept a leading plus.
        if (text[i] == u'-')
            digits += '-';
        ++i;
    }
    bool anyDigit = false;
    bool point = false;
    for (;;) {
        // Blanks are skipped between digits as well, so "1 2 . 5" reads as 12.5.
        skip();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits += char(c.unicode());
            anyDigit = true;
        } else if (c == u'.' && !point) {
            digits += '.';
            point = true;
        } else {
            break;
        }
        ++i;
    }
    if (!anyDigit)
        return std::nullopt;

    // Exponent: only taken when at least one digit follows.
    skip();
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // A second index reads ahead, so an incomplete exponent leaves the number as it was: "2e+"
        // gives 2, while "2e3" gives 2000.
        int j = i + 1;
        std::string exp = "e";
        auto skipJ = [&] {
            while (j < n && isSkipped(text[j]))
                ++j;
        };
        skipJ();
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            exp += char(text[j].unicode());
            ++j;
        }
        bool expDigit = false;
        for (;;) {
            skipJ();
            if (j >= n || text[j] < u'0' || text[j] > u'9')
                break;
            exp += char(text[j].unicode());
            expDigit = true;
            ++j;
        }
        if (expDigit)
            digits += exp;
    }
    // from_chars reads "." as the point whatever the desktop's locale; a number too
    // large or too small for a double reads as 0, as an infinite one does.
    double v = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    (void)end;
    // Out of range is 0 and not nullopt, since the text did begin with a number: "1e999" gives 0.
    if (ec != std::errc())
        return 0.0;
    return std::isfinite(v) ? v : 0.0;
}

double NumberFromText(const QString& text) { return LeadingNumber(text).value_or(0.0); }

QString NumberToText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Also catches minus zero, which to_chars would write as "-0".
    if (value == 0.0)
        return QStringLiteral("0");
    // "%.15g" with "." as the point on every desktop.
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return QStringLiteral("0");
    QString s = QString::fromLatin1(buf, int(end - buf));
    const int e = s.indexOf(u'e');
    if (e >= 0) {
        // 1e+16 -> 1E+16, as whole numbers of that size are written elsewhere.
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        // to_chars puts a sign and at least two digits after the e, so exp[0] exists.
        const QChar sign = exp[0];
        exp = exp.mid(1);
        while (exp.size() > 2 && exp.startsWith(u'0'))
            exp.remove(0, 1);
        s = mant + u'E' + sign + exp;
    }
    return s;
}
