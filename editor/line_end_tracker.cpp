/*
 * Draws the line of a drag in exclusive-or mode, so drawing the same line a second time removes
 * it. Every drawing goes through DrawFeedback, which also keeps the constrained end in endPoint_.
 * Both End methods use that kept point instead of their arguments, so the result matches the line
 * last shown.
 */
#include "editor/line_end_tracker.h"

#include "docmodel/line_frame.h"
#include "editor/labels_doc.h"
#include "platform/state_savers.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int16_t kResizeKind = 2;

}  // namespace

CLineTracker::CLineTracker(CDrawTool* tool, int16_t kind, bool drawOnlyWhenMoved)
    : CTracker(tool, kind, drawOnlyWhenMoved) {}

void CLineTracker::Draw(Point& point, const Point&, const Point& press, int32_t, bool) {
    DrawFeedback(press, point);
}

void CLineTracker::End(const Point&, const Point&, const Point& press) {
    DrawFeedback(press, endPoint_);
    resultRect_ = Rect{press.x, press.y, endPoint_.x, endPoint_.y};
}

void CLineTracker::DrawFeedback(const Point& a, const Point& b) {
    endPoint_ = b;
    ConstrainAngle(a, endPoint_);
    host::DrawContext& dc = Context();
    CRop2Saver rop(dc);
    CPenSaver pen(dc);
    rop.Set(int32_t(host::MixMode::NotXorPen));
    pen.Set(0, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    dc.moveTo(a.x, a.y);
    dc.lineTo(endPoint_.x, endPoint_.y);
}

void CLineTracker::ConstrainAngle(const Point& a, Point& b) {
    if (!shiftDown_)
        return;
    const int32_t dx = b.x - a.x;
    const int32_t dy = b.y - a.y;
    const int32_t d = std::max(std::abs(dx), std::abs(dy));
    // With dx 10 and dy 30 the line turns vertical, with 30 and 10 horizontal. With 20 and -30
    // neither side is more than twice the other, so b lands at (+30, -30) from a.
    if (2 * std::abs(dx) < std::abs(dy)) {
        b.x = a.x;
    } else if (2 * std::abs(dy) >= std::abs(dx)) {
        b.x = a.x + (dx > 0 ? d : -d);
        b.y = a.y + (dy > 0 ? d : -d);
    } else {
        b.y = a.y;
    }
    ClampPoint(b, limitRect_);
}

CLineEndTracker::CLineEndTracker(CDrawTool* tool, int32_t handle) : CLineTracker(tool, kResizeKind, true) {
    handle_ = int16_t(handle);
}

void CLineEndTracker::Begin(const Point& press) {
    const auto* line = dynamic_cast<const CLineFrame*>(frame_);
    // The end opposite the handle stays fixed; for a frame that is no line, the press point takes
    // its place.
    if (line) {
        const LineGeometry& screen = line->ScreenLine();
        fixedEnd_ = handle_ == 2 ? Point{screen.x1, screen.y1} : Point{screen.x2, screen.y2};
    } else {
        fixedEnd_ = press;
    }
    DrawFeedback(fixedEnd_, press);
}

void CLineEndTracker::Draw(Point& point, const Point&, const Point&, int32_t, bool) {
    DrawFeedback(fixedEnd_, point);
}

void CLineEndTracker::End(const Point&, const Point&, const Point&) {
    DrawFeedback(fixedEnd_, endPoint_);
    resultRect_ = Rect{fixedEnd_.x, fixedEnd_.y, endPoint_.x, endPoint_.y};
    auto* line = dynamic_cast<CLineFrame*>(frame_);
    if (!moved_ || !line)
        return;
    LineGeometry g;
    line->GetLineGeometry(&g);
    // The rectangle carries start and end, not sorted edges, so left may exceed right. Only the
    // dragged end is converted to document units; the other keeps its stored values and can't
    // drift through rounding.
    Rect r{g.x1, g.y1, g.x2, g.y2};
    Point end = endPoint_;
    line->PointToDoc(&end);
    if (handle_ == 1) {
        r.left = end.x;
        r.top = end.y;
    } else {
        r.right = end.x;
        r.bottom = end.y;
    }
    line->SetBounds(r);
}
