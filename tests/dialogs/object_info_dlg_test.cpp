/*
 * Runs the Object Info dialog on frames of a label document and checks what reaches their records.
 * Each test places frames, sets a script that edits the modal dialog, opens it through
 * CLabelsDoc::EditObjectInfo and then compares the frames' attributes. The edits are addressed by
 * control number: 1002 and 1003 hold width and height, 1201 and 1202 the origin, and 1203 the
 * angle. A field that differs between the selected frames starts empty, and only fields the user
 * changed are written back.
 */
#include "dialogs/object_info_dlg.h"

#include "dbforms/numeric_edits.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/frame.h"
#include "host/ui_sink.h"
#include "support/label_doc_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

using zendrel::test::MakeLabelDocument;
using zendrel::test::PlaceFrame;

// Every stored byte of a frame's records, to show that nothing changed.
std::vector<uint8_t> StoredBytes(const CFrame* frame) {
    // Both blocks go into one buffer, the attributes first and the identity right behind them, so
    // a single comparison covers the two records.
    std::vector<uint8_t> bytes(kFrameAttributeBlockSize + kFrameIdentityBlockSize);
    WriteFrameAttributeBlock(frame->attr, bytes.data());
    WriteFrameIdentityBlock(frame->ident, 0, 0, bytes.data() + kFrameAttributeBlockSize);
    return bytes;
}

// Replaces the content of an edit as a user would. The window has to be active before setFocus,
// because an edit acts on its text when it loses the focus, and focus changes are delivered only
// in an active window. Calling Type for another edit is therefore also what finishes the one
// before.
void Type(CFloatEdit* edit, const char* text) {
    edit->window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window()));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

// The members are public because the check functions reach them through a reference to
// ObjectInfoTest. A test class derived from the fixture could not use protected members through
// such a reference.
class ObjectInfoTest : public ::testing::Test {
public:
    void SetUp() override {
        // The first test calls SetUp again for each case, so the document and both frame pointers
        // are replaced together; a pointer kept from an earlier call must not be used.
        doc = MakeLabelDocument();
        // Frame a is 100 x 50 and frame b is 60 x 70, with different origins. Together with the
        // lock set on b only, this makes size, origin and lock mixed, while visibility is the same
        // for both.
        a = PlaceFrame(*doc, kFrameRect, Rect{300, 120, 400, 170});
        b = PlaceFrame(*doc, kFrameEllipse, Rect{320, 130, 380, 200});
        ASSERT_TRUE(a && b);
        b->attr.locked = 1;
        // The dialog opens in the frame's own unit.
        a->SetUnits(UnitPoints);
        b->SetUnits(UnitPoints);
    }
    void TearDown() override { SetModalScript(nullptr); }

    // Runs Object Info on the frames with the script driving the dialog.
    void Run(const std::vector<CFrame*>& frames, std::function<void(CDlgObjectInfo&)> script) {
        SetModalScript([&](QDialog& shown) {
            auto* dialog = dynamic_cast<CDlgObjectInfo*>(&shown);
            // The script hook is shared by the modal dialogs, so the type is checked before the
            // script uses the controls of this one.
            ASSERT_NE(dialog, nullptr);
            script(*dialog);
        });
        doc->EditObjectInfo(frames);
    }

    host::RecordingUiSink ui;
    std::unique_ptr<CLabelsDoc> doc;
    CFrame* a = nullptr;
    CFrame* b = nullptr;
};

// Each case makes one kind of change to both frames and then looks at the fields that must follow
// and at those that must stay. Names in the table describe the rule under test.
TEST_F(ObjectInfoTest, MixedFieldsShowEmptyAndOnlyChangedFieldsApply) {
    struct Case {
        const char* what;
        std::function<void(CDlgObjectInfo&)> change;
        std::function<void(ObjectInfoTest&)> check;
    };
    const Case cases[] = {
        {"untouched mixed field kept",
         [](CDlgObjectInfo& d) { QTest::mouseClick(d.Printable(), Qt::LeftButton); },
         [](ObjectInfoTest& t) {
             EXPECT_EQ(t.a->attr.geometry.width, 100);
             EXPECT_EQ(t.b->attr.geometry.width, 60);
             EXPECT_EQ(t.a->attr.geometry.x, 300);
             EXPECT_EQ(t.b->attr.geometry.x, 320);
             EXPECT_EQ(t.a->attr.printable, 0);
             EXPECT_EQ(t.b->attr.printable, 0);
         }},
        {"typed into a mixed field, applied to both", [](CDlgObjectInfo& d) { Type(d.Edit(1002), "75"); },
         [](ObjectInfoTest& t) {
             EXPECT_EQ(t.a->attr.geometry.width, 75);
             EXPECT_EQ(t.b->attr.geometry.width, 75);
             EXPECT_EQ(t.a->attr.geometry.height, 50);
             EXPECT_EQ(t.b->attr.geometry.height, 70);
         }},
        {"three-state back to indeterminate not applied",
         [](CDlgObjectInfo& d) {
             // The box starts indeterminate and each click moves it on: checked, unchecked, then
             // indeterminate again. It ends where it began, so each frame keeps its own lock.
             QTest::mouseClick(d.Locked(), Qt::LeftButton);
             QTest::mouseClick(d.Locked(), Qt::LeftButton);
             QTest::mouseClick(d.Locked(), Qt::LeftButton);
             EXPECT_EQ(d.Locked()->checkState(), Qt::PartiallyChecked);
         },
         [](ObjectInfoTest& t) {
             EXPECT_EQ(t.a->attr.locked, 0);
             EXPECT_EQ(t.b->attr.locked, 1);
         }},
        {"unit-only change applies only the unit",
         [](CDlgObjectInfo& d) { d.Units()->setCurrentIndex(UnitCentimeters); },
         [](ObjectInfoTest& t) {
             // The unit is kept in the low four bits of unitFlags, so the other bits are masked
             // off before comparing.
             EXPECT_EQ(t.a->attr.unitFlags & 0x0F, UnitCentimeters);
             EXPECT_EQ(t.b->attr.unitFlags & 0x0F, UnitCentimeters);
             EXPECT_EQ(t.a->attr.geometry.x, 300);
             EXPECT_EQ(t.b->attr.geometry.y, 130);
             EXPECT_EQ(t.b->attr.geometry.width, 60);
         }},
        {"origin moves the whole selection", [](CDlgObjectInfo& d) { Type(d.Edit(1201), "100"); },
         [](ObjectInfoTest& t) {
             // The value typed is the new left edge of the selection as a whole. That edge was at
             // 300, so both frames move by -200 and b goes from 320 to 120, keeping its distance
             // of 20 from a.
             EXPECT_EQ(t.a->attr.geometry.x, 100);
             EXPECT_EQ(t.b->attr.geometry.x, 120);
         }},
    };
    for (const Case& c : cases) {
        // Starts every case from fresh frames, since the case before it has already changed them.
        SetUp();
        Run({a, b}, [&](CDlgObjectInfo& d) {
            EXPECT_TRUE(d.Edit(1002)->text().isEmpty());
            EXPECT_TRUE(d.Edit(1201)->text().isEmpty());
            EXPECT_EQ(d.Locked()->checkState(), Qt::PartiallyChecked);
            EXPECT_EQ(d.Visible()->checkState(), Qt::Checked);
            c.change(d);
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        });
        SCOPED_TRACE(c.what);
        c.check(*this);
    }
}

// Edits are made to several kinds of field before Cancel. Comparing the stored bytes instead of
// chosen attributes also catches a change in a field nobody thought to list.
TEST_F(ObjectInfoTest, CancelLeavesEveryFrameRecordAsItWas) {
    const std::vector<uint8_t> before[2] = {StoredBytes(a), StoredBytes(b)};
    Run({a, b}, [](CDlgObjectInfo& d) {
        Type(d.Edit(1002), "75");
        Type(d.Edit(1201), "10");
        QTest::mouseClick(d.Visible(), Qt::LeftButton);
        d.Units()->setCurrentIndex(UnitInches);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(StoredBytes(a), before[0]);
    EXPECT_EQ(StoredBytes(b), before[1]);
}

TEST_F(ObjectInfoTest, TheValueAppliedIsTheOneTheEditShows) {
    // 2000 typed is held to the edit's 1000 when the edit is left.
    Run({a}, [](CDlgObjectInfo& d) {
        Type(d.Edit(1201), "2000");
        Type(d.Edit(1002), "20");
        // Typing into the width edit took the focus from this one, which is when 2000 was cut to
        // the limit.
        EXPECT_EQ(d.Edit(1201)->text(), QStringLiteral("1000.000"));
        Type(d.Edit(1003), "1500");
        // OK by Return: the focus never leaves the height edit.
        QTest::keyClick(d.Edit(1003), Qt::Key_Return);
    });
    EXPECT_EQ(a->attr.geometry.x, 1000);
    EXPECT_EQ(a->attr.geometry.width, 20);
    EXPECT_EQ(a->attr.geometry.height, 1000);
}

// Switching the unit converts what the edits show, but it must not count as a change to those
// lengths.
TEST_F(ObjectInfoTest, UnitChangeRewritesKnownLengths) {
    Run({a}, [](CDlgObjectInfo& d) {
        EXPECT_EQ(d.Units()->count(), 4);
        EXPECT_EQ(d.Units()->itemText(2), QStringLiteral("Centimeters"));
        // The frame is already in points, so choosing the same unit must leave the mask of changed
        // fields empty.
        d.Units()->setCurrentIndex(UnitPoints);
        EXPECT_EQ(d.data.mask, 0u);
        d.Units()->setCurrentIndex(UnitCentimeters);
        Type(d.Edit(1002), "2.54");
        d.Units()->setCurrentIndex(UnitInches);
        // 2.54 cm is one inch. The height was never typed, so it is converted from the frame's own
        // 50 points, at 72 points to the inch.
        EXPECT_EQ(d.Edit(1002)->text(), QStringLiteral("1.000"));
        EXPECT_EQ(d.Edit(1003)->text(), QString::asprintf("%.3f", 50 / 72.0));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(a->attr.geometry.width, 72);
    // The untouched height stays exactly 50. Reading it back from the rounded text 0.694 would
    // give 49.968 points.
    EXPECT_EQ(a->attr.geometry.height, 50);
    EXPECT_EQ(a->attr.unitFlags & 0x0F, UnitInches);
}

TEST_F(ObjectInfoTest, ABarcodeKeepsItsSizeButMovesAndTurns) {
    CFrame* barcode = PlaceFrame(*doc, kFrameBarcode, Rect{300, 200, 400, 240});
    ASSERT_NE(barcode, nullptr);
    barcode->SetUnits(UnitPoints);
    // Read back after placing instead of being assumed from the rectangle, so the comparison holds
    // even if the barcode settled on a width of its own.
    const int16_t width = barcode->attr.geometry.width;
    Run({barcode}, [](CDlgObjectInfo& d) {
        // Width and height are disabled, while the origin and the angle still take input.
        EXPECT_FALSE(d.Edit(1002)->isEnabled());
        EXPECT_FALSE(d.Edit(1003)->isEnabled());
        Type(d.Edit(1202), "50");
        Type(d.Edit(1203), "30");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(barcode->attr.geometry.y, 50);
    EXPECT_EQ(barcode->attr.geometry.width, width);
}

TEST_F(ObjectInfoTest, ATypedAngleTurnsTheFrameAboutItsOrigin) {
    a->attr.geometry.angle = 122;
    a->Recalc(true);
    Run({a}, [](CDlgObjectInfo& d) {
        // Compared as a number because the text carries decimals.
        EXPECT_EQ(d.Edit(1203)->text().toDouble(), 122);
        Type(d.Edit(1203), "15");
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    // The origin corner stays where it was; the rest of the box swings
    // round it.
    EXPECT_EQ(a->attr.geometry.angle, 15);
    EXPECT_EQ(a->attr.geometry.x, 300);
    EXPECT_EQ(a->attr.geometry.y, 120);
    EXPECT_EQ(a->attr.geometry.width, 100);
    EXPECT_EQ(a->attr.geometry.height, 50);
}

}  // namespace
