#include "platform/dib_handle.h"

#include "host/packed_dib.h"
#include "platform/little_endian.h"

#include <cstring>

namespace {

bool OwnDepth(int32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

uint32_t TableEntries(int32_t bits) { return bits <= 8 ? 1u << bits : 0; }

// The byte holding pixel (x, y) and, below 8 bits, its shift; null outside.
uint8_t* PixelAt(const DibRecord* r, int32_t x, int32_t y, int* shift) {
    const auto width = int32_t(GetLE32(r->info + host::dibfield::Width));
    const auto height = int32_t(GetLE32(r->info + host::dibfield::Height));
    const int bits = GetLE16(r->info + host::dibfield::BitCount);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    uint8_t* row = r->bits + size_t(host::DibStride(width, bits)) * size_t(height - 1 - y);
    const uint64_t bit = uint64_t(x) * uint64_t(bits);
    *shift = bits < 8 ? int(8 - bits - bit % 8) : 0;
    return row + bit / 8;
}

}  // namespace

DibHandle NewDibHandle() { return MemHandleNewClear(kDibHandleSize); }

DibRecord* GetDibRecord(DibHandle dib) {
    if (!dib || !dib->data || dib->size < kDibHandleSize)
        return nullptr;
    return static_cast<DibRecord*>(dib->data);
}

bool IsBadDibHandle(DibHandle dib) {
    if (!dib || !dib->data || dib->size != kDibHandleSize)
        return true;
    const DibRecord* r = GetDibRecord(dib);
    return !r->info || !r->bits;
}

void ClearDibHandle(DibHandle dib) {
    DibRecord* r = GetDibRecord(dib);
    if (!r)
        return;
    MemPtrFree(&r->info);
    *r = DibRecord{};
}

void FreeDibHandle(DibHandle* dib) {
    if (!dib || !*dib)
        return;
    ClearDibHandle(*dib);
    MemHandleFree(dib);
}

void MoveDibHandle(DibHandle destination, DibHandle* source, uint8_t freeSource) {
    DibRecord* to = GetDibRecord(destination);
    DibRecord* from = source ? GetDibRecord(*source) : nullptr;
    if (!to || !from || to == from)
        return;
    // One owner per DIB block: the destination's old block is released and
    // the source forgets the one it handed over.
    if (to->info != from->info)
        MemPtrFree(&to->info);
    *to = *from;
    *from = DibRecord{};
    if (freeSource)
        MemHandleFree(source);
}

int32_t AllocDib(DibHandle dib, int32_t width, int32_t height, int32_t bitsPerPixel) {
    DibRecord* r = GetDibRecord(dib);
    if (!r)
        return 1;
    ClearDibHandle(dib);
    if (!OwnDepth(bitsPerPixel) || width < 1 || height < 1 || width > host::kDibMaxSide ||
        height > host::kDibMaxSide)
        return 1;
    const uint32_t stride = host::DibStride(width, bitsPerPixel);
    const uint64_t pixels = uint64_t(stride) * uint64_t(height);
    const uint32_t entries = TableEntries(bitsPerPixel);
    if (pixels > host::kDibMaxPixelBytes)
        return 1;
    const auto size = uint32_t(host::kDibHeaderSize + 4 * entries + pixels);
    auto* block = static_cast<uint8_t*>(MemPtrNewClear(size));
    if (!block)
        return 1;
    PutLE32(block + host::dibfield::Size, host::kDibHeaderSize);
    PutLE32(block + host::dibfield::Width, uint32_t(width));
    PutLE32(block + host::dibfield::Height, uint32_t(height));
    PutLE16(block + host::dibfield::Planes, 1);
    PutLE16(block + host::dibfield::BitCount, uint16_t(bitsPerPixel));
    PutLE32(block + host::dibfield::SizeImage, uint32_t(pixels));
    PutLE32(block + host::dibfield::ClrUsed, entries);
    r->size = int32_t(size);
    r->info = block;
    r->bits = block + host::kDibHeaderSize + 4 * entries;
    return 0;
}

int32_t DibWidth(DibHandle dib) {
    return IsBadDibHandle(dib) ? 0 : int32_t(GetLE32(GetDibRecord(dib)->info + host::dibfield::Width));
}

int32_t DibHeight(DibHandle dib) {
    return IsBadDibHandle(dib) ? 0 : int32_t(GetLE32(GetDibRecord(dib)->info + host::dibfield::Height));
}

int32_t DibBitsPerPixel(DibHandle dib) {
    return IsBadDibHandle(dib) ? 0 : GetLE16(GetDibRecord(dib)->info + host::dibfield::BitCount);
}

uint32_t DibColorsUsed(DibHandle dib) {
    return IsBadDibHandle(dib) ? 0 : GetLE32(GetDibRecord(dib)->info + host::dibfield::ClrUsed);
}

uint32_t DibRowBytes(DibHandle dib) { return host::DibStride(DibWidth(dib), DibBitsPerPixel(dib)); }

uint32_t GetDibPixel(DibHandle dib, int32_t x, int32_t y) {
    if (IsBadDibHandle(dib))
        return 0;
    int shift = 0;
    const uint8_t* p = PixelAt(GetDibRecord(dib), x, y, &shift);
    if (!p)
        return 0;
    switch (DibBitsPerPixel(dib)) {
    case 1: return (*p >> shift) & 1;
    case 4: return (*p >> shift) & 0x0F;
    case 8: return *p;
    case 24: return MakeColorRef(p[2], p[1], p[0]);
    default: return 0;
    }
}

void SetDibPixelValue(DibHandle dib, int32_t x, int32_t y, uint32_t value) {
    if (IsBadDibHandle(dib))
        return;
    int shift = 0;
    uint8_t* p = PixelAt(GetDibRecord(dib), x, y, &shift);
    if (!p)
        return;
    switch (DibBitsPerPixel(dib)) {
    case 1: *p = uint8_t((*p & ~(1u << shift)) | ((value & 1) << shift)); break;
    case 4: *p = uint8_t((*p & ~(0x0Fu << shift)) | ((value & 0x0F) << shift)); break;
    case 8: *p = uint8_t(value); break;
    case 24:
        p[0] = ColorBlue(value);
        p[1] = ColorGreen(value);
        p[2] = ColorRed(value);
        break;
    default: break;
    }
}

void SetDibPixelColor(DibHandle dib, int32_t x, int32_t y, ColorRef color) {
    const int32_t bits = DibBitsPerPixel(dib);
    if (bits == 24) {
        SetDibPixelValue(dib, x, y, color);
        return;
    }
    if (bits == 0 || bits >= 16)
        return;
    DibRecord* r = GetDibRecord(dib);
    const uint32_t full = TableEntries(bits);
    uint32_t used = GetLE32(r->info + host::dibfield::ClrUsed);
    if (used > full)
        used = full;
    uint8_t* table = r->info + host::kDibHeaderSize;
    auto entry = [&](uint32_t i) { return MakeColorRef(table[4 * i + 2], table[4 * i + 1], table[4 * i]); };
    auto put = [&](uint32_t i) {
        table[4 * i] = ColorBlue(color);
        table[4 * i + 1] = ColorGreen(color);
        table[4 * i + 2] = ColorRed(color);
        table[4 * i + 3] = 0;
    };
    for (uint32_t i = 0; i < used; ++i)
        if (entry(i) == (color & 0xFFFFFF)) {
            SetDibPixelValue(dib, x, y, i);
            return;
        }
    // Appending needs room between the table and the rows.
    if (used < full && r->info + host::kDibHeaderSize + 4 * (used + 1) <= r->bits) {
        put(used);
        PutLE32(r->info + host::dibfield::ClrUsed, used + 1);
        SetDibPixelValue(dib, x, y, used);
        return;
    }
    const uint32_t current = GetDibPixel(dib, x, y);
    if (current < used)
        put(current);
}

ColorRef GetDibPixelColor(DibHandle dib, int32_t x, int32_t y) {
    if (IsBadDibHandle(dib))
        return 0;
    int shift = 0;
    const DibRecord* r = GetDibRecord(dib);
    const uint8_t* p = PixelAt(r, x, y, &shift);
    if (!p)
        return 0;
    const int32_t bits = DibBitsPerPixel(dib);
    if (bits <= 8) {
        const uint32_t index = GetDibPixel(dib, x, y);
        const uint8_t* e = r->info + host::kDibHeaderSize + 4 * index;
        if (e + 4 > r->bits)
            return 0;
        return MakeColorRef(e[2], e[1], e[0]);
    }
    if (bits == 16) {
        const uint16_t v = GetLE16(p);
        return MakeColorRef(uint8_t((v >> 10 & 0x1F) << 3), uint8_t((v >> 5 & 0x1F) << 3),
                            uint8_t((v & 0x1F) << 3));
    }
    return MakeColorRef(p[2], p[1], p[0]);
}

int32_t GetDibColorCount(DibHandle dib) {
    const int32_t bits = DibBitsPerPixel(dib);
    return bits == 1 || bits == 4 || bits == 8 ? int32_t(TableEntries(bits)) : 0;
}

int32_t SetDibFromPacked(DibHandle dib, const uint8_t* data, uint32_t size) {
    if (!GetDibRecord(dib))
        return 1;
    ClearDibHandle(dib);
    auto layout = host::ParsePackedDib(data, size);
    if (!layout)
        return 1;
    if (layout->compression != host::kDibRgb) {
        // Compressed rows and bit-field masks: decoded, then stored in the
        // own layout.
        const QImage image = host::PackedDibToImage(data, size);
        const int32_t bits = layout->bitsPerPixel <= 8 ? layout->bitsPerPixel : 24;
        const std::vector<uint8_t> own = host::ImageToPackedDib(image, bits);
        if (own.empty())
            return 1;
        return SetDibFromPacked(dib, own.data(), uint32_t(own.size()));
    }
    const uint32_t full = TableEntries(layout->bitsPerPixel);
    uint64_t entries = layout->tableEntries;
    // A header naming fewer colours in front of a full-length table: the
    // rows follow the full table.
    const uint64_t fullLayoutSize = layout->tableOffset + 4ull * full + layout->pixelBytes;
    if (entries < full && size == fullLayoutSize)
        entries = full;
    const uint64_t pixelOffset = layout->tableOffset + 4 * entries;
    if (pixelOffset + layout->pixelBytes > size)
        return 1;
    if (AllocDib(dib, layout->width, layout->height, layout->bitsPerPixel) != 0)
        return 1;
    DibRecord* r = GetDibRecord(dib);
    const uint64_t copyEntries = entries < full ? entries : full;
    std::memcpy(r->info + host::kDibHeaderSize, data + layout->tableOffset, size_t(4 * copyEntries));
    for (int32_t y = 0; y < layout->height; ++y) {
        const int32_t from = layout->topDown ? layout->height - 1 - y : y;
        std::memcpy(r->bits + size_t(layout->stride) * size_t(y),
                    data + pixelOffset + uint64_t(layout->stride) * uint64_t(from), layout->stride);
    }
    PutLE32(r->info + host::dibfield::XPelsPerMeter, GetLE32(data + host::dibfield::XPelsPerMeter));
    PutLE32(r->info + host::dibfield::YPelsPerMeter, GetLE32(data + host::dibfield::YPelsPerMeter));
    return 0;
}
