/*
 * Checks the drawing helpers around a DrawContext: savers that change the brush, pen, font or mix
 * mode for a scope and then restore them, and the colour, point, region and outline routines.
 * Results are read back from the context's state, from the pixels of a small image, or from a
 * recording that counts the calls made. The fill pattern source and the hatch switch are shared by
 * the whole program, so the brush fixture sets them up and resets them around its tests. The last
 * test fixes the byte layout of a stored font record.
 */
#include "platform/draw_routines.h"
#include "platform/fill_pattern_source.h"
#include "platform/font_descriptor.h"
#include "platform/state_savers.h"
#include "platform/hls_colors.h"
#include "platform/point_sets.h"
#include "platform/region_wrappers.h"

#include "host/draw_recording.h"

#include <QImage>
#include <cstring>
#include <gtest/gtest.h>

using host::Brush;
using host::BrushStyle;
using host::DrawContext;

namespace {

// Three 8 x 8 patterns: pattern n has n + 1 dark pixels in its top row.
class TestPatterns : public FillPatternSource {
public:
    int16_t count() const override { return 3; }
    // Numbers count from 0, and the dark pixels in the top row identify the pattern: number 2 has
    // three.
    QImage pattern(int16_t number) const override {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int x = 0; x <= number; ++x)
            image.setPixel(x, 0, qRgb(0, 0, 0));
        return image;
    }
};

class BrushIndexTest : public ::testing::Test {
protected:
    void SetUp() override { SetFillPatternSource(&patterns_); }
    // The source is dropped before the fixture, which owns it, is destroyed. The hatch switch
    // would otherwise outlast a test that turned it off and shift the brush indices for the next
    // one.
    void TearDown() override {
        SetFillPatternSource(nullptr);
        EnableHatchPatterns(1);
    }
    TestPatterns patterns_;
};

}  // namespace

TEST_F(BrushIndexTest, IndicesGiveSolidHollowHatchAndBitmapBrushes) {
    QImage image(8, 8, QImage::Format_RGB32);
    DrawContext dc(image);
    dc.setTextColor(0x123456);
    CBrushSaver saver(dc);
    struct Case {
        int32_t index;
        bool made;
        BrushStyle style;
        int hatch;       // for hatched brushes
        int darkPixels;  // for bitmap brushes: dark pixels in the top row
    };
    // Indices up to 0 are solid, 1 is hollow, 2 to 7 are hatches 0 to 5, and patterns start at 8.
    // Index 10 is thus pattern 2 with three dark pixels, and 11 lies past the last of the three
    // patterns.
    const Case withHatches[] = {
        {-5, true, BrushStyle::Solid, 0, 0},   {0, true, BrushStyle::Solid, 0, 0},
        {1, true, BrushStyle::Hollow, 0, 0},   {2, true, BrushStyle::Hatched, 0, 0},
        {7, true, BrushStyle::Hatched, 5, 0},  {8, true, BrushStyle::Pattern, 0, 1},
        {10, true, BrushStyle::Pattern, 0, 3}, {11, false, BrushStyle::Solid, 0, 0},
    };
    // The ASSERT leaves only this lambda, so the loops go on to the next case. A brush that was
    // rightly not made has nothing more to compare.
    auto check = [&](const Case& c) {
        std::optional<Brush> brush = saver.MakePatternBrush(c.index);
        ASSERT_EQ(brush.has_value(), c.made) << c.index;
        if (!brush)
            return;
        EXPECT_EQ(brush->style, c.style) << c.index;
        if (c.style == BrushStyle::Solid || c.style == BrushStyle::Hatched) {
            EXPECT_EQ(brush->color, 0x123456u) << c.index;
        }
        if (c.style == BrushStyle::Hatched) {
            EXPECT_EQ(int(brush->hatch), c.hatch) << c.index;
        }
        if (c.style == BrushStyle::Pattern) {
            int dark = 0;
            for (int x = 0; x < 8; ++x)
                dark += brush->pattern->isFore(x, 0);
            EXPECT_EQ(dark, c.darkPixels) << c.index;
        }
    };
    for (const Case& c : withHatches)
        check(c);
    // Solid and hollow, six hatches and three patterns make 11.
    EXPECT_EQ(GetBrushPatternCount(), 11);

    EnableHatchPatterns(0);
    // Without hatches the patterns move down to start at index 2, so the same pattern 2 is now
    // index 4 and the count drops to 2 + 3 = 5.
    const Case withoutHatches[] = {
        {1, true, BrushStyle::Hollow, 0, 0},
        {2, true, BrushStyle::Pattern, 0, 1},
        {4, true, BrushStyle::Pattern, 0, 3},
        {5, false, BrushStyle::Solid, 0, 0},
    };
    for (const Case& c : withoutHatches)
        check(c);
    EXPECT_EQ(GetBrushPatternCount(), 5);
}

TEST_F(BrushIndexTest, SetReportsAMissingBrushAfterSettingTheColours) {
    QImage image(8, 8, QImage::Format_RGB32);
    DrawContext dc(image);
    dc.setBrush(Brush::solid(0x00FF00));
    {
        CBrushSaver saver(dc);
        // Index 12 is past the end, so no brush is selected and the old one stays, but both
        // colours have already been applied.
        EXPECT_FALSE(saver.Set(0x0000FF, 0xFF0000, 12, kBrushSetText | kBrushSetBack));
        EXPECT_EQ(dc.textColor(), 0x0000FFu);
        EXPECT_EQ(dc.bkColor(), 0xFF0000u);
        EXPECT_EQ(dc.brush(), Brush::solid(0x00FF00));
        // The solid flag overrides the index, which by itself would give a hatch.
        EXPECT_TRUE(saver.Set(0x0000FF, 0, 3, kBrushSetText | kBrushSolid));
        EXPECT_EQ(dc.brush(), Brush::solid(0x0000FF));
        EXPECT_TRUE(saver.Set(0, 0, 0, kBrushHalftone));
        EXPECT_EQ(dc.brush().style, BrushStyle::Pattern);
        // The halftone is a checkerboard: neighbours across and down from an unset pixel are set.
        EXPECT_TRUE(dc.brush().pattern->isFore(1, 0));
        EXPECT_FALSE(dc.brush().pattern->isFore(0, 0));
        EXPECT_TRUE(dc.brush().pattern->isFore(0, 1));
    }
    // Leaving the block destroyed the saver, which put back the brush and both colours.
    EXPECT_EQ(dc.brush(), Brush::solid(0x00FF00));
    EXPECT_EQ(dc.textColor(), 0u);
    EXPECT_EQ(dc.bkColor(), 0xFFFFFFu);
}

TEST(GdiSavers, SaversPutBackWhatTheyFound) {
    QImage image(8, 8, QImage::Format_RGB32);
    DrawContext dc(image);
    dc.setPen(host::Pen{host::PenStyle::Solid, 3, 0x00FF00});
    host::FontSpec font;
    std::strcpy(font.face, "Liberation Serif");
    font.height = -11;
    dc.setFont(font);
    dc.setTextColor(0x010203);
    {
        CRop2Saver rop(dc);
        CPenSaver pen(dc);
        CFontSaver fonts(dc);
        // With the savers in place the pen is already 1 wide instead of 3, while its colour is
        // kept.
        EXPECT_EQ(dc.pen().width, 1);
        EXPECT_EQ(dc.pen().color, 0x00FF00u);
        // Only the parts named by the flags change: the width 4 is ignored here, and so is the
        // colour 0 in the next call. The null flag there wins over the solid style passed with it.
        pen.Set(0x0000FF, 4, kPenSetColor, int32_t(host::PenStyle::Dot));
        EXPECT_EQ(dc.pen(), (host::Pen{host::PenStyle::Dot, 1, 0x0000FF}));
        pen.Set(0, 4, kPenSetWidth | kPenSetNull, int32_t(host::PenStyle::Solid));
        EXPECT_EQ(dc.pen(), (host::Pen{host::PenStyle::Null, 4, 0x0000FF}));
        pen.SetWidth(2, 2);
        EXPECT_EQ(dc.pen().width, 2);
        rop.Set(int32_t(host::MixMode::NotXorPen));

        FontDescriptor arial;
        arial.typeFlags = 4;
        arial.charset = 0;
        arial.pitchAndFamily = 34;
        std::strcpy(arial.face, "Arial");
        // The size is stored as a negative height, and the angle in tenths of a degree, so 30.7
        // becomes 307.
        fonts.Set(&arial, 14, kStyleBold | kStyleUnderline, 0x0000FF, 30.7, 0x2F);
        const host::FontSpec& set = dc.font();
        EXPECT_STREQ(set.face, "Arial");
        EXPECT_EQ(set.height, -14);
        EXPECT_EQ(set.weight, 700);
        EXPECT_EQ(set.italic, 0);
        EXPECT_EQ(set.underline, 1);
        EXPECT_EQ(set.outPrecision, 7);
        EXPECT_EQ(set.pitchAndFamily, 34);
        EXPECT_EQ(set.escapement, 307);
        EXPECT_EQ(dc.textColor(), 0x0000FFu);
        // Here the angle loses its fraction first: 45.9 becomes 45 degrees and 450 tenths, unlike
        // the 307 above.
        fonts.SetSizeAngle(9, 45.9);
        EXPECT_EQ(dc.font().height, -9);
        EXPECT_EQ(dc.font().escapement, 450);
        // The style is replaced, not added to, so bold and its weight of 700 go. The angle is left
        // as it was.
        fonts.SetFaceSizeStyle(&arial, 20, kStyleItalic);
        EXPECT_EQ(dc.font().weight, 400);
        EXPECT_EQ(dc.font().italic, 1);
        EXPECT_EQ(dc.font().escapement, 450);
    }
    EXPECT_EQ(dc.pen(), (host::Pen{host::PenStyle::Solid, 3, 0x00FF00}));
    EXPECT_EQ(dc.font(), font);
    EXPECT_EQ(dc.textColor(), 0x010203u);
    EXPECT_EQ(dc.mixMode(), host::MixMode::CopyPen);
}

TEST(HlsColors, KnownValuesAndRoundTrips) {
    struct Case {
        ColorRef color;
        uint16_t h, l, s;
    };
    // The scale runs to 216, with red at hue 0, green at a third (72) and blue at two thirds
    // (144). Lightness is midway between the strongest and weakest channel, so pure red has 108.
    // Greys have no hue, which is given as 0.
    const Case cases[] = {
        {MakeColorRef(255, 0, 0), 0, 108, 216},   {MakeColorRef(255, 255, 255), 0, 216, 0},
        {MakeColorRef(0, 0, 0), 0, 0, 0},         {MakeColorRef(0, 255, 0), 72, 108, 216},
        {MakeColorRef(0, 0, 255), 144, 108, 216}, {MakeColorRef(128, 128, 128), 0, 108, 0},
    };
    for (const Case& c : cases) {
        uint16_t h = 0, l = 0, s = 0;
        ColorToHls(c.color, &h, &l, &s);
        EXPECT_EQ(h, c.h) << std::hex << c.color;
        EXPECT_EQ(l, c.l) << std::hex << c.color;
        EXPECT_EQ(s, c.s) << std::hex << c.color;
    }
    EXPECT_EQ(HlsToColor(0, 108, 216), MakeColorRef(255, 0, 0));
    EXPECT_EQ(HlsToColor(0, 216, 0), MakeColorRef(255, 255, 255));
    // Every colour of the default table comes back within the scale's steps.
    const ColorRef table[] = {0xFFFFFF, 0x00FFFF, 0x4080FF, 0x0000FF, 0x8000FF, 0xA00000, 0xFF0000, 0xFFB402,
                              0x00FF00, 0x00A000, 0x004080, 0x0040B4, 0xC0C0C0, 0x808080, 0x505050, 0x000000};
    for (ColorRef c : table) {
        uint16_t h = 0, l = 0, s = 0;
        ColorToHls(c, &h, &l, &s);
        ColorRef back = HlsToColor(h, l, s);
        // One step of the scale is 255 / 216, about 1.2 colour levels, so rounding in the three
        // parts makes an exact return impossible for some colours.
        EXPECT_NEAR(ColorRed(back), ColorRed(c), 3) << std::hex << c;
        EXPECT_NEAR(ColorGreen(back), ColorGreen(c), 3) << std::hex << c;
        EXPECT_NEAR(ColorBlue(back), ColorBlue(c), 3) << std::hex << c;
    }
    // Hue is circular with a period of 216, so 250 is the same as 34.
    EXPECT_EQ(HlsHueComponent(10, 100, 250), HlsHueComponent(10, 100, 34));
    EXPECT_EQ(HlsHueComponent(10, 100, -5), 10);
    EXPECT_EQ(HlsHueComponent(10, 100, 60), 100);
}

TEST(PointSets, BoundsAndGrowth) {
    // The rectangle starts out nonzero to show that an empty set overwrites it with zeros.
    Rect b{1, 1, 1, 1};
    GetPointsBounds(nullptr, 0, &b);
    EXPECT_EQ(b, (Rect{}));
    Point square[4] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
    // The bounds grow by 5 on the left and right and by 2 at the top and bottom, so 0 to 10
    // becomes -5 to 15 across.
    InflatePointSet(square, 4, 5, 2);
    EXPECT_EQ(square[0], (Point{-5, -2}));
    EXPECT_EQ(square[2], (Point{15, 22}));
    // A flat set grows along its one extent and stays where it is across.
    Point flat[3] = {{0, 7}, {5, 7}, {10, 7}};
    // The width goes from 10 to 20 around the middle, so the centre point stays at 5. There is no
    // height to scale, so the 4 has no effect.
    InflatePointSet(flat, 3, 5, 4);
    EXPECT_EQ(flat[0], (Point{-5, 7}));
    EXPECT_EQ(flat[1], (Point{5, 7}));
    EXPECT_EQ(flat[2], (Point{15, 7}));
    Point single[1] = {{3, 4}};
    InflatePointSet(single, 1, 5, 5);
    EXPECT_EQ(single[0], (Point{3, 4}));
}

TEST(RegionWrappers, CopyCombineClipAndEllipses) {
    host::Region a = host::Region::fromRect(0, 0, 10, 10);
    host::Region b;
    ResetRectRegion(&b, Rect{5, 0, 15, 10});
    host::Region out = NewEmptyRegion();
    EXPECT_EQ(out.kind(), host::RegionKind::Null);
    EXPECT_EQ(UnionRegions(a, b, &out), host::RegionKind::Simple);
    EXPECT_EQ(out.bounds(), (Rect{0, 0, 15, 10}));
    // Removing the overlap from 5 to 10 leaves two separate pieces, which one rectangle cannot
    // describe; the union above was a single rectangle.
    EXPECT_EQ(XorRegions(a, b, &out), host::RegionKind::Complex);
    EXPECT_FALSE(out.contains(7, 5));
    EXPECT_EQ(CopyRegion(a, &out), host::RegionKind::Simple);
    EXPECT_EQ(out, a);

    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawContext dc(image);
    Rect clip{0, 0, 10, 20};
    ClipToRect(dc, &clip);
    // The three pixels separate the cases: inside both ellipse and clip, inside the ellipse but
    // clipped away, and inside the clip but outside the ellipse.
    FillEllipseRegion(dc, Brush::solid(0), 0, 0, 20, 20);
    EXPECT_EQ(image.pixel(5, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    ClipToRect(dc, nullptr);
    EXPECT_FALSE(dc.clipRegion().has_value());
}

TEST(DrawRoutines, DottedBandDrawnTwiceDisappears) {
    QImage image(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(x * 6, y * 6, 90));
    const QImage before = image.copy();
    DrawContext dc(image);
    // Exclusive-or undoes itself, so repeating both bands restores the picture without a saved
    // copy, even where they cross.
    XorDottedBand(dc, 0, 12, 40, 12);
    XorDottedBand(dc, 20, 0, 20, 40);
    EXPECT_NE(image, before);
    int changed = 0;
    for (int x = 0; x < 40; ++x)
        changed += image.pixel(x, 12) != before.pixel(x, 12);
    EXPECT_EQ(changed, 20);  // every other pixel of the row
    EXPECT_EQ(image.pixel(5, 13), before.pixel(5, 13));
    XorDottedBand(dc, 20, 0, 20, 40);
    XorDottedBand(dc, 0, 12, 40, 12);
    EXPECT_EQ(image, before);
    // The routine also has to leave the context's mix mode and brush as it found them.
    EXPECT_EQ(dc.mixMode(), host::MixMode::CopyPen);
    EXPECT_EQ(dc.brush(), Brush::solid(0xFFFFFF));
}

TEST(DrawRoutines, PolygonRegionsOutlinesAndMarks) {
    host::DrawRecording recording;
    DrawContext rec(recording);
    Point box[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 0}};
    // The fourth point repeats the first, and the region is framed. Once that point is moved to
    // make a real fourth corner, the same call paints it.
    EXPECT_TRUE(FillPolygonRegion(rec, box, 4, true));
    EXPECT_EQ(recording.count("FrameRegion"), 1u);
    box[3] = Point{0, 10};
    EXPECT_TRUE(FillPolygonRegion(rec, box, 4, true));
    EXPECT_EQ(recording.count("PaintRegion"), 1u);
    // Two points enclose no area, so the call reports failure.
    EXPECT_FALSE(FillPolygonRegion(rec, box, 2, false));

    recording.clear();
    DrawCenterMark(rec, 50, 50, 10);
    // The call is looked up in the recording, so it has to be read before the recording is cleared
    // again.
    const host::DrawCall& ellipse = *recording.named("Ellipse")[0];
    EXPECT_EQ(ellipse.points[0], (Point{47, 47}));
    EXPECT_EQ(ellipse.points[1], (Point{54, 54}));
    EXPECT_EQ(recording.count("LineTo"), 2u);

    recording.clear();
    FrameGeometry g;
    g.x = 10;
    g.y = 10;
    g.width = 20;
    g.height = 10;
    g.angle = 90;
    // The frame turns about its first corner, (10, 10), which stays put. At 90 degrees the 20-wide
    // top edge points straight up and ends at (10, -10), and the fourth line closes the outline at
    // the start.
    DrawGeometryOutline(rec, g);
    auto lines = recording.named("LineTo");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->points[0], (Point{10, -10}));
    EXPECT_EQ(lines[3]->points[0], (Point{10, 10}));
}

TEST_F(BrushIndexTest, SwatchStripHasOneCellPerIndex) {
    QImage strip = MakePatternSwatchStrip(60, 20);
    ASSERT_EQ(strip.width(), 60);
    ASSERT_EQ(strip.height(), 20 * 11);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    for (int cell = 0; cell < 11; ++cell) {
        const int top = cell * 20;
        // Within a 60 x 20 cell, column 0 and the last row stay white, so the frame runs from
        // column 1 to 59 and from row 1 to 18, and stacked cells remain apart.
        EXPECT_EQ(strip.pixel(0, top + 5), white) << cell;
        EXPECT_EQ(strip.pixel(1, top + 5), black) << cell;  // the frame
        EXPECT_EQ(strip.pixel(59, top + 5), black) << cell;
        EXPECT_EQ(strip.pixel(30, top + 1), black) << cell;
        EXPECT_EQ(strip.pixel(30, top + 18), black) << cell;
        EXPECT_EQ(strip.pixel(30, top + 19), white) << cell;
    }
    EXPECT_EQ(strip.pixel(30, 10), black);       // solid
    EXPECT_EQ(strip.pixel(30, 20 + 10), white);  // hollow
    EXPECT_TRUE(MakePatternSwatchStrip(0, 20).isNull());
}

TEST(FontDescriptorRecord, StoredLayoutAndComparison) {
    FontDescriptor d;
    d.typeFlags = 4;
    d.charset = 238;
    d.pitchAndFamily = 0x22;
    std::strcpy(d.face, "Liberation Sans");
    // The padding is set to show that it is not stored: byte 38 is still written as 0.
    d.padding[0] = 0x55;
    d.emSize = 2048;
    uint8_t bytes[kFontDescriptorSize];
    WriteFontDescriptor(d, bytes);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(bytes[4], 238);
    EXPECT_EQ(bytes[5], 0x22);
    // Sixteen bytes are the 15 characters and the terminator.
    EXPECT_EQ(std::memcmp(bytes + 6, "Liberation Sans", 16), 0);
    EXPECT_EQ(bytes[38], 0);
    // 2048 is 0x0800, stored low byte first.
    EXPECT_EQ(bytes[40], 0x00);
    EXPECT_EQ(bytes[41], 0x08);
    FontDescriptor back = ReadFontDescriptor(bytes);
    EXPECT_TRUE(SameFont(back, d));
    EXPECT_EQ(back.emSize, 2048);
    // The em size is no part of a font's identity, but the case of the face name is.
    back.emSize = 1000;
    EXPECT_TRUE(SameFont(back, d));
    back.face[0] = 'l';
    EXPECT_FALSE(SameFont(back, d));
}
