// The label view's context menus: chosen by the selection, the Align Object
// item with several frames, every item harmless without its precondition,
// and the text tool's menu brought up to date before it opens.
#include "editor/command_ids.h"
#include "support/tool_session_fixture.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/picture_open_dialog.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/menu_resources.h"
#include "editor/text_tool.h"
#include "host/command_target.h"

#include <QAction>
#include <QDialog>
#include <QMenu>

#include <vector>

namespace {

// Checks which context menu the pointer and text tools ask for and what the document puts into it.
// The document's contextMenuOpener is replaced by a recorder, so OnContextMenu leaves its menu
// number and align flag in two members instead of showing a popup. The tests then fetch the same
// menu with ContextMenu and look through its actions, or run its commands with RunContextCommand.
// A selection must be made before OnContextMenu is called, since the choice of menu depends on it.
class ContextMenuTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        // Set after the base SetUp, because the document exists only from then on. The lambda
        // captures this and writes to the fixture's members.
        doc->contextMenuOpener = [this](int32_t id, bool withAlign, int32_t, int32_t) {
            opened = id;
            aligned = withAlign;
        };
    }
    void TearDown() override {
        // Removes the dialog script before the rest is torn down, so that a script set by one test
        // does not answer dialogs in a later one.
        SetModalScript(nullptr);
        ToolSessionTest::TearDown();
    }
    // Replaces the selection with the given frames, adding them one by one after clearing. An
    // empty list leaves the pointer current with nothing selected.
    void Select(std::initializer_list<CFrame*> frames) {
        doc->SelectTool(0, 0);
        Pointer()->DeselectAll(false);
        for (CFrame* f : frames)
            Pointer()->SelectFrameOrGroup(f, false);
    }
    // Flattens the menu depth first, in display order. A submenu contributes its items but not
    // itself, and actions without a command id, such as separators, are left out.
    static std::vector<int> Commands(QMenu* menu) {
        std::vector<int> out;
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                const std::vector<int> sub = Commands(a->menu());
                out.insert(out.end(), sub.begin(), sub.end());
            } else if (int id = host::CommandId(a)) {
                out.push_back(id);
            }
        }
        return out;
    }
    // Searches submenus too and returns the first match, or null when the command is not in the
    // menu.
    static QAction* Item(QMenu* menu, int id) {
        for (QAction* a : menu->actions()) {
            if (host::CommandId(a) == id)
                return a;
            if (a->menu())
                if (QAction* found = Item(a->menu(), id))
                    return found;
        }
        return nullptr;
    }
    // Both members keep the values of the last OnContextMenu call; nothing resets them between
    // calls within a test.
    int32_t opened = 0;
    bool aligned = false;
};

TEST_F(ContextMenuTest, TheMenuFollowsTheKindOfTheSelection) {
    struct Case {
        std::vector<int16_t> kinds;
        int32_t menu;
    };
    // No selection gives 535, and fields and notes share 531. A rectangle together with a barcode
    // gives 534, the same menu as a rectangle alone, and not the barcode's 533.
    const Case cases[] = {
        {{}, 535},
        {{kFrameCounter}, 530},
        {{kFrameField}, 531},
        {{kFrameNotes}, 531},
        {{kFrameAddress}, 532},
        {{kFrameBarcode}, 533},
        {{kFrameRect}, 534},
        {{kFrameRect, kFrameBarcode}, 534},
    };
    for (const Case& c : cases) {
        std::vector<CFrame*> placed;
        // Frames are 20 high and placed 30 apart, for example at 110 to 130 and 140 to 160, so
        // they never overlap.
        int32_t y = 110;
        for (int16_t kind : c.kinds) {
            placed.push_back(Place(kind, Rect{300, y, 360, y + 20}));
            y += 30;
        }
        doc->SelectTool(0, 0);
        Pointer()->DeselectAll(false);
        for (CFrame* f : placed)
            Pointer()->SelectFrameOrGroup(f, false);
        Pointer()->OnContextMenu(10, 10);
        EXPECT_EQ(opened, c.menu) << c.kinds.size();
        QMenu* menu = doc->ContextMenu(c.menu);
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(Commands(menu).empty());
        // The page is emptied for the next case. The selection is cleared before a frame is
        // deleted, so the pointer does not hold on to a frame that is gone.
        for (CFrame* f : placed) {
            Pointer()->DeselectAll(false);
            doc->DeleteFrame(f);
        }
    }
    EXPECT_EQ(doc->ContextMenu(530)->title(), QStringLiteral("__Counter__"));
}

TEST_F(ContextMenuTest, AlignObjectComesWithSeveralFramesAndGoesWithOne) {
    CFrame* a = Place(kFrameRect, Rect{300, 120, 340, 150});
    CFrame* b = Place(kFrameRect, Rect{350, 160, 380, 200});
    Select({a});
    Pointer()->OnContextMenu(10, 10);
    QMenu* menu = doc->ContextMenu(534);
    // The length without the align item is the baseline: with two frames a separator stands at
    // index plain and Align Object after it, which makes plain + 2.
    const qsizetype plain = menu->actions().size();
    EXPECT_EQ(Item(menu, cmd::AlignObject), nullptr);

    Select({a, b});
    Pointer()->OnContextMenu(10, 10);
    EXPECT_TRUE(aligned);
    ASSERT_EQ(menu->actions().size(), plain + 2);
    EXPECT_EQ(host::CommandId(menu->actions().back()), cmd::AlignObject);
    EXPECT_TRUE(menu->actions()[plain]->isSeparator());
    // Opening the menu again with the same selection must not append the pair a second time.
    Pointer()->OnContextMenu(10, 10);
    EXPECT_EQ(menu->actions().size(), plain + 2);

    Select({b});
    Pointer()->OnContextMenu(10, 10);
    EXPECT_EQ(menu->actions().size(), plain);
    EXPECT_EQ(Item(menu, cmd::AlignObject), nullptr);
}

TEST_F(ContextMenuTest, EveryFrameItemIsHarmlessWithNothingSelected) {
    CFrame* kept = Place(kFrameRect, Rect{300, 120, 340, 150});
    (void)kept;
    // The "Other..." prompts and the picture chooser are cancelled.
    SetModalScript([](QDialog& shown) { shown.reject(); });
    CPictureOpenDialog::SetScript([](CPictureOpenDialog&) {});
    // Placing the frame may have marked the document, so the flag is cleared; a mark found below
    // then comes from a command.
    doc->SetModifiedFlag(false);
    for (int32_t id : {530, 531, 532, 533, 534, 535}) {
        for (int command : Commands(doc->ContextMenu(id))) {
            // Repeated for each command, because the one before may have changed the tool or the
            // selection.
            Select({});
            doc->RunContextCommand(command);
            EXPECT_EQ(doc->CurrPage()->FrameCount(), 1) << id << " " << command;
            EXPECT_FALSE(doc->IsModified()) << id << " " << command;
            EXPECT_EQ(UndoText(), "Can't Undo") << id << " " << command;
            EXPECT_TRUE(ui.boxes.empty()) << id << " " << command;
        }
    }
    CPictureOpenDialog::SetScript(nullptr);
    doc->SelectTool(0, 0);
}

TEST_F(ContextMenuTest, TheTextMenuIsUpdatedBeforeItOpens) {
    CFrame* box = Place(kFrameText, Rect{300, 120, 400, 180});
    const uint16_t story = doc->FrameTable()->NewStoryForFrame(box, true);
    doc->StoryTable()->LoadEntry(story, kEntryHeld);
    doc->FrameTable()->ReflowFrame(box->ident.frameId);
    doc->SelectTool(kTextToolId, 0);
    auto* text = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
    text->BeginEditing(box, true);
    // Set before the menu is requested: the update reads the mirror, and alignment 3 has to show
    // up as a tick on Align Right.
    doc->TextMirror().alignment = 3;
    text->OnContextMenu(10, 10);
    EXPECT_EQ(opened, 536);
    QMenu* menu = doc->ContextMenu(536);
    ASSERT_NE(menu, nullptr);
    struct Case {
        int id;
        bool enabled;
        bool checked;
    };
    const Case cases[] = {
        {cmd::Cut, false, false},                                      // without a highlight
        {cmd::SelectAll, true, false}, {cmd::AlignRight, true, true},  // the mirror's alignment
        {cmd::AlignLeft, true, false}, {cmd::Superscript, true, false}, {cmd::FindReplace, true, false},
    };
    for (const Case& c : cases) {
        QAction* item = Item(menu, c.id);
        ASSERT_NE(item, nullptr) << c.id;
        // Reads the state from the menu's own action rather than from QueryCommand, so it proves
        // that the update reached the menu.
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.id;
        EXPECT_EQ(item->isChecked(), c.checked) << c.id;
    }
    // The Font item holds the font list.
    QAction* font = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Font"))
            font = a;
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->menu(), nullptr);
    // Editing is ended before the tool changes, so the box is no longer open when the test
    // finishes.
    text->EndEditing(false);
    doc->SelectTool(0, 0);
}

}  // namespace
