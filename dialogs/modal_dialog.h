#pragma once
// The one way the editor's modal dialogs run: the dialog's own event loop,
// or, while a script is installed, the script driving the real dialog
// through its controls (tests).
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

using ModalScript = std::function<void(QDialog&)>;

// Installs the script for the dialogs run from now on; none restores the
// modal loop.
void SetModalScript(ModalScript script);
bool HasModalScript();

// Gives the keyboard to the control a dialog starts on: the one the dialog
// gave the focus, else its first control in tab order, with its text
// selected, so that typing replaces the value; Return there presses the
// dialog's default button (its OK). For a dialog about to be shown.
void StartKeyboard(QDialog& dialog);

// Shows the dialog modally, the keyboard started as above; the dialog's
// result (QDialog::Accepted on OK).
int RunModalDialog(QDialog& dialog);

// Popup menus of the dialogs run the same way: the menu's own loop at the
// point, or the installed script choosing an item (none: closed unchosen).
using PopupScript = std::function<QAction*(QMenu&, const QPoint&)>;
void SetPopupScript(PopupScript script);
QAction* RunPopupMenu(QMenu& menu, const QPoint& at);
