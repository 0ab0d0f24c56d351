#pragma once
#include <QPoint>
#include <QRect>

class QWidget;

// Windows stand where the program's design puts them; on a screen too small for that,
// they are moved just far enough to lie inside its available area (no part under a
// panel or past an edge).
namespace WindowPlacement {
// The top left for a window of this size asked to stand at topLeft. A window larger than
// the area keeps its top left corner inside it.
QPoint fitted(const QPoint& topLeft, const QSize& size, const QRect& available);
// Moves the window to topLeft, or as near to it as the screen it would stand on allows.
void place(QWidget* window, const QPoint& topLeft);
}
