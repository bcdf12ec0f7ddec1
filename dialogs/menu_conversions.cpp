#include "dialogs/menu_conversions.h"

#include "dialogs/drawn_menus.h"
#include "dialogs/font_menu.h"
#include "docmodel/font_catalog.h"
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
constexpr int kFontListItem = 33504;

// The menu holding the item, searched through the submenus.
QMenu* MenuOf(QMenu* menu, int id, QAction** item) {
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
    ColorMenu(frame, 33088, 33089);
    ColorMenu(frame, 33404, 33405);
    ColorMenu(frame, 33138, 33105);
    ColorMenu(frame, 33121, 33122);
    auto* patterns = new CBitmapMenu(&frame);
    const int32_t patternCount = GetBrushPatternCount();
    patterns->Create(MakePatternSwatchStrip(kItemWidth, kItemHeight), patternCount, kItemWidth, kItemHeight, true,
                     35100, 35100 + patternCount - 1);
    Place(ItemOf(frame, menus::kLabelMenu, 33216), patterns);
    auto* lines = new CLineStyleMenu(&frame);
    lines->Create(kLineStyles, kItemWidth, kItemHeight, true, 33321, 33329);
    Place(ItemOf(frame, menus::kLabelMenu, 33217), lines);
    FieldMenu(frame, menus::kLabelMenu, 33141, 35200, 3);
    FieldMenu(frame, menus::kLabelMenu, 33143, 35300, 2);
    for (QMenu* popup : frame.MenuBarPopups(menus::kLabelMenu)) {
        QAction* item = nullptr;
        if (QMenu* holder = MenuOf(popup, 33442, &item)) {
            auto* fonts = new CFontMenu(&frame);
            fonts->Create(kFontListItem, holder, 33442, &GlobalFontCatalog());
            break;
        }
    }
}

void ConvertDatabaseMenus(CMainFrame& frame) { FieldMenu(frame, menus::kDatabaseMenu, 32805, 33361, 2); }

void CreateFontMenuWindow() { CFontMenuWnd::Create(); }

void DestroyFontMenuWindow() { CFontMenuWnd::Destroy(); }
