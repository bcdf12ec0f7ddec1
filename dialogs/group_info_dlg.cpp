/*
 * Edits the origin, angle and state flags of groups by binding its own record to the shared base
 * dialog. InitDialog binds the three edits between BeginInit and EndInit, and OK takes the shown
 * values into data before the dialog closes.
 */
#include "dialogs/group_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"

using namespace valuemask;

CDlgGroupInfo::CDlgGroupInfo(QWidget* parent) : CFramePlaceDlg(QStringLiteral("Group Information"), parent) {
    // The base gets pointers into data, a member, so they stay valid as long as the dialog.
    UseRecord(&data.unit, &data.mask, &data.printable, &data.locked, &data.visible);
    LayOut({{"Origin Across :", across_}, {"Origin Down :", down_}, {"Box Angle :", angle_}}, {});
    WatchEdits({across_, down_, angle_});
}

CFloatEdit* CDlgGroupInfo::Edit(int id) const {
    switch (id) {
    case 1201: return across_;
    case 1202: return down_;
    case 1203: return angle_;
    default: return nullptr;
    }
}

void CDlgGroupInfo::InitDialog() {
    const uint32_t known = BeginInit();
    edits_.Bind(across_, &data.originAcross, OriginAcross, true, 0, 1000, 0.01, known & OriginAcross,
                pointsPerUnit_);
    edits_.Bind(down_, &data.originDown, OriginDown, true, 0, 1000, 0.01, known & OriginDown, pointsPerUnit_);
    // A mixed field's edit gets its range too, or typing would be held to
    // the edit's default range.
    edits_.Bind(angle_, &data.angle, Angle, false, -359, 359, 0.01, known & Angle, pointsPerUnit_);
    EndInit(known);
}

int CDlgGroupInfo::DoModal() {
    InitDialog();
    return RunModalDialog(*this);
}

// Cancel goes through reject and so leaves this step out.
void CDlgGroupInfo::accept() {
    TakeShownValues();
    QDialog::accept();
}
