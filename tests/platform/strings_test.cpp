#include "platform/strings.h"

#include "platform/mem_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace {

std::string P(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

void SetP(unsigned char* p, const std::string& s) {
    p[0] = static_cast<unsigned char>(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

TEST(PStringTest, FromCStrCutsAt255) {
    PString p;
    std::string longText(300, 'x');
    PStrFromCStr(p, longText.c_str());
    EXPECT_EQ(p[0], 255);
    PString q;
    EXPECT_EQ(CStrToPStr("hello", q), q);
    EXPECT_EQ(P(q), "hello");
    char c[256];
    EXPECT_STREQ(PStrToCStr(q, c), "hello");
}

TEST(PStringTest, InPlaceConversions) {
    char buffer[256] = "abc";
    unsigned char* p = CStrToPStrInPlace(buffer);
    EXPECT_EQ(P(p), "abc");
    EXPECT_STREQ(PStrToCStrInPlace(p), "abc");
}

TEST(PStringTest, AppendStopsAt255) {
    PString a;
    SetP(a, std::string(250, 'a'));
    PString b;
    SetP(b, "0123456789");
    PStrAppend(a, b);
    std::string expected(250, 'a');
    expected.append("01234");
    EXPECT_EQ(P(a), expected);
    PString c;
    SetP(c, "ab");
    PStrAppendCStr(c, "cd");
    EXPECT_EQ(P(c), "abcd");
    PStrCopy(a, c);
    EXPECT_EQ(P(a), "abcd");
}

TEST(PStringTest, FromLong) {
    PString p;
    PStrFromLong(-2147483647 - 1, p);
    EXPECT_EQ(P(p), "-2147483648");
    PStrFromLong(0, p);
    EXPECT_EQ(P(p), "0");
}

TEST(PStringTest, EqualAndCompare) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
        int16_t order;
    };
    const Case cases[] = {
        {"abc", "abd", false, -1}, {"", "", true, 0},       {"ab", "abc", false, -1}, {"b", "abc", false, 1},
        {"abc", "ab", false, 1},   {"abc", "abc", true, 0}, {"\x80", "a", false, 1},
    };
    for (const Case& c : cases) {
        PString a;
        PString b;
        SetP(a, c.a);
        SetP(b, c.b);
        EXPECT_EQ(PStrEqual(a, b), c.equal) << c.a << "/" << c.b;
        EXPECT_EQ(PStrCompare(a, b), c.order) << c.a << "/" << c.b;
    }
}

TEST(CStringTest, CopyBoundedNeverWritesOutside) {
    char buf[6];
    std::memset(buf, '#', sizeof buf);
    StrCopyBounded(buf + 1, "abcdef", 4);
    EXPECT_EQ(std::string(buf, 6), std::string("#abc\0#", 6));
    // A size of 0 has no room even for the terminator.
    std::memset(buf, '#', sizeof buf);
    StrCopyBounded(buf + 1, "abc", 0);
    EXPECT_EQ(std::string(buf, 6), "######");
}

TEST(CStringTest, CopyToFieldCutsTerminatesAndClearsTheRest) {
    // The field sits between guard bytes and starts full of old bytes.
    struct Record {
        char before = '<';
        char field[6];
        char after = '>';
    };
    const char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    struct Case {
        const char* what;
        std::function<void(char (&)[6])> copy;
        std::string bytes;
    };
    const Case cases[] = {
        {"short", [](char(&f)[6]) { CopyToField(f, "ab"); }, std::string("ab\0\0\0\0", 6)},
        {"exact fit", [](char(&f)[6]) { CopyToField(f, "abcde"); }, std::string("abcde\0", 6)},
        {"cut", [](char(&f)[6]) { CopyToField(f, "abcdefgh"); }, std::string("abcde\0", 6)},
        {"empty", [](char(&f)[6]) { CopyToField(f, ""); }, std::string(6, '\0')},
        {"null", [](char(&f)[6]) { CopyToField(f, static_cast<const char*>(nullptr)); },
         std::string(6, '\0')},
        {"no terminator", [&](char(&f)[6]) { CopyToField(f, unterminated); }, std::string("abcde\0", 6)},
        {"string", [](char(&f)[6]) { CopyToField(f, std::string("xyz1234")); }, std::string("xyz12\0", 6)},
        {"part of a text", [](char(&f)[6]) { CopyToField(f, std::string_view("12 Main", 2)); },
         std::string("12\0\0\0\0", 6)},
    };
    for (const Case& c : cases) {
        Record r;
        std::memset(r.field, '#', sizeof r.field);
        c.copy(r.field);
        EXPECT_EQ(std::string(r.field, sizeof r.field), c.bytes) << c.what;
        EXPECT_EQ(r.before, '<') << c.what;
        EXPECT_EQ(r.after, '>') << c.what;
    }
}

TEST(CStringTest, AppendBounded) {
    char buf[8] = "ab";
    StrAppendBounded(buf, "cdefghij", sizeof buf);
    EXPECT_STREQ(buf, "abcdefg");
    StrAppendBounded(buf, "x", sizeof buf);
    EXPECT_STREQ(buf, "abcdefg");
    char sentinel[4] = {'#', '#', '#', '#'};
    StrAppendBounded(sentinel, "x", 0);
    EXPECT_EQ(std::string(sentinel, 4), "####");
    // An unterminated destination is terminated within the size.
    StrAppendBounded(sentinel, "x", 3);
    EXPECT_EQ(std::string(sentinel, 4), std::string("##\0#", 4));
}

TEST(CStringTest, LengthAndTrim) {
    EXPECT_EQ(StrLengthSafe(nullptr), 0);
    EXPECT_EQ(StrLengthSafe("abc"), 3);
    char spaces[] = "   ";
    TrimLeadingSpaces(spaces);
    EXPECT_STREQ(spaces, "");
    char lead[] = "  a b ";
    TrimLeadingSpaces(lead);
    EXPECT_STREQ(lead, "a b ");
    char trail[] = "a  ";
    EXPECT_EQ(TrimTrailingSpaces(trail), 0);
    EXPECT_STREQ(trail, "a");
    char blank[] = "  ";
    EXPECT_EQ(TrimTrailingSpaces(blank), -1);
    char tab[] = "a\t";
    EXPECT_EQ(TrimTrailingSpaces(tab), 1);
}

TEST(CStringTest, CompareStringsModes) {
    struct Case {
        const char* a;
        const char* b;
        int16_t mode0, mode1, mode2;
    };
    const Case cases[] = {
        {"abcd", "ab", 1, 0, 1},    {"ab", "abcd", -1, -1, 0}, {"ab", "ab", 0, 0, 0},
        {"abc", "abd", -1, -1, -1}, {"\x80", "a", -1, -1, -1},  // signed bytes
        {"", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareStrings(c.a, c.b, 0), c.mode0) << c.a << "/" << c.b;
        EXPECT_EQ(CompareStrings(c.a, c.b, 1), c.mode1) << c.a << "/" << c.b;
        EXPECT_EQ(CompareStrings(c.a, c.b, 2), c.mode2) << c.a << "/" << c.b;
    }
    EXPECT_EQ(CompareStrings(nullptr, "a", 0), 0);
    EXPECT_EQ(CompareStrings("a", nullptr, 0), 0);
}

TEST(CStringTest, ReplaceAll) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;  // null: no result
    };
    const Case cases[] = {
        {"aaaa", "aa", "b", "bb"},    {"aaa", "aa", "b", "ba"},       {"a,b,c", ",", ", ", "a, b, c"},
        {"abc", "x", "y", "abc"},     {"abc", "abc", "", ""},         {"abc", "", "y", nullptr},
        {nullptr, "a", "b", nullptr}, {"abc", nullptr, "b", nullptr}, {"abc", "a", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        char* out = ReplaceAll(c.text, c.pattern, c.replacement);
        if (c.expected)
            EXPECT_STREQ(out, c.expected);
        else
            EXPECT_EQ(out, nullptr);
        MemRelease(out);
    }
}

TEST(NumberTextTest, LongToTextAndParseLong) {
    char buf[12];
    EXPECT_STREQ(LongToText(-42, buf), "-42");
    EXPECT_STREQ(LongToText(2147483647, buf), "2147483647");
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"123", 123},
        {"  -45xyz", -45},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        int32_t out = -1;
        EXPECT_EQ(ParseLong(c.text, &out), c.value) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
}

TEST(NumberTextTest, RealToText) {
    struct Case {
        double value;
        int16_t decimals;
        const char* expected;
    };
    const Case cases[] = {
        {3.25, 2, "3.25"},
        {0.05, 2, "0.05"},
        {2.999, 2, "2.99"},
        {7.001, 2, "7"},
        {-1.5, 7, "-1.5"},
        {12.0, 2, "12"},
        {1.75, -3, "1"},
        {1.123456789, 9, "1.1234567"},
        {0.0, 3, "0"},
        {-0.001, 2, "-0"},
        {123456.5, 0, "123456"},
        // Binary values just below the decimal ones must not lose a digit.
        {2.3, 1, "2.3"},
        {0.29, 2, "0.29"},
        {4.35, 2, "4.35"},
        {1.0 - 0.71, 2, "0.29"},
        {1e300, 2, "9223372036854775807"},
    };
    for (const Case& c : cases) {
        char buf[29];
        std::memset(buf, '#', sizeof buf);
        RealToText(c.value, buf, c.decimals);
        EXPECT_STREQ(buf, c.expected) << c.value << " with " << c.decimals;
    }
}

}  // namespace
