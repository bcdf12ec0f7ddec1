#include "editor/menu_resources.h"

#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/resources.h"

#include <QAction>
#include <QMenu>

namespace menus {

namespace {

// A popup when it has items, a separator when it has neither id nor text.
struct Item {
    int id = 0;
    const char* text = nullptr;
    std::vector<Item> items;
};

Item Sep() { return {}; }
Item Cmd(int id, const char* text) { return {id, text, {}}; }
Item Popup(const char* text, std::vector<Item> items) { return {0, text, std::move(items)}; }

std::vector<Item> Series(int firstId, std::initializer_list<const char*> texts) {
    std::vector<Item> out;
    int id = firstId;
    for (const char* t : texts)
        out.push_back(Cmd(id++, t));
    return out;
}

std::vector<Item> Shades(int firstId) {
    std::vector<Item> out = Series(firstId, {"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"});
    out.push_back(Cmd(firstId + 11, "Other..."));
    return out;
}

Item NewPopup() { return Popup("&New", {Cmd(cmd::NewDatabase, "Database...\tCtrl+N"), Cmd(cmd::NewLabel, "Label...\tCtrl+Shift+N")}); }

Item OpenPopup() {
    return Popup("&Open", {Cmd(cmd::OpenDatabase, "Database...\tCtrl+O"), Cmd(cmd::OpenLabel, "Label...\tCtrl+Shift+O")});
}

// The recent-file places and Exit end every File menu.
void AppendFileTail(std::vector<Item>& items) {
    items.push_back(Sep());
    for (int i = 0; i < 4; ++i)
        items.push_back(Cmd(cmd::RecentFile1 + i, "Recent File"));
    items.push_back(Sep());
    items.push_back(Cmd(cmd::AppExit, "E&xit"));
}

Item BarsPopup() {
    return Popup("&View", {Cmd(cmd::DatabaseToolbar, "&Database Toolbar"), Cmd(cmd::LabelToolbar, "&Label Toolbar"),
                           Cmd(cmd::ToolPalette, "&Floating Tool Palette"), Cmd(cmd::StatusBar, "&Status Bar"), Sep(),
                           Cmd(cmd::ShowClipboard, "Show Clipboard")});
}

Item WindowPopup() {
    return Popup("&Window", {Cmd(cmd::WindowCascade, "&Cascade"), Cmd(cmd::WindowTile, "&Tile")});
}

Item HelpPopup() { return Popup("&Help", {Cmd(cmd::HelpTopics, "&Help Topics"), Sep(), Cmd(cmd::About, "&About Labels...")}); }

std::vector<Item> MainMenu() {
    std::vector<Item> file = {NewPopup(), OpenPopup(), Sep(), Cmd(cmd::PrintSetup, "P&rint Setup...")};
    AppendFileTail(file);
    return {Popup("&File", file), BarsPopup(), HelpPopup()};
}

// The head of the File menu of a document window: new, open, close, save.
std::vector<Item> DocumentFileHead() {
    return {NewPopup(),
            OpenPopup(),
            Cmd(cmd::FileClose, "&Close"),
            Cmd(cmd::CloseAll, "&Close All"),
            Sep(),
            Cmd(cmd::FileSave, "&Save\tCtrl+S"),
            Cmd(cmd::FileSaveAs, "Save &As..."),
            Sep()};
}

std::vector<Item> LabelMenu() {
    std::vector<Item> file = DocumentFileHead();
    file.insert(file.end(), {
        Cmd(32833, "Import Text...\tCtrl+M"),
        Cmd(32834, "Import Graphics...\tCtrl+Shift+M"),
        Popup("Export", {Cmd(32830, "Database...")}),
        Sep(),
        Cmd(32835, "&Label Setup...\tCtrl+L"),
        Cmd(cmd::PageSetup, "Page Setup..."),
        Cmd(cmd::PrintSetup, "P&rint Setup..."),
        Cmd(33441, "Print Pre&view"),
        Popup("&Print", {Cmd(32837, "Label From Database...\tCtrl+P"), Cmd(32838, "Sheet of Active Labels..."),
                         Cmd(33391, "Return Address Labels..."), Cmd(32839, "Bulk Mail Labels...")}),
    });
    AppendFileTail(file);
    std::vector<Item> edit = {
        Cmd(57643, "&Undo\tCtrl+Z"),
        Sep(),
        Cmd(57635, "Cu&t\tCtrl+X"),
        Cmd(57634, "&Copy\tCtrl+C"),
        Cmd(57637, "&Paste\tCtrl+V"),
        Cmd(57632, "Clear"),
        Cmd(32842, "Select All\tCtrl+A"),
        Sep(),
        Cmd(32846, "Return Address Info..."),
        Cmd(cmd::CreateUserFields, "Create User Fields..."),
        Cmd(57636, "Find\\Replace Text...\tCtrl+F"),
        Sep(),
        Cmd(32952, "Create Color..."),
        Cmd(32953, "Ruler Settings..."),
        Cmd(32954, "Guide Settings..."),
        Cmd(32955, "Preferences...\tCtrl+Y"),
    };
    std::vector<Item> view = {
        Popup("View Size", {Cmd(32848, "Fit in Window"), Cmd(32849, "25%"), Cmd(32850, "50%"), Cmd(32851, "75%"),
                            Cmd(32852, "Actual Size 100%"), Cmd(32853, "200%"), Sep(), Cmd(32854, "Other...")}),
        Cmd(cmd::ShowRulers, "Show Rullers"),
        Cmd(32856, "Show Guides"),
        Cmd(32857, "Show Nonprinting Areas"),
        Sep(),
        Cmd(32858, "Insert Page..."),
        Cmd(32859, "Delete Page..."),
        Cmd(32860, "Goto Page..."),
        Sep(),
        Cmd(cmd::DatabaseToolbar, "&Database Toolbar"),
        Cmd(cmd::LabelToolbar, "&Label Toolbar"),
        Cmd(cmd::ToolPalette, "&Floating Tool Palette"),
        Cmd(cmd::StatusBar, "&Status Bar"),
        Sep(),
        Cmd(cmd::ShowClipboard, "Show Clipboard"),
    };
    std::vector<Item> object = {
        Cmd(32881, "Object Info...\tCtrl+I"),
        Cmd(32882, "Frame Info...\tCtrl+Shift+F"),
        Cmd(32883, "Fill Info..."),
        Cmd(32884, "Text Runaround...\tCtrl+R"),
        Sep(),
        Cmd(32885, "Duplicate\tCtrl+D"),
        Cmd(32886, "Delete"),
        Sep(),
        Cmd(32887, "Group\tCtrl+G"),
        Cmd(32888, "UnGroup\tCtrl+U"),
        Sep(),
        Cmd(32889, "Bring to Front\tCtrl+]"),
        Cmd(32890, "Send to Back\tCtrl+["),
        Cmd(32891, "Shuffle Forward\tCtrl+\\"),
        Cmd(32892, "Align Object...\tCtrl+Shift+A"),
        Sep(),
        Cmd(32893, "Place Barcode..."),
        Cmd(32894, "Place Counter..."),
        Cmd(32895, "Place QuickAddress..."),
        Cmd(33141, "Place Database Field"),
        Cmd(32896, "Make Object a Barcode"),
    };
    std::vector<Item> sizes = Series(33443, {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
    sizes.push_back(Sep());
    sizes.push_back(Cmd(33459, "Larger\tCtrl+K"));
    sizes.push_back(Cmd(33460, "Smaller\tCtrl+Shift+K"));
    sizes.push_back(Cmd(33461, "Other..."));
    std::vector<Item> text = {
        Cmd(33442, "Font"),
        Popup("Size", sizes),
        Popup("Style", {Cmd(33462, "Plane\tCtrl+Shift+P"), Cmd(33463, "Bold\tCtrl+Shift+B"),
                        Cmd(33464, "Italic\tCtrl+Shift+I"), Cmd(33465, "Underline\tCtrl+Shift+U"), Sep(),
                        Cmd(33466, "All Caps"), Cmd(33467, "Superscript"), Cmd(33468, "Subscript")}),
        Cmd(33088, "Color"),
        Popup("Shade", Shades(32906)),
        Sep(),
        Popup("Alignment", Series(33434, {"Left", "Center", "Right", "Justified"})),
        Cmd(32921, "Tabs...\tCtrl+Shift+T"),
        Popup("Line Spacing", Series(32923, {"Single", "One and a half", "Double"})),
        Sep(),
        Popup("Insert Page Number", {Cmd(33306, "1, 2, 3, 4"), Cmd(33308, "I, II, III, IV"), Cmd(33309, "i, ii, iii, iv"),
                                     Cmd(33310, "A, B, C, D"), Cmd(33311, "a, b, c, d")}),
        Cmd(33143, "Insert Database Field"),
        Sep(),
        Cmd(32928, "Character Info...\tCtrl+Shift+H"),
        Cmd(32929, "Paragraph Info...\tCtrl+Shift+G"),
        Popup("Spelling", Series(32930, {"Word", "Paragraph", "Story"})),
    };
    std::vector<Item> graphics = {
        Cmd(33404, "Color"),
        Popup("Shade", Shades(33421)),
        Sep(),
        Cmd(33138, "Fill Color"),
        Popup("Fill Shade", Shades(32933)),
        Cmd(33216, "Fill Pattern"),
        Cmd(33121, "Background Color"),
        Sep(),
        Popup("Line Windth", {Cmd(32945, "1 pt"), Cmd(32946, "2 pt"), Cmd(32948, "4 pt"), Cmd(32949, "8 pt"),
                              Cmd(32950, "12 pt"), Sep(), Cmd(32951, "Other Width...")}),
        Cmd(33217, "Line Style"),
    };
    return {Popup("&File", file),     Popup("&Edit", edit),         Popup("&View", view), Popup("&Object", object),
            Popup("&Text", text),     Popup("&Graphics", graphics), WindowPopup(),        HelpPopup()};
}

std::vector<Item> DatabaseMenu() {
    std::vector<Item> file = DocumentFileHead();
    file.insert(file.end(), {
        Popup("Import Database", {Cmd(32829, "Database (Plane text)..."), Cmd(554, "Database (vCard file)..."),
                                  Cmd(34027, "Database (LDIF file)...")}),
        Popup("Export", {Cmd(32830, "Database (Plane text)..."), Cmd(556, "Database (vCard file)..."),
                         Cmd(34028, "Database (LDIF file)..."), Sep(), Cmd(32840, "Database Report..."),
                         Cmd(32841, "Bulk Mail Records...")}),
        Cmd(32831, "Merge Database"),
        Cmd(32832, "Split Database"),
        Sep(),
        Cmd(cmd::PrintSetup, "P&rint Setup..."),
        Popup("&Print", {Cmd(33478, "Quick Database Report...\tCtrl+P")}),
    });
    AppendFileTail(file);
    std::vector<Item> edit = {
        Cmd(57643, "&Undo\tCtrl+Z"),
        Sep(),
        Cmd(57635, "Cu&t\tCtrl+X"),
        Cmd(57634, "&Copy\tCtrl+C"),
        Cmd(57637, "&Paste\tCtrl+V"),
        Cmd(57632, "Clear"),
        Cmd(32842, "Select All\tCtrl+A"),
        Sep(),
        Cmd(32834, "Import Graphics...\tCtrl+Shift+M"),
        Sep(),
        Cmd(32846, "Return Address Info..."),
        Cmd(32843, "Create User Categories..."),
        Cmd(cmd::CreateUserFields, "Create User Fields..."),
        Cmd(32845, "Data Entry Options..."),
        Cmd(32955, "Preferences...\tCtrl+Y"),
    };
    std::vector<Item> database = {
        Cmd(32968, "New Record\tShift+Enter"),
        Cmd(32866, "Update Record\tEnter"),
        Cmd(32865, "Add As New Record\tCtrl+Shift+A"),
        Cmd(32868, "Duplicate Record\tCtrl+D"),
        Cmd(32867, "Delete Record\tCtrl+Shift+D"),
        Cmd(32869, "Clear All Fields"),
        Cmd(32970, "Delete All Duplicate Records"),
        Cmd(36006, "Delete All Records"),
        Sep(),
        Cmd(32880, "Fast Fill\tCtrl+Shift+F"),
        Sep(),
        Cmd(32874, "Find One...\tCtrl+F"),
        Cmd(32875, "Find All..."),
        Cmd(32876, "Search All Fields"),
        Cmd(32877, "Query...\tCtrl+U"),
        Cmd(32878, "Show All Records\tCtrl+R"),
        Sep(),
        Cmd(32870, "Select Categories to View...\tCtrl+T"),
        Cmd(32960, "Set Categories..."),
        Cmd(32961, "Reset Categories..."),
        Cmd(32962, "Inverse Categories..."),
        Sep(),
        Cmd(32808, "Sort..."),
        Cmd(32805, "Browse Field"),
        Cmd(36020, "Fields Operations..."),
    };
    return {Popup("&File", file), Popup("&Edit", edit), Popup("&Database", database), BarsPopup(), WindowPopup(),
            HelpPopup()};
}

// The view's context menus: the label menu's commands that act on what is
// selected (530-535) or on the text being edited (536).
std::vector<Item> FrameEditItems() {
    return {Cmd(57635, "Cu&t\tCtrl+X"), Cmd(57634, "&Copy\tCtrl+C"), Cmd(57637, "&Paste\tCtrl+V"),
            Cmd(32886, "Delete"), Sep(),
            Cmd(32881, "Object Info...\tCtrl+I"), Cmd(32882, "Frame Info...\tCtrl+Shift+F"),
            Cmd(32883, "Fill Info..."), Cmd(32884, "Text Runaround...\tCtrl+R"), Sep(),
            Cmd(32885, "Duplicate\tCtrl+D"), Cmd(32889, "Bring to Front\tCtrl+]"),
            Cmd(32890, "Send to Back\tCtrl+["), Cmd(32891, "Shuffle Forward\tCtrl+\\"), Sep(),
            Cmd(32887, "Group\tCtrl+G"), Cmd(32888, "UnGroup\tCtrl+U")};
}

std::vector<Item> SizeItems() {
    std::vector<Item> sizes = Series(33443, {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"});
    sizes.push_back(Sep());
    sizes.push_back(Cmd(33459, "Larger\tCtrl+K"));
    sizes.push_back(Cmd(33460, "Smaller\tCtrl+Shift+K"));
    sizes.push_back(Cmd(33461, "Other..."));
    return sizes;
}

Item StylePopup() {
    return Popup("Style", {Cmd(33462, "Plane\tCtrl+Shift+P"), Cmd(33463, "Bold\tCtrl+Shift+B"),
                           Cmd(33464, "Italic\tCtrl+Shift+I"), Cmd(33465, "Underline\tCtrl+Shift+U"), Sep(),
                           Cmd(33466, "All Caps"), Cmd(33467, "Superscript"), Cmd(33468, "Subscript")});
}

// Counters, fields, address blocks and barcodes carry text of one size and style.
std::vector<Item> CodedFrameMenu() {
    std::vector<Item> items = FrameEditItems();
    items.insert(items.end(), {Sep(), Popup("Size", SizeItems()), StylePopup(), Popup("Shade", Shades(32906)), Sep(),
                               Cmd(32896, "Make Object a Barcode")});
    return items;
}

std::vector<Item> ContextMenuItems(int resource) {
    switch (resource) {
    case kCounterMenu:
    case kFieldMenu:
    case kAddressMenu:
    case kBarcodeMenu: return CodedFrameMenu();
    case kSimpleObjectsMenu: {
        std::vector<Item> items = FrameEditItems();
        items.insert(items.end(), {Sep(), Popup("Shade", Shades(33421)), Popup("Fill Shade", Shades(32933)),
                                   Popup("Line Windth", {Cmd(32945, "1 pt"), Cmd(32946, "2 pt"), Cmd(32948, "4 pt"),
                                                         Cmd(32949, "8 pt"), Cmd(32950, "12 pt"), Sep(),
                                                         Cmd(32951, "Other Width...")})});
        return items;
    }
    case kEmptySelectionMenu:
        return {Cmd(57637, "&Paste\tCtrl+V"), Cmd(32842, "Select All\tCtrl+A"), Sep(),
                Cmd(32834, "Import Graphics...\tCtrl+Shift+M"), Sep(), Cmd(32856, "Show Guides"),
                Cmd(32857, "Show Nonprinting Areas")};
    case kTextMenu:
        return {Cmd(57635, "Cu&t\tCtrl+X"),
                Cmd(57634, "&Copy\tCtrl+C"),
                Cmd(57637, "&Paste\tCtrl+V"),
                Cmd(32842, "Select All\tCtrl+A"),
                Sep(),
                Cmd(33442, "Font"),
                Popup("Size", SizeItems()),
                StylePopup(),
                Popup("Alignment", Series(33434, {"Left", "Center", "Right", "Justified"})),
                Popup("Line Spacing", Series(32923, {"Single", "One and a half", "Double"})),
                Sep(),
                Cmd(57636, "Find\\Replace Text...\tCtrl+F"),
                Popup("Spelling", Series(32930, {"Word", "Paragraph", "Story"}))};
    default: return {};
    }
}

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

QMenu* Build(const Item& popup, QWidget* parent) {
    auto* menu = new QMenu(host::FromCp1252(popup.text), parent);
    for (const Item& item : popup.items) {
        if (!item.items.empty()) {
            menu->addMenu(Build(item, menu));
        } else if (!item.text) {
            menu->addSeparator();
        } else {
            const QString text = host::FromCp1252(item.text);
            QAction* action = menu->addAction(text);
            host::SetCommandId(action, item.id);
            // The string table's prompt of a command shows while it is pointed at.
            if (const std::string* prompt = host::FindResString(item.id))
                action->setStatusTip(host::FromCp1252(*prompt).section('\n', 0, 0));
            const QKeySequence keys = ShortcutOfText(text);
            if (!keys.isEmpty())
                action->setShortcut(keys);
        }
    }
    return menu;
}

}  // namespace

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
    for (QMenu* m : out) {
        for (QAction* a : RecentFileActions(m))
            a->setVisible(false);
    }
    return out;
}

QMenu* LoadContextMenu(int resource, QWidget* parent) {
    std::vector<Item> items = ContextMenuItems(resource);
    if (items.empty())
        return nullptr;
    QMenu* menu = Build(Popup(ContextMenuTitle(resource), std::move(items)), parent);
    // The label menu's keys already send these commands.
    std::vector<QMenu*> pending{menu};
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

QKeySequence ShortcutOfText(const QString& text) {
    const qsizetype tab = text.indexOf('\t');
    if (tab < 0)
        return {};
    const QString keys = text.mid(tab + 1);
    if (keys.endsWith(QLatin1String("Enter")))
        return {};
    return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

std::vector<Accelerator> ExtraAccelerators(int resource) {
    using K = QKeySequence;
    switch (resource) {
    case kLabelMenu:
        return {{K(Qt::CTRL | Qt::Key_0), 32848},
                {K(Qt::CTRL | Qt::Key_1), 32852},
                {K(Qt::CTRL | Qt::Key_2), 32853},
                {K(Qt::CTRL | Qt::Key_5), 32850},
                {K(Qt::CTRL | Qt::Key_7), 32851},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_L), 33434},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_C), 33435},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_R), 33436},
                {K(Qt::CTRL | Qt::SHIFT | Qt::Key_J), 33437}};
    case kDatabaseMenu: return {{K(Qt::Key_F3), 36004}, {K(Qt::SHIFT | Qt::Key_F3), 36005}};
    default: return {};
    }
}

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
