#include "text/hyphenation.h"

#include "host/cp1252.h"
#include "platform/text_routines.h"
#include "text/hyphen_patterns.h"

#include <QChar>
#include <algorithm>
#include <cstring>

namespace {

struct LetterTable {
    std::array<bool, 256> letter{};
    LetterTable() {
        for (int32_t ch = 0; ch < 256; ++ch)
            letter[size_t(ch)] = QChar(host::Cp1252ToUnicode(uint8_t(ch))).isLetter();
    }
};

const LetterTable& Letters() {
    static const LetterTable table;
    return table;
}

bool Counts(uint8_t ch) { return ch == '.' || Letters().letter[ch]; }

// '.' 0, 'a'-'z' 1-26; -1 for anything else.
int32_t KeyCode(uint8_t ch) {
    if (ch == '.')
        return 0;
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 1;
    return -1;
}

}  // namespace

bool IsLetter1252(uint8_t ch) { return Letters().letter[ch]; }

int32_t ComparePatternLetters(const char* key, int32_t keyLength, const char* pattern) {
    int32_t k = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(pattern);
    const auto* text = reinterpret_cast<const uint8_t*>(key);
    for (;;) {
        while (k < keyLength && !Counts(text[k]))
            ++k;
        while (*p && !Counts(*p))
            ++p;
        const bool keyEnded = k >= keyLength;
        const bool patternEnded = *p == 0;
        if (keyEnded && patternEnded)
            return 0;
        if (patternEnded)
            return 1;
        if (keyEnded)
            return -1;
        if (text[k] != *p)
            return int32_t(text[k]) - int32_t(*p);
        ++k;
        ++p;
    }
}

const char* FindHyphenPattern(const char* substring, int32_t length) {
    if (length < 2 || length > 8)
        return nullptr;
    const int32_t c1 = KeyCode(uint8_t(substring[0]));
    const int32_t c2 = KeyCode(uint8_t(substring[1]));
    if (c1 < 0 || c2 < 0)
        return nullptr;
    const int32_t key = ((length - 2) * 27 + c1) * 27 + c2;
    if (key < 0 || key >= kHyphenIndexSize)
        return nullptr;
    const HyphenIndexEntry& group = kHyphenIndex[key];
    const int32_t n = group.count;
    auto matches = [&](int32_t i) {
        return ComparePatternLetters(substring, length, kHyphenPatterns[group.first + i]) == 0;
    };
    switch (n) {
    case 0: return nullptr;
    case 1: return matches(0) ? kHyphenPatterns[group.first] : nullptr;
    case 2:
        if (matches(0))
            return kHyphenPatterns[group.first];
        return matches(1) ? kHyphenPatterns[group.first + 1] : nullptr;
    case 3: {
        const int32_t order = ComparePatternLetters(substring, length, kHyphenPatterns[group.first + 1]);
        if (order == 0)
            return kHyphenPatterns[group.first + 1];
        const int32_t other = order > 0 ? 2 : 0;
        return matches(other) ? kHyphenPatterns[group.first + other] : nullptr;
    }
    default:
        for (int32_t i = 0; i < n; ++i)
            if (matches(i))
                return kHyphenPatterns[group.first + i];
        return nullptr;
    }
}

std::array<uint8_t, 16> PatternValues(const char* substring, int32_t length) {
    std::array<uint8_t, 16> digits{};
    const char* pattern = FindHyphenPattern(substring, length);
    if (!pattern)
        return digits;
    size_t k = 0;
    for (const char* p = pattern; *p && k < digits.size(); ++p) {
        if (*p >= '0' && *p <= '9')
            digits[k] = uint8_t(*p - '0');
        else
            ++k;
    }
    return digits;
}

void PatternBreaks(const char* word, uint8_t* values) {
    std::memset(values, 0, kHyphenValueCount);
    const auto n = int32_t(strnlen(word, kHyphenValueCount));
    if (n < kHyphenMinWord || n > kHyphenMaxWord)
        return;
    char text[kHyphenValueCount + 2];
    text[0] = '.';
    std::memcpy(text + 1, word, size_t(n));
    text[n + 1] = '.';
    LowerCaseText(text, n + 2);
    for (int32_t i = 0; i <= n; ++i)
        for (int32_t j = 2; j <= 8 && i + j <= n + 2; ++j) {
            const std::array<uint8_t, 16> digits = PatternValues(text + i, j);
            for (int32_t k = i == 0 ? 1 : 0; k <= j; ++k)
                values[i + k - 1] = std::max(values[i + k - 1], digits[size_t(k)]);
        }
    for (int32_t p = 0; p <= n + 1; ++p)
        if (values[p] % 2 == 0)
            values[p] = 0;
    if (word[n - 1] == word[n - 2])
        values[n - 1] = 0;
    if (n >= 8 && std::strncmp(word, "anti", 4) == 0) {
        values[1] = values[2] = values[3] = 0;
        values[4] = 1;
    }
}

void HyphenateWord(const char* word, uint8_t* values) {
    PatternBreaks(word, values);
    const auto n = int32_t(strnlen(word, kHyphenValueCount));
    // The published patterns are meant to leave two letters before a break
    // and three after it; without the limits they break "label-s".
    for (int32_t p = 0; p <= n + 1 && p < kHyphenValueCount; ++p)
        if (p < kHyphenMinBefore || p > n - kHyphenMinAfter)
            values[p] = 0;
}
