/*
 * Checks the conversion between Unicode text and Windows-1252 bytes, the case rules for those
 * bytes, and the test for well-formed UTF-8. Characters the code page lacks are followed through
 * the closest-letter fallback, down to the question mark used when there is none.
 */
#include "host/cp1252.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Cp1252, EveryByteRoundTrips) {
    // Zero is left out. The range takes in 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which the code page
    // leaves unassigned; they too must survive both ways.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, char(b));
        EXPECT_EQ(host::ToCp1252(host::FromCp1252(one)), one) << b;
    }
}

TEST(Cp1252, HighRangeAndUnmappable) {
    EXPECT_EQ(host::FromCp1252("\x80\x93\x94\xfc"), QString::fromUtf8("€“”ü"));
    // The expected text is split in two because a hex escape takes every hex digit after it, and
    // 'b' is one.
    EXPECT_EQ(host::ToCp1252(QString::fromUtf8("a€b✓")),
              "a\x80"
              "b?");
    // Four bytes hold three characters and the terminator, so "abcdef" is cut to "abc".
    char buf[4];
    host::ToCp1252(QStringLiteral("abcdef"), buf, sizeof buf);
    EXPECT_STREQ(buf, "abc");
}

TEST(Cp1252, LettersTheCodePageLacksBecomeTheirClosestLetter) {
    struct Case {
        const char* what;
        const char* in;  // UTF-8
        const char* out;
        std::vector<size_t> replacedAt;
    };
    // Positions count characters, not UTF-8 bytes: the second stroked l of the first name is at 9
    // although a two-byte letter comes before it. A letter the code page holds, such as the \xf3
    // in the second case, is not listed.
    const Case cases[] = {
        {"Polish name", "\xc5\x81ukasz Wa\xc5\x82\xc4\x99sa", "Lukasz Walesa", {0, 9, 10}},
        {"acute, dot and stroke", "Gda\xc5\x84sk \xc5\xbb\xc3\xb3\xc5\x82w", "Gdansk Z\xf3lw", {3, 7, 9}},
        {"letters the code page holds stay",
         "M\xc3\xbcller \xc5\xa0koda \xe2\x82\xac",
         "M\xfcller \x8akoda \x80",
         {}},
        {"a decomposed accent joins its letter", "e\xcc\x81t\xc3\xa9", "\xe9t\xe9", {}},
        {"a decomposed accent the code page lacks", "n\xcc\x8c", "n", {0}},
        {"no closest letter", "\xce\xa9\xe2\x9c\x93\xd0\x96", "???", {0, 1, 2}},
        {"stroked letters without a decomposition", "\xc4\x90\xc4\xa7\xc4\xb1", "Dhi", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<size_t> replaced;
        EXPECT_EQ(host::ToCp1252(QString::fromUtf8(c.in), &replaced), c.out);
        EXPECT_EQ(replaced, c.replacedAt);
        // The list is optional, and leaving it out must not change the text.
        EXPECT_EQ(host::ToCp1252(QString::fromUtf8(c.in)), c.out);
    }
    EXPECT_EQ(host::ClosestCp1252(0x0141), 'L');
    EXPECT_EQ(host::ClosestCp1252(0xE9), 0xE9);
    EXPECT_EQ(host::ClosestCp1252(0x03A9), -1);
    EXPECT_EQ(host::ClosestCp1252(0x0301), -1);  // a mark alone
}

TEST(Cp1252, CaseTables) {
    struct Case {
        uint8_t upper, lower;
    } cases[] = {{'A', 'a'}, {'Z', 'z'}, {0xC0, 0xE0}, {0xDE, 0xFE}, {0x8A, 0x9A}, {0x9F, 0xFF}};
    // The distance between the cases is not fixed: 0xC0 and 0xE0 are 0x20 apart, 0x8A and 0x9A
    // only 0x10, and 0x9F pairs with 0xFF.
    for (auto c : cases) {
        EXPECT_EQ(host::ToLower1252(c.upper), c.lower);
        EXPECT_EQ(host::ToUpper1252(c.lower), c.upper);
    }
    EXPECT_EQ(host::ToLower1252(0xD7), 0xD7);  // multiplication sign
    EXPECT_EQ(host::ToUpper1252(0xDF), 0xDF);  // sharp s has no capital here
    EXPECT_EQ(host::CompareNoCase1252("M\xdcller", "m\xfcller"), 0);
    EXPECT_LT(host::CompareNoCase1252("abc", "ABD"), 0);
    EXPECT_GT(host::CompareNoCase1252("abcd", "ABC"), 0);
}

TEST(Cp1252, Utf8Validity) {
    EXPECT_TRUE(host::IsValidUtf8("plain"));
    EXPECT_TRUE(host::IsValidUtf8("\xc3\xbc"));
    EXPECT_FALSE(
        host::IsValidUtf8("\xfc"
                          "ber"));
}

}  // namespace

namespace {
TEST(Cp1252, Utf8Malformed) {
    // In order: a two-byte and a three-byte sequence cut short, an overlong slash, a surrogate, a
    // value above U+10FFFF, and a continuation byte with no lead.
    const char* bad[] = {"\xc3", "\xe2\x82", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"};
    for (const char* b : bad)
        EXPECT_FALSE(host::IsValidUtf8(b)) << b;
    EXPECT_TRUE(host::IsValidUtf8("\xe2\x82\xac\xf0\x9f\x98\x80"));
}
}  // namespace
