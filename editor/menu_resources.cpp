/*
 * Menus are described here as small trees of plain data and turned into Qt menus on request.
 * LoadMenuBar and LoadContextMenu pick the tree for a resource number, and Build walks it
 * recursively, giving the actions their command ids, status prompts and shortcuts. The ids are the
 * link to the rest of the program: nothing here connects an action to a handler. Shortcuts come
 * from the key names written after a tab in the item text, while ExtraAccelerators lists keys that
 * no item text shows. RecentFileActions finds the recent-file places again by their ids, so those
 * ids must agree with the ones the File menus are given.
 */
#include "editor/menu_resources.h"

#include "editor/command_ids.h"
#include "editor/zoom.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/resources.h"

#include <QAction>
#include <QMenu>

namespace menus {

namespace {

// A popup when it has items, a separator when it has neither id nor text.
struct Item {
    // Stays 0 for popups and separators, whose id Build does not read.
    int id = 0;
    // Not owned: the tree keeps just the pointer, so the text must outlive it. The string literals
    // used throughout this code do.
    const char* text = nullptr;
    // A vector of the still incomplete Item is allowed as a member since C++17. Build tells a
    // popup by this list being non-empty, so a popup left without items would be built as an
    // ordinary command with id 0.
    std::vector<Item> items;
};

// The value-initialised Item has a null text, and that null is what makes Build add a separator.
Item Sep() { return {}; }
Item Cmd(int id, const char* text) { return {id, text, {}}; }
// The list is taken by value and moved in, so a caller that passes a named vector keeps its own
// copy, while a temporary is not copied again at this step.
Item Popup(const char* text, std::vector<Item> items) { return {0, text, std::move(items)}; }

// Gives consecutive ids in list order: Series(cmd::SpellWord, {"Word", "Paragraph", "Story"})
// makes Word SpellWord, Paragraph SpellWord + 1 and Story SpellWord + 2. A text's position
// therefore decides its command, and inserting or reordering texts changes the id of those that
// follow.
std::vector<Item> Series(int firstId, std::initializer_list<const char*> texts) {
    std::vector<Item> out;
    int id = firstId;
    for (const char* t : texts)
        out.push_back(Cmd(id++, t));
    return out;
}

// The eleven percentages take firstId to firstId + 10, so 50%, the sixth, is firstId + 5.
// "Other..." follows directly at firstId + 11. A range passed in needs twelve consecutive ids; the
// text, line and fill shades each use one.
std::vector<Item> Shades(int firstId) {
    std::vector<Item> out =
        Series(firstId, {"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"});
    out.push_back(Cmd(firstId + 11, "Other..."));
    return out;
}

// Shared by the File menus of all three bars, so a label or a database can be created whichever
// kind of window is active.
Item NewPopup() {
    return Popup(
        "&New", {Cmd(cmd::NewDatabase, "Database...\tCtrl+N"), Cmd(cmd::NewLabel, "Label...\tCtrl+Shift+N")});
}

Item OpenPopup() {
    return Popup("&Open", {Cmd(cmd::OpenDatabase, "Database...\tCtrl+O"),
                           Cmd(cmd::OpenLabel, "Label...\tCtrl+Shift+O")});
}

// The recent-file places and Exit end every File menu.
void AppendFileTail(std::vector<Item>& items) {
    // While the recent-file places are hidden, this separator and the one after them stand next to
    // each other; QMenu by default shows such a run as one.
    items.push_back(Sep());
    // The four places take RecentFile1 to RecentFile1 + 3. RecentFileActions tests for the same
    // four ids, so changing the number here means changing its range too. "Recent File" is a
    // placeholder that LoadMenuBar hides at once.
    for (int i = 0; i < 4; ++i)
        items.push_back(Cmd(cmd::RecentFile1 + i, "Recent File"));
    items.push_back(Sep());
    items.push_back(Cmd(cmd::AppExit, "E&xit"));
}

// The View menu of the main and database bars. The label bar has a longer View menu of its own
// that repeats these rows, so a toolbar command added here has to be added in LabelMenu as well.
Item BarsPopup() {
    return Popup("&View",
                 {Cmd(cmd::DatabaseToolbar, "&Database Toolbar"), Cmd(cmd::LabelToolbar, "&Label Toolbar"),
                  Cmd(cmd::ToolPalette, "&Floating Tool Palette"), Cmd(cmd::StatusBar, "&Status Bar"), Sep(),
                  Cmd(cmd::ShowClipboard, "Show Clipboard")});
}

Item WindowPopup() {
    return Popup("&Window", {Cmd(cmd::WindowCascade, "&Cascade"), Cmd(cmd::WindowTile, "&Tile")});
}

Item HelpPopup() {
    return Popup("&Help", {Cmd(cmd::HelpTopics, "&Help Topics"), Sep(), Cmd(cmd::About, "&About Labels...")});
}

std::vector<Item> MainMenu() {
    // This bar has no Close, Save, Edit or Window entries; the two document bars add those.
    std::vector<Item> file = {NewPopup(), OpenPopup(), Sep(), Cmd(cmd::PrintSetup, "P&rint Setup...")};
    AppendFileTail(file);
    return {Popup("&File", file), BarsPopup(), HelpPopup()};
}

// The head of the File menu of a document window: new, open, close, save.
std::vector<Item> DocumentFileHead() {
    // Ends with a separator, so the label and database menus append their own commands directly,
    // without adding one first.
    return {NewPopup(),
            OpenPopup(),
            Cmd(cmd::FileClose, "&Close"),
            Cmd(cmd::CloseAll, "&Close All"),
            Sep(),
            Cmd(cmd::FileSave, "&Save\tCtrl+S"),
            Cmd(cmd::FileSaveAs, "Save &As..."),
            Sep()};
}

// The six sizes take offsets 0 to 5 from ViewSizes.first, for example 50% at offset 2. "Other..."
// gets its offset from kViewSizeOther instead of its place in the list. ExtraAccelerators reaches
// the same commands through the kViewSize constants, so this order and those constants must agree.
std::vector<Item> ViewSizeItems() {
    std::vector<Item> out =
        Series(cmd::ViewSizes.first, {"Fit in Window", "25%", "50%", "75%", "Actual Size 100%", "200%"});
    out.push_back(Sep());
    out.push_back(Cmd(cmd::ViewSizes.first + kViewSizeOther, "Other..."));
    return out;
}

// Builds the bar in local lists, one for each popup, and assembles them at the end. Within one bar
// a key may appear once only, counting the ExtraAccelerators keys as well: when two active actions
// share a shortcut, Qt reports it as ambiguous and triggers neither.
std::vector<Item> LabelMenu() {
    std::vector<Item> file = DocumentFileHead();
    file.insert(file.end(),
                {
                    Cmd(cmd::ImportFrameText, "Import Text...\tCtrl+M"),
                    Cmd(cmd::ImportGraphics, "Import Graphics...\tCtrl+Shift+M"),
                    Popup("Export", {Cmd(cmd::ExportText, "Database...")}),
                    Sep(),
                    Cmd(cmd::LabelSetup, "&Label Setup...\tCtrl+L"),
                    Cmd(cmd::PageSetup, "Page Setup..."),
                    Cmd(cmd::PrintSetup, "P&rint Setup..."),
                    Cmd(cmd::PrintPreview, "Print Pre&view"),
                    Popup("&Print", {Cmd(cmd::LabelFromDatabase, "Label From Database...\tCtrl+P"),
                                     Cmd(cmd::SheetOfActiveLabels, "Sheet of Active Labels..."),
                                     Cmd(cmd::ReturnAddressLabels, "Return Address Labels..."),
                                     Cmd(cmd::BulkMailLabels, "Bulk Mail Labels...")}),
                });
    AppendFileTail(file);
    std::vector<Item> edit = {
        Cmd(cmd::Undo, "&Undo\tCtrl+Z"),
        Sep(),
        Cmd(cmd::Cut, "Cu&t\tCtrl+X"),
        Cmd(cmd::Copy, "&Copy\tCtrl+C"),
        Cmd(cmd::Paste, "&Paste\tCtrl+V"),
        Cmd(cmd::Clear, "Clear"),
        Cmd(cmd::SelectAll, "Select All\tCtrl+A"),
        Sep(),
        Cmd(cmd::ReturnAddress, "Return Address Info..."),
        Cmd(cmd::CreateUserFields, "Create User Fields..."),
        Cmd(cmd::FindReplace, "Find\\Replace Text...\tCtrl+F"),
        Sep(),
        Cmd(cmd::CreateColor, "Create Color..."),
        Cmd(cmd::RulerSettings, "Ruler Settings..."),
        Cmd(cmd::GuideSettings, "Guide Settings..."),
        Cmd(cmd::Preferences, "Preferences...\tCtrl+Y"),
    };
    std::vector<Item> view = {
        Popup("View Size", ViewSizeItems()),
        Cmd(cmd::ShowRulers, "Show Rullers"),
        Cmd(cmd::ShowGuides, "Show Guides"),
        Cmd(cmd::ShowNonPrinting, "Show Nonprinting Areas"),
        Sep(),
        Cmd(cmd::InsertPage, "Insert Page..."),
        Cmd(cmd::DeletePage, "Delete Page..."),
        Cmd(cmd::GotoPage, "Goto Page..."),
        Sep(),
        Cmd(cmd::DatabaseToolbar, "&Database Toolbar"),
        Cmd(cmd::LabelToolbar, "&Label Toolbar"),
        Cmd(cmd::ToolPalette, "&Floating Tool Palette"),
        Cmd(cmd::StatusBar, "&Status Bar"),
        Sep(),
        Cmd(cmd::ShowClipboard, "Show Clipboard"),
    };
    // Place Database Field is a plain command here, with no items of its own, although the item
    // stands for a list of fields: the field names are not known when this tree is written.
    std::vector<Item> object = {
        Cmd(cmd::ObjectInfo, "Object Info...\tCtrl+I"),
        Cmd(cmd::FrameInfo, "Frame Info...\tCtrl+Shift+F"),
        Cmd(cmd::FillInfo, "Fill Info..."),
        Cmd(cmd::TextRunaround, "Text Runaround...\tCtrl+R"),
        Sep(),
        Cmd(cmd::Duplicate, "Duplicate\tCtrl+D"),
        Cmd(cmd::Delete, "Delete"),
        Sep(),
        Cmd(cmd::Group, "Group\tCtrl+G"),
        Cmd(cmd::Ungroup, "UnGroup\tCtrl+U"),
        Sep(),
        Cmd(cmd::BringToFront, "Bring to Front\tCtrl+]"),
        Cmd(cmd::SendToBack, "Send to Back\tCtrl+["),
        Cmd(cmd::ShuffleForward, "Shuffle Forward\tCtrl+\\"),
        Cmd(cmd::AlignObject, "Align Object...\tCtrl+Shift+A"),
        Sep(),
        Cmd(cmd::PlaceBarcode, "Place Barcode..."),
        Cmd(cmd::PlaceCounter, "Place Counter..."),
        Cmd(cmd::PlaceAddress, "Place QuickAddress..."),
        Cmd(cmd::PlaceFieldMenu, "Place Database Field"),
        Cmd(cmd::MakeBarcode, "Make Object a Barcode"),
    };
    // Ids follow position: 8 is Sizes.first, 12 is Sizes.first + 4 and 72 is Sizes.first + 15.
    // SizeItems holds the same list for the context menus and uses the same ids, so the two must
    // be changed together or one text would send different sizes.
    std::vector<Item> sizes = Series(cmd::Sizes.first, {"8", "9", "10", "11", "12", "14", "16", "18", "20",
                                                        "22", "24", "26", "28", "36", "48", "72"});
    sizes.push_back(Sep());
    sizes.push_back(Cmd(cmd::Larger, "Larger\tCtrl+K"));
    sizes.push_back(Cmd(cmd::Smaller, "Smaller\tCtrl+Shift+K"));
    sizes.push_back(Cmd(cmd::OtherSize, "Other..."));
    // Font, Color and Insert Database Field are plain commands without items, unlike Size or
    // Shade. In Insert Page Number the first format has an id of its own, PageNumberFirst, and the
    // other four count from PageNumbers.first, so "A, B, C, D" is PageNumbers.first + 2.
    std::vector<Item> text = {
        Cmd(cmd::FontMenu, "Font"),
        Popup("Size", sizes),
        Popup("Style", {Cmd(cmd::Plain, "Plane\tCtrl+Shift+P"), Cmd(cmd::Bold, "Bold\tCtrl+Shift+B"),
                        Cmd(cmd::Italic, "Italic\tCtrl+Shift+I"),
                        Cmd(cmd::Underline, "Underline\tCtrl+Shift+U"), Sep(), Cmd(cmd::Caps, "All Caps"),
                        Cmd(cmd::Superscript, "Superscript"), Cmd(cmd::Subscript, "Subscript")}),
        Cmd(cmd::TextColorMenu, "Color"),
        Popup("Shade", Shades(cmd::TextShades.first)),
        Sep(),
        Popup("Alignment", Series(cmd::Alignments.first, {"Left", "Center", "Right", "Justified"})),
        Cmd(cmd::Tabs, "Tabs...\tCtrl+Shift+T"),
        Popup("Line Spacing", Series(cmd::Spacings.first, {"Single", "One and a half", "Double"})),
        Sep(),
        Popup("Insert Page Number",
              {Cmd(cmd::PageNumberFirst, "1, 2, 3, 4"), Cmd(cmd::PageNumbers.first, "I, II, III, IV"),
               Cmd(cmd::PageNumbers.first + 1, "i, ii, iii, iv"),
               Cmd(cmd::PageNumbers.first + 2, "A, B, C, D"), Cmd(cmd::PageNumbers.first + 3, "a, b, c, d")}),
        Cmd(cmd::InsertFieldMenu, "Insert Database Field"),
        Sep(),
        Cmd(cmd::CharacterInfo, "Character Info...\tCtrl+Shift+H"),
        Cmd(cmd::ParagraphInfo, "Paragraph Info...\tCtrl+Shift+G"),
        Popup("Spelling", Series(cmd::SpellWord, {"Word", "Paragraph", "Story"})),
    };
    // Line and fill shades have separate id ranges, since their texts are the same and the id
    // alone tells the commands apart. The colour, pattern and line style entries are plain
    // commands without items.
    std::vector<Item> graphics = {
        Cmd(cmd::LineColorMenu, "Color"),
        Popup("Shade", Shades(cmd::LineShades.first)),
        Sep(),
        Cmd(cmd::FillColorMenu, "Fill Color"),
        Popup("Fill Shade", Shades(cmd::FillShades.first)),
        Cmd(cmd::PatternMenu, "Fill Pattern"),
        Cmd(cmd::BackgroundMenu, "Background Color"),
        Sep(),
        Popup("Line Windth", {Cmd(cmd::Width1, "1 pt"), Cmd(cmd::Width2, "2 pt"), Cmd(cmd::Width4, "4 pt"),
                              Cmd(cmd::Width8, "8 pt"), Cmd(cmd::Width12, "12 pt"), Sep(),
                              Cmd(cmd::OtherWidth, "Other Width...")}),
        Cmd(cmd::LineStyleMenu, "Line Style"),
    };
    return {
        Popup("&File", file), Popup("&Edit", edit),         Popup("&View", view), Popup("&Object", object),
        Popup("&Text", text), Popup("&Graphics", graphics), WindowPopup(),        HelpPopup()};
}

// Some keys mean something else here than in the label bar: Ctrl+D duplicates a record instead of
// an object, and Ctrl+U opens a query instead of ungrouping. ExportText is in both bars under
// different wording, so what it exports cannot be told from the id alone.
std::vector<Item> DatabaseMenu() {
    std::vector<Item> file = DocumentFileHead();
    file.insert(file.end(), {
                                Popup("Import Database", {Cmd(cmd::ImportText, "Database (Plane text)..."),
                                                          Cmd(cmd::ImportVCard, "Database (vCard file)..."),
                                                          Cmd(cmd::ImportLdif, "Database (LDIF file)...")}),
                                Popup("Export", {Cmd(cmd::ExportText, "Database (Plane text)..."),
                                                 Cmd(cmd::ExportVCard, "Database (vCard file)..."),
                                                 Cmd(cmd::ExportLdif, "Database (LDIF file)..."), Sep(),
                                                 Cmd(cmd::ReportFile, "Database Report..."),
                                                 Cmd(cmd::BulkMailFile, "Bulk Mail Records...")}),
                                Cmd(cmd::Merge, "Merge Database"),
                                Cmd(cmd::Split, "Split Database"),
                                Sep(),
                                Cmd(cmd::PrintSetup, "P&rint Setup..."),
                                Popup("&Print", {Cmd(cmd::QuickReport, "Quick Database Report...\tCtrl+P")}),
                            });
    AppendFileTail(file);
    std::vector<Item> edit = {
        Cmd(cmd::Undo, "&Undo\tCtrl+Z"),
        Sep(),
        Cmd(cmd::Cut, "Cu&t\tCtrl+X"),
        Cmd(cmd::Copy, "&Copy\tCtrl+C"),
        Cmd(cmd::Paste, "&Paste\tCtrl+V"),
        Cmd(cmd::Clear, "Clear"),
        Cmd(cmd::SelectAll, "Select All\tCtrl+A"),
        Sep(),
        Cmd(cmd::ImportGraphics, "Import Graphics...\tCtrl+Shift+M"),
        Sep(),
        Cmd(cmd::ReturnAddress, "Return Address Info..."),
        Cmd(cmd::CreateUserCategories, "Create User Categories..."),
        Cmd(cmd::CreateUserFields, "Create User Fields..."),
        Cmd(cmd::DataEntryOptions, "Data Entry Options..."),
        Cmd(cmd::Preferences, "Preferences...\tCtrl+Y"),
    };
    // The Enter and Shift+Enter shown for updating and adding a record are display text only:
    // ShortcutOfText gives no shortcut for them, so these actions do not claim the keys.
    std::vector<Item> database = {
        Cmd(cmd::NewRecord, "New Record\tShift+Enter"),
        Cmd(cmd::UpdateRecord, "Update Record\tEnter"),
        Cmd(cmd::AddAsNewRecord, "Add As New Record\tCtrl+Shift+A"),
        Cmd(cmd::DuplicateRecord, "Duplicate Record\tCtrl+D"),
        Cmd(cmd::DeleteRecord, "Delete Record\tCtrl+Shift+D"),
        Cmd(cmd::ClearAllFields, "Clear All Fields"),
        Cmd(cmd::DeleteDuplicates, "Delete All Duplicate Records"),
        Cmd(cmd::DeleteAllRecords, "Delete All Records"),
        Sep(),
        Cmd(cmd::FastFill, "Fast Fill\tCtrl+Shift+F"),
        Sep(),
        Cmd(cmd::FindOne, "Find One...\tCtrl+F"),
        Cmd(cmd::FindAll, "Find All..."),
        Cmd(cmd::SearchAll, "Search All Fields"),
        Cmd(cmd::Query, "Query...\tCtrl+U"),
        Cmd(cmd::ShowAllRecords, "Show All Records\tCtrl+R"),
        Sep(),
        Cmd(cmd::ViewCategories, "Select Categories to View...\tCtrl+T"),
        Cmd(cmd::SetCategories, "Set Categories..."),
        Cmd(cmd::ResetCategories, "Reset Categories..."),
        Cmd(cmd::InverseCategories, "Inverse Categories..."),
        Sep(),
        Cmd(cmd::Sort, "Sort..."),
        Cmd(cmd::BrowseFieldMenu, "Browse Field"),
        Cmd(cmd::FieldsOperations, "Fields Operations..."),
    };
    return {Popup("&File", file), Popup("&Edit", edit), Popup("&Database", database),
            BarsPopup(),          WindowPopup(),        HelpPopup()};
}

// The view's context menus: the label menu's commands that act on what is
// selected (530-535) or on the text being edited (536).
std::vector<Item> FrameEditItems() {
    // CodedFrameMenu and the simple objects menu append their own groups to this list, each
    // starting with a separator, so the list itself ends with a command.
    return {Cmd(cmd::Cut, "Cu&t\tCtrl+X"),
            Cmd(cmd::Copy, "&Copy\tCtrl+C"),
            Cmd(cmd::Paste, "&Paste\tCtrl+V"),
            Cmd(cmd::Delete, "Delete"),
            Sep(),
            Cmd(cmd::ObjectInfo, "Object Info...\tCtrl+I"),
            Cmd(cmd::FrameInfo, "Frame Info...\tCtrl+Shift+F"),
            Cmd(cmd::FillInfo, "Fill Info..."),
            Cmd(cmd::TextRunaround, "Text Runaround...\tCtrl+R"),
            Sep(),
            Cmd(cmd::Duplicate, "Duplicate\tCtrl+D"),
            Cmd(cmd::BringToFront, "Bring to Front\tCtrl+]"),
            Cmd(cmd::SendToBack, "Send to Back\tCtrl+["),
            Cmd(cmd::ShuffleForward, "Shuffle Forward\tCtrl+\\"),
            Sep(),
            Cmd(cmd::Group, "Group\tCtrl+G"),
            Cmd(cmd::Ungroup, "UnGroup\tCtrl+U")};
}

// The context menus' counterpart of the size list in LabelMenu, with the same texts in the same
// order, so that both send the same id for a size.
std::vector<Item> SizeItems() {
    std::vector<Item> sizes = Series(cmd::Sizes.first, {"8", "9", "10", "11", "12", "14", "16", "18", "20",
                                                        "22", "24", "26", "28", "36", "48", "72"});
    sizes.push_back(Sep());
    sizes.push_back(Cmd(cmd::Larger, "Larger\tCtrl+K"));
    sizes.push_back(Cmd(cmd::Smaller, "Smaller\tCtrl+Shift+K"));
    sizes.push_back(Cmd(cmd::OtherSize, "Other..."));
    return sizes;
}

Item StylePopup() {
    return Popup("Style", {Cmd(cmd::Plain, "Plane\tCtrl+Shift+P"), Cmd(cmd::Bold, "Bold\tCtrl+Shift+B"),
                           Cmd(cmd::Italic, "Italic\tCtrl+Shift+I"),
                           Cmd(cmd::Underline, "Underline\tCtrl+Shift+U"), Sep(), Cmd(cmd::Caps, "All Caps"),
                           Cmd(cmd::Superscript, "Superscript"), Cmd(cmd::Subscript, "Subscript")});
}

// Counters, fields, address blocks and barcodes carry text of one size and style.
std::vector<Item> CodedFrameMenu() {
    // Uses the text shade range, not the line or fill shades that simple objects get.
    std::vector<Item> items = FrameEditItems();
    items.insert(items.end(), {Sep(), Popup("Size", SizeItems()), StylePopup(),
                               Popup("Shade", Shades(cmd::TextShades.first)), Sep(),
                               Cmd(cmd::MakeBarcode, "Make Object a Barcode")});
    return items;
}

// Returns an empty list for a number it does not know; LoadContextMenu takes that as "no such
// menu" and returns null. A new context menu needs a case here and one in ContextMenuTitle.
std::vector<Item> ContextMenuItems(int resource) {
    switch (resource) {
    case kCounterMenu:
    case kFieldMenu:
    case kAddressMenu:
    case kBarcodeMenu: return CodedFrameMenu();
    // The shade and width entries carry the ids of the label bar's Graphics menu, so a choice made
    // here is the same command as one made there.
    case kSimpleObjectsMenu: {
        std::vector<Item> items = FrameEditItems();
        items.insert(items.end(), {Sep(), Popup("Shade", Shades(cmd::LineShades.first)),
                                   Popup("Fill Shade", Shades(cmd::FillShades.first)),
                                   Popup("Line Windth", {Cmd(cmd::Width1, "1 pt"), Cmd(cmd::Width2, "2 pt"),
                                                         Cmd(cmd::Width4, "4 pt"), Cmd(cmd::Width8, "8 pt"),
                                                         Cmd(cmd::Width12, "12 pt"), Sep(),
                                                         Cmd(cmd::OtherWidth, "Other Width...")})});
        return items;
    }
    case kEmptySelectionMenu:
        return {Cmd(cmd::Paste, "&Paste\tCtrl+V"),
                Cmd(cmd::SelectAll, "Select All\tCtrl+A"),
                Sep(),
                Cmd(cmd::ImportGraphics, "Import Graphics...\tCtrl+Shift+M"),
                Sep(),
                Cmd(cmd::ShowGuides, "Show Guides"),
                Cmd(cmd::ShowNonPrinting, "Show Nonprinting Areas")};
    case kTextMenu:
        // Font is again a plain command without items, while Size, Style, Alignment and the others
        // are complete popups.
        return {Cmd(cmd::Cut, "Cu&t\tCtrl+X"),
                Cmd(cmd::Copy, "&Copy\tCtrl+C"),
                Cmd(cmd::Paste, "&Paste\tCtrl+V"),
                Cmd(cmd::SelectAll, "Select All\tCtrl+A"),
                Sep(),
                Cmd(cmd::FontMenu, "Font"),
                Popup("Size", SizeItems()),
                StylePopup(),
                Popup("Alignment", Series(cmd::Alignments.first, {"Left", "Center", "Right", "Justified"})),
                Popup("Line Spacing", Series(cmd::Spacings.first, {"Single", "One and a half", "Double"})),
                Sep(),
                Cmd(cmd::FindReplace, "Find\\Replace Text...\tCtrl+F"),
                Popup("Spelling", Series(cmd::SpellWord, {"Word", "Paragraph", "Story"}))};
    default: return {};
    }
}

// Becomes the QMenu's title, which is not drawn when the menu is opened on its own as a context
// menu.
const char* ContextMenuTitle(int resource) {
    switch (resource) {
    case kCounterMenu: return "__Counter__";
    case kFieldMenu: return "__DB Field__";
    case kAddressMenu: return "__Quick Adress__";
    case kBarcodeMenu: return "__Barcode__";
    case kSimpleObjectsMenu: return "__Simple Objects__";
    case kEmptySelectionMenu: return "__Empty Selection__";
    case kTextMenu: return "__Text__";
    default: return "";
    }
}

// Makes the menu for one popup and calls itself for nested ones. The caller's parent owns the
// result, and the menu owns its submenus and actions, so deleting the top menu frees the whole
// tree.
QMenu* Build(const Item& popup, QWidget* parent) {
    auto* menu = new QMenu(host::FromCp1252(popup.text), parent);
    for (const Item& item : popup.items) {
        // The order of the tests matters: a popup also has a text and would pass for a command if
        // its items were not checked first.
        if (!item.items.empty()) {
            // The new menu is given as the parent because addMenu does not take ownership of a
            // submenu.
            menu->addMenu(Build(item, menu));
        } else if (!item.text) {
            menu->addSeparator();
        } else {
            const QString text = host::FromCp1252(item.text);
            // The text keeps its tab and key name, which QMenu draws in the shortcut column. The
            // key thus stays visible even where no shortcut is set or it is cleared later.
            QAction* action = menu->addAction(text);
            // The id stored on the action is what RecentFileActions later reads back with
            // CommandId.
            host::SetCommandId(action, item.id);
            // The string table's prompt of a command shows while it is pointed at.
            if (const std::string* prompt = host::FindResString(item.id))
                action->setStatusTip(host::FromCp1252(*prompt).section('\n', 0, 0));
            // Empty when the text names no key or names Enter; the action is then left without a
            // shortcut.
            const QKeySequence keys = ShortcutOfText(text);
            if (!keys.isEmpty())
                action->setShortcut(keys);
        }
    }
    return menu;
}

}  // namespace

// Returns the top-level popups from left to right, each a child of parent, and does not put them
// into a menu bar itself. An unknown number gives an empty vector.
std::vector<QMenu*> LoadMenuBar(int resource, QWidget* parent) {
    std::vector<Item> popups;
    switch (resource) {
    case kMainMenu: popups = MainMenu(); break;
    case kLabelMenu: popups = LabelMenu(); break;
    case kDatabaseMenu: popups = DatabaseMenu(); break;
    default: return {};
    }
    std::vector<QMenu*> out;
    for (const Item& p : popups)
        out.push_back(Build(p, parent));
    // The recent-file places start hidden, so the placeholder text is not seen. All popups are
    // searched, but only the File menu holds those ids.
    for (QMenu* m : out) {
        for (QAction* a : RecentFileActions(m))
            a->setVisible(false);
    }
    return out;
}

// Returns null for an unknown resource. Otherwise the menu belongs to parent, and since each call
// builds a new one, a caller that opens menus repeatedly must delete them or they collect until
// parent goes.
QMenu* LoadContextMenu(int resource, QWidget* parent) {
    std::vector<Item> items = ContextMenuItems(resource);
    if (items.empty())
        return nullptr;
    QMenu* menu = Build(Popup(ContextMenuTitle(resource), std::move(items)), parent);
    // The label menu's keys already send these commands.
    std::vector<QMenu*> pending{menu};
    // Walks the submenus with a work list instead of recursion. Clearing the top level alone would
    // miss keys such as Ctrl+K in Size and Ctrl+Shift+B in Style, which would then clash with the
    // same keys in the label bar.
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        for (QAction* a : m->actions()) {
            a->setShortcut(QKeySequence());
            if (a->menu())
                pending.push_back(a->menu());
        }
    }
    return menu;
}

// Takes what follows the first tab: "Undo\tCtrl+Z" gives Ctrl+Z, and a text without a tab gives an
// empty sequence.
QKeySequence ShortcutOfText(const QString& text) {
    const qsizetype tab = text.indexOf('\t');
    if (tab < 0)
        return {};
    const QString keys = text.mid(tab + 1);
    // Tests the end of the name, so Shift+Enter is left out as well as Enter. Both remain ordinary
    // key presses that no menu action claims.
    if (keys.endsWith(QLatin1String("Enter")))
        return {};
    // PortableText reads the English key names used in the item texts whatever language the user's
    // system is set to.
    return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

// Keys that cannot come from ShortcutOfText because no item text names them. Some repeat a menu
// command, such as Ctrl+1 for "Actual Size 100%"; others, such as F3 for FindNext, have no menu
// item in this code. The main bar and unknown numbers have none.
std::vector<Accelerator> ExtraAccelerators(int resource) {
    using K = QKeySequence;
    switch (resource) {
    case kLabelMenu:
        return {{K(Qt::CTRL | Qt::Key_0), cmd::ViewSizes.first + kViewSizeFit},
                {K(Qt::CTRL | Qt::Key_1), cmd::ViewSizes.first + kViewSize100},
                {K(Qt::CTRL | Qt::Key_2), cmd::ViewSizes.first + kViewSize200},
                {K(Qt::CTRL | Qt::Key_5), cmd::ViewSizes.first + kViewSize50},
                {K(Qt::CTRL | Qt::Key_7), cmd::ViewSizes.first + kViewSize75},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_L), cmd::AlignLeft},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_C), cmd::AlignCenter},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_R), cmd::AlignRight},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_J), cmd::AlignJustified}};
    case kDatabaseMenu:
        return {{K(Qt::Key_F3), cmd::FindNext}, {K(Qt::SHIFT | Qt::Key_F3), cmd::FindPrevious}};
    default: return {};
    }
}

// Accepts null and then returns an empty vector. Only the menu's own actions are examined, not its
// submenus, which is enough because AppendFileTail puts the places directly in the File menu. They
// come back in menu order, so index 0 is RecentFile1.
std::vector<QAction*> RecentFileActions(QMenu* fileMenu) {
    std::vector<QAction*> out;
    if (!fileMenu)
        return out;
    for (QAction* a : fileMenu->actions()) {
        const int id = host::CommandId(a);
        if (id >= cmd::RecentFile1 && id < cmd::RecentFile1 + 4)
            out.push_back(a);
    }
    return out;
}

}  // namespace menus
