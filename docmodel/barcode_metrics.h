#pragma once
// The scale of one barcode rendering: the barcode's sizes converted to device
// units, the fixed sizes of the postal symbologies, and the fitted size of
// the human-readable text. Fonts are reached through BarcodeTextMeasure so
// that all of it is plain arithmetic.
#include "docmodel/barcode_spec.h"
#include "host/types.h"

#include <cstdint>
#include <string_view>

struct BarcodeMetrics {
    double ratio = 1.0;       // a / b of the call
    double inch = 72.0;       // one inch in device units
    int16_t quietMargin = 4;  // Q: offset of the drawing, margin of every bounds
    double addOnGap = 0;      // ten modules
    int32_t digitOffset = 0;  // five modules, truncated
    double postnetBarHeight = 0;
    double postnetBarWidth = 0;
    double postnetSpace = 0;
    double postnetHalfDrop = 0;  // how much shorter a half bar is
    double fimBarHeight = 0;
    double fimBarWidth = 0;
    double fimWidth = 0;
    double barPitch = 0;       // horizontal bars: 1/14 inch
    double addOnTextBand = 0;  // set by FitBarcodeText
    double digitTextBand = 0;  // set by FitBarcodeText
};

struct BarcodeFontMetrics {
    int32_t ascent = 0;
    int32_t averageCharWidth = 0;
};

// What the renderer needs to know of fonts. Sizes are font heights in
// device units.
class BarcodeTextMeasure {
public:
    virtual ~BarcodeTextMeasure() = default;
    // The caller's font at a size.
    virtual BarcodeFontMetrics FontMetricsAt(int32_t size) = 0;
    virtual int32_t CharWidth(unsigned char c, int32_t size) = 0;
    virtual Size TextExtent(std::string_view text, int32_t size) = 0;
    // The error font: Arial at the height of the font the caller selected.
    virtual int32_t ErrorFontTextWidth(std::string_view text) = 0;
};

// Real to integer as the drawing calls take it: toward zero. Values out of
// the 32-bit range (a damaged record) are clamped, NaN gives 0.
int32_t BarcodeTrunc(double value);

// Scales the barcode's bar height, widths, gap and text size by a / b (both
// taken as 16-bit values) and computes the metrics; a zero b counts as 1.
void SetBarcodeMetrics(BarcodeSpec* spec, int a, int b, BarcodeMetrics* metrics);

// Fits the text size to the bar height and the module width and sets the
// two text bands of the metrics.
void FitBarcodeText(BarcodeSpec* spec, BarcodeMetrics* metrics, BarcodeTextMeasure& measure);

// Element widths of the barcode's (scaled) widths: a bar of k modules is k
// modules less half the difference of space and narrow width, a space k
// modules plus it, so one-module elements are exactly narrowWidth and
// spaceWidth.
double BarcodeModule(const BarcodeSpec& spec);
double BarcodeBarWidth(const BarcodeSpec& spec, double modules);
double BarcodeSpaceWidth(const BarcodeSpec& spec, double modules);
