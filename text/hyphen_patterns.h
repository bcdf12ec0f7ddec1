#pragma once
// The published US-English hyphenation patterns as constant data, made at
// build time from resources/hyphen-patterns-en-us.txt. Patterns are in the
// usual notation (letters and '.', with the digits between them), ordered
// by their number of letters and dots, then by their first two of them,
// then ascending. The index groups them: entry ((length - 2) x 27 + c1)
// x 27 + c2, with '.' coded 0 and 'a'-'z' 1-26, gives the first pattern
// and the size of the group whose letters have that length and start.
#include <cstdint>

struct HyphenIndexEntry {
    int16_t first;
    int8_t count;
    uint8_t spare;
};

constexpr int32_t kHyphenPatternCount = 4447;
constexpr int32_t kHyphenIndexSize = 5102;

extern const char* const kHyphenPatterns[kHyphenPatternCount];
extern const HyphenIndexEntry kHyphenIndex[kHyphenIndexSize];
