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
struct PrintJobRecord;
namespace host {
class Document;
}

struct AppExtensionPoints {
    // Start-up step 8 and exit step 2: the fill-pattern cache; the count
    // of patterns loaded.
    std::function<int32_t()> loadFillPatterns;
    std::function<void()> freeFillPatterns;
    // "New Label": true when the user chose a label type, which is then in
    // the argument (it holds the current one when called). The chooser
    // "Select a Label".
    std::function<bool(CLabelType&)> chooseLabelType;
    // Start-up step 14 and exit step 4: the font list's shared state.
    std::function<void()> createFontMenuWindow;
    std::function<void()> destroyFontMenuWindow;
    // The first activation of a label or database window turns the plain
    // colour, pattern, line-style, field and font items into their menus.
    std::function<void(CMainFrame&)> convertLabelMenus;
    std::function<void(CMainFrame&)> convertDatabaseMenus;
    // Prints a document opened for /p or /pt (the printer is in the
    // command for /pt): every label once, as "Sheet of Active Labels...".
    std::function<bool(host::Document&, const ShellCommand&)> printDocument;
    // "Skip cards" of the print dialog: the First Label dialog on the job,
    // true when confirmed.
    std::function<bool(PrintJobRecord&)> firstLabelDialog;
    // "Change Database" of the print dialog: 1 (OK) with the chosen
    // database's ordinal in the argument.
    std::function<int(int16_t&)> changeDatabaseDialog;
};

// The points in use; the stand-ins until replaced.
AppExtensionPoints& ExtensionPoints();
// Puts every stand-in back.
void ResetExtensionPoints();

// The first label type of the built-in catalogue.
bool FirstBuiltInLabelType(CLabelType* out);
