#pragma once
// The command numbers of the menus, accelerators, toolbars and status panes
// that the application, its main frame and its child frames handle or build.
// The documents' own command numbers stand in the menu tables.
namespace cmd {

// Application
constexpr int NewDatabase = 32780;
constexpr int NewLabel = 32781;
constexpr int OpenDatabase = 32826;
constexpr int OpenLabel = 32827;
constexpr int CloseAll = 32828;
constexpr int ShowClipboard = 32864;
constexpr int FileNew = 57600;
constexpr int FileOpen = 57601;
constexpr int FileClose = 57602;
constexpr int FileSave = 57603;
constexpr int FileSaveAs = 57604;
constexpr int PrintSetup = 57606;
constexpr int FilePrint = 57607;
constexpr int FilePrintDirect = 57608;
constexpr int RecentFile1 = 57616;  // four entries
constexpr int About = 57664;
constexpr int AppExit = 57665;
constexpr int Credits = 33503;
constexpr int CompanyWeb = 34025;
constexpr int PageSetup = 32836;
constexpr int LabelSetup = 32835;

// Main frame
constexpr int DatabaseToolbar = 32861;
constexpr int LabelToolbar = 32862;
constexpr int ToolPalette = 32863;
constexpr int StatusBar = 59393;
constexpr int HelpTopics = 57667;
constexpr int HelpIndex = 57669;
constexpr int HelpFinder = 57670;
constexpr int HelpUsing = 57671;
constexpr int WindowCascade = 57650;
constexpr int WindowTile = 57651;
constexpr int WindowFirst = 65280;  // the window list of the Window menu

// Status panes
constexpr int PaneActiveDatabase = 34006;
constexpr int PaneLabelType = 34005;
constexpr int PaneCaps = 59137;
constexpr int PaneNum = 59138;
constexpr int PaneScroll = 59139;

// Child frame of a label window
constexpr int ShowRulers = 32855;

// Label menu items the main frame converts or removes
constexpr int CreateUserFields = 32844;

}  // namespace cmd
