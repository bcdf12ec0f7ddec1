#include "docmodel/barcode_postnet_fim_i25.h"

#include "docmodel/barcode_code39_128_codabar.h"

#include <array>

namespace {

constexpr std::array<const char*, 10> kPostnetPatterns = {
    "11000", "00011", "00101", "00110", "01001", "01010", "01100", "10001", "10010", "10100",
};

constexpr std::array<const char*, 10> kI25Patterns = {
    "nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw", "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn",
};

constexpr std::array<int, 5> kFimA = {0, 19, 75, 131, 150};
constexpr std::array<int, 6> kFimB = {0, 38, 56, 94, 112, 150};
constexpr std::array<int, 6> kFimC = {0, 19, 56, 94, 131, 150};

// More bars than the 16-bit coordinates of a drawing can hold are only
// seen with a damaged bar height.
constexpr int32_t kMaxHorizontalBars = 32767;

double I25Modules(char element) { return element == 'w' ? 3 : 1; }

}  // namespace

std::string_view PostnetDigitPattern(int digit) { return kPostnetPatterns[size_t(digit)]; }

std::string_view I25DigitPattern(int digit) { return kI25Patterns[size_t(digit)]; }

std::span<const int> FimBarPositions(int symbology) {
    if (symbology == kBarcodeFimB)
        return kFimB;
    if (symbology == kBarcodeFimC)
        return kFimC;
    return kFimA;
}

BarcodeSymbol EncodePostnet(std::string_view data) {
    BarcodeSymbol s;
    if ((data.size() != 5 && data.size() != 9 && data.size() != 11) || !BarcodeAllDigits(data))
        return s;
    int sum = 0;
    for (char c : data)
        sum += c - '0';
    s.accepted = true;
    s.text = std::string(data) + char('0' + (10 - sum % 10) % 10);
    s.Bar(1);
    s.Space(1);
    for (char c : s.text) {
        for (char bar : PostnetDigitPattern(c - '0')) {
            s.Bar(1, bar == '1' ? BarcodeBarRole::kMain : BarcodeBarRole::kHalf);
            s.Space(1);
        }
    }
    s.Bar(1);
    return s;
}

BarcodeSymbol EncodeI25(std::string_view data, bool addCheckChar) {
    BarcodeSymbol s;
    if (!BarcodeAllDigits(data))
        return s;
    std::string digits(data);
    if (addCheckChar)
        digits.push_back(char('0' + BarcodeMod10CheckDigit(digits)));
    if (digits.size() % 2 != 0)
        digits.insert(digits.begin(), '0');
    s.accepted = true;
    s.text = digits;
    s.Pattern("1111", true);
    for (size_t i = 0; i < digits.size(); i += 2) {
        std::string_view bars = I25DigitPattern(digits[i] - '0');
        std::string_view spaces = I25DigitPattern(digits[i + 1] - '0');
        for (size_t k = 0; k < 5; ++k) {
            s.Bar(I25Modules(bars[k]));
            s.Space(I25Modules(spaces[k]));
        }
    }
    s.Bar(3);
    s.Space(1);
    s.Bar(1);
    return s;
}

bool LayOutPostnet(BarcodeLayoutContext& context) {
    BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodePostnet(BarcodeData(spec));
    if (!symbol.accepted)
        return false;
    const BarcodeMetrics& m = context.metrics;
    spec.barHeight = m.postnetBarHeight;
    spec.narrowWidth = m.postnetBarWidth;
    spec.spaceWidth = m.postnetSpace;
    // Half bars share the bottom edge of the full bars.
    double full = BarcodeTrunc(m.postnetBarHeight);
    double half = BarcodeTrunc(m.postnetBarHeight - m.postnetHalfDrop);
    BarcodeBarBands bands;
    bands.fill({double(spec.y), full});
    BandOf(bands, BarcodeBarRole::kHalf) = {spec.y + full - half, half};
    LayOutElements(context, symbol.elements, spec.x, bands, nullptr);
    return true;
}

bool LayOutFim(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    const BarcodeMetrics& m = context.metrics;
    for (int position : FimBarPositions(spec.symbology))
        AddBarcodeBar(context.drawing, double(spec.x) + BarcodeTrunc(position * m.inch / 300.0), spec.y,
                      m.fimBarWidth, m.fimBarHeight);
    return true;
}

bool LayOutHorBars(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    double t = context.metrics.barPitch;
    if (!(t > 0))
        return true;
    int32_t n = BarcodeTrunc((t + spec.barHeight) / (2 * t) + 0.5);
    if (n <= 0)
        return true;
    if (n > kMaxHorizontalBars)
        n = kMaxHorizontalBars;
    // n bars fill the bar height with equal gaps.
    double gap = n > 1 ? (spec.barHeight - t) / (n - 1) - t : 0;
    double top = spec.y;
    for (int32_t i = 0; i < n; ++i) {
        AddBarcodeBar(context.drawing, spec.x, top, context.metrics.inch, t);
        top = BarcodeTrunc(top + gap + t);
    }
    return true;
}

bool LayOutI25(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodeI25(BarcodeData(spec), spec.addCheckChar);
    if (!symbol.accepted)
        return false;
    double pair = spec.narrowWidth + spec.spaceWidth;
    double textCut = spec.showText ? spec.textSize : 0;
    if (spec.bearerBars) {
        double length = BarcodeTrunc(4.5 * pair * double(symbol.text.size() + 1)) + pair;
        double thickness = BarcodeTrunc(2.5 * pair);
        double left = spec.x - spec.narrowWidth;
        AddBarcodeBar(context.drawing, left, spec.y, length, thickness);
        AddBarcodeBar(context.drawing, left, double(spec.y) + BarcodeTrunc(spec.barHeight - pair) - textCut,
                      length, thickness);
    }
    BarcodeBarBands bands;
    bands.fill({double(spec.y), spec.barHeight - textCut});
    if (spec.showText)
        LayOutBarcodeTextLine(context, symbol.text);
    // The start pattern begins at x, with no lead module: the symbol then
    // ends where its bounds do, each digit stands over its text cell, and
    // the bearer bars overhang both ends alike.
    LayOutElements(context, symbol.elements, spec.x, bands, nullptr);
    return true;
}

void PostnetBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics) {
    size_t length = spec->data[0];
    double n = length == 9 || length == 11 ? double(length) : 5;
    double width = metrics.postnetSpace + ((metrics.postnetSpace + metrics.postnetBarWidth) * (n + 1) * 5 +
                                           2 * metrics.postnetBarWidth);
    SetBarcodeBounds(spec, metrics, width, metrics.postnetBarHeight);
}

void FimBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics) {
    SetBarcodeBounds(spec, metrics, metrics.fimWidth, metrics.fimBarHeight);
}

void HorBarsBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics) {
    SetBarcodeBounds(spec, metrics, metrics.inch, spec->barHeight);
}

void I25Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure) {
    std::string data = BarcodeData(*spec);
    if (!BarcodeAllDigits(data)) {
        SetBarcodeErrorBounds(spec, metrics, measure, "Interleaved ", "Interleaved ");
        return;
    }
    size_t d = data.size() + (spec->addCheckChar ? 1 : 0);
    if (d % 2 != 0)
        ++d;
    SetBarcodeBounds(spec, metrics, (spec->narrowWidth + spec->spaceWidth) * double(d + 1) * 4.5,
                     spec->barHeight);
}
