#include "host/figure_cache.h"

#include <gtest/gtest.h>

namespace {

using host::FigureCache;
using host::FigureKey;
using host::FigureKind;
using host::Region;

// A figure is found again only by a key equal in kind and in every number:
// keys alike in all but one of them name different figures.
TEST(FigureCache, FindsAFigureOnlyByItsWholeKey) {
    const FigureKey kept(FigureKind::kLinePixels, {1, 0, 0, 99, 99, 2, 0, 10, 20, 30, 40});
    const struct {
        const char* what;
        FigureKey key;
    } others[] = {
        {"another kind", kept.as(FigureKind::kLineGaps)},
        {"one number other", FigureKey(FigureKind::kLinePixels, {1, 0, 0, 99, 99, 2, 0, 10, 20, 30, 41})},
        {"one number more", FigureKey(FigureKind::kLinePixels, {1, 0, 0, 99, 99, 2, 0, 10, 20, 30, 40, 0})},
        {"one number fewer", FigureKey(FigureKind::kLinePixels, {1, 0, 0, 99, 99, 2, 0, 10, 20, 30})},
    };
    FigureCache& cache = FigureCache::local();
    cache.clear();
    const Region box = Region::fromRect(0, 0, 5, 5);
    cache.store(kept, box);
    for (const auto& other : others)
        EXPECT_EQ(cache.find(other.key), nullptr) << other.what;

    // Built anew from the same numbers, the key finds the figure; a figure
    // stored under a key alike finds its own.
    FigureKey again(FigureKind::kLinePixels, {1, 0, 0, 99, 99});
    again.add({2, 0, 10, 20, 30, 40});
    ASSERT_NE(cache.find(again), nullptr);
    EXPECT_EQ(*cache.find(again), box);
    const Region bar = Region::fromRect(0, 0, 9, 1);
    cache.store(kept.as(FigureKind::kLineGaps), bar);
    EXPECT_EQ(*cache.find(kept.as(FigureKind::kLineGaps)), bar);
    EXPECT_EQ(*cache.find(kept), box);

    int made = 0;
    auto make = [&made] {
        ++made;
        return Region::fromRect(1, 1, 3, 3);
    };
    const FigureKey ellipse(FigureKind::kEllipse, {1, 1, 3, 3});
    EXPECT_EQ(cache.remember(ellipse, make), Region::fromRect(1, 1, 3, 3));
    EXPECT_EQ(cache.remember(ellipse, make), Region::fromRect(1, 1, 3, 3));
    EXPECT_EQ(made, 1);
    cache.clear();
    EXPECT_EQ(cache.find(kept), nullptr);
}

}  // namespace
