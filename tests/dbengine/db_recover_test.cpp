/*
 * Writes database files with known damage, runs RecoverDatabaseFile on them and checks the bytes
 * left on disk, the returned code and the message box with its two counts. The damaged input is
 * built from RecordBytes images, which DatabaseBytes joins behind a header area of
 * kDefaultDataStart bytes. RecordsOf reads the result back by walking from record to record, while
 * the fixture's recording sink and scripted host gather the boxes and progress of the run.
 */
#include "dbengine/db_recover.h"

#include "engine_fixture.h"
#include "file_fixture.h"
#include "host/ui_sink.h"
#include "scripted_db_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using dbtest::DatabaseBytes;
using dbtest::RecordBytes;

std::string Summary(int32_t damaged, int32_t lost) {
    return "Fixing... Ok.\nNumber of damage records: " + std::to_string(damaged) +
           "\nNumber of lost records: " + std::to_string(lost);
}

struct Recovered {
    uint8_t flags;
    std::string lastName;
    std::string city;
};

// Steps on by the length each image states, which works because the recovered file holds its
// records back to back. The walk ends once fewer than 37 bytes are left, the size of a record
// without text.
std::vector<Recovered> RecordsOf(const std::string& bytes) {
    std::vector<Recovered> out;
    size_t at = kDefaultDataStart;
    while (at + 37 <= bytes.size()) {
        CDBRecord record;
        const auto length = size_t(RecordImageLength(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
        // A length past the end fails the test without stopping it, so the copy below is limited
        // to the bytes that remain.
        EXPECT_LE(at + length, bytes.size());
        std::memcpy(record.Image(), bytes.data() + at, std::min(length, bytes.size() - at));
        char last[kFieldTextBufferSize];
        char city[kFieldTextBufferSize];
        record.GetFieldText(FieldLastName, last);
        record.GetFieldText(FieldCity, city);
        out.push_back({record.Flags(), last, city});
        at += length;
    }
    return out;
}

class RecoverTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dbtest::NewFolder();
        file = folder + "damaged.dbl";
    }
    int32_t Recover(const std::string& bytes) {
        dbtest::Write(file, bytes);
        return RecoverDatabaseFile(dbtest::PathOf(file), kDefaultDataStart, 10);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : ui.boxes)
            texts.push_back(box.request.text);
        return texts;
    }

    host::RecordingUiSink ui;
    ScriptedDBHost host;
    std::string folder;
    std::string file;
    const std::string adams = RecordBytes({{FieldLastName, "Adams"}, {FieldCity, "Springfield"}});
    const std::string baker = RecordBytes({{FieldLastName, "Baker"}, {FieldCity, "Shelbyville"}}, 0, 6);
    const std::string clark = RecordBytes({{FieldLastName, "Clark"}});
};

TEST_F(RecoverTest, GarbageAfterIntactRecordsIsCutOff) {
    const std::string good = DatabaseBytes({adams, baker, clark});
    EXPECT_EQ(Recover(good + std::string(300, 'g')), 0);
    const std::string after = dbtest::Read(file);
    // The slack of the second record is gone: records are written back to back.
    EXPECT_EQ(after.size(), good.size() - 6);
    const auto records = RecordsOf(after);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].lastName, "Adams");
    EXPECT_EQ(records[1].city, "Shelbyville");
    EXPECT_EQ(records[2].lastName, "Clark");
    EXPECT_TRUE(after.substr(0, kDefaultDataStart) == good.substr(0, kDefaultDataStart));
    EXPECT_EQ(Boxes(), std::vector<std::string>{Summary(0, 0)});
    ASSERT_EQ(host.progress.size(), 1u);
    EXPECT_EQ(host.progress[0].caption, "Fixing...");
    EXPECT_EQ(host.progress[0].showThreshold, 1);
    EXPECT_FALSE(dbtest::Exists(file + "~"));
}

TEST_F(RecoverTest, AnOverLongLengthIsRepaired) {
    std::string broken = RecordBytes({{FieldLastName, "Baker"}, {FieldState, "NSWA"}, {FieldCity, "Albany"}});
    // The fields' length bytes start at offset 8 and fields count from 1, so this one belongs to
    // FieldState. It claims 200 characters where "NSWA" has 4, and recovery must bring it back to
    // 4.
    broken[8 + FieldState - 1] = char(200);
    EXPECT_EQ(Recover(DatabaseBytes({adams, broken, clark})), 0);
    const auto records = RecordsOf(dbtest::Read(file));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].lastName, "Baker");
    CDBRecord repaired;
    const std::string after = dbtest::Read(file);
    // adams has no slack, so the repaired record starts right after its bytes. Copying 37 bytes is
    // enough, as the length byte checked lies among them.
    std::memcpy(repaired.Image(), after.data() + kDefaultDataStart + adams.size(), 37);
    EXPECT_EQ(repaired.Image()[8 + FieldState - 1], 4);
    EXPECT_EQ(records[1].city, "Albany");
    EXPECT_EQ(records[2].lastName, "Clark");
    EXPECT_EQ(Boxes(), std::vector<std::string>{Summary(1, 0)});
}

// 0xFC is "ü" in the code page: a record holding it stays whole.
TEST_F(RecoverTest, ARecordWithUUmlautSurvivesWhole) {
    const std::string mueller = RecordBytes({{FieldLastName, "M\xFCller"}, {FieldCity, "D\xFCsseldorf"}});
    EXPECT_EQ(Recover(DatabaseBytes({adams, mueller, clark})), 0);
    const auto records = RecordsOf(dbtest::Read(file));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].lastName, "M\xFCller");
    EXPECT_EQ(records[1].city, "D\xFCsseldorf");
    EXPECT_EQ(Boxes(), std::vector<std::string>{Summary(0, 0)});
}

TEST_F(RecoverTest, FragmentsAreLostAndFlagsKept) {
    // Twenty bytes that start with the mark look like the beginning of a record but are short of
    // the 37 it needs, so they count as lost.
    std::string fragment(20, 'x');
    fragment[0] = char(kRecordMark);
    const std::string deleted = RecordBytes({{FieldLastName, "Gone"}}, RecordDeleted);
    const std::string empty = RecordBytes({}, RecordEmpty);
    EXPECT_EQ(Recover(DatabaseBytes({adams, fragment, deleted, empty})), 0);
    const auto records = RecordsOf(dbtest::Read(file));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].flags, RecordDeleted);
    EXPECT_EQ(records[1].lastName, "Gone");
    EXPECT_EQ(records[2].flags, RecordEmpty);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Summary(0, 1)});
}

TEST_F(RecoverTest, ADamagedRecordWithAMarkInsideIsSplit) {
    // The literal is broken after \xFC because a hex escape takes in all hex digits that follow,
    // and c, d, e and f are such digits.
    std::string broken = RecordBytes({{FieldLastName, "Baker"},
                                      {FieldCity,
                                       "Ab\xFC"
                                       "cdefghijklmnopqrstuvwxyz"}});
    // The wrong length makes the record damaged, and here the 0xFC in the city is taken as a new
    // mark; with sound lengths it stays text, as in the umlaut test. The piece from there on, 0xFC
    // and 24 letters, is too short for a record and counts as lost.
    broken[8 + FieldState - 1] = char(200);
    EXPECT_EQ(Recover(DatabaseBytes({adams, broken, clark})), 0);
    const auto records = RecordsOf(dbtest::Read(file));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].lastName, "Baker");
    EXPECT_EQ(records[2].lastName, "Clark");
    EXPECT_EQ(Boxes(), std::vector<std::string>{Summary(1, 1)});
}

// A head whose lengths run into the next record must not take that
// record's bytes: the fragment is cut to what it holds.
TEST_F(RecoverTest, AFragmentClaimingMoreLeavesTheNextRecordWhole) {
    std::string fragment = RecordBytes({});
    fragment[8 + FieldLastName - 1] = char(10);
    ASSERT_EQ(fragment.size(), 37u);
    EXPECT_EQ(Recover(DatabaseBytes({clark, fragment, adams})), 0);
    std::string kept = fragment;
    // The 10 characters claimed could only come from adams. The fragment holds no text after its
    // 37 bytes, so its length drops to 0 and adams keeps its bytes.
    kept[8 + FieldLastName - 1] = 0;
    EXPECT_TRUE(dbtest::Read(file).substr(kDefaultDataStart) == clark + kept + adams);
    EXPECT_EQ(Boxes(), std::vector<std::string>{Summary(1, 0)});
}

// Bytes between a record's end and the next record are the rest of it: its
// tail is cut, and that is counted.
TEST_F(RecoverTest, ARecordWhoseHeadClaimsLessIsCountedAsCut) {
    std::string shrunk = adams;
    // "Springfield" has 11 characters; claiming 5 leaves "Sprin" and 6 stray bytes, "gfield", in
    // front of clark. They are dropped and the record counts as damaged.
    shrunk[8 + FieldCity - 1] = char(5);
    EXPECT_EQ(Recover(DatabaseBytes({shrunk, clark})), 0);
    const auto records = RecordsOf(dbtest::Read(file));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].city, "Sprin");
    EXPECT_EQ(records[1].lastName, "Clark");
    EXPECT_EQ(Boxes(), std::vector<std::string>{Summary(1, 0)});
}

TEST_F(RecoverTest, AWriteErrorKeepsTheOriginal) {
    std::vector<std::string> records(50, adams);
    const std::string original = DatabaseBytes(records);
    dbtest::Write(file, original);
    int32_t result = 0;
    {
        // The header area and 200 bytes of records fit, but 50 records need at least 50 * 37 =
        // 1850 bytes, so writing the result fails midway.
        dbtest::FileSizeLimit limit(kDefaultDataStart + 200);
        result = RecoverDatabaseFile(dbtest::PathOf(file), kDefaultDataStart, 10);
    }
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(dbtest::Read(file) == original);
    EXPECT_FALSE(dbtest::Exists(file + "~"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"I/O Erorr [39]"});
}

TEST_F(RecoverTest, AMissingFileGivesItsCode) {
    // A missing file is reported through the returned code alone, whereas a write error also shows
    // a box.
    EXPECT_EQ(RecoverDatabaseFile(dbtest::PathOf(folder + "none.dbl"), kDefaultDataStart, 0), 2);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
