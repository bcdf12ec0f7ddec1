// "Create Color..." on a new label: the dialog's swatches, names and resets,
// and what OK and Cancel leave in the document and the colour menus.
#include "support/app_fixture.h"

#include "dialogs/color_pane.h"
#include "dialogs/create_color_dlg.h"
#include "docmodel/color_table.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "host/command_target.h"
#include "host/doc_manager.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>

namespace {

// Drives the modal Create Color dialog through simulated mouse clicks and compares the label's
// colour table before and after. SetUp creates the label with the NewLabel command and clears its
// modified flag, so a later mark comes from the test itself. Run opens the dialog with the real
// command and executes the test's script inside the dialog's own event loop. Edits stay in the
// dialog's working colours until OK is clicked, which is why some checks read EditedColors and
// others the document.
class CreateColorTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        host::SendCommand(cmd::NewLabel);
        // Picks the label out of the open documents by type; with several labels open, the last
        // one would be taken.
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* label = dynamic_cast<CLabelsDoc*>(d))
                doc = label;
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(false);
    }
    // Runs the command; `script` drives the dialog while it is open.
    void TearDown() override {
        // Nothing to save at close.
        if (doc)
            doc->SetModifiedFlag(false);
        AppFixture::TearDown();
    }
    void Run(std::function<void(CDlgCreateColor&)> script) {
        bool ran = false;
        // The timer has to be queued before the command is sent, because SendCommand does not
        // return until the dialog closes. The callback then fires within the dialog's event loop,
        // where the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CDlgCreateColor*>(QApplication::activeModalWidget());
            // A failed assertion leaves just this callback, not the test. The flag then stays
            // false, and the check after the command reports it.
            ASSERT_NE(dialog, nullptr);
            ran = true;
            script(*dialog);
            // Closes a dialog that the script left open; otherwise SendCommand would never return
            // and the test would hang.
            if (dialog->isVisible())
                dialog->reject();
        });
        EXPECT_TRUE(host::SendCommand(cmd::CreateColor));
        EXPECT_TRUE(ran);
    }
    static void Select(CDlgCreateColor& d, int i) { QTest::mouseClick(d.Pane(i), Qt::LeftButton); }
    CLabelsDoc* doc = nullptr;
};

TEST_F(CreateColorTest, OkChangesTheTableTheMenusAndMarksTheDocument) {
    const ColorEntry before = doc->ColorTable()->Entry(3);
    Run([&](CDlgCreateColor& d) {
        Select(d, 3);
        EXPECT_EQ(d.Selected(), 3);
        EXPECT_EQ(d.NameEdit()->text().toStdString(), before.name);
        // The answer is queued before the click, since the click asks for a colour at once and
        // takes it from this list.
        ui->colorAnswers.push_back(QColor(0, 128, 0));
        QTest::mouseClick(d.SetColorButton(), Qt::LeftButton);
        EXPECT_EQ(d.Pane(3)->Color(), ColorRef(0x008000));
        d.NameEdit()->setText("Leaf");
        // QLineEdit::setText clears the modified flag, whereas typing sets it. Setting it by hand
        // makes the new name look typed.
        d.NameEdit()->setModified(true);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    const ColorEntry& after = doc->ColorTable()->Entry(3);
    EXPECT_EQ(after.rgb, ColorRef(0x008000));
    EXPECT_STREQ(after.name, "Leaf");
    EXPECT_TRUE(doc->IsModified());
    // The main frame's colours must have followed the document's table, not just the table itself.
    EXPECT_EQ(app->MainFrame()->Colors().Entry(3).rgb, ColorRef(0x008000));
}

TEST_F(CreateColorTest, CancelLeavesEverythingAsItWas) {
    const ColorEntry before = doc->ColorTable()->Entry(5);
    Run([&](CDlgCreateColor& d) {
        Select(d, 5);
        ui->colorAnswers.push_back(QColor(1, 2, 3));
        QTest::mouseClick(d.SetColorButton(), Qt::LeftButton);
        d.NameEdit()->setText("Changed");
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(doc->ColorTable()->Entry(5).rgb, before.rgb);
    EXPECT_STREQ(doc->ColorTable()->Entry(5).name, before.name);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(CreateColorTest, AClickOnASwatchFrameSelectsThatSwatch) {
    Run([&](CDlgCreateColor& d) {
        Select(d, 2);
        QFrame* frame = d.SwatchFrame(7);
        // A click without a position goes to the middle of the widget. The point (1, 1) hits the
        // frame's corner instead, beside the swatch inside it.
        QTest::mouseClick(frame, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        EXPECT_EQ(d.Selected(), 7);
        EXPECT_TRUE(d.Pane(7)->Focused());
        EXPECT_FALSE(d.Pane(2)->Focused());
        ui->colorAnswers.push_back(QColor(9, 9, 9));
        QTest::mouseClick(d.SetColorButton(), Qt::LeftButton);
        EXPECT_EQ(d.EditedColors().Entry(7).rgb, ColorRef(0x090909));
        EXPECT_NE(d.EditedColors().Entry(2).rgb, ColorRef(0x090909));
    });
}

TEST_F(CreateColorTest, ResetsGoBackToTheColoursTheDialogOpenedWith) {
    ColorEntry custom = doc->ColorTable()->Entry(3);
    // The table is changed before the dialog opens, so the resets have to return to 0x123456 and
    // "Custom" and not to the colours a new label starts with.
    custom.rgb = 0x123456;
    std::strcpy(custom.name, "Custom");
    doc->ColorTable()->SetEntry(3, custom);
    Run([&](CDlgCreateColor& d) {
        Select(d, 3);
        ui->colorAnswers.push_back(QColor(0, 0, 0));
        QTest::mouseClick(d.SetColorButton(), Qt::LeftButton);
        // The field cuts the 40 characters down to 31. The reset that follows must bring back the
        // name as well as the colour.
        d.NameEdit()->setText(QString(40, 'x'));
        EXPECT_EQ(d.NameEdit()->text().size(), 31);
        QTest::mouseClick(d.ResetColorButton(), Qt::LeftButton);
        EXPECT_EQ(d.Pane(3)->Color(), ColorRef(0x123456));
        EXPECT_EQ(d.NameEdit()->text().toStdString(), "Custom");
        Select(d, 4);
        ui->colorAnswers.push_back(QColor(0, 0, 0));
        QTest::mouseClick(d.SetColorButton(), Qt::LeftButton);
        // Swatch 4 was changed after swatch 3 had already been reset, so this shows the full reset
        // undoing a change still pending.
        QTest::mouseClick(d.ResetAllButton(), Qt::LeftButton);
        EXPECT_EQ(d.EditedColors().Entry(4).rgb, doc->ColorTable()->Entry(4).rgb);
    });
}

}  // namespace
