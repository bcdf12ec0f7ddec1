// The label document's side of the page, view and preference dialogs: the
// record filled from the document, the dialog run, and what OK applies.
#include "editor/labels_doc.h"

#include "dialogs/page_dialogs.h"
#include "dialogs/preferences_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "editor/labels_view.h"

#include <QDialog>

#include <cmath>

void CLabelsDoc::OnGotoPage() {
    CDlgGotoPage dialog(view_);
    // A document without pages shows 0 here, as no page is current. The dialog also gets the page
    // count to go with it.
    dialog.page = GetPageCount() > 0 ? GetCurrentPage() : 0;
    dialog.pageCount = GetPageCount();
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    GoToPage(int16_t(dialog.page));
}

void CLabelsDoc::OnInsertPage() {
    CDlgInsertPage dialog(view_);
    dialog.count = 1;
    dialog.page = GetPageCount() > 0 ? GetCurrentPage() : 0;
    dialog.limit = 1000;
    dialog.position = kInsertAfterPage;
    dialog.pageCount = GetPageCount();
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // Turns the chosen position into the page after which the new ones go. With page 3 in the
    // dialog, before gives 2 and after gives 3; the beginning is 0, and any other position means
    // the end of the document.
    int32_t after = 0;
    switch (dialog.position) {
    case kInsertAtBeginning: after = 0; break;
    case kInsertBeforePage: after = dialog.page - 1; break;
    case kInsertAfterPage: after = dialog.page; break;
    default: after = GetPageCount(); break;
    }
    // A count of 0 or less inserts nothing, even after OK.
    if (dialog.count > 0)
        InsertPages(int16_t(after), int16_t(dialog.count), -2, 0);
}

void CLabelsDoc::OnDeletePages() {
    // Deleting the only page would wipe the design and leave nothing to undo.
    if (GetPageCount() <= 1)
        return;
    CDlgDeletePages dialog(view_);
    dialog.first = dialog.last = GetPageCount() > 0 ? GetCurrentPage() : 0;
    dialog.pageCount = GetPageCount();
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    DeletePages(int16_t(dialog.first), int16_t(dialog.last));
}

void CLabelsDoc::OnGuideSettings() {
    CDlgGuides dialog(view_);
    // The grid's step across is the spacing of its upright guides.
    int16_t upright = 0;
    // Filled together with upright by GetGuideSpacing: upright is the step across and level the
    // step down, and they go to the dialog as horizontal and vertical.
    int16_t level = 0;
    currPage_->GetGuideSpacing(&upright, &level);
    dialog.data.horizontal = upright;
    dialog.data.vertical = level;
    dialog.data.showGuide = showGuides;
    dialog.data.snapToGuide = snapToGuides;
    dialog.data.unit = 1;
    dialog.data.changed = 0;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const GuideSettingsData& d = dialog.data;
    // The grid is rebuilt when the dialog reports a change, so switching just snapping or
    // visibility keeps the guides as they stand. Fractions are cut off, not rounded: 12.7 becomes
    // 12.
    if (d.changed)
        currPage_->MakeGuideGrid(int16_t(std::trunc(d.horizontal)), int16_t(std::trunc(d.vertical)));
    snapToGuides = uint8_t(d.snapToGuide != 0);
    showGuides = uint8_t(d.showGuide != 0);
    RefreshLabelView();
}

void CLabelsDoc::OnRulerSettings() {
    CDlgRulerSettings dialog(view_);
    dialog.verticalUnit = verticalRulerUnitPref;
    dialog.horizontalUnit = horizontalRulerUnitPref;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // The horizontal unit goes first here, although the dialog was filled with the vertical one
    // first.
    SetRulerUnits(int16_t(dialog.horizontalUnit), int16_t(dialog.verticalUnit));
}

void CLabelsDoc::OnPreferences() {
    CDlgPreferences dialog(view_);
    dialog.prefs = labelPrefs_;
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    // A copy, not a reference, so the former values survive SetLabelPrefs. The three comparisons
    // sort the changes by the work they call for: new margins, a new text layout, or a refreshed
    // view.
    const LabelPrefs old = labelPrefs_;
    const LabelPrefs& now = dialog.prefs;
    const bool marginsChanged = old.pasteboardWidthPercent != now.pasteboardWidthPercent ||
                                old.pasteboardHeightPercent != now.pasteboardHeightPercent;
    const bool textChanged =
        old.smallCapsPercent != now.smallCapsPercent || old.superscriptPercent != now.superscriptPercent ||
        old.subscriptPercent != now.subscriptPercent || old.justifyMode != now.justifyMode ||
        old.textWrap != now.textWrap || old.lineEndMode != now.lineEndMode || old.tabWidth != now.tabWidth;
    const bool refresh = old.guideColor != now.guideColor || old.reserved96 != now.reserved96 ||
                         old.reserved104 != now.reserved104;
    SetLabelPrefs(now);
    // Runs after SetLabelPrefs, so that it applies the new values; the argument tells it whether
    // the pasteboard percentages differ.
    ApplyLabelPrefs(marginsChanged);
    currPage_->SetRedrawState(kRedrawNeeded);
    // Laying the text out again is kept for settings that affect line breaks or character sizes,
    // such as tab width or small caps. The page is drawn after the story has been marked.
    if (textChanged) {
        frameTable_->MarkStoryForRelayout(false, 0);
        currPage_->RedrawPage(PageRedraw::kMarks);
    }
    if (refresh)
        RefreshLabelView();
    SetModifiedFlag();
}
