// The database window through the real application: opening, showing,
// committing, closing and Save As.
#include "db_window_fixture.h"

#include "dbengine/db_engine.h"
#include "dbengine/open_database_table.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_defaults_file.h"
#include "dbforms/db_document.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/preferences_dlg.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/mdi_frame.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPushButton>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace {

using dbformstest::DBWindowTest;
using dbformstest::MakeDatabase;
using dbformstest::SmallDisk;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// Gives the four bytes of a number with the most significant first, the order in which the tests
// below patch and compare header numbers. Going through uint32_t keeps the shifts free of sign
// bits; 199 becomes 00 00 00 C7.
std::string BigEndian(int32_t v) {
    return {char(uint32_t(v) >> 24), char(uint32_t(v) >> 16), char(uint32_t(v) >> 8), char(v)};
}

// Overwrites bytes in place by reading the whole file, replacing as many bytes as are given and
// writing it back, so the size stays the same while the patch ends inside the file. An offset
// beyond the end makes std::string::replace throw.
void Patch(const QString& file, size_t offset, const std::string& bytes) {
    std::string content = ReadFile(file);
    content.replace(offset, bytes.size(), bytes);
    WriteFile(file, content);
}

TEST_F(DBWindowTest, NewShowsTheFormAndTheListAtEverySize) {
    // The defaults file has to be gone before the new database is made. The 8000 bytes found under
    // this name further down were then written during this test and are not left over from an
    // earlier one.
    QFile::remove(Data("BVLDBPref"));
    ForgetDefaultDBHeader();
    CChFrameDB* frame = NewDatabase(data + "/people.dbl");
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    EXPECT_EQ(doc->OpenState(), 1);
    const std::string bytes = ReadFile(data + "/people.dbl");
    // An assertion and not an expectation, because substr throws when its start lies beyond the
    // end. The range checked next begins at 6232 and is 1768 long, so it ends exactly at byte
    // 8000.
    ASSERT_GE(bytes.size(), 8000u);
    EXPECT_EQ(bytes.substr(6232, 1768), std::string(1768, '\x40'));
    EXPECT_EQ(ReadFile(Data("BVLDBPref")).size(), 8000u);
    // The first record is there, empty, with today's date as its default.
    EXPECT_EQ(List(frame)->RowCount(), 1);
    EXPECT_EQ(frame->Browser()->Counter(CViewBrowser::kCurrentCounter)->text(), "1");
    EXPECT_EQ(frame->Browser()->Counter(CViewBrowser::kDatabaseCounter)->toolTip(),
              "Number of Records in Database");
    EXPECT_FALSE(doc->FieldEditOf(FieldDate)->text().isEmpty());
    for (int32_t field : {FieldFirstName, FieldLastName, FieldEMail, FieldUserField4})
        EXPECT_NE(doc->FieldEditOf(field), nullptr) << field;

    QMdiSubWindow* sub = frame->SubWindow();
    // Normal, maximised and normal again: the third turn checks that the layout also comes right
    // when the window shrinks back, not just when it grows.
    for (bool maximised : {false, true, false}) {
        maximised ? sub->showMaximized() : sub->showNormal();
        Flush();
        if (maximised) {
            EXPECT_EQ(sub->geometry(), app->MainFrame()->MdiArea()->viewport()->rect());
        }
        // The two panes fill the window: nothing of it is left unpainted.
        EXPECT_GE(frame->Browser()->width() + frame->Form()->width(), frame->width() - 12) << maximised;
        EXPECT_GT(List(frame)->VisibleRows(), 0);
        // The grabbed image is measured in device pixels and the frame in logical ones, hence the
        // ratio. With a ratio of 2, a frame of 600 by 400 has to give an image of 1200 by 800.
        const QImage shot = frame->grab().toImage();
        EXPECT_EQ(shot.size(), frame->size() * shot.devicePixelRatio());
    }
}

TEST_F(DBWindowTest, TheSplitterKeepsTheListAtItsMinimumWidth) {
    CChFrameDB* frame = NewDatabase(data + "/people.dbl");
    ASSERT_NE(frame, nullptr);
    auto* splitter = frame->findChild<QSplitter*>("splitter");
    ASSERT_NE(splitter, nullptr);
    app->MainFrame()->resize(1600, 1200);
    frame->SubWindow()->showMaximized();
    Flush();
    // The list pane first gets 400 pixels and must then be wider than its minimum. Without that
    // room the drag below would prove nothing, since the pane would already stand where it is
    // expected to stop.
    splitter->setSizes({400, splitter->width() - 400});
    Flush();
    ASSERT_GT(frame->Browser()->width(), frame->Browser()->minimumWidth());
    QWidget* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // The move ends at the left edge of the splitter, given in the handle's own coordinates. If
    // the grip is at x 2 in the handle and 402 in the splitter, the target is 2 - 402 = -400. A
    // move has no button of its own, so the held left button is passed as the button state.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(handle->mapTo(splitter, grip).x(), 0)),
                     handle->mapToGlobal(QPointF(grip - QPoint(handle->mapTo(splitter, grip).x(), 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(handle->mapTo(splitter, grip).x(), 0));
    Flush();
    // A QSplitter can collapse a pane that is dragged to the edge. Being visible and exactly at
    // the minimum width together show that the pane stopped there instead.
    EXPECT_TRUE(frame->Browser()->isVisible());
    EXPECT_EQ(frame->Browser()->width(), frame->Browser()->minimumWidth());
}

TEST_F(DBWindowTest, OpenChecksTheFileAndOffersRecovery) {
    // Each case patches a few bytes at an offset of a healthy file. An answer of 0 means that none
    // is queued, and boxes lists the texts expected first, in order. Both "damaged" cases write
    // the same bytes and differ only in the answer, which decides whether the database opens.
    const struct {
        const char* name;
        size_t offset;
        std::string bytes;
        int answer;  // to the recovery question
        bool opens;
        std::vector<std::string> boxes;
    } cases[] = {
        {"magic", 12, "XXdb", 0, false, {"This File is not DataBase file.", "Erorr Open Database. [1]"}},
        {"v16", 8, BigEndian(16), 0, false, {"DataBase version is old.", "Erorr Open Database. [1]"}},
        {"v17", 8, BigEndian(17), 0, true, {}},
        {"v19", 8, BigEndian(19), 0, false, {"DataBase version is too new.", "Erorr Open Database. [1]"}},
        {"damaged-ok", 0, BigEndian(1), host::BoxOk, true, {"Database is damaged. Recover Database ?"}},
        {"damaged-cancel",
         0,
         BigEndian(1),
         host::BoxCancel,
         false,
         {"Database is damaged. Recover Database ?", "Erorr Open Database. [1]"}},
        {"layout", 44, BigEndian(199), 0, true, {}},
    };
    for (const auto& c : cases) {
        const QString file = data + "/" + c.name + ".dbl";
        // Every case makes a new file under its own name, so a patch or a recovery from one case
        // cannot reach the next.
        MakeDatabase(file, 3);
        Patch(file, c.offset, c.bytes);
        // Taken after the patch, because a refused file is compared with what the open found, not
        // with what MakeDatabase wrote.
        const std::string patched = ReadFile(file);
        ui->boxes.clear();
        if (c.answer)
            ui->queueAnswer(c.answer);
        CChFrameDB* frame = OpenDatabase(file);
        EXPECT_EQ(frame != nullptr, c.opens) << c.name;
        // The recovery's own report may follow.
        auto texts = BoxTexts();
        // Cuts the list to the expected length at most, never lengthens it. If recovery shows its
        // question and then a report, only the question is compared; if the question is missing,
        // the list stays too short and the comparison fails.
        texts.resize(std::min(texts.size(), c.boxes.size()));
        EXPECT_EQ(texts, c.boxes) << c.name;
        // A refused file is left exactly as it was.
        if (!c.opens) {
            // Compared inside EXPECT_TRUE, so a failure prints the case's name and not two whole
            // binary files.
            EXPECT_TRUE(ReadFile(file) == patched) << c.name;
        }
        if (frame) {
            EXPECT_EQ(List(frame)->RowCount(), 3) << c.name;
            host::SendCommand(cmd::FileClose);
            Flush();
        }
        EXPECT_EQ(OpenDatabaseCount(), 0) << c.name;
    }
}

TEST_F(DBWindowTest, AnOpenOnAFullDiskFailsAndLeavesEveryFileAsItWas) {
    const QString disk = zendrel::test::MakeTempFolder();
    SmallDisk small(disk);
    // Mounting depends on the rights of the process, so the test is skipped where it fails. Going
    // on would fill the ordinary disk that holds the folder.
    if (!small.mounted())
        GTEST_SKIP() << "no file system of its own can be mounted here";
    const QString file = disk + "/people.dbl";
    MakeDatabase(file, 3);
    // Fewer bytes stay free than a view of the records needs.
    struct statvfs room {};
    ASSERT_EQ(::statvfs(QFile::encodeName(disk).constData(), &room), 0);
    // The free space is the number of available blocks times the block unit. With 220 blocks of
    // 1024 bytes that is 225280, so the filler below takes 204800 and leaves 20480.
    const auto freeBytes = size_t(room.f_bavail) * size_t(room.f_frsize);
    // Both sizes are unsigned: with less than 20480 bytes free, the subtraction for the filler
    // would wrap round to a huge length.
    ASSERT_GT(freeBytes, size_t(20480));
    WriteFile(disk + "/filler", std::string(freeBytes - 20480, 'f'));
    const std::string records = ReadFile(file);
    const std::string memos = ReadFile(disk + "/people.mbl");
    ui->boxes.clear();
    EXPECT_EQ(OpenDatabase(file), nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Disk is Full."});
    EXPECT_EQ(OpenDatabaseCount(), 0);
    EXPECT_TRUE(ReadFile(file) == records);
    EXPECT_TRUE(ReadFile(disk + "/people.mbl") == memos);
    // entryList sorts by name, so the order is fixed. A file that the failed open had made and
    // left behind, such as an index, would show up here as an extra name.
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList({"filler", "people.dbl", "people.mbl"}));
}

TEST_F(DBWindowTest, ShortFilesAndMemoFiles) {
    // A file this short is refused with a text that has no number in brackets, unlike the refusals
    // of a wrong magic or version.
    WriteFile(data + "/short.dbl", std::string(100, '\x40'));
    EXPECT_EQ(OpenDatabase(data + "/short.dbl"), nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Erorr Open Database."});
    MakeDatabase(data + "/memo.dbl", 2);
    // Choosing the memo file opens the database it belongs to: the engine's path ends in .dbl and
    // both records are listed.
    CChFrameDB* frame = OpenDatabase(data + "/memo.mbl");
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(Document(frame)->Engine()->Path().extension, ".dbl");
    EXPECT_EQ(List(frame)->RowCount(), 2);
}

TEST_F(DBWindowTest, ClosingADamagedDatabaseKeepsTheCommittedEditAndDoesNotPack) {
    const QString file = data + "/people.dbl";
    MakeDatabase(file, 10);
    CChFrameDB* frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    // A deleted record would make the close pack the file.
    doc->Engine()->GoToRow(5, SeekIndex::kNo, KeepCurrent::kYes);
    ASSERT_GE(doc->Engine()->DeleteRecord(true), 0);
    doc->GoToRow(2, CommitEdits::kYes, FocusEmptyRecord::kYes);
    Type(frame, FieldLastName, "Committed");
    host::SendCommand(cmd::UpdateRecord);
    EXPECT_FALSE(doc->IsFormDirty());
    // The mark is set only after the update has cleared the form, so the close meets a damaged
    // database with nothing left to commit.
    doc->Engine()->MarkDamaged();
    // Measured after the deletion and the update, so whatever they did to the file's size is
    // already in it. An equal size after the close then means that the deleted record was not
    // packed away.
    const qint64 before = QFile(file).size();
    host::SendCommand(cmd::FileClose);
    Flush();
    EXPECT_EQ(OpenDatabaseCount(), 0);
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(qint64(bytes.size()), before);
    EXPECT_NE(bytes.find("Committed"), std::string::npos);
    // The file keeps the number that the "damaged" cases of the open test patch in at offset 0, so
    // the next open will ask about recovery.
    EXPECT_EQ(bytes.substr(0, 4), BigEndian(1));
}

TEST_F(DBWindowTest, SaveAsCopiesTheLatestEditAndGoesOnWithTheCopy) {
    const QString file = data + "/people.dbl";
    MakeDatabase(file, 40);
    CChFrameDB* frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    doc->GoToRow(7, CommitEdits::kYes, FocusEmptyRecord::kYes);
    Type(frame, FieldCity, "Typed Just Before");
    // Makes sure that the typed city is still only in the form. Finding it in the copy later then
    // proves that Save As committed the edit before copying.
    ASSERT_TRUE(doc->IsFormDirty());
    // Queued before the command is sent, because the command asks for the file name while it runs.
    ui->fileAnswers.push_back(data + "/copy.dbl");
    host::SendCommand(cmd::FileSaveAs);
    Flush();
    // The streamed text is evaluated only when the expectation fails, and then there is a box;
    // front() is never called on an empty list.
    EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
    EXPECT_EQ(doc->GetPathName(), data + "/copy.dbl");
    EXPECT_EQ(List(frame)->RowCount(), 40);
    EXPECT_NE(ReadFile(data + "/copy.dbl").find("Typed Just Before"), std::string::npos);
    // The copy is the database now: the old file is free again.
    CDBEngine other;
    PathRecord old = PathOfText(file);
    EXPECT_EQ(other.Open(old, 0, 2), 0);
}

TEST_F(DBWindowTest, AFailedSaveAsStaysOnTheOldFiles) {
    const QString file = data + "/people.dbl";
    MakeDatabase(file, 5);
    // The memo copy cannot be written; the index of the copy cannot be made.
    for (const char* blocker : {"/copy1.mbl", "/copy2.ibl"}) {
        CChFrameDB* frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        CDBDocument* doc = Document(frame);
        // The part before the first dot names the target: "/copy1.mbl" gives "/copy1" and so
        // copy1.dbl. The blocked name is therefore one of the files that go with that copy.
        const QString target = data + QString(blocker).section('.', 0, 0) + ".dbl";
        // A folder standing where a file should go cannot be opened for writing, whatever rights
        // the process has.
        ASSERT_TRUE(QDir().mkpath(data + blocker));
        ui->boxes.clear();
        ui->fileAnswers.push_back(target);
        host::SendCommand(cmd::FileSaveAs);
        Flush();
        ASSERT_FALSE(ui->boxes.empty()) << blocker;
        // rfind with position 0 matches only at the start, so this is a "begins with" test. The
        // rest of the message, which may differ between the two blockers, is left open.
        EXPECT_EQ(ui->boxes.back().request.text.rfind("Error coping DataBase file.", 0), 0u) << blocker;
        EXPECT_EQ(doc->GetPathName(), file) << blocker;
        EXPECT_TRUE(doc->Engine()->IsOpen());
        // Still working on the old files.
        Type(frame, FieldCity, "Still Here");
        EXPECT_TRUE(doc->IsFormDirty()) << blocker;
        EXPECT_TRUE(host::SendCommand(cmd::UpdateRecord)) << blocker;
        EXPECT_FALSE(doc->IsFormDirty()) << blocker;
        host::SendCommand(cmd::FileClose);
        Flush();
        EXPECT_NE(ReadFile(file).find("Still Here"), std::string::npos) << blocker;
    }
}

// The header written back as the window closes does not reach the file:
// one box, and the file, left unpacked, opens again with every record.
TEST_F(DBWindowTest, ClosingAWindowWhoseHeaderCannotBeWrittenTellsIt) {
    const QString file = data + "/people.dbl";
    MakeDatabase(file, 150);
    CChFrameDB* frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    // Enough deleted records for the close to pack the file.
    for (int32_t i = 0; i < 100; ++i) {
        // Always row 0: each deletion moves the following records up by one, so a hundred rounds
        // remove the first hundred of 150. The 50 that remain are counted after the reopen.
        doc->Engine()->GoToRow(0, SeekIndex::kYes, KeepCurrent::kYes);
        ASSERT_EQ(doc->Engine()->DeleteRecord(true), 1);
    }
    // The cache is flushed before the file is copied for comparison. Records still waiting in it
    // could otherwise be written by the close and make the file differ without any packing.
    doc->Engine()->FlushCache();
    const std::string records = ReadFile(file);
    ui->boxes.clear();
    {
        // The fault lasts only for this block, since the reopen further down needs writing to work
        // again. Failed() confirms that the close really met it; otherwise the test could pass
        // without a failed write.
        zendrel::test::FailingWrite full(1, {"/people.dbl"});
        host::SendCommand(cmd::FileClose);
        Flush();
        EXPECT_TRUE(full.Failed());
    }
    EXPECT_EQ(OpenDatabaseCount(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"I/O File error. [112]"});
    EXPECT_TRUE(ReadFile(file) == records);
    ui->boxes.clear();
    frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(ui->boxes.empty()) << ui->boxes.front().request.text;
    EXPECT_EQ(List(frame)->RowCount(), 50);
}

// One cause, one box: a file-size limit or a data folder that takes no file
// met by a command, and then by what it goes on to do.
TEST_F(DBWindowTest, EveryFailureIsToldByOneBox) {
    // The fourth record, lengthened past its place in the file.
    auto grow = [this](CChFrameDB* frame) {
        Document(frame)->GoToRow(3, CommitEdits::kYes, FocusEmptyRecord::kYes);
        Type(frame, FieldStreet, "A street name long enough to move the record to the end of its file");
    };
    // Returns a function that holds its own copy of the id, so it can be stored in the table and
    // run later. The second pair of brackets, as in command(id)(), runs it at once.
    auto command = [](int id) {
        return [id] {
            host::SendCommand(id);
            Flush();
        };
    };
    // The limit is added to the size of the record file. With a file of 50000 bytes, 0 sets the
    // ceiling at 50000, so the file may not grow, and -30000 sets it at 20000, below its present
    // end.
    const struct {
        const char* name;
        long limit;  // bytes beyond the record file's size
        bool edit;
        std::function<void()> run;
        const char* box;
    } cases[] = {
        {"an edit, then New Record", 0, true, command(cmd::NewRecord), "I/O File error. [39]"},
        {"an edit, then Duplicate Record", 0, true, command(cmd::DuplicateRecord), "I/O File error. [39]"},
        {"an edit, then Save As", 0, true,
         [&] {
             // Here the pending edit fails before any copying starts, so the box is the one of the
             // failed write. The later Save As case has no edit and reports the copying itself.
             ui->fileAnswers.push_back(data + "/copy.dbl");
             command(cmd::FileSaveAs)();
         },
         "I/O File error. [39]"},
        {"an edit, then closing the window", 0, true, command(cmd::FileClose), "I/O File error. [39]"},
        {"New Record, then closing the window", 0, false,
         [&] {
             // Two commands run under the same limit, and the second meets the same cause again,
             // yet only one box may appear in all.
             command(cmd::NewRecord)();
             command(cmd::FileClose)();
         },
         "I/O File error. [39]"},
        {"Save As with no room for the header", -30000, false,
         [&] {
             ui->fileAnswers.push_back(data + "/copy.dbl");
             command(cmd::FileSaveAs)();
         },
         "Error coping DataBase file. [39]"},
        {"closing a window with no room for the header", -30000, false, command(cmd::FileClose),
         "I/O File error. [39]"},
        {"a split with no room for the new database's header", -30000, false,
         [&] {
             ui->fileAnswers.push_back(data + "/split.dbl");
             command(cmd::Split)();
             // Nothing is left that would not open.
             EXPECT_TRUE(QDir(data).entryList({"split.*"}, QDir::Files).isEmpty());
         },
         "I/O File error. [39]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = data + "/limited.dbl";
        MakeDatabase(file, 400);
        CChFrameDB* frame = OpenDatabase(file);
        ASSERT_NE(frame, nullptr);
        if (c.edit)
            grow(frame);
        ui->boxes.clear();
        {
            // The limit starts after the edit has been typed and ends with this block, because the
            // tidying close below and the next case's new database need room to write.
            zendrel::test::FileSizeLimit limit(long(QFileInfo(file).size()) + c.limit);
            c.run();
        }
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.box});
        // Some commands may leave the window open after the failure. It is closed here without the
        // limit, and the count must reach 0 because the next case makes its database under the
        // same name.
        if (OpenDatabaseCount() != 0)
            command(cmd::FileClose)();
        ASSERT_EQ(OpenDatabaseCount(), 0);
    }

    // "Make Default", then closing the label window, which writes the file
    // of the label preferences again.
    ASSERT_NE(NewLabelWindow(), nullptr);
    const QFileDevice::Permissions open = QFileInfo(data).permissions();
    // Read and execute without write: files in the folder can still be reached, but none can be
    // created there. The old permissions are kept above and put back before the boxes are
    // compared.
    ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ui->boxes.clear();
    {
        zendrel::test::HonourFileModes modes;
        SetModalScript([](QDialog& shown) {
            // The script may be handed any modal dialog, so the cast picks out the preferences.
            // Make Default causes the first failed write, and Cancel then closes the dialog so
            // that the command can return.
            if (auto* dialog = dynamic_cast<CDlgPreferences*>(&shown)) {
                dialog->MakeDefaultButton()->click();
                dialog->CancelButton()->click();
            }
        });
        command(cmd::Preferences)();
        SetModalScript(nullptr);
        command(cmd::FileClose)();
    }
    QFile::setPermissions(data, open);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Access is denied. [5]"});
}

TEST_F(DBWindowTest, TheLastOfManyRecordsIsEditedAndReadBack) {
    const QString file = data + "/big.dbl";
    MakeDatabase(file, 32000);
    CChFrameDB* frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    CDBDocument* doc = Document(frame);
    CBrsListBox* list = List(frame);
    ASSERT_EQ(list->RowCount(), 32000);
    // The file is full: no record can be added.
    EXPECT_FALSE(host::QueryCommand(cmd::NewRecord).enabled);
    EXPECT_FALSE(host::QueryCommand(cmd::AddAsNewRecord).enabled);
    list->Scroll(ListBottom);
    // After scrolling to the bottom, the last record is in the last visible slot. With 20 visible
    // rows of 16 pixels that is slot 19, and the click lands at y 19 * 16 + 2 = 306, just inside
    // the row.
    const int lastSlot = list->VisibleRows() - 1;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, lastSlot * list->RowHeight() + 2));
    EXPECT_EQ(list->SelectedRow(), 31999);
    EXPECT_EQ(doc->FieldEditOf(FieldLastName)->text(), "Name31999");
    Type(frame, FieldCompany, QString::fromUtf8("Corvenna \xC3\xA9tude"));
    host::SendCommand(cmd::UpdateRecord);
    CDBRecord& record = doc->Engine()->CurrentRecord();
    // The bytes are copied out with their explicit length, because the record belongs to the
    // engine that is about to close and a zero byte must not end the copy early.
    const std::string image(reinterpret_cast<const char*>(record.Image()), size_t(record.ImageLength()));
    host::SendCommand(cmd::FileClose);
    Flush();

    frame = OpenDatabase(file);
    ASSERT_NE(frame, nullptr);
    doc = Document(frame);
    ASSERT_TRUE(doc->GoToRow(31999, CommitEdits::kNo, FocusEmptyRecord::kYes));
    CDBRecord& again = doc->Engine()->CurrentRecord();
    // The whole stored image is compared, so a change in any other field of the record would show
    // as well, not only one in the company.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.Image()), size_t(again.ImageLength())), image);
    EXPECT_EQ(doc->FieldEditOf(FieldCompany)->text(), QString::fromUtf8("Corvenna \xC3\xA9tude"));
}

}  // namespace
