#include "host/region.h"

#include "support/cost_meter.h"

#include <QPolygon>
#include <QRegion>
#include <gtest/gtest.h>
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
        {"a slanted band", {{-kFar, -kFar}, {-kFar + 40, -kFar}, {kFar, kFar - 40}, {kFar, kFar}}, {0, 0}, {500, 0}},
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

// Tall polygons are converted here rather than by the library: both rules
// give the library's result away from the edges.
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
    // Just past the height the library converts itself, both conversions
    // differ at most along the edges.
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
        EXPECT_LT(area(ours.xored(library)), 6 * 4500);
    }
}

}  // namespace
