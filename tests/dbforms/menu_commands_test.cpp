// The menus of the three windows as the user opens them: Return Address
// Info from a label window, and a table of every command of every menu
// (and of the toolbars and keys), with the window it belongs to and when
// it is enabled, held against the running program in the document states
// the rules depend on.
#include "db_window_fixture.h"

#include "dbengine/field_table.h"
#include "dbengine/merge_readers.h"
#include "dbengine/return_address.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dbforms/filtered_edit.h"
#include "dbforms/memo_picture.h"
#include "dialogs/find_replace_dlg.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/app_extension_points.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"
#include "editor/menu_resources.h"
#include "editor/select_tool.h"
#include "editor/splash_wnd.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "host/doc_manager.h"
#include "platform/web_address.h"
#include "support/label_doc_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace menu_commands_test {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;
using dbformstest::MenuItem;
using dbformstest::OpenMenuOf;

// Reads one return address field back as a string. The second argument of ReturnAddressFieldText
// picks the direction: false fills the buffer from the stored value, true stores what the buffer
// holds. The buffer starts zeroed, so a field that writes nothing comes back as an empty string.
std::string ReturnAddress(int32_t field) {
    char text[256] = {};
    ReturnAddressFieldText(field, false, text);
    return text;
}

// Drives the Return Address Info dialog through the real menu item. The values it edits belong to
// the process and not to a document, so the fixture has to undo them itself after each test.
class ReturnAddressInfoTest : public DBWindowTest {
protected:
    void TearDown() override {
        // The script goes first, since it may still refer to locals of a test body that has ended.
        SetModalScript({});
        // The values are the process's; the next test starts without them.
        char empty[256] = {};
        // Field numbers start at 1 and run up to and including kFieldCount. Storing the empty
        // buffer with true clears each one.
        for (int32_t field = 1; field <= kFieldCount; ++field)
            ReturnAddressFieldText(field, true, empty);
        DBWindowTest::TearDown();
    }
    // Edit > Return Address Info... of the label window, as the user
    // chooses it; the dialog is handed to the script.
    void ChooseReturnAddressInfo(const std::function<void(CDlgFindOne&)>& script) {
        // The ASSERTs here end this helper and not the test that called it, so a missing item
        // shows up as a failure followed by the caller's own checks.
        QAction* item = MenuItem(app->MainFrame(), menus::kLabelMenu, cmd::ReturnAddress);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(app->MainFrame()->CurrentMenuBar(), menus::kLabelMenu);
        // The menu is opened before the enabled state is read, because an item's state is brought
        // up to date when its menu is about to show.
        OpenMenuOf(item);
        ASSERT_TRUE(item->isEnabled());
        int shown = 0;
        // The script captures shown and script by reference. That holds because the dialog runs
        // inside trigger(), and the script is removed again before this function returns.
        SetModalScript([&](QDialog& d) {
            auto* dialog = dynamic_cast<CDlgFindOne*>(&d);
            ASSERT_NE(dialog, nullptr);
            ++shown;
            script(*dialog);
        });
        item->trigger();
        SetModalScript({});
        // Exactly one dialog must have come up: 0 would mean that the command did nothing and the
        // script's checks never ran, 2 that a second dialog followed.
        EXPECT_EQ(shown, 1);
    }
    // Finds the caption label of a user field by its object name, which is a number: user field 1
    // is "1648" and user field 4 is "1651". A label that is not found gives an empty string, so
    // the comparison fails without a null pointer being used.
    static QString Caption(QDialog& d, int userField) {
        auto* caption = d.findChild<QLabel*>(QString::number(1648 + userField - 1));
        return caption ? caption->text() : QString();
    }
};

// With no database open, the dialog must load the stored values, write them back on OK and leave
// them alone on Cancel. One value is stored beforehand, so that loading is checked as well as
// saving.
TEST_F(ReturnAddressInfoTest, ALabelWindowEditsTheReturnAddressWithoutADatabase) {
    CChildFrame* window = NewLabelWindow();
    ASSERT_NE(window, nullptr);
    char street[256] = "12 Elm Street";
    ReturnAddressFieldText(FieldStreet, true, street);

    ChooseReturnAddressInfo([](CDlgFindOne& d) {
        EXPECT_EQ(d.windowTitle(), "Return Address Info");
        EXPECT_EQ(d.GetMode(), CDlgFindOne::ReturnAddressMode);
        // The four user fields have no names without a database, and their captions show ten dots
        // instead.
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Caption(d, n), "..........") << n;
        EXPECT_FALSE(d.NextButton()->isVisible());
        EXPECT_FALSE(d.PrevButton()->isVisible());
        // The button that takes over a database record has nothing to take from here.
        EXPECT_FALSE(d.ActivateButton()->isEnabled());
        EXPECT_EQ(d.Edit(FieldStreet)->text(), "12 Elm Street");
        // The last name starts empty, so the typed letters become its whole value. The street
        // already holds text, which is why it is selected first: typing then replaces it and does
        // not add to it.
        QTest::keyClicks(d.Edit(FieldLastName), "Harbour");
        d.Edit(FieldStreet)->selectAll();
        QTest::keyClicks(d.Edit(FieldStreet), "7 Quay Road");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ReturnAddress(FieldLastName), "Harbour");
    EXPECT_EQ(ReturnAddress(FieldStreet), "7 Quay Road");
    // Without a database the merge fields read them.
    char merged[256] = {};
    // Reads through the merge path and not through ReturnAddressFieldText, to show that merge
    // fields fall back on these values when no database is open.
    MergeFieldText(FieldLastName, merged, false);
    EXPECT_STREQ(merged, "Harbour");

    // Cancel keeps them.
    ChooseReturnAddressInfo([](CDlgFindOne& d) {
        // The typing changes the edit control, so the check after reject() proves that control
        // text is not stored without OK.
        QTest::keyClicks(d.Edit(FieldLastName), "xyz");
        d.reject();
    });
    EXPECT_EQ(ReturnAddress(FieldLastName), "Harbour");
}

// The label window is opened after the database, so the label window is active while the database
// stays the current one. The dialog must then take its captions, and on request a record, from
// that database.
TEST_F(ReturnAddressInfoTest, ALabelWindowShowsTheCurrentDatabasesUserFields) {
    const QString file = data + "/address.dbl";
    MakeDatabase(file, 3);
    CChFrameDB* db = OpenDatabase(file);
    ASSERT_NE(db, nullptr);
    // Field numbers start at 1 and the name array at 0, hence the subtraction. The name is written
    // straight into the open document's header, with no command involved.
    std::strcpy(Document(db)->MutableHeader().userFieldNames[FieldUserField1 - 1], "Birthday");
    CChildFrame* window = NewLabelWindow();
    ASSERT_NE(window, nullptr);

    ChooseReturnAddressInfo([](CDlgFindOne& d) {
        EXPECT_EQ(Caption(d, 1), "Birthday");
        // The current database's record can be taken over.
        ASSERT_TRUE(d.ActivateButton()->isEnabled());
        // Taking the record over fills the edit controls. The stored return address follows with
        // the OK below, and the two are checked separately: the control inside the script, the
        // stored value after it.
        QTest::mouseClick(d.ActivateButton(), Qt::LeftButton);
        EXPECT_EQ(d.Edit(FieldLastName)->text(), "Name00000");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ReturnAddress(FieldLastName), "Name00000");
    EXPECT_EQ(ReturnAddress(FieldFirstName), "First0");
}

// ---- every command of every window ----

enum Window : unsigned { kMain = 1, kLabel = 2, kDatabase = 4, kDocuments = kLabel | kDatabase, kAll = 7 };

// What the label window shows when the rules are asked.
enum class Pick { None, Rect, Line, Barcode, Notes, TwoRects, Group, Text, TextHighlight };
// What the database window shows.
enum class Records { Three, FieldSelected, OneDeleted, None, BulkMail, NewRecord, LastRow, PictureFocused };

// One state of the program in which the whole command table is checked. The entries of kSituations
// fill the members by position and leave the later ones at their defaults, so a new member belongs
// at the end, or every longer entry has to be adjusted.
struct Situation {
    // Put into the failure trace, so it is what tells one failing situation from another.
    const char* name;
    // A single bit of Window, never a combination: it is compared with == in Holds and Arrange and
    // masked against the rows of the table.
    Window window;
    // Entries for the database window pass Pick::None just to reach the records member. The rules
    // of that window do not look at it.
    Pick pick = Pick::None;
    // Label window: a database open and current.
    bool database = false;
    // Label window: a second page, an undo step and a frame on the clipboard.
    bool extras = false;
    // Database window: which records it has and where the focus is. Label entries leave it at
    // Three, which their rules do not read.
    Records records = Records::Three;
};

// In this order: the label window's frame copy stays on the clipboard.
const Situation kSituations[] = {
    {"label, nothing selected", kLabel},
    {"label, a rectangle selected", kLabel, Pick::Rect},
    {"label, a line selected", kLabel, Pick::Line},
    {"label, a barcode selected", kLabel, Pick::Barcode},
    {"label, a notes field selected", kLabel, Pick::Notes},
    {"label, two rectangles selected", kLabel, Pick::TwoRects},
    {"label, a group selected", kLabel, Pick::Group},
    {"label, text being edited", kLabel, Pick::Text},
    {"label, text highlighted", kLabel, Pick::TextHighlight},
    {"label, a database open", kLabel, Pick::None, true},
    {"label, text edited with a database open", kLabel, Pick::Text, true},
    {"label, two pages, an undo step and a frame copied", kLabel, Pick::None, false, true},
    {"database, three records", kDatabase},
    {"database, a field's text selected and text on the clipboard", kDatabase, Pick::None, false, false,
     Records::FieldSelected},
    {"database, a record deleted", kDatabase, Pick::None, false, false, Records::OneDeleted},
    {"database, no records", kDatabase, Pick::None, false, false, Records::None},
    {"database, bulk-mail order", kDatabase, Pick::None, false, false, Records::BulkMail},
    {"database, a new record begun", kDatabase, Pick::None, false, false, Records::NewRecord},
    {"database, the last record", kDatabase, Pick::None, false, false, Records::LastRow},
    {"database, the picture field focused", kDatabase, Pick::None, false, false, Records::PictureFocused},
    {"no document open", kMain},
};

// When a command is enabled, as the tables of the program's commands say.
enum class Rule {
    // Expected in every situation, so the command is sent in the first situation of a window it
    // belongs to.
    Always,
    // Expected disabled in every situation. A row with this rule is checked for its grey state but
    // never sent, because no situation qualifies for sending it.
    Never,
    RecentFile,  // the recent-file list reaches the item
    Palette,     // a label window is active
    // Label window.
    Sel,             // the pointer holds a selection
    // Holds for a selected rectangle, barcode, notes frame or group, and fails for a line.
    SelNotLine,      // ... not of lines
    Sel2,            // ... of two frames or more
    CanGroup,        // ... of frames not grouped
    CanUngroup,      // ... holding a group
    Coded,           // ... of barcodes, counters, address blocks or fields
    Txt,             // the text tool edits a frame
    // True also when nothing is selected, since it asks about the tool and not about the
    // selection.
    NotTxt,          // the text tool is not current
    TxtOrCoded18,    // Txt, or a coded or notes field selection
    Textable,        // Txt under the text tool, a coded or notes selection under the pointer
    TextableNoCode,  // Textable without a coded selection
    BoxStyle,        // NotTxt, and no selection of mixed kinds, round boxes, arcs or curves
    Database,        // a database is current
    Pages,           // more than one page
    Undo,            // a tool holds an undo step
    CutCopy,         // a selection, or highlighted text
    Paste,           // a frame on the clipboard and the pointer current
    SelectAll,       // frames on the page under the pointer, or text edited
    FaceBox,         // toolbar flags 131 or 132: a coded selection or the text tool
    AlignBox,        // flags 132 or 134: the text tool, or a field selection
    TextTool,        // flag 132: the text tool
    // Database window.
    FieldSelection,  // a focused field with a selection
    FieldPaste,      // a focused field and text on the clipboard
    FieldText,       // a focused field holding text
    RecordUndo,      // an undo record: a record deleted or added
    // The database is not in bulk-mail order, that is, its header's bulk mail level has not been
    // set by the situation.
    NoBulkMail,
    // Both conditions at once: an empty database greys these commands just as bulk-mail order
    // does.
    RecordsNoBulkMail,
    HasRecords,
    FastFill,  // a fast fill may start
    // The current record is not the first. The situation that moves to the last of three records
    // is the one that meets this.
    NotFirstRow,
    NotLastRow,
    Picture,  // the picture field has the focus
};

// Decides how a row is checked. Menu rows are compared with the items found by opening the menus.
// Toolbar and Key rows have no menu item to look at and are queried by command number; the test
// treats these two alike.
enum class Place { Menu, Toolbar, Key };
enum class Send {
    Once,
    Twice,  // a toggle, put back as it was
};

// One line of the command table: a run of command numbers, the windows it belongs to and the rule
// for its state. Within one window a command number may be covered by one row only, because the
// lookup demands exactly one match.
struct Row {
    // A mask of Window bits. The same command may have one row per window with different rules, as
    // Undo has for the label and the database window.
    unsigned windows;
    int first;
    // Inclusive, and equal to first for a single command. Only the first command of a run is sent;
    // the others have their state checked.
    int last;
    // Used in failure messages and not compared with the item's own text, so an entry here may
    // describe a list or a key instead of quoting a caption.
    const char* text;
    Rule enabled;
    Place place = Place::Menu;
    // Twice is for commands that switch something on or off. Sending them a second time keeps one
    // row from changing what later rows find.
    Send send = Send::Once;
    // The submenu item of a list whose first command this is; the others
    // stay as they are.
    Rule popup = Rule::Always;
};

// The last two members are left at their defaults: the command is sent once, and a submenu it
// heads is expected to be enabled.
Row One(unsigned windows, int id, const char* text, Rule rule, Place place = Place::Menu) {
    return {windows, id, id, text, rule, place};
}
// For a run of consecutive command numbers under one rule, such as a font list. The rule is still
// evaluated for each number, which matters where it depends on the position, as with the recent
// files.
Row Many(unsigned windows, cmd::Range ids, const char* text, Rule rule, Place place = Place::Menu) {
    return {windows, ids.first, ids.last, text, rule, place};
}
// A toggle is always a menu row, so the place is fixed here and cannot be chosen by the caller.
Row Toggle(unsigned windows, int id, const char* text, Rule rule) {
    return {windows, id, id, text, rule, Place::Menu, Send::Twice};
}
// The first command of a submenu whose item greys by the popup rule.
Row Heads(Row row, Rule popup) {
    // The row is taken by value, so the popup rule is set on a copy. This wraps any of the
    // builders above and separates the state of the submenu item from the state of the commands in
    // it: the border shade list has enabled commands under a submenu that greys while text is
    // edited.
    row.popup = popup;
    return row;
}

// Every command of the three menu bars, the toolbars and the keys.
std::vector<Row> CommandTable() {
    using R = Rule;
    // Adding a command to a menu means adding a row here, or the check that each item has one row
    // stops the test. The sending pass follows this order, but as the situation is made anew for
    // each row, the rows do not build on each other.
    return {
        // The application and the main frame, in every window.
        One(kAll, cmd::NewDatabase, "New Database...", R::Always),
        One(kAll, cmd::NewLabel, "New Label...", R::Always),
        One(kAll, cmd::OpenDatabase, "Open Database...", R::Always),
        One(kAll, cmd::OpenLabel, "Open Label...", R::Always),
        One(kAll, cmd::PrintSetup, "Print Setup...", R::Always),
        Many(kAll, {cmd::RecentFile1, cmd::RecentFile1 + 3}, "Recent File", R::RecentFile),
        One(kAll, cmd::AppExit, "Exit", R::Always),
        Toggle(kAll, cmd::DatabaseToolbar, "Database Toolbar", R::Always),
        Toggle(kAll, cmd::LabelToolbar, "Label Toolbar", R::Always),
        Toggle(kAll, cmd::ToolPalette, "Floating Tool Palette", R::Palette),
        Toggle(kAll, cmd::StatusBar, "Status Bar", R::Always),
        Toggle(kAll, cmd::ShowClipboard, "Show Clipboard", R::Always),
        One(kAll, cmd::HelpTopics, "Help Topics", R::Always),
        One(kAll, cmd::About, "About...", R::Always),
        One(kAll, cmd::CompanyWeb, "Company on the Web", R::Always),
        One(kAll, cmd::Credits, "credits (Ctrl+Alt+Shift+H)", R::Always, Place::Key),
        One(kDocuments, cmd::FileClose, "Close", R::Always),
        One(kDocuments, cmd::CloseAll, "Close All", R::Always),
        One(kDocuments, cmd::FileSaveAs, "Save As...", R::Always),
        One(kDocuments, cmd::WindowCascade, "Cascade", R::Always),
        One(kDocuments, cmd::WindowTile, "Tile", R::Always),
        Many(kDocuments, {cmd::WindowFirst, cmd::WindowFirst + 9}, "Window list", R::Always),

        // The label window: File.
        One(kLabel, cmd::FileSave, "Save", R::Always),
        One(kLabel, cmd::ImportFrameText, "Import Text...", R::Txt),
        One(kLabel, cmd::ImportGraphics, "Import Graphics...", R::Always),
        Heads(One(kLabel, cmd::ExportText, "Export > Database...", R::Never), R::Never),
        One(kLabel, cmd::LabelSetup, "Label Setup...", R::Always),
        One(kLabel, cmd::PageSetup, "Page Setup...", R::Always),
        One(kLabel, cmd::PrintPreview, "Print Preview", R::Always),
        One(kLabel, cmd::LabelFromDatabase, "Label From Database...", R::Database),
        One(kLabel, cmd::SheetOfActiveLabels, "Sheet of Active Labels...", R::Always),
        One(kLabel, cmd::ReturnAddressLabels, "Return Address Labels...", R::Always),
        One(kLabel, cmd::BulkMailLabels, "Bulk Mail Labels...", R::Database),
        // Edit.
        One(kLabel, cmd::Undo, "Undo", R::Undo),
        One(kLabel, cmd::Cut, "Cut", R::CutCopy),
        One(kLabel, cmd::Copy, "Copy", R::CutCopy),
        One(kLabel, cmd::Paste, "Paste", R::Paste),
        One(kLabel, cmd::Clear, "Clear", R::CutCopy),
        One(kLabel, cmd::SelectAll, "Select All", R::SelectAll),
        One(kLabel, cmd::ReturnAddress, "Return Address Info...", R::Always),
        One(kLabel, cmd::FindReplace, "Find\\Replace Text...", R::Txt),
        One(kLabel, cmd::CreateColor, "Create Color...", R::Always),
        One(kLabel, cmd::RulerSettings, "Ruler Settings...", R::Always),
        One(kLabel, cmd::GuideSettings, "Guide Settings...", R::Always),
        One(kLabel, cmd::Preferences, "Preferences...", R::Always),
        // View.
        Many(kLabel, cmd::ViewSizes, "View Size", R::Always),
        Toggle(kLabel, cmd::ShowRulers, "Show Rullers", R::Always),
        Toggle(kLabel, cmd::ShowGuides, "Show Guides", R::Always),
        Toggle(kLabel, cmd::ShowNonPrinting, "Show Nonprinting Areas", R::Always),
        One(kLabel, cmd::InsertPage, "Insert Page...", R::Always),
        One(kLabel, cmd::DeletePage, "Delete Page...", R::Pages),
        One(kLabel, cmd::GotoPage, "Goto Page...", R::Always),
        One(kLabel, cmd::PreviousPage, "page bar: previous page", R::Always, Place::Toolbar),
        One(kLabel, cmd::NextPage, "page bar: next page", R::Always, Place::Toolbar),
        // Object.
        One(kLabel, cmd::ObjectInfo, "Object Info...", R::Sel),
        One(kLabel, cmd::FrameInfo, "Frame Info...", R::SelNotLine),
        One(kLabel, cmd::FillInfo, "Fill Info...", R::Sel),
        One(kLabel, cmd::TextRunaround, "Text Runaround...", R::Sel),
        One(kLabel, cmd::Duplicate, "Duplicate", R::Sel),
        One(kLabel, cmd::Delete, "Delete", R::Sel),
        One(kLabel, cmd::Group, "Group", R::CanGroup),
        One(kLabel, cmd::Ungroup, "UnGroup", R::CanUngroup),
        One(kLabel, cmd::BringToFront, "Bring to Front", R::Sel),
        One(kLabel, cmd::SendToBack, "Send to Back", R::Sel),
        One(kLabel, cmd::ShuffleForward, "Shuffle Forward", R::Sel),
        One(kLabel, cmd::AlignObject, "Align Object...", R::Sel2),
        One(kLabel, cmd::PlaceBarcode, "Place Barcode...", R::Always),
        One(kLabel, cmd::PlaceCounter, "Place Counter...", R::Always),
        One(kLabel, cmd::PlaceAddress, "Place QuickAddress...", R::Always),
        Heads(Many(kLabel, cmd::GraphicFields, "Place Database Field list", R::NotTxt), R::NotTxt),
        One(kLabel, cmd::MakeBarcode, "Make Object a Barcode", R::Coded),
        // Text.
        Heads(Many(kLabel, cmd::Fonts, "Font list", R::Textable), R::Textable),
        Heads(Many(kLabel, cmd::Sizes, "Size 8 ... 72", R::Textable), R::Textable),
        One(kLabel, cmd::Larger, "Larger", R::Textable),
        One(kLabel, cmd::Smaller, "Smaller", R::Textable),
        One(kLabel, cmd::OtherSize, "Size Other...", R::Textable),
        Heads(One(kLabel, cmd::Plain, "Plane", R::Textable), R::Textable),
        Many(kLabel, cmd::Styles, "Bold, Italic, Underline", R::Textable),
        One(kLabel, cmd::Caps, "All Caps", R::TextableNoCode),
        One(kLabel, cmd::Superscript, "Superscript", R::TextableNoCode),
        One(kLabel, cmd::Subscript, "Subscript", R::TextableNoCode),
        Heads(Many(kLabel, cmd::TextColors, "text Color list", R::TxtOrCoded18), R::TxtOrCoded18),
        Heads(Many(kLabel, cmd::TextShades, "text Shade 0% ... 100%", R::TxtOrCoded18), R::TxtOrCoded18),
        One(kLabel, cmd::OtherTextShade, "text Shade Other...", R::TxtOrCoded18),
        Many(kLabel, cmd::Alignments, "Alignment", R::Txt),
        One(kLabel, cmd::Tabs, "Tabs...", R::Txt),
        Many(kLabel, cmd::Spacings, "Line Spacing", R::Txt),
        One(kLabel, cmd::PageNumberFirst, "Insert Page Number 1, 2, 3, 4", R::Txt),
        Many(kLabel, cmd::PageNumbers, "Insert Page Number I, i, A, a", R::Txt),
        Heads(Many(kLabel, cmd::TextFields, "Insert Database Field list", R::Txt), R::Txt),
        One(kLabel, cmd::CharacterInfo, "Character Info...", R::TxtOrCoded18),
        One(kLabel, cmd::ParagraphInfo, "Paragraph Info...", R::Txt),
        One(kLabel, cmd::SpellWord, "Spelling Word", R::Txt),
        One(kLabel, cmd::SpellParagraph, "Spelling Paragraph", R::Txt),
        One(kLabel, cmd::SpellStory, "Spelling Story", R::Txt),
        // Graphics: the shade, pattern, background and width lists grey
        // only as submenus.
        Heads(Many(kLabel, cmd::LineColors, "border Color list", R::NotTxt), R::NotTxt),
        Heads(Many(kLabel, cmd::LineShades, "border Shade 0% ... 100%", R::Always), R::NotTxt),
        One(kLabel, cmd::OtherLineShade, "border Shade Other...", R::Always),
        Heads(Many(kLabel, cmd::FillColors, "Fill Color list", R::NotTxt), R::NotTxt),
        Heads(Many(kLabel, cmd::FillShades, "Fill Shade 0% ... 100%", R::Always), R::NotTxt),
        One(kLabel, cmd::OtherFillShade, "Fill Shade Other...", R::Always),
        Heads(Many(kLabel, cmd::Patterns, "Fill Pattern list", R::Always), R::NotTxt),
        Heads(Many(kLabel, cmd::Backgrounds, "Background Color list", R::Always), R::NotTxt),
        Heads(Many(kLabel, cmd::Widths, "Line Windth 1 pt ... 12 pt", R::Always), R::NotTxt),
        One(kLabel, cmd::OtherWidth, "Other Width...", R::Always),
        Heads(Many(kLabel, {cmd::LineStyles.first, cmd::LineStyles.first + 5}, "Line Style 1-6", R::NotTxt),
              R::NotTxt),
        Many(kLabel, {cmd::LineStyles.first + 6, cmd::LineStyles.last}, "Line Style 7-9", R::BoxStyle),
        // The text toolbar and the tool palette.
        One(kLabel, cmd::FaceBox, "toolbar Font", R::FaceBox, Place::Toolbar),
        One(kLabel, cmd::SizeBox, "toolbar Size of Font", R::FaceBox, Place::Toolbar),
        Many(kLabel, cmd::StyleButtons, "toolbar Bold, Italic, Underlined", R::FaceBox, Place::Toolbar),
        Many(kLabel, cmd::AlignButtons, "toolbar Align Left, Center, Right", R::AlignBox, Place::Toolbar),
        One(kLabel, cmd::JustifyButton, "toolbar Justify Text", R::TextTool, Place::Toolbar),
        One(kLabel, cmd::SingleSpacingButton, "toolbar Single Spacing", R::TextTool, Place::Toolbar),
        One(kLabel, cmd::DoubleSpacingButton, "toolbar Double Spacing", R::TextTool, Place::Toolbar),
        One(kLabel, cmd::GroupButton, "toolbar Group", R::CanGroup, Place::Toolbar),
        One(kLabel, cmd::UngroupButton, "toolbar Ungroup", R::CanUngroup, Place::Toolbar),
        One(kLabel, cmd::BringToFrontButton, "toolbar Bring To Front", R::Sel, Place::Toolbar),
        One(kLabel, cmd::SendToBackButton, "toolbar Send To Back", R::Sel, Place::Toolbar),
        One(kLabel, cmd::BarcodeButton, "toolbar Barcode Info...", R::Always, Place::Toolbar),
        One(kLabel, cmd::AddressButton, "toolbar Quick Address Info...", R::Always, Place::Toolbar),
        One(kLabel, cmd::CounterButton, "toolbar Counter Info", R::Always, Place::Toolbar),
        Many(kLabel, cmd::ToolButtons, "palette Pointer ... Preview", R::Always, Place::Toolbar),

        // The database window: File.
        One(kDatabase, cmd::FileSave, "Save", R::Never),
        One(kDatabase, cmd::ImportText, "Import Database (Plane text)...", R::NoBulkMail),
        One(kDatabase, cmd::ImportVCard, "Import Database (vCard file)...", R::Always),
        One(kDatabase, cmd::ImportLdif, "Import Database (LDIF file)...", R::Always),
        One(kDatabase, cmd::ExportText, "Export Database (Plane text)...", R::Always),
        One(kDatabase, cmd::ExportVCard, "Export Database (vCard file)...", R::Always),
        One(kDatabase, cmd::ExportLdif, "Export Database (LDIF file)...", R::Always),
        One(kDatabase, cmd::ReportFile, "Database Report...", R::Always),
        One(kDatabase, cmd::BulkMailFile, "Bulk Mail Records...", R::Always),
        One(kDatabase, cmd::Merge, "Merge Database", R::NoBulkMail),
        One(kDatabase, cmd::Split, "Split Database", R::Always),
        One(kDatabase, cmd::QuickReport, "Quick Database Report...", R::Always),
        One(kDatabase, cmd::PrintBulkMail, "Print Database Bulk Mail Records", R::Always, Place::Key),
        One(kDatabase, cmd::FilePrint, "print the active document", R::Always, Place::Key),
        One(kDatabase, cmd::PrintExtra1, "print (no item)", R::Always, Place::Key),
        One(kDatabase, cmd::PrintExtra2, "print (no item)", R::Always, Place::Key),
        // Edit.
        One(kDatabase, cmd::Undo, "Undo", R::RecordUndo),
        One(kDatabase, cmd::Cut, "Cut", R::FieldSelection),
        One(kDatabase, cmd::Copy, "Copy", R::FieldSelection),
        One(kDatabase, cmd::Paste, "Paste", R::FieldPaste),
        One(kDatabase, cmd::Clear, "Clear", R::FieldSelection),
        One(kDatabase, cmd::SelectAll, "Select All", R::FieldText),
        One(kDatabase, cmd::ImportGraphics, "Import Graphics...", R::Picture),
        One(kDatabase, cmd::ReturnAddress, "Return Address Info...", R::Always),
        One(kDatabase, cmd::CreateUserCategories, "Create User Categories...", R::Always),
        One(kDatabase, cmd::CreateUserFields, "Create User Fields...", R::Always),
        One(kDatabase, cmd::DataEntryOptions, "Data Entry Options...", R::Always),
        One(kDatabase, cmd::Preferences, "Preferences...", R::Always),
        // Database.
        One(kDatabase, cmd::NewRecord, "New Record", R::NoBulkMail),
        One(kDatabase, cmd::UpdateRecord, "Update Record", R::Always),
        One(kDatabase, cmd::AddAsNewRecord, "Add As New Record", R::NoBulkMail),
        One(kDatabase, cmd::DuplicateRecord, "Duplicate Record", R::NoBulkMail),
        One(kDatabase, cmd::DeleteRecord, "Delete Record", R::RecordsNoBulkMail),
        One(kDatabase, cmd::ClearAllFields, "Clear All Fields", R::NoBulkMail),
        One(kDatabase, cmd::DeleteDuplicates, "Delete All Duplicate Records", R::RecordsNoBulkMail),
        One(kDatabase, cmd::DeleteAllRecords, "Delete All Records", R::RecordsNoBulkMail),
        One(kDatabase, cmd::FastFill, "Fast Fill", R::FastFill),
        One(kDatabase, cmd::FindOne, "Find One...", R::Always),
        One(kDatabase, cmd::FindAll, "Find All...", R::Always),
        One(kDatabase, cmd::SearchAll, "Search All Fields", R::Always),
        One(kDatabase, cmd::Query, "Query...", R::Always),
        One(kDatabase, cmd::ShowAllRecords, "Show All Records", R::Always),
        One(kDatabase, cmd::FindNext, "F3", R::Always, Place::Key),
        One(kDatabase, cmd::FindPrevious, "Shift+F3", R::Always, Place::Key),
        One(kDatabase, cmd::ViewCategories, "Select Categories to View...", R::Always),
        One(kDatabase, cmd::SetCategories, "Set Categories...", R::Always),
        One(kDatabase, cmd::ResetCategories, "Reset Categories...", R::Always),
        One(kDatabase, cmd::InverseCategories, "Inverse Categories...", R::Always),
        One(kDatabase, cmd::Sort, "Sort...", R::Always),
        Many(kDatabase, cmd::BrowseFields, "Browse Field list", R::Always),
        One(kDatabase, cmd::FieldsOperations, "Fields Operations...", R::HasRecords),
        // The database toolbar.
        One(kDatabase, cmd::FirstRecord, "toolbar First Record", R::NotFirstRow, Place::Toolbar),
        One(kDatabase, cmd::PreviousRecord, "toolbar Previous Record", R::NotFirstRow, Place::Toolbar),
        One(kDatabase, cmd::NextRecord, "toolbar Next Record", R::NotLastRow, Place::Toolbar),
        One(kDatabase, cmd::LastRecord, "toolbar Last Record", R::NotLastRow, Place::Toolbar),
        One(kDatabase, cmd::AddNewRecord, "toolbar Add New Record", R::NoBulkMail, Place::Toolbar),
        One(kDatabase, cmd::DeleteCurrentRecord, "toolbar Delete Current Record", R::RecordsNoBulkMail,
            Place::Toolbar),
        One(kDatabase, cmd::SortBox, "toolbar Sort by:", R::Always, Place::Toolbar),
        One(kDatabase, cmd::FindBox, "toolbar Find:", R::Always, Place::Toolbar),
    };
}

// Works out the expected state from the description of the situation alone and asks the running
// program nothing, so the comparison has two independent sides. A new situation needs every rule
// here looked at again, since many are written as "only in this situation".
bool Holds(Rule rule, const Situation& s, int id, int recentFiles) {
    // The pointer is current unless text is being edited. This comes out true for database
    // situations too, where no rule uses it.
    const bool pointer = s.pick != Pick::Text && s.pick != Pick::TextHighlight;
    const bool txt = !pointer;
    const bool sel = s.pick != Pick::None && pointer;
    const bool coded = s.pick == Pick::Barcode;
    // Notes frames share some text commands with barcodes but not all, which is why the two sets
    // are kept apart.
    const bool coded18 = coded || s.pick == Pick::Notes;
    const bool label = s.window == kLabel;
    const bool bulkMail = s.records == Records::BulkMail;
    const bool records = s.records != Records::None;
    switch (rule) {
    case Rule::Always: return true;
    case Rule::Never: return false;
    // The position in the list against the number of entries: with two files, positions 0 and 1
    // are enabled and 2 and 3 are grey.
    case Rule::RecentFile: return id - cmd::RecentFile1 < recentFiles;
    case Rule::Palette: return label;
    case Rule::Sel: return sel;
    case Rule::SelNotLine: return sel && s.pick != Pick::Line;
    // A group counts because it is made of two frames, a rectangle and an ellipse.
    case Rule::Sel2: return s.pick == Pick::TwoRects || s.pick == Pick::Group;
    case Rule::CanGroup: return s.pick == Pick::TwoRects;
    case Rule::CanUngroup: return s.pick == Pick::Group;
    case Rule::Coded: return coded;
    case Rule::Txt: return txt;
    case Rule::NotTxt: return pointer;
    // These two rules differ in which tool must be current, but in the situations made here the
    // text tool always has a frame under edit, so both give the same answer.
    case Rule::TxtOrCoded18:
    case Rule::Textable: return txt || coded18;
    case Rule::TextableNoCode: return txt || s.pick == Pick::Notes;
    // The group is the one selection of mixed kinds, since it joins a rectangle and an ellipse.
    // Two rectangles are of one kind and keep these line styles enabled.
    case Rule::BoxStyle: return pointer && s.pick != Pick::Group;
    case Rule::Database: return s.database;
    // One flag answers three rules, because ArrangeLabel makes the second page, the undo step and
    // the clipboard frame together and clears undo steps and extra pages everywhere else.
    case Rule::Pages:
    case Rule::Undo:
    case Rule::Paste: return s.extras;
    // A caret in the text is not enough: the plain Text situation expects Cut and Copy to be grey.
    case Rule::CutCopy: return sel || s.pick == Pick::TextHighlight;
    // ArrangeLabel always leaves seven frames on the page or text under edit, so one of the two
    // conditions is met in every label situation.
    case Rule::SelectAll: return true;
    // A selected barcode counts and a selected notes frame does not, unlike in the Textable rule
    // for the menu.
    case Rule::FaceBox: return txt || coded;
    case Rule::AlignBox:
    case Rule::TextTool: return txt;
    // The same situation both selects the field's text and puts text on the clipboard, so it meets
    // both rules.
    case Rule::FieldSelection:
    case Rule::FieldPaste: return s.records == Records::FieldSelected;
    case Rule::FieldText:
        // The last name field has the focus in the remaining situations and shows a record's name.
        // It is empty without records or in a new record, and it is not focused when the picture
        // is.
        return s.records != Records::None && s.records != Records::NewRecord &&
               s.records != Records::PictureFocused;
    // Either of the two changes leaves an undo record; the situations that only look at records
    // leave none.
    case Rule::RecordUndo: return s.records == Records::OneDeleted || s.records == Records::NewRecord;
    case Rule::NoBulkMail: return !bulkMail;
    case Rule::RecordsNoBulkMail: return records && !bulkMail;
    case Rule::HasRecords: return records;
    case Rule::FastFill: return s.records == Records::NewRecord;
    case Rule::NotFirstRow: return s.records == Records::LastRow;
    // The remaining situations stand on the first of several records, and beginning a new record
    // still counts as having a next one.
    case Rule::NotLastRow: return records && s.records != Records::LastRow;
    case Rule::Picture: return s.records == Records::PictureFocused;
    }
    // Every enumerator returns above. With no default label in the switch, a compiler can still
    // warn when a new rule is added without a case.
    return false;
}

// Expects a single Window bit. Anything that is neither kMain nor kLabel is named as the database
// window, a combined mask included.
const char* WindowName(unsigned w) {
    return w == kMain ? "main window" : w == kLabel ? "label window" : "database window";
}

// Puts the program into a situation, reads the state of every menu item and sends commands with
// all questions cancelled. One label window is reused between situations, while each database
// situation gets a new file.
class MenuCommandsTest : public DBWindowTest {
protected:
    void SetUp() override {
        DBWindowTest::SetUp();
        // A splash window that is still up is closed before the main frame is activated.
        if (CSplashWnd* splash = CurrentSplash())
            splash->Close();
        // The clipboard outlives a test, so what an earlier one left there would otherwise enable
        // Paste.
        QGuiApplication::clipboard()->clear();
        main = app->MainFrame();
        main->show();
        main->activateWindow();
        // Keyboard focus needs an active window, and several database rules depend on which field
        // has the focus. Without this wait they would fail for reasons that have nothing to do
        // with the menus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        // Addresses are noted here and reported as opened, so sending the web command starts no
        // browser.
        SetUrlOpener([this](const QUrl& url) {
            urls.push_back(url.toString());
            return true;
        });
    }
    void TearDown() override {
        SetModalScript({});
        // The opener captures this fixture and must not outlive it.
        SetUrlOpener({});
        // The test swaps this hook for one that declines; it is set back here to the one that
        // fills in the first built-in label type, so later tests can make label windows.
        ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
        DBWindowTest::TearDown();
    }

    // Every database window, and the label windows when asked.
    void CloseDocuments(bool labelsToo) {
        // A copy of the list is walked, because closing a document takes it off the manager's own
        // list.
        const std::vector<host::Document*> open = host::TheDocManager().Documents();
        for (host::Document* d : open) {
            if (labelsToo || !dynamic_cast<CLabelsDoc*>(d)) {
                // With the flag cleared, there are no changes left for closing to ask about.
                d->SetModifiedFlag(false);
                d->OnCloseDocument();
            }
        }
        Flush();
    }
    // Each call takes a new number, giving menus1.dbl, menus2.dbl and so on. The counter also
    // serves as the expected length of the recent-file list, so databases of this fixture have to
    // be opened through here.
    CChFrameDB* OpenFreshDatabase(int32_t count) {
        const QString file = data + QStringLiteral("/menus%1.dbl").arg(++files);
        MakeDatabase(file, count);
        return OpenDatabase(file);
    }
    // A frame is the widget inside an MDI subwindow, so the subwindow around it has to be looked
    // up first. A frame that is not found leaves the active window as it was.
    void Activate(QWidget* frame) {
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (sub->widget() == frame)
                main->MdiArea()->setActiveSubWindow(sub);
        Flush();
    }

    // The label window showing the situation, from a page made anew.
    void ArrangeLabel(const Situation& s) {
        // Situations without a database must have none open, as the Database rule would otherwise
        // be met. Those with one reuse the current database, so two such situations in a row add
        // one recent file and not two.
        if (!s.database) {
            CloseDocuments(false);
        } else if (!CurrentDatabase()) {
            ASSERT_NE(OpenFreshDatabase(3), nullptr);
        }
        // The pointer turns null by itself when the window is destroyed, for example by the close
        // commands the test sends, and a new window is made then.
        if (!labelWindow)
            labelWindow = NewLabelWindow();
        ASSERT_TRUE(labelWindow);
        // Opening a database brings its own window to the front, and the label menu bar appears
        // only once the label window is active again.
        Activate(labelWindow);
        ASSERT_EQ(main->CurrentMenuBar(), menus::kLabelMenu);
        CLabelsDoc* doc = labelWindow->LabelView()->GetDocument();
        // Back to the pointer first, which leaves any text editing of the previous situation
        // before its frames are deleted.
        doc->SelectTool(0, 0);
        auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
        // Deletes from page 2 through the last page, leaving one page so that Delete Page is grey
        // again.
        if (doc->GetPageCount() > 1)
            doc->DeletePages(2, doc->GetPageCount());
        doc->GoToPage(1);
        pointer->DeselectAll(false);
        // Select All is unavailable on an empty page, so the deletion is skipped when there is
        // nothing to delete.
        if (pointer->CanEdit(kEditSelectAll)) {
            pointer->DoEdit(kEditSelectAll);
            pointer->DeleteSelection();
        }
        // Clearing the page is itself undoable, and that step would enable Undo in situations that
        // expect it grey.
        doc->SetUndoTool(nullptr);
        using zendrel::test::PlaceFrame;
        // One frame of each kind that the picks need is placed whatever the pick is, so the page
        // content is the same in every situation and only the selection differs. The rectangles
        // are chosen so that no two frames overlap.
        CFrame* rect = PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 150});
        CFrame* rect2 = PlaceFrame(*doc, kFrameRect, Rect{350, 120, 390, 150});
        CFrame* ellipse = PlaceFrame(*doc, kFrameEllipse, Rect{400, 120, 440, 150});
        CFrame* line = PlaceFrame(*doc, kFrameLine, Rect{300, 160, 360, 161});
        CFrame* barcode = PlaceFrame(*doc, kFrameBarcode, Rect{300, 170, 400, 200});
        CFrame* notes = PlaceFrame(*doc, kFrameNotes, Rect{300, 210, 400, 230});
        CFrame* box = PlaceFrame(*doc, kFrameText, Rect{420, 170, 500, 230});
        ASSERT_TRUE(rect && rect2 && ellipse && line && barcode && notes && box);
        // The text frame needs a story before the text tool can edit it. The story is created,
        // loaded and the frame reflowed, in this order, as each step uses what the one before it
        // made.
        const uint16_t story = doc->FrameTable()->NewStoryForFrame(box, true);
        doc->StoryTable()->LoadEntry(story, kEntryHeld);
        doc->FrameTable()->ReflowFrame(box->ident.frameId);
        doc->SetModifiedFlag(true);
        switch (s.pick) {
        case Pick::Rect: pointer->SelectFrameOrGroup(rect, false); break;
        case Pick::Line: pointer->SelectFrameOrGroup(line, false); break;
        case Pick::Barcode: pointer->SelectFrameOrGroup(barcode, false); break;
        case Pick::Notes: pointer->SelectFrameOrGroup(notes, false); break;
        case Pick::TwoRects:
            // The second call adds to the selection and does not replace it, which is how two
            // frames come to be selected together.
            pointer->SelectFrameOrGroup(rect, false);
            pointer->SelectFrameOrGroup(rect2, false);
            break;
        case Pick::Group:
            pointer->SelectFrameOrGroup(rect, false);
            // An ellipse and not the second rectangle, so that the group holds mixed kinds and the
            // BoxStyle rule has a case where it fails.
            pointer->SelectFrameOrGroup(ellipse, false);
            doc->Group();
            // Grouping can leave an undo step, which is dropped to keep Undo for the situation
            // that asks for it.
            doc->SetUndoTool(nullptr);
            break;
        case Pick::Text:
        case Pick::TextHighlight: {
            doc->SelectTool(kTextToolId, 0);
            auto* text = dynamic_cast<CTextTool*>(doc->Tool(kTextToolId));
            text->BeginEditing(box, true);
            // Real key presses to the view, so the text passes through the tool as a user's typing
            // does. It also gives Select All something to highlight in the next step.
            QTest::keyClicks(doc->View(), "Words");
            if (s.pick == Pick::TextHighlight)
                text->DoEdit(kEditSelectAll);
            // Drops the undo step of the typing, as for the group above.
            doc->SetUndoTool(nullptr);
            break;
        }
        case Pick::None: break;
        }
        if (s.extras) {
            // The numbers are kept because the frame pointers do not survive the page changes
            // below.
            const uint16_t rectId = rect->ident.frameId;
            const uint16_t rect2Id = rect2->ident.frameId;
            doc->InsertPages(1, 1, -2, 0);
            // Going to a page unloads the frames of the page left.
            doc->GoToPage(1);
            // Fetches the frames again by number, since the earlier pointers refer to frames that
            // were unloaded.
            rect = doc->FrameTable()->GetShownFrame(rectId);
            rect2 = doc->FrameTable()->GetShownFrame(rect2Id);
            ASSERT_TRUE(rect && rect2);
            // One rectangle is copied and the other deleted: the first leaves a frame on the
            // clipboard, the second an undo step. Both selections are dropped afterwards, so the
            // selection rules still see nothing selected.
            pointer->SelectFrameOrGroup(rect, false);
            pointer->DoEdit(kEditCopy);
            pointer->DeselectAll(false);
            // Deleting a frame can be undone.
            pointer->SelectFrameOrGroup(rect2, false);
            pointer->DeleteSelection();
            pointer->DeselectAll(false);
        }
        // As a click does, the selection tells the toolbars what it holds.
        if (doc->currentTool == 0) {
            pointer->PublishFrameAttributes();
            pointer->PublishTextAttributes();
        }
        Flush();
    }

    // The database window showing the situation, on a database made anew.
    void ArrangeDatabase(const Situation& s) {
        // Label windows stay open behind the database window. A fresh database each time keeps
        // deleted or added records from reaching the next situation.
        CloseDocuments(false);
        CChFrameDB* frame = OpenFreshDatabase(s.records == Records::None ? 0 : 3);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(main->CurrentMenuBar(), menus::kDatabaseMenu);
        CDBDocument* doc = Document(frame);
        // Removes a copied frame or text of an earlier situation, so field Paste is enabled only
        // where text is put there below.
        QGuiApplication::clipboard()->clear();
        // The last name field gets the focus by default, because the Cut, Copy, Paste and Select
        // All rules are about the focused field.
        FieldEdit* field = doc->FieldEditOf(FieldLastName);
        field->setFocus();
        switch (s.records) {
        case Records::FieldSelected:
            field->selectAll();
            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
            break;
        case Records::OneDeleted:
            // Deleting asks for confirmation, so the answer must be waiting before the command is
            // sent. Whatever is left in the queue is dropped afterwards, or it would answer a
            // question of the command under test.
            ui->queueAnswer(host::BoxOk);
            ASSERT_TRUE(host::SendCommand(cmd::DeleteRecord));
            ui->answers.clear();
            // The command may have moved the focus, which is therefore put back on the field.
            field->setFocus();
            break;
        // Set directly in the header of the open document; no records are sorted or changed for
        // this situation.
        case Records::BulkMail: doc->MutableHeader().bulkMailLevel = 1; break;
        case Records::NewRecord:
            ASSERT_TRUE(host::SendCommand(cmd::NewRecord));
            field->setFocus();
            break;
        case Records::LastRow: ASSERT_TRUE(host::SendCommand(cmd::LastRecord)); break;
        case Records::PictureFocused: doc->PictureWindow()->setFocus(); break;
        default: break;
        }
        Flush();
    }

    // Any ASSERT that fails in the functions called here returns from that function only, so
    // callers have to check HasFatalFailure() after this.
    void Arrange(const Situation& s) {
        switch (s.window) {
        case kLabel: ArrangeLabel(s); break;
        case kDatabase: ArrangeDatabase(s); break;
        default:
            // The window with no document is reached by closing the label window as well, which
            // also sets labelWindow to null.
            CloseDocuments(true);
            ASSERT_EQ(main->CurrentMenuBar(), menus::kMainMenu);
            break;
        }
        // The questions of making the situation are not the command's.
        ui->boxes.clear();
    }

    // Every item of the menu bar shown now with its state, as each menu
    // shows it when it opens.
    // Submenu items are keyed by their submenu's first command.
    void OpenEveryMenu(std::map<int, bool>& items, std::map<int, bool>& popups) {
        // Works through a list of menus still to visit instead of recursing. The order of visits
        // does not matter, as the results are keyed by command number.
        std::vector<QMenu*> pending = main->MenuBarPopups(main->CurrentMenuBar());
        while (!pending.empty()) {
            QMenu* menu = pending.back();
            pending.pop_back();
            // Emitting the signal updates the items without popping the menu up. It has to come
            // before the actions are read, since their states, and the entries of lists that are
            // filled on opening, are settled by it.
            emit menu->aboutToShow();
            for (QAction* a : menu->actions()) {
                // A submenu is visited later for its own commands. Its item has no command of its
                // own to be keyed by, so its state is filed under the first entry that has a
                // nonzero number; separators are passed over.
                if (a->menu()) {
                    pending.push_back(a->menu());
                    for (QAction* first : a->menu()->actions())
                        if (int id = host::CommandId(first)) {
                            popups[id] = a->isEnabled();
                            break;
                        }
                } else if (int id = host::CommandId(a)) {
                    // Actions without a command number never get here, because a number of 0 ends
                    // the condition.
                    items[id] = a->isEnabled();
                }
            }
        }
    }

    // The command as its item, button or key sends it, with every dialog
    // and question cancelled; the dialogs it ran are noted.
    bool SendCancelled(int id, std::vector<std::string>& dialogs) {
        // Rejects each dialog as soon as it is shown, so the command takes its cancel path and
        // nested loops end. The class names are kept for the caller to look through.
        SetModalScript([&dialogs](QDialog& d) {
            dialogs.push_back(d.metaObject()->className());
            d.reject();
        });
        // Queues far more answers than one command is expected to ask for, so a question that
        // follows another one is cancelled too.
        for (int i = 0; i < 20; ++i)
            ui->queueAnswer(host::BoxCancel);
        // A window that would wait for the user is a fault: it is closed
        // and named.
        QTimer guard;
        // The timer fires inside the nested event loop of a modal window or popup, which is what
        // lets it act while SendCommand below has not returned yet.
        guard.setInterval(100);
        QObject::connect(&guard, &QTimer::timeout, [&dialogs] {
            for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activePopupWidget()}) {
                if (w) {
                    // The test looks for this prefix at the start of each entry to tell a window
                    // that had to be forced shut from a dialog that was cancelled in the normal
                    // way.
                    dialogs.push_back(std::string("unscripted ") + w->metaObject()->className());
                    w->close();
                }
            }
        });
        guard.start();
        // The result says whether some handler took the command, not whether the command achieved
        // anything; with all questions cancelled it mostly does not.
        const bool handled = host::SendCommand(id);
        guard.stop();
        Flush();
        // Unused cancel answers must go before the next situation is arranged, as that queues an
        // answer of its own for deleting a record.
        ui->answers.clear();
        SetModalScript({});
        // From here on come the windows that stay open after the command returns. They do not
        // block, so neither the script nor the timer has to deal with them, and they are closed by
        // hand.
        if (CSplashWnd* splash = CurrentSplash())
            splash->Close();
        if (CDlgFindOne* w = CDlgFindOne::Window())
            w->reject();
        if (CDlgSearchAll* w = CDlgSearchAll::Window())
            w->reject();
        // The window is tested again at this point because the command just sent may have closed
        // it.
        if (CDlgFindReplace* w =
                labelWindow ? labelWindow->LabelView()->GetDocument()->FindReplaceDialog() : nullptr)
            w->close();
        Flush();
        return handled;
    }

    CMainFrame* main = nullptr;
    // Kept across situations and guarded, as commands sent by the test may destroy the window.
    QPointer<CChildFrame> labelWindow;
    // The number of databases opened so far. Callers cap it at 4, the number of recent-file items,
    // before they pass it to Holds.
    int files = 0;
    // Collected by the opener and not compared with anything in this test.
    std::vector<QString> urls;
};

// Works in two passes. The first goes through the situations, compares menus, toolbars and keys
// with the table in both directions and notes where each row first becomes enabled. The second
// goes through the rows and sends each command in the situation noted for it.
TEST_F(MenuCommandsTest, EveryCommandReachesItsWindowAndIsEnabledAsTheTableSays) {
    const std::vector<Row> table = CommandTable();
    // Returns every match instead of the first, so a command listed twice for one window is caught
    // as well as one not listed. The pointers stay valid because the table does not change.
    auto rowsOf = [&table](unsigned window, int id) {
        std::vector<const Row*> found;
        for (const Row& r : table)
            if ((r.windows & window) && id >= r.first && id <= r.last)
                found.push_back(&r);
        return found;
    };

    // Each menu item has one row; each menu row has an item.
    std::map<const Row*, int> sendIn;  // the first situation where the row is sent
    // The index is what gets stored for the second pass, hence a counted loop.
    for (size_t n = 0; n < std::size(kSituations); ++n) {
        const Situation& s = kSituations[n];
        SCOPED_TRACE(s.name);
        Arrange(s);
        // Without this the checks would run against a half-made situation and report many failures
        // that follow from one.
        if (HasFatalFailure())
            return;
        std::map<int, bool> items;
        std::map<int, bool> popups;
        OpenEveryMenu(items, popups);
        for (const auto& [id, enabled] : popups) {
            const std::vector<const Row*> rows = rowsOf(s.window, id);
            // Fatal, because the row is used on the next line and there may be none.
            ASSERT_EQ(rows.size(), 1u) << "submenu of " << id << " of the " << WindowName(s.window);
            EXPECT_EQ(enabled, Holds(rows[0]->popup, s, id, std::min(files, 4)))
                << "the submenu of " << rows[0]->text << " (" << id << ")";
        }
        for (const auto& [id, enabled] : items) {
            const std::vector<const Row*> rows = rowsOf(s.window, id);
            ASSERT_EQ(rows.size(), 1u) << "menu item " << id << " of the " << WindowName(s.window);
            EXPECT_EQ(enabled, Holds(rows[0]->enabled, s, id, std::min(files, 4)))
                << rows[0]->text << " (" << id << ")";
        }
        // The opposite direction: starting from the table finds rows whose menu item does not
        // exist, which starting from the items cannot.
        for (const Row& r : table) {
            if (!(r.windows & s.window))
                continue;
            for (int id = r.first; id <= r.last; ++id) {
                const bool expected = Holds(r.enabled, s, id, std::min(files, 4));
                if (r.place == Place::Menu) {
                    // Lists are as long as what they list.
                    if (id == r.first) {
                        // Later numbers of a run may have no item, since a font or field list can
                        // be shorter than its range. For items that do exist, the state has
                        // already been compared above.
                        EXPECT_TRUE(items.count(id)) << r.text << " (" << id << ") has no item";
                    }
                } else {
                    // Asks the command routing directly, as there is no menu item to read the
                    // state from.
                    EXPECT_EQ(host::QueryCommand(id).enabled, expected) << r.text << " (" << id << ")";
                }
                // Keeps the first situation that enables any command of the row. For the recent
                // files this is "label, a database open": none is listed before it, and opening
                // its database makes the count 1, so position 0 is expected enabled.
                if (expected && !sendIn.count(&r))
                    sendIn[&r] = int(n);
            }
        }
    }

    // Every command that is ever enabled reaches a handler of its window.
    for (const Row& r : table) {
        // Rows whose rule is never met in these situations, such as Save in the database window,
        // are left out of this pass.
        if (!sendIn.count(&r))
            continue;
        const Situation& s = kSituations[size_t(sendIn[&r])];
        SCOPED_TRACE(std::string(r.text) + " in " + s.name);
        // Arranged again for every row, since the command before it may have closed the window,
        // changed the selection or added records.
        Arrange(s);
        if (HasFatalFailure())
            return;
        // Declines the choice of a label type, so commands that ask for one end as if cancelled.
        // It is set after Arrange, which may itself need a type to make a new label window.
        ExtensionPoints().chooseLabelType = [](CLabelType&) { return false; };
        std::vector<std::string> dialogs;
        EXPECT_TRUE(SendCancelled(r.first, dialogs)) << r.text << " (" << r.first << ") reached no handler";
        // The second sending returns the toggle to where it was, so a toolbar or ruler switched
        // off here is back for the rows that follow.
        if (r.send == Send::Twice) {
            EXPECT_TRUE(SendCancelled(r.first, dialogs));
        }
        for (const std::string& d : dialogs) {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            EXPECT_EQ(d.rfind("unscripted", 0), std::string::npos) << d;
        }
        // Put back before the next row is arranged, because that may have to create the label
        // window again.
        ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
    }
}

}  // namespace menu_commands_test
