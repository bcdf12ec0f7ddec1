#include "host/data_folder.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Points $ZENDREL_DATA_DIR elsewhere for one test.
class DataDirOverride {
public:
    explicit DataDirOverride(const QString& dir) : saved_(qgetenv("ZENDREL_DATA_DIR")) {
        qputenv("ZENDREL_DATA_DIR", dir.toUtf8());
    }
    ~DataDirOverride() { qputenv("ZENDREL_DATA_DIR", saved_); }

private:
    QByteArray saved_;
};

TEST(DataFolder, FollowsTheEnvironmentAndIsCreated) {
    const QString base = zendrel::test::MakeTempFolder() + "/new/data";
    DataDirOverride data(base + "//");
    EXPECT_EQ(host::DataFolder(), base);
    EXPECT_TRUE(QFileInfo(base).isDir());
}

TEST(DataFolder, ProgramFileLiesInTheDataFolder) {
    // Every fixed-name file is made by replacing the program file's name.
    EXPECT_EQ(QFileInfo(host::ProgramFilePath()).absolutePath(),
              QFileInfo(host::DataFolder()).absoluteFilePath());
}

}  // namespace
