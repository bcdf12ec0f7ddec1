#include "docmodel/arc_frame.h"

#include "content_frame_fixture.h"
#include "support/cost_meter.h"

namespace {

using zendrel::test::ContentFrameTest;

class ArcFrameTest : public ContentFrameTest {
protected:
    CArcFrame* Drag(const Point& from, const Point& to, int16_t pen = 1) {
        auto* arc = Place<CArcFrame>(kFrameArc, Rect{0, 0, 1, 1});
        if (!arc)
            return nullptr;
        arc->attr.backColor = kNoBackground;
        arc->attr.geometry.penWidth = pen;
        arc->SetBounds(Rect{from.x, from.y, to.x, to.y});
        return arc;
    }
};

TEST_F(ArcFrameTest, TheDragDirectionTurnsTheBox) {
    struct Case {
        Point from;
        Point to;
        int quadrant;
        FrameGeometry box;  // x, y, height, width
    };
    const Case cases[] = {
        {{300, 100}, {360, 140}, 0, {300, 100, 40, 60}},
        {{300, 140}, {360, 100}, 1, {300, 140, 60, 40}},
        {{360, 140}, {300, 100}, 2, {360, 140, 40, 60}},
        {{360, 100}, {300, 140}, 3, {360, 100, 60, 40}},
    };
    for (const Case& c : cases) {
        CArcFrame* arc = Drag(c.from, c.to);
        ASSERT_NE(arc, nullptr);
        const FrameGeometry& g = arc->attr.geometry;
        EXPECT_EQ(g.length, float(c.quadrant)) << c.quadrant;
        EXPECT_EQ(g.angle, float(90 * c.quadrant)) << c.quadrant;
        EXPECT_EQ(g.x, c.box.x) << c.quadrant;
        EXPECT_EQ(g.y, c.box.y) << c.quadrant;
        EXPECT_EQ(g.width, c.box.width) << c.quadrant;
        EXPECT_EQ(g.height, c.box.height) << c.quadrant;
        // The turned box covers the dragged rectangle.
        Rect bounds;
        arc->GetBoundsRect(&bounds, false, 0);
        EXPECT_EQ(bounds, (Rect{300, 100, 360, 140})) << c.quadrant;
    }
}

TEST_F(ArcFrameTest, OnlyTheBandAlongTheArcIsHit) {
    // The arc runs from the box's top-left corner, bulging toward its
    // bottom-left, to its bottom-right corner.
    CArcFrame* large = Drag(Point{300, 120}, Point{500, 220}, 2);
    struct Case {
        Point p;
        bool hit;
    };
    const Case cases[] = {
        {{361, 188}, true},   // just inside the arc at 45 degrees
        {{302, 124}, true},   // near its start
        {{400, 170}, false},  // the middle of the box
        {{490, 130}, false},  // the far corner
        {{320, 215}, false},  // outside the bulge
    };
    for (const Case& c : cases)
        EXPECT_EQ(large->HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;

    // No wider than the band: hit anywhere between the arc and the corner.
    CArcFrame* small = Drag(Point{600, 120}, Point{606, 126}, 2);
    EXPECT_TRUE(small->HitTest(Point{604, 122}));

    // Without a pen the band is still 4 wide.
    CArcFrame* bare = Drag(Point{300, 120}, Point{500, 220}, 0);
    EXPECT_TRUE(bare->HitTest(Point{359, 189}));
    EXPECT_FALSE(bare->HitTest(Point{364, 183}));
}

TEST_F(ArcFrameTest, DrawsTheArcAsALineAndNeverFills) {
    CArcFrame* arc = Drag(Point{300, 120}, Point{500, 220}, 3);
    arc->SetColor(4, kTargetFill);
    EXPECT_EQ(arc->attr.lineColor, 4);
    arc->SetShade(60, kTargetLine);
    EXPECT_EQ(arc->attr.fillShade, 60);
    arc->SetShade(100, kTargetLine);
    const QImage image = Render(*arc);
    EXPECT_GT(DarkPixels(image, Rect{356, 186, 364, 194}), 0);
    EXPECT_EQ(DarkPixels(image, Rect{390, 140, 480, 180}), 0);

    CArcFrame* bare = Drag(Point{300, 120}, Point{500, 220}, 0);
    EXPECT_EQ(DarkPixels(Render(*bare), Rect{290, 110, 510, 230}), 0);
}

TEST_F(ArcFrameTest, RunaroundFollowsTheBand) {
    CArcFrame* arc = Drag(Point{300, 120}, Point{500, 220}, 2);
    std::vector<Point> list;
    EXPECT_TRUE(arc->AddWrapShapeOutline(list, 200));
    ASSERT_FALSE(list.empty());
    EXPECT_LE(list.size(), 2u * 23);
    std::vector<Point> full(160);
    EXPECT_FALSE(arc->AddWrapShapeOutline(full, 200));
}

TEST_F(ArcFrameTest, RecordRoundTrip) {
    CArcFrame* arc = Drag(Point{360, 100}, Point{300, 140}, 5);
    EXPECT_EQ(arc->GetRecordSize(), kFrameRecordBaseSize);
    std::unique_ptr<CFrame> back = RoundTrip(*arc);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), kFrameArc);
    EXPECT_EQ(back->attr, arc->attr);
}

// Frames at the far ends of the coordinate range cost what their visible
// part costs: their regions are cut to the device before scan conversion.
TEST_F(ArcFrameTest, FarOffArcsCostLittleToDrawAndHit) {
    constexpr int32_t kFar = INT32_MAX - (1 << 17);
    for (const Point origin : {Point{kFar, kFar}, Point{-kFar, -kFar}, Point{kFar, -kFar}}) {
        for (float angle : {0.0f, 45.0f}) {
            CArcFrame* arc = Drag(Point{300, 120}, Point{500, 220}, 5);
            ASSERT_NE(arc, nullptr);
            arc->attr.backColor = 3;
            arc->SetGeometry(FrameGeometry{origin.x, origin.y, 32000, 32000, angle, 0, 5, 1, 0xFF, {}});
            const zendrel::test::Cost cost = zendrel::test::CostOf([&] {
                arc->Recalc(true);
                Render(*arc);
            });
            EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5)) << origin.x << " " << angle;
            EXPECT_LT(cost.peakGrowthKb, 16 * 1024) << origin.x << " " << angle;
        }
    }
}

}  // namespace
