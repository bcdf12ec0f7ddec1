/*
 * Covers the pasteboard: how frames lying over a shown page are pushed off it sideways, and how
 * many frames it takes. PlaceBesideSpread gets two page ids and the rectangle of each page's slot,
 * with -1 for a slot that shows no page. The pasteboard works with plain pointers, and the tests
 * own the frames.
 */
#include "docmodel/pasteboard.h"

#include "docmodel/frame.h"
#include "host/ui_sink.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<CFrame> FrameAt(const Rect& box) {
    auto frame = std::make_unique<CFrame>();
    frame->SetBounds(box);
    return frame;
}

const int32_t kBothPages[2] = {1, 2};
const Rect kSlots[2] = {Rect{100, 100, 200, 150}, Rect{200, 100, 300, 150}};

TEST(Pasteboard, FramesOverlappingAPageGoBesideIt) {
    struct Case {
        Rect box;
        int32_t x;
    };
    // A frame over the left page moves left until its right edge meets x 100: one 100 wide goes to
    // 0, one 50 wide to 50.
    const Case cases[] = {
        {Rect{280, 120, 320, 130}, 300},  // over the right page: its left edge to that page's right edge
        {Rect{150, 120, 250, 130}, 0},    // over both: beside the left page, tested first
        {Rect{60, 120, 110, 130}, 50},
        {Rect{310, 120, 330, 130}, 310},  // on no page
    };
    for (const Case& c : cases) {
        CPasteboard pasteboard;
        auto frame = FrameAt(c.box);
        // The lock does not keep a frame on the page.
        frame->attr.locked = 1;
        ASSERT_TRUE(pasteboard.AddFrame(frame.get()));
        pasteboard.PlaceBesideSpread(kBothPages, kSlots);
        EXPECT_EQ(frame->attr.geometry.x, c.x) << c.box.left;
    }
}

TEST(Pasteboard, AGroupMovesAsAWhole) {
    CPasteboard pasteboard;
    auto group = FrameAt(Rect{280, 110, 330, 140});
    group->ident.frameId = 50;
    auto inside = FrameAt(Rect{290, 120, 300, 130});
    auto outside = FrameAt(Rect{320, 120, 330, 130});
    inside->PushGroupId(50);
    outside->PushGroupId(50);
    pasteboard.AddGroupFrame(group.get());
    pasteboard.AddFrame(inside.get());
    pasteboard.AddFrame(outside.get());
    // The group's box spans 280 to 330 and must move 20 to clear the right page at 300. Both
    // members move by that 20, even the one that overlapped nothing. The result counts the two
    // members, and the group frame's own rectangle stays.
    EXPECT_EQ(pasteboard.PlaceBesideSpread(kBothPages, kSlots), 2);
    EXPECT_EQ(inside->attr.geometry.x, 310);
    EXPECT_EQ(outside->attr.geometry.x, 340);
    EXPECT_EQ(group->attr.geometry.x, 280);
}

TEST(Pasteboard, OnlyShownPagesPushFramesAway) {
    CPasteboard pasteboard;
    auto frame = FrameAt(Rect{150, 120, 160, 130});
    pasteboard.AddFrame(frame.get());
    const int32_t rightOnly[2] = {-1, 2};
    EXPECT_EQ(pasteboard.PlaceBesideSpread(rightOnly, kSlots), 0);
}

TEST(Pasteboard, AtMost299FramesAndFurtherOnesAreRefusedEachTime) {
    host::RecordingUiSink ui;
    CPasteboard pasteboard;
    std::vector<std::unique_ptr<CFrame>> frames;
    for (int i = 0; i < 300; ++i)
        frames.push_back(std::make_unique<CFrame>());
    for (int i = 0; i < 298; ++i)
        ASSERT_TRUE(pasteboard.AddFrame(frames[size_t(i)].get()));
    EXPECT_EQ(frames[297]->ident.zOrder, 297);
    // Frame 0 is already there, so adding it again succeeds without taking a place; that leaves
    // room for the 299th.
    EXPECT_TRUE(pasteboard.AddFrame(frames[0].get()));
    EXPECT_TRUE(pasteboard.AddFrame(frames[298].get()));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_FALSE(pasteboard.AddFrame(frames[299].get()));
    EXPECT_EQ(pasteboard.FrameCount(), 299);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text,
              "Out of limit frames on current page.\nNew frame is not displayed on current page.");
    EXPECT_FALSE(pasteboard.AddFrame(frames[299].get()));
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_FALSE(pasteboard.AddFrame(nullptr));

    // Group frames are counted apart from ordinary ones, so 299 of them fit although the frame
    // list is full.
    for (int i = 0; i < 299; ++i)
        pasteboard.AddGroupFrame(frames[size_t(i)].get());
    EXPECT_EQ(pasteboard.GroupCount(), 299);
    EXPECT_FALSE(pasteboard.AddGroupFrame(frames[299].get()));
    EXPECT_EQ(ui.boxes.back().request.text, "Out of limit group frames on current page.");
}

}  // namespace
