/*
 * Converts between Qt colours and packed colour values, and builds small samples as images. A line
 * sample is drawn by the program's own line routine into an image first, so that it can be
 * dithered before the painter gets it.
 */
#include "dialogs/swatch_drawing.h"

#include "host/draw_context.h"
#include "platform/draw_routines.h"
#include "platform/line_ends.h"

#include <QBrush>
#include <QPainter>

// Red is in the low byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ColorFromRef(ColorRef c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

ColorRef RefFromColor(const QColor& c) {
    return ColorRef(uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16));
}

QBrush CheckerBrush(const QColor& a, const QColor& b) {
    QImage bits(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            bits.setPixelColor(x, y, ((x + y) % 2) ? b : a);
    // The side of eight is even, so the pattern runs on without a seam where the tiles meet.
    return QBrush(bits);
}

void DrawLineSample(QPainter& painter, const QRect& rect, int32_t x1, int32_t x2, int32_t style,
                    const QColor& color, bool dithered, const QColor& background) {
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(background);
    {
        // The context lives only in this block and is gone before the pixels below are changed.
        host::DrawContext dc(image);
        host::Pen pen;
        pen.width = 1;
        pen.color = RefFromColor(color);
        dc.setPen(pen);
        dc.setBrush(host::Brush::solid(RefFromColor(color)));
        LineGeometry line;
        const int32_t middle = rect.height() / 2;
        // The ends come in the painter's coordinates, while the image starts at the rectangle's
        // left: with left 20, 24 becomes 4.
        line.x1 = x1 - rect.left();
        line.x2 = x2 - rect.left();
        line.y1 = line.y2 = middle;
        line.penWidth = 10;
        line.style = int16_t(style);
        DrawStyledLine(dc, line, false);
    }
    if (dithered) {
        // Every other pixel of the line gives way to the background.
        for (int y = 0; y < image.height(); ++y)
            for (int x = (y % 2); x < image.width(); x += 2)
                image.setPixelColor(x, y, background);
    }
    painter.drawImage(rect.topLeft(), image);
}

QImage PatternBand(int32_t index, int32_t w, int32_t h) {
    static QImage strip;
    static QSize cell;
    // Only the last cell size is kept; another size rebuilds the strip.
    if (strip.isNull() || cell != QSize(w, h)) {
        strip = MakePatternSwatchStrip(w, h);
        cell = QSize(w, h);
    }
    // An index past the strip gives a null image: in a strip 160 high with cells of 16, 9 is the
    // last valid index.
    if (strip.isNull() || index < 0 || (index + 1) * h > strip.height())
        return {};
    return strip.copy(0, index * h, w, h);
}
