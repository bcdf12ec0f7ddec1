#pragma once
// What the three toolbars share: command buttons that carry their command
// number, picture, status text and tip, gaps of a fixed width, and the
// state of the buttons asked of the command chain.
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;

namespace toolbar {

// A button of the command: its picture from the toolbar images, its status
// text and tip from the string table ("status\ntip"). Pressing it sends the
// command along the chain while the chain enables it.
QAction* AddCommandButton(QToolBar* bar, int command, bool checkBox = false);
void AddGap(QToolBar* bar, int pixels);
// A right-aligned caption in the toolbar's font.
QLabel* AddCaption(QToolBar* bar, const QString& text);
// A combo box of the toolbar, disabled until its window comes; the drop-down
// list shows as many rows as fit in dropHeight pixels.
QComboBox* AddCombo(QToolBar* bar, int id, int width, int dropHeight, bool editable);
// Refreshes every command button from the chain.
void UpdateButtons(QToolBar* bar);

}  // namespace toolbar
