#pragma once
// The tools that act on the view rather than make frames: the hand drags
// the view's contents (or a picture inside its frame), the zoom tool zooms
// by click or rectangle, the preview tool shows merge frames with the
// current record's data.
#include "editor/draw_tool.h"

class CHandTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    int16_t GetToolId() const override { return 3; }
    bool OnMouseDown(const ToolMouseEvent& event) override;
    int16_t GetCursor(const Point& point) override;
    // The attributes of the frame pressed last.
    void GetFrameAttributes(FrameAttributes* out) const override;
};

class CZoomTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    int16_t GetToolId() const override { return 10; }
    void Activate(CDrawTool* previous, int32_t flag) override;
    // A click zooms by one step, a rectangle fills the view; no frame is made.
    CFrame* CreateFrame(const Rect& viewRect) override;
    bool OnContextMenu(int32_t x, int32_t y) override;
    void SetGeometryValue(int32_t which, int32_t value, bool handles, bool redraw) override;
    void GetFrameAttributes(FrameAttributes* out) const override;
    int16_t GetCursor(const Point& point) override;

    void ApplyZoom();
    int32_t ZoomPercent() const { return zoomPercent_; }
    const Point& ZoomPoint() const { return point_; }

private:
    int16_t step_ = 25;
    int32_t zoomPercent_ = 100;
    Point point_;
    uint8_t reverse_ = 0;
};

class CPreviewTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    int16_t GetToolId() const override { return 11; }
    void Activate(CDrawTool* previous, int32_t flag) override;
    void Deactivate() override;
    bool OnMouseDown(const ToolMouseEvent& event) override;
    int16_t GetCursor(const Point& point) override;
};
