#include "platform/rotation.h"

#include "platform/alerts.h"
#include "platform/frame_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// The exact (cos, sin) of a right-angle turn, or false for other angles.
bool ExactTurn(double angle, double* c, double* s) {
    if (!(std::fabs(angle) < 1e9))
        return false;
    int whole = int(std::trunc(angle));
    if (whole < 0)
        whole += 360;
    switch (whole) {
    case 0:
        *c = 1;
        *s = 0;
        return true;
    case 90:
        *c = 0;
        *s = 1;
        return true;
    case 180:
        *c = -1;
        *s = 0;
        return true;
    case 270:
        *c = 0;
        *s = -1;
        return true;
    default: return false;
    }
}

void TurnFactors(double angle, double* c, double* s) {
    if (!ExactTurn(angle, c, s)) {
        *c = std::cos(angle * kDegToRad);
        *s = std::sin(angle * kDegToRad);
    }
}

double PolarAngle(double dx, double dy, double length) {
    const double c = -dy / length;
    const double s = dx / length;
    double e = std::asin(std::fabs(c));
    if (c > 0 && s <= 0)
        e = std::numbers::pi - e;
    else if (c <= 0 && s < 0)
        e = e + std::numbers::pi;
    else if (c < 0 && s >= 0)
        e = -e;
    double angle = e * kRadToDeg;
    // Straight down falls on the seam of the two lower quadrants; keep it
    // on the side the range allows.
    if (angle <= -90)
        angle += 360;
    return angle;
}

}  // namespace

// Damaged records can turn points past the 32-bit range; hold them at its ends.
static int32_t ClampToInt32(double v) {
    if (!(v == v))
        return 0;
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

void RotatePoints(Point* points, int16_t count, int32_t cx, int32_t cy, double angle) {
    if (!points || count <= 0)
        return;
    double c = 0;
    double s = 0;
    TurnFactors(angle, &c, &s);
    for (int16_t i = 0; i < count; ++i) {
        const double dx = double(points[i].x) - cx;
        const double dy = double(points[i].y) - cy;
        points[i].x = ClampToInt32(std::trunc(cx + dx * c + dy * s));
        points[i].y = ClampToInt32(std::trunc(cy + dy * c - dx * s));
    }
}

void RotateDoublePoints(DoublePoint* points, int16_t count, double cx, double cy, double angle) {
    if (!points || count <= 0)
        return;
    double c = 0;
    double s = 0;
    TurnFactors(angle, &c, &s);
    for (int16_t i = 0; i < count; ++i) {
        const double dx = points[i].x - cx;
        const double dy = points[i].y - cy;
        points[i].x = std::trunc(cx + dx * c + dy * s);
        points[i].y = std::trunc(cy + dy * c - dx * s);
    }
}

double VectorPolar(double dx, double dy, double* angle) {
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0) {
        *angle = 0;
        PlayBeep(BeepExclamation);
        return 0;
    }
    *angle = PolarAngle(dx, dy, length);
    return length;
}

double SegmentPolar(const Point& p1, const Point& p2, double* angle) {
    return VectorPolar(double(p2.x) - p1.x, double(p2.y) - p1.y, angle);
}

double SegmentPolarQuiet(const Point& p1, const Point& p2, double* angle) {
    const double dx = double(p2.x) - p1.x;
    const double dy = double(p2.y) - p1.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    *angle = length == 0 ? 0 : PolarAngle(dx, dy, length);
    return length;
}

namespace {

// sin 180 and cos 270 come out a hair off zero; truncating that would move
// the end a whole point, so a value that close to a whole number is taken
// as that number before it is truncated.
double TruncateEndCoordinate(double value) {
    const double nearest = std::round(value);
    if (std::fabs(value - nearest) < 1e-9)
        return nearest;
    return std::trunc(value);
}

}  // namespace

void PolarToLine(int32_t x, int32_t y, double length, double angle, LineGeometry* line) {
    line->x1 = x;
    line->y1 = y;
    line->x2 = ClampToInt32(TruncateEndCoordinate(x + length * std::cos(angle * kDegToRad)));
    line->y2 = ClampToInt32(TruncateEndCoordinate(y - length * std::sin(angle * kDegToRad)));
}

int32_t DragQuadrant(const Rect& r) {
    const int16_t dx = int16_t(r.right - r.left);
    const int16_t dy = int16_t(r.bottom - r.top);
    if (dx > 0 && dy < 0)
        return 1;
    if (dx < 0 && dy < 0)
        return 2;
    if (dx < 0 && dy > 0)
        return 3;
    return 0;
}

int32_t ArcQuadrantFromAngle(double angle, const uint8_t* flipFlags) {
    if (angle < 0)
        angle += 360;
    int32_t q = int32_t(std::trunc(angle / 90));
    if (!flipFlags)
        return q;
    const bool h = flipFlags[0] != 0;
    const bool v = flipFlags[1] != 0;
    if (h && v)
        q += 2;
    else if (h)
        q += 1;
    else if (v)
        q -= 1;
    if (q > 3)
        q -= 4;
    if (q < 0)
        q += 4;
    return q;
}

int32_t TruncPlusHalf(double x) { return int32_t(std::trunc(std::trunc(x) + 0.5)); }
