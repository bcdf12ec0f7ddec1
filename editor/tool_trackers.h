#pragma once
// The drags the tools run for themselves: placing an object at a click,
// moving the selection (as an outline, or live after the mouse held still
// for a second), turning it about the press point, and dragging the view's
// contents.
#include "editor/line_end_tracker.h"
#include "editor/tracker.h"
#include "platform/frame_geometry.h"

class CSelectTool;
class CRotateTool;

// No feedback: the result is a 5 x 5 square at the release point.
class CPlaceTracker : public CTracker {
public:
    explicit CPlaceTracker(CDrawTool* tool);

    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;
};

class CMoveTracker : public CTracker {
public:
    explicit CMoveTracker(CSelectTool* tool);

    void Begin(const Point& press) override;
    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;
    // Snaps the selection's corners rather than the mouse.
    void Snap(int32_t stepType, Point& point, const Point& previous, const Point& press, int32_t stepResult,
              int32_t phase) override;
    // The rulers show the selection's extent.
    void ShowMarkers(const Point& first, const Point* second) override;

    bool Live() const { return live_; }

private:
    // The move of the point from the press, in document units, kept inside the document.
    Point MoveFor(const Point& point, const Point& press);

    CSelectTool* select_;
    bool live_ = false;
    // The selection's bounds at the press, document units.
    FrameGeometry pressBounds_{};
};

class CRotateTracker : public CLineTracker {
public:
    explicit CRotateTracker(CRotateTool* tool);

    void Begin(const Point& press) override;
    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;

private:
    void DrawMark(const Point& at);

    CRotateTool* rotate_;
    bool live_ = false;
};

class CScrollTracker : public CTracker {
public:
    explicit CScrollTracker(CDrawTool* tool);

    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;
    void Snap(int32_t, Point&, const Point&, const Point&, int32_t, int32_t) override {}
};
