// The process-wide fill-pattern bitmaps and their enlarged printer copies.
#include "editor/fill_patterns.h"

#include "host/draw_context.h"
#include "host/resources.h"
#include "platform/fill_pattern_source.h"
#include "platform/state_savers.h"

#include <QImage>
#include <gtest/gtest.h>
#include <set>

namespace {

// The patterns are process-wide state, so each test loads the full set afresh. A failed load in
// SetUp is a fatal assertion, which makes gtest skip the test body.
class FillPatternsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(LoadFillPatterns(kFirstFillPatternResource, kFillPatternCount)); }
    // Runs after tests that have already freed or reloaded the patterns, so both calls have to
    // work on an empty set too.
    void TearDown() override {
        ScaleFillPatterns(1);
        FreeFillPatterns();
    }
};

// Dark means a gray level below 128, the same threshold the brush test uses for foreground pixels.
int DarkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

TEST_F(FillPatternsTest, TwentyDistinctPatternsComeFromTheResources) {
    EXPECT_EQ(FillPatternCount(), 20);
    std::set<QByteArray> seen;
    for (int16_t i = 0; i < kFillPatternCount; ++i) {
        const QImage* image = GetFillPattern(i);
        ASSERT_NE(image, nullptr) << i;
        EXPECT_EQ(image->size(), QSize(8, 8)) << i;
        // An 8 x 8 pattern has 64 pixels, so a count strictly between 0 and 64 rules out an
        // all-light or all-dark bitmap.
        const int dark = DarkPixels(*image);
        EXPECT_GT(dark, 0) << i;
        EXPECT_LT(dark, 64) << i;
        // The set compares raw pixel bytes, so two identical patterns would leave it with fewer
        // than 20 entries.
        seen.insert(QByteArray(reinterpret_cast<const char*>(image->constBits()), int(image->sizeInBytes())));
    }
    EXPECT_EQ(seen.size(), 20u);
    const QImage first(host::ResourcePath(QStringLiteral("bitmaps/26022.pbm")));
    EXPECT_EQ(*GetFillPattern(0), first.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(GetFillPattern(20), nullptr);
    EXPECT_EQ(GetFillPattern(-1), nullptr);
}

TEST_F(FillPatternsTest, PrinterScalesMakeEvenSizedCopiesOnce) {
    struct Case {
        int16_t scale;
        int16_t factor;  // of the copies kept
        bool newCopies;
    };
    // The order matters, because each row starts from the copies the previous rows left behind.
    // Odd scales round down to even: 9 gives factor 8, and 3 gives factor 2, hence 8 * 2 = 16
    // pixels a side.
    const Case cases[] = {
        {8, 8, true},   // a 600-dot printer
        {9, 8, false},  // odd: the same even copies...
        {1, 8, false},  // ...back to the screen, the copies kept
        {8, 8, false},  // a second print at the same factor reuses them
        {3, 2, true},   // 3 draws with 16 x 16
        {0, 2, false},  // under 72 dots: the base bitmaps
    };
    qint64 lastKey = 0;
    for (const Case& c : cases) {
        ScaleFillPatterns(c.scale);
        EXPECT_EQ(ScaledFillPatternFactor(), c.factor) << c.scale;
        const QImage* image = GetFillPattern(5);
        ASSERT_NE(image, nullptr) << c.scale;
        // At scale 0 or 1 the base bitmap is returned even though the factor of the kept copies is
        // still reported.
        const int32_t expected = c.scale <= 1 ? 8 : 8 * c.factor;
        EXPECT_EQ(image->width(), expected) << c.scale;
        EXPECT_EQ(image->height(), expected) << c.scale;
        if (c.scale > 1) {
            // A QImage cache key changes with its contents, so an equal key shows that the copy
            // was reused. The first scaled row has nothing to compare with.
            if (lastKey != 0) {
                EXPECT_EQ(image->cacheKey() != lastKey, c.newCopies) << c.scale;
            }
            lastKey = image->cacheKey();
            // Each base pixel becomes a block of the factor's size.
            ScaleFillPatterns(1);
            // Held by value, since the next call switches GetFillPattern back to the enlarged
            // copies. The earlier image pointer is read after both switches, which relies on the
            // copies staying in place.
            const QImage baseCopy = *GetFillPattern(5);
            ScaleFillPatterns(c.scale);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(image->pixel(x * c.factor + c.factor - 1, y * c.factor), baseCopy.pixel(x, y));
        }
    }
}

TEST_F(FillPatternsTest, BrushesDrawWithTheInstalledPatterns) {
    EXPECT_EQ(InstalledFillPatternCount(), 20);
    QImage target(8, 8, QImage::Format_RGB32);
    host::DrawContext dc(target);
    EnableHatchPatterns(1);
    CBrushSaver saver(dc);
    for (int16_t i = 0; i < kFillPatternCount; ++i) {
        // Pattern numbers for brushes start at 8, so index i is requested as 8 + i and the last
        // valid number is 27.
        const std::optional<host::Brush> brush = saver.MakePatternBrush(8 + i);
        ASSERT_TRUE(brush.has_value()) << i;
        ASSERT_EQ(brush->style, host::BrushStyle::Pattern) << i;
        const QImage* image = GetFillPattern(i);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(brush->pattern->isFore(x, y), qGray(image->pixel(x, y)) < 128) << i;
    }
    EXPECT_FALSE(saver.MakePatternBrush(8 + 20).has_value());
    // Freeing also empties the set installed for brushes, not just the editor's own bitmaps.
    FreeFillPatterns();
    EXPECT_EQ(InstalledFillPatternCount(), 0);
    EXPECT_EQ(FillPatternCount(), 0);
    EXPECT_EQ(GetFillPattern(0), nullptr);
}

TEST_F(FillPatternsTest, MissingResourcesLeaveNullPatterns) {
    // Starting at offset 18 leaves two of the twenty resources; indices 2 and 3 find none. The
    // load still succeeds and counts all four slots.
    ASSERT_TRUE(LoadFillPatterns(kFirstFillPatternResource + 18, 4));
    EXPECT_EQ(FillPatternCount(), 4);
    EXPECT_NE(GetFillPattern(1), nullptr);
    EXPECT_EQ(GetFillPattern(2), nullptr);
    EXPECT_EQ(GetFillPattern(3), nullptr);
    // Scaling has to pass over the null slots while still enlarging the others, here to 8 * 4 = 32
    // pixels.
    ScaleFillPatterns(4);
    EXPECT_EQ(GetFillPattern(3), nullptr);
    EXPECT_EQ(GetFillPattern(0)->width(), 32);
    // A count of zero is refused, yet the previously loaded set is dropped as well.
    EXPECT_FALSE(LoadFillPatterns(kFirstFillPatternResource, 0));
    EXPECT_EQ(FillPatternCount(), 0);
    EXPECT_EQ(GetFillPattern(0), nullptr);
}

}  // namespace
