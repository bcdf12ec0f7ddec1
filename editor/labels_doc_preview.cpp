// "Print Preview" of the label document: the preview dialog, then printing
// when it closes with Print; the view draws nothing meanwhile.
#include "dbengine/db_engine.h"
#include "dbengine/open_database_table.h"
#include "dialogs/print_preview_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"

void CLabelsDoc::OnPrintPreview() {
    if (!CommitDatabaseForms())
        return;
    const bool merge = CurrentDatabase() != nullptr;
    // The preview goes through the records; the one shown before is the
    // one shown after, as with printing.
    CDBEngine* engine = merge ? CurrentDatabaseEngine() : nullptr;
    const int32_t shownRow = engine ? engine->CommittedRow() : -1;
    const int16_t page = GetCurrentPage();
    CommitToolEdits();
    const uint8_t drawing = viewDrawing;
    previewing = 1;
    viewDrawing = 0;
    int result = 0;
    {
        CDlgPrintPreview dialog(view_);
        dialog.SetDocument(merge, this);
        result = dialog.DoModal();
    }
    if (engine && shownRow >= 0 && CurrentDatabaseEngine() == engine)
        GoToCurrentDatabaseRow(shownRow);
    if (result == QDialog::Accepted) {
        viewDrawing = drawing;
        previewing = 0;
        PrintLabels();
    }
    viewDrawing = drawing;
    previewing = 0;
    SetCurrentPage(page, true);
    currPage_->RecalcAll();
    currPage_->SetRedrawState(kRedrawNeeded);
    currPage_->MarkAllContentChanged();
    currPage_->RefreshDataFrames();
    currPage_->RedrawPage(PageRedraw::kLater);
    currPage_->UpdateAlignLinks();
    RefreshLabelView();
    UpdatePageBar();
}
