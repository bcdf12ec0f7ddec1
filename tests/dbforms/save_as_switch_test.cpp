// Save As over an existing database replaces its record and memo file
// together: stopped after any of its steps, by a crash or by an error, the
// next open shows the older database or the new one, never the records of
// one with the notes of the other, and leaves no file of the switch behind.
#include "db_window_fixture.h"

#include "dbengine/field_table.h"
#include "dbengine/memo_file.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/form_field_controls.h"
#include "dbforms/memo_text.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/error_codes.h"
#include "platform/file_functions.h"
#include "platform/mem_handle.h"
#include "platform/replacing_files.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;
using zendrel::test::HonourFileModes;
using zendrel::test::kProbeKinds;
using zendrel::test::MakeTempFolder;
using zendrel::test::ProbeKind;
using zendrel::test::ProbeSeam;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// Save As's steps: the two new files made (1-2) and synced (3-4), the old
// ones kept under second names (5), their folder synced (6), the marker
// written (7) and synced (8), record and memo file switched (9-10), the
// folder synced (11), the marker and the second names removed (12-13).
constexpr int32_t kSteps = 13;
constexpr int32_t kMarkerStep = 7;
constexpr int32_t kRecordSwitchStep = 9;
constexpr int32_t kMemoSwitchStep = 10;
constexpr int32_t kFolderSyncedStep = 11;
constexpr int32_t kShortWrite = 39;

// Two versions of a database; each record's note names its record.
struct Version {
    const char* name;
    int32_t count;
};
const Version kOlder{"Older", 7};
const Version kNewer{"Newer", 12};

std::string NoteOf(const std::string& name) { return "The note of " + name; }

void MakeVersion(const QString& file, const Version& version) {
    MakeDatabase(file, version.count, [&](int32_t i, CDBRecord& r) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d", version.name, int(i));
        r.SetFieldText(FieldLastName, name);
        r.SetField(FieldNotes, NoteOf(name).c_str(), kFieldSourceCString, kMemoNotes, 0);
    });
}

using Stage = ReplacingFiles::Stage;

// Sees the steps of one stage until it goes; the seam of every earlier one
// is gone with it.
class StepSeam {
public:
    explicit StepSeam(std::function<int32_t(int32_t)> seam, Stage seen = Stage::Switch) {
        ReplacingFiles::SetStepSeamForTesting([seam = std::move(seam), seen](Stage stage, int32_t step) {
            return stage == seen ? seam(step) : 0;
        });
    }
    ~StepSeam() { ReplacingFiles::SetStepSeamForTesting({}); }
    StepSeam(const StepSeam&) = delete;
    StepSeam& operator=(const StepSeam&) = delete;
};

bool HoldsProbe(const QString& folder) { return !QDir(folder).entryList({"Z_@*"}, QDir::Files).isEmpty(); }

class SaveAsSwitchTest : public DBWindowTest {
protected:
    void SetUp() override {
        DBWindowTest::SetUp();
        target = Data("older.dbl");
    }

    // The newer version open in its window.
    CChFrameDB* OpenNewer() {
        MakeVersion(Data("newer.dbl"), kNewer);
        return OpenDatabase(Data("newer.dbl"));
    }

    void SaveAs(const QString& file) {
        ui->fileAnswers.push_back(file);
        host::SendCommand(cmd::FileSaveAs);
        Flush();
    }

    void CloseWindow() {
        host::SendCommand(cmd::FileClose);
        Flush();
    }

    // The version the window shows when every row holds a record of that
    // version with its own note and all its records are there; else what
    // does not fit.
    static std::string Shown(CChFrameDB* frame) {
        CDBDocument* doc = Document(frame);
        const int32_t rows = List(frame)->RowCount();
        if (rows == 0)
            return "no records";
        std::string version;
        for (int32_t row = 0; row < rows; ++row) {
            doc->GoToRow(row, CommitEdits::kNo, FocusEmptyRecord::kNo);
            const std::string name = doc->FieldEditOf(FieldLastName)->text().toStdString();
            // The window keeps its handle.
            const MemHandle notes = doc->NotesWindow()->GetNotes(nullptr);
            const std::string note =
                notes ? std::string(static_cast<const char*>(notes->data), MemHandleSize(notes))
                      : std::string();
            if (note != NoteOf(name))
                return "row " + std::to_string(row) + ": " + name + " shows \"" + note + "\"";
            const std::string of = name.substr(0, 5);
            if (!version.empty() && of != version)
                return "records of " + version + " and " + of;
            version = of;
        }
        const int32_t count = version == kOlder.name ? kOlder.count : kNewer.count;
        if (rows != count)
            return version + " with " + std::to_string(rows) + " rows";
        return version;
    }

    // What a new window on the file shows, closed again; boxes shown on the
    // way are part of the answer.
    std::string OpenAndShow(const QString& file) {
        ui->boxes.clear();
        CChFrameDB* frame = OpenDatabase(file);
        std::string shown = frame ? Shown(frame) : "no window";
        for (const auto& box : ui->boxes)
            shown += " + box \"" + box.request.text + "\"";
        if (frame)
            CloseWindow();
        return shown;
    }

    // The files (or folders) beside a database other than its own three.
    static QStringList LeftOver(const QString& file) {
        const QFileInfo info(file);
        const QString base = info.completeBaseName();
        QStringList left = QDir(info.absolutePath())
                               .entryList({base + ".*"}, QDir::AllEntries | QDir::NoDotAndDotDot |
                                                             QDir::Hidden | QDir::System);
        for (const char* own : {".dbl", ".mbl", ".ibl"})
            left.removeAll(base + own);
        return left;
    }

    // Every file of a folder other than the own files of the two versions.
    static QStringList Strangers(const QString& folder) {
        QStringList left =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const char* base : {"older", "newer"}) {
            for (const char* own : {".dbl", ".mbl", ".ibl"})
                left.removeAll(QString::fromLatin1(base) + own);
        }
        return left;
    }

    // A whole folder as it stands, copied into a new one.
    static QString SnapshotFolder(const QString& folder) {
        const QString copy = MakeTempFolder();
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::copy(folder + "/" + name, copy + "/" + name);
        return copy;
    }

    // The database's files as they stand, in a folder of their own: what a
    // crash at this moment leaves.
    QString Snapshot() const { return Snapshot(target); }
    static QString Snapshot(const QString& database) {
        const QString folder = MakeTempFolder();
        const QFileInfo info(database);
        for (const QString& name :
             QDir(info.absolutePath()).entryList({info.completeBaseName() + ".*"}, QDir::Files))
            QFile::copy(info.absolutePath() + "/" + name, folder + "/" + name);
        return folder + "/" + info.fileName();
    }

    // What a crash leaves when the open window's Save As over the target
    // stops just before the step; the window is closed.
    QString StoppedBefore(int32_t step) {
        QString stopped;
        {
            const StepSeam seam([&](int32_t s) {
                if (s == step)
                    stopped = Snapshot();
                return 0;
            });
            SaveAs(target);
        }
        CloseWindow();
        return stopped;
    }

    // The same for the newer version saved over the older one.
    QString NewerOverOlderStoppedBefore(int32_t step) {
        MakeVersion(target, kOlder);
        return OpenNewer() ? StoppedBefore(step) : QString();
    }

    QString target;
};

TEST_F(SaveAsSwitchTest, StoppedAfterAnyStepTheNextOpenShowsOneWholeVersionAndNothingElse) {
    MakeVersion(target, kOlder);
    ASSERT_NE(OpenNewer(), nullptr);
    std::vector<QString> stopped;
    QString cut;
    {
        const StepSeam seam([&](int32_t step) {
            stopped.push_back(Snapshot());
            if (step == kMarkerStep + 1)
                cut = Snapshot();
            return 0;
        });
        SaveAs(target);
    }
    ASSERT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
    stopped.push_back(Snapshot());
    ASSERT_EQ(stopped.size(), size_t(kSteps + 1));

    // Once the marker is on disk the new files are whole and take over.
    const struct {
        int32_t afterStep;
        const char* shown;
    } cases[] = {
        {0, "Older"}, {1, "Older"}, {2, "Older"}, {3, "Older"},  {4, "Older"},  {5, "Older"},  {6, "Older"},
        {7, "Newer"}, {8, "Newer"}, {9, "Newer"}, {10, "Newer"}, {11, "Newer"}, {12, "Newer"}, {13, "Newer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterStep);
        const QString file = stopped[size_t(c.afterStep)];
        EXPECT_EQ(OpenAndShow(file), c.shown);
        EXPECT_TRUE(LeftOver(file).isEmpty()) << LeftOver(file).join(' ').toStdString();
    }

    // A marker cut short by the crash was written before anything switched.
    const QString marker = cut + ".~copy.switch";
    ASSERT_TRUE(QFileInfo::exists(marker));
    WriteFile(marker, ReadFile(marker).substr(0, 6));
    EXPECT_EQ(OpenAndShow(cut), "Older");
    EXPECT_TRUE(LeftOver(cut).isEmpty()) << LeftOver(cut).join(' ').toStdString();
}

TEST_F(SaveAsSwitchTest, AnErrorAtAnyStepKeepsTheOlderDatabaseWholeUntilTheSwitchIsMade) {
    for (int32_t failed = 1; failed <= kSteps; ++failed) {
        SCOPED_TRACE(failed);
        MakeVersion(target, kOlder);
        const std::string records = ReadFile(target);
        const std::string memos = ReadFile(Data("older.mbl"));
        CChFrameDB* frame = OpenNewer();
        ASSERT_NE(frame, nullptr);
        ui->boxes.clear();
        {
            const StepSeam seam([&](int32_t step) { return step == failed ? kShortWrite : 0; });
            SaveAs(target);
        }
        // Only the clean-up after the switch may fail unseen.
        const bool switched = failed > kFolderSyncedStep;
        if (switched) {
            EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
            EXPECT_EQ(Document(frame)->GetPathName(), target);
        } else {
            ASSERT_EQ(ui->boxes.size(), 1u);
            EXPECT_EQ(ui->boxes[0].request.text, "Error coping DataBase file. [39]");
            EXPECT_EQ(Document(frame)->GetPathName(), Data("newer.dbl"));
            EXPECT_TRUE(ReadFile(target) == records);
            EXPECT_TRUE(ReadFile(Data("older.mbl")) == memos);
            EXPECT_TRUE(LeftOver(target).isEmpty()) << LeftOver(target).join(' ').toStdString();
        }
        CloseWindow();
        EXPECT_EQ(OpenAndShow(target), switched ? "Newer" : "Older");
        EXPECT_TRUE(LeftOver(target).isEmpty()) << LeftOver(target).join(' ').toStdString();
    }
}

// The undoing of a failed Save As, stopped after any of its steps: until
// the marker goes the switch is still finished, then the older files stay.
TEST_F(SaveAsSwitchTest, AnUndoStoppedAfterAnyStepLeavesOneWholeVersion) {
    for (int32_t failed = 1; failed <= kFolderSyncedStep; ++failed) {
        SCOPED_TRACE(failed);
        MakeVersion(target, kOlder);
        ASSERT_NE(OpenNewer(), nullptr);
        std::vector<QString> undoing;
        {
            const StepSeam seam([&](int32_t step) {
                if (step > failed)
                    undoing.push_back(Snapshot());
                return step == failed ? kShortWrite : 0;
            });
            SaveAs(target);
        }
        CloseWindow();
        // Files made and not yet whole are simply removed.
        ASSERT_EQ(undoing.empty(), failed <= 2);
        for (const QString& file : undoing) {
            EXPECT_EQ(OpenAndShow(file), failed > kMarkerStep ? "Newer" : "Older");
            EXPECT_TRUE(LeftOver(file).isEmpty()) << LeftOver(file).join(' ').toStdString();
        }
    }
}

// An open finishing or undoing what a Save As left, stopped after any of
// its own steps: the open after that settles it to the same version.
TEST_F(SaveAsSwitchTest, AnOpenStoppedWhileItSettlesASwitchLeavesTheSameVersionToTheNext) {
    MakeVersion(target, kOlder);
    ASSERT_NE(OpenNewer(), nullptr);
    std::vector<QString> stopped;
    {
        const StepSeam seam([&](int32_t) {
            stopped.push_back(Snapshot());
            return 0;
        });
        SaveAs(target);
    }
    CloseWindow();
    ASSERT_EQ(stopped.size(), size_t(kSteps));
    for (size_t afterStep = 1; afterStep < stopped.size(); ++afterStep) {
        SCOPED_TRACE(afterStep);
        const QString& file = stopped[afterStep];
        const char* shown = afterStep >= size_t(kMarkerStep) ? "Newer" : "Older";
        std::vector<QString> settling;
        {
            const StepSeam seam(
                [&](int32_t) {
                    settling.push_back(Snapshot(file));
                    return 0;
                },
                Stage::Settle);
            EXPECT_EQ(OpenAndShow(file), shown);
        }
        ASSERT_FALSE(settling.empty());
        for (const QString& left : settling) {
            EXPECT_EQ(OpenAndShow(left), shown);
            EXPECT_TRUE(LeftOver(left).isEmpty()) << LeftOver(left).join(' ').toStdString();
        }
    }
}

TEST_F(SaveAsSwitchTest, ThroughLinksBothLinksStayAndTheirFilesChangeTogether) {
    const QString real = MakeTempFolder();
    const struct {
        int32_t failed;
        const char* shown;
    } cases[] = {
        {0, "Newer"},
        {kRecordSwitchStep, "Older"},
        {kMemoSwitchStep, "Older"},
        // The marker stays beside the linked record file until the next open.
        {kFolderSyncedStep + 1, "Newer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failed);
        MakeVersion(real + "/kept.dbl", kOlder);
        for (const char* extension : {".dbl", ".mbl"}) {
            QFile::remove(Data("older") + extension);
            ASSERT_TRUE(QFile::link(real + "/kept" + extension, Data("older") + extension));
        }
        ASSERT_NE(OpenNewer(), nullptr);
        {
            const StepSeam seam([&](int32_t step) { return step == c.failed ? kShortWrite : 0; });
            SaveAs(target);
        }
        // Closes the window, on whichever file it went on with.
        CloseWindow();
        for (const char* extension : {".dbl", ".mbl"})
            EXPECT_TRUE(QFileInfo(Data("older") + extension).isSymLink()) << extension;
        EXPECT_EQ(QFileInfo::exists(real + "/kept.dbl.~copy.switch"), c.failed == kFolderSyncedStep + 1);
        EXPECT_EQ(OpenAndShow(target), c.shown);
        EXPECT_EQ(OpenAndShow(real + "/kept.dbl"), c.shown);
        EXPECT_TRUE(LeftOver(target).isEmpty()) << LeftOver(target).join(' ').toStdString();
        EXPECT_TRUE(LeftOver(real + "/kept.dbl").isEmpty())
            << LeftOver(real + "/kept.dbl").join(' ').toStdString();
    }
}

TEST_F(SaveAsSwitchTest, AMergeFromADatabaseStoppedBetweenItsRenamesTakesOneVersion) {
    const QString stopped = NewerOverOlderStoppedBefore(kMemoSwitchStep);
    ASSERT_FALSE(stopped.isEmpty());
    MakeDatabase(Data("merged.dbl"), 0);
    CChFrameDB* frame = OpenDatabase(Data("merged.dbl"));
    ASSERT_NE(frame, nullptr);
    ui->boxes.clear();
    ui->fileAnswers.push_back(stopped);
    host::SendCommand(cmd::Merge);
    Flush();
    EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
    EXPECT_EQ(Shown(frame), "Newer");
    EXPECT_TRUE(LeftOver(stopped).isEmpty()) << LeftOver(stopped).join(' ').toStdString();
}

// A marker whose clean-up failed stays beside the database it finished;
// the next Save As over that database must not take it for its own.
TEST_F(SaveAsSwitchTest, AMarkerLeftByAnEarlierSaveAsDoesNotFinishTheNextOne) {
    MakeVersion(target, kOlder);
    ASSERT_NE(OpenNewer(), nullptr);
    {
        const StepSeam seam([&](int32_t step) { return step == kFolderSyncedStep + 1 ? kShortWrite : 0; });
        SaveAs(target);
    }
    CloseWindow();
    ASSERT_TRUE(QFileInfo::exists(target + ".~copy.switch"));
    MakeVersion(Data("third.dbl"), Version{"Third", 3});
    ASSERT_NE(OpenDatabase(Data("third.dbl")), nullptr);
    // Stopped with the first new file made and still empty.
    const QString stopped = StoppedBefore(2);
    ASSERT_FALSE(stopped.isEmpty());
    EXPECT_EQ(OpenAndShow(stopped), "Newer");
    EXPECT_TRUE(LeftOver(stopped).isEmpty()) << LeftOver(stopped).join(' ').toStdString();
}

// A new database made where a Save As stopped: what that left goes, so it
// never takes the new database's place.
TEST_F(SaveAsSwitchTest, ANewDatabaseWhereASaveAsStoppedIsNotReplacedLater) {
    const QString stopped = NewerOverOlderStoppedBefore(kRecordSwitchStep);
    ASSERT_FALSE(stopped.isEmpty());
    ASSERT_NE(NewDatabase(stopped), nullptr);
    EXPECT_TRUE(LeftOver(stopped).isEmpty()) << LeftOver(stopped).join(' ').toStdString();
    CloseWindow();
    EXPECT_EQ(OpenAndShow(stopped), "no records");
}

// Another program's Save As over the database holds its record file: what
// it has written so far is not this open's to finish or remove.
TEST_F(SaveAsSwitchTest, ASwitchUnderWayElsewhereIsLeftAlone) {
    const QString stopped = NewerOverOlderStoppedBefore(kRecordSwitchStep);
    ASSERT_FALSE(stopped.isEmpty());
    const QStringList underWay = LeftOver(stopped);
    ASSERT_FALSE(underWay.isEmpty());
    {
        FileHandle held = kInvalidFileHandle;
        ASSERT_EQ(FileOpenExisting(PathOfText(stopped), FileAccessRead, &held), 0);
        EXPECT_EQ(OpenAndShow(stopped), "no window + box \"Erorr Open Database. [32]\"");
        EXPECT_EQ(LeftOver(stopped).join(' ').toStdString(), underWay.join(' ').toStdString());
        FileClose(held);
    }
    EXPECT_EQ(OpenAndShow(stopped), "Newer");
}

// Stopped at any step, the probe of the folder as much as the switch, a
// Save As leaves nothing in the user's folder that the next open does not
// clear away.
TEST_F(SaveAsSwitchTest, ASaveAsStoppedAtAnyStepLeavesNoOtherFileAfterTheNextOpen) {
    for (const ProbeKind& kind : kProbeKinds) {
        SCOPED_TRACE(kind.name);
        const QString folder = MakeTempFolder();
        MakeVersion(folder + "/older.dbl", kOlder);
        MakeVersion(folder + "/newer.dbl", kNewer);
        std::vector<QString> stopped;
        bool watching = false;
        const auto stop = [&] {
            if (watching)
                stopped.push_back(SnapshotFolder(folder));
            return 0;
        };
        const ProbeSeam probe(kind.named, [&](FolderProbeStep) { return stop(); });
        ASSERT_NE(OpenDatabase(folder + "/newer.dbl"), nullptr);
        watching = true;
        {
            const StepSeam seam([&](int32_t) { return stop(); });
            SaveAs(folder + "/older.dbl");
        }
        watching = false;
        ASSERT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
        CloseWindow();
        stopped.push_back(SnapshotFolder(folder));
        ASSERT_GE(stopped.size(), size_t(kSteps + 3));
        if (kind.named) {
            EXPECT_TRUE(std::any_of(stopped.begin(), stopped.end(), HoldsProbe));
        }
        for (const QString& left : stopped) {
            SCOPED_TRACE(Strangers(left).join(' ').toStdString());
            const std::string shown = OpenAndShow(left + "/older.dbl");
            EXPECT_TRUE(shown == "Older" || shown == "Newer") << shown;
            EXPECT_TRUE(Strangers(left).isEmpty()) << Strangers(left).join(' ').toStdString();
        }
    }
}

// The same for an open, stopped at any step of its probe or of settling
// what a stopped Save As left.
TEST_F(SaveAsSwitchTest, AnOpenStoppedAtAnyStepLeavesNoOtherFileAfterTheNextOpen) {
    for (const ProbeKind& kind : kProbeKinds) {
        SCOPED_TRACE(kind.name);
        const QString folder = MakeTempFolder();
        MakeVersion(folder + "/older.dbl", kOlder);
        MakeVersion(folder + "/newer.dbl", kNewer);
        std::vector<QString> stopped;
        QString watched;
        const auto stop = [&] {
            if (!watched.isEmpty())
                stopped.push_back(SnapshotFolder(watched));
            return 0;
        };
        const ProbeSeam probe(kind.named, [&](FolderProbeStep) { return stop(); });
        ASSERT_NE(OpenDatabase(folder + "/newer.dbl"), nullptr);
        // A Save As stopped with the record file switched and the memo file
        // not yet.
        QString left;
        {
            const StepSeam seam([&](int32_t step) {
                if (step == kMemoSwitchStep)
                    left = SnapshotFolder(folder);
                return 0;
            });
            SaveAs(folder + "/older.dbl");
        }
        CloseWindow();
        ASSERT_FALSE(left.isEmpty());
        ASSERT_FALSE(Strangers(left).isEmpty());
        watched = left;
        {
            const StepSeam settle([&](int32_t) { return stop(); }, Stage::Settle);
            EXPECT_EQ(OpenAndShow(left + "/older.dbl"), "Newer");
        }
        watched.clear();
        stopped.push_back(SnapshotFolder(left));
        ASSERT_GE(stopped.size(), 5u);
        if (kind.named) {
            EXPECT_TRUE(std::any_of(stopped.begin(), stopped.end(), HoldsProbe));
        }
        for (const QString& stoppedAt : stopped) {
            EXPECT_EQ(OpenAndShow(stoppedAt + "/older.dbl"), "Newer");
            EXPECT_TRUE(Strangers(stoppedAt).isEmpty()) << Strangers(stoppedAt).join(' ').toStdString();
        }
    }
}

// A probe an earlier run left goes at the next open; a file of the user's
// that only looks like one stays.
TEST_F(SaveAsSwitchTest, AProbeLeftInTheFolderGoesAtTheNextOpen) {
    const QString folder = MakeTempFolder();
    MakeVersion(folder + "/older.dbl", kOlder);
    WriteFile(folder + "/Z_@k9Lm2P", "");
    WriteFile(folder + "/Z_@notes1", "kept notes");
    EXPECT_EQ(OpenAndShow(folder + "/older.dbl"), "Older");
    EXPECT_EQ(Strangers(folder), QStringList{"Z_@notes1"});
    EXPECT_EQ(ReadFile(folder + "/Z_@notes1"), "kept notes");
}

// A probe that cannot be removed says the folder is no place to work in;
// the next open that can removes it.
TEST_F(SaveAsSwitchTest, AProbeThatCannotBeRemovedStopsTheOpenAndGoesAtTheNext) {
    const QString folder = MakeTempFolder();
    MakeVersion(folder + "/older.dbl", kOlder);
    {
        const ProbeSeam probe(true, [](FolderProbeStep step) {
            return step == FolderProbeStep::Remove ? int32_t(host::err::AccessDenied) : 0;
        });
        EXPECT_EQ(OpenAndShow(folder + "/older.dbl"), "no window + box \"Drive is locked.\"");
    }
    ASSERT_EQ(Strangers(folder).size(), 1);
    EXPECT_TRUE(HoldsProbe(folder));
    EXPECT_EQ(OpenAndShow(folder + "/older.dbl"), "Older");
    EXPECT_TRUE(Strangers(folder).isEmpty()) << Strangers(folder).join(' ').toStdString();
}

// A Save As over a database linked into a folder that has since become
// read-only left its marker there: the database stays shut, and the one
// box names the marker and says what opens it.
TEST_F(SaveAsSwitchTest, AMarkerThatCannotBeRemovedIsNamedInTheBox) {
    const QString real = MakeTempFolder();
    MakeVersion(real + "/kept.dbl", kOlder);
    for (const char* extension : {".dbl", ".mbl"})
        ASSERT_TRUE(QFile::link(real + "/kept" + extension, Data("older") + extension));
    ASSERT_NE(OpenNewer(), nullptr);
    {
        const StepSeam seam([&](int32_t step) { return step == kFolderSyncedStep + 1 ? kShortWrite : 0; });
        SaveAs(target);
    }
    CloseWindow();
    const QString marker = real + "/kept.dbl.~copy.switch";
    ASSERT_TRUE(QFileInfo::exists(marker));
    const QFileDevice::Permissions open = QFileInfo(real).permissions();
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    {
        HonourFileModes modes;
        EXPECT_EQ(OpenAndShow(target),
                  "no window + box \"Erorr Open Database. [5]\nThe database opens once \"" +
                      marker.toStdString() + "\" is removed.\"");
        EXPECT_TRUE(QFileInfo::exists(marker));
    }
    // Removed by the user, who may write there; the folder stays read-only.
    ASSERT_TRUE(QFile::remove(marker));
    {
        HonourFileModes modes;
        EXPECT_EQ(OpenAndShow(target), "Newer");
    }
    QFile::setPermissions(real, open);
}

// A marker that cannot be read may say to switch: nothing of the switch is
// undone on a guess, and the one box names the marker with what opens the
// database. Before any new file has taken its place, removing the marker
// keeps the old version; once one has, the marker must be read for the
// switch to be finished.
TEST_F(SaveAsSwitchTest, AMarkerThatCannotBeReadKeepsTheNewFiles) {
    const auto unreadable = [](const QString& marker) {
        return QFile::setPermissions(marker, QFileDevice::Permissions());
    };
    const auto aFolder = [](const QString& marker) { return QFile::remove(marker) && QDir().mkdir(marker); };
    const struct {
        const char* name;
        int32_t stoppedBefore;
        std::function<bool(const QString&)> spoil;
        const char* opens;
        std::function<bool(const QString&)> mend;
        const char* shown;
    } cases[] = {
        {"unreadable, before the switch", kRecordSwitchStep, unreadable,
         "The old version of the database opens once \"%1\" is removed.",
         [](const QString& marker) { return QFile::remove(marker); }, "Older"},
        {"a folder, before the switch", kRecordSwitchStep, aFolder,
         "The old version of the database opens once \"%1\" is removed.",
         [](const QString& marker) { return QDir().rmdir(marker); }, "Older"},
        {"unreadable, part switched", kMemoSwitchStep, unreadable,
         "The database opens once \"%1\" can be read.",
         [](const QString& marker) {
             return QFile::setPermissions(marker, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         "Newer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString stopped = NewerOverOlderStoppedBefore(c.stoppedBefore);
        ASSERT_FALSE(stopped.isEmpty());
        const QStringList underWay = LeftOver(stopped);
        const QString marker = stopped + ".~copy.switch";
        ASSERT_TRUE(underWay.contains(QFileInfo(marker).fileName()));
        ASSERT_TRUE(c.spoil(marker));
        {
            HonourFileModes modes;
            EXPECT_EQ(OpenAndShow(stopped), "no window + box \"Erorr Open Database. [5]\n" +
                                                QString::fromLatin1(c.opens).arg(marker).toStdString() +
                                                "\"");
        }
        EXPECT_EQ(LeftOver(stopped).join(' ').toStdString(), underWay.join(' ').toStdString());
        ASSERT_TRUE(c.mend(marker));
        EXPECT_EQ(OpenAndShow(stopped), c.shown);
        EXPECT_TRUE(LeftOver(stopped).isEmpty()) << LeftOver(stopped).join(' ').toStdString();
    }
}

}  // namespace
