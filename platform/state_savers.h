#pragma once
// Stack objects that change a drawing context for one routine and put back
// what they found when they end, so drawing routines leave no pen, brush,
// font, colour or mix mode changed. Savers end in the reverse order of
// their creation.
//
// The brush pattern index, which every fill, line and text attribute
// stores in one byte: 0 (or less) solid in the text colour, 1 hollow, 2-7
// the six hatches in the text colour on the background colour (while the
// hatch patterns are on), then the application's fill-pattern bitmaps from
// 8 (or from 2 with the hatches off).
#include "host/draw_context.h"
#include "platform/font_descriptor.h"

#include <cstdint>
#include <optional>

// 1 at load time; start-up switches the hatches on.
extern uint8_t gHatchPatternsOn;
void EnableHatchPatterns(uint8_t flag);
int32_t GetBrushPatternCount();

class CRop2Saver {
public:
    explicit CRop2Saver(host::DrawContext& dc);
    ~CRop2Saver();
    CRop2Saver(const CRop2Saver&) = delete;
    CRop2Saver& operator=(const CRop2Saver&) = delete;

    void Set(int32_t mode);

private:
    int32_t saved_;
    host::DrawContext& dc_;
};

// Masks of CPenSaver::Set.
constexpr int32_t kPenSetColor = 1;
constexpr int32_t kPenSetWidth = 2;
constexpr int32_t kPenSetNull = 4;

// Selects a one-unit copy of the current pen.
class CPenSaver {
public:
    explicit CPenSaver(host::DrawContext& dc);
    ~CPenSaver();
    CPenSaver(const CPenSaver&) = delete;
    CPenSaver& operator=(const CPenSaver&) = delete;

    void SetWidth(int32_t width, int32_t secondWidth);
    // Sets the style always, the colour and width by the mask, and the null
    // pen with kPenSetNull.
    void Set(ColorRef color, int32_t width, int32_t mask, int32_t style);

private:
    host::Pen saved_;
    host::DrawContext& dc_;
};

// Masks of CFontSaver::Set.
constexpr int32_t kFontSetFace = 1;
constexpr int32_t kFontSetSize = 2;
constexpr int32_t kFontSetStyle = 4;
constexpr int32_t kFontSetColor = 8;
constexpr int32_t kFontSetAngle = 0x20;

// Style bits of fonts.
constexpr int32_t kStyleBold = 1;
constexpr int32_t kStyleItalic = 2;
constexpr int32_t kStyleUnderline = 4;

class CFontSaver {
public:
    explicit CFontSaver(host::DrawContext& dc);
    ~CFontSaver();
    CFontSaver(const CFontSaver&) = delete;
    CFontSaver& operator=(const CFontSaver&) = delete;

    void SetSize(int32_t size);
    void SetSizeAngle(int32_t size, double angle);
    void Set(const FontDescriptor* descriptor, int32_t size, int32_t style, ColorRef color, double angle,
             int32_t mask);
    void SetFaceSizeStyle(const FontDescriptor* descriptor, int32_t size, int32_t style);

private:
    host::FontSpec saved_;
    ColorRef savedTextColor_;
    host::DrawContext& dc_;
};

// Masks of CBrushSaver::Set.
constexpr int32_t kBrushSetText = 1;
constexpr int32_t kBrushSetBack = 2;
constexpr int32_t kBrushSolid = 4;
constexpr int32_t kBrushHollow = 8;
constexpr int32_t kBrushHalftone = 16;       // rows 0xAA and 0x55
constexpr int32_t kBrushSecondPattern = 32;  // rows 0x77 and 0xCC

class CBrushSaver {
public:
    explicit CBrushSaver(host::DrawContext& dc);
    ~CBrushSaver();
    CBrushSaver(const CBrushSaver&) = delete;
    CBrushSaver& operator=(const CBrushSaver&) = delete;

    // False, with the colours already set, when no brush could be made.
    bool Set(ColorRef textColor, ColorRef backColor, int32_t patternIndex, int32_t mask);
    // The brush of a pattern index in the context's current text colour;
    // none past the last fill pattern.
    std::optional<host::Brush> MakePatternBrush(int32_t patternIndex) const;

private:
    host::Brush saved_;
    ColorRef savedTextColor_;
    ColorRef savedBackColor_;
    host::DrawContext& dc_;
};
