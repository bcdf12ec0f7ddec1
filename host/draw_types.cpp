/*
 * Builds brushes and compares brushes and fonts by value. A hatched or pattern brush carries a
 * tile of one byte per pixel, which isFore reads as if it repeated without end in both directions.
 * Hatches and eight-row patterns go through one conversion that differs only in which bit value
 * counts as foreground; bitmaps are split by brightness instead. Copies of a brush share its tile.
 */
#include "host/draw_types.h"

#include <QColor>
#include <QImage>
#include <cstring>

namespace host {

bool PatternBits::isFore(int32_t x, int32_t y) const {
    if (width <= 0 || height <= 0)
        return false;
    int32_t px = x % width;
    int32_t py = y % height;
    // The remainder keeps the sign of x, so left of the origin it must be moved back into the
    // tile: with width 8, x = -3 gives -3, then 5.
    if (px < 0)
        px += width;
    if (py < 0)
        py += height;
    return fore[size_t(py) * size_t(width) + size_t(px)] != 0;
}

Brush Brush::solid(ColorRef color) {
    Brush b;
    b.style = BrushStyle::Solid;
    // Dropping the top byte lets colours that differ only there compare equal.
    b.color = color & 0xFFFFFF;
    return b;
}

Brush Brush::hollow() {
    Brush b;
    b.style = BrushStyle::Hollow;
    // A fixed colour makes all brushes built here equal, since operator== compares colour for
    // every style.
    b.color = 0;
    return b;
}

namespace {
// One row per byte, bit 7 leftmost; set bits are the hatch lines.
constexpr uint8_t kHatchRows[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal: top left to bottom right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

std::shared_ptr<const PatternBits> BitsFromRows(const uint8_t rows[8], bool setIsFore) {
    auto bits = std::make_shared<PatternBits>();
    bits->width = 8;
    bits->height = 8;
    bits->fore.resize(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Bit 7 is x = 0: for row 0x08 only x = 4 gives a set bit, as 7 - 4 = 3.
            bool set = (rows[y] >> (7 - x)) & 1;
            bits->fore[size_t(y * 8 + x)] = uint8_t(set == setIsFore);
        }
    return bits;
}
}  // namespace

Brush Brush::hatched(HatchStyle style, ColorRef color) {
    Brush b;
    b.style = BrushStyle::Hatched;
    b.color = color & 0xFFFFFF;
    int index = int(style);
    // An unknown style becomes horizontal, which keeps the table index in range and the stored
    // hatch in step with its tile.
    if (index < 0 || index > 5)
        index = 0;
    b.hatch = HatchStyle(index);
    b.pattern = BitsFromRows(kHatchRows[index], true);
    return b;
}

Brush Brush::monoPattern(const QImage& bitmap) {
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0)
        return hollow();
    auto bits = std::make_shared<PatternBits>();
    bits->width = bitmap.width();
    bits->height = bitmap.height();
    bits->fore.resize(size_t(bits->width) * size_t(bits->height));
    for (int y = 0; y < bits->height; ++y)
        for (int x = 0; x < bits->width; ++x)
            bits->fore[size_t(y) * size_t(bits->width) + size_t(x)] =
                uint8_t(qGray(bitmap.pixel(x, y)) < 128);
    Brush b;
    b.style = BrushStyle::Pattern;
    b.color = 0;
    b.pattern = std::move(bits);
    return b;
}

Brush Brush::monoPattern8x8(const uint8_t rows[8]) {
    Brush b;
    b.style = BrushStyle::Pattern;
    b.color = 0;
    b.pattern = BitsFromRows(rows, false);
    return b;
}

bool operator==(const Brush& a, const Brush& b) {
    if (a.style != b.style || a.color != b.color)
        return false;
    // The tile follows from the hatch, so it needs no comparing.
    if (a.style == BrushStyle::Hatched)
        return a.hatch == b.hatch;
    if (a.style != BrushStyle::Pattern)
        return true;
    // Copies share a tile, which spares comparing the pixels; separately built tiles are compared
    // by content below.
    if (a.pattern == b.pattern)
        return true;
    if (!a.pattern || !b.pattern)
        return false;
    return a.pattern->width == b.pattern->width && a.pattern->height == b.pattern->height &&
           a.pattern->fore == b.pattern->fore;
}

bool operator==(const FontSpec& a, const FontSpec& b) {
    // Bytes after the face's terminator don't count, and a face filling the whole array is not
    // read past its end.
    return a.height == b.height && a.width == b.width && a.escapement == b.escapement &&
           a.orientation == b.orientation && a.weight == b.weight && a.italic == b.italic &&
           a.underline == b.underline && a.strikeOut == b.strikeOut && a.charset == b.charset &&
           a.outPrecision == b.outPrecision && a.clipPrecision == b.clipPrecision && a.quality == b.quality &&
           a.pitchAndFamily == b.pitchAndFamily && std::strncmp(a.face, b.face, sizeof a.face) == 0;
}

}  // namespace host
