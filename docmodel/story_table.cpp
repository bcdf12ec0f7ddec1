#include "docmodel/story_table.h"

#include "docmodel/swap_file.h"
#include "host/error_codes.h"
#include "platform/little_endian.h"
#include "text/text_manager.h"

#include <algorithm>
#include <vector>

namespace {

// A paragraph table just read from storage: false when its records cannot
// be one of this swap file (an id missing or repeated, a block beyond the
// file); else every record is made stored only, since what a file says of
// memory means nothing now.
bool TakeStoredParagraphs(CParagraphTable& paragraphs) {
    const int64_t limit = paragraphs.SwapFile() ? paragraphs.SwapFile()->GetSize() : 0;
    std::vector<bool> seen(size_t(kMaxSwapEntries) + 1, false);
    for (int32_t i = 0; i < paragraphs.Count(); ++i) {
        SwapEntry entry;
        paragraphs.GetEntry(i, &entry);
        if (entry.id == 0 || seen[entry.id] || entry.size < 0 || entry.position < 0 ||
            int64_t(entry.position) + entry.size > limit)
            return false;
        seen[entry.id] = true;
    }
    for (int32_t i = 0; i < paragraphs.Count(); ++i) {
        SwapEntry entry;
        paragraphs.GetEntry(i, &entry);
        entry.data = 0;
        entry.flags = uint8_t((entry.flags & kEntryOwnFlags) | kEntryStored);
        paragraphs.PutEntry(i, entry);
    }
    return true;
}

// Whether every paragraph of the attached story loads, its block agreeing
// with what its entry's flags say it holds; each is freed again after.
bool ParagraphsLoad(CParagraphTable& paragraphs) {
    for (int32_t i = 0; i < paragraphs.Count(); ++i) {
        const bool loaded = paragraphs.LoadAt(i, 0) == 0;
        SwapEntry entry;
        paragraphs.GetEntry(i, &entry);
        paragraphs.FreeData(&entry);
        paragraphs.PutEntry(i, entry);
        if (!loaded)
            return false;
    }
    return true;
}

class CStoryElementIO : public CSwapElementIO {
public:
    CStoryElementIO(CStoryTable& table, CSwapFile* swap) : CSwapElementIO(table, swap), stories_(table) {}

    int32_t WriteTable(FileHandle file, int32_t position) override {
        return stories_.WriteStories(file, position);
    }

    // Each story's paragraph table and every paragraph are checked too, so
    // that a document whose paragraphs cannot be read, and so could not be
    // saved, is refused when it opens.
    int32_t ReadTable(FileHandle file, int32_t position) override {
        if (const int32_t result = CSwapElementIO::ReadTable(file, position); result != 0)
            return result;
        // Each story and paragraph is loaded once and left stored as it was.
        int32_t result = 0;
        for (int32_t i = 0; i < stories_.Count() && result == 0; ++i) {
            if (stories_.LoadAt(i, 0) != 0) {
                result = host::err::InvalidData;
                break;
            }
            if (!ParagraphsLoad(*stories_.Paragraphs()))
                result = host::err::InvalidData;
            stories_.Paragraphs()->Detach();
            SwapEntry story;
            stories_.GetEntry(i, &story);
            stories_.FreeData(&story);
            stories_.PutEntry(i, story);
        }
        stories_.FindById(0);
        return result;
    }

    int32_t WriteBlock(FileHandle file) { return CSwapElementIO::WriteTable(file, -1); }

private:
    CStoryTable& stories_;
};

}  // namespace

CStoryTable::CStoryTable(CLabelsDoc* document, CSwapFile* swap)
    : CSwapTable(kSwapEntrySize, swap),
      paragraphs_(std::make_unique<CTextManager>(swap)),
      document_(document) {
    SetElementIO(std::make_unique<CStoryElementIO>(*this, swap));
    paragraphs_->SetDocument(document);
}

CParagraphTable* CStoryTable::Paragraphs() const { return paragraphs_.get(); }

CStoryTable::~CStoryTable() {
    for (int32_t i = 0; i < Count(); ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        if (!cursor_.Has(kEntryLoaded))
            continue;
        if (AttachCursor())
            paragraphs_->DeleteAll();
        paragraphs_->Detach();
        CSwapTable::DiscardCursor();
        PutEntry(i, cursor_);
    }
    paragraphs_.reset();
}

bool CStoryTable::AttachCursor() {
    MemHandle records = HandleOf(cursor_);
    if (!records || MemHandleSize(records) % kSwapEntrySize != 0 ||
        MemHandleSize(records) / kSwapEntrySize > uint32_t(kMaxSwapEntries))
        return false;
    paragraphs_->Attach(records, cursor_);
    return true;
}

int32_t CStoryTable::LoadCursor(uint8_t mode) {
    const bool fromStore = !cursor_.Has(kEntryLoaded);
    if (CSwapTable::LoadCursor(mode) != 0)
        return 1;
    // Records that make no table come only from a damaged document.
    if (!AttachCursor()) {
        FreeData(&cursor_);
        return 1;
    }
    if (fromStore && !TakeStoredParagraphs(*paragraphs_)) {
        paragraphs_->Detach();
        FreeData(&cursor_);
        return 1;
    }
    return 0;
}

int32_t CStoryTable::UnloadCursor() {
    if (!cursor_.Has(kEntryLoaded))
        return CSwapTable::UnloadCursor();
    if (!AttachCursor())
        return 1;
    cursor_.flags |= kEntryModified;
    const int32_t result = paragraphs_->UnloadAll(0);
    if (result != 0)
        return result;
    paragraphs_->Detach();
    return CSwapTable::UnloadCursor();
}

int32_t CStoryTable::UnloadAll(uint8_t keepMask) {
    int32_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        if (!cursor_.Has(kEntryLoaded) || !AttachCursor())
            continue;
        cursor_.flags |= kEntryModified;
        const int32_t result = paragraphs_->UnloadAll(0);
        sum += result;
        if (result == 0 && (keepMask == 0 || (cursor_.flags & keepMask) == 0)) {
            paragraphs_->Detach();
            CSwapTable::UnloadCursor();
        }
        PutEntry(i, cursor_);
    }
    current_ = -1;
    return sum;
}

int32_t CStoryTable::ClearHeld() {
    for (int32_t i = 0; i < Count(); ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        cursor_.flags &= uint8_t(~kEntryHeld);
        if (cursor_.Has(kEntryLoaded) && AttachCursor())
            paragraphs_->ClearHeld();
        PutEntry(i, cursor_);
    }
    current_ = -1;
    return Count();
}

void CStoryTable::DiscardCursor() {
    // A stored story is loaded so that its paragraphs' blocks come free too.
    if (!cursor_.Has(kEntryLoaded) && cursor_.Has(kEntryStored))
        CSwapTable::LoadCursor(0);
    if (cursor_.Has(kEntryLoaded) && AttachCursor()) {
        paragraphs_->DeleteAll();
        paragraphs_->Detach();
    }
    CSwapTable::DiscardCursor();
}

uint16_t CStoryTable::NewEntry(bool held) {
    const uint16_t id = CSwapTable::NewEntry(held);
    if (id == 0)
        return 0;
    if (!AttachCursor() || paragraphs_->NewEntry(held) == 0) {
        paragraphs_->Detach();
        DeleteEntry(id);
        return 0;
    }
    return id;
}

int32_t CStoryTable::WriteEntry(FileHandle file, uint16_t id) {
    uint8_t count[2] = {0, 0};
    if (FindById(id) < 0 || LoadCursor(kEntryHeld) != 0) {
        int32_t result = FileWrite(file, count, 2);
        return result + 1;
    }
    PutEntry(current_, cursor_);
    PutLE16(count, uint16_t(paragraphs_->Count()));
    int32_t result = FileWrite(file, count, 2);
    result += paragraphs_->WriteParagraphs(file);
    return result;
}

int32_t CStoryTable::ReadEntry(FileHandle file, uint16_t* id) {
    *id = CSwapTable::NewEntry(true);
    if (*id == 0 || !AttachCursor())
        return 1;
    uint8_t bytes[2];
    const int32_t result = FileRead(file, bytes, 2);
    const uint16_t count = result == 0 ? GetLE16(bytes) : 0;
    if (count != 0)
        return paragraphs_->ReadParagraphs(file, count);
    paragraphs_->NewEntry(true);
    return result;
}

int32_t CStoryTable::ImportText(MemHandle text, uint16_t id) {
    CTextManager& engine = *paragraphs_;
    if (id == 0) {
        if (NewEntry(true) == 0)
            return 1;
        engine.ImportText(text, true);
        return 0;
    }
    if (LoadEntry(id, kEntryHeld) != 0)
        return 1;
    // Where editing stands: the last edit position, the caret kept in it.
    const TextPosition at = engine.LastEditPosition();
    engine.LoadParagraph(std::min<int32_t>(at.paragraph, engine.Count() - 1));
    engine.ClampCaretOffset(uint16_t(std::clamp<int32_t>(at.offset, 0, 0xFFFF)), 1);
    engine.ImportText(text, false);
    return 0;
}

uint16_t CStoryTable::CopyStoryRange(uint16_t id, int32_t first, int32_t last) {
    if (UnloadEntry(id) != 0 || FindById(id) < 0)
        return 0;
    SwapEntry copy = cursor_;
    copy.id = NewId();
    copy.data = 0;
    if (copy.id == 0)
        return 0;
    uint8_t bytes[kSwapEntrySize];
    WriteSwapEntry(copy, bytes);
    if (Insert(Count(), bytes) != 0)
        return 0;
    current_ = Count() - 1;
    cursor_ = copy;
    // The copy shares the source's block until it has one of its own.
    if (RewriteCursor() != 0)
        return 0;
    if (LoadEntry(copy.id, kEntryHeld) != 0)
        return 0;
    const int32_t count = paragraphs_->Count();
    if (last + 1 < count)
        paragraphs_->Remove(last + 1, count - last - 1);
    if (first > 0)
        paragraphs_->Remove(0, first);
    cursor_.flags |= kEntryModified;
    PutEntry(current_, cursor_);
    if (paragraphs_->RewriteCursor() != 0)
        return 0;
    return copy.id;
}

bool CStoryTable::IsStorySelected() const { return cursor_.Has(kStorySelected); }

void CStoryTable::SetStorySelected(bool selected) {
    cursor_.flags =
        selected ? uint8_t(cursor_.flags | kStorySelected) : uint8_t(cursor_.flags & ~kStorySelected);
    PutEntry(current_, cursor_);
}

int32_t CStoryTable::WriteStories(FileHandle file, int32_t position) {
    if (position != -1)
        if (int32_t result = FileSeek(file, SeekFromStart, position); result != 0)
            return result;
    const uint16_t currentStory = current_ >= 0 ? IdAt(current_) : 0;
    UnloadAll(0);
    struct Stored {
        int32_t size;
        int32_t position;
        uint8_t flags;
    };
    std::vector<Stored> stored(static_cast<size_t>(Count()));
    int32_t result = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        GetEntry(i, &cursor_);
        current_ = i;
        stored[size_t(i)] = Stored{cursor_.size, cursor_.position, cursor_.flags};
        if (LoadCursor(0) != 0) {
            cursor_.data = 0;
            cursor_.size = 0;
            cursor_.flags = 0;
            PutEntry(i, cursor_);
            ++result;
            continue;
        }
        result += paragraphs_->ElementIO().WriteTable(file, -1);
        const SwapEntry block = paragraphs_->TableEntry();
        if (cursor_.Has(kEntryStored) && !paragraphs_->HasModifiedEntry()) {
            paragraphs_->Detach();
            FreeData(&cursor_);
        }
        cursor_.size = block.size;
        cursor_.position = block.position;
        PutEntry(i, cursor_);
    }
    result += static_cast<CStoryElementIO&>(ElementIO()).WriteBlock(file);
    for (int32_t i = 0; i < Count(); ++i) {
        uint8_t* at = RecordAt(i);
        SwapEntry entry = ReadSwapEntry(at);
        entry.size = stored[size_t(i)].size;
        entry.position = stored[size_t(i)].position;
        if (entry.flags == 0)
            entry.flags = stored[size_t(i)].flags;
        WriteSwapEntry(entry, at);
    }
    current_ = -1;
    if (currentStory != 0)
        LoadEntry(currentStory, kEntryHeld);
    return result;
}
