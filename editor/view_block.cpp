#include "editor/view_block.h"

#include "platform/little_endian.h"

#include <cstring>

namespace {

void PutRect(uint8_t* out, const Rect& r) {
    PutLE32(out, uint32_t(r.left));
    PutLE32(out + 4, uint32_t(r.top));
    PutLE32(out + 8, uint32_t(r.right));
    PutLE32(out + 12, uint32_t(r.bottom));
}

Rect GetRect(const uint8_t* in) {
    return Rect{int32_t(GetLE32(in)), int32_t(GetLE32(in + 4)), int32_t(GetLE32(in + 8)),
                int32_t(GetLE32(in + 12))};
}

}  // namespace

void WriteViewBlock(const ViewBlock& b, uint8_t* out) {
    PutLE16(out, uint16_t(b.labelWidth));
    PutLE16(out + 2, uint16_t(b.labelHeight));
    for (int i = 0; i < 4; ++i)
        PutLE32(out + 4 + 4 * i, uint32_t(b.nonPrintingMargins[i]));
    PutLE16(out + 20, uint16_t(b.firstPageNumber));
    PutLE16(out + 22, uint16_t(b.initialPageCount));
    std::memcpy(out + 24, b.flags, 3);
    out[27] = b.undefined27;
    PutLE16(out + 28, uint16_t(b.words[0]));
    PutLE16(out + 30, uint16_t(b.words[1]));
    out[32] = b.bytes[0];
    out[33] = b.bytes[1];
    PutLE16(out + 34, uint16_t(b.horizontalRulerUnit));
    PutLE16(out + 36, uint16_t(b.extentWidth));
    PutLE16(out + 38, uint16_t(b.extentHeight));
    PutLE32(out + 40, uint32_t(b.pageLeft));
    PutLE32(out + 44, uint32_t(b.pageTop));
    PutRect(out + 48, b.pageRects[0]);
    PutRect(out + 64, b.pageRects[1]);
    std::memcpy(out + 80, b.sheetName, 64);
    PutLE16(out + 144, uint16_t(b.across));
    PutLE16(out + 146, uint16_t(b.down));
    PutLE16(out + 148, uint16_t(b.verticalGap));
    PutLE16(out + 150, uint16_t(b.horizontalGap));
    PutLE16(out + 152, uint16_t(b.leftMargin));
    PutLE16(out + 154, uint16_t(b.topMargin));
    std::memcpy(out + 156, b.tail, 20);
}

ViewBlock ReadViewBlock(const uint8_t* in) {
    ViewBlock b;
    b.labelWidth = int16_t(GetLE16(in));
    b.labelHeight = int16_t(GetLE16(in + 2));
    for (int i = 0; i < 4; ++i)
        b.nonPrintingMargins[i] = int32_t(GetLE32(in + 4 + 4 * i));
    b.firstPageNumber = int16_t(GetLE16(in + 20));
    b.initialPageCount = int16_t(GetLE16(in + 22));
    std::memcpy(b.flags, in + 24, 3);
    b.undefined27 = in[27];
    b.words[0] = int16_t(GetLE16(in + 28));
    b.words[1] = int16_t(GetLE16(in + 30));
    b.bytes[0] = in[32];
    b.bytes[1] = in[33];
    b.horizontalRulerUnit = int16_t(GetLE16(in + 34));
    b.extentWidth = int16_t(GetLE16(in + 36));
    b.extentHeight = int16_t(GetLE16(in + 38));
    b.pageLeft = int32_t(GetLE32(in + 40));
    b.pageTop = int32_t(GetLE32(in + 44));
    b.pageRects[0] = GetRect(in + 48);
    b.pageRects[1] = GetRect(in + 64);
    std::memcpy(b.sheetName, in + 80, 64);
    b.sheetName[63] = '\0';
    b.across = int16_t(GetLE16(in + 144));
    b.down = int16_t(GetLE16(in + 146));
    b.verticalGap = int16_t(GetLE16(in + 148));
    b.horizontalGap = int16_t(GetLE16(in + 150));
    b.leftMargin = int16_t(GetLE16(in + 152));
    b.topMargin = int16_t(GetLE16(in + 154));
    std::memcpy(b.tail, in + 156, 20);
    return b;
}
