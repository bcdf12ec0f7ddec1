/*
 * Checks a single frame apart from the table: its defaults, change tracking, geometry, hit
 * testing, stored records, text wrap outlines and drawing. Tests of plain values use a bare
 * CFrame, while those that need bounds, handles or a region place one in the fixture's document.
 * Tests that alter attributes directly often call Recalc before they look at derived shapes.
 * Record tests write to a swap file, sometimes damage bytes there, and read back into a second
 * object. Drawing tests compare pixels of an in-memory image.
 */
#include "docmodel/frame.h"

#include "docmodel/shape_frames.h"
#include "docmodel/swap_file.h"
#include "host/error_codes.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QFile>
#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using zendrel::test::MakeLabelDocument;

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { doc = MakeLabelDocument(); }

    // The pointer returned is not the test's to delete; removing a placed frame goes through the
    // document.
    CFrame* Place(int16_t kind, const Rect& box) { return zendrel::test::PlaceFrame(*doc, kind, box); }

    std::unique_ptr<CLabelsDoc> doc;
};

TEST_F(FrameTest, DefaultsOfANewFrame) {
    CFrame frame;
    EXPECT_EQ(frame.attr.geometry.penWidth, 1);
    EXPECT_EQ(frame.attr.geometry.style, 1);
    EXPECT_EQ(frame.attr.geometry.flags, 0xFF);
    EXPECT_EQ(frame.attr.lineColor, 15);
    EXPECT_EQ(frame.attr.backColor, 0);
    EXPECT_EQ(frame.attr.fontId, -1111);
    EXPECT_EQ(frame.ident.handleCount, 8);
    EXPECT_EQ(frame.ident.runaroundMargin, 3);
    EXPECT_EQ(frame.ident.storyId, 0xFFFF);
    EXPECT_EQ(frame.RedrawState(), kRedrawDrawn);
    // This is the size with no group ids and no wrap contour. Both add to it, as the round trip
    // test shows.
    EXPECT_EQ(frame.GetRecordSize(), 394);
}

TEST_F(FrameTest, ASecondBeginChangeKeepsTheFirstState) {
    CFrame* frame = Place(kFrameRect, Rect{300, 120, 340, 150});
    // Closes any change that placing the frame may have left open, so the next kStart is certain
    // to be the first.
    frame->BeginChange(ChangeStep::kEnd, RegionState::kStale);
    frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame->attr.lineColor = 3;
    // A change is already open, so this call must not take a new snapshot. The previous colour
    // stays 15, the state before the first start, and not 3, the state at this one.
    frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame->attr.lineColor = 4;
    EXPECT_EQ(frame->Previous().lineColor, 15);
    EXPECT_TRUE(frame->IsChanging());
    frame->BeginChange(ChangeStep::kEnd, RegionState::kStale);
    EXPECT_FALSE(frame->IsChanging());
    // Exchanges the two states instead of copying one over: 15 becomes current and 4 becomes the
    // previous one, so a second swap would bring 4 back.
    frame->SwapWithPrevious();
    EXPECT_EQ(frame->attr.lineColor, 15);
    EXPECT_EQ(frame->Previous().lineColor, 4);
}

TEST_F(FrameTest, GeometryValues) {
    struct Case {
        int32_t index;
        int32_t value;
        bool rotatable;
        float angle;
    };
    // Index 4 is the angle. Whole turns are taken off, so 370 becomes 10, while -30 keeps its sign
    // and is not turned into 330. A frame that may not rotate gets 0.
    const Case cases[] = {{4, 370, true, 10}, {4, 370, false, 0}, {4, -30, true, -30}, {4, 359, true, 359}};
    for (const Case& c : cases) {
        CFrame frame;
        frame.ident.rotatable = c.rotatable;
        frame.SetGeometryValue(c.index, c.value);
        EXPECT_EQ(frame.attr.geometry.angle, c.angle) << c.value;
    }
    CFrame frame;
    frame.SetGeometryValue(2, 77);
    // Index 9 must leave the width set just before untouched.
    frame.SetGeometryValue(9, 5);
    EXPECT_EQ(frame.attr.geometry.width, 77);
}

TEST_F(FrameTest, ColourTargets) {
    CFrame frame;
    // Target 7 ends up in the line colour, while the three named targets below each have a field
    // of their own.
    frame.SetColor(5, 7);
    frame.SetColor(6, kTargetFill);
    frame.SetColor(7, kTargetBackground);
    frame.SetColor(8, kTargetContent);
    EXPECT_EQ(frame.attr.lineColor, 5);
    EXPECT_EQ(frame.attr.fillColor, 6);
    EXPECT_EQ(frame.attr.backColor, 7);
    EXPECT_EQ(frame.attr.contentColor, 8);
    // Shade and pattern do not follow the colour here: for the background target they change the
    // line's shade and pattern, where SetColor changes backColor.
    frame.SetShade(40, kTargetBackground);
    frame.SetPattern(3, kTargetBackground);
    EXPECT_EQ(frame.attr.lineShade, 40);
    EXPECT_EQ(frame.attr.linePattern, 3);
}

TEST_F(FrameTest, GroupIdStack) {
    CFrame frame;
    EXPECT_EQ(frame.GetGroupId(-1), 0);
    // Zero means no group, which is also what an empty stack answers, so pushing it does nothing.
    frame.PushGroupId(0);
    EXPECT_EQ(frame.GroupDepth(), 0);
    frame.PushGroupId(11);
    frame.PushGroupId(22);
    // An index outside the stack, -1 as well as 99, gives the id pushed last. Index 0 is the one
    // pushed first.
    EXPECT_EQ(frame.GetGroupId(-1), 22);
    EXPECT_EQ(frame.GetGroupId(99), 22);
    EXPECT_EQ(frame.GetGroupId(0), 11);
    // Replacing an id with 0 removes it, so the depth drops from 2 to 1. An id that is not on the
    // stack gives false.
    EXPECT_TRUE(frame.ReplaceGroupId(22, 0));
    EXPECT_EQ(frame.GroupDepth(), 1);
    EXPECT_FALSE(frame.ReplaceGroupId(5, 6));
    EXPECT_TRUE(frame.ReplaceGroupId(11, 0));
    EXPECT_EQ(frame.GroupDepth(), 0);
    // Once the last id is gone the array is gone too, whether it was removed by replacing or by
    // popping. Callers must expect null here.
    EXPECT_EQ(frame.GroupIds(), nullptr);
    frame.PushGroupId(3);
    frame.PopGroupId();
    EXPECT_EQ(frame.GroupIds(), nullptr);
}

TEST_F(FrameTest, HandlesAreHitWithinTwoUnitsAroundTheirSquare) {
    CFrame* frame = Place(kFrameRect, Rect{300, 120, 340, 150});
    EXPECT_EQ(frame->HitHandle(Point{300, 120}), 1);
    // Three units from the corner still hit and four miss, on either axis. The result is the
    // handle's number, and 0 means none.
    EXPECT_EQ(frame->HitHandle(Point{303, 123}), 1);
    EXPECT_EQ(frame->HitHandle(Point{304, 120}), 0);
    EXPECT_EQ(frame->HitHandle(Point{340, 150}), 3);
    // The middle of the bottom edge: x is (300 + 340) / 2 = 320.
    EXPECT_EQ(frame->HitHandle(Point{320, 150}), 7);
    frame->attr.locked = 1;
    EXPECT_EQ(frame->HitHandle(Point{300, 120}), 0);
    frame->attr.locked = 0;
    // A frame in a group offers no handles of its own, just like a locked one.
    frame->PushGroupId(9);
    EXPECT_EQ(frame->HitHandle(Point{300, 120}), 0);
}

TEST_F(FrameTest, HitTestNeedsASelectableFrameAndFollowsTheRotatedShape) {
    CFrame* frame = Place(kFrameRect, Rect{300, 120, 340, 150});
    EXPECT_TRUE(frame->HitTest(Point{310, 130}));
    frame->SetSelectable(false);
    EXPECT_FALSE(frame->HitTest(Point{310, 130}));
    frame->SetSelectable(true);
    frame->Rotate(45, Point{300, 120}, 0);
    // The turn changes the geometry; the bounds and shape used by the hit test are brought up to
    // date here.
    frame->Recalc(true);
    // Inside the bounds but outside the turned box.
    EXPECT_FALSE(frame->HitTest(Point{301, 150}));
    // This point lies above the unturned top edge at 120, so only the turned shape can contain it.
    // Along the turned sides it is about 18 into the width of 40 and 11 into the height of 30.
    EXPECT_TRUE(frame->HitTest(Point{320, 115}));
}

// A move keeps the frame's region only where there is one: a region
// dropped before the move is made again where the frame now lies.
TEST_F(FrameTest, AMoveAfterTheRegionWasDroppedMakesItWhereTheFrameIs) {
    CFrame* frame = Place(kFrameRect, Rect{300, 120, 340, 150});
    frame->Rotate(45, Point{300, 120}, 0);
    frame->Recalc(true);
    // Ending a change with kStale is what drops the region.
    frame->BeginChange(ChangeStep::kEnd, RegionState::kStale);
    ASSERT_FALSE(frame->RegionValid());
    frame->Offset(Point{60, 0}, 0, false);
    // The move itself does not make a region. The hit test below does, from the geometry as it
    // then is, so the point found at x 320 before is now found at 380.
    EXPECT_FALSE(frame->RegionValid());
    EXPECT_TRUE(frame->HitTest(Point{380, 115}));
    EXPECT_FALSE(frame->HitTest(Point{320, 115}));
    // A region made stays valid through a move, as the move keeps its shape.
    frame->BeginChange(ChangeStep::kEnd, RegionState::kStillValid);
    ASSERT_TRUE(frame->RegionValid());
    frame->Offset(Point{0, 5}, 0, false);
    EXPECT_TRUE(frame->RegionValid());
}

TEST_F(FrameTest, RotateToFitStepsBackToAnAngleThatFits) {
    CFrame frame;
    frame.SetGeometry(FrameGeometry{100, 100, 10, 100, 0, 0, 1, 1, 0xFF, {}});
    // Turns a copy, so the frame itself keeps its angle of 0. The bounds of that copy become the
    // space allowed below.
    FrameGeometry at30 = frame.attr.geometry;
    RotateGeometry(&at30, 30, Point{100, 100});
    Rect bound;
    GetGeometryBounds(at30, &bound);
    double angle = 45;
    // The 10 by 100 box is about 59 wide at 30 degrees and 78 at 45, so the request has to be
    // stepped back. The angle is both input and output: it goes in as 45 and comes out as 30.
    EXPECT_TRUE(frame.RotateToFit(&angle, Point{100, 100}, bound, 0));
    EXPECT_EQ(angle, 30);

    // A request that can never fit ends after a whole turn.
    frame.attr.geometry.angle = 50;
    angle = 45;
    // No angle fits a box of one unit, so the search must stop by itself. Failure is reported both
    // as false and as an angle of 0.
    EXPECT_FALSE(frame.RotateToFit(&angle, Point{100, 100}, Rect{0, 0, 1, 1}, 0));
    EXPECT_EQ(angle, 0);

    frame.attr.locked = 1;
    angle = 10;
    EXPECT_FALSE(frame.RotateToFit(&angle, Point{100, 100}, bound, 0));
    EXPECT_EQ(angle, 0);
}

// Guards the loop against requests that stepping alone would not finish: huge values, NaN, which
// fails every ordering comparison, and infinity, which does not shrink when degrees are
// subtracted. The 390 case shows that whole turns come off first, leaving 30.
TEST_F(FrameTest, RotateToFitEndsForEveryRequest) {
    struct Case {
        float present;
        double request;
        bool fits;
        double result;
    };
    const Case cases[] = {
        {0, 30, true, 30},
        {0, 390, true, 30},
        {50, -20, false, 0},
        {300, 1e12, false, 0},
        {0, -1e12, false, 0},
        {0, std::numeric_limits<double>::quiet_NaN(), false, 0},
        {0, std::numeric_limits<double>::infinity(), false, 0},
    };
    for (const Case& c : cases) {
        CFrame frame;
        frame.SetGeometry(FrameGeometry{100, 100, 10, 100, c.present, 0, 1, 1, 0xFF, {}});
        FrameGeometry at30 = frame.attr.geometry;
        // The allowed bounds are always those of the upright box turned by 30, whatever angle the
        // case starts with. Cases that must fail use a one-unit box instead.
        at30.angle = 0;
        RotateGeometry(&at30, 30, Point{100, 100});
        Rect bound;
        GetGeometryBounds(at30, &bound);
        double angle = c.request;
        EXPECT_EQ(frame.RotateToFit(&angle, Point{100, 100}, c.fits ? bound : Rect{0, 0, 1, 1}, 0), c.fits)
            << c.present << " " << c.request;
        EXPECT_EQ(angle, c.result) << c.present << " " << c.request;
    }
}

TEST_F(FrameTest, OriginOffsetsReplaceEachOther) {
    CFrame frame;
    frame.SetGeometry(FrameGeometry{10, 20, 5, 5, 0, 0, 1, 1, 0xFF, {}});
    frame.SetOrigin(Point{100, 100}, true, true);
    // The second origin replaces the first, so x is 10 + 30 = 40 and not 140, and y is 20 + 40 =
    // 60.
    frame.SetOrigin(Point{30, 40}, true, true);
    EXPECT_EQ(frame.attr.geometry.x, 40);
    EXPECT_EQ(frame.attr.geometry.y, 60);
    // With the first flag false the offset is taken off again and the point passed does not
    // matter: x returns to 10.
    frame.SetOrigin(Point{30, 40}, false, true);
    EXPECT_EQ(frame.attr.geometry.x, 10);
    EXPECT_EQ(frame.ident.originOffset, (Point{0, 0}));
}

TEST_F(FrameTest, AlignLinks) {
    CFrame frame;
    frame.SetAlignLink(4, 5, 1, 0);
    EXPECT_EQ(frame.attr.hAnchorId, 4);
    EXPECT_EQ(frame.attr.alignment, 0);
    // A third argument of 0 clears both anchors, even though the ids 4 and 5 are passed again.
    frame.SetAlignLink(4, 5, 0, 0);
    EXPECT_EQ(frame.attr.hAnchorId, 0);
    EXPECT_EQ(frame.attr.vAnchorId, 0);
}

TEST_F(FrameTest, InnerRectangleInsetsTheVisibleSides) {
    struct Case {
        Rect box;
        int16_t pen;
        uint8_t sides;
        Rect inner;
    };
    // Sides 0x05 inset left and right, 0x0A top and bottom. In the third case the box is only 4
    // wide, so the pen of 3 is limited to 4 / 2 = 2. That limit applies to all four sides, hence
    // 122 and 148, and the inner box never turns inside out.
    const Case cases[] = {
        {Rect{300, 120, 340, 150}, 3, 0x05, Rect{303, 120, 337, 150}},
        {Rect{300, 120, 340, 150}, 3, 0xFF, Rect{303, 123, 337, 147}},
        {Rect{300, 120, 304, 150}, 3, 0xFF, Rect{302, 122, 302, 148}},
        {Rect{300, 120, 340, 150}, 2, 0x0A, Rect{300, 122, 340, 148}},
    };
    for (const Case& c : cases) {
        CFrame* frame = Place(kFrameRect, c.box);
        frame->attr.geometry.penWidth = c.pen;
        frame->attr.geometry.flags = c.sides;
        frame->Recalc(false);
        Rect inner;
        frame->GetInnerRect(&inner);
        EXPECT_EQ(inner, c.inner) << int(c.sides) << " pen " << c.pen;
    }
}

TEST_F(FrameTest, RecordsOfEveryShapeRoundTrip) {
    CSwapFile swap;
    PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
    ASSERT_EQ(swap.Create(folder), 0);
    // Records lie one after another, each starting where the one before ended, so a wrong record
    // size would also upset the shapes that follow.
    int32_t at = 0;
    for (int16_t kind : {kFramePlain, kFrameRect, kFrameRoundRect, kFrameEllipse}) {
        std::unique_ptr<CFrame> frame = CFrameTable::NewFrameOfType(kind);
        frame->SetDocument(doc.get());
        frame->SetGeometry(FrameGeometry{12, 34, 56, 78, 30, 0, 4, 3, 0x0B, {}});
        frame->attr.fillColor = 4;
        frame->attr.backColor = kNoBackground;
        frame->ident.frameId = 77;
        frame->ident.storyId = 0;
        frame->PushGroupId(5);
        frame->PushGroupId(6);
        MemHandle contour = MemHandleNew(12);
        std::memset(contour->data, 0x5A, 12);
        frame->SetRunaroundContour(contour);
        frame->outlineText.size = 18;
        // Two group ids of 4 bytes each make the 8, and the contour adds its 12 bytes.
        EXPECT_EQ(frame->GetRecordSize(), 394 + 8 + 12);
        ASSERT_EQ(frame->WriteToStore(swap.File(), at), 0) << kind;

        // The caller makes the object of the right kind first; reading only fills it in.
        std::unique_ptr<CFrame> back = CFrameTable::NewFrameOfType(kind);
        back->SetDocument(doc.get());
        ASSERT_EQ(back->ReadFromStore(swap.File(), at), 0) << kind;
        EXPECT_EQ(back->GetType(), kind);
        EXPECT_EQ(back->attr, frame->attr);
        EXPECT_EQ(back->ident.frameId, 77);
        EXPECT_EQ(back->GroupDepth(), 2);
        EXPECT_EQ(back->GetGroupId(0), 5);
        EXPECT_EQ(back->GetGroupId(1), 6);
        ASSERT_NE(back->RunaroundContour(), nullptr);
        EXPECT_EQ(MemHandleSize(back->RunaroundContour()), 12u);
        EXPECT_EQ(back->outlineText.size, 18);
        // A frame just read equals its record, so it must not count as changed.
        EXPECT_FALSE(back->ContentChanged());
        at += frame->GetRecordSize();
    }
    CFrame frame;
    // A negative position is refused with 1 in both directions.
    EXPECT_EQ(frame.WriteToStore(swap.File(), -1), 1);
    EXPECT_EQ(frame.ReadFromStore(swap.File(), -1), 1);
}

TEST_F(FrameTest, RecordsWithImpossibleLengthsAreRefused) {
    CSwapFile swap;
    PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
    ASSERT_EQ(swap.Create(folder), 0);
    CFrame frame;
    ASSERT_EQ(frame.WriteToStore(swap.File(), 0), 0);
    // As a little-endian number this is 0x7FFFFFF0, only 15 below the largest 32-bit value, so
    // adding the rest of the record's size to it would overflow. The reader has to refuse it
    // before using it.
    const uint8_t huge[4] = {0xF0, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(swap.WriteAt(kFrameAttributeBlockSize + 28, 4, huge), 0);
    CFrame back;
    EXPECT_EQ(back.ReadFromStore(swap.File(), 0), host::err::InvalidData);
    // Origin offsets at the ends of the range (found by fuzzing documents).
    for (int32_t at : {32, 36}) {
        // Writes a good record again, so that each pass has just one damaged field.
        ASSERT_EQ(frame.WriteToStore(swap.File(), 0), 0);
        // The smallest 32-bit number, which cannot be negated or moved further down without
        // overflow.
        const uint8_t far[4] = {0x00, 0x00, 0x00, 0x80};
        ASSERT_EQ(swap.WriteAt(kFrameAttributeBlockSize + at, 4, far), 0);
        EXPECT_EQ(back.ReadFromStore(swap.File(), 0), host::err::InvalidData) << at;
    }
    // Cut short: the file ends inside the record.
    ASSERT_EQ(FileSetLength(swap.File(), 100), 0);
    EXPECT_NE(back.ReadFromStore(swap.File(), 0), 0);
}

TEST_F(FrameTest, ReadShiftedMovesEvenALockedFrame) {
    CSwapFile swap;
    PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
    ASSERT_EQ(swap.Create(folder), 0);
    CRectFrame frame;
    frame.SetGeometry(FrameGeometry{100, 100, 20, 20, 0, 0, 1, 1, 0xFF, {}});
    frame.attr.locked = 1;
    ASSERT_EQ(FileSeek(swap.File(), SeekFromStart, 0), 0);
    // Writes at the current file position, hence the seek before it. The stored origin is 100 -
    // 100 = 0, while the frame itself stays at 100.
    frame.WriteShifted(swap.File(), Point{100, 100});
    EXPECT_EQ(frame.attr.geometry.x, 100);
    CRectFrame pasted;
    pasted.ident.frameId = 42;
    ASSERT_EQ(FileSeek(swap.File(), SeekFromStart, 0), 0);
    // Adds the new offset to the stored 0, giving 5 and 7, although the lock is part of the
    // record. The receiver keeps its own id of 42.
    ASSERT_EQ(pasted.ReadShifted(swap.File(), Point{5, 7}), 0);
    EXPECT_EQ(pasted.attr.geometry.x, 5);
    EXPECT_EQ(pasted.attr.geometry.y, 7);
    EXPECT_EQ(pasted.ident.frameId, 42);
}

// Angles only a damaged or hostile record holds: the non-finite ones refuse
// the record and leave the frame as it was; the finite ones are reduced to
// less than a turn, so no later conversion leaves the integer range.
TEST_F(FrameTest, StoredAnglesAreCheckedBeforeUse) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float angle;
        bool read;
        float reduced;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), false, 0},
        {inf, false, 0},
        {-inf, false, 0},
        {1e19f, true, std::fmod(1e19f, 360.0f)},
        {-3.7e19f, true, std::fmod(-3.7e19f, 360.0f)},
        {725, true, 5},
        {-30, true, -30},
    };
    // Origins at the ends of the range are as damaged as such angles.
    for (int32_t x : {INT32_MIN, INT32_MAX, (1 << 30) + 1, -(1 << 30) - 1}) {
        FrameGeometry far{x, 100, 20, 20, 0, 0, 1, 1, 0xFF, {}};
        EXPECT_FALSE(ReduceStoredGeometry(&far)) << x;
        // Puts the same bad value into y, as each coordinate has to be checked by itself.
        std::swap(far.x, far.y);
        EXPECT_FALSE(ReduceStoredGeometry(&far)) << x;
    }
    // -2e9 would still fit a 32-bit integer and is refused all the same, so the limit is tighter
    // than that range.
    for (float length : {std::numeric_limits<float>::quiet_NaN(), 1e30f, -2e9f}) {
        FrameGeometry damaged{100, 100, 20, 20, 0, length, 1, 1, 0xFF, {}};
        EXPECT_FALSE(ReduceStoredGeometry(&damaged)) << length;
    }
    CSwapFile swap;
    PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
    ASSERT_EQ(swap.Create(folder), 0);
    for (const auto& c : cases) {
        CRectFrame stored;
        stored.SetGeometry(FrameGeometry{100, 100, 20, 20, c.angle, 0, 1, 1, 0xFF, {}});
        ASSERT_EQ(stored.WriteToStore(swap.File(), 0), 0);
        // Both ways of reading must check the same things: ReadShifted from the current file
        // position, ReadFromStore from a given one.
        for (bool pasted : {false, true}) {
            CRectFrame frame;
            // These values differ from the stored ones, so a refused read that had already changed
            // part of the frame would show in the comparison with before.
            frame.SetGeometry(FrameGeometry{7, 9, 30, 40, 0, 0, 1, 1, 0xFF, {}});
            const FrameAttributeBlock before = frame.attr;
            int32_t result = 0;
            if (pasted) {
                ASSERT_EQ(FileSeek(swap.File(), SeekFromStart, 0), 0);
                result = frame.ReadShifted(swap.File(), Point{5, 5});
            } else {
                result = frame.ReadFromStore(swap.File(), 0);
            }
            if (!c.read) {
                EXPECT_EQ(result, host::err::InvalidData) << c.angle << " pasted " << pasted;
                EXPECT_EQ(frame.attr, before) << c.angle << " pasted " << pasted;
                continue;
            }
            ASSERT_EQ(result, 0) << c.angle << " pasted " << pasted;
            EXPECT_FLOAT_EQ(frame.attr.geometry.angle, c.reduced) << c.angle;
            frame.Recalc(true);
            const Rect& b = frame.Bounds();
            // The origin is at 100, or at 105 when pasted, and the box is 20 by 20 with a diagonal
            // of about 28. So 100 either way holds for any sound angle and fails only if a
            // conversion went astray.
            EXPECT_LT(std::abs(b.left - 105), 100) << c.angle;
            EXPECT_LT(std::abs(b.bottom - 105), 100) << c.angle;
        }
    }
}

TEST_F(FrameTest, CopyToTakesAttributesAndGroupsButNotIdentity) {
    CFrame* source = Place(kFrameEllipse, Rect{300, 120, 340, 150});
    CFrame* target = Place(kFrameEllipse, Rect{400, 120, 420, 130});
    source->PushGroupId(8);
    source->ident.runaroundMargin = 9;
    const uint16_t targetId = target->ident.frameId;
    source->CopyTo(target);
    EXPECT_EQ(target->attr, source->attr);
    EXPECT_EQ(target->GetGroupId(-1), 8);
    EXPECT_EQ(target->ident.runaroundMargin, 9);
    EXPECT_EQ(target->ident.frameId, targetId);
    // Copying opens a change on the target, so its former state is kept as the previous one.
    EXPECT_TRUE(target->IsChanging());
}

TEST_F(FrameTest, WrapOutlines) {
    CFrame* box = Place(kFrameRect, Rect{300, 120, 340, 150});
    std::vector<Point> list;
    EXPECT_TRUE(box->AddWrapOutline(list, 100));
    // The outline is a list of edges, each given by a start and an end point: four edges make 8
    // points. The default margin of 3 moves the corner from 300, 120 to 297, 117.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0], (Point{297, 117}));
    EXPECT_EQ(list[1], (Point{343, 117}));
    // 93 points plus 8 would be 101, over the limit of 100.
    std::vector<Point> full(93);
    EXPECT_FALSE(box->AddWrapBoxOutline(full, 100));

    CFrame* ellipse = Place(kFrameEllipse, Rect{300, 120, 340, 150});
    ellipse->ident.runaroundMode = 2;
    // An ellipse gives up to 46 points, and 54 + 46 reaches the limit of 100. A refusal must leave
    // the list as it was, with no half-added contour.
    std::vector<Point> none(54);
    EXPECT_FALSE(ellipse->AddWrapShapeOutline(none, 100));
    EXPECT_EQ(none.size(), 54u);
    std::vector<Point> contour;
    EXPECT_TRUE(ellipse->AddWrapOutline(contour, 200));
    EXPECT_GE(contour.size(), 2u);
    EXPECT_LE(contour.size(), 46u);
}

TEST(SampledContour, EveryKthPointAndTheClosingEdge) {
    std::vector<Point> points;
    for (int i = 0; i < 100; ++i)
        points.push_back(Point{i, 0});
    std::vector<Point> list;
    // Points are taken from the last to the first in steps of 5: 99, 94, down to 4. That gives 20
    // samples, and the edge from 4 back to 99 closes the contour.
    ASSERT_TRUE(AppendSampledContour(points, list, 1000));
    ASSERT_EQ(list.size(), 40u);  // 20 edges
    EXPECT_EQ(list[0], (Point{99, 0}));
    EXPECT_EQ(list[1], (Point{94, 0}));
    EXPECT_EQ(list[38], (Point{4, 0}));
    EXPECT_EQ(list[39], (Point{99, 0}));

    // With 22 points the step is 1, so each one is kept and yields an edge of two points, 44 in
    // all.
    std::vector<Point> few(points.begin(), points.begin() + 22);
    std::vector<Point> small;
    ASSERT_TRUE(AppendSampledContour(few, small, 1000));
    EXPECT_EQ(small.size(), 44u);  // one edge per point
    std::vector<Point> tight;
    // Exactly 44 points against a limit of 44 is refused: the list has to stay below the limit.
    EXPECT_FALSE(AppendSampledContour(few, tight, 44));
}

// ---- drawing ----

class FrameDrawingTest : public FrameTest {
protected:
    // Each call paints on a new white image of fixed size and format, so results can be compared
    // with == against each other or against a blank one.
    QImage Render(CFrame* frame) {
        QImage image(900, 330, QImage::Format_RGB32);
        image.fill(Qt::white);
        host::DrawContext dc(image);
        frame->Draw(dc, false);
        return image;
    }
};

TEST_F(FrameDrawingTest, GhostDrawingTwiceLeavesTheImageAsItWas) {
    CFrame* frame = Place(kFrameEllipse, Rect{300, 120, 360, 160});
    frame->attr.fillColor = 4;
    frame->attr.geometry.penWidth = 3;
    frame->Recalc(true);
    frame->SetGhost(true);
    QImage image(900, 330, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A deep copy with its own pixels, which later painting on image cannot reach.
    const QImage before = image.copy();
    host::DrawContext dc(image);
    frame->Draw(dc, false);
    // Shows that the first drawing left a mark; without this the equality below would also hold
    // for a frame that draws nothing. The second drawing must undo the first exactly, pixel by
    // pixel.
    EXPECT_NE(image, before);
    frame->Draw(dc, false);
    EXPECT_EQ(image, before);
}

TEST_F(FrameDrawingTest, AFrameThatIsNotPrintableDrawsOnScreenOnly) {
    CFrame* frame = Place(kFrameRect, Rect{300, 120, 360, 160});
    frame->attr.printable = 0;
    frame->attr.fillColor = 4;
    const QImage blank = [] {
        QImage i(900, 330, QImage::Format_RGB32);
        i.fill(Qt::white);
        return i;
    }();
    EXPECT_NE(Render(frame), blank);
    // This call switches the frame to printing, where one that is not printable leaves the paper
    // untouched.
    frame->SetPrintOffset(1, 0, 0, 0);
    EXPECT_EQ(Render(frame), blank);
}

TEST_F(FrameDrawingTest, ThinBordersAreDoubledOnScreenAboveHalfSize) {
    struct Case {
        int16_t num;
        int16_t den;
        bool printing;
        int width;
    };
    // 51/100 is just above half size and gets the doubled border, while exactly 1/2 does not.
    // Printing stays at one even at full size.
    const Case cases[] = {{1, 2, false, 1}, {51, 100, false, 2}, {1, 1, false, 2}, {1, 1, true, 1}};
    for (const Case& c : cases) {
        doc->CurrPage()->SetZoom(c.num, c.den, 6, true);
        CFrame* frame = Place(kFrameRect, Rect{300, 130, 500, 230});
        // Without a background the pixel next to a thin border stays white, so a dark one there
        // can only be border.
        frame->attr.backColor = kNoBackground;
        frame->Recalc(true);
        if (c.printing)
            frame->SetPrintOffset(1, 0, 0, 0);
        const QImage image = Render(frame);
        const Rect b = frame->Bounds();
        // Halfway down the side, well away from the corners and the horizontal borders.
        const int y = (b.top + b.bottom) / 2;
        // The outer column may carry the dotted screen edge; the second
        // one is border only when the border is two wide.
        const bool second = qGray(image.pixel(b.left + 1, y)) < 128;
        EXPECT_EQ(second, c.width == 2) << c.num << "/" << c.den << (c.printing ? " printing" : "");
        if (c.printing) {
            EXPECT_LT(qGray(image.pixel(b.left, y)), 128);
        }
        // All four passes share one document, so the frame is removed before the next one is
        // placed at the same spot.
        doc->DeleteFrame(frame);
    }
}

}  // namespace
