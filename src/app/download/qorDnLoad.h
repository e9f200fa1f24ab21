#pragma once

// The download window's painting and placement helpers.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QScreen;

namespace mipo::app {

// The colour of row i of a vertical gradient over rows 0 .. h, from the
// colour to white (reversed: from white to the colour); each channel is
// rounded to the nearest integer, halves to even.
QColor GradientRow(int i, int h, QColor colour, bool reversed);

// Paints the gradient from row y1 to row y2 (h + 1 rows, h = y2 - y1), one
// line per row from x1 to x2; nothing when h < 1.
void DrawGradient(QPainter& target, int red, int green, int blue, bool reversed, int x1, int y1, int x2, int y2);

// The screen's work area (without panels and docks); the whole screen when
// it tells none, an empty rectangle without a screen.
QRect GetWorkArea(const QScreen* screen);

// Where a window of this size goes so that its right and bottom edges lie
// on the work area's.
QPoint BottomRightPlace(const QRect& workArea, QSize size);

} // namespace mipo::app
