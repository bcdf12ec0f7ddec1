#include "platform/strings.h"

#include "platform/mem_handle.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

void PStrCopy(unsigned char* destination, const unsigned char* source) {
    std::memmove(destination, source, size_t(source[0]) + 1);
}

void PStrFromCStr(unsigned char* destination, const char* source) {
    size_t n = strnlen(source, kPStrMaxLength);
    std::memmove(destination + 1, source, n);
    destination[0] = static_cast<unsigned char>(n);
}

unsigned char* CStrToPStr(const char* source, unsigned char* destination) {
    PStrFromCStr(destination, source);
    return destination;
}

unsigned char* CStrToPStrInPlace(char* buffer) {
    auto* p = reinterpret_cast<unsigned char*>(buffer);
    PStrFromCStr(p, buffer);
    return p;
}

char* PStrToCStr(const unsigned char* source, char* destination) {
    size_t n = source[0];
    std::memmove(destination, source + 1, n);
    destination[n] = '\0';
    return destination;
}

char* PStrToCStrInPlace(unsigned char* buffer) { return PStrToCStr(buffer, reinterpret_cast<char*>(buffer)); }

namespace {

void AppendBytes(unsigned char* destination, const void* source, size_t count) {
    size_t room = kPStrMaxLength - destination[0];
    if (count > room)
        count = room;
    std::memmove(destination + 1 + destination[0], source, count);
    destination[0] = static_cast<unsigned char>(destination[0] + count);
}

}  // namespace

void PStrAppend(unsigned char* destination, const unsigned char* source) {
    AppendBytes(destination, source + 1, source[0]);
}

void PStrAppendCStr(unsigned char* destination, const char* source) {
    AppendBytes(destination, source, strnlen(source, kPStrMaxLength));
}

void PStrFromLong(int32_t value, unsigned char* destination) {
    char text[12];
    PStrFromCStr(destination, LongToText(value, text));
}

bool PStrEqual(const unsigned char* a, const unsigned char* b) {
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

int16_t PStrCompare(const unsigned char* a, const unsigned char* b) {
    size_t n = a[0] < b[0] ? a[0] : b[0];
    int c = std::memcmp(a + 1, b + 1, n);
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a[0] == b[0])
        return 0;
    return a[0] < b[0] ? -1 : 1;
}

void StrCopyBounded(char* destination, const char* source, size_t size) {
    if (size == 0)
        return;
    size_t n = strnlen(source, size - 1);
    std::memmove(destination, source, n);
    destination[n] = '\0';
}

void StrAppendBounded(char* destination, const char* source, size_t size) {
    if (size == 0)
        return;
    size_t used = strnlen(destination, size);
    if (used >= size) {
        destination[size - 1] = '\0';
        return;
    }
    size_t n = strnlen(source, size - 1 - used);
    std::memmove(destination + used, source, n);
    destination[used + n] = '\0';
}

int32_t StrLengthSafe(const char* text) { return text ? int32_t(std::strlen(text)) : 0; }

int32_t TrimTrailingSpaces(char* text) {
    auto last = int32_t(std::strlen(text)) - 1;
    while (last >= 0 && text[last] == ' ')
        text[last--] = '\0';
    return last;
}

void TrimLeadingSpaces(char* text) {
    size_t skip = 0;
    while (text[skip] == ' ')
        ++skip;
    if (skip > 0)
        std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

int16_t CompareStrings(const char* a, const char* b, int16_t mode) {
    if (!a || !b)
        return 0;
    for (;; ++a, ++b) {
        auto ca = static_cast<signed char>(*a);
        auto cb = static_cast<signed char>(*b);
        if (ca == 0 && cb == 0)
            return 0;
        if (ca == 0)
            return mode == 2 ? 0 : -1;
        if (cb == 0)
            return mode == 1 ? 0 : 1;
        if (ca != cb)
            return ca > cb ? 1 : -1;
    }
}

char* ReplaceAll(const char* text, const char* pattern, const char* replacement) {
    if (!text || !pattern || !replacement || !*pattern)
        return nullptr;
    size_t patternLength = std::strlen(pattern);
    size_t replacementLength = std::strlen(replacement);
    size_t textLength = std::strlen(text);
    size_t count = 0;
    for (const char* p = text; *p;) {
        if (CompareStrings(p, pattern, 1) == 0) {
            ++count;
            p += patternLength;
        } else {
            ++p;
        }
    }
    size_t size = textLength - count * patternLength + count * replacementLength + 1;
    if (size > UINT32_MAX)
        return nullptr;
    auto* out = static_cast<char*>(MemAllocZeroed(uint32_t(size)));
    if (!out)
        return nullptr;
    char* w = out;
    for (const char* p = text; *p;) {
        if (CompareStrings(p, pattern, 1) == 0) {
            std::memcpy(w, replacement, replacementLength);
            w += replacementLength;
            p += patternLength;
        } else {
            *w++ = *p++;
        }
    }
    return out;
}

char* LongToText(int32_t value, char* buffer) {
    *std::to_chars(buffer, buffer + 11, value).ptr = '\0';
    return buffer;
}

int32_t ParseLong(const char* text, int32_t* result) {
    int32_t value = 0;
    if (text) {
        long long v = std::strtoll(text, nullptr, 10);
        if (v > INT32_MAX)
            v = INT32_MAX;
        else if (v < INT32_MIN)
            v = INT32_MIN;
        value = int32_t(v);
    }
    if (result)
        *result = value;
    return value;
}

void RealToText(double value, char* buffer, int16_t decimals) {
    char* w = buffer;
    if (std::isnan(value)) {
        std::strcpy(buffer, "0");
        return;
    }
    if (value < 0) {
        *w++ = '-';
        value = -value;
    }
    constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63
    if (value >= kInt64Limit) {
        std::strcpy(w, "9223372036854775807");
        return;
    }
    if (decimals < 0)
        decimals = 0;
    if (decimals > 7)
        decimals = 7;
    // The value is first written correctly rounded to the 15 significant
    // digits a double holds, then cut: cutting the binary value itself turns
    // 2.3 (stored as 2.29999...) into 2.2.
    auto whole = static_cast<int64_t>(value);
    int integerDigits = 0;
    for (int64_t i = whole; i > 0; i /= 10)
        ++integerDigits;
    int precision = 15 - integerDigits;
    if (precision < decimals)
        precision = decimals;
    char text[48];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, precision).ptr;
    char* point = static_cast<char*>(std::memchr(text, '.', size_t(end - text)));
    char* cut = point ? point + 1 + decimals : end;
    if (cut > end)
        cut = end;
    while (point && cut > point + 1 && cut[-1] == '0')
        --cut;
    if (point && cut == point + 1)
        cut = point;
    std::memcpy(w, text, size_t(cut - text));
    w[cut - text] = '\0';
}
