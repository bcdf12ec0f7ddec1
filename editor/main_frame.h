#pragma once
// The program's main window: the document windows in its MDI area, the
// menu bar of the active kind of document, the status bar, the three
// toolbars, the key for the credits, and its own placement and toolbar
// docking, kept in the profile. Child frames tell it when a label or a
// database window becomes active, so it can enable the toolbars' lists.
#include "docmodel/color_table.h"
#include "editor/window_placement.h"
#include "host/mdi_frame.h"

#include <QTimer>
#include <map>
#include <memory>
#include <vector>

class CCommandObject;
struct TextAttributes;
class CTipStatusBar;
class CToolBarDB;
class CToolBarDraw;
class CToolBarDrawTools;
class QAction;
class QMenu;

class CMainFrame : public host::MdiFrameWindow {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the status bar, the toolbars and the menus, adds the credits
    // key and shows the splash when start-up enabled it; false when a part
    // could not be made.
    bool Create();

    // Placement and docking from the profile, and the show command they
    // give; the window is not shown.
    WindowPlacement RestorePlacement();
    void ShowWithPlacement(const WindowPlacement& placement);
    void SavePlacement();
    // Where the window opens when no placement was ever saved.
    QRect FirstStartGeometry() const;

    // The menu bar of a menu resource (128, 129 or 130) becomes current.
    void ShowMenuBar(int resource);
    int CurrentMenuBar() const { return currentMenu_; }
    // The top-level popups of the current menu bar.
    const std::vector<QMenu*>& MenuPopups() const;
    // The top-level popups of a menu bar, built when first asked for.
    const std::vector<QMenu*>& MenuBarPopups(int resource) { return MenuSet(resource).popups; }
    // The About item's text and "Company on the Web" in the current bar.
    void SetAboutItemText();
    void AddCompanyWebItem();

    // The first activation of each kind of window converts its menus once.
    void BuildLabelMenus();
    void BuildDatabaseMenus();
    // The field menus take the current field names.
    void RefreshFieldMenus();
    bool LabelMenusBuilt() const { return labelMenuBuilt_; }
    bool DatabaseMenusBuilt() const { return databaseMenuBuilt_; }
    void OnLabelWindowActivate(bool activate);
    void OnDatabaseWindowActivate(bool activate);
    bool ToolPaletteEnabled() const { return toolPaletteEnabled_; }
    bool DatabaseWindowActive() const { return databaseWindowActive_; }

    // The choice a toolbar or the font list sends with its next command;
    // replaces (and deletes) the one held before.
    void SetCommandObject(std::unique_ptr<CCommandObject> object);
    CCommandObject* CommandObject() const { return commandObject_.get(); }

    // Shows the selected text's face (a catalogue index), size, styles,
    // alignment and spacing on the text toolbar.
    void ApplyTextAttributes(const TextAttributes& attributes);

    void SetColors(const CColorTable* colors);
    const CColorTable& Colors() const { return colors_; }

    CTipStatusBar* TipStatusBar() const { return statusBar_; }
    CToolBarDB* DatabaseToolBar() const { return dbBar_; }
    CToolBarDraw* TextToolBar() const { return drawBar_; }
    CToolBarDrawTools* ToolPalette() const { return toolsBar_; }

    // Refreshes the buttons, the panes and the keyed menu items from the
    // command chain, as the program does whenever it is idle.
    void UpdateCommandUI();

    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void OnChildActivated(host::ChildFrame* deactivated, host::ChildFrame* activated) override;

private:
    struct MenuBarSet {
        std::vector<QMenu*> popups;
        std::vector<QAction*> accelerators;
    };
    MenuBarSet& MenuSet(int resource);
    void FillRecentFiles(QMenu* fileMenu);
    void FillWindowMenu(QMenu* windowMenu);
    void ToggleBar(QWidget* bar);
    void CascadeWindows();
    void TileWindows();

    CColorTable colors_;
    std::unique_ptr<CCommandObject> commandObject_;
    CTipStatusBar* statusBar_ = nullptr;
    CToolBarDB* dbBar_ = nullptr;
    CToolBarDraw* drawBar_ = nullptr;
    CToolBarDrawTools* toolsBar_ = nullptr;
    std::map<int, MenuBarSet> menuSets_;
    int currentMenu_ = 0;
    QAction* creditsKey_ = nullptr;
    QTimer idleTimer_;
    bool toolPaletteEnabled_ = false;
    bool databaseWindowActive_ = false;
    bool labelMenuBuilt_ = false;
    bool databaseMenuBuilt_ = false;
};

// The main frame when it is one of ours, else null.
CMainFrame* TheMainFrame();
