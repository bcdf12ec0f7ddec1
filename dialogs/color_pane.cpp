/*
 * Paints a colour swatch, framed while focused, and reports changes through signals. A click takes
 * the focus, gaining the focus emits selected, and a double-click that yields a valid colour
 * stores it, repaints and then emits changedColor.
 */
#include "dialogs/color_pane.h"

#include "dialogs/swatch_drawing.h"
#include "host/ui_sink.h"

#include <QMouseEvent>
#include <QPainter>

CColorPane::CColorPane(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

void CColorPane::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect swatch = rect();
    // SetFocused can set focused_ from outside, so the frame may show without the real keyboard
    // focus.
    if (focused_ || hasFocus()) {
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
        swatch = rect().adjusted(5, 5, -5, -5);
    }
    painter.fillRect(swatch, ColorFromRef(color_));
}

void CColorPane::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void CColorPane::focusInEvent(QFocusEvent*) {
    focused_ = true;
    emit selected(this);
    repaint();
}

void CColorPane::focusOutEvent(QFocusEvent*) {
    focused_ = false;
    repaint();
}

void CColorPane::mouseDoubleClickEvent(QMouseEvent*) {
    const QColor chosen = host::Ui().chooseColor(ColorFromRef(color_));
    if (!chosen.isValid())
        return;
    color_ = RefFromColor(chosen);
    repaint();
    emit changedColor(this, color_);
}
