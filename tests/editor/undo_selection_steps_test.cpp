// Undo and Redo of a pointer edit in a label window, with other frames
// selected beside the one edited, a group inside another, or a press
// between that changes nothing: Undo gives back the page as it was before
// the edit, every frame and group of it, and Redo the page after it.
#include "support/frame_records.h"
#include "support/label_window_fixture.h"
#include "support/picture_fixtures.h"
#include "support/view_input.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

namespace undo_selection_steps {

using zendrel::test::PageRecords;

// Places a box, an ellipse and a picture in a label window, then runs each row of a table of edits
// against them. The test body takes a snapshot of the shown page once the row's preparation is
// done and another once its edit and follow-up are done. Undo must then bring back the first
// snapshot and Redo the second. Rows reach the frames through the ids kept here, so SetUp has to
// finish before any row runs.
class UndoSelectionStepsTest : public LabelWindowFixture, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LabelWindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenLabelWindow());
        boxId = Place(kFrameRect, Rect{10, 10, 60, 40})->ident.frameId;
        ellipseId = Place(kFrameEllipse, Rect{80, 50, 130, 80})->ident.frameId;
        CPictureFrame* picture = nullptr;
        ASSERT_NO_FATAL_FAILURE(
            PlacePictureOf(zendrel::test::SamplePicture(80, 52), Rect{20, 70, 60, 96}, &picture));
        pictureId = picture->ident.frameId;
        doc->SelectTool(0, 1);
        doc->RefreshLabelView();
        view->UpdateNow();
    }

public:
    PageRecords Page() { return zendrel::test::ShownPageRecords(*doc); }

    // Object Information with the degrees typed over its angle, confirmed.
    void TypeAngle(const char* degrees) {
        // The script goes in before the command is chosen, because it has to answer the dialog
        // while that command is still running.
        SetModalScript([&](QDialog& shown) {
            auto* angle = shown.findChild<CFloatEdit*>(QStringLiteral("id1203"));
            ASSERT_NE(angle, nullptr);
            angle->setFocus();
            // With the old angle selected, the typed digits replace it instead of joining it.
            angle->selectAll();
            QTest::keyClicks(angle, QString::fromLatin1(degrees));
            shown.findChild<QPushButton*>(QStringLiteral("id1"))->click();
        });
        Choose(cmd::ObjectInfo);
        // The script captures this call's parameter by reference, so it must not stay installed
        // after the return.
        SetModalScript(nullptr);
    }

    uint16_t boxId = 0;
    uint16_t ellipseId = 0;
    uint16_t pictureId = 0;
};

// One case of the test. Whatever before does, such as grouping, is already in the first snapshot,
// so Undo must leave it in place.
struct Road {
    const char* name;
    const char* undone;  // the step the Undo item names
    std::function<void(UndoSelectionStepsTest&)> before;
    std::function<void(UndoSelectionStepsTest&)> edit;
    // Done after the edit; takes no step of its own.
    std::function<void(UndoSelectionStepsTest&)> after;
};

const Road kRoads[] = {
    {"ResizedWithAnotherFrameSelected", "Resize Frame",
     [](UndoSelectionStepsTest& t) {
         t.Click(t.boxId);
         t.Click(t.ellipseId, Qt::ShiftModifier);
     },
     [](UndoSelectionStepsTest& t) {
         Point handle;
         t.Frame(t.boxId)->GetHandlePoint(&handle, 3);
         // Both points are measured from the starting handle, so the drag ends 16 across and 6
         // down, not 24 and 9.
         zendrel::test::UserDragOnView(
             *t.view, handle, {Point{handle.x + 8, handle.y + 3}, Point{handle.x + 16, handle.y + 6}});
     },
     [](UndoSelectionStepsTest&) {}},
    {"MovedByAKeyAsAGroupWithinAGroup", "Move Frame",
     [](UndoSelectionStepsTest& t) {
         t.Click(t.boxId);
         t.Click(t.ellipseId, Qt::ShiftModifier);
         // Box and ellipse are grouped first; the second Group then takes that group together with
         // the picture, which makes the nesting.
         t.Choose(cmd::Group);
         t.Click(t.pictureId, Qt::ShiftModifier);
         t.Choose(cmd::Group);
     },
     [](UndoSelectionStepsTest& t) { t.Press(Qt::Key_Right); }, [](UndoSelectionStepsTest&) {}},
    {"TurnedInObjectInformationAsAGroup", "Change Frame",
     [](UndoSelectionStepsTest& t) {
         t.Click(t.boxId);
         t.Click(t.ellipseId, Qt::ShiftModifier);
         t.Choose(cmd::Group);
     },
     [](UndoSelectionStepsTest& t) { t.TypeAngle("30"); }, [](UndoSelectionStepsTest&) {}},
    {"MovedThenAPictureHeldStillWithAlt", "Move Frame", [](UndoSelectionStepsTest&) {},
     [](UndoSelectionStepsTest& t) {
         // Nothing is clicked beforehand: the press that starts the drag has to pick up the box
         // itself.
         const Point from = t.Centre(t.boxId);
         zendrel::test::UserDragOnView(*t.view, from,
                                       {Point{from.x + 6, from.y + 2}, Point{from.x + 20, from.y + 5}});
     },
     [](UndoSelectionStepsTest& t) {
         t.Click(t.pictureId);
         // Pressing the picture again with Alt must not replace the move as the step on offer.
         t.Click(t.pictureId, Qt::AltModifier);
     }},
};

TEST_P(UndoSelectionStepsTest, UndoGivesBackThePageBeforeTheEditAndRedoThePageAfterIt) {
    const Road& road = kRoads[GetParam()];
    road.before(*this);
    const PageRecords before = Page();
    road.edit(*this);
    road.after(*this);
    const PageRecords after = Page();
    // Without a real change, the comparison after Undo would pass even if Undo did nothing.
    ASSERT_NE(after, before) << "the edit changed nothing";
    const std::string undo = std::string("Undo ") + road.undone;
    // Stops here on a mismatch, so that a different step is never undone and compared.
    ASSERT_EQ(UndoItem(), undo);

    Choose(cmd::Undo);
    EXPECT_EQ(zendrel::test::Differences(before, Page()), "")
        << "Undo did not give back the page before the edit";
    EXPECT_EQ(UndoItem(), std::string("Redo ") + road.undone);
    // The same shortcut serves as Redo now, since the step just undone is the one on offer.
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(zendrel::test::Differences(after, Page()), "")
        << "Redo did not give back the page after the edit";
    EXPECT_EQ(UndoItem(), undo);
}

// The range leaves out its end, so four rows give the parameters 0 to 3, and a new row is picked
// up by itself. Row names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Roads, UndoSelectionStepsTest, testing::Range(0, int(std::size(kRoads))),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(kRoads[info.param].name);
                         });

}  // namespace undo_selection_steps
