// The label menu's update rules as the running application asks for them,
// on five kinds of selection, and its commands sent as a menu sends them.
#include "support/app_fixture.h"

#include "dialogs/command_objects.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/menu_resources.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "support/label_doc_fixture.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <array>

namespace {

// Checks how the label menu's commands are enabled, ticked and worded for a given document state,
// by asking host::QueryCommand and by sending commands through host::SendCommand. A test starts
// the application, creates a label through the NewLabel command and places the frames it needs;
// Arrange then brings the document into one of the five states named here. The enumerator values
// double as column indexes in the rule table, and FixtureCount sizes its rows, so the order here
// and the order of the columns must change together. State that no command sets is written
// straight into the document's text and frame mirrors.
enum Fixture { Line, Barcode, Notes, Editing, Empty, FixtureCount };

// The document and frame pointers start out null, so a test has to call Start, then
// NewLabelDocument, then place its frames before it may call Arrange.
class CommandTableTest : public AppFixture {
protected:
    // Goes through the real command and then reads the document back from the active sub-window.
    // The result is null when no sub-window is active, its widget is not a CChildFrame, or that
    // frame has no label view, which is why the callers assert on it.
    CLabelsDoc* NewLabelDocument() {
        host::SendCommand(cmd::NewLabel);
        QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
        auto* frame = sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
        return frame && frame->LabelView() ? frame->LabelView()->GetDocument() : nullptr;
    }
    CSelectTool* Pointer() const { return dynamic_cast<CSelectTool*>(doc->Tool(0)); }

    // Sets up one column of the rule table. The frame belonging to the requested state must
    // already be placed: the second test places just the notes frame and so arranges nothing but
    // Notes and Empty.
    void Arrange(Fixture fixture) {
        // The pointer tool is made current and its selection cleared first, because
        // SelectFrameOrGroup adds to what is selected. Without this the line frame would still be
        // selected when the barcode is arranged.
        doc->SelectTool(0, 0);
        Pointer()->DeselectAll(false);
        switch (fixture) {
        case Line: Pointer()->SelectFrameOrGroup(line, false); break;
        case Barcode: Pointer()->SelectFrameOrGroup(barcode, false); break;
        case Notes: Pointer()->SelectFrameOrGroup(notes, false); break;
        // Here the pointer's selection stays empty while the text tool has the box open. That is
        // why Delete is expected grey in this column but Left enabled.
        case Editing: {
            doc->SelectTool(kTextToolId, 0);
            dynamic_cast<CTextTool*>(doc->Tool(kTextToolId))->BeginEditing(box, true);
            break;
        }
        // Empty ends up here: the pointer is current and nothing is selected.
        default: break;
        }
    }

    CLabelsDoc* doc = nullptr;
    CFrame* line = nullptr;
    CFrame* barcode = nullptr;
    CFrame* notes = nullptr;
    CFrame* box = nullptr;
};

TEST_F(CommandTableTest, RulesFollowTheSelectionAndTheTool) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    doc = NewLabelDocument();
    ASSERT_NE(doc, nullptr);
    line = zendrel::test::PlaceFrame(*doc, kFrameLine, Rect{300, 120, 360, 121});
    barcode = zendrel::test::PlaceFrame(*doc, kFrameBarcode, Rect{300, 130, 400, 160});
    notes = zendrel::test::PlaceFrame(*doc, kFrameNotes, Rect{300, 170, 400, 190});
    box = zendrel::test::PlaceFrame(*doc, kFrameText, Rect{420, 130, 500, 190});
    ASSERT_TRUE(line && barcode && notes && box);
    // Arrange opens this box for editing later, so it gets a story now. The order matters: the
    // story number comes from NewStoryForFrame, LoadEntry needs that number, and the reflow
    // follows once the story is loaded.
    const uint16_t story = doc->FrameTable()->NewStoryForFrame(box, true);
    doc->StoryTable()->LoadEntry(story, kEntryHeld);
    doc->FrameTable()->ReflowFrame(box->ident.frameId);

    struct Row {
        int id;
        const char* name;
        std::array<bool, FixtureCount> enabled;  // line, barcode, notes, editing, empty
    };
    // Read a row across the fixtures: Frame Info is off for a line, on for a barcode and for
    // notes, and off while editing and with nothing selected. Border colour is on with nothing
    // selected but off while editing. A row using ".first" tests the first command of a range and
    // stands for the rest.
    const Row rows[] = {
        {cmd::ObjectInfo, "Object Info", {true, true, true, false, false}},
        {cmd::FrameInfo, "Frame Info", {false, true, true, false, false}},
        {cmd::FillInfo, "Fill Info", {true, true, true, false, false}},
        {cmd::TextRunaround, "Text Runaround", {true, true, true, false, false}},
        {cmd::Delete, "Delete", {true, true, true, false, false}},
        {cmd::MakeBarcode, "Make Object a Barcode", {false, true, false, false, false}},
        {cmd::Copy, "Copy", {true, true, true, false, false}},
        {cmd::Caps, "All Caps", {false, false, true, true, false}},
        {cmd::Superscript, "Superscript", {false, false, true, true, false}},
        {cmd::Sizes.first, "size 8", {false, true, true, true, false}},
        {cmd::Bold, "Bold", {false, true, true, true, false}},
        {cmd::TextColors.first, "text colour", {false, true, true, true, false}},
        {cmd::LineColors.first, "border colour", {true, true, true, false, true}},
        {cmd::AlignLeft, "Left", {false, false, false, true, false}},
        {cmd::Spacings.first, "Single", {false, false, false, true, false}},
        {cmd::TextFields.first, "text field", {false, false, false, true, false}},
        {cmd::GraphicFields.first, "graphic field", {true, true, true, false, true}},
        {cmd::ImportGraphics, "Import Graphics", {true, true, true, true, true}},
        {cmd::ExportText, "Export Database", {false, false, false, false, false}},
        {cmd::ToolButtons.first, "Pointer", {true, true, true, true, true}},
    };
    // The fixture is the outer loop, so the document is arranged once per column and all rows are
    // asked in that one state.
    for (int f = 0; f < FixtureCount; ++f) {
        Arrange(Fixture(f));
        for (const Row& row : rows)
            EXPECT_EQ(host::QueryCommand(row.id).enabled, row.enabled[size_t(f)])
                << row.name << " in fixture " << f;
    }
    // The palette shows the current tool pressed, and only it.
    for (int16_t tool : {4, 0}) {
        // Palette commands are numbered by tool, so the offset from the first id is the tool
        // number. With tool 4 current, first + 4 must report 1 and the other buttons 0. Ending
        // with 0 leaves the pointer current.
        doc->SelectTool(tool, 0);
        for (int id = cmd::ToolButtons.first; id <= cmd::ToolButtons.last; ++id)
            EXPECT_EQ(host::QueryCommand(id).check, id - cmd::ToolButtons.first == tool ? 1 : 0) << id;
    }
}

TEST_F(CommandTableTest, SizesChecksAndTextsFollowTheMirror) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    doc = NewLabelDocument();
    ASSERT_NE(doc, nullptr);
    notes = zendrel::test::PlaceFrame(*doc, kFrameNotes, Rect{300, 170, 400, 190});
    Arrange(Empty);

    EXPECT_EQ(host::QueryCommand(cmd::Undo).text, QStringLiteral("Can't Undo\tCtrl+Z"));
    EXPECT_FALSE(host::QueryCommand(cmd::Undo).enabled);
    // A grey item's key does nothing.
    EXPECT_FALSE(host::SendCommand(cmd::Delete));
    // The notes frame is the one frame on the page, so a count of 1 shows that the refused Delete
    // removed nothing.
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 1);

    Arrange(Notes);
    ASSERT_TRUE(host::SendCommand(cmd::Sizes.last));  // "72"
    EXPECT_EQ(doc->PublishedTextAttributes().size, 72);
    EXPECT_EQ(host::QueryCommand(cmd::Sizes.last).check, 1);
    // Offset 11 in the size list is 26, while offset 0 is 8 as in the rule table. Inserting a size
    // before it would shift this offset.
    ASSERT_TRUE(host::SendCommand(cmd::Sizes.first + 11));  // "26"
    EXPECT_EQ(doc->PublishedTextAttributes().size, 26);
    EXPECT_EQ(host::QueryCommand(cmd::Sizes.first + 11).check, 1);
    EXPECT_EQ(host::QueryCommand(cmd::OtherSize).check, 0);
    // Writing the mirror changes the size without sending a command. No list item stands for 30,
    // so the tick moves from "26" to the "other size" item.
    doc->TextMirror().size = 30;
    EXPECT_EQ(host::QueryCommand(cmd::OtherSize).check, 1);
    EXPECT_EQ(host::QueryCommand(cmd::Sizes.first + 11).check, 0);

    // From 398 one step up arrives at 400, the upper limit. There the item greys, and sending it
    // again returns false.
    doc->TextMirror().size = 398;
    ASSERT_TRUE(host::SendCommand(cmd::Larger));
    EXPECT_EQ(doc->PublishedTextAttributes().size, 400);
    EXPECT_FALSE(host::QueryCommand(cmd::Larger).enabled);
    EXPECT_FALSE(host::SendCommand(cmd::Larger));
    // The lower limit works the same way: 7 steps down to 6, and Smaller is then grey.
    doc->TextMirror().size = 7;
    ASSERT_TRUE(host::SendCommand(cmd::Smaller));
    EXPECT_EQ(doc->PublishedTextAttributes().size, 6);
    EXPECT_FALSE(host::QueryCommand(cmd::Smaller).enabled);
    // An unset size does not count as being at the lower limit, so Smaller stays available.
    doc->TextMirror().size = kUnsetValue;
    EXPECT_TRUE(host::QueryCommand(cmd::Smaller).enabled);

    // The size box hands its choice over through the main frame, as its toolbar routes it.
    auto chosen = std::make_unique<CFontChoosen>();
    // 500 lies above the limit, and the size that reaches the document is expected to be 400.
    chosen->size = 500;
    // The main frame takes ownership of the object, and it has to be in place before the command
    // is routed, since the command carries no size itself.
    app->MainFrame()->SetCommandObject(std::move(chosen));
    ASSERT_TRUE(host::RouteCommand(cmd::SizeBox));
    EXPECT_EQ(doc->PublishedTextAttributes().size, 400);

    // The colour lists check the mirror's colour.
    doc->FrameMirror().fillColor = 5;
    // A colour's index is its offset in the list, so fill colour 5 ticks first + 5 and leaves
    // first + 4 unticked.
    EXPECT_EQ(host::QueryCommand(cmd::FillColors.first + 5).check, 1);
    EXPECT_EQ(host::QueryCommand(cmd::FillColors.first + 4).check, 0);
    // "4 pt" is checked for 4-point lines, "Other Width..." for 5.
    doc->FrameMirror().lineWidth = 4;
    EXPECT_EQ(host::QueryCommand(cmd::Width4).check, 1);
    EXPECT_EQ(host::QueryCommand(cmd::OtherWidth).check, 0);
    doc->FrameMirror().lineWidth = 5;
    EXPECT_EQ(host::QueryCommand(cmd::Width4).check, 0);
    EXPECT_EQ(host::QueryCommand(cmd::OtherWidth).check, 1);
}

TEST_F(CommandTableTest, PopupsFollowTheRuleOfTheirFirstItem) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    doc = NewLabelDocument();
    ASSERT_NE(doc, nullptr);
    // The popup item of the submenu whose first item has the command.
    auto popupOf = [this](int first) -> QAction* {
        std::vector<QMenu*> pending = app->MainFrame()->MenuBarPopups(menus::kLabelMenu);
        while (!pending.empty()) {
            QMenu* m = pending.back();
            pending.pop_back();
            for (QAction* a : m->actions()) {
                QMenu* sub = a->menu();
                if (!sub)
                    continue;
                // Items without a command id are passed over, and the search stops at the first
                // one that has an id. A submenu holding the command further down therefore does
                // not match.
                for (QAction* item : sub->actions())
                    if (int id = host::CommandId(item)) {
                        if (id == first) {
                            // Signals the parent menu as if it were about to open, so that the
                            // popup's enabled state is current when the caller reads it.
                            emit m->aboutToShow();
                            return a;
                        }
                        break;
                    }
                pending.push_back(sub);
            }
        }
        return nullptr;
    };
    QAction* exportPopup = popupOf(cmd::ExportText);
    ASSERT_NE(exportPopup, nullptr);
    EXPECT_FALSE(exportPopup->isEnabled());
    QAction* lineShades = popupOf(cmd::LineShades.first);
    ASSERT_NE(lineShades, nullptr);
    EXPECT_TRUE(lineShades->isEnabled());
    // Alignment is no list: its submenu stays as it is while its items grey.
    QAction* alignment = popupOf(cmd::AlignLeft);
    ASSERT_NE(alignment, nullptr);
    EXPECT_TRUE(alignment->isEnabled());
    EXPECT_FALSE(host::QueryCommand(cmd::AlignLeft).enabled);

    doc->SelectTool(kTextToolId, 0);
    // Called for its side effect: the search signals the parent menu again, which refreshes the
    // action already held in lineShades. Without it the next check would read the state from
    // before the tool change.
    popupOf(cmd::LineShades.first);
    EXPECT_FALSE(lineShades->isEnabled());
    // Its items stay enabled: only the popup follows the tool.
    EXPECT_TRUE(host::QueryCommand(cmd::LineShades.first).enabled);
    doc->SelectTool(0, 0);
}

}  // namespace
