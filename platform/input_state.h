#pragma once
// Keyboard and mouse state for the loops that poll it, the drawing tools'
// cursor table and two tests on child windows.
#include "host/types.h"

#include <cstdint>

class QCursor;
class QWidget;

// True while the key (a virtual-key number) is held.
bool IsKeyDown(int16_t virtualKey);
// True while Esc, or Ctrl together with the period key, is held, or once a
// busy window was closed. Reads the state only: the loops that call it pump
// events themselves.
bool UserAbortRequested();
// The virtual key a character is typed on with a US keyboard; 0xFF when no
// key types it.
uint8_t VirtualKeyOfChar(char ch);
// Waits up to the time while the pointer stays where it is and the left
// button keeps its state; false as soon as either changes. Mouse input that
// arrives meanwhile is not dispatched. True at once for 0.
bool IsMouseStill(int32_t milliseconds);

void ShowWaitCursor();
void ShowArrowCursor();

// Loads the cursors first..last (resource numbers) into the process-wide
// table, freeing the table loaded before; 0, or 1 when no table could be
// made (it is then empty). A cursor whose image is missing is the arrow.
int32_t LoadCursorTable(int32_t first, int32_t last);
void FreeCursorTable();
// The cursor at an index of the table (0 is the first resource); null when
// the table is empty or the index is outside it.
const QCursor* CursorByIndex(int16_t index);

// 0 when either widget is missing; 1 when child is a child widget (not a
// window of its own) of parent; 2 otherwise.
int32_t ChildWindowState(const QWidget* parent, const QWidget* child);
// The child's rectangle in the parent's coordinates and 0; 1 when either
// widget or the rectangle is missing or child is not a child widget of
// parent.
int32_t GetChildRectInParent(const QWidget* parent, const QWidget* child, Rect* rect);
