#pragma once
#include <QRect>

// Window geometry is kept in twips, as the layouts were drawn: 15 twips = 1 pixel at 96 dpi.
inline constexpr int Tw(int twips) { return twips / 15; }
inline QRect TwRect(int left, int top, int width, int height)
{
    return QRect(Tw(left), Tw(top), Tw(width), Tw(height));
}
