#include "platform/dib_handle.h"
#include "platform/little_endian.h"

#include <gtest/gtest.h>

namespace {

// A handle freed when the test ends.
struct Dib {
    DibHandle h = NewDibHandle();
    ~Dib() { FreeDibHandle(&h); }
    const DibRecord& r() const { return *GetDibRecord(h); }
};

}  // namespace

TEST(DibAlloc, LayoutAndSizeOfEachDepth) {
    const struct {
        int32_t w, h, bits;
        uint32_t entries, stride;
    } cases[] = {{3, 2, 1, 2, 4},   {3, 2, 4, 16, 4},  {3, 2, 8, 256, 4}, {3, 2, 16, 0, 8},
                 {3, 2, 24, 0, 12}, {3, 2, 32, 0, 12}, {33, 5, 1, 2, 8},  {9, 1, 24, 0, 28}};
    for (const auto& c : cases) {
        Dib dib;
        ASSERT_EQ(AllocDib(dib.h, c.w, c.h, c.bits), 0) << c.bits;
        const uint32_t size = 40 + 4 * c.entries + c.stride * uint32_t(c.h);
        EXPECT_EQ(uint32_t(dib.r().size), size) << c.bits;
        EXPECT_EQ(dib.r().bits, dib.r().info + 40 + 4 * c.entries);
        EXPECT_EQ(GetLE32(dib.r().info), 40u);
        EXPECT_EQ(GetLE16(dib.r().info + 12), 1);
        EXPECT_EQ(GetLE32(dib.r().info + 20), c.stride * uint32_t(c.h));
        EXPECT_EQ(DibColorsUsed(dib.h), c.entries);
        EXPECT_EQ(DibRowBytes(dib.h), c.stride);
        EXPECT_FALSE(IsBadDibHandle(dib.h));
    }
}

TEST(DibAlloc, WorkedSizeAndRefusals) {
    Dib dib;
    ASSERT_EQ(AllocDib(dib.h, 3, 2, 4), 0);
    EXPECT_EQ(dib.r().size, 112);
    EXPECT_EQ(AllocDib(dib.h, 3, 2, 2), 1);
    EXPECT_EQ(dib.r().size, 0);
    EXPECT_EQ(dib.r().info, nullptr);
    EXPECT_TRUE(IsBadDibHandle(dib.h));
    EXPECT_EQ(AllocDib(dib.h, 0, 5, 24), 1);
    EXPECT_EQ(AllocDib(dib.h, 70000, 70000, 32), 1);
    EXPECT_EQ(AllocDib(nullptr, 3, 2, 24), 1);
    EXPECT_TRUE(IsBadDibHandle(nullptr));
}

TEST(DibPixels, IndexLayoutsAndColours) {
    Dib four;
    ASSERT_EQ(AllocDib(four.h, 3, 2, 4), 0);
    SetDibPixelValue(four.h, 0, 0, 5);
    SetDibPixelValue(four.h, 1, 0, 9);
    // The top row is the last row of a bottom-up DIB.
    EXPECT_EQ(four.r().bits[4], 0x59);
    EXPECT_EQ(GetDibPixel(four.h, 1, 0), 9u);
    EXPECT_EQ(GetDibColorCount(four.h), 16);

    Dib one;
    ASSERT_EQ(AllocDib(one.h, 10, 1, 1), 0);
    SetDibPixelValue(one.h, 0, 0, 1);
    SetDibPixelValue(one.h, 9, 0, 1);
    EXPECT_EQ(one.r().bits[0], 0x80);
    EXPECT_EQ(one.r().bits[1], 0x40);
    EXPECT_EQ(GetDibPixel(one.h, 9, 0), 1u);
    EXPECT_EQ(GetDibPixel(one.h, 8, 0), 0u);

    Dib rgb;
    ASSERT_EQ(AllocDib(rgb.h, 2, 2, 24), 0);
    uint8_t* topLeft = rgb.r().bits + 8;
    topLeft[0] = 0x10;
    topLeft[1] = 0x20;
    topLeft[2] = 0x30;
    EXPECT_EQ(GetDibPixel(rgb.h, 0, 0), MakeColorRef(0x30, 0x20, 0x10));
    SetDibPixelValue(rgb.h, 1, 1, MakeColorRef(1, 2, 3));
    EXPECT_EQ(rgb.r().bits[3], 3);
    EXPECT_EQ(GetDibPixelColor(rgb.h, 1, 1), MakeColorRef(1, 2, 3));
    EXPECT_EQ(GetDibColorCount(rgb.h), 0);

    // Outside the picture nothing is read or written.
    EXPECT_EQ(GetDibPixel(rgb.h, 2, 0), 0u);
    EXPECT_EQ(GetDibPixel(rgb.h, 0, -1), 0u);
    SetDibPixelValue(rgb.h, -1, 0, 0xFFFFFF);
    SetDibPixelValue(rgb.h, 0, 2, 0xFFFFFF);
}

TEST(DibPixels, SetColorFindsAppendsOrReplacesTableEntries) {
    Dib one;
    ASSERT_EQ(AllocDib(one.h, 2, 1, 1), 0);
    uint8_t* table = one.r().info + 40;
    table[4] = table[5] = table[6] = 0xFF;  // entry 1 white
    SetDibPixelColor(one.h, 1, 0, 0xFFFFFF);
    EXPECT_EQ(GetDibPixel(one.h, 1, 0), 1u);
    // A full table: the pixel's entry takes the new colour.
    SetDibPixelColor(one.h, 1, 0, MakeColorRef(255, 0, 0));
    EXPECT_EQ(GetDibPixel(one.h, 1, 0), 1u);
    EXPECT_EQ(table[6], 255);
    EXPECT_EQ(table[4], 0);
    EXPECT_EQ(GetDibPixelColor(one.h, 0, 0), 0u);

    // A table with room grows by one entry.
    Dib eight;
    ASSERT_EQ(AllocDib(eight.h, 2, 1, 8), 0);
    PutLE32(eight.r().info + 32, 1);
    SetDibPixelColor(eight.h, 0, 0, MakeColorRef(0, 0, 200));
    EXPECT_EQ(DibColorsUsed(eight.h), 2u);
    EXPECT_EQ(GetDibPixel(eight.h, 0, 0), 1u);
    EXPECT_EQ(GetDibPixelColor(eight.h, 0, 0), MakeColorRef(0, 0, 200));
}

TEST(DibHandles, ClearMoveAndFree) {
    Dib a, b;
    ASSERT_EQ(AllocDib(a.h, 4, 4, 24), 0);
    ASSERT_EQ(AllocDib(b.h, 2, 2, 8), 0);
    const uint8_t* block = a.r().info;
    MoveDibHandle(b.h, &a.h, 0);
    EXPECT_EQ(b.r().info, block);
    EXPECT_EQ(DibWidth(b.h), 4);
    EXPECT_TRUE(IsBadDibHandle(a.h));  // the block has one owner
    DibHandle source = NewDibHandle();
    ASSERT_EQ(AllocDib(source, 1, 1, 1), 0);
    MoveDibHandle(b.h, &source, 1);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(DibBitsPerPixel(b.h), 1);
    ClearDibHandle(b.h);
    EXPECT_TRUE(IsBadDibHandle(b.h));
    EXPECT_NE(b.h, nullptr);
    DibHandle gone = NewDibHandle();
    FreeDibHandle(&gone);
    EXPECT_EQ(gone, nullptr);
    FreeDibHandle(&gone);
}
