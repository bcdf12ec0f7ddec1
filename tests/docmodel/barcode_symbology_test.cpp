// What each symbology accepts, its check characters, and the data forms of
// counters and merge fields.
#include "docmodel/barcode_code39_128_codabar.h"
#include "docmodel/barcode_layout.h"
#include "docmodel/barcode_postnet_fim_i25.h"
#include "docmodel/barcode_upc_ean.h"

#include "barcode_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using barcode_test::MakeSpec;
using barcode_test::ModuleString;

// One row of the acceptance table. The std::function member lets encoders with different parameter
// lists share the table through the lambdas below.
struct AcceptCase {
    const char* name;
    std::function<BarcodeSymbol(std::string_view)> encode;
    std::string data;
    bool accepted;
};

// For the retail codes the length decides: the number must come without its check digit,
// optionally followed by a two-digit or five-digit add-on. UPC-A therefore takes 11, 13 or 16
// digits and refuses 12, even though 036000291452 is the complete number with its correct check
// digit.
TEST(BarcodeDataTest, AcceptedDataAndRefusals) {
    auto upcA = [](std::string_view d) { return EncodeUpcA(d); };
    auto upcE = [](std::string_view d) { return EncodeUpcE(d); };
    auto ean13 = [](std::string_view d) { return EncodeEan13(d); };
    auto ean8 = [](std::string_view d) { return EncodeEan8(d); };
    // Encoders with a check character option run with it off here, so these rows test the data
    // alone.
    auto code39 = [](std::string_view d) { return EncodeCode39(d, false); };
    auto code128 = [](std::string_view d) { return EncodeCode128(d, false); };
    auto codabar = [](std::string_view d) { return EncodeCodabar(d, false); };
    auto i25 = [](std::string_view d) { return EncodeI25(d, false); };
    auto postnet = [](std::string_view d) { return EncodePostnet(d); };
    const AcceptCase cases[] = {
        {"UPC-A 11", upcA, "03600029145", true},
        {"UPC-A 13", upcA, "0360002914512", true},
        {"UPC-A 16", upcA, "0360002914512345", true},
        {"UPC-A 12", upcA, "036000291452", false},
        {"UPC-A letter", upcA, "0360002914A", false},
        {"UPC-E 6", upcE, "123456", true},
        {"UPC-E 8", upcE, "12345612", true},
        {"UPC-E 11", upcE, "12345612345", true},
        {"UPC-E 7", upcE, "1234565", false},
        {"EAN-13 12", ean13, "400638133393", true},
        {"EAN-13 14", ean13, "40063813339312", true},
        {"EAN-13 17", ean13, "40063813339312345", true},
        {"EAN-13 13", ean13, "4006381333931", false},
        {"EAN-13 space", ean13, "40063813339 ", false},
        {"EAN-8 7", ean8, "9638507", true},
        {"EAN-8 9", ean8, "963850712", true},
        {"EAN-8 12", ean8, "963850712345", true},
        {"EAN-8 8", ean8, "96385074", false},
        {"Code 39 lower case", code39, "abc-1.2 $/+%", true},
        {"Code 39 empty", code39, "", true},
        {"Code 39 above Z", code39, "A[", false},
        {"Code 39 control", code39, "A\x01", false},
        {"Code 39 colon", code39, "A:B", false},
        {"Code 39 exclamation", code39, "!", false},
        {"Code 39 star", code39, "A*B", false},
        {"Code 128 text", code128, "Hello, World!", true},
        {"Code 128 empty", code128, "", false},
        {"Code 128 byte 137", code128,
         "\x89"
         "12",
         true},
        {"Code 128 byte 138", code128, "A\x8A", false},
        {"Codabar", codabar, "A123-$:/.+B", true},
        {"Codabar lower case", codabar, "a123d", true},
        {"Codabar E", codabar, "A12E", false},
        {"Codabar space", codabar, "A1 2B", false},
        {"I25 digits", i25, "12345", true},
        {"I25 empty", i25, "", true},
        {"I25 letter", i25, "12a", false},
        {"POSTNET 5", postnet, "55555", true},
        {"POSTNET 9", postnet, "555551234", true},
        {"POSTNET 11", postnet, "55555123412", true},
        {"POSTNET 6", postnet, "555551", false},
        {"POSTNET letter", postnet, "5555A", false},
    };
    for (const AcceptCase& c : cases) {
        BarcodeSymbol s = c.encode(c.data);
        EXPECT_EQ(s.accepted, c.accepted) << c.name;
        // A refused symbol must also carry no elements, so that a caller can't draw part of it.
        if (!c.accepted) {
            EXPECT_TRUE(s.elements.empty()) << c.name;
        }
    }
}

// The encoder splits off the add-on, computes the check digit from the main number alone and puts
// it between the two. For UPC-A 03600029145 the sum is 3 x 14 + 16 = 58, so the check digit is 2
// and the add-on 12 follows it.
TEST(BarcodeDataTest, RetailCheckDigitGoesBeforeTheAddOn) {
    EXPECT_EQ(EncodeUpcA("0360002914512").text,
              "036000291452"
              "12");
    EXPECT_EQ(EncodeEan13("40063813339312345").text,
              "4006381333931"
              "12345");
    EXPECT_EQ(EncodeEan8("963850712").text,
              "96385074"
              "12");
    EXPECT_EQ(EncodeUpcE("12345612").text,
              "1234565"
              "12");
    // Five-digit add-on checksum: 3 x (1 + 3 + 5) + 9 x (2 + 4) = 81.
    EXPECT_EQ(AddOn5Checksum("12345"), 1);
}

// The check character is the sum of the character values mod 43. For "abc", drawn as upper case,
// that is 10 + 11 + 12 = 33, which is "X". The stars are the start and stop characters and don't
// count in the sum.
TEST(BarcodeDataTest, Code39CheckCharacters) {
    EXPECT_EQ(EncodeCode39("abc", false).text, "*ABC*");
    EXPECT_EQ(EncodeCode39("abc", true).text, "*ABCX*");
    // Values summing to 35 mod 43 ("Z" itself; 43 + 35 = "%" + "Z" + ...).
    EXPECT_EQ(EncodeCode39("Z", true).text, "*ZZ*");
    // 42 + 35 + 1 = 78, and 78 mod 43 = 35, which is "Z" again.
    EXPECT_EQ(EncodeCode39("%Z1", true).text, "*%Z1Z*");
    EXPECT_NE(Code39Pattern('+'), Code39Pattern('%'));
    // Each character gives nine wide or narrow letters, so position 9 skips the start character
    // and reaches the "+".
    EXPECT_EQ(barcode_test::WideNarrow(EncodeCode39("+", false)).substr(9, 9), "nwnnnwnwn");
}

TEST(BarcodeDataTest, Code128SymbolValues) {
    // The sum is 104 for the start, then each value times its position: 104 + 33 + 2 x 34 + 3 x 35
    // = 310, mod 103 = 1. In the symbols string a value is stored as its character code less 32,
    // so 1 appears as "!".
    Code128Symbols abc = PrepareCode128("ABC", true);
    ASSERT_TRUE(abc.accepted);
    EXPECT_EQ(abc.symbols,
              "\x88"
              "ABC!");
    EXPECT_EQ(abc.values, (std::vector<int>{104, 33, 34, 35, 1}));

    // Code C and two digit pairs.
    Code128Symbols c = PrepareCode128(
        "\x83"
        "1234",
        false);
    ASSERT_TRUE(c.accepted);
    // Byte 0x83 becomes the value 99, and from there two digits make one value: "12" is 12 and
    // "34" is 34.
    EXPECT_EQ(c.values, (std::vector<int>{104, 99, 12, 34}));

    // The function bytes stand for values 96 to 105 in code set B.
    Code128Symbols f = PrepareCode128("\x80\x81\x82\x86", false);
    EXPECT_EQ(f.values, (std::vector<int>{104, 96, 97, 98, 102}));

    // Code set A draws control characters after the upper-case letters.
    Code128Symbols a = PrepareCode128(
        "\x85"
        "A\x01",
        true);
    ASSERT_TRUE(a.accepted);
    // Byte 0x85 becomes 101, and control character 1 gets 64 + 1 = 65. The switch to code set A
    // takes position 1 in the check sum, so "A" has weight 2 and the control character weight 3.
    // The sum is 466, mod 103 = 54.
    EXPECT_EQ(a.values, (std::vector<int>{104, 101, 33, 65, (104 + 101 + 2 * 33 + 3 * 65) % 103}));
}

TEST(BarcodeDataTest, Code128RefusesWhatHasNoSymbolValue) {
    // A control character has no code set B value; code set C takes only
    // digit pairs.
    EXPECT_FALSE(PrepareCode128("A\x01"
                                "B",
                                false)
                     .accepted);
    // The third digit has no partner to form a pair.
    EXPECT_FALSE(PrepareCode128("\x83"
                                "123",
                                false)
                     .accepted);
    EXPECT_FALSE(PrepareCode128("\x83"
                                "1A",
                                false)
                     .accepted);
    // The colon comes directly after "9" in ASCII, so this catches a digit test whose upper limit
    // is one too high.
    EXPECT_FALSE(PrepareCode128("\x83"
                                "::",
                                false)
                     .accepted);
    // Byte 0x84 ends the digit pairs, so a single letter is accepted again after it.
    EXPECT_TRUE(PrepareCode128("\x83"
                               "12"
                               "\x84"
                               "A",
                               false)
                    .accepted);
}

TEST(BarcodeDataTest, Code128CheckAfterCodeCIsOneSymbol) {
    // 104 + 99 + 2 x 12 = 227, mod 103 = 21: drawn as the value 21, not
    // taken as half of a digit pair.
    Code128Symbols s = PrepareCode128(
        "\x83"
        "12",
        true);
    ASSERT_TRUE(s.accepted);
    EXPECT_EQ(s.values, (std::vector<int>{104, 99, 12, 21}));
    // The value 21 is stored as character 53, which is the digit "5". That is why the check must
    // not go through the digit pairing again.
    EXPECT_EQ(s.symbols.back(), char(21 + 32));
    std::string modules =
        ModuleString(EncodeCode128("\x83"
                                   "12",
                                   true));
    // Start, code C, the pair and the check take 11 modules each, and the stop with its closing
    // bar takes 13. The check is thus the fourth symbol and begins at module 33.
    EXPECT_EQ(modules.size(), 4 * 11 + 13u);
    EXPECT_EQ(modules.substr(33, 11), "11011100100");
}

// The check digit brings the sum of the character codes, start and stop included, up to a multiple
// of 10: 281 needs 9 and 244 needs 6. It is appended after the stop character.
TEST(BarcodeDataTest, CodabarCheckDigitIsTheProgramsOwn) {
    // 65 + 49 + 50 + 51 + 66 = 281, so 9.
    EXPECT_EQ(EncodeCodabar("A123B", true).text, "A123B9");
    // Lower-case start and stop characters draw as upper case but count
    // with their own codes: 97 + 49 + 98 = 244, so 6.
    EXPECT_EQ(EncodeCodabar("a1b", true).text, "a1b6");
    EXPECT_EQ(ModuleString(EncodeCodabar("a1b", false)), ModuleString(EncodeCodabar("A1B", false)));
}

// Digits are drawn in pairs, so the total, check digit included, must be even; a zero goes in
// front when it is not.
TEST(BarcodeDataTest, Interleaved2of5CheckAndLeadingZero) {
    // 4 x 3 + 3 + 2 x 3 + 1 = 22: check 8, five digits, a leading zero.
    EXPECT_EQ(EncodeI25("1234", true).text, "012348");
    EXPECT_EQ(EncodeI25("123", false).text, "0123");
    EXPECT_EQ(EncodeI25("", false).text, "");
    // Empty data has the check digit 0, a single digit, so the leading zero is added as well.
    // Without a check digit there are no digits and nothing is padded.
    EXPECT_EQ(EncodeI25("", true).text, "00");
    // Start, the pair 00, stop.
    EXPECT_EQ(ModuleString(EncodeI25("", true)),
              "1010"
              "101011100011100010"
              "1110"
              "1");
}

// Each digit takes five bars, the correction digit is one more digit, and a frame bar stands at
// both ends. Five digits give 6 x 5 + 2 = 32 bars, nine give 52 and eleven give 62.
TEST(BarcodeDataTest, PostnetBarCounts) {
    auto bars = [](std::string_view data) {
        size_t n = 0;
        for (const BarcodeElement& e : EncodePostnet(data).elements)
            n += e.kind == BarcodeElementKind::kBar;
        return n;
    };
    EXPECT_EQ(bars("12345"), 32u);
    EXPECT_EQ(bars("123456789"), 52u);
    EXPECT_EQ(bars("12345678901"), 62u);
    // The digits add up to 15, so 5 brings the sum to 20.
    EXPECT_EQ(EncodePostnet("12345").text, "123455");
}

TEST(BarcodeDataTest, CounterPlaceholderMessages) {
    // The message is the type name followed by the reason, so code 0, which has no name, leaves
    // only the reason.
    const std::pair<int, const char*> cases[] = {
        {kBarcodePostnet, "Postnet Counter Based"},
        {kBarcodeInterleaved2of5, "Interleaved Counter Based"},
        {kBarcodeCode39, "Code39 Counter Based"},
        {kBarcodeCode128, "Code128 Counter Based"},
        {kBarcodeUpcA, "UPC-A Counter Based"},
        {kBarcodeUpcE, "UPC-E Counter Based"},
        // EAN-13 data with letters is always "Incorrect Data".
        {kBarcodeEan13, "EAN-13 Incorrect Data"},
        {kBarcodeEan8, "EAN-8 Counter Based"},
        {kBarcodeIsbn, "ISBN Counter Based"},
        {kBarcodeIssn, "ISSN Counter Based"},
        {kBarcodeCodabar, "Codabar Counter Based"},
        {0, "Counter Based"},
    };
    for (const auto& [symbology, message] : cases)
        EXPECT_EQ(BarcodeErrorMessage(MakeSpec(symbology, "[Counter]")), message) << symbology;
    // The counter text is matched with its exact case; in lower case it counts as ordinary data
    // that Code 39 refuses because of the brackets.
    EXPECT_EQ(BarcodeErrorMessage(MakeSpec(kBarcodeCode39, "[counter]")), "Code39 Incorrect Data");
    EXPECT_EQ(BarcodeErrorMessage(MakeSpec(kBarcodePostnet, "1234")), "Postnet Incorrect Data");
}

TEST(BarcodeDataTest, MergeFieldPlaceholders) {
    // A field frame shows "[Barcoded ZipCode]" until it prints.
    const std::string placeholder = "[Barcoded ZipCode]";
    EXPECT_FALSE(EncodePostnet(placeholder).accepted);
    EXPECT_FALSE(EncodeCode39(placeholder, false).accepted);
    EXPECT_FALSE(EncodeCodabar(placeholder, false).accepted);
    EXPECT_FALSE(EncodeI25(placeholder, false).accepted);
    EXPECT_FALSE(EncodeUpcA(placeholder).accepted);
    // Code 128 has a value for the brackets and the space as well as for letters, so here the
    // placeholder is encoded like any other text and not refused.
    EXPECT_TRUE(EncodeCode128(placeholder, true).accepted);
    EXPECT_EQ(BarcodeErrorMessage(MakeSpec(kBarcodePostnet, placeholder)), "Postnet Incorrect Data");
    // The merged value of a ZIP code field.
    EXPECT_TRUE(EncodePostnet("554161234").accepted);
}

}  // namespace
