#pragma once
// "Fields Operations": the field and the operation applied to it across
// every record of the view. The choices are kept for the rest of the run.
#include <QDialog>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;

// What the dialog chose last; the dialog opens on it.
struct FieldsOperationChoice {
    int32_t field = 1;  // Date
    int32_t operation = 0;
    std::string text;         // find or value, at most 255 characters
    std::string replacement;  // at most 255 characters
};
FieldsOperationChoice& LastFieldsOperation();

class CDlgDBTools : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFieldCombo = 1654;
    static constexpr int kOperationCombo = 1653;
    static constexpr int kFindLabel = 1655;
    static constexpr int kReplaceLabel = 1656;
    static constexpr int kFindEdit = 1657;
    static constexpr int kReplaceEdit = 1658;

    explicit CDlgDBTools(QWidget* parent = nullptr);

    // Runs modally; tests drive the open dialog through a script instead.
    int DoModal();
    using Script = std::function<void(CDlgDBTools&)>;
    static void SetScript(Script script);

    QComboBox* FieldCombo() const { return fieldCombo_; }
    QComboBox* OperationCombo() const { return operationCombo_; }
    QLineEdit* FindEdit() const { return findEdit_; }
    QLineEdit* ReplaceEdit() const { return replaceEdit_; }
    QLabel* FindLabel() const { return findLabel_; }
    QLabel* ReplaceLabel() const { return replaceLabel_; }
    // "Make".
    void Make();

private:
    void Arrange();
    void ReadValues();
    void OnOperationChanged();
    void OnFieldChanged();

    QComboBox* fieldCombo_ = nullptr;
    QComboBox* operationCombo_ = nullptr;
    QLabel* findLabel_ = nullptr;
    QLabel* replaceLabel_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QLineEdit* replaceEdit_ = nullptr;
    bool ready_ = false;
};
