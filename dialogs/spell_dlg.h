#pragma once
// The spelling dialog: shows the suspect word the spell check stopped at,
// with the dictionary's suggestions, and lets the user skip it, replace it,
// or add words to and remove words from the user dictionary.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class CLabelsDoc;
class CTextManager;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class CSpellDlg : public QDialog {
public:
    // Runs instead of the modal loop while the dialog is shown: tests drive
    // it through its controls. None restores the modal loop.
    using Script = std::function<void(CSpellDlg&)>;
    static void SetScript(Script script);

    explicit CSpellDlg(QWidget* parent = nullptr);

    void Setup(CLabelsDoc* document, const unsigned char* word, int32_t mode);
    int DoModal();

    QLabel* SuspectWordLabel() const { return suspect_; }
    QLineEdit* ReplaceWithEdit() const { return edit_; }
    QListWidget* SuggestionList() const { return list_; }
    QPushButton* SkipButton() const { return skip_; }
    QPushButton* ReplaceButton() const { return replace_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* CloseButton() const { return close_; }

private:
    void ShowWord();
    void FillSuggestions();
    void OnEditChanged();
    void OnSuggestionSelected(int row);
    void OnSkip();
    void OnReplace();
    void OnAdd();
    void OnRemove();
    void SetReplaceEnabled(bool enabled);
    CTextManager* Engine() const;
    // The edit box's word as a length-prefixed Windows-1252 text.
    void EditWord(unsigned char* out) const;

    QLabel* suspect_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* skip_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* close_ = nullptr;
    std::string word_;
    int32_t selected_ = -1;
    bool replaceEnabled_ = false;
    CLabelsDoc* document_ = nullptr;
    int32_t mode_ = 0;
};

// Shows the dialog for the word the spell check stopped at.
void RunSpellDialog(CLabelsDoc* document, const unsigned char* word, int32_t mode);
