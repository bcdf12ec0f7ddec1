#pragma once
// "Label Type": edits one label type with numeric fields, spin buttons, a
// choice of the unit the measures are shown in and a live sheet preview.
// Modes: 1 edit in place (item number and name locked unless the type is
// a custom one), 2 the document's own label type, 3 a new label type.
#include "editor/label_type.h"
#include "host/types.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>

class CFloatEdit;
class CIntEdit;
class CSheetPreview;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class CLabelTypeDlg : public QDialog {
public:
    enum Mode { EditInPlace = 1, EditDocument = 2, NewType = 3 };

    // Runs instead of the modal loop while the dialog is shown: tests drive
    // it through its controls. None restores the modal loop.
    using Script = std::function<void(CLabelTypeDlg&)>;
    static void SetScript(Script script);

    explicit CLabelTypeDlg(QWidget* parent = nullptr);

    void SetLabelType(const CLabelType& labelType) { labelType_ = labelType; }
    const CLabelType& GetLabelType() const { return labelType_; }
    void SetMode(int mode) { mode_ = mode; }
    void SetPageMetrics(int32_t pageWidth, int32_t pageHeight, const Rect& printable);
    int DoModal();

    // The measure fields in the order width, height, corner radius, top,
    // left, horizontal gap, vertical gap.
    static constexpr int kMeasures = 7;
    CFloatEdit* Measure(int i) const { return measures_[size_t(i)]; }
    CIntEdit* Across() const { return across_; }
    CIntEdit* Down() const { return down_; }
    // The spin pair of a field: the measures 0-6, then across and down.
    QToolButton* SpinUp(int field) const { return spinUp_[size_t(field)]; }
    QToolButton* SpinDown(int field) const { return spinDown_[size_t(field)]; }
    QLineEdit* ItemNumberEdit() const { return itemNumber_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* UnitsCombo() const { return units_; }
    CSheetPreview* Preview() const { return preview_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    int32_t ShownUnit() const { return unitShown_; }

private:
    void OnInitDialog();
    void ShowMeasures();
    void Spin(int field, int delta);
    // Copies every field marked modified into the label type.
    void ApplyEdits();
    void ApplyField(int field);
    void OnUnitsChanged(int index);
    void OnNameEdited();
    void OnItemNumberEdited();
    void OnOK();
    // The measure in the unit shown, from the label type.
    double Shown(double value) const;
    double FromShown(double value) const;
    double& Field(int i);

    CLabelType labelType_;
    int32_t unitShown_ = 0;
    int mode_ = NewType;
    CSheetPreview* preview_ = nullptr;
    std::array<CFloatEdit*, kMeasures> measures_{};
    CIntEdit* across_ = nullptr;
    CIntEdit* down_ = nullptr;
    std::array<QToolButton*, kMeasures + 2> spinUp_{};
    std::array<QToolButton*, kMeasures + 2> spinDown_{};
    QLineEdit* itemNumber_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* units_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};
