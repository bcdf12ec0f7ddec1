#pragma once
// Hyphenation points by Liang's method over the published US-English
// patterns. A word's break values hold, at position p (1 <= p < length),
// the value of the gap between its letters p - 1 and p; an odd value
// allows a break there.
#include <array>
#include <cstdint>

// Room for the break values of any word: its positions and one more.
constexpr int32_t kHyphenValueCount = 256;
// Words outside these lengths get no breaks.
constexpr int32_t kHyphenMinWord = 3;
constexpr int32_t kHyphenMaxWord = 252;
// A break leaves at least this many letters on each side.
constexpr int32_t kHyphenMinBefore = 2;
constexpr int32_t kHyphenMinAfter = 3;

// Windows-1252 letters, as the system's character classes have them.
bool IsLetter1252(uint8_t ch);

// Compares a key of keyLength characters with a zero-terminated pattern,
// ignoring every character that is neither a letter nor '.': 0 when equal,
// the difference of the first differing characters, 1 when the pattern
// ends first, -1 when the key ends first.
int32_t ComparePatternLetters(const char* key, int32_t keyLength, const char* pattern);
// The pattern whose letters are the substring (2-8 characters), or none.
const char* FindHyphenPattern(const char* substring, int32_t length);
// Entry k is the digit before letter k of the substring's pattern (entry
// length: after its last letter); all 0 without a pattern.
std::array<uint8_t, 16> PatternValues(const char* substring, int32_t length);
// Fills kHyphenValueCount break values for a zero-terminated word as the
// patterns give them, before the minimum fragments are applied.
void PatternBreaks(const char* word, uint8_t* values);
// The pattern breaks that leave kHyphenMinBefore letters before and
// kHyphenMinAfter after them.
void HyphenateWord(const char* word, uint8_t* values);
