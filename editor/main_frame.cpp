/*
 * Runs the main window: it builds the bars, swaps the menu bar to suit the kind of child window
 * that is active, answers the window and bar commands, and keeps buttons, keys and status panes
 * current. Create has to succeed before most other methods are used, because they reach for the
 * bars without checking them. Each menu resource is loaded on first use and kept in menuSets_,
 * while currentMenu_ names the set on show. Command states are refreshed by UpdateCommandUI, which
 * runs from a timer and whenever a child window is activated.
 */
#include "editor/main_frame.h"

#include "dbengine/open_database_table.h"
#include "dialogs/command_objects.h"
#include "dialogs/drawn_menus.h"
#include "dialogs/tip_status_bar.h"
#include "dialogs/toolbar_buttons.h"
#include "dialogs/toolbar_db.h"
#include "dialogs/toolbar_draw.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/font_catalog.h"
#include "editor/app_extension_points.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/draw_tool.h"
#include "editor/labels_app.h"
#include "editor/menu_resources.h"
#include "editor/splash_wnd.h"
#include "host/busy_gate.h"
#include "host/child_frame.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/doc_manager.h"
#include "host/resources.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QUrl>

namespace {

constexpr int kIdleUpdateMs = 250;
constexpr int kStartupSplashMs = 5000;
constexpr int kHelpFailedString = 61703;

// Every action of a menu and its submenus that has a key.
void CollectKeyedActions(QMenu* menu, std::vector<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->menu())
            CollectKeyedActions(a->menu(), out);
        else if (!a->shortcut().isEmpty())
            out.push_back(a);
    }
}

QMenu* PopupTitled(const std::vector<QMenu*>& popups, const char* title) {
    for (QMenu* m : popups) {
        if (m->title() == QLatin1String(title))
            return m;
    }
    return nullptr;
}

}  // namespace

CMainFrame* TheMainFrame() { return qobject_cast<CMainFrame*>(host::MainFrame()); }

CMainFrame::CMainFrame() : colors_(GroupCurrentPage) {
    setObjectName(QStringLiteral("mainframe128"));
    // Qt deletes the window once a close is accepted, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(host::FromCp1252(host::ResString(57344)));
    setWindowIcon(QIcon(host::ResourcePath(QStringLiteral("icons/128.svg"))));
    // The timer is only set up here; Create starts it once the bars it refreshes exist.
    idleTimer_.setInterval(kIdleUpdateMs);
    connect(&idleTimer_, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
}

CMainFrame::~CMainFrame() {
    idleTimer_.stop();
    // Child windows closing while the frame goes must not call back into it.
    disconnect(MdiArea(), nullptr, this, nullptr);
    // The global pointer is cleared only while it still names this frame, so another frame
    // registered since then stays in place.
    if (host::MainFrame() == this)
        host::SetMainFrame(nullptr);
}

bool CMainFrame::Create() {
    setDockNestingEnabled(false);
    statusBar_ = new CTipStatusBar(this);
    if (!statusBar_->SetIndicators(
            {cmd::PaneActiveDatabase, cmd::PaneLabelType, cmd::PaneCaps, cmd::PaneNum, cmd::PaneScroll}))
        return false;
    setStatusBar(statusBar_);

    dbBar_ = new CToolBarDB(this);
    drawBar_ = new CToolBarDraw(this);
    toolsBar_ = new CToolBarDrawTools(this);
    if (!dbBar_->Create() || !drawBar_->Create(&GlobalFontCatalog()) || !toolsBar_->Create())
        return false;
    addToolBar(Qt::TopToolBarArea, dbBar_);
    // The break puts the drawing bar in a second row below the database bar.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, drawBar_);
    addToolBar(Qt::LeftToolBarArea, toolsBar_);

    ShowMenuBar(menus::kMainMenu);
    // The credits key works wherever the main window has the focus.
    creditsKey_ = new QAction(this);
    creditsKey_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_H));
    creditsKey_->setShortcutContext(Qt::WindowShortcut);
    host::SetCommandId(creditsKey_, cmd::Credits);
    connect(creditsKey_, &QAction::triggered, this, [] { host::SendCommand(cmd::Credits); });
    // The action sits in no menu or bar, so its key works only because it is added to the window
    // itself.
    addAction(creditsKey_);

    // Refreshes at once instead of leaving the old states up until the next timer tick, as much as
    // 250 ms later.
    connect(MdiArea(), &QMdiArea::subWindowActivated, this, [this] { UpdateCommandUI(); });
    // The catalogue follows the fonts installed while the program runs.
    connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [this] {
        // The order matters: the selection is put aside before the catalogue is refilled and
        // brought back afterwards.
        drawBar_->SaveFontSelection();
        FillFontCatalog();
        drawBar_->RestoreFontSelection();
    });
    drawBar_->InitFontList();
    idleTimer_.start();
    ShowSplash(this, kStartupSplashMs, SplashKind::Startup);
    return true;
}

// ---- placement ----

WindowPlacement CMainFrame::RestorePlacement() {
    const WindowPlacement placement = ReadPlacement();
    const QByteArray bars = ReadBarState();
    if (!bars.isEmpty())
        restoreState(bars);
    // restoreState can make the palette visible again, so hiding it has to come after.
    toolsBar_->hide();
    setGeometry(placement.stored ? placement.normal : FirstStartGeometry());
    return placement;
}

QRect CMainFrame::FirstStartGeometry() const {
    // Most of the screen's free area, centred, title bar and all inside it.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown)
        return {10, 10, 490, 390};
    const QRect area = shown->availableGeometry();
    const QMargins frame(8, 32, 8, 8);
    // An area of 1920 by 1040 gives 1536 by 832, centred. The margins cut into this only on very
    // small screens: the gap above is a tenth of the height, so it falls below 32 only when the
    // area is lower than about 320.
    QRect client(0, 0, area.width() * 4 / 5, area.height() * 4 / 5);
    client.moveCenter(area.center());
    return client.intersected(area.marginsRemoved(frame));
}

void CMainFrame::ShowWithPlacement(const WindowPlacement& placement) {
    switch (placement.show) {
    case WindowPlacement::ShowMaximized: showMaximized(); break;
    case WindowPlacement::ShowMinimizedNoActivate:
        // The attribute is set only around show(), so that later shows activate the window as
        // usual. Keeping the maximised flag beside the minimised one makes the window return to
        // full size when it is restored.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowState(Qt::WindowMinimized |
                       (placement.restoreMaximized ? Qt::WindowMaximized : Qt::WindowNoState));
        show();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default: showNormal(); break;
    }
    update();
    // repaint draws immediately, without waiting for the event loop.
    repaint();
}

void CMainFrame::SavePlacement() {
    // For a maximised or minimised window this is the rectangle it returns to, not the one it
    // fills now; the current geometry stands in when Qt has no valid one.
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    WritePlacement(normal, windowState());
    WriteBarState(saveState());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing now would delete the documents under a running operation.
    if (host::IsBusy()) {
        event->ignore();
        // The close is put off, not dropped: it is tried again when the operation ends. The
        // guarded pointer covers a frame that was destroyed in the meantime.
        host::RunWhenIdle([self = QPointer<CMainFrame>(this)] {
            if (self)
                self->close();
        });
        return;
    }
    // Kept even when a save prompt then cancels the close.
    SavePlacement();
    host::MdiFrameWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

// ---- menus ----

CMainFrame::MenuBarSet& CMainFrame::MenuSet(int resource) {
    auto it = menuSets_.find(resource);
    if (it != menuSets_.end())
        return it->second;
    MenuBarSet& set = menuSets_[resource];
    set.popups = menus::LoadMenuBar(resource, this);
    for (QMenu* popup : set.popups)
        host::BindMenu(popup);
    // The recent files and the window list are filled in each time the menu opens, so changes to
    // either need no notice to the menus.
    if (QMenu* file = PopupTitled(set.popups, "&File"))
        connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(file); });
    if (QMenu* window = PopupTitled(set.popups, "&Window"))
        connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowMenu(window); });
    // A hint shown while pointing at a button or item goes when the menu does.
    for (QMenu* popup : set.popups)
        connect(popup, &QMenu::aboutToHide, this, [this] {
            if (statusBar_)
                statusBar_->clearMessage();
        });
    // The extra keys are only created here. ShowMenuBar attaches them to the window, so a key
    // works only while its own menu bar is shown.
    for (const menus::Accelerator& acc : menus::ExtraAccelerators(resource)) {
        auto* key = new QAction(this);
        key->setShortcut(acc.keys);
        host::SetCommandId(key, acc.command);
        // The number is copied because the lambda outlives acc, which is a reference valid only
        // inside the loop.
        const int command = acc.command;
        connect(key, &QAction::triggered, this, [command] { host::SendCommand(command); });
        set.accelerators.push_back(key);
    }
    return set;
}

void CMainFrame::ShowMenuBar(int resource) {
    if (resource == currentMenu_)
        return;
    // 0 means that no menu bar has been shown yet, so there are no keys to take off.
    if (currentMenu_ != 0) {
        for (QAction* key : MenuSet(currentMenu_).accelerators)
            removeAction(key);
    }
    MenuBarSet& set = MenuSet(resource);
    // clear only takes the entries off the bar. A menu bar doesn't own menus added with addMenu,
    // so the popups of the old set live on for the next switch.
    menuBar()->clear();
    for (QMenu* popup : set.popups)
        menuBar()->addMenu(popup);
    for (QAction* key : set.accelerators)
        addAction(key);
    currentMenu_ = resource;
}

// Needs an earlier ShowMenuBar: at() throws when there is no set for currentMenu_.
const std::vector<QMenu*>& CMainFrame::MenuPopups() const { return menuSets_.at(currentMenu_).popups; }

void CMainFrame::SetAboutItemText() {
    const auto& popups = MenuPopups();
    if (popups.empty())
        return;
    // The About item is looked for only in the last popup of the bar now shown; if it isn't there,
    // nothing changes.
    QMenu* last = popups.back();
    const int32_t pos = FindMenuItemPos(last, cmd::About);
    if (pos < 0)
        return;
    const QString text = QStringLiteral("About ") + host::FromCp1252(host::ResString(128)).left(255) + "...";
    last->actions().at(pos)->setText(text);
}

void CMainFrame::AddCompanyWebItem() {
    int32_t position = -1;
    QMenu* help = FindSubMenuByTitle(menuBar(), "&Help", &position);
    // An item that is already there ends the call, so the activation handlers can call this each
    // time without adding a second one.
    if (!help || FindMenuItemPos(help, cmd::CompanyWeb) >= 0)
        return;
    QAction* web = help->addAction(QStringLiteral("Company on the Web"));
    host::SetCommandId(web, cmd::CompanyWeb);
}

void CMainFrame::BuildLabelMenus() {
    if (labelMenuBuilt_)
        return;
    // The conversion runs before the popups are searched, so the positions found below are those
    // of the converted menus.
    ExtensionPoints().convertLabelMenus(*this);
    MenuBarSet& set = MenuSet(menus::kLabelMenu);
    if (set.popups.size() > 1) {
        QMenu* edit = set.popups[1];
        const int32_t pos = FindMenuItemPos(edit, cmd::CreateUserFields);
        if (pos >= 0)
            edit->removeAction(edit->actions().at(pos));
    }
    // This call and the next work on the menu bar now shown, not on the set fetched above, so the
    // label menu has to be current when this runs. The flag then keeps the whole step from running
    // twice.
    SetAboutItemText();
    AddCompanyWebItem();
    labelMenuBuilt_ = true;
}

void CMainFrame::BuildDatabaseMenus() {
    if (databaseMenuBuilt_)
        return;
    ExtensionPoints().convertDatabaseMenus(*this);
    SetAboutItemText();
    AddCompanyWebItem();
    databaseMenuBuilt_ = true;
}

void CMainFrame::RefreshFieldMenus() {
    // Only field menus that are direct children of the frame are found; one with another parent
    // keeps its old names.
    for (CFieldMenu* menu : findChildren<CFieldMenu*>(Qt::FindDirectChildrenOnly))
        menu->RefreshNames();
}

void CMainFrame::FillRecentFiles(QMenu* fileMenu) {
    const std::vector<QAction*> places = menus::RecentFileActions(fileMenu);
    const QStringList recent = host::TheDocManager().RecentFiles();
    for (size_t i = 0; i < places.size(); ++i) {
        QAction* a = places[i];
        // With no recent files the first place stays visible as a disabled text and the others are
        // hidden.
        if (recent.isEmpty()) {
            a->setVisible(i == 0);
            a->setText(QStringLiteral("Recent File"));
            a->setEnabled(false);
            continue;
        }
        const bool shown = qsizetype(i) < recent.size();
        a->setVisible(shown);
        if (shown) {
            QString name = QDir::toNativeSeparators(recent[qsizetype(i)]);
            // A single ampersand would be taken as the mark of a key letter, so R&D.lbl becomes
            // R&&D.lbl. The name is also filled in last below, so a %1 inside it is not replaced.
            name.replace('&', QLatin1String("&&"));
            a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(name));
        }
    }
}

void CMainFrame::FillWindowMenu(QMenu* windowMenu) {
    // actions() returns a copy of the list, so entries can be removed from the menu during the
    // loop. Only the entries of the last fill go; the property tells their separator from the
    // menu's own.
    for (QAction* a : windowMenu->actions()) {
        const int id = host::CommandId(a);
        if (id >= cmd::WindowFirst || (a->isSeparator() && a->property("windowList").toBool())) {
            windowMenu->removeAction(a);
            a->deleteLater();
        }
    }
    const QList<QMdiSubWindow*> windows = MdiArea()->subWindowList();
    if (windows.isEmpty())
        return;
    windowMenu->addSeparator()->setProperty("windowList", true);
    for (qsizetype i = 0; i < windows.size(); ++i) {
        QAction* a =
            windowMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(windows[i]->windowTitle()));
        // The number is the window's index in subWindowList, which OnCommand and OnUpdateCommand
        // read in the same order.
        host::SetCommandId(a, cmd::WindowFirst + int(i));
        // The list is made as the menu opens, after its items were refreshed.
        host::UpdateAction(a);
    }
}

// The windows to arrange: every one shown, minimised ones left where they are.
static QList<QMdiSubWindow*> ArrangedWindows(QMdiArea* area) {
    QList<QMdiSubWindow*> out;
    for (QMdiSubWindow* w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isHidden() && !w->isMinimized())
            out.push_back(w);
    }
    return out;
}

void CMainFrame::CascadeWindows() {
    const QList<QMdiSubWindow*> windows = ArrangedWindows(MdiArea());
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea()->viewport()->rect();
    // Each step one title bar down and right; the windows keep two thirds
    // of the area, so every title stays in reach.
    const int step = std::max(20, style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // With an area of 900 by 600 and a step of 20, 4 windows become 840 by 540 and start at 0, 20,
    // 40 and 60. With 20 windows the two-thirds limit holds at 600 by 400; room is then min(15,
    // 10) + 1 = 11, and the twelfth window starts at the corner again.
    const int steps = int(windows.size()) - 1;
    const int width = std::max(area.width() * 2 / 3, area.width() - steps * step);
    const int height = std::max(area.height() * 2 / 3, area.height() - steps * step);
    const int room =
        std::max(1, std::min((area.width() - width) / step, (area.height() - height) / step) + 1);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* w = windows[i];
        // Leaving the maximised state comes first, so that the rectangle set next is the one the
        // window really takes.
        w->showNormal();
        const int k = i % room;
        w->setGeometry(k * step, k * step, width, height);
        // Raising in creation order lays each window over the one before, which leaves the earlier
        // title bars showing.
        w->raise();
    }
    MdiArea()->setActiveSubWindow(windows.back());
}

void CMainFrame::TileWindows() {
    const QList<QMdiSubWindow*> windows = ArrangedWindows(MdiArea());
    if (windows.isEmpty())
        return;
    const QRect area = MdiArea()->viewport()->rect();
    const int n = int(windows.size());
    // The smallest square grid that holds all windows sets the columns, and rows not needed are
    // dropped. Five windows give 3 columns and (5 + 2) / 3 = 2 rows, the last row having 5 - 3 = 2
    // windows of half the width each.
    int columns = 1;
    while (columns * columns < n)
        ++columns;
    const int rows = (n + columns - 1) / columns;
    for (int i = 0; i < n; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        // The last row shares its width among fewer windows.
        const int inRow = row == rows - 1 ? n - row * columns : columns;
        const int w = area.width() / inRow;
        const int h = area.height() / rows;
        windows[i]->showNormal();
        windows[i]->setGeometry(column * w, row * h, w, h);
    }
}

// ---- activation ----

void CMainFrame::OnChildActivated(host::ChildFrame* deactivated, host::ChildFrame* activated) {
    // The main menu stays the choice when no child is active, since qobject_cast of a null pointer
    // gives null.
    int menu = menus::kMainMenu;
    if (qobject_cast<CChildFrame*>(activated))
        menu = menus::kLabelMenu;
    else if (qobject_cast<CChFrameDB*>(activated))
        menu = menus::kDatabaseMenu;
    // The bar is switched before the base class runs, so whatever that call sets off already finds
    // the new menu bar.
    ShowMenuBar(menu);
    host::MdiFrameWindow::OnChildActivated(deactivated, activated);
}

void CMainFrame::OnLabelWindowActivate(bool activate) {
    // Losing the activation leaves the palette's enabled state alone; only the insert-field and
    // font controls follow the flag both ways.
    if (activate) {
        toolPaletteEnabled_ = true;
        databaseWindowActive_ = false;
        dbBar_->EnableControls(false);
    }
    dbBar_->EnableInsertField(activate);
    drawBar_->EnableFontControls(activate);
    AddCompanyWebItem();
}

void CMainFrame::OnDatabaseWindowActivate(bool activate) {
    if (activate) {
        // Activating a label window later enables the palette command again but doesn't itself
        // show the palette.
        toolsBar_->hide();
        toolPaletteEnabled_ = false;
        databaseWindowActive_ = true;
    } else {
        databaseWindowActive_ = false;
    }
    dbBar_->EnableControls(activate);
    dbBar_->EnableInsertField(false);
    drawBar_->EnableFontControls(false);
    AddCompanyWebItem();
}

void CMainFrame::SetCommandObject(std::unique_ptr<CCommandObject> object) {
    // The frame takes ownership, and the object held before is destroyed here.
    commandObject_ = std::move(object);
}

void CMainFrame::ApplyTextAttributes(const TextAttributes& a) {
    // An unset or mixed style shows none of the three checked.
    const bool known = a.style != kUnsetValue && a.style != -1;
    // -1 has every bit set and would check all three buttons, so it counts as no style. A style of
    // 5 passes 1, 0, 1.
    const int32_t style = known ? a.style : 0;
    drawBar_->ShowTextAttributes(CToolBarDraw::ShowFace | CToolBarDraw::ShowSize | CToolBarDraw::ShowBold |
                                     CToolBarDraw::ShowItalic | CToolBarDraw::ShowUnderline,
                                 a.fontId, a.size, (style & 1) ? 1 : 0, (style & 2) ? 1 : 0,
                                 (style & 4) ? 1 : 0);
    drawBar_->SetAlignment(a.alignment);
    drawBar_->SetLineSpacing(a.lineSpacing);
}

void CMainFrame::SetColors(const CColorTable* colors) {
    // A null table keeps the colours held so far.
    if (colors)
        colors_.CopyFrom(*colors);
}

// ---- commands ----

void CMainFrame::ToggleBar(QWidget* bar) { bar->setVisible(!bar->isVisible()); }

bool CMainFrame::OnCommand(int id) {
    switch (id) {
    case cmd::DatabaseToolbar: ToggleBar(dbBar_); return true;
    case cmd::LabelToolbar: ToggleBar(drawBar_); return true;
    case cmd::ToolPalette: ToggleBar(toolsBar_); return true;
    case cmd::StatusBar: ToggleBar(statusBar_); return true;
    case cmd::WindowCascade: CascadeWindows(); return true;
    case cmd::WindowTile: TileWindows(); return true;
    // Goes through closeEvent, so a running operation or a cancelled prompt can still hold the
    // exit back.
    case cmd::AppExit: close(); return true;
    case cmd::HelpTopics:
    case cmd::HelpIndex:
    case cmd::HelpFinder:
    case cmd::HelpUsing: {
        // The program ships no help reader.
        host::BoxRequest box;
        box.text = host::ResString(kHelpFailedString);
        box.caption = host::ResString(57344);
        box.icon = host::BoxIcon::Error;
        host::Ui().showBox(box);
        return true;
    }
    default: break;
    }
    // These numbers are all claimed here: one whose window is gone by now does nothing and is not
    // passed on to the base class.
    if (id >= cmd::WindowFirst) {
        const QList<QMdiSubWindow*> windows = MdiArea()->subWindowList();
        const qsizetype i = id - cmd::WindowFirst;
        if (i < windows.size())
            MdiArea()->setActiveSubWindow(windows[i]);
        return true;
    }
    return host::MdiFrameWindow::OnCommand(id);
}

bool CMainFrame::OnUpdateCommand(int id, host::CommandState& state) {
    switch (id) {
    case cmd::DatabaseToolbar: state.SetCheck(dbBar_->isVisible() ? 1 : 0); return true;
    case cmd::LabelToolbar: state.SetCheck(drawBar_->isVisible() ? 1 : 0); return true;
    case cmd::ToolPalette:
        state.Enable(toolPaletteEnabled_);
        state.SetCheck(toolsBar_->isVisible() ? 1 : 0);
        return true;
    case cmd::StatusBar: state.SetCheck(statusBar_->isVisible() ? 1 : 0); return true;
    case cmd::PaneActiveDatabase: {
        char name[256] = {};
        CurrentDatabaseName(name);
        state.SetText(host::FromCp1252(name));
        return true;
    }
    case cmd::PaneLabelType: state.SetText(QString()); return true;
    case cmd::WindowCascade:
    // Minimised windows count here too, though the arranging methods then leave them out.
    case cmd::WindowTile: state.Enable(!MdiArea()->subWindowList().isEmpty()); return true;
    case cmd::AppExit:
    case cmd::HelpTopics:
    case cmd::HelpIndex:
    case cmd::HelpFinder:
    case cmd::HelpUsing: return true;
    default: break;
    }
    if (id >= cmd::WindowFirst) {
        const QList<QMdiSubWindow*> windows = MdiArea()->subWindowList();
        const qsizetype i = id - cmd::WindowFirst;
        // The index is tested first, since the list may be shorter than when the menu was filled.
        state.SetCheck(i < windows.size() && windows[i] == MdiArea()->activeSubWindow() ? 1 : 0);
        return true;
    }
    return host::MdiFrameWindow::OnUpdateCommand(id, state);
}

void CMainFrame::UpdateCommandUI() {
    // There is nothing to refresh until Create has made the status bar.
    if (!statusBar_)
        return;
    for (QToolBar* bar : {static_cast<QToolBar*>(dbBar_), static_cast<QToolBar*>(drawBar_),
                          static_cast<QToolBar*>(toolsBar_)})
        toolbar::UpdateButtons(bar);
    for (int pane : {cmd::PaneActiveDatabase, cmd::PaneLabelType}) {
        const host::CommandState state = host::QueryCommand(pane);
        if (QLabel* label = statusBar_->Pane(pane))
            label->setText(state.textSet ? state.text : QString());
    }
    auto it = menuSets_.find(currentMenu_);
    if (it == menuSets_.end())
        return;
    // Items with a key need a current state even while their menu is closed, because Qt ignores
    // the shortcut of a disabled action.
    std::vector<QAction*> keyed;
    for (QMenu* popup : it->second.popups)
        CollectKeyedActions(popup, keyed);
    for (QAction* a : keyed)
        host::UpdateAction(a);
    for (QAction* a : it->second.accelerators)
        host::UpdateAction(a);
    host::UpdateAction(creditsKey_);
}

// ---- dropped files ----

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL is accepted while dragging; dropEvent then skips those that are not local files and
    // opens the rest in the order given.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            if (CLabelsApp* app = TheApp())
                app->OpenDocumentFile(url.toLocalFile());
    }
}
