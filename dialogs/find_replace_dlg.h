#pragma once
// The modeless Find/Replace Text dialog of a label document: the texts to
// find and to put in their place, two options, and the buttons that hand
// them to the text engine while the text tool is current. Closing it
// deletes it; the document hears of that through destroyed().
#include "platform/strings.h"
#include "text/find_replace.h"

#include <QDialog>

class CLabelsDoc;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CDlgFindReplace : public QDialog {
public:
    explicit CDlgFindReplace(QWidget* parent = nullptr);

    void Setup(const FindReplaceRecord& record, CLabelsDoc* document);
    // When the command finds the dialog open already.
    void Reactivate();

    const FindReplaceRecord& Record() const { return record_; }
    QLineEdit* FindEdit() const { return findEdit_; }
    QLineEdit* ChangeToEdit() const { return changeEdit_; }
    QPushButton* FindNextButton() const { return findNext_; }
    QPushButton* ReplaceButton() const { return replace_; }
    QPushButton* ReplaceAllButton() const { return replaceAll_; }
    QCheckBox* WholeWordBox() const { return wholeWord_; }
    QCheckBox* IgnoreCaseBox() const { return ignoreCase_; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool centred_ = false;
    void FillControls();
    void SaveToRecord();
    void UpdateButtons();
    void TakeSelection();
    void OnTextEdited();
    void OnButton(int32_t kind);
    bool TextToolCurrent() const;
    void FocusFindText();

    QLineEdit* findEdit_ = nullptr;
    QLineEdit* changeEdit_ = nullptr;
    QPushButton* findNext_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* replaceAll_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* ignoreCase_ = nullptr;
    QPushButton* close_ = nullptr;
    FindReplaceRecord record_;
    CLabelsDoc* document_ = nullptr;
    PString selection_{};
};
