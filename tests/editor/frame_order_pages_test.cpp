// Stacking order, groups, duplicates and pages of the label document.
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "editor/command_ids.h"
#include "support/tool_session_fixture.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Checks the order, grouping and duplication of frames on a page and the inserting and deleting of
// pages, through commands and direct calls on the document. OrderTest lays out eight frames and
// keeps their pointers in the order of making, so a test names a frame by its number and Position
// tells where it now lies on the page. Selections are built by toggling frames through the pointer
// tool on a cleared selection. PagesTest starts from four pages and watches the count and the
// shown page.
class OrderTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        // Frames are 15 wide and start 20 apart, so no two overlap, and frame 0 ends up lowest.
        for (int i = 0; i < 8; ++i)
            frames.push_back(Place(kFrameRect, Rect{300 + i * 20, 120, 315 + i * 20, 140}));
    }
    // Positions from 1 at the bottom.
    int Position(int frame) const { return doc->CurrPage()->IndexOfFrame(frames[size_t(frame)]) + 1; }
    void SelectFrames(std::initializer_list<int> which) {
        Pointer()->DeselectAll(false);
        for (int i : which)
            Pointer()->ToggleFrame(frames[size_t(i)], false);
    }
    std::vector<CFrame*> frames;
};

TEST_F(OrderTest, FrontBackAndShuffleKeepTheSelectionsOrder) {
    struct Case {
        int command;
        std::vector<int> selected;  // frame numbers from 0, at positions one higher
        std::vector<int> positions;
    };
    // Frames 1 and 4 start at positions 2 and 5. To the front they take 7 and 8, to the back 1 and
    // 2, and one step forward 3 and 6, in the same order among themselves; frame 7 is on top at 8
    // and stays there.
    const Case cases[] = {
        {cmd::BringToFront, {1, 4}, {7, 8}},
        {cmd::SendToBack, {1, 4}, {1, 2}},
        {cmd::ShuffleForward, {1, 4}, {3, 6}},
        {cmd::ShuffleForward, {7}, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Back to the order of making.
        for (int i = 0; i < 8; ++i)
            doc->CurrPage()->MoveToIndex(frames[size_t(i)], i);
        // Sets the same order counting from the top: frame 7 goes to level 0 and frame 0 to level
        // 7.
        for (int i = 7; i >= 0; --i)
            doc->CurrPage()->MoveToLevelFromTop(frames[size_t(i)], 7 - i);
        Pointer()->DeselectAll(false);
        for (int i : c.selected)
            Pointer()->ToggleFrame(frames[size_t(i)], false);
        doc->OnCommand(c.command);
        std::vector<int> got;
        for (int i : c.selected)
            got.push_back(Position(i));
        EXPECT_EQ(got, c.positions);
    }
}

TEST_F(OrderTest, OrderCommandsDropTheUndoStep) {
    SelectFrames({2});
    // The key press moves the frame and leaves an undo step for the order command to drop.
    Key(host::vk::Right);
    ASSERT_NE(doc->UndoTool(), nullptr);
    doc->OnCommand(cmd::BringToFront);
    EXPECT_EQ(doc->UndoTool(), nullptr);
}

TEST_F(OrderTest, GroupNeedsTwoFramesAndUngroupTakesItApart) {
    SelectFrames({3});
    doc->OnCommand(cmd::Group);
    EXPECT_EQ(doc->CurrPage()->GroupCount(), 0);
    SelectFrames({3, 5});
    doc->OnCommand(cmd::Group);
    ASSERT_EQ(doc->CurrPage()->GroupCount(), 1);
    const int32_t id = doc->CurrPage()->GroupAt(0)->ident.frameId;
    EXPECT_EQ(frames[3]->GetGroupId(-1), id);
    EXPECT_EQ(frames[5]->GetGroupId(-1), id);
    EXPECT_FALSE(Pointer()->CanGroup());
    EXPECT_TRUE(Pointer()->CanUngroup());
    doc->OnCommand(cmd::Ungroup);
    EXPECT_EQ(doc->CurrPage()->GroupCount(), 0);
    EXPECT_EQ(frames[3]->GetGroupId(-1), 0);
}

TEST_F(ToolSessionTest, TheGroupLimitIsToldOnce) {
    // Fills the page to its limit of group frames, so the grouping below has no room.
    for (int i = 0; i < kSpreadLimit; ++i)
        ASSERT_NE(doc->CreateFrame(kFrameGroup), nullptr);
    CFrame* a = Place(kFrameRect, Rect{300, 120, 320, 140});
    CFrame* b = Place(kFrameRect, Rect{330, 120, 350, 140});
    // The second round fails the same way but must not bring up a second box.
    for (int round = 0; round < 2; ++round) {
        Pointer()->DeselectAll(false);
        Pointer()->ToggleFrame(a, false);
        Pointer()->ToggleFrame(b, false);
        doc->Group();
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Out of limit group frames on current page.");
    EXPECT_EQ(a->GetGroupId(-1), 0);
}

TEST_F(ToolSessionTest, DuplicateMakesASelectedCopyTenPointsOn) {
    CFrame* source = Place(kFrameRect, Rect{100, 100, 140, 130});
    source->attr.fillColor = 5;
    Pointer()->ToggleFrame(source, false);
    doc->OnCommand(cmd::Duplicate);
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 2);
    CFrame* copy = doc->CurrPage()->FrameAt(1);
    EXPECT_EQ(copy->attr.geometry.x, 110);
    EXPECT_EQ(copy->attr.geometry.y, 110);
    EXPECT_EQ(copy->attr.fillColor, 5);
    EXPECT_NE(copy->ident.frameId, source->ident.frameId);
    EXPECT_EQ(Pointer()->SelectionCount(), 1);
    EXPECT_EQ(Pointer()->SelectedAt(0), copy);
    EXPECT_FALSE(source->ident.selected);
}

TEST_F(ToolSessionTest, DuplicatedGroupsGetGroupsOfTheirOwn) {
    CFrame* a = Place(kFrameRect, Rect{300, 120, 320, 140});
    CFrame* b = Place(kFrameRect, Rect{330, 120, 350, 140});
    Pointer()->ToggleFrame(a, false);
    Pointer()->ToggleFrame(b, false);
    doc->Group();
    const int32_t old = a->GetGroupId(-1);
    doc->Duplicate(10, 10, 1);
    ASSERT_EQ(doc->CurrPage()->GroupCount(), 2);
    ASSERT_EQ(Pointer()->SelectionCount(), 2);
    const int32_t fresh = Pointer()->SelectedAt(0)->GetGroupId(-1);
    // A copy that kept the old id would join the group of its source; the two copies share one new
    // id instead.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(Pointer()->SelectedAt(1)->GetGroupId(-1), fresh);
    EXPECT_EQ(doc->CurrPage()->GroupAt(1)->ident.frameId, fresh);
}

class PagesTest : public ToolSessionTest {
protected:
    void SetUp() override {
        // The page count has to be set before the base SetUp, which builds the document from it.
        pages = 4;
        ToolSessionTest::SetUp();
    }
};

TEST_F(PagesTest, PagesInsertedBeforeTheShownPageMoveItOn) {
    doc->GoToPage(3);
    CFrame* frame = Place(kFrameRect, Rect{300, 120, 320, 140});
    const uint16_t id = frame->ident.frameId;
    // Two pages go in ahead of page 3, so it becomes page 5 and the document grows from 4 to 6;
    // the frame's id shows that it is still the same page.
    doc->InsertPages(1, 2, -2, 0);
    EXPECT_EQ(doc->GetPageCount(), 6);
    EXPECT_EQ(doc->GetCurrentPage(), 5);
    EXPECT_NE(doc->CurrPage()->FindFrameById(id), nullptr);
}

TEST_F(PagesTest, DeletingEveryPageLeavesOneEmptyPage) {
    doc->GoToPage(2);
    Place(kFrameRect, Rect{300, 120, 320, 140});
    doc->DeletePages(1, 4);
    EXPECT_EQ(doc->GetPageCount(), 1);
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
}

TEST_F(PagesTest, GoToPastTheEndShowsTheLastPageAndOutsideDeletesNothing) {
    doc->GoToPage(9);
    EXPECT_EQ(doc->GetCurrentPage(), 4);
    doc->DeletePages(7, 9);
    EXPECT_EQ(doc->GetPageCount(), 4);
    // Pages 7 to 9 do not exist, so the call above did nothing; 2 to 9 covers the existing pages 2
    // to 4, and 4 - 3 = 1 is left.
    doc->DeletePages(2, 9);
    EXPECT_EQ(doc->GetPageCount(), 1);
}

}  // namespace
