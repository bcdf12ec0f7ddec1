/*
 * Tests curves at two levels, as bare Bezier segments and as a frame that owns a path. The path
 * tests flatten, transform and validate segments without a document. The frame tests hand the same
 * segments to a CCurveFrame through a memory handle, and its box, record, drawing, hit region and
 * wrap outline are then checked against them. SetPath has to come before UpdateBoundsFromPath,
 * which sizes the frame from the path; a later resize works the other way and stretches the path
 * to the frame. Damaged coordinates, counts and lengths are tried at both levels and must end in a
 * plain refusal.
 */
#include "docmodel/curve_frame.h"

#include "content_frame_fixture.h"
#include "support/cost_meter.h"
#include "host/draw_recording.h"
#include "host/error_codes.h"
#include "platform/little_endian.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using zendrel::test::ContentFrameTest;

// The first and last points are the ends of the cubic curve; the middle two are control points,
// which pull the curve without lying on it in general.
BezierSegment Segment(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                      double y3) {
    return BezierSegment{{{x0, y0}, {x1, y1}, {x2, y2}, {x3, y3}}};
}

// An S-shaped path of two segments from (0, 0) to (100, 0).
BezierSegments Wave() {
    // The second segment starts where the first one ends. Negative y is up the screen, so the
    // first bulge rises and the second hangs down. With controls at -40 the first bulge peaks at
    // three quarters of that, at (25, -30), which matters where pixels inside the bulge are
    // tested.
    return {Segment(0, 0, 20, -40, 30, -40, 50, 0), Segment(50, 0, 70, 40, 80, 40, 100, 0)};
}

TEST(BezierPathTest, FlatteningEndsWhereTheSegmentIsShortOrStraight) {
    struct Case {
        const char* what;
        BezierSegment segment;
        size_t points;
    };
    // The start point is not among the points returned, so 1 means a single line to the end. Ends
    // at (0, 0) and (5, 4) are 5 + 4 = 9 apart and are not split however far the controls reach.
    // With all x or all y equal, one line is enough even for long segments.
    const Case cases[] = {
        {"ends 9 apart", Segment(0, 0, 100, 100, -100, 100, 5, 4), 1},
        {"all x equal", Segment(10, 0, 10, 500, 10, -300, 10, 1000), 1},
        {"all y equal", Segment(0, 7, 400, 7, -50, 7, 900, 7), 1},
    };
    for (const Case& c : cases) {
        std::vector<Point> points;
        EXPECT_TRUE(FlattenBezier(c.segment, &points)) << c.what;
        EXPECT_EQ(points.size(), c.points) << c.what;
        EXPECT_EQ(points.back(), (Point{int32_t(c.segment.p[3].x), int32_t(c.segment.p[3].y)})) << c.what;
    }
    std::vector<Point> curve;
    // The ends lie 50 apart and the controls off the line between them, so neither stopping rule
    // applies at first and the curve has to be split.
    EXPECT_TRUE(FlattenBezier(Wave()[0], &curve));
    EXPECT_GT(curve.size(), 2u);
    EXPECT_EQ(curve.back(), (Point{50, 0}));
}

TEST(BezierPathTest, BadCoordinatesEndTheSubdivision) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The third case has finite numbers that are merely enormous, so a check for NaN and infinity
    // alone would let it through.
    const BezierSegment cases[] = {
        Segment(0, 0, nan, 5, 10, 10, 30, 40),
        Segment(0, 0, 1, 1, 2, 2, inf, 40),
        Segment(-1e300, 0, 5, 5, 1e300, 7, 1e300, -1e300),
    };
    for (const BezierSegment& s : cases) {
        std::vector<Point> points;
        EXPECT_FALSE(FlattenBezier(s, &points));
        EXPECT_LE(points.size(), size_t(kMaxFlattenedPoints));
        // The limit holds for the path as a whole. With 200 bad segments, a limit counted afresh
        // for each segment could let the list grow to 200 times the size.
        BezierSegments path(200, s);
        points.clear();
        EXPECT_FALSE(FlattenBezierPath(path, &points));
        EXPECT_LE(points.size(), size_t(kMaxFlattenedPoints));
        // Drawing subdivides the same way.
        host::DrawRecording recording;
        host::DrawContext dc(recording);
        DrawBezierSegment(dc, s, kMarkStart | kMarkEnd);
        EXPECT_LE(recording.count("LineTo"), size_t(kMaxFlattenedPoints));
    }
}

TEST(BezierPathTest, TransformsOfAPath) {
    BezierSegments path = Wave();
    // The last point is followed through the chain: (100, 0) moves to (110, -5), doubles in x to
    // (220, -5), and the zoom of 1 over 2 halves both axes to (110, -2.5), keeping the fraction.
    TranslateBezierPath(path, 10, -5);
    EXPECT_EQ(path[1].p[3], (BezierPoint{110, -5}));
    ScaleBezierPath(path, 2, 1);
    EXPECT_EQ(path[1].p[3], (BezierPoint{220, -5}));
    ScaleBezierPathZoom(path, 1, 2);
    EXPECT_EQ(path[1].p[3], (BezierPoint{110, -2.5}));
    BezierSegments turned = Wave();
    // The results are compared with a tolerance because the cosine of a right angle does not come
    // out as exactly zero in floating point.
    RotateBezierPath(turned, 0, 0, 90);
    // A quarter turn counter-clockwise on the screen: right becomes up.
    EXPECT_NEAR(turned[1].p[3].x, 0, 1e-9);
    EXPECT_NEAR(turned[1].p[3].y, -100, 1e-9);

    BezierSegments straight{Segment(0, 0, 10, 0, 20, 0, 30, 0)};
    BezierSegments small = straight;
    // A distance of 1 leaves the path exactly as it was, while 5 moves it by the full 5.
    OffsetBezierPathParallel(small, 1);
    EXPECT_EQ(small, straight);
    OffsetBezierPathParallel(straight, 5);
    // The normal (y1 - y2, x2 - x1) of a rightward leg points down the screen.
    for (const BezierPoint& p : straight[0].p)
        EXPECT_EQ(p.y, 5);
}

TEST(BezierPathTest, HandlesAreCheckedAgainstTheirCount) {
    MemHandle path = NewBezierPath(Wave());
    ASSERT_NE(path, nullptr);
    // A path block is a two-byte count followed by 64 bytes per segment: four points of two
    // eight-byte doubles. Two segments take 2 + 128 = 130 bytes.
    EXPECT_EQ(MemHandleSize(path), 2u + 2 * 64);
    BezierSegments back;
    EXPECT_TRUE(ReadBezierPath(path, &back));
    EXPECT_EQ(back, Wave());
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The size must match the count exactly. A count of 3 needs 2 + 192 bytes but has 4, 0xFFFF
    // reads as -1 in a signed 16-bit count, and a count of 0 must not be followed by 69 more
    // bytes.
    const Case cases[] = {
        {"too short for the count", {1}},
        {"count past the bytes", {3, 0, 0, 0}},
        {"negative count", {0xFF, 0xFF}},
        {"bytes past the count", std::vector<uint8_t>(2 + 64 + 5, 0)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(IsBezierPathValid(c.bytes.data(), int32_t(c.bytes.size()))) << c.what;
    std::vector<uint8_t> one(2 + 64, 0);
    one[0] = 1;
    // This all-zero segment is accepted, so the refusals that follow come from the one coordinate
    // changed in it.
    EXPECT_TRUE(IsBezierPathValid(one.data(), int32_t(one.size())));
    // Coordinates that are no number, or absurdly far away.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       1e300, -2.0 * kMaxBezierCoordinate}) {
        std::vector<uint8_t> bytes = one;
        const auto bits = std::bit_cast<uint64_t>(bad);
        // Offset 40 within the segment is two points of 16 bytes plus 8, the y of the second
        // control point. The low half of the double goes first.
        PutLE32(bytes.data() + 2 + 40, uint32_t(bits));
        PutLE32(bytes.data() + 2 + 44, uint32_t(bits >> 32));
        EXPECT_FALSE(IsBezierPathValid(bytes.data(), int32_t(bytes.size()))) << bad;
    }
    MemHandleFree(&path);
}

class CurveFrameTest : public ContentFrameTest {
protected:
    // The 10 by 10 box is only a start; UpdateBoundsFromPath replaces its size with that of the
    // path and its stroke. The handle passes to the frame with SetPath and is not freed here.
    // Returns null if the frame could not be placed.
    CCurveFrame* PlaceCurve(const BezierSegments& segments, int32_t x = 300, int32_t y = 120) {
        auto* curve = Place<CCurveFrame>(kFrameCurve, Rect{x, y, x + 10, y + 10});
        if (curve) {
            curve->SetPath(NewBezierPath(segments));
            curve->UpdateBoundsFromPath();
        }
        return curve;
    }
};

TEST_F(CurveFrameTest, TheBoxFollowsThePathAndItsStroke) {
    CCurveFrame* curve = PlaceCurve(Wave());
    ASSERT_NE(curve, nullptr);
    const Rect bounds = BezierPathBounds(Wave());
    // Grown by 1 all round, by the pen's parallel, and by 1 more at the right and bottom.
    EXPECT_EQ(curve->PathOffset().x, -(bounds.left - 1));
    // One unit on either side and one more at the right make 3; the upper limit of 5 leaves up to
    // 2 for the pen.
    EXPECT_GE(curve->attr.geometry.width, bounds.width() + 3);
    EXPECT_LE(curve->attr.geometry.width, bounds.width() + 5);
    const int16_t thin = curve->attr.geometry.height;
    curve->SetBorderWidth(8);
    EXPECT_GT(curve->attr.geometry.height, thin);
    // A wider pen does not stretch the path.
    EXPECT_EQ(curve->Segments(), Wave());
}

TEST_F(CurveFrameTest, ResizingStretchesThePathButReadingDoesNot) {
    CCurveFrame* curve = PlaceCurve(Wave());
    ASSERT_NE(curve, nullptr);
    std::unique_ptr<CFrame> back = RoundTrip(*curve);
    ASSERT_NE(back, nullptr);
    auto* read = dynamic_cast<CCurveFrame*>(back.get());
    // Reading sets path and size together, so the restored size must not be taken for a resize,
    // which would stretch the path a second time.
    EXPECT_EQ(read->Segments(), Wave());
    EXPECT_EQ(read->attr.geometry.width, curve->attr.geometry.width);
    EXPECT_FALSE(read->ContentChanged());

    // The first resize after reading stretches the path.
    for (CCurveFrame* frame : {curve, read}) {
        // Only the width is doubled, so an x of 50 becomes 100 while y stays. The frame just read
        // is included because it has to know its former size to work out the factor of 2.
        FrameGeometry g = frame->attr.geometry;
        g.width = int16_t(2 * g.width);
        frame->SetGeometry(g);
        frame->BeginChange(ChangeStep::kEnd, RegionState::kStale);
        const BezierSegments stretched = frame->Segments();
        ASSERT_EQ(stretched.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
            for (int k = 0; k < 4; ++k) {
                EXPECT_DOUBLE_EQ(stretched[i].p[k].x, 2 * Wave()[i].p[k].x);
                EXPECT_DOUBLE_EQ(stretched[i].p[k].y, Wave()[i].p[k].y);
            }
    }
}

TEST_F(CurveFrameTest, RecordRoundTripAndDamagedPathBlocks) {
    CCurveFrame* curve = PlaceCurve(Wave());
    ASSERT_NE(curve, nullptr);
    // After the base record come a four-byte block length and the 130 bytes of the path.
    EXPECT_EQ(curve->GetRecordSize(), kFrameRecordBaseSize + 4 + 2 + 2 * 64);
    ASSERT_EQ(curve->WriteToStore(swap.File(), 0), 0);
    const int32_t lengthAt = kFrameRecordBaseSize;
    struct Case {
        const char* what;
        int32_t length;
        int32_t cutTo;  // the file's length, 0 to keep it
    };
    // A length of 2 + 64 suits one segment while the count in the block says two. The last case
    // keeps the right length but leaves only 40 of the 130 bytes in the file.
    const Case cases[] = {
        {"negative length", -8, 0},
        {"length past any path", 0x7FFFFFF0, 0},
        {"length disagreeing with the count", 2 + 64, 0},
        {"path cut short", 2 + 2 * 64, kFrameRecordBaseSize + 4 + 40},
    };
    for (const Case& c : cases) {
        // The record is written anew in each round, so the damage of one case does not carry over
        // to the next.
        ASSERT_EQ(curve->WriteToStore(swap.File(), 0), 0);
        uint8_t length[4];
        PutLE32(length, uint32_t(c.length));
        ASSERT_EQ(swap.WriteAt(lengthAt, 4, length), 0);
        if (c.cutTo) {
            ASSERT_EQ(FileSetLength(swap.File(), c.cutTo), 0);
        }
        CCurveFrame back;
        EXPECT_NE(back.ReadFromStore(swap.File(), 0), 0) << c.what;
        EXPECT_EQ(back.Path(), nullptr) << c.what;
    }
    // Having no path is a valid state, unlike a damaged one: it is written and read back without
    // an error.
    CCurveFrame none;
    std::unique_ptr<CFrame> empty = RoundTrip(none);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dynamic_cast<CCurveFrame*>(empty.get())->Path(), nullptr);
}

TEST_F(CurveFrameTest, PastingReadsThePath) {
    CCurveFrame* curve = PlaceCurve(Wave());
    ASSERT_EQ(FileSeek(swap.File(), SeekFromStart, 0), 0);
    // The point given is the origin that positions are stored against. A frame at x 300 written
    // against 300 and read against 400 lands at 400. Neither call takes a file position, hence the
    // seek to 0 before both.
    curve->WriteShifted(swap.File(), Point{300, 120});
    ASSERT_EQ(FileSeek(swap.File(), SeekFromStart, 0), 0);
    CCurveFrame pasted;
    pasted.SetDocument(doc.get());
    ASSERT_EQ(pasted.ReadShifted(swap.File(), Point{400, 150}), 0);
    EXPECT_EQ(pasted.Segments(), Wave());
    EXPECT_EQ(pasted.attr.geometry.x, 400);
}

TEST_F(CurveFrameTest, DrawingAndHitRegion) {
    CCurveFrame* curve = PlaceCurve(Wave(), 300, 160);
    // With no background, the dark pixels counted below can come only from the stroke.
    curve->attr.backColor = kNoBackground;
    curve->SetBorderWidth(3);
    curve->Recalc(true);
    const QImage image = Render(*curve);
    // The stroke passes the start of the path, at the frame's origin plus the offset.
    const Point start{300 + curve->PathOffset().x, 160 + curve->PathOffset().y};
    EXPECT_GT(DarkPixels(image, Rect{start.x - 2, start.y - 2, start.x + 4, start.y + 4}), 0);
    // The middle of a bulge, away from the stroke, stays blank.
    EXPECT_EQ(DarkPixels(image, Rect{start.x + 20, start.y - 20, start.x + 30, start.y - 12}), 0);

    host::DrawContext& dc = doc->DrawingContext();
    const auto region = curve->CreateShapeRegion(dc, curve->ScreenGeometry());
    ASSERT_TRUE(region.has_value());
    EXPECT_FALSE(region->isEmpty());

    // A frame without a path has no outline to fill or hit, so even with a fill colour set it
    // yields no region and leaves its inside blank.
    CCurveFrame* empty = Place<CCurveFrame>(kFrameCurve, Rect{500, 200, 540, 230});
    empty->attr.backColor = kNoBackground;
    empty->attr.fillColor = 4;
    EXPECT_FALSE(empty->CreateShapeRegion(dc, empty->ScreenGeometry()).has_value());
    const QImage blank = Render(*empty);
    EXPECT_EQ(DarkPixels(blank, Rect{505, 205, 535, 225}), 0);
}

TEST_F(CurveFrameTest, FarOffCurvesCostLittleToDrawAndHit) {
    // This stays 131072 short of the int32 limit, so the far edge at x + 10 in PlaceCurve does not
    // overflow. The three origins cover both signs and a mix of them.
    constexpr int32_t kFar = INT32_MAX - (1 << 17);
    for (const Point origin : {Point{kFar, kFar}, Point{-kFar, -kFar}, Point{-kFar, kFar}}) {
        const zendrel::test::Cost cost = zendrel::test::CostOf([&] {
            CCurveFrame* curve = PlaceCurve(Wave(), origin.x, origin.y);
            ASSERT_NE(curve, nullptr);
            curve->attr.backColor = 3;
            curve->SetBorderWidth(6);
            curve->Recalc(true);
            Render(*curve);
            curve->CreateShapeRegion(doc->DrawingContext(), curve->ScreenGeometry());
        });
        EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5)) << origin.x;
        EXPECT_LT(cost.peakGrowthKb, 16 * 1024) << origin.x;
    }
}

TEST_F(CurveFrameTest, DashedStylesAreDrawnAsThickThinThick) {
    host::DrawRecording six;
    host::DrawRecording eight;
    for (auto [style, recording] : {std::pair{6, &six}, std::pair{8, &eight}}) {
        host::DrawContext dc(*recording);
        CCurveFrame::DrawStyledPath(dc, Wave(), 300, 100, 12, style);
    }
    // Without this check, two recordings with no regions at all would count as equal.
    ASSERT_GT(six.count("PaintRegion"), 0u);
    ASSERT_EQ(six.count("PaintRegion"), eight.count("PaintRegion"));
    for (size_t i = 0; i < six.named("PaintRegion").size(); ++i)
        EXPECT_EQ(*six.named("PaintRegion")[i]->region, *eight.named("PaintRegion")[i]->region);
}

TEST_F(CurveFrameTest, RunaroundOutlineIsBoundedBySampling) {
    CCurveFrame* curve = PlaceCurve(Wave());
    std::vector<Point> list;
    EXPECT_TRUE(curve->AddWrapShapeOutline(list, 1000));
    EXPECT_FALSE(list.empty());
    // Up to 41 points for each of the two segments plus 2 make 84 at most. A limit of 1000 leaves
    // ample room, but 80 is below even 2 * 41 = 82 and the outline is refused.
    EXPECT_LE(list.size(), 2u * 41 + 2);
    std::vector<Point> tight;
    EXPECT_FALSE(curve->AddWrapShapeOutline(tight, 80));
}

}  // namespace
