// The menus' keys with the focus where the user types: a record field, a
// filtered edit of the form, the text tool of a label window. Each key must
// reach its menu item; none may be taken by the toolkit's own editing keys.
#include "db_window_fixture.h"

#include "dbengine/field_table.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dbforms/filtered_edit.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/app_extension_points.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"
#include "editor/menu_resources.h"
#include "editor/splash_wnd.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "host/doc_manager.h"
#include "support/label_doc_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

using dbformstest::DBWindowTest;

// Which actions a key reached; their commands do not run.
class ShortcutRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut)
            return false;
        reached.push_back(static_cast<QAction*>(watched));
        return true;
    }
    std::vector<QAction*> reached;
};

// Every item of the menu bar shown now, and the window's own keys, that
// has a key.
std::vector<QAction*> KeyedActions(CMainFrame* main) {
    std::vector<QAction*> keyed;
    std::vector<QMenu*> pending = main->MenuBarPopups(main->CurrentMenuBar());
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        for (QAction* a : m->actions()) {
            if (a->menu())
                pending.push_back(a->menu());
            else if (!a->shortcut().isEmpty())
                keyed.push_back(a);
        }
    }
    for (QAction* a : main->actions()) {
        if (!a->shortcut().isEmpty())
            keyed.push_back(a);
    }
    return keyed;
}

class MenuKeysTest : public DBWindowTest {
protected:
    void SetUp() override {
        DBWindowTest::SetUp();
        if (CSplashWnd* splash = CurrentSplash())
            splash->Close();
        Flush();
        main = app->MainFrame();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
    void TearDown() override {
        SetModalScript({});
        DBWindowTest::TearDown();
    }
    CChFrameDB* OpenRecords() {
        const QString file = data + "/keys.dbl";
        dbformstest::MakeDatabase(file, 3);
        return OpenDatabase(file);
    }
    // Each key pressed in the focused widget reaches its own action only
    // (nothing while its command is disabled); the edit, if any, keeps its
    // text.
    void ExpectEveryKeyReachesItsItem(QWidget* focus, const char* where) {
        focus->setFocus();
        Flush();
        ASSERT_EQ(QApplication::focusWidget(), focus) << where;
        auto* edit = qobject_cast<QLineEdit*>(focus);
        const std::vector<QAction*> keyed = KeyedActions(main);
        ASSERT_FALSE(keyed.empty()) << where;
        ShortcutRecorder recorder;
        for (QAction* a : keyed)
            a->installEventFilter(&recorder);
        for (QAction* a : keyed) {
            if (edit) {
                edit->setText(QStringLiteral("12345"));
                edit->setCursorPosition(3);
            }
            recorder.reached.clear();
            const QKeyCombination key = a->shortcut()[0];
            QTest::keyClick(focus, key.key(), key.keyboardModifiers());
            const QString name = a->shortcut().toString() + " " + a->text();
            const std::vector<QAction*> expected =
                a->isEnabled() ? std::vector<QAction*>{a} : std::vector<QAction*>{};
            EXPECT_EQ(recorder.reached, expected) << where << ": " << name.toStdString();
            if (edit) {
                EXPECT_EQ(edit->text(), "12345") << where << ": " << name.toStdString();
            }
            ASSERT_EQ(QApplication::focusWidget(), focus) << where << ": " << name.toStdString();
        }
    }
    CMainFrame* main = nullptr;
};

TEST_F(MenuKeysTest, EveryDatabaseMenuKeyWorksInARecordFieldAndAFilteredEdit) {
    CChFrameDB* frame = OpenRecords();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(main->CurrentMenuBar(), menus::kDatabaseMenu);
    CDBDocument* doc = Document(frame);
    ExpectEveryKeyReachesItsItem(doc->FieldEditOf(FieldLastName), "last name");
    ExpectEveryKeyReachesItsItem(doc->FieldEditOf(FieldZipCode), "zip code");
    ExpectEveryKeyReachesItsItem(doc->FieldEditOf(FieldDate), "date");
}

TEST_F(MenuKeysTest, EveryLabelMenuKeyWorksInTheTextTool) {
    ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
    host::SendCommand(cmd::NewLabel);
    Flush();
    CLabelsDoc* doc = nullptr;
    for (host::Document* d : host::TheDocManager().Documents())
        if (auto* labels = dynamic_cast<CLabelsDoc*>(d))
            doc = labels;
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(main->CurrentMenuBar(), menus::kLabelMenu);
    CFrame* text = zendrel::test::PlaceFrame(*doc, kFrameText, Rect{420, 130, 500, 190});
    ASSERT_NE(text, nullptr);
    const uint16_t story = doc->FrameTable()->NewStoryForFrame(text, true);
    doc->StoryTable()->LoadEntry(story, kEntryHeld);
    doc->FrameTable()->ReflowFrame(text->ident.frameId);
    doc->SelectTool(kTextToolId, 0);
    dynamic_cast<CTextTool*>(doc->Tool(kTextToolId))->BeginEditing(text, true);
    ExpectEveryKeyReachesItsItem(doc->View(), "text tool");
}

// As the user met it: Ctrl+U in a field with text opens Query and leaves
// the field as it was.
TEST_F(MenuKeysTest, CtrlUInAFieldOpensQuery) {
    CChFrameDB* frame = OpenRecords();
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    FieldEdit* edit = doc->FieldEditOf(FieldLastName);
    edit->setFocus();
    edit->end(false);
    const QString before = edit->text();
    ASSERT_FALSE(before.isEmpty());
    int queries = 0;
    SetModalScript([&queries](QDialog& d) {
        if (dynamic_cast<CDlgQuery*>(&d))
            ++queries;
        d.reject();
    });
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(edit->text(), before);
}

}  // namespace
