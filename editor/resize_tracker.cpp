/*
 * Shows an outline while a frame handle is dragged and gives the frame its new box at the end.
 * Begin draws the first outline; after that a Draw with show false removes the current one and a
 * Draw with show true computes and draws the next. End removes the last outline before the frame
 * changes. SetFrame must come before all of these.
 */
#include "editor/resize_tracker.h"

#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "platform/border_drawing.h"
#include "platform/state_savers.h"

constexpr int16_t kResizeKind = 2;

CResizeTracker::CResizeTracker(CDrawTool* tool) : CTracker(tool, kResizeKind, true) {
    requireNewPosition_ = true;
}

void CResizeTracker::SetFrame(CFrame* frame, int32_t handle, int16_t frameType) {
    frame_ = frame;
    handle_ = int16_t(handle);
    frameType_ = frameType;
}

void CResizeTracker::DrawQuadFeedback(const RotatedQuad& quad) {
    // QuadToScreen converts in place, so it works on a copy and startQuad_ stays in document
    // units.
    RotatedQuad screen = quad;
    frame_->QuadToScreen(screen.pt);
    FrameGeometry g;
    QuadToGeometry(screen, &g);
    g.penWidth = 1;
    g.style = 1;
    g.flags = 0xFF;
    host::DrawContext& dc = Context();
    CRop2Saver rop(dc);
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    // In this mix mode a second drawing of the same outline restores the pixels beneath it.
    rop.Set(int32_t(host::MixMode::NotXorPen));
    pen.Set(0, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    brush.Set(0, 0xFFFFFF, 0, kBrushSetText | kBrushSetBack | kBrushHalftone);
    switch (frameType_) {
    case 2: DrawRoundRectBorder(dc, g); break;
    case 3: DrawEllipseBorder(dc, g, true, 0); break;
    case 6: DrawEllipseBorder(dc, g, false, 1); break;
    default: DrawFrameBorder(dc, g); break;
    }
}

void CResizeTracker::Begin(const Point&) {
    frame_->GetQuad(&pressQuad_, false, false);
    startQuad_ = pressQuad_;
    DrawQuadFeedback(startQuad_);
}

void CResizeTracker::Draw(Point& point, const Point&, const Point&, int32_t, bool show) {
    if (show) {
        Point p = point;
        frame_->PointToDoc(&p);
        // Each step starts again from the pressed quad, so rounding does not build up: a handle
        // pressed at x 100 with the mouse now at 130 moves by 30, whatever came between.
        startQuad_ = pressQuad_;
        if (shiftDown_) {
            ResizeQuadSquare(&startQuad_, handle_, p, pressQuad_);
        } else {
            Point handlePoint;
            GetQuadHandlePoint(pressQuad_, handle_, &handlePoint);
            ResizeQuadByHandle(&startQuad_, p.x - handlePoint.x, p.y - handlePoint.y, handle_, pressQuad_, 0);
        }
    }
    DrawQuadFeedback(startQuad_);
}

void CResizeTracker::End(const Point&, const Point&, const Point&) {
    DrawQuadFeedback(startQuad_);
    // A press without a move leaves the frame's geometry untouched.
    if (!moved_)
        return;
    frame_->SetGeometryFromQuad(startQuad_);
    if (frameType_ == 5 && result_ != 0)
        frame_->MarkContentChanged(true);
}
