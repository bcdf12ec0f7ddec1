#include "dbengine/db_engine.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using dbtest::DatabaseBytes;
using dbtest::EngineTest;
using dbtest::RecordBytes;

std::string NameOfRow(int32_t row) {
    char name[8];
    std::snprintf(name, sizeof name, "N%03d", row);
    return name;
}

// A view of 100 records, N000 to N099, stored in reverse order so that no
// row's position follows from its number.
class CacheTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::vector<std::string> records;
        for (int32_t row = 99; row >= 0; --row)
            records.push_back(RecordBytes({{FieldLastName, NameOfRow(row)}, {FieldCity, "Old Town"}}, 0, 4));
        WriteDatabase(DatabaseBytes(records));
        OpenDatabase();
        ASSERT_EQ(engine->LiveRecordCount(), 100);
    }
    std::string CurrentName() { return Field(engine->CurrentRecord(), FieldLastName); }
    int32_t SlotOfRow(int32_t row) {
        for (int32_t i = 0; i < kCacheSlotCount; ++i) {
            if (engine->CacheSlot(i).position >= 0 && engine->CacheSlot(i).row == row)
                return i;
        }
        return -1;
    }
    // Edits the City of a row in place, so that the cache holds the edit.
    int32_t EditInPlace(int32_t row, const char* city) {
        engine->GoToRow(row, SeekIndex::kYes, KeepCurrent::kYes);
        engine->CurrentRecord().SetFieldText(FieldCity, city);
        EXPECT_EQ(engine->UpdateRecord(ComputeRow::kNo, KeepCurrent::kYes), UpdateInPlace);
        return engine->WorkingPosition();
    }
    bool FileHolds(const char* text) { return FileBytes().find(text) != std::string::npos; }
};

TEST_F(CacheTest, PrefetchedRowsAreServedWithoutReading) {
    EXPECT_GE(engine->PrefetchRows(10, 30), 0);
    for (int32_t row = 10; row <= 30; ++row)
        EXPECT_GE(SlotOfRow(row), 0) << row;
    const DBEngineCounters before = engine->Counters();
    engine->GoToRow(20, SeekIndex::kNo, KeepCurrent::kYes);
    EXPECT_EQ(CurrentName(), "N020");
    EXPECT_EQ(engine->Counters().recordReads, before.recordReads);
    EXPECT_EQ(engine->Counters().indexSteps, before.indexSteps);
    // Row 31 is one step from the cached row 30.
    engine->GoToRow(31, SeekIndex::kNo, KeepCurrent::kYes);
    EXPECT_EQ(CurrentName(), "N031");
    EXPECT_EQ(engine->WorkingRow(), 31);
    EXPECT_EQ(engine->Counters().recordReads, before.recordReads + 1);
    EXPECT_EQ(engine->Counters().indexSteps, before.indexSteps + 1);
}

TEST_F(CacheTest, RowsAreFoundFromTheNearestCachedRow) {
    engine->PrefetchRows(10, 12);
    engine->PrefetchRows(50, 52);
    // From the start of the index the first entry is a step of its own;
    // row 0 (cached by the rebuild) is no nearer to row 5 than the start.
    for (const auto& [row, steps] :
         std::vector<std::pair<int32_t, int64_t>>{{40, 10}, {20, 8}, {5, 6}, {99, 47}}) {
        const int64_t before = engine->Counters().indexSteps;
        engine->GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
        EXPECT_EQ(CurrentName(), NameOfRow(row));
        EXPECT_EQ(engine->Counters().indexSteps - before, steps) << row;
    }
}

TEST_F(CacheTest, CachedRowsFollowInsertionsAndRemovals) {
    engine->PrefetchRows(4, 7);
    const int32_t at5 = engine->CacheSlot(SlotOfRow(5)).position;
    const int32_t at6 = engine->CacheSlot(SlotOfRow(6)).position;
    // A record that sorts into row 5.
    Add({{FieldLastName, "N004a"}}, ComputeRow::kYes);
    EXPECT_EQ(engine->WorkingRow(), 5);
    EXPECT_EQ(engine->CacheSlot(SlotOfRow(6)).position, at5);
    EXPECT_EQ(engine->CacheSlot(SlotOfRow(7)).position, at6);
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldLastName), "N004a");
    EXPECT_EQ(engine->CacheSlot(SlotOfRow(5)).position, engine->WorkingPosition());
    // Removing row 5 again: its slot has no row, row 6 is row 5 again.
    ASSERT_EQ(engine->DeleteRecord(true), 1);
    EXPECT_EQ(engine->CacheSlot(SlotOfRow(5)).position, at5);
    EXPECT_EQ(engine->CacheSlot(SlotOfRow(6)).position, at6);
    for (int32_t row : {4, 5, 6, 7, 8}) {
        engine->GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
        EXPECT_EQ(CurrentName(), NameOfRow(row));
    }
    // Row -1 forgets every row.
    engine->AdjustCachedRows(-1, true);
    EXPECT_EQ(SlotOfRow(4), -1);
    EXPECT_EQ(engine->FindCachedRow(-1), -1);
}

TEST_F(CacheTest, AChangedSlotIsWrittenBackBeforeReuse) {
    EditInPlace(3, "New Town");
    EXPECT_FALSE(FileHolds("New Town"));
    // Loading more records than there are slots reuses every slot.
    for (int32_t row = 40; row < 40 + kCacheSlotCount; ++row)
        engine->GoToRow(row, SeekIndex::kNo, KeepCurrent::kNo);
    EXPECT_TRUE(FileHolds("New Town"));
}

TEST_F(CacheTest, DroppingOrReloadingSlotsKeepsTheirEdits) {
    const int32_t position = EditInPlace(3, "Town One");
    engine->InvalidateCache(position);
    EXPECT_TRUE(FileHolds("Town One"));
    EXPECT_EQ(engine->FindCacheSlot(position), -1);

    EditInPlace(4, "Town Two");
    engine->ReloadCache();
    EXPECT_TRUE(FileHolds("Town Two"));

    EditInPlace(5, "Town Six");
    engine->InvalidateCache(-2);
    EXPECT_TRUE(FileHolds("Town Six"));
    for (int32_t i = 0; i < kCacheSlotCount; ++i)
        EXPECT_EQ(engine->CacheSlot(i).position, -1);
}

TEST_F(CacheTest, WithoutTheCacheEverythingGoesToTheFile) {
    engine->FreeCache();
    EXPECT_FALSE(engine->IsCacheEnabled());
    for (int32_t row : {0, 57, 99, 12}) {
        const int64_t before = engine->Counters().indexSteps;
        engine->GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
        EXPECT_EQ(CurrentName(), NameOfRow(row));
        EXPECT_EQ(engine->Counters().indexSteps - before, row + 1);  // onto the first entry, then row steps
    }
    EXPECT_EQ(engine->PrefetchRows(10, 20), engine->RowToPosition(10, false));
    EditInPlace(7, "Direct");
    EXPECT_TRUE(FileHolds("Direct"));
    Add({{FieldLastName, "N050a"}}, ComputeRow::kYes);
    EXPECT_EQ(engine->WorkingRow(), 51);
    engine->GoToRow(51, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_EQ(CurrentName(), "N050a");
    const int32_t moved = engine->MoveBy(true, 1, true, true);
    EXPECT_EQ(moved, engine->WorkingPosition());
    EXPECT_EQ(CurrentName(), "N051");
}

TEST_F(CacheTest, PrefetchKeepsTheCommittedRecord) {
    engine->GoToRow(90, SeekIndex::kYes, KeepCurrent::kYes);
    const int32_t committed = engine->CommittedPosition();
    engine->PrefetchRows(0, 60);
    EXPECT_GE(engine->FindCacheSlot(committed), 0);
    // Every slot but the committed record's holds a row of the range.
    int32_t inRange = 0;
    for (int32_t i = 0; i < kCacheSlotCount; ++i)
        inRange += engine->CacheSlot(i).row >= 0 && engine->CacheSlot(i).row <= 60 ? 1 : 0;
    EXPECT_EQ(inRange, kCacheSlotCount - 1);
    EXPECT_EQ(CurrentName(), "N090");
}

}  // namespace
