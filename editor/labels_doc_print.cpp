// Printing of the label document: the print commands, the sheet drawing
// that merges one record into each cell, and the page's print mode.
#include "dbengine/open_database_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "editor/command_ids.h"
#include "editor/labels_app.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/print_manager.h"
#include "editor/units.h"
#include "host/draw_context.h"
#include "platform/region_wrappers.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets the print-mode flags for one call and clears them after it.
class PrintModeFlags {
public:
    // A false argument leaves its flag as it was, but the destructor clears all three. Two of
    // these must therefore not overlap, or the inner one would end the mode of the outer.
    PrintModeFlags(bool noMerge, bool bulkMail, bool returnAddress) {
        OpenDatabaseTable& t = OpenDatabases();
        if (noMerge)
            t.noMerge = 1;
        if (bulkMail)
            t.bulkMail = 1;
        if (returnAddress)
            t.returnAddress = 1;
    }
    ~PrintModeFlags() {
        OpenDatabaseTable& t = OpenDatabases();
        t.noMerge = 0;
        t.bulkMail = 0;
        t.returnAddress = 0;
    }
    // A copy would clear the flags when it died, while the original was still meant to hold them.
    PrintModeFlags(const PrintModeFlags&) = delete;
    PrintModeFlags& operator=(const PrintModeFlags&) = delete;
};

}  // namespace

void CLabelsDoc::PrintLabels() {
    // The labels read the stored records: what a database form shows
    // unstored is stored first, or nothing prints.
    if (!CommitDatabaseForms())
        return;
    // Printing moves the current page, since BeginPagePrint selects each page it prints. The page
    // is noted here and selected again once the print manager is done.
    const int16_t page = GetCurrentPage();
    CommitToolEdits();
    printManager_->Print();
    CommitToolEdits();
    SetCurrentPage(page, true);
    currPage_->RecalcAll();
    currPage_->SetRedrawState(2);
    currPage_->MarkAllContentChanged();
    currPage_->RefreshDataFrames();
    currPage_->UpdateAlignLinks();
    RefreshLabelView();
    // Each printed page named itself in the page box; the shown one again.
    UpdatePageBar();
}

// Takes over the device. When the database forms cannot be stored, it returns 0 and the device is
// released unused. Without an open database the return address flag is set as well, and the flags
// last until this returns.
int32_t CLabelsDoc::PrintSheetOfActiveLabels(std::unique_ptr<host::PrintDevice> device) {
    if (!CommitDatabaseForms())
        return 0;
    const bool withDatabase = CurrentDatabase() != nullptr;
    const PrintModeFlags flags(true, false, !withDatabase);
    const int16_t page = GetCurrentPage();
    CommitToolEdits();
    const int32_t result = printManager_->PrintWithoutDialog(std::move(device));
    CommitToolEdits();
    SetCurrentPage(page, true);
    RefreshLabelView();
    UpdatePageBar();
    return result;
}

// True means that the id belongs to this group, not that something was printed: PrintLabels may
// have stopped at the database forms. Each flags object lives to the end of its case and so covers
// the whole PrintLabels call.
bool CLabelsDoc::OnPrintCommand(int id) {
    switch (id) {
    case cmd::LabelFromDatabase:
        PrintLabels();
        OpenDatabases().bulkMail = 0;
        return true;
    case cmd::SheetOfActiveLabels: {
        const bool withDatabase = CurrentDatabase() != nullptr;
        const PrintModeFlags flags(true, false, !withDatabase);
        PrintLabels();
        return true;
    }
    case cmd::ReturnAddressLabels: {
        const PrintModeFlags flags(true, false, true);
        PrintLabels();
        return true;
    }
    case cmd::BulkMailLabels: {
        const PrintModeFlags flags(false, true, false);
        PrintLabels();
        return true;
    }
    case cmd::PrintPreview: OnPrintPreview(); return true;
    case cmd::PageSetup:
        if (CLabelsApp* app = TheApp())
            app->OnPageSetup();
        // The strips depend on the printer's page, which the setup may have changed, so they are
        // worked out again before the view is redrawn.
        UpdateNonPrintingMargins();
        RefreshLabelView();
        return true;
    default: return false;
    }
}

// Only the two commands that print from records need an open database; the others work without
// one.
bool CLabelsDoc::OnUpdatePrintCommand(int id, host::CommandState& state) {
    switch (id) {
    case cmd::LabelFromDatabase:
    case cmd::BulkMailLabels: state.Enable(CurrentDatabase() != nullptr); return true;
    case cmd::SheetOfActiveLabels:
    case cmd::ReturnAddressLabels:
    case cmd::PrintPreview:
    case cmd::PageSetup: state.Enable(true); return true;
    default: return false;
    }
}

// ---- print mode of a page ----

void CLabelsDoc::BeginPagePrint(int16_t kind, int16_t page) {
    // Set ahead of the page change, so that committing edits and switching pages already run in
    // print mode. Each call needs a matching EndPagePrint, which clears the flag only after the
    // frames are laid out again.
    printing = 1;
    CommitToolEdits();
    SetCurrentPage(page, true);
    currPage_->BeginPrintPage(kind, page);
}

void CLabelsDoc::EndPagePrint(int16_t) {
    currPage_->EndPrintPage(GetCurrentPage());
    // Text that was laid out again as the frames moved back from the last
    // cell, ahead of the frames above it, is laid out with them all back.
    currPage_->ReflowTextFrames();
    currPage_->RecalcAll();
    printing = 0;
    RefreshLabelView();
    UpdatePageBar();
}

// ---- the sheet ----

void CLabelsDoc::GetCellRect(Rect* out, int32_t column, int32_t row) const {
    const UnitInfo* unit = FindUnitInfo(labelType_.unit);
    const double f = unit ? double(unit->pointsPerUnit) / double(kUnitTable[0].pointsPerUnit) : 1.0;
    // Column and row count from 0. The fraction is dropped once, from the full distance, so
    // rounding does not add up across the sheet. With f 1, width 200, gap 10 and left margin 15,
    // column 2 starts at 2 * 210 + 15 = 435.
    const auto x = int32_t(
        std::trunc(column * f * (labelType_.width + labelType_.horizontalGap) + f * labelType_.leftMargin));
    const auto y = int32_t(
        std::trunc(row * f * (labelType_.height + labelType_.verticalGap) + f * labelType_.topMargin));
    *out = Rect{x, y, x + viewBlock.labelWidth, y + viewBlock.labelHeight};
}

void CLabelsDoc::DrawSheetPage(host::DrawContext& dc, int32_t horizontalRes, int32_t verticalRes,
                               int16_t page, int16_t mode, int32_t skip, int32_t startColumn,
                               int32_t startRow, int32_t from, int32_t to) {
    // Zoom is device dots over 72 points to the inch. The smaller resolution serves both
    // directions, so 600 by 300 gives 300/72 and the shapes keep their proportions.
    const auto m = int16_t(std::min(horizontalRes, verticalRes));
    DrawSheetPage(dc, SheetZoom{m, 72, -1}, page, mode, skip, startColumn, startRow, from, to);
}

void CLabelsDoc::DrawSheetPage(host::DrawContext& dc, const SheetZoom& zoom, int16_t page, int16_t mode,
                               int32_t skip, int32_t startColumn, int32_t startRow, int32_t from,
                               int32_t to) {
    const bool hasDatabase = CurrentDatabase() != nullptr;
    const int32_t across = viewBlock.across;
    const int32_t down = viewBlock.down;
    const int32_t pageCount = std::max<int32_t>(GetPageCount(), 1);
    const int16_t first = viewBlock.firstPageNumber;
    int32_t record = from;
    auto documentPage = int16_t(first + page - 1);
    // Printed pages past the document's last run through its pages again with later records. With
    // 2 document pages, pages 3 and 4 are the second round (k = 1) and page 5 starts the third (k
    // = 2).
    if (page > pageCount) {
        int32_t k = page / pageCount;
        const int32_t c = page % pageCount;
        // The cells used on each sheet. With 3 across, 10 down, start row 2 and start column 2, t
        // is 30 - 3 - 1 = 26; with no skip and from 1, the second round begins at record 27.
        const int32_t t = across * down - (startRow > 0 ? (startRow - 1) * across : 0) -
                          (startColumn > 0 ? startColumn - 1 : 0);
        if (c > 0) {
            documentPage = int16_t(first + c - 1);
        } else {
            documentPage = int16_t(first + pageCount - 1);
            --k;
        }
        record = t * k - skip + from;
    }
    // Leaves before BeginPagePrint, so there is no print mode to undo.
    if (hasDatabase && record > to)
        return;
    BeginPagePrint(mode, documentPage);
    currPage_->SetZoom(zoom.numerator, zoom.denominator, zoom.mode, true);
    bool done = false;
    for (int32_t r = 0; r < down && !done; ++r) {
        for (int32_t c = 0; c < across; ++c) {
            // The start cell counts from 1 and the loops from 0. Start row 2 and column 2 pass
            // over the first row and one more cell; cells passed over use up no record.
            if (r + 1 < startRow || (r + 1 == startRow && c + 1 < startColumn))
                continue;
            Rect cell;
            GetCellRect(&cell, c, r);
            if (hasDatabase) {
                // Records count from 1 and database rows from 0. The flag is needed because break
                // leaves only the inner loop.
                if (record > to || !GoToCurrentDatabaseRow(record - 1)) {
                    done = true;
                    break;
                }
                // Without a database the same counter runs over copies, so the sheet also ends
                // once to is passed.
                ++record;
            } else if (record++ > to) {
                done = true;
                break;
            }
            const Point offset{cell.left, cell.top};
            // The frames themselves are moved to the cell, so the opposite move after drawing must
            // be kept: without it the next cell's offset would add to this one.
            currPage_->OffsetAll(offset, true);
            // Merge fields read the record just made current.
            if (!currPage_->UpdateAlignLinks())
                currPage_->ReflowTextFrames();
            Rect clip = cell;
            // The cell goes through the zoom first and then loses the window origin: a left edge
            // of 500 with an origin of 100 clips at 400.
            DocToScreenRect(&clip);
            const Point origin = dc.windowOrigin();
            clip = Rect{clip.left - origin.x, clip.top - origin.y, clip.right - origin.x,
                        clip.bottom - origin.y};
            ClipToRect(dc, &clip);
            currPage_->DrawFrames(dc, false);
            currPage_->OffsetAll(offset, false);
            ClipToRect(dc, nullptr);
        }
    }
    EndPagePrint(mode);
}
