#include "platform/state_savers.h"

#include "platform/fill_pattern_source.h"
#include "platform/strings.h"

#include <cmath>
#include <cstring>

uint8_t gHatchPatternsOn = 1;

void EnableHatchPatterns(uint8_t flag) { gHatchPatternsOn = flag; }

int32_t GetBrushPatternCount() { return InstalledFillPatternCount() + (gHatchPatternsOn ? 8 : 2); }

CRop2Saver::CRop2Saver(host::DrawContext& dc) : saved_(int32_t(dc.mixMode())), dc_(dc) {}

CRop2Saver::~CRop2Saver() { dc_.setMixMode(host::MixMode(saved_)); }

void CRop2Saver::Set(int32_t mode) { dc_.setMixMode(host::MixMode(mode)); }

CPenSaver::CPenSaver(host::DrawContext& dc) : dc_(dc) {
    host::Pen copy = dc.pen();
    copy.width = 1;
    saved_ = dc.setPen(copy);
}

CPenSaver::~CPenSaver() { dc_.setPen(saved_); }

void CPenSaver::SetWidth(int32_t width, int32_t) {
    host::Pen pen = dc_.pen();
    pen.width = width;
    dc_.setPen(pen);
}

void CPenSaver::Set(ColorRef color, int32_t width, int32_t mask, int32_t style) {
    host::Pen pen = dc_.pen();
    pen.style = host::PenStyle(style);
    if (mask & kPenSetWidth)
        pen.width = width;
    if (mask & kPenSetColor)
        pen.color = color & 0xFFFFFF;
    if (mask & kPenSetNull)
        pen.style = host::PenStyle::Null;
    dc_.setPen(pen);
}

CFontSaver::CFontSaver(host::DrawContext& dc) : saved_(dc.font()), savedTextColor_(dc.textColor()), dc_(dc) {}

CFontSaver::~CFontSaver() {
    dc_.setFont(saved_);
    dc_.setTextColor(savedTextColor_);
}

void CFontSaver::SetSize(int32_t size) {
    host::FontSpec font = dc_.font();
    font.height = -size;
    font.width = 0;
    dc_.setFont(font);
}

void CFontSaver::SetSizeAngle(int32_t size, double angle) {
    host::FontSpec font = dc_.font();
    font.height = -size;
    font.width = 0;
    font.escapement = font.orientation = int32_t(std::trunc(angle)) * 10;
    dc_.setFont(font);
}

void CFontSaver::Set(const FontDescriptor* descriptor, int32_t size, int32_t style, ColorRef color,
                     double angle, int32_t mask) {
    host::FontSpec font = dc_.font();
    if ((mask & kFontSetFace) && descriptor) {
        CopyToField(font.face, descriptor->face);
        font.charset = descriptor->charset;
        font.pitchAndFamily = descriptor->pitchAndFamily;
        font.clipPrecision = 0;
        font.quality = 0;
        if (descriptor->typeFlags & host::kFontTypeTrueType)
            font.outPrecision = 7;
        else if (descriptor->typeFlags & host::kFontTypeDevice)
            font.outPrecision = 5;
        else
            font.outPrecision = 0;
    }
    if (mask & kFontSetSize) {
        font.height = -size;
        font.width = 0;
    }
    if (mask & kFontSetStyle) {
        font.weight = (style & kStyleBold) ? 700 : 400;
        font.italic = (style & kStyleItalic) ? 1 : 0;
        font.underline = (style & kStyleUnderline) ? 1 : 0;
        font.strikeOut = 0;
    }
    if (mask & kFontSetAngle)
        font.escapement = font.orientation = int32_t(std::trunc(angle * 10));
    dc_.setFont(font);
    if (mask & kFontSetColor)
        dc_.setTextColor(color);
}

void CFontSaver::SetFaceSizeStyle(const FontDescriptor* descriptor, int32_t size, int32_t style) {
    Set(descriptor, size, style, 0, 0, kFontSetFace | kFontSetSize | kFontSetStyle);
}

CBrushSaver::CBrushSaver(host::DrawContext& dc)
    : saved_(dc.brush()), savedTextColor_(dc.textColor()), savedBackColor_(dc.bkColor()), dc_(dc) {}

CBrushSaver::~CBrushSaver() {
    dc_.setBrush(saved_);
    dc_.setTextColor(savedTextColor_);
    dc_.setBkColor(savedBackColor_);
}

bool CBrushSaver::Set(ColorRef textColor, ColorRef backColor, int32_t patternIndex, int32_t mask) {
    if (mask & kBrushSetText)
        dc_.setTextColor(textColor);
    if (mask & kBrushSetBack)
        dc_.setBkColor(backColor);
    std::optional<host::Brush> brush;
    if (mask & kBrushSolid) {
        brush = host::Brush::solid(dc_.textColor());
    } else if (mask & kBrushHollow) {
        brush = host::Brush::hollow();
    } else if (mask & kBrushHalftone) {
        const uint8_t rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
        brush = host::Brush::monoPattern8x8(rows);
    } else if (mask & kBrushSecondPattern) {
        const uint8_t rows[8] = {0x77, 0xCC, 0x77, 0xCC, 0x77, 0xCC, 0x77, 0xCC};
        brush = host::Brush::monoPattern8x8(rows);
    } else {
        brush = MakePatternBrush(patternIndex);
    }
    if (!brush)
        return false;
    dc_.setBrush(*brush);
    return true;
}

std::optional<host::Brush> CBrushSaver::MakePatternBrush(int32_t patternIndex) const {
    if (patternIndex <= 0)
        return host::Brush::solid(dc_.textColor());
    if (patternIndex == 1)
        return host::Brush::hollow();
    int32_t first = 2;
    if (gHatchPatternsOn) {
        if (patternIndex <= 7)
            return host::Brush::hatched(host::HatchStyle(patternIndex - 2), dc_.textColor());
        first = 8;
    }
    const int32_t number = patternIndex - first;
    if (number >= InstalledFillPatternCount())
        return std::nullopt;
    QImage bitmap = InstalledFillPattern(int16_t(number));
    if (bitmap.isNull())
        return std::nullopt;
    return host::Brush::monoPattern(bitmap);
}
