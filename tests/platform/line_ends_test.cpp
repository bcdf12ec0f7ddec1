#include "platform/line_ends.h"

#include "host/draw_recording.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

LineGeometry Line(int32_t x2, int32_t y2, int16_t width, int16_t style, uint8_t startCap = 0,
                  uint8_t endCap = 0) {
    LineGeometry line;
    line.x2 = x2;
    line.y2 = y2;
    line.penWidth = width;
    line.style = style;
    line.startCap = startCap;
    line.endCap = endCap;
    return line;
}

std::vector<Point> Outline(const LineGeometry& line, bool plain, int32_t selector) {
    Point points[kMaxCapOutlinePoints];
    int16_t count = 0;
    GetLineCapOutline(line, plain, selector, points, &count, 0);
    return std::vector<Point>(points, points + count);
}

// The regions painted while drawing, as bounds.
std::vector<Rect> PaintedBounds(const host::DrawRecording& recording) {
    std::vector<Rect> out;
    for (const host::DrawCall& call : recording.calls)
        if ((call.op == "PaintRegion" || call.op == "FillRegion") && call.region)
            out.push_back(call.region->bounds());
    return out;
}

}  // namespace

TEST(LineEnds, BandAndArrowOfAOneUnitLine) {
    LineGeometry line = Line(100, 0, 1, 1, 0, 2);
    EXPECT_EQ(Outline(line, false, kOutlineBand), (std::vector<Point>{{0, 1}, {84, 1}, {84, 0}, {0, 0}}));
    // An arrowhead 16 long, 4 beyond the band on each side.
    EXPECT_EQ(Outline(line, false, kOutlineEndCap),
              (std::vector<Point>{{84, 1}, {84, -3}, {100, 0}, {84, 4}, {84, 0}, {84, 1}}));
    EXPECT_EQ(Outline(line, true, kOutlineBand), (std::vector<Point>{{0, 0}, {100, 0}, {100, 1}, {0, 1}}));
}

TEST(LineEnds, CapOutlinesByKind) {
    struct Case {
        uint8_t cap;
        std::vector<Point> end;    // end cap of a width-6 line from (0, 0) to (100, 0)
        std::vector<Point> start;  // the same cap at the start
    };
    // W 6: hw 3, hw1 2, f 2, k 12; top -2, bottom 3.
    const Case cases[] = {
        {0, {{100, -2}, {100, 3}, {100, -2}}, {{0, 3}, {0, -2}, {0, 3}}},
        {1,
         {{98, -2}, {95, -2}, {100, -2}, {100, 3}, {95, 3}, {98, 3}, {98, -2}},
         {{2, 3}, {5, 3}, {0, 3}, {0, -2}, {5, -2}, {2, -2}, {2, 3}}},
        {2,
         {{76, -2}, {76, -8}, {100, 0}, {76, 9}, {76, 3}, {76, -2}},
         {{24, 3}, {24, 9}, {0, 0}, {24, -8}, {24, -2}, {24, 3}}},
        {3,
         {{76, -2}, {72, -8}, {100, 0}, {72, 9}, {76, 3}, {76, -2}},
         {{24, 3}, {28, 9}, {0, 0}, {28, -8}, {24, -2}, {24, 3}}},
        {4,
         {{80, -2}, {84, -6}, {100, -6}, {93, 0}, {100, 7}, {84, 7}, {80, 3}, {80, -2}},
         {{20, 3}, {16, 7}, {0, 7}, {7, 0}, {0, -6}, {16, -6}, {20, -2}, {20, 3}}},
        {5,
         {{80, -2}, {84, -6}, {100, -6}, {100, 7}, {84, 7}, {80, 3}, {80, -2}},
         {{20, 3}, {16, 7}, {0, 7}, {0, -6}, {16, -6}, {20, -2}, {20, 3}}},
        {6,
         {{94, -2}, {88, -5}, {99, -5}, {99, 6}, {88, 6}, {94, 3}, {94, -2}},
         {{6, 3}, {12, 6}, {1, 6}, {1, -5}, {12, -5}, {6, -2}, {6, 3}}},
    };
    for (const Case& c : cases) {
        LineGeometry line = Line(100, 0, 6, 1, c.cap, c.cap);
        EXPECT_EQ(Outline(line, false, kOutlineEndCap), c.end) << int(c.cap);
        EXPECT_EQ(Outline(line, false, kOutlineStartCap), c.start) << int(c.cap);
    }
    LineGeometry forked = Line(100, 0, 6, 1, 4, 4);
    EXPECT_EQ(Outline(forked, false, kOutlineBothCaps).size(), 15u);
}

TEST(LineEnds, WideSolidLineIsOneFilledQuad) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    DrawStyledLine(dc, Line(100, 0, 10, 1), false);
    EXPECT_EQ(PaintedBounds(recording), (std::vector<Rect>{{0, -4, 100, 6}}));
    // Turned upward the same band stands across the segment.
    recording.clear();
    DrawStyledLine(dc, Line(0, -100, 10, 1), false);
    EXPECT_EQ(PaintedBounds(recording), (std::vector<Rect>{{-4, -100, 6, 0}}));
    // Plain lines lie wholly on the right-hand side of their direction.
    recording.clear();
    DrawStyledLine(dc, Line(100, 0, 10, 1), true);
    EXPECT_EQ(PaintedBounds(recording), (std::vector<Rect>{{0, 0, 100, 10}}));
}

// Pens wider than 21845 units make a cap size past 16 bits, and lines far
// longer than the page make ends past 32 bits: both are computed without
// leaving their types' ranges (found by fuzzing the frame records).
TEST(LineEnds, ExtremePensAndLengthsStayInRange) {
    for (int16_t width : {int16_t(21846), int16_t(32000), int16_t(32767)}) {
        for (uint8_t cap = 0; cap <= 6; ++cap) {
            LineGeometry line = Line(100, 0, width, 1);
            line.startCap = line.endCap = cap;
            EXPECT_FALSE(Outline(line, false, kOutlineBand).empty()) << width << " cap " << int(cap);
        }
    }
    LineGeometry far = Line(100, 0, 5, 1);
    far.x1 = -(1 << 30);
    far.x2 = 1 << 30;
    far.y2 = 1 << 30;
    EXPECT_FALSE(Outline(far, false, kOutlineBand).empty());
}

TEST(LineEnds, DashesAndDots) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    DrawStyledLine(dc, Line(100, 0, 4, 8), false);
    std::vector<Rect> dashes = PaintedBounds(recording);
    ASSERT_EQ(dashes.size(), 13u);
    for (size_t i = 0; i < dashes.size(); ++i) {
        EXPECT_EQ(dashes[i].left, int32_t(8 * i));
        EXPECT_EQ(dashes[i].width(), 4);
    }
    // Shorter than one dash: one dash at the start, cut at the band's end.
    recording.clear();
    DrawStyledLine(dc, Line(5, 0, 2, 7), false);
    EXPECT_EQ(PaintedBounds(recording), (std::vector<Rect>{{0, 0, 5, 2}}));
    // Dots are circles with the brush that was current.
    recording.clear();
    DrawStyledLine(dc, Line(100, 0, 6, 9), true);
    std::vector<const host::DrawCall*> dots = recording.named("FillRegion");
    ASSERT_GT(dots.size(), 5u);
    const Rect first = dots[0]->region->bounds();  // the circle in the box (1, 1)-(6, 6)
    EXPECT_GE(first.left, 1);
    EXPECT_GE(first.top, 1);
    EXPECT_EQ(first.right, 6);
    EXPECT_EQ(first.bottom, 6);
    EXPECT_EQ(dots.back()->region->bounds().right, 100);
}

TEST(LineEnds, NothingForNoWidthOrAnUnknownStyle) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    DrawStyledLine(dc, Line(100, 0, 0, 1), false);
    DrawStyledLine(dc, Line(100, 0, -3, 1), false);
    DrawStyledLine(dc, Line(100, 0, 4, 0), false);
    DrawStyledLine(dc, Line(100, 0, 4, 10), false);
    EXPECT_TRUE(recording.calls.empty());
}

TEST(LineEnds, ParallelStrokesAndCapsOnPixels) {
    QImage image(140, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    host::DrawContext dc(image);
    dc.setBrush(host::Brush::solid(0));
    // Double line 8 wide: strokes of 2 at the top and bottom of the band.
    LineGeometry line = Line(120, 20, 8, 2);
    line.x1 = 20;
    line.y1 = 20;
    DrawStyledLine(dc, line, false);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    EXPECT_EQ(image.pixel(60, 17), black);
    EXPECT_EQ(image.pixel(60, 18), black);
    EXPECT_EQ(image.pixel(60, 19), white);
    EXPECT_EQ(image.pixel(60, 22), white);
    EXPECT_EQ(image.pixel(60, 23), black);
    EXPECT_EQ(image.pixel(60, 24), black);
    EXPECT_EQ(image.pixel(60, 25), white);
    // A round end cap fills a circle where the band stops.
    image.fill(Qt::white);
    line.style = 1;
    line.endCap = 6;
    DrawStyledLine(dc, line, false);
    EXPECT_EQ(image.pixel(110, 20), black);
    EXPECT_EQ(image.pixel(110, 27), black);
    EXPECT_EQ(image.pixel(60, 27), white);
}

// A cap byte beyond the six kinds, as a document file can hold in either
// half of the flags byte, draws no cap: the line is the same line with
// none, turned or not, thin or wide, in every kind of style.
TEST(LineEnds, AnUnknownCapDrawsAsNone) {
    const auto drawn = [](const LineGeometry& line) {
        QImage image(200, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        host::DrawContext dc(image);
        dc.setBrush(host::Brush::solid(0));
        DrawStyledLine(dc, line, false);
        return image;
    };
    const auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    for (const Point end : {Point{180, 30}, Point{170, 100}})
        for (const int16_t width : {1, 2, 6, 24})
            for (const int16_t style : {1, 5, 9}) {
                LineGeometry plain = Line(end.x, end.y, width, style);
                plain.x1 = 20;
                plain.y1 = 30;
                const QImage none = drawn(plain);
                for (uint8_t cap = 7; cap <= 15; ++cap)
                    for (const bool atStart : {false, true}) {
                        LineGeometry capped = plain;
                        (atStart ? capped.startCap : capped.endCap) = cap;
                        EXPECT_EQ(differing(drawn(capped), none), 0)
                            << "cap " << int(cap) << (atStart ? " at the start" : " at the end") << ", width "
                            << width << ", style " << style << ", to " << end.x << "," << end.y;
                    }
            }
}
