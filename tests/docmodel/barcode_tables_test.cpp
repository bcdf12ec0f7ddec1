// The pattern tables and check digits against published examples of each
// symbology.
#include "docmodel/barcode_code39_128_codabar.h"
#include "docmodel/barcode_postnet_fim_i25.h"
#include "docmodel/barcode_upc_ean.h"

#include "barcode_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace {

using barcode_test::ModuleString;
using barcode_test::WideNarrow;

// ---- EAN / UPC ------------------------------------------------------------

TEST(EanTablesTest, CharacterSetsAreThePublishedOnes) {
    // L (set A), G (set B) and R (set C) codes of the EAN/UPC standard.
    const char* published[10][3] = {
        {"0001101", "0100111", "1110010"}, {"0011001", "0110011", "1100110"},
        {"0010011", "0011011", "1101100"}, {"0111101", "0100001", "1000010"},
        {"0100011", "0011101", "1011100"}, {"0110001", "0111001", "1001110"},
        {"0101111", "0000101", "1010000"}, {"0111011", "0010001", "1000100"},
        {"0110111", "0001001", "1001000"}, {"0001011", "0010111", "1110100"},
    };
    // Set C is set A with bars and spaces exchanged, and set B is set C read backwards: for 0 they
    // are 0001101, 1110010 and 0100111. A changed entry in one set should keep to this relation.
    for (int d = 0; d < 10; ++d) {
        EXPECT_EQ(EanDigitModules(d, 'A'), published[d][0]) << d;
        EXPECT_EQ(EanDigitModules(d, 'B'), published[d][1]) << d;
        EXPECT_EQ(EanDigitModules(d, 'C'), published[d][2]) << d;
    }
}

// Counting from the left, the digits have weights 1 and 3 in turn. For 400638133393 that gives 20
// + 3 x 23 = 89, so the check digit is 1.
TEST(EanTablesTest, Ean13CheckDigitAndParityOfPublishedNumbers) {
    EXPECT_EQ(EncodeEan13("400638133393").text, "4006381333931");
    // 761234567890: the first digit 7 gives the left half the parities
    // odd, even, odd, even, odd, even.
    BarcodeSymbol s = EncodeEan13("761234567890");
    EXPECT_EQ(s.text, "7612345678900");
    // The first digit is not drawn but shows only in the choice between sets A and B in the left
    // half. The twelve drawn digits start with the 6, between guards of 3, 5 and 3 modules.
    EXPECT_EQ(ModuleString(s),
              "101"
              "0101111"
              "0110011"
              "0010011"
              "0100001"
              "0100011"
              "0111001"
              "01010"
              "1010000"
              "1000100"
              "1001000"
              "1110100"
              "1110010"
              "1110010"
              "101");
}

// The left six digits all use set A and the right six set C. The total is 3 + 42 + 5 + 42 + 3 = 95
// modules, a width that the add-on tests rely on as their starting point.
TEST(EanTablesTest, UpcAOfPublishedNumber) {
    BarcodeSymbol s = EncodeUpcA("03600029145");
    EXPECT_EQ(s.text, "036000291452");
    EXPECT_EQ(ModuleString(s),
              "101"
              "0001101"
              "0111101"
              "0101111"
              "0001101"
              "0001101"
              "0001101"
              "01010"
              "1101100"
              "1110100"
              "1100110"
              "1011100"
              "1001110"
              "1101100"
              "101");
    EXPECT_EQ(ModuleString(s).size(), 95u);
}

TEST(EanTablesTest, UpcECheckDigitFromItsExpansion) {
    // 123456 stands for UPC-A 0 12345 00006, whose check digit is 5.
    EXPECT_EQ(UpcEExpansion("123456"), "01234500006");
    // Only the six given digits are drawn. The check digit, computed from the expanded number, is
    // carried by the mix of sets A and B, so it appears in the text but has no modules of its own.
    BarcodeSymbol s = EncodeUpcE("123456");
    EXPECT_EQ(s.text, "1234565");
    // Check digit 5: parities even, odd, odd, even, even, odd.
    EXPECT_EQ(ModuleString(s),
              "101"
              "0110011"
              "0010011"
              "0111101"
              "0011101"
              "0111001"
              "0101111"
              "010101");
    // The expansion rules by the last digit.
    EXPECT_EQ(UpcEExpansion("124560"), "01200000456");
    // With a last digit of 0 to 2, that digit goes behind the first two, then four zeros and the
    // other three: 27, 1, 0000, 583. The leading 0 is the number system.
    EXPECT_EQ(UpcEExpansion("275831"), "02710000583");
    // A last digit of 3 keeps three digits, then five zeros and the remaining two: 876, 00000, 54.
    EXPECT_EQ(UpcEExpansion("876543"), "08760000054");
    // A last digit of 4 keeps four digits, then five zeros and the fifth: 7537, 00000, 7.
    EXPECT_EQ(UpcEExpansion("753774"), "07537000007");
    // A last digit of 5 or more keeps all five digits and itself becomes the end, after four
    // zeros: 21375, 0000, 6.
    EXPECT_EQ(UpcEExpansion("213756"), "02137500006");
}

TEST(EanTablesTest, Ean8CheckDigit) {
    // 9638507: 3 x (9+3+5+7) + (6+8+0) = 86, check 4.
    BarcodeSymbol s = EncodeEan8("9638507");
    EXPECT_EQ(s.text, "96385074");
    // Guards of 3, 5 and 3 modules and eight digits of 7 give 11 + 56 = 67.
    EXPECT_EQ(ModuleString(s).size(), 67u);
}

TEST(EanTablesTest, FiveDigitAddOnOfPublishedExample) {
    // 52495: checksum 1, parities G L G L L, start 01011, separators 01.
    EXPECT_EQ(AddOn5Checksum("52495"), 1);
    BarcodeSymbol s = EncodeEan13(
        "400638133393"
        "52495");
    std::string modules = ModuleString(s);
    // The main symbol fills the first 95 modules. The add-on follows after light modules, and the
    // leading 0 of its start pattern runs into them, so the expected text shows ten zeros and then
    // 1011.
    std::string addOn = modules.substr(95);
    EXPECT_EQ(addOn,
              "0000000000"
              "1011"
              "0111001"
              "01"
              "0010011"
              "01"
              "0011101"
              "01"
              "0001011"
              "01"
              "0110001");
}

// The two-digit add-on has no checksum; its value mod 4 picks the sets for both digits. The four
// consecutive values 12 to 15 go through all the remainders once.
TEST(EanTablesTest, TwoDigitAddOnParityByValueModFour) {
    // value mod 4: 0 AA, 1 AB, 2 BA, 3 BB.
    const std::pair<const char*, const char*> cases[] = {
        {"12",
         "0011001"
         "0010011"},
        {"13",
         "0011001"
         "0100001"},
        {"14",
         "0110011"
         "0100011"},
        {"15",
         "0110011"
         "0111001"},
    };
    for (const auto& [digits, expected] : cases) {
        std::string modules = ModuleString(EncodeEan13(std::string("400638133393") + digits));
        std::string addOn = modules.substr(95 + 10);
        // The expected text holds both digits without a break, so it is cut after seven modules to
        // insert the separator 01. The closing 0 is a light module after the last digit.
        EXPECT_EQ(addOn, std::string("1011") + std::string(expected).substr(0, 7) + "01" +
                             std::string(expected).substr(7) + "0")
            << digits;
    }
}

TEST(EanTablesTest, IsbnAndIssnCheckCharacters) {
    // The weights run from 10 down to 2, giving 130 here, and 2 brings that to 132, a multiple of
    // 11. The EAN-13 form of the same book has its own check digit, 7, from the weights 1 and 3.
    EXPECT_EQ(IsbnText("030640615", false), " ISBN 030640615-2");
    EXPECT_EQ(EncodeEan13("978030640615").text, "9780306406157");
    // The sum is 199, which needs 10 more to reach 209, a multiple of 11. Ten is written as X.
    EXPECT_EQ(IsbnCheckChar("080442957", false), 'X');
    // The serial numbers 0317-8471 and 0378-5955.
    EXPECT_EQ(IsbnCheckChar("0317847", true), '1');
    EXPECT_EQ(IsbnCheckChar("0378595", true), '5');
    // The text keeps all nine digits, while the two zeros after the serial number leave its check
    // character at 1.
    EXPECT_EQ(IsbnText("031784700", true), " ISSN 031784700-1");
    // The last 1 is the EAN-13 check digit, from 30 + 3 x 23 = 99, and not the ISSN check
    // character, though both are 1 here.
    EXPECT_EQ(EncodeEan13("977031784700").text, "9770317847001");
}

// ---- Code 39 --------------------------------------------------------------

TEST(Code39TablesTest, PublishedExampleWithCheckCharacter) {
    // 123XYZ: 1 + 2 + 3 + 33 + 34 + 35 = 108, mod 43 = 22, "M".
    BarcodeSymbol s = EncodeCode39("123XYZ", true);
    EXPECT_EQ(s.text, "*123XYZM*");
    // The letters cover the nine elements of each character, bars and spaces in turn; the gaps
    // between characters are left out and show only in the module string below.
    EXPECT_EQ(WideNarrow(s),
              "nwnnwnwnn"
              "wnnwnnnnw"
              "nnwwnnnnw"
              "wnwwnnnnn"
              "nwnnwnnnw"
              "wwnnwnnnn"
              "nwwnwnnnn"
              "wnwnnnnwn"
              "nwnnwnwnn");
    // Wide elements are two modules, and a one-module gap follows each character.
    EXPECT_EQ(ModuleString(EncodeCode39("A", false)),
              "100101101101"
              "0"
              "110101001011"
              "0"
              "100101101101"
              "0");
}

TEST(Code39TablesTest, EveryCharacterHasThreeWideOfNine) {
    // Inserting a pattern that is already in the set reports false, which catches two characters
    // sharing one pattern. The count of wide elements alone would miss that.
    std::set<std::string> seen;
    for (char c : kCode39Characters) {
        std::string p(Code39Pattern(c));
        ASSERT_EQ(p.size(), 9u) << c;
        EXPECT_EQ(std::count(p.begin(), p.end(), 'w'), 3) << c;
        EXPECT_TRUE(seen.insert(p).second) << c;
    }
}

// ---- Code 128 -------------------------------------------------------------

TEST(Code128TablesTest, EverySymbolIsElevenModulesWithEvenBars) {
    // The widths alternate between bar and space, starting with a bar. The loop includes 106, the
    // stop, whose table entry has six widths like the others; its closing bar of two modules is
    // drawn separately.
    std::set<std::string> seen;
    for (int v = 0; v <= 106; ++v) {
        std::string p(Code128Pattern(v));
        // This must stop the test on a wrong length, because the next lines read p[0] to p[5].
        ASSERT_EQ(p.size(), 6u) << v;
        int bars = (p[0] - '0') + (p[2] - '0') + (p[4] - '0');
        int spaces = (p[1] - '0') + (p[3] - '0') + (p[5] - '0');
        EXPECT_EQ(bars + spaces, 11) << v;
        EXPECT_EQ(bars % 2, 0) << v;
        EXPECT_TRUE(seen.insert(p).second) << v;
    }
    // Values just outside 0 to 106 give an empty pattern.
    EXPECT_TRUE(Code128Pattern(107).empty());
    EXPECT_TRUE(Code128Pattern(-1).empty());
}

TEST(Code128TablesTest, PublishedPatternsAndCheckCharacters) {
    // Start B, "A" (33) and its check (104 + 33) mod 103 = 34, the stop and its bar.
    BarcodeSymbol s = EncodeCode128("A", true);
    EXPECT_EQ(ModuleString(s),
              "11010010000"
              "10100011000"
              "10001011000"
              "1100011101011");
    // The space has the value 0, so this covers the first table entry.
    EXPECT_EQ(ModuleString(EncodeCode128(" ", false)),
              "11010010000"
              "11011001100"
              "1100011101011");

    // abcdef: 104 + 65 + 2 x 66 + ... + 6 x 70 = 1539, mod 103 = 97.
    Code128Symbols abc = PrepareCode128("abcdef", true);
    ASSERT_TRUE(abc.accepted);
    EXPECT_EQ(abc.values.back(), 97);
    // CODE-128 carries the check character "O".
    Code128Symbols code = PrepareCode128("CODE-128", true);
    ASSERT_TRUE(code.accepted);
    // The sum is 974, mod 103 = 47, and 47 + 32 = 79 is the character code of "O".
    EXPECT_EQ(code.symbols.back(), 'O');
}

// ---- Codabar --------------------------------------------------------------

TEST(CodabarTablesTest, PublishedModulePatterns) {
    // Wide elements are three modules; a narrow space follows each character.
    BarcodeSymbol s = EncodeCodabar("A123B", false);
    // A digit has two wide elements and takes 12 modules with its trailing space. The start and
    // stop letters have three wide ones and take 14.
    EXPECT_EQ(ModuleString(s),
              "10111000100010"
              "101011100010"
              "101000101110"
              "111000101010"
              "10001000101110");
    // All twenty characters run through the encoder in one string. It begins with a digit, so the
    // encoder draws data without asking for a start letter first.
    EXPECT_EQ(WideNarrow(EncodeCodabar("0123456789-$:/.+ABCD", false)),
              "nnnnnwwn"
              "nnnnwwnn"
              "nnnwnnwn"
              "wwnnnnnn"
              "nnwnnwnn"
              "wnnnnwnn"
              "nwnnnnwn"
              "nwnnwnnn"
              "nwwnnnnn"
              "wnnwnnnn"
              "nnnwwnnn"
              "nnwwnnnn"
              "wnnnwnwn"
              "wnwnnnwn"
              "wnwnwnnn"
              "nnwnwnwn"
              "nnwwnwnn"
              "nwnwnnwn"
              "nnnwnwwn"
              "nnnwwwnn");
}

// ---- Interleaved 2 of 5 ---------------------------------------------------

TEST(I25TablesTest, PublishedPairAndCheckDigit) {
    // 12345670: "1" in the bars WNNNW, "2" in the spaces NWNNW, ...
    BarcodeSymbol s = EncodeI25("12345670", false);
    std::string elements = WideNarrow(s);
    EXPECT_EQ(elements.substr(0, 4), "nnnn");
    // Bars and spaces take turns: wnnnw for 1 and nwnnw for 2 mix to wn, nw, nn, nn, ww. The first
    // digit of a pair is therefore in the bars and the second in the spaces.
    EXPECT_EQ(elements.substr(4, 10), "wnnwnnnnww");
    EXPECT_EQ(elements.substr(14, 10), "wnwnnwnnnw");
    EXPECT_EQ(elements.substr(elements.size() - 3), "wnn");
    // Wide elements are three modules.
    EXPECT_EQ(ModuleString(s).substr(4, 18), "111010001010111000");
    // 1987: (7 + 9) x 3 + 8 + 1 = 57, check 3, and a leading zero.
    EXPECT_EQ(EncodeI25("1987", true).text, "019873");
    // Weight 3 starts at the last digit, so the sum is 3 x 31 + 19 = 112 and the check digit is 8.
    // Eleven digits and the check make twelve, so no zero is added.
    EXPECT_EQ(EncodeI25("57635790125", true).text, "576357901258");
}

// ---- POSTNET and FIM ------------------------------------------------------

TEST(PostnetTablesTest, PublishedZipPlusFourWithCorrectionDigit) {
    // 55555-1234: digit sum 35, correction digit 5; '1' full, '0' half.
    BarcodeSymbol s = EncodePostnet("555551234");
    EXPECT_EQ(s.text, "5555512345");
    std::string bars;
    // Spaces are skipped, and any bar that is not marked as half counts as full.
    for (const BarcodeElement& e : s.elements)
        if (e.kind == BarcodeElementKind::kBar)
            bars.push_back(e.role == BarcodeBarRole::kHalf ? '0' : '1');
    // Each digit has two full bars, whose places are worth 7, 4, 2, 1 and 0: 5 is 01010, or 4 + 1.
    // The single 1 at each end is a frame bar.
    EXPECT_EQ(bars,
              "1"
              "01010"
              "01010"
              "01010"
              "01010"
              "01010"
              "00011"
              "00101"
              "00110"
              "01001"
              "01010"
              "1");
    EXPECT_EQ(bars.size(), 52u);
}

TEST(FimTablesTest, PositionsFollowThePublishedNineBitPatterns) {
    // Nine places 1/16 inch apart.
    const std::pair<int, const char*> cases[] = {
        {kBarcodeFimA, "110010011"}, {kBarcodeFimB, "101101101"}, {kBarcodeFimC, "110101011"}};
    for (const auto& [symbology, pattern] : cases) {
        // Positions are in units of 1/300 inch, so places lie 18.75 units apart. Rounding takes a
        // whole-number position to its place: 19 gives 19 x 16 / 300 = 1.01, place 1.
        std::string bits(9, '0');
        for (int position : FimBarPositions(symbology))
            bits[size_t(std::lround(position * 16 / 300.0))] = '1';
        EXPECT_EQ(bits, pattern) << symbology;
    }
}

}  // namespace
