#pragma once
// The single-line edit of every data-entry field and of the numeric fields
// of the dialogs: a character filter on typing and pasting, a length limit
// of its own, a completion tail painted in red after the typed text, a check
// when the focus leaves, and in the record form the Tab, Return and paging
// keys handed to the form.
#include <QFont>
#include <QLineEdit>

#include <cstdint>
#include <string>

// Whether the completion tail is painted after the text.
enum class ShowCompletion : uint8_t { kNo, kYes };
// Whether a control repaints at once rather than with the next update.
enum class RepaintNow : uint8_t { kNo, kYes };

class CDBDocument;

class CFilteredEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFilteredEdit(QWidget* parent = nullptr);
    ~CFilteredEdit() override;

    // Windows-1252 texts throughout.
    void SetupEdit(const std::string& text, int32_t maxLength, const std::string& completion,
                   CDBDocument* owner);
    // Null pointers leave the text or the completion as they are.
    void SetTextAndCompletion(const std::string* text, const std::string* completion, ShowCompletion show,
                              RepaintNow repaintNow);
    void SaveSelection();
    void RestoreSelection();
    // The text cut at the caret (at most 255 characters).
    std::string GetTextBeforeCaret() const;
    void Invalidate() { update(); }

    virtual bool IsValidChar(int c, int position);
    virtual bool ValidateOnExit() { return true; }
    virtual void AfterChange();
    virtual void NotifyParent();

    // The field's control id, which the change notifications carry.
    void SetControlId(int id) { controlId_ = id; }
    int ControlId() const { return controlId_; }
    void SetAllowedChars(const std::string& chars) { allowed_ = chars; }
    void SetFormNavigation(bool on) { formNavigation_ = on; }
    bool FormNavigation() const { return formNavigation_; }
    int32_t MaxLength() const { return maxLength_; }
    CDBDocument* Owner() const { return owner_; }
    const std::string& Completion() const { return completion_; }
    bool CompletionShown() const { return completionShown_; }
    const QFont& CompletionFont() const { return completionFont_; }

    // The text in Windows-1252 and a Windows-1252 replacement.
    std::string Text1252() const;
    void SetText1252(const std::string& text);

    // Pastes the clipboard's text only when all of it passes the filter and
    // fits; otherwise nothing, silently. Letters the code page lacks come as
    // their closest letter; a character without one refuses the paste with
    // a beep.
    void PasteFiltered();

    // Control codes, "~" and codes from 127 up skip the filter.
    static bool IsUnfilteredChar(int c) { return c < 32 || c >= 126; }

signals:
    // The user changed the text ("Yub Edit Changed").
    void yubEditChanged(int controlId);
    // Form navigation: Tab (backward with Shift) and the paging keys.
    void formTab(int controlId, bool backward);
    void formKey(int virtualKey);

protected:
    // Whether a typed character skips the filter; numeric edits let only
    // control codes through.
    virtual bool BypassesFilter(int c) const { return IsUnfilteredChar(c); }
    // Validation, with its messages, runs with the leave check disabled so
    // that the focus change a message box causes does not check again.
    class LeaveCheckOff {
    public:
        explicit LeaveCheckOff(CFilteredEdit* edit) : edit_(edit) { edit_->validateOnLeave_ = false; }
        ~LeaveCheckOff() { edit_->validateOnLeave_ = true; }
        LeaveCheckOff(const LeaveCheckOff&) = delete;
        LeaveCheckOff& operator=(const LeaveCheckOff&) = delete;

    private:
        CFilteredEdit* edit_;
    };
    // Puts the caret at the end when atEnd, else at position (at most the
    // text's length), after the text was reformatted.
    void PlaceCaret(bool atEnd, int position);
    bool CaretAtEnd() const;
    // True while a pasted text is asked character by character.
    bool Pasting() const { return pasting_; }
    int SelStart() const;
    int SelEnd() const;

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void OnTextChanged();
    void PaintCompletion();
    void TypeCharacter(QKeyEvent* e);

    std::string completion_;
    std::string allowed_;
    int32_t maxLength_ = 255;
    bool formNavigation_ = false;
    bool validateOnLeave_ = true;
    bool completionShown_ = false;
    bool pasting_ = false;
    QFont completionFont_;
    CDBDocument* owner_ = nullptr;
    int keptStart_ = 0;
    int keptEnd_ = 0;
    int controlId_ = 0;
};

bool IsFilteredEditWindow(const QWidget* window);

// Domestic verification in the owner's database (no owner: not domestic).
bool IsDomesticOwner(const CDBDocument* owner);
// The owner's form is filled and its fields check themselves.
bool OwnerFormReady(const CDBDocument* owner);
