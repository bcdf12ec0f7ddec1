#pragma once
// The drawing context: everything the program draws goes through one of
// these. It carries, as values, the state the drawing code relies on (pen,
// brush, font, text and background colours, background mode, mix mode,
// text alignment, current position, fill and stretch modes, brush origin,
// viewport and window origins, clip region, an open path) and draws on one
// target:
//   - an image: a memory bitmap, or the persistent image of a window
//     surface (host/surface_widget.h); drawing is pixel-exact, every mix
//     mode and blit code is applied per pixel, so exclusive-or feedback
//     drawn twice leaves the image as it was;
//   - a printer page (a QPrinter, PDF included) through the caller's
//     QPainter: shapes go out as vector figures; exclusive-or and other
//     inverting modes are not drawn, masking modes and masking blits paint
//     with white as transparent, merging ones with black as transparent;
//   - a recording (host/draw_recording.h) that keeps every drawing call
//     with its arguments, for tests;
//   - nothing: the measuring device, on which text is measured without
//     drawing.
//
// Conventions, applied here once:
//   - Coordinates are integer logical units; device = logical - window
//     origin + viewport origin. Regions for clipping and regions made from
//     paths are in device units; regions painted, filled or framed are in
//     logical units.
//   - Lines leave out their last point. Rectangles, ellipses and rounded
//     rectangles cover (left, top) to (right - 1, bottom - 1) with the pen;
//     with the null pen their fill is one unit smaller at the right and
//     bottom. The fill never covers pixels the pen draws, so a filled
//     shape drawn twice in an exclusive-or mode disappears completely.
//   - Fills and lines use the mix mode; text, fillRect and frameRect copy.
//   - Text is Windows-1252. It is measured on one virtual device with the
//     faces' own unhinted metrics: each character's width is its design
//     advance scaled to the font's character height and rounded, the same
//     on every target, so a layout is identical on screen and on paper.
//
// Operations that the drawing code expects to fail report it as false or
// an empty result and leave the state as it was.
#include "host/draw_types.h"
#include "host/region.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QPainter;
class QPrinter;

namespace host {

struct DrawRecording;
struct FillPaint;
class DrawSurface;

enum class DrawTarget { Image, Printer, Recording, Measuring };

// What a run of drawing calls painted on an image, kept to be painted again
// without being worked out while what it came from is as it was (see
// DrawContext::beginKeeping). Copies share what they keep.
class PaintMemo {
public:
    bool empty() const { return !kept_; }
    // The same pixels painted the same way, whatever they were kept under.
    friend bool operator==(const PaintMemo& a, const PaintMemo& b);

private:
    friend class DrawContext;
    struct Kept;
    std::shared_ptr<const Kept> kept_;
};

class DrawContext {
public:
    // An image of 32 bits per pixel (other formats are converted first).
    // The image must outlive the context; it may be reallocated between
    // calls (a window surface does so when it is resized).
    explicit DrawContext(QImage& image);
    // A printer page drawn through the painter, which is active on the
    // printer; device units are the printer's dots.
    DrawContext(QPrinter& printer, QPainter& painter);
    // A page of another paged device (a PDF writer) with its caps.
    DrawContext(QPainter& painter, const DeviceCaps& caps);
    // Records the calls; the caps describe the device being imitated.
    explicit DrawContext(DrawRecording& recording, const DeviceCaps& caps = measuringCaps());
    // The measuring device: nothing is drawn.
    DrawContext();
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    // The measuring device: 72 units to the inch, no printable area.
    static DeviceCaps measuringCaps();

    DrawTarget target() const { return target_; }
    bool isPrinter() const { return caps_.printer; }
    DeviceCaps caps() const;
    // The target image, or null when the context draws on no image.
    QImage* image() const { return image_; }

    // Selected objects and modes; each setter returns what it replaced.
    const Pen& pen() const { return s_.pen; }
    Pen setPen(const Pen& pen);
    const Brush& brush() const { return s_.brush; }
    Brush setBrush(const Brush& brush);
    const FontSpec& font() const { return s_.font; }
    FontSpec setFont(const FontSpec& font);
    ColorRef textColor() const { return s_.textColor; }
    ColorRef setTextColor(ColorRef color);
    // Smoothed glyph edges blend into the paper; a bitmap that is later cut
    // out by its white needs hard edges instead.
    void setTextSmoothing(bool on) { smoothText_ = on; }
    ColorRef bkColor() const { return s_.bkColor; }
    ColorRef setBkColor(ColorRef color);
    BkMode bkMode() const { return s_.bkMode; }
    BkMode setBkMode(BkMode mode);
    MixMode mixMode() const { return s_.mix; }
    MixMode setMixMode(MixMode mode);
    uint32_t textAlign() const { return s_.textAlign; }
    uint32_t setTextAlign(uint32_t align);
    FillMode polyFillMode() const { return s_.fillMode; }
    FillMode setPolyFillMode(FillMode mode);
    StretchMode stretchMode() const { return s_.stretchMode; }
    StretchMode setStretchMode(StretchMode mode);
    // In device units.
    Point brushOrigin() const { return s_.brushOrigin; }
    Point setBrushOrigin(Point origin);

    Point viewportOrigin() const { return s_.viewportOrigin; }
    Point setViewportOrigin(Point origin);
    Point windowOrigin() const { return s_.windowOrigin; }
    Point setWindowOrigin(Point origin);
    Point toDevice(Point p) const;
    Rect toDevice(const Rect& r) const;
    Point toLogical(Point p) const;
    Rect toLogical(const Rect& r) const;

    // Pushes a copy of the whole state (path and clip included) and
    // returns its level, 1 for the first. restore(-1) goes back one level,
    // restore(n) to the state saved at level n, dropping those above.
    int32_t save();
    bool restore(int32_t level);

    // Lines and curves (pen only).
    Point currentPosition() const { return s_.cp; }
    Point moveTo(int32_t x, int32_t y);  // returns the previous position
    void lineTo(int32_t x, int32_t y);
    void polyline(const Point* points, int32_t count);      // leaves the position
    void polylineTo(const Point* points, int32_t count);    // from and to the position
    void polyBezier(const Point* points, int32_t count);    // 1 + 3n points
    void polyBezierTo(const Point* points, int32_t count);  // 3n points from the position
    // The arc of the ellipse in the box, counter-clockwise from the ray
    // toward (xStart, yStart) to the ray toward (xEnd, yEnd).
    void arc(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t xStart, int32_t yStart,
             int32_t xEnd, int32_t yEnd);

    // Filled shapes: the brush inside, the pen around.
    void polygon(const Point* points, int32_t count);
    void rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void roundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w, int32_t h);
    void ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);

    // With a brush of their own and the copy mode.
    void fillRect(const Rect& r, const Brush& brush);
    void frameRect(const Rect& r, const Brush& brush);  // one unit wide

    // Regions in logical units, with the mix mode.
    void paintRegion(const Region& region);  // the current brush
    void fillRegion(const Region& region, const Brush& brush);
    void frameRegion(const Region& region, const Brush& brush, int32_t w, int32_t h);

    // The path bracket. While a path is open, lines, curves and shapes add
    // figures to it instead of drawing; fillPath, strokePath,
    // strokeAndFillPath and pathToRegion need an ended path and use it up.
    // The path is kept in device units.
    bool beginPath();
    bool endPath();
    bool abortPath();
    bool closeFigure();
    bool fillPath();  // with the fill mode; open figures are closed
    bool strokePath();
    bool strokeAndFillPath();
    bool flattenPath();  // curves become lines
    std::optional<Region> pathToRegion();
    // The same converted whole, not cut to the surface: for a region kept
    // while the surface moves under it.
    std::optional<Region> pathToWholeRegion();
    // The ended path in logical units; empty when there is none.
    std::vector<PathPoint> pathPoints() const;
    bool pathOpen() const { return pathState_ == PathState::Open; }

    // Clipping, in device units. No clip region means the whole target.
    std::optional<Region> clipRegion() const { return s_.clip; }
    RegionKind selectClipRegion(const Region* region);  // null removes it
    RegionKind combineClipRegion(const Region& region, RegionCombine mode);
    RegionKind intersectClipRect(const Rect& logical);
    // The bounds of what can be drawn on, in logical units.
    Rect clipBox() const;
    // A window's update region while it paints (device units, null when
    // none): drawing stays inside it as well as inside the clip region.
    void setUpdateRegion(const Region* region);

    // Text at (x, y), or at the current position with kTextAlignUpdateCp,
    // which then advances along the baseline by the text's width. Honours
    // the alignment, the font's escapement, the text colour and the
    // background mode and colour. False for a negative count.
    bool textOut(int32_t x, int32_t y, const char* text, int32_t count);
    int32_t charWidth(uint8_t ch) const;
    // Sum of the character widths; cy is the font's height.
    Size textExtent(const char* text, int32_t count) const;
    TextMetrics textMetrics() const;
    // The face realised for the selected font (Windows-1252).
    std::string textFace() const;

    // Stretches part of an image (top-down pixel coordinates) into the
    // logical rectangle x, y, w, h with a blit code.
    bool stretchImage(int32_t x, int32_t y, int32_t w, int32_t h, const QImage& source, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, uint32_t rop);
    // Copies from another context (or this one) that draws on an image.
    bool bitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& source, int32_t sx, int32_t sy,
                uint32_t rop);

    // Hands raw bytes to a device that takes them (a recording does); 0
    // when the device refuses them, else the count.
    int32_t passThrough(const uint8_t* data, int32_t count);

    // Keeping what is painted. What the calls between beginKeeping and
    // endKeeping paint on an image is kept with `key`, the numbers the
    // caller draws from, and the state the context has at the start; it is
    // painted as well unless `paint` is false. Nothing is kept on other
    // targets, with a path open, or when text or an image is drawn, or the
    // calls leave a state other than the current position changed.
    void beginKeeping(std::vector<int64_t> key, bool paint = true);
    PaintMemo endKeeping();
    // Paints what the memo kept, as the calls it was kept from would, when
    // it was kept under `key` and the state the context has now; false,
    // painting nothing, when not.
    bool paintKept(const PaintMemo& memo, const std::vector<int64_t>& key);

private:
    enum class PathState { None, Open, Closed };
    bool smoothText_ = true;
    struct State {
        Pen pen;
        Brush brush;
        FontSpec font;
        ColorRef textColor = 0;
        ColorRef bkColor = 0xFFFFFF;
        BkMode bkMode = BkMode::Opaque;
        MixMode mix = MixMode::CopyPen;
        uint32_t textAlign = 0;
        FillMode fillMode = FillMode::Alternate;
        StretchMode stretchMode = StretchMode::BlackOnWhite;
        Point brushOrigin;
        Point viewportOrigin;
        Point windowOrigin;
        Point cp;
        std::optional<Region> clip;
    };
    struct Saved {
        State state;
        std::vector<PathPoint> path;
        PathState pathState = PathState::None;
        bool newFigure = true;
    };
    struct ScaledFont;
    struct Curve;

    void record(const char* op, std::vector<Point> points = {}, std::vector<int32_t> values = {},
                std::string text = {}, const Region* region = nullptr);
    const ScaledFont& scaledFont() const;
    // The whole target, clip region and update region applied.
    std::optional<QRegion> effectiveClip() const;
    QRegion targetArea() const;
    FillPaint fillPaint(const Brush& brush) const;

    // Draws one-unit or pen-wide lines through device points.
    void drawLines(const std::vector<std::vector<Point>>& lines, const std::vector<bool>& closed);
    // Fills a device area with the current brush and draws the lines around it.
    void drawFigure(const Region& fill, const std::vector<std::vector<Point>>& lines,
                    const std::vector<bool>& closed);
    void paintArea(const Region& area, const Brush& brush, MixMode mix);
    // Adds a shape, or draws it when no path is open: its outline in device
    // units, filled when `filled`.
    void shape(const Curve& curve, bool filled);
    std::vector<std::vector<Point>> pathFigures(std::vector<bool>& closed) const;
    // The area the path's figures fill within reach, with their outline
    // when `outline`.
    Region pathArea(bool outline, const Rect& reach);
    std::optional<Region> pathRegionWithin(const Rect& reach);
    void clearPath();

    DrawTarget target_;
    DeviceCaps caps_;
    QImage* image_ = nullptr;
    DrawRecording* recording_ = nullptr;
    std::unique_ptr<DrawSurface> surface_;
    State s_;
    std::vector<Saved> saved_;
    std::vector<PathPoint> path_;
    PathState pathState_ = PathState::None;
    bool newFigure_ = true;
    std::optional<QRegion> updateRegion_;
    mutable std::shared_ptr<const ScaledFont> scaled_;
    // What is being kept, between beginKeeping and endKeeping.
    std::shared_ptr<PaintMemo::Kept> keeping_;
};

}  // namespace host
