#include "platform/frame_geometry.h"

#include "platform/little_endian.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Far-off points (a frame dragged or pasted near the 32-bit ends) hold at
// the ends of the range instead of wrapping.
int32_t Trunc(double v) {
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}
// "Rounded": add one half, then truncate toward zero.
int32_t Rounded(double v) { return int32_t(std::trunc(v + 0.5)); }

double Distance(const Point& a, const Point& b) {
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

void SetBox(RotatedQuad* q, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    q->pt[0] = Point{left, top};
    q->pt[1] = Point{right, top};
    q->pt[2] = Point{right, bottom};
    q->pt[3] = Point{left, bottom};
}

// The reference straightened into an axis-aligned box at its first corner.
RotatedQuad StraightCopy(const RotatedQuad& q) {
    RotatedQuad copy = q;
    StraightenQuad(&copy);
    copy.angle = 0;
    return copy;
}

}  // namespace

void InsetBorderSides(Rect* r, int32_t pen, uint8_t sides) {
    if ((sides & 0x0F) == 0x0F) {
        ShrinkRect(r, pen, pen);
        return;
    }
    if (sides & kSideTop)
        r->top += pen;
    if (sides & kSideRight)
        r->right -= pen;
    if (sides & kSideBottom)
        r->bottom -= pen;
    if (sides & kSideLeft)
        r->left += pen;
}

void WriteFrameGeometry(const FrameGeometry& g, uint8_t* out) {
    PutLE32(out + 0, uint32_t(g.x));
    PutLE32(out + 4, uint32_t(g.y));
    PutLE16(out + 8, uint16_t(g.height));
    PutLE16(out + 10, uint16_t(g.width));
    PutLEFloat(out + 12, g.angle);
    PutLEFloat(out + 16, g.length);
    PutLE16(out + 20, uint16_t(g.penWidth));
    PutLE16(out + 22, uint16_t(g.style));
    out[24] = g.flags;
    out[25] = g.reserved[0];
    out[26] = g.reserved[1];
    out[27] = g.reserved[2];
}

bool ReduceStoredGeometry(FrameGeometry* g) {
    // Far beyond any spread, with room left for what is computed from them.
    constexpr int32_t kLimit = 1 << 30;
    auto within = [](int32_t v) { return v >= -kLimit && v <= kLimit; };
    if (!std::isfinite(g->angle) || !(std::fabs(g->length) <= kLimit) || !within(g->x) || !within(g->y))
        return false;
    g->angle = std::fmod(g->angle, 360.0f);
    return true;
}

FrameGeometry ReadFrameGeometry(const uint8_t* in) {
    FrameGeometry g;
    g.x = int32_t(GetLE32(in + 0));
    g.y = int32_t(GetLE32(in + 4));
    g.height = int16_t(GetLE16(in + 8));
    g.width = int16_t(GetLE16(in + 10));
    g.angle = GetLEFloat(in + 12);
    g.length = GetLEFloat(in + 16);
    g.penWidth = int16_t(GetLE16(in + 20));
    g.style = int16_t(GetLE16(in + 22));
    g.flags = in[24];
    g.reserved[0] = in[25];
    g.reserved[1] = in[26];
    g.reserved[2] = in[27];
    return g;
}

void DoubleRect::Clear() { left = top = right = bottom = 0; }

void DoubleRect::FromRect(const Rect& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

void ClearGeometry(FrameGeometry* g) { *g = FrameGeometry{}; }

void GeometryToRect(const FrameGeometry& g, Rect* r) { *r = Rect{g.x, g.y, g.x + g.width, g.y + g.height}; }

void GeometryToQuad(const FrameGeometry& g, RotatedQuad* q) {
    q->pt[0] = Point{g.x, g.y};
    q->pt[1] = Point{g.x + g.width, g.y};
    q->pt[2] = Point{g.x + g.width, g.y + g.height};
    q->pt[3] = Point{g.x, g.y + g.height};
    q->angle = g.angle;
}

void GeometryToRotatedQuad(const FrameGeometry& g, RotatedQuad* q) {
    const double w = g.width;
    const double h = g.height;
    const int32_t ox = int16_t(g.x);
    const int32_t oy = int16_t(g.y);
    if (g.angle == 0) {
        q->pt[0] = Point{0, 0};
        q->pt[1] = Point{Trunc(w), 0};
        q->pt[2] = Point{Trunc(w), Trunc(h)};
        q->pt[3] = Point{0, Trunc(h)};
    } else {
        const double c = std::cos(g.angle * kDegToRad);
        const double s = std::sin(g.angle * kDegToRad);
        q->pt[0] = Point{0, 0};
        q->pt[1] = Point{Trunc(w * c), Trunc(-w * s)};
        q->pt[2] = Point{Trunc(h * s + w * c), Trunc(h * c - w * s)};
        q->pt[3] = Point{Trunc(h * s), Trunc(h * c)};
    }
    for (Point& p : q->pt) {
        p.x += ox;
        p.y += oy;
    }
    q->angle = g.angle;
}

void GetGeometryBounds(const FrameGeometry& g, Rect* r) {
    RotatedQuad q;
    GeometryToRotatedQuad(g, &q);
    GetQuadBounds(q, r);
}

void RectToGeometry(const Rect& r, FrameGeometry* g) {
    g->x = r.left;
    g->y = r.top;
    g->width = int16_t(r.right - r.left);
    g->height = int16_t(r.bottom - r.top);
    g->angle = 0;
    g->flags = 0xFF;
}

void RectToGeometryAngle(const Rect& r, double angle, FrameGeometry* g) {
    RectToGeometry(r, g);
    g->angle = float(angle);
}

void QuadToGeometry(const RotatedQuad& q, FrameGeometry* g) {
    g->x = q.pt[0].x;
    g->y = q.pt[0].y;
    g->width = int16_t(Trunc(Distance(q.pt[0], q.pt[1])));
    g->height = int16_t(Trunc(Distance(q.pt[1], q.pt[2])));
    double angle = 0;
    VectorPolar(double(q.pt[1].x) - q.pt[0].x, double(q.pt[1].y) - q.pt[0].y, &angle);
    g->angle = float(angle);
}

void RectToQuad(const Rect& r, RotatedQuad* q) {
    q->pt[0] = Point{r.left, r.top};
    q->pt[1] = Point{r.right, r.top};
    q->pt[2] = Point{r.right, r.bottom};
    q->pt[3] = Point{r.left, r.bottom};
    q->angle = 0;
}

void LineToGeometry(const LineGeometry& line, FrameGeometry* g) {
    g->x = line.x1;
    g->y = line.y1;
    double angle = 0;
    g->length = float(VectorPolar(double(line.x2) - line.x1, double(line.y2) - line.y1, &angle));
    g->angle = float(angle);
    g->width = int16_t(line.x2 - line.x1);
    g->height = int16_t(line.y2 - line.y1);
    g->penWidth = line.penWidth;
    g->style = line.style;
    g->flags = uint8_t((line.startCap << 4) | (line.endCap & 0x0F));
}

void GeometryToLine(const FrameGeometry& g, LineGeometry* line) {
    line->x1 = g.x;
    line->y1 = g.y;
    line->x2 = g.x + g.width;
    line->y2 = g.y + g.height;
    line->startCap = uint8_t(g.flags >> 4);
    line->endCap = uint8_t(g.flags & 0x0F);
    line->penWidth = g.penWidth;
    line->style = g.style;
}

void RotateGeometry(FrameGeometry* g, double angle, const Point& centre) {
    Point origin{g->x, g->y};
    RotatePoints(&origin, 1, centre.x, centre.y, angle);
    g->x = origin.x;
    g->y = origin.y;
    const int16_t sum = int16_t(Trunc(angle + int16_t(Trunc(g->angle))));
    g->angle = float(sum % 360);
}

void RotateLineGeometry(FrameGeometry* g, double angle, const Point& centre) {
    LineGeometry line;
    GeometryToLine(*g, &line);
    Point ends[2] = {Point{line.x1, line.y1}, Point{line.x2, line.y2}};
    RotatePoints(ends, 2, centre.x, centre.y, angle);
    line.x1 = ends[0].x;
    line.y1 = ends[0].y;
    line.x2 = ends[1].x;
    line.y2 = ends[1].y;
    LineToGeometry(line, g);
}

void RotateQuad(RotatedQuad* q, const Point& centre) {
    const double c = std::cos(q->angle * kDegToRad);
    const double s = std::sin(q->angle * kDegToRad);
    for (Point& p : q->pt) {
        const double dx = double(p.x) - centre.x;
        const double dy = double(p.y) - centre.y;
        p.x = Trunc(centre.x + dx * c + dy * s);
        p.y = Trunc(centre.y + dy * c - dx * s);
    }
}

void StraightenQuad(RotatedQuad* q) {
    if (q->angle == 0)
        return;
    const int16_t w = int16_t(Rounded(Distance(q->pt[0], q->pt[1])));
    const int16_t h = int16_t(Rounded(Distance(q->pt[1], q->pt[2])));
    const Point c = q->pt[0];
    q->pt[1] = Point{c.x + w, c.y};
    q->pt[2] = Point{c.x + w, c.y + h};
    q->pt[3] = Point{c.x, c.y + h};
}

void OffsetQuad(RotatedQuad* q, int16_t dx, int16_t dy) {
    for (Point& p : q->pt) {
        p.x += dx;
        p.y += dy;
    }
}

bool AngleTurnsVisibly(double degrees) {
    if (!std::isfinite(degrees))
        return false;
    double a = std::fmod(std::fabs(degrees), 360.0);
    a = std::min(a, 360.0 - a);
    // The far corner lies a diagonal from the pivot; a turn by a moves it
    // along the chord 2 d sin(a / 2).
    const double diagonal = 32767.0 * std::sqrt(2.0);
    return 2 * diagonal * std::sin(a * kDegToRad / 2) >= 0.5;
}

bool IsQuadAxisAligned(const RotatedQuad& q) { return q.pt[0].y == q.pt[1].y && q.angle == 0; }

void InsetQuad(RotatedQuad* q, int16_t dx, int16_t dy) {
    auto insetStraight = [dx, dy](RotatedQuad* s) {
        s->pt[0].x += dx;
        s->pt[0].y += dy;
        s->pt[1].x -= dx;
        s->pt[1].y += dy;
        s->pt[2].x -= dx;
        s->pt[2].y -= dy;
        s->pt[3].x += dx;
        s->pt[3].y -= dy;
    };
    if (IsQuadAxisAligned(*q)) {
        insetStraight(q);
        return;
    }
    const Point corner = q->pt[0];
    const float angle = q->angle;
    StraightenQuad(q);
    q->angle = 0;
    insetStraight(q);
    q->angle = angle;
    RotateQuad(q, corner);
}

int32_t OppositeHandle(int32_t handle) {
    switch (handle) {
    case 1:
    case 2:
    case 5:
    case 6: return handle + 2;
    case 3:
    case 4:
    case 7:
    case 8: return handle - 2;
    default: return 0;
    }
}

void NormalizeQuad(RotatedQuad* q, int32_t handle) {
    if (handle >= 1 && handle <= 4) {
        const Point a = q->pt[handle - 1];
        const Point b = q->pt[OppositeHandle(handle) - 1];
        SetBox(q, a.x, a.y, b.x, b.y);
        return;
    }
    if (handle == 0) {
        Rect r;
        GetPolygonBounds(q->pt, 4, &r);
        SetBox(q, r.left, r.top, r.right, r.bottom);
        q->angle = 0;
    }
}

void InsetGeometry(FrameGeometry* g, int16_t dx, int16_t dy) {
    g->width = int16_t(g->width - 2 * dx);
    g->height = int16_t(g->height - 2 * dy);
    g->x += dx;
    g->y += dy;
}

namespace {

int16_t LimitInset(const FrameGeometry& g, int32_t inset) {
    int16_t i = int16_t(inset);
    if (2 * i > g.width)
        i = int16_t(g.width / 2);
    if (2 * i > g.height)
        i = int16_t(g.height / 2);
    return i;
}

void InsetSizes(FrameGeometry* g, int16_t i, uint8_t sides) {
    if (sides & kSideTop)
        g->height = int16_t(g->height - i);
    if (sides & kSideRight)
        g->width = int16_t(g->width - i);
    if (sides & kSideBottom)
        g->height = int16_t(g->height - i);
    if (sides & kSideLeft)
        g->width = int16_t(g->width - i);
}

}  // namespace

void InsetGeometrySides(FrameGeometry* g, int32_t inset, uint8_t sides) {
    const int16_t i = LimitInset(*g, inset);
    InsetSizes(g, i, sides);
    if (sides & kSideTop)
        g->y += i;
    if (sides & kSideLeft)
        g->x += i;
}

void InsetGeometrySidesRotated(FrameGeometry* g, int32_t inset, uint8_t sides) {
    const int16_t i = LimitInset(*g, inset);
    InsetSizes(g, i, sides);
    const int32_t l = (sides & kSideLeft) ? i : 0;
    const int32_t t = (sides & kSideTop) ? i : 0;
    if (g->angle == 0) {
        g->x += l;
        g->y += t;
        return;
    }
    if (i != 0) {
        g->width = int16_t(g->width + 1);
        g->height = int16_t(g->height + 1);
    }
    if (i > 1) {
        g->width = int16_t(g->width + 1);
        g->height = int16_t(g->height + 1);
    }
    const double c = std::cos(g->angle * kDegToRad);
    const double s = std::sin(g->angle * kDegToRad);
    g->x += Trunc(l * c + t * s);
    g->y += Trunc(t * c - l * s);
}

void ScaleGeometry(FrameGeometry* g, int16_t num, int16_t den) {
    if (den == 0)
        return;
    auto scale = [num, den](int64_t v) { return v * num / den; };
    g->height = int16_t(scale(g->height));
    g->width = int16_t(scale(g->width));
    g->x = int32_t(scale(g->x));
    g->y = int32_t(scale(g->y));
    g->length = float(double(g->length) * num / den);
    if (g->penWidth != 0)
        g->penWidth = int16_t(std::max<int64_t>(scale(g->penWidth), 1));
}

void GetQuadBounds(const RotatedQuad& q, Rect* r) {
    if (IsQuadAxisAligned(q)) {
        *r = Rect{std::min(q.pt[0].x, q.pt[2].x), std::min(q.pt[0].y, q.pt[2].y),
                  std::max(q.pt[0].x, q.pt[2].x), std::max(q.pt[0].y, q.pt[2].y)};
        return;
    }
    GetPolygonBounds(q.pt, 4, r);
}

void GetStraightQuadBounds(const RotatedQuad& q, Rect* r) { GetQuadBounds(StraightCopy(q), r); }

void GetPolygonBounds(const Point* points, int16_t count, Rect* r) {
    *r = Rect{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int16_t i = 1; i < count; ++i) {
        r->left = std::min(r->left, points[i].x);
        r->top = std::min(r->top, points[i].y);
        r->right = std::max(r->right, points[i].x);
        r->bottom = std::max(r->bottom, points[i].y);
    }
}

void GetQuadHandlePoint(const RotatedQuad& q, int32_t handle, Point* p) {
    auto middle = [&](int a, int b) {
        return Point{int16_t((q.pt[a].x + q.pt[b].x) >> 1), int16_t((q.pt[a].y + q.pt[b].y) >> 1)};
    };
    switch (handle) {
    case 1:
    case 2:
    case 3:
    case 4: *p = Point{int16_t(q.pt[handle - 1].x), int16_t(q.pt[handle - 1].y)}; break;
    case 5: *p = middle(0, 1); break;
    case 6: *p = middle(1, 2); break;
    case 7: *p = middle(2, 3); break;
    case 8: *p = middle(3, 0); break;
    default: *p = Point{0, 0}; break;
    }
}

int32_t HalfShortSide(const Rect& r) {
    return std::min<int32_t>(r.right - r.left, int16_t(r.bottom - r.top)) >> 1;
}

void BuildQuadAtHandle(RotatedQuad* q, int32_t handle, int16_t w, int16_t h, double angle,
                       const RotatedQuad& reference) {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (handle >= 1 && handle <= 4) {
        const Point anchor = q->pt[handle - 1];
        left = anchor.x;
        right = (handle == 1 || handle == 4) ? anchor.x + w : anchor.x - w;
        top = anchor.y;
        bottom = (handle == 1 || handle == 2) ? anchor.y + h : anchor.y - h;
    } else {
        Point anchor;
        GetQuadHandlePoint(reference, handle, &anchor);
        switch (handle) {
        case 5:
        case 7:
            left = anchor.x - w / 2;
            right = anchor.x + w / 2;
            top = anchor.y;
            bottom = handle == 5 ? anchor.y + h : anchor.y - h;
            break;
        case 6:
        case 8:
            top = anchor.y - h / 2;
            bottom = anchor.y + h / 2;
            left = anchor.x;
            right = handle == 6 ? anchor.x - w : anchor.x + w;
            break;
        default: return;
        }
    }
    SetBox(q, left, top, right, bottom);
    q->angle = float(angle);
}

namespace {

// Steps 2-4 of a resize on an axis-aligned quad; false leaves it unchanged.
bool ResizeStraight(RotatedQuad* q, int32_t dx, int32_t dy, int32_t handle, const RotatedQuad& reference,
                    int32_t constraint) {
    const RotatedQuad ref = StraightCopy(reference);
    const bool corner = handle >= 1 && handle <= 4;
    if (constraint == 1 && corner) {
        const Point dragged = ref.pt[handle - 1];
        const Point fixed = ref.pt[OppositeHandle(handle) - 1];
        const double w = double(dragged.x) - fixed.x;
        const double h = double(dragged.y) - fixed.y;
        if (w == 0 || h == 0)
            return false;
        if (std::fabs(dx / w) > std::fabs(dy / h))
            dy = Trunc(dx * h / w);
        else
            dx = Trunc(w * dy / h);
    } else if (constraint == 2) {
        dy = 0;
    } else if (constraint == 3) {
        dx = 0;
    }
    int32_t moved = 0;
    switch (handle) {
    case 1:
    case 2:
    case 3:
    case 4:
        moved = handle;
        q->pt[handle - 1].x += dx;
        q->pt[handle - 1].y += dy;
        break;
    case 5:
        moved = 1;
        q->pt[0].y += dy;
        break;
    case 7:
        moved = 3;
        q->pt[2].y += dy;
        break;
    case 6:
        moved = 2;
        q->pt[1].x += dx;
        break;
    case 8:
        moved = 4;
        q->pt[3].x += dx;
        break;
    default: return false;
    }
    NormalizeQuad(q, moved);
    return true;
}

}  // namespace

void ResizeQuadByHandle(RotatedQuad* q, int32_t dx, int32_t dy, int32_t handle, const RotatedQuad& reference,
                        int32_t constraint) {
    if (IsQuadAxisAligned(*q)) {
        ResizeStraight(q, dx, dy, handle, reference, constraint);
        return;
    }
    const RotatedQuad before = *q;
    Point delta{dx, dy};
    RotatePoints(&delta, 1, 0, 0, -double(q->angle));
    const Point corner = q->pt[0];
    const float angle = q->angle;
    StraightenQuad(q);
    q->angle = 0;
    if (!ResizeStraight(q, delta.x, delta.y, handle, reference, constraint)) {
        *q = before;
        return;
    }
    q->angle = angle;
    RotateQuad(q, corner);
}

void ResizeQuadSquare(RotatedQuad* q, int32_t handle, const Point& mouse, const RotatedQuad& reference) {
    const int32_t o = OppositeHandle(handle);
    if (o == 0)
        return;
    auto square = [o](RotatedQuad* box, const Point& m, const RotatedQuad& ref) {
        int32_t side = 0;
        if (o >= 1 && o <= 4) {
            const Point fixed = box->pt[o - 1];
            side = std::max(std::abs(m.x - fixed.x), std::abs(m.y - fixed.y));
        } else {
            Point edge;
            GetQuadHandlePoint(*box, o, &edge);
            side = (o == 6 || o == 8) ? std::abs(int16_t(m.x) - edge.x) : std::abs(int16_t(m.y) - edge.y);
        }
        BuildQuadAtHandle(box, o, int16_t(side), int16_t(side), box->angle, ref);
    };
    if (IsQuadAxisAligned(*q)) {
        square(q, mouse, reference);
        return;
    }
    const Point corner = q->pt[0];
    const float angle = q->angle;
    Point m = mouse;
    RotatePoints(&m, 1, corner.x, corner.y, -double(angle));
    StraightenQuad(q);
    q->angle = 0;
    square(q, m, StraightCopy(reference));
    q->angle = angle;
    RotateQuad(q, corner);
}
