#pragma once
// What a recording drawing context keeps: every drawing call with its
// arguments in logical units as they were passed, and the state that
// decided how it would look. Paths are recorded call by call (marked as
// inside the path bracket), followed by the call that uses them.
#include "host/draw_types.h"
#include "host/region.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DrawCall {
    std::string op;  // "LineTo", "Polygon", "PaintRegion", "TextOut", ...
    std::vector<Point> points;
    std::vector<int32_t> values;
    std::string text;              // text output, Windows-1252
    std::optional<Region> region;  // region operations and filled paths
    bool inPath = false;
    MixMode mix = MixMode::CopyPen;
    Pen pen;
    Brush brush;
    ColorRef textColor = 0;
    ColorRef bkColor = 0;
    BkMode bkMode = BkMode::Opaque;
    FontSpec font;
};

struct DrawRecording {
    std::vector<DrawCall> calls;
    std::vector<uint8_t> passThroughBytes;
    // A device that takes raw bytes (as a PostScript printer does).
    bool takesPassThrough = true;

    std::vector<const DrawCall*> named(std::string_view op) const;
    size_t count(std::string_view op) const { return named(op).size(); }
    void clear() {
        calls.clear();
        passThroughBytes.clear();
    }
};

}  // namespace host
