/*
 * Checks the text, beeps and icon of the database error box and how the busy hook is handled
 * around it. Two tests put a ScriptedDBHost in place, which collects the box texts; the last has
 * none, so the text arrives at the RecordingUiSink instead. The list of hook calls and the busy
 * filter outlive a test, so the one that uses them clears them itself.
 */
#include "dbengine/db_error.h"

#include "dbengine/db_host.h"
#include "host/input.h"
#include "host/input_hook.h"
#include "host/ui_sink.h"
#include "scripted_db_host.h"

#include <gtest/gtest.h>

namespace {

TEST(ShowDBErrorTest, TagIsFollowedDirectlyByTheMessageAfterAnInformationBeep) {
    host::RecordingUiSink ui;
    ScriptedDBHost db;
    ShowDBError("[3]", 9);
    // Without a tag the message stands alone, and code 0 has no message, so the third box is the
    // bare tag.
    ShowDBError(nullptr, 8);
    ShowDBError("[10]", 0);
    ASSERT_EQ(db.engineBoxes.size(), 3u);
    EXPECT_EQ(db.engineBoxes[0],
              "[3]Index file is damaged. Please remove Index file and reopen the Database.");
    EXPECT_EQ(db.engineBoxes[1], "Database is damaged. Please reopen the Database.");
    EXPECT_EQ(db.engineBoxes[2], "[10]");
    EXPECT_EQ(ui.beeps, (std::vector<int>{4, 4, 4}));
}

TEST(ShowDBErrorTest, BusyHookIsOffAroundTheBoxOnlyWhileAProgressWindowIsUp) {
    host::RecordingUiSink ui;
    ScriptedDBHost db;
    host::HookCalls().clear();
    ShowDBError("[1]", 9);
    EXPECT_TRUE(host::HookCalls().empty());
    {
        // The window lives to the end of the block, where OpenCount falls back to 0; the box is
        // shown while it is 1.
        auto working = DatabaseHost().OpenWorking("Sorting...", 10);
        EXPECT_EQ(DBProgress::OpenCount(), 1);
        ShowDBError("[1]", 9);
    }
    EXPECT_EQ(DBProgress::OpenCount(), 0);
    ASSERT_EQ(host::HookCalls().size(), 2u);
    EXPECT_EQ(host::HookCalls()[0].ordinal, 4);
    EXPECT_EQ(host::HookCalls()[0].hook, 6);
    EXPECT_EQ(host::HookCalls()[0].on, 0);
    EXPECT_EQ(host::HookCalls()[1].on, 1);
    // The busy filter is back on for the window that was still open.
    EXPECT_TRUE(host::InputTracker::instance().busyFilter());
    host::InputTracker::instance().setBusyFilter(false);
    host::HookCalls().clear();
}

TEST(ShowDBErrorTest, WithoutAnApplicationTheBoxIsTheStopAlert) {
    host::RecordingUiSink ui;
    ShowDBError("[2]", 9);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text,
              "[2]Index file is damaged. Please remove Index file and reopen the Database.");
    EXPECT_EQ(ui.boxes[0].request.icon, host::BoxIcon::Error);
    EXPECT_EQ(ui.boxes[0].request.buttons, host::BoxButtons::Ok);
}

}  // namespace
