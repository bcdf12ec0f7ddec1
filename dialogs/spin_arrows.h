#pragma once
// The up and down arrows beside a number edit: each press steps the edit's
// whole number by one within the range; an arrow held for a second steps by
// the acceleration step from then on. Up and Down keys in the edit step it
// too. The arrows write the number into the edit and mark it modified, as
// typing would.
#include <QWidget>

#include <cstdint>

class QLineEdit;
class QTimer;
class QToolButton;

class CSpinArrows : public QWidget {
public:
    CSpinArrows(QLineEdit* buddy, QWidget* parent);

    void SetRange(int32_t minimum, int32_t maximum);
    // The step taken once an arrow has been held for a second.
    void SetAcceleration(int32_t step) { accelerated_ = step; }
    int32_t Minimum() const { return minimum_; }
    int32_t Maximum() const { return maximum_; }
    int32_t AcceleratedStep() const { return accelerated_; }

    // One step up (direction 1) or down (-1) of step; stops at the range's
    // ends.
    void Step(int direction, int32_t step);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Press(int direction);
    void Repeat();

    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    QTimer* repeat_;
    int32_t minimum_ = 0;
    int32_t maximum_ = 100;
    int32_t accelerated_ = 1;
    int direction_ = 0;
    int ticks_ = 0;
};
