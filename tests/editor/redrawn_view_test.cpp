// The view keeps what it worked out for a redraw (the figures' pixels, the
// part of each frame the frames above leave uncovered, the sheet left
// between them, what it painted of each white coat and edge) and uses it
// again while nothing it came from changed. After every change a user makes
// to a stack of overlapping frames, the view shows what a drawing from
// nothing shows: no pixel keeps what was shown before the change.
#include "support/app_fixture.h"
#include "support/label_doc_fixture.h"
#include "support/picture_fixtures.h"
#include "support/picture_info_answer.h"
#include "support/tool_session_fixture.h"
#include "support/view_input.h"

#include "dialogs/modal_dialog.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/picture_frame.h"
#include "editor/page_bar.h"
#include "editor/swap_store_adapter.h"
#include "editor/text_caret.h"
#include "editor/zoom.h"
#include "host/figure_cache.h"
#include "platform/dib_drawing.h"
#include "platform/swap_store.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <functional>

namespace {

// The view as shown, against the same view drawn from nothing: every
// figure, covered area and painting it kept forgotten, over a picture of a
// colour nothing paints, so that a pixel the drawing leaves alone shows
// as well.
std::string ShownAgainstNothingKept(CLabelsView& view, CLabelsDoc& doc) {
    const QImage shown = view.Surface().image().copy();
    host::FigureCache::local().clear();
    doc.CurrPage()->ForgetCoveredAreas();
    view.Surface().image().fill(0xFF01FE03);
    view.InvalidateAll();
    view.UpdateNow();
    return DiffBox(shown, view.Surface().image());
}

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

    std::string AgainstNothingKept() { return ShownAgainstNothingKept(*view, *doc); }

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

// A turned box at the document's top reaches out of it; a drag limits it
// into the document from the first step on, with the other frames selected.
struct ReachingOut {
    const char* name;
    bool withAnother;
};

const ReachingOut kReachingOut[] = {{"Alone", false}, {"WithAnotherFrame", true}};

class ReachingOutTest : public RedrawnViewTest, public testing::WithParamInterface<int> {};

TEST_P(ReachingOutTest, DraggedItLeavesNoOutlineBehind) {
    CFrame* reaching = Place(kFrameRect, Rect{30, 5, 150, 25});
    reaching->attr.geometry.angle = 30;
    reaching->Recalc(true);
    Settle();
    const Rect before = reaching->Bounds();
    const Point middle{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
    Select(reaching, middle);
    if (kReachingOut[GetParam()].withAnother)
        Click(Point{395, 115}, Keys{true, false, false});
    Drag(middle, {Point{middle.x + 10, middle.y + 30}, Point{middle.x + 30, middle.y + 60}});
    ASSERT_GT(reaching->Bounds().top, before.top + 30);
    EXPECT_EQ(AgainstNothingKept(), "same");
}

INSTANTIATE_TEST_SUITE_P(Selections, ReachingOutTest, testing::Range(0, int(std::size(kReachingOut))),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kReachingOut[info.param].name);
                         });

// A selected group's dotted outline and a locked frame's handles, moved by
// an odd step of the bar and then taken down: nothing of them stays.
class ScrolledMarksTest : public ToolSessionTest {};

TEST_F(ScrolledMarksTest, MarksAScrollMovedComeOffWhole) {
    CFrame* first = Place(kFrameRect, Rect{380, 100, 440, 160});
    CFrame* second = Place(kFrameRect, Rect{470, 100, 530, 160});
    for (CFrame* frame : {first, second}) {
        frame->attr.fillColor = 4;
        frame->Recalc(true);
    }
    Settle();
    view->SetScrollExtent(2000, 2000);
    doc->scrollingSpeed = 7;
    const struct {
        const char* what;
        std::function<void()> mark;
    } marks[] = {
        {"a group's outline",
         [&] {
             Click(Point{410, 130});
             Click(Point{500, 130}, Keys{.shift = true});
             doc->OnCommand(cmd::Group);
         }},
        {"a locked frame's handles",
         [&] {
             Click(Point{410, 130});
             doc->OnCommand(cmd::Ungroup);
             Click(Point{700, 60});
             second->attr.locked = 1;
             Click(Point{500, 130});
         }},
    };
    for (const auto& m : marks) {
        view->ScrollTo(0, 0);
        view->InvalidateAll();
        view->UpdateNow();
        m.mark();
        view->UpdateNow();
        ASSERT_GT(Pointer()->SelectionCount(), 0) << m.what;
        view->OnScroll(Qt::Horizontal, kScrollLineDown, 0);
        ASSERT_EQ(view->ScrollPosition(), (Point{7, 0})) << m.what;
        Click(Point{700, 60});
        ASSERT_EQ(Pointer()->SelectionCount(), 0) << m.what;
        EXPECT_EQ(ShownAgainstNothingKept(*view, *doc), "same") << m.what;
    }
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

// The stack a user made on the label: a filled box with a dashed border,
// an ellipse with a wide border and a white background over it, a blue
// rounded box with a double line, a text box, a picture turned by 30
// degrees, a UPC-A barcode and, on top, a note without a background over
// the box's last corner, where its overflow mark shows. The text box is
// edited with the text tool as the user does it: a click into it and keys
// typed to the view, which has the keyboard focus.
class EditedTextViewTest : public RedrawnViewTest {
protected:
    void SetUp() override {
        InstallSwapStoreAccess(&swapStore);
        RedrawnViewTest::SetUp();
        below->attr.fillPattern = 0;
        below->attr.fillColor = 4;
        below->attr.geometry.style = 8;
        above->attr.backColor = 0;
        above->attr.geometry.penWidth = 8;
        turned->attr.geometry.angle = 0;
        turned->attr.backColor = 6;
        turned->attr.geometry.style = 2;
        turned->attr.geometry.penWidth = 6;
        box = Place(kFrameText, Rect{400, 112, 560, 200});
        zendrel::test::FillWithNumberedLines(*doc, box, 4);
        picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{530, 120, 610, 170}));
        ASSERT_NE(picture, nullptr);
        DibHandle dib = NewDibHandle();
        ASSERT_EQ(ImageToDibHandle(zendrel::test::SamplePicture(80, 50), 24, dib), 0);
        ASSERT_EQ(picture->SetBitmap(dib, true), 0);
        picture->SetScaleWithBox(true);
        picture->attr.geometry.angle = 30;
        barcode = dynamic_cast<CBarcodeFrame*>(Place(kFrameBarcode, Rect{430, 140, 435, 145}));
        ASSERT_NE(barcode, nullptr);
        BarcodeSpec spec = barcode->Spec();
        constexpr char kData[] = "03600029145";
        spec.data[0] = uint8_t(std::strlen(kData));
        std::memcpy(spec.data + 1, kData, spec.data[0]);
        barcode->SetBarcodeSpec(spec);
        note = Place(kFrameText, Rect{538, 163, 608, 201});
        zendrel::test::FillWithNumberedLines(*doc, note, 1);
        note->attr.backColor = kNoBackground;
        for (CFrame* frame : {below, above, turned, box, static_cast<CFrame*>(picture), note})
            frame->Recalc(true);
        doc->FrameTable()->ReflowFrame(box->ident.frameId);
        doc->FrameTable()->ReflowFrame(note->ident.frameId);
        view->activateWindow();
        view->setFocus();
        Settle();
    }
    void TearDown() override {
        RedrawnViewTest::TearDown();
        InstallSwapStoreAccess(nullptr);
    }

    // A point of the box, turned or not, near its first corner, where no
    // other frame lies over it.
    Point NearFirstCorner() const {
        Point first, second, fourth;
        box->GetHandlePoint(&first, 1);
        box->GetHandlePoint(&second, 2);
        box->GetHandlePoint(&fourth, 4);
        return Point{first.x + (second.x - first.x) / 16 + (fourth.x - first.x) / 8,
                     first.y + (second.y - first.y) / 16 + (fourth.y - first.y) / 8};
    }

    // The text tool's click into the box.
    void ClickIntoTheBox() {
        doc->SelectTool(kTextToolId, 0);
        zendrel::test::UserDragOnView(*view, NearFirstCorner(), {});
        view->UpdateNow();
        ASSERT_EQ(doc->Tool(kTextToolId)->Frame(), box);
    }

    void ShowAt(int16_t viewSize) {
        doc->SelectTool(0, 1);
        doc->SetViewSize(viewSize, false);
        // The box's first corner, where it stays when it is edited upright.
        Point first;
        box->GetHandlePoint(&first, 1);
        view->ScrollTo(first.x - 150, first.y - 60);
        Settle();
    }

    // A key, or else the text key by key.
    void Type(int qtKey, const QString& text) {
        if (qtKey != 0)
            QTest::keyClick(view.get(), Qt::Key(qtKey), Qt::NoModifier);
        else
            QTest::keyClicks(view.get(), text);
        view->UpdateNow();
    }

    // The view as shown, the caret's bar taken down, against the same
    // editing drawn whole with nothing kept. Every frame is drawn, as in
    // every redraw of the whole view a user brings about (a scroll, a
    // zoom); not only those a change left to a later paint.
    std::string EditedAgainstNothingKept() {
        doc->TextCaret().Stop(false);
        doc->CurrPage()->SetRedrawState(kRedrawDrawn);
        return AgainstNothingKept();
    }

    CSwapStoreAdapter swapStore;
    CFrame* box = nullptr;
    CPictureFrame* picture = nullptr;
    CBarcodeFrame* barcode = nullptr;
    CFrame* note = nullptr;
};

TEST_F(EditedTextViewTest, TypingUnderTheBarcodeShowsWhatARedrawOfTheSameEditingShows) {
    const struct {
        const char* what;
        uint8_t barcodeBackground;
    } stacks[] = {
        {"a barcode on white", 0},
        {"a barcode the text shows through", kNoBackground},
    };
    const struct {
        const char* what;
        int16_t viewSize;
    } zooms[] = {{"100 %", kViewSize100}, {"200 %", kViewSize200}};
    const struct {
        const char* what;
        int qtKey;
        const char* text;
    } keys[] = {
        {"letters at a line's start, which move it all", 0, "Abc"},
        {"a new paragraph", Qt::Key_Return, ""},
        {"a letter taken back", Qt::Key_Backspace, ""},
        {"a space and a word", 0, " a long word"},
    };
    for (const auto& stack : stacks) {
        barcode->attr.backColor = stack.barcodeBackground;
        for (const auto& zoom : zooms) {
            SCOPED_TRACE(std::string(stack.what) + " at " + zoom.what);
            ShowAt(zoom.viewSize);
            ClickIntoTheBox();
            EXPECT_EQ(EditedAgainstNothingKept(), "same") << "clicked into";
            for (const auto& key : keys) {
                Type(key.qtKey, QString::fromLatin1(key.text));
                EXPECT_EQ(EditedAgainstNothingKept(), "same") << key.what;
            }
            // Drawing the note again over the edit leaves the edit where it stood.
            const std::string first = zendrel::test::StoryParagraphs(*doc, box->ident.storyId)[0];
            EXPECT_NE(first.find("Abc a long word"), std::string::npos) << first;
            // A drag from the top line into the lines under the barcode and
            // the note, then the selection typed over; again, then taken off
            // by a click.
            auto select = [&] {
                const Rect& now = box->Bounds();
                const Point from = NearFirstCorner();
                const int32_t down = from.y + now.height() * 3 / 4;
                zendrel::test::UserDragOnView(
                    *view, from, {Point{from.x + now.width() / 2, down}, Point{now.right - 4, down}});
                view->UpdateNow();
                EXPECT_EQ(EditedAgainstNothingKept(), "same") << "selected";
            };
            select();
            Type(0, "Z");
            EXPECT_EQ(EditedAgainstNothingKept(), "same") << "typed over the selection";
            select();
            zendrel::test::UserDragOnView(*view, NearFirstCorner(), {});
            view->UpdateNow();
            EXPECT_EQ(EditedAgainstNothingKept(), "same") << "the selection taken off";
        }
    }
}

// A label of two pages in the program's window, the first holding a stack
// of overlapping frames: a filled box with a dashed border, an ellipse
// with an 8-point border and a white fill over it, a rounded box with a
// blue fill and a double line, a text box, a picture and a barcode on top.
class StackedLabelWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        window = NewLabelWindow();
        ASSERT_NE(window, nullptr);
        doc = window->LabelDocument();
        view = window->LabelView();
        ASSERT_TRUE(doc && view);
        doc->PageTable()->InsertPages(1, 1, -2, 0);
        doc->GoToPage(1);
        CFrame* box = Shape(kFrameRect, Rect{10, 8, 80, 60}, kBlue, 2, 8);
        CFrame* ellipse = Shape(kFrameEllipse, Rect{40, 14, 110, 66}, kWhite, 8, 1);
        Shape(kFrameRoundRect, Rect{80, 4, 170, 50}, kBlue, 6, 2);
        CFrame* text = Place(kFrameText, Rect{100, 40, 180, 68});
        zendrel::test::FillWithNumberedLines(*doc, text, 2);
        auto* picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{135, 10, 175, 36}));
        ASSERT_NE(picture, nullptr);
        DibHandle dib = NewDibHandle();
        ASSERT_EQ(ImageToDibHandle(zendrel::test::SamplePicture(80, 52), 24, dib), 0);
        ASSERT_EQ(picture->SetBitmap(dib, true), 0);
        picture->SetScaleWithBox(true);
        auto* barcode = dynamic_cast<CBarcodeFrame*>(Place(kFrameBarcode, Rect{150, 52, 190, 80}));
        ASSERT_NE(barcode, nullptr);
        BarcodeSpec spec = barcode->Spec();
        BarcodeDataFromText("03600029145", spec.data);
        barcode->SetBarcodeSpec(spec);
        for (CFrame* frame : {box, ellipse, text, static_cast<CFrame*>(picture)})
            frame->Recalc(true);
        doc->CurrPage()->ReflowTextFrames();
        pictureId = picture->ident.frameId;
        ellipseId = ellipse->ident.frameId;
        doc->SelectTool(0, 1);
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    void TearDown() override {
        SetModalScript(nullptr);
        SetZoomDialogRunner(nullptr);
        if (doc)
            doc->SetModifiedFlag(false);
        AppFixture::TearDown();
    }

    // A frame at a box of points from the page's corner.
    CFrame* Place(int16_t kind, const Rect& onPage) {
        const int32_t x = doc->viewBlock.pageLeft;
        const int32_t y = doc->viewBlock.pageTop;
        return zendrel::test::PlaceFrame(
            *doc, kind, Rect{x + onPage.left, y + onPage.top, x + onPage.right, y + onPage.bottom});
    }
    CFrame* Shape(int16_t kind, const Rect& onPage, uint8_t colour, int16_t pen, int16_t style) {
        CFrame* frame = Place(kind, onPage);
        frame->attr.backColor = colour;
        frame->attr.fillColor = colour;
        frame->attr.geometry.penWidth = pen;
        frame->attr.geometry.style = style;
        frame->Recalc(true);
        return frame;
    }
    // A point of the page where the view shows it.
    Point OnPage(int32_t x, int32_t y) const {
        Point p{doc->viewBlock.pageLeft + x, doc->viewBlock.pageTop + y};
        doc->DocToScreenPoint(&p);
        return p;
    }
    // A frame of the shown spread: its pointer goes stale with the page.
    CFrame* Frame(uint16_t id) const { return doc->CurrPage()->FindFrameById(id); }
    CFrame* Selected() const {
        auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
        return pointer->SelectionCount() == 1 ? pointer->SelectedAt(0) : nullptr;
    }
    void UserDrag(const Point& from, std::initializer_list<Point> path) {
        zendrel::test::UserDragOnView(*view, from, path);
    }
    void Press(Qt::Key key) {
        app->MainFrame()->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        QTest::sendKeyEvent(QTest::Press, view, key, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, view, key, QString(), Qt::NoModifier);
    }
    void Choose(int command) {
        host::CommandState state;
        doc->OnUpdateCommand(command, state);
        ASSERT_TRUE(state.enabled) << command;
        doc->OnCommand(command);
    }
    // Picture Information with its Box Angle typed over.
    void TypeBoxAngle(const char* degrees) {
        zendrel::test::TypeBoxAngle([&] { Choose(cmd::ObjectInfo); }, degrees);
    }
    // "Other..." of the view sizes.
    void Zoom(int32_t percent) {
        SetZoomDialogRunner([percent](int32_t* p) {
            *p = percent;
            return true;
        });
        view->OnCommand(kFirstViewSizeCommand + kViewSizeOther);
        view->UpdateNow();
    }

    static constexpr uint8_t kWhite = 0;
    static constexpr uint8_t kBlue = 6;
    CChildFrame* window = nullptr;
    CLabelsDoc* doc = nullptr;
    CLabelsView* view = nullptr;
    uint16_t pictureId = 0;
    uint16_t ellipseId = 0;
};

// Between a shape's border and its fill single pixels can lie that no
// layer of any frame paints: after each edit they show what nothing kept
// shows, not what the turned or deleted picture over them, the box under
// the ellipse moved over it or the other page left there.
TEST_F(StackedLabelWindowTest, EveryEditShowsWhatNothingKeptShows) {
    const struct {
        const char* what;
        std::function<void()> edit;
        std::function<bool()> done;
    } edits[] = {
        {"the picture selected", [&] { UserDrag(OnPage(141, 16), {}); },
         [&] { return Selected() == Frame(pictureId); }},
        {"the picture turned by its box angle", [&] { TypeBoxAngle("30"); },
         [&] { return Frame(pictureId)->attr.geometry.angle == 30; }},
        {"the turned picture deleted with the Delete key", [&] { Press(Qt::Key_Delete); },
         [&] { return !Frame(pictureId); }},
        {"the deletion undone", [&] { Choose(cmd::Undo); }, [&] { return Selected() == Frame(pictureId); }},
        {"the deletion redone", [&] { Choose(cmd::Undo); }, [&] { return !Frame(pictureId); }},
        {"the deletion undone again", [&] { Choose(cmd::Undo); },
         [&] { return Selected() == Frame(pictureId); }},
        {"the picture turned back", [&] { TypeBoxAngle("0"); },
         [&] { return Frame(pictureId)->attr.geometry.angle == 0; }},
        {"the ellipse moved over the box",
         [&] {
             const Rect& b = Frame(ellipseId)->Bounds();
             const Point from{(b.left + b.right) / 2, b.bottom - 3};
             UserDrag(from, {Point{from.x + 3, from.y + 1}, Point{from.x + 9, from.y + 4}});
         },
         [&] { return Selected() == Frame(ellipseId); }},
        {"an ellipse drawn over the box with the ellipse tool",
         [&] {
             Choose(cmd::ToolButtons.first + 6);
             UserDrag(OnPage(30, 20), {OnPage(45, 35), OnPage(70, 58)});
         },
         [&] {
             return Selected() && Selected()->GetType() == kFrameEllipse && Selected() != Frame(ellipseId);
         }},
        {"its border made 8 points wide", [&] { Choose(cmd::Width8); },
         [&] { return Selected()->attr.geometry.penWidth == 8; }},
        {"the next page", [&] { window->PageBar()->NextButton()->click(); },
         [&] { return doc->GetCurrentPage() == 2; }},
        {"the first page again", [&] { window->PageBar()->PreviousButton()->click(); },
         [&] { return doc->GetCurrentPage() == 1; }},
    };
    for (int32_t percent : {100, 200, 400}) {
        Zoom(percent);
        const Point middle = OnPage(110, 36);
        view->ScrollTo(middle.x - view->width() / 2, middle.y - view->height() / 2);
        view->UpdateNow();
        EXPECT_EQ(ShownAgainstNothingKept(*view, *doc), "same") << "zoomed to " << percent << " %";
        for (const auto& e : edits) {
            e.edit();
            view->UpdateNow();
            ASSERT_TRUE(e.done()) << e.what << " at " << percent << " %";
            EXPECT_EQ(ShownAgainstNothingKept(*view, *doc), "same") << e.what << " at " << percent << " %";
        }
    }
}

// A turned text box is edited upright, as it is laid out while edited; the
// view shows it so all along, then turned again once it is left.
TEST_F(EditedTextViewTest, ATurnedBoxIsShownUprightWhileEditedAsARedrawShowsIt) {
    box->attr.geometry.angle = 30;
    box->Recalc(true);
    for (const auto& zoom : {kViewSize100, kViewSize200}) {
        SCOPED_TRACE(zoom);
        ShowAt(zoom);
        EXPECT_EQ(EditedAgainstNothingKept(), "same") << "turned";
        ClickIntoTheBox();
        EXPECT_EQ(box->attr.geometry.angle, 0.0f);
        EXPECT_EQ(EditedAgainstNothingKept(), "same") << "clicked into";
        Type(0, "Abc");
        EXPECT_EQ(EditedAgainstNothingKept(), "same") << "typed into";
        Type(Qt::Key_Return, "");
        EXPECT_EQ(EditedAgainstNothingKept(), "same") << "a new paragraph";
        // A click on the label beside the stack leaves the box.
        const Rect& b = box->Bounds();
        zendrel::test::UserDragOnView(*view, Point{b.left - 60, b.bottom + 4}, {});
        view->UpdateNow();
        ASSERT_EQ(doc->Tool(kTextToolId)->Frame(), nullptr);
        EXPECT_EQ(box->attr.geometry.angle, 30.0f);
        EXPECT_EQ(EditedAgainstNothingKept(), "same") << "left";
    }
}

}  // namespace
