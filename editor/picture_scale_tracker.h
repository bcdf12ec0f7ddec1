#pragma once
// Resizes a picture frame by a handle. Without Alt the picture keeps its
// place on the page and the frame crops it; with Alt held the picture is
// scaled by the growth of the frame while Alt was down.
#include "editor/resize_tracker.h"

class CPictureScaleTracker : public CResizeTracker {
public:
    explicit CPictureScaleTracker(CDrawTool* tool);

    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;

    int32_t GrowthX() const { return growthX_; }
    int32_t GrowthY() const { return growthY_; }

private:
    RotatedQuad stepQuad_;
    int32_t growthX_ = 0;
    int32_t growthY_ = 0;
};
