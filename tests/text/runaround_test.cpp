/*
 * Checks how lines find room beside obstacles, first as plain geometry and then with frames on a
 * page. The Runaround tests hand CSpanFinder contours made by Edges, Box, Ellipse and Join, look
 * at the span and the possibly lowered band, and also test the stored form of a contour. In the
 * frame tests BuildWrapOutline turns the frames above the text into such a contour, and Reflow
 * sets the lines by it. Order matters there: a frame placed later lies above the earlier ones, and
 * the contour is built before the reflow.
 */
#include "text/wrap_outline.h"

#include "docmodel/frame.h"
#include "text/frame_text_parts.h"
#include "support/text_test_support.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

using zendrel::test::AddTextFrame;
using zendrel::test::CTestTextFrame;
using zendrel::test::PlaceFrame;
using zendrel::test::TextEngineTest;
using Outline = std::vector<Point>;

// A contour as the frames give it: the edges of a closed polygon, clockwise
// on the page (y down), each as its start and end point.
Outline Edges(const std::vector<Point>& polygon) {
    Outline out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        out.push_back(polygon[i]);
        // The modulo closes the polygon by leading the last edge back to point 0. A polygon of n
        // corners thus gives 2n points, and a box gives 8.
        out.push_back(polygon[(i + 1) % polygon.size()]);
    }
    return out;
}

Outline Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Edges({{left, top}, {right, top}, {right, bottom}, {left, bottom}});
}

// An ellipse sampled at 22 points, as a shape contour is.
Outline Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<Point> polygon;
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    for (int32_t i = 0; i < 22; ++i) {
        // With y pointing down, a growing angle runs clockwise on the page, as Edges expects.
        // Point 0 is the rightmost one and point 11 the leftmost.
        const double a = 2 * std::numbers::pi * i / 22;
        polygon.push_back(
            Point{int32_t(std::lround(cx + rx * std::cos(a))), int32_t(std::lround(cy + ry * std::sin(a)))});
    }
    return Edges(polygon);
}

Outline Join(Outline a, const Outline& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SpanCase {
    const char* what;
    Outline outline;
    int32_t y;  // of the band, 12 high, from 0 to 200
    int32_t left;
    int32_t right;
};

TEST(Runaround, TheWidestFreeSpanBesideAnObstacleIsTaken) {
    // The band's y is its lower edge, so with height 12 it covers y - 12 to y. Against the box
    // from 50 to 90, y = 49 ends above it, y = 100 covers 88 to 100 and still meets it, and y =
    // 102 begins at 90, where touching no longer counts. The widest free part wins, and the left
    // one on a tie: the diamond from 60 to 140 leaves 60 on each side, and 0 to 60 is taken.
    const SpanCase cases[] = {
        {"no contour: the whole band", {}, 70, 0, 200},
        {"a rectangle right of the middle leaves the wider left part", Box(100, 50, 140, 90), 70, 0, 100},
        {"a rectangle left of the middle leaves the wider right part", Box(40, 50, 80, 90), 70, 80, 200},
        {"equal parts: the left one", Box(90, 50, 110, 90), 70, 0, 90},
        {"at the left edge", Box(0, 50, 50, 90), 70, 50, 200},
        {"a band above the rectangle is free", Box(100, 50, 140, 90), 49, 0, 200},
        {"a band that reaches the rectangle's top is not", Box(100, 50, 140, 90), 52, 0, 100},
        {"the band's top still meets the rectangle's bottom", Box(100, 50, 140, 90), 100, 0, 100},
        {"a band below the rectangle is free", Box(100, 50, 140, 90), 102, 0, 200},
        {"an ellipse at its widest", Ellipse(100, 40, 180, 120), 86, 0, 100},
        {"an ellipse near its top is narrower", Ellipse(100, 40, 180, 120), 52, 0, 112},
        {"a diamond, as a rotated square stands", Edges({{100, 40}, {140, 80}, {100, 120}, {60, 80}}), 80, 0,
         60},
        {"a diamond off the middle", Edges({{130, 40}, {170, 80}, {130, 120}, {90, 80}}), 80, 0, 90},
        {"two obstacles: the gap between them", Join(Box(0, 50, 30, 90), Box(150, 50, 200, 90)), 70, 30, 150},
    };
    CSpanFinder finder;
    for (const SpanCase& c : cases) {
        TextBand band{0, c.y, 200};
        const TextSpan span = finder.FindFreeSpan(c.outline, 12, &band, 300);
        // Each of these bands has some room at its own height, so the finder must not move it.
        EXPECT_EQ(band.y, c.y) << c.what;
        EXPECT_EQ(span.left, c.left) << c.what;
        EXPECT_EQ(span.right, c.right) << c.what;
    }
}

TEST(Runaround, AnObstacleAcrossTheBandPushesItDownInHalfLineSteps) {
    CSpanFinder finder;
    // The box reaches past both ends of the band, 0 and 200, so no part beside it is free until
    // the band has passed below it.
    const Outline wide = Box(-10, 50, 210, 90);
    TextBand band{0, 52, 200};
    TextSpan span = finder.FindFreeSpan(wide, 12, &band, 300);
    // 52, 58, ... 100 still meet the obstacle; 106 is clear of it.
    EXPECT_EQ(band.y, 106);
    EXPECT_EQ(span.left, 0);
    EXPECT_EQ(span.right, 200);
    // Low lines step by at least 3 points.
    band = TextBand{0, 52, 200};
    finder.FindFreeSpan(wide, 2, &band, 300);
    // Half of the height 2 would be a step of 1. Steps of 3 keep the distance from 52 a multiple
    // of 3.
    EXPECT_EQ((band.y - 52) % 3, 0);
    EXPECT_GT(band.y, 90);
    // Down to the bottom without room: no width, at the band's left.
    band = TextBand{0, 52, 200};
    // This obstacle goes on beyond the limit of 120, so lowering the band cannot help, and a span
    // of zero width reports that.
    span = finder.FindFreeSpan(Box(-10, 50, 210, 400), 12, &band, 120);
    EXPECT_GE(band.y + 1, 120);
    EXPECT_EQ(span.left, 0);
    EXPECT_EQ(span.Width(), 0);
}

TEST(Runaround, TheCrossingListHoldsAtMostItsSixHundredEntries) {
    // 1000 edges across the band, alternately up and down.
    Outline many;
    for (int32_t i = 0; i < 500; ++i) {
        // Each pass adds two vertical edges, one going up at 4i and one going down at 4i + 2. The
        // 500 passes make 2000 points, and all 1000 edges cross the band at y = 50, more than the
        // list takes.
        many.push_back(Point{4 * i, 100});
        many.push_back(Point{4 * i, 0});
        many.push_back(Point{4 * i + 2, 0});
        many.push_back(Point{4 * i + 2, 100});
    }
    CSpanFinder finder;
    TextBand band{0, 50, 5000};
    finder.FindFreeSpan(many, 12, &band, 300);
    EXPECT_EQ(finder.CrossingCount(), kWrapCrossings);
    // A contour block never holds more than 600 points.
    MemHandle block = NewWrapOutlineBlock(many);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(MemHandleSize(block), uint32_t(kWrapMaxPoints * 8 + 4));
    Outline read;
    EXPECT_TRUE(ReadWrapOutlineBlock(block, &read));
    EXPECT_EQ(read.size(), size_t(kWrapMaxPoints));
    MemHandleFree(&block);
}

TEST(Runaround, ContourBlocksAreCheckedBeforeTheyAreRead) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool sound;
        size_t points;
    };
    const Case cases[] = {
        {"one edge", {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}, true, 2},
        {"a count past the bytes", {3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}, false, 0},
        {"a negative count", {0xFF, 0xFF, 0, 0}, false, 0},
        {"a count past the limit",
         [] {
             // The block is long enough for all 601 points, and 0x0259 is 601, so it can only be
             // refused for exceeding the limit.
             std::vector<uint8_t> b(601 * 8 + 4, 0);
             b[0] = 0x59;
             b[1] = 0x02;
             return b;
         }(),
         false, 0},
        {"shorter than its head", {1, 0}, false, 0},
    };
    for (const Case& c : cases) {
        MemHandle block = MemHandleNew(uint32_t(c.bytes.size()));
        ASSERT_NE(block, nullptr);
        std::copy(c.bytes.begin(), c.bytes.end(), static_cast<uint8_t*>(block->data));
        // The point already in the outline shows that reading replaces the content: a sound block
        // gives 2 points and not 3, and a refused block leaves the outline empty.
        Outline points{{9, 9}};
        EXPECT_EQ(ReadWrapOutlineBlock(block, &points), c.sound) << c.what;
        EXPECT_EQ(points.size(), c.points) << c.what;
        MemHandleFree(&block);
    }
}

// ---- frames above a text frame ----

class FrameRunaroundTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
    }

    // A rectangle above the text frame that text runs around.
    CFrame* Obstacle(const Rect& box, int16_t margin) {
        // The new frame goes on top of those already placed, so a test calls this after creating
        // its text frame when the obstacle is to lie above the text.
        CFrame* obstacle = PlaceFrame(*doc, kFrameRect, box);
        if (obstacle) {
            obstacle->ident.runaroundMode = 1;
            obstacle->ident.runaroundMargin = margin;
        }
        return obstacle;
    }

    // The text frame's contour in its own coordinates.
    Outline LoadedOutline(CFrame& text) {
        Outline out;
        LoadWrapOutline(text, &out);
        return out;
    }

    void Reflow(CTestTextFrame& text) { doc->FrameTable()->ReflowFrame(text.ident.frameId); }
};

// The box 400 to 440 by 160 to 200 grows by the margin of 5 to 395 to 445 by 155 to 205. Left and
// top must match exactly, while right and bottom may lie one unit further out. Four edges of two
// points take 8 * 8 + 4 = 68 bytes.
TEST_F(FrameRunaroundTest, TheContourOfAFrameAboveIsItsBoxGrownByTheMargin) {
    CTestTextFrame* text = AddTextFrame(*doc, Rect{300, 150, 500, 250}, 0);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(Obstacle(Rect{400, 160, 440, 200}, 5), nullptr);
    BuildWrapOutline(*text);
    ASSERT_NE(text->RunaroundContour(), nullptr);
    EXPECT_EQ(MemHandleSize(text->RunaroundContour()), uint32_t(8 * 8 + 4));
    const Outline outline = LoadedOutline(*text);
    ASSERT_EQ(outline.size(), 8u);
    int32_t left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);
    for (const Point& p : outline) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    EXPECT_EQ(left, 395);
    EXPECT_EQ(top, 155);
    EXPECT_GE(right, 445);
    EXPECT_GE(bottom, 205);
    EXPECT_LE(right, 446);
    EXPECT_LE(bottom, 206);
    // Each edge's end is the next edge's start, and the last returns to the first.
    for (size_t e = 1; e + 1 < outline.size(); e += 2)
        EXPECT_EQ(outline[e], outline[e + 1]) << e;
    EXPECT_EQ(outline.back(), outline.front());
}

TEST_F(FrameRunaroundTest, AFrameWithoutRunaroundOrBelowTheTextAddsNothing) {
    // Placed before the text frame, this obstacle lies below it and must not count, although its
    // runaround is on. The second one lies above but has its runaround off, so each condition is
    // tested alone.
    ASSERT_NE(Obstacle(Rect{400, 160, 440, 200}, 5), nullptr);
    CTestTextFrame* text = AddTextFrame(*doc, Rect{300, 150, 500, 250}, 0);
    ASSERT_NE(text, nullptr);
    BuildWrapOutline(*text);
    EXPECT_EQ(text->RunaroundContour(), nullptr);
    CFrame* above = Obstacle(Rect{400, 160, 440, 200}, 5);
    ASSERT_NE(above, nullptr);
    above->ident.runaroundMode = 0;
    BuildWrapOutline(*text);
    EXPECT_EQ(text->RunaroundContour(), nullptr);
}

TEST_F(FrameRunaroundTest, LinesFlowBesideAFrameAboveTheText) {
    CTestTextFrame* text = AddTextFrame(*doc, Rect{300, 150, 420, 250}, 0);
    ASSERT_NE(text, nullptr);
    // SetStory fills the fixture's current story, so that is first set to the one this frame
    // shows.
    story = text->ident.storyId;
    SetStory({"aaa bbb ccc ddd eee fff ggg hhh"});
    // Over the right half of the text's first two lines (baselines 162, 177).
    ASSERT_NE(Obstacle(Rect{363, 150, 420, 170}, 3), nullptr);
    BuildWrapOutline(*text);
    Reflow(*text);
    const std::vector<TextLine> lines = Lines(*text);
    ASSERT_GE(lines.size(), 3u);
    // The obstacle's left edge 363 less the margin 3 leaves 300 to 360 free. With the margin it
    // ends at 173, which the second line, with its baseline at 177, still meets. The third line
    // stands 15 lower and is clear of it, so it runs to 420.
    EXPECT_EQ(lines[0].left, 300);
    EXPECT_EQ(lines[0].right, 360);
    EXPECT_EQ(lines[1].right, 360);
    EXPECT_EQ(lines[2].right, 420);
    EXPECT_EQ(LineTexts(*text)[0], "aaa bbb ");
    // Ignoring the runaround gives the lines the full width again.
    text->ident.ignoreRunaround = 1;
    // The contour is not built again, so the flag alone gives the lines their full width back.
    Reflow(*text);
    EXPECT_EQ(Lines(*text)[0].right, 420);
}

TEST_F(FrameRunaroundTest, ARotatedTextFrameSeesAnObstacleInItsOwnCoordinates) {
    // Turned half round about its corner (400, 250), the frame covers the
    // page from (300, 150) to (400, 250), upside down.
    CTestTextFrame* text = AddTextFrame(*doc, Rect{400, 250, 500, 350}, 0);
    ASSERT_NE(text, nullptr);
    text->attr.geometry.angle = 180;
    text->Recalc(false);
    story = text->ident.storyId;
    SetStory({"aaa bbb ccc ddd eee fff ggg hhh"});
    // The page's right half of the frame is the frame's own left half.
    ASSERT_NE(Obstacle(Rect{353, 140, 410, 260}, 0), nullptr);
    // Half a turn about (400, 250) takes the page point (x, y) to (800 - x, 500 - y) in the frame.
    // The obstacle's 353 to 410 becomes 390 to 447, and its 140 to 260 becomes 240 to 360, more
    // than the frame's whole height of 250 to 350. Each line is therefore left with 447 to 500,
    // and the checks allow one unit of rounding.
    BuildWrapOutline(*text);
    ASSERT_NE(text->RunaroundContour(), nullptr);
    const Outline outline = LoadedOutline(*text);
    ASSERT_EQ(outline.size(), 8u);
    for (const Point& p : outline) {
        EXPECT_GE(p.x, 389);
        EXPECT_LE(p.x, 448);
    }
    Reflow(*text);
    const std::vector<TextLine> lines = Lines(*text);
    ASSERT_FALSE(lines.empty());
    for (const TextLine& line : lines) {
        EXPECT_GE(line.left, 446);
        EXPECT_EQ(line.right, 500);
    }
}

}  // namespace
