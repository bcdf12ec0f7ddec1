#pragma once
// Thin wrappers over regions and clipping used across the drawing code.
// Regions are values: nothing needs deleting.
#include "host/draw_context.h"
#include "host/region.h"

#include <cstdint>

host::Region NewEmptyRegion();
// Replaces the region in the variable by a rectangle and returns it.
host::Region& ResetRectRegion(host::Region* region, const Rect& r);
host::RegionKind CopyRegion(const host::Region& source, host::Region* destination);
host::RegionKind UnionRegions(const host::Region& a, const host::Region& b, host::Region* destination);
host::RegionKind XorRegions(const host::Region& a, const host::Region& b, host::Region* destination);
// Paints with the current brush.
bool PaintRegion(host::DrawContext& dc, const host::Region& region);
// A rectangular clip region in device units, or none for null.
host::RegionKind ClipToRect(host::DrawContext& dc, const Rect* r);
// Fills the ellipse of the box with the brush; 1, or 0 when nothing could be made.
int32_t FillEllipseRegion(host::DrawContext& dc, const host::Brush& brush, int32_t left, int32_t top,
                          int32_t right, int32_t bottom);
