#pragma once
// The counter of a frame or of the counter tool: text before and after the
// number, start, increment, how many labels share a value, and padding.
#include <QDialog>

#include "docmodel/counter_frame.h"

#include <string>

class CFloatEdit;
class CIntEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgCounter : public QDialog {
public:
    explicit CDlgCounter(QWidget* parent = nullptr);

    // The texts are kept by the dialog while it runs.
    void SetCounterSpec(const CounterSpec& spec);
    void GetCounterSpec(CounterSpec* out) const;
    int DoModal();

    QLineEdit* PreambleEdit() const { return preamble_; }
    QLineEdit* PostambleEdit() const { return postamble_; }
    CFloatEdit* StartEdit() const { return start_; }
    CFloatEdit* IncrementEdit() const { return increment_; }
    CIntEdit* RepeatEdit() const { return repeat_; }
    CIntEdit* FixedLengthEdit() const { return fixedLength_; }
    QWidget* FixedLengthArrows() const { return fixedArrows_; }
    // 0 "None", 1 "Zero", 2 "Space".
    QRadioButton* PaddingButton(int index) const { return padding_[index]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    void InitDialog();
    void OnPadding();

    CounterSpec spec_{};
    std::string preambleText_;
    std::string postambleText_;
    QLineEdit* preamble_;
    QLineEdit* postamble_;
    CFloatEdit* start_;
    CFloatEdit* increment_;
    CIntEdit* repeat_;
    CIntEdit* fixedLength_;
    QWidget* arrows_[3];
    QWidget* fixedArrows_;
    QRadioButton* padding_[3];
    QPushButton* ok_;
    QPushButton* cancel_;
};
