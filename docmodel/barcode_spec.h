#pragma once
// The description of one barcode: what it encodes, in which symbology, at
// which sizes and where. Barcode frames keep it in their records as 356
// little-endian bytes.
#include "host/types.h"
#include "platform/strings.h"

#include <cstdint>

enum BarcodeSymbology : int16_t {
    kBarcodePostnet = 1,
    kBarcodeFimA = 2,
    kBarcodeFimB = 3,
    kBarcodeFimC = 4,
    kBarcodeHorizontalBars = 5,
    kBarcodeInterleaved2of5 = 6,
    kBarcodeCode39 = 7,
    kBarcodeCode128 = 8,
    kBarcodeUpcA = 9,
    kBarcodeUpcE = 10,
    kBarcodeEan13 = 11,
    kBarcodeEan8 = 12,
    kBarcodeIsbn = 13,
    kBarcodeIssn = 14,
    kBarcodeCodabar = 15,
};

struct BarcodeSpec {
    PString data = {};
    double barHeight = 0;    // points
    double narrowWidth = 0;  // mils when stored, points for the renderer
    double spaceWidth = 0;   // mils when stored, points for the renderer
    double charGap = 0;      // Code 39 gap between characters, in modules
    double angle = 0;        // degrees, counter-clockwise on screen
    int16_t symbology = 0;
    uint8_t showText = 0;
    uint8_t showSystemDigit = 0;
    uint8_t showCheckDigit = 0;
    uint8_t showStartStop = 0;
    uint8_t addCheckChar = 0;
    uint8_t bearerBars = 0;
    uint8_t changed = 0;     // kept by the barcode frame only
    uint8_t isbnPrefix = 0;  // 0 "977", 1 "978", 2 "979"
    Rect bounds;             // written by CalcBarcodeBounds
    int32_t x = 0;
    int32_t y = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    double textSize = 0;        // points
    double barWidthAdjust = 0;  // mils, applied by the frame before rendering
};

// Offsets of the stored record.
namespace barcode_spec_layout {
constexpr int kData = 0;
constexpr int kBarHeight = 256;
constexpr int kNarrowWidth = 264;
constexpr int kSpaceWidth = 272;
constexpr int kCharGap = 280;
constexpr int kAngle = 288;
constexpr int kSymbology = 296;
constexpr int kShowText = 298;
constexpr int kShowSystemDigit = 299;
constexpr int kShowCheckDigit = 300;
constexpr int kShowStartStop = 301;
constexpr int kAddCheckChar = 302;
constexpr int kBearerBars = 303;
constexpr int kChanged = 304;
constexpr int kIsbnPrefix = 305;
constexpr int kBounds = 308;
constexpr int kX = 324;
constexpr int kY = 328;
constexpr int kCentreX = 332;
constexpr int kCentreY = 336;
constexpr int kTextSize = 340;
constexpr int kBarWidthAdjust = 348;
constexpr int kSize = 356;
}  // namespace barcode_spec_layout

constexpr int32_t kBarcodeSpecSize = barcode_spec_layout::kSize;
static_assert(barcode_spec_layout::kBarHeight == barcode_spec_layout::kData + int(sizeof(PString)));
static_assert(barcode_spec_layout::kBounds == barcode_spec_layout::kIsbnPrefix + 3);
static_assert(barcode_spec_layout::kX == barcode_spec_layout::kBounds + 16);
static_assert(barcode_spec_layout::kBarWidthAdjust + 8 == kBarcodeSpecSize);

// out receives kBarcodeSpecSize bytes; the two padding bytes are written as 0.
void WriteBarcodeSpec(const BarcodeSpec& spec, unsigned char* out);
void ReadBarcodeSpec(const unsigned char* bytes, BarcodeSpec* spec);

// The name that opens the error messages of a symbology ("Code39 "), empty
// for the symbologies without one and for unknown codes. out is a PString.
void BarcodeTypeName(int symbology, unsigned char* out);
