#pragma once
// Position, size, angle and the three state flags of the selected frames.
#include "dialogs/frame_place_dlg.h"

#include <cstdint>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

struct ObjectInfoData {
    double originAcross;  // points from the ruler origin
    double originDown;
    double angle;   // degrees
    double height;  // points
    double width;
    int32_t printable;  // check states
    int32_t locked;
    int32_t visible;
    int16_t unit;
    uint32_t mask;
    uint8_t fixedSize;  // a barcode, counter, address block or field is selected
};

class CDlgObjectInfo : public CFramePlaceDlg {
public:
    explicit CDlgObjectInfo(QWidget* parent = nullptr);

    int DoModal();

    ObjectInfoData data{};

    CFloatEdit* Edit(int id) const;

    void accept() override;

private:
    void InitDialog();

    CFloatEdit* height_;
    CFloatEdit* width_;
};
