/*
 * Plays scripted mouse drags on handle 3 of a frame and checks the geometry the drag leaves in it.
 * The fixture turns an 80 by 40 frame a quarter before each test, so its width runs upward and its
 * height to the right. Drag queues the whole gesture and then lets the frame's tracker consume it.
 * The tests compare the outcome with what the resize routines give for the same movement, with the
 * document's top edge, or with the effect of a lock.
 */
#include "editor/resize_tracker.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/draw_tool.h"
#include "editor/labels_view.h"
#include "host/input.h"
#include "support/label_doc_fixture.h"
#include "tracker_fixture.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

namespace {

namespace vk = host::vk;

class ResizeTrackerTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        frame = zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{400, 150, 480, 190});
        // The turn about the corner (400, 150) makes the offset (80, 40) of the opposite corner
        // into (40, -80), which puts handle 3 at (440, 70).
        frame->Rotate(90, Point{400, 150}, 0);
        frame->Recalc(true);
        Settle();
    }

    // Drags handle 3 of the frame from its place to the points (view units).
    void Drag(const Point& from, std::initializer_list<Point> path, bool shift = false) {
        // The gesture must be complete before Track is called, because Track returns only when the
        // drag is over; finished() then shows that nothing was left unplayed.
        host::ScriptedInput script;
        script.setKey(vk::LButton, true);
        script.setKey(vk::Shift, shift);
        script.setPointer(Global(from.x, from.y));
        for (const Point& p : path)
            script.move(Global(p.x, p.y));
        script.release(vk::LButton);
        std::unique_ptr<CTracker> tracker = frame->CreateTracker(tool.get(), 3);
        ASSERT_NE(tracker, nullptr);
        EXPECT_EQ(tracker->Kind(), 2);
        tracker->Track(from);
        EXPECT_TRUE(tracker->Moved());
        EXPECT_TRUE(script.finished());
    }

    CFrame* frame = nullptr;
};

TEST_F(ResizeTrackerTest, AHandleOfATurnedFrameFollowsTheMouseKeepingTheTurn) {
    Point handle;
    frame->GetHandlePoint(&handle, 3);
    ASSERT_EQ(handle, (Point{440, 70}));
    RotatedQuad press;
    frame->GetQuad(&press, false, false);
    const QImage before = view->Surface().image().copy();

    Drag(handle, {Point{450, 60}, Point{460, 50}});

    // The geometry the resize routines give for the handle moved by (20, -20).
    RotatedQuad expected = press;
    ResizeQuadByHandle(&expected, 20, -20, 3, press, 0);
    FrameGeometry g = frame->attr.geometry;
    FrameGeometry want = g;
    QuadToGeometry(expected, &want);
    EXPECT_EQ(g.x, want.x);
    EXPECT_EQ(g.y, want.y);
    EXPECT_EQ(g.width, want.width);
    EXPECT_EQ(g.height, want.height);
    EXPECT_EQ(g.angle, want.angle);
    // Turned a quarter: the handle's move widens the frame upward and
    // heightens it to the right, about the same corner.
    EXPECT_EQ(g.x, 400);
    EXPECT_EQ(g.y, 150);
    // The width grows from 80 by the 20 upward, the height from 40 by the 20 to the right.
    EXPECT_NEAR(g.width, 100, 1);
    EXPECT_NEAR(g.height, 60, 1);
    EXPECT_NEAR(g.angle, 90, 0.01);
    EXPECT_TRUE(frame->IsChanging());
    // The outline was drawn in exclusive-or and is gone again.
    EXPECT_EQ(view->Surface().image(), before);
}

TEST_F(ResizeTrackerTest, ShiftMakesASquareOnTheOppositeCorner) {
    Point handle;
    frame->GetHandlePoint(&handle, 3);
    RotatedQuad press;
    frame->GetQuad(&press, false, false);
    // Moved by (30, -30) without Shift, the frame would become about 110 by 70, so equal sides can
    // only come from the Shift key.
    Drag(handle, {Point{470, 40}}, true);
    RotatedQuad expected = press;
    ResizeQuadSquare(&expected, 3, Point{470, 40}, press);
    FrameGeometry want = frame->attr.geometry;
    QuadToGeometry(expected, &want);
    EXPECT_EQ(frame->attr.geometry.width, want.width);
    EXPECT_EQ(frame->attr.geometry.height, want.height);
    EXPECT_EQ(frame->attr.geometry.width, frame->attr.geometry.height);
}

TEST_F(ResizeTrackerTest, ThePointIsHeldInsideTheDocument) {
    Point handle;
    frame->GetHandlePoint(&handle, 3);
    Drag(handle, {Point{470, -200}});
    Rect bounds;
    frame->GetBoundsRect(&bounds, false, 0);
    EXPECT_EQ(bounds.top, 0);
}

TEST_F(ResizeTrackerTest, ALockedFrameMakesNoTracker) {
    frame->attr.locked = 1;
    // Drag cannot be used here, since it asserts that a tracker was made.
    EXPECT_EQ(frame->CreateTracker(tool.get(), 3), nullptr);
}

}  // namespace
