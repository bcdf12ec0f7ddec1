#pragma once
// A push button that keeps reporting while it is held: once at the press,
// then each time more than the interval has passed since the last report.
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <functional>

class CRepeatButton : public QPushButton {
    Q_OBJECT
public:
    explicit CRepeatButton(QWidget* parent = nullptr);

    void Setup(int32_t intervalMs, int controlId = 0);
    int32_t Interval() const { return interval_; }
    // Milliseconds since an arbitrary start; the steady clock unless a test
    // puts its own.
    void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    // One look at the clock while the button is held.
    void Poll();

signals:
    // "Tab Scroll Pressed", with the button's control id.
    void tabScrollPressed(int controlId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Send();

    int32_t interval_ = 25;
    int controlId_ = 0;
    int64_t lastSend_ = 0;
    bool held_ = false;
    QTimer poll_;
    QElapsedTimer steady_;
    std::function<int64_t()> clock_;
};
