#pragma once
// The spread the label editor shows: up to two pages side by side, the
// frames lying on them in stacking order (index 0 at the bottom), the group
// frames of the spread, the guides of both pages and the zoom ratio that
// turns document points into screen units. It loads a spread from the
// page, frame and story tables and puts it back when another is shown,
// decides which frames must be redrawn after a change, and its RedrawPage
// is the one way a change reaches the screen.
#include "docmodel/page_table.h"
#include "host/draw_context.h"
#include "host/region.h"
#include "host/types.h"

#include <array>
#include <cstdint>
#include <vector>

class CFrame;
class CLabelsDoc;

constexpr int16_t kSpreadCapacity = 450;
// The spread refuses a frame or group frame once this many are listed.
constexpr int16_t kSpreadLimit = 449;

// How RedrawPage brings a change to the screen, combined with |. kMarks: the
// selection marks are on the screen and are taken off around the update.
// kLater: only mark what changed, for the view's next paint to show.
// kTyping: the change comes from typing; a frame that kept its bounds only
// has its own area redrawn.
enum class PageRedraw : uint8_t { kPlain = 0, kMarks = 1, kLater = 2, kTyping = 4 };
constexpr PageRedraw operator|(PageRedraw a, PageRedraw b) { return PageRedraw(uint8_t(a) | uint8_t(b)); }
constexpr bool Has(PageRedraw set, PageRedraw flag) { return (uint8_t(set) & uint8_t(flag)) != 0; }

// Warnings that may be shown once per spread.
constexpr uint8_t kWarnGroupLimit = 0x01;
constexpr uint8_t kWarnFrameLimit = 0x02;
constexpr uint8_t kWarnMissingGroup = 0x04;

// Kinds of InvalidateChanged and MarkCoveredFrames.
constexpr int32_t kCoverWhereItWas = 1;
constexpr int32_t kCoverWhereItIs = 2;
constexpr int32_t kCoverWhereItWasNoRunaround = 4;
constexpr int32_t kCoverAreaOnly = 8;
constexpr int32_t kCoverTyping = 0x10;

// Everything the covered areas are worked out from: the view's client area
// and, frame by frame in stacking order, which making of its region it has
// (0: none made), where it lies and whether it hides what lies below.
struct StackKey {
    struct Layer {
        const CFrame* frame = nullptr;
        uint64_t regionSerial = 0;
        Rect bounds;
        bool opaque = false;
        bool line = false;
        // Opaque, but no longer in the frame table: it hides nothing.
        bool unlisted = false;
        friend bool operator==(const Layer&, const Layer&) = default;
    };
    Rect client;
    std::vector<Layer> layers;
    friend bool operator==(const StackKey&, const StackKey&) = default;
};

struct ZoomState {
    int16_t mode = 4;
    int16_t numerator = 1;
    int16_t denominator = 1;
    int16_t viewValue1 = 0;
    int16_t viewValue2 = 0;
};

class CCurrPage {
public:
    explicit CCurrPage(CLabelsDoc* document);

    // ---- spread and pages ----
    void UpdatePageRects();
    // False when the spread already shows those pages.
    bool SetSpread(int16_t leftNumber, int16_t rightNumber);
    void EnterSpread(bool withPasteboard);
    int32_t LeaveSpread();
    // 0 with the slot of the page id; 1 after the " GetIndex Error ....."
    // check, with slot 1 when only the right slot holds a page, else 0.
    int32_t GetIndex(int32_t pageId, int32_t* slot) const;
    int16_t GetPageNumber(int32_t pageId) const;
    int32_t FindPageForRect(const Rect& r, uint8_t* placement) const;
    void CurrPage2Page();
    void Page2CurrPage();
    void LoadFrames();
    void AssignPages();
    int32_t MoveToPasteboard();
    void RenumberZOrder();
    void TakePasteboardFrames();

    // ---- zoom ----
    void GetZoom(int16_t* numerator, int16_t* denominator, int16_t* mode) const;
    void SetZoom(int16_t numerator, int16_t denominator, int16_t mode, bool recalc);
    void SaveZoom(bool recalc, int16_t numerator, int16_t denominator);
    void RestoreZoom(bool recalc);

    // ---- frame lists ----
    bool CanAddFrame();
    bool AddFrame(CFrame* frame);
    bool InsertFrameAt(CFrame* frame, int32_t index);
    bool RemoveFrame(CFrame* frame);
    int32_t IndexOfFrameId(uint16_t frameId) const;
    int32_t IndexOfFrame(const CFrame* frame) const;
    CFrame* FindFrameById(uint16_t frameId) const;
    void MoveToLevelFromTop(CFrame* frame, int32_t n);
    void MoveToIndex(CFrame* frame, int32_t index);
    void MoveUpOne(CFrame* frame, int32_t n);
    CFrame* FrameAtPoint(const Point& point, int32_t n);
    bool CanAddGroupFrame();
    bool AddGroupFrame(CFrame* group);
    bool RemoveGroupFrame(CFrame* group);
    int32_t IndexOfGroupFrame(const CFrame* group) const;
    CFrame* FindGroupFrame(int32_t groupId) const;
    // Document units; false, and an empty rectangle, when no frame shown
    // carries the group.
    bool GetGroupBounds(int32_t groupId, Rect* out) const;
    void GetMemberBounds(const CFrame* frame, Rect* out) const;
    CFrame* NextTextFrame(int32_t* index) const;

    // ---- state of all frames ----
    void SetRedrawState(uint8_t state);
    void ResetChangeState();
    void MarkAllContentChanged();
    void RecalcAll();
    void OffsetAll(const Point& delta, bool forward);
    void RefreshDataFrames();
    void LoadStories();
    // Every text and Notes frame of the spread is marked changed and laid
    // out again.
    void ReflowTextFrames();

    // ---- drawing and regions ----
    void DrawFrames(host::DrawContext& dc, bool clip);
    void DrawSelectionMarks(host::DrawContext& dc);
    // Logical units of the view.
    bool ClipBelowFrame(const CFrame* frame, host::Region* region, bool flag);
    // The pixels along the frame's outline that the frames above leave
    // uncovered: where its edge is marked.
    bool EdgeBelowFrame(const CFrame* frame, host::Region* region);
    // The frames above the frame that let it show through, drawn again
    // within the context's clip over what was drawn of it alone.
    void DrawSeeThroughAbove(host::DrawContext& dc, const CFrame* frame);
    // For edges drawn one frame after another with nothing changed between
    // them: the stack is renewed once, not for every frame's clip.
    class StackHold {
    public:
        explicit StackHold(CCurrPage& page);
        ~StackHold();
        StackHold(const StackHold&) = delete;
        StackHold& operator=(const StackHold&) = delete;

    private:
        CCurrPage& page_;
        bool held_;
    };
    void GetUncoveredRegion(host::Region* region);
    // Makes the region of every frame that has none made.
    void MakeFrameRegions();
    // The stack as it is now.
    StackKey CurrentStackKey() const;
    // Drops the covered areas worked out so far, and what the frames kept
    // of their painting within them: the next drawing works every one out
    // again.
    void ForgetCoveredAreas();
    // Whether every kept covered area is held against one worked out
    // afresh, stopping the program when they differ. On in debug builds;
    // the tests turn it on.
    static void CheckKeptAreas(bool on);
    static bool CheckingKeptAreas();
    // Stops the program when a kept `what` differs from one worked out
    // afresh (`same` false).
    static void CheckKept(bool same, const char* what);
    void MarkOverlapping(const Rect& r, int32_t index, bool after, bool seeThroughOnly);
    void InvalidateChanged(int32_t kind);
    void MarkCoveredFrames(int32_t index, const Rect& area, int32_t kind);
    void InvalidateOverlapping(const CFrame* frame, bool above);
    void InvalidateAround(const CFrame* frame, bool above, bool force);
    void RedrawPage(PageRedraw how);
    bool PaintPending() const { return paintPending_ != 0; }

    // ---- printing ----
    void BeginPrintPage(int16_t printMode, int16_t pageNumber);
    void EndPrintPage(int16_t pageNumber);

    // ---- guides (document units from the page's top-left corner) ----
    bool AddGuide(uint8_t kind, const Point& devicePoint);
    bool PickGuide(const Point& point);
    bool FindGuideNear(const Point& point, int32_t* slot, int32_t* guide, uint8_t kind,
                       int32_t tolerance) const;
    void SnapToGuides(const Point& point, Point* out) const;
    void MakeGuideGrid(int16_t horizontalStep, int16_t verticalStep);
    void GetGuideSpacing(int16_t* vertical, int16_t* horizontal) const;
    void InvalidateGuides();

    // ---- alignment links ----
    void AlignToAnchor(const CFrame* anchor, CFrame* frame, int32_t axis, int32_t mode);
    void RemoveAlignLinks(uint16_t hAnchor, uint16_t vAnchor);
    // Every linked frame follows its anchors again; true when one moved.
    bool UpdateAlignLinks();
    // Every group frame takes the union of its members' bounds again.
    void RecalcGroups();

    // ---- text runaround ----
    void CollectWrapFrames(const CFrame* textFrame);
    int32_t GetWrapFrameCount() const { return int32_t(wrapFrames_.size()); }
    CFrame* WrapFrameAt(int32_t index) const { return wrapFrames_[size_t(index)]; }

    int16_t FrameCount() const { return frameCount_; }
    int16_t GroupCount() const { return groupCount_; }
    CFrame* FrameAt(int32_t index) const { return frames_[size_t(index)]; }
    CFrame* GroupAt(int32_t index) const { return groups_[size_t(index)]; }
    int16_t PageNumberAt(int32_t slot) const { return pageNumber_[size_t(slot)]; }
    int32_t PageIdAt(int32_t slot) const { return pageId_[size_t(slot)]; }
    int16_t PageFrameCount(int32_t slot) const { return pageFrameCount_[size_t(slot)]; }
    const Rect& SlotRect(int32_t slot) const { return slotRect_[size_t(slot)]; }
    GuideEntry* Guides(int32_t slot) { return guides_[size_t(slot)].data(); }
    const ZoomState& Zoom() const { return zoom_; }
    const ZoomState& PreviousZoom() const { return previousZoom_; }
    uint8_t Warnings() const { return warnings_; }
    bool MarksEnabled() const { return marksEnabled_ != 0; }
    // Marks the current page numbers as none, keeping what was read.
    void ForgetPageNumbers();

private:
    bool HasPage() const { return pageId_[0] != -1 || pageId_[1] != -1; }
    bool FrameMeets(const CFrame* frame, const Rect& area) const;
    static bool IsSeeThrough(const CFrame* frame);
    static bool IsTextLike(const CFrame* frame);
    // The text boxes over the pasteboard's frames, just taken, which lay at
    // wereAt before they were placed beside the spread.
    void RewrapOverTaken(const std::vector<Rect>& wereAt);
    void InvalidateInView(const Rect& area);
    host::DrawContext& ViewContext() const;
    Rect ViewLogicalClientRect() const;

    int16_t frameCapacity_ = kSpreadCapacity;
    int16_t groupCapacity_ = kSpreadCapacity;
    int16_t guidesPerPage_ = kGuidesPerPage;
    CLabelsDoc* document_;
    std::array<Rect, 2> slotRect_{};
    std::array<int16_t, 2> pageNumber_{kNoPageNumber, kNoPageNumber};
    std::array<int32_t, 2> pageId_{-1, -1};
    std::array<int16_t, 2> pageFrameCount_{};
    ZoomState zoom_;
    ZoomState savedZoom_;
    ZoomState previousZoom_;
    std::array<std::array<GuideEntry, kGuidesPerPage>, 2> guides_{};
    int16_t frameCount_ = 0;
    int16_t groupCount_ = 0;
    std::array<CFrame*, kSpreadCapacity> frames_{};
    std::array<CFrame*, kSpreadCapacity> groups_{};
    uint8_t warnings_ = 1;
    uint8_t marksEnabled_ = 255;
    uint8_t paintPending_ = 0;
    // The spread holds the pasteboard's frames: only then does leaving it
    // make the pasteboard's list anew. A spread entered without them (the
    // pages Delete Page empties) leaves the list as it found it.
    bool holdsPasteboard_ = false;
    void TakeCoveredAway(host::Region* region);
    // What the frames above leave of a frame, worked out afresh.
    host::Region WorkOutClipBelow(const CFrame* frame);
    // The frame's edge within what the frames above leave of it.
    host::Region EdgeWithin(const CFrame* frame, const host::Region& below);
    // Makes the frames' regions and takes the stack's key: a key other than
    // the one the kept areas were worked out under numbers the stack anew.
    void RenewStackKey();

    // The stack the kept covered areas were worked out from, and its number
    // (a new one for every other stack, of any page).
    StackKey stackKey_;
    uint64_t stackNumber_ = 0;
    // While the frames are drawn the stack stays as it was renewed.
    bool drawingFrames_ = false;
    host::Region uncovered_;
    host::Region uncoveredFrom_;
    uint64_t uncoveredStack_ = 0;
    std::vector<CFrame*> wrapFrames_;
    uint16_t wrappedFrameId_ = 0;
    int32_t printSlot_ = 0;
};
