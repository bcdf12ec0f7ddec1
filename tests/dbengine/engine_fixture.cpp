/*
 * Builds record and database images in memory and runs a CDBEngine on files made from them, for
 * tests of the engine. SetUp only prepares names and a default header; a test then calls
 * CreateDatabase, or WriteDatabase followed by OpenDatabase, before it adds records or looks at
 * the view. The header member is shared by these steps: it supplies the sort keys and category
 * words and is written back by CloseDatabase.
 */
#include "engine_fixture.h"

#include "dbengine/db_header_area.h"
#include "file_fixture.h"

#include <cstring>

namespace dbtest {

std::string RecordBytes(const FieldValues& fields, uint8_t flags, int32_t slack) {
    CDBRecord record;
    for (const auto& [field, text] : fields)
        record.SetFieldText(field, text.c_str());
    record.SetSlack(slack);
    record.Image()[kRecordFlagsOffset] = flags;
    // The length is passed explicitly because the image holds zero bytes, such as the lengths of
    // blank fields, which would end a C string early.
    return std::string(reinterpret_cast<const char*>(record.Image()), size_t(record.ImageLength()));
}

DBHeader DefaultHeader() {
    DBHeader h;
    SetDBHeaderDefaults(&h, true);
    return h;
}

std::string DatabaseBytes(const std::vector<std::string>& records, const DBHeader* header) {
    DBHeaderBytes bytes;
    EncodeDBHeader(header ? *header : DefaultHeader(), &bytes);
    std::string out(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Fills the gap after the encoded header so that the first record lands exactly at
    // kDefaultDataStart.
    out.resize(size_t(kDefaultDataStart), char(0x40));
    for (const std::string& r : records)
        out += r;
    return out;
}

void EngineTest::SetUp() {
    folder = NewFolder();
    file = folder + "test.dbl";
    path = PathOf(file);
    header = DefaultHeader();
}

void EngineTest::TearDown() {
    if (engine && engine->IsOpen())
        engine->Close(DiscardIndex::kYes, ShowProgress::kNo);
    engine.reset();
}

void EngineTest::CreateDatabase() {
    engine = std::make_unique<CDBEngine>();
    // A failing ASSERT leaves only this helper, not the test that called it, so the caller goes on
    // with a database that is not fully set up.
    ASSERT_EQ(engine->Create(path), 0);
    ASSERT_EQ(WriteDBHeaderArea(engine->RecordFile(), header, false), kDefaultDataStart);
    engine->SetDataStart(kDefaultDataStart);
    engine->SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                        header.bulkMailLevel, header.descending);
    engine->SyncHeaderCounts(true, &header);
    Rebuild();
}

void EngineTest::WriteDatabase(const std::string& bytes, bool withMemo) {
    Write(file, bytes);
    if (withMemo) {
        std::string head(16, '\0');
        // Replaces the first 4 of the 16 bytes and leaves the other 12 zero.
        head.replace(0, 4, "MeMo");
        Write(folder + "test.mbl", head);
    }
}

void EngineTest::OpenDatabase() {
    engine = std::make_unique<CDBEngine>();
    ASSERT_EQ(engine->Open(path, 0, 2), 0);
    engine->SetDataStart(kDefaultDataStart);
    // Replaces the defaults from SetUp with the file's own header, so it must come before the sort
    // keys are taken from it.
    ASSERT_EQ(ReadDBHeaderArea(engine->RecordFile(), &header, CreateWhenShort::kNo, ReportDamaged::kNo),
              kDefaultDataStart);
    engine->SyncHeaderCounts(true, &header);
    engine->SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                        header.bulkMailLevel, header.descending);
    Rebuild();
}

int32_t EngineTest::CloseDatabase() {
    // Must run before the header is written, and both need the engine still open.
    engine->SyncHeaderCounts(false, &header);
    WriteDBHeaderArea(engine->RecordFile(), header, false);
    const int32_t result =
        engine->Close(header.discardIndex != 0 ? DiscardIndex::kYes : DiscardIndex::kNo, ShowProgress::kNo);
    engine.reset();
    return result;
}

void EngineTest::Rebuild() { engine->RebuildView(CategoryWordsOf(header), header); }

int32_t EngineTest::Add(const FieldValues& fields, ComputeRow computeRow) {
    // A new record: blank, no position yet.
    engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
    CDBRecord& r = engine->CurrentRecord();
    for (const auto& [field, text] : fields)
        r.SetFieldText(field, text.c_str());
    // The flag is cleared on the engine's current record, in place, before AddRecord takes it.
    r.SetFlag(RecordEmpty, false);
    return engine->AddRecord(computeRow, KeepCurrent::kYes);
}

std::vector<std::string> EngineTest::ViewColumn(int32_t field) {
    std::vector<std::string> texts;
    for (int32_t position : ViewPositions()) {
        CDBRecord record;
        engine->ReadRecordImage(position, &record, -1);
        texts.push_back(Field(record, field));
    }
    return texts;
}

std::vector<int32_t> EngineTest::ViewPositions() {
    std::vector<int32_t> positions;
    engine->FlushCache();
    CDBIndex& index = engine->Index();
    DBIndexEntry entry;
    index.Rewind();
    while (index.Next(&entry) == kIndexFound)
        positions.push_back(entry.record);
    return positions;
}

std::string EngineTest::Field(CDBRecord& record, int32_t field) {
    char text[kFieldTextBufferSize];
    record.GetFieldText(field, text);
    return text;
}

std::string EngineTest::FileBytes() const { return Read(file); }

}  // namespace dbtest
