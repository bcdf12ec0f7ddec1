#pragma once
// The postal and industrial symbologies: POSTNET, the facing identification
// marks FIM A, B and C, horizontal bars, and Interleaved 2 of 5. POSTNET,
// FIM and the horizontal bars have fixed physical sizes whatever the barcode's
// bar sizes.
#include "docmodel/barcode_parts.h"
#include "docmodel/barcode_symbol.h"

#include <span>
#include <string>
#include <string_view>

// Five bars a digit from the left, '1' a full bar and '0' a half bar.
std::string_view PostnetDigitPattern(int digit);
// Five elements a digit, 'w' wide and 'n' narrow.
std::string_view I25DigitPattern(int digit);
// FIM bar positions in 1/300 inch from the left edge; FIM A for any
// symbology but FIM B and FIM C.
std::span<const int> FimBarPositions(int symbology);

// A frame bar, the digits, the correction digit and a frame bar; the bars
// are one module wide and spaced by one module of POSTNET's own sizes.
// text: the digits with the correction digit.
BarcodeSymbol EncodePostnet(std::string_view data);
// text: the digits as encoded, with the check digit and the leading zero
// that makes their number even. The elements run from the start pattern
// to the stop pattern.
BarcodeSymbol EncodeI25(std::string_view data, bool addCheckChar);

bool LayOutPostnet(BarcodeLayoutContext& context);
bool LayOutFim(BarcodeLayoutContext& context);
bool LayOutHorBars(BarcodeLayoutContext& context);
bool LayOutI25(BarcodeLayoutContext& context);

void PostnetBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics);
void FimBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics);
void HorBarsBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics);
void I25Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure);
