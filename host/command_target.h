#pragma once
// Commands carry the numbers of the menus and toolbars that send them. A
// command goes to the active view, then its document, its child frame, the
// main frame and last the application, until one of them handles it; the
// state of a menu item or button is asked of the same chain.
#include <QString>

class QMenu;
class QMenuBar;
class QAction;

namespace host {

struct CommandState {
    bool enabled = true;
    int check = 0;  // 0 clear, 1 checked, 2 indeterminate
    bool textSet = false;
    QString text;
    // Asked for the popup item whose submenu begins with the command; only
    // an answer through EnablePopup changes that item.
    bool forPopup = false;
    bool popupSet = false;
    void Enable(bool on) { enabled = on; }
    void EnablePopup(bool on) {
        enabled = on;
        popupSet = true;
    }
    void SetCheck(int state) { check = state; }
    void SetText(const QString& t) {
        text = t;
        textSet = true;
    }
};

class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // True when the command was handled here.
    virtual bool OnCommand(int id);
    // True when this target answers for the command's state.
    virtual bool OnUpdateCommand(int id, CommandState& state);
};

// The last link of the chain (the application object).
void SetApplicationTarget(CommandTarget* target);
CommandTarget* ApplicationTarget();

// Sends a command along the chain; false when nobody handled it.
bool RouteCommand(int id);
// Asks the chain for a command's state. A command nobody answers for is
// disabled, as menu items without a handler are.
CommandState QueryCommand(int id);
// Sends a command only while the chain says it is enabled, as a menu item,
// button or key does; false when it was not sent or not handled.
bool SendCommand(int id);

// The command number of a menu item or toolbar action.
int CommandId(const QAction* action);
void SetCommandId(QAction* action, int id);
// Makes a menu send its items' commands along the chain and refresh their
// state each time it opens (submenus included, also ones added later). A
// command whose state is disabled by then (an item's key pressed after the
// state changed) is not sent.
void BindMenu(QMenu* menu);
void BindMenuBar(QMenuBar* bar);
// Refreshes one action from the chain.
void UpdateAction(QAction* action);
// Enables or greys a popup item by what the chain answers for the first
// command of its submenu, when a handler answers for the popup.
void UpdatePopupAction(QAction* popupItem);

}  // namespace host
