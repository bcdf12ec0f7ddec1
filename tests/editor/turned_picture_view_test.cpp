// A long thin picture turned in the label view: only the part of its
// turned bitmap that the view shows is made, kept while redraws show no
// more of it, and after every move of the view it shows what a part made
// afresh shows.
#include "support/tool_session_fixture.h"

#include "docmodel/picture_frame.h"
#include "editor/swap_store_adapter.h"
#include "editor/zoom.h"
#include "platform/dib_drawing.h"
#include "platform/swap_store.h"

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

class TurnedPictureViewTest : public ToolSessionTest {
protected:
    void SetUp() override {
        InstallSwapStoreAccess(&swapStore);
        ToolSessionTest::SetUp();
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
    void TearDown() override {
        ToolSessionTest::TearDown();
        InstallSwapStoreAccess(nullptr);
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

    CSwapStoreAdapter swapStore;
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

}  // namespace turned_picture_view
