#pragma once
// Straight-line drags: CLineTracker draws a one-unit exclusive-or line
// from the press point and, with Shift, holds it horizontal, vertical or
// diagonal; CLineEndTracker drags one end of a line frame while the other
// stays where it is.
#include "editor/tracker.h"

class CLineTracker : public CTracker {
public:
    CLineTracker(CDrawTool* tool, int16_t kind, bool drawOnlyWhenMoved);

    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;
    void DrawFeedback(const Point& a, const Point& b) override;
    // With Shift: b moved onto the nearest horizontal, vertical or 45
    // degree line through a, kept inside the document area.
    virtual void ConstrainAngle(const Point& a, Point& b);

    const Point& EndPoint() const { return endPoint_; }

protected:
    Point endPoint_;
};

class CLineEndTracker : public CLineTracker {
public:
    // handle 1 drags the start point, 2 the end point.
    CLineEndTracker(CDrawTool* tool, int32_t handle);

    void Begin(const Point& press) override;
    void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult,
              bool show) override;
    void End(const Point& point, const Point& previous, const Point& press) override;

    const Point& FixedEnd() const { return fixedEnd_; }

private:
    Point fixedEnd_;
};
