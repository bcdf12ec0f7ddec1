#include "dbengine/open_database_table.h"

#include "dbengine/db_engine.h"
#include "dbengine/merge_readers.h"
#include "dbengine/return_address.h"
#include "engine_fixture.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using dbtest::DatabaseBytes;
using dbtest::EngineTest;
using dbtest::RecordBytes;

// The table is process-wide: every test starts and ends with it empty.
class OpenDatabaseTableTest : public ::testing::Test {
protected:
    void SetUp() override { OpenDatabases() = OpenDatabaseTable{}; }
    void TearDown() override {
        OpenDatabases() = OpenDatabaseTable{};
        char empty[1] = "";
        for (int32_t id = 1; id <= kFieldCount; ++id)
            ReturnAddressFieldText(id, true, empty);
    }
    CDBDocument* Document(const char* name) {
        auto engine = std::make_unique<CDBEngine>();
        // Only the name of the path matters here.
        PathRecord path;
        PathFromString((std::string("/nowhere/") + name).c_str(), &path);
        EXPECT_NE(engine->Create(path), 0);  // no folder: the engine keeps the path only
        engines.push_back(std::move(engine));
        return host.AddDocument(engines.back().get(), 10);
    }

    host::RecordingUiSink ui;
    ScriptedDBHost host;
    std::vector<std::unique_ptr<CDBEngine>> engines;
};

TEST_F(OpenDatabaseTableTest, OrdinalsCountUsedSlots) {
    std::array<CDBDocument*, 4> docs{Document("a.dbl"), Document("b.dbl"), Document("c.dbl"),
                                     Document("d.dbl")};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(RegisterDatabase(docs[size_t(i)]), i);
    EXPECT_TRUE(UnregisterDatabase(docs[1]));
    EXPECT_TRUE(UnregisterDatabase(docs[2]));
    EXPECT_FALSE(UnregisterDatabase(docs[2]));
    EXPECT_EQ(OpenDatabaseCount(), 2);
    EXPECT_TRUE(AnyDatabaseOpen());
    EXPECT_EQ(CurrentDatabaseOrdinal(), 0);
    EXPECT_TRUE(SelectOpenDatabase(2));
    EXPECT_EQ(CurrentDatabase(), docs[3]);
    EXPECT_EQ(CurrentDatabaseOrdinal(), 2);
    EXPECT_FALSE(SelectOpenDatabase(3));
    EXPECT_FALSE(SelectOpenDatabase(0));
    EXPECT_EQ(CurrentDatabase(), docs[3]);
    char name[256];
    EXPECT_EQ(OpenDatabaseName(1, name), 0);
    EXPECT_STREQ(name, "a.dbl");
    CurrentDatabaseName(name);
    EXPECT_STREQ(name, "d.dbl");
    EXPECT_EQ(OpenDatabaseName(3, name), 1);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(OpenDatabaseName(-1, name), 1);
    // Unregistering the current one leaves none current.
    EXPECT_TRUE(UnregisterDatabase(docs[3]));
    EXPECT_EQ(CurrentDatabase(), nullptr);
    EXPECT_EQ(OpenDatabaseCount(), 1);
    CurrentDatabaseName(name);
    EXPECT_STREQ(name, "");
}

TEST_F(OpenDatabaseTableTest, TwentySlotsAtMost) {
    for (int32_t i = 0; i < kOpenDatabaseSlots; ++i)
        EXPECT_EQ(RegisterDatabase(Document("x.dbl")), i);
    EXPECT_EQ(RegisterDatabase(Document("y.dbl")), -1);
    EXPECT_EQ(OpenDatabaseCount(), kOpenDatabaseSlots);
}

TEST_F(OpenDatabaseTableTest, PrintModeFlags) {
    CDBDocument* doc = Document("a.dbl");
    RegisterDatabase(doc);
    SetCurrentDatabase(doc);
    CDBEngine* engine = host.DocumentEngine(doc);
    engine->CommittedRecord().SetFieldText(FieldLastName, "Merged");
    engine->CommittedRecord().SetFlag(RecordEmpty, false);
    char sender[] = "Sender";
    ReturnAddressFieldText(FieldLastName, true, sender);
    char text[kFieldTextBufferSize];

    EXPECT_EQ(CurrentDatabaseEngine(), engine);
    MergeFieldText(FieldLastName, text, false);
    EXPECT_STREQ(text, "Merged");

    // No merge: the label side sees no database, the merge readers still do.
    OpenDatabases().noMerge = 1;
    EXPECT_EQ(CurrentDatabase(), nullptr);
    EXPECT_EQ(CurrentDatabaseEngine(), nullptr);
    EXPECT_EQ(CurrentDatabaseRecordCount(), 0);
    EXPECT_EQ(CurrentDatabaseOrdinal(), 0);
    EXPECT_FALSE(GoToCurrentDatabaseRow(0));
    MergeFieldText(FieldLastName, text, false);
    EXPECT_STREQ(text, "Merged");

    // Return-address labels read the return address, and "[???]" for an
    // unknown field.
    OpenDatabases().returnAddress = 1;
    MergeFieldText(FieldLastName, text, false);
    EXPECT_STREQ(text, "Sender");
    MergeFieldText(99, text, false);
    EXPECT_STREQ(text, "[???]");
    OpenDatabases().returnAddress = 0;
    OpenDatabases().noMerge = 0;

    // Without a current database the return address serves as well.
    UnregisterDatabase(doc);
    MergeFieldText(FieldLastName, text, false);
    EXPECT_STREQ(text, "Sender");
    char engineText[kFieldTextBufferSize];
    RecordFieldText(engine, FieldLastName, false, engineText);
    EXPECT_STREQ(engineText, "Merged");
}

TEST_F(OpenDatabaseTableTest, BulkMailPrintAsksTheCurrentDatabase) {
    EXPECT_EQ(PrepareBulkMailPrint(), 0);
    OpenDatabases().bulkMail = 1;
    EXPECT_EQ(PrepareBulkMailPrint(), 1);  // no current database
    CDBDocument* doc = Document("a.dbl");
    RegisterDatabase(doc);
    SetCurrentDatabase(doc);
    host.DocumentOf(doc).sortOrderResult = 0;
    EXPECT_EQ(PrepareBulkMailPrint(), 0);
    host.DocumentOf(doc).sortOrderResult = 1;
    EXPECT_EQ(PrepareBulkMailPrint(), 1);
    EXPECT_EQ(host.DocumentOf(doc).sortOrderCalls,
              (std::vector<std::pair<int32_t, int32_t>>{{2, 0}, {2, 0}}));
    OpenDatabases().noMerge = 1;
    EXPECT_EQ(PrepareBulkMailPrint(), 1);
    EXPECT_EQ(host.DocumentOf(doc).sortOrderCalls.size(), 2u);
}

class CurrentDatabaseRowTest : public EngineTest {
protected:
    void TearDown() override {
        OpenDatabases() = OpenDatabaseTable{};
        EngineTest::TearDown();
    }
};

TEST_F(CurrentDatabaseRowTest, GoesToARowOfTheRecordList) {
    WriteDatabase(
        DatabaseBytes({RecordBytes({{FieldLastName, "Adams"}}), RecordBytes({{FieldLastName, "Baker"}}),
                       RecordBytes({{FieldLastName, "Clark"}})}));
    OpenDatabase();
    CDBDocument* doc = host.AddDocument(engine.get(), 3);
    engine->SetOwner(doc);
    RegisterDatabase(doc);
    SetCurrentDatabase(doc);
    EXPECT_EQ(CurrentDatabaseRecordCount(), 3);
    char text[kFieldTextBufferSize];
    for (int32_t row : {2, 0, 1}) {
        EXPECT_TRUE(GoToCurrentDatabaseRow(row));
        MergeFieldText(FieldLastName, text, false);
        EXPECT_EQ(text, std::vector<std::string>({"Adams", "Baker", "Clark"})[size_t(row)]);
        EXPECT_EQ(engine->CommittedRow(), row);
    }
    EXPECT_FALSE(GoToCurrentDatabaseRow(3));
    EXPECT_FALSE(GoToCurrentDatabaseRow(-1));
    // The record list decides which rows exist.
    host.DocumentOf(doc).rowCount = 2;
    EXPECT_FALSE(GoToCurrentDatabaseRow(2));
    EXPECT_EQ(engine->CommittedRow(), 1);
}

}  // namespace
