// Undo in a label window of the running program after the page of the edit
// was deleted, an earlier page deleted, a page inserted before it or another
// page shown: the Edit menu offers to undo only what it can take back on the
// page where it was done, and an Undo it does not offer changes nothing.
#include "support/label_doc_fixture.h"
#include "support/label_window_fixture.h"
#include "support/view_input.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/page_dialogs.h"
#include "docmodel/frame.h"
#include "docmodel/frame_entry.h"
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "docmodel/story_table.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "host/standard_command_ids.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace undo_page_change {

// What each frame of the document is, by its id.
using Frames = std::map<uint16_t, std::string>;

constexpr int kRotateTool = 9;
constexpr int16_t kEditedPage = 2;

enum class Between { kNothing, kItsPageDeleted, kEarlierPageDeleted, kPageInsertedBefore, kOtherPageShown };

class UndoPageChangeTest : public LabelWindowFixture,
                           public testing::WithParamInterface<std::tuple<int, Between>> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LabelWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenLabelWindow());
        // Three pages, each with a frame of its own; the edits are made on
        // the second.
        ASSERT_EQ(doc->InsertPages(1, 2, -2, 0), 0);
        for (int16_t page = 1; page <= 3; ++page) {
            doc->GoToPage(page);
            Place(kFrameEllipse, Rect{20 * page, 100, 20 * page + 15, 115});
        }
        doc->GoToPage(kEditedPage);
        boxId = Place(kFrameRect, Rect{10, 10, 60, 40})->ident.frameId;
        otherId = Place(kFrameRect, Rect{80, 10, 120, 36})->ident.frameId;
        CFrame* text = Place(kFrameText, Rect{10, 50, 120, 80});
        const uint16_t story = doc->FrameTable()->NewStoryForFrame(text, true);
        doc->StoryTable()->LoadEntry(story, kEntryHeld);
        doc->FrameTable()->ReflowFrame(text->ident.frameId);
        textId = text->ident.frameId;
        doc->SelectTool(0, 1);
        doc->RefreshLabelView();
        view->UpdateNow();
    }

public:
    bool UndoOffered() {
        QAction* item = Item(cmd::Undo);
        return item && item->isEnabled();
    }

    // A page dialog of the View menu, filled in and closed with OK.
    template <typename Dialog>
    void AnswerPageDialog(int command, std::function<void(Dialog&)> fill) {
        bool answered = false;
        SetModalScript([&](QDialog& shown) {
            auto* dialog = dynamic_cast<Dialog*>(&shown);
            if (!dialog)
                return;
            fill(*dialog);
            dialog->OkButton()->click();
            answered = true;
        });
        Choose(command);
        SetModalScript(nullptr);
        EXPECT_TRUE(answered) << command;
    }
    static void TypeInto(QLineEdit* edit, const char* text) {
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    void DeletePage(const char* page) {
        AnswerPageDialog<CDlgDeletePages>(cmd::DeletePage, [&](CDlgDeletePages& d) {
            TypeInto(d.FirstEdit(), page);
            TypeInto(d.LastEdit(), page);
        });
    }

    void InBetween() {
        switch (std::get<1>(GetParam())) {
        case Between::kNothing: break;
        case Between::kItsPageDeleted: DeletePage("2"); break;
        case Between::kEarlierPageDeleted: DeletePage("1"); break;
        case Between::kPageInsertedBefore:
            AnswerPageDialog<CDlgInsertPage>(cmd::InsertPage, [](CDlgInsertPage& d) {
                d.PositionCombo()->setCurrentIndex(kInsertBeforePage);
                d.PositionCombo()->activated(kInsertBeforePage);
            });
            EXPECT_EQ(doc->GetCurrentPage(), 3);
            break;
        case Between::kOtherPageShown:
            AnswerPageDialog<CDlgGotoPage>(cmd::GotoPage,
                                           [](CDlgGotoPage& d) { TypeInto(d.PageEdit(), "3"); });
            EXPECT_EQ(doc->GetCurrentPage(), 3);
            break;
        }
        view->UpdateNow();
    }

    // The text of a text box's story, the engine handed back to the text
    // tool afterwards.
    std::string StoryText(const CFrame* box) {
        std::string text;
        for (const std::string& paragraph : zendrel::test::StoryParagraphs(*doc, box->ident.storyId))
            text += paragraph + "|";
        auto* tool = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
        if (tool && tool->Frame())
            tool->AttachEngineToFrame();
        return text;
    }

    // Every frame of the document on its page (by the page's own id, which
    // stays with it when pages before it come and go) and, for the shown
    // frames, where they lie and what text they hold.
    Frames Document() {
        CFrameTable* table = doc->FrameTable();
        Frames frames;
        for (int32_t i = 0; i < table->Count(); ++i) {
            const FrameEntry entry = table->EntryAt(i);
            if (entry.placement == kPlacementDeleted)
                continue;
            const uint16_t id = entry.head.id;
            std::string& text = frames[id];
            const CFrame* frame = Frame(id);
            // A shown frame's entry learns its page when the page is put away.
            text = "on page id " + std::to_string(frame ? doc->CurrPage()->PageIdAt(0) : entry.pageId);
            if (frame) {
                const FrameGeometry& g = frame->attr.geometry;
                text += " at (" + std::to_string(g.x) + ", " + std::to_string(g.y) + "), " +
                        std::to_string(g.width) + " x " + std::to_string(g.height) + ", turned " +
                        std::to_string(int(g.angle)) + ", in groups " + std::to_string(frame->GetGroupId(-1));
                if (frame->GetType() == kFrameText)
                    text += ", text \"" + StoryText(frame) + "\"";
            }
        }
        return frames;
    }

    uint16_t boxId = 0;
    uint16_t otherId = 0;
    uint16_t textId = 0;
};

struct Edit {
    const char* name;
    const char* undone;   // what the Undo item names; null when it offers nothing
    bool outlivesCommit;  // whether the step stays when the page's edits are put away
    std::function<void(UndoPageChangeTest&)> make;
};

const Edit kEdits[] = {
    {"MovedByTheRightKey", "Move Frame", true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         t.Press(Qt::Key_Right);
     }},
    {"ResizedByAHandle", "Resize Frame", true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         Point handle;
         t.Frame(t.boxId)->GetHandlePoint(&handle, 3);
         zendrel::test::UserDragOnView(
             *t.view, handle, {Point{handle.x + 8, handle.y + 3}, Point{handle.x + 16, handle.y + 6}});
     }},
    {"DeletedByTheDeleteKey", "Delete Frame", true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         t.Press(Qt::Key_Delete);
     }},
    {"Cut", "Delete Frame", true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         t.Choose(cmd::Cut);
     }},
    {"MovedThenCopiedAndPasted", "Move Frame", true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         t.Press(Qt::Key_Down, Qt::ShiftModifier);
         t.Choose(cmd::Copy);
         t.Choose(cmd::Paste);
     }},
    {"MovedThenDuplicated", nullptr, true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         t.Press(Qt::Key_Right);
         t.Choose(cmd::Duplicate);
     }},
    {"MovedThenGrouped", nullptr, true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         t.Press(Qt::Key_Right);
         t.Click(t.otherId, Qt::ShiftModifier);
         t.Choose(cmd::Group);
     }},
    {"TurnedWithTheRotateTool", "Rotate Frame", true,
     [](UndoPageChangeTest& t) {
         t.Click(t.boxId);
         t.Choose(cmd::ToolButtons.first + kRotateTool);
         // Straight up from its lower left corner: a quarter turn about it.
         const Rect& b = t.Frame(t.boxId)->Bounds();
         zendrel::test::UserDragOnView(*t.view, Point{b.left, b.bottom},
                                       {Point{b.left, b.bottom - 20}, Point{b.left, b.bottom - 60}});
     }},
    // The text tool puts its typing away whenever the page's edits are.
    {"TypedIntoATextBox", "Change Text", false,
     [](UndoPageChangeTest& t) {
         t.Choose(cmd::ToolButtons.first + kTextToolId);
         t.Click(t.textId);
         ASSERT_EQ(t.doc->currentTool, kTextToolId);
         for (char c : std::string("HELLO"))
             t.Press(Qt::Key(c), Qt::ShiftModifier, QString(QChar(c)));
     }},
};

TEST_P(UndoPageChangeTest, UndoIsOfferedOnlyWhereItTakesTheEditBack) {
    const Edit& edit = kEdits[std::get<0>(GetParam())];
    const Between between = std::get<1>(GetParam());
    const Frames before = Document();
    edit.make(*this);
    const Frames edited = Document();
    ASSERT_NE(edited, before) << "the edit changed nothing";
    const bool kept = edit.undone && (between == Between::kNothing ||
                                      (between == Between::kPageInsertedBefore && edit.outlivesCommit));

    InBetween();
    const Frames shown = Document();
    if (!kept) {
        EXPECT_EQ(UndoItem(), "Can't Undo");
        EXPECT_FALSE(UndoOffered());
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Document(), shown) << "an Undo the menu did not offer changed the label";
        EXPECT_EQ(UndoItem(), "Can't Undo");
        return;
    }
    ASSERT_EQ(UndoItem(), std::string("Undo ") + edit.undone);
    Choose(cmd::Undo);
    // Frames made after the step undone, as a paste makes them, stay.
    Frames undone = Document();
    for (auto at = undone.begin(); at != undone.end();)
        at = !before.count(at->first) && edited.count(at->first) ? undone.erase(at) : std::next(at);
    EXPECT_EQ(undone, before) << "Undo did not take the edit back where it was made";
    EXPECT_EQ(UndoItem(), std::string("Redo ") + edit.undone);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Between>>& info) {
    static const char* const kBetween[] = {"", "ThenItsPageDeleted", "ThenAnEarlierPageDeleted",
                                           "ThenAPageInsertedBefore", "ThenAnotherPageShown"};
    return std::string(kEdits[std::get<0>(info.param)].name) + kBetween[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoPageChangeTest,
                         testing::Combine(testing::Range(0, int(std::size(kEdits))),
                                          testing::Values(Between::kNothing, Between::kItsPageDeleted,
                                                          Between::kEarlierPageDeleted,
                                                          Between::kPageInsertedBefore,
                                                          Between::kOtherPageShown)),
                         CaseName);

}  // namespace undo_page_change
