#pragma once
// The record's notes: the form's notes window, the edit of the large Notes
// dialog and the dialog itself. The notes are kept as the record stores
// them (Windows-1252, CR LF line ends); the control shows them as lines,
// a long line in pieces that are laid out only when seen.
#include "platform/mem_handle.h"
#include "platform/path_record.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>

class CDBDocument;
class QPushButton;

// A dropped text file's contents: only a name ending in exactly ".txt",
// at most 32000 bytes, every byte but TAB, LF, CR and 32-127 a space.
// False when the file is not taken.
bool ReadDroppedTextFile(const PathRecord& path, std::string* text);
// Bare CR line ends (old Macintosh files) become CR LF, unless the text
// holds a CR LF pair already; false when there is nothing to widen.
bool WidenBareCarriageReturns(std::string_view text, std::string* wide);

// A multi-line edit holding Windows-1252 text with CR LF line ends; the
// base of both notes edits.
class CNotesEditBase : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CNotesEditBase(QWidget* parent = nullptr);
    // The text as stored: CR LF between lines.
    std::string Text1252() const;
    // Shown with the caret at the end; no change is reported.
    void SetText1252(std::string_view text);
    // Typed and pasted text stops at this many characters (a line break
    // counting two).
    void SetTypingLimit(int32_t limit) { limit_ = limit; }
    int32_t TypingLimit() const { return limit_; }
    int32_t StoredLength() const;

protected:
    // A text typed or pasted by the user: changes the text and reports the
    // change; nothing when it does not fit.
    virtual void UserChanged() {}
    virtual void TextDropped(const PathRecord& path) = 0;

    void keyPressEvent(QKeyEvent* e) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    bool settingText_ = false;

private:
    void StepOverPieceBreak(const QKeyEvent* e);
    // The stored length of what the cursor selects.
    int32_t SelectedLength() const;

    int32_t limit_ = 255;
};

class CMemoText : public CNotesEditBase {
    Q_OBJECT
public:
    CMemoText(CDBDocument* owner, int controlId, QWidget* parent = nullptr);
    ~CMemoText() override;

    // Takes the handle (null allowed) and keeps the memo value.
    void SetNotes(MemHandle handle, int32_t memoValue, bool modified);
    // The held handle refreshed from the control (not the caller's), or
    // null for an empty text.
    MemHandle GetNotes(int32_t* memoValue);
    void ClearNotes();
    bool IsModified() const { return modified_; }
    int ControlId() const { return controlId_; }
    void SetFormNavigation(bool on) { formNavigation_ = on; }

protected:
    void UserChanged() override;
    void TextDropped(const PathRecord& path) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    CDBDocument* owner_;
    MemHandle notes_ = nullptr;
    int32_t memoValue_ = 0;
    int controlId_;
    bool modified_ = false;
    bool formNavigation_ = true;
};

// The Notes dialog's edit: a dropped file replaces its text; the first
// focus does not leave the whole text selected.
class CMemoEdit : public CNotesEditBase {
    Q_OBJECT
public:
    explicit CMemoEdit(QWidget* parent = nullptr);
    bool IsModified() const { return modified_; }
    void ClearModified() { modified_ = false; }

protected:
    void UserChanged() override { modified_ = true; }
    void TextDropped(const PathRecord& path) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    bool modified_ = false;
    bool firstFocusDone_ = false;
};

class CDlgMemo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEditId = 1652;
    static constexpr int32_t kMaxText = 32000;
    static constexpr int kMinimumSide = 180;

    explicit CDlgMemo(QWidget* parent = nullptr);
    ~CDlgMemo() override;

    // A private copy of the handle (null for none).
    void SetText(MemHandle handle);
    // A new copy of the held text, or null.
    MemHandle GetText() const;
    // OK closed the dialog with the text changed.
    bool Result() const { return result_; }
    int DoModal();

    CMemoEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    // Where the dialog opens next; empty until the first opening.
    static QRect LastRect();

    void accept() override;
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void Remember();

    CMemoEdit* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    MemHandle text_ = nullptr;
    bool ready_ = false;
    bool result_ = false;
};
