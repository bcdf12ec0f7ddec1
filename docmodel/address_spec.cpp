/*
 * Stores address settings as a 92-byte little-endian block and turns them into field positions.
 * Two flags come first, then nine show flags from offset 8, nine line breaks from 44, two spare
 * values from 80 and the postnet flag at 88. Writer and reader must keep the same offsets.
 */
#include "docmodel/address_spec.h"

#include "platform/little_endian.h"

#include <algorithm>

const char kAddressZipPlaceholder[] = "12345678999";

void WriteAddressSpec(const AddressSpec& spec, uint8_t* out) {
    PutLE32(out, uint32_t(spec.keepHiddenWidths));
    PutLE32(out + 4, uint32_t(spec.breaksOnlyOnFilledFields));
    for (int32_t i = 0; i < kAddressFields; ++i) {
        PutLE32(out + 8 + 4 * i, uint32_t(spec.show[size_t(i)]));
        PutLE32(out + 44 + 4 * i, uint32_t(spec.lineBreak[size_t(i)]));
    }
    // Carried through unchanged, so reading and writing a block preserves them.
    PutLE32(out + 80, uint32_t(spec.unused[0]));
    PutLE32(out + 84, uint32_t(spec.unused[1]));
    PutLE32(out + 88, uint32_t(spec.postnet));
}

AddressSpec ReadAddressSpec(const uint8_t* in) {
    AddressSpec spec;
    spec.keepHiddenWidths = int32_t(GetLE32(in));
    spec.breaksOnlyOnFilledFields = int32_t(GetLE32(in + 4));
    for (int32_t i = 0; i < kAddressFields; ++i) {
        spec.show[size_t(i)] = int32_t(GetLE32(in + 8 + 4 * i));
        spec.lineBreak[size_t(i)] = int32_t(GetLE32(in + 44 + 4 * i));
    }
    spec.unused[0] = int32_t(GetLE32(in + 80));
    spec.unused[1] = int32_t(GetLE32(in + 84));
    spec.postnet = int32_t(GetLE32(in + 88));
    return spec;
}

AddressWalk WalkAddress(const AddressSpec& spec, const std::array<std::string, kAddressFields>& texts,
                        const std::array<int32_t, kAddressFields>& widths) {
    AddressWalk walk;
    const bool filledOnly = spec.breaksOnlyOnFilledFields != 0;
    int32_t x = 0;
    int32_t line = 0;
    bool started = false;
    for (int32_t i = 0; i < kAddressFields; ++i) {
        const bool breaks = spec.lineBreak[size_t(i)] != 0;
        const int32_t width = widths[size_t(i)];
        if (spec.show[size_t(i)]) {
            // The skipped field's break is dropped with it.
            if (filledOnly && texts[size_t(i)].empty())
                continue;
            if (!breaks && (started || filledOnly)) {
                // continues the line
            } else if (started) {
                x = 0;
                ++line;
            } else {
                x = 0;
            }
            started = true;
            walk.shown.push_back(AddressPlacement{i, x, line});
            x += width;
        } else {
            // Unless breaks are limited to filled fields, a hidden field still ends the line.
            if (!filledOnly && breaks && started) {
                x = 0;
                ++line;
            }
            if (!filledOnly)
                started = true;
            // Zero moves the next field right by the hidden width; nonzero leaves no gap.
            if (spec.keepHiddenWidths == 0)
                x += width;
        }
        walk.widest = std::max(walk.widest, x);
    }
    walk.lines = started ? line + 1 : 0;
    return walk;
}

// ZIP, ZIP+4, and ZIP+4 with delivery point.
bool IsPostnetLength(size_t length) { return length == 5 || length == 9 || length == 11; }
