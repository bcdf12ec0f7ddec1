/*
 * Edits the origin, angle, size, text inset and runaround of text boxes, using the base dialog's
 * shared edits and state flags plus four controls of its own. The constructor builds and registers
 * the controls but shows no values. DoModal binds each edit to its field in data, so data must be
 * filled before that call. Accepting writes the shown values back into data.
 */
#include "dialogs/text_box_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"

#include <QCheckBox>

using namespace valuemask;

namespace {

// Control ids.
constexpr int kHeightId = 1003;
constexpr int kWidthId = 1002;
constexpr int kInsetId = 1204;
constexpr int kRunaroundId = 1200;

}  // namespace

CDlgTextBoxInfo::CDlgTextBoxInfo(QWidget* parent)
    : CFramePlaceDlg(QStringLiteral("Text Box Information"), parent) {
    UseRecord(&data.unit, &data.mask, &data.printable, &data.locked, &data.visible);
    height_ = MakeRecordEdit(this, kHeightId);
    width_ = MakeRecordEdit(this, kWidthId);
    inset_ = MakeRecordEdit(this, kInsetId);
    runaround_ = MakeThreeState(this, kRunaroundId, "Text Runaround");
    LayOut({{"Origin Across :", across_},
            {"Origin Down :", down_},
            {"Box Angle :", angle_},
            {"Height :", height_},
            {"Width :", width_},
            {"Text Inset :", inset_}},
           {runaround_});
    WatchEdits({across_, down_, angle_, height_, width_, inset_});
    WatchBox(runaround_, TextRunaround);
}

// Ids 1201 to 1203 belong to edits the base class holds. The runaround box's id is not an edit, so
// it yields null like an unknown id.
CFloatEdit* CDlgTextBoxInfo::Edit(int id) const {
    switch (id) {
    case 1201: return across_;
    case 1202: return down_;
    case 1203: return angle_;
    case 1003: return height_;
    case 1002: return width_;
    case 1204: return inset_;
    default: return nullptr;
    }
}

void CDlgTextBoxInfo::InitDialog() {
    const uint32_t known = BeginInit();
    // The mask bit goes along with each value and tells the edit whether that value is known. Only
    // the angle may be negative, from -359 to 359.
    edits_.Bind(across_, &data.originAcross, OriginAcross, true, 0, 1000, 0.01, known & OriginAcross,
                pointsPerUnit_);
    edits_.Bind(down_, &data.originDown, OriginDown, true, 0, 1000, 0.01, known & OriginDown, pointsPerUnit_);
    edits_.Bind(angle_, &data.angle, Angle, false, -359, 359, 0.01, known & Angle, pointsPerUnit_);
    edits_.Bind(height_, &data.height, Height, true, 0, 1000, 0.01, known & Height, pointsPerUnit_);
    edits_.Bind(width_, &data.width, Width, true, 0, 1000, 0.01, known & Width, pointsPerUnit_);
    edits_.Bind(inset_, &data.inset, TextInset, true, 0, 1000, 0.01, known & TextInset, pointsPerUnit_);
    ShowCheckState(runaround_, data.runaround, known & TextRunaround);
    EndInit(known);
}

int CDlgTextBoxInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgTextBoxInfo::accept() {
    // The check box is not bound like the edits, so its state is read separately before the dialog
    // closes.
    TakeShownValues();
    data.runaround = CheckStateOf(runaround_);
    QDialog::accept();
}
