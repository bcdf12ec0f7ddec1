#include "platform/dib_outline.h"

#include "platform/little_endian.h"

#include <algorithm>
#include <vector>

int16_t OutlineCount(const uint8_t* outline) { return int16_t(GetLE16(outline)); }

Point OutlinePoint(const uint8_t* outline, int32_t index) {
    const uint8_t* p = outline + 2 + 8 * index;
    return Point{int32_t(GetLE32(p)), int32_t(GetLE32(p + 4))};
}

void TraceDibOutline(DibHandle dib, uint8_t* outline, int32_t maxPoints, const Rect* area,
                     ColorRef background) {
    if (IsBadDibHandle(dib) || !outline || maxPoints < 5)
        return;
    const int32_t width = DibWidth(dib);
    const int32_t height = DibHeight(dib);
    int32_t left = 0, top = 0, right = width - 1, bottom = height - 1;
    if (area) {
        left = std::clamp(area->left, 0, width - 1);
        right = std::clamp(area->right, 0, width - 1);
        top = std::clamp(area->top, 0, height - 1);
        bottom = std::clamp(area->bottom, 0, height - 1);
    }
    background &= 0xFFFFFF;
    auto ink = [&](int32_t x, int32_t y) { return GetDibPixelColor(dib, x, y) != background; };
    auto rowHasInk = [&](int32_t y) {
        for (int32_t x = left; x <= right; ++x)
            if (ink(x, y))
                return true;
        return false;
    };
    int32_t first = top;
    while (first <= bottom && !rowHasInk(first))
        ++first;
    if (first > bottom)
        return;
    int32_t last = bottom;
    while (last > first && !rowHasInk(last))
        --last;

    const double step = std::max(1.0, double(height) / ((maxPoints - 1) / 2 - 1));
    std::vector<Point> lefts, rights;
    const size_t rowsAllowed = size_t((maxPoints - 1) / 2);
    auto sample = [&](int32_t y) {
        int32_t a = left;
        while (a <= right && !ink(a, y))
            ++a;
        if (a > right)
            return;
        int32_t b = right;
        while (!ink(b, y))
            --b;
        lefts.push_back(Point{a, y});
        rights.push_back(Point{b, y});
    };
    for (double y = first; lefts.size() < rowsAllowed;) {
        sample(int32_t(y));
        if (int32_t(y) >= last)
            break;
        y += step;
        if (y > last)
            y = last;
    }
    std::vector<Point> polygon(lefts);
    polygon.insert(polygon.end(), rights.rbegin(), rights.rend());
    polygon.push_back(polygon.front());
    PutLE16(outline, uint16_t(polygon.size()));
    for (size_t i = 0; i < polygon.size(); ++i) {
        PutLE32(outline + 2 + 8 * i, uint32_t(polygon[i].x));
        PutLE32(outline + 6 + 8 * i, uint32_t(polygon[i].y));
    }
}
