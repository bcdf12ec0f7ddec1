/*
 * Keeps entries in sorted order as a B-tree in a file of fixed-size nodes, where inner nodes hold
 * real entries just as leaves do. The root stays in memory and is stored with the header page;
 * other nodes pass through a write-back cache by GetNode and PutNode, which work on copies, so a
 * changed node must be put back. Searches and steps share walk_, the path of node positions and
 * offsets from the root, and level_, the level of the current entry. Insert and Delete change
 * nodes along that path, then search again, because splits and merges leave it stale.
 */
#include "dbengine/db_index.h"

#include "dbengine/db_host.h"
#include "dbengine/stored_bytes.h"
#include "host/error_codes.h"
#include "platform/alerts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kOpenCloseError = "Error - cannot open/close index file";
constexpr const char* kReadError = "Error while reading index file";
constexpr const char* kWriteError = "Error while writing file";
// Stored as firstChild of a freed node. A leaf has -1 there and an inner node a valid position, so
// Validate takes a free node for neither.
constexpr int32_t kFreeNodeMark = -2;

// Entries of nodes that were checked end within the node.
const char* KeyAt(const IndexNode& node, int32_t offset) {
    return reinterpret_cast<const char*>(node.entries.data() + offset + kIndexEntryFixedSize);
}

// No length is stored, so the size comes from the key: the fixed words, the characters and the
// ending zero. This offset plus this size is the offset of the next entry.
int32_t EntrySize(const IndexNode& node, int32_t offset) {
    return kIndexEntryFixedSize + int32_t(std::strlen(KeyAt(node, offset))) + 1;
}

// Stops at kIndexKeyMax characters, so an entry that InsertEntryBytes writes can be no longer than
// Validate will accept when it is read back.
int32_t SizeOf(const DBIndexEntry& entry) {
    return kIndexEntryFixedSize + int32_t(strnlen(entry.key, kIndexKeyMax)) + 1;
}

DBIndexEntry EntryAt(const IndexNode& node, int32_t offset) {
    DBIndexEntry entry;
    const uint8_t* p = node.entries.data() + offset;
    entry.child = stored::GetLE32(p);
    entry.record = stored::GetLE32(p + 4);
    entry.sequence = stored::GetLE32(p + 8);
    std::strcpy(entry.key, KeyAt(node, offset));
    return entry;
}

// The caller must have made sure that used plus the entry's size stays within the entry area. With
// used 60, putting a 20-byte entry at 40 first moves bytes 40 to 59 up to 60, then fills the gap,
// and used becomes 80.
void InsertEntryBytes(IndexNode* node, int32_t offset, const DBIndexEntry& entry) {
    const int32_t size = SizeOf(entry);
    uint8_t* p = node->entries.data() + offset;
    std::memmove(p + size, p, size_t(node->used - offset));
    stored::PutLE32(p, entry.child);
    stored::PutLE32(p + 4, entry.record);
    stored::PutLE32(p + 8, entry.sequence);
    std::memcpy(p + kIndexEntryFixedSize, entry.key, size_t(size - kIndexEntryFixedSize - 1));
    p[size - 1] = 0;
    node->used += size;
}

// With used 60, removing the 20-byte entry at 20 moves bytes 40 to 59 down to 20, sets used to 40
// and zeroes bytes 40 to 59.
void RemoveEntryBytes(IndexNode* node, int32_t offset) {
    // The size has to be taken first, since the move overwrites the key it is computed from.
    const int32_t size = EntrySize(*node, offset);
    uint8_t* p = node->entries.data() + offset;
    std::memmove(p, p + size, size_t(node->used - offset - size));
    node->used -= size;
    std::fill(node->entries.begin() + node->used, node->entries.begin() + node->used + size, uint8_t(0));
}

// Entries vary in length and hold no link backwards, so the last one is found by walking from the
// front. An empty node gives -1.
int32_t LastOffset(const IndexNode& node) {
    int32_t last = -1;
    for (int32_t o = 0; o < node.used; o += EntrySize(node, o))
        last = o;
    return last;
}

// An offset equal to used gives the last entry, and offset 0 gives -1, the place before the first
// entry. StepBackward relies on both.
int32_t PrevOffset(const IndexNode& node, int32_t offset) {
    int32_t before = -1;
    for (int32_t o = 0; o < node.used && o < offset; o += EntrySize(node, o))
        before = o;
    return before;
}

// Each entry stores the child to its right, so just the subtree before the first entry needs a
// field of its own. Offset -1 selects that one, which makes -1 a usable walk offset in inner
// nodes.
int32_t ChildBelow(const IndexNode& node, int32_t offset) {
    return offset < 0 ? node.firstChild : stored::GetLE32(node.entries.data() + offset);
}

}  // namespace

void EncodeIndexNode(const IndexNode& node, uint8_t* bytes) {
    // In a free node this word holds the position of the next free node instead, or -1 at the end
    // of the list.
    stored::PutLE32(bytes, node.ownPosition);
    stored::PutLE32(bytes + 4, node.used);
    stored::PutLE32(bytes + 8, node.firstChild);
    std::copy(node.entries.begin(), node.entries.end(), bytes + kIndexNodeHeadSize);
}

// Copies without judging. A node from the file still has to pass Validate, or the free-node test,
// before its offsets and positions are followed.
void DecodeIndexNode(const uint8_t* bytes, IndexNode* node) {
    node->ownPosition = stored::GetLE32(bytes);
    node->used = stored::GetLE32(bytes + 4);
    node->firstChild = stored::GetLE32(bytes + 8);
    std::copy(bytes + kIndexNodeHeadSize, bytes + kIndexNodeSize, node->entries.begin());
}

CDBIndex::~CDBIndex() { Close(); }

void CDBIndex::ReportError(const char* what, int32_t code, int32_t position) const {
    char name[kPathTextMax + 1];
    PathToString(path_, name);
    char text[640];
    std::snprintf(text, sizeof text, "%s [%ld] \nRecord %d \nFile %s", what, long(code), int(position), name);
    DatabaseHost().ShowIndexErrorBox(text);
}

// Told once: from then on the index is out of step and is made again from
// the record file, so whatever fails after it has the same cause. No room
// is told as for the record and memo files, whichever of them filled first.
void CDBIndex::ReportWriteFailure(int32_t code, int32_t position) {
    if (writeFailed_)
        return;
    writeFailed_ = true;
    if (code == host::err::DiskFull || code == host::err::HandleDiskFull)
        ShowFileErrorAlert(code);
    else
        ReportError(kWriteError, 1, position);
}

// Reversing the final result turns the sequence order round along with the key order: in a
// descending index, of two equal keys the one with sequence 7 comes before the one with sequence
// 3.
int32_t CDBIndex::Compare(const char* a, int32_t aSeq, const char* b, int32_t bSeq, bool useSequence) const {
    int32_t c = std::strcmp(a, b);  // compares as unsigned characters
    // Reduced to -1, 0 or 1 so that it can be negated below; strcmp promises no more than the
    // sign.
    c = c < 0 ? -1 : c > 0 ? 1 : 0;
    if (c == 0 && useSequence)
        c = aSeq < bSeq ? -1 : aSeq > bSeq ? 1 : 0;
    return descending_ ? -c : c;
}

// Nodes start after the header page and follow each other without gaps. The last test subtracts
// from fileEnd_ instead of adding to position, which could overflow for a damaged value near the
// int32_t limit.
bool CDBIndex::ValidPosition(int32_t position) const {
    return position >= kIndexHeaderPageSize && (position - kIndexHeaderPageSize) % kIndexNodeSize == 0 &&
           position <= fileEnd_ - kIndexNodeSize;
}

// A node read from the file must be what its parent promised: at its own
// place, a leaf exactly at the deepest level, every entry ending in the
// used area with a key of at most 149 characters.
bool CDBIndex::Validate(const IndexNode& node, int32_t position, int32_t level) const {
    if (node.ownPosition != position || node.used < 0 || node.used > kIndexEntryArea)
        return false;
    const bool leaf = level == LeafLevel();
    // An inner node has one child more than it has entries, so even one without entries needs a
    // valid firstChild.
    if (leaf ? node.firstChild != -1 : !ValidPosition(node.firstChild))
        return false;
    for (int32_t o = 0; o < node.used;) {
        // Leaves at least one byte after the fixed words, so the subtraction below cannot go
        // negative and turn into a huge size_t.
        if (node.used - o < kIndexEntryFixedSize + 1)
            return false;
        // The ending zero must lie within the used area and within kIndexKeyMax + 1 bytes; strnlen
        // returns room when it finds none. With one byte left, room is 1 and just an empty key
        // passes. The helpers above use plain strlen and depend on this check.
        const size_t room = std::min<size_t>(size_t(node.used - o - kIndexEntryFixedSize), kIndexKeyMax + 1);
        const size_t length = strnlen(KeyAt(node, o), room);
        if (length == room)
            return false;
        const int32_t child = ChildBelow(node, o);
        if (leaf ? child != -1 : !ValidPosition(child))
            return false;
        o += kIndexEntryFixedSize + int32_t(length) + 1;
    }
    return true;
}

// Goes straight to the file, so the result can be older than a cached copy of the same node. On
// failure the node is left unchanged.
int32_t CDBIndex::ReadNodeAt(int32_t position, IndexNode* node) const {
    uint8_t bytes[kIndexNodeSize];
    int32_t code = FileSeek(file_, SeekFromStart, position);
    if (code == 0)
        code = FileRead(file_, bytes, kIndexNodeSize);
    if (code == 0)
        DecodeIndexNode(bytes, node);
    return code;
}

bool CDBIndex::WriteNodeAt(int32_t position, const IndexNode& node) {
    uint8_t bytes[kIndexNodeSize];
    EncodeIndexNode(node, bytes);
    int32_t code = FileSeek(file_, SeekFromStart, position);
    if (code == 0)
        code = FileWrite(file_, bytes, kIndexNodeSize);
    if (code != 0) {
        ReportWriteFailure(code, position);
        return false;
    }
    return true;
}

// Slots are reused in turn, starting again at 0 after the highest. A dirty node is written back
// first. If that write fails, the slot stays used and dirty and lastSlot_ does not move, so the
// change is still held and the next call tries the same slot.
int32_t CDBIndex::TakeSlot() {
    const int32_t slot = (lastSlot_ + 1) % kIndexCacheSlots;
    CacheSlot& s = cache_[size_t(slot)];
    if (s.used && s.dirty && !WriteNodeAt(s.position, s.node))
        return -1;
    s.used = false;
    lastSlot_ = slot;
    return slot;
}

bool CDBIndex::GetNode(int32_t position, int32_t level, IndexNode* node) {
    // The root is served from memory, as root_ can be newer than the header page in the file.
    if (position == 0 && level == 0) {
        *node = root_;
        return true;
    }
    if (position == 0 || !ValidPosition(position)) {
        ReportError(kReadError, host::err::InvalidData, position);
        return false;
    }
    for (const CacheSlot& s : cache_) {
        if (s.used && s.position == position) {
            // Levels are added and removed at the root, so a node's level number can change while
            // it is cached, but a leaf stays a leaf. The test therefore compares the kind of node
            // and not a remembered level.
            if ((s.node.firstChild == -1) != (level == LeafLevel())) {
                ReportError(kReadError, host::err::InvalidData, position);
                return false;
            }
            *node = s.node;
            return true;
        }
    }
    IndexNode read;
    ++nodeReads_;
    if (int32_t code = ReadNodeAt(position, &read); code != 0) {
        if (code != host::err::HandleEof)
            ReportError(kReadError, code, position);
        return false;
    }
    if (!Validate(read, position, level)) {
        ReportError(kReadError, host::err::InvalidData, position);
        return false;
    }
    // The slot is taken after the node has passed its checks, so a bad read pushes nothing out of
    // the cache.
    const int32_t slot = TakeSlot();
    if (slot < 0)
        return false;
    cache_[size_t(slot)] = {true, false, position, read};
    *node = read;
    return true;
}

// Position 0 changes root_ in memory alone; it reaches the file with WriteHeaderPage. Other nodes
// go into a cache slot, marked dirty unless writeNow has already written them.
bool CDBIndex::PutNode(int32_t position, const IndexNode& node, bool writeNow) {
    if (position == 0) {
        root_ = node;
        return true;
    }
    // Split asks for this on newly allocated nodes: the space counted in fileEnd_ is then really
    // written, and a full disk shows at once.
    if (writeNow && !WriteNodeAt(position, node))
        return false;
    int32_t slot = -1;
    // A slot that already holds this position must be reused. With two slots for one position,
    // GetNode could hand out the stale one.
    for (int32_t i = 0; i < kIndexCacheSlots; ++i) {
        if (cache_[size_t(i)].used && cache_[size_t(i)].position == position)
            slot = i;
    }
    if (slot < 0 && (slot = TakeSlot()) < 0)
        return false;
    cache_[size_t(slot)] = {true, !writeNow, position, node};
    return true;
}

// Takes the head of the free list, or the space after the last node when the list is empty. In the
// second case just fileEnd_ moves; the node's bytes come when the caller stores it. Returns -1
// when the list's head is not a proper free node.
int32_t CDBIndex::AllocateNode() {
    if (freeList_ == -1) {
        const int32_t position = fileEnd_;
        fileEnd_ += kIndexNodeSize;
        return position;
    }
    const int32_t position = freeList_;
    IndexNode freed;
    bool found = false;
    // The cache is searched before the file because FreeNode leaves its mark there unwritten.
    for (const CacheSlot& s : cache_) {
        if (s.used && s.position == position) {
            freed = s.node;
            found = true;
        }
    }
    const bool readable = ValidPosition(position) && (found || ReadNodeAt(position, &freed) == 0);
    if (!readable || freed.firstChild != kFreeNodeMark ||
        (freed.ownPosition != -1 && !ValidPosition(freed.ownPosition))) {
        ReportError(kReadError, host::err::InvalidData, position);
        return -1;
    }
    freeList_ = freed.ownPosition;
    return position;
}

// The old head goes into ownPosition and this node becomes the new head, so the node freed last is
// reused first. freeList_ changes after the mark is stored; otherwise the list could lead to a
// node without one.
bool CDBIndex::FreeNode(int32_t position) {
    IndexNode freed;
    freed.ownPosition = freeList_;
    freed.used = 0;
    freed.firstChild = kFreeNodeMark;
    if (!PutNode(position, freed, false))
        return false;
    freeList_ = position;
    return true;
}

// The page begins with the root in the ordinary node layout. The free list, the next sequence
// number and the level count follow it, and the clean byte has its own offset. The rest of the
// page is zero.
bool CDBIndex::WriteHeaderPage() {
    uint8_t page[kIndexHeaderPageSize] = {};
    EncodeIndexNode(root_, page);
    stored::PutLE32(page + kIndexNodeSize, freeList_);
    stored::PutLE32(page + kIndexNodeSize + 4, nextSequence_);
    page[kIndexCleanOffset] = clean_;
    stored::PutLE32(page + kIndexNodeSize + 12, levels_);
    int32_t code = FileSeek(file_, SeekFromStart, 0);
    if (code == 0)
        code = FileWrite(file_, page, kIndexHeaderPageSize);
    if (code != 0) {
        ReportWriteFailure(code, 0);
        return false;
    }
    return true;
}

// Starts with an empty tree of one level, whose root is also its leaf. The clean byte is stored as
// 0 and becomes 1 at Close.
int32_t CDBIndex::Create(const PathRecord& path, bool duplicatesAllowed) {
    Close();
    path_ = path;
    duplicates_ = duplicatesAllowed;
    discardOnClose_ = false;
    writeFailed_ = false;
    if (int32_t code = FileCreateAlways(path, FileAccessReadWrite, &file_); code != 0) {
        ShowFileErrorAlert(code);
        ReportError(kOpenCloseError, code, 0);
        return 0;
    }
    root_ = IndexNode{};
    freeList_ = -1;
    nextSequence_ = 0;
    clean_ = 0;
    levels_ = 1;
    fileEnd_ = kIndexHeaderPageSize;
    if (!WriteHeaderPage()) {
        // Makes Close skip its writes and delete the file, which has no usable header page.
        discardOnClose_ = true;
        Close();
        return 0;
    }
    return Rewind();
}

// A file that opens but is not marked clean, or fails a check, is deleted and 0 is returned, so
// the caller then has to build the index again.
int32_t CDBIndex::Open(const PathRecord& path, bool duplicatesAllowed) {
    Close();
    path_ = path;
    duplicates_ = duplicatesAllowed;
    discardOnClose_ = false;
    writeFailed_ = false;
    if (int32_t code = FileOpenExisting(path, FileAccessReadWrite, &file_); code != 0) {
        ShowFileErrorAlert(code);
        ReportError(kOpenCloseError, code, 0);
        return 0;
    }
    uint8_t page[kIndexHeaderPageSize];
    int32_t length = 0;
    const bool read = FileGetLength(file_, &length) == 0 && FileRead(file_, page, kIndexHeaderPageSize) == 0;
    bool sound = read && page[kIndexCleanOffset] == 1;
    if (sound) {
        DecodeIndexNode(page, &root_);
        freeList_ = stored::GetLE32(page + kIndexNodeSize);
        nextSequence_ = stored::GetLE32(page + kIndexNodeSize + 4);
        levels_ = stored::GetLE32(page + kIndexNodeSize + 12);
        // ValidPosition measures against fileEnd_, so it must be set before Validate and
        // CheckWholeFile run.
        fileEnd_ = length;
        // The level count also limits how deep CheckSubtree recurses, so a wild value has to be
        // refused before the walk begins.
        const bool shaped = levels_ >= 1 && levels_ <= kIndexMaxLevels &&
                            (length - kIndexHeaderPageSize) % kIndexNodeSize == 0;
        if (!shaped || !Validate(root_, 0, 0) || !CheckWholeFile()) {
            ReportError(kReadError, host::err::InvalidData, 0);
            sound = false;
        }
    }
    if (!sound) {
        // Never trusted: the view is built again from the record file.
        FileClose(file_);
        file_ = kInvalidFileHandle;
        FileDelete(path_);
        return 0;
    }
    // Stored as unclean before anything can change. If the program ends without Close, the next
    // Open finds 0 here and refuses the file.
    clean_ = 0;
    if (!WriteHeaderPage()) {
        Close();
        return 0;
    }
    return Rewind() == 1 ? 1 : 0;
}

// Checks a node, then the subtrees below it from left to right. Nodes are read past the cache, so
// checking a whole file leaves the cache as it was. The root is not validated here; Open has done
// that.
bool CDBIndex::CheckSubtree(int32_t position, int32_t level, std::vector<uint8_t>* seen) {
    IndexNode node;
    if (position == 0) {
        node = root_;
    } else {
        if (!ValidPosition(position))
            return false;
        // There is one mark per node, numbered from the header page: the node at
        // kIndexHeaderPageSize + 2 * kIndexNodeSize has mark 2. A mark already set means a second
        // way to the same node, by a shared child or a loop.
        uint8_t& mark = (*seen)[size_t((position - kIndexHeaderPageSize) / kIndexNodeSize)];
        if (mark || ReadNodeAt(position, &node) != 0 || !Validate(node, position, level))
            return false;
        mark = 1;
    }
    if (level == LeafLevel())
        return true;
    if (!CheckSubtree(node.firstChild, level + 1, seen))
        return false;
    for (int32_t o = 0; o < node.used; o += EntrySize(node, o)) {
        if (!CheckSubtree(ChildBelow(node, o), level + 1, seen))
            return false;
    }
    return true;
}

// Every node reachable once, at its level, and the free list a chain of
// free nodes that belong to no tree.
bool CDBIndex::CheckWholeFile() {
    std::vector<uint8_t> seen(size_t((fileEnd_ - kIndexHeaderPageSize) / kIndexNodeSize), 0);
    if (!CheckSubtree(0, 0, &seen))
        return false;
    // The marks of the tree walk are still set, so a node that is both free and in the tree is
    // refused. A list that loops stops at its first repeated node instead of running forever.
    for (int32_t position = freeList_; position != -1;) {
        IndexNode freed;
        if (!ValidPosition(position))
            return false;
        uint8_t& mark = seen[size_t((position - kIndexHeaderPageSize) / kIndexNodeSize)];
        if (mark || ReadNodeAt(position, &freed) != 0 || freed.firstChild != kFreeNodeMark)
            return false;
        mark = 1;
        position = freed.ownPosition;
    }
    return true;
}

// With nothing open this returns 1 at once, so Create, Open and the destructor can call it in any
// state. 0 means that a write failed.
int32_t CDBIndex::Close() {
    if (!IsOpen())
        return 1;
    bool ok = true;
    if (!discardOnClose_) {
        // Every node reaches the file before the page says the file is sound.
        for (CacheSlot& s : cache_) {
            if (s.used && s.dirty) {
                // The write stands before the && so that the remaining dirty nodes are still tried
                // after one has failed.
                ok = WriteNodeAt(s.position, s.node) && ok;
                s.dirty = false;
            }
        }
        // After a failed node write the page in the file keeps its clean byte at 0, and the next
        // Open refuses the file.
        if (ok) {
            clean_ = 1;
            ok = WriteHeaderPage();
        }
    }
    FileClose(file_);
    file_ = kInvalidFileHandle;
    if (discardOnClose_)
        FileDelete(path_);
    // Nodes left here would be found under the same positions in the next file opened. With
    // lastSlot_ at the highest slot, the next TakeSlot starts at 0.
    cache_ = {};
    lastSlot_ = kIndexCacheSlots - 1;
    return ok ? 1 : 0;
}

// Goes to the leaf with the entries that directly follow walk_[level]: down the child right of
// that entry, then along firstChild. The leaf offset is left at -1, before its first entry, so
// StepForward moves on to offset 0.
bool CDBIndex::DescendLeftmostBelow(int32_t level) {
    IndexNode node;
    if (!GetNode(walk_[size_t(level)].position, level, &node))
        return false;
    int32_t position = ChildBelow(node, walk_[size_t(level)].offset);
    for (int32_t k = level + 1; k <= LeafLevel(); ++k) {
        if (!GetNode(position, k, &node))
            return false;
        walk_[size_t(k)] = {position, -1};
        position = node.firstChild;
    }
    level_ = LeafLevel();
    return true;
}

// Goes to the last leaf of the subtree right of walk_[level]. Each inner level stands on its last
// entry, and the leaf offset is used, just past the last entry, so StepBackward's PrevOffset finds
// that entry.
bool CDBIndex::DescendRightmostBelow(int32_t level) {
    IndexNode node;
    if (!GetNode(walk_[size_t(level)].position, level, &node))
        return false;
    int32_t position = ChildBelow(node, walk_[size_t(level)].offset);
    for (int32_t k = level + 1; k <= LeafLevel(); ++k) {
        if (!GetNode(position, k, &node))
            return false;
        if (k == LeafLevel()) {
            walk_[size_t(k)] = {position, node.used};
            break;
        }
        const int32_t last = LastOffset(node);
        walk_[size_t(k)] = {position, last};
        position = ChildBelow(node, last);
    }
    level_ = LeafLevel();
    return true;
}

// Stands before the first entry: Current answers kIndexPastEnd and Next gives the first entry.
int32_t CDBIndex::Rewind() {
    if (!IsOpen())
        return 0;
    walk_[0] = {0, -1};
    level_ = 0;
    if (LeafLevel() > 0 && !DescendLeftmostBelow(0))
        return 0;
    return 1;
}

// Stands after the last entry, so Prev gives the last one. A root that is the leaf takes offset
// used; an inner root takes its last entry, because the path goes on down that entry's right
// child.
int32_t CDBIndex::GoToEnd() {
    if (!IsOpen())
        return 0;
    level_ = 0;
    if (LeafLevel() == 0) {
        walk_[0] = {0, root_.used};
        return 1;
    }
    walk_[0] = {0, LastOffset(root_)};
    return DescendRightmostBelow(0) ? 1 : 0;
}

// After an inner entry comes the first entry of the leftmost leaf in its right subtree. After the
// last entry of a leaf comes the next entry of the nearest ancestor that still has one. Returns 1,
// 0 on failure, or kIndexPastEnd.
int32_t CDBIndex::StepForward() {
    const int32_t leaf = LeafLevel();
    if (level_ < leaf && !DescendLeftmostBelow(level_))
        return 0;
    IndexNode node;
    if (!GetNode(walk_[size_t(leaf)].position, leaf, &node))
        return 0;
    const int32_t at = walk_[size_t(leaf)].offset;
    // With 20-byte entries and used 60, offset -1 goes to 0, 20 goes to 40, and 40 goes to 60,
    // which equals used and means that the leaf is finished.
    const int32_t next = at < 0 ? 0 : at >= node.used ? node.used : at + EntrySize(node, at);
    level_ = leaf;
    if (next < node.used) {
        walk_[size_t(leaf)].offset = next;
        return 1;
    }
    // If no ancestor has an entry left, the index stays here past the end: another step forward
    // ends the same way, and a step back returns to the leaf's last entry.
    walk_[size_t(leaf)].offset = node.used;
    for (int32_t k = leaf - 1; k >= 0; --k) {
        IndexNode parent;
        if (!GetNode(walk_[size_t(k)].position, k, &parent))
            return 0;
        // The path went down to the right of this entry, so it has been passed already and the one
        // after it is next. With -1 the path went through firstChild and the entry at 0 is next.
        const int32_t below = walk_[size_t(k)].offset;
        const int32_t after = below < 0 ? 0 : below + EntrySize(parent, below);
        if (after < parent.used) {
            walk_[size_t(k)].offset = after;
            level_ = k;
            return 1;
        }
    }
    return kIndexPastEnd;
}

int32_t CDBIndex::StepBackward() {
    const int32_t leaf = LeafLevel();
    IndexNode node;
    if (level_ < leaf) {
        if (!GetNode(walk_[size_t(level_)].position, level_, &node))
            return 0;
        // What comes before an inner entry lies in the subtree to its left. That subtree hangs
        // from the previous entry, or from firstChild when PrevOffset gives -1.
        walk_[size_t(level_)].offset = PrevOffset(node, walk_[size_t(level_)].offset);
        if (!DescendRightmostBelow(level_))
            return 0;
    }
    if (!GetNode(walk_[size_t(leaf)].position, leaf, &node))
        return 0;
    const int32_t at = walk_[size_t(leaf)].offset;
    level_ = leaf;
    if (at > 0) {
        const int32_t before = PrevOffset(node, at);
        if (before >= 0) {
            walk_[size_t(leaf)].offset = before;
            return 1;
        }
    }
    walk_[size_t(leaf)].offset = -1;
    for (int32_t k = leaf - 1; k >= 0; --k) {
        // The entry whose right child the path took sorts directly before everything in that
        // subtree, so it is the answer as it stands, with no move as in StepForward. At -1 nothing
        // in this node comes before, and the search goes on upwards.
        if (walk_[size_t(k)].offset >= 0) {
            level_ = k;
            return 1;
        }
    }
    return kIndexPastEnd;
}

// Reads at level_. When that is an inner level, the deeper parts of walk_ may be stale until a
// step descends again.
int32_t CDBIndex::Current(DBIndexEntry* entry) {
    if (!IsOpen())
        return 0;
    IndexNode node;
    if (!GetNode(walk_[size_t(level_)].position, level_, &node))
        return 0;
    const int32_t at = walk_[size_t(level_)].offset;
    if (at < 0 || at >= node.used)
        return kIndexPastEnd;
    *entry = EntryAt(node, at);
    return kIndexFound;
}

int32_t CDBIndex::Next(DBIndexEntry* entry) {
    if (!IsOpen())
        return 0;
    const int32_t result = StepForward();
    return result == 1 ? Current(entry) : result;
}

int32_t CDBIndex::Prev(DBIndexEntry* entry) {
    if (!IsOpen())
        return 0;
    const int32_t result = StepBackward();
    return result == 1 ? Current(entry) : result;
}

// At each level this finds the first entry at or after the target, stores the entry before it in
// walk_, and goes down between the two. Afterwards walk_ is a full path to a leaf, but level_ is
// untouched until StandAt is called.
bool CDBIndex::Descend(const char* key, int32_t sequence, UseSequence useSequence, PassEqual after,
                       Bound* bound) {
    *bound = Bound{};
    int32_t position = 0;
    for (int32_t level = 0; level <= LeafLevel(); ++level) {
        IndexNode node;
        if (!GetNode(position, level, &node))
            return false;
        int32_t at = 0;
        int32_t before = -1;
        while (at < node.used) {
            const int32_t c = Compare(KeyAt(node, at), stored::GetLE32(node.entries.data() + at + 8), key,
                                      sequence, useSequence == UseSequence::kYes);
            // In an ascending node with the keys Adam, Baker and Clark and the target Baker, kNo
            // stops at Baker with before on Adam; kYes stops at Clark with before on Baker.
            if (after == PassEqual::kYes ? c > 0 : c >= 0)
                break;
            before = at;
            at += EntrySize(node, at);
        }
        walk_[size_t(level)] = {position, before};
        // A deeper candidate comes earlier in the order.
        if (at < node.used)
            *bound = {level, at, true, 0};
        if (level == LeafLevel()) {
            // The place for an insertion, needed even when the bound itself is an entry of an
            // inner node.
            bound->leafOffset = at;
            // No level had an entry at or after the target, so the bound is the place after the
            // very last entry.
            if (!bound->onEntry)
                bound->offset = node.used;
            break;
        }
        position = ChildBelow(node, before);
    }
    return true;
}

// Makes the result of the latest Descend the current position, moving the walk offset from the
// entry before the bound to the bound itself. walk_ must not have changed in between.
void CDBIndex::StandAt(const Bound& bound) {
    level_ = bound.onEntry ? bound.level : LeafLevel();
    walk_[size_t(level_)].offset = bound.offset;
}

// Searches by key and sequence, then steps over entries that share both until the record matches
// as well.
bool CDBIndex::PositionOn(const DBIndexEntry& entry) {
    Bound bound;
    if (!Descend(entry.key, entry.sequence, UseSequence::kYes, PassEqual::kNo, &bound))
        return false;
    StandAt(bound);
    DBIndexEntry here;
    while (Current(&here) == 1 && std::strcmp(here.key, entry.key) == 0 && here.sequence == entry.sequence) {
        if (here.record == entry.record)
            return true;
        if (StepForward() != 1)
            break;
    }
    return false;
}

// The entry is both question and answer. Without an exact match it comes back holding the next
// entry in order, with kIndexNotFound; when nothing follows, it is unchanged and the result is
// kIndexPastEnd.
int32_t CDBIndex::Find(DBIndexEntry* entry) {
    if (!IsOpen())
        return 0;
    char key[kIndexKeyMax + 1];
    // Copied because Current overwrites the entry before the keys are compared.
    std::memcpy(key, entry->key, sizeof key);
    key[kIndexKeyMax] = '\0';
    Bound bound;
    if (!Descend(key, 0, UseSequence::kNo, PassEqual::kNo, &bound))
        return 0;
    StandAt(bound);
    if (!bound.onEntry)
        return kIndexPastEnd;
    if (Current(entry) != 1)
        return 0;
    return std::strcmp(entry->key, key) == 0 ? kIndexFound : kIndexNotFound;
}

// Matches on key and record and ignores the sequence number, so callers need not know it. On
// success the index stands on the entry found.
int32_t CDBIndex::Seek(const DBIndexEntry& entry) {
    if (!IsOpen())
        return 0;
    // Stepping through the view seeks the entry the index already stands
    // on; among many equal keys the walk below would cost one step each.
    DBIndexEntry here;
    if (Current(&here) == kIndexFound && here.record == entry.record && std::strcmp(here.key, entry.key) == 0)
        return 1;
    Bound bound;
    if (!Descend(entry.key, 0, UseSequence::kNo, PassEqual::kNo, &bound))
        return 0;
    StandAt(bound);
    for (int32_t r = Current(&here); r == 1 && std::strcmp(here.key, entry.key) == 0; r = Next(&here)) {
        if (here.record == entry.record)
            return 1;
    }
    // The walk forward starts at the first equal key; backward covers an
    // order the file may have broken.
    if (!Descend(entry.key, 0, UseSequence::kNo, PassEqual::kNo, &bound))
        return 0;
    StandAt(bound);
    while (Prev(&here) == 1 && std::strcmp(here.key, entry.key) == 0) {
        if (here.record == entry.record)
            return 1;
    }
    return 0;
}

// An insertion can split each node up to the root and add a level. At the greatest depth it is
// therefore allowed just when the root can take the largest entry unsplit. Asking beforehand
// avoids stopping with some nodes already split.
bool CDBIndex::CanGrow() const {
    return levels_ < kIndexMaxLevels || root_.used + kIndexMaxEntrySize <= kIndexSplitThreshold;
}

// The caller's entry receives the sequence number it is stored with. The number is used up on
// success alone, so a refused insertion leaves no gap.
int32_t CDBIndex::Insert(DBIndexEntry* entry) {
    if (!IsOpen())
        return 0;
    entry->sequence = nextSequence_;
    entry->child = -1;
    const int32_t result = InsertEntry(*entry);
    if (result == 1)
        ++nextSequence_;
    return result;
}

// For an entry that already has its number: it takes the place that number gives it among equal
// keys, and nextSequence_ stays as it is.
int32_t CDBIndex::InsertKeepSequence(const DBIndexEntry& entry) {
    if (!IsOpen())
        return 0;
    return InsertEntry(entry);
}

int32_t CDBIndex::InsertEntry(const DBIndexEntry& entry) {
    DBIndexEntry stored = entry;
    stored.child = -1;
    stored.key[kIndexKeyMax] = '\0';
    if (!duplicates_) {
        // Find overwrites its argument, so it works on a copy.
        DBIndexEntry probe = stored;
        if (Find(&probe) == kIndexFound)
            return 0;
    }
    if (!CanGrow())
        return 0;
    Bound bound;
    // This has to be the last search before InsertIntoLevel, which follows the path in walk_. kYes
    // puts the entry after those with the same key and sequence.
    if (!Descend(stored.key, stored.sequence, UseSequence::kYes, PassEqual::kYes, &bound))
        return 0;
    if (!InsertIntoLevel(LeafLevel(), bound.leafOffset, stored))
        return 0;
    // A split may have moved the entry to another node or level, so the position is found again by
    // a search.
    return PositionOn(stored) ? 1 : 0;
}

// Inserts into the node that walk_ names at this level. If the entry does not fit, the node splits
// and the middle entry goes into the parent in the same way, up to the root if need be.
bool CDBIndex::InsertIntoLevel(int32_t level, int32_t offset, const DBIndexEntry& entry) {
    IndexNode node;
    if (!GetNode(walk_[size_t(level)].position, level, &node))
        return false;
    if (node.used + SizeOf(entry) <= kIndexSplitThreshold) {
        InsertEntryBytes(&node, offset, entry);
        return PutNode(node.ownPosition, node, false);
    }
    DBIndexEntry middle;
    if (level == 0) {
        // The root's content moves to a new node, which splits below it.
        const int32_t left = AllocateNode();
        if (left < 0)
            return false;
        IndexNode moved = node;
        moved.ownPosition = left;
        if (!Split(&moved, true, offset, entry, &middle))
            return false;
        // The new root has one entry, with the left half under firstChild and the right half under
        // the entry. Every leaf sinks by one level together, so they all stay equally deep.
        root_ = IndexNode{};
        root_.firstChild = left;
        InsertEntryBytes(&root_, 0, middle);
        ++levels_;
        return true;
    }
    if (!Split(&node, false, offset, entry, &middle))
        return false;
    IndexNode parent;
    if (!GetNode(walk_[size_t(level - 1)].position, level - 1, &parent))
        return false;
    // The split node hangs to the right of this entry, so the middle entry belongs directly after
    // it, or at 0 when the node is the parent's first child.
    const int32_t below = walk_[size_t(level - 1)].offset;
    return InsertIntoLevel(level - 1, below < 0 ? 0 : below + EntrySize(parent, below), middle);
}

// The entry holding byte used / 2 + 4 goes up (or the new entry, when it
// would go exactly there); what follows it moves to a new node.
bool CDBIndex::Split(IndexNode* node, bool nodeIsNew, int32_t offset, const DBIndexEntry& entry,
                     DBIndexEntry* middle) {
    // With five 20-byte entries used is 100 and target 54, which lies in the entry at 40. A new
    // entry meant for offset 40 goes up itself and the right node takes the bytes from 40;
    // otherwise the old entry at 40 goes up and the right node takes those from 60.
    const int32_t target = node->used / 2 + 4;
    int32_t middleAt = LastOffset(*node);
    for (int32_t o = 0; o < node->used; o += EntrySize(*node, o)) {
        if (target < o + EntrySize(*node, o)) {
            middleAt = o;
            break;
        }
    }
    const int32_t rightPosition = AllocateNode();
    if (rightPosition < 0)
        return false;
    const bool newIsMiddle = offset == middleAt;
    DBIndexEntry up = newIsMiddle ? entry : EntryAt(*node, middleAt);
    const int32_t rightFrom = newIsMiddle ? middleAt : middleAt + EntrySize(*node, middleAt);
    IndexNode right;
    right.ownPosition = rightPosition;
    // What hung below the middle entry sorts directly after it, so it becomes the right node's
    // first subtree. The middle entry then points to the right node instead. In a leaf the value
    // passed on is -1.
    right.firstChild = up.child;
    right.used = node->used - rightFrom;
    std::copy(node->entries.begin() + rightFrom, node->entries.begin() + node->used, right.entries.begin());
    std::fill(node->entries.begin() + middleAt, node->entries.end(), uint8_t(0));
    node->used = middleAt;
    up.child = rightPosition;
    if (!newIsMiddle) {
        // The offset counts from the old node. In the example above, a new entry for offset 80
        // goes to 80 - 60 = 20 in the right node.
        if (offset < middleAt)
            InsertEntryBytes(node, offset, entry);
        else
            InsertEntryBytes(&right, offset - rightFrom, entry);
    }
    *middle = up;
    // The right half is stored first. If that fails, the stored copy of the old node still has all
    // its entries.
    return PutNode(rightPosition, right, true) && PutNode(node->ownPosition, *node, nodeIsNew);
}

// Removes and inserts instead of overwriting, because the two keys can differ in length. The
// insertion may split this node and those above it, so walk_ can be stale afterwards.
bool CDBIndex::ReplaceInLevel(int32_t level, int32_t offset, const DBIndexEntry& entry) {
    IndexNode node;
    if (!GetNode(walk_[size_t(level)].position, level, &node))
        return false;
    RemoveEntryBytes(&node, offset);
    return PutNode(node.ownPosition, node, false) && InsertIntoLevel(level, offset, entry);
}

int32_t CDBIndex::Delete(const DBIndexEntry& entry) {
    // Deleting needs room to grow as well: an inner entry may be replaced by one with a longer
    // key, and that can split nodes up to the root.
    if (!IsOpen() || !CanGrow() || Seek(entry) != 1)
        return 0;
    IndexNode node;
    if (!GetNode(walk_[size_t(level_)].position, level_, &node))
        return 0;
    const int32_t at = walk_[size_t(level_)].offset;
    const DBIndexEntry removed = EntryAt(node, at);
    if (level_ < LeafLevel()) {
        // An inner entry gives way to its successor, the first entry of the
        // leftmost leaf of its right subtree.
        const int32_t level = level_;
        if (!DescendLeftmostBelow(level))
            return 0;
        IndexNode leaf;
        if (!GetNode(walk_[size_t(LeafLevel())].position, LeafLevel(), &leaf) || leaf.used == 0)
            return 0;
        DBIndexEntry successor = EntryAt(leaf, 0);
        RemoveEntryBytes(&leaf, 0);
        if (!PutNode(leaf.ownPosition, leaf, false))
            return 0;
        // The successor takes over the right subtree of the entry it replaces; in its leaf it had
        // no child.
        successor.child = removed.child;
        // A longer key may not fit: the node then splits, and the leaf is
        // found again below the successor.
        if (!ReplaceInLevel(level, at, successor) || !PositionOn(successor) || !DescendLeftmostBelow(level_))
            return 0;
    } else {
        RemoveEntryBytes(&node, at);
        if (!PutNode(node.ownPosition, node, false))
            return 0;
    }
    // Rebalance starts from the leaf that lost an entry and needs walk_ to lead there.
    // CollapseRoot comes second, since a merge below the root can take the root's last entry.
    if (!Rebalance(LeafLevel()) || !CollapseRoot())
        return 0;
    Bound bound;
    // The nodes may have changed, so the place is searched for again. The index ends on the first
    // remaining entry that does not sort before the removed one, or past the end.
    if (!Descend(removed.key, removed.sequence, UseSequence::kYes, PassEqual::kNo, &bound))
        return 0;
    StandAt(bound);
    return 1;
}

// A node below half full is combined with a neighbour under the same
// parent: the separating entry comes down, then the two become one when
// they fit, else the neighbour's nearest entry goes up in its place.
bool CDBIndex::Rebalance(int32_t level) {
    // Works upwards because a merge takes an entry from the parent, which may then be too small
    // itself. The other outcomes leave the parent's number of entries as it was and end the loop.
    for (int32_t l = level; l > 0;) {
        IndexNode node;
        if (!GetNode(walk_[size_t(l)].position, l, &node))
            return false;
        if (node.used >= kIndexCombineThreshold)
            return true;
        IndexNode parent;
        if (!GetNode(walk_[size_t(l - 1)].position, l - 1, &parent))
            return false;
        if (parent.used == 0)
            return true;
        const int32_t below = walk_[size_t(l - 1)].offset;
        // The right neighbour is used unless the node is the parent's last child. With parent
        // entries at 0, 20 and 40, a node below 40 takes the separator at 40 and the left
        // neighbour; a node below 0 takes the separator at 20 and that entry's child.
        const bool useLeft = below == LastOffset(parent);
        const int32_t separatorAt = useLeft ? below : below < 0 ? 0 : below + EntrySize(parent, below);
        DBIndexEntry separator = EntryAt(parent, separatorAt);
        const int32_t neighbourPosition =
            useLeft ? ChildBelow(parent, PrevOffset(parent, below)) : separator.child;
        IndexNode neighbour;
        if (!GetNode(neighbourPosition, l, &neighbour))
            return false;
        const int32_t separatorSize = SizeOf(separator);
        if (node.used + separatorSize >= kIndexSplitThreshold)
            return true;
        // Combining would gain nothing: the two do not fit in one node, and the neighbour holds no
        // more than this node would with the separator added.
        if (node.used + neighbour.used + separatorSize >= kIndexSplitThreshold &&
            neighbour.used <= node.used + separatorSize)
            return true;
        if (useLeft) {
            // Once it is down between the two nodes, the separator's right child is the first
            // child of the node on its right. That node's own firstChild can then be dropped in a
            // merge or replaced in a move.
            separator.child = node.firstChild;
            InsertEntryBytes(&node, 0, separator);
        } else {
            separator.child = neighbour.firstChild;
            InsertEntryBytes(&node, node.used, separator);
        }
        if (node.used + neighbour.used < kIndexSplitThreshold) {
            IndexNode& left = useLeft ? neighbour : node;
            const IndexNode& right = useLeft ? node : neighbour;
            std::copy(right.entries.begin(), right.entries.begin() + right.used,
                      left.entries.begin() + left.used);
            left.used += right.used;
            if (!PutNode(left.ownPosition, left, false) || !FreeNode(right.ownPosition))
                return false;
            // The separator held the parent's only link to the freed right node. The link to the
            // left node stays as it is.
            RemoveEntryBytes(&parent, separatorAt);
            if (!PutNode(parent.ownPosition, parent, false))
                return false;
            // The removal may leave the walk offset at this parent wrong, but the next round uses
            // just its position and the offset one level higher.
            --l;
            continue;
        }
        DBIndexEntry up;
        if (useLeft) {
            const int32_t last = LastOffset(neighbour);
            up = EntryAt(neighbour, last);
            RemoveEntryBytes(&neighbour, last);
            // The entry going up leaves its right subtree behind. It sorts before the old
            // separator, now first in this node, so it becomes this node's first child.
            node.firstChild = up.child;
            up.child = node.ownPosition;
        } else {
            up = EntryAt(neighbour, 0);
            RemoveEntryBytes(&neighbour, 0);
            // Here the subtree stays in the neighbour, before what is now its first entry.
            neighbour.firstChild = up.child;
            up.child = neighbourPosition;
        }
        return PutNode(node.ownPosition, node, false) && PutNode(neighbourPosition, neighbour, false) &&
               ReplaceInLevel(l - 1, separatorAt, up);
    }
    return true;
}

// A root without entries but with a child is replaced by that child's content, and the tree loses
// a level. An empty index is a root with firstChild -1, which ends the loop.
bool CDBIndex::CollapseRoot() {
    while (root_.used == 0 && root_.firstChild != -1) {
        const int32_t child = root_.firstChild;
        IndexNode moved;
        // Fetched before levels_ goes down, while the child still counts as level 1.
        if (!GetNode(child, 1, &moved))
            return false;
        root_ = moved;
        root_.ownPosition = 0;
        --levels_;
        if (!FreeNode(child))
            return false;
    }
    return true;
}

// Compare does not look at the record position, so it can be changed in place without moving the
// entry. The entry passed in must carry the old position, since Seek matches on it.
int32_t CDBIndex::SetRecordPosition(const DBIndexEntry& entry, int32_t newPosition) {
    if (!IsOpen() || Seek(entry) != 1)
        return 0;
    IndexNode node;
    if (!GetNode(walk_[size_t(level_)].position, level_, &node))
        return 0;
    stored::PutLE32(node.entries.data() + walk_[size_t(level_)].offset + 4, newPosition);
    return PutNode(node.ownPosition, node, false) ? 1 : 0;
}
