#pragma once
// The retail symbologies: UPC-A, UPC-E, EAN-13, EAN-8, and ISBN and ISSN
// drawn as EAN-13 under a line of their own text. The user types the digits
// without the check digit, optionally followed by a 2- or 5-digit add-on.
#include "docmodel/barcode_parts.h"
#include "docmodel/barcode_symbol.h"

#include <string>
#include <string_view>

// The character sets of the standard, as 7-module patterns ('1' a bar
// module): A (odd parity, left half), B (even parity, left half), C (right
// half). set is 'A', 'B' or 'C'.
std::string EanDigitModules(int digit, char set);

// The eleven digits of the UPC-A number that six UPC-E digits stand for.
std::string UpcEExpansion(std::string_view sixDigits);
int UpcECheckDigit(std::string_view sixDigits);
// 3 x (d1 + d3 + d5) + 9 x (d2 + d4), mod 10: it chooses the parities.
int AddOn5Checksum(std::string_view fiveDigits);
// The check character of the ISBN or ISSN line, '0'-'9' or 'X'.
char IsbnCheckChar(std::string_view digits, bool issn);
// The ISBN or ISSN line of the data: " ISBN 123456789-X".
std::string IsbnText(std::string_view data, bool issn);

// The symbols from the left guard on, add-on included. text holds the
// digits with the check digit inserted before the add-on. Marks 0 to 5
// are the points the text is placed by.
BarcodeSymbol EncodeUpcA(std::string_view data);
BarcodeSymbol EncodeUpcE(std::string_view data);
BarcodeSymbol EncodeEan13(std::string_view data);
BarcodeSymbol EncodeEan8(std::string_view data);

bool LayOutUpcA(BarcodeLayoutContext& context);
bool LayOutUpcE(BarcodeLayoutContext& context);
bool LayOutEan13(BarcodeLayoutContext& context);
bool LayOutEan8(BarcodeLayoutContext& context);
// ISBN and ISSN.
bool LayOutIsbn(BarcodeLayoutContext& context);

// UPC-A, EAN-13, ISBN and ISSN: always the regular size.
void EanBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics);
void UpcEBounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure);
void Ean8Bounds(BarcodeSpec* spec, const BarcodeMetrics& metrics, BarcodeTextMeasure& measure);
