#pragma once
// Text runaround: the contour block of a text frame and the search for the
// free span of a line band. A contour block holds int16 n, two spare bytes
// and n points (int32 x, int32 y); consecutive pairs are edges, the edges
// of one frame's contour follow each other and a contour ends with the edge
// that returns to its first point. Coordinates are document points in the
// text frame's unrotated coordinates.
#include "host/types.h"
#include "platform/mem_handle.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t kWrapMaxPoints = 600;
// The crossing list, with the band's two ends included.
constexpr int32_t kWrapCrossings = 600;

// A new block for the points; none when there are none or memory fails.
MemHandle NewWrapOutlineBlock(const std::vector<Point>& points);
// The points of a block; false, with none, when its count does not fit
// its size or passes the limit.
bool ReadWrapOutlineBlock(MemHandle block, std::vector<Point>* points);

// A horizontal band of a line: from left to right at y (the band's lower
// edge, the line's baseline once its characters are measured).
struct TextBand {
    int32_t left = 0;
    int32_t y = 0;
    int32_t right = 0;
};

struct TextSpan {
    int32_t left = 0;
    int32_t right = 0;
    int32_t Width() const { return right - left; }
};

// The span search with its scratch lists, which are reused by every call.
class CSpanFinder {
public:
    // The widest span of the band that no contour covers, the leftmost of
    // equal ones; the band moves down in steps of max(height, 6) / 2 while
    // none has width and y + 1 is above the bottom, which then lays the
    // span at L with no width.
    TextSpan FindFreeSpan(const std::vector<Point>& outline, int32_t height, TextBand* band, int32_t bottom);

    // The crossings of the last search, ends included (for tests).
    int32_t CrossingCount() const { return count_; }

private:
    struct Crossing {
        int32_t x;
        int32_t y;
        int16_t direction;  // -1 an upward edge, +1 a downward one
    };

    bool Search(const std::vector<Point>& outline, int32_t height, const TextBand& band, TextSpan* span);
    void Add(const Crossing& c, int16_t* lastDirection);

    std::array<Crossing, kWrapCrossings> list_{};
    int32_t count_ = 0;
};
