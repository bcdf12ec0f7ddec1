/*
 * Steps the whole number in a line edit from two arrow buttons and from the edit's Up and Down
 * keys. Each way ends in Step, which reads the text afresh, so the edit itself holds the value. A
 * press steps once and starts the timer, whose ticks step again until the release.
 */
#include "dialogs/spin_arrows.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kRepeatMs = 100;
// Ten repeats make the second after which the acceleration step applies.
constexpr int kTicksBeforeAcceleration = 10;

}  // namespace

CSpinArrows::CSpinArrows(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    repeat_ = new QTimer(this);
    repeat_->setInterval(kRepeatMs);
    connect(repeat_, &QTimer::timeout, this, [this] { Repeat(); });
    connect(up_, &QToolButton::pressed, this, [this] { Press(1); });
    connect(down_, &QToolButton::pressed, this, [this] { Press(-1); });
    connect(up_, &QToolButton::released, repeat_, &QTimer::stop);
    connect(down_, &QToolButton::released, repeat_, &QTimer::stop);
    buddy_->installEventFilter(this);
}

void CSpinArrows::SetRange(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void CSpinArrows::Step(int direction, int32_t step) {
    bool ok = false;
    const int64_t current = buddy_->text().trimmed().toLongLong(&ok);
    // Text that is no number starts at an end of the range: with 0 to 100, up gives 0 and down
    // gives 100. The sum is taken in 64 bits so that it cannot overflow before it is limited.
    int64_t next = ok ? current + int64_t(direction) * step : (direction > 0 ? minimum_ : maximum_);
    next = std::clamp<int64_t>(next, minimum_, maximum_);
    if (ok && next == current)
        return;
    // setText clears the modified mark, so the mark has to be set after it.
    buddy_->setText(QString::number(next));
    buddy_->setModified(true);
}

void CSpinArrows::Press(int direction) {
    direction_ = direction;
    ticks_ = 0;
    Step(direction, 1);
    repeat_->start();
}

void CSpinArrows::Repeat() {
    ++ticks_;
    // The tenth tick, one second after the press, is the first to take the larger step.
    Step(direction_, ticks_ >= kTicksBeforeAcceleration ? accelerated_ : 1);
}

bool CSpinArrows::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1, 1);
            // Swallows the key, so the edit does not handle it too.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
