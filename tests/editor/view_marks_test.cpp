// What the view shows after a drag made with the mouse on the view itself,
// the window painting when the event loop lets it: no handle, outline or
// edge is left behind or missing: the screen equals a full redraw.
#include "support/tool_session_fixture.h"
#include "support/view_input.h"

#include "dialogs/align_dlg.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/story_table.h"
#include "docmodel/text_frame.h"
#include "editor/text_tool.h"
#include "text/text_line.h"
#include "text/text_manager.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <vector>

namespace {

constexpr int16_t kRotateTool = 9;
constexpr int16_t kTextFrameTool = 2;

class ViewMarksTest : public ToolSessionTest {
protected:
    void UserDrag(const Point& from, std::initializer_list<Point> path,
                  Qt::KeyboardModifiers modifiers = {}) {
        zendrel::test::UserDragOnView(*view, from, path, modifiers);
    }

    static void LetItPaint() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    // What the window system shows of the view, not what its surface holds.
    QImage OnScreen() const {
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The screen now against the same view drawn afresh, every frame
    // drawn again as the view's refresh draws them.
    std::string AgainstFullRedraw() {
        LetItPaint();
        const QImage shown = OnScreen();
        doc->CurrPage()->SetRedrawState(kRedrawDrawn);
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
    UserDrag(Point{corner.x - 10, corner.y - 10},
             {Point{corner.x + 10, corner.y}, Point{corner.x + 20, corner.y + 30}});
    EXPECT_NE(Pointer()->SelectedAt(0)->attr.geometry.angle, 0);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "rotated";
    doc->SelectTool(0, 1);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "back to the pointer";
    UserDrag(Point{300, 250}, {});
    EXPECT_EQ(Pointer()->SelectionCount(), 0);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "deselected";
}

// A group drawn selected shows its members' edges and its own dashed
// outline, which goes with the selection, the move and the group itself.
// Each road ends in a full redraw, so what one leaves shows at its end.
TEST_F(ViewMarksTest, AGroupLeavesNoOutlineOfItsOwnBehind) {
    Place(kFrameRect, Rect{300, 110, 350, 150});
    Place(kFrameRect, Rect{380, 120, 430, 170});
    Settle();
    const Point member{320, 130};
    const Point other{400, 140};
    const Point empty{600, 250};
    const auto click = [&](const Point& at, Qt::KeyboardModifiers keys = {}) { UserDrag(at, {}, keys); };
    const struct {
        const char* what;
        std::function<void()> road;
        int16_t groups;
    } roads[] = {
        {"grouped",
         [&] {
             click(member);
             click(other, Qt::ShiftModifier);
             doc->OnCommand(cmd::Group);
         },
         1},
        {"deselected", [&] { click(empty); }, 0},
        {"picked by a member and deselected",
         [&] {
             click(other);
             click(empty);
         },
         0},
        {"picked by a member and moved",
         [&] {
             click(other);
             UserDrag(member, {Point{330, 135}, Point{345, 150}});
         },
         1},
        {"deselected, picked again and ungrouped",
         [&] {
             click(empty);
             click(other);
             doc->OnCommand(cmd::Ungroup);
         },
         0},
        {"deselected once more", [&] { click(empty); }, 0},
    };
    for (const auto& r : roads) {
        r.road();
        ASSERT_EQ(Pointer()->GroupCount(), r.groups) << r.what;
        EXPECT_EQ(AgainstFullRedraw(), "same") << r.what;
    }
}

// The deletion of one frame done again by Redo, with another frame picked
// since, leaves that frame's handles up while it is selected and takes them
// down with it.
TEST_F(ViewMarksTest, RedoingADeletionKeepsTheHandlesOfTheSelection) {
    Place(kFrameRect, Rect{300, 110, 350, 150});
    Place(kFrameEllipse, Rect{400, 120, 460, 170});
    Settle();
    UserDrag(Point{320, 130}, {});
    QTest::keyClick(view.get(), Qt::Key_Delete);
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
    UndoCommand();
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 2);
    UserDrag(Point{430, 145}, {});
    UndoCommand();
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 1);
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "deleted again";
    UserDrag(Point{600, 250}, {});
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

TEST_F(ViewMarksTest, UndoingAnAlignmentLeavesNoHandlesBehind) {
    // The tall frame reaches above the label.
    Place(kFrameRect, Rect{400, 60, 450, 220});
    CFrame* low = Place(kFrameEllipse, Rect{480, 180, 540, 210});
    Settle();
    UserDrag(Point{420, 140}, {});
    UserDrag(Point{510, 195}, {}, Qt::ShiftModifier);
    ASSERT_EQ(Pointer()->SelectionCount(), 2);
    auto alignVertically = [this](int choice) {
        SetModalScript([choice](QDialog& d) {
            auto& align = static_cast<CDlgAlign&>(d);
            align.VerticalButton(choice)->click();
            align.OkButton()->click();
        });
        doc->OnCommand(cmd::AlignObject);
        SetModalScript(nullptr);
    };
    alignVertically(2);
    ASSERT_NE(low->Bounds().top, 180);
    UndoCommand();
    ASSERT_EQ(low->Bounds().top, 180);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "centred and undone";
    UndoCommand();
    ASSERT_NE(low->Bounds().top, 180);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "redone";
    alignVertically(1);
    EXPECT_EQ(AgainstFullRedraw(), "same") << "tops aligned";
    UndoCommand();
    EXPECT_EQ(AgainstFullRedraw(), "same") << "undone again";
}

// Text typed into new text boxes shows as a redraw shows it: lines with
// letters below the baseline keep those of the lines above whole while the
// next is typed, and a box too low for one line shows its overflow mark.
TEST_F(ViewMarksTest, TypedTextShowsWhatARedrawShows) {
    const struct {
        const char* what;
        Point from;
        Point to;
        std::vector<const char*> lines;
    } cases[] = {
        {"three lines", {300, 115}, {440, 205}, {"Qty gyp", "Quay jig", "Qpy yq"}},
        {"too low for a line", {460, 130}, {590, 141}, {"Qty"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        doc->SelectTool(kTextFrameTool, 1);
        UserDrag(c.from, {Point{(c.from.x + c.to.x) / 2, (c.from.y + c.to.y) / 2}, c.to});
        ASSERT_EQ(doc->currentTool, kTextToolId);
        auto* text = dynamic_cast<CTextTool*>(Current());
        ASSERT_NE(text->Frame(), nullptr);
        for (const char* line : c.lines) {
            if (line != c.lines.front())
                QTest::keyClick(view.get(), Qt::Key_Return);
            QTest::keyClicks(view.get(), QString::fromLatin1(line));
            // The caret blinks on its own; the comparison is of what stays.
            text->HideCaret();
            EXPECT_EQ(AgainstFullRedraw(), "same") << line;
            text->ShowCaret();
        }
    }
}

// A box whose last line takes the rest of its paragraph out of sight while
// it is typed shows its overflow mark at once, as a redraw shows it, with
// the caret in the hidden text.
TEST_F(ViewMarksTest, TypingTextOutOfABoxShowsTheOverflowMark) {
    const struct {
        const char* what;
        bool hyphenation;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"hyphenation, one line", true, 130, 30},
        {"hyphenation, two lines", true, 160, 43},
        {"hyphenation, a hyphen drawn on the last line", true, 190, 43},
        {"text wrap, two lines", false, 115, 43},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.reset();
        ToolSessionTest::SetUp();
        LabelPrefs prefs = doc->GetLabelPrefs();
        prefs.lineEndMode = c.hyphenation ? 1 : 0;
        prefs.textWrap = c.hyphenation ? 0 : 1;
        doc->SetLabelPrefs(prefs);
        doc->ApplyLabelPrefs(false);
        const Point from{300, 115};
        doc->SelectTool(kTextFrameTool, 1);
        UserDrag(from, {Point{from.x + c.width / 2, from.y + c.height / 2},
                        Point{from.x + c.width, from.y + c.height}});
        auto* text = dynamic_cast<CTextTool*>(Current());
        ASSERT_NE(text->Frame(), nullptr);
        CFrame* box = text->Frame();
        const std::string typed = "Please receive the package internationalization telecommunications";
        for (size_t i = 0; i < typed.size(); ++i) {
            QTest::keyClicks(view.get(), QString(QChar::fromLatin1(typed[i])));
            text->HideCaret();
            ASSERT_EQ(AgainstFullRedraw(), "same") << "typed " << typed.substr(0, i + 1);
            text->ShowCaret();
        }
        ASSERT_EQ(text->Frame(), box);
        // The rest of the one paragraph lies out of sight, and the mark says so.
        CTextManager* engine = doc->StoryTable()->TextManager();
        TextLine last;
        ASSERT_TRUE(LineTableOf(box)->GetLine(LineTableOf(box)->LineCount(), &last));
        ASSERT_EQ(last.paragraph, 0);
        ASSERT_FALSE(engine->LoadParagraph(0));
        ASSERT_LT(last.End() + 1, engine->TextLength());
        Rect area;
        dynamic_cast<CTextFrame*>(box)->GetTextRect(&area);
        doc->DocToScreenRect(&area);
        const Point scrolled = view->ScrollPosition();
        text->HideCaret();
        LetItPaint();
        EXPECT_EQ(qGray(OnScreen().pixel(area.right - 8 - scrolled.x, area.bottom - 8 - scrolled.y)), 0);
    }
}

// A new rectangle is opaque: white inside, over a white background. The
// edge and selection mark of a rectangle below it stay hidden where it
// covers them, whether they are drawn with the frame or on their own as
// the selection changes.
TEST_F(ViewMarksTest, MarksOfAFrameStayUnderTheOpaqueFrameAboveIt) {
    doc->SelectTool(4, 1);
    UserDrag(Point{300, 110}, {Point{330, 130}, Point{380, 170}});
    doc->SelectTool(4, 1);
    UserDrag(Point{350, 140}, {Point{380, 160}, Point{430, 200}});
    ASSERT_EQ(doc->CurrPage()->FrameCount(), 2);
    ASSERT_TRUE(doc->CurrPage()->FrameAt(1)->IsOpaque());
    // Where the lower rectangle's right and bottom edges pass under the
    // upper one.
    const Point hidden[] = {{379, 155}, {378, 160}, {365, 169}, {360, 168}};
    auto coveredStaysWhite = [&] {
        LetItPaint();
        const QImage shown = OnScreen();
        std::string dark;
        for (const Point& p : hidden)
            if (shown.pixel(p.x, p.y) != 0xFFFFFFFF)
                dark += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        return dark.empty() ? std::string("white") : dark;
    };
    EXPECT_EQ(coveredStaysWhite(), "white") << "both drawn";
    EXPECT_EQ(AgainstFullRedraw(), "same") << "both drawn";
    const Point lower{310, 120};
    const Point upper{420, 190};
    const Point empty{600, 250};
    const struct {
        const char* what;
        Point click;
        Qt::KeyboardModifiers keys;
    } clicks[] = {
        {"nothing selected", empty, {}},
        {"the lower one picked", lower, {}},
        {"the upper one added with Shift", upper, Qt::ShiftModifier},
        {"the lower one taken out with Shift", lower, Qt::ShiftModifier},
        {"the lower one picked again", lower, {}},
        {"nothing selected again", empty, {}},
    };
    for (const auto& c : clicks) {
        UserDrag(c.click, {}, c.keys);
        EXPECT_EQ(coveredStaysWhite(), "white") << c.what;
        EXPECT_EQ(AgainstFullRedraw(), "same") << c.what;
    }
    EXPECT_EQ(Pointer()->SelectionCount(), 0);
}

// A line's edge reaches past its bounds, under an opaque frame above that
// lies just clear of the line itself; picked and let go, the line shows
// no mark there.
TEST_F(ViewMarksTest, ALineJustUnderAnOpaqueFrameLeavesNoMarkOnIt) {
    for (const int32_t gap : {0, 1, 2}) {
        CFrame* line = Place(kFrameLine, Rect{300, 200, 450, 200});
        Rect ends = line->Bounds();
        CFrame* box = Place(kFrameRect, Rect{320, 150, 400, ends.top - gap});
        box->attr.backColor = 0;
        box->Recalc(true);
        ASSERT_TRUE(box->IsOpaque());
        ASSERT_LE(box->Bounds().bottom, line->Bounds().top);
        Settle();
        EXPECT_EQ(AgainstFullRedraw(), "same") << "gap " << gap << ", both drawn";
        UserDrag(Point{440, ends.top}, {});
        ASSERT_EQ(Pointer()->SelectionCount(), 1) << "gap " << gap;
        EXPECT_EQ(AgainstFullRedraw(), "same") << "gap " << gap << ", the line picked";
        UserDrag(Point{600, 280}, {});
        EXPECT_EQ(AgainstFullRedraw(), "same") << "gap " << gap << ", let go";
        doc->DeleteFrame(box);
        doc->DeleteFrame(line);
        Settle();
    }
}
}  // namespace
