// "BVLDBPref": made when missing or unusable, replaced whole, and the
// parts of it a new database takes over.
#include "dbengine/db_header.h"
#include "dbengine/db_header_area.h"
#include "dbforms/db_defaults_file.h"
#include "host/data_folder.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// Checks how the default database header is loaded, saved and applied to a new header, using a
// preference file in a temporary folder. ZENDREL_DATA_DIR points host::DataFolder() at that
// folder, and the header is held in process-wide state, so ForgetDefaultDBHeader() runs before and
// after each test. A load that has to make the file returns nonzero and leaves the header marked
// as not loaded. That is why the tests load twice before they change DefaultDBHeader().
class DefaultsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = qgetenv("ZENDREL_DATA_DIR");
        qputenv("ZENDREL_DATA_DIR", zendrel::test::MakeTempFolder().toUtf8());
        ForgetDefaultDBHeader();
    }
    void TearDown() override {
        qputenv("ZENDREL_DATA_DIR", saved_);
        ForgetDefaultDBHeader();
    }
    static QString File() { return host::DataFolder() + "/BVLDBPref"; }
    // A failed size check returns from this helper alone, before substr(6232) could throw on a
    // short file. The filler runs to the end of the file: 6232 + 1768 = 8000.
    static void ExpectDefaultFile() {
        const std::string bytes = ReadFile(File());
        ASSERT_EQ(bytes.size(), 8000u);
        EXPECT_EQ(bytes.substr(12, 8), "BVdbBV_2");
        EXPECT_EQ(bytes.substr(6232), std::string(1768, '\x40'));
    }
    QByteArray saved_;
};

TEST_F(DefaultsFileTest, AMissingOrUnusableFileIsMadeFromTheDefaults) {
    // The empty string stands for a missing file, 100 bytes for one that is too short, and 8000
    // zero bytes for one of the right length with unusable content.
    for (const std::string& content : {std::string(), std::string(100, 'x'), std::string(8000, '\0')}) {
        ForgetDefaultDBHeader();
        QFile::remove(File());
        if (!content.empty())
            WriteFile(File(), content);
        EXPECT_NE(LoadDefaultDBHeader(), 0) << content.size();
        EXPECT_FALSE(IsDefaultDBHeaderLoaded());
        ExpectDefaultFile();
        // The next document loads what was just written.
        EXPECT_EQ(LoadDefaultDBHeader(), 0);
        EXPECT_TRUE(IsDefaultDBHeaderLoaded());
    }
}

TEST_F(DefaultsFileTest, AFailedSaveLeavesTheOldFileWhole) {
    LoadDefaultDBHeader();
    LoadDefaultDBHeader();
    const std::string before = ReadFile(File());
    // Gives the save a changed byte to write, so that comparing with the earlier bytes tells the
    // old file from a new one.
    DefaultDBHeader().exportSeparator = 2;
    // The new file cannot be made: its name is taken by a folder.
    ASSERT_TRUE(QDir().mkpath(File() + ".new"));
    EXPECT_NE(SaveDefaultDBHeader(), 0);
    EXPECT_EQ(ReadFile(File()), before);
    ASSERT_TRUE(QDir(File() + ".new").removeRecursively());
    EXPECT_EQ(SaveDefaultDBHeader(), 0);
    EXPECT_NE(ReadFile(File()), before);
    EXPECT_FALSE(QFile::exists(File() + ".new"));
}

TEST_F(DefaultsFileTest, ANewHeaderTakesExactlyTheSettingsRangesAndNoNames) {
    LoadDefaultDBHeader();
    ASSERT_EQ(LoadDefaultDBHeader(), 0);
    // Every byte of the defaults differs from the new header's.
    auto* d = reinterpret_cast<uint8_t*>(&DefaultDBHeader());
    for (size_t i = 0; i < sizeof(DBHeader); ++i)
        d[i] = 0xA5;
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    const DBHeader before = header;
    ApplyDefaultDBHeader(&header);
    // Byte offsets, with the end left out: {60, 68} covers bytes 60 to 67. A change to the layout
    // of DBHeader or to what a new database takes over has to be matched here.
    const struct {
        size_t from;
        size_t to;
    } taken[] = {{60, 68}, {128, 360}, {584, 608}, {3056, 4848}, {6192, 6196}};
    const auto* after = reinterpret_cast<const uint8_t*>(&header);
    const auto* old = reinterpret_cast<const uint8_t*>(&before);
    for (size_t i = 0; i < sizeof(DBHeader); ++i) {
        bool inRange = false;
        for (const auto& r : taken)
            inRange = inRange || (i >= r.from && i < r.to);
        EXPECT_EQ(after[i], inRange ? 0xA5 : old[i]) << "offset " << i;
    }
    EXPECT_STREQ(header.categoryNames[0], "Selected");
}

// A bulk-mail level is taken only where the header's records fill its view.
TEST_F(DefaultsFileTest, ABulkMailLevelIsTakenOnlyOverEnoughRecords) {
    LoadDefaultDBHeader();
    ASSERT_EQ(LoadDefaultDBHeader(), 0);
    // What counts is total less deleted: level 1 is taken with 500 live records but not with 501 -
    // 2 = 499, and level 2 with 200 but not with 199.
    const struct {
        int32_t level;
        int32_t total;
        int32_t deleted;
        int32_t taken;
    } cases[] = {
        {1, 0, 0, 0},   {2, 0, 0, 0},   {1, 500, 0, 1}, {1, 501, 2, 0},
        {2, 200, 0, 2}, {2, 200, 1, 0}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        DefaultDBHeader().bulkMailLevel = c.level;
        DBHeader header;
        SetDBHeaderDefaults(&header, true);
        header.totalRecords = c.total;
        header.deletedRecords = c.deleted;
        ApplyDefaultDBHeader(&header);
        EXPECT_EQ(header.bulkMailLevel, c.taken) << c.level << " over " << c.total << " - " << c.deleted;
    }
}

}  // namespace
