#pragma once
// The label view: shows the current spread of a label document and hands
// mouse and keys to the document's current tool. It owns the persistent
// picture of its window, which frames draw into at any time; painting only
// copies the picture to the screen after the areas marked invalid were
// redrawn by the document. Other parts of the program draw into another
// context for a while through a stack of drawing targets, the view's own
// context at its bottom.
//
// Logical units are screen units of the zoomed document; device units are
// pixels of the window: device = logical + viewport origin, the viewport
// origin being minus the scroll position (0 on an axis without a bar).
//
// The view scrolls with its own arithmetic; the scroll bars belong to the
// child frame (the horizontal one sits in the page bar), which learns every
// change of range, page and position.
#include "editor/child_frames.h"
#include "host/region.h"
#include "host/view.h"
#include "host/window_surface.h"

#include <array>
#include <cstdint>

class CLabelsDoc;
class CRuler;

constexpr int32_t kDrawTargetStackSize = 10;

// The scroll requests of a bar, by the numbers the bars send.
enum ScrollCode : int32_t {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};

class CLabelsView : public host::View {
    Q_OBJECT
public:
    // What a press-and-drag of the view itself is doing.
    static constexpr int32_t kDragNone = 0;
    static constexpr int32_t kDragOrigin = 1;    // the rulers' zero point
    static constexpr int32_t kDragContents = 4;  // Ctrl+Alt scrolling

    explicit CLabelsView(QWidget* parent = nullptr);
    ~CLabelsView() override;

    CLabelsDoc* GetDocument() const;
    void OnInitialUpdate() override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, host::CommandState& state) override;

    CRuler* HorizontalRuler() const { return horizontalRuler_; }
    CRuler* VerticalRuler() const { return verticalRuler_; }

    // ---- drawing targets ----
    // The context frames draw into: the top target, else the view's own.
    host::DrawContext& DrawingContext();
    // Makes the context current with a zero origin; false when ten are
    // stacked already.
    bool PushDrawTarget(host::DrawContext& dc);
    void PopDrawTarget();
    // -1 while only the view's own context is current.
    int32_t DrawTargetDepth() const { return depth_; }

    // ---- conversions on the current target ----
    void PointToDevice(Point* p);
    void RectToDevice(Rect* r);
    void PointToLogical(Point* p);
    void RectToLogical(Rect* r);
    void RegionToDevice(host::Region* region);
    void RegionToLogical(host::Region* region);
    void GetLogicalClientRect(Rect* out);
    // The pointer's place in the window (device units).
    Point CursorInView() const;

    // ---- painting ----
    // Redraws what is invalid and shows it at once.
    void UpdateNow();
    void InvalidateLogical(const Rect& r);
    void InvalidateLogical(const host::Region& region);
    void InvalidateAll();
    host::WindowSurface& Surface() { return surface_; }

    // ---- scrolling ----
    // The request of a scroll bar's action.
    static int32_t ScrollCodeOf(int sliderAction);
    // A bar's request; the position is that of the thumb codes.
    void OnScroll(Qt::Orientation bar, int32_t code, int32_t position);
    // Both bars get the range 0 to the size with a page of the client
    // size; a view larger than the extent first goes back to the origin.
    void SetScrollExtent(int32_t width, int32_t height, bool checkBars = true);
    Point ScrollPosition() const { return Point{horizontal_.position, vertical_.position}; }
    const ScrollState& HorizontalBar() const { return horizontal_; }
    const ScrollState& VerticalBar() const { return vertical_; }
    // By device units; true when the view moved. Axes without a bar stay
    // at 0.
    bool ScrollBy(int32_t dx, int32_t dy);
    // Without checkBars both axes scroll and the picture is only marked
    // for repainting.
    bool ScrollTo(int32_t x, int32_t y, bool checkBars = true);
    // One step of the auto-scroll distance toward a point outside the
    // window (device units); with scroll the view moves, else it only says
    // whether it would.
    bool AutoScrollAtEdge(int32_t x, int32_t y, bool scroll);
    bool MakePointVisible(int32_t x, int32_t y);
    int32_t autoScrollStep = 5;

    // ---- rulers ----
    // Markers in both rulers at screen points; without a second point only
    // one marker each.
    void ShowRulerRange(const Point& first, const Point* second);
    // From the corner box: the crosshair follows the mouse until the
    // release, which becomes both rulers' zero point.
    void OnSetOrigin();
    // From a ruler pressed at a screen point: a new guide is pulled out,
    // horizontal from the horizontal ruler.
    void OnSetGuide(const Point& screenPoint, int32_t rulerOrientation);

    // ---- input ----
    uint8_t ClickCount() const { return clickCount_; }
    int32_t DragMode() const { return dragMode_; }
    // Logical units; (-1, -1) when none.
    Point CrosshairPoint() const { return crosshairPoint_; }
    // Lets the user drag a new guide from the point (logical units) until
    // the button is released, then adds it there.
    void TrackGuide(const Point& point, bool vertical);

protected:
    bool event(QEvent* event) override;
    // Tab and Shift+Tab are characters for the current tool, not steps
    // through the window's controls.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Target {
        host::DrawContext* dc = nullptr;
        Point viewportOrigin;
    };
    void RedrawInvalid();
    void DispatchPress(QMouseEvent* event, uint8_t count);
    // Moves the contents to the bars' positions; true when they moved.
    bool ApplyPositions(bool repaintNow);
    // The pages of both bars follow a new client size; the positions stay
    // inside the range.
    void ApplyClientSize(int32_t width, int32_t height);
    void PublishBars();
    void ConnectScrollBar(QScrollBar* bar, Qt::Orientation orientation);
    void DrawCrosshair(const Point& at);
    void Capture(bool on);
    CChildFrame* Frame() const;

    host::WindowSurface surface_;
    host::DrawContext* dc_;
    std::array<Target, kDrawTargetStackSize> stack_{};
    int32_t depth_ = -1;
    CRuler* horizontalRuler_ = nullptr;
    CRuler* verticalRuler_ = nullptr;
    bool initialised_ = false;
    ScrollState horizontal_;
    ScrollState vertical_;
    Point scrolled_;  // where the picture stands
    bool publishing_ = false;
    int32_t dragMode_ = kDragNone;
    Point dragAnchor_;
    Point crosshairPoint_{-1, -1};
    bool captured_ = false;
    uint8_t clickCount_ = 0;
    Point lastClickPoint_{-1, -1};
    uint8_t lastClickCount_ = 0;
};
