#pragma once
// Borders of rectangles, rounded rectangles, ellipses and quarter arcs in
// the nine border styles (1 single, 2 double, 3 thin outside, 4 thick
// outside, 5 thin-thick-thin, 6 thick-thin-thick, 7 long dashes, 8 dashes,
// 9 dots), turned by the frame's angle about its origin. Strokes wider
// than one unit are filled paths in the context's brush on a transparent
// background; thinner ones are drawn with its pen.
#include "host/draw_context.h"
#include "platform/frame_geometry.h"

#include <cstdint>

// From the outside in; -1 marks an absent value.
struct BorderStrokes {
    int16_t stroke1 = -1;
    int16_t gap1 = -1;
    int16_t stroke2 = -1;
    int16_t gap2 = -1;
    int16_t stroke3 = -1;
    friend bool operator==(const BorderStrokes&, const BorderStrokes&) = default;
};

void GetBorderStrokes(int32_t style, int32_t width, BorderStrokes* strokes);

// Rectangles.
void DrawFrameBorder(host::DrawContext& dc, const FrameGeometry& g);
void DrawRectBorderSides(host::DrawContext& dc, const FrameGeometry& g);
void DrawRectRing(host::DrawContext& dc, const FrameGeometry& g, int32_t width, uint8_t sides, int32_t cx,
                  int32_t cy);
// The outline of one stroke of a border with two adjacent or three
// visible sides: 2 x (sides + 1) points.
void GetOpenBorderPolygon(const FrameGeometry& inner, const FrameGeometry& outer, uint8_t sides,
                          int32_t sideCount, Point* points, int32_t cx, int32_t cy);
// Makes the sides of a quad turned by exactly 0, 90, 180 or 270 degrees
// exactly horizontal and vertical.
void SquareUpQuad(RotatedQuad* q);
void TraceQuadOutline(host::DrawContext& dc, const Point* points);

// Rounded rectangles: the corner radius is a quarter of the shorter side.
void DrawRoundRectBorder(host::DrawContext& dc, const FrameGeometry& g);
void DrawRoundRectRing(host::DrawContext& dc, const FrameGeometry& g, int32_t inset, int32_t width);
void TraceRoundRect(host::DrawContext& dc, const FrameGeometry& g, int32_t inset);

// Ellipses (whole flag) and quarter arcs 1-4, numbered by the corner
// toward which the arc bulges: 1 bottom-left, 2 bottom-right, 3 top-right,
// 4 top-left.
void DrawEllipseBorder(host::DrawContext& dc, const FrameGeometry& g, bool whole, int32_t quarter);
// Both leave the geometry inset by the width when they fill a band.
void DrawEllipseRing(host::DrawContext& dc, FrameGeometry* g, int32_t width, int32_t cx, int32_t cy);
void DrawArcBand(host::DrawContext& dc, FrameGeometry* g, int32_t width, int32_t cx, int32_t cy,
                 int32_t quarter);
void TraceEllipseBezier(host::DrawContext& dc, const FrameGeometry& g, bool reverse, int32_t quarter,
                        int32_t cx, int32_t cy, bool move);
// Box points: start, the corner the arc bulges toward, end.
void TraceQuarterArc(host::DrawContext& dc, const Point* box, int32_t cx, int32_t cy, double angle,
                     bool move);
void GetQuarterArcBezier(const Point* box, int32_t cx, int32_t cy, double angle, Point* bezier);
int32_t InsetArcGeometry(FrameGeometry* g, int32_t dx, int32_t dy, int32_t quarter);
