// Every test runs with the view's kept covered areas held against fresh
// ones: an area kept past a change its key does not hold stops the test
// program at the next redraw that would have shown it.
#include "support/tool_session_fixture.h"

#include <gtest/gtest.h>

namespace {

// A frame whose shape changes behind the page's back: its region is never
// made anew, so nothing the page keys its kept areas by changes with it.
class ShiftingFrame : public CFrame {
public:
    void GetRegion(host::DrawContext&, host::Region* out) override { *out = shape; }
    host::Region shape;
};

class KeptAreaCheckTest : public ToolSessionTest {};

TEST_F(KeptAreaCheckTest, AKeptAreaThatNoLongerHoldsStopsTheProgram) {
    // The application runs threads of its own: the dying child starts afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CFrame* below = Place(kFrameRect, Rect{380, 100, 480, 180});
    ShiftingFrame above;
    above.SetDocument(doc.get());
    above.SetBounds(Rect{400, 110, 500, 190});
    above.attr.backColor = 4;
    above.shape = host::Region::fromRect(400, 110, 420, 130);
    ASSERT_TRUE(above.IsOpaque());
    CCurrPage* page = doc->CurrPage();
    ASSERT_TRUE(page->AddFrame(&above));
    host::Region area;
    page->ClipBelowFrame(below, &area, true);
    page->ClipBelowFrame(below, &area, true);
    above.shape = host::Region::fromRect(400, 110, 460, 170);
    EXPECT_DEATH(page->ClipBelowFrame(below, &area, true), "kept covered area of a frame differs");
    page->RemoveFrame(&above);
}

}  // namespace
