#pragma once
// Length-prefixed strings (byte 0 the length, at most 255 characters, no
// terminator), bounded C-string helpers and number text. All text is
// Windows-1252 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

using PString = unsigned char[256];

constexpr int kPStrMaxLength = 255;

void PStrCopy(unsigned char* destination, const unsigned char* source);
void PStrFromCStr(unsigned char* destination, const char* source);
unsigned char* CStrToPStr(const char* source, unsigned char* destination);
unsigned char* CStrToPStrInPlace(char* buffer);
char* PStrToCStr(const unsigned char* source, char* destination);
char* PStrToCStrInPlace(unsigned char* buffer);
void PStrAppend(unsigned char* destination, const unsigned char* source);
void PStrAppendCStr(unsigned char* destination, const char* source);
void PStrFromLong(int32_t value, unsigned char* destination);
bool PStrEqual(const unsigned char* a, const unsigned char* b);
// -1, 0 or 1 by unsigned bytes; on a common prefix the shorter is smaller.
int16_t PStrCompare(const unsigned char* a, const unsigned char* b);

// size counts the terminator; a size of 0 writes nothing.
void StrCopyBounded(char* destination, const char* source, size_t size);
void StrAppendBounded(char* destination, const char* source, size_t size);
// Text into a fixed field, cut to fit on purpose: always terminated, and
// the rest of the field cleared, so a record's bytes do not depend on what
// the field held before. Null text empties the field; text without a
// terminator within the field is cut too.
template <size_t N>
void CopyToField(char (&field)[N], std::string_view text) {
    static_assert(N > 0);
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    if (length > 0)
        std::memcpy(field, text.data(), length);
    std::memset(field + length, 0, N - length);
}
template <size_t N>
void CopyToField(char (&field)[N], const char* text) {
    CopyToField(field, text ? std::string_view(text, strnlen(text, N - 1)) : std::string_view());
}
int32_t StrLengthSafe(const char* text);
// The index of the last remaining character, -1 when nothing remains.
int32_t TrimTrailingSpaces(char* text);
void TrimLeadingSpaces(char* text);
// Signed-byte order. When one string ends first: mode 0 orders the shorter
// first, mode 1 takes b as a prefix of a to match, mode 2 takes a as a
// prefix of b to match.
int16_t CompareStrings(const char* a, const char* b, int16_t mode);
// A new block (free with MemRelease), or null.
char* ReplaceAll(const char* text, const char* pattern, const char* replacement);

char* LongToText(int32_t value, char* buffer);
// Reads like the C library's long parser on a 32-bit long (saturating).
int32_t ParseLong(const char* text, int32_t* result);
// The value with at most `decimals` (0-7) decimals, cut rather than rounded,
// no trailing zeros; the buffer needs 29 bytes.
void RealToText(double value, char* buffer, int16_t decimals);
