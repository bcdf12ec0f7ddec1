#include "editor/sheet_geometry.h"

#include "editor/label_type.h"
#include "editor/units.h"
#include "platform/rect_utils.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace {

double PointsPerTypeUnit(const CLabelType& type) {
    const UnitInfo* unit = FindUnitInfo(type.unit);
    return unit ? double(unit->pointsPerUnit) / double(kUnitTable[UnitPoints].pointsPerUnit) : 1.0;
}

// One side of the extent: the label with the pasteboard on both sides.
double SpreadExtent(int32_t size, int32_t percent) {
    return std::trunc(size + 2 * 0.01 * double(int64_t(percent) * size));
}

bool FitsInt16(double v) { return v >= INT16_MIN && v <= INT16_MAX; }

// A spread too large for its fields is held at their ends; stored documents
// that need one are refused before they get here.
int16_t HeldInt16(double v) { return int16_t(std::clamp(v, double(INT16_MIN), double(INT16_MAX))); }

// The pasteboard percentage, lowered as far as needed for the extent
// (extra: a second page beside the first) to stay within 16 bits.
int32_t FittingPercent(int32_t size, int32_t percent, int32_t extra) {
    if (percent <= 0 || size <= 0 || SpreadExtent(size, percent) + extra <= 32767)
        return percent;
    // A damaged document can hold any percentage: start just above the
    // answer instead of counting down from there.
    const double room = (32768.0 - extra - size) / (0.02 * size);
    int32_t fitting = room < 0 ? 0 : int32_t(std::min(double(percent), std::floor(room) + 1));
    while (fitting > 0 && SpreadExtent(size, fitting) + extra > 32767)
        --fitting;
    return fitting;
}

}  // namespace

void ApplyLabelTypeGeometry(const CLabelType& type, ViewBlock* block) {
    const double f = PointsPerTypeUnit(type);
    auto points = [f](double value) { return int16_t(std::trunc(f * value)); };
    block->labelHeight = points(type.height);
    block->labelWidth = points(type.width);
    block->leftMargin = points(type.leftMargin);
    block->topMargin = points(type.topMargin);
    block->verticalGap = points(type.verticalGap);
    block->horizontalGap = points(type.horizontalGap);
    block->firstPageNumber = 1;
    block->initialPageCount = 1;
    std::fill(std::begin(block->flags), std::end(block->flags), 0);
    block->words[0] = block->words[1] = 0;
    block->bytes[0] = block->bytes[1] = 0;
    block->horizontalRulerUnit = 0;
    block->across = int16_t(type.across);
    block->down = int16_t(type.down);
    FormatLabelTypeName(type, block->sheetName, sizeof block->sheetName);
}

void LayoutSpreadGeometry(ViewBlock* block, int32_t widthPercent, int32_t heightPercent) {
    const int32_t w = block->labelWidth;
    const int32_t h = block->labelHeight;
    const bool facing = block->FacingPages();
    widthPercent = FittingPercent(w, widthPercent, facing ? w : 0);
    heightPercent = FittingPercent(h, heightPercent, 0);
    const int32_t extentWidth = HeldInt16(SpreadExtent(w, widthPercent));
    block->extentHeight = HeldInt16(SpreadExtent(h, heightPercent));
    block->pageLeft = (extentWidth - w) >> 1;
    block->pageTop = (block->extentHeight - h) >> 1;
    block->extentWidth = HeldInt16(facing ? double(extentWidth) + w : double(extentWidth));
    block->pageRects[0] = Rect{block->pageLeft, block->pageTop, block->pageLeft + w, block->pageTop + h};
    block->pageRects[1] = block->pageRects[0];
    MoveRect(&block->pageRects[1], w, 0);
}

bool SpreadGeometryFits(const ViewBlock& block, int32_t widthPercent, int32_t heightPercent) {
    // The pasteboard gives way first, as the layout does.
    const int32_t w = block.labelWidth;
    widthPercent = FittingPercent(w, widthPercent, block.FacingPages() ? w : 0);
    heightPercent = FittingPercent(block.labelHeight, heightPercent, 0);
    const double width = SpreadExtent(w, widthPercent) + (block.FacingPages() ? w : 0);
    return FitsInt16(width) && FitsInt16(SpreadExtent(block.labelWidth, widthPercent)) &&
           FitsInt16(SpreadExtent(block.labelHeight, heightPercent));
}

double CornerRadiusPoints(const CLabelType& type) { return PointsPerTypeUnit(type) * type.cornerRadius; }

int32_t CornerEllipsePoints(const CLabelType& type) {
    const double r = CornerRadiusPoints(type);
    if (r == 0)
        return 0;
    return int32_t(std::trunc(r)) * 2;
}
