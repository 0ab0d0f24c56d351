#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Windows stand where the program's design puts them; on a screen too small for that,
// they are moved just far enough to lie inside its available area (no part under a
// panel or past an edge). A window larger than the area is made as large as the area
// and its designed content scrolls inside it, so every control can still be brought
// into view; a window that fits is left exactly as designed.
namespace WindowPlacement {
// The top left for a window of this size asked to stand at topLeft. A window larger than
// the area keeps its top left corner inside it.
QPoint fitted(const QPoint& topLeft, const QSize& size, const QRect& available);
// The size a window designed at `designed` takes in `room`: the designed size when it
// fits, else cut to the room with the scroll bars' width added on the sides that
// then need one (scrollBar: a bar's width).
QSize fittedSize(const QSize& designed, const QSize& room, int scrollBar);
// Moves the window to topLeft, or as near to it as the screen it would stand on allows,
// and makes its content scroll when the window is larger than that screen's area.
void place(QWidget* window, const QPoint& topLeft);
// The same for a window whose place is chosen by Qt (a dialog centred on its owner):
// kept inside the screen's area, and scrolling when larger than it, each time it is shown.
void keepOnScreen(QWidget* window);
// The widget that holds what the window shows as designed: the window itself, or the
// widget inside the scroll area when the window scrolls. Controls added to a window
// later go there.
QWidget* content(QWidget* window);
}
