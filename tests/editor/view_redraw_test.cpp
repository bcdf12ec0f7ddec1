// What a label window shows after a user's edit is what it shows drawn
// afresh: the same document saved and opened again in a second window of
// the same size, zoom and scroll, or the same frame drawn another way.
// Nothing an edit drew stays behind, and nothing beside it goes missing.
#include "support/app_fixture.h"
#include "support/label_doc_fixture.h"
#include "support/tool_session_fixture.h"
#include "support/view_input.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "host/command_target.h"
#include "host/mdi_frame.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>
#include <string>

namespace view_redraw {

class ViewRedrawTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        window = NewLabelWindow();
        ASSERT_NE(window, nullptr);
        doc = window->LabelDocument();
        view = window->LabelView();
        ASSERT_TRUE(doc && view);
        SameSize(window);
        doc->SelectTool(0, 1);
    }
    void TearDown() override {
        for (CLabelsDoc* d : {doc, reopened})
            if (d)
                d->SetModifiedFlag(false);
        AppFixture::TearDown();
    }

public:
    // Every label window the same size, so that their views compare whole.
    static void SameSize(CChildFrame* frame) {
        QMdiSubWindow* sub = frame->SubWindow();
        sub->showNormal();
        sub->setGeometry(0, 0, 640, 360);
        Flush();
    }

    // A point in points from the page's corner, in the document.
    Point OnPage(const Point& p) const {
        return Point{doc->viewBlock.pageLeft + p.x, doc->viewBlock.pageTop + p.y};
    }
    // The same point in the view.
    Point InView(const Point& onPage) const {
        Point p = OnPage(onPage);
        doc->DocToScreenPoint(&p);
        return p;
    }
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

    void Click(const Point& inView, Qt::KeyboardModifiers modifiers = {}) {
        zendrel::test::UserDragOnView(*view, inView, {}, modifiers);
        Flush();
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        app->MainFrame()->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const QString typed = (modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z
                                  ? QString(QChar(char16_t(key - Qt::Key_A + 1)))
                                  : QString();
        QTest::sendKeyEvent(QTest::Press, focus, key, typed, modifiers);
        QTest::sendKeyEvent(QTest::Release, focus, key, typed, modifiers);
        Flush();
        view->UpdateNow();
    }

    CChildFrame* window = nullptr;
    CLabelsDoc* doc = nullptr;
    CLabelsView* view = nullptr;
    CLabelsDoc* reopened = nullptr;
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

}  // namespace view_redraw
