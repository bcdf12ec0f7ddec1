/*
 * Replays the records of an enhanced metafile into a DrawContext so that the picture's frame fills
 * a destination rectangle. PlayEnhMetafile works out the frame-to-destination transform and gives
 * it to a Player, whose play() walks the records in order and passes them to record(). Coordinates
 * go through one cached product of world transform, page mapping and destination transform, and
 * are cut to Limits as they become integers. Mapping, pen, brush, font and clip are kept in State
 * and handed to the context when needed, while text colours and modes go straight into it. Code
 * that writes a mapping field must call changed(), and code that writes the clip must call
 * selectClip().
 */
#include "host/emf_player.h"

#include "host/cp1252.h"
#include "host/image_blit.h"
#include "host/metafile_records.h"
#include "host/packed_dib.h"

#include <QPointF>
#include <QString>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>
#include <vector>

namespace host {

namespace {

// Numbers past this are cut before they reach integer arithmetic.
constexpr double kCoordLimit = 1 << 20;
// Creation records naming a handle at or above this are ignored, so one record cannot make the
// object table grow without bound.
constexpr int32_t kMaxObjects = 65536;
// Set in a SelectObject index that means a built-in object instead of a slot in the object table.
constexpr uint32_t kStockObject = 0x80000000;

// Cuts before rounding, so the result fits int32_t for bounds that do: 3e9 becomes 1048576 with
// the default ones. Halves round away from zero, 2.5 to 3 and -2.5 to -3.
int32_t Clamp(double v, double lo = -kCoordLimit, double hi = kCoordLimit) {
    // Only NaN differs from itself. It would pass through std::clamp unchanged and leave lround
    // without a defined result.
    if (!(v == v))
        return 0;
    return int32_t(std::lround(std::clamp(v, lo, hi)));
}

// Where drawing may land: the destination and a wide margin around it.
// Points beyond are pulled in to its edge and sizes cut to its span, so a
// damaged metafile cannot make the context trace shapes millions of units
// long; what is drawn inside the destination is unchanged.
struct Limits {
    // Until around() narrows them, the fields hold nothing but the general coordinate limit.
    double left = -kCoordLimit, top = -kCoordLimit, right = kCoordLimit, bottom = kCoordLimit;
    double span = kCoordLimit;

    static Limits around(const Rect& r) {
        // Taken in double, so the difference of two far apart edges cannot overflow, and made
        // positive because a destination may be given with its edges swapped.
        const double w = std::abs(double(r.right) - r.left);
        const double h = std::abs(double(r.bottom) - r.top);
        // An 800 by 600 destination gets a margin of 2 * 800 + 1024 = 2624 on every side, which
        // makes the span 800 + 2 * 2624 = 6048.
        const double margin = 2 * std::max(w, h) + 1024;
        Limits l;
        l.left = std::min(r.left, r.right) - margin;
        l.right = std::max(r.left, r.right) + margin;
        l.top = std::min(r.top, r.bottom) - margin;
        l.bottom = std::max(r.top, r.bottom) + margin;
        l.span = std::min(kCoordLimit, std::max(l.right - l.left, l.bottom - l.top));
        return l;
    }
    Point point(double x, double y) const { return Point{Clamp(x, left, right), Clamp(y, top, bottom)}; }
    // Keeps the sign, which a negative font height relies on.
    int32_t size(double v) const { return Clamp(v, -span, span); }
};

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    // The defaults are the identity, so a fresh State has a world transform that changes nothing.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    QPointF map(double x, double y) const { return QPointF(a * x + c * y + e, b * x + d * y + f); }
    // This transform followed by `next`.
    Affine then(const Affine& n) const {
        // The order matters. Doubling followed by a shift of 5 takes x = 3 to 11, while the shift
        // followed by doubling takes it to 16.
        return Affine{a * n.a + b * n.c, a * n.b + b * n.d,       c * n.a + d * n.c,
                      c * n.b + d * n.d, e * n.a + f * n.c + n.e, e * n.b + f * n.d + n.f};
    }
    // World transforms are read as raw floats, which may be infinite or NaN. One such value would
    // spoil the cached product and with it each later point.
    bool finite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(e) && std::isfinite(f);
    }
};

// The width is in logical units and is scaled by applyPen() when something is drawn, so a mapping
// change after the pen was selected still affects it.
struct LogPen {
    PenStyle style = PenStyle::Solid;
    double width = 0;
    ColorRef color = 0;
};

using Object = std::variant<std::monostate, LogPen, Brush, FontSpec>;

// What SaveDc stores and RestoreDc brings back in one assignment. Text colours, fill mode and the
// like are not here: they live in the context and return through its own save level, dcLevel.
struct State {
    int32_t mapMode = kMapText;
    // page() divides by the window extents, so they start at 1 and the records that set them
    // refuse zero.
    double winOrgX = 0, winOrgY = 0, winExtX = 1, winExtY = 1;
    double vpOrgX = 0, vpOrgY = 0, vpExtX = 1, vpExtY = 1;
    Affine world;
    LogPen pen;
    Brush brush = Brush::solid(0xFFFFFF);
    FontSpec font;
    // An absent clip means the metafile sets no limit of its own, which is different from an empty
    // region, where nothing may be drawn. The caller's clip is not mixed in here; selectClip()
    // adds it.
    std::optional<Region> clip;  // device units of the context
    bool clockwise = false;
    // The level that dc_.save() returned for this entry, needed to take the context back to the
    // same moment as this state.
    int32_t dcLevel = 0;
};

// Extended pens carry flags above the low four bits, so those are masked off: 0x10002 gives Dot.
// Style 8 is drawn as Dot too, and values without a case become Solid.
PenStyle PenStyleOf(uint32_t style) {
    switch (style & 0x0F) {
    case 0: return PenStyle::Solid;
    case 1: return PenStyle::Dash;
    case 2: return PenStyle::Dot;
    case 3: return PenStyle::DashDot;
    case 4: return PenStyle::DashDotDot;
    case 5: return PenStyle::Null;
    case 6: return PenStyle::InsideFrame;
    case 8: return PenStyle::Dot;
    default: return PenStyle::Solid;
    }
}

// The hatch number counts only for style 2. One above 5 falls back to a solid brush, which keeps
// the cast to HatchStyle within 0 to 5, and unlisted styles become solid as well.
Brush BrushOf(uint32_t style, ColorRef color, uint32_t hatch) {
    switch (style) {
    case 1: return Brush::hollow();
    case 2: return hatch <= 5 ? Brush::hatched(HatchStyle(hatch), color) : Brush::solid(color);
    default: return Brush::solid(color);
    }
}

// A pattern brush shows its bitmap's average colour; a monochrome one
// paints with the text and background colours like the original.
Brush PatternBrush(const QImage& image, bool mono) {
    // A bitmap that could not be decoded gives a black brush. Returning here also keeps the pixel
    // count below from being zero when it is divided by.
    if (image.isNull())
        return Brush::solid(0);
    if (mono)
        return Brush::monoPattern(image.convertToFormat(QImage::Format_Mono));
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The sums are 64 bits wide because at 255 per pixel a 32-bit sum would overflow after about
    // 16.8 million pixels.
    uint64_t r = 0, g = 0, b = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            r += uint64_t(qRed(line[x]));
            g += uint64_t(qGreen(line[x]));
            b += uint64_t(qBlue(line[x]));
        }
    }
    const uint64_t n = uint64_t(rgb.width()) * uint64_t(rgb.height());
    // The division truncates, so one pixel with red 255 and one with red 0 average to 127.
    return Brush::solid(MakeColorRef(uint8_t(r / n), uint8_t(g / n), uint8_t(b / n)));
}

// Points of the elliptic arc in the box from the ray toward the start
// point to the ray toward the end point (a whole ellipse when they meet),
// counter-clockwise on a y-down page unless `clockwise`.
std::vector<QPointF> ArcPoints(double l, double t, double r, double b, QPointF start, QPointF end,
                               bool clockwise) {
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const double rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
    // Gives the ellipse's parameter, not the plain angle of the ray, hence the crossed radii. With
    // rx = 100 and ry = 50, a ray toward 100 right and 50 up gives atan2(5000, 5000), or 45
    // degrees, and the point there, 70.7 right and 35.4 up, does lie on that ray. The minus sign
    // turns the downward y axis over.
    auto angle = [&](QPointF p) { return std::atan2(-(p.y() - cy) * rx, (p.x() - cx) * ry); };
    const double a0 = angle(start);
    const double a1 = angle(end);
    constexpr double kTwoPi = 2 * std::numbers::pi;
    // The raw difference may point the wrong way round, so a full turn is added or taken off. From
    // 90 degrees to 0 it is -90, which stays for clockwise and becomes 270 for counter-clockwise.
    // A difference of zero becomes a full turn in both cases.
    double sweep = a1 - a0;
    if (clockwise) {
        if (sweep >= 0)
            sweep -= kTwoPi;
    } else if (sweep <= 0) {
        sweep += kTwoPi;
    }
    // A full turn is cut into 96 segments and a quarter into 24. Very short arcs still get 4.
    const int n = std::max(4, int(std::ceil(std::abs(sweep) / kTwoPi * 96)));
    std::vector<QPointF> pts;
    pts.reserve(size_t(n) + 1);
    // Runs to n inclusive, so both end points are in the result and n segments give n + 1 points.
    for (int i = 0; i <= n; ++i) {
        const double a = a0 + sweep * i / n;
        pts.emplace_back(cx + rx * std::cos(a), cy - ry * std::sin(a));
    }
    return pts;
}

// Plays one metafile into one context. It keeps references to both, so they must outlive it.
class Player {
public:
    Player(DrawContext& dc, const EnhMetafile& mf, const Affine& toDest, const Limits& limits)
        : dc_(dc), mf_(mf), toDest_(toDest), limits_(limits) {
        // Sized from the header's handle count, with one slot at least. Creation records that name
        // a higher slot enlarge the table themselves.
        objects_.resize(std::max<size_t>(mf.header().handles, 1));
    }

    void play();

private:
    // ---- transforms ----
    Affine page() const;
    // Logical coordinates pass through the world transform, then the page mapping to
    // reference-device units, then the destination transform. The product is built on first use
    // after changed() and kept, since it is needed for every point.
    const Affine& total() {
        if (!totalValid_) {
            total_ = s_.world.then(page()).then(toDest_);
            totalValid_ = true;
        }
        return total_;
    }
    // Must follow any write to the world transform, map mode, origins or extents, and any
    // replacement of s_ as a whole; otherwise points are still mapped by the old product.
    void changed() { totalValid_ = false; }
    // Not cut to the limits, for callers that need true geometry such as centres, angles and
    // distances.
    QPointF mapF(double x, double y) { return total().map(x, y); }
    Point map(double x, double y) {
        QPointF p = mapF(x, y);
        return limits_.point(p.x(), p.y());
    }
    // True when upright rectangles stay upright, mirrored ones included. A quarter turn is not
    // aligned, as b and c are then nonzero. The tolerance absorbs rounding left by multiplied
    // rotations.
    bool axisAligned() {
        const Affine& m = total();
        return std::abs(m.b) < 1e-12 && std::abs(m.c) < 1e-12;
    }
    // The length that one logical unit along x gets on the context. It is not negative, so
    // mirroring is lost: a = -2 with b = 0 gives 2.
    double scaleX() {
        const Affine& m = total();
        return std::hypot(m.a, m.b);
    }
    double scaleY() {
        const Affine& m = total();
        return std::hypot(m.c, m.d);
    }
    // Reference-device units to the context's device units.
    Point deviceOf(double x, double y) const {
        // Skips the world transform and page mapping, because clip region data is already in units
        // of the reference device.
        QPointF p = toDest_.map(x, y);
        return dc_.toDevice(limits_.point(p.x(), p.y()));
    }

    // ---- state ----
    void applyPen();
    void applyFont();
    void selectClip();
    void combineClip(const Region& region, int32_t mode);
    Region everything() const {
        return Region::fromRect(-int32_t(kCoordLimit), -int32_t(kCoordLimit), int32_t(kCoordLimit),
                                int32_t(kCoordLimit));
    }
    Region logicalRectRegion(double l, double t, double r, double b);
    std::optional<Region> rgnData(const ByteView& data, bool deviceUnits);

    // ---- drawing ----
    void shapePolygon(const std::vector<QPointF>& logical, bool closed);
    void polyFigures(const std::vector<std::vector<Point>>& figures, bool closed);
    void arcRecord(const ByteView& r, int kind);
    void drawImage(double x, double y, double w, double h, const QImage& image, int32_t sx, int32_t sy,
                   int32_t sw, int32_t sh, uint32_t rop);
    QImage dibOf(const ByteView& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits);
    void textRecord(const ByteView& r, bool wide);

    // ---- records ----
    void polyRecord(const ByteView& r, uint32_t type);
    void polyPolyRecord(const ByteView& r, uint32_t type);
    void record(uint32_t type, const ByteView& r);

    DrawContext& dc_;
    const EnhMetafile& mf_;
    Affine toDest_;
    Limits limits_;
    State s_;
    std::vector<State> saved_;
    // The clip the context had when play() began. It bounds whatever the metafile selects later.
    std::optional<Region> baseClip_;
    // Slots are indexed by handle number, and a deleted one holds monostate. Selecting copies the
    // object into s_, so deleting or replacing a slot does not alter the current pen, brush or
    // font.
    std::vector<Object> objects_;
    Affine total_;
    bool totalValid_ = false;
};

// Maps logical units to reference-device pixels. The metric and English modes scale by the pixels
// per hundredth of a millimetre and turn y over, since their y axis points up.
Affine Player::page() const {
    double sx = 1, sy = 1;
    // A resolution that is zero or negative is replaced by 1, so the fixed modes cannot shrink
    // everything to a point.
    const double px = mf_.pixelsPerHundredthMmX() > 0 ? mf_.pixelsPerHundredthMmX() : 1;
    const double py = mf_.pixelsPerHundredthMmY() > 0 ? mf_.pixelsPerHundredthMmY() : 1;
    switch (s_.mapMode) {
    case kMapLoMetric: sx = px * 10, sy = -py * 10; break;
    case kMapHiMetric: sx = px, sy = -py; break;
    // A unit of 0.01 inch is 25.4 hundredths of a millimetre, hence the factor. A twip is 1/1440
    // inch, and an inch is 2540 hundredths.
    case kMapLoEnglish: sx = px * 25.4, sy = -py * 25.4; break;
    case kMapHiEnglish: sx = px * 2.54, sy = -py * 2.54; break;
    case kMapTwips: sx = px * 2540.0 / 1440.0, sy = -py * 2540.0 / 1440.0; break;
    case kMapIsotropic:
    case kMapAnisotropic:
        sx = s_.vpExtX / s_.winExtX;
        sy = s_.vpExtY / s_.winExtY;
        if (s_.mapMode == kMapIsotropic) {
            // Both axes take the smaller scale, but keep their own signs so that a mirrored axis
            // stays mirrored. Window 100 by 100 onto viewport 300 by 200 gives 3 and 2, and both
            // become 2.
            const double m = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
        break;
    default: break;
    }
    // The offsets make the window origin land on the viewport origin. With window origin 10,
    // viewport origin 50 and scale 2 the offset is 30, and x = 10 maps to 50.
    return Affine{sx, 0, 0, sy, s_.vpOrgX - s_.winOrgX * sx, s_.vpOrgY - s_.winOrgY * sy};
}

// Called before each stroke instead of at selection, because the mapping may have changed in
// between. Width 0 is passed on as 0, and a positive width can round down to it, as 1 does at
// scale 0.3.
void Player::applyPen() {
    Pen pen;
    pen.style = s_.pen.style;
    pen.color = s_.pen.color;
    pen.width = s_.pen.width > 0 ? limits_.size(s_.pen.width * scaleX()) : 0;
    dc_.setPen(pen);
}

void Player::applyFont() {
    // Works on a copy, so s_.font keeps its logical sizes. Scaling it in place would apply the
    // scale again with every text record.
    FontSpec font = s_.font;
    font.height = limits_.size(s_.font.height * scaleY());
    font.width = limits_.size(s_.font.width * scaleX());
    dc_.setFont(font);
}

void Player::selectClip() {
    // With neither a metafile clip nor a caller's clip, a null pointer is passed in place of a
    // region.
    if (!s_.clip && !baseClip_) {
        dc_.selectClipRegion(nullptr);
        return;
    }
    // With one clip present that one is used, and with two their intersection. A metafile can
    // therefore narrow the caller's clip but not widen it.
    Region clip = s_.clip ? *s_.clip : *baseClip_;
    if (s_.clip && baseClip_)
        clip.combine(*s_.clip, *baseClip_, RegionCombine::And);
    dc_.selectClipRegion(&clip);
}

// Expects the region in the context's device units. An unknown mode leaves the clip as it was.
void Player::combineClip(const Region& region, int32_t mode) {
    // No clip counts as one huge square, so the first And yields the new region itself and the
    // first Diff cuts a hole into the square.
    Region current = s_.clip ? *s_.clip : everything();
    Region result;
    switch (mode) {
    case kRgnAnd: result.combine(current, region, RegionCombine::And); break;
    case kRgnOr:
        // Adding a region to an unlimited clip changes nothing, so the clip stays absent and is
        // not turned into a finite square.
        if (!s_.clip)
            return;
        result.combine(current, region, RegionCombine::Or);
        break;
    case kRgnXor: result.combine(current, region, RegionCombine::Xor); break;
    case kRgnDiff: result.combine(current, region, RegionCombine::Diff); break;
    case kRgnCopy: result = region; break;
    default: return;
    }
    s_.clip = result;
    selectClip();
}

// The result is in the coordinates that drawing calls take. Callers that clip with it must first
// shift it by the device position of the context's origin.
Region Player::logicalRectRegion(double l, double t, double r, double b) {
    if (axisAligned()) {
        Point p = map(l, t), q = map(r, b);
        return Region::fromRect(p.x, p.y, q.x, q.y);
    }
    // Under rotation or shear all four corners are mapped and listed around the outline, as two
    // opposite ones no longer describe the shape.
    Point pts[4] = {map(l, t), map(r, t), map(r, b), map(l, b)};
    return Region::polygon(pts, 4, FillMode::Winding);
}

// Region data: a 32-byte header, then rectangles. In device units of the
// reference device for clipping, in logical units for painting.
std::optional<Region> Player::rgnData(const ByteView& data, bool deviceUnits) {
    const uint32_t headerSize = data.u32(0);
    const uint32_t count = data.u32(8);
    // Checked before the reserve, so a false count cannot ask for memory the data does not back.
    // The product is 64 bits wide; in 32 bits a count of 0x10000001 times 16 would wrap to 16 and
    // pass.
    if (headerSize < 32 || !data.has(headerSize, uint64_t(count) * 16))
        return std::nullopt;
    std::vector<QRegion> pieces;
    pieces.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = headerSize + uint64_t(i) * 16;
        const double l = data.i32(at), t = data.i32(at + 4), r = data.i32(at + 8), b = data.i32(at + 12);
        if (deviceUnits) {
            Point p = deviceOf(l, t), q = deviceOf(r, b);
            pieces.push_back(Region::fromRect(p.x, p.y, q.x, q.y).pixels());
        } else {
            pieces.push_back(logicalRectRegion(l, t, r, b).pixels());
        }
    }
    // United pairwise, so many rectangles cost n log n rather than n squared.
    for (size_t step = 1; step < pieces.size(); step *= 2)
        for (size_t i = 0; i + step < pieces.size(); i += 2 * step)
            pieces[i] = pieces[i].united(pieces[i + step]);
    // Zero rectangles give a default Region, while nullopt above means bad data. Callers act on
    // the first and skip the record for the second.
    return pieces.empty() ? Region() : Region::fromPixels(pieces.front());
}

// Takes logical points and maps them one by one, so rotated and sheared shapes come out right. It
// uses the pen and brush already set in the context.
void Player::shapePolygon(const std::vector<QPointF>& logical, bool closed) {
    std::vector<Point> pts;
    pts.reserve(logical.size());
    for (const QPointF& p : logical)
        pts.push_back(map(p.x(), p.y()));
    if (closed)
        dc_.polygon(pts.data(), int32_t(pts.size()));
    else
        dc_.polyline(pts.data(), int32_t(pts.size()));
}

// Several closed figures filled together by the fill mode: drawn as one
// path, or added to the metafile's own path while one is open.
void Player::polyFigures(const std::vector<std::vector<Point>>& figures, bool closed) {
    // Open figures are stroked separately, since they have no inside to fill together.
    if (!closed) {
        for (const auto& f : figures)
            dc_.polyline(f.data(), int32_t(f.size()));
        return;
    }
    const bool ownPath = !dc_.pathOpen();
    // Building the figures moves the current position, which polygon records must leave alone, so
    // it is put back at the end.
    const Point cp = dc_.currentPosition();
    if (ownPath)
        dc_.beginPath();
    for (const auto& f : figures) {
        if (f.empty())
            continue;
        dc_.moveTo(f[0].x, f[0].y);
        if (f.size() > 1)
            dc_.polylineTo(f.data() + 1, int32_t(f.size() - 1));
        // Closing every figure inside the same path lets the fill mode see them together: a square
        // inside a larger one leaves a hole under alternate filling.
        dc_.closeFigure();
    }
    if (ownPath) {
        dc_.endPath();
        dc_.strokeAndFillPath();
    }
    dc_.moveTo(cp.x, cp.y);
}

void Player::arcRecord(const ByteView& r, int kind) {
    // Bytes 8 to 39 hold the box, then the start and end points whose rays bound the arc.
    if (!r.has(8, 32))
        return;
    const double l = r.i32(8), t = r.i32(12), rt = r.i32(16), b = r.i32(20);
    const QPointF start(r.i32(24), r.i32(28)), end(r.i32(32), r.i32(36));
    std::vector<QPointF> pts;
    if (axisAligned()) {
        // The direction is that of the page as it appears.
        const QPointF p = mapF(l, t), q = mapF(rt, b);
        // Uses unclamped points, so the centre and ray angles stay true even when a ray's end lies
        // far outside. The limits are applied to the finished curve points below.
        pts = ArcPoints(p.x(), p.y(), q.x(), q.y(), mapF(start.x(), start.y()), mapF(end.x(), end.y()),
                        s_.clockwise);
        // The centre goes first, so the closed polygon runs from centre to arc start, along the
        // arc and back. A chord lacks it and closes straight from the arc's end to its start.
        if (kind == emr::Pie)
            pts.insert(pts.begin(), QPointF((p.x() + q.x()) / 2, (p.y() + q.y()) / 2));
        std::vector<Point> device;
        for (const QPointF& x : pts)
            device.push_back(limits_.point(x.x(), x.y()));
        if (kind == emr::Arc)
            dc_.polyline(device.data(), int32_t(device.size()));
        else
            dc_.polygon(device.data(), int32_t(device.size()));
        return;
    }
    // With rotation or shear the curve is built in logical units and then mapped point by point,
    // which tilts the ellipse along with the page.
    pts = ArcPoints(l, t, rt, b, start, end, s_.clockwise);
    if (kind == emr::Pie)
        pts.insert(pts.begin(), QPointF((l + rt) / 2, (t + b) / 2));
    shapePolygon(pts, kind != emr::Arc);
}

void Player::drawImage(double x, double y, double w, double h, const QImage& image, int32_t sx, int32_t sy,
                       int32_t sw, int32_t sh, uint32_t rop) {
    // The size comes from two mapped corners, not from a scaled width, so neighbouring tiles share
    // an edge. At scale 1.5, one-unit tiles at 0 and 1 cover 0 to 2 and 2 to 3 without a gap. A
    // mirrored axis gives a negative size.
    const Point p = map(x, y);
    const Point q = map(x + w, y + h);
    StretchImageVisible(dc_, p.x, p.y, q.x - p.x, q.y - p.y, image, sx, sy, sw, sh, rop);
}

// Offsets count from the start of the record. If the header or the pixels do not lie wholly inside
// it the image is null, which callers test for or turn into a fallback.
QImage Player::dibOf(const ByteView& r, uint64_t offBmi, uint64_t cbBmi, uint64_t offBits, uint64_t cbBits) {
    if (!r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return {};
    return DibToImage(r.data() + offBmi, size_t(cbBmi), r.data() + offBits, size_t(cbBits));
}

void Player::textRecord(const ByteView& r, bool wide) {
    if (!r.has(36, 40))
        return;
    const double x = r.i32(36), y = r.i32(40);
    const uint32_t count = r.u32(44);
    const uint32_t offString = r.u32(48);
    const uint32_t options = r.u32(52);
    const double l = r.i32(56), t = r.i32(60), rt = r.i32(64), b = r.i32(68);
    // Widened before doubling, as a count of 0x80000001 would otherwise wrap to 2 bytes and pass
    // the range check.
    const uint64_t bytes = uint64_t(count) * (wide ? 2 : 1);
    if (!r.has(offString, bytes))
        return;
    std::string text;
    // The context takes text as single bytes, so 16-bit characters are converted to code page 1252
    // first. Narrow text is copied as it is.
    if (wide) {
        QString s;
        s.reserve(qsizetype(count));
        for (uint32_t i = 0; i < count; ++i)
            s.append(QChar(char16_t(r.u16(offString + 2ull * i))));
        text = ToCp1252(s);
    } else {
        text.assign(reinterpret_cast<const char*>(r.data() + offString), count);
    }
    // A rectangle without width or height is taken as none given, so such text is neither backed
    // by a fill nor clipped to nothing.
    const bool hasRect = rt != l && b != t;
    if ((options & kTextOpaque) && hasRect) {
        const Region area = logicalRectRegion(l, t, rt, b);
        dc_.fillRegion(area, Brush::solid(dc_.bkColor()));
    }
    // Encloses the clip and font meant for this one string; the restore below undoes both.
    const int32_t level = dc_.save();
    if ((options & kTextClipped) && hasRect) {
        Region area = logicalRectRegion(l, t, rt, b);
        // The region is in drawing coordinates but the clip is in device units, so it is moved by
        // where the origin lies on the device.
        area.offset(dc_.toDevice(Point{0, 0}).x, dc_.toDevice(Point{0, 0}).y);
        dc_.combineClipRegion(area, RegionCombine::And);
    }
    applyFont();
    const Point at = map(x, y);
    dc_.textOut(at.x, at.y, text.data(), int32_t(text.size()));
    // Read before the restore, which would bring back the position from before the text.
    const Point cp = dc_.currentPosition();
    dc_.restore(level);
    // Text drawn at the current position moves it on.
    dc_.moveTo(cp.x, cp.y);
}

void Player::polyRecord(const ByteView& r, uint32_t type) {
    // Record types from PolyBezier16 upward store a point as two 16-bit numbers, 4 bytes in place
    // of 8.
    const bool small = type >= emr::PolyBezier16;
    const uint32_t count = r.u32(24);
    const uint64_t size = small ? 4 : 8;
    if (!r.has(28, uint64_t(count) * size))
        return;
    std::vector<Point> pts;
    pts.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = 28 + i * size;
        pts.push_back(small ? map(r.i16(at), r.i16(at + 2)) : map(r.i32(at), r.i32(at + 4)));
    }
    const auto n = int32_t(pts.size());
    applyPen();
    dc_.setBrush(s_.brush);
    // Takes a 16-bit type down to its 32-bit twin, so one switch serves both. This relies on the
    // two groups of constants running in the same order.
    switch (small ? type - (emr::PolyBezier16 - emr::PolyBezier) : type) {
    case emr::PolyBezier: dc_.polyBezier(pts.data(), n); break;
    case emr::Polygon: dc_.polygon(pts.data(), n); break;
    case emr::Polyline: dc_.polyline(pts.data(), n); break;
    case emr::PolyBezierTo: dc_.polyBezierTo(pts.data(), n); break;
    case emr::PolylineTo: dc_.polylineTo(pts.data(), n); break;
    default: break;
    }
}

void Player::polyPolyRecord(const ByteView& r, uint32_t type) {
    const bool small = type >= emr::PolyBezier16;
    const uint32_t polys = r.u32(24);
    const uint32_t total = r.u32(28);
    const uint64_t size = small ? 4 : 8;
    // The table of per-figure counts starts at byte 32 and the points follow it directly, so three
    // figures put the first point at byte 44.
    const uint64_t pointsAt = 32 + uint64_t(polys) * 4;
    if (!r.has(32, uint64_t(polys) * 4) || !r.has(pointsAt, uint64_t(total) * size))
        return;
    std::vector<std::vector<Point>> figures;
    uint64_t next = 0;
    for (uint32_t i = 0; i < polys; ++i) {
        const uint32_t n = r.u32(32 + uint64_t(i) * 4);
        // The running index goes on across figures and must stay within the declared total. With
        // total 5 and counts 3 and 4, the second figure would reach 7, and the record is dropped
        // before anything is drawn.
        if (next + n > total)
            return;
        std::vector<Point> f;
        f.reserve(n);
        for (uint32_t k = 0; k < n; ++k, ++next) {
            const uint64_t at = pointsAt + next * size;
            f.push_back(small ? map(r.i16(at), r.i16(at + 2)) : map(r.i32(at), r.i32(at + 4)));
        }
        figures.push_back(std::move(f));
    }
    applyPen();
    dc_.setBrush(s_.brush);
    polyFigures(figures, type == emr::PolyPolygon || type == emr::PolyPolygon16);
}

// The view starts at the record itself, so bytes 0 to 7 are its type and size and the first field
// is at byte 8. Types without a case are ignored.
void Player::record(uint32_t type, const ByteView& r) {
    switch (type) {
    case emr::PolyBezier:
    case emr::Polygon:
    case emr::Polyline:
    case emr::PolyBezierTo:
    case emr::PolylineTo:
    case emr::PolyBezier16:
    case emr::Polygon16:
    case emr::Polyline16:
    case emr::PolyBezierTo16:
    case emr::PolylineTo16: polyRecord(r, type); break;
    case emr::PolyPolyline:
    case emr::PolyPolygon:
    case emr::PolyPolyline16:
    case emr::PolyPolygon16: polyPolyRecord(r, type); break;
    case emr::SetWindowExtEx:
    case emr::SetViewportExtEx:
        // Extents matter only in the two modes with free scaling and are ignored in the others.
        // Zero is refused because page() divides by the window extent and a zero viewport would
        // flatten the picture.
        if (r.has(8, 8) && r.i32(8) != 0 && r.i32(12) != 0 &&
            (s_.mapMode == kMapIsotropic || s_.mapMode == kMapAnisotropic)) {
            (type == emr::SetWindowExtEx ? s_.winExtX : s_.vpExtX) = r.i32(8);
            (type == emr::SetWindowExtEx ? s_.winExtY : s_.vpExtY) = r.i32(12);
            changed();
        }
        break;
    case emr::SetWindowOrgEx:
    case emr::SetViewportOrgEx:
        if (r.has(8, 8)) {
            (type == emr::SetWindowOrgEx ? s_.winOrgX : s_.vpOrgX) = r.i32(8);
            (type == emr::SetWindowOrgEx ? s_.winOrgY : s_.vpOrgY) = r.i32(12);
            changed();
        }
        break;
    case emr::ScaleViewportExtEx:
    case emr::ScaleWindowExtEx:
        // The fields are x multiplier, x divisor, y multiplier and y divisor. A zero in any of
        // them would divide by zero or leave a zero extent, so the record is then dropped.
        if (r.has(8, 16) && r.i32(12) != 0 && r.i32(20) != 0 && r.i32(8) != 0 && r.i32(16) != 0 &&
            (s_.mapMode == kMapIsotropic || s_.mapMode == kMapAnisotropic)) {
            double& ex = type == emr::ScaleWindowExtEx ? s_.winExtX : s_.vpExtX;
            double& ey = type == emr::ScaleWindowExtEx ? s_.winExtY : s_.vpExtY;
            // Computed in double, so repeated scaling does not lose fractions: an extent of 5
            // scaled by 1/2 becomes 2.5.
            ex = ex * r.i32(8) / r.i32(12);
            ey = ey * r.i32(16) / r.i32(20);
            changed();
        }
        break;
    case emr::SetMapMode:
        // The range check keeps unknown numbers out of mapMode, so the previous mode stays in
        // force.
        if (r.has(8, 4) && r.i32(8) >= kMapText && r.i32(8) <= kMapAnisotropic) {
            s_.mapMode = r.i32(8);
            changed();
        }
        break;
    case emr::SetWorldTransform:
    case emr::ModifyWorldTransform: {
        if (!r.has(8, 24))
            break;
        const Affine x{r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28)};
        const uint32_t mode = type == emr::SetWorldTransform ? 4 : r.u32(32);
        if (!x.finite() || (type == emr::ModifyWorldTransform && !r.has(32, 4)))
            break;
        // Mode 1 resets to the identity, 2 applies the new transform before the current one, 3
        // applies it after, and 4 replaces it. SetWorldTransform has no mode field and is treated
        // as 4.
        if (mode == 1)
            s_.world = Affine{};
        else if (mode == 2)
            s_.world = x.then(s_.world);
        else if (mode == 3)
            s_.world = s_.world.then(x);
        else if (mode == 4)
            s_.world = x;
        changed();
        break;
    }
    case emr::SetBkMode:
        // Other values are ignored, which keeps the cast within the two modes and leaves the
        // earlier one in place.
        if (r.has(8, 4) && (r.u32(8) == 1 || r.u32(8) == 2))
            dc_.setBkMode(BkMode(r.u32(8)));
        break;
    case emr::SetPolyFillMode:
        if (r.has(8, 4) && (r.u32(8) == 1 || r.u32(8) == 2))
            dc_.setPolyFillMode(FillMode(r.u32(8)));
        break;
    case emr::SetRop2:
        if (r.has(8, 4))
            dc_.setMixMode(MixMode(r.i32(8)));
        break;
    case emr::SetStretchBltMode:
        if (r.has(8, 4) && r.u32(8) >= 1 && r.u32(8) <= 4)
            dc_.setStretchMode(StretchMode(r.u32(8)));
        break;
    case emr::SetTextAlign:
        if (r.has(8, 4))
            dc_.setTextAlign(r.u32(8) & 0x1F);
        break;
    case emr::SetTextColor:
        if (r.has(8, 4))
            dc_.setTextColor(r.u32(8));
        break;
    case emr::SetBkColor:
        if (r.has(8, 4))
            dc_.setBkColor(r.u32(8));
        break;
    case emr::SetArcDirection:
        if (r.has(8, 4))
            s_.clockwise = r.u32(8) == 2;
        break;
    case emr::MoveToEx:
        if (r.has(8, 8)) {
            const Point p = map(r.i32(8), r.i32(12));
            dc_.moveTo(p.x, p.y);
        }
        break;
    case emr::LineTo:
        if (r.has(8, 8)) {
            const Point p = map(r.i32(8), r.i32(12));
            applyPen();
            dc_.lineTo(p.x, p.y);
        }
        break;
    case emr::SetPixelV:
        if (r.has(8, 12)) {
            const Point p = map(r.i32(8), r.i32(12));
            // Covers one unit of the context whatever the scale, so a pixel does not grow when the
            // picture is enlarged.
            dc_.fillRect(Rect{p.x, p.y, p.x + 1, p.y + 1}, Brush::solid(r.u32(16)));
        }
        break;
    case emr::Rectangle:
    case emr::Ellipse:
    case emr::RoundRect: {
        if (!r.has(8, 16) || (type == emr::RoundRect && !r.has(24, 8)))
            break;
        const double l = r.i32(8), t = r.i32(12), rt = r.i32(16), b = r.i32(20);
        applyPen();
        dc_.setBrush(s_.brush);
        if (axisAligned()) {
            const Point p = map(l, t), q = map(rt, b);
            // A mirrored axis swaps the mapped corners, so they are sorted before the context gets
            // them as left, top, right and bottom.
            const int32_t x0 = std::min(p.x, q.x), x1 = std::max(p.x, q.x);
            const int32_t y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
            if (type == emr::Rectangle)
                dc_.rectangle(x0, y0, x1, y1);
            else if (type == emr::Ellipse)
                dc_.ellipse(x0, y0, x1, y1);
            else
                dc_.roundRect(x0, y0, x1, y1, limits_.size(std::abs(r.i32(24) * scaleX())),
                              limits_.size(std::abs(r.i32(28) * scaleY())));
        } else if (type == emr::Ellipse) {
            // The same point serves as start and end, which ArcPoints turns into a full turn. It
            // lies at the middle of the right edge.
            const QPointF start(rt, (t + b) / 2);
            auto pts = ArcPoints(l, t, rt, b, start, start, false);
            shapePolygon(pts, true);
        } else {
            shapePolygon({QPointF(l, t), QPointF(rt, t), QPointF(rt, b), QPointF(l, b)}, true);
        }
        break;
    }
    case emr::Arc:
    case emr::Chord:
    case emr::Pie:
        applyPen();
        dc_.setBrush(s_.brush);
        arcRecord(r, int(type));
        break;
    case emr::SaveDc:
        if (saved_.size() < kMetafileMaxSaveDepth) {
            // The level is stored before the push, so the saved copy carries the number its
            // restore needs. Saves beyond the depth limit are ignored.
            s_.dcLevel = dc_.save();
            saved_.push_back(s_);
        }
        break;
    case emr::RestoreDc: {
        if (!r.has(8, 4))
            break;
        const int32_t n = r.i32(8);
        const int64_t depth = int64_t(saved_.size());
        // Negative numbers count back from the latest save and positive ones count from 1 at the
        // oldest. With three saved states, -1 gives index 2 and 1 gives index 0, while 0 gives -1
        // and is rejected.
        const int64_t keep = n < 0 ? depth + n : int64_t(n) - 1;
        if (keep < 0 || keep >= depth)
            break;
        // Copied out first, because the resize destroys this entry along with those above it.
        State restored = saved_[size_t(keep)];
        dc_.restore(restored.dcLevel);
        saved_.resize(size_t(keep));
        s_ = std::move(restored);
        changed();
        // The clip came back by plain assignment, so the context must be told of it, just as the
        // cached transform must be dropped.
        selectClip();
        break;
    }
    case emr::CreatePen:
        // The bound is tested before the table is enlarged. A handle already in use has its object
        // replaced.
        if (r.has(8, 20) && r.u32(8) < kMaxObjects) {
            LogPen pen{PenStyleOf(r.u32(12)), double(r.i32(16)), r.u32(24)};
            if (objects_.size() <= r.u32(8))
                objects_.resize(r.u32(8) + 1);
            objects_[r.u32(8)] = pen;
        }
        break;
    case emr::ExtCreatePen:
        if (r.has(8, 40) && r.u32(8) < kMaxObjects) {
            const uint32_t style = r.u32(28);
            // The width field counts only when the 0x10000 flag is set; other extended pens get
            // width 0.
            LogPen pen{PenStyleOf(style), (style & 0x10000) ? double(r.u32(32)) : 0.0, r.u32(40)};
            if (r.u32(36) == 1)  // a pen with a hollow brush draws nothing
                pen.style = PenStyle::Null;
            if (objects_.size() <= r.u32(8))
                objects_.resize(r.u32(8) + 1);
            objects_[r.u32(8)] = pen;
        }
        break;
    case emr::CreateBrushIndirect:
        if (r.has(8, 16) && r.u32(8) < kMaxObjects) {
            if (objects_.size() <= r.u32(8))
                objects_.resize(r.u32(8) + 1);
            objects_[r.u32(8)] = BrushOf(r.u32(12), r.u32(16), r.u32(20));
        }
        break;
    case emr::CreateDibPatternBrushPt:
    case emr::CreateMonoBrush:
        if (r.has(8, 24) && r.u32(8) < kMaxObjects) {
            // The four fields are offset and size of the bitmap header, then of the pixels. A null
            // image is not rejected here, as PatternBrush has an answer for it.
            const QImage image = dibOf(r, r.u32(16), r.u32(20), r.u32(24), r.u32(28));
            if (objects_.size() <= r.u32(8))
                objects_.resize(r.u32(8) + 1);
            objects_[r.u32(8)] = PatternBrush(image, type == emr::CreateMonoBrush);
        }
        break;
    case emr::ExtCreateFontIndirectW:
        // The 92 bytes from byte 12 are the font description, ending with a face name of 32 UTF-16
        // units at bytes 40 to 103.
        if (r.has(12, 92) && r.u32(8) < kMaxObjects) {
            FontSpec f;
            f.height = r.i32(12);
            f.width = r.i32(16);
            f.escapement = r.i32(20);
            f.orientation = r.i32(24);
            f.weight = r.i32(28);
            f.italic = r.u8(32);
            f.underline = r.u8(33);
            f.strikeOut = r.u8(34);
            f.charset = r.u8(35);
            f.outPrecision = r.u8(36);
            f.clipPrecision = r.u8(37);
            f.quality = r.u8(38);
            f.pitchAndFamily = r.u8(39);
            QString face;
            // Stops at the terminator or after 32 units, so a name that fills the field without
            // one is still read correctly.
            for (int i = 0; i < 32; ++i) {
                const uint16_t ch = r.u16(40 + 2ull * uint64_t(i));
                if (ch == 0)
                    break;
                face.append(QChar(char16_t(ch)));
            }
            ToCp1252(face, f.face, sizeof f.face);
            if (objects_.size() <= r.u32(8))
                objects_.resize(r.u32(8) + 1);
            objects_[r.u32(8)] = f;
        }
        break;
    case emr::SelectObject: {
        if (!r.has(8, 4))
            break;
        const uint32_t index = r.u32(8);
        if (index & kStockObject) {
            static const ColorRef greys[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
            // Numbers 0 to 4 are brushes from white to black, 5 is the hollow brush, and 6 to 8
            // are the white, black and null pens. Most font numbers reset to the default FontSpec.
            // Number 15, the stock palette, and unlisted numbers leave the selection alone.
            const uint32_t stock = index & 0x7FFFFFFF;
            if (stock <= 4)
                s_.brush = Brush::solid(greys[stock]);
            else if (stock == 5)
                s_.brush = Brush::hollow();
            else if (stock == 6 || stock == 7)
                s_.pen = LogPen{PenStyle::Solid, 0, stock == 6 ? 0xFFFFFFu : 0u};
            else if (stock == 8)
                s_.pen = LogPen{PenStyle::Null, 0, 0};
            else if (stock >= 10 && stock <= 17 && stock != 15)
                s_.font = FontSpec{};
            else if (stock == 18)
                s_.brush = Brush::solid(0xFFFFFF);
            else if (stock == 19)
                s_.pen = LogPen{};
            break;
        }
        if (index >= objects_.size())
            break;
        // An emptied slot holds none of the three kinds, so selecting it keeps the current
        // objects. The copies reach the context when a later record draws.
        const Object& o = objects_[index];
        if (auto* pen = std::get_if<LogPen>(&o))
            s_.pen = *pen;
        else if (auto* brush = std::get_if<Brush>(&o))
            s_.brush = *brush;
        else if (auto* font = std::get_if<FontSpec>(&o))
            s_.font = *font;
        break;
    }
    case emr::DeleteObject:
        if (r.has(8, 4) && r.u32(8) < objects_.size())
            objects_[r.u32(8)] = std::monostate{};
        break;
    case emr::BeginPath: dc_.beginPath(); break;
    case emr::EndPath: dc_.endPath(); break;
    case emr::CloseFigure: dc_.closeFigure(); break;
    case emr::AbortPath: dc_.abortPath(); break;
    case emr::FlattenPath: dc_.flattenPath(); break;
    case emr::FillPath:
    case emr::StrokePath:
    case emr::StrokeAndFillPath:
        // Pen width is scaled by the mapping in force now, while the path's points were mapped
        // when they were added.
        applyPen();
        dc_.setBrush(s_.brush);
        if (type == emr::FillPath)
            dc_.fillPath();
        else if (type == emr::StrokePath)
            dc_.strokePath();
        else
            dc_.strokeAndFillPath();
        break;
    case emr::SelectClipPath:
        if (r.has(8, 4))
            if (auto region = dc_.pathToRegion())
                combineClip(*region, r.i32(8));
        break;
    case emr::IntersectClipRect:
    case emr::ExcludeClipRect:
        if (r.has(8, 16)) {
            Region area = logicalRectRegion(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
            const Point origin = dc_.toDevice(Point{0, 0});
            // Brings the rectangle from drawing coordinates to the device units that combineClip
            // expects.
            area.offset(origin.x, origin.y);
            combineClip(area, type == emr::IntersectClipRect ? kRgnAnd : kRgnDiff);
        }
        break;
    case emr::OffsetClipRgn:
        if (r.has(8, 8) && s_.clip) {
            // Subtracting the mapped origin leaves a pure distance: at scale 2, a move of 10
            // shifts the clip by 20 wherever the origins are.
            const QPointF o = mapF(0, 0), p = mapF(r.i32(8), r.i32(12));
            s_.clip->offset(limits_.size(p.x() - o.x()), limits_.size(p.y() - o.y()));
            selectClip();
        }
        break;
    case emr::ExtSelectClipRgn: {
        if (!r.has(8, 8))
            break;
        const uint32_t size = r.u32(8);
        const int32_t mode = r.i32(12);
        // No region data together with the copy mode removes the metafile's clip, and the caller's
        // clip alone applies again. Other modes with no data do nothing.
        if (size == 0) {
            if (mode == kRgnCopy) {
                s_.clip.reset();
                selectClip();
            }
            break;
        }
        if (auto region = rgnData(r.sub(16, size), true))
            combineClip(*region, mode);
        break;
    }
    case emr::FillRgn:
    case emr::PaintRgn:
    case emr::FrameRgn:
    case emr::InvertRgn: {
        if (!r.has(24, 4))
            break;
        const uint32_t size = r.u32(24);
        // The region data follows the fixed fields. Paint and invert have none between, fill has a
        // brush index at 28, and frame also has its two thicknesses at 32 and 36.
        const uint64_t dataAt = type == emr::FrameRgn ? 40 : (type == emr::FillRgn ? 32 : 28);
        auto region = rgnData(r.sub(dataAt, size), false);
        if (!region)
            break;
        // Starts from the current brush, which stays in use if the index names no brush in the
        // table.
        Brush brush = s_.brush;
        if (type == emr::FillRgn || type == emr::FrameRgn) {
            const uint32_t index = r.u32(28);
            if (index < objects_.size())
                if (auto* b = std::get_if<Brush>(&objects_[index]))
                    brush = *b;
        }
        if (type == emr::FillRgn) {
            dc_.fillRegion(*region, brush);
        } else if (type == emr::PaintRgn) {
            dc_.setBrush(s_.brush);
            dc_.paintRegion(*region);
        } else if (type == emr::FrameRgn) {
            // At least 1 in both directions, so a frame does not vanish when scaled down:
            // thickness 1 at scale 0.2 would round to 0.
            dc_.frameRegion(*region, brush, std::max(1, limits_.size(r.i32(32) * scaleX())),
                            std::max(1, limits_.size(r.i32(36) * scaleY())));
        } else {
            // Inverting is done by painting under a different mix mode, which is put back at once
            // because later records depend on it.
            const MixMode old = dc_.setMixMode(MixMode::Invert);
            dc_.paintRegion(*region);
            dc_.setMixMode(old);
        }
        break;
    }
    case emr::BitBlt:
    case emr::StretchBlt: {
        // The common fields end at byte 100. The stretching form adds its source width and height
        // there, so it needs 8 bytes more.
        if (!r.has(8, 92) || (type == emr::StretchBlt && !r.has(100, 8)))
            break;
        const double x = r.i32(24), y = r.i32(28), w = r.i32(32), h = r.i32(36);
        const uint32_t rop = r.u32(40);
        dc_.setBrush(s_.brush);
        if (r.u32(88) == 0) {
            // No source: the blit code works on the brush and the page alone.
            QImage none(1, 1, QImage::Format_RGB32);
            none.fill(Qt::white);
            drawImage(x, y, w, h, none, 0, 0, 1, 1, rop);
            break;
        }
        const QImage image = dibOf(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96));
        if (image.isNull())
            break;
        // The plain form has no source size of its own and uses the destination's logical size,
        // one source pixel per logical unit.
        const int32_t sw = type == emr::StretchBlt ? r.i32(100) : Clamp(w);
        const int32_t sh = type == emr::StretchBlt ? r.i32(104) : Clamp(h);
        drawImage(x, y, w, h, image, r.i32(44), r.i32(48), sw, sh, rop);
        break;
    }
    case emr::StretchDiBits: {
        if (!r.has(8, 72))
            break;
        const QImage image = dibOf(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
        if (image.isNull())
            break;
        // The source rectangle counts its rows from the picture's bottom.
        const int32_t sh = r.i32(44);
        // For an image 100 rows high, a start of 10 and a height of 30 give 100 - 10 - 30 = 60 as
        // the first row from the top. The sum is done in 64 bits and cut, since damaged fields
        // could overflow 32.
        const int32_t sy =
            int32_t(std::clamp<int64_t>(int64_t(image.height()) - r.i32(36) - sh, INT32_MIN, INT32_MAX));
        dc_.setBrush(s_.brush);
        drawImage(r.i32(24), r.i32(28), r.i32(72), r.i32(76), image, r.i32(32), sy, r.i32(40), sh, r.u32(68));
        break;
    }
    case emr::SetDiBitsToDevice: {
        if (!r.has(8, 68))
            break;
        const QImage image = dibOf(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60));
        if (image.isNull())
            break;
        const int32_t w = r.i32(40), h = r.i32(44);
        const int32_t sy =
            int32_t(std::clamp<int64_t>(int64_t(image.height()) - r.i32(36) - h, INT32_MIN, INT32_MAX));
        // The size is in device pixels of the reference device.
        const double dw = w / std::max(scaleX() / std::hypot(toDest_.a, toDest_.b), 1e-9);
        // drawImage expects logical units, so the height is divided by the world and page part of
        // the scale, which is the total scale without the destination's. At 2 device pixels per
        // logical unit, 100 rows become 50 units. The lower bound prevents division by zero when
        // the mapping is flat.
        const double dh = h / std::max(scaleY() / std::hypot(toDest_.c, toDest_.d), 1e-9);
        drawImage(r.i32(24), r.i32(28), dw, dh, image, r.i32(32), sy, w, h, 0x00CC0020);
        break;
    }
    case emr::ExtTextOutA:
    case emr::ExtTextOutW: textRecord(r, type == emr::ExtTextOutW); break;
    default: break;
    }
}

void Player::play() {
    // Paired with the restore at the end, which gives the caller its context back as it was, even
    // if the metafile left saves open.
    const int32_t level = dc_.save();
    // Taken before any record runs, while the context still holds the caller's clip.
    if (auto clip = dc_.clipRegion())
        baseClip_ = *clip;
    // Sets known starting values, so the caller's pen, colours and modes do not leak into the
    // picture. The white brush matches the one a new State holds.
    dc_.setPen(Pen{});
    dc_.setBrush(Brush::solid(0xFFFFFF));
    dc_.setFont(FontSpec{});
    dc_.setTextColor(0);
    dc_.setBkColor(0xFFFFFF);
    dc_.setBkMode(BkMode::Opaque);
    dc_.setMixMode(MixMode::CopyPen);
    dc_.setPolyFillMode(FillMode::Alternate);
    dc_.setTextAlign(0);
    const ByteView all(mf_.bits().data(), mf_.bits().size());
    uint64_t offset = 0;
    // Eight bytes are needed to read a record's type and size.
    while (all.has(offset, 8)) {
        const uint32_t type = all.u32(offset);
        const uint32_t size = all.u32(offset + 4);
        // A size below 8 cannot hold its own header, and 0 would keep the loop on the same record
        // for good. A damaged size ends the replay, but what was drawn before it stays.
        if (size < 8 || !all.has(offset, size))
            break;
        if (type == emr::Eof)
            break;
        // The header's contents are already available through mf_.header(), so its record draws
        // nothing.
        if (type != emr::Header)
            record(type, all.sub(offset, size));
        offset += size;
    }
    // A path begun but not ended by the metafile is dropped, so it does not linger in the caller's
    // context.
    if (dc_.pathOpen())
        dc_.abortPath();
    dc_.restore(level);
}

}  // namespace

// Returns false, with nothing drawn, when the picture has no usable size or the scale is not
// finite. True means the records were played, even if replay stopped early at a damaged one.
bool PlayEnhMetafile(DrawContext& dc, const EnhMetafile& metafile, const Rect& destination) {
    const EmfHeader& h = metafile.header();
    // The frame in reference-device pixels; the bounds when it is empty.
    double fl = h.frame.left * metafile.pixelsPerHundredthMmX();
    // The frame is in hundredths of a millimetre, so a bottom edge of 10000 at 0.04 pixels per
    // unit lies at pixel 400.
    double ft = h.frame.top * metafile.pixelsPerHundredthMmY();
    double fr = h.frame.right * metafile.pixelsPerHundredthMmX();
    double fb = h.frame.bottom * metafile.pixelsPerHundredthMmY();
    if (fr - fl <= 0 || fb - ft <= 0) {
        // The bounds include their last pixel, hence the added 1: 0 to 99 is 100 pixels wide.
        fl = h.bounds.left, ft = h.bounds.top, fr = h.bounds.right + 1.0, fb = h.bounds.bottom + 1.0;
        if (fr - fl <= 0 || fb - ft <= 0)
            return false;
    }
    // A destination whose right edge lies left of its left edge gives a negative scale, which
    // mirrors the picture.
    const double sx = (double(destination.right) - destination.left) / (fr - fl);
    const double sy = (double(destination.bottom) - destination.top) / (fb - ft);
    // The offset puts the frame's corner on the destination's. With frame left 40, scale 0.5 and
    // destination left 10 it is -10, and 40 * 0.5 - 10 = 10.
    const Affine toDest{sx, 0, 0, sy, destination.left - fl * sx, destination.top - ft * sy};
    if (!toDest.finite())
        return false;
    Player player(dc, metafile, toDest, Limits::around(destination));
    player.play();
    return true;
}

}  // namespace host
