/*
 * Checks both directions of the vCard code: what a record of field values is written as, and what
 * fields come back when a card file is read. Writer tests compare the whole text of a card. Reader
 * tests put bytes into a temporary file, open it, load it, select a card by its number from 0 and
 * compare the fields it gives; round-trip tests join the two. The fixture keeps one reader and one
 * open file per test, and a new load replaces both the file and what the reader knew of the last
 * one. A card has to be selected before its fields are read, and the file has to stay open while
 * they are.
 */
#include "dbengine/vcard_file.h"
#include "dbengine/vcard_record.h"

#include "dbengine/base64.h"
#include "dbengine/field_table.h"
#include "file_fixture.h"
#include "host/error_codes.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using dbtest::HandleOf;

using Fields = std::map<int32_t, std::string>;

// The length is passed explicitly, so zero bytes within a picture are encoded like other bytes.
// Without a width the result is one unbroken line, which the tests then cut at places of their own
// choosing.
std::string Base64Of(const std::string& bytes, int32_t width = kNoFolding) {
    CBase64Coder coder;
    return coder.Encode(bytes.data(), int32_t(bytes.size()), width);
}

// The four leading bytes are the start of a JPEG file. The reader tests need them, because a
// picture without a named encoding is accepted only when its decoded data looks like a picture
// file.
std::string PictureBytes(int n) {
    std::string bytes = "\xFF\xD8\xFF\xE0";
    // A fixed pattern, so the same length gives the same picture in each run. It includes zero
    // bytes: at i = 118, 118 * 37 = 4366 has the low byte 14 and 118 >> 3 is 14 too, so their XOR
    // is 0 in that byte. Pictures of 119 bytes or more thus catch code that stops at a zero.
    for (int i = 4; i < n; ++i)
        bytes.push_back(char((i * 37) ^ (i >> 3)));
    return bytes;
}

// Both name tables are optional; a null pointer leaves the record's names unset. In userNames the
// row for a field is its id less one, while categories are indexed from 0.
std::string CardOf(const Fields& fields, const char (*userNames)[kVCardNameLength] = nullptr,
                   const char (*categories)[kVCardNameLength] = nullptr) {
    VCardRecord record;
    if (userNames)
        record.SetUserFieldNames(userNames);
    if (categories)
        record.SetCategoryNames(categories);
    // The map hands the fields over in ascending order of id, whatever order a test lists them in,
    // so the order of the lines in a card comes from the writer.
    for (const auto& [id, value] : fields) {
        MemHandle h = HandleOf(value);
        record.SetFieldValue(id, h);
        // The handle is freed here after the call, before the card is written, so the record must
        // by then hold the value by itself.
        MemHandleFree(&h);
    }
    return record.WriteVCard();
}

// Because one reader serves several loads within a test, these tests also check that nothing of an
// earlier file shows through in a later one.
class VCardFileTest : public ::testing::Test {
protected:
    void TearDown() override { Close(); }
    // Resetting the handle makes a second call harmless: Open closes the file of the previous
    // load, and TearDown closes whichever is left.
    void Close() {
        if (file_ != kInvalidFileHandle)
            FileClose(file_);
        file_ = kInvalidFileHandle;
    }
    // A file of the bytes, open, its cards not yet loaded.
    void Open(const std::string& bytes) {
        Close();
        // The name cards.vcf matters: the read-error test names the file by this ending when it
        // sets up a failing read.
        const std::string path = dbtest::NewFolder() + "cards.vcf";
        dbtest::Write(path, bytes);
        // A fatal assertion returns from the function it stands in, which is why Open and Load
        // return void.
        ASSERT_EQ(FileOpenExisting(dbtest::PathOf(path), FileAccessRead, &file_), 0);
    }
    // Requires a load without a read error. A test that expects one, or that passes a limit on the
    // cards, calls Open and then the reader's own Load.
    void Load(const std::string& bytes) {
        Open(bytes);
        cards_.Load(file_);
        ASSERT_EQ(cards_.ReadError(), 0);
    }
    // Gives the field of the card selected last. A field that is absent and one that is empty both
    // come back as an empty string; tests that need to tell them apart ask GetCardText for a null
    // handle themselves.
    std::string Field(int32_t id) const {
        MemHandle h = cards_.GetCardText(id);
        if (!h)
            return {};
        // The length comes from the handle and not from a terminator, since a picture may contain
        // zero bytes. The handle belongs to the caller and is freed once its bytes are copied.
        std::string s(static_cast<const char*>(h->data), MemHandleSize(h));
        MemHandleFree(&h);
        return s;
    }
    // The fields of card n; empty when there is no such card.
    Fields CardFields(int32_t n) {
        Fields fields;
        // Selecting has a lasting effect: card n stays current afterwards, and some tests go on to
        // call Field on it without selecting again.
        if (cards_.SelectCard(n) != 0)
            return fields;
        for (int32_t id = 1; id <= kFieldCount; ++id) {
            // Empty values are left out of the map, so comparing it with an expected map also
            // proves that no other field was set.
            if (std::string value = Field(id); !value.empty())
                fields[id] = value;
        }
        return fields;
    }
    // Writes the fields as a single card and reads them back through a file, so an error on either
    // side shows as a difference between the maps.
    Fields RoundTrip(const Fields& fields) {
        Load(CardOf(fields));
        EXPECT_EQ(cards_.CountCards(), 1);
        return CardFields(0);
    }

    // Reads from file_ when a card is selected, not just during the load, so file_ may be closed
    // only once the cards are no longer needed.
    CVCardFile cards_;
    FileHandle file_ = kInvalidFileHandle;
};

TEST(VCardRecordTest, NamesAndTheirEncoding) {
    // N puts the last name first and separates the parts with a semicolon; FN puts the first name
    // first with a blank between.
    EXPECT_EQ(CardOf({{FieldFirstName, "Ann"}, {FieldLastName, "Lee"}}),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nFN:Ann Lee\r\nEND:VCARD\r\n");
    // A blank is enough to call for quoted-printable, where it becomes =20. The encoding is named
    // once for the whole property, so Lee falls under it too although its letters stay as they
    // are.
    EXPECT_EQ(CardOf({{FieldFirstName, "Mary Ann"}, {FieldLastName, "Lee"}}),
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N;ENCODING=QUOTED-PRINTABLE:Lee;Mary=20Ann\r\n"
              "FN;ENCODING=QUOTED-PRINTABLE:Mary=20Ann=20Lee\r\n"
              "END:VCARD\r\n");
    // N keeps its separator when the first name is missing, so the position still tells which part
    // is there; FN gets no stray blank.
    EXPECT_EQ(CardOf({{FieldLastName, "Lee"}}),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;\r\nFN:Lee\r\nEND:VCARD\r\n");
    // Without a first or last name neither N nor FN is written.
    EXPECT_EQ(CardOf({{FieldCompany, "Acme"}}), "BEGIN:VCARD\r\nVERSION:3.0\r\nORG:Acme\r\nEND:VCARD\r\n");
    // One name needing Base64 next to one needing quoted-printable: both are
    // written in Base64, which serves both.
    EXPECT_EQ(CardOf({{FieldFirstName, "A\x01"}, {FieldLastName, "B C"}}),
              "BEGIN:VCARD\r\nVERSION:3.0\r\n"
              "N;ENCODING=BASE64:" +
                  Base64Of("B C") + ";" + Base64Of("A\x01") +
                  "\r\n"
                  "FN;ENCODING=BASE64:" +
                  Base64Of("A\x01 B C") +
                  "\r\n"
                  "END:VCARD\r\n");
}

TEST(VCardRecordTest, EveryPropertyInItsPlace) {
    // Zeroed tables, so rows that are not filled in count as having no name. Time: Zone contains a
    // colon, which would end the parameters if it were not written in quotes.
    char userNames[kFieldCount][kVCardNameLength] = {};
    std::strcpy(userNames[FieldUserField1 - 1], "Birthday");
    std::strcpy(userNames[FieldUserField2 - 1], "Time: Zone");
    char categories[14][kVCardNameLength] = {};
    std::strcpy(categories[0], "Selected");
    std::strcpy(categories[1], "Friends");
    std::strcpy(categories[13], "Last");
    // 60 bytes make 80 Base64 characters, just enough for a folded picture: one line of 64 and one
    // of 16, each starting with the blank that marks a continued line.
    const std::string picture = PictureBytes(60);
    const std::string card = CardOf(
        {
            {FieldDate, "20240115"},
            {FieldSalutation, "Dear"},
            {FieldFirstName, "Ann"},
            {FieldLastName, "Lee"},
            {FieldTitle, "CEO"},
            {FieldCompany, "Smith, Jones"},
            {FieldStreet, "12 Main"},
            {FieldCity, "Springfield"},
            {FieldState, "IL"},
            {FieldZipCode, "62701"},
            {FieldCountry, "USA"},
            {FieldPhone1, "555-1"},
            {FieldPhone2, "555-2"},
            {FieldMobile, "555-3"},
            {FieldFax, "555-4"},
            {FieldWWW, "http://x.example/a,b"},
            {FieldEMail, "ann@x.example"},
            {FieldUserField1, "May"},
            {FieldUserField2, "CET"},
            {FieldNotes, "Hi\\there"},
            {FieldImage, picture},
            {FieldDeliveryPoint, "12"},
            {FieldCategories, "11000000000001"},
            {FieldImagePath, "/x.jpg"},
            {FieldUserField5, "no slot"},
        },
        userNames, categories);
    // The image path and the fifth user field are given but have no line in the card. Other things
    // to note: the comma in the company is escaped before the blank is encoded, the comma in the
    // web address is left alone, the address starts with two empty components, and unnamed
    // categories keep their empty places so that Last stays the fourteenth.
    EXPECT_EQ(card,
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "DATE:20240115\r\n"
              "SALUTATION:Dear\r\n"
              "N:Lee;Ann\r\n"
              "FN:Ann Lee\r\n"
              "ORG;ENCODING=QUOTED-PRINTABLE:Smith\\,=20Jones\r\n"
              "TITLE:CEO\r\n"
              "EMAIL:ann@x.example\r\n"
              "TEL;HOME:555-1\r\n"
              "TEL;WORK:555-2\r\n"
              "TEL;CELL:555-3\r\n"
              "TEL;FAX:555-4\r\n"
              "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;12=20Main;Springfield;IL;62701;USA\r\n"
              "URL:http://x.example/a,b\r\n"
              "USERFIELD1;Birthday:May\r\n"
              "USERFIELD2;\"Time: Zone\":CET\r\n"
              "CATEGORIES;Selected;Friends;;;;;;;;;;;;Last:11000000000001\r\n"
              "DPOINT:12\r\n"
              "NOTE:Hi\\\\there\r\n"
              "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n " +
                  Base64Of(picture).substr(0, 64) + "\r\n " + Base64Of(picture).substr(64) +
                  "\r\n"
                  "END:VCARD\r\n");
}

TEST_F(VCardFileTest, EveryValueRoundTrips) {
    // 3000 bytes become 4000 Base64 characters, so this picture runs over many folded lines.
    const std::string picture = PictureBytes(3000);
    // The values are picked for characters that mean something in a card: separators, backslashes,
    // blanks at the ends, line breaks and bytes above 127. The note ends with a real backslash
    // followed by n, which must not come back as a line break. The city is split into two literals
    // because a hexadecimal escape would otherwise take in the letter a that follows.
    const Fields all = {
        {FieldDate, "20240115"},
        {FieldSalutation, "Dear Dr."},
        {FieldFirstName, "Ann-Marie"},
        {FieldLastName, "O'Neil; Lee"},
        {FieldTitle, "R&D, Europe"},
        {FieldCompany, "Smith, Jones; Co"},
        {FieldStreet, "<b> 12 Main St\\Rear"},
        {FieldCity,
         "Montr\xE9"
         "al"},
        {FieldState, "QC"},
        {FieldZipCode, "H2X 1Y4"},
        {FieldCountry, "Canada"},
        {FieldPhone1, "+1 514 555 0100"},
        {FieldPhone2, "+1;514"},
        {FieldMobile, "555\\0102"},
        {FieldFax, "555,0103"},
        {FieldWWW, "http://example.com/a\\b;c,d"},
        {FieldEMail, "ann@example.com"},
        {FieldUserField1, "a=b"},
        {FieldUserField2, "tab\there"},
        {FieldUserField3, " leading and trailing "},
        {FieldUserField4, "\x80 euro"},
        {FieldNotes, "Line one\r\nLine two, with; all \\ of it\r\n\\n is not a break"},
        {FieldImage, picture},
        {FieldDeliveryPoint, "12"},
        {FieldCategories, "10000000000001"},
    };
    EXPECT_EQ(RoundTrip(all), all);
    // Components needing Base64 and quoted-printable side by side.
    const Fields address = {{FieldStreet, "x\x02y"}, {FieldCity, "St. Louis"}, {FieldState, "MO"}};
    // The writer encodes the parts one by one and leaves the semicolons between them bare, so the
    // reader has to split the value before it decodes Base64.
    EXPECT_EQ(RoundTrip(address), address);
    const Fields names = {{FieldFirstName, "\x7F"}, {FieldLastName, "Lee, Jr."}};
    EXPECT_EQ(RoundTrip(names), names);
    // Each value is also sent alone, since neighbours can hide a fault. A first name by itself,
    // for instance, gives an FN of one word, and the reader must not take that word for a last
    // name when N is there.
    for (const auto& [id, value] : all) {
        SCOPED_TRACE(id);
        EXPECT_EQ(RoundTrip({{id, value}}), (Fields{{id, value}}));
    }
}

TEST_F(VCardFileTest, CardsAndTheirCount) {
    const std::string one = CardOf({{FieldLastName, "One"}});
    // The blank line between the second and third card must neither count as a card nor hide the
    // next one.
    Load(one + CardOf({{FieldLastName, "Two"}}) + "\r\n" + CardOf({{FieldLastName, "Three"}}));
    EXPECT_EQ(cards_.CountCards(), 3);
    EXPECT_EQ(CardFields(2)[FieldLastName], "Three");
    EXPECT_EQ(CardFields(0)[FieldLastName], "One");
    // Cards are numbered from 0, so with three of them 3 is the first number out of range.
    // SelectCard returns 1 for a number out of range and 0 on success.
    EXPECT_EQ(cards_.SelectCard(3), 1);
    EXPECT_EQ(cards_.SelectCard(-1), 1);
    // The failed selection left card 0 current.
    EXPECT_EQ(Field(FieldLastName), "One");
    EXPECT_EQ(Field(FieldImagePath), "");
    // A field the card does not have, and an id that is no field, give a null handle, not an empty
    // one.
    EXPECT_EQ(cards_.GetCardText(FieldImagePath), nullptr);
    EXPECT_EQ(cards_.GetCardText(0), nullptr);

    Load("no cards here");
    // A file without cards loads without an error. The card that was current in the file before is
    // gone, so asking for a field gives null.
    EXPECT_EQ(cards_.CountCards(), 0);
    EXPECT_EQ(cards_.SelectCard(0), 1);
    EXPECT_EQ(cards_.GetCardText(FieldLastName), nullptr);
    Load("");
    EXPECT_EQ(cards_.CountCards(), 0);
}

// The file is read a piece at a time and only the card being read is held:
// many cards, and a card larger than a piece, in any order; lines between
// cards of any length; no further than a limit; and a card a read error cut
// short is no card.
TEST_F(VCardFileTest, CardsAreReadAPieceAtATime) {
    // The name holds the card's own index, so a card found at the wrong place in the file shows at
    // once.
    const auto named = [](int32_t i) { return CardOf({{FieldLastName, "N" + std::to_string(i)}}); };
    const std::string picture = PictureBytes(300000);
    std::string many;
    // Card 1500 is replaced, not inserted, so the numbers after it still agree with their names.
    // Its picture takes 400000 Base64 characters.
    for (int32_t i = 0; i < 3000; ++i)
        many += i == 1500 ? CardOf({{FieldLastName, "Pictured"}, {FieldImage, picture}}) : named(i);
    Load(many);
    ASSERT_EQ(cards_.CountCards(), 3000);
    // Read out of order on purpose: the last card, back to the large one, further back, then the
    // card right behind the large one, whose start depends on the large card's length being right.
    EXPECT_EQ(CardFields(2999)[FieldLastName], "N2999");
    EXPECT_EQ(CardFields(1500), (Fields{{FieldLastName, "Pictured"}, {FieldImage, picture}}));
    EXPECT_EQ(CardFields(7)[FieldLastName], "N7");
    EXPECT_EQ(CardFields(1501)[FieldLastName], "N1501");

    const std::string card = "N:Lee;Ann\r\nEND:VCARD\r\n";
    const std::string junk(100000, 'x');
    // The long lines check that a card starts only where BEGIN:VCARD opens a line and nothing but
    // blanks follows it, even if the line is too long to be seen in one go. The same words at the
    // end of a long line, or with other text after them, start no card, and the END line that
    // follows then belongs to none.
    const struct {
        const char* what;
        std::string bytes;
        int32_t count;
    } lines[] = {
        {"a long line before a card", junk + "\r\nBEGIN:VCARD\r\n" + card, 1},
        {"a long line ending in the card's first line", junk + "BEGIN:VCARD\r\n" + card, 0},
        {"a long BEGIN line of blanks", "BEGIN:VCARD" + std::string(10000, ' ') + "\r\n" + card, 1},
        {"a long line that begins as a BEGIN line", "BEGIN:VCARD" + junk + "\r\n" + card, 0},
        {"a long last line", "BEGIN:VCARD\r\n" + card + junk, 1},
    };
    for (const auto& c : lines) {
        Load(c.bytes);
        EXPECT_EQ(cards_.CountCards(), c.count) << c.what;
        // With no card the map is empty, and indexing it adds and returns an empty string, so one
        // comparison serves both outcomes.
        EXPECT_EQ(CardFields(0)[FieldLastName], c.count > 0 ? "Lee" : "") << c.what;
    }

    const std::string three = named(0) + named(1) + named(2);
    Open(three);
    // With a limit of 2 the third card is not counted and cannot be selected, although it is in
    // the file.
    cards_.Load(file_, 2);
    EXPECT_EQ(cards_.CountCards(), 2);
    EXPECT_EQ(CardFields(1)[FieldLastName], "N1");
    EXPECT_EQ(cards_.SelectCard(2), 1);

    // Opened directly, because the fixture's Load would fail on the read error expected here.
    Open(three);
    {
        // rfind gives the offset of the third card's END line, so that card is all there but for
        // its end. Had the file simply stopped there, the card would count, as
        // DamagedFilesAreReadWithinTheirBytes shows; after a read error it does not. The two cards
        // before it lie ahead of the damage and can still be selected.
        zendrel::test::FailingRead damaged(int64_t(three.rfind("END:VCARD")), {"/cards.vcf"});
        cards_.Load(file_);
        EXPECT_EQ(cards_.CountCards(), 2);
        EXPECT_EQ(cards_.ReadError(), host::err::GenFailure);
        EXPECT_EQ(CardFields(1)[FieldLastName], "N1");
        EXPECT_EQ(CardFields(0)[FieldLastName], "N0");
    }
}

TEST_F(VCardFileTest, PropertiesMatchByTheirWholeName) {
    // NOTE, NICKNAME and NAME once fed N, and NOTE2 fed NOTE.
    Load(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE2:x\r\nNICKNAME:Nick\r\nNAME:Dir\r\nNOTE:Real note\r\n"
        "TELEX:1\r\nn;charset=utf-8:Lee;Ann\r\nEmail:a@b\r\nEND:VCARD\r\n");
    // Letter case does not matter: n and Email are recognised. NOTE2 stands before NOTE, and as
    // the first value of a field wins, matching by the start of a name would leave x in the notes.
    EXPECT_EQ(CardFields(0), (Fields{{FieldLastName, "Lee"},
                                     {FieldFirstName, "Ann"},
                                     {FieldNotes, "Real note"},
                                     {FieldEMail, "a@b"}}));
}

// A type may stand bare, in a TYPE list, in a quoted list or in repeated TYPE parameters. Fax and
// mobile are decided before home and work, so TEL;WORK;FAX goes to the fax number.
TEST_F(VCardFileTest, TelephoneTypes) {
    struct Case {
        const char* line;
        // 0 stands for a line that sets no field: either it has no type, or the type only contains
        // a known word, as X-HOMEPAGE contains HOME.
        int32_t field;
    };
    const Case cases[] = {
        {"TEL;TYPE=WORK,VOICE:555", FieldPhone2},
        {"TEL;HOME:555", FieldPhone1},
        {"TEL;type=home;type=voice:555", FieldPhone1},
        {"TEL;TYPE=\"voice,work\";VALUE=uri:tel:555", FieldPhone2},
        {"TEL;CELL;VOICE:555", FieldMobile},
        {"TEL;TYPE=cell:555", FieldMobile},
        {"TEL;WORK;FAX:555", FieldFax},
        {"TEL;X-HOMEPAGE:555", 0},
        {"TEL:555", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Load(std::string("BEGIN:VCARD\r\n") + c.line + "\r\nEND:VCARD\r\n");
        Fields expected;
        if (c.field)
            expected[c.field] = "555";
        EXPECT_EQ(CardFields(0), expected);
    }
    // A fax or mobile line is no home or work telephone.
    Load(
        "BEGIN:VCARD\r\nTEL;TYPE=HOME,FAX:1\r\nTEL;TYPE=WORK,CELL:2\r\nTEL;TYPE=HOME:3\r\nTEL;TYPE=WORK:4\r\n"
        "TEL;TYPE=FAX:5\r\nEND:VCARD\r\n");
    // The fax and mobile lines come first and would take the home and work numbers if their other
    // type counted. The last line is a second fax number, and the first one stays.
    EXPECT_EQ(CardFields(0),
              (Fields{{FieldFax, "1"}, {FieldMobile, "2"}, {FieldPhone1, "3"}, {FieldPhone2, "4"}}));
}

TEST_F(VCardFileTest, AddressesInEitherOrder) {
    // The categories as this program writes them, which mark its own cards.
    const std::string own = "\r\nCATEGORIES;Selected;;;;;;;;;;;;;:01000000000000";
    struct Case {
        std::string lines;
        std::vector<std::string> address;  // Street, City, State, ZipCode, Country
    };
    // Only a marked card with five components is read as street, city, state, postcode, country:
    // ;Springfield;;62701; splits into an empty street, Springfield, an empty state, 62701 and an
    // empty country. Otherwise the first three components go into the street, the filled ones
    // joined by a comma and a blank, and the rest follow from the fourth. An escaped semicolon or
    // comma separates nothing.
    const Case cases[] = {
        // The published order, the post-office box and extended address
        // going into Street with the street.
        {"ADR;TYPE=home:PO 7;Apt 2;12 Main St;Springfield;IL;62701;USA",
         {"PO 7, Apt 2, 12 Main St", "Springfield", "IL", "62701", "USA"}},
        {"ADR;WORK:P.O. Box 101;;;Any Town;CA;91921-1234",
         {"P.O. Box 101", "Any Town", "CA", "91921-1234", ""}},
        {"ADR:;222 Broadway;Suite 100;New York;NY;98765;USA",
         {"222 Broadway, Suite 100", "New York", "NY", "98765", "USA"}},
        // Trailing components left off: five of them are no sign of this
        // program's order.
        {"ADR;HOME:;;12 Main St;Springfield;IL", {"12 Main St", "Springfield", "IL", "", ""}},
        {"ADR:;;12 Main St", {"12 Main St", "", "", "", ""}},
        {"ADR;TYPE=HOME:;Crescent moon drive 5\\nNice Area\\, Albany\\, New York",
         {"Crescent moon drive 5\r\nNice Area, Albany, New York", "", "", "", ""}},
        {"ADR:12 Main St;Springfield", {"12 Main St, Springfield", "", "", "", ""}},
        {"ADR:;;a\\;b;c\\,d;;;", {"a;b", "c,d", "", "", ""}},
        // This program's own five, empty ones included, and its seven.
        {"ADR;HOME:12 Main St;Springfield;IL;62701;USA" + own,
         {"12 Main St", "Springfield", "IL", "62701", "USA"}},
        {"ADR;HOME:;Springfield;;62701;" + own, {"", "Springfield", "", "62701", ""}},
        {"ADR;HOME;ENCODING=QUOTED-PRINTABLE:12=20Main;;IL;;" + own, {"12 Main", "", "IL", "", ""}},
        {"ADR;HOME:;;12 Main St;Springfield;IL;62701;USA" + own,
         {"12 Main St", "Springfield", "IL", "62701", "USA"}},
        // Names in the categories make no card this program's.
        {"ADR;HOME:;;12 Main St;Springfield;IL\r\nCATEGORIES:01000000000000,x",
         {"12 Main St", "Springfield", "IL", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Load("BEGIN:VCARD\r\nVERSION:3.0\r\n" + c.lines + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards_.SelectCard(0), 0);
        // In the same order as the address lists of the cases, which therefore need five entries
        // each, with empty strings for missing parts.
        const int32_t fields[] = {FieldStreet, FieldCity, FieldState, FieldZipCode, FieldCountry};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(Field(fields[i]), c.address[i]) << i;
    }
}

TEST_F(VCardFileTest, OnlyThisProgramsCategoriesAreRead) {
    // A value counts only if it is exactly fourteen characters, each 0 or 1. Fourteen zeros are a
    // value too and are returned, while a fifteenth digit or an x among them makes the whole value
    // void.
    const std::pair<const char*, const char*> cases[] = {
        {"CATEGORIES;Selected;;;;;;;;;;;;;Last:10000000000001", "10000000000001"},
        {"CATEGORIES:00000000000000", "00000000000000"},
        {"CATEGORIES:category1\\, category2", ""},
        {"CATEGORIES:Friends,Work", ""},
        {"CATEGORIES:1", ""},
        {"CATEGORIES:100000000000010", ""},
        {"CATEGORIES:1000000000000x", ""},
    };
    for (const auto& [line, bits] : cases) {
        SCOPED_TRACE(line);
        Load(std::string("BEGIN:VCARD\r\n") + line + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards_.SelectCard(0), 0);
        EXPECT_EQ(Field(FieldCategories), bits);
    }
}

TEST_F(VCardFileTest, FoldingEncodingsAndEscapes) {
    struct Case {
        const char* name;
        std::string line;
        std::string note;
    };
    // Unfolding removes the line end and just one blank or tab, so the second blank in the first
    // case survives as the space before note. A quoted-printable line ending in = continues even
    // without a blank. Undeclared text is taken as UTF-8 if it is valid as such, otherwise as the
    // Windows code page; a declared character set overrides that, so C3 A9 stays two characters
    // under ISO-8859-1. A letter the code page lacks becomes its plain form.
    const Case cases[] = {
        {"folded with a blank", "NOTE:This is a long\r\n  note", "This is a long note"},
        {"folded with a tab", "NOTE:ab\r\n\tcd", "abcd"},
        {"folded with LF only", "NOTE:ab\n cd", "abcd"},
        {"folded with CR only", "NOTE:ab\r cd", "abcd"},
        {"folded with CR CR LF", "NOTE:ab\r\r\n cd\r\r\n ef", "abcdef"},
        {"escapes", "NOTE:a\\,b\\;c\\\\d\\ne\\Nf", "a,b;c\\d\r\ne\r\nf"},
        {"soft break without blank", "NOTE;ENCODING=QUOTED-PRINTABLE:ab=\r\ncd=0D=0Aef", "abcd\r\nef"},
        {"soft break with blank", "NOTE;QUOTED-PRINTABLE:ab=\r\n cd", "abcd"},
        {"soft break with LF only", "NOTE;ENCODING=QUOTED-PRINTABLE:ab=\ncd", "abcd"},
        {"soft break with CR CR LF", "NOTE;ENCODING=QUOTED-PRINTABLE:ab=\r\r\ncd", "abcd"},
        {"encoding named in lower case", "NOTE;encoding=quoted-printable:a=3Db", "a=b"},
        {"Base64 in lower case", "NOTE;ENCODING=b:" + Base64Of("x\r\ny"), "x\r\ny"},
        {"Base64 by name", "NOTE;BASE64:" + Base64Of("z"), "z"},
        {"bad Base64", "NOTE;ENCODING=BASE64:!!!!", ""},
        {"UTF-8", "NOTE:Caf\xC3\xA9 \xE2\x82\xAC \xC5\x81", "Caf\xE9 \x80 L"},
        {"Windows code page", "NOTE:Caf\xE9", "Caf\xE9"},
        {"UTF-8 declared", "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9", "Caf\xE9"},
        {"code page declared", "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9", "Caf\xC3\xA9"},
        {"grouped", "item1.NOTE;type=pref:grouped", "grouped"},
        {"quoted colon in a parameter", "NOTE;X-LABEL=\"a:b\":value", "value"},
        {"only the first counts", "NOTE:first\r\nNOTE:second", "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("BEGIN:VCARD\r\n" + c.line + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards_.SelectCard(0), 0);
        // Bad Base64 is expected to give an empty note, while the card itself can still be
        // selected.
        EXPECT_EQ(Field(FieldNotes), c.note);
    }
}

TEST_F(VCardFileTest, PicturesInEveryForm) {
    // 200 bytes make 268 Base64 characters, enough for the several lines that some of the forms
    // need.
    const std::string picture = PictureBytes(200);
    const std::string folded = Base64Of(picture, 64);
    // The encoding may be named in full, as b, as a bare parameter, in a data URI in either letter
    // case, or not at all. In the last case only the decoded bytes can tell that it is a picture.
    // The data may also start on the line after the property, indented by several blanks.
    const std::string forms[] = {
        "PHOTO;ENCODING=BASE64;TYPE=JPEG:" + folded,
        "PHOTO;ENCODING=b;TYPE=JPEG:" + folded,
        "PHOTO;TYPE=JPEG;BASE64:\r\n    " + Base64Of(picture).substr(0, 76) + "\r\n    " +
            Base64Of(picture).substr(76) + "\r\n",
        "PHOTO:data:image/jpeg;base64," + Base64Of(picture),
        "PHOTO;VALUE=uri:DATA:image/png;BASE64," + Base64Of(picture),
        // Base64 without its encoding named, as some vCard 3.0 writers give it.
        "PHOTO:" + Base64Of(picture),
        "PHOTO;TYPE=JPEG:" + Base64Of(picture).substr(0, 60) + "\r\n " + Base64Of(picture).substr(60),
    };
    for (const std::string& form : forms) {
        // Only the start of the form goes into the trace, which tells the cases apart without
        // printing the picture.
        SCOPED_TRACE(form.substr(0, 40));
        Load("BEGIN:VCARD\r\n" + form + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards_.SelectCard(0), 0);
        EXPECT_EQ(Field(FieldImage), picture);
    }
    // A reference to a picture elsewhere, data that is no image, and Base64
    // that is no picture file are no picture.
    const std::string none[] = {
        "PHOTO;VALUE=uri:http://example.com/p.jpg",
        "PHOTO;VALUE=URL:file:///home/ann/p.jpg",
        "PHOTO:data:text/plain;base64," + Base64Of(picture),
        "PHOTO:data:image/jpeg," + picture.substr(4),
        "PHOTO:" + Base64Of("no picture at all"),
        "PHOTO:abcd",
    };
    for (const std::string& form : none) {
        SCOPED_TRACE(form.substr(0, 40));
        Load("BEGIN:VCARD\r\n" + form + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards_.SelectCard(0), 0);
        EXPECT_EQ(Field(FieldImage), "");
    }
}

// Of several addresses the one marked preferred, in the ways of vCard 2.1,
// 3.0 and 4.0; the first of those preferred alike, or of none.
TEST_F(VCardFileTest, ThePreferredEMailAddress) {
    // A PREF number ranks from 1, the best, to 100, so 1 beats 2 and 50 beats no mark. 0, 101 and
    // x are no valid rank and count as no mark, which leaves the address with 99 as the winner.
    // The type pref ranks equal to PREF=1, and between equals the earlier line stays.
    const std::pair<const char*, const char*> cases[] = {
        {"EMAIL;TYPE=INTERNET:a@x\r\nEMAIL;TYPE=INTERNET,PREF:b@x", "b@x"},
        {"EMAIL;type=INTERNET:a@x\r\nitem1.EMAIL;type=INTERNET;type=pref:b@x", "b@x"},
        {"EMAIL;TYPE=\"work\":a@x\r\nEMAIL;TYPE=\"home,pref\":b@x", "b@x"},
        {"EMAIL;INTERNET:a@x\r\nEMAIL;PREF;INTERNET:b@x", "b@x"},
        {"EMAIL;PREF=2:a@x\r\nEMAIL;PREF=1:b@x\r\nEMAIL:c@x", "b@x"},
        {"EMAIL:a@x\r\nEMAIL;TYPE=work;PREF=50:b@x", "b@x"},
        {"EMAIL;PREF=0:a@x\r\nEMAIL;PREF=x:b@x\r\nEMAIL;PREF=101:c@x\r\nEMAIL;PREF=\"99\":d@x", "d@x"},
        {"EMAIL;TYPE=pref:a@x\r\nEMAIL;PREF=1:b@x", "a@x"},
        {"EMAIL:a@x\r\nEMAIL:b@x", "a@x"},
    };
    for (const auto& [lines, address] : cases) {
        SCOPED_TRACE(lines);
        Load(std::string("BEGIN:VCARD\r\n") + lines + "\r\nEND:VCARD\r\n");
        ASSERT_EQ(cards_.SelectCard(0), 0);
        EXPECT_EQ(Field(FieldEMail), address);
    }
}

// A card without N, or with an empty one, is named by FN: its last word is
// the last name. A company's card names the company there.
TEST_F(VCardFileTest, NamesFromTheFormattedName) {
    struct Case {
        const char* lines;
        Fields fields;
    };
    // The last word becomes the last name and the words before it the first name, with surplus
    // blanks dropped: Mary Ann  Lee gives Mary Ann and Lee. If FN equals the first part of ORG,
    // ignoring letter case, it sets no name. ORG may stand before or after FN, so the choice has
    // to wait until both are known. An N of nothing but semicolons counts as missing.
    const Case cases[] = {
        {"VERSION:4.0\r\nFN:Ann Lee", {{FieldFirstName, "Ann"}, {FieldLastName, "Lee"}}},
        {"FN:Mary Ann  Lee ", {{FieldFirstName, "Mary Ann"}, {FieldLastName, "Lee"}}},
        {"N:;;;;\r\nFN:Bo Roe", {{FieldFirstName, "Bo"}, {FieldLastName, "Roe"}}},
        {"FN:Madonna", {{FieldLastName, "Madonna"}}},
        {"FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller",
         {{FieldFirstName, "J\xFCrgen"}, {FieldLastName, "M\xFCller"}}},
        {"FN:Frank Dawson\r\nORG:Lotus Development Corporation",
         {{FieldFirstName, "Frank"},
          {FieldLastName, "Dawson"},
          {FieldCompany, "Lotus Development Corporation"}}},
        {"FN:Acme Inc.\r\nORG:Acme Inc.", {{FieldCompany, "Acme Inc."}}},
        {"ORG:Acme Inc.;Sales\r\nFN:ACME INC.", {{FieldCompany, "Acme Inc."}}},
        // A name of its parts, even a part of it, wins.
        {"N:Lee;Ann\r\nFN:Dr. Ann Lee", {{FieldFirstName, "Ann"}, {FieldLastName, "Lee"}}},
        {"N:;Ann\r\nFN:Ann Lee", {{FieldFirstName, "Ann"}}},
        {"FN: ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Load(std::string("BEGIN:VCARD\r\n") + c.lines + "\r\nEND:VCARD\r\n");
        EXPECT_EQ(CardFields(0), c.fields);
    }
}

TEST_F(VCardFileTest, ACardOfVersion21) {
    // 150 bytes make 200 Base64 characters, laid out below as lines of 76, 76 and 48, followed by
    // the empty line that ends a picture in this version.
    const std::string picture = PictureBytes(150);
    const std::string encoded = Base64Of(picture);
    Load(
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;LANGUAGE=de;CHARSET=Windows-1252:M\xFCller;J\xFCrgen\r\n"
        "FN:J\xFCrgen M\xFCller\r\n"
        "ORG:Acme GmbH;Vertrieb\r\n"
        "TITLE:Leiter\r\n"
        "TEL;WORK;VOICE:+49 30 1234\r\n"
        "TEL;HOME;VOICE:+49 30 5678\r\n"
        "TEL;CELL;VOICE:+49 170 1111\r\n"
        "TEL;WORK;FAX:+49 30 9999\r\n"
        "ADR;WORK;ENCODING=QUOTED-PRINTABLE:;;Hauptstra=DFe 1=0D=0AHinterhaus;Berlin;;10115;Deutschland\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:Erste Zeile=0D=0AZweite Zeile, die lang genug ist f=FCr einen we=\r\n"
        "ichen Umbruch\r\n"
        "URL;WORK:http://www.acme.example\r\n"
        "EMAIL;PREF;INTERNET:j.mueller@acme.example\r\n"
        "PHOTO;TYPE=JPEG;ENCODING=BASE64:\r\n"
        "    " +
        encoded.substr(0, 76) +
        "\r\n"
        "    " +
        encoded.substr(76, 76) +
        "\r\n"
        "    " +
        encoded.substr(152) +
        "\r\n"
        "\r\n"
        "END:VCARD\r\n");
    ASSERT_EQ(cards_.CountCards(), 1);
    // The state is missing because its component is empty, and the second part of ORG, the
    // department, has no field. The address and web address are read although they are marked
    // WORK. In the note the soft break falls within a word and must leave no gap. The street is
    // split into two literals because the letter e would otherwise join the hexadecimal escape.
    EXPECT_EQ(
        CardFields(0),
        (Fields{
            {FieldFirstName, "J\xFCrgen"},
            {FieldLastName, "M\xFCller"},
            {FieldCompany, "Acme GmbH"},
            {FieldTitle, "Leiter"},
            {FieldPhone1, "+49 30 5678"},
            {FieldPhone2, "+49 30 1234"},
            {FieldMobile, "+49 170 1111"},
            {FieldFax, "+49 30 9999"},
            {FieldStreet,
             "Hauptstra\xDF"
             "e 1\r\nHinterhaus"},
            {FieldCity, "Berlin"},
            {FieldZipCode, "10115"},
            {FieldCountry, "Deutschland"},
            {FieldNotes, "Erste Zeile\r\nZweite Zeile, die lang genug ist f\xFCr einen weichen Umbruch"},
            {FieldWWW, "http://www.acme.example"},
            {FieldEMail, "j.mueller@acme.example"},
            {FieldImage, picture},
        }));
}

TEST_F(VCardFileTest, ACardOfVersion30FromAnAddressBook) {
    // 120 bytes make 160 Base64 characters, folded below into lines of 40, 74 and 46 to show that
    // the reader expects no fixed width.
    const std::string picture = PictureBytes(120);
    const std::string encoded = Base64Of(picture);
    // The lines end in LF alone, and group prefixes such as item1. stand before property names.
    // The expected fields show that the prefix is dropped, that the extra parts of N and the X-
    // properties set nothing, and that an escaped colon in a web address loses its backslash.
    Load(
        "BEGIN:VCARD\n"
        "VERSION:3.0\n"
        "PRODID:-//Example Corp.//Address Book 1.0//EN\n"
        "N:Lee;Ann;;Dr.;\n"
        "FN:Dr. Ann Lee\n"
        "NICKNAME:Annie\n"
        "ORG:Acme\\, Inc.;Research\n"
        "TITLE:Engineer\n"
        "item1.EMAIL;type=INTERNET;type=pref:ann@example.com\n"
        "TEL;type=CELL;type=VOICE;type=pref:+1 555 0100\n"
        "TEL;type=HOME;type=VOICE:+1 555 0101\n"
        "TEL;type=WORK;type=FAX:+1 555 0102\n"
        "TEL;type=WORK;type=VOICE:+1 555 0103\n"
        "item2.ADR;type=HOME;type=pref:;;12 Main St;Springfield;IL;62701;USA\n"
        "item2.X-ABADR:us\n"
        "item3.URL;type=pref:http\\://www.example.com/~ann\n"
        "item3.X-ABLabel:_$!<HomePage>!$_\n"
        "NOTE:Met at the confer\n"
        " ence\\, likes tea.\\nCall after 5.\n"
        "PHOTO;ENCODING=b;TYPE=JPEG:" +
        encoded.substr(0, 40) +
        "\n"
        " " +
        encoded.substr(40, 74) +
        "\n"
        " " +
        encoded.substr(114) +
        "\n"
        "CATEGORIES:Friends,Work\n"
        "END:VCARD\n");
    // Another program's category names set no category.
    EXPECT_EQ(CardFields(0), (Fields{
                                 {FieldFirstName, "Ann"},
                                 {FieldLastName, "Lee"},
                                 {FieldCompany, "Acme, Inc."},
                                 {FieldTitle, "Engineer"},
                                 {FieldEMail, "ann@example.com"},
                                 {FieldMobile, "+1 555 0100"},
                                 {FieldPhone1, "+1 555 0101"},
                                 {FieldFax, "+1 555 0102"},
                                 {FieldPhone2, "+1 555 0103"},
                                 {FieldStreet, "12 Main St"},
                                 {FieldCity, "Springfield"},
                                 {FieldState, "IL"},
                                 {FieldZipCode, "62701"},
                                 {FieldCountry, "USA"},
                                 {FieldWWW, "http://www.example.com/~ann"},
                                 {FieldNotes, "Met at the conference, likes tea.\r\nCall after 5."},
                                 {FieldImage, picture},
                             }));
}

// CR CR LF has to count as one line end. Taken as two, it would put an empty line between the
// lines of the picture, and an empty line may end a picture.
TEST_F(VCardFileTest, ACardOfAPhoneWithItsLinesEndedByCrCrLf) {
    const std::string picture = PictureBytes(4000);
    const std::string encoded = Base64Of(picture);
    std::string card =
        "BEGIN:VCARD\r\r\nVERSION:2.1\r\r\nN:Lee;Ann\r\r\nTEL;CELL:555\r\r\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:one=\r\r\ntwo\r\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=JPEG:" +
        encoded.substr(0, 48);
    // 4000 bytes make 5336 Base64 characters. 48 of them stand on the property's own line, which
    // leaves 5288 for 70 folded lines, the last with 44; substr shortens that one by itself.
    for (size_t at = 48; at < encoded.size(); at += 76)
        card += "\r\r\n " + encoded.substr(at, 76);
    // The empty line closes the picture. The e-mail address after it shows that reading goes on
    // from there.
    card += "\r\r\n\r\r\nEMAIL:ann@example.com\r\r\nEND:VCARD\r\r\n";
    // The same card twice, so the second one also checks that its start is found right after line
    // ends of this kind.
    Load(card + card);
    ASSERT_EQ(cards_.CountCards(), 2);
    const Fields expected = {{FieldLastName, "Lee"}, {FieldFirstName, "Ann"},
                             {FieldMobile, "555"},   {FieldNotes, "onetwo"},
                             {FieldImage, picture},  {FieldEMail, "ann@example.com"}};
    EXPECT_EQ(CardFields(0), expected);
    EXPECT_EQ(CardFields(1), expected);
}

TEST_F(VCardFileTest, ACardOfVersion40) {
    // 90 bytes make 120 Base64 characters, given on a single line within a data URI.
    const std::string picture = PictureBytes(90);
    Load(
        "BEGIN:VCARD\r\n"
        "VERSION:4.0\r\n"
        "FN:Ann Lee\r\n"
        "N:Lee;Ann;;;\r\n"
        "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-555-5555\r\n"
        "TEL;VALUE=uri;TYPE=cell:TEL:+1-555-555-1234\r\n"
        "EMAIL;TYPE=work:ann@example.com\r\n"
        "ADR;TYPE=home;LABEL=\"12 Main St\\nSpringfield, IL 62701\":;;12 Main St;Springfield;IL;62701;USA\r\n"
        "PHOTO:data:image/jpeg;base64," +
        Base64Of(picture) +
        "\r\n"
        "END:VCARD\r\n");
    // The tel: prefix is removed in either letter case. The quoted LABEL holds an address of its
    // own, with a comma and an escaped break, and must not affect the components after the colon.
    // N is used although FN comes first.
    EXPECT_EQ(CardFields(0), (Fields{
                                 {FieldFirstName, "Ann"},
                                 {FieldLastName, "Lee"},
                                 {FieldPhone1, "+1-555-555-5555"},
                                 {FieldMobile, "+1-555-555-1234"},
                                 {FieldEMail, "ann@example.com"},
                                 {FieldStreet, "12 Main St"},
                                 {FieldCity, "Springfield"},
                                 {FieldState, "IL"},
                                 {FieldZipCode, "62701"},
                                 {FieldCountry, "USA"},
                                 {FieldImage, picture},
                             }));
}

TEST_F(VCardFileTest, Utf16EitherWayReadsLikeEightBitText) {
    // The company has letters outside the Windows code page, which are expected as a plain L and
    // z, while the accented o has a code there. The note is folded, so unfolding is tested in
    // UTF-16 as well.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Bront\xC3\xAB;Zo\xC3\xAB\r\nORG:\xC5\x81\xC3\xB3"
        "d\xC5\xBA\r\n"
        "NOTE:a\r\n b\r\nEND:VCARD\r\n";
    const QString text = QString::fromUtf8(card.c_str());
    // Starts with the big-endian byte order mark; the loop then adds each character with its high
    // byte first.
    std::string utf16 = "\xFE\xFF";
    for (QChar c : text) {
        utf16.push_back(char(c.unicode() >> 8));
        utf16.push_back(char(c.unicode() & 0xFF));
    }
    Load(card);
    // The 8-bit reading is checked against fixed values first and then serves as the measure for
    // the UTF-16 forms.
    const Fields eightBit = CardFields(0);
    EXPECT_EQ(eightBit, (Fields{{FieldLastName, "Bront\xEB"},
                                {FieldFirstName, "Zo\xEB"},
                                {FieldCompany,
                                 "L\xF3"
                                 "dz"},
                                {FieldNotes, "ab"}}));
    Load(utf16);
    EXPECT_EQ(CardFields(0), eightBit);
    // A lone last byte is dropped.
    Load(utf16 + "\x00");
    EXPECT_EQ(CardFields(0), eightBit);
    // Little-endian UTF-16, and either without its mark (as some address
    // books write it), reads the same.
    std::string little = "\xFF\xFE";
    // Starts behind the two bytes of the mark and swaps each pair, which turns the big-endian text
    // into little-endian.
    for (size_t i = 2; i + 1 < utf16.size(); i += 2) {
        little.push_back(utf16[i + 1]);
        little.push_back(utf16[i]);
    }
    // Cutting two bytes removes the mark. The byte order then has to be told from the text itself:
    // the B of BEGIN is 00 42 in big-endian and 42 00 in little-endian.
    for (const std::string& other : {little, utf16.substr(2), little.substr(2)}) {
        Load(other);
        EXPECT_EQ(CardFields(0), eightBit);
    }
}

TEST_F(VCardFileTest, UserFieldCaptionsAndCategoryNames) {
    char userNames[kFieldCount][kVCardNameLength] = {};
    std::strcpy(userNames[FieldUserField2 - 1], "Birth: day");
    char categories[14][kVCardNameLength] = {};
    std::strcpy(categories[0], "Selected");
    std::strcpy(categories[2], "Work, Sales");
    std::strcpy(categories[13], "Caf\xE9");
    // Four cards, each with its own part: card 0 has no captions, card 1 has a caption beside an
    // encoding parameter, card 2 has names that need quotes or lie outside ASCII, and card 3 has
    // one caption and one empty one.
    Load(CardOf({{FieldLastName, "A"}}) +
         "BEGIN:VCARD\r\nUSERFIELD1;ENCODING=QUOTED-PRINTABLE;Shoe size:4=3D5\r\nEND:VCARD\r\n" +
         CardOf({{FieldUserField2, "May 1"}, {FieldUserField1, "x"}, {FieldCategories, "00100000000000"}},
                userNames, categories) +
         "BEGIN:VCARD\r\nUSERFIELD3;Hobby:chess\r\nUSERFIELD4;:empty caption\r\nEND:VCARD\r\n");
    char names[kFieldCount][kVCardNameLength] = {};
    std::strcpy(names[FieldUserField4 - 1], "kept");
    // No card has been selected here: captions are gathered from the whole file, not from the
    // current card. An empty caption, or a field without one, leaves the caller's row as it was,
    // so the fourth row keeps its text and card 2 does not clear the first caption.
    cards_.GetUserFields(names);
    EXPECT_STREQ(names[FieldUserField1 - 1], "Shoe size");
    EXPECT_STREQ(names[FieldUserField2 - 1], "Birth: day");
    EXPECT_STREQ(names[FieldUserField3 - 1], "Hobby");
    EXPECT_STREQ(names[FieldUserField4 - 1], "kept");
    EXPECT_EQ(CardFields(1)[FieldUserField1], "4=5");

    // The categories of the current card; a card that names none leaves the
    // names as they are.
    char read[14][kVCardNameLength] = {};
    // This row is unnamed in card 2, so the old text must be replaced by an empty name: a card
    // that carries category names sets all fourteen rows.
    std::strcpy(read[5], "old");
    ASSERT_EQ(cards_.SelectCard(2), 0);
    cards_.GetCategories(read);
    for (int k = 0; k < 14; ++k)
        EXPECT_STREQ(read[k], categories[k]) << k;
    ASSERT_EQ(cards_.SelectCard(3), 0);
    std::strcpy(read[5], "old");
    cards_.GetCategories(read);
    EXPECT_STREQ(read[5], "old");

    // Friends and Work stand in the value, not among the parameters, so they are no category names
    // and the caller's rows stay untouched.
    Load("BEGIN:VCARD\r\nCATEGORIES:Friends,Work\r\nEND:VCARD\r\n");
    cards_.GetCategories(read);
    EXPECT_STREQ(read[5], "old");
    Load("");
    // With no cards at all both calls leave the caller's tables alone; read still has the names
    // copied from card 2.
    cards_.GetUserFields(names);
    cards_.GetCategories(read);
    EXPECT_STREQ(read[0], "Selected");
}

TEST_F(VCardFileTest, DamagedFilesAreReadWithinTheirBytes) {
    const std::string good = CardOf({{FieldLastName, "Good"}});
    // A card without its end runs to the end of the file, or to the next
    // card (files joined by hand lose no contact).
    Load(good + "BEGIN:VCARD\r\nN:Cut;Off\r\nTEL;HOME:555");
    EXPECT_EQ(cards_.CountCards(), 2);
    EXPECT_EQ(CardFields(0)[FieldLastName], "Good");
    EXPECT_EQ(CardFields(1), (Fields{{FieldLastName, "Cut"}, {FieldFirstName, "Off"}, {FieldPhone1, "555"}}));
    Load("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Only;One\r\n");
    EXPECT_EQ(cards_.CountCards(), 1);
    EXPECT_EQ(CardFields(0), (Fields{{FieldLastName, "Only"}, {FieldFirstName, "One"}}));
    // A second BEGIN line ends the open card and starts a new one, so both are counted and neither
    // takes over fields of the other.
    Load("BEGIN:VCARD\r\nN:Cut;Off\r\n" + good);
    EXPECT_EQ(cards_.CountCards(), 2);
    EXPECT_EQ(CardFields(0)[FieldLastName], "Cut");
    EXPECT_EQ(CardFields(1)[FieldLastName], "Good");
    EXPECT_EQ(CardFields(2), Fields{});

    // Every cut of a full card, and random damage, reads without a fault.
    char userNames[kFieldCount][kVCardNameLength] = {};
    std::strcpy(userNames[FieldUserField1 - 1], "Caption");
    // A card with both encodings, a picture, a caption and categories, so that a cut can fall
    // within any of these constructs.
    const std::string full = CardOf({{FieldFirstName, "Mary Ann"},
                                     {FieldLastName, "Lee\x01"},
                                     {FieldStreet, "1 Main"},
                                     {FieldNotes, "a\r\nb"},
                                     {FieldImage, PictureBytes(100)},
                                     {FieldUserField1, "u"},
                                     {FieldCategories, "10000000000000"}},
                                    userNames);
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(122);
    // Lengths from 0 to the full size test the cuts, starting with an empty file. The 40 rounds
    // beyond that keep the card whole, since substr stops at its end, and overwrite up to six
    // random bytes.
    for (size_t cut = 0; cut <= full.size() + 40; ++cut) {
        std::string bytes = full.substr(0, cut);
        if (cut > full.size())
            for (int k = 0; k < 6; ++k)
                bytes[random() % bytes.size()] = char(random() % 256);
        Load(bytes);
        char names[kFieldCount][kVCardNameLength] = {};
        char categories[14][kVCardNameLength] = {};
        cards_.GetUserFields(names);
        cards_.GetCategories(categories);
        // The full card sets seven fields, so a cut or damaged copy should not yield more than
        // that. Reading the fields also makes the decoders run over the damaged values.
        EXPECT_LE(CardFields(0).size(), 7u);
    }
}

}  // namespace
