/*
 * Supplies the common behaviour of the drawing tools: it makes a frame from a mouse drag, keeps
 * the attributes given to new frames and holds one undo step. Most setters change only those
 * defaults and then publish the whole attribute set to the document. The undo step consists of a
 * handle with frame ids, the frames pinned for it and the document's note of which tool owns it;
 * SaveUndo sets these up together and FreeUndo releases the tool's share. Creation must save its
 * step before it switches tools, because Activate of the next tool decides from that step whether
 * to keep it.
 */
#include "editor/draw_tool.h"

#include "dbengine/field_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "editor/tracker.h"
#include "host/input.h"
#include "platform/alerts.h"
#include "platform/input_state.h"
#include "platform/little_endian.h"
#include "platform/rect_utils.h"
#include "platform/state_savers.h"
#include "platform/strings.h"

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int32_t kSelectionTool = 0;
constexpr int32_t kTextTool = 1;
// The insert-field list of the text toolbar.
constexpr int32_t kFieldListKind = 3;

}  // namespace

// The geometry starts at its defaults except for the style, which GetFrameAttributes reports as
// the line style.
CDrawTool::CDrawTool(CLabelsDoc* document) : document_(document) {
    defaults_.geometry = FrameGeometry{};
    defaults_.geometry.style = 1;
}

// Frees the handle only. FreeUndo would also go through the document's frame table, which this
// does not need.
CDrawTool::~CDrawTool() { MemHandleFree(&undoSnapshot_); }

int16_t CDrawTool::GetToolId() const { return -1; }

// The value goes both to the document's CreateFrame and to the tracker's feedback shape, so the
// outline dragged and the frame made are of the same kind.
int16_t CDrawTool::GetFrameKind() const { return 0; }

void CDrawTool::Activate(CDrawTool* previous, int32_t) {
    PublishFrameAttributes();
    PublishTextAttributes();
    // Drops the id kept by Deactivate; code that wants to return to that frame must read it before
    // this line.
    rememberedFrameId_ = 0;
    // A tool that hands over the frame it just made or filled keeps that
    // step, so the next tool can still undo it.
    const bool handedOver =
        previous && document_->UndoTool() == previous &&
        (previous->UndoKind() == kUndoNewFrame || previous->UndoKind() == kUndoImportPicture);
    if (!handedOver)
        document_->SetUndoTool(nullptr);
}

void CDrawTool::Deactivate() {
    // The id is kept instead of the pointer, which may not stay valid while the tool is inactive.
    // A second call in a row finds no frame and overwrites the id with 0.
    rememberedFrameId_ = frame_ ? frame_->ident.frameId : 0;
    frame_ = nullptr;
}

void CDrawTool::CommitEdit() { Deactivate(); }

void CDrawTool::ResumeEditing() {}

bool CDrawTool::OnKey(const ToolKeyEvent&) { return false; }

// Returns false when there is no tracker or no frame could be made, for instance after a drag that
// was too small. In those cases no undo step is saved and the tool stays selected.
bool CDrawTool::OnMouseDown(const ToolMouseEvent& event) {
    std::unique_ptr<CTracker> tracker = CreateTracker(kUndoNewFrame);
    if (!tracker)
        return false;
    tracker->Track(Point{event.x, event.y});
    if (!CreateFrame(tracker->ResultRect()))
        return false;
    RedrawNewFrame();
    tracker->SetFrame(frame_);
    // Must come before FinishCreation: the tool selected there keeps the step only if this tool
    // already owns it as a new-frame step.
    SaveUndo(tracker->Kind());
    // The tracker refers to this tool and its frame, so it is destroyed before the tool may
    // change.
    tracker.reset();
    FinishCreation();
    return true;
}

bool CDrawTool::OnContextMenu(int32_t, int32_t) { return false; }

bool CDrawTool::CanEdit(int32_t) { return false; }

bool CDrawTool::DoEdit(int32_t) { return false; }

CFrame* CDrawTool::CreateFrame(const Rect& screenRect) {
    // Cleared first, so a failure below leaves the tool without a frame instead of with the
    // previous one.
    frame_ = nullptr;
    if (!CanCreateAt(screenRect))
        return nullptr;
    frame_ = document_->CreateFrame(GetFrameKind());
    if (!frame_)
        return nullptr;
    // The defaults carry a geometry of their own, so the bounds from the drag are set after them
    // and have the last word.
    ApplyDefaults();
    // RectToDoc converts in place, so it works on a copy of the caller's screen rectangle.
    Rect r = screenRect;
    frame_->RectToDoc(&r);
    frame_->SetBounds(r);
    frame_->BeginChange(ChangeStep::kEnd, RegionState::kStale);
    return frame_;
}

bool CDrawTool::CanCreateAt(const Rect& screenRect) {
    // The limit of 4 applies to the screen rectangle, before its conversion to document units, so
    // it does not depend on the zoom.
    return !IsRectSmallerThan(screenRect, 4, 4) && document_->CanAddFrame();
}

void CDrawTool::ApplyDefaults() {
    if (frame_)
        frame_->SetAttributes(defaults_);
}

void CDrawTool::RedrawNewFrame() {
    if (!frame_)
        return;
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks);
}

bool CDrawTool::DeleteFrame(CFrame* frame) { return document_->DeleteFrame(frame); }

// The kind is only carried along here; OnMouseDown takes it back from the tracker as the kind of
// the undo step.
std::unique_ptr<CTracker> CDrawTool::CreateTracker(int16_t kind) {
    auto tracker = std::make_unique<CTracker>(this, kind, true);
    tracker->SetFeedbackShape(GetFrameKind());
    return tracker;
}

// Affects frames made later, not the current one. Line, fill and background indices are cut to 8
// bits, so 256 would become 0, while the content colour keeps 16. An unknown target changes
// nothing but still publishes.
void CDrawTool::SetColor(int32_t index, int32_t target) {
    switch (target) {
    case kTargetLine: defaults_.lineColor = uint8_t(index); break;
    case kTargetFill: defaults_.fillColor = uint8_t(index); break;
    case kTargetBackground: defaults_.backColor = uint8_t(index); break;
    case kTargetContent: defaults_.contentColor = int16_t(index); break;
    default: break;
    }
    PublishFrameAttributes();
}

// There is no shade for the background, so that target falls to the default case and leaves the
// values alone.
void CDrawTool::SetShade(int32_t percent, int32_t target) {
    switch (target) {
    case kTargetLine: defaults_.lineShade = uint8_t(percent); break;
    case kTargetFill: defaults_.fillShade = uint8_t(percent); break;
    case kTargetContent: defaults_.contentShade = int16_t(percent); break;
    default: break;
    }
    PublishFrameAttributes();
}

void CDrawTool::SetPattern(int32_t pattern, int32_t target) {
    switch (target) {
    case kTargetLine: defaults_.linePattern = uint8_t(pattern); break;
    case kTargetFill: defaults_.fillPattern = uint8_t(pattern); break;
    case kTargetContent: defaults_.contentPattern = uint8_t(pattern); break;
    default: break;
    }
    PublishFrameAttributes();
}

void CDrawTool::SetLineStyle(int32_t style) {
    defaults_.geometry.style = int16_t(style);
    PublishFrameAttributes();
}

void CDrawTool::SetLineWidth(int32_t width) {
    defaults_.geometry.penWidth = int16_t(width);
    PublishFrameAttributes();
}

// Unlike the setters above, this changes the current frame and not the defaults; without a frame
// it does nothing.
void CDrawTool::SetGeometryValue(int32_t which, int32_t value, bool, bool redraw) {
    if (!frame_)
        return;
    if (which == 0 || which == 1) {
        // Position is applied as a move: for x at 100 and a value of 120 the offset is 20, 0.
        // GetOffsetInto receives it by address with the document rectangle, so the offset used may
        // differ from the one asked for.
        Point move{which == 0 ? value - frame_->attr.geometry.x : 0,
                   which == 1 ? value - frame_->attr.geometry.y : 0};
        Rect area;
        GetDocumentRect(&area);
        frame_->GetOffsetInto(&move, area, 0, true);
        frame_->Offset(move, 0, true);
        frame_->Recalc(true);
    } else {
        frame_->SetGeometryValue(which, value);
    }
    // Saved after the change, since the step stores only the frame's id and Undo relies on
    // SwapWithPrevious for the earlier state.
    SaveUndo(kUndoChange);
    if (redraw) {
        frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame_->MarkContentChanged(true);
        RedrawPage(PageRedraw::kMarks);
    }
    PublishFrameAttributes();
}

void CDrawTool::SetParagraphStyle(int32_t) {
    PublishFrameAttributes();
    PublishTextAttributes();
}

void CDrawTool::SetFont(int32_t fontId) {
    defaults_.fontId = int16_t(fontId);
    PublishTextAttributes();
}

void CDrawTool::SetFontSize(int32_t size) {
    defaults_.fontSize = int16_t(size);
    PublishTextAttributes();
}

void CDrawTool::SetTextStyle(int32_t style, int32_t, int32_t) {
    defaults_.fontStyle = int16_t(style);
    PublishTextAttributes();
}

// No default is kept for this setting, so the argument is ignored. Publishing still sends the
// unchanged attributes, which replace whatever the document was showing. The other setters below
// with an unnamed argument work the same way.
void CDrawTool::SetAlignment(int32_t) { PublishTextAttributes(); }

void CDrawTool::SetTextStep(int32_t) { PublishTextAttributes(); }

void CDrawTool::SetParagraphValue(int32_t) { PublishTextAttributes(); }

void CDrawTool::SetLineSpacing(int32_t) { PublishTextAttributes(); }

void CDrawTool::SetDatabaseField(int32_t listIndex) {
    // The argument is a position in the list, not a field id, and has to be translated before it
    // is stored.
    defaults_.fieldId = int16_t(FieldFromComboIndex(listIndex, 0, kFieldListKind));
    PublishTextAttributes();
}

void CDrawTool::SetCaps(int32_t) { PublishTextAttributes(); }

void CDrawTool::SetVerticalPosition(int32_t) { PublishTextAttributes(); }

void CDrawTool::SetTextOption(int32_t) { PublishTextAttributes(); }

void CDrawTool::GetFrameAttributes(FrameAttributes* out) const {
    *out = FrameAttributes{};
    out->textColor = defaults_.contentColor;
    out->textShade = defaults_.contentShade;
    out->lineColor = defaults_.lineColor;
    out->lineShade = defaults_.lineShade;
    out->linePattern = defaults_.linePattern;
    out->lineStyle = defaults_.geometry.style;
    out->lineWidth = defaults_.geometry.penWidth;
    out->fillColor = defaults_.fillColor;
    out->fillShade = defaults_.fillShade;
    out->fillPattern = defaults_.fillPattern;
    out->background = defaults_.backColor;
    out->x = float(defaults_.geometry.x);
    out->y = float(defaults_.geometry.y);
    out->width = float(defaults_.geometry.width);
    out->height = float(defaults_.geometry.height);
    out->isLine = 0;
}

void CDrawTool::GetTextAttributes(TextAttributes* out) const {
    *out = TextAttributes{};
    out->fontId = defaults_.fontId;
    out->size = defaults_.fontSize;
    out->style = defaults_.fontStyle;
    // The alignment member takes one byte, so only the low byte of the unset value fits; a
    // comparison has to mask the constant in the same way.
    out->alignment = uint8_t(kUnsetValue & 0xFF);
    out->lineSpacing = 0;
    out->styleId = -1;
}

// Holding Ctrl keeps this tool selected, so several frames can be drawn in a row.
void CDrawTool::FinishCreation() {
    if (!IsKeyDown(host::vk::Control))
        document_->SelectTool(kSelectionTool, 1);
}

int16_t CDrawTool::GetCursor(const Point&) { return 0; }

// The buffer must hold 255 bytes. It is filled before the test, so it has a usable text even when
// the result is false. With a step, the name is the resource entry one above the kind: kind 2
// reads entry 3.
bool CDrawTool::GetUndoText(char* buffer) const {
    LoadResString(buffer, GroupFrameUndo, 1);
    if (!undoSnapshot_)
        return false;
    char name[255] = {};
    LoadResString(name, GroupFrameUndo, undoKind_ + 1);
    StrCopyBounded(buffer, undoRedo_ ? "Redo " : "Undo ", 255);
    StrAppendBounded(buffer, name, 255);
    return true;
}

void CDrawTool::Undo() {
    if (!undoSnapshot_)
        return;
    CCurrPage* page = document_->CurrPage();
    // Telling the document that no tool holds the step frees the snapshot,
    // so the ids are read first.
    std::vector<uint16_t> ids(MemHandleSize(undoSnapshot_) / 4);
    // Each id takes four bytes, so a handle of 12 bytes names three frames. The ids themselves fit
    // in 16 bits.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = uint16_t(GetLE32(static_cast<const uint8_t*>(undoSnapshot_->data) + i * 4));
    // A new frame is undone by deleting it, and the step is given up with it, so there is no redo
    // for this kind.
    if (undoKind_ == kUndoNewFrame) {
        // Old change marks are cleared first, so the invalidation below covers just the frames
        // about to go. It has to happen while they still exist.
        page->ResetChangeState();
        for (uint16_t id : ids)
            if (CFrame* frame = page->FindFrameById(id))
                frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
        page->InvalidateChanged(kCoverWhereItWas);
        // The snapshot is gone after this; only the copied ids may be used from here on.
        document_->SetUndoTool(nullptr);
        auto* pointer = dynamic_cast<CSelectTool*>(document_->Tool(document_->currentTool));
        // Handles are drawn by inversion, so drawing them again removes them. They must come off
        // before the selection changes; the matching call after the loop draws those of the frames
        // still selected.
        if (pointer)
            pointer->XorHandles(false);
        for (uint16_t id : ids) {
            CFrame* frame = page->FindFrameById(id);
            // The frame may have been deleted since the step was saved.
            if (!frame)
                continue;
            if (document_->currentTool == kTextTool) {
                frame->DrawHandles(document_->DrawingContext(), false);
                // The text tool lets go of the box before it goes.
                CDrawTool* text = document_->Tool(kTextTool);
                if (text && text->Frame() == frame)
                    text->CommitEdit();
            }
            // Cleared before the deletion, or the tool would keep a pointer to a frame that no
            // longer exists.
            if (frame_ == frame)
                frame_ = nullptr;
            // Only this frame leaves the selection; frames added since stay.
            if (pointer && pointer->IsSelected(frame))
                pointer->ToggleFrame(frame, true);
            DeleteFrame(frame);
        }
        if (pointer)
            pointer->XorHandles(false);
        RedrawPage(PageRedraw::kMarks);
        return;
    }
    for (uint16_t id : ids)
        if (CFrame* frame = page->FindFrameById(id))
            frame->SwapWithPrevious();
    RedrawPage(PageRedraw::kMarks);
    // The swap is its own inverse, so the same step serves undo and redo in turn. This flag only
    // selects the word in GetUndoText.
    undoRedo_ = undoRedo_ ? 0 : 1;
}

bool CDrawTool::SaveUndo(int16_t kind) {
    if (!frame_) {
        // Without a frame there is nothing to record, and the step held so far is dropped as well,
        // since it no longer describes the last action.
        document_->SetUndoTool(nullptr);
        return false;
    }
    // Releases the previous step's pins and handle. It also resets the kind, so the new kind is
    // set after it.
    FreeUndo();
    undoKind_ = kind;
    undoSnapshot_ = MemHandleNewClear(4);
    if (!undoSnapshot_)
        return false;
    PutLE32(static_cast<uint8_t*>(undoSnapshot_->data), frame_->ident.frameId);
    document_->SetUndoTool(this);
    KeepLoadedForUndo(frame_);
    return true;
}

// The step holds ids only, while SwapWithPrevious works on the frame object, so the frame must
// stay loaded until FreeUndo. The ids are remembered to know which pins to take back.
void CDrawTool::KeepLoadedForUndo(CFrame* frame) {
    document_->FrameTable()->SetPinned(frame, true);
    keptForUndo_.push_back(frame->ident.frameId);
}

void CDrawTool::FreeUndo() {
    CFrameTable* table = document_->FrameTable();
    // Looks up by id because a pinned frame may have been deleted meanwhile; such an id is
    // skipped.
    for (uint16_t id : keptForUndo_)
        if (CFrame* frame = table->GetLoadedFrame(id))
            table->SetPinned(frame, false);
    keptForUndo_.clear();
    MemHandleFree(&undoSnapshot_);
    undoKind_ = kUndoNone;
    undoRedo_ = 0;
    undoSpare_ = 0;
}

void CDrawTool::PublishFrameAttributes() {
    FrameAttributes attributes;
    GetFrameAttributes(&attributes);
    document_->ReceiveFrameAttributes(attributes);
}

void CDrawTool::PublishTextAttributes() {
    TextAttributes attributes;
    GetTextAttributes(&attributes);
    document_->ReceiveTextAttributes(attributes);
}

void CDrawTool::RedrawPage(PageRedraw how) { document_->CurrPage()->RedrawPage(how); }

void CDrawTool::ResetChangeState() { document_->CurrPage()->ResetChangeState(); }

void CDrawTool::GetDocumentRect(Rect* out) const { document_->GetExtentRect(out); }

// Without a view a press counts as a single click.
int32_t CDrawTool::GetClickCount() const { return document_->View() ? document_->View()->ClickCount() : 1; }

void CDrawTool::RefreshView() { document_->RefreshLabelView(); }

// Shows a frame as pressed by inverting its region and returns only when the left button is up.
// Without a frame, view or region it returns at once.
void CDrawTool::TrackPress(CFrame* frame) {
    CLabelsView* view = document_->View();
    if (!frame || !view)
        return;
    host::DrawContext& dc = document_->DrawingContext();
    std::optional<host::Region> region = frame->CreateRegion(dc, true);
    if (!region)
        return;
    // Inverting twice restores the pixels, so the same region must be used for both calls.
    auto invert = [&] {
        CRop2Saver rop(dc);
        rop.Set(int32_t(host::MixMode::Invert));
        dc.paintRegion(*region);
    };
    invert();
    // Shows the inverted state before the wait begins.
    view->repaint();
    {
        host::PollingScope polling;
        // Events are pumped during the wait so that the release of the button can be noticed.
        while (host::Input().isKeyDown(host::vk::LButton))
            host::PumpEvents();
    }
    invert();
    view->repaint();
}
