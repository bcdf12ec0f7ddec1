// The scaling, text fitting, bounds and layout arithmetic of the renderer.
#include "docmodel/barcode_layout.h"
#include "docmodel/barcode_metrics.h"
#include "docmodel/barcode_upc_ean.h"

#include "barcode_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

namespace {

using barcode_test::FixedMeasure;
using barcode_test::MakeSpec;
using barcode_test::ModuleString;

// Never narrower, whatever the size.
class WideMeasure : public FixedMeasure {
public:
    BarcodeFontMetrics FontMetricsAt(int32_t size) override {
        // The override replaces the base method, so it has to keep the call count itself; the test
        // that fitting ends reads it.
        ++metricsCalls;
        return {size, 100};
    }
};

std::vector<int32_t> Xs(const std::vector<BarcodeBar>& bars) {
    std::vector<int32_t> xs;
    for (const BarcodeBar& b : bars)
        xs.push_back(b.x);
    return xs;
}

// ---- Scaling and text fitting ---------------------------------------------

TEST(BarcodeMetricsTest, ScalesTheSpecAndSetsTheFixedSizes) {
    BarcodeSpec spec = MakeSpec(kBarcodeCode39, "A");
    spec.charGap = 1.5;
    BarcodeMetrics m;
    // The spec is scaled in place, and the sizes that depend on the scale alone go into m.
    SetBarcodeMetrics(&spec, 1, 1, &m);
    EXPECT_EQ(m.quietMargin, 4);
    EXPECT_DOUBLE_EQ(m.addOnGap, 10);
    EXPECT_EQ(m.digitOffset, 5);
    EXPECT_DOUBLE_EQ(m.postnetBarHeight, 8.765);
    EXPECT_DOUBLE_EQ(m.fimWidth, 72 * 0.53);
    EXPECT_DOUBLE_EQ(m.barPitch, 72 * 0.07142857142857142);
    EXPECT_DOUBLE_EQ(spec.charGap, 1.5);

    BarcodeSpec doubled = MakeSpec(kBarcodeCode39, "A");
    SetBarcodeMetrics(&doubled, 2, 1, &m);
    EXPECT_EQ(m.quietMargin, 8);
    EXPECT_DOUBLE_EQ(doubled.barHeight, 144);
    EXPECT_DOUBLE_EQ(doubled.narrowWidth, 2);
    EXPECT_DOUBLE_EQ(doubled.textSize, 20);
    EXPECT_DOUBLE_EQ(doubled.charGap, 2);  // one module at the new scale
    EXPECT_EQ(m.digitOffset, 10);

    // The ratio's terms are 16-bit values; a zero denominator means 1:1.
    BarcodeSpec wrapped = MakeSpec(kBarcodeCode39, "A");
    // The low 16 bits of 65539 are 3. The call also scales the spec itself, so after two calls on
    // the same one only the ratio is worth comparing.
    SetBarcodeMetrics(&wrapped, 65536 + 3, 1, &m);
    EXPECT_DOUBLE_EQ(m.ratio, 3);
    SetBarcodeMetrics(&wrapped, 5, 0, &m);
    EXPECT_DOUBLE_EQ(m.ratio, 1);
}

TEST(BarcodeMetricsTest, FitsTheTextSize) {
    FixedMeasure measure;
    BarcodeMetrics m;
    BarcodeSpec spec = MakeSpec(kBarcodeEan13, "");
    FitBarcodeText(&spec, &m, measure);
    // At size 10 an average character is 5 wide and fits the seven-module cell, so the size stays
    // as it was.
    EXPECT_EQ(spec.textSize, 10);
    EXPECT_DOUBLE_EQ(m.digitTextBand, 4.5);
    EXPECT_DOUBLE_EQ(m.addOnTextBand, 9);

    // Cut to half the bar height, then shrunk until a digit of seven
    // modules is as wide as an average character.
    spec.textSize = 50;
    spec.barHeight = 40;
    FitBarcodeText(&spec, &m, measure);
    // Half of 40 caps the size at 20. Characters are half their size wide, rounded down: 16 gives
    // 8, too wide for seven modules of 1, and 15 gives 7, which fits.
    EXPECT_EQ(spec.textSize, 15);
    EXPECT_DOUBLE_EQ(m.digitTextBand, 0.5625 * 12);
}

TEST(BarcodeMetricsTest, FittingAlwaysEnds) {
    BarcodeMetrics m;
    // No size is narrow enough: the fallback size 10.
    WideMeasure wide;
    BarcodeSpec spec = MakeSpec(kBarcodeEan13, "");
    // The reported width of 100 never fits a seven-module cell, so the search runs through all
    // sizes and falls back.
    FitBarcodeText(&spec, &m, wide);
    EXPECT_EQ(spec.textSize, 10);
    // A negative size would never reach 0 by counting down.
    spec.textSize = -3;
    FitBarcodeText(&spec, &m, wide);
    EXPECT_EQ(spec.textSize, 10);
    // A size from a damaged record is bounded by the 16-bit font heights.
    WideMeasure counted;
    spec.textSize = 1e12;
    // Half of this height is still more than the text size, so the cap by bar height doesn't help
    // and only the 16-bit limit bounds the search.
    spec.barHeight = 1e13;
    FitBarcodeText(&spec, &m, counted);
    EXPECT_EQ(spec.textSize, 10);
    EXPECT_LE(counted.metricsCalls, 32768);
}

// ---- Bounds ---------------------------------------------------------------

struct BoundsCase {
    const char* name;
    int symbology;
    const char* data;
    int flags;  // 1 text, 2 system digit, 4 check digit, 8 check character
    Rect expected;
};

TEST(BarcodeBoundsTest, EverySymbologyAtOneToOne) {
    // Left and top are the quiet margin of 4, and the right edge is the code's width plus 4: 95
    // modules give 99. A two-digit add-on widens that by 32 and a five-digit one by 57. Data
    // refused at this stage is as wide as its message: "EAN Incorrect Data" has 18 characters of
    // 5, so its right edge is 94.
    const BoundsCase cases[] = {
        {"EAN-13", kBarcodeEan13, "400638133393", 0, {-4, -4, 99, 76}},
        {"EAN-13 +2", kBarcodeEan13, "40063813339312", 0, {-4, -4, 131, 76}},
        {"UPC-A text", kBarcodeUpcA, "03600029145", 7, {-4, -4, 119, 80}},
        {"UPC-A +5", kBarcodeUpcA, "0360002914512345", 0, {-4, -4, 156, 76}},
        {"ISBN", kBarcodeIsbn, "030640615", 0, {-4, -4, 99, 76}},
        {"ISBN +2", kBarcodeIsbn, "03064061512", 0, {-4, -4, 131, 76}},
        {"UPC-E", kBarcodeUpcE, "123456", 0, {-4, -4, 55, 76}},
        {"UPC-E text", kBarcodeUpcE, "123456", 7, {-4, -4, 75, 80}},
        {"UPC-E +2", kBarcodeUpcE, "12345612", 0, {-4, -4, 87, 76}},
        {"UPC-E counter", kBarcodeUpcE, "[Counter]", 0, {-4, -4, 99, 76}},
        {"EAN-8", kBarcodeEan8, "9638507", 0, {-4, -4, 71, 76}},
        {"EAN-8 +2", kBarcodeEan8, "963850712", 0, {-4, -4, 103, 76}},
        {"EAN-8 +5", kBarcodeEan8, "963850712345", 0, {-4, -4, 128, 76}},
        {"EAN-8 bad", kBarcodeEan8, "12", 0, {-4, -4, 94, 76}},
        {"Code 39", kBarcodeCode39, "ABC", 8, {-4, -4, 81, 76}},
        {"Code 39 bad", kBarcodeCode39, "A:B", 0, {-4, -4, 109, 76}},
        {"Code 128", kBarcodeCode128, "ABC", 8, {-4, -4, 72, 76}},
        {"Code 128 no check", kBarcodeCode128, "ABC", 0, {-4, -4, 61, 76}},
        {"Code 128 counter", kBarcodeCode128, "[Counter]", 0, {-4, -4, 127, 76}},
        {"Code 128 control",
         kBarcodeCode128,
         "A\x01"
         "B",
         0,
         {-4, -4, 114, 76}},
        // A and B have three wide elements: fourteen modules each.
        {"Codabar", kBarcodeCodabar, "A123B", 8, {-4, -4, 80, 76}},
        {"Codabar digits", kBarcodeCodabar, "0123", 0, {-4, -4, 52, 76}},
        {"Codabar counter", kBarcodeCodabar, "[Counter]", 0, {-4, -4, 109, 76}},
        {"Codabar bad", kBarcodeCodabar, "A12E", 0, {-4, -4, 114, 76}},
        {"I25", kBarcodeInterleaved2of5, "1234", 8, {-4, -4, 67, 76}},
        {"I25 counter", kBarcodeInterleaved2of5, "[Counter]", 0, {-4, -4, 129, 76}},
        {"POSTNET 6 digits", kBarcodePostnet, "555551", 0, {-4, -4, 106, 12}},
        {"POSTNET ZIP+4", kBarcodePostnet, "555551234", 0, {-4, -4, 171, 12}},
        {"FIM A", kBarcodeFimA, "", 0, {-4, -4, 42, 49}},
        {"horizontal bars", kBarcodeHorizontalBars, "", 0, {-4, -4, 76, 76}},
    };
    for (const BoundsCase& c : cases) {
        FixedMeasure measure;
        BarcodeSpec spec = MakeSpec(c.symbology, c.data);
        // The flags add up, so 7 in the table asks for the text, the system digit and the check
        // digit together.
        spec.showText = c.flags & 1;
        spec.showSystemDigit = (c.flags & 2) != 0;
        spec.showCheckDigit = (c.flags & 4) != 0;
        spec.addCheckChar = (c.flags & 8) != 0;
        Rect out;
        CalcBarcodeBounds(&spec, &out, 1, 1, measure);
        EXPECT_EQ(out, c.expected) << c.name;
        // The result is stored in the spec as well as in the output rectangle, and the error box
        // is later built from the stored one.
        EXPECT_EQ(spec.bounds, c.expected) << c.name;
    }
}

TEST(BarcodeBoundsTest, MessagesMeasuredForRefusedData) {
    const std::pair<BarcodeSpec, const char*> cases[] = {
        {MakeSpec(kBarcodeUpcE, "[Counter]"), "UPC-E Counter Based"},
        {MakeSpec(kBarcodeEan8, "[Counter]"), "EAN Counter Based"},
        {MakeSpec(kBarcodeEan8, "1"), "EAN Incorrect Data"},
        {MakeSpec(kBarcodeCodabar, "[Counter]"), "Codebar Counter Based"},
        {MakeSpec(kBarcodeCodabar, "x"), "Codabar Incorrect Data"},
        {MakeSpec(kBarcodeInterleaved2of5, "x"), "Interleaved Incorrect Data"},
        {MakeSpec(kBarcodeCode39, "[Counter]"), "Code39 Counter Based"},
    };
    // Each pair is copied out of the constant table, because the calculation changes the spec.
    for (auto [spec, message] : cases) {
        FixedMeasure measure;
        // The output rectangle may be null; the spec still receives the bounds.
        CalcBarcodeBounds(&spec, nullptr, 1, 1, measure);
        EXPECT_EQ(measure.lastErrorText, message);
    }
}

TEST(BarcodeBoundsTest, ScaleAndEdgeCases) {
    FixedMeasure measure;
    // At a = b the bounds of a 12-digit EAN-13 are (-4, -4, 95m + 4, barHeight + 4), truncated.
    BarcodeSpec spec = MakeSpec(kBarcodeEan13, "400638133393");
    // The module is the mean of both widths, (0.86 + 1.15) / 2 = 1.005. That gives 95.475 + 4 =
    // 99.475, cut to 99, and 72.9 + 4 = 76.9 is cut to 76.
    spec.narrowWidth = 0.86;
    spec.spaceWidth = 1.15;
    spec.barHeight = 72.9;
    Rect out;
    CalcBarcodeBounds(&spec, &out, 3, 3, measure);
    EXPECT_EQ(out, (Rect{-4, -4, 99, 76}));

    spec = MakeSpec(kBarcodeEan13, "400638133393");
    CalcBarcodeBounds(&spec, &out, 2, 1, measure);
    // Margin and code both double: 190 + 8 = 198 across and 144 + 8 = 152 down.
    EXPECT_EQ(out, (Rect{-8, -8, 198, 152}));

    // An unknown symbology keeps the bounds it had.
    spec = MakeSpec(0, "x");
    spec.bounds = {1, 2, 3, 4};
    CalcBarcodeBounds(&spec, &out, 1, 1, measure);
    EXPECT_EQ(spec.bounds, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(out, (Rect{1, 2, 3, 4}));

    // The caller's text size is fitted at the caller's own scale.
    spec = MakeSpec(kBarcodeEan13, "400638133393");
    spec.textSize = 50;
    spec.barHeight = 40;
    CalcBarcodeBounds(&spec, &out, 2, 1, measure);
    // This is the size found for a module of 1. Fitting at scale 2 would have compared the
    // characters with a cell 14 wide and kept a larger size.
    EXPECT_EQ(spec.textSize, 15);
}

// ---- Layout ---------------------------------------------------------------

class BarcodeLayoutTest : public ::testing::Test {
protected:
    // The drawing is scaled by a / b, which is 1 unless a test asks for something else.
    BarcodeDrawing Lay(const BarcodeSpec& spec, int a = 1, int b = 1) {
        return LayOutBarcode(spec, a, b, measure);
    }
    FixedMeasure measure;
};

TEST_F(BarcodeLayoutTest, BarsStandWhereTheModulesSay) {
    BarcodeSpec spec = MakeSpec(kBarcodeEan13, "400638133393");
    BarcodeDrawing d = Lay(spec);
    ASSERT_TRUE(d.drawn);
    std::string modules = ModuleString(EncodeEan13("400638133393"));
    std::vector<BarcodeBar> expected;
    for (size_t i = 0; i < modules.size(); ++i) {
        // Only the first module of each run of ones starts a bar; the ones after it are part of
        // that bar.
        if (modules[i] != '1' || (i > 0 && modules[i - 1] == '1'))
            continue;
        size_t run = modules.find('0', i);
        // A run that reaches the end of the string has no zero after it, so the string's length
        // closes it.
        run = (run == std::string::npos ? modules.size() : run) - i;
        // With modules of 1 and a margin of 4, module i lies at x = 4 + i.
        expected.push_back({4 + int32_t(i), 4, int32_t(run), 72});
    }
    EXPECT_EQ(d.bars, expected);
    EXPECT_TRUE(d.glyphs.empty());

    // Twice the scale: twice the widths, twice the margin.
    BarcodeDrawing doubled = Lay(spec, 2, 1);
    ASSERT_EQ(doubled.bars.size(), expected.size());
    EXPECT_EQ(doubled.bars[0], (BarcodeBar{8, 8, 2, 144}));
    // The offset from the margin doubles, and the margin itself has become 8.
    EXPECT_EQ(doubled.bars.back().x, 8 + 2 * (expected.back().x - 4));
}

TEST_F(BarcodeLayoutTest, BarsAreThinnerAndSpacesWiderByHalfTheDifference) {
    BarcodeSpec spec = MakeSpec(kBarcodeEan13, "400638133393");
    spec.narrowWidth = 1;
    spec.spaceWidth = 3;  // a module of 2, bars 1 less, spaces 1 more
    BarcodeDrawing d = Lay(spec);
    ASSERT_GE(d.bars.size(), 4u);
    EXPECT_EQ(d.bars[0], (BarcodeBar{4, 4, 1, 72}));
    // The first bar is 2 - 1 = 1 wide and the space after it 2 + 1 = 3, so the second bar starts
    // at 4 + 1 + 3 = 8.
    EXPECT_EQ(d.bars[1], (BarcodeBar{8, 4, 1, 72}));
    // The digit 0 in set A, 0001101: a space of 3 modules, a bar of 2.
    EXPECT_EQ(d.bars[2], (BarcodeBar{16, 4, 3, 72}));
    EXPECT_EQ(d.bars[3], (BarcodeBar{22, 4, 1, 72}));
}

TEST_F(BarcodeLayoutTest, UpcAGuardsAndOuterDigitsKeepTheFullHeight) {
    BarcodeSpec spec = MakeSpec(kBarcodeUpcA, "03600029145");
    spec.showText = 1;
    BarcodeDrawing d = Lay(spec);
    ASSERT_EQ(d.bars.size(), 30u);
    std::string modules = ModuleString(EncodeUpcA("03600029145"));
    for (const BarcodeBar& bar : d.bars) {
        int module = bar.x - 4;
        // The first 10 modules are the left guard (3) and the first digit (7). The middle guard
        // takes 45 to 49, and after five more digits the last digit starts at 50 + 35 = 85.
        bool full = module < 10 || module >= 85 || (module >= 45 && module < 50);
        EXPECT_EQ(bar.height, full ? 72 : 67) << module;
        EXPECT_EQ(bar.y, 4);
    }
    // Digits 2-6 and 7-11 under the shortened bars, at the main size.
    EXPECT_EQ(d.glyphs.size(), 10u);
    for (const BarcodeGlyph& g : d.glyphs) {
        EXPECT_EQ(g.size, 10);
        EXPECT_EQ(g.y, 4 + 72 + 5);
    }
}

TEST_F(BarcodeLayoutTest, Ean13DigitsCentredInTheirCells) {
    BarcodeSpec spec = MakeSpec(kBarcodeEan13, "400638133393");
    spec.showText = 1;
    spec.showSystemDigit = 1;
    BarcodeDrawing d = Lay(spec);
    ASSERT_EQ(d.glyphs.size(), 13u);
    // The bars start ten modules in, to make room for the first digit.
    EXPECT_EQ(d.bars[0].x, 14);
    std::string text = "4006381333931";
    for (int k = 0; k < 6; ++k) {
        // The left guard covers 14 to 16, so the first cell starts at 17. A character 5 wide in a
        // cell of 7 is moved in by 1, which gives 18.
        EXPECT_EQ(d.glyphs[size_t(k)].x, 18 + 7 * k);
        EXPECT_EQ(d.glyphs[size_t(k)].character, text[size_t(1 + k)]);
        // The right half starts 50 modules after the first bar, at 64, and centring adds 1.
        EXPECT_EQ(d.glyphs[size_t(6 + k)].x, 65 + 7 * k);
        EXPECT_EQ(d.glyphs[size_t(6 + k)].character, text[size_t(7 + k)]);
    }
    // The leading digit comes after the twelve cell digits in the list, though it stands left of
    // the bars at the quiet margin.
    EXPECT_EQ(d.glyphs[12].x, 4);
    EXPECT_EQ(d.glyphs[12].character, '4');
    EXPECT_EQ(d.glyphs[12].y, 81);
}

TEST_F(BarcodeLayoutTest, UpcAOutsideDigitsAtFourFifthsSize) {
    BarcodeSpec spec = MakeSpec(kBarcodeUpcA, "03600029145");
    spec.showText = 1;
    spec.showSystemDigit = 1;
    spec.showCheckDigit = 1;
    BarcodeDrawing d = Lay(spec);
    // The bars start after the system digit (4 wide at size 8) and five modules.
    EXPECT_EQ(d.bars[0].x, 4 + 4 + 5);
    // The outside digits are the last two glyphs, the system digit before the check digit.
    const BarcodeGlyph& system = d.glyphs[d.glyphs.size() - 2];
    const BarcodeGlyph& check = d.glyphs.back();
    EXPECT_EQ(system.character, '0');
    EXPECT_EQ(system.x, 4);
    EXPECT_EQ(system.size, 8);
    // The data holds eleven digits and the renderer adds the twelfth. The digits in odd places sum
    // to 14 and the others to 16, so 3 * 14 + 16 = 58 and 2 more reach a multiple of ten.
    EXPECT_EQ(check.character, '2');
    // Five modules right of the right guard.
    int32_t guardEnd = d.bars.back().x + d.bars.back().width;
    // The guard's end is taken from the last bar, which holds here because there is no add-on
    // after it.
    EXPECT_EQ(check.x, guardEnd + 5);
    EXPECT_EQ(check.size, 8);
}

TEST_F(BarcodeLayoutTest, AddOnBarsBelowTheirTextBand) {
    BarcodeSpec spec = MakeSpec(kBarcodeUpcA, "0360002914512");
    spec.showText = 1;
    BarcodeDrawing d = Lay(spec);
    // Add-on bars begin ten modules after the right guard (at 4 + 95).
    std::vector<BarcodeBar> addOn;
    for (const BarcodeBar& bar : d.bars)
        if (bar.x >= 4 + 95 + 10)
            addOn.push_back(bar);
    ASSERT_FALSE(addOn.empty());
    for (const BarcodeBar& bar : addOn) {
        // The text band of 9 lies above the add-on's bars, so they start lower than the main ones.
        // They still end at 71, level with the shortened main bars at 4 + 67.
        EXPECT_EQ(bar.y, 4 + 9);
        EXPECT_EQ(bar.height, 58);
    }
    EXPECT_EQ(addOn[0].x, 109);
    // The two digits as one run centred over the add-on, above its bars.
    const BarcodeGlyph& first = d.glyphs[10];
    const BarcodeGlyph& second = d.glyphs[11];
    EXPECT_EQ(first.character, '1');
    EXPECT_EQ(first.x, 112);
    EXPECT_EQ(second.x, 119);
    EXPECT_EQ(first.y, 14);
}

TEST_F(BarcodeLayoutTest, IsbnLineOverTheBars) {
    BarcodeSpec spec = MakeSpec(kBarcodeIsbn, "030640615");
    spec.isbnPrefix = 1;
    spec.showText = 1;
    BarcodeDrawing d = Lay(spec);
    ASSERT_TRUE(d.drawn);
    // The 2 after the hyphen is the ISBN's own check digit, not the one in the bars. The weights
    // 10 down to 2 give a sum of 130, and 2 more reach 132, a multiple of 11.
    EXPECT_EQ(d.caption.text, " ISBN 030640615-2");
    EXPECT_EQ(d.caption.size, 10);
    EXPECT_EQ(d.caption.x, 2);
    EXPECT_EQ(d.caption.y, 2);
    // The bars move down by one and a half text sizes.
    EXPECT_EQ(d.bars[0], (BarcodeBar{4, 19, 1, 57}));
    std::string digits;
    for (const BarcodeGlyph& g : d.glyphs)
        digits.push_back(char(g.character));
    // The bars encode 978 and the nine digits with an EAN check digit: 27 + 3 * 22 = 93, so 7. The
    // leading 9 is absent because the system digit wasn't asked for.
    EXPECT_EQ(digits, "780306406157");

    // Too narrow for the line even at size 2: no line, full bars.
    spec.narrowWidth = spec.spaceWidth = 0.1;
    BarcodeDrawing narrow = Lay(spec);
    ASSERT_TRUE(narrow.drawn);
    EXPECT_TRUE(narrow.caption.text.empty());
    EXPECT_EQ(narrow.bars[0].y, 4);
    EXPECT_EQ(narrow.bars[0].height, 72);

    // Only three prefixes exist.
    spec = MakeSpec(kBarcodeIsbn, "030640615");
    spec.isbnPrefix = 3;
    BarcodeDrawing refused = Lay(spec);
    EXPECT_FALSE(refused.drawn);
    EXPECT_EQ(refused.error.message, "ISBN Incorrect Data");
}

TEST_F(BarcodeLayoutTest, IssnTakesPrefix977) {
    BarcodeSpec spec = MakeSpec(kBarcodeIssn, "031784700");
    spec.isbnPrefix = 2;
    spec.showText = 1;
    BarcodeDrawing d = Lay(spec);
    ASSERT_TRUE(d.drawn);
    EXPECT_EQ(d.caption.text, " ISSN 031784700-1");
    std::string digits;
    for (const BarcodeGlyph& g : d.glyphs)
        digits.push_back(char(g.character));
    // The leading 9 of 977 is again left out. The last digit is the EAN check digit: 30 + 3 * 23 =
    // 99, so 1.
    EXPECT_EQ(digits, "770317847001");
}

TEST_F(BarcodeLayoutTest, PostnetHasItsOwnSizes) {
    BarcodeSpec spec = MakeSpec(kBarcodePostnet, "12345");
    // Both values would show in the result if they were used: the bars below are still 1 wide and
    // at most 8 high.
    spec.barHeight = 200;
    spec.narrowWidth = 9;
    BarcodeDrawing d = Lay(spec);
    // Five digits and a check digit take five bars each, and a frame bar at either end makes 32.
    ASSERT_EQ(d.bars.size(), 32u);
    std::set<int32_t> bottoms;
    for (const BarcodeBar& bar : d.bars) {
        EXPECT_EQ(bar.width, 1);
        EXPECT_TRUE(bar.height == 8 || bar.height == 3) << bar.height;
        bottoms.insert(bar.y + bar.height);
    }
    // Tall and short bars share one lower edge: 4 + 8 and 9 + 3 both give 12.
    EXPECT_EQ(bottoms, (std::set<int32_t>{12}));
    EXPECT_EQ(d.bars[0].x, 4);
    EXPECT_EQ(d.bars[1].x, 7);
    EXPECT_TRUE(d.glyphs.empty());

    BarcodeDrawing refused = Lay(MakeSpec(kBarcodePostnet, "123456"));
    EXPECT_FALSE(refused.drawn);
    EXPECT_EQ(refused.error.message, "Postnet Incorrect Data");
    // Six digits are measured like a barcode, not by their message, and the box is those bounds,
    // (-4, -4, 106, 12), moved by the margin of 4.
    EXPECT_EQ(refused.error.box, (Rect{0, 0, 110, 16}));
}

TEST_F(BarcodeLayoutTest, FimBars) {
    BarcodeDrawing d = Lay(MakeSpec(kBarcodeFimC, "ignored"));
    ASSERT_TRUE(d.drawn);
    // The data plays no part; the bar positions follow from the symbology alone.
    EXPECT_EQ(Xs(d.bars), (std::vector<int32_t>{4, 8, 17, 26, 35, 40}));
    for (const BarcodeBar& bar : d.bars) {
        EXPECT_EQ(bar.width, 2);
        EXPECT_EQ(bar.height, 45);
    }
    // The outer bars half an inch apart.
    EXPECT_EQ(d.bars.back().x - d.bars.front().x, 36);
}

TEST_F(BarcodeLayoutTest, HorizontalBarsFillTheBarHeight) {
    BarcodeDrawing d = Lay(MakeSpec(kBarcodeHorizontalBars, ""));
    ASSERT_EQ(d.bars.size(), 8u);
    std::vector<int32_t> tops;
    for (const BarcodeBar& bar : d.bars) {
        tops.push_back(bar.y);
        EXPECT_EQ(bar.x, 4);
        EXPECT_EQ(bar.width, 72);
        EXPECT_EQ(bar.height, 5);
    }
    // The bars are 5 thick and repeat every 9, so a height of 72 holds 72 / 9 = 8 of them.
    EXPECT_EQ(tops, (std::vector<int32_t>{4, 13, 22, 31, 40, 49, 58, 67}));

    BarcodeSpec one = MakeSpec(kBarcodeHorizontalBars, "");
    one.barHeight = 0;
    // A height of 0 still gives one bar. A negative height gives none and is not an error.
    EXPECT_EQ(Lay(one).bars.size(), 1u);
    one.barHeight = -10;
    BarcodeDrawing none = Lay(one);
    EXPECT_TRUE(none.drawn);
    EXPECT_TRUE(none.bars.empty());
    // A damaged bar height does not make millions of bars.
    one.barHeight = 1e12;
    // The number of bars is held to the largest 16-bit value.
    EXPECT_EQ(Lay(one).bars.size(), 32767u);
}

TEST_F(BarcodeLayoutTest, Interleaved2of5WithBearerBarsAndText) {
    BarcodeSpec spec = MakeSpec(kBarcodeInterleaved2of5, "");
    spec.addCheckChar = 1;
    BarcodeDrawing empty = Lay(spec);
    // Start, the pair 00 and stop, from x to the end of the bounds.
    ASSERT_EQ(empty.bars.size(), 9u);
    EXPECT_EQ(empty.bars[0].x, 4);
    // The start takes 4 modules, each digit 9 (two wide elements of 3 and three narrow ones) and
    // the stop 5: 4 + 18 + 5 = 27.
    EXPECT_EQ(empty.bars.back().x + empty.bars.back().width, 4 + 27);

    spec = MakeSpec(kBarcodeInterleaved2of5, "1234");
    spec.addCheckChar = 1;
    spec.bearerBars = 1;
    spec.showText = 1;
    BarcodeDrawing d = Lay(spec);
    ASSERT_GE(d.bars.size(), 2u);
    // The bars take 4 + 6 * 9 + 5 = 63 modules, and the bearer bars reach one unit past them on
    // both sides, from 3 to 68.
    EXPECT_EQ(d.bars[0], (BarcodeBar{3, 4, 65, 5}));
    EXPECT_EQ(d.bars[1], (BarcodeBar{3, 4 + 70 - 10, 65, 5}));
    EXPECT_EQ(d.bars[2].height, 62);
    // "012348" without its first and last character, in cells of 9 from x + 4.
    std::vector<double> xs;
    std::string chars;
    for (const BarcodeGlyph& g : d.glyphs) {
        xs.push_back(g.x);
        chars.push_back(char(g.character));
        EXPECT_EQ(g.y, 76);
    }
    EXPECT_EQ(chars, "1234");
    // The cell of the 1 starts at 4 + 4 + 9 = 17, and a character 5 wide is centred in 9 by adding
    // 2.
    EXPECT_EQ(xs, (std::vector<double>{19, 28, 37, 46}));
}

TEST_F(BarcodeLayoutTest, Code39TextLineAndStars) {
    BarcodeSpec spec = MakeSpec(kBarcodeCode39, "abc");
    spec.showText = 1;
    BarcodeDrawing d = Lay(spec);
    std::string chars;
    std::vector<double> xs;
    for (const BarcodeGlyph& g : d.glyphs) {
        chars.push_back(char(g.character));
        xs.push_back(g.x);
    }
    // Lower-case data is shown in capitals.
    EXPECT_EQ(chars, "ABC");
    // A character takes 12 modules and a gap of 1. The start character still uses its 13 when it
    // isn't shown, so the A has the cell from 17 and is centred at 21.
    EXPECT_EQ(xs, (std::vector<double>{21, 34, 47}));
    for (const BarcodeBar& bar : d.bars)
        EXPECT_EQ(bar.height, 62);

    spec.showStartStop = 1;
    spec.addCheckChar = 1;
    chars.clear();
    for (const BarcodeGlyph& g : Lay(spec).glyphs)
        chars.push_back(char(g.character));
    // The check character is the sum of the values modulo 43: 10 + 11 + 12 = 33, which is X. The
    // stars are shown only on request.
    EXPECT_EQ(chars, "*ABCX*");
}

TEST_F(BarcodeLayoutTest, Code128TextCellsShareTheBounds) {
    BarcodeSpec spec = MakeSpec(kBarcodeCode128, "ABC");
    spec.showText = 1;
    spec.addCheckChar = 1;
    BarcodeDrawing d = Lay(spec);
    std::vector<double> xs;
    for (const BarcodeGlyph& g : d.glyphs)
        xs.push_back(g.x);
    // The code is 68 wide and is divided among four characters, the data and the check character,
    // so each cell is 17. Centring 5 in 17 adds 6, hence 4 + 6 = 10. The fourth cell stays empty
    // here.
    EXPECT_EQ(xs, (std::vector<double>{10, 27, 44}));

    spec.showStartStop = 1;
    d = Lay(spec);
    ASSERT_EQ(d.glyphs.size(), 4u);
    // In Code 128 the start and stop have no printable form, so this setting brings out the check
    // character. In code set B the sum is 104 + 33 + 2 * 34 + 3 * 35 = 310, which leaves 1 modulo
    // 103, the value of '!'.
    EXPECT_EQ(d.glyphs.back().character, '!');
    EXPECT_EQ(d.glyphs.back().x, 61);
}

TEST_F(BarcodeLayoutTest, ErrorBoxForRefusedData) {
    BarcodeSpec spec = MakeSpec(kBarcodeCode39, "[Counter]");
    BarcodeDrawing d = Lay(spec);
    EXPECT_FALSE(d.drawn);
    EXPECT_TRUE(d.bars.empty());
    EXPECT_EQ(d.error.message, "Code39 Counter Based");
    EXPECT_EQ(d.error.box, (Rect{0, 0, 108, 80}));
    // Size 10 is 100 wide, more than the box less its margin of 12.
    EXPECT_EQ(d.error.size, 9);
    // At size 9 a character is 4 wide, so 20 of them take 80 and (108 - 80) / 2 = 14.
    EXPECT_EQ(d.error.textX, 14);
    // The text's y is half of the box height plus the text size: (80 + 9) / 2, cut to 44.
    EXPECT_EQ(d.error.textY, 44);

    // At the caller's position, before the quiet margin.
    spec.x = 100;
    spec.y = 50;
    EXPECT_EQ(Lay(spec).error.box, (Rect{100, 50, 208, 130}));
}

TEST_F(BarcodeLayoutTest, Code128CounterPlaceholderIsForcedToTheErrorBox) {
    BarcodeDrawing d = Lay(MakeSpec(kBarcodeCode128, "[Counter]"));
    EXPECT_FALSE(d.drawn);
    EXPECT_EQ(d.error.message, "Code128 Counter Based");
    // The box is wider than the message needs, because the bounds calculation measured the
    // placeholder as encoded data: 123 modules and a margin of 4 on both sides.
    EXPECT_EQ(d.error.box, (Rect{0, 0, 131, 80}));
    // Only the counter placeholder is turned away; this one is encoded like ordinary text.
    EXPECT_TRUE(Lay(MakeSpec(kBarcodeCode128, "[Barcoded ZipCode]")).drawn);
}

TEST_F(BarcodeLayoutTest, ErrorBoxOfOtherRefusals) {
    EXPECT_EQ(Lay(MakeSpec(kBarcodeEan13, "[Counter]")).error.message, "EAN-13 Incorrect Data");
    EXPECT_EQ(Lay(MakeSpec(kBarcodeCode128,
                           "A\x01"
                           "B"))
                  .error.message,
              "Code128 Incorrect Data");
    // An unknown symbology: the box of the bounds the barcode spec brought.
    BarcodeSpec unknown = MakeSpec(16, "x");
    // The renderer can't measure such a symbology, so the bounds set here are what the box is made
    // from: 50 by 20, moved to the origin.
    unknown.bounds = {-4, -4, 46, 16};
    BarcodeDrawing d = Lay(unknown);
    EXPECT_FALSE(d.drawn);
    EXPECT_EQ(d.error.message, "Incorrect Data");
    EXPECT_EQ(d.error.box, (Rect{0, 0, 50, 20}));
}

TEST_F(BarcodeLayoutTest, ErrorFontShrinkStopsAtSizeOne) {
    FixedMeasure counted;
    // No room is left once the margin is taken off, so the size runs down from 200 until the lower
    // limit stops it.
    BarcodeErrorBox box = LayOutBarcodeErrorBox({0, 0, 3, 3}, "Code39 Incorrect Data", 200, counted);
    EXPECT_EQ(box.size, 1);
    EXPECT_LE(counted.extentCalls, 200);
    // Nothing to shrink when the text fits.
    box = LayOutBarcodeErrorBox({0, 0, 1000, 100}, "UPC-A Incorrect Data", 10, counted);
    EXPECT_EQ(box.size, 10);
    // The 20 characters at size 10 take 100 of the 1000 units.
    EXPECT_EQ(box.textX, (1000 - 100) / 2);
    EXPECT_EQ(box.textY, (10 + 100) / 2);
}

TEST_F(BarcodeLayoutTest, RotationTravelsWithTheDrawing) {
    BarcodeSpec spec = MakeSpec(kBarcodeCode39, "A");
    spec.angle = 30;
    spec.centreX = 100;
    spec.centreY = 200;
    BarcodeDrawing d = Lay(spec, 3, 2);
    EXPECT_DOUBLE_EQ(d.angle, 30);
    EXPECT_EQ(d.centre, (Point{100, 200}));
    // Positions stay unrotated; the renderer turns them about the centre.
    EXPECT_EQ(d.bars[0].y, 6);
}

TEST_F(BarcodeLayoutTest, DamagedRecordStaysInRange) {
    const char* data[] = {"12345", "0360002914512", "ABC", "[Counter]", ""};
    const double extremes[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -1e300, 1e300, 0};
    // Runs from 0 to 16 so that a symbology the renderer doesn't know is tried at both ends of the
    // range.
    for (int symbology = 0; symbology <= 16; ++symbology) {
        for (const char* d : data) {
            for (double v : extremes) {
                BarcodeSpec spec = MakeSpec(symbology, d);
                spec.showText = spec.showSystemDigit = spec.showCheckDigit = spec.showStartStop = 1;
                spec.addCheckChar = spec.bearerBars = 1;
                spec.isbnPrefix = 255;
                // The position is at both ends of the 32-bit range, so adding a margin, a width or
                // a height to it would overflow if it weren't bounded.
                spec.x = std::numeric_limits<int32_t>::max();
                spec.y = std::numeric_limits<int32_t>::min();
                spec.barHeight = v;
                spec.narrowWidth = v;
                spec.charGap = -v;
                spec.textSize = v;
                // Both scale terms are at the ends of the 16-bit range and give a ratio just above
                // -1, so positive measures turn negative as well.
                BarcodeDrawing drawing = Lay(spec, 32767, -32768);
                for (const BarcodeBar& bar : drawing.bars) {
                    // Whatever the measures were, a bar that reaches the drawing must not have a
                    // negative size.
                    EXPECT_GE(bar.width, 0);
                    EXPECT_GE(bar.height, 0);
                }
                Rect out;
                // The bounds are run on the same damaged spec with no expected value; the call
                // only has to finish.
                CalcBarcodeBounds(&spec, &out, 1, 1, measure);
            }
        }
    }
}

}  // namespace
