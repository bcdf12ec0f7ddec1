/*
 * Exercises the find and replace dialog against a small text document, with a fake text tool in
 * place of the real one. The fixture builds one frame holding a single paragraph and puts the
 * caret at its start; Open then hands the dialog a record and the document. Tests work the buttons
 * and read the outcome from the frame's selection, the paragraph and the recorded message boxes. A
 * selection has to be made before Open, or be followed by Reactivate, for the dialog to take it
 * into account.
 */
#include "dialogs/find_replace_dlg.h"

#include "host/ui_sink.h"
#include "support/text_editing_fake.h"
#include "support/text_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::AddTextFrame;
using zendrel::test::FakeTextTool;
using zendrel::test::TextEngineTest;

// The dialog is a window of its own without a parent, so the fixture watches it through a QPointer
// and deletes what a test leaves open.
class FindReplaceDialogTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
        // The three words lie at offsets 0 to 3, 4 to 7 and 8 to 11, the numbers the tests select
        // and expect.
        SetStory({"Cat cat cat"});
        frame = AddTextFrame(*doc, Rect{300, 120, 500, 220}, story);
        ASSERT_NE(frame, nullptr);
        doc->FrameTable()->ReflowFrame(frame->ident.frameId);
        tool = FakeTextTool::Install(*doc, frame);
        // The dialog's buttons search only while this tool is current; with tool 0 they leave the
        // text alone.
        doc->currentTool = 1;
        ASSERT_EQ(doc->StoryTable()->LoadEntry(story, kEntryHeld), 0);
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->SetCaretOffset(0);
    }

    // The pointer is null if the dialog has already deleted itself, and deleting null does
    // nothing.
    void TearDown() override { delete dialog.data(); }

    void Select(uint16_t start, uint16_t end) {
        CFrameTable* table = doc->FrameTable();
        // The second argument names the end being set: 0 for the start, 1 for the end.
        table->SetSelection(frame->ident.frameId, 0, start, 0);
        table->SetSelection(frame->ident.frameId, 1, end, 0);
        table->SetHighlightShown(frame, true);
    }

    CDlgFindReplace& Open(const std::string& find) {
        FindReplaceRecord record;
        // The find text carries its length in the first byte, so "cat" is stored as 3, 'c', 'a',
        // 't' and the length has to fit in that byte.
        record.findText[0] = uint8_t(find.size());
        std::copy(find.begin(), find.end(), record.findText + 1);
        dialog = new CDlgFindReplace;
        dialog->Setup(record, doc.get());
        dialog->show();
        return *dialog;
    }

    // Gives start, end and 1 or 0 for the highlight, so that one comparison covers all three.
    std::vector<int32_t> Selection() {
        int32_t start = 0;
        int32_t end = 0;
        uint16_t p = 0;
        doc->FrameTable()->GetSelection(frame->ident.frameId, 0, &start, &p);
        doc->FrameTable()->GetSelection(frame->ident.frameId, 1, &end, &p);
        return {start, end, doc->FrameTable()->IsHighlightShown(frame) ? 1 : 0};
    }

    host::RecordingUiSink ui;
    zendrel::test::CTestTextFrame* frame = nullptr;
    FakeTextTool* tool = nullptr;
    QPointer<CDlgFindReplace> dialog;
};

TEST_F(FindReplaceDialogTest, ANewDialogIgnoresCaseAndWaitsForAText) {
    CDlgFindReplace& d = Open("");
    EXPECT_EQ(d.windowTitle().toStdString(), "Find/Replace Text");
    EXPECT_TRUE(d.IgnoreCaseBox()->isChecked());
    EXPECT_FALSE(d.WholeWordBox()->isChecked());
    EXPECT_EQ(d.focusWidget(), d.FindEdit());
    EXPECT_FALSE(d.FindNextButton()->isEnabled());
    EXPECT_FALSE(d.ReplaceAllButton()->isEnabled());
    EXPECT_FALSE(d.ReplaceButton()->isEnabled());

    QTest::keyClicks(d.FindEdit(), QStringLiteral("cat"));
    EXPECT_TRUE(d.FindNextButton()->isEnabled());
    EXPECT_TRUE(d.ReplaceAllButton()->isEnabled());
    // Replace needs more than a text to look for: nothing is selected here that it could act on.
    EXPECT_FALSE(d.ReplaceButton()->isEnabled());
    EXPECT_EQ(d.Record().findText[0], 3);
}

TEST_F(FindReplaceDialogTest, ReplaceIsOfferedWhenTheSelectionIsTheFindTextByteForByte) {
    struct Case {
        const char* find;
        bool replace;
    };
    // The selection is "cat". "Cat" does not match it even though a new dialog ignores case, and
    // an empty find text leaves Replace enabled although the engine reports no match.
    const Case cases[] = {{"cat", true}, {"Cat", false}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        Select(4, 7);
        CDlgFindReplace& d = Open(c.find);
        EXPECT_EQ(d.ReplaceButton()->isEnabled(), c.replace);
        EXPECT_EQ(engine->SelectionMatchesFind(), c.find == std::string("cat"));
        delete dialog.data();
    }
}

TEST_F(FindReplaceDialogTest, TheButtonsSearchWithTheOptionsAsTheyStand) {
    CDlgFindReplace& d = Open("cat");
    engine->SetCaretOffset(0);
    // With case respected the "Cat" at 0 is passed over, and the first match is at 4 to 7.
    d.IgnoreCaseBox()->setChecked(false);
    d.FindNextButton()->click();
    EXPECT_EQ(Selection(), (std::vector<int32_t>{4, 7, 1}));
    EXPECT_EQ(d.Record().ignoreCase, 0);
    // The match shown is taken as the selection again: Replace may act on it.
    EXPECT_TRUE(d.ReplaceButton()->isEnabled());

    d.ChangeToEdit()->setText(QStringLiteral("dog"));
    // Replaces the match at 4 to 7 and moves on to the next one at 8 to 11.
    d.ReplaceButton()->click();
    EXPECT_EQ(Paragraph(0), "Cat dog cat");
    EXPECT_EQ(Selection(), (std::vector<int32_t>{8, 11, 1}));

    // Replace All begins with the match shown and goes on after it.
    d.IgnoreCaseBox()->setChecked(true);
    // Starting from the match at 8, it changes that one alone. The "Cat" at 0 would match now that
    // case is ignored, but it lies before the start and is left.
    d.ReplaceAllButton()->click();
    EXPECT_EQ(Paragraph(0), "Cat dog dog");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "1 instances changed !");
    EXPECT_FALSE(d.ReplaceButton()->isEnabled());
}

TEST_F(FindReplaceDialogTest, WithAnotherToolTheButtonsOnlyKeepTheRecord) {
    CDlgFindReplace& d = Open("cat");
    doc->currentTool = 0;
    d.WholeWordBox()->setChecked(true);
    d.FindNextButton()->click();
    d.ReplaceAllButton()->click();
    EXPECT_EQ(d.Record().wholeWord, 1);
    EXPECT_EQ(Paragraph(0), "Cat cat cat");
    EXPECT_EQ(Selection(), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(tool->calls.empty());
    EXPECT_TRUE(ui.beeps.empty());
}

TEST_F(FindReplaceDialogTest, ClosingDeletesTheDialogAndReopeningStartsAfresh) {
    CDlgFindReplace& d = Open("cat");
    QTest::keyClicks(d.ChangeToEdit(), QStringLiteral("dog"));
    d.CloseButton()->click();
    // Closing only posts the deletion, and no event loop runs here to carry it out. After this
    // line d refers to a deleted dialog.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());

    CDlgFindReplace& again = Open("");
    EXPECT_TRUE(again.ChangeToEdit()->text().isEmpty());
    EXPECT_TRUE(again.IgnoreCaseBox()->isChecked());
}

TEST_F(FindReplaceDialogTest, ReactivatingTakesTheSelectionAgain) {
    CDlgFindReplace& d = Open("cat");
    EXPECT_FALSE(d.ReplaceButton()->isEnabled());
    // Selecting while the dialog is open does not enable Replace by itself; Reactivate reads the
    // selection again and marks the find text, ready to be typed over.
    Select(8, 11);
    d.Reactivate();
    EXPECT_TRUE(d.ReplaceButton()->isEnabled());
    EXPECT_EQ(d.FindEdit()->selectedText().toStdString(), "cat");
}

}  // namespace
