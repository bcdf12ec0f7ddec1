/*
 * Checks on real files that a memo store keeps an unbroken chain of blocks after a 16-byte file
 * head, and that its free list agrees with the bytes on disk. Tests build file images with kHead,
 * Block and Sized or let the store create the file, then act through the fixture's memo object and
 * compare return values, free list and raw contents. A block is known by its byte offset, and
 * since the head occupies offset 0, a returned offset of 0 means that nothing was stored. Several
 * tests close and reopen the file, because opening rebuilds the free list from disk and so exposes
 * any difference from the list held in memory. Disk failures are simulated inside inner braces, so
 * that normal writing is back before the results are examined.
 */
#include "dbengine/memo_file.h"

#include "dbengine/stored_bytes.h"
#include "file_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

namespace {

using dbtest::HandleOf;

// Numbers in the file are four bytes, high byte first, so Word(2) gives 00 00 00 02. The explicit
// length 4 keeps the zero bytes, at which a plain C string would end.
std::string Word(int32_t value) {
    uint8_t b[4];
    stored::PutBE32(b, value);
    return std::string(reinterpret_cast<char*>(b), 4);
}

// The file head starts with the same four letters as a block header. The zeros come from the fill
// constructor because a literal containing them would be cut at the first one.
const std::string kHead = "MeMo" + std::string(12, '\0');

// The length word counts the data only, so a block takes 16 bytes more than it says: Block(2,
// "abc") is 19 bytes long with 3 in its last header word. Kind -1 marks a free block.
std::string Block(int32_t kind, const std::string& data, int32_t tag = 0) {
    return "MeMo" + Word(kind) + Word(tag) + Word(int32_t(data.size())) + data;
}

// A block of the given size, header included.
std::string Sized(int32_t kind, int32_t size) { return Block(kind, std::string(size_t(size - 16), 'd')); }

// Copies the bytes out, so the handle may be freed afterwards. The "<null>" text keeps a refused
// read apart from a block with no data.
std::string Data(MemHandle h) {
    return h ? std::string(static_cast<char*>(h->data), MemHandleSize(h)) : "<null>";
}

// GoogleTest constructs a new fixture for each test, so memo starts out closed every time. Loops
// inside one test have to close it themselves between rounds.
class MemoFileTest : public ::testing::Test {
protected:
    void SetUp() override { file = dbtest::NewFolder() + "people.mbl"; }
    // Returns the result of opening, where 0 is success. The bytes are on disk before Open runs,
    // so any repair it makes can be seen through Contents.
    int32_t OpenWith(const std::string& bytes) {
        dbtest::Write(file, bytes);
        return memo.Open(dbtest::PathOf(file));
    }
    // The handle stays with the caller: WriteNewBlock does not release it, so it is freed here
    // whether or not the write succeeded.
    int32_t Write(const std::string& data, int32_t kind = 2, int32_t tag = 0) {
        MemHandle h = HandleOf(data);
        const int32_t offset = memo.WriteNewBlock(h, kind, tag);
        MemHandleFree(&h);
        return offset;
    }
    // ReadBlock hands over a handle that the caller must free, and the text has to be copied
    // before that. A null handle passes through the same path and comes back as "<null>".
    std::string Read(int32_t offset, int32_t* kind = nullptr, int32_t* tag = nullptr) {
        MemHandle h = memo.ReadBlock(offset, kind, tag);
        std::string s = Data(h);
        MemHandleFree(&h);
        return s;
    }
    // Pairs are offset and total size with the header counted, in the order the store lists them.
    std::vector<std::pair<int32_t, int32_t>> FreeList() {
        std::vector<std::pair<int32_t, int32_t>> list;
        for (int32_t i = 0; i < memo.GetCount(); ++i)
            list.emplace_back(memo.FreeEntryAt(i).offset, memo.FreeEntryAt(i).size);
        return list;
    }
    // The free space as byte ranges, neighbours joined.
    std::vector<std::pair<int32_t, int32_t>> FreeRanges() {
        // These pairs are start and end, unlike the offset and size of FreeList. Entries {16, 40}
        // and {56, 20} become the single range {16, 76}. Only the last range is compared, so the
        // list has to be in offset order.
        std::vector<std::pair<int32_t, int32_t>> ranges;
        for (const auto& [offset, size] : FreeList()) {
            if (!ranges.empty() && ranges.back().second == offset)
                ranges.back().second = offset + size;
            else
                ranges.emplace_back(offset, offset + size);
        }
        return ranges;
    }
    std::string Contents() { return dbtest::Read(file); }
    CDBMemoFile memo;
    std::string file;
};

TEST_F(MemoFileTest, NewFileAndBlockLayout) {
    ASSERT_EQ(memo.Create(dbtest::PathOf(file)), 0);
    EXPECT_TRUE(memo.IsWritable());
    EXPECT_EQ(Contents(), kHead);
    EXPECT_EQ(Write("abc", kMemoNotes, 7), 16);
    EXPECT_EQ(Contents(), kHead + Block(2, "abc", 7));
    // Spelled out byte by byte so that the layout is checked without relying on Word and Block.
    // The length 15 is three header words and three letters; without it the literal would end at
    // its first zero.
    const std::string expected = kHead + "MeMo" + std::string("\0\0\0\2\0\0\0\7\0\0\0\3abc", 15);
    EXPECT_EQ(Contents(), expected);
    int32_t kind = 0;
    int32_t tag = 0;
    EXPECT_EQ(memo.BlockInfo(16, &kind, &tag), 3);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(tag, 7);
    EXPECT_EQ(Read(16), "abc");
    // Offset 0 holds the letters of a block header but is the file head, so it must not read as a
    // block. Neither may an offset inside a block or one beyond the end of the file.
    EXPECT_EQ(Read(0), "<null>");
    EXPECT_EQ(Read(17), "<null>");
    EXPECT_EQ(Read(1 << 20), "<null>");
    EXPECT_EQ(memo.BlockInfo(0, nullptr, nullptr), 0);
    EXPECT_EQ(memo.WriteNewBlock(nullptr, 2, 0), 0);
    MemHandle empty = MemHandleNew(0);
    // A block without data is never created through this call; null and empty handles both give 0.
    EXPECT_EQ(memo.WriteNewBlock(empty, 2, 0), 0);
    MemHandleFree(&empty);
}

TEST_F(MemoFileTest, BestFitAllocation) {
    // Each request of 100 bytes needs 116 with its header. A free block fits if it is exactly that
    // size or leaves at least 16 bytes, enough for the header of a remaining free block. So 120
    // and 130 are passed over, leaving 4 and 14, while 132 is taken and leaves a free block of 16
    // with no data.
    struct Case {
        const char* name;
        std::vector<int32_t> freeSizes;  // free blocks in offset order, each followed by a used block
        bool lastAtEnd;                  // the last free block ends the file
        int32_t request;
        int32_t takes;                   // index of the free block taken, -1 for the end of the file
        std::vector<int32_t> leftSizes;  // the free list's sizes afterwards
    } cases[] = {
        {"exact size taken whole", {116, 120, 200}, false, 100, 0, {120, 200}},
        {"larger one shrinks", {120, 200}, false, 100, 1, {120, 84}},
        {"too small to split", {120, 130}, false, 100, -1, {120, 130}},
        {"smallest that fits", {300, 140, 132}, false, 100, 2, {300, 140, 16}},
        {"first of equal sizes", {200, 200}, false, 100, 0, {84, 200}},
        {"last free block grows past the end", {50}, true, 500, 0, {}},
        {"last free block a little too big", {124}, true, 100, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = kHead;
        std::vector<int32_t> offsets;
        for (size_t i = 0; i < c.freeSizes.size(); ++i) {
            offsets.push_back(int32_t(bytes.size()));
            bytes += Sized(-1, c.freeSizes[i]);
            // The used block keeps two free blocks from touching, since neighbours could be merged
            // and the sizes would no longer match the case. It is left out after the last one only
            // when that block must end the file.
            if (i + 1 < c.freeSizes.size() || !c.lastAtEnd)
                bytes += Block(2, "used");
        }
        ASSERT_EQ(OpenWith(bytes), 0);
        const int32_t length = int32_t(bytes.size());
        const std::string data(size_t(c.request), 'n');
        const int32_t offset = Write(data);
        // The new block starts where the free block started, and what remains free lies behind it.
        // With no fitting block the offset is the old file length.
        EXPECT_EQ(offset, c.takes < 0 ? length : offsets[size_t(c.takes)]);
        EXPECT_EQ(Read(offset), data);
        std::vector<int32_t> left;
        for (const auto& e : FreeList())
            left.push_back(e.second);
        EXPECT_EQ(left, c.leftSizes);
        if (c.lastAtEnd) {
            // A free block at the end of the file need not fit, as the file length can change with
            // it. The 50-byte one grows to 516 for a request of 500; the 124-byte one is cut to
            // 116, dropping the 8 bytes that could not hold a header.
            EXPECT_EQ(int32_t(Contents().size()), offset + 16 + c.request);
        }
        // The file reads back as the same chain.
        memo.Close();
        ASSERT_EQ(memo.Open(dbtest::PathOf(file)), 0);
        left.clear();
        for (const auto& e : FreeList())
            left.push_back(e.second);
        EXPECT_EQ(left, c.leftSizes);
        memo.Close();
    }
}

TEST_F(MemoFileTest, FreedNeighboursMerge) {
    ASSERT_EQ(memo.Create(dbtest::PathOf(file)), 0);
    const int32_t a = Write(std::string(10, 'a'));
    const int32_t b = Write(std::string(20, 'b'));
    const int32_t c = Write(std::string(30, 'c'));
    // Keeps c from being the last block, so that freeing it is an ordinary case away from the end
    // of the file.
    Write("tail");
    EXPECT_EQ(memo.FreeBlock(a), 0);
    EXPECT_EQ(memo.FreeBlock(c), 0);
    EXPECT_EQ(FreeList(), (std::vector<std::pair<int32_t, int32_t>>{{a, 26}, {c, 46}}));
    // Freeing the middle block has to join both sides at once: 26 + 36 + 46 = 108 bytes, one entry
    // at a, whose header then gives 92 bytes of data.
    EXPECT_EQ(memo.FreeBlock(b), 0);
    EXPECT_EQ(FreeList(), (std::vector<std::pair<int32_t, int32_t>>{{a, 26 + 36 + 46}}));
    EXPECT_EQ(memo.FreeSpace(), 108);
    int32_t kind = 0;
    EXPECT_EQ(memo.BlockInfo(a, &kind, nullptr), 108 - 16);
    EXPECT_EQ(kind, -1);
    // Freeing again, or inside free space, changes nothing.
    EXPECT_EQ(memo.FreeBlock(a), 0);
    // c was a block start before the merge and now lies inside the free range, which counts as
    // already free. The offset a + 3 below was never a block start and gives an error.
    EXPECT_EQ(memo.FreeBlock(c), 0);
    EXPECT_EQ(FreeList(), (std::vector<std::pair<int32_t, int32_t>>{{a, 108}}));
    EXPECT_NE(memo.FreeBlock(a + 3), 0);
}

TEST_F(MemoFileTest, RewriteInPlaceOrMoved) {
    ASSERT_EQ(memo.Create(dbtest::PathOf(file)), 0);
    const int32_t notes = Write("same size", kMemoNotes, 1);
    Write("after");
    MemHandle h = HandleOf("SAME SIZE");
    // Data of the same length stays at its offset. Kind 0 means keep the stored kind, while the
    // tag is given anew with each call.
    EXPECT_EQ(memo.RewriteBlock(notes, h, 0, 1), notes);
    MemHandleFree(&h);
    int32_t kind = 0;
    int32_t tag = 0;
    EXPECT_EQ(Read(notes, &kind, &tag), "SAME SIZE");
    EXPECT_EQ(kind, kMemoNotes);
    EXPECT_EQ(tag, 1);
    h = HandleOf("other tag");
    EXPECT_EQ(memo.RewriteBlock(notes, h, kMemoPicture, 9), notes);
    MemHandleFree(&h);
    Read(notes, &kind, &tag);
    EXPECT_EQ(kind, kMemoPicture);
    EXPECT_EQ(tag, 9);

    h = HandleOf("a longer text than before");
    const int32_t moved = memo.RewriteBlock(notes, h, 0, 9);
    MemHandleFree(&h);
    // 25 bytes do not fit the 9-byte block, so the data moves and the caller must store the new
    // offset. The old block becomes free with 16 + 9 = 25 bytes, and the kind moves along because
    // 0 was passed.
    EXPECT_NE(moved, notes);
    EXPECT_EQ(Read(moved, &kind), "a longer text than before");
    EXPECT_EQ(kind, kMemoPicture);
    EXPECT_EQ(FreeList(), (std::vector<std::pair<int32_t, int32_t>>{{notes, 25}}));
    // A free block is not rewritten.
    h = HandleOf("x");
    EXPECT_EQ(memo.RewriteBlock(notes, h, 2, 0), 0);
    MemHandleFree(&h);
}

TEST_F(MemoFileTest, ReadOnlyFileIsReadAndNeverWritten) {
    const std::string bytes = kHead + Block(2, "notes") + Sized(-1, 40) + Block(1, "picture", 3);
    dbtest::Write(file, bytes);
    ::chmod(file.c_str(), 0444);
    {
        dbtest::HonourFileModes modes;
        ASSERT_EQ(memo.Open(dbtest::PathOf(file)), 0);
    }
    EXPECT_FALSE(memo.IsWritable());
    EXPECT_EQ(Read(16), "notes");
    int32_t tag = 0;
    // The picture block is the last one and takes 16 + 7 = 23 bytes, so it starts 23 before the
    // end.
    EXPECT_EQ(Read(int32_t(bytes.size()) - 23, nullptr, &tag), "picture");
    EXPECT_EQ(tag, 3);
    EXPECT_EQ(Write("new"), 0);
    MemHandle h = HandleOf("NOTES");
    EXPECT_EQ(memo.RewriteBlock(16, h, 0, 0), 0);
    MemHandleFree(&h);
    // Freeing on a read-only file reports success yet does nothing, whereas Pack reports an error.
    // The comparison of contents at the end proves that neither wrote.
    EXPECT_EQ(memo.FreeBlock(16), 0);
    EXPECT_NE(memo.Pack(), 0);
    EXPECT_EQ(memo.RelocatedOffset(16), 0);
    memo.Close();
    EXPECT_EQ(Contents(), bytes);
}

TEST_F(MemoFileTest, RepairOfABrokenChain) {
    const std::string a = Block(2, "first");
    const std::string b = Block(1, "second");
    // Results other than 0 mean the file was refused, and then its bytes must be unchanged. A
    // repair scans for the next sound header and decides by what lies between: 20 stray bytes
    // become a free block, the header replacing the first 16 and leaving "gggg" as data; 2 stray
    // bytes cannot hold a header, so the length before them goes from 5 to 7. With no sound block
    // further on, the file is cut.
    struct Case {
        const char* name;
        std::string bytes;
        int32_t result;
        std::string after;  // the file afterwards
    } cases[] = {
        {"sound file", kHead + a + b, 0, kHead + a + b},
        {"a gap of 16 or more becomes a free block", kHead + a + std::string(20, 'g') + b, 0,
         kHead + a + Block(-1, "gggg") + b},
        {"a shorter gap lengthens the block before", kHead + a + "gg" + b, 0,
         kHead + "MeMo" + Word(2) + Word(0) + Word(7) + "first" + "gg" + b},
        {"no later block: cut at the bad place", kHead + a + "garbage without a header", 0, kHead + a},
        {"a tail shorter than a header is cut", kHead + a + "tail", 0, kHead + a},
        {"a block running past the end is cut", kHead + a + b.substr(0, 20), 0, kHead + a},
        {"a negative length is a bad place",
         kHead + "MeMo" + Word(2) + Word(0) + Word(-40) + std::string(30, 'x') + b, 0,
         kHead + Block(-1, std::string(30, 'x')) + b},
        {"nothing before a short gap: refused", kHead + "gg" + b, 13, kHead + "gg" + b},
        {"not a memo file", "MeMx" + std::string(12, '\0') + a, kMemoNotMemoFile,
         "MeMx" + std::string(12, '\0') + a},
        {"shorter than its head", "MeMo", 38, "MeMo"},
        {"empty", "", 38, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OpenWith(c.bytes), c.result);
        EXPECT_EQ(memo.IsOpen(), c.result == 0);
        memo.Close();
        EXPECT_EQ(Contents(), c.after);
        // No file with "~" added to the name may stay behind, whether the open succeeded or not.
        EXPECT_FALSE(dbtest::Exists(file + "~"));
    }
    EXPECT_EQ(memo.Open(dbtest::PathOf(file + ".missing")), 2);
}

TEST_F(MemoFileTest, RepairedFileIsUsableAndListsItsFreeBlocks) {
    const std::string a = Block(2, "first");
    // Two damages in one file: the 40 stray bytes become a free block, and the single "x" at the
    // end is cut.
    ASSERT_EQ(OpenWith(kHead + a + std::string(40, 'g') + Block(1, "picture") + "x"), 0);
    EXPECT_EQ(FreeList(), (std::vector<std::pair<int32_t, int32_t>>{{16 + int32_t(a.size()), 40}}));
    EXPECT_EQ(Read(16 + int32_t(a.size()) + 40), "picture");
    // 24 bytes and a header fill the 40-byte free block exactly, so the space gained by the repair
    // is really handed out.
    EXPECT_EQ(Write(std::string(24, 'n')), 16 + int32_t(a.size()));
}

TEST_F(MemoFileTest, FailedRepairLeavesTheOriginalBytes) {
    // The image is 16 + 21 + 4000 + 22 = 4059 bytes, so it cannot be written out whole under a
    // limit of 1000.
    const std::string bytes = kHead + Block(2, "first") + std::string(4000, 'g') + Block(1, "second");
    dbtest::Write(file, bytes);
    {
        dbtest::FileSizeLimit limit(1000);
        EXPECT_NE(memo.Open(dbtest::PathOf(file)), 0);
    }
    EXPECT_FALSE(memo.IsOpen());
    EXPECT_EQ(Contents(), bytes);
    EXPECT_FALSE(dbtest::Exists(file + "~"));
    // Later, with room, the repair succeeds.
    EXPECT_EQ(memo.Open(dbtest::PathOf(file)), 0);
}

TEST_F(MemoFileTest, ReadOnlyFileWithABrokenChainIsReadAsItIs) {
    const std::string bytes = kHead + Block(2, "first") + "gg" + Block(1, "second");
    dbtest::Write(file, bytes);
    ::chmod(file.c_str(), 0444);
    {
        dbtest::HonourFileModes modes;
        ASSERT_EQ(memo.Open(dbtest::PathOf(file)), 0);
    }
    // Without write access the 2 stray bytes stay, and the second block is still found behind them
    // at 16 + 21 + 2 = 39.
    EXPECT_EQ(Read(16 + 21 + 2), "second");
    memo.Close();
    EXPECT_EQ(Contents(), bytes);
}

TEST_F(MemoFileTest, FailedWriteLeavesTheFileAsItWas) {
    ASSERT_EQ(OpenWith(kHead + Block(2, "first") + Sized(-1, 100) + Block(2, "x")), 0);
    const std::string before = Contents();
    {
        // The new block needs 516 bytes and does not fit the free 100, so it goes to the end of
        // the file, where the limit leaves room for only 100 more. The partial growth has to be
        // undone.
        dbtest::FileSizeLimit limit(int32_t(before.size()) + 100);
        EXPECT_EQ(Write(std::string(500, 'w')), 0);
    }
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(memo.FreeSpace(), 100);
}

// A rewrite, moved or in place, stopped by a full disk at any of its
// writes: the old data still reads at its offset unless a whole new block
// took over, and the file's blocks are what the free list says they are.
TEST_F(MemoFileTest, ARewriteStoppedAtAnyWriteKeepsTheOldDataReadable) {
    const std::string old = "the old notes";
    // The old block takes 29 bytes and is followed by 40 free ones, so freeing it after a move
    // also has to merge. The new data picks the path: 316 bytes fit no free block, 116 fit into
    // 400, 216 outgrow the free 60 at the end, and 13 letters match the old length.
    const struct {
        const char* name;
        std::string tail;  // after the old block and its free neighbour
        std::string data;
    } cases[] = {
        {"moved to the end", Block(2, "other"), std::string(300, 'n')},
        {"moved into a free block with room left", Sized(-1, 400) + Block(2, "other"), std::string(100, 'n')},
        {"moved into the free block that ends the file", Block(2, "other") + Sized(-1, 60),
         std::string(200, 'n')},
        {"in place", Block(2, "other"), "THE NEW NOTES"},
    };
    for (const auto& c : cases) {
        // Each round rebuilds the file and fails one write later than the round before. The first
        // round in which no write failed has gone past the last write of the rewrite, and ends the
        // loop.
        for (int32_t n = 1;; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", write " + std::to_string(n));
            ASSERT_EQ(OpenWith(kHead + Block(2, old) + Sized(-1, 40) + c.tail), 0);
            MemHandle h = HandleOf(c.data);
            // Starts at -1 so that the checks below prove the call set it, to 0 on success as well
            // as to 112 on failure.
            int32_t error = -1;
            int32_t result = 0;
            bool failed = false;
            {
                dbtest::FailingWrite full(n, {".mbl"});
                result = memo.RewriteBlock(16, h, 0, 0, &error);
                failed = full.Failed();
            }
            MemHandleFree(&h);
            if (result == 0) {
                EXPECT_TRUE(failed);
                EXPECT_EQ(error, 112);
                EXPECT_EQ(Read(16), old);
            } else {
                // This branch also covers a write that failed after the new block was complete:
                // the rewrite then still counts as done, without an error.
                EXPECT_EQ(error, 0);
                EXPECT_EQ(Read(result), c.data);
            }
            // Ranges are compared instead of list entries, because after a failed write two
            // neighbouring free blocks may be listed apart on one side and joined on the other.
            const auto inMemory = FreeRanges();
            memo.Close();
            ASSERT_EQ(memo.Open(dbtest::PathOf(file)), 0);
            EXPECT_EQ(FreeRanges(), inMemory);
            if (result == 0)
                EXPECT_EQ(Read(16), old);
            else
                EXPECT_EQ(Read(result), c.data);
            memo.Close();
            if (!failed)
                break;
        }
    }
}

TEST_F(MemoFileTest, AFreeHeaderNotWrittenLeavesTheBlockInUse) {
    ASSERT_EQ(OpenWith(kHead + Block(2, "notes") + Block(2, "other")), 0);
    {
        dbtest::FailingWrite full(1, {".mbl"});
        EXPECT_EQ(memo.FreeBlock(16), 112);
    }
    EXPECT_TRUE(FreeList().empty());
    EXPECT_EQ(Read(16), "notes");
    // Nothing hands the block out again.
    EXPECT_NE(Write(std::string(5, 'x')), 16);
}

TEST_F(MemoFileTest, PackCompactsAndRelocates) {
    const std::string a = Block(2, "alpha");
    const std::string b = Block(1, "beta", 4);
    const std::string c = Block(2, "gamma");
    const int32_t aAt = 16;
    // With a at 21 bytes and b at 20, the old offsets are 87 for b and 137 for c; packing moves
    // them to 37 and 57.
    const int32_t bAt = aAt + int32_t(a.size()) + 50;
    const int32_t cAt = bAt + int32_t(b.size()) + 30;
    ASSERT_EQ(OpenWith(kHead + a + Sized(-1, 50) + b + Sized(-1, 30) + c), 0);
    EXPECT_EQ(memo.Pack(), 0);
    EXPECT_EQ(Contents(), kHead + a + b + c);
    EXPECT_EQ(memo.FreeSpace(), 0);
    EXPECT_FALSE(dbtest::Exists(file + "~"));
    const int32_t newB = 16 + int32_t(a.size());
    // After Pack each old offset can be exchanged once for the new one, and doing so claims the
    // block. An offset inside former free space gives 0.
    EXPECT_EQ(memo.RelocatedOffset(bAt), newB);
    EXPECT_EQ(memo.RelocatedOffset(bAt), 0);  // a block belongs to one record
    EXPECT_EQ(memo.RelocatedOffset(cAt), newB + int32_t(b.size()));
    EXPECT_EQ(memo.RelocatedOffset(aAt + 50), 0);
    int32_t tag = 0;
    EXPECT_EQ(Read(newB, nullptr, &tag), "beta");
    EXPECT_EQ(tag, 4);
    // Alpha was not claimed: it belonged to a deleted record.
    EXPECT_EQ(memo.FreeUnclaimed(), 1);
    EXPECT_EQ(FreeList(), (std::vector<std::pair<int32_t, int32_t>>{{16, int32_t(a.size())}}));
    EXPECT_EQ(memo.RelocatedOffset(cAt), 0);
}

TEST_F(MemoFileTest, FailedPackLeavesTheFileUnchanged) {
    const std::string bytes = kHead + Block(2, std::string(3000, 'a')) + Sized(-1, 100) + Block(2, "b");
    ASSERT_EQ(OpenWith(bytes), 0);
    {
        dbtest::FileSizeLimit limit(1000);
        EXPECT_NE(memo.Pack(), 0);
    }
    // A failed pack leaves no table of new offsets, so old offsets stay valid and must not be
    // replaced.
    EXPECT_EQ(memo.RelocatedOffset(16), 0);
    EXPECT_EQ(Contents(), bytes);
    EXPECT_FALSE(dbtest::Exists(file + "~"));
    EXPECT_EQ(Read(16 + 3016 + 100), "b");
    EXPECT_EQ(memo.FreeSpace(), 100);
}

TEST_F(MemoFileTest, ClosedFileGivesNoBlocks) {
    // No file has been opened here. Reads and writes give nothing, Pack reports an error, and
    // FreeBlock returns 0 as it does for a read-only file.
    EXPECT_EQ(Write("x"), 0);
    EXPECT_EQ(Read(16), "<null>");
    EXPECT_NE(memo.Pack(), 0);
    EXPECT_EQ(memo.FreeBlock(16), 0);
}

}  // namespace

namespace {

// A sound file with used and free blocks, then damaged at random: it opens
// (repaired) or is refused, and a repaired file is sound.
TEST_F(MemoFileTest, RandomlyDamagedFilesOpenOrAreRefused) {
    const std::string sound = kHead + Block(2, "first notes") + Sized(-1, 60) +
                              Block(1, std::string(300, 'p'), 5) + Block(2, "x") + Sized(-1, 20) +
                              Block(2, std::string(90, 'n'));
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 rng(11);
    int opened = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = sound;
        const int damages = 1 + int(rng() % 3);
        // Cutting can leave the string empty, and the test for that prevents a remainder by zero
        // when the next position is chosen.
        for (int d = 0; d < damages && !bytes.empty(); ++d) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0: bytes[at] = char(rng()); break;
            case 1: bytes.resize(at); break;
            case 2: bytes.insert(at, std::string(rng() % 40, char(rng()))); break;
            // Overwrites four bytes with an arbitrary number, which may hit a length word and make
            // it negative or huge. Too close to the end nothing is changed.
            default:
                if (at + 4 <= bytes.size())
                    bytes.replace(at, 4, Word(int32_t(rng())));
                break;
            }
        }
        dbtest::Write(file, bytes);
        if (memo.Open(dbtest::PathOf(file)) != 0) {
            EXPECT_FALSE(memo.IsOpen());
            continue;
        }
        ++opened;
        // Walks the chain from the first block by header plus data length. Each step is at least
        // 16 bytes, so the walk ends at the first offset that gives no block.
        for (int32_t at = 16;;) {
            MemHandle h = memo.ReadBlock(at, nullptr, nullptr);
            if (!h)
                break;
            at += 16 + int32_t(MemHandleSize(h));
            MemHandleFree(&h);
        }
        // The repaired file must also take a new block and release it again, which uses the free
        // list built while opening.
        const int32_t written = Write(std::string(50, 'w'));
        ASSERT_NE(written, 0);
        EXPECT_EQ(memo.FreeBlock(written), 0);
        memo.Close();
        const std::string repaired = Contents();
        ASSERT_EQ(memo.Open(dbtest::PathOf(file)), 0);
        memo.Close();
        // Opening a second time must find nothing left to repair, so the bytes stay the same.
        EXPECT_EQ(Contents(), repaired);
        EXPECT_FALSE(dbtest::Exists(file + "~"));
    }
    // Refusing all files would satisfy the checks above, so a minimum number of successful opens
    // is required.
    EXPECT_GT(opened, 100);
}

}  // namespace
