#include "host/region.h"
#include "host/figure_cache.h"
#include "host/region_within.h"

#include "support/cost_meter.h"

#include <QPolygon>
#include <QRegion>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using host::FillMode;
using host::Region;

constexpr int32_t kFar = INT32_MAX - 10;

// Polygons reaching far past any surface, or tall and slanted, are built
// in a time that follows what can be seen of them.
TEST(RegionCost, FarOffAndTallPolygonsStayCheap) {
    const struct {
        const char* what;
        std::vector<Point> points;
        Point inside;
        Point outside;
    } cases[] = {
        {"a box around everything", {{-kFar, -kFar}, {kFar, -kFar}, {kFar, kFar}, {-kFar, kFar}}, {0, 0}, {}},
        {"a slanted band",
         {{-kFar, -kFar}, {-kFar + 40, -kFar}, {kFar, kFar - 40}, {kFar, kFar}},
         {0, 0},
         {500, 0}},
        // What the fuzzing found: six points spanning 30000 rows.
        {"a tall sliver",
         {{-4777, -29534}, {23000, -29524}, {23214, 100}, {-4000, 130}, {5000, -14767}, {-4777, -29529}},
         {10000, -100},
         {-4700, 120}},
    };
    for (const auto& c : cases) {
        for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
            Region region;
            const zendrel::test::Cost cost = zendrel::test::CostOf(
                [&] { region = Region::polygon(c.points.data(), int32_t(c.points.size()), mode); });
            EXPECT_LT(cost.seconds, zendrel::test::SecondsAllowed(0.5)) << c.what;
            EXPECT_LT(cost.peakGrowthKb, 16 * 1024) << c.what;
            EXPECT_TRUE(region.pixels().contains(QPoint(c.inside.x, c.inside.y))) << c.what;
            if (c.outside.x != 0 || c.outside.y != 0) {
                EXPECT_FALSE(region.pixels().contains(QPoint(c.outside.x, c.outside.y))) << c.what;
            }
        }
    }
    const zendrel::test::Cost ellipse = zendrel::test::CostOf([] {
        Region::ellipse(-kFar, -kFar, kFar, kFar);
        Region::roundRect(-kFar, -kFar, kFar, kFar, kFar, kFar);
    });
    EXPECT_LT(ellipse.seconds, zendrel::test::SecondsAllowed(0.5));
}

// Polygons hold the pixels the library's own polygon regions hold, for
// both rules, for random figures with crossing, doubled and level edges,
// one figure or several.
TEST(RegionPolygon, HoldsTheLibrarysPixels) {
    std::mt19937 random(7);
    int differing = 0;
    for (int round = 0; round < 20000; ++round) {
        const int range = round % 3 == 0 ? 8 : 90;
        auto point = [&] {
            return Point{int32_t(random() % range) - range / 4, int32_t(random() % range) - range / 4};
        };
        std::vector<std::vector<Point>> figures(1 + (round % 4 == 0 ? 1 : 0));
        for (auto& figure : figures) {
            figure.resize(3 + random() % 7);
            for (Point& p : figure)
                p = point();
            if (round % 5 == 0)
                figure.push_back(figure.front());
        }
        // What the library takes: every figure closed and entered from
        // and left to the previous one's first point.
        QPolygon joined;
        for (const auto& figure : figures) {
            for (const Point& p : figure)
                joined << QPoint(p.x, p.y);
            joined << QPoint(figure.front().x, figure.front().y);
        }
        for (size_t i = figures.size() - 1; i-- > 0;)
            joined << QPoint(figures[i].front().x, figures[i].front().y);
        for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
            const QRegion library(joined, mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
            const QRegion ours = Region::polygons(figures, mode).pixels();
            if (!ours.xored(library).isEmpty() && ++differing <= 3)
                ADD_FAILURE() << "round " << round << (mode == FillMode::Winding ? " winding" : " alternate");
        }
    }
    EXPECT_EQ(differing, 0);
}

// Tall polygons keep both rules.
TEST(RegionCost, TallPolygonsKeepBothFillRules) {
    // A star whose middle is covered twice: empty under the alternate rule,
    // filled under the winding rule.
    const std::vector<Point> star{{0, 0}, {3000, 9000}, {6000, 0}, {-1500, 6000}, {7500, 6000}};
    const Region alternate = Region::polygon(star.data(), 5, FillMode::Alternate);
    const Region winding = Region::polygon(star.data(), 5, FillMode::Winding);
    EXPECT_FALSE(alternate.pixels().contains(QPoint(3000, 4500)));
    EXPECT_TRUE(winding.pixels().contains(QPoint(3000, 4500)));
    EXPECT_TRUE(alternate.pixels().contains(QPoint(3000, 8000)));
    EXPECT_FALSE(alternate.pixels().contains(QPoint(0, 8000)));
    // Past 4096 rows the library's conversion grows fast; ours holds the
    // same pixels.
    for (FillMode mode : {FillMode::Alternate, FillMode::Winding}) {
        QPolygon scaled;
        std::vector<Point> points;
        for (const Point& p : star) {
            scaled << QPoint(p.x / 2, p.y / 2);
            points.push_back(Point{p.x / 2, p.y / 2});
        }
        const QRegion library(scaled, mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
        const QRegion ours = Region::polygon(points.data(), int32_t(points.size()), mode).pixels();
        auto area = [](const QRegion& r) {
            long long n = 0;
            for (const QRect& rect : r)
                n += (long long)rect.width() * rect.height();
            return n;
        };
        EXPECT_GT(area(ours), 4'000'000);
        EXPECT_TRUE(ours.xored(library).isEmpty());
    }
}

// A region's frame follows the region through moves and set operations:
// nothing kept from its frame before shows after.
TEST(RegionFrame, FollowsTheRegionThroughChanges) {
    const std::vector<Point> turned{{10, 2}, {40, 12}, {30, 40}, {0, 30}};
    Region region = Region::polygon(turned.data(), 4, FillMode::Alternate);
    const QRegion first = region.frame(1, 1).pixels();
    Region moved = region;
    moved.offset(7, -3);
    EXPECT_EQ(moved.frame(1, 1).pixels(), first.translated(7, -3));
    Region cut = region;
    cut.combine(cut, Region::fromRect(0, 0, 20, 20), host::RegionCombine::Diff);
    const QRegion afterCut = cut.frame(1, 1).pixels();
    EXPECT_FALSE(afterCut.xored(first).isEmpty());
    host::FigureCache::local().clear();
    EXPECT_TRUE(Region::fromPixels(cut.pixels()).frame(1, 1).pixels().xored(afterCut).isEmpty());
    EXPECT_TRUE(region.frame(1, 1).pixels().xored(first).isEmpty());
}

// A region moved, as drawing moves regions between logical and device
// units, is its pixels moved, however it was moved and combined after: as
// pixels, bounds, rectangles, points, outline, frame and in comparisons.
TEST(RegionMove, IsItsPixelsMovedThroughEveryUse) {
    using host::RegionCombine;
    const std::vector<Point> turned{{20, 3}, {61, 18}, {47, 55}, {6, 40}};
    const Region ellipse = Region::ellipse(0, 0, 70, 50);
    const Region polygon = Region::polygon(turned.data(), 4, FillMode::Alternate);
    auto moved = [](Region r, int32_t dx, int32_t dy) {
        r.offset(dx, dy);
        return r;
    };
    auto combined = [](const Region& a, const Region& b, RegionCombine mode) {
        Region r;
        r.combine(a, b, mode);
        return r;
    };
    const QRegion e = ellipse.pixels();
    const QRegion p = polygon.pixels();
    const struct {
        const char* what;
        Region region;
        QRegion pixels;
        bool outlined;
    } cases[] = {
        {"moved", moved(ellipse, -400, -300), e.translated(-400, -300), true},
        {"moved twice", moved(moved(polygon, 13, -7), 5, 2), p.translated(18, -5), true},
        {"moved and back", moved(moved(ellipse, -400, -300), 400, 300), e, true},
        {"two moved alike, less", combined(moved(ellipse, 9, 4), moved(polygon, 9, 4), RegionCombine::Diff),
         e.subtracted(p).translated(9, 4), false},
        {"two moved alike, within",
         combined(moved(ellipse, -9, 4), moved(polygon, -9, 4), RegionCombine::And),
         e.intersected(p).translated(-9, 4), false},
        {"moved apart, joined", combined(moved(ellipse, 30, 0), moved(polygon, 0, 25), RegionCombine::Or),
         e.translated(30, 0).united(p.translated(0, 25)), false},
        {"moved and one not, either", combined(moved(ellipse, 11, 6), polygon, RegionCombine::Xor),
         e.translated(11, 6).xored(p), false},
        {"a copy of a moved one", combined(moved(polygon, -3, 8), ellipse, RegionCombine::Copy),
         p.translated(-3, 8), true},
    };
    for (const auto& c : cases) {
        const Region& r = c.region;
        ASSERT_FALSE(c.pixels.isEmpty()) << c.what;
        EXPECT_EQ(r.pixels(), c.pixels) << c.what;
        EXPECT_TRUE(r == Region::fromPixels(c.pixels)) << c.what;
        EXPECT_EQ(r.settled().moved(), (Point{})) << c.what;
        EXPECT_EQ(r.settled().pixels(), c.pixels) << c.what;
        const QRect b = c.pixels.boundingRect();
        EXPECT_EQ(r.bounds(), (Rect{b.left(), b.top(), b.right() + 1, b.bottom() + 1})) << c.what;
        std::vector<Rect> expected;
        for (const QRect& q : c.pixels)
            expected.push_back(Rect{q.left(), q.top(), q.right() + 1, q.bottom() + 1});
        EXPECT_EQ(r.rects(), expected) << c.what;
        for (const QRect& q : c.pixels) {
            EXPECT_TRUE(r.contains(q.left(), q.top())) << c.what;
            EXPECT_EQ(r.contains(q.left() - 1, q.top()), c.pixels.contains(QPoint(q.left() - 1, q.top())))
                << c.what;
            EXPECT_TRUE(r.intersects(Rect{q.left(), q.top(), q.left() + 1, q.top() + 1})) << c.what;
        }
        EXPECT_FALSE(r.intersects(Rect{b.right() + 1, b.top(), b.right() + 5, b.bottom()})) << c.what;
        EXPECT_TRUE(r.frame(1, 1).pixels().xored(Region::fromPixels(c.pixels).frame(1, 1).pixels()).isEmpty())
            << c.what;
        ASSERT_EQ(r.outline() != nullptr, c.outlined) << c.what;
        if (c.outlined) {
            EXPECT_TRUE(b.contains(r.outline()->boundingRect().toAlignedRect().adjusted(1, 1, -1, -1)))
                << c.what;
        }
    }
}

// The band a frame makes is what a move of up to w sideways or h up or
// down uncovers, for every kind of region.
TEST(RegionFrame, IsWhatAMoveUncovers) {
    const std::vector<Point> turned{{20, 3}, {61, 18}, {47, 55}, {6, 40}};
    Region ring = Region::ellipse(0, 0, 70, 50);
    ring.combine(ring, Region::ellipse(15, 12, 55, 38), host::RegionCombine::Diff);
    Region touching = Region::fromRect(0, 0, 10, 10);
    touching.combine(touching, Region::fromRect(10, 4, 30, 20), host::RegionCombine::Or);
    const struct {
        const char* what;
        Region region;
    } cases[] = {
        {"a box", Region::fromRect(3, 4, 40, 30)},
        {"a turned box", Region::polygon(turned.data(), 4, FillMode::Alternate)},
        {"a ring", ring},
        {"boxes that touch", touching},
        {"a thin bar", Region::fromRect(0, 0, 3, 40)},
    };
    for (const auto& c : cases) {
        for (int w = 0; w <= 3; ++w) {
            for (int h = 0; h <= 2; ++h) {
                const QRegion& p = c.region.pixels();
                QRegion inner = p;
                for (int i = 1; i <= w; ++i)
                    inner = inner.intersected(p.translated(i, 0)).intersected(p.translated(-i, 0));
                for (int i = 1; i <= h; ++i)
                    inner = inner.intersected(p.translated(0, i)).intersected(p.translated(0, -i));
                EXPECT_TRUE(c.region.frame(w, h).pixels().xored(p.subtracted(inner)).isEmpty())
                    << c.what << " " << w << "x" << h;
            }
        }
    }
}

// A figure that reaches past the surface fills the surface's pixels as the
// whole figure would: cutting it must not move its edges.
TEST(RegionWithin, FiguresPastTheEdgeKeepTheirPixelsInside) {
    const Rect surface{0, 0, 200, 150};
    const QRegion inside(0, 0, 200, 150);
    uint32_t seed = 7;
    auto next = [&seed](int32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 16) % uint32_t(range));
    };
    for (int n = 0; n < 200; ++n) {
        std::vector<Point> figure;
        for (int k = 0; k < 4 + n % 3; ++k)
            figure.push_back(Point{next(700) - 250, next(600) - 220});
        const Region whole = Region::polygons({figure}, FillMode::Alternate);
        const Region cut = host::PolygonsWithin({figure}, FillMode::Alternate, surface);
        EXPECT_TRUE(whole.pixels().intersected(inside).xored(cut.pixels().intersected(inside)).isEmpty())
            << n;
    }
}

}  // namespace
