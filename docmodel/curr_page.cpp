#include "docmodel/curr_page.h"

#include "docmodel/group_frame.h"

#include "docmodel/dev_check.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/pasteboard.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "platform/alerts.h"
#include "platform/rect_utils.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kMessageFrameLimit = 1;    // 424 of the frame group
constexpr int32_t kMessageGroupLimit = 2;    // 425
constexpr int32_t kMessagePageNotFound = 1;  // 471 of the current-page group
constexpr int32_t kMessageNoGroupFrame = 3;  // 473

bool RectsMeet(const Rect& a, const Rect& b) {
    Rect common;
    return IntersectRects(a, b, &common);
}

Rect Grown(const Rect& r, int32_t by) { return Rect{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

CCurrPage::CCurrPage(CLabelsDoc* document) : document_(document) {}

host::DrawContext& CCurrPage::ViewContext() const { return document_->DrawingContext(); }

Rect CCurrPage::ViewLogicalClientRect() const {
    Rect r;
    if (document_->View())
        document_->View()->GetLogicalClientRect(&r);
    return r;
}

void CCurrPage::InvalidateInView(const Rect& area) {
    if (document_->View())
        document_->View()->InvalidateLogical(area);
}

// ---- spread and pages ----

void CCurrPage::UpdatePageRects() {
    slotRect_[0] = document_->viewBlock.pageRects[0];
    slotRect_[1] = document_->viewBlock.pageRects[1];
}

bool CCurrPage::SetSpread(int16_t leftNumber, int16_t rightNumber) {
    int32_t leftId = -1;
    int32_t rightId = -1;
    document_->PageTable()->FindByNumber(leftNumber, &leftId);
    document_->PageTable()->FindByNumber(rightNumber, &rightId);
    if (leftNumber == pageNumber_[0] && rightNumber == pageNumber_[1] && leftId == pageId_[0] &&
        rightId == pageId_[1])
        return false;
    pageNumber_[0] = leftNumber;
    pageNumber_[1] = rightNumber;
    return true;
}

void CCurrPage::ForgetPageNumbers() {
    pageNumber_[0] = kNoPageNumber;
    pageNumber_[1] = kNoPageNumber;
}

void CCurrPage::Page2CurrPage() {
    CPageTable* pages = document_->PageTable();
    for (int32_t slot = 1; slot >= 0; --slot) {
        int32_t id = -1;
        const int32_t index = pages->FindByNumber(pageNumber_[size_t(slot)], &id);
        if (index < 0) {
            pageNumber_[size_t(slot)] = kNoPageNumber;
            pageId_[size_t(slot)] = -1;
            pageFrameCount_[size_t(slot)] = 0;
            continue;
        }
        PageRecord record;
        pages->GetRecord(index, &record);
        pageId_[size_t(slot)] = record.pageId;
        std::copy(std::begin(record.guides), std::end(record.guides), guides_[size_t(slot)].begin());
        pageFrameCount_[size_t(slot)] = record.frameCount;
        if (document_->keepZoomPerPage) {
            zoom_.mode = record.zoomMode;
            zoom_.numerator = record.zoomNumerator;
            zoom_.denominator = record.zoomDenominator;
        }
        zoom_.viewValue1 = record.viewValue1;
        zoom_.viewValue2 = record.viewValue2;
    }
}

void CCurrPage::CurrPage2Page() {
    CPageTable* pages = document_->PageTable();
    for (int32_t slot = 0; slot < 2; ++slot) {
        if (pageId_[size_t(slot)] == -1)
            continue;
        int16_t number = 0;
        const int32_t index = pages->FindById(pageId_[size_t(slot)], &number);
        if (index < 0) {
            // The other page is stored all the same.
            ShowErrorAlertById(GroupCurrentPage, kMessagePageNotFound, 0);
            continue;
        }
        PageRecord record;
        pages->GetRecord(index, &record);
        record.zoomMode = zoom_.mode;
        record.zoomNumerator = zoom_.numerator;
        record.zoomDenominator = zoom_.denominator;
        record.viewValue1 = zoom_.viewValue1;
        record.viewValue2 = zoom_.viewValue2;
        std::copy(guides_[size_t(slot)].begin(), guides_[size_t(slot)].end(), std::begin(record.guides));
        record.frameCount = pageFrameCount_[size_t(slot)];
        record.flags = 0;
        pages->SetRecord(index, record);
    }
}

void CCurrPage::LoadFrames() {
    const Point offsets[2] = {Point{slotRect_[0].left, slotRect_[0].top},
                              Point{slotRect_[1].left, slotRect_[1].top}};
    frames_.fill(nullptr);
    frameCount_ = 0;
    CFrameTable* table = document_->FrameTable();
    table->CollectSpread(pageId_.data(), offsets, kPlacementPage, true);
    table->CompactSpreadSlots();
    frameCount_ = int16_t(table->FillZOrderList(frames_.data(), frameCapacity_, false));
    groupCount_ = int16_t(table->CopyGroupList(groups_.data(), groupCapacity_, groupCount_));
}

void CCurrPage::EnterSpread(bool withPasteboard) {
    groups_.fill(nullptr);
    groupCount_ = 0;
    Page2CurrPage();
    LoadFrames();
    holdsPasteboard_ = withPasteboard;
    if (withPasteboard)
        TakePasteboardFrames();
    LoadStories();
    SetRedrawState(kRedrawNeeded);
    RecalcAll();
    document_->FrameTable()->ReflowPending(true);
    warnings_ = 255;
}

int32_t CCurrPage::LeaveSpread() {
    if (HasPage()) {
        AssignPages();
        MoveToPasteboard();
        RenumberZOrder();
        CurrPage2Page();
    }
    document_->FrameTable()->ClearHeld();
    document_->StoryTable()->ClearHeld();
    pageNumber_ = {kNoPageNumber, kNoPageNumber};
    pageId_ = {-1, -1};
    frames_.fill(nullptr);
    groups_.fill(nullptr);
    frameCount_ = 0;
    groupCount_ = 0;
    holdsPasteboard_ = false;
    document_->StoryTable()->UnloadAll(0);
    document_->FrameTable()->UnloadAllOffSpread();
    return 0;
}

int32_t CCurrPage::GetIndex(int32_t pageId, int32_t* slot) const {
    for (int32_t s = 0; s < 2; ++s)
        if (pageId_[size_t(s)] != -1 && pageId_[size_t(s)] == pageId) {
            *slot = s;
            return 0;
        }
    ShowDeveloperCheck(" GetIndex Error .....");
    *slot = pageId_[0] == -1 && pageId_[1] != -1 ? 1 : 0;
    return 1;
}

int16_t CCurrPage::GetPageNumber(int32_t pageId) const {
    for (int32_t s = 0; s < 2; ++s)
        if (pageId_[size_t(s)] != -1 && pageId_[size_t(s)] == pageId)
            return pageNumber_[size_t(s)];
    ShowDeveloperCheck(" GetPageNumber Error .....");
    return 0;
}

int32_t CCurrPage::FindPageForRect(const Rect& r, uint8_t* placement) const {
    for (int32_t s = 0; s < 2; ++s)
        if (pageId_[size_t(s)] != -1 && RectsMeet(r, slotRect_[size_t(s)])) {
            *placement = kPlacementPage;
            return pageId_[size_t(s)];
        }
    *placement = kPlacementPasteboard;
    return -1;
}

void CCurrPage::AssignPages() {
    pageFrameCount_ = {};
    CFrameTable* table = document_->FrameTable();
    for (int16_t g = 0; g < groupCount_; ++g) {
        CFrame* group = groups_[size_t(g)];
        Rect bounds;
        group->GetBoundsRect(&bounds, false, 0);
        uint8_t placement = 0;
        const int32_t pageId = FindPageForRect(bounds, &placement);
        table->SetPagePlacement(group, pageId, placement);
        if (placement == kPlacementPage) {
            int32_t slot = 0;
            GetIndex(pageId, &slot);
            group->SetOrigin(Point{slotRect_[size_t(slot)].left, slotRect_[size_t(slot)].top}, false, true);
        }
    }
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        Rect bounds;
        int32_t pageId = -1;
        uint8_t placement = kPlacementPasteboard;
        if (frame->GroupDepth() > 0) {
            const int32_t groupId = frame->GetGroupId(-1);
            if (const CFrame* group = FindGroupFrame(groupId)) {
                pageId = group->ident.pageId;
                placement = group->ident.placement;
            } else {
                if (warnings_ & kWarnMissingGroup)
                    ShowErrorAlertById(GroupCurrentPage, kMessageNoGroupFrame, 0);
                warnings_ &= uint8_t(~kWarnMissingGroup);
                GetGroupBounds(groupId, &bounds);
                pageId = FindPageForRect(bounds, &placement);
            }
        } else {
            frame->GetBoundsRect(&bounds, false, 0);
            pageId = FindPageForRect(bounds, &placement);
        }
        table->SetPagePlacement(frame, pageId, placement);
        if (placement != kPlacementPage)
            continue;
        int32_t slot = 0;
        if (GetIndex(pageId, &slot) == 0 || pageId_[0] == -1)
            ++pageFrameCount_[size_t(slot)];
        frame->SetOrigin(Point{slotRect_[size_t(slot)].left, slotRect_[size_t(slot)].top}, false, true);
    }
}

int32_t CCurrPage::MoveToPasteboard() {
    CPasteboard* pasteboard = document_->Pasteboard();
    if (holdsPasteboard_)
        pasteboard->Clear();
    // Listed bottom first, so that the next spread stacks them as this one did.
    for (int32_t i = 0; i < frameCount_; ++i)
        if (frames_[size_t(i)]->ident.placement == kPlacementPasteboard)
            pasteboard->AddFrame(frames_[size_t(i)]);
    int32_t moved = 0;
    for (int32_t i = frameCount_ - 1; i >= 0; --i) {
        CFrame* frame = frames_[size_t(i)];
        if (frame->ident.placement != kPlacementPasteboard)
            continue;
        std::copy(frames_.begin() + i + 1, frames_.begin() + frameCount_, frames_.begin() + i);
        frames_[size_t(--frameCount_)] = nullptr;
        ++moved;
    }
    for (int32_t i = groupCount_ - 1; i >= 0; --i) {
        CFrame* group = groups_[size_t(i)];
        if (group->ident.placement != kPlacementPasteboard)
            continue;
        pasteboard->AddGroupFrame(group);
        std::copy(groups_.begin() + i + 1, groups_.begin() + groupCount_, groups_.begin() + i);
        groups_[size_t(--groupCount_)] = nullptr;
    }
    return moved;
}

void CCurrPage::RenumberZOrder() {
    std::vector<std::pair<int32_t, int16_t>> running;
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        frame->SetZOrder(i, true);
        auto it = std::find_if(running.begin(), running.end(),
                               [frame](const auto& p) { return p.first == frame->ident.pageId; });
        if (it == running.end())
            it = running.insert(running.end(), {frame->ident.pageId, 0});
        frame->SetZOrder(it->second++, false);
    }
}

void CCurrPage::TakePasteboardFrames() {
    CPasteboard* pasteboard = document_->Pasteboard();
    const int32_t count = pasteboard->FrameCount();
    std::vector<Rect> wereAt(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        pasteboard->FrameAt(i)->GetBoundsRect(&wereAt[size_t(i)], false, 0);
    pasteboard->PlaceBesideSpread(pageId_.data(), slotRect_.data());
    for (int32_t i = count - 1; i >= 0; --i)
        InsertFrameAt(pasteboard->FrameAt(i), 0);
    for (int32_t i = 0; i < pasteboard->GroupCount(); ++i)
        AddGroupFrame(pasteboard->GroupAt(i));
    RewrapOverTaken(wereAt);
}

// Text a taken frame lay over when it was last shown kept the contour that
// runs around it; the frame now lies beneath the pages' own, perhaps moved
// out beside them, so that text is laid out anew, as is a taken text box's.
void CCurrPage::RewrapOverTaken(const std::vector<Rect>& wereAt) {
    CPasteboard* pasteboard = document_->Pasteboard();
    for (int32_t i = 0; i < int32_t(wereAt.size()); ++i) {
        CFrame* taken = pasteboard->FrameAt(i);
        const int32_t index = IndexOfFrame(taken);
        if (index < 0)
            continue;
        // Its own text ran around the frames of the spread it was last shown
        // with, and now lies beneath this one's.
        if (IsTextLike(taken) && !taken->ident.ignoreRunaround)
            taken->MarkContentChanged(true);
        if (taken->ident.runaroundMode == 0)
            continue;
        Rect now;
        taken->GetBoundsRect(&now, false, 0);
        for (int32_t j = index + 1; j < frameCount_; ++j) {
            CFrame* text = frames_[size_t(j)];
            if (!IsTextLike(text) || text->ident.ignoreRunaround)
                continue;
            Rect area;
            text->GetBoundsRect(&area, false, 0);
            if (RectsMeet(area, now) || RectsMeet(area, wereAt[size_t(i)]))
                text->MarkContentChanged(true);
        }
    }
}

// ---- zoom ----

void CCurrPage::GetZoom(int16_t* numerator, int16_t* denominator, int16_t* mode) const {
    *numerator = zoom_.numerator;
    *denominator = zoom_.denominator;
    *mode = zoom_.mode;
}

void CCurrPage::SetZoom(int16_t numerator, int16_t denominator, int16_t mode, bool recalc) {
    previousZoom_.mode = zoom_.mode;
    previousZoom_.numerator = zoom_.numerator;
    previousZoom_.denominator = zoom_.denominator;
    zoom_.numerator = numerator;
    zoom_.denominator = denominator;
    zoom_.mode = mode;
    if (recalc)
        RecalcAll();
}

void CCurrPage::SaveZoom(bool recalc, int16_t numerator, int16_t denominator) {
    savedZoom_ = zoom_;
    zoom_.numerator = numerator;
    zoom_.denominator = denominator;
    if (recalc)
        RecalcAll();
}

void CCurrPage::RestoreZoom(bool recalc) {
    zoom_ = savedZoom_;
    if (recalc)
        RecalcAll();
}

// ---- frame lists ----

bool CCurrPage::CanAddFrame() {
    if (frameCount_ < kSpreadLimit)
        return true;
    if (warnings_ & kWarnFrameLimit)
        ShowInfoAlertById(GroupFrameManager, kMessageFrameLimit, 0);
    warnings_ &= uint8_t(~kWarnFrameLimit);
    return false;
}

bool CCurrPage::AddFrame(CFrame* frame) {
    if (!CanAddFrame() || !frame)
        return false;
    if (IndexOfFrame(frame) >= 0)
        return true;
    frames_[size_t(frameCount_++)] = frame;
    document_->SetModifiedFlag();
    return true;
}

bool CCurrPage::InsertFrameAt(CFrame* frame, int32_t index) {
    if (!frame)
        return false;
    if (index < 0)
        index = 0;
    if (index >= frameCount_)
        return AddFrame(frame);
    if (!CanAddFrame())
        return false;
    std::copy_backward(frames_.begin() + index, frames_.begin() + frameCount_,
                       frames_.begin() + frameCount_ + 1);
    frames_[size_t(index)] = frame;
    ++frameCount_;
    return true;
}

bool CCurrPage::RemoveFrame(CFrame* frame) {
    const int32_t index = IndexOfFrame(frame);
    if (!frame || index < 0)
        return false;
    std::copy(frames_.begin() + index + 1, frames_.begin() + frameCount_, frames_.begin() + index);
    frames_[size_t(--frameCount_)] = nullptr;
    document_->SetModifiedFlag();
    return true;
}

int32_t CCurrPage::IndexOfFrameId(uint16_t frameId) const {
    for (int16_t i = 0; i < frameCount_; ++i)
        if (frames_[size_t(i)]->ident.frameId == frameId)
            return i;
    return -1;
}

int32_t CCurrPage::IndexOfFrame(const CFrame* frame) const {
    for (int16_t i = 0; i < frameCount_; ++i)
        if (frames_[size_t(i)] == frame)
            return i;
    return -1;
}

CFrame* CCurrPage::FindFrameById(uint16_t frameId) const {
    const int32_t index = IndexOfFrameId(frameId);
    return index < 0 ? nullptr : frames_[size_t(index)];
}

void CCurrPage::MoveToLevelFromTop(CFrame* frame, int32_t n) {
    const int32_t from = IndexOfFrame(frame);
    const int32_t to = frameCount_ - n - 1;
    if (from < 0 || to <= from)
        return;
    std::copy(frames_.begin() + from + 1, frames_.begin() + to + 1, frames_.begin() + from);
    frames_[size_t(to)] = frame;
}

void CCurrPage::MoveToIndex(CFrame* frame, int32_t index) {
    const int32_t from = IndexOfFrame(frame);
    if (from < 0 || index < 0 || index >= from)
        return;
    std::copy_backward(frames_.begin() + index, frames_.begin() + from, frames_.begin() + from + 1);
    frames_[size_t(index)] = frame;
}

void CCurrPage::MoveUpOne(CFrame* frame, int32_t n) {
    const int32_t i = IndexOfFrame(frame);
    if (i < 0 || i + n >= frameCount_ - 1)
        return;
    std::swap(frames_[size_t(i)], frames_[size_t(i + 1)]);
}

CFrame* CCurrPage::FrameAtPoint(const Point& point, int32_t n) {
    if (n < 0)
        n = 0;
    for (int32_t i = frameCount_ - 1 - n; i >= 0; --i)
        if (frames_[size_t(i)]->HitTest(point))
            return frames_[size_t(i)];
    return nullptr;
}

bool CCurrPage::CanAddGroupFrame() {
    if (groupCount_ < kSpreadLimit)
        return true;
    if (warnings_ & kWarnGroupLimit)
        ShowInfoAlertById(GroupFrameManager, kMessageGroupLimit, 0);
    warnings_ &= uint8_t(~kWarnGroupLimit);
    return false;
}

bool CCurrPage::AddGroupFrame(CFrame* group) {
    if (!CanAddGroupFrame() || !group)
        return false;
    if (IndexOfGroupFrame(group) >= 0)
        return true;
    groups_[size_t(groupCount_++)] = group;
    return true;
}

bool CCurrPage::RemoveGroupFrame(CFrame* group) {
    const int32_t index = IndexOfGroupFrame(group);
    if (!group || index < 0)
        return false;
    std::copy(groups_.begin() + index + 1, groups_.begin() + groupCount_, groups_.begin() + index);
    groups_[size_t(--groupCount_)] = nullptr;
    return true;
}

int32_t CCurrPage::IndexOfGroupFrame(const CFrame* group) const {
    for (int16_t i = 0; i < groupCount_; ++i)
        if (groups_[size_t(i)] == group)
            return i;
    return -1;
}

CFrame* CCurrPage::FindGroupFrame(int32_t groupId) const {
    for (int16_t i = 0; i < groupCount_; ++i)
        if (groups_[size_t(i)]->ident.frameId == groupId)
            return groups_[size_t(i)];
    return nullptr;
}

namespace {

// A group grouped again is carried below the id of the group it went into.
bool CarriesGroup(const CFrame* frame, int32_t groupId) {
    for (int32_t depth = 0; depth < frame->GroupDepth(); ++depth)
        if (frame->GetGroupId(depth) == groupId)
            return true;
    return false;
}

}  // namespace

bool CCurrPage::GetGroupBounds(int32_t groupId, Rect* out) const {
    *out = Rect{};
    bool any = false;
    for (int16_t i = 0; i < frameCount_; ++i) {
        const CFrame* frame = frames_[size_t(i)];
        if (!CarriesGroup(frame, groupId))
            continue;
        Rect bounds;
        frame->GetBoundsRect(&bounds, false, 0);
        if (any)
            UnionRects(*out, bounds, out);
        else
            *out = bounds;
        any = true;
    }
    return any;
}

void CCurrPage::GetMemberBounds(const CFrame* frame, Rect* out) const {
    if (frame->GroupDepth() > 0)
        if (const CFrame* group = FindGroupFrame(frame->GetGroupId(-1))) {
            group->GetBoundsRect(out, false, 0);
            return;
        }
    frame->GetBoundsRect(out, false, 0);
}

CFrame* CCurrPage::NextTextFrame(int32_t* index) const {
    for (; *index < frameCount_; ++*index)
        if (frames_[size_t(*index)]->GetType() == kFrameText)
            return frames_[size_t((*index)++)];
    return nullptr;
}

// ---- state of all frames ----

void CCurrPage::SetRedrawState(uint8_t state) {
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        if (state != 0)
            frame->SetRedrawState(state);
        else if (frame->RedrawState() == kRedrawDrawn)
            frame->SetRedrawState(kRedrawNone);
    }
}

void CCurrPage::ResetChangeState() {
    for (int16_t i = 0; i < frameCount_; ++i)
        frames_[size_t(i)]->BeginChange(ChangeStep::kEnd, RegionState::kStale);
}

void CCurrPage::MarkAllContentChanged() {
    for (int16_t i = 0; i < frameCount_; ++i) {
        document_->FrameTable()->BeginChangeKeepingUndo(frames_[size_t(i)]);
        frames_[size_t(i)]->MarkContentChanged(true);
    }
}

void CCurrPage::RecalcAll() {
    for (int16_t i = 0; i < frameCount_; ++i)
        frames_[size_t(i)]->Recalc(true);
    for (int16_t i = 0; i < groupCount_; ++i)
        groups_[size_t(i)]->Recalc(true);
}

void CCurrPage::OffsetAll(const Point& delta, bool forward) {
    for (int16_t i = 0; i < frameCount_; ++i) {
        frames_[size_t(i)]->SetOrigin(delta, forward, false);
        frames_[size_t(i)]->Recalc(false);
    }
}

void CCurrPage::RefreshDataFrames() {
    bool any = false;
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        const int16_t type = frame->GetType();
        const bool dataKind = type == kFrameText || type == kFrameBarcode || type == kFrameAddress ||
                              type == kFrameField || type == kFrameFieldPicture ||
                              type == kFrameRecordPicture || type == kFrameNotes;
        if (!dataKind || !frame->ident.showData)
            continue;
        document_->FrameTable()->BeginChangeKeepingUndo(frame);
        frame->MarkContentChanged(true);
        if (type != kFrameText)
            frame->Recalc(false);
        any = true;
    }
    if (!any)
        return;
    // Merged values do not make the document modified.
    const bool modified = document_->IsModified();
    RedrawPage(PageRedraw::kMarks | PageRedraw::kLater | PageRedraw::kTyping);
    document_->SetModifiedFlag(modified);
}

void CCurrPage::ReflowTextFrames() {
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        if (!IsTextLike(frame))
            continue;
        frame->MarkContentChanged(true);
        document_->StoryTable()->LoadEntry(frame->ident.storyId, kEntryHeld);
        document_->FrameTable()->ReflowFrame(frame->ident.frameId);
    }
}

void CCurrPage::LoadStories() {
    for (int16_t i = 0; i < frameCount_; ++i)
        if (frames_[size_t(i)]->GetType() == kFrameText)
            document_->StoryTable()->LoadEntry(frames_[size_t(i)]->ident.storyId, kEntryHeld);
}

// ---- drawing and regions ----

bool CCurrPage::IsSeeThrough(const CFrame* frame) {
    const int16_t type = frame->GetType();
    return type == kFrameLine || type == kFrameArc || !frame->HasBackground();
}

bool CCurrPage::IsTextLike(const CFrame* frame) {
    const int16_t type = frame->GetType();
    return type == kFrameText || type == kFrameNotes;
}

bool CCurrPage::FrameMeets(const CFrame* frame, const Rect& area) const {
    Rect shown;
    frame->GetShownBounds(&shown, 0);
    return RectsMeet(shown, area);
}

void CCurrPage::DrawFrames(host::DrawContext& dc, bool clip) {
    paintPending_ = 0;
    // Under a hold the stack was renewed for the whole picture already.
    const bool held = drawingFrames_;
    if (clip && !held)
        RenewStackKey();
    drawingFrames_ = clip || held;
    for (int16_t i = 0; i < frameCount_; ++i)
        if (frames_[size_t(i)]->RedrawState() != kRedrawNone)
            frames_[size_t(i)]->Draw(dc, clip);
    drawingFrames_ = held;
    DrawSelectionMarks(dc);
}

namespace {

#ifdef NDEBUG
bool gCheckKeptAreas = false;
#else
bool gCheckKeptAreas = true;
#endif

uint64_t NewStackNumber() {
    static uint64_t numbers = 0;
    return ++numbers;
}

void CheckKeptArea(const host::Region& kept, const host::Region& fresh, const char* what) {
    CCurrPage::CheckKept(kept == fresh, what);
}

}  // namespace

void CCurrPage::CheckKeptAreas(bool on) { gCheckKeptAreas = on; }

bool CCurrPage::CheckingKeptAreas() { return gCheckKeptAreas; }

// What was kept past a change its key does not hold: every later redraw
// would show it.
void CCurrPage::CheckKept(bool same, const char* what) {
    if (!same)
        qFatal("A kept %s differs from one worked out afresh.", what);
}

void CCurrPage::ForgetCoveredAreas() { stackNumber_ = NewStackNumber(); }

void CCurrPage::MakeFrameRegions() {
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        if (!frame->RegionValid()) {
            host::Region made;
            frame->GetRegion(ViewContext(), &made);
        }
    }
}

StackKey CCurrPage::CurrentStackKey() const {
    // Frames the table no longer holds leave what they cover uncovered.
    const CFrameTable* table = document_->FrameTable();
    std::vector<uint16_t> listed(size_t(std::max(table->Count(), 0)));
    for (size_t i = 0; i < listed.size(); ++i)
        listed[i] = table->IdAt(int32_t(i));
    std::sort(listed.begin(), listed.end());
    StackKey key;
    key.client = ViewLogicalClientRect();
    key.layers.reserve(size_t(frameCount_));
    for (int16_t i = 0; i < frameCount_; ++i) {
        const CFrame* frame = frames_[size_t(i)];
        const bool opaque = frame->IsOpaque();
        key.layers.push_back(StackKey::Layer{
            frame, frame->RegionValid() ? frame->RegionSerial() : 0, frame->Bounds(), opaque,
            frame->GetType() == kFrameLine,
            opaque && (frame->ident.frameId == 0 ||
                       !std::binary_search(listed.begin(), listed.end(), frame->ident.frameId))});
    }
    return key;
}

void CCurrPage::RenewStackKey() {
    MakeFrameRegions();
    StackKey key = CurrentStackKey();
    if (stackNumber_ != 0 && key == stackKey_)
        return;
    stackKey_ = std::move(key);
    stackNumber_ = NewStackNumber();
}

void CCurrPage::DrawSelectionMarks(host::DrawContext& dc) {
    if (!marksEnabled_)
        return;
    for (int16_t i = 0; i < frameCount_; ++i) {
        frames_[size_t(i)]->DrawHandles(dc, true);
        frames_[size_t(i)]->SetRedrawState(kRedrawDrawn);
    }
    for (int16_t i = 0; i < groupCount_; ++i) {
        groups_[size_t(i)]->DrawHandles(dc, true);
        groups_[size_t(i)]->SetRedrawState(kRedrawDrawn);
    }
}

CCurrPage::StackHold::StackHold(CCurrPage& page) : page_(page), held_(page.drawingFrames_) {
    if (!held_)
        page_.RenewStackKey();
    page_.drawingFrames_ = true;
}

CCurrPage::StackHold::~StackHold() { page_.drawingFrames_ = held_; }

bool CCurrPage::ClipBelowFrame(const CFrame* frame, host::Region* region, bool) {
    // Worked out again only when a frame, its region or the order changed.
    if (!drawingFrames_)
        RenewStackKey();
    if (const host::Region* kept = frame->KeptClipBelow(stackNumber_)) {
        if (gCheckKeptAreas)
            CheckKeptArea(*kept, WorkOutClipBelow(frame), "covered area of a frame");
        *region = *kept;
        return true;
    }
    *region = WorkOutClipBelow(frame);
    frame->KeepClipBelow(*region, stackNumber_);
    return true;
}

bool CCurrPage::EdgeBelowFrame(const CFrame* frame, host::Region* region) {
    if (!drawingFrames_)
        RenewStackKey();
    if (const host::Region* kept = frame->KeptEdgeBelow(stackNumber_)) {
        if (gCheckKeptAreas)
            CheckKeptArea(*kept, EdgeWithin(frame, WorkOutClipBelow(frame)), "uncovered edge of a frame");
        *region = *kept;
        return true;
    }
    host::Region below;
    ClipBelowFrame(frame, &below, true);
    *region = EdgeWithin(frame, below);
    frame->KeepEdgeBelow(*region, stackNumber_);
    return true;
}

void CCurrPage::DrawSeeThroughAbove(host::DrawContext& dc, const CFrame* frame) {
    const int32_t index = IndexOfFrame(frame);
    const Rect area = dc.clipBox();
    if (index < 0 || area.left >= area.right || area.top >= area.bottom)
        return;
    StackHold hold(*this);
    for (int32_t i = index + 1; i < frameCount_; ++i) {
        CFrame* above = frames_[size_t(i)];
        if (!above->IsOpaque() && FrameMeets(above, area))
            above->Draw(dc, true);
    }
}

host::Region CCurrPage::EdgeWithin(const CFrame* frame, const host::Region& below) {
    host::Region outline;
    const_cast<CFrame*>(frame)->GetRegion(ViewContext(), &outline);
    host::Region edge = outline.frame(1, 1);
    edge.combine(edge, below, host::RegionCombine::And);
    return edge;
}

host::Region CCurrPage::WorkOutClipBelow(const CFrame* frame) {
    host::Region region;
    const int32_t index = IndexOfFrame(frame);
    Rect bounds = frame->Bounds();
    if (frame->GetType() == kFrameLine) {
        region = host::Region::fromRect(ViewLogicalClientRect());
        // A line's edge and its stroke reach past its bounds, and opaque
        // frames above must hide them there too.
        frame->GetShownBounds(&bounds, 0);
    } else {
        const_cast<CFrame*>(frame)->GetRegion(ViewContext(), &region);
    }
    for (int32_t i = index + 1; index >= 0 && i < frameCount_; ++i) {
        CFrame* above = frames_[size_t(i)];
        if (!above->IsOpaque() || !RectsMeet(above->Bounds(), bounds))
            continue;
        host::Region cover;
        above->GetRegion(ViewContext(), &cover);
        region.combine(region, cover, host::RegionCombine::Diff);
    }
    return region;
}

void CCurrPage::GetUncoveredRegion(host::Region* region) {
    if (region->isEmpty())
        *region = host::Region::fromRect(ViewLogicalClientRect());
    // Worked out again only when the area, a frame, its region or the
    // order changed.
    if (!drawingFrames_)
        RenewStackKey();
    if (uncoveredStack_ == stackNumber_ && *region == uncoveredFrom_) {
        if (gCheckKeptAreas) {
            host::Region fresh = *region;
            TakeCoveredAway(&fresh);
            CheckKeptArea(uncovered_, fresh, "uncovered sheet");
        }
        *region = uncovered_;
        return;
    }
    uncoveredFrom_ = *region;
    TakeCoveredAway(region);
    uncovered_ = *region;
    uncoveredStack_ = stackNumber_;
}

void CCurrPage::TakeCoveredAway(host::Region* region) {
    const Rect area = region->bounds();
    std::vector<host::Region> covers;
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        if (!frame->IsOpaque() || !RectsMeet(frame->Bounds(), area) ||
            document_->FrameTable()->IndexOfId(frame->ident.frameId) < 0)
            continue;
        covers.emplace_back();
        frame->GetRegion(ViewContext(), &covers.back());
    }
    if (covers.empty())
        return;
    // Taken away one by one, every cover costs what the ever more ragged
    // remainder holds; joined in pairs first, they cost what they hold.
    while (covers.size() > 1) {
        const size_t half = (covers.size() + 1) / 2;
        for (size_t k = 0; k + half < covers.size(); ++k)
            covers[k].combine(covers[k], covers[k + half], host::RegionCombine::Or);
        covers.resize(half);
    }
    region->combine(*region, covers.front(), host::RegionCombine::Diff);
}

void CCurrPage::MarkOverlapping(const Rect& r, int32_t index, bool after, bool seeThroughOnly) {
    const int32_t from = after ? index + 1 : 0;
    const int32_t to = after ? frameCount_ : index;
    for (int32_t i = from; i < to; ++i) {
        CFrame* frame = frames_[size_t(i)];
        if (seeThroughOnly && !IsSeeThrough(frame))
            continue;
        if (FrameMeets(frame, r))
            frame->SetRedrawState(kRedrawNeeded);
    }
}

void CCurrPage::InvalidateChanged(int32_t kind) {
    const bool typing = (kind & kCoverTyping) != 0;
    const int32_t base = kind & ~kCoverTyping;
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        if (!frame->IsChanging())
            continue;
        Rect previous;
        Rect current;
        frame->GetShownBounds(&previous, 1);
        frame->GetShownBounds(&current, 0);
        Rect area = base == kCoverWhereItWas || base == kCoverWhereItWasNoRunaround ? previous : current;
        int32_t frameKind = base;
        if (typing && RectsEqual(previous, current))
            frameKind = kCoverAreaOnly;
        area = Grown(area, 1);
        InvalidateInView(area);
        MarkCoveredFrames(i, area, frameKind);
    }
}

void CCurrPage::MarkCoveredFrames(int32_t index, const Rect& area, int32_t kind) {
    CFrame* changed = frames_[size_t(index)];
    // Where the changed frame is, the frames below show through all of the
    // area, or, when it is opaque, through the ring the area is grown by
    // and the corners a turned one leaves open. There the sheet is painted
    // again except under opaque frames, which keep what they showed: the
    // others must be drawn again over it.
    const bool covers = (kind == kCoverAreaOnly || kind == kCoverWhereItIs) && changed->IsOpaque();
    host::Region open;
    if (covers) {
        host::Region cover;
        changed->GetRegion(ViewContext(), &cover);
        open = host::Region::fromRect(area);
        open.combine(open, cover, host::RegionCombine::Diff);
    }
    const auto showsThrough = [&](const CFrame* below) {
        if (!covers)
            return true;
        Rect shown;
        below->GetShownBounds(&shown, 0);
        return !below->IsOpaque() && open.intersects(shown);
    };
    if (kind == kCoverAreaOnly) {
        InvalidateInView(area);
        MarkOverlapping(area, index, true, false);
        for (int32_t i = 0; i < index; ++i) {
            CFrame* below = frames_[size_t(i)];
            if (FrameMeets(below, area) && showsThrough(below))
                below->SetRedrawState(kRedrawNeeded);
        }
        return;
    }
    MarkOverlapping(area, index, true, false);
    const bool runaround = kind != kCoverWhereItWasNoRunaround && changed->ident.runaroundMode != 0;
    for (int32_t i = 0; i < index; ++i) {
        CFrame* below = frames_[size_t(i)];
        if (!FrameMeets(below, area))
            continue;
        if (showsThrough(below))
            below->SetRedrawState(kRedrawNeeded);
        if (runaround && IsTextLike(below) && !below->ident.ignoreRunaround) {
            below->SetRedrawState(kRedrawNeeded);
            below->MarkContentChanged(true);
            MarkCoveredFrames(i, Grown(below->Bounds(), 1), kCoverAreaOnly);
        }
    }
}

void CCurrPage::InvalidateOverlapping(const CFrame* frame, bool above) {
    const int32_t index = IndexOfFrame(frame);
    if (index >= 0)
        MarkOverlapping(Grown(frame->Bounds(), 1), index, above, false);
}

void CCurrPage::InvalidateAround(const CFrame* frame, bool above, bool force) {
    const int32_t index = IndexOfFrame(frame);
    if (index < 0 || (frame->ident.runaroundMode == 0 && !force))
        return;
    const int32_t from = above ? index + 1 : 0;
    const int32_t to = above ? frameCount_ : index;
    for (int32_t i = from; i < to; ++i) {
        CFrame* other = frames_[size_t(i)];
        if (!FrameMeets(other, frame->Bounds()))
            continue;
        other->SetRedrawState(kRedrawNeeded);
        if (IsTextLike(other) && !other->ident.ignoreRunaround) {
            other->MarkContentChanged(true);
            MarkCoveredFrames(i, Grown(other->Bounds(), 1), kCoverAreaOnly);
        }
    }
}

void CCurrPage::RedrawPage(PageRedraw how) {
    const bool typing = Has(how, PageRedraw::kTyping);
    SetRedrawState(kRedrawNone);
    InvalidateChanged(typing ? kCoverWhereItWas | kCoverTyping : kCoverWhereItWas);
    InvalidateChanged(typing ? kCoverWhereItIs | kCoverTyping : kCoverWhereItIs);
    ResetChangeState();
    if (document_->FrameTable()->ReflowPending(false)) {
        InvalidateChanged(kCoverAreaOnly);
        ResetChangeState();
    }
    wrappedFrameId_ = 0;
    document_->SetModifiedFlag();
    paintPending_ = 1;
    if (Has(how, PageRedraw::kLater) || !document_->redrawOption)
        return;
    host::DrawContext& dc = ViewContext();
    if (Has(how, PageRedraw::kMarks)) {
        for (int16_t i = 0; i < frameCount_; ++i)
            frames_[size_t(i)]->DrawHandles(dc, true);
        for (int16_t i = 0; i < groupCount_; ++i)
            groups_[size_t(i)]->DrawHandles(dc, true);
    }
    marksEnabled_ = 0;
    if (document_->View())
        document_->View()->UpdateNow();
    marksEnabled_ = 255;
    DrawSelectionMarks(dc);
    // The marks reach the surface after the window showed it.
    if (document_->View())
        document_->View()->update();
}

// ---- printing ----

void CCurrPage::BeginPrintPage(int16_t printMode, int16_t pageNumber) {
    int32_t slot = 0;
    if (pageNumber_[1] == pageNumber && pageNumber != kNoPageNumber)
        slot = 1;
    else if (pageNumber_[0] != pageNumber || pageNumber == kNoPageNumber)
        ShowDeveloperCheck(" GetPIndex Error .....");
    SaveZoom(false, 1, 1);
    const Rect& r = slotRect_[size_t(slot)];
    for (int16_t i = 0; i < frameCount_; ++i)
        frames_[size_t(i)]->SetPrintOffset(1, uint8_t(printMode), r.left, r.top);
    printSlot_ = slot;
}

void CCurrPage::EndPrintPage(int16_t) {
    RestoreZoom(false);
    const Rect& r = slotRect_[size_t(printSlot_)];
    for (int16_t i = 0; i < frameCount_; ++i)
        frames_[size_t(i)]->SetPrintOffset(0, 0, r.left, r.top);
}

// ---- guides ----

bool CCurrPage::AddGuide(uint8_t kind, const Point& devicePoint) {
    Point onPage;
    const int16_t shown = document_->PointToPage(devicePoint, &onPage);
    if (shown == 0)
        return false;
    const int16_t slot = document_->GetSpreadSlot(shown);
    if (slot < 0)
        return false;
    for (GuideEntry& guide : guides_[size_t(slot)]) {
        if (guide.kind != kGuideEmpty)
            continue;
        guide.kind = kind;
        guide.position = int16_t(kind == kGuideVertical ? onPage.x : onPage.y);
        InvalidateGuides();
        return true;
    }
    return false;
}

bool CCurrPage::FindGuideNear(const Point& point, int32_t* slot, int32_t* guide, uint8_t kind,
                              int32_t tolerance) const {
    Point device = point;
    if (document_->View())
        document_->View()->PointToDevice(&device);
    Point onPage;
    const int16_t shown = document_->PointToPage(device, &onPage);
    if (shown == 0)
        return false;
    const int16_t s = document_->GetSpreadSlot(shown);
    if (s < 0)
        return false;
    for (int32_t i = 0; i < kGuidesPerPage; ++i) {
        const GuideEntry& g = guides_[size_t(s)][size_t(i)];
        if (g.kind == kGuideEmpty || (kind != 0 && g.kind != kind))
            continue;
        const int32_t along = g.kind == kGuideVertical ? onPage.x : onPage.y;
        if (std::abs(g.position - along) < tolerance) {
            *slot = s;
            *guide = i;
            return true;
        }
    }
    return false;
}

bool CCurrPage::PickGuide(const Point& point) {
    int32_t slot = 0;
    int32_t index = 0;
    if (!FindGuideNear(point, &slot, &index, 0, 3))
        return false;
    GuideEntry& guide = guides_[size_t(slot)][size_t(index)];
    const bool vertical = guide.kind == kGuideVertical;
    guide = GuideEntry{};
    InvalidateGuides();
    if (CLabelsView* view = document_->View()) {
        view->UpdateNow();
        view->TrackGuide(point, vertical);
    }
    return true;
}

void CCurrPage::SnapToGuides(const Point& point, Point* out) const {
    const int32_t tolerance = zoom_.mode == 1 ? 18 : 9;
    Point p = point;
    document_->ScreenToDocPoint(&p);
    bool snappedX = false;
    bool snappedY = false;
    for (int32_t s = 0; s < 2; ++s) {
        if (pageId_[size_t(s)] == -1)
            continue;
        const Rect& slot = slotRect_[size_t(s)];
        for (const GuideEntry& g : guides_[size_t(s)]) {
            if (g.kind == kGuideHorizontal && !snappedY &&
                std::abs(slot.top + g.position - p.y) < tolerance) {
                p.y = slot.top + g.position;
                snappedY = true;
            } else if (g.kind == kGuideVertical && !snappedX &&
                       std::abs(slot.left + g.position - p.x) < tolerance) {
                p.x = slot.left + g.position;
                snappedX = true;
            }
        }
    }
    Point screen = p;
    document_->DocToScreenPoint(&screen);
    *out = Point{snappedX ? screen.x : point.x, snappedY ? screen.y : point.y};
}

void CCurrPage::MakeGuideGrid(int16_t horizontalStep, int16_t verticalStep) {
    if (!document_->IsLeftPageShown())
        return;
    auto& guides = guides_[0];
    guides.fill(GuideEntry{});
    if (horizontalStep == 0 && verticalStep == 0)
        return;
    document_->SetModifiedFlag();
    const int32_t width = slotRect_[0].width();
    const int32_t height = slotRect_[0].height();
    int32_t y = verticalStep;
    int32_t x = horizontalStep;
    size_t used = 0;
    bool horizontalTurn = true;
    while (used < guides.size()) {
        const bool moreY = verticalStep > 0 && y < height;
        const bool moreX = horizontalStep > 0 && x < width;
        if (!moreY && !moreX)
            break;
        if ((horizontalTurn && moreY) || !moreX) {
            guides[used++] = GuideEntry{int16_t(y), kGuideHorizontal, 0};
            y += verticalStep;
        } else {
            guides[used++] = GuideEntry{int16_t(x), kGuideVertical, 0};
            x += horizontalStep;
        }
        horizontalTurn = !horizontalTurn;
    }
    InvalidateGuides();
}

void CCurrPage::GetGuideSpacing(int16_t* vertical, int16_t* horizontal) const {
    *vertical = 0;
    *horizontal = 0;
    const int16_t slot = document_->GetSpreadSlot(1);
    if (slot < 0)
        return;
    auto spacing = [&](uint8_t kind) {
        int32_t least = 0;
        int32_t last = 0;
        bool first = true;
        for (const GuideEntry& g : guides_[size_t(slot)]) {
            if (g.kind != kind)
                continue;
            const int32_t distance = first ? g.position : std::abs(g.position - last);
            if (first || distance < least)
                least = distance;
            first = false;
            last = g.position;
        }
        return int16_t(least);
    };
    *vertical = spacing(kGuideVertical);
    *horizontal = spacing(kGuideHorizontal);
}

void CCurrPage::InvalidateGuides() {
    if (document_->View())
        document_->View()->InvalidateAll();
    document_->SetModifiedFlag();
}

// ---- alignment links ----

void CCurrPage::AlignToAnchor(const CFrame* anchor, CFrame* frame, int32_t axis, int32_t mode) {
    if (mode == 0)
        return;
    Rect a;
    Rect f;
    GetMemberBounds(anchor, &a);
    GetMemberBounds(frame, &f);
    Point delta;
    const bool horizontal = axis == 1;
    const int32_t aLow = horizontal ? a.left : a.top;
    const int32_t aHigh = horizontal ? a.right : a.bottom;
    const int32_t fLow = horizontal ? f.left : f.top;
    const int32_t fHigh = horizontal ? f.right : f.bottom;
    int32_t move = 0;
    if (mode == 1)
        move = aLow - fLow;
    else if (mode == 2)
        move = (aLow + aHigh) / 2 - (fLow + fHigh) / 2;
    else if (mode == 3)
        move = aHigh - fHigh;
    (horizontal ? delta.x : delta.y) = move;
    // The state before the user's change stays the undo state.
    const bool wasChanging = frame->SetChanging(true);
    frame->Offset(delta, 0, false);
    frame->SetChanging(wasChanging);
    frame->Recalc(true);
}

void CCurrPage::RemoveAlignLinks(uint16_t hAnchor, uint16_t vAnchor) {
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        if (frame->attr.hAnchorId == hAnchor || frame->attr.vAnchorId == vAnchor)
            frame->SetAlignLink(0, 0, 0, 0);
    }
}

// ---- text runaround ----

void CCurrPage::CollectWrapFrames(const CFrame* textFrame) {
    wrapFrames_.clear();
    const int32_t index = IndexOfFrame(textFrame);
    if (index < 0)
        return;
    // Measured in points, not in the pixels of the zoom: which frames the
    // text runs around must not change with the zoom it was laid out at.
    Rect text;
    textFrame->GetBoundsRect(&text, false, 0);
    for (int32_t i = index + 1; i < frameCount_; ++i) {
        Rect above;
        frames_[size_t(i)]->GetBoundsRect(&above, false, 0);
        if (RectsMeet(above, text))
            wrapFrames_.push_back(frames_[size_t(i)]);
    }
    wrappedFrameId_ = textFrame->ident.frameId;
}

bool CCurrPage::UpdateAlignLinks() {
    bool aligned = false;
    bool moved = false;
    for (int16_t i = 0; i < frameCount_; ++i) {
        CFrame* frame = frames_[size_t(i)];
        uint16_t hAnchor = 0, vAnchor = 0;
        int16_t hMode = 0, vMode = 0;
        frame->GetAlignLink(&hAnchor, &vAnchor, &hMode, &vMode);
        if (hAnchor == 0 || vAnchor == 0)
            continue;
        const CFrame* h = FindFrameById(hAnchor);
        const CFrame* v = FindFrameById(vAnchor);
        if (!h || !v || h == frame || v == frame)
            continue;
        const FrameGeometry before = frame->attr.geometry;
        AlignToAnchor(h, frame, 1, hMode);
        AlignToAnchor(v, frame, 2, vMode);
        aligned = true;
        if (frame->attr.geometry.x != before.x || frame->attr.geometry.y != before.y)
            moved = true;
    }
    if (aligned) {
        RecalcGroups();
        ReflowTextFrames();
    }
    return moved;
}

void CCurrPage::RecalcGroups() {
    for (int16_t i = 0; i < groupCount_; ++i)
        if (auto* group = dynamic_cast<CGroupFrame*>(groups_[size_t(i)]))
            group->RecalcGroupBounds();
}
