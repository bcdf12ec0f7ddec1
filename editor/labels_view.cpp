#include "editor/labels_view.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/draw_tool.h"
#include "editor/labels_doc.h"
#include "host/cp1252.h"
#include "host/input.h"
#include "platform/draw_routines.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>

namespace {

constexpr int32_t kTextTool = 1;

bool IsNavigationKey(int key) {
    return (key >= host::vk::End && key <= host::vk::Down) || key == host::vk::Delete;
}

}  // namespace

CLabelsView::CLabelsView(QWidget* parent) : host::View(parent), dc_(&surface_.drawContext()) {
    dc_->setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
    dc_->setStretchMode(host::StretchMode::Halftone);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CLabelsView::~CLabelsView() {
    if (CLabelsDoc* doc = GetDocument(); doc && doc->View() == this)
        doc->SetView(nullptr);
}

CLabelsDoc* CLabelsView::GetDocument() const { return static_cast<CLabelsDoc*>(host::View::GetDocument()); }

void CLabelsView::OnInitialUpdate() {
    CLabelsDoc* doc = GetDocument();
    if (!doc)
        return;
    doc->SetView(this);
    Rect extent;
    doc->GetExtentRect(&extent);
    SetScrollExtent(extent.right, extent.bottom);
    surface_.resize(width(), height());
    doc->OnFirstShow();
}

// ---- drawing targets ----

host::DrawContext& CLabelsView::DrawingContext() { return *dc_; }

bool CLabelsView::PushDrawTarget(host::DrawContext& dc) {
    if (depth_ + 1 >= kDrawTargetStackSize)
        return false;
    stack_[size_t(++depth_)] = Target{dc_, dc_->viewportOrigin()};
    dc_ = &dc;
    dc.setViewportOrigin(Point{});
    return true;
}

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

void CLabelsView::RegionToDevice(host::Region* region) {
    const Point vp = dc_->viewportOrigin();
    const Point wo = depth_ >= 0 ? dc_->windowOrigin() : Point{};
    region->offset(vp.x - wo.x, vp.y - wo.y);
}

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
    CLabelsDoc* doc = GetDocument();
    surface_.redrawInvalid([doc](host::DrawContext& dc, const host::Region&) {
        if (doc)
            doc->DrawView(dc);
    });
}

void CLabelsView::UpdateNow() {
    RedrawInvalid();
    repaint();
}

void CLabelsView::InvalidateLogical(const Rect& r) {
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
    RedrawInvalid();
    QPainter painter(this);
    surface_.paint(painter, event->region());
}

void CLabelsView::resizeEvent(QResizeEvent* event) {
    host::View::resizeEvent(event);
    surface_.resize(width(), height());
    if (CLabelsDoc* doc = GetDocument())
        doc->CurrPage()->SetRedrawState(kRedrawDrawn);
}

// ---- scrolling ----

void CLabelsView::SetScrollExtent(int32_t w, int32_t h) {
    extent_ = Size{w, h};
    ScrollTo(scroll_.x, scroll_.y);
}

void CLabelsView::ApplyScroll(Point position) {
    if (position == scroll_)
        return;
    const QRegion uncovered = surface_.scroll(scroll_.x - position.x, scroll_.y - position.y);
    scroll_ = position;
    surface_.drawContext().setViewportOrigin(Point{-scroll_.x, -scroll_.y});
    if (!uncovered.isEmpty()) {
        if (CLabelsDoc* doc = GetDocument())
            doc->CurrPage()->SetRedrawState(kRedrawDrawn);
        UpdateNow();
    }
}

bool CLabelsView::ScrollTo(int32_t x, int32_t y) {
    const int32_t maxX = std::max(0, extent_.cx - width() + 1);
    const int32_t maxY = std::max(0, extent_.cy - height() + 1);
    const Point position{std::clamp(x, 0, maxX), std::clamp(y, 0, maxY)};
    if (position == scroll_)
        return false;
    ApplyScroll(position);
    return true;
}

bool CLabelsView::ScrollBy(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0)
        return false;
    return ScrollTo(scroll_.x + dx, scroll_.y + dy);
}

bool CLabelsView::AutoScrollAtEdge(int32_t x, int32_t y, bool scroll) {
    const int32_t dx = x < 0 ? -autoScrollStep : x >= width() ? autoScrollStep : 0;
    const int32_t dy = y < 0 ? -autoScrollStep : y >= height() ? autoScrollStep : 0;
    if (scroll)
        return ScrollBy(dx, dy);
    return dx != 0 || dy != 0;
}

bool CLabelsView::MakePointVisible(int32_t x, int32_t y) {
    Point device{x, y};
    PointToDevice(&device);
    const int32_t dx = device.x < 0 || device.x >= width() ? device.x - width() / 2 : 0;
    const int32_t dy = device.y < 0 || device.y >= height() ? device.y - height() / 2 : 0;
    return ScrollBy(dx, dy);
}

// ---- input ----

void CLabelsView::DispatchPress(QMouseEvent* event, uint8_t count) {
    CLabelsDoc* doc = GetDocument();
    if (!doc || event->button() != Qt::LeftButton)
        return;
    const Point device{int32_t(event->position().x()), int32_t(event->position().y())};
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
    if (doc->currentTool == kTextTool && device == lastClickPoint_ && lastClickCount_ >= 2 && lastClickCount_ < 4)
        clickCount_ = uint8_t(lastClickCount_ + 1);
    lastClickPoint_ = device;
    if (CDrawTool* tool = doc->Tool(doc->currentTool))
        tool->OnMouseDown(press);
    lastClickCount_ = clickCount_ > 3 && doc->currentTool != kTextTool ? 0 : clickCount_;
    clickCount_ = 0;
}

void CLabelsView::mousePressEvent(QMouseEvent* event) { DispatchPress(event, 1); }

void CLabelsView::mouseDoubleClickEvent(QMouseEvent* event) { DispatchPress(event, 2); }

void CLabelsView::keyPressEvent(QKeyEvent* event) {
    host::InputTracker::instance().keyHandled();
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
        keyEvent.navigationKey = key;
        doc->DispatchKey(keyEvent);
        return;
    }
    const std::string text = host::ToCp1252(event->text());
    if (text.empty()) {
        host::View::keyPressEvent(event);
        return;
    }
    for (char ch : text) {
        keyEvent.key = uint8_t(ch);
        keyEvent.navigationKey = 0;
        doc->DispatchKey(keyEvent);
    }
}

void CLabelsView::TrackGuide(const Point& point, bool vertical) {
    CLabelsDoc* doc = GetDocument();
    host::DrawContext& dc = surface_.drawContext();
    Rect client;
    GetLogicalClientRect(&client);
    auto band = [&](const Point& at) {
        if (vertical)
            XorDottedBand(dc, at.x, client.top, at.x, client.bottom);
        else
            XorDottedBand(dc, client.left, at.y, client.right, at.y);
    };
    Point current = point;
    band(current);
    {
        host::PollingScope polling;
        while (host::Input().isKeyDown(host::vk::LButton)) {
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
    Point device = current;
    PointToDevice(&device);
    if (doc)
        doc->CurrPage()->AddGuide(vertical ? kGuideVertical : kGuideHorizontal, device);
}
