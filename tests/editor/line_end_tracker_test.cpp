/*
 * Exercises dragging one end of a line frame with the tracker that the frame itself hands out. The
 * fixture places a line from (400,150) to (480,190), and each test scripts the mouse first and
 * then runs the tracker, which plays the script through to the button release. The results are
 * read back through the line's geometry, so a test sees where the drag left both ends. Cases in a
 * loop share that one line, so each drag starts where the one before it ended.
 */
#include "editor/line_end_tracker.h"

#include "docmodel/curr_page.h"
#include "docmodel/line_frame.h"
#include "editor/draw_tool.h"
#include "editor/labels_view.h"
#include "host/input.h"
#include "support/label_doc_fixture.h"
#include "tracker_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

namespace vk = host::vk;

class LineEndTrackerTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        // A failed cast leaves a null pointer, and the fatal assertion below then keeps the test
        // body from running at all.
        line =
            dynamic_cast<CLineFrame*>(zendrel::test::PlaceFrame(*doc, kFrameLine, Rect{400, 150, 480, 190}));
        ASSERT_NE(line, nullptr);
        Settle();
    }

    // Drags the end point of the handle along the path (view units).
    void Drag(int32_t handle, std::initializer_list<Point> path, bool shift = false) {
        // The drag starts exactly on the handle's present position, so it also works after earlier
        // drags have moved the line.
        Point from;
        line->GetHandlePoint(&from, handle);
        host::ScriptedInput script;
        script.setKey(vk::LButton, true);
        script.setKey(vk::Shift, shift);
        script.setPointer(Global(from.x, from.y));
        // The whole path and the release have to be queued before Track is called, because Track
        // returns only when the drag is over.
        for (const Point& p : path)
            script.move(Global(p.x, p.y));
        script.release(vk::LButton);
        std::unique_ptr<CTracker> tracker = line->CreateTracker(tool.get(), handle);
        ASSERT_NE(tracker, nullptr);
        EXPECT_EQ(tracker->Kind(), 2);
        tracker->Track(from);
        // An unfinished script would mean that the tracker stopped before it had seen the release.
        EXPECT_TRUE(script.finished());
    }

    LineGeometry Ends() const {
        LineGeometry g;
        line->GetLineGeometry(&g);
        return g;
    }

    CLineFrame* line = nullptr;
};

TEST_F(LineEndTrackerTest, EitherEndFollowsTheMouseWhileTheOtherStays) {
    struct Case {
        int32_t handle;
        Point to;
        LineGeometry want;
    };
    // The second case builds on the first: its fixed end is (500,120), where the first drag left
    // it, not the original (480,190).
    const Case cases[] = {
        {2, {500, 120}, {400, 150, 500, 120}},
        {1, {350, 200}, {350, 200, 500, 120}},
    };
    for (const Case& c : cases) {
        const QImage before = view->Surface().image().copy();
        // Goes through a point in between, so that the rubber line is drawn and moved at least
        // once. For (500,120) that point is (475,140).
        Drag(c.handle, {Point{(c.to.x + 450) / 2, (c.to.y + 160) / 2}, c.to});
        const LineGeometry g = Ends();
        EXPECT_EQ(g.x1, c.want.x1) << c.handle;
        EXPECT_EQ(g.y1, c.want.y1) << c.handle;
        EXPECT_EQ(g.x2, c.want.x2) << c.handle;
        EXPECT_EQ(g.y2, c.want.y2) << c.handle;
        // The rubber line was drawn in exclusive-or and is gone again.
        EXPECT_EQ(view->Surface().image(), before) << c.handle;
        doc->CurrPage()->ResetChangeState();
    }
}

TEST_F(LineEndTrackerTest, ShiftHoldsTheLineToRightAnglesAndDiagonals) {
    struct Case {
        Point to;
        LineGeometry want;
    };
    // The fixed end is (400,150). For (470,215) the distances are 70 across and 65 down; the
    // larger one counts for both, which gives (470,220).
    const Case cases[] = {
        {{520, 160}, {400, 150, 520, 150}},  // mostly across: horizontal
        {{405, 230}, {400, 150, 400, 230}},  // mostly down: vertical
        {{470, 215}, {400, 150, 470, 220}},  // in between: diagonal
    };
    for (const Case& c : cases) {
        Drag(2, {c.to}, true);
        const LineGeometry g = Ends();
        EXPECT_EQ(g.x2, c.want.x2) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g.y2, c.want.y2) << c.to.x << "," << c.to.y;
        EXPECT_EQ(g.x1, 400);
        EXPECT_EQ(g.y1, 150);
        doc->CurrPage()->ResetChangeState();
    }
}

// The script holds a press and a release with no move between them, so the tracker reports no
// movement and the end stays at (480,190).
TEST_F(LineEndTrackerTest, AClickWithoutMovingLeavesTheLine) {
    host::ScriptedInput script;
    Point from;
    line->GetHandlePoint(&from, 2);
    script.setKey(vk::LButton, true);
    script.setPointer(Global(from.x, from.y));
    script.release(vk::LButton);
    std::unique_ptr<CTracker> tracker = line->CreateTracker(tool.get(), 2);
    tracker->Track(from);
    EXPECT_FALSE(tracker->Moved());
    EXPECT_EQ(Ends().x2, 480);
    EXPECT_EQ(Ends().y2, 190);
}

}  // namespace
