// Address files in the shapes other programs write, through File > Import
// Database > Database (vCard file) into a new database, read back from the
// closed file field by field.
#include "db_window_fixture.h"

#include "dbengine/base64.h"
#include "dbengine/field_table.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "platform/picture_kind.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace addressfiles {

using dbformstest::DBWindowTest;

using Fields = std::map<int32_t, std::string>;

struct Expected {
    Fields fields;  // every other field but the picture empty
    CategoryMask categories = 0;
    std::string picture = {};
};

std::string Card(const std::string& lines) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + lines + "END:VCARD\r\n";
}

// A picture of some kB, as a phone writes it: Base64 folded at 76 with
// every line ended by CR CR LF.
std::string PhonePicture() {
    std::string bytes = "\xFF\xD8\xFF\xE0";
    for (int i = 4; i < 3000; ++i)
        bytes.push_back(char((i * 37) ^ (i >> 3)));
    return bytes + "\xFF\xD9";
}

std::string PhoneCard(const std::string& picture) {
    const std::string encoded = CBase64Coder().Encode(picture.data(), int32_t(picture.size()), kNoFolding);
    std::string card =
        "BEGIN:VCARD\r\r\nVERSION:2.1\r\r\nN:Phone;Pat\r\r\nTEL;CELL:555 0100\r\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=JPEG:" +
        encoded.substr(0, 48);
    for (size_t at = 48; at < encoded.size(); at += 76)
        card += "\r\r\n " + encoded.substr(at, 76);
    return card + "\r\r\n\r\r\nEND:VCARD\r\r\n";
}

class AddressFilesTest : public DBWindowTest {};

TEST_F(AddressFilesTest, VCardAddressesPicturesAndCategoriesLandInTheirFields) {
    const std::string picture = PhonePicture();
    const std::string part(40, 'x');
    struct Case {
        const char* what;
        std::string file;
        std::vector<Expected> records;  // by LastName
        bool namesCategories = false;   // the names of categories 2 and 14
    };
    const Case cases[] = {
        {"six components, a work address",
         Card("N:Lee;Ann\r\nADR;WORK:P.O. Box 101;;;Any Town;CA;91921-1234\r\n"),
         {{{{FieldLastName, "Lee"},
            {FieldFirstName, "Ann"},
            {FieldStreet, "P.O. Box 101"},
            {FieldCity, "Any Town"},
            {FieldState, "CA"},
            {FieldZipCode, "91921-1234"}}}}},
        {"three components",
         Card("N:Lee;Ann\r\nADR;HOME:;;12 Main St\r\n"),
         {{{{FieldLastName, "Lee"}, {FieldFirstName, "Ann"}, {FieldStreet, "12 Main St"}}}}},
        {"the street in the extended address",
         Card("N:Lee;Ann\r\nADR;TYPE=HOME:;Crescent moon drive 5\\nNice Area\\, Albany\\, New York\r\n"),
         {{{{FieldLastName, "Lee"},
            {FieldFirstName, "Ann"},
            {FieldStreet, "Crescent moon drive 5\r\nNice Area, Albany, New York"}}}}},
        {"extended address and street",
         Card("N:Lee;Ann\r\nADR:;222 Broadway;Suite 100;New York;NY;98765;USA\r\n"),
         {{{{FieldLastName, "Lee"},
            {FieldFirstName, "Ann"},
            {FieldStreet, "222 Broadway, Suite 100"},
            {FieldCity, "New York"},
            {FieldState, "NY"},
            {FieldZipCode, "98765"},
            {FieldCountry, "USA"}}}}},
        // Cut at the Street field's width, as every long imported value is.
        {"a box, an extended address and a street too long for Street",
         Card("N:Lee;Ann\r\nADR:" + part + ";" + part + ";" + part + ";Town\r\n"),
         {{{{FieldLastName, "Lee"},
            {FieldFirstName, "Ann"},
            {FieldStreet, (part + ", " + part + ", " + part).substr(0, 100)},
            {FieldCity, "Town"}}}}},
        // As this program writes its cards: five components, empty ones
        // included, and the categories as bits with their names.
        {"this program's own cards",
         Card("DATE:20240314\r\n"
              "N:Roe;Bo\r\n"
              "FN:Bo Roe\r\n"
              "ADR;HOME:;Springfield;;62701;\r\n"
              "CATEGORIES;Selected;Friends;;;;;;;;;;;;Club:01000000000001\r\n") +
             Card("N:Lee;Ann\r\n"
                  "FN:Ann Lee\r\n"
                  "ADR;HOME;ENCODING=QUOTED-PRINTABLE:12=20Main=20St;Springfield;IL;62701;USA\r\n"
                  "CATEGORIES;Selected;Friends;;;;;;;;;;;;Club:10000000000000\r\n"),
         {{{{FieldDate, "20240314"},
            {FieldLastName, "Roe"},
            {FieldFirstName, "Bo"},
            {FieldCity, "Springfield"},
            {FieldZipCode, "62701"}},
           CategoryMask(1u << 1 | 1u << 13)},
          {{{FieldLastName, "Lee"},
            {FieldFirstName, "Ann"},
            {FieldStreet, "12 Main St"},
            {FieldCity, "Springfield"},
            {FieldState, "IL"},
            {FieldZipCode, "62701"},
            {FieldCountry, "USA"}},
           CategoryMask(1)}},
         true},
        {"a phone's picture folded with CR CR LF",
         PhoneCard(picture),
         {{{{FieldLastName, "Phone"}, {FieldFirstName, "Pat"}, {FieldMobile, "555 0100"}}, 0, picture}}},
        {"another program's category names",
         Card("N:Lee;Ann\r\nCATEGORIES:category1\\, category2\r\n"),
         {{{{FieldLastName, "Lee"}, {FieldFirstName, "Ann"}}}}},
        {"a last card without its end",
         Card("N:Lee;Ann\r\n") + "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Bo\r\nTEL;WORK:555 0101\r\n",
         {{{{FieldLastName, "Lee"}, {FieldFirstName, "Ann"}}},
          {{{FieldLastName, "Roe"}, {FieldFirstName, "Bo"}, {FieldPhone2, "555 0101"}}}}},
        {"the only card without its end",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Bo\r\nADR:;;1 Elm St;Oslo\r\n",
         {{{{FieldLastName, "Roe"},
            {FieldFirstName, "Bo"},
            {FieldStreet, "1 Elm St"},
            {FieldCity, "Oslo"}}}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString database = Data(QStringLiteral("cards-%1.dbl").arg(++n));
        const QString cards = Data(QStringLiteral("cards-%1.vcf").arg(n));
        dbformstest::WriteAll(cards, c.file);
        ASSERT_NE(NewDatabase(database), nullptr);
        Run(cmd::ImportVCard, cards);
        host::SendCommand(cmd::FileClose);
        Flush();

        const dbformstest::StoredFile file = dbformstest::ReadBack(database);
        std::map<std::string, Expected> expected;
        for (const Expected& e : c.records)
            expected[e.fields.at(FieldLastName)] = e;
        std::map<std::string, Expected> stored;
        for (const dbformstest::StoredRecord& record : file.records) {
            Expected& got = stored[record.fields[FieldLastName - 1]];
            // DeliveryPoint is worked out from the address when the record
            // is added.
            for (int32_t id = 1; id <= kFieldCount; ++id) {
                const std::string& value = record.fields[size_t(id - 1)];
                if (id != FieldCategories && id != FieldDeliveryPoint && id != FieldImage && !value.empty())
                    got.fields[id] = value;
            }
            got.categories = record.categories;
            got.picture = record.fields[FieldImage - 1];
            if (!got.picture.empty()) {
                EXPECT_EQ(record.pictureTag, kPictureJpeg);
            }
        }
        EXPECT_STREQ(file.header.categoryNames[1], c.namesCategories ? "Friends" : "");
        EXPECT_STREQ(file.header.categoryNames[13], c.namesCategories ? "Club" : "");
        // The new database's own first record, left empty.
        EXPECT_EQ(stored.erase(""), 1u);
        EXPECT_EQ(stored.size(), expected.size());
        for (const auto& [last, e] : expected) {
            SCOPED_TRACE(last);
            EXPECT_EQ(stored[last].fields, e.fields);
            EXPECT_EQ(stored[last].categories, e.categories);
            EXPECT_EQ(stored[last].picture.size(), e.picture.size());
            EXPECT_TRUE(stored[last].picture == e.picture);
        }
    }
}

}  // namespace addressfiles
