/*
 * Drives the paragraph engine of a story from raw text to effective formats: import and export,
 * growing and shrinking a paragraph's block, joining and splitting, and the layering of overrides
 * and preferences over styles. A test fills the story, loads one paragraph into the engine's
 * cursor, edits it there and reads the result back as plain strings or from the cursor. The edits
 * and format queries work on the loaded paragraph, so LoadParagraph, whose false result lets a
 * test go on, has to come first and again after changing to another paragraph. Text lengths taken
 * from the engine count the end mark; the strings do not contain it.
 */
#include "support/text_test_support.h"

#include "host/ui_sink.h"
#include "text/style_table.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using zendrel::test::TextEngineTest;
using Texts = std::vector<std::string>;

class TextManagerTest : public TextEngineTest {
protected:
    // Imports into an emptied story; its paragraphs afterwards.
    Texts Import(const std::string& text) {
        SetStory({});
        // The handle holds exactly the bytes of the text, without a terminating zero, so its size
        // is the only thing that tells the import where the text ends.
        MemHandle handle = MemHandleNew(uint32_t(text.size()));
        std::memcpy(handle->data, text.data(), text.size());
        // EXPECT rather than ASSERT: gtest's fatal assertions return without a value, which a
        // function returning Texts cannot do.
        EXPECT_EQ(engine->ImportText(handle, true), 0);
        MemHandleFree(&handle);
        return Paragraphs();
    }

    std::string Export() {
        MemHandle out = nullptr;
        EXPECT_EQ(engine->ExportText(&out), 0);
        // The length comes from the handle and not from a terminator; the copy has to be made
        // before the handle is freed.
        std::string text(static_cast<const char*>(out->data), MemHandleSize(out));
        MemHandleFree(&out);
        return text;
    }

    // Size of the whole block behind the cursor, not of the text alone, so tests compare it with
    // the size measured for an empty paragraph.
    uint32_t BlockSize() { return MemHandleSize(engine->HandleOf(engine->Cursor())); }
};

TEST_F(TextManagerTest, PlainTextSplitsAtEveryKindOfLineEnd) {
    // A CR LF pair is one line end, while two LFs are two and leave an empty paragraph between
    // them. A line end at the very end closes the last paragraph without opening another: "a\rb\n"
    // gives two paragraphs and a lone "\r\n" gives one empty one.
    EXPECT_EQ(Import("a\r\nb"), (Texts{"a", "b"}));
    EXPECT_EQ(Import("a\n\nb"), (Texts{"a", "", "b"}));
    EXPECT_EQ(Import("a\rb\n"), (Texts{"a", "b"}));
    EXPECT_EQ(Import("\r\n"), (Texts{""}));
}

TEST_F(TextManagerTest, ALineTooLongForAParagraphGoesOnInTheNext) {
    const Texts texts = Import(std::string(70000, 'x'));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].size(), 64000u);
    EXPECT_EQ(texts[1].size(), 6000u);
    // Every new paragraph was put back into the swap file at once.
    for (int32_t i = 0; i < engine->Count(); ++i)
        EXPECT_TRUE(engine->FlagsAt(i) & kEntryStored) << i;
}

// What a reader counts before it hands a story its text is what the story
// makes of it: lines about the lengths where the cutting changes.
TEST_F(TextManagerTest, AnImportedLineMakesTheParagraphsCountedForIt) {
    // The numbers fit one rule: a rest of up to 65000 stays whole, a longer one gives off 64000
    // first. So 129000 is 64000 + 65000, two paragraphs, while 129001 leaves 65001 after the first
    // cut and is cut again into 64000 + 1001, three in all.
    const struct {
        int64_t length;
        Texts::size_type paragraphs;
    } lines[] = {{0, 1}, {65000, 1}, {65001, 2}, {129000, 2}, {129001, 3}, {193000, 3}, {193001, 4}};
    for (const auto& line : lines) {
        EXPECT_EQ(ImportedParagraphs(line.length), int64_t(line.paragraphs)) << line.length;
        // The closing "\r" makes length 0 an empty line, which still counts as one paragraph, and
        // not an import of no bytes.
        const Texts texts = Import(std::string(size_t(line.length), 'x') + "\r");
        ASSERT_EQ(texts.size(), line.paragraphs) << line.length;
        size_t total = 0;
        for (const std::string& text : texts) {
            EXPECT_LE(text.size(), size_t(kImportLimit)) << line.length;
            total += text.size();
        }
        // The sum shows that no character is lost or doubled where a line is cut.
        EXPECT_EQ(total, size_t(line.length));
    }
}

TEST_F(TextManagerTest, ImportingIntoAParagraphPutsTheTextBetweenItsHalves) {
    SetStory({"headtail"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    // Offset 4 lies between "head" and "tail". With false as its second argument the import goes
    // in at the caret, and neither half is joined to the first or last imported line.
    engine->SetCaretOffset(4);
    MemHandle text = MemHandleNew(5);
    std::memcpy(text->data, "x\r\nyz", 5);
    EXPECT_EQ(engine->ImportText(text, false), 0);
    MemHandleFree(&text);
    EXPECT_EQ(Paragraphs(), (Texts{"head", "x", "yz", "tail"}));
}

TEST_F(TextManagerTest, AStoryImportedThroughTheStoryTableIsANewStory) {
    MemHandle text = MemHandleNew(3);
    std::memcpy(text->data, "p\rq", 3);
    // The count before the import is also the index at which the new story appears, used below to
    // find its id.
    const int32_t before = doc->StoryTable()->Count();
    EXPECT_EQ(doc->StoryTable()->ImportText(text, 0), 0);
    MemHandleFree(&text);
    ASSERT_EQ(doc->StoryTable()->Count(), before + 1);
    ASSERT_EQ(doc->StoryTable()->LoadEntry(doc->StoryTable()->IdAt(before), 0), 0);
    const Texts texts = Paragraphs();
    // Only the first two paragraphs are fixed here; the test leaves room for more after them.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "p");
    EXPECT_EQ(texts[1], "q");
}

TEST_F(TextManagerTest, ExportJoinsParagraphsWithEndMarksBetweenThem) {
    SetStory({"a", "b"});
    // Two paragraphs give a single "\r": the last paragraph's end mark is not exported, which is
    // also why an empty paragraph exports as nothing.
    EXPECT_EQ(Export(), "a\rb");
    SetStory({""});
    EXPECT_EQ(Export(), "");
}

TEST_F(TextManagerTest, TheBufferGrowsAndShrinksInSteps) {
    SetStory({""});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint32_t empty = BlockSize();
    const std::string text(600, 'k');
    ASSERT_TRUE(engine->InsertChars(0, reinterpret_cast<const uint8_t*>(text.data()), 600));
    // 600 characters and the end mark.
    EXPECT_EQ(engine->TextLength(), 601);
    EXPECT_EQ(BlockSize(), empty + 3 * kParagraphGrowStep);
    // The last offset is included: 0 to 598 are 599 characters, leaving one 'k' and the end mark.
    // Although nearly all the text goes, the block gives back a single step; the next delete gives
    // back another.
    engine->DeleteChars(0, 598, 1, false);
    EXPECT_EQ(engine->TextLength(), 2);
    EXPECT_EQ(BlockSize(), empty + 2 * kParagraphGrowStep);
    engine->DeleteChars(0, 0, 1, false);
    EXPECT_EQ(BlockSize(), empty + kParagraphGrowStep);
    engine->SetCaretOffset(0);
    ASSERT_TRUE(engine->InsertRawChar(0, 'z'));
    EXPECT_EQ(Paragraph(0), "z");
    EXPECT_EQ(engine->CaretOffset(), 1);
}

TEST_F(TextManagerTest, DeletingToTheEndKeepsTheEndMark) {
    SetStory({"abcdef"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    // The end mark stands at offset 6, so a range up to 60 is cut short before it and only "cdef"
    // goes.
    engine->DeleteChars(2, 60, 1, false);
    EXPECT_EQ(Paragraph(0), "ab");
    engine->DeleteChars(2, 2, 1, false);  // the end mark alone
    EXPECT_EQ(Paragraph(0), "ab");
    engine->DeleteChars(0, 0, 1, false);
    EXPECT_EQ(Paragraph(0), "b");
}

TEST_F(TextManagerTest, TextNeverPassesTheParagraphLimit) {
    // With its end mark this paragraph is two short of the limit, so inserting two characters
    // fills it exactly. After that even one more is refused and the length stays.
    SetStory({std::string(kMaxParagraphText - 3, 'm')});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint8_t two[] = {'a', 'b'};
    EXPECT_TRUE(engine->InsertChars(0, two, 2));
    EXPECT_EQ(engine->TextLength(), kMaxParagraphText);
    EXPECT_FALSE(engine->InsertRawChar(0, 'c'));
    EXPECT_FALSE(engine->InsertChars(0, two, 1));
    EXPECT_EQ(engine->TextLength(), kMaxParagraphText);
}

TEST_F(TextManagerTest, JoiningAppendsTextAndRunsAndKeepsTheFirstParagraphsBlocks) {
    SetStory({"one", "two"});
    ASSERT_FALSE(engine->LoadParagraph(1));
    const uint16_t bold[] = {1};
    // Characters 1 to 3 of "two". The first paragraph's 3 characters come before them after the
    // join, so the run is expected at 4 to 6, and the caret at 3, where the texts meet.
    ASSERT_TRUE(engine->SetRunAttributes(1, 3, RunStyle, bold, true));
    ASSERT_FALSE(engine->LoadParagraph(0));
    ParagraphOverrides o;
    o.mask = OverrideAlignment;
    o.alignment = kAlignRight;
    engine->SetOverrides(o);
    ASSERT_TRUE(engine->JoinWithNext(0));
    EXPECT_EQ(Paragraphs(), (Texts{"onetwo"}));
    ASSERT_FALSE(engine->LoadParagraph(0));
    EXPECT_EQ(engine->Overrides().alignment, kAlignRight);
    ASSERT_EQ(engine->Runs().size(), 1u);
    EXPECT_EQ(engine->Runs()[0].start, 4);
    EXPECT_EQ(engine->Runs()[0].end, 6);
    EXPECT_EQ(engine->CaretOffset(), 3);
    // The joined paragraph is now the last, so there is no next one to take in.
    EXPECT_FALSE(engine->JoinWithNext(0));
}

TEST_F(TextManagerTest, AJoinPastTheTextLimitIsRefusedWithBothParagraphsIntact) {
    host::RecordingUiSink sink;
    const std::string first(40000, 'f');
    const std::string second(25535, 's');  // with both end marks: one past the limit
    SetStory({first, second});
    EXPECT_FALSE(engine->JoinWithNext(0));
    EXPECT_EQ(Paragraphs(), (Texts{first, second}));
    EXPECT_EQ(sink.beeps.size(), 1u);
    // One character less fits: 40000 + 25534 characters and the one end mark that remains make
    // 65535, the limit itself.
    SetStory({first, second.substr(1)});
    EXPECT_TRUE(engine->JoinWithNext(0));
    EXPECT_EQ(Paragraph(0).size(), size_t(kMaxParagraphText - 1));
}

TEST_F(TextManagerTest, SplittingDividesTextAndRuns) {
    SetStory({"abcdef"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const uint16_t size[] = {20};
    // The run crosses the split at 3. Its part 1 to 3 stays, and 3 to 5 becomes 0 to 2 in the new
    // paragraph, whose offsets start again at zero.
    ASSERT_TRUE(engine->SetRunAttributes(1, 5, RunSize, size, true));
    ASSERT_TRUE(engine->SplitParagraph(3));
    EXPECT_EQ(Paragraphs(), (Texts{"abc", "def"}));
    ASSERT_FALSE(engine->LoadParagraph(0));
    ASSERT_EQ(engine->Runs().size(), 1u);
    EXPECT_EQ(engine->Runs()[0].end, 3);
    ASSERT_FALSE(engine->LoadParagraph(1));
    ASSERT_EQ(engine->Runs().size(), 1u);
    EXPECT_EQ(engine->Runs()[0].start, 0);
    EXPECT_EQ(engine->Runs()[0].end, 2);
    ASSERT_FALSE(engine->LoadParagraph(1));
    ASSERT_TRUE(engine->SplitParagraph(0));
    EXPECT_EQ(Paragraphs(), (Texts{"abc", "", "def"}));
}

// ---- styles and effective formats ----

TEST(StyleTable, StartsWithNormalAndFallsBackToIt) {
    const CStyleTable styles;
    ASSERT_EQ(styles.Count(), 1);
    StyleRecord s;
    EXPECT_TRUE(styles.FindStyle(0, &s));
    EXPECT_STREQ(s.name, "Normal");
    StyleRecord missing;
    // A failed search still fills the record with "Normal", so the result alone tells a missing
    // style from the real one.
    EXPECT_FALSE(styles.FindStyle(42, &missing));
    EXPECT_STREQ(missing.name, "Normal");
    EXPECT_EQ(styles.FindStyleIdByName("Normal"), 0);
    EXPECT_EQ(styles.FindStyleIdByName("Heading"), 0);
    CharFormat c;
    styles.GetCharFormat(0, &c);
    EXPECT_EQ(c.size, 12);
    EXPECT_EQ(c.color, 15);
    EXPECT_EQ(c.shade, 100);
}

TEST_F(TextManagerTest, OverridesLieOverTheStyleInTheirOrder) {
    SetStory({"text"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    ParagraphOverrides o;
    o.mask = OverrideLeading | OverrideLeadingIncrement | OverrideLeftIndent | OverrideKeepTogether |
             OverrideAlignment;
    o.leading = 30;
    o.leadingIncrement = 2;
    o.leftIndent = 9;
    o.keepTogether = 1;
    o.alignment = kAlignCenter;
    engine->SetOverrides(o);
    ParagraphFormat f;
    engine->GetParagraphFormat(&f);
    // 14 equals the default size 12 plus the increment 2; the 30 plays no part. A field whose mask
    // bit is not set, such as the right indent, keeps the style's value.
    EXPECT_EQ(f.leading, 14);  // the increment wins over the absolute leading
    EXPECT_EQ(f.leftIndent, 9);
    EXPECT_EQ(f.keepTogether, 1);
    EXPECT_EQ(f.alignment, kAlignCenter);
    EXPECT_EQ(f.rightIndent, 0);

    // A style the table lacks gives "Normal" without the overrides.
    engine->SetStyleId(77);
    engine->GetParagraphFormat(&f);
    EXPECT_EQ(f, NormalStyleRecord().paragraphFormat);
}

TEST_F(TextManagerTest, JustifiedBecomesJustifiedButTheLastLineByPreference) {
    SetStory({"text"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    ParagraphOverrides o;
    o.mask = OverrideAlignment;
    o.alignment = kAlignJustify;
    engine->SetOverrides(o);
    ParagraphFormat f;
    // The stored override stays kAlignJustify throughout. The preference is applied when the
    // format is asked for, so a change shows at the next call without loading the paragraph again.
    doc->textPreferences.justifyMode = kJustifyButLastLine;
    engine->GetParagraphFormat(&f);
    EXPECT_EQ(f.alignment, kAlignJustifyButLast);
    doc->textPreferences.justifyMode = kForceJustify;
    engine->GetParagraphFormat(&f);
    EXPECT_EQ(f.alignment, kAlignJustify);
}

TEST_F(TextManagerTest, TabStopsAtOrPastTheTextWidthAreRemoved) {
    SetStory({"text"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    // The text width is 110 - 10 = 100, so a stop at 100 is dropped and one at 99 is the last that
    // stays.
    engine->SetFrameRect(Rect{10, 0, 110, 50});
    TabStopBlock own;
    own.inUse = 1;
    own.stops[0].position = 100;
    engine->SetOwnTabs(own);
    TabStopBlock tabs;
    engine->GetTabStops(&tabs);
    EXPECT_EQ(tabs.inUse, 0);
    EXPECT_EQ(tabs.stops[0].position, -1);
    own.stops[0].position = 99;
    engine->SetOwnTabs(own);
    engine->GetTabStops(&tabs);
    EXPECT_EQ(tabs.inUse, 1);
    EXPECT_EQ(tabs.stops[0].position, 99);
}

TEST_F(TextManagerTest, TheNextTabStopIsTheNearestPastX) {
    TabStopBlock tabs;
    tabs.stops[0].position = 90;
    tabs.stops[1].position = 30;
    tabs.stops[2].position = 0;
    tabs.stops[3].position = 32000;
    // The result is an index, not a position, and the stops need not be sorted. A stop exactly at
    // x is not past it: from 30 the answer is the 90 at index 0. From 90 it is -1, so the 32000
    // does not count as a stop.
    EXPECT_EQ(CTextManager::NextTabStop(10, tabs), 1);
    EXPECT_EQ(CTextManager::NextTabStop(30, tabs), 0);
    EXPECT_EQ(CTextManager::NextTabStop(90, tabs), -1);
    engine->SetFrameRect(Rect{10, 0, 110, 50});
    doc->textPreferences.tabWidth = 20;
    // Default stops are multiples of the tab width: 20 after 10, 40 after 31. After 95 the next
    // would be 100, the text width itself, so the last position inside, 99, is given.
    EXPECT_EQ(engine->NextDefaultTabStop(10), 20);
    EXPECT_EQ(engine->NextDefaultTabStop(31), 40);
    EXPECT_EQ(engine->NextDefaultTabStop(95), 99);  // past the right edge
}

}  // namespace
