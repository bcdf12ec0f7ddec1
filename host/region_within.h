#pragma once
// Filled figures for drawing now: only what lies within the device box the
// drawing can still reach (its surface, or the clip on it) is scan
// converted, since that costs what a figure spans.
#include "host/region.h"

#include <vector>

namespace host {

// A cut moves the edges it shortens by up to half a unit (the cut points
// are rounded), which can move pixels all along them: figures and lines
// reaching no further than this past the caller's box are drawn whole.
constexpr double kUncutReach = 4096;

// Region::polygons, with the figures cut to the box (and a small margin
// that keeps the cut edges outside its pixels) first.
Region PolygonsWithin(const std::vector<std::vector<Point>>& figures, FillMode mode, const Rect& reach);
// The same pixels without the outline, for drawing that only a surface of
// pixels will see.
QRegion PolygonPixelsWithin(const std::vector<std::vector<Point>>& figures, FillMode mode, const Rect& reach);
// True when figures within `bounds` are converted whole for the box, so
// their pixels do not depend on it.
bool ConvertedWhole(const Rect& bounds, const Rect& reach);

}  // namespace host
