/*
 * A left press reports at once and starts a fast poll, which reports again whenever the clock
 * shows more than the interval gone since the last report, until a mouse release stops it.
 */
#include "dialogs/repeat_button.h"

#include <QMouseEvent>

CRepeatButton::CRepeatButton(QWidget* parent) : QPushButton(parent) {
    steady_.start();
    clock_ = [this] { return steady_.elapsed(); };
    poll_.setInterval(1);
    connect(&poll_, &QTimer::timeout, this, &CRepeatButton::Poll);
}

void CRepeatButton::Setup(int32_t intervalMs, int controlId) {
    interval_ = intervalMs;
    controlId_ = controlId;
}

void CRepeatButton::Send() {
    lastSend_ = clock_();
    emit tabScrollPressed(controlId_);
}

void CRepeatButton::mousePressEvent(QMouseEvent* event) {
    QPushButton::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    held_ = true;
    Send();
    poll_.start();
}

void CRepeatButton::mouseReleaseEvent(QMouseEvent* event) {
    held_ = false;
    poll_.stop();
    QPushButton::mouseReleaseEvent(event);
}

void CRepeatButton::Poll() {
    // The comparison is strict: at interval 25, a report at 100 repeats from 126 on.
    if (held_ && clock_() - lastSend_ > interval_)
        Send();
}
