#pragma once
// A quarter of the ellipse inscribed in the frame's box (type 6), drawn as
// a line in the border style. The frame always draws the same quarter of
// its unrotated box; which quarter the user dragged is kept as a turn of
// the box by 90 degrees per quadrant, with the quadrant itself in the
// geometry's length float. Arcs have line attributes only.
#include "docmodel/shape_frames.h"

class CArcFrame : public CRectFrame {
public:
    int16_t GetType() const override;
    // The rectangle of a drag: start corner as left and top, end corner as
    // right and bottom, in any order.
    void SetBounds(const Rect& bounds) override;
    bool HitTest(const Point& point) override;
    void StrokeShape(host::DrawContext& dc, int32_t width) override;
    void FillShape(host::DrawContext& dc, bool flag) override;
    void FrameRegion(host::DrawContext& dc) override;
    void TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) override;
    bool AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) override;
    void SetColor(int32_t index, int32_t target) override;
    void SetShade(int32_t percent, int32_t target) override;
    void SetPattern(int32_t pattern, int32_t target) override;

    // The band along the arc (or, for an arc no wider than the band, the
    // area between the arc and its chord) in logical units.
    std::optional<host::Region> MakeArcRegion();
};
