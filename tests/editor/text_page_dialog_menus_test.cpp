// The character, paragraph, tab, page, guide, ruler, preference and zoom
// dialogs reached from their menu items in a label window.
#include "support/app_fixture.h"

#include "dialogs/char_info_dlg.h"
#include "dialogs/modal_dialog.h"
#include "dialogs/page_dialogs.h"
#include "dialogs/preferences_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "docmodel/swap_table.h"
#include "editor/child_frames.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/page_bar.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"
#include "host/command_target.h"
#include "support/label_doc_fixture.h"
#include "text/text_manager.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

namespace {

class TextPageDialogMenusTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
        frame = NewLabelWindow();
        ASSERT_NE(frame, nullptr);
        doc = frame->LabelDocument();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override {
        SetModalScript(nullptr);
        if (doc)
            doc->SetModifiedFlag(false);
        AppFixture::TearDown();
    }

    // Chooses the menu item; the title of the dialog it opened (cancelled),
    // empty when none opened.
    QString Choose(QAction* item) {
        QString title;
        SetModalScript([&](QDialog& d) {
            title = d.windowTitle();
            d.reject();
        });
        host::UpdateAction(item);
        item->trigger();
        SetModalScript(nullptr);
        return title;
    }

    CChildFrame* frame = nullptr;
    CLabelsDoc* doc = nullptr;
};

TEST_F(TextPageDialogMenusTest, EachItemOpensItsDialog) {
    const struct {
        int id;
        const char* title;
    } cases[] = {
        {cmd::GotoPage, "Goto Page"},           {cmd::InsertPage, "Insert Page"},
        {cmd::DeletePage, "Delete Pages"},      {cmd::GuideSettings, "Guide settings"},
        {cmd::RulerSettings, "Ruler Settings"}, {cmd::Preferences, "Preferences"},
        {cmd::ViewSizes.last, "Zoom"},
    };
    // Delete Page needs a page to spare.
    ASSERT_EQ(doc->InsertPages(1, 1, -2, 0), 0);
    for (const auto& c : cases) {
        QAction* item = ItemOfCommand(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(Choose(item), QString::fromLatin1(c.title)) << c.id;
    }
}

TEST_F(TextPageDialogMenusTest, DeletePageIsOffOnTheOnlyPage) {
    CFrame* box = zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 160});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(doc->GetPageCount(), 1);
    QAction* item = ItemOfCommand(cmd::DeletePage);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(Choose(item).isEmpty());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(host::SendCommand(cmd::DeletePage));
    // Called past the menu the handler refuses too, opening no dialog.
    bool opened = false;
    SetModalScript([&](QDialog& d) {
        opened = true;
        d.accept();
    });
    doc->OnDeletePages();
    SetModalScript(nullptr);
    EXPECT_FALSE(opened);
    EXPECT_EQ(doc->CurrPage()->FrameCount(), 1);

    ASSERT_EQ(doc->InsertPages(1, 1, -2, 0), 0);
    EXPECT_EQ(Choose(item), QStringLiteral("Delete Pages"));
    EXPECT_TRUE(item->isEnabled());
}

TEST_F(TextPageDialogMenusTest, TextItemsNeedTextOrFrames) {
    // Nothing selected, nothing edited: the items are off and open nothing.
    for (int id : {cmd::CharacterInfo, cmd::ParagraphInfo, cmd::Tabs}) {
        QAction* item = ItemOfCommand(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(Choose(item).isEmpty()) << id;
        EXPECT_FALSE(item->isEnabled()) << id;
    }
    // A box carries no character settings; a barcode's one line of text does.
    CFrame* box = zendrel::test::PlaceFrame(*doc, kFrameRect, Rect{300, 120, 340, 160});
    CFrame* barcode = zendrel::test::PlaceFrame(*doc, kFrameBarcode, Rect{300, 170, 400, 200});
    ASSERT_TRUE(box && barcode);
    doc->SelectTool(0, 1);
    auto* pointer = dynamic_cast<CSelectTool*>(doc->Tool(0));
    ASSERT_NE(pointer, nullptr);
    pointer->SelectFrameOrGroup(box, false);
    EXPECT_TRUE(Choose(ItemOfCommand(cmd::CharacterInfo)).isEmpty());
    EXPECT_FALSE(ItemOfCommand(cmd::CharacterInfo)->isEnabled());
    pointer->DeselectAll(false);
    pointer->SelectFrameOrGroup(barcode, false);
    EXPECT_EQ(Choose(ItemOfCommand(cmd::CharacterInfo)), QStringLiteral("Character Info"));
}

// File > Import Text... puts the chosen file into the edited story, a
// paragraph per line; without a usable file it says so.
TEST_F(TextPageDialogMenusTest, ImportTextFillsTheEditedStory) {
    QAction* item = ItemOfCommand(cmd::ImportFrameText);
    ASSERT_NE(item, nullptr);
    host::UpdateAction(item);
    EXPECT_FALSE(item->isEnabled());

    const uint16_t story = zendrel::test::EditNewTextBox(*doc, Rect{300, 120, 460, 200});
    ASSERT_NE(story, 0);
    host::UpdateAction(item);
    ASSERT_TRUE(item->isEnabled());

    const QString file = Data("letter.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("Dear reader,\r\nthank you.\nBye");
    out.close();
    doc->SetModifiedFlag(false);
    ui->fileAnswers.push_back(file);
    item->trigger();
    ASSERT_EQ(ui->fileDialogs.size(), 1u);
    EXPECT_EQ(ui->fileDialogs[0].title, QStringLiteral("Select text file"));
    EXPECT_TRUE(ui->boxes.empty());
    // The paragraph of the caret is split, the lines go between its halves.
    EXPECT_EQ(zendrel::test::StoryParagraphs(*doc, story),
              (std::vector<std::string>{"", "Dear reader,", "thank you.", "Bye", ""}));
    EXPECT_TRUE(doc->IsModified());

    // A cancelled choice and an empty file are both refused with the alert.
    QFile empty(Data("empty.txt"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    ui->fileAnswers.push_back(Data("empty.txt"));
    item->trigger();
    item->trigger();
    ASSERT_EQ(ui->boxes.size(), 2u);
    for (const auto& shown : ui->boxes)
        EXPECT_EQ(shown.request.text, "Error import text");
    EXPECT_EQ(zendrel::test::StoryParagraphs(*doc, story).size(), 5u);
}

// A file of more lines than a story holds paragraphs: the lines it can take
// come, and the first it cannot is told rather than dropped with the rest.
TEST_F(TextPageDialogMenusTest, ImportTextTellsTheFirstLineTheStoryCannotHold) {
    const uint16_t story = zendrel::test::EditNewTextBox(*doc, Rect{300, 120, 460, 200});
    ASSERT_NE(story, 0);
    std::string lines;
    for (int32_t line = 1; line <= kMaxSwapEntries + 10; ++line)
        lines += std::to_string(line) + "\r\n";
    const QString file = Data("numbers.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines.data(), qint64(lines.size()));
    out.close();
    QAction* item = ItemOfCommand(cmd::ImportFrameText);
    host::UpdateAction(item);
    ASSERT_TRUE(item->isEnabled());
    ui->fileAnswers.push_back(file);
    item->trigger();
    std::vector<std::string> told;
    for (const auto& shown : ui->boxes)
        told.push_back(shown.request.text);
    // The caret's paragraph is split in two around the lines.
    const int32_t taken = kMaxSwapEntries - 2;
    EXPECT_EQ(told, std::vector<std::string>{"The import stopped at line " + std::to_string(taken + 1) +
                                             ": the text can hold no more."});
    const std::vector<std::string> paragraphs = zendrel::test::StoryParagraphs(*doc, story);
    ASSERT_EQ(paragraphs.size(), size_t(kMaxSwapEntries));
    EXPECT_EQ(paragraphs[1], "1");
    EXPECT_EQ(paragraphs[size_t(taken)], std::to_string(taken));
    EXPECT_EQ(paragraphs.back(), "");
}

TEST_F(TextPageDialogMenusTest, ViewSizeOtherZoomsToTheTypedPercent) {
    auto zoomTo = [&](QAction* item, const char* typed) {
        SetModalScript([&](QDialog& d) {
            auto& zoom = dynamic_cast<CDlgZoom&>(d);
            zoom.PercentEdit()->selectAll();
            QTest::keyClicks(zoom.PercentEdit(), typed);
            zoom.OkButton()->click();
        });
        host::UpdateAction(item);
        item->trigger();
        SetModalScript(nullptr);
    };
    zoomTo(ItemOfCommand(cmd::ViewSizes.last), "250");
    EXPECT_EQ(doc->GetZoomPercent(), 250);
    QAction* barItem = nullptr;
    for (QAction* a : frame->PageBar()->ZoomMenu()->actions())
        if (host::CommandId(a) == cmd::ViewSizes.last)
            barItem = a;
    ASSERT_NE(barItem, nullptr);
    zoomTo(barItem, "40");
    EXPECT_EQ(doc->GetZoomPercent(), 40);
    EXPECT_EQ(frame->PageBar()->ZoomText()->text(), QStringLiteral("40%"));
}

}  // namespace
