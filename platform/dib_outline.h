#pragma once
// The outline of what a picture shows, for text to run around it.
#include "host/types.h"
#include "platform/dib_handle.h"

#include <cstdint>

// Bytes of an outline of n points: int16 count, then the points as int32
// x, int32 y from the third byte on.
constexpr int32_t OutlineBytes(int32_t points) { return 2 + 8 * points; }
int16_t OutlineCount(const uint8_t* outline);
Point OutlinePoint(const uint8_t* outline, int32_t index);

// A closed polygon around the pixels unlike the background (palette
// entries compared as colours), in DIB pixels with y from the top: the
// left ends of sampled rows from the top down, the right ends from the
// bottom up, and the first point again. Rows are sampled every height /
// ((maxPoints - 1) / 2 - 1) rows (at least one), the last row always. The
// area is the rectangle clamped into the DIB (inclusive), or the whole
// DIB. Without such pixels, or with fewer than 5 points allowed, the
// output is left as it was; no more than maxPoints points are written.
void TraceDibOutline(DibHandle dib, uint8_t* outline, int32_t maxPoints, const Rect* area,
                     ColorRef background);
