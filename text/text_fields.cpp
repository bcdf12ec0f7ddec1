// Page-number and merge fields: their text is written again each time the
// paragraph is laid out.
#include "text/text_manager.h"

#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/merge_readers.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "platform/numbering.h"
#include "text/hyphenation.h"

#include <algorithm>
#include <cstring>

namespace {

// A character that a page number of the format writes.
bool IsPageNumberChar(uint8_t ch, uint16_t format) {
    switch (format) {
    case kPageArabic: return ch >= '0' && ch <= '9';
    // strchr also finds the string's closing zero, so a zero byte has to be ruled out first.
    case kPageRomanUpper: return ch != 0 && std::strchr("IVXLCDM", ch) != nullptr;
    case kPageRomanLower: return ch != 0 && std::strchr("ivxlcdm", ch) != nullptr;
    case kPageLettersUpper: return ch >= 'A' && ch <= 'Z';
    default: return ch >= 'a' && ch <= 'z';
    }
}

}  // namespace

// Refreshes one field per round and reads the runs anew each time, because a rewritten field can
// change its length and move the runs behind it.
void CTextManager::RefreshFields(uint16_t from) {
    if (!Block() || !(cursor_.flags & kParagraphHasRuns)) {
        ForgetRun();
        return;
    }
    // Held in 32 bits so that one past the last 16-bit offset does not wrap to 0 and start the
    // search over.
    uint32_t position = from;
    for (;;) {
        int32_t field = -1;
        uint16_t kinds = 0;
        // The first match in list order is taken, so the runs have to stand in ascending order of
        // start.
        for (const TextRun& run : Runs())
            if ((run.flags & (RunPageNumber | RunMergeField)) && run.start >= position) {
                field = run.start;
                kinds = run.flags;
                break;
            }
        if (field < 0)
            break;
        if (kinds & RunPageNumber)
            RefreshPageNumber(uint16_t(field));
        if (kinds & RunMergeField)
            RefreshMergeField(uint16_t(field));
        position = uint32_t(field) + 1;
    }
    ForgetRun();
}

// Returns false when the offset holds no page number that can be written. The dash stands in for
// the number when the frame lies on no page.
bool CTextManager::RefreshPageNumber(uint16_t offset) {
    if (!fieldsEnabled_ || !FindRunAt(offset) || !(run_.flags & RunPageNumber) ||
        run_.pageFormat < kPageArabic || run_.pageFormat > kPageLettersLower)
        return false;
    const uint16_t format = uint16_t(run_.pageFormat);
    const uint16_t length = TextLength();
    if (offset + 1 >= length || Text()[offset] == ' ')
        return false;
    PString number;
    PStrFromCStr(number, "-");
    if (frame_ && document_) {
        Rect bounds;
        frame_->GetBoundsRect(&bounds, false, 0);
        uint8_t placement = kPlacementPasteboard;
        const int32_t pageId = document_->CurrPage()->FindPageForRect(bounds, &placement);
        if (placement == kPlacementPage && pageId != -1) {
            const int16_t page = document_->CurrPage()->GetPageNumber(pageId);
            switch (format) {
            case kPageArabic: PStrFromLong(page, number); break;
            case kPageRomanUpper:
            case kPageRomanLower: NumberToRoman(page, number); break;
            default: NumberToLetters(page, number); break;
            }
            // The Roman and letter conversions serve both cases, so the lower-case formats are
            // converted afterwards. number[0] is the length and the characters follow it.
            if (format == kPageRomanLower || format == kPageLettersLower)
                LowerCaseText(reinterpret_cast<char*>(number + 1), number[0]);
        }
    }
    // Measured before the rewrite, while run_ still describes this field and its old characters
    // still stand in the text.
    const uint16_t old = PageFieldCharacters(offset, format, uint16_t(run_.fieldLength));
    const uint16_t written = RewriteField(offset, old, number + 1, number[0]);
    SetPageFieldLength(offset, written);
    return true;
}

// Counts the first character unseen, then those the format could write, up to the stored length.
// For "123" before the end mark, a stored length of 2 gives 2 and leaves the 3 alone; a stored
// length of 0 sets no limit and gives 3.
uint16_t CTextManager::PageFieldCharacters(uint16_t offset, uint16_t format, uint16_t written) const {
    const uint8_t* text = Text();
    const uint16_t length = TextLength();
    if (!text || offset + 1 >= length)
        return 0;
    // The pasteboard's "-" stands alone.
    if (text[offset] == '-')
        return 1;
    // Text typed right after the number is not the field's, even where the
    // number's characters could go on.
    const uint16_t limit = written == 0 || written == kNoRunOffset ? kNoRunOffset : written;
    uint16_t n = 1;
    // The count stops short of the paragraph's end mark and before a merge field that follows
    // directly.
    while (n < limit && offset + n + 1 < length && IsPageNumberChar(text[offset + n], format) &&
           MergeFieldIdAt(uint16_t(offset + n)) < 0)
        ++n;
    return n;
}

// Stores what was really written, which is the limit PageFieldCharacters uses at the next refresh.
void CTextManager::SetPageFieldLength(uint16_t start, uint16_t length) {
    std::vector<TextRun> runs = Runs();
    for (TextRun& run : runs)
        if ((run.flags & RunPageNumber) && run.start == start) {
            run.fieldLength = length;
            WriteRuns(runs);
            return;
        }
}

bool CTextManager::RefreshMergeField(uint16_t offset) {
    if (!frame_ || !FindRunAt(offset) || !(run_.flags & RunMergeField) || run_.fieldId < 0 ||
        run_.fieldLength < 0)
        return false;
    const int32_t fieldId = run_.fieldId;
    const uint16_t length = TextLength();
    // A field read from a damaged document may start past the text.
    if (offset >= length)
        return false;
    // The field's text never reaches past the end mark.
    const auto old = uint16_t(std::min<int32_t>(run_.fieldLength, length - 1 - offset));
    char value[std::max(kFieldTextBufferSize, kFieldNameBufferSize)] = {};
    if (frame_->ident.showData || FramePrinting())
        MergeFieldText(fieldId, value, FramePrinting());
    else
        FieldName(fieldId, value, NumberUnnamed::kNo, InBrackets::kYes);
    // An empty value becomes one blank, so that the field keeps a first character for its mark to
    // cover.
    if (value[0] == 0)
        std::strcpy(value, " ");
    const auto wanted = uint16_t(strnlen(value, sizeof value));
    const uint16_t written = RewriteField(offset, old, reinterpret_cast<const uint8_t*>(value), wanted);
    SetMergeFieldLength(offset, int16_t(written));
    return true;
}

uint16_t CTextManager::RewriteField(uint16_t offset, uint16_t oldLength, const uint8_t* text,
                                    uint16_t length) {
    // The attributes the field's own run gives its characters, without
    // making the field's mark longer than its first character.
    FindRunAt(offset);
    // Copied, because run_ is the shared result of the latest run lookup and the steps below may
    // replace it.
    const CurrentRun field = run_;
    uint16_t values[kRunAttributeCount] = {};
    int32_t n = 0;
    // The values are packed: one word for each set bit, in slot order, with no gaps for the bits
    // that are clear.
    for (int32_t k = 0; k < kRunAttributeCount; ++k)
        if (field.flags & RunAttributeBit(k))
            values[n++] = uint16_t(field.values[size_t(k)]);
    // The shared length is overwritten in place, and only the difference is deleted or inserted.
    // Turning "9" into "10" overwrites one character and inserts one.
    const uint16_t common = std::min(oldLength, length);
    std::memcpy(MutableText() + offset, text, common);
    PutCursor();
    if (oldLength > length) {
        // The end offset is inclusive. A field at 5 that shrinks from 3 characters to 1 deletes 6
        // to 7 and shifts the runs from 6 by 2.
        DeleteChars(uint16_t(offset + length), uint16_t(offset + oldLength - 1), 1, false);
        ShiftRunsForDelete(uint16_t(offset + length), uint16_t(oldLength - length));
        return length;
    }
    uint16_t written = common;
    const uint16_t caret = caretOffset_;
    for (uint16_t k = common; k < length; ++k) {
        const auto at = uint16_t(offset + k);
        // A failed insertion ends the field early; written then still matches the text, and the
        // callers store that length.
        if (!InsertRawChar(at, text[k]))
            break;
        ShiftRunsForInsert(at, 1);
        // A field with no old text has its first character inserted before
        // its mark, which the shift moved on: the mark comes back, or every
        // refresh would find it again one further on.
        const auto mark = uint16_t(at == offset ? offset + 1 : offset);
        std::vector<TextRun> runs = Runs();
        for (TextRun& run : runs)
            if (run.start == mark && (run.flags & (RunPageNumber | RunMergeField))) {
                run.start = offset;
                run.end = uint16_t(offset + 1);
            }
        WriteRuns(runs);
        if (field.flags & kRunAttributeBits)
            SetRunAttributes(at, uint16_t(at + 1), uint16_t(field.flags & kRunAttributeBits), values, true);
        ++written;
    }
    caretOffset_ = caret;
    return written;
}
