// A frame shows in layers: its background, its fill over it, a white coat
// under its border and the border over that, then its edge. Where a layer
// leaves pixels open, the one below shows through them in the view; where
// it covers them all, the view draws the one below no more, and nothing of
// a frame the frames above hide shows.
#include "support/tool_session_fixture.h"

#include "docmodel/color_table.h"
#include "platform/fill_pattern_source.h"

#include <set>

namespace frame_layers_view {

// Checkered bitmap patterns: both colours in every 2 x 2 pixels.
class CheckerPatterns : public FillPatternSource {
public:
    int16_t count() const override { return 2; }
    QImage pattern(int16_t) const override {
        QImage image(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        return image;
    }
};

constexpr uint8_t kBack = 4;
constexpr uint8_t kFill = 2;
constexpr uint8_t kLine = 6;
constexpr uint8_t kHatch = 3;        // the second hatch
constexpr uint8_t kFirstBitmap = 8;  // after the six hatches
constexpr QRgb kPoison = 0xFF01FE03;

class FrameLayersViewTest : public ToolSessionTest {
protected:
    void SetUp() override {
        SetFillPatternSource(&patterns);
        ToolSessionTest::SetUp();
    }
    void TearDown() override {
        ToolSessionTest::TearDown();
        SetFillPatternSource(nullptr);
    }

    QRgb Colour(uint8_t index) const {
        ColorRef c = 0;
        doc->ColorTable()->GetTintedColor(&c, index, 100);
        return 0xFF000000u | ColorRgb(c);
    }

    CFrame* Shape(int16_t kind, const Rect& box, float angle, uint8_t fillPattern, int16_t pen = 3,
                  int16_t style = 1) {
        CFrame* frame = Place(kind, box);
        frame->attr.backColor = kBack;
        frame->attr.fillColor = kFill;
        frame->attr.fillPattern = fillPattern;
        frame->attr.lineColor = kLine;
        frame->attr.geometry.angle = angle;
        frame->attr.geometry.penWidth = pen;
        frame->attr.geometry.style = style;
        frame->Recalc(true);
        return frame;
    }

    // The colours of the view in a box of view pixels.
    std::set<QRgb> Colours(const QImage& image, const Rect& box) const {
        std::set<QRgb> seen;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                seen.insert(image.pixel(x, y));
        return seen;
    }

    // The whole view drawn again over a picture of a colour nothing draws
    // in: where no layer paints, it shows.
    QImage RedrawnOverPoison() {
        view->Surface().image().fill(kPoison);
        view->InvalidateAll();
        view->UpdateNow();
        return Image();
    }

    static std::string Names(const std::set<QRgb>& colours) {
        std::string text;
        for (QRgb c : colours)
            text += QString::number(c & 0xFFFFFF, 16).toStdString() + " ";
        return text;
    }

    CheckerPatterns patterns;
};

// Inside a frame with a background, every fill shows its colour and, where
// it leaves gaps, the background's: never the white sheet under the frame.
TEST_F(FrameLayersViewTest, TheBackgroundShowsWhereverTheFillLeavesGaps) {
    ASSERT_EQ(InstalledFillPatternCount(), 2);
    const struct {
        const char* what;
        int16_t kind;
        float angle;
        uint8_t pattern;
        bool gaps;  // the background shows as well as the fill
        bool fill;  // the fill shows at all
    } cases[] = {
        {"a solid fill", kFrameRect, 0, 0, false, true},
        {"a hatch on a box", kFrameRect, 0, kHatch, true, true},
        {"a hatch on a turned ellipse", kFrameEllipse, 30, kHatch, true, true},
        {"a hatch on a rounded box, which leaves its gaps open", kFrameRoundRect, 0, kHatch, true, true},
        {"a hatch on a turned rounded box", kFrameRoundRect, 20, kHatch, true, true},
        {"a bitmap pattern on a turned box", kFrameRect, 40, kFirstBitmap, true, true},
        {"a pattern the program does not have", kFrameRect, 0, kFirstBitmap + 2, true, false},
    };
    std::vector<CFrame*> placed;
    int32_t x = 20;
    for (const auto& c : cases) {
        placed.push_back(Shape(c.kind, Rect{x, 80, x + 90, 170}, c.angle, c.pattern));
        x += 120;
    }
    Settle();
    const QImage image = RedrawnOverPoison();
    const QRgb back = Colour(kBack);
    const QRgb fill = Colour(kFill);
    ASSERT_NE(back, fill);
    ASSERT_NE(back, 0xFFFFFFFFu);
    ASSERT_NE(fill, 0xFFFFFFFFu);
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto& c = cases[i];
        // A frame turns about its corner: its middle is that of its bounds.
        const Rect& box = placed[i]->Bounds();
        const int32_t cx = (box.left + box.right) / 2;
        const int32_t cy = (box.top + box.bottom) / 2;
        const std::set<QRgb> seen = Colours(image, Rect{cx - 12, cy - 10, cx + 12, cy + 10});
        std::set<QRgb> expected;
        if (c.fill)
            expected.insert(fill);
        if (c.gaps)
            expected.insert(back);
        EXPECT_EQ(seen, expected) << c.what << ": " << Names(seen);
    }
}

// Between the lines of a border the white coat under it shows, and
// between the dashes of a box's dashed border; a single solid line hides
// it, and so does the one solid band a rounded box or an ellipse draws for
// a dashed style.
TEST_F(FrameLayersViewTest, TheWhiteCoatShowsBetweenTheLinesOfABorder) {
    const struct {
        const char* what;
        int16_t kind;
        int16_t style;
        bool white;
    } cases[] = {
        {"a single line", kFrameRect, 1, false},
        {"a double line", kFrameRect, 2, true},
        {"a thick and a thin line", kFrameRect, 3, true},
        {"three lines", kFrameRect, 5, true},
        {"dashes on a box", kFrameRect, 8, true},
        {"a double line on an ellipse", kFrameEllipse, 2, true},
        {"three lines on an ellipse", kFrameEllipse, 6, true},
        {"dashes on an ellipse", kFrameEllipse, 7, false},
        {"dots on an ellipse", kFrameEllipse, 9, false},
        {"a double line on a rounded box", kFrameRoundRect, 2, true},
        {"dashes on a rounded box", kFrameRoundRect, 8, false},
        {"a single line on a rounded box", kFrameRoundRect, 1, false},
    };
    std::vector<Rect> boxes;
    int32_t x = 20;
    int32_t y = 40;
    for (const auto& c : cases) {
        const Rect box{x, y, x + 120, y + 100};
        Shape(c.kind, box, 0, 1, 16, c.style);
        boxes.push_back(box);
        x += 140;
        if (x > 760) {
            x = 20;
            y += 130;
        }
    }
    Settle();
    const QImage image = RedrawnOverPoison();
    const QRgb line = Colour(kLine);
    const QRgb back = Colour(kBack);
    ASSERT_NE(line, 0xFFFFFFFFu);
    ASSERT_NE(line, back);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& c = cases[i];
        const Rect& box = boxes[i];
        const int32_t cy = (box.top + box.bottom) / 2;
        // Across the left side of the border, inside its edge: on a box
        // along most of the side, past a dash.
        const int32_t rows = c.kind == kFrameRect ? 30 : 4;
        const std::set<QRgb> seen = Colours(image, Rect{box.left + 1, cy - rows, box.left + 15, cy + rows});
        const std::set<QRgb> expected = c.white ? std::set<QRgb>{line, 0xFFFFFFFFu} : std::set<QRgb>{line};
        EXPECT_EQ(seen, expected) << c.what << ": " << Names(seen);
        // Inside the border only the background shows.
        EXPECT_EQ(Colours(image, Rect{box.left + 20, cy - 4, box.left + 40, cy + 4}), std::set<QRgb>{back})
            << c.what;
    }
}

// A frame wholly under an opaque one shows nothing, not even its edge; one
// that a sliver of shows beside it shows there, and only there.
TEST_F(FrameLayersViewTest, FramesUnderAnOpaqueFrameShowOnlyWhatItLeavesOfThem) {
    CFrame* hidden = Shape(kFrameEllipse, Rect{140, 90, 220, 150}, 25, kHatch);
    CFrame* sliver = Shape(kFrameRect, Rect{100, 70, 306, 170}, 0, 0);
    CFrame* above = Place(kFrameRect, Rect{100, 70, 300, 170});
    above->attr.backColor = 1;
    above->attr.fillColor = 1;
    above->attr.fillPattern = 0;
    above->attr.geometry.penWidth = 0;
    above->Recalc(true);
    Settle();
    ASSERT_LT(doc->CurrPage()->IndexOfFrame(hidden), doc->CurrPage()->IndexOfFrame(above));
    ASSERT_LT(doc->CurrPage()->IndexOfFrame(sliver), doc->CurrPage()->IndexOfFrame(above));
    const QImage image = RedrawnOverPoison();
    EXPECT_EQ(Colours(image, Rect{102, 72, 298, 168}), std::set<QRgb>{Colour(1)});
    // The sliver's right side: its border in the line colour.
    EXPECT_TRUE(Colours(image, Rect{301, 100, 305, 140}).count(Colour(kLine)) == 1)
        << Names(Colours(image, Rect{301, 100, 305, 140}));
}

}  // namespace frame_layers_view
