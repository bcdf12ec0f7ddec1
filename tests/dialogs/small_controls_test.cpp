// The repeat button's timing, the anchored child layout and the pickers'
// selection and swatches.
#include "dialogs/child_layout.h"
#include "dialogs/pickers.h"
#include "dialogs/repeat_button.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(RepeatButton, SendsAtThePressThenWhenMoreThanTheIntervalPassed) {
    CRepeatButton button;
    // The interval is 25 and the id sent with each signal is 1400.
    button.Setup(25, 1400);
    int64_t now = 1000;
    // The button reads this variable as its clock, so the test sets the time exactly and never
    // sleeps.
    button.SetClock([&] { return now; });
    std::vector<int64_t> sends;
    std::vector<int> ids;
    QObject::connect(&button, &CRepeatButton::tabScrollPressed, [&](int id) {
        sends.push_back(now);
        ids.push_back(id);
    });
    QTest::mousePress(&button, Qt::LeftButton);
    for (now = 1001; now <= 1080; ++now)
        button.Poll();
    QTest::mouseRelease(&button, Qt::LeftButton);
    now = 2000;
    button.Poll();
    // A send needs more than 25 since the one before: 1025 is too early, 1026 is right, then 1052
    // and 1078. The poll at 2000 comes after the release and sends nothing.
    EXPECT_EQ(sends, (std::vector<int64_t>{1000, 1026, 1052, 1078}));
    EXPECT_EQ(ids.front(), 1400);

    sends.clear();
    QTest::mousePress(&button, Qt::LeftButton);
    // Only 10 have passed, so the press alone counts.
    now += 10;
    button.Poll();
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(sends.size(), 1u);
}

class ChildLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(200, 100);
        list = new QWidget(&parent);
        list->setGeometry(10, 10, 100, 50);
        button = new QWidget(&parent);
        button->setGeometry(40, 70, 40, 20);
    }
    // The parent owns both widgets made in SetUp and deletes them with itself.
    QWidget parent;
    QWidget* list = nullptr;
    QWidget* button = nullptr;
};

TEST_F(ChildLayoutTest, EdgesFollowTheirFlags) {
    using namespace anchor;
    struct Case {
        int32_t flags;
        // The parent grows by 100 x 50, or 1.5 times. Following keeps the gaps at the right and
        // bottom, so 100 x 50 becomes 200 x 100; scaling turns 10 into 15 and 100 x 50 into 150 x
        // 75.
        QRect expected;  // parent grown from 200 x 100 to 300 x 150
    };
    const Case cases[] = {
        {LeftKeep | TopKeep | RightFollowParent | BottomFollowParent, QRect(10, 10, 200, 100)},
        {LeftScale | TopScale | RightScaledWidth | BottomScaledHeight, QRect(15, 15, 150, 75)},
        {LeftScale | TopKeep | RightWidth | BottomHeight, QRect(15, 10, 100, 50)},
        {LeftKeep | LeftScale | TopKeep, QRect(10, 10, 100, 50)},  // the first listed wins
        {0, QRect(10, 10, 100, 50)},
    };
    for (const Case& c : cases) {
        parent.resize(200, 100);
        list->setGeometry(10, 10, 100, 50);
        CChildLayout layout;
        ASSERT_EQ(layout.Attach(&parent), 0);
        ASSERT_EQ(layout.AddChild(list, c.flags, nullptr), 0);
        // Capture records the starting geometry, so it must come after AddChild and before the
        // parent is resized.
        ASSERT_EQ(layout.Capture(), 0);
        parent.resize(300, 150);
        ASSERT_EQ(layout.Relayout(), 0);
        EXPECT_EQ(list->geometry(), c.expected) << std::hex << c.flags;
    }
}

TEST_F(ChildLayoutTest, ARelativeWindowMovedEarlierInThePassIsFollowed) {
    using namespace anchor;
    CChildLayout layout;
    layout.Attach(&parent);
    QWidget stranger;
    // A widget with another parent is refused with 1.
    EXPECT_EQ(layout.AddChild(&stranger, LeftKeep, nullptr), 1);
    EXPECT_EQ(layout.Relayout(), 1);  // not captured
    layout.AddChild(list, LeftKeep | TopKeep | RightFollowParent | BottomFollowParent, nullptr);
    // The button is placed relative to the list, which was added first and so has already moved
    // when its turn comes.
    layout.AddChild(button, LeftCentre | TopFollowBottom | RightWidth | BottomHeight, list);
    layout.Capture();
    parent.resize(300, 150);
    ASSERT_EQ(layout.Relayout(), 0);
    EXPECT_EQ(list->geometry(), QRect(10, 10, 200, 100));
    // The list now spans 10 to 210, so the centred left edge is 90. Its bottom moved from 60 to
    // 110, and the gap of 10 puts the top at 120.
    EXPECT_EQ(button->geometry(), QRect((10 + 210 - 40) / 2, 120, 40, 20));
}

TEST(BitmapTextCombo, ExtrasShowOnlyInTheClosedField) {
    CBitmapTextCombo combo;
    std::vector<QImage> pictures;
    for (int i = 0; i < 6; ++i) {
        QImage p(16, 20 + i, QImage::Format_RGB32);
        p.fill(Qt::black);
        pictures.push_back(p);
    }
    combo.Setup(3, 3, pictures, {"Right margin", "First line", "Left margin", "Left", "Center", "Right"});
    EXPECT_EQ(combo.count(), 3);
    // The tallest of the six pictures is 25 high, extras included, and 2 are added.
    EXPECT_EQ(combo.ItemHeight(), 25 + 2);
    struct Case {
        int32_t set;
        int32_t shown;
    };
    // Negative values count back from the three items: -2 gives 3 - 2 = 1. Positive ones pick an
    // extra: 1 gives 3 + 1 = 4. Both -4 and 3 fall outside and keep the entry shown before, so the
    // order of the cases matters.
    for (Case c : {Case{-2, 1}, Case{-3, 0}, Case{1, 4}, Case{-4, 4}, Case{3, 4}}) {
        combo.SetSelection(c.set);
        EXPECT_EQ(combo.ShownEntry(), c.shown) << c.set;
    }
}

TEST(PatternListBox, FillModeDrawsSolidThenHollowSwatches) {
    CPatternListBox list;
    list.Setup(CPatternListBox::FillPatterns, 4, 20, 80);
    ASSERT_EQ(list.count(), 4);
    // Looks at the middle of the 80 x 20 swatch, where a solid one shows the text colour and a
    // hollow one does not.
    auto inkAt = [&](int index) {
        QImage image(80, 20, QImage::Format_RGB32);
        QPainter p(&image);
        list.DrawItem(p, image.rect(), index, false, false);
        p.end();
        return image.pixelColor(40, 10) == list.palette().color(QPalette::Text);
    };
    EXPECT_TRUE(inkAt(0));
    EXPECT_FALSE(inkAt(1));
}

}  // namespace
