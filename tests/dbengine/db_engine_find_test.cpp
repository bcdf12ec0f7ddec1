#include "dbengine/db_engine.h"

#include "engine_fixture.h"
#include "file_fixture.h"
#include "host/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using dbtest::DatabaseBytes;
using dbtest::EngineTest;
using dbtest::FieldValues;
using dbtest::RecordBytes;

struct QueryCase {
    int32_t op;
    const char* query;
    const char* field;
    bool matches;
};

class QueryOperatorTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryOperatorTest, ComparesTheFieldWithTheQueryText) {
    const QueryCase& c = GetParam();
    CDBEngine engine;
    DBHeader criteria;
    criteria.queryField = FieldLastName;
    criteria.queryOperator = c.op;
    std::strcpy(criteria.queryText, c.query);
    engine.CurrentRecord().SetFieldText(FieldLastName, c.field);
    EXPECT_EQ(engine.QueryMatch(criteria), c.matches)
        << "operator " << c.op << " query '" << c.query << "' field '" << c.field << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Operators, QueryOperatorTest,
    ::testing::Values(
        QueryCase{QueryStartsWith, "smi", "Smith", true}, QueryCase{QueryStartsWith, "smi", "SMITHERS", true},
        QueryCase{QueryStartsWith, "smi", "Sm", false}, QueryCase{QueryEndsWith, "SON", "Jackson", true},
        QueryCase{QueryEndsWith, "son", "on", false}, QueryCase{QueryContains, "KS", "Jackson", true},
        QueryCase{QueryContains, "x", "Jackson", false}, QueryCase{QueryNotContains, "x", "Jackson", true},
        QueryCase{QueryNotContains, "ACK", "Jackson", false}, QueryCase{QueryGreater, "b", "Brown", false},
        QueryCase{QueryGreater, "b", "brown", true}, QueryCase{QueryGreater, "brown", "brown", false},
        QueryCase{QueryLess, "b", "Brown", true}, QueryCase{QueryLess, "brown", "brow", true},
        QueryCase{QueryLess, "b", "brown", false}, QueryCase{QueryLengthEquals, "4", "Abcd", true},
        QueryCase{QueryLengthEquals, "4", "Abc", false}, QueryCase{QueryLengthNotEquals, "4", "Abc", true},
        QueryCase{QueryLengthNotEquals, "4", "Abcd", false}, QueryCase{QueryLengthGreater, "3", "Abcd", true},
        QueryCase{QueryLengthGreater, "3", "Abc", false}, QueryCase{QueryLengthLess, "3", "Ab", true},
        QueryCase{QueryLengthLess, "3", "Abc", false}, QueryCase{QueryBlank, "", "", true},
        QueryCase{QueryBlank, "", "   ", true}, QueryCase{QueryBlank, "", " a ", false},
        QueryCase{QueryNotBlank, "", " a ", true}, QueryCase{QueryNotBlank, "", "  ", false},
        QueryCase{12, "x", "anything", true}));

// Adams, Baker, Bakerson, Clark in the view.
class FindTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WriteDatabase(DatabaseBytes({RecordBytes({{FieldLastName, "Clark"}, {FieldFirstName, "Jim"}}),
                                     RecordBytes({{FieldLastName, "Baker"}, {FieldFirstName, "Ann"}}),
                                     RecordBytes({{FieldLastName, "Adams"}, {FieldStreet, "1 Oak St"}}),
                                     RecordBytes({{FieldLastName, "Bakerson"}, {FieldFirstName, "John"}})}));
        OpenDatabase();
    }
    std::string Current() { return Field(engine->CurrentRecord(), FieldLastName); }
    std::string Committed() { return Field(engine->CommittedRecord(), FieldLastName); }
    DBHeader criteria;
};

TEST_F(FindTest, FindOneForwardAndBackward) {
    std::strcpy(criteria.findOneTexts[FieldLastName - 1], "bak");
    EXPECT_EQ(engine->Find(FindFromFirst, FindOneKind, criteria), 1);
    EXPECT_EQ(Current(), "Baker");
    EXPECT_EQ(Committed(), "Baker");
    EXPECT_EQ(engine->Find(FindForward, FindOneKind, criteria), 2);
    EXPECT_EQ(Current(), "Bakerson");
    EXPECT_EQ(engine->Find(FindForward, FindOneKind, criteria), -1);
    EXPECT_EQ(Current(), "Bakerson");
    EXPECT_EQ(engine->Find(FindBackward, FindOneKind, criteria), 1);
    EXPECT_EQ(Current(), "Baker");
    EXPECT_EQ(engine->Find(FindBackward, FindOneKind, criteria), -1);
    EXPECT_EQ(engine->WorkingRow(), 1);
    ASSERT_FALSE(host.progress.empty());
    EXPECT_EQ(host.progress.back().caption, "Finding...");
    EXPECT_EQ(host.progress.back().showThreshold, 100);
}

TEST_F(FindTest, EmptyFindOneTextsMatchTheFirstRecord) {
    engine->GoToRow(3, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_EQ(engine->Find(FindFromFirst, FindOneKind, criteria), 0);
    EXPECT_EQ(Current(), "Adams");
}

TEST_F(FindTest, AForwardFindFromTheLastRowChangesNothing) {
    engine->GoToRow(3, SeekIndex::kYes, KeepCurrent::kYes);
    EXPECT_EQ(engine->Find(FindForward, FindOneKind, criteria), -1);
    EXPECT_EQ(Current(), "Clark");
    EXPECT_EQ(engine->WorkingRow(), 3);
}

TEST_F(FindTest, FindDropsUnsavedEdits) {
    engine->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
    engine->CurrentRecord().SetFieldText(FieldLastName, "Edited");
    std::strcpy(criteria.findOneTexts[FieldFirstName - 1], "zzz");
    EXPECT_EQ(engine->Find(FindFromFirst, FindOneKind, criteria), -1);
    EXPECT_EQ(Current(), "Adams");
}

TEST_F(FindTest, SearchAllFieldsAndKeySearch) {
    std::strcpy(criteria.searchText, "OAK");
    EXPECT_EQ(engine->Find(FindFromFirst, FindSearchKind, criteria), 0);
    EXPECT_EQ(host.progress.back().caption, "Seaching...");
    std::strcpy(criteria.searchText, "jo");
    EXPECT_EQ(engine->Find(FindFromFirst, FindSearchKind, criteria), 2);
    // The key search finds the first key not before the text.
    std::strcpy(criteria.keySearchText, "Bake");
    EXPECT_EQ(engine->Find(FindFromFirst, FindKeyKind, criteria), 1);
    EXPECT_EQ(Current(), "Baker");
    EXPECT_EQ(host.progress.back().showThreshold, 63000);
    std::strcpy(criteria.keySearchText, "Bakers");
    EXPECT_EQ(engine->Find(FindFromFirst, FindKeyKind, criteria), 2);
    std::strcpy(criteria.keySearchText, "zz");
    EXPECT_EQ(engine->Find(FindFromFirst, FindKeyKind, criteria), -1);
    // A query find.
    criteria.queryField = FieldFirstName;
    criteria.queryOperator = QueryEndsWith;
    std::strcpy(criteria.queryText, "IM");
    EXPECT_EQ(engine->Find(FindFromFirst, FindQueryKind, criteria), 3);
}

TEST_F(EngineTest, FindStopsBetweenRecordsWhenEscIsHeld) {
    std::vector<std::string> records;
    for (int32_t i = 0; i < 300; ++i)
        records.push_back(RecordBytes({{FieldLastName, "Name" + std::to_string(1000 + i)}}));
    WriteDatabase(DatabaseBytes(records));
    OpenDatabase();
    host::ScriptedInput input;
    host.onStep = [&input](int32_t steps) {
        if (steps == 5)
            input.setKey(host::vk::Escape, true);
    };
    DBHeader criteria;
    std::strcpy(criteria.findOneTexts[FieldCity - 1], "nowhere");
    EXPECT_EQ(engine->Find(FindFromFirst, FindOneKind, criteria), -1);
    EXPECT_EQ(host.progress.back().steps, 5);
    input.setKey(host::vk::Escape, false);
    host.onStep = nullptr;
    EXPECT_EQ(engine->Find(FindFromFirst, FindOneKind, criteria), -1);
    EXPECT_EQ(host.progress.back().steps, 300);
}

TEST_F(FindTest, FastFillFindsTheTypedTexts) {
    DBFastFillTexts texts;
    texts.typed[FieldLastName - 1] = 1;
    std::strcpy(texts.texts[FieldLastName - 1], "bak");
    texts.typed[FieldFirstName - 1] = 1;
    std::strcpy(texts.texts[FieldFirstName - 1], "j");
    EXPECT_EQ(engine->FindFastFill(texts, false), 2);
    EXPECT_EQ(Current(), "Bakerson");
    std::strcpy(texts.texts[FieldFirstName - 1], "x");
    EXPECT_EQ(engine->FindFastFill(texts, false), -1);
    // Without the key field typed only a walk from the first record helps.
    texts.typed[FieldLastName - 1] = 0;
    std::strcpy(texts.texts[FieldFirstName - 1], "ann");
    EXPECT_EQ(engine->FindFastFill(texts, true), -1);
    EXPECT_EQ(engine->FindFastFill(texts, false), 1);
    EXPECT_EQ(Current(), "Baker");
    // Ranks come from the document: with only Company ranked, the first name
    // no longer counts.
    host.fastFillPositions = {FieldCompany};
    std::strcpy(texts.texts[FieldFirstName - 1], "nobody");
    EXPECT_EQ(engine->FindFastFill(texts, false), 0);
}

TEST_F(FindTest, FastFillInADescendingView) {
    engine->SetSortKeys(FieldLastName, -1, -1, 0, 1);
    Rebuild();
    DBFastFillTexts texts;
    texts.typed[FieldLastName - 1] = 1;
    std::strcpy(texts.texts[FieldLastName - 1], "bak");
    EXPECT_EQ(engine->FindFastFill(texts, true), 2);
    EXPECT_EQ(Current(), "Baker");
    std::strcpy(texts.texts[FieldLastName - 1], "cl");
    EXPECT_EQ(engine->FindFastFill(texts, true), 0);
    EXPECT_EQ(Current(), "Clark");
}

struct CategoryOpCase {
    const char* name;
    int32_t operation;
    const char* before;
    const char* after;
};

class CategoryOperationTest : public EngineTest, public ::testing::WithParamInterface<CategoryOpCase> {};

TEST_P(CategoryOperationTest, ChangesTheChosenCategoriesOfTheView) {
    const CategoryOpCase& c = GetParam();
    WriteDatabase(
        DatabaseBytes({RecordBytes({{FieldLastName, "Adams"}, {FieldCategories, c.before}}, 0, 8),
                       RecordBytes({{FieldLastName, "Baker"}, {FieldCategories, c.before}}, 0, 8)}));
    OpenDatabase();
    DBCategoryWords words;
    words.chosen[0] = 1;
    words.chosen[5] = 1;
    engine->ApplyCategoryChange(words, c.operation);
    EXPECT_EQ(ViewColumn(FieldCategories), (std::vector<std::string>{c.after, c.after}));
    EXPECT_EQ(host.progress.back().caption, c.operation == CategorySet     ? "Set Categories..."
                                            : c.operation == CategoryReset ? "Reset Categories..."
                                                                           : "Invert Categories...");
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldLastName), "Adams");
    EXPECT_EQ(engine->TotalRecordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Categories, CategoryOperationTest,
                         ::testing::Values(CategoryOpCase{"Set", CategorySet, "2", "35"},
                                           CategoryOpCase{"Reset", CategoryReset, "35", "2"},
                                           CategoryOpCase{"Invert", CategoryInvert, "3", "34"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, ACategoryThatNoLongerFitsMovesTheRecord) {
    WriteDatabase(DatabaseBytes({RecordBytes({{FieldLastName, "Adams"}, {FieldCategories, "0"}}),
                                 RecordBytes({{FieldLastName, "Baker"}, {FieldCategories, "0"}})}));
    OpenDatabase();
    const int32_t length = engine->RecordFileSize();
    DBCategoryWords words;
    words.chosen[5] = 1;
    engine->ApplyCategoryChange(words, CategorySet);
    EXPECT_EQ(ViewColumn(FieldCategories), (std::vector<std::string>{"32", "32"}));
    // Adams moved behind Baker; then Baker, no longer last, moved too.
    EXPECT_EQ(ViewPositions()[0], length);
    EXPECT_GT(ViewPositions()[1], length);
    EXPECT_EQ(engine->TotalRecordCount(), 4);
    EXPECT_EQ(engine->DeletedRecordCount(), 2);
    EXPECT_EQ(engine->CommittedPosition(), length);
    EXPECT_EQ(Field(engine->CurrentRecord(), FieldLastName), "Adams");
}

struct FieldOpCase {
    const char* name;
    int32_t operation;
    int32_t field;
    const char* text;
    const char* replacement;
    std::vector<std::string> before;
    std::vector<std::string> after;
    int32_t changed;
};

class FieldOperationTest : public EngineTest, public ::testing::WithParamInterface<FieldOpCase> {};

TEST_P(FieldOperationTest, ChangesOneFieldOfEveryRecord) {
    const FieldOpCase& c = GetParam();
    std::vector<std::string> records;
    for (size_t i = 0; i < c.before.size(); ++i) {
        FieldValues fields{{FieldLastName, "Name" + std::to_string(i)}};
        if (c.field != FieldLastName)
            fields.emplace_back(c.field, c.before[i]);
        else
            fields[0].second = c.before[i];
        records.push_back(RecordBytes(fields));
    }
    WriteDatabase(DatabaseBytes(records));
    OpenDatabase();
    EXPECT_EQ(engine->ApplyFieldOperation(c.operation, c.field, c.text, c.replacement), c.changed);
    auto after = ViewColumn(c.field);
    std::sort(after.begin(), after.end());
    auto expected = c.after;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(after, expected);
    EXPECT_EQ(engine->LiveRecordCount(), int32_t(c.before.size()));
    EXPECT_TRUE(engine->IsCacheEnabled());
    EXPECT_TRUE(EngineBoxes().empty());
}

// Set on the Notes of three records, the disk full at the first, second,
// ... write to the memo file or the record file: a change that fails is
// told once, and every record holds its old notes or the new ones, the new
// ones as often as counted.
TEST_F(EngineTest, SettingNotesOnAFullDiskKeepsEachRecordsOldOrNewNotes) {
    const std::string given = "notes set on every record, longer than any before";
    for (const char* suffix : {"/test.mbl", "/test.dbl"}) {
        for (int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(suffix) + ", write " + std::to_string(n));
            CreateDatabase();
            for (int32_t i = 0; i < 3; ++i) {
                engine->GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
                CDBRecord& r = engine->CurrentRecord();
                r.SetFieldText(FieldLastName, ("Name" + std::to_string(i)).c_str());
                r.SetField(FieldNotes, ("old " + std::to_string(i)).c_str(), kFieldSourceCString, kMemoNotes,
                           0);
                r.SetFlag(RecordEmpty, false);
                ASSERT_GE(engine->AddRecord(ComputeRow::kNo, KeepCurrent::kYes), 0);
            }
            Rebuild();
            ui.boxes.clear();
            host.engineBoxes.clear();
            int32_t changed = 0;
            bool failed = false;
            {
                dbtest::FailingWrite full(n, {suffix});
                changed = engine->ApplyFieldOperation(FieldOpSet, FieldNotes, given.c_str(), "");
                failed = full.Failed();
            }
            // An old block that could not be marked free only stays unused.
            const size_t boxes = ui.boxes.size() + host.engineBoxes.size();
            EXPECT_LE(boxes, 1u);
            EXPECT_EQ(changed < 3, boxes == 1);
            int32_t setOnes = 0;
            for (int32_t position : ViewPositions()) {
                CDBRecord record;
                record.SetMemoFile(&engine->MemoFile());
                engine->ReadRecordImage(position, &record, -1);
                int32_t kind = 0;
                MemHandle notes = record.ReadMemo(FieldNotes, &kind, nullptr);
                const std::string text =
                    notes ? std::string(static_cast<const char*>(notes->data), MemHandleSize(notes)) : "";
                MemHandleFree(&notes);
                const std::string old = "old " + Field(record, FieldLastName).substr(4);
                EXPECT_TRUE(text == old || text == given) << text;
                setOnes += text == given ? 1 : 0;
            }
            EXPECT_EQ(setOnes, changed);
            CloseDatabase();
            if (!failed)
                break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldOperationTest,
    ::testing::Values(
        FieldOpCase{"Clear", FieldOpClear, FieldCity, "", "", {"A", "", "B"}, {"", "", ""}, 2},
        FieldOpCase{"Trim", FieldOpTrim, FieldCity, "", "", {" A ", "B", "C  "}, {"A", "B", "C"}, 2},
        FieldOpCase{"Set", FieldOpSet, FieldCity, "Same", "", {"A", "Same", ""}, {"Same", "Same", "Same"}, 3},
        FieldOpCase{"Replace",
                    FieldOpReplace,
                    FieldStreet,
                    "St.",
                    "Street",
                    {"1 Main St.", "2 Oak Ave", "3 Elm St. St."},
                    {"1 Main Street", "2 Oak Ave", "3 Elm Street Street"},
                    2},
        FieldOpCase{
            "ReplaceIsCaseSensitive", FieldOpReplace, FieldCity, "ab", "x", {"AB", "ab"}, {"AB", "x"}, 1},
        // Each record is re-keyed to a later row while the operation runs;
        // it is still changed once.
        FieldOpCase{"ReplaceInTheSortField",
                    FieldOpReplace,
                    FieldLastName,
                    "Smith",
                    "Smithz",
                    {"Smith", "Smith", "Smitha"},
                    {"Smithz", "Smithz", "Smithza"},
                    3},
        FieldOpCase{"OutsideTheFields", FieldOpSet, 29, "x", "", {""}, {""}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
