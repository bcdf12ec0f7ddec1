/*
 * Checks the menu bars, shortcut texts and pictures as they are loaded from the resources, without
 * starting the application. A helper flattens a loaded menu bar into a map from command number to
 * item text, which the tests then compare with the expected commands. The other checks turn item
 * texts into key sequences and load the picture for each toolbar button, drawing tool and icon.
 */
#include "editor/command_ids.h"
#include "editor/menu_resources.h"
#include "host/command_target.h"
#include "host/resources.h"

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

// Command number to item text, over every popup of a menu bar.
std::map<int, QString> Items(int resource, QWidget* owner) {
    // A command that occurs more than once keeps the text that was read last.
    std::map<int, QString> items;
    // The popups serve as a stack of menus still to be read. Submenus are pushed as they turn up,
    // so any depth is covered without recursion, and the order does not matter because the result
    // is a map.
    std::vector<QMenu*> stack = menus::LoadMenuBar(resource, owner);
    while (!stack.empty()) {
        QMenu* m = stack.back();
        stack.pop_back();
        for (QAction* a : m->actions()) {
            // An item that opens a submenu is followed but not recorded itself. Items with command
            // number 0 carry no command and are left out.
            if (a->menu())
                stack.push_back(a->menu());
            else if (host::CommandId(a) != 0)
                items[host::CommandId(a)] = a->text();
        }
    }
    return items;
}

TEST(MenuResourcesTest, CarryTheCommandsWithTheirTexts) {
    QWidget owner;
    const auto label = Items(menus::kLabelMenu, &owner);
    // The texts are compared whole, with the ampersand, the tab and the key name, and in the
    // spelling that the menus really use.
    const struct {
        int id;
        const char* text;
    } labelItems[] = {
        {cmd::NewLabel, "Label...\tCtrl+Shift+N"},
        {cmd::CloseAll, "&Close All"},
        {cmd::FindReplace, "Find\\Replace Text...\tCtrl+F"},
        {cmd::ShuffleForward, "Shuffle Forward\tCtrl+\\"},
        {cmd::Plain, "Plane\tCtrl+Shift+P"},
        {cmd::Width4, "4 pt"},
        {cmd::ShowRulers, "Show Rullers"},
        {cmd::CreateUserFields, "Create User Fields..."},
        {cmd::FontMenu, "Font"},
        {cmd::LabelFromDatabase, "Label From Database...\tCtrl+P"},
    };
    for (const auto& i : labelItems) {
        // Stops here if the command is missing, because at() below would throw.
        ASSERT_TRUE(label.count(i.id)) << i.id;
        EXPECT_EQ(label.at(i.id), QString::fromLatin1(i.text)) << i.id;
    }
    EXPECT_FALSE(label.count(cmd::Widths.first + 2));  // the width table's 6 points has no item

    // For this bar and the next only the presence of the commands is checked, not their texts.
    const auto database = Items(menus::kDatabaseMenu, &owner);
    for (int id : {cmd::NewRecord, cmd::UpdateRecord, cmd::FieldsOperations, cmd::BrowseFieldMenu,
                   cmd::QuickReport, cmd::ImportLdif, cmd::ImportVCard, cmd::CreateUserFields})
        EXPECT_TRUE(database.count(id)) << id;
    const auto plain = Items(menus::kMainMenu, &owner);
    for (int id : {cmd::NewDatabase, cmd::NewLabel, cmd::OpenDatabase, cmd::OpenLabel, cmd::PrintSetup,
                   cmd::About, cmd::AppExit, cmd::ShowClipboard})
        EXPECT_TRUE(plain.count(id)) << id;
    // A number that has no menu bar gives an empty list.
    EXPECT_TRUE(menus::LoadMenuBar(131, &owner).empty());
}

TEST(MenuResourcesTest, TakesTheKeysFromTheItemTexts) {
    // The key is the part after the tab; a text without a tab, such as "Delete", gives an empty
    // sequence.
    EXPECT_EQ(menus::ShortcutOfText("Label...\tCtrl+Shift+N"),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    EXPECT_EQ(menus::ShortcutOfText("Bring to Front\tCtrl+]"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    EXPECT_EQ(menus::ShortcutOfText("Shuffle Forward\tCtrl+\\"), QKeySequence(Qt::CTRL | Qt::Key_Backslash));
    EXPECT_TRUE(menus::ShortcutOfText("Delete").isEmpty());
    // Enter belongs to the record form.
    EXPECT_TRUE(menus::ShortcutOfText("Update Record\tEnter").isEmpty());
    // A modifier makes no difference: Shift+Enter is left to the form just like Enter alone.
    EXPECT_TRUE(menus::ShortcutOfText("New Record\tShift+Enter").isEmpty());
}

TEST(MenuResourcesTest, EveryToolbarButtonAndIconHasItsPicture) {
    // The command number is also the name of the picture file and the number of the button's text,
    // so a new button needs both under its own number.
    for (int id : {cmd::NextRecord,
                   cmd::PreviousRecord,
                   cmd::LastRecord,
                   cmd::FirstRecord,
                   cmd::AddNewRecord,
                   cmd::DeleteCurrentRecord,
                   cmd::BoldButton,
                   cmd::ItalicButton,
                   cmd::UnderlineButton,
                   cmd::AlignLeftButton,
                   cmd::AlignCenterButton,
                   cmd::AlignRightButton,
                   cmd::JustifyButton,
                   cmd::SingleSpacingButton,
                   cmd::DoubleSpacingButton,
                   cmd::Cut,
                   cmd::Copy,
                   cmd::Paste,
                   cmd::GroupButton,
                   cmd::UngroupButton,
                   cmd::SendToBackButton,
                   cmd::BringToFrontButton,
                   cmd::BarcodeButton,
                   cmd::AddressButton,
                   cmd::CounterButton}) {
        const QString path = host::ResourcePath(QStringLiteral("toolbars/%1.svg").arg(id));
        // Rendered at button size, because a QIcon can be made from a path that does not exist;
        // only the null pixmap shows that the file is missing or cannot be read.
        EXPECT_FALSE(QIcon(path).pixmap(16, 15).isNull()) << id;
        EXPECT_FALSE(host::ResString(id).empty()) << id;
    }
    // The drawing tools are a closed range, so the last number is tested too and no gap is allowed
    // in between.
    for (int id = cmd::ToolButtons.first; id <= cmd::ToolButtons.last; ++id)
        EXPECT_FALSE(
            QIcon(host::ResourcePath(QStringLiteral("toolbars/%1.svg").arg(id))).pixmap(16, 15).isNull())
            << id;
    for (const char* icon :
         {"icons/128.svg", "icons/129.svg", "icons/130.svg", "icons/131.svg", "bitmaps/548.svg"})
        EXPECT_FALSE(QPixmap(host::ResourcePath(icon)).isNull()) << icon;
}

}  // namespace
