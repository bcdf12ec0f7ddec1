#pragma once
// The memo file (".mbl") of a database: the notes and pictures of records in
// blocks of a 16-byte header ("MeMo", kind, tag, length) and their data,
// after a 16-byte file head; every number big-endian. Free blocks are kept
// in a list sorted by offset (this array) and reused best-fit.
#include "platform/file_functions.h"
#include "platform/handle_array.h"
#include "platform/mem_handle.h"
#include "platform/path_record.h"

#include <cstdint>

constexpr int32_t kMemoHeadSize = 16;
constexpr int32_t kMemoBlockHeaderSize = 16;
// Block kinds.
constexpr int32_t kMemoPicture = 1;
constexpr int32_t kMemoNotes = 2;
constexpr int32_t kMemoFreeKind = -1;

// Open and Create: the file does not start with the magic.
constexpr int32_t kMemoNotMemoFile = 2;

struct MemoFreeEntry {
    int32_t offset = 0;
    int32_t size = 0;  // header included
};

struct MemoRelocation {
    int32_t oldOffset = 0;
    int32_t newOffset = 0;
    int32_t claims = 0;
};

class CDBMemoFile : public CHandleArray {
public:
    CDBMemoFile();
    ~CDBMemoFile() override;

    // Both return 0, kMemoNotMemoFile or the file error; on failure the
    // file is closed. A file whose chain of blocks is broken is repaired in
    // a copy that replaces it only once the repair is complete. Made tells
    // whether the file was made (or emptied), whatever came after.
    int32_t Create(const PathRecord& path, bool* made = nullptr);
    // Read-write, or else read-only: nothing is then ever written.
    int32_t Open(const PathRecord& path);
    // Reads a file another owner holds open (and locked) through a second
    // handle of its own, never writing.
    int32_t OpenShared(FileHandle file);
    void Close();
    bool IsOpen() const { return file_ != kInvalidFileHandle; }
    bool IsWritable() const { return writable_; }
    FileHandle Handle() const { return file_; }

    // The block's data length; 0 for offset 0 or no block there.
    int32_t BlockInfo(int32_t offset, int32_t* kind, int32_t* tag);
    // The block's data in a new handle; null for offset 0 or no block there.
    MemHandle ReadBlock(int32_t offset, int32_t* kind, int32_t* tag);
    // The new block's offset; 0 when nothing was written, with the reason
    // in *error (0 for no data or no open file). A failed write leaves the
    // file's blocks as they were.
    int32_t WriteNewBlock(MemHandle data, int32_t kind, int32_t tag, int32_t* error = nullptr);
    // In place when the length is unchanged (kind 0 keeps the kind), else
    // into a new block before the old one is freed, or kept for the caller
    // to free when keepOld is set. The resulting offset; 0 on failure, with
    // the error in *error (0 when there is no block there to rewrite), and
    // the old block still holds its data.
    int32_t RewriteBlock(int32_t offset, MemHandle data, int32_t kind, int32_t tag, int32_t* error = nullptr,
                         bool keepOld = false);
    // 0 or the read or write error; a block whose free header could not be
    // written stays in use.
    int32_t FreeBlock(int32_t offset);
    int32_t FreeSpace();
    MemoFreeEntry FreeEntryAt(int32_t index);

    // Compacts the used blocks from offset 16 into a new file that replaces
    // this one when the whole pass succeeded; 0 or the error (the file is
    // then unchanged).
    int32_t Pack();
    // The same in two steps, so that another file can be replaced together
    // with this one: the compacted copy is made and the relocations
    // recorded, this file untouched; then the copy takes its place (0, or
    // the error with the copy dropped), or it is dropped.
    int32_t PackIntoCopy();
    int32_t CommitPack();
    void DiscardPack();
    // The new offset of a packed block, once; 0 afterwards and for offsets
    // that were not packed.
    int32_t RelocatedOffset(int32_t oldOffset);
    // Frees the packed blocks no record claimed; returns how many.
    int32_t FreeUnclaimed();

private:
    struct BlockHeader {
        bool magic = false;
        int32_t kind = 0;
        int32_t tag = 0;
        int32_t length = 0;
    };
    static int32_t ReadHeader(FileHandle file, int32_t offset, BlockHeader* header);
    static int32_t WriteHeader(FileHandle file, int32_t offset, int32_t kind, int32_t tag, int32_t length);
    int32_t OpenFile(FileHandle file, bool writable);
    int32_t Scan(FileHandle file, bool repair);
    int32_t RepairAt(FileHandle file, int32_t bad, int32_t lastBlock, int32_t length);
    int32_t RepairIntoCopy();
    int32_t SwitchTo(FileHandle copy, const PathRecord& copyPath);
    PathRecord CopyPath() const;
    int32_t FileLength();
    bool ReadsAsBlock(int32_t offset, BlockHeader* header);
    int32_t WriteBlockAt(int32_t offset, MemHandle data, int32_t kind, int32_t tag);
    void SetFreeEntry(int32_t index, const MemoFreeEntry& entry);

    FileHandle file_ = kInvalidFileHandle;
    bool writable_ = false;
    PathRecord path_;
    CHandleArray relocations_;
    FileHandle packCopy_ = kInvalidFileHandle;
};
