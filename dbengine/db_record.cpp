/*
 * Keeps one address record as a byte image in file layout and gives its fields out, or takes them
 * in, as text, numbers or handles. Field positions are not stored; they follow from the length
 * bytes in the head, so a change to one field moves the bytes of those behind it. Text, dates and
 * category masks end up in SetFieldText, which keeps lengths, slack and flags in step. Notes and
 * pictures live in blocks of the memo file, and their fields hold just the block's offset as
 * digits. A memo block is written first and the field pointed at it afterwards, so a failed write
 * leaves the old reference standing.
 */
#include "dbengine/db_record.h"

#include "dbengine/field_table.h"
#include "dbengine/stored_bytes.h"
#include "platform/numbering.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

// The length bytes end the head: 8 + 28 = 36. A new field count would also need the fixed 28
// entries of types_ changed.
static_assert(kRecordLengthsOffset + kFieldCount == kRecordHeadSize);

namespace {

// A length is one byte, so even a damaged head gives at most 28 * 255 = 7140 and the sum cannot
// overflow.
int32_t SumOfLengths(const uint8_t* image) {
    int32_t sum = 0;
    for (int32_t i = 0; i < kFieldCount; ++i)
        sum += image[kRecordLengthsOffset + i];
    return sum;
}

// A handle holding the bytes, null for none.
MemHandle HandleOf(const void* bytes, int32_t count) {
    if (count <= 0)
        return nullptr;
    MemHandle h = MemHandleNew(uint32_t(count));
    if (h)
        std::memcpy(h->data, bytes, size_t(count));
    return h;
}

}  // namespace

// Needs just the 36 head bytes, so a caller can learn the full length before it has the rest. With
// fields of 20 bytes in total and slack 5 the result is 36 + 1 + 5 + 20 = 62; a blank record gives
// 37.
int32_t RecordImageLength(const uint8_t* image) {
    const int32_t slack = stored::GetBE32(image + kRecordSlackOffset);
    if (slack < 0)
        return std::numeric_limits<int32_t>::max();
    // Added in 64 bits because a damaged slack near the 32-bit limit would overflow; the result is
    // then capped at that limit.
    const int64_t length = int64_t(kRecordHeadSize) + 1 + slack + SumOfLengths(image);
    return int32_t(std::min<int64_t>(length, std::numeric_limits<int32_t>::max()));
}

// Touches the head alone; bytes behind it stay as they were, which is why Clear zeroes the whole
// image first.
void BlankRecordImage(uint8_t* head) {
    std::memset(head, 0, kRecordHeadSize);
    head[0] = kRecordMark;
    head[kRecordFlagsOffset] = RecordEmpty;
    stored::PutBE16(head + kRecordCountOffset, uint16_t(kFieldCount));
}

// The buffer gets its final size here: head, filler byte and the maximum length of each field.
// Edits shift bytes inside it and do not enlarge it. Clear writes into the image, so it has to
// come after the assign.
CDBRecord::CDBRecord() {
    int32_t longest = kRecordHeadSize + 1;
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        types_[size_t(id - 1)] = {DBFieldText, 0, uint8_t(::FieldMaxLength(id))};
        longest += ::FieldMaxLength(id);
    }
    types_[FieldDate - 1].type = DBFieldDate;
    types_[FieldImage - 1].type = DBFieldMemoRef;
    types_[FieldNotes - 1].type = DBFieldMemoRef;
    types_[FieldCategories - 1].type = DBFieldCategories;
    image_.assign(size_t(longest), 0);
    Clear();
}

void CDBRecord::Clear() {
    std::fill(image_.begin(), image_.end(), uint8_t(0));
    BlankRecordImage(image_.data());
}

// Copies the image with its flags, slack and memo references, but not the memo file or the date
// order. Both records then refer to the same memo blocks, so a block freed through one is gone for
// the other.
void CDBRecord::CopyFrom(const CDBRecord& other) {
    std::copy_n(other.image_.begin(), std::min(image_.size(), other.image_.size()), image_.begin());
}

void CDBRecord::SetFlag(uint8_t flag, bool on) {
    if (on)
        image_[kRecordFlagsOffset] |= flag;
    else
        image_[kRecordFlagsOffset] &= uint8_t(~flag);
}

int32_t CDBRecord::Slack() const { return stored::GetBE32(image_.data() + kRecordSlackOffset); }

void CDBRecord::SetSlack(int32_t slack) { stored::PutBE32(image_.data() + kRecordSlackOffset, slack); }

DBFieldType CDBRecord::FieldType(int32_t field) const {
    return IsField(field) ? types_[size_t(field - 1)].type : DBFieldType(0);
}

int32_t CDBRecord::FieldMaxLength(int32_t field) const {
    return IsField(field) ? types_[size_t(field - 1)].maxLength : 0;
}

// With lengths 5, 0 and 7 the third field has offset 5 and starts at byte 41. The result holds for
// the length bytes as they are now, so take it before changing one of them.
int32_t CDBRecord::FieldOffset(int32_t field) const {
    int32_t offset = 0;
    for (int32_t i = 1; i < field && i <= kFieldCount; ++i)
        offset += StoredLength(i);
    return offset;
}

int32_t CDBRecord::FieldAreaLength() const { return SumOfLengths(image_.data()); }

int32_t CDBRecord::FieldStart(int32_t field) const { return kRecordHeadSize + FieldOffset(field); }

// Images read from a damaged file may claim more bytes than the buffer
// holds; reads stop at the buffer's end.
int32_t CDBRecord::FieldBytesInBuffer(int32_t field) const {
    // The 1 taken off is the filler byte at the buffer's end. A field starting beyond the buffer
    // gives a negative room, which the clamp turns into 0.
    const int32_t room = BufferLength() - 1 - FieldStart(field);
    return std::clamp<int32_t>(room, 0, StoredLength(field));
}

// The buffer must have kFieldTextBufferSize bytes: a length byte allows up to 255, plus the
// terminator makes 256.
int32_t CDBRecord::GetFieldText(int32_t field, char* buffer) const {
    buffer[0] = '\0';
    if (!IsField(field))
        return 0;
    const int32_t length = FieldBytesInBuffer(field);
    std::memcpy(buffer, image_.data() + FieldStart(field), size_t(length));
    buffer[length] = '\0';
    return length;
}

// The record keeps its length in the file while edits fit its slack:
// shrinking a field adds to the slack, growing one uses it up first and
// then marks the record grown.
void CDBRecord::SetFieldText(int32_t field, const char* text) {
    if (!IsField(field))
        return;
    const int32_t area = FieldAreaLength();
    if (kRecordHeadSize + area > BufferLength() - 1)
        return;  // a damaged image; nothing can be placed safely
    // The text may come from this very image, which is about to move.
    const char* source = text ? text : "";
    char given[kFieldTextBufferSize];
    // The cut copy in given carries no terminator; from here on newLength alone says where it
    // ends.
    int32_t newLength = int32_t(strnlen(source, size_t(FieldMaxLength(field))));
    std::memcpy(given, source, size_t(newLength));
    const int32_t oldLength = StoredLength(field);
    // Only a damaged image with over-long fields can lack the room.
    newLength = std::min(newLength, oldLength + BufferLength() - 1 - kRecordHeadSize - area);
    const int32_t start = FieldStart(field);
    uint8_t* bytes = image_.data();
    // Setting the same text again does not mark the record changed, and the steps below then leave
    // the image as it was.
    if (newLength != oldLength || std::memcmp(bytes + start, given, size_t(newLength)) != 0)
        SetFlag(RecordChanged, true);
    const int32_t grow = newLength - oldLength;
    const int32_t following = kRecordHeadSize + area - (start + oldLength);
    // The following fields move before the new text goes in; the other way round a longer text
    // would overwrite the start of the next field. The ranges may overlap, hence memmove.
    std::memmove(bytes + start + newLength, bytes + start + oldLength, size_t(following));
    std::memcpy(bytes + start, given, size_t(newLength));
    bytes[kRecordLengthsOffset + field - 1] = uint8_t(newLength);
    // Slack and field lengths move against each other, so the image length stays the same while
    // slack lasts. With slack 4, growing a field from 5 to 8 bytes leaves slack 1; growing it on
    // to 10 would need 2, so slack becomes 0, the image is one byte longer and RecordGrew is set.
    const int64_t slack = int64_t(Slack()) - grow;
    if (slack < 0) {
        SetSlack(0);
        SetFlag(RecordGrew, true);
    } else {
        SetSlack(int32_t(slack));
    }
}

CategoryMask CDBRecord::GetCategories() const {
    char text[kFieldTextBufferSize];
    GetFieldText(FieldCategories, text);
    return CategoryMask(ParseLong(text, nullptr));
}

void CDBRecord::SetCategories(CategoryMask mask) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", unsigned(mask));
    SetFieldText(FieldCategories, text);
}

// An offset of 0 stands for no block, and is also the answer for a field that is not a memo
// reference.
int32_t CDBRecord::MemoBlockOffset(int32_t field) const {
    if (FieldType(field) != DBFieldMemoRef)
        return 0;
    char text[kFieldTextBufferSize];
    GetFieldText(field, text);
    return ParseLong(text, nullptr);
}

void CDBRecord::SetMemoRef(int32_t field, int32_t offset) {
    if (FieldType(field) != DBFieldMemoRef)
        return;
    // An empty field already means no block. Writing "0" into it would use up slack and mark the
    // record changed for nothing.
    if (offset == 0 && StoredLength(field) == 0)
        return;
    char text[16];
    SetFieldText(field, LongToText(offset, text));
}

int32_t CDBRecord::MemoLength(int32_t field) const {
    const int32_t offset = MemoBlockOffset(field);
    if (offset == 0 || !memo_)
        return 0;
    return memo_->BlockInfo(offset, nullptr, nullptr);
}

int32_t CDBRecord::FieldLength(int32_t field) const {
    switch (FieldType(field)) {
    case DBFieldText:
    case DBFieldDate:
    case DBFieldCategories: return StoredLength(field);
    case DBFieldMemoRef: return MemoLength(field);
    default: return 0;
    }
}

// The kind is filled in even when there is no block, so a caller has to test the handle to know
// whether data came back. The tag is written just on success.
MemHandle CDBRecord::ReadMemo(int32_t field, int32_t* kind, int32_t* tag) {
    const int32_t expected = field == FieldImage ? kMemoPicture : kMemoNotes;
    if (kind)
        *kind = expected;
    const int32_t offset = MemoBlockOffset(field);
    if (offset == 0 || !memo_)
        return nullptr;
    int32_t found = 0;
    int32_t foundTag = 0;
    MemHandle data = memo_->ReadBlock(offset, &found, &foundTag);
    if (!data)
        return nullptr;
    // The reference is reset to 0, which marks the record changed, but the block itself is not
    // freed.
    if (found != expected) {
        MemHandleFree(&data);
        SetMemoRef(field, 0);
        if (kind)
            *kind = kMemoWrongKind;
        return nullptr;
    }
    if (tag)
        *tag = foundTag;
    return data;
}

// Null or empty data means removal. The data handle is not freed here and stays with the caller.
int32_t CDBRecord::WriteMemo(int32_t field, MemHandle data, int32_t kind, int32_t tag, int32_t* kept) {
    if (kept)
        *kept = 0;
    if (FieldType(field) != DBFieldMemoRef)
        return 0;
    const int32_t old = MemoBlockOffset(field);
    if (!data || MemHandleSize(data) == 0 || !memo_ || !memo_->IsOpen()) {
        // Without a memo file there is no block to give up either: notes
        // and pictures then read as none.
        if (old != 0 && memo_ && memo_->IsOpen()) {
            if (kept)
                *kept = old;
            else
                memo_->FreeBlock(old);
        }
        SetMemoRef(field, 0);
        return 0;
    }
    int32_t error = 0;
    int32_t offset = old != 0 ? memo_->RewriteBlock(old, data, kind, tag, &error, kept != nullptr) : 0;
    // Settled before the fallback below, so an old reference that led to no block is not handed
    // back as one to free.
    const bool moved = offset != 0 && offset != old;
    // A reference to no block (a damaged record) gets a new one.
    if (offset == 0 && error == 0)
        offset = memo_->WriteNewBlock(data, kind, tag, &error);
    // Leaves before SetMemoRef, so the field still names its old block.
    if (offset == 0)
        return error;
    if (kept && moved)
        *kept = old;
    // If the block moved from 4096 to 8192, the field now reads "8192" and kept holds 4096.
    SetMemoRef(field, offset);
    return 0;
}

// Without freeBlock the reference is dropped and the block stays in the memo file, as is needed
// when another record still refers to it.
void CDBRecord::FreeMemoRef(int32_t field, bool freeBlock) {
    const int32_t offset = MemoBlockOffset(field);
    if (freeBlock && offset != 0 && memo_)
        memo_->FreeBlock(offset);
    if (FieldType(field) == DBFieldMemoRef && StoredLength(field) != 0)
        SetFieldText(field, "0");
}

void CDBRecord::FreeMemoBlocks(bool freeBlock) {
    FreeMemoRef(FieldImage, freeBlock);
    FreeMemoRef(FieldNotes, freeBlock);
}

// The handle returned is the caller's to free. The kind is set for memo fields alone.
MemHandle CDBRecord::GetFieldValue(int32_t field, int32_t* length, bool singleLine, int32_t* kind,
                                   int32_t* tag) {
    if (length)
        *length = 0;
    MemHandle value = nullptr;
    char text[kFieldTextBufferSize];
    switch (FieldType(field)) {
    case DBFieldText: value = HandleOf(text, GetFieldText(field, text)); break;
    case DBFieldDate:
        GetFieldText(field, text);
        // An unknown date order leaves the stored form.
        if (dateFormat_ != 3)
            StoredDateToText(text, dateFormat_);
        value = HandleOf(text, int32_t(std::strlen(text)));
        break;
    case DBFieldCategories:
        BitsToText(GetCategories(), kCategoryCount, 1, text);
        // The text has one character per category, so a record without categories still gives 14
        // characters, not null.
        value = HandleOf(text, kCategoryCount);
        break;
    case DBFieldMemoRef: {
        int32_t memoKind = 0;
        value = ReadMemo(field, &memoKind, tag);
        if (kind)
            *kind = memoKind;
        // Pictures leave here, since replacing line ends and tabs below would alter their binary
        // data.
        if (value && memoKind == kMemoPicture) {
            if (length)
                *length = int32_t(MemHandleSize(value));
            return value;
        }
        break;
    }
    default: return nullptr;
    }
    if (!value)
        return nullptr;
    auto* bytes = static_cast<char*>(value->data);
    const auto size = int32_t(MemHandleSize(value));
    if (singleLine) {
        // Replaced one for one, so the size stays the same and a CR LF pair becomes two spaces.
        for (int32_t i = 0; i < size; ++i) {
            if (bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t')
                bytes[i] = ' ';
        }
    }
    if (length)
        *length = size;
    return value;
}

// The length picks how source is read. A null source, or a length of 0, leaves count at 0: a text
// field is emptied and a memo field gives up its block.
int32_t CDBRecord::SetField(int32_t field, const void* source, int32_t length, int32_t kind, int32_t tag,
                            int32_t* keptBlock) {
    const DBFieldType type = FieldType(field);
    if (type == 0)
        return 0;
    // The source as bytes: its text form for every source but a handle.
    char text[kFieldTextBufferSize] = {};
    const uint8_t* bytes = nullptr;
    int32_t count = 0;
    MemHandle handle = nullptr;
    if (length == kFieldSourceHandle) {
        handle = static_cast<MemHandle>(const_cast<void*>(source));
        if (handle) {
            bytes = static_cast<const uint8_t*>(handle->data);
            count = int32_t(MemHandleSize(handle));
        }
    } else if (length == kFieldSourceInt) {
        LongToText(source ? *static_cast<const int32_t*>(source) : 0, text);
        bytes = reinterpret_cast<const uint8_t*>(text);
        count = int32_t(std::strlen(text));
    } else if (length == kFieldSourceCString) {
        bytes = static_cast<const uint8_t*>(source);
        count = source ? int32_t(std::strlen(static_cast<const char*>(source))) : 0;
    } else if (length > 0 && source) {
        bytes = static_cast<const uint8_t*>(source);
        count = length;
    }
    if (type == DBFieldMemoRef) {
        // A handle from the caller is passed on as it is; other sources get a temporary one, and
        // that alone is freed after the write.
        MemHandle owned = handle ? nullptr : HandleOf(bytes, count);
        const int32_t code = WriteMemo(field, handle ? handle : owned, kind, tag, keptBlock);
        MemHandleFree(&owned);
        return code;
    }
    // An integer is the mask itself. Its digits in text must not reach TextToBits below, which
    // reads one character per category.
    if (type == DBFieldCategories && length == kFieldSourceInt) {
        SetCategories(CategoryMask(source ? *static_cast<const int32_t*>(source) : 0));
        return 0;
    }
    // Cut to 255 bytes to leave room for the terminator; SetFieldText then cuts to the field's own
    // maximum. An integer source is already in text and needs no copy.
    const int32_t kept = std::min(count, kFieldTextBufferSize - 1);
    if (kept > 0 && bytes != reinterpret_cast<const uint8_t*>(text))
        std::memcpy(text, bytes, size_t(kept));
    text[kept] = '\0';
    switch (type) {
    case DBFieldDate:
        // Brought into stored form before SetFieldText, so its comparison with the old bytes is
        // between two stored dates.
        if (dateFormat_ != 3)
            NormalizeDateText(text, dateFormat_);
        SetFieldText(field, text);
        break;
    case DBFieldCategories: {
        uint32_t mask = 0;
        TextToBits(text, kCategoryCount, 1, &mask);
        SetCategories(mask);
        break;
    }
    default: SetFieldText(field, text); break;
    }
    return 0;
}
