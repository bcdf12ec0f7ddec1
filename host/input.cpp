/*
 * Turns Qt's input events into key, button and pointer state that code can poll, using
 * Windows-style virtual key codes. An event filter on the application writes each event into the
 * shared tracker, and the live source answers questions from that record. The same filter can then
 * swallow the event, while polling or while a busy operation blocks most windows. A scripted
 * source may stand in for the live one during its lifetime, with a clock that moves only when it
 * is pumped. Tracking can be installed only once the application object exists.
 */
#include "host/input.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace host {

// Returns 0 for a key with no counterpart. Letters, digits and function keys are mapped by offset,
// so both sides must stay contiguous: Key_3 gives Key0 + 3, or Numpad0 + 3 from the keypad.
int VirtualKeyFromQt(int k, bool keypad) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return vk::KeyA + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (keypad ? vk::Numpad0 : vk::Key0) + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return vk::F1 + (k - Qt::Key_F1);
    // Must come before the general table, which holds some of the same characters: an asterisk is
    // Multiply on the keypad but Key0 + 8 elsewhere. Keypad keys not listed here, such as Enter,
    // fall through to that table.
    if (keypad) {
        switch (k) {
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Period:
        case Qt::Key_Comma: return vk::Decimal;
        case Qt::Key_Slash: return vk::Divide;
        default: break;
        }
    }
    switch (k) {
    case Qt::Key_Backspace: return vk::Back;
    // Qt reports Shift+Tab as Key_Backtab; both are the one physical key.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Clear: return vk::Clear;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_CapsLock: return vk::Capital;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    case Qt::Key_NumLock: return vk::NumLock;
    case Qt::Key_ScrollLock: return vk::Scroll;
    // Qt names a key by the character it produces, so Shift+5 arrives as Key_Percent. Mapping it
    // back to Key0 + 5 keeps one code for the key with or without Shift. The pairs here and below
    // follow the US layout.
    case Qt::Key_ParenRight: return vk::Key0;
    case Qt::Key_Exclam: return vk::Key0 + 1;
    case Qt::Key_At: return vk::Key0 + 2;
    case Qt::Key_NumberSign: return vk::Key0 + 3;
    case Qt::Key_Dollar: return vk::Key0 + 4;
    case Qt::Key_Percent: return vk::Key0 + 5;
    case Qt::Key_AsciiCircum: return vk::Key0 + 6;
    case Qt::Key_Ampersand: return vk::Key0 + 7;
    case Qt::Key_Asterisk: return vk::Key0 + 8;
    case Qt::Key_ParenLeft: return vk::Key0 + 9;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return vk::OemPlus;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return vk::Oem1;
    case Qt::Key_Comma:
    case Qt::Key_Less: return vk::OemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return vk::OemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return vk::OemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return vk::Oem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return vk::Oem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return vk::Oem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return vk::Oem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return vk::Oem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return vk::Oem7;
    default: return 0;
    }
}

namespace {

class LiveInput : public InputSource {
public:
    bool isKeyDown(int virtualKey) const override { return InputTracker::instance().isKeyDown(virtualKey); }
    // Prefers the position recorded from mouse events and asks the system only until the first one
    // has been seen.
    Point cursorPos() const override {
        bool known = false;
        Point p = InputTracker::instance().lastPointer(&known);
        if (known)
            return p;
        // QCursor needs a GUI application; the cast yields null for a console application or none
        // at all.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QPoint q = QCursor::pos();
            return {q.x(), q.y()};
        }
        return {};
    }
    // A steady clock does not jump when the system time is set; only differences between two
    // readings mean anything.
    uint64_t tickCount() const override {
        using namespace std::chrono;
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void pumpEvents() override {
        pumpEventsBetweenSteps();
        // Waiting loops poll through here: a pause keeps them from spinning.
        QThread::msleep(1);
    }
    void pumpEventsBetweenSteps() override {
        if (QCoreApplication::instance()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
};

// Not owned; null selects the live source.
InputSource* gInputSource = nullptr;

LiveInput& Live() {
    static LiveInput live;
    return live;
}

// The kinds of event the filter records or may swallow. Painting, timers and everything else pass
// through even while input is blocked.
bool IsUserInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

}  // namespace

InputSource& Input() { return gInputSource ? *gInputSource : Live(); }

// The caller keeps ownership and must replace the source before destroying it; null goes back to
// live input.
void SetInput(InputSource* source) { gInputSource = source; }

// Allocated once and never deleted, so it outlives the application object that filters through it.
InputTracker& InputTracker::instance() {
    static InputTracker* tracker = new InputTracker;
    return *tracker;
}

bool InputTracker::isKeyDown(int virtualKey) const {
    return virtualKey >= 0 && virtualKey < int(keys_.size()) && keys_[size_t(virtualKey)];
}

// The position means nothing until known comes back true; known may be null.
Point InputTracker::lastPointer(bool* known) const {
    if (known)
        *known = pointerKnown_;
    return pointer_;
}

// Remembers the modal box already open when the filter goes on, so that mayReach can tell it from
// one opened later. Turning the filter on again takes a new reading, and a box opened in between
// is then blocked too.
void InputTracker::setBusyFilter(bool on) {
    busyFilter_ = on;
    modalBeforeBusy_ = on ? QApplication::activeModalWidget() : nullptr;
}

void InputTracker::addBusyWindow(QWidget* window) { busyWindows_.emplace_back(window); }

// Also clears out entries whose window has been destroyed, since their guarded pointers have
// turned null.
void InputTracker::removeBusyWindow(QWidget* window) {
    std::erase_if(busyWindows_, [window](const QPointer<QWidget>& w) { return w.isNull() || w == window; });
}

void InputTracker::reset() {
    keys_.reset();
    waitingKeys_ = 0;
    countedKey_ = nullptr;
    pointerKnown_ = false;
    busyFilter_ = false;
    modalBeforeBusy_ = nullptr;
    polling_ = 0;
    busyWindows_.clear();
}

// Decides, while the busy filter is on, whether a target still gets input: it must lie in a modal
// box opened since then or in a registered busy window.
bool InputTracker::mayReach(QObject* target) const {
    // Input reaches a window's surface before its widget: the decision is
    // made once the widget is known.
    if (!target->isWidgetType())
        return true;
    auto* widget = static_cast<QWidget*>(target);
    // A box opened in the middle of an operation must still be answerable.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != modalBeforeBusy_ && (modal == widget || modal->isAncestorOf(widget)))
        return true;
    for (const auto& w : busyWindows_) {
        if (w && (w == widget || w->isAncestorOf(widget)))
            return true;
    }
    return false;
}

// Brings the modifier keys in line with what Qt reports, which also repairs a press or release
// that was missed. The key named by except is left alone, because its own event has just set it; 0
// updates all three.
void InputTracker::noteModifiers(Qt::KeyboardModifiers m, int except) {
    if (except != vk::Shift)
        keys_[vk::Shift] = m.testFlag(Qt::ShiftModifier);
    if (except != vk::Control)
        keys_[vk::Control] = m.testFlag(Qt::ControlModifier);
    if (except != vk::Menu)
        keys_[vk::Menu] = m.testFlag(Qt::AltModifier);
}

// Records first and decides about blocking afterwards, so polling code sees keys and buttons that
// no widget receives. Returning true stops the event.
bool InputTracker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::ApplicationStateChange) {
        // Keys released while another application is active are not reported here and would
        // otherwise seem held for ever.
        if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            keys_.reset();
        return false;
    }
    if (!IsUserInput(t))
        return false;
    // A propagating event passes here once per receiver; noting it is idempotent.
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        int v = VirtualKeyFromQt(ke->key(), ke->modifiers().testFlag(Qt::KeypadModifier));
        // A held key repeats as release and press pairs; it stays down.
        if (v && !(t == QEvent::KeyRelease && ke->isAutoRepeat()))
            keys_[size_t(v)] = (t == QEvent::KeyPress);
        noteModifiers(ke->modifiers(), v);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        QPoint g = me->globalPosition().toPoint();
        pointer_ = {g.x(), g.y()};
        pointerKnown_ = true;
        // These are the buttons held after the event, so a press, a release and a move can share
        // this code.
        Qt::MouseButtons b = me->buttons();
        keys_[vk::LButton] = b.testFlag(Qt::LeftButton);
        keys_[vk::RButton] = b.testFlag(Qt::RightButton);
        keys_[vk::MButton] = b.testFlag(Qt::MiddleButton);
        noteModifiers(me->modifiers(), 0);
        break;
    }
    default: break;
    }
    // Polling swallows input for every target, even the windows a busy operation would allow.
    if (polling_ > 0 || (busyFilter_ && !mayReach(watched))) {
        // An accepted override keeps the key from being taken as a shortcut.
        if (t == QEvent::ShortcutOverride)
            event->accept();
        return true;
    }
    // Counts a key press once though it passes here for each widget it propagates through: one
    // going from child to parent to window adds 1, not 3. The time is compared as well because a
    // later event may reuse the same address.
    if (t == QEvent::KeyPress && watched->isWidgetType()) {
        const auto time = static_cast<QKeyEvent*>(event)->timestamp();
        if (event != countedKey_ || time != countedKeyTime_)
            ++waitingKeys_;
        countedKey_ = event;
        countedKeyTime_ = time;
    }
    return false;
}

void InstallInputTracking() {
    static bool installed = false;
    // Without an application nothing is marked installed, so a later call can still succeed.
    if (installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(&InputTracker::instance());
    // The dispatcher is about to sleep only when it has run out of events, so no counted key press
    // is still waiting.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &InputTracker::instance(),
                         [] { InputTracker::instance().clearWaitingKeys(); });
    installed = true;
}

// Saves the current source before taking its place. Nested scripts must therefore end in reverse
// order, or a destroyed one could be put back.
ScriptedInput::ScriptedInput() : previous_(gInputSource) { SetInput(this); }

ScriptedInput::~ScriptedInput() { SetInput(previous_); }

void ScriptedInput::setKey(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < int(keys_.size()))
        keys_[size_t(virtualKey)] = down;
}

bool ScriptedInput::isKeyDown(int virtualKey) const {
    return virtualKey >= 0 && virtualKey < int(keys_.size()) && keys_[size_t(virtualKey)];
}

// Queues a step without playing it. The delay is added to the scripted clock when the step is
// reached: move(p, 10) followed by press(k, 5) has advanced it by 15 after two pumps.
ScriptedInput& ScriptedInput::move(Point p, int afterMs) {
    Step s;
    s.afterMs = afterMs;
    s.hasMove = true;
    s.pos = p;
    steps_.push_back(s);
    return *this;
}

// The key stays down through later steps until a release step for it is played.
ScriptedInput& ScriptedInput::press(int virtualKey, int afterMs) {
    Step s;
    s.afterMs = afterMs;
    s.key = virtualKey;
    s.down = true;
    steps_.push_back(s);
    return *this;
}

ScriptedInput& ScriptedInput::release(int virtualKey, int afterMs) {
    Step s;
    s.afterMs = afterMs;
    s.key = virtualKey;
    s.down = false;
    steps_.push_back(s);
    return *this;
}

ScriptedInput& ScriptedInput::wait(int ms) {
    Step s;
    s.afterMs = ms;
    steps_.push_back(s);
    return *this;
}

// Plays at most one step per call, without really waiting. Once the script is used up, each call
// still advances the clock by idleStepMs, so loops with a time limit come to their end.
void ScriptedInput::pumpEvents() {
    // A loop that waits for input the script never gives would spin for ever.
    if (++pumps_ > 10'000'000) {
        std::fprintf(stderr, "ScriptedInput: the script was pumped 10 million times; a loop never ends\n");
        std::abort();
    }
    if (next_ < steps_.size()) {
        const Step& s = steps_[next_++];
        clock_ += uint64_t(s.afterMs);
        if (s.hasMove)
            pointer_ = s.pos;
        if (s.key)
            setKey(s.key, s.down);
    } else {
        clock_ += uint64_t(idleStepMs);
    }
    // Qt's own events still run, so timers and repaints go on during a script.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace host
