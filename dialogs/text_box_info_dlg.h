#pragma once
// Position, size, angle, text inset, runaround and the state flags of the
// selected text boxes.
#include "dialogs/frame_place_dlg.h"

#include <cstdint>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

struct TextBoxInfoData {
    double originAcross;  // points from the ruler origin
    double originDown;
    double angle;   // degrees
    double height;  // points
    double width;
    double inset;       // points
    int32_t printable;  // check states
    int32_t locked;
    int32_t visible;
    int32_t runaround;  // the box's text flows around other frames
    int16_t unit;
    uint32_t mask;
};

class CDlgTextBoxInfo : public CFramePlaceDlg {
public:
    explicit CDlgTextBoxInfo(QWidget* parent = nullptr);

    int DoModal();

    TextBoxInfoData data{};

    CFloatEdit* Edit(int id) const;
    QCheckBox* Runaround() const { return runaround_; }

    void accept() override;

private:
    void InitDialog();

    CFloatEdit* height_;
    CFloatEdit* width_;
    CFloatEdit* inset_;
    QCheckBox* runaround_;
};
