// A label window at work: the view scrolling, the rulers and the corner
// box following it, the page bar zooming and paging.
#include "support/app_fixture.h"

#include "docmodel/curr_page.h"
#include "docmodel/page_table.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/print_manager.h"
#include "editor/page_bar.h"
#include "editor/ruler.h"
#include "editor/zoom.h"
#include "host/input.h"
#include "host/print_device.h"
#include "support/label_doc_fixture.h"
#include "support/tool_session_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Builds the event and hands it over with sendEvent, which returns only after the widget has
// handled it, so the expectations after a call already see the result. The position is in the
// widget's own coordinates, and the global one is derived from it.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt's buttons() names what is still held after the event, so a release no longer lists its
    // button. Moves are sent with none held either, which means a drag in these tests continues by
    // the view's own drag mode.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::NoButton
                                         : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Opens a real label window in the running program for each test and keeps plain pointers to its
// frame, view and document. The fixture does not own them, so nothing here deletes them.
class LabelWindowTest : public AppFixture {
protected:
    // The frame is checked before the view and the document are read from it. A failed ASSERT here
    // makes the test framework skip the test body, so tests use the three pointers without
    // checking them again.
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        frame = NewLabelWindow();
        ASSERT_NE(frame, nullptr);
        view = frame->LabelView();
        doc = frame->LabelDocument();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(doc, nullptr);
    }

    // A point of the document (points) where the view shows it.
    QPoint InView(Point p) const {
        // The two steps convert p in place and must keep this order: document points to the zoomed
        // screen position first, then to a pixel of the view. As p is a copy, the caller's point
        // stays as it was.
        doc->DocToScreenPoint(&p);
        view->PointToDevice(&p);
        return QPoint(p.x, p.y);
    }

    CChildFrame* frame = nullptr;
    CLabelsView* view = nullptr;
    CLabelsDoc* doc = nullptr;
};

TEST_F(LabelWindowTest, ThePageBarPagesThroughTheDocument) {
    // A new document has one page, so two more give the "of 3" in the texts below.
    doc->PageTable()->InsertPages(1, 2, -2, 0);
    doc->GoToPage(1);
    CPageBar* bar = frame->PageBar();
    struct Step {
        QToolButton* button;
        const char* text;
        bool previous;
        bool next;
    };
    // The steps build on each other: every click starts from the page the step before it left. The
    // first has no button and checks what GoToPage alone shows.
    const Step steps[] = {
        {nullptr, "pg. 1 of 3", false, true},
        {bar->NextButton(), "pg. 2 of 3", true, true},
        {bar->NextButton(), "pg. 3 of 3", true, false},
        {bar->PreviousButton(), "pg. 2 of 3", true, true},
        {bar->PreviousButton(), "pg. 1 of 3", false, true},
    };
    for (const Step& s : steps) {
        if (s.button)
            s.button->click();
        EXPECT_EQ(bar->PageText()->text(), QString::fromLatin1(s.text));
        EXPECT_EQ(bar->PreviousButton()->isEnabled(), s.previous) << s.text;
        EXPECT_EQ(bar->NextButton()->isEnabled(), s.next) << s.text;
        // Character 4 of "pg. 2 of 3" is the page digit, so '2' - '0' gives 2. This works for page
        // numbers of one digit only.
        EXPECT_EQ(doc->GetCurrentPage(), s.text[4] - '0');
    }
}

TEST_F(LabelWindowTest, AfterPrintingThePageBoxNamesTheShownPage) {
    doc->PageTable()->InsertPages(1, 1, -2, 0);
    doc->GoToPage(1);
    // The job owns its device; the count of pages outlives it.
    struct CountingPrinter : host::RecordingPrintDevice {
        explicit CountingPrinter(int* count)
            : RecordingPrintDevice(host::PrinterCaps(300, 2550, 3300, 0, 0, 2550, 3300)), count_(count) {}
        // Counts the page and then lets the base class start it, so the recording goes on as
        // usual.
        host::DrawContext* startPage() override {
            ++*count_;
            return RecordingPrintDevice::startPage();
        }
        int* count_;
    };
    int printed = 0;
    auto printer = std::make_unique<CountingPrinter>(&printed);
    // Takes the place of the print dialog: it fills in the job as a user would and returns 1 to go
    // ahead. The printer is moved into the job, so this function has a device for one call only.
    doc->PrintManager()->printDialog = [&](PrintJobRecord& job) {
        // With both ends left at 0 the job covers the whole document, which is why two page starts
        // are counted below.
        job.from = job.to = 0;
        job.copies = 1;
        job.printerDC = std::move(printer);
        return 1;
    };
    host::SendCommand(cmd::SheetOfActiveLabels);  // Print > Sheet of Active Labels...
    EXPECT_EQ(printed, 2);
    // Printing went through both pages, yet the document must be back on the page shown before,
    // and the page bar must agree with it.
    EXPECT_EQ(doc->GetCurrentPage(), 1);
    EXPECT_EQ(frame->PageBar()->PageText()->text(), QStringLiteral("pg. 1 of 2"));
    EXPECT_FALSE(frame->PageBar()->PreviousButton()->isEnabled());
    EXPECT_TRUE(frame->PageBar()->NextButton()->isEnabled());
}

// The only page is the first and the last at once, so neither direction has anywhere to go.
TEST_F(LabelWindowTest, AOnePageDocumentDisablesBothArrows) {
    doc->GoToPage(1);
    EXPECT_EQ(frame->PageBar()->PageText()->text(), QStringLiteral("pg. 1 of 1"));
    EXPECT_FALSE(frame->PageBar()->PreviousButton()->isEnabled());
    EXPECT_FALSE(frame->PageBar()->NextButton()->isEnabled());
}

TEST_F(LabelWindowTest, TheZoomMenuZoomsTheViewTheTextAndTheRulers) {
    QMenu* menu = frame->PageBar()->ZoomMenu();
    ASSERT_NE(menu, nullptr);
    struct Case {
        const char* item;
        int32_t percent;
        const char* text;
    };
    // 100 % comes after 25 %, so choosing it has a real change to make.
    const Case cases[] = {{"200%", 200, "200%"}, {"25%", 25, "25%"}, {"Actual Size 100%", 100, "100%"}};
    for (const Case& c : cases) {
        // Items are found by their text. If none matches, the pointer stays null and the ASSERT
        // below names the item that is gone.
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromLatin1(c.item))
                chosen = action;
        ASSERT_NE(chosen, nullptr) << c.item;
        // Triggering the action emits the same signal as a user's choice, without opening the
        // menu.
        chosen->trigger();
        EXPECT_EQ(doc->GetZoomPercent(), c.percent) << c.item;
        EXPECT_EQ(frame->PageBar()->ZoomText()->text(), QString::fromLatin1(c.text)) << c.item;
        EXPECT_EQ(frame->HorizontalRuler()->GetSettings().zoom, c.percent) << c.item;
        EXPECT_EQ(frame->VerticalRuler()->GetSettings().zoom, c.percent) << c.item;
    }
    EXPECT_EQ(menu->actions().size(), 8);  // seven sizes and a separator before Other
    // Entry 6 is the separator, so six entries stand before it and one after it: 6 + 1 + 1 = 8.
    EXPECT_TRUE(menu->actions()[6]->isSeparator());
}

TEST_F(LabelWindowTest, TheZoomToolTakesTheRulersAlong) {
    doc->SelectTool(10, 1);
    const QPoint spot(200, 100);
    {
        // The release is scripted before the press is sent, because SendMouse does not return
        // until the press is handled and there is no later moment to let the button go. The inner
        // block ends the script before the right button is tried.
        host::ScriptedInput script;
        script.setKey(host::vk::LButton, true);
        const QPoint g = view->mapToGlobal(spot);
        script.setPointer(Point{g.x(), g.y()});
        script.release(host::vk::LButton);
        SendMouse(view, QEvent::MouseButtonPress, spot, Qt::LeftButton);
    }
    // One click goes a step up from 100 to 125, and the right button below takes the same step
    // back.
    EXPECT_EQ(doc->GetZoomPercent(), 125);
    EXPECT_EQ(frame->HorizontalRuler()->GetSettings().zoom, 125);
    EXPECT_EQ(frame->VerticalRuler()->GetSettings().zoom, 125);
    // The right button zooms out again.
    SendMouse(view, QEvent::MouseButtonPress, spot, Qt::RightButton);
    SendMouse(view, QEvent::MouseButtonRelease, spot, Qt::RightButton);
    EXPECT_EQ(doc->GetZoomPercent(), 100);
    EXPECT_EQ(frame->HorizontalRuler()->GetSettings().zoom, 100);
}

TEST_F(LabelWindowTest, TheRightButtonOpensThePointersMenuThroughTheDocument) {
    int32_t opened = 0;
    // Records the id instead of opening a menu, which would otherwise wait for a user. An id of 0
    // at the end would mean that nothing was asked for.
    doc->contextMenuOpener = [&](int32_t id, bool, int32_t, int32_t) { opened = id; };
    doc->SelectTool(0, 1);
    // Both halves of the click are sent, since the menu is asked for on the release and only after
    // a press.
    SendMouse(view, QEvent::MouseButtonPress, QPoint(50, 50), Qt::RightButton);
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::RightButton);
    EXPECT_EQ(opened, 535);
}

TEST_F(LabelWindowTest, TheRulersFollowAMoveWithTheSelectionsExtent) {
    CFrame* box = zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 160});
    box->Recalc(true);
    doc->SelectTool(0, 1);
    // The middle of the frame: (300 + 340) / 2 = 320 and (120 + 160) / 2 = 140. A press there
    // takes hold of the frame itself and not of an edge.
    Point at{320, 140};
    doc->DocToScreenPoint(&at);
    // Pressed on the frame and moved 10 units right.
    Point device = at;
    // Two positions are needed from here on. The tool's event takes the logical point in "at",
    // while the scripted pointer works in global pixels, reached through the view's device
    // coordinates.
    view->PointToDevice(&device);
    {
        host::ScriptedInput script;
        script.setKey(host::vk::LButton, true);
        const QPoint g = view->mapToGlobal(QPoint(device.x, device.y));
        script.setPointer(Point{g.x(), g.y()});
        script.move(Point{g.x() + 10, g.y()});
        script.release(host::vk::LButton);
        ToolMouseEvent press;
        press.x = at.x;
        press.y = at.y;
        // The press goes straight to the tool, not through the view. The tool follows the scripted
        // pointer until the scripted release, so the whole move is over when the call returns.
        doc->Tool(0)->OnMouseDown(press);
    }
    EXPECT_GT(box->attr.geometry.x, 300);
    CRuler* ruler = frame->HorizontalRuler();
    // A move keeps the frame's width, 340 - 300 = 40, so the distance between the markers can be
    // checked without knowing how far the frame went.
    ASSERT_NE(ruler, nullptr);
    // Both edges of the moved frame: 40 points apart at the window's zoom.
    EXPECT_EQ(ruler->Marker2() - ruler->Marker1(), doc->DocToScreen(40));
}

// The fixture destroys the main frame with the window still open: its
// closing child windows must not call back into the frame going away.
TEST_F(LabelWindowTest, TheMainFrameGoesWithAModifiedWindowStillOpen) { doc->SetModifiedFlag(true); }

TEST_F(LabelWindowTest, FitInATinyWindowNeverGivesTheRulersZero) {
    // Hardly any room is left to fit a page into, so the computed zoom would drop to nothing
    // without a lower limit. The limit of 1 has to hold for the page's zoom and for the rulers'
    // copy of it.
    view->resize(2, 2);
    doc->SetViewSize(kViewSizeFit, false);
    EXPECT_GE(doc->CurrPage()->Zoom().numerator, 1);
    EXPECT_GE(frame->HorizontalRuler()->GetSettings().zoom, 1);
    EXPECT_EQ(frame->PageBar()->ZoomText()->text(), QStringLiteral("Fit"));
    // The ruler must still have drawn its picture at this extreme zoom.
    EXPECT_FALSE(frame->HorizontalRuler()->Picture().isNull());
}

TEST_F(LabelWindowTest, CtrlClickOnTheCornerCyclesBothRulersUnits) {
    host::ScriptedInput input;
    // The key is set in the scripted input because the move below carries no modifiers, and the
    // corner still has to notice that Ctrl is down.
    input.setKey(host::vk::Control, true);
    CRulerCorner* corner = frame->Corner();
    SendMouse(corner, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(corner->Mode(), CRulerCorner::kModeUnitName);
    // The rulers start in the preferences' unit, centimetres, and go round
    // the four units back to it.
    EXPECT_EQ(frame->HorizontalRuler()->GetSettings().unit, UnitCentimeters);
    // One full round from centimetres. The last entry is the starting unit again, so the test also
    // covers the wrap at the end of the cycle.
    const int16_t steps[] = {UnitPicas, UnitPoints, UnitInches, UnitCentimeters};
    for (const int16_t unit : steps) {
        SendMouse(corner, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::ControlModifier);
        SendMouse(corner, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::ControlModifier);
        EXPECT_EQ(frame->HorizontalRuler()->GetSettings().unit, unit);
        EXPECT_EQ(frame->VerticalRuler()->GetSettings().unit, unit);
        // The click also changes the document's preferences, one for each ruler, and not just the
        // rulers on screen.
        EXPECT_EQ(doc->horizontalRulerUnitPref, unit);
        EXPECT_EQ(doc->verticalRulerUnitPref, unit);
    }
    input.setKey(host::vk::Control, false);
    // Letting go of the key changes nothing by itself here: the corner picks its mode anew when
    // the pointer moves over it.
    SendMouse(corner, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton);
    EXPECT_EQ(corner->Mode(), CRulerCorner::kModeCrosshair);
}

TEST_F(LabelWindowTest, TheCornerBoxDragMovesBothRulersOrigins) {
    host::ScriptedInput input;
    // The press goes to the corner box but the moves and the release go to the view, so the corner
    // has to hand the drag over to the view.
    SendMouse(frame->Corner(), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(view->DragMode(), CLabelsView::kDragOrigin);
    // copy() makes a separate image. A plain QImage assignment could go on sharing the pixels that
    // the view draws into.
    const QImage before = view->Surface().image().copy();
    SendMouse(view, QEvent::MouseMove, QPoint(60, 70), Qt::NoButton);
    Point expected{60, 70};
    view->PointToLogical(&expected);
    EXPECT_EQ(view->CrosshairPoint(), expected);
    EXPECT_NE(view->Surface().image(), before);  // the crosshair is shown
    // The release is at another point than the last move, so the origins checked below must come
    // from the release and not from the last crosshair position.
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(80, 90), Qt::LeftButton);
    EXPECT_EQ(view->DragMode(), CLabelsView::kDragNone);
    // A point of -1, -1 stands for no crosshair, and the end of the drag must bring it back.
    EXPECT_EQ(view->CrosshairPoint(), (Point{-1, -1}));
    // At 100 % the zero point is the release point's logical position.
    Point released{80, 90};
    view->PointToLogical(&released);
    EXPECT_DOUBLE_EQ(frame->HorizontalRuler()->GetSettings().origin, released.x);
    EXPECT_DOUBLE_EQ(frame->VerticalRuler()->GetSettings().origin, released.y);
}

TEST_F(LabelWindowTest, MovingOverTheViewMovesBothRulersMarkers) {
    SendMouse(view, QEvent::MouseMove, QPoint(40, 30), Qt::NoButton);
    const QPoint global = view->mapToGlobal(QPoint(40, 30));
    // A marker is kept in its ruler's own coordinates. The view and the rulers start at different
    // places in the window, so the position goes through global coordinates to be compared.
    EXPECT_EQ(frame->HorizontalRuler()->Marker1(), frame->HorizontalRuler()->mapFromGlobal(global).x());
    EXPECT_EQ(frame->VerticalRuler()->Marker1(), frame->VerticalRuler()->mapFromGlobal(global).y());
    // Over a ruler only that ruler's marker follows.
    SendMouse(frame->HorizontalRuler(), QEvent::MouseMove, QPoint(90, 10), Qt::NoButton);
    EXPECT_EQ(frame->HorizontalRuler()->Marker1(), 90);
    EXPECT_EQ(frame->VerticalRuler()->Marker1(), frame->VerticalRuler()->mapFromGlobal(global).y());
}

TEST_F(LabelWindowTest, AGuidePulledFromARulerLandsWhereItIsReleased) {
    struct Case {
        // A pointer to the getter, so one loop can pull from either ruler of the same frame.
        CRuler* (CChildFrame::*ruler)() const;
        uint8_t kind;
        Point release;  // document points from the page's corner
        int16_t position;
    };
    // A horizontal guide keeps the y of its release and a vertical one the x: 32 from (12, 32) and
    // 42 from (42, 40). The two coordinates differ in both cases, so a mix-up would show.
    const Case cases[] = {
        {&CChildFrame::HorizontalRuler, kGuideHorizontal, {12, 32}, 32},
        {&CChildFrame::VerticalRuler, kGuideVertical, {42, 40}, 42},
    };
    const Rect& page = doc->viewBlock.pageRects[0];
    int index = 0;
    for (const Case& c : cases) {
        CRuler* ruler = (frame->*c.ruler)();
        host::ScriptedInput input;
        const QPoint press = ruler->mapToGlobal(QPoint(5, 5));
        input.setPointer(Point{press.x(), press.y()});
        input.setKey(host::vk::LButton, true);
        const QPoint release =
            view->mapToGlobal(InView(Point{page.left + c.release.x, page.top + c.release.y}));
        // The pointer stops short of the goal first. A guide that kept an earlier position would
        // be 3 pixels off before the zoom is applied.
        input.move(Point{release.x() - 3, release.y() - 3});
        input.move(Point{release.x(), release.y()});
        input.release(host::vk::LButton);
        // The moves and the release are already scripted, so this one press runs the whole pull
        // and the guide is there when it returns.
        SendMouse(ruler, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        // The index moves on with each case, as the guides are expected in the order they were
        // pulled: entry 0 horizontal, entry 1 vertical.
        const GuideEntry& guide = doc->CurrPage()->Guides(0)[index++];
        EXPECT_EQ(guide.kind, c.kind);
        EXPECT_EQ(guide.position, c.position);
    }
    // Closing without the question whether to save.
    doc->SetModifiedFlag(false);
}

TEST_F(LabelWindowTest, AWindowSizedRenderingShowsSheetRulersAndCorner) {
    frame->resize(800, 500);
    // Lets the new size reach the child widgets before anything is measured or scrolled.
    QApplication::processEvents();
    doc->SetViewSize(kViewSize100, false);
    view->ScrollTo(0, 0);
    doc->RefreshLabelView();
    // Brings the view's surface up to date now, so the picture taken next does not show older
    // contents.
    view->UpdateNow();
    const QImage shot = frame->grab().toImage();
    // Maps a point of the view into the frame's picture and drops the alpha byte, leaving the
    // plain colour to compare.
    auto at = [&](QPoint p) { return shot.pixel(view->mapTo(frame, p)) & 0xFFFFFF; };
    const Rect& page = doc->viewBlock.pageRects[0];
    const int32_t middleX = (page.left + page.right) / 2;
    // Half of the page's left and top offsets lies between the origin and the page's corner, so
    // this point is outside the sheet.
    const QPoint pasteboard = InView(Point{page.left / 2, page.top / 2});
    const QPoint outline = InView(Point{middleX, page.top});
    const QPoint inside = InView(Point{middleX, (page.top + page.bottom) / 2});
    EXPECT_EQ(at(pasteboard), 0xFFFFFFu);
    EXPECT_EQ(at(outline), 0x000000u);
    EXPECT_EQ(at(inside), 0xFFFFFFu);
    // The rulers and the corner are drawn in the button colour with dark ticks.
    const QRgb face = frame->palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, face);
    int darkInRuler = 0;
    // Looks along one row of pixels near the ruler's lower edge, 270 columns wide, and adds 1 for
    // each dark one. Asking for more than 10 proves that ticks are there without fixing their
    // exact places.
    for (int x = 30; x < 300; ++x)
        darkInRuler += qGray(shot.pixel(x, CChildFrame::kHorizontalRulerHeight - 2)) < 100;
    EXPECT_GT(darkInRuler, 10);
}

// ---- scrolling and input on a view of its own ----

class ViewInputTest : public ::testing::Test {
protected:
    // The view stands alone here, without a frame window. It gets its document and its size before
    // the initial update, and its height of 330 is the vertical page in the scrolling tests.
    void SetUp() override {
        doc = zendrel::test::MakeLabelDocument(1);
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
    }
    // The view goes first because it was given a plain pointer to the document.
    void TearDown() override {
        view.reset();
        doc.reset();
    }
    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
};

TEST_F(ViewInputTest, ScrollRequestsStayInsideTheRange) {
    view->SetScrollExtent(2000, 1000);
    doc->scrollingSpeed = 32;
    // A step is 32, so 100 goes up to 68 and 20 stops at 0. Requests beyond the end, such as 660 +
    // 32 = 692 or a thumb at 5000, stop at 1000 - 330 + 1 = 671, while the jump to the bottom goes
    // to 1000 - 330 = 670. The position counts for the thumb codes only: the end of scrolling
    // ignores its 10.
    struct Case {
        int32_t from;
        int32_t code;
        int32_t position;
        int32_t expected;
    };
    // Vertical: range 0 to 1000 with a page of 330.
    const Case cases[] = {
        {100, kScrollLineUp, 0, 68},       {20, kScrollLineUp, 0, 0},
        {100, kScrollLineDown, 0, 132},    {660, kScrollLineDown, 0, 671},
        {500, kScrollPageUp, 0, 170},      {300, kScrollPageUp, 0, 0},
        {0, kScrollPageDown, 0, 330},      {400, kScrollPageDown, 0, 671},
        {10, kScrollThumbTrack, 444, 444}, {10, kScrollThumbPosition, 55, 55},
        {300, kScrollTop, 0, 0},           {0, kScrollBottom, 0, 670},
        {300, kScrollEnd, 10, 300},        {10, kScrollThumbTrack, 5000, 671},
        {10, kScrollThumbTrack, -7, 0},
    };
    for (const Case& c : cases) {
        view->ScrollTo(0, c.from);
        // Makes sure that the case really starts where it says, so a wrong end position can be
        // blamed on OnScroll.
        ASSERT_EQ(view->ScrollPosition().y, c.from);
        view->OnScroll(Qt::Vertical, c.code, c.position);
        EXPECT_EQ(view->ScrollPosition().y, c.expected) << c.from << " code " << c.code;
        EXPECT_EQ(view->VerticalBar().position, c.expected);
        // The drawing origin moves against the scroll position. It has to agree with the position
        // and the bar, or the contents would be drawn in a different place than the bar shows.
        EXPECT_EQ(view->Surface().drawContext().viewportOrigin().y, -c.expected);
    }
    // The step is never larger than the page.
    doc->scrollingSpeed = 5000;
    view->ScrollTo(0, 0);
    view->OnScroll(Qt::Vertical, kScrollLineDown, 0);
    EXPECT_EQ(view->ScrollPosition().y, 330);
}

TEST_F(ViewInputTest, AnAxisWithoutABarStaysAtZero) {
    // The width of 2000 exceeds the view's 900, but the height of 200 fits into its 330, so only
    // the horizontal axis can scroll.
    view->SetScrollExtent(2000, 200);
    EXPECT_FALSE(view->ScrollBy(0, 50));
    // ScrollBy tells whether anything moved. Here the x part does, and the y part is dropped
    // without spoiling the call.
    EXPECT_TRUE(view->ScrollBy(70, 50));
    EXPECT_EQ(view->ScrollPosition(), (Point{70, 0}));
    EXPECT_FALSE(view->ScrollBy(0, 0));
    // Shrinking the extent below the client area goes back to the origin.
    view->SetScrollExtent(500, 200);
    EXPECT_EQ(view->ScrollPosition(), (Point{0, 0}));
}

// Records the click count the view reports for each press.
class CountingTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    bool OnMouseDown(const ToolMouseEvent&) override {
        // The count has to be read during the press, as the view is back at 0 once the press has
        // been handled.
        counts.push_back(GetClickCount());
        return true;
    }
    std::vector<int32_t> counts;
};

TEST_F(ViewInputTest, TheTextToolCountsThirdAndFourthPresses) {
    struct Case {
        int16_t tool;
        std::vector<int32_t> counts;
    };
    // Tool 1 counts on to four, while tool 0 starts again at 1 after a double click.
    const Case cases[] = {{1, {1, 2, 3, 4}}, {0, {1, 2, 1, 2}}};
    for (const Case& c : cases) {
        auto tool = std::make_unique<CountingTool>(doc.get());
        // The document takes over the tool, so a plain pointer is kept first to read the counts
        // later.
        CountingTool* counting = tool.get();
        doc->InstallTool(c.tool, std::move(tool));
        doc->currentTool = c.tool;
        const QPoint spot(400, 150);
        // Qt reports four quick clicks as press, double click, press, double click. The third one
        // looks like a fresh press, so the view has to keep count itself.
        SendMouse(view.get(), QEvent::MouseButtonPress, spot, Qt::LeftButton);
        SendMouse(view.get(), QEvent::MouseButtonDblClick, spot, Qt::LeftButton);
        SendMouse(view.get(), QEvent::MouseButtonPress, spot, Qt::LeftButton);
        SendMouse(view.get(), QEvent::MouseButtonDblClick, spot, Qt::LeftButton);
        EXPECT_EQ(counting->counts, c.counts) << c.tool;
        EXPECT_EQ(view->ClickCount(), 0);
        // Elsewhere the count starts again.
        counting->counts.clear();
        SendMouse(view.get(), QEvent::MouseButtonPress, QPoint(410, 150), Qt::LeftButton);
        EXPECT_EQ(counting->counts, std::vector<int32_t>{1}) << c.tool;
        // With -1 no tool is current, so the next case and the teardown do not start with this one
        // active.
        doc->currentTool = -1;
    }
}

TEST_F(ViewInputTest, CtrlAltDragScrollsTheContents) {
    // No tool takes the press: the view drags the contents itself.
    doc->currentTool = -1;
    view->SetScrollExtent(2000, 1000);
    view->ScrollTo(100, 100);
    host::ScriptedInput input;
    // Alt is given both as a scripted key and in the event's modifiers, so the two sources agree.
    input.setKey(host::vk::Menu, true);
    SendMouse(view.get(), QEvent::MouseButtonPress, QPoint(300, 200), Qt::LeftButton,
              Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(view->DragMode(), CLabelsView::kDragContents);
    SendMouse(view.get(), QEvent::MouseMove, QPoint(260, 170), Qt::NoButton);
    // The contents follow the hand: the pointer went 40 left and 30 up, so the scroll position
    // grows to 100 + 40 and 100 + 30.
    EXPECT_EQ(view->ScrollPosition(), (Point{140, 130}));
    // The anchor follows, so holding still scrolls no further.
    SendMouse(view.get(), QEvent::MouseMove, QPoint(260, 170), Qt::NoButton);
    EXPECT_EQ(view->ScrollPosition(), (Point{140, 130}));
    SendMouse(view.get(), QEvent::MouseButtonRelease, QPoint(260, 170), Qt::LeftButton);
    EXPECT_EQ(view->DragMode(), CLabelsView::kDragNone);
    // After the release the same kind of move must leave the contents alone.
    SendMouse(view.get(), QEvent::MouseMove, QPoint(200, 100), Qt::NoButton);
    EXPECT_EQ(view->ScrollPosition(), (Point{140, 130}));
}

}  // namespace

namespace {

// The label window tests' fixture in a smaller main window, for tests that need working scroll
// bars or the layout around them.
class LabelWindowBarsTest : public LabelWindowTest {
protected:
    void SetUp() override {
        LabelWindowTest::SetUp();
        // A window small enough for a page of scrolling at 200 %.
        app->MainFrame()->setGeometry(10, 10, 490, 390);
        Flush();
    }
};

TEST_F(LabelWindowBarsTest, BothScrollBarsScrollTheView) {
    doc->SetViewSize(kViewSize200, false);
    view->ScrollTo(0, 0);
    doc->scrollingSpeed = 20;
    struct Case {
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
        Point expected;
    };
    QScrollBar* horizontal = frame->PageBar()->ScrollBar();
    QScrollBar* vertical = frame->VerticalScrollBar();
    // The cases build on each other, starting at the origin with a step of 20. A page is the
    // view's height at that moment, so it is asked for rather than written as a number.
    const Case cases[] = {
        {horizontal, QAbstractSlider::SliderSingleStepAdd, {20, 0}},
        {vertical, QAbstractSlider::SliderSingleStepAdd, {20, 20}},
        {vertical, QAbstractSlider::SliderPageStepAdd, {20, 20 + view->height()}},
        {horizontal, QAbstractSlider::SliderSingleStepSub, {0, 20 + view->height()}},
        {vertical, QAbstractSlider::SliderToMinimum, {0, 0}},
    };
    for (const Case& c : cases) {
        // Uses the slider's own action, as a click on the bar's arrows or track does, so the link
        // from the bar to the view is tested too.
        c.bar->triggerAction(c.action);
        EXPECT_EQ(view->ScrollPosition(), c.expected) << c.action;
        // The view must not leave the bar behind: the value shown has to match the axis that this
        // bar stands for.
        EXPECT_EQ(c.bar->value(), c.bar == horizontal ? c.expected.x : c.expected.y) << c.action;
    }
    // The rulers follow the bars.
    horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(frame->HorizontalRuler()->Offset(), view->ScrollPosition().x);
    EXPECT_GT(frame->HorizontalRuler()->Offset(), 0);
}

// The bars scroll by odd steps over a hatched box and a text box with its
// dotted edge: the pixels the scroll moved and those drawn anew beside them
// make what a redraw of the whole view at that place makes.
TEST_F(LabelWindowBarsTest, AScrolledViewShowsWhatAWholeRedrawThereShows) {
    const int32_t left = doc->viewBlock.pageLeft, top = doc->viewBlock.pageTop;
    CFrame* hatched =
        zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{left + 10, top + 10, left + 90, top + 60});
    hatched->attr.fillColor = 6;
    hatched->attr.fillPattern = 4;
    hatched->Recalc(true);
    CFrame* box =
        zendrel::test::PlaceFrame(*doc, kFrameText, Rect{left + 40, top + 70, left + 150, top + 110});
    zendrel::test::FillWithNumberedLines(*doc, box, 2);
    // The box was filled through the text engine, so its lines are laid out before anything is
    // drawn.
    doc->FrameTable()->ReflowFrame(box->ident.frameId);
    doc->SetViewSize(kViewSize200, false);
    // Converted after the zoom is set, because the conversion depends on it. Scrolling there puts
    // the page's corner, with both boxes near it, at the view's origin.
    Point corner{left, top};
    doc->DocToScreenPoint(&corner);
    view->ScrollTo(corner.x, corner.y);
    view->UpdateNow();
    doc->scrollingSpeed = 7;
    QScrollBar* horizontal = frame->PageBar()->ScrollBar();
    QScrollBar* vertical = frame->VerticalScrollBar();
    const struct {
        const char* what;
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
    } steps[] = {
        {"a step right", horizontal, QAbstractSlider::SliderSingleStepAdd},
        {"a step down", vertical, QAbstractSlider::SliderSingleStepAdd},
        {"another step down", vertical, QAbstractSlider::SliderSingleStepAdd},
        {"a step left", horizontal, QAbstractSlider::SliderSingleStepSub},
    };
    Point before = view->ScrollPosition();
    for (const auto& s : steps) {
        s.bar->triggerAction(s.action);
        // A step that did not scroll would compare two equal pictures and prove nothing.
        ASSERT_NE(view->ScrollPosition(), before) << s.what;
        before = view->ScrollPosition();
        view->UpdateNow();
        // This copy holds the moved pixels plus the newly drawn strip. Invalidating everything
        // then forces a full redraw at the same position to compare it with.
        const QImage shown = view->Surface().image().copy();
        view->InvalidateAll();
        view->UpdateNow();
        EXPECT_EQ(DiffBox(shown, view->Surface().image()), "same") << s.what;
    }
}

TEST_F(LabelWindowBarsTest, TheZoomButtonOpensTheZoomMenu) {
    // The click returns with the menu still open, so the test can look at it. It is closed
    // afterwards so that it does not stay up during the teardown.
    frame->PageBar()->ZoomButton()->click();
    EXPECT_TRUE(frame->PageBar()->ZoomMenu()->isVisible());
    frame->PageBar()->ZoomMenu()->close();
}

TEST_F(LabelWindowBarsTest, TheCornerPictureStaysInTheBarsCorner) {
    // Two widths, so the picture has to move along when the bar is resized and cannot just happen
    // to be in place.
    for (int w : {500, 760}) {
        frame->resize(w, 400);
        QApplication::processEvents();
        CPageBar* bar = frame->PageBar();
        // QRect::right() is the last pixel inside the rectangle, so a picture flush with the edge
        // ends at width - 1, and likewise at the bottom.
        EXPECT_EQ(bar->Corner()->geometry().right(), bar->width() - 1) << w;
        EXPECT_EQ(bar->Corner()->geometry().bottom(), bar->height() - 1) << w;
    }
}

// Records where the context menu was asked for.
class MenuTool : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    bool OnContextMenu(int32_t x, int32_t y) override {
        asked.push_back(Point{x, y});
        // Returning true reports the request as handled.
        return true;
    }
    std::vector<Point> asked;
};

TEST_F(LabelWindowBarsTest, ARightClickAsksTheToolForItsMenuAtTheScreenPoint) {
    auto tool = std::make_unique<MenuTool>(doc);
    MenuTool* menu = tool.get();
    doc->InstallTool(2, std::move(tool));
    doc->currentTool = 2;
    SendMouse(view, QEvent::MouseButtonPress, QPoint(50, 60), Qt::RightButton);
    // Released 2 right and 1 down from the press, so the recorded point shows which of the two is
    // used.
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(52, 61), Qt::RightButton);
    // A release without its press asks nothing.
    SendMouse(view, QEvent::MouseButtonRelease, QPoint(52, 61), Qt::RightButton);
    const QPoint global = view->mapToGlobal(QPoint(52, 61));
    // The list must hold exactly one point: the release position in screen coordinates, with
    // nothing added by the stray second release.
    EXPECT_EQ(menu->asked, (std::vector<Point>{Point{global.x(), global.y()}}));
    doc->currentTool = -1;
}

}  // namespace
