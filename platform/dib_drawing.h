#pragma once
// Drawing DIB handles into a context: stretched, through a transparency
// mask, and the mask itself. Screens, printers and bitmaps here are
// truecolour, so palettes are never selected; the palette a DIB would have
// is still available for callers that show it.
#include "host/draw_context.h"
#include "platform/dib_handle.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <vector>

// The DIB as a picture (Format_Mono or Format_Indexed8 up to 8 bits, else
// Format_RGB32); null for an invalid handle.
QImage DibHandleToImage(DibHandle dib);
// Frees the handle's DIB and stores the picture at the given depth; 0, or
// 1 when it cannot be stored.
int32_t ImageToDibHandle(const QImage& image, int32_t bitsPerPixel, DibHandle dib);

// The colour table of a 1, 4 or 8-bit DIB (2, 16 or 256 colours); empty
// for other depths.
std::vector<ColorRef> MakeDibPalette(DibHandle dib);

// The whole DIB stretched into the rectangle taken as inclusive (width
// right - left + 1) with the blit code. Nothing for an invalid handle.
void StretchDibToRect(host::DrawContext& dc, DibHandle dib, const Rect& rect, uint32_t rop, bool palette);
// With `masked`, the mask goes in with the merge-paint code and then the
// image with the and code, so the mask's white pixels leave the page as it
// was; without, the image alone is copied. Invalid handles are skipped.
void DrawDibMasked(host::DrawContext& dc, DibHandle image, DibHandle mask, const Rect& rect, bool masked);
// For a DIB that holds only `part` of a picture of the size `whole`: the
// picture stretched whole into the inclusive rectangle, each pixel the
// picture's pixel under its centre, so what the part holds lands where it
// lies in the whole. An empty `whole` means the DIB is the whole picture,
// stretched as StretchDibToRect does.
void StretchDibPartToRect(host::DrawContext& dc, DibHandle dib, const Rect& rect, const QRect& part,
                          const QSize& whole, uint32_t rop);
// The part of a picture of the size `whole` that StretchDibPartToRect,
// stretching it into the inclusive rectangle, shows within the box seen (a
// clip box), with a pixel more on every side; empty when none of it shows.
QRect SeenDibPart(const Rect& rect, const QSize& whole, const Rect& seen);
// DrawDibMasked, masked, for such parts of a picture and of its mask.
void DrawDibPartMasked(host::DrawContext& dc, DibHandle image, DibHandle mask, const Rect& rect,
                       const QRect& part, const QSize& whole);
// A 1-bit mask of the image's size, table white (0) and black (1): white
// where the image shows the key colour. 0, or 1 when it cannot be made.
int32_t MakeDibMask(DibHandle image, DibHandle mask, ColorRef key);
// Every device counts as truecolour: 0 with 0xFFFFFF.
int32_t GetDeviceColorCount(host::DrawContext& dc, int32_t* count);
