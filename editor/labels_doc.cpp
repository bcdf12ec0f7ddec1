#include "editor/labels_doc.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/page_table.h"
#include "docmodel/pasteboard.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_file.h"
#include "editor/labels_app.h"
#include "editor/labels_autosave.h"
#include "editor/labels_view.h"
#include "editor/units.h"
#include "text/style_table.h"
#include "host/cp1252.h"
#include "host/data_folder.h"
#include "host/draw_context.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"

#include <QFile>
#include <cmath>

namespace {

constexpr int16_t kInsertPageKind = -2;
constexpr int kPaneLabelType = 34005;

// v x num / den as 32-bit integers that wrap, truncated toward zero.
int32_t Scale(int32_t value, int16_t num, int16_t den) {
    const auto product = int32_t(uint32_t(int32_t(num)) * uint32_t(value));
    return product / (den == 0 ? 1 : den);
}

}  // namespace

CLabelsDoc::CLabelsDoc()
    : swapFile_(std::make_unique<CSwapFile>()),
      currPage_(std::make_unique<CCurrPage>(this)),
      pageTable_(std::make_unique<CPageTable>(this)),
      pasteboard_(std::make_unique<CPasteboard>()),
      colorTable_(std::make_unique<CColorTable>(GroupCurrentPage)),
      styleTable_(std::make_unique<CStyleTable>()),
      frameTable_(std::make_unique<CFrameTable>(this, swapFile_.get())),
      storyTable_(std::make_unique<CStoryTable>(this, swapFile_.get())),
      fontTable_(std::make_unique<CDocFontTable>()),
      measuring_(std::make_unique<host::DrawContext>()) {
    labelType_.Clear();
    LabelPrefs prefs;
    ReadLabelPrefs(&prefs);
    SetLabelPrefs(prefs);
    SetDefaultPrintSettings(printSettings);
}

CLabelsDoc::~CLabelsDoc() {
    if (undoTool_)
        undoTool_->FreeUndo();
    undoTool_ = nullptr;
    StopAutosaveTimer(this);
    if (openFile_ != kInvalidFileHandle)
        FileClose(openFile_);
    WriteLabelPrefFlags(QuickAddressDefaults());
    storyTable_.reset();
    frameTable_.reset();
    fontTable_.reset();
    styleTable_.reset();
    colorTable_.reset();
    pasteboard_.reset();
    pageTable_.reset();
    currPage_.reset();
    swapFile_.reset();
    for (auto& tool : tools_)
        tool.reset();
}

bool CLabelsDoc::OnNewDocument() {
    if (!host::Document::OnNewDocument())
        return false;
    CLabelType type;
    type.Clear();
    if (CLabelsApp* app = TheApp())
        type = app->currentLabelType;
    return CreateNew(type);
}

bool CLabelsDoc::OnUpdateCommand(int id, host::CommandState& state) {
    if (id != kPaneLabelType)
        return host::Document::OnUpdateCommand(id, state);
    char name[256] = {};
    FormatLabelTypeName(labelType_, name, sizeof name);
    state.SetText(host::FromCp1252(name));
    return true;
}

int32_t CLabelsDoc::CreateSwapFile(const PathRecord& folder) { return swapFile_->Create(folder); }

bool CLabelsDoc::CreateNew(const CLabelType& labelType) {
    PathRecord folder;
    PathFromString(QFile::encodeName(host::DataFolder() + "/").constData(), &folder);
    if (CreateSwapFile(folder) != 0)
        return false;
    ApplyLabelType(labelType);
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

// ---- zoom conversions ----

int32_t CLabelsDoc::DocToScreen(int32_t value) const {
    const ZoomState& z = currPage_->Zoom();
    return Scale(value, z.numerator, z.denominator);
}

double CLabelsDoc::DocToScreenF(double value) const {
    const ZoomState& z = currPage_->Zoom();
    return value * z.numerator / (z.denominator == 0 ? 1 : z.denominator);
}

void CLabelsDoc::DocToScreenPoint(Point* p) const {
    p->x = DocToScreen(p->x);
    p->y = DocToScreen(p->y);
}

void CLabelsDoc::DocToScreenRect(Rect* r) const {
    r->left = DocToScreen(r->left);
    r->top = DocToScreen(r->top);
    r->right = DocToScreen(r->right);
    r->bottom = DocToScreen(r->bottom);
}

void CLabelsDoc::ScreenToDocPoint(Point* p) const {
    const ZoomState& z = currPage_->Zoom();
    p->x = Scale(p->x, z.denominator, z.numerator);
    p->y = Scale(p->y, z.denominator, z.numerator);
}

void CLabelsDoc::ScreenToDocRect(Rect* r) const {
    const ZoomState& z = currPage_->Zoom();
    r->left = Scale(r->left, z.denominator, z.numerator);
    r->top = Scale(r->top, z.denominator, z.numerator);
    r->right = Scale(r->right, z.denominator, z.numerator);
    r->bottom = Scale(r->bottom, z.denominator, z.numerator);
}

// ---- sheet geometry ----

void CLabelsDoc::ApplyLabelType(const CLabelType& type) {
    const UnitInfo* unit = FindUnitInfo(type.unit);
    const double f = unit ? double(unit->pointsPerUnit) / double(kUnitTable[0].pointsPerUnit) : 1.0;
    auto points = [f](double value) { return int16_t(std::trunc(f * value)); };
    viewBlock.labelHeight = points(type.height);
    viewBlock.labelWidth = points(type.width);
    viewBlock.leftMargin = points(type.leftMargin);
    viewBlock.topMargin = points(type.topMargin);
    viewBlock.verticalGap = points(type.verticalGap);
    viewBlock.horizontalGap = points(type.horizontalGap);
    viewBlock.firstPageNumber = 1;
    viewBlock.initialPageCount = 1;
    std::fill(std::begin(viewBlock.flags), std::end(viewBlock.flags), 0);
    viewBlock.words[0] = viewBlock.words[1] = 0;
    viewBlock.bytes[0] = viewBlock.bytes[1] = 0;
    viewBlock.horizontalRulerUnit = 0;
    viewBlock.across = int16_t(type.across);
    viewBlock.down = int16_t(type.down);
    FormatLabelTypeName(type, viewBlock.sheetName, sizeof viewBlock.sheetName);
    labelType_.CopyFrom(type);
}

void CLabelsDoc::LayoutSpread(bool) {
    const int32_t w = viewBlock.labelWidth;
    const int32_t h = viewBlock.labelHeight;
    viewBlock.extentWidth = int16_t(std::trunc(w + 2 * 0.01 * int32_t(pasteboardWidthPercent * w)));
    viewBlock.extentHeight = int16_t(std::trunc(h + 2 * 0.01 * int32_t(pasteboardHeightPercent * h)));
    viewBlock.pageLeft = (viewBlock.extentWidth - w) >> 1;
    viewBlock.pageTop = (viewBlock.extentHeight - h) >> 1;
    if (viewBlock.FacingPages())
        viewBlock.extentWidth = int16_t(viewBlock.extentWidth + w);
    viewBlock.pageRects[0] = Rect{viewBlock.pageLeft, viewBlock.pageTop, viewBlock.pageLeft + w, viewBlock.pageTop + h};
    viewBlock.pageRects[1] = viewBlock.pageRects[0];
    MoveRect(&viewBlock.pageRects[1], w, 0);
    currPage_->UpdatePageRects();
}

void CLabelsDoc::GetExtentRect(Rect* out) const { *out = Rect{0, 0, viewBlock.extentWidth, viewBlock.extentHeight}; }

bool CLabelsDoc::IsLeftPageShown() const { return currPage_->PageIdAt(0) != -1; }

int16_t CLabelsDoc::GetSpreadSlot(int16_t n) const {
    int16_t count = 0;
    for (int16_t slot = 0; slot < 2; ++slot)
        if (currPage_->PageIdAt(slot) != -1 && ++count == n)
            return slot;
    return -1;
}

int16_t CLabelsDoc::GetBoundPG(Rect* out, int16_t slot) const {
    if (slot < 0 || slot > 1) {
        ShowInfoAlert("GetBoundPG Error -1", 0);
        *out = Rect{};
        return 1;
    }
    *out = viewBlock.pageRects[slot];
    return 0;
}

int16_t CLabelsDoc::PointToPage(const Point& viewPoint, Point* out) const {
    Point p = viewPoint;
    if (view_)
        view_->PointToLogical(&p);
    ScreenToDocPoint(&p);
    *out = p;
    if (!IsLeftPageShown())
        return 0;
    const Rect& page = viewBlock.pageRects[0];
    if (p.x < page.left || p.x >= page.right || p.y < page.top || p.y >= page.bottom)
        return 0;
    *out = Point{p.x - page.left, p.y - page.top};
    return 1;
}

// ---- frames and pages ----

bool CLabelsDoc::CanAddFrame() { return currPage_->CanAddFrame(); }

CFrame* CLabelsDoc::CreateFrame(int16_t kind) {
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
    if (page > last)
        page = last;
    if (page < first)
        page = first;
    if (currPage_->SetSpread(page, kNoPageNumber))
        currPage_->EnterSpread(withPasteboard);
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
    currPage_->LeaveSpread();
    return 0;
}

int16_t CLabelsDoc::GoToPage(int16_t page) {
    host::Ui().setWaitCursor(true);
    SetUndoTool(nullptr);
    CommitToolEdits();
    SetCurrentPage(page, true);
    UpdateScrollExtent();
    host::Ui().setWaitCursor(false);
    return 0;
}

void CLabelsDoc::CreateInitialPages() {
    pageTable_->InsertPages(-1, viewBlock.initialPageCount, kInsertPageKind, 0);
}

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

void CLabelsDoc::UpdateScrollExtent() {
    if (view_)
        view_->SetScrollExtent(DocToScreen(viewBlock.extentWidth) + 1, DocToScreen(viewBlock.extentHeight) + 1);
    currPage_->SetRedrawState(kRedrawDrawn);
    if (view_)
        view_->InvalidateAll();
}

// ---- tools ----

CDrawTool* CLabelsDoc::Tool(int32_t index) const {
    return index >= 0 && index < kToolSlots ? tools_[size_t(index)].get() : nullptr;
}

void CLabelsDoc::InstallTool(int32_t index, std::unique_ptr<CDrawTool> tool) {
    if (index < 0 || index >= kToolSlots)
        return;
    if (tools_[size_t(index)].get() == undoTool_)
        undoTool_ = nullptr;
    tools_[size_t(index)] = std::move(tool);
}

int16_t CLabelsDoc::SelectTool(int16_t index, int32_t argument) {
    CDrawTool* tool = Tool(index);
    if (!tool || index == currentTool)
        return 0;
    CDrawTool* previous = Tool(currentTool);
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

// ---- drawing ----

void CLabelsDoc::DrawView(host::DrawContext& dc) {
    if (!viewDrawing)
        return;
    DrawSheetBackground(dc);
    DrawSpreadFrames(dc);
}

void CLabelsDoc::DrawSheetBackground(host::DrawContext& dc) {
    const std::optional<host::Region> saved = dc.clipRegion();
    Rect client;
    if (view_)
        view_->GetLogicalClientRect(&client);
    else
        GetExtentRect(&client);
    // Only what is being drawn needs its covered parts taken out.
    Rect area;
    host::Region uncovered;
    if (IntersectRects(client, dc.clipBox(), &area))
        uncovered = host::Region::fromRect(area);
    currPage_->GetUncoveredRegion(&uncovered);
    const Point vp = dc.viewportOrigin();
    const Point wo = dc.windowOrigin();
    uncovered.offset(vp.x - wo.x, vp.y - wo.y);
    dc.selectClipRegion(&uncovered);
    dc.fillRect(client, host::Brush::solid(0xFFFFFF));
    Rect extent;
    GetExtentRect(&extent);
    DocToScreenRect(&extent);
    dc.frameRect(extent, host::Brush::solid(0));
    if (IsLeftPageShown()) {
        CPenSaver pen(dc);
        CBrushSaver brush(dc);
        pen.Set(0, 2, kPenSetColor | kPenSetWidth, int32_t(host::PenStyle::Solid));
        Rect page;
        GetBoundPG(&page, GetSpreadSlot(1));
        DocToScreenRect(&page);
        const UnitInfo* unit = FindUnitInfo(labelType_.unit);
        const double radius = (unit ? unit->pointsPerUnit : 1.0f) * labelType_.cornerRadius;
        if (radius != 0) {
            const auto d = int32_t(std::trunc(radius)) * 2;
            Point corner{d, d};
            DocToScreenPoint(&corner);
            brush.Set(0xFFFFFF, 0xFFFFFF, 0, kBrushSetText | kBrushSetBack);
            dc.roundRect(page.left, page.top, page.right, page.bottom, corner.x, corner.y);
        } else {
            dc.frameRect(page, host::Brush::solid(0));
            dc.moveTo(page.left + 1, page.bottom);
            dc.lineTo(page.right, page.bottom);
            dc.moveTo(page.right, page.top + 1);
            dc.lineTo(page.right, page.bottom);
        }
    }
    dc.selectClipRegion(saved ? &*saved : nullptr);
}

void CLabelsDoc::DrawSpreadFrames(host::DrawContext& dc) {
    CBrushSaver brush(dc);
    CRop2Saver rop(dc);
    brush.Set(0, 0xFFFFFF, 0, kBrushSetText);
    rop.Set(int32_t(host::MixMode::CopyPen));
    currPage_->DrawFrames(dc, true);
}
