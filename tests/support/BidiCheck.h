#pragma once
#include <QChar>
#include <QString>

// Checks on right-to-left messages: a reason left in English, a path not set apart.

// The Latin letters of text that stand outside every isolate (U+2066..U+2068 to
// U+2069); a line break ends every isolate, as it does on screen. "" when none.
inline QString LatinOutsideIsolates(const QString& text)
{
    QString out;
    int depth = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068)
            ++depth;
        else if (c.unicode() == 0x2069)
            depth = depth > 0 ? depth - 1 : 0;
        else if (c == u'\n' || c == u'\r')
            depth = 0;
        else if (depth == 0 && c.isLetter() && c.script() == QChar::Script_Latin)
            out += c;
    }
    return out;
}

// Whether text holds path set apart as left to right.
inline bool HoldsIsolatedPath(const QString& text, const QString& path)
{
    return text.contains(QChar(0x2066) + path + QChar(0x2069));
}

// Whether text holds detail on a line of its own, set apart.
inline bool HoldsDetailLine(const QString& text, const QString& detail)
{
    return text.contains(u'\n' + QChar(0x2068) + detail + QChar(0x2069));
}
