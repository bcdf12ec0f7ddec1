// Frames that lie beside the pages, on the pasteboard, belong to no page:
// deleting pages with View > Delete Page... leaves them in the label window,
// whichever pages go, and saving the label, opening it again or showing
// another page leaves them stacked as the user put them; the window shows
// what the same document saved and opened again shows. Shown again beneath
// the pages' own frames, they no longer push aside the text above them.
#include "support/app_fixture.h"
#include "support/label_doc_fixture.h"
#include "support/label_window_fixture.h"
#include "support/test_environment.h"
#include "support/tool_session_fixture.h"
#include "support/view_input.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/page_dialogs.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/page_bar.h"
#include "editor/select_tool.h"
#include "host/mdi_frame.h"
#include "host/standard_command_ids.h"
#include "platform/rect_utils.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

namespace pasteboard_pages {

// Where the frames lie, in points from the page's corner: one on each page
// and one left of the pages.
constexpr Rect kOnPage{20, 20, 90, 60};
constexpr Rect kBesideThePages{-60, 30, -12, 80};
// Beside the pages too, over the lower right of the other, and a point of
// it that only it covers.
constexpr Rect kOverIt{-44, 56, -8, 100};
constexpr Point kOnlyOverIt{-26, 94};
// Beside everything, where a click takes the selection off.
constexpr Point kBesideEverything{-30, 150};

struct Deletion {
    const char* name;
    int16_t shown;  // the page shown when the pages are deleted
    const char* first;
    const char* last;
    int16_t pagesLeft;
};

const Deletion kDeletions[] = {
    {"TheShownPage", 2, "2", "2", 2},
    {"AnotherPage", 1, "3", "3", 2},
    {"EveryPage", 2, "1", "3", 1},
};

class PasteboardTest : public LabelWindowFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LabelWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenLabelWindow());
        SameSize(window);
        ASSERT_EQ(doc->InsertPages(1, 2, -2, 0), 0);
        for (int16_t page = 3; page >= 1; --page) {
            doc->GoToPage(page);
            Place(kFrameRect, kOnPage)->attr.fillColor = 3;
        }
        CFrame* loose = Place(kFrameEllipse, kBesideThePages);
        loose->attr.fillColor = 6;
        loose->Recalc(true);
        looseId = loose->ident.frameId;
        doc->SelectTool(0, 1);
    }
    void Show(int16_t page) {
        doc->GoToPage(page);
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    // The loose frame, when the window shows it.
    CSelectTool* Pointer() const { return dynamic_cast<CSelectTool*>(doc->Tool(0)); }
    CFrame* Loose() const { return doc->CurrPage()->FindFrameById(looseId); }
    // A click at a point given in points from the page's corner.
    void Click(const Point& onPage) { ClickAt(InView(onPage)); }
    QImage Shown() {
        view->UpdateNow();
        return view->Surface().image().copy();
    }
    // The page bar's next page, then back to page 1.
    void ToPage2AndBack() {
        CPageBar* bar = window->PageBar();
        bar->NextButton()->click();
        Flush();
        ASSERT_EQ(doc->GetCurrentPage(), 2);
        bar->PreviousButton()->click();
        Flush();
    }

    void DeletePages(const Deletion& deletion) {
        bool answered = false;
        SetModalScript([&](QDialog& shown) {
            auto* dialog = dynamic_cast<CDlgDeletePages*>(&shown);
            if (!dialog)
                return;
            for (auto [edit, text] : {std::pair{dialog->FirstEdit(), deletion.first},
                                      std::pair{dialog->LastEdit(), deletion.last}}) {
                edit->selectAll();
                QTest::keyClicks(edit, QString::fromLatin1(text));
            }
            dialog->OkButton()->click();
            answered = true;
        });
        Choose(cmd::DeletePage);
        SetModalScript(nullptr);
        ASSERT_TRUE(answered);
    }

    // The document as saved, opened in a second label window of the same
    // size at the same zoom and scroll as the first; its view.
    CLabelsView* OpenedAgain() {
        CChildFrame* second = OpenCopy("pages.lbl");
        if (!second)
            return nullptr;
        reopened->GoToPage(doc->GetCurrentPage());
        const ZoomState& zoom = doc->CurrPage()->Zoom();
        reopened->CurrPage()->SetZoom(zoom.numerator, zoom.denominator, zoom.mode, true);
        CLabelsView* shown = second->LabelView();
        shown->ScrollTo(view->ScrollPosition().x, view->ScrollPosition().y);
        reopened->RefreshLabelView();
        shown->UpdateNow();
        return shown;
    }

    uint16_t looseId = 0;
};

class PasteboardPagesTest : public PasteboardTest, public testing::WithParamInterface<int> {};

TEST_P(PasteboardPagesTest, FramesBesideThePagesStayWhenPagesAreDeleted) {
    const Deletion& deletion = kDeletions[GetParam()];
    Show(deletion.shown);
    ASSERT_NE(Loose(), nullptr) << "the frame beside the pages is not shown to begin with";
    Rect client;
    view->GetLogicalClientRect(&client);
    Rect inside;
    ASSERT_TRUE(IntersectRects(Loose()->Bounds(), client, &inside) && inside == Loose()->Bounds())
        << "the window does not show all of the frame beside the pages";
    DeletePages(deletion);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(doc->GetPageCount(), deletion.pagesLeft);
    EXPECT_NE(Loose(), nullptr) << "the frame beside the pages left the window";
    const QImage shown = Shown();

    CLabelsView* second = OpenedAgain();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(reopened->CurrPage()->FindFrameById(looseId), nullptr) << "saved without the frame";
    ASSERT_EQ(second->Surface().image().size(), shown.size());
    EXPECT_EQ(DiffBox(shown, second->Surface().image()), "same") << "as opened again";

    // Another page shows it too.
    app->MainFrame()->MdiArea()->setActiveSubWindow(window->SubWindow());
    Flush();
    doc->GoToPage(doc->GetCurrentPage() == 1 ? 2 : 1);
    EXPECT_NE(Loose(), nullptr) << "on page " << doc->GetCurrentPage();
}

TEST_F(PasteboardTest, FramesBesideThePagesKeepTheirStackingOrder) {
    Show(1);
    const uint16_t overId = Place(kFrameRect, kOverIt)->ident.frameId;
    doc->CurrPage()->FindFrameById(overId)->attr.fillColor = 2;
    doc->RefreshLabelView();
    // The frame made last goes below the other.
    Click(kOnlyOverIt);
    ASSERT_EQ(Pointer()->SelectionCount(), 1);
    ASSERT_EQ(Pointer()->SelectedAt(0)->ident.frameId, overId);
    Choose(cmd::SendToBack);
    Click(kBesideEverything);
    ASSERT_EQ(Pointer()->SelectionCount(), 0);
    const QImage stacked = Shown();
    ASSERT_LT(doc->CurrPage()->IndexOfFrameId(overId), doc->CurrPage()->IndexOfFrameId(looseId));

    ui->fileAnswers.push_back(zendrel::test::MakeTempFolder() + "/stacked.lbl");
    Choose(cmd::FileSave);
    EXPECT_EQ(DiffBox(stacked, Shown()), "same") << "saved";
    ASSERT_NO_FATAL_FAILURE(ToPage2AndBack());
    EXPECT_EQ(DiffBox(stacked, Shown()), "same") << "after page 2";

    CLabelsView* second = OpenedAgain();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->Surface().image().size(), stacked.size());
    EXPECT_EQ(DiffBox(stacked, second->Surface().image()), "same") << "as opened again";
}

// A text box reaching out of the page's left edge and an ellipse beside the
// page over its top left corner, which its first line runs around while the
// ellipse lies above it.
constexpr Rect kTextBox{-40, 100, 160, 160};
constexpr Rect kOverItsCorner{-60, 90, -10, 125};

struct Return {
    const char* name;
    // Pages deleted from page 2 to bring page 1 back; none: the page bar
    // shows the next page and then the previous one.
    const char* lastDeleted;
};

const Return kReturns[] = {
    {"ByThePageBar", nullptr},
    {"ByDeletingTheOtherPages", "3"},
};

class PasteboardRunaroundTest : public PasteboardTest, public testing::WithParamInterface<int> {
protected:
    CFrame* PlaceText() {
        CFrame* text = Place(kFrameText, kTextBox);
        zendrel::test::FillWithNumberedLines(*doc, text, 3);
        return text;
    }
    void LayOut() {
        doc->CurrPage()->ReflowTextFrames();
        doc->CurrPage()->RedrawPage(PageRedraw::kPlain);
        doc->RefreshLabelView();
    }
};

TEST_P(PasteboardRunaroundTest, TextRunsNoMoreAroundAFrameBesideThePageOnceBelowIt) {
    const Return& way = kReturns[GetParam()];
    Show(1);
    CFrame* text = PlaceText();
    CFrame* ellipse = Place(kFrameEllipse, kOverItsCorner);
    ASSERT_NE(ellipse->ident.runaroundMode, 0);
    const uint16_t textId = text->ident.frameId;
    const uint16_t ellipseId = ellipse->ident.frameId;
    LayOut();
    const QImage runningAround = Shown();

    // Shown again, the spread puts the frames beside the pages beneath its
    // own.
    if (way.lastDeleted) {
        Show(2);
        DeletePages(Deletion{way.name, 2, "2", way.lastDeleted, 1});
        if (HasFatalFailure())
            return;
    } else {
        ASSERT_NO_FATAL_FAILURE(ToPage2AndBack());
    }
    ASSERT_EQ(doc->GetCurrentPage(), 1);
    // The page shown again may have read its frames in anew.
    ASSERT_NE(Frame(textId), nullptr);
    ASSERT_NE(Frame(ellipseId), nullptr);
    ASSERT_LT(doc->CurrPage()->IndexOfFrame(Frame(ellipseId)), doc->CurrPage()->IndexOfFrame(Frame(textId)));
    const QImage shown = Shown();

    // The same text box made over the ellipse on the page shown.
    ASSERT_TRUE(doc->DeleteFrame(Frame(textId)));
    PlaceText();
    LayOut();
    const QImage overIt = Shown();
    ASSERT_NE(DiffBox(runningAround, overIt), "same") << "the text did not run around the ellipse above it";
    EXPECT_EQ(DiffBox(shown, overIt), "same");
}

std::string CaseName(const testing::TestParamInfo<int>& info) { return kDeletions[info.param].name; }
std::string ReturnName(const testing::TestParamInfo<int>& info) { return kReturns[info.param].name; }

INSTANTIATE_TEST_SUITE_P(Deletions, PasteboardPagesTest, testing::Range(0, int(std::size(kDeletions))),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Returns, PasteboardRunaroundTest, testing::Range(0, int(std::size(kReturns))),
                         ReturnName);

}  // namespace pasteboard_pages
