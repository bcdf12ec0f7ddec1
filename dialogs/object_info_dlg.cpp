/*
 * Adds height and width fields to the frame placement dialog. The constructor gives the base class
 * pointers into data and lays out the fields; DoModal ties the edits to their record members,
 * between BeginInit and EndInit, and runs the dialog. On OK, accept takes the shown values before
 * closing. The caller fills data before DoModal.
 */
#include "dialogs/object_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"

using namespace valuemask;

namespace {

// Control ids.
constexpr int kHeightId = 1003;
constexpr int kWidthId = 1002;

}  // namespace

CDlgObjectInfo::CDlgObjectInfo(QWidget* parent) : CFramePlaceDlg(QStringLiteral("Object Info"), parent) {
    UseRecord(&data.unit, &data.mask, &data.printable, &data.locked, &data.visible);
    height_ = MakeRecordEdit(this, kHeightId);
    width_ = MakeRecordEdit(this, kWidthId);
    LayOut({{"Origin Across :", across_},
            {"Origin Down :", down_},
            {"Box Angle :", angle_},
            {"Height :", height_},
            {"Width :", width_}},
           {});
    WatchEdits({across_, down_, angle_, height_, width_});
}

CFloatEdit* CDlgObjectInfo::Edit(int id) const {
    switch (id) {
    case 1201: return across_;
    case 1202: return down_;
    case 1203: return angle_;
    case 1003: return height_;
    case 1002: return width_;
    default: return nullptr;
    }
}

void CDlgObjectInfo::InitDialog() {
    const uint32_t known = BeginInit();
    edits_.Bind(across_, &data.originAcross, OriginAcross, true, 0, 1000, 0.01, known & OriginAcross,
                pointsPerUnit_);
    edits_.Bind(down_, &data.originDown, OriginDown, true, 0, 1000, 0.01, known & OriginDown, pointsPerUnit_);
    // Degrees do not depend on the unit, so the angle is bound with false where the four lengths
    // have true. It stays under a full turn either way and steps by 1, not 0.01.
    edits_.Bind(angle_, &data.angle, Angle, false, -359, 359, 1, known & Angle, pointsPerUnit_);
    edits_.Bind(height_, &data.height, Height, true, 0, 1000, 0.01, known & Height, pointsPerUnit_);
    edits_.Bind(width_, &data.width, Width, true, 0, 1000, 0.01, known & Width, pointsPerUnit_);
    // With a fixed size the two fields are still bound to the record, but the user cannot type in
    // them.
    height_->setEnabled(!data.fixedSize);
    width_->setEnabled(!data.fixedSize);
    EndInit(known);
}

int CDlgObjectInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

void CDlgObjectInfo::accept() {
    TakeShownValues();
    QDialog::accept();
}
