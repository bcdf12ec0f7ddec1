#include "platform/mem_handle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Bytes(MemHandle h) { return std::string(static_cast<const char*>(h->data), MemHandleSize(h)); }

TEST(MemHandleTest, NewGivesZeroedBlockAndNumbersHandles) {
    MemHandle a = MemHandleNew(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MemHandleSize(a), 0u);
    EXPECT_NE(a->data, nullptr);
    EXPECT_EQ(a->tag, kMemHandleTag);
    MemHandle b = MemHandleNewClear(16);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Bytes(b), std::string(16, '\0'));
    EXPECT_EQ(b->serial, a->serial + 1);
    MemHandleFree(&a);
    MemHandleFree(&b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}

TEST(MemHandleTest, FreeOfNullVariableDoesNothing) {
    gMemLastError = MemErrNoMemory;
    MemHandle h = nullptr;
    MemHandleFree(&h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(MemLastError(), 0);
    EXPECT_EQ(MemHandleSize(nullptr), 0u);
}

TEST(MemHandleTest, ResizeKeepsContentsAndZeroesGrowth) {
    MemHandle h = MemHandleNew(10);
    std::memset(h->data, 'x', 10);
    ASSERT_EQ(MemHandleResize(h, 20), 0);
    std::string grown(20, '\0');
    grown.replace(0, 10, 10, 'x');
    EXPECT_EQ(Bytes(h), grown);
    ASSERT_EQ(MemHandleResize(h, 4), 0);
    EXPECT_EQ(Bytes(h), "xxxx");
    ASSERT_EQ(MemHandleResize(h, -5), 0);
    EXPECT_EQ(MemHandleSize(h), 0u);
    EXPECT_NE(h->data, nullptr);
    // Shrinking then growing must not bring old bytes back.
    ASSERT_EQ(MemHandleResize(h, 3), 0);
    EXPECT_EQ(Bytes(h), std::string(3, '\0'));
    MemHandleFree(&h);
}

TEST(MemHandleTest, ResizeOfNullHandleRecordsError) {
    EXPECT_EQ(MemHandleResize(nullptr, 8), MemErrNullHandle);
    EXPECT_EQ(MemLastError(), MemErrNullHandle);
    EXPECT_EQ(MemHandleAppendBytes("ab", nullptr, 2), MemErrNullHandle);
}

TEST(MemHandleTest, SizeBeyond32BitsFailsAndKeepsHandle) {
    MemHandle h = MemHandleNew(4);
    std::memcpy(h->data, "abcd", 4);
    EXPECT_EQ(MemHandleResize(h, int64_t(1) << 32), MemErrNoMemory);
    EXPECT_EQ(MemLastError(), MemErrNoMemory);
    EXPECT_EQ(Bytes(h), "abcd");
    MemHandleFree(&h);
}

TEST(MemHandleTest, AppendThatWouldWrapFailsWithoutTouchingTheBlock) {
    // A header whose size is near the 32-bit limit, so the sum wraps; the
    // append must fail before any byte is written.
    char block[4] = {'a', 'b', 'c', 'd'};
    MemHandleHeader big{block, kMemHandleTag, 0xFFFFFFF0u, 0};
    MemHandle source = MemHandleNew(0x20);
    EXPECT_EQ(MemHandleAppendHandle(source, &big), MemErrNoMemory);
    EXPECT_EQ(MemHandleAppendBytes(block, &big, 0x20), MemErrNoMemory);
    EXPECT_EQ(MemLastError(), MemErrNoMemory);
    EXPECT_EQ(big.size, 0xFFFFFFF0u);
    EXPECT_EQ(big.data, block);
    MemHandleFree(&source);
}

TEST(MemHandleTest, AppendHandleAndBytes) {
    MemHandle dest = MemHandleNew(0);
    ASSERT_EQ(MemHandleAppendBytes("abc", dest, 3), 0);
    MemHandle src = MemHandleNew(2);
    std::memcpy(src->data, "de", 2);
    ASSERT_EQ(MemHandleAppendHandle(src, dest), 0);
    EXPECT_EQ(Bytes(dest), "abcde");
    ASSERT_EQ(MemHandleAppendHandle(nullptr, dest), 0);
    EXPECT_EQ(Bytes(dest), "abcde");
    ASSERT_EQ(MemHandleAppendHandle(dest, dest), 0);
    EXPECT_EQ(Bytes(dest), "abcdeabcde");
    MemHandleFree(&src);
    MemHandleFree(&dest);
}

TEST(MemHandleTest, DuplicateReplacesVariableWithCopy) {
    MemHandle original = MemHandleNew(3);
    std::memcpy(original->data, "xyz", 3);
    MemHandle h = original;
    ASSERT_EQ(MemHandleDuplicate(&h), 0);
    ASSERT_NE(h, original);
    EXPECT_EQ(Bytes(h), "xyz");
    EXPECT_EQ(Bytes(original), "xyz");
    MemHandle none = nullptr;
    ASSERT_EQ(MemHandleDuplicate(&none), 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(MemHandleSize(none), 0u);
    MemHandleFree(&none);
    MemHandleFree(&h);
    MemHandleFree(&original);
}

TEST(MemHandleTest, PointerBlocks) {
    auto* p = static_cast<char*>(MemPtrNewClear(8));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, 8), std::string(8, '\0'));
    EXPECT_EQ(MemPtrFree(&p), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(MemPtrNew(-1), nullptr);
    EXPECT_EQ(MemLastError(), MemErrNoMemory);
    void* q = MemPtrNew(4);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(MemLastError(), 0);
    MemRelease(q);
    MemRelease(nullptr);
}

TEST(MemHandleTest, MoveHandlesOverlap) {
    char buf[] = "abcdef";
    MemMove(buf, buf + 1, 5);
    EXPECT_STREQ(buf, "aabcde");
    char back[] = "abcdef";
    MemMove(back + 1, back, 5);
    EXPECT_STREQ(back, "bcdeff");
    char zero[] = "abc";
    MemZero(zero, 0);
    MemZero(zero, -3);
    EXPECT_STREQ(zero, "abc");
    MemZero(zero + 1, 2);
    EXPECT_EQ(std::string(zero, 3), std::string("a\0\0", 3));
}

TEST(MemHandleTest, CompareTable) {
    struct Case {
        const char* a;
        const char* b;
        int32_t count;
        int16_t expected;
    };
    const Case cases[] = {
        {"abc", "abd", 3, 2}, {"abd", "abc", 3, 1},   {"abc", "abd", 2, 0},
        {"abc", "xyz", 0, 0}, {"\x80", "\x7F", 1, 1}, {"\x7F", "\x80", 1, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemCompare(c.a, c.b, c.count), c.expected) << c.a << " " << c.b << " " << c.count;
}

TEST(MemHandleTest, MissingDataResourceIsNull) { EXPECT_EQ(LoadDataResource("NOSUCHTYPE", 1), nullptr); }

}  // namespace
