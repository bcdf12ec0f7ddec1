// What the view shows after a drag made with the mouse on the view itself,
// the window painting when the event loop lets it: no handle, outline or
// edge is left behind, so the surface equals a full redraw.
#include "support/tool_session_fixture.h"

#include <QApplication>
#include <QTest>

namespace {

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

    // The surface now against the same view drawn afresh.
    std::string AgainstFullRedraw() {
        LetItPaint();
        const QImage shown = Image();
        view->InvalidateAll();
        view->UpdateNow();
        return DiffBox(shown, Image());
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
    UserDrag(Point{300, 250}, {});
    EXPECT_EQ(Pointer()->SelectionCount(), 0);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "deselected";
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
