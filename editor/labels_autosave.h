#pragma once
// The autosave timers of the label documents: one table for the process,
// at most one timer per document. A tick saves its document under its own
// name when the program is idle and the document has one and has changed.
#include <cstdint>

class CLabelsDoc;

constexpr int32_t kAutosaveSlots = 20;

// Nothing for a null document or no minutes (an earlier timer keeps running);
// otherwise the document's timer is replaced by one of that period.
void StartAutosaveTimer(CLabelsDoc* document, int32_t minutes);
void StopAutosaveTimer(CLabelsDoc* document);
// The id of the document's timer, 0 when it has none.
int32_t AutosaveTimerOf(const CLabelsDoc* document);
// What a timer of that id does when it fires.
void AutosaveTick(int32_t timerId);
// A modal window or menu, a busy window, a polling loop (a drag, the print
// loop's abort test) or a mouse button held: no tick may save meanwhile.
bool ProgramIsBusy();
