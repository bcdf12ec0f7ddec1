#include "editor/ruler.h"

#include <QPainter>

CRuler::CRuler(Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {
    setObjectName(orientation == Horizontal ? QStringLiteral("ruler1") : QStringLiteral("ruler2"));
}

void CRuler::SetOffset(int32_t offset) {
    if (offset == offset_)
        return;
    offset_ = offset;
    update();
}

void CRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().shadow().color());
    if (orientation_ == Horizontal)
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
}

CRulerCorner::CRulerCorner(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("ruler3")); }

void CRulerCorner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().shadow().color());
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}
