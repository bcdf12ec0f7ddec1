// The label and database menu bars get their drawn popups on the first
// activation of each kind of window.
#include "support/app_fixture.h"

#include "dbengine/field_table.h"
#include "dialogs/drawn_menus.h"
#include "dialogs/font_menu.h"
#include "editor/command_ids.h"
#include "editor/menu_resources.h"
#include "host/command_target.h"

#include <QAction>
#include <QMenu>
#include <cstring>

namespace {

// Searches depth first and compares an item before entering its submenu, so an item that has been
// given a popup is still found by its own number. Null means that no level has it.
QAction* Find(QMenu* menu, int id) {
    for (QAction* a : menu->actions()) {
        if (host::CommandId(a) == id)
            return a;
        if (a->menu())
            if (QAction* found = Find(a->menu(), id))
                return found;
    }
    return nullptr;
}

class MenuConversionTest : public AppFixture {
protected:
    // Takes the menu bar by its resource number, so a bar can be searched whether or not it is the
    // one on display.
    QAction* Item(int resource, int id) {
        for (QMenu* popup : app->MainFrame()->MenuBarPopups(resource))
            if (QAction* a = Find(popup, id))
                return a;
        return nullptr;
    }
};

TEST_F(MenuConversionTest, LabelItemsBecomeTheirPopups) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // The first label window is what makes the frame build the label menus; before that the items
    // have no popups.
    host::SendCommand(cmd::NewLabel);
    ASSERT_TRUE(app->MainFrame()->LabelMenusBuilt());
    struct Case {
        int item;
        int first;
        int count;
        const char* kind;
    };
    // Each row gives the item, the first command in its popup, the number of entries and the
    // popup's class. A count of -1 leaves the number open, as the field lists get their length
    // from the field table.
    const Case cases[] = {
        {cmd::TextColorMenu, cmd::TextColors.first, 16, "CColorMenu"},
        {cmd::LineColorMenu, cmd::LineColors.first, 16, "CColorMenu"},
        {cmd::FillColorMenu, cmd::FillColors.first, 16, "CColorMenu"},
        {cmd::BackgroundMenu, cmd::Backgrounds.first, 16, "CColorMenu"},
        {cmd::PatternMenu, cmd::Patterns.first, 28, "CBitmapMenu"},
        {cmd::LineStyleMenu, cmd::LineStyles.first, 9, "CLineStyleMenu"},
        {cmd::PlaceFieldMenu, cmd::GraphicFields.first, -1, "CFieldMenu"},
        {cmd::InsertFieldMenu, cmd::TextFields.first, -1, "CFieldMenu"},
        {cmd::FontMenu, cmd::Fonts.first, 1, "CFontMenu"},
    };
    for (const Case& c : cases) {
        QAction* item = Item(menus::kLabelMenu, c.item);
        ASSERT_NE(item, nullptr) << c.item;
        // An item that was not converted would have no menu, and the lines below would follow a
        // null pointer.
        ASSERT_NE(item->menu(), nullptr) << c.item;
        EXPECT_STREQ(item->menu()->metaObject()->className(), c.kind) << c.item;
        const QList<QAction*> items = item->menu()->actions();
        if (c.count >= 0) {
            EXPECT_EQ(items.size(), c.count) << c.item;
        }
        // Guards front(), which must not be called on an empty list, above all in the rows without
        // a count.
        ASSERT_FALSE(items.isEmpty()) << c.item;
        EXPECT_EQ(host::CommandId(items.front()), c.first) << c.item;
    }
}

TEST_F(MenuConversionTest, TheDatabaseBrowseFieldItemListsTheSortFieldsByTheirNames) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // Builds the menus directly, so the test needs neither a database window nor a file.
    app->MainFrame()->BuildDatabaseMenus();
    QAction* item = Item(menus::kDatabaseMenu, cmd::BrowseFieldMenu);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(qobject_cast<CFieldMenu*>(item->menu()), nullptr);
    EXPECT_EQ(host::CommandId(item->menu()->actions().front()), cmd::BrowseFields.first);

    // A renamed user field shows its new name once the menus are refreshed.
    const int32_t position = FieldListPos(FieldUserField1, FieldListSort);
    // Positions in the sorted list count from 1, so the command is first + position - 1: position
    // 1 is the first command of the range. Zero or less would mean that the field is not in the
    // list.
    ASSERT_GT(position, 0);
    // The name is copied out of the field table, because the rename changes the entry that the
    // descriptor describes.
    char saved[kFieldNameBufferSize] = {};
    std::strcpy(saved, FieldDescriptorOf(FieldUserField1)->name);
    SetFieldName(FieldUserField1, "Shoe size");
    app->MainFrame()->RefreshFieldMenus();
    QAction* renamed = nullptr;
    // Searched by command number and not by text, so the check below shows that the same entry has
    // changed its name.
    for (QAction* a : item->menu()->actions())
        if (host::CommandId(a) == cmd::BrowseFields.first + position - 1)
            renamed = a;
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->text().toStdString(), "Shoe size");
    // The field table is shared by the whole test program, so the old name goes back for the tests
    // that follow.
    SetFieldName(FieldUserField1, saved);
}

}  // namespace
