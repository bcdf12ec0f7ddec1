#include "docmodel/swap_table.h"

#include <cstring>

#include "host/error_codes.h"
#include "platform/little_endian.h"

#include <algorithm>
#include <vector>

// ---- element input/output ----

CSwapElementIO::CSwapElementIO(CSwapTable& table, CSwapFile* swapFile) : swap(swapFile), table_(table) {}

CSwapElementIO::~CSwapElementIO() = default;

int32_t CSwapElementIO::GetDataSize() {
    MemHandle handle = table_.HandleOf(*entry);
    return handle ? int32_t(MemHandleSize(handle)) : 0;
}

int32_t CSwapElementIO::GetStoredSize() { return entry->size; }

bool CSwapElementIO::PrepareData(int32_t size) {
    if (size < 0)
        return true;
    MemHandle handle = MemHandleNew(uint32_t(size));
    if (!handle)
        return true;
    if (entry->data)
        table_.FreeData(entry);
    entry->data = table_.AttachData(handle);
    return false;
}

int32_t CSwapElementIO::Unload() {
    if (!swap)
        return kSwapNoFile;
    if (!swap->IsOpen())
        return kSwapFileClosed;
    if (!entry->Has(kEntryLoaded) || (entry->Has(kEntryStored) && !entry->Has(kEntryModified)))
        return 0;
    const int32_t newSize = GetDataSize();
    const int32_t oldSize = GetStoredSize();
    if (!entry->Has(kEntryStored)) {
        entry->flags |= kEntryModified | kEntryStored;
        entry->position = swap->AllocBlock(newSize);
    } else if (newSize > oldSize) {
        swap->FreeBlock(entry->position, oldSize);
        entry->position = swap->AllocBlock(newSize);
    } else if (newSize < oldSize) {
        swap->FreeBlock(entry->position + newSize, oldSize - newSize);
    }
    entry->size = newSize;
    const int32_t result = WriteData(*swap, entry->position);
    if (result == 0)
        entry->flags &= uint8_t(~kEntryModified);
    else
        entry->flags &= uint8_t(~kEntryStored);
    return result;
}

int32_t CSwapElementIO::WriteData(CSwapFile& file, int32_t position) {
    MemHandle handle = table_.HandleOf(*entry);
    if (!handle)
        return file.WriteAt(position, 0, nullptr);
    return file.WriteAt(position, int32_t(MemHandleSize(handle)), handle->data);
}

int32_t CSwapElementIO::Load(uint8_t mode) {
    if (!swap)
        return kSwapNoFile;
    if (!swap->IsOpen())
        return kSwapFileClosed;
    if (!entry->Has(kEntryLoaded)) {
        if (!entry->Has(kEntryStored))
            return kSwapNotLoadedOrStored;
        if (int32_t result = ReadData(*swap, entry->position); result != 0)
            return result;
        entry->flags &= uint8_t(~kEntryModified);
        entry->flags |= kEntryLoaded;
    }
    entry->flags |= mode;
    return 0;
}

int32_t CSwapElementIO::ReadData(CSwapFile& file, int32_t position) {
    if (PrepareData(entry->size))
        return kSwapCannotRead;
    MemHandle handle = table_.HandleOf(*entry);
    if (file.ReadAt(position, entry->size, handle->data) != 0) {
        table_.FreeData(entry);
        return kSwapCannotRead;
    }
    return 0;
}

int32_t CSwapElementIO::ReadTable(FileHandle file, int32_t position) {
    const int32_t recordSize = table_.ElementSize();
    const int32_t length = entry->size;
    int32_t fileLength = 0;
    if (position != -1 && FileSeek(file, SeekFromStart, position) != 0)
        return kSwapDocumentRead;
    int32_t at = 0;
    if (FileTell(file, &at) != 0 || FileGetLength(file, &fileLength) != 0)
        return kSwapDocumentRead;
    if (recordSize <= 0 || length < 0 || length % recordSize != 0 || length / recordSize > kMaxSwapEntries ||
        int64_t(at) + length > fileLength)
        return host::err::InvalidData;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (int32_t result = FileRead(file, bytes.data(), length); result != 0)
        return result;

    // Keep the old records until the new ones have been checked.
    MemHandle old = MemHandleNew(MemHandleSize(table_.handle_));
    if (!old)
        return kSwapDocumentRead;
    MemMove(table_.handle_->data, old->data, int32_t(MemHandleSize(old)));
    if (MemHandleResize(table_.handle_, length) != 0) {
        MemHandleFree(&old);
        return kSwapDocumentRead;
    }
    MemMove(bytes.data(), table_.handle_->data, length);
    table_.Recount();
    if (!table_.EntriesAreSound()) {
        MemHandleResize(table_.handle_, MemHandleSize(old));
        MemMove(old->data, table_.handle_->data, int32_t(MemHandleSize(old)));
        MemHandleFree(&old);
        table_.Recount();
        return host::err::InvalidData;
    }
    MemHandleFree(&old);
    table_.MarkAllStoredOnly();
    table_.lastId_ = table_.MaxId();
    table_.current_ = -1;
    return 0;
}

int32_t CSwapElementIO::WriteTable(FileHandle file, int32_t position) {
    if (position != -1)
        if (int32_t result = FileSeek(file, SeekFromStart, position); result != 0)
            return result;
    // A copy whose data keys read 0: they mean nothing outside this process.
    const int32_t recordSize = table_.ElementSize();
    const auto size = int32_t(table_.handle_ ? MemHandleSize(table_.handle_) : 0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0)
        MemMove(table_.handle_->data, bytes.data(), size);
    int32_t kept = 0;
    for (int32_t offset = 0; recordSize > 0 && offset + recordSize <= size; offset += recordSize) {
        if (!WritesRecord(bytes.data() + offset))
            continue;
        if (kept != offset)
            std::memmove(bytes.data() + kept, bytes.data() + offset, size_t(recordSize));
        PutLE32(bytes.data() + kept, 0);
        kept += recordSize;
    }
    SwapEntry block;
    block.size = kept;
    int32_t result = FileTell(file, &block.position);
    result += FileWrite(file, bytes.data(), kept);
    table_.tableEntry_ = block;
    return result;
}

int32_t CSwapElementIO::ReadFromDocument(FileHandle file) {
    if (PrepareData(entry->size))
        return kSwapDocumentRead;
    MemHandle handle = table_.HandleOf(*entry);
    if (FileRead(file, handle->data, entry->size) != 0)
        return kSwapDocumentRead;
    return 0;
}

int32_t CSwapElementIO::WriteToDocument(FileHandle file) {
    if (FileTell(file, &entry->position) != 0)
        return kSwapDocumentWrite;
    MemHandle handle = table_.HandleOf(*entry);
    if (!handle) {
        entry->size = 0;
        return 0;
    }
    if (FileWrite(file, handle->data, int32_t(MemHandleSize(handle))) != 0)
        return kSwapDocumentWrite;
    return 0;
}

void CSwapElementIO::Discard() {
    if (entry->Has(kEntryStored) && swap) {
        swap->FreeBlock(entry->position, entry->size);
        entry->flags &= uint8_t(~kEntryStored);
    }
}

// ---- table ----

CSwapTable::CSwapTable(int32_t recordSize, CSwapFile* swap)
    : CRecordArray(recordSize), io_(std::make_unique<CSwapElementIO>(*this, swap)), swap_(swap) {}

CSwapTable::~CSwapTable() {
    for (int32_t i = 0; i < Count(); ++i) {
        SwapEntry entry = ReadSwapEntry(RecordAt(i));
        if (entry.data)
            CSwapTable::FreeData(&entry);
    }
}

uint32_t CSwapTable::AttachData(void* data) {
    if (!freeKeys_.empty()) {
        const uint32_t key = freeKeys_.back();
        freeKeys_.pop_back();
        registry_[key - 1] = data;
        return key;
    }
    registry_.push_back(data);
    return uint32_t(registry_.size());
}

void* CSwapTable::DataOf(uint32_t key) const {
    if (key == 0 || key > registry_.size())
        return nullptr;
    return registry_[key - 1];
}

void* CSwapTable::DetachData(uint32_t key) {
    void* data = DataOf(key);
    if (data) {
        registry_[key - 1] = nullptr;
        freeKeys_.push_back(key);
    }
    return data;
}

MemHandle CSwapTable::HandleOf(const SwapEntry& entry) const {
    return static_cast<MemHandle>(DataOf(entry.data));
}

uint16_t CSwapTable::IdAt(int32_t index) const {
    const uint8_t* at = RecordAt(index);
    return at ? GetLE16(at + 4) : 0;
}

uint8_t CSwapTable::FlagsAt(int32_t index) const {
    const uint8_t* at = RecordAt(index);
    return at ? at[16] : 0;
}

void CSwapTable::SetOwnerEntry(const SwapEntry& entry) { ownerEntry_ = entry; }

void CSwapTable::InitEntry(SwapEntry* entry) {
    *entry = SwapEntry{};
    entry->id = NewId();
    entry->flags = kEntryLoaded | kEntryModified | kEntryHeld;
}

uint16_t CSwapTable::MaxId() const {
    uint16_t largest = 0;
    for (int32_t i = 0; i < Count(); ++i)
        largest = std::max(largest, IdAt(i));
    return largest;
}

bool CSwapTable::IdInUse(uint16_t id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (IdAt(i) == id)
            return true;
    return false;
}

uint16_t CSwapTable::FirstFreeId() {
    idsWrapped_ = 0;
    std::vector<bool> used(size_t(kMaxSwapEntries) + 1, false);
    for (int32_t i = 0; i < Count(); ++i)
        used[IdAt(i)] = true;
    for (uint32_t id = 1; id <= uint32_t(kMaxSwapEntries); ++id)
        if (!used[id])
            return uint16_t(id);
    return 0;
}

uint16_t CSwapTable::NewId() {
    if (lastId_ == 0)
        lastId_ = MaxId();
    ++lastId_;
    if (lastId_ == 0) {
        idsWrapped_ = 1;
        pastWrap_ = true;
    }
    // Once the counter has wrapped, ids below it may be taken.
    if (idsWrapped_ || (pastWrap_ && IdInUse(lastId_)))
        lastId_ = FirstFreeId();
    return lastId_;
}

int32_t CSwapTable::FindByHandle(const void* data) {
    if (data) {
        for (int32_t i = 0; i < Count(); ++i) {
            const uint8_t* at = RecordAt(i);
            const uint32_t key = GetLE32(at);
            if (key && DataOf(key) == data) {
                GetEntry(i, &cursor_);
                current_ = i;
                return i;
            }
        }
    }
    current_ = -1;
    return -1;
}

int32_t CSwapTable::FindById(uint16_t id) {
    if (id != 0) {
        // Mostly the entry just made or worked on: an import of many
        // paragraphs unloads each as it is made.
        if (current_ >= 0 && IdAt(current_) == id) {
            GetEntry(current_, &cursor_);
            return current_;
        }
        for (int32_t i = 0; i < Count(); ++i) {
            if (IdAt(i) == id) {
                GetEntry(i, &cursor_);
                current_ = i;
                return i;
            }
        }
    }
    current_ = -1;
    return -1;
}

void CSwapTable::FreeData(SwapEntry* entry) {
    MemHandle handle = static_cast<MemHandle>(DetachData(entry->data));
    MemHandleFree(&handle);
    entry->data = 0;
    entry->flags &= uint8_t(~kEntryLoaded);
}

void CSwapTable::FreeDataIfStored(SwapEntry* entry) {
    if (entry->Has(kEntryStored))
        FreeData(entry);
}

void CSwapTable::PutEntry(int32_t index, const SwapEntry& entry) {
    if (uint8_t* at = RecordAt(index))
        WriteSwapEntry(entry, at);
}

void CSwapTable::GetEntry(int32_t index, SwapEntry* entry) {
    if (index == -1)
        index = BaseIndex();
    if (const uint8_t* at = RecordAt(index))
        *entry = ReadSwapEntry(at);
}

int32_t CSwapTable::LoadCursor(uint8_t mode) {
    return WithCursor([mode](CSwapElementIO& io) { return io.Load(mode); }) != 0 ? 1 : 0;
}

int32_t CSwapTable::LoadEntry(uint16_t id, uint8_t mode) {
    if (FindById(id) < 0)
        return 1;
    const int32_t result = LoadCursor(mode);
    PutEntry(current_, cursor_);
    return result;
}

int32_t CSwapTable::LoadAt(int32_t index, uint8_t mode) {
    if (!IsValidIndex(index))
        return 1;
    GetEntry(index, &cursor_);
    current_ = index;
    const int32_t result = LoadCursor(mode);
    PutEntry(current_, cursor_);
    return result;
}

int32_t CSwapTable::UnloadCursor() {
    const int32_t result = WithCursor([](CSwapElementIO& io) { return io.Unload(); });
    if (result == 0 && cursor_.Has(kEntryLoaded))
        FreeData(&cursor_);
    return result;
}

int32_t CSwapTable::UnloadEntry(uint16_t id) {
    if (FindById(id) < 0)
        return 1;
    const int32_t result = UnloadCursor();
    PutEntry(current_, cursor_);
    return result;
}

int32_t CSwapTable::UnloadAll(uint8_t keepMask) {
    int32_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        if (!cursor_.Has(kEntryLoaded) || (keepMask != 0 && (cursor_.flags & keepMask) != 0))
            continue;
        sum += UnloadCursor();
        PutEntry(i, cursor_);
    }
    current_ = -1;
    return sum;
}

int32_t CSwapTable::ClearHeld() {
    for (int32_t i = 0; i < Count(); ++i)
        if (uint8_t* at = RecordAt(i))
            at[16] &= uint8_t(~kEntryHeld);
    if (current_ >= 0)
        cursor_.flags &= uint8_t(~kEntryHeld);
    return Count();
}

void CSwapTable::DiscardCursor() {
    WithCursor([](CSwapElementIO& io) {
        io.Discard();
        return 0;
    });
    if (cursor_.data)
        FreeData(&cursor_);
}

int32_t CSwapTable::DeleteEntry(uint16_t id) {
    if (FindById(id) < 0)
        return 1;
    DiscardCursor();
    RemoveOne(current_);
    current_ = -1;
    return 0;
}

void CSwapTable::DeleteAll() {
    for (int32_t i = 0; i < Count(); ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        DiscardCursor();
        PutEntry(i, cursor_);
    }
    Remove(BaseIndex(), Count());
    current_ = -1;
}

void CSwapTable::DeleteRange(int32_t first, int32_t n) {
    if (n <= 0 || !IsValidIndex(first))
        return;
    n = std::min(n, Count() - (first - BaseIndex()));
    const SwapEntry savedCursor = cursor_;
    int32_t savedCurrent = current_;
    for (int32_t i = first; i < first + n; ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        DiscardCursor();
        PutEntry(i, cursor_);
    }
    Remove(first, n);
    cursor_ = savedCursor;
    // The remembered index follows its entry, or names none when it went.
    if (savedCurrent >= first + n)
        savedCurrent -= n;
    else if (savedCurrent >= first)
        savedCurrent = -1;
    current_ = savedCurrent;
}

uint16_t CSwapTable::NewEntry(bool held) { return InsertEntryAt(BaseIndex() + Count(), nullptr, held); }

uint16_t CSwapTable::InsertEntryAt(int32_t index, MemHandle handle, bool held) {
    if (Count() >= kMaxSwapEntries)
        return 0;
    SwapEntry entry;
    InitEntry(&entry);
    if (entry.id == 0)
        return 0;
    if (!held)
        entry.flags &= uint8_t(~kEntryHeld);
    const bool ownHandle = handle == nullptr;
    if (ownHandle && !(handle = MemHandleNew(0)))
        return 0;
    entry.data = AttachData(handle);
    uint8_t bytes[kSwapEntrySize];
    WriteSwapEntry(entry, bytes);
    std::vector<uint8_t> record(size_t(ElementSize()), 0);
    std::copy(bytes, bytes + kSwapEntrySize, record.begin());
    if (Insert(index, record.data()) != 0) {
        DetachData(entry.data);
        if (ownHandle)
            MemHandleFree(&handle);
        return 0;
    }
    int32_t at = index - BaseIndex();
    at = std::clamp(at, 0, Count() - 1) + BaseIndex();
    GetEntry(at, &cursor_);
    current_ = at;
    return entry.id;
}

int32_t CSwapTable::RewriteCursor() {
    if (LoadCursor(0) != 0)
        return 1;
    cursor_.flags &= uint8_t(~kEntryStored);
    const int32_t result = UnloadCursor();
    PutEntry(current_, cursor_);
    return result;
}

int32_t CSwapTable::ReadEntry(FileHandle file, uint16_t* id) {
    *id = 0;
    const SwapEntry savedCursor = cursor_;
    const int32_t savedCurrent = current_;
    SwapEntry fresh;
    InitEntry(&fresh);
    uint8_t head[kSwapEntrySize];
    int32_t result = FileRead(file, head, kSwapEntrySize);
    if (result != 0)
        return result;
    const SwapEntry stored = ReadSwapEntry(head);
    int32_t fileLength = 0, at = 0;
    FileGetLength(file, &fileLength);
    FileTell(file, &at);
    if (stored.size < 0 || int64_t(at) + stored.size > fileLength)
        return host::err::InvalidData;
    fresh.size = stored.size;
    fresh.flags = uint8_t((fresh.flags & 0x1F) | (stored.flags & kEntryOwnFlags));
    cursor_ = fresh;
    cursor_.data = 0;
    result = WithCursor([file](CSwapElementIO& io) { return io.ReadFromDocument(file); });
    if (result != 0) {
        if (cursor_.data)
            FreeData(&cursor_);
        cursor_ = savedCursor;
        return result;
    }
    std::vector<uint8_t> record(size_t(ElementSize()), 0);
    WriteSwapEntry(cursor_, record.data());
    if (Insert(BaseIndex() + Count(), record.data()) != 0) {
        FreeData(&cursor_);
        cursor_ = savedCursor;
        return kSwapDocumentRead;
    }
    current_ = BaseIndex() + Count() - 1;
    result = UnloadCursor();
    PutEntry(current_, cursor_);
    *id = fresh.id;
    cursor_ = savedCursor;
    current_ = savedCurrent;
    return result;
}

int32_t CSwapTable::WriteEntry(FileHandle file, uint16_t id) {
    const SwapEntry savedCursor = cursor_;
    const int32_t savedCurrent = current_;
    if (FindById(id) < 0 || LoadCursor(0) != 0) {
        cursor_ = savedCursor;
        current_ = savedCurrent;
        return 1;
    }
    SwapEntry head = cursor_;
    head.data = 0;
    head.size = WithCursor([](CSwapElementIO& io) { return io.GetDataSize(); });
    int32_t at = 0;
    int32_t result = FileTell(file, &at);
    head.position = at + kSwapEntrySize;
    uint8_t bytes[kSwapEntrySize];
    WriteSwapEntry(head, bytes);
    result += FileWrite(file, bytes, kSwapEntrySize);
    const int32_t keepPosition = cursor_.position;
    result += WithCursor([file](CSwapElementIO& io) { return io.WriteToDocument(file); });
    cursor_.position = keepPosition;
    PutEntry(current_, cursor_);
    UnloadCursor();
    PutEntry(current_, cursor_);
    cursor_ = savedCursor;
    current_ = savedCurrent;
    return result;
}

int32_t CSwapTable::CopyEntries(CSwapTable& source, int32_t first, int32_t last, int32_t destination) {
    int32_t result = 0;
    for (int32_t i = first; i <= last; ++i) {
        MemHandle copy = nullptr;
        const bool loaded = source.LoadAt(i, 0) == 0;
        if (loaded) {
            copy = source.HandleOf(source.cursor_);
            if (copy && MemHandleDuplicate(&copy) != 0) {
                copy = nullptr;
                result = 1;
            }
        }
        const uint8_t sourceFlags = source.cursor_.flags;
        if (!copy)
            copy = MemHandleNew(0);
        if (InsertEntryAt(destination, copy, false) == 0) {
            MemHandleFree(&copy);
            result = 1;
        } else {
            cursor_.flags = uint8_t((cursor_.flags & ~kEntryOwnFlags) | (sourceFlags & kEntryOwnFlags));
            PutEntry(current_, cursor_);
            ++destination;
            UnloadCursor();
            PutEntry(current_, cursor_);
        }
        if (loaded) {
            source.UnloadCursor();
            source.PutEntry(source.current_, source.cursor_);
        }
    }
    return result;
}

void CSwapTable::InitFromHandle(MemHandle handle, int32_t recordSize) {
    InitArray(handle, recordSize);
    lastId_ = MaxId();
    current_ = -1;
    cursor_.flags = 0;
}

void CSwapTable::ResetTable() {
    lastId_ = 0;
    Reset(false);
}

bool CSwapTable::HasModifiedEntry() const {
    for (int32_t i = 0; i < Count(); ++i)
        if (FlagsAt(BaseIndex() + i) & kEntryModified)
            return true;
    return false;
}

bool CSwapTable::EntriesAreSound() const {
    const int64_t limit = swap_ ? swap_->GetSize() : 0;
    std::vector<bool> seen(size_t(kMaxSwapEntries) + 1, false);
    for (int32_t i = 0; i < Count(); ++i) {
        const SwapEntry entry = ReadSwapEntry(RecordAt(BaseIndex() + i));
        if (entry.id == 0 || seen[entry.id])
            return false;
        seen[entry.id] = true;
        if (entry.size < 0 || entry.position < 0 || int64_t(entry.position) + entry.size > limit)
            return false;
    }
    return true;
}

void CSwapTable::MarkAllStoredOnly() {
    for (int32_t i = 0; i < Count(); ++i) {
        uint8_t* at = RecordAt(BaseIndex() + i);
        PutLE32(at, 0);
        at[16] = uint8_t((at[16] & kEntryOwnFlags) | kEntryStored);
    }
}

int32_t CSwapTable::ReadTableBlock(FileHandle file, int32_t position, int32_t length) {
    SwapEntry block;
    block.size = length;
    io_->entry = &block;
    const int32_t result = io_->ReadTable(file, position);
    io_->entry = nullptr;
    return result;
}

int32_t CSwapTable::WriteTableBlock(FileHandle file, int32_t position) {
    SwapEntry block;
    io_->entry = &block;
    const int32_t result = io_->WriteTable(file, position);
    io_->entry = nullptr;
    return result;
}
