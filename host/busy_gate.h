#pragma once
// While a busy window's loop runs, events are pumped from inside it. Input
// is already kept out by the busy filter, but requests that do not come as
// user input (the window manager closing a window, another start's
// command) would still run and could delete what the loop is working on.
// Such requests go through RunWhenIdle: at once when no busy window is
// open, else after the last one has closed.
#include <functional>

namespace host {

// Counted: nested busy windows share one busy period.
void EnterBusy();
void LeaveBusy();
bool IsBusy();
// Runs the request now, or queues it until the busy period ends (queued
// requests run in order from the event loop, never inside the operation).
void RunWhenIdle(std::function<void()> request);
// Closing a busy window asks its operation to stop, as Esc does; the
// request lasts until the busy period ends.
void RequestBusyAbort();
bool BusyAbortRequested();

}  // namespace host
