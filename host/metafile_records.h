#pragma once
// Record numbers and fixed values of Windows metafiles and enhanced
// metafiles, and the bounded little-endian reader and the writer the
// metafile code uses. Reading past the bytes a record holds is impossible:
// the reader answers "missing" instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace host {

// Enhanced-metafile record types.
namespace emr {
constexpr uint32_t Header = 1;
constexpr uint32_t PolyBezier = 2;
constexpr uint32_t Polygon = 3;
constexpr uint32_t Polyline = 4;
constexpr uint32_t PolyBezierTo = 5;
constexpr uint32_t PolylineTo = 6;
constexpr uint32_t PolyPolyline = 7;
constexpr uint32_t PolyPolygon = 8;
constexpr uint32_t SetWindowExtEx = 9;
constexpr uint32_t SetWindowOrgEx = 10;
constexpr uint32_t SetViewportExtEx = 11;
constexpr uint32_t SetViewportOrgEx = 12;
constexpr uint32_t SetBrushOrgEx = 13;
constexpr uint32_t Eof = 14;
constexpr uint32_t SetPixelV = 15;
constexpr uint32_t SetMapMode = 17;
constexpr uint32_t SetBkMode = 18;
constexpr uint32_t SetPolyFillMode = 19;
constexpr uint32_t SetRop2 = 20;
constexpr uint32_t SetStretchBltMode = 21;
constexpr uint32_t SetTextAlign = 22;
constexpr uint32_t SetTextColor = 24;
constexpr uint32_t SetBkColor = 25;
constexpr uint32_t OffsetClipRgn = 26;
constexpr uint32_t MoveToEx = 27;
constexpr uint32_t ExcludeClipRect = 29;
constexpr uint32_t IntersectClipRect = 30;
constexpr uint32_t ScaleViewportExtEx = 31;
constexpr uint32_t ScaleWindowExtEx = 32;
constexpr uint32_t SaveDc = 33;
constexpr uint32_t RestoreDc = 34;
constexpr uint32_t SetWorldTransform = 35;
constexpr uint32_t ModifyWorldTransform = 36;
constexpr uint32_t SelectObject = 37;
constexpr uint32_t CreatePen = 38;
constexpr uint32_t CreateBrushIndirect = 39;
constexpr uint32_t DeleteObject = 40;
constexpr uint32_t Ellipse = 42;
constexpr uint32_t Rectangle = 43;
constexpr uint32_t RoundRect = 44;
constexpr uint32_t Arc = 45;
constexpr uint32_t Chord = 46;
constexpr uint32_t Pie = 47;
constexpr uint32_t LineTo = 54;
constexpr uint32_t SetArcDirection = 57;
constexpr uint32_t BeginPath = 59;
constexpr uint32_t EndPath = 60;
constexpr uint32_t CloseFigure = 61;
constexpr uint32_t FillPath = 62;
constexpr uint32_t StrokeAndFillPath = 63;
constexpr uint32_t StrokePath = 64;
constexpr uint32_t FlattenPath = 65;
constexpr uint32_t SelectClipPath = 67;
constexpr uint32_t AbortPath = 68;
constexpr uint32_t FillRgn = 71;
constexpr uint32_t FrameRgn = 72;
constexpr uint32_t InvertRgn = 73;
constexpr uint32_t PaintRgn = 74;
constexpr uint32_t ExtSelectClipRgn = 75;
constexpr uint32_t BitBlt = 76;
constexpr uint32_t StretchBlt = 77;
constexpr uint32_t SetDiBitsToDevice = 80;
constexpr uint32_t StretchDiBits = 81;
constexpr uint32_t ExtCreateFontIndirectW = 82;
constexpr uint32_t ExtTextOutA = 83;
constexpr uint32_t ExtTextOutW = 84;
constexpr uint32_t PolyBezier16 = 85;
constexpr uint32_t Polygon16 = 86;
constexpr uint32_t Polyline16 = 87;
constexpr uint32_t PolyBezierTo16 = 88;
constexpr uint32_t PolylineTo16 = 89;
constexpr uint32_t PolyPolyline16 = 90;
constexpr uint32_t PolyPolygon16 = 91;
constexpr uint32_t CreateMonoBrush = 93;
constexpr uint32_t CreateDibPatternBrushPt = 94;
constexpr uint32_t ExtCreatePen = 95;
}  // namespace emr

constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kEmfHeaderMinSize = 88;
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kPlaceableHeaderSize = 22;
constexpr size_t kWmfHeaderSize = 18;

// Windows-metafile record functions.
namespace meta {
constexpr uint16_t Eof = 0x0000;
constexpr uint16_t SaveDc = 0x001E;
constexpr uint16_t RealizePalette = 0x0035;
constexpr uint16_t SetPalEntries = 0x0037;
constexpr uint16_t CreatePalette = 0x00F7;
constexpr uint16_t SetBkMode = 0x0102;
constexpr uint16_t SetMapMode = 0x0103;
constexpr uint16_t SetRop2 = 0x0104;
constexpr uint16_t SetPolyFillMode = 0x0106;
constexpr uint16_t SetStretchBltMode = 0x0107;
constexpr uint16_t RestoreDc = 0x0127;
constexpr uint16_t InvertRegion = 0x012A;
constexpr uint16_t PaintRegion = 0x012B;
constexpr uint16_t SelectClipRegion = 0x012C;
constexpr uint16_t SelectObject = 0x012D;
constexpr uint16_t SetTextAlign = 0x012E;
constexpr uint16_t DibCreatePatternBrush = 0x0142;
constexpr uint16_t DeleteObject = 0x01F0;
constexpr uint16_t CreatePatternBrush = 0x01F9;
constexpr uint16_t SetBkColor = 0x0201;
constexpr uint16_t SetTextColor = 0x0209;
constexpr uint16_t SetWindowOrg = 0x020B;
constexpr uint16_t SetWindowExt = 0x020C;
constexpr uint16_t SetViewportOrg = 0x020D;
constexpr uint16_t SetViewportExt = 0x020E;
constexpr uint16_t OffsetWindowOrg = 0x020F;
constexpr uint16_t OffsetViewportOrg = 0x0211;
constexpr uint16_t LineTo = 0x0213;
constexpr uint16_t MoveTo = 0x0214;
constexpr uint16_t OffsetClipRgn = 0x0220;
constexpr uint16_t FillRegion = 0x0228;
constexpr uint16_t SelectPalette = 0x0234;
constexpr uint16_t CreatePenIndirect = 0x02FA;
constexpr uint16_t CreateFontIndirect = 0x02FB;
constexpr uint16_t CreateBrushIndirect = 0x02FC;
constexpr uint16_t Polygon = 0x0324;
constexpr uint16_t Polyline = 0x0325;
constexpr uint16_t ScaleWindowExt = 0x0410;
constexpr uint16_t ScaleViewportExt = 0x0412;
constexpr uint16_t ExcludeClipRect = 0x0415;
constexpr uint16_t IntersectClipRect = 0x0416;
constexpr uint16_t Ellipse = 0x0418;
constexpr uint16_t Rectangle = 0x041B;
constexpr uint16_t SetPixel = 0x041F;
constexpr uint16_t FrameRegion = 0x0429;
constexpr uint16_t TextOut = 0x0521;
constexpr uint16_t PolyPolygon = 0x0538;
constexpr uint16_t RoundRect = 0x061C;
constexpr uint16_t PatBlt = 0x061D;
constexpr uint16_t Escape = 0x0626;
constexpr uint16_t CreateRegion = 0x06FF;
constexpr uint16_t Arc = 0x0817;
constexpr uint16_t Pie = 0x081A;
constexpr uint16_t Chord = 0x0830;
constexpr uint16_t DibBitBlt = 0x0940;
constexpr uint16_t ExtTextOut = 0x0A32;
constexpr uint16_t DibStretchBlt = 0x0B41;
constexpr uint16_t SetDibToDev = 0x0D33;
constexpr uint16_t StretchDib = 0x0F43;
}  // namespace meta

// Mapping modes.
constexpr int32_t kMapText = 1;
constexpr int32_t kMapLoMetric = 2;
constexpr int32_t kMapHiMetric = 3;
constexpr int32_t kMapLoEnglish = 4;
constexpr int32_t kMapHiEnglish = 5;
constexpr int32_t kMapTwips = 6;
constexpr int32_t kMapIsotropic = 7;
constexpr int32_t kMapAnisotropic = 8;

// Clip-region combination modes.
constexpr int32_t kRgnAnd = 1;
constexpr int32_t kRgnOr = 2;
constexpr int32_t kRgnXor = 3;
constexpr int32_t kRgnDiff = 4;
constexpr int32_t kRgnCopy = 5;

// Saved states a player keeps at most; deeper saves are ignored, and so are
// the restores that would reach them.
constexpr size_t kMetafileMaxSaveDepth = 1024;

// Text output options.
constexpr uint32_t kTextOpaque = 0x0002;
constexpr uint32_t kTextClipped = 0x0004;

// A view of bytes that answers 0 and "missing" past its end.
class ByteView {
public:
    ByteView() = default;
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }
    bool has(uint64_t offset, uint64_t count) const { return offset <= size_ && count <= size_ - offset; }
    ByteView sub(uint64_t offset, uint64_t count) const {
        return has(offset, count) ? ByteView(data_ + offset, size_t(count)) : ByteView();
    }

    uint8_t u8(uint64_t at) const { return has(at, 1) ? data_[at] : 0; }
    uint16_t u16(uint64_t at) const { return has(at, 2) ? uint16_t(data_[at] | data_[at + 1] << 8) : 0; }
    int16_t i16(uint64_t at) const { return int16_t(u16(at)); }
    uint32_t u32(uint64_t at) const {
        return has(at, 4) ? uint32_t(data_[at]) | uint32_t(data_[at + 1]) << 8 |
                                uint32_t(data_[at + 2]) << 16 | uint32_t(data_[at + 3]) << 24
                          : 0;
    }
    int32_t i32(uint64_t at) const { return int32_t(u32(at)); }
    float f32(uint64_t at) const {
        const uint32_t bits = u32(at);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Little-endian output.
class ByteWriter {
public:
    std::vector<uint8_t>& bytes() { return bytes_; }
    size_t size() const { return bytes_.size(); }
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v) {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void i16(int16_t v) { u16(uint16_t(v)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void raw(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
    void zeros(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
    void putU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_[at + size_t(i)] = uint8_t(v >> (8 * i));
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace host
