// The label document's operations on the frames of the shown page and on
// its pages: stacking order, groups, duplicates, inserting and deleting
// pages, and the Edit and Object menu commands that reach the tools.
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/group_frame.h"
#include "docmodel/page_table.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "host/cp1252.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int16_t kSelectionTool = 0;
// The view block's page flag.
constexpr int32_t kPageFlag = 0;

}  // namespace

// Keeps enabledControls_ as a list without duplicates: a control is appended when turned on and
// not yet listed, and erased when turned off and listed. ShowToolbarControl is called in either
// case, so repeating a state leaves the list alone but still reaches the toolbar.
void CLabelsDoc::EnableToolbarControl(int32_t control, bool on) {
    auto at = std::find(enabledControls_.begin(), enabledControls_.end(), control);
    if (on && at == enabledControls_.end())
        enabledControls_.push_back(control);
    else if (!on && at != enabledControls_.end())
        enabledControls_.erase(at);
    ShowToolbarControl(control, on);
}

bool CLabelsDoc::ToolbarControlEnabled(int32_t control) const {
    return std::find(enabledControls_.begin(), enabledControls_.end(), control) != enabledControls_.end();
}

// ---- stacking order ----

namespace {

// Gives the selection tool while it is the current tool, and null otherwise, so a command that
// acts on the selection drops out when another tool is in use. The pointer belongs to the
// document.
CSelectTool* CurrentPointer(CLabelsDoc* doc) {
    if (doc->currentTool != kSelectionTool)
        return nullptr;
    return dynamic_cast<CSelectTool*>(doc->Tool(kSelectionTool));
}

// Every selected frame marks what lies around it; the spread is redrawn
// and the held undo step dropped, since the order it knew is gone. A text
// box that moved in the stack runs around the frames now above it, not
// around those it left below, so it is laid out again as well.
void FinishReorder(CLabelsDoc* doc, CSelectTool* pointer) {
    // The caller must pass a non-null pointer and have finished every move first, because the
    // marking below works from the frames' new places in the stack.
    CCurrPage* page = doc->CurrPage();
    for (int32_t i = 0; i < pointer->SelectionCount(); ++i) {
        CFrame* frame = pointer->SelectedAt(i);
        const int16_t type = frame->GetType();
        // A text or notes box with ignoreRunaround set keeps its layout, since frames above it
        // don't push its lines aside.
        if ((type == kFrameText || type == kFrameNotes) && !frame->ident.ignoreRunaround)
            frame->MarkContentChanged(true);
        page->InvalidateAround(frame, true, true);
    }
    page->RedrawPage(PageRedraw::kMarks);
    doc->SetModifiedFlag();
    doc->SetUndoTool(nullptr);
}

}  // namespace

void CLabelsDoc::BringToFront() {
    CSelectTool* pointer = CurrentPointer(this);
    if (!pointer || pointer->SelectionCount() == 0)
        return;
    currPage_->ResetChangeState();
    // Walks the selection from its last frame to its first and puts each one level further below
    // the top. With three selected, frame 2 goes to level 0, frame 1 to level 1 and frame 0 to
    // level 2, so they end up adjacent with their order in the selection kept.
    const int32_t n = pointer->SelectionCount();
    for (int32_t k = 0; k < n; ++k) {
        CFrame* frame = pointer->SelectedAt(n - 1 - k);
        currPage_->MoveToLevelFromTop(frame, k);
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    }
    FinishReorder(this, pointer);
}

void CLabelsDoc::SendToBack() {
    CSelectTool* pointer = CurrentPointer(this);
    if (!pointer || pointer->SelectionCount() == 0)
        return;
    currPage_->ResetChangeState();
    // The mirror of BringToFront: the selection is walked from its first frame, and frame k goes
    // to index k counted from the bottom. With two selected, frame 0 lands at index 0 and frame 1
    // just above it, so their relative order holds.
    for (int32_t k = 0; k < pointer->SelectionCount(); ++k) {
        CFrame* frame = pointer->SelectedAt(k);
        currPage_->MoveToIndex(frame, k);
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    }
    FinishReorder(this, pointer);
}

void CLabelsDoc::ShuffleForward() {
    CSelectTool* pointer = CurrentPointer(this);
    if (!pointer || pointer->SelectionCount() == 0)
        return;
    currPage_->ResetChangeState();
    const int32_t n = pointer->SelectionCount();
    // Starts at the end of the selection, as BringToFront does, and hands MoveUpOne the number of
    // selected frames already dealt with. With two selected, frame 1 is moved with k = 0, then
    // frame 0 with k = 1.
    for (int32_t k = 0; k < n; ++k) {
        CFrame* frame = pointer->SelectedAt(n - 1 - k);
        currPage_->MoveUpOne(frame, k);
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    }
    FinishReorder(this, pointer);
}

// ---- groups ----

void CLabelsDoc::Group() {
    CSelectTool* pointer = CurrentPointer(this);
    if (!pointer || !pointer->CanGroup())
        return;
    if (currPage_->CanAddGroupFrame()) {
        if (CFrame* group = CreateFrame(kFrameGroup)) {
            // The handles come off while the selection is still the one they were drawn for. After
            // that the new group's id is pushed and the group frame joins the selection; its
            // bounds are worked out last, and then the handles are drawn anew.
            pointer->XorHandles(false);
            pointer->PushGroupId(group->ident.frameId);
            pointer->AddGroupFrame(group, false);
            if (auto* g = dynamic_cast<CGroupFrame*>(group))
                g->RecalcGroupBounds();
            pointer->DrawSelection(false);
        }
    }
    SetModifiedFlag();
    SetUndoTool(nullptr);
}

void CLabelsDoc::Ungroup() {
    CSelectTool* pointer = CurrentPointer(this);
    if (!pointer || !pointer->CanUngroup())
        return;
    // The group frame is fetched before the pointer ungroups, since the selection may not list it
    // afterwards. The frame itself is deleted after its members have been released. One call
    // dissolves the first selected group.
    CFrame* group = pointer->GroupAt(0);
    pointer->XorHandles(false);
    pointer->Ungroup();
    DeleteFrame(group);
    pointer->DrawSelection(false);
    SetUndoTool(nullptr);
}

// ---- duplicates ----

void CLabelsDoc::Duplicate(int16_t dx, int16_t dy, int16_t copies) {
    // Asks for the selection tool by number without testing currentTool, unlike the reordering
    // commands, so a selection it still holds can be duplicated while another tool is current.
    CSelectTool* pointer = dynamic_cast<CSelectTool*>(Tool(kSelectionTool));
    if (!pointer || pointer->SelectionCount() == 0)
        return;
    // The originals are noted down first, because DeselectAll and then DuplicateFrames replace the
    // selection they were read from.
    std::vector<CFrame*> sources;
    for (int32_t i = 0; i < pointer->SelectionCount(); ++i)
        sources.push_back(pointer->SelectedAt(i));
    pointer->DeselectAll(true);
    // Each round copies the originals again, not the previous copies, so the offset is multiplied:
    // with dx = 10 and copies = 3 the copies stand 10, 20 and 30 away. DuplicateFrames clears the
    // selection as it starts, so the last round's copies are the ones left selected.
    for (int16_t n = 1; n <= copies; ++n)
        DuplicateFrames(int16_t(n * dx), int16_t(n * dy), sources.data(), int16_t(sources.size()));
    pointer->DrawSelection(false);
    currPage_->RedrawPage(PageRedraw::kMarks);
}

// Copies the given frames onto the shown page, selects the copies and moves them as one. The
// frames array is read but not kept, and the source frames stay where they are.
void CLabelsDoc::DuplicateFrames(int16_t dx, int16_t dy, CFrame* const* frames, int16_t count) {
    CSelectTool* pointer = dynamic_cast<CSelectTool*>(Tool(kSelectionTool));
    if (!pointer)
        return;
    pointer->DeselectAll(false);
    for (int16_t i = 0; i < count; ++i) {
        // When the page has no room or a frame can't be created, the loop stops; copies made up to
        // then stay and are still regrouped and moved below.
        if (!currPage_->CanAddFrame())
            break;
        CFrame* copy = CreateFrame(frames[i]->GetType());
        if (!copy)
            break;
        frames[i]->CopyTo(copy);
        pointer->ToggleFrame(copy, false);
    }
    // Groups are rebuilt once all copies are selected, because a copied group's members may come
    // later in the list than the group itself.
    pointer->RegroupAfterPaste();
    Point move{dx, dy};
    // OffsetInto gets the move by pointer and may change it, so OffsetAll has to use the value it
    // leaves. All copies shift by that one amount and keep their distances.
    pointer->OffsetInto(&move, 0, true);
    pointer->OffsetAll(move, 0, true);
    pointer->RecalcAll(true);
    SetUndoTool(nullptr);
}

// ---- pages ----

int16_t CLabelsDoc::InsertPages(int16_t after, int16_t count, int16_t kind, int16_t flag) {
    const int16_t current = GetCurrentPage();
    const bool pageFlag = viewBlock.flags[kPageFlag] != 0;
    // Edits are committed in just those cases where the current page is set again below, and
    // before the page table changes under them.
    if (pageFlag || after < current)
        CommitToolEdits();
    const auto result = int16_t(pageTable_->InsertPages(after, count, kind, flag));
    // Pages put in ahead of the shown one push its number up: with page 3 shown, inserting 2 pages
    // after page 1 makes it page 5. Otherwise its number holds, and it is set again if the page
    // flag is on.
    if (after < current) {
        SetCurrentPage(int16_t(current + count), true);
        RefreshLabelView();
    } else if (pageFlag) {
        SetCurrentPage(current, true);
        RefreshLabelView();
    }
    UpdatePageBar();
    if (currentTool == kTextToolId)
        if (auto* text = dynamic_cast<CTextTool*>(Tool(kTextToolId)))
            text->ResumeEditing();
    return result;
}

void CLabelsDoc::DeletePages(int16_t first, int16_t last) {
    const int16_t low = viewBlock.firstPageNumber;
    // With no pages, high is low - 1, so the range test below turns every first away. A last
    // beyond the end is pulled back to high: with pages 1 to 5, deleting 4 to 9 deletes 4 and 5.
    const auto high = int16_t(low + GetPageCount() - 1);
    if (first < low || first > high)
        return;
    last = std::clamp(last, low, high);
    if (first == -1 || last == -1 || last < first)
        return;
    int16_t remembered = GetCurrentPage();
    // The pages' frames go for good, and the page shown afterwards may be
    // another: a held step would undo nothing or bring a frame back there.
    SetUndoTool(nullptr);
    CommitToolEdits();
    // The view block's page flag is held at 0 while the loop steps through the doomed pages, and
    // is put back before the page table changes.
    const uint8_t savedFlag = viewBlock.flags[kPageFlag];
    viewBlock.flags[kPageFlag] = 0;
    for (int16_t p = first; p <= last; ++p) {
        SetCurrentPage(p, false);
        // Groups go before the frames that remain. Both loops run from the end, so a deletion
        // doesn't shift the indexes still to be visited.
        for (int32_t i = currPage_->GroupCount() - 1; i >= 0; --i)
            DeleteFrame(currPage_->GroupAt(i));
        for (int32_t i = currPage_->FrameCount() - 1; i >= 0; --i)
            DeleteFrame(currPage_->FrameAt(i));
        CommitToolEdits();
    }
    viewBlock.flags[kPageFlag] = savedFlag;
    pageTable_->RemovePages(first, last);
    // The document keeps at least one page: if the range covered them all, a fresh one is inserted
    // with the same kind and flag that OnInsertPage uses.
    if (GetPageCount() == 0)
        pageTable_->InsertPages(-1, 1, -2, 0);
    // The page shown before is kept by number where that number still exists. With pages 1 to 5,
    // page 5 shown and 4 to 5 deleted, newHigh is 3 and page 3 is shown.
    const auto newHigh = int16_t(low + GetPageCount() - 1);
    remembered = std::clamp(remembered, low, newHigh);
    // Must come before SetCurrentPage: after the removal the same number can stand for a different
    // page.
    currPage_->ForgetPageNumbers();
    SetCurrentPage(remembered, true);
    RefreshLabelView();
    UpdatePageBar();
    SetModifiedFlag();
}

// ---- commands ----

bool CLabelsDoc::OnFrameCommand(int id) {
    CDrawTool* tool = Tool(currentTool);
    switch (id) {
    case cmd::Undo:
        // Undo goes to the tool that holds the step, which need not be the current one.
        if (CDrawTool* holder = UndoTool())
            holder->Undo();
        return true;
    case cmd::Clear:
        if (tool && tool->CanEdit(kEditClear))
            tool->DoEdit(kEditClear);
        return true;
    case cmd::Delete: DeleteSelected(); return true;
    case cmd::SelectAll:
        if (tool && tool->CanEdit(kEditSelectAll))
            tool->DoEdit(kEditSelectAll);
        return true;
    case cmd::Duplicate: Duplicate(10, 10, 1); return true;
    case cmd::Group: Group(); return true;
    case cmd::Ungroup: Ungroup(); return true;
    case cmd::BringToFront: BringToFront(); return true;
    case cmd::SendToBack: SendToBack(); return true;
    case cmd::ShuffleForward: ShuffleForward(); return true;
    case cmd::MakeBarcode:
        if (CSelectTool* pointer = CurrentPointer(this); pointer && pointer->SelectionCount() > 0)
            pointer->ToggleBarcodeFlag();
        return true;
    default: return false;
    }
}

bool CLabelsDoc::OnUpdateFrameCommand(int id, host::CommandState& state) {
    CDrawTool* tool = Tool(currentTool);
    CSelectTool* pointer = CurrentPointer(this);
    const bool selected = pointer && pointer->SelectionCount() > 0;
    switch (id) {
    case cmd::Undo: {
        char text[255] = {};
        // The item is enabled when the tool holding a step can name it. If not, the current tool
        // may still fill in the wording, but the item stays disabled.
        const bool can = UndoTool() && UndoTool()->GetUndoText(text);
        if (!can && tool)
            tool->GetUndoText(text);
        state.SetText(host::FromCp1252(text) + QStringLiteral("\tCtrl+Z"));
        state.Enable(can);
        return true;
    }
    case cmd::Clear: state.Enable(tool && tool->CanEdit(kEditClear)); return true;
    case cmd::Delete: state.Enable(selected); return true;
    case cmd::SelectAll: state.Enable(tool && tool->CanEdit(kEditSelectAll)); return true;
    case cmd::Duplicate:
    case cmd::BringToFront:
    case cmd::SendToBack:
    case cmd::ShuffleForward: state.Enable(selected); return true;
    case cmd::Group: state.Enable(pointer && pointer->CanGroup()); return true;
    case cmd::Ungroup: state.Enable(pointer && pointer->CanUngroup()); return true;
    case cmd::MakeBarcode: {
        // Only frames that carry coded data can print as a barcode.
        const int16_t kind = selected ? pointer->GetFrameKind() : int16_t(0);
        state.Enable(kind >= kFrameBarcode && kind <= kFrameField);
        state.SetCheck(pointer && pointer->AllAreBarcodes() ? 1 : 0);
        return true;
    }
    default: return false;
    }
}
