/*
 * Exercises the label view against a real document: tests place frames in document coordinates,
 * let the view paint into its own surface, then read single pixels back and compare them with
 * colours from the document's colour table. The fixture builds the document and the attached view,
 * and one test replaces both to get a larger label. Other tests check state rather than pixels,
 * namely which frames are marked for redraw, the stack of draw targets, scroll conversions and
 * whether a paint is left pending. Most pixel positions are fixed numbers, so they hold only for
 * the fixture's label layout and scroll position.
 */
#include "editor/labels_view.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/draw_tool.h"
#include "editor/zoom.h"
#include "host/input.h"
#include "platform/mem_handle.h"
#include "support/ink_cells.h"

#include <QApplication>
#include <QKeyEvent>
#include "support/label_doc_fixture.h"

#include <QImage>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

// Indices into the document's colour table, not RGB values; Color() turns them into something a
// pixel can be compared with.
constexpr uint8_t kWhite = 0;
constexpr uint8_t kRed = 3;
constexpr uint8_t kBlue = 6;
constexpr uint8_t kBlack = 15;

class LabelsViewTest : public ::testing::Test {
protected:
    // The view is attached and sized before OnInitialUpdate, so its first set-up already has a
    // document and a 900 x 330 client area. Later expectations build on that size.
    void SetUp() override {
        doc = MakeLabelDocument(2);
        view = std::make_unique<CLabelsView>();
        view->AttachDocument(doc.get());
        view->resize(900, 330);
        view->OnInitialUpdate();
    }
    // The view holds a pointer to the document, so it is destroyed first, while the document still
    // exists. The member order below would give the same sequence.
    void TearDown() override { view.reset(); }

    // The deep copy gives the caller pixels of its own, so a picture taken at one zoom or scroll
    // position can still be compared after the view has painted again.
    QImage Redraw() {
        doc->RefreshLabelView();
        view->UpdateNow();
        return view->Surface().image().copy();
    }

    // Masks off the alpha byte, which qRgb sets to 0xFF, because At() does the same; without both
    // masks equal colours would compare unequal.
    QRgb Color(uint8_t index) const {
        ColorRef c = 0;
        doc->ColorTable()->GetTintedColor(&c, index, 100);
        return qRgb(ColorRed(c), ColorGreen(c), ColorBlue(c)) & 0xFFFFFF;
    }

    static QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

    CFrame* Place(int16_t kind, const Rect& box) { return PlaceFrame(*doc, kind, box); }

    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
};

TEST_F(LabelsViewTest, TheViewRegistersWithItsDocumentAndDrawsTheSheet) {
    EXPECT_EQ(doc->View(), view.get());
    EXPECT_EQ(view->DrawTargetDepth(), -1);
    const QImage image = Redraw();
    // The label's outline on the white pasteboard.
    EXPECT_EQ(At(image, 288, 150), 0u);
    EXPECT_EQ(At(image, 200, 150) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(LabelsViewTest, ShapesAreFilledPatternedAndBordered) {
    CFrame* solid = Place(kFrameRect, Rect{300, 120, 360, 160});
    solid->attr.fillColor = kRed;
    solid->attr.geometry.penWidth = 3;
    solid->Recalc(true);
    CFrame* hatched = Place(kFrameRect, Rect{380, 120, 440, 160});
    hatched->attr.fillColor = kBlue;
    hatched->attr.fillPattern = 2;  // horizontal hatch
    hatched->attr.lineColor = kRed;
    CFrame* ellipse = Place(kFrameEllipse, Rect{460, 120, 540, 200});
    ellipse->attr.fillColor = kBlue;
    ellipse->attr.geometry.penWidth = 0;
    ellipse->Recalc(true);
    const QImage image = Redraw();

    EXPECT_EQ(At(image, 330, 140), Color(kRed));
    EXPECT_EQ(At(image, 302, 140), Color(kBlack));  // inside the 3-unit border
    EXPECT_EQ(At(image, 304, 140), Color(kRed));
    // Counts colours down one column through the middle of the box, 30 rows that stay 5 units
    // clear of the top and bottom edges. More white than blue means the hatch lines are thinner
    // than the gaps, without fixing their exact spacing.
    int blueRows = 0;
    int whiteRows = 0;
    for (int y = 125; y < 155; ++y) {
        const QRgb c = At(image, 410, y);
        blueRows += c == Color(kBlue);
        whiteRows += c == Color(kWhite);
    }
    EXPECT_GT(blueRows, 0);
    EXPECT_GT(whiteRows, blueRows);
    // Its one-unit border is drawn two wide; the outer column carries the
    // dotted screen edge.
    EXPECT_EQ(At(image, 381, 140), Color(kRed));
    EXPECT_EQ(At(image, 500, 160), Color(kBlue));
    EXPECT_NE(At(image, 463, 123), Color(kBlue));  // the bounds' corner lies outside the ellipse
}

TEST_F(LabelsViewTest, RotatedFramesAreDrawnAndHitTestedByTheirShape) {
    CFrame* frame = Place(kFrameRect, Rect{400, 150, 480, 190});
    frame->attr.fillColor = kRed;
    // The turn is about the frame's top left corner, which stays put, and a positive angle lifts
    // the right end. The 80-unit top edge therefore ends about 57 to the right and 57 up, since 80
    // x 0.707 is 56.6.
    frame->Rotate(45, Point{400, 150}, 0);
    frame->Recalc(true);
    const QImage image = Redraw();
    // Corners: (400,150), (456,94), (485,122), (428,178).
    EXPECT_EQ(At(image, 440, 140), Color(kRed));
    // This point lies inside the upright rectangle around the four corners but outside the turned
    // shape, so it tells a test by shape from one by bounds.
    EXPECT_NE(At(image, 405, 100), Color(kRed));
    CCurrPage* page = doc->CurrPage();
    EXPECT_EQ(page->FrameAtPoint(Point{440, 140}, 0), frame);
    EXPECT_EQ(page->FrameAtPoint(Point{405, 100}, 0), nullptr);

    CFrame* above = Place(kFrameEllipse, Rect{430, 120, 470, 160});
    EXPECT_EQ(page->FrameAtPoint(Point{440, 140}, 0), above);
    // The second argument skips that many hits from the top: 0 finds the ellipse placed last, 1
    // the turned frame under it.
    EXPECT_EQ(page->FrameAtPoint(Point{440, 140}, 1), frame);
}

TEST_F(LabelsViewTest, OpaqueFramesHideWhatLiesBelow) {
    CFrame* below = Place(kFrameRect, Rect{300, 120, 400, 200});
    below->attr.fillColor = kRed;
    CFrame* cover = Place(kFrameRect, Rect{320, 140, 360, 180});
    cover->attr.fillColor = kBlue;
    QImage image = Redraw();
    EXPECT_EQ(At(image, 340, 160), Color(kBlue));

    // The frame below redrawn alone stays clipped out of the cover.
    CCurrPage* page = doc->CurrPage();
    // Clearing the whole page and then marking one frame leaves only the lower frame due for
    // drawing, so the cover is not there to paint over a mistake.
    page->SetRedrawState(kRedrawNone);
    below->SetRedrawState(kRedrawNeeded);
    view->InvalidateLogical(below->Bounds());
    view->UpdateNow();
    image = view->Surface().image();
    EXPECT_EQ(At(image, 340, 160), Color(kBlue));
    EXPECT_EQ(At(image, 310, 130), Color(kRed));

    // Moved away, the cover leaves the frame below visible where it was.
    page->ResetChangeState();
    // The cover moves from 320..360 to 520..560, so x = 340 must now show the red frame and x =
    // 540 the middle of the cover.
    cover->Offset(Point{200, 0}, 0, false);
    cover->Recalc(true);
    page->RedrawPage(PageRedraw::kMarks);
    image = view->Surface().image();
    EXPECT_EQ(At(image, 340, 160), Color(kRed));
    EXPECT_EQ(At(image, 540, 160), Color(kBlue));
}

// Each case puts a changed frame on top of a lower one and asks whether the lower one gets marked.
// At the frame's present place an opaque background spares it, for the ellipse as well as the
// rectangle; at its former place it is marked in every case.
TEST_F(LabelsViewTest, TheCoveringRuleMarksOnlyWhatCanShowThrough) {
    struct Case {
        const char* what;
        int16_t kind;
        uint8_t background;
        bool belowRedrawn;
    };
    const Case cases[] = {
        {"opaque rectangle", kFrameRect, kWhite, false},
        {"opaque ellipse", kFrameEllipse, kWhite, false},
        {"rectangle without background", kFrameRect, kNoBackground, true},
    };
    for (const Case& c : cases) {
        CCurrPage* page = doc->CurrPage();
        CFrame* below = Place(kFrameRect, Rect{300, 120, 400, 200});
        CFrame* changed = Place(c.kind, Rect{320, 140, 360, 180});
        changed->attr.backColor = c.background;
        page->ResetChangeState();
        // Placing and changing frames may leave marks of their own, so both are cleared here; a
        // mark seen later then comes from InvalidateChanged.
        below->SetRedrawState(kRedrawNone);
        changed->SetRedrawState(kRedrawNone);
        // A change where the frame is: the colour of its border.
        changed->SetColor(kRed, kTargetLine);
        page->InvalidateChanged(kCoverWhereItIs);
        EXPECT_EQ(below->RedrawState() == kRedrawNeeded, c.belowRedrawn) << c.what;
        // Where the frame was, everything below is drawn again.
        page->SetRedrawState(kRedrawNone);
        // Without clearing again, the case with no background would pass the next check on the
        // mark left by the first call.
        below->SetRedrawState(kRedrawNone);
        page->InvalidateChanged(kCoverWhereItWas);
        EXPECT_EQ(below->RedrawState(), kRedrawNeeded) << c.what;
        page->ResetChangeState();
        // Both frames go before the next case, which places its own pair at the same coordinates.
        doc->DeleteFrame(changed);
        doc->DeleteFrame(below);
    }
}

TEST_F(LabelsViewTest, DrawTargetsStackTenDeep) {
    // Eleven images, one more than the stack takes. They are declared before the contexts that
    // draw on them and so outlive them.
    QImage images[11];
    std::vector<std::unique_ptr<host::DrawContext>> contexts;
    for (QImage& image : images) {
        image = QImage(10, 10, QImage::Format_RGB32);
        contexts.push_back(std::make_unique<host::DrawContext>(image));
    }
    // A non-zero origin is set beforehand so that the later check for (0,0) shows that pushing a
    // target resets it.
    contexts[0]->setViewportOrigin(Point{7, 7});
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(view->PushDrawTarget(*contexts[size_t(i)]), i < 10) << i;
    // The depth is the index of the top target, so ten targets give 9 and an empty stack gives -1.
    EXPECT_EQ(view->DrawTargetDepth(), 9);
    EXPECT_EQ(&view->DrawingContext(), contexts[9].get());
    EXPECT_EQ(&doc->DrawingContext(), contexts[9].get());
    EXPECT_EQ(contexts[0]->viewportOrigin(), (Point{0, 0}));
    for (int i = 0; i < 10; ++i)
        view->PopDrawTarget();
    EXPECT_EQ(view->DrawTargetDepth(), -1);
    EXPECT_EQ(&view->DrawingContext(), &view->Surface().drawContext());
    // Popping an empty stack must leave the depth at -1 rather than count further down.
    view->PopDrawTarget();
    EXPECT_EQ(view->DrawTargetDepth(), -1);
}

TEST_F(LabelsViewTest, RegionsFollowTheScrollPosition) {
    view->SetScrollExtent(2000, 2000);
    ASSERT_TRUE(view->ScrollTo(30, 40));
    host::Region r = host::Region::fromRect(100, 100, 110, 110);
    view->RegionToDevice(&r);
    // Device coordinates are logical ones less the scroll position: 100 - 30 = 70 and 100 - 40 =
    // 60.
    EXPECT_EQ(r.bounds(), (Rect{70, 60, 80, 70}));
    view->RegionToLogical(&r);
    EXPECT_EQ(r.bounds(), (Rect{100, 100, 110, 110}));
    Rect client;
    view->GetLogicalClientRect(&client);
    EXPECT_EQ(client, (Rect{30, 40, 930, 370}));
    EXPECT_TRUE(view->MakePointVisible(1500, 100));
    // The point is brought to the middle of the 900-wide view. The result, 1050, leaves 950 of the
    // 2000 extent to its right, so the end of the scroll range does not cut it short.
    EXPECT_EQ(view->ScrollPosition().x, 1500 - 450);
}

// A turned text box whose bitmap at 400 % would pass five million bytes is
// drawn through a smaller bitmap: every line of it still shows where it
// shows at 100 %, not a few lines of its top left blown up over the box.
TEST_F(LabelsViewTest, ATurnedBoxTooLargeForItsBitmapShowsAllItsLines) {
    // The old view must go before the assignment below destroys the document it is attached to.
    view.reset();
    doc = std::make_unique<CLabelsDoc>();
    doc->autoDelete = false;
    CLabelType type = zendrel::test::MakeLabelType(8, 10);
    type.across = type.down = 1;
    ASSERT_TRUE(doc->CreateNew(type));
    doc->GoToPage(1);
    view = std::make_unique<CLabelsView>();
    view->AttachDocument(doc.get());
    view->resize(1000, 900);
    view->OnInitialUpdate();
    const int32_t x = doc->viewBlock.pageLeft + 40;
    const int32_t y = doc->viewBlock.pageTop + 300;
    CFrame* box = Place(kFrameText, Rect{x, y, x + 560, y + 400});
    ASSERT_NE(box, nullptr);
    zendrel::test::FillWithNumberedLines(*doc, box, 40);
    box->attr.geometry.angle = 30;
    box->Recalc(true);
    doc->FrameTable()->ReflowFrame(box->ident.frameId);
    // Guards the premise: 2240 x 1600 pixels at 3 bytes is 10,752,000 bytes, over the limit, while
    // the same box at 100 % needs only 672,000.
    ASSERT_GT(int64_t(560 * 4) * (400 * 4) * 3, 5000000);

    // The box's middle, seen at 100 % and at 400 % through View Size.
    SetZoomDialogRunner([](int32_t* percent) {
        *percent = 400;
        return true;
    });
    // The zoom command comes first because DocToScreenPoint depends on the zoom. Subtracting half
    // of the 1000 x 900 view then puts the box's middle at the view's centre.
    auto show = [&](int16_t size) {
        view->OnCommand(kFirstViewSizeCommand + size);
        Point middle{x + 280, y + 200};
        doc->DocToScreenPoint(&middle);
        view->ScrollTo(middle.x - 500, middle.y - 450);
        return Redraw();
    };
    // Uses the zoom and scroll position of the moment, so each corner has to be worked out right
    // after its own show() call and before the next.
    auto device = [&](Point p) {
        doc->DocToScreenPoint(&p);
        view->PointToDevice(&p);
        return p;
    };
    const QImage small = show(kViewSize100);
    const Point smallCorner = device(Point{x + 180, y + 140});
    const QImage large = show(kViewSizeOther);
    // The runner is set through a free function and is not tied to this fixture, so it is taken
    // out before an assertion can end the test early.
    SetZoomDialogRunner(nullptr);
    ASSERT_EQ(doc->GetZoomPercent(), 400);
    // 200 x 120 points about the middle, in cells of 5 points. The lines
    // of the blown-up corner would agree in about half the cells.
    const Point largeCorner = device(Point{x + 180, y + 140});
    ASSERT_TRUE(QRect(0, 0, 1000, 900).contains(QRect(largeCorner.x, largeCorner.y, 800, 480)));
    using zendrel::test::InkCells;
    const std::vector<bool> expected = InkCells(small, QRect(smallCorner.x, smallCorner.y, 200, 120), 5);
    // The area and the cells are both four times larger, so each picture gives 40 x 24 = 960 cells
    // and they can be compared one to one.
    const std::vector<bool> shown = InkCells(large, QRect(largeCorner.x, largeCorner.y, 800, 480), 20);
    // Requires enough ink in the reference, since two nearly blank grids would agree without
    // proving anything.
    EXPECT_GT(zendrel::test::InkedCount(expected), 200);
    EXPECT_GT(zendrel::test::InkAgreement(expected, shown), 0.7);
}

// A red box far longer than the view, turned a little, shown at 200 % and
// then scrolled along: it shows where the view has come to, not only
// where it was when its outline was first worked out.
TEST_F(LabelsViewTest, ALongTurnedBoxShowsAlongItAfterAScroll) {
    const int32_t x = doc->viewBlock.pageLeft + 10;
    const int32_t y = doc->viewBlock.pageTop + 40;
    CFrame* box = Place(kFrameRect, Rect{x, y, x + 7000, y + 30});
    box->attr.fillColor = kRed;
    // With no border here and the screen aids switched off below, nothing but the red fill should
    // colour the sampled pixels.
    box->attr.geometry.penWidth = 0;
    box->attr.geometry.angle = 1;
    box->Recalc(true);
    doc->screenAids = 0;
    doc->SetViewSize(kViewSize200, false);
    view->ScrollTo(0, 0);
    // This draw at the left end comes before the scroll on purpose: anything worked out for the
    // first position is then in place when the view moves to the far end.
    Redraw();
    ASSERT_TRUE(view->ScrollTo(view->HorizontalBar().maximum, 0));
    const QImage image = Redraw();
    // Along the middle of the box, about its first corner turned up to the
    // right, across the view.
    int shown = 0, red = 0;
    for (int32_t along = 0; along < 7000; along += 10) {
        const double a = M_PI / 180;
        // Walks the centre line, 15 units into the 30-unit thickness, turned by one degree. For
        // along = 1000 the offset is about 1000 to the right and 2 up.
        Point p{x + int32_t(std::lround(along * std::cos(a) + 15 * std::sin(a))),
                y + int32_t(std::lround(15 * std::cos(a) - along * std::sin(a)))};
        doc->DocToScreenPoint(&p);
        view->PointToDevice(&p);
        if (!image.rect().contains(p.x, p.y))
            continue;
        ++shown;
        red += At(image, p.x, p.y) == Color(kRed);
    }
    // At 200 % a step of 10 units is 20 pixels, so a 900-wide view crosses about 45 samples. The
    // lower bound keeps the next check from passing with few or no points in view.
    EXPECT_GT(shown, 40);
    EXPECT_EQ(red, shown);
}

}  // namespace

namespace {

// With the text tool current and keys waiting, a chain's redraw is left
// to the next paint; otherwise the view is updated at once.
TEST_F(LabelsViewTest, ChainRedrawWaitsWhileTypedKeysWait) {
    doc->InstallTool(1, std::make_unique<CDrawTool>(doc.get()));
    CFrame* frame = Place(kFrameRect, Rect{300, 120, 340, 150});
    host::InputTracker& tracker = host::InputTracker::instance();
    struct Case {
        int16_t tool;
        int keys;
        bool paintLeftPending;
    };
    // Of the three rows only the first, tool 1 with no key sent, expects the paint to be still
    // pending; a waiting key or no current tool expects it to be done already.
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        tracker.clearWaitingKeys();
        QWidget target;
        for (int i = 0; i < c.keys; ++i) {
            // sendEvent delivers the key press synchronously, so no event loop has to run before
            // the chain is invalidated.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            key.setTimestamp(ulong(100 + i));
            QApplication::sendEvent(&target, &key);
        }
        doc->currentTool = c.tool;
        doc->CurrPage()->DrawFrames(view->DrawingContext(), false);
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
        doc->FrameTable()->InvalidateChainFrom(frame->ident.frameId);
        EXPECT_EQ(doc->CurrPage()->PaintPending(), c.paintLeftPending) << c.tool << " " << c.keys;
    }
    // The tracker is a single shared instance, so keys left waiting here would carry over into
    // later tests.
    tracker.clearWaitingKeys();
    doc->currentTool = -1;
}

}  // namespace
