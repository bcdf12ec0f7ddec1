#pragma once
// A barcode rendering worked out as plain geometry: the bars, the characters
// of the human-readable text and, for data that cannot be encoded, the error
// box, all in device units before rotation. Drawing it is one pass over the
// lists: each bar through DrawBar with the angle and centre, each glyph with
// the caller's font at its size and angle at its rotated position.
#include "docmodel/barcode_parts.h"

// The rectangle the barcode occupies relative to its drawing origin,
// (-Q, -Q, width + Q, height + Q) at the scale a / b. It is stored in the
// spec's bounds and, when out is not null, in out; the barcode's text size
// is fitted at the barcode's own scale.
void CalcBarcodeBounds(BarcodeSpec* spec, Rect* out, int a, int b, BarcodeTextMeasure& measure);

// Everything DrawBarcode draws for the barcode spec at the scale a / b.
BarcodeDrawing LayOutBarcode(const BarcodeSpec& spec, int a, int b, BarcodeTextMeasure& measure);
