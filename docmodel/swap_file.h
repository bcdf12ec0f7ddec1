#pragma once
// The temporary backing store of a label document: frames, stories,
// paragraphs and cached pictures that need not stay in memory are written
// here and read back on demand. The file has no structure of its own; its
// users keep the position and length of what they wrote. Space is managed
// by a free list sorted by position, allocated best fit; the file only
// grows at its end. The file is unlinked as soon as it is open, so it
// vanishes with its handle, and no other process can reach it.
#include "docmodel/record_array.h"
#include "platform/file_functions.h"
#include "platform/path_record.h"

#include <cstdint>

// One block of the free list: 8 bytes, int32 position and int32 length.
struct SwapFreeBlock {
    int32_t position = 0;
    int32_t length = 0;
    friend bool operator==(const SwapFreeBlock&, const SwapFreeBlock&) = default;
};
constexpr int32_t kSwapFreeBlockSize = 8;

class CSwapFile : public CRecordArray {
public:
    CSwapFile();
    ~CSwapFile() override;

    // 0, or the system error code after message 457.
    int32_t Create(const PathRecord& folder);
    bool IsOpen() const { return closed_ == 0; }
    int32_t GetSize() const;
    // Whether n bytes from position lie within the file: a block named by
    // a document may be damaged.
    bool Holds(int32_t position, int32_t n) const;
    bool HasDiskSpace(double n) const;
    // False on success; true when closed, at -1 or when the seek failed.
    bool Seek(int32_t position);
    int32_t GetPosition() const;
    // Mode 1 cuts the file to 0, 2 empties the free list, 3 both.
    int32_t ResetAfterError(int32_t mode);
    // Exactly n bytes at an absolute position: 0, 1 when closed or at -1,
    // else the file layer's code (38 short read, 39 short write).
    int32_t ReadAt(int32_t position, int32_t n, void* buffer);
    int32_t WriteAt(int32_t position, int32_t n, const void* buffer);

    int32_t FindFreeBlock(int32_t n) const;
    void MergeFreeBlocks();
    void FreeBlock(int32_t position, int32_t length);
    int32_t AllocBlock(int32_t n);
    // The position of a fresh copy of the whole handle, or -1; length out.
    int32_t WriteHandle(MemHandle handle, int32_t* length);

    SwapFreeBlock GetFreeBlock(int32_t index) const;
    FileHandle File() const { return file_; }
    const PathRecord& Path() const { return path_; }

protected:
    // Free bytes of the file's volume; tests replace it.
    virtual double VolumeFreeBytes() const;

private:
    void SetFreeBlock(int32_t index, const SwapFreeBlock& block);
    int32_t TryCreateIn(const char* folder);

    uint8_t closed_ = 255;
    uint8_t spare1_ = 0;
    uint8_t spare2_ = 0;
    PathRecord path_;
    FileHandle file_ = kInvalidFileHandle;
    uint8_t diskFullArmed_ = 1;
};
