#include "host/draw_context.h"
#include "host/figure_cache.h"
#include "host/region_within.h"

#include "host/draw_recording.h"
#include "host/draw_surface.h"
#include "host/font_engine.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace host {

namespace {

// Device pixels a figure can still reach: the target's area, within the
// clip too when one is given.
Rect Reach(const QRegion& target, const std::optional<QRegion>& clip) {
    QRect box = target.boundingRect();
    if (clip)
        box = box.intersected(clip->boundingRect());
    if (box.isEmpty())
        return Rect{0, 0, 0, 0};
    return Rect{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

// The area of filled figures drawn at once: only paper takes their outline.
Region FigureArea(DrawTarget target, const std::vector<std::vector<Point>>& figures, FillMode mode,
                  const Rect& reach) {
    if (target == DrawTarget::Printer)
        return PolygonsWithin(figures, mode, reach);
    return Region::fromPixels(PolygonPixelsWithin(figures, mode, reach));
}

constexpr double kKappa = 0.5522847498307936;  // control distance of a quarter ellipse

// Glyphs drawn stretched hundreds of times wide at small sizes make the
// font library's rasteriser fail on some faces, and the toolkit then reads
// through the null glyph it gets; a font's own width may ask for anything.
// The glyphs keep their places: only their stretch is held.
constexpr double kMostGlyphStretch = 16;

Point RoundPoint(const QPointF& p) { return Point{NearestUnit(p.x()), NearestUnit(p.y())}; }

// Adds the points of a cubic Bezier after p0 until each piece is within a
// quarter unit of its chord.
void FlattenBezier(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, int depth,
                   std::vector<QPointF>& out) {
    const QPointF d = p3 - p0;
    const double len = std::hypot(d.x(), d.y());
    auto distance = [&](const QPointF& p) {
        if (len < 1e-9)
            return std::hypot(p.x() - p0.x(), p.y() - p0.y());
        return std::abs((p.x() - p0.x()) * d.y() - (p.y() - p0.y()) * d.x()) / len;
    };
    if (depth >= 16 || std::max(distance(p1), distance(p2)) <= 0.25) {
        out.push_back(p3);
        return;
    }
    QPointF p01 = (p0 + p1) / 2, p12 = (p1 + p2) / 2, p23 = (p2 + p3) / 2;
    QPointF p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2;
    QPointF mid = (p012 + p123) / 2;
    FlattenBezier(p0, p01, p012, mid, depth + 1, out);
    FlattenBezier(mid, p123, p23, p3, depth + 1, out);
}

// Cubic pieces of the elliptic arc about (cx, cy) from angle a0, sweeping
// `sweep` radians counter-clockwise on screen: the start point and three
// points per piece.
std::vector<QPointF> ArcPieces(double cx, double cy, double rx, double ry, double a0, double sweep) {
    int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    double step = sweep / pieces;
    double k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double a) { return QPointF(cx + rx * std::cos(a), cy - ry * std::sin(a)); };
    auto tangent = [&](double a) { return QPointF(-rx * std::sin(a), -ry * std::cos(a)); };
    std::vector<QPointF> pts{at(a0)};
    for (int i = 0; i < pieces; ++i) {
        double s = a0 + i * step;
        double e = s + step;
        pts.push_back(at(s) + tangent(s) * k);
        pts.push_back(at(e) - tangent(e) * k);
        pts.push_back(at(e));
    }
    return pts;
}

double RayAngle(double cx, double cy, double rx, double ry, double x, double y) {
    // The angle on the ellipse where the ray from the centre meets it.
    double a = std::atan2(-(y - cy) * (rx > 0 ? rx : 1), (x - cx) * (ry > 0 ? ry : 1));
    return a;
}

}  // namespace

// A shape before it becomes a path figure or a drawing: device points, each
// a move, a line or a Bezier point.
struct DrawContext::Curve {
    std::vector<QPointF> pts;
    std::vector<uint8_t> types;
    bool closed = false;

    void move(const QPointF& p) {
        pts.push_back(p);
        types.push_back(kPathMoveTo);
    }
    void line(const QPointF& p) {
        pts.push_back(p);
        types.push_back(kPathLineTo);
    }
    void beziers(const std::vector<QPointF>& piecewise) {  // piecewise[0] is the current point
        for (size_t i = 1; i < piecewise.size(); ++i) {
            pts.push_back(piecewise[i]);
            types.push_back(kPathBezierTo);
        }
    }
    std::vector<Point> flattened() const {
        std::vector<QPointF> out;
        for (size_t i = 0; i < pts.size(); ++i) {
            if (types[i] == kPathBezierTo && i + 2 < pts.size() && !out.empty()) {
                FlattenBezier(out.back(), pts[i], pts[i + 1], pts[i + 2], 0, out);
                i += 2;
            } else {
                out.push_back(pts[i]);
            }
        }
        std::vector<Point> result;
        for (const QPointF& p : out) {
            Point q = RoundPoint(p);
            if (result.empty() || !(result.back() == q))
                result.push_back(q);
        }
        return result;
    }
};

struct DrawContext::ScaledFont {
    std::shared_ptr<const RealizedFont> face;
    double pixelSize = 0;
    double scaleX = 1;
    TextMetrics metrics;
    std::array<int32_t, 256> widths{};
};

DrawContext::DrawContext(QImage& image) : target_(DrawTarget::Image), image_(&image) {
    if (image.depth() != 32)
        image = image.convertToFormat(QImage::Format_RGB32);
    surface_ = MakeImageSurface(image);
}

DrawContext::DrawContext(QPrinter& printer, QPainter& painter) : target_(DrawTarget::Printer) {
    const int dpi = printer.resolution();
    QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    caps_.logPixelsX = dpi;
    caps_.logPixelsY = dpi;
    caps_.horzRes = page.width();
    caps_.vertRes = page.height();
    caps_.physicalWidth = paper.width();
    caps_.physicalHeight = paper.height();
    caps_.physicalOffsetX = page.left() - paper.left();
    caps_.physicalOffsetY = page.top() - paper.top();
    caps_.printer = true;
    surface_ = MakePrinterSurface(painter);
}

DrawContext::DrawContext(QPainter& painter, const DeviceCaps& caps)
    : target_(DrawTarget::Printer), caps_(caps), surface_(MakePrinterSurface(painter)) {
    caps_.printer = true;
}

DrawContext::DrawContext(DrawRecording& recording, const DeviceCaps& caps)
    : target_(DrawTarget::Recording), caps_(caps), recording_(&recording), surface_(MakeNullSurface()) {}

DrawContext::DrawContext()
    : target_(DrawTarget::Measuring), caps_(measuringCaps()), surface_(MakeNullSurface()) {}

DrawContext::~DrawContext() = default;

DeviceCaps DrawContext::measuringCaps() {
    DeviceCaps caps;
    caps.logPixelsX = 72;
    caps.logPixelsY = 72;
    return caps;
}

DeviceCaps DrawContext::caps() const {
    if (target_ != DrawTarget::Image)
        return caps_;
    DeviceCaps caps;
    caps.horzRes = caps.physicalWidth = image_->width();
    caps.vertRes = caps.physicalHeight = image_->height();
    return caps;
}

void DrawContext::record(const char* op, std::vector<Point> points, std::vector<int32_t> values,
                         std::string text, const Region* region) {
    if (!recording_)
        return;
    DrawCall call;
    call.op = op;
    call.points = std::move(points);
    call.values = std::move(values);
    call.text = std::move(text);
    if (region)
        call.region = *region;
    call.inPath = pathState_ == PathState::Open;
    call.mix = s_.mix;
    call.pen = s_.pen;
    call.brush = s_.brush;
    call.textColor = s_.textColor;
    call.bkColor = s_.bkColor;
    call.bkMode = s_.bkMode;
    call.font = s_.font;
    recording_->calls.push_back(std::move(call));
}

// ---- state ----

Pen DrawContext::setPen(const Pen& pen) { return std::exchange(s_.pen, pen); }
Brush DrawContext::setBrush(const Brush& brush) { return std::exchange(s_.brush, brush); }

FontSpec DrawContext::setFont(const FontSpec& font) {
    scaled_.reset();
    return std::exchange(s_.font, font);
}

ColorRef DrawContext::setTextColor(ColorRef color) { return std::exchange(s_.textColor, color & 0xFFFFFF); }
ColorRef DrawContext::setBkColor(ColorRef color) { return std::exchange(s_.bkColor, color & 0xFFFFFF); }
BkMode DrawContext::setBkMode(BkMode mode) { return std::exchange(s_.bkMode, mode); }

MixMode DrawContext::setMixMode(MixMode mode) {
    if (int(mode) < 1 || int(mode) > 16)
        return s_.mix;
    return std::exchange(s_.mix, mode);
}

uint32_t DrawContext::setTextAlign(uint32_t align) { return std::exchange(s_.textAlign, align); }
FillMode DrawContext::setPolyFillMode(FillMode mode) { return std::exchange(s_.fillMode, mode); }
StretchMode DrawContext::setStretchMode(StretchMode mode) { return std::exchange(s_.stretchMode, mode); }
Point DrawContext::setBrushOrigin(Point origin) { return std::exchange(s_.brushOrigin, origin); }
Point DrawContext::setViewportOrigin(Point origin) { return std::exchange(s_.viewportOrigin, origin); }
Point DrawContext::setWindowOrigin(Point origin) { return std::exchange(s_.windowOrigin, origin); }

Point DrawContext::toDevice(Point p) const {
    return Point{p.x - s_.windowOrigin.x + s_.viewportOrigin.x,
                 p.y - s_.windowOrigin.y + s_.viewportOrigin.y};
}

Rect DrawContext::toDevice(const Rect& r) const {
    Point a = toDevice(Point{r.left, r.top});
    Point b = toDevice(Point{r.right, r.bottom});
    return Rect{a.x, a.y, b.x, b.y};
}

Point DrawContext::toLogical(Point p) const {
    return Point{p.x + s_.windowOrigin.x - s_.viewportOrigin.x,
                 p.y + s_.windowOrigin.y - s_.viewportOrigin.y};
}

Rect DrawContext::toLogical(const Rect& r) const {
    Point a = toLogical(Point{r.left, r.top});
    Point b = toLogical(Point{r.right, r.bottom});
    return Rect{a.x, a.y, b.x, b.y};
}

int32_t DrawContext::save() {
    saved_.push_back(Saved{s_, path_, pathState_, newFigure_});
    return int32_t(saved_.size());
}

bool DrawContext::restore(int32_t level) {
    const int32_t depth = int32_t(saved_.size());
    if (level < 0)
        level = depth + 1 + level;
    if (level < 1 || level > depth)
        return false;
    Saved& entry = saved_[size_t(level - 1)];
    const bool fontChanged = !(entry.state.font == s_.font);
    s_ = std::move(entry.state);
    path_ = std::move(entry.path);
    pathState_ = entry.pathState;
    newFigure_ = entry.newFigure;
    saved_.resize(size_t(level - 1));
    if (fontChanged)
        scaled_.reset();
    return true;
}

// ---- clipping ----

QRegion DrawContext::targetArea() const {
    switch (target_) {
    case DrawTarget::Image: return QRegion(0, 0, image_->width(), image_->height());
    case DrawTarget::Printer: return QRegion(0, 0, caps_.horzRes, caps_.vertRes);
    default:
        // A recording has no edges of its own; a wide field stands in.
        return QRegion(-0x3FFFFFFF, -0x3FFFFFFF, 0x7FFFFFFE, 0x7FFFFFFE);
    }
}

std::optional<QRegion> DrawContext::effectiveClip() const {
    std::optional<QRegion> clip;
    if (s_.clip)
        clip = s_.clip->pixels();
    if (updateRegion_)
        clip = clip ? clip->intersected(*updateRegion_) : *updateRegion_;
    return clip;
}

RegionKind DrawContext::selectClipRegion(const Region* region) {
    record("SelectClipRegion", {}, {}, {}, region);
    if (!region) {
        s_.clip.reset();
        return RegionKind::Simple;
    }
    // Read by every drawing call: its pixels are moved where they lie once.
    s_.clip = region->settled();
    return s_.clip->kind();
}

RegionKind DrawContext::combineClipRegion(const Region& region, RegionCombine mode) {
    record("CombineClipRegion", {}, {int32_t(mode)}, {}, &region);
    if (mode == RegionCombine::Copy)
        return selectClipRegion(&region);
    Region current = s_.clip ? *s_.clip : Region::fromPixels(targetArea());
    current.combine(current, region, mode);
    s_.clip = current.settled();
    return current.kind();
}

RegionKind DrawContext::intersectClipRect(const Rect& logical) {
    record("IntersectClipRect", {Point{logical.left, logical.top}, Point{logical.right, logical.bottom}});
    Region r = Region::fromRect(toDevice(logical));
    if (s_.clip)
        r.combine(*s_.clip, r, RegionCombine::And);
    s_.clip = r;
    return r.kind();
}

Rect DrawContext::clipBox() const {
    QRegion area = targetArea();
    if (auto clip = effectiveClip())
        area = area.intersected(*clip);
    if (area.isEmpty())
        return {};
    QRect b = area.boundingRect();
    return toLogical(Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()});
}

void DrawContext::setUpdateRegion(const Region* region) {
    if (region)
        updateRegion_ = region->pixels();
    else
        updateRegion_.reset();
}

// ---- painting ----

FillPaint DrawContext::fillPaint(const Brush& brush) const {
    FillPaint paint;
    switch (brush.style) {
    case BrushStyle::Hatched:
        paint.pattern = true;
        paint.bits = brush.pattern;
        paint.fore = brush.color;
        paint.back = s_.bkColor;
        paint.backTransparent = s_.bkMode == BkMode::Transparent;
        break;
    case BrushStyle::Pattern:
        paint.pattern = true;
        paint.bits = brush.pattern;
        paint.fore = s_.textColor;
        paint.back = s_.bkColor;
        break;
    default: paint.color = brush.color; break;
    }
    paint.origin = s_.brushOrigin;
    if (paint.pattern && !paint.bits) {
        paint.pattern = false;
        paint.color = paint.fore;
    }
    return paint;
}

void DrawContext::paintArea(const Region& area, const Brush& brush, MixMode mix) {
    if (brush.style == BrushStyle::Hollow || area.isEmpty())
        return;
    ShapeJob job;
    job.fill = true;
    // Only paper takes the outline; an image is painted pixel by pixel,
    // each moved as it is painted.
    if (target_ == DrawTarget::Image) {
        job.fillPixels = area.builtPixels();
        job.fillShift = QPoint(area.moved().x, area.moved().y);
    } else {
        job.fillPixels = area.pixels();
    }
    if (target_ == DrawTarget::Printer)
        job.fillOutline = area.outline();
    job.fillPaint = fillPaint(brush);
    job.mix = mix;
    job.clip = effectiveClip();
    surface_->drawShape(job);
}

void DrawContext::drawLines(const std::vector<std::vector<Point>>& lines, const std::vector<bool>& closed) {
    drawFigure(Region(), lines, closed);
}

void DrawContext::drawFigure(const Region& fill, const std::vector<std::vector<Point>>& lines,
                             const std::vector<bool>& closed) {
    ShapeJob job;
    job.mix = s_.mix;
    job.clip = effectiveClip();
    if (!fill.isEmpty() && s_.brush.style != BrushStyle::Hollow) {
        job.fill = true;
        job.fillPixels = fill.pixels();
        if (target_ == DrawTarget::Printer)
            job.fillOutline = fill.outline();
        job.fillPaint = fillPaint(s_.brush);
    }
    if (s_.pen.style != PenStyle::Null && !lines.empty()) {
        job.pen = true;
        job.lines = lines;
        job.closed = closed;
        job.penPaint.color = s_.pen.color;
        job.penPaint.width = std::max(1, s_.pen.width);
        job.penPaint.style = s_.pen.style;
        if (s_.bkMode == BkMode::Opaque && s_.pen.style >= PenStyle::Dash &&
            s_.pen.style <= PenStyle::DashDotDot)
            job.penPaint.gapColor = s_.bkColor;
    }
    if (job.fill || job.pen)
        surface_->drawShape(job);
}

void DrawContext::shape(const Curve& curve, bool filled) {
    if (curve.pts.empty())
        return;
    if (pathState_ == PathState::Open) {
        for (size_t i = 0; i < curve.pts.size(); ++i)
            path_.push_back(PathPoint{RoundPoint(curve.pts[i]), curve.types[i]});
        if (curve.closed)
            path_.back().type |= kPathCloseFigure;
        newFigure_ = true;
        return;
    }
    std::vector<Point> outline = curve.flattened();
    Region fill;
    if (filled)
        fill = FigureArea(target_, {outline}, s_.fillMode, Reach(targetArea(), effectiveClip()));
    drawFigure(fill, {outline}, {curve.closed});
}

Point DrawContext::moveTo(int32_t x, int32_t y) {
    record("MoveTo", {Point{x, y}});
    newFigure_ = true;
    return std::exchange(s_.cp, Point{x, y});
}

void DrawContext::lineTo(int32_t x, int32_t y) {
    record("LineTo", {Point{x, y}});
    Point from = toDevice(s_.cp);
    Point to = toDevice(Point{x, y});
    s_.cp = Point{x, y};
    if (pathState_ == PathState::Open) {
        if (newFigure_ || path_.empty())
            path_.push_back(PathPoint{from, kPathMoveTo});
        path_.push_back(PathPoint{to, kPathLineTo});
        newFigure_ = false;
        return;
    }
    drawLines({{from, to}}, {false});
}

void DrawContext::polyline(const Point* points, int32_t count) {
    if (!points || count < 2)
        return;
    record("Polyline", std::vector<Point>(points, points + count));
    Curve curve;
    for (int32_t i = 0; i < count; ++i) {
        Point d = toDevice(points[i]);
        if (i == 0)
            curve.move(QPointF(d.x, d.y));
        else
            curve.line(QPointF(d.x, d.y));
    }
    shape(curve, false);
}

void DrawContext::polylineTo(const Point* points, int32_t count) {
    if (!points || count < 1)
        return;
    record("PolylineTo", std::vector<Point>(points, points + count));
    std::vector<Point> line{toDevice(s_.cp)};
    for (int32_t i = 0; i < count; ++i)
        line.push_back(toDevice(points[i]));
    s_.cp = points[count - 1];
    if (pathState_ == PathState::Open) {
        if (newFigure_ || path_.empty())
            path_.push_back(PathPoint{line[0], kPathMoveTo});
        for (size_t i = 1; i < line.size(); ++i)
            path_.push_back(PathPoint{line[i], kPathLineTo});
        newFigure_ = false;
        return;
    }
    drawLines({line}, {false});
}

void DrawContext::polyBezier(const Point* points, int32_t count) {
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return;
    record("PolyBezier", std::vector<Point>(points, points + count));
    Curve curve;
    Point first = toDevice(points[0]);
    curve.move(QPointF(first.x, first.y));
    std::vector<QPointF> rest{QPointF(first.x, first.y)};
    for (int32_t i = 1; i < count; ++i) {
        Point d = toDevice(points[i]);
        rest.push_back(QPointF(d.x, d.y));
    }
    curve.beziers(rest);
    shape(curve, false);
}

void DrawContext::polyBezierTo(const Point* points, int32_t count) {
    if (!points || count < 3 || count % 3 != 0)
        return;
    record("PolyBezierTo", std::vector<Point>(points, points + count));
    Point start = toDevice(s_.cp);
    s_.cp = points[count - 1];
    if (pathState_ == PathState::Open) {
        if (newFigure_ || path_.empty())
            path_.push_back(PathPoint{start, kPathMoveTo});
        for (int32_t i = 0; i < count; ++i)
            path_.push_back(PathPoint{toDevice(points[i]), kPathBezierTo});
        newFigure_ = false;
        return;
    }
    Curve curve;
    curve.move(QPointF(start.x, start.y));
    std::vector<QPointF> rest{QPointF(start.x, start.y)};
    for (int32_t i = 0; i < count; ++i) {
        Point d = toDevice(points[i]);
        rest.push_back(QPointF(d.x, d.y));
    }
    curve.beziers(rest);
    drawLines({curve.flattened()}, {false});
}

void DrawContext::arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart,
                      int32_t yStart, int32_t xEnd, int32_t yEnd) {
    record("Arc", {Point{left, top}, Point{right, bottom}, Point{xStart, yStart}, Point{xEnd, yEnd}});
    Rect box = toDevice(Rect{std::min(left, right), std::min(top, bottom), std::max(left, right) - 1,
                             std::max(top, bottom) - 1});
    Point s = toDevice(Point{xStart, yStart});
    Point e = toDevice(Point{xEnd, yEnd});
    double cx = (box.left + box.right) / 2.0;
    double cy = (box.top + box.bottom) / 2.0;
    double rx = (box.right - box.left) / 2.0;
    double ry = (box.bottom - box.top) / 2.0;
    double a0 = RayAngle(cx, cy, rx, ry, s.x, s.y);
    double a1 = RayAngle(cx, cy, rx, ry, e.x, e.y);
    double sweep = a1 - a0;
    while (sweep <= 0)
        sweep += 2 * std::numbers::pi;
    Curve curve;
    std::vector<QPointF> pieces = ArcPieces(cx, cy, rx, ry, a0, sweep);
    curve.move(pieces[0]);
    curve.beziers(pieces);
    shape(curve, false);
}

void DrawContext::polygon(const Point* points, int32_t count) {
    if (!points || count < 2)
        return;
    record("Polygon", std::vector<Point>(points, points + count));
    if (pathState_ == PathState::Open) {
        Curve curve;
        for (int32_t i = 0; i < count; ++i) {
            Point d = toDevice(points[i]);
            if (i == 0)
                curve.move(QPointF(d.x, d.y));
            else
                curve.line(QPointF(d.x, d.y));
        }
        curve.closed = true;
        shape(curve, true);
        return;
    }
    std::vector<Point> device;
    for (int32_t i = 0; i < count; ++i)
        device.push_back(toDevice(points[i]));
    Region fill = FigureArea(target_, {device}, s_.fillMode, Reach(targetArea(), effectiveClip()));
    drawFigure(fill, {device}, {true});
}

void DrawContext::rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    record("Rectangle", {Point{left, top}, Point{right, bottom}});
    Rect r = toDevice(Rect{std::min(left, right), std::min(top, bottom), std::max(left, right) - 1,
                           std::max(top, bottom) - 1});
    Curve curve;
    curve.move(QPointF(r.left, r.top));
    curve.line(QPointF(r.right, r.top));
    curve.line(QPointF(r.right, r.bottom));
    curve.line(QPointF(r.left, r.bottom));
    curve.closed = true;
    shape(curve, true);
}

void DrawContext::roundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h) {
    record("RoundRect", {Point{left, top}, Point{right, bottom}}, {w, h});
    Rect r = toDevice(Rect{std::min(left, right), std::min(top, bottom), std::max(left, right) - 1,
                           std::max(top, bottom) - 1});
    double rx = std::min(std::abs(w) / 2.0, (r.right - r.left) / 2.0);
    double ry = std::min(std::abs(h) / 2.0, (r.bottom - r.top) / 2.0);
    Curve curve;
    if (rx <= 0 || ry <= 0) {
        curve.move(QPointF(r.left, r.top));
        curve.line(QPointF(r.right, r.top));
        curve.line(QPointF(r.right, r.bottom));
        curve.line(QPointF(r.left, r.bottom));
    } else {
        const double pi = std::numbers::pi;
        curve.move(QPointF(r.right - rx, r.top));
        curve.beziers(ArcPieces(r.right - rx, r.top + ry, rx, ry, pi / 2, -pi / 2));
        curve.line(QPointF(r.right, r.bottom - ry));
        curve.beziers(ArcPieces(r.right - rx, r.bottom - ry, rx, ry, 0, -pi / 2));
        curve.line(QPointF(r.left + rx, r.bottom));
        curve.beziers(ArcPieces(r.left + rx, r.bottom - ry, rx, ry, -pi / 2, -pi / 2));
        curve.line(QPointF(r.left, r.top + ry));
        curve.beziers(ArcPieces(r.left + rx, r.top + ry, rx, ry, pi, -pi / 2));
    }
    curve.closed = true;
    shape(curve, true);
}

void DrawContext::ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    record("Ellipse", {Point{left, top}, Point{right, bottom}});
    Rect r = toDevice(Rect{std::min(left, right), std::min(top, bottom), std::max(left, right) - 1,
                           std::max(top, bottom) - 1});
    double cx = (r.left + r.right) / 2.0;
    double cy = (r.top + r.bottom) / 2.0;
    Curve curve;
    std::vector<QPointF> pieces =
        ArcPieces(cx, cy, (r.right - r.left) / 2.0, (r.bottom - r.top) / 2.0, 0, 2 * std::numbers::pi);
    curve.move(pieces[0]);
    curve.beziers(pieces);
    curve.closed = true;
    shape(curve, true);
}

void DrawContext::fillRect(const Rect& r, const Brush& brush) {
    record("FillRect", {Point{r.left, r.top}, Point{r.right, r.bottom}});
    paintArea(Region::fromRect(toDevice(r)), brush, MixMode::CopyPen);
}

void DrawContext::frameRect(const Rect& r, const Brush& brush) {
    record("FrameRect", {Point{r.left, r.top}, Point{r.right, r.bottom}});
    paintArea(Region::fromRect(toDevice(r)).frame(1, 1), brush, MixMode::CopyPen);
}

void DrawContext::paintRegion(const Region& region) {
    record("PaintRegion", {}, {}, {}, &region);
    Region device = region;
    device.offset(s_.viewportOrigin.x - s_.windowOrigin.x, s_.viewportOrigin.y - s_.windowOrigin.y);
    paintArea(device, s_.brush, s_.mix);
}

void DrawContext::fillRegion(const Region& region, const Brush& brush) {
    record("FillRegion", {}, {}, {}, &region);
    Region device = region;
    device.offset(s_.viewportOrigin.x - s_.windowOrigin.x, s_.viewportOrigin.y - s_.windowOrigin.y);
    paintArea(device, brush, s_.mix);
}

void DrawContext::frameRegion(const Region& region, const Brush& brush, int32_t w, int32_t h) {
    record("FrameRegion", {}, {w, h}, {}, &region);
    Region device = region.frame(w, h);
    device.offset(s_.viewportOrigin.x - s_.windowOrigin.x, s_.viewportOrigin.y - s_.windowOrigin.y);
    paintArea(device, brush, s_.mix);
}

// ---- paths ----

bool DrawContext::beginPath() {
    record("BeginPath");
    path_.clear();
    pathState_ = PathState::Open;
    newFigure_ = true;
    return true;
}

bool DrawContext::endPath() {
    record("EndPath");
    if (pathState_ != PathState::Open)
        return false;
    pathState_ = PathState::Closed;
    return true;
}

bool DrawContext::abortPath() {
    record("AbortPath");
    clearPath();
    return true;
}

void DrawContext::clearPath() {
    path_.clear();
    pathState_ = PathState::None;
    newFigure_ = true;
}

bool DrawContext::closeFigure() {
    if (pathState_ != PathState::Open || path_.empty())
        return false;
    record("CloseFigure");
    path_.back().type |= kPathCloseFigure;
    newFigure_ = true;
    return true;
}

std::vector<std::vector<Point>> DrawContext::pathFigures(std::vector<bool>& closed) const {
    std::vector<std::vector<Point>> figures;
    closed.clear();
    Curve curve;
    auto finish = [&] {
        if (!curve.pts.empty()) {
            figures.push_back(curve.flattened());
            closed.push_back(curve.closed);
        }
        curve = Curve();
    };
    for (const PathPoint& p : path_) {
        uint8_t type = p.type & ~kPathCloseFigure;
        QPointF q(p.pt.x, p.pt.y);
        if (type == kPathMoveTo) {
            finish();
            curve.move(q);
        } else if (type == kPathBezierTo) {
            curve.pts.push_back(q);
            curve.types.push_back(kPathBezierTo);
        } else {
            curve.line(q);
        }
        if (p.type & kPathCloseFigure)
            curve.closed = true;
    }
    finish();
    return figures;
}

Region DrawContext::pathArea(bool outline, const Rect& reach) {
    auto convert = [&] {
        std::vector<bool> closed;
        const auto figures = pathFigures(closed);
        return outline ? PolygonsWithin(figures, s_.fillMode, reach)
                       : FigureArea(target_, figures, s_.fillMode, reach);
    };
    if (target_ != DrawTarget::Image || path_.empty())
        return convert();
    // Remembered only when converted whole, so that the box did not shape
    // it. Curves stay within their control points, and their flattened
    // points within a unit of them.
    Rect bounds{path_[0].pt.x, path_[0].pt.y, path_[0].pt.x, path_[0].pt.y};
    for (const PathPoint& p : path_) {
        bounds.left = std::min(bounds.left, p.pt.x);
        bounds.top = std::min(bounds.top, p.pt.y);
        bounds.right = std::max(bounds.right, p.pt.x);
        bounds.bottom = std::max(bounds.bottom, p.pt.y);
    }
    if (bounds.left == INT32_MIN || bounds.top == INT32_MIN || bounds.right == INT32_MAX ||
        bounds.bottom == INT32_MAX ||
        !ConvertedWhole(Rect{bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1}, reach))
        return convert();
    FigureKey key(outline ? FigureKind::kPathRegion : FigureKind::kPathArea, {int32_t(s_.fillMode)});
    key.reserve(1 + 3 * path_.size());
    for (const PathPoint& p : path_)
        key.add({p.pt.x, p.pt.y, int32_t(p.type)});
    return FigureCache::local().remember(std::move(key), convert);
}

bool DrawContext::fillPath() {
    if (pathState_ != PathState::Closed)
        return false;
    Region area = pathArea(false, Reach(targetArea(), effectiveClip()));
    record("FillPath", {}, {}, {}, &area);
    paintArea(area, s_.brush, s_.mix);
    clearPath();
    return true;
}

bool DrawContext::strokePath() {
    if (pathState_ != PathState::Closed)
        return false;
    std::vector<bool> closed;
    auto figures = pathFigures(closed);
    std::vector<Point> all;
    for (const auto& f : figures)
        all.insert(all.end(), f.begin(), f.end());
    record("StrokePath", all);
    drawLines(figures, closed);
    clearPath();
    return true;
}

bool DrawContext::strokeAndFillPath() {
    if (pathState_ != PathState::Closed)
        return false;
    std::vector<bool> closed;
    auto figures = pathFigures(closed);
    Region area = FigureArea(target_, figures, s_.fillMode, Reach(targetArea(), effectiveClip()));
    record("StrokeAndFillPath", {}, {}, {}, &area);
    std::vector<bool> allClosed(figures.size(), true);
    drawFigure(area, figures, allClosed);
    clearPath();
    return true;
}

bool DrawContext::flattenPath() {
    if (pathState_ == PathState::None)
        return false;
    std::vector<bool> closed;
    auto figures = pathFigures(closed);
    path_.clear();
    for (size_t i = 0; i < figures.size(); ++i) {
        for (size_t k = 0; k < figures[i].size(); ++k)
            path_.push_back(PathPoint{figures[i][k], k == 0 ? kPathMoveTo : kPathLineTo});
        if (closed[i] && !figures[i].empty())
            path_.back().type |= kPathCloseFigure;
    }
    return true;
}

std::optional<Region> DrawContext::pathToRegion() {
    // Kept, perhaps to be combined with another clip: only the surface bounds it.
    return pathRegionWithin(Reach(targetArea(), std::nullopt));
}

std::optional<Region> DrawContext::pathToWholeRegion() {
    return pathRegionWithin(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
}

std::optional<Region> DrawContext::pathRegionWithin(const Rect& reach) {
    if (pathState_ != PathState::Closed)
        return std::nullopt;
    Region area = pathArea(true, reach);
    record("PathToRegion", {}, {}, {}, &area);
    clearPath();
    return area;
}

std::vector<PathPoint> DrawContext::pathPoints() const {
    if (pathState_ != PathState::Closed)
        return {};
    std::vector<PathPoint> out = path_;
    for (PathPoint& p : out)
        p.pt = toLogical(p.pt);
    return out;
}

// ---- text ----

const DrawContext::ScaledFont& DrawContext::scaledFont() const {
    if (scaled_)
        return *scaled_;
    auto sf = std::make_shared<ScaledFont>();
    sf->face = RealizedFont::forSpec(s_.font);
    const RealizedFont& face = *sf->face;
    const double upem = face.unitsPerEm();
    const double cell = std::max(1.0, face.ascent() + face.descent());
    if (s_.font.height < 0)
        sf->pixelSize = -double(s_.font.height);
    else if (s_.font.height > 0)
        sf->pixelSize = s_.font.height * upem / cell;
    else
        sf->pixelSize = 16 * upem / cell;
    const double scale = sf->pixelSize / upem;
    if (s_.font.width > 0 && face.averageWidth() > 0)
        sf->scaleX = s_.font.width / (face.averageWidth() * scale);
    TextMetrics& tm = sf->metrics;
    tm.ascent = int32_t(std::lround(face.ascent() * scale));
    tm.descent = int32_t(std::lround(face.descent() * scale));
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max<int32_t>(0, tm.height - int32_t(std::lround(sf->pixelSize)));
    tm.externalLeading = std::max<int32_t>(0, int32_t(std::lround(face.lineGap() * scale)));
    tm.aveCharWidth = int32_t(std::lround(face.averageWidth() * scale * sf->scaleX));
    for (int ch = 0; ch < 256; ++ch) {
        sf->widths[size_t(ch)] = int32_t(std::lround(face.advance(uint8_t(ch)) * scale * sf->scaleX));
        tm.maxCharWidth = std::max(tm.maxCharWidth, sf->widths[size_t(ch)]);
    }
    tm.weight = s_.font.weight > 0 ? s_.font.weight : 400;
    tm.italic = s_.font.italic;
    tm.underlined = s_.font.underline;
    tm.struckOut = s_.font.strikeOut;
    uint8_t pitch = face.pitchAndFamily();
    tm.pitchAndFamily = uint8_t((pitch & 0xF0) | ((pitch & 3) == kFixedPitch ? 0 : kMetricsVariablePitch));
    if (face.fontType() == kFontTypeTrueType)
        tm.pitchAndFamily |= kMetricsTrueType | kMetricsVector;
    if (s_.font.charset != charset::Default && face.offersCharset(s_.font.charset))
        tm.charset = s_.font.charset;
    else
        tm.charset = face.charset();
    scaled_ = sf;
    return *scaled_;
}

int32_t DrawContext::charWidth(uint8_t ch) const { return scaledFont().widths[ch]; }

Size DrawContext::textExtent(const char* text, int32_t count) const {
    const ScaledFont& sf = scaledFont();
    Size size{0, sf.metrics.height};
    for (int32_t i = 0; text && i < count; ++i)
        size.cx += sf.widths[uint8_t(text[i])];
    return size;
}

TextMetrics DrawContext::textMetrics() const { return scaledFont().metrics; }

std::string DrawContext::textFace() const { return scaledFont().face->face(); }

bool DrawContext::textOut(int32_t x, int32_t y, const char* text, int32_t count) {
    if (count < 0 || (!text && count > 0))
        return false;
    const bool updateCp = (s_.textAlign & kTextAlignUpdateCp) != 0;
    Point ref = updateCp ? s_.cp : Point{x, y};
    record("TextOut", {ref}, {count}, std::string(text ? text : "", size_t(count)));
    const ScaledFont& sf = scaledFont();
    int32_t width = 0;
    std::vector<double> xs;
    for (int32_t i = 0; i < count; ++i) {
        xs.push_back(width);
        width += sf.widths[uint8_t(text[i])];
    }
    const double angle = s_.font.escapement / 10.0;
    const double radians = angle * std::numbers::pi / 180.0;
    const double ux = std::cos(radians), uy = -std::sin(radians);  // along the baseline
    const double vx = std::sin(radians), vy = std::cos(radians);   // down from it
    const uint32_t horizontal = s_.textAlign & kTextAlignCenter;
    const uint32_t vertical = s_.textAlign & kTextAlignBaseline;
    double along = 0;
    if (horizontal == kTextAlignCenter)
        along = -width / 2.0;
    else if (horizontal == kTextAlignRight)
        along = -width;
    double down = 0;
    if (vertical == kTextAlignTop)
        down = sf.metrics.ascent;
    else if (vertical == kTextAlignBottom)
        down = -sf.metrics.descent;
    Point dev = toDevice(ref);
    const double ox = dev.x + along * ux + down * vx;
    const double oy = dev.y + along * uy + down * vy;

    if (updateCp) {
        if (horizontal == kTextAlignLeft)
            s_.cp = Point{ref.x + int32_t(std::lround(width * ux)), ref.y + int32_t(std::lround(width * uy))};
        else if (horizontal == kTextAlignRight)
            s_.cp = Point{ref.x - int32_t(std::lround(width * ux)), ref.y - int32_t(std::lround(width * uy))};
    }
    if (count == 0 || target_ == DrawTarget::Recording || target_ == DrawTarget::Measuring)
        return true;

    if (s_.bkMode == BkMode::Opaque) {
        auto corner = [&](double a, double d) {
            return Point{int32_t(std::lround(ox + a * ux + d * vx)),
                         int32_t(std::lround(oy + a * uy + d * vy))};
        };
        std::array<Point, 4> cell{corner(0, -sf.metrics.ascent), corner(width, -sf.metrics.ascent),
                                  corner(width, sf.metrics.descent), corner(0, sf.metrics.descent)};
        paintArea(FigureArea(target_, {std::vector<Point>(cell.begin(), cell.end())}, FillMode::Alternate,
                             Reach(targetArea(), effectiveClip())),
                  Brush::solid(s_.bkColor), MixMode::CopyPen);
    }
    TextJob job;
    job.font = sf.face->atPixelSize(sf.pixelSize);
    for (int32_t i = 0; i < count; ++i)
        job.glyphs.push_back(sf.face->glyph(uint8_t(text[i])));
    job.x = std::move(xs);
    job.originX = ox;
    job.originY = oy;
    job.angle = angle;
    job.scaleX = std::clamp(sf.scaleX, 1 / kMostGlyphStretch, kMostGlyphStretch);
    job.color = s_.textColor;
    job.underline = s_.font.underline != 0;
    job.strikeOut = s_.font.strikeOut != 0;
    job.smooth = smoothText_;
    job.clip = effectiveClip();
    surface_->drawText(job);
    return true;
}

// ---- images ----

bool DrawContext::stretchImage(int32_t x, int32_t y, int32_t w, int32_t h, const QImage& source, int32_t sx,
                               int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
    record("StretchImage", {Point{x, y}}, {w, h, sx, sy, sw, sh, int32_t(rop)});
    if (w == 0 || h == 0 || sw == 0 || sh == 0 || source.isNull())
        return false;
    if (target_ == DrawTarget::Recording || target_ == DrawTarget::Measuring)
        return true;
    QRect from(std::min(sx, sx + sw), std::min(sy, sy + sh), std::abs(sw), std::abs(sh));
    QImage part = source.copy(from).convertToFormat(QImage::Format_RGB32);
    const bool mirrorX = (w < 0) != (sw < 0);
    const bool mirrorY = (h < 0) != (sh < 0);
    if (mirrorX || mirrorY)
        part = part.mirrored(mirrorX, mirrorY);
    if (part.width() != std::abs(w) || part.height() != std::abs(h))
        part = part.scaled(std::abs(w), std::abs(h), Qt::IgnoreAspectRatio,
                           s_.stretchMode == StretchMode::Halftone ? Qt::SmoothTransformation
                                                                   : Qt::FastTransformation)
                   .convertToFormat(QImage::Format_RGB32);
    Point at = toDevice(Point{std::min(x, x + w), std::min(y, y + h)});
    BlitJob job;
    job.source = std::move(part);
    job.x = at.x;
    job.y = at.y;
    job.rop = rop;
    job.hasBrush = s_.brush.style != BrushStyle::Hollow;
    job.brush = fillPaint(s_.brush);
    job.clip = effectiveClip();
    surface_->blit(job);
    return true;
}

bool DrawContext::bitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& source, int32_t sx,
                         int32_t sy, uint32_t rop) {
    record("BitBlt", {Point{x, y}, Point{sx, sy}}, {w, h, int32_t(rop)});
    if (target_ == DrawTarget::Recording || target_ == DrawTarget::Measuring)
        return true;
    if (!source.image_ || w <= 0 || h <= 0)
        return false;
    Point from = source.toDevice(Point{sx, sy});
    QImage part = source.image_->copy(from.x, from.y, w, h);
    Point at = toDevice(Point{x, y});
    BlitJob job;
    job.source = part.convertToFormat(QImage::Format_RGB32);
    job.x = at.x;
    job.y = at.y;
    job.rop = rop;
    job.hasBrush = s_.brush.style != BrushStyle::Hollow;
    job.brush = fillPaint(s_.brush);
    job.clip = effectiveClip();
    surface_->blit(job);
    return true;
}

int32_t DrawContext::passThrough(const uint8_t* data, int32_t count) {
    if (!recording_ || !recording_->takesPassThrough || count < 0 || (!data && count > 0))
        return 0;
    record("PassThrough", {}, {count});
    recording_->passThroughBytes.insert(recording_->passThroughBytes.end(), data, data + count);
    return count;
}

// ---- keeping what is painted ----

// The state a run of calls draws from.
struct KeptState {
    Pen pen;
    Brush brush;
    ColorRef textColor = 0;
    ColorRef bkColor = 0;
    BkMode bkMode = BkMode::Opaque;
    MixMode mix = MixMode::CopyPen;
    FillMode fillMode = FillMode::Alternate;
    Point brushOrigin;
    Point viewportOrigin;
    Point windowOrigin;
    Point cp;
    std::optional<Region> clip;
    std::optional<QRegion> update;
    QSize size;
    friend bool operator==(const KeptState&, const KeptState&) = default;
};

namespace {

KeptState StateOf(const DrawContext& dc, const std::optional<QRegion>& update) {
    return KeptState{dc.pen(),
                     dc.brush(),
                     dc.textColor(),
                     dc.bkColor(),
                     dc.bkMode(),
                     dc.mixMode(),
                     dc.polyFillMode(),
                     dc.brushOrigin(),
                     dc.viewportOrigin(),
                     dc.windowOrigin(),
                     dc.currentPosition(),
                     dc.clipRegion(),
                     update,
                     dc.image() ? dc.image()->size() : QSize()};
}

}  // namespace

struct PaintMemo::Kept {
    std::vector<int64_t> key;
    KeptState state;
    KeptPainting painting;
    // Where the calls left the current position.
    Point cp;
    bool newFigure = true;
};

bool operator==(const PaintMemo& a, const PaintMemo& b) {
    if (!a.kept_ || !b.kept_)
        return a.kept_ == b.kept_;
    return a.kept_->painting == b.kept_->painting;
}

void DrawContext::beginKeeping(std::vector<int64_t> key, bool paint) {
    keeping_.reset();
    if (target_ != DrawTarget::Image || pathState_ != PathState::None)
        return;
    keeping_ = std::make_shared<PaintMemo::Kept>();
    keeping_->key = std::move(key);
    keeping_->state = StateOf(*this, updateRegion_);
    surface_->keepPainting(&keeping_->painting, paint);
}

PaintMemo DrawContext::endKeeping() {
    PaintMemo memo;
    if (!keeping_)
        return memo;
    surface_->keepPainting(nullptr, true);
    std::shared_ptr<PaintMemo::Kept> kept = std::move(keeping_);
    KeptState after = StateOf(*this, updateRegion_);
    after.cp = kept->state.cp;
    if (!kept->painting.whole || pathState_ != PathState::None || !(after == kept->state))
        return memo;
    kept->cp = s_.cp;
    kept->newFigure = newFigure_;
    memo.kept_ = std::move(kept);
    return memo;
}

bool DrawContext::paintKept(const PaintMemo& memo, const std::vector<int64_t>& key) {
    if (!memo.kept_ || target_ != DrawTarget::Image || pathState_ != PathState::None || keeping_ ||
        memo.kept_->key != key || !(memo.kept_->state == StateOf(*this, updateRegion_)))
        return false;
    surface_->paintKept(memo.kept_->painting);
    s_.cp = memo.kept_->cp;
    newFigure_ = memo.kept_->newFigure;
    return true;
}

std::vector<const DrawCall*> DrawRecording::named(std::string_view op) const {
    std::vector<const DrawCall*> out;
    for (const DrawCall& call : calls)
        if (call.op == op)
            out.push_back(&call);
    return out;
}

}  // namespace host
