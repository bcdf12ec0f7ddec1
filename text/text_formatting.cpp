// Carrying the text tool's settings into the selection, and the attributes
// of the selection or the caret back into the tool.
#include "text/text_manager.h"

#include "dbengine/field_table.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/text_tool.h"
#include "platform/alerts.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kBeepNoPair = 10;
// Reported for a slot when the selection held no character to read.
constexpr int16_t kUnsetReport = -200;
// Tracking needs its own unset value: -200 lies above kSpacingFloor and would count as a real
// spacing.
constexpr int16_t kUnsetTracking = -2000;
// Lies below both kSpacingFloor and kBaselineShiftFloor, so RunWordCounts never takes it for a
// real tracking, kerning or baseline shift.
constexpr int16_t kMixed = -1111;
constexpr int16_t kMixedFormat = -1;
constexpr uint8_t kMixedKeep = 255;
constexpr int32_t kMixedStyleId = 65535;
constexpr int32_t kSpacingFloor = -500;
constexpr int32_t kBaselineShiftFloor = -36;
constexpr int16_t kNoVerticalPosition = -100;
constexpr std::array<uint16_t, 7> kFaceBits = {1, 2, 4, 8, 0x10, 0x20, 0x40};

// Slot indexes of the character words.
constexpr int32_t kSlotVertical = 0;
constexpr int32_t kSlotCaps = 1;
constexpr int32_t kSlotFont = 2;
constexpr int32_t kSlotFace = 4;
constexpr int32_t kSlotKerning = 7;
constexpr int32_t kSlotTracking = 8;
constexpr int32_t kSlotBaseline = 9;

// Gives kRunAttributeCount when no slot has the bit, so a caller that indexes with the result has
// to pass a single attribute bit.
constexpr int32_t SlotOf(uint16_t bit) {
    int32_t k = 0;
    while (k < kRunAttributeCount && RunAttributeBit(k) != bit)
        ++k;
    return k;
}

// The value a slot reports once two characters disagree.
int16_t MixedValue(int32_t slot) {
    switch (slot) {
    case kSlotVertical: return kNoVerticalPosition;
    case kSlotTracking:
    case kSlotBaseline: return kMixed;
    // Face and font reach the tool by rules of their own in ReportSelectionAttributes, and kerning
    // is never merged there.
    default: return kMixedFormat;
    }
}

// Whether a run's word for the slot counts as set.
bool RunWordCounts(int32_t slot, int16_t value) {
    switch (slot) {
    case kSlotVertical: return value != kNoVerticalPosition;
    case kSlotKerning:
    case kSlotTracking: return value >= kSpacingFloor;
    case kSlotBaseline: return value >= kBaselineShiftFloor;
    default: return true;
    }
}

}  // namespace

namespace {

// Shows the caret again when a change that redrew the page is done.
class CaretReturns {
public:
    // Only a reference is kept, so the tool has to outlive the guard. Hiding the caret beforehand
    // is up to the caller.
    explicit CaretReturns(CTextTool& tool) : tool_(tool) {}
    // Runs on every way out of the scope, so a function with several early returns needs no
    // ShowCaret before each.
    ~CaretReturns() { tool_.ShowCaret(); }
    // A copy would show the caret a second time when it is destroyed.
    CaretReturns(const CaretReturns&) = delete;
    CaretReturns& operator=(const CaretReturns&) = delete;

private:
    CTextTool& tool_;
};

}  // namespace

// ---- applying run attributes ----

int32_t CTextManager::ApplyRunAttributes(uint16_t startOffset, int32_t startParagraph, uint16_t endOffset,
                                         int32_t endParagraph, uint16_t mask, const uint16_t* values) {
    // The result is 0 for success and 1 for a failure, so an empty mask counts as success.
    if (mask == 0)
        return 0;
    // Loading other paragraphs moves current_, so the paragraph and the caret are noted here and
    // put back at the end.
    const int32_t saved = current_;
    const uint16_t caret = caretOffset_;
    // A selected story moves only the end of the range. The caller has to set the start to the
    // story's beginning itself.
    if (document_ && document_->StoryTable()->IsStorySelected()) {
        endParagraph = Count() - 1;
        endOffset = LoadParagraph(endParagraph) ? 0 : TextLength();
    }
    int32_t result = 0;
    for (int32_t p = startParagraph; p <= endParagraph; ++p) {
        // LoadParagraph returns nonzero on failure. That ends the walk, whereas a range that
        // cannot be set is only noted and the later paragraphs are still tried.
        if (LoadParagraph(p)) {
            result = 1;
            break;
        }
        // Only the first and last paragraphs are cut. From offset 4 in paragraph 2 to offset 7 in
        // paragraph 4, the ranges are 4 to the end, all of paragraph 3, and 0 up to but not
        // including 7.
        const uint16_t from = p == startParagraph ? startOffset : 0;
        const uint16_t to = p == endParagraph ? std::min(endOffset, TextLength()) : TextLength();
        if (to > from && !SetRunAttributes(from, to, mask, values, false))
            result = 1;
    }
    LoadParagraph(saved);
    caretOffset_ = caret;
    return result;
}

// Gives an inclusive, ascending range: the whole story, the selected paragraphs, or just the
// current one when nothing is selected.
void CTextManager::SelectedParagraphs(int32_t* first, int32_t* last) {
    *first = current_;
    *last = current_;
    if (document_ && document_->StoryTable()->IsStorySelected()) {
        *first = 0;
        *last = Count() - 1;
    } else if (SelectionShown()) {
        // The smaller index is taken as first, so a selection whose end comes before its start
        // still gives a range the callers' loops can walk.
        TextSelection s;
        ReadSelection(&s);
        *first = std::min(s.startParagraph, s.endParagraph);
        *last = std::max(s.startParagraph, s.endParagraph);
    }
}

void CTextManager::FinishSelectionChange(bool wholeStory) {
    if (!document_ || !frame_)
        return;
    // A whole story is marked through its id, as it may run through several frames; a smaller
    // change marks this frame only.
    if (wholeStory) {
        document_->FrameTable()->MarkStoryForRelayout(false, frame_->ident.storyId);
        document_->FrameTable()->SetStoryHighlightShown(frame_, false);
    } else {
        frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame_->MarkContentChanged(true);
    }
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
    // The highlight was switched off before the redraw, so the story is selected again once the
    // page has been drawn.
    if (wholeStory)
        if (CTextTool* tool = TextTool())
            tool->SelectWholeStory(frame_, SelectStory::kYes, RelayoutStory::kYes);
}

void CTextManager::ApplyToSelectionRuns(uint16_t bit, int16_t value, uint16_t extraBits) {
    if (!document_ || !frame_)
        return;
    // Without a selection no text changes. The flag only records that attributes are waiting.
    if (!SelectionShown()) {
        pendingAttributes_ = 1;
        return;
    }
    TextSelection s;
    ReadSelection(&s);
    const bool wholeStory = document_->StoryTable()->IsStorySelected();
    // The end needs no change here, because ApplyRunAttributes moves it to the end of a selected
    // story.
    if (wholeStory) {
        s.startParagraph = 0;
        s.startOffset = 0;
    }
    const auto mask = uint16_t(bit | extraBits);
    std::array<uint16_t, kRunAttributeCount> values{};
    // Every slot gets the same value, so the extra bits are set to it too. That suits
    // SetSelectionTextStyle, where a plain style of 0 also sets vertical position and small caps
    // to 0.
    values.fill(uint16_t(value));
    ApplyRunAttributes(s.startOffset, s.startParagraph, s.endOffset, s.endParagraph, mask, values.data());
    FinishSelectionChange(wholeStory);
}

// ---- character setters ----

void CTextManager::SetSelectionFont(int16_t fontId) { ApplyToSelectionRuns(RunFont, fontId, 0); }

void CTextManager::SetSelectionFontSize(int16_t size) {
    // With only a caret there is no text to change, but the tool is still told and its caret
    // updated after the size is set.
    const bool shown = SelectionShown();
    ApplyToSelectionRuns(RunSize, size, 0);
    if (!shown)
        if (CTextTool* tool = TextTool()) {
            tool->SelectionChanged(true);
            tool->Caret().Update(nullptr);
        }
}

void CTextManager::SetSelectionTextStyle(int16_t value, bool plain) {
    uint16_t extra = 0;
    // Plain text also resets vertical position and small caps, but each only if the tool's
    // settings show it in use. They receive the same value as the style, so plain goes with a
    // value of 0.
    if (plain)
        if (CTextTool* tool = TextTool()) {
            if (tool->Settings().charFormat.verticalPosition != 0)
                extra |= RunVerticalPosition;
            if (tool->Settings().charFormat.smallCaps != 0)
                extra |= RunSmallCaps;
        }
    ApplyToSelectionRuns(RunStyle, value, extra);
}

void CTextManager::SetSelectionCaps(int16_t value) { ApplyToSelectionRuns(RunSmallCaps, value, 0); }

void CTextManager::SetSelectionVerticalPosition(int16_t value) {
    ApplyToSelectionRuns(RunVerticalPosition, value, 0);
}

void CTextManager::SetSelectionBaselineShift(int16_t value) {
    ApplyToSelectionRuns(RunBaselineShift, value, 0);
}

namespace {

// Requests for any other target are ignored by RecolorSelection.
constexpr int32_t kTargetText = 3;

}  // namespace

void CTextManager::SetSelectionColor(int16_t value, int32_t target) {
    RecolorSelection(RunColor, value, target);
}

void CTextManager::SetSelectionShade(int16_t value, int32_t target) {
    RecolorSelection(RunShade, value, target);
}

// Shared by colour and shade. The mask has to hold a single bit, because just one word is handed
// on as its value.
void CTextManager::RecolorSelection(uint16_t mask, int16_t value, int32_t target) {
    if (target != kTargetText || !document_ || !frame_)
        return;
    if (!SelectionShown()) {
        pendingAttributes_ = 1;
        return;
    }
    const bool wholeStory = document_->StoryTable()->IsStorySelected();
    // The highlight comes off before the text changes. RecolorSelectedLines puts it back after
    // drawing, and a whole story is selected again by FinishSelectionChange.
    RemoveHighlight();
    TextSelection s;
    ReadSelection(&s);
    if (wholeStory) {
        s.startParagraph = 0;
        s.startOffset = 0;
    }
    const auto word = uint16_t(value);
    ApplyRunAttributes(s.startOffset, s.startParagraph, s.endOffset, s.endParagraph, mask, &word);
    if (wholeStory) {
        FinishSelectionChange(true);
        return;
    }
    // Colour and shade change no line breaks: only the selected lines redraw.
    RecolorSelectedLines(s);
}

void CTextManager::RecolorSelectedLines(const TextSelection& s) {
    // A new colour changes no line break: only the selection's lines are drawn.
    CTextLineTable* lines = Lines();
    if (!lines)
        return;
    // Lines count from 1 and a result of 0 means that no line was found. The start then falls back
    // to the first line and the end to the last.
    const int32_t first = std::max(1, FindLineOfPosition(s.startOffset, s.startParagraph));
    int32_t last = FindLineOfPosition(s.endOffset, s.endParagraph);
    if (last == 0)
        last = lines->LineCount();
    TextLine line;
    for (int32_t i = first; i <= last && lines->GetLine(i, &line); ++i) {
        // The lines may have been laid out without any runs. The flag is stored before drawing,
        // now that their characters carry attributes of their own.
        line.hasRuns = 1;
        lines->SetLine(i, line);
    }
    if (CTextTool* tool = TextTool())
        tool->SelectionChanged(true);
    // Highlighting comes last, so that it lies over the newly drawn lines.
    DrawTextFrame(first, last, true, 0);
    HighlightSelection(frame_);
}

void CTextManager::SetSpacing(int16_t value) {
    if (!document_ || !frame_)
        return;
    // A selection gets tracking over its whole range. A bare caret gets kerning for the two
    // characters it stands between.
    if (SelectionShown()) {
        ApplyToSelectionRuns(RunTracking, value, 0);
        return;
    }
    CTextTool* tool = TextTool();
    if (tool)
        tool->HideCaret();
    // Covers the one character after the caret: a caret at 5 gives 5 to 6.
    selection_ = TextSelection{current_, caretOffset_, current_, uint16_t(caretOffset_ + 1)};
    // At the start of a paragraph no character stands before the caret, so there is no pair to
    // kern. The tool's value goes back to 0 and is published again.
    if (caretOffset_ == 0) {
        PlayBeep(kBeepNoPair);
        if (tool) {
            tool->MutableSettings().charFormat.kerning = 0;
            tool->PublishTextAttributes();
        }
    } else {
        const auto word = uint16_t(value);
        // The kerning of a pair is kept on its second character, the one at the caret.
        // LoadToolFromPosition reads it from the same place.
        SetRunAttributes(caretOffset_, uint16_t(caretOffset_ + 1), RunKerning, &word, false);
        frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame_->MarkContentChanged(true);
    }
    if (tool)
        tool->ShowCaret();
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
}

// Changes only the face bits in styleMask and leaves each character its others. An old face of 3
// with mask 2 and tool face 4 becomes 1. The selection has to run forward, as a start paragraph
// after the end paragraph gives no rounds.
void CTextManager::ApplyFaceBits(const TextSelection& s, uint16_t styleMask, int16_t toolFace) {
    const int32_t saved = current_;
    const uint16_t caret = caretOffset_;
    for (int32_t p = s.startParagraph; p <= s.endParagraph; ++p) {
        if (LoadParagraph(p))
            break;
        // Supplies the face of characters whose run does not set one.
        StyleRecord style;
        Styles().FindStyle(StyleId(), &style);
        const uint16_t from = p == s.startParagraph ? s.startOffset : 0;
        const uint16_t to = p == s.endParagraph ? std::min(s.endOffset, TextLength()) : TextLength();
        // Characters of one face in a row are set together, each face bit
        // of the mask as the tool has it.
        auto faceAt = [&](uint16_t k) {
            const int16_t old =
                FindRunAt(k) && (run_.flags & RunStyle) ? run_.values[kSlotFace] : style.charFormat.face;
            return uint16_t((uint16_t(old) & ~styleMask) | (uint16_t(toolFace) & styleMask));
        };
        // The whole stretch is measured before anything is set, so faceAt compares old faces only.
        // Old faces 1, 1, 0 with mask 2 and tool face 2 give 3, 3, 2 and are set in two calls.
        for (uint16_t k = from; k < to;) {
            const uint16_t face = faceAt(k);
            uint16_t end = uint16_t(k + 1);
            while (end < to && faceAt(end) == face)
                ++end;
            SetRunAttributes(k, end, RunStyle, &face, true);
            k = end;
        }
        // The run belongs to this paragraph and must not be carried into the next one.
        ForgetRun();
    }
    LoadParagraph(saved);
    caretOffset_ = caret;
}

void CTextManager::ApplyCharFormat(uint16_t mask, uint16_t styleMask) {
    CTextTool* tool = TextTool();
    if (!tool || !document_ || !frame_)
        return;
    const CharFormat& settings = tool->Settings().charFormat;
    // Style and kerning are left out: the face is merged bit by bit further down, and kerning
    // concerns only the pair at a caret.
    const auto wordMask = uint16_t(mask & kRunAttributeBits & ~(RunStyle | RunKerning));
    std::array<uint16_t, kRunAttributeCount> words{};
    int32_t n = 0;
    // Packed in slot order, one word for each bit in wordMask, as ApplyRunAttributes hands them
    // on.
    for (int32_t k = 0; k < kRunAttributeCount; ++k)
        if (wordMask & RunAttributeBit(k))
            words[size_t(n++)] = uint16_t(settings.Slot(k));
    if (SelectionShown()) {
        const bool wholeStory = document_->StoryTable()->IsStorySelected();
        TextSelection s;
        ReadSelection(&s);
        if (wholeStory) {
            // The end is spelled out here because ApplyFaceBits, unlike ApplyRunAttributes, does
            // not widen the range for a selected story.
            s = TextSelection{0, 0, Count() - 1, 0};
            s.endOffset = LoadParagraph(s.endParagraph) ? 0 : TextLength();
        }
        ApplyRunAttributes(s.startOffset, s.startParagraph, s.endOffset, s.endParagraph, wordMask,
                           words.data());
        if (mask & RunStyle) {
            // A tool face of 0 means plain and clears the face of the whole range, whatever
            // styleMask says. Any other face touches only the bits in the mask.
            if (settings.face != 0) {
                ApplyFaceBits(s, styleMask, settings.face);
            } else {
                const uint16_t plain = 0;
                ApplyRunAttributes(s.startOffset, s.startParagraph, s.endOffset, s.endParagraph, RunStyle,
                                   &plain);
            }
        }
        FinishSelectionChange(wholeStory);
        return;
    }
    tool->HideCaret();
    selection_ = TextSelection{current_, caretOffset_, current_, uint16_t(caretOffset_ + 1)};
    // Kerning is the one attribute written to the text without a selection; the others wait in the
    // tool's settings.
    if (mask & RunKerning) {
        if (caretOffset_ == 0) {
            PlayBeep(kBeepNoPair);
            tool->MutableSettings().charFormat.kerning = 0;
        } else {
            const auto word = uint16_t(settings.kerning);
            SetRunAttributes(caretOffset_, uint16_t(caretOffset_ + 1), RunKerning, &word, false);
        }
    }
    // Published after the kerning step, so that a value reset to 0 is what gets shown.
    tool->PublishFrameAttributes();
    tool->PublishTextAttributes();
    tool->ShowCaret();
    pendingAttributes_ = 1;
}

// ---- paragraph setters ----

void CTextManager::ApplyParagraphFormat() {
    CTextTool* tool = TextTool();
    if (!tool || !document_ || !frame_ || !Block())
        return;
    // The tool's values are compared with what the paragraph shows now, style and overrides
    // together. Only values that differ become overrides, so the rest keep following the style.
    const ParagraphFormat& want = tool->Settings().paragraphFormat;
    ParagraphFormat now;
    GetParagraphFormat(&now);
    ParagraphOverrides o = Overrides();
    uint16_t changed = 0;
    // A value the tool wants that the paragraph does not show becomes its override.
    auto take = [&](auto& field, auto value, bool differs, uint16_t bit) {
        if (!differs)
            return;
        changed = uint16_t(changed | bit);
        field = value;
    };
    // GetParagraphFormat turns plain justify into the variant that spares the last line, depending
    // on a preference. Undoing that here keeps an untouched justified paragraph from looking
    // changed.
    const int16_t nowAlignment = now.alignment == kAlignJustifyButLast ? kAlignJustify : now.alignment;
    take(o.leftIndent, want.leftIndent, want.leftIndent != now.leftIndent, OverrideLeftIndent);
    take(o.rightIndent, want.rightIndent, want.rightIndent != now.rightIndent, OverrideRightIndent);
    take(o.firstIndent, want.firstIndent, want.firstIndent != now.firstIndent, OverrideFirstIndent);
    take(o.leading, want.leading, want.leading != now.leading, OverrideLeading);
    take(o.spaceBefore, want.spaceBefore, want.spaceBefore != now.spaceBefore, OverrideSpaceBefore);
    take(o.spaceAfter, want.spaceAfter, want.spaceAfter != now.spaceAfter, OverrideSpaceAfter);
    take(o.keepWithNext, want.keepWithNext, want.keepWithNext != now.keepWithNext, OverrideKeepWithNext);
    take(o.keepTogether, want.keepTogether, want.keepTogether != now.keepTogether, OverrideKeepTogether);
    take(o.alignment, want.alignment, want.alignment != nowAlignment, OverrideAlignment);
    if (changed == 0)
        return;
    // New bits are added to the old mask, so overrides set earlier stay in force.
    o.mask = uint16_t(o.mask | changed);
    SetOverrides(o);
    // The page is drawn again under the bar: it goes first and comes back after.
    tool->HideCaret();
    CaretReturns showAgain(*tool);
    CFrameTable* table = document_->FrameTable();
    // The widest effect is tested first: a change of space before or after lays out the whole
    // story again and needs none of the narrower steps below.
    if (changed & (OverrideSpaceBefore | OverrideSpaceAfter)) {
        table->MarkStoryForRelayout(false, frame_->ident.storyId);
        document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
        return;
    }
    // The keep settings can move the paragraph to another frame of the chain. If the caret's
    // position now belongs to a different frame, that frame is reflowed and the tool attached
    // again; otherwise the ordinary redraw below is enough.
    if (changed & (OverrideKeepWithNext | OverrideKeepTogether)) {
        const uint16_t holder =
            table->FindFramePosition(frame_->ident.frameId, TextPosition{uint16_t(current_), caretOffset_});
        if (holder != 0 && holder != frame_->ident.frameId) {
            table->ReflowFrame(holder);
            table->InvalidateChainFrom(frame_->ident.frameId);
            document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
            tool->AttachEngineToFrame();
            return;
        }
    }
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame_->MarkContentChanged(true);
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
}

void CTextManager::SetParagraphStyle(int32_t styleId) {
    CTextTool* tool = TextTool();
    if (!tool || !document_ || !frame_)
        return;
    if (SelectionShown()) {
        const bool wholeStory = document_->StoryTable()->IsStorySelected();
        int32_t first = 0, last = 0;
        SelectedParagraphs(&first, &last);
        const int32_t saved = current_;
        // Stops at the first paragraph that cannot be loaded, since LoadParagraph returns nonzero
        // for failure.
        for (int32_t p = first; p <= last && !LoadParagraph(p); ++p)
            SetStyleId(styleId);
        LoadParagraph(saved);
        FinishSelectionChange(wholeStory);
        return;
    }
    tool->HideCaret();
    SetStyleId(styleId);
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame_->MarkContentChanged(true);
    // The layout has to follow the new style before the chain is invalidated and the page drawn.
    RelayoutEdited(true);
    document_->FrameTable()->InvalidateChainFrom(frame_->ident.frameId);
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
    tool->AttachEngineToFrame();
    // A negative offset stands for the caret. Loading comes after the style change, so the tool
    // picks up the new style's values.
    LoadToolFromPosition(-1);
    tool->ShowCaret();
}

void CTextManager::SetLeading(int16_t value) {
    // A positive value becomes the leading override, 0 removes that override, and a negative value
    // is refused.
    CTextTool* tool = TextTool();
    if (!tool || !document_ || !frame_ || value < 0)
        return;
    const bool shown = SelectionShown();
    const bool wholeStory = document_->StoryTable()->IsStorySelected();
    tool->HideCaret();
    int32_t first = 0, last = 0;
    SelectedParagraphs(&first, &last);
    const int32_t saved = current_;
    const uint16_t caret = caretOffset_;
    for (int32_t p = first; p <= last && !LoadParagraph(p); ++p) {
        ParagraphOverrides o = Overrides();
        if (value > 0) {
            o.mask = uint16_t(o.mask | OverrideLeading);
            o.leading = value;
            SetOverrides(o);
        } else if (HasOverrides()) {
            o.mask = uint16_t(o.mask & ~OverrideLeading);
            // When leading was the only override the whole block goes; otherwise the block is
            // written back with the other overrides untouched.
            if (o.mask == 0)
                RemoveOverrides();
            else
                SetOverrides(o);
        }
    }
    LoadParagraph(saved);
    caretOffset_ = caret;
    FinishSelectionChange(wholeStory);
    // The caret was hidden in both cases but comes back only when no selection is shown.
    if (!shown)
        tool->ShowCaret();
}

void CTextManager::SetAlignment(int16_t value) {
    CTextTool* tool = TextTool();
    // Values below 1 are refused. ReportSelectionAttributes uses 0 for paragraphs whose alignments
    // differ, so that sentinel can never be applied as an alignment.
    if (!tool || !document_ || !frame_ || value < 1)
        return;
    tool->HideCaret();
    int32_t first = 0, last = 0;
    SelectedParagraphs(&first, &last);
    const int32_t saved = current_;
    const uint16_t caret = caretOffset_;
    for (int32_t p = first; p <= last && !LoadParagraph(p); ++p) {
        ParagraphFormat style;
        // The bare style is asked, not GetParagraphFormat, whose answer would already contain the
        // override being decided on.
        Styles().GetStyleParagraphFormat(StyleId(), &style);
        ParagraphOverrides o = Overrides();
        // Choosing the style's own alignment drops the override instead of storing an equal one,
        // so the paragraph follows later changes to its style.
        if (value == style.alignment) {
            if (!HasOverrides())
                continue;
            o.mask = uint16_t(o.mask & ~OverrideAlignment);
            if (o.mask == 0)
                RemoveOverrides();
            else
                SetOverrides(o);
        } else {
            o.mask = uint16_t(o.mask | OverrideAlignment);
            o.alignment = value;
            SetOverrides(o);
        }
        frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame_->MarkContentChanged(true);
    }
    LoadParagraph(saved);
    caretOffset_ = caret;
    // Marked once after the loop, for the story as a whole, however many paragraphs changed.
    document_->FrameTable()->MarkStoryForRelayout(false, frame_->ident.storyId);
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
    tool->AttachEngineToFrame();
    tool->ShowCaret();
}

void CTextManager::ApplyTabStops(const TabStopBlock& tabs) {
    CTextTool* tool = TextTool();
    if (!tool || !document_ || !frame_)
        return;
    tool->HideCaret();
    CaretReturns showAgain(*tool);
    int32_t first = 0, last = 0;
    SelectedParagraphs(&first, &last);
    const int32_t saved = current_;
    const uint16_t caret = caretOffset_;
    for (int32_t p = first; p <= last && !LoadParagraph(p); ++p) {
        // A block not in use removes the paragraph's own stops, and GetTabStops then falls back to
        // the style's. Otherwise each paragraph gets its own copy with the flag set to exactly 1.
        if (tabs.inUse != 0) {
            TabStopBlock copy = tabs;
            copy.inUse = 1;
            SetOwnTabs(copy);
        } else {
            RemoveTabBlock();
        }
    }
    LoadParagraph(saved);
    caretOffset_ = caret;
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame_->MarkContentChanged(true);
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
}

// ---- the attribute state ----

void CTextManager::GetStyleSettings(StyleRecord* out) {
    // The character format stays the style's own, while paragraph format and tabs are replaced by
    // the paragraph's effective ones.
    Styles().FindStyle(StyleId(), out);
    GetParagraphFormat(&out->paragraphFormat);
    GetTabStops(&out->tabs);
}

bool CTextManager::ToolDiffersFromStyle() {
    CTextTool* tool = TextTool();
    if (!tool || !Block())
        return false;
    CharFormat style;
    Styles().GetCharFormat(StyleId(), &style);
    return !(tool->Settings().charFormat == style);
}

// Collects the words that text at the offset needs in a run of its own and returns their mask. The
// values are packed in slot order, so the caller needs room for kRunAttributeCount words.
uint16_t CTextManager::PendingRunAttributes(uint16_t offset, uint16_t* values) {
    CTextTool* tool = TextTool();
    if (!tool || !Block())
        return 0;
    CharFormat style;
    Styles().GetCharFormat(StyleId(), &style);
    const CharFormat& settings = tool->Settings().charFormat;
    // The character before the offset decides what carries on; at offset 0 there is none.
    const bool hasRun = offset > 0 && FindRunAt(uint16_t(offset - 1));
    uint16_t mask = 0;
    int32_t n = 0;
    for (int32_t k = 0; k < kRunAttributeCount; ++k) {
        const uint16_t bit = RunAttributeBit(k);
        const int16_t word = settings.Slot(k);
        // A word is needed when the tool departs from the style. It is also kept when it equals
        // the style but the preceding run sets that attribute explicitly.
        bool take = word != style.Slot(k);
        if (!take && hasRun && (run_.flags & bit)) {
            const int16_t runWord = run_.values[size_t(k)];
            take = k == kSlotBaseline ? runWord >= 0 : RunWordCounts(k, runWord);
        }
        if (!take)
            continue;
        mask = uint16_t(mask | bit);
        // The face goes out with a marker bit added, which ReportSelectionAttributes strips again
        // when it reads faces.
        values[n++] = bit == RunStyle ? uint16_t(uint16_t(word) | kFaceAddMarker) : uint16_t(word);
    }
    ForgetRun();
    return mask;
}

void CTextManager::LoadToolFromPosition(int32_t offset) {
    CTextTool* tool = TextTool();
    // Serves the bare caret only; a shown selection is described by ReportSelectionAttributes.
    if (!tool || !Block() || SelectionShown())
        return;
    const auto at = uint16_t(offset < 0 ? caretOffset_ : offset);
    // Cleared first, so that the combo names a field only when the position lies in one.
    tool->SetComboIndex(kMixed);
    StyleRecord record;
    Styles().FindStyle(StyleId(), &record);
    if (cursor_.flags & kParagraphHasRuns) {
        const int32_t field = MergeFieldIdAt(at);
        if (field >= 0)
            tool->SetComboIndex(int16_t(FieldComboIndex(field, 0, kInsertFieldListKind)));
        // The caret takes on the look of the character before it, so a run's words there replace
        // the style's. At offset 0 the style alone counts.
        if (at > 0 && FindRunAt(uint16_t(at - 1))) {
            for (const uint16_t bit : {RunFont, RunSize, RunStyle, RunColor, RunShade, RunSmallCaps}) {
                const int32_t k = SlotOf(bit);
                if (run_.flags & bit)
                    record.charFormat.SetSlot(k, run_.values[size_t(k)]);
            }
            // The two sentinels are skipped, or "no position" and "no shift" would reach the tool
            // as real values.
            if ((run_.flags & RunVerticalPosition) && run_.values[kSlotVertical] != kNoVerticalPosition)
                record.charFormat.verticalPosition = run_.values[kSlotVertical];
            if ((run_.flags & RunBaselineShift) && run_.values[kSlotBaseline] >= kBaselineShiftFloor)
                record.charFormat.baselineShift = run_.values[kSlotBaseline];
        }
        // Kerning is read at the position itself, not before it, because it is stored on the
        // second character of the pair.
        if (FindRunAt(at) && (run_.flags & RunKerning) && run_.values[kSlotKerning] >= kSpacingFloor)
            record.charFormat.kerning = run_.values[kSlotKerning];
        ForgetRun();
    }
    GetParagraphFormat(&record.paragraphFormat);
    GetTabStops(&record.tabs);
    tool->SetSettings(record);
}

void CTextManager::ReportSelectionAttributes() {
    CTextTool* tool = TextTool();
    if (!tool || !document_)
        return;
    // Reading the selection loads other paragraphs, so the current one and the caret are restored
    // at the end.
    const int32_t saved = current_;
    const uint16_t caret = caretOffset_;
    TextSelection s;
    ReadSelection(&s);
    if (document_->StoryTable()->IsStorySelected()) {
        s = TextSelection{0, 0, Count() - 1, 0};
        s.endOffset = LoadParagraph(s.endParagraph) ? 0 : TextLength();
    }
    tool->SetComboIndex(kMixed);
    if (s.startParagraph == s.endParagraph && s.endOffset > s.startOffset &&
        !LoadParagraph(s.startParagraph)) {
        uint16_t atStart = 0, atLast = 0;
        MergeFieldBefore(s.startOffset, &atStart);
        MergeFieldBefore(uint16_t(s.endOffset - 1), &atLast);
        const int32_t field = MergeFieldIdAt(s.startOffset);
        // An equal field id is not enough, since one field may stand in the text twice. Both ends
        // must also report the same field start.
        if (field >= 0 && atStart == atLast && MergeFieldIdAt(uint16_t(s.endOffset - 1)) == field)
            tool->SetComboIndex(int16_t(FieldComboIndex(field, 0, kInsertFieldListKind)));
    }
    std::array<int16_t, kRunAttributeCount> merged{};
    merged.fill(kUnsetReport);
    merged[kSlotTracking] = kUnsetTracking;
    std::array<bool, kRunAttributeCount> seen{};
    std::array<bool, kRunAttributeCount> mixed{};
    std::array<bool, kRunAttributeCount> fromRun{};
    StyleRecord record;
    ParagraphFormat format;
    int32_t styleId = 0;
    for (int32_t p = s.startParagraph; p <= s.endParagraph && p >= 0; ++p) {
        if (LoadParagraph(p))
            break;
        Styles().FindStyle(StyleId(), &record);
        ParagraphFormat pf;
        GetParagraphFormat(&pf);
        if (p == s.startParagraph) {
            format = pf;
            styleId = StyleId();
            GetTabStops(&record.tabs);
        } else {
            // A value that differs between paragraphs reads as its mixed sentinel.
            auto mix = [](auto& field, auto other, auto sentinel) {
                if (field != other)
                    field = sentinel;
            };
            mix(format.leftIndent, pf.leftIndent, kMixedFormat);
            mix(format.rightIndent, pf.rightIndent, kMixedFormat);
            mix(format.firstIndent, pf.firstIndent, kMixedFormat);
            mix(format.spaceBefore, pf.spaceBefore, kMixedFormat);
            mix(format.spaceAfter, pf.spaceAfter, kMixedFormat);
            // Each value has its own sentinel: -1111 for leading, 255 for the keep flags and 0 for
            // alignment.
            mix(format.leading, pf.leading, kMixed);
            mix(format.keepWithNext, pf.keepWithNext, kMixedKeep);
            mix(format.keepTogether, pf.keepTogether, kMixedKeep);
            mix(format.alignment, pf.alignment, 0);
            if (StyleId() != styleId)
                styleId = kMixedStyleId;
        }
        const int32_t from = p == s.startParagraph ? s.startOffset : 0;
        // This end is inclusive. In the last paragraph an end offset of 7 reads up to character 6,
        // and an end offset of 0 still allows character 0 to be read.
        int32_t to = TextLength() - 1;
        if (p == s.endParagraph)
            to = s.endOffset == 0 ? 0 : s.endOffset - 1;
        for (int32_t k = from; k <= to; ++k) {
            const bool inRun = FindRunAt(uint16_t(k));
            for (int32_t slot = 0; slot < kRunAttributeCount; ++slot) {
                const bool runSets = inRun && (run_.flags & RunAttributeBit(slot));
                // The run's word counts where it sets the slot; otherwise the character shows the
                // style's.
                int16_t value = runSets ? run_.values[size_t(slot)] : record.charFormat.Slot(slot);
                if (slot == kSlotFace)
                    value = int16_t(value & ~kFaceAddMarker);
                // The first character read only supplies the starting values; comparison begins
                // with the second.
                if (!seen[size_t(slot)]) {
                    seen[size_t(slot)] = true;
                    merged[size_t(slot)] = value;
                    fromRun[size_t(slot)] = runSets;
                    continue;
                }
                if (slot == kSlotFace) {
                    if (value != merged[size_t(slot)] || mixed[size_t(slot)]) {
                        mixed[size_t(slot)] = true;
                        // Faces keep the bits that all characters share: 3 and 6 leave 2. So a
                        // face common to the whole selection still shows although the rest
                        // differs.
                        merged[size_t(slot)] = int16_t(merged[size_t(slot)] & value);
                    }
                    continue;
                }
                // Kerning never becomes mixed; the first character's value stands. A slot already
                // mixed needs no further comparison.
                if (mixed[size_t(slot)] || value == merged[size_t(slot)] || slot == kSlotKerning)
                    continue;
                mixed[size_t(slot)] = true;
                if (slot == kSlotFont)
                    merged[size_t(slot)] = fromRun[size_t(slot)] && runSets ? kMixed : kMixedFormat;
                else
                    merged[size_t(slot)] = MixedValue(slot);
            }
        }
        ForgetRun();
    }
    // With no shared bit the result would read as plain text, so the mixed sentinel replaces it.
    if (mixed[kSlotFace] && merged[kSlotFace] == 0)
        merged[kSlotFace] = kMixed;
    // A slot for which no character was read passes its unset value on to the tool.
    for (int32_t slot = 0; slot < kRunAttributeCount; ++slot)
        record.charFormat.SetSlot(slot, merged[size_t(slot)]);
    record.paragraphFormat = format;
    record.styleId = styleId;
    tool->SetSettings(record);
    LoadParagraph(saved);
    caretOffset_ = caret;
}
