/*
 * Blinks and moves the insertion bar. A tick reaches one shared QObject, is matched to its caret
 * by timer id and runs Update, which asks the text engine for the point and toggles the bar there
 * through Draw. The flag drawn_ has to agree with the surface, because inverting the same pixels
 * again is the way the bar is removed.
 */
#include "editor/text_caret.h"

#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "platform/state_savers.h"
#include "text/text_manager.h"

#include <QApplication>
#include <QObject>
#include <QTimerEvent>
#include <array>

namespace {

struct CaretTimerSlot {
    uint32_t timerId = 0;
    CTextCaret* caret = nullptr;
};

// An id of 0 marks a free slot, so no count is kept.
std::array<CaretTimerSlot, kCaretTimerSlots> gCaretTimerTable{};

// Receives the blink timers of every caret.
class CaretTimerHost : public QObject {
protected:
    void timerEvent(QTimerEvent* event) override { CaretTimerProc(uint32_t(event->timerId())); }
};

CaretTimerHost& TimerHost() {
    static CaretTimerHost* host = new CaretTimerHost();
    return *host;
}

void FreeSlot(uint32_t timerId) {
    for (CaretTimerSlot& slot : gCaretTimerTable)
        if (slot.timerId == timerId) {
            slot = CaretTimerSlot{};
            return;
        }
}

}  // namespace

void CaretTimerProc(uint32_t timerId) {
    if (CTextCaret* caret = CaretOfTimer(timerId))
        caret->Update(nullptr);
}

CTextCaret* CaretOfTimer(uint32_t timerId) {
    if (timerId == 0)
        return nullptr;
    for (const CaretTimerSlot& slot : gCaretTimerTable)
        if (slot.timerId == timerId)
            return slot.caret;
    return nullptr;
}

CTextCaret::CTextCaret(CLabelsDoc* document) : document_(document) {}

CTextCaret::~CTextCaret() { Shutdown(); }

bool CTextCaret::Start(bool withTimer) {
    const bool was = active_ != 0;
    if (was)
        return was;
    active_ = 1;
    drawn_ = 0;
    // A timer left running by Stop(false) still has its id here and is used again.
    if (withTimer && timerId_ == 0)
        StartTimer();
    return was;
}

void CTextCaret::Stop(bool killTimer) {
    if (!active_ && !killTimer)
        return;
    if (killTimer)
        KillTimer();
    // The bar has to come off before active_ is cleared, because Draw does nothing for an inactive
    // caret.
    if (drawn_)
        Draw(drawnPoint_);
    active_ = 0;
}

void CTextCaret::Update(Point* out) {
    if (!active_ || !document_)
        return;
    auto* tool = dynamic_cast<CTextTool*>(document_->Tool(document_->currentTool));
    if (!tool || !tool->Frame())
        return;
    CTextManager* engine = tool->Engine();
    if (!engine)
        return;
    Point point;
    engine->ComputeCaretPoint(&point, true);
    point_ = point;
    // The old bar is erased with the height it was drawn at, since other pixels would be inverted
    // otherwise. That clears drawn_, so the next Draw shows the bar at the new point; at an
    // unchanged point that Draw alone makes the blink.
    if (drawn_ && !(point_ == drawnPoint_)) {
        const int16_t height = height_;
        height_ = drawnHeight_;
        Draw(drawnPoint_);
        height_ = height;
    }
    Draw(point_);
    drawnPoint_ = point_;
    drawnHeight_ = height_;
    if (out)
        *out = point_;
}

void CTextCaret::Shutdown() {
    drawn_ = 0;
    KillTimer();
    active_ = 0;
}

void CTextCaret::Draw(const Point& point) {
    CLabelsView* view = document_ ? document_->View() : nullptr;
    // Returning early leaves drawn_ as it was, in step with the untouched surface.
    if (!view || QApplication::focusWidget() != view || !active_ || height_ == 0)
        return;
    host::DrawContext& dc = view->Surface().drawContext();
    CRop2Saver rop(dc);
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    // With a black pen this mode inverts: NOT (0 XOR d) is NOT d.
    rop.Set(int32_t(host::MixMode::NotXorPen));
    pen.Set(0, 1, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
    brush.Set(0, 0, 0, kBrushSetText);
    dc.moveTo(point.x - 1, point.y - height_);
    dc.lineTo(point.x - 1, point.y);
    view->update();
    drawn_ = drawn_ ? 0 : 1;
}

void CTextCaret::StartTimer() {
    timerId_ = uint32_t(TimerHost().startTimer(kCaretBlinkMs));
    if (timerId_ == 0)
        return;
    for (CaretTimerSlot& slot : gCaretTimerTable)
        if (slot.timerId == 0) {
            slot = CaretTimerSlot{timerId_, this};
            return;
        }
}

void CTextCaret::KillTimer() {
    if (timerId_ == 0)
        return;
    TimerHost().killTimer(int(timerId_));
    FreeSlot(timerId_);
    timerId_ = 0;
}
