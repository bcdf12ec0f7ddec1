#include "host/wmf_converter.h"

#include "host/cp1252.h"
#include "host/metafile_records.h"
#include "host/packed_dib.h"

#include <QString>
#include <algorithm>

namespace host {

namespace {

// The reference device of converted metafiles: one pixel per 0.01 mm, so
// frame and device units agree exactly.
constexpr int32_t kDeviceMmX = 210;
constexpr int32_t kDeviceMmY = 297;

constexpr uint32_t kGreyPattern = 0x808080;

struct Slot {
    enum Kind { Free, Gdi, Palette, RegionObject } kind = Free;
    std::vector<Rect> rects;  // a region's rectangles, logical units
};

class Converter {
public:
    Converter(ByteView wmf, int32_t extentX, int32_t extentY)
        : wmf_(wmf), extentX_(extentX), extentY_(extentY) {}

    std::vector<uint8_t> run(const Rect* window, uint32_t recordsEnd);

private:
    // A record: type and size, then what the caller writes; end() pads it
    // to four bytes and fills in the size.
    size_t begin(uint32_t type) {
        const size_t at = out_.size();
        out_.u32(type);
        out_.u32(0);
        return at;
    }
    void end(size_t at) {
        while (out_.size() % 4)
            out_.u8(0);
        out_.putU32(at + 4, uint32_t(out_.size() - at));
        ++records_;
    }
    void simple(uint32_t type, std::initializer_list<int32_t> values) {
        const size_t at = begin(type);
        for (int32_t v : values)
            out_.i32(v);
        end(at);
    }
    void bounds() { out_.zeros(16); }
    void rgnData(const std::vector<Rect>& rects);

    int32_t newSlot(Slot::Kind kind);
    void clipToRegion(const Slot& slot);
    void convert(const ByteView& r, uint16_t function);
    void poly(const ByteView& r, uint32_t type);
    void polyPolygon(const ByteView& r);
    void text(const ByteView& r, bool extended);
    void font(const ByteView& r);
    void createRegion(const ByteView& r);
    void dibPatternBrush(const ByteView& r);
    void stretchDib(int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc, int32_t ySrc,
                    int32_t cxSrc, int32_t cySrc, bool sourceFromTop, uint32_t usage, uint32_t rop,
                    ByteView dib);
    void patBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop);

    ByteView wmf_;
    int32_t extentX_;
    int32_t extentY_;
    ByteWriter out_;
    uint32_t records_ = 0;
    std::vector<Slot> slots_;
    size_t highestSlot_ = 0;
    int32_t orgX_ = 0;
    int32_t orgY_ = 0;
    std::vector<std::pair<int32_t, int32_t>> savedOrg_;
};

// Parameters of a record are 16-bit words after its 6-byte head.
int16_t P(const ByteView& r, uint64_t i) { return r.i16(6 + 2 * i); }
uint16_t U(const ByteView& r, uint64_t i) { return r.u16(6 + 2 * i); }
uint32_t U32(const ByteView& r, uint64_t i) { return r.u32(6 + 2 * i); }

int32_t Converter::newSlot(Slot::Kind kind) {
    auto free =
        std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.kind == Slot::Free; });
    if (free == slots_.end()) {
        if (slots_.size() >= 65535)
            return -1;
        slots_.emplace_back();
        free = slots_.end() - 1;
    }
    free->kind = kind;
    free->rects.clear();
    const auto index = size_t(free - slots_.begin());
    highestSlot_ = std::max(highestSlot_, index + 1);
    return int32_t(index);
}

void Converter::rgnData(const std::vector<Rect>& rects) {
    Rect box;
    if (!rects.empty()) {
        box = rects.front();
        for (const Rect& r : rects) {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
    }
    out_.u32(32);
    out_.u32(1);
    out_.u32(uint32_t(rects.size()));
    out_.u32(uint32_t(rects.size() * 16));
    for (int32_t v : {box.left, box.top, box.right, box.bottom})
        out_.i32(v);
    for (const Rect& r : rects)
        for (int32_t v : {r.left, r.top, r.right, r.bottom})
            out_.i32(v);
}

// A region selected for clipping is in logical units: it becomes a path of
// its rectangles, which the clip takes in logical units too.
void Converter::clipToRegion(const Slot& slot) {
    simple(emr::BeginPath, {});
    for (const Rect& r : slot.rects) {
        const size_t at = begin(emr::Polygon16);
        bounds();
        out_.u32(4);
        for (int32_t v : {r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom})
            out_.i16(int16_t(v));
        end(at);
    }
    simple(emr::EndPath, {});
    simple(emr::SelectClipPath, {kRgnCopy});
}

void Converter::poly(const ByteView& r, uint32_t type) {
    const uint16_t n = U(r, 0);
    if (!r.has(8, uint64_t(n) * 4))
        return;
    const size_t at = begin(type);
    bounds();
    out_.u32(n);
    out_.raw(r.data() + 8, size_t(n) * 4);
    end(at);
}

void Converter::polyPolygon(const ByteView& r) {
    const uint16_t polys = U(r, 0);
    if (!r.has(8, uint64_t(polys) * 2))
        return;
    uint64_t total = 0;
    for (uint16_t i = 0; i < polys; ++i)
        total += U(r, 1 + uint64_t(i));
    const uint64_t pointsAt = 8 + uint64_t(polys) * 2;
    if (!r.has(pointsAt, total * 4))
        return;
    const size_t at = begin(emr::PolyPolygon16);
    bounds();
    out_.u32(polys);
    out_.u32(uint32_t(total));
    for (uint16_t i = 0; i < polys; ++i)
        out_.u32(U(r, 1 + uint64_t(i)));
    out_.raw(r.data() + pointsAt, size_t(total * 4));
    end(at);
}

void Converter::text(const ByteView& r, bool extended) {
    int32_t x = 0, y = 0;
    uint16_t count = 0, options = 0;
    Rect clip;
    uint64_t stringAt = 0;
    if (extended) {
        y = P(r, 0);
        x = P(r, 1);
        count = U(r, 2);
        options = U(r, 3);
        stringAt = 14;
        if (options & (kTextOpaque | kTextClipped)) {
            clip = Rect{P(r, 4), P(r, 5), P(r, 6), P(r, 7)};
            stringAt = 22;
        }
    } else {
        count = U(r, 0);
        stringAt = 8;
        const uint64_t after = stringAt + (uint64_t(count) + 1) / 2 * 2;
        if (!r.has(after, 4))
            return;
        y = r.i16(after);
        x = r.i16(after + 2);
    }
    if (!r.has(stringAt, count))
        return;
    const uint64_t dxAt = stringAt + (uint64_t(count) + 1) / 2 * 2;
    const bool hasDx = extended && count > 0 && r.has(dxAt, uint64_t(count) * 2);
    const size_t at = begin(emr::ExtTextOutA);
    bounds();
    out_.u32(1);  // compatible graphics mode
    out_.f32(0);
    out_.f32(0);
    out_.i32(x);
    out_.i32(y);
    out_.u32(count);
    const uint32_t offString = 76;
    const uint32_t offDx = hasDx ? offString + (uint32_t(count) + 3) / 4 * 4 : 0;
    out_.u32(offString);
    out_.u32(options & (kTextOpaque | kTextClipped));
    for (int32_t v : {clip.left, clip.top, clip.right, clip.bottom})
        out_.i32(v);
    out_.u32(offDx);
    out_.raw(r.data() + stringAt, count);
    while ((out_.size() - at) % 4)
        out_.u8(0);
    if (hasDx)
        for (uint16_t i = 0; i < count; ++i)
            out_.i32(r.i16(dxAt + 2ull * i));
    end(at);
}

void Converter::font(const ByteView& r) {
    const int32_t slot = newSlot(Slot::Gdi);
    if (slot < 0)
        return;
    const size_t at = begin(emr::ExtCreateFontIndirectW);
    out_.u32(uint32_t(slot + 1));
    for (uint64_t i = 0; i < 5; ++i)
        out_.i32(P(r, i));
    for (uint64_t i = 0; i < 8; ++i)
        out_.u8(r.u8(16 + i));
    std::string face;
    for (uint64_t i = 0; i < 32 && r.has(24 + i, 1) && r.u8(24 + i) != 0; ++i)
        face.push_back(char(r.u8(24 + i)));
    const QString unicode = FromCp1252(face);
    for (qsizetype i = 0; i < 32; ++i)
        out_.u16(i < unicode.size() && i < 31 ? unicode[i].unicode() : 0);
    end(at);
}

void Converter::createRegion(const ByteView& r) {
    const int32_t slot = newSlot(Slot::RegionObject);
    if (slot < 0)
        return;
    std::vector<Rect>& rects = slots_[size_t(slot)].rects;
    const int16_t scans = P(r, 5);
    uint64_t at = 28;
    for (int16_t s = 0; s < scans; ++s) {
        if (!r.has(at, 6))
            return;
        const uint16_t count = r.u16(at);
        const int16_t top = r.i16(at + 2);
        const int16_t bottom = r.i16(at + 4);
        at += 6;
        if (!r.has(at, uint64_t(count) * 2 + 2))
            return;
        for (uint16_t i = 0; i + 1 < count; i += 2)
            rects.push_back(Rect{r.i16(at + 2ull * i), top, r.i16(at + 2ull * i + 2), bottom});
        at += uint64_t(count) * 2 + 2;
    }
}

void Converter::dibPatternBrush(const ByteView& r) {
    const int32_t slot = newSlot(Slot::Gdi);
    if (slot < 0)
        return;
    const uint16_t style = U(r, 0);
    const ByteView dib = r.sub(10, r.size() - std::min<size_t>(r.size(), 10));
    auto layout = ParsePackedDib(dib.data(), dib.size());
    if (style == 3 || !layout) {
        // A device-dependent pattern, or a broken one: a grey brush.
        simple(emr::CreateBrushIndirect, {slot + 1, 0, int32_t(kGreyPattern), 0});
        return;
    }
    const auto cbBmi = uint32_t(layout->packedPixelOffset());
    const auto cbBits = uint32_t(layout->pixelBytes);
    const size_t at = begin(emr::CreateDibPatternBrushPt);
    out_.u32(uint32_t(slot + 1));
    out_.u32(U(r, 1));
    const uint32_t offBmi = 32;
    const uint32_t offBits = offBmi + (cbBmi + 3) / 4 * 4;
    out_.u32(offBmi);
    out_.u32(cbBmi);
    out_.u32(offBits);
    out_.u32(cbBits);
    out_.raw(dib.data(), cbBmi);
    while ((out_.size() - at) % 4)
        out_.u8(0);
    out_.raw(dib.data() + cbBmi, cbBits);
    end(at);
}

void Converter::stretchDib(int32_t xDest, int32_t yDest, int32_t cxDest, int32_t cyDest, int32_t xSrc,
                           int32_t ySrc, int32_t cxSrc, int32_t cySrc, bool sourceFromTop, uint32_t usage,
                           uint32_t rop, ByteView dib) {
    auto layout = ParsePackedDib(dib.data(), dib.size());
    if (!layout)
        return;
    // Blits count source rows from the top, the enhanced record from the
    // picture's bottom.
    if (sourceFromTop)
        ySrc = layout->height - ySrc - cySrc;
    const auto cbBmi = uint32_t(layout->packedPixelOffset());
    const auto cbBits = uint32_t(layout->pixelBytes);
    const size_t at = begin(emr::StretchDiBits);
    bounds();
    for (int32_t v : {xDest, yDest, xSrc, ySrc, cxSrc, cySrc})
        out_.i32(v);
    const uint32_t offBmi = 80;
    const uint32_t offBits = offBmi + (cbBmi + 3) / 4 * 4;
    out_.u32(offBmi);
    out_.u32(cbBmi);
    out_.u32(offBits);
    out_.u32(cbBits);
    out_.u32(usage);
    out_.u32(rop);
    out_.i32(cxDest);
    out_.i32(cyDest);
    out_.raw(dib.data(), cbBmi);
    while ((out_.size() - at) % 4)
        out_.u8(0);
    out_.raw(dib.data() + cbBmi, cbBits);
    end(at);
}

void Converter::patBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop) {
    const size_t at = begin(emr::BitBlt);
    bounds();
    for (int32_t v : {x, y, w, h})
        out_.i32(v);
    out_.u32(rop);
    out_.i32(0);
    out_.i32(0);
    for (float v : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        out_.f32(v);
    out_.zeros(24);  // background colour, usage, no bitmap
    end(at);
}

void Converter::convert(const ByteView& r, uint16_t function) {
    switch (function) {
    case meta::SetBkColor: simple(emr::SetBkColor, {int32_t(U32(r, 0))}); break;
    case meta::SetTextColor: simple(emr::SetTextColor, {int32_t(U32(r, 0))}); break;
    case meta::SetBkMode: simple(emr::SetBkMode, {U(r, 0)}); break;
    case meta::SetMapMode:
        // The frame is laid out anisotropically; only the isotropic choice
        // of the picture itself changes how it appears.
        if (U(r, 0) == kMapIsotropic || U(r, 0) == kMapAnisotropic)
            simple(emr::SetMapMode, {U(r, 0)});
        break;
    case meta::SetRop2: simple(emr::SetRop2, {U(r, 0)}); break;
    case meta::SetPolyFillMode: simple(emr::SetPolyFillMode, {U(r, 0)}); break;
    case meta::SetStretchBltMode: simple(emr::SetStretchBltMode, {U(r, 0)}); break;
    case meta::SetTextAlign: simple(emr::SetTextAlign, {U(r, 0)}); break;
    case meta::SetWindowOrg:
        orgY_ = P(r, 0);
        orgX_ = P(r, 1);
        simple(emr::SetWindowOrgEx, {orgX_, orgY_});
        break;
    case meta::OffsetWindowOrg:
        orgY_ += P(r, 0);
        orgX_ += P(r, 1);
        simple(emr::SetWindowOrgEx, {orgX_, orgY_});
        break;
    case meta::SetWindowExt: simple(emr::SetWindowExtEx, {P(r, 1), P(r, 0)}); break;
    case meta::ScaleWindowExt: simple(emr::ScaleWindowExtEx, {P(r, 3), P(r, 2), P(r, 1), P(r, 0)}); break;
    case meta::MoveTo: simple(emr::MoveToEx, {P(r, 1), P(r, 0)}); break;
    case meta::LineTo: simple(emr::LineTo, {P(r, 1), P(r, 0)}); break;
    case meta::Rectangle: simple(emr::Rectangle, {P(r, 3), P(r, 2), P(r, 1), P(r, 0)}); break;
    case meta::Ellipse: simple(emr::Ellipse, {P(r, 3), P(r, 2), P(r, 1), P(r, 0)}); break;
    case meta::RoundRect:
        simple(emr::RoundRect, {P(r, 5), P(r, 4), P(r, 3), P(r, 2), P(r, 1), P(r, 0)});
        break;
    case meta::Arc:
    case meta::Pie:
    case meta::Chord:
        simple(function == meta::Arc   ? emr::Arc
               : function == meta::Pie ? emr::Pie
                                       : emr::Chord,
               {P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), P(r, 2), P(r, 1), P(r, 0)});
        break;
    case meta::Polygon: poly(r, emr::Polygon16); break;
    case meta::Polyline: poly(r, emr::Polyline16); break;
    case meta::PolyPolygon: polyPolygon(r); break;
    case meta::SaveDc:
        if (savedOrg_.size() < kMetafileMaxSaveDepth) {
            savedOrg_.emplace_back(orgX_, orgY_);
            simple(emr::SaveDc, {});
        }
        break;
    case meta::RestoreDc: {
        const int16_t n = P(r, 0);
        const int64_t depth = int64_t(savedOrg_.size());
        const int64_t keep = n < 0 ? depth + n : int64_t(n) - 1;
        if (keep < 0 || keep >= depth)
            break;
        orgX_ = savedOrg_[size_t(keep)].first;
        orgY_ = savedOrg_[size_t(keep)].second;
        savedOrg_.resize(size_t(keep));
        simple(emr::RestoreDc, {n});
        break;
    }
    case meta::IntersectClipRect:
    case meta::ExcludeClipRect:
        simple(function == meta::IntersectClipRect ? emr::IntersectClipRect : emr::ExcludeClipRect,
               {P(r, 3), P(r, 2), P(r, 1), P(r, 0)});
        break;
    case meta::OffsetClipRgn: simple(emr::OffsetClipRgn, {P(r, 1), P(r, 0)}); break;
    case meta::SetPixel: simple(emr::SetPixelV, {P(r, 3), P(r, 2), int32_t(U32(r, 0))}); break;
    case meta::TextOut: text(r, false); break;
    case meta::ExtTextOut: text(r, true); break;
    case meta::CreatePenIndirect: {
        const int32_t slot = newSlot(Slot::Gdi);
        if (slot >= 0)
            simple(emr::CreatePen, {slot + 1, U(r, 0), P(r, 1), 0, int32_t(U32(r, 3))});
        break;
    }
    case meta::CreateBrushIndirect: {
        const int32_t slot = newSlot(Slot::Gdi);
        if (slot >= 0)
            simple(emr::CreateBrushIndirect, {slot + 1, U(r, 0), int32_t(U32(r, 1)), U(r, 3)});
        break;
    }
    case meta::CreateFontIndirect: font(r); break;
    case meta::DibCreatePatternBrush: dibPatternBrush(r); break;
    case meta::CreatePatternBrush: {
        const int32_t slot = newSlot(Slot::Gdi);
        if (slot >= 0)
            simple(emr::CreateBrushIndirect, {slot + 1, 0, int32_t(kGreyPattern), 0});
        break;
    }
    case meta::CreatePalette: newSlot(Slot::Palette); break;
    case meta::CreateRegion: createRegion(r); break;
    case meta::SelectObject:
    case meta::SelectClipRegion: {
        const uint16_t index = U(r, 0);
        const Slot* slot = index < slots_.size() ? &slots_[index] : nullptr;
        if (slot && slot->kind == Slot::RegionObject)
            clipToRegion(*slot);
        else if (function == meta::SelectClipRegion)
            simple(emr::ExtSelectClipRgn, {0, kRgnCopy});
        else if (slot && slot->kind == Slot::Gdi)
            simple(emr::SelectObject, {index + 1});
        break;
    }
    case meta::DeleteObject: {
        const uint16_t index = U(r, 0);
        if (index >= slots_.size())
            break;
        if (slots_[index].kind == Slot::Gdi)
            simple(emr::DeleteObject, {index + 1});
        slots_[index] = Slot{};
        break;
    }
    case meta::FillRegion:
    case meta::PaintRegion:
    case meta::FrameRegion:
    case meta::InvertRegion: {
        const uint16_t index = U(r, 0);
        if (index >= slots_.size() || slots_[index].kind != Slot::RegionObject)
            break;
        const uint32_t type = function == meta::FillRegion    ? emr::FillRgn
                              : function == meta::PaintRegion ? emr::PaintRgn
                              : function == meta::FrameRegion ? emr::FrameRgn
                                                              : emr::InvertRgn;
        const std::vector<Rect>& rects = slots_[index].rects;
        const size_t at = begin(type);
        bounds();
        out_.u32(uint32_t(32 + 16 * rects.size()));
        if (type == emr::FillRgn || type == emr::FrameRgn)
            out_.u32(uint32_t(U(r, 1)) + 1);
        if (type == emr::FrameRgn) {
            out_.i32(P(r, 3));
            out_.i32(P(r, 2));
        }
        rgnData(rects);
        end(at);
        break;
    }
    case meta::PatBlt: patBlt(P(r, 5), P(r, 4), P(r, 3), P(r, 2), U32(r, 0)); break;
    case meta::DibBitBlt:
        if (r.size() == 24)
            patBlt(P(r, 8), P(r, 7), P(r, 6), P(r, 5), U32(r, 0));
        else
            stretchDib(P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), P(r, 2), P(r, 5), P(r, 4), true, 0,
                       U32(r, 0), r.sub(22, r.size() - std::min<size_t>(r.size(), 22)));
        break;
    case meta::DibStretchBlt:
        if (r.size() == 28)
            patBlt(P(r, 10), P(r, 9), P(r, 8), P(r, 7), U32(r, 0));
        else
            stretchDib(P(r, 9), P(r, 8), P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), P(r, 2), true, 0,
                       U32(r, 0), r.sub(26, r.size() - std::min<size_t>(r.size(), 26)));
        break;
    case meta::StretchDib:
        stretchDib(P(r, 10), P(r, 9), P(r, 8), P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), false, U(r, 2),
                   U32(r, 0), r.sub(28, r.size() - std::min<size_t>(r.size(), 28)));
        break;
    case meta::SetDibToDev:
        // Shown one picture pixel to one logical unit.
        stretchDib(P(r, 8), P(r, 7), P(r, 6), P(r, 5), P(r, 4), P(r, 3), P(r, 6), P(r, 5), false, U(r, 0),
                   0x00CC0020, r.sub(24, r.size() - std::min<size_t>(r.size(), 24)));
        break;
    default: break;
    }
}

std::vector<uint8_t> Converter::run(const Rect* window, uint32_t recordsEnd) {
    // The header is written first and completed at the end.
    const size_t header = begin(emr::Header);
    for (int32_t v : {0, 0, extentX_ - 1, extentY_ - 1, 0, 0, extentX_, extentY_})
        out_.i32(v);
    out_.u32(kEmfSignature);
    out_.u32(0x10000);
    out_.u32(0);  // bytes
    out_.u32(0);  // records
    out_.u16(0);  // handles
    out_.u16(0);
    out_.u32(0);
    out_.u32(0);
    out_.u32(0);
    out_.i32(kDeviceMmX * 100);
    out_.i32(kDeviceMmY * 100);
    out_.i32(kDeviceMmX);
    out_.i32(kDeviceMmY);
    out_.u32(0);
    out_.u32(0);
    out_.u32(0);
    out_.i32(kDeviceMmX * 1000);
    out_.i32(kDeviceMmY * 1000);
    end(header);

    const bool box = window && window->right != window->left && window->bottom != window->top;
    simple(emr::SetMapMode, {kMapAnisotropic});
    simple(emr::SetWindowOrgEx, {box ? window->left : 0, box ? window->top : 0});
    simple(emr::SetWindowExtEx,
           {box ? window->right - window->left : extentX_, box ? window->bottom - window->top : extentY_});
    simple(emr::SetViewportOrgEx, {0, 0});
    simple(emr::SetViewportExtEx, {extentX_, extentY_});
    orgX_ = box ? window->left : 0;
    orgY_ = box ? window->top : 0;

    uint64_t offset = uint64_t(uint16_t(wmf_.i16(2))) * 2;
    while (offset + 6 <= recordsEnd) {
        const uint64_t size = uint64_t(wmf_.u32(offset)) * 2;
        const uint16_t function = wmf_.u16(offset + 4);
        if (size < 6 || size > recordsEnd - offset || function == meta::Eof)
            break;
        convert(wmf_.sub(offset, size), function);
        offset += size;
    }

    const size_t eof = begin(emr::Eof);
    out_.u32(0);
    out_.u32(16);
    out_.u32(20);
    end(eof);
    out_.putU32(header + 48, uint32_t(out_.size()));
    out_.putU32(header + 52, records_);
    const auto handles = uint16_t(std::min<size_t>(highestSlot_ + 1, 65535));
    out_.bytes()[header + 56] = uint8_t(handles);
    out_.bytes()[header + 57] = uint8_t(handles >> 8);
    return std::move(out_.bytes());
}

}  // namespace

std::optional<PlaceableHeader> ReadPlaceableHeader(const uint8_t* data, size_t size) {
    const ByteView v(data, size);
    if (!v.has(0, kPlaceableHeaderSize))
        return std::nullopt;
    return PlaceableHeader{v.u32(0),  v.u16(4),  v.i16(6),  v.i16(8), v.i16(10),
                           v.i16(12), v.u16(14), v.u32(16), v.u16(20)};
}

std::optional<WmfHeader> ReadWmfHeader(const uint8_t* data, size_t size) {
    const ByteView v(data, size);
    if (!v.has(0, kWmfHeaderSize))
        return std::nullopt;
    return WmfHeader{v.i16(0), v.i16(2), v.i16(4), v.u32(6), v.u16(10), v.u32(12), v.u16(16)};
}

void WriteWmfHeader(const WmfHeader& h, uint8_t* out) {
    ByteWriter w;
    w.i16(h.type);
    w.i16(h.headerSize);
    w.i16(h.version);
    w.u32(h.sizeWords);
    w.u16(h.objects);
    w.u32(h.maxRecord);
    w.u16(h.parameters);
    std::copy(w.bytes().begin(), w.bytes().end(), out);
}

bool IsWmfHeaderValid(const WmfHeader& h) {
    return (h.type == 1 || h.type == 2) && h.headerSize == 9 && (h.version == 0x0300 || h.version == 0x0100);
}

std::optional<std::vector<uint8_t>> ConvertWmfToEmf(const uint8_t* wmf, size_t size, int32_t extentX,
                                                    int32_t extentY, const Rect* window) {
    auto header = ReadWmfHeader(wmf, size);
    if (!header || !IsWmfHeaderValid(*header) || extentX <= 0 || extentY <= 0)
        return std::nullopt;
    // The records end where the header says, never past the bytes present.
    const uint64_t stated = uint64_t(header->sizeWords) * 2;
    if (stated < kWmfHeaderSize || stated > size)
        return std::nullopt;
    Converter converter(ByteView(wmf, size), extentX, extentY);
    return converter.run(window, uint32_t(stated));
}

}  // namespace host
