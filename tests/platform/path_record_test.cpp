/*
 * Checks the splitting of a path into fixed-size drive, folder, name and extension fields, the
 * joining of those fields, and the mapping of stored Windows paths onto real files. Text goes in
 * through PathFromString or PathOfText and comes back through PathToString or TextOfPath; a part
 * or a whole that is too long gives 206 and empty text instead of a cut path. The mapping tests
 * need real files, so their fixture writes a small tree with mixed-case names before each test.
 */
#include "platform/path_record.h"

#include "support/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::WriteFile;

TEST(PathRecordTest, SplitsAtLastSlashAndLastDot) {
    struct Case {
        const char* text;
        const char* folder;
        const char* name;
        const char* extension;
    };
    // The folder keeps its final slash and the extension its dot, so joining the fields restores
    // the text exactly. A dot inside the folder does not count, and a name that starts with its
    // only dot is all extension. Backslashes and a drive letter are ordinary characters here and
    // stay in the name.
    const Case cases[] = {
        {"/home/u/Labels/Sheet.lbl", "/home/u/Labels/", "Sheet", ".lbl"},
        {"Sheet.lbl", "", "Sheet", ".lbl"},
        {"/a.b/c", "/a.b/", "c", ""},
        {"/x/a.tar.gz", "/x/", "a.tar", ".gz"},
        {"/x/.profile", "/x/", "", ".profile"},
        {"/x/file.", "/x/", "file", "."},
        {"/", "/", "", ""},
        {"", "", "", ""},
        {"C:\\Labels\\Sheet.lbl", "", "C:\\Labels\\Sheet", ".lbl"},
    };
    for (const Case& c : cases) {
        PathRecord r;
        // A nonzero start shows that the split resets this value.
        r.value1 = 7;
        EXPECT_EQ(PathFromString(c.text, &r), 0) << c.text;
        EXPECT_STREQ(r.drive, "") << c.text;
        EXPECT_STREQ(r.folder, c.folder) << c.text;
        EXPECT_STREQ(r.name, c.name) << c.text;
        EXPECT_STREQ(r.extension, c.extension) << c.text;
        EXPECT_EQ(r.value1, 0);
        char back[256];
        EXPECT_EQ(PathToString(r, back), 0);
        EXPECT_STREQ(back, c.text);
    }
}

TEST(PathRecordTest, PartTooLongForItsFieldIsAnError) {
    const std::string longFolder = "/" + std::string(255, 'f') + "/x.lbl";  // folder of 257
    const std::string longName = "/" + std::string(256, 'n') + ".lbl";
    const std::string longExtension = "/x." + std::string(252, 'e');  // 253 with the dot
    for (const std::string& text : {longFolder, longName, longExtension}) {
        // One part that does not fit empties the others too: the folder "/" of the long name would
        // fit, yet is expected empty.
        PathRecord r;
        EXPECT_EQ(PathFromString(text.c_str(), &r), 206) << text.size();
        EXPECT_STREQ(r.folder, "");
        EXPECT_STREQ(r.name, "");
        EXPECT_STREQ(r.extension, "");
    }
    // 251 letters and the dot make 252, the longest extension accepted; 253 was refused above.
    PathRecord fits;
    EXPECT_EQ(PathFromString(("/x." + std::string(251, 'e')).c_str(), &fits), 0);
    EXPECT_EQ(std::string(fits.extension).size(), 252u);
}

TEST(PathRecordTest, JoinedPathLongerThan255IsAnError) {
    PathRecord r;
    std::string folder = "/" + std::string(198, 'f') + "/";
    std::strcpy(r.folder, folder.c_str());
    std::strcpy(r.name, std::string(51, 'n').c_str());
    std::strcpy(r.extension, ".lbl");  // 200 + 51 + 4 = 255
    char text[256];
    EXPECT_EQ(PathToString(r, text), 0);
    EXPECT_EQ(std::string(text).size(), 255u);
    // One more letter makes 256, which no longer fits with a terminator in 256 bytes.
    std::strcpy(r.extension, ".lbls");
    // Filling the buffer shows that the failing call itself writes the empty string.
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(PathToString(r, text), 206);
    EXPECT_STREQ(text, "");
}

TEST(PathRecordTest, QtNamesBecomeFileSystemBytesAndBack) {
    const QString name = QString::fromUtf8("/tmp/Stra\u00dfe \u00e9t\u00e9/Adressen.v1.dbl");
    int32_t code = -1;
    const PathRecord path = PathOfText(name, &code);
    EXPECT_EQ(code, 0);
    // The literal is split because the e after \x9f is a hex digit and would be read as part of
    // the escape.
    EXPECT_STREQ(path.folder,
                 "/tmp/Stra\xc3\x9f"
                 "e \xc3\xa9t\xc3\xa9/");
    EXPECT_STREQ(path.name, "Adressen.v1");
    EXPECT_STREQ(path.extension, ".dbl");
    EXPECT_EQ(TextOfPath(path), name);

    // A name too long for its field gives an empty record and the error.
    const PathRecord tooLong = PathOfText(QStringLiteral("/x/") + QString(256, QLatin1Char('n')), &code);
    EXPECT_EQ(code, 206);
    EXPECT_TRUE(PathEqual(tooLong, PathRecord{}));
    // Fields that join to more than 255 bytes give no text.
    PathRecord joined;
    // The folder is 252 bytes and the name 4, so the total of 256 is one over the limit, although
    // each field fits by itself.
    std::strcpy(joined.folder, ("/" + std::string(250, 'f') + "/").c_str());
    std::strcpy(joined.name, "name");
    EXPECT_EQ(TextOfPath(joined), QString());
}

TEST(PathRecordTest, PathEqualCountsCase) {
    PathRecord a;
    PathRecord b;
    PathRecord c;
    PathFromString("/x/Sheet.lbl", &a);
    PathFromString("/x/Sheet.lbl", &b);
    PathFromString("/x/sheet.lbl", &c);
    // The numeric value differs, yet the records still compare equal; only a change in the path
    // text counts.
    b.value1 = 3;
    EXPECT_TRUE(PathEqual(a, b));
    EXPECT_FALSE(PathEqual(a, c));
}

class StoredPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root is kept as file-system bytes, since the mapping works on byte strings and not
        // on QString.
        root = QFile::encodeName(MakeTempFolder()).toStdString();
        WriteFile(QFile::decodeName((root + "/Labels/Pics/Logo.BMP").c_str()), "x");
        WriteFile(QFile::decodeName((root + "/Caf\xC3\xA9.lbl").c_str()), "x");
        WriteFile(QFile::decodeName((root + "/back\\slash.lbl").c_str()), "x");
    }
    // Turns /tmp/x into C:\tmp\x, the form a path stored on Windows would have.
    std::string Windows(std::string path) const {
        for (char& c : path) {
            if (c == '/')
                c = '\\';
        }
        return "C:" + path;
    }
    std::string root;
};

TEST_F(StoredPathTest, MapsWindowsPaths) {
    struct Case {
        std::string stored;
        std::string expected;
    };
    // In Windows-1252, E9 is é and C9 is É. Both must be decoded before they can match the name on
    // disk, which holds the UTF-8 bytes C3 A9.
    const Case cases[] = {
        // Drive dropped, backslashes turned, case matched component by component.
        {Windows(root + "/labels/PICS/logo.bmp"), root + "/Labels/Pics/Logo.BMP"},
        {Windows(root + "/Labels/Pics/Logo.BMP"), root + "/Labels/Pics/Logo.BMP"},
        // Windows-1252 bytes are read as such.
        {root + "/Caf\xE9.lbl", root + "/Caf\xC3\xA9.lbl"},
        {root + "/caf\xC9.LBL", root + "/Caf\xC3\xA9.lbl"},
        // A path that exists as it stands is left alone.
        {root + "/back\\slash.lbl", root + "/back\\slash.lbl"},
        // A missing file still gets the mapped form; folders found keep their case.
        {Windows(root + "/labels/Gone.bmp"), root + "/Labels/Gone.bmp"},
        {"D:\\Nowhere\\X.lbl", "/Nowhere/X.lbl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapStoredPath(c.stored), c.expected) << c.stored;
}

TEST_F(StoredPathTest, MapsRecordAndKeepsItsValues) {
    PathRecord r;
    std::strcpy(r.drive, "C:");
    // The first two characters are the drive, which has its own field in the record.
    std::string folder = Windows(root + "/labels/pics/").substr(2);
    std::strcpy(r.folder, folder.c_str());
    std::strcpy(r.name, "LOGO");
    std::strcpy(r.extension, ".bmp");
    r.value1 = 5;
    r.value2 = -2;
    ASSERT_EQ(MapStoredPath(&r), 0);
    EXPECT_STREQ(r.drive, "");
    EXPECT_EQ(std::string(r.folder), root + "/Labels/Pics/");
    EXPECT_STREQ(r.name, "Logo");
    EXPECT_STREQ(r.extension, ".BMP");
    // Mapping in place keeps the numeric values, whereas PathFromString sets value1 to 0.
    EXPECT_EQ(r.value1, 5);
    EXPECT_EQ(r.value2, -2);
}

}  // namespace
