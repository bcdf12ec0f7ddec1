// The pointer and rotate tools on a shown spread: picking, moving, nudging,
// rotating, deleting and their undo, and the common attributes.
#include "dialogs/modal_dialog.h"
#include "docmodel/frame_table.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/tool_trackers.h"
#include "support/tool_session_fixture.h"
#include "support/view_input.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Lists the selection in the tool's own order. The tests compare whole vectors, so a changed order
// fails them as a missing frame does.
std::vector<CFrame*> Selection(const CSelectTool* tool) {
    std::vector<CFrame*> out;
    for (int32_t i = 0; i < tool->SelectionCount(); ++i)
        out.push_back(tool->SelectedAt(i));
    return out;
}

class StackTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        // Each frame lies 20 further right and 10 further down than the one before. All three
        // share the area from (440, 140) to (500, 200), while the outer corners of the lowest and
        // topmost belong to one frame alone.
        bottom = Place(kFrameRect, Rect{400, 120, 500, 200});
        middle = Place(kFrameRect, Rect{420, 130, 520, 210});
        top = Place(kFrameRect, Rect{440, 140, 540, 220});
        Settle();
    }
    CFrame* bottom = nullptr;
    CFrame* middle = nullptr;
    CFrame* top = nullptr;
};

TEST_F(StackTest, ClickShiftClickAndCtrlClickDownTheStack) {
    const Point p{450, 150};
    Click(p);
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{top}));
    // The second key is Ctrl. Each Ctrl click on the same spot adds the next frame below those
    // already selected. The new frame appears in front of the others in the list, which thus runs
    // from the bottom of the stack to the top and not in the order of the clicks.
    Click(p, Keys{false, true, false});
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{middle, top}));
    Click(p, Keys{false, true, false});
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{bottom, middle, top}));
    // Shift takes the topmost frame out again; a free spot changes nothing.
    Click(p, Keys{true, false, false});
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{bottom, middle}));
    Click(Point{300, 250}, Keys{true, false, false});
    EXPECT_EQ(Pointer()->SelectionCount(), 2);
    // The flag in each frame must agree with the tool's list.
    EXPECT_TRUE(bottom->ident.selected && middle->ident.selected && !top->ident.selected);
}

TEST_F(StackTest, AGroupMemberSelectsTheWholeGroup) {
    // Both spots hit a single frame: (410, 125) is left of the middle one, which starts at 420,
    // and (530, 215) is past its end at (520, 210). The middle frame thus stays out of the group
    // although it lies between the members.
    Click(Point{410, 125});
    Click(Point{530, 215}, Keys{true, false, false});
    doc->Group();
    ASSERT_EQ(doc->CurrPage()->GroupCount(), 1);
    CFrame* group = doc->CurrPage()->GroupAt(0);
    // Clears the selection, so that what follows is the work of a single click on one member.
    Click(Point{300, 250});
    EXPECT_EQ(Pointer()->SelectionCount(), 0);
    Click(Point{410, 125});
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{bottom, top}));
    ASSERT_EQ(Pointer()->GroupCount(), 1);
    EXPECT_EQ(Pointer()->GroupAt(0), group);
}

TEST_F(ToolSessionTest, AMarqueeTouchingAStraightLineSelectsIt) {
    // An upright line has bounds of no width, from 450 to 450. The marquee ends exactly at x =
    // 450, so an overlap test that needs some shared area would miss the line.
    CFrame* line = Place(kFrameLine, Rect{450, 100, 450, 200});
    CFrame* away = Place(kFrameRect, Rect{600, 100, 650, 200});
    Settle();
    const QImage before = Image();
    Drag(Point{380, 90}, {Point{420, 150}, Point{450, 210}});
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{line}));
    EXPECT_FALSE(away->ident.selected);
    // Only the selection marks differ from before: taken off, all is as it was.
    Pointer()->DeselectAll(true);
    view->UpdateNow();
    EXPECT_EQ(DiffBox(Image(), before), "same");
}

TEST_F(ToolSessionTest, SelectAllTakesThreeHundredFrames) {
    for (int i = 0; i < 300; ++i)
        Place(kFrameRect, Rect{300 + i % 20 * 10, 120 + i / 20 * 5, 305 + i % 20 * 10, 123 + i / 20 * 5});
    doc->OnCommand(cmd::SelectAll);
    EXPECT_EQ(Pointer()->SelectionCount(), 300);
}

TEST_F(ToolSessionTest, ArrowKeysNudgeByOnePointAndShiftByTen) {
    CFrame* frame = Place(kFrameRect, Rect{400, 120, 450, 160});
    Click(Point{420, 140});
    struct Case {
        int key;
        bool shift;
        int16_t x, y;
    };
    // The cases build on one another: each expects the place the previous key left, from (400,
    // 120) over (401, 121) to (391, 111).
    const Case cases[] = {{host::vk::Right, false, 401, 120},
                          {host::vk::Down, false, 401, 121},
                          {host::vk::Left, true, 391, 121},
                          {host::vk::Up, true, 391, 111}};
    for (const Case& c : cases) {
        Key(c.key, c.shift);
        EXPECT_EQ(frame->attr.geometry.x, c.x);
        EXPECT_EQ(frame->attr.geometry.y, c.y);
    }
    EXPECT_EQ(UndoText(), "Undo Move Frame");
    // A typed character moves and deletes nothing.
    ToolKeyEvent typed;
    typed.key = 'a';
    doc->DispatchKey(typed);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 1);
}

TEST_F(ToolSessionTest, OutlineAndLiveMovesLeaveTheSurfaceAsARedrawWould) {
    CFrame* frame = Place(kFrameRect, Rect{400, 120, 450, 160});
    Settle();
    Click(Point{420, 140});
    // The same drag runs without a hold and with a long one, to go through both ways of showing a
    // move.
    for (int hold : {0, 1100}) {
        SCOPED_TRACE(hold);
        const int16_t x = frame->attr.geometry.x;
        // Each pass moves the frame by (20, 10). In the second, its left edge is at 420, just
        // under the press point, so a longer first move would make the second drag miss it.
        Drag(Point{420, 140}, {Point{430, 145}, Point{440, 150}}, {}, hold);
        EXPECT_EQ(frame->attr.geometry.x, x + 20);
        EXPECT_TRUE(frame->DrawEnabled());
        EXPECT_FALSE(frame->Ghost());
        EXPECT_EQ(UndoText(), "Undo Move Frame");
        // What the drag left on the surface is kept before Settle, then compared with the picture
        // after it.
        const QImage after = Image();
        Settle();
        EXPECT_EQ(DiffBox(Image(), after), "same");
    }
    UndoCommand();
    // One undo takes back the second drag only: 440 returns to 420, not to 400.
    EXPECT_EQ(frame->attr.geometry.x, 420);
}

TEST_F(ToolSessionTest, SnappingMovesTheSelectionOntoAGuideAtTheEnd) {
    CFrame* frame = Place(kFrameRect, Rect{400, 120, 450, 160});
    // AddGuide takes device coordinates, so the point is converted first.
    Point device{460, 200};
    view->PointToDevice(&device);
    ASSERT_TRUE(doc->CurrPage()->AddGuide(kGuideVertical, device));
    doc->snapToGuides = 1;
    Settle();
    Click(Point{420, 140});
    // The right edge comes within reach of the guide at 460.
    Drag(Point{420, 140}, {Point{425, 140}, Point{428, 140}});
    // The drag alone would bring the right edge from 450 to 458; the snap adds the last 2.
    EXPECT_EQ(frame->attr.geometry.x + frame->attr.geometry.width, 460);
}

TEST_F(ToolSessionTest, ADragPastTheViewEdgeScrollsAndRefreshes) {
    view->resize(300, 200);
    Settle();
    CFrame* frame = Place(kFrameRect, Rect{100, 100, 140, 130});
    Settle();
    Click(Point{120, 110});
    // The tracker is run by hand here, because its Result is wanted afterwards. The second move
    // goes to x = 320, past the view's width of 300, while the first stays inside.
    host::ScriptedInput script;
    script.setKey(host::vk::LButton, true);
    script.setPointer(Global(Point{120, 110}));
    script.move(Global(Point{200, 150}));
    script.move(Global(Point{320, 150}));
    script.release(host::vk::LButton);
    CMoveTracker tracker(Pointer());
    tracker.Track(Point{120, 110});
    EXPECT_EQ(tracker.Result(), kTrackScrolled);
    EXPECT_GT(view->ScrollPosition().x, 0);
    EXPECT_GT(frame->attr.geometry.x, 100);
}

TEST_F(ToolSessionTest, ShiftResizeMakesASquare) {
    CFrame* frame = Place(kFrameRect, Rect{400, 120, 460, 160});
    Settle();
    Click(Point{420, 140});
    Point handle;
    frame->GetHandlePoint(&handle, 3);
    // The uneven move of (20, 4) would turn 60 by 40 into 80 by 44, so the equal sides come from
    // Shift.
    Drag(handle, {Point{handle.x + 10, handle.y + 2}, Point{handle.x + 20, handle.y + 4}},
         Keys{true, false, false});
    EXPECT_EQ(frame->attr.geometry.width, frame->attr.geometry.height);
    EXPECT_EQ(UndoText(), "Undo Resize Frame");
}

TEST_F(ToolSessionTest, ALockedFrameRefusesMoveAndRotation) {
    CFrame* frame = Place(kFrameRect, Rect{400, 120, 450, 160});
    frame->attr.locked = 1;
    Settle();
    Click(Point{420, 140});
    // A locked frame can still be selected; only the cursor and the refused drag show the lock.
    EXPECT_EQ(Pointer()->GetCursor(Point{420, 140}), 4);
    Drag(Point{420, 140}, {Point{440, 150}});
    EXPECT_EQ(frame->attr.geometry.x, 400);

    doc->SelectTool(9, 1);
    // The rotate tool takes over the selected frame. Without this its drag could leave the angle
    // at 0 merely for want of a selection.
    EXPECT_EQ(dynamic_cast<CSelectTool*>(Current())->SelectionCount(), 1);
    Drag(Point{420, 140}, {Point{460, 100}});
    // Counts the beeps of the whole test, so the two refused drags together make exactly one.
    EXPECT_EQ(ui.beeps.size(), 1u);
    EXPECT_EQ(frame->attr.geometry.angle, 0.0f);
}

TEST_F(ToolSessionTest, TheRotateToolTurnsAboutThePressPoint) {
    CFrame* frame = Place(kFrameRect, Rect{400, 120, 460, 160});
    Settle();
    Click(Point{420, 140});
    doc->SelectTool(9, 1);
    // Straight up from the press point: a quarter turn about (400, 160).
    Drag(Point{400, 160}, {Point{400, 140}, Point{400, 100}});
    // Only the size of the turn is checked, since its sign does not matter to this test.
    EXPECT_NEAR(std::fabs(frame->attr.geometry.angle), 90, 0.01);
    EXPECT_EQ(UndoText(), "Undo Rotate Frame");
    RotatedQuad quad;
    frame->GetQuad(&quad, false, false);
    bool cornerKept = false;
    // The press point was the frame's lower left corner and must not move. All corners are
    // searched, so the test does not depend on the order in which the quad lists them.
    for (const Point& p : quad.pt)
        cornerKept = cornerKept || (p.x == 400 && p.y == 160);
    EXPECT_TRUE(cornerKept);
    UndoCommand();
    EXPECT_EQ(frame->attr.geometry.angle, 0.0f);
}

TEST_F(ToolSessionTest, AScrollDragLeavesTheUndoStepAlone) {
    view->resize(300, 200);
    Place(kFrameRect, Rect{100, 100, 140, 130});
    Settle();
    Click(Point{120, 110});
    // Makes an undo step for the drag to leave alone.
    Key(host::vk::Right);
    Drag(Point{150, 150}, {Point{140, 140}, Point{120, 120}}, Keys{false, true, true});
    // Dragging 30 to the left, from 150 to 120, pulls the page along and so scrolls by +30.
    EXPECT_EQ(view->ScrollPosition().x, 30);
    EXPECT_EQ(UndoText(), "Undo Move Frame");
}

// ---- deleting ----

class DeleteTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        // The frames are 40 wide and start 60 apart, so (370, 140) in the tests below falls on
        // frames[1], which spans 360 to 400.
        for (int i = 0; i < 3; ++i)
            frames.push_back(Place(kFrameRect, Rect{300 + i * 60, 120, 340 + i * 60, 160}));
        Settle();
    }
    std::vector<CFrame*> frames;
};

TEST_F(DeleteTest, OneFrameDeletedComesBackAtItsPlaceAndGoesAgain) {
    Click(Point{370, 140});
    Key(host::vk::Delete);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 2);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(UndoText(), "Undo Delete Frame");
    UndoCommand();
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 3);
    // The pointer itself is compared: undo puts the same object back between its neighbours, not a
    // copy at the end.
    EXPECT_EQ(doc->CurrPage()->FrameAt(1), frames[1]);
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{frames[1]}));
    EXPECT_EQ(UndoText(), "Redo Delete Frame");
    // There is one step that flips between undo and redo, so the same command now deletes the
    // frame again.
    UndoCommand();
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 2);
    EXPECT_EQ(doc->CurrPage()->IndexOfFrame(frames[1]), -1);
}

TEST_F(DeleteTest, ADeletedFrameStaysOffItsPageWhenThePageIsEnteredAgain) {
    // Read before the deletion, as the frame is gone for good once the page is entered again and
    // its pointer must not be used then.
    const uint16_t id = frames[1]->ident.frameId;
    Click(Point{370, 140});
    Key(host::vk::Delete);
    doc->GoToPage(1);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 2);
    EXPECT_EQ(doc->CurrPage()->FindFrameById(id), nullptr);
    // Going to a page drops the step: the frame is gone for good.
    EXPECT_EQ(doc->FrameTable()->IndexOfId(id), -1);
    EXPECT_EQ(UndoText(), "Can't Undo");
}

TEST_F(DeleteTest, ADeletedFrameIsNotSavedAndUndoStillWorksAfterTheSave) {
    const uint16_t id = frames[1]->ident.frameId;
    Click(Point{370, 140});
    Key(host::vk::Delete);
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.lbl");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // The saved file stays locked by its document; a copy is read.
    const QString copy = dir.filePath("copy.lbl");
    ASSERT_TRUE(QFile::copy(path, copy));
    auto opened = std::make_unique<CLabelsDoc>();
    // The unique_ptr owns this document, so the document must not delete itself as well.
    opened->autoDelete = false;
    ASSERT_TRUE(opened->OnOpenDocument(copy));
    opened->GoToPage(1);
    EXPECT_EQ(opened->CurrPage()->FrameCount(), 2);
    EXPECT_EQ(opened->FrameTable()->IndexOfId(id), -1);
    opened.reset();
    doc->SelectTool(0, 1);
    UndoCommand();
    // The saved copy holds two frames, but the deleted one is still kept in memory by the undo
    // step.
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 3);
}

TEST_F(DeleteTest, SeveralFramesNeedTheQuestionAndCannotBeUndone) {
    doc->OnCommand(cmd::SelectAll);
    // The answer has to be queued before the key, because the question is asked and answered while
    // the key is handled.
    ui.queueAnswer(host::BoxCancel);
    Key(host::vk::Delete);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text,
              "This will delete several items and\ncannot be undone. Ok to continue ?");
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 3);
    ui.queueAnswer(host::BoxOk);
    Key(host::vk::Delete);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
    EXPECT_EQ(UndoText(), "Can't Undo");
}

// ---- common attributes ----

TEST_F(ToolSessionTest, CommonAttributesAndMaskOfSelections) {
    CFrame* a = Place(kFrameRect, Rect{300, 120, 340, 160});
    CFrame* b = Place(kFrameRect, Rect{360, 120, 400, 160});
    CFrame* c = Place(kFrameEllipse, Rect{420, 120, 470, 170});
    b->attr.lineColor = 4;
    c->attr.fillShade = 50;
    struct Case {
        std::vector<CFrame*> frames;
        int16_t type;
        // The bits missing from the mask, which has a bit set for each attribute the selected
        // frames share. For one frame nothing is missing.
        uint32_t cleared;
        int32_t lineColor;
    };
    const Case cases[] = {
        {{a}, kFrameRect, 0, 15},
        {{a, b}, kFrameRect, common_mask::LineColor, 255},
        {{a, c}, 0, common_mask::Width | common_mask::Height | common_mask::FillShade, 15},
    };
    for (const Case& k : cases) {
        Pointer()->DeselectAll(false);
        for (CFrame* f : k.frames)
            Pointer()->ToggleFrame(f, false);
        FrameAttributeBlock block;
        uint32_t mask = 0;
        EXPECT_EQ(Pointer()->GetCommonAttributes(&block, &mask), k.type);
        EXPECT_EQ(~mask, k.cleared);
        FrameAttributes attributes;
        Pointer()->GetFrameAttributes(&attributes);
        EXPECT_EQ(attributes.lineColor, k.lineColor);
    }
}

TEST_F(ToolSessionTest, EqualFractionalPictureScalesAreCommon) {
    auto* p = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{300, 120, 340, 160}));
    auto* q = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{360, 120, 400, 160}));
    p->placement.scaleX = q->placement.scaleX = 37.5f;
    // Both vertical scales would be 40 without their fractions, so they count as different only if
    // the fractions are compared.
    p->placement.scaleY = 40.25f;
    q->placement.scaleY = 40.5f;
    Pointer()->ToggleFrame(p, false);
    Pointer()->ToggleFrame(q, false);
    FrameAttributeBlock block;
    uint32_t mask = 0;
    Pointer()->GetCommonAttributes(&block, &mask);
    EXPECT_NE(mask & common_mask::PictureScaleX, 0u);
    EXPECT_EQ(mask & common_mask::PictureScaleY, 0u);
}

TEST_F(ToolSessionTest, TheContextMenuFollowsTheSelection) {
    int32_t opened = 0;
    bool align = false;
    // Takes the place of the menu and records what would be opened. It refers to the two locals
    // above, so it must not be called after this test ends.
    doc->contextMenuOpener = [&](int32_t id, bool withAlign, int32_t, int32_t) {
        opened = id;
        align = withAlign;
    };
    struct Case {
        std::vector<int16_t> kinds;
        int32_t menu;
        bool align;
    };
    const Case cases[] = {{{}, kMenuEmptySelection, false},
                          {{kFrameCounter}, kMenuCounter, false},
                          {{kFrameBarcode}, kMenuBarcode, false},
                          {{kFrameRect, kFrameRect}, kMenuSimpleObjects, true},
                          {{kFrameRect, kFrameBarcode}, kMenuSimpleObjects, true}};
    for (const Case& c : cases) {
        Pointer()->DeselectAll(false);
        int i = 0;
        for (int16_t kind : c.kinds) {
            // Frames of earlier cases stay on the page and lie under the new ones. That does no
            // harm, since the selection is made by pointer and not by a click.
            CFrame* f = Place(kind, Rect{300 + 50 * i, 120, 330 + 50 * i, 150});
            ++i;
            Pointer()->ToggleFrame(f, false);
        }
        Pointer()->OnContextMenu(10, 10);
        EXPECT_EQ(opened, c.menu);
        EXPECT_EQ(align, c.align);
    }
}

}  // namespace

namespace {

TEST_F(ToolSessionTest, ADeletedTextBoxIsLinkedIntoItsChainAgainOnUndo) {
    CFrame* first = Place(kFrameText, Rect{300, 120, 360, 160});
    CFrame* second = Place(kFrameText, Rect{400, 120, 460, 160});
    CFrameTable* table = doc->FrameTable();
    // The chain needs a story first: the first box gets one, then the second is linked behind it.
    table->NewStoryForFrame(first, true);
    table->LinkAfter(first->ident.frameId, second);
    const uint16_t a = first->ident.frameId;
    const uint16_t b = second->ident.frameId;
    // Reads the entry afresh at each call, so the checks before and after the deletion see the
    // table as it is then.
    auto entry = [&](uint16_t id) {
        FrameEntry e;
        table->GetEntry(id, &e);
        return e;
    };
    ASSERT_EQ(entry(a).next, b);
    Settle();
    Click(Point{430, 140});
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    Key(host::vk::Delete);
    // An id of 0 means no link. The deleted box is cut out on both sides but keeps its entry, from
    // which undo can link it again.
    EXPECT_EQ(entry(a).next, 0);
    EXPECT_EQ(entry(b).storyId, 0);
    UndoCommand();
    EXPECT_EQ(entry(a).next, b);
    EXPECT_EQ(entry(b).previous, a);
    EXPECT_EQ(entry(b).storyId, entry(a).storyId);
    // The box returns to its old place in the page's order as well as to its chain.
    EXPECT_EQ(doc->CurrPage()->IndexOfFrame(second), 1);
}

TEST_F(ToolSessionTest, ADoubleClickOnOneTextBoxStartsEditingIt) {
    CFrame* box = Place(kFrameText, Rect{300, 120, 360, 160});
    doc->FrameTable()->NewStoryForFrame(box, true);
    Settle();
    Click(Point{330, 140});
    host::ScriptedInput script;
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(330, 140), view->mapToGlobal(QPointF(330, 140)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns only after the view has handled the event, so the result can be checked at
    // once.
    QApplication::sendEvent(view.get(), &event);
    EXPECT_EQ(doc->currentTool, 1);
    EXPECT_EQ(doc->Tool(1)->Frame(), box);
}

// A turned line crossing a text box's bottom edge: its bounds reach over
// spots where neither frame lies.
TEST_F(ToolSessionTest, AClickOnAFreeSpotLeavesNothingSelected) {
    CFrame* box = Place(kFrameText, Rect{300, 120, 500, 200});
    doc->FrameTable()->NewStoryForFrame(box, true);
    // The line's bounds reach from (310, 190) to (490, 210), but at x = 320 the line itself is
    // near y = 191. The spots at y = 200 and 207 are therefore inside the bounds and well off the
    // line.
    CFrame* line = Place(kFrameLine, Rect{310, 190, 490, 210});
    Settle();
    const Point onBox{400, 150};
    struct Case {
        const char* spot;
        Point at;
    };
    const Case cases[] = {
        {"on the box's bottom edge, within the line's bounds", {320, 200}},
        {"below the box, within the line's bounds", {320, 207}},
        {"on the box's right edge", {500, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spot);
        // Makes sure the spot is free by the page's own hit test, or the clicks below would prove
        // nothing.
        ASSERT_EQ(doc->CurrPage()->FrameAtPoint(c.at, 0), nullptr);
        // A drag without further points is a plain click. Selecting the box first shows that the
        // next click really clears a selection.
        zendrel::test::UserDragOnView(*view, onBox, {});
        ASSERT_EQ(Selection(Pointer()), (std::vector<CFrame*>{box}));
        zendrel::test::UserDragOnView(*view, c.at, {});
        EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{}));
        EXPECT_FALSE(line->ident.selected);
        // The user's next move: the box alone, then a double click to type.
        zendrel::test::UserDragOnView(*view, onBox, {});
        std::vector<std::string> opened;
        // Any dialog that comes up is noted by title and closed, so an unexpected one fails the
        // check below and does not block the test.
        SetModalScript([&](QDialog& shown) {
            opened.push_back(shown.windowTitle().toStdString());
            shown.reject();
        });
        {
            Point device = onBox;
            view->PointToDevice(&device);
            host::ScriptedInput script;
            QTest::mouseDClick(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(device.x, device.y));
        }
        // The script refers to opened, which ends with this pass of the loop, so it is taken out
        // first.
        SetModalScript(nullptr);
        EXPECT_EQ(doc->currentTool, 1);
        EXPECT_EQ(opened, std::vector<std::string>{});
        // Back to the pointer with nothing selected, as the next case expects.
        doc->SelectTool(0, 1);
        Pointer()->DeselectAll(true);
    }
}

}  // namespace

namespace {

TEST_F(ToolSessionTest, AlignmentLinesEdgesAndCentresUpOnTheReference) {
    struct Case {
        int32_t horizontal;
        int32_t vertical;
        bool toAnchor;
        std::vector<int16_t> xs;
        std::vector<int16_t> ys;
    };
    // Frames 40 x 20 at (300, 150), (360, 120), (420, 180); the anchor is the first selected.
    const Case cases[] = {
        {1, 0, false, {300, 300, 300}, {150, 120, 180}},
        {3, 1, false, {300, 300, 300}, {120, 120, 120}},
        {2, 2, true, {300, 300, 300}, {150, 150, 150}},
    };
    for (const Case& c : cases) {
        std::vector<CFrame*> frames = {Place(kFrameRect, Rect{300, 150, 340, 170}),
                                       Place(kFrameRect, Rect{360, 120, 400, 140}),
                                       Place(kFrameRect, Rect{420, 180, 460, 200})};
        Pointer()->DeselectAll(false);
        for (CFrame* f : frames)
            Pointer()->ToggleFrame(f, false);
        Pointer()->AlignFrames(c.horizontal, c.vertical, c.toAnchor);
        std::vector<int16_t> xs, ys;
        for (CFrame* f : frames) {
            xs.push_back(f->attr.geometry.x);
            ys.push_back(f->attr.geometry.y);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(ys, c.ys);
        EXPECT_EQ(UndoText(), "Undo Move Frame");
        // Deleted frames leave the selection: nothing points at them.
        for (CFrame* f : frames)
            doc->DeleteFrame(f);
        EXPECT_EQ(Pointer()->SelectionCount(), 0);
    }
}

TEST_F(ToolSessionTest, APressOnAGuideHeldStillDragsTheGuide) {
    Point device{460, 200};
    view->PointToDevice(&device);
    ASSERT_TRUE(doc->CurrPage()->AddGuide(kGuideVertical, device));
    Settle();
    EXPECT_TRUE(Drag(Point{461, 200}, {Point{480, 200}}, {}, 40));
    int32_t slot = 0, guide = 0;
    // The press is one unit beside the guide and the drag goes on by 19, so the guide may end at
    // 479 or 480. Looking near the point accepts both, while the old place at 460 is too far off
    // to match.
    EXPECT_FALSE(doc->CurrPage()->FindGuideNear(Point{460, 200}, &slot, &guide, 0, 3));
    EXPECT_TRUE(doc->CurrPage()->FindGuideNear(Point{480, 200}, &slot, &guide, 0, 3));
}

TEST_F(ToolSessionTest, TheRotateToolAndThePointerHandTheSelectionOn) {
    CFrame* a = Place(kFrameRect, Rect{300, 120, 340, 160});
    CFrame* b = Place(kFrameRect, Rect{360, 120, 400, 160});
    Settle();
    doc->OnCommand(cmd::SelectAll);
    doc->SelectTool(9, 1);
    auto* rotate = dynamic_cast<CSelectTool*>(Current());
    EXPECT_EQ(Selection(rotate), (std::vector<CFrame*>{a, b}));
    // Taken after the tool change, so the rotate tool's own marks are in both pictures.
    const QImage before = Image();
    // A turn drawn and taken back to the press direction leaves no trace.
    Drag(Point{350, 170}, {Point{380, 140}, Point{390, 170}});
    // From the press at (350, 170) the drag first points up at 45 degrees, then straight right
    // again, which is a turn of 0.
    EXPECT_EQ(a->attr.geometry.angle, 0.0f);
    EXPECT_EQ(DiffBox(Image(), before), "same");
    doc->SelectTool(0, 1);
    EXPECT_EQ(Selection(Pointer()), (std::vector<CFrame*>{a, b}));
}

}  // namespace

namespace {

TEST_F(ToolSessionTest, AlignedFramesFollowTheirAnchorWhenTheLinksAreUpdated) {
    CFrame* anchor = Place(kFrameRect, Rect{300, 150, 340, 170});
    CFrame* other = Place(kFrameRect, Rect{360, 120, 400, 140});
    Pointer()->ToggleFrame(anchor, false);
    Pointer()->ToggleFrame(other, false);
    Pointer()->AlignFrames(1, 0, true);
    ASSERT_EQ(other->attr.geometry.x, 300);
    // Right after aligning nothing has to move, and the call reports that with false.
    EXPECT_FALSE(doc->CurrPage()->UpdateAlignLinks());
    anchor->Offset(Point{25, 0}, 0, false);
    anchor->Recalc(true);
    EXPECT_TRUE(doc->CurrPage()->UpdateAlignLinks());
    // The anchor's shift of 25 is passed on, 300 + 25 = 325. The y stays at 120, because the
    // frames were aligned horizontally only.
    EXPECT_EQ(other->attr.geometry.x, 325);
    EXPECT_EQ(other->attr.geometry.y, 120);
}

}  // namespace
