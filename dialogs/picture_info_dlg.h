#pragma once
// The box and the picture inside it: position, size and angle of the box;
// offset, angle and scales of the picture; its three state flags and
// whether it follows the box, shows and prints.
#include <QDialog>

#include "dialogs/value_record.h"

#include <cstdint>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

struct PictureInfoData {
    double originAcross;  // points from the ruler origin
    double originDown;
    double width;  // points
    double height;
    double angle;         // degrees
    double offsetAcross;  // points
    double offsetDown;
    double pictureAngle;  // degrees
    double scaleAcross;   // percent of the picture's own size
    double scaleDown;
    int32_t printable;  // check states
    int32_t locked;
    int32_t visible;
    int32_t scaleWithBox;
    int32_t display;
    int32_t printout;
    int16_t unit;
    int32_t one;         // set by the caller, not read
    int32_t frameCount;  // not read
    uint32_t mask;
};

class CDlgPictureInfo : public QDialog {
public:
    explicit CDlgPictureInfo(QWidget* parent = nullptr);

    int DoModal();

    PictureInfoData data{};

    // 1267, 1268, 1002, 1003, 1203, 1269-1273.
    CFloatEdit* Edit(int id) const;
    // 1197-1199 and 1152-1154.
    QCheckBox* Check(int id) const;
    QComboBox* Units() const { return units_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void accept() override;

private:
    void InitDialog();
    void OnUnitChanged(int index);
    void OnCheckClicked(int index);
    void TakeChecks();
    // Angle, scales and offsets follow the box while Scale With Box is
    // known and checked.
    void EnablePictureEdits();

    static constexpr int kEdits = 10;
    static constexpr int kChecks = 6;
    CFloatEdit* edits_[kEdits];
    QCheckBox* checks_[kChecks];
    QComboBox* units_;
    QPushButton* ok_;
    QPushButton* cancel_;
    CRecordEdits bound_;
    uint32_t entryMask_ = 0;
    double pointsPerUnit_ = 1.0;
    bool ready_ = false;
};
