#pragma once
// The program's one alert routine, its message groups and beeps.
//
// Every box looks the same: the message, optionally followed by the error
// code in square brackets, no owner window, the application's title as
// caption. Texts are Windows-1252 C strings.
#include <cstdint>

class QMenu;
class QMenuBar;

// Alert kinds; any other value is shown as AlertError.
enum AlertKind : int32_t {
    AlertInfo = 29060,      // information icon, OK
    AlertConfirm = 29061,   // question icon, OK and Cancel
    AlertError = 29062,     // stop icon, OK
    AlertQuestion = 29063,  // question icon, OK
};

// Message groups: the base entry of the string table is the group's title,
// never shown; its messages are at base + index (index from 1).
enum MessageGroup : int32_t {
    GroupDatabase = 200,
    GroupWorking = 254,
    GroupUndoDatabase = 356,
    GroupFileIo = 365,
    GroupFileExtensions = 377,
    GroupFrameManager = 423,
    GroupPictureManager = 435,
    GroupFileManager = 450,
    GroupCurrentPage = 470,
    GroupDocument = 480,
    GroupApplication = 490,
    GroupText = 500,
    GroupFrameUndo = 520,
};

// Beep kinds: 1 default sound, 2 question, 3 exclamation, 4 information;
// any other value plays the simple beep.
enum BeepKind : int32_t {
    BeepDefault = 1,
    BeepQuestion = 2,
    BeepExclamation = 3,
    BeepInformation = 4,
};

// Shows "text part2 part3 part4", blank-separated and cut at 511
// characters; empty parts at the end add no blanks, null parts count as
// empty. Returns 1 for OK, 0 for Cancel, otherwise the box's own result.
int32_t ShowAlert(int32_t kind, const char* text, const char* part2, const char* part3, const char* part4);
// The code is appended as "[code]" unless it is 0.
int32_t ShowAlertWithCode(int32_t kind, const char* text, int32_t code);
// The text is string groupBase + index (empty when missing).
int32_t ShowAlertById(int32_t kind, int32_t groupBase, int32_t index, int32_t code);

int32_t ShowInfoAlert(const char* text, int32_t code);
int32_t ShowConfirmAlert(const char* text, int32_t code);  // 1 OK, 0 Cancel
int32_t ShowQuestionAlert(const char* text, int32_t code);
int32_t ShowErrorAlert(const char* text, int32_t code);
int32_t ShowErrorAlertText(const char* text);

int32_t ShowInfoAlertById(int32_t groupBase, int32_t index, int32_t code);
int32_t ShowConfirmAlertById(int32_t groupBase, int32_t index, int32_t code);  // 1 OK, 0 Cancel
int32_t ShowQuestionAlertById(int32_t groupBase, int32_t index, int32_t code);
int32_t ShowErrorAlertById(int32_t groupBase, int32_t index, int32_t code);

// "Access is denied." for code 5, "I/O File error." for any other; the
// buffer takes at least 18 bytes.
void FileErrorText(int32_t code, char* text);
// Nothing for 0 (returns 0); otherwise an error box with the file error
// text and the code in brackets, returning the box's result (1).
int32_t ShowFileErrorAlert(int32_t code);

// Copies string groupBase + index (at most 254 characters and a
// terminator) into a buffer of at least 255 bytes. 0 when found, 1 when the
// entry is missing or empty (the buffer is then empty).
int32_t LoadResString(char* buffer, int32_t groupBase, int32_t index);

void PlayBeep(int32_t kind);

// Menu lookups for the main frame's menus. Item texts are compared in
// Windows-1252 exactly as shown (mnemonic '&' included). An item's command
// number is its action's data: action->data().toInt(); menu builders set
// it with action->setData(commandNumber).
//
// The submenu whose item text equals title, with its position (counting
// every action of the menu, separators included); null and -1 when there
// is none or the menu is null.
QMenu* FindSubMenuByTitle(QMenu* menu, const char* title, int32_t* position);
QMenu* FindSubMenuByTitle(QMenuBar* menu, const char* title, int32_t* position);
// The position of the first item with that command number; -1 when none
// or the menu is null.
int32_t FindMenuItemPos(QMenu* menu, int32_t command);
int32_t FindMenuItemPos(QMenuBar* menu, int32_t command);
