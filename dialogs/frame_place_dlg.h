#pragma once
// What the Object, Text Box and Group Information dialogs share: origin and
// angle edits, the three state boxes, the units and the OK and Cancel
// buttons, and how they read into and out of the dialog's value record.
#include <QDialog>

#include "dialogs/value_record.h"

#include <cstdint>
#include <initializer_list>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;

class CFramePlaceDlg : public QDialog {
public:
    QCheckBox* Printable() const { return printable_; }
    QCheckBox* Locked() const { return locked_; }
    QCheckBox* Visible() const { return visible_; }
    QComboBox* Units() const { return units_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    uint32_t EntryMask() const { return entryMask_; }

protected:
    CFramePlaceDlg(const QString& title, QWidget* parent);

    // The record's fields this base reads and writes.
    void UseRecord(int16_t* unit, uint32_t* mask, int32_t* printable, int32_t* locked, int32_t* visible);
    // Edits whose changes mark their fields.
    void WatchEdits(std::initializer_list<CFloatEdit*> edits);
    // A three-state box whose clicks mark the bit.
    void WatchBox(QCheckBox* box, uint32_t bit);
    // The labelled edits down the first two columns, then Units; the boxes
    // and buttons down the third.
    void LayOut(std::initializer_list<std::pair<const char*, CFloatEdit*>> rows,
                std::initializer_list<QCheckBox*> boxes);

    // Before the edits are bound: the units shown and the edits reset.
    // Returns the fields the record knows.
    uint32_t BeginInit();
    // After: the state boxes shown and the record's mask cleared for changes.
    void EndInit(uint32_t known);
    // The shown values taken into the record on OK.
    void TakeShownValues();

    CFloatEdit* across_;
    CFloatEdit* down_;
    CFloatEdit* angle_;
    CRecordEdits edits_;
    double pointsPerUnit_ = 1.0;
    bool ready_ = false;

private:
    void OnEditChanged();
    void OnUnitChanged(int index);
    void OnCheckClicked(QCheckBox* box, uint32_t bit);

    QCheckBox* printable_;
    QCheckBox* locked_;
    QCheckBox* visible_;
    QComboBox* units_;
    QPushButton* ok_;
    QPushButton* cancel_;
    int16_t* unit_ = nullptr;
    uint32_t* mask_ = nullptr;
    int32_t* printableValue_ = nullptr;
    int32_t* lockedValue_ = nullptr;
    int32_t* visibleValue_ = nullptr;
    uint32_t entryMask_ = 0;
};
