/*
 * Checks the drawing context by painting on small images and comparing pixels, by reading back the
 * calls a recording target kept, and by painting as a printer does. Many tests draw the same thing
 * in two ways that must agree, such as clipped against cut beforehand, scrolled against
 * unscrolled, or with a filled figure cache against an emptied one. Coordinates pass from logical
 * to device units through the window and viewport origins, while clip regions are given in device
 * units. Where two pictures are compared, a separate check on the amount of ink often keeps two
 * blank images from passing.
 */
#include "host/draw_context.h"
#include "host/draw_recording.h"
#include "host/figure_cache.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace host;

namespace {

// Pixels are written 0xAARRGGBB, whereas colours given to pens and brushes are 0x00BBGGRR. A brush
// of 0x0000FF is therefore red and reads back as 0xFFFF0000.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// The RGB32 format always reads back with alpha 0xFF, so pixels can be compared directly with the
// constants above. Many expected bounds rely on the default size of 40 by 30.
QImage White(int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// The bounds of the pixels that are not white, as (left, top, right, bottom)
// with right and bottom exclusive; all zero when there are none.
Rect InkBounds(const QImage& image) {
    // The edges start crossed over, left at the width and right at 0, so the first inked pixel
    // sets all four. Without any ink they would stay crossed, which is why the flag decides what
    // is returned.
    Rect r{image.width(), image.height(), 0, 0};
    bool any = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite) {
                any = true;
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return any ? r : Rect{};
}

// White painted on white does not count as ink, so this measures visible change and not how much
// was painted.
int InkCount(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != kWhite;
    return n;
}

// A negative height asks for the character height without the internal leading: -1000 gives a
// total height of 1000 plus that leading, as the metrics test checks.
FontSpec Font(const char* face, int32_t height) {
    FontSpec f;
    std::strncpy(f.face, face, sizeof f.face - 1);
    f.height = height;
    return f;
}

}  // namespace

TEST(DrawContextShapes, HugeLinesDrawOnlyTheirVisiblePart) {
    // A damaged document's line from far outside the int16 range crosses the
    // image; it must be drawn quickly and where it crosses.
    QImage image = White();
    {
        DrawContext dc(image);
        // The ends are 4,000,000,000 units apart, more than a 32-bit signed integer holds, so the
        // length cannot be worked out in int32_t on the way to the clipped line.
        dc.moveTo(-2000000000, 10);
        dc.lineTo(2000000000, 10);
        dc.moveTo(20, -2000000000);
        dc.lineTo(20, 2000000000);
    }
    // The horizontal line spans all 40 columns and the vertical one all 30 rows, so together their
    // bounds are the whole image.
    EXPECT_EQ(InkBounds(image), (Rect{0, 0, 40, 30}));
    EXPECT_EQ(image.pixel(5, 10), 0xFF000000u);
    EXPECT_EQ(image.pixel(20, 25), 0xFF000000u);
}

// Lines and filled figures that reach past the image draw the pixels
// inside it as they do on an image large enough to hold them whole.
TEST(DrawContextShapes, FiguresPastTheEdgeDrawAsOnALargerImage) {
    // Two points are drawn as a line, three or more as a filled polygon.
    const std::vector<std::vector<Point>> figures{
        {{-300, -100}, {150, 140}},
        {{190, -80}, {-35, 149}},
        {{-120, 7}, {260, 23}},
        {{-90, -60}, {170, -20}, {230, 120}, {10, 180}},
        {{50, -400}, {260, 90}, {-77, 133}},
    };
    for (size_t i = 0; i < figures.size(); ++i) {
        const std::vector<Point>& f = figures[i];
        QImage small = White(200, 150);
        QImage large = White(1200, 1200);
        for (QImage* image : {&small, &large}) {
            DrawContext dc(*image);
            // Shifted by 500, the figures lie wholly inside the large image: the furthest point
            // up, y = -400, lands on row 100, and the furthest right, x = 260, on column 760.
            // Cutting out 200 by 150 pixels at (500, 500) then gives what the small image should
            // show.
            if (image == &large)
                dc.setViewportOrigin(Point{500, 500});
            dc.setBrush(Brush::solid(0x0000FF));
            if (f.size() == 2) {
                dc.moveTo(f[0].x, f[0].y);
                dc.lineTo(f[1].x, f[1].y);
            } else {
                dc.polygon(f.data(), int32_t(f.size()));
            }
        }
        EXPECT_EQ(small, large.copy(500, 500, 200, 150)) << i;
    }
}

TEST(DrawContextShapes, RectangleCoversLeftTopToRightBottomExclusive) {
    QImage image = White();
    DrawContext dc(image);
    dc.setBrush(Brush::solid(0x0000FF));
    dc.rectangle(5, 6, 15, 12);
    // The right and bottom edges are not painted: the last column is 14 and the last row 11.
    EXPECT_EQ(InkBounds(image), (Rect{5, 6, 15, 12}));
    EXPECT_EQ(image.pixel(5, 6), kBlack);  // the pen's border
    EXPECT_EQ(image.pixel(14, 11), kBlack);
    EXPECT_EQ(image.pixel(6, 7), 0xFFFF0000);  // the brush inside
}

TEST(DrawContextShapes, NullPenFillIsOneUnitSmaller) {
    QImage image = White();
    DrawContext dc(image);
    dc.setPen(Pen{PenStyle::Null, 0, 0});
    dc.setBrush(Brush::solid(0));
    dc.rectangle(5, 6, 15, 12);
    // With no pen to draw the border, the fill stops one unit short at the right and bottom: 15
    // becomes 14 and 12 becomes 11. The ellipse below follows the same rule, its right edge going
    // from 22 to 21.
    EXPECT_EQ(InkBounds(image), (Rect{5, 6, 14, 11}));
    image.fill(kWhite);
    dc.ellipse(2, 2, 22, 12);
    Rect ink = InkBounds(image);
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 2);
    EXPECT_EQ(ink.right, 21);
    EXPECT_EQ(ink.bottom, 11);
}

TEST(DrawContextShapes, LinesLeaveOutTheirLastPoint) {
    QImage image = White();
    DrawContext dc(image);
    dc.moveTo(2, 3);
    dc.lineTo(10, 3);
    // Columns 2 to 9 are painted. Column 10 is left out, yet it becomes the current position, so a
    // line continued from there paints the shared point once.
    EXPECT_EQ(InkBounds(image), (Rect{2, 3, 10, 4}));
    EXPECT_EQ(dc.currentPosition(), (Point{10, 3}));
    // A closed outline draws every corner once.
    image.fill(kWhite);
    std::array<Point, 4> square{Point{2, 2}, Point{8, 2}, Point{8, 8}, Point{2, 8}};
    dc.setBrush(Brush::hollow());
    dc.polygon(square.data(), 4);
    // Each side runs 6 units and leaves its end corner to the next side, so 4 times 6 pixels are
    // painted. Corners drawn twice would vanish in an exclusive-or mix.
    EXPECT_EQ(InkCount(image), 24);
}

// A wide pen lays width / 2 units above (left of) its line and the rest
// below (right): a 2-unit line along y = 10 covers rows 9 and 10, so one
// drawn along the bottom of a rectangle takes in the rectangle's last row.
TEST(DrawContextShapes, WideLinesLieHalfAboveTheirPoints) {
    const struct {
        int32_t width;
        int32_t first;  // first row (column) covered
        int32_t last;
    } cases[] = {{2, 9, 10}, {3, 9, 11}, {4, 8, 11}, {5, 8, 12}};
    // Half the width is rounded down: a 3-unit line has 1 row above and covers 9 to 11, a 5-unit
    // line has 2 above and covers 8 to 12.
    for (const auto& c : cases) {
        QImage image = White();
        DrawContext dc(image);
        dc.setPen(Pen{PenStyle::Solid, c.width, 0});
        dc.moveTo(2, 10);
        dc.lineTo(16, 10);
        dc.moveTo(30, 2);
        dc.lineTo(30, 25);
        // One index serves both lines: the vertical one is at x = 30, which is 20 more than the
        // horizontal one's y = 10. Samples are taken at x = 8 and y = 15, well away from the ends
        // of the lines.
        for (int32_t k = 0; k < 20; ++k) {
            const bool inside = k >= c.first && k <= c.last;
            EXPECT_EQ(image.pixel(8, k) == kBlack, inside) << "width " << c.width << ", row " << k;
            EXPECT_EQ(image.pixel(k + 20, 15) == kBlack, inside)
                << "width " << c.width << ", column " << k + 20;
        }
    }
}

TEST(DrawContextShapes, ViewportAndWindowOriginsMoveTheDrawing) {
    QImage image = White();
    DrawContext dc(image);
    dc.setViewportOrigin(Point{10, 5});
    dc.setWindowOrigin(Point{3, 1});
    dc.setPen(Pen{PenStyle::Null, 0, 0});
    dc.setBrush(Brush::solid(0));
    dc.fillRect(Rect{0, 0, 4, 2}, Brush::solid(0));
    // Device is logical minus window origin plus viewport origin: 0 - 3 + 10 = 7 across and 0 - 1
    // + 5 = 4 down. The 4 by 2 rectangle thus ends at (11, 6).
    EXPECT_EQ(InkBounds(image), (Rect{7, 4, 11, 6}));
    EXPECT_EQ(dc.toDevice(Point{0, 0}), (Point{7, 4}));
    EXPECT_EQ(dc.toLogical(Point{7, 4}), (Point{0, 0}));
}

// Each kind of feedback drawn twice in not-exclusive-or leaves the picture
// exactly as it was, over a picture that is not plain white.
TEST(DrawContextFeedback, NotXorDrawnTwiceLeavesTheImageUnchanged) {
    QImage image = White(60, 50);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) & 0xFF));
    const QImage before = image.copy();
    DrawContext dc(image);
    // The mix stores NOT (pen XOR pixel), which undoes itself. With pen 0xCC over 0x12 the first
    // pass gives 0x21 and the second 0x12 again. This holds only if both passes touch each pixel
    // equally often.
    dc.setMixMode(MixMode::NotXorPen);
    const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    std::array<Point, 5> star{Point{30, 2}, Point{42, 45}, Point{5, 16}, Point{55, 16}, Point{18, 45}};
    auto drawAll = [&] {
        dc.setBrush(Brush::monoPattern8x8(checker));
        dc.rectangle(3, 4, 40, 30);
        dc.setBrush(Brush::solid(0x3366CC));
        dc.ellipse(10, 10, 55, 45);
        dc.setPolyFillMode(FillMode::Winding);
        dc.polygon(star.data(), 5);
        dc.roundRect(1, 1, 59, 49, 20, 16);
        dc.moveTo(0, 0);
        dc.lineTo(59, 49);
        dc.paintRegion(Region::ellipse(20, 5, 50, 25));
        dc.frameRegion(Region::fromRect(2, 2, 30, 30), Brush::solid(0), 3, 2);
    };
    drawAll();
    // Without this check, calls that painted nothing would pass the test.
    EXPECT_NE(image, before);
    drawAll();
    EXPECT_EQ(image, before);
}

TEST(DrawContextFeedback, MixModesCombineThePenWithThePicture) {
    struct Case {
        MixMode mix;
        QRgb over;     // what was there
        ColorRef pen;  // 0x00BBGGRR
        QRgb expected;
    };
    // The pen column has blue in its high byte and the pixel columns have red there. So MergePen
    // puts red (0x0000FF) over green and gives yellow, 0xFFFFFF00, and XorPen with red turns white
    // into cyan. Invert and Nop take no account of the pen.
    const Case cases[] = {
        {MixMode::CopyPen, 0xFF123456, 0x0000FF, 0xFFFF0000},
        {MixMode::MaskPen, 0xFF00FF00, 0x00FFFF, 0xFF00FF00},  // yellow AND green
        {MixMode::MergePen, 0xFF00FF00, 0x0000FF, 0xFFFFFF00},
        {MixMode::XorPen, 0xFFFFFFFF, 0x0000FF, 0xFF00FFFF},
        {MixMode::NotXorPen, 0xFFFFFFFF, 0x000000, 0xFF000000},
        {MixMode::Invert, 0xFF0000FF, 0x000000, 0xFFFFFF00},
        {MixMode::Nop, 0xFF123456, 0x000000, 0xFF123456},
    };
    for (const Case& c : cases) {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(c.over);
        DrawContext dc(image);
        dc.setMixMode(c.mix);
        dc.setBrush(Brush::solid(c.pen));
        dc.paintRegion(Region::fromRect(0, 0, 2, 2));
        EXPECT_EQ(image.pixel(1, 1), c.expected) << int(c.mix);
        // This pixel lies outside the region and must keep its colour whatever the mix.
        EXPECT_EQ(image.pixel(3, 3), c.over) << int(c.mix);
    }
}

TEST(DrawContextClip, ClipRegionLimitsPainting) {
    QImage image = White();
    DrawContext dc(image);
    Region clip = Region::fromRect(10, 10, 20, 20);
    dc.selectClipRegion(&clip);
    dc.fillRect(Rect{0, 0, 40, 30}, Brush::solid(0));
    EXPECT_EQ(InkBounds(image), (Rect{10, 10, 20, 20}));
    // The clip is in device units: moving the viewport does not move it.
    dc.setViewportOrigin(Point{5, 5});
    image.fill(kWhite);
    dc.fillRect(Rect{0, 0, 10, 10}, Brush::solid(0));
    // The rectangle now covers device 5 to 15, and the clip, still at 10 to 20, leaves 10 to 15.
    EXPECT_EQ(InkBounds(image), (Rect{10, 10, 15, 15}));
    dc.intersectClipRect(Rect{0, 0, 7, 20});  // logical: device x 5-12
    image.fill(kWhite);
    dc.fillRect(Rect{-5, -5, 30, 30}, Brush::solid(0));
    // The new box is device 5 to 12 across and 5 to 25 down. Cut with the old clip of 10 to 20
    // both ways, it leaves columns 10 to 11 and rows 10 to 19.
    EXPECT_EQ(InkBounds(image), (Rect{10, 10, 12, 20}));
    // The box comes back in logical units: the device clip (10, 10, 12, 20) less the viewport's 5.
    EXPECT_EQ(dc.clipBox(), (Rect{5, 5, 7, 15}));
    dc.selectClipRegion(nullptr);
    // A null region takes the clip away altogether, which is not the same as an empty clip that
    // would let nothing through.
    EXPECT_FALSE(dc.clipRegion().has_value());
}

TEST(DrawContextClip, UpdateRegionAndClipBothApply) {
    QImage image = White();
    DrawContext dc(image);
    Region update = Region::fromRect(0, 0, 15, 30);
    Region clip = Region::fromRect(10, 0, 40, 30);
    dc.setUpdateRegion(&update);
    dc.selectClipRegion(&clip);
    dc.fillRect(Rect{0, 0, 40, 30}, Brush::solid(0));
    // Columns 0 to 14 are due for update and columns 10 to 39 pass the clip; only 10 to 14 satisfy
    // both.
    EXPECT_EQ(InkBounds(image), (Rect{10, 0, 15, 30}));
}

// Regions painted, filled and framed in logical units land where the
// origins put them, within a clip of every kind: as the same regions built
// in device units and painted with the origins at zero.
TEST(DrawContextClip, RegionsLandWhereTheOriginsPutThemWithinAnyClip) {
    const Point vp{-37, -23};
    const Point wo{4, 9};
    // The origins shift a drawing by -37 - 4 = -41 across and -23 - 9 = -32 down. Drawing at (41,
    // 32) under them must therefore land where drawing at (0, 0) does without them.
    const int32_t dx = vp.x - wo.x;
    const int32_t dy = vp.y - wo.y;
    // A four-sided figure with slanted edges, so that its region has many bands of differing width
    // and not one box.
    auto turned = [](int32_t x, int32_t y) {
        const std::vector<Point> p{{x + 20, y}, {x + 70, y + 15}, {x + 55, y + 60}, {x + 5, y + 45}};
        return Region::polygon(p.data(), 4, FillMode::Alternate);
    };
    const struct {
        const char* what;
        std::optional<Region> clip;  // device units
    } clips[] = {
        {"no clip", std::nullopt},
        {"a box", Region::fromRect(20, 10, 90, 70)},
        {"an ellipse", Region::ellipse(5, 0, 110, 75)},
        {"an ellipse less a box",
         [] {
             Region r = Region::ellipse(0, 5, 120, 80);
             r.combine(r, Region::fromRect(40, 30, 70, 50), RegionCombine::Diff);
             return r;
         }()},
    };
    auto draw = [&](DrawContext& dc, int32_t x, int32_t y) {
        dc.setBrush(Brush::solid(0x0000FF));
        dc.paintRegion(Region::ellipse(x + 10, y + 5, x + 80, y + 55));
        dc.fillRegion(turned(x + 30, y + 10),
                      Brush::monoPattern8x8(
                          std::array<uint8_t, 8>{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}.data()));
        dc.frameRegion(Region::ellipse(x, y, x + 100, y + 70), Brush::solid(0x00FF00), 2, 1);
        // As a frame makes its outline: a path's region, taken to logical
        // units, painted back.
        dc.beginPath();
        dc.ellipse(x + 50, y + 20, x + 110, y + 75);
        dc.endPath();
        std::optional<Region> path = dc.pathToRegion();
        ASSERT_TRUE(path.has_value());
        // The path's region is in device units, while paintRegion expects logical ones and adds
        // the shift itself. Without taking it off here, the shift would be applied twice.
        path->offset(-(dc.viewportOrigin().x - dc.windowOrigin().x),
                     -(dc.viewportOrigin().y - dc.windowOrigin().y));
        dc.setBrush(Brush::solid(0x808000));
        dc.paintRegion(*path);
    };
    for (const auto& c : clips) {
        QImage moved = White(130, 90);
        {
            DrawContext dc(moved);
            dc.setViewportOrigin(vp);
            dc.setWindowOrigin(wo);
            // The same region serves both pictures unchanged, since a clip is in device units and
            // the origins do not move it.
            if (c.clip)
                dc.selectClipRegion(&*c.clip);
            draw(dc, -dx, -dy);
        }
        QImage placed = White(130, 90);
        {
            DrawContext dc(placed);
            if (c.clip)
                dc.selectClipRegion(&*c.clip);
            draw(dc, 0, 0);
        }
        // Makes sure enough of the drawing shows through each clip for the comparison to mean
        // something.
        EXPECT_GT(InkCount(placed), 2000) << c.what;
        EXPECT_TRUE(moved == placed) << c.what;
    }
}

TEST(DrawContextBrushes, HatchesHonourTheBackgroundModeAndPatternsTheColours) {
    QImage image = White(16, 16);
    DrawContext dc(image);
    dc.setPen(Pen{PenStyle::Null, 0, 0});
    dc.setBkColor(0x00FF00);
    dc.setBkMode(BkMode::Transparent);
    dc.fillRegion(Region::fromRect(0, 0, 16, 16), Brush::hatched(HatchStyle::Horizontal, 0xFF0000));
    int blue = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            QRgb p = image.pixel(x, y);
            // In transparent mode the gaps between the lines keep what was there, so only white
            // and the hatch's blue may appear.
            EXPECT_TRUE(p == kWhite || p == 0xFF0000FF);
            blue += p == 0xFF0000FF;
        }
    // Two lines of 16 pixels each.
    EXPECT_EQ(blue, 32);  // one line in eight, both copies of the pattern
    dc.setBkMode(BkMode::Opaque);
    dc.fillRegion(Region::fromRect(0, 0, 16, 16), Brush::hatched(HatchStyle::Horizontal, 0xFF0000));
    // In opaque mode the gaps are filled with the background colour, and this pixel lies in a gap,
    // so it turns green.
    EXPECT_EQ(image.pixel(0, 0), 0xFF00FF00);

    // A monochrome pattern paints its 0 bits in the text colour and its 1
    // bits in the background colour, from the brush origin.
    const uint8_t rows[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    dc.setTextColor(0x0000FF);
    dc.setBkColor(0xFFFFFF);
    dc.setBrushOrigin(Point{3, 2});
    dc.fillRegion(Region::fromRect(0, 0, 16, 16), Brush::monoPattern8x8(rows));
    EXPECT_EQ(image.pixel(3, 2), 0xFFFF0000);
    EXPECT_EQ(image.pixel(11, 10), 0xFFFF0000);
    EXPECT_EQ(image.pixel(4, 2), kWhite);
}

TEST(DrawContextRegions, ShapesAndSetOperations) {
    Region r = Region::fromRect(10, 20, 0, 5);  // edges put in order
    EXPECT_EQ(r.bounds(), (Rect{0, 5, 10, 20}));
    EXPECT_EQ(r.kind(), RegionKind::Simple);
    EXPECT_TRUE(r.contains(0, 5));
    EXPECT_FALSE(r.contains(10, 5));

    // A pentagram: the winding rule fills its centre, alternate leaves it.
    std::array<Point, 5> star{Point{50, 0}, Point{79, 90}, Point{2, 34}, Point{97, 34}, Point{20, 90}};
    Region winding = Region::polygon(star.data(), 5, FillMode::Winding);
    Region alternate = Region::polygon(star.data(), 5, FillMode::Alternate);
    // The centre is enclosed twice by the outline. Winding counts that as inside, while alternate
    // takes an even number of crossings as outside. The point tested next, in the upper tip, is
    // enclosed once and is inside either way.
    EXPECT_TRUE(winding.contains(50, 50));
    EXPECT_FALSE(alternate.contains(50, 50));
    EXPECT_TRUE(alternate.contains(50, 10));

    Region a = Region::fromRect(0, 0, 10, 10);
    Region b = Region::fromRect(5, 5, 15, 15);
    struct Case {
        RegionCombine mode;
        int area;
    };
    // Each square holds 100 and they share 25: Or is 200 - 25, Xor is 200 - 50, Diff is 100 - 25.
    // Copy takes the first region and ignores the second.
    for (Case c : {Case{RegionCombine::And, 25}, Case{RegionCombine::Or, 175}, Case{RegionCombine::Xor, 150},
                   Case{RegionCombine::Diff, 75}, Case{RegionCombine::Copy, 100}}) {
        Region out;
        out.combine(a, b, c.mode);
        // Adding up the rectangles gives the true area only if they do not overlap, so this also
        // checks that rects() returns disjoint ones.
        int area = 0;
        for (const Rect& rect : out.rects())
            area += rect.width() * rect.height();
        EXPECT_EQ(area, c.area) << int(c.mode);
    }
    Region empty;
    // The first square less the shared corner is L-shaped, which no single rectangle can describe,
    // so the kind is Complex.
    EXPECT_EQ(empty.combine(a, b, RegionCombine::Diff), RegionKind::Complex);
    EXPECT_EQ(empty.kind(), RegionKind::Complex);
    Region none;
    EXPECT_EQ(none.kind(), RegionKind::Null);
    EXPECT_EQ(none.bounds(), (Rect{}));

    Region moved = a;
    moved.offset(3, -2);
    EXPECT_EQ(moved.bounds(), (Rect{3, -2, 13, 8}));

    // The frame is 2 units thick at the left and right and 1 unit at the top and bottom. Column 1
    // is therefore in and column 2 out, row 0 in and row 1 out.
    Region frame = Region::fromRect(0, 0, 10, 8).frame(2, 1);
    EXPECT_TRUE(frame.contains(1, 4));
    EXPECT_FALSE(frame.contains(2, 4));
    EXPECT_TRUE(frame.contains(5, 0));
    EXPECT_FALSE(frame.contains(5, 1));
}

TEST(DrawContextPaths, PathsFillStrokeAndBecomeRegions) {
    QImage image = White();
    DrawContext dc(image);
    ASSERT_TRUE(dc.beginPath());
    dc.moveTo(5, 5);
    dc.lineTo(25, 5);
    dc.lineTo(25, 15);
    dc.lineTo(5, 15);
    dc.closeFigure();
    EXPECT_EQ(InkCount(image), 0);  // nothing is drawn inside the bracket
    ASSERT_TRUE(dc.endPath());
    std::vector<PathPoint> points = dc.pathPoints();
    // Closing the figure adds no fifth point; it sets a flag on the last one, as the check on
    // points[3] shows.
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], (PathPoint{Point{5, 5}, kPathMoveTo}));
    EXPECT_EQ(points[3], (PathPoint{Point{5, 15}, uint8_t(kPathLineTo | kPathCloseFigure)}));
    std::optional<Region> region = dc.pathToRegion();
    ASSERT_TRUE(region.has_value());
    EXPECT_EQ(region->bounds(), (Rect{5, 5, 25, 15}));
    // Turning the path into a region consumed it, so there is nothing left to fill and the call
    // must report that.
    EXPECT_FALSE(dc.fillPath());  // the path was used up

    // Two figures, the inner one reversed, filled alternately: a ring.
    dc.setBrush(Brush::solid(0));
    dc.beginPath();
    dc.rectangle(0, 0, 30, 30);
    dc.rectangle(10, 10, 20, 20);
    dc.endPath();
    ASSERT_TRUE(dc.fillPath());
    EXPECT_EQ(image.pixel(5, 5), kBlack);
    // The point lies inside both rectangles, so it is crossed an even number of times and stays
    // unpainted.
    EXPECT_EQ(image.pixel(14, 14), kWhite);

    dc.beginPath();
    dc.lineTo(3, 3);
    // Aborting drops the open bracket, so the endPath that follows has nothing to end.
    EXPECT_TRUE(dc.abortPath());
    EXPECT_FALSE(dc.endPath());
}

// A frame makes its outline as a path's region in device units, taken to
// logical units, wherever the view is scrolled at the time: the same
// figure gives the same pixels on either side of the device origin, its
// curves' halves rounded alike, so a frame outlined after a zoom or a move
// shows as one outlined afresh.
TEST(DrawContextPaths, AFiguresRegionIsTheSameWhereverTheViewIsScrolled) {
    const struct {
        const char* what;
        std::function<void(DrawContext&)> trace;
    } figures[] = {
        {"an ellipse of odd width and height", [](DrawContext& dc) { dc.ellipse(167, 96, 177, 103); }},
        {"an ellipse of even width and height", [](DrawContext& dc) { dc.ellipse(40, 30, 80, 60); }},
        {"a small round rectangle", [](DrawContext& dc) { dc.roundRect(21, 13, 36, 26, 7, 5); }},
        {"a turned curve",
         [](DrawContext& dc) {
             const Point curve[] = {{10, 10}, {31, 2}, {47, 29}, {64, 15}, {51, 41}, {23, 38}, {10, 10}};
             dc.polyBezier(curve, 7);
         }},
    };
    // Draws a figure with the view scrolled and moves the resulting region back by the same
    // amount. Scrolled by 241, the first ellipse's left edge goes from 167 to -74 in device units
    // and returns to 167, so the result should not depend on the scroll.
    const auto outline = [](const auto& trace, const Point& scrolled) {
        QImage image = White(300, 200);
        DrawContext dc(image);
        dc.setViewportOrigin(Point{-scrolled.x, -scrolled.y});
        EXPECT_TRUE(dc.beginPath());
        trace(dc);
        EXPECT_TRUE(dc.endPath());
        // The whole region is needed because some scrolls push the figure off the image: at 1000
        // every column is negative. A region cut to the picture would come back empty there.
        std::optional<Region> region = dc.pathToWholeRegion();
        EXPECT_TRUE(region.has_value());
        // The check above records a failure but does not leave the function, so the empty value
        // must be caught before it is used. A fatal ASSERT is not possible in a lambda that
        // returns a value.
        if (!region)
            return Region();
        region->offset(scrolled.x, scrolled.y);
        return region->settled();
    };
    for (const auto& figure : figures) {
        FigureCache::local().clear();
        const Region unscrolled = outline(figure.trace, Point{0, 0});
        EXPECT_FALSE(unscrolled.isEmpty()) << figure.what;
        for (const Point scrolled : {Point{241, 103}, Point{160, 93}, Point{1000, 7}, Point{-50, -300}}) {
            // Emptied before every outline, so that each one is worked out at its own place and
            // not taken from what the unscrolled run left in the cache.
            FigureCache::local().clear();
            EXPECT_TRUE(outline(figure.trace, scrolled) == unscrolled)
                << figure.what << ", scrolled by " << scrolled.x << "," << scrolled.y;
        }
    }
}

TEST(DrawContextState, SaveAndRestoreBringBackTheWholeState) {
    QImage image = White();
    DrawContext dc(image);
    dc.setTextColor(0x112233);
    Region clip = Region::fromRect(0, 0, 5, 5);
    dc.selectClipRegion(&clip);
    const int level = dc.save();
    // Levels count from 1, and the number returned is the one to pass to restore later.
    EXPECT_EQ(level, 1);
    dc.setTextColor(0x445566);
    dc.setMixMode(MixMode::XorPen);
    dc.selectClipRegion(nullptr);
    dc.setViewportOrigin(Point{4, 4});
    EXPECT_EQ(dc.save(), 2);
    // A negative level counts back from the newest, so -1 undoes only the second save. The colour
    // was 0x445566 by then and stays so.
    EXPECT_TRUE(dc.restore(-1));
    EXPECT_EQ(dc.textColor(), 0x445566u);
    // Going back to level 1 undoes all that was changed since the first save: the colour, the mix,
    // the removed clip and the viewport.
    EXPECT_TRUE(dc.restore(1));
    EXPECT_EQ(dc.textColor(), 0x112233u);
    EXPECT_EQ(dc.mixMode(), MixMode::CopyPen);
    ASSERT_TRUE(dc.clipRegion().has_value());
    EXPECT_EQ(dc.clipRegion()->bounds(), (Rect{0, 0, 5, 5}));
    EXPECT_EQ(dc.viewportOrigin(), (Point{0, 0}));
    // Restoring a level also removes it, so it cannot be restored twice.
    EXPECT_FALSE(dc.restore(1));
}

TEST(DrawContextText, UpdatingTheCurrentPositionAdvancesByTheMeasuredWidth) {
    QImage image = White(300, 80);
    DrawContext dc(image);
    dc.setFont(Font("Liberation Sans", -24));
    dc.setTextAlign(kTextAlignBaseline | kTextAlignUpdateCp);
    dc.setBkMode(BkMode::Transparent);
    dc.moveTo(10, 50);
    const char* text = "Label 42";
    const Size extent = dc.textExtent(text, 8);
    int32_t sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += dc.charWidth(uint8_t(text[i]));
    // The extent is exactly the sum of the single widths, so text may be measured character by
    // character and still line up with how it is drawn.
    EXPECT_EQ(extent.cx, sum);
    EXPECT_GT(extent.cx, 60);
    // With kTextAlignUpdateCp the coordinates passed here are ignored: the text starts at the
    // current position (10, 50) and leaves that position at its end.
    ASSERT_TRUE(dc.textOut(0, 0, text, 8));
    EXPECT_EQ(dc.currentPosition(), (Point{10 + extent.cx, 50}));
    Rect ink = InkBounds(image);
    EXPECT_GE(ink.left, 10);
    // Two units are allowed for a last glyph whose ink reaches past its advance width.
    EXPECT_LE(ink.right, 10 + extent.cx + 2);
    EXPECT_LT(ink.bottom, 50 + dc.textMetrics().descent + 1);
    EXPECT_GT(ink.top, 50 - dc.textMetrics().ascent - 1);
}

TEST(DrawContextText, MetricsScaleWithTheCharacterHeightAndMatchEveryTarget) {
    // A context made without a target can still measure text. The loop below holds it to the same
    // extents as an image and a recording, so a layout measured beforehand fits wherever it is
    // drawn.
    DrawContext measuring;
    measuring.setFont(Font("Liberation Sans", -1000));
    const TextMetrics big = measuring.textMetrics();
    EXPECT_EQ(measuring.textFace(), "Liberation Sans");
    EXPECT_EQ(big.internalLeading, big.height - 1000);
    // The high four bits hold the font family, the low ones are separate flags, so the family is
    // masked out before it is compared.
    EXPECT_EQ(big.pitchAndFamily & 0xF0, kFamilySwiss);
    EXPECT_TRUE(big.pitchAndFamily & kMetricsTrueType);
    EXPECT_TRUE(big.pitchAndFamily & kMetricsVariablePitch);

    QImage image = White();
    DrawContext onImage(image);
    DrawRecording recording;
    DrawContext recorder(recording);
    for (int32_t h : {-7, -12, -33, 40}) {
        measuring.setFont(Font("Liberation Sans", h));
        onImage.setFont(Font("Liberation Sans", h));
        recorder.setFont(Font("Liberation Sans", h));
        for (const char* s : {"W", "il1", "Quantity: 12,50"}) {
            int n = int(std::strlen(s));
            EXPECT_EQ(measuring.textExtent(s, n), onImage.textExtent(s, n));
            EXPECT_EQ(measuring.textExtent(s, n), recorder.textExtent(s, n));
        }
    }
}

TEST(DrawContextText, EscapementTurnsTheBaselineAndTheAdvance) {
    DrawRecording recording;
    DrawContext dc(recording);
    FontSpec font = Font("Liberation Sans", -20);
    // Escapement is in tenths of a degree, counter-clockwise: 900 is a quarter turn, so text runs
    // up the page.
    font.escapement = 900;
    dc.setFont(font);
    dc.setTextAlign(kTextAlignBaseline | kTextAlignUpdateCp);
    dc.moveTo(100, 100);
    const int32_t w = dc.textExtent("AB", 2).cx;
    dc.textOut(0, 0, "AB", 2);
    // The advance turns with the baseline: the whole width w is taken from y, which grows
    // downward, and x stays at 100.
    EXPECT_EQ(dc.currentPosition(), (Point{100, 100 - w}));
    ASSERT_EQ(recording.count("TextOut"), 1u);
    EXPECT_EQ(recording.named("TextOut")[0]->text, "AB");

    QImage image = White(200, 200);
    DrawContext onImage(image);
    onImage.setFont(font);
    onImage.setTextAlign(kTextAlignBaseline);
    onImage.setBkMode(BkMode::Transparent);
    onImage.textOut(100, 150, "HHHH", 4);
    Rect ink = InkBounds(image);
    EXPECT_GT(ink.height(), ink.width());  // runs upward
    // The baseline is now the vertical line x = 100, and letters without descenders stand wholly
    // to its left. One pixel is allowed for rounding.
    EXPECT_LE(ink.right, 101);
}

TEST(DrawContextImages, BlitCodesWorkPerPixel) {
    QImage source(2, 1, QImage::Format_RGB32);
    source.setPixel(0, 0, 0xFFFFFFFF);
    source.setPixel(1, 0, 0xFF00FF00);
    struct Case {
        uint32_t rop;
        QRgb over;
        QRgb left;
        QRgb right;
    };
    // The source is white on the left and green on the right, over blue. MergePaint inverts the
    // source before the OR: inverted white is black and leaves the blue, inverted green is magenta
    // and takes the blue in. NotXor inverts the XOR result, so green over blue goes from cyan to
    // red.
    const Case cases[] = {
        {blit::Copy, 0xFF0000FF, 0xFFFFFFFF, 0xFF00FF00},
        {blit::And, 0xFF0000FF, 0xFF0000FF, 0xFF000000},
        {blit::Paint, 0xFF0000FF, 0xFFFFFFFF, 0xFF00FFFF},
        {blit::Invert, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF},
        {blit::MergePaint, 0xFF0000FF, 0xFF0000FF, 0xFFFF00FF},
        {blit::NotXor, 0xFF0000FF, 0xFF0000FF, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        QImage image(2, 1, QImage::Format_RGB32);
        image.fill(c.over);
        DrawContext dc(image);
        ASSERT_TRUE(dc.stretchImage(0, 0, 2, 1, source, 0, 0, 2, 1, c.rop));
        EXPECT_EQ(image.pixel(0, 0), c.left) << std::hex << c.rop;
        EXPECT_EQ(image.pixel(1, 0), c.right) << std::hex << c.rop;
    }
}

TEST(DrawContextImages, StretchingScalesIntoTheRectangle) {
    QImage source(2, 2, QImage::Format_RGB32);
    source.fill(kBlack);
    QImage image = White();
    DrawContext dc(image);
    dc.stretchImage(4, 6, 10, 8, source, 0, 0, 2, 2, blit::Copy);
    // The third and fourth arguments are a width and a height, not the far corner: 4 + 10 and 6 +
    // 8 both give 14.
    EXPECT_EQ(InkBounds(image), (Rect{4, 6, 14, 14}));
    QImage other = White();
    DrawContext copy(other);
    // Copies from the inside of the black area of the first image, so all 25 pixels arrive black.
    ASSERT_TRUE(copy.bitBlt(0, 0, 5, 5, dc, 4, 6, blit::Copy));
    EXPECT_EQ(InkBounds(other), (Rect{0, 0, 5, 5}));
}

// What a run of calls painted, kept, paints again as the calls do, from the
// same current position on, and only under the key and the state it was
// kept under; what cannot be painted again is not kept.
TEST(DrawContextKeeping, KeptPaintingPaintsAgainOnlyUnderTheSameKeyAndState) {
    const std::vector<int64_t> key{7, -3};
    const std::array<uint8_t, 8> checker{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    const Region clip = [] {
        Region r = Region::ellipse(-10, -5, 75, 58);
        r.combine(r, Region::fromRect(30, 20, 45, 33), RegionCombine::Diff);
        return r;
    }();
    // Sets the state that keeping starts from. Each later context must run it first, because a
    // memo is accepted only under the same origins, clip, brush and current position.
    auto setUp = [&](DrawContext& dc) {
        dc.setViewportOrigin(Point{6, -4});
        dc.selectClipRegion(&clip);
        dc.setBrush(Brush::hatched(HatchStyle::Cross, 0x0000C0));
        dc.moveTo(3, 40);
    };
    auto draw = [&](DrawContext& dc) {
        dc.roundRect(2, 3, 50, 40, 12, 10);
        dc.setPen(Pen{PenStyle::Dot, 1, 0x008000});
        dc.lineTo(60, 8);
        dc.fillRegion(Region::ellipse(20, 10, 70, 45), Brush::monoPattern8x8(checker.data()));
        dc.setPen(Pen{PenStyle::Solid, 5, 0x800000});
        dc.ellipse(-8, 20, 30, 50);
        // Puts back the default pen that was in force at the start. A run that leaves the state
        // changed is not kept, so without this line the memo would be empty.
        dc.setPen(Pen{});
    };
    // Draws on from the current position, which the line in draw left at (60, 8). If painting the
    // memo did not also set that position, this line would start elsewhere and the pictures would
    // differ.
    auto after = [](DrawContext& dc) { dc.lineTo(0, 0); };

    QImage drawn = White(64, 48);
    {
        DrawContext dc(drawn);
        setUp(dc);
        draw(dc);
        after(dc);
    }
    QImage keptWhileDrawn = White(64, 48);
    PaintMemo memo;
    {
        DrawContext dc(keptWhileDrawn);
        setUp(dc);
        dc.beginKeeping(key);
        draw(dc);
        memo = dc.endKeeping();
        after(dc);
    }
    ASSERT_FALSE(memo.empty());
    EXPECT_GT(InkCount(drawn), 500);
    // Keeping must not alter what is painted while it goes on.
    EXPECT_TRUE(keptWhileDrawn == drawn);
    {
        QImage image = White(64, 48);
        DrawContext dc(image);
        setUp(dc);
        // The false asks for keeping without painting: the image stays white, but the memo must
        // equal the one kept while painting.
        dc.beginKeeping(key, false);
        draw(dc);
        EXPECT_TRUE(dc.endKeeping() == memo);
        EXPECT_EQ(InkCount(image), 0) << "kept without painting";
    }
    {
        QImage image = White(64, 48);
        DrawContext dc(image);
        setUp(dc);
        EXPECT_TRUE(dc.paintKept(memo, key));
        after(dc);
        EXPECT_TRUE(image == drawn) << "painted again";
    }

    // Each entry differs from the keeping run in one respect only, so a refusal can be put down to
    // that one. The smaller picture is a single column narrower.
    const struct {
        const char* what;
        std::function<void(DrawContext&)> change;
        std::vector<int64_t> key;
        QSize size;
    } refused[] = {
        {"another key", [](DrawContext&) {}, {7, -2}, {64, 48}},
        {"a smaller picture", [](DrawContext&) {}, key, {63, 48}},
        {"another clip", [&](DrawContext& dc) { dc.selectClipRegion(nullptr); }, key, {64, 48}},
        {"moved",
         [](DrawContext& dc) {
             dc.setWindowOrigin(Point{1, 0});
         },
         key,
         {64, 48}},
        {"another brush", [](DrawContext& dc) { dc.setBrush(Brush::solid(0x0000C0)); }, key, {64, 48}},
        {"another mix", [](DrawContext& dc) { dc.setMixMode(MixMode::XorPen); }, key, {64, 48}},
        {"from elsewhere", [](DrawContext& dc) { dc.moveTo(4, 40); }, key, {64, 48}},
        {"within an update region",
         [](DrawContext& dc) {
             // This region covers the whole 64 by 48 picture and would cut nothing away, yet
             // having one at all is enough for a refusal.
             const Region update = Region::fromRect(0, 0, 64, 48);
             dc.setUpdateRegion(&update);
         },
         key,
         {64, 48}},
        {"with a path open", [](DrawContext& dc) { dc.beginPath(); }, key, {64, 48}},
    };
    for (const auto& c : refused) {
        QImage image = White(c.size.width(), c.size.height());
        DrawContext dc(image);
        setUp(dc);
        c.change(dc);
        EXPECT_FALSE(dc.paintKept(memo, c.key)) << c.what;
        // A refusal must leave the picture untouched, so that the caller can go on to draw the
        // figure by its ordinary calls.
        EXPECT_EQ(InkCount(image), 0) << c.what;
    }

    // Each entry adds one call to a run that opens with a round rectangle of the kind kept above.
    // That single call makes the whole run unfit, and the memo comes back empty, not cut short.
    const struct {
        const char* what;
        std::function<void(DrawContext&)> calls;
    } unkept[] = {
        {"text", [](DrawContext& dc) { dc.textOut(5, 5, "Ab", 2); }},
        {"an image",
         [](DrawContext& dc) {
             QImage source = White(4, 4);
             dc.stretchImage(1, 1, 4, 4, source, 0, 0, 4, 4, 0x00CC0020);
         }},
        {"a state left changed", [](DrawContext& dc) { dc.setBrush(Brush::solid(0)); }},
        {"a path left open", [](DrawContext& dc) { dc.beginPath(); }},
    };
    for (const auto& c : unkept) {
        QImage image = White(64, 48);
        DrawContext dc(image);
        setUp(dc);
        dc.beginKeeping(key);
        dc.roundRect(2, 3, 50, 40, 12, 10);
        c.calls(dc);
        EXPECT_TRUE(dc.endKeeping().empty()) << c.what;
    }
    // A recording has no pixels of its own to keep, so even a plain round rectangle gives an empty
    // memo there.
    DrawRecording recording;
    DrawContext recorded(recording);
    recorded.beginKeeping(key);
    recorded.roundRect(2, 3, 50, 40, 12, 10);
    EXPECT_TRUE(recorded.endKeeping().empty()) << "a recording";
}

TEST(DrawContextRecording, RecordsCallsWithTheirArgumentsAndState) {
    DrawRecording recording;
    DrawContext dc(recording);
    dc.setMixMode(MixMode::NotXorPen);
    std::array<Point, 3> tri{Point{0, 0}, Point{10, 0}, Point{5, 8}};
    dc.polygon(tri.data(), 3);
    dc.beginPath();
    dc.moveTo(1, 2);
    dc.lineTo(3, 4);
    dc.endPath();
    dc.fillPath();
    ASSERT_EQ(recording.count("Polygon"), 1u);
    const DrawCall& polygon = *recording.named("Polygon")[0];
    EXPECT_EQ(polygon.points, std::vector<Point>(tri.begin(), tri.end()));
    EXPECT_EQ(polygon.mix, MixMode::NotXorPen);
    // Every recorded call notes whether a path was open when it was made. That tells the polygon,
    // which was painted, from the lines that only built the path.
    EXPECT_FALSE(polygon.inPath);
    EXPECT_TRUE(recording.named("LineTo")[0]->inPath);
    EXPECT_EQ(recording.count("FillPath"), 1u);
    const uint8_t bytes[3] = {1, 2, 3};
    // The return value is the number of bytes taken, and it is 0 once the target declines them.
    EXPECT_EQ(dc.passThrough(bytes, 3), 3);
    EXPECT_EQ(recording.passThroughBytes.size(), 3u);
    recording.takesPassThrough = false;
    EXPECT_EQ(dc.passThrough(bytes, 3), 0);
}

// A printer page cannot combine with what is on it: exclusive-or feedback
// is left out and masking paints with white left out.
TEST(DrawContextPrinter, RasterOperationsAreEmulated) {
    // The printer supplies the resolution and makes the context behave as one for paper, while the
    // painter draws on an image whose pixels can be read back. Choosing PDF output means no real
    // printer is needed.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QImage page = White(60, 60);
    QPainter painter(&page);
    DrawContext dc(printer, painter);
    EXPECT_TRUE(dc.isPrinter());
    EXPECT_GT(dc.caps().logPixelsY, 72);

    dc.setMixMode(MixMode::NotXorPen);
    dc.setBrush(Brush::solid(0));
    dc.rectangle(0, 0, 30, 30);
    // The painter is ended before the image is read or refilled, then begun again on the same
    // image. The context keeps using it across both, so nothing may be drawn in between.
    painter.end();
    EXPECT_EQ(InkCount(page), 0);

    painter.begin(&page);
    dc.setMixMode(MixMode::MaskPen);
    dc.setPen(Pen{PenStyle::Null, 0, 0});
    dc.setTextColor(0);
    dc.setBkColor(0xFFFFFF);
    // A 0 bit takes the text colour, here black, and a 1 bit the white background, so even rows
    // are black and odd rows white. On a blue page the masked white rows must leave the blue as it
    // was.
    const uint8_t stripes[8] = {0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF};
    page.fill(0xFF0000FF);
    dc.setBrush(Brush::monoPattern8x8(stripes));
    dc.rectangle(0, 0, 41, 41);
    painter.end();
    EXPECT_EQ(page.pixel(10, 0), kBlack);
    EXPECT_EQ(page.pixel(10, 1), 0xFF0000FF);  // white left out: the blue stays

    painter.begin(&page);
    dc.setMixMode(MixMode::CopyPen);
    dc.setBrush(Brush::solid(0x00FF00));
    dc.rectangle(45, 45, 56, 56);
    painter.end();
    EXPECT_EQ(page.pixel(50, 50), 0xFF00FF00);
}

// Paper is white, so white painted where nothing is printed yet is left
// out; over anything printed before it, it still covers. The page image
// starts blue here so that white painted on it shows.
TEST(DrawContextPrinter, WhiteIsPaintedOnlyOverWhatIsPrinted) {
    struct Case {
        const char* name;
        std::optional<Rect> figure;  // black, printed first
        bool turnedText;             // text at an angle, printed first
        std::optional<Rect> clip;    // of the white rectangle
        bool painted;                // whether the white shows inside it
    };
    // The white rectangle runs from 30 to 50 and is probed at (40, 40). The large figure ends at
    // 36 and does not reach the probe, yet the rectangle meets it and so is painted whole. Clipped
    // from 37 on, the visible part no longer meets the figure and is dropped. The turned text
    // stays near the left edge, but its mere presence is enough for white to be painted.
    const Case cases[] = {
        {"on bare paper", std::nullopt, false, std::nullopt, false},
        {"over a figure", Rect{10, 10, 36, 36}, false, std::nullopt, true},
        {"beside a figure", Rect{10, 10, 20, 20}, false, std::nullopt, false},
        {"clipped off a figure", Rect{10, 10, 36, 36}, false, Rect{37, 37, 60, 60}, false},
        {"after text at an angle", std::nullopt, true, std::nullopt, true},
    };
    constexpr QRgb kBlue = 0xFF0000FF;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage page(60, 60, QImage::Format_ARGB32);
        page.fill(kBlue);
        {
            QPainter painter(&page);
            DrawContext dc(printer, painter);
            dc.setPen(Pen{PenStyle::Null, 0, 0});
            if (c.figure) {
                dc.setBrush(Brush::solid(0));
                dc.rectangle(c.figure->left, c.figure->top, c.figure->right, c.figure->bottom);
            }
            if (c.turnedText) {
                FontSpec font = Font("Liberation Sans", -12);
                font.escapement = 900;
                dc.setFont(font);
                dc.setBkMode(BkMode::Transparent);
                dc.textOut(5, 55, "Up", 2);
            }
            if (c.clip)
                dc.intersectClipRect(*c.clip);
            dc.setBrush(Brush::solid(0xFFFFFF));
            dc.rectangle(30, 30, 50, 50);
        }
        EXPECT_EQ(page.pixel(40, 40), c.painted ? kWhite : kBlue);
        if (c.figure && c.painted) {
            // This pixel lies in both the black figure and the white rectangle, so it shows that
            // the white went on top.
            EXPECT_EQ(page.pixel(32, 32), kWhite);  // the figure covered
        }
    }
}

TEST(DrawContextPrinter, DrawsOnAPdfPage) {
    const QString path = QDir::temp().filePath("zendrel-draw-context-test.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Set before the painter starts; the context must report this same resolution through caps().
    printer.setResolution(600);
    {
        // The inner block ends the painter, and with it the PDF document, before the file is
        // opened for reading.
        QPainter painter(&printer);
        DrawContext dc(printer, painter);
        EXPECT_EQ(dc.caps().logPixelsX, 600);
        dc.setBrush(Brush::hatched(HatchStyle::Cross, 0x0000FF));
        dc.ellipse(100, 100, 1100, 700);
        dc.setFont(Font("Liberation Sans", -100));
        dc.textOut(100, 900, "Printed", 7);
        // A band one unit high, drawn in a mix that paper cannot carry out. Only the finished file
        // is checked, so what counts is that such calls do not stop the page from being written.
        std::array<Point, 4> band{Point{0, 0}, Point{500, 0}, Point{500, 1}, Point{0, 1}};
        dc.setMixMode(MixMode::NotXorPen);
        dc.polygon(band.data(), 4);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    file.close();
    QFile::remove(path);
}

namespace {

// Random figures of up to nine points within the box.
std::vector<Point> RandomFigure(std::mt19937& random, int w, int h) {
    // Between 3 and 9 points.
    std::vector<Point> figure(3 + random() % 7);
    for (Point& p : figure)
        p = Point{int32_t(random() % (w + 40)) - 20, int32_t(random() % (h + 40)) - 20};
    return figure;
}

}  // namespace

// Painting within a clip paints each pixel of area and clip once: an
// exclusive-or mix shows any pixel painted twice or left out.
TEST(DrawContextClip, PaintingWithinAClipPaintsEachPixelOnce) {
    // A fixed seed gives the same figures on each run, so the round number in a failure message is
    // enough to find the case again.
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const std::vector<Point> figure = RandomFigure(random, 60, 50);
        const Region area = Region::polygon(figure.data(), int32_t(figure.size()), FillMode::Winding);
        Region clip = Region::polygons({RandomFigure(random, 60, 50), RandomFigure(random, 60, 50)},
                                       round % 2 ? FillMode::Winding : FillMode::Alternate);
        // Every fifth round uses a plain box, so a clip of one rectangle is covered as well as
        // clips of many bands.
        if (round % 5 == 0)
            clip = Region::fromRect(5, 7, 41, 33);
        QImage drawn = White(60, 50);
        {
            DrawContext dc(drawn);
            dc.selectClipRegion(&clip);
            dc.setMixMode(MixMode::XorPen);
            // Yellow exclusive-or white is blue, and a second pass turns it white again. A pixel
            // painted twice thus looks like one left out, and either differs from the expected
            // picture.
            dc.setBrush(Brush::solid(0x00FFFF));
            dc.paintRegion(area);
        }
        QImage expected = White(60, 50);
        {
            DrawContext dc(expected);
            dc.setMixMode(MixMode::XorPen);
            dc.setBrush(Brush::solid(0x00FFFF));
            // The reference cuts the two pixel sets before painting and uses no clip, so each
            // shared pixel is painted exactly once.
            dc.paintRegion(Region::fromPixels(area.pixels().intersected(clip.pixels())));
        }
        ASSERT_EQ(drawn, expected) << "round " << round;
    }
}

// A clip reaching past the picture draws as that clip cut to the picture:
// fills, patterns, thin, dashed and wide lines, within clips of one box
// and of many bands, some wholly outside.
TEST(DrawContextClip, AClipPastThePictureDrawsAsOneCutToIt) {
    std::mt19937 random(23);
    int inked = 0;
    for (int round = 0; round < 120; ++round) {
        Region clip = Region::polygons({RandomFigure(random, 60, 50), RandomFigure(random, 60, 50)},
                                       round % 2 ? FillMode::Winding : FillMode::Alternate);
        // A single box past the picture on all four sides: it starts at (-15, -12), its right edge
        // varies from 62 to 70, and the picture ends at 60 by 50.
        if (round % 4 == 0)
            clip = Region::fromRect(-15, -12, 70 - round % 9, 62);
        // Adds a strip that ends at y = -5, wholly above the picture, so the clip has bands that
        // can never show.
        if (round % 4 == 1)
            clip.combine(clip, Region::fromRect(-30, -30, 90, -5), RegionCombine::Or);
        Region cut = clip;
        cut.combine(cut, Region::fromRect(0, 0, 60, 50), RegionCombine::And);
        const std::vector<Point> line = RandomFigure(random, 60, 50);
        const std::vector<Point> shape = RandomFigure(random, 60, 50);
        auto draw = [&](QImage& image, const Region& within) {
            DrawContext dc(image);
            dc.selectClipRegion(&within);
            dc.setBrush(Brush::solid(0x00C0C0));
            dc.paintRegion(Region::polygon(shape.data(), int32_t(shape.size()), FillMode::Alternate));
            dc.setPen(Pen{PenStyle::Dash, 1, 0x0000FF});
            // Gives the gaps of the dashed line a colour of their own, so dashes that start at a
            // different phase under the two clips would show.
            dc.setBkColor(0x00FF00);
            dc.polyline(line.data(), int32_t(line.size()));
            // The width goes from 1 to 5 with the round, so both thin and wide outlines meet the
            // clip.
            dc.setPen(Pen{PenStyle::Solid, 1 + round % 5, 0xFF0000});
            dc.setBrush(Brush::hatched(HatchStyle::Cross, 0x800080));
            dc.polygon(line.data(), int32_t(line.size()));
        };
        QImage drawn = White(60, 50);
        draw(drawn, clip);
        QImage expected = White(60, 50);
        draw(expected, cut);
        inked += InkCount(expected) > 0;
        ASSERT_EQ(drawn, expected) << "round " << round;
    }
    // Rounds where both pictures stay white prove nothing, so more than 100 of the 120 must have
    // left some ink.
    EXPECT_GT(inked, 100);
}

// Figures drawn again, under another clip or at another place, draw what
// they draw the first time: nothing kept from an earlier drawing shows.
TEST(DrawContextShapes, FiguresDrawnAgainDrawAsDrawnFirst) {
    std::mt19937 random(5);
    std::vector<std::vector<Point>> figures;
    // Twelve figures meet each pairing of i % 3, which picks the pen, with i % 4, which picks the
    // way of drawing, exactly once.
    for (int i = 0; i < 12; ++i)
        figures.push_back(RandomFigure(random, 80, 60));
    auto draw = [&](QImage& image, const Region& clip, Point origin) {
        DrawContext dc(image);
        dc.setViewportOrigin(origin);
        Region device = clip;
        dc.selectClipRegion(&device);
        dc.setMixMode(MixMode::XorPen);
        dc.setBrush(Brush::solid(0x336699));
        for (size_t i = 0; i < figures.size(); ++i) {
            const std::vector<Point>& f = figures[i];
            dc.setPen(Pen{i % 3 == 0 ? PenStyle::Dot : PenStyle::Solid, 0, 0x990000});
            // The four ways are a filled path, an ellipse within the box of two points, an open
            // line, and a path turned into a region that is framed and painted.
            if (i % 4 == 0) {
                dc.beginPath();
                dc.polyline(f.data(), int32_t(f.size()));
                dc.endPath();
                dc.fillPath();
            } else if (i % 4 == 1) {
                dc.ellipse(f[0].x, f[0].y, f[1].x, f[1].y);
            } else if (i % 4 == 2) {
                dc.polyline(f.data(), int32_t(f.size()));
            } else {
                dc.beginPath();
                dc.polygon(f.data(), int32_t(f.size()));
                dc.endPath();
                // Random points may give a path without a region, in which case the figure is
                // skipped. Every picture skips it alike, so the comparison still holds.
                if (auto region = dc.pathToRegion()) {
                    dc.frameRegion(*region, Brush::solid(0x00AA00), 1, 1);
                    dc.paintRegion(*region);
                }
            }
        }
    };
    const Region clips[] = {Region::fromRect(0, 0, 80, 60), Region::fromRect(10, 5, 50, 40),
                            Region::ellipse(-10, 0, 70, 55)};
    const Point origins[] = {{0, 0}, {7, -3}};
    for (const Region& first : clips)
        for (const Region& then : clips)
            for (const Point& at : origins) {
                // The cache is emptied, the scratch picture fills it, and the second picture is
                // drawn with those entries present. The cache is then emptied again so that the
                // third is worked out from nothing. Leaving out the second clearing would let the
                // reference use the same entries and hide a stale one.
                FigureCache::local().clear();
                QImage scratch = White(80, 60);
                draw(scratch, first, Point{0, 0});
                QImage again = White(80, 60);
                draw(again, then, at);
                FigureCache::local().clear();
                QImage fresh = White(80, 60);
                draw(fresh, then, at);
                ASSERT_EQ(again, fresh);
            }
}
