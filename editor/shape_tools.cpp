/*
 * Sets up the tools that draw or place new frames: shapes, text boxes, barcodes, counters,
 * addresses, database fields and pictures. Constructors fill in defaults, CreateTracker picks how
 * the mouse sets the frame's extent, and ApplyDefaults passes the tool's settings on to frame_.
 * The barcode family shares one spec_ down its class chain, each level calling its base first and
 * then adding its own part. The picture tool asks for its file on activation, then either swaps
 * the picture of a single selected frame or keeps the file for frames drawn afterwards.
 */
#include "editor/shape_tools.h"

#include "docmodel/barcode_draw.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "dialogs/image_browser.h"
#include "editor/label_prefs.h"
#include "editor/labels_doc.h"
#include "editor/line_end_tracker.h"
#include "editor/select_tool.h"
#include "editor/tool_trackers.h"
#include "host/draw_context.h"
#include "host/input.h"
#include "platform/dib_handle.h"
#include "platform/dib_storage.h"
#include "platform/input_state.h"
#include "platform/little_endian.h"
#include "platform/strings.h"

#include <cstring>

namespace {

constexpr int16_t kSelectionTool = 0;
constexpr int16_t kTextTool = 1;
constexpr int32_t kBarcodeControl = 131;
constexpr int16_t kUpcA = 9;
constexpr int16_t kPostnet = 1;
constexpr int16_t kFieldImagePath = 18;
constexpr int16_t kFieldNotes = 25;
constexpr int16_t kFieldImage = 26;
// Layout of the picture undo snapshot: the frame id in bytes 0 to 3, the placement from byte 4,
// and the DIB stream from this offset on. SaveUndo and Undo must agree on it.
constexpr int32_t kPictureHeader = 4 + kPicturePlacementSize;

}  // namespace

// ---- the rectangle family ----

CRectTool::CRectTool(CLabelsDoc* document) : CDrawTool(document) {
    // Derived constructors run after this one and change just what differs: the line tool clears
    // the flags but keeps pen width 2, while text boxes and barcodes set the pen width to 0.
    defaults_.geometry.penWidth = 2;
    defaults_.geometry.flags = 0xFF;
}

CLineTool::CLineTool(CLabelsDoc* document) : CRectTool(document) { defaults_.geometry.flags = 0; }

std::unique_ptr<CTracker> CLineTool::CreateTracker(int16_t kind) {
    return std::make_unique<CLineTracker>(this, kind, true);
}

// ---- text boxes ----

CTextFrameTool::CTextFrameTool(CLabelsDoc* document) : CRectTool(document) {
    defaults_.geometry.penWidth = 0;
}

// Without a style table, style_ keeps the values it had. The attribute getters call this each
// time, so a change to style 0 shows without activating the tool again.
void CTextFrameTool::FetchStyle() const {
    if (document_->StyleTable())
        document_->StyleTable()->FindStyle(0, &style_);
}

void CTextFrameTool::Activate(CDrawTool* previous, int32_t flag) {
    FetchStyle();
    CDrawTool::Activate(previous, flag);
    frame_ = nullptr;
}

CFrame* CTextFrameTool::CreateFrame(const Rect& screenRect) {
    CFrame* frame = CDrawTool::CreateFrame(screenRect);
    if (!frame)
        return nullptr;
    CFrameTable* table = document_->FrameTable();
    // The new frame gets its story first, since the load, the reflow and the two selection calls
    // below work on that story and frame. Both selection calls set zeros, so editing starts at the
    // beginning of the empty text.
    const uint16_t story = table->NewStoryForFrame(frame, true);
    document_->StoryTable()->LoadEntry(story, 8);
    table->ReflowFrame(frame->ident.frameId);
    table->SetSelection(frame->ident.frameId, 0, 0, 0);
    table->SetSelection(frame->ident.frameId, 1, 0, 0);
    return frame;
}

void CTextFrameTool::GetFrameAttributes(FrameAttributes* out) const {
    FetchStyle();
    *out = FrameAttributes{};
    out->textColor = style_.charFormat.color;
    out->textShade = style_.charFormat.shade;
    out->lineColor = 0;
    out->lineShade = 0;
    out->linePattern = 1;
    out->lineStyle = 1;
    out->lineWidth = 0;
    out->fillColor = 0;
    out->fillShade = 0;
    out->fillPattern = 0;
    out->background = 0;
}

void CTextFrameTool::GetTextAttributes(TextAttributes* out) const {
    FetchStyle();
    *out = TextAttributes{};
    out->fontId = style_.charFormat.fontId;
    out->size = style_.charFormat.size;
    out->style = style_.charFormat.face;
    out->alignment = uint8_t(style_.paragraphFormat.alignment);
    out->lineSpacing = 0;
    out->value7 = style_.paragraphFormat.leading;
    out->value8 = style_.paragraphFormat.spaceBefore;
    out->styleId = style_.styleId;
}

void CTextFrameTool::FinishCreation() {
    // With Ctrl held the tool stays active, so several text boxes can be drawn in a row; otherwise
    // the text tool takes over for typing.
    if (!IsKeyDown(host::vk::Control))
        document_->SelectTool(kTextTool, 0);
}

// ---- placed objects ----

CBarcodeTool::CBarcodeTool(CLabelsDoc* document) : CRectTool(document) {
    defaults_.geometry.penWidth = 0;
    defaults_.fontId = 0;
    defaults_.fontSize = 12;
    defaults_.fontStyle = 0;
    const char* data = "0123456789123";
    // The data is length-prefixed: the 13 digits give data[0] = 13, and the characters follow from
    // data[1] without a terminating zero. The copy on the next line takes its length from data[0],
    // so that must be set first.
    spec_.data[0] = uint8_t(std::strlen(data));
    std::memcpy(spec_.data + 1, data, spec_.data[0]);
    spec_.barHeight = 72.0;
    spec_.narrowWidth = 14.0;
    spec_.spaceWidth = 14.0;
    spec_.charGap = 1.0;
    spec_.angle = 0.0;
    spec_.symbology = kUpcA;
    spec_.showText = 1;
    spec_.showSystemDigit = 1;
    spec_.showCheckDigit = 1;
    spec_.showStartStop = 1;
    spec_.addCheckChar = 1;
    spec_.bearerBars = 0;
    spec_.textSize = 12.0;
    spec_.barWidthAdjust = -2.0;
    host::DrawContext dc;
    // Reads the spec as filled in above, so this call has to stay last.
    CalcBarcodeBounds(dc, &spec_, &spec_.bounds, 1, 1);
}

void CBarcodeTool::Activate(CDrawTool* previous, int32_t flag) {
    CDrawTool::Activate(previous, flag);
    document_->EnableToolbarControl(kBarcodeControl, true);
}

void CBarcodeTool::Deactivate() {
    CDrawTool::Deactivate();
    document_->EnableToolbarControl(kBarcodeControl, false);
}

// The requested kind is ignored; a barcode is placed rather than dragged to size.
std::unique_ptr<CTracker> CBarcodeTool::CreateTracker(int16_t) {
    return std::make_unique<CPlaceTracker>(this);
}

void CBarcodeTool::ApplyDefaults() {
    CDrawTool::ApplyDefaults();
    if (!frame_)
        return;
    frame_->SetBarcodeSpec(spec_);
    frame_->Recalc(false);
}

void CCounterTool::ApplyDefaults() {
    CBarcodeTool::ApplyDefaults();
    // The base can return early without a frame, hence the second test of frame_.
    if (frame_)
        frame_->SetCounterSpec(counter_);
}

CQuickAddressTool::CQuickAddressTool(CLabelsDoc* document) : CBarcodeTool(document) {
    spec_.symbology = kPostnet;
}

void CQuickAddressTool::ApplyDefaults() {
    CBarcodeTool::ApplyDefaults();
    if (!frame_)
        return;
    // The shared Quick Address choice has the block's own layout.
    const LabelPrefFlags& flags = QuickAddressDefaults();
    uint8_t bytes[kAddressSpecSize] = {};
    // The flags are encoded to bytes and read back as an AddressSpec, so the byte layout is the
    // link between the two types. The buffer starts zeroed, so a byte the encoder leaves alone
    // reads as 0.
    EncodeLabelPrefFlags(flags, bytes);
    const AddressSpec spec = ReadAddressSpec(bytes);
    frame_->SetAddressSpec(spec);
    frame_->SetBarcodeFlag(spec.postnet != 0);
    frame_->Recalc(true);
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
}

CFieldTool::CFieldTool(CLabelsDoc* document) : CBarcodeTool(document) { spec_.symbology = kPostnet; }

// Decides both the tracker and the defaults, so the two stay matched. Fields 18, 25 and 26 are
// dragged out like plain frames and skip the barcode spec; any other field is placed like a
// barcode. These are also the ids with their own kind in GetFrameKind, so a new one belongs in
// both.
bool CFieldTool::DraggedToSize() const {
    return defaults_.fieldId == kFieldImagePath || defaults_.fieldId == kFieldNotes ||
           defaults_.fieldId == kFieldImage;
}

int16_t CFieldTool::GetFrameKind() const {
    switch (defaults_.fieldId) {
    case kFieldImagePath: return kFrameFieldPicture;
    case kFieldImage: return kFrameRecordPicture;
    case kFieldNotes: return kFrameNotes;
    default: return kFrameField;
    }
}

std::unique_ptr<CTracker> CFieldTool::CreateTracker(int16_t kind) {
    if (DraggedToSize())
        return CDrawTool::CreateTracker(kind);
    return CBarcodeTool::CreateTracker(kind);
}

void CFieldTool::ApplyDefaults() {
    if (DraggedToSize())
        CDrawTool::ApplyDefaults();
    else
        CBarcodeTool::ApplyDefaults();
}

// ---- pictures ----

CPictureTool::CPictureTool(CLabelsDoc* document) : CDrawTool(document) {}

int32_t CPictureTool::LoadChosenFile() {
    auto* picture = dynamic_cast<CPictureFrame*>(frame_);
    if (!picture)
        return kPictureFileMissing;
    return picture->LoadFile(file_, document_->GetLabelPrefs().pictureIntoDocument != 0);
}

void CPictureTool::Activate(CDrawTool* previous, int32_t flag) {
    CDrawTool::Activate(previous, flag);
    frame_ = nullptr;
    // The tool id is tested as well as the class because the rotate tool is also a CSelectTool but
    // has id 9, and its selection is not used here.
    if (previous && previous->GetToolId() == kSelectionTool)
        if (auto* pointer = dynamic_cast<CSelectTool*>(previous))
            if (pointer->SavedCount() == 1 && pointer->SelectedAt(0)->GetType() == kFramePicture)
                frame_ = pointer->SelectedAt(0);
    if (!BrowseImageFile(&file_)) {
        document_->SelectTool(kSelectionTool, 1);
        return;
    }
    chosen_ = 1;
    if (!frame_)
        return;
    // Must come before the bitmaps are freed, as the snapshot copies the displayed one.
    SaveUndo(kUndoImportPicture);
    auto* picture = static_cast<CPictureFrame*>(frame_);
    picture->FreeBitmaps(true);
    picture->FreeFileData(true);
    LoadChosenFile();
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame_->MarkContentChanged(true);
    document_->CurrPage()->SetRedrawState(kRedrawNeeded);
    RedrawPage(PageRedraw::kMarks);
    document_->SelectTool(kSelectionTool, 1);
}

CFrame* CPictureTool::CreateFrame(const Rect& screenRect) {
    CFrame* frame = CDrawTool::CreateFrame(screenRect);
    // LoadChosenFile works on frame_, not on the returned pointer, so it relies on the base call
    // having set frame_. The frame is kept even if loading fails.
    if (frame)
        LoadChosenFile();
    return frame;
}

bool CPictureTool::SaveUndo(int16_t kind) {
    if (kind != kUndoImportPicture)
        return CDrawTool::SaveUndo(kind);
    auto* picture = dynamic_cast<CPictureFrame*>(frame_);
    // These checks precede FreeUndo, so a refused save leaves the previously held step in place.
    if (!picture || picture->placement.type != kPictureRaster || IsBadDibHandle(picture->DisplayBitmap()))
        return false;
    FreeUndo();
    const int32_t dibSize = GetDibStreamSize(picture->DisplayBitmap());
    undoSnapshot_ = MemHandleNewClear(size_t(kPictureHeader + dibSize));
    if (!undoSnapshot_)
        return false;
    auto* data = static_cast<uint8_t*>(undoSnapshot_->data);
    PutLE32(data, picture->ident.frameId);
    WritePicturePlacement(picture->placement, data + 4);
    PutDibToBuffer(picture->DisplayBitmap(), data, kPictureHeader);
    undoKind_ = kind;
    document_->SetUndoTool(this);
    return true;
}

void CPictureTool::Undo() {
    if (undoKind_ != kUndoImportPicture) {
        CDrawTool::Undo();
        return;
    }
    if (!undoSnapshot_)
        return;
    const auto* data = static_cast<const uint8_t*>(undoSnapshot_->data);
    auto* picture =
        dynamic_cast<CPictureFrame*>(document_->CurrPage()->FindFrameById(uint16_t(GetLE32(data))));
    if (!picture)
        return;
    // The stored DIB and placement are both read out before the snapshot is resized and
    // overwritten. Until the resize has succeeded the frame is untouched, so the failure paths
    // just free the decoded bitmap.
    DibHandle old = NewDibHandle();
    if (!old || GetDibFromBuffer(old, data, kPictureHeader, int32_t(MemHandleSize(undoSnapshot_))) != 0) {
        FreeDibHandle(&old);
        return;
    }
    const PicturePlacement stored = ReadPicturePlacement(data + 4);
    // The snapshot takes the frame's current picture in exchange.
    const int32_t dibSize =
        IsBadDibHandle(picture->DisplayBitmap()) ? 4 : GetDibStreamSize(picture->DisplayBitmap());
    if (MemHandleResize(undoSnapshot_, kPictureHeader + dibSize) != 0) {
        FreeDibHandle(&old);
        return;
    }
    // The resize may move the block, so the pointer is fetched again. The frame id in the first 4
    // bytes is left as it was, for the next lookup.
    auto* out = static_cast<uint8_t*>(undoSnapshot_->data);
    WritePicturePlacement(picture->placement, out + 4);
    if (IsBadDibHandle(picture->DisplayBitmap()))
        PutLE32(out + kPictureHeader, 0);
    else
        PutDibToBuffer(picture->DisplayBitmap(), out, kPictureHeader);
    // The current picture is in the snapshot by now, so it can be released.
    picture->FreeBitmaps(true);
    picture->FreeFileData(true);
    picture->placement = stored;
    picture->SetBitmap(old, false);
    picture->BeginChange(ChangeStep::kStart, RegionState::kStale);
    picture->MarkContentChanged(true);
    document_->CurrPage()->SetRedrawState(kRedrawNeeded);
    RedrawPage(PageRedraw::kMarks);
    // The snapshot now holds the picture just replaced, so the next call swaps it back: the flag
    // goes 0, 1, 0 as undo and redo alternate.
    undoRedo_ = undoRedo_ ? 0 : 1;
}
