#include "platform/rect_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Rect{left, top, right, bottom};
}

Point MakePoint(int32_t x, int32_t y) { return Point{x, y}; }

Rect OrderRect(Rect* r) {
    if (r->left > r->right)
        std::swap(r->left, r->right);
    if (r->top > r->bottom)
        std::swap(r->top, r->bottom);
    return *r;
}

void OrderRectIfAny(Rect* r) {
    if (r)
        OrderRect(r);
}

void UnionRects(const Rect& a, const Rect& b, Rect* out) {
    *out = Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool IntersectRects(const Rect& a, const Rect& b, Rect* out) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) {
        *out = Rect{};
        return false;
    }
    *out = r;
    return true;
}

bool IsRectInside(const Rect& r, const Rect& bound) {
    Rect common;
    IntersectRects(r, bound, &common);
    return common == r;
}

bool RectsEqual(const Rect& a, const Rect& b) { return a == b; }

bool PointsEqual(const Point& a, const Point& b) { return a == b; }

// A damaged frame's bounds may span the whole range and its pen width be
// negative: its sides stop at the range's ends rather than wrap around.
void ShrinkRect(Rect* r, int32_t dx, int32_t dy) {
    const auto clamped = [](int64_t v) {
        return int32_t(
            std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    r->left = clamped(int64_t(r->left) + dx);
    r->top = clamped(int64_t(r->top) + dy);
    r->right = clamped(int64_t(r->right) - dx);
    r->bottom = clamped(int64_t(r->bottom) - dy);
}

void MoveRect(Rect* r, int32_t dx, int32_t dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

void RectToOrigin(Rect* r) { MoveRect(r, -r->left, -r->top); }

void EnsureRectNotEmpty(Rect* r) {
    if (r->right == r->left)
        r->right += 1;
    if (r->bottom == r->top)
        r->bottom += 1;
}

void ClampOffsetToRect(Point* offset, const Rect& r, const Rect& bound) {
    offset->x = offset->x <= 0 ? std::max(offset->x, bound.left - r.left)
                               : std::min(offset->x, bound.right - r.right);
    offset->y = offset->y <= 0 ? std::max(offset->y, bound.top - r.top)
                               : std::min(offset->y, bound.bottom - r.bottom);
}

bool IsRectSmallerThan(const Rect& r, int32_t w, int32_t h) {
    Rect o = r;
    OrderRect(&o);
    return o.right - o.left < w && o.bottom - o.top < h;
}

void ScaleRectBetween(Rect* r, const Rect& from, const Rect& to) {
    const double sx = double(to.right - to.left + 1) / double(from.right - from.left + 1);
    const double sy = double(to.bottom - to.top + 1) / double(from.bottom - from.top + 1);
    r->left = int32_t(std::trunc(r->left * sx));
    r->right = int32_t(std::trunc(r->right * sx));
    r->top = int32_t(std::trunc(r->top * sy));
    r->bottom = int32_t(std::trunc(r->bottom * sy));
}

void ScaleRectAboutCenter(const Rect& r, int32_t dx, int32_t dy, float factor, const Rect& reference,
                          Rect* out) {
    const int32_t cx = (reference.left + reference.right) / 2;
    const int32_t cy = (reference.top + reference.bottom) / 2;
    auto scaled = [factor](int32_t edge, int32_t move, int32_t c) {
        return c + int32_t(std::trunc(double(factor) * (edge + move - c) + 0.5));
    };
    *out = Rect{scaled(r.left, dx, cx), scaled(r.top, dy, cy), scaled(r.right, dx, cx),
                scaled(r.bottom, dy, cy)};
}

void FitAspectInRect(const Rect& src, double ratio, Rect* out) {
    const double sw = src.right - src.left;
    const double sh = src.bottom - src.top;
    const double h = std::min(sw / ratio, sh);
    const double w = ratio * h;
    out->left = int32_t(std::trunc(src.left + (sw - w) / 2));
    out->top = int32_t(std::trunc(src.top + (sh - h) / 2));
    out->right = int32_t(std::trunc(out->left + w));
    out->bottom = int32_t(std::trunc(out->top + h));
}

void FitSizeInRect(const Rect& src, int32_t w, int32_t h, Rect* out) {
    const int32_t sw = src.right - src.left;
    const int32_t sh = src.bottom - src.top;
    if (w <= sw && h <= sh && w > 1 && h > 1) {
        out->left = int32_t(std::trunc(src.left + (sw - w) / 2.0));
        out->top = int32_t(std::trunc(src.top + (sh - h) / 2.0));
        out->right = out->left + w;
        out->bottom = out->top + h;
        return;
    }
    const double ratio = (w > 0 && h > 0) ? double(w) / double(h) : 1.0;
    FitAspectInRect(src, ratio, out);
}
