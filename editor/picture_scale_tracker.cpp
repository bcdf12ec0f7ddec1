/*
 * Adds picture scaling to the resize tracker: Draw sums the frame's growth over the steps made
 * with Alt down, and End applies that sum to the picture before the frame takes its new outline.
 */
#include "editor/picture_scale_tracker.h"

#include "docmodel/picture_frame.h"
#include "platform/rotation.h"

CPictureScaleTracker::CPictureScaleTracker(CDrawTool* tool) : CResizeTracker(tool) {}

void CPictureScaleTracker::Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
                                bool show) {
    // Kept before the base class handles the step, so that the difference taken below is this
    // step's growth alone.
    stepQuad_ = startQuad_;
    CResizeTracker::Draw(point, previous, press, stepResult, show);
    if (!show || !altDown_)
        return;
    Rect before, after;
    GetStraightQuadBounds(stepQuad_, &before);
    GetStraightQuadBounds(startQuad_, &after);
    growthX_ += after.width() - before.width();
    growthY_ += after.height() - before.height();
}

void CPictureScaleTracker::End(const Point&, const Point&, const Point&) {
    DrawQuadFeedback(startQuad_);
    if (!moved_)
        return;
    auto* picture = dynamic_cast<CPictureFrame*>(frame_);
    if (picture) {
        Rect pressed;
        GetStraightQuadBounds(pressQuad_, &pressed);
        const int32_t w = pressed.width() != 0 ? pressed.width() : 1;
        const int32_t h = pressed.height() != 0 ? pressed.height() : 1;
        // Growth goes in as a percentage of the pressed size: 50 on a width of 200 gives 25.
        picture->ScalePicture(growthX_ * 100 / w, growthY_ * 100 / h);
        // Opposite to the corner's own move and turned back by the frame's angle, so the picture
        // holds its place on the page.
        Point shift{pressQuad_.pt[0].x - startQuad_.pt[0].x, pressQuad_.pt[0].y - startQuad_.pt[0].y};
        RotatePoints(&shift, 1, 0, 0, -double(frame_->attr.geometry.angle));
        picture->OffsetPicture(shift.x, shift.y);
    }
    frame_->SetGeometryFromQuad(startQuad_);
}
