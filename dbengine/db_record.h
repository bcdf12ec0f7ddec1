#pragma once
// One address record as the record file stores it: a 36-byte head (mark,
// flags, field count, slack, 28 length bytes), the 28 fields back to back,
// the spare bytes and one filler byte. The image is kept in memory exactly
// as it lies in the file (count and slack big-endian), so it is read and
// written as bytes.
#include "dbengine/memo_file.h"
#include "platform/dates.h"
#include "platform/mem_handle.h"

#include <array>
#include <cstdint>
#include <vector>

enum DBFieldType : uint8_t {
    DBFieldText = 1,
    DBFieldDate = 2,        // yyyymmdd
    DBFieldCategories = 3,  // the mask as decimal digits
    DBFieldMemoRef = 4,     // the decimal offset of a memo block
};

// Bit 0 "Selected", bits 1-13 the user categories.
using CategoryMask = uint32_t;
constexpr int32_t kCategoryCount = 14;

constexpr uint8_t kRecordMark = 0xFC;
enum RecordFlag : uint8_t {
    RecordGrew = 0x10,     // longer than its place in the file
    RecordChanged = 0x20,  // a field was set to different bytes
    RecordEmpty = 0x40,    // freshly cleared
    RecordDeleted = 0x80,
};

constexpr int32_t kRecordHeadSize = 36;  // DBRecordHeader
constexpr int32_t kRecordFlagsOffset = 1;
constexpr int32_t kRecordCountOffset = 2;
constexpr int32_t kRecordSlackOffset = 4;
constexpr int32_t kRecordLengthsOffset = 8;
// Head, fields at their maximum lengths, and the filler byte.
constexpr int32_t kMaxRecordImageLength = 1956;

// Sources of CDBRecord::SetField, given as its length argument.
constexpr int32_t kFieldSourceCString = -1;
constexpr int32_t kFieldSourceInt = -2;  // a pointer to an int32
constexpr int32_t kFieldSourceHandle = -3;

// Reported when a memo field points to a block of the other kind.
constexpr int32_t kMemoWrongKind = 100;

// Room for any field's text and its terminator.
constexpr int32_t kFieldTextBufferSize = 256;

// 37 + slack + the 28 lengths of an image. A negative slack can only come
// from a damaged file and reads as an impossible length.
int32_t RecordImageLength(const uint8_t* image);
// Mark, flags = empty, 28 fields of length 0, slack 0.
void BlankRecordImage(uint8_t* head);

class CDBRecord {
public:
    CDBRecord();
    CDBRecord(const CDBRecord&) = delete;
    CDBRecord& operator=(const CDBRecord&) = delete;

    // The memo file whose blocks the notes and picture fields refer to
    // (not owned; none leaves memo fields without blocks).
    void SetMemoFile(CDBMemoFile* memo) { memo_ = memo; }
    CDBMemoFile* MemoFile() const { return memo_; }
    // The date order of dates given out and taken in as text; 3 = none.
    void SetDateFormat(DateFormat format) { dateFormat_ = format; }
    DateFormat GetDateFormat() const { return dateFormat_; }

    void Clear();
    void CopyFrom(const CDBRecord& other);

    uint8_t* Image() { return image_.data(); }
    const uint8_t* Image() const { return image_.data(); }
    int32_t BufferLength() const { return int32_t(image_.size()); }
    int32_t ImageLength() const { return RecordImageLength(image_.data()); }

    uint8_t Flags() const { return image_[kRecordFlagsOffset]; }
    bool HasFlag(uint8_t flag) const { return (Flags() & flag) != 0; }
    void SetFlag(uint8_t flag, bool on);
    int32_t Slack() const;
    void SetSlack(int32_t slack);

    DBFieldType FieldType(int32_t field) const;
    int32_t FieldMaxLength(int32_t field) const;
    // Bytes of the fields before this one.
    int32_t FieldOffset(int32_t field) const;

    // The field's bytes and a terminator into kFieldTextBufferSize bytes;
    // returns the length.
    int32_t GetFieldText(int32_t field, char* buffer) const;
    // Cut to the field's maximum; see the slack rules in the source.
    void SetFieldText(int32_t field, const char* text);

    CategoryMask GetCategories() const;
    void SetCategories(CategoryMask mask);

    int32_t MemoBlockOffset(int32_t field) const;
    void SetMemoRef(int32_t field, int32_t offset);
    int32_t MemoLength(int32_t field) const;
    // Types 1-3 the stored length, memo references their block's length.
    int32_t FieldLength(int32_t field) const;
    // The field's memo block; null when there is none or it is of the other
    // kind (the reference is then dropped and the kind reported as 100).
    MemHandle ReadMemo(int32_t field, int32_t* kind, int32_t* tag);
    // 0, or the error of a write that failed: the field then refers to its
    // old block, which still holds the old data. Without data the block is
    // given up. With kept given, a block the field moves away from is not
    // freed but handed back (0 for none), for the caller to free once no
    // stored record refers to it any more.
    int32_t WriteMemo(int32_t field, MemHandle data, int32_t kind, int32_t tag, int32_t* kept = nullptr);
    void FreeMemoRef(int32_t field, bool freeBlock);
    void FreeMemoBlocks(bool freeBlock);

    // The field's value as a new handle without terminator, null when empty.
    MemHandle GetFieldValue(int32_t field, int32_t* length, bool singleLine, int32_t* kind, int32_t* tag);
    // length: kFieldSource... or a byte count. 0, or the error of a memo
    // write that failed; keptBlock as WriteMemo's kept.
    int32_t SetField(int32_t field, const void* source, int32_t length, int32_t kind, int32_t tag,
                     int32_t* keptBlock = nullptr);

private:
    struct FieldTypeEntry {
        DBFieldType type;
        uint8_t zero;
        uint8_t maxLength;
    };
    bool IsField(int32_t field) const { return field >= 1 && field <= int32_t(types_.size()); }
    uint8_t StoredLength(int32_t field) const { return image_[size_t(kRecordLengthsOffset + field - 1)]; }
    int32_t FieldAreaLength() const;
    // Where the field's bytes start, and how many of them lie in the buffer.
    int32_t FieldStart(int32_t field) const;
    int32_t FieldBytesInBuffer(int32_t field) const;

    CDBMemoFile* memo_ = nullptr;
    DateFormat dateFormat_ = 0;
    std::array<FieldTypeEntry, 28> types_{};
    std::vector<uint8_t> image_;
};
