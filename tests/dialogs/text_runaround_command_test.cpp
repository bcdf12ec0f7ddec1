/*
 * Runs the text runaround command on a label document while a script plays the user in its modal
 * dialog. SetModalScript stores the script, OnTextRunaround hands it the dialog it shows, and the
 * test then reads the result off the two frames. The cancelled run comes first, so the accepted
 * run also starts from whatever that one left behind.
 */
#include "dialogs/modal_dialog.h"
#include "dialogs/text_runaround_dlg.h"
#include "docmodel/frame.h"
#include "host/ui_sink.h"
#include "support/label_doc_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

class TextRunaroundCommandTest : public ::testing::Test {
protected:
    // The script is kept outside the fixture, so clearing it stops one test's lambda from
    // answering a dialog in a later test.
    void TearDown() override { SetModalScript(nullptr); }
    host::RecordingUiSink ui;
};

TEST_F(TextRunaroundCommandTest, ShapeModeTakesAPicturesBackgroundAwayAndCancelKeepsAll) {
    auto doc = MakeLabelDocument();
    CFrame* picture = PlaceFrame(*doc, kFramePicture, Rect{300, 120, 400, 170});
    CFrame* box = PlaceFrame(*doc, kFrameRect, Rect{320, 130, 380, 200});
    ASSERT_TRUE(picture && box);
    picture->ident.runaroundMargin = 7;
    picture->attr.backColor = 3;
    box->attr.backColor = 3;
    const FrameAttributeBlock before = picture->attr;

    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgTextRunaround&>(shown);
        d.MarginEdit()->selectAll();
        QTest::keyClicks(d.MarginEdit(), "40000");
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    doc->OnTextRunaround({picture, box});
    EXPECT_TRUE(picture->attr == before);
    EXPECT_EQ(picture->ident.runaroundMargin, 7);

    SetModalScript([](QDialog& shown) {
        auto& d = dynamic_cast<CDlgTextRunaround&>(shown);
        // Still the picture's own 7: the 40000 typed before Cancel reached neither the frame nor
        // the next dialog.
        EXPECT_EQ(d.MarginEdit()->text(), QStringLiteral("7"));
        d.ModeButton(2)->click();
        d.MarginEdit()->selectAll();
        QTest::keyClicks(d.MarginEdit(), "12");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    doc->OnTextRunaround({picture, box});
    for (CFrame* frame : {picture, box}) {
        EXPECT_EQ(frame->ident.runaroundMargin, 12);
        EXPECT_EQ(frame->ident.runaroundMode, 2);
    }
    // Both frames went in with backColor 3, and mode 2 clears it on the picture alone.
    EXPECT_EQ(picture->attr.backColor, kNoBackground);
    EXPECT_EQ(picture->attr.fillPattern, 2);
    EXPECT_EQ(box->attr.backColor, 3);
}

}  // namespace
