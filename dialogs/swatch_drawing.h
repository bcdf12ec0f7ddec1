#pragma once
// Drawing shared by the colour, pattern and line-style menus and pickers.
#include "host/types.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdint>

class QPainter;

QColor ColorFromRef(ColorRef c);
ColorRef RefFromColor(const QColor& c);
// The sample of a line style (1-9) from (x1, middle) to (x2, middle),
// 10 units wide, without caps; a null colour draws a dithered line.
void DrawLineSample(QPainter& painter, const QRect& rect, int32_t x1, int32_t x2, int32_t style,
                    const QColor& color, bool dithered, const QColor& background);
// The two-colour checker of greyed items.
QBrush CheckerBrush(const QColor& a, const QColor& b);
// The band of a brush pattern index from the swatch strip of w x h cells.
QImage PatternBand(int32_t index, int32_t w, int32_t h);
