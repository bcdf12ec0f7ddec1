// The label view's context menus: one per kind of selection, with the Align
// Object item while several frames are selected, and the text tool's menu,
// whose items are brought up to date before it opens.
#include "dialogs/font_menu.h"
#include "docmodel/font_catalog.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/menu_resources.h"
#include "host/command_target.h"

#include <QAction>
#include <QMenu>

namespace {

QAction* FindItem(QMenu* menu, int id) {
    for (QAction* a : menu->actions())
        if (host::CommandId(a) == id)
            return a;
    return nullptr;
}

int FirstCommand(QMenu* menu) {
    for (QAction* a : menu->actions())
        if (int id = host::CommandId(a))
            return id;
    return 0;
}

// With several frames the menu ends in a separator and Align Object;
// otherwise neither is there.
void SetAlignItem(QMenu* menu, bool withAlign) {
    QAction* align = FindItem(menu, cmd::AlignObject);
    if (withAlign && !align) {
        menu->addSeparator();
        QAction* item = menu->addAction(QStringLiteral("Align Object...\tCtrl+Shift+A"));
        host::SetCommandId(item, cmd::AlignObject);
    } else if (!withAlign && align) {
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(align);
        if (at > 0)
            menu->removeAction(items[at - 1]);
        menu->removeAction(align);
        delete align;
    }
}

}  // namespace

QMenu* CLabelsDoc::ContextMenu(int32_t menuId) {
    auto found = contextMenus_.find(menuId);
    if (found != contextMenus_.end())
        return found->second.get();
    QMenu* menu = menus::LoadContextMenu(menuId, nullptr);
    if (!menu)
        return nullptr;
    if (menuId == menus::kTextMenu) {
        auto* fonts = new CFontMenu(menu);
        fonts->Create(cmd::Fonts.first, menu, cmd::FontMenu, &GlobalFontCatalog());
    }
    // Each menu sends only its own items: a submenu's trigger reaches its parents too.
    std::vector<QMenu*> pending{menu};
    while (!pending.empty()) {
        QMenu* m = pending.back();
        pending.pop_back();
        QObject::connect(m, &QMenu::triggered, m, [this, m](QAction* a) {
            if (m->actions().contains(a))
                if (int id = host::CommandId(a))
                    RunContextCommand(id);
        });
        for (QAction* a : m->actions())
            if (a->menu())
                pending.push_back(a->menu());
    }
    contextMenus_[menuId] = std::shared_ptr<QMenu>(menu);
    return menu;
}

void CLabelsDoc::RunContextCommand(int id) {
    if (view_ && view_->OnCommand(id))
        return;
    OnCommand(id);
}

namespace {

// The state of a command as the view and then the document give it.
bool AskState(CLabelsDoc* doc, int id, host::CommandState& state) {
    CLabelsView* view = doc->View();
    return (view && view->OnUpdateCommand(id, state)) || doc->OnUpdateCommand(id, state);
}

void UpdateItems(CLabelsDoc* doc, QMenu* menu) {
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            if (const int first = FirstCommand(sub)) {
                host::CommandState state;
                state.forPopup = true;
                if (AskState(doc, first, state) && state.popupSet)
                    a->setEnabled(state.enabled);
            }
            UpdateItems(doc, sub);
            continue;
        }
        const int id = host::CommandId(a);
        if (id == 0)
            continue;
        host::CommandState state;
        if (!AskState(doc, id, state))
            state.enabled = false;
        a->setEnabled(state.enabled);
        if (state.check != 0 || a->isCheckable()) {
            a->setCheckable(true);
            a->setChecked(state.check == 1);
        }
    }
}

}  // namespace

void CLabelsDoc::OpenContextMenu(int32_t menuId, bool withAlign, int32_t x, int32_t y) {
    QMenu* menu = ContextMenu(menuId);
    if (!menu)
        return;
    if (menuId == menus::kTextMenu)
        UpdateItems(this, menu);
    else
        SetAlignItem(menu, withAlign);
    if (contextMenuOpener) {
        contextMenuOpener(menuId, withAlign, x, y);
        return;
    }
    menu->exec(QPoint(x, y));
}
