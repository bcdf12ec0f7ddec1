/*
 * Checks how the database header is laid out in bytes, filled with defaults, judged, and moved to
 * and from the front of a file. The plain tests encode and decode in memory, run
 * SetDBHeaderDefaults in its two forms and put CheckDBHeader through a table of cases. The fixture
 * tests use a real file, where ReadDBHeaderArea minds only length and readability and leaves the
 * contents to CheckDBHeader. The pinned date is shared by the whole process, so each test that
 * sets it also resets it.
 */
#include "dbengine/db_header.h"
#include "dbengine/db_header_area.h"

#include "dbengine/field_table.h"
#include "dbengine/stored_bytes.h"
#include "file_fixture.h"
#include "host/ui_sink.h"
#include "platform/dates.h"
#include "scripted_db_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using dbtest::PathOf;

// No two numbers set here are equal, so a word encoded into a wrong slot cannot match by luck.
// Many are the offset plus 100: totalRecords lies at 20 and holds 120. Arrays are marked at their
// first or last element to pin where they begin and end, and two values are negative to prove that
// the sign survives.
DBHeader NumberedHeader() {
    DBHeader h;
    SetDBHeaderDefaults(&h, true);
    h.damaged = 101;
    h.indexOutOfStep = 102;
    h.totalRecords = 120;
    h.viewRecords = 124;
    h.deletedRecords = 128;
    h.emptyRecords = 132;
    h.currentRow = 136;
    h.discardIndex = 140;
    h.layoutMark = 7;  // written as 200 whatever it holds
    h.reserved48[2] = 156;
    h.dateFormat = 160;
    h.reserved64 = 164;
    h.showAll = 168;
    h.categoryChoice[13] = 172;
    h.browseFieldIndex = 228;
    h.browseField = 232;
    h.formOrder[27] = -236;
    h.exportOrder[0] = 248;
    h.reportOrder[0] = 360;
    h.importOrder[27] = 572;
    h.exportSeparator = 684;
    h.sortFields[2] = 696;
    h.bulkMailLevel = 700;
    h.descending = 704;
    h.activeFilters = 708;
    h.queryField = 712;
    h.keySearchField = 716;
    h.queryOperator = -720;
    std::strcpy(h.findOneTexts[1], "one");
    std::strcpy(h.findAllTexts[27], "all");
    std::strcpy(h.searchText, "search");
    std::strcpy(h.queryText, "query");
    std::strcpy(h.keySearchText, "key");
    std::strcpy(h.defaultData[27], "default");
    // This slot already holds the ten dots of the defaults. strncpy fills the rest of it with
    // zeros, where strcpy would leave dots behind the terminator and upset the byte comparison in
    // RoundTripKeepsEveryField.
    std::strncpy(h.userFieldNames[21], "user", sizeof h.userFieldNames[21]);
    std::strcpy(h.categoryNames[13], "last");
    h.alwaysFastFill = 6192;
    h.optionWords[8] = 6228;
    return h;
}

// Offsets of array elements are written as start plus index times slot size, so findAllTexts[27]
// is at 1744 + 27 * 40 = 2824. The word 18 at offset 8 is the version set by the defaults, and
// offset 44 holds 200 although the header was given 7.
TEST(DBHeaderTest, EveryFieldLiesAtItsOffset) {
    DBHeaderBytes bytes;
    EncodeDBHeader(NumberedHeader(), &bytes);
    struct Word {
        int offset;
        int32_t value;
    } words[] = {
        {0, 101},   {4, 102},    {8, 18},    {20, 120},  {24, 124},   {28, 128},    {32, 132},    {36, 136},
        {40, 140},  {44, 200},   {56, 156},  {60, 160},  {64, 164},   {68, 168},    {124, 172},   {128, 228},
        {132, 232}, {244, -236}, {248, 248}, {360, 360}, {580, 572},  {584, 684},   {596, 696},   {600, 700},
        {604, 704}, {608, 708},  {612, 712}, {616, 716}, {620, -720}, {6192, 6192}, {6228, 6228},
    };
    for (const Word& w : words) {
        SCOPED_TRACE(w.offset);
        EXPECT_EQ(stored::GetBE32(bytes.data() + w.offset), w.value);
    }
    // Big-endian: most significant byte first.
    EXPECT_EQ(bytes[8], 0);
    // Version 18 fits in one byte, so the order shows directly: 18 at byte 8 would mean the least
    // significant byte came first. These two checks do not depend on GetBE32.
    EXPECT_EQ(bytes[11], 18);
    // The two magics lie side by side at 12 to 19, with neither length byte nor terminator.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data() + 12), 8), "BVdbBV_2");
    struct Text {
        int offset;
        const char* text;
    } texts[] = {
        {624 + 40, "one"},
        {1744 + 27 * 40, "all"},
        {2864, "search"},
        {2928, "query"},
        {2992, "key"},
        {3056, "\x08"},
        {3056 + 27 * 64, "default"},
        {4848 + 21 * 32, "user"},
        {4848 + 18 * 32, ".........."},
        {5744, "Selected"},
        {5744 + 13 * 32, "last"},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.offset);
        const size_t length = std::strlen(t.text);
        if (t.text[0] == '\x08') {  // today's date in its stored form
            // The date was not pinned for this header, so its digits differ from day to day and
            // only the length of 8 is compared.
            EXPECT_EQ(bytes[size_t(t.offset)], 8);
            continue;
        }
        // A text is stored as a length byte followed by its characters, which is why the
        // comparison below starts one byte later.
        EXPECT_EQ(bytes[size_t(t.offset)], length);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data() + t.offset + 1), length), t.text);
    }
}

TEST(DBHeaderTest, TextsAreCutToTheirSlots) {
    DBHeader h;
    std::memset(h.defaultData[FieldStreet - 1], 'a', 64);  // 70 characters given: no terminator left
    // All three texts fill their arrays to the last byte, so the encoder has to stop at the slot
    // size and cannot wait for a terminator.
    std::memset(h.findOneTexts[0], 'b', 40);
    std::memset(h.categoryNames[2], 'c', 32);
    DBHeaderBytes bytes;
    EncodeDBHeader(h, &bytes);
    // One byte of every slot goes to the length, which leaves 63 characters of 64, 39 of 40 and 31
    // of 32.
    EXPECT_EQ(bytes[3056 + 6 * 64], 63);
    EXPECT_EQ(bytes[624], 39);
    EXPECT_EQ(bytes[5744 + 2 * 32], 31);

    // A length byte that claims more than the slot holds is cut on reading.
    std::memset(bytes.data() + 2865, 's', 63);
    // The characters of searchText occupy 2865 to 2927. Taken at its word, a length of 200 would
    // run on to 3064, across the two texts that follow and into the default data.
    bytes[2864] = 200;
    DBHeader back;
    DecodeDBHeader(bytes, &back);
    EXPECT_EQ(std::strlen(back.searchText), 63u);
    EXPECT_EQ(std::string(back.defaultData[FieldStreet - 1]), std::string(63, 'a'));
}

TEST(DBHeaderTest, RoundTripKeepsEveryField) {
    const DBHeader h = NumberedHeader();
    DBHeaderBytes bytes;
    EncodeDBHeader(h, &bytes);
    DBHeader back;
    DecodeDBHeader(bytes, &back);
    DBHeader expected = h;
    expected.layoutMark = 200;
    // The comparison covers the whole struct, including the unused bytes behind each terminator,
    // so decoding has to leave those as they are in the original header.
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof back), 0);
}

TEST(DBHeaderTest, DefaultsOfANewHeader) {
    // The date has to be pinned before the defaults are set, as they store today's date as the
    // default for FieldDate.
    SetTodayForTesting(2024, 3, 15);
    DBHeader h;
    // Five fields get old values first. A new header must clear totalRecords, while the other four
    // are left alone.
    h.indexOutOfStep = 5;
    h.currentRow = 17;
    h.optionWords[3] = 9;
    h.totalRecords = 44;
    h.keySearchField = 6;
    // The result is the size of the whole header area, not of the 6232 bytes that the fields take
    // up.
    EXPECT_EQ(SetDBHeaderDefaults(&h, true), 8000);
    ResetTodayForTesting();
    EXPECT_EQ(h.version, 18);
    EXPECT_EQ(std::memcmp(h.magic1, "BVdb", 4), 0);
    EXPECT_EQ(std::memcmp(h.magic2, "BV_2", 4), 0);
    EXPECT_EQ(h.layoutMark, 200);
    EXPECT_EQ(h.discardIndex, 1);
    EXPECT_EQ(h.showAll, 1);
    EXPECT_EQ(h.browseFieldIndex, 3);
    EXPECT_EQ(h.browseField, 4);
    EXPECT_EQ(h.exportSeparator, 4);
    EXPECT_EQ(h.sortFields[0], 4);
    EXPECT_EQ(h.sortFields[1], -1);
    EXPECT_EQ(h.sortFields[2], -1);
    EXPECT_EQ(h.queryField, 3);
    EXPECT_EQ(h.queryOperator, -1);
    EXPECT_EQ(h.totalRecords, 0);
    // Kept by both forms.
    EXPECT_EQ(h.indexOutOfStep, 5);
    EXPECT_EQ(h.currentRow, 17);
    EXPECT_EQ(h.optionWords[3], 9);
    EXPECT_EQ(h.keySearchField, 6);
    // Form order: list 4 with Date and Salutation hidden; export and
    // report: list 7; import: list 6.
    EXPECT_EQ(h.formOrder[FieldDate - 1], -1);
    // A hidden field keeps its place in the order as a negative number: Date is first and holds
    // -1, Salutation second and holds -2. FieldImagePath has no place in this list and holds 0.
    EXPECT_EQ(h.formOrder[FieldSalutation - 1], -2);
    EXPECT_EQ(h.formOrder[FieldUserField1 - 1], 18);
    EXPECT_EQ(h.formOrder[FieldImage - 1], 23);
    EXPECT_EQ(h.formOrder[FieldImagePath - 1], 0);
    EXPECT_EQ(h.exportOrder[FieldCategories - 1], 24);
    EXPECT_EQ(h.reportOrder[FieldDeliveryPoint - 1], 23);
    EXPECT_EQ(h.importOrder[FieldImage - 1], 0);
    EXPECT_STREQ(h.defaultData[FieldDate - 1], "20240315");
    // Only the first four user fields are named with ten dots; the fifth starts out empty.
    for (int id = FieldUserField1; id <= FieldUserField4; ++id)
        EXPECT_STREQ(h.userFieldNames[id - 1], "..........");
    EXPECT_STREQ(h.userFieldNames[FieldUserField5 - 1], "");
    EXPECT_STREQ(h.categoryNames[0], "Selected");
    EXPECT_STREQ(h.categoryNames[1], "");
}

// The false form turns a header of another layout into a current one without losing what belongs
// to the records. The old header is filled with marks first, so anything reset by mistake shows
// up.
TEST(DBHeaderTest, ResetForAnotherLayoutKeepsCountsDataAndCategories) {
    DBHeader h = NumberedHeader();
    std::strcpy(h.defaultData[FieldCity - 1], "Springfield");
    std::strcpy(h.categoryNames[0], "Chosen");
    std::strcpy(h.userFieldNames[FieldUserField1 - 1], "Birthday");
    SetTodayForTesting(2023, 12, 1);
    SetDBHeaderDefaults(&h, false);
    ResetTodayForTesting();
    EXPECT_EQ(h.damaged, 101);
    EXPECT_EQ(h.indexOutOfStep, 102);
    EXPECT_EQ(h.totalRecords, 120);
    EXPECT_EQ(h.viewRecords, 124);
    EXPECT_EQ(h.deletedRecords, 128);
    EXPECT_EQ(h.emptyRecords, 132);
    EXPECT_EQ(h.currentRow, 136);
    EXPECT_STREQ(h.defaultData[FieldCity - 1], "Springfield");
    // The default for the date is renewed even though the other default data is kept.
    EXPECT_STREQ(h.defaultData[FieldDate - 1], "20231201");
    EXPECT_STREQ(h.categoryNames[0], "Chosen");
    EXPECT_STREQ(h.categoryNames[13], "last");
    EXPECT_EQ(h.optionWords[8], 6228);
    EXPECT_EQ(h.reserved48[2], 156);
    EXPECT_EQ(h.reserved64, 164);
    // The key search goes on where it was.
    EXPECT_EQ(h.keySearchField, 716);
    EXPECT_STREQ(h.keySearchText, "key");
    // Lost: sort, filters, the other search texts, user field names.
    EXPECT_EQ(h.sortFields[2], -1);
    EXPECT_EQ(h.activeFilters, 0);
    EXPECT_EQ(h.descending, 0);
    EXPECT_STREQ(h.searchText, "");
    EXPECT_STREQ(h.findOneTexts[1], "");
    EXPECT_STREQ(h.findAllTexts[27], "");
    EXPECT_STREQ(h.queryText, "");
    EXPECT_STREQ(h.userFieldNames[FieldUserField1 - 1], "..........");
    // With the mark back at 200, CheckDBHeader no longer asks for a reset on account of the
    // layout.
    EXPECT_EQ(h.layoutMark, 200);
}

// Each row after the first changes one field of a sound header. The report flag decides more than
// whether a box appears: without it a damaged header and version 17 are both refused, because
// recovery needs the user's answer and conversion is offered only to a reporting caller.
TEST(DBHeaderTest, CheckOfVersionsLayoutAndDamage) {
    struct Case {
        const char* magic1;
        const char* magic2;
        int32_t version;
        int32_t damaged;
        int32_t layout;
        bool report;
        int answer;  // to the recovery question
        int32_t result;
        const char* shown;
    } cases[] = {
        {"BVdb", "BV_2", 18, 0, 200, true, 0, DBHeaderGood, nullptr},
        {"BVdb", "BV_2", 18, 0, 100, true, 0, DBHeaderReset, nullptr},
        {"BVdb", "BV_2", 18, 1, 200, true, host::BoxOk, DBHeaderRecover,
         "Database is damaged. Recover Database ?"},
        {"BVdb", "BV_2", 18, 1, 200, true, host::BoxCancel, DBHeaderRefused,
         "Database is damaged. Recover Database ?"},
        {"BVdb", "BV_2", 18, 1, 200, false, 0, DBHeaderRefused, nullptr},
        {"BVdb", "BV_2", 17, 0, 200, true, 0, DBHeaderConvert, nullptr},
        {"BVdb", "BV_2", 17, 0, 200, false, 0, DBHeaderRefused, nullptr},
        {"BVdb", "BV_2", 16, 0, 200, true, 0, DBHeaderRefused, "DataBase version is old."},
        {"BVdb", "BV_2", 19, 0, 200, true, 0, DBHeaderRefused, "DataBase version is too new."},
        {"BVdb", "BV_2", 19, 0, 200, false, 0, DBHeaderRefused, nullptr},
        {"BVdb", "BV_3", 18, 0, 200, true, 0, DBHeaderRefused, "This File is not DataBase file."},
        {"XVdb", "BV_2", 18, 0, 200, true, 0, DBHeaderRefused, "This File is not DataBase file."},
        {"BVdb", "BV_3", 18, 0, 200, false, 0, DBHeaderRefused, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.magic1) + c.magic2 + " v" + std::to_string(c.version) + " damaged " +
                     std::to_string(c.damaged) + " layout " + std::to_string(c.layout) + " report " +
                     std::to_string(c.report));
        // A new sink for each case starts with no boxes and no answer left from the row before.
        host::RecordingUiSink ui;
        // An answer of 0 stands for a case that asks nothing, so none is queued.
        if (c.answer)
            ui.queueAnswer(c.answer);
        DBHeader h;
        std::memcpy(h.magic1, c.magic1, 4);
        std::memcpy(h.magic2, c.magic2, 4);
        h.version = c.version;
        h.damaged = c.damaged;
        h.layoutMark = c.layout;
        EXPECT_EQ(CheckDBHeader(h, c.report), c.result);
        if (!c.shown) {
            EXPECT_TRUE(ui.boxes.empty());
            continue;
        }
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, c.shown);
    }
}

class DBHeaderAreaTest : public ::testing::Test {
protected:
    void SetUp() override { file = dbtest::NewFolder() + "people.dbl"; }
    // The caller has to close the handle. A failed opening is recorded, but the test goes on.
    FileHandle OpenFile(uint8_t access) {
        FileHandle h = kInvalidFileHandle;
        EXPECT_EQ(FileOpenExisting(PathOf(file), access, &h), 0);
        return h;
    }
    std::string file;
};

TEST_F(DBHeaderAreaTest, AreaIsHeaderThenFillerUpToTheFirstRecord) {
    // The last option word lies at 6228 and ends at 6232, where the header ends; the filler takes
    // the remaining 1768 bytes up to 8000.
    EXPECT_EQ(DBHeaderAreaSize(true), 8000);
    EXPECT_EQ(DBHeaderAreaSize(false), 6232);
    dbtest::Write(file, std::string(9000, 'r'));
    FileHandle h = OpenFile(FileAccessReadWrite);
    // With true the writer puts the position back to 8500. With false it stays behind the area at
    // 8000, ready for the first record.
    FileSeek(h, SeekFromStart, 8500);
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    EXPECT_EQ(WriteDBHeaderArea(h, header, true), 8000);
    int32_t at = 0;
    FileTell(h, &at);
    EXPECT_EQ(at, 8500);
    EXPECT_EQ(WriteDBHeaderArea(h, header, false), 8000);
    FileTell(h, &at);
    EXPECT_EQ(at, 8000);
    FileClose(h);
    const std::string bytes = dbtest::Read(file);
    EXPECT_EQ(bytes.substr(6232, 1768), std::string(1768, '\x40'));
    EXPECT_EQ(bytes[7999], '\x40');
    // The old contents from 8000 on are still there, so writing the area does not touch the
    // records.
    EXPECT_EQ(bytes[8000], 'r');
    EXPECT_EQ(bytes.substr(12, 8), "BVdbBV_2");
}

TEST_F(DBHeaderAreaTest, FailedWritesReportFailure) {
    dbtest::Write(file, "");
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    FileHandle readOnly = OpenFile(FileAccessRead);
    EXPECT_EQ(WriteDBHeaderArea(readOnly, header, true), -1);
    FileClose(readOnly);

    // The header fits, the filler does not.
    FileHandle h = OpenFile(FileAccessReadWrite);
    {
        // The 6232 bytes of the header fit under the limit, but the filler stops after 768 of its
        // 1768. The limit has to be gone before the file is looked at, hence the block.
        dbtest::FileSizeLimit limit(7000);
        EXPECT_EQ(WriteDBHeaderArea(h, header, false), -1);
    }
    FileClose(h);
    // What was written before the failure stays in the file; only the result of -1 tells the
    // caller.
    EXPECT_EQ(dbtest::Read(file).size(), 7000u);
}

TEST_F(DBHeaderAreaTest, ReadingRestoresThePosition) {
    DBHeader written;
    SetDBHeaderDefaults(&written, true);
    written.totalRecords = 3;
    std::strcpy(written.categoryNames[4], "Clients");
    dbtest::Write(file, "");
    FileHandle h = OpenFile(FileAccessReadWrite);
    ASSERT_EQ(WriteDBHeaderArea(h, written, false), 8000);
    FileWrite(h, "record", 6);
    // Position 8003 is in the middle of the record just written, so neither the start nor the end
    // of the area can pass for a restored position.
    FileSeek(h, SeekFromStart, 8003);
    DBHeader read;
    EXPECT_EQ(ReadDBHeaderArea(h, &read, CreateWhenShort::kNo, ReportDamaged::kYes), 8000);
    int32_t at = 0;
    FileTell(h, &at);
    EXPECT_EQ(at, 8003);
    FileClose(h);
    EXPECT_EQ(read.totalRecords, 3);
    EXPECT_STREQ(read.categoryNames[4], "Clients");
    EXPECT_EQ(CheckDBHeader(read, true), DBHeaderGood);
}

TEST_F(DBHeaderAreaTest, ShortFileIsGivenDefaultsOrRefused) {
    // One byte less than the area is already short, whatever the bytes are.
    dbtest::Write(file, std::string(7999, '\x40'));
    host::RecordingUiSink ui;
    ScriptedDBHost db;
    FileHandle h = OpenFile(FileAccessReadWrite);
    DBHeader header;
    header.totalRecords = 77;
    EXPECT_EQ(ReadDBHeaderArea(h, &header, CreateWhenShort::kNo, ReportDamaged::kNo), -1);
    // A refused reading leaves the caller's header as it was.
    EXPECT_EQ(header.totalRecords, 77);
    EXPECT_TRUE(db.engineBoxes.empty());
    EXPECT_EQ(ReadDBHeaderArea(h, &header, CreateWhenShort::kNo, ReportDamaged::kYes), -1);
    ASSERT_EQ(db.engineBoxes.size(), 1u);
    EXPECT_EQ(db.engineBoxes[0], "Database is damaged. Please reopen the Database.");
    // Now the file is given a default header and filled up to 8000 bytes, and the same defaults
    // replace the 77 in the caller's header.
    EXPECT_EQ(ReadDBHeaderArea(h, &header, CreateWhenShort::kYes, ReportDamaged::kYes), 8000);
    FileClose(h);
    EXPECT_EQ(header.totalRecords, 0);
    EXPECT_EQ(header.version, 18);
    const std::string bytes = dbtest::Read(file);
    ASSERT_EQ(bytes.size(), 8000u);
    EXPECT_EQ(bytes.substr(12, 8), "BVdbBV_2");
}

TEST_F(DBHeaderAreaTest, FailedReadIsReportedAsFailure) {
    dbtest::Write(file, std::string(9000, 'x'));
    host::RecordingUiSink ui;
    ScriptedDBHost db;
    // The file is longer than the area, so it does not count as short; the reading fails because
    // the handle may only write.
    FileHandle writeOnly = OpenFile(FileAccessWrite);
    DBHeader header;
    header.totalRecords = 5;
    EXPECT_EQ(ReadDBHeaderArea(writeOnly, &header, CreateWhenShort::kNo, ReportDamaged::kNo), -1);
    EXPECT_EQ(header.totalRecords, 5);
    // Even with kYes a file that cannot be read must not be given defaults, which would wipe out
    // its header. The last check finds all 9000 bytes unchanged.
    EXPECT_EQ(ReadDBHeaderArea(writeOnly, &header, CreateWhenShort::kYes, ReportDamaged::kYes), -1);
    FileClose(writeOnly);
    ASSERT_EQ(db.engineBoxes.size(), 1u);
    EXPECT_EQ(db.engineBoxes[0], "Database is damaged. Please reopen the Database.");
    EXPECT_EQ(dbtest::Read(file), std::string(9000, 'x'));
}

TEST_F(DBHeaderAreaTest, CorruptedHeaderIsRefusedByTheCheck) {
    std::string bytes(8000, '\x40');
    for (size_t i = 0; i < 6232; ++i)
        bytes[i] = char((i * 131 + 7) & 0xFF);
    dbtest::Write(file, bytes);
    FileHandle h = OpenFile(FileAccessRead);
    DBHeader header;
    // Reading succeeds because the length is right. The contents fail only in CheckDBHeader: byte
    // 12, where the magic begins, is (12 * 131 + 7) & 0xFF = 43 and not the letter B.
    ASSERT_EQ(ReadDBHeaderArea(h, &header, CreateWhenShort::kNo, ReportDamaged::kYes), 8000);
    FileClose(h);
    host::RecordingUiSink ui;
    EXPECT_EQ(CheckDBHeader(header, true), DBHeaderRefused);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "This File is not DataBase file.");
    // Length bytes are garbage here too. The first category's, at 5744, is 87, yet the decoded
    // name has to fit its 32 bytes with a terminator.
    for (const auto& name : header.categoryNames)
        EXPECT_LT(std::strlen(name), 32u);
}

}  // namespace
