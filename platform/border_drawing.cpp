#include "platform/border_drawing.h"

#include "platform/draw_routines.h"
#include "platform/state_savers.h"
#include "platform/line_ends.h"
#include "platform/rotation.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The box's corners turned by its angle about the centre, squared up.
RotatedQuad TurnedCorners(const FrameGeometry& g, int32_t cx, int32_t cy) {
    RotatedQuad q;
    GeometryToQuad(g, &q);
    RotatePoints(q.pt, 4, cx, cy, g.angle);
    SquareUpQuad(&q);
    return q;
}

// Fills (or strokes) what `trace` adds to a path; a path that cannot be
// ended is dropped.
template <typename Trace>
void FillTracedPath(host::DrawContext& dc, bool fill, Trace trace) {
    if (!dc.beginPath())
        return;
    trace();
    if (!dc.endPath()) {
        dc.abortPath();
        return;
    }
    if (!fill) {
        dc.strokePath();
        return;
    }
    const host::BkMode previous = dc.setBkMode(host::BkMode::Transparent);
    dc.fillPath();
    dc.setBkMode(previous);
}

void DrawSide(host::DrawContext& dc, const RotatedQuad& q, int32_t from, int32_t to, const FrameGeometry& g) {
    LineGeometry line;
    line.x1 = q.pt[from].x;
    line.y1 = q.pt[from].y;
    line.x2 = q.pt[to].x;
    line.y2 = q.pt[to].y;
    line.penWidth = g.penWidth;
    line.style = g.style;
    DrawStyledLine(dc, line, true);
}

// Each visible side as a plain styled line, clockwise so that it lies inside.
void DrawSidesAsLines(host::DrawContext& dc, const FrameGeometry& g) {
    const RotatedQuad q = TurnedCorners(g, g.x, g.y);
    if (g.flags & kSideTop)
        DrawSide(dc, q, 0, 1, g);
    if (g.flags & kSideRight)
        DrawSide(dc, q, 1, 2, g);
    if (g.flags & kSideBottom)
        DrawSide(dc, q, 2, 3, g);
    if (g.flags & kSideLeft)
        DrawSide(dc, q, 3, 0, g);
}

// The corner after the missing side (0-based), where an open border starts.
int32_t OpenBorderStart(uint8_t sides) {
    switch (sides & 0x0F) {
    case kSideTop | kSideRight | kSideBottom:  // left missing
    case kSideTop | kSideRight: return 0;
    case kSideRight | kSideBottom | kSideLeft:  // top missing
    case kSideRight | kSideBottom: return 1;
    case kSideTop | kSideBottom | kSideLeft:  // right missing
    case kSideBottom | kSideLeft: return 2;
    default:  // bottom missing, or left and top
        return 3;
    }
}

}  // namespace

void GetBorderStrokes(int32_t style, int32_t width, BorderStrokes* s) {
    *s = BorderStrokes{};
    const int32_t w = std::abs(int32_t(int16_t(width)));
    if (w == 0 || style < 1 || style > 9)
        return;
    const int32_t t = w / 16 + 1;
    switch (style) {
    case 2: {
        const int32_t k = w / 8 + 1;
        *s = BorderStrokes{int16_t(k), int16_t(std::max(w - 2 * k, 0)), int16_t(k), -1, -1};
        break;
    }
    case 3: {
        const int32_t g = std::max(w - t, 0) >> 1;
        *s = BorderStrokes{int16_t(t), int16_t(g), int16_t(std::max(w - g - t, 0)), -1, -1};
        break;
    }
    case 4: {
        const int32_t t4 = w > 2 ? t : 0;
        const int32_t g = (w - t4) >> 1;
        int32_t k = w - t4 - g;
        if (k <= 0)
            k = 1;
        *s = BorderStrokes{int16_t(k), int16_t(g), int16_t(t4), -1, -1};
        break;
    }
    case 5: {
        const int32_t t5 = w > 4 ? t : 0;
        const int32_t g = (w - t5 - t) / 3;
        *s = BorderStrokes{int16_t(t), int16_t(g), int16_t(std::max(w - t5 - 2 * g - t, 0)), int16_t(g),
                           int16_t(t5)};
        break;
    }
    case 6: {
        const int32_t t6 = w > 4 ? t : 0;
        const int32_t k = (w - t6) / 3;
        const int32_t g1 = (w - 2 * k - t6) >> 1;
        const int32_t g2 = w - 2 * k - t6 - g1;
        *s = BorderStrokes{int16_t(k == 0 ? 1 : k), int16_t(g1), int16_t(t6), int16_t(g2), int16_t(k)};
        break;
    }
    default: s->stroke1 = int16_t(w); break;
    }
}

void SquareUpQuad(RotatedQuad* q) {
    if (q->angle == 0 || q->angle == 180) {
        q->pt[0].y = q->pt[1].y;
        q->pt[2].y = q->pt[3].y;
        q->pt[0].x = q->pt[3].x;
        q->pt[1].x = q->pt[2].x;
    } else if (q->angle == 90 || q->angle == 270) {
        q->pt[1].y = q->pt[2].y;
        q->pt[3].y = q->pt[0].y;
        q->pt[2].x = q->pt[3].x;
        q->pt[0].x = q->pt[1].x;
    }
}

void TraceQuadOutline(host::DrawContext& dc, const Point* points) {
    dc.polyline(points, 4);
    dc.moveTo(points[3].x, points[3].y);
    dc.lineTo(points[0].x, points[0].y);
}

void DrawFrameBorder(host::DrawContext& dc, const FrameGeometry& g) {
    if (g.penWidth == 0)
        return;
    if (g.style >= 7 && g.style <= 9)
        DrawSidesAsLines(dc, g);
    else
        DrawRectBorderSides(dc, g);
}

void DrawRectRing(host::DrawContext& dc, const FrameGeometry& g, int32_t width, uint8_t sides, int32_t cx,
                  int32_t cy) {
    FillTracedPath(dc, width > 1, [&] {
        TraceQuadOutline(dc, TurnedCorners(g, cx, cy).pt);
        if (width > 1) {
            FrameGeometry inner = g;
            InsetGeometrySides(&inner, width, sides);
            TraceQuadOutline(dc, TurnedCorners(inner, cx, cy).pt);
        }
    });
}

void GetOpenBorderPolygon(const FrameGeometry& inner, const FrameGeometry& outer, uint8_t sides,
                          int32_t sideCount, Point* points, int32_t cx, int32_t cy) {
    const int32_t start = OpenBorderStart(sides);
    const RotatedQuad o = TurnedCorners(outer, cx, cy);
    const RotatedQuad i = TurnedCorners(inner, cx, cy);
    for (int32_t k = 0; k <= sideCount; ++k) {
        points[k] = o.pt[(start + k) % 4];
        points[sideCount + 1 + k] = i.pt[(start + sideCount - k) % 4];
    }
}

void DrawRectBorderSides(host::DrawContext& dc, const FrameGeometry& g) {
    BorderStrokes s;
    GetBorderStrokes(g.style, g.penWidth, &s);
    const uint8_t sides = g.flags & 0x0F;
    const int32_t count = std::popcount(unsigned(sides));
    if (count == 0 || s.stroke1 < 0)
        return;
    if (count == 4) {
        FrameGeometry box = g;
        DrawRectRing(dc, box, s.stroke1, 0x0F, g.x, g.y);
        if (s.gap1 < 0 || s.stroke2 < 0)
            return;
        InsetGeometrySides(&box, s.stroke1 + s.gap1, 0x0F);
        DrawRectRing(dc, box, s.stroke2, 0x0F, g.x, g.y);
        if (s.gap2 < 0 || s.stroke3 < 0)
            return;
        InsetGeometrySides(&box, s.stroke2 + s.gap2, 0x0F);
        DrawRectRing(dc, box, s.stroke3, 0x0F, g.x, g.y);
        return;
    }
    if (count == 1 || sides == (kSideTop | kSideBottom) || sides == (kSideLeft | kSideRight)) {
        DrawSidesAsLines(dc, g);
        return;
    }
    FrameGeometry outer = g;
    const int16_t strokes[3] = {s.stroke1, s.stroke2, s.stroke3};
    const int16_t gaps[2] = {s.gap1, s.gap2};
    Point polygon[8];
    for (int i = 0; i < 3 && strokes[i] >= 0; ++i) {
        if (i > 0) {
            if (gaps[i - 1] < 0)
                break;
            InsetGeometrySides(&outer, strokes[i - 1] + gaps[i - 1], sides);
        }
        FrameGeometry inner = outer;
        InsetGeometrySides(&inner, strokes[i], sides);
        GetOpenBorderPolygon(inner, outer, sides, count, polygon, g.x, g.y);
        FillPolygonRegion(dc, polygon, 2 * (count + 1), false);
    }
}

void GetQuarterArcBezier(const Point* box, int32_t cx, int32_t cy, double angle, Point* bezier) {
    auto control = [](const Point& corner, const Point& end) {
        return Point{int32_t(std::trunc(corner.x - 0.4375 * (double(corner.x) - end.x))),
                     int32_t(std::trunc(corner.y - 0.4375 * (double(corner.y) - end.y)))};
    };
    bezier[0] = box[0];
    bezier[1] = control(box[1], box[0]);
    bezier[2] = control(box[1], box[2]);
    bezier[3] = box[2];
    RotatePoints(bezier, 4, cx, cy, angle);
}

void TraceQuarterArc(host::DrawContext& dc, const Point* box, int32_t cx, int32_t cy, double angle,
                     bool move) {
    Point bezier[4];
    GetQuarterArcBezier(box, cx, cy, angle, bezier);
    if (move)
        dc.moveTo(bezier[0].x, bezier[0].y);
    else
        dc.lineTo(bezier[0].x, bezier[0].y);
    dc.polyBezierTo(bezier + 1, 3);
}

void TraceRoundRect(host::DrawContext& dc, const FrameGeometry& g, int32_t inset) {
    int32_t r = std::min(g.width / 4, g.height / 4);
    if (inset >= 2)
        r -= inset - 1;
    FrameGeometry box = g;
    InsetGeometry(&box, int16_t(inset), int16_t(inset));
    if (box.width <= 0 || box.height <= 0)
        return;
    const int32_t left = box.x;
    const int32_t top = box.y;
    const int32_t right = box.x + box.width;
    const int32_t bottom = box.y + box.height;
    if (r <= 0) {
        RotatedQuad q;
        GeometryToQuad(box, &q);
        RotatePoints(q.pt, 4, g.x, g.y, g.angle);
        TraceQuadOutline(dc, q.pt);
        return;
    }
    Point p[4] = {{left, bottom - r}, {right - r, bottom}, {right, top + r}, {left + r, top}};
    RotatePoints(p, 4, g.x, g.y, g.angle);
    dc.moveTo(p[0].x, p[0].y);
    for (int k = 0; k < 4; ++k) {
        const Point arc[3] = {p[k], {p[k].x, p[k].y + r}, {p[k].x + r, p[k].y + r}};
        Point bezier[4];
        GetQuarterArcBezier(arc, p[k].x, p[k].y, g.angle + 90.0 * k, bezier);
        dc.polyBezierTo(bezier + 1, 3);
        const Point& next = p[(k + 1) % 4];
        dc.lineTo(next.x, next.y);
    }
}

void DrawRoundRectRing(host::DrawContext& dc, const FrameGeometry& g, int32_t inset, int32_t width) {
    if (width < 2) {
        TraceRoundRect(dc, g, inset);
        return;
    }
    const host::FillMode previous = dc.setPolyFillMode(host::FillMode::Alternate);
    FillTracedPath(dc, true, [&] {
        TraceRoundRect(dc, g, inset);
        TraceRoundRect(dc, g, inset + width);
    });
    dc.setPolyFillMode(previous);
}

void DrawRoundRectBorder(host::DrawContext& dc, const FrameGeometry& g) {
    if (g.style < 2 || g.style > 6) {
        DrawRoundRectRing(dc, g, 0, g.penWidth);
        return;
    }
    BorderStrokes s;
    GetBorderStrokes(g.style, g.penWidth, &s);
    DrawRoundRectRing(dc, g, 0, s.stroke1);
    if (s.gap1 < 0 || s.stroke2 < 0)
        return;
    DrawRoundRectRing(dc, g, s.stroke1 + s.gap1, s.stroke2);
    if (s.gap2 < 0 || s.stroke3 < 0)
        return;
    DrawRoundRectRing(dc, g, s.stroke1 + s.gap1 + s.stroke2 + s.gap2, s.stroke3);
}

int32_t InsetArcGeometry(FrameGeometry* g, int32_t dx, int32_t dy, int32_t quarter) {
    if (quarter == 0) {
        g->width = int16_t(g->width - 2 * dx);
        g->height = int16_t(g->height - 2 * dy);
        g->x += dx;
        g->y += dy;
        return 0;
    }
    g->width = int16_t(g->width - dx);
    g->height = int16_t(g->height - dy);
    if (quarter == 1 || quarter == 4)
        g->x += dx;
    if (quarter == 3 || quarter == 4)
        g->y += dy;
    return 0;
}

void TraceEllipseBezier(host::DrawContext& dc, const FrameGeometry& g, bool reverse, int32_t quarter,
                        int32_t cx, int32_t cy, bool move) {
    const Point c1{g.x, g.y};
    const Point c2{g.x + g.width, g.y};
    const Point c3{g.x + g.width, g.y + g.height};
    const Point c4{g.x, g.y + g.height};
    if (quarter >= 1 && quarter <= 4) {
        // Start, bulge and end corners of each quarter.
        const Point arcs[4][3] = {{c1, c4, c3}, {c4, c3, c2}, {c3, c2, c1}, {c2, c1, c4}};
        Point box[3] = {arcs[quarter - 1][0], arcs[quarter - 1][1], arcs[quarter - 1][2]};
        if (reverse)
            std::swap(box[0], box[2]);
        TraceQuarterArc(dc, box, cx, cy, g.angle, move);
        return;
    }
    const int32_t midX = (c1.x + c2.x) >> 1;
    const int32_t midY = (c1.y + c4.y) >> 1;
    const Point left{c1.x, midY};
    const Point bottom{midX, c4.y};
    const Point right{c2.x, midY};
    const Point top{midX, c1.y};
    const Point forward[4][3] = {{left, c4, bottom}, {bottom, c3, right}, {right, c2, top}, {top, c1, left}};
    const Point backward[4][3] = {{left, c1, top}, {top, c2, right}, {right, c3, bottom}, {bottom, c4, left}};
    Point points[13];
    for (int i = 0; i < 4; ++i) {
        Point bezier[4];
        GetQuarterArcBezier(reverse ? backward[i] : forward[i], cx, cy, g.angle, bezier);
        if (i == 0)
            points[0] = bezier[0];
        std::copy(bezier + 1, bezier + 4, points + 1 + 3 * i);
    }
    dc.polyBezier(points, 13);
}

void DrawEllipseRing(host::DrawContext& dc, FrameGeometry* g, int32_t width, int32_t cx, int32_t cy) {
    if (width <= 1) {
        TraceEllipseBezier(dc, *g, false, 0, cx, cy, true);
        return;
    }
    FillTracedPath(dc, true, [&] {
        TraceEllipseBezier(dc, *g, false, 0, cx, cy, true);
        InsetArcGeometry(g, width, width, 0);
        TraceEllipseBezier(dc, *g, true, 0, cx, cy, true);
    });
}

void DrawArcBand(host::DrawContext& dc, FrameGeometry* g, int32_t width, int32_t cx, int32_t cy,
                 int32_t quarter) {
    const int32_t shortSide = std::min<int32_t>(g->width, g->height);
    const int32_t band = std::min(width, shortSide);
    if (band <= 1) {
        CPenSaver pen(dc);
        TraceEllipseBezier(dc, *g, false, quarter, cx, cy, true);
        return;
    }
    if (band >= shortSide) {
        FillTracedPath(dc, true, [&] { TraceEllipseBezier(dc, *g, false, quarter, cx, cy, true); });
        return;
    }
    FillTracedPath(dc, true, [&] {
        TraceEllipseBezier(dc, *g, false, quarter, cx, cy, true);
        InsetArcGeometry(g, band, band, quarter);
        TraceEllipseBezier(dc, *g, true, quarter, cx, cy, false);
    });
}

void DrawEllipseBorder(host::DrawContext& dc, const FrameGeometry& g, bool whole, int32_t quarter) {
    FrameGeometry copy = g;
    const int32_t style = (g.style >= 7 && g.style <= 9) ? 1 : g.style;
    BorderStrokes s;
    GetBorderStrokes(style, g.penWidth, &s);
    const int32_t cx = g.x;
    const int32_t cy = g.y;
    const int32_t q = whole ? 0 : quarter;
    auto band = [&](int32_t width) {
        if (whole)
            DrawEllipseRing(dc, &copy, width, cx, cy);
        else
            DrawArcBand(dc, &copy, width, cx, cy, quarter);
    };
    band(s.stroke1);
    if (s.gap1 < 0)
        return;
    InsetArcGeometry(&copy, s.gap1, s.gap1, q);
    band(s.stroke2);
    if (s.gap2 < 0)
        return;
    InsetArcGeometry(&copy, s.gap2, s.gap2, q);
    band(s.stroke3);
}
