/*
 * Checks how frame borders are split into strokes, shaped and drawn. A FrameGeometry from Box goes
 * to the drawing calls, and the result is read in one of two ways: DrawRecording keeps the calls
 * and their points for exact comparison, while a white QImage shows the ink left by the black pen
 * and brush that Prepare sets. The image tests measure that ink by its bounds or probe single
 * strips and pixels.
 */
#include "platform/border_drawing.h"

#include "host/draw_recording.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

FrameGeometry Box(int32_t x, int32_t y, int16_t w, int16_t h, int16_t pen, int16_t style,
                  uint8_t flags = 0x0F, float angle = 0) {
    FrameGeometry g;
    g.x = x;
    g.y = y;
    g.width = w;
    g.height = h;
    g.penWidth = pen;
    g.style = style;
    g.flags = flags;
    g.angle = angle;
    return g;
}

constexpr QRgb kWhite = 0xFFFFFFFF;

QImage Blank(int w = 260, int h = 260) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// Inclusive bounds of the ink; empty when there is none.
struct Ink {
    bool any = false;
    int left = 0, top = 0, right = 0, bottom = 0;
};

Ink InkOf(const QImage& image) {
    // The bounds start inside out, left at the width and right at -1, so the first inked pixel
    // sets all four. With no ink they stay that way and mean nothing, so look at any first.
    Ink ink{false, image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite) {
                ink.any = true;
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

void Prepare(host::DrawContext& dc) {
    // Black in both, so whatever is filled or stroked counts as ink against white.
    dc.setBrush(host::Brush::solid(0));
    dc.setPen(host::Pen{host::PenStyle::Solid, 1, 0});
}

}  // namespace

TEST(BorderStrokes, SplitsByStyle) {
    struct Case {
        // The five numbers are stroke, gap, stroke, gap, stroke, and -1 marks a place not used.
        // For style 5 at width 16, 2 + 4 + 4 + 4 + 2 fills the whole width. Width 0 and style 10
        // give no strokes, and a width of -5 counts as 5.
        int32_t style, width;
        BorderStrokes expected;
    };
    const Case cases[] = {
        {2, 16, {3, 10, 3, -1, -1}}, {3, 16, {2, 7, 7, -1, -1}},   {4, 16, {7, 7, 2, -1, -1}},
        {4, 2, {1, 1, 0, -1, -1}},   {5, 16, {2, 4, 4, 4, 2}},     {6, 16, {4, 3, 2, 3, 4}},
        {6, 4, {1, 1, 0, 1, 1}},     {1, 0, {-1, -1, -1, -1, -1}}, {10, 16, {-1, -1, -1, -1, -1}},
        {1, 7, {7, -1, -1, -1, -1}}, {9, -5, {5, -1, -1, -1, -1}}, {6, 1, {1, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        BorderStrokes s;
        GetBorderStrokes(c.style, c.width, &s);
        EXPECT_EQ(s, c.expected) << "style " << c.style << " width " << c.width;
    }
}

TEST(BorderShapes, SquaringUpAndOpenPolygons) {
    RotatedQuad q;
    // At 90 degrees a stray coordinate takes its neighbour's value: corner 1's y goes from -80 to
    // -79 as in corner 2, corner 2's x from 61 to 60 as in corner 3, corner 3's y from 21 to 20 as
    // in corner 0.
    q.pt[0] = {10, 20};
    q.pt[1] = {10, -80};
    q.pt[2] = {61, -79};
    q.pt[3] = {60, 21};
    q.angle = 90;
    SquareUpQuad(&q);
    EXPECT_EQ(q.pt[0], (Point{10, 20}));
    EXPECT_EQ(q.pt[1], (Point{10, -79}));
    EXPECT_EQ(q.pt[2], (Point{60, -79}));
    EXPECT_EQ(q.pt[3], (Point{60, 20}));
    RotatedQuad turned = q;
    // At 45 degrees the sides are not upright, so even a corner far out of place is left alone.
    turned.angle = 45;
    turned.pt[1] = {3, 3};
    SquareUpQuad(&turned);
    EXPECT_EQ(turned.pt[1], (Point{3, 3}));

    // Top and right visible: from corner 1 along the outside, back inside.
    FrameGeometry outer = Box(0, 0, 100, 50, 4, 1, kSideTop | kSideRight);
    FrameGeometry inner = outer;
    // Just the named sides move in, so inner runs from (0, 4) to (96, 50).
    InsetGeometrySides(&inner, 4, kSideTop | kSideRight);
    // A run of n sides has n + 1 corners outside and as many inside: 6 points for two sides, 8 for
    // three.
    Point polygon[6];
    GetOpenBorderPolygon(inner, outer, kSideTop | kSideRight, 2, polygon, 0, 0);
    const Point expected[6] = {{0, 0}, {100, 0}, {100, 50}, {96, 50}, {96, 4}, {0, 4}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(polygon[i], expected[i]) << i;
    // Three sides, bottom missing: from corner 4 up the left side.
    FrameGeometry inner3 = outer;
    const uint8_t three = kSideLeft | kSideTop | kSideRight;
    InsetGeometrySides(&inner3, 4, three);
    Point polygon3[8];
    GetOpenBorderPolygon(inner3, outer, three, 3, polygon3, 0, 0);
    EXPECT_EQ(polygon3[0], (Point{0, 50}));
    EXPECT_EQ(polygon3[3], (Point{100, 50}));
    EXPECT_EQ(polygon3[4], (Point{96, 50}));
    EXPECT_EQ(polygon3[7], (Point{4, 50}));
}

TEST(BorderShapes, RoundedCornersAndQuarterArcs) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    TraceRoundRect(dc, Box(0, 0, 40, 100, 1, 1), 0);
    EXPECT_EQ(recording.calls[0].op, "MoveTo");
    // The path starts on the left side and its first curve ends at (10, 100), so it goes along the
    // bottom next and then up the right side.
    EXPECT_EQ(recording.calls[0].points[0], (Point{0, 90}));  // radius 10
    ASSERT_EQ(recording.count("PolyBezierTo"), 4u);
    EXPECT_EQ(recording.named("PolyBezierTo")[0]->points.back(), (Point{10, 100}));
    EXPECT_EQ(recording.named("PolyBezierTo")[2]->points.back(), (Point{30, 0}));
    recording.clear();
    // Inset 3 leaves 34 x 94. Both radii fit a quarter of the shorter side, cut to a whole number:
    // 40 / 4 = 10 before, 34 / 4 = 8 now.
    TraceRoundRect(dc, Box(0, 0, 40, 100, 1, 1), 3);
    EXPECT_EQ(recording.calls[0].points[0], (Point{3, 97 - 8}));  // radius 8 at inset 3
    recording.clear();
    // Twice 20 uses up the width of 40, so nothing is left to trace.
    TraceRoundRect(dc, Box(0, 0, 40, 100, 1, 1), 20);
    EXPECT_TRUE(recording.calls.empty());

    // Start, box corner and end of the quarter; the two control points lie on the sides that meet
    // at the corner.
    Point box[3] = {{100, 50}, {100, 0}, {0, 0}};
    Point bezier[4];
    GetQuarterArcBezier(box, 0, 0, 0, bezier);
    const Point expected[4] = {{100, 50}, {100, 21}, {56, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bezier[i], expected[i]) << i;
    recording.clear();
    // The four Bezier points become two calls: MoveTo takes the first and PolyBezierTo the other
    // three.
    TraceEllipseBezier(dc, Box(0, 0, 100, 50, 1, 1), false, 3, 0, 0, true);
    ASSERT_EQ(recording.calls.size(), 2u);
    EXPECT_EQ(recording.calls[0].points[0], (Point{100, 50}));
    EXPECT_EQ(recording.calls[1].points, (std::vector<Point>{{100, 21}, {56, 0}, {0, 0}}));

    FrameGeometry arc = Box(0, 0, 100, 50, 1, 1);
    // Left and top move in while right and bottom stay: 4 + 96 = 100 and 3 + 47 = 50.
    InsetArcGeometry(&arc, 4, 3, 4);
    EXPECT_EQ(arc.x, 4);
    EXPECT_EQ(arc.y, 3);
    EXPECT_EQ(arc.width, 96);
    EXPECT_EQ(arc.height, 47);
}

TEST(BorderShapes, ABandWiderThanTheArcIsOneFilledFigure) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    // A pen of 80 is wider than the height of 50, so no inner arc is left and one curve bounds the
    // figure. At 10 there are an outer and an inner curve with a line between them.
    DrawEllipseBorder(dc, Box(0, 0, 100, 50, 80, 1), false, 2);
    EXPECT_EQ(recording.count("FillPath"), 1u);
    EXPECT_EQ(recording.count("PolyBezierTo"), 1u);
    EXPECT_EQ(recording.count("LineTo"), 0u);
    recording.clear();
    DrawEllipseBorder(dc, Box(0, 0, 100, 50, 10, 1), false, 2);
    EXPECT_EQ(recording.count("PolyBezierTo"), 2u);
    EXPECT_EQ(recording.count("LineTo"), 1u);
    recording.clear();
    // Style 5 has three strokes, each filled as its own path.
    DrawEllipseBorder(dc, Box(0, 0, 100, 50, 16, 5), true, 0);
    EXPECT_EQ(recording.count("FillPath"), 3u);
    EXPECT_EQ(dc.bkMode(), host::BkMode::Opaque);
}

TEST(BorderShapes, OneVisibleSideDrawsOnlyThatSideInEveryStyle) {
    for (int16_t style = 1; style <= 9; ++style) {
        QImage image = Blank(200, 120);
        host::DrawContext dc(image);
        Prepare(dc);
        DrawFrameBorder(dc, Box(20, 20, 120, 60, 6, style, kSideLeft));
        Ink ink = InkOf(image);
        ASSERT_TRUE(ink.any) << style;
        EXPECT_GE(ink.left, 20) << style;
        EXPECT_LE(ink.right, 25) << style;
        EXPECT_GE(ink.top, 20) << style;
        EXPECT_LE(ink.bottom, 80) << style;  // one-unit strokes run from the bottom corner up
    }
}

// Only the visible sides show, whichever subset they are and whichever
// way it is drawn (a ring, side lines, or an open polygon).
TEST(BorderShapes, SideSubsetsDrawOnlyTheirSides) {
    const uint8_t subsets[] = {0x0F,
                               kSideLeft,
                               kSideTop | kSideBottom,
                               kSideLeft | kSideRight,
                               kSideTop | kSideRight,
                               kSideRight | kSideBottom | kSideLeft,
                               kSideBottom};
    for (uint8_t sides : subsets)
        for (int16_t style = 1; style <= 9; ++style) {
            QImage image = Blank(200, 120);
            host::DrawContext dc(image);
            Prepare(dc);
            DrawFrameBorder(dc, Box(20, 20, 120, 60, 6, style, sides));
            // Ink in the middle of a side's strip, seven units deep.
            auto inked = [&](int x0, int y0, int x1, int y1) {
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                        if (image.pixel(x, y) != kWhite)
                            return true;
                return false;
            };
            SCOPED_TRACE(testing::Message() << "sides " << int(sides) << " style " << style);
            // The strips keep clear of the corners, so ink from a neighbouring side cannot count
            // for this one: the top is probed from 60 to 100, far from the sides at 20 to 26 and
            // 134 to 140.
            EXPECT_EQ(inked(60, 20, 100, 26), bool(sides & kSideTop));
            EXPECT_EQ(inked(134, 40, 140, 60), bool(sides & kSideRight));
            EXPECT_EQ(inked(60, 74, 100, 80), bool(sides & kSideBottom));
            EXPECT_EQ(inked(20, 40, 26, 60), bool(sides & kSideLeft));
            EXPECT_FALSE(inked(30, 30, 130, 70));
        }
}

TEST(BorderShapes, DashedSidesEachStartAtTheirCorner) {
    QImage image = Blank(200, 120);
    host::DrawContext dc(image);
    Prepare(dc);
    DrawFrameBorder(dc, Box(20, 20, 120, 60, 4, 8));
    // The frame ends at 20 + 120 and 20 + 60, so its last pixels are 139 and 79.
    for (Point corner : {Point{20, 20}, Point{139, 20}, Point{139, 79}, Point{20, 79}})
        EXPECT_NE(image.pixel(corner.x, corner.y), kWhite) << corner.x << "," << corner.y;
    EXPECT_EQ(image.pixel(80, 50), kWhite);
    // Between the dashes of the top side the page shows.
    int gaps = 0;
    // Row 21 is inside the 4 unit stroke; more than 30 of its 120 pixels must be page, so a solid
    // line fails.
    for (int x = 20; x < 140; ++x)
        gaps += image.pixel(x, 21) == kWhite;
    EXPECT_GT(gaps, 30);
}

TEST(BorderShapes, MultiStrokeRectangleBordersLeaveTheirGaps) {
    QImage image = Blank(200, 120);
    host::DrawContext dc(image);
    Prepare(dc);
    DrawFrameBorder(dc, Box(20, 20, 120, 60, 16, 5));  // strokes 2, 4, 4, 4, 2
    // Row 50 is clear of the top and bottom borders, which take 20 to 36 and 64 to 80, so just the
    // left border's strokes are seen.
    auto at = [&](int x) { return image.pixel(x, 50) != kWhite; };
    const bool expected[16] = {1, 1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(at(20 + i), expected[i]) << i;
    EXPECT_FALSE(at(36));
    EXPECT_EQ(dc.bkMode(), host::BkMode::Opaque);
}

// Every style at several widths and angles stays within the frame's
// bounds, for every shape. Turned corners are truncated as coordinates
// while the bounds come from truncated offsets, so a turned border may
// touch the unit around the bounds, which the view redraws with a frame.
TEST(BorderShapes, EveryStyleStaysInsideTheFrame) {
    const int16_t widths[] = {1, 2, 5, 12};
    const float angles[] = {0, 30, 90, 200, 270};
    enum Shape { Rectangle, Rounded, Ellipse, Arc };
    for (Shape shape : {Rectangle, Rounded, Ellipse, Arc})
        for (int16_t style = 1; style <= 9; ++style)
            for (int16_t width : widths)
                for (float angle : angles) {
                    QImage image = Blank();
                    host::DrawContext dc(image);
                    Prepare(dc);
                    // The frame's corner is at the image's centre and its diagonal is about 103
                    // units, less than the 130 to an edge, so turned about that corner it still
                    // fits in the image.
                    FrameGeometry g = Box(130, 130, 90, 50, width, style, 0x0F, angle);
                    switch (shape) {
                    case Rectangle: DrawFrameBorder(dc, g); break;
                    case Rounded: DrawRoundRectBorder(dc, g); break;
                    case Ellipse: DrawEllipseBorder(dc, g, true, 0); break;
                    case Arc: DrawEllipseBorder(dc, g, false, 3); break;
                    }
                    Rect bounds;
                    GetGeometryBounds(g, &bounds);
                    if (angle != 0) {
                        bounds.left -= 1;
                        bounds.top -= 1;
                        bounds.right += 1;
                        bounds.bottom += 1;
                    }
                    Ink ink = InkOf(image);
                    SCOPED_TRACE(testing::Message() << "shape " << shape << " style " << style << " width "
                                                    << width << " angle " << angle);
                    // Needed before the bounds: a blank image gives left 260 and right -1, which
                    // would pass all four checks below.
                    ASSERT_TRUE(ink.any);
                    EXPECT_GE(ink.left, bounds.left);
                    EXPECT_GE(ink.top, bounds.top);
                    EXPECT_LE(ink.right, bounds.right);
                    EXPECT_LE(ink.bottom, bounds.bottom);
                }
}
