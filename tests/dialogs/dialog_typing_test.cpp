// A user who opens a dialog from its menu item and types at once: the keys
// go where the dialog starts the keyboard, over the text it shows there,
// and Return applies them.
#include "support/app_fixture.h"

#include "dbengine/db_header.h"
#include "dbengine/open_database_table.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/curr_page.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/main_frame.h"
#include "editor/select_tool.h"
#include "editor/shape_tools.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "host/doc_manager.h"
#include "support/label_doc_fixture.h"
#include "text/style_table.h"
#include "text/text_manager.h"

#include <QAction>
#include <QToolButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QLabel>
#include <QComboBox>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using zendrel::test::EditNewTextBox;
using zendrel::test::PlaceFrame;

// An arrow key has no character of its own, so this sign stands for it inside a key string. It
// lies outside Latin-1, so TypeInto has to test for it before the plain character branch, where
// toLatin1 would turn it into 0.
constexpr QChar kDown = QChar(0x2193);

// The keys reach the window as they do from the keyboard: to whatever
// control has the keyboard there. "\n" is Return, kDown the down arrow.
void TypeInto(QWidget* window, const QString& keys) {
    // Pending show and focus events run first, so the first key finds the focus where the window
    // itself put it.
    QApplication::processEvents();
    for (const QChar key : keys) {
        // Return may close the window, and keys after that have nowhere to go. The window is
        // looked at again before each key, so a key that could destroy it has to be the last of
        // the string, as "\n" is in the cases below.
        if (!window->isVisible())
            return;
        // The clicks go to the QWindow and not to a chosen widget, so Qt itself picks the receiver
        // by focus; sending them to a widget would hide a wrong starting focus. A tab character
        // takes the last branch, where QTest turns it into the Tab key, and "\t18\n" depends on
        // that.
        if (key == '\n')
            QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        else if (key == kDown)
            QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        else
            QTest::keyClick(window->windowHandle(), key.toLatin1());
    }
}

// Runs the application with a label or database window per case. ChooseAndType covers the modal
// dialogs by way of a modal script; the modeless search window is typed into directly by its test.
class DialogTypingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    }
    // The script goes first, so no dialog met while closing down runs a case's lambda. The
    // documents, which the cases have changed, are marked unmodified before the base class takes
    // the application down.
    void TearDown() override {
        SetModalScript(nullptr);
        for (host::Document* d : host::TheDocManager().Documents())
            d->SetModifiedFlag(false);
        AppFixture::TearDown();
    }

    // Chooses the menu item; the keys go to the dialog it opens. False when
    // none opened.
    bool ChooseAndType(int id, const QString& keys) {
        // A missing item is reported with EXPECT and a plain return, since gtest's ASSERT macros
        // need a function that returns void.
        QAction* item = CommandItem(id);
        EXPECT_NE(item, nullptr);
        if (!item)
            return false;
        bool opened = false;
        // The script holds references to opened and keys, which live only as long as this call. It
        // is therefore taken out again before returning, and opened stays false if no dialog ran
        // it.
        SetModalScript([&](QDialog& d) {
            opened = true;
            TypeInto(&d, keys);
        });
        // QAction::trigger does nothing on a disabled action, so the item is updated after the
        // case has prepared its document and just before it is chosen.
        host::UpdateAction(item);
        item->trigger();
        SetModalScript(nullptr);
        Flush();
        return opened;
    }
};

// The frame the case works on, selected under the pointer.
CFrame* SelectNew(CLabelsDoc& doc, int16_t kind) {
    // Places a frame 100 wide and 40 high, 20 in from the page's left and top edges, and leaves it
    // as the whole selection.
    const int32_t x = doc.viewBlock.pageLeft;
    const int32_t y = doc.viewBlock.pageTop;
    CFrame* frame = PlaceFrame(doc, kind, Rect{x + 20, y + 20, x + 120, y + 60});
    doc.SelectTool(0, 0);
    auto* pointer = dynamic_cast<CSelectTool*>(doc.Tool(0));
    // ToggleFrame flips a frame's state, so the selection is emptied first. Otherwise a frame that
    // was already selected would be switched off, and others could stay selected beside it.
    pointer->DeselectAll(false);
    pointer->ToggleFrame(frame, false);
    return frame;
}

std::string Number(double value) { return QString::number(value).toStdString(); }

// Null if the tool under that id is of another class; the callers here use the result unchecked.
CTextTool* TextTool(CLabelsDoc& doc) { return dynamic_cast<CTextTool*>(doc.Tool(kTextToolId)); }

// A text box being edited, its text "Example" all selected.
void SelectTextInABox(CLabelsDoc& doc) {
    const int32_t x = doc.viewBlock.pageLeft;
    const int32_t y = doc.viewBlock.pageTop;
    const uint16_t story = EditNewTextBox(doc, Rect{x + 20, y + 20, x + 200, y + 80});
    const std::string text = "Example";
    // The handle is exactly as long as the text, 7 bytes for "Example", with no closing zero: the
    // length comes from the handle. It is allocated and freed here, after the import has read it.
    MemHandle handle = MemHandleNew(uint32_t(text.size()));
    std::memcpy(handle->data, text.data(), text.size());
    EXPECT_EQ(doc.StoryTable()->ImportText(handle, story), 0);
    MemHandleFree(&handle);
    CTextTool* tool = TextTool(doc);
    // The text went straight into the story table and not through the tool. The frame is laid out
    // again and the engine attached to it before the selection is made, so that the selection
    // covers the new text.
    doc.FrameTable()->ReflowFrame(tool->Frame()->ident.frameId);
    tool->AttachEngineToFrame();
    tool->SelectWholeStory(tool->Frame(), SelectStory::kYes, RelayoutStory::kYes);
}

// Each case is judged by what the document holds after the dialog, not by what the dialog shows.
// That takes all three steps: the keys reached the right field, they replaced its text, and Return
// applied it. Insert Page, for instance, types 400 and expects 401, the new pages added to the one
// already there.
TEST_F(DialogTypingTest, TypingAsALabelWindowsDialogOpensReplacesItsFirstField) {
    CFrame* frame = nullptr;  // the case's selected frame
    // An empty prepare means a new label is enough for the dialog to open. Result runs after the
    // dialog has returned, and the frame cases read the pointer that their own prepare stored in
    // frame.
    const struct Case {
        const char* dialog;
        int command;
        std::function<void(CLabelsDoc&)> prepare;
        QString keys;
        std::function<std::string(CLabelsDoc&)> result;
        std::string expected;
    } cases[] = {
        {"Zoom",
         cmd::ViewSizes.last,
         {},
         "400\n",
         [](CLabelsDoc& d) { return Number(d.GetZoomPercent()); },
         "400"},
        {"Insert Page",
         cmd::InsertPage,
         {},
         "400\n",
         [](CLabelsDoc& d) { return Number(d.GetPageCount()); },
         "401"},
        {"Goto Page", cmd::GotoPage, [](CLabelsDoc& d) { d.InsertPages(1, 2, -2, 0); }, "3\n",
         [](CLabelsDoc& d) { return Number(d.GetCurrentPage()); }, "3"},
        // Pages 2 to 3 of 4, the current page being the last to go.
        {"Delete Pages", cmd::DeletePage,
         [](CLabelsDoc& d) {
             // Three pages added to the first make four. With page 3 current, typing 2 as the
             // first page removes pages 2 and 3, so two are left.
             d.InsertPages(1, 3, -2, 0);
             d.GoToPage(3);
         },
         "2\n", [](CLabelsDoc& d) { return Number(d.GetPageCount()); }, "2"},
        // The spacings are in inches on every opening; the first is the step
        // across, between the upright guides.
        {"Guide settings",
         cmd::GuideSettings,
         {},
         "1\n",
         [](CLabelsDoc& d) {
             // The call fills both spacings, but only the upright one is checked. One inch typed
             // is stored as 72.
             int16_t upright = 0;
             int16_t level = 0;
             d.CurrPage()->GetGuideSpacing(&upright, &level);
             return Number(upright);
         },
         "72"},
        // The horizontal ruler's combo: "i" picks "Inches".
        {"Ruler Settings",
         cmd::RulerSettings,
         {},
         "i\n",
         [](CLabelsDoc& d) { return Number(d.horizontalRulerUnitPref); },
         "1"},
        {"Text Runaround", cmd::TextRunaround, [&](CLabelsDoc& d) { frame = SelectNew(d, kFrameRect); },
         "12\n", [&](CLabelsDoc&) { return Number(frame->ident.runaroundMargin); }, "12"},
        {"Object Info", cmd::ObjectInfo,
         [&](CLabelsDoc& d) {
             // With units 0 the number typed is the number stored, so 100 comes back as 100 from
             // the ruler's origin. In inches it would be scaled, as the guide case shows.
             frame = SelectNew(d, kFrameRect);
             frame->SetUnits(0);
         },
         "100\n", [&](CLabelsDoc& d) { return Number(frame->Bounds().left - d.GetRulerOriginX()); }, "100"},
        // The font list starts on the frame's font; the arrow takes the next.
        {"Character Info", cmd::CharacterInfo,
         [&](CLabelsDoc& d) {
             // Giving the frame the catalog's entry 0 fixes where the list starts, so one press of
             // the arrow has to end on entry 1, whatever fonts are installed.
             frame = SelectNew(d, kFrameBarcode);
             FontDescriptor first;
             GlobalFontCatalog().GetDescriptor(0, 0, first);
             frame->attr.fontId = int16_t(d.FontTable()->FindOrAdd(&first));
         },
         QString(kDown) + "\n",
         [&](CLabelsDoc& d) {
             // The frame keeps an id of the document's own font table, which has to be turned back
             // into a catalog position. Starting from -1 keeps a lookup that writes nothing from
             // passing as 1.
             int32_t index = -1;
             d.FontTable()->FindInCatalog(frame->attr.fontId, &index);
             return Number(index);
         },
         "1"},
        // Size follows the font, so one Tab reaches it.
        {"Character Info over selected text", cmd::CharacterInfo, SelectTextInABox, "\t18\n",
         [](CLabelsDoc& d) {
             // The size is read back through the text tool, whose selection still covers the whole
             // story.
             TextAttributes shown;
             TextTool(d)->GetTextAttributes(&shown);
             return Number(shown.size);
         },
         "18"},
        {"Paragraph Info", cmd::ParagraphInfo,
         [](CLabelsDoc& d) {
             // Unit 0 is set before the dialog opens so that 36 is stored as 36. Under inches, at
             // 72 to the inch, it would become 2592.
             d.horizontalRulerUnitPref = 0;
             EditNewTextBox(d, Rect{d.viewBlock.pageLeft + 20, d.viewBlock.pageTop + 20,
                                    d.viewBlock.pageLeft + 200, d.viewBlock.pageTop + 80});
         },
         "36\n",
         [](CLabelsDoc& d) {
             ParagraphFormat format;
             d.StoryTable()->TextManager()->GetParagraphFormat(&format);
             return Number(format.leftIndent);
         },
         "36"},
        // With nothing selected the barcode tool takes the data for its next frame.
        {"Barcode Info",
         cmd::PlaceBarcode,
         {},
         "12345670\n",
         [](CLabelsDoc& d) {
             // The data is a counted string: its first byte is the length and the characters
             // follow. For "12345670" data[0] is 8 and the text starts at data + 1.
             const BarcodeSpec& spec = dynamic_cast<CBarcodeTool*>(d.Tool(12))->Spec();
             return std::string(reinterpret_cast<const char*>(spec.data + 1), spec.data[0]);
         },
         "12345670"},
        {"Label Type",
         cmd::LabelSetup,
         {},
         "X1\n",
         [](CLabelsDoc& d) { return std::string(d.LabelType().itemNumber); },
         "X1"},
    };
    // Every case gets a new label window, so pages, zoom and frames from one do not reach the
    // next. The earlier windows are left open until the fixture closes down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        CChildFrame* window = NewLabelWindow();
        ASSERT_NE(window, nullptr);
        CLabelsDoc* doc = window->LabelDocument();
        if (c.prepare)
            c.prepare(*doc);
        // A dialog that did not open ends the whole test, while a wrong result below is noted and
        // the next case still runs.
        ASSERT_TRUE(ChooseAndType(c.command, c.keys));
        EXPECT_EQ(c.result(*doc), c.expected);
    }
}

// Tab and Shift+Tab as the keyboard sends them to the window.
void PressTab(QWidget* window, bool back) {
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still held, so both are
    // sent.
    if (back)
        QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
}

// The control that has the keyboard: a combo or spin box, not the edit in it.
QWidget* KeyboardControl() {
    // The climb from an inner edit to its combo or spin box matches TabStops, which leaves those
    // inner edits out; without it the two could not be compared. The result is null when nothing
    // has the focus.
    QWidget* w = QApplication::focusWidget();
    while (
        w && w->parentWidget() &&
        (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        w = w->parentWidget();
    return w;
}

// What Tab stops on once: a control, or a group of radio buttons, which the
// arrow keys go through.
const QObject* StopOf(const QWidget* w) {
    // Auto-exclusive radio buttons under one parent form one group in Qt, so the parent stands for
    // all of them. Two buttons of a group thus give the same pointer and count as one stop. The
    // pointer serves only for comparing.
    const auto* radio = qobject_cast<const QRadioButton*>(w);
    return radio && radio->autoExclusive() ? radio->parent() : w;
}

// Every control of the dialog that Tab should stop on.
std::set<const QObject*> TabStops(QDialog& dialog) {
    // Worked out from the widgets' own properties and not by pressing Tab, so the walk has
    // something independent to be checked against.
    std::set<const QObject*> stops;
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        // The window test drops children that are windows themselves, such as a combo's popup
        // list. A widget with a focus proxy hands its focus on, so it is no stop of its own.
        if (w->window() == &dialog && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
            w->isVisibleTo(&dialog) && w->isEnabled() && !qobject_cast<const QComboBox*>(parent) &&
            !qobject_cast<const QAbstractSpinBox*>(parent))
            stops.insert(StopOf(w));
    }
    return stops;
}

// Positions are taken relative to the dialog, so that controls inside different group boxes can be
// compared by row and column.
QRect InDialog(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// A control by what the user reads for it: its own text, else the label
// left of it on its row, else its control number; an arrow button by the
// field it steps.
std::string ControlName(const QWidget* w) {
    const QRect at = InDialog(w);
    const auto* arrow = qobject_cast<const QToolButton*>(w);
    // An arrow has no text, so it borrows the name of a field: the up arrow beside "Width:"
    // becomes "Width: up". The nested call is made for a line edit, which is no arrow, so it goes
    // one level deep.
    if (arrow && arrow->arrowType() != Qt::NoArrow) {
        const QWidget* field = nullptr;
        for (const QWidget* other : w->window()->findChildren<QWidget*>()) {
            const QRect r = InDialog(other);
            // Same row means that the field's height takes in the arrow's middle. A field from 40
            // to 60 matches both halves of a stacked pair centred on 45 and 55.
            const bool left =
                r.right() < at.left() && r.top() <= at.center().y() && r.bottom() >= at.center().y();
            // Of several fields on the row the one with the rightmost edge wins, as it is the
            // nearest to the arrow.
            if (left && qobject_cast<const QLineEdit*>(other) &&
                (!field || r.right() > InDialog(field).right()))
                field = other;
        }
        return (field ? ControlName(field) : std::string("?")) +
               (arrow->arrowType() == Qt::UpArrow ? " up" : " down");
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        return button->text().toStdString();
    // Edits, combos and buttons without text end up here. The choice is the same as for arrows,
    // the nearest on the left, but hidden labels are passed over since the user cannot read them.
    const QLabel* label = nullptr;
    for (const QLabel* other : w->window()->findChildren<QLabel*>()) {
        const QRect r = InDialog(other);
        if (other->isVisibleTo(w->window()) && r.right() < at.left() && r.top() <= at.center().y() &&
            r.bottom() >= at.center().y() && (!label || r.right() > InDialog(label).right()))
            label = other;
    }
    if (label && !label->text().isEmpty())
        return label->text().toStdString();
    // Controls with no text and no label on their row show up by object name, like "id1289" and
    // "id1290" in the Tabs case.
    return w->objectName().toStdString();
}

// Walks each dialog once round with Tab and once round with Shift+Tab. The stops reached must
// equal those TabStops finds, each met once, and the way back must mirror the way out.
TEST_F(DialogTypingTest, TabWalksEveryControlOfALabelWindowsDialogInOrderAndShiftTabWalksBack) {
    using Names = std::vector<std::string>;
    // The names begin at the control with the starting focus, not at the top of the dialog.
    // Barcode Info starts on "Data :", so "Bar Code :", which stands above it, comes last as the
    // walk wraps round.
    const struct Case {
        const char* dialog;
        int command;
        std::function<void(CLabelsDoc&)> prepare;
        Names order;  // from the control the dialog opens on; empty: only every control, each once
    } cases[] = {
        {"Zoom", cmd::ViewSizes.last, {}, {}},
        {"Insert Page", cmd::InsertPage, {}, {}},
        {"Goto Page", cmd::GotoPage, [](CLabelsDoc& d) { d.InsertPages(1, 2, -2, 0); }, {}},
        {"Delete Pages", cmd::DeletePage, [](CLabelsDoc& d) { d.InsertPages(1, 3, -2, 0); }, {}},
        {"Guide settings",
         cmd::GuideSettings,
         {},
         {"Horizontal :", "Vertical :", "Units :", "Show Guide", "Snap to Guide", "OK", "Cancel"}},
        {"Ruler Settings", cmd::RulerSettings, {}, {}},
        {"Text Runaround", cmd::TextRunaround, [](CLabelsDoc& d) { SelectNew(d, kFrameRect); }, {}},
        {"Object Info",
         cmd::ObjectInfo,
         [](CLabelsDoc& d) { SelectNew(d, kFrameRect); },
         {"Origin Across :", "Origin Down :", "Box Angle :", "Height :", "Width :", "Units :", "Printable",
          "Locked", "Visible", "OK", "Cancel"}},
        {"Character Info",
         cmd::CharacterInfo,
         SelectTextInABox,
         {"Font :", "Size :", "Color :", "Shade :", "Plain", "Bold", "Italic", "Underlined", "Small Caps",
          "Subscript", "Superscript", "OK", "Cancel"}},
        {"Paragraph Info",
         cmd::ParagraphInfo,
         [](CLabelsDoc& d) {
             EditNewTextBox(d, Rect{d.viewBlock.pageLeft + 20, d.viewBlock.pageTop + 20,
                                    d.viewBlock.pageLeft + 200, d.viewBlock.pageTop + 80});
         },
         {"Left Indent :", "Right Indent :", "First Line :", "Leading :", "Space Before :", "Space After :",
          "Units :", "Alignment :", "Keep With Next", "Keep Lines Together", "OK", "Cancel"}},
        {"Tabs",
         cmd::Tabs,
         [](CLabelsDoc& d) {
             EditNewTextBox(d, Rect{d.viewBlock.pageLeft + 20, d.viewBlock.pageTop + 20,
                                    d.viewBlock.pageLeft + 200, d.viewBlock.pageTop + 80});
         },
         {"Position :", "Add", "Delete", "Clear All", "OK", "Cancel", "id1289", "id1290", "Alignment :"}},
        // It opens on the data, below the symbology.
        {"Barcode Info",
         cmd::PlaceBarcode,
         {},
         {"Data :", "Bar Height :", "Bar Width :", "Bar Width : up", "Bar Width : down",
          "Adjust Width:", "Adjust Width: up", "Adjust Width: down", "Human Readable Text",
          "Prnt System Number", "Print Check Char", "OK", "Cancel", "Bar Code :"}},
        {"Label Type",
         cmd::LabelSetup,
         {},
         {"Item Number:",
          "Name :",
          "Width:",
          "Width: up",
          "Width: down",
          "Height:",
          "Height: up",
          "Height: down",
          "Round Corners:",
          "Round Corners: up",
          "Round Corners: down",
          "Top:",
          "Top: up",
          "Top: down",
          "Left:",
          "Left: up",
          "Left: down",
          "Horizontal:",
          "Horizontal: up",
          "Horizontal: down",
          "Vertical:",
          "Vertical: up",
          "Vertical: down",
          "Across:",
          "Across: up",
          "Across: down",
          "Down:",
          "Down: up",
          "Down: down",
          "Units:",
          "OK",
          "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        CChildFrame* window = NewLabelWindow();
        ASSERT_NE(window, nullptr);
        CLabelsDoc* doc = window->LabelDocument();
        if (c.prepare)
            c.prepare(*doc);
        QAction* item = CommandItem(c.command);
        ASSERT_NE(item, nullptr);
        bool opened = false;
        // ChooseAndType sends a fixed string, while this script has to look at the focus after
        // every key, so the item is triggered here directly.
        SetModalScript([&](QDialog& d) {
            opened = true;
            QApplication::processEvents();
            const std::set<const QObject*> stops = TabStops(d);
            std::vector<QWidget*> forward{KeyboardControl()};
            // Inside the lambda ASSERT leaves only the script, not the test. It guards the walk,
            // which needs a starting control to know when it has come round.
            ASSERT_NE(forward[0], nullptr);
            // With three stops the third Tab returns to the start and breaks the loop, leaving
            // three entries. The limit of one press more than there are stops ends a walk that
            // never comes back; the repeated controls then fail the checks below.
            for (size_t i = 0; i <= stops.size(); ++i) {
                PressTab(&d, false);
                if (KeyboardControl() == forward[0])
                    break;
                forward.push_back(KeyboardControl());
            }
            // The forward walk ended on its starting control, so the way back begins there too.
            std::vector<QWidget*> backward{KeyboardControl()};
            for (size_t i = 1; i < forward.size(); ++i) {
                PressTab(&d, true);
                backward.push_back(KeyboardControl());
            }
            // One more press than the loop makes closes the circle, so backward has one entry more
            // than forward.
            PressTab(&d, true);
            backward.push_back(KeyboardControl());

            std::set<const QObject*> reached;
            Names names;
            for (QWidget* w : forward) {
                // Comparing stops and not widgets also catches Tab halting on two radio buttons of
                // one group.
                EXPECT_TRUE(reached.insert(StopOf(w)).second) << "Tab came to " << ControlName(w) << " twice";
                names.push_back(ControlName(w));
            }
            EXPECT_EQ(reached, stops) << "Tab missed a control";
            if (!c.order.empty()) {
                EXPECT_EQ(names, c.order);
            }
            // Shift+Tab goes the same way back, round to where it started.
            std::vector<QWidget*> expectedBack{forward[0]};
            // For a forward walk A, B, C this gives A and then C, B, A, which is what three
            // presses of Shift+Tab should visit.
            expectedBack.insert(expectedBack.end(), forward.rbegin(), forward.rend());
            EXPECT_EQ(backward, expectedBack);
        });
        host::UpdateAction(item);
        item->trigger();
        SetModalScript(nullptr);
        Flush();
        // The checks of the walk live inside the script, so without this a dialog that failed to
        // open would pass unnoticed.
        EXPECT_TRUE(opened);
    }
}

// The modeless "Search All Fields" window opens on the text of the last
// search: what is typed replaces it.
TEST_F(DialogTypingTest, TypingAsSearchAllFieldsOpensReplacesTheLastSearch) {
    // The file name has to be waiting before the command is sent, because creating the database
    // asks for it.
    ui->fileAnswers.push_back(Data("typing.dbl"));
    host::SendCommand(cmd::NewDatabase);
    Flush();
    CDBDocument* doc = CurrentDatabase();
    ASSERT_NE(doc, nullptr);
    // The second round is the real check: the window then opens on "Jones", and text that was
    // added instead of replacing it would leave both names in the header. The first round sets
    // that up.
    for (const char* text : {"Jones", "Smith"}) {
        SCOPED_TRACE(text);
        host::SendCommand(cmd::SearchAll);
        // The window is modeless, so the command returns while it is still open and no modal
        // script is needed. The QPointer turns null when the window is destroyed, where a plain
        // pointer would dangle.
        QPointer<CDlgSearchAll> window = CDlgSearchAll::Window();
        ASSERT_TRUE(window);
        TypeInto(window, QString::fromLatin1(text) + "\n");
        Flush();
        // Return must close and destroy the window, not just hide it; Flush comes first so that
        // pending events are handled.
        EXPECT_FALSE(window);
        EXPECT_EQ(std::string(doc->Header().searchText), text);
    }
}

}  // namespace
