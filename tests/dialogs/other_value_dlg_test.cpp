/*
 * Tests two small dialogs that ask for a whole number, one with limits set by the caller and one
 * for a frame's runaround margin. Each test fills the dialog's data, sets a script that works the
 * controls, and calls DoModal; after that the data holds the new values only if the dialog was
 * accepted. Warnings go to a recording sink, which lets a test read the message text and the icon.
 */
#include "dialogs/other_value_dlg.h"

#include "dialogs/modal_dialog.h"
#include "dialogs/spin_arrows.h"
#include "dialogs/text_runaround_dlg.h"
#include "host/ui_sink.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The modal script is global and its lambdas refer to locals of the test, so it is cleared after
// each test before another dialog can run it.
class ScriptedDialogTest : public ::testing::Test {
protected:
    void TearDown() override { SetModalScript(nullptr); }

    // Gives just the texts, in the order shown, so that one comparison checks the wording and the
    // number of boxes together.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : ui.boxes)
            texts.push_back(shown.request.text);
        return texts;
    }

    host::RecordingUiSink ui;
};

// Types the text over the edit's content and presses OK.
void TypeAndOk(QLineEdit* edit, QPushButton* ok, const QString& text) {
    edit->selectAll();
    // Typing an empty string sends no keys and would leave the old text in place, so the selected
    // text is deleted explicitly.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// The limits belong to the range: 6 and 400 pass, 5 and 401 do not. An empty edit has a message of
// its own, because there is no number to compare.
TEST_F(ScriptedDialogTest, OtherValueChecksTheRangeAndKeepsTheDialogOpen) {
    struct Case {
        const char* typed;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {"5", false, "Please enter an integer between 6 and 400."},
        {"401", false, "Please enter an integer between 6 and 400."},
        {"6", true, nullptr},
        {"400", true, nullptr},
        {"", false, "Please enter an integer."},
    };
    for (const Case& c : cases) {
        // The sink lives for the whole test, so boxes from the previous case are dropped before
        // counting.
        ui.boxes.clear();
        CDlgOtherValue dialog;
        // The data is filled in before DoModal, since the script already finds the title and the
        // value 12 in the open dialog.
        std::strcpy(dialog.data.title, "Other Size");
        std::strcpy(dialog.data.prompt, "New Size:");
        dialog.data.minimum = 6;
        dialog.data.maximum = 400;
        dialog.data.value = 12;
        bool openAfterOk = false;
        SetModalScript([&](QDialog& shown) {
            EXPECT_EQ(&shown, &dialog);
            EXPECT_EQ(shown.windowTitle(), QStringLiteral("Other Size"));
            EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("12"));
            TypeAndOk(dialog.ValueEdit(), dialog.OkButton(), QString::fromLatin1(c.typed));
            // Must be read inside the script. Once DoModal has returned, the dialog is closed in
            // either case and its visibility no longer tells whether OK was refused.
            openAfterOk = shown.isVisible();
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(result == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(openAfterOk, !c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(dialog.data.value, std::stoi(c.typed));
            EXPECT_TRUE(ui.boxes.empty());
        } else {
            EXPECT_EQ(dialog.data.value, 12) << c.typed;
            // An ASSERT, because the next line reads the first box and there has to be one.
            ASSERT_EQ(Messages(), std::vector<std::string>{c.message}) << c.typed;
            EXPECT_EQ(ui.boxes[0].request.icon, host::BoxIcon::Warning);
        }
    }
}

TEST_F(ScriptedDialogTest, OtherValueTakesOnlyDigitsAndCancelKeepsTheValue) {
    CDlgOtherValue dialog;
    EXPECT_EQ(std::string(dialog.data.title), "Other Value");
    EXPECT_EQ(std::string(dialog.data.prompt), "New Value");
    EXPECT_EQ(dialog.data.maximum, 100);
    EXPECT_EQ(dialog.data.step, 10);
    dialog.data.value = 30;
    SetModalScript([&](QDialog&) {
        dialog.ValueEdit()->selectAll();
        QTest::keyClicks(dialog.ValueEdit(), "-4x2");
        // The minus sign and the letter are dropped as they are typed, which leaves 42 from
        // "-4x2". Cancel then discards it and the data keeps 30.
        EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("42"));
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Rejected);
    EXPECT_EQ(dialog.data.value, 30);
}

TEST_F(ScriptedDialogTest, ArrowsStepWithinTheRangeAndAccelerateWhenHeld) {
    CDlgOtherValue dialog;
    dialog.data.value = 95;
    SetModalScript([&](QDialog&) {
        CSpinArrows* arrows = dialog.Arrows();
        EXPECT_EQ(arrows->Minimum(), 0);
        EXPECT_EQ(arrows->Maximum(), 100);
        EXPECT_EQ(arrows->AcceleratedStep(), 10);
        QTest::keyClick(dialog.ValueEdit(), Qt::Key_Up);
        EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("96"));
        // A step of 10 from 96 would reach 106; it is held at the maximum of 100 and not refused.
        arrows->Step(1, 10);
        EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("100"));
        QTest::mouseClick(arrows->DownButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("99"));
        // Held down: single steps for a second, then steps of ten.
        QTest::mousePress(arrows->DownButton(), Qt::LeftButton);
        // The wait runs the event loop, which the repeat timer needs; a plain sleep would produce
        // no steps.
        QTest::qWait(1350);
        QTest::mouseRelease(arrows->DownButton(), Qt::LeftButton);
        const int reached = dialog.ValueEdit()->text().toInt();
        // The exact number of repeats depends on timing, so only bounds are checked. The value
        // must have fallen by more than 19 from 99, that is below 80, and may not pass the minimum
        // of 0.
        EXPECT_LT(reached, 99 - 9 - 10);
        EXPECT_GE(reached, 0);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.data.value, dialog.ValueEdit()->text().toInt());
}

// 32767 is the largest signed 16-bit value, so it is accepted while 40000 is refused. Unlike the
// other dialog, this edit lets a minus sign and a point through: "-1" fails the range check and
// "1.5" is no integer, which gives two different messages.
TEST_F(ScriptedDialogTest, RunaroundMarginFitsTheFramesSixteenBits) {
    struct Case {
        const char* typed;
        bool accepted;
        const char* message;
    };
    const Case cases[] = {
        {"0", true, nullptr},
        {"1001", true, nullptr},
        {"32767", true, nullptr},
        {"40000", false, "Please enter an integer between 0 and 32767."},
        {"-1", false, "Please enter an integer between 0 and 32767."},
        {"1.5", false, "Please enter an integer."},
    };
    for (const Case& c : cases) {
        ui.boxes.clear();
        CDlgTextRunaround dialog;
        // The margin comes first, then the mode. Button 2 is pressed in each case, so an accepted
        // dialog must return mode 2 in place of 1.
        dialog.data = {4, 1};
        SetModalScript([&](QDialog&) {
            EXPECT_EQ(dialog.MarginEdit()->text(), QStringLiteral("4"));
            EXPECT_TRUE(dialog.ModeButton(1)->isChecked());
            QTest::mouseClick(dialog.ModeButton(2), Qt::LeftButton);
            TypeAndOk(dialog.MarginEdit(), dialog.OkButton(), QString::fromLatin1(c.typed));
        });
        EXPECT_EQ(dialog.DoModal() == QDialog::Accepted, c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(dialog.data.margin, std::stoi(c.typed));
            EXPECT_EQ(dialog.data.mode, 2);
        } else {
            EXPECT_EQ(dialog.data.margin, 4);
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.typed;
        }
    }
}

// The arrows have a lower limit than typing: the second press from 1000 does nothing, although
// 1001 may be typed. No mode button is touched, so mode 0 comes back unchanged.
TEST_F(ScriptedDialogTest, RunaroundArrowsStopAtAThousand) {
    CDlgTextRunaround dialog;
    dialog.data = {999, 0};
    SetModalScript([&](QDialog&) {
        QTest::keyClick(dialog.MarginEdit(), Qt::Key_Up);
        QTest::keyClick(dialog.MarginEdit(), Qt::Key_Up);
        EXPECT_EQ(dialog.MarginEdit()->text(), QStringLiteral("1000"));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    EXPECT_EQ(dialog.data.margin, 1000);
    EXPECT_EQ(dialog.data.mode, 0);
}

}  // namespace
