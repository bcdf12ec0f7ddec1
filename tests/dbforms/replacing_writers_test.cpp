// The files the database window writes over older ones (exports, reports,
// "BVLDBPref" and the Save As copy) through its menus: the older file is
// replaced only by a whole new one, a link keeps pointing at the file it
// names, and a read-only file is refused and kept.
#include "db_window_fixture.h"

#include "dbforms/db_defaults_file.h"
#include "dbforms/db_document.h"
#include "dialogs/modal_dialog.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/data_folder.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;
using zendrel::test::FileSizeLimit;
using zendrel::test::HonourFileModes;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// A command that writes one file; those that ask for it are answered with
// the target, the others write "BVLDBPref".
struct Writer {
    const char* what;
    int command;
    bool asksForFile;
};
const Writer kWriters[] = {
    {"export", cmd::ExportText, true},
    {"report", cmd::ReportFile, true},
    {"BVLDBPref", cmd::Preferences, false},
};

class ReplacingWritersTest : public DBWindowTest {
protected:
    void TearDown() override {
        SetModalScript({});
        DBWindowTest::TearDown();
    }
    CDBDocument* Open(const QString& name, int32_t count) {
        MakeDatabase(data + "/" + name, count);
        CChFrameDB* frame = OpenDatabase(data + "/" + name);
        EXPECT_NE(frame, nullptr);
        return frame ? Document(frame) : nullptr;
    }
    void Run(const Writer& writer, const QString& target) {
        SetModalScript([](QDialog& d) { d.accept(); });
        if (writer.asksForFile)
            ui->fileAnswers.push_back(target);
        host::SendCommand(writer.command);
        Flush();
        SetModalScript({});
    }
    // Where the writer puts its file: the given name, or "BVLDBPref".
    QString TargetOf(const Writer& writer, const QString& name) const {
        return writer.asksForFile ? data + "/" + name : DefaultsFile();
    }
    static QString DefaultsFile() { return host::DataFolder() + "/BVLDBPref"; }
    // Any new file a writer left beside its target.
    static bool SideFileLeft(const QString& target) {
        return QFileInfo::exists(target + ".part") || QFileInfo::exists(target + ".new");
    }
    std::string LastBox() const { return ui->boxes.empty() ? "<none>" : ui->boxes.back().request.text; }
};

// A link that leads to no file yet has it made where it leads.
TEST_F(ReplacingWritersTest, ThroughALinkTheLinkedFileIsReplacedAndTheLinkStays) {
    ASSERT_NE(Open("people.dbl", 3), nullptr);
    const struct {
        const char* what;
        bool relative;
        bool dangling;
    } links[] = {
        {"absolute", false, false},
        {"relative", true, false},
        {"dangling absolute", false, true},
        {"dangling relative", true, true},
    };
    for (const Writer& w : kWriters) {
        for (const auto& l : links) {
            SCOPED_TRACE(std::string(w.what) + " through the " + l.what + " link");
            const QString name = QStringLiteral("linked-%1-%2").arg(w.what, l.what);
            const QString linked = data + "/" + name;
            QFile::remove(linked);
            if (!l.dangling)
                WriteFile(linked, "older");
            const QString link = TargetOf(w, QStringLiteral("link-%1.txt").arg(w.what));
            QFile::remove(link);
            // The link lies beside what it names.
            ASSERT_EQ(::symlink(QFile::encodeName(l.relative ? name : linked).constData(),
                                QFile::encodeName(link).constData()),
                      0);
            ui->boxes.clear();
            Run(w, link);
            EXPECT_TRUE(ui->boxes.empty()) << LastBox();
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), linked);
            const std::string written = ReadFile(linked);
            EXPECT_NE(written, "older");
            EXPECT_FALSE(written.empty());
            EXPECT_FALSE(SideFileLeft(linked));
            EXPECT_FALSE(SideFileLeft(link));
        }
    }
}

TEST_F(ReplacingWritersTest, EveryWriterRefusesAReadOnlyFileAndKeepsIt) {
    ASSERT_NE(Open("people.dbl", 3), nullptr);
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.what);
        const QString target = TargetOf(w, QStringLiteral("kept-%1.txt").arg(w.what));
        QFile::remove(target);
        WriteFile(target, "older");
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        ui->boxes.clear();
        Run(w, target);
        EXPECT_EQ(LastBox(), "Access is denied. [5]");
        EXPECT_EQ(ReadFile(target), "older");
        EXPECT_FALSE(SideFileLeft(target));
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST_F(ReplacingWritersTest, SaveAsOverAReadOnlyDatabaseIsRefusedAndKeepsIt) {
    MakeDatabase(data + "/kept.dbl", 2);
    const std::string before = ReadFile(data + "/kept.dbl");
    ASSERT_TRUE(QFile::setPermissions(data + "/kept.dbl", QFileDevice::ReadOwner));
    CDBDocument* doc = Open("people.dbl", 3);
    ASSERT_NE(doc, nullptr);
    ui->boxes.clear();
    ui->fileAnswers.push_back(data + "/kept.dbl");
    host::SendCommand(cmd::FileSaveAs);
    Flush();
    EXPECT_EQ(LastBox().rfind("Error coping DataBase file.", 0), 0u) << LastBox();
    EXPECT_NE(LastBox().find("[5]"), std::string::npos) << LastBox();
    EXPECT_EQ(ReadFile(data + "/kept.dbl"), before);
    EXPECT_EQ(doc->GetPathName(), data + "/people.dbl");
}

TEST_F(ReplacingWritersTest, ASaveAsCopyThatFailsLeavesTheOlderDatabaseByteForByte) {
    MakeDatabase(data + "/older.dbl", 2);
    const std::string records = ReadFile(data + "/older.dbl");
    const std::string memos = ReadFile(data + "/older.mbl");
    CDBDocument* doc = Open("people.dbl", 400);
    ASSERT_NE(doc, nullptr);
    const auto bigger = qint64(QFileInfo(data + "/people.dbl").size());
    ASSERT_GT(bigger, qint64(records.size()) + 4096);
    ui->boxes.clear();
    {
        // The copy runs out of room part of the way, as on a full disk.
        FileSizeLimit limit(long(records.size()) + 2048);
        ui->fileAnswers.push_back(data + "/older.dbl");
        host::SendCommand(cmd::FileSaveAs);
        Flush();
    }
    EXPECT_EQ(LastBox().rfind("Error coping DataBase file.", 0), 0u) << LastBox();
    EXPECT_TRUE(ReadFile(data + "/older.dbl") == records);
    EXPECT_TRUE(ReadFile(data + "/older.mbl") == memos);
    EXPECT_EQ(QDir(data).entryList({"older*"}, QDir::Files), QStringList({"older.dbl", "older.mbl"}));
    EXPECT_EQ(doc->GetPathName(), data + "/people.dbl");
}

TEST_F(ReplacingWritersTest, DefaultsThatCannotBeWrittenAreToldAndLeaveNoNewFile) {
    ASSERT_NE(Open("people.dbl", 1), nullptr);
    Run(kWriters[2], {});  // defaults as this run saves them, whatever earlier tests left
    const std::string before = ReadFile(DefaultsFile());
    ASSERT_FALSE(before.empty());
    const QString folder = host::DataFolder();
    const QFileDevice::Permissions open = QFileInfo(folder).permissions();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ui->boxes.clear();
    {
        HonourFileModes modes;
        Run(kWriters[2], {});
    }
    QFile::setPermissions(folder, open);
    EXPECT_EQ(LastBox(), "Access is denied. [5]");
    EXPECT_EQ(ReadFile(DefaultsFile()), before);
    EXPECT_FALSE(SideFileLeft(DefaultsFile()));
}

// "BVLDBPref" is made when the first database window opens: a folder that
// takes no file is told once, not at every database opened after it.
TEST_F(ReplacingWritersTest, DefaultsThatCannotBeMadeAtFirstUseAreToldOnce) {
    const QString elsewhere = zendrel::test::MakeTempFolder();
    for (const char* name : {"first.dbl", "second.dbl", "third.dbl"})
        MakeDatabase(elsewhere + "/" + name, 1);
    // Made once, so the next failure is the first of its run.
    ForgetDefaultDBHeader();
    QFile::remove(DefaultsFile());
    ASSERT_NE(OpenDatabase(elsewhere + "/first.dbl"), nullptr);
    ASSERT_TRUE(QFileInfo::exists(DefaultsFile()));
    ForgetDefaultDBHeader();
    QFile::remove(DefaultsFile());
    const QString folder = host::DataFolder();
    const QFileDevice::Permissions open = QFileInfo(folder).permissions();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ui->boxes.clear();
    {
        HonourFileModes modes;
        EXPECT_NE(OpenDatabase(elsewhere + "/second.dbl"), nullptr);
        EXPECT_NE(OpenDatabase(elsewhere + "/third.dbl"), nullptr);
    }
    QFile::setPermissions(folder, open);
    ASSERT_EQ(ui->boxes.size(), 1u) << LastBox();
    EXPECT_EQ(LastBox(), "Access is denied. [5]");
    EXPECT_FALSE(QFileInfo::exists(DefaultsFile()));
    EXPECT_FALSE(SideFileLeft(DefaultsFile()));
}

}  // namespace
