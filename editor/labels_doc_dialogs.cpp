#include "dbengine/field_table.h"
#include "dbengine/open_database_table.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dialogs/create_color_dlg.h"
#include "dialogs/font_replace_dlg.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"

#include <cstring>

namespace {

constexpr int16_t kPictureTool = 15;

}  // namespace

// "Import Graphics..." leaves its item as it is.
bool CLabelsDoc::OnUpdateDialogCommand(int id, host::CommandState& state) {
    if (id == cmd::ReturnAddress) {
        state.Enable(true);
        return true;
    }
    return id == cmd::CreateColor || id == cmd::ImportGraphics || OnUpdateTextPageDialogCommand(id, state);
}

bool CLabelsDoc::OnDialogCommand(int id) {
    if (id == cmd::ImportGraphics) {
        // The picture tool asks for the picture as it becomes current.
        SelectTool(kPictureTool, 0);
        return true;
    }
    if (OnTextPageDialogCommand(id))
        return true;
    if (id == cmd::ReturnAddress) {
        OnReturnAddressInfo();
        return true;
    }
    if (id != cmd::CreateColor)
        return false;
    OnCreateColor();
    return true;
}

void CLabelsDoc::OnCreateColor() {
    CDlgCreateColor dialog(view_);
    dialog.SetColors(*colorTable_);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    colorTable_->CopyFrom(dialog.EditedColors());
    // The colours are part of the document and are saved with it.
    SetModifiedFlag();
    if (CMainFrame* frame = TheMainFrame())
        frame->SetColors(colorTable_.get());
    currPage_->RedrawPage(PageRedraw::kPlain);
    if (view_)
        view_->update();
}

void CLabelsDoc::OnReturnAddressInfo() {
    CDBDocument* db = CurrentDatabase();
    // Without a database the user fields have no names to show.
    char unnamed[kFieldCount][32] = {};
    for (auto& name : unnamed)
        std::strcpy(name, kUnnamedUserField);
    EditReturnAddressValues(db ? db->Header().userFieldNames : unnamed, db ? db->Header().dateFormat : 0,
                            view_);
    // Frames that merge the return address show the new values.
    currPage_->SetRedrawState(kRedrawDrawn);
    currPage_->RefreshDataFrames();
    if (currPage_->UpdateAlignLinks())
        RefreshLabelView();
}

bool CLabelsDoc::RunFontReplacement() {
    if (fontTable_->Substitutes().empty())
        return false;
    CDlgFontReplace dialog(view_);
    dialog.SetDocument(this);
    RunModalDialog(dialog);
    return dialog.MadePermanent();
}
