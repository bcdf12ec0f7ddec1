#include "docmodel/paragraph_table.h"

#include "platform/little_endian.h"

#include <vector>

int32_t ParagraphTextOffset(MemHandle block, uint8_t flags) {
    int32_t offset = kParagraphHeaderSize;
    if (flags & kParagraphHasOverrides)
        offset += kParagraphOverridesSize;
    if (flags & kParagraphHasTabs)
        offset += kParagraphTabBlockSize;
    if ((flags & kParagraphHasRuns) && block && MemHandleSize(block) >= uint32_t(kParagraphHeaderSize))
        offset += GetLE16(static_cast<const uint8_t*>(block->data) + 6);
    return offset;
}

int32_t ParagraphUsedBytes(MemHandle block, uint8_t flags) {
    if (!block || MemHandleSize(block) < uint32_t(kParagraphHeaderSize))
        return 0;
    const int32_t used =
        ParagraphTextOffset(block, flags) + GetLE16(static_cast<const uint8_t*>(block->data) + 4);
    return std::min(used, int32_t(MemHandleSize(block)));
}

namespace {

// The paragraph table of a story in a document: each paragraph's used
// bytes, then the table itself.
class CParagraphElementIO : public CSwapElementIO {
public:
    CParagraphElementIO(CParagraphTable& table, CSwapFile* swap)
        : CSwapElementIO(table, swap), paragraphs_(table) {}

    int32_t WriteTable(FileHandle file, int32_t position) override;

    // The base table block, after the paragraphs.
    int32_t WriteBlock(FileHandle file) { return CSwapElementIO::WriteTable(file, -1); }

private:
    CParagraphTable& paragraphs_;
};

}  // namespace

CParagraphTable::CParagraphTable(CSwapFile* swap) : CSwapTable(kSwapEntrySize, swap) {
    SetElementIO(std::make_unique<CParagraphElementIO>(*this, swap));
    // Records come with the story that is attached.
    Reset(true);
}

CParagraphTable::~CParagraphTable() { Detach(); }

void CParagraphTable::Attach(MemHandle paragraphs, const SwapEntry& story) {
    if (!IsAttachedTo(paragraphs)) {
        Reset(false);
        InitFromHandle(paragraphs, kSwapEntrySize);
    }
    SetOwnerEntry(story);
}

void CParagraphTable::Detach() {
    ResetTable();
    current_ = -1;
}

bool CParagraphTable::MakeEmptyParagraph() {
    MemHandle block = HandleOf(cursor_);
    if (!block || MemHandleResize(block, kParagraphHeaderSize + kParagraphGrowStep) != 0)
        return false;
    auto* bytes = static_cast<uint8_t*>(block->data);
    PutLE32(bytes, 0);
    PutLE16(bytes + 4, 1);
    PutLE16(bytes + 6, 0);
    bytes[kParagraphHeaderSize] = '\r';
    cursor_.flags &= uint8_t(~(kParagraphHasRuns | kParagraphHasOverrides | kParagraphHasTabs));
    PutEntry(current_, cursor_);
    return true;
}

uint16_t CParagraphTable::NewEntry(bool held) {
    const uint16_t id = CSwapTable::NewEntry(held);
    if (id != 0 && !MakeEmptyParagraph()) {
        DeleteEntry(id);
        return 0;
    }
    return id;
}

uint16_t CParagraphTable::InsertEntryAt(int32_t index, MemHandle handle, bool held) {
    const uint16_t id = CSwapTable::InsertEntryAt(index, handle, held);
    if (id != 0 && !handle && !MakeEmptyParagraph()) {
        DeleteEntry(id);
        return 0;
    }
    return id;
}

int32_t CParagraphTable::UnloadCursor() {
    if (!cursor_.Has(kEntryLoaded))
        return 0;
    cursor_.flags |= kEntryModified;
    return CSwapTable::UnloadCursor();
}

int32_t CParagraphTable::RewriteCursor() {
    int32_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        if (LoadCursor(0) != 0) {
            ++sum;
            continue;
        }
        cursor_.flags &= uint8_t(~kEntryStored);
        sum += UnloadCursor();
        PutEntry(i, cursor_);
    }
    current_ = -1;
    return sum;
}

int32_t CParagraphTable::WriteParagraphs(FileHandle file) {
    int32_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i)
        sum += WriteEntry(file, IdAt(i));
    return sum;
}

int32_t CParagraphTable::ReadParagraphs(FileHandle file, int32_t count) {
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t id = 0;
        const int32_t result = ReadEntry(file, &id);
        sum += result;
        if (result != 0)
            break;
    }
    return sum;
}

MemHandle CParagraphTable::LoadedBlock(int32_t index) {
    if (LoadAt(index, 0) != 0)
        return nullptr;
    return HandleOf(cursor_);
}

int32_t CParagraphElementIO::WriteTable(FileHandle file, int32_t position) {
    int32_t result = 0;
    if (position != -1 && (result = FileSeek(file, SeekFromStart, position)) != 0)
        return result;
    CParagraphTable& t = paragraphs_;
    struct Stored {
        int32_t size;
        int32_t position;
    };
    std::vector<Stored> stored(static_cast<size_t>(t.Count()));
    for (int32_t i = 0; i < t.Count(); ++i) {
        SwapEntry entry;
        t.GetEntry(i, &entry);
        stored[size_t(i)] = Stored{entry.size, entry.position};
        if (t.LoadAt(i, 0) != 0) {
            t.GetEntry(i, &entry);
            entry.data = 0;
            entry.size = 0;
            entry.flags = 0;
            t.PutEntry(i, entry);
            ++result;
            continue;
        }
        t.GetEntry(i, &entry);
        MemHandle block = t.HandleOf(entry);
        const int32_t used = ParagraphUsedBytes(block, entry.flags);
        int32_t at = 0;
        result += FileTell(file, &at);
        result += FileWrite(file, block->data, used);
        if (entry.Has(kEntryStored) && !entry.Has(kEntryModified))
            t.FreeData(&entry);
        entry.size = used;
        entry.position = at;
        t.PutEntry(i, entry);
    }
    result += WriteBlock(file);
    for (int32_t i = 0; i < t.Count(); ++i) {
        SwapEntry entry;
        t.GetEntry(i, &entry);
        entry.size = stored[size_t(i)].size;
        entry.position = stored[size_t(i)].position;
        t.PutEntry(i, entry);
    }
    return result;
}
