#include "docmodel/frame_table.h"

#include "docmodel/address_frame.h"
#include "docmodel/arc_frame.h"
#include "docmodel/barcode_frame.h"
#include "docmodel/counter_frame.h"
#include "docmodel/curr_page.h"
#include "docmodel/curve_frame.h"
#include "docmodel/data_field_frame.h"
#include "docmodel/dev_check.h"
#include "docmodel/field_picture_frame.h"
#include "docmodel/group_frame.h"
#include "docmodel/line_frame.h"
#include "docmodel/page_table.h"
#include "docmodel/pasteboard.h"
#include "docmodel/picture_frame.h"
#include "docmodel/shape_frames.h"
#include "docmodel/story_table.h"
#include "docmodel/text_frame.h"
#include "editor/labels_doc.h"
#include "host/error_codes.h"
#include "host/input.h"
#include "platform/alerts.h"

#include <algorithm>

namespace {

constexpr int32_t kMessageNoFrameMemory = 3;  // 426 of the frame group
constexpr int32_t kMessageFrameNotFound = 4;  // 427
constexpr int32_t kMessageSaveFrame = 9;      // 432
constexpr int32_t kFrameNotFoundCode = -12345;
constexpr int32_t kTextTool = 1;

bool IsPictureType(uint8_t type) {
    return type == kFramePicture || type == kFrameFieldPicture || type == kFrameRecordPicture;
}

}  // namespace

// Frames as the data of swap entries: the record stands for the object.
class CFrameElementIO : public CSwapElementIO {
public:
    CFrameElementIO(CFrameTable& table, CSwapFile* swap) : CSwapElementIO(table, swap), frames_(table) {}

    int32_t GetDataSize() override {
        const CFrame* frame = frames_.FrameOf(*entry);
        return frame ? frame->GetRecordSize() : 0;
    }

    int32_t WriteData(CSwapFile& file, int32_t position) override {
        CFrame* frame = frames_.FrameOf(*entry);
        if (!frame || position == -1 || !file.IsOpen())
            return 1;
        return frame->WriteToStore(file.File(), position);
    }

    int32_t ReadData(CSwapFile& file, int32_t position) override {
        std::unique_ptr<CFrame> frame = CFrameTable::NewFrameOfType(frames_.TypeAt(frames_.current_));
        if (!frame || !file.IsOpen())
            return kSwapCannotRead;
        frame->SetDocument(frames_.document_);
        if (frame->ReadFromStore(file.File(), position) != 0 || frame->ident.frameId != entry->id)
            return kSwapCannotRead;
        entry->data = frames_.AttachData(frame.release());
        return 0;
    }

    int32_t ReadTable(FileHandle file, int32_t position) override {
        const int32_t result = CSwapElementIO::ReadTable(file, position);
        if (result != 0 || !frames_.document_ || frames_.document_->version >= kDocumentVersionCurrent)
            return result;
        return frames_.UpgradeRecords(frames_.document_->version);
    }

    int32_t WriteTable(FileHandle file, int32_t position) override {
        return frames_.SaveFrames(file, position);
    }
    bool WritesRecord(const uint8_t* record) const override {
        return ReadFrameEntry(record).placement != kPlacementDeleted;
    }

    // The table block itself, for SaveFrames.
    int32_t WriteBlock(FileHandle file) { return CSwapElementIO::WriteTable(file, -1); }

private:
    CFrameTable& frames_;
};

CFrameTable::CFrameTable(CLabelsDoc* document, CSwapFile* swap)
    : CSwapTable(kFrameEntrySize, swap), document_(document) {
    SetElementIO(std::make_unique<CFrameElementIO>(*this, swap));
}

CFrameTable::~CFrameTable() {
    for (int32_t i = 0; i < Count(); ++i) {
        SwapEntry entry;
        GetEntry(i, &entry);
        if (entry.data) {
            FreeData(&entry);
            PutEntry(i, entry);
        }
    }
}

std::unique_ptr<CFrame> CFrameTable::NewFrameOfType(int16_t type) {
    switch (type) {
    case kFramePlain: return std::make_unique<CFrame>();
    case kFrameRect: return std::make_unique<CRectFrame>();
    case kFrameRoundRect: return std::make_unique<CRoundRectFrame>();
    case kFrameEllipse: return std::make_unique<CEllipseFrame>();
    case kFrameText: return std::make_unique<CTextFrame>();
    case kFramePicture: return std::make_unique<CPictureFrame>();
    case kFrameFieldPicture: return std::make_unique<CFieldPictureFrame>();
    case kFrameRecordPicture: return std::make_unique<CRecordPictureFrame>();
    case kFrameLine: return std::make_unique<CLineFrame>();
    case kFrameArc: return std::make_unique<CArcFrame>();
    case kFrameGroup: return std::make_unique<CGroupFrame>();
    case kFrameBarcode: return std::make_unique<CBarcodeFrame>();
    case kFrameCounter: return std::make_unique<CCounterFrame>();
    case kFrameAddress: return std::make_unique<CQuickAddressFrame>();
    case kFrameField: return std::make_unique<CDBFieldFrame>();
    case kFrameNotes: return std::make_unique<CDBNotesFrame>();
    case kFrameCurve: return std::make_unique<CCurveFrame>();
    default: return nullptr;
    }
}

uint8_t CFrameTable::TypeAt(int32_t index) const {
    const uint8_t* at = RecordAt(index);
    return at ? at[25] : 0;
}

bool CFrameTable::IsHeldAt(int32_t index) const { return (FlagsAt(index) & kEntryHeld) != 0; }

int32_t CFrameTable::IndexOfId(uint16_t id) const {
    if (id != 0)
        for (int32_t i = 0; i < Count(); ++i)
            if (IdAt(i) == id)
                return i;
    return -1;
}

FrameEntry CFrameTable::EntryAt(int32_t index) const {
    const uint8_t* at = RecordAt(index);
    return at ? ReadFrameEntry(at) : FrameEntry{};
}

void CFrameTable::PutEntryAt(int32_t index, const FrameEntry& entry) {
    if (uint8_t* at = RecordAt(index))
        WriteFrameEntry(entry, at);
}

// ---- factory and lookup ----

CFrame* CFrameTable::CreateFrame(int16_t type, bool addEntry) {
    std::unique_ptr<CFrame> frame = NewFrameOfType(type);
    if (!frame) {
        ShowErrorAlertById(GroupFrameManager, kMessageNoFrameMemory, 0);
        return nullptr;
    }
    frame->SetDocument(document_);
    if (!addEntry)
        return frame.release();
    if (!AddEntryFor(frame.get()))
        return nullptr;
    return frame.release();
}

bool CFrameTable::AddEntryFor(CFrame* frame) {
    if (!frame || Count() >= kMaxSwapEntries)
        return false;
    FrameEntry entry;
    InitEntry(&entry.head);
    if (entry.head.id == 0)
        return false;
    entry.head.data = AttachData(frame);
    entry.type = uint8_t(frame->GetType());
    uint8_t bytes[kFrameEntrySize];
    WriteFrameEntry(entry, bytes);
    if (Insert(Count(), bytes) != 0) {
        DetachData(entry.head.data);
        return false;
    }
    frame->SetDocument(document_);
    frame->ident.frameId = entry.head.id;
    current_ = Count() - 1;
    cursor_ = entry.head;
    return true;
}

CFrame* CFrameTable::LoadFrame(uint16_t id, uint8_t mode) {
    if (LoadEntry(id, mode) != 0)
        return nullptr;
    return FrameOf(cursor_);
}

CFrame* CFrameTable::GetLoadedFrame(uint16_t id) const {
    for (int32_t i = 0; i < Count(); ++i)
        if (IdAt(i) == id) {
            const uint8_t* at = RecordAt(i);
            return (at[16] & kEntryLoaded) ? static_cast<CFrame*>(DataOf(ReadSwapEntry(at).data)) : nullptr;
        }
    return nullptr;
}

int32_t CFrameTable::GetEntry(uint16_t id, FrameEntry* out) const {
    if (id != 0)
        for (int32_t i = 0; i < Count(); ++i)
            if (IdAt(i) == id) {
                *out = EntryAt(i);
                return i;
            }
    *out = FrameEntry{};
    return -1;
}

int32_t CFrameTable::SetEntry(uint16_t id, const FrameEntry& entry) {
    FrameEntry old;
    const int32_t index = GetEntry(id, &old);
    if (index >= 0)
        PutEntryAt(index, entry);
    return index;
}

int32_t CFrameTable::FindFrame(const CFrame* frame) {
    if (!frame)
        return -1;
    FrameEntry entry;
    const int32_t index = GetEntry(frame->ident.frameId, &entry);
    if (index >= 0 && entry.head.Has(kEntryLoaded) && FrameOf(entry.head) != frame)
        ShowDeveloperCheck(" Error FindFrame inFrame != FAFRAME");
    return index;
}

void CFrameTable::SetPagePlacement(CFrame* frame, int32_t pageId, uint8_t placement) {
    frame->SetPage(pageId, placement);
    const int32_t index = FindFrame(frame);
    if (index < 0)
        return;
    FrameEntry entry = EntryAt(index);
    entry.pageId = pageId;
    entry.placement = placement;
    entry.type = uint8_t(frame->GetType());
    PutEntryAt(index, entry);
}

void CFrameTable::SetPinned(CFrame* frame, bool pinned) {
    const int32_t index = FindFrame(frame);
    if (index < 0)
        return;
    uint8_t* at = RecordAt(index);
    at[16] = pinned ? uint8_t(at[16] | kFramePinned) : uint8_t(at[16] & ~kFramePinned);
}

void CFrameTable::BeginChangeKeepingUndo(CFrame* frame) {
    FrameEntry entry;
    if (GetEntry(frame->ident.frameId, &entry) >= 0 && entry.head.Has(kFramePinned)) {
        // Changing, for what shows it, with the state before its edit kept.
        frame->SetChanging(true);
        frame->MarkContentChanged(true);
        return;
    }
    frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
}

bool CFrameTable::DeleteFrame(CFrame* frame) {
    if (!frame)
        return true;
    const int32_t index = FindFrame(frame);
    if (index < 0) {
        ShowErrorAlertById(GroupFrameManager, kMessageFrameNotFound, kFrameNotFoundCode);
        return false;
    }
    if (frame->GetType() == kFrameText) {
        if (IsChained(frame))
            Unlink(frame);
        else if (document_)
            document_->StoryTable()->DeleteEntry(EntryAt(index).storyId);
    }
    DeleteEntry(frame->ident.frameId);
    return true;
}

// ---- swap table ----

void CFrameTable::FreeData(SwapEntry* entry) {
    delete static_cast<CFrame*>(DetachData(entry->data));
    entry->data = 0;
    entry->flags &= uint8_t(~kEntryLoaded);
}

int32_t CFrameTable::UnloadCursor() {
    if (CFrame* frame = FrameOf(cursor_); frame && frame->ContentChanged())
        cursor_.flags |= kEntryModified;
    return CSwapTable::UnloadCursor();
}

int32_t CFrameTable::ClearHeld() {
    for (int32_t i = 0; i < Count(); ++i) {
        uint8_t* at = RecordAt(i);
        at[16] =
            at[24] == kPlacementPasteboard ? uint8_t(at[16] | kEntryHeld) : uint8_t(at[16] & ~kEntryHeld);
    }
    if (current_ >= 0)
        cursor_.flags = FlagsAt(current_);
    return Count();
}

bool CFrameTable::EntriesAreSound() const {
    if (!CSwapTable::EntriesAreSound())
        return false;
    for (int32_t i = 0; i < Count(); ++i) {
        const FrameEntry entry = EntryAt(i);
        if (entry.head.size < kFrameAttributeBlockSizeV11 + kFrameIdentityBlockSize)
            return false;
    }
    return true;
}

int32_t CFrameTable::UpgradeRecords(int32_t version) {
    CSwapFile* swap = SwapFile();
    for (int32_t i = 0; i < Count(); ++i) {
        FrameEntry entry = EntryAt(i);
        std::vector<uint8_t> old(static_cast<size_t>(entry.head.size));
        if (swap->ReadAt(entry.head.position, entry.head.size, old.data()) != 0)
            return host::err::InvalidData;
        std::vector<uint8_t> current;
        if (!UpgradeFrameRecord(old.data(), entry.head.size, version, &current))
            return host::err::InvalidData;
        const auto size = int32_t(current.size());
        const int32_t position = swap->AllocBlock(size);
        if (position == -1 || swap->WriteAt(position, size, current.data()) != 0)
            return kSwapDocumentRead;
        swap->FreeBlock(entry.head.position, entry.head.size);
        entry.head.position = position;
        entry.head.size = size;
        PutEntryAt(i, entry);
    }
    return 0;
}

// ---- spread ----

int32_t CFrameTable::RegisterPasteboardFrames() {
    int32_t registered = 0;
    std::vector<CFrame*> frames;
    for (int32_t i = 0; i < Count(); ++i) {
        if (EntryAt(i).placement != kPlacementPasteboard || LoadAt(i, kEntryHeld) != 0)
            continue;
        CFrame* frame = FrameOf(cursor_);
        if (!frame || !document_)
            continue;
        if (frame->GetType() != kFrameGroup)
            frames.push_back(frame);
        else if (document_->Pasteboard()->AddGroupFrame(frame))
            ++registered;
    }
    current_ = -1;
    // A frame's page z-order is its place among the pasteboard's frames when
    // the document was written: they stack again as they did then.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const CFrame* a, const CFrame* b) { return a->ident.zOrder < b->ident.zOrder; });
    for (CFrame* frame : frames)
        if (document_->Pasteboard()->AddFrame(frame))
            ++registered;
    return registered;
}

void CFrameTable::PlaceInSlot(int32_t side, CFrame* frame, int32_t wanted) {
    auto& row = slots_[size_t(side)];
    int32_t slot = wanted >= 0 && wanted < kSlotsPerPage && !row[size_t(wanted)] ? wanted : -1;
    for (int32_t i = 0; slot < 0 && i < kSlotsPerPage; ++i)
        if (!row[size_t(i)])
            slot = i;
    if (slot < 0)
        return;
    row[size_t(slot)] = frame;
    ++sideCount_[size_t(side)];
}

void CFrameTable::CollectSpread(const int32_t pageIds[2], const Point offsets[2], uint8_t placement,
                                bool held) {
    for (auto& side : slots_)
        side.fill(nullptr);
    sideCount_ = {};
    groups_.clear();
    if (pageIds[0] == -1 && pageIds[1] == -1)
        return;
    bool secondPass = false;
    for (int32_t i = 0; i < Count(); ++i) {
        const FrameEntry entry = EntryAt(i);
        if (entry.placement != placement)
            continue;
        const int32_t side = entry.pageId == pageIds[1] ? 1 : entry.pageId == pageIds[0] ? 0 : -1;
        if (side < 0 || LoadAt(i, held ? kEntryHeld : 0) != 0)
            continue;
        CFrame* frame = FrameOf(cursor_);
        if (!frame)
            continue;
        frame->SetOrigin(offsets[side], true, true);
        if (frame->GetType() == kFrameGroup) {
            if (int32_t(groups_.size()) < kMaxGatheredGroups)
                groups_.push_back(frame);
            continue;
        }
        if (sideCount_[size_t(side)] >= kSlotsPerPage)
            continue;
        if (frame->ident.zOrder >= kSlotsPerPage) {
            secondPass = true;
            continue;
        }
        PlaceInSlot(side, frame, frame->ident.zOrder);
    }
    current_ = -1;
    if (!secondPass)
        return;
    for (int32_t i = 0; i < Count(); ++i) {
        const FrameEntry entry = EntryAt(i);
        if (entry.placement != placement || !entry.head.Has(kEntryLoaded))
            continue;
        const int32_t side = entry.pageId == pageIds[1] ? 1 : entry.pageId == pageIds[0] ? 0 : -1;
        CFrame* frame = FrameOf(entry.head);
        if (side < 0 || !frame || frame->GetType() == kFrameGroup || frame->ident.zOrder < kSlotsPerPage ||
            sideCount_[size_t(side)] >= kSlotsPerPage)
            continue;
        PlaceInSlot(side, frame, -1);
    }
}

void CFrameTable::CompactSpreadSlots() {
    for (auto& row : slots_) {
        int32_t to = 0;
        for (int32_t i = 0; i < kSlotsPerPage; ++i)
            if (CFrame* frame = row[size_t(i)]) {
                row[size_t(i)] = nullptr;
                row[size_t(to++)] = frame;
            }
    }
}

int32_t CFrameTable::FillZOrderList(CFrame** list, int32_t capacity, bool bySpreadOrder) const {
    std::fill(list, list + capacity, nullptr);
    if (!bySpreadOrder) {
        int32_t n = 0;
        for (const auto& side : slots_)
            for (CFrame* frame : side)
                if (frame && n < capacity)
                    list[n++] = frame;
        return n;
    }
    for (const auto& side : slots_)
        for (CFrame* frame : side) {
            if (!frame || frame->ident.spreadZOrder < 0 || frame->ident.spreadZOrder >= capacity)
                continue;
            for (int32_t at = frame->ident.spreadZOrder; at < capacity; ++at)
                if (!list[at]) {
                    list[at] = frame;
                    break;
                }
        }
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i)
        if (list[i])
            list[n++] = list[i];
    std::fill(list + n, list + capacity, nullptr);
    return n;
}

int32_t CFrameTable::CopyGroupList(CFrame** list, int32_t capacity, int32_t start) const {
    int32_t at = start;
    for (CFrame* group : groups_) {
        if (at >= capacity)
            break;
        list[at++] = group;
    }
    return at;
}

int32_t CFrameTable::UnloadAllOffSpread() {
    int32_t sum = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const FrameEntry entry = EntryAt(i);
        if (!entry.head.Has(kEntryLoaded) || (entry.head.flags & (kEntryHeld | kFramePinned)) ||
            entry.placement == kPlacementPasteboard)
            continue;
        GetEntry(i, &cursor_);
        current_ = i;
        sum += UnloadCursor();
        PutEntry(i, cursor_);
    }
    current_ = -1;
    return sum;
}

CFrame* CFrameTable::GetShownFrame(uint16_t id) {
    FrameEntry entry;
    const int32_t index = GetEntry(id, &entry);
    if (index < 0)
        return nullptr;
    if (entry.head.Has(kEntryHeld) || entry.placement == kPlacementPasteboard)
        return entry.head.Has(kEntryLoaded) ? FrameOf(entry.head) : nullptr;
    if (entry.placement != kPlacementPage || !document_)
        return nullptr;
    int16_t number = 0;
    if (document_->PageTable()->FindById(entry.pageId, &number) < 0 || number == kNoPageNumber)
        return nullptr;
    if (document_->GoToPage(number) != 0)
        return nullptr;
    return LoadFrame(id, kEntryHeld);
}

// ---- text chains ----

bool CFrameTable::IsChained(const CFrame* frame) {
    FrameEntry entry;
    return frame && GetEntry(frame->ident.frameId, &entry) >= 0 && (entry.previous || entry.next);
}

void CFrameTable::MarkAndBegin(uint16_t id) {
    FrameEntry entry;
    const int32_t index = GetEntry(id, &entry);
    if (index < 0)
        return;
    entry.head.flags |= kFrameRelayout;
    PutEntryAt(index, entry);
    if (entry.head.Has(kEntryLoaded))
        if (CFrame* frame = FrameOf(entry.head))
            frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
}

void CFrameTable::Unlink(CFrame* frame) {
    FindFrame(frame);
    FrameEntry entry;
    const int32_t index = GetEntry(frame->ident.frameId, &entry);
    if (index < 0)
        return;
    const uint16_t previous = entry.previous;
    const uint16_t next = entry.next;
    entry.previous = 0;
    entry.next = 0;
    PutEntryAt(index, entry);
    FrameEntry other;
    if (int32_t at = GetEntry(previous, &other); at >= 0) {
        other.next = next;
        PutEntryAt(at, other);
    }
    if (int32_t at = GetEntry(next, &other); at >= 0) {
        other.previous = previous;
        PutEntryAt(at, other);
        MarkAndBegin(next);
    }
}

uint16_t CFrameTable::NewStoryForFrame(CFrame* frame, bool held) {
    FindFrame(frame);
    FrameEntry entry;
    const int32_t index = GetEntry(frame->ident.frameId, &entry);
    if (index < 0 || !document_)
        return 0;
    const uint16_t story = document_->StoryTable()->NewEntry(held);
    entry.storyId = story;
    entry.head.flags |= kFrameRelayout;
    PutEntryAt(index, entry);
    frame->SetStoryId(story);
    return story;
}

void CFrameTable::LinkAfter(uint16_t afterId, CFrame* frame) {
    FindFrame(frame);
    FrameEntry after;
    FrameEntry entry;
    const int32_t afterIndex = GetEntry(afterId, &after);
    const int32_t index = GetEntry(frame->ident.frameId, &entry);
    if (afterIndex < 0 || index < 0)
        return;
    const uint16_t formerNext = after.next;
    entry.storyId = after.storyId;
    entry.previous = afterId;
    entry.next = formerNext;
    entry.head.flags |= kFrameRelayout;
    PutEntryAt(index, entry);
    frame->SetStoryId(after.storyId);
    after.next = frame->ident.frameId;
    PutEntryAt(afterIndex, after);
    FrameEntry next;
    if (int32_t at = GetEntry(formerNext, &next); at >= 0) {
        next.previous = frame->ident.frameId;
        PutEntryAt(at, next);
    }
}

void CFrameTable::LinkTo(CFrame* frame, uint16_t targetId) {
    FindFrame(frame);
    FrameEntry target;
    FrameEntry entry;
    const int32_t targetIndex = GetEntry(targetId, &target);
    const int32_t index = GetEntry(frame->ident.frameId, &entry);
    if (frame->GetType() != kFrameText || targetIndex < 0 || index < 0)
        return;
    const uint16_t formerPrevious = target.previous;
    entry.next = targetId;
    entry.previous = formerPrevious;
    entry.storyId = target.storyId;
    PutEntryAt(index, entry);
    frame->SetStoryId(target.storyId);
    FrameEntry previous;
    if (int32_t at = GetEntry(formerPrevious, &previous); at >= 0) {
        previous.next = frame->ident.frameId;
        PutEntryAt(at, previous);
    }
    GetEntry(targetId, &target);
    target.previous = frame->ident.frameId;
    PutEntryAt(targetIndex, target);
    MarkAndBegin(frame->ident.frameId);
    MarkAndBegin(targetId);
}

uint16_t CFrameTable::NextInChain(bool forward, uint16_t id, int32_t mode) {
    FrameEntry entry;
    if (GetEntry(id, &entry) < 0)
        return 0;
    // A damaged chain may run in a circle; no chain is longer than the table.
    for (int32_t steps = 0; steps <= Count(); ++steps) {
        const uint16_t next = forward ? entry.next : entry.previous;
        if (next == 0 || GetEntry(next, &entry) < 0)
            return 0;
        const bool held = entry.head.Has(kEntryHeld);
        if (mode == 2 && !held)
            continue;
        if (mode == 1 && !held)
            return 0;
        return next;
    }
    return 0;
}

uint16_t CFrameTable::FirstChainFrame(uint16_t id, bool onlyMarked, int32_t mode) {
    uint16_t first = id;
    uint16_t marked = 0;
    FrameEntry entry;
    if (GetEntry(id, &entry) >= 0 && (entry.head.flags & kFrameRelayout))
        marked = id;
    uint16_t at = id;
    for (int32_t steps = 0; steps < Count(); ++steps) {
        at = NextInChain(false, at, mode);
        if (at == 0)
            break;
        first = at;
        if (GetEntry(at, &entry) >= 0 && (entry.head.flags & kFrameRelayout))
            marked = at;
    }
    return onlyMarked ? marked : first;
}

CFrame* CFrameTable::FirstShownFrameOfStory(uint16_t id) {
    FrameEntry entry;
    if (GetEntry(id, &entry) < 0)
        return nullptr;
    if (entry.head.Has(kEntryHeld))
        return entry.head.Has(kEntryLoaded) ? FrameOf(entry.head) : nullptr;
    uint16_t start = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const FrameEntry other = EntryAt(i);
        if (other.storyId == entry.storyId && other.head.Has(kEntryHeld))
            start = other.head.id;
    }
    if (start == 0)
        return nullptr;
    uint16_t earliest = start;
    for (uint16_t at = start; (at = NextInChain(false, at, 2)) != 0;)
        earliest = at;
    return GetLoadedFrame(earliest);
}

CFrame* CFrameTable::FrameShowingEnd(CFrame* frame) {
    FrameEntry entry;
    if (GetEntry(frame->ident.frameId, &entry) < 0)
        return frame;
    uint16_t earliest = frame->ident.frameId;
    FrameEntry previous;
    for (int32_t steps = 0; steps < Count() && GetEntry(entry.previous, &previous) >= 0; ++steps) {
        if (!(previous.textEnd == entry.textEnd))
            break;
        earliest = previous.head.id;
        entry = previous;
    }
    return GetShownFrame(earliest);
}

bool CFrameTable::SetTextEnd(uint16_t id, const TextPosition& end) {
    FrameEntry entry;
    const int32_t index = GetEntry(id, &entry);
    if (index < 0)
        return false;
    const bool changed = !(entry.textEnd == end);
    entry.textEnd = end;
    entry.head.flags &= uint8_t(~kFrameRelayout);
    PutEntryAt(index, entry);
    if (changed && entry.next)
        MarkAndBegin(entry.next);
    return changed;
}

void CFrameTable::GetChainRange(uint16_t id, TextPosition* start, TextPosition* end) {
    FrameEntry entry;
    GetEntry(id, &entry);
    *end = entry.textEnd;
    FrameEntry previous;
    *start = entry.previous && GetEntry(entry.previous, &previous) >= 0 ? previous.textEnd : TextPosition{};
}

void CFrameTable::MarkForRelayout(uint16_t id) {
    FrameEntry entry;
    const int32_t index = GetEntry(id, &entry);
    if (index < 0)
        return;
    entry.head.flags |= kFrameRelayout;
    PutEntryAt(index, entry);
}

void CFrameTable::SetStoryId(uint16_t id, uint16_t storyId) {
    FrameEntry entry;
    const int32_t index = GetEntry(id, &entry);
    if (index < 0)
        return;
    entry.storyId = storyId;
    entry.head.flags |= kFrameRelayout;
    PutEntryAt(index, entry);
    if (entry.head.Has(kEntryLoaded))
        if (CFrame* frame = FrameOf(entry.head))
            frame->SetStoryId(storyId);
}

void CFrameTable::MarkStoryForRelayout(bool spreadOnly, uint16_t storyId) {
    for (int32_t i = 0; i < Count(); ++i) {
        const FrameEntry entry = EntryAt(i);
        if ((entry.type != kFrameText && entry.type != kFrameNotes) ||
            (storyId != 0 && entry.storyId != storyId) || (spreadOnly && !entry.head.Has(kEntryHeld)))
            continue;
        MarkAndBegin(entry.head.id);
    }
}

void CFrameTable::ReplaceStoryId(uint16_t oldId, uint16_t newId) {
    for (int32_t i = 0; i < Count(); ++i) {
        FrameEntry entry = EntryAt(i);
        if (entry.type != kFrameText || entry.storyId != oldId)
            continue;
        entry.storyId = newId;
        entry.head.flags |= kFrameRelayout;
        PutEntryAt(i, entry);
        const bool loaded = entry.head.Has(kEntryLoaded);
        if (!loaded && LoadAt(i, 0) != 0)
            continue;
        if (CFrame* frame = FrameOf(EntryAt(i).head))
            frame->SetStoryId(newId);
        if (!loaded) {
            GetEntry(i, &cursor_);
            current_ = i;
            UnloadCursor();
            PutEntry(i, cursor_);
        }
    }
    current_ = -1;
}

int32_t CFrameTable::GetSelection(uint16_t id, int32_t which, int32_t* offset, uint16_t* paragraph) {
    FrameEntry entry;
    const int32_t index = GetEntry(id, &entry);
    const TextPosition& p = which == 0 ? entry.selectionStart : entry.selectionEnd;
    *offset = p.offset;
    *paragraph = p.paragraph;
    return index;
}

int32_t CFrameTable::SetSelection(uint16_t id, int32_t which, int32_t offset, uint16_t paragraph) {
    FrameEntry entry;
    const int32_t index = GetEntry(id, &entry);
    if (index < 0)
        return -1;
    TextPosition& p = which == 0 ? entry.selectionStart : entry.selectionEnd;
    p.offset = offset;
    p.paragraph = paragraph;
    PutEntryAt(index, entry);
    return index;
}

void CFrameTable::SetHighlightShown(CFrame* frame, bool shown) {
    const int32_t index = FindFrame(frame);
    if (index < 0)
        return;
    uint8_t* at = RecordAt(index);
    at[16] = shown ? uint8_t(at[16] | kFrameHighlight) : uint8_t(at[16] & ~kFrameHighlight);
}

void CFrameTable::SetStoryHighlightShown(CFrame* frame, bool shown) {
    const int32_t index = FindFrame(frame);
    if (index < 0)
        return;
    const uint16_t story = EntryAt(index).storyId;
    for (int32_t i = 0; i < Count(); ++i) {
        if (TypeAt(i) != kFrameText || EntryAt(i).storyId != story)
            continue;
        uint8_t* at = RecordAt(i);
        at[16] = shown ? uint8_t(at[16] | kFrameHighlight) : uint8_t(at[16] & ~kFrameHighlight);
    }
}

bool CFrameTable::IsHighlightShown(CFrame* frame) {
    const int32_t index = FindFrame(frame);
    return index >= 0 && (FlagsAt(index) & kFrameHighlight) != 0;
}

void CFrameTable::InvalidateChainFrom(uint16_t id) {
    for (uint16_t at = id; (at = NextInChain(true, at, 2)) != 0;)
        MarkForRelayout(at);
    if (!document_)
        return;
    CCurrPage* page = document_->CurrPage();
    if (document_->currentTool != kTextTool || host::InputTracker::instance().waitingKeys() > 0)
        page->RedrawPage(PageRedraw::kMarks);
    else if (!page->PaintPending())
        page->RedrawPage(PageRedraw::kMarks | PageRedraw::kLater);
}

// ---- document ----

int32_t CFrameTable::SaveFrames(FileHandle file, int32_t position) {
    int32_t result = 0;
    if (position != -1 && (result = FileSeek(file, SeekFromStart, position)) != 0)
        return result;
    struct Stored {
        int32_t size;
        int32_t position;
    };
    std::vector<Stored> stored(static_cast<size_t>(Count()));
    for (int32_t i = 0; i < Count(); ++i) {
        SwapEntry entry;
        GetEntry(i, &entry);
        stored[size_t(i)] = Stored{entry.size, entry.position};
        if (EntryAt(i).placement == kPlacementDeleted)
            continue;
        CFrame* frame = entry.Has(kEntryLoaded) ? FrameOf(entry) : nullptr;
        bool loadedToSave = false;
        std::vector<uint8_t> record;
        bool haveRecord = false;
        if (!frame) {
            if (IsPictureType(TypeAt(i)) && LoadAt(i, 0) == 0) {
                GetEntry(i, &entry);
                frame = FrameOf(entry);
                entry.flags |= kFrameLoadedToSave;
                loadedToSave = true;
            } else {
                record.resize(size_t(std::max(entry.size, 0)));
                haveRecord = entry.Has(kEntryStored) && SwapFile() &&
                             SwapFile()->ReadAt(entry.position, entry.size, record.data()) == 0;
            }
        }
        int32_t at = 0;
        result += FileTell(file, &at);
        entry.position = at;
        if (frame) {
            result += frame->Write(file, -1);
            entry.size = frame->GetRecordSize();
        } else if (haveRecord) {
            result += FileWrite(file, record.data(), entry.size);
        } else {
            entry.size = 0;
            ShowErrorAlertById(GroupFrameManager, kMessageSaveFrame, 0);
            result += kSwapDocumentWrite;
        }
        if (loadedToSave) {
            // Back to the swap file as it was before the document got it.
            cursor_ = entry;
            cursor_.size = stored[size_t(i)].size;
            cursor_.position = stored[size_t(i)].position;
            current_ = i;
            UnloadCursor();
            cursor_.flags &= uint8_t(~kFrameLoadedToSave);
            stored[size_t(i)] = Stored{cursor_.size, cursor_.position};
            const int32_t documentSize = entry.size;
            entry = cursor_;
            entry.size = documentSize;
            entry.position = at;
        }
        PutEntry(i, entry);
    }
    result += static_cast<CFrameElementIO&>(ElementIO()).WriteBlock(file);
    for (int32_t i = 0; i < Count(); ++i) {
        uint8_t* at = RecordAt(i);
        SwapEntry entry = ReadSwapEntry(at);
        entry.size = stored[size_t(i)].size;
        entry.position = stored[size_t(i)].position;
        WriteSwapEntry(entry, at);
    }
    current_ = -1;
    return result;
}
