/*
 * Builds small WMF pictures record by record, converts them to EMF and judges the result mostly by
 * the pixels it paints. In the conversion tests a WmfWriter gives the bytes, Convert turns them
 * into an EMF or nothing, and Play parses that EMF again and draws it on a white page. Object
 * slots tie the records together, since a select or fill record names an object by its creation
 * order.
 */
#include "host/emf_player.h"
#include "host/enh_metafile.h"
#include "host/metafile_records.h"
#include "host/wmf_converter.h"

#include "support/picture_fixtures.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace host;
using zendrel::test::Bytes;
using zendrel::test::WmfWriter;

namespace {

// QRgb keeps red above green and blue, while WMF colours keep red in the lowest byte, so 0x0000FF
// in a brush record must show as kRed. The alpha is 0xFF because an RGB32 image reports opaque
// pixels.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kGreen = 0xFF00FF00;

// Objects in creation order: slot 0 a red brush, 1 a null pen, 2 a blue
// brush; the picture's window is 1440 x 720 units.
WmfWriter Picture() {
    WmfWriter w;
    w.record(meta::SetWindowOrg, {0, 0});
    // Record parameters run in reverse, so the height comes before the width.
    w.record(meta::SetWindowExt, {720, 1440});
    w.recordBytes(meta::CreateBrushIndirect, Bytes().u16(0).u32(0x0000FF).u16(0).data);
    w.record(meta::SelectObject, {0});
    w.recordBytes(meta::CreatePenIndirect, Bytes().u16(5).i16(0).i16(0).u32(0).data);
    w.record(meta::SelectObject, {1});
    // Created but not selected: shapes stay red until a test selects slot 2.
    w.recordBytes(meta::CreateBrushIndirect, Bytes().u16(0).u32(0xFF0000).u16(0).data);
    return w;
}

std::optional<std::vector<uint8_t>> Convert(const std::string& wmf, int32_t x, int32_t y,
                                            const Rect* window) {
    return ConvertWmfToEmf(reinterpret_cast<const uint8_t*>(wmf.data()), wmf.size(), x, y, window);
}

QImage Play(const std::vector<uint8_t>& emf, int w = 200, int h = 100) {
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(kWhite);
    auto mf = EnhMetafile::fromBits(emf.data(), emf.size());
    // EXPECT, not ASSERT, because ASSERT's bare return does not compile in a function with a
    // result; the check below keeps a failed parse from being dereferenced.
    EXPECT_TRUE(mf);
    if (mf) {
        DrawContext dc(page);
        PlayEnhMetafile(dc, *mf, Rect{0, 0, w, h});
    }
    return page;
}

}  // namespace

TEST(WmfHeaders, ValidityOfTheMetaHeader) {
    const struct {
        // Each refused row differs from an accepted one in a single field: type 3 or 0, header
        // size 8, version 0x0200.
        int16_t type, size, version;
        bool valid;
    } cases[] = {{1, 9, 0x0300, true},  {2, 9, 0x0100, true},  {3, 9, 0x0300, false},
                 {1, 8, 0x0300, false}, {1, 9, 0x0200, false}, {0, 9, 0x0300, false}};
    for (const auto& c : cases) {
        WmfHeader h;
        h.type = c.type;
        h.headerSize = c.size;
        h.version = c.version;
        EXPECT_EQ(IsWmfHeaderValid(h), c.valid) << c.type << " " << c.size << " " << c.version;
    }
    uint8_t bytes[18];
    WmfHeader h{1, 9, 0x0300, 1234, 5, 77, 0};
    WriteWmfHeader(h, bytes);
    auto back = ReadWmfHeader(bytes, sizeof bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sizeWords, 1234u);
    EXPECT_EQ(back->objects, 5);
    // The header is nine 16-bit words, so 17 bytes are one short.
    EXPECT_FALSE(ReadWmfHeader(bytes, 17));
}

TEST(WmfConversion, FrameIsTheExtentAndShapesLandInIt) {
    WmfWriter w = Picture();
    w.record(meta::Rectangle, {576, 576, 144, 144});  // bottom, right, top, left
    w.record(meta::SelectObject, {2});
    // This lands on 120 to 180 across and 20 to 80 down, a circle of radius 30 round (150, 50).
    // Pixel (122, 22) is inside that box but about 40 from the centre, hence white.
    w.record(meta::Ellipse, {576, 1296, 144, 864});
    const std::string wmf = w.bytes();
    const Rect box{0, 0, 1440, 720};
    auto emf = Convert(wmf, 2540, 1270, &box);
    ASSERT_TRUE(emf);
    auto mf = EnhMetafile::fromBits(emf->data(), emf->size());
    ASSERT_TRUE(mf);
    EXPECT_EQ(mf->header().frame, (Rect{0, 0, 2540, 1270}));
    const QImage page = Play(*emf);
    // 1440 units across 200 pixels: 144-576 lands on 20-80.
    EXPECT_EQ(page.pixel(50, 50), kRed);
    EXPECT_EQ(page.pixel(18, 50), kWhite);
    EXPECT_EQ(page.pixel(150, 50), kBlue);
    EXPECT_EQ(page.pixel(122, 22), kWhite);
}

TEST(WmfConversion, PolygonsAndRegions) {
    WmfWriter w = Picture();
    w.record(meta::SelectObject, {2});
    // Polygon points come as x, y after the count, unlike the reversed order of Rectangle. They
    // land on (20, 20), (80, 20) and (20, 80), so the long side is x + y = 100.
    w.record(meta::Polygon, {3, 144, 144, 576, 144, 144, 576});
    // A region of one rectangle filled green through a new brush in slot 3.
    Bytes region;
    // The 34 is the region's length in bytes: 22 for the header, bounds included, and 12 for one
    // scan, which gives top and bottom before left and right and repeats its count at the end.
    region.i16(0).i16(6).i32(0).i16(34).i16(1).i16(2).i16(864).i16(144).i16(1296).i16(576);
    region.u16(2).i16(144).i16(576).i16(864).i16(1296).u16(2);
    w.recordBytes(meta::CreateRegion, region.data);
    // Slots 0 to 2 are taken, so the region gets 3 and this brush 4; FillRegion names them in that
    // order.
    w.recordBytes(meta::CreateBrushIndirect, Bytes().u16(0).u32(0x00FF00).u16(0).data);
    w.record(meta::FillRegion, {3, 4});
    const Rect box{0, 0, 1440, 720};
    const QImage framed = Play(*Convert(w.bytes(), 2540, 1270, &box));
    EXPECT_EQ(framed.pixel(30, 30), kBlue);
    EXPECT_EQ(framed.pixel(70, 70), kWhite);  // beyond the triangle's long side
    EXPECT_EQ(framed.pixel(150, 50), kGreen);
}

TEST(WmfConversion, DibBlitsKeepTheirRows) {
    QImage dib(2, 2, QImage::Format_RGB32);
    dib.setPixel(0, 0, kGreen);
    dib.setPixel(1, 0, kRed);
    dib.setPixel(0, 1, kBlue);
    dib.setPixel(1, 1, kWhite);
    const std::string packed = zendrel::test::PackedDib24(dib);
    WmfWriter w;
    // 100 x 50 units on a 200 x 100 page make each unit two pixels. The first blit covers 40 x 20
    // pixels, so each DIB pixel becomes a block 20 wide and 10 high.
    w.record(meta::SetWindowExt, {50, 100});
    // rop, source height and width, source y and x, destination height,
    // width, y and x, then the DIB.
    w.recordBytes(
        meta::DibStretchBlt,
        Bytes().u32(0x00CC0020).i16(2).i16(2).i16(0).i16(0).i16(10).i16(20).i16(0).i16(0).raw(packed).data);
    // Starts at 50 units, so its block spans 100 to 120 across and 0 to 20 down.
    w.recordBytes(meta::StretchDib, Bytes()
                                        .u32(0x00CC0020)
                                        .u16(0)
                                        .i16(1)
                                        .i16(1)
                                        .i16(1)
                                        .i16(0)
                                        .i16(10)
                                        .i16(10)
                                        .i16(0)
                                        .i16(50)
                                        .raw(packed)
                                        .data);
    const QImage page = Play(*Convert(w.bytes(), 2540, 1270, nullptr));
    EXPECT_EQ(page.pixel(5, 5), kGreen);
    EXPECT_EQ(page.pixel(35, 5), kRed);
    EXPECT_EQ(page.pixel(5, 15), kBlue);
    // The stretched source rectangle counts from the bottom: row 1 from the
    // bottom is the top row, its left pixel green.
    EXPECT_EQ(page.pixel(110, 10), kGreen);
}

TEST(WmfConversion, RefusesHeadersAndSizesThatDoNotFit) {
    WmfWriter w = Picture();
    const std::string good = w.bytes();
    EXPECT_TRUE(Convert(good, 100, 100, nullptr));
    EXPECT_FALSE(Convert(good, 0, 100, nullptr));
    std::string bigger = good;
    // Bytes 6 to 9 hold the size, low byte first; 0xFFFF words would be 131070 bytes.
    bigger[6] = char(0xFF);  // size in words past the data
    bigger[7] = char(0xFF);
    EXPECT_FALSE(Convert(bigger, 100, 100, nullptr));
    std::string version = good;
    // Low byte first, this makes version 0x0200.
    version[4] = 0;
    version[5] = 2;
    EXPECT_FALSE(Convert(version, 100, 100, nullptr));
    EXPECT_FALSE(Convert(good.substr(0, 17), 100, 100, nullptr));
}

TEST(WmfConversion, DamagedRecordsConvertToPlayableMetafiles) {
    WmfWriter w = Picture();
    w.record(meta::Rectangle, {576, 576, 144, 144});
    w.record(meta::Polygon, {3, 144, 144, 576, 144, 144, 576});
    w.record(meta::PolyPolygon, {2, 3, 3, 0, 0, 10, 0, 0, 10, 5, 5, 8, 5, 5, 8});
    w.recordBytes(meta::ExtTextOut, Bytes().i16(10).i16(10).i16(3).i16(0).raw("abc").data);
    Bytes region;
    region.i16(0).i16(6).i32(0).i16(34).i16(1).i16(2).i16(0).i16(0).i16(9).i16(9);
    region.u16(2).i16(0).i16(9).i16(0).i16(9).u16(2);
    w.recordBytes(meta::CreateRegion, region.data);
    w.record(meta::SelectClipRegion, {3});
    w.record(meta::Ellipse, {576, 1296, 144, 864});
    const std::string good = w.bytes();
    // The fixed seed repeats the same 400 damaged pictures on each run.
    uint32_t seed = 11;
    for (int round = 0; round < 400; ++round) {
        std::string bad = good;
        for (int k = 0; k < 3; ++k) {
            seed = seed * 1103515245 + 12345;
            // Skips the 18 header bytes, so the damage lands in the records.
            const size_t at = 18 + (seed >> 8) % (bad.size() - 18);
            bad[at] = char(seed >> 5);
        }
        // A refusal is fine here; a result must still parse, which Play checks.
        auto emf = Convert(bad, 2540, 1270, nullptr);
        if (emf)
            Play(*emf, 40, 20);
    }
    // The size field is rewritten to the cut length, else the header check would refuse the data.
    // Cut 18 leaves the bare header, and cut 21 gives 10 words and one odd byte. Each must
    // convert, even when the cut falls inside a record.
    for (size_t cut = 18; cut < good.size(); cut += 3) {
        std::string shortened = good.substr(0, cut);
        const uint32_t words = uint32_t(cut / 2);
        std::memcpy(shortened.data() + 6, &words, 4);
        auto emf = Convert(shortened, 2540, 1270, nullptr);
        ASSERT_TRUE(emf) << cut;
        Play(*emf, 40, 20);
    }
}
