#include "platform/dib_drawing.h"
#include "platform/dib_outline.h"
#include "platform/offscreen_dib.h"

#include "host/draw_recording.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

struct Dib {
    DibHandle h = NewDibHandle();
    ~Dib() { FreeDibHandle(&h); }
};

QImage Page(int w, int h, QRgb fill = kWhite) {
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(fill);
    return page;
}

// A 24-bit DIB, white, with a black rectangle (inclusive) drawn in it.
void Picture(DibHandle dib, int w, int h, Rect black) {
    ASSERT_EQ(AllocDib(dib, w, h, 24), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = x >= black.left && x <= black.right && y >= black.top && y <= black.bottom;
            SetDibPixelValue(dib, x, y, in ? 0 : 0xFFFFFF);
        }
}

std::vector<Point> Outline(const std::vector<uint8_t>& bytes) {
    std::vector<Point> points;
    for (int i = 0; i < OutlineCount(bytes.data()); ++i)
        points.push_back(OutlinePoint(bytes.data(), i));
    return points;
}

}  // namespace

TEST(DibDrawing, StretchTakesTheRectangleInclusively) {
    Dib dib;
    Picture(dib.h, 2, 2, Rect{0, 0, 0, 0});
    QImage page = Page(20, 20);
    host::DrawContext dc(page);
    StretchDibToRect(dc, dib.h, Rect{2, 2, 11, 11}, host::blit::Copy, true);
    EXPECT_EQ(page.pixel(2, 2), 0xFF000000);
    EXPECT_EQ(page.pixel(6, 6), 0xFF000000);
    EXPECT_EQ(page.pixel(7, 7), kWhite);
    EXPECT_EQ(page.pixel(11, 11), kWhite);
    page.setPixel(11, 11, 0xFF123456);
    StretchDibToRect(dc, dib.h, Rect{2, 2, 11, 11}, host::blit::Copy, false);
    EXPECT_EQ(page.pixel(11, 11), kWhite);  // the right and bottom edge are covered
    EXPECT_EQ(page.pixel(12, 12), kWhite);
    StretchDibToRect(dc, nullptr, Rect{0, 0, 19, 19}, host::blit::Copy, false);
}

TEST(DibDrawing, MaskLetsTheKeyColourShowThrough) {
    Dib image, mask;
    Picture(image.h, 4, 4, Rect{1, 1, 2, 2});
    ASSERT_EQ(MakeDibMask(image.h, mask.h, 0xFFFFFF), 0);
    EXPECT_EQ(DibBitsPerPixel(mask.h), 1);
    EXPECT_EQ(GetDibPixelColor(mask.h, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(GetDibPixelColor(mask.h, 1, 1), 0u);
    QImage page = Page(4, 4, 0xFFFF0000);
    host::DrawContext dc(page);
    DrawDibMasked(dc, image.h, mask.h, Rect{0, 0, 3, 3}, true);
    EXPECT_EQ(page.pixel(0, 0), 0xFFFF0000);  // white was transparent
    EXPECT_EQ(page.pixel(1, 1), 0xFF000000);
    DrawDibMasked(dc, image.h, mask.h, Rect{0, 0, 3, 3}, false);
    EXPECT_EQ(page.pixel(0, 0), kWhite);
    EXPECT_EQ(MakeDibMask(nullptr, mask.h, 0), 1);
}

// The mask is made a row at a time; at every depth each of its pixels is
// what the per-pixel rule gives: white exactly where GetDibPixelColor reads
// the key. Widths that are not a whole number of bytes, tables that hold
// the key twice and a 16-bit colour that only matches after its expansion
// are all in it.
TEST(DibDrawing, MaskPixelsFollowThePerPixelRuleAtEveryDepth) {
    constexpr ColorRef kKey = 0x00F8F8F8;  // the expansion of a 16-bit white
    for (int32_t bits : {1, 4, 8, 16, 24, 32}) {
        SCOPED_TRACE(testing::Message() << bits << " bits");
        Dib image, mask;
        const int32_t w = 37, h = 5;
        ASSERT_EQ(AllocDib(image.h, w, h, bits), 0);
        if (bits <= 8) {
            uint8_t* table = GetDibRecord(image.h)->info + 40;
            for (uint32_t i = 0; i < (1u << bits); ++i) {
                const ColorRef c = i % 3 == 1 ? kKey : MakeColorRef(uint8_t(i), uint8_t(i * 7), 9);
                table[4 * i] = ColorBlue(c);
                table[4 * i + 1] = ColorGreen(c);
                table[4 * i + 2] = ColorRed(c);
            }
        }
        // Every pixel the key or some other value, written as stored.
        uint32_t seed = 7;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                seed = seed * 1103515245u + 12345u;
                const bool key = (seed >> 16) % 3 == 0;
                const auto other = uint8_t(seed >> 24);
                if (bits <= 8) {
                    SetDibPixelValue(image.h, x, y, other);
                    continue;
                }
                uint8_t* p = GetDibRecord(image.h)->bits + DibRowBytes(image.h) * uint32_t(h - 1 - y) +
                             uint32_t(x * bits / 8);
                if (bits == 16) {
                    p[0] = key ? 0xFF : other;  // 0x7FFF: each channel 0xF8
                    p[1] = key ? 0x7F : 0x12;
                } else {
                    p[0] = p[1] = p[2] = key ? 0xF8 : other;
                    if (key && x % 2)
                        p[1] = 0xF9;  // off by one in one channel
                }
            }
        ASSERT_EQ(MakeDibMask(image.h, mask.h, kKey), 0);
        ASSERT_EQ(DibWidth(mask.h), w);
        ASSERT_EQ(DibHeight(mask.h), h);
        int keyed = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const bool key = GetDibPixelColor(image.h, x, y) == kKey;
                keyed += key;
                EXPECT_EQ(GetDibPixel(mask.h, x, y), key ? 0u : 1u) << x << "," << y;
            }
        EXPECT_GT(keyed, 0);
        EXPECT_LT(keyed, w * h);
    }
}

TEST(DibDrawing, PaletteAndDeviceColours) {
    Dib four;
    ASSERT_EQ(AllocDib(four.h, 1, 1, 4), 0);
    GetDibRecord(four.h)->info[40 + 4 * 3 + 1] = 0x80;
    const std::vector<ColorRef> palette = MakeDibPalette(four.h);
    ASSERT_EQ(palette.size(), 16u);
    EXPECT_EQ(palette[3], MakeColorRef(0, 0x80, 0));
    Dib rgb;
    ASSERT_EQ(AllocDib(rgb.h, 1, 1, 24), 0);
    EXPECT_TRUE(MakeDibPalette(rgb.h).empty());
    host::DrawContext dc;
    int32_t count = 0;
    EXPECT_EQ(GetDeviceColorCount(dc, &count), 0);
    EXPECT_EQ(count, 0xFFFFFF);
}

TEST(DibOutline, TracesLeftEndsDownAndRightEndsUp) {
    Dib dib;
    Picture(dib.h, 20, 20, Rect{5, 2, 14, 17});
    std::vector<uint8_t> out(size_t(OutlineBytes(23)), 0);
    TraceDibOutline(dib.h, out.data(), 23, nullptr, 0xFFFFFF);
    const std::vector<Point> pts = Outline(out);
    // Rows every 2 (20 / 10) from 2 to 17, the last row always: 9 rows.
    ASSERT_EQ(pts.size(), 2u * 9u + 1u);
    EXPECT_EQ(pts.front(), (Point{5, 2}));
    EXPECT_EQ(pts[1], (Point{5, 4}));
    EXPECT_EQ(pts[8], (Point{5, 17}));
    EXPECT_EQ(pts[9], (Point{14, 17}));
    EXPECT_EQ(pts[17], (Point{14, 2}));
    EXPECT_EQ(pts.back(), pts.front());
}

TEST(DibOutline, EdgeCases) {
    Dib white;
    Picture(white.h, 8, 8, Rect{-1, -1, -1, -1});
    std::vector<uint8_t> out(size_t(OutlineBytes(23)), 0);
    TraceDibOutline(white.h, out.data(), 23, nullptr, 0xFFFFFF);
    EXPECT_EQ(OutlineCount(out.data()), 0);

    Dib tall;
    Picture(tall.h, 4, 100, Rect{0, 0, 3, 99});
    TraceDibOutline(tall.h, out.data(), 23, nullptr, 0xFFFFFF);
    EXPECT_LE(OutlineCount(out.data()), 23);
    EXPECT_EQ(OutlineCount(out.data()), 23);

    // Only the area is looked at, clamped into the picture.
    Dib dib;
    Picture(dib.h, 20, 20, Rect{0, 0, 19, 19});
    const Rect area{10, 10, 50, 50};
    TraceDibOutline(dib.h, out.data(), 23, &area, 0xFFFFFF);
    EXPECT_EQ(OutlinePoint(out.data(), 0), (Point{10, 10}));

    std::vector<uint8_t> untouched(size_t(OutlineBytes(5)), 0xAB);
    TraceDibOutline(dib.h, untouched.data(), 4, nullptr, 0xFFFFFF);
    EXPECT_EQ(untouched[0], 0xAB);
}

TEST(OffscreenDib, RendersInTheCallersCoordinates) {
    QImage screen = Page(10, 10);
    host::DrawContext reference(screen);
    reference.setTextColor(0x123456);
    COffscreenDib off(reference);
    Rect covered;
    ASSERT_EQ(off.Begin(100, 50, 109, 54, 0x00FF00, &covered, false), 0);
    EXPECT_EQ(covered, (Rect{100, 50, 109, 54}));
    ASSERT_NE(off.dc(), nullptr);
    EXPECT_EQ(off.dc()->textColor(), 0x123456u);
    off.dc()->fillRect(Rect{100, 50, 102, 52}, host::Brush::solid(0x0000FF));
    Dib out;
    ASSERT_EQ(off.End(out.h), 0);
    EXPECT_EQ(off.dc(), nullptr);
    EXPECT_EQ(DibWidth(out.h), 10);
    EXPECT_EQ(DibHeight(out.h), 5);
    EXPECT_EQ(DibBitsPerPixel(out.h), 24);
    EXPECT_EQ(GetDibPixel(out.h, 0, 0), 0x0000FFu);
    EXPECT_EQ(GetDibPixel(out.h, 5, 4), 0x00FF00u);
}

TEST(OffscreenDib, ShrinksLargeBitmapsToAboutFiveMillionBytes) {
    host::DrawContext reference;
    COffscreenDib off(reference);
    Rect covered;
    ASSERT_EQ(off.Begin(0, 0, 2999, 2999, 0xFFFFFF, &covered, true), 0);
    EXPECT_EQ(covered, (Rect{0, 0, 1289, 1289}));
    EXPECT_EQ(off.End(nullptr), 0);
    EXPECT_FALSE(off.busy());
    // Without the flag a bitmap too large to make is refused.
    EXPECT_EQ(off.Begin(0, 0, 99999, 9, 0, &covered, false), 1);
    EXPECT_EQ(off.Begin(5, 5, 4, 4, 0, &covered, true), 1);
}
