#include "docmodel/barcode_draw.h"

#include "docmodel/barcode_layout.h"
#include "platform/region_wrappers.h"
#include "platform/rotation.h"
#include "platform/state_savers.h"
#include "platform/strings.h"
#include "platform/text_routines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr uint8_t kErrorFontPitchAndFamily = 0x31;

// No real bar or error box comes near the 16-bit coordinate range; a
// damaged record's one beyond it would be turned into a region, or walked
// as a line, of millions of rows.
constexpr int32_t kLongestSide = 32767;

int32_t DrawableSide(int64_t length) { return int32_t(std::min<int64_t>(std::llabs(length), kLongestSide)); }

// The text alignment and background mode the renderer draws with, put
// back when it ends.
class BarcodeTextModes {
public:
    explicit BarcodeTextModes(host::DrawContext& dc)
        : dc_(dc),
          align_(dc.setTextAlign(host::kTextAlignBottom)),
          bkMode_(dc.setBkMode(host::BkMode::Transparent)) {}
    ~BarcodeTextModes() {
        dc_.setBkMode(bkMode_);
        dc_.setTextAlign(align_);
    }
    BarcodeTextModes(const BarcodeTextModes&) = delete;
    BarcodeTextModes& operator=(const BarcodeTextModes&) = delete;

private:
    host::DrawContext& dc_;
    uint32_t align_;
    host::BkMode bkMode_;
};

int32_t SaturatedSum(int32_t a, int32_t b) {
    int64_t sum = int64_t(a) + b;
    return int32_t(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A damaged record's angle must not reach the integer conversions of the
// rotation and the font escapement.
double DrawingAngle(double angle) { return std::isfinite(angle) ? std::fmod(angle, 360.0) : 0.0; }

void DrawGlyph(host::DrawContext& dc, CFontSaver& font, const BarcodeGlyph& glyph, double angle,
               Point centre) {
    font.SetSizeAngle(glyph.size, angle);
    DoublePoint p{glyph.x, glyph.y};
    RotateDoublePoints(&p, 1, centre.x, centre.y, angle);
    DrawBarcodeChar(dc, BarcodeTrunc(p.x), BarcodeTrunc(p.y), glyph.character);
}

// The ISBN or ISSN line over the bars, from its top-left corner.
void DrawCaption(host::DrawContext& dc, CFontSaver& font, const BarcodeCaption& caption, double angle,
                 Point centre) {
    if (caption.text.empty())
        return;
    font.SetSizeAngle(caption.size, angle);
    Point p{caption.x, caption.y};
    RotatePoints(&p, 1, centre.x, centre.y, angle);
    uint32_t align = dc.setTextAlign(host::kTextAlignTop | host::kTextAlignLeft);
    dc.textOut(p.x, p.y, caption.text.data(), int32_t(caption.text.size()));
    dc.setTextAlign(align);
}

void DrawErrorBox(host::DrawContext& dc, CFontSaver& font, const BarcodeErrorBox& error, double angle,
                  Point centre) {
    const Rect r{error.box.left, error.box.top,
                 SaturatedSum(error.box.left, DrawableSide(int64_t(error.box.right) - error.box.left)),
                 SaturatedSum(error.box.top, DrawableSide(int64_t(error.box.bottom) - error.box.top))};
    Point outline[5] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}, {r.left, r.top}};
    RotatePoints(outline, 5, centre.x, centre.y, angle);
    dc.polyline(outline, 5);

    font.SetSizeAngle(error.size, angle);
    Point p{error.textX, error.textY};
    RotatePoints(&p, 1, centre.x, centre.y, angle);
    dc.textOut(p.x, p.y, error.message.data(), int32_t(error.message.size()));
}

}  // namespace

BarcodeFontMetrics BarcodeDcMeasure::FontMetricsAt(int32_t size) {
    CFontSaver font(dc_);
    font.SetSize(size);
    host::TextMetrics tm = dc_.textMetrics();
    return {tm.ascent, tm.aveCharWidth};
}

int32_t BarcodeDcMeasure::CharWidth(unsigned char c, int32_t size) {
    CFontSaver font(dc_);
    font.SetSize(size);
    return BarcodeCharWidth(dc_, c);
}

Size BarcodeDcMeasure::TextExtent(std::string_view text, int32_t size) {
    CFontSaver font(dc_);
    font.SetSize(size);
    return dc_.textExtent(text.data(), int32_t(text.size()));
}

int32_t BarcodeDcMeasure::ErrorFontTextWidth(std::string_view text) {
    CFontSaver font(dc_);
    SetBarcodeErrorFont(dc_);
    return dc_.textExtent(text.data(), int32_t(text.size())).cx;
}

bool DrawBarcode(host::DrawContext& dc, const BarcodeSpec& spec, int a, int b) {
    CFontSaver font(dc);
    BarcodeTextModes modes(dc);
    BarcodeDcMeasure measure(dc);
    const BarcodeDrawing drawing = LayOutBarcode(spec, a, b, measure);
    const double angle = DrawingAngle(drawing.angle);
    const Point centre = drawing.centre;

    for (const BarcodeBar& bar : drawing.bars)
        DrawBar(dc, bar.x, bar.y, bar.width, bar.height, angle, centre);
    for (const BarcodeGlyph& glyph : drawing.glyphs)
        DrawGlyph(dc, font, glyph, angle, centre);
    DrawCaption(dc, font, drawing.caption, angle, centre);
    if (!drawing.drawn)
        DrawErrorBox(dc, font, drawing.error, angle, centre);
    return drawing.drawn;
}

void CalcBarcodeBounds(host::DrawContext& dc, BarcodeSpec* spec, Rect* out, int a, int b) {
    BarcodeDcMeasure measure(dc);
    CalcBarcodeBounds(spec, out, a, b, measure);
}

void DrawBar(host::DrawContext& dc, int32_t x, int32_t y, int32_t width, int32_t height, double angle,
             Point centre) {
    width = DrawableSide(width);
    height = DrawableSide(height);
    const int32_t right = SaturatedSum(x, width);
    const int32_t bottom = SaturatedSum(y, height);
    Point outline[5] = {{x, y}, {x, bottom}, {right, bottom}, {right, y}, {x, y}};
    if (angle != 0)
        RotatePoints(outline, 5, centre.x, centre.y, angle);
    if (width >= 2) {
        PaintRegion(dc, host::Region::polygon(outline, 5, host::FillMode::Winding));
        return;
    }
    CPenSaver pen(dc);
    pen.Set(dc.textColor(), width, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    dc.polyline(outline, 2);
}

int32_t BarcodeCharWidth(const host::DrawContext& dc, unsigned char c) { return dc.charWidth(c); }

void DrawBarcodeChar(host::DrawContext& dc, int32_t x, int32_t y, unsigned char c) {
    const char text = char(c);
    dc.textOut(x, y, &text, 1);
}

void SetBarcodeErrorFont(host::DrawContext& dc) {
    host::FontSpec arial;
    CopyToField(arial.face, "Arial");
    arial.charset = host::charset::Ansi;
    arial.pitchAndFamily = kErrorFontPitchAndFamily;
    SetDcFontFace(arial, dc);
    host::FontSpec font = dc.font();
    font.weight = 400;
    dc.setFont(font);
}
