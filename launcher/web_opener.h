#pragma once
// Opens a web address in the desktop's browser through its opener
// program, xdg-open, which falls back to whatever the desktop offers.
#include <QString>
#include <QStringList>

#include <functional>

enum class WebOpenResult {
    Opened,
    Refused,           // not an http or https address with a host
    OpenerNotStarted,  // xdg-open is missing or cannot be run
};

// Starts a program with its arguments, detached, never through a shell;
// false when it cannot be started.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool StartDetachedProgram(const QString& program, const QStringList& arguments);

// Only http and https addresses with a host are opened: anything else
// could name a file or a program.
bool IsOpenableWebAddress(const QString& address);

// Hands the address, unchanged and as the one argument, to xdg-open.
WebOpenResult OpenWebAddress(const QString& address, const ProgramStarter& start = StartDetachedProgram);

// The one line standard error gets for a failed opening.
const char* WebOpenFailureText(WebOpenResult result);
