/*
 * Checks that a group frame's own rectangle follows the frames that belong to it. The fixture
 * places three members, pushes the group's frame id onto each and then has the group work out its
 * bounds, so the ids must be in place before that call. The tests compare the group's rectangle
 * with a union worked out separately from the members, and look at how the group paints its
 * outline and survives a round trip.
 */
#include "docmodel/group_frame.h"

#include "content_frame_fixture.h"
#include "platform/rect_utils.h"

namespace {

using zendrel::test::ContentFrameTest;

class GroupFrameTest : public ContentFrameTest {
protected:
    void SetUp() override {
        ContentFrameTest::SetUp();
        members = {Place(kFrameRect, Rect{300, 120, 340, 150}),
                   Place(kFrameEllipse, Rect{360, 140, 420, 200}),
                   Place(kFrameLine, Rect{310, 210, 380, 230})};
        group = Place<CGroupFrame>(kFrameGroup, Rect{0, 0, 1, 1});
        ASSERT_NE(group, nullptr);
        for (CFrame* m : members)
            m->PushGroupId(group->ident.frameId);
        group->RecalcGroupBounds();
    }

    Rect Union() const {
        Rect all;
        // The union starts from the first member, not from a default Rect, so the result does not
        // depend on how UnionRects treats an empty rectangle; merging member 0 again changes
        // nothing.
        members[0]->GetBoundsRect(&all, false, 0);
        for (CFrame* m : members) {
            Rect r;
            m->GetBoundsRect(&r, false, 0);
            UnionRects(all, r, &all);
        }
        return all;
    }

    Rect GroupBounds() const {
        Rect r;
        group->GetBoundsRect(&r, false, 0);
        return r;
    }

    std::vector<CFrame*> members;
    CGroupFrame* group = nullptr;
};

TEST_F(GroupFrameTest, BoundsAreTheUnionOfTheMembers) {
    EXPECT_EQ(group->ident.handleCount, 0);
    EXPECT_EQ(group->ident.zOrder, 1);
    EXPECT_EQ(GroupBounds(), Union());
    EXPECT_EQ(doc->CurrPage()->FindGroupFrame(group->ident.frameId), group);
}

TEST_F(GroupFrameTest, MovedAndResizedAsOne) {
    for (CFrame* m : members)
        m->Offset(Point{25, -10}, 0, false);
    // Moving the group does not carry its members along, so both get the same step here; the left
    // edge goes from 300 to 325.
    group->Offset(Point{25, -10}, 0, false);
    EXPECT_EQ(GroupBounds(), Union());
    EXPECT_EQ(GroupBounds().left, 325);

    // A member grows; the group's outline takes the new union at the next
    // painting of its marks after the change.
    members[1]->SetBounds(Rect{385, 130, 520, 260});
    EXPECT_NE(GroupBounds(), Union());
    group->BeginChange(ChangeStep::kStart, RegionState::kStale);
    QImage image = BlankImage();
    host::DrawContext dc(image);
    group->PaintHandles(dc);
    EXPECT_EQ(GroupBounds(), Union());
    EXPECT_FALSE(group->IsChanging());
}

TEST_F(GroupFrameTest, OutlineIsExclusiveOrAndTheGroupLeavesNoMark) {
    group->Recalc(true);
    QImage image = BlankImage();
    const QImage blank = image.copy();
    host::DrawContext dc(image);
    group->PaintHandles(dc);
    EXPECT_NE(image, blank);
    EXPECT_GT(DarkPixels(image, GroupBounds()), 0);
    // Painting the same outline a second time inverts the same pixels back, so the image must
    // equal the blank one again.
    group->PaintHandles(dc);
    EXPECT_EQ(image, blank);

    group->Draw(dc, false);
    // The second Draw runs with printing switched on: the group must leave no mark there either.
    group->SetPrintOffset(1, 0, 0, 0);
    group->Draw(dc, false);
    EXPECT_EQ(image, blank);
}

TEST_F(GroupFrameTest, RecordRoundTrip) {
    group->PushGroupId(99);
    std::unique_ptr<CFrame> back = RoundTrip(*group);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetType(), kFrameGroup);
    EXPECT_EQ(back->attr, group->attr);
    EXPECT_EQ(back->GetGroupId(-1), 99);
    EXPECT_EQ(back->ident.handleCount, 0);
}

}  // namespace
