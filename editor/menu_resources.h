#pragma once
// The program's menu bars and accelerator tables: 128 while no document
// window is active, 129 for label windows, 130 for database windows. Item
// texts carry their accelerator after a tab, as the menus show it; the key
// is bound from that text.
#include <QKeySequence>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace menus {

constexpr int kMainMenu = 128;
constexpr int kLabelMenu = 129;
constexpr int kDatabaseMenu = 130;
// The label view's context menus.
constexpr int kCounterMenu = 530;
constexpr int kFieldMenu = 531;
constexpr int kAddressMenu = 532;
constexpr int kBarcodeMenu = 533;
constexpr int kSimpleObjectsMenu = 534;
constexpr int kEmptySelectionMenu = 535;
constexpr int kTextMenu = 536;

// The top-level popups of a menu resource, owned by parent; empty for an
// unknown resource.
std::vector<QMenu*> LoadMenuBar(int resource, QWidget* parent);

// The popup of a context menu resource (530-536), owned by parent; null
// for an unknown resource. Its items carry no keys of their own.
QMenu* LoadContextMenu(int resource, QWidget* parent);

// The key of an item text's accelerator part ("Label...\tCtrl+Shift+N");
// empty when there is none, or when the key is Enter, which the record form
// takes itself.
QKeySequence ShortcutOfText(const QString& text);

struct Accelerator {
    QKeySequence keys;
    int command = 0;
};
// The keys of an accelerator table that no menu text names.
std::vector<Accelerator> ExtraAccelerators(int resource);

// The recent-file places of a File menu, each with its command; hidden
// until the list is shown.
std::vector<QAction*> RecentFileActions(QMenu* fileMenu);

}  // namespace menus
