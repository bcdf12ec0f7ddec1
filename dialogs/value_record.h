#pragma once
// What the frame property dialogs share: the bits of the change mask, the
// "Units :" combo, and the numeric edits bound to the fields of a value
// record. A set entry bit means the selection holds one value for the field;
// a clear one shows the field as mixed. After initialisation the record's
// mask collects the fields the user changed.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class CFloatEdit;
class QCheckBox;
class QComboBox;
class QWidget;

namespace valuemask {
constexpr uint32_t OriginAcross = 0x1;
constexpr uint32_t OriginDown = 0x2;
constexpr uint32_t Height = 0x4;
constexpr uint32_t Width = 0x8;
constexpr uint32_t Angle = 0x10;
constexpr uint32_t PenWidth = 0x20;
constexpr uint32_t Style = 0x40;
constexpr uint32_t LeftSide = 0x80;
constexpr uint32_t BottomSide = 0x100;
constexpr uint32_t RightSide = 0x200;
constexpr uint32_t TopSide = 0x400;
constexpr uint32_t LineColor = 0x800;
constexpr uint32_t LineShade = 0x1000;
constexpr uint32_t FillColor = 0x2000;
constexpr uint32_t FillShade = 0x4000;
constexpr uint32_t Background = 0x8000;
constexpr uint32_t LinePattern = 0x10000;
constexpr uint32_t FillPattern = 0x20000;
constexpr uint32_t Visible = 0x40000;
constexpr uint32_t Locked = 0x80000;
constexpr uint32_t Printable = 0x100000;
constexpr uint32_t Unit = 0x200000;
constexpr uint32_t PictureOffsetAcross = 0x400000;
constexpr uint32_t PictureOffsetDown = 0x800000;
constexpr uint32_t PictureAngle = 0x1000000;
constexpr uint32_t ScaleAcross = 0x2000000;
constexpr uint32_t ScaleDown = 0x4000000;
constexpr uint32_t ScaleWithBox = 0x8000000;
constexpr uint32_t Display = 0x10000000;
constexpr uint32_t Printout = 0x20000000;
constexpr uint32_t TextInset = 0x40000000;
constexpr uint32_t TextRunaround = 0x80000000;
}  // namespace valuemask

// Check states of the three-state boxes.
constexpr int32_t kUnchecked = 0;
constexpr int32_t kChecked = 1;
constexpr int32_t kIndeterminate = 2;

// The four unit names in table order.
void FillUnitsCombo(QComboBox* combo);
// Points per unit of a unit index; 1 for an index outside the table.
double PointsPerUnit(int32_t unit);
// A control's object name from its id: "id1201".
void SetControlId(QWidget* widget, int id);
// The ids of every dialog's OK and Cancel buttons.
constexpr int kOkId = 1;
constexpr int kCancelId = 2;

// Controls made with their ids: a float edit, a three-state box, and a
// drop-down with an edit holding the numbers (shade and width boxes).
CFloatEdit* MakeRecordEdit(QWidget* parent, int id);
QCheckBox* MakeThreeState(QWidget* parent, int id, const char* text);
QComboBox* MakeNumberBox(QWidget* parent, int id, std::initializer_list<int> items);

// Up and down arrows beside an edit that call step with 1 or -1.
QWidget* MakeStepArrows(QWidget* parent, int id, std::function<void(int)> step);

// A three-state box shows a check state; mixed shows indeterminate.
void ShowCheckState(QCheckBox* box, int32_t state, bool known);
int32_t CheckStateOf(const QCheckBox* box);

// The numeric edits of one dialog bound to their record fields. A length
// is shown in the current unit; angles and scales as they are.
class CRecordEdits {
public:
    struct Binding {
        CFloatEdit* edit;
        double* field;
        uint32_t bit;
        bool length;
    };

    // Binds an edit and gives it its value and range (known or mixed: a
    // mixed field's edit is emptied but keeps the range).
    void Bind(CFloatEdit* edit, double* field, uint32_t bit, bool length, double minimum, double maximum,
              double step, bool known, double pointsPerUnit);
    // After a keystroke: every modified edit is read into its field and
    // marks its bit.
    void ReadModified(uint32_t* mask, double pointsPerUnit);
    // On OK: each changed edit is held to its range as leaving it would,
    // and its field takes the value the edit shows.
    void TakeShownValues(uint32_t mask, double pointsPerUnit);
    // After a unit change: length edits of known or changed fields show
    // their values in the new unit.
    void RewriteLengths(uint32_t shownMask, double pointsPerUnit);
    void SetEnabled(uint32_t bits, bool enabled);

    const std::vector<Binding>& Bindings() const { return bindings_; }

private:
    std::vector<Binding> bindings_;
};
