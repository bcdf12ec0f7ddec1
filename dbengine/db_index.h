#pragma once
// The view index (".ibl") of an open database: a B-tree of key entries
// (key text, record position, sequence number) in 2048-byte nodes after a
// 2064-byte header page, little-endian. Equal keys keep the order of their
// sequence numbers; the descending flag reverses the whole order. Besides
// the root, eight nodes are cached and replaced in turn.
#include "platform/file_functions.h"
#include "platform/path_record.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int32_t kIndexNodeSize = 2048;
constexpr int32_t kIndexEntryArea = 2036;
constexpr int32_t kIndexNodeHeadSize = 12;
constexpr int32_t kIndexHeaderPageSize = 2064;
constexpr int32_t kIndexCleanOffset = 2056;
constexpr int32_t kIndexKeyMax = 149;
// child, record, sequence, key, terminator
constexpr int32_t kIndexEntryFixedSize = 12;
constexpr int32_t kIndexMaxEntrySize = kIndexEntryFixedSize + kIndexKeyMax + 1;
constexpr int32_t kIndexMaxLevels = 8;
constexpr int32_t kIndexSplitThreshold = 2036;
constexpr int32_t kIndexCombineThreshold = 1018;
constexpr int32_t kIndexCacheSlots = 8;
static_assert(kIndexNodeHeadSize + kIndexEntryArea == kIndexNodeSize);
static_assert(kIndexNodeSize + 16 == kIndexHeaderPageSize);

// Results of the walking and finding calls.
constexpr int32_t kIndexFound = 1;
constexpr int32_t kIndexNotFound = 0;
constexpr int32_t kIndexPastEnd = -2;

struct DBIndexEntry {
    int32_t child = -1;
    int32_t record = 0;
    int32_t sequence = 0;
    char key[kIndexKeyMax + 1] = {};
};

// One node in memory; the entry area holds the file's bytes.
struct IndexNode {
    int32_t ownPosition = 0;
    int32_t used = 0;
    int32_t firstChild = -1;
    std::array<uint8_t, kIndexEntryArea> entries{};
};

void EncodeIndexNode(const IndexNode& node, uint8_t* bytes);
void DecodeIndexNode(const uint8_t* bytes, IndexNode* node);

class CDBIndex {
public:
    CDBIndex() = default;
    ~CDBIndex();
    CDBIndex(const CDBIndex&) = delete;
    CDBIndex& operator=(const CDBIndex&) = delete;

    // A new empty index (an existing file is replaced); 1, or 0 with the
    // error boxes shown.
    int32_t Create(const PathRecord& path, bool duplicatesAllowed);
    // 1 for a file closed cleanly and sound throughout; its clean mark is
    // cleared at once. A file not closed cleanly, or with damaged nodes, is
    // deleted: 0.
    int32_t Open(const PathRecord& path, bool duplicatesAllowed);
    // Unless discarding: every changed node written, then the header page
    // with the clean mark. Discarding deletes the file. 1, or 0 when a
    // write failed (the file then stays marked unclean).
    int32_t Close();
    bool IsOpen() const { return file_ != kInvalidFileHandle; }
    void SetDiscardOnClose(bool discard) { discardOnClose_ = discard; }
    void SetDescending(bool descending) { descending_ = descending; }

    int32_t Rewind();
    int32_t GoToEnd();
    int32_t Next(DBIndexEntry* entry);
    int32_t Prev(DBIndexEntry* entry);
    // The entry the index is positioned on: 1, or -2 before the first or
    // after the last entry.
    int32_t Current(DBIndexEntry* entry);
    // On the first entry whose key is not before the given key: 1 when the
    // keys are equal, 0 when it follows, -2 when there is none. The entry
    // found is copied out.
    int32_t Find(DBIndexEntry* entry);
    // On the entry with the same key and record: 1, else 0.
    int32_t Seek(const DBIndexEntry& entry);
    // Takes the next sequence number (written back into the entry).
    int32_t Insert(DBIndexEntry* entry);
    int32_t InsertKeepSequence(const DBIndexEntry& entry);
    // For an index filled with InsertKeepSequence: the sequence number the
    // next Insert takes.
    void SetNextSequence(int32_t next) { nextSequence_ = next; }
    // Removes the entry with the same key and record and positions on the
    // entry that followed it (or after the last): 1, else 0.
    int32_t Delete(const DBIndexEntry& entry);
    int32_t SetRecordPosition(const DBIndexEntry& entry, int32_t newPosition);

    int32_t Levels() const { return levels_; }
    int32_t FreeListHead() const { return freeList_; }
    int32_t NextSequence() const { return nextSequence_; }
    // Nodes read from the file, not found in the cache.
    int64_t NodeReads() const { return nodeReads_; }
    // Whether a write failed since the file was made or opened; only the
    // first is told.
    bool WriteFailed() const { return writeFailed_; }

private:
    struct Step {
        int32_t position = 0;
        int32_t offset = -1;  // the entry below which the walk went, or -1
    };
    struct CacheSlot {
        bool used = false;
        bool dirty = false;
        int32_t position = 0;
        IndexNode node;
    };
    // Where a search ends: on an entry at some level, or past the end; and
    // where in the leaf the key would go.
    struct Bound {
        int32_t level = 0;
        int32_t offset = 0;
        bool onEntry = false;
        int32_t leafOffset = 0;
    };

    int32_t Compare(const char* a, int32_t aSeq, const char* b, int32_t bSeq, bool useSequence) const;
    int32_t LeafLevel() const { return levels_ - 1; }
    bool ValidPosition(int32_t position) const;
    bool Validate(const IndexNode& node, int32_t position, int32_t level) const;

    bool GetNode(int32_t position, int32_t level, IndexNode* node);
    bool PutNode(int32_t position, const IndexNode& node, bool writeNow);
    int32_t ReadNodeAt(int32_t position, IndexNode* node) const;
    bool WriteNodeAt(int32_t position, const IndexNode& node);
    int32_t TakeSlot();
    int32_t AllocateNode();
    bool FreeNode(int32_t position);
    bool WriteHeaderPage();
    bool CheckWholeFile();
    bool CheckSubtree(int32_t position, int32_t level, std::vector<uint8_t>* seen);

    // Whether the record sequence takes part in comparing with the key.
    enum class UseSequence : uint8_t { kNo, kYes };
    // Whether the walk passes over entries equal to the key.
    enum class PassEqual : uint8_t { kNo, kYes };
    // Fills the walk down to a leaf for the first entry not before (or,
    // passing equal ones, after) the key; the bound found is where the index
    // then stands.
    bool Descend(const char* key, int32_t sequence, UseSequence useSequence, PassEqual after, Bound* bound);
    void StandAt(const Bound& bound);
    bool PositionOn(const DBIndexEntry& entry);
    bool DescendLeftmostBelow(int32_t level);
    bool DescendRightmostBelow(int32_t level);
    int32_t StepForward();
    int32_t StepBackward();
    int32_t InsertEntry(const DBIndexEntry& entry);
    bool InsertIntoLevel(int32_t level, int32_t offset, const DBIndexEntry& entry);
    bool Split(IndexNode* node, bool nodeIsNew, int32_t offset, const DBIndexEntry& entry,
               DBIndexEntry* middle);
    bool ReplaceInLevel(int32_t level, int32_t offset, const DBIndexEntry& entry);
    bool Rebalance(int32_t level);
    bool CollapseRoot();
    bool CanGrow() const;

    void ReportError(const char* what, int32_t code, int32_t position) const;
    void ReportWriteFailure(int32_t code, int32_t position);

    FileHandle file_ = kInvalidFileHandle;
    PathRecord path_;
    bool duplicates_ = true;
    bool discardOnClose_ = false;
    bool descending_ = false;
    bool writeFailed_ = false;

    IndexNode root_;
    int32_t freeList_ = -1;
    int32_t nextSequence_ = 0;
    uint8_t clean_ = 0;
    int32_t levels_ = 1;
    int32_t fileEnd_ = kIndexHeaderPageSize;

    int32_t level_ = 0;  // level of the current position
    std::array<Step, kIndexMaxLevels> walk_{};

    std::array<CacheSlot, kIndexCacheSlots> cache_{};
    int32_t lastSlot_ = kIndexCacheSlots - 1;
    int64_t nodeReads_ = 0;
};
