#pragma once
// How text flows around the selected frames: the margin between text and
// border and one of three wrap modes.
#include <QDialog>

#include <cstdint>

class CSpinArrows;
class QLineEdit;
class QPushButton;
class QRadioButton;

struct TextRunaroundData {
    int32_t margin;  // points
    int32_t mode;    // 0 none, 1 rectangular boundary, 2 actual shape
};

class CDlgTextRunaround : public QDialog {
public:
    explicit CDlgTextRunaround(QWidget* parent = nullptr);

    int DoModal();

    TextRunaroundData data{};

    QLineEdit* MarginEdit() const { return margin_; }
    CSpinArrows* Arrows() const { return arrows_; }
    QRadioButton* ModeButton(int mode) const { return modes_[mode]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    QLineEdit* margin_;
    CSpinArrows* arrows_;
    QRadioButton* modes_[3];
    QPushButton* ok_;
    QPushButton* cancel_;
};
