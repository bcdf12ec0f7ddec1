#pragma once
// What a drawing context hands to its target, in device units: the context
// works out geometry, colours and clipping, the surface puts them on
// pixels or paper. Internal to the host layer.
#include "host/draw_types.h"

#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QRegion>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace host {

// A fill resolved against the context: a solid colour, or a pattern whose
// foreground and background colours are known (the background possibly
// left alone). Colours are 0x00BBGGRR.
struct FillPaint {
    bool pattern = false;
    ColorRef color = 0;
    std::shared_ptr<const PatternBits> bits;
    ColorRef fore = 0;
    ColorRef back = 0;
    bool backTransparent = false;
    Point origin;
};

struct PenPaint {
    ColorRef color = 0;
    int32_t width = 1;
    PenStyle style = PenStyle::Solid;
    // The gaps of a styled pen are painted in this colour when set.
    std::optional<ColorRef> gapColor;
};

// A figure to fill and lines to draw around or across it. The fill never
// covers a pixel the lines cover.
struct ShapeJob {
    bool fill = false;
    QRegion fillPixels;
    // Where the fill lies: fillPixels moved by this (an image's only).
    QPoint fillShift;
    std::shared_ptr<const QPainterPath> fillOutline;  // for vector output
    FillPaint fillPaint;
    std::vector<std::vector<Point>> lines;  // each leaves out its last point unless closed
    std::vector<bool> closed;
    bool pen = false;
    PenPaint penPaint;
    MixMode mix = MixMode::CopyPen;
    std::optional<QRegion> clip;
};

struct TextJob {
    QRawFont font;  // at its pixel size
    std::vector<quint32> glyphs;
    std::vector<double> x;  // glyph origins along the baseline
    double originX = 0;     // start of the baseline
    double originY = 0;
    double angle = 0;   // degrees, counter-clockwise
    double scaleX = 1;  // horizontal stretch of the glyphs
    ColorRef color = 0;
    bool underline = false;
    bool strikeOut = false;
    bool smooth = true;
    std::optional<QRegion> clip;
};

struct BlitJob {
    QImage source;  // already cut out and stretched to the destination size
    int32_t x = 0;
    int32_t y = 0;
    uint32_t rop = 0;
    FillPaint brush;
    bool hasBrush = false;
    std::optional<QRegion> clip;
};

// What a run of drawing calls painted on an image: each painting's
// rectangles, within the clip and the image, with its paint and mix, in
// the order they were painted.
struct KeptPainting {
    struct Piece {
        std::vector<QRect> rects;
        FillPaint paint;
        MixMode mix = MixMode::CopyPen;
    };
    std::vector<Piece> pieces;
    // False once text or an image was drawn: what they paint is not kept.
    bool whole = true;
};

bool operator==(const KeptPainting& a, const KeptPainting& b);

class DrawSurface {
public:
    virtual ~DrawSurface() = default;
    virtual void drawShape(const ShapeJob& job) = 0;
    virtual void drawText(const TextJob& job) = 0;
    virtual void blit(const BlitJob& job) = 0;
    // While a kept painting is set, what the surface paints is added to
    // it, and is painted as well only when asked to. Only an image's
    // surface keeps.
    virtual void keepPainting(KeptPainting* /*kept*/, bool /*paint*/) {}
    // Paints again what was kept.
    virtual void paintKept(const KeptPainting& /*kept*/) {}
};

// Pixel-exact drawing on a 32-bit image.
std::unique_ptr<DrawSurface> MakeImageSurface(QImage& image);
// Vector drawing through a painter on a printer, raster operations emulated.
std::unique_ptr<DrawSurface> MakePrinterSurface(QPainter& painter);
// Draws nothing.
std::unique_ptr<DrawSurface> MakeNullSurface();

// Pixels a one-unit line covers from a to b, b left out; a styled pen
// continues its dash pattern through `phase`. Exposed for the surfaces.
void LinePixels(Point a, Point b, std::vector<Point>& on, std::vector<Point>* off, PenStyle style,
                int32_t& phase);
// A set of single pixels as a region.
QRegion PixelsToRegion(std::vector<Point> pixels);

}  // namespace host
