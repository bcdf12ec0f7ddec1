/*
 * Shows alerts and reads back what reached the user interface sink instead of a screen. The
 * recording sink keeps each box with its icon, buttons, caption and text, and hands out queued
 * answers, which the alert calls turn into their results. Texts come in directly, from a string
 * table by group and index, or from a file error code. The menu tests stand apart: they build a
 * small menu bar and look up submenus by title and items by command.
 */
#include "editor/command_ids.h"
#include "platform/alerts.h"

#include "host/cp1252.h"
#include "host/ui_sink.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>
#include <string>

namespace {

class AlertTest : public ::testing::Test {
protected:
    // Needs at least one box shown beforehand, since back() on an empty list is undefined.
    const host::BoxRequest& lastBox() const { return ui.boxes.back().request; }
    host::RecordingUiSink ui;
};

TEST_F(AlertTest, KindsGiveIconButtonsAndTitleCaption) {
    // The kinds 12345 and 0 are unknown and fall back to the error icon with OK alone. Of the
    // kinds listed, only AlertConfirm offers Cancel.
    struct Case {
        int32_t kind;
        host::BoxIcon icon;
        host::BoxButtons buttons;
    } cases[] = {
        {AlertInfo, host::BoxIcon::Information, host::BoxButtons::Ok},
        {AlertConfirm, host::BoxIcon::Question, host::BoxButtons::OkCancel},
        {AlertError, host::BoxIcon::Error, host::BoxButtons::Ok},
        {AlertQuestion, host::BoxIcon::Question, host::BoxButtons::Ok},
        {12345, host::BoxIcon::Error, host::BoxButtons::Ok},
        {0, host::BoxIcon::Error, host::BoxButtons::Ok},
    };
    for (const Case& c : cases) {
        ShowAlert(c.kind, "Message", "", "", "");
        EXPECT_EQ(lastBox().icon, c.icon) << c.kind;
        EXPECT_EQ(lastBox().buttons, c.buttons) << c.kind;
        EXPECT_EQ(lastBox().caption, "Zendrel") << c.kind;
        EXPECT_EQ(lastBox().text, "Message") << c.kind;
    }
}

TEST_F(AlertTest, CodeFollowsTheTextInBrackets) {
    // Code 0 means no code and adds nothing; a negative one keeps its sign.
    struct Case {
        int32_t code;
        const char* shown;
    } cases[] = {
        {0, "Disk error"},
        {32, "Disk error [32]"},
        {-12345, "Disk error [-12345]"},
        {2147483647, "Disk error [2147483647]"},
    };
    for (const Case& c : cases) {
        ShowErrorAlert("Disk error", c.code);
        EXPECT_EQ(lastBox().text, c.shown) << c.code;
        EXPECT_EQ(lastBox().icon, host::BoxIcon::Error);
    }
}

TEST_F(AlertTest, PartsAreBlankSeparated) {
    // The empty last part leaves no trailing blank. Further down, null parts count as empty ones.
    ShowAlert(AlertError, "Picture file not found.", "/tmp/a.eps", "( EPS File ).", "");
    EXPECT_EQ(lastBox().text, "Picture file not found. /tmp/a.eps ( EPS File ).");
    // An empty part between others keeps its place.
    ShowAlert(AlertInfo, "A", "", "C", nullptr);
    EXPECT_EQ(lastBox().text, "A  C");
    // A text's own trailing blank is kept.
    ShowAlert(AlertInfo, "Invalid picture file path ", nullptr, nullptr, nullptr);
    EXPECT_EQ(lastBox().text, "Invalid picture file path ");
}

TEST_F(AlertTest, LongTextIsCutAt511Characters) {
    const std::string text(600, 'x');
    // The limit holds for the finished text: the code would come after 600 characters, so it is
    // lost along with the last 89 of them.
    ShowErrorAlert(text.c_str(), 5);
    EXPECT_EQ(lastBox().text, std::string(511, 'x'));
}

TEST_F(AlertTest, ResultsAreMappedFromTheButtons) {
    // A confirm gives 1 for OK and 0 for Cancel. ShowAlert itself hands back the sink's answer for
    // an info box, here BoxYes.
    ui.queueAnswer(host::BoxOk);
    EXPECT_EQ(ShowConfirmAlert("Continue?", 0), 1);
    ui.queueAnswer(host::BoxCancel);
    EXPECT_EQ(ShowConfirmAlert("Continue?", 0), 0);
    EXPECT_EQ(ShowInfoAlert("Done", 0), 1);
    EXPECT_EQ(ShowQuestionAlert("Hm", 0), 1);
    EXPECT_EQ(lastBox().icon, host::BoxIcon::Question);
    ui.queueAnswer(host::BoxYes);
    EXPECT_EQ(ShowAlert(AlertInfo, "Other", "", "", ""), host::BoxYes);
}

TEST_F(AlertTest, ByIdShowsGroupBasePlusIndex) {
    EXPECT_EQ(ShowErrorAlertById(GroupDatabase, 4, 0), 1);
    EXPECT_EQ(lastBox().text, "Invalid Date.");
    EXPECT_EQ(lastBox().icon, host::BoxIcon::Error);

    ShowQuestionAlertById(GroupDatabase, 6, 0);
    EXPECT_EQ(lastBox().text,
              "Incorrect State Abbreviations.\n"
              "Check Data Entry Options Verification Tab for International codes.");
    EXPECT_EQ(lastBox().icon, host::BoxIcon::Question);
    EXPECT_EQ(lastBox().buttons, host::BoxButtons::Ok);

    // The last argument is the code: 28 follows the table's text in brackets, while 0 adds none.
    ShowErrorAlertById(GroupFileManager, 7, 28);
    EXPECT_EQ(lastBox().text, "Can't create temporary file.\nClose application and restart system. [28]");

    ui.queueAnswer(host::BoxCancel);
    EXPECT_EQ(ShowConfirmAlertById(GroupDatabase, 26, 0), 0);
    EXPECT_EQ(lastBox().text, "Database is damaged. Recover Database ?");
    EXPECT_EQ(lastBox().buttons, host::BoxButtons::OkCancel);

    ShowInfoAlertById(GroupText, 3, 0);
    EXPECT_EQ(lastBox().text, "Spell Check complete.");
    EXPECT_EQ(lastBox().icon, host::BoxIcon::Information);
}

TEST_F(AlertTest, MissingStringShowsAnEmptyMessage) {
    ShowInfoAlertById(60000, 1, 0);
    EXPECT_EQ(lastBox().text, "");
    // The blank before the bracket stays even with no text in front.
    ShowErrorAlertById(60000, 1, 7);
    EXPECT_EQ(lastBox().text, " [7]");
}

TEST_F(AlertTest, FileErrorAlert) {
    // Code 0 is success: no box, and the result is 0.
    EXPECT_EQ(ShowFileErrorAlert(0), 0);
    EXPECT_TRUE(ui.boxes.empty());

    EXPECT_EQ(ShowFileErrorAlert(5), 1);
    EXPECT_EQ(lastBox().text, "Access is denied. [5]");
    EXPECT_EQ(lastBox().icon, host::BoxIcon::Error);

    // 39 gets the general text, still with its own number.
    ShowFileErrorAlert(39);
    EXPECT_EQ(lastBox().text, "I/O File error. [39]");
    EXPECT_EQ(ui.boxes.size(), 2u);

    char text[32];
    FileErrorText(5, text);
    EXPECT_STREQ(text, "Access is denied.");
    FileErrorText(-1, text);
    EXPECT_STREQ(text, "I/O File error.");
}

TEST(LoadResString, FoundMissingAndLong) {
    char buffer[255];
    EXPECT_EQ(LoadResString(buffer, GroupDatabase, 4), 0);
    EXPECT_STREQ(buffer, "Invalid Date.");
    EXPECT_EQ(LoadResString(buffer, GroupFileExtensions, 2), 0);
    EXPECT_STREQ(buffer, "_rost_rep");

    // Old content shows that a miss empties the buffer as well as returning 1.
    std::strcpy(buffer, "stale");
    EXPECT_EQ(LoadResString(buffer, 60000, 1), 1);
    EXPECT_STREQ(buffer, "");
}

TEST(PlayBeep, KindsReachTheSinkUnchanged) {
    host::RecordingUiSink ui;
    for (int32_t kind : {1, 2, 3, 4, 7, 19})
        PlayBeep(kind);
    EXPECT_EQ(ui.beeps, (std::vector<int>{1, 2, 3, 4, 7, 19}));
    EXPECT_TRUE(ui.boxes.empty());
}

class MenuLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Positions on the bar are File 0, separator 1, Text 2, Help 3.
        file = bar.addMenu("&File");
        bar.addSeparator();
        text = bar.addMenu(host::FromCp1252("&Text \xe9"));
        help = bar.addMenu("&Help");
        item(help, "Contents", cmd::HelpTopics);
        help->addSeparator();
        item(help, "&About Labels...", cmd::About);
        // Shares its command with the item before it, so a lookup must return the first, position
        // 2.
        item(help, "Twin", cmd::About);
    }
    static void item(QMenu* menu, const char* title, int command) {
        // The command travels in the action's data, which is what FindMenuItemPos goes by.
        menu->addAction(title)->setData(command);
    }
    QMenuBar bar;
    // The bar owns these menus, so the pointers hold as long as the fixture does.
    QMenu* file = nullptr;
    QMenu* text = nullptr;
    QMenu* help = nullptr;
};

TEST_F(MenuLookupTest, SubMenuByExactTitle) {
    // 99 is not a position on this bar, so a different value afterwards shows that pos was
    // written, on failure too.
    int32_t pos = 99;
    EXPECT_EQ(FindSubMenuByTitle(&bar, "&Help", &pos), help);
    EXPECT_EQ(pos, 3);  // the separator counts
    EXPECT_EQ(FindSubMenuByTitle(&bar, "&Text \xe9", &pos), text);
    EXPECT_EQ(pos, 2);
    // The ampersand and the case of letters are part of the match.
    EXPECT_EQ(FindSubMenuByTitle(&bar, "Help", &pos), nullptr);
    EXPECT_EQ(pos, -1);
    pos = 99;
    EXPECT_EQ(FindSubMenuByTitle(&bar, "&help", &pos), nullptr);
    EXPECT_EQ(pos, -1);
    // Plain items are not submenus, whatever their text.
    EXPECT_EQ(FindSubMenuByTitle(help, "Contents", &pos), nullptr);
    pos = 99;
    // The cast picks the overload, since a bare nullptr would fit both the bar and the menu
    // version.
    EXPECT_EQ(FindSubMenuByTitle(static_cast<QMenuBar*>(nullptr), "&Help", &pos), nullptr);
    EXPECT_EQ(pos, -1);
}

TEST_F(MenuLookupTest, ItemPosByCommand) {
    EXPECT_EQ(FindMenuItemPos(help, cmd::HelpTopics), 0);
    EXPECT_EQ(FindMenuItemPos(help, cmd::About), 2);
    EXPECT_EQ(FindMenuItemPos(help, cmd::CompanyWeb), -1);
    EXPECT_EQ(FindMenuItemPos(file, cmd::About), -1);
    EXPECT_EQ(FindMenuItemPos(static_cast<QMenu*>(nullptr), cmd::About), -1);
    // A separator (no data) never matches command 0.
    EXPECT_EQ(FindMenuItemPos(help, 0), -1);
}

}  // namespace
