// A named pipe, a folder, a device or a socket chosen where the database
// window reads a file: it is refused at once with the box a file it may not
// read gets, and a named pipe holds nothing up.
#include "db_window_fixture.h"

#include "dialogs/modal_dialog.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QDialog>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dbnotafiletest {

using dbformstest::DBWindowTest;
using zendrel::test::kNotAFileKinds;
using zendrel::test::NotAFileKind;

class NotAFileInDatabase : public DBWindowTest {
protected:
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : ui->boxes)
            texts.push_back(box.request.text);
        return texts;
    }
};

TEST_F(NotAFileInDatabase, OpeningOrImportingWhatIsNoFileShowsTheBoxOfAFileThatMayNotBeRead) {
    const QString folder = zendrel::test::MakeTempFolder();
    ASSERT_NE(NewDatabase(folder + "/open.dbl"), nullptr);
    // Should a file be read after all, its dialogs close unanswered.
    SetModalScript([](QDialog& dialog) { dialog.reject(); });
    const struct {
        const char* what;
        int command;
        const char* extension;
    } cases[] = {
        {"database", cmd::OpenDatabase, ".dbl"},
        {"text to import", cmd::ImportText, ".txt"},
        {"vCard to import", cmd::ImportVCard, ".vcf"},
        {"LDIF to import", cmd::ImportLdif, ".ldif"},
    };
    zendrel::test::HonourFileModes modes;
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = [&](const std::string& path) {
            ui->boxes.clear();
            ui->fileAnswers.push_back(QFile::decodeName(path.c_str()));
            host::SendCommand(c.command);
            Flush();
            return Boxes();
        };
        const std::string unreadable = QFile::encodeName(folder).toStdString() + "/unreadable" + c.extension;
        ASSERT_TRUE(zendrel::test::PutUnreadableFile(unreadable, "x"));
        const std::vector<std::string> told = run(unreadable);
        ASSERT_EQ(told.size(), 1u);
        for (const NotAFileKind& kind : kNotAFileKinds) {
            SCOPED_TRACE(kind.name);
            const std::string path =
                QFile::encodeName(folder).toStdString() + "/thing" + std::to_string(++made) + c.extension;
            ASSERT_TRUE(zendrel::test::PutInPlaceOfFile(kind.kind, path));
            zendrel::test::PipeWatchdog watchdog(path);
            EXPECT_EQ(run(path), told);
            EXPECT_FALSE(watchdog.Fired()) << "waited on the pipe";
        }
    }
    SetModalScript({});
}

}  // namespace dbnotafiletest
