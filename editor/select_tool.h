#pragma once
// The pointer tool keeps the selected frames of the shown spread and does
// all that acts on a selection: picking by click, Shift-click, Ctrl-click
// down a stack and marquee; moving, resizing and scrolling by mouse;
// nudging and deleting by keyboard; attribute commands on every selected
// frame; groups; alignment; the common attributes for the toolbars and
// dialogs; and the one undo step of those changes. The rotate tool is a
// pointer tool whose press turns the selection.
#include "editor/command_ids.h"
#include "editor/draw_tool.h"
#include "platform/frame_geometry.h"

#include <array>
#include <cstdint>

constexpr int16_t kMaxSelection = 450;

enum class ChangeStep : uint8_t;
// Whether the selected frames had their content changed as well.
enum class FrameContent : uint8_t { kSame, kChanged };

// Mask bits of the common attributes that differ across the selection.
namespace common_mask {
constexpr uint32_t Height = 0x4;
constexpr uint32_t Width = 0x8;
constexpr uint32_t Angle = 0x10;
constexpr uint32_t PenWidth = 0x20;
constexpr uint32_t BorderStyle = 0x40;
constexpr uint32_t Sides = 0x780;
constexpr uint32_t LineColor = 0x800;
constexpr uint32_t LineShade = 0x1000;
constexpr uint32_t FillColor = 0x2000;
constexpr uint32_t FillShade = 0x4000;
constexpr uint32_t Background = 0x8000;
constexpr uint32_t LinePattern = 0x10000;
constexpr uint32_t FillPattern = 0x20000;
constexpr uint32_t Visible = 0x40000;
constexpr uint32_t Locked = 0x80000;
constexpr uint32_t Printable = 0x100000;
constexpr uint32_t LineLength = 0x400000;
constexpr uint32_t PictureOffsetX = 0x400000;
constexpr uint32_t PictureOffsetY = 0x800000;
constexpr uint32_t PictureWord = 0x1000000;
constexpr uint32_t PictureScaleX = 0x2000000;
constexpr uint32_t PictureScaleY = 0x4000000;
constexpr uint32_t PictureByte = 0x8000000;
constexpr uint32_t PictureByte2 = 0x10000000;
constexpr uint32_t PictureByte3 = 0x20000000;
constexpr uint32_t RunaroundMargin = 0x40000000;
constexpr uint32_t RunaroundKind = 0x80000000;
}  // namespace common_mask

// The menus of the view's right button, by the selection's kind.
constexpr int32_t kMenuCounter = 530;
constexpr int32_t kMenuField = 531;
constexpr int32_t kMenuAddress = 532;
constexpr int32_t kMenuBarcode = 533;
constexpr int32_t kMenuSimpleObjects = 534;
constexpr int32_t kMenuEmptySelection = 535;
constexpr int32_t kAlignObjectCommand = cmd::AlignObject;

class CSelectTool : public CDrawTool {
public:
    explicit CSelectTool(CLabelsDoc* document);
    ~CSelectTool() override;

    int16_t GetToolId() const override { return 0; }
    int16_t GetFrameKind() const override;
    void Activate(CDrawTool* previous, int32_t flag) override;
    void Deactivate() override;
    void CommitEdit() override;
    bool OnKey(const ToolKeyEvent& event) override;
    bool OnMouseDown(const ToolMouseEvent& event) override;
    bool OnContextMenu(int32_t x, int32_t y) override;
    bool CanEdit(int32_t command) override;
    bool DoEdit(int32_t command) override;
    // The marquee: selects what the rectangle (screen units) touches.
    CFrame* CreateFrame(const Rect& screenRect) override;
    std::unique_ptr<CTracker> CreateTracker(int16_t kind) override;
    void SetColor(int32_t index, int32_t target) override;
    void SetShade(int32_t percent, int32_t target) override;
    void SetPattern(int32_t pattern, int32_t target) override;
    void SetLineStyle(int32_t style) override;
    void SetLineWidth(int32_t width) override;
    void SetGeometryValue(int32_t which, int32_t value, bool handles, bool redraw) override;
    void SetFont(int32_t fontId) override;
    void SetFontSize(int32_t size) override;
    void SetTextStyle(int32_t style, int32_t plain, int32_t value) override;
    void SetAlignment(int32_t value) override;
    void SetDatabaseField(int32_t listIndex) override;
    void GetFrameAttributes(FrameAttributes* out) const override;
    void GetTextAttributes(TextAttributes* out) const override;
    int16_t GetCursor(const Point& point) override;
    void Undo() override;
    bool SaveUndo(int16_t kind) override;
    void FreeUndo() override;

    virtual void DeselectAll(bool redraw);
    // Drops a frame about to be deleted from the selection, drawing nothing.
    void ForgetFrame(const CFrame* frame);
    virtual void DrawSelection(bool skipInPreview);
    virtual void XorHandles(bool skipInPreview);
    virtual void XorOutline(bool live);
    virtual void SelectFrameOrGroup(CFrame* frame, bool redraw);
    virtual void ToggleFrame(CFrame* frame, bool redraw);
    virtual void AddGroupFrame(CFrame* group, bool remove);
    virtual CFrame* HitHandle(const Point& point, int32_t* handle);
    virtual CFrame* HitSelected(const Point& point);
    virtual CFrame* NextFrameAt(const Point& point);
    virtual bool AnyLocked(bool rotating) const;
    virtual void CalcBounds();
    virtual bool CanGroup() const;
    virtual bool CanUngroup() const;
    virtual void PushGroupId(int32_t groupId);
    virtual void Ungroup();
    virtual void DeleteSelection();
    virtual void SetDrawEnabled(bool flag);
    virtual void OffsetInto(Point* move, int32_t mode, bool force);
    virtual void OffsetAll(const Point& move, int32_t mode, bool force);
    virtual void RecalcAll(bool flag);
    virtual void BeginTrackAll(bool flag);
    virtual void EndTrackAll(bool flag);
    virtual void SetGhost(bool flag);
    // The attribute block and mask of what the selected frames share; the
    // result is their common type.
    virtual int16_t GetCommonAttributes(FrameAttributeBlock* block, uint32_t* mask);
    // The redraw takes the handles down and puts them back, so callers
    // have them up when they call it.
    virtual void MarkChangedAndRedraw(ChangeStep step, FrameContent content);

    // Modes 0 none, 1 left or top edges, 2 centres, 3 right or bottom edges.
    void AlignFrames(int32_t horizontal, int32_t vertical, bool toAnchor);
    // Pasted or duplicated frames get group frames of their own.
    void RegroupAfterPaste();
    // Every group the selected frames are in, a group within the selected
    // one too, takes its members' union again once they moved or turned.
    void RecalcSelectedGroups();
    void ToggleBarcodeFlag();
    bool AllAreBarcodes() const;
    int16_t FirstBarcodeKind() const;
    void GetFrameOrGroupBounds(const CFrame* frame, Rect* out) const;
    void FindLeftmostAndTopmost(int32_t* leftmost, int32_t* topmost) const;
    int32_t GetAnchorIndex() const;
    bool IsSelected(const CFrame* frame) const;

    int16_t SelectionCount() const { return selectionCount_; }
    CFrame* SelectedAt(int32_t i) const { return selection_[size_t(i)]; }
    int16_t GroupCount() const { return groupCount_; }
    CFrame* GroupAt(int32_t i) const { return groups_[size_t(i)]; }
    int16_t SavedCount() const { return savedCount_; }
    const FrameGeometry& Bounds() const { return bounds_; }
    bool ShowHandles() const { return showHandles_ != 0; }
    // The menu the right button opens, by the selection; the seam the
    // context menus open through.
    int32_t ContextMenuId();

protected:
    // Opens a context menu at a screen point; the command table brings the
    // menus themselves.
    virtual void OpenContextMenu(int32_t menuId, bool withAlign, int32_t x, int32_t y);
    void RecalcGroupFrames();
    // The step names these frames, each of which saved its state before it.
    bool SaveUndoOf(int16_t kind, CFrame* const* frames, int32_t count);
    // The frame of the held delete step brought back or taken away again.
    void UndoDelete();
    void RedoDelete();

    int16_t maxSelection_ = kMaxSelection;
    std::array<CFrame*, kMaxSelection> selection_{};
    int16_t selectionCount_ = 0;
    int16_t savedCount_ = 0;
    uint8_t showHandles_ = 1;
    int16_t anchorIndex_ = 0;
    CFrame* anchorFrame_ = nullptr;
    std::array<CFrame*, kMaxSelection> groups_{};
    int16_t groupCount_ = 0;
    int16_t savedGroupCount_ = 0;
    FrameGeometry bounds_{};
};

class CRotateTool : public CSelectTool {
public:
    using CSelectTool::CSelectTool;

    int16_t GetToolId() const override { return 9; }
    void Activate(CDrawTool* previous, int32_t flag) override;
    bool OnMouseDown(const ToolMouseEvent& event) override;
    std::unique_ptr<CTracker> CreateTracker(int16_t kind) override;
    int16_t GetCursor(const Point& point) override;

    virtual void RotateAll(double angle, const Point& centre, int32_t mode);
    virtual void RotateToFitAll(double* angle, const Point& centre, int32_t mode);

    // Takes over the selection another pointer tool kept at its deactivation.
    void TakeSelectionOf(const CSelectTool& other);
};
