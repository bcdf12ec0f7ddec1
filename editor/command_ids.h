#pragma once
// The command numbers of the menus, accelerators, toolbars, context menus and
// status panes: each one named once here, for the application, its frames,
// the label document and the database document. The class library's standard
// commands come from host/standard_command_ids.h in the same namespace.
#include "host/standard_command_ids.h"

namespace cmd {

// A run of consecutive commands, one per item of a list.
struct Range {
    int first;
    int last;
    constexpr bool Has(int id) const { return id >= first && id <= last; }
};

// Application
constexpr int NewDatabase = 32780;
constexpr int NewLabel = 32781;
constexpr int OpenDatabase = 32826;
constexpr int OpenLabel = 32827;
constexpr int CloseAll = 32828;
constexpr int ShowClipboard = 32864;
constexpr int Credits = 33503;
constexpr int CompanyWeb = 34025;
constexpr int PageSetup = 32836;
constexpr int LabelSetup = 32835;

// Main frame
constexpr int DatabaseToolbar = 32861;
constexpr int LabelToolbar = 32862;
constexpr int ToolPalette = 32863;

// Status panes
constexpr int PaneActiveDatabase = 34006;
constexpr int PaneLabelType = 34005;

// Both documents' Edit and File menus
constexpr int SelectAll = 32842;
constexpr int ImportGraphics = 32834;
constexpr int ReturnAddress = 32846;
constexpr int CreateUserCategories = 32843;
constexpr int CreateUserFields = 32844;
constexpr int Preferences = 32955;
constexpr int ImportText = 32829;  // a database from plain text
constexpr int ExportText = 32830;  // a database to plain text
constexpr int ImportVCard = 554;
constexpr int ExportVCard = 556;
constexpr int ImportLdif = 34027;
constexpr int ExportLdif = 34028;

// Label document: File menu
constexpr int ImportFrameText = 32833;  // a text file into the edited frame
constexpr int PrintPreview = 33441;
constexpr int LabelFromDatabase = 32837;
constexpr int SheetOfActiveLabels = 32838;
constexpr int BulkMailLabels = 32839;
constexpr int ReturnAddressLabels = 33391;

// Label document: Edit menu
constexpr int CreateColor = 32952;
constexpr int RulerSettings = 32953;
constexpr int GuideSettings = 32954;

// Label document: View menu and page bar
constexpr Range ViewSizes{32848, 32854};  // "Fit in Window" ... "Other..."
constexpr int ShowRulers = 32855;
constexpr int ShowGuides = 32856;
constexpr int ShowNonPrinting = 32857;
constexpr int InsertPage = 32858;
constexpr int DeletePage = 32859;
constexpr int GotoPage = 32860;
constexpr int ViewIgnored1 = 32772;  // taken by the view, without effect
constexpr int ViewIgnored2 = 33305;
constexpr int PreviousPage = 1379;  // the page bar's arrows
constexpr int NextPage = 1380;

// Label document: Object menu
constexpr int ObjectInfo = 32881;
constexpr int FrameInfo = 32882;
constexpr int FillInfo = 32883;
constexpr int TextRunaround = 32884;
constexpr int Duplicate = 32885;
constexpr int Delete = 32886;
constexpr int Group = 32887;
constexpr int Ungroup = 32888;
constexpr int BringToFront = 32889;
constexpr int SendToBack = 32890;
constexpr int ShuffleForward = 32891;
constexpr int AlignObject = 32892;
constexpr int PlaceBarcode = 32893;
constexpr int PlaceCounter = 32894;
constexpr int PlaceAddress = 32895;
constexpr int MakeBarcode = 32896;
constexpr int PlaceFieldMenu = 33141;  // becomes the graphic field list
constexpr Range GraphicFields{35200, 35299};

// Label document: Text menu
constexpr int FontMenu = 33442;  // becomes the font list
constexpr Range Fonts{33504, 34003};
constexpr Range Sizes{33443, 33458};
constexpr int Larger = 33459;
constexpr int Smaller = 33460;
constexpr int OtherSize = 33461;
constexpr int Plain = 33462;
constexpr int Bold = 33463;
constexpr int Italic = 33464;
constexpr int Underline = 33465;
constexpr Range Styles{Bold, Underline};
constexpr int Caps = 33466;
constexpr int Superscript = 33467;
constexpr int Subscript = 33468;
constexpr int TextColorMenu = 33088;  // becomes the text colour list
constexpr Range TextColors{33089, 33104};
constexpr Range TextShades{32906, 32916};
constexpr int OtherTextShade = 32917;
constexpr int AlignLeft = 33434;
constexpr int AlignCenter = 33435;
constexpr int AlignRight = 33436;
constexpr int AlignJustified = 33437;
constexpr Range Alignments{AlignLeft, AlignJustified};
constexpr int Tabs = 32921;
constexpr Range Spacings{32923, 32925};
constexpr int PageNumberFirst = 33306;
constexpr Range PageNumbers{33308, 33311};
constexpr int InsertFieldMenu = 33143;  // becomes the text field list
constexpr Range TextFields{35300, 35399};
constexpr int CharacterInfo = 32928;
constexpr int ParagraphInfo = 32929;
constexpr int SpellWord = 32930;
constexpr int SpellParagraph = 32931;
constexpr int SpellStory = 32932;

// Label document: Graphics menu
constexpr int LineColorMenu = 33404;  // becomes the line colour list
constexpr Range LineColors{33405, 33420};
constexpr Range LineShades{33421, 33431};
constexpr int OtherLineShade = 33432;
constexpr int FillColorMenu = 33138;  // becomes the fill colour list
constexpr Range FillColors{33105, 33120};
constexpr Range FillShades{32933, 32943};
constexpr int OtherFillShade = 32944;
constexpr int PatternMenu = 33216;  // becomes the fill pattern list
constexpr Range Patterns{35100, 35131};
constexpr int BackgroundMenu = 33121;  // becomes the background colour list
constexpr Range Backgrounds{33122, 33137};
// The items of the Line Width list; 32947 has none.
constexpr int Width1 = 32945;
constexpr int Width2 = 32946;
constexpr int Width4 = 32948;
constexpr int Width8 = 32949;
constexpr int Width12 = 32950;
constexpr Range Widths{Width1, Width12};
constexpr int OtherWidth = 32951;
constexpr int LineStyleMenu = 33217;  // becomes the line style list
constexpr Range LineStyles{33321, 33329};

// Label document: text toolbar and tool palette
constexpr int FaceBox = 33257;
constexpr int SizeBox = 33258;
constexpr int BoldButton = 33260;
constexpr int ItalicButton = 33261;
constexpr int UnderlineButton = 33262;
constexpr Range StyleButtons{BoldButton, UnderlineButton};
constexpr int AlignLeftButton = 33263;
constexpr int AlignCenterButton = 33264;
constexpr int AlignRightButton = 33265;
constexpr Range AlignButtons{AlignLeftButton, AlignRightButton};
constexpr int JustifyButton = 33266;
constexpr int SingleSpacingButton = 33267;
constexpr int DoubleSpacingButton = 33268;
constexpr int GroupButton = 33273;
constexpr int UngroupButton = 33274;
constexpr int SendToBackButton = 33276;
constexpr int BringToFrontButton = 33278;
constexpr int BarcodeButton = 33280;
constexpr int AddressButton = 33281;
constexpr int CounterButton = 33474;
constexpr Range ToolButtons{33284, 33295};

// The line-end caps menus of the line dialog
constexpr Range LineCaps{33314, 33320};

// Database document: Edit menu
constexpr int DataEntryOptions = 32845;

// Database document: File menu
constexpr int Merge = 32831;
constexpr int Split = 32832;
constexpr int ReportFile = 32840;
constexpr int BulkMailFile = 32841;
constexpr int PrintBulkMail = 33477;
constexpr int QuickReport = 33478;
constexpr int PrintExtra1 = 33312;  // without menu items
constexpr int PrintExtra2 = 33313;

// Database document: Database menu
constexpr int NewRecord = 32968;
constexpr int UpdateRecord = 32866;
constexpr int AddAsNewRecord = 32865;
constexpr int DeleteRecord = 32867;
constexpr int DuplicateRecord = 32868;
constexpr int ClearAllFields = 32869;
constexpr int DeleteDuplicates = 32970;
constexpr int DeleteAllRecords = 36006;
constexpr int FastFill = 32880;
constexpr int FindOne = 32874;
constexpr int FindAll = 32875;
constexpr int SearchAll = 32876;
constexpr int Query = 32877;
constexpr int ShowAllRecords = 32878;
constexpr int FindNext = 36004;
constexpr int FindPrevious = 36005;
constexpr int ViewCategories = 32870;
constexpr int SetCategories = 32960;
constexpr int ResetCategories = 32961;
constexpr int InverseCategories = 32962;
constexpr int Sort = 32808;
constexpr int BrowseFieldMenu = 32805;  // becomes the browse field list
constexpr Range BrowseFields{33361, 33390};
constexpr int FieldsOperations = 36020;

// Database document: database toolbar
constexpr int FindBox = 33240;
constexpr int SortBox = 33243;
constexpr int NextRecord = 33248;
constexpr int PreviousRecord = 33249;
constexpr int LastRecord = 33250;
constexpr int FirstRecord = 33251;
constexpr int AddNewRecord = 33252;
constexpr int DeleteCurrentRecord = 33254;
constexpr int InsertFieldBox = 33256;

// Picture fields of the record form and the image dialog
constexpr int SelectImage = 36018;
constexpr int CropImage = 36019;

}  // namespace cmd
