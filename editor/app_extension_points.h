#pragma once
// The steps of start-up, exit and the shell's commands whose work lives in
// parts of the program that are built on their own: the fill-pattern cache,
// the label-type chooser, the Fonts Menu window, the owner-drawn menus and
// printing. The application calls them at their fixed places; each part
// puts its own function here. Until it does, the stand-in below serves.
// Tests may replace any of them.
#include "editor/shell_command.h"

#include <cstdint>
#include <functional>

class CLabelType;
class CMainFrame;
namespace host {
class Document;
}

struct AppExtensionPoints {
    // Start-up step 8 and exit step 2: the fill-pattern cache; the count
    // of patterns loaded.
    std::function<int32_t()> loadFillPatterns;
    std::function<void()> freeFillPatterns;
    // "New Label": true when the user chose a label type, which is then in
    // the argument (it holds the current one when called). Stand-in: the
    // current label type, or the first built-in one while none was chosen.
    std::function<bool(CLabelType&)> chooseLabelType;
    // Start-up step 14 and exit step 4: the font list's shared state.
    std::function<void()> createFontMenuWindow;
    std::function<void()> destroyFontMenuWindow;
    // The first activation of a label or database window turns the plain
    // colour, pattern, line-style, field and font items into their menus.
    std::function<void(CMainFrame&)> convertLabelMenus;
    std::function<void(CMainFrame&)> convertDatabaseMenus;
    // Prints a document opened for /p or /pt (the printer is in the
    // command for /pt). Stand-in: prints nothing, false.
    std::function<bool(host::Document&, const ShellCommand&)> printDocument;
};

// The points in use; the stand-ins until replaced.
AppExtensionPoints& ExtensionPoints();
// Puts every stand-in back.
void ResetExtensionPoints();

// The first label type of the built-in catalogue.
bool FirstBuiltInLabelType(CLabelType* out);
