#pragma once
// Databases for the engine tests, made and opened the way the database
// document does it, and record files written byte by byte for the cases
// that need many records or damaged ones.
#include "dbengine/db_engine.h"
#include "dbengine/db_header.h"
#include "host/ui_sink.h"
#include "scripted_db_host.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dbtest {

using FieldValues = std::vector<std::pair<int32_t, std::string>>;

// The image bytes of a record holding the fields (stored texts), with its
// flags and slack.
std::string RecordBytes(const FieldValues& fields, uint8_t flags = 0, int32_t slack = 0);
// A default header area followed by the records.
std::string DatabaseBytes(const std::vector<std::string>& records, const DBHeader* header = nullptr);
DBHeader DefaultHeader();

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new database with the default header, open, its view empty.
    void CreateDatabase();
    // Writes the bytes as the database's record file, with an empty memo
    // file unless told otherwise.
    void WriteDatabase(const std::string& bytes, bool withMemo = true);
    // Opens, reads the header, takes its counts, sort and view.
    void OpenDatabase();
    // Stores the counts into the header, writes the header area, closes.
    // Returns the close result.
    int32_t CloseDatabase();
    void Rebuild();

    // A new record with the fields (stored texts), added to the view.
    int32_t Add(const FieldValues& fields, ComputeRow computeRow = ComputeRow::kNo);
    // The field text of every row of the view, in order.
    std::vector<std::string> ViewColumn(int32_t field);
    std::vector<int32_t> ViewPositions();
    std::string Field(CDBRecord& record, int32_t field);
    std::string FileBytes() const;
    std::vector<std::string> EngineBoxes() const { return host.engineBoxes; }

    std::string folder;
    std::string file;  // the ".dbl"
    PathRecord path;
    DBHeader header;
    host::RecordingUiSink ui;
    ScriptedDBHost host;
    std::unique_ptr<CDBEngine> engine;
};

}  // namespace dbtest
