// The font list's arithmetic: placing it on the screen, rows under the
// cursor, scrolling by the arrow rows and opening on the current face; and
// the face picker's items and its closed field.
#include "dialogs/font_combo_box.h"
#include "dialogs/font_menu.h"
#include "docmodel/font_catalog.h"

#include <QHBoxLayout>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The points and heights in these tests rely on a row of 19 pixels: y 18 is still row 0, y 19 is
// row 1, and ten rows end at 190.
constexpr int32_t kRow = CFontMenuWnd::kRowHeight;

FontListState Faces(int32_t count) {
    FontListState s;
    s.faceCount = count;
    return s;
}

TEST(FontListPlace, ShowsEveryFaceWhenTheScreenIsTallEnough) {
    FontListState s = Faces(10);
    // The arguments are the list's rectangle, the size of the window's frame, the parent's
    // rectangle, the screen's height and the width of the widest name. Ten rows and the frame make
    // 196 pixels, which from 100 down fits easily in 1000.
    const QRect w =
        CFontMenuWnd::PlaceList(s, QRect(200, 100, 50, 50), QSize(6, 6), QRect(100, 80, 90, 200), 1000, 120);
    EXPECT_EQ(s.visibleRows, 10);
    EXPECT_FALSE(s.flags & FontListState::Scrolls);
    EXPECT_EQ(s.clientHeight, 10 * kRow);
    EXPECT_EQ(s.clientWidth, CFontMenuWnd::NameLeft() + 120);
    EXPECT_EQ(w.left(), 200);  // the parent lies to the left: the left edge stays
    EXPECT_EQ(w.height(), 10 * kRow + 6);
}

TEST(FontListPlace, GrowsLeftOfAParentOnItsRightAndScrollsWhenTooTall) {
    FontListState s = Faces(200);
    const QRect w =
        CFontMenuWnd::PlaceList(s, QRect(300, 100, 50, 50), QSize(6, 6), QRect(400, 80, 90, 200), 800, 120);
    EXPECT_TRUE(s.flags & FontListState::Scrolls);
    // The right edge stays at 300 + 50. It is summed from left and width because QRect's right()
    // would give one less.
    EXPECT_EQ(w.left() + w.width(), 350);
    // The bottom was cut to 10 pixels above the screen's.
    EXPECT_EQ(s.visibleRows, (790 - 100 - 6) / kRow);
    EXPECT_EQ(w.top() + w.height(), 790);
    EXPECT_EQ(w.height(), s.visibleRows * kRow + 6);
}

TEST(FontListRows, RowsFacesAndArrowRows) {
    FontListState s = Faces(30);
    s.visibleRows = 10;
    s.clientWidth = 100;
    s.clientHeight = 10 * kRow;
    s.top = 4;
    struct Case {
        QPoint point;
        int32_t row;
    };
    // -3 means the point is outside the rows. The client area is half open: x 99 and y 189 are
    // still inside, x 100 and y 190 are not.
    for (Case c : {Case{{5, 0}, 0}, Case{{5, 18}, 0}, Case{{5, 19}, 1}, Case{{99, 189}, 9},
                   Case{{5, 190}, -3}, Case{{100, 5}, -3}, Case{{-1, 5}, -3}})
        EXPECT_EQ(CFontMenuWnd::RowFromPoint(s, c.point), c.row) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(CFontMenuWnd::FaceAtRow(s, 0), 4);
    // Once the list scrolls, its first and last rows turn into arrows without a face, and face 4
    // moves down from row 0 to row 1.
    s.flags |= FontListState::Scrolls;
    EXPECT_EQ(CFontMenuWnd::FaceAtRow(s, 0), -1);
    EXPECT_EQ(CFontMenuWnd::FaceAtRow(s, 1), 4);
    EXPECT_EQ(CFontMenuWnd::FaceAtRow(s, 9), -1);
}

TEST(FontListRows, ArrowRowsScrollAFaceAtATimeAndStopAtTheEnds) {
    FontListState s = Faces(30);
    s.visibleRows = 10;
    s.flags = FontListState::Scrolls;
    int steps = 0;
    while (CFontMenuWnd::AutoScroll(s, 9))
        ++steps;
    // Two of the ten rows are arrows, so eight show faces and the top can go no further than 30 -
    // 8 = 22. Row 8 then shows 22 + 7 = 29, the last face.
    EXPECT_EQ(s.top, 22);  // the last face on the last face row
    EXPECT_EQ(CFontMenuWnd::FaceAtRow(s, 8), 29);
    EXPECT_EQ(steps, 22);
    // Row 4 shows a face, and only the arrow rows scroll.
    EXPECT_FALSE(CFontMenuWnd::AutoScroll(s, 4));
    while (CFontMenuWnd::AutoScroll(s, 0)) {
    }
    EXPECT_EQ(s.top, 0);
    s.flags = 0;
    EXPECT_FALSE(CFontMenuWnd::AutoScroll(s, 9));
}

TEST(FontListRows, TheCurrentFaceOpensUnderTheCursor) {
    FontListState s = Faces(30);
    s.visibleRows = 10;
    // The top is the face less the cursor's row, held within the list: 12 - 3 = 9, 2 - 5 goes up
    // to 0, and 29 - 1 comes down to 30 - 10 = 20.
    EXPECT_EQ(CFontMenuWnd::TopForCurrent(s, 12, 3), 9);
    EXPECT_EQ(CFontMenuWnd::TopForCurrent(s, 2, 5), 0);
    EXPECT_EQ(CFontMenuWnd::TopForCurrent(s, 29, 1), 20);
    s.flags = FontListState::Scrolls;
    // The arrow row at the top takes one row away, so row 3 is the third face row: 12 - 2 = 10.
    // The limit becomes 22, as only eight rows show faces.
    EXPECT_EQ(CFontMenuWnd::TopForCurrent(s, 12, 3), 10);
    EXPECT_EQ(CFontMenuWnd::FaceAtRow(FontListState{30, 10, 10, 0, 0, 0, nullptr, FontListState::Scrolls}, 3),
              12);
    EXPECT_EQ(CFontMenuWnd::TopForCurrent(s, 29, 1), 22);
}

TEST(FontListWidget, HoldingAnArrowRowScrollsAFaceAtATime) {
    // Declared before the list, which works from its address, so that it is destroyed after it.
    CFontCatalog catalog;
    for (int i = 0; i < 200; ++i)
        catalog.AddFont(QStringLiteral("Face %1").arg(i, 3, 10, QChar('0')).toLatin1().constData(), 0, 2048,
                        4, false);
    CFontListWidget list(&catalog);
    list.show();
    // A reference to the widget's live state, so the waits below see each scroll step as it
    // happens.
    const FontListState& s = list.State();
    ASSERT_TRUE(s.flags & FontListState::Scrolls);
    ASSERT_EQ(s.top, 0);
    QSignalSpy finished(&list, &CFontListWidget::finished);
    // One move onto the bottom arrow is enough: the list goes on scrolling by itself while the
    // cursor rests there.
    QTest::mouseMove(&list, QPoint(20, (s.visibleRows - 1) * kRow + 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top >= 3; }, 2000));
    QTest::mouseMove(&list, QPoint(20, 3 * kRow + 5));
    const int32_t stopped = s.top;
    // Long enough for three more steps. If leaving the arrow row did not stop the scrolling, the
    // top would have moved on.
    QTest::qWait(3 * CFontMenuWnd::kScrollStepMs);
    EXPECT_EQ(s.top, stopped);
    QTest::mouseMove(&list, QPoint(20, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.top == 0; }, 2000));
    // Letting go on an arrow row chooses nothing.
    QTest::mouseRelease(&list, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(finished.count(), 0);
}

TEST(FontComboBox, OneItemPerFaceAndTheMarkOnlyForTrueTypeAndDevice) {
    CFontCatalog catalog;
    // The faces differ in kind, 4 for TrueType, 2 for a device face and 1 for a raster face, and
    // the last one must get no mark.
    catalog.AddFont("Liberation Sans", 0, 2048, 4, true);
    catalog.AddFont("Printer Face", 0, 0, 2, true);
    catalog.AddFont("Raster Face", 0, 0, 1, true);
    CFontComboBox combo;
    combo.SetCatalog(&catalog);
    ASSERT_TRUE(combo.Fill());
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(2).toStdString(), "---");
    // The mark lies at 2..12; the name starts at 15.
    auto markPixels = [&](int index) {
        // Counts the pixels in the mark's columns that differ from the list's base colour. The row
        // has to paint its own background for an unmarked face to give 0.
        QImage image(100, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        combo.DrawItem(p, image.rect(), index, false);
        // Ends the painting before the image is read.
        p.end();
        int dark = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 2; x < 13; ++x)
                dark += image.pixelColor(x, y) != combo.palette().color(QPalette::Base);
        return dark;
    };
    EXPECT_GT(markPixels(0), 0);
    EXPECT_GT(markPixels(1), 0);
    EXPECT_EQ(markPixels(2), 0);
}

// The closed field draws the chosen face as the list draws one: chosen
// (highlighted) while the field has the keyboard, so that the user sees
// where typing goes, and plain otherwise.
TEST(FontComboBox, TheClosedFieldShowsTheFaceChosenWhileItHasTheKeyboard) {
    CFontCatalog catalog;
    catalog.AddFont("Liberation Sans", 0, 2048, 4, true);
    catalog.AddFont("Liberation Serif", 0, 2048, 4, true);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    // Another widget that can hold the keyboard, so that the combo can be seen without it.
    auto* other = new QLineEdit(&window);
    auto* combo = new CFontComboBox(&window);
    layout->addWidget(other);
    layout->addWidget(combo);
    combo->SetCatalog(&catalog);
    ASSERT_TRUE(combo->Fill());
    combo->setCurrentIndex(1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QStyleOptionComboBox option;
    // Describes the combo as a framed, non-editable box, so the style returns the rectangle in
    // which the closed field draws its face.
    option.initFrom(combo);
    option.editable = false;
    option.frame = true;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    ASSERT_FALSE(field.isEmpty());
    // The face drawn as the list draws its row, shown or chosen.
    auto listRow = [&](bool chosen) {
        // Both pictures are brought to this one format, so that the comparison is between pixels
        // and not between storage formats.
        QImage image(field.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        combo->DrawItem(p, image.rect(), 1, chosen);
        return image;
    };
    auto shownField = [&] {
        return combo->grab().toImage().copy(field).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // The keyboard goes to the combo and away again, so the highlight must disappear as well as
    // appear.
    for (QWidget* keyboard :
         {static_cast<QWidget*>(other), static_cast<QWidget*>(combo), static_cast<QWidget*>(other)}) {
        keyboard->setFocus();
        // Lets the focus change and the repaint it causes take effect before the field is grabbed.
        QApplication::processEvents();
        ASSERT_EQ(combo->hasFocus(), keyboard == combo);
        EXPECT_EQ(shownField(), listRow(keyboard == combo))
            << (keyboard == combo ? "with" : "without") << " the keyboard";
    }
}

}  // namespace
