#pragma once
// A document of the multiple-document window: its file, title, modified
// flag and views. Label and database documents derive from it. A document
// needs no window: tests make and use one on its own.
#include "host/command_target.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace host {

class ChildFrame;
class DocTemplate;
class View;

class Document : public CommandTarget {
public:
    Document();
    ~Document() override;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Clears the contents and the modified flag; false refuses the new document.
    virtual bool OnNewDocument();
    // Reads the file; false leaves no document.
    virtual bool OnOpenDocument(const QString& path);
    // Writes the file; false when it failed (the document stays modified).
    virtual bool OnSaveDocument(const QString& path);
    // Closes every frame of the document, then deletes it when auto-delete is on.
    virtual void OnCloseDocument();
    virtual void DeleteContents();
    // Offers a modified document for saving: true to go on, false on Cancel.
    virtual bool SaveModified();
    // Asked before the last frame of the document closes.
    virtual bool CanCloseFrame(ChildFrame* frame);
    virtual void PreCloseFrame(ChildFrame* frame);
    // Saves under the path, or asks for one when it is empty; with replace the
    // document takes the new path.
    virtual bool DoSave(const QString& path, bool replace = true);
    // Save under the current path, or Save As when there is none.
    bool DoFileSave();
    // The standard file commands every document answers: cmd::FileClose,
    // cmd::FileSave and cmd::FileSaveAs.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;
    virtual void SetPathName(const QString& path, bool addToRecentFiles = true);
    virtual void SetTitle(const QString& title);
    virtual void SetModifiedFlag(bool modified = true);

    bool IsModified() const { return modified_; }
    const QString& GetPathName() const { return path_; }
    const QString& GetTitle() const { return title_; }
    DocTemplate* GetDocTemplate() const { return template_; }
    const std::vector<View*>& Views() const { return views_; }
    void UpdateAllViews(View* sender, intptr_t hint = 0, void* hintObject = nullptr);

    void AddView(View* view);
    void RemoveView(View* view);
    // True while the document deletes itself when its last view goes.
    bool autoDelete = true;

protected:
    // Called after the view list changed: the last view gone closes the document.
    virtual void OnChangedViewList();

private:
    friend class DocTemplate;
    DocTemplate* template_ = nullptr;
    std::vector<View*> views_;
    QString path_;
    QString title_;
    bool modified_ = false;
    bool closing_ = false;
};

}  // namespace host
