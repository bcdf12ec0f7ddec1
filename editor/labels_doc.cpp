/*
 * Builds a label document from its tables and tools, takes it down again, and moves it between
 * pages and tools. A new document gets its swap file first, then label type, pages and layout, and
 * last its first spread. The current page object holds the shown spread: a page change commits the
 * tools' edits, puts the spread back into the tables and only then loads another. At most one tool
 * holds the undo step, and it is told to free it when another takes over or the page changes.
 */
#include "editor/labels_doc.h"

#include "dialogs/find_replace_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "docmodel/pasteboard.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_file.h"
#include "editor/command_ids.h"
#include "editor/labels_app.h"
#include "editor/labels_autosave.h"
#include "editor/labels_view.h"
#include "editor/print_manager.h"
#include "editor/text_caret.h"
#include "editor/select_tool.h"
#include "editor/shape_tools.h"
#include "editor/text_tool.h"
#include "editor/view_tools.h"
#include "text/style_table.h"
#include "host/cp1252.h"
#include "host/data_folder.h"
#include "host/draw_context.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/file_error_once.h"

namespace {

constexpr int16_t kInsertPageKind = -2;

uint64_t NextDocumentSerial() {
    static uint64_t last = 0;
    return ++last;
}

}  // namespace

// Members are built in the order the class declares them, not the order of this list. swapFile_ is
// declared before frameTable_ and storyTable_, which take its raw pointer, and must stay there.
// Several members receive `this` while later ones are still null.
CLabelsDoc::CLabelsDoc()
    : serial_(NextDocumentSerial()),
      swapFile_(std::make_unique<CSwapFile>()),
      currPage_(std::make_unique<CCurrPage>(this)),
      pageTable_(std::make_unique<CPageTable>(this)),
      pasteboard_(std::make_unique<CPasteboard>()),
      colorTable_(std::make_unique<CColorTable>(GroupCurrentPage)),
      styleTable_(std::make_unique<CStyleTable>()),
      frameTable_(std::make_unique<CFrameTable>(this, swapFile_.get())),
      caret_(std::make_unique<CTextCaret>(this)),
      storyTable_(std::make_unique<CStoryTable>(this, swapFile_.get())),
      fontTable_(std::make_unique<CDocFontTable>()),
      measuring_(std::make_unique<host::DrawContext>()),
      printManager_(std::make_unique<CPrintManager>(this)) {
    labelType_.Clear();
    LabelPrefs prefs;
    ReadLabelPrefs(&prefs);
    SetLabelPrefs(prefs);
    // The text tool hooks itself into the story table's engine, so it comes last.
    tools_[size_t(kTextToolId)] = std::make_unique<CTextTool>(this);
    // There are 19 slots and fewer tools, so some slots stay null; that is why loops over tools_
    // test each pointer.
    tools_[0] = std::make_unique<CSelectTool>(this);
    tools_[2] = std::make_unique<CTextFrameTool>(this);
    tools_[3] = std::make_unique<CHandTool>(this);
    tools_[4] = std::make_unique<CRectTool>(this);
    tools_[5] = std::make_unique<CRoundRectTool>(this);
    tools_[6] = std::make_unique<CEllipseTool>(this);
    tools_[7] = std::make_unique<CLineTool>(this);
    tools_[8] = std::make_unique<CArcTool>(this);
    tools_[9] = std::make_unique<CRotateTool>(this);
    tools_[10] = std::make_unique<CZoomTool>(this);
    tools_[11] = std::make_unique<CPreviewTool>(this);
    tools_[12] = std::make_unique<CBarcodeTool>(this);
    tools_[13] = std::make_unique<CCounterTool>(this);
    tools_[14] = std::make_unique<CQuickAddressTool>(this);
    tools_[15] = std::make_unique<CPictureTool>(this);
    tools_[16] = std::make_unique<CFieldTool>(this);
}

CLabelsDoc::~CLabelsDoc() {
    // The undo step is freed first, while the tool holding it and all the tables still exist.
    if (undoTool_)
        undoTool_->FreeUndo();
    undoTool_ = nullptr;
    // The QPointer turns null if the dialog was already destroyed, and deleting null does nothing.
    delete findReplaceDlg_.data();
    // The autosave table holds a bare pointer to this document, so the timer has to go before the
    // document is taken apart.
    StopAutosaveTimer(this);
    printManager_.reset();
    if (openFile_ != kInvalidFileHandle)
        FileClose(openFile_);
    // Every document writes the flags: a folder that takes no file is told once.
    LabelPrefsFileAlert().Report(WriteLabelPrefFlags(QuickAddressDefaults()));
    caret_->Shutdown();
    caret_.reset();
    storyTable_.reset();
    frameTable_.reset();
    fontTable_.reset();
    styleTable_.reset();
    colorTable_.reset();
    pasteboard_.reset();
    pageTable_.reset();
    currPage_.reset();
    // The swap file outlives the frame and story tables, which were given its raw pointer.
    swapFile_.reset();
    // By now the accessors for the tables return null, so a tool's destructor cannot reach them
    // through the document.
    for (auto& tool : tools_)
        tool.reset();
}

bool CLabelsDoc::OnNewDocument() {
    if (!host::Document::OnNewDocument())
        return false;
    // Without an application object the cleared type is used, and the document is still created.
    CLabelType type;
    type.Clear();
    if (CLabelsApp* app = TheApp())
        type = app->currentLabelType;
    return CreateNew(type);
}

bool CLabelsDoc::OnUpdateCommand(int id, host::CommandState& state) {
    // The groups are asked in turn and the first to return true ends the search, so the order
    // decides who answers an id that two of them know.
    if (OnUpdateTextCommand(id, state) || OnUpdatePrintCommand(id, state) ||
        OnUpdateFrameCommand(id, state) || OnUpdateDialogCommand(id, state) ||
        OnUpdateRoutedCommand(id, state) || OnUpdateInfoCommand(id, state))
        return true;
    if (id == cmd::LabelSetup || id == cmd::PreviousPage || id == cmd::NextPage) {
        state.Enable(true);
        return true;
    }
    if (id != cmd::PaneLabelType)
        return host::Document::OnUpdateCommand(id, state);
    char name[256] = {};
    FormatLabelTypeName(labelType_, name, sizeof name);
    state.SetText(host::FromCp1252(name));
    return true;
}

int32_t CLabelsDoc::CreateSwapFile(const PathRecord& folder) { return swapFile_->Create(folder); }

bool CLabelsDoc::CreateNew(const CLabelType& labelType) {
    const PathRecord folder = PathOfText(host::DataFolder() + "/");
    // Made before anything else changes, so a failure returns with label type and pages untouched.
    if (CreateSwapFile(folder) != 0)
        return false;
    ApplyLabelType(labelType);
    // Pages must exist before ShowFirstSpread, which limits its page number by the page count.
    CreateInitialPages();
    LayoutSpread(false);
    UpdateNonPrintingMargins();
    ShowFirstSpread(viewBlock.firstPageNumber);
    lifecycleState = 1;
    return true;
}

host::DrawContext& CLabelsDoc::DrawingContext() { return view_ ? view_->DrawingContext() : *measuring_; }

bool CLabelsDoc::SetUndoTool(CDrawTool* tool) {
    if (undoTool_ && undoTool_ != tool)
        undoTool_->FreeUndo();
    undoTool_ = tool;
    return true;
}

// ---- frames and pages ----

bool CLabelsDoc::CanAddFrame() { return currPage_->CanAddFrame(); }

CFrame* CLabelsDoc::CreateFrame(int16_t kind) {
    // Asked before the table makes the frame, so a refusal leaves no frame in the table that is on
    // no page.
    if (!currPage_->CanAddFrame())
        return nullptr;
    CFrame* frame = frameTable_->CreateFrame(kind, true);
    if (!frame)
        return nullptr;
    if (kind == kFrameGroup)
        currPage_->AddGroupFrame(frame);
    else
        currPage_->AddFrame(frame);
    SetModifiedFlag();
    return frame;
}

bool CLabelsDoc::DeleteFrame(CFrame* frame) {
    if (!frame)
        return false;
    // No tool may keep pointing at it.
    for (const auto& tool : tools_)
        if (auto* pointer = dynamic_cast<CSelectTool*>(tool.get()))
            pointer->ForgetFrame(frame);
    // The type is read and the frame taken off the spread before the table deletes it. The branch
    // mirrors CreateFrame: groups are added and removed by their own calls.
    if (frame->GetType() == kFrameGroup)
        currPage_->RemoveGroupFrame(frame);
    else
        currPage_->RemoveFrame(frame);
    const bool result = frameTable_->DeleteFrame(frame);
    SetModifiedFlag();
    return result;
}

int16_t CLabelsDoc::GetCurrentPage() const { return currPage_->PageNumberAt(0); }

int16_t CLabelsDoc::GetPageCount() const { return int16_t(pageTable_->Count()); }

void CLabelsDoc::SetCurrentPage(int16_t page, bool withPasteboard) {
    const int16_t first = viewBlock.firstPageNumber;
    const auto last = int16_t(first + GetPageCount() - 1);
    // The number is clamped to the existing pages. With first page 3 and 4 pages, last is 3 + 4 -
    // 1 = 6, so 9 becomes 6 and 1 becomes 3. The lower bound is tested second, so with no pages at
    // all the result is still the first number.
    if (page > last)
        page = last;
    if (page < first)
        page = first;
    if (currPage_->SetSpread(page, kNoPageNumber))
        currPage_->EnterSpread(withPasteboard);
    // Matches CommitToolEdits, which leaves the tools alone while printing: edits that were not
    // committed are not resumed either.
    if (printing)
        return;
    for (auto& tool : tools_)
        if (tool)
            tool->ResumeEditing();
}

int16_t CLabelsDoc::CommitToolEdits() {
    if (!printing)
        for (auto& tool : tools_)
            if (tool)
                tool->CommitEdit();
    // Runs after the commits, so what the tools write into their frames is on the spread when it
    // goes back to the tables.
    currPage_->LeaveSpread();
    return 0;
}

int16_t CLabelsDoc::GoToPage(int16_t page) {
    host::Ui().setWaitCursor(true);
    // The undo step belongs to the page being left, so its holder frees it before the spread
    // changes.
    SetUndoTool(nullptr);
    CommitToolEdits();
    SetCurrentPage(page, true);
    UpdateScrollExtent();
    UpdatePageBar();
    host::Ui().setWaitCursor(false);
    return 0;
}

void CLabelsDoc::CreateInitialPages() {
    pageTable_->InsertPages(-1, viewBlock.initialPageCount, kInsertPageKind, 0);
}

// Same clamping as SetCurrentPage, but it loads the spread directly, without resuming tools.
void CLabelsDoc::ShowFirstSpread(int16_t page) {
    const int16_t first = viewBlock.firstPageNumber;
    const auto last = int16_t(first + GetPageCount() - 1);
    if (page > last)
        page = last;
    if (page < first)
        page = first;
    currPage_->SetSpread(page, kNoPageNumber);
    currPage_->Page2CurrPage();
    currPage_->ForgetPageNumbers();
}

void CLabelsDoc::RefreshLabelView() {
    currPage_->SetRedrawState(kRedrawDrawn);
    if (view_)
        view_->InvalidateAll();
    currPage_->ResetChangeState();
}

// ---- tools ----

CDrawTool* CLabelsDoc::Tool(int32_t index) const {
    // An index out of range gives null; currentTool starts at -1, so before the first selection
    // there is simply no tool.
    return index >= 0 && index < kToolSlots ? tools_[size_t(index)].get() : nullptr;
}

void CLabelsDoc::InstallTool(int32_t index, std::unique_ptr<CDrawTool> tool) {
    if (index < 0 || index >= kToolSlots)
        return;
    // The old tool is destroyed by the assignment below, so undoTool_ must not keep pointing at
    // it. FreeUndo is not called here.
    if (tools_[size_t(index)].get() == undoTool_)
        undoTool_ = nullptr;
    tools_[size_t(index)] = std::move(tool);
}

int16_t CLabelsDoc::SelectTool(int16_t index, int32_t argument) {
    CDrawTool* tool = Tool(index);
    if (!tool || index == currentTool)
        return 0;
    CDrawTool* previous = Tool(currentTool);
    // The old tool is deactivated while currentTool still names it; the new one is activated once
    // currentTool names it, and is told its predecessor, which may be null.
    if (previous)
        previous->Deactivate();
    currentTool = index;
    tool->Activate(previous, argument);
    return 0;
}

int32_t CLabelsDoc::DispatchKey(const ToolKeyEvent& event) {
    if (CDrawTool* tool = Tool(currentTool))
        tool->OnKey(event);
    return 0;
}
