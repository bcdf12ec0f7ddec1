// The drawn menus' pictures, the field menus against the field table and
// the colour pane's focus and colour dialog.
#include "dbengine/field_table.h"
#include "dialogs/color_pane.h"
#include "dialogs/drawn_menus.h"
#include "dialogs/swatch_drawing.h"
#include "docmodel/color_table.h"
#include "editor/command_ids.h"
#include "host/command_target.h"
#include "host/cp1252.h"
#include "host/ui_sink.h"
#include "platform/draw_routines.h"
#include "platform/state_savers.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Counts only exact matches of the colour, so a blended or dithered pixel of another shade adds
// nothing. Both loops include their end, since QRect's bottom() and right() lie inside the
// rectangle: QRect(10, 0, 50, 20) covers columns 10 to 59 and rows 0 to 19.
int InkPixels(const QImage& image, QRect area, const QColor& ink) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixelColor(x, y) == ink;
    return n;
}

TEST(DrawnMenus, PatternItemsShowTheirBand) {
    const int32_t count = GetBrushPatternCount();
    const QImage strip = MakePatternSwatchStrip(60, 20);
    CBitmapMenu menu;
    // The last id is inclusive, so a strip of count bands takes the ids first to first + count -
    // 1.
    ASSERT_TRUE(
        menu.Create(strip, count, 60, 20, true, cmd::Patterns.first, cmd::Patterns.first + count - 1));
    ASSERT_EQ(menu.actions().size(), count);
    // The first two, one from the middle and the last, so that a slip in cutting the strip into
    // bands shows at either end.
    for (int i : {0, 1, 7, count - 1}) {
        QAction* item = menu.actions().at(i);
        EXPECT_EQ(host::CommandId(item), cmd::Patterns.first + i);
        const QImage picture = menu.ItemPicture(item, false, false, false);
        const QImage band = PatternBand(i, 60, 20);
        int mismatches = 0;
        // The swatch starts 10 pixels into the item, so band columns 0 to 49 are held against
        // picture columns 10 to 59 and the band's last ten columns are not compared. A band pixel
        // darker than 128 must come out black and a lighter one must not.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 50; ++x)
                mismatches += (qGray(band.pixel(x, y)) < 128) != (picture.pixelColor(x + 10, y) == Qt::black);
        EXPECT_EQ(mismatches, 0) << i;
    }
    // The hollow pattern's middle is the menu's own colour.
    const QImage hollow = menu.ItemPicture(menu.actions().at(1), false, false, false);
    EXPECT_NE(hollow.pixelColor(40, 10), QColor(Qt::black));
    EXPECT_EQ(menu.ItemPicture(menu.actions().at(0), false, false, false).pixelColor(40, 10),
              QColor(Qt::black));
}

TEST(DrawnMenus, ColourItemsFrameTheHoveredSwatchAndShowTheCheck) {
    CColorTable colors(470);
    colors.ResetColors(-1);
    CColorMenu menu;
    ASSERT_TRUE(menu.Create(&colors, 60, 20, true, cmd::TextColors.first));
    ASSERT_EQ(menu.actions().size(), 16);
    ColorRef ref = 0;
    colors.GetColor(5, &ref);
    const QColor c = ColorFromRef(ref);
    QAction* sixth = menu.actions().at(5);
    EXPECT_EQ(host::CommandId(sixth), cmd::TextColors.first + 5);
    const QImage plain = menu.ItemPicture(sixth, false, false, false);
    const QImage hovered = menu.ItemPicture(sixth, true, false, false);
    const QImage checked = menu.ItemPicture(sixth, false, false, true);
    // Column 10 is the swatch's left edge, which the hover frame covers with the inverse colour.
    // The point (30, 10) lies well inside, where the colour must stay as it was.
    EXPECT_EQ(plain.pixelColor(10, 2), c);
    EXPECT_EQ(hovered.pixelColor(10, 2), QColor(255 - c.red(), 255 - c.green(), 255 - c.blue()));
    EXPECT_EQ(hovered.pixelColor(30, 10), c);
    // The ten columns left of the swatch belong to the check mark: the swatch's colour must not
    // reach them, and only the checked picture differs there.
    EXPECT_EQ(InkPixels(plain, QRect(0, 0, 10, 20), c), 0);
    EXPECT_NE(checked.copy(0, 0, 10, 20), plain.copy(0, 0, 10, 20));
}

TEST(DrawnMenus, AGreyedLineStyleIsDithered) {
    CLineStyleMenu menu;
    ASSERT_TRUE(menu.Create(9, 60, 20, true, cmd::LineStyles.first, cmd::LineStyles.last));
    QAction* solid = menu.actions().at(0);
    const int normal =
        InkPixels(menu.ItemPicture(solid, false, false, false), QRect(10, 0, 50, 20), Qt::black);
    const int greyed =
        InkPixels(menu.ItemPicture(solid, false, true, false), QRect(10, 0, 50, 20), Qt::black);
    // Dithering drops about half of the ink. With 100 black pixels in the normal line, the greyed
    // one must keep between 34 and 65.
    EXPECT_GT(normal, 0);
    EXPECT_GT(greyed, normal / 3);
    EXPECT_LT(greyed, normal * 2 / 3);
}

// These tests write to the field table that the whole program shares, casting its const away, so
// each change has to be undone before the next test runs.
class FieldMenuTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early. It puts back one field only, so a test
    // may call MoveField once; moved stays 0 in a test that moves nothing.
    void TearDown() override {
        if (moved)
            const_cast<FieldDescriptor*>(FieldDescriptorOf(moved))->listPos3 = savedPos;
    }
    // Moves the field at a position of the menu list elsewhere.
    void MoveField(int32_t from, int32_t to) {
        // The field is looked up before its position is written, because afterwards it is no
        // longer found at from.
        moved = FieldAtListPos(from, FieldListMenu);
        savedPos = from;
        const_cast<FieldDescriptor*>(FieldDescriptorOf(moved))->listPos3 = to;
    }
    std::vector<std::pair<int, std::string>> Items(const QMenu& menu) {
        std::vector<std::pair<int, std::string>> out;
        for (QAction* a : menu.actions())
            out.emplace_back(host::CommandId(a), host::ToCp1252(a->text()));
        return out;
    }
    // Asks the field table afresh at each call, so the expected name follows the positions as they
    // stand after a move.
    std::string NameAt(int32_t position) {
        char name[64] = {};
        FieldName(FieldAtListPos(position, FieldListMenu), name, NumberUnnamed::kYes, InBrackets::kNo);
        return name;
    }
    int32_t moved = 0;
    int32_t savedPos = 0;
};

TEST_F(FieldMenuTest, EmptyPositionsUseUpTheirIdsAndNamesFollowTheIds) {
    const int32_t count = FieldListCount(FieldListMenu);
    MoveField(3, count + 1);  // position 3 is empty, the list one longer
    CFieldMenu menu;
    menu.Fill(cmd::GraphicFields.first, FieldListMenu);
    auto items = Items(menu);
    ASSERT_EQ(int32_t(items.size()), count - 1);
    // The id is first + position - 1, whether or not the positions before it are filled. Position
    // 2 has first + 1 and position 4 has first + 3, while first + 2 goes unused.
    EXPECT_EQ(items[1].first, cmd::GraphicFields.first + 1);
    EXPECT_EQ(items[2].first, cmd::GraphicFields.first + 3);
    EXPECT_EQ(items[2].second, NameAt(4));

    menu.RefreshNames();
    items = Items(menu);
    for (const auto& [id, name] : items)
        EXPECT_EQ(name, NameAt(id - cmd::GraphicFields.first + 1)) << id;

    // A field leaving the list refills it.
    const_cast<FieldDescriptor*>(FieldDescriptorOf(moved))->listPos3 = 0;
    menu.RefreshNames();
    EXPECT_EQ(int32_t(menu.actions().size()), count - 2);
    // Back at position 3 the field gets its item and the id first + 2 again. TearDown later writes
    // the same position once more, which changes nothing.
    const_cast<FieldDescriptor*>(FieldDescriptorOf(moved))->listPos3 = 3;
    menu.RefreshNames();
    EXPECT_EQ(int32_t(menu.actions().size()), count);
    EXPECT_EQ(Items(menu)[2], std::make_pair(cmd::GraphicFields.first + 2, NameAt(3)));
}

TEST(ColorPane, FocusFramesItAndADoubleClickAsksForAColour) {
    // Stands in for the real colour dialog: it records the colour each one opens with and replies
    // from colorAnswers.
    host::RecordingUiSink ui;
    QWidget dialog;
    auto* pane = new CColorPane(&dialog);
    pane->setGeometry(0, 0, 30, 30);
    // A ColorRef keeps red in its low byte, so 0x0000FF is pure red and 0x008000 below is a green
    // of 128.
    pane->SetColor(0x0000FF);
    QSignalSpy selected(pane, &CColorPane::selected);
    QSignalSpy changed(pane, &CColorPane::changedColor);
    dialog.show();
    dialog.activateWindow();
    // Qt gives the keyboard focus only in an active window, so the click has to wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(pane, Qt::LeftButton);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_TRUE(pane->Focused());

    QTest::mouseDClick(pane, Qt::LeftButton);
    // No answer is queued yet, which acts as a cancelled dialog: it was shown, but neither the
    // colour nor the signal follows.
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(ui.colorDialogs.size(), 1u);
    EXPECT_EQ(ui.colorDialogs[0], QColor(255, 0, 0));
    ui.colorAnswers.push_back(QColor(0, 128, 0));
    QTest::mouseDClick(pane, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(pane->Color(), ColorRef(0x008000));
    EXPECT_EQ(changed.at(0).at(1).value<ColorRef>(), ColorRef(0x008000));
}

}  // namespace
