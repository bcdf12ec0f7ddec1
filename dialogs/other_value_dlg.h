#pragma once
// The small dialog that asks for one whole number within a range (other
// text size, other shade, other line width).
#include <QDialog>

#include <cstdint>

class CSpinArrows;
class QLabel;
class QLineEdit;
class QPushButton;

struct OtherValueData {
    char title[256];
    char prompt[256];
    int32_t minimum;
    int32_t maximum;
    int32_t step;
    int32_t value;
};

class CDlgOtherValue : public QDialog {
public:
    explicit CDlgOtherValue(QWidget* parent = nullptr);

    // Shows the record and runs the dialog; on OK the record's value is the
    // user's.
    int DoModal();

    OtherValueData data;

    QLineEdit* ValueEdit() const { return edit_; }
    CSpinArrows* Arrows() const { return arrows_; }
    QLabel* Prompt() const { return prompt_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    void InitDialog();

    QLabel* prompt_;
    QLineEdit* edit_;
    CSpinArrows* arrows_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
