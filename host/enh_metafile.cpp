#include "host/enh_metafile.h"

#include "host/metafile_records.h"

namespace host {

namespace {

Rect ReadRect(const ByteView& v, size_t at) {
    return Rect{v.i32(at), v.i32(at + 4), v.i32(at + 8), v.i32(at + 12)};
}

}  // namespace

std::unique_ptr<EnhMetafile> EnhMetafile::fromBits(const uint8_t* data, size_t size) {
    ByteView all(data, size);
    if (!all.has(0, kEmfHeaderMinSize) || all.u32(0) != emr::Header || all.u32(40) != kEmfSignature)
        return nullptr;
    const uint32_t headerSize = all.u32(4);
    const uint32_t total = all.u32(48);
    if (headerSize < kEmfHeaderMinSize || headerSize % 4 != 0 || total < headerSize || total > size)
        return nullptr;
    // Every record must lie inside the metafile; the chain ends with the
    // end-of-file record or exactly at the stated size.
    uint64_t offset = 0;
    uint32_t count = 0;
    bool ended = false;
    while (offset < total) {
        if (!all.has(offset, 8) || offset + 8 > total)
            return nullptr;
        const uint32_t type = all.u32(offset);
        const uint32_t recordSize = all.u32(offset + 4);
        if (recordSize < 8 || recordSize % 4 != 0 || recordSize > total - offset)
            return nullptr;
        if (count > 0 && type == emr::Header)
            return nullptr;
        offset += recordSize;
        ++count;
        if (type == emr::Eof) {
            ended = true;
            break;
        }
    }
    if (!ended && offset != total)
        return nullptr;
    auto metafile = std::unique_ptr<EnhMetafile>(new EnhMetafile);
    metafile->bits_.assign(data, data + total);
    EmfHeader& h = metafile->header_;
    h.bounds = ReadRect(all, 8);
    h.frame = ReadRect(all, 24);
    h.bytes = total;
    h.records = count;
    h.handles = all.u16(52);
    h.device = Size{all.i32(72), all.i32(76)};
    h.millimeters = Size{all.i32(80), all.i32(84)};
    if (headerSize >= 108)
        h.micrometers = Size{all.i32(100), all.i32(104)};
    return metafile;
}

double EnhMetafile::pixelsPerHundredthMmX() const {
    if (header_.device.cx <= 0)
        return 0;
    if (header_.micrometers.cx > 0)
        return double(header_.device.cx) / (header_.micrometers.cx / 10.0);
    return header_.millimeters.cx > 0 ? double(header_.device.cx) / (header_.millimeters.cx * 100.0) : 0;
}

double EnhMetafile::pixelsPerHundredthMmY() const {
    if (header_.device.cy <= 0)
        return 0;
    if (header_.micrometers.cy > 0)
        return double(header_.device.cy) / (header_.micrometers.cy / 10.0);
    return header_.millimeters.cy > 0 ? double(header_.device.cy) / (header_.millimeters.cy * 100.0) : 0;
}

}  // namespace host
