#pragma once
// Keyboard and mouse state as polling loops read it. An application event
// filter keeps the held keys and buttons and the pointer position; loops that
// wait on the mouse or test for an abort pump events through PumpEvents().
// Tests install a ScriptedInput instead of the live source.
#include "host/types.h"

#include <QObject>
#include <QPointer>
#include <bitset>
#include <cstdint>
#include <vector>

class QWidget;

namespace host {

// Virtual-key numbers: the key codes that tools, key events and stored
// shortcuts use throughout the program.
namespace vk {
constexpr int LButton = 0x01;
constexpr int RButton = 0x02;
constexpr int MButton = 0x04;
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Clear = 0x0C;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12;  // Alt
constexpr int Pause = 0x13;
constexpr int Capital = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;  // Page Up
constexpr int Next = 0x22;   // Page Down
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Key0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr int KeyA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr int Numpad0 = 0x60;
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr int NumLock = 0x90;
constexpr int Scroll = 0x91;
constexpr int Oem1 = 0xBA;  // ;:
constexpr int OemPlus = 0xBB;
constexpr int OemComma = 0xBC;
constexpr int OemMinus = 0xBD;
constexpr int OemPeriod = 0xBE;
constexpr int Oem2 = 0xBF;  // /?
constexpr int Oem3 = 0xC0;  // `~
constexpr int Oem4 = 0xDB;  // [{
constexpr int Oem5 = 0xDC;  // backslash
constexpr int Oem6 = 0xDD;  // ]}
constexpr int Oem7 = 0xDE;  // quote
}  // namespace vk

// The virtual key of a Qt key code on a US layout, 0 when it has none.
// Shifted symbols name the key they are typed on ('!' is the 1 key), so a
// key released after Shift changed stays in step; keypad digits and
// operators have keys of their own.
int VirtualKeyFromQt(int qtKey, bool keypad = false);

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual bool isKeyDown(int virtualKey) const = 0;
    // Global (screen) position of the pointer.
    virtual Point cursorPos() const = 0;
    // Milliseconds on a clock that only moves forward.
    virtual uint64_t tickCount() const = 0;
    // Lets waiting events through once (a scripted source plays one step).
    virtual void pumpEvents() = 0;
    // The same between the steps of a long operation: no pause to spare
    // the processor, which the operation is using anyway.
    virtual void pumpEventsBetweenSteps() { pumpEvents(); }
};

InputSource& Input();
// Installs a source (not owned); null restores the live source.
void SetInput(InputSource* source);
inline void PumpEvents() { Input().pumpEvents(); }
inline void PumpEventsBetweenSteps() { Input().pumpEventsBetweenSteps(); }

// Keeps key, button and pointer state from the events the application
// receives. Installed on the application by InstallInputTracking(); while the
// busy filter is on, user input to windows other than busy windows (and a
// modal box opened since) is swallowed after its state was noted, shortcuts
// included. When the application loses the focus every key and button
// counts as released: their releases go to another program.
class InputTracker : public QObject {
public:
    static InputTracker& instance();

    bool isKeyDown(int virtualKey) const;
    Point lastPointer(bool* known) const;
    void setBusyFilter(bool on);
    bool busyFilter() const { return busyFilter_; }
    // Windows (and their children) that still get input while the busy
    // filter is on.
    void addBusyWindow(QWidget* window);
    void removeBusyWindow(QWidget* window);
    // While a polling loop runs, user input is noted and not dispatched.
    void beginPolling() { ++polling_; }
    void endPolling() {
        if (polling_ > 0)
            --polling_;
    }
    bool isPolling() const { return polling_ > 0; }
    void reset();
    // Key presses let through to a window that no window has handled yet:
    // the label view takes one off for each key it handles, and the count
    // is cleared whenever the event loop runs out of events.
    int waitingKeys() const { return waitingKeys_; }
    void keyHandled() {
        if (waitingKeys_ > 0)
            --waitingKeys_;
    }
    void clearWaitingKeys() { waitingKeys_ = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayReach(QObject* target) const;
    // Modifier state rides on every key and mouse event; the key an event
    // is about (except) is set from the event itself.
    void noteModifiers(Qt::KeyboardModifiers m, int except);
    std::bitset<256> keys_;
    int waitingKeys_ = 0;
    // The key press counted last: a propagating event passes once per widget.
    const QEvent* countedKey_ = nullptr;
    unsigned long countedKeyTime_ = 0;
    Point pointer_;
    bool pointerKnown_ = false;
    bool busyFilter_ = false;
    int polling_ = 0;
    std::vector<QPointer<QWidget>> busyWindows_;
    // The modal window in front when the filter went on; it started the
    // operation and stays blocked.
    QPointer<QWidget> modalBeforeBusy_;
};

// Installs the tracker on the running application (idempotent).
void InstallInputTracking();

// Marks a polling loop: user input is noted but not dispatched meanwhile.
class PollingScope {
public:
    PollingScope() { InputTracker::instance().beginPolling(); }
    ~PollingScope() { InputTracker::instance().endPolling(); }
    PollingScope(const PollingScope&) = delete;
    PollingScope& operator=(const PollingScope&) = delete;
};

// Plays a list of pointer moves and key/button changes, one step per pump,
// on a clock of its own. Installs itself for its lifetime.
class ScriptedInput : public InputSource {
public:
    ScriptedInput();
    ~ScriptedInput() override;

    // Builders; each adds one step that the next pump plays.
    ScriptedInput& move(Point p, int afterMs = 10);
    ScriptedInput& press(int virtualKey, int afterMs = 10);
    ScriptedInput& release(int virtualKey, int afterMs = 10);
    ScriptedInput& wait(int ms);
    // Sets state at once, without a step.
    void setPointer(Point p) { pointer_ = p; }
    void setKey(int virtualKey, bool down);

    bool isKeyDown(int virtualKey) const override;
    Point cursorPos() const override { return pointer_; }
    uint64_t tickCount() const override { return clock_; }
    void pumpEvents() override;

    bool finished() const { return next_ >= steps_.size(); }
    int pumps() const { return pumps_; }
    // Milliseconds a pump moves the clock once the script is played out.
    int idleStepMs = 10;

private:
    struct Step {
        int afterMs = 10;
        bool hasMove = false;
        Point pos;
        int key = 0;
        bool down = false;
    };
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::bitset<256> keys_;
    int waitingKeys_ = 0;
    // The key press counted last: a propagating event passes once per widget.
    const QEvent* countedKey_ = nullptr;
    unsigned long countedKeyTime_ = 0;
    Point pointer_;
    uint64_t clock_ = 1000;
    int pumps_ = 0;
    InputSource* previous_;
};

}  // namespace host
