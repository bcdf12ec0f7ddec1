// What the view shows after a drag made with the mouse on the view itself,
// the window painting when the event loop lets it: no handle, outline or
// edge is left behind or missing: the screen equals a full redraw.
#include "support/tool_session_fixture.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <functional>

namespace {

constexpr int16_t kRotateTool = 9;

class ViewMarksTest : public ToolSessionTest {
protected:
    // The press goes to the view as a mouse event; the pointer then moves
    // through the path and the button comes up, as the scripted input
    // plays it. The window paints afterwards, as it does for a user.
    void UserDrag(const Point& from, std::initializer_list<Point> path) {
        host::ScriptedInput script;
        script.setKey(host::vk::LButton, true);
        script.setPointer(Global(from));
        for (const Point& p : path)
            script.move(Global(p));
        script.release(host::vk::LButton);
        Point device = from;
        view->PointToDevice(&device);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(device.x, device.y));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(device.x, device.y));
    }

    static void LetItPaint() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // What the window system shows of the view, not what its surface holds.
    QImage OnScreen() const {
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The screen now against the same view drawn afresh.
    std::string AgainstFullRedraw() {
        LetItPaint();
        const QImage shown = OnScreen();
        view->InvalidateAll();
        view->UpdateNow();
        LetItPaint();
        return DiffBox(shown, OnScreen());
    }
};

TEST_F(ViewMarksTest, MovingASelectionLeavesNoHandlesBehind) {
    Place(kFrameRect, Rect{400, 120, 450, 160});
    Place(kFrameEllipse, Rect{500, 120, 560, 170});
    Settle();
    UserDrag(Point{420, 140}, {});
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "selected";
    UserDrag(Point{420, 140}, {Point{430, 150}, Point{445, 165}});
    EXPECT_EQ(AgainstFullRedraw(), "same") << "moved";
    UserDrag(Point{530, 145}, {Point{520, 150}, Point{505, 160}});
    EXPECT_EQ(AgainstFullRedraw(), "same") << "another moved";
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "nudged with the keys";
    const Rect b = Pointer()->SelectedAt(0)->Bounds();
    Point corner{};
    Pointer()->SelectedAt(0)->GetHandlePoint(&corner, 3);
    UserDrag(corner, {Point{corner.x + 10, corner.y + 5}, Point{corner.x + 20, corner.y + 15}});
    ASSERT_NE(Pointer()->SelectedAt(0)->Bounds(), b);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "resized by a handle";
    doc->SelectTool(kRotateTool, 1);
    UserDrag(Point{corner.x - 10, corner.y - 10}, {Point{corner.x + 10, corner.y}, Point{corner.x + 20, corner.y + 30}});
    EXPECT_NE(Pointer()->SelectedAt(0)->attr.geometry.angle, 0);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "rotated";
    doc->SelectTool(0, 1);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "back to the pointer";
    UserDrag(Point{300, 250}, {});
    EXPECT_EQ(Pointer()->SelectionCount(), 0);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "deselected";
}

// A colour, shade, pattern, line style or width picked for the selection
// keeps its handles on screen.
TEST_F(ViewMarksTest, ChangingTheLookOfASelectionKeepsItsHandles) {
    Place(kFrameRect, Rect{400, 120, 450, 160});
    Settle();
    UserDrag(Point{420, 140}, {});
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    const struct {
        const char* what;
        std::function<void()> pick;
    } cases[] = {
        {"line colour", [&] { doc->SetColor(3, kTargetLine); }},
        {"background colour", [&] { doc->SetColor(5, kTargetBackground); }},
        {"fill shade", [&] { doc->SetShade(50, kTargetFill); }},
        {"fill pattern", [&] { doc->SetPattern(4, kTargetFill); }},
        {"line style", [&] { doc->SetLineStyle(3); }},
        {"line width", [&] { doc->SetLineWidth(6); }},
    };
    for (const auto& c : cases) {
        c.pick();
        EXPECT_EQ(AgainstFullRedraw(), "same") << c.what;
    }
}

TEST_F(ViewMarksTest, ANewShapeHasCleanOutlines) {
    const struct {
        int tool;
        const char* what;
    } cases[] = {{4, "rectangle"}, {5, "rounded rectangle"}, {6, "ellipse"}, {7, "line"}, {8, "arc"}};
    int32_t x = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc->SelectTool(int16_t(c.tool), 1);
        const int16_t before = doc->CurrPage()->FrameCount();
        UserDrag(Point{x, 110}, {Point{x + 20, 130}, Point{x + 50, 170}});
        ASSERT_EQ(doc->CurrPage()->FrameCount(), before + 1);
        EXPECT_EQ(AgainstFullRedraw(), "same") << "drawn";
        UserDrag(Point{x + 20, 250}, {});
        EXPECT_EQ(AgainstFullRedraw(), "same") << "deselected";
        x += 70;
    }
}

}  // namespace
