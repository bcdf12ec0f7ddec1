// The picture of a spread behind and around its frames: the pasteboard,
// the label's outline, the grey strips the printer cannot reach and the
// guides.
#include "editor/labels_view.h"
#include "editor/zoom.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "host/draw_recording.h"
#include "support/label_doc_fixture.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

// At() masks the alpha byte off each pixel, so these constants hold only the 24 colour bits and
// compare directly with what it returns.
constexpr QRgb kWhitePixel = 0xFFFFFF;
constexpr QRgb kBlackPixel = 0x000000;
constexpr QRgb kGreyPixel = 0xC0C0C0;
constexpr QRgb kGuidePixel = 0x21FFFF;  // RGB 33, 255, 255
// An index into the document's colour table, not a colour. Red() resolves it through the table, so
// the expected pixels follow the table's contents.
constexpr uint8_t kRed = 3;

// A 900 x 330 view at 100 %: the label of 288 x 108 lies at (288, 108).
class SheetBackgroundTest : public ::testing::Test {
protected:
    // The label lies in the middle of an extent three times its size, 864 x 324, so a 900 x 330
    // view shows the whole spread at 100 %. The document has to be attached before the initial
    // update.
    void SetUp() override {
        doc = MakeLabelDocument(1);
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
        for (int32_t& margin : doc->viewBlock.nonPrintingMargins)
            margin = 20;
    }
    // The view was attached to a raw pointer to the document, so it has to go first.
    void TearDown() override { view.reset(); }

    // Returns a deep copy, so an image taken for one case stays as it was when the surface is
    // painted again for the next.
    QImage Redraw() {
        doc->RefreshLabelView();
        view->UpdateNow();
        return view->Surface().image().copy();
    }
    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
    // Converts the table's ColorRef channel by channel to Qt's order and drops the alpha that qRgb
    // sets, to match At().
    QRgb Red() const {
        ColorRef c = 0;
        doc->ColorTable()->GetTintedColor(&c, kRed, 100);
        return qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)) & 0xFFFFFF;
    }
    // The margins are set again after ApplyLabelType, so the strips the tests probe are 20 points
    // wide whatever the new type leaves in the view block.
    void SetCornerRadius(double inches) {
        CLabelType type = doc->LabelType();
        type.cornerRadius = inches;
        doc->ApplyLabelType(type);
        for (int32_t& margin : doc->viewBlock.nonPrintingMargins)
            margin = 20;
    }
    // Overwrites an entry in place. The position counts in points from the page's edge, not the
    // pasteboard's: a vertical guide at 36 shows at x = 288 + 36 = 324.
    void AddGuide(int32_t index, uint8_t kind, int16_t position) {
        GuideEntry& g = doc->CurrPage()->Guides(0)[index];
        g.kind = kind;
        g.position = position;
    }

    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
};

TEST_F(SheetBackgroundTest, ASquareLabelHasAHeavierBottomAndRightEdge) {
    const QImage image = Redraw();
    EXPECT_EQ(At(image, 100, 50), kWhitePixel);   // pasteboard
    // The extent is 864 pixels wide, so the right line of its frame is column 863.
    EXPECT_EQ(At(image, 863, 200), kBlackPixel);  // the extent's frame
    EXPECT_EQ(At(image, 288, 108), kBlackPixel);  // the outline's corner
    EXPECT_EQ(At(image, 400, 108), kBlackPixel);
    EXPECT_EQ(At(image, 400, 107), kWhitePixel);
    // This pixel is inside the 20-point margin and belongs to a grey strip, so the check is only
    // that the outline is not two pixels thick here.
    EXPECT_NE(At(image, 400, 109), kBlackPixel);
    EXPECT_EQ(At(image, 288, 150), kBlackPixel);
    EXPECT_NE(At(image, 289, 150), kBlackPixel);
    // Bottom and right: the one-pixel frame and a two-pixel line along
    // the rectangle's edge, half of it on the frame: two pixels in all.
    EXPECT_EQ(At(image, 400, 215), kBlackPixel);
    EXPECT_EQ(At(image, 400, 216), kBlackPixel);
    EXPECT_EQ(At(image, 400, 217), kWhitePixel);
    EXPECT_EQ(At(image, 575, 150), kBlackPixel);
    EXPECT_EQ(At(image, 576, 150), kBlackPixel);
    EXPECT_EQ(At(image, 577, 150), kWhitePixel);
    EXPECT_EQ(At(image, 400, 150), kWhitePixel);  // the printable inside
}

TEST_F(SheetBackgroundTest, StripsFollowTheMarginsAndTheRoundedOutline) {
    struct Case {
        const char* what;
        double radius;
        QRgb corner;      // the outline's corner pixel
        QRgb nearCorner;  // inside the square strip, outside the rounding
    };
    // At a quarter inch the arc has a radius of 18 pixels around (306, 126). The pixel (291, 111)
    // is 15 away on both axes, about 21 in all, so it falls outside the rounding and stays white.
    // The rounded case has to come last: the checks after the loop use the label as it leaves it.
    const Case cases[] = {
        {"square", 0, kBlackPixel, kGreyPixel},
        {"rounded a quarter inch", 0.25, kWhitePixel, kWhitePixel},
    };
    for (const Case& c : cases) {
        SetCornerRadius(c.radius);
        const QImage image = Redraw();
        EXPECT_EQ(At(image, 288, 108), c.corner) << c.what;
        EXPECT_EQ(At(image, 291, 111), c.nearCorner) << c.what;
        // The four strip probes are 7, 4, 11 and 11 pixels inside the label, within the 20-point
        // margins, and near the middle of their sides, clear of the corner arcs.
        EXPECT_EQ(At(image, 295, 160), kGreyPixel) << c.what;   // left strip
        EXPECT_EQ(At(image, 430, 112), kGreyPixel) << c.what;   // top strip
        EXPECT_EQ(At(image, 565, 160), kGreyPixel) << c.what;   // right strip
        EXPECT_EQ(At(image, 430, 205), kGreyPixel) << c.what;   // bottom strip
        EXPECT_EQ(At(image, 430, 160), kWhitePixel) << c.what;  // printable
        EXPECT_EQ(At(image, 200, 160), kWhitePixel) << c.what;  // pasteboard
    }
    // A rounded label has its outline along the straight parts too.
    const QImage image = Redraw();
    EXPECT_EQ(At(image, 430, 108), kBlackPixel);
    EXPECT_EQ(At(image, 288, 160), kBlackPixel);
}

TEST_F(SheetBackgroundTest, TheFlagsSwitchStripsAndGuidesOff) {
    AddGuide(0, kGuideVertical, 36);
    AddGuide(1, kGuideHorizontal, 50);
    // If the empty entry were drawn as a vertical guide, it would show at x = 288 + 80 = 368,
    // which the loop probes.
    AddGuide(2, kGuideEmpty, 80);
    struct Case {
        uint8_t showGuides;
        uint8_t showStrips;
        int32_t inBack;
        QRgb vertical;    // (324, 150) on the vertical guide
        QRgb horizontal;  // (430, 158) on the horizontal guide
        QRgb strip;       // (295, 130) in the left strip
    };
    // No frame covers the probed pixels, so guidesInBack must not change them; two flag pairs are
    // run with both values to show it.
    const Case cases[] = {
        {1, 1, 1, kGuidePixel, kGuidePixel, kGreyPixel},  {1, 1, 0, kGuidePixel, kGuidePixel, kGreyPixel},
        {0, 1, 1, kWhitePixel, kWhitePixel, kGreyPixel},  {0, 1, 0, kWhitePixel, kWhitePixel, kGreyPixel},
        {1, 0, 1, kGuidePixel, kGuidePixel, kWhitePixel}, {0, 0, 0, kWhitePixel, kWhitePixel, kWhitePixel},
    };
    for (const Case& c : cases) {
        doc->showGuides = c.showGuides;
        doc->showNonPrintingAreas = c.showStrips;
        doc->guidesInBack = c.inBack;
        const QImage image = Redraw();
        // The flags are cast to int because a uint8_t would be streamed as a character.
        EXPECT_EQ(At(image, 324, 150), c.vertical) << int(c.showGuides) << int(c.showStrips) << c.inBack;
        EXPECT_EQ(At(image, 430, 158), c.horizontal) << int(c.showGuides) << int(c.showStrips) << c.inBack;
        EXPECT_EQ(At(image, 295, 130), c.strip) << int(c.showGuides) << int(c.showStrips) << c.inBack;
        // The guides end at the label's edges; the empty entry draws nothing.
        EXPECT_NE(At(image, 324, 100), kGuidePixel);
        EXPECT_NE(At(image, 368, 150), kGuidePixel);
    }
}

// One flag orders both layers: with guidesInBack set the frames cover the guides and the strips,
// and without it both are painted over the frames. The frame rectangles are in spread coordinates,
// which equal pixels at 100 %.
TEST_F(SheetBackgroundTest, OpaqueFramesHideGuidesAndStripsOnlyWhenTheyLieBehind) {
    AddGuide(0, kGuideVertical, 36);
    CFrame* overGuide = PlaceFrame(*doc, kFrameRect, Rect{314, 140, 340, 170});
    overGuide->attr.fillColor = kRed;
    CFrame* overStrip = PlaceFrame(*doc, kFrameRect, Rect{290, 180, 304, 200});
    overStrip->attr.fillColor = kRed;
    struct Case {
        int32_t inBack;
        QRgb guide;
        QRgb strip;
    };
    const Case cases[] = {{1, Red(), Red()}, {0, kGuidePixel, kGreyPixel}};
    for (const Case& c : cases) {
        doc->guidesInBack = c.inBack;
        const QImage image = Redraw();
        EXPECT_EQ(At(image, 324, 155), c.guide) << c.inBack;
        EXPECT_EQ(At(image, 296, 190), c.strip) << c.inBack;
    }
}

// Records the drawing calls rather than pixels, so even a call that leaves no visible mark would
// fail the first check.
TEST_F(SheetBackgroundTest, NothingIsDrawnWhileTheViewDrawingFlagIsOff) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    doc->viewDrawing = 0;
    doc->DrawView(dc);
    EXPECT_TRUE(recording.calls.empty());
    doc->viewDrawing = 1;
    doc->DrawView(dc);
    EXPECT_FALSE(recording.calls.empty());
}

TEST_F(SheetBackgroundTest, RoundedCornersScaleWithTheZoom) {
    struct Case {
        double radiusInches;
        int16_t viewSize;
        // Width and height in pixels of the ellipse handed to RoundRect, that is the whole-point
        // radius doubled and then zoomed.
        int32_t ellipse;
    };
    const Case cases[] = {
        {0.25, kViewSize50, 18},  // 18 points, 36 across, half of it
        {0.25, kViewSize100, 36},
        {0.0625, kViewSize100, 8},  // 4.5 points: truncated before doubling
        {0.25, kViewSize200, 72},
    };
    for (const Case& c : cases) {
        SetCornerRadius(c.radiusInches);
        doc->SetViewSize(c.viewSize, false);
        host::DrawRecording recording;
        host::DrawContext dc(recording);
        doc->DrawSheetBackground(dc);
        const auto rounds = recording.named("RoundRect");
        // Stops the test here if the call is missing, because the next line indexes the first
        // entry.
        ASSERT_EQ(rounds.size(), 1u) << c.radiusInches;
        EXPECT_EQ(rounds[0]->values, (std::vector<int32_t>{c.ellipse, c.ellipse})) << c.radiusInches;
        EXPECT_EQ(recording.count("FrameRect"), 1u);  // the extent only
    }
}

TEST_F(SheetBackgroundTest, StripsNeedMarginsAndGuidesStartAtThePageEdge) {
    host::DrawRecording recording;
    host::DrawContext dc(recording);
    for (int32_t& margin : doc->viewBlock.nonPrintingMargins)
        margin = 0;
    // Margins of 0 leave no strip, so no region may be painted at all.
    doc->DrawNonPrintingAreas(dc);
    EXPECT_EQ(recording.count("PaintRegion"), 0u);

    // A vertical guide at 36 on a page whose left edge lies at 100 points.
    doc->viewBlock.pageRects[0] = Rect{100, 40, 388, 148};
    // The vertical guide runs at x = 100 + 36 = 136 from the page's top 40 to its bottom 148, the
    // horizontal one at y = 40 + 10 = 50 from 100 to 388.
    AddGuide(0, kGuideVertical, 36);
    AddGuide(1, kGuideHorizontal, 10);
    // Drops what the strips may have recorded, so the counts below belong to the guides alone.
    recording.clear();
    doc->DrawGuides(dc);
    const auto moves = recording.named("MoveTo");
    const auto lines = recording.named("LineTo");
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(moves[0]->points[0], (Point{136, 40}));
    EXPECT_EQ(lines[0]->points[0], (Point{136, 148}));
    EXPECT_EQ(moves[1]->points[0], (Point{100, 50}));
    EXPECT_EQ(lines[1]->points[0], (Point{388, 50}));
    EXPECT_EQ(lines[0]->pen.color, doc->guideColor);
}

}  // namespace
