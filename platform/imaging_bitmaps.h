#pragma once
// The picture routines built on the imaging calls: stored JPEG data in and
// out of imaging bitmaps, DIB handles in and out of them, painting a DIB
// through them, rotating and scaling DIBs. Every routine releases what it
// takes on every path; results are 0 for success and 1 for failure.
#include "host/draw_context.h"
#include "host/imaging.h"
#include "platform/dib_handle.h"
#include "platform/mem_handle.h"
#include "platform/picture_kind.h"

#include <cstdint>

// The bitmap as a JPEG file image at quality 50 and 24 bits per pixel in a
// new handle, kind 'JPEG'; null and kind 0 on failure.
MemHandle LeadBitmapToJpegBits(const host::ImageBitmap& bitmap, PictureKind* kind);
// Drops the bitmap's picture, then decodes the file image in the handle
// into it; on failure the bitmap is left empty.
int32_t LoadLeadBitmapFromBits(MemHandle fileImage, host::ImageBitmap* bitmap);
// The DIB into the bitmap; with `release` the DIB is freed afterwards (on
// failure too).
int32_t DibToLeadBitmap(host::ImageBitmap* bitmap, DibHandle dib, uint8_t release);
// The bitmap's picture into the DIB handle (emptied first), colour table
// included; with `release` the bitmap's picture is dropped.
int32_t LeadBitmapToDib(DibHandle dib, host::ImageBitmap* bitmap, uint8_t release);
// Paints the DIB stretched into the rectangle with the blit code.
int32_t DrawDibViaLead(host::DrawContext& dc, DibHandle dib, const Rect* rect, uint32_t rop);
// The source turned clockwise by whole degrees into the destination, which
// grows to hold it; the uncovered corners take the fill colour. With
// `release` the source DIB is freed. On failure the destination is empty.
int32_t RotateDib(DibHandle destination, DibHandle source, int32_t angle, ColorRef fill, uint8_t release);
// RotateDib in place; the handle is unchanged on failure.
int32_t RotateDibInPlace(DibHandle dib, int32_t angle, ColorRef fill);
// A part of what RotateDibInPlace makes of a picture of which the DIB holds
// only the piece at `pieceOrigin`: the DIB becomes that part of the turned
// picture, pixel for pixel, when the piece holds what `turned.sourceOf(part)`
// names. The handle is unchanged on failure.
int32_t RotateDibPartInPlace(DibHandle dib, const Point& pieceOrigin, const host::TurnedPicture& turned,
                             ColorRef fill, const QRect& part);
// A part of what ScaleDib, to the size of the picture that `turned` turns
// (when `resize` is set), and then RotateDib make of the source, pixel for
// pixel, into the destination (emptied first); the turned picture is not
// made whole. One laid on the page is stretched from the source's own
// pixels as it is turned, whatever `resize`. 1, the destination empty, on
// failure.
int32_t TurnDibPart(DibHandle destination, DibHandle source, bool resize, const host::TurnedPicture& turned,
                    ColorRef fill, const QRect& part);
// The source resized to the inclusive target rectangle's size (right -
// left + 1 by bottom - top + 1) at its own depth.
int32_t ScaleDib(DibHandle destination, const Rect& target, DibHandle source, uint8_t release);
