#pragma once
// Packed device-independent bitmaps: an information header, a colour table
// and pixel rows padded to four bytes, as stored pictures, the clipboard and
// metafile records carry them. Every stored size is checked against the
// bytes actually present before anything is allocated or read.
//
// The program's own layout: a 40-byte header, rows from the bottom up,
// uncompressed, 1, 4, 8, 16, 24 or 32 bits per pixel, the full colour table
// (2^bits entries up to 8 bits, none above) recorded in the header's
// colour count.
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

constexpr uint32_t kDibHeaderSize = 40;
constexpr uint32_t kDibRgb = 0;
constexpr uint32_t kDibRle8 = 1;
constexpr uint32_t kDibRle4 = 2;
constexpr uint32_t kDibBitfields = 3;
// Pixel blocks from outside larger than this are refused (256 MB, the
// limit Qt's image readers apply too).
constexpr uint64_t kDibMaxPixelBytes = uint64_t(256) << 20;
constexpr int32_t kDibMaxSide = 65535;

// Field offsets of the 40-byte header.
namespace dibfield {
constexpr size_t Size = 0;
constexpr size_t Width = 4;
constexpr size_t Height = 8;
constexpr size_t Planes = 12;
constexpr size_t BitCount = 14;
constexpr size_t Compression = 16;
constexpr size_t SizeImage = 20;
constexpr size_t XPelsPerMeter = 24;
constexpr size_t YPelsPerMeter = 28;
constexpr size_t ClrUsed = 32;
constexpr size_t ClrImportant = 36;
}  // namespace dibfield

struct DibLayout {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // always positive; see topDown
    bool topDown = false;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kDibRgb;
    uint32_t tableOffset = 0;   // first colour-table entry, from the header's start
    uint32_t tableEntries = 0;  // entries stored
    uint32_t stride = 0;
    uint64_t pixelBytes = 0;  // bytes the rows take (compressed: the stored size)

    // Where the rows start when they follow the table directly.
    uint64_t packedPixelOffset() const { return uint64_t(tableOffset) + 4ull * tableEntries; }
};

// Bytes per row: bits per pixel x width rounded up to 32 bits.
uint32_t DibStride(int32_t width, int32_t bitsPerPixel);

// The layout of a header block of infoSize bytes (header, masks, colour
// table) whose pixels lie in a block of bitsSize bytes; nothing when the
// header is malformed, a size is out of range or a part is missing.
std::optional<DibLayout> ParseDibInfo(const uint8_t* info, size_t infoSize, size_t bitsSize);
// The same for a packed DIB whose rows follow the colour table.
std::optional<DibLayout> ParsePackedDib(const uint8_t* data, size_t size);

// The picture: 1 bit as Format_Mono, 4 and 8 bits as Format_Indexed8 with
// the colour table filled up to 2^bits entries (pixel values are kept),
// deeper ones as Format_RGB32. A null image when the data is refused.
QImage DibToImage(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize);
QImage PackedDibToImage(const uint8_t* data, size_t size);

// The picture in the program's own layout at the given depth (1, 4, 8, 16,
// 24 or 32). Indexed images keep their pixel values and colour table at 1,
// 4 and 8 bits; other images are reduced to the nearest table colour.
// Empty when the depth is not one of those or the image is null.
std::vector<uint8_t> ImageToPackedDib(const QImage& image, int32_t bitsPerPixel);

}  // namespace host
