/*
 * Makes picture and metafile bytes in memory, from images or from records handed in. The encoders
 * written out here convert the source to a known pixel format, then append a header and the rows,
 * mostly through the chained little-endian calls of Bytes. The two metafile writers store finished
 * records and work out sizes and counts when the file is asked for, so records may still be added
 * between two requests.
 */
#include "support/picture_fixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <cstring>

namespace zendrel::test {

QImage SamplePicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, QColor(255, 0, 0));
    // Taking w - w / 2 covers odd widths: at w = 5 red gets 2 columns and blue 3.
    p.fillRect(w / 2, 0, w - w / 2, h, QColor(0, 0, 255));
    p.fillRect(0, 0, w / 4, h / 4, QColor(0, 255, 0));
    p.end();
    return image;
}

QImage NoisePicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // Seeded from the size alone: 10 x 5 gives 79195 on every run.
    QRandomGenerator random(uint32_t(w * 7919 + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

std::string EncodeWithQt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes.toStdString();
}

Bytes& Bytes::u8(uint8_t v) {
    data.push_back(char(v));
    return *this;
}
// The casts keep the low bits, so 0x1234 is appended as 34 12.
Bytes& Bytes::u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
Bytes& Bytes::u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
Bytes& Bytes::f32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}
Bytes& Bytes::raw(const std::string& bytes) {
    data += bytes;
    return *this;
}
// Counts from the start of data, so 5 bytes grow to 8 and 8 stay 8.
Bytes& Bytes::pad4() {
    while (data.size() % 4)
        data.push_back('\0');
    return *this;
}

namespace {

void BigEndian32(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(char(v >> (8 * i)));
}

}  // namespace

std::string EncodeGif(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_Indexed8);
    Bytes out;
    out.raw("GIF89a").u16(uint16_t(image.width())).u16(uint16_t(image.height())).u8(0xF7).u8(0).u8(0);
    const QList<QRgb> table = image.colorTable();
    // The header promises a table of 256 colours, so a shorter one is filled up with black.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        out.u8(uint8_t(qRed(c))).u8(uint8_t(qGreen(c))).u8(uint8_t(qBlue(c)));
    }
    out.u8(0x2C).u16(0).u16(0).u16(uint16_t(image.width())).u16(uint16_t(image.height())).u8(0);
    out.u8(8);  // minimum code size
    // Every pixel a literal 9-bit code; a clear code often enough that the
    // code size never grows.
    std::string lzw;
    uint32_t acc = 0;
    int bits = 0;
    // Packs codes lowest bit first and emits each full byte, so fewer than 8 bits wait between
    // calls. The opening 256 emits 00 and leaves a single 1 bit; a pixel 5 then makes 1 | 5 << 1 =
    // 11, emits 0B and leaves two zero bits.
    auto code = [&](uint32_t c) {
        acc |= c << bits;
        bits += 9;
        while (bits >= 8) {
            lzw.push_back(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    code(256);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // A decoder adds an entry for each code after the first since a clear, starting at
            // 258. 200 pixels fill it up to 456, below the 512 at which codes would widen to 10
            // bits.
            if (sinceClear == 200) {
                code(256);
                sinceClear = 0;
            }
            code(image.constScanLine(y)[x]);
            ++sinceClear;
        }
    code(257);
    if (bits > 0)
        lzw.push_back(char(acc & 0xFF));
    // A block's length must fit one byte, so 600 bytes go out as 255, 255 and 90; the zero written
    // afterwards ends the data.
    for (size_t i = 0; i < lzw.size(); i += 255) {
        const size_t n = std::min<size_t>(255, lzw.size() - i);
        out.u8(uint8_t(n)).raw(lzw.substr(i, n));
    }
    out.u8(0).u8(0x3B);
    return out.data;
}

std::string EncodePcx(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // Lines are padded to an even length: w = 5 gives 6.
    const int bytesPerLine = (w + 1) / 2 * 2;
    Bytes out;
    out.u8(0x0A).u8(5).u8(1).u8(8).u16(0).u16(0).u16(uint16_t(w - 1)).u16(uint16_t(h - 1)).u16(72).u16(72);
    out.raw(std::string(48, '\0')).u8(0).u8(3).u16(uint16_t(bytesPerLine)).u16(1).u16(0).u16(0);
    // Fills the header up to its fixed 128 bytes, 74 being written so far.
    out.raw(std::string(54, '\0'));
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int plane = 0; plane < 3; ++plane) {
            std::vector<uint8_t> row(size_t(bytesPerLine), 0);
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = uint8_t(plane == 0   ? qRed(line[x])
                                         : plane == 1 ? qGreen(line[x])
                                                      : qBlue(line[x]));
            // A byte with its top two bits set is a run count, which leaves 6 bits and a longest
            // run of 63. Three 10s become C3 10, a lone 10 stays 10, and a lone FF needs a count
            // of one, C1 FF, or it would be read as a count itself.
            for (size_t i = 0; i < row.size();) {
                size_t run = 1;
                while (i + run < row.size() && row[i + run] == row[i] && run < 63)
                    ++run;
                if (run > 1 || row[i] >= 0xC0)
                    out.u8(uint8_t(0xC0 | run));
                out.u8(row[i]);
                i += run;
            }
        }
    }
    return out.data;
}

std::string EncodeSunRaster(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    // Rows are padded to 16 bits: w = 5 takes 15 bytes, stored as 16.
    const int rowBytes = (w * 3 + 1) / 2 * 2;
    std::string out;
    for (uint32_t v : {0x59A66A95u, uint32_t(w), uint32_t(h), 24u, uint32_t(rowBytes * h), 1u, 0u, 0u})
        BigEndian32(out, v);
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::string row;
        for (int x = 0; x < w; ++x) {
            row.push_back(char(qBlue(line[x])));
            row.push_back(char(qGreen(line[x])));
            row.push_back(char(qRed(line[x])));
        }
        row.resize(size_t(rowBytes), '\0');
        out += row;
    }
    return out;
}

void WmfWriter::record(uint16_t function, std::initializer_list<int16_t> params) {
    Bytes b;
    for (int16_t p : params)
        b.i16(p);
    recordBytes(function, b.data);
}

// The size is in 16-bit words and includes the 3 words of size and function: 5 parameter bytes are
// padded to 6 and give 3 + 3 = 6.
void WmfWriter::recordBytes(uint16_t function, const std::string& params) {
    std::string p = params;
    if (p.size() % 2)
        p.push_back('\0');
    Bytes b;
    b.u32(uint32_t(3 + p.size() / 2)).u16(function).raw(p);
    records_.push_back(b.data);
}

std::string WmfWriter::bytes(uint16_t objects) const {
    std::string body;
    // The end record has 3 words, so this holds even without stored records.
    uint32_t largest = 3;
    for (const std::string& r : records_) {
        body += r;
        largest = std::max<uint32_t>(largest, uint32_t(r.size() / 2));
    }
    body += Bytes().u32(3).u16(0).data;
    Bytes head;
    // The file size counts this header's 9 words too: with the end record alone it is 12.
    head.u16(1).u16(9).u16(0x0300).u32(uint32_t(9 + body.size() / 2)).u16(objects).u32(largest).u16(0);
    return head.data + body;
}

std::string WmfWriter::placeable(int16_t left, int16_t top, int16_t right, int16_t bottom,
                                 uint16_t unitsPerInch, uint16_t objects) const {
    Bytes head;
    head.u32(0x9AC6CDD7).u16(0).i16(left).i16(top).i16(right).i16(bottom).u16(unitsPerInch).u32(0);
    // The checksum is the XOR of the ten words before it; the uint8_t casts keep a signed char
    // from spreading its sign into the high byte.
    uint16_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum ^= uint16_t(uint8_t(head.data[i]) | uint8_t(head.data[i + 1]) << 8);
    head.u16(sum);
    return head.data + bytes(objects);
}

void EmfWriter::record(uint32_t type, std::initializer_list<int32_t> params) {
    Bytes b;
    for (int32_t p : params)
        b.i32(p);
    recordBytes(type, b.data);
}

void EmfWriter::recordBytes(uint32_t type, const std::string& params) {
    Bytes b;
    // The size field holds zero until padding has settled the length, then is patched at offset 4.
    // It counts bytes, type and size included: 3 parameter bytes make 11, padded to 12.
    b.u32(type).u32(0).raw(params).pad4();
    const auto size = uint32_t(b.data.size());
    std::memcpy(b.data.data() + 4, &size, 4);
    records_.push_back(b.data);
}

std::string EmfWriter::bytes(int32_t frameRight, int32_t frameBottom, uint16_t handles) const {
    std::string body;
    for (const std::string& r : records_)
        body += r;
    const std::string eof = Bytes().u32(14).u32(20).u32(0).u32(16).u32(20).data;
    const auto total = uint32_t(108 + body.size() + eof.size());
    Bytes head;
    // Bounds are inclusive pixels and the frame is in 0.01 mm. The device below has 21000 pixels
    // on 210 mm, 100 per mm, so both use the same numbers: frameRight 1000 is 10 mm, with bounds
    // ending at 999.
    head.u32(1).u32(108).i32(0).i32(0).i32(frameRight - 1).i32(frameBottom - 1);
    head.i32(0).i32(0).i32(frameRight).i32(frameBottom);
    // The record count adds the header and the end record to the stored ones.
    head.u32(0x464D4520).u32(0x10000).u32(total).u32(uint32_t(records_.size() + 2)).u16(handles).u16(0);
    head.u32(0).u32(0).u32(0);
    head.i32(21000).i32(29700).i32(210).i32(297).u32(0).u32(0).u32(0).i32(210000).i32(297000);
    return head.data + body + eof;
}

std::string PackedDib24(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    const int stride = (w * 3 + 3) / 4 * 4;
    Bytes b;
    b.u32(40).i32(w).i32(h).u16(1).u16(24).u32(0).u32(uint32_t(stride * h)).u32(0).u32(0).u32(0).u32(0);
    // A positive height in the header means bottom-up, so the last row goes first.
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::string row;
        for (int x = 0; x < w; ++x) {
            row.push_back(char(qBlue(line[x])));
            row.push_back(char(qGreen(line[x])));
            row.push_back(char(qRed(line[x])));
        }
        row.resize(size_t(stride), '\0');
        b.raw(row);
    }
    return b.data;
}

}  // namespace zendrel::test
