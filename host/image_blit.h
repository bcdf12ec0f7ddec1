#pragma once
// Stretching a picture into a context without ever making a scaled copy
// larger than what can show: the source rectangle is cut to the picture,
// and a destination far larger than the context's clip box is sampled only
// where it is visible.
#include "host/draw_context.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace host {

// As DrawContext::stretchImage: the source part (top-down pixels; a
// negative width or height mirrors) into the logical rectangle x, y, w, h.
bool StretchImageVisible(DrawContext& dc, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& image,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop);
// The same, always sampled where visible: each destination pixel shows the
// source pixel under its centre, so drawing any part of a picture whose
// source rectangle reaches past it gives the pixels the whole would give.
bool StretchImageSampled(DrawContext& dc, int32_t x, int32_t y, int32_t w, int32_t h, const QImage& image,
                         int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop);
// The part of a source of the size that StretchImageSampled, stretching it
// whole into the logical rectangle x, y, w, h (positive sizes), shows within
// the box seen (a clip box: right and bottom outside), with a pixel more on
// every side; empty when none of it shows.
QRect SampledSourcePart(int32_t x, int32_t y, int32_t w, int32_t h, const QSize& source, const Rect& seen);

}  // namespace host
