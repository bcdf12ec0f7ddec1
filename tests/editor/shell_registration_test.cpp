/*
 * Registers the program's file types in a temporary data folder and checks the files that appear
 * there. RegisterShellFileTypes returns the paths it wrote, so an empty list means that everything
 * was already as wanted. ShellDataFolder follows XDG_DATA_HOME, which the fixture points at its
 * own folder for the length of a test.
 */
#include "editor/shell_registration.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::ReadFile;

class ShellRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before it is replaced, so that TearDown can put the old value back and later tests
        // in the process see their usual data folder.
        saved_ = qgetenv("XDG_DATA_HOME");
        folder_ = MakeTempFolder();
        qputenv("XDG_DATA_HOME", folder_.toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", saved_); }
    QString folder_;

private:
    QByteArray saved_;
};

TEST_F(ShellRegistrationTest, WritesWhatIsMissingAndOnlyThat) {
    EXPECT_EQ(ShellDataFolder(), folder_);
    // On an empty folder all six files are missing, so all six paths come back.
    const QStringList first = RegisterShellFileTypes("/opt/zendrel/bin/zendrel", false);
    EXPECT_EQ(first.size(), 6);
    const std::string desktop = ReadFile(folder_ + "/applications/zendrel.desktop");
    EXPECT_NE(desktop.find("Exec=\"/opt/zendrel/bin/zendrel\" %f\n"), std::string::npos);
    EXPECT_NE(desktop.find("MimeType=application/x-brevantlabels-labels;application/x-brevantlabels-database;"
                           "application/x-brevantlabels-databasememo;\n"),
              std::string::npos);
    const std::string mime = ReadFile(folder_ + "/mime/packages/zendrel.xml");
    for (const char* piece :
         {"<glob pattern=\"*.lbl\"/>", "<glob pattern=\"*.dbl\"/>", "<glob pattern=\"*.mbl\"/>",
          "<comment>Brevant Labels Memo</comment>", "<comment>Brevant Labels Label</comment>"})
        EXPECT_NE(mime.find(piece), std::string::npos) << piece;
    EXPECT_TRUE(QFile::exists(
        folder_ + "/icons/hicolor/scalable/mimetypes/application-x-brevantlabels-databasememo.svg"));

    // Nothing changed: nothing written.
    EXPECT_TRUE(RegisterShellFileTypes("/opt/zendrel/bin/zendrel", false).isEmpty());
    // A moved program, or an entry changed by hand, is put right.
    EXPECT_EQ(RegisterShellFileTypes("/usr/bin/zendrel", false),
              QStringList{folder_ + "/applications/zendrel.desktop"});
    // The file exists but its content differs, which is enough to have it written again. The
    // desktop entry already matches and is not in the list.
    zendrel::test::WriteFile(folder_ + "/mime/packages/zendrel.xml", "<mime-info/>");
    EXPECT_EQ(RegisterShellFileTypes("/usr/bin/zendrel", false),
              QStringList{folder_ + "/mime/packages/zendrel.xml"});
}

// Two layers of escaping apply. Inside the quotes a dollar sign, quote or backslash takes a
// backslash, and the desktop file's own string rule then doubles every backslash. So one $ is
// written with two backslashes before it and one backslash becomes four; the C++ literals here
// double them once more. A percent sign is doubled because %f and its like are field codes.
TEST_F(ShellRegistrationTest, QuotesTheProgramPathAsDesktopEntriesWantIt) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/zendrel", "\"/usr/bin/zendrel\" %f"},
        {"/home/a b/zendrel", "\"/home/a b/zendrel\" %f"},
        {"/home/$x/zendrel", "\"/home/\\\\$x/zendrel\" %f"},
        {"/home/50%/zendrel", "\"/home/50%%/zendrel\" %f"},
        {"/home/a\"b/zendrel", "\"/home/a\\\\\"b/zendrel\" %f"},
        {"/home/a\\b/zendrel", "\"/home/a\\\\\\\\b/zendrel\" %f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecLine(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
}

}  // namespace
