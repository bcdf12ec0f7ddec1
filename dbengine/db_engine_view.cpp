// The view: which records it holds, their sort keys, and the view index
// kept in step with the record file.
#include "dbengine/db_engine.h"

#include "dbengine/database_paths.h"
#include "dbengine/db_error.h"
#include "dbengine/db_host.h"
#include "dbengine/progress_texts.h"
#include "dbengine/record_scanner.h"
#include "host/cp1252.h"
#include "platform/alerts.h"
#include "platform/strings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

namespace {

constexpr int32_t kKeyLimit = 150;  // key characters plus the terminator
constexpr int32_t kMsgIndexClosed = 2;
constexpr int32_t kMsgIndexDamaged = 9;
constexpr int32_t kMsgFewerThan500 = 27;
constexpr int32_t kMsgFewerThan200 = 28;

// Bulk-mail keys: tag, ZIP padded to 13, State padded to 4.
constexpr size_t kZipWidth = 13;
constexpr size_t kStateWidth = 4;
constexpr size_t kZipAt = 1;
constexpr size_t kStateAt = kZipAt + kZipWidth;
constexpr int32_t kGroupSize = 10;
constexpr char kUntagged = ' ';

}  // namespace

int32_t CategoryViewModeOf(const DBCategoryWords& words, CategoryMask* userCategories) {
    const CategoryMask chosen = CategoryMaskFromFlags(words.chosen);
    *userCategories = chosen & ~CategoryMask(1);
    if (words.showAll != 0 || chosen == 0)
        return CategoryViewAll;
    if (*userCategories == 0)
        return CategoryViewSelected;
    return (chosen & 1) ? CategoryViewSelectedAndUser : CategoryViewAnyUser;
}

void CDBEngine::SetSortKeys(const int32_t* words) {
    SetSortKeys(words[0], words[1], words[2], words[3], words[4]);
}

void CDBEngine::SetSortKeys(int32_t field1, int32_t field2, int32_t field3, int32_t bulkMailLevel,
                            int32_t descending) {
    sortFields_ = {field1, field2, field3};
    bulkMailLevel_ = bulkMailLevel;
    descending_ = descending;
    index_.SetDescending(descending != 0);
}

void CDBEngine::AppendKeyField(char* key, int32_t field) const { AppendKeyFieldOf(*current_, key, field); }

// A text shorter than its field is followed by one space, so that "Smith"
// "Anne" and "Smithanne" "" do not meet; a bulk-mail key pads instead.
void CDBEngine::AppendKeyFieldOf(const CDBRecord& record, char* key, int32_t field) const {
    char text[kFieldTextBufferSize];
    int32_t length = record.GetFieldText(field, text);
    const int32_t maximum = record.FieldMaxLength(field);
    const bool bulk = bulkMailLevel_ == 1 || bulkMailLevel_ == 2;
    if (bulk) {
        while (length < maximum)
            text[length++] = ' ';
    }
    auto used = int32_t(std::strlen(key));
    const int32_t room = kKeyLimit - 1 - used;
    int32_t taken = length;
    if (used + maximum + 1 > kKeyLimit)
        taken = std::min(taken, room);
    taken = std::max(0, std::min(taken, room));
    std::memcpy(key + used, text, size_t(taken));
    used += taken;
    if (!bulk && length < maximum && used < kKeyLimit - 1)
        key[used++] = ' ';
    key[used] = '\0';
}

void CDBEngine::BuildKeyOf(const CDBRecord& record, int32_t position, DBIndexEntry* entry) const {
    entry->child = -1;
    entry->record = position;
    entry->sequence = 0;
    entry->key[0] = '\0';
    if (bulkMailLevel_ == 1 || bulkMailLevel_ == 2) {
        entry->key[0] = kUntagged;
        entry->key[1] = '\0';
        AppendKeyFieldOf(record, entry->key, FieldZipCode);
        AppendKeyFieldOf(record, entry->key, FieldState);
        return;
    }
    for (int32_t field : sortFields_) {
        if (field != -1)
            AppendKeyFieldOf(record, entry->key, field);
    }
    entry->key[0] = char(host::ToLower1252(uint8_t(entry->key[0])));
}

void CDBEngine::BuildKey(bool fromCurrent) {
    if (fromCurrent)
        BuildKeyOf(*current_, position_, &keyEntry_);
    else
        BuildKeyOf(*committed_, committedPosition_, &keyEntry_);
}

// In a bulk-mail view the keys carry the presort tag (and a state group's
// key has the State first), which the record alone does not tell: the entry
// is looked for under each tag. The entry found is copied out.
bool CDBEngine::ResolveEntry(DBIndexEntry* entry) {
    if (index_.Seek(*entry) == kIndexFound)
        return index_.Current(entry) == kIndexFound;
    const std::string built = entry->key;
    if ((bulkMailLevel_ != 1 && bulkMailLevel_ != 2) || built.size() != kStateAt + kStateWidth)
        return false;
    for (char tag : {'0', '1', '2', '3'}) {
        std::string key = built;
        RetagBulkMail(&key, tag, tag == '2');
        DBIndexEntry probe = *entry;
        StrCopyBounded(probe.key, key.c_str(), sizeof probe.key);
        if (index_.Seek(probe) == kIndexFound)
            return index_.Current(entry) == kIndexFound;
    }
    return false;
}

int32_t CDBEngine::SeekCurrentKey(bool fromCurrent) {
    const int32_t position = fromCurrent ? position_ : committedPosition_;
    int32_t found = 0;
    if (position == -1) {
        index_.Rewind();
    } else {
        BuildKey(fromCurrent);
        DBIndexEntry entry = keyEntry_;
        found = ResolveEntry(&entry) ? 1 : 0;
        if (!found && reportIndexErrors_)
            IndexFailure("[1]", kMsgIndexDamaged);
    }
    reportIndexErrors_ = 1;
    return found;
}

void CDBEngine::IndexFailure(const char* tag, int32_t message) {
    // An index that could not write has told it; what fails after it is
    // that failure again, not a damaged file.
    if (!index_.WriteFailed())
        ShowDBError(tag, message);
    indexOutOfStep_ = 1;
}

bool CDBEngine::IndexReady(int32_t message) {
    if (index_.IsOpen())
        return true;
    IndexFailure("[10]", message);
    return false;
}

int32_t CDBEngine::InsertKeyAt(int32_t position) {
    if (!IndexReady(kMsgIndexClosed))
        return 0;
    BuildKeyOf(*current_, position, &keyEntry_);
    if (index_.Insert(&keyEntry_) != kIndexFound) {
        IndexFailure("[2]", kMsgIndexDamaged);
        return 0;
    }
    return 1;
}

int32_t CDBEngine::DeleteCurrentKey() {
    if (!IndexReady(kMsgIndexDamaged))
        return 0;
    if (!LocateStoredKey(position_) || !ResolveEntry(&storedKey_) ||
        index_.Delete(storedKey_) != kIndexFound) {
        IndexFailure("[3]", kMsgIndexDamaged);
        return 0;
    }
    return 1;
}

int32_t CDBEngine::UpdateKeyPosition() {
    if (!IndexReady(kMsgIndexDamaged))
        return 0;
    if (!ResolveEntry(&storedKey_) || index_.SetRecordPosition(storedKey_, position_) != kIndexFound) {
        IndexFailure("[5]", kMsgIndexDamaged);
        return 0;
    }
    storedKey_.record = position_;
    return 1;
}

int32_t CDBEngine::RekeyCurrent() {
    if (!IndexReady(kMsgIndexDamaged))
        return 0;
    DBIndexEntry old = storedKey_;
    if (!ResolveEntry(&old) || index_.Delete(old) != kIndexFound) {
        IndexFailure("[4]", kMsgIndexDamaged);
        return 0;
    }
    BuildKeyOf(*current_, position_, &keyEntry_);
    keyEntry_.sequence = old.sequence;
    if (index_.InsertKeepSequence(keyEntry_) != kIndexFound) {
        IndexFailure("[4]", kMsgIndexDamaged);
        return 0;
    }
    storedKey_ = keyEntry_;
    return 1;
}

void CDBEngine::ClearIndex() {
    DBIndexEntry entry;
    while (index_.Rewind() == 1 && index_.Next(&entry) == kIndexFound) {
        if (index_.Delete(entry) != kIndexFound)
            break;
    }
    viewRecords_ = 0;
}

int32_t CDBEngine::OpenIndex(const PathRecord& path) {
    if (index_.Create(WithExtension(path, ".ibl"), true) != 1)
        return 1;
    index_.SetDescending(descending_ != 0);
    return 0;
}

int32_t CDBEngine::CloseIndex(bool discard) {
    if (!index_.IsOpen())
        return 0;
    index_.SetDiscardOnClose(discard);
    return index_.Close() == 1 ? 0 : 1;
}

bool CDBEngine::CategoryFilterMatch(int32_t mode, CategoryMask userCategories) const {
    return CategoryMatchOf(*current_, mode, userCategories);
}

bool CDBEngine::CategoryMatchOf(const CDBRecord& record, int32_t mode, CategoryMask userCategories) {
    if (mode == CategoryViewAll)
        return true;
    const CategoryMask categories = record.GetCategories();
    const bool selected = (categories & 1) != 0;
    const bool anyUser = (categories & userCategories) != 0;
    switch (mode) {
    case CategoryViewSelected: return selected;
    case CategoryViewAnyUser: return anyUser;
    case CategoryViewSelectedAndUser: return selected && anyUser;
    default: return true;
    }
}

// Every digit of the active-filters word is one test, the lowest first.
bool CDBEngine::PassesFilters(const CDBRecord& record, const DBHeader& criteria) const {
    for (int32_t filters = criteria.activeFilters; filters > 0; filters /= 10) {
        bool passes = true;
        switch (filters % 10) {
        case 1: passes = FindAllMatchOf(record, criteria, true); break;
        case 2: passes = SearchMatchOf(record, criteria, true); break;
        case 3: passes = QueryMatchOf(record, criteria); break;
        default: break;
        }
        if (!passes)
            return false;
    }
    return true;
}

// The keys of the records that pass are collected in file order first and
// go into the index sorted, each with the sequence number its place in the
// file gives: the index holds what inserting them one by one in file order
// gives, in far fewer node reads and writes.
void CDBEngine::RebuildView(const DBCategoryWords& categories, const DBHeader& criteria) {
    const int32_t step = RecordsPerProgressStep(totalRecords_);
    std::unique_ptr<DBProgress> working;
    if (step != 0)
        working = DatabaseHost().OpenWorking(WorkingText(kWorkingSorting).c_str(), totalRecords_ / step);
    InvalidateCache(-2);
    CategoryMask userCategories = 0;
    const int32_t mode = CategoryViewModeOf(categories, &userCategories);
    row_ = committedRow_ = -1;
    position_ = committedPosition_ = -1;
    current_->Clear();
    committed_->Clear();

    CloseIndex(true);
    totalRecords_ = viewRecords_ = deletedRecords_ = emptyRecords_ = 0;
    if (OpenIndex(path_) != 0) {
        indexOutOfStep_ = 1;
        return;
    }
    if (!CheckDiskSpace(kRebuildDiskReserve))
        return;

    std::vector<ViewKey> keys;
    int64_t deletedMemoBytes = 0;
    int32_t sinceStep = 0;
    RecordScanner scanner(recordFile_, dataStart_, FileLength());
    for (;;) {
        int32_t position = 0;
        const int32_t scanned = scanner.Next(current_->Image(), &position);
        if (scanned == RecordScanner::ScanEnd)
            break;
        if (scanned == RecordScanner::ScanBad) {
            current_->Clear();
            MarkDamaged();
            return;
        }
        ++counters_.recordReads;
        ++totalRecords_;
        if (current_->HasFlag(RecordDeleted)) {
            ++deletedRecords_;
            if (pendingMemoBytes_ == -1)
                deletedMemoBytes += StoredMemoBytes(*current_);
        } else if (IsCurrentEmpty() && dropEmpty_) {
            current_->SetFlag(RecordDeleted, true);
            WriteRecordImage(position, current_->Image(), 2);
            ++deletedRecords_;
        } else {
            if (IsCurrentEmpty())
                ++emptyRecords_;
            if (CategoryMatchOf(*current_, mode, userCategories) && PassesFilters(*current_, criteria)) {
                BuildKeyOf(*current_, position, &keyEntry_);
                keys.push_back({keyEntry_.key, position, int32_t(keys.size())});
            }
        }
        if (working && ++sinceStep == step) {
            sinceStep = 0;
            working->Step();
        }
    }
    current_->Clear();
    if (pendingMemoBytes_ == -1)
        pendingMemoBytes_ = int32_t(std::min<int64_t>(deletedMemoBytes, INT32_MAX));
    working.reset();
    if ((bulkMailLevel_ == 1 || bulkMailLevel_ == 2) &&
        int32_t(keys.size()) < BulkMailLeastRecords(bulkMailLevel_)) {
        ShowInfoAlertById(GroupDatabase, bulkMailLevel_ == 1 ? kMsgFewerThan500 : kMsgFewerThan200, 0);
        // As the sort command does, the level goes and the records stay, in
        // the order of the sort fields.
        bulkMailLevel_ = 0;
        for (ViewKey& k : keys) {
            ReadRecordImage(k.position, current_.get(), -1);
            BuildKeyOf(*current_, k.position, &keyEntry_);
            k.key = keyEntry_.key;
        }
        current_->Clear();
    }
    if (bulkMailLevel_ == 1 || bulkMailLevel_ == 2) {
        auto grouping = DatabaseHost().OpenWorking("BulkMail Sorting...", bulkMailLevel_ == 1 ? 5 : 7);
        GroupBulkMail(&keys, 5);
        grouping->Step();
        GroupBulkMail(&keys, 3);
        grouping->Step();
        if (bulkMailLevel_ == 2) {
            GroupBulkMail(&keys, 2);
            grouping->Step();
        }
        for (ViewKey& k : keys) {
            if (k.key[0] == kUntagged)
                RetagBulkMail(&k.key, '3', false);
        }
        grouping->Step();
    }
    InsertViewKeys(&keys);
    if (viewRecords_ > 0)
        GoToRow(0, SeekIndex::kNo, KeepCurrent::kYes);
}

void CDBEngine::InsertViewKeys(std::vector<ViewKey>* keys) {
    // The index's own order: bytewise keys, then sequences, all reversed
    // in a descending view.
    const auto ascending = [](const ViewKey& a, const ViewKey& b) {
        const int c = std::strcmp(a.key.c_str(), b.key.c_str());
        return c != 0 ? c < 0 : a.sequence < b.sequence;
    };
    if (descending_)
        std::sort(keys->begin(), keys->end(),
                  [&](const ViewKey& a, const ViewKey& b) { return ascending(b, a); });
    else
        std::sort(keys->begin(), keys->end(), ascending);
    DBIndexEntry entry;
    for (const ViewKey& k : *keys) {
        StrCopyBounded(entry.key, k.key.c_str(), sizeof entry.key);
        entry.record = k.position;
        entry.sequence = k.sequence;
        if (index_.InsertKeepSequence(entry) != kIndexFound) {
            IndexFailure("[2]", kMsgIndexDamaged);
            break;
        }
        ++viewRecords_;
    }
    index_.SetNextSequence(int32_t(keys->size()));
}

// A group is every untagged key sharing the prefix (5 or 3 ZIP characters,
// or 2 State characters) once it holds ten keys. Keys of one ZIP prefix lie
// together in the view, so counting them is what walking runs of them
// finds; a state with fewer than ten keys goes to the rest.
void CDBEngine::GroupBulkMail(std::vector<ViewKey>* keys, int32_t prefixLength) const {
    const auto prefixOf = [prefixLength](const std::string& key) {
        return prefixLength == 2 ? key.substr(kStateAt, 2) : key.substr(kZipAt, size_t(prefixLength));
    };
    std::unordered_map<std::string, int32_t> counts;
    for (const ViewKey& k : *keys) {
        if (k.key[0] == kUntagged)
            ++counts[prefixOf(k.key)];
    }
    for (ViewKey& k : *keys) {
        if (k.key[0] != kUntagged)
            continue;
        const bool group = counts[prefixOf(k.key)] >= kGroupSize;
        switch (prefixLength) {
        case 5:
            if (group)
                RetagBulkMail(&k.key, '0', false);
            break;
        case 3:
            if (group)
                RetagBulkMail(&k.key, '1', false);
            break;
        default: RetagBulkMail(&k.key, group ? '2' : '3', group); break;
        }
    }
}

void CDBEngine::RetagBulkMail(std::string* key, char tag, bool stateFirst) {
    if (stateFirst)
        *key = key->substr(kStateAt, kStateWidth) + key->substr(kZipAt, kZipWidth);
    else
        key->erase(0, 1);
    key->insert(key->begin(), tag);
}
