/*
 * Converts paths of cubic Bezier segments between their stored byte form and segment lists, and
 * moves, scales, rotates, offsets, flattens and draws them. A stored path is checked before it is
 * decoded; the edits then change the list in place, and the caller encodes it back. Flattening and
 * drawing share one stopping test and one halving step, and each run carries a budget of points
 * that all its recursive calls draw down. Doubles become whole numbers just as points are emitted,
 * so rounding does not build up through the halvings.
 */
#include "docmodel/bezier_path.h"

#include "platform/little_endian.h"
#include "platform/rotation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The low word goes first, so the eight bytes are little-endian whatever the byte order of the
// host.
void PutLEDouble(uint8_t* out, double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    PutLE32(out, uint32_t(bits));
    PutLE32(out + 4, uint32_t(bits >> 32));
}

// The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
double GetLEDouble(const uint8_t* in) {
    return std::bit_cast<double>(uint64_t(GetLE32(in)) | (uint64_t(GetLE32(in + 4)) << 32));
}

// The caller provides BezierPathBytes(size) bytes, 130 for two segments, and has checked that the
// count fits an int16.
void EncodeSegments(const BezierSegments& segments, uint8_t* out) {
    PutLE16(out, uint16_t(segments.size()));
    uint8_t* at = out + kBezierCountSize;
    for (const BezierSegment& s : segments)
        for (const BezierPoint& p : s.p) {
            PutLEDouble(at, p.x);
            PutLEDouble(at + 8, p.y);
            at += 16;
        }
}

// The stopping test of the subdivision: the ends are less than 10 apart in |dx| + |dy|, or all
// four points share one x or one y. Ends (0,0) and (4,5) give 9 and stop; (0,0) and (5,5) give 10
// and are split again.
bool EndsClose(const BezierSegment& s) {
    const BezierPoint* p = s.p;
    // Written so that coordinates that are not numbers count as far apart.
    const bool close = std::fabs(p[0].x - p[3].x) + std::fabs(p[0].y - p[3].y) < 10;
    const bool sameX = p[0].x == p[1].x && p[1].x == p[2].x && p[2].x == p[3].x;
    const bool sameY = p[0].y == p[1].y && p[1].y == p[2].y && p[2].y == p[3].y;
    return close || sameX || sameY;
}

BezierPoint Mid(const BezierPoint& a, const BezierPoint& b) {
    return BezierPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// De Casteljau at t = 0.5.
void Split(const BezierSegment& s, BezierSegment* left, BezierSegment* right) {
    const BezierPoint ab = Mid(s.p[0], s.p[1]);
    const BezierPoint bc = Mid(s.p[1], s.p[2]);
    const BezierPoint cd = Mid(s.p[2], s.p[3]);
    const BezierPoint abc = Mid(ab, bc);
    const BezierPoint bcd = Mid(bc, cd);
    const BezierPoint mid = Mid(abc, bcd);
    *left = BezierSegment{{s.p[0], ab, abc, mid}};
    *right = BezierSegment{{mid, bcd, cd, s.p[3]}};
}

Point ToPoint(const BezierPoint& p) { return Point{BezierCoordinate(p.x), BezierCoordinate(p.y)}; }

// State of one flattening run. The budget is shared by all segments of a path, and clipped stays
// set once a limit has been hit.
struct FlattenRun {
    std::vector<Point>* out;
    int32_t budget;
    bool clipped = false;
};

// Emits just the end of each final piece, because its start is the end of the piece before. The
// left half goes first, which keeps the points in order along the curve.
void Flatten(const BezierSegment& s, int32_t depth, FlattenRun& run) {
    if (EndsClose(s) || depth >= kMaxBezierDepth) {
        // At the depth limit the end point is still emitted, but the run is reported as clipped.
        if (depth >= kMaxBezierDepth && !EndsClose(s))
            run.clipped = true;
        if (run.budget <= 0) {
            run.clipped = true;
            return;
        }
        --run.budget;
        run.out->push_back(ToPoint(s.p[3]));
        return;
    }
    BezierSegment left, right;
    Split(s, &left, &right);
    Flatten(left, depth + 1, run);
    Flatten(right, depth + 1, run);
}

struct DrawRun {
    host::DrawContext& dc;
    int32_t budget;
};

// Same recursion as Flatten, drawing instead of collecting. The halves are passed no marks, so
// marks are drawn once, for the whole segment. A spent budget also ends the splitting, so the
// pending calls return quickly.
void DrawSegment(DrawRun& run, const BezierSegment& s, uint32_t marks, int32_t depth) {
    host::DrawContext& dc = run.dc;
    if (EndsClose(s) || depth >= kMaxBezierDepth || run.budget <= 0) {
        if (run.budget-- <= 0)
            return;
        // In this mode each piece moves to its own start; in other modes it continues from the
        // current position, which the caller must have put at the segment's start.
        if (dc.mixMode() == host::MixMode::NotXorPen) {
            const Point start = ToPoint(s.p[0]);
            dc.moveTo(start.x, start.y);
            dc.lineTo(start.x, start.y);
        }
        const Point end = ToPoint(s.p[3]);
        dc.lineTo(end.x, end.y);
        return;
    }
    BezierSegment left, right;
    Split(s, &left, &right);
    if (marks) {
        // The position is saved here and restored after the marks, because the first piece's line
        // starts from it.
        const Point at = dc.currentPosition();
        if (marks & kMarkStart)
            DrawCurvePointMark(dc, BezierCoordinate(s.p[0].x), BezierCoordinate(s.p[0].y));
        if (marks & kMarkEnd)
            DrawCurvePointMark(dc, BezierCoordinate(s.p[3].x), BezierCoordinate(s.p[3].y));
        for (int i = 1; i <= 2; ++i) {
            if (!(marks & (i == 1 ? kMarkFirstControl : kMarkSecondControl)))
                continue;
            const Point c = ToPoint(s.p[i]);
            dc.rectangle(c.x - 2, c.y - 2, c.x + 2, c.y + 2);
        }
        dc.moveTo(at.x, at.y);
    }
    DrawSegment(run, left, 0, depth + 1);
    DrawSegment(run, right, 0, depth + 1);
}

}  // namespace

// Clamping comes before the cast, since converting a double outside the int32 range is undefined.
// Truncation is toward zero: -2.7 gives -2.
int32_t BezierCoordinate(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double limit = kMaxBezierCoordinate;
    return int32_t(std::trunc(std::fmin(std::fmax(v, -limit), limit)));
}

int32_t BezierPathBytes(int32_t count) { return kBezierCountSize + count * kBezierSegmentSize; }

bool IsBezierPathValid(const uint8_t* bytes, int32_t size) {
    if (!bytes || size < kBezierCountSize || size > kMaxBezierPathBytes)
        return false;
    // The count is read as signed, so a stored value above 32767 turns negative and is refused. A
    // count of 3 requires exactly 194 bytes.
    const auto count = int16_t(GetLE16(bytes));
    if (count < 0 || BezierPathBytes(count) != size)
        return false;
    // The comparison is negated so that a value that is not a number fails it too.
    for (const uint8_t* at = bytes + kBezierCountSize; at < bytes + size; at += 8)
        if (!(std::fabs(GetLEDouble(at)) <= kMaxBezierCoordinate))
            return false;
    return true;
}

bool ReadBezierPath(MemHandle path, BezierSegments* out) {
    // Cleared first, so that each failure leaves an empty list.
    out->clear();
    if (!path)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(path->data);
    const auto size = int32_t(MemHandleSize(path));
    if (!IsBezierPathValid(bytes, size))
        return false;
    const int16_t count = int16_t(GetLE16(bytes));
    out->resize(size_t(count));
    const uint8_t* at = bytes + kBezierCountSize;
    for (BezierSegment& s : *out)
        for (BezierPoint& p : s.p) {
            p.x = GetLEDouble(at);
            p.y = GetLEDouble(at + 8);
            at += 16;
        }
    return true;
}

MemHandle NewBezierPath(const BezierSegments& segments) {
    // 32767 is the largest count the int16 field can hold.
    if (segments.size() > 32767)
        return nullptr;
    MemHandle path = MemHandleNew(uint32_t(BezierPathBytes(int32_t(segments.size()))));
    if (path)
        EncodeSegments(segments, static_cast<uint8_t*>(path->data));
    return path;
}

bool WriteBezierPath(MemHandle path, const BezierSegments& segments) {
    if (!path || segments.size() > 32767 ||
        MemHandleResize(path, BezierPathBytes(int32_t(segments.size()))) < 0)
        return false;
    // The data pointer is fetched after the resize, which may have moved the block.
    EncodeSegments(segments, static_cast<uint8_t*>(path->data));
    return true;
}

void TranslateBezierPath(BezierSegments& path, int32_t dx, int32_t dy) {
    // Narrowing wraps: 65536 becomes 0 and moves nothing.
    const int16_t sx = int16_t(dx);
    const int16_t sy = int16_t(dy);
    if (sx == 0 && sy == 0)
        return;
    for (BezierSegment& s : path)
        for (BezierPoint& p : s.p) {
            p.x += sx;
            p.y += sy;
        }
}

// Scales about the origin, so positions change along with sizes.
void ScaleBezierPath(BezierSegments& path, double sx, double sy) {
    if (sx == 1 && sy == 1)
        return;
    for (BezierSegment& s : path)
        for (BezierPoint& p : s.p) {
            p.x *= sx;
            p.y *= sy;
        }
}

void ScaleBezierPathZoom(BezierSegments& path, int16_t numerator, int16_t denominator) {
    if (denominator == 0 || numerator == denominator)
        return;
    // The cast keeps the fraction: 3 over 2 gives 1.5, not 1.
    const double ratio = double(numerator) / denominator;
    ScaleBezierPath(path, ratio, ratio);
}

void RotateBezierPath(BezierSegments& path, double cx, double cy, double angle) {
    if (angle == 0)
        return;
    const double a = angle * kDegToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    for (BezierSegment& segment : path)
        for (BezierPoint& p : segment.p) {
            const double dx = p.x - cx;
            const double dy = p.y - cy;
            // With y growing downward, 90 degrees about the origin takes (10,0) to (0,-10), which
            // is up on the screen. Both results use the saved dx and dy, so the new x does not
            // leak into y.
            p = BezierPoint{cx + c * dx + s * dy, cy + c * dy - s * dx};
        }
}

void OffsetBezierPathParallel(BezierSegments& path, double d) {
    if (std::fabs(d) < 2 || path.empty())
        return;
    // The last usable unit normal, kept across segments. A leg of zero length reuses it; before
    // any usable leg it is zero and the point stays put.
    BezierPoint last{};
    auto normal = [&last](const BezierPoint& a, const BezierPoint& b) {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // From (0,0) to (10,0) the normal is (0,1), so a positive d moves that leg down.
        if (length != 0)
            last = BezierPoint{(a.y - b.y) / length, (b.x - a.x) / length};
        return last;
    };
    for (BezierSegment& s : path) {
        const BezierSegment was = s;
        // The order matters: the longer legs come first, so if the first control lies on the
        // start, n0 repeats n2 rather than a normal of the previous segment.
        const BezierPoint n1 = normal(was.p[0], was.p[2]);
        const BezierPoint n2 = normal(was.p[1], was.p[3]);
        const BezierPoint n0 = normal(was.p[0], was.p[1]);
        const BezierPoint n3 = normal(was.p[2], was.p[3]);
        const BezierPoint* n[4] = {&n0, &n1, &n2, &n3};
        for (int i = 0; i < 4; ++i) {
            s.p[i].x += d * n[i]->x;
            s.p[i].y += d * n[i]->y;
        }
    }
}

bool FlattenBezier(const BezierSegment& segment, std::vector<Point>* out) {
    FlattenRun run{out, kMaxFlattenedPoints};
    Flatten(segment, 0, run);
    return !run.clipped;
}

bool FlattenBezierPath(const BezierSegments& path, std::vector<Point>* out) {
    FlattenRun run{out, kMaxFlattenedPoints};
    for (const BezierSegment& s : path) {
        // The start point uses up budget as well, so the limit covers the whole output.
        if (run.budget-- <= 0) {
            run.clipped = true;
            break;
        }
        out->push_back(ToPoint(s.p[0]));
        Flatten(s, 0, run);
    }
    return !run.clipped;
}

Rect BezierPathBounds(const BezierSegments& path) {
    // Starts inverted, so the first point sets the sides; an empty path returns it unchanged, with
    // left greater than right.
    Rect r{65535, 65535, -65535, -65535};
    std::vector<Point> points;
    FlattenBezierPath(path, &points);
    for (const Point& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

BezierSegment ReverseBezierSegment(const BezierSegment& s) {
    return BezierSegment{{s.p[3], s.p[2], s.p[1], s.p[0]}};
}

void DrawBezierSegment(host::DrawContext& dc, const BezierSegment& segment, uint32_t marks) {
    DrawRun run{dc, kMaxFlattenedPoints};
    DrawSegment(run, segment, marks, 0);
}

void DrawCurvePointMark(host::DrawContext& dc, int32_t x, int32_t y) {
    const host::Region dot = host::Region::ellipse(x - 3, y - 3, x + 3, y + 3);
    dc.paintRegion(dot);
}
