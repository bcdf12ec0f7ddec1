#pragma once
// A straight line between two end points (type 4). The line lives in the
// frame's geometry: origin = start point, width and height = the end
// point's distance, length and angle in the two floats, the caps in the
// flag byte (start in the high nibble, end in the low one). Lines never
// fill; their fill colour, shade and pattern follow the line's.
#include "docmodel/frame.h"

class CLineFrame : public CFrame {
public:
    CLineFrame();

    int16_t GetType() const override;
    void SetBounds(const Rect& bounds) override;
    void GetGeometryBounds(const FrameGeometry& geometry, Rect* out) const override;
    void GetBoundsRect(Rect* out, bool screen, int32_t which) const override;
    void GetShownBounds(Rect* out, int32_t which) const override;
    std::optional<host::Region> CreateRegion(host::DrawContext& dc, bool screen) override;
    std::optional<host::Region> CreateShapeRegion(host::DrawContext& dc,
                                                  const FrameGeometry& geometry) override;
    bool AddWrapBoxOutline(std::vector<Point>& list, int32_t capacity) override;
    bool AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) override;
    bool HitTest(const Point& point) override;
    void StrokeShape(host::DrawContext& dc, int32_t width) override;
    void FillShape(host::DrawContext& dc, bool flag) override;
    void FrameRegion(host::DrawContext& dc) override;
    void TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) override;
    void GetHandlePoint(Point* out, int32_t n) const override;
    void Rotate(double angle, const Point& centre, int32_t which) override;
    std::unique_ptr<CTracker> CreateTracker(CDrawTool* tool, int32_t handle) override;
    void SetColor(int32_t index, int32_t target) override;
    void SetShade(int32_t percent, int32_t target) override;
    void SetPattern(int32_t pattern, int32_t target) override;
    void SetGeometryValue(int32_t index, int32_t value) override;
    void Recalc(bool rebuildRegion) override;
    void BeginTrack(bool change) override;

    // The line of the current geometry in document units.
    void GetLineGeometry(LineGeometry* out) const;
    // Bounds of the line's outline with its caps.
    static void GetLineBounds(const LineGeometry& line, Rect* out);
    // The outline of the line with its caps as a closed polyline.
    static void TraceLine(host::DrawContext& dc, const LineGeometry& line);

    // The line in screen units, as the last recalculation left it.
    const LineGeometry& ScreenLine() const { return screenLine_; }

private:
    // The region of a line widened by grow, traced into a path; whole when
    // it is kept.
    static std::optional<host::Region> WidenedLineRegion(host::DrawContext& dc, LineGeometry line,
                                                         int32_t grow, bool kept);
    // The bounds of a screen line as a pen of that width in document units
    // strokes it, and of its edge.
    void GetShownLineBounds(const LineGeometry& line, int16_t penWidth, Rect* out) const;
    // The width the line is stroked with on screen.
    int16_t StrokedWidth(int16_t penWidth) const;

    LineGeometry screenLine_;
    Rect shownBounds_;
};
