#pragma once
// A frame: one drawing object of a label document. CFrame holds what all
// frames share (placement, colours, patterns, visibility, identity in the
// document, runaround settings, group stack) and the screen-unit copies of
// its geometry that drawing and hit testing use; the shape classes replace
// the tracing, filling and stroking. Frames are made only by the frame
// table's factory and belong to the frame table; a frame pointer is valid
// only while the frame is loaded.
//
// Geometry arguments are in document units (points) unless a screen flag
// says otherwise; `which` selects the current geometry (0), the previous
// one (1, where asked) or the tracking geometry (2).
//
// Every change that alters what a frame looks like follows one protocol:
// BeginChange(ChangeStep::kStart, ...), the change, Recalc,
// MarkContentChanged when the content changed, then the spread is redrawn by
// the current-page manager, which ends the change with
// BeginChange(ChangeStep::kEnd, ...).
#include "docmodel/frame_blocks.h"
#include "host/draw_context.h"
#include "host/region.h"
#include "platform/file_functions.h"
#include "platform/frame_geometry.h"
#include "platform/mem_handle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CLabelsDoc;
class CDrawTool;
class CTracker;
struct AddressSpec;
struct BarcodeSpec;
struct CounterSpec;

enum FrameType : int16_t {
    kFramePlain = 0,
    kFrameRect = 1,
    kFrameRoundRect = 2,
    kFrameEllipse = 3,
    kFrameLine = 4,
    kFrameText = 5,
    kFrameArc = 6,
    kFramePicture = 7,
    kFrameGroup = 9,
    kFrameBarcode = 11,
    kFrameCounter = 12,
    kFrameAddress = 13,
    kFrameField = 14,
    kFrameFieldPicture = 15,
    kFrameRecordPicture = 17,
    kFrameNotes = 18,
    kFrameCurve = 19,
};

// Colour targets of the colour, shade and pattern setters.
constexpr int32_t kTargetLine = 0;
constexpr int32_t kTargetFill = 1;
constexpr int32_t kTargetBackground = 2;
constexpr int32_t kTargetContent = 3;

// BeginChange either starts a change, keeping the state before it for undo,
// or ends the pending one.
enum class ChangeStep : uint8_t { kEnd, kStart };
// Whether the frame's cached region still fits it after the change (a move
// or a turn keeps its shape) or must be rebuilt.
enum class RegionState : uint8_t { kStale, kStillValid };

// Redraw states.
constexpr uint8_t kRedrawNone = 0;
constexpr uint8_t kRedrawDrawn = 1;
constexpr uint8_t kRedrawNeeded = 2;

// A frame's polygon: the four corners and the first again.
using FramePolygon = std::array<Point, 5>;

class CFrame {
public:
    CFrame();
    virtual ~CFrame();
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    virtual int16_t GetType() const;

    // ---- geometry ----
    virtual void SetGeometry(const FrameGeometry& geometry);
    virtual void SetGeometryFromQuad(const RotatedQuad& quad);
    virtual void SetBounds(const Rect& bounds);
    virtual void GetGeometryBounds(const FrameGeometry& geometry, Rect* out) const;
    virtual void GetQuad(RotatedQuad* out, bool screen, bool previous) const;
    virtual void GetBoundsRect(Rect* out, bool screen, int32_t which) const;
    // The screen area the frame's drawing and its edge cover, for the
    // geometry chosen as in GetBoundsRect: what a change must repaint.
    virtual void GetShownBounds(Rect* out, int32_t which) const;
    // The bounds of the region of a turned frame while it holds one; empty
    // for an upright frame, whose region keeps within its bounds.
    Rect TurnedRegionBounds() const;

    // ---- regions and outlines (screen units) ----
    virtual void MakeRegion(host::DrawContext& dc, host::Region* region, bool screen);
    virtual std::optional<host::Region> CreateRegion(host::DrawContext& dc, bool screen);
    virtual void GetRegion(host::DrawContext& dc, host::Region* out);
    virtual FramePolygon NewPolygonFromQuad(const RotatedQuad& quad) const;
    virtual FramePolygon NewPolygonFromGeometry(const FrameGeometry& geometry) const;
    virtual FramePolygon NewPolygonFromRect(const Rect& r) const;
    virtual void TraceQuad(host::DrawContext& dc, const RotatedQuad& quad);
    virtual void TraceRect(host::DrawContext& dc, const Rect& r);
    virtual void TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry);
    virtual std::optional<host::Region> CreateShapeRegion(host::DrawContext& dc,
                                                          const FrameGeometry& geometry);
    // Runaround contours: edges as pairs of points appended to the list,
    // which holds at most capacity points.
    virtual bool AddWrapOutline(std::vector<Point>& list, int32_t capacity);
    virtual bool AddWrapBoxOutline(std::vector<Point>& list, int32_t capacity);
    virtual bool AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity);
    virtual bool ClearChangedFlag();
    virtual bool HitTest(const Point& point);
    virtual void GetTrackRegion(host::DrawContext& dc, host::Region* out);
    virtual void GetInnerRect(Rect* out) const;

    // ---- drawing ----
    virtual void DrawBody(host::DrawContext& dc);
    virtual void Draw(host::DrawContext& dc, bool clip);
    virtual void DrawFill(host::DrawContext& dc);
    virtual void DrawBorder(host::DrawContext& dc);
    virtual void DrawContent(host::DrawContext& dc);
    virtual void DrawHandles(host::DrawContext& dc, bool duringDrag);
    virtual void StrokeShape(host::DrawContext& dc, int32_t width);
    virtual void FillShape(host::DrawContext& dc, bool flag);
    // Whether FillShape leaves a hatch's gaps open whatever the context's
    // background mode.
    virtual bool FillLeavesHatchGaps() const { return false; }
    // Whether StrokeShape draws a border of this style as the one solid
    // band it draws for style 1.
    virtual bool DrawsStyleSolid(int16_t style) const { return style == 1; }
    virtual void RenderContent(host::DrawContext& dc);
    virtual void PaintHandles(host::DrawContext& dc);
    virtual void DrawTrackOutline(host::DrawContext& dc);
    virtual void TraceOutline(host::DrawContext& dc, FrameGeometry& geometry);
    virtual void DrawEdge(host::DrawContext& dc, bool selected, bool thinOutline, bool clip);
    virtual void FrameRegion(host::DrawContext& dc);
    virtual void GetHandlePoint(Point* out, int32_t n) const;
    virtual void GetHandleRect(int32_t x, int32_t y, Rect* out) const;

    // ---- flags ----
    virtual void SetSelectable(bool flag);
    virtual void SetSelected(bool flag);
    virtual void SetDrawEnabled(bool flag);
    virtual bool IsRotatable() const;
    virtual void SetShowData(bool flag);
    virtual void SetBarcodeFlag(bool flag);
    virtual void SetFieldId(int16_t id);

    // ---- moving and rotating ----
    virtual void Offset(const Point& delta, int32_t which, bool force);
    virtual void GetOffsetInto(Point* delta, const Rect& bound, int32_t which, bool free) const;
    virtual void Rotate(double angle, const Point& centre, int32_t which);
    virtual bool RotateToFit(double* angle, const Point& centre, const Rect& bound, int32_t which) const;

    // ---- zoom ----
    virtual void GetZoom(int16_t* numerator, int16_t* denominator) const;
    virtual int32_t DocToScreen(int16_t value) const;
    virtual double DocToScreenF(double value) const;
    // A font height at the current zoom, to the nearest device unit.
    int32_t FontSizeToScreen(int16_t size) const;
    virtual void QuadToScreen(Point* points) const;
    virtual void RectToScreen(Rect* r) const;
    virtual void QuadToDoc(Point* points) const;
    virtual void RectToDoc(Rect* r) const;
    virtual void PointToScreen(Point* p) const;
    virtual void PointToDoc(Point* p) const;

    // The tracker that resizes the frame by a handle; none when locked.
    virtual std::unique_ptr<CTracker> CreateTracker(CDrawTool* tool, int32_t handle);
    // Moves the frame's content with the mouse from a press point (view
    // units) until the button is up; true when it moved. Only pictures do.
    virtual bool TrackContentDrag(const Point& press);

    // ---- attributes ----
    virtual void SetColor(int32_t index, int32_t target);
    virtual void SetShade(int32_t percent, int32_t target);
    virtual void SetPattern(int32_t pattern, int32_t target);
    virtual void SetBorderStyle(int16_t style);
    virtual void SetBorderWidth(int16_t width);
    virtual void SetGhost(bool flag);
    virtual void SetGeometryValue(int32_t index, int32_t value);
    virtual void MarkChanged();
    virtual void SetFont(int16_t id);
    virtual void SetFontSize(int16_t size);
    virtual void SetFontStyle(int16_t style);
    virtual void SetAlignment(int16_t alignment);
    virtual void GetAttributes(FrameAttributeBlock* out) const;
    virtual void SetAttributes(const FrameAttributeBlock& in);
    virtual void SetPrintOffset(uint8_t printKind, uint8_t mode, int32_t dx, int32_t dy);
    // The records of the barcode family, the counter and the address
    // block; frames of other kinds ignore them.
    virtual void SetBarcodeSpec(const BarcodeSpec& spec);
    virtual void SetCounterSpec(const CounterSpec& spec);
    virtual void SetAddressSpec(const AddressSpec& spec);
    virtual void SetCounterIndex(int32_t n);

    // ---- records ----
    // The record at the position (-1: where the file stands), in the layout
    // of the document's version; the sum of the file layer's results, 13
    // for a record whose lengths make no sense.
    virtual int32_t Read(FileHandle file, int32_t position);
    virtual int32_t Write(FileHandle file, int32_t position);
    virtual int32_t GetRecordSize() const;
    virtual int32_t SetClip(host::DrawContext& dc, std::optional<host::Region>* previous);
    // "Labels Data" as clipboard text of kind 'TEXT'.
    virtual MemHandle NewClipboardText(uint32_t* kind) const;

    // ---- change protocol ----
    virtual void BeginChange(ChangeStep step, RegionState region);
    virtual bool IsChanging() const;
    virtual void MarkContentChanged(bool flag);
    virtual void ClearStory();
    virtual void SwapWithPrevious();
    virtual void Recalc(bool rebuildRegion);
    virtual void BeginTrack(bool change);
    virtual void EndTrack(bool keepRegion);

    // ---- identity ----
    virtual void SetZOrder(int16_t n, bool spread);
    virtual void SetPage(int32_t pageId, uint8_t placement);
    virtual void PushGroupId(int32_t id);
    virtual int32_t GetGroupId(int32_t depth) const;
    virtual void PopGroupId();
    virtual int32_t GroupDepth() const;
    virtual bool ReplaceGroupId(int32_t oldId, int32_t newId);
    virtual void CopyTo(CFrame* other) const;
    virtual int32_t WriteShifted(FileHandle file, const Point& delta);
    virtual int32_t ReadShifted(FileHandle file, const Point& delta);
    // Records in the swap file, always in the current layout; 1 for -1.
    virtual int32_t ReadFromStore(FileHandle swap, int32_t position);
    virtual int32_t WriteToStore(FileHandle swap, int32_t position);
    virtual void SetOrigin(const Point& delta, bool forward, bool remember);
    virtual void GetContentRect(Rect* out) const;
    virtual void GetContentRectAt(int32_t x, Rect* out) const;

    // ---- plain operations ----
    int32_t HitHandle(const Point& point) const;
    void SetUnits(uint8_t unit);
    void SetAlignLink(uint16_t hAnchor, uint16_t vAnchor, int16_t hMode, int16_t vMode);
    void GetAlignLink(uint16_t* hAnchor, uint16_t* vAnchor, int16_t* hMode, int16_t* vMode) const;
    void DropAlignLinks();
    void SetStoryId(uint16_t id);

    // Whether the frame hides what lies below it.
    bool IsOpaque() const;
    // Sets the changing flag without saving a state; returns what it was.
    bool SetChanging(bool flag);
    bool IsLocked() const { return attr.locked != 0; }
    bool HasBackground() const { return attr.backColor != kNoBackground; }

    CLabelsDoc* Document() const { return document_; }
    void SetDocument(CLabelsDoc* document) { document_ = document; }
    const Rect& Bounds() const { return bounds_; }
    const RotatedQuad& Quad() const { return quad_; }
    const FrameGeometry& ScreenGeometry() const { return screenGeometry_; }
    const FrameGeometry& TrackGeometry() const { return trackGeometry_; }
    const FrameAttributeBlock& Previous() const { return previous_; }
    const host::Region& CachedRegion() const { return region_; }
    bool RegionValid() const { return regionValid_ != 0; }
    // Tells one making of the region from every other, of any frame.
    uint64_t RegionSerial() const { return regionSerial_; }
    // What the page last worked out of this frame that the frames above
    // leave uncovered, while the stack is as it was then (`stack`, a number
    // the page gives each arrangement of its frames); none for another one.
    const host::Region* KeptClipBelow(uint64_t stack) const {
        return stack != 0 && clipBelowStack_ == stack ? &clipBelow_ : nullptr;
    }
    void KeepClipBelow(const host::Region& region, uint64_t stack) const {
        clipBelow_ = region;
        clipBelowStack_ = stack;
    }
    // The same for the pixels along its outline that show: its edge.
    const host::Region* KeptEdgeBelow(uint64_t stack) const {
        return stack != 0 && edgeBelowStack_ == stack ? &edgeBelow_ : nullptr;
    }
    void KeepEdgeBelow(const host::Region& region, uint64_t stack) const {
        edgeBelow_ = region;
        edgeBelowStack_ = stack;
    }
    uint8_t RedrawState() const { return redrawState_; }
    void SetRedrawState(uint8_t state) { redrawState_ = state; }
    bool Ghost() const { return ghost_ != 0; }
    bool DrawEnabled() const { return drawEnabled_ != 0; }
    uint8_t MarkShown() const { return markShown_; }
    uint8_t PrintKind() const { return printKind_; }
    bool ContentChanged() const { return contentChanged_ != 0; }
    bool GeometryChanged() const { return geometryChanged_ != 0; }
    MemHandle GroupIds() const { return groupIds_; }
    MemHandle RunaroundContour() const { return runaroundContour_; }
    // Takes the contour (points of the runaround around the shape).
    void SetRunaroundContour(MemHandle contour);

    // The two stored blocks and the outline text, written byte for byte.
    FrameAttributeBlock attr;
    FrameIdentity ident;
    OutlineText outlineText;

protected:
    // Reads the base record in the layout of a document version.
    int32_t ReadRecord(FileHandle file, int32_t version);
    int32_t WriteRecord(FileHandle file);
    // The document's version, or the current one without a document and
    // for a pasted record: the clipboard keeps the current layout, whatever
    // document the record goes into.
    int32_t DocumentVersion() const;
    // Brings a region made from a path on the context into its logical units.
    static void RegionToLogical(host::DrawContext& dc, host::Region* region);
    static void RegionToDevice(host::DrawContext& dc, host::Region* region);
    // Closes the path traced on the context and gives its logical region;
    // none when the path failed. A region that is `kept` (a frame's outline,
    // kept while the view scrolls under it) is made whole, not cut to what
    // the surface shows now.
    static std::optional<host::Region> EndPathRegion(host::DrawContext& dc, bool kept = false);
    // The drawing context regions and paths are built on.
    host::DrawContext& RegionContext() const;
    // Drops the cached region and builds it again from the screen geometry.
    void RebuildRegion();
    ColorRef TintedColor(int32_t index, int32_t shade) const;
    // Whether the frame's edge is drawn at all.
    bool EdgeShown() const;
    // Marks the edge: black when selected, else a halftone line with screen
    // aids; along the outline, or on `edge` when given.
    void MarkEdge(host::DrawContext& dc, bool selected, const host::Region& outline,
                  const host::Region* edge);
    bool Printing() const { return printKind_ != 0; }
    // The mix mode a layer asks for, or not-exclusive-or in ghost mode.
    host::MixMode LayerMode(host::MixMode wanted) const;
    FrameGeometry& MutableScreenGeometry() { return screenGeometry_; }

    CLabelsDoc* document_ = nullptr;
    int32_t reserved_ = 0;
    FrameAttributeBlock previous_;
    Rect bounds_;
    RotatedQuad quad_;
    FrameGeometry screenGeometry_;
    FrameGeometry trackGeometry_;
    host::Region region_;
    // What the region covered when the change began: a turned outline's
    // region reaches past the bounds of its quad.
    Rect previousRegionBounds_;
    MemHandle groupIds_ = nullptr;
    MemHandle runaroundContour_ = nullptr;
    uint8_t redrawState_ = kRedrawDrawn;
    uint8_t regionValid_ = 0;
    uint64_t regionSerial_ = 0;
    uint8_t ghost_ = 0;
    uint8_t drawEnabled_ = 1;
    uint8_t markShown_ = 0;
    uint8_t printKind_ = 0;
    uint8_t printMode_ = 0;
    uint8_t changing_ = 0;
    uint8_t geometryChanged_ = 1;
    uint8_t contentChanged_ = 1;
    uint8_t clipping_ = 0;
    uint8_t readingPasted_ = 0;

private:
    // The page's cache of what the frames above leave of this one.
    mutable host::Region clipBelow_;
    mutable uint64_t clipBelowStack_ = 0;
    mutable host::Region edgeBelow_;
    mutable uint64_t edgeBelowStack_ = 0;
    // What the view last painted of the white coat and of the edge, to
    // paint again while they come from the same.
    host::PaintMemo coatPainted_;
    host::PaintMemo edgePainted_;
};
