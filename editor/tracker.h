#pragma once
// One mouse drag in the label view, from the press to the release of the
// left button: the tracker polls the mouse in a loop of its own, keeps the
// point inside the document area, snaps it to the guides, constrains it
// while Shift is held, draws exclusive-or feedback (drawing it twice
// erases it), scrolls the view at its edge, and at the release leaves the
// tool a result rectangle and a result code.
#include "host/types.h"

#include <cstdint>

class CDrawTool;
class CFrame;
class CLabelsDoc;
class CLabelsView;
namespace host {
class DrawContext;
}

// Step types.
constexpr int32_t kStepPress = 0;
constexpr int32_t kStepMove = 1;
constexpr int32_t kStepRelease = 2;

// Result bits.
constexpr uint8_t kTrackMoved = 1;
constexpr uint8_t kTrackScrolled = 3;

class CTracker {
public:
    CTracker(CDrawTool* tool, int16_t kind, bool drawOnlyWhenMoved);
    virtual ~CTracker();
    CTracker(const CTracker&) = delete;
    CTracker& operator=(const CTracker&) = delete;

    // Runs the drag from the press point (logical view units) until the
    // left button is up.
    void Track(const Point& press);

    virtual void Begin(const Point& press);
    virtual void Draw(Point& point, const Point& previous, const Point& press, int32_t stepResult, bool show);
    virtual void End(const Point& point, const Point& previous, const Point& press);
    virtual void Snap(int32_t stepType, Point& point, const Point& previous, const Point& press,
                      int32_t stepResult, int32_t phase);
    virtual void Clamp(int32_t stepType, Point& point, const Point& previous, Point& press,
                       int32_t stepResult);
    virtual void GetLimitRect(Rect* out) const;
    virtual void ClampPoint(Point& point, const Rect& r) const;
    virtual void DrawFeedback(const Point& a, const Point& b);
    // The rulers follow the drag: one position, or a range (screen units).
    virtual void ShowMarkers(const Point& first, const Point* second);

    const Rect& ResultRect() const { return resultRect_; }
    uint8_t Result() const { return result_; }
    bool Moved() const { return moved_; }
    int16_t Kind() const { return kind_; }
    CFrame* Frame() const { return frame_; }
    void SetFrame(CFrame* frame) { frame_ = frame; }
    void SetFeedbackShape(int16_t shape) { feedbackShape_ = shape; }

protected:
    void ReadModifierKeys();
    host::DrawContext& Context() const;

    CLabelsView* view_;
    CLabelsDoc* document_;
    CDrawTool* tool_;
    CFrame* frame_ = nullptr;
    int16_t kind_;
    int16_t handle_ = 0;
    bool moved_ = false;
    bool drawOnlyWhenMoved_;
    bool autoScroll_ = true;
    bool requireNewPosition_ = false;
    bool shiftDown_ = false;
    bool altDown_ = false;
    bool ctrlDown_ = false;
    bool steppedOnce_ = false;
    bool showMarkers_ = true;
    Rect limitRect_;
    Point lastScreen_;
    Point lastViewPosition_;
    Point press_;
    int16_t feedbackShape_ = 1;
    Rect resultRect_;
    uint8_t result_ = 0;
};
