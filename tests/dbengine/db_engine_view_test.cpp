/*
 * Checks which records the view shows and in what order: sort keys, category choice, filters,
 * empty and deleted records, and bulk-mail presorting. Many tests put their settings into the
 * fixture's header, write a database of raw record bytes with it, open it, and read the view back
 * by column, position or key. The settings have to be in the header before the file is written, as
 * the file carries them to the engine. Tables of cases drive the parameterised tests, and
 * ModelPresort is a slower second implementation that the presorted view is compared with.
 */
#include "dbengine/db_engine.h"

#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using dbtest::DatabaseBytes;
using dbtest::EngineTest;
using dbtest::FieldValues;
using dbtest::RecordBytes;

class ViewTest : public EngineTest {
protected:
    // Walks the index from its start until a result other than kIndexFound. These are the stored
    // keys, so they show the bulk-mail tags.
    std::vector<std::string> ViewKeys() {
        std::vector<std::string> keys;
        DBIndexEntry entry;
        engine->Index().Rewind();
        while (engine->Index().Next(&entry) == kIndexFound)
            keys.emplace_back(entry.key);
        return keys;
    }
};

struct KeyCase {
    const char* name;
    FieldValues fields;
    // Field numbers in order of weight; -1 leaves a place unused.
    std::array<int32_t, 3> sort;
    int32_t bulk;
    std::string key;
};

class SortKeyTest : public EngineTest, public ::testing::WithParamInterface<KeyCase> {};

// Needs no database: a bare engine builds the key from the fields set on its current record. That
// record was never stored, so its entry carries -1.
TEST_P(SortKeyTest, KeyOfTheCurrentRecord) {
    const KeyCase& c = GetParam();
    engine = std::make_unique<CDBEngine>();
    engine->SetSortKeys(c.sort[0], c.sort[1], c.sort[2], c.bulk, 0);
    for (const auto& [field, text] : c.fields)
        engine->CurrentRecord().SetFieldText(field, text.c_str());
    engine->BuildKey(true);
    EXPECT_EQ(std::string(engine->KeyEntry().key), c.key);
    EXPECT_EQ(engine->KeyEntry().record, -1);
}

const std::string kHundred(100, 'S');

// Only the first character of the whole key is lowered, so SMITH gives sMITH. A space follows each
// field, even an empty one, unless the field is full: ABCD fills the state, hence aBCDX. The cut
// case keeps 100 characters of street and 49 of e-mail, 149 in all. The bulk key has one tag
// column, 13 for the ZIP and 4 for the state.
INSTANTIATE_TEST_SUITE_P(
    Keys, SortKeyTest,
    ::testing::Values(
        KeyCase{
            "LastFirst", {{FieldLastName, "Smith"}, {FieldFirstName, "Anne"}}, {4, 3, -1}, 0, "smith Anne "},
        KeyCase{"OnlyFirstLetterLowered", {{FieldLastName, "SMITH"}}, {4, -1, -1}, 0, "sMITH "},
        KeyCase{"EmptyField", {{FieldFirstName, "Anne"}}, {4, 3, -1}, 0, " Anne "},
        KeyCase{"FullFieldNoSpace", {{FieldState, "ABCD"}, {FieldCity, "X"}}, {9, 8, -1}, 0, "aBCDX "},
        KeyCase{"CutAt149",
                {{FieldStreet, kHundred}, {FieldEMail, std::string(100, 'e')}},
                {7, 17, -1},
                0,
                "s" + std::string(99, 'S') + std::string(49, 'e')},
        KeyCase{"BulkMail",
                {{FieldZipCode, "12345-6789"}, {FieldState, "NY"}, {FieldLastName, "Smith"}},
                {4, -1, -1},
                1,
                " 12345-6789   NY  "}),
    [](const auto& info) { return std::string(info.param.name); });

// Equal keys keep the order they entered the index in, also after a record
// was re-keyed away and back.
TEST_F(ViewTest, EqualKeysStayInInsertionOrder) {
    CreateDatabase();
    for (const char* first : {"one", "two", "three"})
        Add({{FieldLastName, "Smith"}, {FieldCity, first}});
    EXPECT_EQ(ViewColumn(FieldCity), (std::vector<std::string>{"one", "two", "three"}));
    // Row 0 is the record with city one. It stays current, so the second edit puts the same record
    // back under Smith, where it has to come before two and three again although it was re-entered
    // last.
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    engine->CurrentRecord().SetFieldText(FieldLastName, "Jones");
    ASSERT_EQ(engine->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes), UpdateRekeyed);
    engine->CurrentRecord().SetFieldText(FieldLastName, "Smith");
    ASSERT_EQ(engine->UpdateRecord(ComputeRow::kYes, KeepCurrent::kYes), UpdateRekeyed);
    EXPECT_EQ(ViewColumn(FieldCity), (std::vector<std::string>{"one", "two", "three"}));
    // Descending order turns ties round as well.
    header.descending = 1;
    engine->SetSortKeys(header.sortFields[0], -1, -1, 0, 1);
    Rebuild();
    EXPECT_EQ(ViewColumn(FieldCity), (std::vector<std::string>{"three", "two", "one"}));
}

struct CategoryCase {
    const char* name;
    int32_t showAll;
    // Indexes into categoryChoice. Index n belongs to bit n of a stored mask, so 2 matches the
    // masks 4 and 5.
    std::vector<int32_t> chosen;
    std::vector<std::string> shown;
};

class CategoryViewTest : public EngineTest, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(CategoryViewTest, ShowsTheChosenCategories) {
    const CategoryCase& c = GetParam();
    header.showAll = c.showAll;
    for (int32_t category : c.chosen)
        header.categoryChoice[category] = 1;
    // Categories as stored masks: none, Selected, user 2, Selected and user 2, user 3.
    WriteDatabase(DatabaseBytes(
        {RecordBytes({{FieldLastName, "A"}}), RecordBytes({{FieldLastName, "B"}, {FieldCategories, "1"}}),
         RecordBytes({{FieldLastName, "C"}, {FieldCategories, "4"}}),
         RecordBytes({{FieldLastName, "D"}, {FieldCategories, "5"}}),
         RecordBytes({{FieldLastName, "E"}, {FieldCategories, "8"}})},
        &header));
    OpenDatabase();
    EXPECT_EQ(ViewColumn(FieldLastName), c.shown);
    EXPECT_EQ(engine->TotalRecordCount(), 5);
}

// With nothing chosen all records show. User categories are alternatives: 2 and 3 show the masks
// 4, 5 and 8. Selected has to hold in addition, so with 0 and 2 chosen only mask 5, which has both
// bits, is left.
INSTANTIATE_TEST_SUITE_P(
    Categories, CategoryViewTest,
    ::testing::Values(CategoryCase{"ShowAllIgnoresChoice", 1, {0}, {"A", "B", "C", "D", "E"}},
                      CategoryCase{"NothingChosen", 0, {}, {"A", "B", "C", "D", "E"}},
                      CategoryCase{"SelectedOnly", 0, {0}, {"B", "D"}},
                      CategoryCase{"AnyUserCategory", 0, {2, 3}, {"C", "D", "E"}},
                      CategoryCase{"SelectedAndUser", 0, {0, 2}, {"D"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FilterCase {
    const char* name;
    // Read digit by digit: 1 is the find-all texts, 2 the search text, 3 the query. With 31 or 23
    // a record has to pass both tests.
    int32_t filters;
    std::vector<std::string> shown;
};

class FilterViewTest : public EngineTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FilterViewTest, EveryDigitIsATest) {
    const FilterCase& c = GetParam();
    header.activeFilters = c.filters;
    // Field numbers start at 1, hence the - 1. All three searches are set up in every case, and
    // activeFilters alone decides which take part. The lower-case texts have to match Springfield,
    // Oak and Baker, so case must not matter.
    std::strcpy(header.findAllTexts[FieldCity - 1], "spring");
    std::strcpy(header.searchText, "oak");
    header.queryField = FieldLastName;
    header.queryOperator = QueryStartsWith;
    std::strcpy(header.queryText, "b");
    WriteDatabase(DatabaseBytes({RecordBytes({{FieldLastName, "Adams"}, {FieldCity, "Springfield"}}),
                                 RecordBytes({{FieldLastName, "Baker"}, {FieldCity, "Springfield"}}),
                                 RecordBytes({{FieldLastName, "Brown"}, {FieldStreet, "1 Oak St"}}),
                                 RecordBytes({{FieldLastName, "Clark"}, {FieldStreet, "Oakland"}})},
                                &header));
    OpenDatabase();
    EXPECT_EQ(ViewColumn(FieldLastName), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Filters, FilterViewTest,
                         ::testing::Values(FilterCase{"None", 0, {"Adams", "Baker", "Brown", "Clark"}},
                                           FilterCase{"FindAll", 1, {"Adams", "Baker"}},
                                           FilterCase{"SearchAll", 2, {"Brown", "Clark"}},
                                           FilterCase{"Query", 3, {"Baker", "Brown"}},
                                           FilterCase{"FindAllThenQuery", 31, {"Baker"}},
                                           FilterCase{"SearchAndQuery", 23, {"Brown"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTest, RecordsPerProgressStep) {
    // The pairs sit on both sides of each limit. The step does not grow throughout: 39999 records
    // give 1000, but 40000 give 100.
    const std::vector<std::pair<int32_t, int32_t>> cases{
        {0, 0},      {499, 0},    {500, 100},    {999, 100},    {1000, 200}, {4999, 200},
        {5000, 500}, {9999, 500}, {10000, 1000}, {39999, 1000}, {40000, 100}};
    for (const auto& [count, step] : cases)
        EXPECT_EQ(RecordsPerProgressStep(count), step) << count;
}

TEST_F(ViewTest, RebuildCountsAndShowsProgressForLargeFiles) {
    std::vector<std::string> records;
    for (int32_t i = 0; i < 600; ++i)
        records.push_back(RecordBytes({{FieldLastName, "N" + std::to_string(i)}}));
    records.push_back(RecordBytes({}, RecordEmpty));
    records.push_back(RecordBytes({{FieldLastName, "Gone"}}, RecordDeleted));
    // 600 named records, one empty and one deleted. The deleted one counts in the total but not
    // among the live records.
    header.totalRecords = 602;
    WriteDatabase(DatabaseBytes(records, &header));
    OpenDatabase();
    EXPECT_EQ(engine->TotalRecordCount(), 602);
    EXPECT_EQ(engine->LiveRecordCount(), 601);  // the empty record stays in the view
    EXPECT_EQ(engine->EmptyRecordCount(), 1);
    EXPECT_EQ(engine->DeletedRecordCount(), 1);
    EXPECT_EQ(engine->CommittedRow(), 0);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress[0].caption, "Sorting...");
    // 602 records use a step of 100, and 602 / 100 gives 6 full steps.
    EXPECT_EQ(host.progress[0].range, 6);
    EXPECT_EQ(host.progress[0].steps, 6);
}

TEST_F(ViewTest, DropEmptyDeletesEmptyRecords) {
    WriteDatabase(DatabaseBytes({RecordBytes({{FieldLastName, "Adams"}}), RecordBytes({}, RecordEmpty)}));
    // The engine is opened by hand so that the option is set before Rebuild, which is to turn the
    // empty record into a deleted one.
    engine = std::make_unique<CDBEngine>();
    ASSERT_EQ(engine->Open(path, 0, 2), 0);
    engine->SetDropEmpty(true);
    Rebuild();
    EXPECT_EQ(engine->LiveRecordCount(), 1);
    EXPECT_EQ(engine->DeletedRecordCount(), 1);
    CDBRecord empty;
    // The second record starts where the first ends: at the data start plus the length of the
    // Adams record.
    engine->ReadRecordImage(kDefaultDataStart + int32_t(RecordBytes({{FieldLastName, "Adams"}}).size()),
                            &empty, -1);
    EXPECT_TRUE(empty.HasFlag(RecordDeleted));
}

TEST_F(ViewTest, DeletedRecordsMemoBytesArePending) {
    CreateDatabase();
    engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
    engine->CurrentRecord().SetFieldText(FieldLastName, "Adams");
    engine->CurrentRecord().SetField(FieldNotes, "0123456789", kFieldSourceCString, kMemoNotes, 0);
    engine->CurrentRecord().SetFlag(RecordEmpty, false);
    engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes);
    EXPECT_EQ(engine->PendingMemoBytes(), 0);
    engine->DeleteRecord(true);
    EXPECT_EQ(engine->PendingMemoBytes(), 10);
    // A new engine counts them at its first rebuild.
    engine->SyncHeaderCounts(false, &header);
    // Discarding the index leaves the next engine to rebuild from the records. The deleted record
    // is still in the file then, since its ten bytes of notes are counted again.
    engine->Close(DiscardIndex::kYes, ShowProgress::kNo);
    OpenDatabase();
    EXPECT_EQ(engine->PendingMemoBytes(), 10);
}

struct BulkCase {
    const char* name;
    int32_t level;
    int32_t records;
    const char* message;  // null: the presort is made
};

class BulkThresholdTest : public ViewTest, public ::testing::WithParamInterface<BulkCase> {};

// Too few records for the level: told, and the level goes as the sort
// command drops it; the view still holds every record, by its sort fields.
TEST_P(BulkThresholdTest, TooFewRecordsDropTheLevelAndKeepEveryRecord) {
    const BulkCase& c = GetParam();
    std::vector<std::string> records;
    // File order is the reverse of ZIP order.
    for (int32_t i = 0; i < c.records; ++i)
        records.push_back(
            RecordBytes({{FieldZipCode, std::to_string(10000 + (c.records - i) * 7)}, {FieldState, "NY"}}));
    header.bulkMailLevel = c.level;
    header.sortFields[0] = FieldZipCode;
    header.sortFields[1] = header.sortFields[2] = -1;
    WriteDatabase(DatabaseBytes(records, &header));
    OpenDatabase();
    EXPECT_EQ(engine->LiveRecordCount(), c.records);
    const auto keys = ViewKeys();
    ASSERT_EQ(int32_t(keys.size()), c.records);
    // Without the presort the ZIP sort field makes the key, so the lowest is 10007 and a space.
    // The file runs the other way, so positions have to fall along the view.
    if (c.message) {
        EXPECT_EQ(engine->BulkMailLevel(), 0);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].request.text, c.message);
        EXPECT_EQ(ui.boxes[0].request.icon, host::BoxIcon::Information);
        EXPECT_EQ(keys.front(), std::to_string(10000 + 7) + " ");
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        const auto positions = ViewPositions();
        EXPECT_TRUE(std::is_sorted(positions.rbegin(), positions.rend()));
    } else {
        // No two records share a ZIP, so no five-digit group can form. 14 records have the prefix
        // 100, more than the ten a group needs, and so get tag 1.
        EXPECT_EQ(engine->BulkMailLevel(), c.level);
        // 10007 to 10098 make the first three-digit group.
        EXPECT_EQ(keys.front(), "110007        NY  ");
        EXPECT_TRUE(ui.boxes.empty());
    }
}

// Each level is tried one record below its limit and exactly on it.
INSTANTIATE_TEST_SUITE_P(
    Bulk, BulkThresholdTest,
    ::testing::Values(BulkCase{"Level1Below500", 1, 499, "The number of records is less then 500."},
                      BulkCase{"Level1At500", 1, 500, nullptr},
                      BulkCase{"Level2Below200", 2, 199, "The number of records is less then 200."},
                      BulkCase{"Level2At200", 2, 200, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTest, NineAndOneOfAThreeDigitPrefixMakeOneThreeDigitGroup) {
    std::vector<std::string> records;
    // Nine records are one short of a five-digit group. The tenth, 12399, shares only the prefix
    // 123, so all ten go into a three-digit group.
    for (int32_t i = 0; i < 9; ++i)
        records.push_back(RecordBytes({{FieldZipCode, "12345"}, {FieldState, "NY"}}));
    records.push_back(RecordBytes({{FieldZipCode, "12399"}, {FieldState, "NY"}}));
    // Fillers of distinct three-digit prefixes and states.
    for (int32_t i = 0; i < 490; ++i) {
        // Record 27 gets state BB and ZIP 52700. Each prefix from 500 to 989 occurs once, so no
        // filler joins a ZIP group, and 10 + 490 records just reach the 500 that level 1 needs.
        const std::string state{char('A' + i % 26), char('A' + i / 26)};
        records.push_back(RecordBytes({{FieldZipCode, std::to_string(500 + i) + "00"}, {FieldState, state}}));
    }
    header.bulkMailLevel = 1;
    WriteDatabase(DatabaseBytes(records, &header));
    OpenDatabase();
    const auto keys = ViewKeys();
    ASSERT_EQ(keys.size(), 500u);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string& k) { return k[0] == '0'; }), 0);
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(), [](const std::string& k) { return k[0] == '1'; }), 10);
    EXPECT_EQ(keys[0], "112345        NY  ");
    EXPECT_EQ(keys[9], "112399        NY  ");
    EXPECT_EQ(keys[10][0], '3');
}

// Bulk-mail keys carry presort tags the records do not hold; the view can
// still be walked, and records found in it, deleted and restored.
TEST_F(ViewTest, ABulkMailViewCanBeWalked) {
    std::vector<std::string> records;
    for (int32_t i = 0; i < 250; ++i) {
        // 25 prefixes with ten records each. Within a prefix i % 3 spreads them over three ZIPs,
        // three or four to each, so only three-digit groups form. 250 is above the 200 that level
        // 2 needs.
        const std::string zip = std::to_string(10000 + (i % 25) * 1000 + i % 3);
        records.push_back(RecordBytes({{FieldZipCode, zip}, {FieldState, i % 2 ? "NY" : "CA"}}));
    }
    header.bulkMailLevel = 2;
    WriteDatabase(DatabaseBytes(records, &header));
    OpenDatabase();
    ASSERT_EQ(engine->LiveRecordCount(), 250);
    const auto positions = ViewPositions();
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_EQ(engine->MoveBy(true, 10, true, true), positions[10]);
    EXPECT_EQ(engine->CurrentRow(true), 10);
    engine->GoToRow(120, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_EQ(engine->WorkingPosition(), positions[120]);
    EXPECT_EQ(engine->DeleteRecord(true), 1);
    // Deleting row 120 moves on to the record that followed it. Restoring goes by the file
    // position the deleted record had.
    EXPECT_EQ(engine->WorkingPosition(), positions[121]);
    EXPECT_TRUE(engine->RestoreDeletedRecord(positions[120]));
    EXPECT_EQ(engine->LiveRecordCount(), 250);
    EXPECT_TRUE(EngineBoxes().empty());
}

// The presort as walking and retagging index entries one by one does it,
// restarting after every group: the view must come out the same.
std::vector<std::pair<std::string, int32_t>> ModelPresort(
    std::vector<std::pair<std::string, int32_t>> entries, int32_t level) {
    // entries: (key, sequence) in sequence order; the view is sorted by both.
    auto sorted = [&entries] {
        // Pairs compare by key, then by sequence, so equal keys stay in file order. The loops
        // below call this for the sorting alone and ignore the returned copy.
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    // Column 0 is the tag, a space while untagged; the ZIP takes columns 1 to 13, the state 14 to
    // 17. With stateFirst the state moves ahead of the ZIP, so those entries sort by state;
    // otherwise just the tag changes.
    const auto retag = [&entries](size_t i, char tag, bool stateFirst) {
        std::string& k = entries[i].first;
        k = stateFirst ? std::string(1, tag) + k.substr(14, 4) + k.substr(1, 13)
                       : std::string(1, tag) + k.substr(1);
    };
    // Five digits go first, and what they tag no longer counts for three. Ten records of 12345 and
    // one of 12399 give a group with tag 0, and the one left is too few for prefix 123.
    for (int32_t length : {5, 3}) {
        bool restart = true;
        while (restart) {
            restart = false;
            sorted();
            std::string prefix;
            int32_t run = 0;
            for (size_t i = 0; i < entries.size() && !restart; ++i) {
                if (entries[i].first[0] != ' ')
                    continue;
                const std::string p = entries[i].first.substr(1, size_t(length));
                if (run == 0 || p != prefix) {
                    prefix = p;
                    run = 0;
                }
                // The tenth entry proves the group, and all untagged entries of the prefix are
                // tagged, later ones too. Tags change the sort order, so the walk starts over;
                // each restart has used up at least ten entries, so it ends.
                if (++run == 10) {
                    for (size_t j = 0; j < entries.size(); ++j) {
                        if (entries[j].first[0] == ' ' &&
                            entries[j].first.substr(1, size_t(length)) == prefix)
                            retag(j, length == 5 ? '0' : '1', false);
                    }
                    restart = true;
                }
            }
        }
    }
    if (level == 2) {
        // Each round settles one state, that of the first untagged entry. The view is in ZIP
        // order, so a state's entries lie scattered and are counted over the whole list.
        for (;;) {
            sorted();
            std::string state;
            int32_t counted = 0;
            bool any = false;
            bool grouped = false;
            for (size_t i = 0; i < entries.size(); ++i) {
                if (entries[i].first[0] != ' ')
                    continue;
                const std::string s = entries[i].first.substr(14, 2);
                if (!any) {
                    any = true;
                    state = s;
                }
                if (s == state && ++counted == 10) {
                    grouped = true;
                    break;
                }
            }
            if (!any)
                break;
            // Ten or more entries form a state group with tag 2; fewer get tag 3 and keep the ZIP
            // first. Either way none of that state stays untagged, so the rounds end. The tag is
            // tested first because tag 2 keys no longer hold the state at column 14.
            for (size_t j = 0; j < entries.size(); ++j) {
                if (entries[j].first[0] == ' ' && entries[j].first.substr(14, 2) == state)
                    retag(j, grouped ? '2' : '3', grouped);
            }
        }
    }
    // At level 1 this tags all that fits no ZIP group; at level 2 the state rounds have left
    // nothing.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].first[0] == ' ')
            retag(i, '3', false);
    }
    return sorted();
}

TEST_F(ViewTest, OnePassPresortMatchesTheEntryByEntryWalk) {
    for (int32_t level : {1, 2}) {
        std::mt19937 random(uint32_t(7 + level));
        std::vector<std::string> records;
        std::vector<std::pair<std::string, int32_t>> model;
        const std::vector<std::string> states{"NY", "NJ", "CA", "TX", "WA", "OR", "ME"};
        // 700 records are enough for both levels. They fall on 6 * 4 * 3 = 72 ZIPs, about ten to
        // each, close to the size where a five-digit group begins.
        for (int32_t i = 0; i < 700; ++i) {
            // Few prefixes, so groups of every size occur.
            const int32_t zip =
                10000 + int32_t(random() % 6) * 1000 + int32_t(random() % 4) * 10 + int32_t(random() % 3);
            const std::string zipText = std::to_string(zip) + (random() % 2 ? "-1234" : "");
            const std::string state = states[random() % states.size()];
            records.push_back(RecordBytes({{FieldZipCode, zipText}, {FieldState, state}}));
            // Builds the untagged key in the engine's layout. The ending -1234 does not touch the
            // first five digits, so both forms of a ZIP fall into the same group.
            std::string key = " " + zipText;
            key.resize(14, ' ');
            key += state;
            key.resize(18, ' ');
            model.emplace_back(key, i);
        }
        header.bulkMailLevel = level;
        WriteDatabase(DatabaseBytes(records, &header));
        OpenDatabase();
        std::vector<std::string> expected;
        for (const auto& [key, sequence] : ModelPresort(model, level))
            expected.push_back(key);
        EXPECT_EQ(ViewKeys(), expected) << "level " << level;
        // Records keep their file order within equal keys.
        const auto positions = ViewPositions();
        const auto keys = ViewKeys();
        // Comparing key lists cannot tell equal keys apart, so their order is checked by file
        // position.
        for (size_t i = 1; i < keys.size(); ++i) {
            if (keys[i] == keys[i - 1]) {
                EXPECT_LT(positions[i - 1], positions[i]);
            }
        }
        CloseDatabase();
    }
}

}  // namespace
