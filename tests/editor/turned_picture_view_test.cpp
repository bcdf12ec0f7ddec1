// Long thin pictures turned in the label view. One far too large to keep
// turned whole: only the part of its turned bitmap that the view shows is
// made, kept while redraws show no more of it, and after every move of
// the view it shows what a part made afresh shows; a view showing more of
// it than a bitmap holds draws it in bands. Ones stretched into a small
// frame or one past what a bitmap holds: their lines stay straight at
// every zoom, and all of each, and of a small picture shown larger, shows
// what Qt shows of it stretched and turned smoothly. In a window of the
// running program, strips turned over a box show both of their black
// rules whole, and nothing between them and the box. A turned picture
// resized by a handle and typed back to its whole angle shows what it
// shows given its picture again.
#include "support/app_fixture.h"
#include "support/picture_info_answer.h"
#include "support/tool_session_fixture.h"
#include "support/turned_picture_compare.h"
#include "support/turned_top_line.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/page_dialogs.h"
#include "dialogs/picture_info_dlg.h"
#include "docmodel/picture_frame.h"
#include "editor/child_frames.h"
#include "editor/main_frame.h"
#include "editor/swap_store_adapter.h"
#include "editor/zoom.h"
#include "host/command_target.h"
#include "platform/dib_drawing.h"
#include "platform/swap_store.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <cmath>

namespace turned_picture_view {

constexpr QRgb kStripeRed = 0xFFFF0000;
constexpr QRgb kStripeBlue = 0xFF0000FF;

// Red and blue stripes 25 pixels wide across the picture's length.
QImage Stripes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / 25) % 2 ? kStripeBlue : kStripeRed);
    return image;
}

int StripePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == kStripeRed || image.pixel(x, y) == kStripeBlue;
    return count;
}

// Pictures park their bitmaps in the swap store the application installs.
class SwappingViewTest : public ToolSessionTest {
protected:
    void SetUp() override {
        InstallSwapStoreAccess(&swapStore);
        ToolSessionTest::SetUp();
    }
    void TearDown() override {
        ToolSessionTest::TearDown();
        InstallSwapStoreAccess(nullptr);
    }

    CSwapStoreAdapter swapStore;
};

class TurnedPictureViewTest : public SwappingViewTest {
protected:
    void SetUp() override {
        SwappingViewTest::SetUp();
        // A frame of 8,000 x 100 points holding a picture of 8,000 x 20
        // pixels stretched with the box, turned down to the right by 30
        // degrees: its whole turned bitmap would be near 7,000 x 4,100.
        picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{40, 20, 8040, 120}));
        ASSERT_NE(picture, nullptr);
        DibHandle dib = NewDibHandle();
        ASSERT_EQ(ImageToDibHandle(Stripes(8000, 20), 24, dib), 0);
        ASSERT_EQ(picture->SetBitmap(dib, true), 0);
        picture->SetScaleWithBox(true);
        picture->attr.geometry.penWidth = 0;
        picture->attr.geometry.angle = -30;
        picture->Recalc(true);
        // No dotted outlines: the picture alone is compared.
        doc->screenAids = 0;
        Settle();
    }

    // The view as shown, against the view drawn again with the picture's
    // turned part made afresh.
    std::string AgainstAFreshPart() {
        const QImage shown = Image();
        picture->FreeBitmaps(false);
        view->InvalidateAll();
        view->UpdateNow();
        return DiffBox(shown, Image());
    }

    // The picture shows, from a part of its turned bitmap no larger than
    // the view that no swap block holds.
    void ExpectShownInPart(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_GT(StripePixels(Image()), 5000);
        DibHandle held = picture->RotatedBitmapHandle();
        ASSERT_FALSE(IsBadDibHandle(held));
        EXPECT_LE(DibWidth(held), view->width() + 2);
        EXPECT_LE(DibHeight(held), view->height() + 2);
        EXPECT_EQ(picture->state.rotatedStored, 0);
        EXPECT_EQ(picture->state.rotatedPosition, -1);
    }

    CPictureFrame* picture = nullptr;
};

TEST_F(TurnedPictureViewTest, OnlyWhatTheViewShowsIsMadeAndItShowsWhatAFreshPartShows) {
    ASSERT_TRUE(picture->TurnedInParts());
    ExpectShownInPart("shown");
    // A redraw of the whole view shows no more of it: its part is kept.
    const DibHandle first = picture->RotatedBitmapHandle();
    view->InvalidateAll();
    view->UpdateNow();
    EXPECT_EQ(picture->RotatedBitmapHandle(), first);
    EXPECT_EQ(AgainstAFreshPart(), "same") << "redrawn";

    doc->SetViewSize(kViewSize200, false);
    view->UpdateNow();
    ExpectShownInPart("at 200 %");
    EXPECT_EQ(AgainstAFreshPart(), "same") << "at 200 %";

    // Scrolled, the view draws what it uncovers, then all of it again (the
    // pixels it moved may differ from a drawing at the new place along the
    // clip's slanted edge, whatever the picture).
    const QImage before = Image();
    ASSERT_TRUE(view->ScrollTo(300, 150));
    view->UpdateNow();
    ASSERT_NE(DiffBox(before, Image()), "same");
    view->InvalidateAll();
    view->UpdateNow();
    ExpectShownInPart("scrolled");
    EXPECT_EQ(AgainstAFreshPart(), "same") << "scrolled";

    doc->SetViewSize(kViewSize25, false);
    view->UpdateNow();
    ExpectShownInPart("at 25 %");
    EXPECT_EQ(AgainstAFreshPart(), "same") << "at 25 %";
}

// In a view so large that what it shows of the turned picture passes what
// an off-screen bitmap holds, the picture is drawn a band of rows at a
// time, each from a part of its own within that, one held at a time: it
// shows what the view drawn a quarter at a time shows, each quarter from
// one part, at the document's size and larger, opaque or letting the label
// through.
TEST_F(TurnedPictureViewTest, ALargeViewDrawsItInBandsWithoutSeams) {
    view->resize(2000, 1100);
    ASSERT_GT(int64_t(2000 * 3) * 1100, 5000000);
    for (const int16_t size : {kViewSize100, kViewSize200})
        for (const bool transparent : {false, true}) {
            SCOPED_TRACE(testing::Message() << (size == kViewSize100 ? "100 %" : "200 %")
                                            << (transparent ? ", transparent" : ""));
            picture->attr.backColor = transparent ? kNoBackground : 0;
            doc->SetViewSize(size, false);
            view->InvalidateAll();
            view->UpdateNow();
            const QImage banded = Image();
            EXPECT_GT(StripePixels(banded), 20000);
            DibHandle held = picture->RotatedBitmapHandle();
            ASSERT_FALSE(IsBadDibHandle(held));
            EXPECT_LE(int64_t(DibRowBytes(held)) * DibHeight(held), 5000000);
            picture->FreeBitmaps(false);
            for (const QRect& quarter : {QRect(0, 0, 1000, 550), QRect(1000, 0, 1000, 550),
                                         QRect(0, 550, 1000, 550), QRect(1000, 550, 1000, 550)}) {
                Rect r{quarter.left(), quarter.top(), quarter.right() + 1, quarter.bottom() + 1};
                view->RectToLogical(&r);
                view->InvalidateLogical(r);
                view->UpdateNow();
            }
            EXPECT_EQ(DiffBox(banded, Image()), "same");
        }
}

// A picture stretched into a frame on the 288 x 108 point label, turned
// in Picture Information and shown at the zooms of the View Size menu.
class PictureInViewTest : public SwappingViewTest {
protected:
    void SetUp() override {
        SwappingViewTest::SetUp();
        view->resize(1000, 700);
        doc->screenAids = 0;
    }

    // The frame's first corner at (left, top) points from the label's.
    void PlacePicture(const QImage& image, int32_t left, int32_t top, int16_t width, int16_t height) {
        const int32_t x = doc->viewBlock.pageLeft + left;
        const int32_t y = doc->viewBlock.pageTop + top;
        picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, Rect{x, y, x + width, y + height}));
        ASSERT_NE(picture, nullptr);
        DibHandle dib = NewDibHandle();
        ASSERT_EQ(ImageToDibHandle(image, 24, dib), 0);
        ASSERT_EQ(picture->SetBitmap(dib, true), 0);
        picture->SetScaleWithBox(true);
        picture->attr.geometry.penWidth = 0;
        picture->Recalc(true);
    }

    // Box Angle typed into Picture Information, opened with the picture
    // selected; then nothing is selected.
    void TurnInPictureInformation(int angle) {
        Pointer()->DeselectAll(false);
        Pointer()->ToggleFrame(picture, false);
        zendrel::test::TypeBoxAngle([&] { doc->OnCommand(cmd::ObjectInfo); }, std::to_string(angle).c_str());
        Pointer()->DeselectAll(true);
    }

    // The View Size command; Other asks for the percentage.
    void ShowAt(int32_t percent) {
        const int16_t size = percent == 100 ? kViewSize100 : percent == 200 ? kViewSize200 : kViewSizeOther;
        SetZoomDialogRunner([&](int32_t* asked) {
            *asked = percent;
            return true;
        });
        view->OnCommand(kFirstViewSizeCommand + size);
        SetZoomDialogRunner(nullptr);
        ASSERT_EQ(doc->GetZoomPercent(), percent);
    }

    // Shows the point of the document at the view's (500, 350), all of the
    // view drawn again.
    void ScrollToShow(const Point& at) {
        Point p = at;
        doc->DocToScreenPoint(&p);
        view->ScrollTo(p.x - 500, p.y - 350);
        view->InvalidateAll();
        view->UpdateNow();
    }

    // The picture's quad as the view shows it, where Qt places it: the
    // view shows the pixels whose top-left corners lie inside it, and Qt
    // the ones whose centres do.
    QPolygonF ShownQuad() {
        QPolygonF quad;
        for (Point p : picture->GetPlacement(true).quad.pt) {
            view->PointToDevice(&p);
            quad << QPointF(p.x + 0.5, p.y + 0.5);
        }
        return quad;
    }

    CPictureFrame* picture = nullptr;
};

// A long thin picture black along its top and bottom, stretched into a
// frame low on the label.
struct ThinPicture {
    const char* name;
    QSize strip;
    int16_t width;
    int16_t height;
    bool madeInParts;
};

const ThinPicture kThinPictures[] = {
    // Kept turned whole at the document's size.
    {"InASmallFrame", {640, 11}, 160, 10, false},
    // Even at the document's size turned by a degree more than an
    // off-screen bitmap holds, so made in parts at every zoom.
    {"PastWhatABitmapHolds", {12000, 120}, 7800, 90, true},
};

class ThinTurnedPictureTest : public PictureInViewTest, public testing::WithParamInterface<ThinPicture> {
protected:
    void SetUp() override {
        PictureInViewTest::SetUp();
        // Turned about its first corner by 30 degrees, the small one stays
        // clear of the label's edges.
        PlacePicture(strip, 40, 94, GetParam().width, GetParam().height);
    }

    const QImage strip = zendrel::test::RuledStrip(GetParam().strip.width(), GetParam().strip.height());
};

// At 100, 200 and 400 % and back at 100 %, scrolled to its start, on the
// frame's white or letting the label through, its top line climbs a pixel
// at a time where the picture stretched and turned whole has it, black
// where the whole's is. A turned bitmap made at the document's size and
// stretched up climbs in steps as high as a point has grown, every
// 1 / tan(angle) points (57 at 1 degree), leaving the frame's white
// between its outline and the steps or its black row cut off by it.
TEST_P(ThinTurnedPictureTest, ItsTopLineStaysStraightAtEveryZoom) {
    for (const int angle : {1, 3, 30}) {
        TurnInPictureInformation(angle);
        const FrameGeometry& g = picture->attr.geometry;
        ASSERT_EQ(int(g.angle), angle);
        for (const int percent : {100, 200, 400, 100})
            for (const bool transparent : {false, true}) {
                SCOPED_TRACE(testing::Message() << angle << " degrees at " << percent << " %"
                                                << (transparent ? ", transparent" : ", on its white"));
                picture->attr.backColor = transparent ? kNoBackground : 0;
                ShowAt(percent);
                if (percent == 100) {
                    ASSERT_EQ(picture->TurnedInParts(), GetParam().madeInParts);
                }
                ScrollToShow(Point{g.x + 80, g.y - 40});
                const QImage shown = Image();
                Point corner{g.x, g.y};
                doc->DocToScreenPoint(&corner);
                view->PointToDevice(&corner);
                const double zoom = percent / 100.0;
                const QImage whole =
                    zendrel::test::SmoothlyOnto(strip, shown.size(), ShownQuad(), 0xFFFFFFFF);
                // Along the picture as far as the view shows its top line
                // within the label, clear of the label's black edges.
                const double rise = std::tan(angle * M_PI / 180);
                const int length = int(g.width * zoom * std::cos(angle * M_PI / 180));
                Rect label = doc->viewBlock.pageRects[0];
                doc->DocToScreenRect(&label);
                view->RectToDevice(&label);
                const int last = std::min({corner.x + length, shown.width(), label.right - 8,
                                           corner.x + int((corner.y - label.top - 10) / rise)});
                ASSERT_GE(last - corner.x, std::min(length, 120));
                EXPECT_EQ(zendrel::test::TopLineFaults(shown, whole, corner.x + 4, last - 4), "");
            }
    }
}

// Seen at 400 % only at its right end, then at 100 % again: all of it
// shows, as when drawn afresh, not only the end made for 400 %, and
// letting the label through where the whole lets it through.
TEST_P(ThinTurnedPictureTest, SeenInPartWhenLargerItShowsWholeAgainWhenNot) {
    TurnInPictureInformation(30);
    picture->attr.backColor = kNoBackground;
    ShowAt(100);
    ShowAt(400);
    ScrollToShow(Point{picture->attr.geometry.x + 160, picture->attr.geometry.y - 70});
    ShowAt(100);
    view->UpdateNow();
    const QImage shown = Image();
    picture->FreeBitmaps(false);
    view->InvalidateAll();
    view->UpdateNow();
    EXPECT_EQ(DiffBox(shown, Image()), "same");
}

INSTANTIATE_TEST_SUITE_P(Pictures, ThinTurnedPictureTest, testing::ValuesIn(kThinPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture stretched into a frame, shown turned: a long strip (a gradient
// between black lines 4 of its pixels deep, a black tick every 1,000) in a
// small frame and in one past what an off-screen bitmap holds even at the
// document's size, and a small picture of letters and a sun shown larger
// than it is in the document.
struct WholePicture {
    const char* name;
    QImage (*make)();
    int16_t width;
    int16_t height;
    std::initializer_list<int> angles;
    // Its black lines as deep in points as this.
    double lineDepth;
};

const WholePicture kWholePictures[] = {
    {"TheLongStripInASmallFrame",
     [] { return zendrel::test::GradientStrip(12000, 40); },
     260,
     12,
     {1, 3, 30},
     12 * 4 / 40.0},
    {"TheLongStripPastWhatABitmapHolds",
     [] { return zendrel::test::GradientStrip(12000, 120); },
     7800,
     90,
     {1, 3, 30},
     90 * 4 / 120.0},
    {"ASmallPicture", [] { return zendrel::test::SunAndLetters(); }, 100, 75, {30}, 0},
};

class WholeTurnedPictureTest : public PictureInViewTest, public testing::WithParamInterface<WholePicture> {
protected:
    void SetUp() override {
        PictureInViewTest::SetUp();
        PlacePicture(image, 14, 70, GetParam().width, GetParam().height);
    }

    const QImage image = GetParam().make();
};

// At 100, 200 and 400 %, the picture shows in its frame's quad what Qt
// shows of it stretched to the size it shows in that quad and turned, both
// smoothly: no more than one pixel in a hundred inside the quad differs by
// more than a little, and every black line of the strip is there, as
// deep, all along it, its bottom line too. The turned copy made at the
// document's size and stretched up loses the strip's bottom rows past the
// quad, and shows larger pictures in blocks as large as a point has grown.
TEST_P(WholeTurnedPictureTest, ItShowsAllOfItselfAsSmoothlyAsQtTurnsIt) {
    for (const int angle : GetParam().angles) {
        TurnInPictureInformation(angle);
        for (const int percent : {100, 200, 400}) {
            SCOPED_TRACE(testing::Message() << angle << " degrees at " << percent << " %");
            ShowAt(percent);
            const FrameGeometry& g = picture->attr.geometry;
            ScrollToShow(Point{g.x + std::min<int32_t>(g.width, 260) / 3, g.y});
            const QImage shown = Image();
            const QPolygonF quad = ShownQuad();
            const QImage smooth = zendrel::test::SmoothlyOnto(image, shown.size(), quad, 0xFFFFFFFF);
            const zendrel::test::PictureDifference d = zendrel::test::CompareInside(
                shown, smooth, zendrel::test::CoveredOutline(quad), shown.rect());
            EXPECT_GT(d.compared, 1500);
            EXPECT_LE(d.share(), 0.01) << zendrel::test::Describe(d);
            // Lines a pixel deep or less are the outline's to round.
            if (GetParam().lineDepth * percent / 100 >= 2) {
                EXPECT_EQ(zendrel::test::MissingLines(shown, smooth, quad, shown.rect()), "");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, WholeTurnedPictureTest, testing::ValuesIn(kWholePictures),
                         [](const auto& info) { return std::string(info.param.name); });

// A turned frame resized by a handle keeps its turn only to a fraction of
// a degree; typed back to the whole degree in Picture Information, the
// picture turns to the frame's new quad, as when given to the frame anew.
struct ResizedTurnedPicture {
    const char* name;
    int32_t handle;
    Point by;
};

const ResizedTurnedPicture kResizedTurnedPictures[] = {
    {"ByItsLeftEdge", 7, {-23, -11}},
    {"ByItsTopEdge", 2, {5, -9}},
    {"ByACorner", 3, {20, 6}},
};

class ResizedTurnedPictureTest : public PictureInViewTest,
                                 public testing::WithParamInterface<ResizedTurnedPicture> {};

TEST_P(ResizedTurnedPictureTest, TurnedToAWholeDegreeItShowsWhatItShowsGivenItsPictureAgain) {
    const QImage image = zendrel::test::SunAndLetters();
    PlacePicture(image, 100, 30, 90, 55);
    TurnInPictureInformation(10);
    Point handle;
    picture->GetHandlePoint(&handle, GetParam().handle);
    view->PointToDevice(&handle);
    Point inside{(picture->Bounds().left + picture->Bounds().right) / 2,
                 (picture->Bounds().top + picture->Bounds().bottom) / 2};
    view->PointToDevice(&inside);
    Click(inside);
    const Point to{handle.x + GetParam().by.x, handle.y + GetParam().by.y};
    Drag(handle, {Point{(handle.x + to.x) / 2, (handle.y + to.y) / 2}, to});
    ASSERT_EQ(UndoText(), "Undo Resize Frame");
    ASSERT_NE(picture->attr.geometry.angle, 10.0f);
    TurnInPictureInformation(10);
    ASSERT_EQ(picture->attr.geometry.angle, 10.0f);
    view->UpdateNow();
    const QImage shown = Image();
    // The frame as it now stands given its picture again.
    DibHandle dib = NewDibHandle();
    ASSERT_EQ(ImageToDibHandle(image, 24, dib), 0);
    ASSERT_EQ(picture->SetBitmap(dib, false), 0);
    view->InvalidateAll();
    view->UpdateNow();
    EXPECT_EQ(DiffBox(shown, Image()), "same");
}

INSTANTIATE_TEST_SUITE_P(Pictures, ResizedTurnedPictureTest, testing::ValuesIn(kResizedTurnedPictures),
                         [](const auto& info) { return std::string(info.param.name); });

// A strip black along its top and bottom (rules 4 of its 40 rows deep, no
// ticks) stretched into a frame on a label, and how far it is turned.
struct TurnedStrip {
    const char* name;
    Rect frame;  // points from the label's corner
    int angle;
};

const TurnedStrip kTurnedStrips[] = {
    {"TheLongStripAcrossTheLabel", {0, 44, 189, 56}, 3},
    {"AShortStrip", {40, 58, 136, 70}, 30},
};

// A 5160 address label in a window of the running program: a red box
// filling it and a strip over it, turned in Picture Information and shown
// at the sizes chosen in the View menu.
class TurnedStripInAWindowTest : public AppFixture, public testing::WithParamInterface<TurnedStrip> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        ExtensionPoints().chooseLabelType = [](CLabelType& type) {
            type = zendrel::test::AddressLabelType5160();
            return true;
        };
        app->MainFrame()->resize(1600, 1000);
        CChildFrame* window = NewLabelWindow();
        ASSERT_NE(window, nullptr);
        doc = window->LabelDocument();
        view = window->LabelView();
        ASSERT_TRUE(doc && view);
        // No dotted outlines: the picture alone is compared.
        doc->screenAids = 0;
        CFrame* box = Place(kFrameRect, Rect{0, 0, 189, 72});
        box->attr.backColor = box->attr.fillColor = 3;  // red
        box->attr.geometry.penWidth = 0;
        box->Recalc(true);
        PlaceStrip(GetParam().frame);
        doc->SelectTool(0, 1);
    }
    void TearDown() override {
        SetModalScript(nullptr);
        if (doc)
            doc->SetModifiedFlag(false);
        AppFixture::TearDown();
    }

    // A frame at a box of points from the label's corner.
    CFrame* Place(int16_t kind, const Rect& onLabel) {
        const int32_t x = doc->viewBlock.pageLeft;
        const int32_t y = doc->viewBlock.pageTop;
        CFrame* frame = zendrel::test::PlaceFrame(
            *doc, kind, Rect{x + onLabel.left, y + onLabel.top, x + onLabel.right, y + onLabel.bottom});
        frame->Recalc(true);
        return frame;
    }

    void PlaceStrip(const Rect& onLabel) {
        picture = dynamic_cast<CPictureFrame*>(Place(kFramePicture, onLabel));
        ASSERT_NE(picture, nullptr);
        DibHandle dib = NewDibHandle();
        ASSERT_EQ(ImageToDibHandle(zendrel::test::GradientStrip(12000, 40, 4, 1000, 0), 24, dib), 0);
        ASSERT_EQ(picture->SetBitmap(dib, true), 0);
        picture->SetScaleWithBox(true);
        picture->attr.geometry.penWidth = 0;
        picture->Recalc(true);
    }

    // The item of the View menu's View Size for the percentage; Other asks
    // for it, and it is typed.
    void ShowAt(int percent) {
        const int16_t size = percent == 100 ? kViewSize100 : percent == 200 ? kViewSize200 : kViewSizeOther;
        QAction* item = CommandItem(kFirstViewSizeCommand + size);
        ASSERT_NE(item, nullptr);
        SetModalScript([&](QDialog& d) {
            auto& zoom = dynamic_cast<CDlgZoom&>(d);
            zoom.PercentEdit()->selectAll();
            QTest::keyClicks(zoom.PercentEdit(), QString::number(percent));
            zoom.OkButton()->click();
        });
        host::UpdateAction(item);
        item->trigger();
        SetModalScript(nullptr);
        Flush();
        ASSERT_EQ(doc->GetZoomPercent(), percent);
    }

    // Box Angle typed into Picture Information, opened from the Object
    // menu with the picture selected; then nothing is selected.
    void TurnInPictureInformation(int angle) {
        auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
        ASSERT_NE(pointer, nullptr);
        pointer->DeselectAll(false);
        pointer->ToggleFrame(picture, false);
        QAction* item = CommandItem(cmd::ObjectInfo);
        ASSERT_NE(item, nullptr);
        host::UpdateAction(item);
        zendrel::test::TypeBoxAngle([&] { item->trigger(); }, std::to_string(angle).c_str());
        pointer->DeselectAll(true);
        ASSERT_EQ(int(picture->attr.geometry.angle), angle);
    }

    // The view drawn again with the label a little in from its top-left
    // corner.
    QImage ShownLabel() {
        Point corner{doc->viewBlock.pageLeft, doc->viewBlock.pageTop};
        doc->DocToScreenPoint(&corner);
        view->ScrollTo(corner.x - 20, corner.y - 20);
        view->InvalidateAll();
        view->UpdateNow();
        return view->Surface().image().copy();
    }

    // The label in the view, in its pixels.
    QRect LabelInView() {
        Rect label = doc->viewBlock.pageRects[0];
        doc->DocToScreenRect(&label);
        view->RectToDevice(&label);
        return QRect(QPoint(label.left, label.top), QPoint(label.right - 1, label.bottom - 1));
    }

    // The picture's quad as the view shows it, where Qt places it: the
    // view shows the pixels whose top-left corners lie inside it, and Qt
    // the ones whose centres do.
    QPolygonF ShownQuad() {
        QPolygonF quad;
        for (Point p : picture->GetPlacement(true).quad.pt) {
            view->PointToDevice(&p);
            quad << QPointF(p.x + 0.5, p.y + 0.5);
        }
        return quad;
    }

    CLabelsDoc* doc = nullptr;
    CLabelsView* view = nullptr;
    CPictureFrame* picture = nullptr;
};

// The long strip stretched across the label and turned by 3 degrees, and
// a short one turned by 30, at 100, 200 and 400 %: each shows both of its
// rules, all along it, as thick across as it shows its top rule unturned
// at that size (which its clip leaves whole), within a pixel, and nothing
// but the box and the strip beside its outline. The picture laid a pixel
// past its outline lost that pixel of its bottom rule to the clip: at
// 200 % a rule of two pixels or so showed one.
TEST_P(TurnedStripInAWindowTest, ItShowsBothRulesWholeWithNothingBetweenItAndTheBox) {
    for (const int percent : {100, 200, 400}) {
        SCOPED_TRACE(testing::Message() << percent << " %");
        ShowAt(percent);
        int rule = 0;
        for (const int angle : {0, GetParam().angle}) {
            TurnInPictureInformation(angle);
            const QImage shown = ShownLabel();
            const QPolygonF outline = ShownQuad();
            if (angle == 0) {
                rule = zendrel::test::UsualTopRule(shown, outline);
                ASSERT_GE(rule, 1);
                continue;
            }
            EXPECT_EQ(zendrel::test::RuleFaults(shown, outline, angle, rule), "");
            EXPECT_EQ(zendrel::test::SeamFaults(shown, outline, 0xFFFF0000, 0xFF000000,
                                                LabelInView().adjusted(2, 2, -2, -2)),
                      "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, TurnedStripInAWindowTest, testing::ValuesIn(kTurnedStrips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace turned_picture_view
