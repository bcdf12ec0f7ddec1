#include "platform/region_wrappers.h"

host::Region NewEmptyRegion() { return host::Region(); }

host::Region& ResetRectRegion(host::Region* region, const Rect& r) {
    *region = host::Region::fromRect(r);
    return *region;
}

host::RegionKind CopyRegion(const host::Region& source, host::Region* destination) {
    return destination->combine(source, source, host::RegionCombine::Copy);
}

host::RegionKind UnionRegions(const host::Region& a, const host::Region& b, host::Region* destination) {
    return destination->combine(a, b, host::RegionCombine::Or);
}

host::RegionKind XorRegions(const host::Region& a, const host::Region& b, host::Region* destination) {
    return destination->combine(a, b, host::RegionCombine::Xor);
}

bool PaintRegion(host::DrawContext& dc, const host::Region& region) {
    dc.paintRegion(region);
    return true;
}

host::RegionKind ClipToRect(host::DrawContext& dc, const Rect* r) {
    if (!r)
        return dc.selectClipRegion(nullptr);
    host::Region clip = host::Region::fromRect(*r);
    return dc.selectClipRegion(&clip);
}

int32_t FillEllipseRegion(host::DrawContext& dc, const host::Brush& brush, int32_t left, int32_t top,
                          int32_t right, int32_t bottom) {
    dc.fillRegion(host::Region::ellipse(left, top, right, bottom), brush);
    return 1;
}
