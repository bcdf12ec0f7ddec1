// The main window as a new user meets it: its first size, the page bar's
// zoom box, arranging the document windows, the Window menu's mark and the
// status bar's hints.
#include "support/app_fixture.h"

#include "dbforms/db_document.h"
#include "dialogs/tip_status_bar.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/page_bar.h"
#include "host/command_target.h"
#include "host/doc_manager.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>

namespace {

// Checks sizes and positions as they come out on the real screen and document area, so the limits
// are worked out from those areas and not written as fixed rectangles.
class MainWindowTest : public AppFixture {
protected:
    void NewDatabase(const QString& name) {
        // The path waits in the queue for the file dialog that the command opens.
        ui->fileAnswers.push_back(data + "/" + name);
        host::SendCommand(cmd::NewDatabase);
    }
    // Finds the popup by its title, ampersand included, in the menu bar that is up now. It returns
    // null if that bar has no such popup.
    QMenu* WindowMenu() {
        for (QMenu* m : app->MainFrame()->MenuPopups())
            if (m->title() == "&Window")
                return m;
        return nullptr;
    }
};

TEST_F(MainWindowTest, AFirstStartOpensLargeInsideTheScreen) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CMainFrame* frame = app->MainFrame();
    const QRect area = frame->screen()->availableGeometry();
    const QRect shown = frame->frameGeometry();
    EXPECT_TRUE(area.contains(frame->geometry())) << shown.x() << "," << shown.y();
    // geometry() leaves out the window frame, so the distance from the top leaves room for the
    // title bar above it.
    EXPECT_GE(frame->geometry().top(), area.top() + 8);
    EXPECT_GT(frame->width(), 500);
    EXPECT_GT(frame->height(), 400);
}

TEST_F(MainWindowTest, TheZoomBoxShowsThreeDigits) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::NewLabel);
    auto* child = qobject_cast<CChildFrame*>(app->MainFrame()->ActiveChildFrame());
    ASSERT_NE(child, nullptr);
    QLabel* zoom = child->PageBar()->ZoomText();
    // The label must be wider than its text by at least two pixels, measured in the label's own
    // font, or the last digit or the percent sign could be cut off.
    for (const char* text : {"100%", "200%", "999%"})
        EXPECT_GE(zoom->width(), zoom->fontMetrics().horizontalAdvance(text) + 2) << text;
}

TEST_F(MainWindowTest, CascadeKeepsWindowsLargeAndTileIncludesTheDatabase) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::NewLabel);
    host::SendCommand(cmd::NewLabel);
    NewDatabase("people.dbl");
    QMdiArea* area = app->MainFrame()->MdiArea();
    const QList<QMdiSubWindow*> windows = area->subWindowList();
    ASSERT_EQ(windows.size(), 3);
    // The viewport is the space that the document windows really share, without the scroll bars of
    // the area.
    const QRect room = area->viewport()->rect();

    host::SendCommand(cmd::WindowCascade);
    for (QMdiSubWindow* w : windows) {
        // Two thirds of the room, less one pixel for the rounding of the division.
        EXPECT_GE(w->width(), room.width() * 2 / 3 - 1) << w->windowTitle().toStdString();
        EXPECT_GE(w->height(), room.height() * 2 / 3 - 1) << w->windowTitle().toStdString();
    }
    EXPECT_NE(windows[0]->pos(), windows[1]->pos());

    host::SendCommand(cmd::WindowTile);
    int covered = 0;
    for (int i = 0; i < windows.size(); ++i) {
        EXPECT_TRUE(windows[i]->isVisible());
        EXPECT_TRUE(room.contains(windows[i]->geometry())) << i;
        covered += windows[i]->width() * windows[i]->height();
        // Starting at i + 1 compares each pair once and never a window with itself.
        for (int j = i + 1; j < windows.size(); ++j)
            EXPECT_FALSE(windows[i]->geometry().intersects(windows[j]->geometry())) << i << " " << j;
    }
    // The windows lie inside the room and do not overlap, so their summed areas are the space
    // covered. At least nine tenths must be filled, which leaves a little for rounding.
    EXPECT_GE(covered, room.width() * room.height() * 9 / 10);
}

TEST_F(MainWindowTest, TheWindowMenuMarksTheActiveWindowAndMenusLeaveNoStaleHint) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::NewLabel);
    host::SendCommand(cmd::NewLabel);
    QMenu* window = WindowMenu();
    ASSERT_NE(window, nullptr);
    // The list of windows is brought up to date when the menu is about to open; sending the signal
    // does this without showing the menu.
    emit window->aboutToShow();
    std::vector<bool> marks;
    for (QAction* a : window->actions())
        if (host::CommandId(a) >= cmd::WindowFirst)
            marks.push_back(a->isChecked());
    QMdiArea* area = app->MainFrame()->MdiArea();
    const qsizetype active = area->subWindowList().indexOf(area->activeSubWindow());
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_TRUE(marks[size_t(active)]);
    EXPECT_FALSE(marks[size_t(1 - active)]);

    CTipStatusBar* status = app->MainFrame()->TipStatusBar();
    status->showMessage("Bold");
    // Closing the menu has to clear the hint, or the text of the last item would stay in the
    // status bar.
    emit window->aboutToHide();
    EXPECT_TRUE(status->currentMessage().isEmpty());
}

}  // namespace
