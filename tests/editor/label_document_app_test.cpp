/*
 * Runs the whole program through its commands and checks what a label document keeps from one
 * opening to the next. Commands go in through host::SendCommand, and the answers to questions they
 * will ask are queued on ui beforehand. Results are read from the document list, the active
 * subwindow and the files in the data folder. Where a test spans several runs of the program,
 * AppExit, Flush and Stop end one run before Start begins the next.
 */
#include "support/app_fixture.h"
#include "docmodel/curr_page.h"
#include "editor/command_ids.h"
#include "editor/doc_prefs.h"
#include "editor/label_type_list.h"
#include "editor/labels_autosave.h"
#include "editor/labels_doc.h"
#include "host/doc_manager.h"
#include "host/mdi_frame.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <optional>

namespace {

class LabelDocumentInApp : public AppFixture {
protected:
    // Takes the first label document in the manager's list, whichever window has the focus, so it
    // names a particular document only while a single one is open. Null means that none is left,
    // which the tests use to prove a close went through.
    CLabelsDoc* ActiveLabelDocument() const {
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* doc = dynamic_cast<CLabelsDoc*>(d))
                return doc;
        return nullptr;
    }
};

TEST_F(LabelDocumentInApp, ADocumentGetsItsWindowPageAndZoomBackWhenReopened) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
    host::SendCommand(cmd::NewLabel);
    CLabelsDoc* doc = ActiveLabelDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->lifecycleState, 11);

    // Saving an untitled document asks for its name.
    const QString path = zendrel::test::MakeTempFolder() + "/sheet.lbl";
    // The answer has to be queued before the command is sent, because the save asks for the name
    // while the command runs.
    ui->fileAnswers.push_back(path);
    host::SendCommand(cmd::FileSave);
    ASSERT_EQ(ui->fileDialogs.size(), 1u);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), "sheet.lbl");
    EXPECT_TRUE(QFileInfo::exists(path));

    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // Restored first, so that the rectangle set next belongs to the normal window and not to a
    // maximised one.
    sub->showNormal();
    sub->setGeometry(10, 20, 400, 300);
    doc->CurrPage()->SetZoom(1, 2, 2, true);
    host::SendCommand(cmd::FileClose);
    Flush();
    // From here the old pointer must not be used; doc is looked up again after the file is
    // reopened.
    ASSERT_EQ(ActiveLabelDocument(), nullptr);
    EXPECT_EQ(QFileInfo(Data("BVLDocPref")).size(), kDocPrefRecordSize);

    DocPrefRecord stored;
    ASSERT_TRUE(FindDocPrefRecord(QFile::encodeName(path).constData(), &stored));
    // setGeometry takes a width and a height while the record holds edges: 10 + 400 gives right
    // 410, and 20 + 300 gives bottom 320.
    EXPECT_EQ(stored.frameRect, (Rect{10, 20, 410, 320}));
    EXPECT_EQ(stored.zoomNumerator, 1);
    EXPECT_EQ(stored.zoomDenominator, 2);
    EXPECT_EQ(stored.page, 1);

    ASSERT_NE(app->OpenDocumentFile(path), nullptr);
    doc = ActiveLabelDocument();
    ASSERT_NE(doc, nullptr);
    // A document read from its file ends in state 12 after its first show, where the new one above
    // ended in 11.
    EXPECT_EQ(doc->lifecycleState, 12);
    EXPECT_EQ(doc->CurrPage()->Zoom().numerator, 1);
    EXPECT_EQ(doc->CurrPage()->Zoom().denominator, 2);
    EXPECT_FALSE(doc->IsModified());
    sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    // Put back within the room the main frame has now.
    const QRect area = sub->mdiArea()->viewport()->rect();
    // The workspace depends on the screen the test runs on, so the expected rectangle goes through
    // the same clamp and is not written as fixed numbers.
    const Rect r = ClampIntoClientArea(Rect{10, 20, 410, 320}, Rect{0, 0, area.width(), area.height()});
    EXPECT_EQ(sub->geometry(), QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

TEST_F(LabelDocumentInApp, AutosaveFollowsThePreferencesOfAShownDocument) {
    LabelPrefs prefs;
    prefs.autosaveOn = 1;
    prefs.autosaveMinutes = 10;
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    // Written before the document is made, so that the new document starts with autosave already
    // on.
    ASSERT_EQ(WriteLabelPrefs(prefs), 0);
    ExtensionPoints().chooseLabelType = [](CLabelType& type) { return FirstBuiltInLabelType(&type); };
    host::SendCommand(cmd::NewLabel);
    CLabelsDoc* doc = ActiveLabelDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(AutosaveTimerOf(doc), 0);
    // Untitled, a tick changes nothing and asks for nothing.
    doc->SetModifiedFlag(true);
    // The tick is called directly with the timer's id, so the test need not wait the ten minutes.
    AutosaveTick(AutosaveTimerOf(doc));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(ui->fileDialogs.empty());
    EXPECT_TRUE(ui->boxes.empty());
    // The document is still marked as changed, so closing it asks whether to save; No lets it go
    // without a file name.
    ui->queueAnswer(host::BoxNo);
    host::SendCommand(cmd::FileClose);
    Flush();
    EXPECT_EQ(ActiveLabelDocument(), nullptr);
}

// Every document writes the Quick Address defaults to "BVLLBPref" as it
// closes: a folder that takes no file is told at the first close, not at
// every one, and told again once a write has got through.
TEST_F(LabelDocumentInApp, QuickAddressDefaultsThatCannotBeWrittenAreToldOnce) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    const auto closeNewLabel = [this] {
        host::SendCommand(cmd::NewLabel);
        EXPECT_NE(ActiveLabelDocument(), nullptr);
        host::SendCommand(cmd::FileClose);
        Flush();
        EXPECT_EQ(ActiveLabelDocument(), nullptr);
    };
    const QFileDevice::Permissions open = QFileInfo(data).permissions();
    const std::vector<std::string> told{"Access is denied. [5]"};
    // In each round the first close succeeds in silence, the second fails and is told, and the
    // third fails silently. The second round shows that the successful close at its start makes
    // the next failure worth telling again.
    for (int round = 0; round < 2; ++round) {
        closeNewLabel();
        EXPECT_TRUE(ui->boxes.empty());
        ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            // Lives just for the two closes that are meant to fail, and ends before the folder's
            // permissions are put back.
            zendrel::test::HonourFileModes modes;
            closeNewLabel();
            closeNewLabel();
        }
        QFile::setPermissions(data, open);
        EXPECT_EQ(BoxTexts(), told) << round;
        ui->boxes.clear();
    }
}

// Saved while maximised, the program left and started again: the window
// reopened from the recent-file list is whole and inside the workspace,
// and so it is whatever window the record holds. A record too small to
// work in opens where a first new window comes up when it is restored.
TEST_F(LabelDocumentInApp, AReopenedWindowIsWholeAndInsideTheWorkspace) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::NewLabel);
    ASSERT_NE(ActiveLabelDocument(), nullptr);
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // A precondition: the first case below is about the record a maximised window leaves.
    ASSERT_TRUE(sub->isMaximized());
    const QString path = zendrel::test::MakeTempFolder() + "/maximised.lbl";
    ui->fileAnswers.push_back(path);
    host::SendCommand(cmd::FileSave);
    ASSERT_TRUE(QFileInfo::exists(path));
    host::SendCommand(cmd::AppExit);
    Flush();
    Stop();
    const QByteArray pathText = QFile::encodeName(path);
    // A case without a rectangle uses the record as the program left it, so it must come first:
    // the later ones overwrite that record. The sizes bracket the limit for a usable window: 75 x
    // 100, 40 x 10 and 120 x 128 fall back to the default place, while 300 x 250 is kept.
    const struct {
        const char* what;
        std::optional<Rect> stored;
        bool atDefault;
    } cases[] = {
        {"saved maximised", std::nullopt, false},
        {"tiny at the right edge", Rect{1173, 300, 1248, 400}, true},
        {"far outside", Rect{5000, -3000, 5040, -2990}, true},
        {"larger than the screen", Rect{-400, -300, 4000, 3000}, false},
        {"the least a window can be", Rect{0, 0, 120, 128}, true},
        {"small but worth working in", Rect{30, 40, 330, 290}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stored) {
            // The record is read, changed and stored again while the program is stopped, so its
            // other fields, such as page and zoom, stay as they were.
            DocPrefRecord record;
            ASSERT_TRUE(FindDocPrefRecord(pathText.constData(), &record));
            record.frameRect = *c.stored;
            ASSERT_EQ(StoreDocPrefRecord(record), 0);
        }
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        Flush();
        ASSERT_TRUE(host::SendCommand(cmd::RecentFile1));
        CLabelsDoc* doc = ActiveLabelDocument();
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetPathName(), path);
        Flush();
        sub = app->MainFrame()->MdiArea()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        const QRect workspace = sub->mdiArea()->viewport()->rect();
        const QRect shown = sub->geometry();
        EXPECT_TRUE(workspace.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " in "
            << workspace.width() << "x" << workspace.height();
        // The larger of the two minimums in each direction; a window below it would be cut off.
        const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
        EXPECT_GE(shown.width(), least.width());
        EXPECT_GE(shown.height(), least.height());
        if (c.stored && !c.atDefault) {
            const QRect stored(c.stored->left, c.stored->top, c.stored->right - c.stored->left,
                               c.stored->bottom - c.stored->top);
            // A record that fits is taken as it stands.
            if (workspace.contains(stored)) {
                EXPECT_EQ(shown, stored);
            }
        }
        if (c.atDefault) {
            EXPECT_GE(shown.width(), workspace.width() / 2);
            EXPECT_GE(shown.height(), workspace.height() / 2);
            // The reopened window goes first, so that the new one is placed as a first window
            // would be. Its geometry is already copied into shown, and sub is not used again.
            host::SendCommand(cmd::FileClose);
            Flush();
            host::SendCommand(cmd::NewLabel);
            QMdiSubWindow* fresh = app->MainFrame()->MdiArea()->activeSubWindow();
            ASSERT_NE(fresh, nullptr);
            // New windows come up maximised here, so the default place shows only after a restore.
            fresh->showNormal();
            EXPECT_EQ(shown, fresh->geometry());
        }
        host::SendCommand(cmd::AppExit);
        Flush();
        Stop();
    }
}

// Two windows made maximised, Restore pressed, the second saved, the
// program left and started again: the window comes back at the size it
// was saved at, large enough to work in.
TEST_F(LabelDocumentInApp, AWindowMadeBesideAMaximisedOneIsReopenedLargeEnoughToWorkIn) {
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::NewLabel);
    host::SendCommand(cmd::NewLabel);
    QMdiSubWindow* sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->isMaximized());
    sub->showNormal();
    // Taken after the restore and before the save, this is the rectangle the second run has to
    // bring back.
    const QRect saved = sub->geometry();
    const QString path = zendrel::test::MakeTempFolder() + "/second.lbl";
    ui->fileAnswers.push_back(path);
    host::SendCommand(cmd::FileSave);
    ASSERT_TRUE(QFileInfo::exists(path));
    host::SendCommand(cmd::AppExit);
    Flush();
    Stop();

    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    Flush();
    ASSERT_TRUE(host::SendCommand(cmd::RecentFile1));
    Flush();
    sub = app->MainFrame()->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    const QRect workspace = sub->mdiArea()->viewport()->rect();
    EXPECT_EQ(sub->geometry(), saved);
    // Half the workspace in each direction is the measure for large enough to work in, as in the
    // test above.
    EXPECT_GE(sub->width(), workspace.width() / 2);
    EXPECT_GE(sub->height(), workspace.height() / 2);
    host::SendCommand(cmd::AppExit);
    Flush();
    Stop();
}

}  // namespace
