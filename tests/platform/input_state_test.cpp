#include "platform/input_state.h"

#include "host/input.h"
#include "host/ui_sink.h"

#include <QCursor>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

namespace vk = host::vk;

TEST(IsMouseStill, EndsFalseWhenThePointerMoves) {
    host::ScriptedInput script;
    script.setPointer({100, 100});
    script.setKey(vk::LButton, true);
    script.wait(10).wait(10).move({101, 100}).wait(10);
    const uint64_t t0 = script.tickCount();
    EXPECT_FALSE(IsMouseStill(1000));
    EXPECT_EQ(script.pumps(), 3);
    EXPECT_LT(script.tickCount(), t0 + 1000);
}

TEST(IsMouseStill, EndsFalseWhenTheButtonChanges) {
    struct Case {
        bool downAtStart;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        host::ScriptedInput script;
        script.setPointer({5, 5});
        script.setKey(vk::LButton, c.downAtStart);
        script.wait(10);
        if (c.downAtStart)
            script.release(vk::LButton);
        else
            script.press(vk::LButton);
        EXPECT_FALSE(IsMouseStill(30)) << c.downAtStart;
        EXPECT_EQ(script.pumps(), 2);
    }
}

TEST(IsMouseStill, OtherKeysAndButtonsDoNotCount) {
    host::ScriptedInput script;
    script.setKey(vk::LButton, true);
    script.press(vk::Shift).press(vk::RButton).release(vk::Shift);
    EXPECT_TRUE(IsMouseStill(100));
}

TEST(IsMouseStill, TrueWhenNothingChangesForTheWholeTime) {
    host::ScriptedInput script;
    script.setPointer({40, 50});
    script.setKey(vk::LButton, true);
    script.idleStepMs = 10;
    const uint64_t t0 = script.tickCount();
    EXPECT_TRUE(IsMouseStill(1000));
    EXPECT_GE(script.tickCount(), t0 + 1000);
    EXPECT_EQ(script.pumps(), 100);
}

TEST(IsMouseStill, ZeroTimeAnswersAtOnce) {
    host::ScriptedInput script;
    script.move({1, 1});
    EXPECT_TRUE(IsMouseStill(0));
    EXPECT_TRUE(IsMouseStill(-5));
    EXPECT_EQ(script.pumps(), 0);
}

TEST(IsMouseStill, MouseInputIsNotDispatchedMeanwhile) {
    struct Counter : QWidget {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } w;
    // A script step that delivers a real click while the wait runs.
    struct ClickingScript : host::ScriptedInput {
        QWidget* target = nullptr;
        void pumpEvents() override {
            host::ScriptedInput::pumpEvents();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                              Qt::LeftButton, {});
            QCoreApplication::sendEvent(target, &press);
        }
    } script;
    script.target = &w;
    EXPECT_TRUE(IsMouseStill(50));
    EXPECT_EQ(w.presses, 0);
    host::InputTracker::instance().reset();
}

TEST(UserAbortRequested, EscOrCtrlWithPeriod) {
    struct Case {
        std::vector<int> held;
        bool abort;
    } cases[] = {
        {{}, false},
        {{vk::Escape}, true},
        {{vk::Control, vk::OemPeriod}, true},
        {{vk::OemPeriod}, false},
        {{vk::Control}, false},
        {{vk::Control, vk::Decimal}, false},  // the keypad's point is another key
        {{vk::Shift, vk::Escape}, true},
    };
    for (const Case& c : cases) {
        host::ScriptedInput script;
        for (int key : c.held)
            script.setKey(key, true);
        EXPECT_EQ(UserAbortRequested(), c.abort) << c.held.size();
        // The state is read as it is: no events are pumped.
        EXPECT_EQ(script.pumps(), 0);
    }
}

TEST(IsKeyDown, ReadsTheInputState) {
    host::ScriptedInput script;
    script.setKey(vk::Menu, true);
    EXPECT_TRUE(IsKeyDown(vk::Menu));
    EXPECT_FALSE(IsKeyDown(vk::Shift));
    EXPECT_FALSE(IsKeyDown(int16_t(0x100 | vk::Menu)));
    EXPECT_FALSE(IsKeyDown(-1));
}

TEST(VirtualKeyOfChar, UsLayout) {
    struct Case {
        char ch;
        int key;
    } cases[] = {
        {'a', 'A'},     {'Z', 'Z'},   {'0', '0'},   {'9', '9'},     {'!', '1'},    {'(', '9'},
        {')', '0'},     {' ', 0x20},  {'.', 0xBE},  {'>', 0xBE},    {',', 0xBC},   {'-', 0xBD},
        {'_', 0xBD},    {'=', 0xBB},  {'+', 0xBB},  {';', 0xBA},    {'/', 0xBF},   {'?', 0xBF},
        {'`', 0xC0},    {'[', 0xDB},  {'}', 0xDD},  {'\\', 0xDC},   {'\'', 0xDE},  {'"', 0xDE},
        {'\r', 0x0D},   {'\t', 0x09}, {'\b', 0x08}, {'\x1b', 0x1B}, {'\x01', 'A'}, {'\x1a', 'Z'},
        {'\xe9', 0xFF},  // not on a US keyboard
        {'\0', 0xFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOfChar(c.ch), c.key) << int(static_cast<unsigned char>(c.ch));
}

TEST(WaitCursor, GoesThroughTheUserInterface) {
    host::RecordingUiSink ui;
    ShowWaitCursor();
    ShowArrowCursor();
    EXPECT_EQ(ui.cursorChanges, (std::vector<bool>{true, false}));
}

class CursorTableTest : public ::testing::Test {
protected:
    void TearDown() override { FreeCursorTable(); }
};

TEST_F(CursorTableTest, LoadsTheDrawingCursors) {
    ASSERT_EQ(LoadCursorTable(389, 422), 0);
    for (int16_t i = 0; i < 34; ++i) {
        const QCursor* cursor = CursorByIndex(i);
        ASSERT_NE(cursor, nullptr) << i;
        EXPECT_EQ(cursor->shape(), Qt::BitmapCursor) << i;
        const QImage image = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(32, 32)) << i;
        // Black with a white outline, and the hot spot on the drawing.
        bool black = false, white = false, nearHotSpot = false;
        const QPoint hot = cursor->hotSpot();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) < 255)
                    continue;
                black |= qGray(p) == 0;
                white |= qGray(p) == 255;
                nearHotSpot |= qGray(p) == 0 && std::abs(x - hot.x()) <= 4 && std::abs(y - hot.y()) <= 4;
            }
        }
        EXPECT_TRUE(black && white) << i;
        EXPECT_TRUE(nearHotSpot) << i << " hot spot " << hot.x() << "," << hot.y();
    }
    EXPECT_EQ(CursorByIndex(34), nullptr);
    EXPECT_EQ(CursorByIndex(-1), nullptr);
}

TEST_F(CursorTableTest, HotSpotsFollowTheirMeaning) {
    ASSERT_EQ(LoadCursorTable(389, 422), 0);
    struct Case {
        int16_t index;
        QPoint hot;
    } cases[] = {
        {0, {1, 1}},     // arrow: its tip
        {10, {16, 16}},  // crosshair: its centre
        {7, {16, 16}},   // I-beam
        {8, {12, 12}},   // zoom: the lens centre
        {15, {9, 9}},    // barcode: the small crosshair
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorByIndex(c.index)->hotSpot(), c.hot) << c.index;
    // The crosshair's centre is open; the lines run through it.
    const QImage cross = CursorByIndex(10)->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qGray(cross.pixel(16, 4)), 0);
    EXPECT_EQ(qGray(cross.pixel(4, 16)), 0);
}

TEST_F(CursorTableTest, LoadingAgainReplacesTheTable) {
    ASSERT_EQ(LoadCursorTable(389, 422), 0);
    ASSERT_EQ(LoadCursorTable(398, 399), 0);
    ASSERT_NE(CursorByIndex(1), nullptr);
    EXPECT_EQ(CursorByIndex(2), nullptr);
    // Resource 398 (index 9 of the full table) is now index 0.
    EXPECT_EQ(CursorByIndex(0)->hotSpot(), QPoint(12, 12));
}

TEST_F(CursorTableTest, EmptyAndFreedTables) {
    EXPECT_EQ(CursorByIndex(0), nullptr);
    ASSERT_EQ(LoadCursorTable(389, 390), 0);
    FreeCursorTable();
    EXPECT_EQ(CursorByIndex(0), nullptr);
    EXPECT_EQ(LoadCursorTable(400, 399), 1);
    EXPECT_EQ(CursorByIndex(0), nullptr);
    EXPECT_EQ(LoadCursorTable(0, 0x7FFFFFFF), 1);
    EXPECT_EQ(CursorByIndex(0), nullptr);
}

TEST_F(CursorTableTest, MissingImageGivesTheArrow) {
    ASSERT_EQ(LoadCursorTable(421, 424), 0);
    ASSERT_NE(CursorByIndex(3), nullptr);
    EXPECT_EQ(CursorByIndex(2)->shape(), Qt::ArrowCursor);
    EXPECT_EQ(CursorByIndex(3)->shape(), Qt::ArrowCursor);
    EXPECT_EQ(CursorByIndex(1)->shape(), Qt::BitmapCursor);
}

TEST(ChildWindows, StateOfTwoWidgets) {
    QWidget top;
    auto* child = new QWidget(&top);
    auto* grandchild = new QWidget(child);
    auto* ownWindow = new QWidget(&top, Qt::Window);
    QWidget otherTop;
    QPointer<QWidget> gone = new QWidget(&top);
    delete gone.data();

    EXPECT_EQ(ChildWindowState(&top, child), 1);
    EXPECT_EQ(ChildWindowState(child, grandchild), 1);
    EXPECT_EQ(ChildWindowState(&top, grandchild), 2);
    EXPECT_EQ(ChildWindowState(child, &top), 2);
    EXPECT_EQ(ChildWindowState(&top, &otherTop), 2);
    EXPECT_EQ(ChildWindowState(&top, ownWindow), 2);
    EXPECT_EQ(ChildWindowState(&top, gone), 0);
    EXPECT_EQ(ChildWindowState(nullptr, child), 0);
}

TEST(ChildWindows, RectangleInTheParent) {
    QWidget top;
    top.resize(300, 200);
    auto* child = new QWidget(&top);
    child->setGeometry(10, 20, 30, 40);
    auto* grandchild = new QWidget(child);
    auto* ownWindow = new QWidget(&top, Qt::Window);

    Rect r{-1, -1, -1, -1};
    ASSERT_EQ(GetChildRectInParent(&top, child, &r), 0);
    EXPECT_EQ(r, (Rect{10, 20, 40, 60}));

    const Rect untouched{-1, -1, -1, -1};
    r = untouched;
    EXPECT_EQ(GetChildRectInParent(&top, grandchild, &r), 1);
    EXPECT_EQ(GetChildRectInParent(&top, ownWindow, &r), 1);
    EXPECT_EQ(GetChildRectInParent(child, &top, &r), 1);
    EXPECT_EQ(GetChildRectInParent(nullptr, child, &r), 1);
    EXPECT_EQ(r, untouched);
    EXPECT_EQ(GetChildRectInParent(&top, child, nullptr), 1);
}

}  // namespace
