/*
 * Arranges two kinds of child window in the workspace: one surrounds a view with rulers, a scroll
 * bar and a page bar, the other splits its room between a browser and an entry form.
 * OnCreateClient has to run first, since it makes the widgets the other methods work on. In the
 * first kind, changes of size, rulers or vertical bar end in RecalcLayout; in the second,
 * FitToPanes ties the window's size to its panes. Activation then brings the main window's menus,
 * palette and toolbars in step with the window.
 */
#include "editor/child_frames.h"

#include "dbengine/field_table.h"
#include "dbengine/open_database_table.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "dialogs/toolbar_db.h"
#include "dialogs/toolbar_draw_tools.h"
#include "docmodel/curr_page.h"
#include "editor/command_ids.h"
#include "editor/doc_prefs.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/main_frame.h"
#include "editor/page_bar.h"
#include "editor/ruler.h"
#include "editor/text_tool.h"
#include "host/doc_template.h"
#include "host/resources.h"

#include <QIcon>
#include <QLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kMinimumTrackSize = 100;
// New windows step down and right by a title bar, at least this much.
constexpr int kLeastCascadeStep = 20;
constexpr int kLabelIcon = 129;
constexpr int kDatabaseIcon = 130;

// The window carries the picture of its kind of document.
void ShowDocumentIcon(QMdiSubWindow* sub, int icon) {
    // The property remembers which icon is shown, so repeated activations do not load it again.
    // Before the first call it reads as 0, which matches neither icon number.
    if (!sub || sub->property("documentIcon").toInt() == icon)
        return;
    sub->setWindowIcon(QIcon(host::ResourcePath(QStringLiteral("icons/%1.svg").arg(icon))));
    sub->setProperty("documentIcon", icon);
}

int ScrollBarWidth(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// A bar is worth showing when its range is larger than its page.
bool NeedsBar(const ScrollState& s) { return s.minimum < s.maximum && s.page < s.maximum - s.minimum; }
}  // namespace

// ---- CChildFrame ----

CChildFrame::CChildFrame(QWidget* parent) : host::ChildFrame(parent) {
    setMinimumSize(kMinimumTrackSize, kMinimumTrackSize);
}

CChildFrame::~CChildFrame() = default;

bool CChildFrame::OnCreateClient(host::Document* document, host::DocTemplate* docTemplate) {
    host::View* view = CreateView(docTemplate, document, this);
    if (!view)
        return false;
    SetActiveView(view);
    pageBar_ = new CPageBar(this);
    pageBar_->setObjectName(QStringLiteral("pagebar103"));
    pageBar_->Setup();
    vscroll_ = new QScrollBar(Qt::Vertical, this);
    vscroll_->setObjectName(QStringLiteral("scrollbar%1").arg(kVerticalScrollBarId));
    hruler_ = new CRuler(CRuler::Horizontal, this);
    vruler_ = new CRuler(CRuler::Vertical, this);
    corner_ = new CRulerCorner(this);
    const ScrollState empty;
    // Has to follow the creation of the bars and rulers, because SetScrollState uses them without
    // a null test.
    SetScrollState(&empty, &empty);
    // Needed in its own right: SetScrollState lays out only when the vertical bar appears or
    // disappears.
    RecalcLayout();
    return true;
}

CLabelsView* CChildFrame::LabelView() const { return qobject_cast<CLabelsView*>(GetActiveView()); }

CLabelsDoc* CChildFrame::LabelDocument() const { return dynamic_cast<CLabelsDoc*>(GetActiveDocument()); }

void CChildFrame::ActivateFrame(bool showMaximized) {
    ShowDocumentIcon(SubWindow(), kLabelIcon);
    // Placed before it shows: that is also where it comes back to from
    // maximised, whether it was made so or took over another's state.
    if (!placed_)
        PlaceInWorkspace(DefaultPlacement());
    host::ChildFrame::ActivateFrame(showMaximized);
    CMainFrame* main = TheMainFrame();
    if (!main)
        return;
    main->BuildLabelMenus();
    // Taken here so that the next activation has a state to restore even if the window was never
    // left before.
    paletteWasVisible_ = main->ToolPalette()->isVisible();
    // The tool palette that came up with the window narrows the workspace.
    if (main->layout())
        main->layout()->activate();
    // Fits the window's present geometry a second time, now against the narrowed area.
    if (QMdiSubWindow* sub = SubWindow())
        PlaceInWorkspace(sub->geometry());
}

// Moves the window to the wanted rectangle, clamped into the workspace. Without a workspace, or
// while maximised or minimised, it does nothing and leaves placed_ alone, so ActivateFrame will
// try again for a window not yet placed.
void CChildFrame::PlaceInWorkspace(const QRect& wanted) {
    QMdiSubWindow* sub = SubWindow();
    if (!sub || !sub->mdiArea() || sub->isMaximized() || sub->isMinimized())
        return;
    const QRect area = sub->mdiArea()->viewport()->rect();
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    // The edges are built from left plus width because QRect's right() and bottom() lie one pixel
    // further in: a width of 100 from 0 gives 100 here, where right() gives 99.
    auto rectOf = [](const QRect& q) {
        return Rect{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
    };
    const Rect r = ClampIntoClientArea(rectOf(wanted), rectOf(area), Size{least.width(), least.height()});
    const QRect placed(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (placed != sub->geometry())
        sub->setGeometry(placed);
    placed_ = true;
}

void CChildFrame::PlaceStored(const QRect& stored) {
    QMdiSubWindow* sub = SubWindow();
    if (!sub)
        return;
    // The view should have at least the room of the least window; the
    // rulers, the scroll bar and the page bar come around it.
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    const QSize usable = least + QSize(kVerticalRulerWidth + ScrollBarWidth(this),
                                       kHorizontalRulerHeight + (pageBar_ ? pageBar_->height() : 0));
    // Both directions must be large enough; a stored rectangle that is too narrow or too low is
    // dropped whole for the default one, not widened.
    const bool roomy = stored.width() >= usable.width() && stored.height() >= usable.height();
    PlaceInWorkspace(roomy ? stored : DefaultPlacement());
}

QRect CChildFrame::DefaultPlacement() const {
    QMdiSubWindow* sub = SubWindow();
    QMdiArea* mdi = sub ? sub->mdiArea() : nullptr;
    // With no workspace to measure, the present geometry is the answer.
    if (!mdi)
        return sub ? sub->geometry() : geometry();
    const QRect area = mdi->viewport()->rect();
    // The lower bound also keeps the divisor below above zero when the style reports no title bar
    // height.
    const int step = std::max(kLeastCascadeStep, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    // The steps take a third of the height; a window after the last step
    // starts over at the corner.
    const int steps = std::max(0, area.height() / (3 * step));
    const QList<QMdiSubWindow*> windows = mdi->subWindowList();
    // The window itself may already be in the list and must not count as one of its own
    // predecessors.
    const int others = int(windows.size()) - (windows.contains(sub) ? 1 : 0);
    const int k = others % (steps + 1);
    // The size leaves room for the last step, so a window there still ends at the area's edge.
    // With an area of 800 by 600 and a step of 30 there are 6 steps: each window is 620 by 420,
    // the seventh starts at 180 and ends at 600, and the eighth is back at the corner.
    return QRect(area.left() + k * step, area.top() + k * step, area.width() - steps * step,
                 area.height() - steps * step);
}

void CChildFrame::OnMDIActivate(bool activate) {
    host::ChildFrame::OnMDIActivate(activate);
    CMainFrame* main = TheMainFrame();
    if (!main)
        return;
    // Each window remembers whether the palette was up when it was left.
    if (activate) {
        if (paletteWasVisible_)
            main->ToolPalette()->show();
    } else {
        // Must be read before the palette is hidden, or the window would always remember it as
        // down.
        paletteWasVisible_ = main->ToolPalette()->isVisible();
        main->ToolPalette()->hide();
    }
    main->OnLabelWindowActivate(activate);
    // Null on deactivation, so the rest runs only for a window that is becoming active and whose
    // document has a current page.
    CLabelsDoc* doc = activate ? LabelDocument() : nullptr;
    if (!doc || !doc->CurrPage())
        return;
    doc->EnableToolbarControl(130, true);
    if (doc->currentTool == kTextToolId)
        doc->EnableToolbarControl(132, true);
    main->SetColors(doc->ColorTable());
    // The current database may have changed while another window was active.
    doc->CurrPage()->RefreshDataFrames();
    doc->CurrPage()->SetRedrawState(1);
}

bool CChildFrame::OnCommand(int id) {
    if (id != cmd::ShowRulers)
        return host::ChildFrame::OnCommand(id);
    // The flag is this window's own, so other windows keep their rulers as they are.
    rulersShown_ = !rulersShown_;
    RecalcLayout();
    return true;
}

bool CChildFrame::OnUpdateCommand(int id, host::CommandState& state) {
    if (id != cmd::ShowRulers)
        return host::ChildFrame::OnUpdateCommand(id, state);
    state.SetCheck(rulersShown_ ? 1 : 0);
    return true;
}

void CChildFrame::SetZoomText(const QString& text) { pageBar_->ZoomText()->setText(text); }

void CChildFrame::SetPageText(int current, int count) {
    pageBar_->PageText()->setText(QStringLiteral("pg. %1 of %2").arg(current).arg(count));
}

void CChildFrame::EnablePageArrows(bool previous, bool next) {
    if (pageBar_->PreviousButton()->isEnabled() != previous)
        pageBar_->PreviousButton()->setEnabled(previous);
    if (pageBar_->NextButton()->isEnabled() != next)
        pageBar_->NextButton()->setEnabled(next);
}

// The reverse of Apply: QScrollBar's maximum is the last position the bar can take, so the page is
// added to get the end of the range. A bar running from 0 to 800 with a page of 200 reads as 0 to
// 1000.
ScrollState CChildFrame::Read(const QScrollBar* bar) {
    ScrollState s;
    s.minimum = bar->minimum();
    s.maximum = bar->maximum() + bar->pageStep();
    s.page = bar->pageStep();
    s.position = bar->value();
    return s;
}

// The range includes the last page, as the window system's bars count it.
void CChildFrame::Apply(QScrollBar* bar, const ScrollState& state) {
    bar->setPageStep(std::max(state.page, 0));
    // A range of 0 to 1000 with a page of 200 lets the bar run from 0 to 800. When the page
    // exceeds the range, as with 0 to 100 and a page of 200, the maximum is held at the minimum
    // and the bar cannot move; Read then reports 0 to 200.
    bar->setRange(state.minimum, std::max(state.minimum, state.maximum - std::max(state.page, 0)));
    // Comes after the range, since setValue clamps to whatever range is in force.
    bar->setValue(state.position);
}

// A null pointer skips that direction. Before OnCreateClient has made the bars, the caller's
// values stay untouched.
void CChildFrame::GetScrollState(ScrollState* horizontal, ScrollState* vertical) const {
    if (horizontal && pageBar_)
        *horizontal = Read(pageBar_->ScrollBar());
    if (vertical && vscroll_)
        *vertical = Read(vscroll_);
}

void CChildFrame::GetScrollBarsVisible(bool* horizontal, bool* vertical) const {
    // isHidden tells what was asked of the bar itself; isVisible would also be false whenever the
    // window around it is not showing.
    if (horizontal)
        *horizontal = pageBar_ && !pageBar_->ScrollBar()->isHidden();
    if (vertical)
        *vertical = vscrollVisible_;
}

// A null state leaves its direction alone, so the view can update one bar without the other.
void CChildFrame::SetScrollState(const ScrollState* horizontal, const ScrollState* vertical) {
    if (horizontal) {
        Apply(pageBar_->ScrollBar(), *horizontal);
        const bool show = NeedsBar(*horizontal);
        pageBar_->ScrollBar()->setHidden(!show);
        // Without a bar there is nothing to scroll, so the ruler returns to 0 whatever position
        // the state holds.
        hruler_->SetOffset(show ? horizontal->position : 0);
    }
    if (vertical) {
        Apply(vscroll_, *vertical);
        const bool show = NeedsBar(*vertical);
        // Only the vertical bar takes width from the view; the horizontal one sits in the page
        // bar. The layout is therefore redone here alone, and only on a change, so plain scrolling
        // does not trigger it. The flag is set first because RecalcLayout reads it.
        if (show != vscrollVisible_) {
            vscrollVisible_ = show;
            RecalcLayout();
        }
        vruler_->SetOffset(show ? vertical->position : 0);
    }
}

// The room for the view with the vertical bar's width taken off even while that bar is hidden. The
// result thus does not depend on the bar, and a decision to show it cannot change the figure the
// decision was based on.
QSize CChildFrame::GetViewArea() const {
    const int w = width() - ScrollBarWidth(this) - (rulersShown_ ? kVerticalRulerWidth : 0);
    const int h =
        height() - (pageBar_ ? pageBar_->height() : 0) - (rulersShown_ ? kHorizontalRulerHeight : 0);
    return {w, h};
}

void CChildFrame::RecalcLayout() {
    // Resize events can arrive before OnCreateClient has made the children. The corner is made
    // last, so once it exists the vertical bar does too.
    if (!pageBar_ || !hruler_ || !vruler_ || !corner_)
        return;
    const int left = rulersShown_ ? kVerticalRulerWidth : 0;
    const int top = rulersShown_ ? kHorizontalRulerHeight : 0;
    const int sb = ScrollBarWidth(this);
    // The strip really taken from the view and the horizontal ruler, 0 while the bar is hidden; sb
    // stays the bar's full width and serves to place it.
    const int right = vscrollVisible_ ? sb : 0;
    const int barHeight = pageBar_->height();
    const int bottom = height() - barHeight;
    if (host::View* view = GetActiveView())
        view->setGeometry(left, top, std::max(0, width() - left - right), std::max(0, bottom - top));
    pageBar_->setGeometry(0, bottom, width(), barHeight);
    pageBar_->show();
    hruler_->setVisible(rulersShown_);
    vruler_->setVisible(rulersShown_);
    corner_->setVisible(rulersShown_);
    vscroll_->setVisible(vscrollVisible_);
    // Runs from the window's top, beside the horizontal ruler, down to the page bar.
    vscroll_->setGeometry(width() - sb, 0, sb, bottom);
    hruler_->setGeometry(kVerticalRulerWidth, 0, width() - kVerticalRulerWidth - right,
                         kHorizontalRulerHeight);
    vruler_->setGeometry(0, kHorizontalRulerHeight, kVerticalRulerWidth, bottom - kHorizontalRulerHeight);
    corner_->setGeometry(0, 0, kVerticalRulerWidth, kHorizontalRulerHeight);
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
    host::ChildFrame::resizeEvent(event);
    // While minimised, the children keep the places they had.
    if (!isMinimized())
        RecalcLayout();
}

// ---- CChFrameDB ----

CChFrameDB::CChFrameDB(QWidget* parent) : host::ChildFrame(parent) {}

CChFrameDB::~CChFrameDB() = default;

bool CChFrameDB::OnCreateClient(host::Document* document, host::DocTemplate*) {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("splitter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    splitter_->setChildrenCollapsible(false);
    browser_ = new CViewBrowser(splitter_);
    form_ = new CViewDataEntry(splitter_);
    browser_->AttachDocument(document);
    form_->AttachDocument(document);
    splitter_->addWidget(browser_);
    splitter_->addWidget(form_);
    browser_->setMinimumWidth(browser_->sizeHint().width());
    splitter_->setSizes({browser_->sizeHint().width(), form_->sizeHint().width()});
    // Extra width goes to the form; the browser keeps its own.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    // Dragging the handle changes the browser's width, which MaximumTrackSize counts, so the
    // window's limit has to be worked out again.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { FitToPanes(); });
    SetActiveView(form_);
    // Set last, because MaximumTrackSize and FitToPanes use this flag to tell that the splitter
    // and both panes exist.
    panesCreated_ = true;
    return true;
}

// Counts the browser at its present width, which the user can drag, but the form at its preferred
// one. A handle of 5, a form of 400 and a browser of 150 give 555; the height is that of the
// taller pane. Empty until the panes exist.
QSize CChFrameDB::MaximumTrackSize() const {
    if (!panesCreated_)
        return {};
    const int extraWidth = splitter_->handleWidth();
    const int width = extraWidth + form_->sizeHint().width() + browser_->width();
    const int height = std::max(browser_->sizeHint().height(), form_->sizeHint().height());
    return {width, height};
}

void CChFrameDB::ActivateFrame(bool showMaximized) {
    ShowDocumentIcon(SubWindow(), kDatabaseIcon);
    host::ChildFrame::ActivateFrame(showMaximized);
    // Done at the first activation only: the signal must not be connected twice, and later
    // activations should keep the size the user has chosen.
    if (!sizeKnown_) {
        sizeKnown_ = true;
        if (QMdiSubWindow* sub = SubWindow())
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] { FitToPanes(); });
        FitToPanes();
    }
}

// The window shows both panes whole and can grow no larger.
void CChFrameDB::FitToPanes() {
    QMdiSubWindow* sub = SubWindow();
    if (!sub || !panesCreated_)
        return;
    // Maximised, the window fills the area: the form takes the room.
    if (sub->isMaximized()) {
        // Lifts the limit set below for the normal state, which would otherwise hold the window at
        // the size of its panes. On restoring, the state change calls this method again and the
        // limit returns.
        sub->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (QMdiArea* area = sub->mdiArea())
            sub->setGeometry(area->viewport()->rect());
        return;
    }
    // The limit applies to the outer window, so title bar and borders are added. If the outer
    // window is 8 wider and 34 taller than this frame, panes of 555 by 350 need 563 by 384.
    const QSize decoration = sub->size() - size();
    const QSize wanted = MaximumTrackSize() + decoration;
    sub->setMaximumSize(wanted);
    QSize target = wanted;
    // Only the size is cut to the workspace, not the maximum, so the window can still be enlarged
    // when the workspace grows.
    if (QMdiArea* area = sub->mdiArea())
        target = target.boundedTo(area->viewport()->size());
    sub->resize(target);
}

void CChFrameDB::OnMDIActivate(bool activate) {
    host::ChildFrame::OnMDIActivate(activate);
    // Without a form, or with a document of another kind, this is null and the current database
    // stays as it is.
    auto* doc = dynamic_cast<CDBDocument*>(form_ ? form_->GetDocument() : nullptr);
    // Activation and deactivation alike leave this database current.
    if (doc) {
        SetCurrentDatabase(doc);
        LoadUserFieldNames(doc->Header().userFieldNames);
    }
    CMainFrame* main = TheMainFrame();
    if (!main)
        return;
    main->BuildDatabaseMenus();
    main->OnDatabaseWindowActivate(activate);
    main->RefreshFieldMenus();
    main->DatabaseToolBar()->FillFieldLists();
    // Tested apart from the steps above, which refresh the main window's menus and lists even when
    // there is no database document.
    if (doc) {
        doc->UpdateDBToolbar();
        UpdateFindDialogUserFields();
    }
}
