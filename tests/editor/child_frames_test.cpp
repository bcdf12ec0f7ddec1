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

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace {

class ChildFramesTest : public AppFixture {
protected:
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
    bool h = true, v = true;
    frame->GetScrollBarsVisible(&h, &v);
    EXPECT_FALSE(h);
    EXPECT_FALSE(v);
    EXPECT_EQ(frame->HorizontalRuler()->Offset(), 0);

    const int32_t width = view->width();
    view->SetScrollExtent(1000, view->height() - 10);
    view->ScrollTo(120, 0);
    frame->GetScrollBarsVisible(&h, &v);
    EXPECT_TRUE(h);
    EXPECT_FALSE(v);
    EXPECT_EQ(frame->HorizontalRuler()->Offset(), 120);
    EXPECT_EQ(frame->VerticalRuler()->Offset(), 0);
    ScrollState back;
    frame->GetScrollState(&back, nullptr);
    EXPECT_EQ(back, (ScrollState{0, 1000, width, 120}));

    const QSize areaBefore = view->size();
    view->SetScrollExtent(1000, 1000);
    view->ScrollTo(120, 120);
    frame->GetScrollBarsVisible(nullptr, &v);
    EXPECT_TRUE(v);
    EXPECT_EQ(frame->VerticalRuler()->Offset(), 120);
    EXPECT_LT(view->width(), areaBefore.width());
}

TEST_F(ChildFramesTest, ThePageBarShowsWhatTheDocumentTellsIt) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    CChildFrame* frame = NewLabelWindow();
    ASSERT_NE(frame, nullptr);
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
    EXPECT_EQ(frame->PageBar()->ScrollBar()->geometry().right(), frame->PageBar()->width() - sb - 1);
}

TEST_F(ChildFramesTest, ADatabaseWindowShowsBothPanesAndGrowsNoLarger) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    ui->fileAnswers.push_back(data + "/people.dbl");
    host::SendCommand(cmd::NewDatabase);
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto* frame = qobject_cast<CChFrameDB*>(sub->widget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetActiveView(), frame->Form());
    EXPECT_EQ(frame->Browser()->GetDocument(), frame->Form()->GetDocument());
    EXPECT_LT(sub->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_GE(sub->maximumWidth(), frame->Browser()->sizeHint().width() + frame->Form()->sizeHint().width());
}

}  // namespace
