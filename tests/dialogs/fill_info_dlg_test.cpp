/*
 * Drives the fill dialog the way a user would and checks what reaches the frames. A test installs
 * a modal script, calls the document's OnFillInfo with some frames, and the script sets the
 * controls of the dialog it is handed and clicks OK or Cancel before the call returns. The script
 * must therefore be installed first, and the frames' attributes are read afterwards. The last test
 * needs no dialog: it renders the sample picture straight from a FillInfoData and looks at single
 * pixels.
 */
#include "dialogs/fill_info_dlg.h"

#include "dialogs/modal_dialog.h"
#include "docmodel/color_table.h"
#include "docmodel/frame.h"
#include "host/ui_sink.h"
#include "support/label_doc_fixture.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

// Clicks a radio button on its indicator: a click beside its text misses.
void Pick(QRadioButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

class FillInfoTest : public ::testing::Test {
protected:
    // The scripts capture a test's locals by reference, so none may stay installed once the test
    // is over.
    void TearDown() override { SetModalScript(nullptr); }
    host::RecordingUiSink ui;
};

TEST_F(FillInfoTest, BackgroundAndVisibilityRules) {
    struct Case {
        const char* what;
        // The background of each frame before the dialog; 255 stands for none, that is a clear
        // fill.
        uint8_t backA, backB;
        // What the dialog shows: -1 neither radio, 0 Clear, 1 Opaque.
        int shown;
        // The entry the background list opens on. It is 0 when the two frames disagree.
        int shownBackground;
        std::function<void(CDlgFillInfo&)> change;
        uint8_t afterA, afterB;
    };
    // An untouched control leaves each frame its own value. For 3 and 255, Opaque alone keeps the
    // 3 and gives the clear frame 1, while choosing background 6 alone turns the 3 into 6 and
    // leaves the 255. Backgrounds 3 and 5 are both opaque, so Opaque is shown although the list
    // has no common entry, and choosing 7 goes to both.
    const Case cases[] = {
        {"none on both, made opaque", 255, 255, 0, 1, [](CDlgFillInfo& d) { Pick(d.OpaqueButton()); }, 1, 1},
        {"known, made clear", 3, 3, 1, 3, [](CDlgFillInfo& d) { Pick(d.ClearButton()); }, 255, 255},
        {"mixed with none, made opaque", 3, 255, -1, 0, [](CDlgFillInfo& d) { Pick(d.OpaqueButton()); }, 3,
         1},
        {"mixed colours, background chosen", 3, 5, 1, 0,
         [](CDlgFillInfo& d) { d.BackgroundCombo()->setCurrentIndex(7); }, 7, 7},
        {"mixed with none, background chosen alone", 3, 255, -1, 0,
         [](CDlgFillInfo& d) { d.BackgroundCombo()->setCurrentIndex(6); }, 6, 255},
        {"known, opaque with a new background", 3, 3, 1, 3,
         [](CDlgFillInfo& d) {
             // The click on Opaque comes second to show that it does not put the chosen background
             // back to the old 3 or to the default 1.
             d.BackgroundCombo()->setCurrentIndex(9);
             Pick(d.OpaqueButton());
         },
         9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = MakeLabelDocument();
        CFrame* a = PlaceFrame(*doc, kFrameRect, Rect{300, 120, 400, 170});
        CFrame* b = PlaceFrame(*doc, kFrameEllipse, Rect{320, 130, 380, 200});
        ASSERT_TRUE(a && b);
        a->attr.backColor = c.backA;
        b->attr.backColor = c.backB;
        a->attr.fillPattern = 4;
        b->attr.fillPattern = 4;
        SetModalScript([&](QDialog& shown) {
            auto& d = dynamic_cast<CDlgFillInfo&>(shown);
            EXPECT_EQ(d.OpaqueButton()->isChecked(), c.shown == 1);
            EXPECT_EQ(d.ClearButton()->isChecked(), c.shown == 0);
            EXPECT_EQ(d.BackgroundCombo()->currentIndex(), c.shownBackground);
            EXPECT_EQ(d.PatternList()->currentRow(), 4);
            c.change(d);
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        });
        doc->OnFillInfo({a, b});
        EXPECT_EQ(a->attr.backColor, c.afterA);
        EXPECT_EQ(b->attr.backColor, c.afterB);
        // Clearing an opaque frame also sets its pattern to 1. The second case takes 3 to 255 and
        // so 4 to 1; in the others the pattern stays 4.
        const bool madeClear = c.afterA == 255 && c.backA != 255;
        EXPECT_EQ(a->attr.fillPattern, madeClear ? 1 : 4);
    }
}

TEST_F(FillInfoTest, ShadeIsHeldToAHundredAndLinesTakeTheFillAsTheirLine) {
    struct Case {
        const char* typed;
        uint8_t shade;
    };
    const Case cases[] = {{"150", 100}, {"-5", 0}, {"35", 35}};
    for (const Case& c : cases) {
        auto doc = MakeLabelDocument();
        CFrame* line = PlaceFrame(*doc, kFrameLine, Rect{300, 120, 400, 120});
        ASSERT_NE(line, nullptr);
        SetModalScript([&](QDialog& shown) {
            auto& d = dynamic_cast<CDlgFillInfo&>(shown);
            // Selected first so that the typed text replaces the present shade instead of being
            // added to it.
            d.ShadeBox()->lineEdit()->selectAll();
            QTest::keyClicks(d.ShadeBox()->lineEdit(), QString::fromLatin1(c.typed));
            d.ColorCombo()->setCurrentIndex(5);
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        });
        doc->OnFillInfo({line});
        EXPECT_EQ(line->attr.fillShade, c.shade) << c.typed;
        // A line frame gets the shade and colour in its line attributes as well as in the fill.
        EXPECT_EQ(line->attr.lineShade, c.shade) << c.typed;
        EXPECT_EQ(line->attr.lineColor, 5);
    }
}

TEST_F(FillInfoTest, CancelChangesNothing) {
    auto doc = MakeLabelDocument();
    CFrame* a = PlaceFrame(*doc, kFrameRect, Rect{300, 120, 400, 170});
    // A copy, not a reference, since the comparison needs the values from before the dialog.
    const FrameAttributeBlock before = a->attr;
    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgFillInfo&>(shown);
        Pick(d.ClearButton());
        d.ColorCombo()->setCurrentIndex(3);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    doc->OnFillInfo({a});
    EXPECT_TRUE(a->attr == before);
}

// Swaps the byte order: a ColorRef has red in the low byte and a QRgb has it above green and blue,
// so 0x0000FF becomes 0xFFFF0000.
QRgb Rgb(ColorRef c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

TEST_F(FillInfoTest, SampleShowsTheGreyObjectThroughAClearFill) {
    CColorTable colors(0);
    // The sample works from this record through a pointer. Changes made between two Render calls
    // show in the next picture, and the record has to outlive the sample.
    FillInfoData data{};
    data.pattern = 0;
    data.color = 5;
    data.shade = 100;
    data.background = 0;
    CFillSample sample(&data, &colors, nullptr);
    ColorRef fill = 0;
    colors.GetTintedColor(&fill, 5, 100);
    QImage image(200, 110, QImage::Format_RGB32);
    // Inside the sample over the object, inside it away from the object,
    // and the object below the sample.
    const QPoint overObject(100, 60), alone(20, 20), objectOnly(120, 100);
    data.opaque = 1;
    sample.Render(image);
    EXPECT_EQ(image.pixel(overObject), Rgb(fill));
    EXPECT_EQ(image.pixel(objectOnly), Rgb(0xC0C0C0));
    data.opaque = 0;
    sample.Render(image);
    // A clear fill is ANDed with the grey object below it: a channel of 0xFF comes out as 0xC0 and
    // a channel of 0 stays 0. Away from the object the fill keeps its colour.
    EXPECT_EQ(image.pixel(overObject), Rgb(fill & 0xC0C0C0));
    EXPECT_EQ(image.pixel(alone), Rgb(fill));
    // A pattern out of range is replaced in the record itself, not just for drawing. Pattern 1 is
    // hollow, so the object's plain grey shows.
    data.pattern = 999;
    sample.Render(image);
    EXPECT_EQ(data.pattern, 1);
    EXPECT_EQ(image.pixel(overObject), Rgb(0xC0C0C0));
}

}  // namespace
