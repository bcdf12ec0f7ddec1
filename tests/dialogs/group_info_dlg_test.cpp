/*
 * Checks the group information dialog on two groups whose positions differ. The script types one
 * value and presses OK, and the frames are compared once ShowObjectInfo returns.
 */
#include "dialogs/group_info_dlg.h"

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

class GroupInfoTest : public ::testing::Test {
protected:
    void TearDown() override { SetModalScript(nullptr); }
    host::RecordingUiSink ui;
};

TEST_F(GroupInfoTest, MixedFieldsShowEmptyButKeepTheirRange) {
    auto doc = MakeLabelDocument();
    CFrame* first = PlaceFrame(*doc, kFrameGroup, Rect{300, 120, 400, 170});
    CFrame* second = PlaceFrame(*doc, kFrameGroup, Rect{330, 140, 380, 200});
    ASSERT_TRUE(first && second);
    // Makes points the unit in which the edits show their limits and read the typed number.
    first->SetUnits(UnitPoints);
    SetModalScript([](QDialog& shown) {
        auto& dialog = dynamic_cast<CDlgGroupInfo&>(shown);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Group Information"));
        CFloatEdit* across = dialog.Edit(1201);
        // The groups differ in both x and y, so neither edit has a common value to show.
        EXPECT_TRUE(across->text().isEmpty());
        EXPECT_TRUE(dialog.Edit(1202)->text().isEmpty());
        EXPECT_EQ(across->Minimum(), 0);
        EXPECT_EQ(across->Maximum(), 1000);
        EXPECT_EQ(dialog.Edit(1203)->Minimum(), -359);
        EXPECT_EQ(dialog.Edit(1203)->Maximum(), 359);
        across->setFocus();
        QTest::keyClicks(across, "200");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    doc->ShowObjectInfo({first, second});
    // The typed 200 replaces the selection's left of 300, so both groups shift by -100 and stay 30
    // apart. The y edit was left empty, so y is unchanged.
    EXPECT_EQ(first->attr.geometry.x, 200);
    EXPECT_EQ(second->attr.geometry.x, 230);
    EXPECT_EQ(first->attr.geometry.y, 120);
    EXPECT_EQ(second->attr.geometry.y, 140);
}

}  // namespace
