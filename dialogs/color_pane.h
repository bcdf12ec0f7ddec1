#pragma once
// A colour swatch that can take the focus: framed while focused, and a
// double-click opens the colour dialog on its colour.
#include "host/types.h"

#include <QWidget>

class CColorPane : public QWidget {
    Q_OBJECT
public:
    explicit CColorPane(QWidget* parent = nullptr);

    ColorRef Color() const { return color_; }
    void SetColor(ColorRef color) { color_ = color; }
    bool Focused() const { return focused_; }
    void SetFocused(bool focused) { focused_ = focused; }

signals:
    // "ColorPane Selected" and "ColorPane Changed Color".
    void selected(CColorPane* pane);
    void changedColor(CColorPane* pane, ColorRef color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    ColorRef color_ = 0;
    bool focused_ = false;
};
