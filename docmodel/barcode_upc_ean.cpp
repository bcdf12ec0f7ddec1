#include "docmodel/barcode_upc_ean.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

// Set A of the EAN/UPC standard; C is its complement, B is C reversed.
constexpr std::array<const char*, 10> kSetA = {
    "0001101", "0011001", "0010011", "0111101", "0100011",
    "0110001", "0101111", "0111011", "0110111", "0001011",
};

// Left-half parities of EAN-13, by the first digit.
constexpr std::array<const char*, 10> kEan13Parity = {
    "AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB", "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA",
};

// Parities of UPC-E, number system 0, by the check digit.
constexpr std::array<const char*, 10> kUpcEParity = {
    "BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA", "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB",
};

// Add-on parities: by (10 x d1 + d2) mod 4, and by the 5-digit checksum.
constexpr std::array<const char*, 4> kAddOn2Parity = {"AA", "AB", "BA", "BB"};
constexpr std::array<const char*, 10> kAddOn5Parity = {
    "BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA", "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB",
};

constexpr std::array<const char*, 3> kIsbnPrefixes = {"977", "978", "979"};

int DigitAt(std::string_view text, size_t i) { return text[i] - '0'; }

bool HasLength(std::string_view data, std::initializer_list<size_t> lengths) {
    return std::find(lengths.begin(), lengths.end(), data.size()) != lengths.end();
}

void AppendDigit(BarcodeSymbol& symbol, int digit, char set, BarcodeBarRole role) {
    std::string modules = EanDigitModules(digit, set);
    size_t i = 0;
    while (i < modules.size()) {
        size_t run = 1;
        while (i + run < modules.size() && modules[i + run] == modules[i])
            ++run;
        if (modules[i] == '1')
            symbol.Bar(double(run), role);
        else
            symbol.Space(double(run));
        i += run;
    }
}

// n one-module bars one module apart: 101, or 10101 for the UPC-E end.
void AppendGuard(BarcodeSymbol& symbol, int bars) {
    for (int i = 0; i < bars; ++i) {
        if (i > 0)
            symbol.Space(1);
        symbol.Bar(1, BarcodeBarRole::kGuard);
    }
}

void AppendDigits(BarcodeSymbol& symbol, std::string_view digits, std::string_view sets,
                  BarcodeBarRole role) {
    for (size_t i = 0; i < digits.size(); ++i)
        AppendDigit(symbol, DigitAt(digits, i), sets[i], role);
}

// The add-on after its gap: start 1011, then the digits with 01 between them.
void AppendAddOn(BarcodeSymbol& symbol, std::string_view digits) {
    constexpr auto kAddOn = BarcodeBarRole::kAddOn;
    symbol.Bar(1, kAddOn);
    symbol.Space(1);
    symbol.Bar(2, kAddOn);
    symbol.Trim(1);
    const char* parity = digits.size() == 2
                             ? kAddOn2Parity[(10 * DigitAt(digits, 0) + DigitAt(digits, 1)) % 4]
                             : kAddOn5Parity[AddOn5Checksum(digits)];
    for (size_t i = 0; i < digits.size(); ++i) {
        AppendDigit(symbol, DigitAt(digits, i), parity[i], kAddOn);
        if (i + 1 < digits.size()) {
            symbol.Space(1);
            symbol.Bar(1, kAddOn);
        }
    }
    if (digits.size() == 2)
        symbol.Space(1);
}

// Validates, inserts the check digit after the base digits.
bool Begin(BarcodeSymbol& symbol, std::string_view data, std::initializer_list<size_t> lengths,
           size_t baseLength, char check) {
    if (!HasLength(data, lengths) || !BarcodeAllDigits(data))
        return false;
    symbol.accepted = true;
    symbol.text = std::string(data.substr(0, baseLength)) + check + std::string(data.substr(baseLength));
    return true;
}

char CheckOf(std::string_view data, size_t baseLength) {
    if (data.size() < baseLength || !BarcodeAllDigits(data.substr(0, baseLength)))
        return '0';
    return char('0' + BarcodeMod10CheckDigit(data.substr(0, baseLength)));
}

// ---- Layout ---------------------------------------------------------------

BarcodeBarBands EanBands(const BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    const BarcodeMetrics& m = context.metrics;
    BarcodeBarBands bands;
    double y = spec.y;
    bands[size_t(BarcodeBarRole::kMain)] = {y, spec.barHeight};
    bands[size_t(BarcodeBarRole::kGuard)] = {y, spec.barHeight};
    bands[size_t(BarcodeBarRole::kDigit)] = {y, spec.barHeight - (spec.showText ? m.digitTextBand : 0)};
    bands[size_t(BarcodeBarRole::kAddOn)] =
        spec.showText ? BarcodeBarBand{double(BarcodeTrunc(y + m.addOnTextBand)),
                                       spec.barHeight - m.digitTextBand - m.addOnTextBand}
                      : BarcodeBarBand{y, spec.barHeight};
    return bands;
}

int32_t MainSize(const BarcodeSpec& spec) { return BarcodeTrunc(spec.textSize); }
int32_t OutsideSize(const BarcodeSpec& spec) { return BarcodeTrunc(0.8 * spec.textSize); }
double MainTextY(const BarcodeSpec& spec) { return spec.y + spec.barHeight + spec.textSize / 2.0; }
double AddOnTextY(const BarcodeSpec& spec) { return spec.y + spec.textSize; }

// Characters each centred in a cell of `pitch` from `start`. With whole
// cells the centring offset divides as integers. Positions are truncated
// unless `exact`.
void PlaceInCells(BarcodeLayoutContext& context, std::string_view text, double start, double pitch,
                  bool wholeCells, double y, int32_t size, bool exact = false) {
    for (size_t k = 0; k < text.size(); ++k) {
        auto c = static_cast<unsigned char>(text[k]);
        int32_t width = context.measure.CharWidth(c, size);
        double offset = wholeCells ? double((BarcodeTrunc(pitch) - width) / 2) : (pitch - width) / 2.0;
        double x = start + double(k) * pitch + offset;
        if (exact)
            AddBarcodeGlyph(context.drawing, x, y, c, size);
        else
            AddBarcodeGlyph(context.drawing, BarcodeTrunc(x), BarcodeTrunc(y), c, size);
    }
}

void PlaceChar(BarcodeLayoutContext& context, double x, double y, char c, int32_t size) {
    AddBarcodeGlyph(context.drawing, BarcodeTrunc(x), BarcodeTrunc(y), static_cast<unsigned char>(c), size);
}

// Add-on digits of EAN-13 and EAN-8: cells of 3.5 or 4.3 module pairs from
// one module pair after mark 4.
void PlaceEanAddOn(BarcodeLayoutContext& context, std::string_view addOn, const int16_t* marks, bool exact) {
    if (addOn.empty())
        return;
    const BarcodeSpec& spec = context.spec;
    double pair = spec.narrowWidth + spec.spaceWidth;
    double pitch = (addOn.size() == 2 ? 3.5 : 4.3) * pair;
    PlaceInCells(context, addOn, double(spec.x) + marks[4] + pair, pitch, false, AddOnTextY(spec),
                 MainSize(spec), exact);
}

// UPC-A and UPC-E with the system digit shown start right of it.
double UpcLead(BarcodeLayoutContext& context, char firstDigit) {
    const BarcodeSpec& spec = context.spec;
    if (!spec.showText || !spec.showSystemDigit)
        return 0;
    return double(context.measure.CharWidth(static_cast<unsigned char>(firstDigit), OutsideSize(spec))) +
           context.metrics.digitOffset;
}

}  // namespace

std::string EanDigitModules(int digit, char set) {
    std::string modules = kSetA[size_t(digit)];
    if (set == 'A')
        return modules;
    for (char& c : modules)
        c = c == '1' ? '0' : '1';
    if (set == 'B')
        std::reverse(modules.begin(), modules.end());
    return modules;
}

std::string UpcEExpansion(std::string_view d) {
    std::string s = "0";
    switch (d[5]) {
    case '0':
    case '1':
    case '2': s += {d[0], d[1], d[5], '0', '0', '0', '0', d[2], d[3], d[4]}; break;
    case '3': s += {d[0], d[1], d[2], '0', '0', '0', '0', '0', d[3], d[4]}; break;
    case '4': s += {d[0], d[1], d[2], d[3], '0', '0', '0', '0', '0', d[4]}; break;
    default: s += {d[0], d[1], d[2], d[3], d[4], '0', '0', '0', '0', d[5]}; break;
    }
    return s;
}

int UpcECheckDigit(std::string_view sixDigits) { return BarcodeMod10CheckDigit(UpcEExpansion(sixDigits)); }

int AddOn5Checksum(std::string_view d) {
    int odd = DigitAt(d, 0) + DigitAt(d, 2) + DigitAt(d, 4);
    int even = DigitAt(d, 1) + DigitAt(d, 3);
    return (3 * odd + 9 * even) % 10;
}

char IsbnCheckChar(std::string_view digits, bool issn) {
    int check = 0;
    if (issn) {
        // The serial number's own rule: weights 8 down to 2 on its seven
        // digits, and the remainder taken from 11.
        int sum = 0;
        for (size_t i = 0; i < 7 && i < digits.size(); ++i)
            sum += int(8 - i) * DigitAt(digits, i);
        check = (11 - sum % 11) % 11;
    } else {
        int sum = 0;
        for (size_t i = 0; i < digits.size(); ++i)
            sum += int(i + 1) * DigitAt(digits, i);
        check = sum % 11;
    }
    return check == 10 ? 'X' : char('0' + check);
}

std::string IsbnText(std::string_view data, bool issn) {
    std::string_view digits = data.substr(0, std::min<size_t>(9, data.size()));
    return std::string(issn ? " ISSN " : " ISBN ") + std::string(digits) + "-" + IsbnCheckChar(digits, issn);
}

BarcodeSymbol EncodeUpcA(std::string_view data) {
    BarcodeSymbol s;
    if (!Begin(s, data, {11, 13, 16}, 11, CheckOf(data, 11)))
        return s;
    std::string_view t = s.text;
    AppendGuard(s, 2);
    AppendDigit(s, DigitAt(t, 0), 'A', BarcodeBarRole::kGuard);
    s.Mark(0);
    AppendDigits(s, t.substr(1, 5), "AAAAA", BarcodeBarRole::kDigit);
    s.Mark(1);
    s.Space(1);
    AppendGuard(s, 2);
    s.Mark(2);
    s.Space(1);
    AppendDigits(s, t.substr(6, 5), "CCCCC", BarcodeBarRole::kDigit);
    s.Mark(3);
    AppendDigit(s, DigitAt(t, 11), 'C', BarcodeBarRole::kGuard);
    AppendGuard(s, 2);
    s.Mark(4, 10);
    if (t.size() > 12) {
        s.Gap(10);
        AppendAddOn(s, t.substr(12));
    }
    s.Mark(5);
    return s;
}

BarcodeSymbol EncodeEan13(std::string_view data) {
    BarcodeSymbol s;
    if (!Begin(s, data, {12, 14, 17}, 12, CheckOf(data, 12)))
        return s;
    std::string_view t = s.text;
    AppendGuard(s, 2);
    s.Mark(0);
    AppendDigits(s, t.substr(1, 6), kEan13Parity[size_t(DigitAt(t, 0))], BarcodeBarRole::kDigit);
    s.Mark(1);
    s.Space(1);
    AppendGuard(s, 2);
    s.Space(1);
    s.Mark(2);
    AppendDigits(s, t.substr(7, 6), "CCCCCC", BarcodeBarRole::kDigit);
    s.Mark(3);
    AppendGuard(s, 2);
    if (t.size() > 13)
        s.Gap(10);
    s.Mark(4);
    if (t.size() > 13)
        AppendAddOn(s, t.substr(13));
    s.Mark(5);
    return s;
}

BarcodeSymbol EncodeEan8(std::string_view data) {
    BarcodeSymbol s;
    if (!Begin(s, data, {7, 9, 12}, 7, CheckOf(data, 7)))
        return s;
    std::string_view t = s.text;
    AppendGuard(s, 2);
    s.Mark(0);
    AppendDigits(s, t.substr(0, 4), "AAAA", BarcodeBarRole::kDigit);
    s.Mark(1);
    s.Space(1);
    AppendGuard(s, 2);
    s.Space(1);
    s.Mark(2);
    AppendDigits(s, t.substr(4, 4), "CCCC", BarcodeBarRole::kDigit);
    s.Mark(3);
    AppendGuard(s, 2);
    if (t.size() > 8)
        s.Gap(10);
    s.Mark(4);
    if (t.size() > 8)
        AppendAddOn(s, t.substr(8));
    s.Mark(5);
    return s;
}

BarcodeSymbol EncodeUpcE(std::string_view data) {
    BarcodeSymbol s;
    bool valid = HasLength(data, {6, 8, 11}) && BarcodeAllDigits(data);
    char check = valid ? char('0' + UpcECheckDigit(data.substr(0, 6))) : '0';
    if (!Begin(s, data, {6, 8, 11}, 6, check))
        return s;
    std::string_view t = s.text;
    AppendGuard(s, 2);
    s.Mark(0);
    AppendDigits(s, t.substr(0, 6), kUpcEParity[size_t(check - '0')], BarcodeBarRole::kDigit);
    s.Mark(1);
    s.Space(1);
    AppendGuard(s, 3);
    s.Mark(2, 10);
    if (t.size() > 7) {
        s.Gap(10);
        AppendAddOn(s, t.substr(7));
    }
    s.Mark(3);
    s.Mark(4);
    s.Mark(5);
    return s;
}

bool LayOutUpcA(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodeUpcA(BarcodeData(spec));
    if (!symbol.accepted)
        return false;
    std::string_view t = symbol.text;
    int16_t marks[6] = {};
    LayOutElements(context, symbol.elements, spec.x + UpcLead(context, t[0]), EanBands(context), marks);
    if (!spec.showText)
        return true;

    int32_t size = MainSize(spec);
    double y = MainTextY(spec);
    PlaceInCells(context, t.substr(1, 5), double(spec.x) + marks[0], (marks[1] - marks[0]) / 5, true, y,
                 size);
    PlaceInCells(context, t.substr(6, 5), double(spec.x) + marks[2], (marks[3] - marks[2]) / 5, true, y,
                 size);
    if (t.size() > 12) {
        // The add-on digits as one run, each followed by a module pair,
        // centred between marks 4 and 5.
        std::string_view addOn = t.substr(12);
        double pair = spec.narrowWidth + spec.spaceWidth;
        double run = 0;
        for (char c : addOn)
            run += context.measure.CharWidth(static_cast<unsigned char>(c), size) + pair;
        double x = double(spec.x) + marks[4] + ((marks[5] - marks[4]) - run) / 2.0;
        for (char c : addOn) {
            PlaceChar(context, x, AddOnTextY(spec), c, size);
            x += context.measure.CharWidth(static_cast<unsigned char>(c), size) + pair;
        }
    }
    int32_t small = OutsideSize(spec);
    if (spec.showSystemDigit)
        PlaceChar(context, spec.x, y, t[0], small);
    if (spec.showCheckDigit)
        PlaceChar(context, double(spec.x) + marks[4] - context.metrics.addOnGap + context.metrics.digitOffset,
                  y, t[11], small);
    return true;
}

bool LayOutUpcE(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodeUpcE(BarcodeData(spec));
    if (!symbol.accepted)
        return false;
    std::string_view t = symbol.text;
    int16_t marks[6] = {};
    LayOutElements(context, symbol.elements, spec.x + UpcLead(context, t[0]), EanBands(context), marks);
    if (!spec.showText)
        return true;

    int32_t size = MainSize(spec);
    double y = MainTextY(spec);
    PlaceInCells(context, t.substr(0, 6), double(spec.x) + marks[0], (marks[1] - marks[0]) / 6, true, y,
                 size);
    if (t.size() > 7) {
        std::string_view addOn = t.substr(7);
        double pair = spec.narrowWidth + spec.spaceWidth;
        PlaceInCells(context, addOn, double(spec.x) + marks[2] + pair,
                     (marks[3] - marks[2]) / int(addOn.size()), true, AddOnTextY(spec), size);
    }
    int32_t small = OutsideSize(spec);
    if (spec.showSystemDigit)
        PlaceChar(context, spec.x, y, '0', small);
    if (spec.showCheckDigit)
        PlaceChar(context, double(spec.x) + marks[2] - context.metrics.addOnGap + context.metrics.digitOffset,
                  y, t[6], small);
    return true;
}

bool LayOutEan13(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodeEan13(BarcodeData(spec));
    if (!symbol.accepted)
        return false;
    std::string_view t = symbol.text;
    int16_t marks[6] = {};
    double lead = spec.showText && spec.showSystemDigit ? context.metrics.addOnGap : 0;
    LayOutElements(context, symbol.elements, spec.x + lead, EanBands(context), marks);
    if (!spec.showText)
        return true;

    int32_t size = MainSize(spec);
    double y = MainTextY(spec);
    PlaceInCells(context, t.substr(1, 6), double(spec.x) + marks[0], (marks[1] - marks[0]) / 6, true, y,
                 size);
    PlaceInCells(context, t.substr(7, 6), double(spec.x) + marks[2], (marks[3] - marks[2]) / 6, true, y,
                 size);
    if (spec.showSystemDigit)
        PlaceChar(context, spec.x, y, t[0], size);
    PlaceEanAddOn(context, t.substr(13), marks, false);
    return true;
}

bool LayOutEan8(BarcodeLayoutContext& context) {
    const BarcodeSpec& spec = context.spec;
    BarcodeSymbol symbol = EncodeEan8(BarcodeData(spec));
    if (!symbol.accepted)
        return false;
    std::string_view t = symbol.text;
    int16_t marks[6] = {};
    LayOutElements(context, symbol.elements, spec.x, EanBands(context), marks);
    if (!spec.showText)
        return true;

    // These positions are rotated before they are truncated.
    int32_t size = MainSize(spec);
    double y = MainTextY(spec);
    int32_t pitch = BarcodeTrunc(14.0 * (spec.narrowWidth + spec.spaceWidth)) / 4;
    PlaceInCells(context, t.substr(0, 4), double(spec.x) + marks[0], pitch, true, y, size, true);
    PlaceInCells(context, t.substr(4, 4), double(spec.x) + marks[2], pitch, true, y, size, true);
    PlaceEanAddOn(context, t.substr(8), marks, true);
    return true;
}

bool LayOutIsbn(BarcodeLayoutContext& context) {
    BarcodeSpec& spec = context.spec;
    bool issn = spec.symbology == kBarcodeIssn;
    // A prefix choice outside the three there are cannot be encoded.
    if (!issn && spec.isbnPrefix >= kIsbnPrefixes.size())
        return false;
    std::string data = BarcodeData(spec);
    std::string full = std::string(issn ? kIsbnPrefixes[0] : kIsbnPrefixes[spec.isbnPrefix]) + data;
    if (!EncodeEan13(full).accepted)
        return false;

    std::string text = IsbnText(data, issn);
    int32_t q = context.metrics.quietMargin;
    int32_t n = BarcodeTrunc(spec.textSize);
    bool showLine = true;
    while (context.measure.TextExtent(text, n).cx > double(spec.bounds.right) - 2 * q) {
        if (n < 2) {
            showLine = false;
            break;
        }
        --n;
    }
    PStrFromCStr(spec.data, full.c_str());
    if (showLine) {
        context.drawing.caption = {text, BarcodeTrunc(double(spec.x) - q + n / 4),
                                   BarcodeTrunc(double(spec.y) - q + n / 4), n};
        spec.y = BarcodeTrunc(spec.y + 1.5 * n);
        spec.barHeight -= 1.5 * n;
    }
    return LayOutEan13(context);
}

void EanBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics) {
    double module = BarcodeModule(*spec);
    double width = 95 * module;
    double height = spec->barHeight;
    size_t f = spec->data[0];
    if (spec->symbology == kBarcodeIsbn || spec->symbology == kBarcodeIssn)
        f += 3;
    if (spec->showText) {
        height += metrics.digitTextBand;
        if (spec->showSystemDigit)
            width += 10 * module;
        if (spec->showCheckDigit && f < 12)
            width += 10 * module;
    }
    if (f > 12)
        width += (f < 15 ? 32 : 57) * module;
    SetBarcodeBounds(spec, metrics, width, height);
}

void UpcEBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure) {
    std::string data = BarcodeData(*spec);
    if (!HasLength(data, {6, 8, 11}) || !BarcodeAllDigits(data)) {
        SetBarcodeErrorBounds(spec, metrics, measure, "UPC-E ", "UPC-E ");
        return;
    }
    double module = BarcodeModule(*spec);
    double width = 51 * module;
    double height = spec->barHeight;
    if (spec->showText) {
        if (spec->showSystemDigit)
            width += 10 * module;
        height += metrics.digitTextBand;
        if (spec->showCheckDigit && data.size() < 8)
            width += 10 * module;
    }
    if (data.size() > 7)
        width += (data.size() > 10 ? 57 : 32) * module;
    SetBarcodeBounds(spec, metrics, width, height);
}

void Ean8Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure) {
    std::string data = BarcodeData(*spec);
    if (!HasLength(data, {7, 9, 12}) || !BarcodeAllDigits(data)) {
        SetBarcodeErrorBounds(spec, metrics, measure, "EAN ", "EAN ");
        return;
    }
    double module = BarcodeModule(*spec);
    double width = 67 * module;
    double height = spec->barHeight;
    if (spec->showText)
        height += metrics.digitTextBand;
    if (data.size() > 10)
        width += 57 * module;
    else if (data.size() == 9)
        width += 32 * module;
    SetBarcodeBounds(spec, metrics, width, height);
}
