/*
 * Checks how CDBRecord keeps a record as one packed byte image, and how its notes and picture
 * fields refer to blocks in a CDBMemoFile. The image is a head with flags, slack and one length
 * byte per field, followed by the field texts back to back, so an edit moves the texts behind it
 * and settles the size difference against the slack. A memo field holds the block's offset as
 * decimal text, and the content is reached through the attached memo file. Tests on damaged or
 * random images check that reads stay within bounds, and the memo tests check when a block is
 * rewritten, moved, freed or kept.
 */
#include "dbengine/db_record.h"

#include "dbengine/field_table.h"
#include "dbengine/memo_file.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <cstring>
#include <string>

#include <sys/stat.h>

namespace {

using dbtest::HandleOf;

std::string Text(const CDBRecord& r, int field) {
    char buffer[kFieldTextBufferSize];
    r.GetFieldText(field, buffer);
    return buffer;
}

// Fetches a field as a caller would see it, in display form or from the memo file, where Text()
// shows the stored characters. The returned handle belongs to the caller and is freed here. length
// starts at -1, so the checks also prove that the call set it, to 0 when there is no value. The
// record is not const because reading a memo can reset a bad reference.
std::string Value(CDBRecord& r, int field, bool singleLine = false, int32_t* kind = nullptr) {
    int32_t length = -1;
    MemHandle h = r.GetFieldValue(field, &length, singleLine, kind, nullptr);
    if (!h) {
        EXPECT_EQ(length, 0);
        return "<null>";
    }
    std::string s(static_cast<char*>(h->data), MemHandleSize(h));
    EXPECT_EQ(length, int32_t(s.size()));
    MemHandleFree(&h);
    return s;
}

// A record as it was stored: no flags but the mark, the slack given.
void AsStored(CDBRecord* r, int32_t slack) {
    // Without clearing these flags, the marks left by filling the record would hide whether the
    // next edit sets them itself.
    r->SetFlag(RecordChanged | RecordEmpty | RecordGrew, false);
    r->SetSlack(slack);
}

TEST(RecordImageTest, ClearedImageAndItsLayout) {
    CDBRecord r;
    EXPECT_EQ(r.BufferLength(), kMaxRecordImageLength);
    EXPECT_EQ(r.ImageLength(), 37);
    // This pointer is taken before the edits and read after them, so the test also relies on edits
    // working inside the same buffer.
    const uint8_t* image = r.Image();
    EXPECT_EQ(image[0], 0xFC);
    EXPECT_EQ(image[1], RecordEmpty);
    EXPECT_EQ(image[2], 0x00);  // the field count, big-endian
    EXPECT_EQ(image[3], 28);

    r.SetFieldText(FieldLastName, "Smith");
    r.SetFieldText(FieldState, "NY");
    AsStored(&r, 0x01020304);
    // Slack is big-endian in bytes 4 to 7 and the lengths start at byte 8, one per field counted
    // from 1. The 5 in byte 11 is therefore the length of field 11 - 8 + 1 = 4, the last name
    // "Smith".
    const uint8_t expectedHead[12] = {0xFC, 0x00, 0x00, 0x1C, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 5};
    EXPECT_EQ(std::memcmp(image, expectedHead, sizeof expectedHead), 0);
    EXPECT_EQ(image[8 + FieldState - 1], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image + 36), 7), "SmithNY");
    // An offset is the sum of the lengths before the field, counted from the start of the texts at
    // byte 36: "Smith" puts the state at 5.
    EXPECT_EQ(r.FieldOffset(FieldState), 5);
    EXPECT_EQ(r.FieldOffset(FieldLastName), 0);
    // The length is worked out from the head alone, 37 fixed bytes plus texts plus slack, so it
    // may exceed the buffer. Code that reads a record by this length has to bound it first.
    EXPECT_EQ(r.ImageLength(), 37 + 7 + 0x01020304);

    uint8_t head[kRecordHeadSize];
    std::memset(head, 0xEE, sizeof head);
    BlankRecordImage(head);
    const uint8_t blank[kRecordHeadSize] = {0xFC, RecordEmpty, 0x00, 0x1C};
    EXPECT_EQ(std::memcmp(head, blank, sizeof head), 0);
    EXPECT_EQ(RecordImageLength(head), 37);
    // A negative slack only comes from a damaged file: no length fits it.
    head[4] = 0xFF;
    EXPECT_EQ(RecordImageLength(head), INT32_MAX);
}

TEST(RecordImageTest, SlackAbsorbsGrowthUntilItIsUsedUp) {
    CDBRecord r;
    // A new record has no slack, so these 50 bytes can only be taken by growing.
    r.SetFieldText(FieldStreet, std::string(50, 's').c_str());
    EXPECT_TRUE(r.HasFlag(RecordGrew));
    AsStored(&r, 0);
    const int32_t stored = r.ImageLength();
    // Shrinking from 50 to 40 puts the 10 spare bytes into the slack. The stored length stays 37 +
    // 50 = 87, which lets the record go back into its old place in the file.
    r.SetFieldText(FieldStreet, std::string(40, 's').c_str());
    EXPECT_EQ(r.Slack(), 10);
    EXPECT_EQ(r.ImageLength(), stored);
    EXPECT_TRUE(r.HasFlag(RecordChanged));
    r.SetFieldText(FieldStreet, std::string(50, 't').c_str());
    EXPECT_EQ(r.Slack(), 0);
    EXPECT_FALSE(r.HasFlag(RecordGrew));
    EXPECT_EQ(r.ImageLength(), stored);
    r.SetFieldText(FieldStreet, std::string(40, 's').c_str());
    // Going from 40 to 51 needs 11 bytes and the slack has 10. The slack drops to 0, the image
    // grows by the one byte left over, and RecordGrew tells that the old place is too small.
    r.SetFieldText(FieldStreet, std::string(51, 's').c_str());
    EXPECT_TRUE(r.HasFlag(RecordGrew));
    EXPECT_EQ(r.Slack(), 0);
    EXPECT_EQ(r.ImageLength(), stored + 1);
}

TEST(RecordImageTest, FieldsMoveAroundAnEditedField) {
    CDBRecord r;
    r.SetFieldText(FieldFirstName, "Anne");
    r.SetFieldText(FieldLastName, "Smith");
    r.SetFieldText(FieldCity, "Springfield");
    r.SetFieldText(FieldLastName, "Smithson-Hale");
    EXPECT_EQ(Text(r, FieldFirstName), "Anne");
    EXPECT_EQ(Text(r, FieldLastName), "Smithson-Hale");
    EXPECT_EQ(Text(r, FieldCity), "Springfield");
    r.SetFieldText(FieldLastName, "");
    EXPECT_EQ(Text(r, FieldLastName), "");
    EXPECT_EQ(Text(r, FieldCity), "Springfield");
    // With the last name emptied, just the 4 bytes of "Anne" lie before the city.
    EXPECT_EQ(r.FieldOffset(FieldCity), 4);
}

TEST(RecordImageTest, LimitsAndChangeMarks) {
    CDBRecord r;
    r.SetFieldText(FieldState, std::string(40, 'C').c_str());
    // Text beyond a field's maximum is cut off without an error; the state holds 4 bytes.
    EXPECT_EQ(Text(r, FieldState), "CCCC");
    AsStored(&r, 3);
    // Writing the text a field already holds is no change and must not mark the record, whereas
    // one different letter does, even with length and slack untouched.
    r.SetFieldText(FieldState, "CCCC");
    EXPECT_FALSE(r.HasFlag(RecordChanged));
    r.SetFieldText(FieldState, "CCCD");
    EXPECT_TRUE(r.HasFlag(RecordChanged));
    EXPECT_EQ(r.Slack(), 3);

    // Every field up to its maximum fills the buffer exactly.
    CDBRecord full;
    // 300 is more than a length byte can express, so each field is cut to its own maximum.
    // Neighbouring fields get different letters, so text landing in the wrong field would show;
    // field 28 gets 'A' + 2 = 'C'.
    for (int id = 1; id <= kFieldCount; ++id)
        full.SetFieldText(id, std::string(300, char('A' + id % 26)).c_str());
    EXPECT_EQ(full.ImageLength(), kMaxRecordImageLength);
    EXPECT_EQ(Text(full, FieldCategories), std::string(12, char('A' + 28 % 26)));
    EXPECT_EQ(Text(full, FieldImagePath).size(), 255u);

    // Outside the fields nothing happens.
    full.SetFieldText(0, "x");
    full.SetFieldText(29, "x");
    EXPECT_EQ(Text(full, 29), "");
    EXPECT_EQ(full.FieldLength(29), 0);
}

TEST(RecordImageTest, CopyTakesTheWholeImage) {
    CDBRecord a;
    CDBRecord b;
    a.SetFieldText(FieldCompany, "Corvenna");
    b.SetFieldText(FieldCity, "Elsewhere");
    b.CopyFrom(a);
    EXPECT_EQ(Text(b, FieldCompany), "Corvenna");
    EXPECT_EQ(Text(b, FieldCity), "");
    b.Clear();
    EXPECT_EQ(b.ImageLength(), 37);
    EXPECT_EQ(b.Flags(), RecordEmpty);
}

TEST(RecordImageTest, DamagedImageIsReadWithinTheBuffer) {
    CDBRecord r;
    // Lengths of 255 in 28 fields claim 7140 bytes of text, more than the buffer has room for.
    // Reads have to be clipped to the buffer, and an edit, which would move bytes by these
    // lengths, must leave the whole image alone, flags included.
    std::memset(r.Image() + kRecordLengthsOffset, 255, kFieldCount);
    std::string last = Text(r, FieldCategories);
    EXPECT_LE(last.size(), 255u);
    const std::string before(reinterpret_cast<const char*>(r.Image()), size_t(r.BufferLength()));
    r.SetFieldText(FieldState, "NY");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Image()), size_t(r.BufferLength())), before);
    char text[kFieldTextBufferSize];
    for (int id = 1; id <= kFieldCount; ++id)
        EXPECT_LE(r.GetFieldText(id, text), 255);
}

TEST(RecordValueTest, DatesByTheRecordsOrder) {
    CDBRecord r;
    // The date format decides how typed text is parsed and how the value is shown, while the
    // stored form stays year, month, day. Under format 0 "3/5/2024" is March 5; after the switch
    // to 1 the same stored 20240305 reads as 05/03/2024.
    r.SetField(FieldDate, "3/5/2024", kFieldSourceCString, 0, 0);
    EXPECT_EQ(Text(r, FieldDate), "20240305");
    EXPECT_EQ(Value(r, FieldDate), "03/05/2024");
    r.SetDateFormat(1);
    EXPECT_EQ(Value(r, FieldDate), "05/03/2024");
    r.SetField(FieldDate, "24/12/2023", kFieldSourceCString, 0, 0);
    EXPECT_EQ(Text(r, FieldDate), "20231224");
    r.SetDateFormat(3);
    EXPECT_EQ(Value(r, FieldDate), "20231224");
    // Format 3 does no conversion either way: the digits come out as stored, and typed text is
    // kept as it is, dashes included.
    r.SetField(FieldDate, "2023-12-24", kFieldSourceCString, 0, 0);
    EXPECT_EQ(Text(r, FieldDate), "2023-12-24");
    r.SetDateFormat(0);
    r.SetField(FieldDate, "", kFieldSourceCString, 0, 0);
    EXPECT_EQ(Value(r, FieldDate), "<null>");
}

TEST(RecordValueTest, CategoriesAsDigitText) {
    CDBRecord r;
    EXPECT_EQ(r.GetCategories(), 0u);
    // The mask is stored as a decimal number but shown as 14 digits with the lowest bit first. 5
    // has bits 0 and 2 set, which gives "101" and eleven zeros.
    r.SetCategories(5);
    EXPECT_EQ(Text(r, FieldCategories), "5");
    EXPECT_EQ(Value(r, FieldCategories), "10100000000000");
    // Text given to this field is read as such digits, not as a number: "0110" sets bits 1 and 2,
    // so the mask is 2 + 4 = 6. An integer source is the mask itself, as with 8193 = 8192 + 1,
    // bits 13 and 0.
    r.SetField(FieldCategories, "0110", kFieldSourceCString, 0, 0);
    EXPECT_EQ(r.GetCategories(), 6u);
    const int32_t mask = 8193;
    r.SetField(FieldCategories, &mask, kFieldSourceInt, 0, 0);
    EXPECT_EQ(Text(r, FieldCategories), "8193");
    EXPECT_EQ(Value(r, FieldCategories), "10000000000001");
    r.SetCategories(0);
    EXPECT_EQ(Text(r, FieldCategories), "0");
    EXPECT_EQ(Value(r, FieldCategories), "00000000000000");
}

TEST(RecordValueTest, TextSourcesAndSingleLineValues) {
    CDBRecord r;
    r.SetField(FieldTitle, "Dr.\tMed\r\nvet", kFieldSourceCString, 0, 0);
    EXPECT_EQ(Value(r, FieldTitle), "Dr.\tMed\r\nvet");
    // Tab, carriage return and line feed each turn into one space, so "\r\n" leaves two and the
    // length stays the same.
    EXPECT_EQ(Value(r, FieldTitle, true), "Dr. Med  vet");
    // A positive number in place of a source kind is a byte count; 11 bytes end after
    // "Springfield".
    r.SetField(FieldCity, "Springfield and more", 11, 0, 0);
    EXPECT_EQ(Text(r, FieldCity), "Springfield");
    const int32_t number = -42;
    r.SetField(FieldPhone1, &number, kFieldSourceInt, 0, 0);
    EXPECT_EQ(Text(r, FieldPhone1), "-42");
    MemHandle h = HandleOf("from a handle");
    r.SetField(FieldCompany, h, kFieldSourceHandle, 0, 0);
    // SetField copies the text and leaves the handle to its caller, so it can be freed before the
    // field is read.
    MemHandleFree(&h);
    EXPECT_EQ(Text(r, FieldCompany), "from a handle");
    r.SetField(FieldCompany, nullptr, kFieldSourceHandle, 0, 0);
    EXPECT_EQ(Value(r, FieldCompany), "<null>");
    EXPECT_EQ(Value(r, 0), "<null>");
}

// Gives each test a newly created memo file and an empty record attached to it. The record works
// through the address of memo, which is declared first and therefore outlives it.
class RecordMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dbtest::NewFolder() + "people.mbl";
        ASSERT_EQ(memo.Create(dbtest::PathOf(path)), 0);
        record.SetMemoFile(&memo);
    }
    CDBMemoFile memo;
    CDBRecord record;
    std::string path;
};

TEST_F(RecordMemoTest, NotesAndPictureLiveInTheMemoFile) {
    MemHandle notes = HandleOf("Call\r\nafter 5");
    record.SetField(FieldNotes, notes, kFieldSourceHandle, kMemoNotes, 0);
    MemHandleFree(&notes);
    const int32_t offset = record.MemoBlockOffset(FieldNotes);
    EXPECT_EQ(offset, 16);
    EXPECT_EQ(Text(record, FieldNotes), "16");
    // For a memo field the length is that of the text in the block, 13 bytes, not that of the
    // stored reference "16".
    EXPECT_EQ(record.FieldLength(FieldNotes), 13);
    EXPECT_EQ(record.MemoLength(FieldNotes), 13);
    int32_t kind = 0;
    EXPECT_EQ(Value(record, FieldNotes, true, &kind), "Call  after 5");
    EXPECT_EQ(kind, kMemoNotes);

    record.SetField(FieldImage, "\r\nJPEG\t", kFieldSourceCString, kMemoPicture, 7);
    int32_t tag = 0;
    MemHandle picture = record.ReadMemo(FieldImage, &kind, &tag);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(kind, kMemoPicture);
    EXPECT_EQ(tag, 7);
    MemHandleFree(&picture);
    // Pictures are never made single-line.
    EXPECT_EQ(Value(record, FieldImage, true, &kind), "\r\nJPEG\t");

    // Same length: in place; longer: moved, the old place freed.
    record.SetField(FieldNotes, "Call before 5", kFieldSourceCString, kMemoNotes, 0);
    EXPECT_EQ(record.MemoBlockOffset(FieldNotes), offset);
    record.SetField(FieldNotes, "Call before 5 or after 9", kFieldSourceCString, kMemoNotes, 0);
    EXPECT_NE(record.MemoBlockOffset(FieldNotes), offset);
    // The freed place counts 29 bytes: the 13 of the old text and 16 more that the block takes up
    // besides it.
    EXPECT_EQ(memo.FreeSpace(), 16 + 13);

    record.SetField(FieldNotes, nullptr, kFieldSourceHandle, kMemoNotes, 0);
    EXPECT_EQ(Text(record, FieldNotes), "0");
    EXPECT_EQ(record.FieldLength(FieldNotes), 0);
}

TEST_F(RecordMemoTest, ABlockOfTheOtherKindIsDropped) {
    record.SetField(FieldImage, "JPEG", kFieldSourceCString, kMemoPicture, 0);
    // Points the notes at the picture's block. The read must refuse it by its kind and reset the
    // notes reference without freeing the block, which the picture still uses. The second read
    // then finds no reference and reports the field's own kind.
    record.SetMemoRef(FieldNotes, record.MemoBlockOffset(FieldImage));
    int32_t kind = 0;
    EXPECT_EQ(record.ReadMemo(FieldNotes, &kind, nullptr), nullptr);
    EXPECT_EQ(kind, kMemoWrongKind);
    EXPECT_EQ(Text(record, FieldNotes), "0");
    // The picture itself stays.
    EXPECT_EQ(Value(record, FieldImage), "JPEG");
    EXPECT_EQ(record.ReadMemo(FieldNotes, &kind, nullptr), nullptr);
    EXPECT_EQ(kind, kMemoNotes);
}

TEST_F(RecordMemoTest, ReferencesSetAndFreed) {
    record.SetMemoRef(FieldNotes, 0);
    EXPECT_EQ(Text(record, FieldNotes), "");
    // The city is not a memo field, so a reference set on it is ignored instead of ending up as
    // the text "99".
    record.SetMemoRef(FieldCity, 99);
    EXPECT_EQ(Text(record, FieldCity), "");
    EXPECT_EQ(record.MemoBlockOffset(FieldCity), 0);

    record.SetField(FieldNotes, "notes", kFieldSourceCString, kMemoNotes, 0);
    record.SetField(FieldImage, "image", kFieldSourceCString, kMemoPicture, 0);
    // With false the references go to 0 but no free space is recorded; with true, as below, the
    // block's place appears in the free list.
    record.FreeMemoBlocks(false);
    EXPECT_EQ(Text(record, FieldNotes), "0");
    EXPECT_EQ(Text(record, FieldImage), "0");
    EXPECT_EQ(memo.FreeSpace(), 0);

    const int32_t number = 16;
    // An integer written to a memo field becomes note text, not a block offset, so the value reads
    // back as "16".
    record.SetField(FieldNotes, &number, kFieldSourceInt, kMemoNotes, 0);
    const int32_t offset = record.MemoBlockOffset(FieldNotes);
    EXPECT_EQ(Value(record, FieldNotes), "16");
    record.FreeMemoRef(FieldNotes, true);
    EXPECT_EQ(Text(record, FieldNotes), "0");
    EXPECT_EQ(memo.FreeEntryAt(0).offset, offset);

    // A reference into free space or beyond the file reads as nothing.
    record.SetMemoRef(FieldNotes, offset);
    EXPECT_EQ(Value(record, FieldNotes), "<null>");
    record.SetMemoRef(FieldImage, 1 << 30);
    EXPECT_EQ(Value(record, FieldImage), "<null>");
    EXPECT_EQ(record.FieldLength(FieldImage), 0);
    record.SetMemoRef(FieldImage, -20);
    EXPECT_EQ(Value(record, FieldImage), "<null>");
}

// A note made longer, shorter or rewritten in place while every write to
// the memo file fails: the record keeps pointing at the old note, which
// reads as before, and the failure comes back to the caller.
TEST_F(RecordMemoTest, AFailedWriteKeepsTheReferenceAndTheOldNotes) {
    record.SetField(FieldNotes, "the old notes", kFieldSourceCString, kMemoNotes, 0);
    record.SetField(FieldImage, "picture", kFieldSourceCString, kMemoPicture, 0);
    const int32_t offset = record.MemoBlockOffset(FieldNotes);
    for (const char* notes : {"the new notes, longer than before", "short", "THE NEW NOTES"}) {
        SCOPED_TRACE(notes);
        MemHandle h = HandleOf(notes);
        {
            dbtest::FailingWrite full(1, {".mbl"});
            EXPECT_EQ(record.WriteMemo(FieldNotes, h, kMemoNotes, 0), 112);
            // Confirms that a write was really attempted and failed, so the error above did not
            // come from a check made before writing.
            EXPECT_TRUE(full.Failed());
        }
        MemHandleFree(&h);
        EXPECT_EQ(record.MemoBlockOffset(FieldNotes), offset);
        EXPECT_EQ(Value(record, FieldNotes), "the old notes");
        EXPECT_EQ(Value(record, FieldImage), "picture");
        EXPECT_EQ(memo.FreeSpace(), 0);
    }
}

// The form's commit keeps the stored copy's block until the record that no
// longer refers to it is stored.
TEST_F(RecordMemoTest, AKeptBlockStaysUntilItsCallerFreesIt) {
    record.SetField(FieldNotes, "old", kFieldSourceCString, kMemoNotes, 0);
    const int32_t old = record.MemoBlockOffset(FieldNotes);
    // Passing this pointer changes who frees the old block: WriteMemo reports its offset here
    // instead of freeing it, or 0 when there is none to free. The start value -1 shows that it was
    // set.
    int32_t kept = -1;
    MemHandle h = HandleOf("new and longer");
    EXPECT_EQ(record.WriteMemo(FieldNotes, h, kMemoNotes, 0, &kept), 0);
    EXPECT_EQ(kept, old);
    EXPECT_NE(record.MemoBlockOffset(FieldNotes), old);
    EXPECT_EQ(memo.FreeSpace(), 0);
    int32_t kind = 0;
    // Read through the memo file directly, since the record now refers to the new block.
    MemHandle stored = memo.ReadBlock(old, &kind, nullptr);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(stored->data), MemHandleSize(stored)), "old");
    MemHandleFree(&stored);
    // In place nothing is left behind; emptied, the block is handed back.
    EXPECT_EQ(record.WriteMemo(FieldNotes, h, kMemoNotes, 0, &kept), 0);
    EXPECT_EQ(kept, 0);
    const int32_t now = record.MemoBlockOffset(FieldNotes);
    EXPECT_EQ(record.WriteMemo(FieldNotes, nullptr, kMemoNotes, 0, &kept), 0);
    EXPECT_EQ(kept, now);
    EXPECT_EQ(Text(record, FieldNotes), "0");
    EXPECT_EQ(memo.FreeSpace(), 0);
    MemHandleFree(&h);
}

TEST_F(RecordMemoTest, AReadOnlyMemoFileRefusesNewNotesAndKeepsTheOld) {
    record.SetField(FieldNotes, "kept", kFieldSourceCString, kMemoNotes, 0);
    const int32_t offset = record.MemoBlockOffset(FieldNotes);
    // The record keeps its pointer to the same memo object, so closing and reopening that object
    // needs no second SetMemoFile.
    memo.Close();
    ::chmod(path.c_str(), 0444);
    {
        dbtest::HonourFileModes modes;
        ASSERT_EQ(memo.Open(dbtest::PathOf(path)), 0);
    }
    // Open succeeds on a read-only file as well; the difference shows here and in the error of a
    // later write.
    ASSERT_FALSE(memo.IsWritable());
    EXPECT_EQ(record.SetField(FieldNotes, "changed", kFieldSourceCString, kMemoNotes, 0), 5);
    EXPECT_EQ(record.MemoBlockOffset(FieldNotes), offset);
    EXPECT_EQ(Value(record, FieldNotes), "kept");
}

TEST(RecordWithoutMemoTest, MemoFieldsStayEmpty) {
    CDBRecord r;
    // Without a memo file there is nowhere to put the text, so it is dropped and no reference is
    // written.
    r.SetField(FieldNotes, "lost", kFieldSourceCString, kMemoNotes, 0);
    EXPECT_EQ(Text(r, FieldNotes), "");
    int32_t kind = 0;
    EXPECT_EQ(r.ReadMemo(FieldNotes, &kind, nullptr), nullptr);
    EXPECT_EQ(kind, kMemoNotes);
}

}  // namespace

namespace {

TEST(RecordImageTest, RandomImagesAreHandledWithinTheBuffer) {
    // The fixed seed repeats the same images on each run. Results such as ImageLength() are
    // ignored on purpose: the calls are there to run over arbitrary lengths, slack and flags,
    // where a stray access would crash or be caught by a memory checker.
    std::mt19937 rng(7);
    CDBRecord r;
    char text[kFieldTextBufferSize];
    for (int round = 0; round < 2000; ++round) {
        for (int32_t i = 0; i < r.BufferLength(); ++i)
            r.Image()[i] = uint8_t(rng());
        r.ImageLength();
        // Takes in ids 0 and 29, one beyond each end of the fields.
        for (int id = 0; id <= kFieldCount + 1; ++id) {
            EXPECT_LE(r.GetFieldText(id, text), 255);
            int32_t length = 0;
            MemHandle h = r.GetFieldValue(id, &length, true, nullptr, nullptr);
            MemHandleFree(&h);
        }
        r.GetCategories();
        r.SetFieldText(int32_t(rng() % 28) + 1, "a replacement text");
        // The mask 0x3FFF keeps 14 bits, one for each category digit.
        r.SetCategories(rng() & 0x3FFF);
    }
}

}  // namespace
