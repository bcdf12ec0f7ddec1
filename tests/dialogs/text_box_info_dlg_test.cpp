/*
 * Opens the text box dialog on two differing frames and checks that a typed value reaches both
 * while fields left blank change neither.
 */
#include "dialogs/text_box_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/frame.h"
#include "host/ui_sink.h"
#include "support/label_doc_fixture.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

class TextBoxInfoTest : public ::testing::Test {
protected:
    void TearDown() override { SetModalScript(nullptr); }
    host::RecordingUiSink ui;
};

TEST_F(TextBoxInfoTest, AWidthTypedIntoTwoDifferentBoxesGoesToBoth) {
    auto doc = MakeLabelDocument();
    CFrame* a = PlaceFrame(*doc, kFrameText, Rect{300, 120, 400, 170});
    CFrame* b = PlaceFrame(*doc, kFrameText, Rect{320, 130, 380, 200});
    ASSERT_TRUE(a && b);
    a->SetUnits(UnitPoints);
    // The insets differ, and so do the widths of 100 and 60, so both fields must open empty
    // instead of showing the first frame's value.
    a->ident.textInset = 4;
    b->ident.textInset = 6;
    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgTextBoxInfo&>(shown);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Text Box Information"));
        EXPECT_TRUE(d.Edit(1002)->text().isEmpty());
        EXPECT_TRUE(d.Edit(1204)->text().isEmpty());
        EXPECT_EQ(d.Runaround()->checkState(), Qt::Checked);
        QTest::keyClicks(d.Edit(1002), "90");
        QTest::mouseClick(d.Runaround(), Qt::LeftButton);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    doc->ShowObjectInfo({a, b});
    EXPECT_EQ(a->attr.geometry.width, 90);
    EXPECT_EQ(b->attr.geometry.width, 90);
    // The inset field stayed empty, which means no change, so each frame keeps its own.
    EXPECT_EQ(a->ident.textInset, 4);
    EXPECT_EQ(b->ident.textInset, 6);
    // The box has the opposite sense to the field: it opened checked, and clearing it sets
    // ignoreRunaround to 1.
    EXPECT_EQ(a->ident.ignoreRunaround, 1);
    EXPECT_EQ(b->ident.ignoreRunaround, 1);
}

}  // namespace
