/*
 * Shows a label document through an offscreen surface, and turns mouse, keyboard and scroll bar
 * input into tool events and view movement. Invalidation marks both the surface and the widget;
 * painting first has the document redraw the stale parts of the surface, then copies it to the
 * window. The two scroll states hold the wanted position, while the surface's viewport origin
 * holds the one applied, so a change is published to the bars and then applied. Coordinates arrive
 * in window pixels and are converted to logical ones before tools see them. Rubber bands are XORed
 * onto the surface and must be drawn in pairs.
 */
#include "editor/labels_view.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/draw_tool.h"
#include "editor/labels_doc.h"
#include "editor/page_bar.h"
#include "editor/ruler.h"
#include "editor/zoom.h"
#include "host/cp1252.h"
#include "host/input.h"
#include "host/mdi_frame.h"
#include "platform/alerts.h"
#include "platform/draw_routines.h"
#include "platform/input_state.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int32_t kTextTool = 1;
// Taken by the view and left without effect.
constexpr int kIgnoredCommands[] = {cmd::ViewIgnored1, cmd::ViewIgnored2};

// Set by a right press in any label view, used by the matching release.
bool gRightButtonDown = false;

// The range test relies on consecutive key codes: in the Windows virtual-key numbering Home, Left,
// Up and Right lie between End and Down. Delete stands apart and is tested alone.
bool IsNavigationKey(int key) {
    return (key >= host::vk::End && key <= host::vk::Down) || key == host::vk::Delete;
}

// The control characters a tool takes as typed keys: Backspace, Tab and
// Return. Any other (a Ctrl+letter the menus do not use, Esc) is no text.
bool IsTypedCharacter(int code) {
    return (code >= 0x20 && code != 0x7F) || code == host::vk::Back || code == host::vk::Tab ||
           code == host::vk::Return;
}

// A bar shows when its range is larger than its page, as the frame decides.
bool BarShown(const ScrollState& s) { return s.minimum < s.maximum && s.page < s.maximum - s.minimum; }

// The last position of a bar: one past max - page, as line and page
// scrolling reach it.
int32_t LastPosition(const ScrollState& s) { return std::max(0, s.maximum - s.page + 1); }

}  // namespace

// A slider move becomes thumb tracking, the case in which OnScroll uses the position it is given.
// An unlisted action becomes kScrollEnd, for which OnScroll does nothing.
int32_t CLabelsView::ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return kScrollLineUp;
    case QAbstractSlider::SliderSingleStepAdd: return kScrollLineDown;
    case QAbstractSlider::SliderPageStepSub: return kScrollPageUp;
    case QAbstractSlider::SliderPageStepAdd: return kScrollPageDown;
    case QAbstractSlider::SliderToMinimum: return kScrollTop;
    case QAbstractSlider::SliderToMaximum: return kScrollBottom;
    case QAbstractSlider::SliderMove: return kScrollThumbTrack;
    default: return kScrollEnd;
    }
}

// The current target starts as the surface's own context. Painting is declared opaque because the
// surface supplies the pixels, which spares Qt clearing the background, and mouse tracking
// delivers moves with no button down, needed for the ruler markers and the tool cursor.
CLabelsView::CLabelsView(QWidget* parent) : host::View(parent), dc_(&surface_.drawContext()) {
    dc_->setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
    dc_->setStretchMode(host::StretchMode::Halftone);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// The document's pointer is cleared only if it still names this view, so a view that has since
// replaced it stays registered.
CLabelsView::~CLabelsView() {
    if (CLabelsDoc* doc = GetDocument(); doc && doc->View() == this)
        doc->SetView(nullptr);
}

CLabelsDoc* CLabelsView::GetDocument() const { return static_cast<CLabelsDoc*>(host::View::GetDocument()); }

CChildFrame* CLabelsView::Frame() const { return qobject_cast<CChildFrame*>(GetParentFrame()); }

void CLabelsView::OnInitialUpdate() {
    CLabelsDoc* doc = GetDocument();
    if (!doc)
        return;
    // The surface gets its size before anything below can draw or scroll. The document learns of
    // the view only after the rulers are known, and its first-show step runs once the scroll
    // extent is set.
    surface_.resize(width(), height());
    if (CChildFrame* frame = Frame()) {
        horizontalRuler_ = frame->HorizontalRuler();
        verticalRuler_ = frame->VerticalRuler();
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        for (CRuler* ruler : {horizontalRuler_, verticalRuler_})
            if (ruler)
                ruler->SetScreenOffset(origin);
        if (frame->Corner())
            frame->Corner()->SetDocument(doc);
        ConnectScrollBar(frame->VerticalScrollBar(), Qt::Vertical);
    }
    doc->SetView(this);
    Rect extent;
    doc->GetExtentRect(&extent);
    SetScrollExtent(extent.right, extent.bottom);
    doc->OnFirstShow();
    // Set last: until then resizeEvent does not refit the zoom, which would act on a view still
    // being set up.
    initialised_ = true;
}

void CLabelsView::ConnectScrollBar(QScrollBar* bar, Qt::Orientation orientation) {
    if (!bar)
        return;
    // Qt emits actionTriggered after moving the slider position but before the value follows, so
    // the position set inside the handler is the one that takes effect. Passing this as context
    // ends the connection when the view is destroyed.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, orientation](int action) {
        OnScroll(orientation, ScrollCodeOf(action), bar->sliderPosition());
        // The bar shows the position the view chose, not its own step.
        const ScrollState& s = orientation == Qt::Horizontal ? horizontal_ : vertical_;
        bar->setSliderPosition(s.position);
    });
}

bool CLabelsView::OnCommand(int id) {
    // The offset from the first id is the view size itself, so the ids must stay consecutive and
    // in the order of the sizes. The third command of the range selects size 2.
    if (id >= kFirstViewSizeCommand && id <= kLastViewSizeCommand) {
        if (CLabelsDoc* doc = GetDocument())
            doc->SetViewSize(int16_t(id - kFirstViewSizeCommand), true);
        return true;
    }
    // An ignored command still returns true, which keeps it from reaching the base class.
    return std::find(std::begin(kIgnoredCommands), std::end(kIgnoredCommands), id) !=
               std::end(kIgnoredCommands) ||
           host::View::OnCommand(id);
}

bool CLabelsView::OnUpdateCommand(int id, host::CommandState& state) {
    if ((id >= kFirstViewSizeCommand && id <= kLastViewSizeCommand) ||
        std::find(std::begin(kIgnoredCommands), std::end(kIgnoredCommands), id) !=
            std::end(kIgnoredCommands)) {
        state.Enable(true);
        return true;
    }
    return host::View::OnUpdateCommand(id, state);
}

// ---- drawing targets ----

host::DrawContext& CLabelsView::DrawingContext() { return *dc_; }

// Redirects drawing to another context until the matching pop. The current target is saved with
// its viewport origin, so pushing the same context again also works even though its origin is then
// zeroed. On false nothing was pushed, and the caller must not pop.
bool CLabelsView::PushDrawTarget(host::DrawContext& dc) {
    if (depth_ + 1 >= kDrawTargetStackSize)
        return false;
    stack_[size_t(++depth_)] = Target{dc_, dc_->viewportOrigin()};
    dc_ = &dc;
    dc.setViewportOrigin(Point{});
    return true;
}

// Undoes the latest push, restoring the earlier context and the origin it had at that time. With
// nothing pushed it does nothing.
void CLabelsView::PopDrawTarget() {
    if (depth_ < 0)
        return;
    const Target& target = stack_[size_t(depth_--)];
    dc_ = target.dc;
    dc_->setViewportOrigin(target.viewportOrigin);
}

// ---- conversions ----

void CLabelsView::PointToDevice(Point* p) { *p = dc_->toDevice(*p); }

void CLabelsView::RectToDevice(Rect* r) { *r = dc_->toDevice(*r); }

void CLabelsView::PointToLogical(Point* p) { *p = dc_->toLogical(*p); }

void CLabelsView::RectToLogical(Rect* r) { *r = dc_->toLogical(*r); }

// A region is only shifted, not scaled. With a viewport origin of (-50, -30) and no pushed target,
// a region at (100, 100) moves to (50, 70). The window origin counts only while a target is
// pushed.
void CLabelsView::RegionToDevice(host::Region* region) {
    const Point vp = dc_->viewportOrigin();
    const Point wo = depth_ >= 0 ? dc_->windowOrigin() : Point{};
    region->offset(vp.x - wo.x, vp.y - wo.y);
}

// Uses the opposite offset to RegionToDevice, so converting there and back under the same target
// restores the region.
void CLabelsView::RegionToLogical(host::Region* region) {
    const Point vp = dc_->viewportOrigin();
    const Point wo = depth_ >= 0 ? dc_->windowOrigin() : Point{};
    region->offset(wo.x - vp.x, wo.y - vp.y);
}

void CLabelsView::GetLogicalClientRect(Rect* out) { *out = dc_->toLogical(Rect{0, 0, width(), height()}); }

Point CLabelsView::CursorInView() const {
    const Point screen = host::Input().cursorPos();
    const QPoint local = mapFromGlobal(QPoint(screen.x, screen.y));
    return Point{local.x(), local.y()};
}

// ---- painting ----

void CLabelsView::RedrawInvalid() {
    // The surface hands its context to the callback for the parts that are out of date. Without a
    // document the callback draws nothing.
    CLabelsDoc* doc = GetDocument();
    surface_.redrawInvalid([doc](host::DrawContext& dc, const host::Region&) {
        if (doc)
            doc->DrawView(dc);
    });
}

// Brings the surface up to date and then repaints at once instead of waiting for the event loop,
// so a scroll is visible before the next input is handled.
void CLabelsView::UpdateNow() {
    RedrawInvalid();
    repaint();
}

void CLabelsView::InvalidateLogical(const Rect& r) {
    // Converts with the surface's context rather than the current target, so the right pixels are
    // marked even while another target is pushed. The surface needs the mark to be redrawn, the
    // widget to be copied to the window again.
    const Rect device = surface_.drawContext().toDevice(r);
    surface_.invalidate(QRegion(device.left, device.top, device.width(), device.height()));
    update(device.left, device.top, device.width(), device.height());
}

void CLabelsView::InvalidateLogical(const host::Region& region) {
    host::Region device = region;
    const Point vp = surface_.drawContext().viewportOrigin();
    device.offset(vp.x, vp.y);
    surface_.invalidate(device.pixels());
    update(device.pixels());
}

void CLabelsView::InvalidateAll() {
    surface_.invalidate(QRegion(0, 0, surface_.image().width(), surface_.image().height()));
    update();
}

void CLabelsView::paintEvent(QPaintEvent* event) {
    // The surface must be current before it is copied, or the window would show stale pixels.
    RedrawInvalid();
    QPainter painter(this);
    surface_.paint(painter, event->region());
}

void CLabelsView::resizeEvent(QResizeEvent* event) {
    host::View::resizeEvent(event);
    // The surface takes the new size before ApplyClientSize, which may scroll and redraw it.
    // Refitting the zoom comes last, because it works from the new client size.
    surface_.resize(width(), height());
    CLabelsDoc* doc = GetDocument();
    if (doc)
        doc->CurrPage()->SetRedrawState(kRedrawDrawn);
    ApplyClientSize(width(), height());
    if (doc && initialised_ && doc->CurrPage()->Zoom().mode == kViewSizeFit)
        doc->SetViewSize(kViewSizeFit, true);
}

// ---- scrolling ----

void CLabelsView::PublishBars() {
    CChildFrame* frame = Frame();
    if (!frame)
        return;
    // Setting the bars can report a scroll back to this view. The flag makes OnScroll drop such
    // calls, which would otherwise re-enter it in the middle of an update.
    publishing_ = true;
    frame->SetScrollState(&horizontal_, &vertical_);
    publishing_ = false;
}

// Brings the surface in line with the scroll states and returns whether it moved. A bar that is
// not shown counts as position 0, whatever its state says.
bool CLabelsView::ApplyPositions(bool repaintNow) {
    const Point position{BarShown(horizontal_) ? horizontal_.position : 0,
                         BarShown(vertical_) ? vertical_.position : 0};
    if (position == scrolled_)
        return false;
    // The picture moves against the scroll position: going from 100 to 140 shifts it by -40. Only
    // the strip this uncovers has to be drawn again. The old position must be used here before it
    // is replaced.
    const QRegion uncovered = surface_.scroll(scrolled_.x - position.x, scrolled_.y - position.y);
    scrolled_ = position;
    surface_.drawContext().setViewportOrigin(Point{-position.x, -position.y});
    // Patterns and dotted edges keep to the page as it moves, so that what
    // the scroll moved meets what is drawn anew beside it.
    surface_.drawContext().setBrushOrigin(Point{-position.x, -position.y});
    if (!uncovered.isEmpty()) {
        if (CLabelsDoc* doc = GetDocument())
            doc->CurrPage()->SetRedrawState(kRedrawDrawn);
        if (repaintNow)
            UpdateNow();
        else
            update();
    }
    return true;
}

void CLabelsView::OnScroll(Qt::Orientation bar, int32_t code, int32_t position) {
    if (publishing_)
        return;
    ScrollState& s = bar == Qt::Horizontal ? horizontal_ : vertical_;
    CLabelsDoc* doc = GetDocument();
    const int32_t speed = doc ? doc->scrollingSpeed : autoScrollStep;
    // A line step is never longer than a page, so a small window does not skip content.
    const int32_t step = std::min(speed, s.page);
    const int32_t pos = s.position;
    int32_t next = pos;
    switch (code) {
    case kScrollLineUp: next = pos <= step ? 0 : pos - step; break;
    case kScrollLineDown:
        // With a maximum of 1000, a page of 400 and a step of 20 the limit is 581: from 575 the
        // view goes to 595, while from 590 it goes straight to the last position, 601.
        next = pos < s.maximum - s.page - step + 1 ? pos + step : s.maximum - s.page + 1;
        break;
    case kScrollPageUp: next = pos <= s.page ? 0 : pos - s.page; break;
    case kScrollPageDown:
        // With the same figures the limit is 201: from 200 a page leads to 600, and from 201 on it
        // leads to 601.
        next = pos < s.maximum - 2 * s.page + 1 ? pos + s.page : s.maximum - s.page + 1;
        break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: next = position; break;
    case kScrollTop: next = 0; break;
    case kScrollBottom: next = s.maximum - s.page; break;
    default: return;
    }
    // A thumb position from outside or a bar without room stays in range.
    next = std::clamp(next, 0, LastPosition(s));
    if (next == pos)
        return;
    // Stored first, since both calls below read the state rather than the local value.
    s.position = next;
    PublishBars();
    ApplyPositions(true);
}

void CLabelsView::SetScrollExtent(int32_t w, int32_t h, bool checkBars) {
    // An extent smaller than the window in either direction sends the view to the origin first,
    // while the old ranges still hold.
    if (w < width() || h < height())
        ScrollTo(0, 0, checkBars);
    horizontal_ = ScrollState{0, w, width(), horizontal_.position};
    vertical_ = ScrollState{0, h, height(), vertical_.position};
    // The bars keep their thumb inside the new range, and so does the view.
    horizontal_.position = std::clamp(horizontal_.position, 0, LastPosition(horizontal_));
    // With a height of 500 in a window of 400 the last position is 101, so an earlier position of
    // 300 becomes 101.
    vertical_.position = std::clamp(vertical_.position, 0, LastPosition(vertical_));
    PublishBars();
    ApplyPositions(checkBars);
}

// A larger window lowers the last position: with a maximum of 1000, growing the page from 400 to
// 700 pulls a position of 500 back to 301. If that moves the view, the whole surface is redrawn,
// not just the uncovered strip.
void CLabelsView::ApplyClientSize(int32_t w, int32_t h) {
    vertical_.page = h;
    vertical_.position = std::clamp(vertical_.position, 0, LastPosition(vertical_));
    horizontal_.page = w;
    horizontal_.position = std::clamp(horizontal_.position, 0, LastPosition(horizontal_));
    PublishBars();
    if (ApplyPositions(false)) {
        if (CLabelsDoc* doc = GetDocument())
            doc->CurrPage()->SetRedrawState(kRedrawDrawn);
        InvalidateAll();
        UpdateNow();
    }
}

// Clamps the target and returns whether a stored position changed. With checkBars a direction
// whose bar is hidden is held at 0; without it both are treated as shown. The flag also decides
// whether uncovered parts are repainted at once or queued.
bool CLabelsView::ScrollTo(int32_t x, int32_t y, bool checkBars) {
    const bool horizontalShown = !checkBars || BarShown(horizontal_);
    const bool verticalShown = !checkBars || BarShown(vertical_);
    const int32_t nx = horizontalShown ? std::clamp(x, 0, LastPosition(horizontal_)) : 0;
    const int32_t ny = verticalShown ? std::clamp(y, 0, LastPosition(vertical_)) : 0;
    if (nx == horizontal_.position && ny == vertical_.position)
        return false;
    horizontal_.position = nx;
    vertical_.position = ny;
    PublishBars();
    ApplyPositions(checkBars);
    return true;
}

bool CLabelsView::ScrollBy(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0)
        return false;
    return ScrollTo(horizontal_.position + dx, vertical_.position + dy, true);
}

// The far edge is already outside: in a window 800 wide, x = 800 scrolls and 799 does not. With
// scroll off it only tells whether the point lies outside; with it on, the result says whether the
// view moved, which is false at the end of the range.
bool CLabelsView::AutoScrollAtEdge(int32_t x, int32_t y, bool scroll) {
    const int32_t dx = x < 0 ? -autoScrollStep : x >= width() ? autoScrollStep : 0;
    const int32_t dy = y < 0 ? -autoScrollStep : y >= height() ? autoScrollStep : 0;
    if (scroll)
        return ScrollBy(dx, dy);
    return dx != 0 || dy != 0;
}

// A point outside the window is brought to its middle, as far as the range allows; a direction in
// which it is already visible stays put. In a window 800 wide, a device x of 1000 scrolls by 600
// and lands at 400.
bool CLabelsView::MakePointVisible(int32_t x, int32_t y) {
    Point device{x, y};
    PointToDevice(&device);
    const int32_t dx = device.x < 0 || device.x >= width() ? device.x - width() / 2 : 0;
    const int32_t dy = device.y < 0 || device.y >= height() ? device.y - height() / 2 : 0;
    return ScrollBy(dx, dy);
}

// ---- rulers ----

void CLabelsView::ShowRulerRange(const Point& first, const Point* second) {
    if (horizontalRuler_)
        horizontalRuler_->TrackMarkers(first.x, second ? second->x : -1);
    if (verticalRuler_)
        verticalRuler_->TrackMarkers(first.y, second ? second->y : -1);
}

// Only starts the drag: mouse moves carry the crosshair along, and the left release hands the
// final point to the rulers.
void CLabelsView::OnSetOrigin() {
    dragMode_ = kDragOrigin;
    Capture(true);
}

void CLabelsView::OnSetGuide(const Point& screenPoint, int32_t rulerOrientation) {
    const QPoint local = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    Point logical{local.x(), local.y()};
    PointToLogical(&logical);
    // Tracking runs its own loop until the left button is up, so this returns after the guide has
    // been placed.
    TrackGuide(logical, rulerOrientation == 2);
}

// ---- input ----

void CLabelsView::Capture(bool on) {
    // The flag is set even for a hidden view, where the grab is skipped because Qt lets only
    // visible widgets grab the mouse.
    captured_ = on;
    if (!isVisible())
        return;
    if (on)
        grabMouse();
    else
        releaseMouse();
}

// XOR drawing means a second call with the same point erases the first, so a move draws the old
// point and then the new one. The point (-1, -1) stands for no crosshair. The marks go onto the
// surface without invalidating it, and update() merely copies them to the window.
void CLabelsView::DrawCrosshair(const Point& at) {
    if (at.x == -1 && at.y == -1)
        return;
    host::DrawContext& dc = surface_.drawContext();
    Rect client;
    GetLogicalClientRect(&client);
    XorDottedBand(dc, client.left, at.y, client.right, at.y);
    XorDottedBand(dc, at.x, client.top, at.x, client.bottom);
    update();
}

void CLabelsView::DispatchPress(QMouseEvent* event, uint8_t count) {
    CLabelsDoc* doc = GetDocument();
    if (!doc)
        return;
    const Point device{int32_t(event->position().x()), int32_t(event->position().y())};
    if (event->button() == Qt::RightButton) {
        // A right press is only noted; the tool's context menu opens on the release.
        gRightButtonDown = true;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    Point logical = device;
    PointToLogical(&logical);
    ToolMouseEvent press;
    press.x = logical.x;
    press.y = logical.y;
    press.shift = (event->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    press.ctrl = (event->modifiers() & Qt::ControlModifier) ? 1 : 0;
    press.alt = host::Input().isKeyDown(host::vk::Menu) ? 1 : 0;
    clickCount_ = count;
    // The text tool counts a third and fourth press on the same spot.
    if (doc->currentTool == kTextTool && device == lastClickPoint_ &&
        (lastClickCount_ == 2 || lastClickCount_ == 3))
        clickCount_ = uint8_t(lastClickCount_ + 1);
    lastClickPoint_ = device;
    CDrawTool* tool = doc->Tool(doc->currentTool);
    const bool handled = tool && tool->OnMouseDown(press);
    // A single press the tool has handled ends here. An unhandled one with Ctrl and Alt starts
    // dragging the contents. A double click always goes on to the code below.
    if (handled && count == 1) {
        lastClickCount_ = clickCount_;
        clickCount_ = 0;
        return;
    }
    if (count == 1 && press.ctrl && press.alt) {
        dragMode_ = kDragContents;
        dragAnchor_ = logical;
        Capture(true);
    }
    crosshairPoint_ = logical;
    // A fourth click stores 0, so the next press starts counting afresh. The current count is
    // cleared on both ways out and holds only while the tool handles the press.
    lastClickCount_ = clickCount_ > 3 ? 0 : clickCount_;
    clickCount_ = 0;
}

void CLabelsView::mousePressEvent(QMouseEvent* event) { DispatchPress(event, 1); }

void CLabelsView::mouseDoubleClickEvent(QMouseEvent* event) { DispatchPress(event, 2); }

void CLabelsView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const Point screen{global.x(), global.y()};
    ShowRulerRange(screen, nullptr);
    Point logical{int32_t(event->position().x()), int32_t(event->position().y())};
    PointToLogical(&logical);
    if (captured_) {
        if (dragMode_ == kDragOrigin) {
            DrawCrosshair(crosshairPoint_);
            crosshairPoint_ = logical;
            DrawCrosshair(crosshairPoint_);
        } else if (dragMode_ == kDragContents) {
            // The page follows the pointer: from an anchor at x = 200, a pointer now at 230
            // scrolls by -30, which moves the contents to the right.
            if (ScrollBy(dragAnchor_.x - logical.x, dragAnchor_.y - logical.y)) {
                // The same window point now shows another logical point.
                Point anchor{int32_t(event->position().x()), int32_t(event->position().y())};
                PointToLogical(&anchor);
                dragAnchor_ = anchor;
            }
        } else {
            crosshairPoint_ = logical;
        }
        return;
    }
    CLabelsDoc* doc = GetDocument();
    if (!doc)
        return;
    // Reached only without a capture, so the cursor does not change in the middle of a drag.
    if (CDrawTool* tool = doc->Tool(doc->currentTool))
        if (const QCursor* cursor = CursorByIndex(tool->GetCursor(logical)))
            setCursor(*cursor);
}

void CLabelsView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The flag is shared by all label views. Clearing it before the tool is called means one
        // press opens at most one context menu.
        if (gRightButtonDown) {
            gRightButtonDown = false;
            CLabelsDoc* doc = GetDocument();
            const QPoint global = event->globalPosition().toPoint();
            if (CDrawTool* tool = doc ? doc->Tool(doc->currentTool) : nullptr)
                tool->OnContextMenu(global.x(), global.y());
        }
        return;
    }
    // Without a capture there is no drag to finish, so a plain left release ends here.
    if (event->button() != Qt::LeftButton || !captured_)
        return;
    if (dragMode_ == kDragOrigin) {
        // Erases the last crosshair. The rulers then get the release point in screen coordinates,
        // each along its own axis.
        DrawCrosshair(crosshairPoint_);
        const QPoint global = event->globalPosition().toPoint();
        RulerSettings settings;
        if (horizontalRuler_) {
            settings.origin = global.x();
            horizontalRuler_->SetSettings(kRulerSetOrigin, settings, true);
        }
        if (verticalRuler_) {
            settings.origin = global.y();
            verticalRuler_->SetSettings(kRulerSetOrigin, settings, true);
        }
    }
    crosshairPoint_ = Point{-1, -1};
    Capture(false);
    dragMode_ = kDragNone;
}

bool CLabelsView::event(QEvent* event) {
    // A menu key is the menu's, with its state brought up to date first: the
    // command runs even before the idle refresh has enabled it.
    if (event->type() == QEvent::ShortcutOverride &&
        host::MenuAccelerator(this, static_cast<QKeyEvent*>(event))) {
        // Ignoring the override leaves the key to Qt's shortcut handling; accepting it would
        // deliver it as an ordinary key press. Returning true keeps the base class from deciding
        // otherwise.
        event->ignore();
        return true;
    }
    return host::View::event(event);
}

// Refusing to move the focus makes Qt pass Tab and Shift+Tab on to keyPressEvent, where they can
// be typed into the text.
bool CLabelsView::focusNextPrevChild(bool) { return false; }

void CLabelsView::keyPressEvent(QKeyEvent* event) {
    host::InputTracker::instance().keyHandled();
    // Only the key of a disabled menu command gets here: it does nothing.
    if (host::MenuAccelerator(this, event))
        return;
    CLabelsDoc* doc = GetDocument();
    const int key = host::VirtualKeyFromQt(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0);
    if (!doc || key == host::vk::Shift || key == host::vk::Control || key == host::vk::Menu ||
        key == host::vk::Capital) {
        host::View::keyPressEvent(event);
        return;
    }
    ToolKeyEvent keyEvent;
    keyEvent.shift = host::Input().isKeyDown(host::vk::Shift) ? 1 : 0;
    keyEvent.ctrl = host::Input().isKeyDown(host::vk::Control) ? 1 : 0;
    if (IsNavigationKey(key)) {
        keyEvent.key = key;
        // Tells navigation keys from characters with the same number: Delete is 0x2E as a virtual
        // key, which is also the code of a full stop. Typed characters carry 0 here.
        keyEvent.navigationKey = key;
        doc->DispatchKey(keyEvent);
        return;
    }
    // Composing first lets an e followed by a combining acute accent arrive as the single letter
    // é, which the code page has. Left apart, the accent would be refused.
    QString text = event->text().normalized(QString::NormalizationForm_C);
    // Shift+Tab can come without text. It is sent as a tab, and the shift flag set above tells the
    // tool the difference.
    if (text.isEmpty() && event->key() == Qt::Key_Backtab)
        text = QStringLiteral("\t");
    if (text.isEmpty()) {
        host::View::keyPressEvent(event);
        return;
    }
    // One key event may carry several characters; each is dispatched as a key of its own, in
    // order, and a refused one does not stop the rest.
    for (char32_t ch : text.toUcs4()) {
        // A character the label text cannot hold is refused aloud, not
        // typed as something else.
        const int code = host::UnicodeToCp1252(ch);
        if (code < 0) {
            PlayBeep(BeepDefault);
            continue;
        }
        if (!IsTypedCharacter(code))
            continue;
        keyEvent.key = code;
        keyEvent.navigationKey = 0;
        doc->DispatchKey(keyEvent);
    }
}

void CLabelsView::TrackGuide(const Point& point, bool vertical) {
    CLabelsDoc* doc = GetDocument();
    host::DrawContext& dc = surface_.drawContext();
    Rect client;
    GetLogicalClientRect(&client);
    // Drawing the band twice at the same point removes it. The one drawn before the loop gives the
    // first move something to erase, and the call after the loop removes the last one.
    auto band = [&](const Point& at) {
        if (vertical)
            XorDottedBand(dc, at.x, client.top, at.x, client.bottom);
        else
            XorDottedBand(dc, client.left, at.y, client.right, at.y);
    };
    Point current = point;
    band(current);
    {
        // Blocks here until the left button is released, pumping events so that the button state
        // and cursor position keep changing. The band is redrawn only when the logical point has
        // moved, which avoids flicker.
        host::PollingScope polling;
        while (host::Input().isKeyDown(host::vk::LButton)) {
            const Point screen = host::Input().cursorPos();
            ShowRulerRange(screen, nullptr);
            Point next = CursorInView();
            PointToLogical(&next);
            if (!(next == current)) {
                band(current);
                current = next;
                band(current);
                repaint();
            }
            host::PumpEvents();
        }
    }
    band(current);
    repaint();
    // AddGuide is given window pixels, so the logical point is converted back first. The band is
    // already gone by then and does not mix with the guide.
    Point device = current;
    PointToDevice(&device);
    if (doc)
        doc->CurrPage()->AddGuide(vertical ? kGuideVertical : kGuideHorizontal, device);
}
