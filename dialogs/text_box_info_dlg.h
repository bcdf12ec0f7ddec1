#pragma once
// Position, size, angle, text inset, runaround and the state flags of the
// selected text boxes.
#include <QDialog>

#include "dialogs/value_record.h"

#include <cstdint>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

struct TextBoxInfoData {
    double originAcross;  // points from the ruler origin
    double originDown;
    double angle;  // degrees
    double height;  // points
    double width;
    double inset;  // points
    int32_t printable;  // check states
    int32_t locked;
    int32_t visible;
    int32_t runaround;  // the box's text flows around other frames
    int16_t unit;
    uint32_t mask;
};

class CDlgTextBoxInfo : public QDialog {
public:
    explicit CDlgTextBoxInfo(QWidget* parent = nullptr);

    int DoModal();

    TextBoxInfoData data{};

    CFloatEdit* Edit(int id) const;
    QCheckBox* Printable() const { return printable_; }
    QCheckBox* Locked() const { return locked_; }
    QCheckBox* Visible() const { return visible_; }
    QCheckBox* Runaround() const { return runaround_; }
    QComboBox* Units() const { return units_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    uint32_t EntryMask() const { return entryMask_; }

    void accept() override;

private:
    void InitDialog();
    void OnEditChanged();
    void OnUnitChanged(int index);
    void OnCheckClicked(QCheckBox* box, uint32_t bit);

    CFloatEdit* across_;
    CFloatEdit* down_;
    CFloatEdit* angle_;
    CFloatEdit* height_;
    CFloatEdit* width_;
    CFloatEdit* inset_;
    QCheckBox* printable_;
    QCheckBox* locked_;
    QCheckBox* visible_;
    QCheckBox* runaround_;
    QComboBox* units_;
    QPushButton* ok_;
    QPushButton* cancel_;
    CRecordEdits edits_;
    uint32_t entryMask_ = 0;
    double pointsPerUnit_ = 1.0;
    bool ready_ = false;
};
