// The zoom arithmetic and the sheet geometry of a label document.
#include "editor/labels_view.h"
#include "editor/sheet_geometry.h"
#include "editor/units.h"
#include "editor/zoom.h"
#include "platform/offscreen_dib.h"

#include "support/label_doc_fixture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::MakeLabelType;

TEST(ZoomScaleTest, TruncatesTowardZeroAndWrapsAt32Bits) {
    struct Case {
        int32_t value;
        int16_t numerator;
        int16_t denominator;
        int32_t expected;
    };
    // 288 x 208 is 59904, and divided by 100 gives 599. In the wrapping rows 0x40000000 x 4 is 2
    // to the 32nd and leaves 0, while 0x40000000 x 2 turns into the lowest negative value before
    // it is halved.
    const Case cases[] = {
        {-5, 1, 2, -2},  // toward zero, not down
        {5, 1, 2, 2},
        {3, 4, 3, 4},  // screen 3 at 3/4 back to points
        {288, 208, 100, 599},
        {7, 3, 0, 21},  // a denominator of 0 counts as 1
        // The product wraps before the division, as the 32-bit original did.
        {0x40000000, 4, 1, 0},
        {0x40000000, 2, 2, int32_t(0x80000000u) / 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoomScale(c.value, c.numerator, c.denominator), c.expected)
            << c.value << " x " << c.numerator << " / " << c.denominator;
    // The floating-point variant keeps the fraction that ZoomScale cuts off.
    EXPECT_DOUBLE_EQ(ZoomScaleF(5.0, 1, 2), 2.5);
    EXPECT_DOUBLE_EQ(ZoomScaleF(-5.0, 1, 2), -2.5);
}

// A rectangle drawn for an off-screen bitmap at the zoom that fits it whole
// gets a bitmap of just its size, near the bitmap's limit when 1:1 passes
// it, and the zoom converts every 16-bit coordinate without wrapping.
TEST(ZoomScaleTest, TheWholeBitmapZoomFillsTheBitmapItGets) {
    // The first rectangle needs 3,000,000 bytes and stays at 1:1. The others pass 5,000,000 and
    // must shrink: 3000 x 3000 needs 27,000,000, and the wide strip 65535 x 30 still needs
    // 5,898,240 while its edges span the whole 16-bit range.
    const Rect cases[] = {
        {0, 0, 1000, 1000}, {0, 0, 3000, 3000}, {-32768, 100, 32767, 130}, {5, 7, 2165, 1807}};
    for (const Rect& r : cases) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " - " << r.right << "," << r.bottom);
        const ZoomRatio z = WholeBitmapZoom(r.left, r.top, r.right, r.bottom);
        // Each edge is scaled on its own and then subtracted, because truncation makes this differ
        // from scaling the width: at 1/2 the edges 5 and 8 give 2 and 4, a width of 2, while the
        // width 3 would give 1.
        const int64_t width = int64_t(ZoomScale(r.right, z.numerator, z.denominator)) -
                              ZoomScale(r.left, z.numerator, z.denominator);
        const int64_t height = int64_t(ZoomScale(r.bottom, z.numerator, z.denominator)) -
                               ZoomScale(r.top, z.numerator, z.denominator);
        EXPECT_GT(width, 0);
        // Getting back the size that was asked for means the bitmap covers the whole rectangle and
        // nothing is cut off.
        EXPECT_EQ(COffscreenDib::CoveredSize(width, height, true), QSize(int(width), int(height)));
        // Rows of 24-bit pixels are padded to four bytes: 1001 pixels take 3003 bytes, stored as
        // 3004.
        const int64_t bytes = height * ((width * 24 + 31) / 32 * 4);
        if (z == ZoomRatio{1, 1}) {
            EXPECT_LE(bytes, 5000000);
        } else {
            // The lower bound keeps a reduced zoom from being smaller than the limit demands.
            EXPECT_GT(bytes, 4500000);
            // The scaled value of the most negative 16-bit coordinate is compared with the exact
            // quotient. Truncation costs less than 1, whereas a product that wrapped at 32 bits
            // would be far off.
            EXPECT_LT(std::abs(double(ZoomScale(-32768, z.numerator, z.denominator)) +
                               32768.0 * z.numerator / z.denominator),
                      1.0);
        }
    }
}

TEST(ZoomScaleTest, ViewSizeCodesGiveTheirRatios) {
    struct Case {
        int16_t code;
        bool fixed;
        ZoomRatio ratio;
    };
    // Fit and Other have no fixed ratio, since theirs comes from the window or the dialog, and
    // unknown codes give none either. The empty ratios in those rows are never compared.
    const Case cases[] = {
        {kViewSizeFit, false, {}},
        {kViewSize25, true, {1, 4}},
        {kViewSize50, true, {1, 2}},
        {kViewSize75, true, {3, 4}},
        {kViewSize100, true, {1, 1}},
        {kViewSize200, true, {2, 1}},
        {kViewSizeOther, false, {}},
        {7, false, {}},
        {-1, false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<ZoomRatio> ratio = FixedViewSizeRatio(c.code);
        ASSERT_EQ(ratio.has_value(), c.fixed) << c.code;
        if (ratio) {
            EXPECT_EQ(*ratio, c.ratio) << c.code;
        }
    }
}

// The result is the smaller of width x 100 / label width and height x 100 / label height, cut to a
// whole percent: 100 x 100 / 108 gives 92. It is held at 1 or more because at 0 every coordinate
// would collapse to 0 and could not be converted back.
TEST(ZoomScaleTest, FitInWindowTakesTheSmallerAxisAndNeverReachesZero) {
    struct Case {
        int32_t width;
        int32_t height;
        int32_t labelWidth;
        int32_t labelHeight;
        int32_t percent;
    };
    const Case cases[] = {
        {600, 400, 288, 108, 208},  // min(208.3, 370.3)
        {600, 100, 288, 108, 92},   // the height decides
        {288, 108, 288, 108, 100},
        // Narrower than a hundredth of the label: held at the smallest step.
        {2, 400, 288, 108, 1},
        {0, 0, 288, 108, 1},
        {-20, 300, 288, 108, 1},
        {600, 400, 0, 108, 100},  // a label without size
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitInWindowPercent(c.width, c.height, c.labelWidth, c.labelHeight), c.percent)
            << c.width << " x " << c.height;
}

TEST(ZoomScaleTest, ZoomTextShowsFitOrThePercentage) {
    struct Case {
        int16_t numerator;
        int16_t denominator;
        bool fromOther;
        const char* text;
    };
    // Fit and Other both store a percentage over 100, so the ratio alone cannot tell them apart:
    // 208/100 reads as Fit, and 150/100 shows its number only because the flag is set. A
    // denominator of 0 counts as 1, hence 500%.
    const Case cases[] = {
        {208, 100, false, "Fit"}, {1, 4, false, "25%"}, {3, 4, false, "75%"},  {2, 1, false, "200%"},
        {150, 100, true, "150%"}, {1, 2, true, "50%"},  {1, 1, false, "100%"}, {5, 0, false, "500%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZoomText(c.numerator, c.denominator, c.fromOther), c.text)
            << c.numerator << "/" << c.denominator;
}

TEST(ZoomScaleTest, TheZoomDialogIsCancelledWithoutARunnerAndRefusesZero) {
    int32_t percent = 100;
    SetZoomDialogRunner(nullptr);
    EXPECT_FALSE(RunZoomDialog(&percent));
    struct Case {
        int32_t answer;
        bool ok;
    };
    // An answer has to be positive and fit a signed 16-bit numerator, whose top is 32767, so 40000
    // is refused although the dialog reported success.
    const Case cases[] = {{150, true}, {0, false}, {-4, false}, {40000, false}, {1, true}};
    for (const Case& c : cases) {
        SetZoomDialogRunner([&](int32_t* p) {
            *p = c.answer;
            return true;
        });
        percent = 100;
        EXPECT_EQ(RunZoomDialog(&percent), c.ok) << c.answer;
        // After a refusal the caller still has its 100, even though the runner wrote its answer
        // through the pointer it was given.
        EXPECT_EQ(percent, c.ok ? c.answer : 100) << c.answer;
    }
    // The runner outlives the test and captured the loop's case by reference, so it must be
    // removed before anything else opens the dialog.
    SetZoomDialogRunner(nullptr);
}

TEST(UnitTableTest, RowsNameTheUnitsAndTheirPoints) {
    struct Case {
        int32_t unit;
        const char* name;
        const char* shortName;
        float points;
    };
    const Case cases[] = {
        {UnitPoints, "Points", "Point", 1.0f},
        {UnitInches, "Inches", "Inch", 72.0f},
        {UnitCentimeters, "Centimeters", "Cm", 72.0f / 2.54f},
        {UnitPicas, "Picas", "Pica", 12.0f},
    };
    for (const Case& c : cases) {
        const UnitInfo* info = FindUnitInfo(c.unit);
        ASSERT_NE(info, nullptr);
        EXPECT_STREQ(info->name, c.name);
        EXPECT_STREQ(info->shortName, c.shortName);
        EXPECT_FLOAT_EQ(info->pointsPerUnit, c.points);
    }
    // Indexing the table by unit needs its rows in the order of the unit values. FindUnitInfo
    // takes any number and returns null outside the table.
    EXPECT_NEAR(kUnitTable[UnitCentimeters].pointsPerUnit, 28.3465, 1e-4);
    EXPECT_EQ(FindUnitInfo(4), nullptr);
    EXPECT_EQ(FindUnitInfo(-1), nullptr);
}

TEST(SheetGeometryTest, LabelTypesBecomeWholePoints) {
    struct Case {
        const char* what;
        int32_t unit;
        double width, height, left, top, vgap, hgap;
        ViewBlock expected;
    };
    // The vertical gap comes before the horizontal one, here and in Case. Both are plain numbers,
    // so a swap would compile unnoticed.
    auto block = [](int16_t w, int16_t h, int16_t left, int16_t top, int16_t vgap, int16_t hgap) {
        ViewBlock b;
        b.labelWidth = w;
        b.labelHeight = h;
        b.leftMargin = left;
        b.topMargin = top;
        b.verticalGap = vgap;
        b.horizontalGap = hgap;
        return b;
    };
    // Every measure is multiplied by its unit's points and cut: 0.1875 inch is 13.5 points and
    // becomes 13. The height of 2.54 cm becomes 71 rather than 72, because the points per
    // centimetre are a float slightly under the true value and the product ends just below 72.
    const Case cases[] = {
        {"inches", UnitInches, 4, 1.5, 0.1875, 0.5, 0, 0.125, block(288, 108, 13, 36, 0, 9)},
        {"truncated, not rounded", UnitInches, 2.9999, 1, 0, 0, 0, 0, block(215, 72, 0, 0, 0, 0)},
        {"centimetres", UnitCentimeters, 10, 2.54, 1, 1, 0.5, 0.3, block(283, 71, 28, 28, 14, 8)},
        {"picas", UnitPicas, 20, 6, 1, 2, 0, 1, block(240, 72, 12, 24, 0, 12)},
        {"points", UnitPoints, 150.9, 80.2, 5.5, 6.5, 1.9, 2.9, block(150, 80, 5, 6, 1, 2)},
    };
    for (const Case& c : cases) {
        CLabelType type = MakeLabelType();
        type.unit = c.unit;
        type.width = c.width;
        type.height = c.height;
        type.leftMargin = c.left;
        type.topMargin = c.top;
        type.verticalGap = c.vgap;
        type.horizontalGap = c.hgap;
        ViewBlock b;
        // Stale values from an earlier label: applying a type must put the first page back to 1,
        // switch facing pages off and reset the ruler unit to 0.
        b.firstPageNumber = 7;
        b.flags[1] = 1;
        b.horizontalRulerUnit = 3;
        ApplyLabelTypeGeometry(type, &b);
        EXPECT_EQ(b.labelWidth, c.expected.labelWidth) << c.what;
        EXPECT_EQ(b.labelHeight, c.expected.labelHeight) << c.what;
        EXPECT_EQ(b.leftMargin, c.expected.leftMargin) << c.what;
        EXPECT_EQ(b.topMargin, c.expected.topMargin) << c.what;
        EXPECT_EQ(b.verticalGap, c.expected.verticalGap) << c.what;
        EXPECT_EQ(b.horizontalGap, c.expected.horizontalGap) << c.what;
        EXPECT_EQ(b.firstPageNumber, 1) << c.what;
        EXPECT_EQ(b.initialPageCount, 1) << c.what;
        EXPECT_FALSE(b.FacingPages()) << c.what;
        EXPECT_EQ(b.horizontalRulerUnit, 0) << c.what;
        EXPECT_EQ(b.across, 3) << c.what;
        EXPECT_EQ(b.down, 10) << c.what;
        // The sheet name is the item number, two spaces and the description.
        EXPECT_STREQ(b.sheetName, "5160  Address") << c.what;
    }
}

// The item number's 15 characters and the two spaces take 17 places, so 46 of the description's 80
// characters remain in the 63.
TEST(SheetGeometryTest, ALongDescriptionLeavesA63CharacterSheetName) {
    CLabelType type = MakeLabelType();
    std::strcpy(type.itemNumber, "123456789012345");
    std::string description(80, 'd');
    std::strcpy(type.name, description.c_str());
    ViewBlock b;
    ApplyLabelTypeGeometry(type, &b);
    EXPECT_EQ(std::strlen(b.sheetName), 63u);
    EXPECT_EQ(std::string(b.sheetName, 17), "123456789012345  ");
}

TEST(SheetGeometryTest, ThePasteboardSurroundsTheLabel) {
    struct Case {
        int16_t width, height;
        int32_t percentW, percentH;
        bool facing;
        int16_t extentW, extentH;
        int32_t pageLeft, pageTop;
    };
    // Each side gets the given percentage of the label, and the extent is cut to whole points
    // before the page is centred in it. At 100 % the 14400-point label would need 43200, so the
    // percentage drops to 63, the largest whole one that stays within 32767: 14400 + 18144 =
    // 32544. Each axis gives way on its own, as the row with a height of 100 shows by keeping its
    // 10 %.
    const Case cases[] = {
        {288, 108, 10, 10, false, 345, 129, 28, 10},  // 288 + 57.6, odd difference 57 halves to 28
        {288, 108, 100, 100, false, 864, 324, 288, 108},
        {288, 108, 0, 0, false, 288, 108, 0, 0},
        {288, 108, 10, 10, true, 633, 129, 28, 10},  // facing pages widen by one label
        {100, 50, 25, 33, false, 150, 83, 25, 16},
        // A 200-inch label: the pasteboard gives way so the extent still
        // fits 16 bits, with a facing page too.
        {14400, 14400, 100, 100, false, 32544, 32544, 9072, 9072},
        {14400, 100, 100, 10, true, 32544, 120, 1872, 10},
        // Any stored percentage gives way at once, to the largest that fits.
        {14400, 14400, INT32_MAX, INT32_MAX, false, 32544, 32544, 9072, 9072},
        {288, 108, INT32_MAX, INT32_MAX, false, 32762, 32767, 16237, 16329},
    };
    for (const Case& c : cases) {
        ViewBlock b;
        b.labelWidth = c.width;
        b.labelHeight = c.height;
        b.flags[1] = c.facing ? 1 : 0;
        LayoutSpreadGeometry(&b, c.percentW, c.percentH);
        EXPECT_EQ(b.extentWidth, c.extentW) << c.percentW;
        EXPECT_EQ(b.extentHeight, c.extentH) << c.percentH;
        EXPECT_EQ(b.pageLeft, c.pageLeft) << c.percentW;
        EXPECT_EQ(b.pageTop, c.pageTop) << c.percentH;
        EXPECT_EQ(b.pageRects[0], (Rect{c.pageLeft, c.pageTop, c.pageLeft + c.width, c.pageTop + c.height}));
        // The second page's rectangle is laid out directly to the right of the first even when
        // facing pages are off.
        EXPECT_EQ(b.pageRects[1],
                  (Rect{c.pageLeft + c.width, c.pageTop, c.pageLeft + 2 * c.width, c.pageTop + c.height}));
    }
}

TEST(SheetGeometryTest, CornerEllipsesTruncateTheRadiusBeforeDoubling) {
    struct Case {
        int32_t unit;
        double radius;
        int32_t ellipse;
    };
    // 4.5 points are cut to 4 and doubled to 8, where doubling first would give 9. Half a
    // centimetre is 14.17 points, which gives 14 and then 28.
    const Case cases[] = {
        {UnitPoints, 4.5, 8},       {UnitInches, 0.25, 36}, {UnitPoints, 0, 0},
        {UnitCentimeters, 0.5, 28}, {UnitPoints, 0.4, 0},  // rounded, but under a point
    };
    for (const Case& c : cases) {
        CLabelType type = MakeLabelType();
        type.unit = c.unit;
        type.cornerRadius = c.radius;
        EXPECT_EQ(CornerEllipsePoints(type), c.ellipse) << c.radius;
    }
}

// ---- the document's members, with a view ----

class DocumentZoomTest : public ::testing::Test {
protected:
    // The Fit percentages and scroll positions expected below are worked out from this 900 x 330
    // view and the 288 x 108 label.
    void SetUp() override {
        doc = MakeLabelDocument(1);
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
    }
    // The view goes before the document whose raw pointer it was given.
    void TearDown() override { view.reset(); }

    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
};

TEST_F(DocumentZoomTest, ViewSizesSetTheRatioAndTheScrollRange) {
    struct Case {
        int16_t code;
        int16_t numerator;
        int16_t denominator;
        int32_t percent;
    };
    // Fit compares 90000 / 288 = 312 with 33000 / 108 = 305 and takes the height's. The 100 % row
    // has to stay last, because the check of an unknown code after the loop expects that zoom to
    // be still in place.
    const Case cases[] = {
        {kViewSize25, 1, 4, 25},
        {kViewSize200, 2, 1, 200},
        {kViewSize75, 3, 4, 75},
        // Fit: 900 x 330 pixels over 288 x 108 points.
        {kViewSizeFit, 305, 100, 305},
        {kViewSize100, 1, 1, 100},
    };
    for (const Case& c : cases) {
        doc->SetViewSize(c.code, true);
        const ZoomState& z = doc->CurrPage()->Zoom();
        EXPECT_EQ(z.mode, c.code);
        EXPECT_EQ(z.numerator, c.numerator) << c.code;
        EXPECT_EQ(z.denominator, c.denominator) << c.code;
        EXPECT_EQ(doc->GetZoomPercent(), c.percent) << c.code;
        // The scroll range follows the zoomed extent of 864 x 324 points, plus one: at 25 % the
        // horizontal maximum is 216 + 1 = 217.
        EXPECT_EQ(view->HorizontalBar().maximum, doc->DocToScreen(864) + 1) << c.code;
        EXPECT_EQ(view->VerticalBar().maximum, doc->DocToScreen(324) + 1) << c.code;
    }
    // A code outside the menu keeps the zoom as it is.
    doc->SetViewSize(9, true);
    EXPECT_EQ(doc->CurrPage()->Zoom().mode, kViewSize100);
    EXPECT_EQ(doc->GetZoomPercent(), 100);
}

TEST_F(DocumentZoomTest, OtherTakesTheDialogsPercentageOrLeavesTheZoom) {
    doc->SetViewSize(kViewSize50, false);
    SetZoomDialogRunner([](int32_t* p) {
        // The dialog opens with the current zoom as a percentage, so the ratio 1/2 arrives as 50.
        EXPECT_EQ(*p, 50);
        *p = 150;
        return true;
    });
    doc->SetViewSize(kViewSizeOther, true);
    EXPECT_EQ(doc->CurrPage()->Zoom().numerator, 150);
    EXPECT_EQ(doc->CurrPage()->Zoom().denominator, 100);
    EXPECT_EQ(doc->CurrPage()->Zoom().mode, kViewSizeOther);
    // A cancelled dialog must leave the 150 % of the previous answer alone.
    SetZoomDialogRunner([](int32_t*) { return false; });
    doc->SetViewSize(kViewSizeOther, true);
    EXPECT_EQ(doc->GetZoomPercent(), 150);
    SetZoomDialogRunner(nullptr);
}

TEST_F(DocumentZoomTest, FitInATinyWindowKeepsTheConversionsUsable) {
    view->show();
    view->resize(1, 1);
    doc->SetViewSize(kViewSizeFit, false);
    const ZoomState& z = doc->CurrPage()->Zoom();
    // One pixel over 288 points is less than 1 %, so the ratio is held at 1/100. The way back then
    // multiplies by 100, and pixel 3 becomes point 300.
    EXPECT_EQ(z.numerator, 1);
    EXPECT_EQ(z.denominator, 100);
    Point p{3, 4};
    doc->ScreenToDocPoint(&p);
    EXPECT_EQ(p, (Point{300, 400}));
    // Growing the window fits again.
    view->resize(600, 400);
    // SetViewSize is not called again: in Fit mode resizing the view recomputes the ratio itself,
    // here 60000 / 288 = 208.
    EXPECT_EQ(doc->CurrPage()->Zoom().numerator, 208);
}

TEST_F(DocumentZoomTest, ConversionsFollowTheZoom) {
    doc->SetViewSize(kViewSize50, false);
    Rect r{1, 1, 4, 4};
    doc->DocToScreenRect(&r);
    // Each edge is truncated separately, so 1 becomes 0 and 4 becomes 2, and a rectangle 3 points
    // wide is 2 pixels wide.
    EXPECT_EQ(r, (Rect{0, 0, 2, 2}));
    EXPECT_EQ(doc->DocToScreen(-5), -2);
    doc->SetViewSize(kViewSize75, false);
    Point p{3, 3};
    doc->ScreenToDocPoint(&p);
    // At 3/4 the way back multiplies by 4 and divides by 3, so screen 3 is point 4.
    EXPECT_EQ(p, (Point{4, 4}));
    Rect back{3, 6, 9, 12};
    doc->ScreenToDocRect(&back);
    EXPECT_EQ(back, (Rect{4, 8, 12, 16}));
    EXPECT_DOUBLE_EQ(doc->DocToScreenF(10.0), 7.5);
}

TEST_F(DocumentZoomTest, CenteringPutsThePageOrTheSelectionInTheMiddle) {
    // Setting the size already centres the page, with no call to CenterView. The scroll position
    // is the page's corner less half of the spare room: (900 - 576) / 2 = 162 and (330 - 216) / 2
    // = 57.
    doc->SetViewSize(kViewSize200, false);
    // The page of 576 x 216 pixels at (576, 216) in a 900 x 330 view.
    EXPECT_EQ(view->ScrollPosition(), (Point{576 - 162, 216 - 57}));
    CFrame* frame = zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{400, 150, 480, 190});
    ASSERT_NE(frame, nullptr);
    frame->ident.selectable = 1;
    frame->SetSelected(true);
    doc->currentTool = 0;
    // The frame of 80 x 40 points is 160 x 80 pixels at 200 %, which leaves (900 - 160) / 2 = 370
    // and (330 - 80) / 2 = 125 around it.
    doc->CenterView(true);
    // A box of 160 x 80 pixels at (800, 300).
    EXPECT_EQ(view->ScrollPosition(), (Point{800 - 370, 300 - 125}));
    // Without the flag the page is the target again.
    doc->CenterView(false);
    EXPECT_EQ(view->ScrollPosition(), (Point{414, 159}));
    // Fit never centres on the selection: at 305 % the page of 878 x 329
    // pixels lies at (878, 329).
    doc->SetViewSize(kViewSizeFit, true);
    // The frame is still selected here, so a position worked out from the page shows that the
    // selection was ignored. The spare height of one pixel halves to 0.
    EXPECT_EQ(view->ScrollPosition(), (Point{878 - 11, 329 - 0}));
    doc->currentTool = -1;
}

// A hit returns the page number, counted from 1, and the point measured from the page's corner. A
// miss returns 0 and, in these cases, the same coordinates that went in. The left and top edges
// belong to the page, the right edge at 288 + 288 = 576 does not.
TEST_F(DocumentZoomTest, PointsFindTheShownPage) {
    struct Case {
        Point view;
        int16_t page;
        Point out;
    };
    // At 100 % with the view at the origin the page lies at (288, 108).
    const Case cases[] = {
        {{300, 120}, 1, {12, 12}},
        {{288, 108}, 1, {0, 0}},
        {{576, 150}, 0, {576, 150}},  // the right edge is outside
        {{10, 10}, 0, {10, 10}},
    };
    // The expected points hold only for an unscrolled view, so any position left by the initial
    // update is undone first.
    view->ScrollTo(0, 0);
    for (const Case& c : cases) {
        Point out;
        EXPECT_EQ(doc->PointToPage(c.view, &out), c.page) << c.view.x;
        EXPECT_EQ(out, c.out) << c.view.x;
    }
    // Slots count from 0 while page numbers count from 1. Page 2 is not on the spread of this
    // one-page document and gives -1.
    EXPECT_EQ(doc->GetSpreadSlot(1), 0);
    EXPECT_EQ(doc->GetSpreadSlot(2), -1);
}

}  // namespace
