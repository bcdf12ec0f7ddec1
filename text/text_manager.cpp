/*
 * Edits the paragraphs of a story one at a time through a working cursor on the swap table.
 * Loading a paragraph makes it current and works out where its text begins; the editing methods
 * then change its block in place, and PutCursor marks it modified and stores the cursor back in
 * the table. Split, join, import and export are built from these steps, so each of them changes
 * which paragraph is current. A text length counts the end mark, which is why many steps work with
 * the length less one.
 */
#include "text/text_manager.h"

#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "platform/alerts.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kTextTool = 1;
constexpr uint8_t kReturn = '\r';

// The first paragraph of a line too long for one: the line is cut short by
// whole steps until it fits.
int64_t FirstPieceLength(int64_t length) {
    if (length <= kImportLimit)
        return length;
    // The division rounds up: one byte over the limit takes off one step, and so does a full step
    // over, while a step and one byte takes off two.
    return length - kImportCutStep * ((length - kImportLimit + kImportCutStep - 1) / kImportCutStep);
}

}  // namespace

// Counts the paragraphs ImportText makes from one line. Both cut with FirstPieceLength and must go
// on doing so, or the count is wrong. An empty line still gives one.
int64_t ImportedParagraphs(int64_t length) {
    int64_t paragraphs = 1;
    for (; length > kImportLimit; ++paragraphs)
        length -= FirstPieceLength(length);
    return paragraphs;
}

CTextManager::CTextManager(CSwapFile* swap)
    : CParagraphTable(swap), measurer_(std::make_unique<CDeviceTextMeasurer>()) {
    wrapOutline_.reserve(kWrapMaxPoints);
}

CTextManager::~CTextManager() = default;

void CTextManager::SetMeasurer(std::unique_ptr<CTextMeasurer> measurer) {
    // Null leaves the present measurer in place.
    if (measurer)
        measurer_ = std::move(measurer);
}

// ---- swap table ----

void CTextManager::SetOwnerEntry(const SwapEntry& entry) {
    // Only a different owner resets the offsets, selection and search; setting the same one again
    // keeps them. The test has to come before the base call takes over the new entry.
    if (entry.id != OwnerEntry().id) {
        textOffset_ = kParagraphHeaderSize;
        runListOffset_ = 0;
        selection_ = TextSelection{};
        findRange_ = FindRange{};
        foundMatch_ = 0;
        alignmentOffset_ = 0;
        justifyRemainder_ = 0;
        sparseJustify_ = 0;
    }
    CParagraphTable::SetOwnerEntry(entry);
}

int32_t CTextManager::LoadCursor(uint8_t mode) {
    const bool wasLoaded = cursor_.Has(kEntryLoaded);
    if (CParagraphTable::LoadCursor(mode) != 0)
        return 1;
    // Only a block that has just been brought in is checked; one already in memory is not checked
    // again.
    if (!wasLoaded) {
        MemHandle block = HandleOf(cursor_);
        if (!block || !IsSoundParagraphBlock(static_cast<const uint8_t*>(block->data), MemHandleSize(block),
                                             cursor_.flags)) {
            // A damaged paragraph stays in the swap file, unread.
            FreeData(&cursor_);
            cursor_.flags &= uint8_t(~kEntryModified);
            // The block is gone, so the offsets must be worked out again even on this failing
            // path.
            UpdateBlockOffsets();
            return 1;
        }
    }
    UpdateBlockOffsets();
    return 0;
}

uint16_t CTextManager::NewEntry(bool held) {
    const uint16_t id = CParagraphTable::NewEntry(held);
    UpdateBlockOffsets();
    caretOffset_ = 0;
    return id;
}

uint16_t CTextManager::InsertEntryAt(int32_t index, MemHandle handle, bool held) {
    const uint16_t id = CParagraphTable::InsertEntryAt(index, handle, held);
    UpdateBlockOffsets();
    // A new empty paragraph puts the caret at its start. With a given block the caret is left for
    // the caller to set, as SplitParagraph does.
    if (!handle)
        caretOffset_ = 0;
    return id;
}

// ---- the current paragraph ----

bool CTextManager::LoadParagraph(int32_t n) {
    // True means failure here, also for an index out of range, the reverse of most bool methods in
    // this class.
    if (!IsValidIndex(n))
        return true;
    if (LoadAt(n, 0) != 0)
        return true;
    return false;
}

// The pointer leads into the handle's data, so fetch it again after any resize, as the insert
// methods do.
uint8_t* CTextManager::Block() const {
    if (current_ < 0)
        return nullptr;
    MemHandle block = HandleOf(cursor_);
    return block ? static_cast<uint8_t*>(block->data) : nullptr;
}

uint16_t CTextManager::TextLength() const {
    const uint8_t* block = Block();
    return block ? BlockTextLength(block) : 0;
}

const uint8_t* CTextManager::Text() const { return MutableText(); }

uint8_t* CTextManager::MutableText() const {
    uint8_t* block = Block();
    return block ? block + textOffset_ : nullptr;
}

int32_t CTextManager::StyleId() const {
    const uint8_t* block = Block();
    return block ? BlockStyleId(block) : 0;
}

void CTextManager::SetStyleId(int32_t styleId) {
    if (uint8_t* block = Block()) {
        PutLE32(block, uint32_t(styleId));
        PutCursor();
    }
}

// The cursor is a working copy of the table entry; without this step a changed flag would not
// reach the table.
void CTextManager::PutCursor() {
    cursor_.flags |= kEntryModified;
    PutEntry(current_, cursor_);
}

// Writes the count alone. The caller moves the bytes and calls PutCursor.
void CTextManager::SetTextLength(uint16_t length) {
    if (uint8_t* block = Block())
        PutLE16(block + 4, length);
}

void CTextManager::SetRunListSize(uint16_t size) {
    if (uint8_t* block = Block())
        PutLE16(block + 6, size);
}

bool CTextManager::ResizeBlock(int64_t size) {
    MemHandle block = HandleOf(cursor_);
    if (!block)
        return CheckMemError(MemErrNullHandle);
    return CheckMemError(MemHandleResize(block, size));
}

bool CTextManager::CheckMemError(int32_t code) {
    if (code == 0)
        return true;
    ShowErrorAlert("Mem error in work.", code);
    return false;
}

// ---- the text buffer ----

bool CTextManager::GrowFor(int32_t n) {
    MemHandle block = HandleOf(cursor_);
    if (!block)
        return false;
    const int64_t capacity = int64_t(MemHandleSize(block)) - textOffset_;
    // The strict comparison leaves at least one byte spare after the insertion.
    if (TextLength() + int64_t(n) < capacity)
        return true;
    // An insertion of two and a half steps grows the block by three.
    const int64_t steps = n <= kParagraphGrowStep ? 1 : n / kParagraphGrowStep + 1;
    return ResizeBlock(int64_t(MemHandleSize(block)) + steps * kParagraphGrowStep);
}

void CTextManager::ShrinkFor(int32_t n) {
    MemHandle block = HandleOf(cursor_);
    if (!block || n <= 0)
        return;
    const int64_t size = MemHandleSize(block);
    const int64_t capacity = size - textOffset_;
    // Keeps the block unless more than one step would be free after the removal.
    if (TextLength() - int64_t(n) >= capacity - kParagraphGrowStep)
        return;
    const int64_t steps = n <= kParagraphGrowStep ? 1 : n / kParagraphGrowStep - 1;
    // The length still counts the n bytes being removed, so this must run before the new length is
    // set.
    const int64_t needed = int64_t(textOffset_) + TextLength() - n;
    const int64_t target = std::max({size - steps * kParagraphGrowStep, int64_t(kParagraphGrowStep), needed});
    if (target < size)
        MemHandleResize(block, target);
}

bool CTextManager::InsertRawChar(uint16_t offset, uint8_t ch) {
    const uint16_t length = TextLength();
    if (!Block() || offset > length || length + 1 > kMaxParagraphText)
        return false;
    MemHandle block = HandleOf(cursor_);
    if (length + 1 >= int64_t(MemHandleSize(block)) - textOffset_ &&
        !ResizeBlock(MemHandleSize(block) + kParagraphGrowStep))
        return false;
    // Taken after the resize, which may have moved the block.
    uint8_t* text = MutableText();
    // MemMove takes the source first. The tail moves up by one, end mark included.
    MemMove(text + offset, text + offset + 1, length - offset);
    text[offset] = ch;
    SetTextLength(uint16_t(length + 1));
    // The caret advances wherever the character went in, even behind it.
    ++caretOffset_;
    PutCursor();
    return true;
}

// The bytes must lie outside the current block, which may be resized and shifted before they are
// copied. Formatting runs are not adjusted here, and the caret advances by the count whatever the
// offset.
bool CTextManager::InsertChars(uint16_t offset, const uint8_t* bytes, uint16_t count) {
    const uint16_t length = TextLength();
    if (!Block() || offset > length)
        return false;
    if (int32_t(length) + count > kMaxParagraphText || !GrowFor(count))
        return false;
    uint8_t* text = MutableText();
    MemMove(text + offset, text + offset + count, length - offset);
    MemMove(bytes, text + offset, count);
    SetTextLength(uint16_t(length + count));
    caretOffset_ = uint16_t(caretOffset_ + count);
    PutCursor();
    return true;
}

void CTextManager::DeleteChars(uint16_t from, uint16_t to, uint16_t keep, bool moveCaret) {
    const uint16_t length = TextLength();
    if (!Block() || from >= length || to < from)
        return;
    int32_t count = 0;
    // Both ends are inclusive. With length 10, from 3 and keep 1, a to of 5 removes three bytes,
    // while a to of 9 is cut back to six, 3 through 8, and the end mark at 9 stays. With keep 0 a
    // to of 9 removes the end mark too.
    if (int32_t(to) >= int32_t(length) - keep || to >= length) {
        if (from == to)
            return;
        count = length - 1 - from;
    } else {
        count = to - from + 1;
    }
    if (count <= 0)
        return;
    uint8_t* text = MutableText();
    // The tail closes the gap before ShrinkFor may cut the end of the block off.
    MemMove(text + from + count, text + from, length - from - count);
    ShrinkFor(count);
    SetTextLength(uint16_t(length - count));
    PutCursor();
    if (moveCaret && keep == 0)
        ClampCaretOffset(uint16_t(std::max(0, caretOffset_ - count)), -1);
}

void CTextManager::ClampCaretOffset(uint16_t offset, int32_t direction) {
    const uint16_t length = TextLength();
    // The last place for the caret is on the end mark.
    if (length > 0 && offset >= length)
        offset = uint16_t(length - 1);
    // Between two lines of one paragraph the caret belongs to one of them.
    if (CTextLineTable* lines = Lines()) {
        TextLine line;
        for (int32_t i = 1; lines->GetLine(i, &line); ++i) {
            if (line.paragraph != current_)
                continue;
            if (offset >= line.start && offset < line.End())
                break;
            TextLine next;
            if (lines->GetLine(i + 1, &next) && next.paragraph == current_ && offset >= line.End() &&
                offset < next.start) {
                // If one line covers 0 to 9 and the next starts at 11, offset 10 becomes 11 going
                // forward and 9 otherwise.
                offset = direction > 0 ? next.start : uint16_t(line.End() > 0 ? line.End() - 1 : 0);
                break;
            }
        }
    }
    caretOffset_ = offset;
}

bool CTextManager::JoinWithNext(int32_t receiving) {
    if (Count() < 2 || receiving < 0 || receiving >= Count() - 1)
        return false;
    if (LoadParagraph(receiving + 1))
        return false;
    const uint16_t nextLength = TextLength();
    // Text and runs are copied out because loading the receiving paragraph replaces the cursor.
    // The end mark is left behind.
    std::vector<uint8_t> moved(Text(), Text() + nextLength - 1);
    std::vector<TextRun> runs = Runs();
    if (LoadParagraph(receiving))
        return false;
    const uint16_t length = TextLength();
    // Only one end mark survives: lengths 5 and 4 join to 8.
    if (int32_t(length) - 1 + nextLength > kMaxParagraphText) {
        PlayBeep(kBeepRefused);
        return false;
    }
    const std::vector<TextRun> own = Runs();
    const uint16_t at = uint16_t(length - 1);
    const uint16_t caret = caretOffset_;
    if (!moved.empty() && !InsertChars(at, moved.data(), uint16_t(moved.size())))
        return false;
    std::vector<TextRun> joined = own;
    for (TextRun run : runs) {
        // Runs of the second paragraph move by the length of the first without its end mark; with
        // length 5, a start of 0 becomes 4.
        run.start = uint16_t(run.start + at);
        run.end = uint16_t(run.end + at);
        joined.push_back(run);
    }
    if (!runs.empty())
        WriteRuns(joined);
    caretOffset_ = caret;
    // The second paragraph goes only once its text and runs are in the first, so a refused join
    // loses nothing.
    DeleteRange(receiving + 1, 1);
    LoadParagraph(receiving);
    caretOffset_ = at;
    return true;
}

// ---- plain text ----

int32_t CTextManager::ImportText(MemHandle text, bool fill) {
    // The result counts failures, so 0 is success.
    if (!text)
        return 0;
    int32_t sum = 0;
    int32_t at = 0;
    if (fill) {
        sum += UnloadAll(0);
        at = current_ + 1;
    } else {
        const int32_t paragraph = current_;
        if (paragraph < 0 || !SplitParagraph(caretOffset_))
            return 1;
        // The new paragraphs go between the head and the tail of the split one.
        at = paragraph + 1;
    }
    const auto* bytes = static_cast<const uint8_t*>(text->data);
    const int64_t size = MemHandleSize(text);
    auto addParagraphs = [&](int64_t from, int64_t n) {
        for (;;) {
            const int64_t take = FirstPieceLength(n);
            // An empty line passes here once as well and gives an empty paragraph. Failing to make
            // the entry ends the import; text that does not go in is only counted.
            if (InsertEntryAt(at, nullptr, false) == 0)
                return false;
            const uint16_t id = IdAt(current_);
            if (take > 0 && !InsertChars(0, bytes + from, uint16_t(take)))
                ++sum;
            // Unloaded at once, so a long import does not pile up loaded paragraphs.
            sum += UnloadEntry(id);
            ++at;
            from += take;
            n -= take;
            if (n == 0)
                break;
        }
        return true;
    };
    int64_t lineStart = 0;
    for (int64_t i = 0; i < size; ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        if (!addParagraphs(lineStart, i - lineStart))
            return sum + 1;
        // A return and line feed pair ends one line, so "a\r\n\nb" gives "a", an empty paragraph
        // and "b".
        if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    // A last line without a line end still counts, but a closing line end adds no empty paragraph.
    if (lineStart < size && !addParagraphs(lineStart, size - lineStart))
        return sum + 1;
    return sum;
}

int32_t CTextManager::ImportRoom() const { return std::max(0, kMaxSwapEntries - Count() - 1); }

int32_t CTextManager::ExportText(MemHandle* out) {
    *out = MemHandleNew(0);
    if (!*out)
        return 1;
    int32_t result = 0;
    for (int32_t i = 0; i < Count() && result == 0; ++i) {
        // A paragraph that does not load is left out without making the export fail.
        if (LoadParagraph(i))
            continue;
        const uint16_t length = TextLength();
        // End marks separate the paragraphs, so the last one goes without: lengths 3 and 4 give
        // six bytes.
        const uint16_t count = i + 1 < Count() ? length : uint16_t(length > 0 ? length - 1 : 0);
        if (count > 0 && MemHandleAppendBytes(Text(), *out, count) != 0)
            result = 1;
    }
    UnloadAll(0);
    return result;
}

bool CTextManager::SplitParagraph(uint16_t offset) {
    const int32_t p = current_;
    if (p < 0 || !Block())
        return false;
    const uint16_t length = TextLength();
    if (offset >= length - 1) {
        // At the end mark the new paragraph is empty.
        return InsertEntryAt(p + 1, nullptr, false) != 0;
    }
    // Both halves start as full copies, so the tail keeps the style and runs, and each is then
    // trimmed.
    MemHandle copy = HandleOf(cursor_);
    if (MemHandleDuplicate(&copy) != 0)
        return CheckMemError(MemLastError());
    // Saved now because the insertion makes the tail current and replaces the cursor.
    const uint8_t ownFlags = uint8_t(cursor_.flags & kEntryOwnFlags);
    if (InsertEntryAt(p + 1, copy, false) == 0) {
        // The copy belongs to the table only after a successful insertion.
        MemHandleFree(&copy);
        return false;
    }
    cursor_.flags = uint8_t((cursor_.flags & ~kEntryOwnFlags) | ownFlags);
    PutCursor();
    UpdateBlockOffsets();
    // The head keeps the text before the offset, the tail the rest.
    if (offset > 0) {
        // Runs are shifted while the text still has its old length. For "hello" and its end mark,
        // length 6, split at 2, this leaves "llo".
        ShiftRunsForDelete(0, offset);
        DeleteChars(0, uint16_t(offset - 1), 1, false);
    }
    if (LoadParagraph(p))
        return false;
    ShiftRunsForDelete(offset, uint16_t(length - 1 - offset));
    // The last byte before the end mark is at length - 2, so the same example removes 2 to 4 and
    // leaves "he".
    DeleteChars(offset, uint16_t(length - 2), 1, false);
    LoadParagraph(p + 1);
    caretOffset_ = 0;
    return true;
}

// ---- context ----

CTextLineTable* CTextManager::Lines() const { return frame_ ? LineTableOf(frame_) : nullptr; }

CFrame* CTextManager::ToolFrame() const {
    if (!document_)
        return nullptr;
    CDrawTool* tool = document_->Tool(kTextTool);
    return tool ? tool->Frame() : nullptr;
}

bool CTextManager::FramePrinting() const { return frame_ && frame_->PrintKind() != 0; }

const TextPreferences& CTextManager::Preferences() const {
    // A shared default lets callers hold the reference even with no document set.
    static const TextPreferences defaults;
    return document_ ? document_->textPreferences : defaults;
}

const CStyleTable& CTextManager::Styles() const {
    static const CStyleTable normalOnly;
    return document_ && document_->StyleTable() ? *document_->StyleTable() : normalOnly;
}
