#pragma once
// The label document: a sheet design on one label type, with its pages,
// frames, stories, colours, fonts and tools. It owns its swap file and its
// tables and needs no window; the view registers itself when it is made.
#include "docmodel/color_table.h"
#include "docmodel/doc_font_table.h"
#include "editor/doc_prefs.h"
#include "editor/draw_tool.h"
#include "editor/label_prefs.h"
#include "editor/label_type.h"
#include "editor/lbl_file.h"
#include "editor/view_block.h"
#include "host/document.h"
#include "platform/file_functions.h"
#include "platform/path_record.h"
#include "text/find_replace.h"
#include "text/text_preferences.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct AddressSpec;
struct BarcodeSpec;
struct CounterSpec;
class QMenu;
class CCurrPage;
class CDlgFindReplace;
class CFrame;
class CFrameTable;
class CLabelsView;
class CPageTable;
class CPrintManager;
class CPasteboard;
class CStoryTable;
class CStyleTable;
class CSwapFile;
class CTextCaret;
namespace host {
class DrawContext;
class PrintDevice;
}  // namespace host

constexpr int32_t kToolSlots = 19;

class CLabelsDoc : public host::Document {
public:
    CLabelsDoc();
    ~CLabelsDoc() override;

    // A new untitled document on the application's current label type.
    bool OnNewDocument() override;
    // Reads the file, which stays open (and locked) while the document
    // lives; a file that may not be written is opened for reading.
    bool OnOpenDocument(const QString& path) override;
    // Writes a new file beside the target and puts it in the target's place
    // only once it is whole and on disk; any failure leaves the old file as
    // it was, reports the error and keeps the document modified.
    bool OnSaveDocument(const QString& path) override;
    // A shown document ends its tool's editing, stops its autosave and
    // stores its window state before it closes.
    void OnCloseDocument() override;
    void SetPathName(const QString& path, bool addToRecentFiles = true) override;
    // A file opened for reading only is saved elsewhere: its name is asked for.
    bool DoSave(const QString& path, bool replace = true) override;
    // The status pane "Label Type" shows the document's label type.
    bool OnUpdateCommand(int id, host::CommandState& state) override;
    // The page bar's arrows go to the previous and the next page.
    bool OnCommand(int id) override;

    // A new document on a label type: its swap file in the program's
    // folder, the sheet geometry of the type, the initial pages, the first
    // spread chosen. False when the swap file cannot be made.
    bool CreateNew(const CLabelType& labelType);
    // 0, or the system code after message 457.
    int32_t CreateSwapFile(const PathRecord& folder);

    CSwapFile* SwapFile() const { return swapFile_.get(); }
    CCurrPage* CurrPage() const { return currPage_.get(); }
    CPageTable* PageTable() const { return pageTable_.get(); }
    CPasteboard* Pasteboard() const { return pasteboard_.get(); }
    CColorTable* ColorTable() const { return colorTable_.get(); }
    CFrameTable* FrameTable() const { return frameTable_.get(); }
    CStoryTable* StoryTable() const { return storyTable_.get(); }
    CDocFontTable* FontTable() const { return fontTable_.get(); }
    CStyleTable* StyleTable() const { return styleTable_.get(); }
    // Tells documents apart for the life of the process, even one made
    // where a closed one lay.
    uint64_t Serial() const { return serial_; }
    const CLabelType& LabelType() const { return labelType_; }
    // The one blinking caret of the document's text editing.
    CTextCaret& TextCaret() const { return *caret_; }

    CLabelsView* View() const { return view_; }
    void SetView(CLabelsView* view) { view_ = view; }
    // The view's current drawing target, or a measuring context without a view.
    host::DrawContext& DrawingContext();

    // Tells the holder of the undo step, when another, to free it; the
    // tool (or none) holds it from now on.
    bool SetUndoTool(CDrawTool* tool);
    CDrawTool* UndoTool() const { return undoTool_; }

    // ---- zoom conversions: value x numerator / denominator, truncated ----
    int32_t DocToScreen(int32_t value) const;
    double DocToScreenF(double value) const;
    void DocToScreenPoint(Point* p) const;
    void DocToScreenRect(Rect* r) const;
    void ScreenToDocPoint(Point* p) const;
    void ScreenToDocRect(Rect* r) const;

    // ---- zoom ----
    // A View Size code (0 Fit in Window ... 6 Other) becomes the zoom; the
    // view scrolls to the selection when asked (never for Fit), the zoom
    // text and the rulers follow.
    void SetViewSize(int16_t code, bool centerOnSelection);
    int32_t GetZoomPercent() const;
    void ShowZoomText(bool fromOther);
    // Scrolls the view so that the selection (when asked and there is
    // one) or else the shown page lies in the middle of it.
    void CenterView(bool onSelection);
    // The document's ruler unit and both preferences; the rulers follow.
    void SetRulerUnits(int16_t horizontal, int16_t vertical);

    // ---- sheet geometry ----
    void ApplyLabelType(const CLabelType& labelType);
    void LayoutSpread(bool fit);
    // The whole spread laid out again after a new label type; the document
    // is modified.
    void OnLabelTypeChanged();
    // "Label Setup...": the label type dialog on the document's own type.
    void OnLabelSetup();
    void UpdatePageOrigin();
    void GetExtentRect(Rect* out) const;
    bool IsLeftPageShown() const;
    // The slot of the n-th shown page (from 1), -1 when fewer are shown.
    int16_t GetSpreadSlot(int16_t n) const;
    // 0, or 1 with an empty rectangle after "GetBoundPG Error -1".
    int16_t GetBoundPG(Rect* out, int16_t slot) const;
    // The number among the shown pages (from 1) of the page under a point
    // of the view (device units), with the point made page-relative in
    // document units; 0 for none.
    int16_t PointToPage(const Point& viewPoint, Point* out) const;

    // ---- frames and pages ----
    bool CanAddFrame();
    // A frame of the kind placed on the current spread; none when refused.
    CFrame* CreateFrame(int16_t kind);
    bool DeleteFrame(CFrame* frame);
    int16_t GetCurrentPage() const;
    int16_t GetPageCount() const;
    void SetCurrentPage(int16_t page, bool withPasteboard);
    // Every tool commits its edit (unless printing) and the spread is put
    // back into the tables. Always 0.
    int16_t CommitToolEdits();
    int16_t GoToPage(int16_t page);
    // Count pages after page number `after`; the page table's result.
    int16_t InsertPages(int16_t after, int16_t count, int16_t kind, int16_t flag);
    void DeletePages(int16_t first, int16_t last);
    // ---- stacking order, groups and copies of the selection ----
    void BringToFront();
    void SendToBack();
    void ShuffleForward();
    void Group();
    void Ungroup();
    void Duplicate(int16_t dx, int16_t dy, int16_t copies);
    void DuplicateFrames(int16_t dx, int16_t dy, CFrame* const* frames, int16_t count);
    // The Edit and Object menu commands on frames; false for other commands.
    bool OnFrameCommand(int id);
    bool OnUpdateFrameCommand(int id, host::CommandState& state);
    void CreateInitialPages();
    void ShowFirstSpread(int16_t page);
    void RefreshLabelView();
    // The page text and arrows of the view's page bar.
    void UpdatePageBar();
    void UpdateScrollExtent();

    // ---- tools ----
    CDrawTool* Tool(int32_t index) const;
    // Puts a tool into its slot; the document owns it.
    void InstallTool(int32_t index, std::unique_ptr<CDrawTool> tool);
    int16_t SelectTool(int16_t index, int32_t argument);
    int32_t DispatchKey(const ToolKeyEvent& event);
    // A tool's publication becomes the mirror; the toolbars show it.
    void ReceiveFrameAttributes(const FrameAttributes& attributes);
    void ReceiveTextAttributes(const TextAttributes& attributes);
    const FrameAttributes& PublishedFrameAttributes() const { return frameAttributes_; }
    const TextAttributes& PublishedTextAttributes() const { return textAttributes_; }
    // A control of the toolbars that follows the current tool.
    void EnableToolbarControl(int32_t control, bool on);
    bool ToolbarControlEnabled(int32_t control) const;
    // The toolbar boxes a control flag stands for follow it.
    void ShowToolbarControl(int32_t control, bool on);
    // ---- attribute and edit commands, forwarded to the current tool ----
    // The document keeps the last published records as mirrors that the
    // menus check against; with no current tool only the mirror changes.
    void SetFontByDescriptor(const FontDescriptor& font);
    // Clamped to 6..400.
    void SetFontSize(int32_t value);
    void SetTextStyle(int16_t style, int32_t mode, int32_t mask);
    // Bold, italic or underline (bit 1, 2, 4) flipped on the mirror's bits.
    void ToggleStyleBit(int32_t bit);
    void SetPlainStyle();
    void ToggleCaps();
    // -1 superscript, 1 subscript; asking for the current one gives normal.
    void SetVerticalPosition(int8_t position);
    int32_t SetAlignment(int32_t alignment);
    // Asking for the current spacing gives single spacing.
    void SetLineSpacing(int16_t spacing);
    // Targets: 0 line, 1 fill, 2 background, 3 text; 255 takes the target
    // from the modifier keys held.
    void SetColor(int16_t index, uint8_t target);
    void SetShade(int32_t value, int32_t target);
    void SetPattern(int16_t pattern, uint8_t target);
    void SetLineStyle(int16_t style);
    void SetLineWidth(int32_t value);
    void InsertDatabaseField(int16_t position);
    bool CanEdit(int32_t code);
    bool DoEdit(int32_t code);
    // Only the selection tool deletes here; the others take Delete as a key.
    void DeleteSelected();
    // The "Other..." prompts of the shade, width and size lists.
    void AskOtherShade(int32_t target);
    void AskOtherWidth();
    void AskOtherSize();
    // The label menu's commands and their update rules; false for commands
    // handled elsewhere.
    bool OnRoutedCommand(int id);
    bool OnUpdateRoutedCommand(int id, host::CommandState& state);
    // The selected frames of the selection tool, in selection order; empty
    // under any other tool.
    std::vector<CFrame*> SelectedFrames() const;
    TextAttributes& TextMirror() { return textAttributes_; }
    FrameAttributes& FrameMirror() { return frameAttributes_; }

    // Opens a context menu of the view at a screen point, with the Align
    // Object item when asked; the command table gives the menus.
    void OpenContextMenu(int32_t menuId, bool withAlign, int32_t x, int32_t y);
    // Called instead of tracking the menu, which is ready by then (tests).
    std::function<void(int32_t menuId, bool withAlign, int32_t x, int32_t y)> contextMenuOpener;
    // The document's context menu (530-536), made on first use.
    QMenu* ContextMenu(int32_t menuId);
    // A context menu's command: through the view to the document, with no
    // update rule asked.
    void RunContextCommand(int id);

    // The whole picture of the spread for the view: the sheet, the frames,
    // the guides and the strips the printer cannot reach.
    void DrawView(host::DrawContext& dc);
    void DrawSheetBackground(host::DrawContext& dc);
    void DrawGuidesBehind(host::DrawContext& dc);
    void DrawSpreadFrames(host::DrawContext& dc);
    void DrawNonPrintingAreas(host::DrawContext& dc);
    void DrawGuides(host::DrawContext& dc);

    // ---- printing ----
    // Commits edits, runs the print manager's Print and comes back to the
    // page the document showed.
    virtual void PrintLabels();
    // Prints every label once from the first cell on the device, without
    // the dialog, as "Sheet of Active Labels..." does.
    int32_t PrintSheetOfActiveLabels(std::unique_ptr<host::PrintDevice> device);
    // One printer page of the sheet (p from 1 within a copy): each cell from
    // the start cell shows the next record; frames go back where they were.
    void DrawSheetPage(host::DrawContext& dc, int32_t horizontalRes, int32_t verticalRes, int16_t page,
                       int16_t mode, int32_t skip, int32_t startColumn, int32_t startRow, int32_t from,
                       int32_t to);
    // The same at a zoom of the caller's (a preview's) instead of the
    // printer's resolution.
    struct SheetZoom {
        int16_t numerator;
        int16_t denominator;
        int16_t mode;
    };
    void DrawSheetPage(host::DrawContext& dc, const SheetZoom& zoom, int16_t page, int16_t mode, int32_t skip,
                       int32_t startColumn, int32_t startRow, int32_t from, int32_t to);
    // "Print Preview": the preview dialog, and printing when it says so.
    void OnPrintPreview();
    // The cell's rectangle on the sheet, in points.
    void GetCellRect(Rect* out, int32_t column, int32_t row) const;
    void BeginPagePrint(int16_t kind, int16_t page);
    void EndPagePrint(int16_t kind);
    bool OnPrintCommand(int id);
    bool OnUpdatePrintCommand(int id, host::CommandState& state);
    CPrintManager* PrintManager() const { return printManager_.get(); }

    // ---- frame property dialogs ----
    // The rulers' zero point in points, 0 without a view.
    int32_t GetRulerOriginX() const;
    int32_t GetRulerOriginY() const;
    // Each runs its dialog on the frames given as the selection, in
    // selection order, and applies what the user changed; nothing without a
    // frame.
    // "Object Info...": the dialog of the selection's common kind.
    void ShowObjectInfo(const std::vector<CFrame*>& selection);
    void EditObjectInfo(const std::vector<CFrame*>& selection);
    void EditGroupInfo(const std::vector<CFrame*>& selection);
    void EditTextBoxInfo(const std::vector<CFrame*>& selection);
    void OnFrameInfo(const std::vector<CFrame*>& selection);
    void OnFillInfo(const std::vector<CFrame*>& selection);
    void OnTextRunaround(const std::vector<CFrame*>& selection);
    void EditLineInfo(const std::vector<CFrame*>& selection);
    // Nothing unless the first frame is a picture.
    void EditPictureInfo(const std::vector<CFrame*>& selection);
    // Under the selection tool with more than one frame selected.
    void OnAlignObject();
    // On the given record, the current tool's defaults, or the selected
    // frames of the kind; OK writes back where the record came from.
    void EditBarcodeInfo(BarcodeSpec* given);
    void EditCounterInfo(CounterSpec* given);
    void EditQuickAddressInfo(AddressSpec* given);
    // A frame's own request for its dialog (double click), with the keys held.
    void ShowFrameInfoDialog(CFrame* frame, bool shift, bool ctrl);
    // The frame dialog commands of the menus, toolbars and context menus;
    // false for other commands. Each does nothing without a selection it
    // can work on.
    bool OnInfoCommand(int id);
    bool OnUpdateInfoCommand(int id, host::CommandState& state);
    // The selection tool's selected frames while it is current, else none.
    std::vector<CFrame*> PointerSelection() const;
    // After a frame dialog's OK: the selection publishes its attributes,
    // keeps an undo step and the spread is redrawn.
    void FinishFrameDialog();

    // ---- text commands ----
    // Import Text, Find/Replace Text and the three spelling checks, enabled
    // while the text tool edits a frame; false for other commands.
    bool OnTextCommand(int id);
    bool OnUpdateTextCommand(int id, host::CommandState& state);
    bool TextBeingEdited() const;
    // "Import Text...": a text file chosen by the user goes into the edited
    // story at the caret. 1 when no text is edited.
    int32_t ImportText();

    // ---- dialog commands ----
    // "Create Color..." and "Return Address Info..."; false for other commands.
    bool OnDialogCommand(int id);
    bool OnUpdateDialogCommand(int id, host::CommandState& state);
    void OnCreateColor();
    // "Return Address Info...": the return-address values edited in the
    // field dialog; merge fields that show them are redrawn.
    void OnReturnAddressInfo();
    // The character, paragraph and tab dialogs, the page dialogs, the guide
    // grid, the ruler units and the preferences; false for other commands.
    bool OnTextPageDialogCommand(int id);
    bool OnUpdateTextPageDialogCommand(int id, host::CommandState& state);
    // Character Info on the edited text, else on the selected frames.
    void OnCharacterInfo();
    // Paragraph Info and Tabs on the paragraph being edited.
    void OnParagraphInfo();
    void OnTabs();
    void OnGotoPage();
    void OnInsertPage();
    void OnDeletePages();
    void OnGuideSettings();
    void OnRulerSettings();
    void OnPreferences();
    // The missing fonts of an opened document, with their substitutes; true
    // when the user made a substitute permanent and confirmed.
    bool RunFontReplacement();
    const FindReplaceRecord& FindReplaceSettings() const { return findReplaceRecord_; }
    CDlgFindReplace* FindReplaceDialog() const;

    // ---- file ----
    // 0, or the sum of the failed steps' results.
    int32_t WriteLabelDocument(FileHandle file, int32_t creator);
    // 0; 1 when the copy into the swap file failed (the caller reports
    // it); 2 refused after a message.
    int32_t ReadLabelDocument(FileHandle file);
    // The first page's picture, when the preferences ask for one. 0 or the
    // write's result.
    int32_t WritePreview(FileHandle file);
    FileHandle OpenFile() const { return openFile_; }
    bool OpenedReadOnly() const { return openedReadOnly_; }
    const PathRecord& DocumentPath() const { return documentPath_; }

    // ---- preferences and window state ----
    // Takes a preference record and the settings drawn from it.
    void SetLabelPrefs(const LabelPrefs& prefs);
    const LabelPrefs& GetLabelPrefs() const { return labelPrefs_; }
    void ApplyLabelPrefs(bool relayout);
    // Called by the view's first update: the first page at 100 %, or what
    // the document's window state gives; the pointer tool current.
    void OnFirstShow();
    void FindDocPrefs(const PathRecord& path);
    // True when nothing is stored for the document.
    bool RestoreDocPrefs();
    void SaveDocPrefs(const PathRecord& path);
    DocPrefRecord& DocPrefs() { return docPrefs_; }
    // The unprintable strips of one label on the sheet, in points.
    void ComputeNonPrintingMargins(const CLabelType& labelType, Rect* out) const;
    void UpdateNonPrintingMargins();

    // ---- settings the document model reads ----
    int32_t version = 12;    // of the document being read
    uint8_t screenAids = 1;  // drawing for the screen, not the preview picture
    uint8_t showFrameEdges = 1;
    uint8_t keepZoomPerPage = 0;  // the page records give the zoom of a spread
    uint8_t redrawOption = 1;     // covering changes are redrawn at once
    uint8_t printing = 0;
    uint8_t previewing = 0;
    uint8_t showGuides = 1;
    uint8_t showNonPrintingAreas = 1;
    uint8_t snapToGuides = 0;
    uint8_t viewDrawing = 255;  // while 0 nothing is drawn into the view
    uint8_t clipFlag = 1;
    int16_t currentTool = -1;
    int16_t lifecycleState = 0;
    // Of the label preferences: the pasteboard around a label, in percent
    // of its width and height.
    int32_t pasteboardWidthPercent = 100;
    int32_t pasteboardHeightPercent = 100;
    // Of the label preferences: the scroll step, the rulers' units, the
    // guides' colour and whether guides and strips lie behind the frames.
    int32_t scrollingSpeed = 32;
    int32_t horizontalRulerUnitPref = 2;
    int32_t verticalRulerUnitPref = 2;
    ColorRef guideColor = MakeColorRef(33, 255, 255);
    int32_t guidesInBack = 1;
    // Of the label preferences: sizes, justification, line ends and tabs of text.
    TextPreferences textPreferences;
    ViewBlock viewBlock;

protected:
    // Seams for tests: the free bytes of a path's drive, and each step of
    // a save as it begins, counted from 1 (a non-zero result fails the
    // step unrun).
    virtual double DiskFreeBytes(const char* path) const;
    virtual int32_t BeginSaveStep(int32_t step);

private:
    int32_t SaveStep(const std::function<int32_t()>& work);
    // The new file is written and in its place: 0, or the failed step's code.
    int32_t WriteAndReplace(const std::string& targetText, FileHandle* written);

    // Runs the drawing clipped to what no opaque frame covers.
    template <typename Draw>
    void DrawUncovered(host::DrawContext& dc, Draw draw);

    const uint64_t serial_;
    std::array<std::unique_ptr<CDrawTool>, kToolSlots> tools_;
    CLabelsView* view_ = nullptr;
    CDrawTool* undoTool_ = nullptr;
    CLabelType labelType_;
    FrameAttributes frameAttributes_;
    TextAttributes textAttributes_;
    std::unique_ptr<CSwapFile> swapFile_;
    std::unique_ptr<CCurrPage> currPage_;
    std::unique_ptr<CPageTable> pageTable_;
    std::unique_ptr<CPasteboard> pasteboard_;
    std::unique_ptr<CColorTable> colorTable_;
    std::unique_ptr<CStyleTable> styleTable_;
    std::unique_ptr<CFrameTable> frameTable_;
    std::unique_ptr<CTextCaret> caret_;
    std::unique_ptr<CStoryTable> storyTable_;
    std::unique_ptr<CDocFontTable> fontTable_;
    std::unique_ptr<host::DrawContext> measuring_;
    std::unique_ptr<CPrintManager> printManager_;
    PathRecord documentPath_;
    FileHandle openFile_ = kInvalidFileHandle;
    bool openedReadOnly_ = false;
    LabelPrefs labelPrefs_;
    FindReplaceRecord findReplaceRecord_;
    QPointer<CDlgFindReplace> findReplaceDlg_;
    DocPrefRecord docPrefs_;
    int32_t saveStep_ = 0;
    std::vector<int32_t> enabledControls_;
    std::map<int32_t, std::shared_ptr<QMenu>> contextMenus_;
};
