#include "host/emf_player.h"
#include "host/enh_metafile.h"
#include "host/metafile_records.h"

#include "support/cost_meter.h"
#include "support/picture_fixtures.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace host;
using zendrel::test::Bytes;
using zendrel::test::EmfWriter;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr int32_t kNullPen = int32_t(0x80000008);

// A page of 100 x 50 logical units on a frame of 1 x 0.5 inch.
EmfWriter Page() {
    EmfWriter w;
    w.record(emr::SetMapMode, {kMapAnisotropic});
    w.record(emr::SetWindowExtEx, {100, 50});
    w.record(emr::SetViewportExtEx, {2540, 1270});
    return w;
}

void SolidBrush(EmfWriter& w, int32_t index, ColorRef color) {
    w.record(emr::CreateBrushIndirect, {index, 0, int32_t(color), 0});
    w.record(emr::SelectObject, {index});
}

std::unique_ptr<EnhMetafile> Metafile(const std::string& bits) {
    return EnhMetafile::fromBits(reinterpret_cast<const uint8_t*>(bits.data()), bits.size());
}

// Plays the metafile at twice its logical size into a white 200 x 100 page.
QImage Played(const EmfWriter& w) {
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(kWhite);
    auto mf = Metafile(w.bytes(2540, 1270));
    EXPECT_TRUE(mf);
    if (!mf)
        return page;
    DrawContext dc(page);
    EXPECT_TRUE(PlayEnhMetafile(dc, *mf, Rect{0, 0, 200, 100}));
    return page;
}

int Ink(const QImage& image, const Rect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += image.pixel(x, y) != kWhite;
    return n;
}

// Font 1 of the face, selected; transparent text.
void SelectFont(EmfWriter& w, int32_t height, int32_t width, const std::string& face = "Liberation Sans") {
    Bytes font;
    font.u32(1).i32(height).i32(width).i32(0).i32(0).i32(400).u8(0).u8(0).u8(0).u8(0).u32(0);
    for (char c : face)
        font.u16(uint16_t(c));
    font.raw(std::string(2 * (32 - face.size()), '\0'));
    w.recordBytes(emr::ExtCreateFontIndirectW, font.data);
    w.record(emr::SelectObject, {1});
    w.record(emr::SetBkMode, {1});
}

// The text at (x, y), placed by the text alignment.
void TextRecord(EmfWriter& w, int32_t x, int32_t y, const std::string& chars = "HHH") {
    Bytes text;
    text.raw(std::string(16, '\0'))
        .u32(1)
        .f32(0)
        .f32(0)
        .i32(x)
        .i32(y)
        .u32(uint32_t(chars.size()))
        .u32(76)
        .u32(0);
    text.raw(std::string(16, '\0')).u32(0);
    for (char c : chars)
        text.u16(uint16_t(c));
    w.recordBytes(emr::ExtTextOutW, text.pad4().data);
}

std::string Poly16(std::initializer_list<int16_t> xy) {
    Bytes b;
    b.raw(std::string(16, '\0')).u32(uint32_t(xy.size() / 2));
    for (int16_t v : xy)
        b.i16(v);
    return b.data;
}

}  // namespace

TEST(EmfHeader, ReadsFrameDeviceAndCounts) {
    EmfWriter w = Page();
    auto mf = Metafile(w.bytes(2540, 1270, 5));
    ASSERT_TRUE(mf);
    EXPECT_EQ(mf->header().frame, (Rect{0, 0, 2540, 1270}));
    EXPECT_EQ(mf->header().handles, 5);
    EXPECT_EQ(mf->header().records, 5u);
    EXPECT_DOUBLE_EQ(mf->pixelsPerHundredthMmX(), 1.0);
}

TEST(EmfHeader, EveryTruncationAndBadSizeIsRefused) {
    EmfWriter w = Page();
    SolidBrush(w, 1, 0xFF);
    w.record(emr::Rectangle, {1, 1, 5, 5});
    const std::string good = w.bytes(2540, 1270);
    ASSERT_TRUE(Metafile(good));
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(Metafile(good.substr(0, cut))) << cut;
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"first record not a header", 0, 2},
        {"signature", 40, 0x12345678},
        {"stated size past the bytes", 48, uint32_t(good.size() + 4)},
        {"header size below 88", 4, 84},
        {"a record of size 0", 108 + 4, 0},
        {"a record size not a multiple of four", 108 + 4, 14},
        {"a record running past the end", 108 + 4, 0x7FFFFFF0},
    };
    for (const auto& c : cases) {
        std::string bad = good;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        EXPECT_FALSE(Metafile(bad)) << c.what;
    }
}

TEST(EmfPlayer, ShapesLandWhereTheFrameMapsThem) {
    EmfWriter w = Page();
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0x0000FF);
    w.record(emr::Rectangle, {10, 10, 40, 40});
    SolidBrush(w, 2, 0xFF0000);
    w.record(emr::Ellipse, {60, 10, 90, 40});
    SolidBrush(w, 3, 0x00FF00);
    w.recordBytes(emr::Polygon16, Poly16({45, 48, 55, 48, 50, 42}));
    const QImage page = Played(w);
    EXPECT_EQ(page.pixel(50, 50), kRed);
    EXPECT_EQ(page.pixel(20, 20), kRed);
    EXPECT_EQ(page.pixel(18, 50), kWhite);
    EXPECT_EQ(page.pixel(81, 50), kWhite);
    EXPECT_EQ(page.pixel(150, 50), kBlue);
    EXPECT_EQ(page.pixel(123, 23), kWhite);  // outside the ellipse, inside its box
    EXPECT_EQ(page.pixel(100, 92), kGreen);
    EXPECT_EQ(Ink(page, Rect{0, 0, 200, 18}), 0);
}

TEST(EmfPlayer, PenLinesAndPolylinesScaleWithTheMapping) {
    EmfWriter w = Page();
    w.record(emr::CreatePen, {1, 0, 2, 0, 0x0000FF});
    w.record(emr::SelectObject, {1});
    w.record(emr::MoveToEx, {10, 10});
    w.record(emr::LineTo, {90, 10});
    w.recordBytes(emr::Polyline16, Poly16({10, 40, 90, 40}));
    const QImage page = Played(w);
    // A pen 2 units wide is 4 pixels wide at twice the size.
    EXPECT_EQ(page.pixel(100, 20), kRed);
    EXPECT_EQ(page.pixel(100, 21), kRed);
    EXPECT_EQ(page.pixel(100, 80), kRed);
    EXPECT_EQ(page.pixel(100, 50), kWhite);
    EXPECT_GE(Ink(page, Rect{0, 17, 200, 24}), 150 * 3);
}

TEST(EmfPlayer, ClipSaveAndRestore) {
    EmfWriter w = Page();
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0x0000FF);
    w.record(emr::SaveDc, {});
    w.record(emr::IntersectClipRect, {0, 0, 50, 50});
    w.record(emr::Rectangle, {0, 0, 100, 25});
    w.record(emr::RestoreDc, {-1});
    w.record(emr::Rectangle, {0, 25, 100, 50});
    w.record(emr::ExcludeClipRect, {40, 30, 60, 40});
    SolidBrush(w, 2, 0xFF0000);
    w.record(emr::Rectangle, {0, 25, 100, 50});
    const QImage page = Played(w);
    EXPECT_EQ(page.pixel(50, 20), kRed);
    EXPECT_EQ(page.pixel(150, 20), kWhite);  // clipped away
    EXPECT_EQ(page.pixel(150, 70), kBlue);   // drawn after the restore
    EXPECT_EQ(page.pixel(100, 70), kRed);    // excluded from the blue
    EXPECT_EQ(page.pixel(20, 90), kBlue);
}

TEST(EmfPlayer, MetricMappingTurnsTheYAxisUp) {
    EmfWriter w;
    w.record(emr::SetMapMode, {kMapLoMetric});
    w.record(emr::SetViewportOrgEx, {0, 1270});  // the origin at the bottom left
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0x0000FF);
    // 0.1 mm units: 0-5 mm across, 0-5 mm up from the bottom.
    w.record(emr::Rectangle, {0, 0, 50, 50});
    const QImage page = Played(w);
    // 5 mm of 25.4 across 200 pixels is about 39 pixels.
    EXPECT_EQ(page.pixel(20, 90), kRed);
    EXPECT_EQ(page.pixel(20, 40), kWhite);
    EXPECT_EQ(page.pixel(60, 90), kWhite);
}

TEST(EmfPlayer, WorldTransformMovesAndTurnsShapes) {
    EmfWriter w = Page();
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0x0000FF);
    Bytes turn;  // a quarter turn about the origin, then 60 across
    turn.f32(0).f32(1).f32(-1).f32(0).f32(60).f32(0);
    w.recordBytes(emr::SetWorldTransform, turn.data);
    w.record(emr::Rectangle, {0, 0, 40, 10});
    const QImage page = Played(w);
    // The 40 x 10 bar stands upright between x 50 and 60, y 0 and 40.
    EXPECT_EQ(page.pixel(110, 40), kRed);
    EXPECT_EQ(page.pixel(110, 90), kWhite);
    EXPECT_EQ(page.pixel(40, 10), kWhite);
}

TEST(EmfPlayer, PathsAndPolyPolygonsFillWithHoles) {
    EmfWriter w = Page();
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0xFF0000);
    Bytes pp;
    pp.raw(std::string(16, '\0')).u32(2).u32(8).u32(4).u32(4);
    for (int16_t v : {0, 0, 40, 0, 40, 40, 0, 40, 10, 10, 30, 10, 30, 30, 10, 30})
        pp.i16(v);
    w.recordBytes(emr::PolyPolygon16, pp.data);
    SolidBrush(w, 2, 0x00FF00);
    w.record(emr::BeginPath, {});
    w.record(emr::MoveToEx, {60, 10});
    w.record(emr::LineTo, {90, 10});
    w.record(emr::LineTo, {90, 40});
    w.record(emr::CloseFigure, {});
    w.record(emr::EndPath, {});
    w.record(emr::FillPath, {});
    const QImage page = Played(w);
    EXPECT_EQ(page.pixel(10, 10), kBlue);
    EXPECT_EQ(page.pixel(40, 40), kWhite);  // the hole
    EXPECT_EQ(page.pixel(170, 30), kGreen);
    EXPECT_EQ(page.pixel(130, 70), kWhite);
}

TEST(EmfPlayer, ArcsPiesAndChords) {
    EmfWriter w = Page();
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0x0000FF);
    // The top-right quarter of a circle about (25, 25), counter-clockwise
    // from the right to the top.
    w.record(emr::Pie, {5, 5, 45, 45, 45, 25, 25, 5});
    SolidBrush(w, 2, 0xFF0000);
    w.record(emr::Chord, {55, 5, 95, 45, 95, 25, 55, 25});
    w.record(emr::SelectObject, {int32_t(0x80000007)});
    w.record(emr::Arc, {5, 5, 45, 45, 5, 25, 45, 25});
    const QImage page = Played(w);
    EXPECT_EQ(page.pixel(70, 30), kRed);    // inside the pie's quarter
    EXPECT_EQ(page.pixel(30, 30), kWhite);  // the top-left quarter stays empty
    EXPECT_EQ(page.pixel(30, 70), kWhite);
    EXPECT_EQ(page.pixel(150, 30), kBlue);  // upper half of the chord
    EXPECT_EQ(page.pixel(150, 70), kWhite);
    EXPECT_GT(Ink(page, Rect{10, 55, 90, 92}), 60);  // the lower arc in black
}

TEST(EmfPlayer, StretchDibitsAndTextOut) {
    QImage dib(2, 2, QImage::Format_RGB32);
    dib.setPixel(0, 0, kGreen);
    dib.setPixel(1, 0, kRed);
    dib.setPixel(0, 1, kBlue);
    dib.setPixel(1, 1, kWhite);
    const std::string packed = zendrel::test::PackedDib24(dib);
    Bytes blit;
    blit.raw(std::string(16, '\0')).i32(0).i32(0).i32(0).i32(0).i32(2).i32(2);
    blit.u32(80).u32(40).u32(120).u32(uint32_t(packed.size() - 40)).u32(0).u32(0x00CC0020).i32(20).i32(10);
    blit.raw(packed);
    EmfWriter w = Page();
    w.recordBytes(emr::StretchDiBits, blit.data);

    SelectFont(w, -20, 0);
    TextRecord(w, 50, 20);
    const QImage page = Played(w);
    EXPECT_EQ(page.pixel(5, 5), kGreen);
    EXPECT_EQ(page.pixel(35, 5), kRed);
    EXPECT_EQ(page.pixel(5, 15), kBlue);
    EXPECT_EQ(page.pixel(35, 15), kWhite);
    EXPECT_GT(Ink(page, Rect{100, 40, 160, 80}), 50);
    EXPECT_EQ(Ink(page, Rect{0, 80, 200, 100}), 0);
}

TEST(EmfPlayer, RecordsTooShortForWhatTheyStateAreSkipped) {
    EmfWriter w = Page();
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0x0000FF);
    w.recordBytes(emr::Polygon16, Bytes().raw(std::string(16, '\0')).u32(0x7FFFFFFF).i16(1).i16(1).data);
    Bytes pp;
    pp.raw(std::string(16, '\0')).u32(0x40000000).u32(3).u32(3);
    w.recordBytes(emr::PolyPolygon16, pp.data);
    w.recordBytes(emr::StretchDiBits, Bytes().raw(std::string(72, '\x7F')).data);
    w.recordBytes(emr::ExtTextOutW, Bytes().raw(std::string(40, '\0')).u32(0xFFFFFFF0).u32(76).data);
    w.record(emr::ExtSelectClipRgn, {0x7FFFFFF0, kRgnCopy});
    w.record(emr::SelectObject, {60000});
    w.record(emr::RestoreDc, {-5});
    w.record(emr::Rectangle, {10, 10, 20});  // one coordinate short
    w.record(0x7777, {1, 2, 3});             // unknown
    w.record(emr::Rectangle, {10, 10, 40, 40});
    const QImage page = Played(w);
    EXPECT_EQ(page.pixel(50, 50), kRed);
}

TEST(EmfPlayer, DamagedMetafilesPlayWithoutHarm) {
    EmfWriter w = Page();
    SolidBrush(w, 1, 0x0000FF);
    w.record(emr::Rectangle, {10, 10, 40, 40});
    w.recordBytes(emr::Polygon16, Poly16({45, 48, 55, 48, 50, 42}));
    w.record(emr::SaveDc, {});
    w.record(emr::IntersectClipRect, {0, 0, 50, 50});
    w.record(emr::Ellipse, {60, 10, 90, 40});
    const std::string good = w.bytes(2540, 1270);
    uint32_t seed = 7;
    for (int round = 0; round < 300; ++round) {
        std::string bad = good;
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245 + 12345;
            const size_t at = 108 + (seed >> 8) % (bad.size() - 108);
            bad[at] = char(seed >> 3);
        }
        auto mf = Metafile(bad);
        if (!mf)
            continue;
        QImage page(50, 25, QImage::Format_RGB32);
        page.fill(kWhite);
        DrawContext dc(page);
        PlayEnhMetafile(dc, *mf, Rect{0, 0, 50, 25});
    }
}

TEST(EmfPlayer, DeepSavesAndLargeRegionsStayCheap) {
    EmfWriter w = Page();
    w.record(emr::SelectObject, {kNullPen});
    SolidBrush(w, 1, 0x0000FF);
    for (int i = 0; i < 5000; ++i)
        w.record(emr::SaveDc, {});
    // A clip of 20000 stripes, each 0.5 mm wide on a 1 mm pitch (reference
    // device units of 0.01 mm): 10 pixels of the page in every 20.
    Bytes region;
    const uint32_t count = 20000;
    region.u32(32).u32(1).u32(count).u32(count * 16).i32(0).i32(0).i32(int32_t(count * 254)).i32(1270);
    for (uint32_t i = 0; i < count; ++i)
        region.i32(int32_t(i * 254)).i32(0).i32(int32_t(i * 254 + 127)).i32(1270);
    Bytes clip;
    clip.u32(uint32_t(region.size())).u32(kRgnCopy).raw(region.data);
    w.recordBytes(emr::ExtSelectClipRgn, clip.data);
    w.record(emr::Rectangle, {0, 0, 100, 50});
    const QImage page = Played(w);
    EXPECT_EQ(page.pixel(5, 50), kRed);
    EXPECT_EQ(page.pixel(15, 50), kWhite);
    EXPECT_EQ(page.pixel(195, 50), kWhite);
    EXPECT_EQ(page.pixel(165, 50), kRed);
}

// Arcs, pies and chords whose box lies far outside any surface cost what
// their visible part costs.
TEST(EmfPlayer, FarOffArcsStayCheap) {
    constexpr int32_t kFar = 2000000000;
    EmfWriter w = Page();
    SolidBrush(w, 1, 0x0000FF);
    w.record(emr::Arc, {-kFar, -kFar, kFar, kFar, kFar, 0, 0, -kFar});
    w.record(emr::Pie, {-kFar, -kFar / 2, kFar, kFar, kFar, 0, -kFar, 7});
    w.record(emr::Chord, {-kFar, 10, kFar / 3, kFar, kFar, 30, -kFar, 20});
    QImage page;
    const zendrel::test::Cost cost = zendrel::test::CostOf([&] { page = Played(w); });
    EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5));
    EXPECT_LT(cost.peakGrowthKb, 16 * 1024);
    EXPECT_GT(Ink(page, Rect{0, 0, 200, 100}), 0);
}

// The same arcs drawn with dashed and very wide pens, inside a path that is
// stroked or made the clip, and under a turning world transform: each is
// drawn (where its shapes reach the page) at the cost of what shows.
TEST(EmfPlayer, FarOffArcsStayCheapWithEveryPenPathAndTurn) {
    constexpr int32_t kFar = 2000000000;
    const struct {
        const char* what;
        int32_t penStyle;
        int32_t penWidth;
        bool path;
        bool clip;
        bool turned;
    } cases[] = {
        {"dashed", 1, 0, false, false, false},
        {"dotted and turned", 2, 0, false, false, true},
        {"wide", 0, 100000, false, false, false},
        {"widest", 0, kFar, false, false, false},
        {"wide and turned", 0, 100000, false, false, true},
        {"stroked path", 0, 100000, true, false, false},
        {"path as the clip", 1, 0, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EmfWriter w = Page();
        if (c.turned) {
            Bytes turn;
            turn.f32(0.8f).f32(0.6f).f32(-0.6f).f32(0.8f).f32(0).f32(0);
            w.recordBytes(emr::SetWorldTransform, turn.data);
        }
        w.record(emr::CreatePen, {2, c.penStyle, c.penWidth, 0, 0x0000FF});
        w.record(emr::SelectObject, {2});
        SolidBrush(w, 1, 0x00FF00);
        if (c.path)
            w.record(emr::BeginPath, {});
        w.record(emr::Arc, {-kFar, -kFar, kFar, kFar, kFar, 0, 0, -kFar});
        w.record(emr::Pie, {-kFar, -kFar / 2, kFar, kFar, kFar, 0, -kFar, 7});
        w.record(emr::Chord, {-kFar, 10, kFar / 3, kFar, kFar, 30, -kFar, 20});
        if (c.path) {
            w.record(emr::EndPath, {});
            if (c.clip) {
                w.record(emr::SelectClipPath, {kRgnCopy});
                w.record(emr::Rectangle, {0, 0, 100, 50});
            } else {
                w.record(emr::StrokePath, {0, 0, 0, 0});
            }
        }
        QImage page;
        const zendrel::test::Cost cost = zendrel::test::CostOf([&] { page = Played(w); });
        EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5));
        EXPECT_LT(cost.peakGrowthKb, 16 * 1024);
        EXPECT_GT(Ink(page, Rect{0, 0, 200, 100}), 0);
    }
}

// A picture shown far larger than the surface it is drawn on (a zoomed-in
// frame) with figures 2^30 units off: only the surface's rows are filled,
// not the whole span the coordinates allow.
TEST(EmfPlayer, FiguresFarOffAZoomedPictureCostWhatTheSurfaceShows) {
    constexpr int32_t kFar = 1 << 30;
    EmfWriter w = Page();
    SolidBrush(w, 1, 0x0000FF);
    // Outlines too: an arc is all pen.
    w.record(emr::Arc, {-kFar, -kFar, kFar, kFar, kFar, 0, 0, -kFar});
    w.record(emr::SelectObject, {kNullPen});
    w.record(emr::Pie, {-kFar, -kFar, kFar, kFar, kFar, 0, 0, -kFar});
    w.record(emr::Chord, {kFar / 2, -kFar, kFar, kFar, kFar, 0, kFar / 2, 0});
    // Around the whole page: the surface lies deep inside it.
    w.record(emr::Ellipse, {-kFar, -kFar, kFar, kFar});
    auto mf = Metafile(w.bytes(2540, 1270));
    ASSERT_TRUE(mf);
    const struct {
        const char* what;
        bool clipped;
    } cases[] = {{"whole surface", false}, {"clipped to a corner", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(kWhite);
        DrawContext dc(page);
        if (c.clipped) {
            const Region corner = Region::fromRect(0, 0, 50, 40);
            dc.selectClipRegion(&corner);
        }
        const zendrel::test::Cost cost = zendrel::test::CostOf([&] {
            EXPECT_TRUE(PlayEnhMetafile(dc, *mf, Rect{-60000, -30000, 60000, 30000}));
        });
        EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.2));
        EXPECT_LT(cost.peakGrowthKb, 4 * 1024);
        EXPECT_GT(Ink(page, Rect{0, 0, 50, 40}), 0);
        EXPECT_EQ(Ink(page, Rect{50, 40, 200, 100}) > 0, !c.clipped);
    }
}

// A font record may ask for glyphs hundreds of times wider than high, or the
// reverse: the text is drawn at every size, at the cost of ordinary text.
// Outline faces of the Type 1 kind once crashed the drawing of such glyphs
// a few pixels high.
TEST(EmfPlayer, FontsOfAnyWidthDrawCheaplyAtEverySize) {
    const struct {
        int32_t height;
        int32_t width;
    } fonts[] = {{-12, 2000}, {-12, 20000}, {-12, 64256}, {2000, 1}};
    for (const auto& f : fonts) {
        EmfWriter w = Page();
        SelectFont(w, f.height, f.width, "Nimbus Sans");
        w.record(emr::SetTextAlign, {int32_t(kTextAlignBaseline)});
        // Curves and slants: the glyphs that failed.
        TextRecord(w, 5, 30, "Wow");
        auto mf = Metafile(w.bytes(2540, 1270));
        ASSERT_TRUE(mf);
        // Pages 200 pixels wide down to 4: the font from 24 pixels high to half a pixel.
        for (int width : {200, 25, 8, 4}) {
            SCOPED_TRACE(testing::Message() << "height " << f.height << ", width " << f.width << " on a page "
                                            << width << " pixels wide");
            QImage page(width, width / 2, QImage::Format_RGB32);
            page.fill(kWhite);
            const zendrel::test::Cost cost = zendrel::test::CostOf([&] {
                DrawContext dc(page);
                EXPECT_TRUE(PlayEnhMetafile(dc, *mf, Rect{0, 0, width, width / 2}));
            });
            EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.2));
            EXPECT_LT(cost.peakGrowthKb, 16 * 1024);
            if (width == 200) {
                EXPECT_GT(Ink(page, Rect{0, 0, 200, 100}), 0);
            }
        }
    }
}
