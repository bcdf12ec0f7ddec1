#include "editor/tracker.h"

#include "docmodel/curr_page.h"
#include "editor/draw_tool.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "host/input.h"
#include "platform/border_drawing.h"
#include "platform/rect_utils.h"
#include "platform/rotation.h"
#include "platform/state_savers.h"

#include <algorithm>
#include <cstdlib>

CTracker::CTracker(CDrawTool* tool, int16_t kind, bool drawOnlyWhenMoved)
    : view_(tool->Document()->View()),
      document_(tool->Document()),
      tool_(tool),
      kind_(kind),
      drawOnlyWhenMoved_(drawOnlyWhenMoved) {
    document_->GetExtentRect(&limitRect_);
    document_->DocToScreenRect(&limitRect_);
}

CTracker::~CTracker() = default;

host::DrawContext& CTracker::Context() const { return document_->DrawingContext(); }

void CTracker::ReadModifierKeys() {
    shiftDown_ = host::Input().isKeyDown(host::vk::Shift);
    altDown_ = host::Input().isKeyDown(host::vk::Menu);
    ctrlDown_ = host::Input().isKeyDown(host::vk::Control);
}

void CTracker::Track(const Point& pressPoint) {
    Point press = pressPoint;
    Point previous = press;
    Point point = press;
    Clamp(kStepPress, point, previous, press, 0);
    previous = point = press;
    Snap(kStepPress, point, previous, press, 0, 1);
    press_ = press;
    ReadModifierKeys();
    // The position of the press: Begin may wait for the mouse and see it move.
    if (view_)
        lastViewPosition_ = view_->CursorInView();
    Begin(press);
    host::PollingScope polling;
    while (host::Input().isKeyDown(host::vk::LButton)) {
        lastScreen_ = host::Input().cursorPos();
        ShowMarkers(lastScreen_, nullptr);
        Point viewPosition = view_ ? view_->CursorInView() : lastScreen_;
        point = viewPosition;
        if (view_)
            view_->PointToLogical(&point);
        Clamp(kStepMove, point, previous, press, 0);
        Snap(kStepMove, point, previous, press, 0, 0);
        bool moved = !(point == previous);
        if (requireNewPosition_)
            moved = moved && !(viewPosition == lastViewPosition_);
        if (moved)
            moved_ = true;
        bool scrolled = false;
        if (moved && autoScroll_ && view_) {
            Point device = point;
            view_->PointToDevice(&device);
            scrolled = view_->AutoScrollAtEdge(device.x, device.y, false);
        }
        int32_t step = 0;
        if (moved) {
            step = scrolled ? kTrackScrolled : kTrackMoved;
            result_ = scrolled ? kTrackScrolled : uint8_t(result_ | kTrackMoved);
        }
        if (!drawOnlyWhenMoved_ || moved || scrolled) {
            Point old = previous;
            Draw(old, previous, press, step, false);
            if (scrolled) {
                Point device = point;
                view_->PointToDevice(&device);
                view_->AutoScrollAtEdge(device.x, device.y, true);
            }
            ReadModifierKeys();
            Draw(point, previous, press, step, true);
        }
        Snap(kStepMove, point, previous, press, step, 1);
        previous = point;
        lastViewPosition_ = viewPosition;
        steppedOnce_ = true;
        host::PumpEvents();
    }
    ReadModifierKeys();
    Clamp(kStepRelease, point, previous, press, 0);
    Snap(kStepRelease, point, previous, press, 0, 1);
    End(point, previous, press);
}

void CTracker::Begin(const Point&) {}

void CTracker::Draw(Point& point, const Point&, const Point& press, int32_t, bool show) {
    if (show && shiftDown_) {
        const int32_t dx = point.x - press.x;
        const int32_t dy = point.y - press.y;
        const int32_t d = std::max(std::abs(dx), std::abs(dy));
        point.x = press.x + (dx < 0 ? -d : d);
        point.y = press.y + (dy < 0 ? -d : d);
    }
    DrawFeedback(press, point);
}

void CTracker::End(const Point& point, const Point&, const Point& press) {
    DrawFeedback(press, point);
    resultRect_ = Rect{press.x, press.y, point.x, point.y};
}

void CTracker::Snap(int32_t stepType, Point& point, const Point&, const Point&, int32_t, int32_t phase) {
    if (document_->snapToGuides && stepType != kStepRelease && phase == 0) {
        Point snapped;
        document_->CurrPage()->SnapToGuides(point, &snapped);
        point = snapped;
    }
}

void CTracker::Clamp(int32_t stepType, Point& point, const Point&, Point& press, int32_t) {
    Rect limit;
    GetLimitRect(&limit);
    if (stepType == kStepPress)
        ClampPoint(press, limit);
    else
        ClampPoint(point, limit);
}

void CTracker::GetLimitRect(Rect* out) const { *out = limitRect_; }

void CTracker::ClampPoint(Point& point, const Rect& r) const {
    point.x = std::min(std::max(point.x, r.left), r.right);
    point.y = std::min(std::max(point.y, r.top), r.bottom);
}

void CTracker::DrawFeedback(const Point& a, const Point& b) {
    // Nothing to show at the press point itself; the first step's erase
    // must not leave a dot there either.
    if (a == b)
        return;
    host::DrawContext& dc = Context();
    CRop2Saver rop(dc);
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    rop.Set(int32_t(host::MixMode::NotXorPen));
    pen.Set(0, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    brush.Set(0, 0, 0, kBrushHollow);
    Rect r{a.x, a.y, b.x, b.y};
    OrderRect(&r);
    switch (feedbackShape_) {
    case 2: {
        const int32_t corner = HalfShortSide(r);
        dc.roundRect(r.left, r.top, r.right, r.bottom, corner, corner);
        break;
    }
    case 3: dc.ellipse(r.left, r.top, r.right, r.bottom); break;
    case 6: {
        FrameGeometry g;
        RectToGeometry(r, &g);
        g.penWidth = 1;
        g.style = 1;
        DrawEllipseBorder(dc, g, false, DragQuadrant(Rect{a.x, a.y, b.x, b.y}) + 1);
        break;
    }
    default: dc.rectangle(r.left, r.top, r.right, r.bottom); break;
    }
}

void CTracker::ShowMarkers(const Point& first, const Point* second) {
    if (showMarkers_ && view_)
        view_->ShowRulerRange(first, second);
}
