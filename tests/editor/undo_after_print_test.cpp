// Undo and Redo of a pointer edit in a label window of the running program,
// with the sheet printed to a PDF file, merged with a database or shown in
// Print Preview, the document saved or another window active between the
// edit and the Undo: what the menu offers to take back is taken back and
// done again, as with nothing between.
#include "print_fixture.h"
#include "support/label_window_fixture.h"
#include "support/picture_fixtures.h"
#include "support/picture_info_answer.h"
#include "support/view_input.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/print_preview_dlg.h"
#include "docmodel/merge_field_texts.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/print_dialog.h"
#include "host/mdi_frame.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <tuple>

namespace undo_after_print {

using zendrel::test::NumberedDatabase;

// Counted from the first tool button command: the rotate edit chooses cmd::ToolButtons.first + 9.
constexpr int kRotateTool = 9;

// CaseName uses these values as indexes into its table of name endings, so kSave, value 4, must
// match the fifth entry there. A new value needs an ending at the same place and a case in
// InBetween.
enum class Between { kNothing, kSheetOfActiveLabels, kLabelFromDatabase, kPrintPreview, kSave, kOtherWindow };

// The parameter pairs an index into kEdits with what happens between the edit and its Undo. SetUp
// puts a box, a picture and a data field on one label, and each edit works on one of the three.
class UndoAfterPrintTest : public LabelWindowFixture,
                           public testing::WithParamInterface<std::tuple<int, Between>> {
protected:
    // A fatal assertion in a called function returns only from that function, so each step that
    // may fail is wrapped to end SetUp too.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LabelWindowFixture::SetUp());
        // The records stand in for the program's own database windows.
        if (std::get<1>(GetParam()) == Between::kLabelFromDatabase) {
            appDatabaseHost = &DatabaseHost();
            database = std::make_unique<NumberedDatabase>(3);
            // The stand-in is no database document, whose ZIP code format
            // the program would read.
            SetZipFormatReader(nullptr);
        }
        ASSERT_NO_FATAL_FAILURE(OpenLabelWindow());
        // Frames are remembered by id, not by pointer: a box deleted and brought back by Undo is
        // looked up anew each time it is described.
        boxId = Place(kFrameRect, Rect{10, 10, 60, 40})->ident.frameId;
        CPictureFrame* picture = nullptr;
        ASSERT_NO_FATAL_FAILURE(
            PlacePictureOf(zendrel::test::SamplePicture(80, 52), Rect{80, 10, 120, 36}, &picture));
        pictureId = picture->ident.frameId;
        // The last name of each record, when merged.
        auto* field = dynamic_cast<CDBFieldFrame*>(Place(kFrameField, Rect{10, 60, 120, 90}));
        ASSERT_NE(field, nullptr);
        field->SetFieldId(FieldLastName);
        field->SetShowData(true);
        fieldId = field->ident.frameId;
        // Tool 0 is the pointer, which the clicks and drags of the edits need.
        doc->SelectTool(0, 1);
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    void TearDown() override {
        // Set only in the merge case, so it also tells whether the host was replaced. The host is
        // put back before the base fixture closes down.
        if (database) {
            database.reset();
            SetDatabaseHost(appDatabaseHost);
        }
        LabelWindowFixture::TearDown();
    }

public:
    // The print command with its Print dialog answered by printing to a
    // file; that file.
    QString PrintToPdf(int command) {
        const QString pdf = zendrel::test::MakeTempFolder() + "/sheet.pdf";
        // Queued before the command is chosen, since the file is asked for while Choose is still
        // running.
        ui->fileAnswers.push_back(pdf);
        QTimer answering;
        answering.setInterval(5);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            // The modal dialog runs its own event loop inside Choose, and the timer fires there.
            // Until the Print dialog is the active modal widget and visible, the cast or the check
            // fails and the next tick, 5 ms later, tries again.
            auto* dialog = dynamic_cast<CPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the click, so that no later tick answers the dialog a second time
            // while the click is still being handled.
            answering.stop();
            dialog->PrintToFile()->setChecked(true);
            dialog->findChild<QPushButton*>("1")->click();
        });
        answering.start();
        Choose(command);
        return pdf;
    }

    void InBetween() {
        switch (std::get<1>(GetParam())) {
        case Between::kNothing: break;
        case Between::kSheetOfActiveLabels:
            EXPECT_EQ(zendrel::test::PdfPages(PrintToPdf(cmd::SheetOfActiveLabels)), 1);
            break;
        case Between::kLabelFromDatabase: {
            const std::vector<zendrel::test::PdfWord> words =
                zendrel::test::PdfWords(PrintToPdf(cmd::LabelFromDatabase));
            // The first and the last of the three records: finding both shows that the merge ran
            // through to its end.
            EXPECT_TRUE(zendrel::test::FindWord(words, "R00001") && zendrel::test::FindWord(words, "R00003"));
            break;
        }
        case Between::kPrintPreview:
            // The script is in place before the command, because the preview is modal and Choose
            // returns only once it has been closed. It is taken away afterwards so that it answers
            // no later dialog.
            SetModalScript(
                [](QDialog& shown) { dynamic_cast<CDlgPrintPreview&>(shown).CloseButton()->click(); });
            Choose(cmd::PrintPreview);
            SetModalScript(nullptr);
            break;
        case Between::kSave: {
            const QString file = zendrel::test::MakeTempFolder() + "/sheet.lbl";
            ui->fileAnswers.push_back(file);
            Choose(cmd::FileSave);
            EXPECT_TRUE(QFileInfo::exists(file));
            break;
        }
        case Between::kOtherWindow:
            // The new window takes the place of the active one, then the first is made active
            // again, so that the Undo that follows goes to the window that holds the edit.
            ASSERT_NE(NewLabelWindow(), nullptr);
            app->MainFrame()->MdiArea()->setActiveSubWindow(window->SubWindow());
            Flush();
            ASSERT_EQ(app->MainFrame()->MdiArea()->activeSubWindow(), window->SubWindow());
            break;
        }
    }

    // Public, like the helpers above, because the kEdits table outside the class names these ids
    // by member pointer and its functions call the helpers.
    uint16_t boxId = 0;
    uint16_t pictureId = 0;
    uint16_t fieldId = 0;
    DBHost* appDatabaseHost = nullptr;
    std::unique_ptr<NumberedDatabase> database;
};

// The frame as the edits change it: where it lies, its size and angle, its
// text style and, for a picture, where the picture lies in it.
std::string Described(const CFrame* frame) {
    // A deleted frame gets a text of its own, so a deletion counts as a change like the others.
    if (!frame)
        return "not on the page";
    const FrameGeometry& g = frame->attr.geometry;
    // The angle is cut to whole degrees: a turn from 0 to 0.4 would read as no change, one to 30
    // reads as 30.
    std::string text = "at (" + std::to_string(g.x) + ", " + std::to_string(g.y) + "), " +
                       std::to_string(g.width) + " x " + std::to_string(g.height) + ", turned " +
                       std::to_string(int(g.angle)) + ", style " + std::to_string(frame->attr.fontStyle);
    if (const auto* picture = dynamic_cast<const CPictureFrame*>(frame))
        text += ", picture at (" + std::to_string(picture->placement.offset.x) + ", " +
                std::to_string(picture->placement.offset.y) + ")";
    return text;
}

struct Edit {
    const char* name;
    const char* undone;  // the action the Undo item names
    // A member pointer, because the table is built before a fixture exists; the test reads the id
    // through it once SetUp has filled it in.
    uint16_t UndoAfterPrintTest::*frame;
    std::function<void(UndoAfterPrintTest&)> make;
};

// The field edit must stay last, as kFieldEdit is worked out from the table's size; new edits go
// before it.
const Edit kEdits[] = {
    {"MovedByTheRightKey", "Move Frame", &UndoAfterPrintTest::boxId,
     [](UndoAfterPrintTest& t) {
         t.Click(t.boxId);
         t.Press(Qt::Key_Right);
     }},
    {"MovedByADrag", "Move Frame", &UndoAfterPrintTest::boxId,
     [](UndoAfterPrintTest& t) {
         const Point from = t.Centre(t.boxId);
         zendrel::test::UserDragOnView(*t.view, from,
                                       {Point{from.x + 6, from.y + 2}, Point{from.x + 20, from.y + 5}});
     }},
    {"ResizedByAHandle", "Resize Frame", &UndoAfterPrintTest::boxId,
     [](UndoAfterPrintTest& t) {
         t.Click(t.boxId);
         Point handle;
         // Handle 3 is a corner, so the drag by 16 across and 6 down changes both width and
         // height.
         t.Frame(t.boxId)->GetHandlePoint(&handle, 3);
         zendrel::test::UserDragOnView(
             *t.view, handle, {Point{handle.x + 8, handle.y + 3}, Point{handle.x + 16, handle.y + 6}});
     }},
    {"DeletedByTheDeleteKey", "Delete Frame", &UndoAfterPrintTest::boxId,
     [](UndoAfterPrintTest& t) {
         t.Click(t.boxId);
         t.Press(Qt::Key_Delete);
     }},
    {"TurnedWithTheRotateTool", "Rotate Frame", &UndoAfterPrintTest::boxId,
     [](UndoAfterPrintTest& t) {
         t.Click(t.boxId);
         t.Choose(cmd::ToolButtons.first + kRotateTool);
         // Straight up from its lower left corner: a quarter turn about it.
         const Rect& b = t.Frame(t.boxId)->Bounds();
         // The path is computed from the bounds before the drag begins, so the box's turning does
         // not shift it.
         zendrel::test::UserDragOnView(*t.view, Point{b.left, b.bottom},
                                       {Point{b.left, b.bottom - 20}, Point{b.left, b.bottom - 60}});
     }},
    {"TurnedInPictureInformation", "Change Frame", &UndoAfterPrintTest::pictureId,
     [](UndoAfterPrintTest& t) {
         // The click selects the picture, which Picture Information then acts on.
         t.Click(t.pictureId);
         zendrel::test::TypeBoxAngle([&t] { t.Choose(cmd::ObjectInfo); }, "30");
     }},
    {"PictureMovedInItsFrameWithAlt", "Move Picture", &UndoAfterPrintTest::pictureId,
     [](UndoAfterPrintTest& t) {
         t.Click(t.pictureId);
         const Point from = t.Centre(t.pictureId);
         zendrel::test::UserDragOnView(
             *t.view, from, {Point{from.x + 3, from.y + 1}, Point{from.x + 9, from.y + 2}}, Qt::AltModifier);
     }},
    {"FieldTextMadeBoldByItsKey", "Change Frame", &UndoAfterPrintTest::fieldId,
     [](UndoAfterPrintTest& t) {
         t.Click(t.fieldId);
         t.Press(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
     }},
};

// With eight edits in the table this is 7, the field made bold.
constexpr int kFieldEdit = int(std::size(kEdits)) - 1;

TEST_P(UndoAfterPrintTest, UndoTakesTheEditBackAndRedoDoesItAgain) {
    const Edit& edit = kEdits[std::get<0>(GetParam())];
    // Looks the frame up by its id at every call, so the same text can be compared before the
    // edit, after it, and after Undo and Redo.
    const auto state = [&] { return Described(Frame(this->*edit.frame)); };
    const std::string before = state();
    edit.make(*this);
    const std::string after = state();
    // Without this an edit that missed its frame would pass the comparisons below for nothing.
    ASSERT_NE(after, before) << "the edit changed nothing";
    const std::string undo = std::string("Undo ") + edit.undone;
    const std::string redo = std::string("Redo ") + edit.undone;
    ASSERT_EQ(UndoItem(), undo);

    InBetween();
    // Checked before the Undo, so that a change made in between is not mistaken for a failed Undo.
    ASSERT_EQ(state(), after) << "the print changed the label";
    ASSERT_EQ(UndoItem(), undo);

    Choose(cmd::Undo);
    EXPECT_EQ(state(), before) << "Undo did not take the edit back";
    // One menu item serves both ways: after an Undo it offers the Redo of the same action, so
    // Ctrl+Z below does the edit again and the item turns back to Undo.
    EXPECT_EQ(UndoItem(), redo);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state(), after) << "Redo did not do the edit again";
    EXPECT_EQ(UndoItem(), undo);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Between>>& info) {
    static const char* const kBetween[] = {
        "",          "ThenSheetOfActiveLabels", "ThenLabelFromDatabase", "ThenPrintPreview",
        "ThenSaved", "ThenAnotherWindowActive"};
    // Joins the two names: index 3 with kSave gives DeletedByTheDeleteKeyThenSaved.
    return std::string(kEdits[std::get<0>(info.param)].name) + kBetween[int(std::get<1>(info.param))];
}

// Range leaves out its end, so the indexes run from 0 to 7: eight edits by five happenings make 40
// cases.
INSTANTIATE_TEST_SUITE_P(Edits, UndoAfterPrintTest,
                         testing::Combine(testing::Range(0, int(std::size(kEdits))),
                                          testing::Values(Between::kNothing, Between::kSheetOfActiveLabels,
                                                          Between::kLabelFromDatabase, Between::kPrintPreview,
                                                          Between::kSave)),
                         CaseName);

// Coming back to its window shows the merged data anew: only a frame that
// shows data is touched by that.
INSTANTIATE_TEST_SUITE_P(DataShown, UndoAfterPrintTest,
                         testing::Combine(testing::Values(kFieldEdit),
                                          testing::Values(Between::kOtherWindow)),
                         CaseName);

}  // namespace undo_after_print
