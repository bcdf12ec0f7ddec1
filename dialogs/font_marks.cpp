/*
 * Paints the font pickers' small pictures on transparent pixmaps, so that the row's background,
 * highlighted or not, shows through around them. Nothing is cached here: each call draws a new
 * pixmap.
 */
#include "dialogs/font_marks.h"

#include <QPainter>
#include <QPolygon>

namespace fontmarks {

QPixmap FaceMark(int32_t typeFlags) {
    // The flags are compared as whole values, not as bits, so 6 gets no mark.
    if (typeFlags != 4 && typeFlags != 2)
        return {};
    QPixmap mark(kMarkSize, kMarkSize);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    if (typeFlags == 4) {
        // Two overlapping T's, as the desktop shows scalable outline faces.
        p.fillRect(0, 0, 7, 2, QColor(0x60, 0x60, 0x60));
        p.fillRect(3, 0, 2, 8, QColor(0x60, 0x60, 0x60));
        // Drawn second, so the blue T lies over the grey stem where they meet, at x 4.
        p.fillRect(4, 3, 7, 2, QColor(0, 0, 0x80));
        p.fillRect(7, 3, 2, 8, QColor(0, 0, 0x80));
    } else {
        // A printer-resident face: a small printer.
        p.fillRect(2, 0, 7, 3, QColor(0x80, 0x80, 0x80));
        p.fillRect(0, 3, 11, 5, QColor(0, 0x60, 0));
        p.fillRect(2, 8, 7, 3, QColor(0xC0, 0xC0, 0xC0));
    }
    return mark;
}

QPixmap CheckMark(const QColor& color) {
    QPixmap check(kCheckWidth, kCheckHeight);
    check.fill(Qt::transparent);
    QPainter p(&check);
    QPen pen(color, 2);
    p.setPen(pen);
    p.drawPolyline(QPolygon({QPoint(1, 8), QPoint(4, 11), QPoint(9, 5)}));
    return check;
}

QPixmap Arrow(bool up, const QColor& color) {
    QPixmap arrow(kArrowWidth, kArrowHeight);
    arrow.fill(Qt::transparent);
    QPainter p(&arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // Both triangles are symmetric about x 7, the middle of the 15-pixel width.
    if (up)
        p.drawPolygon(QPolygon({QPoint(7, 1), QPoint(13, 7), QPoint(1, 7)}));
    else
        p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(13, 1), QPoint(7, 7)}));
    return arrow;
}

}  // namespace fontmarks
