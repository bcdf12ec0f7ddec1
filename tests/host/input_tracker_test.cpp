/*
 * Checks how key, mouse and application state events become the held keys and pointer position
 * that host::Input() reports, and when polling or the busy filter keeps those events from widgets.
 * Tests feed in events, then compare two views: the tracker's state, and what the windows received
 * according to Recorder's counters. The tracker and the hook call log outlive a single test, so
 * the fixture resets both before and after each one. host::HookSwitch with hook 6 turns the busy
 * filter on and off, and a modal window shown before that switch is treated differently from one
 * shown after it.
 */
#include "host/input.h"
#include "host/input_hook.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

using host::InputTracker;
namespace vk = host::vk;

// A key event QTest cannot make: an automatic repeat.
void Repeat(QObject* target, QEvent::Type type, int key) {
    // The last argument marks the event as a repeat. sendEvent delivers before it returns, so the
    // event can live on the stack.
    QKeyEvent e(type, key, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(target, &e);
}

// A top-level window that counts the input it is given.
class Recorder : public QWidget {
public:
    // The counters rise when an event is really delivered, so a test can tell input the tracker
    // merely noted from input the widget got.
    int keys = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        ++keys;
        e->accept();
    }
    void mousePressEvent(QMouseEvent* e) override {
        ++presses;
        // An accepted press is not passed on to the parent, so a click on a child Recorder does
        // not also count for the Recorder that holds it.
        e->accept();
    }
};

class InputTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputTracker::instance().reset();
        host::HookCalls().clear();
    }
    void TearDown() override {
        InputTracker::instance().reset();
        host::HookCalls().clear();
    }
    // Reads through host::Input(), while the fixture resets InputTracker::instance(): the tests
    // rely on both showing the same state.
    static bool Down(int key) { return host::Input().isKeyDown(key); }

    // Waits until the window is exposed, so that windowHandle() exists and can take events. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    static std::unique_ptr<Recorder> ShownWindow(QPoint at) {
        auto w = std::make_unique<Recorder>();
        w->setGeometry(at.x(), at.y(), 120, 80);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
};

TEST_F(InputTrackerTest, KeysAndModifiersFollowKeyEvents) {
    // The widget is not shown: QTest hands its events straight to the widget, so no window system
    // is involved.
    QWidget w;
    QTest::keyPress(&w, Qt::Key_Escape);
    EXPECT_TRUE(Down(vk::Escape));
    QTest::keyRelease(&w, Qt::Key_Escape);
    EXPECT_FALSE(Down(vk::Escape));

    // QTest presses Ctrl first, then the period.
    QTest::keyPress(&w, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_TRUE(Down(vk::Control));
    EXPECT_TRUE(Down(vk::OemPeriod));
    QTest::keyRelease(&w, Qt::Key_Period);
    EXPECT_FALSE(Down(vk::OemPeriod));
    // A modifier's own release may still carry its flag: the key decides.
    QTest::keyRelease(&w, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_FALSE(Down(vk::Control));

    // A missed modifier release is mended by the next event's flags.
    QTest::keyPress(&w, Qt::Key_Shift);
    QTest::keyPress(&w, Qt::Key_A);
    EXPECT_FALSE(Down(vk::Shift));
    QTest::keyRelease(&w, Qt::Key_A);
}

TEST_F(InputTrackerTest, KeyReleasedUnderShiftIsReleased) {
    QWidget w;
    QTest::keyPress(&w, Qt::Key_1);
    EXPECT_TRUE(Down('1'));
    // Shift went down meanwhile: the release names the shifted symbol.
    QTest::keyPress(&w, Qt::Key_Shift);
    // Works because '1' and '!' map to the same virtual key. If the release were looked up as a
    // key of its own, '1' would stay down for good.
    QTest::keyRelease(&w, Qt::Key_Exclam, Qt::ShiftModifier);
    EXPECT_FALSE(Down('1'));
    QTest::keyRelease(&w, Qt::Key_Shift, Qt::ShiftModifier);
}

TEST_F(InputTrackerTest, AutoRepeatKeepsKeyDown) {
    QWidget w;
    QTest::keyPress(&w, Qt::Key_Escape);
    Repeat(&w, QEvent::KeyRelease, Qt::Key_Escape);
    Repeat(&w, QEvent::KeyPress, Qt::Key_Escape);
    // The sequence ends on a repeated release on purpose: a tracker that took it for a real one
    // would report Escape as up here.
    Repeat(&w, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_TRUE(Down(vk::Escape));
    QTest::keyRelease(&w, Qt::Key_Escape);
    EXPECT_FALSE(Down(vk::Escape));
}

TEST_F(InputTrackerTest, LosingTheFocusReleasesEverything) {
    QWidget w;
    QTest::keyPress(&w, Qt::Key_Escape);
    QTest::mousePress(&w, Qt::LeftButton);
    // Asserted first, since the checks after the event would pass without proving anything if the
    // key and button had not been down.
    ASSERT_TRUE(Down(vk::Escape));
    ASSERT_TRUE(Down(vk::LButton));
    // Once the application is inactive, releases may go to another program, so the tracker must
    // let go of everything by itself instead of waiting for them.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
    EXPECT_FALSE(Down(vk::Escape));
    EXPECT_FALSE(Down(vk::LButton));
    // Gives the widget the release that belongs to its press, though the tracker already reports
    // the button as up.
    QTest::mouseRelease(&w, Qt::LeftButton);
}

TEST_F(InputTrackerTest, MouseButtonsAndPointer) {
    QWidget w;
    w.setGeometry(50, 60, 100, 100);
    // cursorPos is in screen coordinates while QTest takes widget ones. With the window at (50,
    // 60), the point (5, 7) is (55, 67) on the screen.
    auto at = [&](QPoint p) {
        QPoint g = w.mapToGlobal(p);
        return Point{g.x(), g.y()};
    };
    QTest::mousePress(&w, Qt::LeftButton, {}, {5, 7});
    EXPECT_TRUE(Down(vk::LButton));
    EXPECT_FALSE(Down(vk::RButton));
    EXPECT_EQ(host::Input().cursorPos(), at({5, 7}));

    QTest::mouseMove(&w, {20, 30});
    EXPECT_EQ(host::Input().cursorPos(), at({20, 30}));

    // No Shift key event is sent here, so Shift can become known just from the flags of the mouse
    // event. The left button is still held and must survive the second press.
    QTest::mousePress(&w, Qt::RightButton, Qt::ShiftModifier, {20, 30});
    EXPECT_TRUE(Down(vk::RButton));
    EXPECT_TRUE(Down(vk::LButton));
    EXPECT_TRUE(Down(vk::Shift));
    // The release carries no flags, which takes Shift up again, and it names the right button, so
    // the left one stays down.
    QTest::mouseRelease(&w, Qt::RightButton, {}, {20, 30});
    EXPECT_FALSE(Down(vk::RButton));
    EXPECT_TRUE(Down(vk::LButton));
    EXPECT_FALSE(Down(vk::Shift));
    QTest::mouseRelease(&w, Qt::LeftButton, {}, {20, 30});
    EXPECT_FALSE(Down(vk::LButton));
}

TEST_F(InputTrackerTest, KeysOutsideTheTableAreUp) {
    QWidget w;
    QTest::keyPress(&w, Qt::Key_A);
    EXPECT_TRUE(Down('A'));
    // 'A' is held as bait: 0x141 cut down to its low byte is 0x41, which is 'A', so a lookup that
    // masks the code would wrongly answer true. A negative code must not be used as an index
    // either.
    EXPECT_FALSE(Down(0x100 | 'A'));
    EXPECT_FALSE(Down(-1));
    QTest::keyRelease(&w, Qt::Key_A);
}

// The keypad flag separates keys that share a Qt code: Key_Asterisk is the shifted '8' without it
// and Multiply with it. Shifted symbols map to the key that types them on a US keyboard, which
// lets a release under Shift find its press. A key with no counterpart gives 0.
TEST(VirtualKeyFromQt, UsLayout) {
    struct Case {
        int qt;
        bool keypad;
        int vk;
    } cases[] = {
        {Qt::Key_A, false, 'A'},
        {Qt::Key_Z, false, 'Z'},
        {Qt::Key_0, false, '0'},
        {Qt::Key_9, false, '9'},
        {Qt::Key_0, true, vk::Numpad0},
        {Qt::Key_7, true, vk::Numpad0 + 7},
        {Qt::Key_F1, false, vk::F1},
        {Qt::Key_F12, false, vk::F1 + 11},
        {Qt::Key_Escape, false, vk::Escape},
        {Qt::Key_Return, false, vk::Return},
        {Qt::Key_Enter, true, vk::Return},
        {Qt::Key_Backtab, false, vk::Tab},
        {Qt::Key_Shift, false, vk::Shift},
        {Qt::Key_Control, false, vk::Control},
        {Qt::Key_Alt, false, vk::Menu},
        {Qt::Key_AltGr, false, vk::Menu},
        {Qt::Key_PageUp, false, vk::Prior},
        {Qt::Key_PageDown, false, vk::Next},
        {Qt::Key_Home, true, vk::Home},
        {Qt::Key_Delete, false, vk::Delete},
        {Qt::Key_Period, false, vk::OemPeriod},
        {Qt::Key_Greater, false, vk::OemPeriod},
        {Qt::Key_Period, true, vk::Decimal},
        {Qt::Key_Exclam, false, '1'},
        {Qt::Key_At, false, '2'},
        {Qt::Key_ParenLeft, false, '9'},
        {Qt::Key_ParenRight, false, '0'},
        {Qt::Key_Asterisk, false, '8'},
        {Qt::Key_Asterisk, true, vk::Multiply},
        {Qt::Key_Plus, false, vk::OemPlus},
        {Qt::Key_Plus, true, vk::Add},
        {Qt::Key_Minus, false, vk::OemMinus},
        {Qt::Key_Minus, true, vk::Subtract},
        {Qt::Key_Slash, true, vk::Divide},
        {Qt::Key_Question, false, vk::Oem2},
        {Qt::Key_Semicolon, false, vk::Oem1},
        {Qt::Key_Comma, false, vk::OemComma},
        {Qt::Key_AsciiTilde, false, vk::Oem3},
        {Qt::Key_BraceLeft, false, vk::Oem4},
        {Qt::Key_Bar, false, vk::Oem5},
        {Qt::Key_BracketRight, false, vk::Oem6},
        {Qt::Key_QuoteDbl, false, vk::Oem7},
        {Qt::Key_Meta, false, 0},
        {Qt::Key_unknown, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::VirtualKeyFromQt(c.qt, c.keypad), c.vk) << std::hex << c.qt << " keypad " << c.keypad;
}

// While a PollingScope lives, events still update the tracker but do not reach the widgets.
TEST_F(InputTrackerTest, PollingNotesInputWithoutDispatching) {
    Recorder w;
    {
        host::PollingScope polling;
        QTest::keyPress(&w, Qt::Key_Escape);
        QTest::mousePress(&w, Qt::LeftButton);
        EXPECT_TRUE(Down(vk::Escape));
        EXPECT_TRUE(Down(vk::LButton));
        { host::PollingScope nested; }
        // The nested scope has ended by now, yet the outer one must go on holding input back, so
        // the end of an inner scope may not simply switch polling off.
        QTest::keyPress(&w, Qt::Key_B);
        EXPECT_EQ(w.keys, 0);
        EXPECT_EQ(w.presses, 0);
        // Released inside the scope, so nothing is still held when delivery starts again.
        QTest::mouseRelease(&w, Qt::LeftButton);
        QTest::keyRelease(&w, Qt::Key_B);
        QTest::keyRelease(&w, Qt::Key_Escape);
    }
    QTest::keyPress(&w, Qt::Key_A);
    // One, not three: Escape and B were swallowed during polling, not saved up and delivered
    // afterwards.
    EXPECT_EQ(w.keys, 1);
    QTest::keyRelease(&w, Qt::Key_A);
}

TEST_F(InputTrackerTest, ResetDuringPollingLeavesNoScopeBehind) {
    Recorder w;
    {
        host::PollingScope polling;
        // The scope's destructor runs after this reset. If it took one off a count already put
        // back to 0, the count would be -1, and the later scope would raise it to 0 and block
        // nothing.
        InputTracker::instance().reset();
    }
    host::PollingScope later;
    QTest::keyPress(&w, Qt::Key_A);
    EXPECT_EQ(w.keys, 0);
    QTest::keyRelease(&w, Qt::Key_A);
}

TEST_F(InputTrackerTest, BusyFilterKeepsInputToBusyWindowsOnly) {
    Recorder ordinary;
    Recorder busy;
    // Owned by busy once setParent has run, so it is deleted along with it. It is not registered
    // itself: it must get input because its parent window is registered.
    auto* busyChild = new Recorder;
    busyChild->setParent(&busy);
    InputTracker::instance().addBusyWindow(&busy);

    host::HookSwitch(6, 1);
    ASSERT_TRUE(InputTracker::instance().busyFilter());
    QTest::keyPress(&ordinary, Qt::Key_A);
    QTest::mouseClick(&ordinary, Qt::LeftButton);
    QTest::keyPress(&busy, Qt::Key_A);
    QTest::mouseClick(&busy, Qt::LeftButton);
    QTest::mouseClick(busyChild, Qt::LeftButton);
    EXPECT_EQ(ordinary.keys, 0);
    EXPECT_EQ(ordinary.presses, 0);
    EXPECT_EQ(busy.keys, 1);
    EXPECT_EQ(busy.presses, 1);
    EXPECT_EQ(busyChild->presses, 1);

    // The abort keys are still seen while the window they went to is blocked.
    QTest::keyPress(&ordinary, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_TRUE(Down(vk::Control));
    EXPECT_TRUE(Down(vk::OemPeriod));
    // With the modifier given, QTest releases the period and then Ctrl, so neither is held when
    // Escape is tried.
    QTest::keyRelease(&ordinary, Qt::Key_Period, Qt::ControlModifier);
    QTest::keyPress(&ordinary, Qt::Key_Escape);
    EXPECT_TRUE(Down(vk::Escape));
    QTest::keyRelease(&ordinary, Qt::Key_Escape);
    EXPECT_FALSE(Down(vk::Escape));

    host::HookSwitch(6, 0);
    EXPECT_FALSE(InputTracker::instance().busyFilter());
    QTest::keyPress(&ordinary, Qt::Key_B);
    EXPECT_EQ(ordinary.keys, 1);
    QTest::keyRelease(&ordinary, Qt::Key_B);

    // SetUp emptied the log, so it holds just the two switches made here. The size is asserted
    // because the lines below index into it.
    ASSERT_EQ(host::HookCalls().size(), 2u);
    EXPECT_EQ(host::HookCalls()[0].ordinal, 4);
    EXPECT_EQ(host::HookCalls()[0].hook, 6);
    EXPECT_EQ(host::HookCalls()[0].on, 1);
    EXPECT_EQ(host::HookCalls()[1].on, 0);
}

TEST_F(InputTrackerTest, OtherHooksLeaveTheFilterAlone) {
    // The switch is matched by hook number: 3 must not start the filter, while 6 does in the other
    // tests.
    host::HookSwitch(3, 1);
    EXPECT_FALSE(InputTracker::instance().busyFilter());
    host::HookSwitch(3, 0);
}

TEST_F(InputTrackerTest, BusyWindowGetsInputThroughItsWindowSurface) {
    // The windows are 120 wide, so starting at x 10 and x 300 they do not overlap, and (30, 30)
    // lies inside both.
    auto ordinary = ShownWindow({10, 10});
    auto busy = ShownWindow({300, 10});
    InputTracker::instance().addBusyWindow(busy.get());
    host::HookSwitch(6, 1);
    // Sent to the QWindow, the event meets the filter first with the window as its target and then
    // again with the widget. A filter that knew just the registered widget would stop it at the
    // first step.
    QTest::mouseClick(busy->windowHandle(), Qt::LeftButton, {}, {30, 30});
    QTest::mouseClick(ordinary->windowHandle(), Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(busy->presses, 1);
    EXPECT_EQ(ordinary->presses, 0);
    host::HookSwitch(6, 0);
}

TEST_F(InputTrackerTest, DeletedBusyWindowIsForgotten) {
    Recorder ordinary;
    auto* busy = new Recorder;
    InputTracker::instance().addBusyWindow(busy);
    host::HookSwitch(6, 1);
    // Deleted by hand while the filter is on: the tracker must drop the pointer, and a list left
    // empty must still block ordinary windows rather than let all input through.
    delete busy;
    QTest::keyPress(&ordinary, Qt::Key_A);
    EXPECT_EQ(ordinary.keys, 0);
    QTest::keyRelease(&ordinary, Qt::Key_A);
    host::HookSwitch(6, 0);
}

TEST_F(InputTrackerTest, ModalBoxOpenedWhileBusyStaysAnswerable) {
    Recorder box;
    box.setWindowModality(Qt::ApplicationModal);
    // Switched on before the box is shown. That order is what lets the unregistered box take
    // input; without it, nobody could answer a question raised during the operation.
    host::HookSwitch(6, 1);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);
    QTest::keyPress(&box, Qt::Key_Return);
    EXPECT_EQ(box.keys, 1);
    QTest::keyRelease(&box, Qt::Key_Return);
    host::HookSwitch(6, 0);
}

TEST_F(InputTrackerTest, ModalDialogThatStartedTheOperationIsBlocked) {
    Recorder dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // The reverse order of the test above: the dialog was already open when the filter came on, so
    // it counts as an ordinary window and stays blocked.
    host::HookSwitch(6, 1);
    QTest::keyPress(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.keys, 0);
    QTest::keyRelease(&dialog, Qt::Key_Return);
    host::HookSwitch(6, 0);
}

TEST_F(InputTrackerTest, BusyFilterBlocksShortcuts) {
    auto ordinary = ShownWindow({10, 10});
    // Declared after its parent window and so destroyed before it. It then takes itself off the
    // parent's list of children and is not deleted twice.
    QAction save(ordinary.get());
    save.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    ordinary->addAction(&save);
    int triggered = 0;
    QObject::connect(&save, &QAction::triggered, [&] { ++triggered; });
    ordinary->activateWindow();
    // A shortcut fires just for the active window by default, so without this wait the first click
    // could fail for reasons unrelated to the filter.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ordinary.get()));

    QTest::keyClick(ordinary->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(triggered, 1);
    // The Ctrl press of the click above may already have been counted, so the later check compares
    // with this value and not with 0.
    const int keys = ordinary->keys;
    host::HookSwitch(6, 1);
    QTest::keyClick(ordinary->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    // Tried by both routes, window and widget, since a shortcut can be set off from either before
    // any key press event reaches the widget.
    QTest::keyClick(ordinary.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(ordinary->keys, keys);
    host::HookSwitch(6, 0);
    QTest::keyClick(ordinary->windowHandle(), Qt::Key_S, Qt::ControlModifier);
    // Exactly one more than before: the clicks blocked meanwhile are gone, not replayed.
    EXPECT_EQ(triggered, 2);
}

}  // namespace
