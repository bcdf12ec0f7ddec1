// The rulers' scale: steps, tick lengths and numbers in every unit and
// zoom, their origin and markers.
#include "editor/ruler.h"
#include "editor/ruler_scale.h"
#include "editor/units.h"

#include "host/draw_context.h"
#include "host/draw_recording.h"

#include <QImage>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

namespace {

TEST(RulerScaleTest, StepsFollowUnitAndZoom) {
    struct Case {
        int16_t unit;
        int16_t zoom;
        double step;  // view units
    };
    // A step is the zoom times a round amount of the unit. Points go from 40 to 20 to 10 to 5 as
    // the zoom grows: 40 * 0.15 = 6.0, but 20 * 0.16 = 3.2. Neighbouring zooms such as 15 and 16,
    // 20 and 21 or 99 and 100 pin both sides of a change, so moving a threshold by one percent
    // fails a case.
    const Case cases[] = {
        {UnitPoints, 10, 4.0},  // 40 points
        {UnitPoints, 15, 6.0},
        {UnitPoints, 16, 3.2},
        {UnitPoints, 20, 4.0},
        {UnitPoints, 21, 2.1},
        {UnitPoints, 99, 9.9},
        {UnitPoints, 100, 5.0},
        {UnitInches, 25, 2.25},
        {UnitInches, 26, 1.17},
        {UnitInches, 100, 4.5},
        {UnitInches, 200, 4.5},  // 1/32 inch
        {UnitCentimeters, 35, 0.35 * 72 / 2.54},
        {UnitCentimeters, 36, 0.36 * 72 / 2.54 * 0.2},
        {UnitCentimeters, 100, 72 / 2.54 * 0.1},
        {UnitPicas, 8, 0.08 * 12 * 9},
        {UnitPicas, 9, 0.09 * 12 * 6},
        {UnitPicas, 17, 0.17 * 12 * 3},
        {UnitPicas, 50, 6.0},
        {UnitPicas, 100, 12.0},
        {UnitPicas, 200, 8.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RulerStep(c.unit, c.zoom), c.step, 1e-4) << c.unit << " at " << c.zoom;
    // A zoom of 0 is taken as 1 % rather than divided by.
    EXPECT_GT(RulerStep(UnitInches, 0), 0.0);
    EXPECT_GE(RulerNumber(50, 0, UnitInches, 0), 0);
}

TEST(RulerScaleTest, TickLengthsMarkTheFractionsOfAUnit) {
    struct Case {
        int16_t unit;
        int16_t zoom;
        // Counts steps from the origin, not units: with inches at 100 %, k = 16 is one inch and k
        // = 8 half an inch.
        int32_t k;
        int32_t length;
        bool number;
    };
    const Case cases[] = {
        // Inches at 100 %: sixteenths, a number every inch.
        {UnitInches, 100, 0, 7, true},
        {UnitInches, 100, 16, 7, true},
        {UnitInches, 100, 8, 6, false},
        {UnitInches, 100, 24, 6, false},
        {UnitInches, 100, 4, 5, false},
        {UnitInches, 100, 12, 5, false},
        {UnitInches, 100, 2, 4, false},
        {UnitInches, 100, 1, 2, false},
        {UnitInches, 100, 31, 2, false},
        // At 200 % the step is 1/32 and 16 marks the half inch.
        {UnitInches, 200, 16, 6, false},
        {UnitInches, 200, 0, 7, true},
        // Small zooms shorten every tick.
        {UnitInches, 50, 0, 5, true},
        {UnitInches, 50, 16, 5, true},
        {UnitInches, 50, 8, 4, false},
        {UnitInches, 50, 20, 3, false},
        {UnitInches, 50, 6, 2, false},
        {UnitInches, 50, 3, 0, false},
        {UnitPoints, 100, 0, 5, true},
        {UnitPoints, 100, 5, 5, true},
        {UnitPoints, 49, 15, 4, false},
        {UnitPoints, 22, 10, 4, false},
        {UnitPoints, 25, 10, 5, true},
        {UnitPoints, 100, 3, 2, false},
        {UnitCentimeters, 100, 0, 5, true},
        {UnitCentimeters, 100, 5, 4, false},
        {UnitCentimeters, 100, 7, 2, false},
        {UnitPicas, 100, 0, 5, true},
        {UnitPicas, 100, 9, 5, true},
        {UnitPicas, 150, 9, 4, false},
        {UnitPicas, 100, 6, 4, false},
        {UnitPicas, 100, 1, 2, false},
    };
    for (const Case& c : cases) {
        // The length depends on the zoom as well as on k. Step 10 in points is 100 points at both
        // 22 % and 25 %, yet only the latter gets a number and the longer tick.
        const RulerTick tick = RulerTickAt(c.unit, c.zoom, c.k);
        EXPECT_EQ(tick.length, c.length) << c.unit << " at " << c.zoom << " k " << c.k;
        EXPECT_EQ(tick.number, c.number) << c.unit << " at " << c.zoom << " k " << c.k;
    }
}

// The ticks and numbers a band of a scale draws, by position.
struct DrawnScale {
    // One more than the length RulerTickAt gives, as a tick of length 7 is drawn over 8 pixels.
    std::map<int32_t, int32_t> ticks;  // position -> pixels covered
    std::map<int32_t, std::string> numbers;
};

// Draws one band into a recording and turns the recorded calls back into positions. An end smaller
// than start draws leftward from the origin.
DrawnScale Draw(int16_t unit, int16_t zoom, int32_t origin, double start, double end) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    RulerScale scale;
    scale.dc = &dc;
    scale.band = Rect{0, 0, 2000, 22};
    scale.unit = unit;
    scale.zoom = zoom;
    scale.origin = origin;
    scale.start = start;
    scale.end = end;
    DrawRulerScale(scale);
    DrawnScale drawn;
    const auto moves = recording.named("MoveTo");
    const auto lines = recording.named("LineTo");
    // Each tick is one MoveTo and one LineTo, so the i-th calls of both belong together. The line
    // runs upward and y grows downward, hence the start's y minus the end's y is the positive
    // height. Two ticks at the same x would leave only the later one in the map.
    for (size_t i = 0; i < moves.size() && i < lines.size(); ++i)
        drawn.ticks[moves[i]->points[0].x] = moves[i]->points[0].y - lines[i]->points[0].y;
    for (const host::DrawCall* call : recording.named("TextOut")) {
        drawn.numbers[call->points[0].x] = call->text;
        // Every number sits 8 above the lower edge of the 22 high band.
        EXPECT_EQ(call->points[0].y, 22 - 8);
    }
    return drawn;
}

TEST(RulerScaleTest, InchesAt100PercentShowEveryFraction) {
    // An inch is 72 view units at 100 %, so the range up to 300 holds the numbers 0 to 4, the last
    // at 288.
    const DrawnScale drawn = Draw(UnitInches, 100, 0, 0, 300);
    const std::map<int32_t, std::string> numbers{{0, "0"}, {72, "1"}, {144, "2"}, {216, "3"}, {288, "4"}};
    EXPECT_EQ(drawn.numbers, numbers);
    struct Case {
        int32_t at;
        int32_t pixels;
    };
    // Whole, half, quarter, eighth and sixteenth inch.
    const Case cases[] = {{72, 8}, {36, 7}, {18, 6}, {9, 5}, {4, 3}, {40, 3}, {252, 7}};
    // Positions off the pixel grid lose their fraction: the first sixteenth at 4.5 is found at 4
    // and the ninth at 40.5 at 40. The tick at 252 is three and a half inches, so it has the half
    // inch's height.
    for (const Case& c : cases)
        EXPECT_EQ(drawn.ticks.at(c.at), c.pixels) << c.at;
}

TEST(RulerScaleTest, NumbersCountUpwardOnBothSidesOfTheOrigin) {
    // The origin is at 144 in both calls and only the direction differs. Going left, 72 is one
    // inch away and reads 1, not -1.
    DrawnScale left = Draw(UnitInches, 100, 144, 144, 0);
    DrawnScale right = Draw(UnitInches, 100, 144, 144, 300);
    const std::map<int32_t, std::string> leftNumbers{{144, "0"}, {72, "1"}, {0, "2"}};
    const std::map<int32_t, std::string> rightNumbers{{144, "0"}, {216, "1"}, {288, "2"}};
    EXPECT_EQ(left.numbers, leftNumbers);
    EXPECT_EQ(right.numbers, rightNumbers);
    // A start off the grid begins at the grid point before it.
    const DrawnScale offGrid = Draw(UnitInches, 100, 10, 102, 250);
    // From the origin at 10, the start lies 92 / 4.5 = 20.4 steps away. Drawing begins at step 20,
    // which is 10 + 20 * 4.5 = 100. The numbers stay tied to the origin: two inches are at 10 +
    // 144 = 154.
    EXPECT_EQ(offGrid.ticks.count(100), 1u);
    EXPECT_EQ(offGrid.ticks.count(102), 0u);
    EXPECT_EQ(offGrid.numbers.at(154), "2");
    EXPECT_EQ(offGrid.numbers.at(226), "3");
}

TEST(RulerScaleTest, PointsAt10PercentNumberEvery400Points) {
    // The step is 40 points, or 4 view units at 10 %, and a number comes with every tenth step.
    const DrawnScale drawn = Draw(UnitPoints, 10, 0, 0, 130);
    const std::map<int32_t, std::string> numbers{{0, "0"}, {40, "400"}, {80, "800"}, {120, "1200"}};
    EXPECT_EQ(drawn.numbers, numbers);
    EXPECT_EQ(drawn.ticks.at(4), 3);   // every 40 points
    EXPECT_EQ(drawn.ticks.at(20), 5);  // every 200 points, no number below 50 %
}

TEST(RulerScaleTest, EveryUnitAndZoomNumbersItsWholeUnits) {
    struct Case {
        int16_t unit;
        int16_t zoom;
        int32_t at;
        const char* number;
    };
    // Each position is the number times the unit's size times the zoom, without the fraction. Ten
    // centimeters are 283.46 view units at 100 % and 85.04 at 30 %; two inches at 25 % are 2 * 72
    // * 0.25 = 36.
    const Case cases[] = {
        {UnitCentimeters, 100, 283, "10"}, {UnitCentimeters, 100, 28, "1"}, {UnitCentimeters, 30, 85, "10"},
        {UnitPicas, 100, 108, "9"},        {UnitPicas, 100, 216, "18"},     {UnitPicas, 200, 432, "18"},
        {UnitPoints, 100, 50, "50"},       {UnitPoints, 200, 200, "100"},   {UnitInches, 200, 144, "1"},
        {UnitInches, 25, 36, "2"},         {UnitInches, 50, 36, "1"},
    };
    for (const Case& c : cases) {
        const DrawnScale drawn = Draw(c.unit, c.zoom, 0, 0, 1000);
        // Must stop the test when the number is missing, because at() on the next line would
        // throw.
        ASSERT_EQ(drawn.numbers.count(c.at), 1u) << c.unit << " at " << c.zoom << ", " << c.at;
        EXPECT_EQ(drawn.numbers.at(c.at), c.number) << c.unit << " at " << c.zoom;
    }
}

// ---- the ruler window ----

class RulerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent = std::make_unique<QWidget>();
        parent->resize(400, 300);
        ruler = new CRuler(CRuler::Horizontal, parent.get());
        ruler->setGeometry(28, 0, 300, 22);
        parent->show();
        // The view's client area starts where the ruler starts.
        ruler->SetScreenOffset(ruler->mapToGlobal(QPoint(0, 0)));
    }
    // Origins and markers are handed to the ruler in screen coordinates, while the tests think in
    // the ruler's own.
    int32_t ScreenX(int32_t client) const { return ruler->mapToGlobal(QPoint(client, 0)).x(); }
    // Dark pixels of a column from the bottom up, unbroken.
    int32_t TickPixels(const QImage& image, int x) const {
        // Stops at the first light pixel, so a column without a tick at the bottom edge counts as
        // 0 even if a number stands higher up.
        int n = 0;
        for (int y = image.height() - 1; y >= 0 && qGray(image.pixel(x, y)) < 100; --y)
            ++n;
        return n;
    }

    std::unique_ptr<QWidget> parent;
    CRuler* ruler = nullptr;
};

TEST_F(RulerWindowTest, TheScaleFollowsOriginScrollAndZoom) {
    RulerSettings settings;
    settings.origin = ScreenX(100);
    ruler->SetSettings(kRulerSetOrigin, settings, true);
    // The origin went in as a screen position and comes back relative to the view's client area.
    EXPECT_DOUBLE_EQ(ruler->GetSettings().origin, 100.0);
    QImage image = ruler->Picture();
    EXPECT_EQ(TickPixels(image, 100 + 36), 7);  // half an inch from the origin
    EXPECT_EQ(TickPixels(image, 100 - 36), 7);
    EXPECT_EQ(TickPixels(image, 100 + 18), 6);
    EXPECT_EQ(TickPixels(image, 100 - 9), 5);

    // Scrolled by 20, the origin moves left on the ruler.
    ruler->SetOffset(20);
    image = ruler->Picture();
    EXPECT_EQ(TickPixels(image, 80 + 36), 7);
    EXPECT_EQ(TickPixels(image, 80 + 18), 6);

    // At 200 % the origin point lies twice as far.
    settings.zoom = 200;
    // Only the flagged setting is taken over: settings.origin still holds a screen position, yet
    // the origin stays at 100 and is drawn at 200. The tick heights match those at 100 % because
    // the step is again 4.5, now a 1/32 inch, so 36 is still step 8.
    ruler->SetSettings(kRulerSetZoom, settings, true);
    // Takes back the scroll of 20, without which the origin would be drawn at 180.
    ruler->SetOffset(0);
    image = ruler->Picture();
    EXPECT_EQ(TickPixels(image, 200 + 36), 7);  // a quarter inch
    EXPECT_EQ(TickPixels(image, 200 + 18), 6);  // an eighth

    // A zero zoom is held at 1 %.
    settings.zoom = 0;
    ruler->SetSettings(kRulerSetZoom, settings, true);
    EXPECT_EQ(ruler->GetSettings().zoom, 1);
    settings.origin = ScreenX(50);
    ruler->SetSettings(kRulerSetOrigin, settings, true);
    EXPECT_TRUE(std::isfinite(ruler->GetSettings().origin));
    // The origin is kept free of the zoom: 50 on the ruler at 1 % is 50 / 0.01 = 5000.
    EXPECT_DOUBLE_EQ(ruler->GetSettings().origin, 5000.0);
}

TEST_F(RulerWindowTest, MarkersAreDrawnAndTakenDownInExclusiveOr) {
    // The copy keeps its own pixels, so later drawing on the ruler cannot change what is compared.
    const QImage before = ruler->Picture().copy();
    ruler->TrackMarkers(ScreenX(150), ScreenX(60));
    EXPECT_EQ(ruler->Marker1(), 150);
    EXPECT_EQ(ruler->Marker2(), 60);
    const QImage with = ruler->Picture().copy();
    auto columnChanged = [&](int x) {
        for (int y = 0; y < with.height(); ++y)
            if (with.pixel(x, y) != before.pixel(x, y))
                return true;
        return false;
    };
    EXPECT_TRUE(columnChanged(150));
    EXPECT_TRUE(columnChanged(60));
    EXPECT_FALSE(columnChanged(100));
    // A position of -1 means no marker. Drawing a marker a second time in exclusive-or restores
    // the pixels beneath, so the picture must match exactly.
    ruler->TrackMarkers(-1, -1);
    EXPECT_EQ(ruler->Marker1(), -1);
    EXPECT_EQ(ruler->Picture(), before);
}

TEST_F(RulerWindowTest, UnitsOutsideTheTableBecomePoints) {
    RulerSettings settings;
    // Picas are set first, so that the points found at the end must come from the bad unit and not
    // from a setting left untouched.
    settings.unit = UnitPicas;
    ruler->SetSettings(kRulerSetUnit, settings, false);
    EXPECT_EQ(ruler->GetSettings().unit, UnitPicas);
    settings.unit = 9;
    ruler->SetSettings(kRulerSetUnit, settings, false);
    EXPECT_EQ(ruler->GetSettings().unit, UnitPoints);
}

}  // namespace
