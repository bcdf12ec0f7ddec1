/*
 * Shows that a long record operation is running and lets the user ask for it to stop. Construction
 * counts the window under its kind and registers it as busy, and the destructor undoes both, so
 * the object's lifetime marks the busy time. In between, the operation's loop drives the window
 * through Step, which pumps waiting events before it updates anything. Esc or the close box
 * arrives through those events and merely requests an abort.
 */
#include "dbforms/db_progress_dlg.h"

#include "host/busy_gate.h"
#include "host/cp1252.h"
#include "host/input.h"
#include "host/input_hook.h"
#include "host/mdi_frame.h"
#include "host/ui_sink.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

constexpr int kBusyHook = 6;
int32_t gProgressOpen = 0;
int32_t gWorkingOpen = 0;

QWidget* OwnerOr(QWidget* owner) { return owner ? owner : static_cast<QWidget*>(host::MainFrame()); }

// The first window of a kind switches the busy filter on.
void Opened(int32_t& count, QWidget* window) {
    if (count == 0)
        host::HookSwitch(kBusyHook, 1);
    ++count;
    // From here on the steps run for each window, not just the first. Closed has a counterpart for
    // each of them, so the two calls must stay paired.
    host::EnterBusy();
    host::InputTracker::instance().addBusyWindow(window);
    host::Ui().setWaitCursor(true);
}

// The last one switches it off; a count already at 0 stays there.
void Closed(int32_t& count, QWidget* window) {
    // Tested before the decrement, so a count of 1 means that this window is the last of its kind.
    if (count <= 1)
        host::HookSwitch(kBusyHook, 0);
    if (count > 0)
        --count;
    host::InputTracker::instance().removeBusyWindow(window);
    host::Ui().setWaitCursor(false);
    host::LeaveBusy();
    // The window that started the operation is active again.
    if (QWidget* owner = window->parentWidget(); owner && owner->isVisible())
        owner->activateWindow();
}

// The size must be settled first, since the offset is taken from the window's own centre. An owner
// of 1000 x 800 at (0, 0) has its centre at (499, 399); a window of 300 x 100 has (149, 49), so it
// moves to (350, 350).
void CentreOn(QWidget* window, QWidget* owner) {
    window->adjustSize();
    if (owner)
        window->move(owner->geometry().center() - window->rect().center());
}

}  // namespace

CDlgDBProgress::CDlgDBProgress(const char* databaseName, const char* operation, int32_t total,
                               int32_t showThreshold, int32_t firstCount, QWidget* owner)
    : QDialog(OwnerOr(owner)),
      databaseName_(databaseName ? host::FromCp1252(databaseName) : QString()),
      operation_(operation ? host::FromCp1252(operation) : QString()),
      total_(total),
      current_(firstCount),
      showThreshold_(showThreshold) {
    setWindowTitle(QStringLiteral("Database progress"));
    setModal(false);
    auto* grid = new QGridLayout(this);
    const char* captions[4] = {"Database :", "Operation:", "Records in Database :", "Current Record:"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i, 0);
        values_[i] = new QLabel(this);
        values_[i]->setMinimumWidth(160);
        grid->addWidget(values_[i], i, 1);
    }
    CentreOn(this, parentWidget());
    hide();
    // The window counts as busy while still hidden, so the input filter and the wait cursor work
    // from the first record on.
    Opened(gProgressOpen, this);
}

// The QWidget base still exists while this body runs, so Closed can ask the window for its parent.
CDlgDBProgress::~CDlgDBProgress() { Closed(gProgressOpen, this); }

int32_t CDlgDBProgress::OpenWindows() { return gProgressOpen; }

// Shows the window when the count equals the threshold and rewrites the labels at every fifth step
// from there. With a first count of 1 and a threshold of 10, the tenth call shows it, and the
// labels change at 10, 15 and 20.
void CDlgDBProgress::Step() {
    host::PumpEventsBetweenSteps();
    if (current_ >= showThreshold_) {
        if (current_ == showThreshold_)
            show();
        if (refreshCountdown_ < 1) {
            refreshCountdown_ = 5;
            values_[0]->setText(databaseName_);
            values_[1]->setText(operation_);
            values_[2]->setText(QString::number(total_));
            values_[3]->setText(QString::number(current_));
        }
        --refreshCountdown_;
    }
    ++current_;
}

CDlgWorking::CDlgWorking(bool textOnly, const char* caption, const char* text, int32_t steps, QWidget* owner)
    : QDialog(OwnerOr(owner)) {
    setModal(false);
    setWindowTitle(caption ? host::FromCp1252(caption) : QStringLiteral("title"));
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(text ? host::FromCp1252(text) : QStringLiteral("Working. One Moment Please..."), this);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(240);
    layout->addWidget(label);
    // With text only, bar_ stays null, which is why Step and Position test it.
    if (!textOnly) {
        bar_ = new QProgressBar(this);
        bar_->setRange(0, steps);
        bar_->setValue(0);
        bar_->setTextVisible(false);
        layout->addWidget(bar_);
    }
    Opened(gWorkingOpen, this);
    CentreOn(this, parentWidget());
    show();
}

CDlgWorking::~CDlgWorking() { Closed(gWorkingOpen, this); }

int32_t CDlgWorking::OpenWindows() { return gWorkingOpen; }

int32_t CDlgWorking::Position() const { return bar_ ? bar_->value() : 0; }

void CDlgWorking::Step() {
    host::PumpEventsBetweenSteps();
    // Steps beyond the maximum leave the bar full.
    if (bar_ && bar_->value() < bar_->maximum())
        bar_->setValue(bar_->value() + 1);
}

// QDialog::reject is not called, because it would hide the window while the operation still runs.
void CDlgDBProgress::reject() { host::RequestBusyAbort(); }

void CDlgDBProgress::closeEvent(QCloseEvent* event) {
    // An accepted close event would hide the window, so it is refused and turned into the same
    // abort request.
    event->ignore();
    host::RequestBusyAbort();
}

void CDlgWorking::reject() { host::RequestBusyAbort(); }

void CDlgWorking::closeEvent(QCloseEvent* event) {
    event->ignore();
    host::RequestBusyAbort();
}
