#pragma once
// The small pictures of the font pickers: the marks that tell TrueType and
// device faces apart, the check mark of the current face and the scroll
// arrows of the font list. Drawn once, in the given colour.
#include <QColor>
#include <QPixmap>

namespace fontmarks {

constexpr int kMarkSize = 11;  // the face marks, square
constexpr int kCheckWidth = 10;
constexpr int kCheckHeight = 17;
constexpr int kArrowWidth = 15;
constexpr int kArrowHeight = 8;

// Mark of a face by its type flags: TrueType (4) and device (2) faces have
// one, others none (a null pixmap).
QPixmap FaceMark(int32_t typeFlags);
QPixmap CheckMark(const QColor& color);
QPixmap Arrow(bool up, const QColor& color);

}  // namespace fontmarks
