/*
 * Pins the byte layout of stored paragraphs, from single run, override, tab, style and line
 * records up to whole blocks inside a live text engine. The record tests write a struct to bytes,
 * compare chosen bytes or fields, and read it back. A table of hand-built blocks then shows which
 * ones IsSoundParagraphBlock accepts. The fixture tests work on paragraphs held by the engine:
 * LoadParagraph comes first, returns true on failure, and makes the paragraph the one that Cursor,
 * Text and the offsets refer to.
 */
#include "text/paragraph_block.h"

#include "text/style_table.h"
#include "text/text_line.h"
#include "support/text_test_support.h"

#include "support/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using zendrel::test::TextEngineTest;

// A run is a 12-byte head followed by one word for each attribute, in the order of the values
// array. Four attributes give 12 + 4 * 2 = 20 bytes. The flag word 0x0261 has bits 0, 5, 6 and 9
// set, and values 0, 3, 4 and 9 follow in that order. The field id and length, not set here, are
// stored as 0xFFFF.
TEST(ParagraphRecords, RunsArePackedWithOneWordPerAttribute) {
    TextRun run;
    run.start = 3;
    run.end = 0x0107;
    run.flags = RunSize | RunStyle | RunBaselineShift | RunVerticalPosition;
    run.values[0] = uint16_t(-1);  // superscript
    run.values[3] = 18;            // size
    run.values[4] = 0x4001;        // bold, added
    run.values[9] = uint16_t(-4);  // lowered
    ASSERT_EQ(TextRunSize(run.flags), 12 + 8);
    Bytes bytes(size_t(TextRunSize(run.flags)));
    WriteTextRun(run, bytes.data());
    EXPECT_EQ(bytes, (Bytes{3,    0,    7,  1, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x61, 0x02,  //
                            0xFF, 0xFF, 18, 0, 0x01, 0x40, 0xFC, 0xFF}));
    const TextRun back = ReadTextRun(bytes.data());
    EXPECT_EQ(back.values, run.values);
    EXPECT_EQ(back.flags, run.flags);
    EXPECT_EQ(back.end, run.end);
}

// The merge field and page number flags add no word after the head, because their data has a place
// inside it: id and length at bytes 4 to 7, page format at bytes 8 and 9. The merge field
// therefore takes exactly 12 bytes, while the page run appends its color, 12 + 2 = 14.
TEST(ParagraphRecords, FieldRunsCarryTheirWordsInTheHead) {
    TextRun field;
    field.start = 5;
    field.end = 6;
    field.fieldId = 12;
    field.fieldLength = 9;
    field.flags = RunMergeField;
    Bytes bytes(12);
    WriteTextRun(field, bytes.data());
    EXPECT_EQ(bytes, (Bytes{5, 0, 6, 0, 12, 0, 9, 0, 0, 0, 0, 8}));
    TextRun page;
    page.start = 0;
    page.end = 1;
    page.pageFormat = 3;
    page.flags = RunPageNumber | RunColor;
    page.values[5] = 4;
    Bytes pageBytes(14);
    WriteTextRun(page, pageBytes.data());
    EXPECT_EQ(pageBytes, (Bytes{0, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0x10, 4, 4, 0}));
}

// Overrides are eleven words, 22 bytes, each at a fixed place whether or not the mask names it:
// the mask 0x0401 covers two fields, yet leftIndent is still written, as FD FF for -3.
TEST(ParagraphRecords, OverridesAndTabStopsKeepTheirLayout) {
    ParagraphOverrides o;
    o.mask = OverrideLeading | OverrideLineSpacing;
    o.leadingIncrement = 2;
    o.leftIndent = -3;
    o.leading = 14;
    o.lineSpacing = 4;
    o.keepWithNext = 1;
    o.alignment = 3;
    Bytes bytes(kParagraphOverridesSize);
    WriteParagraphOverrides(o, bytes.data());
    EXPECT_EQ(bytes, (Bytes{0x01, 0x04, 2, 0, 0xFD, 0xFF, 0, 0, 0, 0, 14, 0, 4, 0, 0, 0, 0, 0, 1, 0, 3, 0}));
    EXPECT_EQ(ReadParagraphOverrides(bytes.data()), o);

    // The block is a count word and 16 stops of 8 bytes, 2 + 16 * 8 = 130. The comparison covers
    // 12 bytes, so its last two zeros already belong to the second stop.
    TabStopBlock tabs;
    tabs.inUse = 1;
    tabs.stops[0] = TabStop{0x0A0B, 200, 7, kTabRight | 0x10, '.', 9};
    Bytes tabBytes(kParagraphTabBlockSize);
    WriteTabStopBlock(tabs, tabBytes.data());
    EXPECT_EQ(Bytes(tabBytes.begin(), tabBytes.begin() + 12),
              (Bytes{1, 0, 0x0B, 0x0A, 200, 0, 7, 0x11, '.', 9, 0, 0}));
    EXPECT_EQ(ReadTabStopBlock(tabBytes.data()), tabs);
}

TEST(ParagraphRecords, StyleRecordsAndLinesHaveTheirSizes) {
    const StyleRecord normal = NormalStyleRecord();
    Bytes bytes(kStyleRecordSize);
    WriteStyleRecord(normal, bytes.data());
    const StyleRecord back = ReadStyleRecord(bytes.data());
    EXPECT_STREQ(back.name, "Normal");
    EXPECT_STREQ(back.nextStyleName, "Normal");
    EXPECT_EQ(back.charFormat, normal.charFormat);
    EXPECT_EQ(back.paragraphFormat.alignment, kAlignLeft);
    EXPECT_EQ(back.ruleAbove.lineStyle, 3);
    EXPECT_EQ(back.ruleBelow.lineStyle, 4);
    EXPECT_EQ(back.ruleBelow.color, 15);
    EXPECT_EQ(back.tabs.stops[15].position, -1);
    // Size 12 at 56 + 6 of the char format's run order.
    EXPECT_EQ(bytes[36 + 6], 12);

    TextLine line;
    line.paragraph = 2;
    line.y = 40;
    line.tabOffsets[3] = 7;
    Bytes lineBytes(kTextLineSize);
    WriteTextLine(line, lineBytes.data());
    EXPECT_EQ(ReadTextLine(lineBytes.data()), line);
    EXPECT_EQ(lineBytes[16], 40);  // the second y
}

// Blocks as a document or the swap file may hold them, with their flags.
struct BlockCase {
    const char* what;
    Bytes block;
    uint8_t flags;
    bool sound;
};

// Builds the 8-byte header by hand: style id in four bytes, then text length and run list size,
// low byte first. Only the low byte of the style id is kept, so ids must stay below 256. The
// lengths are not compared with rest, which lets a case declare text or runs that are not there.
Bytes Block(int32_t styleId, uint16_t textLength, uint16_t runListSize, const Bytes& rest) {
    Bytes b{uint8_t(styleId),
            0,
            0,
            0,
            uint8_t(textLength),
            uint8_t(textLength >> 8),
            uint8_t(runListSize),
            uint8_t(runListSize >> 8)};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

TEST(ParagraphRecords, DamagedBlocksAreTold) {
    const Bytes run{0, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x40, 0, 14, 0};  // size run of 14 bytes
    Bytes withRun = run;
    withRun.insert(withRun.end(), {'h', 'i', '\r'});
    Bytes overridesAndText(kParagraphOverridesSize, 0);
    overridesAndText.insert(overridesAndText.end(), {'x', '\r'});
    // The text length, not the block size, tells where the text ends. It counts the end mark, so
    // an empty paragraph has length 1 and a length of 0 is unsound.
    const BlockCase cases[] = {
        {"empty paragraph", Block(0, 1, 0, {'\r'}), 0, true},
        {"spare capacity after the text", Block(0, 1, 0, {'\r', 0, 0, 0}), 0, true},
        {"runs then text", Block(0, 3, 14, withRun), kParagraphHasRuns, true},
        {"overrides then text", Block(0, 2, 0, overridesAndText), kParagraphHasOverrides, true},
        {"shorter than its header", Bytes{0, 0, 0, 0, 1, 0}, 0, false},
        {"text past the end", Block(0, 9, 0, {'a', '\r'}), 0, false},
        {"no end mark", Block(0, 2, 0, {'a', 'b'}), 0, false},
        {"no text at all", Block(0, 0, 0, {}), 0, false},
        {"overrides flagged but missing", Block(0, 1, 0, {'\r'}), kParagraphHasOverrides, false},
        {"run list larger than the block", Block(0, 3, 400, withRun), kParagraphHasRuns, false},
        {"runs do not fill their list",
         Block(0, 2, 16,
               [&] {
                   // The list claims 16 bytes but its one run takes 14. The two zeros put the text
                   // where the header places it, at 8 + 16, so the unfilled list is all that is
                   // wrong.
                   Bytes b = run;
                   b.insert(b.end(), {0, 0, 'i', '\r'});
                   return b;
               }()),
         kParagraphHasRuns, false},
        {"run words past the list", Block(0, 3, 12, withRun), kParagraphHasRuns, false},
        {"runs flagged with an empty list", Block(0, 1, 0, {'\r'}), kParagraphHasRuns, false},
    };
    for (const BlockCase& c : cases)
        EXPECT_EQ(IsSoundParagraphBlock(c.block.data(), uint32_t(c.block.size()), c.flags), c.sound)
            << c.what;
}

class ParagraphBlockTest : public TextEngineTest {};

// With everything added the text starts at 8 + 22 + 130 + 14 = 174. The run list stands after the
// other two blocks although it was added first. Removing a block closes its gap and leaves the run
// and the text as they were.
TEST_F(ParagraphBlockTest, OptionalBlocksComeBeforeTheTextInTheirOrder) {
    SetStory({"abc"});
    ASSERT_FALSE(engine->LoadParagraph(0));
    EXPECT_EQ(engine->TextOffset(), kParagraphHeaderSize);
    EXPECT_EQ(ParagraphUsedBytes(engine->HandleOf(engine->Cursor()), engine->Cursor().flags), 8 + 4);
    const uint16_t bold[] = {1};
    ASSERT_TRUE(engine->SetRunAttributes(1, 2, RunStyle, bold, false));
    ASSERT_TRUE(engine->AddTabBlock());
    ASSERT_TRUE(engine->AddOverrides());
    EXPECT_EQ(engine->Cursor().flags & (kParagraphHasRuns | kParagraphHasOverrides | kParagraphHasTabs),
              0xE0);
    EXPECT_EQ(engine->TextOffset(), 8 + 22 + 130 + 14);
    EXPECT_EQ(engine->RunListOffset(), 8 + 22 + 130);
    const auto* block = static_cast<const uint8_t*>(engine->HandleOf(engine->Cursor())->data);
    EXPECT_EQ(BlockRunListSize(block), 14);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(engine->Text()), 4), "abc\r");
    engine->RemoveOverrides();
    EXPECT_EQ(engine->TextOffset(), 8 + 130 + 14);
    engine->RemoveTabBlock();
    EXPECT_EQ(engine->TextOffset(), 8 + 14);
    EXPECT_EQ(Paragraph(0), "abc");
    EXPECT_EQ(engine->Runs().size(), 1u);
}

TEST_F(ParagraphBlockTest, ANewParagraphIsItsEndMarkAfterTheHeader) {
    SetStory({""});
    ASSERT_FALSE(engine->LoadParagraph(0));
    const auto* block = static_cast<const uint8_t*>(engine->HandleOf(engine->Cursor())->data);
    EXPECT_EQ(BlockStyleId(block), 0);
    EXPECT_EQ(BlockTextLength(block), 1);
    EXPECT_EQ(block[8], '\r');
    EXPECT_EQ(ParagraphUsedBytes(engine->HandleOf(engine->Cursor()), engine->Cursor().flags), 9);
}

TEST_F(ParagraphBlockTest, ADamagedParagraphIsRefusedAndStoredEmpty) {
    SetStory({"first", "second", "third"});
    // The second paragraph's text length is spoiled in the swap file.
    ASSERT_FALSE(engine->LoadParagraph(1));
    auto* block = static_cast<uint8_t*>(engine->HandleOf(engine->Cursor())->data);
    // Bytes 4 and 5 now give a text length of 0x7FF0, or 32752, far more than this block holds.
    block[4] = 0xF0;
    block[5] = 0x7F;
    SwapEntry entry = engine->Cursor();
    // The entry is a copy, so the flag takes effect only through PutEntry. Marked as modified, the
    // block is written out by UnloadAll, and the next load meets the spoiled bytes.
    entry.flags |= kEntryModified;
    engine->PutEntry(1, entry);
    ASSERT_EQ(engine->UnloadAll(0), 0);

    // True means the load failed. The neighbours on both sides must still be readable.
    EXPECT_TRUE(engine->LoadParagraph(1));
    EXPECT_EQ(Paragraph(0), "first");
    EXPECT_EQ(Paragraph(2), "third");
    // Layout stops at the damaged paragraph.
    UseFixedWidth();
    zendrel::test::CTestTextFrame frame;
    const TextPosition end = LayOut(frame, Rect{0, 0, 200, 200});
    EXPECT_EQ(LineTexts(frame), (std::vector<std::string>{"first|"}));
    EXPECT_EQ(end.paragraph, 0);
    // Writing the story counts it and writes the others.
    PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/story");
    FileHandle file = kInvalidFileHandle;
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    EXPECT_EQ(engine->ElementIO().WriteTable(file, 0), 1);
    FileClose(file);
}

}  // namespace
