/*
 * Keeps a straight line with optional end caps as a frame, stored as a start point, length and
 * angle and turned into two end points whenever it is measured or drawn. Edits of the position or
 * shape begin a change, write the stored geometry and then run Recalc, which derives the scaled
 * line, the bounds and the quad that drawing, handles and hit tests read. Bounds, regions and text
 * wrap share one capped outline, so pen width and caps count in all of them. Dragging works on a
 * separate tracking copy.
 */
#include "docmodel/line_frame.h"

#include "editor/line_end_tracker.h"
#include "platform/draw_routines.h"
#include "platform/line_ends.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"
#include "platform/state_savers.h"

namespace {

// The hit region, and the edge that frames it, is the line this much wider.
constexpr int32_t kRegionGrowth = 4;

// The outline of the line with both caps, laid along its direction.
int16_t LineOutline(const LineGeometry& line, int32_t inset, Point* points) {
    // The outline is built as if the line had no slope, then turned about its first end point by
    // the line's angle.
    double angle = 0;
    SegmentPolarQuiet(Point{line.x1, line.y1}, Point{line.x2, line.y2}, &angle);
    int16_t count = 0;
    GetLineCapOutline(line, false, kOutlineBothCaps, points, &count, inset);
    RotatePoints(points, count, line.x1, line.y1, angle);
    return count;
}

}  // namespace

CLineFrame::CLineFrame() {
    ident.handleCount = 2;
    screenLine_.penWidth = 1;
    screenLine_.style = 1;
}

int16_t CLineFrame::GetType() const { return kFrameLine; }

void CLineFrame::SetBounds(const Rect& bounds) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    LineGeometry line;
    line.x1 = bounds.left;
    line.y1 = bounds.top;
    line.x2 = bounds.right;
    line.y2 = bounds.bottom;
    // Both caps share the flags: the bits from the fifth up are the start cap, the low four the
    // end cap. Flags of 0x21 give start cap 2 and end cap 1.
    line.startCap = uint8_t(attr.geometry.flags >> 4);
    line.endCap = uint8_t(attr.geometry.flags & 0x0F);
    line.penWidth = attr.geometry.penWidth;
    line.style = attr.geometry.style;
    LineToGeometry(line, &attr.geometry);
    Recalc(true);
}

void CLineFrame::GetLineGeometry(LineGeometry* out) const { GeometryToLine(attr.geometry, out); }

// Measures the capped outline rather than the two end points, so a horizontal line still has a
// height.
void CLineFrame::GetLineBounds(const LineGeometry& line, Rect* out) {
    Point points[kMaxCapOutlinePoints];
    const int16_t count = LineOutline(line, 0, points);
    GetPolygonBounds(points, count, out);
    OrderRect(out);
}

void CLineFrame::TraceLine(host::DrawContext& dc, const LineGeometry& line) {
    Point points[kMaxCapOutlinePoints];
    const int16_t count = LineOutline(line, 0, points);
    DrawClosedPolyline(dc, points, count);
}

void CLineFrame::GetGeometryBounds(const FrameGeometry& geometry, Rect* out) const {
    LineGeometry line;
    GeometryToLine(geometry, &line);
    GetLineBounds(line, out);
}

void CLineFrame::GetBoundsRect(Rect* out, bool screen, int32_t which) const {
    // Works on a copy, so that scaling to the screen leaves the stored geometry alone.
    FrameGeometry g = which == 1 ? previous_.geometry : which == 2 ? trackGeometry_ : attr.geometry;
    if (screen) {
        int16_t num = 1, den = 1;
        GetZoom(&num, &den);
        ScaleGeometry(&g, num, den);
    }
    GetGeometryBounds(g, out);
}

void CLineFrame::GetShownBounds(Rect* out, int32_t which) const {
    if (which == 0) {
        *out = shownBounds_;
        return;
    }
    // The unscaled geometry stays at hand because StrokedWidth below wants the pen width in
    // document units, while the end points must be scaled.
    const FrameGeometry& chosen = which == 1 ? previous_.geometry : trackGeometry_;
    FrameGeometry g = chosen;
    int16_t num = 1, den = 1;
    GetZoom(&num, &den);
    ScaleGeometry(&g, num, den);
    LineGeometry line;
    GeometryToLine(g, &line);
    GetShownLineBounds(line, chosen.penWidth, out);
}

int16_t CLineFrame::StrokedWidth(int16_t penWidth) const {
    const int32_t width = DocToScreen(penWidth);
    // A pen that scales to less than one pixel is still stroked one pixel wide; only a pen width
    // of 0 is exempt from this minimum.
    return int16_t(penWidth != 0 && width < 1 ? 1 : width);
}

// A thin line at a small zoom is stroked wider than its screen line, and its
// edge frames the hit region, wider still: both can reach past its bounds.
void CLineFrame::GetShownLineBounds(const LineGeometry& line, int16_t penWidth, Rect* out) const {
    LineGeometry stroked = line;
    stroked.penWidth = StrokedWidth(penWidth);
    GetLineBounds(stroked, out);
    // With a screen pen width of 0 and a nonzero document width, the stroke is at least 1 wide and
    // the edge 4, so the edge decides the result; the union also covers a stroke that is wider.
    LineGeometry edge = line;
    edge.penWidth = int16_t(line.penWidth + kRegionGrowth);
    Rect r;
    GetLineBounds(edge, &r);
    UnionRects(*out, r, out);
    GetLineBounds(line, &r);
    UnionRects(*out, r, out);
}

std::optional<host::Region> CLineFrame::WidenedLineRegion(host::DrawContext& dc, LineGeometry line,
                                                          int32_t grow, bool kept) {
    line.penWidth = int16_t(line.penWidth + grow);
    if (!dc.beginPath())
        return std::nullopt;
    // Between beginPath and EndPathRegion the outline is recorded into the path instead of being
    // drawn.
    TraceLine(dc, line);
    return EndPathRegion(dc, kept);
}

std::optional<host::Region> CLineFrame::CreateRegion(host::DrawContext& dc, bool screen) {
    // The screen line is the one Recalc last derived; without screen the region is in document
    // units.
    LineGeometry line = screenLine_;
    if (!screen)
        GetLineGeometry(&line);
    return WidenedLineRegion(dc, line, kRegionGrowth, true);
}

std::optional<host::Region> CLineFrame::CreateShapeRegion(host::DrawContext& dc,
                                                          const FrameGeometry& geometry) {
    LineGeometry line;
    GeometryToLine(geometry, &line);
    return WidenedLineRegion(dc, line, 2, false);
}

bool CLineFrame::AddWrapBoxOutline(std::vector<Point>& list, int32_t capacity) {
    // Four edges of two points each need 8 places, and the total must stay below the capacity:
    // with a capacity of 100, a list of 91 is accepted and one of 92 is refused unchanged.
    if (int32_t(list.size()) + 8 >= capacity)
        return false;
    Rect r;
    GetGeometryBounds(attr.geometry, &r);
    // Shrinking by a negative margin grows the box, which keeps the text at that distance.
    ShrinkRect(&r, -ident.runaroundMargin, -ident.runaroundMargin);
    const Point corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int i = 0; i < 4; ++i) {
        list.push_back(corners[i]);
        list.push_back(corners[(i + 1) % 4]);
    }
    return true;
}

bool CLineFrame::AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) {
    LineGeometry line;
    GetLineGeometry(&line);
    Point points[kMaxCapOutlinePoints];
    // The negated margin as inset widens the outline itself, so text follows the slope of the line
    // instead of its box.
    const int16_t count = LineOutline(line, -ident.runaroundMargin, points);
    // Each point gives an edge of two points.
    if (int32_t(list.size()) + 2 * count >= capacity)
        return false;
    for (int16_t i = 0; i < count; ++i) {
        list.push_back(points[i]);
        // The modulo joins the last point to the first and closes the outline; 6 points give 6
        // edges, 12 entries in the list.
        list.push_back(points[(i + 1) % count]);
    }
    return true;
}

bool CLineFrame::HitTest(const Point& point) {
    if (!ident.selectable)
        return false;
    host::Region region;
    GetRegion(RegionContext(), &region);
    // Testing the region instead of the bounds keeps a slanted line from being hit in the empty
    // corners of its box.
    return region.contains(point.x, point.y);
}

void CLineFrame::StrokeShape(host::DrawContext& dc, int32_t) {
    CBrushSaver brush(dc);
    CPenSaver pen(dc);
    const ColorRef savedBack = dc.bkColor();
    if (HasBackground())
        dc.setBkColor(TintedColor(attr.backColor, 100));
    LineGeometry line = screenLine_;
    // Takes the width from the document pen, not from the scaled line, so that a thin line does
    // not vanish at a small zoom.
    line.penWidth = StrokedWidth(attr.geometry.penWidth);
    DrawStyledLine(dc, line, false);
    // The two savers look after brush and pen; the background colour is put back by hand, so a
    // return added above this line would leave it changed.
    dc.setBkColor(savedBack);
}

// A line has no interior to fill; its fill attributes merely mirror those of the stroke.
void CLineFrame::FillShape(host::DrawContext&, bool) {}

void CLineFrame::FrameRegion(host::DrawContext&) {}

void CLineFrame::TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) {
    LineGeometry line;
    GeometryToLine(geometry, &line);
    // The caps come from the current line, whatever the flags of the given geometry hold.
    line.startCap = screenLine_.startCap;
    line.endCap = screenLine_.endCap;
    TraceLine(dc, line);
}

void CLineFrame::GetHandlePoint(Point* out, int32_t n) const {
    *out = n == 2 ? Point{screenLine_.x2, screenLine_.y2} : Point{screenLine_.x1, screenLine_.y1};
}

void CLineFrame::Rotate(double angle, const Point& centre, int32_t which) {
    if (attr.locked)
        return;
    if (which == 0) {
        BeginChange(ChangeStep::kStart, RegionState::kStillValid);
        RotateLineGeometry(&attr.geometry, angle, centre);
        Recalc(false);
    } else if (which == 2) {
        // Turns only the tracking copy: the stored line is untouched, so no change is begun and
        // nothing is derived again.
        RotateLineGeometry(&trackGeometry_, angle, centre);
    }
}

std::unique_ptr<CTracker> CLineFrame::CreateTracker(CDrawTool* tool, int32_t handle) {
    // A locked line gives no tracker, so the caller must be ready for null.
    if (attr.locked)
        return nullptr;
    auto tracker = std::make_unique<CLineEndTracker>(tool, handle);
    tracker->SetFrame(this);
    return tracker;
}

void CLineFrame::SetColor(int32_t index, int32_t target) {
    CFrame::SetColor(index, target);
    // Line and fill colour are kept equal whichever of the two is set; SetShade and SetPattern
    // keep the same rule for their values.
    if (target == kTargetLine || target == kTargetFill)
        attr.lineColor = attr.fillColor = uint8_t(index);
}

void CLineFrame::SetShade(int32_t percent, int32_t target) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    if (target == kTargetLine || target == kTargetFill)
        attr.lineShade = attr.fillShade = uint8_t(percent);
}

void CLineFrame::SetPattern(int32_t pattern, int32_t target) {
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    if (target == kTargetLine || target == kTargetFill)
        attr.linePattern = attr.fillPattern = uint8_t(pattern);
}

void CLineFrame::SetGeometryValue(int32_t index, int32_t value) {
    LineGeometry line;
    // Read first so that caps, pen width and style are already in the line when it is written
    // back; only position, length and angle are replaced. Setting x from 100 to 150 therefore
    // shifts the whole line by 50 without turning or stretching it.
    GetLineGeometry(&line);
    int32_t x = attr.geometry.x;
    int32_t y = attr.geometry.y;
    double angle = attr.geometry.angle;
    double length = attr.geometry.length;
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    switch (index) {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: length = value; break;
    // Indexes 3 and 4 both set the angle.
    case 3:
    case 4: angle = int16_t(value); break;
    default: break;
    }
    PolarToLine(x, y, length, angle, &line);
    LineToGeometry(line, &attr.geometry);
    Recalc(true);
}

// The order matters: the screen line comes from the scaled geometry, both bounds from the screen
// line, and the quad from the bounds. It must run after each write to the stored geometry and
// again when the zoom changes, or these values go stale.
void CLineFrame::Recalc(bool rebuildRegion) {
    int16_t num = 1, den = 1;
    GetZoom(&num, &den);
    screenGeometry_ = attr.geometry;
    ScaleGeometry(&screenGeometry_, num, den);
    GeometryToLine(screenGeometry_, &screenLine_);
    GetLineBounds(screenLine_, &bounds_);
    GetShownLineBounds(screenLine_, attr.geometry.penWidth, &shownBounds_);
    RectToQuad(bounds_, &quad_);
    // The bounds are already the upright box around the slanted line, so the quad must not be
    // turned again.
    quad_.angle = 0;
    geometryChanged_ = 1;
    // Comes last because CreateRegion reads the screen line set above.
    if (rebuildRegion)
        RebuildRegion();
}

void CLineFrame::BeginTrack(bool change) {
    // The copy starts out equal to the stored line, and Rotate and the bounds methods reach it
    // with which set to 2.
    trackGeometry_ = attr.geometry;
    if (change)
        BeginChange(ChangeStep::kStart, RegionState::kStillValid);
}
