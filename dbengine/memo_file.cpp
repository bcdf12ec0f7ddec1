/*
 * Stores variable-length blocks in one file: a head, then a gapless chain of blocks, each a header
 * followed by its data, and a block is known to callers by its offset. The object is itself the
 * list of free blocks, in offset order, built by walking the chain when the file is opened and
 * kept in step with the file by every write and free. New data goes into freed space where it fits
 * and otherwise to the end. Damage found on opening a writable file is mended in a copy, and
 * packing also works in a copy; either then takes the file's name by a rename. After a pack,
 * offsets held elsewhere have to be translated through the relocation list before the unclaimed
 * blocks are freed.
 */
#include "dbengine/memo_file.h"

#include "dbengine/stored_bytes.h"
#include "host/error_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Begins the file head and every block header alike, which is what lets a repair find the next
// block after a damaged stretch.
constexpr uint8_t kMagic[4] = {'M', 'e', 'M', 'o'};
// Scan result while only looking: a place needs repair.
constexpr int32_t kRepairNeeded = -1;
constexpr int32_t kCopyChunk = 64 * 1024;

// Seeks before each transfer, as WriteAt does, so no caller depends on where an earlier call left
// the file position.
int32_t ReadAt(FileHandle file, int32_t offset, void* buffer, int32_t count) {
    if (int32_t code = FileSeek(file, SeekFromStart, offset); code != 0)
        return code;
    return FileRead(file, buffer, count);
}

int32_t WriteAt(FileHandle file, int32_t offset, const void* buffer, int32_t count) {
    if (int32_t code = FileSeek(file, SeekFromStart, offset); code != 0)
        return code;
    return FileWrite(file, buffer, count);
}

int32_t LengthOf(FileHandle file, int32_t* length) {
    *length = 0;
    return FileGetLength(file, length);
}

// The offset of the next magic at or after from; -1 when there is none.
int32_t FindMagic(FileHandle file, int32_t from, int32_t length, int32_t* found) {
    *found = -1;
    // The three extra bytes let consecutive chunks overlap, so a magic that straddles a chunk
    // boundary is still seen whole.
    std::vector<uint8_t> chunk(size_t(kCopyChunk) + 3);
    int32_t at = from;
    while (length - at >= 4) {
        const int32_t count = std::min<int32_t>(length - at, kCopyChunk + 3);
        if (int32_t code = ReadAt(file, at, chunk.data(), count); code != 0)
            return code;
        for (int32_t i = 0; i + 4 <= count; ++i) {
            if (std::memcmp(chunk.data() + i, kMagic, 4) == 0) {
                *found = at + i;
                return 0;
            }
        }
        // Steps back three bytes for the overlap. In the last chunk this leaves exactly three
        // bytes, too few for a magic, and the loop ends: from 17 in a file of 100 bytes, count is
        // 83 and at becomes 97.
        at += count - 3;
    }
    return 0;
}

// Copies front to back through one buffer of at most kCopyChunk bytes. A failure leaves the target
// partly written, so callers give up the whole copy on an error.
int32_t CopyRange(FileHandle from, int32_t fromOffset, FileHandle to, int32_t toOffset, int32_t count) {
    std::vector<uint8_t> buffer(size_t(std::min(count, kCopyChunk)));
    while (count > 0) {
        const int32_t n = std::min<int32_t>(count, int32_t(buffer.size()));
        if (int32_t code = ReadAt(from, fromOffset, buffer.data(), n); code != 0)
            return code;
        if (int32_t code = WriteAt(to, toOffset, buffer.data(), n); code != 0)
            return code;
        fromOffset += n;
        toOffset += n;
        count -= n;
    }
    return 0;
}

int32_t WriteFileHead(FileHandle file) {
    uint8_t head[kMemoHeadSize] = {};
    std::memcpy(head, kMagic, 4);
    return WriteAt(file, 0, head, kMemoHeadSize);
}

}  // namespace

CDBMemoFile::CDBMemoFile()
    : CHandleArray(sizeof(MemoFreeEntry), 1), relocations_(sizeof(MemoRelocation), 1) {}

CDBMemoFile::~CDBMemoFile() { Close(); }

// A place without the magic is no error here: the code tells only whether the bytes could be read,
// and the caller has to test header->magic before using the other fields. Those are big-endian, at
// bytes 4, 8 and 12.
int32_t CDBMemoFile::ReadHeader(FileHandle file, int32_t offset, BlockHeader* header) {
    uint8_t bytes[kMemoBlockHeaderSize];
    *header = BlockHeader{};
    if (int32_t code = ReadAt(file, offset, bytes, kMemoBlockHeaderSize); code != 0)
        return code;
    header->magic = std::memcmp(bytes, kMagic, 4) == 0;
    header->kind = stored::GetBE32(bytes + 4);
    header->tag = stored::GetBE32(bytes + 8);
    header->length = stored::GetBE32(bytes + 12);
    return 0;
}

// length counts the data alone. Callers that hold the size of a whole block, as the free list
// does, subtract kMemoBlockHeaderSize first.
int32_t CDBMemoFile::WriteHeader(FileHandle file, int32_t offset, int32_t kind, int32_t tag, int32_t length) {
    uint8_t bytes[kMemoBlockHeaderSize];
    std::memcpy(bytes, kMagic, 4);
    stored::PutBE32(bytes + 4, kind);
    stored::PutBE32(bytes + 8, tag);
    stored::PutBE32(bytes + 12, length);
    return WriteAt(file, offset, bytes, kMemoBlockHeaderSize);
}

int32_t CDBMemoFile::FileLength() {
    int32_t length = 0;
    LengthOf(file_, &length);
    return length;
}

// Adds "~" to the extension, so "dat" gives "dat~" in the same directory, where a rename can
// replace the file in one step. The name is worked out afresh from path_ each time, so path_ must
// not change while a copy exists.
PathRecord CDBMemoFile::CopyPath() const {
    // Beside the file a link names, which the copy replaces.
    PathRecord copy = LinkTargetPath(path_);
    const size_t used = strnlen(copy.extension, sizeof copy.extension);
    if (used + 1 < sizeof copy.extension) {
        copy.extension[used] = '~';
        copy.extension[used + 1] = '\0';
    }
    return copy;
}

int32_t CDBMemoFile::Create(const PathRecord& path, bool* made) {
    // Comes before path_ is set: Close may have to delete an unfinished pack copy, and finds its
    // name through the old path_.
    Close();
    path_ = path;
    FileHandle file = kInvalidFileHandle;
    const int32_t created = FileCreateAlways(path, FileAccessReadWrite, &file);
    // Set before the head is written, so the caller learns that the file was created even when a
    // later step fails.
    if (made)
        *made = created == 0;
    if (created != 0)
        return created;
    if (int32_t code = WriteFileHead(file); code != 0) {
        FileClose(file);
        return code;
    }
    return OpenFile(file, true);
}

int32_t CDBMemoFile::Open(const PathRecord& path) {
    Close();
    path_ = path;
    FileHandle file = kInvalidFileHandle;
    // Any failure to open for writing leads to a second try for reading only; the code returned is
    // then that of the second try.
    if (FileOpenExisting(path, FileAccessReadWrite, &file) == 0)
        return OpenFile(file, true);
    if (int32_t code = FileOpenExisting(path, FileAccessRead, &file); code != 0)
        return code;
    return OpenFile(file, false);
}

int32_t CDBMemoFile::OpenShared(FileHandle file) {
    Close();
    // The duplicate is this object's to close, and the caller keeps its own handle. Both share one
    // file position, so the two must not be used at the same time from different threads. The 3
    // keeps the duplicate clear of the standard streams. path_ stays unset, which is enough
    // because a read-only file never needs a copy.
    const int copy = ::fcntl(file, F_DUPFD_CLOEXEC, 3);
    if (copy < 0)
        return host::LastSystemError();
    return OpenFile(copy, false);
}

// Reads the head back and walks the blocks; a broken chain of a writable
// file is mended in a copy. A read-only file cannot be mended: its blocks
// are still read by offset, and the free list serves no one.
int32_t CDBMemoFile::OpenFile(FileHandle file, bool writable) {
    // From here the object owns the handle: every failure below ends in Close, which closes it.
    file_ = file;
    writable_ = writable;
    uint8_t head[kMemoHeadSize];
    int32_t code = ReadAt(file_, 0, head, kMemoHeadSize);
    if (code == 0 && std::memcmp(head, kMagic, 4) != 0)
        code = kMemoNotMemoFile;
    if (code == 0) {
        code = Scan(file_, false);
        if (code == kRepairNeeded)
            code = writable_ ? RepairIntoCopy() : 0;
    }
    if (code != 0)
        Close();
    return code;
}

void CDBMemoFile::Close() {
    DiscardPack();
    if (file_ != kInvalidFileHandle)
        FileClose(file_);
    file_ = kInvalidFileHandle;
    writable_ = false;
    RemoveAll();
    relocations_.RemoveAll();
}

// Walks the chain of blocks from offset 16 and lists the free ones. A place
// without a block header, or with a block that runs past the end of the
// file, is repaired (or only reported) and the walk starts again.
int32_t CDBMemoFile::Scan(FileHandle file, bool repair) {
    // Each pass starts with an empty free list, because a repair can change a block listed by the
    // pass before. Free blocks come out in offset order, which FreeBlock and WriteNewBlock rely
    // on; free neighbours stay separate entries here.
    for (;;) {
        RemoveAll();
        int32_t length = 0;
        if (int32_t code = LengthOf(file, &length); code != 0)
            return code;
        int32_t at = kMemoHeadSize;
        int32_t lastBlock = -1;
        bool restart = false;
        while (length - at >= kMemoBlockHeaderSize) {
            BlockHeader header;
            if (int32_t code = ReadHeader(file, at, &header); code != 0)
                return code;
            // The loop condition keeps the right side from going negative. In a file of 100 bytes
            // with 16-byte headers, a block at 16 may hold up to 68 bytes; one that holds 20 puts
            // the next header at 52.
            const bool fits = header.length >= 0 && header.length <= length - at - kMemoBlockHeaderSize;
            if (header.magic && fits) {
                const int32_t size = header.length + kMemoBlockHeaderSize;
                if (header.kind == kMemoFreeKind) {
                    const MemoFreeEntry entry{at, size};
                    Append(&entry, 1);
                }
                lastBlock = at;
                at += size;
                continue;
            }
            if (!repair)
                return kRepairNeeded;
            if (int32_t code = RepairAt(file, at, lastBlock, length); code != 0)
                return code;
            restart = true;
            break;
        }
        if (restart)
            continue;
        // A sound chain ends exactly at the end of the file.
        if (at == length)
            return 0;
        if (!repair)
            return kRepairNeeded;
        // A tail too short for a header.
        return FileSetLength(file, at);
    }
}

// Makes one change that lets the next pass of Scan get beyond bad. FindMagic matches four bytes
// only, so what it finds may be mere data; the next pass checks it as a header and repairs again
// if it does not fit.
int32_t CDBMemoFile::RepairAt(FileHandle file, int32_t bad, int32_t lastBlock, int32_t length) {
    int32_t next = -1;
    if (int32_t code = FindMagic(file, bad + 1, length, &next); code != 0)
        return code;
    // With no later block to save, everything from bad on is cut off.
    if (next < 0)
        return FileSetLength(file, bad);
    // The gap becomes a free block. With 16-byte headers, bad at 52 and the next magic at 100 give
    // a free block of 32 data bytes.
    if (next - bad >= kMemoBlockHeaderSize)
        return WriteHeader(file, bad, kMemoFreeKind, 0, next - bad - kMemoBlockHeaderSize);
    // A gap too small for a header is added to the block before it, which keeps its kind and tag.
    // With that block at 16, bad at 52 and the next magic at 60, its length becomes 28. Without a
    // block before it there is nothing to extend.
    if (lastBlock < 0)
        return host::err::InvalidData;
    BlockHeader before;
    if (int32_t code = ReadHeader(file, lastBlock, &before); code != 0)
        return code;
    return WriteHeader(file, lastBlock, before.kind, before.tag, next - lastBlock - kMemoBlockHeaderSize);
}

int32_t CDBMemoFile::RepairIntoCopy() {
    const PathRecord copyPath = CopyPath();
    FileHandle copy = kInvalidFileHandle;
    if (int32_t code = FileCreateAlways(copyPath, FileAccessReadWrite, &copy); code != 0)
        return code;
    int32_t code = FileCopyData(file_, -1, copy, 64);
    // Scanning the copy also fills the free list from it, so the list already describes the file
    // that SwitchTo puts in place.
    if (code == 0)
        code = Scan(copy, true);
    if (code == 0)
        code = SwitchTo(copy, copyPath);
    if (code != 0) {
        FileClose(copy);
        FileDelete(copyPath);
    }
    return code;
}

// The copy takes the file's name; the old file goes with its handle.
int32_t CDBMemoFile::SwitchTo(FileHandle copy, const PathRecord& copyPath) {
    char from[kPathTextMax + 1];
    char to[kPathTextMax + 1];
    if (int32_t code = PathToString(copyPath, from); code != 0)
        return code;
    if (int32_t code = PathToString(LinkTargetPath(path_), to); code != 0)
        return code;
    // An open handle follows its file through the rename, so the copy can go on being used under
    // the new name without being reopened.
    if (std::rename(from, to) != 0)
        return host::LastSystemError();
    FileClose(file_);
    file_ = copy;
    return 0;
}

// The check before an offset from outside is used: it must lie past the head, carry the magic and
// hold a length that stays inside the file. Free blocks pass too, so a caller that must not touch
// them tests the kind itself.
bool CDBMemoFile::ReadsAsBlock(int32_t offset, BlockHeader* header) {
    if (!IsOpen() || offset < kMemoHeadSize)
        return false;
    if (ReadHeader(file_, offset, header) != 0 || !header->magic || header->length < 0)
        return false;
    return header->length <= FileLength() - offset - kMemoBlockHeaderSize;
}

// A result of 0 stands for an empty block as well as for an offset that is no block; kind and tag
// are left alone in the second case.
int32_t CDBMemoFile::BlockInfo(int32_t offset, int32_t* kind, int32_t* tag) {
    BlockHeader header;
    if (!ReadsAsBlock(offset, &header))
        return 0;
    if (kind)
        *kind = header.kind;
    if (tag)
        *tag = header.tag;
    return header.length;
}

// The handle returned is the caller's to free. On a null result kind and tag are unchanged.
MemHandle CDBMemoFile::ReadBlock(int32_t offset, int32_t* kind, int32_t* tag) {
    BlockHeader header;
    if (!ReadsAsBlock(offset, &header))
        return nullptr;
    MemHandle data = MemHandleNew(uint32_t(header.length));
    if (!data)
        return nullptr;
    if (header.length > 0 && ReadAt(file_, offset + kMemoBlockHeaderSize, data->data, header.length) != 0) {
        MemHandleFree(&data);
        return nullptr;
    }
    if (kind)
        *kind = header.kind;
    if (tag)
        *tag = header.tag;
    return data;
}

// The header goes last: until it is written the place reads as it did.
int32_t CDBMemoFile::WriteBlockAt(int32_t offset, MemHandle data, int32_t kind, int32_t tag) {
    const auto length = int32_t(MemHandleSize(data));
    if (int32_t code = WriteAt(file_, offset + kMemoBlockHeaderSize, data->data, length); code != 0)
        return code;
    return WriteHeader(file_, offset, kind, tag, length);
}

MemoFreeEntry CDBMemoFile::FreeEntryAt(int32_t index) {
    MemoFreeEntry entry;
    GetAt(index, &entry);
    return entry;
}

void CDBMemoFile::SetFreeEntry(int32_t index, const MemoFreeEntry& entry) { SetAt(index, &entry); }

// Best fit: a free block of exactly the size, or one that leaves room for a
// free block of its own; else the last free block when it ends the file;
// else the end of the file. A failed write leaves the file as it was.
int32_t CDBMemoFile::WriteNewBlock(MemHandle data, int32_t kind, int32_t tag, int32_t* error) {
    // Lets the code below set and test one variable whether or not the caller wants the error.
    int32_t ignored = 0;
    int32_t& code = error ? *error : ignored;
    code = 0;
    // Offset 0 is the file head and never a block, so it can stand for "nothing written". Empty
    // data gives 0 with no error.
    if (!IsOpen() || !data || MemHandleSize(data) == 0)
        return 0;
    if (!writable_) {
        code = host::err::AccessDenied;
        return 0;
    }
    const int64_t need64 = int64_t(MemHandleSize(data)) + kMemoBlockHeaderSize;
    const int32_t length = FileLength();
    // Offsets are 32-bit, so the sum is taken in 64 bits. The test assumes that the block goes to
    // the end of the file, even if a free block would later prove to fit.
    if (need64 + length > std::numeric_limits<int32_t>::max()) {
        code = host::err::DiskFull;
        return 0;
    }
    const auto need = int32_t(need64);

    int32_t best = -1;
    MemoFreeEntry bestEntry;
    for (int32_t i = 0; i < GetCount(); ++i) {
        const MemoFreeEntry e = FreeEntryAt(i);
        // With 16-byte headers, 100 bytes of data need 116: a free block of 116 is used whole, one
        // of 120 is passed over because the 4 bytes left could not hold a header, and one of 132
        // leaves a free block without data. Among equal sizes the first in the file wins.
        if ((e.size == need || e.size >= need + kMemoBlockHeaderSize) &&
            (best < 0 || e.size < bestEntry.size)) {
            best = i;
            bestEntry = e;
        }
    }
    if (best >= 0) {
        const MemoFreeEntry e = bestEntry;
        // The rest gets its header first. It still lies inside the old free block, so the chain
        // does not change until the new block's header shortens the front part.
        if (e.size > need && (code = WriteHeader(file_, e.offset + need, kMemoFreeKind, 0,
                                                 e.size - need - kMemoBlockHeaderSize)) != 0)
            return 0;
        if ((code = WriteBlockAt(e.offset, data, kind, tag)) != 0) {
            // Makes the front a free block of the full size again, which also swallows the header
            // just written for the rest.
            WriteHeader(file_, e.offset, kMemoFreeKind, 0, e.size - kMemoBlockHeaderSize);
            return 0;
        }
        // The rest takes over the old entry's place, so the list stays in offset order.
        if (e.size > need)
            SetFreeEntry(best, {e.offset + need, e.size - need});
        else
            RemoveAt(best, 1);
        return e.offset;
    }
    const int32_t count = GetCount();
    if (count > 0) {
        const MemoFreeEntry last = FreeEntryAt(count - 1);
        if (last.offset + last.size == length) {
            // The block runs on past the end, or ends short of it when the
            // rest could not hold a free block.
            if ((code = WriteBlockAt(last.offset, data, kind, tag)) != 0 ||
                (code = FileSetLength(file_, last.offset + need)) != 0) {
                // Undoes both a longer and a shorter file before the free header with its old size
                // is put back.
                FileSetLength(file_, length);
                WriteHeader(file_, last.offset, kMemoFreeKind, 0, last.size - kMemoBlockHeaderSize);
                return 0;
            }
            RemoveAt(count - 1, 1);
            return last.offset;
        }
    }
    if ((code = WriteBlockAt(length, data, kind, tag)) != 0) {
        // Cuts off whatever part of the block was written, so the chain ends where it did.
        FileSetLength(file_, length);
        return 0;
    }
    return length;
}

// A block that moves is written whole before the old one is given up, so
// a write that fails leaves the old data where the record finds it.
int32_t CDBMemoFile::RewriteBlock(int32_t offset, MemHandle data, int32_t kind, int32_t tag, int32_t* error,
                                  bool keepOld) {
    int32_t ignored = 0;
    int32_t& code = error ? *error : ignored;
    code = 0;
    if (!IsOpen() || !data)
        return 0;
    BlockHeader header;
    // A free block is refused: writing into it would put data into space the free list may hand
    // out.
    if (!ReadsAsBlock(offset, &header) || header.kind == kMemoFreeKind)
        return 0;
    if (!writable_) {
        code = host::err::AccessDenied;
        return 0;
    }
    // A kind of 0 keeps the old kind; the tag is always taken from the caller.
    const int32_t newKind = kind == 0 ? header.kind : kind;
    // Data of the same length is written over the old in place, so the offset in the record stays
    // good.
    if (uint32_t(header.length) == MemHandleSize(data)) {
        if ((code = WriteAt(file_, offset + kMemoBlockHeaderSize, data->data, header.length)) != 0)
            return 0;
        if ((newKind != header.kind || tag != header.tag) &&
            (code = WriteHeader(file_, offset, newKind, tag, header.length)) != 0)
            return 0;
        return offset;
    }
    // Empty data for a block that is not empty comes back as 0 without an error, and the old block
    // stays.
    const int32_t moved = WriteNewBlock(data, newKind, tag, &code);
    // Should the old block stay marked in use, it is only space lost until
    // the next pack.
    if (moved != 0 && !keepOld)
        FreeBlock(offset);
    return moved;
}

// The block joins the free list at its place and merges with free
// neighbours. A reference to space that is already free (a damaged record)
// changes nothing.
int32_t CDBMemoFile::FreeBlock(int32_t offset) {
    if (!IsOpen() || !writable_ || offset < kMemoHeadSize)
        return 0;
    BlockHeader header;
    if (int32_t code = ReadHeader(file_, offset, &header); code != 0)
        return code;
    if (!header.magic || header.length < 0)
        return host::err::InvalidData;
    if (header.kind == kMemoFreeKind)
        return 0;
    int64_t size = int64_t(header.length) + kMemoBlockHeaderSize;
    // The block is clipped at the end of the file, and below at the next free block, so a wrong
    // length cannot make free entries overlap.
    size = std::min<int64_t>(size, FileLength() - offset);
    int32_t place = 0;
    while (place < GetCount() && FreeEntryAt(place).offset < offset)
        ++place;
    // An offset inside the free block before it is space already given up.
    if (place > 0) {
        const MemoFreeEntry before = FreeEntryAt(place - 1);
        if (int64_t(before.offset) + before.size > offset)
            return 0;
    }
    if (place < GetCount())
        size = std::min<int64_t>(size, FreeEntryAt(place).offset - offset);
    if (size < kMemoBlockHeaderSize)
        return 0;
    const MemoFreeEntry entry{offset, int32_t(size)};
    // Listed only once the file says so: a block still marked in use in the
    // file is never handed out again.
    int32_t code = WriteHeader(file_, offset, kMemoFreeKind, 0, entry.size - kMemoBlockHeaderSize);
    if (code != 0)
        return code;
    // Inserting at place keeps the list sorted, so blocks that touch in the file are neighbours in
    // the list.
    InsertAt(place, &entry, 1);
    for (int32_t i = 0; i + 1 < GetCount();) {
        MemoFreeEntry e = FreeEntryAt(i);
        const MemoFreeEntry next = FreeEntryAt(i + 1);
        if (e.offset + e.size != next.offset) {
            ++i;
            continue;
        }
        // The index stays put after a merge, so the grown entry is compared with its new neighbour
        // and three blocks in a row become one. Entries at 16 of size 40 and at 56 of size 24
        // become one at 16 of size 64; the second header is then just bytes inside it.
        e.size += next.size;
        SetFreeEntry(i, e);
        RemoveAt(i + 1, 1);
        if (int32_t c = WriteHeader(file_, e.offset, kMemoFreeKind, 0, e.size - kMemoBlockHeaderSize); c != 0)
            code = c;
    }
    return code;
}

// Entry sizes include the block headers, so this is the space a pack would win back from the free
// blocks.
int32_t CDBMemoFile::FreeSpace() {
    int32_t total = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        total += FreeEntryAt(i).size;
    return total;
}

int32_t CDBMemoFile::Pack() {
    if (int32_t code = PackIntoCopy(); code != 0)
        return code;
    return CommitPack();
}

// Leaves the file itself untouched until CommitPack. Blocks written or freed between the two calls
// would not reach the copy and would be lost with the old file.
int32_t CDBMemoFile::PackIntoCopy() {
    DiscardPack();
    if (!IsOpen())
        return host::err::InvalidHandle;
    if (!writable_)
        return host::err::AccessDenied;
    const PathRecord copyPath = CopyPath();
    FileHandle copy = kInvalidFileHandle;
    if (int32_t code = FileCreateAlways(copyPath, FileAccessReadWrite, &copy); code != 0)
        return code;
    int32_t code = CopyRange(file_, 0, copy, 0, kMemoHeadSize);
    const int32_t length = FileLength();
    int32_t at = kMemoHeadSize;
    int32_t to = kMemoHeadSize;
    while (code == 0 && length - at >= kMemoBlockHeaderSize) {
        BlockHeader header;
        code = ReadHeader(file_, at, &header);
        if (code != 0)
            break;
        // A chain broken at this point is not repaired; the pack is given up instead.
        if (!header.magic || header.length < 0 || header.length > length - at - kMemoBlockHeaderSize) {
            code = host::err::InvalidData;
            break;
        }
        const int32_t size = header.length + kMemoBlockHeaderSize;
        if (header.kind != kMemoFreeKind) {
            code = CopyRange(file_, at, copy, to, size);
            // Appended in rising order of the old offset, as the search in RelocatedOffset needs.
            // With used blocks at 16 (size 40) and 80 and a free one at 56 (size 24), the entries
            // are 16 to 16 and 80 to 56.
            const MemoRelocation moved{at, to, 0};
            relocations_.Append(&moved, 1);
            to += size;
        }
        at += size;
    }
    // The copy is on the disk before it can take the file's place.
    if (code == 0 && ::fsync(copy) != 0)
        code = host::LastSystemError();
    // Set before the error is tested, because DiscardPack closes and deletes only a copy it finds
    // here.
    packCopy_ = copy;
    if (code != 0)
        DiscardPack();
    return code;
}

int32_t CDBMemoFile::CommitPack() {
    if (packCopy_ == kInvalidFileHandle)
        return host::err::InvalidHandle;
    const int32_t code = SwitchTo(packCopy_, CopyPath());
    if (code != 0) {
        DiscardPack();
        return code;
    }
    // The handle now belongs to file_; left here, it would be closed by the next DiscardPack. The
    // copy took over no free blocks, so the free list starts empty, while relocations_ stays for
    // the lookups that follow.
    packCopy_ = kInvalidFileHandle;
    RemoveAll();
    return 0;
}

void CDBMemoFile::DiscardPack() {
    if (packCopy_ == kInvalidFileHandle)
        return;
    FileClose(packCopy_);
    FileDelete(CopyPath());
    packCopy_ = kInvalidFileHandle;
    relocations_.RemoveAll();
}

// Looks up an old offset by binary search and marks its block as claimed. A block answers only
// once: a second reference to it gets 0, as does an offset that was no used block, so two records
// cannot end up sharing one block.
int32_t CDBMemoFile::RelocatedOffset(int32_t oldOffset) {
    int32_t low = 0;
    int32_t high = relocations_.GetCount() - 1;
    while (low <= high) {
        const int32_t mid = low + (high - low) / 2;
        MemoRelocation r;
        relocations_.GetAt(mid, &r);
        if (r.oldOffset < oldOffset) {
            low = mid + 1;
        } else if (r.oldOffset > oldOffset) {
            high = mid - 1;
        } else {
            if (r.claims++ > 0)
                return 0;
            // r is a local copy, so the claim has to be stored back for later lookups and for
            // FreeUnclaimed.
            relocations_.SetAt(mid, &r);
            return r.newOffset;
        }
    }
    return 0;
}

// Frees the blocks no record asked for. It belongs after CommitPack, since the new offsets are
// true only of the packed file, and after the last lookup, since it empties the list.
int32_t CDBMemoFile::FreeUnclaimed() {
    int32_t freed = 0;
    for (int32_t i = 0; i < relocations_.GetCount(); ++i) {
        MemoRelocation r;
        relocations_.GetAt(i, &r);
        if (r.claims == 0 && FreeBlock(r.newOffset) == 0)
            ++freed;
    }
    relocations_.RemoveAll();
    return freed;
}
