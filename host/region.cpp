/*
 * Builds pixel regions from rectangles, ellipses, rounded rectangles and polygons, and combines,
 * moves and frames them. Curves are flattened, figure points are cut to a box and rounded to whole
 * units, and the figures are linked into one polygon that is scanned row by row into rectangles;
 * an outline path is kept beside the pixels. A move only changes an offset, so code that reads
 * pixels_ directly has to account for moved_. New pixels get a new id, which the cache key of a
 * frame relies on. Ellipses, rounded rectangles, polygons and frames are looked up in the figure
 * cache before they are built.
 */
#include "host/region.h"
#include "host/figure_cache.h"
#include "host/region_within.h"

#include <QPolygon>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace host {

namespace {

// Scan conversion costs what the figure spans, so figures are cut to a box
// larger than any surface (a full spread at the largest zoom) first.
constexpr double kDeviceLimit = 1 << 17;

// One side of the box: keeps what lies on the inner side of the line
// (Sutherland-Hodgman). The cut edges run along the line, outside every
// pixel that matters, so both fill rules keep their result inside.
template <typename Inside, typename Cut>
std::vector<QPointF> ClipSide(const std::vector<QPointF>& in, Inside inside, Cut cut) {
    std::vector<QPointF> out;
    if (in.empty())
        return out;
    out.reserve(in.size() + 4);
    // The walk starts at the last point, so the edge that closes the figure is cut like the
    // others.
    QPointF prev = in.back();
    bool prevIn = inside(prev);
    for (const QPointF& p : in) {
        const bool pIn = inside(p);
        // The crossing goes in ahead of p to keep the order along the outline. With the line at x
        // = 0, going from (-10, 0) to (10, 20) adds (0, 10) and then (10, 20).
        if (pIn != prevIn)
            out.push_back(cut(prev, p));
        if (pIn)
            out.push_back(p);
        prev = p;
        prevIn = pIn;
    }
    return out;
}

// The box figures are cut to: the device box, narrowed to the caller's
// box grown by a margin that keeps the cut edges outside its pixels.
struct CutBox {
    double left = -kDeviceLimit;
    double top = -kDeviceLimit;
    double right = kDeviceLimit;
    double bottom = kDeviceLimit;
    // Figures wholly inside this box are left as they are.
    double keepLeft = -kDeviceLimit;
    double keepTop = -kDeviceLimit;
    double keepRight = kDeviceLimit;
    double keepBottom = kDeviceLimit;

    // The sides never pass the device box: a left of 100 is cut at 98, one of -200000 at -131072.
    // The keep box is narrowed in the same way, with kUncutReach as its margin.
    static CutBox within(const Rect& r) {
        constexpr double kMargin = 2;
        CutBox box;
        box.left = std::max(box.left, double(r.left) - kMargin);
        box.top = std::max(box.top, double(r.top) - kMargin);
        box.right = std::min(box.right, double(r.right) + kMargin);
        box.bottom = std::min(box.bottom, double(r.bottom) + kMargin);
        box.keepLeft = std::max(box.keepLeft, double(r.left) - kUncutReach);
        box.keepTop = std::max(box.keepTop, double(r.top) - kUncutReach);
        box.keepRight = std::min(box.keepRight, double(r.right) + kUncutReach);
        box.keepBottom = std::min(box.keepBottom, double(r.bottom) + kUncutReach);
        return box;
    }
    // Testing a figure's points is enough: the box is convex, so edges between points inside it
    // stay inside.
    bool keeps(double x, double y) const {
        return x >= keepLeft && x <= keepRight && y >= keepTop && y <= keepBottom;
    }
};

std::vector<QPointF> ClipToBox(std::vector<QPointF> pts, const CutBox& box) {
    // The divisions need ends that differ in this coordinate; ClipSide asks for a cut only between
    // two points on opposite sides of the line.
    auto atX = [](double x) {
        return [x](const QPointF& a, const QPointF& b) {
            return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
        };
    };
    auto atY = [](double y) {
        return [y](const QPointF& a, const QPointF& b) {
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
    };
    const double left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    pts = ClipSide(
        pts, [left](const QPointF& p) { return p.x() >= left; }, atX(left));
    pts = ClipSide(
        pts, [right](const QPointF& p) { return p.x() <= right; }, atX(right));
    pts = ClipSide(
        pts, [top](const QPointF& p) { return p.y() >= top; }, atY(top));
    pts = ClipSide(
        pts, [bottom](const QPointF& p) { return p.y() <= bottom; }, atY(bottom));
    return pts;
}

std::vector<QPointF> ClipToDevice(std::vector<QPointF> pts) { return ClipToBox(std::move(pts), CutBox()); }

// The figure's points as the scan converter takes them, cut to the box
// when any lies outside it.
std::vector<QPoint> DevicePoints(const std::vector<Point>& figure, const CutBox& box) {
    std::vector<QPoint> out;
    out.reserve(figure.size());
    // Uncut figures keep their own whole-number points. Cut points are rounded to whole units,
    // which may tilt a slanted edge a little, so a figure within the keep box is not cut.
    if (std::all_of(figure.begin(), figure.end(),
                    [&box](const Point& p) { return box.keeps(double(p.x), double(p.y)); })) {
        for (const Point& p : figure)
            out.emplace_back(p.x, p.y);
        return out;
    }
    std::vector<QPointF> pts;
    pts.reserve(figure.size());
    for (const Point& p : figure)
        pts.emplace_back(double(p.x), double(p.y));
    for (const QPointF& p : ClipToBox(std::move(pts), box))
        out.emplace_back(NearestUnit(p.x()), NearestUnit(p.y()));
    return out;
}

std::vector<std::vector<QPoint>> DeviceFigures(const std::vector<std::vector<Point>>& figures,
                                               const CutBox& box) {
    std::vector<std::vector<QPoint>> out;
    for (const auto& figure : figures) {
        // Fewer than three points enclose nothing. The check is repeated after the cut because
        // PolygonPixels and PolygonOutline take front() of each figure and need it to be there.
        if (figure.size() < 3)
            continue;
        std::vector<QPoint> pts = DevicePoints(figure, box);
        if (pts.size() >= 3)
            out.push_back(std::move(pts));
    }
    return out;
}

// The pixels whose top-left corners lie inside the closed polygon by the
// rule, left and top edges in, right and bottom edges out: what the
// library's polygon regions hold (each edge stepped exactly, row by row),
// built here at a cost that follows the rows and the edges crossing them,
// with no allocation per call. Rows that repeat the one above join its
// band.
QRegion CornerScan(const QPolygon& polygon, FillMode mode) {
    // At each row the exact crossing is base + acc / dy, and the column used is that rounded up:
    // the first pixel corner on or right of the edge. From (0, 0) to (5, 2), step is 2 and rest is
    // 1: row 0 crosses at 0, row 1 at 2.5 and so at column 3.
    struct Edge {
        int top, bottom, dir;
        int dy, step, rest;  // dx = step * dy + rest, 0 <= rest < dy
        int base, acc;       // x = base + (acc > 0)
    };
    // The buffers keep their storage from call to call on a thread, so what an earlier call left
    // has to be cleared before use; crossings and spans are cleared for each row.
    thread_local std::vector<Edge> edges;
    thread_local std::vector<int> active;
    thread_local std::vector<std::pair<int, int>> crossings;
    thread_local std::vector<int> spans, band;
    thread_local std::vector<QRect> rects;
    edges.clear();
    active.clear();
    rects.clear();
    band.clear();
    const int n = int(polygon.size());
    for (int i = 0; i < n; ++i) {
        const QPoint a = polygon[(i + n - 1) % n];
        const QPoint b = polygon[i];
        // A level edge crosses no row; the edges at its ends already bound the span.
        if (a.y() == b.y())
            continue;
        const QPoint& top = a.y() < b.y() ? a : b;
        const QPoint& bottom = a.y() < b.y() ? b : a;
        const int64_t dx = int64_t(bottom.x()) - top.x();
        const int64_t dy = int64_t(bottom.y()) - top.y();
        // Division drops the fraction toward zero, so a negative slope may need one less to keep
        // rest from being negative: dx = -5 over dy = 2 gives -2, then -3 with rest 1.
        int64_t step = dx / dy;
        if (step * dy > dx)
            --step;
        edges.push_back(Edge{top.y(), bottom.y(), a.y() < b.y() ? 1 : -1, int(dy), int(step),
                             int(dx - step * dy), top.x(), 0});
    }
    if (edges.empty())
        return {};
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.top < r.top; });
    int bandTop = 0;
    int bandRows = 0;
    auto flush = [&] {
        for (size_t k = 0; k < band.size(); k += 2)
            rects.emplace_back(band[k], bandTop, band[k + 1] - band[k], bandRows);
        bandRows = 0;
    };
    size_t next = 0;
    for (int y = edges.front().top; next < edges.size() || !active.empty(); ++y) {
        // Rows between figures are skipped. The band is emptied as well as flushed, or the next
        // flush would add its rectangles again with a height of zero.
        if (active.empty() && edges[next].top > y) {
            flush();
            band.clear();
            y = edges[next].top;
        }
        while (next < edges.size() && edges[next].top == y)
            active.push_back(int(next++));
        crossings.clear();
        for (int e : active) {
            const Edge& edge = edges[size_t(e)];
            crossings.emplace_back(edge.base + (edge.acc > 0 ? 1 : 0), edge.dir);
        }
        // Mostly in order from the row before: insertion sort.
        for (size_t k = 1; k < crossings.size(); ++k)
            for (size_t j = k; j > 0 && crossings[j] < crossings[j - 1]; --j)
                std::swap(crossings[j], crossings[j - 1]);
        spans.clear();
        int winding = 0;
        for (size_t k = 0; k + 1 < crossings.size(); ++k) {
            // Take an outer square over 0 to 10 and an inner one over 3 to 6, drawn in the same
            // direction. Winding counts 1, 2, 1 and fills the whole row; Alternate counts 1, 2, 3
            // and leaves out 3 to 6.
            winding += mode == FillMode::Winding ? crossings[k].second : 1;
            const bool inside = mode == FillMode::Winding ? winding != 0 : (winding & 1) != 0;
            const int left = crossings[k].first;
            const int right = crossings[k + 1].first;
            if (!inside || right <= left)
                continue;
            // Spans that touch are joined, which setRects requires and which lets rows of equal
            // cover compare equal.
            if (!spans.empty() && spans.back() >= left)
                spans.back() = std::max(spans.back(), right);
            else {
                spans.push_back(left);
                spans.push_back(right);
            }
        }
        if (bandRows > 0 && spans == band) {
            ++bandRows;
        } else {
            flush();
            band.swap(spans);
            bandTop = y;
            bandRows = band.empty() ? 0 : 1;
        }
        // Step every edge to the next row; those ending there leave.
        size_t kept = 0;
        for (int e : active) {
            Edge& edge = edges[size_t(e)];
            // An edge covers the rows from top up to but not including bottom, so the row where
            // one edge ends and the next begins is counted once.
            if (y + 1 >= edge.bottom)
                continue;
            edge.base += edge.step;
            edge.acc += edge.rest;
            // One carry is enough, since acc and rest are both below dy; the position stays exact
            // however long the edge is.
            if (edge.acc >= edge.dy) {
                edge.acc -= edge.dy;
                ++edge.base;
            }
            active[kept++] = e;
        }
        active.resize(kept);
    }
    flush();
    QRegion region;
    // setRects takes the rectangles as they are and relies on their order: bands from top to
    // bottom, one height within a band, left to right with no two touching. The scan yields them
    // so.
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

QRegion PolygonPixels(const std::vector<std::vector<QPoint>>& figures, FillMode mode) {
    // One polygon for all figures: each figure is entered from the first
    // point of the previous one and left the same way, so the connecting
    // edges run once in each direction and add nothing to either rule.
    QPolygon all;
    std::vector<QPoint> starts;
    for (const auto& figure : figures) {
        for (const QPoint& p : figure)
            all << p;
        // For two figures that start at a0 and b0, the points run through the first, back to a0,
        // through the second, back to b0, then to a0 again: the link is walked once each way.
        all << figure.front();
        starts.push_back(figure.front());
    }
    if (starts.empty())
        return {};
    for (size_t i = starts.size() - 1; i-- > 0;)
        all << starts[i];
    return CornerScan(all, mode);
}

std::shared_ptr<const QPainterPath> PolygonOutline(const std::vector<std::vector<QPoint>>& figures,
                                                   FillMode mode) {
    auto path = std::make_shared<QPainterPath>();
    path->setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& figure : figures) {
        path->moveTo(figure.front());
        for (size_t i = 1; i < figure.size(); ++i)
            path->lineTo(figure[i]);
        path->closeSubpath();
    }
    return path;
}

Region FromPath(const QPainterPath& path) {
    std::vector<std::vector<QPoint>> figures;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        std::vector<QPoint> figure;
        for (const QPointF& p : ClipToDevice(std::vector<QPointF>(poly.begin(), poly.end())))
            figure.emplace_back(NearestUnit(p.x()), NearestUnit(p.y()));
        if (figure.size() >= 3)
            figures.push_back(std::move(figure));
    }
    const QRectF box = path.boundingRect();
    // A path inside the device box keeps its true curves as the outline; a larger one gets the cut
    // polygons, so the outline has no coordinates beyond the box.
    const bool within = box.left() >= -kDeviceLimit && box.top() >= -kDeviceLimit &&
                        box.right() <= kDeviceLimit && box.bottom() <= kDeviceLimit;
    return Region::fromPixels(
        PolygonPixels(figures, FillMode::Alternate),
        within ? std::make_shared<const QPainterPath>(path) : PolygonOutline(figures, FillMode::Alternate));
}

// A box's sides held to the device box, so its sizes fit an int.
void HoldToDevice(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    // Without this, a box from the least to the greatest int32_t would overflow right - left; once
    // held, no side is longer than 262144.
    for (int32_t* side : {left, top, right, bottom})
        *side = int32_t(std::clamp(double(*side), -kDeviceLimit, kDeviceLimit));
}

}  // namespace

void Region::stamp() {
    // Shared by all threads, hence atomic. An id stands for one set of pixels as built, which is
    // what frame() puts in its cache key.
    static std::atomic<uint64_t> ids{0};
    id_ = ++ids;
}

Region Region::fromPixels(const QRegion& pixels, std::shared_ptr<const QPainterPath> outline) {
    Region r;
    r.pixels_ = pixels;
    r.stamp();
    r.outline_ = std::move(outline);
    return r;
}

Region Region::fromRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // A box wholly past the limit ends up with equal sides and gives an empty region: 200000 and
    // 300000 both become 131072.
    HoldToDevice(&left, &top, &right, &bottom);
    Region r;
    r.stamp();
    if (right > left && bottom > top) {
        r.pixels_ = QRegion(left, top, right - left, bottom - top);
        auto path = std::make_shared<QPainterPath>();
        path->addRect(left, top, right - left, bottom - top);
        r.outline_ = std::move(path);
    }
    return r;
}

Region Region::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // Taken as double, since the difference of two int32_t sides may not fit an int32_t.
    const double width = double(right) - left;
    const double height = double(bottom) - top;
    if (width < 1 || height < 1)
        return {};
    // The corners are in order by now, so the same box given from any corner has the same key.
    return FigureCache::local().remember(FigureKey(FigureKind::kEllipse, {left, top, right, bottom}), [&] {
        QPainterPath path;
        path.addEllipse(QRectF(left, top, width, height));
        return FromPath(path);
    });
}

Region Region::roundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const double width = double(right) - left;
    const double height = double(bottom) - top;
    if (width < 1 || height < 1)
        return {};
    // Corner sizes lose their sign and are held to the box: 30 on a box 20 wide becomes 20, a
    // radius of 10. The key holds the adjusted sizes, so -8 and 8 share one entry.
    const double cw = std::min(std::abs(double(w)), width);
    const double ch = std::min(std::abs(double(h)), height);
    if (cw == 0 || ch == 0)
        return fromRect(left, top, right, bottom);
    const FigureKey key(FigureKind::kRoundRect, {left, top, right, bottom, int32_t(cw), int32_t(ch)});
    return FigureCache::local().remember(key, [&] {
        QPainterPath path;
        path.addRoundedRect(QRectF(left, top, width, height), int32_t(cw) / 2.0, int32_t(ch) / 2.0);
        return FromPath(path);
    });
}

Region Region::polygon(const Point* points, int32_t count, FillMode mode) {
    if (!points || count < 3)
        return {};
    std::vector<std::vector<Point>> figures(1, std::vector<Point>(points, points + count));
    return polygons(figures, mode);
}

Region Region::polygons(const std::vector<std::vector<Point>>& figures, FillMode mode) {
    FigureKey key(FigureKind::kPolygons, {int32_t(mode)});
    size_t numbers = 1;
    for (const auto& figure : figures)
        numbers += 1 + 2 * figure.size();
    key.reserve(numbers);
    for (const auto& figure : figures) {
        // The count marks where a figure ends. Without it, two triangles and one hexagon with the
        // same points in a row would have the same key.
        key.add({int32_t(figure.size())});
        for (const Point& p : figure)
            key.add({p.x, p.y});
    }
    return FigureCache::local().remember(std::move(key), [&] {
        const std::vector<std::vector<QPoint>> device = DeviceFigures(figures, CutBox());
        return fromPixels(PolygonPixels(device, mode), PolygonOutline(device, mode));
    });
}

Region PolygonsWithin(const std::vector<std::vector<Point>>& figures, FillMode mode, const Rect& reach) {
    // Cut to the caller's box, the result holds only within reach. It is therefore not put in the
    // cache, where the key made by polygons() says nothing of reach.
    const std::vector<std::vector<QPoint>> device = DeviceFigures(figures, CutBox::within(reach));
    return Region::fromPixels(PolygonPixels(device, mode), PolygonOutline(device, mode));
}

bool ConvertedWhole(const Rect& bounds, const Rect& reach) {
    // Two opposite corners inside mean that all of bounds is, so PolygonsWithin would leave such a
    // figure uncut for this reach.
    const CutBox box = CutBox::within(reach);
    return box.keeps(double(bounds.left), double(bounds.top)) &&
           box.keeps(double(bounds.right), double(bounds.bottom));
}

QRegion PolygonPixelsWithin(const std::vector<std::vector<Point>>& figures, FillMode mode,
                            const Rect& reach) {
    return PolygonPixels(DeviceFigures(figures, CutBox::within(reach)), mode);
}

RegionKind Region::combine(const Region& a, const Region& b, RegionCombine mode) {
    // Regions moved alike are combined as built and the result moved the
    // same: no moved copies of their pixels are made.
    const bool alike = a.moved_ == b.moved_;
    // Both are copies, and members are written only after the switch. So a or b may be this region
    // itself, and an unknown mode leaves it as it was.
    const QRegion first = alike ? a.pixels_ : a.pixels();
    const QRegion second = alike ? b.pixels_ : b.pixels();
    QRegion result;
    Point moved = alike ? a.moved_ : Point{};
    std::shared_ptr<const QPainterPath> outline;
    switch (mode) {
    case RegionCombine::And: result = first.intersected(second); break;
    case RegionCombine::Or: result = first.united(second); break;
    case RegionCombine::Xor: result = first.xored(second); break;
    case RegionCombine::Diff: result = first.subtracted(second); break;
    case RegionCombine::Copy:
        // A copy takes a's pixels as built together with its move, whatever b's move is. The other
        // modes give up the outline.
        result = a.pixels_;
        moved = a.moved_;
        outline = a.outline_;
        break;
    default: return RegionKind::Error;
    }
    pixels_ = result;
    moved_ = moved;
    stamp();
    outline_ = std::move(outline);
    return kind();
}

RegionKind Region::offset(int32_t dx, int32_t dy) {
    // Only the move changes, not the id, so a cached frame still fits. The sum is made unsigned
    // because signed overflow is undefined.
    moved_.x = int32_t(uint32_t(moved_.x) + uint32_t(dx));
    moved_.y = int32_t(uint32_t(moved_.y) + uint32_t(dy));
    return kind();
}

QRegion Region::pixels() const {
    return moved_ == Point{} ? pixels_ : pixels_.translated(moved_.x, moved_.y);
}

Region Region::settled() const {
    if (moved_ == Point{})
        return *this;
    // The move goes into the pixels and the outline, and the new region gets an id of its own.
    return fromPixels(pixels(), outline());
}

std::shared_ptr<const QPainterPath> Region::outline() const {
    if (!outline_ || moved_ == Point{})
        return outline_;
    return std::make_shared<const QPainterPath>(outline_->translated(moved_.x, moved_.y));
}

Region Region::frame(int32_t w, int32_t h) const {
    if (pixels_.isEmpty())
        return {};
    // The frame moves with the region: it is kept for the pixels as built.
    const FigureKey key(FigureKind::kFrame, {w, h, int32_t(uint32_t(id_)), int32_t(uint32_t(id_ >> 32))});
    Region framed = FigureCache::local().remember(key, [&] { return frameOf(w, h); });
    // The cached frame was built without the move, which is set on this call's own copy.
    framed.moved_ = moved_;
    return framed;
}

Region Region::frameOf(int32_t w, int32_t h) const {
    // The inside is what stays covered when the region is moved by up to
    // w units sideways and h units up or down. Sideways that is each run of
    // pixels in a row less w at either end: the runs are the region's
    // rectangles, joined where they touch.
    const int32_t aw = std::abs(w);
    std::vector<QRect> runs;
    runs.reserve(size_t(pixels_.rectCount()));
    for (const QRect& r : pixels_) {
        if (!runs.empty() && runs.back().top() == r.top() && runs.back().right() + 1 == r.left())
            runs.back().setRight(r.right());
        else
            runs.push_back(r);
    }
    std::vector<QRect> shrunk;
    shrunk.reserve(runs.size());
    // A run 10 wide with aw = 2 leaves 6 pixels from left + 2 on; one 4 wide leaves nothing and
    // goes wholly to the frame.
    for (const QRect& r : runs)
        if (int64_t(r.width()) > 2 * int64_t(aw))
            shrunk.emplace_back(r.left() + aw, r.top(), r.width() - 2 * aw, r.height());
    QRegion inner;
    if (!shrunk.empty())
        inner.setRects(shrunk.data(), int(shrunk.size()));
    // Each distance is tried, not just the full h: a pixel beside a gap one row thick is covered
    // again two rows away, and only the step of 1 shows the gap.
    for (int32_t i = 1; i <= std::abs(h); ++i)
        inner = inner.intersected(pixels_.translated(0, i)).intersected(pixels_.translated(0, -i));
    return fromPixels(pixels_.subtracted(inner));
}

bool Region::intersects(const Rect& r) const {
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    // The rectangle is moved back instead of the pixels moved on, which spares a translated copy
    // of the region.
    return pixels_.intersects(QRect(r.left - moved_.x, r.top - moved_.y, r.right - r.left, r.bottom - r.top));
}

Rect Region::bounds() const {
    if (pixels_.isEmpty())
        return {};
    QRect b = pixels_.boundingRect().translated(moved_.x, moved_.y);
    // QRect's right() and bottom() name the last pixel inside, while Rect's sides lie one past it:
    // left 2 and width 10 give right 12, not 11.
    return Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

RegionKind Region::kind() const {
    if (pixels_.isEmpty())
        return RegionKind::Null;
    return pixels_.rectCount() == 1 ? RegionKind::Simple : RegionKind::Complex;
}

std::vector<Rect> Region::rects() const {
    std::vector<Rect> out;
    for (const QRect& r : pixels_) {
        const QRect m = r.translated(moved_.x, moved_.y);
        out.push_back(Rect{m.left(), m.top(), m.left() + m.width(), m.top() + m.height()});
    }
    return out;
}

}  // namespace host
