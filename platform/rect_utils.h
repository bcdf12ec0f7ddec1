#pragma once
// Rectangle and point utilities of the whole program. A Rect is left, top,
// right, bottom; the right and bottom edges lie outside it.
#include "host/types.h"

#include <cstdint>

Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
Point MakePoint(int32_t x, int32_t y);
// Swaps edges so that left <= right and top <= bottom.
Rect OrderRect(Rect* r);
// OrderRect that does nothing for a null pointer.
void OrderRectIfAny(Rect* r);
void UnionRects(const Rect& a, const Rect& b, Rect* out);
// The common part of a and b; (0, 0, 0, 0) and false when they do not meet.
bool IntersectRects(const Rect& a, const Rect& b, Rect* out);
bool IsRectInside(const Rect& r, const Rect& bound);
bool RectsEqual(const Rect& a, const Rect& b);
bool PointsEqual(const Point& a, const Point& b);
// Moves the edges inward by dx and dy.
void ShrinkRect(Rect* r, int32_t dx, int32_t dy);
void MoveRect(Rect* r, int32_t dx, int32_t dy);
void RectToOrigin(Rect* r);
void EnsureRectNotEmpty(Rect* r);
// Limits a move of r so that it stays inside bound.
void ClampOffsetToRect(Point* offset, const Rect& r, const Rect& bound);
// After ordering: narrower than w and lower than h.
bool IsRectSmallerThan(const Rect& r, int32_t w, int32_t h);
// Scales each edge by the ratio of the inclusive sizes of `to` and `from`.
void ScaleRectBetween(Rect* r, const Rect& from, const Rect& to);
void ScaleRectAboutCenter(const Rect& r, int32_t dx, int32_t dy, float factor, const Rect& reference,
                          Rect* out);
// The largest rectangle of width/height = ratio centred in src.
void FitAspectInRect(const Rect& src, double ratio, Rect* out);
// A w x h rectangle centred in src when it fits, else the largest one of
// its proportions.
void FitSizeInRect(const Rect& src, int32_t w, int32_t h, Rect* out);
