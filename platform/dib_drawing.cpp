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

int32_t MakeDibMask(DibHandle image, DibHandle mask, ColorRef key) {
    if (IsBadDibHandle(image))
        return 1;
    const int32_t w = DibWidth(image);
    const int32_t h = DibHeight(image);
    if (AllocDib(mask, w, h, 1) != 0)
        return 1;
    uint8_t* table = GetDibRecord(mask)->info + host::kDibHeaderSize;
    table[0] = table[1] = table[2] = 0xFF;  // entry 0 white, entry 1 black
    key &= 0xFFFFFF;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            SetDibPixelValue(mask, x, y, GetDibPixelColor(image, x, y) == key ? 0 : 1);
    return 0;
}

int32_t GetDeviceColorCount(host::DrawContext&, int32_t* count) {
    *count = 0xFFFFFF;
    return 0;
}
