#include "platform/line_ends.h"

#include "platform/border_drawing.h"
#include "platform/draw_routines.h"
#include "platform/region_wrappers.h"
#include "platform/rotation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct LineMeasures {
    double length = 0;  // L
    int32_t width = 0;  // W
    int32_t hw = 0;
    int32_t hw1 = 0;
    double factor = 0;  // f
    int32_t k = 0;      // cap size
};

// Lengths of lines far off the page hold at the ends of the range.
int32_t HeldInt32(double v) {
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

LineMeasures Measure(const LineGeometry& line, int32_t inset) {
    LineMeasures m;
    double angle = 0;
    m.length = SegmentPolarQuiet(Point{line.x1, line.y1}, Point{line.x2, line.y2}, &angle) - 2.0 * inset;
    m.width = line.penWidth - 2 * inset;
    m.hw = m.width / 2;
    m.hw1 = m.hw - 1;
    if (m.width == 1)
        m.factor = 8;
    else if (m.width == 2)
        m.factor = 6;
    else if (m.width == 3)
        m.factor = 4;
    else if (m.width <= 20)
        m.factor = 2;
    else
        m.factor = 1.5;
    // Kept to 16 bits as the cap size always was: wide pens wrap, defined.
    m.k = int16_t(int32_t(std::trunc(m.width * m.factor)));
    return m;
}

// How much the band is shortened at an end with the cap.
int32_t CapLength(int32_t cap, const LineMeasures& m) {
    switch (cap) {
    case 1: return m.hw - 1;
    case 2:
    case 3: return 2 * m.k;
    case 4:
    case 5: return 5 * m.k / 3;
    case 6: return 2 * m.hw;
    default: return 0;
    }
}

void EndCap(int32_t cap, int32_t xe, int32_t X, int32_t y1, const LineMeasures& m, std::vector<Point>& out) {
    const int32_t top = y1 - m.hw1;
    const int32_t bottom = y1 + m.hw;
    const int32_t k = m.k;
    switch (cap) {
    case 1:
    case 6: {
        const int32_t r1 = cap == 1 ? m.hw : m.width;
        const int32_t r2 = cap == 1 ? m.hw1 : m.width - 1;
        out.insert(out.end(), {{xe, top},
                               {xe - r1, y1 - r2},
                               {xe + r2, y1 - r2},
                               {xe + r2, y1 + r1},
                               {xe - r1, y1 + r1},
                               {xe, bottom}});
        break;
    }
    case 2:
        out.insert(out.end(),
                   {{xe, top}, {xe, top - (k >> 1)}, {X, y1}, {xe, bottom + (k >> 1)}, {xe, bottom}});
        break;
    case 3:
        out.insert(out.end(), {{xe, top},
                               {xe - k / 3, top - (k >> 1)},
                               {X, y1},
                               {xe - k / 3, bottom + (k >> 1)},
                               {xe, bottom}});
        break;
    case 4:
        out.insert(out.end(), {{xe, top},
                               {xe + k / 3, top - k / 3},
                               {X, top - k / 3},
                               {X - 7 * k / 12, y1},
                               {X, bottom + k / 3},
                               {xe + k / 3, bottom + k / 3},
                               {xe, bottom}});
        break;
    case 5:
        out.insert(out.end(), {{xe, top},
                               {xe + k / 3, top - k / 3},
                               {X, top - k / 3},
                               {X, bottom + k / 3},
                               {xe + k / 3, bottom + k / 3},
                               {xe, bottom}});
        break;
    default: out.insert(out.end(), {{xe, top}, {xe, bottom}}); break;
    }
}

void StartCap(int32_t cap, int32_t xs, int32_t x1, int32_t y1, const LineMeasures& m,
              std::vector<Point>& out) {
    const int32_t top = y1 - m.hw1;
    const int32_t bottom = y1 + m.hw;
    const int32_t k = m.k;
    switch (cap) {
    case 1:
    case 6: {
        const int32_t r1 = cap == 1 ? m.hw : m.width;
        const int32_t r2 = cap == 1 ? m.hw1 : m.width - 1;
        out.insert(out.end(), {{xs, bottom},
                               {xs + r1, y1 + r1},
                               {xs - r2, y1 + r1},
                               {xs - r2, y1 - r2},
                               {xs + r1, y1 - r2},
                               {xs, top}});
        break;
    }
    case 2:
        out.insert(out.end(),
                   {{xs, bottom}, {xs, bottom + (k >> 1)}, {x1, y1}, {xs, top - (k >> 1)}, {xs, top}});
        break;
    case 3:
        out.insert(out.end(), {{xs, bottom},
                               {xs + k / 3, bottom + (k >> 1)},
                               {x1, y1},
                               {xs + k / 3, top - (k >> 1)},
                               {xs, top}});
        break;
    case 4:
        out.insert(out.end(), {{xs, bottom},
                               {xs - k / 3, bottom + k / 3},
                               {x1, bottom + k / 3},
                               {x1 + 7 * k / 12, y1},
                               {x1, top - k / 3},
                               {xs - k / 3, top - k / 3},
                               {xs, top}});
        break;
    case 5:
        out.insert(out.end(), {{xs, bottom},
                               {xs - k / 3, bottom + k / 3},
                               {x1, bottom + k / 3},
                               {x1, top - k / 3},
                               {xs - k / 3, top - k / 3},
                               {xs, top}});
        break;
    default: out.insert(out.end(), {{xs, bottom}, {xs, top}}); break;
    }
}

}  // namespace

void GetLineCapOutline(const LineGeometry& line, bool plain, int32_t selector, Point* points, int16_t* count,
                       int32_t inset) {
    const LineMeasures m = Measure(line, inset);
    const int32_t x1 = line.x1 + inset;
    const int32_t y1 = line.y1;
    const int32_t X = HeldInt32(x1 + m.length);
    const int32_t xs = x1 + CapLength(line.startCap, m);
    const int32_t xe = HeldInt32(x1 + m.length - CapLength(line.endCap, m));
    std::vector<Point> out;
    if (selector == kOutlineBand) {
        if (plain)
            out = {{x1, y1}, {X, y1}, {X, y1 + m.width}, {x1, y1 + m.width}};
        else
            out = {{xs, y1 - m.hw1}, {xe, y1 - m.hw1}, {xe, y1 + m.hw}, {xs, y1 + m.hw}};
    } else {
        if (selector == kOutlineEndCap || selector == kOutlineBothCaps)
            EndCap(line.endCap, xe, X, y1, m, out);
        if (selector == kOutlineStartCap || selector == kOutlineBothCaps)
            StartCap(line.startCap, xs, x1, y1, m, out);
        out.push_back(out.front());
    }
    std::copy(out.begin(), out.end(), points);
    *count = int16_t(out.size());
}

void DrawStyledLine(host::DrawContext& dc, const LineGeometry& line, bool plain) {
    const int32_t w = line.penWidth;
    if (w <= 0 || line.style < 1 || line.style > 9)
        return;
    const host::Brush brush = dc.brush();
    const LineMeasures m = Measure(line, 0);
    double angle = 0;
    SegmentPolarQuiet(Point{line.x1, line.y1}, Point{line.x2, line.y2}, &angle);
    Point band[kMaxCapOutlinePoints];
    int16_t n = 0;
    GetLineCapOutline(line, plain, kOutlineBand, band, &n, 0);
    const int32_t top = band[0].y;
    const int32_t p0x = band[0].x;
    const int32_t p1x = band[1].x;
    auto turn = [&](Point* pts, int16_t count) { RotatePoints(pts, count, line.x1, line.y1, angle); };

    // A stroke across [from, to) at offset o below the top edge, t thick.
    auto stroke = [&](int32_t from, int32_t to, int32_t o, int32_t t) {
        if (t <= 0)
            return;
        Point q[4] = {{from, top + o}, {to, top + o}, {to, top + o + t}, {from, top + o + t}};
        turn(q, 4);
        if (t > 1) {
            FillPolygonRegion(dc, q, 4, true);
        } else {
            dc.moveTo(q[0].x, q[0].y);
            dc.lineTo(q[1].x, q[1].y);
        }
    };

    const int32_t hwDot = w == 1 ? 1 : m.hw;
    const int32_t e = (w % 2 == 0) ? m.hw - 1 : m.hw;
    BorderStrokes s;
    switch (line.style) {
    case 1: stroke(p0x, p1x, 0, w); break;
    case 2:
    case 3:
    case 4:
        GetBorderStrokes(line.style, w, &s);
        stroke(p0x, p1x, 0, s.stroke1);
        stroke(p0x, p1x, w - s.stroke2, s.stroke2);
        break;
    case 5:
    case 6:
        GetBorderStrokes(line.style, w, &s);
        stroke(p0x, p1x, 0, s.stroke1);
        stroke(p0x, p1x, w - s.stroke1, s.stroke1);
        stroke(p0x, p1x, s.stroke1 + s.gap1, s.stroke2);
        break;
    default: {
        const double u = std::max(m.hw, 1);
        const double g = u * m.factor;
        const double dash = line.style == 7 ? 2 * g : line.style == 8 ? g : w;
        const int32_t lb = p1x - p0x;
        const int32_t dashes = HeldInt32((lb + g) / (dash + g) + 0.5);
        if (dashes <= 0)
            break;
        const double step = dashes > 1 ? (lb - dash) / (dashes - 1) : 0;
        for (int32_t i = 0; i < dashes; ++i) {
            const int32_t start = p0x + int32_t(std::trunc(i * step));
            if (line.style != 9) {
                stroke(start, std::min(int32_t(std::trunc(start + dash)), p1x), 0, w);
                continue;
            }
            Point c{start + hwDot, top + hwDot};
            turn(&c, 1);
            FillEllipseRegion(dc, brush, c.x - e, c.y - e, c.x + hwDot, c.y + hwDot);
        }
        break;
    }
    }
    if (plain)
        return;
    auto cap = [&](int32_t kind, int32_t selector) {
        // A cap byte past the six kinds, as a file can hold, is no cap: its
        // outline is the band's end alone.
        if (kind < 1 || kind > 6)
            return;
        Point poly[kMaxCapOutlinePoints];
        int16_t count = 0;
        GetLineCapOutline(line, false, selector, poly, &count, 0);
        turn(poly, count);
        if (kind >= 2 && kind <= 5) {
            FillPolygonRegion(dc, poly, count, false);
            return;
        }
        const Point c{int32_t(std::trunc((poly[1].x + poly[3].x) / 2.0 + 0.5)),
                      int32_t(std::trunc((poly[1].y + poly[3].y) / 2.0 + 0.5))};
        const int32_t h = kind == 1 ? hwDot : w;
        const int32_t before = kind == 1 ? e : w - 1;
        FillEllipseRegion(dc, brush, c.x - before, c.y - before, c.x + h, c.y + h);
    };
    cap(line.endCap, kOutlineEndCap);
    cap(line.startCap, kOutlineStartCap);
}
