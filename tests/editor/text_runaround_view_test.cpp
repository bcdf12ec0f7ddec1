// Text in a text box runs around the frames above it. When such a frame
// leaves it by any road a user takes (deleted by its key, cut, its deletion
// redone, its group deleted, undone as a new frame, sent below the box or
// the box raised above it, also straight from the text tool), the text
// takes back its room at once: every word of the box shows, the label
// window shows what the same document saved, opened again and laid out
// anew shows, and the printed label breaks the lines as the screen does. A
// picture dragged off the text is the control. A turned box typed into runs
// around the picture as it lies over the turned box once it is left. A box
// brought back by Undo after a print or a save runs around what came over
// it meanwhile. A box barely over the top of the text keeps the first line
// aside at every zoom.
#include "print_fixture.h"
#include "support/label_window_fixture.h"
#include "support/picture_fixtures.h"
#include "support/tool_session_fixture.h"
#include "support/test_environment.h"
#include "support/view_input.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "host/draw_recording.h"
#include "host/input.h"
#include "host/mdi_frame.h"
#include "platform/rect_utils.h"
#include "text/text_line.h"
#include "text/text_manager.h"

#include <QMdiArea>
#include <QTest>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace text_runaround_view {

using Lines = std::vector<std::string>;

// Three short paragraphs that fill the box's three lines when nothing lies
// over it, and break into many more beside a picture in its middle.
const Lines kParagraphs = {"Fresh pears and apples daily", "Picked at dawn in our orchard",
                           "Delivered before breakfast"};

// Where the frames lie, in points from the page's corner.
constexpr Rect kTextBox{8, 8, 188, 72};
constexpr Rect kOverMiddle{70, 14, 126, 66};
constexpr Rect kTag{150, 78, 180, 96};  // off the text, grouped with the picture
constexpr Point kBesideEverything{196, 100};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class TextRunaroundViewTest : public LabelWindowFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LabelWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenLabelWindow());
        SameSize(window);
        CFrame* box = Place(kFrameText, kTextBox);
        boxId = box->ident.frameId;
        const uint16_t id = doc->FrameTable()->NewStoryForFrame(box, true);
        const std::string story = kParagraphs[0] + "\r" + kParagraphs[1] + "\r" + kParagraphs[2];
        MemHandle text = MemHandleNew(uint32_t(story.size()));
        std::memcpy(text->data, story.data(), story.size());
        ASSERT_EQ(doc->StoryTable()->LoadEntry(id, kEntryHeld), 0);
        doc->StoryTable()->TextManager()->ImportText(text, true);
        MemHandleFree(&text);
        doc->SelectTool(0, 1);
        RedrawSpread();
        alone = ShownLines(doc);
    }

public:
    using AppFixture::BoxTexts;

    // The picture over the middle of the text, which runs around its box.
    void PlacePicture() {
        CPictureFrame* picture = nullptr;
        ASSERT_NO_FATAL_FAILURE(PlacePictureOf(zendrel::test::SamplePicture(56, 52), kOverMiddle, &picture));
        ASSERT_NE(picture->ident.runaroundMode, 0);
        pictureId = picture->ident.frameId;
        RedrawSpread();
    }
    // The spread as a placed frame leaves it: its text laid out and drawn.
    void RedrawSpread() {
        doc->CurrPage()->ReflowTextFrames();
        doc->CurrPage()->RedrawPage(PageRedraw::kPlain);
        view->UpdateNow();
    }

    // A view point of the text box that no other frame covers.
    Point OnTextAlone() const {
        const Rect& b = Frame(boxId)->Bounds();
        return Point{b.left + 4, (b.top + b.bottom) / 2};
    }
    // A double click, which starts the text tool in a text box.
    void DoubleClick(const Point& at) {
        ClickAt(at);
        Point device = at;
        view->PointToDevice(&device);
        {
            host::ScriptedInput script;
            QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(device.x, device.y));
        }
        Flush();
    }
    void Press(Qt::Key key) {
        LabelWindowFixture::Press(key);
        Flush();
    }
    // A click beside every frame takes the selection marks off.
    void ClickBesideEverything() {
        ClickAt(InView(kBesideEverything));
        view->UpdateNow();
    }

    // The lines of the text box as its line table holds them for drawing.
    Lines ShownLines(CLabelsDoc* d) {
        CFrame* box = d->CurrPage()->FindFrameById(boxId);
        if (!box)
            return {"no text box"};
        CStoryTable* stories = d->StoryTable();
        EXPECT_EQ(stories->LoadEntry(box->ident.storyId, kEntryHeld), 0);
        CTextManager* engine = stories->TextManager();
        Lines out;
        TextLine line;
        for (int32_t i = 1; LineTableOf(box)->GetLine(i, &line); ++i) {
            EXPECT_FALSE(engine->LoadParagraph(line.paragraph));
            out.push_back(Trimmed(
                std::string(reinterpret_cast<const char*>(engine->Text()) + line.start, line.length)));
        }
        return out;
    }

    // The lines printed for the first label: the text drawn on each baseline.
    Lines PrintedLines() {
        host::RecordingPrintDevice device(zendrel::test::LetterCaps());
        doc->PrintManager()->printDialog = [&device](PrintJobRecord& job) {
            job.from = 1;
            job.to = 1;
            job.copies = 1;
            job.printerDC = std::make_unique<zendrel::test::PrintFixture::ForwardingDevice>(device);
            return 1;
        };
        doc->PrintLabels();
        doc->PrintManager()->printDialog = nullptr;
        EXPECT_EQ(device.pages.size(), 1u);
        std::map<int32_t, std::string> byBaseline;
        if (!device.pages.empty())
            for (const host::DrawCall* call : device.pages[0].named("TextOut"))
                byBaseline[call->points[0].y] += call->text;
        Lines out;
        for (const auto& [baseline, text] : byBaseline)
            out.push_back(Trimmed(text));
        return out;
    }

    // The document as saved, opened in a second label window of the same
    // size at the same zoom and scroll as the first; its view.
    CLabelsView* OpenedAgain(const Point& scroll) {
        CChildFrame* second = OpenCopy("edited.lbl");
        if (!second)
            return nullptr;
        const ZoomState& zoom = doc->CurrPage()->Zoom();
        reopened->CurrPage()->SetZoom(zoom.numerator, zoom.denominator, zoom.mode, true);
        reopened->UpdateScrollExtent();
        CLabelsView* shown = second->LabelView();
        shown->ScrollTo(scroll.x, scroll.y);
        reopened->RefreshLabelView();
        shown->UpdateNow();
        return shown;
    }
    // The document opened again laid out anew: its text runs around the
    // frames that lie over it, not those its saved contour names.
    void LayOutAnew(CLabelsView* second) {
        reopened->CurrPage()->ReflowTextFrames();
        reopened->CurrPage()->RedrawPage(PageRedraw::kPlain);
        reopened->RefreshLabelView();
        second->UpdateNow();
    }

    // The window left with a click beside every frame, against the document
    // opened again and laid out anew.
    struct LeftAndAfresh {
        Lines lines;       // the box's lines in the window
        Lines afresh;      // and in the document opened again
        std::string diff;  // where the two views differ
    };
    void LeaveAndLayOutAnew(LeftAndAfresh* out) {
        ClickBesideEverything();
        const QImage shown = view->Surface().image().copy();
        out->lines = ShownLines(doc);
        CLabelsView* second = OpenedAgain(view->ScrollPosition());
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->Surface().image().size(), shown.size());
        LayOutAnew(second);
        out->afresh = ShownLines(reopened);
        out->diff = DiffBox(shown, second->Surface().image());
    }

    uint16_t boxId = 0;
    uint16_t pictureId = 0;
    uint16_t tagId = 0;
    Lines alone;  // the text box's lines with nothing over it
};

struct Edit {
    const char* name;
    bool pictureFirst;  // the picture lies over the text before the edit
    std::function<void(TextRunaroundViewTest&)> make;
};

const Edit kEdits[] = {
    {"PictureDeletedByTheDeleteKey", true,
     [](TextRunaroundViewTest& t) {
         t.ClickAt(t.Centre(t.pictureId));
         t.Press(Qt::Key_Delete);
     }},
    {"PictureCutFromTheEditMenu", true,
     [](TextRunaroundViewTest& t) {
         t.ClickAt(t.Centre(t.pictureId));
         t.Choose(cmd::Cut);
     }},
    {"DeletionRedoneFromTheEditMenu", true,
     [](TextRunaroundViewTest& t) {
         t.ClickAt(t.Centre(t.pictureId));
         t.Press(Qt::Key_Delete);
         t.Choose(cmd::Undo);
         ASSERT_NE(t.Frame(t.pictureId), nullptr);
         ASSERT_EQ(t.UndoItem(), "Redo Delete Frame");
         t.Choose(cmd::Undo);
     }},
    {"GroupOfThePictureDeleted", true,
     [](TextRunaroundViewTest& t) {
         t.tagId = t.Place(kFrameRect, kTag)->ident.frameId;
         t.ClickAt(t.Centre(t.pictureId));
         t.ClickAt(t.Centre(t.tagId), Qt::ShiftModifier);
         t.Choose(cmd::Group);
         t.ClickAt(t.Centre(t.pictureId));
         ASSERT_EQ(t.doc->CurrPage()->GroupCount(), 1);
         // The box asking whether to delete several items is answered OK.
         t.Press(Qt::Key_Delete);
         ASSERT_EQ(t.BoxTexts().size(), 1u);
         ASSERT_EQ(t.Frame(t.tagId), nullptr);
     }},
    {"NewFrameUndoneFromTheEditMenu", false,
     [](TextRunaroundViewTest& t) {
         t.Choose(cmd::ToolButtons.first + 4);  // the rectangle
         const Point from = t.OnPage(Point{kOverMiddle.left, kOverMiddle.top});
         const Point to = t.OnPage(Point{kOverMiddle.right, kOverMiddle.bottom});
         Point a = from, b = to;
         t.doc->DocToScreenPoint(&a);
         t.doc->DocToScreenPoint(&b);
         zendrel::test::UserDragOnView(*t.view, a, {Point{(a.x + b.x) / 2, (a.y + b.y) / 2}, b});
         TextRunaroundViewTest::Flush();
         ASSERT_EQ(t.doc->CurrPage()->FrameCount(), 2);
         ASSERT_NE(t.ShownLines(t.doc), t.alone) << "the new frame pushed no text aside";
         ASSERT_EQ(t.UndoItem(), "Undo New Frame");
         t.Choose(cmd::Undo);
     }},
    {"TextBoxBroughtToFront", true,
     [](TextRunaroundViewTest& t) {
         t.ClickAt(t.OnTextAlone());
         t.Choose(cmd::BringToFront);
     }},
    {"TextBoxLeftByTheTextToolThenBroughtToFront", true,
     [](TextRunaroundViewTest& t) {
         t.DoubleClick(t.OnTextAlone());
         ASSERT_EQ(t.doc->currentTool, kTextToolId);
         // The Pointer takes over the box selected, with no click of its own.
         t.Choose(cmd::ToolButtons.first);
         t.Choose(cmd::BringToFront);
     }},
    {"TextBoxShuffledForward", true,
     [](TextRunaroundViewTest& t) {
         t.ClickAt(t.OnTextAlone());
         t.Choose(cmd::ShuffleForward);
     }},
    {"PictureSentToBack", true,
     [](TextRunaroundViewTest& t) {
         t.ClickAt(t.Centre(t.pictureId));
         t.Choose(cmd::SendToBack);
     }},
    {"PictureDraggedOffTheText", true,
     [](TextRunaroundViewTest& t) {
         const Point from = t.Centre(t.pictureId);
         const Rect& box = t.Frame(t.boxId)->Bounds();
         const Point to{from.x, box.bottom + (from.y - t.Frame(t.pictureId)->Bounds().top) + 4};
         zendrel::test::UserDragOnView(*t.view, from, {Point{from.x, from.y + 6}, to});
         TextRunaroundViewTest::Flush();
     }},
};

TEST_P(TextRunaroundViewTest, TextTakesBackTheRoomOfAFrameThatLeavesIt) {
    const Edit& edit = kEdits[GetParam()];
    ASSERT_EQ(alone, kParagraphs) << "the box does not hold its text";
    if (edit.pictureFirst) {
        PlacePicture();
        ASSERT_NE(ShownLines(doc), alone) << "the text does not run around the picture";
    }
    edit.make(*this);
    if (HasFatalFailure())
        return;
    ClickBesideEverything();
    const QImage shown = view->Surface().image().copy();
    const Lines lines = ShownLines(doc);
    EXPECT_EQ(lines, alone) << "the text keeps the room of the frame that left it";

    CLabelsView* second = OpenedAgain(view->ScrollPosition());
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->Surface().image().size(), shown.size());
    EXPECT_EQ(ShownLines(reopened), lines) << "as opened again";
    EXPECT_EQ(DiffBox(shown, second->Surface().image()), "same") << "as opened again";
    // Opened again, the text runs around the frames the saved contour names.
    LayOutAnew(second);
    EXPECT_EQ(ShownLines(reopened), lines) << "opened again and laid out anew";
    EXPECT_EQ(DiffBox(shown, second->Surface().image()), "same") << "opened again and laid out anew";

    app->MainFrame()->MdiArea()->setActiveSubWindow(window->SubWindow());
    Flush();
    EXPECT_EQ(PrintedLines(), lines) << "printed";
}

// A turned box is laid out and drawn upright while it is typed into, where
// other parts of the picture lie over it; once left it turns back and runs
// around the picture as it lies over the turned box.
TEST_F(TextRunaroundViewTest, ATurnedBoxTypedIntoRunsAroundWhatLiesOverItTurned) {
    PlacePicture();
    CFrame* box = Frame(boxId);
    box->attr.geometry.angle = 12;
    box->Recalc(true);
    RedrawSpread();
    // A point of the box that no other frame covers.
    std::optional<Point> onText;
    const Rect& b = box->Bounds();
    for (int32_t y = b.top + 2; y < b.bottom && !onText; y += 2)
        for (int32_t x = b.left + 2; x < b.right && !onText; x += 2)
            if (doc->CurrPage()->FrameAtPoint(Point{x, y}, 0) == box)
                onText = Point{x, y};
    ASSERT_TRUE(onText);

    DoubleClick(*onText);
    ASSERT_EQ(doc->currentTool, kTextToolId);
    QTest::keyClicks(view, QStringLiteral("Ripe "));
    Flush();
    const Lines upright = ShownLines(doc);
    Choose(cmd::ToolButtons.first);
    ASSERT_EQ(box->attr.geometry.angle, 12.0f) << "the box did not turn back";
    LeftAndAfresh left;
    ASSERT_NO_FATAL_FAILURE(LeaveAndLayOutAnew(&left));
    ASSERT_NE(left.afresh, upright) << "the picture blocks the same text of the box upright and turned";
    EXPECT_EQ(left.lines, left.afresh) << "the turned box keeps the lines broken upright";
    EXPECT_EQ(left.diff, "same") << "opened again and laid out anew";
}

// A box that overlaps the text box's top by two points, less than a pixel
// at 25%, pushes the first line aside at every zoom: zoomed out from 100%,
// the window shows what the document opened again at 25% and laid out there
// shows.
TEST_F(TextRunaroundViewTest, ABoxBarelyOverTheTextKeepsItAsideAtEveryZoom) {
    constexpr Rect kOverTheTop{kTextBox.left + 12, kTextBox.top - 30, kTextBox.left + 60, kTextBox.top + 2};
    const uint16_t overId = Place(kFrameRect, kOverTheTop)->ident.frameId;
    RedrawSpread();
    ASSERT_NE(ShownLines(doc), alone) << "the box pushes no text aside at 100%";
    Choose(cmd::ViewSizes.first + 1);
    ASSERT_EQ(doc->CurrPage()->Zoom().denominator, 4) << "the zoom is not 25%";
    Rect common;
    ASSERT_FALSE(IntersectRects(Frame(overId)->Bounds(), Frame(boxId)->Bounds(), &common))
        << "the frames' pixels meet at 25%";
    LeftAndAfresh left;
    ASSERT_NO_FATAL_FAILURE(LeaveAndLayOutAnew(&left));
    EXPECT_EQ(left.lines, left.afresh) << "the lines broken at 100% against those at 25%";
    EXPECT_EQ(left.diff, "same") << "opened again at 25% and laid out anew";
}

// A text box deleted while the spread was left and entered again between
// (a print, a save) comes back by Undo as one of the spread's frames: it
// runs around the picture put over its place while it was away.
struct Away {
    const char* name;
    std::function<void(TextRunaroundViewTest&)> make;
};

const Away kAways[] = {
    {"Printed", [](TextRunaroundViewTest& t) { t.PrintedLines(); }},
    {"Saved",
     [](TextRunaroundViewTest& t) {
         EXPECT_TRUE(t.doc->OnSaveDocument(zendrel::test::MakeTempFolder() + "/away.lbl"));
     }},
};

class TextBoxBroughtBackTest : public TextRunaroundViewTest {};

TEST_P(TextBoxBroughtBackTest, RunsAroundWhatCameOverItMeanwhile) {
    const Away& away = kAways[GetParam()];
    ClickAt(OnTextAlone());
    Press(Qt::Key_Delete);
    ASSERT_EQ(Frame(boxId), nullptr);
    PlacePicture();
    away.make(*this);
    ASSERT_EQ(UndoItem(), "Undo Delete Frame");
    Choose(cmd::Undo);
    ASSERT_NE(Frame(boxId), nullptr);
    LeftAndAfresh left;
    ASSERT_NO_FATAL_FAILURE(LeaveAndLayOutAnew(&left));
    ASSERT_NE(left.afresh, alone) << "the picture pushes no text aside";
    EXPECT_EQ(left.lines, left.afresh) << "the box keeps the lines it had before the picture came";
    EXPECT_EQ(left.diff, "same") << "opened again and laid out anew";
}

INSTANTIATE_TEST_SUITE_P(Away, TextBoxBroughtBackTest, testing::Range(0, int(std::size(kAways))),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kAways[info.param].name);
                         });

std::string CaseName(const testing::TestParamInfo<int>& info) { return kEdits[info.param].name; }

INSTANTIATE_TEST_SUITE_P(Edits, TextRunaroundViewTest, testing::Range(0, int(std::size(kEdits))), CaseName);

}  // namespace text_runaround_view
