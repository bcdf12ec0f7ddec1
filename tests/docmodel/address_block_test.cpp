// The address block's settings and walk, and the texts the data
// frames read from a test database through the merge readers.
#include "dbengine/db_engine.h"
#include "dbengine/db_host.h"
#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/open_database_table.h"
#include "dbengine/return_address.h"
#include "docmodel/address_spec.h"
#include "docmodel/barcode_postnet_fim_i25.h"
#include "docmodel/merge_field_texts.h"
#include "merge_database_fixture.h"
#include "host/ui_sink.h"
#include "platform/little_endian.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Writes a spec as little-endian 32-bit values and samples them at fixed offsets, so a moved or
// resized entry shows up as a wrong number. The offsets fit arrays of four-byte entries: 8 + 4 * 3
// = 20 is show[3], and 44 + 4 * 4 = 60 is lineBreak[4].
TEST(AddressSpecLayout, NinetyTwoBytesWithTheDefaults) {
    AddressSpec spec;
    // A zero among ones marks its place in the record; with the defaults left alone, a shift by
    // one entry could go unnoticed.
    spec.show[3] = 0;
    spec.lineBreak[4] = 0;
    spec.postnet = 0;
    uint8_t bytes[kAddressSpecSize];
    WriteAddressSpec(spec, bytes);
    struct Field {
        int offset;
        uint32_t value;
    };
    const Field fields[] = {{0, 1},  {4, 1},  {8, 1},  {20, 0}, {40, 1},
                            {44, 1}, {52, 0}, {60, 0}, {76, 1}, {88, 0}};
    for (const Field& f : fields)
        EXPECT_EQ(GetLE32(bytes + f.offset), f.value) << f.offset;
    // Reading back compares the whole spec, which also covers the entries the table above does not
    // sample.
    EXPECT_EQ(ReadAddressSpec(bytes), spec);
}

using Texts = std::array<std::string, kAddressFields>;
using Widths = std::array<int32_t, kAddressFields>;

// Salutation, FirstName, LastName, Title, Company, Street, City, State, Zip.
Texts Filled() {
    // Each text ends in a blank, the same form in which AddressFieldTexts returns filled fields.
    return {"Dr ", "Ann ", "Lee ", "PhD ", "Acme ", "1 Main ", "Springfield ", "IL ", "62701 "};
}
// With equal widths, x counts the fields before it on the line: x = 20 means that two come first.
Widths TenEach() { return {10, 10, 10, 10, 10, 10, 10, 10, 10}; }

// The walk as "field@line:x" for each shown field.
std::string Describe(const AddressWalk& walk) {
    std::string out;
    for (const AddressPlacement& p : walk.shown)
        out += std::to_string(p.field) + "@" + std::to_string(p.line) + ":" + std::to_string(p.x) + " ";
    // The tail gives the line count and the widest line, such as 30 for three fields of 10 side by
    // side.
    return out + "| " + std::to_string(walk.lines) + " lines, " + std::to_string(walk.widest);
}

TEST(AddressWalk, FieldsLandOnTheirLines) {
    struct Case {
        const char* what;
        AddressSpec spec;
        Texts texts;
        std::string want;
    };
    AddressSpec plain;
    AddressSpec everyBreak = plain;
    everyBreak.breaksOnlyOnFilledFields = 0;
    Texts noCompany = Filled();
    // Only the text is emptied; its width stays 10, so it is the missing text that makes the walk
    // skip the field.
    noCompany[4] = "";
    AddressSpec hiddenLastName = plain;
    hiddenLastName.show[2] = 0;
    AddressSpec hiddenWithGap = hiddenLastName;
    // With 0 here the title stays at x = 20, behind the hidden last name; with the default it
    // moves up to x = 10.
    hiddenWithGap.keepHiddenWidths = 0;
    AddressSpec oneLine = plain;
    oneLine.lineBreak = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Case cases[] = {
        {"defaults", plain, Filled(),
         "0@0:0 1@1:0 2@1:10 3@1:20 4@2:0 5@3:0 6@4:0 7@5:0 8@6:0 | 7 lines, 30"},
        {"an empty company leaves no blank line", plain, noCompany,
         "0@0:0 1@1:0 2@1:10 3@1:20 5@2:0 6@3:0 7@4:0 8@5:0 | 6 lines, 30"},
        {"unless breaks count for empty fields", everyBreak, noCompany,
         "0@0:0 1@1:0 2@1:10 3@1:20 4@2:0 5@3:0 6@4:0 7@5:0 8@6:0 | 7 lines, 30"},
        {"a hidden field closes up", hiddenLastName, Filled(),
         "0@0:0 1@1:0 3@1:10 4@2:0 5@3:0 6@4:0 7@5:0 8@6:0 | 7 lines, 20"},
        {"or leaves its gap", hiddenWithGap, Filled(),
         "0@0:0 1@1:0 3@1:20 4@2:0 5@3:0 6@4:0 7@5:0 8@6:0 | 7 lines, 30"},
        {"no breaks at all", oneLine, Filled(),
         "0@0:0 1@0:10 2@0:20 3@0:30 4@0:40 5@0:50 6@0:60 7@0:70 8@0:80 | 1 lines, 90"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(WalkAddress(c.spec, c.texts, TenEach())), c.want) << c.what;
}

using zendrel::test::TestDatabaseHost;

// Makes a test database with one record the current one, because the text readers under test take
// no database argument. The sink is declared first, so it exists before the database and outlives
// it.
class MergedTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PathRecord path;
        PathFromString("/nowhere/test.dbl", &path);
        database.engine.Create(path);
        // A negative result means the registration failed; the assertion then skips the test body,
        // though TearDown still runs.
        ASSERT_GE(RegisterDatabase(database.Document()), 0);
        SetCurrentDatabase(database.Document());
        // The title is left out and the company is given an empty value, so both ways of having no
        // text are covered.
        Record({{FieldSalutation, "Dr"},
                {FieldFirstName, "Ann"},
                {FieldLastName, "Lee"},
                {FieldCompany, ""},
                {FieldStreet, "1 Main St"},
                {FieldCity, "Springfield"},
                {FieldState, "IL"},
                {FieldZipCode, "62701-1234"}});
    }
    void TearDown() override { UnregisterDatabase(database.Document()); }

    void Record(const std::map<int32_t, std::string>& values) { database.Record(values); }

    host::RecordingUiSink ui;
    TestDatabaseHost database;
};

TEST_F(MergedTextsTest, FieldFramesShowValuesOrPlaceholders) {
    struct Case {
        int16_t field;
        bool barcode;
        bool wantData;
        // Empty gives the zip as it was recorded, 0 the digits without the hyphen, and 1 the
        // digits with it.
        std::optional<int32_t> zipFormat;
        std::string want;
    };
    const Case cases[] = {
        {FieldLastName, false, true, std::nullopt, "Lee"},
        {FieldLastName, false, false, std::nullopt, "[LastName]"},
        {FieldLastName, true, false, std::nullopt, "[Barcoded LastName]"},
        {FieldZipCode, false, true, 0, "627011234"},
        {FieldZipCode, false, true, 1, "62701-1234"},
        {FieldZipCode, false, true, std::nullopt, "62701-1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFieldText(c.field, c.barcode, c.wantData, false, c.zipFormat), c.want) << c.field;
}

TEST_F(MergedTextsTest, AnAddressBlockReadsItsNineFields) {
    const Texts merged = AddressFieldTexts(true, false);
    // A filled value gains a trailing blank, while the missing title and the empty company stay
    // quite empty, which is what the address walk looks for when it skips a line.
    EXPECT_EQ(merged,
              (Texts{"Dr ", "Ann ", "Lee ", "", "", "1 Main St ", "Springfield ", "IL ", "62701-1234 "}));
    const Texts names = AddressFieldTexts(false, false);
    EXPECT_EQ(names[2], "[LastName] ");
    EXPECT_EQ(names[8], "[ZipCode] ");
}

TEST_F(MergedTextsTest, PostnetCodesOfTheZip) {
    struct Case {
        std::string zip;
        std::string point;
        std::string data;
        // A POSTNET code has five bars for each digit, five for the check digit and two frame
        // bars: 5 digits give (5 + 1) * 5 + 2 = 32, 9 give 52 and 11 give 62.
        size_t bars;  // 0: no code
    };
    const Case cases[] = {
        {"62701", "", "62701", 32},
        {"62701-1234", "", "627011234", 52},
        {"62701-1234", "56", "62701123456", 62},
        {"6270", "", "6270", 0},
    };
    for (const Case& c : cases) {
        // Both fields are written on each pass, so the delivery point 56 of the third row is not
        // left standing for the fourth.
        Record({{FieldZipCode, c.zip}, {FieldDeliveryPoint, c.point}});
        const std::string data = AddressZipData(true, false);
        EXPECT_EQ(data, c.data) << c.zip;
        EXPECT_EQ(IsPostnetLength(data.size()), c.bars != 0) << c.zip;
        if (c.bars == 0)
            continue;
        const BarcodeSymbol symbol = EncodePostnet(data);
        ASSERT_TRUE(symbol.accepted) << c.zip;
        size_t bars = 0;
        // The elements also hold entries that are not bars, so the kind is checked instead of
        // taking the size of the list.
        for (const BarcodeElement& e : symbol.elements)
            bars += e.kind == BarcodeElementKind::kBar;
        EXPECT_EQ(bars, c.bars) << c.zip;
    }
    // Without data the result is a fixed number, not the 6270 recorded last. It has eleven digits,
    // a length that still makes a valid code.
    EXPECT_EQ(AddressZipData(false, false), "12345678999");
}

// The notes are first stored through ReturnAddressFieldText and then read back by
// NotesBarcodeText, which stops at the first carriage return.
TEST(NotesText, TheBarcodeTakesTheFirstLineOnly) {
    host::RecordingUiSink ui;
    char notes[256] = "first line\rsecond line";
    ReturnAddressFieldText(FieldNotes, true, notes);
    EXPECT_EQ(NotesBarcodeText(true, true), "first line");
    EXPECT_EQ(NotesBarcodeText(true, false), "[Barcoded Notes]");
    EXPECT_EQ(NotesBarcodeText(false, false), "[Notes]");
    std::string longLine(255, 'n');
    longLine.copy(notes, 255);
    // std::string::copy writes no terminator, so the last of the 256 bytes is set by hand.
    notes[255] = 0;
    ReturnAddressFieldText(FieldNotes, true, notes);
    // A line without a carriage return is cut as well: of the 255 characters stored, 254 come
    // back.
    EXPECT_EQ(NotesBarcodeText(true, true).size(), 254u);
    // The stored notes outlive this test, so an empty text is put in their place at the end.
    notes[0] = 0;
    ReturnAddressFieldText(FieldNotes, true, notes);
}

}  // namespace
