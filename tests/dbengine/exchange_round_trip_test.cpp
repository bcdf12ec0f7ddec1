// A record with every field filled goes out through vCard and LDIF and comes
// back equal, converted the way the database's import and export commands
// convert each record.
#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/ldif_file.h"
#include "dbengine/memo_file.h"
#include "dbengine/vcard_file.h"
#include "dbengine/vcard_record.h"

#include "file_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using dbtest::HandleOf;

constexpr int32_t kJpegTag = 0x4A504547;  // 'JPEG'
// The stored yyyymmdd form, in which both formats carry dates.
constexpr DateFormat kStoredDates = 3;

// A null handle and an empty one both give "", so an unset field compares equal to an empty one.
// The length comes from the handle, which keeps zero bytes in pictures. The caller still owns the
// handle.
std::string Bytes(MemHandle h) {
    return h ? std::string(static_cast<const char*>(h->data), MemHandleSize(h)) : "";
}

// GetFieldValue hands over a handle that the caller must free, so the bytes are copied out first.
std::string FieldValue(CDBRecord& record, int32_t id) {
    MemHandle h = record.GetFieldValue(id, nullptr, false, nullptr, nullptr);
    std::string value = Bytes(h);
    MemHandleFree(&h);
    return value;
}

// Stores one value the way its field needs it: notes and the picture name their memo kind, and the
// picture also carries its tag. An empty value is passed as a null handle. The handle made here is
// freed here, after SetField has returned.
void StoreField(CDBRecord* record, int32_t id, const std::string& value) {
    MemHandle h = value.empty() ? nullptr : HandleOf(value);
    if (id == FieldNotes)
        record->SetField(id, h, kFieldSourceHandle, kMemoNotes, 0);
    else if (id == FieldImage)
        record->SetField(id, h, kFieldSourceHandle, kMemoPicture, kJpegTag);
    else
        record->SetField(id, h, kFieldSourceHandle, 0, 0);
    MemHandleFree(&h);
}

// Holds a filled original_ and an empty copy_. Each test sends the original through one format
// into the copy and then compares the two field by field, along with the user field and category
// names that travel beside them.
class ExchangeRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = dbtest::NewFolder();
        ASSERT_EQ(memo_.Create(dbtest::PathOf(folder_ + "people.mbl")), 0);
        // Both records use one memo file and one date format, so a difference between them comes
        // from the exchange format and not from their settings.
        for (CDBRecord* r : {&original_, &copy_}) {
            r->SetMemoFile(&memo_);
            r->SetDateFormat(kStoredDates);
        }
        std::string picture;
        // 131 is odd, so each run of 256 bytes holds all byte values, zero included. The term i >>
        // 8 shifts every run by one more: byte 0 is 0 and byte 256 is 1, so swapped or repeated
        // runs would show.
        for (int i = 0; i < 5000; ++i)
            picture.push_back(char(i * 131 + (i >> 8)));
        // The values carry what the formats must escape or encode: commas, semicolons,
        // backslashes, line ends, blanks at both ends, a leading "<" and bytes above 0x7F. The
        // city is split into two literals because the "a" after \xE9 would otherwise be read as
        // another hexadecimal digit.
        const std::pair<int32_t, std::string> values[] = {
            {FieldDate, "20240115"},
            {FieldSalutation, "Dear Dr."},
            {FieldFirstName, "Ann-Marie"},
            {FieldLastName, "O'Neil"},
            {FieldTitle, "R&D, Europe; West"},
            {FieldCompany, "Smith, Jones; Co \\ Ltd"},
            {FieldStreet, "<b> 12 Main St"},
            {FieldCity,
             "Montr\xE9"
             "al"},
            {FieldState, "QC"},
            {FieldZipCode, "H2X 1Y4"},
            {FieldCountry, "Canada"},
            {FieldPhone1, "+1 514 555 0100"},
            {FieldPhone2, "+1 514 555 0101"},
            {FieldMobile, "+1 514 555 0102"},
            {FieldFax, "+1 514 555 0103"},
            {FieldWWW, "http://example.com/~ann?a=1;b=2"},
            {FieldEMail, "ann@example.com"},
            {FieldImagePath, "/pictures/ann.jpg"},
            {FieldUserField1, "May 1"},
            {FieldUserField2, "C:\\temp"},
            {FieldUserField3, " padded "},
            {FieldUserField4, "\x80 5,00"},
            {FieldUserField5, "five"},
            {FieldUserField6, "six"},
            {FieldNotes, "Line one\r\nLine two, with a comma; a semicolon and a \\ backslash\r\n"},
            {FieldImage, picture},
            {FieldDeliveryPoint, "12"},
            {FieldCategories, "10000000000001"},
        };
        for (const auto& [id, value] : values)
            StoreField(&original_, id, value);
        // An empty field would match an empty copy and prove nothing, so a field added to the
        // table without a value here stops the test.
        for (int32_t id = 1; id <= kFieldCount; ++id)
            ASSERT_FALSE(FieldValue(original_, id).empty()) << id;
        // Rows are indexed by field id - 1. The names left empty matter too: they must come back
        // empty and must not shift the others.
        std::strcpy(userNames_[FieldUserField1 - 1], "Birthday");
        std::strcpy(userNames_[FieldUserField2 - 1], "Folder: main");
        std::strcpy(categoryNames_[0], "Selected");
        std::strcpy(categoryNames_[1], "Friends, old");
        std::strcpy(categoryNames_[13], "Caf\xE9");
    }
    void TearDown() override { memo_.Close(); }

    // Creates a file for writing or opens an existing one for reading. It uses EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value. The caller
    // closes the handle.
    FileHandle Open(const std::string& name, bool create) {
        FileHandle file = kInvalidFileHandle;
        const PathRecord path = dbtest::PathOf(folder_ + name);
        EXPECT_EQ(create ? FileCreateAlways(path, FileAccessReadWrite, &file)
                         : FileOpenExisting(path, FileAccessRead, &file),
                  0);
        return file;
    }

    std::string folder_;
    // Declared before the records, which were given its address, so it is destroyed after them.
    CDBMemoFile memo_;
    CDBRecord original_;
    CDBRecord copy_;
    char userNames_[kFieldCount][kVCardNameLength] = {};
    char categoryNames_[14][kVCardNameLength] = {};
};

// The path is record, card, text, file, loaded cards, second record. The file is closed after
// writing and opened again, so the reader sees just what reached the disk.
TEST_F(ExchangeRoundTripTest, ThroughVCard) {
    VCardRecord card;
    card.SetCategoryNames(categoryNames_);
    card.SetUserFieldNames(userNames_);
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        MemHandle value = original_.GetFieldValue(id, nullptr, false, nullptr, nullptr);
        card.SetFieldValue(id, value);
        MemHandleFree(&value);
    }
    const std::string text = card.WriteVCard();
    FileHandle file = Open("export.vcf", true);
    ASSERT_EQ(FileWrite(file, text.data(), int32_t(text.size())), 0);
    FileClose(file);

    file = Open("export.vcf", false);
    CVCardFile cards;
    cards.Load(file);
    // A read error is reported here and not by Load, so it has to be checked before the cards are
    // used.
    ASSERT_EQ(cards.ReadError(), 0);
    char userNames[kFieldCount][kVCardNameLength] = {};
    char categoryNames[14][kVCardNameLength] = {};
    cards.GetUserFields(userNames);
    cards.GetCategories(categoryNames);
    ASSERT_EQ(cards.SelectCard(0), 0);
    FileClose(file);
    // The file is closed by now, so the card texts have to come from what the reader already
    // holds.
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        MemHandle value = cards.GetCardText(id);
        StoreField(&copy_, id, Bytes(value));
        MemHandleFree(&value);
    }
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        // ImagePath, UserField5 and UserField6 have no place in a card.
        if (VCardSlotOfField(id) >= 0) {
            EXPECT_EQ(FieldValue(copy_, id), FieldValue(original_, id)) << id;
        }
    }
    for (int32_t n = FieldUserField1; n <= FieldUserField4; ++n)
        EXPECT_STREQ(userNames[n - 1], userNames_[n - 1]) << n;
    for (int k = 0; k < 14; ++k)
        EXPECT_STREQ(categoryNames[k], categoryNames_[k]) << k;
}

// Writes the same record twice, so that reading also has to find where one record ends and the
// next begins.
TEST_F(ExchangeRoundTripTest, ThroughLdif) {
    FileHandle file = Open("export.ldif", true);
    {
        CLdifFile ldif;
        ldif.AttachFile(file);
        ASSERT_EQ(ldif.WriteVersionLine(), 0);
        for (int pass = 0; pass < 2; ++pass) {
            // AddCurrentEntry(true) joins a value to an entry of the same name, so entries kept
            // from the first pass would double the values in the second.
            ldif.ClearEntries();
            for (int32_t id = 1; id <= kFieldCount; ++id) {
                const std::string value = FieldValue(original_, id);
                char name[kFieldNameBufferSize];
                // The argument false asks for the built-in name, such as "UserField2", which the
                // attribute map knows, and not for the name the user gave.
                FieldNameToBuffer(id, name, false);
                int32_t kind = LdifText;
                const std::string attribute = BuildLdifFieldMap(name, 0, &kind);
                ldif.SetEntry(attribute, value, kind);
                // Despite its name, AppendToValue extends the attribute name: the field's own name
                // follows it after a ";".
                if (id >= FieldUserField1 && id <= FieldUserField4 && userNames_[id - 1][0])
                    ldif.AppendToValue(userNames_[id - 1]);
                if (id == FieldCategories) {
                    // Empty names are appended too, because a name's place is its category: index
                    // 13 must come back as part 14.
                    for (const char* category : categoryNames_)
                        ldif.AppendToValue(category);
                }
                ldif.AddCurrentEntry(true);
            }
            ASSERT_EQ(ldif.WriteEntries(), 0);
        }
    }
    FileClose(file);

    file = Open("export.ldif", false);
    CLdifFile ldif;
    ldif.AttachFile(file);
    EXPECT_TRUE(ldif.SeekVersion());
    int records = 0;
    char userNames[kFieldCount][kVCardNameLength] = {};
    char categoryNames[14][kVCardNameLength] = {};
    while (!ldif.AtEnd()) {
        ASSERT_EQ(ldif.ReadRecord(), 0);
        ++records;
        // Without this, a field missing from the second record would still hold the first record's
        // value and pass.
        copy_.Clear();
        for (int32_t id = 1; id <= kFieldCount; ++id) {
            char name[kFieldNameBufferSize];
            FieldNameToBuffer(id, name, false);
            // A successful find makes the entry current, and GetValue and GetNamePart below read
            // that entry. A field not found stays empty and fails the comparison.
            if (ldif.FindEntry(BuildLdifFieldMap(name, 0, nullptr), false) < 0)
                continue;
            StoreField(&copy_, id, ldif.GetValue());
            if (id >= FieldUserField1 && id <= FieldUserField4)
                std::strcpy(userNames[id - 1], ldif.GetNamePart(1).c_str());
            if (id == FieldCategories) {
                for (int32_t j = 0; j < 14; ++j)
                    std::strcpy(categoryNames[j], ldif.GetNamePart(j + 1).c_str());
            }
            if (id == FieldLastName) {
                // The full name in cn comes back to the first name alone.
                std::string first = FieldValue(copy_, FieldFirstName);
                // For example, "Ann-Marie O'Neil" holds "O'Neil" at 10; cutting there and dropping
                // the blank leaves "Ann-Marie". This relies on the first name having been stored
                // earlier in the loop.
                const size_t at = first.find(ldif.GetValue());
                if (at != std::string::npos) {
                    first.erase(at);
                    while (!first.empty() && first.back() == ' ')
                        first.pop_back();
                    StoreField(&copy_, FieldFirstName, first);
                }
            }
        }
        for (int32_t id = 1; id <= kFieldCount; ++id)
            EXPECT_EQ(FieldValue(copy_, id), FieldValue(original_, id)) << id;
    }
    FileClose(file);
    // Without this count, a file that gave no records would skip the field comparisons unnoticed.
    EXPECT_EQ(records, 2);
    for (int32_t n = FieldUserField1; n <= FieldUserField4; ++n)
        EXPECT_STREQ(userNames[n - 1], userNames_[n - 1]) << n;
    for (int k = 0; k < 14; ++k)
        EXPECT_STREQ(categoryNames[k], categoryNames_[k]) << k;
}

}  // namespace
