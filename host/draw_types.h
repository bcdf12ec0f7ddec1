#pragma once
// The values a drawing context carries: pens, brushes, fonts, modes and the
// description of the device. All are plain values; a context holds copies,
// so selecting one never transfers ownership and nothing needs deleting.
//
// Numbers that callers store or compare (mix modes, blit codes, pen and
// hatch styles, text-alignment bits, character sets, pitch and family) keep
// the values the drawing code of the program was written against.
#include "host/types.h"

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace host {

// Binary raster operation of pens and brushes: how a painted pixel P is
// combined with the pixel D already there. The value minus 1 is a truth
// table indexed by 2 * P + D, applied bit by bit.
enum class MixMode : int32_t {
    Black = 1,
    NotOrPen = 2,       // ~(P | D)
    AndNotPen = 3,      // ~P & D
    NotCopyPen = 4,     // ~P
    AndPenNotDest = 5,  // P & ~D
    Invert = 6,         // ~D
    XorPen = 7,         // P ^ D
    NotAndPen = 8,      // ~(P & D)
    MaskPen = 9,        // P & D
    NotXorPen = 10,     // ~(P ^ D): feedback drawn twice disappears
    Nop = 11,           // D
    OrNotPen = 12,      // ~P | D
    CopyPen = 13,       // P
    OrPenNotDest = 14,  // P | ~D
    MergePen = 15,      // P | D
    White = 16,
};

// Ternary raster operations of image blits (S source, D destination,
// P the current brush). Bits 16-23 hold the truth table indexed by
// 4 * P + 2 * S + D; any such code is accepted, these are the ones in use.
namespace blit {
constexpr uint32_t Copy = 0x00CC0020;        // S
constexpr uint32_t Paint = 0x00EE0086;       // S | D
constexpr uint32_t And = 0x008800C6;         // S & D
constexpr uint32_t Invert = 0x00660046;      // S ^ D
constexpr uint32_t NotXor = 0x00990066;      // ~(S ^ D)
constexpr uint32_t MergePaint = 0x00BB0226;  // ~S | D
constexpr uint32_t NotCopy = 0x00330008;     // ~S
constexpr uint32_t DestInvert = 0x00550009;  // ~D
constexpr uint32_t PatCopy = 0x00F00021;     // P
constexpr uint32_t Blackness = 0x00000042;
constexpr uint32_t Whiteness = 0x00FF0062;
}  // namespace blit

enum class BkMode : int32_t { Transparent = 1, Opaque = 2 };

// How polygons, paths and polygon regions decide what is inside.
enum class FillMode : int32_t { Alternate = 1, Winding = 2 };

// Stretch mode of image blits: Halftone smooths, the others pick pixels.
enum class StretchMode : int32_t { BlackOnWhite = 1, WhiteOnBlack = 2, ColorOnColor = 3, Halftone = 4 };

// Text alignment bits: horizontal (left, right, centre), vertical (top,
// bottom, baseline) and whether output starts at and advances the current
// position.
constexpr uint32_t kTextAlignLeft = 0;
constexpr uint32_t kTextAlignTop = 0;
constexpr uint32_t kTextAlignUpdateCp = 1;
constexpr uint32_t kTextAlignRight = 2;
constexpr uint32_t kTextAlignCenter = 6;
constexpr uint32_t kTextAlignBottom = 8;
constexpr uint32_t kTextAlignBaseline = 24;

enum class PenStyle : int32_t {
    Solid = 0,
    Dash = 1,
    Dot = 2,
    DashDot = 3,
    DashDotDot = 4,
    Null = 5,
    InsideFrame = 6
};

// Width 0 and 1 draw one device unit wide; wider pens have round ends and
// joins and are centred on the line.
struct Pen {
    PenStyle style = PenStyle::Solid;
    int32_t width = 0;
    ColorRef color = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class HatchStyle : int32_t {
    Horizontal = 0,
    Vertical = 1,
    ForwardDiagonal = 2,
    BackwardDiagonal = 3,
    Cross = 4,
    DiagonalCross = 5
};

// A repeating two-colour pattern, anchored at the context's brush origin in
// device units. `fore` marks the pixels of the foreground colour.
struct PatternBits {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> fore;  // width x height, row by row from the top
    bool isFore(int32_t x, int32_t y) const;
};

enum class BrushStyle : int32_t { Solid, Hollow, Hatched, Pattern };

// Solid brushes paint their colour. Hatched brushes paint their colour on
// the background colour, or leave the background alone in transparent
// background mode. Pattern brushes come from a monochrome bitmap: its dark
// pixels (0 bits) paint the text colour and its light pixels (1 bits) the
// background colour, both taken from the context when the brush is used.
struct Brush {
    BrushStyle style = BrushStyle::Solid;
    ColorRef color = 0xFFFFFF;
    HatchStyle hatch = HatchStyle::Horizontal;
    std::shared_ptr<const PatternBits> pattern;

    static Brush solid(ColorRef color);
    static Brush hollow();
    static Brush hatched(HatchStyle style, ColorRef color);
    // Null or empty images give a hollow brush.
    static Brush monoPattern(const QImage& bitmap);
    // Eight rows, bit 7 the leftmost pixel, 1 bits the background.
    static Brush monoPattern8x8(const uint8_t rows[8]);

    friend bool operator==(const Brush& a, const Brush& b);
};

// A font as requested from a context. A negative height asks for that
// character (em) height in device units, a positive one for that cell
// height, 0 for a default size. Width 0 keeps the face's own proportions,
// another value stretches its average character width to it. Escapement
// and orientation are tenths of a degree counter-clockwise; weight 0 counts
// as 400 and 700 is bold. The face is Windows-1252; an empty or missing
// face is replaced by what the system offers.
struct FontSpec {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charset = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char face[32] = {};
    friend bool operator==(const FontSpec& a, const FontSpec& b);
};

// Character sets of fonts.
namespace charset {
constexpr uint8_t Ansi = 0;
constexpr uint8_t Default = 1;
constexpr uint8_t Symbol = 2;
constexpr uint8_t ShiftJis = 128;
constexpr uint8_t Hangul = 129;
constexpr uint8_t Gb2312 = 134;
constexpr uint8_t ChineseBig5 = 136;
constexpr uint8_t Greek = 161;
constexpr uint8_t Turkish = 162;
constexpr uint8_t Vietnamese = 163;
constexpr uint8_t Hebrew = 177;
constexpr uint8_t Arabic = 178;
constexpr uint8_t Baltic = 186;
constexpr uint8_t Russian = 204;
constexpr uint8_t Thai = 222;
constexpr uint8_t EastEurope = 238;
}  // namespace charset

// Pitch (low bits) and family (high bits) of a face.
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
constexpr uint8_t kFamilyRoman = 0x10;
constexpr uint8_t kFamilySwiss = 0x20;
constexpr uint8_t kFamilyModern = 0x30;
constexpr uint8_t kFamilyScript = 0x40;
constexpr uint8_t kFamilyDecorative = 0x50;

// Kind bits of a font as enumeration and realisation report them.
constexpr uint32_t kFontTypeRaster = 1;
constexpr uint32_t kFontTypeDevice = 2;
constexpr uint32_t kFontTypeTrueType = 4;

// Bits of TextMetrics::pitchAndFamily besides the family: note that the
// pitch bit is set for a variable-pitch font.
constexpr uint8_t kMetricsVariablePitch = 0x01;
constexpr uint8_t kMetricsVector = 0x02;
constexpr uint8_t kMetricsTrueType = 0x04;
constexpr uint8_t kMetricsDevice = 0x08;

// Metrics of the font selected in a context, in device units.
struct TextMetrics {
    int32_t height = 0;  // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;
    int32_t externalLeading = 0;
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t weight = 0;
    uint8_t italic = 0;
    uint8_t underlined = 0;
    uint8_t struckOut = 0;
    uint8_t pitchAndFamily = 0;
    uint8_t charset = 0;
};

// What a context draws on, as callers ask about it.
struct DeviceCaps {
    int32_t logPixelsX = 96;
    int32_t logPixelsY = 96;
    int32_t horzRes = 0;  // printable width and height in device units
    int32_t vertRes = 0;
    int32_t physicalWidth = 0;  // the whole sheet (printers) or surface
    int32_t physicalHeight = 0;
    int32_t physicalOffsetX = 0;  // printable area's offset on the sheet
    int32_t physicalOffsetY = 0;
    bool printer = false;
    friend bool operator==(const DeviceCaps&, const DeviceCaps&) = default;
};

// One point of a path as a context reports it: a move starts a figure,
// line and Bezier points follow (Bezier points come in threes), and the
// close flag on a figure's last point closes it.
constexpr uint8_t kPathCloseFigure = 0x01;
constexpr uint8_t kPathLineTo = 0x02;
constexpr uint8_t kPathBezierTo = 0x04;
constexpr uint8_t kPathMoveTo = 0x06;

struct PathPoint {
    Point pt;
    uint8_t type = kPathMoveTo;
    friend bool operator==(const PathPoint&, const PathPoint&) = default;
};

}  // namespace host
