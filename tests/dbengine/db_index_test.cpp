/*
 * Tests CDBIndex, a tree of sorted keys kept in a file, by what its calls return and by the bytes
 * it leaves behind. Entry and Key build the data, Walk and WalkBack read the whole order back, and
 * Word picks numbers out of a copy of the file. Changed nodes may stay in a cache until Close, so
 * the tests of node contents close the index first. The damage tests close a sound index and then
 * spoil single bytes of it, which rests on the layout checked in the earlier tests.
 */
#include "dbengine/db_index.h"

#include "dbengine/stored_bytes.h"
#include "file_fixture.h"
#include "host/ui_sink.h"
#include "scripted_db_host.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

DBIndexEntry Entry(const std::string& key, int32_t record) {
    DBIndexEntry e;
    e.record = record;
    std::strncpy(e.key, key.c_str(), kIndexKeyMax);
    return e;
}

// A key of the given length that sorts by n.
std::string Key(int n, size_t length = 100) {
    char head[16];
    // Six digits with leading zeros make byte order the same as number order: 000009 comes before
    // 000010, where 9 would come after 10. The rest of the length is filled with k.
    std::snprintf(head, sizeof head, "%06d", n);
    std::string key = head;
    key.resize(length, 'k');
    return key;
}

class IndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dbtest::NewFolder() + "people.ibl";
        ASSERT_EQ(index.Create(dbtest::PathOf(file), true), 1);
    }
    // The sequence number given to the entry is lost with the local copy; tests that need it read
    // it back with Current.
    int32_t Insert(const std::string& key, int32_t record) {
        DBIndexEntry e = Entry(key, record);
        return index.Insert(&e);
    }
    // Keys and records from the start to the end.
    std::vector<std::pair<std::string, int32_t>> Walk() {
        // The walk ends at the first result other than 1, so an error looks like a short list and
        // is caught by comparing the contents or the count.
        std::vector<std::pair<std::string, int32_t>> out;
        index.Rewind();
        DBIndexEntry e;
        while (index.Next(&e) == 1)
            out.emplace_back(e.key, e.record);
        return out;
    }
    std::vector<std::pair<std::string, int32_t>> WalkBack() {
        std::vector<std::pair<std::string, int32_t>> out;
        index.GoToEnd();
        DBIndexEntry e;
        while (index.Prev(&e) == 1)
            out.emplace_back(e.key, e.record);
        return out;
    }
    std::string Contents() { return dbtest::Read(file); }
    size_t FileSize() {
        // Zeroed, so that a file that is not there counts as size 0.
        struct stat st {};
        ::stat(file.c_str(), &st);
        return size_t(st.st_size);
    }
    // Numbers in the index file are stored least significant byte first, unlike those in the
    // database header.
    int32_t Word(const std::string& bytes, size_t at) {
        return stored::GetLE32(reinterpret_cast<const uint8_t*>(bytes.data() + at));
    }
    ScriptedDBHost db;
    host::RecordingUiSink ui;
    CDBIndex index;
    std::string file;
};

TEST_F(IndexTest, NewFileIsAnEmptyHeaderPage) {
    const std::string bytes = Contents();
    // The page is a root node of 2048 bytes followed by four words of bookkeeping. Further nodes
    // start at 2064 and follow every 2048 bytes.
    ASSERT_EQ(bytes.size(), 2064u);
    EXPECT_EQ(Word(bytes, 0), 0);      // own position
    EXPECT_EQ(Word(bytes, 4), 0);      // used
    EXPECT_EQ(Word(bytes, 8), -1);     // first child
    EXPECT_EQ(Word(bytes, 2048), -1);  // free list
    EXPECT_EQ(Word(bytes, 2052), 0);   // next sequence
    EXPECT_EQ(bytes[2056], 0);         // clean
    EXPECT_EQ(Word(bytes, 2060), 1);   // levels
    DBIndexEntry e;
    EXPECT_EQ(index.Next(&e), -2);
    EXPECT_EQ(index.Prev(&e), -2);
    EXPECT_EQ(index.Current(&e), -2);
}

TEST_F(IndexTest, NodeAndEntryLayout) {
    IndexNode node;
    node.ownPosition = 4112;
    node.used = 20;
    node.firstChild = 2064;
    // An entry is three words, for child, record and sequence, then the key with its terminator:
    // 12 + 7 + 1 = 20 bytes. Here 0x10 0x08 is child 2064, 0x40 0x1F is record 8000, and the
    // sequence is 3.
    const uint8_t entry[20] = {0x10, 0x08, 0,   0,   0x40, 0x1F, 0,   0,   3,   0,
                               0,    0,    's', 'm', 'i',  't',  'h', ' ', 'a', 0};
    std::memcpy(node.entries.data(), entry, sizeof entry);
    uint8_t bytes[kIndexNodeSize];
    EncodeIndexNode(node, bytes);
    const uint8_t head[12] = {0x10, 0x10, 0, 0, 20, 0, 0, 0, 0x10, 0x08, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, head, 12), 0);
    // A node keeps its entries in stored form, so encoding copies them unchanged behind the 12
    // bytes of its head.
    EXPECT_EQ(std::memcmp(bytes + 12, entry, sizeof entry), 0);
    IndexNode back;
    DecodeIndexNode(bytes, &back);
    EXPECT_EQ(back.ownPosition, 4112);
    EXPECT_EQ(back.used, 20);
    EXPECT_EQ(back.firstChild, 2064);
    EXPECT_EQ(back.entries, node.entries);

    ASSERT_EQ(Insert("smith a", 8000), 1);
    index.Close();
    const std::string file_bytes = Contents();
    EXPECT_EQ(Word(file_bytes, 4), 20);
    EXPECT_EQ(Word(file_bytes, 12), -1);    // child
    EXPECT_EQ(Word(file_bytes, 16), 8000);  // record
    EXPECT_EQ(Word(file_bytes, 20), 0);     // sequence
    // The explicit length makes the terminator part of the comparison.
    EXPECT_EQ(file_bytes.substr(24, 8), std::string("smith a\0", 8));
    EXPECT_EQ(Word(file_bytes, 2052), 1);
}

TEST_F(IndexTest, CleanMarkFollowsOpenAndClose) {
    ASSERT_EQ(Insert("a", 1), 1);
    EXPECT_EQ(Contents()[2056], 0);
    EXPECT_EQ(index.Close(), 1);
    EXPECT_EQ(Contents()[2056], 1);
    ASSERT_EQ(index.Open(dbtest::PathOf(file), true), 1);
    // Taken while the index is open, this copy is what a crash would leave. It is put back further
    // down to stand for one.
    const std::string unclean = Contents();
    EXPECT_EQ(unclean[2056], 0);  // a crash now leaves it unclean
    EXPECT_EQ(Walk(), (std::vector<std::pair<std::string, int32_t>>{{"a", 1}}));
    index.SetDiscardOnClose(true);
    EXPECT_EQ(index.Close(), 1);
    EXPECT_FALSE(dbtest::Exists(file));
    // A file not closed cleanly is never trusted.
    dbtest::Write(file, unclean);
    // The sound tree inside makes no difference: the mark of 0 alone gets the file refused and
    // deleted, and without a box.
    EXPECT_EQ(index.Open(dbtest::PathOf(file), true), 0);
    EXPECT_FALSE(dbtest::Exists(file));
    EXPECT_TRUE(db.indexBoxes.empty());
}

TEST_F(IndexTest, EqualKeysKeepTheirInsertionOrderBothWays) {
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Insert("same", i), 1);
    // An entry takes 12 + 4 + 1 = 17 bytes and a node has room for 2036, so at most 119 fit and
    // the run of equal keys crosses many nodes.
    EXPECT_GT(index.Levels(), 1);
    std::vector<std::pair<std::string, int32_t>> expected;
    for (int i = 0; i < 1000; ++i)
        expected.emplace_back("same", i);
    EXPECT_EQ(Walk(), expected);

    CDBIndex descending;
    const std::string other = dbtest::NewFolder() + "down.ibl";
    ASSERT_EQ(descending.Create(dbtest::PathOf(other), true), 1);
    // Descending order reverses the sequence numbers along with the keys, so the entry inserted
    // last comes first.
    descending.SetDescending(true);
    for (int i = 0; i < 1000; ++i) {
        DBIndexEntry e = Entry("same", i);
        ASSERT_EQ(descending.Insert(&e), 1);
    }
    descending.Rewind();
    DBIndexEntry e;
    for (int i = 999; i >= 0; --i) {
        ASSERT_EQ(descending.Next(&e), 1);
        EXPECT_EQ(e.record, i);
    }
    EXPECT_EQ(descending.Next(&e), -2);
}

// Stepping through a view whose keys many records share and seeking each
// entry the walk stands on, as printing does once a label, reads no node
// beyond those the walk itself needs: a seek does not walk the equal keys.
TEST_F(IndexTest, SeekingTheEntryStoodOnWalksNoEqualKeys) {
    // Ten keys are shared by 300 records each. An entry takes 43 bytes and 47 fit in a node, so
    // the entries of one key spread over several nodes.
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(Insert(Key(i % 10, 30), i), 1);
    ASSERT_GE(index.Levels(), 2);
    const int64_t nodes = int64_t(FileSize() - kIndexHeaderPageSize) / kIndexNodeSize;
    // The records of key k are k, k + 10, k + 20 and so on, in the order they were inserted.
    std::vector<int32_t> expected;
    for (int k = 0; k < 10; ++k)
        for (int i = k; i < count; i += 10)
            expected.push_back(i);

    index.Rewind();
    const int64_t before = index.NodeReads();
    std::vector<int32_t> seen;
    DBIndexEntry e;
    while (index.Next(&e) == 1) {
        ASSERT_EQ(index.Seek(e), 1);
        DBIndexEntry here;
        ASSERT_EQ(index.Current(&here), 1);
        ASSERT_EQ(here.record, e.record);
        seen.push_back(e.record);
    }
    EXPECT_EQ(seen, expected);
    // Two readings for each node leave room for the walk itself. Searching the equal keys anew for
    // each of the 3000 seeks would go far beyond that.
    EXPECT_LE(index.NodeReads() - before, 2 * nodes);

    // Standing on a record's entry does not make another key's entry for it.
    ASSERT_EQ(index.Seek(Entry(Key(3, 30), 1503)), 1);
    // The record number matches the entry stood on but the key does not, so the short way for the
    // current entry has to compare both.
    EXPECT_EQ(index.Seek(Entry(Key(4, 30), 1503)), 0);
    // From anywhere else the equal keys are still searched.
    index.Rewind();
    // Record 2997 is the last of the 300 with key 7, so the seek has to pass all the others.
    EXPECT_EQ(index.Seek(Entry(Key(7, 30), 2997)), 1);
    ASSERT_EQ(index.Current(&e), 1);
    EXPECT_EQ(e.record, 2997);
}

TEST_F(IndexTest, RootSplitGivesTwoHalvesUnderOneEntry) {
    int n = 0;
    while (index.Levels() == 1) {
        ASSERT_EQ(Insert(Key(n, 100), n * 10), 1);
        ++n;
    }
    // 18 * 113 = 2034 bytes fit in the 2036 of a node, and the nineteenth entry does not.
    EXPECT_EQ(n, 19);  // 18 entries of 113 bytes fill a node
    index.Close();
    const std::string bytes = Contents();
    // The root stays in the header page, so a split of it adds two nodes: its entries are shared
    // out between them and one moves up.
    ASSERT_EQ(bytes.size(), 2064u + 2 * 2048u);
    EXPECT_EQ(Word(bytes, 2060), 2);
    EXPECT_EQ(Word(bytes, 4), 113);  // one entry in the root
    // The word at 8 leads to the keys before the root's entry, and the child word of the entry
    // itself, at 12, to those after it.
    const int32_t first = Word(bytes, 8);
    const int32_t child = Word(bytes, 12);
    EXPECT_EQ(first, 2064);
    EXPECT_EQ(child, 4112);
    // The tenth entry occupies bytes 1017 to 1129. Half of 18 entries plus 4 is byte 1021 and half
    // of 19 entries plus 4 is 1077, so either count picks it, with nine entries left on each side.
    EXPECT_EQ(bytes.substr(24, 6), "000009");  // the entry holding byte used / 2 + 4
    EXPECT_EQ(Word(bytes, size_t(first)), first);
    EXPECT_EQ(Word(bytes, size_t(first) + 4), 9 * 113);
    EXPECT_EQ(Word(bytes, size_t(child) + 4), 9 * 113);
    EXPECT_EQ(Word(bytes, size_t(first) + 8), -1);
    // Opening checks the nodes and the walk their order, so a wrong link between the halves would
    // show here.
    ASSERT_EQ(index.Open(dbtest::PathOf(file), true), 1);
    const auto walked = Walk();
    ASSERT_EQ(walked.size(), 19u);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(walked[size_t(i)].second, i * 10);
}

TEST_F(IndexTest, WalkingOffEitherEndAndBack) {
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(Insert(Key(i, 60), i), 1);
    DBIndexEntry e;
    index.GoToEnd();
    EXPECT_EQ(index.Prev(&e), 1);
    EXPECT_EQ(e.record, 299);
    // Prev left the index on the last entry, so Next moves past the end. A second Next stays
    // there, and one Prev is enough to come back to 299.
    EXPECT_EQ(index.Next(&e), -2);
    EXPECT_EQ(index.Next(&e), -2);
    EXPECT_EQ(index.Prev(&e), 1);
    EXPECT_EQ(e.record, 299);
    index.Rewind();
    EXPECT_EQ(index.Prev(&e), -2);
    EXPECT_EQ(index.Next(&e), 1);
    EXPECT_EQ(e.record, 0);
    // Stepping back from the first entry puts the index before the start, from where Next gives
    // the first entry once more.
    EXPECT_EQ(index.Prev(&e), -2);
    EXPECT_EQ(index.Next(&e), 1);
    EXPECT_EQ(e.record, 0);
    // Through inner entries in both directions.
    for (int i = 1; i < 300; ++i) {
        ASSERT_EQ(index.Next(&e), 1);
        ASSERT_EQ(e.record, i);
    }
    // The walk forward ended standing on 299, so the first step back gives 298.
    for (int i = 298; i >= 0; --i) {
        ASSERT_EQ(index.Prev(&e), 1);
        ASSERT_EQ(e.record, i);
    }
    auto back = WalkBack();
    ASSERT_EQ(back.size(), 300u);
    EXPECT_EQ(back.front().second, 299);
}

TEST_F(IndexTest, FindSeekAndMove) {
    // Only even numbers are inserted, which leaves odd ones to search for in vain.
    for (int i = 0; i < 200; i += 2)
        ASSERT_EQ(Insert(Key(i, 40), 8000 + i), 1);
    DBIndexEntry e = Entry(Key(50, 40), 0);
    EXPECT_EQ(index.Find(&e), 1);
    EXPECT_EQ(e.record, 8050);
    e = Entry(Key(51, 40), 0);
    // Key 51 is missing, so Find fills in entry 52 and stands on it, and Next goes on to 54.
    EXPECT_EQ(index.Find(&e), 0);
    EXPECT_EQ(e.record, 8052);
    DBIndexEntry next;
    EXPECT_EQ(index.Next(&next), 1);
    EXPECT_EQ(next.record, 8054);
    e = Entry("0001", 0);  // a prefix: the first key not before it
    EXPECT_EQ(index.Find(&e), 0);
    // The prefix 0001 sorts after 000098 and before 000100, so it stops at record 8100.
    EXPECT_EQ(e.record, 8100);
    e = Entry("9", 0);
    EXPECT_EQ(index.Find(&e), -2);
    // The failed Find left the index past the end, one step behind the last entry.
    EXPECT_EQ(index.Prev(&e), 1);
    EXPECT_EQ(e.record, 8198);

    EXPECT_EQ(index.Seek(Entry(Key(50, 40), 8050)), 1);
    // The key exists, but with another record; Seek needs both to match.
    EXPECT_EQ(index.Seek(Entry(Key(50, 40), 8051)), 0);
    // The entry gets the new record number in place, so the old pair is no longer found a few
    // lines down.
    EXPECT_EQ(index.SetRecordPosition(Entry(Key(50, 40), 8050), 9999), 1);
    EXPECT_EQ(index.Seek(Entry(Key(50, 40), 9999)), 1);
    EXPECT_EQ(index.Current(&e), 1);
    EXPECT_EQ(e.record, 9999);
    EXPECT_EQ(index.SetRecordPosition(Entry(Key(50, 40), 8050), 1), 0);
    EXPECT_EQ(index.Delete(Entry(Key(51, 40), 1)), 0);
}

TEST_F(IndexTest, DeletingEverythingLeavesAnEmptyRootAndReusesNodes) {
    // 7919 shares no factor with 2000, so i * 7919 % 2000 gives every number once in scattered
    // order, and splits and merges happen all over the tree.
    const int count = 2000;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(Insert(Key(i * 7919 % count, 80), i), 1);
    // With 93 bytes an entry, 21 fit in a node. Two levels hold at most 21 + 22 * 21 = 483
    // entries, so 2000 need a third.
    EXPECT_GE(index.Levels(), 3);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(index.Delete(Entry(Key(i * 7919 % count, 80), i)), 1) << i;
    EXPECT_EQ(index.Levels(), 1);
    EXPECT_TRUE(Walk().empty());
    DBIndexEntry e;
    EXPECT_EQ(index.Current(&e), -2);
    // Emptied nodes go to the free list; the file keeps its size.
    ASSERT_NE(index.FreeListHead(), -1);
    // The file grows again only once every freed node is in use.
    const size_t freedSize = FileSize();
    int i = 0;
    // The counter goes up after the insertion that makes the file grow as well, so it ends as the
    // number of entries, which the check after reopening uses.
    for (; FileSize() == freedSize; ++i)
        ASSERT_EQ(Insert(Key(i, 80), i), 1);
    EXPECT_EQ(index.FreeListHead(), -1);
    EXPECT_GT(i, count / 2);
    index.Close();
    ASSERT_EQ(index.Open(dbtest::PathOf(file), true), 1);
    EXPECT_EQ(Walk().size(), size_t(i));
}

TEST_F(IndexTest, DeletePositionsOnTheFollowingEntry) {
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Insert(Key(i, 10), i), 1);
    DBIndexEntry e;
    ASSERT_EQ(index.Delete(Entry(Key(2, 10), 2)), 1);
    EXPECT_EQ(index.Current(&e), 1);
    EXPECT_EQ(e.record, 3);
    ASSERT_EQ(index.Delete(Entry(Key(4, 10), 4)), 1);
    // The deleted entry was the last, so there is none to stand on and the index is past the end.
    EXPECT_EQ(index.Current(&e), -2);
    EXPECT_EQ(index.Prev(&e), 1);
    EXPECT_EQ(e.record, 3);
}

TEST_F(IndexTest, ReinsertedEntryKeepsItsPlaceAmongEqualKeys) {
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(Insert("key", i), 1);
    DBIndexEntry moved = Entry("key", 2);
    ASSERT_EQ(index.Seek(moved), 1);
    // Current fills in the real sequence number, 2. The entry built by hand has 0 and would come
    // back next to record 0, ahead of record 1.
    ASSERT_EQ(index.Current(&moved), 1);
    ASSERT_EQ(index.Delete(moved), 1);
    ASSERT_EQ(index.InsertKeepSequence(moved), 1);
    std::vector<int32_t> order;
    for (const auto& e : Walk())
        order.push_back(e.second);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Putting the entry back with its old number uses up no new one.
    EXPECT_EQ(index.NextSequence(), 5);
}

TEST_F(IndexTest, DuplicatesRefusedWhenNotAllowed) {
    CDBIndex unique;
    // False refuses a second entry with an equal key even when its record differs.
    ASSERT_EQ(unique.Create(dbtest::PathOf(dbtest::NewFolder() + "u.ibl"), false), 1);
    DBIndexEntry a = Entry("key", 1);
    DBIndexEntry b = Entry("key", 2);
    EXPECT_EQ(unique.Insert(&a), 1);
    EXPECT_EQ(unique.Insert(&b), 0);
}

TEST_F(IndexTest, NodesReachTheFileBeforeTheCleanMark) {
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(Insert(Key(i, 90), i), 1);
    // Nodes now changed only in the cache cannot be written; the page can.
    ASSERT_EQ(::truncate(file.c_str(), kIndexHeaderPageSize), 0);
    {
        // The truncation above took the nodes away, and the limit stops anything beyond the header
        // page from being written. Close must then fail and leave the mark at 0; written first,
        // the mark would call a file without nodes clean.
        dbtest::FileSizeLimit limit(kIndexHeaderPageSize);
        EXPECT_EQ(index.Close(), 0);
    }
    const std::string bytes = Contents();
    ASSERT_GE(bytes.size(), 2064u);
    EXPECT_EQ(bytes[2056], 0);
    // No room is told as for any file, once.
    EXPECT_TRUE(db.indexBoxes.empty());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "I/O File error. [39]");
    CDBIndex reopened;
    // The mark of 0 keeps the remains from being opened as an index.
    EXPECT_EQ(reopened.Open(dbtest::PathOf(file), true), 0);
}

TEST_F(IndexTest, CreateAndOpenFailuresShowBothBoxes) {
    CDBIndex broken;
    EXPECT_EQ(broken.Create(dbtest::PathOf(dbtest::NewFolder() + "no/such/folder.ibl"), true), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "I/O File error. [3]");
    ASSERT_EQ(db.indexBoxes.size(), 1u);
    // Only the start is compared, because the file name that follows depends on the folder.
    EXPECT_EQ(db.indexBoxes[0].substr(0, 53), "Error - cannot open/close index file [3] \nRecord 0 \nF");
    EXPECT_EQ(broken.Open(dbtest::PathOf(dbtest::NewFolder() + "missing.ibl"), true), 0);
    EXPECT_EQ(db.indexBoxes.size(), 2u);
}

// A sound two-level index, closed cleanly, then damaged in one place.
class DamagedIndexTest : public IndexTest {
protected:
    // Closing sets the clean mark, which the copy needs: with the mark at 0, opening would refuse
    // the file before any damage in it mattered. Tests of this fixture call this first.
    void Build() {
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(Insert(Key(i, 60), i), 1);
        ASSERT_EQ(index.Levels(), 2);
        ASSERT_EQ(index.Close(), 1);
        sound = Contents();
    }
    void PutWord(std::string* bytes, size_t at, int32_t value) {
        stored::PutLE32(reinterpret_cast<uint8_t*>(bytes->data() + at), value);
    }
    std::string sound;
};

TEST_F(DamagedIndexTest, DamagedNodesAreRefusedAtOpening) {
    Build();
    const int32_t firstChild = Word(sound, 8);
    const size_t node = size_t(firstChild);
    // Positions counted from a node are 4 for the bytes used, 8 for the first child and 24 for the
    // first key. In the header page 12 is the child of the root's first entry, 2048 the free list
    // and 2060 the levels.
    struct Case {
        const char* name;
        std::function<void(std::string*)> damage;
    } cases[] = {
        {"used beyond the entry area", [&](std::string* b) { PutWord(b, node + 4, 3000); }},
        {"negative used", [&](std::string* b) { PutWord(b, node + 4, -5); }},
        {"own position wrong", [&](std::string* b) { PutWord(b, node, 2064 + 2048 * 3); }},
        {"key without terminator", [&](std::string* b) { std::memset(b->data() + node + 24, 'x', 2024); }},
        {"leaf with a child", [&](std::string* b) { PutWord(b, node + 8, 2064); }},
        {"child beyond the file", [&](std::string* b) { PutWord(b, 8, 2064 + 2048 * 500); }},
        {"child pointing to the header", [&](std::string* b) { PutWord(b, 8, 0); }},
        {"child off a node boundary", [&](std::string* b) { PutWord(b, 8, 2065); }},
        {"two parents for one node", [&](std::string* b) { PutWord(b, 12, firstChild); }},
        {"levels out of range", [&](std::string* b) { PutWord(b, 2060, 9); }},
        {"levels too deep for the tree", [&](std::string* b) { PutWord(b, 2060, 3); }},
        {"free list into the tree", [&](std::string* b) { PutWord(b, 2048, firstChild); }},
        {"file cut inside a node", [&](std::string* b) { b->resize(b->size() - 100); }},
        {"header page cut short", [&](std::string* b) { b->resize(2000); }},
        {"root entry area garbage", [&](std::string* b) { std::memset(b->data() + 12, 0xFF, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new copy, so one damage does not add to another.
        std::string bytes = sound;
        c.damage(&bytes);
        dbtest::Write(file, bytes);
        db.indexBoxes.clear();
        EXPECT_EQ(index.Open(dbtest::PathOf(file), true), 0);
        EXPECT_FALSE(index.IsOpen());
        EXPECT_FALSE(dbtest::Exists(file));
        // The file cut to 2000 bytes has no whole header page. It has to be refused and deleted
        // like the rest, but its boxes are not compared.
        if (bytes.size() >= 2064) {
            ASSERT_EQ(db.indexBoxes.size(), 1u);
            EXPECT_EQ(db.indexBoxes[0], "Error while reading index file [13] \nRecord 0 \nFile " + file);
        }
    }
    // The undamaged copy still opens, so the refusals above came from the damage.
    dbtest::Write(file, sound);
    EXPECT_EQ(index.Open(dbtest::PathOf(file), true), 1);
}

TEST_F(DamagedIndexTest, NodeDamagedWhileOpenStopsTheWalk) {
    Build();
    // Opening checks the nodes, so the damage has to come after it to be met by the walk.
    ASSERT_EQ(index.Open(dbtest::PathOf(file), true), 1);
    // Another program spoils a node the cache does not hold.
    std::string bytes = Contents();
    const size_t last = bytes.size() - 2048;
    PutWord(&bytes, last + 4, 4000);
    dbtest::Write(file, bytes);
    DBIndexEntry e;
    index.Rewind();
    int walked = 0;
    int32_t result = 0;
    while ((result = index.Next(&e)) == 1)
        ++walked;
    // An error ends the walk with 0, where the plain end of the entries gives -2.
    EXPECT_EQ(result, 0);
    EXPECT_LT(walked, 300);
    ASSERT_FALSE(db.indexBoxes.empty());
    EXPECT_EQ(db.indexBoxes[0].substr(0, 36), "Error while reading index file [13] ");
    // The record shown in the box is the position of the spoiled node in the file.
    EXPECT_NE(db.indexBoxes[0].find("Record " + std::to_string(last)), std::string::npos);
    // This key sorts behind all the others, so the insertion goes down the far end of the tree.
    DBIndexEntry insert = Entry(Key(299, 60) + "z", 1);
    EXPECT_EQ(index.Insert(&insert), 0);
    index.SetDiscardOnClose(true);
}

}  // namespace

namespace {

// Random damage to a sound file: it opens or is refused and deleted, and an
// opened one can be walked and changed without a crash.
TEST_F(DamagedIndexTest, RandomlyDamagedFilesOpenOrAreRefused) {
    Build();
    // A fixed seed makes the damage the same in every run.
    std::mt19937 rng(5);
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = sound;
        const int damages = 1 + int(rng() % 3);
        for (int d = 0; d < damages; ++d) {
            const size_t at = rng() % bytes.size();
            // About one damage in five cuts the file at a random place; the others overwrite a
            // single byte.
            if (rng() % 5 == 0)
                bytes.resize(at);
            else if (!bytes.empty())
                bytes[at] = char(rng());
            // A cut at 0 leaves no bytes, and another turn of the loop would take a remainder by
            // zero.
            if (bytes.empty())
                break;
        }
        dbtest::Write(file, bytes);
        if (index.Open(dbtest::PathOf(file), true) == 0) {
            EXPECT_FALSE(dbtest::Exists(file));
            ++refused;
            continue;
        }
        DBIndexEntry e;
        index.Rewind();
        // The tree has 300 entries. The limit of 400 steps ends the walk even if damage that
        // passed the opening leads it in a circle.
        for (int steps = 0; steps < 400 && index.Next(&e) == 1; ++steps) {
        }
        index.GoToEnd();
        for (int steps = 0; steps < 400 && index.Prev(&e) == 1; ++steps) {
        }
        DBIndexEntry added = Entry(Key(int(rng() % 300), 60), 7);
        // The results are not checked, because either call may rightly fail on a damaged file.
        index.Insert(&added);
        index.Delete(Entry(Key(int(rng() % 300), 60), int32_t(rng() % 300)));
        // The file is deleted on closing, and the next round writes its own from the sound copy.
        index.SetDiscardOnClose(true);
        index.Close();
    }
    // Enough files have to be refused to show that the damage reaches what the opening checks.
    EXPECT_GT(refused, 100);
}

}  // namespace
