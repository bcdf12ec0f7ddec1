#pragma once
// The alphanumeric symbologies: Code 39, Code 128 and Codabar, with their
// optional check characters and human-readable lines.
#include "docmodel/barcode_parts.h"
#include "docmodel/barcode_symbol.h"

#include <string>
#include <string_view>
#include <vector>

// Code 39 characters in the order of their check values (0-42), then the
// start and stop character '*'.
extern const std::string_view kCode39Characters;
// Nine elements from a bar, 'w' wide and 'n' narrow; empty for a character
// Code 39 lacks.
std::string_view Code39Pattern(char c);
// The 107 symbol values of Code 128 as the module widths of their three
// bars and three spaces; 106 is the stop, whose final bar comes apart.
std::string_view Code128Pattern(int value);
// Codabar characters in the order of their values, and their seven
// elements from a bar.
extern const std::string_view kCodabarCharacters;
std::string_view CodabarPattern(char c);

// text: the data upper-cased between the two stars, with the check
// character before the closing one.
BarcodeSymbol EncodeCode39(std::string_view data, bool addCheckChar);

// The symbol string of Code 128 data: Start B (byte 136), the data, and the
// check byte (its value + 32); and the symbol values it draws, the stop left
// out. Bytes 128 to 137 stand for the values 96 to 105.
struct Code128Symbols {
    bool accepted = false;
    std::string symbols;
    std::vector<int> values;
};
Code128Symbols PrepareCode128(std::string_view data, bool addCheckChar);
// text: the symbol string.
BarcodeSymbol EncodeCode128(std::string_view data, bool addCheckChar);

// text: the data as typed, with the check digit after it.
BarcodeSymbol EncodeCodabar(std::string_view data, bool addCheckChar);

bool LayOutCode39(BarcodeLayoutContext& context);
bool LayOutCode128(BarcodeLayoutContext& context);
bool LayOutCodabar(BarcodeLayoutContext& context);
// The text line under the bars of Code 39, Codabar and Interleaved 2 of 5,
// one character a cell.
void LayOutBarcodeTextLine(BarcodeLayoutContext& context, std::string_view text);

void Code39Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure);
void Code128Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure);
void CodabarBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure);
