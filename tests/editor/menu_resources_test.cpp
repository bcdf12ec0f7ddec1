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
    std::map<int, QString> items;
    std::vector<QMenu*> stack = menus::LoadMenuBar(resource, owner);
    while (!stack.empty()) {
        QMenu* m = stack.back();
        stack.pop_back();
        for (QAction* a : m->actions()) {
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
    const struct {
        int id;
        const char* text;
    } labelItems[] = {
        {32781, "Label...\tCtrl+Shift+N"}, {32828, "&Close All"},          {57636, "Find\\Replace Text...\tCtrl+F"},
        {32891, "Shuffle Forward\tCtrl+\\"}, {33462, "Plane\tCtrl+Shift+P"}, {32948, "4 pt"},
        {32855, "Show Rullers"},            {32844, "Create User Fields..."}, {33442, "Font"},
        {32837, "Label From Database...\tCtrl+P"},
    };
    for (const auto& i : labelItems) {
        ASSERT_TRUE(label.count(i.id)) << i.id;
        EXPECT_EQ(label.at(i.id), QString::fromLatin1(i.text)) << i.id;
    }
    EXPECT_FALSE(label.count(32947));  // the width table's 6 points has no item

    const auto database = Items(menus::kDatabaseMenu, &owner);
    for (int id : {32968, 32866, 36020, 32805, 33478, 34027, 554, 32844})
        EXPECT_TRUE(database.count(id)) << id;
    const auto plain = Items(menus::kMainMenu, &owner);
    for (int id : {32780, 32781, 32826, 32827, 57606, 57664, 57665, 32864})
        EXPECT_TRUE(plain.count(id)) << id;
    EXPECT_TRUE(menus::LoadMenuBar(131, &owner).empty());
}

TEST(MenuResourcesTest, TakesTheKeysFromTheItemTexts) {
    EXPECT_EQ(menus::ShortcutOfText("Label...\tCtrl+Shift+N"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    EXPECT_EQ(menus::ShortcutOfText("Bring to Front\tCtrl+]"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    EXPECT_EQ(menus::ShortcutOfText("Shuffle Forward\tCtrl+\\"), QKeySequence(Qt::CTRL | Qt::Key_Backslash));
    EXPECT_TRUE(menus::ShortcutOfText("Delete").isEmpty());
    // Enter belongs to the record form.
    EXPECT_TRUE(menus::ShortcutOfText("Update Record\tEnter").isEmpty());
    EXPECT_TRUE(menus::ShortcutOfText("New Record\tShift+Enter").isEmpty());
}

TEST(MenuResourcesTest, EveryToolbarButtonAndIconHasItsPicture) {
    for (int id : {33248, 33249, 33250, 33251, 33252, 33254, 33260, 33261, 33262, 33263, 33264, 33265, 33266, 33267,
                   33268, 57635, 57634, 57637, 33273, 33274, 33276, 33278, 33280, 33281, 33474}) {
        const QString path = host::ResourcePath(QStringLiteral("toolbars/%1.svg").arg(id));
        EXPECT_FALSE(QIcon(path).pixmap(16, 15).isNull()) << id;
        EXPECT_FALSE(host::ResString(id).empty()) << id;
    }
    for (int id = 33284; id <= 33295; ++id)
        EXPECT_FALSE(QIcon(host::ResourcePath(QStringLiteral("toolbars/%1.svg").arg(id))).pixmap(16, 15).isNull()) << id;
    for (const char* icon : {"icons/128.svg", "icons/129.svg", "icons/130.svg", "icons/131.svg", "bitmaps/548.svg"})
        EXPECT_FALSE(QPixmap(host::ResourcePath(icon)).isNull()) << icon;
}

}  // namespace
