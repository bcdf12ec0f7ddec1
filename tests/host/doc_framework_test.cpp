#include "host/child_frame.h"
#include "host/doc_manager.h"
#include "host/doc_template.h"
#include "host/document.h"
#include "host/mdi_frame.h"
#include "host/ui_sink.h"
#include "host/view.h"
#include "support/test_environment.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

// Shared by every test document, as the template creates them out of the test's reach. The count
// of living ones rises and falls in their constructor and destructor, so 0 at the end proves that
// nothing leaked.
struct Log {
    std::vector<std::string> calls;
    int alive = 0;
};
Log gLog;

class TestDoc : public host::Document {
public:
    TestDoc() { ++gLog.alive; }
    ~TestDoc() override { --gLog.alive; }
    bool OnOpenDocument(const QString& path) override {
        gLog.calls.push_back("open " + path.toStdString());
        // Any path ending in "bad.tst" fails to open, which is how a test brings about a failed
        // load. The call is logged first, so failures show in the log too.
        return !path.endsWith("bad.tst");
    }
    bool OnSaveDocument(const QString& path) override {
        gLog.calls.push_back("save " + path.toStdString());
        SetModifiedFlag(false);
        return true;
    }
    // Each target claims one id of its own: the view 1, the document 2, the application 5. A
    // handled command therefore shows that the route got as far as that target, and 7, claimed by
    // none of them, must fall through.
    bool OnCommand(int id) override { return id == 2; }
    bool OnUpdateCommand(int id, host::CommandState& s) override {
        if (id != 2)
            return false;
        s.SetCheck(1);
        return true;
    }
};

class TestView : public host::View {
public:
    using View::View;
    bool OnCommand(int id) override { return id == 1; }
};

class TestApp : public host::CommandTarget {
public:
    bool OnCommand(int id) override { return id == 5; }
};

class DocFramework : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is global and outlives the fixture, so entries of the previous test are dropped
        // here.
        gLog = {};
        main_ = new host::MdiFrameWindow;
        host::SetMainFrame(main_);
        // The string holds seven fields parted by line breaks. The fifth, ".tst", is the
        // extension, and the seventh, "Test File", the registered type name.
        auto t = std::make_unique<host::DocTemplate>(
            900, "Test\nTest\nTest\nTest (*.tst)\n.tst\nZendrel.Test\nTest File", [] { return new TestDoc; },
            [] { return new host::ChildFrame; }, [](QWidget* parent) { return new TestView(parent); });
        // The plain pointer is taken before the manager becomes the owner; it stays usable until
        // TearDown clears the manager.
        tmpl_ = t.get();
        host::TheDocManager().AddTemplate(std::move(t));
        host::SetApplicationTarget(&app_);
    }
    void TearDown() override {
        // The order matters: documents close while their template and main window still exist, the
        // deferred deletes then destroy what the closing left, and only after that do the
        // templates go. The application target is unset because app_ dies with the fixture.
        host::TheDocManager().CloseAllDocuments();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host::TheDocManager().Clear();
        host::SetApplicationTarget(nullptr);
        delete main_;
    }
    host::Document* NewDoc() { return tmpl_->OpenDocumentFile(QString()); }
    // Qt carries out deleteLater only when the deferred-delete event is delivered. No event loop
    // runs in these tests, so it is delivered by hand.
    void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    host::MdiFrameWindow* main_ = nullptr;
    host::DocTemplate* tmpl_ = nullptr;
    TestApp app_;
    host::RecordingUiSink ui_;
};

TEST_F(DocFramework, DocStringFields) {
    std::string s;
    EXPECT_TRUE(tmpl_->GetDocString(s, host::DocTemplate::filterExt));
    EXPECT_EQ(s, ".tst");
    EXPECT_TRUE(tmpl_->GetDocString(s, host::DocTemplate::regFileTypeName));
    EXPECT_EQ(s, "Test File");
    // The extension is matched without regard to case.
    EXPECT_TRUE(tmpl_->MatchesExtension("/x/A.TST"));
    EXPECT_FALSE(tmpl_->MatchesExtension("/x/a.lbl"));
}

TEST_F(DocFramework, NewDocumentsAreNumberedAndShownInTheMdiArea) {
    host::Document* a = NewDoc();
    host::Document* b = NewDoc();
    ASSERT_TRUE(a && b);
    // Numbering starts at 1 here because each test registers a fresh template.
    EXPECT_EQ(a->GetTitle(), "Test1");
    EXPECT_EQ(b->GetTitle(), "Test2");
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 2);
    EXPECT_EQ(main_->MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(a->Views().size(), 1u);
}

TEST_F(DocFramework, ClosingAskAboutModifiedDocuments) {
    struct Case {
        int answer;
        bool closed;
        size_t saves;
        QString saveAs;
    } cases[] = {
        {host::BoxNo, true, 0, {}},
        {host::BoxCancel, false, 0, {}},
        {host::BoxYes, true, 1, "/tmp/chosen.tst"},
        {host::BoxYes, false, 0, {}},  // Yes, then the Save As dialog is cancelled
    };
    // A cancelled box and a cancelled Save As both leave the document open. Only the third case
    // reaches OnSaveDocument, so only there does the log gain an entry.
    for (const Case& c : cases) {
        gLog.calls.clear();
        ui_.boxes.clear();
        host::Document* doc = NewDoc();
        doc->SetModifiedFlag();
        ui_.queueAnswer(c.answer);
        if (!c.saveAs.isEmpty())
            ui_.fileAnswers.push_back(c.saveAs);
        host::ChildFrame* frame = doc->Views().front()->GetParentFrame();
        frame->OnClose();
        Flush();
        ASSERT_EQ(ui_.boxes.size(), 1u);
        EXPECT_EQ(ui_.boxes[0].request.text.substr(0, 13), "Save changes ");
        EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), c.closed ? 0 : 1) << c.answer;
        EXPECT_EQ(gLog.calls.size(), c.saves);
        // Two of the cases leave their document open. It is closed here so that the next round's
        // count starts from none.
        host::TheDocManager().CloseAllDocuments();
        Flush();
    }
    EXPECT_EQ(gLog.alive, 0);
}

TEST_F(DocFramework, UnmodifiedDocumentClosesWithoutAsking) {
    host::Document* doc = NewDoc();
    doc->Views().front()->GetParentFrame()->OnClose();
    Flush();
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(gLog.alive, 0);
    EXPECT_TRUE(main_->MdiArea()->subWindowList().isEmpty());
}

TEST_F(DocFramework, OpeningTheSameFileTwiceGivesTheOpenDocument) {
    QString path = zendrel::test::MakeTempFolder() + "/one.tst";
    host::Document* a = host::TheDocManager().OpenDocumentFile(path);
    host::Document* b = host::TheDocManager().OpenDocumentFile(path);
    EXPECT_EQ(a, b);
    // One "open" entry means the second call did not load the file again.
    EXPECT_EQ(gLog.calls.size(), 1u);
    EXPECT_EQ(a->GetTitle(), "one.tst");
    EXPECT_EQ(host::TheDocManager().RecentFiles().front(), path);
}

TEST_F(DocFramework, FailedOpenLeavesNothingBehind) {
    // TestDoc refuses this path, so the document already made for it must be destroyed again,
    // together with its window.
    EXPECT_EQ(host::TheDocManager().OpenDocumentFile("/tmp/bad.tst"), nullptr);
    Flush();
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 0);
    EXPECT_EQ(gLog.alive, 0);
    EXPECT_TRUE(main_->MdiArea()->subWindowList().isEmpty());
}

TEST_F(DocFramework, CommandsTravelViewDocumentFrameMainApplication) {
    NewDoc();
    // Routing starts at the active child frame, so one is activated by hand before any command is
    // sent.
    main_->MdiArea()->setActiveSubWindow(main_->MdiArea()->subWindowList().front());
    ASSERT_NE(main_->ActiveChildFrame(), nullptr);
    EXPECT_TRUE(host::RouteCommand(1));  // view
    EXPECT_TRUE(host::RouteCommand(2));  // document
    EXPECT_TRUE(host::RouteCommand(5));  // application
    EXPECT_FALSE(host::RouteCommand(7));
    // The 1 comes from TestDoc::OnUpdateCommand. A command that no target answers for is reported
    // as disabled.
    EXPECT_EQ(host::QueryCommand(2).check, 1);
    EXPECT_FALSE(host::QueryCommand(7).enabled);
}

TEST_F(DocFramework, MainFrameCloseCanBeCancelled) {
    host::Document* doc = NewDoc();
    doc->SetModifiedFlag();
    ui_.queueAnswer(host::BoxCancel);
    main_->show();
    // QWidget::close returns false when the close event is refused, here because the question
    // about the modified document was cancelled. The second try answers No and goes through.
    EXPECT_FALSE(main_->close());
    EXPECT_EQ(host::TheDocManager().GetOpenDocumentCount(), 1);
    ui_.queueAnswer(host::BoxNo);
    EXPECT_TRUE(main_->close());
    Flush();
    EXPECT_EQ(gLog.alive, 0);
}

TEST_F(DocFramework, RecentFilesKeepTheNewestFour) {
    auto& dm = host::TheDocManager();
    // Five entries leave f5, f4, f3, f2, the oldest having dropped out. Adding f3 again moves it
    // to the front and makes no second entry.
    for (int i = 1; i <= 5; ++i)
        dm.AddToRecentFiles(QStringLiteral("/f%1").arg(i));
    dm.AddToRecentFiles("/f3");
    EXPECT_EQ(dm.RecentFiles(), (QStringList{"/f3", "/f5", "/f4", "/f2"}));
    dm.SaveRecentFiles();
    // Added after saving, so it must be gone once the list is loaded: loading replaces the list
    // and does not merge into it.
    dm.AddToRecentFiles("/other");
    dm.LoadRecentFiles();
    EXPECT_EQ(dm.RecentFiles(), (QStringList{"/f3", "/f5", "/f4", "/f2"}));
}

}  // namespace
