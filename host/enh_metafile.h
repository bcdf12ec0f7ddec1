#pragma once
// An enhanced metafile held as its bits: the header and a chain of records,
// each a type, a size and its parameters. A metafile object exists only for
// bits whose header and record sizes all agree with the bytes present, so
// the player can walk the records without further checks of the chain.
#include "host/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace host {

struct EmfHeader {
    Rect bounds;         // device units of the reference device, inclusive
    Rect frame;          // 0.01 mm, inclusive
    uint32_t bytes = 0;  // the whole metafile
    uint32_t records = 0;
    uint16_t handles = 0;  // object table size, entry 0 included
    Size device;           // reference device in pixels
    Size millimeters;      // and in millimetres
    Size micrometers;      // and in micrometres (0 when the header is short)
};

class EnhMetafile {
public:
    // The metafile of the bits, or null when they are not a valid enhanced
    // metafile. Bytes after the size the header states are ignored.
    static std::unique_ptr<EnhMetafile> fromBits(const uint8_t* data, size_t size);

    const std::vector<uint8_t>& bits() const { return bits_; }
    const EmfHeader& header() const { return header_; }
    // Reference-device pixels per 0.01 mm, horizontally and vertically.
    double pixelsPerHundredthMmX() const;
    double pixelsPerHundredthMmY() const;

private:
    EnhMetafile() = default;
    std::vector<uint8_t> bits_;
    EmfHeader header_;
};

}  // namespace host
