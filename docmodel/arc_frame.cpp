#include "docmodel/arc_frame.h"

#include "platform/border_drawing.h"
#include "platform/rotation.h"
#include "platform/state_savers.h"

#include <algorithm>
#include <optional>

namespace {

// The arc is always the first quarter: it bulges toward the bottom-left
// corner of the unrotated box.
constexpr int32_t kArcQuarter = 1;

// Traces the arc as a closed figure: for a small arc (band as wide as the
// box's shorter side) from the turned top-right corner along the arc and
// back (and on to close, when given), otherwise the band of the given
// width along it, closed at the box's origin.
void TraceArcFigure(host::DrawContext& dc, const FrameGeometry& g, int32_t band, const Point& turnCentre,
                    const std::optional<Point>& close) {
    const int32_t shortSide = std::min<int32_t>(g.width, g.height);
    if (band >= shortSide) {
        Point start{g.x + g.width, g.y};
        RotatePoints(&start, 1, turnCentre.x, turnCentre.y, g.angle);
        dc.moveTo(start.x, start.y);
        TraceEllipseBezier(dc, g, false, kArcQuarter, g.x, g.y, false);
        dc.lineTo(start.x, start.y);
        if (close)
            dc.lineTo(close->x, close->y);
    } else {
        TraceEllipseBezier(dc, g, false, kArcQuarter, g.x, g.y, true);
        FrameGeometry inner = g;
        InsetArcGeometry(&inner, band, band, kArcQuarter);
        TraceEllipseBezier(dc, inner, true, kArcQuarter, g.x, g.y, false);
        dc.lineTo(g.x, g.y);
    }
}

int32_t BandWidth(int32_t wanted, const FrameGeometry& g) {
    return std::min<int32_t>(wanted, std::min<int32_t>(g.width, g.height));
}

}  // namespace

int16_t CArcFrame::GetType() const { return kFrameArc; }

void CArcFrame::SetBounds(const Rect& bounds) {
    const int32_t quadrant = DragQuadrant(bounds);
    CFrame::SetBounds(bounds);
    FrameGeometry& g = attr.geometry;
    g.length = float(quadrant);
    g.angle = float(90 * quadrant);
    switch (quadrant) {
    case 1:
        g.y += g.height;
        std::swap(g.width, g.height);
        break;
    case 2:
        g.x += g.width;
        g.y += g.height;
        break;
    case 3:
        g.x += g.width;
        std::swap(g.width, g.height);
        break;
    default: break;
    }
    Recalc(true);
}

std::optional<host::Region> CArcFrame::MakeArcRegion() {
    host::DrawContext& dc = RegionContext();
    const FrameGeometry& g = screenGeometry_;
    const int32_t band = BandWidth(g.penWidth + 4, g);
    if (!dc.beginPath())
        return std::nullopt;
    TraceArcFigure(dc, g, band, Point{g.x, g.y}, std::nullopt);
    return EndPathRegion(dc);
}

bool CArcFrame::HitTest(const Point& point) {
    if (!ident.selectable)
        return false;
    const auto region = MakeArcRegion();
    return region && region->contains(point.x, point.y);
}

void CArcFrame::StrokeShape(host::DrawContext& dc, int32_t) {
    // Without a pen the border routine would still trace a hairline.
    if (attr.geometry.penWidth == 0)
        return;
    const ColorRef savedBack = dc.bkColor();
    if (HasBackground())
        dc.setBkColor(TintedColor(attr.backColor, 100));
    FrameGeometry g = screenGeometry_;
    int32_t width = DocToScreen(attr.geometry.penWidth);
    if (attr.geometry.penWidth != 0 && width < 1)
        width = 1;
    g.penWidth = int16_t(width);
    DrawEllipseBorder(dc, g, false, kArcQuarter);
    dc.setBkColor(savedBack);
}

void CArcFrame::FillShape(host::DrawContext&, bool) {}

void CArcFrame::FrameRegion(host::DrawContext&) {}

void CArcFrame::TraceOutline(host::DrawContext& dc, FrameGeometry& geometry) {
    CFrame::TraceGeometry(dc, geometry);
}

bool CArcFrame::AddWrapShapeOutline(std::vector<Point>& list, int32_t capacity) {
    if (int32_t(list.size()) + 46 >= capacity)
        return false;
    FrameGeometry g = attr.geometry;
    InsetGeometrySides(&g, -ident.runaroundMargin, g.flags);
    const int32_t band = BandWidth(2 * ident.runaroundMargin + g.penWidth, g);
    host::DrawContext& dc = RegionContext();
    if (!dc.beginPath())
        return false;
    TraceArcFigure(dc, g, band, Point{attr.geometry.x, attr.geometry.y}, Point{g.x, g.y});
    if (!dc.endPath() || !dc.flattenPath()) {
        dc.abortPath();
        return false;
    }
    std::vector<Point> points;
    for (const host::PathPoint& p : dc.pathPoints())
        points.push_back(p.pt);
    dc.abortPath();
    return AppendSampledContour(points, list, capacity);
}

void CArcFrame::SetColor(int32_t index, int32_t target) {
    CFrame::SetColor(index, target);
    if (target == kTargetLine || target == kTargetFill)
        attr.lineColor = attr.fillColor = uint8_t(index);
}

void CArcFrame::SetShade(int32_t percent, int32_t target) {
    CFrame::SetShade(percent, target);
    if (target == kTargetLine || target == kTargetFill)
        attr.lineShade = attr.fillShade = uint8_t(percent);
}

void CArcFrame::SetPattern(int32_t pattern, int32_t target) {
    CFrame::SetPattern(pattern, target);
    if (target == kTargetLine || target == kTargetFill)
        attr.linePattern = attr.fillPattern = uint8_t(pattern);
}
