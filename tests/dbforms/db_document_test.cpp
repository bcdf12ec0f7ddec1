// The database document on its own: new, open and close, and the two
// busy windows.
#include "dbengine/db_engine.h"
#include "dbengine/open_database_table.h"
#include "dbforms/db_document.h"
#include "dbforms/db_progress_dlg.h"
#include "host/input_hook.h"
#include "host/ui_sink.h"
#include "platform/input_state.h"
#include "support/test_environment.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

using zendrel::test::MakeTempFolder;

// Takes database documents through new, open and close without a frame window, and drives the busy
// and progress windows by calling Step() directly. The file dialog's answer is queued in ui before
// OnNewDocument() asks for it, and message boxes are read back from ui afterwards. Destroying a
// document closes its database, so tests end its lifetime before they look at the file or the
// table of open databases. autoDelete is off because a unique_ptr or the stack owns each document.
class DBDocumentTest : public ::testing::Test {
protected:
    void SetUp() override { folder = MakeTempFolder(); }
    std::unique_ptr<CDBDocument> NewDocument(const QString& path) {
        auto doc = std::make_unique<CDBDocument>();
        doc->autoDelete = false;
        ui.fileAnswers.push_back(path);
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }
    host::RecordingUiSink ui;
    QString folder;
};

TEST_F(DBDocumentTest, NewAsksForTheFileMakesItAndJoinsTheTable) {
    auto doc = NewDocument(folder + "/people.dbl");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].title, QStringLiteral("Create New Database As:"));
    EXPECT_TRUE(ui.fileDialogs[0].save);
    EXPECT_EQ(ui.fileDialogs[0].defaultSuffix, QStringLiteral("dbl"));
    // The state tells how the database came to be open: 1 after New, 2 after Open, and 0 while
    // there is none.
    EXPECT_EQ(doc->OpenState(), 1);
    EXPECT_EQ(doc->GetPathName(), folder + "/people.dbl");
    for (const char* ext : {".dbl", ".mbl"})
        EXPECT_TRUE(QFile::exists(folder + "/people" + ext)) << ext;
    EXPECT_EQ(OpenDatabaseCount(), 1);
    EXPECT_EQ(doc->Engine()->DataStart(), 8000);
    EXPECT_FALSE(doc->OnSaveDocument(doc->GetPathName()));
    doc.reset();
    EXPECT_EQ(OpenDatabaseCount(), 0);
    EXPECT_GE(QFile(folder + "/people.dbl").size(), 8000);
}

TEST_F(DBDocumentTest, NewLeftWithCancelMakesNothing) {
    CDBDocument doc;
    doc.autoDelete = false;
    // No answer was queued in ui.fileAnswers, which the recording sink treats as Cancel.
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(OpenDatabaseCount(), 0);
    EXPECT_EQ(doc.OpenState(), 0);
}

TEST_F(DBDocumentTest, AMemoFileOpensItsDatabase) {
    // Dropping the document at once closes the new database, so the open below starts from files
    // on disk.
    NewDocument(folder + "/people.dbl").reset();
    CDBDocument doc;
    doc.autoDelete = false;
    ASSERT_TRUE(doc.OnOpenDocument(folder + "/people.mbl"));
    EXPECT_EQ(doc.OpenState(), 2);
    EXPECT_EQ(std::string(doc.Engine()->Path().extension), ".dbl");
    EXPECT_GT(doc.FastFillFieldPos(1), 0);
    EXPECT_EQ(doc.FastFillFieldPos(5), 0);
    doc.OnViewsReady(CDBDocument::BrowserView);
    doc.OnViewsReady(CDBDocument::FormView);
    EXPECT_EQ(doc.Engine()->LiveRecordCount(), 0);
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DBDocumentTest, AHeaderOfAnotherLayoutKeepsItsReservedWordsAndKeySearchThroughOpenAndClose) {
    const QString path = folder + "/people.dbl";
    NewDocument(path).reset();
    std::string bytes = zendrel::test::ReadFile(path);
    ASSERT_GE(bytes.size(), 8000u);
    bytes[47] = 100;  // layout mark 100 (big-endian)
    const std::string reserved48 = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c";
    const std::string reserved64 = "\x11\x12\x13\x14";
    bytes.replace(48, 12, reserved48);
    bytes.replace(64, 4, reserved64);
    // The find box's last text, and a search text that goes.
    const std::string keySearch = "\005Baker";
    // The file keeps this text as a length byte and then its characters, 6 bytes for "Baker". The
    // length is written in octal because a hex escape would run on into the B and the a, which are
    // hex digits too.
    bytes.replace(2992, keySearch.size(), keySearch);
    bytes.replace(2864, 6, "\005Smith");
    zendrel::test::WriteFile(path, bytes);
    {
        // The inner scope closes the document before the file is read again, so the checks below
        // see what closing wrote.
        CDBDocument doc;
        doc.autoDelete = false;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        doc.OnViewsReady(CDBDocument::BrowserView);
        doc.OnViewsReady(CDBDocument::FormView);
        EXPECT_STREQ(doc.Header().keySearchText, "Baker");
        EXPECT_STREQ(doc.Header().searchText, "");
    }
    const std::string after = zendrel::test::ReadFile(path);
    ASSERT_GE(after.size(), 8000u);
    // Closing writes the layout mark as 200 in place of the 100 set above, while the reserved
    // bytes come back as they were.
    EXPECT_EQ(after[47], char(200));
    EXPECT_EQ(after.substr(48, 12), reserved48);
    EXPECT_EQ(after.substr(64, 4), reserved64);
    EXPECT_EQ(after.substr(2992, keySearch.size()), keySearch);
    // A zero length byte makes the stored search text empty, whatever characters follow it.
    EXPECT_EQ(after[2864], 0);
}

TEST_F(DBDocumentTest, FilesThatCannotBeDatabasesAreRefused) {
    const struct {
        const char* name;
        std::string bytes;
        bool create;
        const char* message;
    } cases[] = {
        {"missing.dbl", "", false, "Erorr Open Database. [2]"},
        {"short.dbl", std::string(100, '\x40'), true, "Erorr Open Database."},
    };
    for (const auto& c : cases) {
        ui.boxes.clear();
        const QString path = folder + "/" + c.name;
        if (c.create)
            zendrel::test::WriteFile(path, c.bytes);
        CDBDocument doc;
        doc.autoDelete = false;
        EXPECT_FALSE(doc.OnOpenDocument(path)) << c.name;
        ASSERT_FALSE(ui.boxes.empty()) << c.name;
        // Just the last box is compared, so an earlier one would not fail the case.
        EXPECT_EQ(ui.boxes.back().request.text, c.message) << c.name;
        EXPECT_EQ(OpenDatabaseCount(), 0);
    }
}

TEST(BusyWindowTest, NestedWindowsOfAKindSwitchTheFilterOnceEach) {
    // The list of calls is shared by the whole process, so calls from earlier tests have to go
    // before the count below means anything.
    host::HookCalls().clear();
    {
        CDlgWorking outer(false, "Sorting...", nullptr, 10);
        CDlgWorking inner(true, "Closing...", nullptr, 0);
        EXPECT_EQ(CDlgWorking::OpenWindows(), 2);
        outer.Step();
        EXPECT_EQ(outer.Position(), 1);
    }
    EXPECT_EQ(CDlgWorking::OpenWindows(), 0);
    // Two windows opening and closing make two calls, not four: on with the outer window, which
    // opens first, and off when the last one closes.
    ASSERT_EQ(host::HookCalls().size(), 2u);
    EXPECT_EQ(host::HookCalls()[0].hook, 6);
    EXPECT_EQ(host::HookCalls()[0].on, 1);
    EXPECT_EQ(host::HookCalls()[1].on, 0);
}

TEST(BusyWindowTest, AProgressWindowWaitsForItsThreshold) {
    CDlgDBProgress progress("people.dbl", "Finding...", 500, 100, 0);
    for (int i = 0; i < 100; ++i)
        progress.Step();
    EXPECT_FALSE(progress.isVisible());
    // The threshold has to be passed, not just reached: after 100 steps the window is still
    // hidden, and step 101 shows it.
    progress.Step();
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(DBProgress::OpenCount(), 1);
}

// A step lets events through without pausing: an operation of 32,000 records
// must not spend half a minute waiting on the clock.
TEST(BusyWindowTest, StepsDoNotPause) {
    CDlgDBProgress progress("people.dbl", "Importing...", 3000, 100, 0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3000; ++i)
        progress.Step();
    // Over 3000 steps this leaves about 0.67 ms for each, so even a 1 ms pause in Step() would
    // take 3 seconds and fail.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
}

TEST(BusyWindowTest, EscAndTheCloseBoxStopTheOperationButNeverHideTheWindow) {
    // The abort request is process-wide; one left over from an earlier test would make the check
    // after Esc meaningless.
    EXPECT_FALSE(UserAbortRequested());
    {
        CDlgWorking working(false, "Deleting...", nullptr, 10);
        CDlgDBProgress progress("people.dbl", "Finding...", 5, 1, 1);
        progress.Step();
        QTest::keyClick(&working, Qt::Key_Escape);
        EXPECT_TRUE(working.isVisible());
        // Read before progress.close(), so the request seen here comes from Esc in the other
        // window.
        EXPECT_TRUE(UserAbortRequested());
        // Closing a Qt widget normally hides it; this window has to refuse and stay up until its
        // operation destroys it.
        progress.close();
        EXPECT_TRUE(progress.isVisible());
    }
    // The request ends with the operation.
    EXPECT_FALSE(UserAbortRequested());
}

}  // namespace
