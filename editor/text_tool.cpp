/*
 * Edits text in place inside a frame. BeginEditing makes a frame the edited one, gives its area
 * and story to the text engine and shows the caret or the highlight; EndEditing takes that back.
 * In between, keys, presses, setters, fields and edit commands act through the engine and then
 * redraw. The engine works on one story and frame at a time, so AttachEngineToFrame is called
 * again after steps that may load, relay or draw other text. A null frame_ means that nothing is
 * being edited. Text undo keeps a copy of the whole story and exchanges story ids.
 */
#include "editor/text_tool.h"

#include "editor/select_tool.h"

#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/merge_readers.h"
#include "docmodel/color_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "docmodel/text_frame.h"
#include "editor/clipboard_wnd.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "editor/text_tracker.h"
#include "host/input.h"
#include "host/ui_sink.h"
#include "platform/alerts.h"
#include "platform/input_state.h"
#include "platform/little_endian.h"
#include "platform/numbering.h"
#include "platform/state_savers.h"
#include "platform/strings.h"
#include "platform/text_routines.h"
#include "text/frame_text_parts.h"
#include "text/text_line.h"
#include "text/text_manager.h"

#include <algorithm>
#include <optional>
#include <cstring>

namespace {

constexpr int16_t kPointerToolId = 0;
// The text toolbar's style, alignment and spacing buttons.
constexpr int32_t kTextControl = 132;
constexpr int16_t kFrameTextToolId = 2;
constexpr int32_t kTargetText = 3;
constexpr int32_t kBeepInsideField = 11;
constexpr int32_t kMessageCantUndo = 2;
constexpr int16_t kCursorArrow = 0;
constexpr int16_t kCursorHandle = 5;
constexpr int16_t kCursorText = 7;

// The undo record of a text change.
struct TextUndoRecord {
    // The story the frames show now. Undo exchanges it with the spare one, so the same record
    // serves for redo.
    uint16_t storyInUse = 0;
    uint16_t spareStory = 0;
    // Paragraph and offset are the edit position that belongs to the spare story, put back when
    // that story comes into use.
    int32_t paragraph = 0;
    uint16_t offset = 0;
};

// Fills 12 bytes: the story ids at 0 and 2, the paragraph at 4, the offset at 8 and two zero bytes
// at 10. ReadUndoRecord relies on the same places.
void WriteUndoRecord(const TextUndoRecord& r, uint8_t* out) {
    PutLE16(out, r.storyInUse);
    PutLE16(out + 2, r.spareStory);
    PutLE32(out + 4, uint32_t(r.paragraph));
    PutLE16(out + 8, r.offset);
    PutLE16(out + 10, 0);
}

TextUndoRecord ReadUndoRecord(const uint8_t* in) {
    TextUndoRecord r;
    r.storyInUse = GetLE16(in);
    r.spareStory = GetLE16(in + 2);
    r.paragraph = int32_t(GetLE32(in + 4));
    r.offset = GetLE16(in + 8);
    return r;
}

constexpr ColorRef kWhiteRgb = 0xFFFFFF;
// The fill colour or background index that leaves an edited box unfilled.
constexpr uint8_t kUnfilledColor = 1;
constexpr uint8_t kBackgroundPattern = 2;

// Only the colour that the pattern makes visible counts: with pattern 2 and back colour 1 the
// frame is unfilled, whatever its fill colour is.
bool IsOpaqueFill(const CFrame& frame) {
    const FrameAttributeBlock& a = frame.attr;
    return a.fillPattern == kBackgroundPattern ? a.backColor != kUnfilledColor
                                               : a.fillColor != kUnfilledColor;
}

// Zero also stands for a null frame and for a frame without a line table, so ShowCaret needs no
// tests of its own for these.
int32_t LineCountOf(CFrame* frame) {
    CTextLineTable* lines = frame ? LineTableOf(frame) : nullptr;
    return lines ? lines->LineCount() : 0;
}

}  // namespace

CTextTool::CTextTool(CLabelsDoc* document) : CDrawTool(document) {
    settings_.styleId = 0;
    settings_.charFormat = CharFormat{};
    settings_.charFormat.size = 12;
    // Text starts in the document's black.
    settings_.charFormat.color = kColorBlack;
    settings_.charFormat.shade = 100;
    settings_.paragraphFormat = ParagraphFormat{};
    settings_.paragraphFormat.alignment = 0;
    // The engine is reached through the document's story table, so that table must exist before
    // this tool is constructed.
    Engine()->SetEditingHooks(this);
}

CTextTool::~CTextTool() {
    // The document takes its tables down before its tools, once its undo
    // holder has freed the step.
    CStoryTable* stories = document_->StoryTable();
    // Without the story table the spare story of a text step cannot be deleted, and Engine() would
    // go through a null pointer, so only the base class's part is run.
    if (!stories) {
        CDrawTool::FreeUndo();
        return;
    }
    FreeUndo();
    // The hooks are cleared only while they are still this tool's; a tool that has registered
    // itself since keeps its own.
    if (stories->TextManager()->EditingHooks() == this)
        stories->TextManager()->SetEditingHooks(nullptr);
}

CTextCaret& CTextTool::Caret() const { return document_->TextCaret(); }

CTextManager* CTextTool::Engine() const { return document_->StoryTable()->TextManager(); }

bool CTextTool::HasHighlight() const { return frame_ && document_->FrameTable()->IsHighlightShown(frame_); }

// ---- the engine and the frame ----

void CTextTool::AttachEngineToFrame() {
    if (!frame_)
        return;
    CTextManager* engine = Engine();
    Rect area;
    if (auto* box = dynamic_cast<CTextFrame*>(frame_)) {
        box->LoadWrapOutline();
        box->GetTextRect(&area);
    } else {
        engine->LoadWrapOutlineOf(*frame_);
        GetFrameTextRect(*frame_, &area);
    }
    engine->SetFrameRect(area);
    // Read before the story is loaded and the frame is set, and put back after both, so that
    // attaching again does not lose the place of the caret.
    const TextPosition lastEdit = engine->LastEditPosition();
    document_->StoryTable()->LoadEntry(frame_->ident.storyId, kEntryHeld);
    engine->SetFrame(frame_);
    engine->SetLastEditPosition(lastEdit);
    // The last paragraph is tried only when the first call returns nonzero, and the offset is left
    // alone only when both calls do. Otherwise the caret goes to the saved offset within the
    // limits the engine sets, a negative offset counting as 0.
    if (engine->GoToParagraph(lastEdit.paragraph) && engine->GoToParagraph(engine->Count() - 1))
        return;
    engine->ClampCaretOffset(uint16_t(std::max(0, lastEdit.offset)), 1);
}

// Puts the edit position at the start of the text this frame shows. A frame with another before it
// in its chain starts one further on: a range that begins at offset 40 gives 41. With no frame the
// default position is set. The engine's caret follows at the next AttachEngineToFrame.
void CTextTool::ResetLastEditPosition() {
    TextPosition start;
    if (frame_) {
        TextPosition end;
        CFrameTable* table = document_->FrameTable();
        table->GetChainRange(frame_->ident.frameId, &start, &end);
        if (table->NextInChain(false, frame_->ident.frameId, 0) != 0)
            start.offset += 1;
    }
    Engine()->SetLastEditPosition(start);
}

void CTextTool::SetSettings(const StyleRecord& block) {
    settings_ = block;
    PublishFrameAttributes();
    PublishTextAttributes();
}

// Callers bracket a change with false before it and true after it; here neither has an effect.
void CTextTool::SelectionChanged(bool) {}

// ---- find, replace and spelling ----

void CTextTool::RemoveHighlight() {
    if (HasHighlight())
        Engine()->RemoveHighlight();
}

void CTextTool::HighlightSelection() {
    if (frame_)
        Engine()->HighlightSelection(frame_);
}

void CTextTool::ReportSelectionAttributes() {
    if (frame_)
        Engine()->ReportSelectionAttributes();
}

// Returns true only when the edit has moved to another frame. No frame found, one that is not
// shown, or the present one leaves everything as it was.
bool CTextTool::FollowChainToPosition(const TextPosition& position) {
    if (!frame_)
        return false;
    CFrameTable* table = document_->FrameTable();
    const uint16_t id = table->FindFramePosition(frame_->ident.frameId, position);
    CFrame* target = id != 0 ? table->GetShownFrame(id) : nullptr;
    if (!target || target == frame_)
        return false;
    EndEditing(false);
    BeginEditing(target, true);
    // BeginEditing may reset the edit position itself, so the wanted one is set after it, and a
    // second attach brings the caret there.
    Engine()->SetLastEditPosition(position);
    AttachEngineToFrame();
    return true;
}

// ---- editing a frame ----

void CTextTool::BeginEditing(CFrame* frame, bool flag) {
    if (!frame)
        return;
    frame_ = frame;
    // When the frame table names a different frame as the one showing the end of the text, that
    // frame is edited instead, from the start of its own text. frame_ can therefore differ from
    // the argument afterwards, and callers should go by frame_.
    CFrame* earlier = document_->FrameTable()->FrameShowingEnd(frame);
    if (earlier && earlier != frame) {
        EndEditing(flag);
        frame_ = earlier;
        ResetLastEditPosition();
    }
    host::DrawContext& dc = document_->DrawingContext();
    CBrushSaver brush(dc);
    SelectionChanged(false);
    AttachEngineToFrame();
    auto* box = dynamic_cast<CTextFrame*>(frame_);
    // Undone by RestoreRotation in EndEditing, so clearing frame_ without going through there
    // would leave the rotation suspended.
    if (box)
        box->SuspendRotation();
    frame_->SetSelected(true);
    dc.setBkColor(kWhiteRgb);
    const bool highlight = HasHighlight();
    // The edge is painted anew, with the box's inside when it shows its
    // text on white while edited; drawing its text paints its selection too.
    host::Region outline;
    frame_->GetRegion(dc, &outline);
    host::Region area = outline.frame(1, 1);
    const bool filled = box && IsOpaqueFill(*frame_);
    if (filled) {
        Rect inside;
        box->GetInnerRect(&inside);
        area.combine(area, host::Region::fromRect(inside), host::RegionCombine::Or);
    } else if (highlight) {
        // Only for frames that are not refilled: a filled box paints its selection along with its
        // text, and inverting it once more would take the highlight off again.
        Engine()->HighlightSelection(frame_);
        Engine()->ReportSelectionAttributes();
    }
    Engine()->DrawEdited(area, [&] {
        if (filled) {
            brush.Set(kWhiteRgb, kWhiteRgb, 0, kBrushSetText | kBrushSetBack);
            box->FillShape(dc, true);
            box->DrawText(dc);
            // The box has just drawn its text, so the engine is attached afresh before the edge
            // and the caret are dealt with.
            AttachEngineToFrame();
        }
        frame_->DrawEdge(dc, true, true, true);
    });
    // Over the box and its edge, as a redraw puts them, so that they come
    // off whole.
    frame_->DrawHandles(dc, false);
    if (!highlight)
        ShowCaret();
    PublishFrameAttributes();
    SelectionChanged(true);
}

// The argument is not used. Calling this with no frame being edited does nothing, so callers need
// not test first.
void CTextTool::EndEditing(bool) {
    if (!frame_)
        return;
    clickMode_ = 0;
    SelectionChanged(false);
    // The caret goes first, while the surface still holds the pixels it inverted; after the edge
    // is repainted, a second inversion could leave a mark.
    HideCaret();
    CTextManager* engine = Engine();
    // A selection of the whole story stays recorded, which lets ResumeEditing show it again when
    // the tool comes back to the story.
    if (HasHighlight() && !document_->StoryTable()->IsStorySelected())
        engine->RemoveHighlight();
    host::DrawContext& dc = document_->DrawingContext();
    frame_->DrawHandles(dc, false);
    frame_->SetSelected(false);
    frame_->DrawEdge(dc, false, false, true);
    document_->CurrPage()->InvalidateOverlapping(frame_, true);
    // If the engine has been given another frame in the meantime, that one is left attached.
    if (engine->Frame() == frame_)
        engine->SetFrame(nullptr);
    CFrame* left = frame_;
    frame_ = nullptr;
    if (auto* box = dynamic_cast<CTextFrame*>(left))
        box->RestoreRotation();
    PublishFrameAttributes();
}

// Ends the blink timer as well, so the next ShowCaret starts a new one.
void CTextTool::HideCaret() { Caret().Stop(true); }

// The caret and a highlight exclude each other, and a frame without lines has no place for a bar.
// Start merely makes the caret active; callers that want the bar at once call Update too.
void CTextTool::ShowCaret() {
    if (frame_ && LineCountOf(frame_) > 0 && !HasHighlight())
        Caret().Start(true);
}

// ---- activation ----

void CTextTool::Activate(CDrawTool* previous, int32_t flag) {
    // Both are reset first, so that a frame remembered from an earlier use of the tool cannot come
    // back through ResumeEditing. Which frame is edited now depends on the tool that was active
    // before.
    frame_ = nullptr;
    rememberedFrameId_ = 0;
    CFrame* target = nullptr;
    if (previous && previous->GetToolId() == kFrameTextToolId) {
        // The frame that tool was editing is taken over if it is still shown, and so are its text
        // settings when it is a CTextTool.
        target = document_->FrameTable()->GetShownFrame(previous->RememberedFrameId());
        if (auto* frameText = dynamic_cast<CTextTool*>(previous))
            settings_ = frameText->Settings();
    } else if (auto* pointer = dynamic_cast<CSelectTool*>(previous);
               pointer && pointer->GetToolId() == kPointerToolId) {
        // The pointer has taken its marks off; its list stays for us.
        if (pointer->SavedCount() == 1 && pointer->SelectedAt(0)->GetType() == kFrameText)
            target = pointer->SelectedAt(0);
    } else if (previous && previous->GetToolId() == kPointerToolId) {
        // Another tool with the pointer's id has no list to ask, so the page's selected frames are
        // counted instead.
        CCurrPage* page = document_->CurrPage();
        int32_t selected = 0;
        for (int32_t i = 0; i < page->FrameCount(); ++i)
            if (CFrame* shown = page->FrameAt(i); shown && shown->ident.selected) {
                ++selected;
                target = shown;
            }
        // The count is tested first because target is null when nothing is selected; with two or
        // more selected it would merely be the last one found.
        if (selected != 1 || target->GetType() != kFrameText)
            target = nullptr;
    }
    if (target) {
        BeginEditing(target, true);
        // The engine's edit position may still come from another text, so it is moved to the start
        // of this frame, and a second attach makes the engine use it.
        ResetLastEditPosition();
        AttachEngineToFrame();
    }
    document_->EnableToolbarControl(kTextControl, true);
    // Kept across the base class's call, so that the edit begun above survives whatever that call
    // does to frame_.
    CFrame* editing = frame_;
    CDrawTool::Activate(previous, flag);
    frame_ = editing;
}

void CTextTool::Deactivate() {
    HideCaret();
    if (frame_) {
        // EndEditing clears frame_, so the id is noted first. FreeUndo has to come before
        // EndEditing as well, because it attaches the engine to frame_ again after deleting the
        // spare story.
        rememberedFrameId_ = frame_->ident.frameId;
        SelectionChanged(false);
        FreeUndo();
        EndEditing(false);
    }
    document_->EnableToolbarControl(kTextControl, false);
}

void CTextTool::CommitEdit() {
    Deactivate();
    // With no id remembered, ResumeEditing has nothing to return to.
    rememberedFrameId_ = 0;
}

void CTextTool::ResumeEditing() {
    if (document_->currentTool != kTextToolId || rememberedFrameId_ == 0)
        return;
    CFrame* frame = document_->FrameTable()->FirstShownFrameOfStory(rememberedFrameId_);
    if (frame) {
        BeginEditing(frame, true);
        // The story is now shown from another frame, where the old edit position need not lie, so
        // editing starts at the beginning of that frame's text.
        if (frame->ident.frameId != rememberedFrameId_)
            ResetLastEditPosition();
        // The story was still marked as selected when editing ended; selecting it again gives each
        // frame its range and its highlight.
        if (document_->StoryTable()->IsStorySelected())
            SelectWholeStory(frame_, SelectStory::kYes, RelayoutStory::kNo);
    }
}

// ---- keys and presses ----

bool CTextTool::OnKey(const ToolKeyEvent& event) {
    if (!frame_)
        return false;
    // Arrow keys, Home and End change no text and so take no undo step, provided that both key
    // codes of the event agree. Any other key is treated as a change.
    const bool caretKey =
        event.key == event.navigationKey &&
        (event.key == host::vk::Left || event.key == host::vk::Right || event.key == host::vk::Up ||
         event.key == host::vk::Down || event.key == host::vk::Home || event.key == host::vk::End);
    // SaveUndo keeps a text snapshot it already has, so a run of typing is undone as one step.
    // Copying the story disturbs the engine, which is why it is attached after this and not
    // before.
    if (!caretKey)
        SaveUndo(kUndoText);
    AttachEngineToFrame();
    Engine()->HandleKey(event);
    CTextCaret& caret = Caret();
    // frame_ is tested again because handling the key may have ended or moved the edit. A caret
    // point of (0, 0) is taken as not yet computed.
    if (frame_ && caret.IsActive() && !(caret.CaretPoint() == Point{})) {
        frame_->SetRedrawState(kRedrawDrawn);
        const Point at = caret.CaretPoint();
        // The middle of the bar is what has to be visible: a caret at y 100 with height 12 asks
        // for y 94.
        if (document_->View() && document_->View()->MakePointVisible(at.x, at.y - caret.Height() / 2)) {
            SelectionChanged(true);
            AttachEngineToFrame();
        }
    }
    // Keys arrive one at a time here, so a postponed relayout runs at once.
    auto* box = dynamic_cast<CTextFrame*>(frame_);
    if (box && box->RefreshPending()) {
        document_->FrameTable()->ReflowFrame(box->ident.frameId);
        AttachEngineToFrame();
        Engine()->RepaintFrame(box, true);
        box->SetRefreshPending(false);
    }
    return true;
}

// The result is true after a press on a handle, or when a frame is entered with its own selection
// kept. An ordinary click in text also ends with false, so false does not mean that the press was
// ignored.
bool CTextTool::OnMouseDown(const ToolMouseEvent& event) {
    const Point point{event.x, event.y};
    CTextManager* engine = Engine();
    host::DrawContext& dc = document_->DrawingContext();
    if (frame_) {
        // Handles are tested before the page is asked for a frame, so a press on one resizes the
        // edited frame even where another frame lies under the point.
        if (const int32_t handle = frame_->HitHandle(point); handle != 0) {
            std::unique_ptr<CTracker> tracker = frame_->CreateTracker(this, handle);
            HideCaret();
            SelectionChanged(false);
            frame_->DrawHandles(dc, false);
            if (tracker)
                tracker->Track(point);
            if (tracker && tracker->Moved()) {
                // One undo step is held at a time, so the text step gives way to the resize.
                FreeUndo();
                CDrawTool::SaveUndo(kUndoResize);
                RedrawPage(PageRedraw::kMarks);
                AttachEngineToFrame();
                // After a resize the text at the edit position may have moved to another frame of
                // the chain. The engine is attached before this call, which needs the new area,
                // and after it, as the frame may have changed.
                engine->FollowChainToPosition();
                AttachEngineToFrame();
                if (document_->StoryTable()->IsStorySelected()) {
                    // Switched off and on again, so that each frame's stored range is taken from
                    // its lines as they are after the resize.
                    SelectWholeStory(frame_, SelectStory::kNo, RelayoutStory::kNo);
                    SelectWholeStory(frame_, SelectStory::kYes, RelayoutStory::kNo);
                }
            } else {
                // Nothing moved, so the handles taken off before tracking are put back by drawing
                // them a second time.
                frame_->DrawHandles(dc, false);
            }
            PublishFrameAttributes();
            SelectionChanged(true);
            ShowCaret();
            return true;
        }
    }
    // A press in the text ends the run of typing: what is typed next gets an undo step of its own.
    FreeUndo();
    CFrame* hit = document_->CurrPage()->FrameAtPoint(point, 0);
    if (!hit || hit->GetType() != kFrameText || !LineTableOf(hit)) {
        EndEditing(false);
        return false;
    }
    if (hit != frame_) {
        EndEditing(false);
        BeginEditing(hit, true);
        AttachEngineToFrame();
        engine->PlaceCaretAtPoint(point);
        // A frame entered with part of its text still highlighted keeps that selection, and this
        // press does no more than enter it. The next press in the same frame goes on below and
        // replaces it.
        if (HasHighlight() && !document_->StoryTable()->IsStorySelected())
            return true;
    }
    AttachEngineToFrame();
    // The cast result is used without a null test below, which relies on CreateTracker returning a
    // CTextSelectTracker.
    std::unique_ptr<CTracker> base = CreateTracker(4);
    auto* tracker = dynamic_cast<CTextSelectTracker*>(base.get());
    clickMode_ = 0;
    CFrameTable* table = document_->FrameTable();
    // The old highlight comes off while its range is still stored; the reset of the engine's
    // selection further down has to wait for that.
    if (document_->StoryTable()->IsStorySelected())
        SelectWholeStory(frame_, SelectStory::kNo, RelayoutStory::kNo);
    else if (HasHighlight())
        engine->RemoveHighlight();
    table->SetStoryHighlightShown(frame_, false);
    engine->SetPendingAttributes(false);
    engine->Selection() = TextSelection{};
    const int32_t count = GetClickCount();
    // A count of 0 is taken as 1 and a count of 6 as 4. One click places the caret or drags a
    // selection; 2 to 4 choose the unit that SelectUnitAtCaret picks.
    clickMode_ = int16_t(std::clamp(count, 1, 4));
    const uint16_t id = frame_->ident.frameId;
    if (clickMode_ == 1) {
        // Takes the bar off but keeps its timer; ticks have no effect until the caret is started
        // again.
        Caret().Stop(false);
        tracker->Track(point);
        TextSelection selection;
        if (tracker->Selected()) {
            // A drag may run backwards, so the ends are put in text order. Pressing at paragraph
            // 2, offset 10 and releasing at paragraph 1, offset 30 makes pressFirst false, and the
            // selection runs from 1/30 to 2/10.
            const bool pressFirst = tracker->PressParagraph() < tracker->CurrentParagraph() ||
                                    (tracker->PressParagraph() == tracker->CurrentParagraph() &&
                                     tracker->PressOffset() <= tracker->CurrentOffset());
            selection.startParagraph = pressFirst ? tracker->PressParagraph() : tracker->CurrentParagraph();
            selection.startOffset = pressFirst ? tracker->PressOffset() : tracker->CurrentOffset();
            selection.endParagraph = pressFirst ? tracker->CurrentParagraph() : tracker->PressParagraph();
            selection.endOffset = pressFirst ? tracker->CurrentOffset() : tracker->PressOffset();
            // The drag's feedback gives way to the highlight kept for the selection.
            host::Region feedback = tracker->PaintedRegion();
            // Painting the same region again in the inverting mode removes it. The highlight must
            // not be drawn before that, or the two would cancel where they overlap.
            if (!feedback.isEmpty()) {
                CRop2Saver rop(dc);
                CBrushSaver brush(dc);
                rop.Set(int32_t(host::MixMode::NotXorPen));
                brush.Set(0, 0, 0, kBrushSetText | kBrushSetBack);
                dc.paintRegion(feedback);
            }
            table->SetHighlightShown(frame_, true);
        } else {
            Caret().Start(false);
        }
        // The range is kept twice, by the frame table for this frame and by the engine, and both
        // are set here. After a plain click it is still the default one, which replaces the range
        // of the last drag.
        table->SetSelection(id, 0, selection.startOffset, uint16_t(selection.startParagraph));
        table->SetSelection(id, 1, selection.endOffset, uint16_t(selection.endParagraph));
        engine->Selection() = selection;
        engine->PlaceCaretAtPoint(point);
        Point caretPoint;
        engine->ComputeCaretPoint(&caretPoint, true);
        if (HasHighlight()) {
            engine->HighlightSelection(frame_);
            engine->ReportSelectionAttributes();
        } else {
            engine->LoadToolFromPosition(-1);
            ShowCaret();
            // Shows the bar now instead of at the next timer tick.
            Caret().Update(nullptr);
        }
    } else {
        Caret().Stop(false);
        Point caretPoint;
        engine->ComputeCaretPoint(&caretPoint, false);
        uint16_t from = 0, to = 0;
        engine->SelectUnitAtCaret(&from, &to, clickMode_);
        // Equal ends mean that there is nothing to select at the caret, so the press ends like a
        // single click, with a caret and no highlight.
        if (from == to) {
            table->SetStoryHighlightShown(frame_, false);
            engine->LoadToolFromPosition(to);
            ShowCaret();
            Caret().Update(nullptr);
        } else {
            const int32_t paragraph = engine->CurrentParagraph();
            // Both ends get the same paragraph, as a unit picked by repeated clicks lies within
            // the caret's paragraph.
            table->SetSelection(id, 0, from, uint16_t(paragraph));
            table->SetSelection(id, 1, to, uint16_t(paragraph));
            table->SetHighlightShown(frame_, true);
            engine->ReportSelectionAttributes();
            engine->HighlightSelection(frame_);
            engine->SetPendingAttributes(true);
        }
    }
    return false;
}

bool CTextTool::OnContextMenu(int32_t x, int32_t y) {
    ShowArrowCursor();
    document_->OpenContextMenu(536, false, x, y);
    return false;
}

std::unique_ptr<CTracker> CTextTool::CreateTracker(int16_t kind) {
    auto tracker = std::make_unique<CTextSelectTracker>(this, kind, true);
    tracker->SetFrame(frame_);
    return tracker;
}

int16_t CTextTool::GetCursor(const Point& point) {
    if (!frame_)
        return kCursorArrow;
    SelectionChanged(false);
    // Handles are tested first, as in OnMouseDown, so that the cursor announces what a press would
    // do.
    if (frame_->HitHandle(point) != 0)
        return kCursorHandle;
    return frame_->HitTest(point) ? kCursorText : kCursorArrow;
}

// ---- edit commands ----

bool CTextTool::CanEdit(int32_t command) {
    if (!frame_)
        return false;
    switch (command) {
    case kEditCut:
    case kEditCopy:
    case kEditClear: return HasHighlight();
    case kEditPaste: return TheClipboardWnd() && TheClipboardWnd()->CanPaste(kTextToolId);
    case kEditSelectAll: return true;
    default: return false;
    }
}

bool CTextTool::DoEdit(int32_t command) {
    if (!frame_)
        return false;
    // The cases below leave by break and not by return, so that the wait cursor is always taken
    // down at the end.
    host::Ui().setWaitCursor(true);
    bool done = true;
    switch (command) {
    case kEditCut:
    case kEditCopy:
        // Cut copies first and then falls through to the deletion; Copy stops after attaching the
        // engine again.
        if (TheClipboardWnd())
            TheClipboardWnd()->CopyText(document_);
        AttachEngineToFrame();
        if (command == kEditCopy)
            break;
        [[fallthrough]];
    case kEditClear: {
        // Dropping the old step first gives the deletion a step of its own instead of joining it
        // to the typing before. The SaveUndo in OnKey then finds this snapshot and keeps it.
        FreeUndo();
        SaveUndo(kUndoText);
        // The selection is deleted by a made-up Backspace, so that scrolling, the caret and a
        // postponed relayout are handled as for a typed key.
        ToolKeyEvent backspace;
        backspace.key = host::vk::Back;
        backspace.navigationKey = host::vk::Back;
        OnKey(backspace);
        break;
    }
    case kEditPaste:
        AttachEngineToFrame();
        FreeUndo();
        SaveUndo(kUndoText);
        if (TheClipboardWnd())
            TheClipboardWnd()->PasteText(document_);
        break;
    case kEditSelectAll: {
        // Works as a switch: with the whole story selected already, the command takes the
        // selection off. A partial highlight is removed first, so that it is not mixed with the
        // new one.
        const bool whole = document_->StoryTable()->IsStorySelected();
        if (HasHighlight() && !whole)
            Engine()->RemoveHighlight();
        SelectWholeStory(frame_, whole ? SelectStory::kNo : SelectStory::kYes, RelayoutStory::kYes);
        break;
    }
    default: done = false; break;
    }
    host::Ui().setWaitCursor(false);
    return done;
}

bool CTextTool::PasteClipboardText() {
    CClipboardWnd* clipboard = TheClipboardWnd();
    if (!frame_ || !clipboard)
        return false;
    HideCaret();
    AttachEngineToFrame();
    CTextManager* engine = Engine();
    if (HasHighlight())
        engine->RemoveHighlight();
    engine->PasteFromClipboardWnd(clipboard->TextTable());
    // The frame is marked as changed before the reflow, and the engine is attached again after it,
    // because the pasted text has given the frame new lines.
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame_->MarkContentChanged(true);
    document_->FrameTable()->ReflowFrame(frame_->ident.frameId);
    AttachEngineToFrame();
    ShowCaret();
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks);
    AttachEngineToFrame();
    // ShowCaret above has only made the caret active. The bar is drawn here, after the page has
    // been redrawn, at a point that comes from the finished layout.
    Caret().Update(nullptr);
    if (Caret().IsActive() && !(Caret().CaretPoint() == Point{}) && document_->View()) {
        const Point at = Caret().CaretPoint();
        if (document_->View()->MakePointVisible(at.x, at.y - Caret().Height() / 2)) {
            SelectionChanged(true);
            AttachEngineToFrame();
        }
        engine->ContinueInNextFrame(false);
    }
    return true;
}

int32_t CTextTool::SelectWholeStory(CFrame* frame, SelectStory select, RelayoutStory relayout) {
    if (!frame_)
        return 0;
    Caret().Stop(true);
    CFrameTable* table = document_->FrameTable();
    CTextManager* engine = Engine();
    CFrame* member0 = frame ? frame : frame_;
    uint16_t first = member0->ident.frameId;
    // Walks back to the head of the chain: in a chain 5, 8, 9 a start at 9 goes to 8 and then 5,
    // where the next id is 0 and the loop ends. The visits below can then simply go forward.
    for (uint16_t at = first; (at = table->NextInChain(false, at, 2)) != 0;)
        first = at;
    // Every frame of the chain on the spread in turn: a shown highlight is
    // inverted again to take it down, a new one to show it.
    auto eachMember = [&](auto&& visit) {
        for (uint16_t at = first; at != 0; at = table->NextInChain(true, at, 2)) {
            CFrame* member = table->GetLoadedFrame(at);
            if (CTextLineTable* lines = member ? LineTableOf(member) : nullptr)
                visit(member, *lines);
        }
    };
    // Has to come before the flags are cleared below, since IsHighlightShown tells which frames
    // are still inverted. With a relayout the page is redrawn anyway, so nothing is inverted here.
    if (select == SelectStory::kNo && relayout == RelayoutStory::kNo)
        eachMember([&](CFrame* member, CTextLineTable&) {
            if (table->IsHighlightShown(member))
                engine->HighlightSelection(member);
        });
    document_->StoryTable()->SetStorySelected(select == SelectStory::kYes);
    table->SetStoryHighlightShown(member0, select == SelectStory::kYes);
    if (select == SelectStory::kYes)
        eachMember([&](CFrame* member, CTextLineTable& lines) {
            TextLine firstLine, lastLine;
            // Lines are numbered from 1. A frame's range goes from the start of its first line to
            // the end of its last, and a frame without lines is given none.
            if (lines.GetLine(1, &firstLine) && lines.GetLine(lines.LineCount(), &lastLine)) {
                table->SetSelection(member->ident.frameId, 0, firstLine.start, uint16_t(firstLine.paragraph));
                table->SetSelection(member->ident.frameId, 1, lastLine.End(), uint16_t(lastLine.paragraph));
            }
            // When a relayout follows, the redraw shows the highlight from the flags set above;
            // inverting here as well would be of no use.
            if (relayout == RelayoutStory::kNo)
                engine->HighlightSelection(member);
        });
    if (relayout == RelayoutStory::kYes) {
        table->MarkStoryForRelayout(false, frame_->ident.storyId);
        RedrawPage(PageRedraw::kMarks);
    }
    AttachEngineToFrame();
    if (select == SelectStory::kNo)
        ShowCaret();
    return 0;
}

// ---- attribute setters ----

void CTextTool::SetColor(int32_t index, int32_t target) {
    // The setters from here to SetBaselineShift reach three places: the engine changes the text
    // being edited, settings_ keeps the value for the tool, and the base class is told. Without an
    // edited frame only the last two apply. Here settings_ takes the value for the text target
    // alone.
    if (frame_)
        Engine()->SetSelectionColor(int16_t(index), target);
    if (target == kTargetText) {
        settings_.charFormat.color = int16_t(index);
        document_->SetModifiedFlag(true);
    }
    CDrawTool::SetColor(index, target);
}

void CTextTool::SetShade(int32_t percent, int32_t target) {
    if (frame_)
        Engine()->SetSelectionShade(int16_t(percent), target);
    if (target == kTargetText) {
        settings_.charFormat.shade = int16_t(percent);
        document_->SetModifiedFlag(true);
    }
    CDrawTool::SetShade(percent, target);
}

void CTextTool::SetParagraphStyle(int32_t styleId) {
    if (frame_)
        Engine()->SetParagraphStyle(styleId);
    StyleRecord style;
    if (document_->StyleTable() && document_->StyleTable()->FindStyle(styleId, &style))
        settings_ = style;
    // Set after the record is copied, so the id holds even when the style is not found and the
    // other settings stay as they were.
    settings_.styleId = styleId;
    CDrawTool::SetParagraphStyle(styleId);
}

void CTextTool::SetFont(int32_t fontId) {
    settings_.charFormat.fontId = int16_t(fontId);
    if (frame_)
        Engine()->SetSelectionFont(int16_t(fontId));
    CDrawTool::SetFont(fontId);
}

void CTextTool::SetFontSize(int32_t size) {
    settings_.charFormat.size = int16_t(size);
    if (frame_)
        Engine()->SetSelectionFontSize(int16_t(size));
    CDrawTool::SetFontSize(size);
}

void CTextTool::SetTextStyle(int32_t style, int32_t plain, int32_t value) {
    // The tool keeps style as its whole face value, while the engine gets value together with the
    // plain flag; the two must not be exchanged.
    settings_.charFormat.face = int16_t(style);
    if (frame_)
        Engine()->SetSelectionTextStyle(int16_t(value), plain != 0);
    CDrawTool::SetTextStyle(style, plain, value);
}

void CTextTool::SetAlignment(int32_t value) {
    settings_.paragraphFormat.alignment = int16_t(value);
    if (frame_)
        Engine()->SetAlignment(int16_t(value));
    CDrawTool::SetAlignment(value);
}

void CTextTool::SetLeading(int32_t value) {
    if (value < 0) {
        // A negative leading is taken from the caret's line: one point more
        // for -1, one less for any other.
        int32_t height = 0;
        CTextManager* engine = Engine();
        CTextLineTable* lines = frame_ ? LineTableOf(frame_) : nullptr;
        TextLine line;
        if (lines &&
            lines->GetLine(engine->FindLineOfPosition(engine->CaretOffset(), engine->CurrentParagraph()),
                           &line))
            height = line.height;
        // On a line of height 14, -1 gives 15 and -2 gives 13. The height stays 0 when no line is
        // found, so -1 then gives 1. The computed value, not the negative request, is stored and
        // passed on.
        value = height + (value == -1 ? 1 : -1);
    }
    settings_.paragraphFormat.leading = int16_t(value);
    if (frame_)
        Engine()->SetLeading(int16_t(value));
    CDrawTool::SetTextStep(value);
}

void CTextTool::SetSpacing(int32_t value) {
    // With a highlight the value is stored as tracking, and without one as kerning.
    // GetTextAttributes makes the same choice when it reports the value.
    if (HasHighlight())
        settings_.charFormat.tracking = int16_t(value);
    else
        settings_.charFormat.kerning = int16_t(value);
    if (frame_)
        Engine()->SetSpacing(int16_t(value));
    CDrawTool::SetParagraphValue(value);
}

void CTextTool::SetLineSpacing(int32_t value) {
    settings_.paragraphFormat.lineSpacing = int16_t(value);
    if (frame_)
        Engine()->SetLineSpacing(int16_t(value));
    CDrawTool::SetLineSpacing(value);
}

void CTextTool::SetCaps(int32_t value) {
    settings_.charFormat.smallCaps = int16_t(value);
    if (frame_)
        Engine()->SetSelectionCaps(int16_t(value));
    CDrawTool::SetCaps(value);
}

void CTextTool::SetVerticalPosition(int32_t value) {
    settings_.charFormat.verticalPosition = int16_t(value);
    if (frame_)
        Engine()->SetSelectionVerticalPosition(int16_t(value));
    CDrawTool::SetVerticalPosition(value);
}

void CTextTool::SetBaselineShift(int32_t value) {
    settings_.charFormat.baselineShift = int16_t(value);
    if (frame_)
        Engine()->SetSelectionBaselineShift(int16_t(value));
    CDrawTool::SetTextOption(value);
}

void CTextTool::ApplyParagraphFormat() {
    if (frame_)
        Engine()->ApplyParagraphFormat();
}

void CTextTool::ApplyCharFormat(uint16_t mask, uint16_t styleMask) {
    if (frame_)
        Engine()->ApplyCharFormat(mask, styleMask);
}

void CTextTool::SetGeometryValue(int32_t which, int32_t value, bool, bool redraw) {
    if (!frame_)
        return;
    host::DrawContext& dc = document_->DrawingContext();
    if (redraw) {
        SelectionChanged(false);
        // The handles come off at the old place before the geometry changes and are drawn again
        // afterwards. Without redraw neither happens, and showing the change is left to the
        // caller.
        frame_->DrawHandles(dc, false);
    }
    if (which >= 2) {
        frame_->SetGeometryValue(which, value);
    } else {
        // Values 0 and 1 set the position, which is turned into a move: x going from 100 to 130
        // gives (30, 0). GetOffsetInto receives the move by pointer with the document's rectangle
        // and can adjust it before Offset applies it.
        Point move{which == 0 ? value - frame_->attr.geometry.x : 0,
                   which == 1 ? value - frame_->attr.geometry.y : 0};
        Rect area;
        GetDocumentRect(&area);
        frame_->GetOffsetInto(&move, area, 0, true);
        frame_->Offset(move, 0, true);
        frame_->Recalc(true);
    }
    if (redraw) {
        frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame_->MarkContentChanged(true);
        frame_->DrawHandles(dc, false);
        RedrawPage(PageRedraw::kMarks);
        PublishFrameAttributes();
    }
}

void CTextTool::GetFrameAttributes(FrameAttributes* out) const {
    // The edited frame's attributes become the defaults the base reports;
    // the tool itself is never a constant object.
    auto* self = const_cast<CTextTool*>(this);
    if (frame_)
        frame_->GetAttributes(&self->defaults_);
    CDrawTool::GetFrameAttributes(out);
    // Written after the base class has filled the block, so that the text colour and shade come
    // from the tool's settings and not from the frame.
    out->textColor = settings_.charFormat.color;
    out->textShade = settings_.charFormat.shade;
    out->fieldIndex = comboIndex_;
}

void CTextTool::GetTextAttributes(TextAttributes* out) const {
    *out = TextAttributes{};
    const CharFormat& c = settings_.charFormat;
    out->fontId = c.fontId;
    out->size = c.size;
    out->style = c.face;
    out->alignment = uint8_t(settings_.paragraphFormat.alignment);
    out->lineSpacing = settings_.paragraphFormat.lineSpacing;
    out->value7 = settings_.paragraphFormat.leading;
    out->value8 = HasHighlight() ? c.tracking : c.kerning;
    out->styleId = settings_.styleId;
    out->caps = uint8_t(c.smallCaps);
    out->verticalPosition = int8_t(c.verticalPosition);
}

// ---- undo ----

bool CTextTool::SaveUndo(int16_t kind) {
    // One step is held at a time, and a step of another kind is discarded here.
    if (undoKind_ != kind && undoSnapshot_)
        FreeUndo();
    // The oldest snapshot of a kind is kept. Typing "abc" copies the story before the "a" only, so
    // one Undo takes off all three letters.
    if (undoSnapshot_)
        return true;
    if (kind == kUndoResize)
        return CDrawTool::SaveUndo(kind);
    if (kind != kUndoText || !frame_)
        return false;
    CStoryTable* stories = document_->StoryTable();
    CTextManager* engine = Engine();
    const uint16_t story = frame_->ident.storyId;
    // A story that cannot be loaded, or has more paragraphs than the limit, is not copied. The
    // callers here do not test the result, so the edit goes on without an undo step.
    if (stories->LoadEntry(story, kEntryHeld) != 0 || engine->Count() > kUndoParagraphLimit)
        return false;
    host::Ui().setWaitCursor(true);
    // Copying moves the engine away from its place, so the story is loaded again and the position
    // put back before the engine is attached.
    const TextPosition lastEdit = engine->LastEditPosition();
    const uint16_t copy = stories->CopyStoryRange(story, 0, engine->Count() - 1);
    stories->LoadEntry(story, kEntryHeld);
    engine->SetLastEditPosition(lastEdit);
    AttachEngineToFrame();
    host::Ui().setWaitCursor(false);
    if (copy == 0) {
        // The warning appears once and then stays silent until a snapshot has succeeded, which
        // arms it again; otherwise each key typed could bring it up.
        if (undoWarningArmed_)
            ShowInfoAlertById(GroupText, kMessageCantUndo, 0);
        undoWarningArmed_ = 0;
        return false;
    }
    undoSnapshot_ = MemHandleNewClear(kTextUndoSize);
    if (!undoSnapshot_) {
        // Nothing refers to the copy yet, so it has to be deleted here or it would stay in the
        // story table.
        stories->DeleteEntry(copy);
        return false;
    }
    // Editing goes on in the original story and the copy becomes the spare, so no frame needs a
    // new story id now.
    WriteUndoRecord(TextUndoRecord{story, copy, lastEdit.paragraph, uint16_t(lastEdit.offset)},
                    static_cast<uint8_t*>(undoSnapshot_->data));
    undoKind_ = kUndoText;
    undoWarningArmed_ = 1;
    document_->SetUndoTool(this);
    return true;
}

void CTextTool::Undo() {
    if (!undoSnapshot_)
        return;
    // A resize step is undone by the base class; the handles are taken off first, while the frame
    // is still at its present size.
    if (undoKind_ != kUndoText) {
        if (frame_)
            frame_->DrawHandles(document_->DrawingContext(), false);
        CDrawTool::Undo();
        return;
    }
    host::Ui().setWaitCursor(true);
    HideCaret();
    auto* bytes = static_cast<uint8_t*>(undoSnapshot_->data);
    TextUndoRecord r = ReadUndoRecord(bytes);
    CTextManager* engine = Engine();
    const TextPosition current = engine->LastEditPosition();
    // With story 7 in use and 12 spare, the record now says 12 and 7, and the frames that showed 7
    // are given 12. A second Undo swaps them back, which is the redo.
    std::swap(r.storyInUse, r.spareStory);
    document_->FrameTable()->ReplaceStoryId(r.spareStory, r.storyInUse);
    document_->StoryTable()->LoadEntry(r.storyInUse, kEntryHeld);
    engine->SetLastEditPosition(TextPosition{uint16_t(r.paragraph), r.offset});
    // The position from before the swap goes into the record, so that redo returns the caret to
    // where it was.
    r.paragraph = current.paragraph;
    r.offset = uint16_t(current.offset);
    WriteUndoRecord(r, bytes);
    if (frame_) {
        // The frame now has another story, so the engine is attached to it before the reflow, and
        // again after it for the new lines.
        AttachEngineToFrame();
        frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame_->MarkContentChanged(true);
        document_->FrameTable()->ReflowFrame(frame_->ident.frameId);
        AttachEngineToFrame();
    }
    RedrawPage(PageRedraw::kMarks);
    PublishFrameAttributes();
    PublishTextAttributes();
    undoRedo_ = undoRedo_ ? 0 : 1;
    host::Ui().setWaitCursor(false);
    ShowCaret();
}

void CTextTool::FreeUndo() {
    if (undoKind_ == kUndoText && undoSnapshot_) {
        const TextUndoRecord r = ReadUndoRecord(static_cast<const uint8_t*>(undoSnapshot_->data));
        CStoryTable* stories = document_->StoryTable();
        // The record owns the spare story, so freeing the memory alone would leave that story in
        // the table. After an Undo the spare one is the edited text, and the restored text stays
        // in use.
        stories->DeleteEntry(r.spareStory);
        stories->LoadEntry(r.storyInUse, kEntryHeld);
        MemHandleFree(&undoSnapshot_);
        // Deleting and loading stories disturbs the engine. With no edited frame this call does
        // nothing.
        AttachEngineToFrame();
    }
    CDrawTool::FreeUndo();
}

// ---- fields ----

void CTextTool::InsertFieldText(const uint8_t* text, uint16_t length, int16_t fieldId, int16_t pageFormat) {
    CTextManager* engine = Engine();
    // A field replaces the selected text. frame_ is used below without a test, so callers must
    // have an edited frame.
    if (HasHighlight()) {
        ToolKeyEvent backspace;
        backspace.key = host::vk::Back;
        backspace.navigationKey = host::vk::Back;
        OnKey(backspace);
    }
    AttachEngineToFrame();
    HideCaret();
    const uint16_t at = engine->CaretOffset();
    uint16_t values[kRunAttributeCount] = {};
    // Attributes chosen for the next typed text are read before the insertion and then given to
    // the new characters: 5 characters at offset 10 are passed as 10 and 15. A zero mask means
    // there are none to set.
    const uint16_t mask = engine->PendingRunAttributes(at, values);
    if (!engine->InsertChars(at, text, length))
        return;
    engine->ShiftRunsForInsert(at, length);
    if (mask)
        engine->SetRunAttributes(at, uint16_t(at + length), mask, values, true);
    // A negative field id, as InsertPageNumber passes, marks a page number; pageFormat matters in
    // that case alone.
    if (fieldId >= 0)
        engine->MarkMergeField(at, fieldId, int16_t(length));
    else
        engine->MarkPageNumberField(pageFormat, at);
    engine->SetCaretOffset(uint16_t(at + length));
    // AttachEngineToFrame takes the caret from the edit position, so without this line the caret
    // would return to its place before the field.
    engine->SetLastEditPosition(TextPosition{uint16_t(engine->CurrentParagraph()), engine->CaretOffset()});
    SelectionChanged(true);
    CFrameTable* table = document_->FrameTable();
    // Fields are switched off for this one reflow when a page number goes in, and switched on
    // again for both kinds.
    if (fieldId < 0)
        engine->SetFieldsEnabled(false);
    const bool endMoved = table->ReflowFrame(frame_->ident.frameId);
    engine->SetFieldsEnabled(true);
    AttachEngineToFrame();
    if (CTextLineTable* lines = LineTableOf(frame_))
        engine->DrawTextFrame(1, lines->LineCount(), true, 0);
    // The frames further along the chain are repainted only when the reflow reports a change of
    // the end.
    if (endMoved)
        table->InvalidateChainFrom(frame_->ident.frameId);
    ShowCaret();
    Caret().Update(nullptr);
}

void CTextTool::InsertDatabaseField(int32_t listIndex) {
    if (!frame_)
        return;
    AttachEngineToFrame();
    CTextManager* engine = Engine();
    uint16_t start = 0;
    const int32_t length = engine->MergeFieldBefore(engine->CaretOffset(), &start);
    // A field must not be split. For one that starts at 10 with length 5, carets 11 to 14 are
    // refused with a beep, while 10 and 15, its two edges, are allowed.
    if (start != kNoRunOffset && start < engine->CaretOffset() && engine->CaretOffset() < start + length) {
        PlayBeep(kBeepInsideField);
        return;
    }
    HideCaret();
    // Gives the field an undo step of its own. If a selection is replaced, its deletion falls into
    // the same step.
    FreeUndo();
    SaveUndo(kUndoText);
    const auto fieldId = int16_t(FieldFromComboIndex(listIndex, 0, kInsertFieldListKind));
    // Sized for the larger of the two texts that may be written into it.
    char text[kFieldTextBufferSize > kFieldNameBufferSize ? kFieldTextBufferSize : kFieldNameBufferSize] = {};
    // A frame showing data gets the field's text, and any other frame gets its name in brackets.
    if (frame_->ident.showData)
        MergeFieldText(fieldId, text, false);
    else
        FieldName(fieldId, text, NumberUnnamed::kNo, InBrackets::kYes);
    // Cut to 255 characters; strnlen keeps the count within the buffer.
    auto n = uint16_t(std::min<size_t>(strnlen(text, sizeof text), 255));
    // An empty value becomes one space, so that there is a character to carry the field's mark.
    if (n == 0) {
        text[0] = ' ';
        n = 1;
    }
    InsertFieldText(reinterpret_cast<const uint8_t*>(text), n, fieldId, 0);
    engine->LoadToolFromPosition(-1);
    PublishTextAttributes();
}

void CTextTool::InsertPageNumber(int16_t format) {
    if (!frame_)
        return;
    PString number;
    Rect bounds;
    frame_->GetBoundsRect(&bounds, false, 0);
    uint8_t placement = kPlacementPasteboard;
    const int32_t pageId = document_->CurrPage()->FindPageForRect(bounds, &placement);
    // A frame that lies on no page has no number to show, so a dash stands in its place.
    if (placement == kPlacementPasteboard || pageId == -1) {
        PStrFromCStr(number, "-");
    } else {
        const int16_t page = document_->CurrPage()->GetPageNumber(pageId);
        switch (format) {
        case kPageNumberRomanUpper:
        case kPageNumberRomanLower: NumberToRoman(page, number); break;
        case kPageNumberLettersUpper:
        case kPageNumberLettersLower: NumberToLetters(page, number); break;
        default: PStrFromLong(page, number); break;
        }
        // The lower-case formats share the conversion with the upper-case ones and are changed
        // afterwards. The length byte at index 0 is left out.
        if (format == kPageNumberRomanLower || format == kPageNumberLettersLower)
            LowerCaseText(reinterpret_cast<char*>(number + 1), number[0]);
    }
    PStrAppendCStr(number, " ");
    HideCaret();
    // Page 4 in lower-case Roman is "iv" plus the space, so 3 characters are passed from index 1;
    // the space belongs to the field.
    InsertFieldText(number + 1, number[0], -1, format);
}
