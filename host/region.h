#pragma once
// A region: a set of whole pixels, built from rectangles, ellipses, rounded
// rectangles, polygons or a context's path, and combined with the usual set
// operations. Coordinates are plain numbers: a context reads a region in
// logical units when it paints, fills or frames it, and in device units for
// clipping and for what a path becomes.
//
// Shapes exclude their right and bottom edges: the rectangle (0, 0, 10, 5)
// holds the pixels x 0-9, y 0-4, and a polygon holds the pixels whose
// top-left corners lie inside it by its fill mode (left and top edges in). A region built from one shape
// keeps that shape's outline as well, so a printer page can draw it as a
// vector figure; set operations keep only the pixels.
#include "host/draw_types.h"
#include "host/types.h"

#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

// The nearest whole unit, halves rounded up: a figure comes out the same
// wherever it lies, on either side of the origin, so its pixels do not
// depend on how far the view is scrolled. Points far off hold at the ends
// of the range.
inline int32_t NearestUnit(double v) {
    const double n = std::floor(v + 0.5);
    if (!(n == n))
        return 0;
    return int32_t(std::clamp(n, double(INT32_MIN), double(INT32_MAX)));
}

enum class RegionKind : int32_t { Error = 0, Null = 1, Simple = 2, Complex = 3 };
enum class RegionCombine : int32_t { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

class Region {
public:
    Region() = default;

    // The edges are put in order first.
    static Region fromRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    static Region fromRect(const Rect& r) { return fromRect(r.left, r.top, r.right, r.bottom); }
    // The ellipse inside the box.
    static Region ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // A rectangle whose corners are quarters of an ellipse w x h.
    static Region roundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);
    // A closed polygon; fewer than three points give an empty region.
    static Region polygon(const Point* points, int32_t count, FillMode mode);
    // Several closed polygons filled together by the fill mode.
    static Region polygons(const std::vector<std::vector<Point>>& figures, FillMode mode);

    // *this = a op b (a and b may be *this). Copy takes a.
    RegionKind combine(const Region& a, const Region& b, RegionCombine mode);
    // Only notes the move: a region moved to device units and back, as
    // drawing does, never copies its pixels.
    RegionKind offset(int32_t dx, int32_t dy);
    // The pixels that lie within w units horizontally and h units
    // vertically of the region's edge, inside it.
    Region frame(int32_t w, int32_t h) const;

    bool contains(int32_t x, int32_t y) const { return pixels_.contains(QPoint(x - moved_.x, y - moved_.y)); }
    bool intersects(const Rect& r) const;
    // (0, 0, 0, 0) for an empty region.
    Rect bounds() const;
    RegionKind kind() const;
    bool isEmpty() const { return pixels_.isEmpty(); }
    std::vector<Rect> rects() const;

    QRegion pixels() const;
    // The pixels as they were built and how far the region was moved since:
    // what reads them often takes the move along instead of a moved copy.
    const QRegion& builtPixels() const { return pixels_; }
    Point moved() const { return moved_; }
    // The same pixels, moved where they lie.
    Region settled() const;
    // The shape the region was built from, or null after a set operation.
    std::shared_ptr<const QPainterPath> outline() const;

    // Equal when they hold the same pixels.
    friend bool operator==(const Region& a, const Region& b) {
        return a.moved_ == b.moved_ ? a.pixels_ == b.pixels_ : a.pixels() == b.pixels();
    }

    static Region fromPixels(const QRegion& pixels, std::shared_ptr<const QPainterPath> outline = {});

private:
    Region frameOf(int32_t w, int32_t h) const;
    // A new number for new pixels.
    void stamp();

    // The region is these pixels and outline moved by moved_.
    QRegion pixels_;
    Point moved_;
    // The same for copies of the built pixels, moved or not, never for
    // other pixels.
    uint64_t id_ = 0;
    std::shared_ptr<const QPainterPath> outline_;
};

}  // namespace host
