// What a label window shows after a user's edit is what it shows drawn
// afresh: the same document saved and opened again in a second window of
// the same size, zoom and scroll, or the same frame drawn another way.
// Nothing an edit drew stays behind, and nothing beside it goes missing.
#include "support/label_doc_fixture.h"
#include "support/label_window_fixture.h"
#include "support/picture_fixtures.h"
#include "support/tool_session_fixture.h"
#include "support/view_input.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/page_bar.h"
#include "host/input.h"
#include "platform/dib_drawing.h"

#include <QAction>
#include <QMenu>
#include <string>

namespace view_redraw {

class ViewRedrawTest : public LabelWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LabelWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenLabelWindow());
        SameSize(window);
        doc->SelectTool(0, 1);
    }

public:
    // Left to RedrawSpread to lay out.
    CFrame* Place(int16_t kind, const Rect& onPage) {
        const Point a = OnPage(Point{onPage.left, onPage.top});
        const Point b = OnPage(Point{onPage.right, onPage.bottom});
        CFrame* frame = zendrel::test::PlaceFrame(*doc, kind, Rect{a.x, a.y, b.x, b.y});
        EXPECT_NE(frame, nullptr) << kind;
        return frame;
    }
    // The spread drawn whole, as placed frames leave it.
    void RedrawSpread() {
        for (int32_t i = 0; i < doc->CurrPage()->FrameCount(); ++i)
            doc->CurrPage()->FrameAt(i)->Recalc(true);
        doc->CurrPage()->RedrawPage(PageRedraw::kPlain);
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    QImage Shown() const { return view->Surface().image().copy(); }

    // Keys and menu items, each with the view drawn after.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        LabelWindowFixture::Press(key, modifiers);
        Flush();
        view->UpdateNow();
    }
    void Choose(int id) {
        LabelWindowFixture::Choose(id);
        view->UpdateNow();
    }
    // Ctrl+V with the pointer at a point of the view, where the frames go.
    void PasteAt(const Point& inView) {
        Point device = inView;
        view->PointToDevice(&device);
        host::ScriptedInput pointer;
        const QPoint global = view->mapToGlobal(QPoint(device.x, device.y));
        pointer.setPointer(Point{global.x(), global.y()});
        Press(Qt::Key_V, Qt::ControlModifier);
    }
    // Thin lines ruled across a part of the page, each a frame that lets
    // what lies below show through: whatever an edit leaves unpainted
    // around a frame over them shows on one of them.
    void RuleLines(const Rect& onPage) {
        for (int32_t y = onPage.top; y < onPage.bottom; y += 5) {
            CFrame* line = Place(kFrameLine, Rect{onPage.left, y, onPage.right, y});
            ASSERT_NE(line, nullptr);
            line->attr.geometry.penWidth = 1;
            line->attr.geometry.flags = 0;
        }
    }

    // The zoom menu of the page bar, as a user picks from it.
    void Zoom(const char* text) {
        for (QAction* item : window->PageBar()->ZoomMenu()->actions())
            if (item->text() == text) {
                item->trigger();
                Flush();
                view->UpdateNow();
                return;
            }
        ADD_FAILURE() << "no zoom item " << text;
    }
    // A click where no frame lies takes the selection marks off.
    void ClickBesideEverything() {
        ClickAt(InView(kBesideEverything));
        view->UpdateNow();
    }

    // The document as saved, opened in a second label window of the same
    // size at the same page, zoom and scroll as the first; its view.
    CLabelsView* OpenedAgain() {
        CChildFrame* second = OpenCopy("edited.lbl");
        if (!second)
            return nullptr;
        reopened->SetViewSize(doc->CurrPage()->Zoom().mode, false);
        reopened->UpdateScrollExtent();
        CLabelsView* shown = second->LabelView();
        shown->ScrollTo(view->ScrollPosition().x, view->ScrollPosition().y);
        reopened->RefreshLabelView();
        shown->UpdateNow();
        return shown;
    }
    // The window against the document opened again.
    std::string AgainstOpenedAgain() {
        const QImage shown = Shown();
        CLabelsView* second = OpenedAgain();
        if (!second)
            return "the document did not open again";
        return DiffBox(shown, second->Surface().image());
    }

    // Off every frame the tests place.
    static constexpr Point kBesideEverything{340, 200};
};

// A line made with the flags byte a new frame has holds cap values past the
// six kinds in both halves, as a document file may: it shows as the same
// line with no caps.
TEST_F(ViewRedrawTest, ALineWithCapsPastTheSixKindsShowsAsTheLineWithNone) {
    CFrame* line = Place(kFrameLine, Rect{20, 30, 200, 80});
    ASSERT_NE(line, nullptr);
    line->attr.geometry.penWidth = 3;
    line->attr.geometry.flags = 0xFF;
    RedrawSpread();
    const QImage capped = Shown();
    line->attr.geometry.flags = 0x00;
    RedrawSpread();
    EXPECT_EQ(DiffBox(capped, Shown()), "same");
}

// A line with an arrow, as a user takes it off the label or moves it away
// at a zoom: its arrowhead reaches past the line's bounds, with the mark of
// its selection, the hit region framed, and at a quarter of its size, where
// its pen is stroked one pixel wide though the line is thinner, all of it.
struct LineEdit {
    const char* name;
    const char* zoom;
    void (*make)(ViewRedrawTest&, const Point& onLine);
};

void DeleteByKey(ViewRedrawTest& t, const Point& onLine) {
    t.ClickAt(onLine);
    t.Press(Qt::Key_Delete);
}

void NudgeUp(ViewRedrawTest& t, const Point& onLine) {
    t.ClickAt(onLine);
    t.Press(Qt::Key_Up, Qt::ShiftModifier);
    t.ClickBesideEverything();
}

void DragAway(ViewRedrawTest& t, const Point& onLine) {
    zendrel::test::UserDragOnView(*t.view, onLine,
                                  {Point{onLine.x - 10, onLine.y - 4}, Point{onLine.x - 30, onLine.y - 12}});
    ViewRedrawTest::Flush();
    t.ClickBesideEverything();
}

const LineEdit kLineEdits[] = {
    {"DeletedByTheDeleteKey", "Actual Size 100%", DeleteByKey},
    {"DeletedAtAQuarter", "25%", DeleteByKey},
    {"MovedByAnArrowKeyAtAQuarter", "25%", NudgeUp},
    {"DraggedAway", "Actual Size 100%", DragAway},
};

class LineEditTest : public ViewRedrawTest, public testing::WithParamInterface<int> {};

TEST_P(LineEditTest, LeavesNothingOfTheLineBehind) {
    const LineEdit& edit = kLineEdits[GetParam()];
    CFrame* line = Place(kFrameLine, Rect{30, 100, 240, 108});
    ASSERT_NE(line, nullptr);
    line->attr.geometry.penWidth = 1;
    // A round start and an arrow at the end.
    line->attr.geometry.flags = 0x12;
    RedrawSpread();
    Zoom(edit.zoom);
    edit.make(*this, InView(Point{135, 104}));
    EXPECT_EQ(AgainstOpenedAgain(), "same");
}

INSTANTIATE_TEST_SUITE_P(Edits, LineEditTest, testing::Range(0, int(std::size(kLineEdits))),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kLineEdits[info.param].name);
                         });

// An opaque frame put over see-through ones covers its own outline only: in
// the ring one pixel wide that the area it repaints reaches beyond it, and
// in the corners of its bounds that a turned one leaves, the frames below
// show as they did.
TEST_F(ViewRedrawTest, AnOpaqueBoxPastedOverLinesLeavesThemWholeAroundIt) {
    RuleLines(Rect{20, 20, 220, 120});
    CFrame* box = Place(kFrameRect, Rect{240, 20, 300, 60});
    ASSERT_NE(box, nullptr);
    box->attr.backColor = 4;
    RedrawSpread();
    ClickAt(InView(Point{270, 40}));
    Press(Qt::Key_C, Qt::ControlModifier);
    PasteAt(InView(Point{101, 67}));
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 22);
    ClickBesideEverything();
    EXPECT_EQ(AgainstOpenedAgain(), "same");
}

TEST_F(ViewRedrawTest, ATurnedPictureDuplicatedOverLinesLeavesThemWholeAtItsCorners) {
    RuleLines(Rect{20, 20, 220, 140});
    auto* picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{60, 40, 150, 95}));
    ASSERT_NE(picture, nullptr);
    DibHandle dib = NewDibHandle();
    ASSERT_EQ(ImageToDibHandle(zendrel::test::SamplePicture(90, 55), 24, dib), 0);
    ASSERT_EQ(picture->SetBitmap(dib, true), 0);
    picture->SetScaleWithBox(true);
    picture->attr.geometry.angle = 10;
    RedrawSpread();
    ClickAt(InView(Point{105, 68}));
    Choose(cmd::Duplicate);
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 26);
    ClickBesideEverything();
    EXPECT_EQ(AgainstOpenedAgain(), "same");
}

// A round box turned by a fraction of a degree, as a resize by a handle
// leaves it: its outline takes in pixels two past the bounds of its quad.
// Edited over lines, it leaves none of them behind.
const LineEdit kTurnedRoundBoxEdits[] = {
    {"DeletedByTheDeleteKey", "Actual Size 100%", DeleteByKey},
    {"DraggedAway", "Actual Size 100%", DragAway},
};

class TurnedRoundBoxEditTest : public ViewRedrawTest, public testing::WithParamInterface<int> {};

TEST_P(TurnedRoundBoxEditTest, LeavesNothingOfItsOutlineOnTheLinesBelow) {
    const LineEdit& edit = kTurnedRoundBoxEdits[GetParam()];
    RuleLines(Rect{20, 20, 220, 140});
    CFrame* box = Place(kFrameRoundRect, Rect{60, 40, 103, 93});
    ASSERT_NE(box, nullptr);
    box->attr.geometry.angle = 5.314546f;
    RedrawSpread();
    Zoom(edit.zoom);
    const Rect shown = box->Bounds();
    edit.make(*this, Point{(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2});
    EXPECT_EQ(AgainstOpenedAgain(), "same");
}

INSTANTIATE_TEST_SUITE_P(Edits, TurnedRoundBoxEditTest,
                         testing::Range(0, int(std::size(kTurnedRoundBoxEdits))),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kTurnedRoundBoxEdits[info.param].name);
                         });

// Selected and let go again, a frame's edge is drawn again on its own: the
// lines above it still cross it, as they do when the page is drawn whole.
TEST_F(ViewRedrawTest, LinesAboveAFrameStayOverItsEdgeWhenItIsSelectedAndLetGo) {
    CFrame* box = Place(kFrameRect, Rect{40, 40, 200, 120});
    ASSERT_NE(box, nullptr);
    box->attr.backColor = 4;
    for (const int32_t x : {60, 90, 120, 150}) {
        CFrame* line = Place(kFrameLine, Rect{x, 20, x + 12, 140});
        ASSERT_NE(line, nullptr);
        line->attr.geometry.penWidth = 2;
        // An arrow at each end.
        line->attr.geometry.flags = 0x22;
    }
    RedrawSpread();
    ClickAt(InView(Point{180, 80}));
    ASSERT_TRUE(box->ident.selected);
    ClickBesideEverything();
    ASSERT_FALSE(box->ident.selected);
    EXPECT_EQ(AgainstOpenedAgain(), "same");
}

}  // namespace view_redraw
