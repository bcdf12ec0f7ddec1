#include "platform/text_routines.h"

#include "host/cp1252.h"
#include "platform/strings.h"

#include <cstring>

namespace {

constexpr char kReturn = '\r';

// The count without a final carriage return.
int32_t DrawnCount(const char* text, int32_t offset, int32_t count) {
    if (!text || count <= 0)
        return 0;
    if (text[offset + count - 1] == kReturn)
        --count;
    return count;
}

}  // namespace

void SetDcFontSize(int32_t size, host::DrawContext& dc) {
    host::FontSpec font = dc.font();
    font.height = -int16_t(size);
    dc.setFont(font);
}

void SetDcFontFace(const host::FontSpec& from, host::DrawContext& dc) {
    host::FontSpec font = dc.font();
    std::memcpy(font.face, from.face, sizeof font.face);
    font.charset = from.charset;
    font.outPrecision = from.outPrecision;
    font.clipPrecision = from.clipPrecision;
    font.quality = from.quality;
    font.pitchAndFamily = from.pitchAndFamily;
    font.width = 0;
    dc.setFont(font);
}

void SetDcFontFaceName(const char* face, host::DrawContext& dc) {
    host::FontSpec font = dc.font();
    CopyToField(font.face, face);
    font.width = 0;
    dc.setFont(font);
}

void SetDcFontStyle(int32_t style, host::DrawContext& dc) {
    host::FontSpec font = dc.font();
    font.strikeOut = 0;
    font.weight = (style & 1) ? 700 : 400;
    font.italic = (style & 2) ? 1 : 0;
    font.underline = (style & 4) ? 1 : 0;
    dc.setFont(font);
}

TextFontMetrics& GetTextFontMetrics(TextFontMetrics& out, const host::DrawContext& dc) {
    const host::TextMetrics tm = dc.textMetrics();
    out.ascent = int16_t(tm.ascent);
    out.descent = int16_t(tm.descent);
    out.maxCharWidth = int16_t(tm.maxCharWidth);
    out.externalLeading = int16_t(tm.externalLeading);
    return out;
}

int16_t MeasureChar(uint8_t ch, const host::DrawContext& dc) {
    if (ch == uint8_t(kReturn))
        return 0;
    return int16_t(dc.charWidth(ch));
}

int16_t MeasureTextRun(const char* text, int32_t offset, int32_t count, const host::DrawContext& dc) {
    const int32_t n = DrawnCount(text, offset, count);
    if (n <= 0)
        return 0;
    return int16_t(dc.textExtent(text + offset, n).cx);
}

void DrawChar(uint8_t ch, host::DrawContext& dc) {
    if (ch == uint8_t(kReturn))
        return;
    const char c = char(ch);
    dc.textOut(0, 0, &c, 1);
}

void DrawTextRun(const char* text, int32_t offset, int32_t count, host::DrawContext& dc) {
    const int32_t n = DrawnCount(text, offset, count);
    if (n > 0)
        dc.textOut(0, 0, text + offset, n);
}

void LowerCaseText(char* buffer, int32_t length) {
    for (int32_t i = 0; buffer && i < length; ++i)
        buffer[i] = char(host::ToLower1252(uint8_t(buffer[i])));
}
