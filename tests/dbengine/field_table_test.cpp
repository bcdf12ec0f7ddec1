/*
 * Pins down the table of database fields: which fields each list holds and in what order, how
 * positions, combo indexes and control ids map to field ids, and how names are built. Field ids
 * start at 1, and 0 stands for no field in the list functions. The expected lists are built from
 * ranges of ids with Range and Join. Tests that change user field names rely on the fixture to put
 * them back.
 */
#include "dbengine/field_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The user field names are process-wide; every test leaves the built-in ones.
class FieldTableTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a failing test does not pass its names on to the next
    // one.
    void TearDown() override {
        for (int id = FieldUserField1; id <= FieldUserField4; ++id)
            SetFieldName(id, ("UserField" + std::to_string(id - FieldUserField1 + 1)).c_str());
    }
};

// Both ends are included: Range(19, 22) gives four ids.
std::vector<int> Range(int from, int to) {
    std::vector<int> ids;
    for (int id = from; id <= to; ++id)
        ids.push_back(id);
    return ids;
}

// The first list is taken by value, so form can be extended again and again without changing.
std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(FieldTableTest, EveryListHoldsItsFieldsInOrder) {
    // The 21 fields most lists start with; 18 is left out, and the lists below differ in what they
    // add after 22.
    const std::vector<int> form = Join(Range(1, 17), Range(19, 22));
    struct Case {
        int kind;
        std::vector<int> ids;
    } cases[] = {
        {FieldListAll, Range(1, 28)},
        {FieldListForm, form},
        {FieldListSort, Join(form, {27})},
        {FieldListMenu, Join(form, {25, 26, 27})},
        {FieldListOrder, Join(form, {25, 26})},
        {FieldListControls, Join(form, {25, 26})},
        {FieldListImport, Join(form, {25, 27, 28})},
        {FieldListExport, Join(form, {25, 27, 28})},
        {FieldListUserFields, Range(19, 22)},
        {9, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(FieldListCount(c.kind), int(c.ids.size()));
        std::vector<int> walked;
        // The walk ends at the first 0, so a position past the end must give 0 or the loop would
        // not stop. The unknown kinds 9 and -1 end at once.
        for (int pos = 1; FieldAtListPos(pos, c.kind) != 0; ++pos) {
            walked.push_back(FieldAtListPos(pos, c.kind));
            EXPECT_EQ(FieldSlotAtListPos(pos, c.kind), walked.back());
        }
        EXPECT_EQ(walked, c.ids);
        EXPECT_EQ(FieldAtListPos(0, c.kind), 0);
    }
}

TEST_F(FieldTableTest, PositionsCombosAndControls) {
    // The sign of the id is ignored. Positions count from 1, so 27, which follows the 21 form
    // fields in the sort list, is at 22.
    EXPECT_EQ(FieldListPos(-4, FieldListForm), 4);
    EXPECT_EQ(FieldListPos(27, FieldListSort), 22);
    EXPECT_EQ(FieldListPos(26, FieldListOrder), 23);
    EXPECT_EQ(FieldListPos(21, FieldListUserFields), 3);
    EXPECT_EQ(FieldListPos(18, FieldListForm), 0);
    // Only lists 0, 1, 2, 4 and 8 answer.
    EXPECT_EQ(FieldListPos(25, FieldListMenu), 0);
    EXPECT_EQ(FieldListPos(25, FieldListExport), 0);

    // Combo indexes count from 0 and the offset is added: LastName is at 3 with offset 0 and at 3
    // + 2 = 5 with offset 2.
    EXPECT_EQ(FieldComboIndex(FieldLastName, 2, FieldListSort), 5);
    EXPECT_EQ(FieldComboIndex(FieldLastName, 0, FieldListSort), 3);
    EXPECT_EQ(FieldComboIndex(kNoFieldChoice, 2, FieldListSort), -1);
    EXPECT_EQ(FieldComboIndex(FieldImagePath, 0, FieldListSort), 0);
    EXPECT_EQ(FieldComboIndex(FieldImage, 0, FieldListMenu), 22);
    // The way back subtracts the offset, 5 - 2 = 3. An index below the offset gives -1, while one
    // past the list gives 0.
    EXPECT_EQ(FieldFromComboIndex(5, 2, FieldListSort), FieldLastName);
    EXPECT_EQ(FieldFromComboIndex(1, 2, FieldListSort), -1);
    EXPECT_EQ(FieldFromComboIndex(99, 0, FieldListSort), 0);

    EXPECT_EQ(FieldOfControl(1320), FieldLastName);
    EXPECT_EQ(FieldOfControl(1092), FieldUserField4);
    EXPECT_EQ(FieldOfControl(1500), FieldNotes);
    EXPECT_EQ(FieldOfControl(0), -1);
    EXPECT_EQ(FieldOfControl(-1), -1);
    EXPECT_EQ(FieldOfControl(1623), -1);  // a caption, not a field control

    // Ids outside 1 to 28 have no descriptor, so a caller must test for null before using the
    // result.
    EXPECT_EQ(FieldDescriptorOf(0), nullptr);
    EXPECT_EQ(FieldDescriptorOf(29), nullptr);
    EXPECT_EQ(FieldDescriptorOf(FieldUserField3)->captionId, 1625);
    EXPECT_EQ(FieldMaxLength(FieldState), 4);
    EXPECT_EQ(FieldMaxLength(0), 0);
    // The total changes when any one length does, without each being listed here.
    int sum = 0;
    for (int id = 1; id <= kFieldCount; ++id)
        sum += FieldMaxLength(id);
    EXPECT_EQ(sum, 1919);
}

TEST_F(FieldTableTest, FieldOrderConvertsBothWays) {
    // The array has one slot for each field id, at id - 1, holding the field's position from 1, or
    // 0 when it is not in the list. A negative id in the list gives a negative position:
    // -FieldDate in second place becomes -2.
    int32_t order[28] = {};
    int32_t list[4] = {FieldLastName, -FieldDate, FieldFirstName, FieldNotes};
    ConvertFieldOrder(list, 4, order, FieldOrderToArray);
    EXPECT_EQ(order[FieldLastName - 1], 1);
    EXPECT_EQ(order[FieldDate - 1], -2);
    EXPECT_EQ(order[FieldFirstName - 1], 3);
    EXPECT_EQ(order[FieldNotes - 1], 4);
    EXPECT_EQ(order[FieldCity - 1], 0);

    // Filled with 9 so that the final 0 shows the conversion clears the slots it has no field for.
    int32_t back[5] = {9, 9, 9, 9, 9};
    ConvertFieldOrder(back, 5, order, FieldOrderToList);
    EXPECT_EQ(std::vector<int32_t>(back, back + 5),
              (std::vector<int32_t>{FieldLastName, -FieldDate, FieldFirstName, FieldNotes, 0}));
}

TEST_F(FieldTableTest, NamesOfFieldsAndUserFields) {
    char name[kFieldNameBufferSize];
    FieldName(FieldLastName, name, NumberUnnamed::kNo, InBrackets::kYes);
    EXPECT_STREQ(name, "[LastName]");
    FieldName(99, name, NumberUnnamed::kYes, InBrackets::kYes);
    EXPECT_STREQ(name, "???");
    FieldName(-1, name, NumberUnnamed::kYes, InBrackets::kYes);
    EXPECT_STREQ(name, "");

    // Loading null leaves the user fields unnamed. They then show a numbered name, a row of dots
    // or nothing, depending on the function and its flags.
    LoadUserFieldNames(nullptr);
    FieldName(FieldUserField1, name, NumberUnnamed::kYes, InBrackets::kYes);
    EXPECT_STREQ(name, "[UserField1]");
    FieldName(FieldUserField1, name, NumberUnnamed::kNo, InBrackets::kNo);
    EXPECT_STREQ(name, "..........");
    FieldNameToBuffer(FieldUserField2, name, true);
    EXPECT_STREQ(name, "");
    FieldNameToBuffer(FieldUserField2, name, false);
    EXPECT_STREQ(name, "UserField2");
    FieldNameToBuffer(99, name, false);
    EXPECT_STREQ(name, "???");

    char names[28][32] = {};
    std::strcpy(names[FieldUserField2 - 1], "Birthday");
    std::strcpy(names[FieldUserField3 - 1], "A name much longer than thirty-one characters");
    std::memset(names[FieldUserField4 - 1], 'x', 32);  // no terminator in its slot
    LoadUserFieldNames(names);
    // An empty slot in the loaded names counts as unnamed, so the numbered name is used.
    FieldName(FieldUserField1, name, NumberUnnamed::kYes, InBrackets::kNo);
    EXPECT_STREQ(name, "UserField1");
    FieldNameToBuffer(FieldUserField2, name, true);
    EXPECT_STREQ(name, "Birthday");
    FieldNameToBuffer(FieldUserField2, name, false);
    EXPECT_STREQ(name, "UserField2");
    // Stored names are cut to 31 characters, leaving room for the terminator.
    EXPECT_STREQ(FieldDescriptorOf(FieldUserField3)->name, "A name much longer than thirty-");
    EXPECT_EQ(std::strlen(FieldDescriptorOf(FieldUserField4)->name), 31u);

    SetFieldName(FieldUserField1, "0123456789012345678901234567890123456789");
    EXPECT_EQ(std::strlen(FieldDescriptorOf(FieldUserField1)->name), 31u);
}

}  // namespace
