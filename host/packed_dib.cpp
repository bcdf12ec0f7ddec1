/*
 * Turns device-independent bitmap blocks into QImage pictures and writes pictures back as such
 * blocks. On the way in, ParseDibInfo checks the header and yields a DibLayout, and DibToImage
 * uses it to put a file header in front of the block and hand the whole to Qt's BMP reader. The
 * packed entry points first work out where the rows begin and then take the same path. On the way
 * out, ImageToPackedDib brings the source to one of three pixel formats and packs header, table
 * and rows itself.
 */
#include "host/packed_dib.h"

#include <QBuffer>
#include <QImageReader>
#include <cstring>
#include <limits>

namespace host {

namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters. The
// caller must have checked that four bytes are there.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Appends the low byte first, the counterpart of Le32: 0x0102 goes out as 02 01 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Sizes are matched exactly, so 44 is refused. Even the smallest one holds all the dibfield
// fields.
bool KnownHeaderSize(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// ImageToPackedDib shifts and divides by the depth, so zero and other unlisted depths must stop
// here.
bool KnownDepth(int32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The standard sixteen colours, for truecolour pictures reduced to 4 bits.
QList<QRgb> SixteenColours() {
    static const QRgb table[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                                   0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                   0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    return QList<QRgb>(std::begin(table), std::end(table));
}

}  // namespace

// Five pixels at 24 bits are 120 bits; (120 + 31) / 32 gives 4 words, so 16 bytes. A width or
// depth of zero or less gives 0.
uint32_t DibStride(int32_t width, int32_t bitsPerPixel) {
    if (width <= 0 || bitsPerPixel <= 0)
        return 0;
    return uint32_t((uint64_t(bitsPerPixel) * uint64_t(width) + 31) / 32 * 4);
}

std::optional<DibLayout> ParseDibInfo(const uint8_t* info, size_t infoSize, size_t bitsSize) {
    if (!info || infoSize < kDibHeaderSize)
        return std::nullopt;
    DibLayout l;
    l.headerSize = Le32(info + dibfield::Size);
    if (!KnownHeaderSize(l.headerSize) || l.headerSize > infoSize)
        return std::nullopt;
    const auto width = int32_t(Le32(info + dibfield::Width));
    const auto height = int32_t(Le32(info + dibfield::Height));
    // The limits are tested before the sign is dropped, so the most negative int32_t, which has no
    // positive counterpart, never reaches the negation below. A height of -200 becomes 200 rows
    // with topDown set.
    if (width <= 0 || width > kDibMaxSide || height == 0 || height < -kDibMaxSide || height > kDibMaxSide)
        return std::nullopt;
    l.width = width;
    l.height = height < 0 ? -height : height;
    l.topDown = height < 0;
    l.bitsPerPixel = Le16(info + dibfield::BitCount);
    if (!KnownDepth(l.bitsPerPixel))
        return std::nullopt;
    l.compression = Le32(info + dibfield::Compression);
    switch (l.compression) {
    case kDibRgb: break;
    case kDibRle8:
    case kDibRle4:
        // Run-length data is accepted only bottom up and only at the depth its kind is coded for.
        if (l.topDown || l.bitsPerPixel != (l.compression == kDibRle8 ? 8 : 4))
            return std::nullopt;
        break;
    case kDibBitfields:
        if (l.bitsPerPixel != 16 && l.bitsPerPixel != 32)
            return std::nullopt;
        break;
    default: return std::nullopt;
    }
    // A 40-byte header with bit fields is followed by three 4-byte colour masks, so the table
    // starts at 52. The longer headers hold the masks themselves, and the table follows them
    // directly.
    l.tableOffset =
        l.headerSize + (l.compression == kDibBitfields && l.headerSize == kDibHeaderSize ? 12 : 0);
    const uint32_t used = Le32(info + dibfield::ClrUsed);
    if (l.bitsPerPixel <= 8) {
        const uint32_t full = 1u << l.bitsPerPixel;
        if (used > full)
            return std::nullopt;
        // A count of 0 stands for the full table: at 8 bits that is 256 entries, which with a
        // 40-byte header puts packed rows at 40 + 4 * 256 = 1064.
        l.tableEntries = used ? used : full;
    } else {
        // Deeper pictures need no table, but one may be stored, and its entries must be counted to
        // find the rows behind it.
        if (used > 256)
            return std::nullopt;
        l.tableEntries = used;
    }
    if (l.packedPixelOffset() > infoSize)
        return std::nullopt;
    l.stride = DibStride(l.width, l.bitsPerPixel);
    // The product needs 64 bits: 65535 x 65535 pixels at 32 bits take about 17 GB. For run-length
    // pictures the limit bounds the unpacked size.
    const uint64_t rows = uint64_t(l.stride) * uint64_t(l.height);
    if (rows > kDibMaxPixelBytes)
        return std::nullopt;
    if (l.compression == kDibRle8 || l.compression == kDibRle4) {
        // The length of run-length data does not follow from the picture's size, so the header has
        // to state it.
        l.pixelBytes = Le32(info + dibfield::SizeImage);
        if (l.pixelBytes == 0)
            return std::nullopt;
    } else {
        l.pixelBytes = rows;
    }
    if (l.pixelBytes > bitsSize)
        return std::nullopt;
    return l;
}

std::optional<DibLayout> ParsePackedDib(const uint8_t* data, size_t size) {
    if (!data || size < kDibHeaderSize)
        return std::nullopt;
    // The table's end is only known from the header; parse once to find it,
    // then check the rows against what follows it.
    auto head = ParseDibInfo(data, size, std::numeric_limits<size_t>::max());
    if (!head || head->packedPixelOffset() > size)
        return std::nullopt;
    // The offset was checked against size above, so the subtraction cannot wrap.
    return ParseDibInfo(data, size, size - size_t(head->packedPixelOffset()));
}

QImage DibToImage(const uint8_t* info, size_t infoSize, const uint8_t* bits, size_t bitsSize) {
    auto layout = ParseDibInfo(info, infoSize, bitsSize);
    if (!layout || !bits)
        return {};
    // Qt's reader takes a whole file: a file header in front of exactly the
    // parts the layout accepted.
    const auto infoBytes = uint32_t(layout->packedPixelOffset());
    // The file header built below takes 14 bytes. infoBytes ends with the colour table, so
    // anything in the info block beyond it is left out and the rows follow at once: 14 + 1064 =
    // 1078 for an 8-bit picture with a 40-byte header and a full table.
    const uint64_t fileSize = 14 + uint64_t(infoBytes) + layout->pixelBytes;
    QByteArray file;
    file.reserve(qsizetype(fileSize));
    std::vector<uint8_t> head;
    head.push_back('B');
    head.push_back('M');
    Put32(head, uint32_t(fileSize));
    Put32(head, 0);
    Put32(head, 14 + infoBytes);
    file.append(reinterpret_cast<const char*>(head.data()), qsizetype(head.size()));
    file.append(reinterpret_cast<const char*>(info), qsizetype(infoBytes));
    file.append(reinterpret_cast<const char*>(bits), qsizetype(layout->pixelBytes));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    if (image.isNull() || image.width() != layout->width || image.height() != layout->height)
        return {};
    if (layout->bitsPerPixel <= 8) {
        if (image.format() != QImage::Format_Mono && image.format() != QImage::Format_Indexed8)
            image = image.convertToFormat(layout->bitsPerPixel == 1 ? QImage::Format_Mono
                                                                    : QImage::Format_Indexed8);
        QList<QRgb> table = image.colorTable();
        const int full = image.format() == QImage::Format_Mono ? 2 : (layout->bitsPerPixel == 8 ? 256 : 16);
        // Pixel values may go past a short table, so opaque black fills it up: a 4-bit picture
        // with 10 colours gets six more.
        while (table.size() < full)
            table.push_back(0xFF000000);
        image.setColorTable(table);
    } else if (image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_RGB32);
    }
    return image;
}

QImage PackedDibToImage(const uint8_t* data, size_t size) {
    auto layout = ParsePackedDib(data, size);
    if (!layout)
        return {};
    // With the offset as the info size, DibToImage's own parse sees just the header, masks and
    // table, and takes all the rest as pixel data.
    const auto offset = size_t(layout->packedPixelOffset());
    return DibToImage(data, offset, data + offset, size - offset);
}

std::vector<uint8_t> ImageToPackedDib(const QImage& source, int32_t bitsPerPixel) {
    if (source.isNull() || !KnownDepth(bitsPerPixel) || source.width() > kDibMaxSide ||
        source.height() > kDibMaxSide)
        return {};
    const int32_t w = source.width();
    const int32_t h = source.height();
    const uint32_t entries = bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
    const uint32_t stride = DibStride(w, bitsPerPixel);

    QImage image;
    if (bitsPerPixel <= 8) {
        const bool indexed = source.format() == QImage::Format_Mono ||
                             source.format() == QImage::Format_MonoLSB ||
                             source.format() == QImage::Format_Indexed8;
        // An indexed source whose table fits keeps its indexes. One with 200 colours asked for at
        // 4 bits does not fit into 16 entries and is reduced below. MonoLSB becomes Mono because
        // the packing loop takes the leftmost pixel from a byte's top bit.
        if (indexed && uint32_t(source.colorCount()) <= entries)
            image = source.format() == QImage::Format_MonoLSB ? source.convertToFormat(QImage::Format_Mono)
                                                              : source;
        else if (bitsPerPixel == 1)
            image = source.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        else if (bitsPerPixel == 4)
            image = source.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
        else
            image = source.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    } else {
        image = source.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull())
        return {};

    std::vector<uint8_t> out;
    out.reserve(kDibHeaderSize + 4 * entries + size_t(stride) * size_t(h));
    // The fields are appended without gaps in the order of the dibfield offsets, so adding,
    // dropping or moving one shifts all that follow.
    Put32(out, kDibHeaderSize);
    Put32(out, uint32_t(w));
    // A positive height marks the rows as bottom up, which the row order below must match.
    Put32(out, uint32_t(h));
    Put16(out, 1);
    Put16(out, uint16_t(bitsPerPixel));
    Put32(out, kDibRgb);
    Put32(out, stride * uint32_t(h));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, entries);
    Put32(out, 0);
    const QList<QRgb> table = image.colorTable();
    for (uint32_t i = 0; i < entries; ++i) {
        // The header announces the full table, so places beyond the image's own colours are
        // written as black.
        const QRgb c = i < uint32_t(table.size()) ? table[qsizetype(i)] : 0;
        out.push_back(uint8_t(qBlue(c)));
        out.push_back(uint8_t(qGreen(c)));
        out.push_back(uint8_t(qRed(c)));
        out.push_back(0);
    }
    const size_t pixels = out.size();
    // The zero fill is needed: pixels of 8 bits or less are ORed into place, and the row padding
    // and the fourth byte of 32-bit pixels are not written later.
    out.resize(pixels + size_t(stride) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        // The image's first row is stored last: with h = 3, y = 0 lands in stored row 2.
        uint8_t* row = out.data() + pixels + size_t(stride) * size_t(h - 1 - y);
        const uchar* line = image.constScanLine(y);
        if (bitsPerPixel <= 8) {
            const bool mono = image.format() == QImage::Format_Mono;
            for (int32_t x = 0; x < w; ++x) {
                const int index = mono ? (line[x >> 3] >> (7 - (x & 7))) & 1 : line[x];
                const int perByte = 8 / bitsPerPixel;
                // The leftmost pixel takes the highest bits of its byte. At 4 bits, x = 4 and x =
                // 5 share byte 2, shifted by 4 and by 0. The mask below keeps an index from
                // spilling into its neighbour.
                const int shift = (perByte - 1 - x % perByte) * bitsPerPixel;
                row[x / perByte] |= uint8_t((index & int(entries - 1)) << shift);
            }
            continue;
        }
        const auto* rgb = reinterpret_cast<const QRgb*>(line);
        for (int32_t x = 0; x < w; ++x) {
            const QRgb c = rgb[x];
            if (bitsPerPixel == 16) {
                // Five bits per colour with red on top: (255, 128, 0) becomes 31 << 10 | 16 << 5 |
                // 0 = 0x7E00, stored as 00 7E.
                const auto v = uint16_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3));
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
            } else {
                uint8_t* p = row + size_t(x) * size_t(bitsPerPixel / 8);
                p[0] = uint8_t(qBlue(c));
                p[1] = uint8_t(qGreen(c));
                p[2] = uint8_t(qRed(c));
            }
        }
    }
    return out;
}

}  // namespace host
