/*
 * Checks how a window's place and show state are stored in the profile and read back. The fixture
 * points the profile at a temporary folder for each test, so a stored place never comes from the
 * user's own settings. The tests go from parsing one number of the stored text, through the
 * defaults of a profile with nothing in it, to writing a state and reading it again.
 */
#include "editor/window_placement.h"

#include "host/profile.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace {

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Read before it is overwritten, since TearDown puts this value back.
        saved_ = qgetenv("ZENDREL_PROFILE_DIR");
        qputenv("ZENDREL_PROFILE_DIR", zendrel::test::MakeTempFolder().toUtf8());
    }
    void TearDown() override { qputenv("ZENDREL_PROFILE_DIR", saved_); }

private:
    QByteArray saved_;
};

TEST_F(WindowPlacementTest, ReadsTheRectFieldsAtTheirFixedPlaces) {
    // Four digits and a space make up a field, so the four numbers start at 0, 5, 10 and 15. Text
    // that ends before a field gives 0. A number is not cut at four digits: "12345" reads whole
    // from 0, and reading from 5 then starts on the space and still gives 60.
    const struct {
        const char* text;
        int position;
        int value;
    } cases[] = {
        {"0040 0060 0740 0560", 0, 40},
        {"0040 0060 0740 0560", 5, 60},
        {"0040 0060 0740 0560", 15, 560},
        {"-005 0010 0500 0400", 0, -5},
        {"  12", 0, 12},
        {"0040", 5, 0},
        {"0040 00", 5, 0},
        {"12345 0060 0740 0560", 5, 60},
        {"12345 0060 0740 0560", 0, 12345},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectField(QString::fromLatin1(c.text), c.position), c.value)
            << c.text << " @" << c.position;
}

TEST_F(WindowPlacementTest, AnEmptyProfileGivesTheDefaultPlace) {
    const WindowPlacement p = ReadPlacement();
    EXPECT_EQ(p.normal, QRect(QPoint(10, 10), QPoint(499, 399)));
    EXPECT_EQ(p.show, WindowPlacement::ShowNormal);
}

TEST_F(WindowPlacementTest, RestoresExactlyTheStateThatWasSaved) {
    // QRect takes its second point as the last pixel inside, while the stored text holds the edge
    // after it: 739 and 559 are written as 0740 and 0560.
    const QRect normal(QPoint(40, 60), QPoint(739, 559));
    const struct {
        Qt::WindowStates state;
        int icon;
        int max;
        WindowPlacement::Show show;
        bool restoreMaximized;
    } cases[] = {
        {Qt::WindowNoState, 0, 0, WindowPlacement::ShowNormal, false},
        {Qt::WindowMaximized, 0, 1, WindowPlacement::ShowMaximized, true},
        {Qt::WindowMinimized | Qt::WindowMaximized, 1, 1, WindowPlacement::ShowMinimizedNoActivate, true},
        // Minimised from a normal window: it must come back normal.
        {Qt::WindowMinimized, 1, 0, WindowPlacement::ShowMinimizedNoActivate, false},
        {Qt::WindowFullScreen, 0, 0, WindowPlacement::ShowNormal, false},
    };
    // The rounds share one profile, so each write must replace both flags: the fourth case expects
    // max 0 right after the third stored 1. The fallback of -1 tells a missing key from a stored
    // 0.
    for (const auto& c : cases) {
        WritePlacement(normal, c.state);
        EXPECT_EQ(host::GetProfileString(kPlacementSection, "Rect"), QStringLiteral("0040 0060 0740 0560"));
        EXPECT_EQ(host::GetProfileInt(kPlacementSection, "icon", -1), c.icon) << int(c.state);
        EXPECT_EQ(host::GetProfileInt(kPlacementSection, "max", -1), c.max) << int(c.state);
        const WindowPlacement p = ReadPlacement();
        EXPECT_EQ(p.normal, normal);
        EXPECT_EQ(p.show, c.show) << int(c.state);
        EXPECT_EQ(p.restoreMaximized, c.restoreMaximized) << int(c.state);
    }
}

}  // namespace
