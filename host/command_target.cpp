#include "host/command_target.h"

#include "host/child_frame.h"
#include "host/document.h"
#include "host/mdi_frame.h"
#include "host/view.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <vector>

namespace host {

namespace {
CommandTarget* gApplication = nullptr;
constexpr const char* kBoundProperty = "zendrelBound";

std::vector<CommandTarget*> Chain() {
    std::vector<CommandTarget*> chain;
    MdiFrameWindow* main = MainFrame();
    ChildFrame* child = main ? main->ActiveChildFrame() : nullptr;
    if (child) {
        if (View* view = child->GetActiveView())
            chain.push_back(view);
        if (Document* doc = child->GetActiveDocument())
            chain.push_back(doc);
        chain.push_back(child);
    }
    if (main)
        chain.push_back(main);
    if (gApplication)
        chain.push_back(gApplication);
    return chain;
}
}  // namespace

bool CommandTarget::OnCommand(int) { return false; }

bool CommandTarget::OnUpdateCommand(int, CommandState&) { return false; }

void SetApplicationTarget(CommandTarget* target) { gApplication = target; }

CommandTarget* ApplicationTarget() { return gApplication; }

bool RouteCommand(int id) {
    for (CommandTarget* t : Chain()) {
        if (t->OnCommand(id))
            return true;
    }
    return false;
}

CommandState QueryCommand(int id) {
    for (CommandTarget* t : Chain()) {
        CommandState state;
        if (t->OnUpdateCommand(id, state))
            return state;
    }
    CommandState none;
    none.enabled = false;
    return none;
}

bool SendCommand(int id) {
    if (!QueryCommand(id).enabled)
        return false;
    return RouteCommand(id);
}

int CommandId(const QAction* action) {
    bool ok = false;
    int id = action ? action->data().toInt(&ok) : 0;
    return ok ? id : 0;
}

void SetCommandId(QAction* action, int id) { action->setData(id); }

void UpdateAction(QAction* action) {
    int id = CommandId(action);
    if (id == 0 || action->menu())
        return;
    CommandState state = QueryCommand(id);
    action->setEnabled(state.enabled);
    if (state.check != 0 || action->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(state.check == 1);
    }
    if (state.textSet)
        action->setText(state.text);
}

void UpdatePopupAction(QAction* popupItem) {
    QMenu* sub = popupItem ? popupItem->menu() : nullptr;
    if (!sub)
        return;
    int first = 0;
    for (QAction* a : sub->actions())
        if ((first = CommandId(a)) != 0)
            break;
    if (first == 0)
        return;
    for (CommandTarget* t : Chain()) {
        CommandState state;
        state.forPopup = true;
        if (t->OnUpdateCommand(first, state)) {
            if (state.popupSet)
                popupItem->setEnabled(state.enabled);
            return;
        }
    }
}

void BindMenu(QMenu* menu) {
    if (!menu || menu->property(kBoundProperty).toBool())
        return;
    menu->setProperty(kBoundProperty, true);
    // Submenus are bound now, not when first shown: a key can fire their
    // items before anyone has opened them.
    for (QAction* a : menu->actions()) {
        if (a->menu())
            BindMenu(a->menu());
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        for (QAction* a : menu->actions()) {
            if (a->menu()) {
                BindMenu(a->menu());
                UpdatePopupAction(a);
            } else {
                UpdateAction(a);
            }
        }
    });
    QObject::connect(menu, &QMenu::triggered, menu, [menu](QAction* a) {
        // A submenu's trigger also reaches its parents; only the owner sends it.
        if (!menu->actions().contains(a))
            return;
        if (int id = CommandId(a))
            SendCommand(id);
    });
}

void BindMenuBar(QMenuBar* bar) {
    for (QAction* a : bar->actions()) {
        if (a->menu())
            BindMenu(a->menu());
    }
}

}  // namespace host
