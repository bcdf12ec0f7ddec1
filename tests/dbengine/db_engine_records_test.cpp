/*
 * Drives CDBEngine against real files on disk and checks each outcome from two sides: what the
 * engine reports (positions, rows, counts, view, message boxes) and what the file holds. The usual
 * path is to create or write a database, move to a record, edit it through CurrentRecord(), then
 * store or delete it. The engine, header and ui of the fixture carry the state from step to step.
 * Because the engine caches writes, several tests call FlushCache or close the database before
 * comparing bytes. Failures are provoked by capping the file size or by swapping the file handle
 * for a read-only one.
 */
#include "dbengine/db_engine.h"

#include "dbengine/db_header_area.h"
#include "dbengine/stored_bytes.h"
#include "engine_fixture.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

using dbtest::DatabaseBytes;
using dbtest::EngineTest;
using dbtest::FieldValues;
using dbtest::RecordBytes;

// Compared as a whole string with the box text, so the wording here has to match what the engine
// shows character for character, grammar included.
const char kLimitMessage[] = "Database can consist not more then 32000 records.";

// The records of a record file from byte 8000: (flags, last name).
std::vector<std::pair<uint8_t, std::string>> RecordsOf(const std::string& bytes) {
    // Walks the raw bytes without the engine, stepping from image to image by the length
    // RecordImageLength reads from each one. Deleted images are included, so callers can count
    // them and check their flags. The result is in file order, not in view order.
    std::vector<std::pair<uint8_t, std::string>> out;
    size_t at = kDefaultDataStart;
    // Anything shorter than 37 bytes at the end is not parsed as a record.
    while (at + 37 <= bytes.size()) {
        CDBRecord record;
        const size_t length = size_t(RecordImageLength(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
        // The length comes from the image itself and may run past the end of a cut-off file, so
        // the copy is clamped to the bytes that remain. After such a record the position lies
        // beyond the end and the loop stops.
        std::memcpy(record.Image(), bytes.data() + at, std::min(length, bytes.size() - at));
        char text[kFieldTextBufferSize];
        record.GetFieldText(FieldLastName, text);
        out.emplace_back(record.Flags(), text);
        at += length;
    }
    return out;
}

// Adds nothing to EngineTest; it gives the unparameterised tests here a suite name of their own.
class RecordEngineTest : public EngineTest {};

// One starting file for the limit test: how many live and deleted records it holds, whether a
// filter hides most of them, and whether one more add must be refused.
struct LimitCase {
    const char* name;
    int32_t live;
    int32_t deleted;
    int32_t filters;  // active filters: 3 shows only the first record
    bool refused;
};

class RecordLimitTest : public EngineTest, public ::testing::WithParamInterface<LimitCase> {};

// The limit counts the live records of the file, so a filtered view cannot
// let the file grow past it.
TEST_P(RecordLimitTest, CountsTheFilesLiveRecords) {
    const LimitCase& c = GetParam();
    std::vector<std::string> records;
    // The one record the "starts with First" query matches. It counts as one of the live records,
    // which is why the loop below starts at 1.
    records.push_back(RecordBytes({{FieldLastName, "First"}}));
    for (int32_t i = 1; i < c.live; ++i)
        records.push_back(RecordBytes({{FieldLastName, "Other"}}));
    for (int32_t i = 0; i < c.deleted; ++i)
        records.push_back(RecordBytes({{FieldLastName, "Gone"}}, RecordDeleted));
    // The query fields are filled in for the unfiltered case too; activeFilters decides whether
    // they take effect.
    header.activeFilters = c.filters;
    header.queryField = FieldLastName;
    header.queryOperator = QueryStartsWith;
    std::strcpy(header.queryText, "First");
    WriteDatabase(DatabaseBytes(records, &header));
    OpenDatabase();
    // With the filter on, the engine's live count covers the view, so it reads 1 although the file
    // holds about 32000 live records. The limit therefore cannot be checked against this number.
    EXPECT_EQ(engine->LiveRecordCount(), c.filters ? 1 : c.live);
    const size_t before = FileBytes().size();
    const int32_t added = Add({{FieldLastName, "New"}});
    if (c.refused) {
        EXPECT_EQ(added, -1);
        EXPECT_EQ(EngineBoxes(), std::vector<std::string>{kLimitMessage});
        // Flushing first makes a record left in the cache by the refused add show up as a longer
        // file.
        engine->FlushCache();
        EXPECT_EQ(FileBytes().size(), before);
    } else {
        // Add returns the file position of the new record. Records are appended, so that position
        // equals the file size before the add.
        EXPECT_EQ(added, int32_t(before));
        EXPECT_TRUE(EngineBoxes().empty());
    }
}

// The last case stores 31999 live and 5 deleted records, 32004 images in total, and the add still
// succeeds because the deleted ones are left out of the limit. The first two cases differ in the
// filter alone and must both be refused.
INSTANTIATE_TEST_SUITE_P(Limit, RecordLimitTest,
                         ::testing::Values(LimitCase{"FullView", 32000, 0, 0, true},
                                           LimitCase{"FilteredView", 32000, 0, 3, true},
                                           LimitCase{"DeletedDoNotCount", 31999, 5, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordEngineTest, AddingAppendsIndexesAndCounts) {
    CreateDatabase();
    const int32_t first = Add({{FieldLastName, "Brown"}});
    EXPECT_EQ(first, kDefaultDataStart);
    const int32_t second = Add({{FieldLastName, "Adams"}}, ComputeRow::kYes);
    EXPECT_GT(second, first);
    // Adams is stored second but sorts before Brown, so its row is 0 while its position is the
    // higher one. Rows follow the index and positions follow the file.
    EXPECT_EQ(engine->WorkingRow(), 0);
    EXPECT_EQ(engine->CommittedPosition(), second);
    EXPECT_EQ(engine->TotalRecordCount(), 2);
    EXPECT_EQ(engine->LiveRecordCount(), 2);
    EXPECT_EQ(ViewColumn(FieldLastName), (std::vector<std::string>{"Adams", "Brown"}));
    // The delivery point is computed as the record is stored.
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldDeliveryPoint), "99");
}

TEST_F(RecordEngineTest, AnUnchangedRecordStoresNothing) {
    CreateDatabase();
    Add({{FieldLastName, "Smith"}, {FieldStreet, "123 Main St"}});
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    const std::string before = FileBytes();
    // Asking for an update right after loading, with no field set in between, must report
    // UpdateNothing. The flush that follows would bring a stray cached write into the file, where
    // the byte comparison catches it.
    EXPECT_EQ(engine->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes), UpdateNothing);
    engine->FlushCache();
    EXPECT_EQ(FileBytes(), before);
}

// One edit that makes a record longer, with the update code it must return and whether the record
// has to change its place in the file.
struct GrowCase {
    const char* name;
    int32_t edited;  // which of three records (0-2, in file order)
    int32_t field;
    // The code tells that the record grew and whether its key changed, not that its position did:
    // the "Last" cases expect UpdateMoved or UpdateMovedRekeyed although the record stays where it
    // is.
    int32_t expected;
    bool moves;
};

class GrowTest : public EngineTest, public ::testing::WithParamInterface<GrowCase> {};

// A record that outgrows its place moves to the end of the file, its old
// copy flagged deleted; the last record of the file grows where it is.
TEST_P(GrowTest, GrownRecordMovesUnlessLast) {
    const GrowCase& c = GetParam();
    CreateDatabase();
    const std::vector<std::string> names{"Adams", "Baker", "Clark"};
    std::vector<int32_t> positions;
    for (const std::string& n : names)
        positions.push_back(Add({{FieldLastName, n}, {FieldCity, "Springfield"}}));
    // A moved record is appended, so the file size taken before the edit is the position where it
    // must turn up.
    const int32_t lengthBefore = engine->RecordFileSize();
    engine->GoToRecordAt(positions[size_t(c.edited)], -1, SeekIndex::kYes, KeepCurrent::kYes);
    // The field edited decides the result code. "Baker" becomes "Bakerington", which changes the
    // sort key, while "Springfield Heights" leaves the key alone. The new names keep their old
    // sort order, so the rows do not shift.
    const std::string grown =
        c.field == FieldLastName ? names[size_t(c.edited)] + "ington" : "Springfield Heights";
    engine->CurrentRecord().SetFieldText(c.field, grown.c_str());
    // Growth depends on the new text not fitting the place the record already has. If the texts or
    // the slack change so that it fits, the test stops here instead of failing later with a
    // misleading result.
    ASSERT_TRUE(engine->CurrentRecord().HasFlag(RecordGrew));
    EXPECT_EQ(engine->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes), c.expected);
    engine->FlushCache();
    const auto records = RecordsOf(FileBytes());
    if (c.moves) {
        EXPECT_EQ(engine->WorkingPosition(), lengthBefore);
        ASSERT_EQ(records.size(), 4u);
        // The new copy goes to the end, so the old one keeps its index in file order. For "Middle"
        // the file holds Adams, the deleted Baker, Clark and the grown Baker: four images, one of
        // them deleted.
        EXPECT_EQ(records[size_t(c.edited)].first & RecordDeleted, RecordDeleted);
        EXPECT_EQ(engine->TotalRecordCount(), 4);
        EXPECT_EQ(engine->DeletedRecordCount(), 1);
    } else {
        EXPECT_EQ(engine->WorkingPosition(), positions[size_t(c.edited)]);
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(engine->TotalRecordCount(), 3);
    }
    EXPECT_EQ(engine->LiveRecordCount(), 3);
    // The view holds the record once, at its new place.
    const auto view = ViewPositions();
    EXPECT_EQ(view.size(), 3u);
    // Catches an index entry left behind for the old position as well as a second entry for the
    // new one.
    EXPECT_EQ(std::count(view.begin(), view.end(), engine->WorkingPosition()), 1);
    // Holds whichever field the case edits, so in the rekeyed cases these are last names.
    const auto cities = ViewColumn(c.field);
    EXPECT_EQ(std::count(cities.begin(), cities.end(), grown), 1);
    EXPECT_TRUE(EngineBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Grow, GrowTest,
    ::testing::Values(GrowCase{"Middle", 1, FieldCity, UpdateMoved, true},
                      GrowCase{"MiddleRekeyed", 1, FieldLastName, UpdateMovedRekeyed, true},
                      GrowCase{"Last", 2, FieldCity, UpdateMoved, false},
                      GrowCase{"LastRekeyed", 2, FieldLastName, UpdateMovedRekeyed, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordEngineTest, StoringInPlaceAndReKeying) {
    CreateDatabase();
    Add({{FieldLastName, "Adams"}, {FieldCity, "Long City Name"}});
    Add({{FieldLastName, "Baker"}});
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    // The shorter city fits the space of the old one, so the record is rewritten where it stands
    // and the index is not touched.
    engine->CurrentRecord().SetFieldText(FieldCity, "Short");
    EXPECT_EQ(engine->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes), UpdateInPlace);
    // "Zorn" is one letter shorter than "Adams", so the record still fits, but its key now sorts
    // after "Baker". The row goes from 0 to 1, and the city stored in the previous step has to
    // move with it.
    engine->CurrentRecord().SetFieldText(FieldLastName, "Zorn");
    EXPECT_EQ(engine->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes), UpdateRekeyed);
    EXPECT_EQ(engine->WorkingRow(), 1);
    EXPECT_EQ(ViewColumn(FieldLastName), (std::vector<std::string>{"Baker", "Zorn"}));
    EXPECT_EQ(ViewColumn(FieldCity), (std::vector<std::string>{"", "Short"}));
}

// The cache holds an in-place edit until the file is closed; closing
// writes it even when the document skips packing.
TEST_F(RecordEngineTest, CloseWritesCachedEditsWhenPackingIsSkipped) {
    CreateDatabase();
    Add({{FieldLastName, "Adams"}, {FieldCity, "Old Town"}});
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    engine->CurrentRecord().SetFieldText(FieldCity, "New Town");
    ASSERT_EQ(engine->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes), UpdateInPlace);
    EXPECT_EQ(FileBytes().find("New Town"), std::string::npos);  // still in the cache
    // False copies the engine's counts into the header and true copies them back. Fetching first
    // means that the total is the one value that differs when the header is handed back.
    engine->SyncHeaderCounts(false, &header);
    header.totalRecords = 0;  // how the document skips packing
    engine->SyncHeaderCounts(true, &header);
    engine->Close(DiscardIndex::kYes, ShowProgress::kNo);
    EXPECT_NE(FileBytes().find("New Town"), std::string::npos);
}

// A starting size, the row to delete, and the row and last name that must be current afterwards.
struct DeleteCase {
    const char* name;
    int32_t records;
    int32_t deletedRow;
    int32_t currentRow;  // -1: none
    const char* current;
};

class DeleteTest : public EngineTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, TheNextOrPreviousRecordBecomesCurrent) {
    const DeleteCase& c = GetParam();
    CreateDatabase();
    const std::vector<std::string> names{"Adams", "Baker", "Clark"};
    for (int32_t i = 0; i < c.records; ++i)
        Add({{FieldLastName, names[size_t(i)]}});
    engine->GoToRow(c.deletedRow, SeekIndex::kYes, KeepCurrent::kYes);
    // Taken before the delete, because afterwards the working position belongs to the neighbour
    // that became current.
    const int32_t deletedAt = engine->WorkingPosition();
    EXPECT_EQ(engine->DeleteRecord(true), 1);
    EXPECT_EQ(engine->WorkingRow(), c.currentRow);
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldLastName), c.current);
    EXPECT_EQ(engine->LiveRecordCount(), c.records - 1);
    EXPECT_EQ(engine->DeletedRecordCount(), 1);
    CDBRecord stored;
    // The view no longer lists the deleted record, so its image is read straight from the saved
    // position.
    engine->ReadRecordImage(deletedAt, &stored, -1);
    EXPECT_TRUE(stored.HasFlag(RecordDeleted));
    EXPECT_EQ(int32_t(ViewPositions().size()), c.records - 1);
}

// Deleting row 1 of three leaves Clark in row 1; deleting row 2 falls back to Baker in row 1. With
// a single record nothing is left, so the row is -1 and the current record has an empty name.
INSTANTIATE_TEST_SUITE_P(Delete, DeleteTest,
                         ::testing::Values(DeleteCase{"Middle", 3, 1, 1, "Clark"},
                                           DeleteCase{"Last", 3, 2, 1, "Baker"},
                                           DeleteCase{"Only", 1, 0, -1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordEngineTest, DeleteMarksTheStoredImageNotAnEditThatGrew) {
    CreateDatabase();
    const int32_t first = Add({{FieldLastName, "Adams"}});
    Add({{FieldLastName, "Baker"}});
    engine->GoToRecordAt(first, 0, SeekIndex::kYes, KeepCurrent::kYes);
    // The edit stays in memory and is not stored. Writing this longer image at the old position
    // would run into Baker's record, so the delete has to mark the stored image instead.
    engine->CurrentRecord().SetFieldText(FieldCompany, "A company name long enough to pass the slack");
    ASSERT_TRUE(engine->CurrentRecord().HasFlag(RecordGrew));
    EXPECT_EQ(engine->DeleteRecord(true), 1);
    // The file is read without a flush, so the deletion must have reached it by the time
    // DeleteRecord returns.
    const auto records = RecordsOf(FileBytes());
    ASSERT_EQ(records.size(), 2u);
    // The flags are compared as a whole: neither the changed nor the grown flag of the unsaved
    // edit may reach the file along with the deleted flag.
    EXPECT_EQ(records[0], std::make_pair(uint8_t(RecordDeleted), std::string("Adams")));
    EXPECT_EQ(records[1].second, "Baker");
}

TEST_F(RecordEngineTest, RestoringADeletedRecordTakesItBack) {
    CreateDatabase();
    Add({{FieldLastName, "Adams"}});
    const int32_t baker = Add({{FieldLastName, "Baker"}});
    engine->GoToRecordAt(baker, 1, SeekIndex::kYes, KeepCurrent::kYes);
    ASSERT_EQ(engine->DeleteRecord(true), 1);
    // Adams sits at the first data position and is live, so the call must refuse it and leave the
    // counts alone.
    EXPECT_FALSE(engine->RestoreDeletedRecord(kDefaultDataStart));  // not deleted
    EXPECT_TRUE(engine->RestoreDeletedRecord(baker));
    EXPECT_EQ(engine->WorkingPosition(), baker);
    // Baker gets back both its old file position and its old row, since restoring clears the
    // deletion and puts the record into the index again.
    EXPECT_EQ(engine->WorkingRow(), 1);
    EXPECT_EQ(engine->CommittedPosition(), baker);
    EXPECT_EQ(engine->LiveRecordCount(), 2);
    EXPECT_EQ(engine->DeletedRecordCount(), 0);
    EXPECT_EQ(ViewColumn(FieldLastName), (std::vector<std::string>{"Adams", "Baker"}));
}

TEST_F(RecordEngineTest, DuplicateGetsItsOwnMemoBlocks) {
    CreateDatabase();
    // Position -1 asks for a blank record rather than a stored one. It is filled in memory, its
    // RecordEmpty flag is cleared by hand, and AddRecord then stores it; later tests repeat this
    // sequence.
    engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
    engine->CurrentRecord().SetFieldText(FieldLastName, "Adams");
    engine->CurrentRecord().SetField(FieldNotes, "some notes", kFieldSourceCString, kMemoNotes, 0);
    engine->CurrentRecord().SetFlag(RecordEmpty, false);
    ASSERT_GE(engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes), 0);
    const int32_t block = engine->CurrentRecord().MemoBlockOffset(FieldNotes);
    // An offset of 0 means that no memo block is attached, which would make the comparison with
    // the copy's block pointless.
    ASSERT_NE(block, 0);
    ASSERT_GE(engine->AddDuplicateRecord(ComputeRow::kNo, KeepCurrent::kYes), 0);
    const int32_t copy = engine->CurrentRecord().MemoBlockOffset(FieldNotes);
    EXPECT_NE(copy, 0);
    // If both records shared one block, changing or deleting the notes of one would affect the
    // other.
    EXPECT_NE(copy, block);
    int32_t length = 0;
    // The text comes back in a handle the caller has to free, with its length given separately;
    // the string is built from that length and does not rely on a terminator.
    MemHandle notes = engine->CurrentRecord().GetFieldValue(FieldNotes, &length, false, nullptr, nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(notes->data), size_t(length)), "some notes");
    MemHandleFree(&notes);
}

TEST_F(RecordEngineTest, MoveByWalksTheViewAndStopsAtItsEnds) {
    CreateDatabase();
    for (const char* n : {"Adams", "Baker", "Clark", "Dixon"})
        Add({{FieldLastName, n}});
    engine->GoToRow(1, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_GE(engine->MoveBy(true, 2, true, true), 0);
    EXPECT_EQ(engine->WorkingRow(), 3);
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldLastName), "Dixon");
    // A step beyond the last row returns -1 and leaves Dixon current. The same holds at the front,
    // where -5 from row 0 keeps Adams.
    EXPECT_EQ(engine->MoveBy(true, 1, true, true), -1);
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldLastName), "Dixon");
    EXPECT_GE(engine->MoveBy(true, -3, true, true), 0);
    EXPECT_EQ(engine->WorkingRow(), 0);
    EXPECT_EQ(engine->MoveBy(true, -5, true, true), -1);
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldLastName), "Adams");
    EXPECT_EQ(engine->CurrentRow(true), 0);
}

// How many of the 150 records are deleted before closing, and whether that must trigger a pack.
struct PackCase {
    const char* name;
    int32_t deleted;
    bool packs;
};

class PackTest : public EngineTest, public ::testing::WithParamInterface<PackCase> {};

TEST_P(PackTest, PacksFromAHundredDeletedRecords) {
    const PackCase& c = GetParam();
    CreateDatabase();
    // The numbers 1000 to 1149 all have four digits, so the names sort in the order they were
    // added and row 0 is the oldest record left. Records 0, 10, 20 and so on to 140 also get a
    // note carrying their own number.
    for (int32_t i = 0; i < 150; ++i) {
        engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        CDBRecord& r = engine->CurrentRecord();
        r.SetFieldText(FieldLastName, ("Name" + std::to_string(1000 + i)).c_str());
        if (i % 10 == 0)
            r.SetField(FieldNotes, ("notes of " + std::to_string(i)).c_str(), kFieldSourceCString, kMemoNotes,
                       0);
        r.SetFlag(RecordEmpty, false);
        ASSERT_GE(engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes), 0);
    }
    for (int32_t i = 0; i < c.deleted; ++i) {
        // Row 0 is deleted over and over, so the records that go are the first c.deleted in file
        // order.
        engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
        ASSERT_EQ(engine->DeleteRecord(true), 1);
    }
    const size_t before = FileBytes().size();
    // Packing happens during the close, which must return 0 whether or not it packs.
    EXPECT_EQ(CloseDatabase(), 0);
    const std::string after = FileBytes();
    const auto records = RecordsOf(after);
    if (!c.packs) {
        // With 99 deleted records the file keeps its size and all 150 images, the deleted ones
        // among them.
        EXPECT_EQ(after.size(), before);
        EXPECT_EQ(records.size(), 150u);
        return;
    }
    ASSERT_EQ(records.size(), size_t(150 - c.deleted));
    // Follows the packed file a second time, adding up image lengths, so that the final sum can be
    // compared with the file size.
    size_t expected = kDefaultDataStart;
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].first, 0) << i;
        // With 100 deleted, the first record left is Name1100 and the last is Name1149, still in
        // their original order.
        EXPECT_EQ(records[i].second, "Name" + std::to_string(1000 + c.deleted + int32_t(i)));
        CDBRecord r;
        std::memcpy(r.Image(), after.data() + expected, 37);
        // Packing also drops the spare room inside records, so a later edit that lengthens one
        // will have to move it unless it is the last.
        EXPECT_EQ(r.Slack(), 0);
        expected += size_t(RecordImageLength(reinterpret_cast<const uint8_t*>(after.data() + expected)));
    }
    // Equality here means that the images follow one another without gaps and that nothing trails
    // the last one.
    EXPECT_EQ(expected, after.size());
    // The "~" names belong to the working copies of the pack; neither may remain once it has
    // succeeded.
    EXPECT_FALSE(dbtest::Exists(file + "~"));
    EXPECT_FALSE(dbtest::Exists(folder + "test.mbl~"));
    // The notes still belong to their records after the memo file moved.
    OpenDatabase();
    EXPECT_EQ(engine->LiveRecordCount(), 150 - c.deleted);
    for (int32_t row = 0; row < engine->LiveRecordCount(); ++row) {
        engine->GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
        const int32_t i = 1000 + c.deleted + row;
        int32_t length = 0;
        MemHandle notes = engine->CurrentRecord().GetFieldValue(FieldNotes, &length, false, nullptr, nullptr);
        // The number in the name leads back to the original index. After 100 deletions rows 0, 10,
        // 20, 30 and 40 must return "notes of 100" up to "notes of 140"; the other rows must
        // return no handle.
        if ((i - 1000) % 10 == 0) {
            ASSERT_NE(notes, nullptr) << row;
            EXPECT_EQ(std::string(static_cast<char*>(notes->data), size_t(length)),
                      "notes of " + std::to_string(i - 1000));
            MemHandleFree(&notes);
        } else {
            EXPECT_EQ(notes, nullptr) << row;
        }
    }
}

// The two cases sit on either side of the threshold: 99 deleted records do not pack, 100 do.
INSTANTIATE_TEST_SUITE_P(Pack, PackTest,
                         ::testing::Values(PackCase{"NinetyNine", 99, false}, PackCase{"Hundred", 100, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordEngineTest, AFailedPackLeavesTheFilesAsTheyWere) {
    CreateDatabase();
    for (int32_t i = 0; i < 300; ++i) {
        engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        engine->CurrentRecord().SetFieldText(FieldLastName, ("Name" + std::to_string(i)).c_str());
        engine->CurrentRecord().SetField(FieldNotes, "notes", kFieldSourceCString, kMemoNotes, 0);
        engine->CurrentRecord().SetFlag(RecordEmpty, false);
        ASSERT_GE(engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes), 0);
    }
    // Exactly enough deletions to make the close attempt a pack.
    for (int32_t i = 0; i < 100; ++i) {
        engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
        ASSERT_EQ(engine->DeleteRecord(true), 1);
    }
    // Brings the counts on disk up to date before the snapshot, so that the later comparison
    // starts from a completely written file.
    engine->SyncHeaderCounts(false, &header);
    WriteDBHeaderArea(engine->RecordFile(), header, false);
    engine->FlushCache();
    const std::string records = FileBytes();
    const std::string memo = dbtest::Read(folder + "test.mbl");
    {
        // Room for the header area and a few records of the copy only.
        dbtest::FileSizeLimit limit(kDefaultDataStart + 500);
        // The 200 records left need more than the 500 bytes allowed past the header area, so the
        // copy fails partway and the close must report it.
        EXPECT_NE(engine->Close(DiscardIndex::kYes, ShowProgress::kNo), 0);
    }
    // The engine is destroyed before the files are compared, so whatever its teardown does to them
    // is covered too.
    engine.reset();
    EXPECT_EQ(FileBytes(), records);
    EXPECT_EQ(dbtest::Read(folder + "test.mbl"), memo);
    EXPECT_FALSE(dbtest::Exists(file + "~"));
    EXPECT_FALSE(dbtest::Exists(folder + "test.mbl~"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "I/O File error. [39]");
}

TEST_F(RecordEngineTest, ABadMarkInARebuildLeavesAnEmptyViewMarkedDamaged) {
    std::string bad = RecordBytes({{FieldLastName, "Clark"}});
    // Overwrites the first byte of the third image. Two good records come before it, yet the view
    // must end up empty rather than hold those two.
    bad[0] = 'X';
    WriteDatabase(
        DatabaseBytes({RecordBytes({{FieldLastName, "Adams"}}), RecordBytes({{FieldLastName, "Baker"}}), bad,
                       RecordBytes({{FieldLastName, "Dixon"}})}));
    OpenDatabase();
    EXPECT_EQ(engine->LiveRecordCount(), 0);
    EXPECT_TRUE(ViewPositions().empty());
    EXPECT_TRUE(engine->IsDamaged());
    // A total of -1 goes with the damaged state, so code that reads this count has to expect a
    // negative value.
    EXPECT_EQ(engine->TotalRecordCount(), -1);
    EXPECT_EQ(EngineBoxes(), std::vector<std::string>{"Database is damaged. Please reopen the Database."});
    engine->SyncHeaderCounts(false, &header);
    EXPECT_EQ(header.damaged, 1);
}

TEST_F(RecordEngineTest, OpeningWithoutAMemoFileAsksToCreateOne) {
    // The false argument leaves the memo file out, so the record file stands alone.
    WriteDatabase(DatabaseBytes({RecordBytes({{FieldLastName, "Adams"}})}), false);
    // Cancel has to come first. Answering OK creates the memo file, and the next open would then
    // have nothing to ask.
    for (int answer : {host::BoxCancel, host::BoxOk}) {
        ui.boxes.clear();
        ui.queueAnswer(answer);
        OpenDatabase();
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text,
                  "The ( test.mbl )  database file not found or incorrect. Create a new one? \n"
                  "( In this case some database data will be lost ). ");
        EXPECT_EQ(engine->MemoFile().IsOpen(), answer == host::BoxOk);
        // The record itself is readable whichever answer is given; refusing the memo file does not
        // stop the database from opening.
        EXPECT_EQ(engine->LiveRecordCount(), 1);
        CloseDatabase();
    }
}

TEST_F(RecordEngineTest, OpeningAMissingFileShowsTheFileError) {
    engine = std::make_unique<CDBEngine>();
    // The returned error is the same number the box shows in brackets.
    EXPECT_EQ(engine->Open(path, 0, 2), 2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "I/O File error. [2]");
    EXPECT_FALSE(engine->IsOpen());
}

TEST_F(RecordEngineTest, HeaderCountsGoBothWays) {
    CreateDatabase();
    Add({{FieldLastName, "Adams"}});
    Add({{FieldLastName, "Baker"}}, ComputeRow::kYes);
    DBHeader h = header;
    engine->SyncHeaderCounts(false, &h);
    EXPECT_EQ(h.totalRecords, 2);
    EXPECT_EQ(h.viewRecords, 2);
    // Baker is the second row in sort order. Its add asked for the row to be computed, so the
    // header receives 1.
    EXPECT_EQ(h.currentRow, 1);
    EXPECT_EQ(h.damaged, 0);
    // These values deliberately disagree with the file, which shows that the engine takes them
    // from the header as given and does not count again.
    h.totalRecords = 7;
    h.deletedRecords = 3;
    engine->SyncHeaderCounts(true, &h);
    EXPECT_EQ(engine->TotalRecordCount(), 7);
    EXPECT_EQ(engine->DeletedRecordCount(), 3);
}

}  // namespace

namespace {

// Makes every write to a file handle fail while it lives, by standing a
// read-only handle of the same file in its place.
class FailingWrites {
public:
    // The swap keeps the descriptor number, so the engine goes on using its handle unaware: reads
    // still work, while writes fail because the descriptor is open for reading only. The duplicate
    // in saved_ keeps the original open file alive meanwhile.
    FailingWrites(FileHandle handle, const std::string& file) : handle_(handle), saved_(::dup(handle)) {
        const int readOnly = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ::dup2(readOnly, handle_);
        ::close(readOnly);
    }
    // Puts the original open file back under the same number. The object must go out of scope
    // before the engine closes the handle, or the number would be reopened behind its back.
    ~FailingWrites() {
        ::dup2(saved_, handle_);
        ::close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;

private:
    FileHandle handle_;
    int saved_;
};

}  // namespace

// A record write that fails is reported once and returned as a failure:
// the caller never sees success for a record the file does not hold.
TEST_F(RecordEngineTest, FailedRecordWritesReturnFailure) {
    CreateDatabase();
    for (const char* name : {"Adams", "Baker", "Clark"})
        Add({{FieldLastName, name}, {FieldCity, "Springfield"}});
    // Empties the cache while writes still work, so that the snapshot is complete and the failures
    // below come from the new operations alone.
    engine->FlushCache();
    const std::string before = FileBytes();
    {
        FailingWrites failing(engine->RecordFile(), file);
        ui.boxes.clear();
        engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        engine->CurrentRecord().SetFieldText(FieldLastName, "Dixon");
        engine->CurrentRecord().SetFlag(RecordEmpty, false);
        EXPECT_EQ(engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes), -1);

        engine->GoToRow(1, SeekIndex::kYes, KeepCurrent::kYes);
        engine->CurrentRecord().SetFieldText(FieldCity, "Springfield Heights and Beyond");
        // UpdateNothing also stands for a failed write. The changed flag tells the two apart: it
        // stays set here, so the edit still counts as unsaved.
        EXPECT_EQ(engine->UpdateRecord(ComputeRow::kNo, KeepCurrent::kYes), UpdateNothing);
        EXPECT_TRUE(engine->CurrentRecord().HasFlag(RecordChanged));

        engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
        EXPECT_EQ(engine->DeleteRecord(true), 0);
        // Three failed operations, one box each: the add, the grown update and the delete.
        ASSERT_EQ(ui.boxes.size(), 3u);
        for (const auto& box : ui.boxes)
            EXPECT_EQ(box.request.text.rfind("I/O File error.", 0), 0u) << box.request.text;
    }
    EXPECT_EQ(ViewColumn(FieldLastName), (std::vector<std::string>{"Adams", "Baker", "Clark"}));
    EXPECT_EQ(engine->LiveRecordCount(), 3);
    engine->FlushCache();
    // Just the first part of the file is compared, so extra bytes after the old end would pass;
    // the original records may not differ.
    EXPECT_EQ(FileBytes().substr(0, before.size()), before);
    {
        // A grown record that cannot reach the end of the file stays where it was.
        dbtest::FileSizeLimit limit(engine->RecordFileSize());
        ui.boxes.clear();
        engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
        engine->CurrentRecord().SetFieldText(FieldCity, "Springfield Heights and Beyond");
        EXPECT_EQ(engine->UpdateRecord(ComputeRow::kNo, KeepCurrent::kYes), UpdateNothing);
        EXPECT_EQ(ui.boxes.size(), 1u);
    }
    // Loading the row again replaces the edited copy in memory, so the city checked next is the
    // stored one.
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldCity), "Springfield");
    EXPECT_EQ(ViewColumn(FieldLastName), (std::vector<std::string>{"Adams", "Baker", "Clark"}));
    // Once writes go through again, the same steps succeed.
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_EQ(engine->DeleteRecord(true), 1);
    EXPECT_EQ(ViewColumn(FieldLastName), (std::vector<std::string>{"Baker", "Clark"}));
}

// A file that cannot grow stops the adds at the first failure; every add
// reported as done is in the file.
TEST_F(RecordEngineTest, AddsReportedAsDoneAreTheStoredOnes) {
    CreateDatabase();
    int32_t added = 0;
    {
        // Leaves room for a few records but far fewer than 120, so the loop has to end through a
        // failed add. The two checks after it confirm that it neither failed at once nor ran to
        // the end.
        dbtest::FileSizeLimit limit(engine->RecordFileSize() + 300);
        for (int32_t i = 0; i < 120; ++i) {
            engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
            engine->CurrentRecord().SetFieldText(FieldLastName, ("Name" + std::to_string(i)).c_str());
            engine->CurrentRecord().SetFlag(RecordEmpty, false);
            if (engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes) < 0)
                break;
            ++added;
        }
    }
    EXPECT_GT(added, 0);
    EXPECT_LT(added, 120);
    EXPECT_EQ(CloseDatabase(), 0);
    // Reopening takes the count from the file instead of from the engine that did the adds, so a
    // record reported but not stored, or stored but not reported, shows as a difference.
    OpenDatabase();
    EXPECT_EQ(engine->LiveRecordCount(), added);
    EXPECT_EQ(int32_t(ViewColumn(FieldLastName).size()), added);
}

// A database reached through symbolic links is packed into the files the
// links name; the links stay.
TEST_F(RecordEngineTest, APackThroughLinksUpdatesTheirTargetsAndKeepsTheLinks) {
    CreateDatabase();
    for (int32_t i = 0; i < 150; ++i) {
        engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        engine->CurrentRecord().SetFieldText(FieldLastName, ("Name" + std::to_string(1000 + i)).c_str());
        if (i % 10 == 0)
            engine->CurrentRecord().SetField(FieldNotes, "notes", kFieldSourceCString, kMemoNotes, 0);
        engine->CurrentRecord().SetFlag(RecordEmpty, false);
        ASSERT_GE(engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes), 0);
    }
    // Nothing has been deleted yet, so this close does not pack; it releases the files before they
    // are moved.
    ASSERT_EQ(CloseDatabase(), 0);
    const std::string elsewhere = dbtest::NewFolder();
    // Both files move to another folder and a link with the old name takes their place, so the
    // engine still opens the same paths.
    for (const char* name : {"test.dbl", "test.mbl"}) {
        ASSERT_EQ(std::rename((folder + name).c_str(), (elsewhere + name).c_str()), 0);
        ASSERT_EQ(::symlink((elsewhere + name).c_str(), (folder + name).c_str()), 0);
    }
    OpenDatabase();
    // 120 deletions are past the threshold of 100, so the next close packs.
    for (int32_t i = 0; i < 120; ++i) {
        engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
        ASSERT_EQ(engine->DeleteRecord(true), 1);
    }
    const size_t before = dbtest::Read(elsewhere + "test.dbl").size();
    ASSERT_EQ(CloseDatabase(), 0);
    for (const char* name : {"test.dbl", "test.mbl"}) {
        struct stat info;
        // lstat looks at the link itself; stat would follow it and could not tell a kept link from
        // a regular file put in its place.
        ASSERT_EQ(::lstat((folder + name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << name;
        EXPECT_FALSE(dbtest::Exists(folder + name + "~")) << name;
        EXPECT_FALSE(dbtest::Exists(elsewhere + name + "~")) << name;
    }
    // The size is read at the target's own path, which shows that the packed data went there.
    EXPECT_LT(dbtest::Read(elsewhere + "test.dbl").size(), before);
    OpenDatabase();
    EXPECT_EQ(engine->LiveRecordCount(), 30);
    // The 120 lowest names are gone, so Name1120 leads the 30 records that remain.
    EXPECT_EQ(ViewColumn(FieldLastName).front(), "Name1120");
}
