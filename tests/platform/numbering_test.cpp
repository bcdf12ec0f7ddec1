/*
 * Runs the number-to-text conversions over tables of inputs and expected text: spreadsheet-style
 * letters, Roman numerals, digit filtering, and bits written as 0 and 1. The results land in
 * buffers the test supplies. Letters and Roman numerals come back with a length byte in front and
 * go through P to be compared; the other text is zero-terminated. The last test feeds the bit text
 * back in, tying both directions together.
 */
#include "platform/numbering.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Byte 0 holds the length and the text starts at byte 1, so no terminator is needed.
std::string P(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

TEST(NumberingTest, NumberToLetters) {
    struct Case {
        int16_t value;
        const char* expected;
    };
    // There is no zero digit: 26 is Z and 27 rolls over to AA. 702 = 26 * 26 + 26 is ZZ, so 703
    // needs a third letter. The magnitude of -32768 does not fit in int16_t.
    const Case cases[] = {
        {0, "0"},     {1, "A"},       {26, "Z"},       {27, "AA"},      {28, "AB"},
        {52, "AZ"},   {53, "BA"},     {702, "ZZ"},     {703, "AAA"},    {-3, "-C"},
        {-28, "-AB"}, {18278, "ZZZ"}, {18279, "AAAA"}, {32767, "AVLG"}, {-32768, "-AVLH"},
    };
    for (const Case& c : cases) {
        unsigned char out[256];
        NumberToLetters(c.value, out);
        EXPECT_EQ(P(out), c.expected) << c.value;
    }
}

TEST(NumberingTest, NumberToRoman) {
    struct Case {
        int16_t value;
        const char* expected;
    };
    // Thousands wrap at 5000: 12000 leaves 2000, MM, and 5000 leaves nothing. Only a true 0 prints
    // "0".
    const Case cases[] = {
        {0, "0"},
        {1, "I"},
        {4, "IV"},
        {9, "IX"},
        {14, "XIV"},
        {40, "XL"},
        {90, "XC"},
        {400, "CD"},
        {900, "CM"},
        {1999, "MCMXCIX"},
        {3888, "MMMDCCCLXXXVIII"},
        {4000, "MMMM"},
        {5000, ""},
        {5001, "I"},
        {12000, "MM"},
        {-14, "-XIV"},
        {-5000, "-"},
    };
    for (const Case& c : cases) {
        unsigned char out[256];
        NumberToRoman(c.value, out);
        EXPECT_EQ(P(out), c.expected) << c.value;
    }
}

TEST(NumberingTest, KeepDigits) {
    struct Case {
        const char* source;
        int16_t maxDigits;
        const char* expected;
    };
    const Case cases[] = {
        {"(555) 123-4567", -1, "5551234567"},
        {"(555) 123-4567", 5, "55512"},
        {"(555) 123-4567", 0, ""},
        {"no digits", -1, ""},
        {"12", 5, "12"},
    };
    for (const Case& c : cases) {
        char out[256];
        KeepDigits(c.source, out, c.maxDigits);
        EXPECT_STREQ(out, c.expected) << c.source << " " << c.maxDigits;
    }
    // With -1 for no limit, the output still stops at 255 digits.
    std::string many(300, '7');
    char out[300];
    KeepDigits(many.c_str(), out, -1);
    EXPECT_EQ(std::string(out), std::string(255, '7'));
}

TEST(NumberingTest, BitsToText) {
    char buf[40];
    BitsToText(5, 4, 1, buf);
    EXPECT_STREQ(buf, "1010");
    BitsToText(5, 4, 0, buf);
    EXPECT_STREQ(buf, "0101");
    BitsToText(0x2001, 14, 1, buf);
    EXPECT_STREQ(buf, "10000000000001");
    BitsToText(0, 0, 1, buf);
    EXPECT_STREQ(buf, "");
    BitsToText(0x80000000u, 32, 0, buf);
    EXPECT_EQ(std::string(buf), "1" + std::string(31, '0'));
}

TEST(NumberingTest, TextToBits) {
    struct Case {
        const char* text;
        int16_t count;
        uint8_t lowestFirst;
        uint32_t value;
        int32_t read;
    };
    // Highest first, the first character is bit 13 of 14, so "101" sets bits 13 and 11. The x
    // counts as read but sets no bit.
    const Case cases[] = {
        {"101", 14, 1, 5, 3}, {"101", 14, 0, (1u << 13) | (1u << 11), 3},
        {"1x1", 3, 1, 5, 3},  {"11111", 2, 1, 3, 2},
        {"", 14, 1, 0, 0},    {"10000000000001", 14, 1, 0x2001, 14},
    };
    for (const Case& c : cases) {
        // Starting with every bit set shows that unread bits are cleared.
        uint32_t value = 0xFFFFFFFF;
        EXPECT_EQ(TextToBits(c.text, c.count, c.lowestFirst, &value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumberingTest, BitTextRoundTrip) {
    for (uint32_t v : {0u, 1u, 0x2AAAu, 0x3FFFu, 0x1555u}) {
        for (uint8_t lowest : {uint8_t(0), uint8_t(1)}) {
            char text[16];
            BitsToText(v, 14, lowest, text);
            uint32_t back = 0;
            TextToBits(text, 14, lowest, &back);
            EXPECT_EQ(back, v);
        }
    }
}

}  // namespace
