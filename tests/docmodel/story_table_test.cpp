#include "docmodel/story_table.h"

#include "platform/little_endian.h"
#include "support/test_environment.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class StoryTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
        ASSERT_EQ(swap.Create(folder), 0);
        stories = std::make_unique<CStoryTable>(nullptr, &swap);
    }

    // A story whose paragraphs hold the texts (each followed by '\r').
    uint16_t Story(const std::vector<std::string>& texts) {
        const uint16_t id = stories->NewEntry(false);
        CParagraphTable* p = stories->Paragraphs();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i > 0)
                p->NewEntry(false);
            SetText(int32_t(i), texts[i]);
        }
        return id;
    }

    void SetText(int32_t index, const std::string& text) {
        CParagraphTable* p = stories->Paragraphs();
        MemHandle block = p->LoadedBlock(index);
        ASSERT_NE(block, nullptr);
        MemHandleResize(block, kParagraphHeaderSize + int64_t(text.size()) + 1);
        auto* bytes = static_cast<uint8_t*>(block->data);
        PutLE16(bytes + 4, uint16_t(text.size() + 1));
        std::memcpy(bytes + kParagraphHeaderSize, text.data(), text.size());
        bytes[kParagraphHeaderSize + text.size()] = '\r';
        SwapEntry e = p->Cursor();
        e.flags |= kEntryModified;
        p->PutEntry(p->Current(), e);
    }

    std::vector<std::string> Texts(uint16_t id) {
        std::vector<std::string> out;
        if (stories->LoadEntry(id, 0) != 0)
            return {"?story"};
        CParagraphTable* p = stories->Paragraphs();
        for (int32_t i = 0; i < p->Count(); ++i) {
            MemHandle block = p->LoadedBlock(i);
            if (!block) {
                out.push_back("?paragraph");
                continue;
            }
            const auto* bytes = static_cast<const uint8_t*>(block->data);
            const uint16_t length = GetLE16(bytes + 4);
            out.emplace_back(reinterpret_cast<const char*>(bytes) + kParagraphHeaderSize, length - 1);
        }
        return out;
    }

    CSwapFile swap;
    std::unique_ptr<CStoryTable> stories;
};

TEST_F(StoryTableTest, ANewStoryHasOneEmptyParagraph) {
    const uint16_t id = stories->NewEntry(true);
    ASSERT_NE(id, 0);
    CParagraphTable* p = stories->Paragraphs();
    ASSERT_EQ(p->Count(), 1);
    MemHandle block = p->LoadedBlock(0);
    const auto* bytes = static_cast<const uint8_t*>(block->data);
    EXPECT_EQ(GetLE32(bytes), 0u);
    EXPECT_EQ(GetLE16(bytes + 4), 1);
    EXPECT_EQ(bytes[8], '\r');
    EXPECT_EQ(ParagraphUsedBytes(block, p->Cursor().flags), 9);
    EXPECT_EQ(Texts(id), (std::vector<std::string>{""}));
}

TEST_F(StoryTableTest, StoriesSurviveBeingUnloaded) {
    const uint16_t a = Story({"one", "two"});
    const uint16_t b = Story({"three"});
    ASSERT_EQ(stories->UnloadAll(0), 0);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"three"}));
}

TEST_F(StoryTableTest, UnloadingWithTheHeldMaskKeepsTheTableButStoresParagraphs) {
    const uint16_t held = stories->NewEntry(true);
    SetText(0, "kept");
    const uint16_t other = Story({"gone"});
    ASSERT_EQ(stories->UnloadAll(kEntryHeld), 0);
    stories->FindById(held);
    EXPECT_TRUE(stories->Cursor().Has(kEntryLoaded));
    ASSERT_TRUE(stories->AttachCursor());
    EXPECT_FALSE(stories->Paragraphs()->FlagsAt(0) & kEntryLoaded);
    EXPECT_TRUE(stories->Paragraphs()->FlagsAt(0) & kEntryStored);
    stories->FindById(other);
    EXPECT_FALSE(stories->Cursor().Has(kEntryLoaded));
    EXPECT_EQ(Texts(held), (std::vector<std::string>{"kept"}));
}

TEST_F(StoryTableTest, CopyingARangeLeavesTheSourceWhole) {
    const uint16_t source = Story({"a", "b", "c", "d", "e"});
    const uint16_t copy = stories->CopyStoryRange(source, 2, 3);
    ASSERT_NE(copy, 0);
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(Texts(source), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    // The copy's paragraphs are its own: changing them leaves the source.
    ASSERT_EQ(stories->LoadEntry(copy, 0), 0);
    SetText(0, "C");
    ASSERT_EQ(stories->UnloadAll(0), 0);
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"C", "d"}));
    EXPECT_EQ(Texts(source), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
}

class StoryRecordTest : public StoryTableTest {
protected:
    void SetUp() override {
        StoryTableTest::SetUp();
        PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/record");
        ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    }
    void TearDown() override { FileClose(file); }
    FileHandle file = kInvalidFileHandle;
};

TEST_F(StoryRecordTest, AStoryRecordReadsBackAsANewStory) {
    const uint16_t id = Story({"first", "second"});
    ASSERT_EQ(stories->WriteEntry(file, id), 0);
    uint8_t count[2];
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    ASSERT_EQ(FileRead(file, count, 2), 0);
    EXPECT_EQ(GetLE16(count), 2);
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    uint16_t back = 0;
    ASSERT_EQ(stories->ReadEntry(file, &back), 0);
    EXPECT_NE(back, id);
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"first", "second"}));
}

TEST_F(StoryRecordTest, AStoryThatCannotBeLoadedIsWrittenEmpty) {
    EXPECT_EQ(stories->WriteEntry(file, 77), 1);
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    uint16_t back = 0;
    ASSERT_EQ(stories->ReadEntry(file, &back), 0);
    EXPECT_EQ(Texts(back), (std::vector<std::string>{""}));
}

TEST_F(StoryRecordTest, TheStoriesSectionReadsBackThroughACopyOfTheDocument) {
    const uint16_t a = Story({"alpha", "beta"});
    const uint16_t b = Story({"gamma"});
    ASSERT_EQ(stories->LoadEntry(b, kEntryHeld), 0);
    // The data area of the document begins as a copy of the swap file.
    ASSERT_EQ(stories->UnloadAll(0), 0);
    std::vector<uint8_t> area(static_cast<size_t>(swap.GetSize()));
    ASSERT_EQ(swap.ReadAt(0, int32_t(area.size()), area.data()), 0);
    ASSERT_EQ(FileWrite(file, area.data(), int32_t(area.size())), 0);
    ASSERT_EQ(stories->LoadEntry(b, kEntryHeld), 0);
    ASSERT_EQ(stories->ElementIO().WriteTable(file, -1), 0);
    const SwapEntry block = stories->TableEntry();
    // The story that was current is loaded again; every entry is back on
    // its swap copy.
    EXPECT_EQ(stories->Cursor().id, b);
    EXPECT_TRUE(stories->Cursor().Has(kEntryLoaded));
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"alpha", "beta"}));

    CSwapFile copy;
    PathRecord folder = PathOfText(zendrel::test::MakeTempFolder() + "/");
    ASSERT_EQ(copy.Create(folder), 0);
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    ASSERT_EQ(FileCopyData(file, -1, copy.File(), 50), 0);
    CStoryTable read(nullptr, &copy);
    ASSERT_EQ(read.ReadTableBlock(file, block.position, block.size), 0);
    ASSERT_EQ(read.Count(), 2);
    ASSERT_EQ(read.LoadEntry(a, 0), 0);
    ASSERT_EQ(read.Paragraphs()->Count(), 2);
    MemHandle p = read.Paragraphs()->LoadedBlock(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(p->data) + 8, 4), "beta");
}

}  // namespace
