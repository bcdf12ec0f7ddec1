#include "host/document.h"

#include "host/child_frame.h"
#include "host/cp1252.h"
#include "host/doc_manager.h"
#include "host/doc_template.h"
#include "host/resources.h"
#include "host/standard_command_ids.h"
#include "host/ui_sink.h"
#include "host/view.h"

#include <QFileInfo>
#include <algorithm>

namespace host {

namespace {
constexpr int kUntitledString = 61443;
constexpr int kAskToSaveString = 61699;

QString ResText(int id, const char* fallback) {
    const std::string* s = FindResString(id);
    return s ? FromCp1252(*s) : QString::fromLatin1(fallback);
}
}  // namespace

Document::Document() = default;

Document::~Document() {
    if (template_)
        template_->RemoveDocument(this);
    for (View* v : views_)
        v->document_ = nullptr;
}

bool Document::OnNewDocument() {
    DeleteContents();
    path_.clear();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const QString&) {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const QString&) {
    SetModifiedFlag(false);
    return true;
}

void Document::OnCloseDocument() {
    if (closing_)
        return;
    closing_ = true;
    // Destroying a frame destroys its views, which leave this document.
    bool savedAutoDelete = autoDelete;
    autoDelete = false;
    while (!views_.empty()) {
        View* v = views_.front();
        ChildFrame* frame = v->GetParentFrame();
        if (frame)
            frame->DestroyFrame();
        else
            RemoveView(v);
    }
    autoDelete = savedAutoDelete;
    DeleteContents();
    if (autoDelete)
        delete this;
    else
        closing_ = false;
}

void Document::DeleteContents() {}

bool Document::SaveModified() {
    if (!IsModified())
        return true;
    QString name;
    if (!path_.isEmpty())
        name = QFileInfo(path_).fileName();
    else
        name = title_;
    if (name.isEmpty())
        name = ResText(kUntitledString, "Untitled");
    QString prompt = ResText(kAskToSaveString, "Save changes to %1?").replace("%1", name);
    BoxRequest request;
    request.text = ToCp1252(prompt);
    request.caption = ResString(57344);
    request.icon = BoxIcon::Warning;
    request.buttons = BoxButtons::YesNoCancel;
    switch (Ui().showBox(request)) {
    case BoxCancel: return false;
    case BoxYes: return DoFileSave();
    default: return true;
    }
}

bool Document::CanCloseFrame(ChildFrame* frame) {
    for (View* v : views_) {
        if (v->GetParentFrame() != frame)
            return true;
    }
    return SaveModified();
}

void Document::PreCloseFrame(ChildFrame*) {}

bool Document::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        QString proposed = path_;
        if (proposed.isEmpty())
            proposed = title_;
        if (!TheDocManager().PromptFileName(proposed, /*open=*/false, template_))
            return false;
        target = proposed;
    }
    if (!OnSaveDocument(target))
        return false;
    if (replace)
        SetPathName(target);
    return true;
}

bool Document::DoFileSave() {
    QFileInfo info(path_);
    if (path_.isEmpty() || (info.exists() && !info.isWritable()))
        return DoSave(QString());
    return DoSave(path_);
}

bool Document::OnCommand(int id) {
    switch (id) {
    case cmd::FileClose:
        if (SaveModified())
            OnCloseDocument();
        return true;
    case cmd::FileSave: DoFileSave(); return true;
    case cmd::FileSaveAs: DoSave(QString()); return true;
    default: return false;
    }
}

bool Document::OnUpdateCommand(int id, CommandState& state) {
    switch (id) {
    case cmd::FileClose:
    case cmd::FileSave:
    case cmd::FileSaveAs: state.Enable(true); return true;
    default: return false;
    }
}

void Document::SetPathName(const QString& path, bool addToRecentFiles) {
    path_ = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path_).fileName());
    if (addToRecentFiles)
        TheDocManager().AddToRecentFiles(path_);
}

void Document::SetTitle(const QString& title) {
    title_ = title;
    for (View* v : views_) {
        if (ChildFrame* f = v->GetParentFrame())
            f->UpdateFrameTitle();
    }
}

void Document::SetModifiedFlag(bool modified) {
    modified_ = modified;
    for (View* v : views_) {
        if (ChildFrame* f = v->GetParentFrame())
            f->UpdateFrameTitle();
    }
}

void Document::UpdateAllViews(View* sender, intptr_t hint, void* hintObject) {
    for (View* v : views_) {
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
    }
}

void Document::AddView(View* view) {
    if (std::find(views_.begin(), views_.end(), view) != views_.end())
        return;
    views_.push_back(view);
    view->document_ = this;
    OnChangedViewList();
}

void Document::RemoveView(View* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->document_ = nullptr;
    OnChangedViewList();
}

void Document::OnChangedViewList() {
    if (views_.empty() && autoDelete && !closing_)
        OnCloseDocument();
}

}  // namespace host
