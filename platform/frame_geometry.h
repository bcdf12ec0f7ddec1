#pragma once
// The placement of a frame (`FrameGeometry`, stored in every frame record),
// the two shapes derived from it while drawing and dragging (`RotatedQuad`,
// `LineGeometry`), and the conversions, insets, bounds and handle-driven
// resizing between them. Coordinates are int32 but the arithmetic works in
// the signed 16-bit range: several steps read or store values as int16.
#include "host/types.h"

#include <cstddef>
#include <cstdint>

struct FrameGeometry {
    int32_t x = 0;  // unrotated top-left corner
    int32_t y = 0;
    int16_t height = 0;  // line frames: dy from start to end
    int16_t width = 0;   // line frames: dx from start to end
    float angle = 0;     // degrees about (x, y)
    float length = 0;    // line frames: the line's length
    int16_t penWidth = 0;
    int16_t style = 0;  // border or line style 1-9
    // Boxes: visible sides 8 top, 4 right, 2 bottom, 1 left. Lines: start
    // cap in the high nibble, end cap in the low nibble.
    uint8_t flags = 0;
    uint8_t reserved[3] = {};
};
static_assert(sizeof(FrameGeometry) == 28);

constexpr size_t kFrameGeometrySize = 28;
constexpr uint8_t kSideTop = 8;
constexpr uint8_t kSideRight = 4;
constexpr uint8_t kSideBottom = 2;
constexpr uint8_t kSideLeft = 1;

// Takes the border's pen off the sides it is drawn on: all four by the pen,
// or each drawn side alone.
void InsetBorderSides(Rect* r, int32_t pen, uint8_t sides);

// The stored form: 28 bytes, little-endian.
void WriteFrameGeometry(const FrameGeometry& g, uint8_t* out);
// A stored geometry's angle reduced to -359..359; false when its angle is
// not a finite number or its length or origin lies beyond 2^30, as only a
// damaged record has.
bool ReduceStoredGeometry(FrameGeometry* g);
FrameGeometry ReadFrameGeometry(const uint8_t* in);

// Corners 1-4: top-left, top-right, bottom-right, bottom-left of the
// unrotated box.
struct RotatedQuad {
    Point pt[4];
    float angle = 0;
};

struct LineGeometry {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    uint8_t startCap = 0;  // 0 none, 1-6
    uint8_t endCap = 0;
    int16_t penWidth = 0;
    int16_t style = 0;
};

struct DoubleRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    void Clear();
    void FromRect(const Rect& r);
};

// Conversions; each writes only the fields it names.
void ClearGeometry(FrameGeometry* g);
void GeometryToRect(const FrameGeometry& g, Rect* r);
void GeometryToQuad(const FrameGeometry& g, RotatedQuad* q);
void GeometryToRotatedQuad(const FrameGeometry& g, RotatedQuad* q);
void GetGeometryBounds(const FrameGeometry& g, Rect* r);
void RectToGeometry(const Rect& r, FrameGeometry* g);
void RectToGeometryAngle(const Rect& r, double angle, FrameGeometry* g);
void QuadToGeometry(const RotatedQuad& q, FrameGeometry* g);
void RectToQuad(const Rect& r, RotatedQuad* q);
void LineToGeometry(const LineGeometry& line, FrameGeometry* g);
void GeometryToLine(const FrameGeometry& g, LineGeometry* line);

// Transformations.
void RotateGeometry(FrameGeometry* g, double angle, const Point& centre);
void RotateLineGeometry(FrameGeometry* g, double angle, const Point& centre);
void RotateQuad(RotatedQuad* q, const Point& centre);
void StraightenQuad(RotatedQuad* q);
void OffsetQuad(RotatedQuad* q, int16_t dx, int16_t dy);
void InsetQuad(RotatedQuad* q, int16_t dx, int16_t dy);
void NormalizeQuad(RotatedQuad* q, int32_t handle);
void InsetGeometry(FrameGeometry* g, int16_t dx, int16_t dy);
void InsetGeometrySides(FrameGeometry* g, int32_t inset, uint8_t sides);
void InsetGeometrySidesRotated(FrameGeometry* g, int32_t inset, uint8_t sides);
// A denominator of 0 leaves the geometry as it is.
void ScaleGeometry(FrameGeometry* g, int16_t num, int16_t den);

// Whether a box turned by the angle looks turned at all: false when even
// the far corner of the largest box a geometry holds (32767 x 32767 units,
// screen geometries included at any zoom) moves by less than half a unit,
// so the box may be drawn as an upright one. Not a number turns nothing.
bool AngleTurnsVisibly(double degrees);

// Bounds and handles (1-4 corners, 5-8 the middles of the top, right,
// bottom and left sides).
bool IsQuadAxisAligned(const RotatedQuad& q);
void GetQuadBounds(const RotatedQuad& q, Rect* r);
void GetStraightQuadBounds(const RotatedQuad& q, Rect* r);
void GetPolygonBounds(const Point* points, int16_t count, Rect* r);
void GetQuadHandlePoint(const RotatedQuad& q, int32_t handle, Point* p);
int32_t HalfShortSide(const Rect& r);
int32_t OppositeHandle(int32_t handle);

// Resizing by handles, keeping the rotation.
void BuildQuadAtHandle(RotatedQuad* q, int32_t handle, int16_t w, int16_t h, double angle,
                       const RotatedQuad& reference);
// Constraint 0 none, 1 keep the reference's proportions (corner handles),
// 2 horizontal only, 3 vertical only. A reference without width or height
// cannot give proportions: the quad is then left as it is.
void ResizeQuadByHandle(RotatedQuad* q, int32_t dx, int32_t dy, int32_t handle, const RotatedQuad& reference,
                        int32_t constraint);
void ResizeQuadSquare(RotatedQuad* q, int32_t handle, const Point& mouse, const RotatedQuad& reference);
