#pragma once
// Position, angle and the state flags of the selected groups.
#include "dialogs/frame_place_dlg.h"

#include <cstdint>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

struct GroupInfoData {
    double originAcross;  // points from the ruler origin
    double originDown;
    double angle;       // degrees
    int32_t printable;  // check states
    int32_t locked;
    int32_t visible;
    int16_t unit;
    uint32_t mask;
};

class CDlgGroupInfo : public CFramePlaceDlg {
public:
    explicit CDlgGroupInfo(QWidget* parent = nullptr);

    int DoModal();

    GroupInfoData data{};

    CFloatEdit* Edit(int id) const;

    void accept() override;

private:
    void InitDialog();
};
