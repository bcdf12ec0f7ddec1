#include "host/doc_manager.h"

#include "host/child_frame.h"
#include "host/doc_template.h"
#include "host/document.h"
#include "host/profile.h"
#include "host/ui_sink.h"
#include "host/view.h"

#include <QDir>
#include <QFileInfo>

namespace host {

namespace {
constexpr const char* kRecentSection = "Recent File List";
}

DocManager::DocManager() = default;

DocManager::~DocManager() = default;

DocManager& TheDocManager() {
    static DocManager manager;
    return manager;
}

void DocManager::AddTemplate(std::unique_ptr<DocTemplate> docTemplate) {
    templates_.push_back(std::move(docTemplate));
}

void DocManager::Clear() { templates_.clear(); }

int DocManager::GetOpenDocumentCount() const {
    int n = 0;
    for (const auto& t : templates_)
        n += int(t->Documents().size());
    return n;
}

std::vector<Document*> DocManager::Documents() const {
    std::vector<Document*> all;
    for (const auto& t : templates_)
        all.insert(all.end(), t->Documents().begin(), t->Documents().end());
    return all;
}

Document* DocManager::OpenDocumentFile(const QString& path) {
    QString full = QFileInfo(path).absoluteFilePath();
    for (Document* d : Documents()) {
        if (!d->GetPathName().isEmpty() && QFileInfo(d->GetPathName()) == QFileInfo(full)) {
            for (View* v : d->Views()) {
                if (ChildFrame* f = v->GetParentFrame()) {
                    f->ActivateFrame();
                    break;
                }
            }
            return d;
        }
    }
    DocTemplate* chosen = nullptr;
    for (const auto& t : templates_) {
        if (t->MatchesExtension(full)) {
            chosen = t.get();
            break;
        }
    }
    if (!chosen && !templates_.empty())
        chosen = templates_.front().get();
    if (!chosen)
        return nullptr;
    return chosen->OpenDocumentFile(full);
}

bool DocManager::SaveAllModified() {
    for (Document* d : Documents()) {
        if (!d->SaveModified())
            return false;
    }
    return true;
}

void DocManager::CloseAllDocuments() {
    for (Document* d : Documents())
        d->OnCloseDocument();
}

bool DocManager::PromptFileName(QString& name, bool open, DocTemplate* docTemplate, const QString& title) {
    FileDialogRequest request;
    request.save = !open;
    request.title = title;
    QStringList filters;
    auto addFilter = [&filters](DocTemplate* t, QString* suffix) {
        QString filterName = t->DocStringText(DocTemplate::filterName);
        QString ext = t->DocStringText(DocTemplate::filterExt);
        if (filterName.isEmpty() || ext.isEmpty())
            return;
        // "Label (*.lbl)" offers both cases of the extension on Linux.
        QString pattern = "*" + ext;
        QString upper = "*" + ext.toUpper();
        QString text = filterName;
        text.replace("(" + pattern + ")", "(" + pattern + " " + upper + ")");
        if (!text.contains('('))
            text += " (" + pattern + " " + upper + ")";
        filters << text;
        if (suffix && suffix->isEmpty())
            *suffix = ext.mid(1);
    };
    if (docTemplate) {
        addFilter(docTemplate, &request.defaultSuffix);
    } else {
        for (const auto& t : templates_)
            addFilter(t.get(), nullptr);
    }
    filters << QStringLiteral("All Files (*)");
    request.filter = filters.join(";;");
    QFileInfo info(name);
    if (!name.isEmpty() && info.isAbsolute()) {
        request.folder = info.absolutePath();
        request.fileName = info.fileName();
    } else {
        request.fileName = name;
    }
    QString chosen = Ui().chooseFile(request);
    if (chosen.isEmpty())
        return false;
    name = chosen;
    return true;
}

void DocManager::SetRecentFileCount(int count) { recentCount_ = count; }

void DocManager::AddToRecentFiles(const QString& path) {
    if (recentCount_ <= 0 || path.isEmpty())
        return;
    recent_.removeAll(path);
    recent_.prepend(path);
    while (recent_.size() > recentCount_)
        recent_.removeLast();
}

void DocManager::RemoveFromRecentFiles(const QString& path) { recent_.removeAll(path); }

QStringList DocManager::RecentFiles() const { return recent_; }

void DocManager::LoadRecentFiles() {
    recent_.clear();
    for (int i = 1; i <= recentCount_; ++i) {
        QString f = GetProfileString(kRecentSection, QStringLiteral("File%1").arg(i));
        if (!f.isEmpty())
            recent_ << f;
    }
}

void DocManager::SaveRecentFiles() const {
    for (int i = 1; i <= recentCount_; ++i)
        WriteProfileString(kRecentSection, QStringLiteral("File%1").arg(i),
                           i <= recent_.size() ? recent_[i - 1] : QString());
}

}  // namespace host
