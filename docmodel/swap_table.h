#pragma once
// A swap table: a record array whose records each begin with a SwapEntry.
// The headers stay in memory; the data they name moves between memory and
// the swap file on demand. All work goes through one working copy of an
// entry, the cursor: a lookup copies an entry into it and remembers its
// index, loading and unloading act on it, and it is written back when done.
//
// The moving of data is the work of an element input/output object, which
// each derived table replaces where its data differ.
//
// Results: 0 success, 103 not loaded and not stored, 104 the data cannot
// be read back (or no memory), 105 writing into the document failed, 106
// reading from the document failed, 111 the swap file is closed, 112 no
// swap file. Operations over several entries return the sum.
#include "docmodel/record_array.h"
#include "docmodel/swap_entry.h"
#include "docmodel/swap_file.h"
#include "platform/file_functions.h"

#include <cstdint>
#include <memory>
#include <vector>

constexpr int32_t kSwapNotLoadedOrStored = 103;
constexpr int32_t kSwapCannotRead = 104;
constexpr int32_t kSwapDocumentWrite = 105;
constexpr int32_t kSwapDocumentRead = 106;
constexpr int32_t kSwapFileClosed = 111;
constexpr int32_t kSwapNoFile = 112;

// The most entries a table can name: ids are 16 bits and 0 names none.
constexpr int32_t kMaxSwapEntries = 65535;

class CSwapTable;

class CSwapElementIO {
public:
    CSwapElementIO(CSwapTable& table, CSwapFile* swap);
    virtual ~CSwapElementIO();
    CSwapElementIO(const CSwapElementIO&) = delete;
    CSwapElementIO& operator=(const CSwapElementIO&) = delete;

    // Bytes the entry's data has now (0 without data).
    virtual int32_t GetDataSize();
    virtual int32_t GetStoredSize();
    // Makes the data a new handle of size bytes; true when memory fails.
    virtual bool PrepareData(int32_t size);
    // Stores the data in the swap file (reusing, growing or shrinking its block).
    virtual int32_t Unload();
    virtual int32_t WriteData(CSwapFile& swap, int32_t position);
    virtual int32_t Load(uint8_t mode);
    virtual int32_t ReadData(CSwapFile& swap, int32_t position);
    // The table as one block of a document: count records back to back.
    // The reader checks the block and every entry against the file and the
    // swap file and refuses a damaged one (13) with the table unchanged.
    virtual int32_t ReadTable(FileHandle file, int32_t position);
    virtual int32_t WriteTable(FileHandle file, int32_t position);
    // Whether a record goes into a document; every one unless a table says otherwise.
    virtual bool WritesRecord(const uint8_t*) const { return true; }
    virtual int32_t ReadFromDocument(FileHandle file);
    virtual int32_t WriteToDocument(FileHandle file);
    // Gives the entry's swap block back.
    virtual void Discard();

    SwapEntry* entry = nullptr;
    CSwapFile* swap = nullptr;

protected:
    CSwapTable& table_;
};

class CSwapTable : public CRecordArray {
public:
    CSwapTable(int32_t recordSize, CSwapFile* swap);
    ~CSwapTable() override;

    virtual void SetOwnerEntry(const SwapEntry& entry);
    // A fresh entry: a new id, size and position 0, loaded, modified and
    // held (0x0B), no data.
    virtual void InitEntry(SwapEntry* entry);
    virtual uint16_t MaxId() const;
    virtual uint16_t FirstFreeId();
    virtual uint16_t NewId();
    // Index of the entry, -1; a hit loads the cursor.
    virtual int32_t FindByHandle(const void* data);
    virtual int32_t FindById(uint16_t id);
    virtual void FreeData(SwapEntry* entry);
    virtual void FreeDataIfStored(SwapEntry* entry);
    // Nothing for -1.
    virtual void PutEntry(int32_t index, const SwapEntry& entry);
    // Index -1 reads the first entry.
    virtual void GetEntry(int32_t index, SwapEntry* entry);
    // 1 on failure.
    virtual int32_t LoadCursor(uint8_t mode);
    virtual int32_t LoadEntry(uint16_t id, uint8_t mode);
    virtual int32_t LoadAt(int32_t index, uint8_t mode);
    virtual int32_t UnloadCursor();
    virtual int32_t UnloadEntry(uint16_t id);
    // Every loaded entry without a flag of the mask (0 keeps none).
    virtual int32_t UnloadAll(uint8_t keepMask);
    // Clears the held flag of every entry; the count.
    virtual int32_t ClearHeld();
    virtual void DiscardCursor();
    // 0, or 1 when not found.
    virtual int32_t DeleteEntry(uint16_t id);
    virtual void DeleteAll();
    virtual void DeleteRange(int32_t first, int32_t n);
    // Appends an empty entry (an empty handle); its id, 0 on failure.
    virtual uint16_t NewEntry(bool held);
    // The entry takes the handle (an empty one when none); its id, 0 on failure.
    virtual uint16_t InsertEntryAt(int32_t index, MemHandle handle, bool held);
    // Gives the cursor's data a swap block of its own.
    virtual int32_t RewriteCursor();
    // One entry in a document: its 20-byte head, then its data. Read
    // entries get new ids.
    virtual int32_t ReadEntry(FileHandle file, uint16_t* id);
    virtual int32_t WriteEntry(FileHandle file, uint16_t id);
    // Copies entries first..last of the source to the destination index; 1
    // when a copy lacked memory.
    virtual int32_t CopyEntries(CSwapTable& source, int32_t first, int32_t last, int32_t destination);

    void InitFromHandle(MemHandle handle, int32_t recordSize);
    void ResetTable();
    bool HasModifiedEntry() const;

    // The table's own block in a document. The reader describes the block
    // by its position (-1: the current one) and byte length.
    int32_t ReadTableBlock(FileHandle file, int32_t position, int32_t length);
    int32_t WriteTableBlock(FileHandle file, int32_t position);
    const SwapEntry& TableEntry() const { return tableEntry_; }
    const SwapEntry& OwnerEntry() const { return ownerEntry_; }

    const SwapEntry& Cursor() const { return cursor_; }
    int32_t Current() const { return current_; }
    CSwapFile* SwapFile() const { return swap_; }
    CSwapElementIO& ElementIO() { return *io_; }
    // The id of the entry at an index, 0 outside the table.
    uint16_t IdAt(int32_t index) const;
    uint8_t FlagsAt(int32_t index) const;
    // The memory handle of a loaded entry's data, null when none.
    MemHandle HandleOf(const SwapEntry& entry) const;

    // The registry behind the entries' data keys.
    uint32_t AttachData(void* data);
    void* DataOf(uint32_t key) const;
    void* DetachData(uint32_t key);

protected:
    void SetElementIO(std::unique_ptr<CSwapElementIO> io) { io_ = std::move(io); }
    // Runs an element operation on the cursor.
    template <typename F>
    auto WithCursor(F&& f) {
        io_->entry = &cursor_;
        auto result = f(*io_);
        io_->entry = nullptr;
        return result;
    }
    // Checks a table just read from a document; the base checks ids and
    // where the entries' data lie.
    virtual bool EntriesAreSound() const;
    // Each entry of a table just read names data in the swap file only.
    virtual void MarkAllStoredOnly();
    bool IdInUse(uint16_t id) const;

    friend class CSwapElementIO;

    std::unique_ptr<CSwapElementIO> io_;
    CSwapFile* swap_ = nullptr;
    uint16_t lastId_ = 0;
    uint8_t idsWrapped_ = 0;
    bool pastWrap_ = false;
    int32_t current_ = -1;
    SwapEntry cursor_;
    SwapEntry tableEntry_;
    SwapEntry ownerEntry_;

private:
    std::vector<void*> registry_;
    std::vector<uint32_t> freeKeys_;
};
