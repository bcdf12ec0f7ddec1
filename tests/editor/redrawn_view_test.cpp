// The view keeps what it worked out for a redraw (the figures' pixels, the
// part of each frame the frames above leave uncovered, the sheet left
// between them, what it painted of each white coat and edge) and uses it
// again while nothing it came from changed. After every change a user makes
// to a stack of overlapping frames, the view shows what a drawing with
// nothing kept shows.
#include "support/tool_session_fixture.h"

#include "editor/zoom.h"
#include "host/figure_cache.h"

#include <functional>

namespace {

class RedrawnViewTest : public ToolSessionTest {
protected:
    void SetUp() override {
        ToolSessionTest::SetUp();
        below = Place(kFrameRect, Rect{380, 100, 480, 180});
        above = Place(kFrameEllipse, Rect{430, 130, 530, 210});
        turned = Place(kFrameRoundRect, Rect{460, 90, 560, 150});
        below->attr.backColor = 4;
        below->attr.fillPattern = 5;
        above->attr.backColor = 6;
        above->attr.geometry.penWidth = 3;
        turned->attr.backColor = kNoBackground;
        turned->attr.geometry.angle = 20;
        for (CFrame* frame : {below, above, turned})
            frame->Recalc(true);
        Settle();
    }

    // The view as shown, against the same view drawn with nothing kept.
    std::string AgainstNothingKept() {
        const QImage shown = Image();
        host::FigureCache::local().clear();
        doc->CurrPage()->ForgetCoveredAreas();
        view->InvalidateAll();
        view->UpdateNow();
        return DiffBox(shown, Image());
    }

    // A redraw of the whole view, as an uncovered window gets.
    std::string RedrawnAgainstNothingKept() {
        view->InvalidateAll();
        view->UpdateNow();
        return AgainstNothingKept();
    }

    // A click on a point of the frame that no other frame covers.
    void Select(CFrame* frame, const Point& at) {
        Click(at);
        ASSERT_EQ(Pointer()->SelectionCount(), 1);
        ASSERT_EQ(Pointer()->SelectedAt(0), frame);
    }

    CFrame* below = nullptr;
    CFrame* above = nullptr;
    CFrame* turned = nullptr;
};

TEST_F(RedrawnViewTest, EveryChangeToTheStackShowsWhatNothingKeptShows) {
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "drawn twice";

    Drag(Point{480, 190}, {Point{490, 195}, Point{505, 200}});
    ASSERT_NE(above->Bounds().left, 430);
    EXPECT_EQ(AgainstNothingKept(), "same") << "the frame above moved";
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "the frame above moved, redrawn";

    Select(above, Point{505, 205});
    doc->SetColor(kNoBackground, kTargetBackground);
    view->UpdateNow();
    ASSERT_FALSE(above->HasBackground());
    EXPECT_EQ(AgainstNothingKept(), "same") << "the frame above lost its background";
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "lost its background, redrawn";

    doc->SetColor(2, kTargetBackground);
    view->UpdateNow();
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "the frame above has a background again";

    Select(below, Point{395, 115});
    doc->OnCommand(cmd::BringToFront);
    view->UpdateNow();
    ASSERT_EQ(doc->CurrPage()->IndexOfFrame(below), doc->CurrPage()->FrameCount() - 1);
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "the frame below brought to the front";

    Select(above, Point{505, 205});
    doc->OnCommand(cmd::Clear);
    view->UpdateNow();
    ASSERT_LT(doc->CurrPage()->IndexOfFrame(above), 0);
    above = nullptr;
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "a frame deleted";

    UndoCommand();
    view->UpdateNow();
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "the deletion undone";

    view->ScrollTo(40, 25);
    view->UpdateNow();
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "scrolled";

    doc->OnCommand(cmd::ViewSizes.first + kViewSize200);
    view->UpdateNow();
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "zoomed";
}

// The white coats between the lines of borders and the edges, painted again
// as kept: after every change to a border, a background, the selection and
// the view, the view shows what nothing kept shows.
TEST_F(RedrawnViewTest, EveryChangeToABorderShowsWhatNothingKeptShows) {
    below->attr.geometry.style = 2;
    below->attr.geometry.penWidth = 9;
    below->Recalc(true);
    Settle();
    EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << "a double line";

    Select(above, Point{505, 205});
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"three lines", [&] { doc->SetLineStyle(5); }},
        {"a wider border", [&] { doc->SetLineWidth(12); }},
        {"a thick and a thin line", [&] { doc->SetLineStyle(3); }},
        {"dashes, one solid band on an ellipse", [&] { doc->SetLineStyle(8); }},
        {"two lines hatched",
         [&] {
             doc->SetLineStyle(6);
             doc->SetPattern(3, kTargetLine);
         }},
        {"no background", [&] { doc->SetColor(kNoBackground, kTargetBackground); }},
        {"a background again", [&] { doc->SetColor(2, kTargetBackground); }},
        {"the frame below selected",
         [&] {
             Select(below, Point{395, 115});
         }},
        {"its lines", [&] { doc->SetLineStyle(6); }},
        {"nothing selected",
         [&] {
             Click(Point{700, 60});
         }},
        {"the frame above moved",
         [&] {
             Drag(Point{480, 190}, {Point{486, 194}, Point{492, 199}});
         }},
        {"no screen aids",
         [&] {
             doc->screenAids = 0;
             view->InvalidateAll();
         }},
        {"scrolled", [&] { view->ScrollTo(30, 20); }},
        {"zoomed", [&] { doc->OnCommand(cmd::ViewSizes.first + kViewSize200); }},
    };
    for (const auto& c : changes) {
        c.change();
        view->UpdateNow();
        EXPECT_EQ(RedrawnAgainstNothingKept(), "same") << c.what;
    }
    EXPECT_EQ(above->attr.geometry.style, 6);
    EXPECT_EQ(below->attr.geometry.style, 6);
    EXPECT_FALSE(above->attr.geometry.penWidth == 3);
}

}  // namespace
