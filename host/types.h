#pragma once
// Plain geometry and colour values shared by every layer. Coordinates are
// 32-bit integers; a rectangle excludes its right and bottom edge.
#include <cstdint>

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// 0x00BBGGRR, the stored colour form of documents.
using ColorRef = uint32_t;

constexpr ColorRef MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}
constexpr uint8_t ColorRed(ColorRef c) { return uint8_t(c & 0xFF); }
constexpr uint8_t ColorGreen(ColorRef c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t ColorBlue(ColorRef c) { return uint8_t((c >> 16) & 0xFF); }
// 0x00RRGGBB, the order of the toolkit's pixels.
constexpr uint32_t ColorRgb(ColorRef c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
