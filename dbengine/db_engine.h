#pragma once
// The storage engine of one open database: the record file (".dbl"), the
// view index (".ibl"), the memo file (".mbl"), the record buffers and the
// record cache. A record is addressed by its position (the byte offset of
// its image in the record file) and by its row (its 0-based place in the
// view); -1 means none for both.
#include "dbengine/db_header.h"
#include "dbengine/db_index.h"
#include "dbengine/db_record.h"
#include "dbengine/field_table.h"
#include "dbengine/memo_file.h"
#include "platform/file_functions.h"
#include "platform/path_record.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDBDocument;
class DBProgress;

constexpr int32_t kMaxDatabaseRecords = 32000;
constexpr int32_t kCacheSlotCount = 46;
// Where records start in a record file: right after the header area.
constexpr int32_t kDefaultDataStart = 8000;

// Whether going to a record also positions the view index on its key.
enum class SeekIndex : uint8_t { kNo, kYes };
// Whether the record gone to also becomes the committed one, the record, row
// and position that a revert returns to.
enum class KeepCurrent : uint8_t { kNo, kYes };
// Whether a stored record's view row is worked out; without, it is -1.
enum class ComputeRow : uint8_t { kNo, kYes };
// Whether closing gives up the index file, so the next open rebuilds it.
enum class DiscardIndex : uint8_t { kNo, kYes };
// Whether closing shows the working window.
enum class ShowProgress : uint8_t { kNo, kYes };

// The category choice of a view: the show-all word, then one word per
// category, category 0 ("Selected") first, as the header keeps them.
struct DBCategoryWords {
    int32_t showAll = 1;
    int32_t chosen[kCategoryCount] = {};
};
DBCategoryWords CategoryWordsOf(const DBHeader& header);
// Bit i - 1 for every non-zero chosen word i (1-14).
CategoryMask CategoryMaskFromFlags(const int32_t* chosen);

// The typed texts of fast fill, by field id.
struct DBFastFillTexts {
    int32_t typed[28] = {};
    char texts[28][64] = {};
};

enum DBFindDirection : int32_t {
    FindFromFirst = 0,
    FindForward = 1,
    FindBackward = 2,
};

enum DBFindKind : int32_t {
    FindOneKind = 1,     // the Find One texts
    FindSearchKind = 2,  // Search All Fields
    FindQueryKind = 3,
    FindKeyKind = 4,  // the key-search text located in the view index
};

enum DBQueryOperator : int32_t {
    QueryStartsWith = 0,
    QueryEndsWith = 1,
    QueryContains = 2,
    QueryNotContains = 3,
    QueryGreater = 4,
    QueryLess = 5,
    QueryLengthEquals = 6,
    QueryLengthNotEquals = 7,
    QueryLengthGreater = 8,
    QueryLengthLess = 9,
    QueryBlank = 10,
    QueryNotBlank = 11,
};

enum DBCategoryOperation : int32_t {
    CategorySet = 1,
    CategoryReset = 2,
    CategoryInvert = 3,
};

enum DBFieldOperation : int32_t {
    FieldOpClear = 0,
    FieldOpTrim = 1,
    FieldOpSet = 2,
    FieldOpReplace = 3,
};

// Results of CDBEngine::UpdateRecord.
enum DBUpdateResult : int32_t {
    UpdateNothing = 0,
    UpdateInPlace = 1,
    UpdateRekeyed = 2,
    UpdateMoved = 11,
    UpdateMovedRekeyed = 12,
    UpdateAdded = 20,
};

struct DBCacheSlot {
    uint8_t dirty = 0;
    int32_t row = -1;
    int32_t position = -1;  // -1: a free slot
};

// What the engine read and walked, for callers that measure it.
struct DBEngineCounters {
    int64_t recordReads = 0;  // record images read from the file
    int64_t indexSteps = 0;   // view index entries stepped over
};

// How a view's category words choose records.
enum DBCategoryViewMode : int32_t {
    CategoryViewAll = 0,              // show-all set, or nothing chosen
    CategoryViewSelected = 1,         // only "Selected" chosen: bit 0
    CategoryViewAnyUser = 2,          // user categories chosen: any of them
    CategoryViewSelectedAndUser = 3,  // both: bit 0 and any of the user ones
};
// The mode, and the chosen user categories (bits 1-13) into userCategories.
int32_t CategoryViewModeOf(const DBCategoryWords& words, CategoryMask* userCategories);

// Records per progress step of a record count: 0 (no progress) under 500.
int32_t RecordsPerProgressStep(int32_t recordCount);

class CDBEngine {
public:
    CDBEngine();
    ~CDBEngine();
    CDBEngine(const CDBEngine&) = delete;
    CDBEngine& operator=(const CDBEngine&) = delete;

    // ---- Files
    // Mode 2 also makes a new empty view index; mode 0 leaves it to the
    // caller. 0 when open; a file error's code (its box shown) or 1 when the
    // index could not be made.
    int32_t Open(const PathRecord& path, int32_t value, int32_t mode);
    // New record, index and memo files; 0 or the error code (box shown).
    int32_t Create(const PathRecord& path);
    int32_t CreateFiles();
    // For a new database that could not be made whole: its files closed,
    // nothing written back, and those the last Create made removed; a
    // file it never got to is left alone.
    void RemoveCreatedFiles();
    // Writes the cache back, packs when worthwhile and the file holds
    // records, closes every file. 0, or the error of a pack that failed
    // (the files are then as they were).
    int32_t Close(DiscardIndex discardIndex, ShowProgress showProgress);
    bool IsOpen() const { return open_ != 0; }
    void SyncHeaderCounts(bool load, DBHeader* header);
    int32_t RecordFileSize();
    // False with the box "Disk is Full." when fewer bytes are free.
    bool CheckDiskSpace(double bytes);
    // The same, told to no one.
    bool HasDiskSpace(double bytes) const;
    // The free bytes a view rebuild needs on the database's disk.
    static constexpr double kRebuildDiskReserve = 50000;

    void SetOwner(CDBDocument* owner) { owner_ = owner; }
    CDBDocument* Owner() const { return owner_; }
    void SetDataStart(int32_t dataStart) { dataStart_ = dataStart; }
    int32_t DataStart() const { return dataStart_; }
    FileHandle RecordFile() const { return recordFile_; }
    const PathRecord& Path() const { return path_; }
    // Name and extension, as progress windows show it.
    std::string DatabaseName() const;
    CDBMemoFile& MemoFile() { return memo_; }
    CDBIndex& Index() { return index_; }
    void SetDropEmpty(bool drop) { dropEmpty_ = drop ? 1 : 0; }
    bool IsDamaged() const { return damaged_ != 0; }
    bool IsIndexOutOfStep() const { return indexOutOfStep_ != 0; }
    int32_t PendingMemoBytes() const { return pendingMemoBytes_; }

    // ---- Record images
    // Position -1 gives a blank image. With length -1 one whole image is
    // read (a bad mark or length marks the database damaged and gives a
    // blank image with flags 0xFF, returning the file's length); otherwise
    // that many raw bytes. Returns the position after what was read.
    int32_t ReadRecordImage(int32_t position, uint8_t* image, int32_t length);
    int32_t ReadRecordImage(int32_t position, CDBRecord* record, int32_t length);
    // 0 or the file error; nothing for position -1.
    int32_t WriteRecordImage(int32_t position, const uint8_t* image, int32_t length);
    void MarkDamaged();

    // ---- Current record
    CDBRecord& CurrentRecord() { return *current_; }
    CDBRecord& CommittedRecord() { return *committed_; }
    int32_t WorkingRow() const { return row_; }
    int32_t WorkingPosition() const { return position_; }
    int32_t CommittedRow() const { return committedRow_; }
    int32_t CommittedPosition() const { return committedPosition_; }
    bool IsCurrentDeleted() const { return current_->HasFlag(RecordDeleted); }
    bool IsCurrentEmpty() const { return current_->HasFlag(RecordEmpty); }
    bool IsFieldChanged(int32_t field, bool compareLengths) const;
    int32_t TotalRecordCount() const { return totalRecords_; }
    int32_t LiveRecordCount() const { return viewRecords_; }
    int32_t DeletedRecordCount() const { return deletedRecords_; }
    // The records of the file that are not deleted, which the record limit
    // counts.
    int32_t LiveRecordsInFile() const;
    int32_t EmptyRecordCount() const { return emptyRecords_; }
    void KeepCurrentRecord();
    void RevertCurrentRecord(bool restoreRecord);
    void Bookmark(bool restore);
    void SetDeliveryPoint();

    // ---- Record operations
    int32_t AddRecord(ComputeRow computeRow, KeepCurrent keep);
    int32_t UpdateRecord(ComputeRow computeRow, KeepCurrent keep);
    int32_t AddDuplicateRecord(ComputeRow computeRow, KeepCurrent keep);
    int32_t DeleteRecord(bool keep);
    bool RestoreDeletedRecord(int32_t position);
    int32_t GoToRecordAt(int32_t position, int32_t row, SeekIndex seek, KeepCurrent keep);
    int32_t GoToRowDirect(int32_t row, bool keep);
    int32_t GoToRow(int32_t row, SeekIndex seek, KeepCurrent keep);
    int32_t MoveBy(bool seekFirst, int32_t count, bool load, bool keep);
    int32_t CurrentRow(bool seekFirst);

    // ---- View building and sort keys
    // Sort fields 1-3, bulk-mail level, descending.
    void SetSortKeys(const int32_t* words);
    void SetSortKeys(int32_t field1, int32_t field2, int32_t field3, int32_t bulkMailLevel,
                     int32_t descending);
    int32_t SortField(int32_t n) const { return sortFields_[size_t(n)]; }
    int32_t BulkMailLevel() const { return bulkMailLevel_; }
    bool IsDescending() const { return descending_ != 0; }
    void AppendKeyField(char* key, int32_t field) const;
    void BuildKey(bool fromCurrent);
    const DBIndexEntry& KeyEntry() const { return keyEntry_; }
    int32_t SeekCurrentKey(bool fromCurrent);
    int32_t InsertKeyAt(int32_t position);
    void ClearIndex();
    int32_t OpenIndex(const PathRecord& path);
    int32_t CloseIndex(bool discard);
    bool CategoryFilterMatch(int32_t mode, CategoryMask userCategories) const;
    void RebuildView(const DBCategoryWords& categories, const DBHeader& criteria);

    // ---- Record cache and row positioning
    void InitCache();
    void FreeCache();
    bool IsCacheEnabled() const { return cacheEnabled_ != 0; }
    void FlushCache();
    void ReloadCache();
    // -2 empties every slot; a changed slot is written back first.
    void InvalidateCache(int32_t position);
    int32_t NextCacheSlot();
    int32_t LoadIntoCache(int32_t position, int32_t row);
    int32_t FindCacheSlot(int32_t position) const;
    int32_t FindCachedRow(int32_t row) const;
    void AdjustCachedRows(int32_t row, bool inserted);
    void LoadThroughCache(int32_t position, int32_t row);
    // 0 or the error of the file write.
    int32_t StoreThroughCache(int32_t position, int32_t row, bool writeNow);
    int32_t StoreCurrent(int32_t position, int32_t row, bool writeNow);
    int32_t RowToPosition(int32_t row, bool useCache);
    int32_t PrefetchRows(int32_t firstRow, int32_t lastRow);
    const DBCacheSlot& CacheSlot(int32_t slot) const { return slots_[size_t(slot)]; }
    const DBEngineCounters& Counters() const { return counters_; }

    // ---- Find, filters and operations over the view
    bool FindAllMatch(const DBHeader& criteria, bool useFindAll) const;
    bool SearchMatch(const DBHeader& criteria, bool searchAll) const;
    bool QueryMatch(const DBHeader& criteria) const;
    int32_t FastFillMatch(const DBFastFillTexts& texts, int32_t keyField) const;
    int32_t Find(int32_t direction, int32_t kind, const DBHeader& criteria);
    int32_t FindFastFill(const DBFastFillTexts& texts, bool byKeyOnly);
    void ApplyCategoryChange(const DBCategoryWords& categories, int32_t operation);
    int32_t ApplyFieldOperation(int32_t operation, int32_t field, const char* text, const char* replacement);

private:
    // Packing; 0 when nothing needed doing or it succeeded.
    int32_t Pack();
    int32_t CopyLiveRecords(FileHandle copy, bool memoPacked, DBProgress* working, int32_t* kept);
    int32_t SwitchToPacked(FileHandle copy, const PathRecord& copyPath, bool memoPacked);

    int32_t ReadAt(int32_t position, void* bytes, int32_t count);
    int32_t FileLength() const;
    // One whole image, quietly: false for a bad mark, length or read.
    bool ReadImage(int32_t position, uint8_t* image, int32_t* next);
    // The record as the cache or the file holds it, into the scratch record.
    bool ReadStoredRecord(int32_t position);
    // The stored record's view index entry (its key is the one the index
    // carries, whatever the current record's edits) into storedKey_.
    bool LocateStoredKey(int32_t position);
    bool ReadCandidate(int32_t position);
    int32_t MarkOldCopyDeleted(int32_t position);
    void BlankCurrent();
    int32_t StoredMemoBytes(const CDBRecord& record) const;

    int32_t DeleteCurrentKey();
    int32_t UpdateKeyPosition();
    int32_t RekeyCurrent();
    void AppendKeyFieldOf(const CDBRecord& record, char* key, int32_t field) const;
    void BuildKeyOf(const CDBRecord& record, int32_t position, DBIndexEntry* entry) const;
    bool ResolveEntry(DBIndexEntry* entry);
    bool IndexReady(int32_t message);
    void IndexFailure(const char* tag, int32_t message);
    int32_t StepIndex(bool forward, DBIndexEntry* entry);
    int32_t RowOfIndexEntry(const DBIndexEntry& entry);
    static bool CategoryMatchOf(const CDBRecord& record, int32_t mode, CategoryMask userCategories);
    bool PassesFilters(const CDBRecord& record, const DBHeader& criteria) const;
    // A view entry before it goes into the index; the sequence is the
    // record's place among the records of the view in file order.
    struct ViewKey {
        std::string key;
        int32_t position = 0;
        int32_t sequence = 0;
    };
    void InsertViewKeys(std::vector<ViewKey>* keys);
    void GroupBulkMail(std::vector<ViewKey>* keys, int32_t prefixLength) const;
    static void RetagBulkMail(std::string* key, char tag, bool stateFirst);
    std::vector<int32_t> ViewPositions();

    uint8_t* SlotImage(int32_t slot) { return cacheImages_.data() + size_t(slot) * kMaxRecordImageLength; }
    void WriteBackSlot(int32_t slot);
    void EmptySlots();
    bool SeekSlotKey(int32_t slot);
    int32_t FindRowPosition(int32_t row);

    static bool FindAllMatchOf(const CDBRecord& record, const DBHeader& criteria, bool useFindAll);
    static bool SearchMatchOf(const CDBRecord& record, const DBHeader& criteria, bool searchAll);
    static bool QueryMatchOf(const CDBRecord& record, const DBHeader& criteria);
    int32_t FastFillMatchOf(const CDBRecord& record, const DBFastFillTexts& texts, int32_t keyField) const;

    uint8_t open_ = 0;
    int32_t row_ = -1;
    int32_t committedRow_ = -1;
    int32_t position_ = -1;
    int32_t committedPosition_ = -1;
    std::unique_ptr<CDBRecord> current_;
    std::unique_ptr<CDBRecord> committed_;
    std::unique_ptr<CDBRecord> scratch_;
    int32_t bookmarkRow_ = -1;
    int32_t bookmarkPosition_ = -1;
    std::unique_ptr<CDBRecord> bookmark_;
    CDBDocument* owner_ = nullptr;

    std::array<DBCacheSlot, kCacheSlotCount> slots_{};
    uint8_t cacheEnabled_ = 0;
    std::vector<uint8_t> cacheImages_;
    int32_t cacheCursor_ = kCacheSlotCount - 1;

    PathRecord path_;
    bool madeRecordFile_ = false;
    bool madeMemoFile_ = false;
    FileHandle recordFile_ = kInvalidFileHandle;
    int32_t dataStart_ = kDefaultDataStart;
    int32_t damaged_ = 0;
    int32_t indexOutOfStep_ = 0;
    std::array<int32_t, 3> sortFields_{FieldLastName, -1, -1};
    int32_t bulkMailLevel_ = 0;
    int32_t descending_ = 0;
    CDBIndex index_;
    DBIndexEntry keyEntry_;
    DBIndexEntry storedKey_;
    uint8_t reportIndexErrors_ = 1;
    int32_t totalRecords_ = 0;
    int32_t viewRecords_ = 0;
    int32_t deletedRecords_ = 0;
    int32_t emptyRecords_ = 0;
    uint8_t dropEmpty_ = 0;
    CDBMemoFile memo_;
    int32_t pendingMemoBytes_ = -1;
    DBEngineCounters counters_;
};
