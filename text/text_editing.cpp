// Typing, deleting, pasting and copying in the story being edited.
#include "text/text_manager.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/text_tool.h"
#include "host/input.h"
#include "platform/alerts.h"

#include <algorithm>
#include <array>

namespace {

// The code below counts a paragraph's closing return in TextLength(), as its last character.
// Clamps to length - 1 therefore keep the return, and only deleting a whole paragraph or joining
// two removes one.
constexpr uint8_t kReturn = '\r';
constexpr uint8_t kTab = '\t';
constexpr uint8_t kSpace = ' ';
// Shift+Return stores this zero byte inside the paragraph, so text has to be measured with
// TextLength() and not as a zero-terminated string.
constexpr uint8_t kLineEnd = 0;
constexpr int32_t kKeyBackspace = host::vk::Back;
constexpr int32_t kBeepMergeFieldBackspace = 12;
constexpr int32_t kMessageParagraphTooLarge = 4;
constexpr int32_t kMessagePasteTooLarge = 5;

// The override bits a paragraph break carries into the new paragraph.
constexpr uint16_t kCarriedOverrides = OverrideFirstIndent | OverrideRightIndent | OverrideLeftIndent |
                                       OverrideSpaceBefore | OverrideSpaceAfter | OverrideKeepTogether |
                                       OverrideKeepWithNext | OverrideAlignment | OverrideLeading |
                                       OverrideLineSpacing;

// The key field carries typed characters as well as key codes, so Delete counts only when
// navigationKey agrees with it.
bool IsDeletionKey(const ToolKeyEvent& event) {
    return event.key == kKeyBackspace ||
           (event.key == host::vk::Delete && event.navigationKey == host::vk::Delete);
}

// A control character the text has no use for: it would show as a box.
bool IsStrayControl(const ToolKeyEvent& event) {
    // A nonzero navigationKey means the code is a key and not a character, so it passes even when
    // its value falls in the control range.
    return event.navigationKey == 0 && ((event.key >= 0 && event.key < 0x20 && event.key != kKeyBackspace &&
                                         event.key != kTab && event.key != kReturn) ||
                                        event.key == 0x7F);
}

// The test is a numeric range, so it relies on the values from End to Down holding caret keys and
// nothing else.
bool IsCaretMovementKey(const ToolKeyEvent& event) {
    return event.key == event.navigationKey && event.key >= host::vk::End && event.key <= host::vk::Down;
}

// Typed quotes, plain or already curly.
bool IsDoubleQuote(uint8_t c) { return c == '"' || c == 0x93 || c == 0x94; }
bool IsSingleQuote(uint8_t c) { return c == '\'' || c == 0x91 || c == 0x92; }

// A quote opens at the paragraph start or after a space or tab, and closes after any other
// character. In say "hi" the quote at offset 4 follows a space and opens, while the one at offset
// 7 follows the i and closes.
bool OpensAfter(const uint8_t* text, uint16_t offset) {
    return offset == 0 || text[offset - 1] == kSpace || text[offset - 1] == kTab;
}

}  // namespace

// ---- smart quotes ----

bool CTextManager::GetSmartQuotes(uint8_t* opening, uint8_t* closing, bool isDouble) const {
    // When this returns false, opening and closing are left unwritten and the callers keep the
    // quote as it was typed.
    const TextPreferences& prefs = Preferences();
    if (!prefs.smartQuotes)
        return false;
    // Single quotes have one fixed pair. The chosen style matters to them only when it is
    // negative, which turns the replacement off.
    if (!isDouble) {
        if (prefs.quoteStyle < 0)
            return false;
        *opening = 0x60;
        *closing = 0xB4;
        return true;
    }
    // The row number is the stored quoteStyle value, so reordering rows would change what existing
    // preferences mean. Each row holds the opening byte, then the closing one: style 5 gives ( and
    // ).
    static constexpr std::array<std::array<uint8_t, 2>, 8> kPairs = {{
        {0x93, 0x94},
        {0x94, 0x94},
        {0x84, 0x93},
        {0xAB, 0xBB},
        {0xBB, 0xAB},
        {'(', ')'},
        {'[', ']'},
        {'{', '}'},
    }};
    if (prefs.quoteStyle < 0 || prefs.quoteStyle >= int32_t(kPairs.size()))
        return false;
    *opening = kPairs[size_t(prefs.quoteStyle)][0];
    *closing = kPairs[size_t(prefs.quoteStyle)][1];
    return true;
}

// ---- the key dispatcher ----

bool CTextManager::HandleKey(const ToolKeyEvent& event) {
    // The result tells whether the key was consumed. A refused key still returns true, while a
    // missing document or frame returns false.
    if (!document_)
        return false;
    // Stray characters are swallowed before the modified flag is set, so they don't mark the
    // document as changed.
    if (IsStrayControl(event))
        return true;
    document_->SetModifiedFlag(true);
    // The frame is fetched from the tool again for each key, because the handlers, relayout and
    // redraw below all work on frame_.
    frame_ = ToolFrame();
    if (!frame_)
        return false;
    // An oversized paragraph refuses what would grow it, but can always be
    // cut down and moved through.
    if (TextLength() > kTypingLimit && !IsDeletionKey(event) && !IsCaretMovementKey(event)) {
        ShowErrorAlertById(GroupText, kMessageParagraphTooLarge, 0);
        return true;
    }
    if (SelectionShown()) {
        KeyOverSelection(event);
    } else {
        KeyAtCaret(event);
        // A key handled at the caret can leave a selection showing, and then the tool's undo state
        // is released.
        if (SelectionShown())
            if (CTextTool* tool = TextTool())
                tool->FreeUndo();
    }
    ContinueInNextFrame(true);
    return true;
}

// ---- inserting ----

void CTextManager::InsertCharOrBreak(uint16_t offset, uint8_t c) {
    // A return splits the paragraph and formats the new one, and any other byte goes into the
    // current paragraph. Nothing is returned, so KeyAtCaret detects success by comparing current_
    // and TextLength() with their earlier values.
    if (!Block())
        return;
    if (c == kReturn) {
        // Format, next style and tabs are all read before the split, because after it current_
        // refers to the new paragraph.
        const int32_t p = current_;
        ParagraphFormat format;
        GetParagraphFormat(&format);
        const bool hadOverrides = HasOverrides() && (Overrides().mask & kCarriedOverrides);
        const int32_t nextStyle = NextStyleOf();
        const bool hadTabs = HasOwnTabs();
        const TabStopBlock tabs = OwnTabs();
        // A successful split must leave current_ on the paragraph after p. Otherwise the code
        // stops here, before it could restyle the wrong paragraph.
        if (!SplitParagraph(offset) || current_ != p + 1)
            return;
        caretOffset_ = 0;
        SetStyleId(nextStyle);
        // One carried override is enough to make all ten properties be compared with the next
        // style. If only alignment was overridden but the old paragraph has 6 of space after and
        // the next style 0, the new paragraph gets overrides for both, so it keeps looking like
        // the old one.
        if (hadOverrides) {
            ParagraphFormat next;
            Styles().GetStyleParagraphFormat(nextStyle, &next);
            ParagraphOverrides o;
            auto carry = [&o](bool differs, uint16_t bit) {
                if (differs)
                    o.mask = uint16_t(o.mask | bit);
            };
            carry(format.firstIndent != next.firstIndent, OverrideFirstIndent);
            carry(format.rightIndent != next.rightIndent, OverrideRightIndent);
            carry(format.leftIndent != next.leftIndent, OverrideLeftIndent);
            carry(format.spaceBefore != next.spaceBefore, OverrideSpaceBefore);
            carry(format.spaceAfter != next.spaceAfter, OverrideSpaceAfter);
            carry(format.keepTogether != next.keepTogether, OverrideKeepTogether);
            carry(format.keepWithNext != next.keepWithNext, OverrideKeepWithNext);
            carry(format.alignment != next.alignment, OverrideAlignment);
            carry(format.leading != next.leading, OverrideLeading);
            carry(format.lineSpacing != next.lineSpacing, OverrideLineSpacing);
            // Every value is filled in, whether or not it differs. The mask built above decides
            // which of them count as overrides.
            o.firstIndent = format.firstIndent;
            o.rightIndent = format.rightIndent;
            o.leftIndent = format.leftIndent;
            o.spaceBefore = format.spaceBefore;
            o.spaceAfter = format.spaceAfter;
            o.keepTogether = format.keepTogether;
            o.keepWithNext = format.keepWithNext;
            // The justify-but-last variant is not carried over, and the new paragraph gets plain
            // justification in its place.
            o.alignment = format.alignment == kAlignJustifyButLast ? kAlignJustify : format.alignment;
            o.leading = format.leading;
            o.lineSpacing = format.lineSpacing;
            if (o.mask != 0)
                SetOverrides(o);
            else
                RemoveOverrides();
        } else {
            RemoveOverrides();
        }
        // The tab stops come from the copy made before the split. Without own tabs the block is
        // removed, so the new paragraph doesn't keep one.
        if (hadTabs) {
            TabStopBlock copy = tabs;
            copy.inUse = 1;
            SetOwnTabs(copy);
        } else {
            RemoveTabBlock();
        }
    } else {
        // The character after a page-number field's first one would be
        // overwritten by the field.
        const bool afterPageField =
            offset > 0 && FindRunAt(uint16_t(offset - 1)) && (run_.flags & RunPageNumber);
        // The lookup above may have left a run in run_, and it must not outlive the insertion that
        // shifts the offsets.
        ForgetRun();
        // Runs and caret move only after the character is really in the text. After a page-number
        // field nothing is inserted and the caret stays where it was.
        if (!afterPageField && InsertRawChar(offset, c)) {
            ShiftRunsForInsert(offset, 1);
            caretOffset_ = uint16_t(offset + 1);
        }
    }
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
}

// ---- deleting ----

bool CTextManager::DeleteCharOrJoin(uint16_t offset, bool forward) {
    // Deletes the character at offset or joins two paragraphs. Forward on a return joins with the
    // next paragraph, not forward at offset 0 joins with the previous one, and every other case
    // removes one character. False means nothing was deleted.
    const uint8_t* text = Text();
    if (!text || offset >= TextLength())
        return false;
    int32_t receiving = current_;
    if (text[offset] != kReturn || !forward) {
        if (offset > 0 || forward) {
            ShiftRunsForDelete(offset, 1);
            // DeleteChars takes an inclusive end, so offset twice means one character. The runs
            // are shifted first, here and in the other deletions.
            DeleteChars(offset, offset, 1, false);
            caretOffset_ = offset;
            return true;
        }
        receiving = current_ - 1;
    }
    // The receiving paragraph needs one after it. This stops a backspace at the start of the story
    // and a Delete at its very end.
    if (Count() < 2 || receiving < 0 || receiving >= Count() - 1)
        return false;
    return JoinWithNext(receiving);
}

// Deletes from offset b of paragraph a up to, but not including, offset d of paragraph c. An empty
// or reversed range does nothing, and the last argument is ignored.
void CTextManager::DeleteRange(int32_t a, uint16_t b, int32_t c, uint16_t d, bool) {
    if (a > c || (a == c && b >= d))
        return;
    CTextTool* tool = TextTool();
    if (a == c) {
        // LoadParagraph returns nonzero on failure, so a true result here means there is no text
        // to work on.
        if (LoadParagraph(a))
            return;
        const uint16_t length = TextLength();
        // A range that covers the closing return takes the whole paragraph out of the table
        // instead of leaving an empty one.
        if ((tool && tool->ClickMode() == 4) || (b == 0 && d >= length)) {
            CParagraphTable::DeleteRange(a, 1);
            return;
        }
        // The clamp spares the closing return. With length 10, b 4 and d 10, to becomes 9 and
        // characters 4 to 8 go.
        const uint16_t to = std::min<uint16_t>(d, uint16_t(length - 1));
        if (to > b) {
            ShiftRunsForDelete(b, uint16_t(to - b));
            DeleteChars(b, uint16_t(to - 1), 1, false);
        }
        caretOffset_ = b;
        return;
    }
    // The loop only trims the two end paragraphs and counts the whole ones. Those are removed in
    // one call afterwards, so the indices a to c stay valid while it runs, and they always form
    // one unbroken block.
    int32_t firstRemovable = -1;
    int32_t removed = 0;
    for (int32_t p = a; p <= c; ++p) {
        if (LoadParagraph(p))
            break;
        const uint16_t length = TextLength();
        const bool removable = (p > a && p < c) || (p == a && b == 0) || (p == c && d >= length);
        if (removable) {
            if (firstRemovable < 0)
                firstRemovable = p;
            ++removed;
        } else if (p == a && b + 1 < length) {
            // Cuts the tail but keeps the return. With length 8 and b 3, four characters go, 3 to
            // 6, and the return at 7 stays.
            ShiftRunsForDelete(b, uint16_t(length - 1 - b));
            DeleteChars(b, uint16_t(length - 2), 1, false);
        } else if (p == c && d > 0) {
            ShiftRunsForDelete(0, d);
            DeleteChars(0, uint16_t(d - 1), 1, false);
        }
    }
    if (removed > 0)
        CParagraphTable::DeleteRange(firstRemovable, removed);
    // A result of 1 means both end paragraphs survived and now lie side by side, so they are
    // joined. For a 2 and c 5 with 3 and 4 removed, 5 - 2 - 2 is 1. Had paragraph 2 gone as well,
    // the result would be 0 and nothing is joined.
    if (c - removed - a == 1) {
        JoinWithNext(a);
    } else {
        // Paragraph a may have been the last one and be gone, so the index is clamped to what is
        // left.
        LoadParagraph(std::min(a, Count() - 1));
        caretOffset_ = 0;
    }
}

// A selected story is emptied outright, without reading the selection's offsets. The result is the
// paragraph count after the deletion.
int32_t CTextManager::DeleteSelection(bool keep) {
    if (document_ && document_->StoryTable()->IsStorySelected()) {
        DeleteAll();
    } else {
        TextSelection s;
        ReadSelection(&s);
        DeleteRange(s.startParagraph, s.startOffset, s.endParagraph, s.endOffset, keep);
    }
    // The story must keep at least one paragraph for the caret to stand in, so an emptied one gets
    // a new entry.
    if (Count() == 0)
        NewEntry(false);
    return Count();
}

// ---- relayout after an edit ----

void CTextManager::RelayoutEdited(bool redrawAll) {
    if (!document_ || !frame_)
        return;
    // Frame, paragraph and caret are saved because reflowing and drawing can move them. They are
    // put back below, with the frame restored before the tool attaches to it.
    CFrame* frame = frame_;
    const int32_t paragraph = current_;
    const uint16_t caret = caretOffset_;
    CFrameTable* table = document_->FrameTable();
    const bool endMoved = table->ReflowFrame(frame->ident.frameId);
    frame_ = frame;
    if (CTextTool* tool = TextTool())
        tool->AttachEngineToFrame();
    if (redrawAll && Lines()) {
        // Cleared first: the overflow mark drawn with the lines lies below them.
        ClearBelowLastLine(true);
        DrawTextFrame(1, Lines()->LineCount(), true, 0);
    }
    // When this frame's end has moved, the frames after it in the chain show different text and
    // need redrawing too.
    if (endMoved)
        table->InvalidateChainFrom(frame->ident.frameId);
    // The caret is clamped, not just assigned, so it stays valid in the reloaded paragraph.
    if (!LoadParagraph(paragraph))
        ClampCaretOffset(caret, 1);
}

// Last step of the key handlers, and the counterpart of their HideCaret calls. The position is
// taken before the engine is attached again, and the caret is shown only after that.
void CTextManager::ReattachAndShowCaret() {
    CTextTool* tool = TextTool();
    if (!tool)
        return;
    const TextPosition caret{uint16_t(current_), caretOffset_};
    lastEdit_ = caret;
    tool->AttachEngineToFrame();
    tool->ShowCaret();
    tool->Caret().Update(nullptr);
}

// ---- keys at the caret ----

bool CTextManager::KeyAtCaret(const ToolKeyEvent& event) {
    // Caret keys are handled before anything is hidden or changed, so they skip the editing and
    // relayout below.
    if (CaretKey(event, false))
        return true;
    CTextTool* tool = TextTool();
    if (!tool || !Block())
        return false;
    const uint16_t caret = caretOffset_;
    if (event.key == kKeyBackspace) {
        // A merge field can't be eaten one character at a time. It has to be selected whole and
        // then deleted.
        if (caret > 0 && MergeFieldIdAt(uint16_t(caret - 1)) >= 0) {
            PlayBeep(kBeepMergeFieldBackspace);
            return true;
        }
        tool->HideCaret();
        // Keeps the pending attributes alive, so the next typed character gets them in the branch
        // further down. Delete clears the flag instead.
        pendingAttributes_ = 1;
        bool deleted = false;
        // With the caret at 1 the character at offset 0 has to go, but offset 0 without forward
        // would join with the previous paragraph. Passing forward for this one case makes it a
        // plain deletion.
        if (caret >= 1)
            deleted = DeleteCharOrJoin(uint16_t(caret - 1), caret == 1);
        else if (current_ > 0)
            deleted = DeleteCharOrJoin(0, false);
        const bool joined = deleted && caret == 0;
        // Relaying a single line is enough only when a character left the same paragraph. After a
        // join, a failed deletion or a failed line relayout, the whole frame is reflowed.
        if (!deleted || joined || !RelayoutLine(caretOffset_))
            RelayoutEdited(true);
        // The caret may now lie in text that another frame of the chain shows, so the frame is
        // made to follow it.
        FollowChainToPosition();
        ReattachAndShowCaret();
        return true;
    }
    if (event.key == host::vk::Delete && event.navigationKey == host::vk::Delete) {
        if (MergeFieldIdAt(caret) >= 0) {
            PlayBeep(kBeepRefused);
            return true;
        }
        tool->HideCaret();
        pendingAttributes_ = 0;
        // Has to be read before the deletion, which takes this character away.
        const bool joining = Text()[caret] == kReturn;
        const bool deleted = DeleteCharOrJoin(caret, true);
        if (!deleted || joining || !RelayoutLine(caretOffset_))
            RelayoutEdited(true);
        ReattachAndShowCaret();
        return true;
    }
    uint16_t fieldStart = 0;
    const int32_t fieldLength = MergeFieldBefore(caret, &fieldStart);
    // Typing is refused strictly inside a merge field but allowed at both edges. For a field at 5
    // with length 3, carets 6 and 7 are refused while 5 and 8 are accepted.
    if (fieldStart != kNoRunOffset && fieldStart < caret && caret < fieldStart + fieldLength) {
        PlayBeep(kBeepRefused);
        return true;
    }
    tool->HideCaret();
    auto c = uint8_t(event.key);
    if (IsDoubleQuote(c) || IsSingleQuote(c)) {
        uint8_t opening = 0, closing = 0;
        if (GetSmartQuotes(&opening, &closing, IsDoubleQuote(c)))
            c = OpensAfter(Text(), caret) ? opening : closing;
    }
    if (c == kReturn && event.shift)
        c = kLineEnd;
    uint16_t values[kRunAttributeCount] = {};
    uint16_t collected = 0;
    // At a paragraph start or a break, attributes chosen in the tool are collected before the
    // insertion changes the text and position they are worked out from.
    if ((c == kReturn || c == kLineEnd || caret == 0) && ToolDiffersFromStyle())
        collected = PendingRunAttributes(caret, values);
    const int32_t paragraph = current_;
    const uint16_t lengthBefore = TextLength();
    InsertCharOrBreak(caret, c);
    const bool inserted = current_ != paragraph || TextLength() != lengthBefore;
    bool applied = false;
    // The collected attributes go on the new first character, and the flag is set so that the
    // characters typed next are checked for pending ones as well.
    if (collected && inserted && caret == 0 && c != kReturn) {
        SetRunAttributes(0, 1, collected, values, true);
        pendingAttributes_ = 1;
    } else if (pendingAttributes_ && inserted && c != kReturn && current_ == paragraph) {
        uint16_t pending[kRunAttributeCount] = {};
        const uint16_t mask = PendingRunAttributes(caret, pending);
        if (mask) {
            // Cleared as soon as the attributes are applied, because later characters typed after
            // this one no longer need them.
            pendingAttributes_ = 0;
            SetRunAttributes(caret, uint16_t(caret + 1), mask, pending, true);
            applied = true;
        }
    }
    // Loading the tool from the caret position would overwrite the attributes chosen in it, so
    // this is skipped when some were collected or applied.
    if (!collected && !applied)
        LoadToolFromPosition(-1);
    if (c != kReturn && c != kLineEnd) {
        TextPosition start, end;
        document_->FrameTable()->GetChainRange(frame_->ident.frameId, &start, &end);
        // Compares the typing position with the end of the text this frame shows. Text typed
        // beyond it doesn't appear here, so only the later frames and the overflow mark need work.
        const bool inFrame = current_ < end.paragraph || (current_ == end.paragraph && caret <= end.offset);
        if (inFrame) {
            ReflowAfterEdit(caret, true);
        } else {
            // The frame's last line may break inside the word typed into.
            if (current_ == end.paragraph)
                ReflowAfterEdit(caret, true);
            document_->FrameTable()->InvalidateChainFrom(frame_->ident.frameId);
            // Typed out of sight: the overflow mark says the text is there.
            DrawTextFrame(1, 0, true, 0);
        }
        // Reflowing may have loaded another paragraph, so the edited one is loaded again and the
        // caret set after the new character, or left in place if nothing was inserted.
        if (!LoadParagraph(paragraph))
            ClampCaretOffset(inserted ? uint16_t(caret + 1) : caret, 1);
        FollowChainToPosition();
    } else {
        // A break changes the lines or paragraphs that follow it, so the frame is reflowed in
        // full.
        RelayoutEdited(true);
        FollowChainToPosition();
    }
    ReattachAndShowCaret();
    return true;
}

// ---- keys over a selection ----

bool CTextManager::KeyOverSelection(const ToolKeyEvent& event) {
    if (CaretKey(event, true))
        return true;
    CTextTool* tool = TextTool();
    if (!tool || !frame_)
        return false;
    TextSelection s;
    ReadSelection(&s);
    // Remembered now because the flag is cleared further down, while later steps still depend on
    // it.
    const bool wholeStory = document_->StoryTable()->IsStorySelected();
    // A selection may take a merge field whole, never cut one.
    if (!wholeStory && s.startParagraph == s.endParagraph && !LoadParagraph(s.startParagraph)) {
        for (const TextRun& run : Runs()) {
            if (!(run.flags & RunMergeField))
                continue;
            const int32_t from = run.start;
            const int32_t to = from + int16_t(run.fieldLength);
            // Refuses a selection with either end strictly inside a field. For a field at 5 with
            // length 3, selecting 5 to 8 passes, but 6 to 8 and 2 to 7 are refused.
            if ((from < s.startOffset && s.startOffset < to) || (from < s.endOffset && s.endOffset < to)) {
                PlayBeep(kBeepRefused);
                return true;
            }
        }
    }
    const bool deleting = IsDeletionKey(event);
    auto c = uint8_t(event.key);
    // The quote direction depends on the character before the selection, so the start paragraph is
    // loaded first; current_ may be at the other end.
    if (!deleting && (IsDoubleQuote(c) || IsSingleQuote(c)) && !LoadParagraph(s.startParagraph)) {
        uint8_t opening = 0, closing = 0;
        if (GetSmartQuotes(&opening, &closing, IsDoubleQuote(c)))
            c = OpensAfter(Text(), s.startOffset) ? opening : closing;
    }
    if (!deleting && c == kReturn && event.shift)
        c = kLineEnd;
    tool->SelectionChanged(false);
    // The highlight is removed while the selected text still exists. After the deletion its place
    // could no longer be worked out from the selection.
    RemoveHighlight();
    DeleteSelection(true);
    // The story flag may be cleared only after DeleteSelection, which reads it to decide between
    // emptying the story and deleting a range. The zeroed selection then puts the caret at the
    // start.
    if (wholeStory) {
        document_->StoryTable()->SetStorySelected(false);
        document_->FrameTable()->SetStoryHighlightShown(frame_, false);
        s = TextSelection{};
    }
    ClearSelection();
    pendingAttributes_ = 0;
    // The start paragraph may have been deleted at the end of the story, so the index is clamped.
    // Paragraph 0 is the fallback, since DeleteSelection leaves at least one entry.
    if (LoadParagraph(std::min(s.startParagraph, Count() - 1)))
        LoadParagraph(0);
    ClampCaretOffset(wholeStory ? 0 : s.startOffset, 1);
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
    if (!deleting) {
        const uint16_t at = caretOffset_;
        InsertCharOrBreak(at, c);
        if (c != kReturn && current_ == int32_t(lastEdit_.paragraph)) {
            uint16_t values[kRunAttributeCount] = {};
            // The attributes are looked up at the position after the new character but applied to
            // that character alone, from at to at + 1.
            const uint16_t mask = PendingRunAttributes(uint16_t(at + 1), values);
            if (mask)
                SetRunAttributes(at, uint16_t(at + 1), mask, values, true);
        }
    }
    // Once a chained story is emptied, its end may be shown by a different frame, and editing
    // moves there.
    if (wholeStory && deleting) {
        lastEdit_ = TextPosition{};
        if (document_->FrameTable()->IsChained(frame_))
            if (CFrame* shown = document_->FrameTable()->FrameShowingEnd(frame_))
                frame_ = shown;
    }
    RelayoutEdited(!(wholeStory && deleting));
    frame_->BeginChange(ChangeStep::kStart, RegionState::kStale);
    frame_->MarkContentChanged(true);
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks | PageRedraw::kTyping);
    ReattachAndShowCaret();
    return true;
}

// ---- the clipboard window's text ----

int32_t CTextManager::PasteFromClipboardWnd(CTextManager& source) {
    // An empty or unreadable source changes nothing. The result is 1 on every path, so it doesn't
    // tell whether anything was pasted.
    const int32_t n = source.Count();
    if (n == 0 || source.LoadParagraph(0))
        return 1;
    const int32_t firstLength = source.TextLength();
    // A single paragraph merges into the current one, so both lengths count. With several, only
    // the text before the caret meets the first one: caret 10 and first length 50 need 62. The
    // check comes before the selection is deleted, so a refused paste leaves it intact.
    const int32_t needed = n == 1 ? TextLength() + firstLength : caretOffset_ + firstLength + 2;
    if (needed > kTypingLimit) {
        ShowErrorAlertById(GroupText, kMessagePasteTooLarge, 0);
        return 1;
    }
    if (SelectionShown()) {
        TextSelection s;
        ReadSelection(&s);
        RemoveHighlight();
        DeleteSelection(true);
        document_->FrameTable()->SetHighlightShown(frame_, false);
        if (!LoadParagraph(std::min(s.startParagraph, Count() - 1)))
            ClampCaretOffset(s.startOffset, 1);
    }
    const int32_t p = current_;
    const uint16_t caret = caretOffset_;
    // Splits at the caret, copies the source between the halves, then joins both seams. With p 4
    // and n 3 the copies land at 5 to 7 and the old tail at 8. Joining 4 with 5 moves the last
    // copy to 6, which is p + n - 1.
    if (n > 1) {
        InsertCharOrBreak(caret, kReturn);
        if (CopyEntries(source, 0, n - 1, p + 1) != 0)
            CheckMemError(MemErrNoMemory);
        source.UnloadAll(0);
        JoinWithNext(p);
        const int32_t last = p + n - 1;
        // Deleting forward on the closing return joins the last pasted paragraph with the tail of
        // the split one.
        if (!LoadParagraph(last))
            DeleteCharOrJoin(uint16_t(TextLength() - 1), true);
        lastEdit_.paragraph = uint16_t(last);
    } else {
        // The source's closing return is left out, so the text goes in without a break. A source
        // with nothing but the return gives 0 and inserts nothing.
        const auto count = uint16_t(firstLength - 1);
        // Text and runs are copied out first, because the source unloads its paragraphs before
        // they are used.
        const std::vector<uint8_t> text(source.Text(), source.Text() + count);
        const std::vector<TextRun> runs = source.Runs();
        source.UnloadAll(0);
        if (count > 0 && InsertChars(caret, text.data(), count)) {
            // Existing runs make room before the pasted ones are placed in the gap.
            ShiftRunsForInsert(caret, count);
            for (const TextRun& run : runs) {
                const auto from = uint16_t(caret + run.start);
                // Run offsets are moved by the caret, and the end is cut to the pasted length
                // because the return was dropped. With caret 10 and count 8, a run from 3 to 9
                // becomes 13 to 18.
                const auto to = uint16_t(caret + std::min<uint16_t>(run.end, count));
                if (run.flags & RunMergeField)
                    MarkMergeField(from, int16_t(run.fieldId), int16_t(run.fieldLength));
                // A run stores the page format plus one, and MarkPageNumberField adds that one
                // again, so it is taken off here.
                if (run.flags & RunPageNumber)
                    MarkPageNumberField(int16_t(run.pageFormat - 1), from);
                uint16_t values[kRunAttributeCount] = {};
                int32_t v = 0;
                // Values are packed in bit order, one for each set flag, with no gaps. If only
                // attributes 1 and 4 are set, they go to values[0] and values[1].
                for (int32_t k = 0; k < kRunAttributeCount; ++k)
                    if (run.flags & RunAttributeBit(k))
                        values[v++] = run.values[size_t(k)];
                if ((run.flags & kRunAttributeBits) && to > from)
                    SetRunAttributes(from, to, uint16_t(run.flags & kRunAttributeBits), values, true);
            }
            caretOffset_ = uint16_t(caret + count);
        }
    }
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
    RelayoutEdited(false);
    Point point;
    ComputeCaretPoint(&point, false);
    FollowChainToPosition();
    return 1;
}

// Copies whole paragraphs and then trims the copy, so the source text is never cut. False means
// there was no selection or the copy failed.
bool CTextManager::CopySelectionToClipboardWnd(CTextManager& target) {
    if (!SelectionShown())
        return false;
    const bool wholeStory = document_->StoryTable()->IsStorySelected();
    TextSelection s;
    ReadSelection(&s);
    const int32_t first = wholeStory ? 0 : s.startParagraph;
    const int32_t last = wholeStory ? Count() - 1 : s.endParagraph;
    // Copying reads through this manager's paragraphs, so the current one and the caret are saved
    // here and restored at the end.
    const int32_t current = current_;
    const uint16_t caret = caretOffset_;
    target.DeleteAll();
    const bool copied = target.CopyEntries(*this, first, last, 0) == 0;
    if (copied && !wholeStory) {
        if (!target.LoadParagraph(0) && s.startOffset > 0) {
            target.ShiftRunsForDelete(0, s.startOffset);
            target.DeleteChars(0, uint16_t(s.startOffset - 1), 1, false);
        }
        if (!target.LoadParagraph(target.Count() - 1)) {
            // Within one paragraph the head has already been cut, which moves the end left: a
            // selection from 4 to 9 now ends at 5. In a separate last paragraph the offset still
            // holds.
            const uint16_t end = first == last ? uint16_t(s.endOffset - s.startOffset) : s.endOffset;
            const uint16_t length = target.TextLength();
            // Only text between the selection's end and the closing return is cut, so the copied
            // paragraph keeps its return.
            if (end + 1 < length) {
                target.ShiftRunsForDelete(end, uint16_t(length - 1 - end));
                target.DeleteChars(end, uint16_t(length - 2), 1, false);
            }
        }
        target.UnloadAll(0);
    }
    LoadParagraph(current);
    caretOffset_ = caret;
    if (CTextTool* tool = TextTool())
        tool->SelectionChanged(true);
    return copied;
}

// ---- page-number fields ----

void CTextManager::MarkPageNumberField(int16_t format, uint16_t offset) {
    uint16_t fieldStart = 0;
    const int32_t fieldLength = MergeFieldBefore(offset, &fieldStart);
    // Unlike typing, marking is refused on a field's first character too, since it changes that
    // character instead of inserting before it. The minimum of 1 protects the character even if
    // the field reports no length.
    if (fieldStart != kNoRunOffset && fieldStart <= offset &&
        offset < fieldStart + std::max(1, fieldLength)) {
        PlayBeep(kBeepRefused);
        return;
    }
    // The last character, the closing return, can't carry a page number, so the offset must lie
    // before it.
    if (format < 0 || format > 4 || offset + 1 >= TextLength())
        return;
    const auto value = uint16_t(format + 1);
    SetRunAttributes(offset, uint16_t(offset + 1), RunPageNumber, &value, false);
    // The length is set after the run has been marked, from the number of characters the field
    // needs in this format.
    SetPageFieldLength(offset, PageFieldCharacters(offset, value, kNoRunOffset));
}
