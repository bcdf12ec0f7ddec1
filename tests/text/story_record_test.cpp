/*
 * Builds story records byte by byte, writes them to a temporary file and reads them back through
 * the document's story table. Damage is caught at two levels. ReadEntry refuses a record whose
 * count or sizes don't match its bytes, while a paragraph that is broken inside is read and then
 * refused by the engine's LoadParagraph. The two report in different ways: the table's calls
 * return 0 for success, LoadParagraph returns true for failure. A story has to be read and then
 * loaded by its id before the engine can work on its paragraphs.
 */
#include "support/text_test_support.h"

#include "docmodel/story_table.h"
#include "docmodel/swap_entry.h"
#include "host/error_codes.h"
#include "platform/file_functions.h"
#include "platform/little_endian.h"
#include "support/test_environment.h"

#include <QFile>

namespace {

using zendrel::test::TextEngineTest;
using Bytes = std::vector<uint8_t>;
using Texts = std::vector<std::string>;

// A paragraph as a story record stores it: its entry's head, then its block.
Bytes StoredParagraph(const Bytes& block, uint8_t flags, int32_t claimedSize) {
    // The size comes from the caller and not from the block, so a test can store a head that lies
    // about what follows it.
    SwapEntry head;
    head.size = claimedSize;
    head.flags = flags;
    Bytes out(kSwapEntrySize + block.size());
    WriteSwapEntry(head, out.data());
    std::copy(block.begin(), block.end(), out.begin() + kSwapEntrySize);
    return out;
}

// The length field is set apart from the text for the same reason: PlainBlock(40, "ab\r") gives 11
// bytes whose header claims 40 characters. The header is 8 bytes, with the length low byte first
// at offsets 4 and 5 and the rest zero.
Bytes PlainBlock(uint16_t textLength, const std::string& text) {
    Bytes b(8 + text.size(), 0);
    b[4] = uint8_t(textLength);
    b[5] = uint8_t(textLength >> 8);
    std::copy(text.begin(), text.end(), b.begin() + 8);
    return b;
}

class StoryRecordTest : public TextEngineTest {
protected:
    // Reads a story record of the paragraphs, with the count given.
    int32_t ReadStory(uint16_t count, const std::vector<Bytes>& paragraphs, uint16_t* id) {
        // The count leads the record, low byte first, and need not match the number of paragraphs
        // passed in.
        Bytes record{uint8_t(count), uint8_t(count >> 8)};
        for (const Bytes& p : paragraphs)
            std::copy(p.begin(), p.end(), std::back_inserter(record));
        PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/story");
        FileHandle file = kInvalidFileHandle;
        EXPECT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
        EXPECT_EQ(FileWrite(file, record.data(), int32_t(record.size())), 0);
        // Writing left the position at the end of the record, so it goes back to the start before
        // the table reads from this handle.
        EXPECT_EQ(FileSeek(file, SeekFromStart, 0), 0);
        const int32_t result = doc->StoryTable()->ReadEntry(file, id);
        FileClose(file);
        return result;
    }
};

TEST_F(StoryRecordTest, ASoundRecordReadsBackItsParagraphs) {
    uint16_t id = 0;
    const Bytes ab = PlainBlock(3, "ab\r");
    const Bytes cd = PlainBlock(3, "cd\r");
    ASSERT_EQ(
        ReadStory(2, {StoredParagraph(ab, 0, int32_t(ab.size())), StoredParagraph(cd, 0, int32_t(cd.size()))},
                  &id),
        0);
    ASSERT_EQ(doc->StoryTable()->LoadEntry(id, kEntryHeld), 0);
    // The closing \r belongs to the stored text but is not part of what Paragraphs gives back.
    EXPECT_EQ(Paragraphs(), (Texts{"ab", "cd"}));
}

TEST_F(StoryRecordTest, CountsAndSizesPastTheRecordAreRefused) {
    const Bytes ab = PlainBlock(3, "ab\r");
    struct Case {
        const char* what;
        uint16_t count;
        std::vector<Bytes> paragraphs;
    };
    // A sound "ab\r" block has 11 bytes, so a claim of 4000 runs past the end of the record. In
    // the last case the first paragraph is sound and the count promises a second, for which just
    // seven bytes are left.
    const Case cases[] = {
        {"more paragraphs than the record holds", 3, {StoredParagraph(ab, 0, int32_t(ab.size()))}},
        {"a paragraph larger than what is left", 1, {StoredParagraph(ab, 0, 4000)}},
        {"a negative size", 1, {StoredParagraph(ab, 0, -5)}},
        {"a head cut short", 2, {StoredParagraph(ab, 0, int32_t(ab.size())), Bytes(7, 0)}},
    };
    for (const Case& c : cases) {
        uint16_t id = 0;
        EXPECT_NE(ReadStory(c.count, c.paragraphs, &id), 0) << c.what;
    }
}

TEST_F(StoryRecordTest, ADamagedParagraphIsReadButNeverWorkedOn) {
    struct Case {
        const char* what;
        Bytes block;
        uint8_t flags;
    };
    // The stored sizes match the blocks here, so the record itself is sound and the fault shows
    // when the paragraph is loaded. The last block has five bytes and ends in the middle of its
    // length field.
    const Case cases[] = {
        {"a text length past the block", PlainBlock(40, "ab\r"), 0},
        {"no end mark", PlainBlock(3, "abc"), 0},
        {"runs flagged but missing", PlainBlock(3, "ab\r"), kParagraphHasRuns},
        {"tab stops flagged but missing", PlainBlock(3, "ab\r"), kParagraphHasTabs},
        {"a block shorter than its header", Bytes{0, 0, 0, 0, 3}, 0},
    };
    UseFixedWidth();
    for (const Case& c : cases) {
        uint16_t id = 0;
        // A sound paragraph goes first, to show that damage in the second one leaves it usable.
        const Bytes good = PlainBlock(4, "one\r");
        ASSERT_EQ(ReadStory(2,
                            {StoredParagraph(good, 0, int32_t(good.size())),
                             StoredParagraph(c.block, c.flags, int32_t(c.block.size()))},
                            &id),
                  0)
            << c.what;
        ASSERT_EQ(doc->StoryTable()->LoadEntry(id, kEntryHeld), 0) << c.what;
        EXPECT_EQ(engine->Count(), 2) << c.what;
        EXPECT_FALSE(engine->LoadParagraph(0)) << c.what;
        EXPECT_TRUE(engine->LoadParagraph(1)) << c.what;
        zendrel::test::CTestTextFrame frame;
        LayOut(frame, Rect{0, 0, 200, 200});
        // Layout ends with the sound paragraph's line; the damaged one adds no text and does not
        // stop the test.
        EXPECT_EQ(LineTexts(frame), (Texts{"one|"})) << c.what;
    }
}

TEST_F(StoryRecordTest, AFieldRunPastTheTextIsNotWrittenInto) {
    // A merge-field run at offset 10 of a three-character text.
    TextRun field;
    field.start = 10;
    field.end = 11;
    field.fieldId = 3;
    field.fieldLength = 2;
    field.flags = RunMergeField;
    Bytes block(8 + kTextRunHeadSize + 3, 0);
    // Byte 4 is the text length and byte 6 the size of the runs, which stand between the header
    // and the text. With one run the text starts at 8 + kTextRunHeadSize.
    block[4] = 3;
    block[6] = kTextRunHeadSize;
    WriteTextRun(field, block.data() + 8);
    std::copy_n("ab\r", 3, block.begin() + 8 + kTextRunHeadSize);
    uint16_t id = 0;
    ASSERT_EQ(ReadStory(1, {StoredParagraph(block, kParagraphHasRuns, int32_t(block.size()))}, &id), 0);
    ASSERT_EQ(doc->StoryTable()->LoadEntry(id, kEntryHeld), 0);
    UseFixedWidth();
    zendrel::test::CTestTextFrame frame;
    LayOut(frame, Rect{0, 0, 200, 200});
    EXPECT_EQ(LineTexts(frame), (Texts{"ab|"}));
    ASSERT_FALSE(engine->LoadParagraph(0));
    ASSERT_EQ(engine->Runs().size(), 1u);
    // The run is kept as it was read: layout neither dropped it nor changed its length of 2.
    EXPECT_EQ(engine->Runs()[0].fieldLength, 2);
}

}  // namespace
