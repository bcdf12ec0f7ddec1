#pragma once
// A free-form line of cubic Bezier segments (type 19), drawn as a styled
// stroke along its path, optionally filled, hit-tested through its region
// and taken into runaround by its stroke area. The path is in points
// relative to the frame's origin plus the path offset, unrotated; resizing
// the frame stretches the path. Curves enter a document only by reading
// and pasting.
#include "docmodel/bezier_path.h"
#include "docmodel/frame.h"

class CCurveFrame : public CFrame {
public:
    CCurveFrame();
    ~CCurveFrame() override;

    int16_t GetType() const override;
    void SetGeometry(const FrameGeometry& geometry) override;
    void SetGeometryFromQuad(const RotatedQuad& quad) override;
    void SetBounds(const Rect& bounds) override;
    void SetBorderWidth(int16_t width) override;
    std::optional<host::Region> CreateShapeRegion(host::DrawContext& dc,
                                                  const FrameGeometry& geometry) override;
    bool AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) override;
    void StrokeShape(host::DrawContext& dc, int32_t width) override;
    void FillShape(host::DrawContext& dc, bool flag) override;
    void TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) override;
    void FrameRegion(host::DrawContext& dc) override;
    void BeginChange(ChangeStep step, RegionState region) override;
    void SwapWithPrevious() override;
    void CopyTo(CFrame* other) const override;
    int32_t Read(FileHandle file, int32_t position) override;
    int32_t Write(FileHandle file, int32_t position) override;
    int32_t ReadFromStore(FileHandle swap, int32_t position) override;
    int32_t WriteToStore(FileHandle swap, int32_t position) override;
    int32_t GetRecordSize() const override;

    // The measured size becomes the geometry's (the path read decides the
    // frame's box).
    void UpdateBoundsFromPath();
    // Stretches the path by the change of the frame's size since the
    // change began, unless a read or a sizing asked to skip once.
    void RescalePath();
    // The path's box with the stroke, moved to (0, 0); sets the path
    // offset. False without a path.
    bool MeasurePath(int16_t penWidth, Rect* out);
    // The path in document units: moved by the offset, turned by the
    // frame's angle and moved to the frame's origin.
    BezierSegments NewOutlinePath() const;

    // Takes the path (null for none).
    void SetPath(MemHandle path);
    MemHandle Path() const { return path_; }
    BezierSegments Segments() const;
    const Point& PathOffset() const { return pathOffset_; }

    // The styled stroke along a path moved by (dx, dy); styles 7-9 are
    // drawn as 6 and styles below 1 as 1.
    static void DrawStyledPath(host::DrawContext& dc, const BezierSegments& path, int32_t dx, int32_t dy,
                               int32_t width, int32_t style);
    // One stroke: a line along the path below width 2, else the filled band
    // between the path and its parallel at the width.
    static void DrawPathStroke(host::DrawContext& dc, const BezierSegments& path, int32_t width);

private:
    int32_t ReadPathBlock(FileHandle file);
    int32_t WritePathBlock(FileHandle file);
    // The path prepared for the screen: zoomed, moved by the zoomed offset
    // and turned by the angle.
    BezierSegments ScreenPath(double angle) const;

    MemHandle path_ = nullptr;
    MemHandle previousPath_ = nullptr;
    uint8_t justRead_ = 1;
    uint8_t justSized_ = 0;
    Point pathOffset_;
};
