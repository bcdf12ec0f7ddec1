// Address files in the shapes other programs write, through File > Import
// Database > Database (vCard file) and (LDIF file) into a new database:
// read back from the closed file field by field, or as the window's list
// and form show each record.
#include "db_window_fixture.h"

#include "dbengine/base64.h"
#include "dbengine/field_table.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/form_field_controls.h"
#include "dbforms/memo_picture.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "platform/picture_kind.h"
#include "support/picture_fixtures.h"

#include <QStringList>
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

std::string Base64Of(const std::string& bytes) {
    return CBase64Coder().Encode(bytes.data(), int32_t(bytes.size()), kNoFolding);
}

std::string PhoneCard(const std::string& picture) {
    const std::string encoded = Base64Of(picture);
    std::string card =
        "BEGIN:VCARD\r\r\nVERSION:2.1\r\r\nN:Phone;Pat\r\r\nTEL;CELL:555 0100\r\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=JPEG:" +
        encoded.substr(0, 48);
    for (size_t at = 48; at < encoded.size(); at += 76)
        card += "\r\r\n " + encoded.substr(at, 76);
    return card + "\r\r\n\r\r\nEND:VCARD\r\r\n";
}

// A record as the window shows it once its row of the list is chosen: the
// form's names, company and e-mail address, and the picture field's bytes.
struct Shown {
    Fields fields;
    std::string picture = {};
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out) {
    for (const auto& [id, value] : shown.fields)
        *out << id << "=" << value << " ";
    *out << "picture of " << shown.picture.size() << " bytes";
}

class AddressFilesTest : public DBWindowTest {
protected:
    // A new database of the file's name, and a file of these bytes imported
    // into it by the command; the boxes shown are those of the import.
    CChFrameDB* ImportIntoNew(int command, const QString& file, const std::string& bytes) {
        dbformstest::WriteAll(Data(file), bytes);
        CChFrameDB* frame = NewDatabase(Data(file + ".dbl"));
        ui->boxes.clear();
        if (frame)
            Run(command, Data(file));
        return frame;
    }
    // The list's rows; and every record but the new database's own empty
    // one, as the window shows it.
    std::vector<Shown> ShownRecords(CChFrameDB* frame, QStringList* rows) {
        CDBDocument* doc = Document(frame);
        CBrsListBox* list = List(frame);
        std::vector<Shown> records;
        for (int32_t row = 0; row < list->RowCount(); ++row)
            *rows << list->RowText(row);
        for (int32_t row = 0; row < list->RowCount(); ++row) {
            EXPECT_TRUE(doc->GoToRow(row, CommitEdits::kYes, FocusEmptyRecord::kNo));
            Shown shown;
            for (int32_t id : {FieldFirstName, FieldLastName, FieldCompany, FieldEMail}) {
                if (const QString text = doc->FieldEditOf(id)->text(); !text.isEmpty())
                    shown.fields[id] = host::ToCp1252(text);
            }
            PictureKind kind = 0;
            if (MemHandle picture = doc->PictureWindow()->GetPicture(&kind)) {
                shown.picture.assign(static_cast<const char*>(picture->data), MemHandleSize(picture));
                EXPECT_EQ(kind, kPictureJpeg);
            }
            if (shown != Shown{})
                records.push_back(shown);
        }
        return records;
    }
};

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

// Cards that name their person only by FN (all vCard 4.0 asks for, and as
// the vCard standard's examples do), a company's card, photos given as
// Base64 without their encoding named, as a data: URI and as a URL, and
// addresses marked preferred in the ways of vCard 2.1, 3.0 and 4.0.
TEST_F(AddressFilesTest, CardsOfOtherProgramsShowTheirNamePhotoAndPreferredAddress) {
    const std::string jpeg = zendrel::test::EncodeWithQt(zendrel::test::SamplePicture(24, 16), "JPEG");
    const std::string png = zendrel::test::EncodeWithQt(zendrel::test::SamplePicture(24, 16), "PNG");
    const std::string folded = Base64Of(jpeg).substr(0, 60) + "\r\n " + Base64Of(jpeg).substr(60);
    struct Case {
        const char* what;
        std::string card;
        QStringList rows;  // as the list shows them, the new database's empty record first
        Shown shown;
    };
    const Case cases[] = {
        {"vCard 4.0 with FN alone and a data: URI photo",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nPHOTO:data:image/png;base64," + Base64Of(png) +
             "\r\nEND:VCARD\r\n",
         {"", "Lee"},
         {{{FieldFirstName, "Ann"}, {FieldLastName, "Lee"}}, png}},
        {"the standard's example, the preferred address second",
         "BEGIN:vCard\r\nVERSION:3.0\r\nFN:Frank Dawson\r\nORG:Lotus Development Corporation\r\n"
         "ADR;TYPE=WORK,POSTAL,PARCEL:;;6544 Battleford Drive\r\n ;Raleigh;NC;27613-3502;U.S.A.\r\n"
         "EMAIL;TYPE=INTERNET:fdawson@earthlink.net\r\nEMAIL;TYPE=INTERNET,PREF:Frank_Dawson@Lotus.com\r\n"
         "END:vCard\r\n",
         {"", "Dawson"},
         {{{FieldFirstName, "Frank"},
           {FieldLastName, "Dawson"},
           {FieldCompany, "Lotus Development Corporation"},
           {FieldEMail, "Frank_Dawson@Lotus.com"}}}},
        {"a mail client's photo without its encoding, an empty N",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:Bo "
         "Roe\r\nEMAIL;TYPE=INTERNET;TYPE=HOME:bo@home.example\r\n"
         "EMAIL;TYPE=INTERNET;TYPE=WORK;TYPE=pref:bo@work.example\r\nPHOTO;TYPE=JPEG:" +
             folded + "\r\nEND:VCARD\r\n",
         {"", "Roe"},
         {{{FieldFirstName, "Bo"}, {FieldLastName, "Roe"}, {FieldEMail, "bo@work.example"}}, jpeg}},
        {"a company's card with its logo as a URL",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Acme Inc.\r\nORG:Acme Inc.;Sales\r\n"
         "PHOTO;VALUE=uri:http://example.com/logo.jpg\r\nEND:VCARD\r\n",
         {"", ""},
         {{{FieldCompany, "Acme Inc."}}}},
        {"vCard 4.0 preferences",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Cy Poe\r\nEMAIL;TYPE=home;PREF=2:cy@home.example\r\n"
         "EMAIL;TYPE=work;PREF=1:cy@work.example\r\nEMAIL:cy@old.example\r\nEND:VCARD\r\n",
         {"", "Poe"},
         {{{FieldFirstName, "Cy"}, {FieldLastName, "Poe"}, {FieldEMail, "cy@work.example"}}}},
        {"vCard 2.1's bare PREF",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Fox;Di\r\nEMAIL;INTERNET:di@home.example\r\n"
         "EMAIL;PREF;INTERNET:di@work.example\r\nEND:VCARD\r\n",
         {"", "Fox"},
         {{{FieldFirstName, "Di"}, {FieldLastName, "Fox"}, {FieldEMail, "di@work.example"}}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CChFrameDB* frame = ImportIntoNew(cmd::ImportVCard, QStringLiteral("other-%1.vcf").arg(++n), c.card);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(BoxTexts().empty());
        QStringList rows;
        EXPECT_EQ(ShownRecords(frame, &rows), std::vector<Shown>{c.shown});
        EXPECT_EQ(rows, c.rows);
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

// A file of LDIF change records adds only the entries it adds, and tells
// how many it left out; a mail client's address book, which has no version
// line, is LDIF; text that is no LDIF is still told so.
TEST_F(AddressFilesTest, LdifChangeRecordsAndAddressBooksWithoutAVersionLine) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> boxes;
        QStringList rows;  // none: not looked at
        std::vector<Shown> shown = {};
    };
    const Case cases[] = {
        {"change records",
         "version: 1\n\n"
         "dn: cn=Ann Lee,o=Acme\nchangetype: add\nobjectclass: person\ncn: Ann Lee\nsn: Lee\n"
         "mail: ann@example.com\n\n"
         "dn: cn=Bo Roe,o=Acme\nchangetype: modify\nreplace: mail\nmail: bo@example.com\n-\n"
         "add: telephoneNumber\ntelephoneNumber: 555 0100\n-\n\n"
         "dn: cn=Cy Poe,o=Acme\nchangetype: delete\n\n"
         "dn: cn=Di Fox,o=Acme\nchangetype: modrdn\nnewrdn: cn=Di Fox-Lee\ndeleteoldrdn: 1\n\n"
         "dn: cn=Ed Kim,o=Acme\nobjectclass: person\ncn: Ed Kim\nsn: Kim\n",
         {"3 record(s) that change or delete entries were skipped."},
         {"", "Kim", "Lee"},
         {{{{FieldFirstName, "Ed"}, {FieldLastName, "Kim"}}},
          {{{FieldFirstName, "Ann"}, {FieldLastName, "Lee"}, {FieldEMail, "ann@example.com"}}}}},
        {"only change records",
         "version: 1\ndn: cn=Cy Poe,o=Acme\nchangetype: delete\n\n"
         "dn: cn=Bo Roe,o=Acme\nchangetype: modify\ndelete: mail\n-\n",
         {"0 records were added.", "2 record(s) that change or delete entries were skipped."},
         {""}},
        {"a mail client's address book",
         "dn: cn=Ann Lee,mail=ann@example.com\nobjectclass: top\nobjectclass: person\n"
         "objectclass: inetOrgPerson\ngivenName: Ann\nsn: Lee\ncn: Ann Lee\nmail: ann@example.com\n"
         "modifytimestamp: 0Z\n\n",
         {},
         {"", "Lee"},
         {{{{FieldFirstName, "Ann"}, {FieldLastName, "Lee"}, {FieldEMail, "ann@example.com"}}}}},
        {"no LDIF", "First Name,Last Name\r\nAnn,Lee\r\n", {"The file is not LDIF data file"}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CChFrameDB* frame =
            ImportIntoNew(cmd::ImportLdif, QStringLiteral("entries-%1.ldif").arg(++n), c.file);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(BoxTexts(), c.boxes);
        if (!c.rows.isEmpty()) {
            QStringList rows;
            EXPECT_EQ(ShownRecords(frame, &rows), c.shown);
            EXPECT_EQ(rows, c.rows);
        }
        host::SendCommand(cmd::FileClose);
        Flush();
    }
}

}  // namespace addressfiles
