#pragma once
// "Select a Label": lists the label types of "BVLabels.dat" by category or
// type, by product number or as the recently used ones, previews the
// selected one on a sheet and creates, edits and deletes label types.
// Changes reach the file only through OK.
#include "editor/label_type.h"
#include "editor/label_type_list.h"
#include "host/types.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class CSheetPreview;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class CDlgLabelList2 : public QDialog {
public:
    enum ListMode { ViewBy = 0, FindByNumber = 1, MostRecent = 2 };

    using Script = std::function<void(CDlgLabelList2&)>;
    static void SetScript(Script script);

    explicit CDlgLabelList2(QWidget* parent = nullptr);
    ~CDlgLabelList2() override;

    // The chosen label type when the dialog ended with OK.
    const CLabelType& CurrentLabelType() const { return current_; }
    int DoModal();

    QRadioButton* ViewByRadio() const { return viewByRadio_; }
    QRadioButton* FindRadio() const { return findRadio_; }
    QRadioButton* RecentRadio() const { return recentRadio_; }
    QComboBox* ViewCombo() const { return viewCombo_; }
    QComboBox* ValueCombo() const { return valueCombo_; }
    QLineEdit* FindEdit() const { return findEdit_; }
    QPushButton* FindButton() const { return findButton_; }
    QListWidget* List() const { return list_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* NewButton() const { return new_; }
    QPushButton* EditButton() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ReadFromFileButton() const { return readFromFile_; }
    CSheetPreview* Preview() const { return preview_; }
    const CLabelTypeList& Types() const { return types_; }

private:
    // False cancels the chooser.
    bool OnInitDialog();
    bool OpenListFile();
    int AskYesNo(const std::string& text);
    void ShowPlain(const std::string& text);
    void FillValueCombo();
    void FillList(const char* select);
    void UpdateButtons();
    void OnModeChanged(int mode);
    void OnSelectionChanged();
    void OnFind();
    void OnEdit();
    void OnNew();
    void OnDelete();
    void OnReadFromFile();
    void OnOK();
    // Runs the Label Type dialog until it is cancelled or gives an item
    // number no label type has; the new type is added and selected.
    void AddNewType(CLabelType start, bool confirmDuplicate);
    void RefreshPreview();
    // The list's index of the record an entry was made from; -1 when gone.
    int32_t SourceIndex(const QListWidgetItem* item) const;

    CLabelType current_;
    CLabelTypeList types_;
    int mode_ = ViewBy;
    bool initialised_ = false;
    bool loadFailed_ = false;
    Size pageSize_;
    Rect printable_;
    CSheetPreview* preview_ = nullptr;
    QRadioButton* viewByRadio_ = nullptr;
    QRadioButton* findRadio_ = nullptr;
    QRadioButton* recentRadio_ = nullptr;
    QComboBox* viewCombo_ = nullptr;
    QComboBox* valueCombo_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QPushButton* findButton_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* new_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* readFromFile_ = nullptr;
};

// "New Label"'s choice: runs the chooser; true and the type on OK.
bool ChooseLabelType(CLabelType* chosen);
