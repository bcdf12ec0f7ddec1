#pragma once
// Paths of cubic Bezier segments. Stored in a MemHandle as an int16
// segment count followed by that many 64-byte segments (four points of two
// little-endian doubles: start, first control, second control, end); the
// routines here decode a handle into segments, work on them and encode
// them back.
//
// Flattening and segment drawing subdivide a segment until its ends are
// close; paths from documents and the clipboard may hold coordinates that
// never get close (infinite, not a number, or absurdly far apart), so the
// subdivision depth and the number of points made are bounded.
#include "host/draw_context.h"
#include "platform/mem_handle.h"

#include <cstdint>
#include <vector>

struct BezierPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const BezierPoint&, const BezierPoint&) = default;
};

struct BezierSegment {
    BezierPoint p[4];  // start, first control, second control, end
    friend bool operator==(const BezierSegment&, const BezierSegment&) = default;
};

constexpr int32_t kBezierSegmentSize = 64;
constexpr int32_t kBezierCountSize = 2;
// The largest handle an int16 count can describe.
constexpr int32_t kMaxBezierPathBytes = kBezierCountSize + 32767 * kBezierSegmentSize;
// Subdivision limits of one segment, and of the points one flattening run
// may produce.
constexpr int32_t kMaxBezierDepth = 16;
constexpr int32_t kMaxFlattenedPoints = 1 << 16;

using BezierSegments = std::vector<BezierSegment>;

// The byte size a handle of count segments has.
int32_t BezierPathBytes(int32_t count);
// True when the bytes are a well-formed path: at least the count, exactly
// as many segment bytes as the count says, and every coordinate a number
// within +-kMaxBezierCoordinate.
bool IsBezierPathValid(const uint8_t* bytes, int32_t size);
// Decodes a handle; false (and no segments) when it is not well formed.
bool ReadBezierPath(MemHandle path, BezierSegments* out);
// A new handle holding the segments; null when out of memory.
MemHandle NewBezierPath(const BezierSegments& segments);
// Replaces a handle's contents; false when it could not be resized.
bool WriteBezierPath(MemHandle path, const BezierSegments& segments);

// Each point moved by (dx, dy), both taken as int16.
void TranslateBezierPath(BezierSegments& path, int32_t dx, int32_t dy);
void ScaleBezierPath(BezierSegments& path, double sx, double sy);
void ScaleBezierPathZoom(BezierSegments& path, int16_t numerator, int16_t denominator);
// Counter-clockwise on the screen about (cx, cy).
void RotateBezierPath(BezierSegments& path, double cx, double cy, double angle);
// Every point moved by d along the normal of one of its segment's legs;
// nothing for |d| < 2.
void OffsetBezierPathParallel(BezierSegments& path, double d);
// The segment's points after its start, as whole numbers, appended to out;
// the caller appends the start point first. False when a bound was hit.
bool FlattenBezier(const BezierSegment& segment, std::vector<Point>* out);
// Start point and flattened points of every segment.
bool FlattenBezierPath(const BezierSegments& path, std::vector<Point>* out);
// The bounds of the flattened path, from (65535, 65535, -65535, -65535).
Rect BezierPathBounds(const BezierSegments& path);
// The segment reversed: end becomes start.
BezierSegment ReverseBezierSegment(const BezierSegment& segment);

// Marks of DrawBezierSegment.
constexpr uint32_t kMarkStart = 1;
constexpr uint32_t kMarkEnd = 2;
constexpr uint32_t kMarkFirstControl = 4;
constexpr uint32_t kMarkSecondControl = 8;

// Draws the segment from the current position as lines to its flattened
// points (in not-exclusive-or mode starting at its start point), with the
// marks asked for.
void DrawBezierSegment(host::DrawContext& dc, const BezierSegment& segment, uint32_t marks);
// A filled circle 6 across in the current brush.
void DrawCurvePointMark(host::DrawContext& dc, int32_t x, int32_t y);

// A coordinate as a whole number, truncated, held within
// +-kMaxBezierCoordinate (0 for a value that is not a number): far beyond
// any label, yet small enough for the regions made from stroked paths.
constexpr int32_t kMaxBezierCoordinate = 1 << 20;
int32_t BezierCoordinate(double v);
