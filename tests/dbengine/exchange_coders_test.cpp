/*
 * Checks the Base64 and quoted-printable coders with worked values, at fold boundaries, on damaged
 * text and by round trips. The four small helpers build a new coder for each call, so one call
 * cannot affect the next. Encoding passes an explicit byte count, which lets zero bytes through,
 * and decoding turns the coder's buffer and count back into a string. The tests also call Decode
 * directly, where null arguments or the size of the caller's buffer matter.
 */
#include "dbengine/base64.h"
#include "dbengine/quoted_printable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Base64(const std::string& bytes, int32_t width = kNoFolding) {
    CBase64Coder coder;
    return coder.Encode(bytes.data(), int32_t(bytes.size()), width);
}

// The decoded bytes, or "<0>" for a result of 0 with nothing written.
std::string FromBase64(const std::string& text, int32_t* result = nullptr) {
    CBase64Coder coder;
    // Starting at -1 exposes a decoder that leaves the count unset: the length would be impossible
    // and std::string would throw.
    int32_t count = -1;
    const uint8_t* bytes = coder.DecodeToBuffer(text.c_str(), &count);
    if (result)
        *result = count;
    // The bytes are copied while the coder still exists.
    return std::string(reinterpret_cast<const char*>(bytes), size_t(count));
}

std::string Qp(const std::string& bytes, int32_t width = kNoFolding) {
    CQuotedPrintableCoder coder;
    return coder.Encode(bytes.data(), int32_t(bytes.size()), width);
}

std::string FromQp(const std::string& text, int32_t* result = nullptr) {
    CQuotedPrintableCoder coder;
    int32_t count = -1;
    const uint8_t* bytes = coder.DecodeToBuffer(text.c_str(), &count);
    if (result)
        *result = count;
    return std::string(reinterpret_cast<const char*>(bytes), size_t(count));
}

std::string AllBytes() {
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap before 256 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(char(i));
    return bytes;
}

TEST(Base64CoderTest, WorkedValuesAndPadding) {
    // Three bytes give four characters; a last group of two bytes ends in one "=", a last group of
    // one byte in two.
    EXPECT_EQ(Base64("Man"), "TWFu");
    EXPECT_EQ(Base64("Ma"), "TWE=");
    EXPECT_EQ(Base64("M"), "TQ==");
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(FromBase64("TWFu"), "Man");
    EXPECT_EQ(FromBase64("TWE="), "Ma");
    EXPECT_EQ(FromBase64("TQ=="), "M");
}

TEST(Base64CoderTest, FoldingAtTheLineWidth) {
    // 48 bytes fill a line of 64 characters, so 100 bytes make lines of 64, 64 and 8, with a fold
    // before the first one too.
    const std::string text = Base64(std::string(100, 'x'), 64);
    const std::string plain = Base64(std::string(100, 'x'));
    ASSERT_EQ(plain.size(), 136u);  // 134 characters and "=="
    EXPECT_EQ(text,
              "\r\n " + plain.substr(0, 64) + "\r\n " + plain.substr(64, 64) + "\r\n " + plain.substr(128));
    // A text that fits on one line starts on it; a full last line is still
    // followed by its fold.
    EXPECT_EQ(Base64("Man", 64), "TWFu");
    // The start of plain serves as the expected text because each group "xxx" encodes to the same
    // four characters.
    EXPECT_EQ(Base64(std::string(48, 'x'), 64), plain.substr(0, 64) + "\r\n ");
}

TEST(Base64CoderTest, DecodingSkipsFoldsAndRefusesForeignCharacters) {
    EXPECT_EQ(FromBase64("\r\n TW\r\n Fu"), "Man");
    // An "=" in the middle is passed over and does not end the text.
    EXPECT_EQ(FromBase64("TW=Fu"), "Man");
    int32_t result = -1;
    EXPECT_EQ(FromBase64("TW!u", &result), "");
    EXPECT_EQ(result, 0);
    // A tab is refused although CR, LF and the blank are skipped, and the complete group before it
    // is lost as well.
    EXPECT_EQ(FromBase64("TWFu\t", &result), "");
    EXPECT_EQ(result, 0);
    CBase64Coder coder;
    uint8_t out[8] = {};
    EXPECT_EQ(coder.Decode(nullptr, out), 0);
    EXPECT_EQ(coder.Decode("", out), 0);
    EXPECT_EQ(coder.Decode("TWFu", nullptr), 0);
}

TEST(Base64CoderTest, EveryByteRoundTripsFoldedOrNot) {
    // 256 is not a multiple of 3, so the repeated bytes sit at other places in their groups than
    // the first time.
    const std::string bytes = AllBytes() + AllBytes().substr(0, 77);
    for (int32_t width : {kNoFolding, 1, 4, 64, 76}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(FromBase64(Base64(bytes, width)), bytes);
    }
}

TEST(QuotedPrintableCoderTest, WorkedValues) {
    EXPECT_EQ(Qp("a=b c"), "a=3Db=20c");
    EXPECT_EQ(Qp("\xE9"), "=E9");
    EXPECT_EQ(Qp("x;y\r\n"), "x=3By=0D=0A");
    EXPECT_EQ(Qp("<>~!:"), "<>~!:");
    const std::string letters(100, 'L');
    EXPECT_EQ(Qp(letters, 64), letters.substr(0, 64) + "=\r\n " + letters.substr(0, 36));
    // An escape can take a line past the width; nothing breaks after the
    // last byte.
    EXPECT_EQ(Qp(letters.substr(0, 62) + "  ", 64), letters.substr(0, 62) + "=20=\r\n =20");
    EXPECT_EQ(Qp(letters.substr(0, 64), 64), letters.substr(0, 64));
}

TEST(QuotedPrintableCoderTest, DecodingLineBreaksAndEscapes) {
    int32_t result = -1;
    // A line break with its folding blank drops out even without an "=" before it.
    EXPECT_EQ(FromQp("=41\r\n B", &result), "AB");
    EXPECT_EQ(result, 2);
    // Soft line breaks, with or without the folding blank, LF or CR LF.
    EXPECT_EQ(FromQp("ab=\r\ncd"), "abcd");
    EXPECT_EQ(FromQp("ab=\ncd"), "abcd");
    EXPECT_EQ(FromQp("ab=\r\n cd"), "abcd");
    EXPECT_EQ(FromQp("=e9=C3=A9"), "\xE9\xC3\xA9");
    // Escapes that are not hexadecimal, or cut off, stay as they are.
    EXPECT_EQ(FromQp("=ZZ=4"), "=ZZ=4");
    // A lone "=" at the end vanishes, unlike the cut escape "=4" above.
    EXPECT_EQ(FromQp("end="), "end");
    CQuotedPrintableCoder coder;
    uint8_t out[8] = {};
    EXPECT_EQ(coder.Decode(nullptr, out), 0);
    EXPECT_EQ(coder.Decode("", out), 0);
    EXPECT_EQ(coder.Decode("x", nullptr), 0);
}

TEST(QuotedPrintableCoderTest, EveryByteRoundTripsFoldedOrNot) {
    // CR, LF and the blank are themselves written as escapes, so what decoding removes as a fold
    // cannot be data.
    const std::string bytes = AllBytes();
    for (int32_t width : {kNoFolding, 1, 64}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(FromQp(Qp(bytes, width)), bytes);
    }
}

TEST(ExchangeCodersTest, ArbitraryTextDecodesWithinTheBuffer) {
    // The caller's buffer is the text's length + 1; nothing may go beyond.
    const std::vector<std::string> texts = {"=",   "==", "=\r",      "A",
                                            "AB=", "=4", "\xFF\xFE", std::string(1, '\x80')};
    for (const std::string& text : texts) {
        // Bytes from 0x80 up are negative where char is signed, and "=" or "=\r" at the end tempts
        // a decoder to look past the terminator.
        std::vector<uint8_t> out(text.size() + 1);
        CBase64Coder base64;
        CQuotedPrintableCoder quotedPrintable;
        EXPECT_LE(base64.Decode(text.c_str(), out.data()), int32_t(text.size()));
        EXPECT_LE(quotedPrintable.Decode(text.c_str(), out.data()), int32_t(text.size()));
    }
}

}  // namespace
