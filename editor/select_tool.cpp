/*
 * Keeps the selected frames, and the group frames selected with them, in two fixed arrays with a
 * count beside each, and applies mouse, keyboard, menu and toolbar actions to them. The frame
 * array follows the page's z-order, and entries past a count are left over from earlier
 * selections. A press is sorted out in OnMouseDown, which changes the selection and hands the drag
 * to a tracker; the tracker's result then decides the redraw and the undo step. Handles are drawn
 * by toggling, so a change to frames or selection stands between a pair of XorHandles calls and
 * ends with the redraw. Undo snapshots hold frame ids, while the earlier state sits in the frames
 * themselves. The rotate tool at the end reuses the selection and replaces the press and tracker
 * handling.
 */
#include "editor/select_tool.h"

#include "dbengine/field_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_entry.h"
#include "docmodel/frame_table.h"
#include "docmodel/group_frame.h"
#include "docmodel/picture_frame.h"
#include "editor/clipboard_wnd.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/line_end_tracker.h"
#include "editor/tool_trackers.h"
#include "host/input.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/little_endian.h"
#include "platform/draw_routines.h"
#include "platform/input_state.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kTextTool = 1;
constexpr int32_t kRotateTool = 9;
// Tracker kinds: CreateTracker is asked for one of them, except kOwnTrackerKind, which marks the
// tracker a frame makes for its own handles. OnMouseDown reads the kind back after the drag to
// choose what follows.
constexpr int16_t kMarqueeKind = 1;
constexpr int16_t kOwnTrackerKind = 2;
constexpr int16_t kMoveKind = 3;
constexpr int16_t kScrollKind = 6;
constexpr int32_t kMessageDeleteSeveral = 11;
// SetDatabaseField turns a picked list index into a field id with this kind; GetFrameAttributes
// goes from id to index with the toolbar kind below, so the two indices belong to different lists.
constexpr int32_t kFieldListKind = 3;
constexpr int32_t kToolbarFieldListKind = 2;
constexpr int32_t kBarcodeControl = 131;
constexpr int32_t kAddressControl = 134;
// The delete step: frame id, z-order index, type, entry state, chain links.
constexpr int32_t kDeleteSnapshotSize = 16;

// Ids lie four bytes apart in little-endian order and are cut down to the 16 bits a frame id has.
// There is no range check: i must stay below the handle's size divided by 4, as the loop in Undo
// sees to.
uint16_t SnapshotId(MemHandle h, int32_t i) {
    return uint16_t(GetLE32(static_cast<const uint8_t*>(h->data) + i * 4));
}

// A range test on the type numbers, so it depends on their order: a type numbered between
// kFrameBarcode and kFrameField counts too.
bool IsBarcodeKind(int16_t type) { return type >= kFrameBarcode && type <= kFrameField; }

}  // namespace

CSelectTool::CSelectTool(CLabelsDoc* document) : CDrawTool(document) {
    bounds_.penWidth = 1;
    bounds_.style = 1;
}

CSelectTool::~CSelectTool() = default;

// ---- selection ----

int16_t CSelectTool::GetFrameKind() const {
    // Returns 0 both for an empty selection and for mixed types, so callers can take a nonzero
    // result as the type of every selected frame.
    if (selectionCount_ == 0)
        return 0;
    const int16_t type = selection_[0]->GetType();
    for (int32_t i = 1; i < selectionCount_; ++i)
        if (selection_[size_t(i)]->GetType() != type)
            return 0;
    return type;
}

// Searches just the counted part of the array. What lies behind the count may be frames of an
// earlier selection and must not match.
bool CSelectTool::IsSelected(const CFrame* frame) const {
    return std::find(selection_.begin(), selection_.begin() + selectionCount_, frame) !=
           selection_.begin() + selectionCount_;
}

// Ends the selection by setting both counts to 0; the pointers stay in the arrays, which Activate
// of the next tool relies on. With redraw false nothing is drawn, so any handles on screen are the
// caller's concern.
void CSelectTool::DeselectAll(bool redraw) {
    host::DrawContext& dc = document_->DrawingContext();
    if (redraw) {
        // The handles have to come off while the counts still stand, since XorHandles returns at
        // once for a count of 0.
        XorHandles(false);
        CCurrPage::StackHold hold(*document_->CurrPage());
        for (int32_t i = 0; i < selectionCount_; ++i)
            selection_[size_t(i)]->DrawEdge(dc, false, false, true);
    }
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetSelected(false);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->SetSelected(false);
    selectionCount_ = 0;
    groupCount_ = 0;
}

// Takes the frame out of both lists by comparing pointers, without calling into it and without
// drawing. std::remove keeps the others in their order, so the z-order of the lists survives; a
// frame in neither list changes nothing.
void CSelectTool::ForgetFrame(const CFrame* frame) {
    const auto drop = [frame](std::array<CFrame*, kMaxSelection>& list, int16_t& count) {
        const auto end = std::remove(list.begin(), list.begin() + count, frame);
        count = int16_t(end - list.begin());
    };
    drop(selection_, selectionCount_);
    drop(groups_, groupCount_);
}

// Draws the edges as selected and then toggles the handles, so it must be called while the handles
// are down. That is why callers with a selection on screen run XorHandles or DeselectAll(true)
// first.
void CSelectTool::DrawSelection(bool skipInPreview) {
    if (selectionCount_ == 0 || (skipInPreview && document_->previewing))
        return;
    host::DrawContext& dc = document_->DrawingContext();
    {
        CCurrPage::StackHold hold(*document_->CurrPage());
        for (int32_t i = 0; i < selectionCount_; ++i)
            selection_[size_t(i)]->DrawEdge(dc, true, false, true);
        for (int32_t i = 0; i < groupCount_; ++i)
            groups_[size_t(i)]->DrawEdge(dc, true, false, true);
    }
    XorHandles(false);
}

// Toggles the handles: one call puts them up, the next takes them down. Callers use it in pairs,
// once before a change while the frames are still in their old place and once after it. An
// unpaired call leaves handles behind or missing. Group handles depend on selectionCount_ as well
// and are skipped when no frame is selected.
void CSelectTool::XorHandles(bool skipInPreview) {
    if (selectionCount_ == 0 || !showHandles_ || (skipInPreview && document_->previewing))
        return;
    host::DrawContext& dc = document_->DrawingContext();
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->DrawHandles(dc, false);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->DrawHandles(dc, false);
    if (CLabelsView* view = document_->View())
        view->update();
}

// Draws the drag outline so that a second call with nothing changed in between takes it away
// again. A live outline draws every frame's body, several frames otherwise share one box made from
// bounds_, and a single frame draws its own outline. For the shared box bounds_ must be current,
// which BeginTrackAll sees to.
void CSelectTool::XorOutline(bool live) {
    if (!showHandles_ || selectionCount_ == 0)
        return;
    host::DrawContext& dc = document_->DrawingContext();
    CRop2Saver rop(dc);
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    // With this mix mode, drawing the same shape twice restores the pixels beneath, so no
    // background has to be saved.
    rop.Set(int32_t(host::MixMode::NotXorPen));
    pen.Set(0, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    brush.Set(0, 0, 0, kBrushHollow);
    if (live) {
        for (int32_t i = 0; i < selectionCount_; ++i)
            selection_[size_t(i)]->DrawBody(dc);
    } else if (selectionCount_ > 1) {
        // Works on a copy, so the scaling to the zoom does not reach bounds_, which stays in page
        // units.
        FrameGeometry g = bounds_;
        int16_t num = 1, den = 1, mode = 0;
        document_->CurrPage()->GetZoom(&num, &den, &mode);
        ScaleGeometry(&g, num, den);
        // Set after the scaling, so the box keeps a line one wide at whatever zoom.
        g.penWidth = 1;
        DrawGeometryOutline(dc, g);
    } else {
        selection_[0]->DrawTrackOutline(dc);
    }
    if (CLabelsView* view = document_->View())
        view->update();
}

// Selects a frame together with all the others in its outermost group. GetGroupId(-1) gives the
// group id pushed last, and 0 means the frame is in no group. With redraw true a selected frame is
// taken off again; with redraw false frames are only added.
void CSelectTool::SelectFrameOrGroup(CFrame* frame, bool redraw) {
    if (!frame)
        return;
    const int32_t groupId = frame->GetGroupId(-1);
    if (groupId == 0) {
        ToggleFrame(frame, redraw);
        return;
    }
    CCurrPage* page = document_->CurrPage();
    // Settled before the loop, because ToggleFrame changes what IsSelected answers. The group
    // frame has to go the same way as its members.
    const bool removing = redraw && IsSelected(frame);
    if (CFrame* group = page->FindGroupFrame(groupId))
        AddGroupFrame(group, removing);
    for (int32_t i = 0; i < page->FrameCount(); ++i) {
        CFrame* member = page->FrameAt(i);
        if (member->GetGroupId(-1) == groupId)
            ToggleFrame(member, redraw);
    }
}

// Adds a frame at its place in the z-order, or takes a selected one off if redraw is true. With
// frames at z 2 and 7 selected, a frame at z 5 goes to index 1 and the one at 7 moves up to index
// 2.
void CSelectTool::ToggleFrame(CFrame* frame, bool redraw) {
    if (!frame)
        return;
    auto end = selection_.begin() + selectionCount_;
    auto found = std::find(selection_.begin(), end, frame);
    if (found != end) {
        // Without redraw a selected frame stays as it is. The marquee and select-all reach a group
        // once through every member, and toggling would switch the group off again at the second
        // one.
        if (!redraw)
            return;
        frame->SetSelected(false);
        frame->DrawEdge(document_->DrawingContext(), false, false, true);
        std::copy(found + 1, end, found);
        --selectionCount_;
    } else {
        // A full selection takes no more frames and reports nothing. The check also guards the
        // shift below, which writes one entry past the count, so maxSelection_ must not exceed the
        // size of the array.
        if (selectionCount_ >= maxSelection_)
            return;
        CCurrPage* page = document_->CurrPage();
        const int32_t z = page->IndexOfFrame(frame);
        int32_t at = 0;
        while (at < selectionCount_ && page->IndexOfFrame(selection_[size_t(at)]) < z)
            ++at;
        std::copy_backward(selection_.begin() + at, end, end + 1);
        selection_[size_t(at)] = frame;
        // The first frame put into an empty selection becomes the one AlignFrames lines the others
        // up with. It is kept as a pointer, because its index shifts as frames are added below it.
        if (selectionCount_ == 0)
            anchorFrame_ = frame;
        ++selectionCount_;
        // Unlike anchorFrame_, this follows the frame added last, and GetCommonAttributes starts
        // from that frame's values. Taking a frame off does not adjust it; the reader limits it to
        // the count.
        anchorIndex_ = int16_t(at);
        frame->SetSelected(true);
    }
    // Callers that add frames silently publish once themselves when the whole selection is made.
    if (redraw) {
        PublishFrameAttributes();
        PublishTextAttributes();
    }
}

// Keeps groups_ in the page's group order, as ToggleFrame does for frames, but the caller says
// whether to add or remove. Adding a group that is already there does nothing, so it may be called
// once per member.
void CSelectTool::AddGroupFrame(CFrame* group, bool remove) {
    auto end = groups_.begin() + groupCount_;
    auto found = std::find(groups_.begin(), end, group);
    if (remove) {
        if (found == end)
            return;
        group->SetSelected(false);
        std::copy(found + 1, end, found);
        --groupCount_;
        return;
    }
    if (found != end || groupCount_ >= maxSelection_)
        return;
    CCurrPage* page = document_->CurrPage();
    const int32_t z = page->IndexOfGroupFrame(group);
    int32_t at = 0;
    while (at < groupCount_ && page->IndexOfGroupFrame(groups_[size_t(at)]) < z)
        ++at;
    std::copy_backward(groups_.begin() + at, end, end + 1);
    groups_[size_t(at)] = group;
    ++groupCount_;
    group->SetSelected(true);
}

// Finds the selected frame with a handle at the point. Handle numbers start above 0, and 0 stands
// for a miss. The search runs up the z-order, so where handles overlap the lowest frame gets the
// press.
CFrame* CSelectTool::HitHandle(const Point& point, int32_t* handle) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        if (int32_t n = selection_[size_t(i)]->HitHandle(point); n != 0) {
            *handle = n;
            return selection_[size_t(i)];
        }
    *handle = 0;
    return nullptr;
}

CFrame* CSelectTool::HitSelected(const Point& point) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        if (selection_[size_t(i)]->HitTest(point))
            return selection_[size_t(i)];
    return nullptr;
}

// Finds the topmost frame at the point that is not selected yet, or null if there is none.
CFrame* CSelectTool::NextFrameAt(const Point& point) {
    CCurrPage* page = document_->CurrPage();
    CFrame* frame = page->FrameAtPoint(point, 0);
    while (frame && IsSelected(frame)) {
        // The number of frames from the top down to and including this one, so the next search
        // starts beneath it. With 5 frames and a hit at index 4, skip is 5 - 4 = 1 and the search
        // goes on at index 3.
        const int32_t skip = page->FrameCount() - page->IndexOfFrame(frame);
        frame = page->FrameAtPoint(point, skip);
    }
    return frame;
}

// One frame is enough to hold back the whole selection. When rotating, a frame that cannot be
// rotated counts like a locked one. An empty selection gives false.
bool CSelectTool::AnyLocked(bool rotating) const {
    for (int32_t i = 0; i < selectionCount_; ++i) {
        const CFrame* frame = selection_[size_t(i)];
        if (frame->IsLocked() || (rotating && !frame->IsRotatable()))
            return true;
    }
    return false;
}

// Sets bounds_ to the upright box around all selected frames; its angle is 0 even if the frames
// are turned. The first frame's rectangle starts the union, so the empty starting rectangle has no
// part in the result. Group frames are not asked.
void CSelectTool::CalcBounds() {
    Rect all{};
    for (int32_t i = 0; i < selectionCount_; ++i) {
        Rect r;
        selection_[size_t(i)]->GetBoundsRect(&r, false, 0);
        if (i == 0)
            all = r;
        else
            UnionRects(all, r, &all);
    }
    RectToGeometry(all, &bounds_);
    bounds_.angle = 0;
    bounds_.penWidth = 1;
    bounds_.style = 1;
}

// Grouping needs at least two frames that do not already form exactly one group. With one group
// selected it takes a frame from outside it: a group of three alone gives false, the same group
// plus a loose frame gives true.
bool CSelectTool::CanGroup() const {
    if (selectionCount_ < 2)
        return false;
    if (groupCount_ != 1)
        return true;
    const int32_t id = groups_[0]->ident.frameId;
    for (int32_t i = 0; i < selectionCount_; ++i)
        if (selection_[size_t(i)]->GetGroupId(-1) != id)
            return true;
    return false;
}

// True when the selection is exactly one group. The count is tested here as well, since CanGroup
// is also false for fewer than two frames and would otherwise let those through.
bool CSelectTool::CanUngroup() const { return selectionCount_ >= 2 && groupCount_ == 1 && !CanGroup(); }

// Puts a new outermost group around the selected frames. The groups selected so far are inner ones
// from now on and leave groups_; the frame of the new group is not added here.
void CSelectTool::PushGroupId(int32_t groupId) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->PushGroupId(groupId);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->SetSelected(false);
    groupCount_ = 0;
}

// Takes off the outermost group level. Frames that were nested deeper now show the next group
// through GetGroupId(-1), and that group becomes the selected one. The frame of the dissolved
// group leaves groups_ but is not deleted here.
void CSelectTool::Ungroup() {
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->PopGroupId();
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->SetSelected(false);
    groupCount_ = 0;
    CCurrPage* page = document_->CurrPage();
    for (int32_t i = 0; i < selectionCount_; ++i)
        if (int32_t outer = selection_[size_t(i)]->GetGroupId(-1); outer != 0)
            if (CFrame* group = page->FindGroupFrame(outer)) {
                if (auto* g = dynamic_cast<CGroupFrame*>(group))
                    g->RecalcGroupBounds();
                // Members of the same inner group each arrive here, but AddGroupFrame lists the
                // group once.
                AddGroupFrame(group, false);
            }
}

void CSelectTool::SetDrawEnabled(bool flag) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetDrawEnabled(flag);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->SetDrawEnabled(flag);
}

// Passes one move through all selected frames, and each may adjust it against the document's
// rectangle. The caller then gives the result to OffsetAll, so all frames shift by the same amount
// and keep their arrangement.
void CSelectTool::OffsetInto(Point* move, int32_t mode, bool force) {
    Rect area;
    GetDocumentRect(&area);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->GetOffsetInto(move, area, mode, force);
}

// Applies a move as given, without checking it against the document; OffsetInto has to come first
// if the frames are to be kept inside.
void CSelectTool::OffsetAll(const Point& move, int32_t mode, bool force) {
    for (int32_t i = 0; i < selectionCount_; ++i) {
        selection_[size_t(i)]->Offset(move, mode, force);
        // A frame moved on its own no longer stands where an alignment put it, so its links go.
        // AlignFrames calls Offset directly and sets the links afterwards.
        selection_[size_t(i)]->DropAlignLinks();
    }
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->Offset(move, mode, force);
    if (mode == 0)
        RecalcSelectedGroups();
    // Moved along rather than computed anew, so the box drawn by XorOutline keeps up during a
    // drag.
    bounds_.x = int16_t(bounds_.x + move.x);
    bounds_.y = int16_t(bounds_.y + move.y);
}

// Recalculates the bounds of every group the selected frames belong to, at all nesting depths,
// including inner groups that are not in groups_. The ids already handled are remembered, so ten
// frames of one group cause one recalculation and not ten.
void CSelectTool::RecalcSelectedGroups() {
    CCurrPage* page = document_->CurrPage();
    std::vector<int32_t> done;
    for (int32_t i = 0; i < selectionCount_; ++i)
        for (int32_t depth = 0; depth < selection_[size_t(i)]->GroupDepth(); ++depth) {
            const int32_t id = selection_[size_t(i)]->GetGroupId(depth);
            if (std::find(done.begin(), done.end(), id) != done.end())
                continue;
            done.push_back(id);
            if (auto* group = dynamic_cast<CGroupFrame*>(page->FindGroupFrame(id)))
                group->RecalcGroupBounds();
        }
}

void CSelectTool::RecalcAll(bool flag) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->Recalc(flag);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->Recalc(flag);
}

// Computes bounds_ before the frames start tracking, because the outline and the moves of the drag
// build on it.
void CSelectTool::BeginTrackAll(bool flag) {
    CalcBounds();
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->BeginTrack(flag);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->BeginTrack(flag);
}

// The frames and groups finish first; the group bounds and then bounds_ are taken from the places
// where the frames ended up.
void CSelectTool::EndTrackAll(bool flag) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->EndTrack(flag);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->EndTrack(flag);
    RecalcSelectedGroups();
    CalcBounds();
}

void CSelectTool::SetGhost(bool flag) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetGhost(flag);
}

// The closing part of a change: every selected frame gets a new change step and its content mark,
// and then the page is drawn once for all of them. Call it after the handles are back up. Group
// frames are not marked here.
void CSelectTool::MarkChangedAndRedraw(ChangeStep step, FrameContent content) {
    for (int32_t i = 0; i < selectionCount_; ++i) {
        selection_[size_t(i)]->BeginChange(step, RegionState::kStale);
        selection_[size_t(i)]->MarkContentChanged(content == FrameContent::kChanged);
    }
    RedrawPage(PageRedraw::kMarks);
}

void CSelectTool::RecalcGroupFrames() { document_->CurrPage()->RecalcGroups(); }

// ---- activation ----

void CSelectTool::Activate(CDrawTool* previous, int32_t flag) {
    CDrawTool::Activate(previous, flag);
    // Starts from an empty list without drawing. The selection to show is taken from the previous
    // tool below.
    DeselectAll(false);
    if (previous) {
        const int16_t id = previous->GetToolId();
        // These tools leave one frame behind, known by its id. It is looked up again and must
        // still be loaded and on the current page before it is selected.
        if ((id >= 1 && id <= 8) || (id >= 12 && id <= 16)) {
            if (CFrame* frame = document_->FrameTable()->GetLoadedFrame(previous->RememberedFrameId());
                frame && document_->CurrPage()->IndexOfFrame(frame) >= 0)
                SelectFrameOrGroup(frame, false);
        } else if (id == kRotateTool) {
            // The rotate tool is already deactivated, so its live count is 0. Its saved count
            // tells how many entries at the start of selection_ are still meant. The way from this
            // tool to the rotate tool is handled in CRotateTool::Activate.
            if (auto* other = dynamic_cast<CSelectTool*>(previous))
                for (int32_t i = 0; i < other->savedCount_; ++i)
                    SelectFrameOrGroup(other->selection_[size_t(i)], false);
        }
    }
    DrawSelection(false);
    PublishFrameAttributes();
}

void CSelectTool::Deactivate() {
    // Saved before DeselectAll sets the counts to 0; the next tool reads the list by savedCount_.
    savedCount_ = selectionCount_;
    savedGroupCount_ = groupCount_;
    anchorFrame_ = nullptr;
    // The list itself stays for the next tool; only the marks go.
    DeselectAll(true);
    document_->EnableToolbarControl(kBarcodeControl, false);
    frame_ = nullptr;
}

// Also clears the saved counts after deactivating, so a tool activated later finds no selection to
// take over.
void CSelectTool::CommitEdit() {
    Deactivate();
    savedCount_ = 0;
    savedGroupCount_ = 0;
    anchorFrame_ = nullptr;
}

// ---- mouse ----

bool CSelectTool::OnMouseDown(const ToolMouseEvent& event) {
    const Point p{event.x, event.y};
    CCurrPage* page = document_->CurrPage();
    // A double click starts no drag. A single text frame goes over to the text tool; any other
    // selection opens the info dialog for its lowest frame in the z-order.
    if (GetClickCount() == 2) {
        if (selectionCount_ == 1 && selection_[0]->GetType() == kFrameText) {
            document_->SelectTool(kTextTool, 0);
            return true;
        }
        if (selectionCount_ > 0)
            document_->ShowFrameInfoDialog(selection_[0], event.shift, event.ctrl);
        return false;
    }
    std::unique_ptr<CTracker> tracker;
    // Checked before any hit test, so the view can be scrolled from wherever the pointer is, also
    // from on top of a frame.
    if (event.ctrl && event.alt) {
        tracker = CreateTracker(kScrollKind);
    } else {
        int32_t handle = 0;
        // Handles come before frame bodies, so a handle can be grabbed even where another frame
        // covers it.
        CFrame* handled = HitHandle(p, &handle);
        if (event.shift) {
            if (handled) {
                XorHandles(false);
                tracker = handled->CreateTracker(this, handle);
            } else {
                // With shift, a press beside the handles switches the frame or its group on or off
                // and ends there; no drag follows.
                CFrame* frame = page->FrameAtPoint(p, 0);
                if (!frame)
                    return false;
                // The handles come off for the old list, the list changes, and DrawSelection puts
                // them up for the new one. In the other order, handles of a removed frame would
                // stay on screen.
                XorHandles(false);
                SelectFrameOrGroup(frame, true);
                DrawSelection(false);
                PublishFrameAttributes();
                return false;
            }
        } else if (handled) {
            XorHandles(false);
            tracker = handled->CreateTracker(this, handle);
        } else if (CFrame* hit = HitSelected(p)) {
            // Alt on a single selected frame drags the content inside the frame while the frame
            // itself stays in place.
            if (selectionCount_ == 1 && event.alt) {
                XorHandles(false);
                // A press that moved nothing leaves the held step as it was:
                // the picture's saved state is not of this press.
                if (hit->TrackContentDrag(p)) {
                    SaveUndo(kUndoMovePicture);
                    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
                    PublishFrameAttributes();
                    return true;
                }
                // The redraw put the handles up again; a still press leaves them as they were.
                XorHandles(false);
                return false;
            }
            if (event.ctrl) {
                // Ctrl reaches a frame hidden under the selected ones. It joins the selection
                // instead of replacing it; if no further frame lies there, the selection stays and
                // the move starts with it.
                if (CFrame* next = NextFrameAt(p)) {
                    XorHandles(false);
                    SelectFrameOrGroup(next, true);
                    DrawSelection(false);
                }
            } else if (CFrame* top = page->FrameAtPoint(p, 0); top && !IsSelected(top)) {
                // An unselected frame lying over the selected one gets the press. If the topmost
                // frame is selected itself, the selection is kept, which lets several frames be
                // dragged together.
                DeselectAll(true);
                SelectFrameOrGroup(top, true);
                DrawSelection(false);
            }
            tracker = CreateTracker(kMoveKind);
        } else if (CFrame* top = page->FrameAtPoint(p, 0)) {
            DeselectAll(true);
            SelectFrameOrGroup(top, true);
            DrawSelection(false);
            tracker = CreateTracker(kMoveKind);
        } else {
            int32_t slot = 0, guide = 0;
            // Near a guide, a press held still picks up the guide, while one that moves at once
            // falls through to the marquee.
            if (page->FindGuideNear(p, &slot, &guide, 0, 3) && IsMouseStill(30)) {
                DeselectAll(true);
                page->PickGuide(p);
                return true;
            }
            DeselectAll(true);
            tracker = CreateTracker(kMarqueeKind);
            PublishTextAttributes();
        }
    }
    // No tracker was made, for instance because a selected frame is locked. The selection may
    // still have changed on the way here, so it is published all the same.
    if (!tracker) {
        PublishFrameAttributes();
        return false;
    }
    // Runs the whole drag and returns when it is over, so the kind and result read below are
    // final.
    tracker->Track(p);
    const int16_t kind = tracker->Kind();
    // A frame's own tracker took the handles down; they go up where the
    // frame is now before a redraw, which expects them up.
    if (kind == kOwnTrackerKind)
        XorHandles(tracker->Result() != 0);
    if (kind == kMarqueeKind) {
        // For this tool CreateFrame makes nothing: it selects the frames the marquee touches.
        CreateFrame(tracker->ResultRect());
    } else if (tracker->Result() == kTrackScrolled) {
        RefreshView();
    } else if (tracker->Result() == kTrackMoved) {
        RedrawPage(PageRedraw::kMarks);
    }
    if (tracker->Result() != 0 && kind == kOwnTrackerKind) {
        // The other selected frames took no part: what they saved last is
        // not the state before this drag.
        CFrame* resized = tracker->Frame();
        SaveUndoOf(kUndoResize, &resized, resized ? 1 : 0);
    } else if (tracker->Result() != 0 && kind == kMoveKind) {
        // Saved after the drag, which works because the snapshot lists ids only and Undo swaps
        // each frame with its own previous state.
        SaveUndo(kUndoMove);
    }
    tracker.reset();
    PublishFrameAttributes();
    return true;
}

// Replaces the selection with the frames that share an area with the marquee and returns null,
// since no frame is created.
CFrame* CSelectTool::CreateFrame(const Rect& screenRect) {
    Rect marquee = screenRect;
    // A marquee may be pulled in any direction; the corners are put in order before it is
    // compared.
    OrderRect(&marquee);
    DeselectAll(true);
    CCurrPage* page = document_->CurrPage();
    for (int32_t i = 0; i < page->FrameCount(); ++i) {
        CFrame* frame = page->FrameAt(i);
        if (!frame->ident.selectable)
            continue;
        Rect r;
        frame->GetBoundsRect(&r, true, 0);
        // A level or upright line can have bounds with no width or height, which share no area
        // with anything. One unit is added: an upright line with left and right at 50 is tested as
        // 50 to 51.
        if (r.right == r.left)
            ++r.right;
        if (r.bottom == r.top)
            ++r.bottom;
        // Only a shared area counts: a click, an empty marquee, on a free spot
        // inside a frame's bounds, such as beside a turned line, selects nothing.
        Rect common;
        // One touched member brings in its whole group. Passing false keeps later members of that
        // group from toggling it off again.
        if (IntersectRects(r, marquee, &common))
            SelectFrameOrGroup(frame, false);
    }
    DrawSelection(false);
    PublishFrameAttributes();
    PublishTextAttributes();
    return nullptr;
}

// Returns null for a move if any selected frame is locked, and shows the same cursor that
// GetCursor reports over a locked frame. Kinds other than move and scroll are left to the base
// class.
std::unique_ptr<CTracker> CSelectTool::CreateTracker(int16_t kind) {
    if (kind == kMoveKind) {
        if (AnyLocked(false)) {
            if (CLabelsView* view = document_->View())
                if (const QCursor* cursor = CursorByIndex(4))
                    view->setCursor(*cursor);
            return nullptr;
        }
        return std::make_unique<CMoveTracker>(this);
    }
    if (kind == kScrollKind)
        return std::make_unique<CScrollTracker>(this);
    return CDrawTool::CreateTracker(kind);
}

// Tests in the same order as OnMouseDown, so the cursor announces what a press would do: 5 over a
// handle, 4 over a locked selected frame, 3 over a movable one and 0 elsewhere.
int16_t CSelectTool::GetCursor(const Point& point) {
    int32_t handle = 0;
    if (HitHandle(point, &handle))
        return 5;
    if (CFrame* frame = HitSelected(point))
        return frame->IsLocked() ? 4 : 3;
    return 0;
}

// ---- keyboard ----

bool CSelectTool::OnKey(const ToolKeyEvent& event) {
    // Lets through only keys that arrive as navigation keys; anything else, such as typed
    // characters, is reported as not handled.
    if (event.key != event.navigationKey || event.navigationKey == 0)
        return false;
    Point move{};
    const int32_t step = event.shift ? 10 : 1;
    switch (event.navigationKey) {
    case host::vk::Left: move.x = -step; break;
    case host::vk::Up: move.y = -step; break;
    case host::vk::Right: move.x = step; break;
    case host::vk::Down: move.y = step; break;
    // Leaves before the move below, because DeleteSelection does its own redraw and undo.
    case host::vk::Delete: DeleteSelection(); return false;
    default: return false;
    }
    // An arrow key counts as handled even with nothing selected.
    if (selectionCount_ == 0)
        return true;
    XorHandles(false);
    // May change the move so that the frames stay within the document; OffsetAll then uses what is
    // left of it.
    OffsetInto(&move, 0, false);
    OffsetAll(move, 0, false);
    RecalcAll(true);
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    // Every arrow press is a step of its own: saving it lets go of the step before, so Undo takes
    // back the last press only.
    SaveUndo(kUndoMove);
    return true;
}

// ---- edit commands ----

bool CSelectTool::CanEdit(int32_t command) {
    switch (command) {
    case kEditCut:
    case kEditCopy:
    case kEditClear: return selectionCount_ > 0;
    // Depends on the clipboard alone; pasting needs no selection.
    case kEditPaste: return TheClipboardWnd() && TheClipboardWnd()->CanPaste(0);
    case kEditSelectAll: return document_->CurrPage()->FrameCount() > 0;
    default: return false;
    }
}

bool CSelectTool::DoEdit(int32_t command) {
    CClipboardWnd* clipboard = TheClipboardWnd();
    switch (command) {
    case kEditCut:
    case kEditCopy:
        if (selectionCount_ == 0)
            break;
        if (clipboard)
            clipboard->CopyFrames(document_, selection_.data(), selectionCount_);
        // The frames are copied before they are deleted. If the user declines the question
        // DeleteSelection asks for several frames, they stay on the page and the copy remains on
        // the clipboard.
        if (command == kEditCut)
            DeleteSelection();
        break;
    case kEditClear: DeleteSelection(); break;
    case kEditPaste:
        if (clipboard)
            clipboard->Paste(document_);
        break;
    case kEditSelectAll: {
        DeselectAll(true);
        CCurrPage* page = document_->CurrPage();
        // Stops at the selection limit. Adding without redraw matters here, because each member of
        // a group comes up in the loop and brings in the whole group.
        for (int32_t i = 0; i < page->FrameCount() && selectionCount_ < maxSelection_; ++i)
            SelectFrameOrGroup(page->FrameAt(i), false);
        DrawSelection(false);
        PublishFrameAttributes();
        break;
    }
    default: break;
    }
    return false;
}

// ---- deleting ----

void CSelectTool::DeleteSelection() {
    // Deletes in two ways. A single frame is taken off the page but kept in the frame table, so
    // the step can be undone. Several frames are deleted at once together with their groups, and
    // no undo step is saved for them.
    if (selectionCount_ == 0)
        return;
    // Asked for two or more frames, the case that cannot be undone. Any answer other than 1 leaves
    // the frames alone.
    if (selectionCount_ >= 2) {
        char text[256] = {};
        LoadResString(text, GroupFrameManager, kMessageDeleteSeveral);
        if (ShowConfirmAlert(text, 0) != 1) {
            RefreshView();
            return;
        }
    }
    CCurrPage* page = document_->CurrPage();
    // The change has to start, and the area be invalidated, while the frames are still on the page
    // and their old place is known.
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->BeginChange(ChangeStep::kStart, RegionState::kStale);
    page->InvalidateChanged(kCoverWhereItWas);
    for (int32_t i = 0; i < selectionCount_; ++i) {
        CFrame* frame = selection_[size_t(i)];
        // Strips one group level after another until the frame is in no group. The group frames
        // met on the way are collected in groups_, and the branch for several frames deletes them
        // as well.
        while (int32_t id = frame->GetGroupId(-1)) {
            if (CFrame* group = page->FindGroupFrame(id))
                AddGroupFrame(group, false);
            frame->PopGroupId();
        }
    }
    // Ends the step held so far. For a single frame SaveUndo sets this tool again; for several it
    // stays cleared.
    document_->SetUndoTool(nullptr);
    if (selectionCount_ == 1) {
        // Has to come before RedoDelete, which takes away the z-order place, the placement and the
        // chain links that the snapshot records.
        SaveUndo(kUndoDelete);
        CFrame* frame = selection_[0];
        DeselectAll(true);
        // Serves as the argument of RedoDelete and is cleared right afterwards; Undo does the same
        // when it repeats a deletion.
        frame_ = frame;
        RedoDelete();
        frame_ = nullptr;
        RedrawPage(PageRedraw::kMarks);
    } else {
        // DeselectAll sets the counts to 0, so both lists are copied first.
        std::vector<CFrame*> frames(selection_.begin(), selection_.begin() + selectionCount_);
        std::vector<CFrame*> groups(groups_.begin(), groups_.begin() + groupCount_);
        DeselectAll(true);
        for (CFrame* frame : frames)
            document_->DeleteFrame(frame);
        for (CFrame* group : groups)
            document_->DeleteFrame(group);
        // The text the frames lay over is laid out without them before the
        // view is drawn again.
        RedrawPage(PageRedraw::kLater);
        RefreshView();
    }
    PublishFrameAttributes();
    PublishTextAttributes();
}

// Takes frame_ off the spread and keeps it in the frame table, out of every
// spread, save and print, until the step is undone or dropped.
void CSelectTool::RedoDelete() {
    CFrame* frame = frame_;
    CCurrPage* page = document_->CurrPage();
    CFrameTable* table = document_->FrameTable();
    frame->SetSelected(false);
    page->RemoveFrame(frame);
    // A chained text frame leaves its chain and loses its story id in both places that hold one,
    // the table entry and the frame.
    if (frame->GetType() == kFrameText && table->IsChained(frame)) {
        table->Unlink(frame);
        table->SetStoryId(frame->ident.frameId, 0);
        frame->SetStoryId(0);
    }
    table->SetPinned(frame, true);
    // Overwrites the placement in the table entry. The former one survives in the snapshot alone,
    // from where UndoDelete restores it.
    table->SetPagePlacement(frame, frame->ident.pageId, kPlacementDeleted);
    document_->SetModifiedFlag();
}

void CSelectTool::UndoDelete() {
    // Reads the layout SaveUndoOf writes: the id at byte 0, the z-order index at 4, the type at 6,
    // the placement at 8, and the previous and next frame of the text chain at 10 and 12.
    const uint8_t* data = static_cast<const uint8_t*>(undoSnapshot_->data);
    const auto id = uint16_t(GetLE32(data));
    const auto z = int16_t(GetLE16(data + 4));
    const auto placement = uint8_t(GetLE16(data + 8));
    const auto previous = GetLE16(data + 10);
    const auto next = GetLE16(data + 12);
    CFrameTable* table = document_->FrameTable();
    CFrame* frame = table->GetLoadedFrame(id);
    // Without the loaded frame there is nothing to put back, and the selection is left as it is.
    if (!frame)
        return;
    DeselectAll(true);
    // Back on the shown spread it is held as the spread's other frames are:
    // a print in between let it go with the frames off the spread.
    table->LoadFrame(id, kEntryHeld);
    table->SetPinned(frame, false);
    table->SetPagePlacement(frame, frame->ident.pageId, placement);
    // Inserted at its old index, so it lies between the same neighbours as before.
    document_->CurrPage()->InsertFrameAt(frame, z);
    if (frame->GetType() == kFrameText) {
        // The link to the previous frame is enough to find the place in the chain. A frame that
        // stood first has no previous one and is linked ahead of its next; with both 0 it was not
        // chained.
        if (previous != 0)
            table->LinkAfter(previous, frame);
        else if (next != 0)
            table->LinkTo(frame, next);
    }
    frame->Recalc(true);
    frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame->SetRedrawState(kRedrawNeeded);
    // Added without drawing the handles; Undo puts them up after this returns.
    SelectFrameOrGroup(frame, false);
    document_->SetModifiedFlag();
}

// ---- undo ----

bool CSelectTool::SaveUndo(int16_t kind) { return SaveUndoOf(kind, selection_.data(), selectionCount_); }

// Records which frames a step concerns and makes this tool the one the document asks to undo it. A
// count of 0 clears the undo tool and returns false. For kUndoDelete only the first frame is
// stored, in a fixed layout; the other kinds store the id of each frame.
bool CSelectTool::SaveUndoOf(int16_t kind, CFrame* const* frames, int32_t count) {
    if (count == 0) {
        document_->SetUndoTool(nullptr);
        return false;
    }
    // The step before is released while undoKind_ and undoSnapshot_ still describe it, since
    // FreeUndo may have to delete a frame named there.
    FreeUndo();
    if (kind == kUndoDelete) {
        undoSnapshot_ = MemHandleNewClear(kDeleteSnapshotSize);
        if (!undoSnapshot_)
            return false;
        CFrame* frame = frames[0];
        FrameEntry entry;
        document_->FrameTable()->GetEntry(frame->ident.frameId, &entry);
        auto* data = static_cast<uint8_t*>(undoSnapshot_->data);
        // For a frame with id 7 that is third from the bottom, byte 0 holds 7 and byte 4 holds
        // index 2. UndoDelete reads the same offsets, so the two must change together.
        PutLE32(data, frame->ident.frameId);
        PutLE16(data + 4, uint16_t(document_->CurrPage()->IndexOfFrame(frame)));
        PutLE16(data + 6, uint16_t(frame->GetType()));
        PutLE16(data + 8, entry.placement);
        PutLE16(data + 10, entry.previous);
        PutLE16(data + 12, entry.next);
    } else {
        // Four bytes for each frame: three frames take 12 bytes, and Undo gets the count back as
        // 12 / 4 = 3.
        undoSnapshot_ = MemHandleNewClear(size_t(count) * 4);
        if (!undoSnapshot_)
            return false;
        auto* data = static_cast<uint8_t*>(undoSnapshot_->data);
        for (int32_t i = 0; i < count; ++i)
            PutLE32(data + i * 4, frames[i]->ident.frameId);
    }
    undoKind_ = kind;
    document_->SetUndoTool(this);
    // A deleted frame is kept by the deletion itself.
    if (kind != kUndoDelete)
        for (int32_t i = 0; i < count; ++i)
            KeepLoadedForUndo(frames[i]);
    return true;
}

// Undoes the held step, or repeats it if it was undone last. undoRedo_ tells which: 0 means the
// step stands and is to be undone. Apart from new frames, which the base class handles, and
// deletions, both directions are the same swap with the previous state.
void CSelectTool::Undo() {
    if (!undoSnapshot_)
        return;
    CCurrPage* page = document_->CurrPage();
    if (undoKind_ == kUndoNewFrame) {
        CDrawTool::Undo();
        PublishFrameAttributes();
        return;
    }
    if (undoKind_ == kUndoDelete) {
        CFrame* frame = document_->FrameTable()->GetLoadedFrame(
            uint16_t(GetLE32(static_cast<const uint8_t*>(undoSnapshot_->data))));
        if (undoRedo_) {
            if (frame) {
                // The handles come off while the frame is still in the list, or its own would stay
                // on screen.
                XorHandles(false);
                if (IsSelected(frame))
                    ToggleFrame(frame, true);
                page->ResetChangeState();
                frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
                page->InvalidateChanged(kCoverWhereItWas);
                frame_ = frame;
                RedoDelete();
                frame_ = nullptr;
                // The frames still selected have their handles up again for
                // the redraw, which takes them down and up around it.
                XorHandles(false);
            }
        } else {
            UndoDelete();
            // UndoDelete took the old handles down through DeselectAll and selected the restored
            // frame silently, so one toggle puts its handles up.
            XorHandles(false);
        }
    } else {
        XorHandles(false);
        const int32_t count = int32_t(MemHandleSize(undoSnapshot_) / 4);
        for (int32_t i = 0; i < count; ++i)
            if (CFrame* frame = page->FindFrameById(SnapshotId(undoSnapshot_, i)))
                frame->SwapWithPrevious();
        // The swap gives the frames back their former geometry, so the group bounds have to be
        // worked out again.
        page->RecalcGroups();
        XorHandles(false);
    }
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    // Turns the direction round, so the next call does the opposite.
    undoRedo_ = undoRedo_ ? 0 : 1;
    PublishFrameAttributes();
}

// A deletion that still stands becomes final here: the frame kept in the table is unpinned and
// deleted. If the deletion was undone, undoRedo_ is 1 and the frame is back on the page, so it
// must stay. The base class call comes last because the id is read from the snapshot first.
void CSelectTool::FreeUndo() {
    if (undoKind_ == kUndoDelete && undoRedo_ == 0 && undoSnapshot_) {
        CFrameTable* table = document_->FrameTable();
        if (CFrame* frame =
                table->GetLoadedFrame(uint16_t(GetLE32(static_cast<const uint8_t*>(undoSnapshot_->data))))) {
            table->SetPinned(frame, false);
            table->DeleteFrame(frame);
        }
    }
    CDrawTool::FreeUndo();
}

// ---- attributes ----

void CSelectTool::SetColor(int32_t index, int32_t target) {
    if (selectionCount_ == 0)
        return;
    // The order the attribute setters share: handles off, change the frames, handles on, mark and
    // redraw, publish the new values to the toolbar, save the undo step. The handles must be back
    // before the redraw.
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetColor(index, target);
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    PublishTextAttributes();
    SaveUndo(kUndoChange);
}

void CSelectTool::SetShade(int32_t percent, int32_t target) {
    if (selectionCount_ == 0)
        return;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetShade(percent, target);
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    PublishTextAttributes();
    SaveUndo(kUndoChange);
}

// Follows the order of SetColor but publishes the frame attributes only, as the two line setters
// below do.
void CSelectTool::SetPattern(int32_t pattern, int32_t target) {
    if (selectionCount_ == 0)
        return;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetPattern(pattern, target);
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    SaveUndo(kUndoChange);
}

void CSelectTool::SetLineStyle(int32_t style) {
    if (selectionCount_ == 0)
        return;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetBorderStyle(int16_t(style));
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    SaveUndo(kUndoChange);
}

// The width is cut to 16 bits before it reaches the frames, as are the style, font and size values
// of the neighbouring setters.
void CSelectTool::SetLineWidth(int32_t width) {
    if (selectionCount_ == 0)
        return;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetBorderWidth(int16_t(width));
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    SaveUndo(kUndoChange);
}

void CSelectTool::SetFont(int32_t fontId) {
    if (selectionCount_ == 0)
        return;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetFont(int16_t(fontId));
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    PublishTextAttributes();
    SaveUndo(kUndoChange);
}

void CSelectTool::SetFontSize(int32_t size) {
    if (selectionCount_ == 0)
        return;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetFontSize(int16_t(size));
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    PublishTextAttributes();
    SaveUndo(kUndoChange);
}

// Uses the style alone; the other two arguments are ignored for whole frames.
void CSelectTool::SetTextStyle(int32_t style, int32_t, int32_t) {
    if (selectionCount_ == 0)
        return;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetFontStyle(int16_t(style));
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishFrameAttributes();
    PublishTextAttributes();
    SaveUndo(kUndoChange);
}

void CSelectTool::SetAlignment(int32_t value) {
    if (selectionCount_ == 0)
        return;
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetAlignment(int16_t(value));
    PublishFrameAttributes();
    PublishTextAttributes();
}

void CSelectTool::SetDatabaseField(int32_t listIndex) {
    XorHandles(false);
    // Converted once for all frames. The list kind has to match the list the index was picked
    // from, or the index would name another field.
    const auto id = int16_t(FieldFromComboIndex(listIndex, 0, kFieldListKind));
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetFieldId(id);
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    PublishTextAttributes();
}

// Sets one geometry value, where which is 0 for x, 1 for y and higher for values the frames handle
// themselves. A new x or y is turned into a move, so that groups follow and the document's limits
// are taken into account. For several frames the position means the corner of their common box,
// while other values go to each frame alike. The undo step is saved even without redraw.
void CSelectTool::SetGeometryValue(int32_t which, int32_t value, bool handles, bool redraw) {
    if (handles && redraw)
        XorHandles(false);
    if (selectionCount_ == 1) {
        CFrame* frame = selection_[0];
        if (which > 1) {
            frame->SetGeometryValue(which, value);
        } else {
            // The distance from the present position: with x at 120 and a value of 150 the move is
            // 30 across and 0 down.
            Point move{which == 0 ? value - frame->attr.geometry.x : 0,
                       which == 1 ? value - frame->attr.geometry.y : 0};
            OffsetInto(&move, 0, true);
            OffsetAll(move, 0, true);
            RecalcAll(true);
        }
    } else if (selectionCount_ > 1) {
        // The position is measured against bounds_, so it must fit the frames as they are now.
        CalcBounds();
        if (which > 1) {
            for (int32_t i = 0; i < selectionCount_; ++i)
                selection_[size_t(i)]->SetGeometryValue(which, value);
            // New sizes change the group bounds; on the other path OffsetAll recalculates them.
            RecalcGroupFrames();
        } else {
            Point move{which == 0 ? value - bounds_.x : 0, which == 1 ? value - bounds_.y : 0};
            OffsetInto(&move, 0, true);
            OffsetAll(move, 0, true);
            RecalcAll(true);
        }
    }
    // The second toggle must match the first one at the top, which also requires both flags.
    if (redraw) {
        if (handles)
            XorHandles(false);
        MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
        PublishFrameAttributes();
    }
    SaveUndo(kUndoChange);
}

// Fills the block with the values the selected frames share and returns their common type, or 0 if
// they differ. The mask starts with all bits set, and a bit is cleared where frames disagree; most
// such values are also replaced by a marker for mixed. Recomputes bounds_ and may correct
// anchorIndex_.
int16_t CSelectTool::GetCommonAttributes(FrameAttributeBlock* block, uint32_t* mask) {
    *mask = 0xFFFFFFFFu;
    if (selectionCount_ == 0) {
        *block = defaults_;
        return 0;
    }
    // Frames may have been taken off since the index was set, so it is brought back to the last
    // entry.
    if (anchorIndex_ >= selectionCount_)
        anchorIndex_ = int16_t(selectionCount_ - 1);
    const CFrame* anchor = selection_[size_t(anchorIndex_)];
    *block = anchor->attr;
    const int16_t type = GetFrameKind();
    if (selectionCount_ < 2)
        return type;
    CalcBounds();
    // Several frames report the corner of their common box, the same point SetGeometryValue
    // measures a new position from.
    block->geometry.x = bounds_.x;
    block->geometry.y = bounds_.y;
    const auto* anchorPicture = dynamic_cast<const CPictureFrame*>(anchor);
    for (int32_t i = 0; i < selectionCount_; ++i) {
        const CFrame* f = selection_[size_t(i)];
        const FrameAttributeBlock& a = f->attr;
        // Clears the bit and writes the marker. The conditions below also test the bit, so a value
        // already found mixed is not compared again, as the block then holds the marker. With an
        // anchor 40 wide and frames of 40, 60 and 40, the second clears Width and the third is
        // passed over.
        auto differ = [&](bool differs, uint32_t bit, auto apply) {
            if (differs) {
                *mask &= ~bit;
                apply();
            }
        };
        differ(a.geometry.height != block->geometry.height && (*mask & common_mask::Height),
               common_mask::Height, [&] { block->geometry.height = kUnsetValue; });
        differ(a.geometry.width != block->geometry.width && (*mask & common_mask::Width), common_mask::Width,
               [&] { block->geometry.width = kUnsetValue; });
        // The marker for mixed angles depends on the type: kUnsetValue for lines, -1 for
        // everything else.
        differ(a.geometry.angle != block->geometry.angle && (*mask & common_mask::Angle), common_mask::Angle,
               [&] { block->geometry.angle = type == kFrameLine ? float(kUnsetValue) : -1.0f; });
        differ(a.geometry.penWidth != block->geometry.penWidth && (*mask & common_mask::PenWidth),
               common_mask::PenWidth, [&] { block->geometry.penWidth = -1; });
        differ(a.geometry.style != block->geometry.style && (*mask & common_mask::BorderStyle),
               common_mask::BorderStyle, [&] { block->geometry.style = -1; });
        differ(a.geometry.flags != block->geometry.flags && (*mask & common_mask::Sides), common_mask::Sides,
               [&] { block->geometry.flags = 0; });
        differ(a.lineColor != block->lineColor && (*mask & common_mask::LineColor), common_mask::LineColor,
               [&] { block->lineColor = 255; });
        differ(a.lineShade != block->lineShade && (*mask & common_mask::LineShade), common_mask::LineShade,
               [&] { block->lineShade = 255; });
        differ(a.fillColor != block->fillColor && (*mask & common_mask::FillColor), common_mask::FillColor,
               [&] { block->fillColor = 255; });
        differ(a.fillShade != block->fillShade && (*mask & common_mask::FillShade), common_mask::FillShade,
               [&] { block->fillShade = 255; });
        differ(a.backColor != block->backColor && (*mask & common_mask::Background), common_mask::Background,
               [&] { block->backColor = 255; });
        differ(a.linePattern != block->linePattern && (*mask & common_mask::LinePattern),
               common_mask::LinePattern, [&] { block->linePattern = 255; });
        differ(a.fillPattern != block->fillPattern && (*mask & common_mask::FillPattern),
               common_mask::FillPattern, [&] { block->fillPattern = 255; });
        // For these three switches a mixed value is reported as 1; only the mask tells it from a
        // value all frames share.
        differ(a.visible != block->visible && (*mask & common_mask::Visible), common_mask::Visible,
               [&] { block->visible = 1; });
        differ(a.locked != block->locked && (*mask & common_mask::Locked), common_mask::Locked,
               [&] { block->locked = 1; });
        differ(a.printable != block->printable && (*mask & common_mask::Printable), common_mask::Printable,
               [&] { block->printable = 1; });
        // From here several values have no place in the block. They are compared with the anchor
        // directly, and the cleared bit is the whole result.
        differ(f->ident.runaroundMargin != anchor->ident.runaroundMargin, common_mask::RunaroundMargin,
               [] {});
        differ(f->ident.runaroundMode != anchor->ident.runaroundMode, common_mask::RunaroundKind, [] {});
        // Compared when all frames are lines; type is 0 for a mixed selection.
        if (type == kFrameLine)
            differ(a.geometry.length != anchor->attr.geometry.length && (*mask & common_mask::LineLength),
                   common_mask::LineLength, [&] { block->geometry.length = float(kUnsetValue); });
        if (type == kFramePicture && anchorPicture) {
            // The values themselves are compared: equal fractional scales are common.
            const auto* p = dynamic_cast<const CPictureFrame*>(f);
            const PicturePlacement& x = p->placement;
            const PicturePlacement& y = anchorPicture->placement;
            differ(x.offset.x != y.offset.x, common_mask::PictureOffsetX, [] {});
            differ(x.offset.y != y.offset.y, common_mask::PictureOffsetY, [] {});
            differ(x.angle != y.angle, common_mask::PictureWord, [] {});
            differ(x.scaleX != y.scaleX, common_mask::PictureScaleX, [] {});
            differ(x.scaleY != y.scaleY, common_mask::PictureScaleY, [] {});
            differ(x.scaleWithBox != y.scaleWithBox, common_mask::PictureByte, [] {});
            differ(x.print != y.print, common_mask::PictureByte2, [] {});
            differ(x.show != y.show, common_mask::PictureByte3, [] {});
        }
    }
    // Text and field values are not compared: with two or more frames they are reported as unset
    // even when equal, and the mask is left alone.
    block->contentColor = kUnsetValue;
    block->contentShade = kUnsetValue;
    block->fontId = kUnsetValue;
    block->fontSize = kUnsetValue;
    block->fontStyle = kUnsetValue;
    block->fieldId = kUnsetValue;
    block->alignment = kUnsetValue;
    return type;
}

// Translates the common values into the form the toolbar reads. The mask is dropped, so mixed
// values show through their markers. The const cast is needed because GetCommonAttributes updates
// bounds_ and anchorIndex_.
void CSelectTool::GetFrameAttributes(FrameAttributes* out) const {
    if (selectionCount_ == 0) {
        CDrawTool::GetFrameAttributes(out);
        return;
    }
    FrameAttributeBlock block;
    uint32_t mask = 0;
    const int16_t type = const_cast<CSelectTool*>(this)->GetCommonAttributes(&block, &mask);
    *out = FrameAttributes{};
    out->textColor = block.contentColor;
    out->textShade = block.contentShade;
    out->lineColor = block.lineColor;
    out->lineShade = block.lineShade;
    out->linePattern = block.linePattern;
    out->lineStyle = block.geometry.style;
    out->lineWidth = block.geometry.penWidth;
    out->fillColor = block.fillColor;
    out->fillShade = block.fillShade;
    out->fillPattern = block.fillPattern;
    out->background = block.backColor;
    out->fieldIndex = FieldComboIndex(block.fieldId, 0, kToolbarFieldListKind);
    out->x = float(block.geometry.x);
    out->y = float(block.geometry.y);
    // For lines the width field carries the length and the height field the angle; isLine tells
    // the reader which meaning holds.
    if (type == kFrameLine) {
        std::memcpy(&out->width, &block.geometry.length, sizeof(float));
        std::memcpy(&out->height, &block.geometry.angle, sizeof(float));
        out->isLine = 1;
    } else {
        out->width = float(block.geometry.width);
        out->height = float(block.geometry.height);
        out->isLine = 0;
    }
}

// Starts from the base class values and replaces font, size, style and alignment if frames are
// selected. It also switches the barcode and address controls of the toolbar, so calling it has an
// effect beyond the result. An empty or mixed selection has type 0 and turns both off.
void CSelectTool::GetTextAttributes(TextAttributes* out) const {
    CDrawTool::GetTextAttributes(out);
    int16_t type = 0;
    if (selectionCount_ > 0) {
        FrameAttributeBlock block;
        uint32_t mask = 0;
        type = const_cast<CSelectTool*>(this)->GetCommonAttributes(&block, &mask);
        out->fontId = block.fontId;
        out->size = block.fontSize;
        out->style = block.fontStyle;
        out->alignment = uint8_t(block.alignment & 0xFF);
    }
    document_->EnableToolbarControl(kBarcodeControl, IsBarcodeKind(type));
    document_->EnableToolbarControl(kAddressControl, type == kFrameField);
}

// ---- context menu ----

int32_t CSelectTool::ContextMenuId() {
    if (selectionCount_ == 0)
        return kMenuEmptySelection;
    // Frames of different types give 0 and so get the menu for simple objects.
    switch (GetFrameKind()) {
    case kFrameCounter: return kMenuCounter;
    case kFrameField:
    case kFrameNotes: return kMenuField;
    case kFrameAddress: return kMenuAddress;
    case kFrameBarcode: return kMenuBarcode;
    default: return kMenuSimpleObjects;
    }
}

bool CSelectTool::OnContextMenu(int32_t x, int32_t y) {
    ShowArrowCursor();
    // The alignment part is asked for only when there are at least two frames to line up.
    OpenContextMenu(ContextMenuId(), selectionCount_ > 1, x, y);
    return true;
}

void CSelectTool::OpenContextMenu(int32_t menuId, bool withAlign, int32_t x, int32_t y) {
    document_->OpenContextMenu(menuId, withAlign, x, y);
}

// ---- alignment and groups ----

int32_t CSelectTool::GetAnchorIndex() const {
    // Falls back on the last entry, the topmost frame, if the anchor is no longer selected. An
    // empty selection gives -1, so callers must rule that out first, as AlignFrames does.
    for (int32_t i = 0; i < selectionCount_; ++i)
        if (selection_[size_t(i)] == anchorFrame_)
            return i;
    return selectionCount_ - 1;
}

// Gives the rectangle of the frame's outermost group if that group is selected, so a group is
// lined up as one body. Frames without a group, or whose group is not in groups_, give their own.
void CSelectTool::GetFrameOrGroupBounds(const CFrame* frame, Rect* out) const {
    const int32_t id = frame->GetGroupId(-1);
    for (int32_t i = 0; id != 0 && i < groupCount_; ++i)
        if (groups_[size_t(i)]->ident.frameId == id) {
            groups_[size_t(i)]->GetBoundsRect(out, false, 0);
            return;
        }
    frame->GetBoundsRect(out, false, 0);
}

// Finds the two reference frames by index. A tie keeps the one lower in the z-order: left edges of
// 30, 10 and 10 give index 1. The selection must not be empty, since index 0 is read as the first
// candidate.
void CSelectTool::FindLeftmostAndTopmost(int32_t* leftmost, int32_t* topmost) const {
    *leftmost = 0;
    *topmost = 0;
    for (int32_t i = 0; i < selectionCount_; ++i) {
        Rect r;
        GetFrameOrGroupBounds(selection_[size_t(i)], &r);
        Rect left;
        GetFrameOrGroupBounds(selection_[size_t(*leftmost)], &left);
        Rect top;
        GetFrameOrGroupBounds(selection_[size_t(*topmost)], &top);
        if (r.left < left.left)
            *leftmost = i;
        if (r.top < top.top)
            *topmost = i;
    }
}

// Lines frames up across, down or both; 0 leaves a direction alone, 1 means left or top edges, 2
// centres and 3 right or bottom edges. The reference is the anchor for both directions, or else
// the leftmost frame for one and the topmost for the other.
void CSelectTool::AlignFrames(int32_t horizontal, int32_t vertical, bool toAnchor) {
    if (selectionCount_ == 0)
        return;
    SaveUndo(kUndoMove);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    int32_t hRef = 0, vRef = 0;
    if (toAnchor)
        hRef = vRef = GetAnchorIndex();
    else
        FindLeftmostAndTopmost(&hRef, &vRef);
    // Both reference rectangles are taken before anything moves, so every frame is measured
    // against the same position.
    Rect h, v;
    GetFrameOrGroupBounds(selection_[size_t(hRef)], &h);
    GetFrameOrGroupBounds(selection_[size_t(vRef)], &v);
    const uint16_t hId = selection_[size_t(hRef)]->ident.frameId;
    const uint16_t vId = selection_[size_t(vRef)]->ident.frameId;
    XorHandles(false);
    for (int32_t i = 0; i < selectionCount_; ++i) {
        CFrame* frame = selection_[size_t(i)];
        Rect r;
        // Group bounds are recalculated only after the loop. Until then every member of a group
        // gets the same rectangle here, hence the same move, and the group keeps its shape.
        GetFrameOrGroupBounds(frame, &r);
        Point move{};
        switch (horizontal) {
        case 1: move.x = h.left - r.left; break;
        // Brings the middles together: a reference from 100 to 200 has its middle at 150, a frame
        // from 40 to 80 at 60, so it moves by 90 and ends at 130 to 170.
        case 2: move.x = (h.left + h.right) / 2 - (r.left + r.right) / 2; break;
        case 3: move.x = h.right - r.right; break;
        default: break;
        }
        switch (vertical) {
        case 1: move.y = v.top - r.top; break;
        case 2: move.y = (v.top + v.bottom) / 2 - (r.top + r.bottom) / 2; break;
        case 3: move.y = v.bottom - r.bottom; break;
        default: break;
        }
        frame->Offset(move, 0, false);
        frame->Recalc(true);
        // Notes the reference frames and the kind of alignment in the frame. A later move through
        // OffsetAll drops this again.
        frame->SetAlignLink(hId, vId, int16_t(horizontal), int16_t(vertical));
    }
    RecalcGroupFrames();
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->MarkContentChanged(true);
    // The frames were moved one by one and not through OffsetAll, so bounds_ has to be computed
    // anew.
    CalcBounds();
    // The handles go back on before the redraw, which takes them off around it.
    XorHandles(false);
    RedrawPage(PageRedraw::kMarks);
    PublishFrameAttributes();
}

// Gives pasted frames groups of their own. They arrive with the group ids they were copied with,
// so a new group frame is made for every distinct id at any depth, and the ids are exchanged.
// Frames that shared a group before share the new one.
void CSelectTool::RegroupAfterPaste() {
    std::vector<int32_t> oldIds;
    for (int32_t i = 0; i < selectionCount_; ++i) {
        const CFrame* frame = selection_[size_t(i)];
        for (int32_t d = 0; d < frame->GroupDepth(); ++d) {
            const int32_t id = frame->GetGroupId(d);
            if (std::find(oldIds.begin(), oldIds.end(), id) == oldIds.end())
                oldIds.push_back(id);
        }
    }
    std::vector<CFrame*> made;
    for (size_t n = 0; n < oldIds.size(); ++n) {
        CFrame* group = document_->CreateFrame(kFrameGroup);
        // made may end up shorter than oldIds. The loop below runs over made, so each new group
        // still pairs with the old id of the same index.
        if (!group)
            break;
        made.push_back(group);
        AddGroupFrame(group, false);
    }
    for (size_t g = 0; g < made.size(); ++g)
        for (int32_t i = 0; i < selectionCount_; ++i)
            selection_[size_t(i)]->ReplaceGroupId(oldIds[g], made[g]->ident.frameId);
    // The bounds can be worked out only now that the members carry the new ids.
    for (CFrame* group : made)
        if (auto* g = dynamic_cast<CGroupFrame*>(group))
            g->RecalcGroupBounds();
}

void CSelectTool::ToggleBarcodeFlag() {
    XorHandles(false);
    // Each frame flips its own flag, so a mixed selection stays mixed: flags of 1 and 0 become 0
    // and 1.
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->SetBarcodeFlag(selection_[size_t(i)]->ident.barcodeFlag == 0);
    XorHandles(false);
    MarkChangedAndRedraw(ChangeStep::kStart, FrameContent::kChanged);
    SaveUndo(kUndoChange);
}

// Looks at the barcode flag and not at the frame type, unlike FirstBarcodeKind below. An empty
// selection gives false.
bool CSelectTool::AllAreBarcodes() const {
    if (selectionCount_ == 0)
        return false;
    for (int32_t i = 0; i < selectionCount_; ++i)
        if (selection_[size_t(i)]->ident.barcodeFlag == 0)
            return false;
    return true;
}

// Gives the type of the lowest selected frame whose type falls in the barcode range, or 0 if there
// is none.
int16_t CSelectTool::FirstBarcodeKind() const {
    for (int32_t i = 0; i < selectionCount_; ++i)
        if (IsBarcodeKind(selection_[size_t(i)]->GetType()))
            return selection_[size_t(i)]->GetType();
    return 0;
}

// ---- the rotate tool ----

void CRotateTool::TakeSelectionOf(const CSelectTool& other) {
    // The other tool has been deactivated and its live count is 0, so the saved count is used.
    // Frames are added without redraw, since a group comes up once for each member.
    for (int32_t i = 0; i < other.SavedCount(); ++i)
        SelectFrameOrGroup(other.SelectedAt(i), false);
}

// The base class takes over the frame of a drawing tool but does nothing for tool id 0, so the
// selection of the pointer is fetched here and then drawn and published.
void CRotateTool::Activate(CDrawTool* previous, int32_t flag) {
    CSelectTool::Activate(previous, flag);
    if (previous && previous->GetToolId() == 0)
        if (auto* pointer = dynamic_cast<CSelectTool*>(previous)) {
            TakeSelectionOf(*pointer);
            DrawSelection(false);
            PublishFrameAttributes();
        }
}

// Ignores the requested kind: every drag with this tool rotates. Returns null if a selected frame
// is locked or cannot be rotated, and OnMouseDown then beeps.
std::unique_ptr<CTracker> CRotateTool::CreateTracker(int16_t) {
    if (AnyLocked(true))
        return nullptr;
    return std::make_unique<CRotateTracker>(this);
}

int16_t CRotateTool::GetCursor(const Point&) { return 18; }

bool CRotateTool::OnMouseDown(const ToolMouseEvent& event) {
    const Point p{event.x, event.y};
    CCurrPage* page = document_->CurrPage();
    // An existing selection is kept wherever the press lands, so the drag can start away from the
    // frames. With shift, or with nothing selected, the frame under the pointer is taken instead.
    if (selectionCount_ == 0 || event.shift) {
        if (CFrame* top = page->FrameAtPoint(p, 0)) {
            DeselectAll(true);
            SelectFrameOrGroup(top, true);
            DrawSelection(false);
        }
    }
    std::unique_ptr<CTracker> tracker = CreateTracker(kMoveKind);
    if (!tracker) {
        host::Ui().beep(0);
    } else {
        tracker->Track(p);
        if (tracker->Result() == kTrackScrolled)
            RefreshView();
        else if (tracker->Result() == kTrackMoved)
            RedrawPage(PageRedraw::kMarks);
        SaveUndo(kUndoRotate);
    }
    PublishFrameAttributes();
    return false;
}

// Turns all frames and groups about one shared centre, so their arrangement is kept. bounds_ turns
// with them and gets an angle, which lets the outline of several frames follow the drag until
// CalcBounds sets it upright again.
void CRotateTool::RotateAll(double angle, const Point& centre, int32_t mode) {
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->Rotate(angle, centre, mode);
    for (int32_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->Rotate(angle, centre, mode);
    RotateGeometry(&bounds_, angle, centre);
}

// Turns nothing itself. One angle passes through all frames, and each may adjust it against the
// document's rectangle, as OffsetInto does for a move; the result is meant for RotateAll.
void CRotateTool::RotateToFitAll(double* angle, const Point& centre, int32_t mode) {
    Rect area;
    GetDocumentRect(&area);
    for (int32_t i = 0; i < selectionCount_; ++i)
        selection_[size_t(i)]->RotateToFit(angle, centre, area, mode);
}
