/*
 * Drags the handles of a placed picture frame with scripted mouse input and checks what becomes of
 * the frame's box and of the picture's offset and scale inside it. The fixture places the frame
 * and turns off scaling with the box. Drag queues the input, asks the frame for its tracker and
 * runs it once, so the two drag tests can compare the geometry before and after.
 */
#include "editor/picture_scale_tracker.h"

#include "docmodel/curr_page.h"
#include "docmodel/picture_frame.h"
#include "editor/draw_tool.h"
#include "editor/labels_view.h"
#include "host/input.h"
#include "support/label_doc_fixture.h"
#include "tracker_fixture.h"

#include <gtest/gtest.h>

namespace {

namespace vk = host::vk;

class PictureScaleTrackerTest : public TrackerFixture {
protected:
    void SetUp() override {
        TrackerFixture::SetUp();
        frame = dynamic_cast<CPictureFrame*>(
            zendrel::test::PlaceFrame(*doc, kFramePicture, Rect{400, 150, 480, 190}));
        ASSERT_NE(frame, nullptr);
        frame->SetScaleWithBox(false);
        Settle();
    }

    // Drags a handle of the frame by the distance (view units).
    void Drag(int32_t handle, const Point& by, bool alt) {
        Point from;
        frame->GetHandlePoint(&from, handle);
        // Track is called once, so the press, both moves and the release must already be queued
        // when it starts.
        host::ScriptedInput script;
        script.setKey(vk::LButton, true);
        script.setKey(vk::Menu, alt);
        script.setPointer(Global(from));
        script.move(Global(Point{from.x + by.x / 2, from.y + by.y / 2}));
        script.move(Global(Point{from.x + by.x, from.y + by.y}));
        script.release(vk::LButton);
        std::unique_ptr<CTracker> tracker = frame->CreateTracker(tool.get(), handle);
        ASSERT_NE(dynamic_cast<CPictureScaleTracker*>(tracker.get()), nullptr);
        EXPECT_EQ(tracker->Kind(), 2);
        tracker->Track(from);
        EXPECT_TRUE(tracker->Moved());
    }

    CPictureFrame* frame = nullptr;
};

TEST_F(PictureScaleTrackerTest, WithoutAltTheFrameCropsAndThePictureStaysPut) {
    // A copy, because the drag changes the geometry in place; after is a reference to the changed
    // one.
    const FrameGeometry before = frame->attr.geometry;
    Drag(1, Point{20, 10}, false);
    const FrameGeometry& after = frame->attr.geometry;
    // Without a real move of the corner the offset check below would pass with zeros.
    ASSERT_GT(after.x, before.x);
    ASSERT_GT(after.y, before.y);
    EXPECT_LT(after.width, before.width);
    // The picture moved back inside the frame by as much as the frame moved.
    EXPECT_EQ(frame->placement.offset, (Point{before.x - after.x, before.y - after.y}));
    EXPECT_EQ(frame->placement.scaleX, 100);
    EXPECT_EQ(frame->placement.scaleY, 100);
}

TEST_F(PictureScaleTrackerTest, WithAltThePictureGrowsWithTheFrame) {
    const FrameGeometry before = frame->attr.geometry;
    Drag(3, Point{40, 20}, true);
    const FrameGeometry& after = frame->attr.geometry;
    const int32_t grownX = after.width - before.width;
    const int32_t grownY = after.height - before.height;
    ASSERT_GT(grownX, 0);
    ASSERT_GT(grownY, 0);
    // The growth in percent, by integer division: a width of 80 that grows by 40 gives 100 + 40 *
    // 100 / 80 = 150.
    EXPECT_EQ(frame->placement.scaleX, 100 + grownX * 100 / before.width);
    EXPECT_EQ(frame->placement.scaleY, 100 + grownY * 100 / before.height);
    EXPECT_EQ(frame->placement.offset, (Point{0, 0}));
    EXPECT_TRUE(frame->ScaleChanged());
}

TEST_F(PictureScaleTrackerTest, ALockedPictureMakesNoTracker) {
    frame->attr.locked = 1;
    EXPECT_EQ(frame->CreateTracker(tool.get(), 3), nullptr);
}

}  // namespace
