// The document's drawing tools: what each answers and what its drag makes.
#include "docmodel/barcode_spec.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/label_prefs.h"
#include "editor/shape_tools.h"
#include "editor/text_tool.h"
#include "editor/view_tools.h"
#include "support/tool_session_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <typeinfo>

namespace {

// Exercises the label document's drawing tools with simulated clicks and drags, then inspects the
// page, the pointer's selection and the undo text. A test selects a tool by number, and Drag or
// Click sends the mouse input to whichever tool is current. Most creating tools hand over to the
// pointer afterwards, while the text box tool hands its frame to the text tool. The tests rely on
// this handover, so a tool is selected again before its next use unless Ctrl kept it current.
TEST_F(ToolSessionTest, TheDocumentBuildsEveryToolWithItsIdAndCursor) {
    struct Case {
        int index;
        int16_t id;
        int16_t kind;  // -1: not fixed
        int16_t cursor;
    };
    // The index in the document and the id a tool reports are not always equal: index 5 answers id
    // 4, as index 4 does. A cursor of -1 means the cursor is not checked.
    const Case cases[] = {
        {0, 0, 0, 0},    {1, 1, 0, -1},    {2, 2, 5, 10},    {3, 3, 0, 0},     {4, 4, 1, 10},
        {5, 4, 2, 10},   {6, 6, 3, 10},    {7, 7, 4, 10},    {8, 8, 6, 10},    {9, 9, 0, 18},
        {10, 10, 0, 8},  {11, 11, 0, 0},   {12, 12, 11, 15}, {13, 13, 12, 14}, {14, 14, 13, 20},
        {15, 15, 7, 19}, {16, 16, 14, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CDrawTool* tool = doc->Tool(c.index);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetToolId(), c.id);
        EXPECT_EQ(tool->GetFrameKind(), c.kind);
        if (c.cursor >= 0) {
            EXPECT_EQ(tool->GetCursor(Point{5, 5}), c.cursor);
        }
    }
    // The table ends at 16; indexes beyond it give null rather than a tool.
    EXPECT_EQ(doc->Tool(17), nullptr);
    EXPECT_EQ(doc->Tool(18), nullptr);
}

TEST_F(ToolSessionTest, EachShapeToolDrawsItsFrameWithItsDefaultsAndHandsOverToThePointer) {
    struct Case {
        int tool;
        int16_t kind;
        int16_t penWidth;
        uint8_t sides;
    };
    const Case cases[] = {{4, kFrameRect, 2, 0xFF},
                          {5, kFrameRoundRect, 2, 0xFF},
                          {6, kFrameEllipse, 2, 0xFF},
                          {8, kFrameArc, 2, 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        doc->SelectTool(int16_t(c.tool), 1);
        // New frames are appended, so the count before the drag is also the index of the frame it
        // creates.
        const int16_t before = doc->CurrPage()->FrameCount();
        EXPECT_TRUE(Drag(Point{400, 120}, {Point{430, 140}, Point{460, 170}}));
        ASSERT_EQ(doc->CurrPage()->FrameCount(), before + 1);
        CFrame* frame = doc->CurrPage()->FrameAt(before);
        EXPECT_EQ(frame->GetType(), c.kind);
        EXPECT_EQ(frame->attr.geometry.penWidth, c.penWidth);
        EXPECT_EQ(frame->attr.geometry.flags, c.sides);
        // The size comes from the start and end of the drag, 460 - 400 = 60 and 170 - 120 = 50;
        // the point in between has no influence.
        EXPECT_EQ(frame->attr.geometry.width, 60);
        EXPECT_EQ(frame->attr.geometry.height, 50);
        EXPECT_EQ(frame->attr.lineColor, 15);
        // Without Ctrl the pointer is current with the new frame selected.
        EXPECT_EQ(doc->currentTool, 0);
        ASSERT_EQ(Pointer()->SelectionCount(), 1);
        EXPECT_EQ(Pointer()->SelectedAt(0), frame);
    }
}

TEST_F(ToolSessionTest, AClickMakesNothingAndCtrlKeepsTheTool) {
    doc->SelectTool(4, 1);
    // Without movement there is no frame, and the tool stays current even though Ctrl is not held.
    EXPECT_FALSE(Click(Point{400, 120}));
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
    EXPECT_EQ(doc->currentTool, 4);

    // The second key is Ctrl and the first is Shift. Holding Ctrl keeps tool 4 current after a
    // frame has been made.
    EXPECT_TRUE(Drag(Point{400, 120}, {Point{450, 160}}, Keys{false, true, false}));
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 1);
    EXPECT_EQ(doc->currentTool, 4);
}

TEST_F(ToolSessionTest, ShiftGivesSquaresAndStraightLines) {
    doc->SelectTool(6, 1);
    // The drag covers 60 by 20, and Shift makes the shorter side follow the longer one, giving 60
    // by 60.
    Drag(Point{400, 120}, {Point{460, 140}}, Keys{true, true, false});
    const FrameGeometry& ellipse = doc->CurrPage()->FrameAt(0)->attr.geometry;
    EXPECT_EQ(ellipse.width, 60);
    EXPECT_EQ(ellipse.height, 60);

    struct Case {
        Point to;
        double angle;
    };
    // Nearly flat, nearly upright and nearly diagonal drags.
    const Case lines[] = {{{480, 125}, 0}, {{405, 60}, 90}, {{440, 82}, 45}};
    doc->SelectTool(7, 1);
    for (const Case& c : lines) {
        SCOPED_TRACE(c.angle);
        const int16_t before = doc->CurrPage()->FrameCount();
        Drag(Point{400, 120}, {c.to}, Keys{true, true, false});
        ASSERT_EQ(doc->CurrPage()->FrameCount(), before + 1);
        const CFrame* line = doc->CurrPage()->FrameAt(before);
        EXPECT_EQ(line->GetType(), kFrameLine);
        // A line looks the same from either end, so angles are compared modulo 180. Adding 360
        // first keeps negative angles positive: -90 becomes 270 and then 90.
        EXPECT_NEAR(std::fmod(line->attr.geometry.angle + 360.0, 180.0), std::fmod(c.angle, 180.0), 0.5);
    }
}

TEST_F(ToolSessionTest, PlaceToolsPutTheObjectAtTheClick) {
    for (int tool : {12, 13, 14}) {
        SCOPED_TRACE(tool);
        // Selected anew for each tool, because placing an object makes the pointer current again.
        doc->SelectTool(int16_t(tool), 1);
        const int16_t before = doc->CurrPage()->FrameCount();
        EXPECT_TRUE(Click(Point{350, 150}));
        ASSERT_EQ(doc->CurrPage()->FrameCount(), before + 1);
        const CFrame* frame = doc->CurrPage()->FrameAt(before);
        EXPECT_EQ(frame->GetType(), doc->Tool(tool)->GetFrameKind());
        EXPECT_EQ(frame->attr.geometry.x, 350);
        EXPECT_EQ(frame->attr.geometry.y, 150);
        EXPECT_EQ(doc->currentTool, 0);
    }
}

TEST_F(ToolSessionTest, TheTextBoxToolHandsItsFrameToTheTextTool) {
    doc->SelectTool(2, 1);
    EXPECT_TRUE(Drag(Point{400, 120}, {Point{500, 170}}));
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
    CFrame* box = doc->CurrPage()->FrameAt(0);
    EXPECT_EQ(box->GetType(), kFrameText);
    EXPECT_EQ(doc->currentTool, kTextToolId);
    // The text tool must hold the very frame just drawn, ready for editing.
    EXPECT_EQ(doc->Tool(kTextToolId)->Frame(), box);
    // Leaves the box before the fixture is torn down, as it is still being edited at this point.
    dynamic_cast<CTextTool*>(doc->Tool(kTextToolId))->EndEditing(false);
}

TEST_F(ToolSessionTest, NewFrameUndoTextsAndUndo) {
    EXPECT_EQ(UndoText(), "Can't Undo");
    doc->SelectTool(4, 1);
    Drag(Point{400, 120}, {Point{450, 160}});
    EXPECT_EQ(UndoText(), "Undo New Frame");
    UndoCommand();
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
    EXPECT_EQ(Pointer()->SelectionCount(), 0);
    // Undoing a new frame offers no redo, unlike a changed frame, whose undo turns into "Redo
    // Change Frame".
    EXPECT_EQ(UndoText(), "Can't Undo");
}

// A frame added to the selection after the new frame stays when the new
// frame's creation is undone.
TEST_F(ToolSessionTest, UndoNewFrameDeletesOnlyTheNewFrame) {
    CFrame* other = Place(kFrameRect, Rect{300, 200, 340, 240});
    doc->SelectTool(4, 1);
    Drag(Point{400, 120}, {Point{450, 160}});
    ASSERT_EQ(doc->currentTool, 0);
    // The point lies inside the other rectangle, which spans 300 to 340 and 200 to 240, and Shift
    // adds it to the new frame's selection.
    Click(Point{320, 220}, Keys{true, false, false});
    ASSERT_EQ(Pointer()->SelectionCount(), 2);
    UndoCommand();
    // The undo must not stop to ask or warn, even though a second frame is selected.
    EXPECT_TRUE(ui.boxes.empty());
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
    EXPECT_EQ(doc->CurrPage()->FrameAt(0), other);
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    EXPECT_EQ(Pointer()->SelectedAt(0), other);
}

TEST_F(ToolSessionTest, ChangeFrameUndoesAndRedoes) {
    CFrame* frame = Place(kFrameRect, Rect{400, 120, 450, 160});
    Click(Point{420, 140});
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    Pointer()->SetColor(3, kTargetLine);
    EXPECT_EQ(frame->attr.lineColor, 3);
    EXPECT_EQ(UndoText(), "Undo Change Frame");
    UndoCommand();
    EXPECT_EQ(frame->attr.lineColor, 15);
    EXPECT_EQ(UndoText(), "Redo Change Frame");
    // The same command undoes and redoes in turn: the colour goes from 15 to 3, back to 15 and to
    // 3 again.
    UndoCommand();
    EXPECT_EQ(frame->attr.lineColor, 3);
}

}  // namespace

namespace {

TEST_F(ToolSessionTest, TheFieldToolPlacesMostFieldsAndDragsNotesToSize) {
    struct Case {
        int16_t field;
        int16_t kind;
        bool dragged;
    };
    const Case cases[] = {{3, kFrameField, false}, {25, kFrameNotes, true}, {18, kFrameFieldPicture, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        doc->SelectTool(16, 1);
        // The field is set on the current tool's defaults, so it must follow SelectTool. The kind
        // the tool reports then depends on it: field 3 gives a plain field, 25 notes and 18 a
        // picture.
        Current()->Defaults().fieldId = c.field;
        EXPECT_EQ(Current()->GetFrameKind(), c.kind);
        const int16_t before = doc->CurrPage()->FrameCount();
        // A click places a self-sizing field; the dragged kinds need a drag.
        Click(Point{350, 150});
        // A click alone adds a frame for field 3 and nothing for the two dragged kinds, which need
        // the drag below.
        EXPECT_EQ(doc->CurrPage()->FrameCount(), before + (c.dragged ? 0 : 1));
        if (c.dragged) {
            Drag(Point{350, 150}, {Point{420, 200}});
            ASSERT_EQ(doc->CurrPage()->FrameCount(), before + 1);
            EXPECT_EQ(doc->CurrPage()->FrameAt(before)->attr.geometry.width, 70);
        }
        EXPECT_EQ(doc->CurrPage()->FrameAt(before)->GetType(), c.kind);
    }
}

TEST_F(ToolSessionTest, AddressBlocksFollowThePrintBarcodeChoice) {
    for (int32_t print : {1, 0}) {
        // The choice is the last of the flag words, and the new block copies it into its
        // barcodeFlag.
        QuickAddressDefaults().words[kLabelPrefFlagsWords - 1] = print;
        doc->SelectTool(14, 1);
        const int16_t before = doc->CurrPage()->FrameCount();
        // Gives x = 390 for the first round and 350 for the second, so the two blocks start at
        // different places.
        Click(Point{350 + 40 * print, 150});
        ASSERT_EQ(doc->CurrPage()->FrameCount(), before + 1);
        EXPECT_EQ(doc->CurrPage()->FrameAt(before)->ident.barcodeFlag, print);
    }
    // These defaults are not part of the test's document, so the value is put back to 1 for the
    // tests that follow.
    QuickAddressDefaults().words[kLabelPrefFlagsWords - 1] = 1;
}

}  // namespace

namespace {

TEST_F(ToolSessionTest, UndoingANewTextBoxWhileItIsEditedLetsTheTextToolGo) {
    doc->SelectTool(2, 1);
    Drag(Point{400, 120}, {Point{500, 170}});
    ASSERT_EQ(doc->currentTool, kTextToolId);
    ASSERT_NE(doc->Tool(kTextToolId)->Frame(), nullptr);
    EXPECT_EQ(UndoText(), "Undo New Frame");
    UndoCommand();
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 0);
    // The undo removes the frame while the text tool is editing it. The tool has to give up its
    // pointer, or it would go on working with a frame that is no longer on the page.
    EXPECT_EQ(doc->Tool(kTextToolId)->Frame(), nullptr);
    EXPECT_EQ(UndoText(), "Can't Undo");
}

}  // namespace
