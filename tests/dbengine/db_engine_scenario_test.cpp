// A database's life from creation to recovery, through the engine as the
// database document drives it.
#include "dbengine/db_engine.h"

#include "dbengine/db_recover.h"
#include "engine_fixture.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using dbtest::EngineTest;

// The expected contents of one record. The id is not among them: it is the key of the model map
// and sits in the record's FieldCompany.
struct Person {
    std::string last;
    std::string first;
    std::string street;
    std::string city;
    std::string zip;
    std::string notes;
};

class ScenarioTest : public EngineTest {
protected:
    static std::string Id(int32_t i) {
        char id[16];
        std::snprintf(id, sizeof id, "ID%04d", i);
        return id;
    }
    // Changes the current record only; UpdateRecord has to follow to store it. FieldCompany is
    // left out, so an edited record keeps its id.
    void Fill(const Person& p) {
        CDBRecord& r = engine->CurrentRecord();
        r.SetFieldText(FieldLastName, p.last.c_str());
        r.SetFieldText(FieldFirstName, p.first.c_str());
        r.SetFieldText(FieldStreet, p.street.c_str());
        r.SetFieldText(FieldCity, p.city.c_str());
        r.SetFieldText(FieldZipCode, p.zip.c_str());
        // Empty notes go in as a null pointer, not as an empty string.
        r.SetField(FieldNotes, p.notes.empty() ? nullptr : p.notes.c_str(), kFieldSourceCString, kMemoNotes,
                   0);
    }
    // Every record of the view against the model, and the view in key order;
    // the records in skip may be missing or damaged.
    void VerifyAll(const std::map<std::string, Person>& model, const std::set<std::string>& skip = {}) {
        std::map<std::string, Person> seen;
        std::string previousKey;
        for (int32_t row = 0; row < engine->LiveRecordCount(); ++row) {
            engine->GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
            CDBRecord& r = engine->CurrentRecord();
            const std::string id = Field(r, FieldCompany);
            Person p{Field(r, FieldLastName), Field(r, FieldFirstName), Field(r, FieldStreet),
                     Field(r, FieldCity),     Field(r, FieldZipCode),   ""};
            int32_t length = 0;
            // The value is copied by its returned length, not up to a terminator. The handle is
            // freed here; when none comes back, p.notes stays empty.
            if (MemHandle notes = r.GetFieldValue(FieldNotes, &length, false, nullptr, nullptr)) {
                p.notes.assign(static_cast<char*>(notes->data), size_t(length));
                MemHandleFree(&notes);
            }
            // The key is built afresh from the record just loaded, so the check holds the view's
            // order against the records' contents. Names repeat, hence equal neighbours are
            // allowed.
            engine->BuildKey(true);
            const std::string key = engine->KeyEntry().key;
            EXPECT_LE(previousKey, key) << row;
            previousKey = key;
            if (!skip.count(id))
                seen[id] = p;
        }
        for (const auto& [id, person] : model) {
            if (skip.count(id))
                continue;
            auto it = seen.find(id);
            ASSERT_NE(it, seen.end()) << id;
            EXPECT_EQ(it->second.last, person.last) << id;
            EXPECT_EQ(it->second.first, person.first) << id;
            EXPECT_EQ(it->second.street, person.street) << id;
            EXPECT_EQ(it->second.city, person.city) << id;
            EXPECT_EQ(it->second.zip, person.zip) << id;
            EXPECT_EQ(it->second.notes, person.notes) << id;
        }
        // A repaired record may have lost its id among its cut fields.
        size_t unknown = 0;
        for (const auto& [id, person] : seen)
            unknown += model.count(id) ? 0 : 1;
        EXPECT_LE(unknown, skip.size());
        // In the last call the model has 800 records, two are skipped and 799 are live. If the
        // repaired record kept its id, seen holds 798 and unknown is 0; if it lost it, seen holds
        // 799 and unknown is 1. Both give 798 + 2 = 800.
        EXPECT_EQ(seen.size() - unknown + skip.size(), model.size());
    }
};

TEST_F(ScenarioTest, CreateEditDeletePackReopenCorruptRecover) {
    header.sortFields[1] = FieldFirstName;
    CreateDatabase();
    const std::vector<std::string> lasts{"Smith", "Jones", "M\xFCller", "Brown", "Lee", "Garcia", "Nguyen"};
    const std::vector<std::string> firsts{"Anne", "Bob", "Carla", "Dan", "Eve"};
    std::map<std::string, Person> model;
    std::vector<std::pair<std::string, int32_t>> positions;
    for (int32_t i = 0; i < 1000; ++i) {
        // Seven last names and five first names make 35 pairs for 1000 records, so many records
        // share both names.
        Person p{lasts[size_t(i) % lasts.size()],      firsts[size_t(i / 7) % firsts.size()],
                 std::to_string(100 + i) + " Main St", "Springfield",
                 std::to_string(10000 + i * 37),       i % 10 == 0 ? "Notes for " + Id(i) : ""};
        // Position -1 selects a new record instead of a stored one, so the update below has to
        // report UpdateAdded.
        engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        Fill(p);
        engine->CurrentRecord().SetFieldText(FieldCompany, Id(i).c_str());
        ASSERT_EQ(engine->UpdateRecord(ComputeRow::kNo, KeepCurrent::kYes), UpdateAdded) << i;
        model[Id(i)] = p;
        positions.emplace_back(Id(i), engine->WorkingPosition());
    }
    EXPECT_EQ(engine->LiveRecordCount(), 1000);

    // Edits: in place, grown (moved), re-keyed, notes changed.
    for (int32_t i = 0; i < 1000; i += 7) {
        Person& p = model[Id(i)];
        const auto at =
            std::find_if(positions.begin(), positions.end(), [&](auto& e) { return e.first == Id(i); });
        engine->GoToRecordAt(at->second, -1, SeekIndex::kYes, KeepCurrent::kYes);
        // The loop takes multiples of 7: record 0 gets the longer city, 7 the new last name, 14
        // the shorter city.
        if (i % 3 == 0)
            p.city = "Shelbyville Heights";
        else if (i % 3 == 1)
            p.last = "Zimmerman";
        else
            p.city = "Ogden";
        if (i % 20 == 0)
            p.notes = "Rewritten notes, longer than before for " + Id(i);
        Fill(p);
        const int32_t result = engine->UpdateRecord(ComputeRow::kNo, KeepCurrent::kYes);
        EXPECT_NE(result, UpdateNothing) << i;
        // A grown record may have moved. Record 63 gets a longer city here and is deleted below,
        // where its current position is needed.
        at->second = engine->WorkingPosition();
    }
    // Deletions: every fifth record.
    int32_t deleted = 0;
    // 3, 8 and so on up to 998 make 200 deletions, which leaves 800 records in the model.
    for (int32_t i = 3; i < 1000; i += 5) {
        const auto at =
            std::find_if(positions.begin(), positions.end(), [&](auto& e) { return e.first == Id(i); });
        engine->GoToRecordAt(at->second, -1, SeekIndex::kYes, KeepCurrent::kYes);
        ASSERT_EQ(engine->DeleteRecord(true), 1) << i;
        model.erase(Id(i));
        ++deleted;
    }
    EXPECT_EQ(engine->LiveRecordCount(), 1000 - deleted);
    EXPECT_TRUE(EngineBoxes().empty());

    // Closing packs: the file then holds the live records only.
    EXPECT_EQ(CloseDatabase(), 0);
    OpenDatabase();
    EXPECT_EQ(engine->TotalRecordCount(), int32_t(model.size()));
    EXPECT_EQ(engine->DeletedRecordCount(), 0);
    EXPECT_EQ(engine->LiveRecordCount(), int32_t(model.size()));
    VerifyAll(model);
    EXPECT_EQ(CloseDatabase(), 0);

    // Damage: one record loses its mark, another claims an over-long field.
    std::string bytes = FileBytes();
    // Records lie back to back from kDefaultDataStart, so the length of one leads to the next. The
    // walk gives file order, not view order.
    std::vector<size_t> starts;
    for (size_t at = kDefaultDataStart; at < bytes.size();
         at += size_t(RecordImageLength(reinterpret_cast<const uint8_t*>(bytes.data() + at))))
        starts.push_back(at);
    ASSERT_EQ(starts.size(), model.size());
    const auto idAt = [&](size_t record) {
        CDBRecord r;
        // The first 37 bytes are enough for ImageLength to tell the full length; only then can the
        // whole record be copied.
        std::memcpy(r.Image(), bytes.data() + starts[record], 37);
        const size_t length = size_t(r.ImageLength());
        std::memcpy(r.Image(), bytes.data() + starts[record], length);
        return Field(r, FieldCompany);
    };
    // Both ids have to be read before the bytes are damaged, since idAt relies on intact lengths.
    const std::string unmarked = idAt(100);
    const std::string overlong = idAt(500);
    bytes[starts[100]] = 'X';
    // The length byte of field n lies at offset 8 + n - 1 of the record. The stored first names
    // have at most five characters, so 250 claims far more than is there.
    bytes[starts[500] + 8 + FieldFirstName - 1] = char(250);
    dbtest::Write(file, bytes);

    ASSERT_EQ(RecoverDatabaseFile(path, kDefaultDataStart, int32_t(model.size())), 0);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().request.text,
              "Fixing... Ok.\nNumber of damage records: 1\nNumber of lost records: 1");
    OpenDatabase();
    EXPECT_FALSE(engine->IsDamaged());
    // The unmarked record is gone, the repaired one is there with cut fields;
    // every other record survived as it was.
    EXPECT_EQ(engine->LiveRecordCount(), int32_t(model.size()) - 1);
    VerifyAll(model, {unmarked, overlong});
}

}  // namespace
