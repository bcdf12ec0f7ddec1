#pragma once
// Resizes a frame by one of its handles, keeping its rotation: the handle
// follows the mouse (Shift makes a square on the opposite handle) and an
// exclusive-or outline of the frame's shape shows the new box.
#include "editor/tracker.h"
#include "platform/frame_geometry.h"

class CResizeTracker : public CTracker {
public:
    explicit CResizeTracker(CDrawTool* tool);

    void SetFrame(CFrame* frame, int32_t handle, int16_t frameType);

    void Begin(const Point& press) override;
    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;

    const RotatedQuad& StartQuad() const { return startQuad_; }

protected:
    // The outline of a quad in document units, drawn in screen units.
    void DrawQuadFeedback(const RotatedQuad& quad);

    int16_t frameType_ = 0;
    RotatedQuad startQuad_;
    RotatedQuad pressQuad_;
};
