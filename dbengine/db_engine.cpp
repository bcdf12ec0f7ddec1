#include "dbengine/db_engine.h"

#include "dbengine/db_error.h"
#include "dbengine/db_host.h"
#include "dbengine/delivery_point.h"
#include "dbengine/database_paths.h"
#include "dbengine/progress_texts.h"
#include "host/error_codes.h"
#include "platform/alerts.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Database messages (string 200 + n).
constexpr int32_t kMsgDamaged = 8;
constexpr int32_t kMsgTooManyRecords = 10;
constexpr uint8_t kDamagedImageFlags = 0xFF;

}  // namespace

int32_t RecordsPerProgressStep(int32_t recordCount) {
    if (recordCount < 500)
        return 0;
    if (recordCount < 1000)
        return 100;
    if (recordCount < 5000)
        return 200;
    if (recordCount < 10000)
        return 500;
    if (recordCount < 40000)
        return 1000;
    return 100;
}

DBCategoryWords CategoryWordsOf(const DBHeader& header) {
    DBCategoryWords words;
    words.showAll = header.showAll;
    std::copy(std::begin(header.categoryChoice), std::end(header.categoryChoice), words.chosen);
    return words;
}

CategoryMask CategoryMaskFromFlags(const int32_t* chosen) {
    CategoryMask mask = 0;
    for (int32_t i = 0; i < kCategoryCount; ++i) {
        if (chosen[i] != 0)
            mask |= CategoryMask(1) << i;
    }
    return mask;
}

CDBEngine::CDBEngine()
    : current_(std::make_unique<CDBRecord>()),
      committed_(std::make_unique<CDBRecord>()),
      scratch_(std::make_unique<CDBRecord>()),
      bookmark_(std::make_unique<CDBRecord>()) {
    for (CDBRecord* record : {current_.get(), committed_.get(), scratch_.get(), bookmark_.get()})
        record->SetMemoFile(&memo_);
    InitCache();
}

CDBEngine::~CDBEngine() {
    if (open_)
        Close(DiscardIndex::kYes, ShowProgress::kYes);
    FreeCache();
}

// ---- Files

int32_t CDBEngine::Open(const PathRecord& path, int32_t, int32_t mode) {
    FileHandle file = kInvalidFileHandle;
    if (int32_t code = FileOpenExisting(path, FileAccessReadWrite, &file); code != 0) {
        ShowFileErrorAlert(code);
        return code;
    }
    path_ = path;
    recordFile_ = file;
    if (mode == 2 && OpenIndex(path_) != 0) {
        CloseIndex(true);
        FileClose(recordFile_);
        recordFile_ = kInvalidFileHandle;
        return 1;
    }
    const PathRecord memoPath = WithExtension(path_, ".mbl");
    if (memo_.Open(memoPath) != 0) {
        char question[640];
        std::snprintf(question, sizeof question,
                      "The ( %s.mbl )  database file not found or incorrect. Create a new one? \n"
                      "( In this case some database data will be lost ). ",
                      path_.name);
        if (ShowConfirmAlert(question, 0) == 1) {
            if (int32_t code = memo_.Create(memoPath); code != 0)
                ShowFileErrorAlert(code);
        }
    }
    open_ = 1;
    return 0;
}

int32_t CDBEngine::Create(const PathRecord& path) {
    path_ = path;
    madeRecordFile_ = madeMemoFile_ = false;
    // What a stopped Save As left there must not take the new files' place
    // when they are next opened.
    if (int32_t code = ReplacingDatabaseFiles(path_).Settle(); code != 0) {
        ShowFileErrorAlert(code);
        return code;
    }
    return CreateFiles();
}

int32_t CDBEngine::CreateFiles() {
    FileHandle file = kInvalidFileHandle;
    if (int32_t code = FileCreateAlways(path_, FileAccessReadWrite, &file); code != 0) {
        ShowFileErrorAlert(code);
        return code;
    }
    recordFile_ = file;
    madeRecordFile_ = true;
    if (OpenIndex(path_) != 0) {
        FileClose(recordFile_);
        recordFile_ = kInvalidFileHandle;
        return 1;
    }
    if (int32_t code = memo_.Create(WithExtension(path_, ".mbl"), &madeMemoFile_); code != 0) {
        ShowFileErrorAlert(code);
        CloseIndex(true);
        FileClose(recordFile_);
        recordFile_ = kInvalidFileHandle;
        return code;
    }
    open_ = 1;
    return 0;
}

int32_t CDBEngine::Close(DiscardIndex discardIndex, ShowProgress showProgress) {
    if (!open_)
        return 0;
    std::unique_ptr<DBProgress> working;
    if (showProgress == ShowProgress::kYes)
        working = DatabaseHost().OpenWorking(WorkingText(kWorkingClosing).c_str(), 0);
    // Edits still in the cache reach the file whether or not it is packed.
    FlushCache();
    int32_t result = 0;
    if (totalRecords_ > 0)
        result = Pack();
    FileClose(recordFile_);
    recordFile_ = kInvalidFileHandle;
    CloseIndex(discardIndex == DiscardIndex::kYes);
    memo_.Close();
    EmptySlots();
    open_ = 0;
    return result;
}

void CDBEngine::RemoveCreatedFiles() {
    EmptySlots();
    FileClose(recordFile_);
    recordFile_ = kInvalidFileHandle;
    CloseIndex(true);
    memo_.Close();
    open_ = 0;
    if (madeRecordFile_)
        FileDelete(path_);
    if (madeMemoFile_)
        FileDelete(WithExtension(path_, ".mbl"));
    madeRecordFile_ = madeMemoFile_ = false;
}

void CDBEngine::SyncHeaderCounts(bool load, DBHeader* header) {
    if (load) {
        totalRecords_ = header->totalRecords;
        viewRecords_ = header->viewRecords;
        deletedRecords_ = header->deletedRecords;
        emptyRecords_ = header->emptyRecords;
        row_ = header->currentRow;
        damaged_ = 0;
        indexOutOfStep_ = 0;
        return;
    }
    header->damaged = damaged_;
    header->indexOutOfStep = indexOutOfStep_;
    header->totalRecords = totalRecords_;
    header->viewRecords = viewRecords_;
    header->deletedRecords = deletedRecords_;
    header->emptyRecords = emptyRecords_;
    header->currentRow = committedRow_;
}

int32_t CDBEngine::RecordFileSize() { return FileLength(); }

int32_t CDBEngine::FileLength() const {
    int32_t length = 0;
    if (recordFile_ == kInvalidFileHandle || FileGetLength(recordFile_, &length) != 0)
        return 0;
    return length;
}

bool CDBEngine::CheckDiskSpace(double bytes) {
    if (HasDiskSpace(bytes))
        return true;
    ShowDBError("Disk is Full.", 0);
    return false;
}

bool CDBEngine::HasDiskSpace(double bytes) const {
    char text[kPathTextMax + 1];
    PathToString(path_, text);
    return GetDiskFreeBytes(text) >= bytes;
}

std::string CDBEngine::DatabaseName() const { return std::string(path_.name) + path_.extension; }

// ---- Record images

int32_t CDBEngine::ReadAt(int32_t position, void* bytes, int32_t count) {
    if (int32_t code = FileSeek(recordFile_, SeekFromStart, position); code != 0)
        return code;
    return FileRead(recordFile_, bytes, count);
}

bool CDBEngine::ReadImage(int32_t position, uint8_t* image, int32_t* next) {
    *next = position;
    // One read of the longest image there can be, with whatever follows the
    // record: a seek and a read for its head and again for the rest cost a
    // merge print a tenth of its time.
    int32_t got = 0;
    if (FileReadAt(recordFile_, position, image, kMaxRecordImageLength, &got) != 0 ||
        got < kRecordHeadSize + 1)
        return false;
    const int32_t length = RecordImageLength(image);
    if (image[0] != kRecordMark || length > kMaxRecordImageLength || length < kRecordHeadSize + 1 ||
        length > got)
        return false;
    ++counters_.recordReads;
    *next = position + length;
    return true;
}

int32_t CDBEngine::ReadRecordImage(int32_t position, uint8_t* image, int32_t length) {
    if (position == -1) {
        std::memset(image, 0, size_t(kMaxRecordImageLength));
        BlankRecordImage(image);
        return -1;
    }
    if (length != -1) {
        if (ReadAt(position, image, length) != 0)
            return -1;
        return position + length;
    }
    int32_t next = 0;
    if (!ReadImage(position, image, &next)) {
        std::memset(image, 0, size_t(kMaxRecordImageLength));
        BlankRecordImage(image);
        image[kRecordFlagsOffset] = kDamagedImageFlags;
        MarkDamaged();
        return FileLength();
    }
    return next;
}

int32_t CDBEngine::ReadRecordImage(int32_t position, CDBRecord* record, int32_t length) {
    return ReadRecordImage(position, record->Image(), length);
}

int32_t CDBEngine::WriteRecordImage(int32_t position, const uint8_t* image, int32_t length) {
    if (position == -1)
        return 0;
    if (int32_t code = FileSeek(recordFile_, SeekFromStart, position); code != 0)
        return code;
    return FileWrite(recordFile_, image, length);
}

void CDBEngine::MarkDamaged() {
    totalRecords_ = -1;
    deletedRecords_ = -1;
    emptyRecords_ = 0;
    damaged_ = 1;
    ClearIndex();
    ShowDBError(nullptr, kMsgDamaged);
}

bool CDBEngine::ReadStoredRecord(int32_t position) {
    const int32_t slot = FindCacheSlot(position);
    if (slot >= 0) {
        std::memcpy(scratch_->Image(), SlotImage(slot), size_t(kMaxRecordImageLength));
        return true;
    }
    const int32_t damagedBefore = damaged_;
    ReadRecordImage(position, scratch_.get(), -1);
    return damaged_ == damagedBefore;
}

bool CDBEngine::LocateStoredKey(int32_t position) {
    if (position < 0 || !ReadStoredRecord(position))
        return false;
    BuildKeyOf(*scratch_, position, &storedKey_);
    return true;
}

// ---- Current record

bool CDBEngine::IsFieldChanged(int32_t field, bool compareLengths) const {
    char now[kFieldTextBufferSize];
    char before[kFieldTextBufferSize];
    const int32_t nowLength = current_->GetFieldText(field, now);
    const int32_t beforeLength = committed_->GetFieldText(field, before);
    if (compareLengths && nowLength != beforeLength)
        return true;
    return std::memcmp(now, before, size_t(std::min(nowLength, beforeLength))) != 0;
}

void CDBEngine::KeepCurrentRecord() {
    committed_->CopyFrom(*current_);
    committedRow_ = row_;
    committedPosition_ = position_;
}

void CDBEngine::RevertCurrentRecord(bool restoreRecord) {
    row_ = committedRow_;
    position_ = committedPosition_;
    if (restoreRecord)
        current_->CopyFrom(*committed_);
}

void CDBEngine::Bookmark(bool restore) {
    if (restore) {
        current_->CopyFrom(*bookmark_);
        row_ = bookmarkRow_;
        position_ = bookmarkPosition_;
    } else {
        bookmark_->CopyFrom(*current_);
        bookmarkRow_ = row_;
        bookmarkPosition_ = position_;
    }
}

void CDBEngine::SetDeliveryPoint() {
    char zip[kFieldTextBufferSize];
    char point[3] = {};
    if (current_->GetFieldText(FieldZipCode, zip) == 12) {
        point[0] = zip[10];
        point[1] = zip[11];
    } else {
        char street[kFieldTextBufferSize];
        char city[kFieldTextBufferSize];
        current_->GetFieldText(FieldStreet, street);
        current_->GetFieldText(FieldCity, city);
        DeliveryPointDigits(street, city, point);
    }
    current_->SetFieldText(FieldDeliveryPoint, point);
}

void CDBEngine::BlankCurrent() {
    current_->Clear();
    position_ = -1;
    row_ = -1;
}

int32_t CDBEngine::LiveRecordsInFile() const {
    return std::max(0, totalRecords_ - std::max(0, deletedRecords_));
}

int32_t CDBEngine::StoredMemoBytes(const CDBRecord& record) const {
    return record.MemoLength(FieldImage) + record.MemoLength(FieldNotes);
}

// ---- Record operations

int32_t CDBEngine::AddRecord(ComputeRow computeRow, KeepCurrent keep) {
    // The file, not the view, holds the records: a filtered view is smaller.
    if (LiveRecordsInFile() >= kMaxDatabaseRecords) {
        ShowDBError(nullptr, kMsgTooManyRecords);
        return -1;
    }
    const int32_t position = std::max(FileLength(), dataStart_);
    SetDeliveryPoint();
    if (!InsertKeyAt(position))
        return -1;
    const DBIndexEntry inserted = keyEntry_;
    const int32_t previousRow = row_;
    const int32_t previousPosition = position_;
    position_ = position;
    current_->SetFlag(RecordGrew | RecordChanged, false);
    row_ = computeRow == ComputeRow::kYes ? CurrentRow(false) : -1;
    AdjustCachedRows(row_, true);
    if (int32_t code = StoreCurrent(position_, row_, true); code != 0) {
        // Nothing of the record may stay behind: its key, its row, its bytes.
        AdjustCachedRows(row_, false);
        index_.Delete(inserted);
        FileSetLength(recordFile_, position);
        position_ = previousPosition;
        row_ = previousRow;
        ShowFileErrorAlert(code);
        return -1;
    }
    if (IsCurrentEmpty())
        ++emptyRecords_;
    ++viewRecords_;
    ++totalRecords_;
    if (keep == KeepCurrent::kYes)
        KeepCurrentRecord();
    return position;
}

int32_t CDBEngine::UpdateRecord(ComputeRow computeRow, KeepCurrent keep) {
    SetDeliveryPoint();
    if (position_ == -1) {
        if (current_->HasFlag(RecordChanged))
            current_->SetFlag(RecordEmpty, false);
        return AddRecord(computeRow, keep) >= 0 ? UpdateAdded : UpdateNothing;
    }
    if (!current_->HasFlag(RecordChanged))
        return UpdateNothing;
    // What the file (or cache) holds: its key is the one in the view index
    // and its length the place the record occupies.
    if (!LocateStoredKey(position_))
        return UpdateNothing;
    current_->SetFlag(RecordChanged, false);
    if (IsCurrentEmpty()) {
        current_->SetFlag(RecordEmpty, false);
        emptyRecords_ = std::max(0, emptyRecords_ - 1);
    }
    BuildKeyOf(*current_, position_, &keyEntry_);
    int32_t outcome = std::strcmp(keyEntry_.key, storedKey_.key) == 0 ? UpdateInPlace : UpdateRekeyed;
    if (current_->HasFlag(RecordGrew)) {
        current_->SetFlag(RecordGrew, false);
        outcome += 10;
    }
    const bool rekey = outcome == UpdateRekeyed || outcome == UpdateMovedRekeyed;
    const int32_t fileLength = FileLength();
    const bool move = outcome >= UpdateMoved && position_ + scratch_->ImageLength() != fileLength;
    if (move) {
        // The new copy reaches the end of the file before the old one is
        // given up, so a write that fails leaves the record where it was.
        int32_t code = WriteRecordImage(fileLength, current_->Image(), current_->ImageLength());
        if (code == 0)
            code = MarkOldCopyDeleted(position_);
        if (code != 0) {
            FileSetLength(recordFile_, fileLength);
            current_->SetFlag(RecordChanged, true);
            ShowFileErrorAlert(code);
            return UpdateNothing;
        }
    }
    if (rekey)
        AdjustCachedRows(row_, false);
    if (move) {
        position_ = fileLength;
        if (!rekey)
            UpdateKeyPosition();
    }
    if (rekey) {
        RekeyCurrent();
        row_ = computeRow == ComputeRow::kYes ? CurrentRow(false) : -1;
        AdjustCachedRows(row_, true);
    }
    // A moved record is in the file already: writing it again could only
    // fail after the old copy was given up.
    if (int32_t code = move ? 0 : StoreCurrent(position_, row_, outcome >= UpdateMoved); code != 0) {
        // Not stored: the edit stays pending in the current record.
        current_->SetFlag(RecordChanged, true);
        ShowFileErrorAlert(code);
        return UpdateNothing;
    }
    if (keep == KeepCurrent::kYes)
        KeepCurrentRecord();
    return outcome;
}

int32_t CDBEngine::MarkOldCopyDeleted(int32_t position) {
    // A changed cache copy reaches the file first, so the flag goes onto
    // the latest image and no stale copy is written over it later.
    InvalidateCache(position);
    const int32_t damagedBefore = damaged_;
    ReadRecordImage(position, scratch_.get(), -1);
    if (damaged_ != damagedBefore)
        return 0;
    scratch_->FreeMemoBlocks(false);
    scratch_->SetFlag(RecordDeleted, true);
    scratch_->SetFlag(RecordEmpty, false);
    if (int32_t code = WriteRecordImage(position, scratch_->Image(), scratch_->ImageLength()); code != 0)
        return code;
    ++totalRecords_;
    ++deletedRecords_;
    return 0;
}

// The copy gets blocks of its own. Should a block or the record not be
// written, the blocks made for it go and the record is as it was.
int32_t CDBEngine::AddDuplicateRecord(ComputeRow computeRow, KeepCurrent keep) {
    const std::vector<uint8_t> original(current_->Image(), current_->Image() + current_->BufferLength());
    std::vector<int32_t> copies;
    int32_t code = 0;
    for (int32_t field : {FieldImage, FieldNotes}) {
        int32_t kind = 0;
        int32_t tag = 0;
        MemHandle data = current_->ReadMemo(field, &kind, &tag);
        current_->SetMemoRef(field, 0);
        if (data) {
            const int32_t copy = memo_.WriteNewBlock(data, kind, tag, &code);
            MemHandleFree(&data);
            if (code != 0)
                break;
            current_->SetMemoRef(field, copy);
            copies.push_back(copy);
        }
    }
    if (code != 0)
        ShowFileErrorAlert(code);
    const int32_t position = code == 0 ? AddRecord(computeRow, keep) : -1;
    if (position < 0) {
        for (const int32_t copy : copies)
            memo_.FreeBlock(copy);
        std::copy(original.begin(), original.end(), current_->Image());
    }
    return position;
}

int32_t CDBEngine::DeleteRecord(bool keep) {
    if (!open_ || position_ < 0)
        return 0;
    if (!DeleteCurrentKey())
        return 0;
    // The stored image is marked, not the edited one: an edit may have
    // grown past the record's place.
    const bool wasEmpty = scratch_->HasFlag(RecordEmpty);
    scratch_->SetFlag(RecordDeleted, true);
    InvalidateCache(position_);
    if (int32_t code = WriteRecordImage(position_, scratch_->Image(), scratch_->ImageLength()); code != 0) {
        // The record is still live in the file: its key goes back.
        DBIndexEntry key = storedKey_;
        index_.Insert(&key);
        ShowFileErrorAlert(code);
        return 0;
    }
    if (pendingMemoBytes_ >= 0)
        pendingMemoBytes_ += StoredMemoBytes(*scratch_);
    ++deletedRecords_;
    if (wasEmpty)
        emptyRecords_ = std::max(0, emptyRecords_ - 1);
    AdjustCachedRows(row_, false);
    --viewRecords_;

    DBIndexEntry entry;
    if (viewRecords_ > 0 && index_.Current(&entry) == 1) {
        position_ = entry.record;
    } else if (viewRecords_ > 0 && StepIndex(false, &entry) == 1) {
        position_ = entry.record;
        row_ = row_ > 0 ? row_ - 1 : -1;
    } else {
        BlankCurrent();
    }
    if (position_ >= 0)
        LoadThroughCache(position_, row_);
    if (keep)
        KeepCurrentRecord();
    return 1;
}

bool CDBEngine::RestoreDeletedRecord(int32_t position) {
    if (!open_ || position < dataStart_)
        return false;
    InvalidateCache(position);
    const int32_t damagedBefore = damaged_;
    ReadRecordImage(position, scratch_.get(), -1);
    if (damaged_ != damagedBefore || !scratch_->HasFlag(RecordDeleted))
        return false;
    const int32_t place = scratch_->ImageLength();
    scratch_->SetFlag(RecordDeleted, false);
    current_->CopyFrom(*scratch_);
    SetDeliveryPoint();
    // The record goes back into its own place; a delivery point that would
    // not fit stays as it was stored.
    if (current_->ImageLength() > place)
        current_->CopyFrom(*scratch_);
    if (pendingMemoBytes_ >= 0)
        pendingMemoBytes_ = std::max(0, pendingMemoBytes_ - StoredMemoBytes(*current_));
    if (!InsertKeyAt(position))
        return false;
    position_ = position;
    current_->SetFlag(RecordGrew, false);
    current_->SetFlag(RecordChanged, true);
    ++viewRecords_;
    deletedRecords_ = std::max(0, deletedRecords_ - 1);
    if (IsCurrentEmpty())
        ++emptyRecords_;
    row_ = CurrentRow(false);
    AdjustCachedRows(row_, true);
    if (int32_t code = StoreCurrent(position_, row_, true); code != 0)
        ShowFileErrorAlert(code);
    KeepCurrentRecord();
    return true;
}

int32_t CDBEngine::GoToRecordAt(int32_t position, int32_t row, SeekIndex seek, KeepCurrent keep) {
    LoadThroughCache(position, row);
    position_ = position;
    row_ = position < 0 ? -1 : row;
    if (seek == SeekIndex::kYes && position >= 0)
        SeekCurrentKey(true);
    if (keep == KeepCurrent::kYes)
        KeepCurrentRecord();
    return position;
}

int32_t CDBEngine::GoToRowDirect(int32_t row, bool keep) {
    const int32_t position = RowToPosition(row, false);
    return GoToRecordAt(position, row, SeekIndex::kNo, keep ? KeepCurrent::kYes : KeepCurrent::kNo);
}

int32_t CDBEngine::MoveBy(bool seekFirst, int32_t count, bool load, bool keep) {
    if (viewRecords_ <= 0 || (seekFirst && !SeekCurrentKey(true))) {
        if (seekFirst)
            index_.Rewind();
        BlankCurrent();
        KeepCurrentRecord();
        return -1;
    }
    const bool forward = count >= 0;
    const int32_t wanted = count < 0 ? -count : count;
    DBIndexEntry entry;
    int32_t walked = 0;
    while (walked < wanted) {
        if (StepIndex(forward, &entry) != 1) {
            // Off either end: back onto the last (or first) entry.
            StepIndex(!forward, &entry);
            break;
        }
        ++walked;
    }
    if (index_.Current(&entry) != 1) {
        BlankCurrent();
        KeepCurrentRecord();
        return -1;
    }
    const int32_t previousRow = row_;
    position_ = entry.record;
    row_ = previousRow >= 0 ? previousRow + (forward ? walked : -walked) : CurrentRow(false);
    if (load)
        LoadThroughCache(position_, row_);
    if (keep)
        KeepCurrentRecord();
    return walked == wanted ? position_ : -1;
}

int32_t CDBEngine::CurrentRow(bool seekFirst) {
    if (position_ < 0)
        return -1;
    DBIndexEntry entry;
    const bool standing = !seekFirst && index_.Current(&entry) == 1 && entry.record == position_;
    if (!standing && !SeekCurrentKey(true))
        return -1;
    index_.Current(&entry);
    return RowOfIndexEntry(entry);
}

// Counts the entries before the one the index stands on, then stands on it
// again.
int32_t CDBEngine::RowOfIndexEntry(const DBIndexEntry& entry) {
    int32_t row = 0;
    DBIndexEntry before;
    while (StepIndex(false, &before) == 1)
        ++row;
    index_.Seek(entry);
    return row;
}

int32_t CDBEngine::StepIndex(bool forward, DBIndexEntry* entry) {
    const int32_t result = forward ? index_.Next(entry) : index_.Prev(entry);
    if (result == kIndexFound)
        ++counters_.indexSteps;
    return result;
}
