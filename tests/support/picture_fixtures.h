#pragma once
// Picture files made by the tests themselves: raster pictures encoded by
// small writers of their own (GIF, PCX, Sun raster) or by Qt (BMP, PNG,
// JPEG, TIFF), and Windows and enhanced metafiles written record by record.
#include <QImage>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace zendrel::test {

// A w x h picture: the left half red, the right half blue, a green square
// in the top-left quarter.
QImage SamplePicture(int w, int h);
// A w x h picture of random colours, which no coder makes small; the same
// for the same size.
QImage NoisePicture(int w, int h);

std::string EncodeWithQt(const QImage& image, const char* format);
// An 8-bit GIF of an indexed picture (at most 256 colours).
std::string EncodeGif(const QImage& image);
// A 24-bit PCX (three planes, run-length encoded).
std::string EncodePcx(const QImage& image);
// A 24-bit Sun raster file (standard type).
std::string EncodeSunRaster(const QImage& image);

// Little-endian bytes.
struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v);
    Bytes& u16(uint16_t v);
    Bytes& u32(uint32_t v);
    Bytes& i16(int16_t v) { return u16(uint16_t(v)); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& f32(float v);
    Bytes& raw(const std::string& bytes);
    Bytes& pad4();
    size_t size() const { return data.size(); }
};

// A Windows metafile: records of 16-bit parameters, in the order they are
// stored.
class WmfWriter {
public:
    void record(uint16_t function, std::initializer_list<int16_t> params);
    // A record whose parameters are given as bytes (padded to a word).
    void recordBytes(uint16_t function, const std::string& params);
    // The metafile: its header (object count as given), the records and
    // the end record; with `placeable`, the placeable header in front.
    std::string bytes(uint16_t objects = 4) const;
    std::string placeable(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t unitsPerInch,
                          uint16_t objects = 4) const;

private:
    std::vector<std::string> records_;
};

// An enhanced metafile whose reference device has one pixel per 0.01 mm.
class EmfWriter {
public:
    void record(uint32_t type, std::initializer_list<int32_t> params);
    void recordBytes(uint32_t type, const std::string& params);
    std::string bytes(int32_t frameRight, int32_t frameBottom, uint16_t handles = 8) const;

private:
    std::vector<std::string> records_;
};

// A packed DIB of the picture at 24 bits per pixel, bottom-up.
std::string PackedDib24(const QImage& image);

}  // namespace zendrel::test
