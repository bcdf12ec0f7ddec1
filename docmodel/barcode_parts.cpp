#include "docmodel/barcode_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

int32_t PositiveSize(double value) {
    int64_t v = std::llabs(int64_t(BarcodeTrunc(value)));
    return int32_t(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

BarcodeBarBand& BandOf(BarcodeBarBands& bands, BarcodeBarRole role) { return bands[size_t(role)]; }

std::string BarcodeData(const BarcodeSpec& spec) {
    return std::string(reinterpret_cast<const char*>(spec.data + 1), spec.data[0]);
}

void AddBarcodeBar(BarcodeDrawing& drawing, double x, double y, double width, double height) {
    drawing.bars.push_back({BarcodeTrunc(x), BarcodeTrunc(y), PositiveSize(width), PositiveSize(height)});
}

void AddBarcodeGlyph(BarcodeDrawing& drawing, double x, double y, unsigned char c, int32_t size) {
    drawing.glyphs.push_back({x, y, c, size});
}

double LayOutElements(BarcodeLayoutContext& context, const std::vector<BarcodeElement>& elements,
                      double start, const BarcodeBarBands& bands, int16_t* marks) {
    const BarcodeSpec& spec = context.spec;
    double module = BarcodeModule(spec);
    double trim = (spec.spaceWidth - spec.narrowWidth) / 2.0;
    double position = start;
    for (const BarcodeElement& e : elements) {
        switch (e.kind) {
        case BarcodeElementKind::kBar: {
            double width = BarcodeBarWidth(spec, e.modules);
            const BarcodeBarBand& band = bands[size_t(e.role)];
            AddBarcodeBar(context.drawing, position, band.top, width, band.height);
            position += width;
            break;
        }
        case BarcodeElementKind::kSpace: position += BarcodeSpaceWidth(spec, e.modules); break;
        case BarcodeElementKind::kGap: position += e.modules * module; break;
        case BarcodeElementKind::kTrim: position += e.modules * trim; break;
        case BarcodeElementKind::kCharGap: position += spec.charGap; break;
        case BarcodeElementKind::kMark:
            if (marks && e.mark < 6)
                marks[e.mark] = int16_t(BarcodeTrunc(position + e.modules * module - spec.x));
            break;
        }
    }
    return position;
}

void SetBarcodeBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, double width, double height) {
    int32_t q = metrics.quietMargin;
    spec->bounds = {-q, -q, BarcodeTrunc(std::trunc(width) + q), BarcodeTrunc(std::trunc(height) + q)};
}

void SetBarcodeErrorBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure,
                           const char* counterName, const char* incorrectName) {
    std::string message = IsCounterPlaceholder(spec->data) ? std::string(counterName) + "Counter Based"
                                                           : std::string(incorrectName) + "Incorrect Data";
    SetBarcodeBounds(spec, metrics, measure.ErrorFontTextWidth(message), spec->barHeight);
}

bool IsCounterPlaceholder(const unsigned char* data) {
    return std::string_view(reinterpret_cast<const char*>(data + 1), data[0]) == "[Counter]";
}

std::string BarcodeErrorMessage(const BarcodeSpec& spec) {
    PString name;
    BarcodeTypeName(spec.symbology, name);
    std::string message(reinterpret_cast<const char*>(name + 1), name[0]);
    std::string data = BarcodeData(spec);
    bool ean13WithLetters =
        spec.symbology == kBarcodeEan13 && std::any_of(data.begin(), data.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    message += !ean13WithLetters && IsCounterPlaceholder(spec.data) ? "Counter Based" : "Incorrect Data";
    return message;
}

BarcodeErrorBox LayOutBarcodeErrorBox(const Rect& box, std::string message, int32_t size,
                                      BarcodeTextMeasure& measure) {
    int64_t width = int64_t(box.right) - box.left;
    int64_t height = int64_t(box.bottom) - box.top;
    int64_t margin = 2 * (std::min(width, height) / 12);
    Size extent = measure.TextExtent(message, size);
    // A box too small for any text must not shrink the font for ever.
    while ((extent.cx > width - margin || extent.cy > height - margin) && size > 1) {
        --size;
        extent = measure.TextExtent(message, size);
    }
    BarcodeErrorBox result;
    result.box = box;
    result.size = size;
    result.textX = int32_t((int64_t(box.left) + box.right - extent.cx) / 2);
    result.textY = int32_t((int64_t(box.top) + extent.cy + box.bottom) / 2);
    result.message = std::move(message);
    return result;
}
