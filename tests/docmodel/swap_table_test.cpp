#include "docmodel/swap_table.h"

#include "host/error_codes.h"
#include "support/test_environment.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

PathRecord TempFolder() {
    PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/");
    return path;
}

class SwapTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(swap.Create(TempFolder()), 0); }

    // A new entry holding the text; its id.
    uint16_t Add(const std::string& text) {
        const uint16_t id = table.NewEntry(false);
        MemHandle data = table.HandleOf(table.Cursor());
        MemHandleResize(data, int64_t(text.size()));
        std::memcpy(data->data, text.data(), text.size());
        return id;
    }

    SwapEntry Entry(uint16_t id) {
        const int32_t index = table.FindById(id);
        EXPECT_GE(index, 0);
        return table.Cursor();
    }

    std::string Text(uint16_t id) {
        if (table.LoadEntry(id, 0) != 0)
            return "<load failed>";
        MemHandle data = table.HandleOf(table.Cursor());
        return std::string(static_cast<const char*>(data->data), MemHandleSize(data));
    }

    void SetText(uint16_t id, const std::string& text) {
        ASSERT_EQ(table.LoadEntry(id, 0), 0);
        SwapEntry entry = table.Cursor();
        MemHandle data = table.HandleOf(entry);
        MemHandleResize(data, int64_t(text.size()));
        std::memcpy(data->data, text.data(), text.size());
        entry.flags |= kEntryModified;
        table.PutEntry(table.Current(), entry);
    }

    CSwapFile swap;
    CSwapTable table{kSwapEntrySize, &swap};
};

TEST(SwapEntryLayout, TwentyBytesLittleEndian) {
    SwapEntry e;
    e.data = 0x11223344;
    e.id = 0x0102;
    e.size = 0x0A0B0C0D;
    e.position = -2;
    e.flags = 0x85;
    uint8_t bytes[kSwapEntrySize];
    WriteSwapEntry(e, bytes);
    const uint8_t expected[kSwapEntrySize] = {0x44, 0x33, 0x22, 0x11, 0x02, 0x01, 0,    0, 0x0D, 0x0C,
                                              0x0B, 0x0A, 0xFE, 0xFF, 0xFF, 0xFF, 0x85, 0, 0,    0};
    EXPECT_EQ(0, std::memcmp(bytes, expected, kSwapEntrySize));
    const SwapEntry back = ReadSwapEntry(bytes);
    EXPECT_EQ(back.id, e.id);
    EXPECT_EQ(back.size, e.size);
    EXPECT_EQ(back.position, e.position);
    EXPECT_EQ(back.flags, e.flags);
}

TEST_F(SwapTableTest, NewEntriesAreLoadedModifiedAndNumberedFromOne) {
    EXPECT_EQ(Add("a"), 1);
    EXPECT_EQ(Add("b"), 2);
    const uint16_t held = table.NewEntry(true);
    EXPECT_EQ(held, 3);
    EXPECT_EQ(Entry(1).flags, kEntryLoaded | kEntryModified);
    EXPECT_EQ(Entry(held).flags, kEntryLoaded | kEntryModified | kEntryHeld);
    EXPECT_EQ(table.MaxId(), 3);
    // Ids of deleted entries are not given again.
    table.DeleteEntry(3);
    EXPECT_EQ(Add("c"), 4);
}

TEST_F(SwapTableTest, UnloadStoresAndLoadReadsBack) {
    const uint16_t id = Add("hello");
    ASSERT_EQ(table.UnloadEntry(id), 0);
    SwapEntry e = Entry(id);
    EXPECT_EQ(e.flags, kEntryStored);
    EXPECT_EQ(e.data, 0u);
    EXPECT_EQ(e.size, 5);
    EXPECT_EQ(Text(id), "hello");
    EXPECT_EQ(Entry(id).flags, kEntryLoaded | kEntryStored);
}

TEST_F(SwapTableTest, UnloadingAnUnmodifiedEntryWritesNothing) {
    const uint16_t id = Add("hello");
    ASSERT_EQ(table.UnloadEntry(id), 0);
    ASSERT_EQ(Text(id), "hello");
    // Change the stored copy behind the table's back: an unload of the
    // unmodified memory copy must not write it again.
    ASSERT_EQ(swap.WriteAt(Entry(id).position, 5, "HELLO"), 0);
    ASSERT_EQ(table.UnloadEntry(id), 0);
    EXPECT_FALSE(Entry(id).Has(kEntryLoaded));
    EXPECT_EQ(Text(id), "HELLO");
}

TEST_F(SwapTableTest, GrownEntriesMoveAndShrunkOnesKeepTheirBlock) {
    const uint16_t a = Add("aaaa");
    const uint16_t b = Add("bbbb");
    ASSERT_EQ(table.UnloadAll(0), 0);
    const int32_t aAt = Entry(a).position;
    const int32_t bAt = Entry(b).position;
    EXPECT_EQ(bAt, aAt + 4);

    SetText(a, "aaaaaaaa");
    ASSERT_EQ(table.UnloadEntry(a), 0);
    EXPECT_EQ(Entry(a).position, 8);  // at the end; its old block is free
    EXPECT_EQ(swap.Count(), 1);
    EXPECT_EQ(swap.GetFreeBlock(0).position, aAt);

    SetText(b, "bb");
    ASSERT_EQ(table.UnloadEntry(b), 0);
    EXPECT_EQ(Entry(b).position, bAt);
    EXPECT_EQ(Entry(b).size, 2);
    EXPECT_EQ(Text(a), "aaaaaaaa");
    EXPECT_EQ(Text(b), "bb");
}

TEST_F(SwapTableTest, ResultCodesOfLoadAndUnload) {
    const uint16_t id = Add("x");
    SwapEntry e = Entry(id);
    // Neither loaded nor stored.
    table.FreeData(&e);
    table.PutEntry(table.Current(), e);
    EXPECT_EQ(table.FindById(id), 0);
    EXPECT_EQ(table.ElementIO().swap, &swap);
    CSwapElementIO& io = table.ElementIO();
    SwapEntry probe = e;
    io.entry = &probe;
    EXPECT_EQ(io.Load(0), kSwapNotLoadedOrStored);
    // Stored where the file has nothing: the data cannot be read back.
    probe.flags = kEntryStored;
    probe.position = 1000;
    probe.size = 10;
    EXPECT_EQ(io.Load(0), kSwapCannotRead);
    EXPECT_FALSE(probe.Has(kEntryLoaded));
    io.entry = nullptr;

    CSwapFile closed;
    CSwapTable noFile(kSwapEntrySize, nullptr);
    CSwapTable closedFile(kSwapEntrySize, &closed);
    for (CSwapTable* t : {&noFile, &closedFile}) {
        const uint16_t n = t->NewEntry(false);
        SwapEntry before = t->Cursor();
        t->ElementIO().entry = &before;
        const int32_t unload = t->ElementIO().Unload();
        const int32_t load = t->ElementIO().Load(0);
        t->ElementIO().entry = nullptr;
        const int32_t expected = t == &noFile ? kSwapNoFile : kSwapFileClosed;
        EXPECT_EQ(unload, expected);
        EXPECT_EQ(load, expected);
        EXPECT_EQ(t->UnloadEntry(n), expected);
        EXPECT_TRUE(t->Cursor().Has(kEntryLoaded));  // left as it was
    }
}

TEST_F(SwapTableTest, DocumentTransfersReportTheirOwnCodes) {
    PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/doc.bin");
    FileHandle file = kInvalidFileHandle;
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    FileClose(file);
    ASSERT_EQ(FileOpenExisting(path, FileAccessRead, &file), 0);
    Add("data");
    SwapEntry entry = table.Cursor();
    CSwapElementIO& io = table.ElementIO();
    io.entry = &entry;
    EXPECT_EQ(io.WriteToDocument(file), kSwapDocumentWrite);
    SwapEntry wanted;
    wanted.size = 10;
    io.entry = &wanted;
    EXPECT_EQ(io.ReadFromDocument(file), kSwapDocumentRead);
    io.entry = nullptr;
    if (wanted.data)
        table.FreeData(&wanted);
    FileClose(file);
}

TEST_F(SwapTableTest, LookupsAndCursor) {
    Add("a");
    Add("b");
    EXPECT_EQ(table.FindById(2), 1);
    EXPECT_EQ(table.Current(), 1);
    EXPECT_EQ(table.FindById(0), -1);
    EXPECT_EQ(table.Current(), -1);
    SwapEntry e;
    table.GetEntry(-1, &e);
    EXPECT_EQ(e.id, 1);
    MemHandle data = table.HandleOf(Entry(2));
    EXPECT_EQ(table.FindByHandle(data), 1);
    EXPECT_EQ(table.FindByHandle(nullptr), -1);
}

TEST_F(SwapTableTest, UnloadAllKeepsTheEntriesOfTheMask) {
    const uint16_t held = table.NewEntry(true);
    const uint16_t plain = Add("p");
    EXPECT_EQ(table.UnloadAll(kEntryHeld), 0);
    EXPECT_TRUE(Entry(held).Has(kEntryLoaded));
    EXPECT_FALSE(Entry(plain).Has(kEntryLoaded));
    EXPECT_EQ(table.ClearHeld(), 2);
    EXPECT_FALSE(Entry(held).Has(kEntryHeld));
}

TEST_F(SwapTableTest, DeleteRangeGivesTheBlocksBackAndKeepsTheCursorRight) {
    for (const char* t : {"aa", "bb", "cc", "dd"})
        Add(t);
    ASSERT_EQ(table.UnloadAll(0), 0);
    ASSERT_EQ(table.FindById(4), 3);
    table.DeleteRange(1, 2);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Current(), 1);
    EXPECT_EQ(table.Cursor().id, 4);
    EXPECT_EQ(swap.Count(), 1);
    EXPECT_EQ(swap.GetFreeBlock(0).length, 4);
    table.DeleteAll();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(swap.GetFreeBlock(0).length, 8);
}

TEST_F(SwapTableTest, RewriteGivesACopiedEntryABlockOfItsOwn) {
    const uint16_t id = Add("shared");
    ASSERT_EQ(table.UnloadEntry(id), 0);
    SwapEntry copy = Entry(id);
    copy.id = table.NewId();
    uint8_t record[kSwapEntrySize];
    WriteSwapEntry(copy, record);
    ASSERT_EQ(table.Insert(table.Count(), record), 0);
    ASSERT_EQ(table.FindById(copy.id), 1);
    ASSERT_EQ(table.RewriteCursor(), 0);
    EXPECT_NE(Entry(copy.id).position, Entry(id).position);
    EXPECT_EQ(Text(copy.id), "shared");
}

TEST_F(SwapTableTest, EntriesWrittenToADocumentReadBackUnderNewIds) {
    const uint16_t first = Add("one");
    Add("three");
    FileHandle file = kInvalidFileHandle;
    PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/doc.bin");
    ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    ASSERT_EQ(table.WriteEntry(file, first), 0);
    // The head says where the data lies; the data pointer is never written.
    uint8_t head[kSwapEntrySize];
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    ASSERT_EQ(FileRead(file, head, kSwapEntrySize), 0);
    EXPECT_EQ(ReadSwapEntry(head).data, 0u);
    EXPECT_EQ(ReadSwapEntry(head).position, 20);
    EXPECT_EQ(ReadSwapEntry(head).size, 3);

    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    uint16_t id = 0;
    ASSERT_EQ(table.ReadEntry(file, &id), 0);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(Text(id), "one");
    // A head that promises more data than the file has is refused.
    ASSERT_EQ(FileSeek(file, SeekFromStart, 8), 0);
    const uint8_t big[4] = {0xFF, 0xFF, 0, 0};
    ASSERT_EQ(FileWrite(file, big, 4), 0);
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    EXPECT_EQ(table.ReadEntry(file, &id), host::err::InvalidData);
    EXPECT_EQ(table.Count(), 3);
    FileClose(file);
}

// A document: the table block written after the data, read into a table
// whose swap file is a copy of the document.
class TableBlockTest : public SwapTableTest {
protected:
    void WriteDocument() {
        PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/doc.bin");
        ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &document), 0);
        ASSERT_EQ(table.UnloadAll(0), 0);
        // The swap file stands for the document's data area.
        std::vector<uint8_t> bytes(static_cast<size_t>(swap.GetSize()));
        ASSERT_EQ(swap.ReadAt(0, int32_t(bytes.size()), bytes.data()), 0);
        ASSERT_EQ(FileWrite(document, bytes.data(), int32_t(bytes.size())), 0);
        ASSERT_EQ(table.WriteTableBlock(document, -1), 0);
        block = table.TableEntry();
        ASSERT_EQ(copy.Create(TempFolder()), 0);
        ASSERT_EQ(FileSeek(document, SeekFromStart, 0), 0);
        ASSERT_EQ(FileCopyData(document, -1, copy.File(), 50), 0);
    }
    void TearDown() override {
        if (document != kInvalidFileHandle)
            FileClose(document);
    }

    FileHandle document = kInvalidFileHandle;
    SwapEntry block;
    CSwapFile copy;
    CSwapTable read{kSwapEntrySize, &copy};
};

TEST_F(TableBlockTest, EntriesReadAsStoredOnlyAndIdsGoOnFromTheLargest) {
    Add("alpha");
    Add("beta");
    table.DeleteEntry(1);
    Add("gamma");
    WriteDocument();
    EXPECT_EQ(block.size, 2 * kSwapEntrySize);
    // The data keys of a block are written as 0.
    uint8_t first[4];
    ASSERT_EQ(FileSeek(document, SeekFromStart, block.position), 0);
    ASSERT_EQ(FileRead(document, first, 4), 0);
    EXPECT_EQ(first[0] | first[1] | first[2] | first[3], 0);

    ASSERT_EQ(read.ReadTableBlock(document, block.position, block.size), 0);
    ASSERT_EQ(read.Count(), 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(read.FlagsAt(i), kEntryStored);
    EXPECT_EQ(read.NewEntry(false), 4);
    ASSERT_EQ(read.LoadEntry(3, 0), 0);
    MemHandle data = read.HandleOf(read.Cursor());
    EXPECT_EQ(std::string(static_cast<const char*>(data->data), MemHandleSize(data)), "gamma");
}

TEST_F(TableBlockTest, DamagedBlocksAreRefusedAndTheTableKept) {
    Add("alpha");
    Add("beta");
    WriteDocument();
    struct Case {
        const char* what;
        int32_t position;
        int32_t length;
        int32_t patchAt;  // offset in the block, -1 none
        std::vector<uint8_t> patch;
    };
    const Case cases[] = {
        {"not whole records", block.position, block.size - 1, -1, {}},
        {"past the end of the file", block.position + 4, block.size, -1, {}},
        {"negative length", block.position, -20, -1, {}},
        {"data past the end of the swap copy", block.position, block.size, 12, {0xFF, 0xFF, 0, 0}},
        {"negative size", block.position, block.size, 8, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"id 0", block.position, block.size, 4, {0, 0}},
        {"repeated id", block.position, block.size, 24, {1, 0}},
    };
    std::vector<uint8_t> original(static_cast<size_t>(block.size));
    ASSERT_EQ(FileSeek(document, SeekFromStart, block.position), 0);
    ASSERT_EQ(FileRead(document, original.data(), block.size), 0);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = original;
        if (c.patchAt >= 0)
            std::copy(c.patch.begin(), c.patch.end(), bytes.begin() + c.patchAt);
        ASSERT_EQ(FileSeek(document, SeekFromStart, block.position), 0);
        ASSERT_EQ(FileWrite(document, bytes.data(), block.size), 0);
        EXPECT_EQ(read.ReadTableBlock(document, c.position, c.length), host::err::InvalidData) << c.what;
        EXPECT_EQ(read.Count(), 0) << c.what;
    }
}

}  // namespace
