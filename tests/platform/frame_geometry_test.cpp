/*
 * These tests pin down the integer geometry behind rotated frames: turning points, packing a frame
 * into its byte record, resizing by handles, and small rectangle operations. Data mostly moves
 * from a Rect or a LineGeometry into a FrameGeometry, then into a RotatedQuad of four corners, and
 * some cases go the whole way back. The y axis points down and positive angles turn
 * counter-clockwise on screen, so a quarter turn takes (10, 0) to (0, -10). Many expected numbers
 * encode truncation toward zero rather than rounding. Angle calculations on zero-length input also
 * beep, and a recording sink counts those beeps.
 */
#include "platform/frame_geometry.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"

#include "host/ui_sink.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

RotatedQuad Box(int32_t l, int32_t t, int32_t r, int32_t b) {
    RotatedQuad q;
    RectToQuad(Rect{l, t, r, b}, &q);
    return q;
}

// Reduces a quad to its enclosing upright rectangle, which loses the corner order and the angle;
// tests that care about those must check them separately.
Rect Bounds(const RotatedQuad& q) {
    Rect r;
    GetQuadBounds(q, &r);
    return r;
}

}  // namespace

// 10 * cos 45 is 7.07, which truncates to 7 in either direction. 90.7 shows that the right-angle
// shortcut also covers fractions of a degree: plain truncation would give y = -9, from -9.999,
// instead of -10.
TEST(Rotation, RightAnglesAreExactAndOthersTruncate) {
    struct Case {
        double angle;
        Point expected;
    };
    const Case cases[] = {
        {0, {10, 0}},   {90, {0, -10}},  {90.7, {0, -10}}, {-90, {0, 10}}, {180, {-10, 0}},
        {270, {0, 10}}, {-360, {10, 0}}, {45, {7, -7}},    {-45, {7, 7}},  {135, {-7, -7}},
    };
    for (const Case& c : cases) {
        Point p{10, 0};
        RotatePoints(&p, 1, 0, 0, c.angle);
        EXPECT_EQ(p, c.expected) << c.angle;
    }
    // The centre is subtracted first and added back afterwards: offset (10, 0) turns to (0, -10),
    // and adding (5, 5) gives (5, -5).
    Point about{15, 5};
    RotatePoints(&about, 1, 5, 5, 90);
    EXPECT_EQ(about, (Point{5, -5}));
    Point untouched{3, 4};
    RotatePoints(&untouched, 0, 0, 0, 90);
    EXPECT_EQ(untouched, (Point{3, 4}));
    // Double coordinates come back as whole numbers too: 10.9 * 0.7071 is about 7.7, stored as
    // 7.0.
    DoublePoint d{10.9, 0};
    RotateDoublePoints(&d, 1, 0, 0, 45);
    EXPECT_EQ(d.x, 7.0);
    EXPECT_EQ(d.y, -7.0);
}

// The offset from the centre is 2^32 - 1 on each axis, already too large for int32_t. Turned by 45
// degrees it puts about 6.07e9 on one axis, and adding INT32_MIN still leaves about 3.9e9, so the
// result must be limited before it is converted.
TEST(Rotation, PointsTurnedPastTheIntegerRangeStayAtItsEnds) {
    Point left{INT32_MAX, INT32_MAX};
    RotatePoints(&left, 1, INT32_MIN, INT32_MIN, 45);
    EXPECT_EQ(left.x, INT32_MAX);
    Point right{INT32_MAX, INT32_MAX};
    RotatePoints(&right, 1, INT32_MIN, INT32_MIN, -45);
    EXPECT_EQ(right.y, INT32_MAX);
}

TEST(Rotation, VectorAnglesStayInTheirRange) {
    // The sink is not passed to the functions under test, yet the beep counts below depend on it,
    // so it must exist before the first call.
    host::RecordingUiSink ui;
    struct Case {
        double dx, dy, angle, length;
    };
    const Case cases[] = {
        {4, 0, 0, 4},
        {0, -2, 90, 2},
        {-3, 0, 180, 3},
        {0, 5, 270, 5},
        {1, -1, 45, std::sqrt(2.0)},
        {-1, 1, 225, std::sqrt(2.0)},
        {1, 1, -45, std::sqrt(2.0)},
        {-1, -1, 135, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        // A start value far outside the valid range makes the checks fail if the function leaves
        // the angle unwritten.
        double angle = -1000;
        EXPECT_NEAR(VectorPolar(c.dx, c.dy, &angle), c.length, 1e-12);
        EXPECT_NEAR(angle, c.angle, 1e-9) << c.dx << "," << c.dy;
        // The range is open at -90 and closed at 270, so straight down has a single value: (0, 5)
        // gives 270, while (1, 1) gives -45.
        EXPECT_GT(angle, -90);
        EXPECT_LE(angle, 270);
    }
    EXPECT_TRUE(ui.beeps.empty());
    // A zero vector has no direction: the angle is overwritten with 0 and one beep sounds. The
    // quiet variant gives the same length without adding a beep.
    double angle = 99;
    EXPECT_EQ(VectorPolar(0, 0, &angle), 0);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(ui.beeps.size(), 1u);
    EXPECT_EQ(SegmentPolarQuiet(Point{3, 3}, Point{3, 3}, &angle), 0);
    EXPECT_EQ(ui.beeps.size(), 1u);
    SegmentPolar(Point{1, 1}, Point{1, -4}, &angle);
    EXPECT_NEAR(angle, 90, 1e-9);
}

TEST(Rotation, QuadrantsAndSmallConversions) {
    // The Rect serves as a drag from (left, top) to (right, bottom), not as an ordered box.
    // Up-right is 1, up-left 2 and down-left 3; down-right and a drag with no horizontal movement
    // both give 0.
    EXPECT_EQ(DragQuadrant(Rect{0, 0, 5, -5}), 1);
    EXPECT_EQ(DragQuadrant(Rect{0, 0, -5, -5}), 2);
    EXPECT_EQ(DragQuadrant(Rect{0, 0, -5, 5}), 3);
    EXPECT_EQ(DragQuadrant(Rect{0, 0, 5, 5}), 0);
    EXPECT_EQ(DragQuadrant(Rect{0, 0, 0, -5}), 0);
    EXPECT_EQ(DragQuadrant(Rect{0, 0, 40000, -5}), 2);  // 40000 reads as a negative int16

    struct ArcCase {
        double angle;
        uint8_t h, v;
        bool flags;
        int32_t q;
    };
    // The expected values fit a sum modulo 4: the angle's own quadrant plus 1 for h alone, 2 for
    // both flags or 3 for v alone. For 280 degrees with both flags, 3 + 2 = 5 gives quadrant 1.
    const ArcCase arcs[] = {{45, 0, 0, false, 0}, {-45, 0, 0, false, 3}, {190, 0, 0, false, 2},
                            {10, 1, 0, true, 1},  {10, 0, 1, true, 3},   {280, 1, 1, true, 1},
                            {280, 1, 0, true, 0}};
    for (const ArcCase& c : arcs) {
        uint8_t flags[2] = {c.h, c.v};
        EXPECT_EQ(ArcQuadrantFromAngle(c.angle, c.flags ? flags : nullptr), c.q) << c.angle;
    }
    // The value is truncated before the half is added and then truncated again, so this is not
    // rounding: 2.7 becomes 2, then 2.5, then 2, and -2.3 becomes -2, then -1.5, then -1.
    EXPECT_EQ(TruncPlusHalf(2.7), 2);
    EXPECT_EQ(TruncPlusHalf(-0.5), 0);
    EXPECT_EQ(TruncPlusHalf(-1.0), 0);
    EXPECT_EQ(TruncPlusHalf(-2.3), -1);

    LineGeometry line;
    PolarToLine(5, 5, 10, 90, &line);
    EXPECT_EQ(line.x2, 5);
    EXPECT_EQ(line.y2, -5);
}

TEST(FrameGeometryMath, PolarToLineKeepsRightAnglesExactAndTruncatesTheRest) {
    struct Case {
        double length, angle;
        int32_t x2, y2;
    };
    // From (5, 7): the quarter turns land on whole points; others truncate.
    const Case cases[] = {{20, 0, 25, 7},    {20, 90, 5, -13},     {20, 180, -15, 7}, {20, 270, 5, 27},
                          {20, -90, 5, 27},  {20, 360, 25, 7},     {20, 45, 19, -7},  {20, 135, -9, -7},
                          {10.5, 30, 14, 1}, {20, 177.138, -14, 6}};
    // The sum is truncated, not the offset alone. For length 10.5 at 30 degrees, y is 7 - 5.25 =
    // 1.75, giving 1; truncating the offset first would give 7 - 5 = 2.
    for (const Case& c : cases) {
        LineGeometry line;
        PolarToLine(5, 7, c.length, c.angle, &line);
        EXPECT_EQ(line.x2, c.x2) << c.angle;
        EXPECT_EQ(line.y2, c.y2) << c.angle;
    }
}

TEST(FrameGeometryRecord, StoredLayoutIsLittleEndianWithCapNibbles) {
    // Offsets of 30 and 40 form a 3-4-5 triangle, so the length is exactly 50. The start x has
    // four different bytes, which exposes any mistake in byte order.
    LineGeometry line{0x01020304, -2, 0x01020304 + 30, -2 + 40, 2, 5, 3, 8};
    FrameGeometry g;
    // Reserved bytes must survive both the conversion from a line and the trip through the record.
    g.reserved[0] = 0xAB;
    LineToGeometry(line, &g);
    EXPECT_EQ(g.flags, 0x25);
    EXPECT_EQ(g.length, 50.0f);
    uint8_t bytes[kFrameGeometrySize];
    WriteFrameGeometry(g, bytes);
    const uint8_t expected[kFrameGeometrySize] = {
        0x04, 0x03, 0x02, 0x01,  // x
        0xFE, 0xFF, 0xFF, 0xFF,  // y
        0x28, 0x00,              // height 40
        0x1E, 0x00,              // width 30
        0x00, 0x00, 0x00, 0x00,  // angle: filled in below
        0x00, 0x00, 0x48, 0x42,  // length 50.0f
        0x03, 0x00,              // pen width
        0x08, 0x00,              // style
        0x25,                    // start cap 2, end cap 5
        0xAB, 0x00, 0x00,        // reserved, as they were in memory
    };
    for (size_t i = 0; i < kFrameGeometrySize; ++i) {
        // Bytes 12 to 15 hold the computed angle, which has no tidy bit pattern here; it is
        // checked by reading the record back instead.
        if (i < 12 || i >= 16) {
            EXPECT_EQ(bytes[i], expected[i]) << i;
        }
    }
    FrameGeometry back = ReadFrameGeometry(bytes);
    EXPECT_EQ(back.angle, g.angle);
    LineGeometry out;
    GeometryToLine(back, &out);
    EXPECT_EQ(out.x2, line.x2);
    EXPECT_EQ(out.y2, line.y2);
    EXPECT_EQ(out.startCap, 2);
    EXPECT_EQ(out.endCap, 5);
    EXPECT_EQ(back.reserved[0], 0xAB);
}

TEST(FrameGeometryTransforms, RotatedCornersAndAngles) {
    FrameGeometry g;
    g.x = 10;
    g.y = 20;
    g.width = 100;
    g.height = 50;
    struct Case {
        float angle;
        Point c[4];
    };
    // The frame turns about its own first corner, which therefore stays at (10, 20). At 45 degrees
    // the third corner has offset (100, 50): x is 10 + 150 * 0.7071 = 116.07 and y is 20 - 50 *
    // 0.7071 = -15.36, truncated to (116, -15).
    const Case cases[] = {
        {0, {{10, 20}, {110, 20}, {110, 70}, {10, 70}}},
        {90, {{10, 20}, {10, -80}, {60, -80}, {60, 20}}},
        {180, {{10, 20}, {-90, 20}, {-90, -30}, {10, -30}}},
        {45, {{10, 20}, {80, -50}, {116, -15}, {45, 55}}},
    };
    for (const Case& c : cases) {
        g.angle = c.angle;
        RotatedQuad q;
        GeometryToRotatedQuad(g, &q);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q.pt[i], c.c[i]) << c.angle << " corner " << i + 1;
    }
    g.angle = 90;
    Rect bounds;
    GetGeometryBounds(g, &bounds);
    EXPECT_EQ(bounds, (Rect{10, -80, 60, 20}));

    // Sums are reduced by whole turns but keep their sign: 350 + 20 gives 10, and -10 - 355 = -365
    // gives -5 rather than 355.
    FrameGeometry r;
    r.angle = 350;
    RotateGeometry(&r, 20, Point{0, 0});
    EXPECT_EQ(r.angle, 10);
    r.angle = -10;
    RotateGeometry(&r, -355, Point{0, 0});
    EXPECT_EQ(r.angle, -5);
    // Turning about an outside point moves the frame's origin as well as changing its angle.
    r.x = 10;
    r.y = 0;
    RotateGeometry(&r, 90, Point{0, 0});
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, -10);

    // For a line, width and height are signed offsets to the end point, so they turn as a vector:
    // (40, 0) becomes (0, -40) while the length stays 40.
    FrameGeometry lineFrame;
    LineToGeometry(LineGeometry{0, 0, 40, 0, 0, 0, 1, 1}, &lineFrame);
    RotateLineGeometry(&lineFrame, 90, Point{0, 0});
    EXPECT_EQ(lineFrame.width, 0);
    EXPECT_EQ(lineFrame.height, -40);
    EXPECT_EQ(lineFrame.angle, 90);
    EXPECT_EQ(lineFrame.length, 40);
}

// An angle turns a box visibly when the far corner of the largest box
// (32767 x 32767) moves by half a unit or more: just above 0.000618
// degrees, either way and either side of 360. Stored angles from a damaged
// record, such as 4e-37, turn nothing.
TEST(FrameGeometryTransforms, OnlyAnglesThatMoveTheLargestBoxsCornerTurnVisibly) {
    // The limit is 0.5 / (32767 * sqrt 2) radians. Distance to the nearest full turn is what
    // counts: 359.9994 is 0.0006 away and stays invisible, 359.9993 is 0.0007 away and shows. NaN
    // counts as no turn.
    const struct {
        double angle;
        bool visible;
    } cases[] = {
        {0, false},       {4e-37, false},    {-4e-37, false},       {1e-9, false},     {0.0006, false},
        {-0.0006, false}, {359.9994, false}, {-359.9994, false},    {720.0001, false}, {0.00063, true},
        {-0.00063, true}, {359.9993, true},  {0.5, true},           {1, true},         {90, true},
        {180, true},      {359, true},       {std::nan(""), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AngleTurnsVisibly(c.angle), c.visible) << c.angle;
}

TEST(FrameGeometryTransforms, InsetsAndScaling) {
    FrameGeometry g;
    g.x = 0;
    g.y = 0;
    g.width = 12;
    g.height = 50;
    // The limit is half the shorter side, 12 / 2 = 6, and it applies to both axes, so the height
    // loses 12 as well.
    InsetGeometrySides(&g, 10, 0x0F);
    EXPECT_EQ(g.width, 0);  // the inset is limited to 6
    EXPECT_EQ(g.height, 38);
    EXPECT_EQ(g.x, 6);
    EXPECT_EQ(g.y, 6);

    FrameGeometry sides;
    sides.width = 100;
    sides.height = 40;
    InsetGeometrySides(&sides, 3, kSideLeft | kSideRight);
    EXPECT_EQ(sides.width, 94);
    EXPECT_EQ(sides.height, 40);
    EXPECT_EQ(sides.x, 3);
    EXPECT_EQ(sides.y, 0);

    FrameGeometry turned;
    turned.width = 100;
    turned.height = 40;
    turned.angle = 90;
    // The origin shift (3, 3) is turned by the frame's 90 degrees and becomes (3, -3).
    InsetGeometrySidesRotated(&turned, 3, 0x0F);
    EXPECT_EQ(turned.width, 96);  // 100 - 6, plus 1 and 1 more for a turned frame
    EXPECT_EQ(turned.height, 36);
    EXPECT_EQ(turned.x, 3);  // the shift turns with the frame
    EXPECT_EQ(turned.y, -3);

    FrameGeometry s;
    s.x = 100;
    s.y = -50;
    s.width = 30;
    s.height = 20;
    s.length = 9;
    s.penWidth = 1;
    // The factor is 1/3 and negative values truncate toward zero: -50 / 3 gives -16, not -17. The
    // pen width stays at 1 where a plain division would give 0.
    ScaleGeometry(&s, 1, 3);
    EXPECT_EQ(s.x, 33);
    EXPECT_EQ(s.y, -16);
    EXPECT_EQ(s.width, 10);
    EXPECT_EQ(s.height, 6);
    EXPECT_EQ(s.length, 3);
    EXPECT_EQ(s.penWidth, 1);
    // A zero divisor leaves the frame as it was.
    ScaleGeometry(&s, 5, 0);
    EXPECT_EQ(s.x, 33);

    RotatedQuad q = Box(0, 0, 100, 50);
    InsetQuad(&q, 5, 2);
    EXPECT_EQ(Bounds(q), (Rect{5, 2, 95, 48}));
}

// Handles 1 to 4 are the corners, clockwise from the top left, and 5 to 8 the edge middles,
// clockwise from the top. The out-of-range values 0 and 9 still write a point.
TEST(FrameGeometryHandles, HandlePointsAndBounds) {
    RotatedQuad q = Box(0, 0, 100, 50);
    struct Case {
        int32_t handle;
        Point p;
    };
    for (Case c : {Case{1, {0, 0}}, Case{3, {100, 50}}, Case{5, {50, 0}}, Case{6, {100, 25}},
                   Case{7, {50, 50}}, Case{8, {0, 25}}, Case{9, {0, 0}}, Case{0, {0, 0}}}) {
        Point p{-1, -1};
        GetQuadHandlePoint(q, c.handle, &p);
        EXPECT_EQ(p, c.p) << c.handle;
    }
    EXPECT_EQ(HalfShortSide(Rect{0, 0, 30, 50}), 15);
    Point pts[3] = {{5, 9}, {-2, 4}, {7, -1}};
    Rect r;
    GetPolygonBounds(pts, 3, &r);
    EXPECT_EQ(r, (Rect{-2, -1, 7, 9}));
    // With a count of 0 the result is still built from the first point, so the array must hold at
    // least one.
    GetPolygonBounds(pts, 0, &r);
    EXPECT_EQ(r, (Rect{5, 9, 5, 9}));
}

// Dragging handles of the box (0, 0)-(100, 50); the box flips when a handle
// passes the opposite side.
TEST(FrameGeometryHandles, ResizingByHandles) {
    // Constraint 0 is free, 1 keeps the reference's proportions, 2 allows only horizontal and 3
    // only vertical change. With 1, dragging corner 3 by 20 makes the width 120, and the 100:50
    // reference then sets the height to 60.
    struct Case {
        int32_t handle;
        int32_t dx, dy;
        int32_t constraint;
        Rect expected;
    };
    const Case cases[] = {
        {6, -150, 30, 0, {-50, 0, 0, 50}},  // an edge handle ignores the other axis
        {7, 0, -80, 0, {0, -30, 100, 0}},    {5, 20, 10, 0, {0, 10, 100, 50}},
        {8, 30, 0, 0, {30, 0, 100, 50}},     {3, 20, 5, 0, {0, 0, 120, 55}},
        {1, 120, 70, 0, {100, 50, 120, 70}}, {3, 20, 0, 1, {0, 0, 120, 60}},  // proportions of the reference
        {3, 20, 9, 2, {0, 0, 120, 50}},      {3, 20, 9, 3, {0, 0, 100, 59}},
    };
    const RotatedQuad reference = Box(0, 0, 100, 50);
    for (const Case& c : cases) {
        RotatedQuad q = reference;
        ResizeQuadByHandle(&q, c.dx, c.dy, c.handle, reference, c.constraint);
        EXPECT_EQ(Bounds(q), c.expected) << "handle " << c.handle << " constraint " << c.constraint;
        // After a flip the corners must be reordered so that the first is the top left again; the
        // bounds alone would not reveal a mirrored quad.
        EXPECT_EQ(q.pt[0], (Point{c.expected.left, c.expected.top}));
    }
}

// A reference of height 0 offers no usable ratio, so the proportional drag has to leave the quad
// alone, whether upright or turned.
TEST(FrameGeometryHandles, ProportionalResizeOfAFlatReferenceChangesNothing) {
    const RotatedQuad flat = Box(0, 0, 100, 0);
    RotatedQuad q = flat;
    ResizeQuadByHandle(&q, 10, 10, 3, flat, 1);
    EXPECT_EQ(Bounds(q), (Rect{0, 0, 100, 0}));
    FrameGeometry g;
    g.width = 100;
    g.angle = 30;
    GeometryToRotatedQuad(g, &q);
    const RotatedQuad before = q;
    ResizeQuadByHandle(&q, 10, 10, 3, flat, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q.pt[i], before.pt[i]);
}

TEST(FrameGeometryHandles, ResizingATurnedBoxKeepsItsTurn) {
    FrameGeometry g;
    g.x = 200;
    g.y = 200;
    g.width = 100;
    g.height = 50;
    g.angle = 90;
    RotatedQuad q;
    GeometryToRotatedQuad(g, &q);
    const RotatedQuad reference = q;
    // On screen the right edge of a box turned by 90 degrees faces up.
    ResizeQuadByHandle(&q, 0, -10, 6, reference, 0);
    // The right edge lies at y = 100, since 200 - 100 = 100, and the drag takes it to 90. That is
    // the same frame with its origin and angle kept and a width of 110.
    g.width = 110;
    RotatedQuad expected;
    GeometryToRotatedQuad(g, &expected);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(q.pt[i], expected.pt[i]) << i;
    EXPECT_EQ(q.angle, 90);
}

TEST(FrameGeometryHandles, SquaringFromTheOppositeHandle) {
    const RotatedQuad reference = Box(0, 0, 100, 50);
    RotatedQuad q = reference;
    // The opposite corner (0, 0) stays fixed and the longer distance, 120 against 80, sets the
    // side.
    ResizeQuadSquare(&q, 3, Point{80, 120}, reference);
    EXPECT_EQ(Bounds(q), (Rect{0, 0, 120, 120}));
    q = reference;
    ResizeQuadSquare(&q, 6, Point{70, 0}, reference);  // the left edge stays, centred on its middle
    EXPECT_EQ(Bounds(q), (Rect{0, -10, 70, 60}));
    q = reference;
    // From the fixed corner (100, 50) the pointer is 40 away across and 30 up, so the side is 40
    // and the top lands at 10, not at the pointer's 20.
    ResizeQuadSquare(&q, 1, Point{60, 20}, reference);
    EXPECT_EQ(Bounds(q), (Rect{60, 10, 100, 50}));
}

TEST(FrameGeometryConversions, RectanglesQuadsAndLines) {
    FrameGeometry g;
    g.penWidth = 4;
    RectToGeometryAngle(Rect{10, 20, 60, 45}, 30, &g);
    EXPECT_EQ(g.width, 50);
    EXPECT_EQ(g.height, 25);
    EXPECT_EQ(g.angle, 30);
    // A frame made from a rectangle has both cap nibbles set to 15, while the pen width already in
    // the record is kept.
    EXPECT_EQ(g.flags, 0xFF);
    EXPECT_EQ(g.penWidth, 4);
    RotatedQuad q;
    GeometryToRotatedQuad(g, &q);
    FrameGeometry back;
    QuadToGeometry(q, &back);
    EXPECT_EQ(back.x, 10);
    EXPECT_EQ(back.y, 20);
    // The first edge reaches 43.3 units across but is stored as 43, so width and angle can only be
    // recovered approximately.
    EXPECT_NEAR(back.width, 50, 1);
    EXPECT_NEAR(back.angle, 30, 1);  // from truncated corners
    Rect straight;
    // The straight bounds describe the box as if turned back about its first corner, so left and
    // top match the original rectangle.
    GetStraightQuadBounds(q, &straight);
    EXPECT_EQ(straight.left, 10);
    EXPECT_EQ(straight.top, 20);
    EXPECT_NEAR(straight.right, 60, 1);

    host::RecordingUiSink ui;
    FrameGeometry dot;
    LineToGeometry(LineGeometry{5, 5, 5, 5, 0, 0, 1, 1}, &dot);
    EXPECT_EQ(ui.beeps.size(), 1u);
    EXPECT_EQ(dot.length, 0);

    // Normalizing to angle 0 levels the top edge of the quad that was turned by 30 degrees.
    NormalizeQuad(&q, 0);
    EXPECT_EQ(q.angle, 0);
    EXPECT_EQ(q.pt[0].y, q.pt[1].y);
}

TEST(RectUtilities, TableOfSmallOperations) {
    EXPECT_FALSE(RectsEqual(Rect{1, 2, 3, 4}, Rect{3, 2, 3, 4}));
    EXPECT_TRUE(RectsEqual(Rect{1, 2, 3, 4}, Rect{1, 2, 3, 4}));
    Rect r{10, 10, 0, 0};
    EXPECT_EQ(OrderRect(&r), (Rect{0, 0, 10, 10}));
    OrderRectIfAny(nullptr);
    Rect common;
    // Rectangles that only share an edge do not intersect, and the output is cleared rather than
    // left unset.
    EXPECT_FALSE(IntersectRects(Rect{0, 0, 5, 5}, Rect{5, 0, 9, 5}, &common));
    EXPECT_EQ(common, (Rect{}));
    EXPECT_TRUE(IsRectInside(Rect{1, 1, 4, 4}, Rect{0, 0, 5, 5}));
    EXPECT_FALSE(IsRectInside(Rect{1, 1, 6, 4}, Rect{0, 0, 5, 5}));
    Rect u;
    UnionRects(Rect{0, 0, 2, 2}, Rect{5, -1, 6, 1}, &u);
    EXPECT_EQ(u, (Rect{0, -1, 6, 2}));
    Rect s{0, 0, 10, 10};
    ShrinkRect(&s, 2, 3);
    EXPECT_EQ(s, (Rect{2, 3, 8, 7}));
    RectToOrigin(&s);
    EXPECT_EQ(s, (Rect{0, 0, 6, 4}));
    Rect e{3, 3, 3, 3};
    EnsureRectNotEmpty(&e);
    EXPECT_EQ(e, (Rect{3, 3, 4, 4}));
    EXPECT_TRUE(IsRectSmallerThan(Rect{10, 10, 7, 13}, 4, 4));
    // The comparison is strict: a width of 4 is not smaller than 4, even though the height is.
    EXPECT_FALSE(IsRectSmallerThan(Rect{0, 0, 4, 1}, 4, 4));
    Point move{-20, 30};
    // Each axis is limited separately: the left edge can move only from 10 to 0, and the bottom
    // only from 20 to 35, giving (-10, 15).
    ClampOffsetToRect(&move, Rect{10, 10, 20, 20}, Rect{0, 0, 100, 35});
    EXPECT_EQ(move, (Point{-10, 15}));
    Rect scaled{10, 10, 20, 20};
    ScaleRectBetween(&scaled, Rect{0, 0, 99, 99}, Rect{0, 0, 199, 49});
    EXPECT_EQ(scaled, (Rect{20, 5, 40, 10}));
    Rect about;
    // The offset is scaled too: 2 * 2.0 = 4 moves x from the -4 to 15 span seen on y to 0 to 19.
    ScaleRectAboutCenter(Rect{0, 0, 10, 10}, 2, 0, 2.0f, Rect{0, 0, 10, 10}, &about);
    EXPECT_EQ(about, (Rect{0, -4, 19, 15}));
    Rect fit;
    // A size that is too large shrinks in proportion: width 300 becomes 200 and height 100 * 200 /
    // 300 truncates to 66.
    FitSizeInRect(Rect{0, 0, 200, 200}, 300, 100, &fit);
    EXPECT_EQ(fit, (Rect{0, 66, 200, 132}));
    // A size that already fits is centred but not enlarged: (200 - 50) / 2 = 75.
    FitSizeInRect(Rect{0, 0, 200, 200}, 50, 40, &fit);
    EXPECT_EQ(fit, (Rect{75, 80, 125, 120}));
    // A zero width has no proportions, so the result is a centred square with the area's shorter
    // side, 50.
    FitSizeInRect(Rect{0, 0, 100, 50}, 0, 40, &fit);
    EXPECT_EQ(fit, (Rect{25, 0, 75, 50}));
}
