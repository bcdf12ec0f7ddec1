#include "host/child_frame.h"

#include "host/busy_gate.h"
#include "host/doc_template.h"
#include "host/document.h"
#include "host/mdi_frame.h"
#include "host/view.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace host {

ChildFrame::ChildFrame(QWidget* parent) : QWidget(parent) {}

ChildFrame::~ChildFrame() = default;

View* ChildFrame::CreateView(DocTemplate* docTemplate, Document* document, QWidget* parent) {
    View* view = docTemplate ? docTemplate->CreateView(parent) : nullptr;
    if (view)
        view->AttachDocument(document);
    return view;
}

bool ChildFrame::OnCreateClient(Document* document, DocTemplate* docTemplate) {
    View* view = CreateView(docTemplate, document, this);
    if (!view)
        return false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    SetActiveView(view);
    return true;
}

void ChildFrame::ActivateFrame(bool showMaximized) {
    if (sub_) {
        if (showMaximized)
            sub_->showMaximized();
        else
            sub_->show();
        if (MdiFrameWindow* main = MainFrame())
            main->MdiArea()->setActiveSubWindow(sub_);
    } else {
        show();
    }
}

void ChildFrame::OnMDIActivate(bool activate) {
    if (activeView_)
        activeView_->OnActivateView(activate, activate ? activeView_.data() : nullptr,
                                    activate ? nullptr : activeView_.data());
}

void ChildFrame::SetActiveView(View* view) {
    activeView_ = view;
    if (view)
        view->setFocus();
}

Document* ChildFrame::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

void ChildFrame::OnClose() {
    Document* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc) {
        bool last = true;
        for (View* v : doc->Views()) {
            if (v->GetParentFrame() != this)
                last = false;
        }
        if (last) {
            doc->PreCloseFrame(this);
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyFrame();
}

void ChildFrame::DestroyFrame() {
    // The views leave their documents at once; the widgets go at the next
    // turn of the event loop, since this may run inside one of their handlers.
    for (View* v : findChildren<View*>()) {
        if (Document* d = v->GetDocument())
            d->RemoveView(v);
    }
    if (sub_) {
        QMdiSubWindow* s = sub_;
        sub_ = nullptr;
        if (auto* sub = qobject_cast<MdiSubWindow*>(s))
            sub->AllowClose();
        if (MdiFrameWindow* main = MainFrame())
            main->MdiArea()->removeSubWindow(s);
        s->hide();
        s->deleteLater();
    } else {
        hide();
        deleteLater();
    }
}

void ChildFrame::UpdateFrameTitle() {
    Document* doc = GetActiveDocument();
    QString title = doc ? doc->GetTitle() : QString();
    if (doc && doc->IsModified())
        title += QStringLiteral("[*]");
    setWindowTitle(title);
    setWindowModified(doc && doc->IsModified());
    if (sub_)
        sub_->setWindowTitle(doc ? doc->GetTitle() : QString());
}

MdiSubWindow::MdiSubWindow(ChildFrame* frame) : frame_(frame) {
    setWidget(frame);
    setAttribute(Qt::WA_DeleteOnClose, false);
    frame->SetSubWindow(this);
}

void MdiSubWindow::closeEvent(QCloseEvent* event) {
    if (allowClose_) {
        event->accept();
        return;
    }
    // The frame decides; it destroys this window itself when it closes.
    event->ignore();
    if (IsBusy()) {
        RunWhenIdle([frame = QPointer<ChildFrame>(frame_)] {
            if (frame)
                frame->OnClose();
        });
        return;
    }
    frame_->OnClose();
}

}  // namespace host
