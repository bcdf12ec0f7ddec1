#include "host/mdi_frame.h"

#include "host/child_frame.h"
#include "host/doc_manager.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace host {

namespace {
QPointer<MdiFrameWindow> gMainFrame;

QAction* KeyedAction(const QList<QAction*>& actions, const QKeySequence& keys) {
    for (QAction* a : actions) {
        if (QMenu* menu = a->menu()) {
            if (QAction* found = KeyedAction(menu->actions(), keys))
                return found;
        } else if (a->shortcuts().contains(keys)) {
            return a;
        }
    }
    return nullptr;
}
}  // namespace

MdiFrameWindow* MainFrame() { return gMainFrame; }

void SetMainFrame(MdiFrameWindow* frame) { gMainFrame = frame; }

MdiFrameWindow::MdiFrameWindow(QWidget* parent) : QMainWindow(parent), mdi_(new QMdiArea(this)) {
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        auto* ms = qobject_cast<MdiSubWindow*>(sub);
        ChildFrame* now = ms ? ms->Frame() : nullptr;
        if (now == active_)
            return;
        ChildFrame* before = active_;
        active_ = now;
        OnChildActivated(before, now);
    });
}

MdiFrameWindow::~MdiFrameWindow() {
    // Child windows closing while the frame goes must not call back into it.
    disconnect(mdi_, nullptr, this, nullptr);
    if (gMainFrame == this)
        gMainFrame = nullptr;
}

ChildFrame* MdiFrameWindow::ActiveChildFrame() const {
    // The current window stays the active child while another top-level
    // window (a dialog just closed, a modeless one in front) has the focus.
    auto* ms = qobject_cast<MdiSubWindow*>(mdi_->currentSubWindow());
    return ms ? ms->Frame() : nullptr;
}

void MdiFrameWindow::AddChildFrame(ChildFrame* frame) {
    auto* sub = new MdiSubWindow(frame);
    mdi_->addSubWindow(sub);
}

void MdiFrameWindow::OnChildActivated(ChildFrame* deactivated, ChildFrame* activated) {
    if (deactivated)
        deactivated->OnMDIActivate(false);
    if (activated)
        activated->OnMDIActivate(true);
}

QAction* MdiFrameWindow::AcceleratorFor(const QKeySequence& keys) const {
    if (keys.isEmpty())
        return nullptr;
    if (auto* bar = qobject_cast<QMenuBar*>(menuWidget())) {
        if (QAction* found = KeyedAction(bar->actions(), keys))
            return found;
    }
    return KeyedAction(actions(), keys);
}

QAction* MenuAccelerator(const QWidget* focus, const QKeyEvent* key) {
    MdiFrameWindow* frame = MainFrame();
    if (!frame || !focus || focus->window() != frame)
        return nullptr;
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
    QAction* action = frame->AcceleratorFor(QKeySequence(QKeyCombination(modifiers, Qt::Key(key->key()))));
    // The idle refresh may lag behind the last keystroke (Undo after typing).
    if (action)
        UpdateAction(action);
    return action;
}

bool MdiFrameWindow::QueryClose() { return TheDocManager().SaveAllModified(); }

void MdiFrameWindow::closeEvent(QCloseEvent* event) {
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    TheDocManager().CloseAllDocuments();
    event->accept();
}

}  // namespace host
