// A user who opens a dialog from its menu item and types at once: the keys
// go where the dialog starts the keyboard, over the text it shows there,
// and Return applies them.
#include "support/app_fixture.h"

#include "dbengine/db_header.h"
#include "dbengine/open_database_table.h"
#include "dbforms/db_document.h"
#include "dbforms/db_find_dialogs.h"
#include "dialogs/modal_dialog.h"
#include "docmodel/curr_page.h"
#include "docmodel/doc_font_table.h"
#include "docmodel/font_catalog.h"
#include "docmodel/frame.h"
#include "editor/command_ids.h"
#include "editor/labels_doc.h"
#include "editor/main_frame.h"
#include "editor/select_tool.h"
#include "editor/shape_tools.h"
#include "host/command_target.h"
#include "host/doc_manager.h"
#include "support/label_doc_fixture.h"
#include "text/style_table.h"
#include "text/text_manager.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using zendrel::test::EditNewTextBox;
using zendrel::test::PlaceFrame;

constexpr QChar kDown = QChar(0x2193);

// The keys reach the window as they do from the keyboard: to whatever
// control has the keyboard there. "\n" is Return, kDown the down arrow.
void TypeInto(QWidget* window, const QString& keys) {
    QApplication::processEvents();
    for (const QChar key : keys) {
        if (!window->isVisible())
            return;
        if (key == '\n')
            QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        else if (key == kDown)
            QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        else
            QTest::keyClick(window->windowHandle(), key.toLatin1());
    }
}

class DialogTypingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start(Command(ShellCommand::FileWait)));
    }
    void TearDown() override {
        SetModalScript(nullptr);
        for (host::Document* d : host::TheDocManager().Documents())
            d->SetModifiedFlag(false);
        AppFixture::TearDown();
    }

    // Chooses the menu item; the keys go to the dialog it opens. False when
    // none opened.
    bool ChooseAndType(int id, const QString& keys) {
        QAction* item = CommandItem(id);
        EXPECT_NE(item, nullptr);
        if (!item)
            return false;
        bool opened = false;
        SetModalScript([&](QDialog& d) {
            opened = true;
            TypeInto(&d, keys);
        });
        host::UpdateAction(item);
        item->trigger();
        SetModalScript(nullptr);
        Flush();
        return opened;
    }
};

// The frame the case works on, selected under the pointer.
CFrame* SelectNew(CLabelsDoc& doc, int16_t kind) {
    const int32_t x = doc.viewBlock.pageLeft;
    const int32_t y = doc.viewBlock.pageTop;
    CFrame* frame = PlaceFrame(doc, kind, Rect{x + 20, y + 20, x + 120, y + 60});
    doc.SelectTool(0, 0);
    auto* pointer = dynamic_cast<CSelectTool*>(doc.Tool(0));
    pointer->DeselectAll(false);
    pointer->ToggleFrame(frame, false);
    return frame;
}

std::string Number(double value) { return QString::number(value).toStdString(); }

TEST_F(DialogTypingTest, TypingAsALabelWindowsDialogOpensReplacesItsFirstField) {
    CFrame* frame = nullptr;  // the case's selected frame
    const struct Case {
        const char* dialog;
        int command;
        std::function<void(CLabelsDoc&)> prepare;
        QString keys;
        std::function<std::string(CLabelsDoc&)> result;
        std::string expected;
    } cases[] = {
        {"Zoom",
         cmd::ViewSizes.last,
         {},
         "400\n",
         [](CLabelsDoc& d) { return Number(d.GetZoomPercent()); },
         "400"},
        {"Insert Page",
         cmd::InsertPage,
         {},
         "400\n",
         [](CLabelsDoc& d) { return Number(d.GetPageCount()); },
         "401"},
        {"Goto Page", cmd::GotoPage, [](CLabelsDoc& d) { d.InsertPages(1, 2, -2, 0); }, "3\n",
         [](CLabelsDoc& d) { return Number(d.GetCurrentPage()); }, "3"},
        // Pages 2 to 3 of 4, the current page being the last to go.
        {"Delete Pages", cmd::DeletePage,
         [](CLabelsDoc& d) {
             d.InsertPages(1, 3, -2, 0);
             d.GoToPage(3);
         },
         "2\n", [](CLabelsDoc& d) { return Number(d.GetPageCount()); }, "2"},
        // The spacings are in inches on every opening; the first is the step
        // across, between the upright guides.
        {"Guide settings",
         cmd::GuideSettings,
         {},
         "1\n",
         [](CLabelsDoc& d) {
             int16_t upright = 0;
             int16_t level = 0;
             d.CurrPage()->GetGuideSpacing(&upright, &level);
             return Number(upright);
         },
         "72"},
        // The horizontal ruler's combo: "i" picks "Inches".
        {"Ruler Settings",
         cmd::RulerSettings,
         {},
         "i\n",
         [](CLabelsDoc& d) { return Number(d.horizontalRulerUnitPref); },
         "1"},
        {"Text Runaround", cmd::TextRunaround, [&](CLabelsDoc& d) { frame = SelectNew(d, kFrameRect); },
         "12\n", [&](CLabelsDoc&) { return Number(frame->ident.runaroundMargin); }, "12"},
        {"Object Info", cmd::ObjectInfo,
         [&](CLabelsDoc& d) {
             frame = SelectNew(d, kFrameRect);
             frame->SetUnits(0);
         },
         "100\n", [&](CLabelsDoc& d) { return Number(frame->Bounds().left - d.GetRulerOriginX()); }, "100"},
        // The font list starts on the frame's font; the arrow takes the next.
        {"Character Info", cmd::CharacterInfo,
         [&](CLabelsDoc& d) {
             frame = SelectNew(d, kFrameBarcode);
             FontDescriptor first;
             GlobalFontCatalog().GetDescriptor(0, 0, first);
             frame->attr.fontId = int16_t(d.FontTable()->FindOrAdd(&first));
         },
         QString(kDown) + "\n",
         [&](CLabelsDoc& d) {
             int32_t index = -1;
             d.FontTable()->FindInCatalog(frame->attr.fontId, &index);
             return Number(index);
         },
         "1"},
        {"Paragraph Info", cmd::ParagraphInfo,
         [](CLabelsDoc& d) {
             d.horizontalRulerUnitPref = 0;
             EditNewTextBox(d, Rect{d.viewBlock.pageLeft + 20, d.viewBlock.pageTop + 20,
                                    d.viewBlock.pageLeft + 200, d.viewBlock.pageTop + 80});
         },
         "36\n",
         [](CLabelsDoc& d) {
             ParagraphFormat format;
             d.StoryTable()->TextManager()->GetParagraphFormat(&format);
             return Number(format.leftIndent);
         },
         "36"},
        // With nothing selected the barcode tool takes the data for its next frame.
        {"Barcode Info",
         cmd::PlaceBarcode,
         {},
         "12345670\n",
         [](CLabelsDoc& d) {
             const BarcodeSpec& spec = dynamic_cast<CBarcodeTool*>(d.Tool(12))->Spec();
             return std::string(reinterpret_cast<const char*>(spec.data + 1), spec.data[0]);
         },
         "12345670"},
        {"Label Type",
         cmd::LabelSetup,
         {},
         "X1\n",
         [](CLabelsDoc& d) { return std::string(d.LabelType().itemNumber); },
         "X1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        CChildFrame* window = NewLabelWindow();
        ASSERT_NE(window, nullptr);
        CLabelsDoc* doc = window->LabelDocument();
        if (c.prepare)
            c.prepare(*doc);
        ASSERT_TRUE(ChooseAndType(c.command, c.keys));
        EXPECT_EQ(c.result(*doc), c.expected);
    }
}

// The modeless "Search All Fields" window opens on the text of the last
// search: what is typed replaces it.
TEST_F(DialogTypingTest, TypingAsSearchAllFieldsOpensReplacesTheLastSearch) {
    ui->fileAnswers.push_back(Data("typing.dbl"));
    host::SendCommand(cmd::NewDatabase);
    Flush();
    CDBDocument* doc = CurrentDatabase();
    ASSERT_NE(doc, nullptr);
    for (const char* text : {"Jones", "Smith"}) {
        SCOPED_TRACE(text);
        host::SendCommand(cmd::SearchAll);
        QPointer<CDlgSearchAll> window = CDlgSearchAll::Window();
        ASSERT_TRUE(window);
        TypeInto(window, QString::fromLatin1(text) + "\n");
        Flush();
        EXPECT_FALSE(window);
        EXPECT_EQ(std::string(doc->Header().searchText), text);
    }
}

}  // namespace
