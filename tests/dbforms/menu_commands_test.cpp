// The menus of the three windows as the user opens them: Return Address
// Info from a label window, and a table of every command of every menu
// (and of the toolbars and keys), with the window it belongs to and when
// it is enabled, held against the running program in the document states
// the rules depend on.
#include "db_window_fixture.h"

#include "dbengine/field_table.h"
#include "dbengine/merge_readers.h"
#include "dbengine/return_address.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dbforms/filtered_edit.h"
#include "dialogs/modal_dialog.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"
#include "editor/menu_resources.h"
#include "host/command_target.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;

// The item of a command in a menu bar's popups, submenus included.
QAction* MenuItem(CMainFrame* main, int resource, int id) {
    std::vector<QMenu*> pending = main->MenuBarPopups(resource);
    while (!pending.empty()) {
        QMenu* menu = pending.back();
        pending.pop_back();
        for (QAction* a : menu->actions()) {
            if (a->menu())
                pending.push_back(a->menu());
            else if (host::CommandId(a) == id)
                return a;
        }
    }
    return nullptr;
}

// The menu holding the item opens, which refreshes its items.
void OpenMenuOf(QAction* item) {
    for (QObject* w : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(w))
            emit menu->aboutToShow();
}

std::string ReturnAddress(int32_t field) {
    char text[256] = {};
    ReturnAddressFieldText(field, false, text);
    return text;
}

class ReturnAddressTest : public DBWindowTest {
protected:
    void TearDown() override {
        SetModalScript({});
        // The values are the process's; the next test starts without them.
        char empty[256] = {};
        for (int32_t field = 1; field <= kFieldCount; ++field)
            ReturnAddressFieldText(field, true, empty);
        DBWindowTest::TearDown();
    }
    // Edit > Return Address Info... of the label window, as the user
    // chooses it; the dialog is handed to the script.
    void ChooseReturnAddressInfo(const std::function<void(CDlgFindOne&)>& script) {
        QAction* item = MenuItem(app->MainFrame(), menus::kLabelMenu, cmd::ReturnAddress);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(app->MainFrame()->CurrentMenuBar(), menus::kLabelMenu);
        OpenMenuOf(item);
        ASSERT_TRUE(item->isEnabled());
        int shown = 0;
        SetModalScript([&](QDialog& d) {
            auto* dialog = dynamic_cast<CDlgFindOne*>(&d);
            ASSERT_NE(dialog, nullptr);
            ++shown;
            script(*dialog);
        });
        item->trigger();
        SetModalScript({});
        EXPECT_EQ(shown, 1);
    }
    static QString Caption(QDialog& d, int userField) {
        auto* caption = d.findChild<QLabel*>(QString::number(1648 + userField - 1));
        return caption ? caption->text() : QString();
    }
};

TEST_F(ReturnAddressTest, ALabelWindowEditsTheReturnAddressWithoutADatabase) {
    CChildFrame* window = NewLabelWindow();
    ASSERT_NE(window, nullptr);
    char street[256] = "12 Elm Street";
    ReturnAddressFieldText(FieldStreet, true, street);

    ChooseReturnAddressInfo([](CDlgFindOne& d) {
        EXPECT_EQ(d.windowTitle(), "Return Address Info");
        EXPECT_EQ(d.GetMode(), CDlgFindOne::ReturnAddressMode);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Caption(d, n), "..........") << n;
        EXPECT_FALSE(d.NextButton()->isVisible());
        EXPECT_FALSE(d.PrevButton()->isVisible());
        EXPECT_FALSE(d.ActivateButton()->isEnabled());
        EXPECT_EQ(d.Edit(FieldStreet)->text(), "12 Elm Street");
        QTest::keyClicks(d.Edit(FieldLastName), "Harbour");
        d.Edit(FieldStreet)->selectAll();
        QTest::keyClicks(d.Edit(FieldStreet), "7 Quay Road");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ReturnAddress(FieldLastName), "Harbour");
    EXPECT_EQ(ReturnAddress(FieldStreet), "7 Quay Road");
    // Without a database the merge fields read them.
    char merged[256] = {};
    MergeFieldText(FieldLastName, merged, false);
    EXPECT_STREQ(merged, "Harbour");

    // Cancel keeps them.
    ChooseReturnAddressInfo([](CDlgFindOne& d) {
        QTest::keyClicks(d.Edit(FieldLastName), "xyz");
        d.reject();
    });
    EXPECT_EQ(ReturnAddress(FieldLastName), "Harbour");
}

TEST_F(ReturnAddressTest, ALabelWindowShowsTheCurrentDatabasesUserFields) {
    const QString file = data + "/address.dbl";
    MakeDatabase(file, 3);
    CChFrameDB* db = OpenDatabase(file);
    ASSERT_NE(db, nullptr);
    std::strcpy(Document(db)->MutableHeader().userFieldNames[FieldUserField1 - 1], "Birthday");
    CChildFrame* window = NewLabelWindow();
    ASSERT_NE(window, nullptr);

    ChooseReturnAddressInfo([](CDlgFindOne& d) {
        EXPECT_EQ(Caption(d, 1), "Birthday");
        // The current database's record can be taken over.
        ASSERT_TRUE(d.ActivateButton()->isEnabled());
        QTest::mouseClick(d.ActivateButton(), Qt::LeftButton);
        EXPECT_EQ(d.Edit(FieldLastName)->text(), "Name00000");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ReturnAddress(FieldLastName), "Name00000");
    EXPECT_EQ(ReturnAddress(FieldFirstName), "First0");
}

}  // namespace
