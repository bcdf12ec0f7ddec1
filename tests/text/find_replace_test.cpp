#include "support/text_editing_fake.h"
#include "support/text_test_support.h"

#include "host/ui_sink.h"
#include "text/find_replace.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::AddTextFrame;
using zendrel::test::FakeTextTool;
using zendrel::test::TextEngineTest;
using Texts = std::vector<std::string>;
using Calls = std::vector<std::string>;

void SetText(unsigned char* out, const std::string& text) {
    out[0] = uint8_t(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        out[i + 1] = uint8_t(text[i]);
}

FindReplaceRecord Record(const std::string& find, const std::string& replace, bool wholeWord,
                         bool ignoreCase) {
    FindReplaceRecord record;
    SetText(record.findText, find);
    SetText(record.replaceText, replace);
    record.wholeWord = wholeWord ? 1 : 0;
    record.ignoreCase = ignoreCase ? 1 : 0;
    return record;
}

TEST(FindReplaceRecordTest, NewRecordsSearchIgnoringCaseOverAnyText) {
    const FindReplaceRecord record;
    EXPECT_EQ(record.findText[0], 0);
    EXPECT_EQ(record.replaceText[0], 0);
    EXPECT_EQ(record.wholeWord, 0);
    EXPECT_EQ(record.ignoreCase, 1);
}

class FindReplaceTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
    }

    // One frame, or a chain of two, showing the story; editing the first
    // with the caret at the story's start.
    void Show(const Texts& texts, bool chained) {
        SetStory(texts);
        first = AddTextFrame(*doc, Rect{300, 120, 420, 140}, story);
        ASSERT_NE(first, nullptr);
        CFrameTable* table = doc->FrameTable();
        if (chained) {
            second = AddTextFrame(*doc, Rect{300, 150, 420, 230}, story);
            ASSERT_NE(second, nullptr);
            table->LinkAfter(first->ident.frameId, second);
        }
        for (CFrame* frame : {static_cast<CFrame*>(first), static_cast<CFrame*>(second)})
            if (frame)
                table->ReflowFrame(frame->ident.frameId);
        tool = FakeTextTool::Install(*doc, first);
        ASSERT_EQ(doc->StoryTable()->LoadEntry(story, kEntryHeld), 0);
        ASSERT_FALSE(engine->LoadParagraph(0));
        engine->SetCaretOffset(0);
    }

    TextPosition TextEnd(CFrame* frame) {
        FrameEntry entry;
        doc->FrameTable()->GetEntry(frame->ident.frameId, &entry);
        return entry.textEnd;
    }

    // The frame's selection as (paragraph, start, end) and its highlight flag.
    std::vector<int32_t> SelectionOf(CFrame* frame) {
        CFrameTable* table = doc->FrameTable();
        int32_t start = 0;
        int32_t end = 0;
        uint16_t p0 = 0;
        uint16_t p1 = 0;
        table->GetSelection(frame->ident.frameId, 0, &start, &p0);
        table->GetSelection(frame->ident.frameId, 1, &end, &p1);
        return {p0, start, p1, end, table->IsHighlightShown(frame) ? 1 : 0};
    }

    host::RecordingUiSink ui;
    zendrel::test::CTestTextFrame* first = nullptr;
    zendrel::test::CTestTextFrame* second = nullptr;
    FakeTextTool* tool = nullptr;
};

TEST_F(FindReplaceTest, SearchMatchesFromTheCaretOnWithWholeWordAndCaseRules) {
    struct Case {
        const char* name;
        Texts story;
        int32_t paragraph;
        uint16_t start;
        std::string find;
        bool wholeWord;
        bool ignoreCase;
        int32_t matchParagraph;
        uint16_t matchStart;
    };
    const Case cases[] = {
        {"plain", {"say hello"}, 0, 0, "hello", false, false, 0, 4},
        {"a letter after the first match", {"abab ab"}, 0, 0, "ab", true, false, 0, 5},
        {"digits are word characters", {"ab1 ab"}, 0, 0, "ab", true, false, 0, 4},
        {"punctuation is not", {"(ab) x"}, 0, 0, "ab", true, false, 0, 1},
        {"inside a word without whole word", {"abab ab"}, 0, 0, "ba", false, false, 0, 1},
        {"case matters", {"Hello hello"}, 0, 0, "hello", false, false, 0, 6},
        {"ignore case", {"x HELLO"}, 0, 0, "hello", false, true, 0, 2},
        {"accents are not folded", {"\xE9t\xC9"}, 0, 0, "\xC9", false, true, 0, 2},
        {"from the start offset", {"ab ab"}, 0, 1, "ab", false, false, 0, 3},
        {"in a later paragraph from its start", {"ab", "x ab"}, 0, 1, "ab", false, false, 1, 2},
        {"not before the current paragraph", {"ab", "xy"}, 1, 0, "ab", false, false, -1, 0},
        {"empty search text", {"ab"}, 0, 0, "", false, false, -1, 0},
        {"nothing", {"abc"}, 0, 0, "abd", false, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetStory(c.story);
        ASSERT_FALSE(engine->LoadParagraph(c.paragraph));
        FindReplaceRecord record = Record(c.find, "", c.wholeWord, c.ignoreCase);
        engine->FindNext(c.start, record.findText, record);
        const FindRange& found = engine->FindRangeState();
        EXPECT_EQ(found.matchParagraph, c.matchParagraph);
        EXPECT_EQ(found.firstParagraph, c.paragraph);
        if (c.matchParagraph >= 0) {
            EXPECT_EQ(found.start, c.matchStart);
            EXPECT_EQ(found.end, c.matchStart + c.find.size());
        } else {
            // The caret stays in the paragraph it was in.
            EXPECT_EQ(engine->CurrentParagraph(), c.paragraph);
        }
    }
}

TEST_F(FindReplaceTest, OnlyAHighlightInOneParagraphOfUpTo254CharactersIsOfferedAsSearchText) {
    Show({std::string(300, 'a'), "second"}, false);
    struct Case {
        const char* name;
        uint16_t p0, start, p1, end;
        bool highlighted;
        std::string expected;
    };
    const Case cases[] = {
        {"a word", 0, 2, 0, 5, true, "aaa"},
        {"254 characters", 0, 0, 0, 254, true, std::string(254, 'a')},
        {"ends reversed", 1, 3, 1, 0, true, "sec"},
        {"255 characters", 0, 0, 0, 255, true, ""},
        {"two paragraphs", 0, 298, 1, 2, true, ""},
        {"empty", 0, 4, 0, 4, true, ""},
        {"not highlighted", 0, 2, 0, 5, false, ""},
    };
    CFrameTable* table = doc->FrameTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table->SetSelection(first->ident.frameId, 0, c.start, c.p0);
        table->SetSelection(first->ident.frameId, 1, c.end, c.p1);
        table->SetHighlightShown(first, c.highlighted);
        PString text{};
        EXPECT_EQ(engine->GetSelectionSearchText(text), !c.expected.empty());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.expected);
        EXPECT_EQ(engine->CurrentParagraph(), 0);
    }
    const FindRange& range = engine->FindRangeState();
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 3);
    EXPECT_EQ(range.matchParagraph, 1);
}

TEST_F(FindReplaceTest, FindNextShowsTheMatchAndReplaceTakesOnlyTheMatchShown) {
    Show({"abab ab ab"}, false);
    const FindReplaceRecord record = Record("ab", "xyz", true, true);

    engine->FindReplace(kFindNext, record);
    EXPECT_EQ(tool->calls, (Calls{"remove highlight", "highlight", "report"}));
    EXPECT_EQ(SelectionOf(first), (std::vector<int32_t>{0, 5, 0, 7, 1}));
    EXPECT_EQ(engine->CaretOffset(), 7);
    EXPECT_TRUE(engine->HasFoundMatch());

    tool->calls.clear();
    engine->FindReplace(kReplaceMatch, record);
    EXPECT_EQ(Paragraph(0), "abab xyz ab");
    // The undo copy first, then the next match is shown.
    EXPECT_EQ(tool->calls, (Calls{"undo 4", "remove highlight", "remove highlight", "highlight", "report"}));
    EXPECT_EQ(SelectionOf(first), (std::vector<int32_t>{0, 9, 0, 11, 1}));
    EXPECT_TRUE(engine->HasFoundMatch());

    tool->calls.clear();
    engine->FindReplace(kReplaceMatch, record);
    EXPECT_EQ(Paragraph(0), "abab xyz xyz");
    // No further match: the highlight goes and the search beeps.
    EXPECT_EQ(tool->calls, (Calls{"undo 4", "remove highlight", "remove highlight"}));
    EXPECT_EQ(ui.beeps, (std::vector<int>{kBeepNotFound}));
    EXPECT_FALSE(engine->HasFoundMatch());
    EXPECT_EQ(SelectionOf(first)[4], 0);

    // Without a match shown, Replace searches first and replaces nothing.
    engine->SetCaretOffset(0);
    engine->FindReplace(kReplaceMatch, Record("abab", "q", false, false));
    EXPECT_EQ(Paragraph(0), "abab xyz xyz");
    EXPECT_TRUE(engine->HasFoundMatch());

    // Kinds past Replace All do nothing.
    engine->FindReplace(3, record);
    EXPECT_TRUE(engine->HasFoundMatch());
}

TEST_F(FindReplaceTest, ReplaceAllGoesThroughTheWholeChainOnce) {
    Show({"The cat sat on", "the mat with the", "other cat"}, true);
    ASSERT_EQ(TextEnd(first), (TextPosition{0, 14}));
    ASSERT_EQ(TextEnd(second).paragraph, 2);

    engine->FindReplace(kReplaceAll, Record("the", "the big", true, true));
    EXPECT_EQ(Paragraphs(), (Texts{"the big cat sat on", "the big mat with the big", "other cat"}));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "3 instances changed !");
    EXPECT_EQ(tool->calls.front(), "hide caret");
    EXPECT_EQ(tool->calls.back(), "show caret");
    EXPECT_EQ(std::count(tool->calls.begin(), tool->calls.end(), "undo 4"), 3);
    EXPECT_EQ(SelectionOf(first)[4], 0);
    EXPECT_FALSE(engine->HasFoundMatch());
    // The chain was laid out again: the second frame shows the new text.
    doc->FrameTable()->ReflowPending(true);
    EXPECT_EQ(LineTexts(*first), (Texts{"the big cat sat on|"}));
    ASSERT_FALSE(LineTexts(*second).empty());
    EXPECT_EQ(LineTexts(*second).front().substr(0, 12), "the big mat ");
    EXPECT_EQ(engine->Frame(), first);

    ui.boxes.clear();
    engine->SetCaretOffset(0);
    ASSERT_FALSE(engine->LoadParagraph(0));
    engine->FindReplace(kReplaceAll, Record("dog", "cat", false, true));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ui.beeps, (std::vector<int>{kBeepNotFound}));
    EXPECT_EQ(Paragraph(0), "the big cat sat on");
}

TEST_F(FindReplaceTest, ReplaceAllStartsWithTheMatchShown) {
    Show({"one two one two"}, false);
    engine->SetCaretOffset(5);
    const FindReplaceRecord record = Record("one", "1", false, false);
    engine->FindReplace(kFindNext, record);
    ASSERT_EQ(engine->FindRangeState().start, 8);
    engine->FindReplace(kReplaceAll, record);
    EXPECT_EQ(Paragraph(0), "one two 1 two");
    EXPECT_EQ(ui.boxes.back().request.text, "1 instances changed !");
}

TEST_F(FindReplaceTest, AMatchInALaterFrameMovesEditingThere) {
    Show({"first", "second with target"}, true);
    ASSERT_EQ(TextEnd(first), (TextPosition{0, 5}));
    engine->FindReplace(kFindNext, Record("target", "", false, true));
    EXPECT_EQ(tool->calls, (Calls{"remove highlight", "follow", "highlight", "report"}));
    EXPECT_EQ(tool->Frame(), second);
    EXPECT_EQ(engine->Frame(), second);
    EXPECT_EQ(SelectionOf(second), (std::vector<int32_t>{1, 12, 1, 18, 1}));
    EXPECT_EQ(engine->CurrentParagraph(), 1);
    EXPECT_EQ(engine->CaretOffset(), 18);
    EXPECT_EQ(engine->LastEditPosition(), (TextPosition{1, 18}));
}

TEST_F(FindReplaceTest, TheReplacementTakesTheLookOfTheTextItReplaces) {
    Show({"xxcat yy"}, false);
    const uint16_t bold = 1;
    ASSERT_FALSE(engine->LoadParagraph(0));
    ASSERT_TRUE(engine->SetRunAttributes(0, 2, RunStyle, &bold, true));
    const uint16_t italic = 2;
    ASSERT_TRUE(engine->SetRunAttributes(2, 5, RunStyle, &italic, true));

    engine->FindReplace(kReplaceAll, Record("cat", "lion", false, false));
    EXPECT_EQ(Paragraph(0), "xxlion yy");
    ASSERT_FALSE(engine->LoadParagraph(0));
    const std::vector<TextRun> runs = engine->Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].end, 2);
    EXPECT_EQ(runs[1].start, 2);
    EXPECT_EQ(runs[1].end, 6);
    EXPECT_EQ(runs[1].values[4], italic);
}

TEST_F(FindReplaceTest, AReplacementThatWouldMakeTheParagraphTooLargeIsRefused) {
    const std::string big = std::string(64990, 'x') + " ab ab";
    Show({big}, false);
    const FindReplaceRecord record = Record("ab", std::string(20, 'y'), true, false);

    // Replace All passes over the refused matches and ends.
    engine->FindReplace(kReplaceAll, record);
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(Paragraph(0), big);
    EXPECT_EQ(ui.beeps, (std::vector<int>{kBeepNotFound}));

    ui.boxes.clear();
    engine->SetCaretOffset(0);
    ASSERT_FALSE(engine->LoadParagraph(0));
    engine->FindReplace(kFindNext, record);
    engine->FindReplace(kReplaceMatch, record);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Can't paste text because paragraph is too large.");
    EXPECT_EQ(Paragraph(0), big);
}

}  // namespace
