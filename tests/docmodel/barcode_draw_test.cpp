// Barcodes drawn through a drawing context: bars sampled along a scan line
// at several zooms and angles, the text under them, the bounds around
// them, the error box, and the context left as it was found.
#include "docmodel/barcode_draw.h"
#include "docmodel/barcode_code39_128_codabar.h"
#include "docmodel/barcode_postnet_fim_i25.h"
#include "docmodel/barcode_upc_ean.h"
#include "host/draw_recording.h"
#include "platform/rotation.h"
#include "platform/strings.h"

#include "barcode_test_support.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using barcode_test::MakeSpec;
using barcode_test::ModuleString;

constexpr QRgb kWhite = 0xFFFFFFFF;
// ColorRef keeps red in the low byte and blue in the third, the reverse of QRgb, so the two kinds
// of constant cannot be compared without conversion.
constexpr ColorRef kBlack = 0x000000;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kBlue = 0xFF0000;

host::FontSpec Font(const char* face, int32_t height) {
    host::FontSpec f;
    CopyToField(f.face, face);
    f.height = height;
    return f;
}

// The caller's side of a barcode drawing: a font, the bar brush, the text
// colour and a pen for the error box.
void PrepareCaller(host::DrawContext& dc, ColorRef bars = kBlack, ColorRef text = kBlack) {
    dc.setFont(Font("Liberation Sans", -12));
    dc.setBrush(host::Brush::solid(bars));
    // Bars less than two units wide are drawn in the text colour and not with the brush, so a test
    // that gives the two different colours can tell which way a bar was drawn.
    dc.setTextColor(text);
    dc.setPen(host::Pen{host::PenStyle::Solid, 1, kBlack});
}

// A point turned as the rotation routines turn it, without truncation.
struct Turn {
    double cx = 0;
    double cy = 0;
    double c = 1;
    double s = 0;

    Turn(Point centre, double angle) : cx(centre.x), cy(centre.y) {
        // The cosine of 90 degrees computed in floating point is a tiny number instead of 0. Exact
        // values keep a sample that lies on a pixel border from falling to the wrong side when it
        // is floored.
        if (angle == 90) {
            c = 0;
            s = 1;
        } else {
            c = std::cos(angle * kDegToRad);
            s = std::sin(angle * kDegToRad);
        }
    }
    // Takes a point of the upright barcode to the device. The turn is counterclockwise on a screen
    // whose y grows downward: about (100, 100) at 90 degrees, (10, 20) goes to x = 100 + (20 -
    // 100) = 20 and y = 100 - (10 - 100) = 190.
    void Forward(double u, double v, double* x, double* y) const {
        *x = cx + (u - cx) * c + (v - cy) * s;
        *y = cy + (v - cy) * c - (u - cx) * s;
    }
    // The inverse of Forward, with the signs of the sine terms swapped. It takes a device pixel
    // back to upright coordinates, where module and digit positions are simple sums whatever the
    // angle.
    void Back(double x, double y, double* u, double* v) const {
        *u = cx + c * (x - cx) - s * (y - cy);
        *v = cy + s * (x - cx) + c * (y - cy);
    }
};

// Draws on a real image and judges the result by its pixels. The context paints on image_ and is
// declared after it, so it is destroyed first; tests that need the calls themselves make their own
// context on a DrawRecording.
class BarcodeDrawTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(700, 700); }

    void Reset(int width, int height) {
        // The old context still refers to image_, so it has to go before the image is replaced.
        dc_.reset();
        image_ = QImage(width, height, QImage::Format_RGB32);
        image_.fill(kWhite);
        dc_ = std::make_unique<host::DrawContext>(image_);
        PrepareCaller(*dc_);
    }

    bool Ink(int x, int y) const {
        // A point off the image counts as blank, and any colour other than pure white counts as
        // ink, blended edge pixels included.
        return x >= 0 && y >= 0 && x < image_.width() && y < image_.height() && image_.pixel(x, y) != kWhite;
    }

    // Right and bottom exclusive; empty when nothing is drawn.
    Rect InkBounds() const {
        // Starts inside out, with the left at the full width and the right at 0, so the first
        // inked pixel sets all four sides.
        Rect r{image_.width(), image_.height(), 0, 0};
        bool any = false;
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x)
                if (image_.pixel(x, y) != kWhite) {
                    any = true;
                    r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1),
                         std::max(r.bottom, y + 1)};
                }
        return any ? r : Rect{};
    }

    // The bounds rectangle where it lands for a barcode at (x, y): its
    // top-left corner at the barcode's position.
    Rect BoundsBox(const BarcodeSpec& spec, int a, int b) {
        // CalcBarcodeBounds writes the fitted text size and the bounds into its spec. Measuring a
        // copy leaves the caller's spec as it was for the drawing that follows.
        BarcodeSpec copy = spec;
        Rect r;
        CalcBarcodeBounds(*dc_, &copy, &r, a, b);
        return {spec.x, spec.y, spec.x + r.width(), spec.y + r.height()};
    }

    QImage image_;
    std::unique_ptr<host::DrawContext> dc_;
};

// ---- Bars along a scan line ------------------------------------------------

struct ScanCase {
    const char* name;
    BarcodeSpec spec;
    std::string modules;  // '1' a bar module, from the symbol's first module
    int a;
    int b;
    double angle;
    double edgeTolerance;  // device units around module edges left unsampled
};

// A barcode without text, to be sampled by position. Bars and spaces get the same module width, so
// module k starts exactly k widths after the first one. The turning centre (350, 350) is the
// middle of the fixture's 700 by 700 image.
BarcodeSpec Scan(int symbology, const char* data, double moduleWidth, bool addCheck = false) {
    BarcodeSpec spec = MakeSpec(symbology, data);
    spec.narrowWidth = spec.spaceWidth = moduleWidth;
    spec.charGap = 1;
    spec.addCheckChar = addCheck;
    spec.barHeight = 40;
    spec.x = 150;
    spec.y = 200;
    spec.centreX = 350;
    spec.centreY = 350;
    return spec;
}

// Walks a line across the middle of the bars, from the quiet zone on one side to the one on the
// other, and compares each pixel it meets with the module that should lie there. The module
// strings come from the encoders, so this checks the drawing and not the encoding.
TEST_F(BarcodeDrawTest, BarsStandWhereTheModulesSay) {
    // Twelve digits are given and the encoder adds the check digit, here 1, which makes the usual
    // 95 modules.
    const std::string ean13 = ModuleString(EncodeEan13("400638133393"));
    // The last number of a row is the tolerance. Slanted edges cut through pixels, so the turned
    // rows need more of it: at 4:1 a module is 4 units wide, and leaving out 1.1 on both sides
    // still samples the middle 1.8.
    const ScanCase cases[] = {
        {"EAN-13 2:1", Scan(kBarcodeEan13, "400638133393", 1), ean13, 2, 1, 0, 0.25},
        // Half a zoom of two-point modules: one-unit bars drawn as lines.
        {"EAN-13 1:2", Scan(kBarcodeEan13, "400638133393", 2), ean13, 1, 2, 0, 0.25},
        {"EAN-13 3:1 at 90", Scan(kBarcodeEan13, "400638133393", 1), ean13, 3, 1, 90, 0.25},
        {"EAN-13 4:1 at 30", Scan(kBarcodeEan13, "400638133393", 1), ean13, 4, 1, 30, 1.1},
        {"Code 128 3:2 at 90", Scan(kBarcodeCode128, "Zendrel 42", 2, true),
         ModuleString(EncodeCode128("Zendrel 42", true)), 3, 2, 90, 0.25},
        {"Code 39 4:1 at 30", Scan(kBarcodeCode39, "ABC", 1, true), ModuleString(EncodeCode39("ABC", true)),
         4, 1, 30, 1.1},
        {"Codabar 2:1", Scan(kBarcodeCodabar, "A123B", 1, true), ModuleString(EncodeCodabar("A123B", true)),
         2, 1, 0, 0.25},
        {"I25 3:1 at 30", Scan(kBarcodeInterleaved2of5, "1234", 1, true),
         ModuleString(EncodeI25("1234", true)), 3, 1, 30, 0.9},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        image_.fill(kWhite);
        BarcodeSpec spec = c.spec;
        spec.angle = c.angle;
        ASSERT_TRUE(DrawBarcode(*dc_, spec, c.a, c.b));

        const double r = double(c.a) / c.b;
        const double m = spec.narrowWidth * r;
        // The margin before the first bar is 72 / 18 = 4 units at full size, scaled and then
        // truncated: 8 at 2:1, 6 at 3:2 and 2 at 1:2.
        const double q = std::trunc(72 * r / 18);
        const double x0 = spec.x + q;
        // Half way down the bars, well away from their ends.
        const double v = spec.y + q + spec.barHeight * r / 2;
        const Turn turn({spec.centreX, spec.centreY}, c.angle);
        const int n = int(c.modules.size());
        std::vector<bool> seen(size_t(n), false);
        int quietSamples = 0;
        // Starts four modules before the symbol and ends four after it, so blank paper is checked
        // too. Steps of a quarter unit give even the one-unit modules of the 1:2 row several
        // samples.
        for (double u = x0 - 4 * m; u < x0 + (n + 4) * m; u += 0.25) {
            double x = 0;
            double y = 0;
            turn.Forward(u, v, &x, &y);
            int px = int(std::floor(x));
            int py = int(std::floor(y));
            double pu = 0;
            double pv = 0;
            // The sample is judged by the centre of the pixel it fell in, turned back to the
            // upright barcode, because flooring has moved it away from the exact point (u, v).
            turn.Back(px + 0.5, py + 0.5, &pu, &pv);
            double t = (pu - x0) / m;
            double k = std::floor(t);
            // The distance to the nearer module edge in device units. With m = 4 and t = 2.25, k
            // is 2 and the edge is 0.25 * 4 = 1 away, which a tolerance of 1.1 leaves out.
            double edge = std::min(t - k, k + 1 - t) * m;
            if (edge < c.edgeTolerance)
                continue;
            bool inside = k >= 0 && k < n;
            bool bar = inside && c.modules[size_t(k)] == '1';
            ASSERT_EQ(Ink(px, py), bar) << "module " << k << " at " << px << "," << py;
            if (inside)
                seen[size_t(k)] = true;
            else
                ++quietSamples;
        }
        // Without this the loop could pass by skipping samples: each module must have been tested
        // at least once, and some of the quiet zone as well.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
        EXPECT_GT(quietSamples, 0);
    }
}

// ---- Text ------------------------------------------------------------------

// EAN-13 digits land in their seven-module cells under the bars, each cell
// inked about its middle, with the digits standing on the line the bottom
// alignment gives, whatever the angle.
TEST_F(BarcodeDrawTest, Ean13DigitsInTheirCells) {
    for (double angle : {0.0, 90.0, 30.0}) {
        SCOPED_TRACE(angle);
        image_.fill(kWhite);
        BarcodeSpec spec = Scan(kBarcodeEan13, "400638133393", 1);
        spec.showText = 1;
        spec.showSystemDigit = 1;
        spec.textSize = 10;
        spec.barHeight = 60;
        spec.angle = angle;
        ASSERT_TRUE(DrawBarcode(*dc_, spec, 3, 1));

        // The values of the spec at 3:1: a module of 1 becomes 3, the margin is 72 * 3 / 18 = 12,
        // the text size of 10 becomes 30 and the bar height of 60 becomes 180.
        const double m = 3;
        const double q = 12;
        const double size = 30;
        const double barsBottom = spec.y + q + 180;
        const double bars = spec.x + q + 10 * m;  // ten modules for the system digit
        host::DrawContext measuring;
        measuring.setFont(Font("Liberation Sans", -30));
        // The bottom of the text lies half a text size, 15 units, below the bars, and the baseline
        // is one descent above that.
        const double baseline = barsBottom + size / 2 - measuring.textMetrics().descent;

        // Cell 0 holds the system digit, 1-6 and 7-12 the two halves.
        std::vector<double> left{spec.x + q};
        // Three guard modules come before the left half. The right half starts after these, six
        // digits of seven modules and the five of the middle guard: 3 + 42 + 5 = 50. Cell 8, for
        // instance, starts at module 57.
        for (int k = 0; k < 6; ++k)
            left.push_back(bars + (3 + 7 * k) * m);
        for (int k = 0; k < 6; ++k)
            left.push_back(bars + (50 + 7 * k) * m);
        std::map<int, std::pair<double, int>> cells;  // sum of u, count
        double lowest = 0;
        const Turn turn({spec.centreX, spec.centreY}, angle);
        for (int y = 0; y < image_.height(); ++y) {
            for (int x = 0; x < image_.width(); ++x) {
                if (!Ink(x, y))
                    continue;
                double u = 0;
                double v = 0;
                // Each inked pixel is turned back first, so the same cell positions serve all
                // three angles.
                turn.Back(x + 0.5, y + 0.5, &u, &v);
                if (v < barsBottom + 1.5)
                    continue;  // bars, or digits beside the bars
                lowest = std::max(lowest, v);
                for (int i = 0; i < 13; ++i) {
                    double width = i == 0 ? 10 * m : 7 * m;
                    if (u >= left[size_t(i)] && u < left[size_t(i)] + width) {
                        cells[i].first += u;
                        ++cells[i].second;
                    }
                }
            }
        }
        for (int i = 1; i < 13; ++i) {
            ASSERT_GT(cells[i].second, 5) << "cell " << i;
            // The mean position of the ink should be near the middle of the cell, 3.5 modules in.
            // The slack of 5 units, in a cell 21 wide, allows for digits whose shape is not
            // symmetrical.
            double centroid = cells[i].first / cells[i].second;
            EXPECT_NEAR(centroid, left[size_t(i)] + 3.5 * m, 5.0) << "cell " << i;
        }
        // The system digit has a wider cell of ten modules and is only required to leave ink
        // there, centred to the left of the bars.
        EXPECT_GT(cells[0].second, 5);
        EXPECT_LT(cells[0].first / cells[0].second, bars);
        // Digits have no descenders, so their lowest ink should lie on the baseline, give or take
        // the rounding of the turn.
        EXPECT_NEAR(lowest, baseline, 2.0);
    }
}

// Records the same barcode upright and turned by 90 degrees, then pairs the calls by their order.
// Each turned call must be the upright one put through RotatePoints, so text and bars move as one
// piece.
TEST_F(BarcodeDrawTest, CharactersTurnWithTheBarcode) {
    BarcodeSpec spec = Scan(kBarcodeCode39, "ABC", 1);
    spec.showText = 1;
    spec.showStartStop = 1;
    spec.textSize = 10;
    host::DrawRecording straight;
    host::DrawRecording turned;
    {
        host::DrawContext dc(straight);
        PrepareCaller(dc, kBlack, kRed);
        ASSERT_TRUE(DrawBarcode(dc, spec, 2, 1));
    }
    spec.angle = 90;
    {
        host::DrawContext dc(turned);
        PrepareCaller(dc, kBlack, kRed);
        ASSERT_TRUE(DrawBarcode(dc, spec, 2, 1));
    }
    auto texts = straight.named("TextOut");
    auto turnedTexts = turned.named("TextOut");
    // One call for each character, with the start and stop characters counted: *, A, B, C and *.
    ASSERT_EQ(texts.size(), 5u);
    ASSERT_EQ(turnedTexts.size(), texts.size());
    std::string line;
    for (size_t i = 0; i < texts.size(); ++i) {
        line += texts[i]->text;
        // The text size of 10 at 2:1, given to the font as a negative height. The escapement below
        // is in tenths of a degree, so 900 stands for 90 degrees.
        EXPECT_EQ(texts[i]->font.height, -20);
        EXPECT_EQ(texts[i]->font.escapement, 0);
        EXPECT_EQ(texts[i]->textColor, kRed);
        EXPECT_EQ(texts[i]->bkMode, host::BkMode::Transparent);
        EXPECT_EQ(turnedTexts[i]->font.escapement, 900);
        Point p = texts[i]->points[0];
        RotatePoints(&p, 1, spec.centreX, spec.centreY, 90);
        EXPECT_EQ(turnedTexts[i]->points[0], p);
    }
    EXPECT_EQ(line, "*ABC*");

    // Every bar is the straight one turned about the centre.
    auto regions = straight.named("PaintRegion");
    auto turnedRegions = turned.named("PaintRegion");
    ASSERT_EQ(regions.size(), 25u);  // five bars to each of *ABC*
    ASSERT_EQ(turnedRegions.size(), regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        // A quarter turn takes the top-right corner to the top-left.
        Rect r = regions[i]->region->bounds();
        Point corners[2] = {{r.right, r.top}, {r.left, r.bottom}};
        RotatePoints(corners, 2, spec.centreX, spec.centreY, 90);
        EXPECT_EQ(turnedRegions[i]->region->bounds(),
                  (Rect{corners[0].x, corners[0].y, corners[1].x, corners[1].y}));
    }
}

TEST_F(BarcodeDrawTest, IsbnLineOverTheBars) {
    BarcodeSpec spec = Scan(kBarcodeIsbn, "030640615", 1);
    spec.isbnPrefix = 1;
    spec.showText = 1;
    spec.textSize = 10;
    spec.barHeight = 72;
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    PrepareCaller(dc);
    ASSERT_TRUE(DrawBarcode(dc, spec, 2, 1));
    auto texts = recording.named("TextOut");
    ASSERT_FALSE(texts.empty());
    // The line is one call, from its top-left corner in the quiet margin,
    // at a size that fits the symbol's width.
    const host::DrawCall* line = texts.back();
    EXPECT_EQ(line->text, " ISBN 030640615-2");
    // The size is read back from the call because it was fitted to the font's measured width. The
    // positions that follow are worked out from it.
    const int32_t n = -line->font.height;
    EXPECT_GT(n, 5);
    EXPECT_EQ(line->points[0], (Point{spec.x + n / 4, spec.y + n / 4}));
    host::DrawContext measuring;
    measuring.setFont(line->font);
    // The width to fit is the 95 modules at two units each, less the margin of 72 * 2 / 18 = 8.
    EXPECT_LE(measuring.textExtent(line->text.data(), int32_t(line->text.size())).cx, 95 * 2 - 8);
    // Every bar starts below it.
    const int32_t barsTop = BarcodeTrunc(spec.y + 8 + 1.5 * n);
    for (const host::DrawCall* bar : recording.named("PaintRegion"))
        EXPECT_EQ(bar->region->bounds().top, barsTop);

    image_.fill(kWhite);
    ASSERT_TRUE(DrawBarcode(*dc_, spec, 2, 1));
    Rect ink = InkBounds();
    // Ink this far above the bars can only be the line of text, so the line was painted and not
    // just recorded.
    EXPECT_LT(ink.top, barsTop - n / 2);
    EXPECT_GE(ink.top, spec.y + n / 4);
}

// ---- Bounds ----------------------------------------------------------------

struct BoundsCase {
    const char* name;
    BarcodeSpec spec;
    bool barsFillTheWidth;  // the drawing's ink is exactly the bounds less Q
};

// Builds a spec for the bounds tests, with one bit of flags for each option: 7 is text with system
// and check digits, and 1 | 8 | 16 is text with check character and start and stop characters. The
// widths of 1.1 and 1.3 are uneven on purpose, so truncated positions and widths come into play.
BarcodeSpec Bounded(int symbology, const char* data, int flags = 0) {
    BarcodeSpec spec = MakeSpec(symbology, data);
    spec.showText = (flags & 1) != 0;
    spec.showSystemDigit = (flags & 2) != 0;
    spec.showCheckDigit = (flags & 4) != 0;
    spec.addCheckChar = (flags & 8) != 0;
    spec.showStartStop = (flags & 16) != 0;
    spec.bearerBars = (flags & 32) != 0;
    spec.isbnPrefix = 1;
    spec.narrowWidth = 1.1;
    spec.spaceWidth = 1.3;
    spec.barHeight = 50;
    spec.textSize = 9;
    spec.x = 30;
    spec.y = 40;
    spec.centreX = 300;
    spec.centreY = 300;
    return spec;
}

// Shared by the upright and the turned test. The rows that claim an exact fit use flags 0 or 8, so
// they have no text and the bars alone decide where the ink ends.
const std::vector<BoundsCase>& BoundsCases() {
    static const std::vector<BoundsCase> cases = {
        {"EAN-13", Bounded(kBarcodeEan13, "400638133393"), true},
        {"EAN-13 text +5", Bounded(kBarcodeEan13, "40063813339312345", 3), false},
        {"UPC-A text", Bounded(kBarcodeUpcA, "03600029145", 7), false},
        {"UPC-A +2", Bounded(kBarcodeUpcA, "0360002914512", 1), false},
        {"UPC-E text +2", Bounded(kBarcodeUpcE, "12345612", 7), false},
        {"EAN-8 text +5", Bounded(kBarcodeEan8, "963850712345", 1), false},
        {"ISBN", Bounded(kBarcodeIsbn, "030640615", 3), false},
        {"ISSN +2", Bounded(kBarcodeIssn, "03178471212", 1), false},
        {"Code 39", Bounded(kBarcodeCode39, "CODE 39", 8), true},
        {"Code 39 text", Bounded(kBarcodeCode39, "CODE 39", 1 | 8 | 16), false},
        {"Code 128", Bounded(kBarcodeCode128, "Zendrel 42", 8), true},
        {"Code 128 text", Bounded(kBarcodeCode128, "Zendrel 42", 1 | 8 | 16), false},
        {"Codabar", Bounded(kBarcodeCodabar, "A40156B", 8), true},
        {"Codabar punctuation", Bounded(kBarcodeCodabar, "C1:2/3.4+D", 1), false},
        {"I25", Bounded(kBarcodeInterleaved2of5, "1234", 8), true},
        {"I25 text", Bounded(kBarcodeInterleaved2of5, "12345", 1 | 16), false},
        {"POSTNET", Bounded(kBarcodePostnet, "555551234"), false},
        {"FIM B", Bounded(kBarcodeFimB, ""), false},
        {"horizontal bars", Bounded(kBarcodeHorizontalBars, ""), false},
    };
    return cases;
}

// Compares what CalcBarcodeBounds promises with the ink DrawBarcode leaves. Ink outside the bounds
// fails for each row; the rows of bars alone must also fill the bounds up to the margin, so bounds
// that are far too large fail there as well.
TEST_F(BarcodeDrawTest, DrawingStaysInsideItsBounds) {
    const std::pair<int, int> zooms[] = {{1, 1}, {2, 1}, {3, 2}, {1, 2}};
    for (const BoundsCase& c : BoundsCases()) {
        for (auto [a, b] : zooms) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(a) + "/" + std::to_string(b));
            image_.fill(kWhite);
            Rect box = BoundsBox(c.spec, a, b);
            ASSERT_TRUE(DrawBarcode(*dc_, c.spec, a, b));
            Rect ink = InkBounds();
            ASSERT_FALSE(ink.isEmpty());
            EXPECT_GE(ink.left, box.left);
            EXPECT_GE(ink.top, box.top);
            EXPECT_LE(ink.right, box.right);
            EXPECT_LE(ink.bottom, box.bottom);
            if (c.barsFillTheWidth) {
                // The margin on each side, worked out as a product with 1/18 and then truncated. A
                // division by 18 may differ in the last place, which truncation can turn into a
                // whole unit.
                int32_t q = BarcodeTrunc(72.0 * a / b * 0.05555555555555555);
                EXPECT_EQ(ink.left, box.left + q);
                EXPECT_EQ(ink.top, box.top + q);
                // Give or take what truncating each bar's place and width
                // may take, and the unit a bar thinner than one is given.
                EXPECT_LE(ink.right, box.right - q + 1);
                EXPECT_GE(ink.right, box.right - q - 3);
                EXPECT_GE(ink.bottom, box.bottom - q - 1);
            }
        }
    }
}

TEST_F(BarcodeDrawTest, TurnedDrawingStaysInsideItsTurnedBounds) {
    for (const BoundsCase& c : BoundsCases()) {
        for (double angle : {90.0, 30.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(angle));
            image_.fill(kWhite);
            BarcodeSpec spec = c.spec;
            spec.angle = angle;
            Rect box = BoundsBox(spec, 2, 1);
            Point corners[4] = {
                {box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
            // The corners of the upright bounds are turned like the barcode, and the smallest
            // upright rectangle around them is taken, since the ink can only be measured along the
            // image's axes.
            RotatePoints(corners, 4, spec.centreX, spec.centreY, angle);
            Rect turned{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
            for (const Point& p : corners)
                turned = {std::min(turned.left, p.x), std::min(turned.top, p.y), std::max(turned.right, p.x),
                          std::max(turned.bottom, p.y)};
            ASSERT_TRUE(DrawBarcode(*dc_, spec, 2, 1));
            Rect ink = InkBounds();
            // One unit of slack on each side, because turned points are cut to whole units.
            EXPECT_GE(ink.left, turned.left - 1);
            EXPECT_GE(ink.top, turned.top - 1);
            EXPECT_LE(ink.right, turned.right + 1);
            EXPECT_LE(ink.bottom, turned.bottom + 1);
        }
    }
}

TEST_F(BarcodeDrawTest, BoundsMeasureWithTheContextsFonts) {
    // The text size is fitted at the barcode's own scale: cut to half the
    // bar height when the modules are wide enough for any digit.
    BarcodeSpec spec = Bounded(kBarcodeEan13, "400638133393", 1);
    spec.narrowWidth = spec.spaceWidth = 5;
    spec.barHeight = 40;
    spec.textSize = 50;
    Rect out;
    CalcBarcodeBounds(*dc_, &spec, &out, 3, 1);
    // Half the bar height of 40. The result is in the barcode's own units, so the zoom of 3:1 does
    // not appear in it.
    EXPECT_EQ(spec.textSize, 20);
    // The bounds are returned twice, in the spec and through the pointer, and the two must agree.
    EXPECT_EQ(spec.bounds, out);

    // Narrow modules shrink it until an average character fits a digit.
    spec.narrowWidth = spec.spaceWidth = 0.5;
    spec.textSize = 20;
    CalcBarcodeBounds(*dc_, &spec, &out, 1, 1);
    host::DrawContext measuring;
    measuring.setFont(Font("Liberation Sans", -int32_t(spec.textSize)));
    // A digit is seven modules wide, so modules of 0.5 leave 7 * 0.5 = 3.5 units for an average
    // character.
    EXPECT_LE(measuring.textMetrics().aveCharWidth, 3.5);
    EXPECT_LT(spec.textSize, 20);

    // Refused data measures its message in Arial at the caller's height,
    // whatever the caller's face and weight.
    host::FontSpec caller = Font("Liberation Serif", -17);
    caller.weight = 700;
    dc_->setFont(caller);
    BarcodeSpec refused = Bounded(kBarcodeUpcE, "[Counter]");
    CalcBarcodeBounds(*dc_, &refused, &out, 1, 1);
    host::FontSpec arial = Font("Arial", -17);
    arial.weight = 400;
    measuring.setFont(arial);
    // The bounds are the message's width plus 4, the margin of 72 / 18 at 1:1, and the bar height
    // of 50 plus the same 4. The 19 is the length of the message.
    EXPECT_EQ(out.right - 4, measuring.textExtent("UPC-E Counter Based", 19).cx);
    EXPECT_EQ(out.bottom - 4, 50);
    // Measuring selects other fonts into the context, so the caller's bold serif must be back
    // afterwards.
    EXPECT_EQ(dc_->font(), caller);
}

// ---- The error box ---------------------------------------------------------

TEST_F(BarcodeDrawTest, ErrorBoxInsteadOfBars) {
    // A colon is not in the Code 39 character set, so the data is refused and the box is drawn in
    // place of bars.
    BarcodeSpec spec = Bounded(kBarcodeCode39, "A:B");
    spec.textSize = 12;
    Rect box = BoundsBox(spec, 2, 1);
    EXPECT_FALSE(DrawBarcode(*dc_, spec, 2, 1));

    // The outline in the pen, the message in the middle of the box.
    EXPECT_TRUE(Ink(box.left, (box.top + box.bottom) / 2));
    EXPECT_TRUE(Ink((box.left + box.right) / 2, box.top));
    EXPECT_TRUE(Ink(box.right, (box.top + box.bottom) / 2));
    EXPECT_TRUE(Ink((box.left + box.right) / 2, box.bottom));
    Rect ink = InkBounds();
    // The outline runs on the right and bottom coordinates themselves, while InkBounds gives
    // exclusive sides; hence the one more on both.
    EXPECT_EQ(ink, (Rect{box.left, box.top, box.right + 1, box.bottom + 1}));
    // Counts ink well inside the outline, so the message must really be there and not just the
    // frame.
    int inside = 0;
    for (int y = box.top + 2; y < box.bottom - 1; ++y)
        for (int x = box.left + 2; x < box.right - 1; ++x)
            inside += Ink(x, y);
    EXPECT_GT(inside, 50);

    host::DrawRecording recording;
    host::DrawContext dc(recording);
    PrepareCaller(dc);
    spec.angle = 90;
    EXPECT_FALSE(DrawBarcode(dc, spec, 2, 1));
    // The outline is a single closed line of five points, ending where it began. Turned, it is
    // compared point by point with the upright corners put through RotatePoints.
    ASSERT_EQ(recording.count("Polyline"), 1u);
    Point corners[5] = {{box.left, box.top},
                        {box.right, box.top},
                        {box.right, box.bottom},
                        {box.left, box.bottom},
                        {box.left, box.top}};
    RotatePoints(corners, 5, spec.centreX, spec.centreY, 90);
    EXPECT_EQ(recording.named("Polyline")[0]->points, std::vector<Point>(corners, corners + 5));
    auto texts = recording.named("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "Code39 Incorrect Data");
    EXPECT_EQ(texts[0]->font.escapement, 900);
    // Refused data must not leave a partial symbol behind the box.
    EXPECT_EQ(recording.count("PaintRegion"), 0u);
}

TEST_F(BarcodeDrawTest, ErrorMessagesOfPlaceholdersAndRefusals) {
    struct Case {
        int symbology;
        const char* data;
        const char* message;
    };
    // The placeholder [Counter] has a message of its own for Code 39, Code 128 and UPC-A, while
    // EAN-13 reports it as incorrect data. The refusals that follow are six digits for POSTNET, a
    // Codabar text that does not end in A to D, and a letter in Interleaved 2 of 5. Symbology 16
    // gets the message without a name in front.
    const Case cases[] = {
        {kBarcodeCode39, "[Counter]", "Code39 Counter Based"},
        {kBarcodeCode128, "[Counter]", "Code128 Counter Based"},
        {kBarcodeUpcA, "[Counter]", "UPC-A Counter Based"},
        {kBarcodeEan13, "[Counter]", "EAN-13 Incorrect Data"},
        {kBarcodePostnet, "123456", "Postnet Incorrect Data"},
        {kBarcodeCodabar, "A12E", "Codabar Incorrect Data"},
        {kBarcodeInterleaved2of5, "12a", "Interleaved Incorrect Data"},
        {16, "1", "Incorrect Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        host::DrawRecording recording;
        host::DrawContext dc(recording);
        PrepareCaller(dc);
        BarcodeSpec spec = Bounded(c.symbology, c.data);
        EXPECT_FALSE(DrawBarcode(dc, spec, 1, 1));
        auto texts = recording.named("TextOut");
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, c.message);
    }
    // A merge field's name is data like any other to Code 128.
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    PrepareCaller(dc);
    EXPECT_TRUE(DrawBarcode(dc, Bounded(kBarcodeCode128, "[Barcoded ZipCode]"), 1, 1));
    // The spec shows no text, so a single text call here would be an error message.
    EXPECT_EQ(recording.count("TextOut"), 0u);
}

TEST_F(BarcodeDrawTest, ErrorFontShrinksToFitAndStopsAtOne) {
    // Room for the message at a smaller size than asked for.
    BarcodeSpec spec = Bounded(kBarcodeEan8, "12");
    spec.textSize = 60;
    // Tall bars leave plenty of height, so it is the width of the box that limits the size.
    spec.barHeight = 200;
    host::DrawRecording recording;
    {
        host::DrawContext dc(recording);
        PrepareCaller(dc);
        EXPECT_FALSE(DrawBarcode(dc, spec, 1, 1));
        const host::DrawCall* text = recording.named("TextOut")[0];
        int32_t size = -text->font.height;
        Rect box = BoundsBox(spec, 1, 1);
        // A twelfth of the box's shorter side is kept free at both ends of the message.
        int32_t margin = 2 * (std::min(box.width(), box.height()) / 12);
        host::DrawContext measuring;
        host::FontSpec font = Font("Liberation Sans", -size);
        measuring.setFont(font);
        EXPECT_LE(measuring.textExtent(text->text.data(), int32_t(text->text.size())).cx,
                  box.width() - margin);
        // One size larger must no longer fit, which shows that the shrinking stops at the first
        // size that does and goes no further.
        font.height = -(size + 1);
        measuring.setFont(font);
        EXPECT_GT(measuring.textExtent(text->text.data(), int32_t(text->text.size())).cx,
                  box.width() - margin);
        EXPECT_LT(size, 60);
    }

    // A box too small for any text (no margin and no height at an eighth):
    // the smallest size, and an end.
    BarcodeSpec tiny = Bounded(kBarcodeCode39, "a:b");
    tiny.barHeight = 0.5;
    // At 1:8 this is still a large size to start from, so the search has to go all the way down to
    // 1 and must then stop, although even that does not fit.
    tiny.textSize = 300;
    recording.clear();
    host::DrawContext dc(recording);
    PrepareCaller(dc);
    EXPECT_FALSE(DrawBarcode(dc, tiny, 1, 8));
    ASSERT_EQ(recording.count("TextOut"), 1u);
    EXPECT_EQ(recording.named("TextOut")[0]->font.height, -1);
}

// ---- Single bars and the font of errors -------------------------------------

TEST_F(BarcodeDrawTest, BarsAreFilledOrThinLines) {
    struct Case {
        int32_t width;
        int32_t height;
        double angle;
        Rect expected;
        ColorRef color;
    };
    const Case cases[] = {
        {4, 30, 0, {10, 20, 14, 50}, kBlue},
        {-4, -30, 0, {10, 20, 14, 50}, kBlue},  // sizes count as positive
        {2, 30, 0, {10, 20, 12, 50}, kBlue},
        {1, 30, 0, {10, 20, 11, 50}, kRed},  // thin bars keep a unit's width
        {0, 30, 0, {10, 20, 11, 50}, kRed},
        // Turned a quarter about (100, 100): x' = 100 + (y - 100), y' = 100 - (x - 100).
        {4, 30, 90, {20, 186, 50, 190}, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        image_.fill(kWhite);
        PrepareCaller(*dc_, kBlue, kRed);
        // A wide dashed pen would show in the pixels if a thin bar were drawn with it. DrawBar has
        // to use a pen of its own and then put this one back.
        host::Pen pen{host::PenStyle::Dash, 3, kBlack};
        dc_->setPen(pen);
        // The bar starts at (10, 20) and turns about (100, 100). A bar of 4 by 30 covers x 10 to
        // 14 and y 20 to 50; after the quarter turn its y range becomes x 20 to 50, and its x
        // range becomes y 190 down to 186.
        DrawBar(*dc_, 10, 20, c.width, c.height, c.angle, {100, 100});
        EXPECT_EQ(InkBounds(), c.expected);
        const QRgb color = qRgb(ColorRed(c.color), ColorGreen(c.color), ColorBlue(c.color));
        // The right outline is not enough: each pixel within it must have the brush colour for a
        // filled bar, or the text colour for a thin one.
        int wrong = 0;
        for (int y = c.expected.top; y < c.expected.bottom; ++y)
            for (int x = c.expected.left; x < c.expected.right; ++x)
                wrong += image_.pixel(x, y) != color;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(dc_->pen(), pen);
    }
}

TEST_F(BarcodeDrawTest, ThinBarsDoNotVanishAtSmallZoom) {
    BarcodeSpec spec = Bounded(kBarcodeEan13, "400638133393");
    spec.narrowWidth = spec.spaceWidth = 1;
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    PrepareCaller(dc, kBlack, kRed);
    // At 1:4 a module is a quarter of a unit, and the widest bar of four modules is one unit. The
    // thirty bars are two in each of the three guards and two in each of the twelve digits.
    ASSERT_TRUE(DrawBarcode(dc, spec, 1, 4));
    // Thirty bars, all under two units wide: lines in the text colour.
    auto lines = recording.named("Polyline");
    EXPECT_EQ(lines.size(), 30u);
    EXPECT_EQ(recording.count("PaintRegion"), 0u);
    for (const host::DrawCall* line : lines)
        EXPECT_EQ(line->pen.color, kRed);

    ASSERT_TRUE(DrawBarcode(*dc_, spec, 1, 4));
    // The 95 modules cover nearly 24 units at this zoom, so ink over more than 15 shows that the
    // symbol did not collapse.
    EXPECT_GT(InkBounds().width(), 15);
}

TEST_F(BarcodeDrawTest, ErrorFontIsArialAtTheCurrentHeight) {
    // Every value set here differs from the one expected below, apart from the height, which is
    // the one the error font takes over.
    host::FontSpec font = Font("Liberation Serif", -17);
    font.weight = 700;
    font.width = 5;
    font.charset = host::charset::EastEurope;
    font.pitchAndFamily = 0x12;
    dc_->setFont(font);
    SetBarcodeErrorFont(*dc_);
    const host::FontSpec& error = dc_->font();
    EXPECT_STREQ(error.face, "Arial");
    EXPECT_EQ(error.weight, 400);
    EXPECT_EQ(error.charset, host::charset::Ansi);
    EXPECT_EQ(error.pitchAndFamily, 0x31);
    EXPECT_EQ(error.height, -17);
    EXPECT_EQ(error.width, 0);
}

// ---- The caller's context -----------------------------------------------------

TEST_F(BarcodeDrawTest, ContextLeftAsFound) {
    // The four specs take different paths through the drawing: digits under the bars, the ISBN
    // line above them, the error box, and bars alone.
    const BarcodeSpec specs[] = {Bounded(kBarcodeUpcA, "03600029145", 7),
                                 Bounded(kBarcodeIsbn, "030640615", 1), Bounded(kBarcodeCode39, "a:b"),
                                 Bounded(kBarcodeEan13, "400638133393")};
    // Settings that the drawing code is unlikely to use itself, so one it changes and does not
    // restore is noticed. Text drawn with kTextAlignUpdateCp moves the current position, which is
    // why that is set to (7, 9) and checked too.
    dc_->setTextAlign(host::kTextAlignBaseline | host::kTextAlignUpdateCp);
    dc_->setBkMode(host::BkMode::Opaque);
    dc_->moveTo(7, 9);
    host::FontSpec font = dc_->font();
    font.escapement = 450;
    dc_->setFont(font);
    // Taken by value, since the angle is changed here and CalcBarcodeBounds writes into the spec.
    for (BarcodeSpec spec : specs) {
        spec.angle = 30;
        DrawBarcode(*dc_, spec, 3, 2);
        Rect out;
        CalcBarcodeBounds(*dc_, &spec, &out, 3, 2);
        EXPECT_EQ(dc_->font(), font);
        EXPECT_EQ(dc_->textAlign(), host::kTextAlignBaseline | host::kTextAlignUpdateCp);
        EXPECT_EQ(dc_->bkMode(), host::BkMode::Opaque);
        EXPECT_EQ(dc_->textColor(), kBlack);
        EXPECT_EQ(dc_->brush(), host::Brush::solid(kBlack));
        EXPECT_EQ(dc_->pen(), (host::Pen{host::PenStyle::Solid, 1, kBlack}));
        EXPECT_EQ(dc_->currentPosition(), (Point{7, 9}));
    }
}

// Feeds values that a damaged record could hold. The results of the drawing are ignored: what
// counts is that each call returns and that the caller's font is in place at the end.
TEST_F(BarcodeDrawTest, DamagedRecordDrawsWithoutHarm) {
    Reset(60, 60);
    // None of these can be converted to a 32-bit integer with a defined result in C++, so they
    // have to be caught before any size or position is cut to whole units.
    const double extremes[] = {std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), -1e300};
    // Runs up to 16, the number that gets the error message without a name, so an unknown
    // symbology is included.
    for (int symbology = 0; symbology <= 16; ++symbology) {
        for (double v : extremes) {
            BarcodeSpec spec = MakeSpec(symbology, "0360002914512");
            spec.showText = spec.showSystemDigit = spec.showCheckDigit = spec.showStartStop = 1;
            spec.barHeight = v;
            spec.narrowWidth = v;
            spec.textSize = v;
            spec.angle = v;
            DrawBarcode(*dc_, spec, 1, 1);
        }
        BarcodeSpec spec = MakeSpec(symbology, "12345");
        // Positions at both ends of the integer range, with a negative zoom, so that adding even a
        // small width or margin could overflow.
        spec.x = std::numeric_limits<int32_t>::max();
        spec.y = std::numeric_limits<int32_t>::min();
        DrawBarcode(*dc_, spec, 32767, -32768);
    }
    // Bars and boxes billions of units long, turned: no region or line of
    // that length is made.
    for (int symbology : {kBarcodeEan13, kBarcodeCode39}) {
        // The colon makes Code 39 draw its error box, while the EAN-13 data is good and draws
        // bars, so both kinds of drawing meet the huge sizes.
        BarcodeSpec spec = MakeSpec(symbology, symbology == kBarcodeCode39 ? "A:B" : "400638133393");
        spec.barHeight = 1e12;
        spec.textSize = 1e12;
        // Less its whole turns this is 310 degrees, a slanted angle, so the long bars cannot be
        // handled as upright rectangles.
        spec.angle = 1e9 + 30;
        DrawBarcode(*dc_, spec, 1, 1);
    }
    EXPECT_EQ(dc_->font(), Font("Liberation Sans", -12));
}

}  // namespace
