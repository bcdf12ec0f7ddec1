// The style runs and optional blocks of the current paragraph.
#include "text/text_manager.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "platform/little_endian.h"

#include <algorithm>

// Works out where the run list and the text start from the flags in cursor_. The optional parts
// lie in a fixed order after the header: overrides, tab block, run list, text. Call it again
// whenever a flag or the size of the run list changes, or the stored offsets point into the wrong
// part.
void CTextManager::UpdateBlockOffsets() {
    const uint8_t* block = Block();
    if (!block) {
        textOffset_ = kParagraphHeaderSize;
        runListOffset_ = 0;
        return;
    }
    uint16_t at = kParagraphHeaderSize;
    if (cursor_.flags & kParagraphHasOverrides)
        at += kParagraphOverridesSize;
    if (cursor_.flags & kParagraphHasTabs)
        at += kParagraphTabBlockSize;
    // Zero means there is no run list; a real list lies past the header.
    runListOffset_ = (cursor_.flags & kParagraphHasRuns) ? at : 0;
    if (cursor_.flags & kParagraphHasRuns)
        at = uint16_t(at + BlockRunListSize(block));
    textOffset_ = at;
}

// Unpacks the run list into a copy. Changes to the returned runs reach the paragraph only through
// WriteRuns.
std::vector<TextRun> CTextManager::Runs() const {
    std::vector<TextRun> runs;
    const uint8_t* block = Block();
    if (!block || !(cursor_.flags & kParagraphHasRuns))
        return runs;
    const uint8_t* at = block + runListOffset_;
    const uint8_t* end = at + BlockRunListSize(block);
    // Records differ in length with their flags, so the step comes from the record just read. The
    // loop ends when less than a record head is left.
    while (at + kTextRunHeadSize <= end) {
        runs.push_back(ReadTextRun(at));
        at += TextRunSize(runs.back().flags);
    }
    return runs;
}

// Passes the font id of each run that sets one through the given function, paragraph by paragraph.
// The walk ends at the first paragraph that fails to load or to be written; paragraphs before it
// keep their new ids.
void CTextManager::MapRunFonts(const std::function<int16_t(int16_t)>& to) {
    constexpr int32_t kFontSlot = 2;
    // Ties the slot number to its flag, so a reordering of the attributes fails to compile instead
    // of changing another value.
    static_assert(RunAttributeBit(kFontSlot) == RunFont);
    constexpr auto font = size_t(kFontSlot);
    const int32_t current = current_;
    const uint16_t caret = caretOffset_;
    bool written = true;
    for (int32_t n = 0; n < Count() && written && !LoadParagraph(n); ++n) {
        std::vector<TextRun> runs = Runs();
        bool changed = false;
        for (TextRun& run : runs) {
            if (!(run.flags & RunFont))
                continue;
            const auto id = uint16_t(to(int16_t(run.values[font])));
            changed = changed || id != run.values[font];
            run.values[font] = id;
        }
        // Only paragraphs in which an id really changed are written back.
        if (changed)
            written = WriteRuns(runs);
    }
    // The walk loads other paragraphs into the cursor, so the one it began with is loaded again
    // and its caret put back.
    LoadParagraph(current);
    caretOffset_ = caret;
}

// Replaces the whole run list and moves the text behind it to fit. Going from a list of 40 bytes
// to one of 60 moves the tail 20 bytes up; an empty vector takes the list out. The flag, the
// stored size and the offsets are brought in line before it returns true.
bool CTextManager::WriteRuns(const std::vector<TextRun>& runs) {
    uint8_t* block = Block();
    if (!block)
        return false;
    uint16_t listAt = kParagraphHeaderSize;
    if (cursor_.flags & kParagraphHasOverrides)
        listAt += kParagraphOverridesSize;
    if (cursor_.flags & kParagraphHasTabs)
        listAt += kParagraphTabBlockSize;
    const int32_t oldSize = (cursor_.flags & kParagraphHasRuns) ? BlockRunListSize(block) : 0;
    int32_t newSize = 0;
    for (const TextRun& run : runs)
        newSize += TextRunSize(run.flags);
    // The size of the list is stored in 16 bits. A longer list is refused here, before the block
    // has been touched.
    if (newSize > 0xFFFF)
        return CheckMemError(MemErrNoMemory);
    const auto size = int64_t(MemHandleSize(HandleOf(cursor_)));
    const int64_t tail = size - listAt - oldSize;
    // Growing makes room first and then moves the tail up. Shrinking moves the tail down first,
    // since cutting the block before that would lose the end of the text.
    if (newSize > oldSize) {
        if (!ResizeBlock(size + newSize - oldSize))
            return false;
        // Resizing can move the block, so the pointer taken before it must not be used again.
        block = Block();
        MemMove(block + listAt + oldSize, block + listAt + newSize, int32_t(tail));
    } else if (newSize < oldSize) {
        MemMove(block + listAt + oldSize, block + listAt + newSize, int32_t(tail));
        ResizeBlock(size + newSize - oldSize);
        block = Block();
    }
    uint8_t* at = block + listAt;
    for (const TextRun& run : runs) {
        WriteTextRun(run, at);
        at += TextRunSize(run.flags);
    }
    SetRunListSize(uint16_t(newSize));
    // The flag is set only for a list that holds something, because Runs and FindRunAt take it as
    // proof that there is one to read.
    if (newSize > 0)
        cursor_.flags |= kParagraphHasRuns;
    else
        cursor_.flags &= uint8_t(~kParagraphHasRuns);
    PutCursor();
    UpdateBlockOffsets();
    return true;
}

// Sets both pairs of bounds to -1, which no text offset matches. The other fields of run_ keep
// their values.
void CTextManager::ForgetRun() {
    cachedStart_ = -1;
    cachedEnd_ = -1;
    run_.start = -1;
    run_.end = -1;
}

// Finds the run that covers an offset and leaves it in run_; a run from 3 to 7 covers 3 through 6.
// When no run covers the offset, run_ goes back to its defaults, so nothing from an earlier search
// stays behind.
bool CTextManager::FindRunAt(uint16_t offset) {
    const uint8_t* block = Block();
    if (!block || !(cursor_.flags & kParagraphHasRuns) || offset == kNoRunOffset) {
        run_ = CurrentRun{};
        return false;
    }
    const uint8_t* at = block + runListOffset_;
    const uint8_t* end = at + BlockRunListSize(block);
    while (at + kTextRunHeadSize <= end) {
        // Start, end and flags are read straight from the record; the full decoding is left for
        // the one run that matches.
        const uint16_t start = GetLE16(at);
        const uint16_t stop = GetLE16(at + 2);
        const uint16_t flags = GetLE16(at + 10);
        if (offset >= start && offset < stop) {
            const TextRun run = ReadTextRun(at);
            run_.fieldId = int16_t(run.fieldId);
            run_.fieldLength = int16_t(run.fieldLength);
            run_.pageFormat = int16_t(run.pageFormat);
            // An attribute the run does not set gets its unset value, not whatever the decoded
            // record holds, so run_ can be read without checking the flags first.
            for (int32_t k = 0; k < kRunAttributeCount; ++k)
                run_.values[size_t(k)] = (flags & RunAttributeBit(k)) ? int16_t(run.values[size_t(k)])
                                                                      : kUnsetRunValues[size_t(k)];
            run_.start = int16_t(start);
            run_.end = int16_t(stop);
            run_.flags = flags;
            return true;
        }
        at += TextRunSize(flags);
    }
    run_ = CurrentRun{};
    return false;
}

// Gives the first run that ends or starts beyond the offset, which may be the run around it. With
// runs 2 to 5 and 8 to 10, offset 3 gives 2 to 5, offset 5 gives 8 to 10, and offset 10 leaves
// both results at -1.
void CTextManager::RunBoundsAfter(uint16_t offset, int32_t* start, int32_t* end) const {
    *start = -1;
    *end = -1;
    for (const TextRun& run : Runs())
        if (offset < run.start || offset < run.end) {
            *start = run.start;
            *end = run.end;
            return;
        }
}

namespace {

// An exact comparison: a run that sets kerning together with something else does not count.
bool IsKerningOnly(const TextRun& run) { return run.flags == RunKerning; }

}  // namespace

// Moves the runs to make way for inserted characters. Text typed at the end of a run joins it,
// while text typed at its start pushes it along: with a run from 2 to 5, three characters at 5
// give 2 to 8, and at 2 they give 5 to 8.
void CTextManager::ShiftRunsForInsert(uint16_t offset, uint16_t count) {
    std::vector<TextRun> runs = Runs();
    if (runs.empty() || count == 0)
        return;
    for (TextRun& run : runs) {
        if (run.start < offset && offset <= run.end) {
            // Kerning and merge field runs belong to particular characters, so they do not stretch
            // over new ones.
            if (!IsKerningOnly(run) && !(run.flags & RunMergeField))
                run.end = uint16_t(run.end + count);
        } else if (run.start >= offset) {
            // A run of kerning alone that starts at the insertion point stays there and so covers
            // the new text.
            if (IsKerningOnly(run) && run.start == offset)
                continue;
            run.start = uint16_t(run.start + count);
            run.end = uint16_t(run.end + count);
        }
    }
    WriteRuns(runs);
}

// Takes the deleted range c to e out of each run. A run from 4 to 10 becomes 2 to 6 when 2 to 6 is
// deleted, 1 to 7 when 0 to 3 is deleted, and empty when 2 to 12 is deleted.
void CTextManager::ShiftRunsForDelete(uint16_t offset, uint16_t count) {
    std::vector<TextRun> runs = Runs();
    if (runs.empty() || count == 0)
        return;
    // Held in 32 bits so that the sum of offset and count cannot wrap.
    const int32_t c = offset;
    const int32_t e = c + count;
    for (TextRun& run : runs) {
        if (c < run.start) {
            if (run.start < e) {
                if (e < run.end) {
                    run.start = uint16_t(c);
                    run.end = uint16_t(run.end - count);
                } else {
                    run.start = kNoRunOffset;
                    run.end = kNoRunOffset;
                }
            } else {
                run.start = uint16_t(run.start - count);
                run.end = uint16_t(run.end - count);
            }
        } else if (c < run.end) {
            // The deletion starts inside the run. A run from 4 to 10 becomes 4 to 8 both when 5 to
            // 7 is deleted and when 8 to 12 is.
            if (e < run.end) {
                run.end = uint16_t(run.end - count);
            } else {
                run.end = uint16_t(c);
                if (run.start == c)
                    run.start = kNoRunOffset;
            }
        }
    }
    // The emptied runs are written too; the call after it reads the list again and drops them.
    WriteRuns(runs);
    RemoveEmptyRuns();
}

// Writes only when there is something to drop. The second condition catches a paragraph whose flag
// is set although its list yields no runs; writing the empty list clears the flag.
void CTextManager::RemoveEmptyRuns() {
    std::vector<TextRun> runs = Runs();
    const auto empty = [](const TextRun& run) { return run.end <= run.start; };
    if (std::none_of(runs.begin(), runs.end(), empty) &&
        !(runs.empty() && (cursor_.flags & kParagraphHasRuns)))
        return;
    runs.erase(std::remove_if(runs.begin(), runs.end(), empty), runs.end());
    WriteRuns(runs);
}

namespace {

// The merged face of an old and a new value: added faces, or toggled ones
// when a face already set is applied again without the marker.
uint16_t MergedFace(uint16_t oldFace, uint16_t newFace) {
    // Zero takes off all faces, whatever was set.
    if (newFace == 0)
        return 0;
    // Without the marker, a new face that shares a bit with the old one toggles: old 3 and new 1
    // give 2. With no bit in common the faces are simply added.
    if ((newFace & kFaceAddMarker) || (newFace & oldFace) == 0) {
        // Condensed and extended exclude each other, so adding one takes the other off.
        uint16_t kept = oldFace;
        if (newFace & kFaceCondensed)
            kept = uint16_t(kept & ~kFaceExtended);
        if (newFace & kFaceExtended)
            kept = uint16_t(kept & ~kFaceCondensed);
        return uint16_t(kept | newFace);
    }
    return uint16_t(newFace ^ oldFace);
}

// Lays the added attributes over an old run and keeps the old bounds. Added attribute values win,
// but a merge field or page number format already on the run stays. The replace argument matters
// for the face alone: with it the new face is taken as it is, without it the two are merged.
TextRun Merged(const TextRun& old, const TextRun& added, bool replace) {
    TextRun run = old;
    if ((added.flags & RunMergeField) && !(old.flags & RunMergeField)) {
        run.fieldId = added.fieldId;
        run.fieldLength = added.fieldLength;
    }
    if ((added.flags & RunPageNumber) && !(old.flags & RunPageNumber))
        run.pageFormat = added.pageFormat;
    run.flags = uint16_t(old.flags | added.flags);
    for (int32_t k = 0; k < kRunAttributeCount; ++k) {
        const uint16_t bit = RunAttributeBit(k);
        if (!(added.flags & bit))
            continue;
        uint16_t value = added.values[size_t(k)];
        if (bit == RunStyle && !replace && (old.flags & RunStyle))
            value = MergedFace(old.values[size_t(k)], value);
        run.values[size_t(k)] = value;
    }
    return run;
}

TextRun Slice(TextRun run, uint16_t start, uint16_t end) {
    run.start = start;
    run.end = end;
    return run;
}

}  // namespace

// Applies attributes to a range by splitting the runs at its borders. Setting 4 to 9 over a run
// from 2 to 6 gives the old run for 2 to 4, a merged one for 4 to 6 and a new one for 6 to 9. It
// relies on the runs being in order without overlap, and does not join equal neighbours.
bool CTextManager::SetRunAttributes(uint16_t from, uint16_t to, uint16_t flags, const uint16_t* values,
                                    bool replace) {
    if (!Block() || to <= from)
        return false;
    TextRun added;
    added.flags = flags;
    // The values are packed: field id and field length, then the page format, then the attributes
    // in slot order, each present only if its flag is set. A caller that packs them otherwise
    // shifts all that follow.
    int32_t v = 0;
    if (flags & RunMergeField) {
        added.fieldId = values[v++];
        added.fieldLength = values[v++];
    }
    if (flags & RunPageNumber)
        added.pageFormat = values[v++];
    for (int32_t k = 0; k < kRunAttributeCount; ++k)
        if (flags & RunAttributeBit(k))
            added.values[size_t(k)] = values[v++];

    const std::vector<TextRun> runs = Runs();
    std::vector<TextRun> out;
    // Everything in the range before p has been dealt with; p only moves forward.
    uint16_t p = from;
    for (TextRun run : runs) {
        if (run.end <= p || p >= to) {
            out.push_back(run);
            continue;
        }
        // The gap before this run had no attributes, so it gets the added ones alone.
        if (p < run.start) {
            const auto gapEnd = std::min(to, run.start);
            out.push_back(Slice(added, p, gapEnd));
            p = gapEnd;
            if (p >= to) {
                out.push_back(run);
                continue;
            }
        }
        // The part of the run ahead of the range keeps its old look.
        if (run.start < p) {
            out.push_back(Slice(run, run.start, p));
            run.start = p;
        }
        // The range ends inside this run: with a run from 2 to 10 and the range 4 to 6, the piece
        // from 6 to 10 goes on unchanged.
        if (run.end > to) {
            out.push_back(Merged(Slice(run, p, to), added, replace));
            out.push_back(Slice(run, to, run.end));
            p = to;
        } else {
            out.push_back(Merged(run, added, replace));
            p = run.end;
        }
    }
    if (p < to)
        out.push_back(Slice(added, p, to));
    return WriteRuns(out);
}

// The run covers just one character, the one at offset; how far the field's text reaches is kept
// apart in the length value. Negative ids and lengths are refused because both are stored
// unsigned.
void CTextManager::MarkMergeField(uint16_t offset, int16_t fieldId, int16_t length) {
    if (fieldId < 0 || length < 0)
        return;
    const uint16_t values[2] = {uint16_t(fieldId), uint16_t(length)};
    SetRunAttributes(offset, uint16_t(offset + 1), RunMergeField, values, false);
    lastEdit_ = TextPosition{uint16_t(current_), caretOffset_};
}

// Returns the length of the last merge field that starts at the offset or whose run ends at or
// before it, and puts its start in the second argument. The offset may lie far beyond the field's
// text, so callers compare it with the length. Without a field the result is 0 and the start is
// kNoRunOffset.
int32_t CTextManager::MergeFieldBefore(uint16_t offset, uint16_t* start) const {
    *start = kNoRunOffset;
    if (offset == kNoRunOffset)
        return 0;
    int32_t length = 0;
    for (const TextRun& run : Runs()) {
        if (!(run.flags & RunMergeField) || run.start > offset)
            continue;
        if (run.start == offset || run.end <= offset) {
            *start = run.start;
            length = int16_t(run.fieldLength);
        }
    }
    return length;
}

// Goes by the field length and not by the end of the run: a field at 3 with length 5 answers for
// offsets 3 through 7. The result is -1 outside a field.
int32_t CTextManager::MergeFieldIdAt(uint16_t offset) const {
    for (const TextRun& run : Runs()) {
        if (!(run.flags & RunMergeField))
            continue;
        const int32_t length = int16_t(run.fieldLength);
        if (offset >= run.start && offset < run.start + length)
            return int16_t(run.fieldId);
    }
    return -1;
}

// Tells whether a position touches a field, looking at the character after it when atStart is set
// and otherwise at the one before. For a field at 3 with length 5, position 3 counts only with
// atStart and position 8 only without it.
bool CTextManager::IsInsideMergeField(uint16_t offset, bool atStart) const {
    const uint16_t probe = atStart ? offset : uint16_t(offset - 1);
    uint16_t start = 0;
    const int32_t length = MergeFieldBefore(probe, &start);
    if (start == kNoRunOffset)
        return false;
    if (offset == start && atStart)
        return true;
    return start <= offset && probe < start + length;
}

// Changes only the stored length of the field that starts exactly here; its run keeps its bounds.
void CTextManager::SetMergeFieldLength(uint16_t start, int16_t length) {
    if (length < 0 || !(cursor_.flags & kParagraphHasRuns))
        return;
    std::vector<TextRun> runs = Runs();
    for (TextRun& run : runs)
        if ((run.flags & RunMergeField) && run.start == start) {
            run.fieldLength = uint16_t(length);
            WriteRuns(runs);
            return;
        }
}

// ---- optional blocks ----

bool CTextManager::HasOverrides() const { return Block() && (cursor_.flags & kParagraphHasOverrides); }

ParagraphOverrides CTextManager::Overrides() const {
    return HasOverrides() ? ReadParagraphOverrides(Block() + kParagraphHeaderSize) : ParagraphOverrides{};
}

// Makes the block first if the paragraph has none. If there is no room for it, the paragraph stays
// as it was.
void CTextManager::SetOverrides(const ParagraphOverrides& overrides) {
    if (!HasOverrides() && !AddOverrides())
        return;
    WriteParagraphOverrides(overrides, Block() + kParagraphHeaderSize);
    PutCursor();
}

// Opens a gap behind the header and moves all that follows up. The flag is set only after the
// resize has worked, so a failure leaves block and flags in agreement.
bool CTextManager::AddOverrides() {
    if (!Block() || HasOverrides())
        return false;
    const auto size = int64_t(MemHandleSize(HandleOf(cursor_)));
    if (!ResizeBlock(size + kParagraphOverridesSize))
        return false;
    uint8_t* block = Block();
    MemMove(block + kParagraphHeaderSize, block + kParagraphHeaderSize + kParagraphOverridesSize,
            int32_t(size - kParagraphHeaderSize));
    // The gap still holds bytes of what was moved away, so it is cleared before it is read as
    // overrides.
    MemZero(block + kParagraphHeaderSize, kParagraphOverridesSize);
    cursor_.flags |= kParagraphHasOverrides;
    PutCursor();
    UpdateBlockOffsets();
    return true;
}

// The reverse of AddOverrides: the rest moves down over the block before the size is cut, so that
// the end of the text survives.
void CTextManager::RemoveOverrides() {
    if (!HasOverrides())
        return;
    const auto size = int64_t(MemHandleSize(HandleOf(cursor_)));
    uint8_t* block = Block();
    MemMove(block + kParagraphHeaderSize + kParagraphOverridesSize, block + kParagraphHeaderSize,
            int32_t(size - kParagraphHeaderSize - kParagraphOverridesSize));
    ResizeBlock(size - kParagraphOverridesSize);
    cursor_.flags &= uint8_t(~kParagraphHasOverrides);
    PutCursor();
    UpdateBlockOffsets();
}

bool CTextManager::HasOwnTabs() const { return Block() && (cursor_.flags & kParagraphHasTabs); }

namespace {

// The tab block comes after the overrides, so its place depends on whether they are there.
uint16_t TabBlockAt(uint8_t flags) {
    return uint16_t(kParagraphHeaderSize + ((flags & kParagraphHasOverrides) ? kParagraphOverridesSize : 0));
}

}  // namespace

TabStopBlock CTextManager::OwnTabs() const {
    return HasOwnTabs() ? ReadTabStopBlock(Block() + TabBlockAt(cursor_.flags)) : TabStopBlock{};
}

void CTextManager::SetOwnTabs(const TabStopBlock& tabs) {
    if (!HasOwnTabs() && !AddTabBlock())
        return;
    WriteTabStopBlock(tabs, Block() + TabBlockAt(cursor_.flags));
    PutCursor();
}

// Works like AddOverrides, but the gap opens after any overrides, so only the run list and the
// text move.
bool CTextManager::AddTabBlock() {
    if (!Block() || HasOwnTabs())
        return false;
    const auto size = int64_t(MemHandleSize(HandleOf(cursor_)));
    if (!ResizeBlock(size + kParagraphTabBlockSize))
        return false;
    uint8_t* block = Block();
    const uint16_t at = TabBlockAt(cursor_.flags);
    MemMove(block + at, block + at + kParagraphTabBlockSize, int32_t(size - at));
    MemZero(block + at, kParagraphTabBlockSize);
    cursor_.flags |= kParagraphHasTabs;
    PutCursor();
    UpdateBlockOffsets();
    return true;
}

void CTextManager::RemoveTabBlock() {
    if (!HasOwnTabs())
        return;
    const auto size = int64_t(MemHandleSize(HandleOf(cursor_)));
    uint8_t* block = Block();
    const uint16_t at = TabBlockAt(cursor_.flags);
    MemMove(block + at + kParagraphTabBlockSize, block + at, int32_t(size - at - kParagraphTabBlockSize));
    ResizeBlock(size - kParagraphTabBlockSize);
    cursor_.flags &= uint8_t(~kParagraphHasTabs);
    PutCursor();
    UpdateBlockOffsets();
}

// Styles name their successor, so the id is looked up by name. A style that is not found gives 0.
int32_t CTextManager::NextStyleOf() const {
    StyleRecord style;
    if (!Styles().FindStyle(StyleId(), &style))
        return 0;
    return Styles().FindStyleIdByName(style.nextStyleName);
}

// Kinds from 3 up are stored as an override in each paragraph of the selection, and 0 takes the
// override away again. Other values are refused.
void CTextManager::SetLineSpacing(int16_t kind) {
    if (kind < 0 || kind == 1 || kind == 2)
        return;
    const bool wholeStory = document_ && document_->StoryTable()->IsStorySelected();
    // The selection may run backward, so its ends are put in order first.
    int32_t first = std::min(selection_.startParagraph, selection_.endParagraph);
    int32_t last = std::max(selection_.startParagraph, selection_.endParagraph);
    if (wholeStory) {
        first = 0;
        last = Count() - 1;
    }
    const int32_t caretParagraph = current_;
    for (int32_t p = first; p <= last; ++p) {
        if (LoadParagraph(p))
            break;
        if (kind >= 3) {
            ParagraphOverrides o = Overrides();
            o.mask |= OverrideLineSpacing;
            o.lineSpacing = kind;
            SetOverrides(o);
        } else if (HasOverrides()) {
            ParagraphOverrides o = Overrides();
            o.mask = uint16_t(o.mask & ~OverrideLineSpacing);
            // Once no bit is left in the mask, the whole block is dropped instead of being kept
            // empty.
            if (o.mask == 0)
                RemoveOverrides();
            else
                SetOverrides(o);
        }
    }
    // The loop moved the cursor through the range; the caret's paragraph has to be current again.
    LoadParagraph(caretParagraph);
    if (!document_ || !frame_)
        return;
    if (wholeStory)
        document_->FrameTable()->MarkStoryForRelayout(false, frame_->ident.storyId);
    else
        document_->FrameTable()->MarkForRelayout(frame_->ident.frameId);
    document_->CurrPage()->RedrawPage(PageRedraw::kMarks);
}
