#include "docmodel/shape_frames.h"

#include "platform/border_drawing.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"

namespace {

constexpr int32_t kContourEdges = 22;

FrameGeometry GeometryOfRect(const Rect& r, uint8_t sides) {
    FrameGeometry g;
    g.x = r.left;
    g.y = r.top;
    g.width = int16_t(r.right - r.left);
    g.height = int16_t(r.bottom - r.top);
    g.angle = 0;
    g.penWidth = 1;
    g.style = 1;
    g.flags = sides;
    return g;
}

// The flattened points of a traced path.
template <typename Trace>
bool FlattenedPoints(host::DrawContext& dc, Trace trace, std::vector<Point>* out) {
    if (!dc.beginPath())
        return false;
    trace();
    if (!dc.endPath() || !dc.flattenPath()) {
        dc.abortPath();
        return false;
    }
    for (const host::PathPoint& p : dc.pathPoints())
        out->push_back(p.pt);
    dc.abortPath();
    return !out->empty();
}

// A rounded box's or an ellipse's dashed styles have no sides or corners
// to follow: they draw one solid band, as the single line does.
bool DashedDrawnSolid(int16_t style) { return style == 1 || (style >= 7 && style <= 9); }

}  // namespace

bool AppendSampledContour(const std::vector<Point>& points, std::vector<Point>& list, int32_t capacity) {
    const auto n = int32_t(points.size());
    if (n == 0)
        return false;
    const int32_t k = n <= kContourEdges ? 1 : n / kContourEdges + 1;
    if (int32_t(list.size()) + 2 * (n / k) >= capacity)
        return false;
    auto asShort = [](const Point& p) { return Point{int16_t(p.x), int16_t(p.y)}; };
    int32_t i = n - 1;
    for (; i - k >= 0; i -= k) {
        list.push_back(asShort(points[size_t(i)]));
        list.push_back(asShort(points[size_t(i - k)]));
    }
    list.push_back(asShort(points[size_t(i)]));
    list.push_back(asShort(points[size_t(n - 1)]));
    return true;
}

// ---- rectangle ----

int16_t CRectFrame::GetType() const { return kFrameRect; }

void CRectFrame::TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry) {
    geometry.penWidth = 1;
    RotatedQuad quad;
    GeometryToRotatedQuad(geometry, &quad);
    TraceQuad(dc, quad);
}

void CRectFrame::StrokeShape(host::DrawContext& dc, int32_t) {
    CBrushSaver brush(dc);
    DrawFrameBorder(dc, screenGeometry_);
}

void CRectFrame::TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) {
    geometry.penWidth = 1;
    geometry.flags = 0xFF;
    DrawFrameBorder(dc, geometry);
}

// ---- rounded rectangle ----

int16_t CRoundRectFrame::GetType() const { return kFrameRoundRect; }

void CRoundRectFrame::TraceRect(host::DrawContext& dc, const Rect& r) {
    CBrushSaver brush(dc);
    brush.Set(0, 0, 0, kBrushHollow);
    DrawRoundRectBorder(dc, GeometryOfRect(r, 0xFF));
}

void CRoundRectFrame::TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry) {
    const int16_t pen = geometry.penWidth;
    geometry.penWidth = 1;
    geometry.style = 1;
    TraceRoundRect(dc, geometry, 0);
    geometry.penWidth = pen;
}

std::optional<host::Region> CRoundRectFrame::CreateShapeRegion(host::DrawContext& dc,
                                                               const FrameGeometry& geometry) {
    if (!dc.beginPath())
        return std::nullopt;
    FrameGeometry g = geometry;
    if (g.penWidth > 4)
        g.penWidth = int16_t(g.penWidth - 1);
    g.style = 1;
    TraceRoundRect(dc, g, g.penWidth);
    return CFrame::EndPathRegion(dc);
}

bool CRoundRectFrame::AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) {
    if (int32_t(list.size()) + 46 >= capacity)
        return false;
    FrameGeometry g = attr.geometry;
    InsetGeometrySidesRotated(&g, -ident.runaroundMargin, 0xFF);
    host::DrawContext& dc = RegionContext();
    std::vector<Point> points;
    if (!FlattenedPoints(
            dc, [&] { TraceRoundRect(dc, g, 0); }, &points))
        return false;
    return AppendSampledContour(points, list, capacity);
}

void CRoundRectFrame::StrokeShape(host::DrawContext& dc, int32_t width) {
    FrameGeometry g = screenGeometry_;
    g.penWidth = int16_t(width);
    DrawRoundRectBorder(dc, g);
}

void CRoundRectFrame::FillShape(host::DrawContext& dc, bool) {
    if (screenGeometry_.angle != 0) {
        host::Region region;
        GetTrackRegion(dc, &region);
        dc.paintRegion(region);
        return;
    }
    Rect inner;
    GetInnerRect(&inner);
    int32_t corner = HalfShortSide(inner) - screenGeometry_.penWidth;
    if (corner < 0)
        corner = 0;
    CPenSaver pen(dc);
    pen.Set(0, 0, kPenSetNull, int32_t(host::PenStyle::Null));
    const host::BkMode mode = dc.setBkMode(host::BkMode::Transparent);
    dc.roundRect(inner.left, inner.top, inner.right, inner.bottom, corner, corner);
    dc.setBkMode(mode);
}

bool CRoundRectFrame::FillLeavesHatchGaps() const { return screenGeometry_.angle == 0; }

bool CRoundRectFrame::DrawsStyleSolid(int16_t style) const { return DashedDrawnSolid(style); }

void CRoundRectFrame::TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) {
    geometry.penWidth = 1;
    if (geometry.angle != 0)
        TraceRoundRect(dc, geometry, 0);
    else
        DrawRoundRectBorder(dc, geometry);
}

// ---- ellipse ----

int16_t CEllipseFrame::GetType() const { return kFrameEllipse; }

void CEllipseFrame::TraceRect(host::DrawContext& dc, const Rect& r) {
    DrawEllipseBorder(dc, GeometryOfRect(r, 0x0F), true, 0);
}

void CEllipseFrame::TraceGeometry(host::DrawContext& dc, FrameGeometry& geometry) {
    geometry.penWidth = 1;
    geometry.style = 1;
    DrawEllipseBorder(dc, geometry, true, 0);
}

std::optional<host::Region> CEllipseFrame::CreateShapeRegion(host::DrawContext& dc,
                                                             const FrameGeometry& geometry) {
    FrameGeometry g = geometry;
    InsetGeometrySidesRotated(&g, g.penWidth, g.flags);
    g.penWidth = 1;
    g.style = 1;
    if (!dc.beginPath())
        return std::nullopt;
    DrawEllipseBorder(dc, g, true, 0);
    return CFrame::EndPathRegion(dc);
}

bool CEllipseFrame::AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) {
    if (int32_t(list.size()) + 46 >= capacity)
        return false;
    FrameGeometry g = attr.geometry;
    InsetGeometrySidesRotated(&g, -ident.runaroundMargin, 0xFF);
    host::DrawContext& dc = RegionContext();
    std::vector<Point> points;
    if (!FlattenedPoints(
            dc, [&] { TraceEllipseBezier(dc, g, false, 0, g.x, g.y, true); }, &points))
        return false;
    return AppendSampledContour(points, list, capacity);
}

void CEllipseFrame::StrokeShape(host::DrawContext& dc, int32_t width) {
    FrameGeometry g = screenGeometry_;
    g.penWidth = int16_t(width);
    DrawEllipseBorder(dc, g, true, 0);
}

void CEllipseFrame::FillShape(host::DrawContext& dc, bool) {
    if (screenGeometry_.angle != 0) {
        host::Region region;
        GetTrackRegion(dc, &region);
        dc.paintRegion(region);
        return;
    }
    Rect inner;
    GetInnerRect(&inner);
    dc.paintRegion(host::Region::ellipse(inner.left, inner.top, inner.right, inner.bottom));
}

bool CEllipseFrame::DrawsStyleSolid(int16_t style) const { return DashedDrawnSolid(style); }

void CEllipseFrame::TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) {
    geometry.penWidth = 1;
    DrawEllipseBorder(dc, geometry, true, 0);
}
