#pragma once
// The blinking insertion bar of a label document: a one-pixel vertical
// line inverted into the view's surface at the caret of the text being
// edited. Drawing it twice takes it down, so every move erases the bar at
// its old place first. Blinking runs on a 400 ms timer whose ticks reach
// their caret through a process-wide table of 20 slots.
#include "host/types.h"

#include <cstdint>

class CLabelsDoc;

constexpr int32_t kCaretBlinkMs = 400;
constexpr int32_t kCaretTimerSlots = 20;

class CTextCaret {
public:
    explicit CTextCaret(CLabelsDoc* document);
    ~CTextCaret();
    CTextCaret(const CTextCaret&) = delete;
    CTextCaret& operator=(const CTextCaret&) = delete;

    // The previous active state; nothing is drawn until a tick or Update.
    bool Start(bool withTimer);
    void Stop(bool killTimer);
    // Recomputes the caret point through the text engine and moves the bar.
    void Update(Point* out);
    // Forgets the bar without drawing and ends the timer.
    void Shutdown();
    void Draw(const Point& point);
    // A redraw of the text under the bar has covered it.
    void MarkCovered() { drawn_ = 0; }
    void StartTimer();

    bool IsActive() const { return active_ != 0; }
    bool IsDrawn() const { return drawn_ != 0; }
    const Point& CaretPoint() const { return point_; }
    const Point& DrawnPoint() const { return drawnPoint_; }
    int16_t Height() const { return height_; }
    void SetHeight(int16_t height) { height_ = height; }
    uint32_t TimerId() const { return timerId_; }

private:
    void KillTimer();

    int32_t reserved_ = 0;
    CLabelsDoc* document_;
    uint8_t active_ = 0;
    uint8_t drawn_ = 0;
    Point point_;
    Point drawnPoint_;
    int16_t height_ = 0;
    int16_t drawnHeight_ = 0;
    uint32_t timerId_ = 0;
};

// A tick of a caret timer: the caret in the slot of that id is updated.
void CaretTimerProc(uint32_t timerId);
// The caret whose timer has the id, none for an unknown id.
CTextCaret* CaretOfTimer(uint32_t timerId);
