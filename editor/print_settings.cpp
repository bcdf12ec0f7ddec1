/*
 * Converts the print settings between the struct and their fixed byte layout. Encode and Decode
 * use the same offsets and must change together; the caller supplies a buffer of at least
 * kPrintSettingsBytes.
 */
#include "editor/print_settings.h"

#include "platform/little_endian.h"

#include <bit>
#include <cstring>

void PrintSettings::Encode(uint8_t* out) const {
    PutLE16(out, uint16_t(word0));
    for (size_t i = 0; i < words2.size(); ++i)
        PutLE16(out + 2 + 2 * i, uint16_t(words2[i]));
    std::memcpy(out + 10, reserved10.data(), reserved10.size());
    PutLE16(out + 12, uint16_t(word12));
    std::memcpy(out + 14, reserved14.data(), reserved14.size());
    // The double is stored by its bit pattern, low half first: 25.0 is 0x4039000000000000, so
    // offset 16 gets 0 and offset 20 gets 0x40390000.
    const auto overlap = std::bit_cast<uint64_t>(tileOverlap);
    PutLE32(out + 16, uint32_t(overlap));
    PutLE32(out + 20, uint32_t(overlap >> 32));
    PutLE16(out + 24, uint16_t(tileFlag));
    std::memcpy(out + 26, reserved26.data(), reserved26.size());
}

PrintSettings PrintSettings::Decode(const uint8_t* in) {
    PrintSettings s;
    s.word0 = int16_t(GetLE16(in));
    for (size_t i = 0; i < s.words2.size(); ++i)
        s.words2[i] = int16_t(GetLE16(in + 2 + 2 * i));
    std::memcpy(s.reserved10.data(), in + 10, s.reserved10.size());
    s.word12 = int16_t(GetLE16(in + 12));
    std::memcpy(s.reserved14.data(), in + 14, s.reserved14.size());
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    s.tileOverlap = std::bit_cast<double>(uint64_t(GetLE32(in + 16)) | (uint64_t(GetLE32(in + 20)) << 32));
    s.tileFlag = int16_t(GetLE16(in + 24));
    std::memcpy(s.reserved26.data(), in + 26, s.reserved26.size());
    return s;
}
