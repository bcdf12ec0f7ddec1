/*
 * Drives the frame information dialog on real frames and checks what OK writes back to them. A
 * script is installed first and runs when OnFrameInfo opens the dialog, so the expectations about
 * the frames come after that call. The cases cover a single ellipse, two rectangles with differing
 * values and the sample pane, which is rendered into an image without the dialog.
 */
#include "dialogs/frame_info_dlg.h"

#include "dialogs/modal_dialog.h"
#include "docmodel/color_table.h"
#include "docmodel/frame.h"
#include "host/ui_sink.h"
#include "support/label_doc_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

class FrameInfoTest : public ::testing::Test {
protected:
    // The script outlives a test body unless it is cleared here.
    void TearDown() override { SetModalScript(nullptr); }
    host::RecordingUiSink ui;
};

TEST_F(FrameInfoTest, AnEllipseHasSixStylesAndNoSides) {
    auto doc = MakeLabelDocument();
    CFrame* ellipse = PlaceFrame(*doc, kFrameEllipse, Rect{300, 120, 400, 170});
    ASSERT_NE(ellipse, nullptr);
    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgFrameInfo&>(shown);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Frame Information"));
        EXPECT_EQ(d.StyleList()->count(), 6);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(d.SideBox(i)->isEnabled());
        // Rows count from 0 and stored styles from 1, so row 3 becomes style 4.
        d.StyleList()->setCurrentRow(3);
        d.ColorCombo()->setCurrentIndex(6);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    doc->OnFrameInfo({ellipse});
    EXPECT_EQ(ellipse->attr.geometry.style, 4);
    EXPECT_EQ(ellipse->attr.lineColor, 6);
}

TEST_F(FrameInfoTest, MixedWidthsStayUnlessAWidthIsGivenAndSidesFollowTheirBoxes) {
    auto doc = MakeLabelDocument();
    CFrame* a = PlaceFrame(*doc, kFrameRect, Rect{300, 120, 400, 170});
    CFrame* b = PlaceFrame(*doc, kFrameRect, Rect{320, 130, 380, 200});
    a->attr.geometry.penWidth = 3;
    b->attr.geometry.penWidth = 5;
    // The low four flag bits are the sides. The frames differ in bit 0x01, which belongs to side
    // box 2 and so shows as partially checked.
    a->attr.geometry.flags = 0x0F;
    b->attr.geometry.flags = 0x0E;
    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgFrameInfo&>(shown);
        EXPECT_EQ(d.StyleList()->count(), 9);
        EXPECT_TRUE(d.WidthBox()->currentText().isEmpty());
        EXPECT_EQ(d.SideBox(0)->checkState(), Qt::Checked);
        EXPECT_EQ(d.SideBox(2)->checkState(), Qt::PartiallyChecked);
        // Clears bit 0x08 in both frames: 0x0F becomes 0x07 and 0x0E becomes 0x06. The untouched
        // mixed box leaves bit 0x01 as each frame had it.
        QTest::mouseClick(d.SideBox(0), Qt::LeftButton);
        // Out of range on purpose: 150 is held to 100.
        QTest::keyClicks(d.ShadeBox()->lineEdit(), "150");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    doc->OnFrameInfo({a, b});
    EXPECT_EQ(a->attr.geometry.penWidth, 3);
    EXPECT_EQ(b->attr.geometry.penWidth, 5);
    EXPECT_EQ(a->attr.geometry.flags, 0x07);
    EXPECT_EQ(b->attr.geometry.flags, 0x06);
    EXPECT_EQ(a->attr.lineShade, 100);

    // The widths are still 3 and 5 here, and a typed width replaces both.
    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgFrameInfo&>(shown);
        d.WidthBox()->lineEdit()->selectAll();
        QTest::keyClicks(d.WidthBox()->lineEdit(), "12");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    doc->OnFrameInfo({a, b});
    EXPECT_EQ(a->attr.geometry.penWidth, 12);
    EXPECT_EQ(b->attr.geometry.penWidth, 12);
}

TEST_F(FrameInfoTest, SampleDrawsTheBorderAroundTheFill) {
    CColorTable colors(0);
    FrameInfoData data{};
    data.style = 1;
    data.lineColor = 15;
    data.lineShade = 100;
    data.penWidth = 4;
    data.top = data.bottom = data.left = data.right = 1;
    data.fillColor = 0;
    data.fillShade = 100;
    CFrameSample sample(&data, &colors, nullptr);
    QImage image(200, 110, QImage::Format_RGB32);
    sample.Render(image);
    ColorRef line = 0;
    colors.GetTintedColor(&line, 15, 100);
    // ColorRef keeps red in its lowest byte, so the parts are taken out one by one to build the
    // QRgb.
    const QRgb lineRgb = qRgb(int(line & 0xFF), int((line >> 8) & 0xFF), int((line >> 16) & 0xFF));
    // The left border of the sample box starts at 3 + 5.
    EXPECT_EQ(image.pixel(9, 50), lineRgb);
    EXPECT_EQ(image.pixel(30, 50), qRgb(255, 255, 255));
    // This point lies outside the sample box and shows the grey background.
    EXPECT_EQ(image.pixel(180, 97), qRgb(192, 192, 192));
}

}  // namespace
