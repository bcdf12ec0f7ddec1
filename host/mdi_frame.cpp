#include "host/mdi_frame.h"

#include "host/child_frame.h"
#include "host/doc_manager.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace host {

namespace {
QPointer<MdiFrameWindow> gMainFrame;
}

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
    auto* ms = qobject_cast<MdiSubWindow*>(mdi_->activeSubWindow());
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
