// Undo and Redo of a pointer edit in a label window of the running program,
// with the sheet printed to a PDF file, merged with a database or shown in
// Print Preview, the document saved or another window active between the
// edit and the Undo: what the menu offers to take back is taken back and
// done again, as with nothing between.
#include "support/app_fixture.h"
#include "print_fixture.h"
#include "support/picture_fixtures.h"
#include "support/picture_info_answer.h"
#include "support/view_input.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/print_preview_dlg.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/merge_field_texts.h"
#include "docmodel/picture_frame.h"
#include "editor/command_ids.h"
#include "editor/labels_view.h"
#include "editor/print_dialog.h"
#include "host/command_target.h"
#include "host/mdi_frame.h"
#include "platform/dib_drawing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <tuple>

namespace undo_after_print {

using zendrel::test::NumberedDatabase;

constexpr int kRotateTool = 9;

enum class Between { kNothing, kSheetOfActiveLabels, kLabelFromDatabase, kPrintPreview, kSave, kOtherWindow };

class UndoAfterPrintTest : public AppFixture, public testing::WithParamInterface<std::tuple<int, Between>> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        // The records stand in for the program's own database windows.
        if (std::get<1>(GetParam()) == Between::kLabelFromDatabase) {
            appDatabaseHost = &DatabaseHost();
            database = std::make_unique<NumberedDatabase>(3);
            // The stand-in is no database document, whose ZIP code format
            // the program would read.
            SetZipFormatReader(nullptr);
        }
        window = NewLabelWindow();
        ASSERT_NE(window, nullptr);
        doc = window->LabelDocument();
        view = window->LabelView();
        ASSERT_TRUE(doc && view);
        boxId = Place(kFrameRect, Rect{10, 10, 60, 40})->ident.frameId;
        auto* picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{80, 10, 120, 36}));
        ASSERT_NE(picture, nullptr);
        DibHandle dib = NewDibHandle();
        ASSERT_EQ(ImageToDibHandle(zendrel::test::SamplePicture(80, 52), 24, dib), 0);
        ASSERT_EQ(picture->SetBitmap(dib, true), 0);
        pictureId = picture->ident.frameId;
        // The last name of each record, when merged.
        auto* field = dynamic_cast<CDBFieldFrame*>(Place(kFrameField, Rect{10, 60, 120, 90}));
        ASSERT_NE(field, nullptr);
        field->SetFieldId(FieldLastName);
        field->SetShowData(true);
        fieldId = field->ident.frameId;
        doc->SelectTool(0, 1);
        doc->RefreshLabelView();
        view->UpdateNow();
    }
    void TearDown() override {
        SetModalScript(nullptr);
        if (doc)
            doc->SetModifiedFlag(false);
        if (database) {
            database.reset();
            SetDatabaseHost(appDatabaseHost);
        }
        AppFixture::TearDown();
    }

public:
    // A frame at a box of points from the page's corner.
    CFrame* Place(int16_t kind, const Rect& onPage) {
        const int32_t x = doc->viewBlock.pageLeft;
        const int32_t y = doc->viewBlock.pageTop;
        CFrame* frame = zendrel::test::PlaceFrame(
            *doc, kind, Rect{x + onPage.left, y + onPage.top, x + onPage.right, y + onPage.bottom});
        frame->Recalc(true);
        return frame;
    }
    // A frame of the shown spread by its id: the print may load it anew.
    CFrame* Frame(uint16_t id) const { return doc->CurrPage()->FindFrameById(id); }
    Point Centre(uint16_t id) const {
        const Rect& b = Frame(id)->Bounds();
        return Point{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
    void Click(uint16_t id) { zendrel::test::UserDragOnView(*view, Centre(id), {}); }

    // The key, where the keyboard focus is in the label window.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        app->MainFrame()->activateWindow();
        view->setFocus();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // What the keyboard sends along with Ctrl and a letter.
        const QString typed = (modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z
                                  ? QString(QChar(char16_t(key - Qt::Key_A + 1)))
                                  : QString();
        QTest::sendKeyEvent(QTest::Press, focus, key, typed, modifiers);
        QTest::sendKeyEvent(QTest::Release, focus, key, typed, modifiers);
    }

    // The menu item or tool button as it shows.
    QAction* Item(int id) {
        QAction* item = CommandItem(id);
        for (QAction* a : app->MainFrame()->ToolPalette()->actions())
            if (!item && host::CommandId(a) == id)
                item = a;
        if (item)
            host::UpdateAction(item);
        return item;
    }
    void Choose(int id) {
        QAction* item = Item(id);
        ASSERT_NE(item, nullptr) << id;
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        Flush();
    }
    // Edit > Undo as the menu reads, without its key.
    std::string UndoItem() {
        QAction* item = Item(cmd::Undo);
        return item ? item->text().section('\t', 0, 0).toStdString() : std::string();
    }

    // The print command with its Print dialog answered by printing to a
    // file; that file.
    QString PrintToPdf(int command) {
        const QString pdf = zendrel::test::MakeTempFolder() + "/sheet.pdf";
        ui->fileAnswers.push_back(pdf);
        QTimer answering;
        answering.setInterval(5);
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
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
            EXPECT_TRUE(zendrel::test::FindWord(words, "R00001") && zendrel::test::FindWord(words, "R00003"));
            break;
        }
        case Between::kPrintPreview:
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
            ASSERT_NE(NewLabelWindow(), nullptr);
            app->MainFrame()->MdiArea()->setActiveSubWindow(window->SubWindow());
            Flush();
            ASSERT_EQ(app->MainFrame()->MdiArea()->activeSubWindow(), window->SubWindow());
            break;
        }
    }

    CChildFrame* window = nullptr;
    CLabelsDoc* doc = nullptr;
    CLabelsView* view = nullptr;
    uint16_t boxId = 0;
    uint16_t pictureId = 0;
    uint16_t fieldId = 0;
    DBHost* appDatabaseHost = nullptr;
    std::unique_ptr<NumberedDatabase> database;
};

// The frame as the edits change it: where it lies, its size and angle, its
// text style and, for a picture, where the picture lies in it.
std::string Described(const CFrame* frame) {
    if (!frame)
        return "not on the page";
    const FrameGeometry& g = frame->attr.geometry;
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
    uint16_t UndoAfterPrintTest::*frame;
    std::function<void(UndoAfterPrintTest&)> make;
};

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
         zendrel::test::UserDragOnView(*t.view, Point{b.left, b.bottom},
                                       {Point{b.left, b.bottom - 20}, Point{b.left, b.bottom - 60}});
     }},
    {"TurnedInPictureInformation", "Change Frame", &UndoAfterPrintTest::pictureId,
     [](UndoAfterPrintTest& t) {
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

constexpr int kFieldEdit = int(std::size(kEdits)) - 1;

TEST_P(UndoAfterPrintTest, UndoTakesTheEditBackAndRedoDoesItAgain) {
    const Edit& edit = kEdits[std::get<0>(GetParam())];
    const auto state = [&] { return Described(Frame(this->*edit.frame)); };
    const std::string before = state();
    edit.make(*this);
    const std::string after = state();
    ASSERT_NE(after, before) << "the edit changed nothing";
    const std::string undo = std::string("Undo ") + edit.undone;
    const std::string redo = std::string("Redo ") + edit.undone;
    ASSERT_EQ(UndoItem(), undo);

    InBetween();
    ASSERT_EQ(state(), after) << "the print changed the label";
    ASSERT_EQ(UndoItem(), undo);

    Choose(cmd::Undo);
    EXPECT_EQ(state(), before) << "Undo did not take the edit back";
    EXPECT_EQ(UndoItem(), redo);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state(), after) << "Redo did not do the edit again";
    EXPECT_EQ(UndoItem(), undo);
}

std::string CaseName(const testing::TestParamInfo<std::tuple<int, Between>>& info) {
    static const char* const kBetween[] = {
        "",          "ThenSheetOfActiveLabels", "ThenLabelFromDatabase", "ThenPrintPreview",
        "ThenSaved", "ThenAnotherWindowActive"};
    return std::string(kEdits[std::get<0>(info.param)].name) + kBetween[int(std::get<1>(info.param))];
}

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
