#pragma once
// A barcode as bars and spaces measured in modules, before any scale: what
// every linear symbology encodes its data into. The layout walks it once,
// turning modules into device units.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class BarcodeElementKind : uint8_t {
    kBar,      // drawn; k modules less the bar trim
    kSpace,    // k modules plus the bar trim
    kGap,      // exactly k modules, nothing drawn
    kTrim,     // k bar trims: brings the position back onto whole modules
    kCharGap,  // the barcode's gap between Code 39 characters
    kMark,     // the position, k modules further, becomes text mark `mark`
};

// Which height a bar takes; the layout of each symbology says what each is.
enum class BarcodeBarRole : uint8_t {
    kMain,   // the symbology's bar height (a full POSTNET bar)
    kGuard,  // UPC/EAN guards and outer digits: always the full bar height
    kDigit,  // UPC/EAN digits: shortened by the digit text band under text
    kAddOn,  // UPC/EAN add-on: lowered below its own text band
    kHalf,   // a POSTNET half bar
};

struct BarcodeElement {
    BarcodeElementKind kind = BarcodeElementKind::kBar;
    BarcodeBarRole role = BarcodeBarRole::kMain;
    uint8_t mark = 0;
    double modules = 0;
    friend bool operator==(const BarcodeElement&, const BarcodeElement&) = default;
};

struct BarcodeSymbol {
    // False when the symbology refuses the data; nothing else is then set.
    bool accepted = false;
    // The characters the symbol carries, check characters included.
    std::string text;
    std::vector<BarcodeElement> elements;

    void Bar(double modules, BarcodeBarRole role = BarcodeBarRole::kMain);
    void Space(double modules);
    void Gap(double modules);
    void Trim(double modules);
    void CharGap();
    void Mark(int index, double offsetModules = 0);
    // Alternating bars and spaces from a string of module widths ("3211").
    void Pattern(std::string_view widths, bool startWithBar, BarcodeBarRole role = BarcodeBarRole::kMain);
};

// The check digit of the retail codes and of Interleaved 2 of 5: weights 3
// and 1 alternating from the rightmost digit, and the digit that brings the
// weighted sum to a multiple of ten. digits holds '0'-'9' only.
int BarcodeMod10CheckDigit(std::string_view digits);

bool BarcodeAllDigits(std::string_view text);
