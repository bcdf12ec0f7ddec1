// The main frame through the running application: the channel from a
// second start, placement and docking kept across runs, dropped files, the
// menu bar of each kind of window and the toolbars' state on activation.
#include "support/app_fixture.h"

#include "dbforms/db_document.h"
#include "dialogs/tip_status_bar.h"
#include "dialogs/toolbar_db.h"
#include "dialogs/font_combo_box.h"
#include "dialogs/toolbar_draw.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/merge_field_texts.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/instance_channel.h"
#include "editor/labels_doc.h"
#include "editor/menu_resources.h"
#include "editor/splash_wnd.h"
#include "editor/window_placement.h"
#include "host/doc_manager.h"
#include "host/profile.h"
#include "platform/alerts.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QCoreApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <thread>

#include "support/test_environment.h"

namespace {

// Each test starts the application itself, because the start command and the profile's contents
// are part of what is tested. Documents are made through the same commands that the menus send.
class MainFrameTest : public AppFixture {
protected:
    // A new database through File > New > Database at a path of the test.
    CDBDocument* NewDatabase(const QString& name) {
        // The answer to the file dialog must be queued before the command is sent, since the
        // command asks for the path while it runs.
        ui->fileAnswers.push_back(data + "/" + name);
        host::SendCommand(cmd::NewDatabase);
        // Looks the document up by its path, so databases that are already open do not matter.
        // Null means that no document with this path was opened.
        for (host::Document* d : host::TheDocManager().Documents()) {
            if (d->GetPathName() == data + "/" + name)
                return dynamic_cast<CDBDocument*>(d);
        }
        return nullptr;
    }
    // Searches the popups that the frame has at this moment, so the answer changes with the active
    // window. Only direct items are compared; submenus are not entered.
    QAction* Item(int id) {
        for (QMenu* popup : app->MainFrame()->MenuPopups()) {
            for (QAction* a : popup->actions()) {
                if (host::CommandId(a) == id)
                    return a;
            }
        }
        return nullptr;
    }
};

// The database is created and closed again first, so that the file exists and the one document
// counted at the end can only come from the hand-over.
TEST_F(MainFrameTest, ASecondStartHandsItsFileToTheRunningProgram) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    ASSERT_TRUE(app->Channel() && app->Channel()->IsListening());
    CDBDocument* made = NewDatabase("people.dbl");
    ASSERT_NE(made, nullptr);
    host::SendCommand(cmd::CloseAll);
    ASSERT_EQ(host::TheDocManager().GetOpenDocumentCount(), 0);

    // The second start names the memo file; the first opens its database.
    const ShellCommand second = ParseShellCommand({data + "/people.mbl"});
    // Starts at -1 for "not returned yet"; the thread then stores 1 for a file that was taken and
    // 0 for one that was refused.
    std::atomic<int> result{-1};
    // HandOver waits for the running program, which lives on this thread. Called directly, it
    // would keep the event loop below from answering.
    std::thread other([&] { result = CInstanceChannel::HandOver(second) ? 1 : 0; });
    QElapsedTimer clock;
    clock.start();
    // Waits for both the answer and the open document, because the two need not come in a fixed
    // order. The limit of ten seconds ends the loop if either stays out.
    while ((result < 0 || host::TheDocManager().GetOpenDocumentCount() == 0) && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The thread uses the local variables by reference, so it must have ended before the test
    // leaves this scope.
    other.join();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);
    EXPECT_EQ(host::TheDocManager().Documents().front()->GetPathName(), data + "/people.dbl");
}

TEST_F(MainFrameTest, NobodyTakesTheFileWhenNoProgramRuns) {
    // Another profile folder keeps this test away from any program that listens under the usual
    // one.
    SetEnv("ZENDREL_PROFILE_DIR", zendrel::test::MakeTempFolder());
    EXPECT_FALSE(CInstanceChannel::HandOver(Command(ShellCommand::FileOpen, data + "/a.lbl"), 500));
}

TEST_F(MainFrameTest, OnlyOneProgramListensPerProfile) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // The handler is empty because this channel must not get as far as listening: the started
    // program already holds the profile's channel.
    CInstanceChannel second([](const ShellCommand&) {});
    EXPECT_FALSE(second.Listen());
}

TEST_F(MainFrameTest, PlacementAndDockingComeBackOnTheNextStart) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CMainFrame* frame = app->MainFrame();
    frame->setGeometry(QRect(40, 60, 700, 500));
    // Removing a toolbar also hides it, and adding it to another area does not bring it back, so
    // it needs the explicit show below.
    frame->removeToolBar(frame->TextToolBar());
    frame->addToolBar(Qt::BottomToolBarArea, frame->TextToolBar());
    frame->TextToolBar()->show();
    frame->DatabaseToolBar()->hide();
    // The placement is checked after Stop, once the closing program has written it to the profile.
    Stop();
    // The values are left, top, right and bottom, each padded to four digits. Right is 40 + 700 =
    // 740 and bottom is 60 + 500 = 560, one more than QRect's own right() and bottom() would give.
    EXPECT_EQ(host::GetProfileString(kPlacementSection, "Rect"), QStringLiteral("0040 0060 0740 0560"));
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(host::GetProfileInt(kPlacementSection, "icon", -1), 0);
    EXPECT_EQ(host::GetProfileInt(kPlacementSection, "max", -1), 0);

    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // The second start has its own main frame; the pointer from the first run must not be used any
    // more.
    frame = app->MainFrame();
    EXPECT_EQ(frame->geometry(), QRect(40, 60, 700, 500));
    EXPECT_EQ(frame->toolBarArea(frame->TextToolBar()), Qt::BottomToolBarArea);
    EXPECT_FALSE(frame->DatabaseToolBar()->isVisible());
    EXPECT_TRUE(frame->TextToolBar()->isVisible());
    // The palette always starts hidden.
    EXPECT_FALSE(frame->ToolPalette()->isVisible());
}

TEST_F(MainFrameTest, AFirstStartOpensAtTheDefaultPlace) {
    // Nothing has been saved in this profile yet, so the frame has to choose its own rectangle.
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // Not the profile's default rectangle, whose title bar lies off-screen.
    EXPECT_EQ(app->MainFrame()->geometry(), app->MainFrame()->FirstStartGeometry());
    EXPECT_FALSE(app->MainFrame()->isMaximized());
    EXPECT_FALSE(app->MainFrame()->ToolPalette()->isVisible());
}

TEST_F(MainFrameTest, DroppedFilesOpen) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    ASSERT_NE(NewDatabase("one.dbl"), nullptr);
    ASSERT_NE(NewDatabase("two.dbl"), nullptr);
    host::SendCommand(cmd::CloseAll);
    EXPECT_TRUE(app->MainFrame()->acceptDrops());
    // The events keep only a pointer to the mime data, so it has to outlive both of them.
    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(data + "/one.dbl"), QUrl::fromLocalFile(data + "/two.dbl")});
    // A drop follows only on an accepted drag, so the enter event is sent and checked before the
    // drop itself.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->MainFrame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->MainFrame(), &drop);
    // Both dropped files open, not just the first in the list.
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 2);
}

// Walks through one session: a label window, then a database window, then back to the label, and
// finally no window at all. The steps depend on each other, as the menu bars are built on first
// activation and the palette's state is carried from one window to the next.
TEST_F(MainFrameTest, EachKindOfWindowBringsItsMenuBarAndToolbarState) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CMainFrame* frame = app->MainFrame();
    host::SendCommand(cmd::NewLabel);
    EXPECT_EQ(frame->CurrentMenuBar(), menus::kLabelMenu);
    EXPECT_TRUE(frame->LabelMenusBuilt());
    EXPECT_TRUE(frame->ToolPaletteEnabled());
    EXPECT_TRUE(host::QueryCommand(cmd::ToolPalette).enabled);
    EXPECT_TRUE(frame->TextToolBar()->FaceCombo()->isEnabled());
    EXPECT_TRUE(frame->DatabaseToolBar()->InsertFieldCombo()->isEnabled());
    EXPECT_FALSE(frame->DatabaseToolBar()->FindCombo()->isEnabled());
    // The label menu loses "Create User Fields..." and gains the web item.
    EXPECT_EQ(Item(cmd::CreateUserFields), nullptr);
    ASSERT_NE(Item(cmd::CompanyWeb), nullptr);
    EXPECT_EQ(Item(cmd::About)->text(), QStringLiteral("About Zendrel..."));
    EXPECT_EQ(frame->statusBar()->findChildren<QLabel*>().size(), 5);
    // Brings the status panes up to date at once, so the check does not have to wait for the event
    // loop.
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->TipStatusBar()->Pane(cmd::PaneLabelType)->text(),
              QStringLiteral("%1  %2").arg(app->currentLabelType.itemNumber, app->currentLabelType.name));
    // Shown on purpose, so that the database window has something to hide and the label window
    // something to bring back.
    frame->ToolPalette()->show();

    ASSERT_NE(NewDatabase("people.dbl"), nullptr);
    EXPECT_EQ(frame->CurrentMenuBar(), menus::kDatabaseMenu);
    EXPECT_TRUE(frame->DatabaseMenusBuilt());
    EXPECT_TRUE(frame->DatabaseWindowActive());
    EXPECT_FALSE(frame->ToolPaletteEnabled());
    EXPECT_FALSE(frame->ToolPalette()->isVisible());
    EXPECT_FALSE(host::QueryCommand(cmd::ToolPalette).enabled);
    EXPECT_TRUE(frame->DatabaseToolBar()->FindCombo()->isEnabled());
    EXPECT_FALSE(frame->DatabaseToolBar()->InsertFieldCombo()->isEnabled());
    EXPECT_FALSE(frame->TextToolBar()->FaceCombo()->isEnabled());
    // The database menu keeps it, and "&Save" stays grey for a database.
    EXPECT_NE(Item(cmd::CreateUserFields), nullptr);
    EXPECT_FALSE(host::QueryCommand(cmd::FileSave).enabled);
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->TipStatusBar()->Pane(cmd::PaneActiveDatabase)->text(), QStringLiteral("people.dbl"));
    // The label type belongs to label windows, so its pane is empty while a database is active.
    EXPECT_EQ(frame->TipStatusBar()->Pane(cmd::PaneLabelType)->text(), QString());

    // Back on the label window, the palette stays as that window left it.
    QMdiArea* area = frame->MdiArea();
    // The list is in order of creation, so the first entry is the label window even though the
    // database is active.
    area->setActiveSubWindow(area->subWindowList().front());
    EXPECT_EQ(frame->CurrentMenuBar(), menus::kLabelMenu);
    EXPECT_TRUE(frame->ToolPalette()->isVisible());

    // One web item in each Help menu, however often it is asked for.
    frame->AddCompanyWebItem();
    int webItems = 0;
    for (QAction* a : frame->MenuPopups().back()->actions())
        webItems += host::CommandId(a) == cmd::CompanyWeb ? 1 : 0;
    EXPECT_EQ(webItems, 1);

    // With the last window closed, the frame falls back to the menu bar that it has without
    // documents.
    host::SendCommand(cmd::CloseAll);
    EXPECT_EQ(frame->CurrentMenuBar(), menus::kMainMenu);
}

TEST_F(MainFrameTest, FieldFramesReadTheZipFormatOfTheCurrentDatabase) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CDBDocument* db = NewDatabase("zip.dbl");
    ASSERT_NE(db, nullptr);
    // The format is changed on the open document and read again, so a value kept from the first
    // reading would fail in the second round.
    for (const int32_t format : {1, 0}) {
        db->zipFormat = format;
        EXPECT_EQ(CurrentZipFormat(), std::optional<int32_t>(format));
    }
}

TEST_F(MainFrameTest, TheBarCommandsToggleTheirBars) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CMainFrame* frame = app->MainFrame();
    // A check of 1 stands for a visible bar and 0 for a hidden one; the command flips it and the
    // menu mark follows.
    EXPECT_EQ(host::QueryCommand(cmd::DatabaseToolbar).check, 1);
    host::SendCommand(cmd::DatabaseToolbar);
    EXPECT_FALSE(frame->DatabaseToolBar()->isVisible());
    EXPECT_EQ(host::QueryCommand(cmd::DatabaseToolbar).check, 0);
    // The palette cannot be shown before a label window was active.
    EXPECT_FALSE(host::SendCommand(cmd::ToolPalette));
    EXPECT_FALSE(frame->ToolPalette()->isVisible());
}

TEST_F(MainFrameTest, TheCreditsKeyIsTheFramesOwn) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    bool found = false;
    // The action is looked for on the frame itself and not in a menu, so the key works whichever
    // menu bar is up.
    for (QAction* a : app->MainFrame()->actions())
        found = found || (host::CommandId(a) == cmd::Credits &&
                          a->shortcut() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_H));
    EXPECT_TRUE(found);
}

TEST_F(MainFrameTest, MenuKeysReachTheirCommands) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CMainFrame* frame = app->MainFrame();
    frame->show();
    frame->activateWindow();
    // Qt matches shortcuts against the active window, so keys sent before the activation has
    // arrived would reach no command.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);
    EXPECT_EQ(frame->CurrentMenuBar(), menus::kLabelMenu);

    QTest::keyClick(frame, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Checked before Splash() is used below, so that a missing window ends the test here.
    ASSERT_NE(CurrentSplash(), nullptr);
    EXPECT_TRUE(Splash().creditsMode);
}

TEST_F(MainFrameTest, TheRecentFileListKeepsFourAndForgetsFilesThatFail) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // Five files go into a list that holds four: the newest comes first and a.dbl, the oldest,
    // drops out.
    for (const char* name : {"a.dbl", "b.dbl", "c.dbl", "d.dbl", "e.dbl"})
        ASSERT_NE(NewDatabase(name), nullptr);
    host::SendCommand(cmd::CloseAll);
    const QStringList recent = host::TheDocManager().RecentFiles();
    EXPECT_EQ(recent, (QStringList{data + "/e.dbl", data + "/d.dbl", data + "/c.dbl", data + "/b.dbl"}));
    QFile::remove(data + "/d.dbl");
    // The second entry is d.dbl, whose file has just been deleted. Opening it fails, and the
    // failure takes it off the list.
    host::SendCommand(cmd::RecentFile1 + 1);
    EXPECT_FALSE(host::TheDocManager().RecentFiles().contains(data + "/d.dbl"));
    Stop();
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // The shortened list was saved: d.dbl stays away after the restart, and a.dbl does not move up
    // into the free place.
    EXPECT_EQ(host::TheDocManager().RecentFiles(),
              (QStringList{data + "/e.dbl", data + "/c.dbl", data + "/b.dbl"}));
}

}  // namespace
