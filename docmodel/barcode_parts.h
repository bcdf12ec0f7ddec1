#pragma once
// The pieces a barcode drawing is made of, and the steps every symbology
// shares to lay its bars and characters out: the symbologies build on these,
// and barcode_layout picks the symbology.
#include "docmodel/barcode_metrics.h"
#include "docmodel/barcode_spec.h"
#include "docmodel/barcode_symbol.h"
#include "host/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// DrawBar's arguments: the unrotated rectangle, width and height positive.
struct BarcodeBar {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend bool operator==(const BarcodeBar&, const BarcodeBar&) = default;
};

// One character, bottom-aligned at (x, y) before rotation, in the caller's
// font at `size`. Rotate, then truncate.
struct BarcodeGlyph {
    double x = 0;
    double y = 0;
    unsigned char character = 0;
    int32_t size = 0;
};

// A line of text with its top-left corner at (x, y) before rotation (the
// ISBN and ISSN line over the bars); none when the text is empty.
struct BarcodeCaption {
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    int32_t size = 0;
};

// The framed message drawn instead of bars: the box as a closed outline,
// the message bottom-aligned at (textX, textY) in the caller's font at size.
struct BarcodeErrorBox {
    Rect box;
    std::string message;
    int32_t size = 0;
    int32_t textX = 0;
    int32_t textY = 0;
};

struct BarcodeDrawing {
    bool drawn = false;  // false: only the error box is drawn
    double angle = 0;
    Point centre;  // rotation centre of bars, glyphs, caption and box
    std::vector<BarcodeBar> bars;
    std::vector<BarcodeGlyph> glyphs;
    BarcodeCaption caption;
    BarcodeErrorBox error;
};

// True for the data of a counter's placeholder, "[Counter]".
bool IsCounterPlaceholder(const unsigned char* data);
// The error box's message: the type name, then "Counter Based" or
// "Incorrect Data".
std::string BarcodeErrorMessage(const BarcodeSpec& spec);
// The box with its message fitted: the size shrinks from `size` until the
// text fits inside the box less its margin, never below 1.
BarcodeErrorBox LayOutBarcodeErrorBox(const Rect& box, std::string message, int32_t size,
                                      BarcodeTextMeasure& measure);

// One rendering in progress: the scaled copy of the barcode spec, already moved by
// the quiet margin and holding the bounds at the call's scale.
struct BarcodeLayoutContext {
    BarcodeSpec spec;
    BarcodeMetrics metrics;
    BarcodeTextMeasure& measure;
    BarcodeDrawing& drawing;
};

// Where bars of each role stand: top and height, before truncation.
struct BarcodeBarBand {
    double top = 0;
    double height = 0;
};
using BarcodeBarBands = std::array<BarcodeBarBand, 5>;

BarcodeBarBand& BandOf(BarcodeBarBands& bands, BarcodeBarRole role);

// Walks the elements from `start`; each bar is added at the truncated
// position with the truncated width and its role's band; each mark stores
// the distance of the position from the barcode's x in marks (six entries).
// Returns the position after the last element.
double LayOutElements(BarcodeLayoutContext& context, const std::vector<BarcodeElement>& elements,
                      double start, const BarcodeBarBands& bands, int16_t* marks);

void AddBarcodeBar(BarcodeDrawing& drawing, double x, double y, double width, double height);
void AddBarcodeGlyph(BarcodeDrawing& drawing, double x, double y, unsigned char c, int32_t size);

// (-Q, -Q, width + Q, height + Q) with width and height truncated.
void SetBarcodeBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, double width, double height);
// The bounds of refused data: its message in the error font, barHeight tall.
// The message is counterName + "Counter Based" for the counter placeholder,
// else incorrectName + "Incorrect Data".
void SetBarcodeErrorBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure,
                           const char* counterName, const char* incorrectName);

// The barcode's data as a string.
std::string BarcodeData(const BarcodeSpec& spec);
