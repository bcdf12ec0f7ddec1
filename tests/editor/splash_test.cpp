// The splash and About window and the web address link.
#include "support/app_fixture.h"

#include "editor/command_ids.h"
#include "editor/hyper_link.h"
#include "editor/splash_wnd.h"
#include "host/input.h"
#include "host/profile.h"
#include "platform/web_address.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The splash state is shared by the whole process, so each test starts from a fresh one
        // with the splash switched on.
        Splash() = SplashState();
        Splash().enabled = true;
    }
    // The window is closed first and its delayed deletion is carried out here, as no event loop
    // runs between tests. The state is reset once the window is gone, because closing changes it.
    // The opener is dropped since it may refer to variables of the finished test.
    void TearDown() override {
        if (CSplashWnd* s = CurrentSplash())
            s->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Splash() = SplashState();
        SetUrlOpener({});
    }
};

TEST_F(SplashTest, ShowsOnlyWhenEnabledAndOneAtATime) {
    Splash().enabled = false;
    ShowSplash(nullptr, 5000, SplashKind::Startup);
    EXPECT_EQ(CurrentSplash(), nullptr);
    Splash().enabled = true;
    ShowSplash(nullptr, 5000, SplashKind::Startup);
    CSplashWnd* first = CurrentSplash();
    ASSERT_NE(first, nullptr);
    // Allows up to a second of the five to pass before the check.
    EXPECT_GT(first->RemainingMs(), 4000);
    ShowSplash(nullptr, 10000, SplashKind::About);
    // The second request is ignored: the first window stays, though a longer time and the other
    // kind were asked for.
    EXPECT_EQ(CurrentSplash(), first);
    EXPECT_EQ(first->Link()->URL(), CompanyWebAddress());
    EXPECT_EQ(first->Link()->TextColour(), QColor(255, 255, 255));
}

TEST_F(SplashTest, AKeyClosesItAndGoesNoFurther) {
    QWidget target;
    target.show();
    struct Counter : QObject {
        int keys = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // Counts the key presses that get as far as the target. Returning false lets them go
            // on, so the filter does not affect what it measures.
            keys += e->type() == QEvent::KeyPress;
            return false;
        }
    } counter;
    target.installEventFilter(&counter);
    ShowSplash(nullptr, 5000, SplashKind::About);
    ASSERT_NE(CurrentSplash(), nullptr);
    QTest::keyPress(&target, Qt::Key_A);
    EXPECT_EQ(CurrentSplash(), nullptr);
    // The first press was used up by closing the splash. The second finds no splash and reaches
    // the target.
    EXPECT_EQ(counter.keys, 0);
    QTest::keyPress(&target, Qt::Key_A);
    EXPECT_EQ(counter.keys, 1);
}

TEST_F(SplashTest, AltCtrlAndShiftHeldSwitchToTheCredits) {
    host::ScriptedInput input;
    ShowSplash(nullptr, 5000, SplashKind::About);
    CSplashWnd* splash = CurrentSplash();
    ASSERT_NE(splash, nullptr);
    // The event itself carries no modifiers; the held keys come from the scripted input. The same
    // move sent twice gives different results because of the keys set in between.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(splash, &move);
    EXPECT_FALSE(Splash().creditsMode);
    input.setKey(host::vk::Menu, true);
    input.setKey(host::vk::Control, true);
    input.setKey(host::vk::Shift, true);
    QApplication::sendEvent(splash, &move);
    EXPECT_TRUE(Splash().creditsMode);
    // Closing ends the credits.
    splash->Close();
    EXPECT_FALSE(Splash().creditsMode);
}

TEST_F(SplashTest, TheLinkTipNamesWhereItGoes) {
    const struct {
        const char* address;
        const char* tip;
    } cases[] = {
        {"http://www.zendrel.example/", "Go to www.zendrel.example/"},
        {"HTTP://x.example", "Go to x.example"},
        {"mailto:info@zendrel.example", "E-mail info@zendrel.example"},
        {"https://www.zendrel.example/", "https://www.zendrel.example/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CHyperLink::TipText(c.address), QString::fromLatin1(c.tip)) << c.address;

    CHyperLink link;
    link.setText(QStringLiteral("www.zendrel.example"));
    link.Attach();
    EXPECT_EQ(link.URL(), QStringLiteral("http://www.zendrel.example"));
    EXPECT_EQ(link.toolTip(), QStringLiteral("Go to www.zendrel.example"));
    EXPECT_TRUE(link.font().bold());
}

TEST_F(SplashTest, AClickedLinkOpensOnceOrSaysWhyNot) {
    host::RecordingUiSink ui;
    QList<QUrl> opened;
    bool answer = true;
    // Holds answer by reference, so the test can turn success into failure between the two clicks.
    SetUrlOpener([&](const QUrl& url) {
        opened << url;
        return answer;
    });
    CHyperLink link;
    link.SetURL(QStringLiteral("https://www.zendrel.example/"));
    link.Attach();
    link.resize(200, 20);
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://www.zendrel.example/"));
    // A successful opening marks the link as visited and changes its colour.
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(link.TextColour(), QColor(85, 26, 139));

    answer = false;
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(5, 5));
    // Just the failed opening shows a message and beeps; the first click left no box behind.
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text,
              "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename "
              "extension.");
    EXPECT_EQ(ui.beeps, std::vector<int>{3});
}

class CompanyWebTest : public AppFixture {};

TEST_F(CompanyWebTest, TheHelpItemOpensTheOneSetting) {
    QList<QUrl> opened;
    SetUrlOpener([&](const QUrl& url) {
        opened << url;
        // Refusing keeps the command on its error path, so each of the two calls leaves a box and
        // a beep to count.
        return false;
    });
    ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    host::SendCommand(cmd::CompanyWeb);
    // The address is looked up when the command runs, so a changed setting works without a new
    // start.
    host::WriteProfileString("Settings", "Company Web Address", "https://labels.zendrel.example/");
    host::SendCommand(cmd::CompanyWeb);
    // The opener refers to the local list and must be gone before that list is.
    SetUrlOpener({});
    EXPECT_EQ(opened,
              (QList<QUrl>{QUrl("https://www.zendrel.example/"), QUrl("https://labels.zendrel.example/")}));
    EXPECT_EQ(ui->beeps, (std::vector<int>{3, 3}));
    ASSERT_EQ(ui->boxes.size(), 2u);
    EXPECT_EQ(ui->boxes[0].request.caption, "Error");
}

}  // namespace
