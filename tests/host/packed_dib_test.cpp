/*
 * Checks the reading and writing of packed DIBs, where header, colour table or masks, and pixel
 * rows lie in one block of memory. Dib builds blocks with zeroed pixels for the layout and refusal
 * tests, which go through Parse. The decoding test spells out its bytes by hand, so it does not
 * depend on the encoder. The last test sends one picture through ImageToPackedDib, ParsePackedDib
 * and PackedDibToImage at each supported depth.
 */
#include "host/packed_dib.h"

#include "support/picture_fixtures.h"

#include <gtest/gtest.h>

using namespace host;
using zendrel::test::Bytes;

namespace {

// A packed DIB header with the given fields and room for its table and rows.
std::string Dib(int32_t w, int32_t h, uint16_t bits, uint32_t compression, uint32_t used, size_t tableEntries,
                size_t pixelBytes, uint32_t headerSize = 40, uint32_t sizeImage = 0) {
    Bytes b;
    b.u32(headerSize)
        .i32(w)
        .i32(h)
        .u16(1)
        .u16(bits)
        .u32(compression)
        .u32(sizeImage)
        .u32(0)
        .u32(0)
        .u32(used)
        .u32(0);
    // headerSize must be at least 40: the subtraction is unsigned and a smaller value would wrap
    // to a huge length. That is why the test for a header size of 12 builds a normal header and
    // then overwrites its first byte.
    b.raw(std::string(headerSize - 40, '\0'));
    b.raw(std::string(tableEntries * 4, '\0'));
    b.raw(std::string(pixelBytes, '\0'));
    return b.data;
}

std::optional<DibLayout> Parse(const std::string& s) {
    return ParsePackedDib(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

}  // namespace

TEST(PackedDib, LayoutsOfTheUsualDepths) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes and give 12, 33
    // pixels at 1 bit take 5 and give 8. A used count of 0 stands for the full table, so 8 bits
    // means 256 entries and pixels starting at 40 + 1024 = 1064.
    const struct {
        int32_t w, h;
        uint16_t bits;
        uint32_t stride, entries;
    } cases[] = {{3, 2, 1, 4, 2}, {3, 2, 4, 4, 16}, {3, 2, 8, 4, 256}, {3, 2, 24, 12, 0}, {33, 1, 1, 8, 2}};
    for (const auto& c : cases) {
        const auto l = Parse(Dib(c.w, c.h, c.bits, kDibRgb, 0, c.entries, size_t(c.stride) * size_t(c.h)));
        ASSERT_TRUE(l) << c.bits;
        EXPECT_EQ(l->stride, c.stride);
        EXPECT_EQ(l->tableEntries, c.entries);
        EXPECT_EQ(l->packedPixelOffset(), 40u + 4u * c.entries);
    }
}

TEST(PackedDib, RefusesWhatDoesNotFitOrMakesNoSense) {
    // Some cases sit right at a limit: 4 x 4 at 24 bits needs 4 rows of 12 bytes, 48, and gets 47.
    // The 65535 x 65535 picture needs 17179344900 bytes, more than 32 bits can count, and
    // INT32_MIN has no positive counterpart in 32 bits.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"too short for a header", std::string(39, '\0')},
        {"header size 12", Dib(2, 2, 24, kDibRgb, 0, 0, 16, 40).replace(0, 1, "\x0C")},
        {"zero width", Dib(0, 2, 24, kDibRgb, 0, 0, 16)},
        {"zero height", Dib(2, 0, 24, kDibRgb, 0, 0, 16)},
        {"huge width", Dib(100000, 1, 24, kDibRgb, 0, 0, 16)},
        {"most negative height", Dib(2, INT32_MIN, 24, kDibRgb, 0, 0, 16)},
        {"two bits per pixel", Dib(2, 2, 2, kDibRgb, 0, 4, 8)},
        {"more colours than the depth holds", Dib(2, 2, 1, kDibRgb, 3, 3, 8)},
        {"colour table cut short", Dib(2, 2, 8, kDibRgb, 0, 100, 0)},
        {"rows cut short", Dib(4, 4, 24, kDibRgb, 0, 0, 47)},
        {"rows of a huge picture", Dib(65535, 65535, 32, kDibRgb, 0, 0, 16)},
        {"jpeg compression", Dib(2, 2, 24, 4, 0, 0, 16)},
        {"bit fields at 24 bits", Dib(2, 2, 24, kDibBitfields, 0, 3, 16)},
        {"top-down run lengths", Dib(2, -2, 8, kDibRle8, 0, 256, 16, 40, 16)},
        {"run lengths larger than the data", Dib(2, 2, 8, kDibRle8, 0, 256, 16, 40, 17)},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(Parse(c.bytes)) << c.what;
    EXPECT_FALSE(ParsePackedDib(nullptr, 100));
}

TEST(PackedDib, DecodesTopDownShortTablesAndBitfields) {
    // 2 x 2 at 8 bits, table of two colours, rows from the top.
    Bytes top;
    top.u32(40).i32(2).i32(-2).u16(1).u16(8).u32(0).u32(8).u32(0).u32(0).u32(2).u32(0);
    top.u32(0x000000FF).u32(0x0000FF00);  // blue, green
    // Each row is two indexes and two bytes of padding. Read in the wrong direction, the rows
    // would swap and pixel (0, 0) would be green instead of blue.
    top.u8(0).u8(1).u16(0).u8(1).u8(0).u16(0);
    QImage image = PackedDibToImage(reinterpret_cast<const uint8_t*>(top.data.data()), top.size());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_Indexed8);
    // The table held two colours but is filled up to 256, so that any 8-bit index has an entry.
    EXPECT_EQ(image.colorCount(), 256);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 255, 0));

    // 1 x 1 at 16 bits with 5-6-5 masks.
    Bytes fields;
    fields.u32(40).i32(1).i32(1).u16(1).u16(16).u32(kDibBitfields).u32(4).u32(0).u32(0).u32(0).u32(0);
    // The three masks stand between header and pixels. The pixel 0xF800 has all five red bits set,
    // which becomes 248 or 255 depending on how five bits are widened to eight, hence the lower
    // bound below.
    fields.u32(0xF800).u32(0x07E0).u32(0x001F).u16(0xF800).u16(0);
    image = PackedDibToImage(reinterpret_cast<const uint8_t*>(fields.data.data()), fields.size());
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(qRed(image.pixel(0, 0)), 248);
    EXPECT_EQ(qBlue(image.pixel(0, 0)), 0);
}

TEST(PackedDib, EncodesTheOwnLayoutAtEveryDepth) {
    const QImage picture = zendrel::test::SamplePicture(6, 3);
    for (int bits : {1, 4, 8, 16, 24, 32}) {
        const std::vector<uint8_t> dib = ImageToPackedDib(picture, bits);
        ASSERT_FALSE(dib.empty()) << bits;
        const auto l = ParsePackedDib(dib.data(), dib.size());
        ASSERT_TRUE(l) << bits;
        EXPECT_EQ(l->bitsPerPixel, bits);
        EXPECT_FALSE(l->topDown);
        // At 24 bits, 6 pixels take 18 bytes, padded to 20, so three rows give 40 + 60 = 100. At
        // 16 bits nothing is added for masks.
        EXPECT_EQ(dib.size(), 40u + 4u * (bits <= 8 ? 1u << bits : 0u) + l->stride * 3u) << bits;
        const QImage back = PackedDibToImage(dib.data(), dib.size());
        ASSERT_EQ(back.size(), picture.size()) << bits;
        // Colours are compared from 16 bits up, where no table limits them, and by their top five
        // bits, which is all that 16 bits keep for red and blue.
        if (bits >= 16) {
            EXPECT_EQ(qRed(back.pixel(4, 2)) >> 3, 0) << bits;
            EXPECT_EQ(qBlue(back.pixel(4, 2)) >> 3, 31) << bits;
        }
    }
    EXPECT_TRUE(ImageToPackedDib(picture, 2).empty());
    EXPECT_TRUE(ImageToPackedDib(QImage(), 24).empty());
}
