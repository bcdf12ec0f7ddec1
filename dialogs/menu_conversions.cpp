/*
 * Hangs drawn popups on plain items of the frame's menu bar. A conversion builds a popup, fills
 * it, then looks up the item by command id among the popups of the label or database menu and
 * attaches the result. The font menu differs: it is handed the menu that holds its item. Commands
 * in a popup are numbered from a first id taken from the command ranges.
 */
#include "dialogs/menu_conversions.h"

#include "dialogs/drawn_menus.h"
#include "dialogs/font_menu.h"
#include "docmodel/font_catalog.h"
#include "editor/command_ids.h"
#include "editor/main_frame.h"
#include "editor/menu_resources.h"
#include "host/command_target.h"
#include "platform/draw_routines.h"
#include "platform/state_savers.h"

#include <QAction>

namespace {

constexpr int kItemWidth = 60;
constexpr int kItemHeight = 20;
constexpr int kLineStyles = 9;

// The menu holding the item, searched through the submenus.
QMenu* MenuOf(QMenu* menu, int id, QAction** item) {
    // An item is compared before its submenu is entered, so an item that itself opens a menu is
    // found by its own id. *item is written on a match and otherwise left alone.
    for (QAction* a : menu->actions()) {
        if (host::CommandId(a) == id) {
            *item = a;
            return menu;
        }
        if (a->menu())
            if (QMenu* found = MenuOf(a->menu(), id, item))
                return found;
    }
    return nullptr;
}

QAction* ItemOf(CMainFrame& frame, int resource, int id) {
    for (QMenu* popup : frame.MenuBarPopups(resource)) {
        QAction* item = nullptr;
        if (MenuOf(popup, id, &item))
            return item;
    }
    return nullptr;
}

// ItemOf's result can be passed straight in: when the menu bar lacks the item, nothing is attached
// or bound.
void Place(QAction* item, QMenu* popup) {
    if (!item)
        return;
    item->setMenu(popup);
    host::BindMenu(popup);
}

void ColorMenu(CMainFrame& frame, int item, int first) {
    auto* menu = new CColorMenu(&frame);
    menu->Create(&frame.Colors(), kItemWidth, kItemHeight, true, first);
    Place(ItemOf(frame, menus::kLabelMenu, item), menu);
}

void FieldMenu(CMainFrame& frame, int resource, int item, int first, int32_t kind) {
    auto* menu = new CFieldMenu(&frame);
    menu->Fill(first, kind);
    Place(ItemOf(frame, resource, item), menu);
}

}  // namespace

void ConvertLabelMenus(CMainFrame& frame) {
    ColorMenu(frame, cmd::TextColorMenu, cmd::TextColors.first);
    ColorMenu(frame, cmd::LineColorMenu, cmd::LineColors.first);
    ColorMenu(frame, cmd::FillColorMenu, cmd::FillColors.first);
    ColorMenu(frame, cmd::BackgroundMenu, cmd::Backgrounds.first);
    auto* patterns = new CBitmapMenu(&frame);
    const int32_t patternCount = GetBrushPatternCount();
    // The last id is inclusive, hence the minus one: 10 patterns take first to first + 9.
    patterns->Create(MakePatternSwatchStrip(kItemWidth, kItemHeight), patternCount, kItemWidth, kItemHeight,
                     true, cmd::Patterns.first, cmd::Patterns.first + patternCount - 1);
    Place(ItemOf(frame, menus::kLabelMenu, cmd::PatternMenu), patterns);
    auto* lines = new CLineStyleMenu(&frame);
    lines->Create(kLineStyles, kItemWidth, kItemHeight, true, cmd::LineStyles.first, cmd::LineStyles.last);
    Place(ItemOf(frame, menus::kLabelMenu, cmd::LineStyleMenu), lines);
    FieldMenu(frame, menus::kLabelMenu, cmd::PlaceFieldMenu, cmd::GraphicFields.first, 3);
    FieldMenu(frame, menus::kLabelMenu, cmd::InsertFieldMenu, cmd::TextFields.first, 2);
    // ItemOf would give just the action, but Create also wants the menu around it, so MenuOf is
    // called directly. The break stops at the first match, so one font menu is built.
    for (QMenu* popup : frame.MenuBarPopups(menus::kLabelMenu)) {
        QAction* item = nullptr;
        if (QMenu* holder = MenuOf(popup, cmd::FontMenu, &item)) {
            auto* fonts = new CFontMenu(&frame);
            fonts->Create(cmd::Fonts.first, holder, cmd::FontMenu, &GlobalFontCatalog());
            break;
        }
    }
}

void ConvertDatabaseMenus(CMainFrame& frame) {
    FieldMenu(frame, menus::kDatabaseMenu, cmd::BrowseFieldMenu, cmd::BrowseFields.first, 2);
}

void CreateFontMenuWindow() { CFontMenuWnd::Create(); }

void DestroyFontMenuWindow() { CFontMenuWnd::Destroy(); }
