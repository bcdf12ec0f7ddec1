// The record cache: recently used and prefetched records with their rows,
// and the walks that turn a row into a record position.
#include "dbengine/db_engine.h"

#include "platform/input_state.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Holds a fixed set of record images in memory, each with its row, file position and dirty flag,
// and turns view rows into file positions by walking the index. Loads and stores of the current
// record pass through here; a slot that is reused or invalidated is written back first if it is
// dirty. Slots are handed out in ring order through cacheCursor_, which prefetching moves too. Row
// lookups try the cached rows first and fall back to a walk from the start of the index.
constexpr int32_t kPrefetchWaitCursorRows = 500;

}  // namespace

// The cache counts as enabled only once the image buffer exists. When memory runs out the engine
// works on without it, since loads and stores then go straight to the file.
void CDBEngine::InitCache() {
    cacheEnabled_ = 0;
    EmptySlots();
    try {
        cacheImages_.assign(size_t(kCacheSlotCount) * kMaxRecordImageLength, 0);
    } catch (const std::bad_alloc&) {
        cacheImages_.clear();
        return;
    }
    cacheEnabled_ = 1;
}

void CDBEngine::FreeCache() {
    // The flush must come before the buffer is cleared, or the changes held only in dirty slots
    // are lost.
    FlushCache();
    cacheImages_.clear();
    cacheImages_.shrink_to_fit();
    cacheEnabled_ = 0;
    EmptySlots();
}

// Nothing is written back here, so a caller that still needs dirty images flushes first. The
// cursor is left on the last slot so that the next one handed out is slot 0.
void CDBEngine::EmptySlots() {
    slots_.fill(DBCacheSlot{});
    cacheCursor_ = kCacheSlotCount - 1;
}

void CDBEngine::WriteBackSlot(int32_t slot) {
    DBCacheSlot& s = slots_[size_t(slot)];
    // A negative position marks an empty slot, which has no place in the file to go to.
    if (!s.dirty || s.position < 0)
        return;
    const uint8_t* image = SlotImage(slot);
    WriteRecordImage(s.position, image, RecordImageLength(image));
    s.dirty = 0;
}

void CDBEngine::FlushCache() {
    if (cacheImages_.empty())
        return;
    for (int32_t i = 0; i < kCacheSlotCount; ++i)
        WriteBackSlot(i);
}

// Changes made directly in the file reach the cached copies this way. Dirty slots are written
// first so the reread cannot undo them; a slot whose image cannot be read again is emptied.
void CDBEngine::ReloadCache() {
    if (cacheImages_.empty())
        return;
    for (int32_t i = 0; i < kCacheSlotCount; ++i) {
        WriteBackSlot(i);
        DBCacheSlot& s = slots_[size_t(i)];
        if (s.position < 0)
            continue;
        int32_t next = 0;
        if (!ReadImage(s.position, SlotImage(i), &next))
            s = DBCacheSlot{};
    }
}

void CDBEngine::InvalidateCache(int32_t position) {
    if (cacheImages_.empty())
        return;
    for (int32_t i = 0; i < kCacheSlotCount; ++i) {
        DBCacheSlot& s = slots_[size_t(i)];
        // -2 drops every slot and a position from 0 up drops only its own; other negative values
        // match nothing.
        if (position == -2 || (position >= 0 && s.position == position)) {
            WriteBackSlot(i);
            s = DBCacheSlot{};
        }
    }
}

// The slot's former image is saved, but its entry stays in place, so the caller must overwrite or
// clear it.
int32_t CDBEngine::NextCacheSlot() {
    cacheCursor_ = (cacheCursor_ + 1) % kCacheSlotCount;
    WriteBackSlot(cacheCursor_);
    return cacheCursor_;
}

int32_t CDBEngine::LoadIntoCache(int32_t position, int32_t row) {
    const int32_t slot = NextCacheSlot();
    DBCacheSlot& s = slots_[size_t(slot)];
    // The old entry goes before the read, so that a read that fails cannot leave new bytes under
    // the old position.
    s = DBCacheSlot{};
    ReadRecordImage(position, SlotImage(slot), -1);
    // A blank or a damaged image is no record's copy.
    if (position >= 0 && SlotImage(slot)[kRecordFlagsOffset] != 0xFF)
        s = {0, row, position};
    // The slot is returned even when it was left empty, because LoadThroughCache copies its image
    // into the current record either way.
    return slot;
}

int32_t CDBEngine::FindCacheSlot(int32_t position) const {
    if (!cacheEnabled_ || position < 0)
        return -1;
    for (int32_t i = 0; i < kCacheSlotCount; ++i) {
        if (slots_[size_t(i)].position == position)
            return i;
    }
    return -1;
}

// Gives the record's position, not its slot. Slots whose row is unknown hold -1 and cannot match,
// as negative rows are refused above.
int32_t CDBEngine::FindCachedRow(int32_t row) const {
    if (!cacheEnabled_ || row < 0)
        return -1;
    for (const DBCacheSlot& s : slots_) {
        if (s.position >= 0 && s.row == row)
            return s.position;
    }
    return -1;
}

// Keeps cached row numbers in step with the view. With rows 5 and 7 cached, an insertion at 5
// makes them 6 and 8, while a removal of 5 makes them -1 and 6. A negative row forgets all row
// numbers, but the images can still be found by position.
void CDBEngine::AdjustCachedRows(int32_t row, bool inserted) {
    for (DBCacheSlot& s : slots_) {
        if (row < 0) {
            s.row = -1;
        } else if (s.row >= 0) {
            if (inserted) {
                if (s.row >= row)
                    ++s.row;
            } else if (s.row == row) {
                s.row = -1;
            } else if (s.row > row) {
                --s.row;
            }
        }
    }
}

void CDBEngine::LoadThroughCache(int32_t position, int32_t row) {
    if (position < 0) {
        current_->Clear();
        return;
    }
    if (!cacheEnabled_) {
        ReadRecordImage(position, current_.get(), -1);
        return;
    }
    int32_t slot = FindCacheSlot(position);
    if (slot >= 0) {
        // -1 stands for an unknown row and must not wipe out a row number the slot already has.
        if (row != -1)
            slots_[size_t(slot)].row = row;
    } else {
        slot = LoadIntoCache(position, row);
    }
    std::memcpy(current_->Image(), SlotImage(slot), size_t(kMaxRecordImageLength));
}

int32_t CDBEngine::StoreThroughCache(int32_t position, int32_t row, bool writeNow) {
    const int32_t length = current_->ImageLength();
    const int32_t slot = FindCacheSlot(position);
    if (slot >= 0) {
        DBCacheSlot& s = slots_[size_t(slot)];
        std::memcpy(SlotImage(slot), current_->Image(), size_t(kMaxRecordImageLength));
        s.row = row;
        s.dirty = 1;
        // The write is put off until the slot is flushed, reused or invalidated, so 0 here means
        // accepted, not yet on file.
        if (!writeNow)
            return 0;
        s.dirty = 0;
        return WriteRecordImage(position, current_->Image(), length);
    }
    // A record without a slot is written at once, whatever writeNow says. It enters the cache only
    // if the write succeeded and the record is not deleted.
    const int32_t code = WriteRecordImage(position, current_->Image(), length);
    if (code == 0 && !IsCurrentDeleted()) {
        const int32_t next = NextCacheSlot();
        std::memcpy(SlotImage(next), current_->Image(), size_t(kMaxRecordImageLength));
        slots_[size_t(next)] = {0, row, position};
    }
    return code;
}

int32_t CDBEngine::StoreCurrent(int32_t position, int32_t row, bool writeNow) {
    if (cacheEnabled_)
        return StoreThroughCache(position, row, writeNow);
    return WriteRecordImage(position, current_->Image(), current_->ImageLength());
}

// Stands the index on the record a cache slot holds, by the key its image
// gives; the current record is left alone.
bool CDBEngine::SeekSlotKey(int32_t slot) {
    // The key is built from a copy in scratch_, so whatever the scratch record held before is
    // lost.
    std::memcpy(scratch_->Image(), SlotImage(slot), size_t(kMaxRecordImageLength));
    DBIndexEntry entry;
    BuildKeyOf(*scratch_, slots_[size_t(slot)].position, &entry);
    if (ResolveEntry(&entry))
        return true;
    if (reportIndexErrors_)
        IndexFailure("[1]", 9);
    return false;
}

int32_t CDBEngine::RowToPosition(int32_t row, bool useCache) {
    if (row < 0 || !index_.IsOpen())
        return -1;
    int32_t best = -1;
    // Walking from the first entry costs row steps, so a slot must be strictly nearer to win. For
    // row 100 with rows 40 and 130 cached, the distances are 60 and 30, and the walk goes 30
    // entries back from 130.
    int32_t bestDistance = row;
    if (useCache && cacheEnabled_) {
        for (int32_t i = 0; i < kCacheSlotCount && bestDistance > 0; ++i) {
            const DBCacheSlot& s = slots_[size_t(i)];
            if (s.position < 0 || s.row < 0)
                continue;
            const int32_t distance = std::abs(s.row - row);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
    }
    DBIndexEntry entry;
    int32_t steps = row;
    if (best >= 0) {
        if (!SeekSlotKey(best))
            return -1;
        // Set here because an exact hit gives zero steps, and the loop below then never fills the
        // entry.
        entry.record = slots_[size_t(best)].position;
        // After Rewind the first step forward lands on row 0, which leaves exactly row more steps
        // for the walk below.
        steps = row - slots_[size_t(best)].row;
    } else if (index_.Rewind() != 1 || StepIndex(true, &entry) != kIndexFound) {
        return -1;
    }
    for (int32_t walked = 0; walked < std::abs(steps); ++walked) {
        if (StepIndex(steps > 0, &entry) != kIndexFound)
            return -1;
    }
    return entry.record;
}

// Besides finding the position, this leaves the index standing on the row, which PrefetchRows
// relies on to step onwards. That is why even a cached row has its key sought.
int32_t CDBEngine::FindRowPosition(int32_t row) {
    if (const int32_t position = FindCachedRow(row); position >= 0) {
        const int32_t slot = FindCacheSlot(position);
        reportIndexErrors_ = 0;
        const bool standing = SeekSlotKey(slot);
        reportIndexErrors_ = 1;
        if (standing)
            return position;
    }
    // The try through the cache stays silent because the walk from the start follows it; only that
    // last one may report an index error.
    reportIndexErrors_ = 0;
    int32_t position = RowToPosition(row, true);
    reportIndexErrors_ = 1;
    if (position < 0)
        position = RowToPosition(row, false);
    return position;
}

int32_t CDBEngine::GoToRow(int32_t row, SeekIndex seek, KeepCurrent keep) {
    int32_t position = FindCachedRow(row);
    if (position < 0) {
        reportIndexErrors_ = 0;
        position = RowToPosition(row, true);
        reportIndexErrors_ = 1;
        if (position < 0)
            position = RowToPosition(row, false);
    }
    return GoToRecordAt(position, row, seek, keep);
}

// Returns the position of the first row, even if the prefetch stops early, or -1 for an empty
// range or a closed database.
int32_t CDBEngine::PrefetchRows(int32_t firstRow, int32_t lastRow) {
    if (lastRow < firstRow || !open_)
        return -1;
    const bool wait = viewRecords_ > kPrefetchWaitCursorRows;
    if (wait)
        ShowWaitCursor();
    const int32_t first = FindRowPosition(firstRow);
    if (first >= 0 && cacheEnabled_) {
        DBIndexEntry entry;
        entry.record = first;
        for (int32_t row = firstRow; row <= lastRow; ++row) {
            // The index already stands on the first row, so stepping begins with the second.
            if (row > firstRow && StepIndex(true, &entry) != kIndexFound)
                break;
            // A record already held only has its row refreshed; reading it again would overwrite
            // changes not yet written.
            if (const int32_t held = FindCacheSlot(entry.record); held >= 0) {
                slots_[size_t(held)].row = row;
                continue;
            }
            // Slots holding the committed record or a row of the range stay.
            int32_t slot = -1;
            for (int32_t tries = 1; tries <= kCacheSlotCount + 1 && slot < 0; ++tries) {
                const int32_t candidate = (cacheCursor_ + tries) % kCacheSlotCount;
                const DBCacheSlot& s = slots_[size_t(candidate)];
                const bool committed = s.position >= 0 && s.position == committedPosition_;
                const bool inRange = s.position >= 0 && s.row >= firstRow && s.row <= lastRow;
                if (!committed && !inRange)
                    slot = candidate;
            }
            // With every slot taken by the range or the committed record, the prefetch ends rather
            // than push out rows it has just loaded.
            if (slot < 0)
                break;
            cacheCursor_ = slot;
            WriteBackSlot(slot);
            DBCacheSlot& s = slots_[size_t(slot)];
            s = DBCacheSlot{};
            // A read that fails shows up as a change in damaged_; the slot then stays empty and
            // the prefetch stops.
            const int32_t damagedBefore = damaged_;
            ReadRecordImage(entry.record, SlotImage(slot), -1);
            if (damaged_ != damagedBefore)
                break;
            s = {0, row, entry.record};
        }
    }
    if (wait)
        ShowArrowCursor();
    return first;
}
