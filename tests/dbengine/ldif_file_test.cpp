/*
 * Tests reading and writing of LDIF address files through CLdifFile. Reading goes from AttachFile,
 * usually through SeekVersion, to ReadRecord until AtEnd; each read fills the entry list that the
 * checks look at. Writing goes the other way: SetEntry fills the current entry, AddCurrentEntry
 * puts it in the list and WriteEntries writes the list as one record. The fixture owns the file
 * handle and gives each file a new folder, while one CLdifFile serves a whole test. The later
 * tests cover other programs' exports, change records, damage and read or write errors.
 */
#include "dbengine/ldif_file.h"

#include "dbengine/base64.h"
#include "file_fixture.h"
#include "host/error_codes.h"
#include "support/encoded_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Entry = std::pair<std::string, std::string>;
using Entries = std::vector<Entry>;

// Leaves out the kind, so that a record can be compared with a plain list of pairs. The order of
// the entries is kept.
Entries NamesAndValues(const CLdifFile& ldif) {
    Entries entries;
    for (const LdifAttribute& a : ldif.Entries())
        entries.emplace_back(a.name, a.value);
    return entries;
}

// Unfolded Base64 for building input and expected lines. It uses the program's own coder, so a
// fault in the coder itself has to show in the coder's tests.
std::string Base64Of(const std::string& bytes) {
    CBase64Coder coder;
    return coder.Encode(bytes.data(), int32_t(bytes.size()), kNoFolding);
}

class LdifFileTest : public ::testing::Test {
protected:
    void TearDown() override { Close(); }
    // Resetting the handle makes a second call harmless, which TearDown needs after a test that
    // has already closed its file.
    void Close() {
        if (file_ != kInvalidFileHandle)
            FileClose(file_);
        file_ = kInvalidFileHandle;
    }
    // Attaches a reader to a file of these bytes.
    void OpenWith(const std::string& bytes) {
        Close();
        path_ = dbtest::NewFolder() + "people.ldif";
        dbtest::Write(path_, bytes);
        // A failed ASSERT leaves this helper but not the test that called it, so the test's own
        // checks still run.
        ASSERT_EQ(FileOpenExisting(dbtest::PathOf(path_), FileAccessRead, &file_), 0);
        ASSERT_EQ(ldif_.AttachFile(file_), 0);
    }
    // Attaches a writer to a new file.
    void Create() {
        Close();
        path_ = dbtest::NewFolder() + "export.ldif";
        ASSERT_EQ(FileCreateAlways(dbtest::PathOf(path_), FileAccessReadWrite, &file_), 0);
        ASSERT_EQ(ldif_.AttachFile(file_), 0);
    }
    std::string Written() {
        // Closes before reading, so the bytes are those of the finished file. Afterwards ldif_
        // needs OpenWith or Create before it is used on a file again.
        Close();
        return dbtest::Read(path_);
    }
    // Every record of the file, read the way the import reads them.
    std::vector<Entries> ReadAll() {
        std::vector<Entries> records;
        // The guard turns a reader that never reaches its end into a wrong record count instead of
        // a test that hangs.
        for (int guard = 0; guard < 1000 && !ldif_.AtEnd(); ++guard) {
            const int32_t code = ldif_.ReadRecord();
            // Entries are taken before the code is looked at, so a record cut short by an error is
            // still the last one in the result.
            records.push_back(NamesAndValues(ldif_));
            if (code != 0)
                break;
        }
        return records;
    }
    // One record of these entries written and read back.
    Entries RoundTrip(const std::vector<LdifAttribute>& entries) {
        Create();
        // Starts from an empty list, whatever an earlier round has read into it.
        ldif_.ClearEntries();
        for (const LdifAttribute& a : entries) {
            ldif_.SetEntry(a.name, a.value, a.kind);
            // The argument false adds each entry on its own, without joining it to others.
            ldif_.AddCurrentEntry(false);
        }
        EXPECT_EQ(ldif_.WriteEntries(), 0);
        OpenWith(Written());
        EXPECT_EQ(ldif_.ReadRecord(), 0);
        return NamesAndValues(ldif_);
    }
    std::string Value(const std::string& attribute) {
        return ldif_.FindEntry(attribute, false) >= 0 ? ldif_.GetValue() : "<none>";
    }

    CLdifFile ldif_;
    FileHandle file_ = kInvalidFileHandle;
    std::string path_;
};

TEST_F(LdifFileTest, RecordsStartAtTheirDnLines) {
    // The stray cn before the first dn belongs to no record and must not appear in one.
    OpenWith("version: 1\r\n# people\r\ncn: stray\r\ndn: cn=A\r\ncn: A\r\n\r\ndn: cn=B\r\ncn: B\r\n");
    EXPECT_TRUE(ldif_.SeekVersion());
    EXPECT_EQ(ldif_.Version(), 1);
    EXPECT_EQ(ldif_.ReadRecord(), 0);
    EXPECT_EQ(NamesAndValues(ldif_), (Entries{{"dn", "cn=A"}, {"cn", "A"}}));
    EXPECT_FALSE(ldif_.AtEnd());
    EXPECT_EQ(ldif_.ReadRecord(), 0);
    EXPECT_EQ(NamesAndValues(ldif_), (Entries{{"dn", "cn=B"}, {"cn", "B"}}));
    EXPECT_TRUE(ldif_.AtEnd());
    // Reading at the end is not an error: it returns 0 and leaves no entries.
    EXPECT_EQ(ldif_.ReadRecord(), 0);
    EXPECT_TRUE(ldif_.Entries().empty());
}

TEST_F(LdifFileTest, LinesAndValues) {
    struct Case {
        const char* name;
        std::string line;
        std::string value;
        int32_t kind;
    };
    const Case cases[] = {
        {"folded", "xtext: first\r\n second", "firstsecond", LdifPlain},
        {"folded with LF", "xtext: first\n second\n  third", "firstsecond third", LdifPlain},
        {"blanks around", "xtext  :   spaced out  ", "spaced out", LdifPlain},
        {"Base64", "xtext:: " + Base64Of("a\r\nb"), "a\r\nb", LdifText},
        {"Base64 folded",
         "xtext:: " + Base64Of("long value").substr(0, 5) + "\r\n " + Base64Of("long value").substr(5),
         "long value", LdifText},
        {"bad Base64", "xtext:: not*base64", "", LdifText},
        {"URL", "xtext:< file:///tmp/notes.txt", "/tmp/notes.txt", LdifUrl},
        // Only "<" right after the colon marks a URL; the program once wrote
        // such values plainly.
        {"plain value with <", "xtext: <b>", "<b>", LdifPlain},
        {"no colon", "xtext", "", LdifPlain},
        {"last line without line end", "xtext: end", "end", LdifPlain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dn line starts the record, which puts the tested entry at index 1. No line end
        // follows, so each case is also the last line of its file.
        OpenWith("dn: cn=A\r\n" + c.line);
        EXPECT_EQ(ldif_.ReadRecord(), 0);
        ASSERT_EQ(ldif_.Entries().size(), 2u);
        EXPECT_EQ(ldif_.Entries()[1].name, "xtext");
        EXPECT_EQ(ldif_.Entries()[1].value, c.value);
        EXPECT_EQ(ldif_.Entries()[1].kind, c.kind);
    }
}

TEST_F(LdifFileTest, BinaryPictureValue) {
    std::string picture;
    // 7 is odd, so the first 256 of these bytes already take all byte values, zero among them.
    for (int i = 0; i < 300; ++i)
        picture.push_back(char(i * 7));
    CBase64Coder coder;
    // 300 bytes become 400 characters, more than one line of 64, so the coder starts with a fold
    // and nothing but the blank follows the "::" on the attribute's own line.
    OpenWith(std::string("dn: cn=A\r\njpegphoto;binary:: ") + coder.Encode(picture.data(), 300, 64) + "\r\n");
    EXPECT_EQ(ldif_.ReadRecord(), 0);
    ASSERT_GE(ldif_.FindEntry("jpegphoto", false), 0);
    EXPECT_EQ(ldif_.GetValue(), picture);
    // The kind tells how the value was written: Base64 comes back as LdifText, even for a picture.
    EXPECT_EQ(ldif_.CurrentEntry().kind, LdifText);
}

TEST_F(LdifFileTest, WritingARecord) {
    Create();
    EXPECT_EQ(ldif_.WriteVersionLine(), 0);
    // Added with true, the last name is joined to cn, giving "Ann Lee", and still has its own sn
    // line. The dn line is made from cn and o and is not among the entries.
    const std::vector<LdifAttribute> entries = {
        {"cn", "Ann", LdifText},   {"sn", "Lee", LdifText},         {"o", "Acme", LdifText},
        {"xtext", "AB", LdifText}, {"date", "20240115", LdifPlain},
    };
    for (const LdifAttribute& a : entries) {
        ldif_.SetEntry(a.name, a.value, a.kind);
        ldif_.AddCurrentEntry(true);
    }
    EXPECT_EQ(ldif_.WriteEntries(), 0);
    EXPECT_EQ(Written(),
              "version: 1\r\n"
              "dn: cn=Ann Lee, o=Acme\r\n"
              "cn: Ann Lee\r\n"
              "sn: Lee\r\n"
              "o: Acme\r\n"
              "xtext: AB\r\n"
              "date: 20240115\r\n"
              "\r\n");

    Create();
    ldif_.ClearEntries();
    ldif_.SetEntry("o", "Acme", LdifText);
    ldif_.AddCurrentEntry(false);
    // A line end inside a value cannot stand in a plain line, so this value goes out as Base64
    // after "::".
    ldif_.SetEntry("xtext", "line 1\r\nline 2", LdifText);
    ldif_.AddCurrentEntry(false);
    // A binary value gets ";binary" after its name and is Base64 even when its bytes, as here, are
    // plain letters.
    ldif_.SetEntry("jpegphoto", "JPEG", LdifBinary);
    ldif_.AddCurrentEntry(false);
    EXPECT_EQ(ldif_.WriteEntries(), 0);
    EXPECT_EQ(Written(),
              "dn: , o=Acme\r\n"
              "o: Acme\r\n"
              "xtext:: " +
                  Base64Of("line 1\r\nline 2") +
                  "\r\n"
                  "jpegphoto;binary:: SlBFRw==\r\n"
                  "\r\n");
}

TEST_F(LdifFileTest, EveryValueRoundTrips) {
    // Values beginning with "<", ":" or a blank, or ending with a blank,
    // were written plainly and came back changed.
    const std::string values[] = {
        "<b>",
        ":colon",
        " leading",
        "trailing ",
        "  ",
        "a\r\nb",
        "back\\slash",
        "M\xFCller",
        "tab\there",
        std::string(200, 'x'),
        std::string("nul\0byte", 8),
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // Both kinds must bring the value back, so the choice between a plain and a Base64 line
        // has to depend on the value and not just on the kind.
        for (int32_t kind : {LdifPlain, LdifText}) {
            const Entries read = RoundTrip({{"xtext", value, kind}});
            // Two entries, because the writer puts a dn line before the one entry given.
            ASSERT_EQ(read.size(), 2u);
            EXPECT_EQ(read[1], Entry("xtext", value));
        }
    }
}

TEST_F(LdifFileTest, TextIsUtf8InTheFile) {
    Create();
    // In Windows-1252, \xFC is u with two dots, written as C3 BC in UTF-8, and \x80 is the euro
    // sign, written as E2 82 AC. The dn line repeats the name and so needs Base64 as well.
    ldif_.SetEntry("cn", "M\xFCller \x80", LdifText);
    ldif_.AddCurrentEntry(false);
    EXPECT_EQ(ldif_.WriteEntries(), 0);
    EXPECT_EQ(Written(), "dn:: " + Base64Of("cn=M\xC3\xBCller \xE2\x82\xAC") +
                             "\r\ncn:: " + Base64Of("M\xC3\xBCller \xE2\x82\xAC") + "\r\n\r\n");

    // Read: UTF-8 when valid, otherwise the Windows code page; characters the
    // code page lacks become "?". Pictures keep their bytes.
    OpenWith("dn: cn=x\r\nsn:: " + Base64Of("M\xC3\xBCller") +
             "\r\ncn: Andr\xC3\xA9\r\no: Caf\xE9\r\n"
             "l:: " +
             Base64Of("\xC5\x81\xC3\xB3"
                      "d\xC5\xBA") +
             "\r\njpegPhoto:: " + Base64Of("\xC3\xA9") + "\r\n");
    EXPECT_EQ(ldif_.ReadRecord(), 0);
    EXPECT_EQ(Value("sn"), "M\xFCller");
    EXPECT_EQ(Value("cn"), "Andr\xE9");
    // A lone E9 before the line end is not valid UTF-8, so the byte is taken as it stands.
    EXPECT_EQ(Value("o"), "Caf\xE9");
    // Letters Windows-1252 lacks come as their closest letter.
    EXPECT_EQ(Value("location"),
              "L\xF3"
              "dz");
    // These two bytes would be valid UTF-8 for one letter, but a picture must not be converted.
    EXPECT_EQ(Value("jpegphoto"), "\xC3\xA9");
}

// Address books that write UTF-16, with or without a mark, and files far
// longer than one reading of them: every record is read in turn, and a file
// without a version line is LDIF from its first record.
TEST_F(LdifFileTest, LongFilesInUtf16ReadRecordAfterRecord) {
    // Each record has about 350 characters, or 700 bytes in UTF-16, so the whole file is over
    // 600,000 bytes and records fall across the borders of the reader's blocks.
    std::u16string people;
    for (int i = 0; i < 900; ++i) {
        std::u16string n;
        for (const char digit : std::to_string(i))
            n.push_back(char16_t(digit));
        people += u"dn: cn=Zo\u00EB " + n + u"\r\ncn: Zo\u00EB " + n + u"\r\nxtext: " +
                  std::u16string(300, u'\u0141') + u"\r\n  folded\r\n\r\n";
    }
    for (const bool versioned : {true, false}) {
        for (const bool mark : {true, false}) {
            SCOPED_TRACE(std::string(versioned ? "with" : "without") + " a version line, " +
                         (mark ? "with" : "without") + " a mark");
            OpenWith(zendrel::test::Utf16Bytes((versioned ? u"version: 1\r\n" : u"") + people, true, mark));
            EXPECT_TRUE(ldif_.SeekVersion());
            // SeekVersion also succeeds without a version line, because it finds the first dn; the
            // version is then 0.
            EXPECT_EQ(ldif_.Version(), versioned ? 1 : 0);
            const std::vector<Entries> records = ReadAll();
            // 900 records stay below the 1000 reads that ReadAll allows.
            ASSERT_EQ(records.size(), 900u);
            // The first and last records stand for the rest: a lost or doubled piece between them
            // would change the count or shift the numbers.
            for (const size_t i : {size_t(0), size_t(899)}) {
                ASSERT_EQ(records[i].size(), 3u);
                EXPECT_EQ(records[i][1], Entry("cn", "Zo\xEB " + std::to_string(i)));
                // The fold before "folded" has two blanks; one belongs to the fold and the other
                // stays in the value. The letter U+0141, which Windows-1252 lacks, comes as "L".
                EXPECT_EQ(records[i][2], Entry("xtext", std::string(300, 'L') + " folded"));
            }
        }
    }
}

TEST_F(LdifFileTest, FieldMapAndNameParts) {
    // The second argument gives the direction: 1 turns an attribute into a field name, 0 a field
    // name into an attribute. An unknown name comes back unchanged and leaves kind alone, which
    // the -5 shows. Names are matched by case, so "postalcode" is not found.
    int32_t kind = -5;
    EXPECT_EQ(BuildLdifFieldMap("postalCode", 1, &kind), "ZipCode");
    EXPECT_EQ(kind, LdifText);
    kind = -5;
    EXPECT_EQ(BuildLdifFieldMap("telephone", 1, &kind), "telephone");
    EXPECT_EQ(kind, -5);
    EXPECT_EQ(BuildLdifFieldMap("Image", 0, &kind), "jpegphoto");
    EXPECT_EQ(kind, LdifBinary);
    EXPECT_EQ(BuildLdifFieldMap("Categories", 0, nullptr), "xcategories");
    EXPECT_EQ(BuildLdifFieldMap("postalcode", 1, nullptr), "postalcode");

    // Part 0 is the attribute and the parts after it are what follows each ";".
    ldif_.SetEntry("xcategories;Selected;Friends", "1", LdifPlain);
    EXPECT_EQ(ldif_.GetNamePart(0), "xcategories");
    EXPECT_EQ(ldif_.GetNamePart(1), "Selected");
    EXPECT_EQ(ldif_.GetNamePart(2), "Friends");
    // A part the name does not have is empty (it once repeated the last).
    EXPECT_EQ(ldif_.GetNamePart(3), "");
    ldif_.SetEntry("xcategories;Selected;;Work;", "1", LdifPlain);
    // An empty part keeps its place, so "Work" is still part 3. Category names depend on this,
    // since their place says which category they name.
    EXPECT_EQ(ldif_.GetNamePart(2), "");
    EXPECT_EQ(ldif_.GetNamePart(3), "Work");
    EXPECT_EQ(ldif_.GetNamePart(4), "");
    ldif_.SetEntry("xtext", "1", LdifPlain);
    // A name without ";" has no parts at all, so even part 0 is empty.
    EXPECT_EQ(ldif_.GetNamePart(0), "");
    EXPECT_EQ(ldif_.GetNamePart(1), "");

    ldif_.AppendToValue("Birthday");
    EXPECT_EQ(ldif_.CurrentEntry().name, "xtext;Birthday");
    // A name that would end or split the attribute name travels escaped.
    ldif_.AppendToValue("Tel: 50%;work");
    // The ":" becomes %3A, "%" becomes %25 and ";" becomes %3B, while blanks stay. GetNamePart
    // turns them back.
    EXPECT_EQ(ldif_.CurrentEntry().name, "xtext;Birthday;Tel%3A 50%25%3Bwork");
    EXPECT_EQ(ldif_.GetNamePart(2), "Tel: 50%;work");
    ldif_.SetEntry("xcategories;100% sure;%4", "1", LdifPlain);
    // A "%" without two hexadecimal digits after it is kept, so names written without escapes
    // still read correctly.
    EXPECT_EQ(ldif_.GetNamePart(1), "100% sure");
    EXPECT_EQ(ldif_.GetNamePart(2), "%4");
    // With no attribute name to extend, appending does nothing.
    ldif_.SetEntry("", "v", LdifPlain);
    ldif_.AppendToValue("x");
    EXPECT_EQ(ldif_.CurrentEntry().name, "");
}

TEST_F(LdifFileTest, FindingAndUpdatingEntries) {
    ldif_.SetEntry("xuserfield1;Birthday", "May 1", LdifText);
    ldif_.AddCurrentEntry(false);
    ldif_.SetEntry("mail", "a@example.com", LdifText);
    ldif_.AddCurrentEntry(true);
    ldif_.SetEntry("mail", "b@example.com", LdifText);
    // Adding with true finds the earlier mail entry and joins the values with a blank, so the list
    // still has two entries.
    ldif_.AddCurrentEntry(true);
    // Without an exact match, the part before the ";" is enough and case does not count; with one,
    // the whole name has to agree.
    EXPECT_EQ(ldif_.FindEntry("xuserfield1", false), 0);
    EXPECT_EQ(ldif_.GetValue(), "May 1");
    EXPECT_EQ(ldif_.FindEntry("xuserfield1", true), -1);
    EXPECT_EQ(ldif_.FindEntry("xuserfield1;Birthday", true), 0);
    EXPECT_EQ(ldif_.FindEntry("XUSERFIELD1", false), 0);
    // The entry set as "mail" is found as "email", the name the program uses for this attribute.
    EXPECT_EQ(ldif_.FindEntry("email", false), 1);
    EXPECT_EQ(ldif_.GetValue(), "a@example.com b@example.com");
    EXPECT_EQ(ldif_.FindEntry("sn", false), -1);
    ldif_.SetEntry("mail", "c@example.com", LdifText);
    // UpdateEntry replaces the entry at the index with the current one and does not join values.
    // Index 2 is one past the end and is refused.
    EXPECT_TRUE(ldif_.UpdateEntry(1));
    EXPECT_FALSE(ldif_.UpdateEntry(2));
    EXPECT_FALSE(ldif_.UpdateEntry(-1));
    EXPECT_EQ(ldif_.Entries()[1].value, "c@example.com");
    ldif_.ClearEntries();
    EXPECT_TRUE(ldif_.Entries().empty());
}

TEST_F(LdifFileTest, AnAddressBookExport) {
    // Two records as a mail client exports its address book: no version
    // line, LF line ends, the published attribute names, folded and Base64
    // values.
    const std::string file =
        "dn: cn=Ann Lee,mail=ann@example.com\n"
        "objectclass: top\n"
        "objectclass: person\n"
        "objectclass: inetOrgPerson\n"
        "givenName: Ann\n"
        "sn: Lee\n"
        "cn: Ann Lee\n"
        "mail: ann@example.com\n"
        "telephoneNumber: 555-1000\n"
        "homePhone: 555-2000\n"
        "facsimileTelephoneNumber: 555-3000\n"
        "mobile: 555-4000\n"
        "street: 12 Main St\n"
        "l: Springfield\n"
        "st: IL\n"
        "postalCode: 62701\n"
        "c: USA\n"
        "title: Engineer\n"
        "o: Acme\n"
        "mozillaWorkUrl: http://acme.example.com/a/very/long/address/that/the/w\n"
        " riter/folded\n"
        "description:: " +
        Base64Of("Met at the fair\r\nLikes tea") +
        "\n"
        "\n"
        "dn: cn=Bo M\xC3\xBCller\n"
        "sn:: " +
        Base64Of("M\xC3\xBCller") +
        "\n"
        "cn:: " +
        Base64Of("Bo M\xC3\xBCller") +
        "\n"
        "mozillaHomeUrl: http://bo.example.org\n"
        "labeledURI: http://second.example.org\n";
    OpenWith(file);
    EXPECT_TRUE(ldif_.SeekVersion());
    // No version line was found, but the first dn was enough for SeekVersion.
    EXPECT_EQ(ldif_.Version(), 0);
    ASSERT_EQ(ldif_.ReadRecord(), 0);
    // The left side has the program's attribute names, not the file's: telephoneNumber is found as
    // workPhone, l as location and description as xtext. The folded web address comes back in one
    // piece.
    const std::pair<const char*, const char*> first[] = {
        {"cn", "Ann"},  // givenName: the first name alone
        {"sn", "Lee"},
        {"email", "ann@example.com"},
        {"homePhone", "555-2000"},
        {"workPhone", "555-1000"},
        {"mobilePhone", "555-4000"},
        {"faxNumber", "555-3000"},
        {"streetAddress", "12 Main St"},
        {"location", "Springfield"},
        {"st", "IL"},
        {"postalCode", "62701"},
        {"c", "USA"},
        {"title", "Engineer"},
        {"o", "Acme"},
        {"url", "http://acme.example.com/a/very/long/address/that/the/writer/folded"},
        {"xtext", "Met at the fair\r\nLikes tea"},
    };
    for (const auto& [attribute, value] : first)
        EXPECT_EQ(Value(attribute), value) << attribute;
    ASSERT_EQ(ldif_.ReadRecord(), 0);
    EXPECT_EQ(Value("sn"), "M\xFCller");
    // This record has no givenName, so cn keeps the full name.
    EXPECT_EQ(Value("cn"), "Bo M\xFCller");
    // The record has two web addresses, and the one from labeledURI is the one kept.
    EXPECT_EQ(Value("url"), "http://second.example.org");
    EXPECT_TRUE(ldif_.AtEnd());
}

// A version line, or without one a first record (as address books write
// their files), makes the file LDIF; text that holds no record does not.
TEST_F(LdifFileTest, TheVersionLineOrAFirstRecordMakesAFileLdif) {
    struct Case {
        const char* file;
        bool ldif;
        int32_t version;
        std::vector<std::string> names;  // the cn of each record read after
    };
    // In the third case the version line comes after a record, so it does not count and the
    // version stays 0. "DN:" in capitals starts a record like "dn:". The last two files hold no
    // record, and "version: 2" alone does not make a file LDIF.
    const Case cases[] = {
        {"version: 1\r\ndn: cn=A\r\ncn: A\r\n", true, 1, {"A"}},
        {"# exported\n\ndn: cn=A\ncn: A\n\nDN: cn=B\ncn: B\n", true, 0, {"A", "B"}},
        {"dn: cn=A\ncn: A\n\nversion: 1\n\ndn: cn=B\ncn: B\n", true, 0, {"A", "B"}},
        {"First,Last\r\nAnn,Lee\r\n", false, 0, {""}},
        {"version: 2\r\n", false, 0, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OpenWith(c.file);
        EXPECT_EQ(ldif_.SeekVersion(), c.ldif);
        EXPECT_EQ(ldif_.Version(), c.version);
        std::vector<std::string> names;
        // A file without records still gives one read with no entries, which adds the empty name
        // expected above.
        for (const Entries& record : ReadAll()) {
            const auto cn =
                std::find_if(record.begin(), record.end(), [](const Entry& e) { return e.first == "cn"; });
            names.push_back(cn == record.end() ? "" : cn->second);
        }
        EXPECT_EQ(names, c.names);
    }
}

// Change records (RFC 2849's changetype) are told from entries that give
// a person, whose changetype, when given, is add.
TEST_F(LdifFileTest, ChangeRecordsAreToldFromEntries) {
    OpenWith(
        "version: 1\n"
        "dn: cn=Ann Lee\nchangetype: add\ncn: Ann Lee\nsn: Lee\n\n"
        "dn: cn=Bo Roe\ncontrol: 1.2.840.113556.1.4.805 true\nchangetype: modify\nreplace: mail\n"
        "mail: bo@example.com\n-\n\n"
        "dn: cn=Cy Poe\nchangetype: delete\n\n"
        "dn: cn=Di Fox\nchangetype: modrdn\nnewrdn: cn=Di Fox-Lee\ndeleteoldrdn: 1\n\n"
        "dn: cn=Ed Kim\nchangetype: moddn\nnewrdn: cn=Ed Kim\ndeleteoldrdn: 0\nnewsuperior: o=Acme\n\n"
        "dn: cn=Flo Day\ncn: Flo Day\n\n"
        "dn: cn=Gus Orr\nChangeType:ADD\ncn: Gus Orr\n");
    EXPECT_TRUE(ldif_.SeekVersion());
    std::vector<bool> changes;
    // Seven records are expected, so ten reads are enough and a reader that does not move on still
    // stops.
    for (int guard = 0; guard < 10 && !ldif_.AtEnd(); ++guard) {
        ASSERT_EQ(ldif_.ReadRecord(), 0);
        changes.push_back(ldif_.IsChangeRecord());
    }
    // Ann's add, Flo's record without a changetype and Gus's "ADD", in capitals and with no blank
    // after the colon, count as people; modify, delete, modrdn and moddn are changes.
    EXPECT_EQ(changes, (std::vector<bool>{false, true, true, true, true, false, false}));
}

TEST_F(LdifFileTest, DamagedFilesEndQuietly) {
    // Not LDIF at all: no version, and read from the start again.
    OpenWith("\x89PNG\r\n\x1A\n\0\0\0\rIHDR");
    EXPECT_FALSE(ldif_.SeekVersion());
    // The failed search goes back to the start, so there is one read left, and it finds no record.
    EXPECT_EQ(ReadAll(), std::vector<Entries>{Entries{}});

    // Cut inside a folded Base64 value: what is there is decoded.
    OpenWith("version: 1\r\ndn: cn=A\r\njpegphoto:: " + Base64Of("abcdef").substr(0, 5));
    EXPECT_TRUE(ldif_.SeekVersion());
    // Five characters of "YWJjZGVm" are left. The first four decode to "abc"; the fifth carries
    // six bits, too few for a byte, and is dropped.
    EXPECT_EQ(ReadAll(), (std::vector<Entries>{{{"dn", "cn=A"}, {"jpegphoto", "abc"}}}));

    // Random damage to a good file never reads outside it or loops.
    std::string good = "version: 1\r\n";
    for (int i = 0; i < 5; ++i)
        good += "dn: cn=P" + std::to_string(i) + "\r\ncn:: " + Base64Of("Person\r\n" + std::to_string(i)) +
                "\r\nxtext: folded\r\n  line\r\n\r\n";
    // The fixed seed gives the same damaged files on each run, so a failure can be repeated.
    std::mt19937 random(15);
    for (int round = 0; round < 300; ++round) {
        // First the file is cut anywhere, from nothing to its full length, and then up to seven
        // bytes are overwritten.
        std::string bytes = good.substr(0, random() % (good.size() + 1));
        for (int k = int(random() % 8); k > 0 && !bytes.empty(); --k)
            bytes[random() % bytes.size()] = char(random() % 256);
        OpenWith(bytes);
        ldif_.SeekVersion();
        // Five records were written, and a sixth read may come back empty. A reader that loops
        // would be stopped by ReadAll's guard with 1000 records and fail here.
        EXPECT_LE(ReadAll().size(), 6u);
    }
}

// A file that cannot be read past part of its second record: the first
// record reads whole and the second gives the read error. A file that
// cannot be read before its first record is read from its start, as one
// without a version line.
TEST_F(LdifFileTest, AReadErrorCutsTheRecordItComesIn) {
    const std::string bytes =
        "# people\r\ndn: cn=A\r\ncn: A\r\nsn: Lee\r\n\r\ndn: cn=B\r\ncn: B\r\nsn: Roe\r\n";
    OpenWith(bytes);
    {
        // Reading fails from byte 4, inside the "# people" line, so neither a version nor a dn can
        // be seen. The braces end this fault before the next one is set up.
        zendrel::test::FailingRead damaged(4, {"/people.ldif"});
        EXPECT_FALSE(ldif_.SeekVersion());
        EXPECT_EQ(ldif_.ReadError(), host::err::GenFailure);
    }
    OpenWith(bytes);
    // The second fault lies in the value of the last sn line, beyond the whole first record.
    zendrel::test::FailingRead damaged(int64_t(bytes.find("Roe")), {"/people.ldif"});
    EXPECT_TRUE(ldif_.SeekVersion());
    EXPECT_FALSE(ldif_.AtEnd());
    EXPECT_EQ(ldif_.ReadRecord(), 0);
    EXPECT_EQ(NamesAndValues(ldif_), (Entries{{"dn", "cn=A"}, {"cn", "A"}, {"sn", "Lee"}}));
    EXPECT_EQ(ldif_.ReadRecord(), host::err::GenFailure);
    // After the error the reader counts as finished, so a loop that runs until AtEnd stops.
    EXPECT_TRUE(ldif_.AtEnd());
}

TEST_F(LdifFileTest, AFailedWriteIsReported) {
    Create();
    // Ten bytes cannot hold the 100 characters of the value, so the write has to fail, and
    // WriteEntries must return the error.
    dbtest::FileSizeLimit limit(10);
    ldif_.SetEntry("xtext", std::string(100, 'x'), LdifText);
    ldif_.AddCurrentEntry(false);
    EXPECT_NE(ldif_.WriteEntries(), 0);
}

TEST_F(LdifFileTest, WithoutAFile) {
    // With no file attached AtEnd is already true, so a reading loop does not start, and a direct
    // ReadRecord gives 1 instead of the 0 it returns at the end of a file.
    EXPECT_TRUE(ldif_.AtEnd());
    EXPECT_EQ(ldif_.ReadRecord(), 1);
    EXPECT_FALSE(ldif_.SeekVersion());
}

}  // namespace
