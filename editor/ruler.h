#pragma once
// The rulers above and to the left of the label view and the box where
// they meet. A ruler draws a scale in one of four units counted both ways
// from a movable zero point, follows the view's zoom and scroll position,
// shows up to two dotted position markers, and starts a new guide when it
// is pressed. The corner box starts the drag that moves both rulers' zero
// point, and Ctrl+click cycles their unit.
//
// Both draw into a picture of their own, so that markers can be drawn in
// exclusive-or at any time and taken down by drawing them again.
#include "host/draw_types.h"
#include "host/window_surface.h"

#include <QWidget>
#include <cstdint>

class CLabelsDoc;
class CLabelsView;

struct RulerSettings {
    double origin = 0.0;  // document points from the document area's corner
    int16_t unit = 1;     // MeasureUnit
    int16_t zoom = 100;   // percent
};

// Flags of CRuler::SetSettings, applied in the order zoom, origin, unit.
constexpr int32_t kRulerSetOrigin = 2;
constexpr int32_t kRulerSetUnit = 4;
constexpr int32_t kRulerSetZoom = 8;

// The ruler's number font: a small variable-pitch sans face.
host::FontSpec RulerFont();

class CRuler : public QWidget {
    Q_OBJECT
public:
    enum Orientation { Horizontal = 1, Vertical = 2 };

    CRuler(Orientation orientation, QWidget* parent = nullptr);

    Orientation orientation() const { return orientation_; }
    RulerSettings GetSettings() const { return settings_; }
    // With kRulerSetOrigin the record's origin is a screen coordinate on
    // the ruler's axis, which becomes the zero point.
    void SetSettings(int32_t flags, const RulerSettings& settings, bool redraw);
    // The view's client origin in screen coordinates.
    void SetScreenOffset(const QPoint& viewOrigin);
    int32_t ScreenOffset() const { return screenOffset_; }
    // The view's scroll position on the ruler's axis.
    void SetOffset(int32_t offset);
    int32_t Offset() const { return offset_; }
    // Screen coordinates on the ruler's axis, -1 for none.
    void TrackMarkers(int32_t first, int32_t second);
    int32_t Marker1() const { return marker1_; }
    int32_t Marker2() const { return marker2_; }

    // The picture as it stands, painted first when it was invalid.
    const QImage& Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Invalidate(bool now);
    void Render();
    // A marker at a client coordinate on the ruler's axis.
    void DrawMarker(int32_t position);
    int32_t ToClient(int32_t screen) const;
    CLabelsView* ActiveView() const;

    Orientation orientation_;
    RulerSettings settings_;
    int32_t offset_ = 0;
    int32_t screenOffset_ = 0;
    Rect band_;
    int32_t marker1_ = -1;
    int32_t marker2_ = -1;
    host::WindowSurface surface_;
    bool stale_ = true;
};

class CRulerCorner : public QWidget {
    Q_OBJECT
public:
    static constexpr int32_t kModeCrosshair = 1;
    static constexpr int32_t kModeUnitName = 2;

    explicit CRulerCorner(QWidget* parent = nullptr);

    void SetDocument(CLabelsDoc* document) { document_ = document; }
    int32_t Mode() const { return mode_; }
    const QImage& Picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Render();
    void RepaintNow();
    CRuler* SiblingRuler(CRuler::Orientation orientation) const;
    CLabelsView* ActiveView() const;

    CLabelsDoc* document_ = nullptr;
    int32_t mode_ = kModeCrosshair;
    host::WindowSurface surface_;
};
