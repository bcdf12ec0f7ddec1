#pragma once
// The print settings section of a label document (48 bytes, little-endian).
// Printing reads the tile overlap and the tile flag; every other word is
// kept as it was read, so a document saved again carries it unchanged.
#include <array>
#include <cstdint>

constexpr int32_t kPrintSettingsBytes = 48;

struct PrintSettings {
    int16_t word0 = 0;
    std::array<int16_t, 4> words2{};
    std::array<uint8_t, 2> reserved10{};
    int16_t word12 = 2;
    std::array<uint8_t, 2> reserved14{};
    double tileOverlap = 25.0;  // points
    int16_t tileFlag = 1;       // labels larger than the paper print in tiles
    std::array<uint8_t, 22> reserved26{};

    void Encode(uint8_t* out) const;
    static PrintSettings Decode(const uint8_t* in);
};
