/*
 * Keeps a fixed, process-wide table of timers and saves a document when its timer fires. Starting
 * a timer claims a free slot and gives it a fresh id; the timer carries only that id, and each
 * tick looks the slot up again to reach the document. Stopping clears the slot, which destroys the
 * timer. The document pointers are borrowed, so a document has to be stopped before it dies.
 */
#include "editor/labels_autosave.h"

#include "editor/labels_doc.h"
#include "host/input.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace {

struct AutosaveSlot {
    int32_t id = 0;
    CLabelsDoc* document = nullptr;
    std::unique_ptr<QTimer> timer;
};

std::array<AutosaveSlot, kAutosaveSlots>& Table() {
    static std::array<AutosaveSlot, kAutosaveSlots> table;
    return table;
}

// A free slot has id 0 and a null document, so the id test keeps a null argument from matching a
// free slot.
AutosaveSlot* SlotOf(const CLabelsDoc* document) {
    for (AutosaveSlot& slot : Table())
        if (slot.id != 0 && slot.document == document)
            return &slot;
    return nullptr;
}

bool DocumentIsBusy(const CLabelsDoc& document) {
    return document.printing || document.previewing || document.viewDrawing == 0;
}

}  // namespace

void StartAutosaveTimer(CLabelsDoc* document, int32_t minutes) {
    if (!document || minutes <= 0)
        return;
    // Stopping first gives back this document's own slot, so a restart finds a place even when all
    // 20 were taken.
    StopAutosaveTimer(document);
    auto free = std::find_if(Table().begin(), Table().end(), [](const AutosaveSlot& s) { return s.id == 0; });
    // With every place taken no timer could be told apart: none is started.
    if (free == Table().end())
        return;
    static int32_t lastId = 0;
    if (++lastId <= 0)
        lastId = 1;
    const int32_t id = lastId;
    free->id = id;
    free->document = document;
    free->timer = std::make_unique<QTimer>();
    // The product is formed in 64 bits and capped for QTimer's int: 35791 minutes give 2147460000
    // ms and fit, 35792 give 2147520000 and become INT_MAX.
    const int64_t period = std::min<int64_t>(int64_t(minutes) * 60000, INT_MAX);
    free->timer->setInterval(int(period));
    QObject::connect(free->timer.get(), &QTimer::timeout, [id] { AutosaveTick(id); });
    free->timer->start();
}

void StopAutosaveTimer(CLabelsDoc* document) {
    AutosaveSlot* slot = SlotOf(document);
    if (!slot)
        return;
    // The id is copied because clearing the slot sets slot->id to 0; comparing with that
    // afterwards would match the free slots instead.
    const int32_t id = slot->id;
    for (AutosaveSlot& s : Table())
        if (s.id == id)
            s = AutosaveSlot{};
}

int32_t AutosaveTimerOf(const CLabelsDoc* document) {
    const AutosaveSlot* slot = SlotOf(document);
    return slot ? slot->id : 0;
}

bool ProgramIsBusy() {
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           QGuiApplication::mouseButtons() != Qt::NoButton || host::InputTracker::instance().busyFilter() ||
           host::InputTracker::instance().isPolling();
}

void AutosaveTick(int32_t timerId) {
    if (timerId == 0)
        return;
    const auto slot = std::find_if(Table().begin(), Table().end(),
                                   [timerId](const AutosaveSlot& s) { return s.id == timerId; });
    if (slot == Table().end() || !slot->document)
        return;
    CLabelsDoc& document = *slot->document;
    // An untitled or read-only document would need the Save As dialog:
    // that is the user's to open, never a timer's.
    const QString path = document.GetPathName();
    if (path.isEmpty() || document.OpenedReadOnly() || !document.IsModified() || ProgramIsBusy() ||
        DocumentIsBusy(document))
        return;
    // Only an existing file that cannot be written stops the save; a path whose file is gone still
    // reaches DoSave.
    if (QFileInfo info(path); info.exists() && !info.isWritable())
        return;
    document.DoSave(path);
}
