/*
 * Edits the values of a picture and its box, some of which may be unknown. On entry data.mask
 * tells which values are known; InitDialog keeps that in entryMask_ and clears the mask, which
 * then gathers the bits of what the user sets. bound_ moves numbers between edits and record,
 * check clicks and unit changes set their own bits, and accept() takes the final values. ready_ is
 * false while the code itself fills the widgets, so that this does not count as input.
 */
#include "dialogs/picture_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace valuemask;

namespace {

// Describes one number: its control id, label and mask bit, whether it is a length that follows
// the unit, and its lower limit. A negative minimum also marks the row as an angle when InitDialog
// picks the upper limit.
struct EditRow {
    int id;
    const char* label;
    uint32_t bit;
    bool length;
    double minimum;
};
// The order must match the fields array in InitDialog, and the first five rows go to the Box
// Options group.
constexpr EditRow kEditRows[] = {
    {1267, "Origin Across :", OriginAcross, true, 0},
    {1268, "Origin Down :", OriginDown, true, 0},
    {1002, "Width :", Width, true, 0},
    {1003, "Height :", Height, true, 0},
    {1203, "Box Angle :", Angle, false, -359},
    {1269, "Offset Across :", PictureOffsetAcross, true, 0},
    {1270, "Offset Down :", PictureOffsetDown, true, 0},
    {1271, "Picture Angle :", PictureAngle, false, -359},
    {1272, "Scale Across :", ScaleAcross, false, 0},
    {1273, "Scale Down :", ScaleDown, false, 0},
};

struct CheckRow {
    int id;
    const char* text;
    uint32_t bit;
};
// The order must match the state arrays in InitDialog and TakeChecks, and kScaleWithBoxCheck is an
// index into it.
constexpr CheckRow kCheckRows[] = {
    {1197, "Printable", Printable},         {1198, "Locked", Locked},   {1199, "Visible", Visible},
    {1152, "Scale With Box", ScaleWithBox}, {1153, "Display", Display}, {1154, "Printout", Printout},
};
constexpr int kScaleWithBoxCheck = 3;
// The edits that are disabled while Scale With Box is checked.
constexpr uint32_t kPictureEditBits =
    PictureAngle | ScaleAcross | ScaleDown | PictureOffsetAcross | PictureOffsetDown;

// Control ids.
constexpr int kUnitsId = 1249;

}  // namespace

// The controls are created before they are laid out, because the order of creation gives the tab
// order.
CDlgPictureInfo::CDlgPictureInfo(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Picture Information"));
    for (int i = 0; i < kEdits; ++i)
        edits_[i] = MakeRecordEdit(this, kEditRows[i].id);
    for (int i = 0; i < kChecks; ++i)
        checks_[i] = MakeThreeState(this, kCheckRows[i].id, kCheckRows[i].text);
    units_ = new QComboBox(this);
    SetControlId(units_, kUnitsId);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok_, kOkId);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel_, kCancelId);

    auto* grid = new QGridLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Box Options"), this);
    auto* object = new QGroupBox(QStringLiteral("Object Options"), this);
    auto* boxLayout = new QGridLayout(box);
    auto* objectLayout = new QGridLayout(object);
    for (int i = 0; i < kEdits; ++i) {
        QGridLayout* layout = i < 5 ? boxLayout : objectLayout;
        // Rows 5 to 9 restart at 0 in the second group, so Picture Angle, row 7, lands in its row
        // 2.
        const int row = i < 5 ? i : i - 5;
        layout->addWidget(new QLabel(QString::fromLatin1(kEditRows[i].label), this), row, 0);
        layout->addWidget(edits_[i], row, 1);
    }
    grid->addWidget(box, 0, 0);
    grid->addWidget(object, 0, 1);
    auto* checks = new QVBoxLayout;
    for (QCheckBox* check : checks_)
        checks->addWidget(check);
    auto* units = new QHBoxLayout;
    units->addWidget(new QLabel(QStringLiteral("Units :"), this));
    units->addWidget(units_);
    checks->addLayout(units);
    grid->addLayout(checks, 1, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 2, 1);

    for (CFloatEdit* edit : edits_)
        connect(edit, &CFilteredEdit::yubEditChanged, this, [this] {
            // Text written by InitDialog or by a unit change must not set bits in the mask; just
            // typing may.
            if (ready_)
                bound_.ReadModified(&data.mask, pointsPerUnit_);
        });
    // clicked is sent for the user's clicks and not when code sets the state, so showing the
    // initial states marks nothing as changed.
    for (int i = 0; i < kChecks; ++i)
        connect(checks_[i], &QCheckBox::clicked, this, [this, i] { OnCheckClicked(i); });
    connect(units_, &QComboBox::currentIndexChanged, this, [this](int index) { OnUnitChanged(index); });
    connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

// Looks the id up in kEditRows; an unknown id gives nullptr.
CFloatEdit* CDlgPictureInfo::Edit(int id) const {
    for (int i = 0; i < kEdits; ++i)
        if (kEditRows[i].id == id)
            return edits_[i];
    return nullptr;
}

QCheckBox* CDlgPictureInfo::Check(int id) const {
    for (int i = 0; i < kChecks; ++i)
        if (kCheckRows[i].id == id)
            return checks_[i];
    return nullptr;
}

void CDlgPictureInfo::InitDialog() {
    ready_ = false;
    FillUnitsCombo(units_);
    units_->setCurrentIndex(data.unit);
    pointsPerUnit_ = PointsPerUnit(data.unit);
    // Copied first, because data.mask is cleared below while the bits are still needed to tell
    // known values from unknown ones.
    const uint32_t known = data.mask;
    double* fields[kEdits] = {&data.originAcross, &data.originDown,   &data.width,      &data.height,
                              &data.angle,        &data.offsetAcross, &data.offsetDown, &data.pictureAngle,
                              &data.scaleAcross,  &data.scaleDown};
    // Starts from an empty set of bindings, so running the dialog again does not keep those of the
    // earlier run.
    bound_ = CRecordEdits();
    for (int i = 0; i < kEdits; ++i) {
        const EditRow& row = kEditRows[i];
        // Angles run from -359 to 359, the other values from 0 to 1000.
        const double maximum = row.minimum < 0 ? 359 : 1000;
        bound_.Bind(edits_[i], fields[i], row.bit, row.length, row.minimum, maximum, 0.01, known & row.bit,
                    pointsPerUnit_);
    }
    const int32_t states[kChecks] = {data.printable,    data.locked,  data.visible,
                                     data.scaleWithBox, data.display, data.printout};
    for (int i = 0; i < kChecks; ++i)
        ShowCheckState(checks_[i], states[i], known & kCheckRows[i].bit);
    entryMask_ = known;
    data.mask = 0;
    // Must follow the loop above, as it reads the Scale With Box state from the check box.
    EnablePictureEdits();
    ready_ = true;
}

int CDlgPictureInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgPictureInfo::EnablePictureEdits() {
    // The in-between state is not kChecked, so the edits stay enabled when it is unknown whether
    // the picture follows the box.
    const bool follows = CheckStateOf(checks_[kScaleWithBoxCheck]) == kChecked;
    bound_.SetEnabled(kPictureEditBits, !follows);
}

// Copies all six states, touched or not; data.mask tells the caller which of them the user set.
void CDlgPictureInfo::TakeChecks() {
    int32_t* states[kChecks] = {&data.printable,    &data.locked,  &data.visible,
                                &data.scaleWithBox, &data.display, &data.printout};
    for (int i = 0; i < kChecks; ++i)
        *states[i] = CheckStateOf(checks_[i]);
}

void CDlgPictureInfo::OnCheckClicked(int index) {
    if (!ready_)
        return;
    TakeChecks();
    // Clicking on to the in-between state withdraws the change: the bit is cleared again, and the
    // value counts as not set.
    if (checks_[index]->checkState() == Qt::PartiallyChecked)
        data.mask &= ~kCheckRows[index].bit;
    else
        data.mask |= kCheckRows[index].bit;
    if (index == kScaleWithBoxCheck)
        EnablePictureEdits();
}

// Choosing the unit already in use is no change and leaves the Unit bit alone.
void CDlgPictureInfo::OnUnitChanged(int index) {
    if (!ready_ || index < 0 || index == data.unit)
        return;
    data.unit = int16_t(index);
    pointsPerUnit_ = PointsPerUnit(index);
    data.mask |= Unit;
    // Held false during the rewrite so that the converted lengths are not read back as typed
    // values.
    ready_ = false;
    // Lengths known at the start and those typed since both have a value to convert, hence the two
    // masks together.
    bound_.RewriteLengths(entryMask_ | data.mask, pointsPerUnit_);
    ready_ = true;
}

void CDlgPictureInfo::accept() {
    // Reads the edits in the unit now shown, so pointsPerUnit_ must still match the combo here.
    bound_.TakeShownValues(data.mask, pointsPerUnit_);
    TakeChecks();
    QDialog::accept();
}
