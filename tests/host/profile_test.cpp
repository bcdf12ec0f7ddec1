/*
 * Checks the settings store behind the host profile functions, both against files written by hand
 * and by writing values and reading them back. The fixture points ZENDREL_PROFILE_DIR at a fresh
 * folder, so its tests control the whole file; the plain tests share the folder the variable
 * already names. Strings, integers and binary data live in the same sections and entries, so one
 * kind can be read back as another.
 */
#include "host/profile.h"

#include "support/test_environment.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// A profile of its own, written by hand as a person or an older program
// may have written it.
class HandWrittenProfile : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept so TearDown can put it back; otherwise later tests would go on using this test's
        // temporary folder.
        saved_ = qgetenv("ZENDREL_PROFILE_DIR");
        qputenv("ZENDREL_PROFILE_DIR", zendrel::test::MakeTempFolder().toUtf8());
    }
    void TearDown() override { qputenv("ZENDREL_PROFILE_DIR", saved_); }
    // Asks OpenProfile for the path, so the file a test writes is the very one the profile
    // functions read.
    static QString File() { return host::OpenProfile()->fileName(); }

private:
    QByteArray saved_;
};

TEST_F(HandWrittenProfile, AValueIsTheRestOfItsLine) {
    // Commas, semicolons and backslashes are plain text here. Blanks around a value are dropped
    // unless a matching pair of quotes protects them, a lone quote is kept, the first of two equal
    // entries wins, and %20 in a name is read as a space. Both kinds of line ending occur in the
    // one file.
    WriteFile(File(),
              "[Settings]\r\n"
              "Company Web Address=https://www.zendrel.example/a,b;c\r\n"
              "Padded =   two words  \r\n"
              "Quoted=\"  kept  \"\r\n"
              "Single='x,y'\r\n"
              "Half=\"open\r\n"
              "Twice=first\r\n"
              "Twice=second\r\n"
              "Back=C:\\dir\\file.lbl\r\n"
              "Escaped%20Name=old form\r\n"
              "[Window size]\n"
              "max=1\n");
    const struct {
        const char* entry;
        const char* value;
    } cases[] = {
        {"Company Web Address", "https://www.zendrel.example/a,b;c"},
        {"Padded", "two words"},
        {"Quoted", "  kept  "},
        {"Single", "x,y"},
        {"Half", "\"open"},
        {"Twice", "first"},
        {"Back", "C:\\dir\\file.lbl"},
        {"Escaped Name", "old form"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::GetProfileString("Settings", c.entry, "missing"), QString::fromLatin1(c.value))
            << c.entry;
    EXPECT_EQ(host::GetProfileInt("Window size", "max", 0), 1);
}

TEST_F(HandWrittenProfile, AValueIsWrittenAsItIsReadAndOtherLinesStay) {
    WriteFile(
        File(),
        "[Settings]\nCompany Web Address=https://old.example/x,y\n[Recent File List]\nFile1=/a;b.lbl\n");
    ASSERT_TRUE(host::WriteProfileString("Settings", "Company Web Address", "https://new.example/a,b;c"));
    const std::string written = ReadFile(File());
    // The line breaks in the searched text pin down the whole line, so a value that was written
    // quoted or escaped would not match.
    EXPECT_NE(written.find("\nCompany Web Address=https://new.example/a,b;c\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("\nFile1=/a;b.lbl\n"), std::string::npos) << written;
    EXPECT_EQ(host::GetProfileString("Settings", "Company Web Address"), "https://new.example/a,b;c");
    EXPECT_EQ(host::GetProfileString("Recent File List", "File1"), "/a;b.lbl");
}

TEST(Profile, LivesInTheTestProfileFolder) {
    auto s = host::OpenProfile();
    // The file's folder is compared with the path in the variable itself, which proves that the
    // tests do not write to the user's own profile.
    EXPECT_EQ(QFileInfo(s->fileName()).absolutePath(),
              QFileInfo(qEnvironmentVariable("ZENDREL_PROFILE_DIR")).absoluteFilePath());
}

TEST(Profile, StringsRoundTrip) {
    // Texts the settings file could take for lists, escapes or numbers.
    const QString values[] = {
        "0010 0010 0500 0400",
        "a, b, c",
        "semi;colon",
        "  padded  ",
        "@ByteArray(x)",
        "back\\slash",
        "quote \"q\"",
        "line\nbreak",
        QString::fromUtf8("M\xc3\xbcller"),
        "",
    };
    int i = 0;
    for (const QString& v : values) {
        const QString entry = QStringLiteral("Value%1").arg(i++);
        ASSERT_TRUE(host::WriteProfileString("Strings Test", entry, v));
        EXPECT_EQ(host::GetProfileString("Strings Test", entry, "fallback"), v) << v.toStdString();
    }
}

TEST(Profile, MissingEntriesGiveTheFallback) {
    EXPECT_EQ(host::GetProfileString("No Section", "Rect", "10 10 500 400"), "10 10 500 400");
    EXPECT_EQ(host::GetProfileInt("No Section", "max", 7), 7);
    EXPECT_TRUE(host::GetProfileBinary("No Section", "state").isEmpty());
}

TEST(Profile, Integers) {
    ASSERT_TRUE(host::WriteProfileInt("Window size", "max", 1));
    ASSERT_TRUE(host::WriteProfileInt("Window size", "icon", -3));
    EXPECT_EQ(host::GetProfileInt("Window size", "max", 0), 1);
    EXPECT_EQ(host::GetProfileInt("Window size", "icon", 0), -3);
    // An integer is stored as plain decimal text, so it can also be read as a string.
    EXPECT_EQ(host::GetProfileString("Window size", "max"), "1");
    // Text that is not a number reads as the fallback.
    ASSERT_TRUE(host::WriteProfileString("Window size", "Rect", "0010 0010 0500 0400"));
    // The whole text must be a number: the leading 0010 is not taken as 10.
    EXPECT_EQ(host::GetProfileInt("Window size", "Rect", 99), 99);
    ASSERT_TRUE(host::WriteProfileString("Window size", "count", "42"));
    EXPECT_EQ(host::GetProfileInt("Window size", "count", 0), 42);
}

TEST(Profile, BinaryValuesKeepEveryByte) {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    // The length is given because the text starts with zero bytes, where a plain C string would
    // end. In all 260 bytes are stored.
    bytes.append("\0\0,\n", 4);
    ASSERT_TRUE(host::WriteProfileBinary("Bar State", "Bar0", bytes));
    EXPECT_EQ(host::GetProfileBinary("Bar State", "Bar0"), bytes);
}

TEST(Profile, SectionsKeepTheirEntriesApart) {
    // One section name is the beginning of the other and the entry names are equal, so a lookup by
    // prefix or by entry alone would mix them up.
    ASSERT_TRUE(host::WriteProfileString("Recent File List", "File1", "/a/one.lbl"));
    ASSERT_TRUE(host::WriteProfileString("Recent File List 2", "File1", "/b/two.lbl"));
    EXPECT_EQ(host::GetProfileString("Recent File List", "File1"), "/a/one.lbl");
    EXPECT_EQ(host::GetProfileString("Recent File List 2", "File1"), "/b/two.lbl");
}

}  // namespace
