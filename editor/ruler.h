#pragma once
// The rulers above and to the left of the label view and the box where
// they meet. The child frame makes and places them and keeps their offset
// in step with the view's scroll position; the scale is drawn from the
// origin, unit and zoom they hold.
#include <QWidget>
#include <cstdint>

class CRuler : public QWidget {
    Q_OBJECT
public:
    enum Orientation { Horizontal = 1, Vertical = 2 };

    CRuler(Orientation orientation, QWidget* parent = nullptr);

    Orientation orientation() const { return orientation_; }
    // The view's scroll position on the ruler's axis.
    void SetOffset(int32_t offset);
    int32_t Offset() const { return offset_; }

    double origin = 0.0;
    int16_t unit = 1;  // inches
    int16_t zoom = 100;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Orientation orientation_;
    int32_t offset_ = 0;
};

class CRulerCorner : public QWidget {
    Q_OBJECT
public:
    explicit CRulerCorner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
