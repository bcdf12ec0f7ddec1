#pragma once
// The find windows of the database side: "Find One" (modeless, searching
// the current database), "Find All" and "Return Address Info" (the same
// field dialog, modal), "Search All Fields" (modeless) and "Query" (modal).
// At most one modeless window of each kind exists; with no current
// database their buttons only beep. The modeless windows belong to the main
// window, so they stay in front of it while the user works in it.
#include <QDialog>

#include <array>
#include <cstdint>
#include <string>

class CFilteredEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct DBHeader;

class CDlgFindOne : public QDialog {
    Q_OBJECT
public:
    enum Mode { FindOneMode = 1, FindAllMode = 2, ReturnAddressMode = 3 };
    // Texts and user field names by field id, Windows-1252, stored date form.
    CDlgFindOne(int mode, const std::array<std::string, 28>& texts, const char (*userFieldNames)[32],
                int32_t dateFormat, QWidget* parent = nullptr);
    ~CDlgFindOne() override;

    // The open "Find One" window, or null.
    static CDlgFindOne* Window();
    // Opens the "Find One" window on the header's texts, or shows the open
    // one.
    static void Open(const DBHeader& header);

    int GetMode() const { return mode_; }
    // Each text at most 255 characters, the Date in its stored form.
    std::array<std::string, 28> FieldValues() const;
    // Into the header's 40-byte slots: at most 39 characters each.
    void FieldValuesToSlots(char (*cells)[40]) const;
    // An open window converts its Date text to the new order.
    void SetDateFormat(int32_t format);
    void SetUserFieldNames(const char (*names)[32]);

    CFilteredEdit* Edit(int32_t field) const { return edits_[size_t(field - 1)]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* PrevButton() const { return prev_; }
    QPushButton* ActivateButton() const { return activate_; }

    void accept() override;
    void reject() override;

private:
    // The modeless window goes: hidden, forgotten, deleted.
    void Finish();
    void Step(int32_t direction);
    void ActivateRecord();

    int mode_;
    int32_t dateFormat_;
    std::array<CFilteredEdit*, 28> edits_{};
    std::array<QLabel*, 4> captions_{};
    QPushButton* ok_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* prev_ = nullptr;
    QPushButton* activate_ = nullptr;
};

// "Return Address Info" of either window: the field dialog in its third mode
// on the return-address values, which take what the user typed on OK. The
// user field names and the date format are the current database's, if any.
// True on OK.
bool EditReturnAddressValues(const char (*userFieldNames)[32], int32_t dateFormat, QWidget* parent);

class CDlgSearchAll : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSearchAll(const std::string& text, QWidget* parent = nullptr);
    ~CDlgSearchAll() override;
    static CDlgSearchAll* Window();
    static void Open(const DBHeader& header);
    // At most 62 characters, Windows-1252.
    std::string Text() const;
    // 1 "Search", 2 "Search All".
    int LastButton() const { return lastButton_; }
    QLineEdit* TextEdit() const { return edit_; }
    QPushButton* SearchButton() const { return search_; }
    QPushButton* SearchAllButton() const { return searchAll_; }

    void accept() override;
    void reject() override;

private:
    void Finish();

    QLineEdit* edit_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* searchAll_ = nullptr;
    int lastButton_ = 0;
};

class CDlgQuery : public QDialog {
    Q_OBJECT
public:
    explicit CDlgQuery(const DBHeader& header, QWidget* parent = nullptr);
    void accept() override;
    int32_t Field() const { return field_; }
    int32_t Operator() const { return operator_; }
    const std::string& Text() const { return text_; }
    QComboBox* FieldCombo() const { return fields_; }
    QComboBox* OperatorCombo() const { return operators_; }
    QLineEdit* TextEdit() const { return edit_; }

private:
    QComboBox* fields_ = nullptr;
    QComboBox* operators_ = nullptr;
    QLineEdit* edit_ = nullptr;
    int32_t field_ = 0;
    int32_t operator_ = 0;
    std::string text_;
};

// The open "Find One" window takes the current database's user field names.
void UpdateFindDialogUserFields();
// Closes the modeless find windows (the last database went).
void CloseFindWindows();
