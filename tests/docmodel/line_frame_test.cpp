/*
 * Exercises line frames, which keep their end points, length, angle and caps in the common frame
 * geometry. PlaceLine writes the pen and the packed caps into the attributes and then sets the
 * ends; the tests read the result back through the geometry, handles, hit tests, rendered pixels,
 * wrap outlines and a written record. The rectangle given to a line is its two end points, not a
 * box, so a bottom above the top is a line running upwards.
 */
#include "docmodel/line_frame.h"

#include "content_frame_fixture.h"
#include "editor/draw_tool.h"
#include "editor/tracker.h"

#include <cmath>

namespace {

using zendrel::test::ContentFrameTest;

class LineFrameTest : public ContentFrameTest {
protected:
    CLineFrame* PlaceLine(const Rect& ends, int16_t pen = 1, uint8_t startCap = 0, uint8_t endCap = 0) {
        auto* line = Place<CLineFrame>(kFrameLine, Rect{0, 0, 1, 1});
        if (!line)
            return nullptr;
        line->attr.backColor = kNoBackground;
        line->attr.geometry.penWidth = pen;
        // The start cap takes the high four bits and the end cap the low four, so caps 1 and 2
        // give 0x12; a cap above 15 would not fit.
        line->attr.geometry.flags = uint8_t((startCap << 4) | endCap);
        line->SetBounds(ends);
        return line;
    }
};

TEST_F(LineFrameTest, EndPointsMakeTheGeometryAndTheHandles) {
    CLineFrame* line = PlaceLine(Rect{300, 120, 400, 170}, 2, 1, 2);
    ASSERT_NE(line, nullptr);
    const FrameGeometry& g = line->attr.geometry;
    EXPECT_EQ(g.x, 300);
    EXPECT_EQ(g.y, 120);
    EXPECT_EQ(g.width, 100);
    EXPECT_EQ(g.height, 50);
    EXPECT_NEAR(g.length, std::hypot(100.0, 50.0), 1e-3);
    // Page y grows downwards while angles count counter-clockwise, hence the minus sign: 100
    // across and 50 down is a length of about 111.8 at about -26.6 degrees.
    EXPECT_NEAR(g.angle, -std::atan2(50.0, 100.0) * 180 / M_PI, 1e-3);
    // The caps travel in the flag byte.
    EXPECT_EQ(g.flags, 0x12);
    EXPECT_EQ(line->ident.handleCount, 2);
    Point p;
    line->GetHandlePoint(&p, 1);
    EXPECT_EQ(p, (Point{300, 120}));
    line->GetHandlePoint(&p, 2);
    EXPECT_EQ(p, (Point{400, 170}));
    Rect bounds;
    line->GetBoundsRect(&bounds, false, 0);
    EXPECT_LE(bounds.left, 300);
    EXPECT_GE(bounds.right, 399);
}

TEST_F(LineFrameTest, HitWithinTwoPointsOfAThinLine) {
    CLineFrame* line = PlaceLine(Rect{300, 150, 400, 150});
    struct Case {
        Point p;
        bool hit;
    };
    // One point off the line still hits, six points off misses, and so does a point on the line's
    // level but 20 points past either end.
    const Case cases[] = {
        {{350, 150}, true},  {{350, 149}, true},  {{350, 151}, true},  {{310, 150}, true},
        {{350, 156}, false}, {{350, 144}, false}, {{420, 150}, false}, {{280, 150}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line->HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;
    line->SetSelectable(false);
    EXPECT_FALSE(line->HitTest(Point{350, 150}));
}

TEST_F(LineFrameTest, StrokesCapsAndWidths) {
    struct Case {
        const char* what;
        int16_t pen;
        uint8_t endCap;
        int16_t zoomNum;
        int16_t zoomDen;
        bool band;   // the line itself is drawn
        bool arrow;  // a point beside the line near its end is covered
    };
    const Case cases[] = {
        {"plain", 4, 0, 1, 1, true, false},
        {"arrow head", 4, 2, 1, 1, true, true},
        {"no pen", 0, 0, 1, 1, false, false},
        {"thin at half size", 1, 0, 1, 2, true, false},
    };
    for (const Case& c : cases) {
        doc->CurrPage()->SetZoom(c.zoomNum, c.zoomDen, 6, true);
        CLineFrame* line = PlaceLine(Rect{300, 150, 400, 150}, c.pen, 0, c.endCap);
        const QImage image = Render(*line);
        // The probes are taken from the line as placed on the screen, so they follow the zoom of
        // the case.
        const LineGeometry& s = line->ScreenLine();
        const int32_t midX = (s.x1 + s.x2) / 2;
        EXPECT_EQ(DarkPixels(image, Rect{midX - 1, s.y1 - 2, midX + 2, s.y1 + 3}) > 0, c.band) << c.what;
        // Four pixels above the line is outside the two pixels that half of a 4-wide pen covers,
        // so only an arrow head can darken this point.
        EXPECT_EQ(Dark(image, s.x2 - 14, s.y1 - 4), c.arrow) << c.what;
        doc->DeleteFrame(line);
    }
}

TEST_F(LineFrameTest, ColourShadeAndPatternOfTheFillFollowTheLine) {
    CLineFrame* line = PlaceLine(Rect{300, 150, 400, 150});
    line->SetColor(6, kTargetFill);
    EXPECT_EQ(line->attr.lineColor, 6);
    EXPECT_EQ(line->attr.fillColor, 6);
    line->SetShade(40, kTargetLine);
    EXPECT_EQ(line->attr.fillShade, 40);
    line->SetPattern(3, kTargetFill);
    EXPECT_EQ(line->attr.linePattern, 3);
    // The content target is neither line nor fill, so the colour set before stays.
    line->SetColor(9, kTargetContent);
    EXPECT_EQ(line->attr.lineColor, 6);
}

TEST_F(LineFrameTest, AngleByValueKeepsStartAndLength) {
    CLineFrame* line = PlaceLine(Rect{300, 150, 400, 150});
    // Value 4 is the angle, 2 the length and 0 the horizontal position. At 90 degrees the
    // 100-point line ends at 150 - 100 = 50; cut to 40 points it ends at 110; a new x moves both
    // ends.
    line->SetGeometryValue(4, 90);
    LineGeometry g;
    line->GetLineGeometry(&g);
    EXPECT_EQ(g.x1, 300);
    EXPECT_EQ(g.y1, 150);
    EXPECT_EQ(g.x2, 300);
    EXPECT_EQ(g.y2, 50);
    line->SetGeometryValue(2, 40);
    line->GetLineGeometry(&g);
    EXPECT_EQ(g.y2, 110);
    line->SetGeometryValue(0, 310);
    line->GetLineGeometry(&g);
    EXPECT_EQ(g.x1, 310);
    EXPECT_EQ(g.x2, 310);
}

TEST_F(LineFrameTest, AngleByValueAtAQuarterTurnStaysExact) {
    // sin 180 and cos 270 are a hair off zero: the end must not drop a point.
    struct Case {
        int32_t angle;
        int32_t x2, y2;
    };
    // The 20-point line starts at (5, 7), so at 180 degrees it ends at 5 - 20 = -15 and at 270 at
    // 7 + 20 = 27. With plain truncation, an end at 5 - 4e-15 would become 4.
    const Case cases[] = {{180, -15, 7}, {270, 5, 27}, {90, 5, -13}};
    for (const Case& c : cases) {
        CLineFrame* line = PlaceLine(Rect{5, 7, 25, 7});
        line->SetGeometryValue(4, c.angle);
        LineGeometry g;
        line->GetLineGeometry(&g);
        EXPECT_EQ(g.x2, c.x2) << c.angle;
        EXPECT_EQ(g.y2, c.y2) << c.angle;
        EXPECT_FLOAT_EQ(line->attr.geometry.length, 20.0f) << c.angle;
        EXPECT_FLOAT_EQ(line->attr.geometry.angle, float(c.angle)) << c.angle;
        doc->DeleteFrame(line);
    }
}

TEST_F(LineFrameTest, RotationAndTrackersOfLockedAndFreeLines) {
    CLineFrame* line = PlaceLine(Rect{300, 150, 400, 150}, 1, 3, 4);
    line->Rotate(90, Point{300, 150}, 0);
    LineGeometry g;
    line->GetLineGeometry(&g);
    EXPECT_EQ(g.x2, 300);
    EXPECT_EQ(g.y2, 50);
    EXPECT_EQ(line->attr.geometry.flags, 0x34);
    line->BeginTrack(false);
    EXPECT_EQ(line->TrackGeometry().flags, 0x34);

    CDrawTool tool(doc.get());
    EXPECT_NE(line->CreateTracker(&tool, 2), nullptr);
    // A locked line ignores the second turn, so its end stays at 50, and it hands out no tracker
    // for the handle that gave one before.
    line->attr.locked = 1;
    line->Rotate(90, Point{300, 150}, 0);
    line->GetLineGeometry(&g);
    EXPECT_EQ(g.y2, 50);
    EXPECT_EQ(line->CreateTracker(&tool, 2), nullptr);
}

TEST_F(LineFrameTest, RunaroundOutlines) {
    CLineFrame* line = PlaceLine(Rect{300, 150, 400, 150}, 4, 2, 2);
    line->ident.runaroundMargin = 5;
    std::vector<Point> box;
    EXPECT_TRUE(line->AddWrapBoxOutline(box, 100));
    ASSERT_EQ(box.size(), 8u);
    // The line starts at 300 and the margin is 5, so the box outline has to begin at 295 or
    // further left.
    EXPECT_LE(box[0].x, 295);
    std::vector<Point> shape;
    EXPECT_TRUE(line->AddWrapShapeOutline(shape, 100));
    EXPECT_EQ(shape.size() % 2, 0u);
    for (const Point& p : shape) {
        EXPECT_GE(p.x, 290);
        EXPECT_LE(p.x, 410);
    }
    // With 95 points already in the list and a limit of 100, the shape does not fit; the refusal
    // must add nothing rather than part of an outline.
    std::vector<Point> full(95);
    EXPECT_FALSE(line->AddWrapShapeOutline(full, 100));
    EXPECT_EQ(full.size(), 95u);
}

TEST_F(LineFrameTest, RecordRoundTripKeepsTheCaps) {
    CLineFrame* line = PlaceLine(Rect{300, 150, 360, 100}, 3, 5, 6);
    line->attr.geometry.style = 8;
    EXPECT_EQ(line->GetRecordSize(), kFrameRecordBaseSize);
    std::unique_ptr<CFrame> back = RoundTrip(*line);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->attr, line->attr);
    // The record holds the geometry and flags; Recalc derives the screen line from them before it
    // is read below.
    back->Recalc(true);
    const auto* read = dynamic_cast<CLineFrame*>(back.get());
    EXPECT_EQ(read->ScreenLine().startCap, 5);
    EXPECT_EQ(read->ScreenLine().endCap, 6);
    EXPECT_EQ(read->ScreenLine().y2, 100);
}

}  // namespace
