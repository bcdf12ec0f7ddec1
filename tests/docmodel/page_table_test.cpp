/*
 * Pins the byte layout of page records and guides, and the behaviour of the table that holds them.
 * Page numbers run from 1 in table order and are given anew after inserting or removing, while a
 * page keeps its id; Numbers and Ids read both sequences back for comparison. The section tests
 * write a table to a temporary file and read it again, whole or damaged. A section is a 32-bit
 * little-endian length followed by 188-byte records.
 */
#include "docmodel/page_table.h"

#include "host/error_codes.h"
#include "platform/little_endian.h"
#include "support/label_doc_fixture.h"
#include "support/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int16_t> Numbers(const CPageTable& table) {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < table.Count(); ++i) {
        PageRecord r;
        table.GetRecord(i, &r);
        out.push_back(r.pageNumber);
    }
    return out;
}

std::vector<int32_t> Ids(const CPageTable& table) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < table.Count(); ++i) {
        PageRecord r;
        table.GetRecord(i, &r);
        out.push_back(r.pageId);
    }
    return out;
}

// Negative fields show up as two's complement: kind -2 as 0xFFFE, guide position -12 as 0xFFF4.
// The 40 guides start at byte 18 with four bytes each, so the last is at 18 + 39 * 4 = 174 and the
// array ends at 178, where the next field follows.
TEST(PageRecordLayout, OneHundredEightyEightBytes) {
    PageRecord r;
    r.kind = -2;
    r.pageId = 0x01020304;
    r.zoomMode = 6;
    r.zoomNumerator = 3;
    r.zoomDenominator = 4;
    r.viewValue1 = 7;
    r.viewValue2 = 8;
    r.guides[0] = GuideEntry{-12, kGuideHorizontal, 0};
    r.guides[39] = GuideEntry{100, kGuideVertical, 9};
    r.isNew = 1;
    r.frameCount = 17;
    r.pageNumber = 5;
    r.madeByTable = 1;
    r.flags = 0x40;
    uint8_t bytes[kPageRecordSize];
    WritePageRecord(r, bytes);
    EXPECT_EQ(GetLE16(bytes + 2), 0xFFFE);
    EXPECT_EQ(GetLE32(bytes + 4), 0x01020304u);
    EXPECT_EQ(GetLE16(bytes + 8), 6);
    EXPECT_EQ(GetLE16(bytes + 10), 3);
    EXPECT_EQ(GetLE16(bytes + 12), 4);
    EXPECT_EQ(GetLE16(bytes + 14), 7);
    EXPECT_EQ(GetLE16(bytes + 16), 8);
    EXPECT_EQ(GetLE16(bytes + 18), 0xFFF4);
    EXPECT_EQ(bytes[20], kGuideHorizontal);
    EXPECT_EQ(GetLE16(bytes + 18 + 39 * 4), 100);
    EXPECT_EQ(bytes[18 + 39 * 4 + 3], 9);
    EXPECT_EQ(GetLE16(bytes + 178), 1);
    EXPECT_EQ(GetLE16(bytes + 180), 17);
    EXPECT_EQ(GetLE16(bytes + 182), 5);
    EXPECT_EQ(bytes[184], 1);
    EXPECT_EQ(bytes[185], 0x40);
    const PageRecord back = ReadPageRecord(bytes);
    EXPECT_EQ(back.guides[39], r.guides[39]);
    EXPECT_EQ(back.frameCount, 17);
}

TEST(GuideEntryLayout, FourBytes) {
    uint8_t bytes[kGuideEntrySize];
    WriteGuideEntry(GuideEntry{0x0102, kGuideVertical, 7}, bytes);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 7);
}

TEST(PageTable, NewRecordsTakeTheZoomAndEmptyGuides) {
    CPageTable table(nullptr);
    PageRecord r;
    // A fresh record has no id and no page number yet; the table gives out both when pages are
    // inserted.
    table.InitRecord(&r, -2);
    EXPECT_EQ(r.pageId, -1);
    EXPECT_EQ(r.pageNumber, kNoPageNumber);
    EXPECT_EQ(r.madeByTable, 1);
    EXPECT_EQ(r.isNew, 1);
    EXPECT_EQ(r.kind, -2);
    EXPECT_EQ(r.zoomNumerator, 1);
    for (const GuideEntry& g : r.guides)
        EXPECT_EQ(g.kind, kGuideEmpty);
}

TEST(PageTable, InsertingNumbersThePagesAndCountsIdsOn) {
    CPageTable table(nullptr);
    table.InsertPages(-1, 3, -2, 0);
    EXPECT_EQ(Numbers(table), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(Ids(table), (std::vector<int32_t>{1, 2, 3}));
    // Two pages go in after page 2 and get the next free ids, 4 and 5. The 42 passed in comes back
    // as the result and is not used as an id.
    EXPECT_EQ(table.InsertPages(2, 2, -2, 42), 42);
    EXPECT_EQ(Ids(table), (std::vector<int32_t>{1, 2, 4, 5, 3}));
    // After a page that does not exist: at the start.
    table.InsertPages(77, 1, -2, 0);
    EXPECT_EQ(Ids(table), (std::vector<int32_t>{6, 1, 2, 4, 5, 3}));
    EXPECT_EQ(Numbers(table), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
}

TEST(PageTable, RemovingRenumbersWithoutAGap) {
    CPageTable table(nullptr);
    table.InsertPages(-1, 6, -2, 0);
    // Both ends of the range are removed: pages 3 and 4 go, and the pages with ids 5 and 6 become
    // numbers 3 and 4.
    table.RemovePages(3, 4);
    EXPECT_EQ(Numbers(table), (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(Ids(table), (std::vector<int32_t>{1, 2, 5, 6}));
}

TEST(PageTable, AtMostAThousandPages) {
    CPageTable table(nullptr);
    table.InsertPages(-1, 998, -2, 0);
    // Only two of these five pages fit below the limit; the rest are dropped and the table stays
    // at 1000.
    table.InsertPages(998, 5, -2, 0);
    EXPECT_EQ(table.Count(), 1000);
}

TEST(PageTable, Lookups) {
    CPageTable table(nullptr);
    table.InsertPages(-1, 2, -2, 0);
    int32_t id = 0;
    // The result is the index in the table, counted from 0, so page number 2 is found at 1. A
    // failed lookup returns -1 and also overwrites the output, so no earlier value is left in it.
    EXPECT_EQ(table.FindByNumber(2, &id), 1);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(table.FindByNumber(kNoPageNumber, &id), -1);
    EXPECT_EQ(id, -1);
    int16_t number = 0;
    EXPECT_EQ(table.FindById(-1, &number), -1);
    EXPECT_EQ(number, kNoPageNumber);
    PageRecord r;
    // An index past the end returns -1 and still fills the record, with -1 as id and kind.
    EXPECT_EQ(table.GetRecord(5, &r), -1);
    EXPECT_EQ(r.pageId, -1);
    EXPECT_EQ(r.kind, -1);
    EXPECT_EQ(table.SetRecord(5, r), -1);
}

class PageSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        PathRecord path = PathOfText(zendrel::test::MakeTempFolder() + "/pages");
        ASSERT_EQ(FileCreateAlways(path, FileAccessReadWrite, &file), 0);
    }
    void TearDown() override { FileClose(file); }
    FileHandle file = kInvalidFileHandle;
};

TEST_F(PageSectionTest, ALengthOf376ReadsAsTwoPages) {
    CPageTable table(nullptr);
    table.InsertPages(-1, 2, -2, 0);
    // Two bytes in front put the section at an offset other than 0. Write with -1 places it right
    // after them, and Read is then given that offset, 2.
    ASSERT_EQ(FileWrite(file, "xx", 2), 0);
    ASSERT_EQ(table.Write(file, -1), 0);
    uint8_t head[4];
    ASSERT_EQ(FileSeek(file, SeekFromStart, 2), 0);
    ASSERT_EQ(FileRead(file, head, 4), 0);
    EXPECT_EQ(GetLE32(head), 376u);
    CPageTable back(nullptr);
    ASSERT_EQ(back.Read(file, 2), 0);
    EXPECT_EQ(Ids(back), (std::vector<int32_t>{1, 2}));
}

TEST_F(PageSectionTest, DamagedSectionsAreRefusedWithTheTableKept) {
    CPageTable table(nullptr);
    table.InsertPages(-1, 2, -2, 0);
    ASSERT_EQ(table.Write(file, 0), 0);
    struct Case {
        const char* what;
        int32_t at;
        uint32_t value;
    };
    // Each case replaces four bytes of a good two-page section. 375 is no multiple of 188; 564 is
    // three whole records where the file holds two; 0xFFFFFFFF is -1 when read as signed. The last
    // one hits the second record's id, past the length (4), the first record (188) and four bytes
    // more, and makes it 1 like the first.
    const Case cases[] = {
        {"not whole records", 0, 375},
        {"past the end of the file", 0, 564},
        {"more than 1000 pages", 0, 1001u * 188u},
        {"negative", 0, 0xFFFFFFFF},
        {"repeated page id", 4 + 188 + 4, 1},
    };
    std::vector<uint8_t> original(4 + 376);
    ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
    ASSERT_EQ(FileRead(file, original.data(), int32_t(original.size())), 0);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = original;
        PutLE32(bytes.data() + c.at, c.value);
        ASSERT_EQ(FileSeek(file, SeekFromStart, 0), 0);
        ASSERT_EQ(FileWrite(file, bytes.data(), int32_t(bytes.size())), 0);
        CPageTable back(nullptr);
        // The table starts with one page, so that a refused read that leaves it alone can be told
        // from one that empties it.
        back.InsertPages(-1, 1, -2, 0);
        EXPECT_EQ(back.Read(file, 0), host::err::InvalidData) << c.what;
        EXPECT_EQ(back.Count(), 1) << c.what;
    }
}

}  // namespace
