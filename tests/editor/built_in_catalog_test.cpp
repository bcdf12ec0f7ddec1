/*
 * Checks that the label catalogue embedded as a resource matches the text it comes from and holds
 * the expected records. The fixture copies the resource to a temporary file and loads it through
 * CLabelTypeList, so the tests can look at both the raw bytes and the parsed items. One test
 * rebuilds the binary from the text form and compares the two, another walks the byte layout and
 * the rules common to the records, and the last pins chosen rows by value. A change to the
 * catalogue text therefore needs a new embedded file, and often new counts here.
 */
#include "editor/label_type_list.h"

#include "host/resources.h"
#include "host/ui_sink.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::ReadFile;

PathRecord Rec(const QString& path) {
    PathRecord r;
    // A failed conversion is reported with EXPECT because the fatal ASSERT macros can't be used in
    // a function that returns a value. The test then goes on with the record as it stands.
    EXPECT_EQ(PathFromString(QFile::encodeName(path).constData(), &r), 0);
    return r;
}

// The catalogue's text form in the source tree, beside the test data.
QString CatalogueText() {
    // The path climbs two levels from the test data folder, and cleanPath folds the dots by text
    // alone. With /src/tests/data in the variable the result is /src/resources/label-types.tsv.
    return QDir::cleanPath(QFile::decodeName(qgetenv("ZENDREL_TEST_DATA")) +
                           "/../../resources/label-types.tsv");
}

class BuiltInCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QByteArray bytes = host::LoadCustomResource(kBuiltInListType, kBuiltInListId);
        // The length is passed explicitly because the data holds zero bytes, which would end a
        // plain C string early.
        embedded.assign(bytes.constData(), size_t(bytes.size()));
        path = MakeTempFolder() + "/BVLabels.dat";
        zendrel::test::WriteFile(path, embedded);
        // Opening and loading are separate steps, in this order. A fatal failure in either keeps
        // the test body from running on a list that isn't filled.
        ASSERT_EQ(list.OpenFile(Rec(path)), 0);
        ASSERT_EQ(list.LoadFile(), 0);
    }
    // Gathers every item whose number matches exactly, since an item number may occur in more than
    // one category. The pointers are those ItemAt gives, not copies, so don't change the list
    // while using them.
    std::vector<const CLabelType*> WithItem(const char* item) const {
        std::vector<const CLabelType*> out;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            if (std::strcmp(list.ItemAt(i)->itemNumber, item) == 0)
                out.push_back(list.ItemAt(i));
        }
        return out;
    }

    host::RecordingUiSink ui;
    std::string embedded;
    QString path;
    CLabelTypeList list;
};

TEST_F(BuiltInCatalogTest, EmbeddedListIsAFreshConversionOfTheText) {
    ASSERT_TRUE(QFile::exists(CatalogueText())) << CatalogueText().toStdString();
    const QString fresh = MakeTempFolder() + "/fresh.dat";
    {
        // The converted list lives in its own scope, so it is saved and destroyed before the file
        // is read back for the comparison.
        CLabelTypeList converted;
        ASSERT_EQ(converted.CreateFile(Rec(fresh)), 0);
        ASSERT_EQ(converted.ImportText(Rec(CatalogueText())), 0);
        // The embedded list has 400VF marked as recent, so the same mark is set here by hand
        // before saving. Without it the two files would differ. ItemAt gives a const item, hence
        // the copy that is changed and put back with Replace.
        const int32_t recent = converted.FindByItemNumber("400VF");
        ASSERT_GE(recent, 0);
        CLabelType marked(*converted.ItemAt(recent));
        marked.recent = 1;
        converted.Replace(recent, marked);
        ASSERT_EQ(converted.SaveFile(), 0);
    }
    // The size is a 12-byte header plus 839 records of 317 bytes: 12 + 265963 = 265975. Adding or
    // removing a catalogue row moves it by 317.
    EXPECT_EQ(embedded.size(), 265975u);
    EXPECT_TRUE(ReadFile(fresh) == embedded);
}

TEST_F(BuiltInCatalogTest, HeaderAndRecords) {
    ASSERT_EQ(embedded.size(), 265975u);
    EXPECT_EQ(embedded.substr(0, 4), "tdVB");
    // Two little-endian 32-bit numbers follow the tag: 10, then the record count 0x347, which is
    // 839. The explicit length 8 keeps the zero bytes in the expected string.
    EXPECT_EQ(embedded.substr(4, 8), std::string("\x0a\0\0\0\x47\x03\0\0", 8));
    EXPECT_EQ(list.GetCount(), 839);
    // Each record opens with its length, 0x139 or 313, not counting those four bytes, so the step
    // is 317. The last record starts at 265658 and ends exactly at the end of the file.
    for (size_t offset = 12; offset < embedded.size(); offset += 317)
        ASSERT_EQ(embedded.substr(offset, 4), std::string("\x39\x01\0\0", 4)) << offset;

    std::set<std::string> categories;
    std::set<std::string> types;
    std::vector<std::string> recent;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        const CLabelType& t = *list.ItemAt(i);
        EXPECT_EQ(t.unit, UnitInches) << i;
        EXPECT_TRUE(t.MeasuresFit()) << i;
        // A pitch is the distance from one label's edge to the same edge of the next, so it must
        // equal size plus gap. A label 2.625 wide with a gap of 0.125 has a pitch of 2.75.
        EXPECT_NEAR(t.horizontalPitch, t.width + t.horizontalGap, 1e-9) << i;
        EXPECT_NEAR(t.verticalPitch, t.height + t.verticalGap, 1e-9) << i;
        categories.insert(t.category);
        types.insert(t.type);
        if (t.recent)
            recent.emplace_back(t.itemNumber);
    }
    EXPECT_EQ(categories.size(), 70u);
    EXPECT_EQ(types, (std::set<std::string>{"Label", "Index", "Card", "Paper", "Specialty", "Transparency",
                                            "Transfer"}));
    // The marks are kept in a vector, not a set, so a second marked record would fail here even if
    // it had the same item number.
    EXPECT_EQ(recent, std::vector<std::string>{"400VF"});
    EXPECT_STREQ(list.ItemAt(list.FindByItemNumber("400VF"))->name, "Video Face");
    EXPECT_STREQ(list.ItemAt(0)->itemNumber, "J40063");
}

TEST_F(BuiltInCatalogTest, TellingRows) {
    struct Row {
        const char* item;
        const char* category;
        double width, height, top, left, verticalGap, horizontalGap;
        int32_t across, down;
        double radius;
    };
    // The rows differ in layout: one column with a vertical gap, two columns with rounded corners,
    // and three columns. For 5159 the widths add up to a sheet of 8.5 inches: 2 × 0.156 + 2 × 4.0
    // + 0.188.
    const Row rows[] = {
        {"J40063", "A5 Inkjet Label Sheets", 3.902, 1.5, 0.923, 2.183, 1.0, 0, 1, 2, 0},
        {"5159", "Address Labels", 4.0, 1.5, 0.25, 0.156, 0, 0.188, 2, 7, 0.1},
        {"5160", "Address Labels", 2.625, 1.0, 0.5, 0.188, 0, 0.125, 3, 10, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        const std::vector<const CLabelType*> found = WithItem(r.item);
        ASSERT_EQ(found.size(), 1u);
        const CLabelType& t = *found[0];
        EXPECT_STREQ(t.category, r.category);
        EXPECT_STREQ(t.name, "Address");
        EXPECT_STREQ(t.type, "Label");
        EXPECT_DOUBLE_EQ(t.width, r.width);
        EXPECT_DOUBLE_EQ(t.height, r.height);
        EXPECT_DOUBLE_EQ(t.topMargin, r.top);
        EXPECT_DOUBLE_EQ(t.leftMargin, r.left);
        // Gaps get an absolute tolerance. Against an expected 0, EXPECT_DOUBLE_EQ would reject
        // even a tiny rounding residue such as 1e-17.
        EXPECT_NEAR(t.verticalGap, r.verticalGap, 1e-12);
        EXPECT_NEAR(t.horizontalGap, r.horizontalGap, 1e-12);
        EXPECT_EQ(t.across, r.across);
        EXPECT_EQ(t.down, r.down);
        EXPECT_DOUBLE_EQ(t.cornerRadius, r.radius);
        EXPECT_EQ(t.recent, 0);
    }
    const std::vector<const CLabelType*> twice = WithItem("8160");
    ASSERT_EQ(twice.size(), 2u);
    // Comparing as sets leaves the order of the two records open but still demands two different
    // categories.
    EXPECT_EQ((std::set<std::string>{twice[0]->category, twice[1]->category}),
              (std::set<std::string>{"Address Labels", "White Inkjet Labels"}));

    // Only one display name holds "5160".
    char display[256];
    int matches = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        FormatLabelTypeName(*list.ItemAt(i), display, sizeof display);
        // strstr finds the digits anywhere in the formatted name, so a longer number containing
        // 5160 would be counted too.
        matches += std::strstr(display, "5160") != nullptr;
    }
    EXPECT_EQ(matches, 1);
}

}  // namespace
