// Recovery against random databases with one record damaged: every other
// record comes back byte for byte and the damage is counted.
#include "dbengine/db_recover.h"

#include "engine_fixture.h"
#include "file_fixture.h"
#include "host/ui_sink.h"
#include "scripted_db_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using dbtest::DatabaseBytes;
using dbtest::RecordBytes;

// Plain text fields only, whose content is stored as given. Notes and picture are left out because
// the test writes no memo file.
constexpr int32_t kTextFields[] = {FieldSalutation, FieldFirstName, FieldLastName, FieldCompany,
                                   FieldStreet,     FieldCity,      FieldState,    FieldZipCode,
                                   FieldEMail,      FieldUserField3};

// Texts of every length, some holding "ü" (0xFC, the record mark's byte).
std::string RandomText(std::mt19937& rng, int32_t field) {
    std::uniform_int_distribution<int32_t> length(0, FieldMaxLength(field));
    // About one letter in 64 becomes 0xFC; the others run from 'A' to 'A' + 57 = 'z'. A recovery
    // that took each 0xFC for the start of a record would split records in the middle of a text.
    std::uniform_int_distribution<int> letter(0, 63);
    std::string text(size_t(length(rng)), ' ');
    for (char& c : text)
        c = letter(rng) == 0 ? '\xFC' : char('A' + letter(rng) % 58);
    return text;
}

// Both lists run in parallel: written[i] is what records[i] must look like after recovery.
struct Database {
    std::vector<std::string> records;  // as stored
    std::vector<std::string> written;  // as recovery writes them: no slack
};

Database RandomDatabase(std::mt19937& rng) {
    // Three zeros in five make about 60 percent ordinary records. Deleted and empty ones have to
    // survive recovery with their flags too.
    const uint8_t flags[] = {0, 0, 0, RecordDeleted, RecordEmpty};
    std::uniform_int_distribution<int> count(3, 12), pick(0, 99);
    Database db;
    for (int i = count(rng); i > 0; --i) {
        dbtest::FieldValues fields;
        for (int32_t field : kTextFields) {
            if (pick(rng) < 40)
                fields.push_back({field, RandomText(rng, field)});
        }
        const uint8_t flag = flags[pick(rng) % 5];
        // About one record in five may carry slack, from 0 to 29 bytes. The expected image below
        // is built from the same fields and flag with slack 0.
        const int32_t slack = pick(rng) < 20 ? pick(rng) % 30 : 0;
        db.records.push_back(RecordBytes(fields, flag, slack));
        db.written.push_back(RecordBytes(fields, flag, 0));
    }
    return db;
}

enum DamageKind { Truncate, OverwriteLengths, SpliceGarbage, LoseMark };

// Damages one stored record in place. Apart from LoseMark, each kind leaves the first byte alone,
// so the record still begins with its mark.
void DamageRecord(std::mt19937& rng, std::string& record, DamageKind kind) {
    std::uniform_int_distribution<int> byte(0, 255);
    switch (kind) {
    // Keeps at least the mark and drops at least one byte. Even an empty record has 37 bytes, so
    // the range is valid.
    case Truncate: record.resize(std::uniform_int_distribution<size_t>(1, record.size() - 1)(rng)); break;
    case OverwriteLengths: {
        const std::string before = record;
        // Claims near a record's real size, shorter and longer; half of
        // them within every field's maximum, so the head alone looks sound.
        const bool withinMaxima = byte(rng) < 128;
        // Draws again until the claimed total differs. Lengths 5 and 3 turned into 3 and 5 still
        // add up to 8, and such a record would end where it did before, leaving no damage to find
        // by its length.
        do {
            for (int32_t field = 1; field <= kFieldCount; ++field) {
                // A quarter of the maximum keeps a field valid, for example 0 to 1 for the state
                // with its 4 bytes. The limit 63 lets short fields like that one exceed their
                // maximum.
                const int limit = withinMaxima ? FieldMaxLength(field) / 4 : 63;
                record[size_t(8 + field - 1)] = char(std::uniform_int_distribution<int>(0, limit)(rng));
            }
        } while (RecordImageLength(reinterpret_cast<const uint8_t*>(record.data())) ==
                 RecordImageLength(reinterpret_cast<const uint8_t*>(before.data())));
        break;
    }
    case SpliceGarbage: {
        std::string garbage(std::uniform_int_distribution<size_t>(1, 60)(rng), ' ');
        for (char& c : garbage)
            c = char(byte(rng));
        // Position 1 is right behind the mark, and record.size() appends the bytes after the
        // record.
        record.insert(std::uniform_int_distribution<size_t>(1, record.size())(rng), garbage);
        break;
    }
    // Stops at 0xFB, so the new byte cannot be the mark 0xFC again.
    case LoseMark: record[0] = char(std::uniform_int_distribution<int>(0, 0xFB)(rng)); break;
    }
}

// Splits a recovered file into records by stepping from one claimed length to the next, which
// works only if they lie without gaps up to the end of the file.
std::vector<std::string> Images(const std::string& bytes) {
    std::vector<std::string> out;
    size_t at = kDefaultDataStart;
    while (at < bytes.size()) {
        const auto length = size_t(RecordImageLength(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
        // 37 is the length of a record without text. A smaller claim, above all 0, would keep the
        // walk from moving on properly, so it ends the loop with a failure.
        if (length < 37 || at + length > bytes.size()) {
            ADD_FAILURE() << "no whole record at " << at;
            break;
        }
        out.push_back(bytes.substr(at, length));
        at += length;
    }
    return out;
}

TEST(RecoverPropertyTest, OneDamagedRecordCostsNoOther) {
    host::RecordingUiSink ui;
    ScriptedDBHost host;
    const std::string file = dbtest::NewFolder() + "damaged.dbl";
    std::mt19937 rng(34);
    for (int round = 0; round < 300; ++round) {
        Database db = RandomDatabase(rng);
        // Takes the four kinds in turn, 75 rounds each.
        const auto kind = DamageKind(round % 4);
        const size_t last = db.records.size() - 1;
        // Bytes a record no longer claims read as left-over bytes at the end
        // of the file: there a short claim or inserted bytes go uncounted.
        const size_t reach = kind == Truncate || kind == LoseMark ? last : last - 1;
        const size_t victim = std::uniform_int_distribution<size_t>(0, reach)(rng);
        DamageRecord(rng, db.records[victim], kind);
        dbtest::Write(file, DatabaseBytes(db.records));
        ui.boxes.clear();
        ASSERT_EQ(RecoverDatabaseFile(dbtest::PathOf(file), kDefaultDataStart, 10), 0);

        SCOPED_TRACE("round " + std::to_string(round) + ", damage " + std::to_string(kind) + " to record " +
                     std::to_string(victim) + " of " + std::to_string(db.records.size()));
        const auto images = Images(dbtest::Read(file));
        // What recovery leaves of the damaged record may be no image or several, so the records
        // after it are matched from the end. With 5 records and victim 1, images[0] is compared
        // with written[0] and the last three with written[2] to written[4].
        const size_t after = last - victim;
        ASSERT_GE(images.size(), victim + after);
        for (size_t i = 0; i < victim; ++i)
            EXPECT_TRUE(images[i] == db.written[i]) << "record " << i;
        for (size_t i = 0; i < after; ++i)
            EXPECT_TRUE(images[images.size() - after + i] == db.written[victim + 1 + i])
                << "record " << victim + 1 + i;

        ASSERT_EQ(ui.boxes.size(), 1u);
        int damaged = -1, lost = -1;
        const char* summary = "Fixing... Ok.\nNumber of damage records: %d\nNumber of lost records: %d";
        ASSERT_EQ(std::sscanf(ui.boxes[0].request.text.c_str(), summary, &damaged, &lost), 2);
        // Whether the record counts as damaged or as lost depends on the damage, so just the sum
        // is checked.
        EXPECT_GE(damaged + lost, 1);
        // Stops at the first failing round, which leaves its recovered file on disk instead of
        // overwriting it with the next database.
        if (HasFailure())
            return;
    }
}

}  // namespace
