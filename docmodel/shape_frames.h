#pragma once
// The three closed shapes of the shape tools: rectangle (type 1), rounded
// rectangle (2) and ellipse (3). They add no data to a frame; they replace
// how the shape is traced, filled, stroked and cut. The rectangle is also
// the base of the text, arc and picture frames.
#include "docmodel/frame.h"

class CRectFrame : public CFrame {
public:
    int16_t GetType() const override;
    void TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry) override;
    void StrokeShape(host::DrawContext& dc, int32_t width) override;
    void TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) override;
};

class CRoundRectFrame : public CFrame {
public:
    int16_t GetType() const override;
    void TraceRect(host::DrawContext& dc, const Rect& r) override;
    void TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry) override;
    std::optional<host::Region> CreateShapeRegion(host::DrawContext& dc,
                                                  const FrameGeometry& geometry) override;
    bool AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) override;
    void StrokeShape(host::DrawContext& dc, int32_t width) override;
    void FillShape(host::DrawContext& dc, bool flag) override;
    bool FillLeavesHatchGaps() const override;
    bool DrawsStyleSolid(int16_t style) const override;
    void TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) override;
};

class CEllipseFrame : public CFrame {
public:
    int16_t GetType() const override;
    void TraceRect(host::DrawContext& dc, const Rect& r) override;
    void TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry) override;
    std::optional<host::Region> CreateShapeRegion(host::DrawContext& dc,
                                                  const FrameGeometry& geometry) override;
    bool AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) override;
    void StrokeShape(host::DrawContext& dc, int32_t width) override;
    void FillShape(host::DrawContext& dc, bool flag) override;
    bool DrawsStyleSolid(int16_t style) const override;
    void TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) override;
};

// The runaround edges of a flattened closed path: every k-th point (at most
// 22 edges), walked from the last point back, then the closing edge to the
// last point. False when the list has no room.
bool AppendSampledContour(const std::vector<Point>& points, std::vector<Point>& list, int32_t capacity);
