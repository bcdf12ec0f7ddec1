// Label and database windows inside the running application.
#include "support/app_fixture.h"

#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/page_bar.h"
#include "editor/ruler.h"
#include "host/doc_manager.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

// Runs against the whole application, so each test has to call Start before it sends a command or
// asks for a window.
class ChildFramesTest : public AppFixture {
protected:
    // Returns the frame of the window that is active after the command. The result is null when no
    // window is active or when the active one holds another kind of widget, so callers check it
    // before use.
    CChildFrame* NewLabelWindow() {
        host::SendCommand(cmd::NewLabel);
        QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
    }
};

TEST_F(ChildFramesTest, HidingTheRulersGivesTheViewTheirRoom) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CChildFrame* frame = NewLabelWindow();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->LabelView(), nullptr);
    EXPECT_EQ(host::QueryCommand(cmd::ShowRulers).check, 1);
    const QSize with = frame->GetViewArea();
    const QSize viewWith = frame->LabelView()->size();
    host::SendCommand(cmd::ShowRulers);
    EXPECT_EQ(host::QueryCommand(cmd::ShowRulers).check, 0);
    // The rulers take 28 pixels from the width and 22 from the height, the same size as the corner
    // piece between them. The reported area and the real widget must both grow by that amount, and
    // the area must shrink back exactly when the rulers return.
    EXPECT_EQ(frame->GetViewArea(), with + QSize(28, 22));
    EXPECT_EQ(frame->LabelView()->size(), viewWith + QSize(28, 22));
    EXPECT_FALSE(frame->HorizontalRuler()->isVisible());
    host::SendCommand(cmd::ShowRulers);
    EXPECT_EQ(frame->GetViewArea(), with);
    EXPECT_TRUE(frame->VerticalRuler()->isVisible());
    EXPECT_EQ(frame->Corner()->geometry(), QRect(0, 0, 28, 22));
}

TEST_F(ChildFramesTest, ScrollBarsShowOnlyWhenThereIsMoreThanAPage) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CChildFrame* frame = NewLabelWindow();
    ASSERT_NE(frame, nullptr);
    // The view keeps the bars: at 25 % the whole extent fits it.
    CLabelsView* view = frame->LabelView();
    frame->LabelDocument()->SetViewSize(1, false);
    // Both flags start as true, so the false results below must have been written by the call.
    bool h = true, v = true;
    frame->GetScrollBarsVisible(&h, &v);
    EXPECT_FALSE(h);
    EXPECT_FALSE(v);
    EXPECT_EQ(frame->HorizontalRuler()->Offset(), 0);

    const int32_t width = view->width();
    // The extent is wider than the view but ten pixels lower than it, so only the horizontal bar
    // is called for. The rulers must follow the scroll position: 120 across, 0 down.
    view->SetScrollExtent(1000, view->height() - 10);
    view->ScrollTo(120, 0);
    frame->GetScrollBarsVisible(&h, &v);
    EXPECT_TRUE(h);
    EXPECT_FALSE(v);
    EXPECT_EQ(frame->HorizontalRuler()->Offset(), 120);
    EXPECT_EQ(frame->VerticalRuler()->Offset(), 0);
    ScrollState back;
    frame->GetScrollState(&back, nullptr);
    // The state combines the range 0 to 1000, the page, which is the view width measured before
    // scrolling, and the position 120.
    EXPECT_EQ(back, (ScrollState{0, 1000, width, 120}));

    const QSize areaBefore = view->size();
    view->SetScrollExtent(1000, 1000);
    view->ScrollTo(120, 120);
    frame->GetScrollBarsVisible(nullptr, &v);
    EXPECT_TRUE(v);
    EXPECT_EQ(frame->VerticalRuler()->Offset(), 120);
    // A vertical bar takes its room from the view, so the view must become narrower once the
    // height no longer fits.
    EXPECT_LT(view->width(), areaBefore.width());
}

TEST_F(ChildFramesTest, ThePageBarShowsWhatTheDocumentTellsIt) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CChildFrame* frame = NewLabelWindow();
    ASSERT_NE(frame, nullptr);
    // Previous is disabled in a new label, so finding it enabled later proves that
    // EnablePageArrows reached the button.
    EXPECT_FALSE(frame->PageBar()->PreviousButton()->isEnabled());
    frame->SetPageText(2, 5);
    frame->SetZoomText(QStringLiteral("Fit"));
    frame->EnablePageArrows(true, false);
    EXPECT_EQ(frame->PageBar()->PageText()->text(), QStringLiteral("pg. 2 of 5"));
    EXPECT_EQ(frame->PageBar()->ZoomText()->text(), QStringLiteral("Fit"));
    EXPECT_TRUE(frame->PageBar()->PreviousButton()->isEnabled());
    EXPECT_FALSE(frame->PageBar()->NextButton()->isEnabled());
    // The scroll bar reaches the right edge less a vertical bar's width.
    frame->resize(640, 400);
    const int sb = frame->VerticalScrollBar()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // QRect::right() is left + width - 1, hence the extra 1. With a page bar 600 wide and a scroll
    // bar extent of 16, the right edge is 583. The extent comes from the style because it varies
    // between platforms.
    EXPECT_EQ(frame->PageBar()->ScrollBar()->geometry().right(), frame->PageBar()->width() - sb - 1);
}

TEST_F(ChildFramesTest, ADatabaseWindowShowsBothPanesAndGrowsNoLarger) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // The answer must be queued before the command is sent, because the command takes the file
    // name while it runs.
    ui->fileAnswers.push_back(data + "/people.dbl");
    host::SendCommand(cmd::NewDatabase);
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* frame = qobject_cast<CChFrameDB*>(sub->widget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetActiveView(), frame->Form());
    // Browser and form have to show one shared document, not two copies of the same database.
    EXPECT_EQ(frame->Browser()->GetDocument(), frame->Form()->GetDocument());
    // QWIDGETSIZE_MAX is Qt's value for no limit, so anything below it means that the window has
    // been given one. The limit must still leave room for both panes side by side.
    EXPECT_LT(sub->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_GE(sub->maximumWidth(), frame->Browser()->sizeHint().width() + frame->Form()->sizeHint().width());
}

// Windows made while another is maximised, as "New Label" leaves each one
// and as a file opened then comes up: once nothing is maximised any more,
// each has a size to work in and a place of its own, one step down and
// right of the one made before it.
TEST_F(ChildFramesTest, WindowsMadeBesideAMaximisedOneComeBackLargeAndCascaded) {
    enum class Made { NewLabel, OpenedFile };
    enum class Ended { RestorePressed, MaximisedClosed };
    const struct {
        const char* what;
        Made second;
        Ended ended;
    } cases[] = {
        {"new label, Restore pressed", Made::NewLabel, Ended::RestorePressed},
        {"new label, maximised window closed", Made::NewLabel, Ended::MaximisedClosed},
        {"opened file, Restore pressed", Made::OpenedFile, Ended::RestorePressed},
    };
    // Each case starts and stops the application by itself, so no window or position is carried
    // into the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        QString path;
        if (c.second == Made::OpenedFile) {
            // A file with no window state kept for it.
            path = data + "/kept.lbl";
            // Saving a new label takes its name from this queue, which leaves a real file on disk
            // to be opened as the third window.
            ui->fileAnswers.push_back(path);
            host::SendCommand(cmd::NewLabel);
            host::SendCommand(cmd::FileSave);
            host::SendCommand(cmd::FileClose);
            Flush();
            // The assertion also demands that the file existed. If closing the label had left
            // nothing to delete, the case would not show that kept state had been removed.
            ASSERT_TRUE(QFile::remove(Data("BVLDocPref")));
        }
        QMdiArea* area = app->MainFrame()->MdiArea();
        host::SendCommand(cmd::NewLabel);
        host::SendCommand(cmd::NewLabel);
        if (c.second == Made::OpenedFile)
            ASSERT_NE(app->OpenDocumentFile(path), nullptr);
        else
            host::SendCommand(cmd::NewLabel);
        Flush();
        QMdiSubWindow* maximised = area->activeSubWindow();
        ASSERT_NE(maximised, nullptr);
        // The newest window must be active and maximised at this point, otherwise neither way of
        // ending the maximised state would test anything.
        ASSERT_TRUE(maximised->isMaximized());
        if (c.ended == Ended::RestorePressed) {
            QAction* restore = nullptr;
            // Restore is triggered through the window's own system menu, as a user would do it,
            // instead of by calling showNormal().
            for (QAction* a : maximised->systemMenu()->actions())
                if (a->text() == QStringLiteral("&Restore"))
                    restore = a;
            ASSERT_NE(restore, nullptr);
            restore->trigger();
        } else {
            // FileClose acts on the active window, which is the maximised one, so two of the three
            // windows remain.
            host::SendCommand(cmd::FileClose);
        }
        Flush();
        // Creation order matters because each window is compared with the one made just before it.
        // Stacking order would change with activation and upset the steps.
        const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
        ASSERT_EQ(windows.size(), c.ended == Ended::RestorePressed ? 3 : 2);
        const QRect workspace = area->viewport()->rect();
        for (qsizetype i = 0; i < windows.size(); ++i) {
            const QRect shown = windows[i]->geometry();
            SCOPED_TRACE(QStringLiteral("window %1 at %2,%3 %4x%5 in %6x%7")
                             .arg(i + 1)
                             .arg(shown.x())
                             .arg(shown.y())
                             .arg(shown.width())
                             .arg(shown.height())
                             .arg(workspace.width())
                             .arg(workspace.height())
                             .toStdString());
            EXPECT_FALSE(windows[i]->isMaximized());
            EXPECT_TRUE(workspace.contains(shown));
            EXPECT_GE(shown.width(), workspace.width() / 2);
            EXPECT_GE(shown.height(), workspace.height() / 2);
            if (i == 0) {
                EXPECT_EQ(shown.topLeft(), workspace.topLeft());
            } else {
                // The step may have any size but must go right and down by equal amounts. From
                // (0,0) a window at (24,24) passes, while one at (24,20) fails.
                const QPoint step = shown.topLeft() - windows[i - 1]->geometry().topLeft();
                EXPECT_GT(step.x(), 0);
                EXPECT_EQ(step.x(), step.y());
            }
        }
        // Exit is processed before Stop, so the next case can call Start again.
        host::SendCommand(cmd::AppExit);
        Flush();
        Stop();
    }
}

}  // namespace
