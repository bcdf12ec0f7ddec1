/*
 * Turns a frame's runaround contour into a compact memory block and back, and finds where a line
 * of text fits beside the contours. The search collects the places where contour edges meet the
 * line's band, sorts them from left to right and keeps a running sum over their directions to tell
 * free stretches from covered ones. When a band has no free width, it moves down and the search
 * starts afresh. The crossing list and its count belong to the finder and are overwritten by each
 * search.
 */
#include "text/wrap_outline.h"

#include "platform/little_endian.h"

#include <algorithm>

namespace {

constexpr int32_t kBlockHead = 4;
constexpr int32_t kPointSize = 8;

int32_t RoundHalfUp(double v) { return int32_t(v + 0.5); }

}  // namespace

// Points past kWrapMaxPoints are dropped without notice. Three points take 3 * 8 + 4 = 28 bytes;
// the cleared allocation leaves the two spare bytes after the count at zero.
MemHandle NewWrapOutlineBlock(const std::vector<Point>& points) {
    const auto n = int32_t(std::min<size_t>(points.size(), kWrapMaxPoints));
    if (n == 0)
        return nullptr;
    MemHandle block = MemHandleNewClear(uint32_t(n * kPointSize + kBlockHead));
    if (!block)
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(block->data);
    PutLE16(bytes, uint16_t(n));
    for (int32_t i = 0; i < n; ++i) {
        PutLE32(bytes + kBlockHead + i * kPointSize, uint32_t(points[size_t(i)].x));
        PutLE32(bytes + kBlockHead + i * kPointSize + 4, uint32_t(points[size_t(i)].y));
    }
    return block;
}

// A null block counts as an empty outline and succeeds. The block may be larger than its count
// needs, but not smaller.
bool ReadWrapOutlineBlock(MemHandle block, std::vector<Point>* points) {
    points->clear();
    if (!block)
        return true;
    const uint32_t size = MemHandleSize(block);
    if (size < uint32_t(kBlockHead))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(block->data);
    const auto n = int16_t(GetLE16(bytes));
    if (n < 0 || n > kWrapMaxPoints || uint32_t(n) * kPointSize + kBlockHead > size)
        return false;
    for (int32_t i = 0; i < n; ++i)
        points->push_back(Point{int32_t(GetLE32(bytes + kBlockHead + i * kPointSize)),
                                int32_t(GetLE32(bytes + kBlockHead + i * kPointSize + 4))});
    return true;
}

// The band is the caller's own, so its y afterwards tells where the span was found. A height of 20
// moves it by 10, a height of 2 by 3.
TextSpan CSpanFinder::FindFreeSpan(const std::vector<Point>& outline, int32_t height, TextBand* band,
                                   int32_t bottom) {
    TextSpan span;
    while (!Search(outline, height, *band, &span) && band->y + 1 < bottom)
        band->y += std::max(height, 6) / 2;
    return span;
}

// Within a contour, neighbouring crossings of the same direction merge into one: of an upward run
// the last stays, of a downward run the first.
void CSpanFinder::Add(const Crossing& c, int16_t* lastDirection) {
    // Slot 0 and the slot after the last crossing take the band's ends.
    if (*lastDirection == c.direction && count_ > 0) {
        Crossing& previous = list_[size_t(count_)];
        if (previous.x == c.x && previous.y == c.y)
            return;
        if (c.direction == -1)
            previous = c;
        return;
    }
    // Stops at 598 crossings, so that slots 0 and 599 remain for the band's ends.
    if (count_ >= kWrapCrossings - 2)
        return;
    list_[size_t(++count_)] = c;
    *lastDirection = c.direction;
}

bool CSpanFinder::Search(const std::vector<Point>& outline, int32_t height, const TextBand& band,
                         TextSpan* span) {
    const int32_t y = band.y;
    const int32_t left = band.left;
    const int32_t right = band.right;
    // The strip is the height of the line that an edge can disturb above y: 11 for a height of 12,
    // and at least 1.
    const int64_t strip = height > 2 ? height - 1 : 1;
    count_ = 0;
    int16_t lastDirection = 0;
    int32_t contourFirst = 0;
    bool contourStart = true;
    Point first;
    for (size_t e = 0; e + 1 < outline.size(); e += 2) {
        const Point p1 = outline[e];
        const Point p2 = outline[e + 1];
        if (contourStart) {
            // Resetting the direction keeps a contour's first crossing from merging with the
            // previous contour's last, and contourFirst limits the parity check to this contour's
            // own crossings.
            first = p1;
            lastDirection = 0;
            contourFirst = count_;
            contourStart = false;
        }
        double y1 = p1.y;
        double y2 = p2.y;
        const int64_t a1 = int64_t(y) - p1.y;  // how far the ends lie above the band's line
        const int64_t a2 = int64_t(y) - p2.y;
        // Edges wholly above the strip, wholly below the line or horizontal are out, so y2 - y1 is
        // never zero in the division below.
        bool hit = !((a1 > strip && a2 > strip) || (a1 < 0 && a2 < 0) || p1.y == p2.y);
        const bool toRight = p2.x > p1.x;
        if (hit) {
            const double down = double(std::min(std::max(a1, a2), strip));
            // An edge not running right is lowered so that it is measured at the strip's top, or
            // at its own upper end if that is lower. With y 100 and strip 11, the edge (50,95) to
            // (40,90) moves down 10 and crosses at x 40.
            if (a1 >= 0 && a2 >= 0 && !toRight) {
                y1 += down;
                y2 += down;
            }
            if (toRight && a1 == 0 && a2 > 0)
                hit = false;
            const bool differentSides = (a1 > 0 && a2 < 0) || (a1 < 0 && a2 > 0);
            if (differentSides && !toRight) {
                y1 += down;
                y2 += down;
            } else if (!differentSides && p2.x < p1.x && a1 == 0 && a2 < 0) {
                hit = false;
            }
        }
        if (hit) {
            const auto direction = int16_t(p1.y > p2.y ? -1 : 1);
            const double x = p1.x == p2.x ? double(p1.x) : p1.x + (y - y1) * (p2.x - p1.x) / (y2 - y1);
            double cy = y;
            if (left == right && p1.x != p2.x)
                cy = y1 + double(left - p1.x) * (y2 - y1) / double(p2.x - p1.x);
            const bool within = y >= std::min(y1, y2) && y <= std::max(y1, y2);
            // Crossings outside the band are clamped to its ends rather than dropped, so the
            // running sum still counts a contour that begins left of the band.
            if (x > right) {
                if (within)
                    Add(Crossing{right, y, direction}, &lastDirection);
            } else if (x < left) {
                Add(Crossing{left, y, direction}, &lastDirection);
            } else if (within) {
                Add(Crossing{RoundHalfUp(x), RoundHalfUp(cy), direction}, &lastDirection);
            }
        }
        if (p2 == first) {
            // A contour that crossed the band an odd number of times lost
            // one crossing to the rules above: its last one goes.
            if ((count_ - contourFirst) % 2 != 0)
                --count_;
            contourStart = true;
        }
    }
    std::stable_sort(list_.begin() + 1, list_.begin() + 1 + count_,
                     [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
    list_[0] = Crossing{left, y, -1};
    list_[size_t(count_ + 1)] = Crossing{right, y, 1};
    count_ += 2;

    int32_t sum = 0;
    int32_t bestWidth = 0;
    *span = TextSpan{left, left};
    for (int32_t i = 0; i + 1 < count_; ++i) {
        // The left end brings the sum to 1, which means free; a downward edge lowers it and an
        // upward one restores it, so overlapping contours must all end first. In a band from 0 to
        // 100 with a downward crossing at 30 and an upward one at 60, the free widths are 30 and
        // 40, and 60 to 100 wins.
        sum += list_[size_t(i)].direction == -1 ? 1 : -1;
        if (sum != 1)
            continue;
        const int32_t width = list_[size_t(i + 1)].x - list_[size_t(i)].x;
        if (width > bestWidth) {
            bestWidth = width;
            *span = TextSpan{list_[size_t(i)].x, list_[size_t(i + 1)].x};
        }
    }
    return bestWidth > 0;
}
