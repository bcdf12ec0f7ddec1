// Editing sessions through the label view and the text tool, with
// scripted mouse input.
#include "editor/clipboard_wnd.h"
#include "editor/labels_view.h"
#include "editor/text_caret.h"
#include "editor/text_tool.h"
#include "editor/text_tracker.h"
#include "host/input.h"
#include "host/ui_sink.h"
#include "platform/path_record.h"
#include "support/test_environment.h"
#include "support/text_edit_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::TextEditTest;
using Texts = std::vector<std::string>;
namespace vk = host::vk;

// Sets a shown, focused CLabelsView on the document of TextEditTest, so that text edits can be
// checked against the pixels the view draws. Mouse input reaches the tool in two ways: Drag
// scripts the whole gesture and calls the tool directly, while DoubleClick and the key tests send
// Qt events to the view. Points are in view coordinates until Global turns them into screen ones
// for the script.
class TextToolSessionTest : public TextEditTest {
protected:
    void SetUp() override {
        TextEditTest::SetUp();
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
        // The first show makes the pointer current; these sessions edit text.
        doc->SelectTool(kTextToolId, 0);
        view->show();
        view->activateWindow();
        view->setFocus();
        // The show and focus events must be delivered before anything is drawn, because the caret
        // bar appears only in a view that has the focus. The refresh and update after it put the
        // page into the surface that Image() reads.
        QApplication::processEvents();
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    void TearDown() override {
        // Editing ends while the view still exists, and the view goes before the document it is
        // attached to.
        tool->EndEditing(false);
        view.reset();
    }

    // The deep copy keeps these pixels as they are while the view goes on drawing into its
    // surface.
    QImage Image() const { return view->Surface().image().copy(); }

    Point Global(const Point& p) const {
        const QPoint g = view->mapToGlobal(QPoint(p.x, p.y));
        return Point{g.x(), g.y()};
    }

    // The view point in the middle of the line left of a position.
    Point At(int32_t paragraph, uint16_t offset, int32_t dx = 1) {
        Point p;
        int16_t height = 0;
        engine->PointOfPosition(&p, offset, paragraph, &height);
        // Half the line height is taken off so that the point falls inside the line rather than on
        // its edge. The default dx of 1 lands just right of the position, still nearest to it; 0
        // gives the position itself.
        return Point{p.x + dx, p.y - height / 2};
    }

    // A press at the first point, dragged through the others and released.
    void Drag(const Point& from, std::initializer_list<Point> path) {
        // The whole gesture is queued before the press, because OnMouseDown follows the pointer
        // until the button is released and returns only then. With an empty path the release comes
        // at the pressed point, which makes a plain click.
        host::ScriptedInput script;
        script.setKey(vk::LButton, true);
        script.setPointer(Global(from));
        for (const Point& p : path)
            script.move(Global(p));
        script.release(vk::LButton);
        ToolMouseEvent press;
        press.x = from.x;
        press.y = from.y;
        tool->OnMouseDown(press);
    }

    // Goes through the view's own event handling instead of calling the tool. Unlike in Drag, the
    // script has neither a pressed button nor any moves.
    void DoubleClick(const Point& p) {
        const QPointF local(view->mapFromGlobal(view->mapToGlobal(QPoint(p.x, p.y))));
        QMouseEvent event(QEvent::MouseButtonDblClick, local, view->mapToGlobal(local), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        host::ScriptedInput script;
        QApplication::sendEvent(view.get(), &event);
    }

    std::unique_ptr<CLabelsView> view;
};

TEST_F(TextToolSessionTest, AClickPlacesTheCaretAndADragSelects) {
    Edit({"hello world", "second"});
    Drag(At(0, 3, 0), {});
    EXPECT_FALSE(HighlightShown());
    EXPECT_EQ(Caret(), (TextPosition{0, 3}));
    EXPECT_TRUE(tool->Caret().IsActive());

    Drag(At(0, 1), {At(0, 2), At(0, 4), At(1, 2)});
    EXPECT_TRUE(HighlightShown());
    const TextSelection s = StoredSelection();
    EXPECT_EQ(s.startParagraph, 0);
    EXPECT_EQ(s.startOffset, 1);
    EXPECT_EQ(s.endParagraph, 1);
    EXPECT_EQ(s.endOffset, 2);
    EXPECT_FALSE(tool->Caret().IsActive());
    // The selection runs from after the "h" to after the "se" of the second paragraph, so the
    // typed letter also replaces the paragraph break: "h" + "X" + "cond".
    Type("X");
    EXPECT_EQ(Paragraphs(), (Texts{"hXcond"}));
}

TEST_F(TextToolSessionTest, TheDragFeedbackCoversTheTextBetweenPressAndPointer) {
    // 6-point characters in a 100-point frame: three lines.
    Edit({"aaaa bbbb cccc dddd eeee ffff gggg hhhh"});
    TextLine first, middle, last;
    ASSERT_TRUE(frame->GetLine(1, &first));
    ASSERT_TRUE(frame->GetLine(2, &middle));
    ASSERT_TRUE(frame->GetLine(3, &last));
    const Point press = At(0, 2, 0);
    const Point end = At(0, uint16_t(last.start + 3), 0);
    const QImage before = Image();

    // The tracker is run by itself, not through OnMouseDown, so its feedback is still on the
    // screen and its region can be read after Track returns.
    std::unique_ptr<CTracker> base = tool->CreateTracker(4);
    auto* tracker = dynamic_cast<CTextSelectTracker*>(base.get());
    ASSERT_NE(tracker, nullptr);
    {
        host::ScriptedInput script;
        script.setKey(vk::LButton, true);
        script.setPointer(Global(press));
        script.move(Global(At(0, 4, 0))).move(Global(At(0, uint16_t(middle.start + 2), 0))).move(Global(end));
        script.release(vk::LButton);
        tracker->Track(press);
    }
    ASSERT_TRUE(tracker->Selected());
    EXPECT_EQ(tracker->PressOffset(), 2);
    EXPECT_EQ(tracker->CurrentOffset(), last.start + 3);
    const host::Region& region = tracker->PaintedRegion();
    const int32_t middleY = At(0, middle.start).y;
    // The first line is covered from the press rightwards, the middle one from its left edge, the
    // last one up to the pointer. Points two pixels to either side of both ends pin the borders
    // down.
    EXPECT_TRUE(region.contains(press.x + 2, press.y));
    EXPECT_FALSE(region.contains(press.x - 2, press.y));
    EXPECT_TRUE(region.contains(doc->DocToScreen(middle.left) + 1, middleY));
    EXPECT_TRUE(region.contains(end.x - 2, end.y));
    EXPECT_FALSE(region.contains(end.x + 2, end.y));
    // The screen shows exactly the region inverted.
    const QImage shown = Image();
    const Rect bounds = region.bounds();
    // Samples every third pixel each way inside the region's bounds: a pixel must differ from the
    // earlier image exactly when the region contains it.
    for (int32_t y = bounds.top; y < bounds.bottom; y += 3)
        for (int32_t x = bounds.left; x < bounds.right; x += 3)
            EXPECT_EQ(shown.pixel(x, y) != before.pixel(x, y), region.contains(x, y)) << x << "," << y;
}

TEST_F(TextToolSessionTest, APressWithoutMotionSelectsNothing) {
    Edit({"hello world"});
    const QImage before = Image();
    std::unique_ptr<CTracker> base = tool->CreateTracker(4);
    auto* tracker = dynamic_cast<CTextSelectTracker*>(base.get());
    {
        host::ScriptedInput script;
        script.setKey(vk::LButton, true);
        script.setPointer(Global(At(0, 3, 0)));
        script.release(vk::LButton);
        tracker->Track(At(0, 3, 0));
    }
    EXPECT_FALSE(tracker->Selected());
    // Equal images show that the press left no feedback behind.
    EXPECT_EQ(Image(), before);
}

TEST_F(TextToolSessionTest, KeysReachTheTextThroughTheView) {
    Edit({"ab", "cd"}, 1, 0);
    auto key = [this](int qtKey, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
        QApplication::sendEvent(view.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
        QApplication::sendEvent(view.get(), &release);
    };
    key(Qt::Key_X, QStringLiteral("x"));
    // Qt's code for the dollar key, 0x24, is also the Windows virtual-key code of Home, so a code
    // passed on untranslated would move the caret instead of typing.
    key(Qt::Key_Dollar, QStringLiteral("$"), Qt::ShiftModifier);
    EXPECT_EQ(Paragraphs(), (Texts{"ab", "x$cd"}));
    key(Qt::Key_Home, QString());
    // At the start of the second paragraph Backspace removes the break, joining "ab" and "x$cd".
    key(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(Paragraphs(), (Texts{"abx$cd"}));
    key(Qt::Key_End, QString());
    // At the end of the text Delete has nothing to remove; only the one after Left takes away the
    // "d".
    key(Qt::Key_Delete, QString());
    key(Qt::Key_Left, QString());
    key(Qt::Key_Delete, QString());
    EXPECT_EQ(Paragraphs(), (Texts{"abx$c"}));
}

TEST_F(TextToolSessionTest, ADoubleClickSelectsTheWord) {
    Edit({"hello world again"});
    // A plain click comes first, as it does in a real double click. Offset 8 lies inside "world",
    // which spans 6 to 11.
    Drag(At(0, 8), {});
    DoubleClick(At(0, 8));
    EXPECT_TRUE(HighlightShown());
    const TextSelection s = StoredSelection();
    EXPECT_EQ(s.startOffset, 6);
    EXPECT_EQ(s.endOffset, 11);
    EXPECT_EQ(tool->ClickMode(), 2);
}

TEST_F(TextToolSessionTest, APressOutsideAnyTextFrameEndsEditing) {
    Edit({"hello"});
    ToolMouseEvent press;
    press.x = 10;
    press.y = 10;
    EXPECT_FALSE(tool->OnMouseDown(press));
    EXPECT_EQ(tool->Frame(), nullptr);
}

// The pointer tool as the text tool sees it.
class PointerStandIn : public CDrawTool {
public:
    using CDrawTool::CDrawTool;
    // Matches the slot 0 it is installed in below.
    int16_t GetToolId() const override { return 0; }
};

TEST_F(TextToolSessionTest, TheTextToolTakesOverTheOneTextFrameThePointerSelected) {
    Edit({"hello", "world"}, 1, 3);
    doc->InstallTool(0, std::make_unique<PointerStandIn>(doc.get()));
    doc->SelectTool(0, 0);
    EXPECT_EQ(tool->Frame(), nullptr);
    frame->SetSelected(true);
    doc->SelectTool(kTextToolId, 0);
    EXPECT_EQ(tool->Frame(), frame);
    EXPECT_EQ(Caret(), (TextPosition{0, 0}));
}

TEST_F(TextToolSessionTest, DraggingAHandleResizesTheFrameAndKeepsEditing) {
    Edit({"hello"}, 0, 2);
    Point handle;
    frame->GetHandlePoint(&handle, 3);
    // Copied before the drag, which changes the geometry in place.
    const int16_t width = frame->attr.geometry.width;
    Drag(handle, {Point{handle.x + 10, handle.y}, Point{handle.x + 20, handle.y}});
    EXPECT_EQ(tool->Frame(), frame);
    EXPECT_NE(frame->attr.geometry.width, width);
    EXPECT_EQ(tool->UndoKind(), kUndoResize);
    EXPECT_EQ(doc->UndoTool(), tool);
}

TEST_F(TextToolSessionTest, TheCaretBlinksByItsTimerAndLeavesNoTrace) {
    Edit({"hello", "world"}, 0, 2);
    tool->HideCaret();
    const QImage before = Image();
    tool->ShowCaret();
    CTextCaret& caret = tool->Caret();
    // Draws the bar at once instead of waiting for the timer.
    caret.Update(nullptr);
    ASSERT_TRUE(caret.IsDrawn());
    EXPECT_NE(Image(), before);
    const uint32_t timer = caret.TimerId();
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(CaretOfTimer(timer), &caret);
    // Calling the timer procedure by hand makes the blink independent of real time: each call
    // turns the bar off or on again.
    CaretTimerProc(timer);
    EXPECT_FALSE(caret.IsDrawn());
    EXPECT_EQ(Image(), before);
    CaretTimerProc(timer);
    EXPECT_TRUE(caret.IsDrawn());
    const QImage shownAtTwo = Image();

    // A move takes the bar down at its old place first.
    Press(vk::Right);
    EXPECT_TRUE(caret.IsDrawn());
    EXPECT_NE(caret.DrawnPoint(), (Point{}));
    tool->HideCaret();
    // A bar left at offset 2 by the move would show up here as a difference.
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(CaretOfTimer(timer), nullptr);
    EXPECT_NE(shownAtTwo, before);
}

TEST_F(TextToolSessionTest, WithoutTheFocusTheBarIsNotDrawn) {
    Edit({"hello"}, 0, 2);
    view->clearFocus();
    QWidget other;
    other.show();
    other.setFocus();
    QApplication::processEvents();
    // Hiding and showing starts the caret afresh, and the direct Update rules out a bar that is
    // merely waiting for its timer.
    tool->HideCaret();
    tool->ShowCaret();
    tool->Caret().Update(nullptr);
    EXPECT_FALSE(tool->Caret().IsDrawn());
}

TEST_F(TextToolSessionTest, TheHighlightIsInvertedAndTakenDownExactly) {
    Edit({"hello world", "second line"}, 0, 2);
    tool->HideCaret();
    const QImage before = Image();
    Press(vk::Right, true);
    Press(vk::Down, true);
    ASSERT_TRUE(HighlightShown());
    const QImage selected = Image();
    EXPECT_NE(selected, before);
    Press(vk::Left);
    EXPECT_FALSE(HighlightShown());
    // The caret returns once the highlight collapses, so it has to be hidden before the images can
    // match.
    tool->HideCaret();
    EXPECT_EQ(Image(), before);
}

TEST_F(TextToolSessionTest, CutCopyAndPasteCarryStyledText) {
    const QString folder = zendrel::test::MakeTempFolder();
    PathRecord program;
    ASSERT_EQ(PathFromString((folder + "/zendrel").toUtf8().constData(), &program), 0);
    // The cut and paste below go through this window, so it must exist before them.
    ASSERT_EQ(CreateClipboardWindow(program), 0);

    Edit({"one BIG two"});
    // LoadParagraph returns false on success. The run calls work on the loaded paragraph, so it is
    // loaded again after the paste.
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t size = 20;
    ASSERT_TRUE(engine->SetRunAttributes(4, 7, RunSize, &size, true));
    // Takes the space after "BIG" along, which leaves a single space in "one two".
    Select(0, 4, 0, 8);
    EXPECT_TRUE(tool->CanEdit(kEditCut));
    EXPECT_TRUE(tool->DoEdit(kEditCut));
    EXPECT_EQ(Paragraphs(), (Texts{"one two"}));
    EXPECT_TRUE(tool->CanEdit(kEditPaste));
    EXPECT_EQ(TheClipboardWnd()->OwnDataKind(), CClipboardWnd::OwnText);

    PlaceCaret(0, 7);
    EXPECT_TRUE(tool->DoEdit(kEditPaste));
    EXPECT_EQ(Paragraphs(), (Texts{"one twoBIG "}));
    ASSERT_FALSE(engine->LoadParagraph(0));
    // The pasted "BIG " starts at offset 7, so offset 8 is inside its run; values[3] there must be
    // the size 20 set before the cut.
    ASSERT_TRUE(engine->FindRunAt(8));
    EXPECT_EQ(engine->Run().values[3], 20);

    // One step back takes the paste away, the next brings it again.
    tool->Undo();
    EXPECT_EQ(Paragraphs(), (Texts{"one two"}));
    tool->Undo();
    EXPECT_EQ(Paragraphs(), (Texts{"one twoBIG "}));

    // Another program's text comes in plain.
    QApplication::clipboard()->setText(QStringLiteral("new\nlines"));
    tool->FreeUndo();
    PlaceCaret(0, 0);
    EXPECT_TRUE(tool->DoEdit(kEditPaste));
    // The newline becomes a paragraph break, and the rest of the pasted text joins the front of
    // the paragraph that held the caret.
    EXPECT_EQ(Paragraphs(), (Texts{"new", "linesone twoBIG "}));
    EXPECT_EQ(TheClipboardWnd()->PasteText(doc.get()), 0);
    DestroyClipboardWindow();
}

}  // namespace
