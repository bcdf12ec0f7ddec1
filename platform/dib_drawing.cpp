#include "platform/dib_drawing.h"

#include "host/draw_types.h"
#include "host/image_blit.h"
#include "host/packed_dib.h"

QImage DibHandleToImage(DibHandle dib) {
    if (IsBadDibHandle(dib))
        return {};
    const DibRecord* r = GetDibRecord(dib);
    return host::PackedDibToImage(r->info, size_t(r->size));
}

int32_t ImageToDibHandle(const QImage& image, int32_t bitsPerPixel, DibHandle dib) {
    ClearDibHandle(dib);
    const std::vector<uint8_t> packed = host::ImageToPackedDib(image, bitsPerPixel);
    if (packed.empty())
        return 1;
    return SetDibFromPacked(dib, packed.data(), uint32_t(packed.size()));
}

std::vector<ColorRef> MakeDibPalette(DibHandle dib) {
    const int32_t count = GetDibColorCount(dib);
    std::vector<ColorRef> palette;
    const uint8_t* table = count ? GetDibRecord(dib)->info + host::kDibHeaderSize : nullptr;
    for (int32_t i = 0; i < count; ++i)
        palette.push_back(MakeColorRef(table[4 * i + 2], table[4 * i + 1], table[4 * i]));
    return palette;
}

void StretchDibToRect(host::DrawContext& dc, DibHandle dib, const Rect& rect, uint32_t rop, bool) {
    const QImage image = DibHandleToImage(dib);
    if (image.isNull())
        return;
    host::StretchImageVisible(dc, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1,
                              image, 0, 0, image.width(), image.height(), rop);
}

void DrawDibMasked(host::DrawContext& dc, DibHandle image, DibHandle mask, const Rect& rect, bool masked) {
    if (masked) {
        StretchDibToRect(dc, mask, rect, host::blit::MergePaint, false);
        StretchDibToRect(dc, image, rect, host::blit::And, false);
    } else {
        StretchDibToRect(dc, image, rect, host::blit::Copy, false);
    }
}

void StretchDibPartToRect(host::DrawContext& dc, DibHandle dib, const Rect& rect, const QRect& part,
                          const QSize& whole, uint32_t rop) {
    if (whole.isEmpty()) {
        StretchDibToRect(dc, dib, rect, rop, false);
        return;
    }
    const QImage image = DibHandleToImage(dib);
    if (!image.isNull())
        host::StretchImageSampled(dc, rect.left, rect.top, rect.right - rect.left + 1,
                                  rect.bottom - rect.top + 1, image, -part.left(), -part.top(), whole.width(),
                                  whole.height(), rop);
}

QRect SeenDibPart(const Rect& rect, const QSize& whole, const Rect& seen) {
    return host::SampledSourcePart(rect.left, rect.top, rect.right - rect.left + 1,
                                   rect.bottom - rect.top + 1, whole, seen);
}

void DrawDibPartMasked(host::DrawContext& dc, DibHandle image, DibHandle mask, const Rect& rect,
                       const QRect& part, const QSize& whole) {
    StretchDibPartToRect(dc, mask, rect, part, whole, host::blit::MergePaint);
    StretchDibPartToRect(dc, image, rect, part, whole, host::blit::And);
}

namespace {

// Sets the mask's bit (black) for every pixel that `isKey` (stored row,
// x, pixel row) does not take for the key; both DIBs are stored bottom-up.
template <typename IsKey>
void MarkRows(DibHandle image, DibHandle mask, IsKey isKey) {
    const int32_t w = DibWidth(image);
    const int32_t h = DibHeight(image);
    const uint8_t* from = GetDibRecord(image)->bits;
    uint8_t* to = GetDibRecord(mask)->bits;
    const size_t fromStride = DibRowBytes(image);
    const size_t toStride = DibRowBytes(mask);
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* in = from + fromStride * size_t(i);
        uint8_t* out = to + toStride * size_t(i);
        for (int32_t x = 0; x < w; ++x)
            if (!isKey(in, x, h - 1 - i))
                out[x >> 3] = uint8_t(out[x >> 3] | (0x80 >> (x & 7)));
    }
}

}  // namespace

int32_t MakeDibMask(DibHandle image, DibHandle mask, ColorRef key) {
    if (IsBadDibHandle(image))
        return 1;
    if (AllocDib(mask, DibWidth(image), DibHeight(image), 1) != 0)
        return 1;
    uint8_t* table = GetDibRecord(mask)->info + host::kDibHeaderSize;
    table[0] = table[1] = table[2] = 0xFF;  // entry 0 white, entry 1 black
    key &= 0xFFFFFF;
    // A row at a time, each pixel read as GetDibPixelColor reads it.
    const int32_t bits = DibBitsPerPixel(image);
    bool keyIndex[256] = {};
    if (bits == 1 || bits == 4 || bits == 8) {
        const DibRecord* r = GetDibRecord(image);
        for (uint32_t i = 0; i < (1u << bits); ++i) {
            // An entry past the rows' start reads as black.
            const uint8_t* e = r->info + host::kDibHeaderSize + 4 * i;
            keyIndex[i] = (e + 4 <= r->bits ? MakeColorRef(e[2], e[1], e[0]) : 0) == key;
        }
    }
    switch (bits) {
    case 1:
        MarkRows(image, mask, [&](const uint8_t* row, int32_t x, int32_t) {
            return keyIndex[(row[x >> 3] >> (7 - (x & 7))) & 1];
        });
        break;
    case 4:
        MarkRows(image, mask, [&](const uint8_t* row, int32_t x, int32_t) {
            return keyIndex[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
        });
        break;
    case 8:
        MarkRows(image, mask, [&](const uint8_t* row, int32_t x, int32_t) { return keyIndex[row[x]]; });
        break;
    case 16:
        MarkRows(image, mask, [&](const uint8_t* row, int32_t x, int32_t) {
            const auto v = uint16_t(row[2 * x] | row[2 * x + 1] << 8);
            return MakeColorRef(uint8_t((v >> 10 & 0x1F) << 3), uint8_t((v >> 5 & 0x1F) << 3),
                                uint8_t((v & 0x1F) << 3)) == key;
        });
        break;
    case 24:
        MarkRows(image, mask, [&](const uint8_t* row, int32_t x, int32_t) {
            return MakeColorRef(row[3 * x + 2], row[3 * x + 1], row[3 * x]) == key;
        });
        break;
    case 32:
        MarkRows(image, mask, [&](const uint8_t* row, int32_t x, int32_t) {
            return MakeColorRef(row[4 * x + 2], row[4 * x + 1], row[4 * x]) == key;
        });
        break;
    default:
        MarkRows(image, mask,
                 [&](const uint8_t*, int32_t x, int32_t y) { return GetDibPixelColor(image, x, y) == key; });
        break;
    }
    return 0;
}

int32_t GetDeviceColorCount(host::DrawContext&, int32_t* count) {
    *count = 0xFFFFFF;
    return 0;
}
