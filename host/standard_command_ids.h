#pragma once
// The command numbers of the class library's standard commands: the file,
// edit, window and help commands, the status bar and its key panes. The
// program's own commands are in editor/command_ids.h, in the same namespace.
namespace cmd {

// File
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FileClose = 57602;
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;
constexpr int PrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintDirect = 57608;
constexpr int RecentFile1 = 57616;  // four entries
constexpr int AppExit = 57665;

// Edit
constexpr int Clear = 57632;
constexpr int Copy = 57634;
constexpr int Cut = 57635;
constexpr int FindReplace = 57636;
constexpr int Paste = 57637;
constexpr int Undo = 57643;

// Window and help
constexpr int WindowCascade = 57650;
constexpr int WindowTile = 57651;
constexpr int WindowFirst = 65280;  // the window list of the Window menu
constexpr int About = 57664;
constexpr int HelpTopics = 57667;
constexpr int HelpIndex = 57669;
constexpr int HelpFinder = 57670;
constexpr int HelpUsing = 57671;

// Status bar and its key panes
constexpr int StatusBar = 59393;
constexpr int PaneCaps = 59137;
constexpr int PaneNum = 59138;
constexpr int PaneScroll = 59139;

}  // namespace cmd
