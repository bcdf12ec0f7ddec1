// A document whose fonts are not installed shows Font Replacement once, at
// its first show after opening.
#include "support/app_fixture.h"

#include "dialogs/font_combo_box.h"
#include "dialogs/font_replace_dlg.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "host/command_target.h"
#include "host/doc_manager.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>

#include "support/test_environment.h"

namespace {

// Saves a label that names two fonts, closes it and opens it again, so that the dialog runs
// modally inside the open. SetUp keeps the ids the font table gave and the file's path; Open arms
// a timer before it opens that path, and the timer runs the test's script on the active dialog and
// counts it. The tests then read the reopened document, which Doc finds again through the document
// manager. TearDown clears that document's modified flag before the base fixture shuts down.
class FontReplacementTest : public AppFixture {
protected:
    CLabelsDoc* Doc() const {
        for (host::Document* d : host::TheDocManager().Documents())
            if (auto* doc = dynamic_cast<CLabelsDoc*>(d))
                return doc;
        return nullptr;
    }
    // A saved label naming two fonts nobody has installed.
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        host::SendCommand(cmd::NewLabel);
        CLabelsDoc* doc = Doc();
        ASSERT_NE(doc, nullptr);
        // Beta goes in before Alpha, so `ids` holds the order of adding and not the alphabet's;
        // the first test holds the dialog's list against it.
        for (const char* face : {"Nofont Beta", "Nofont Alpha"}) {
            FontDescriptor d;
            d.typeFlags = 4;
            d.pitchAndFamily = 0x22;
            std::strcpy(d.face, face);
            ids.push_back(doc->FontTable()->Add(&d));
        }
        path = zendrel::test::MakeTempFolder() + "/fonts.lbl";
        // The name must be queued before the save, which asks for one because the document is new.
        ui->fileAnswers.push_back(path);
        host::SendCommand(cmd::FileSave);
        host::SendCommand(cmd::FileClose);
        Flush();
        // Open must read the document from disk, so none may still be open here.
        ASSERT_EQ(Doc(), nullptr);
    }
    void TearDown() override {
        if (CLabelsDoc* doc = Doc())
            doc->SetModifiedFlag(false);
        AppFixture::TearDown();
    }
    // Opens the file; `script` drives the dialog when it shows.
    int Open(std::function<void(CDlgFontReplace&)> script) {
        int shown = 0;
        // A modal dialog runs its own event loop and holds up the open, so the script has to be
        // queued before the open starts.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CDlgFontReplace*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            ++shown;
            script(*dialog);
            // A script that leaves the dialog open would block the open for good, so it is
            // cancelled here.
            if (dialog->isVisible())
                dialog->reject();
        });
        EXPECT_NE(app->OpenDocumentFile(path), nullptr);
        Flush();
        return shown;
    }
    std::vector<int32_t> ids;
    QString path;
};

TEST_F(FontReplacementTest, BothFontsAreListedByIdAndCancelKeepsTheSubstitutes) {
    std::map<int32_t, std::string> before;
    const int shown = Open([&](CDlgFontReplace& d) {
        EXPECT_EQ(d.Ids(), ids);
        EXPECT_EQ(d.ReplacedCombo()->count(), 2);
        for (int32_t id : ids) {
            FontDescriptor s;
            d.TableCopy().DocFontDescriptor(id, &s);
            before[id] = s.face;
        }
        const int32_t other = GlobalFontCatalog().FindFont("Liberation Mono", 4);
        ASSERT_GE(other, 0);
        d.ReplacingCombo()->setCurrentIndex(other);
        // Setting the index from code does not emit Qt's activated signal, so the handler is
        // called by hand.
        d.OnReplacingSelected();
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    ASSERT_EQ(shown, 1);
    CLabelsDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    for (int32_t id : ids) {
        FontDescriptor s;
        ASSERT_TRUE(doc->FontTable()->DocFontDescriptor(id, &s));
        EXPECT_EQ(before[id], s.face) << id;
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FontReplacementTest, MakePermanentThenOkIsKeptAndSaved) {
    const int shown = Open([&](CDlgFontReplace& d) {
        QTest::mouseClick(d.MakePermanentButton(), Qt::LeftButton);
        EXPECT_EQ(d.ReplacedCombo()->count(), 1);
        QTest::mouseClick(d.MakePermanentButton(), Qt::LeftButton);
        EXPECT_EQ(d.ReplacedCombo()->count(), 0);
        EXPECT_FALSE(d.ReplacedCombo()->isEnabled());
        EXPECT_FALSE(d.ReplacingCombo()->isEnabled());
        EXPECT_FALSE(d.MakePermanentButton()->isEnabled());
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    ASSERT_EQ(shown, 1);
    CLabelsDoc* doc = Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->FontTable()->Substitutes().empty());
    host::SendCommand(cmd::FileSave);
    host::SendCommand(cmd::FileClose);
    Flush();
    // An empty script is enough: a dialog that did come up would be counted and cancelled, giving
    // 1 instead of 0.
    EXPECT_EQ(Open([](CDlgFontReplace&) {}), 0);
    EXPECT_FALSE(Doc()->IsModified());
}

}  // namespace
