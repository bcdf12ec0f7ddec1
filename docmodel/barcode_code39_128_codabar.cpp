#include "docmodel/barcode_code39_128_codabar.h"

#include <array>

const std::string_view kCode39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
const std::string_view kCodabarCharacters = "0123456789-$:/.+ABCD";

namespace {

constexpr std::array<const char*, 44> kCode39Patterns = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw",  // 0-4
    "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw", "wnnwnnwnn", "nnwwnnwnn",  // 5-9
    "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn",  // A-E
    "nnwnwwnnn", "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn",  // F-J
    "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww", "wnnnwnnwn",  // K-O
    "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn",  // P-T
    "wwnnnnnnw", "nwwnnnnnw", "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn",  // U-Y
    "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",  // Z - . space $
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn",               // / + % *
};

constexpr std::array<const char*, 107> kCode128Patterns = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111",
};

constexpr std::array<const char*, 20> kCodabarPatterns = {
    "nnnnnww", "nnnnwwn", "nnnwnnw", "wwnnnnn", "nnwnnwn",  // 0-4
    "wnnnnwn", "nwnnnnw", "nwnnwnn", "nwwnnnn", "wnnwnnn",  // 5-9
    "nnnwwnn", "nnwwnnn", "wnnnwnw", "wnwnnnw", "wnwnwnn",  // - $ : / .
    "nnwnwnw", "nnwwnwn", "nwnwnnw", "nnnwnww", "nnnwwwn",  // + A B C D
};

constexpr int kCode128Stop = 106;
constexpr unsigned char kCode128StartB = 136;

// Alternating bars and spaces from a bar; wide elements `wide` modules.
void AppendWideNarrow(BarcodeSymbol& symbol, std::string_view pattern, double wide) {
    bool bar = true;
    for (char e : pattern) {
        double modules = e == 'w' ? wide : 1;
        if (bar)
            symbol.Bar(modules);
        else
            symbol.Space(modules);
        bar = !bar;
    }
}

// The data as Code 39 takes it: lower case made upper; empty and false
// when a character cannot be encoded.
bool NormalizeCode39(std::string_view data, std::string* out) {
    out->clear();
    for (char c : data) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        // Between space and 'Z' are characters Code 39 has no pattern for;
        // '*' would end the symbol early.
        if (c == '*' || kCode39Characters.find(c) == std::string_view::npos) {
            out->clear();
            return false;
        }
        out->push_back(c);
    }
    return true;
}

bool IsCodabarCharacter(char c) {
    return (c >= 'a' && c <= 'd') || kCodabarCharacters.find(c) != std::string_view::npos;
}

BarcodeBarBands MainBand(double top, double height) {
    BarcodeBarBands bands;
    bands.fill({top, height});
    return bands;
}

void LayOutCode128Text(BarcodeLayoutContext& context, std::string_view data, std::string_view symbols) {
    const BarcodeSpec& spec = context.spec;
    int64_t cells = int64_t(data.size()) + (spec.addCheckChar ? 1 : 0);
    int64_t cell = (int64_t(spec.bounds.right) - spec.bounds.left - 2 * context.metrics.quietMargin) / cells;
    int32_t size = BarcodeTrunc(spec.textSize);
    double y = BarcodeTrunc(spec.y + spec.barHeight);
    auto place = [&](size_t index, unsigned char c) {
        int64_t width = context.measure.CharWidth(c, size);
        AddBarcodeGlyph(context.drawing, double(spec.x + int64_t(index) * cell + (cell - width) / 2), y, c,
                        size);
    };
    for (size_t i = 0; i < data.size(); ++i)
        place(i, static_cast<unsigned char>(data[i]));
    if (spec.showStartStop && spec.addCheckChar)
        place(data.size(), static_cast<unsigned char>(symbols.back()));
}

}  // namespace

std::string_view Code39Pattern(char c) {
    size_t i = kCode39Characters.find(c);
    return i == std::string_view::npos ? std::string_view() : kCode39Patterns[i];
}

std::string_view Code128Pattern(int value) {
    return value >= 0 && value < int(kCode128Patterns.size()) ? kCode128Patterns[size_t(value)]
                                                              : std::string_view();
}

std::string_view CodabarPattern(char c) {
    if (c >= 'a' && c <= 'd')
        c = char(c - 'a' + 'A');
    size_t i = kCodabarCharacters.find(c);
    return i == std::string_view::npos ? std::string_view() : kCodabarPatterns[i];
}

BarcodeSymbol EncodeCode39(std::string_view data, bool addCheckChar) {
    BarcodeSymbol s;
    std::string body;
    if (!NormalizeCode39(data, &body))
        return s;
    if (addCheckChar) {
        size_t sum = 0;
        for (char c : body)
            sum += kCode39Characters.find(c);
        body.push_back(kCode39Characters[sum % 43]);
    }
    s.accepted = true;
    s.text = "*" + body + "*";
    for (char c : s.text) {
        AppendWideNarrow(s, Code39Pattern(c), 2);
        s.CharGap();
    }
    return s;
}

Code128Symbols PrepareCode128(std::string_view data, bool addCheckChar) {
    Code128Symbols result;
    if (data.empty())
        return result;
    for (char c : data)
        if (static_cast<unsigned char>(c) > 137)
            return result;

    result.symbols.push_back(char(kCode128StartB));
    result.symbols.append(data);
    const std::string& s = result.symbols;
    char set = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b == 131 || b == 137) {
            result.values.push_back(b - 32);
            set = 'C';
        } else if (b == 132 || b == 136) {
            result.values.push_back(b - 32);
            set = 'B';
        } else if (b == 133 || b == 135) {
            result.values.push_back(b - 32);
            set = 'A';
        } else if (set == 'A') {
            result.values.push_back(b < 32 ? b + 64 : b - 32);
        } else if (set == 'C') {
            // Only a pair of digits has a code set C value.
            if (i + 1 >= s.size() || !BarcodeAllDigits(s.substr(i, 2)))
                return {};
            result.values.push_back((b - '0') * 10 + (s[i + 1] - '0'));
            ++i;
        } else {
            // Control characters have no code set B value.
            if (b < 32)
                return {};
            result.values.push_back(b - 32);
        }
    }
    if (addCheckChar) {
        // The check is taken over the values drawn, so it also holds after
        // a code set change; it is drawn as its value whatever the set.
        int sum = result.values[0];
        for (size_t i = 1; i < result.values.size(); ++i)
            sum += int(i) * result.values[i];
        int check = sum % 103;
        result.values.push_back(check);
        result.symbols.push_back(char(check + 32));
    }
    result.accepted = true;
    return result;
}

BarcodeSymbol EncodeCode128(std::string_view data, bool addCheckChar) {
    BarcodeSymbol s;
    Code128Symbols prepared = PrepareCode128(data, addCheckChar);
    if (!prepared.accepted)
        return s;
    s.accepted = true;
    s.text = prepared.symbols;
    for (int value : prepared.values)
        s.Pattern(Code128Pattern(value), true);
    s.Pattern(Code128Pattern(kCode128Stop), true);
    s.Bar(2);
    return s;
}

BarcodeSymbol EncodeCodabar(std::string_view data, bool addCheckChar) {
    BarcodeSymbol s;
    for (char c : data)
        if (!IsCodabarCharacter(c))
            return s;
    s.accepted = true;
    s.text = data;
    if (addCheckChar) {
        // The program's own check digit, not one of the Codabar standard.
        int sum = 0;
        for (char c : data)
            sum += static_cast<unsigned char>(c);
        s.text.push_back(char('0' + (10 - sum % 10) % 10));
    }
    for (char c : s.text) {
        AppendWideNarrow(s, CodabarPattern(c), 3);
        s.Space(1);
    }
    return s;
}

void LayOutBarcodeTextLine(BarcodeLayoutContext& context, std::string_view text) {
    const BarcodeSpec& spec = context.spec;
    double pair = spec.narrowWidth + spec.spaceWidth;
    double start = spec.x;
    int32_t pitch = 0;
    switch (spec.symbology) {
    case kBarcodeCode39: pitch = BarcodeTrunc(6 * pair + spec.charGap); break;
    case kBarcodeInterleaved2of5:
        pitch = BarcodeTrunc(4.5 * pair);
        start += 2 * pair;
        break;
    default: pitch = BarcodeTrunc(6 * pair); break;
    }
    int32_t size = BarcodeTrunc(spec.textSize);
    double y = BarcodeTrunc(spec.y + spec.barHeight);
    for (size_t i = 0; i < text.size(); ++i) {
        bool end = i == 0 || i + 1 == text.size();
        if (end && !spec.showStartStop)
            continue;
        auto c = static_cast<unsigned char>(text[i]);
        int64_t width = context.measure.CharWidth(c, size);
        double x = start + double(int64_t(i) * pitch + (pitch - width) / 2);
        AddBarcodeGlyph(context.drawing, BarcodeTrunc(x), y, c, size);
    }
}

bool LayOutCode39(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodeCode39(BarcodeData(spec), spec.addCheckChar);
    if (!symbol.accepted)
        return false;
    double height = spec.barHeight - (spec.showText ? BarcodeTrunc(spec.textSize) : 0);
    if (spec.showText)
        LayOutBarcodeTextLine(context, symbol.text);
    LayOutElements(context, symbol.elements, spec.x, MainBand(spec.y, height), nullptr);
    return true;
}

bool LayOutCode128(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    std::string data = BarcodeData(spec);
    BarcodeSymbol symbol = EncodeCode128(data, spec.addCheckChar);
    if (!symbol.accepted)
        return false;
    double height = spec.barHeight - (spec.showText ? BarcodeTrunc(spec.textSize) : 0);
    if (spec.showText)
        LayOutCode128Text(context, data, symbol.text);
    LayOutElements(context, symbol.elements, spec.x, MainBand(spec.y, height), nullptr);
    return true;
}

bool LayOutCodabar(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodeCodabar(BarcodeData(spec), spec.addCheckChar);
    if (!symbol.accepted)
        return false;
    double height = spec.barHeight - (spec.showText ? spec.textSize : 0);
    if (spec.showText)
        LayOutBarcodeTextLine(context, symbol.text);
    LayOutElements(context, symbol.elements, spec.x, MainBand(spec.y, height), nullptr);
    return true;
}

void Code39Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure) {
    std::string body;
    if (!NormalizeCode39(BarcodeData(*spec), &body)) {
        SetBarcodeErrorBounds(spec, metrics, measure, "Code39 ", "Code39 ");
        return;
    }
    double d = double(body.size()) + 2 + (spec->addCheckChar ? 1 : 0);
    double width = d * 12 * BarcodeModule(*spec) + (d - 1) * spec->charGap;
    SetBarcodeBounds(spec, metrics, width, spec->barHeight);
}

void Code128Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure) {
    Code128Symbols prepared = PrepareCode128(BarcodeData(*spec), spec->addCheckChar);
    if (!prepared.accepted) {
        SetBarcodeErrorBounds(spec, metrics, measure, "Code128 ", "Code128 ");
        return;
    }
    double count = double(prepared.values.size());
    SetBarcodeBounds(spec, metrics, ((count + 1) * 11 + 2) * BarcodeModule(*spec), spec->barHeight);
}

void CodabarBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure) {
    BarcodeSymbol symbol = EncodeCodabar(BarcodeData(*spec), spec->addCheckChar);
    if (!symbol.accepted) {
        SetBarcodeErrorBounds(spec, metrics, measure, "Codebar ", "Codabar ");
        return;
    }
    // Twelve modules a character hold only those with two wide elements;
    // the start and stop characters and ":/.+" have three.
    double modules = 0;
    for (const BarcodeElement& e : symbol.elements)
        modules += e.modules;
    SetBarcodeBounds(spec, metrics, modules * BarcodeModule(*spec), spec->barHeight);
}
