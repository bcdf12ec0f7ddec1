#include "docmodel/data_field_frame.h"

#include "dbengine/merge_readers.h"
#include "docmodel/frame_table.h"
#include "docmodel/merge_field_texts.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "platform/rect_utils.h"
#include "text/style_table.h"
#include "text/text_manager.h"

namespace {

constexpr int16_t kNotesField = 25;

}  // namespace

// ---- database field ----

CDBFieldFrame::CDBFieldFrame() {
    spec_.symbology = kBarcodePostnet;
    attr.alignment = 1;
    ident.barcodeFlag = 0;
}

int16_t CDBFieldFrame::GetType() const { return kFrameField; }

bool CDBFieldFrame::DrawsBars() const {
    return ident.barcodeFlag && (WantsData() || (document_ && document_->previewing));
}

void CDBFieldFrame::GetBarcodeData(unsigned char* out) {
    const bool wanted = WantsData();
    BarcodeDataFromText(DataFieldText(attr.fieldId, ident.barcodeFlag != 0, wanted, Printing(),
                                      wanted ? CurrentZipFormat() : std::nullopt),
                        out);
}

void CDBFieldFrame::RefreshData() {
    GetBarcodeData(spec_.data);
    spec_.changed = 1;
    Recalc(false);
}

void CDBFieldFrame::SetFieldId(int16_t id) {
    CBarcodeFrame::SetFieldId(id);
    RefreshData();
}

void CDBFieldFrame::SetShowData(bool flag) {
    CBarcodeFrame::SetShowData(flag);
    RefreshData();
}

void CDBFieldFrame::RenderContent(host::DrawContext& dc) {
    if (DrawsBars())
        DrawAsBarcode(dc);
    else
        CTextFrame::RenderContent(dc);
}

void CDBFieldFrame::RenderText(host::DrawContext& dc) {
    if (DrawsBars())
        DrawAsBarcode(dc);
    else
        DrawDataAsText(dc);
}

void CDBFieldFrame::GetContentRect(Rect* out) const {
    if (ident.barcodeFlag && WantsData())
        BarcodeBounds(out);
    else
        GetContentRectAt(0, out);
    ShrinkRect(out, attr.geometry.penWidth, attr.geometry.penWidth);
    if (attr.alignment != kAlignCenter && attr.alignment != kAlignRight)
        return;
    // Drawing keeps the frame's right edge (or centre) where the
    // placeholder's is, so a longer value grows to the left.
    PString placeholder;
    BarcodeDataFromText(DataFieldText(attr.fieldId, false, false, false, std::nullopt), placeholder);
    Rect named;
    TextExtentOf(RegionContext(), placeholder, &named);
    ShrinkRect(&named, attr.geometry.penWidth, attr.geometry.penWidth);
    const int32_t dx = named.right - out->right;
    out->left += dx;
    out->right += dx;
}

// ---- Notes ----

CDBNotesFrame::CDBNotesFrame() {
    ident.resizable = 1;
    ident.handleCount = 8;
    attr.fieldId = kNotesField;
}

int16_t CDBNotesFrame::GetType() const { return kFrameNotes; }

void CDBNotesFrame::GetBarcodeData(unsigned char* out) {
    BarcodeDataFromText(NotesBarcodeText(ident.barcodeFlag != 0, WantsData()), out);
}

void CDBNotesFrame::SetFieldId(int16_t) { CDBFieldFrame::SetFieldId(kNotesField); }

void CDBNotesFrame::DrawText(host::DrawContext& dc) {
    const bool data = WantsData() || (document_ && document_->previewing);
    if (ident.barcodeFlag && data)
        DrawAsBarcode(dc);
    else if (data)
        CTextFrame::DrawText(dc);
    else
        DrawDataAsText(dc);
}

void CDBNotesFrame::RenderText(host::DrawContext& dc) { DrawText(dc); }

void CDBNotesFrame::RebuildStory() {
    if (!document_)
        return;
    CStoryTable* stories = document_->StoryTable();
    CFrameTable* frames = document_->FrameTable();
    if (ident.storyId != 0 && stories->FindById(ident.storyId) >= 0)
        stories->DeleteEntry(ident.storyId);
    const uint16_t story = frames->NewStoryForFrame(this, true);
    if (story == 0 || !WantsData())
        return;
    MemHandle notes = MergeFieldValue(kNotesField);
    if (!notes)
        return;
    if (stories->LoadEntry(story, kEntryHeld) == 0) {
        // The new story's empty paragraph would stand as a blank first line.
        stories->TextManager()->DeleteAll();
        stories->TextManager()->ImportText(notes, true);
    }
    MemHandleFree(&notes);
    BeginChange(ChangeStep::kStart, RegionState::kStale);
    MarkContentChanged(true);
    frames->ReflowFrame(ident.frameId);
}

void CDBNotesFrame::RenderContent(host::DrawContext& dc) {
    if (DrawsBars()) {
        DrawAsBarcode(dc);
        return;
    }
    if (!ident.barcodeFlag)
        RebuildStory();
    CTextFrame::RenderContent(dc);
}

void CDBNotesFrame::GetContentRect(Rect* out) const {
    if (ident.barcodeFlag && WantsData()) {
        BarcodeBounds(out);
        ShrinkRect(out, attr.geometry.penWidth, attr.geometry.penWidth);
        return;
    }
    // A Notes frame keeps the size the user gave it.
    const FrameGeometry& g = attr.geometry;
    *out = Rect{g.x, g.y, g.x + g.width, g.y + g.height};
    if (out->right > out->left)
        --out->right;
    if (out->bottom > out->top)
        --out->bottom;
}
