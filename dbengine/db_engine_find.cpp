// Finding records, the record tests the view's filters share with it, and
// the operations that change every record of the view.
#include "dbengine/db_engine.h"

#include "dbengine/db_host.h"
#include "dbengine/progress_texts.h"
#include "host/cp1252.h"
#include "platform/alerts.h"
#include "platform/input_state.h"
#include "platform/mem_handle.h"
#include "platform/strings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Tests records against search criteria, walks the index to find matches, and applies category or
// field changes to all records of the view. The tests work on whichever record they are given, so
// the searches can read candidates into scratch_ and touch the current record only on a match. The
// operations over the view list the record positions before changing anything, then bring each
// record into current_ and store it. They rely on the cache being flushed or invalidated first, so
// that file and slots agree.
constexpr int32_t kShowAfterRecords = 100;
constexpr int32_t kKeySearchShowAfter = 63000;

// Both texts must have at least count bytes; the callers check that. The casts to unsigned keep
// characters above 127 from turning negative before they are lower-cased.
bool SameNoCase(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (host::ToLower1252(uint8_t(a[i])) != host::ToLower1252(uint8_t(b[i])))
            return false;
    }
    return true;
}

// An empty start matches every text, so a criterion left blank lets all records pass.
bool StartsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && SameNoCase(text.data(), start.data(), start.size());
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           SameNoCase(text.data() + text.size() - end.size(), end.data(), end.size());
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    if (part.empty())
        return true;
    // Adding the sizes, rather than subtracting them, avoids unsigned wrap-around: a part of 5 in
    // a text of 3 gives 5 <= 3 and the loop never runs.
    for (size_t at = 0; at + part.size() <= text.size(); ++at) {
        if (SameNoCase(text.data() + at, part.data(), part.size()))
            return true;
    }
    return false;
}

// The view points into the caller's buffer and holds only until that buffer is filled again.
std::string_view FieldOf(const CDBRecord& record, int32_t field, char* buffer) {
    return {buffer, size_t(record.GetFieldText(field, buffer))};
}

// Bytewise, unsigned, over the shorter length; then the longer is greater.
int32_t CompareBytes(std::string_view a, std::string_view b) {
    // Unlike the other text tests, case counts here: "Zoo" is less than "apple" because Z has the
    // lower byte value. "abc" is less than "abcd", as the shared part is equal and the shorter
    // comes first.
    const size_t shorter = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), shorter);
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// An empty text is blank too, but one with a tab is not, since only spaces count.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// A key text as the index holds keys: only its first letter lower-cased.
void KeyTextOf(const char* text, DBIndexEntry* entry) {
    // Text too long for the key is cut to fit. "SMITH" becomes "sMITH", which is the form the
    // index lookup has to be given.
    StrCopyBounded(entry->key, text, sizeof entry->key);
    entry->key[0] = char(host::ToLower1252(uint8_t(entry->key[0])));
}

}  // namespace

// ---- Record tests

bool CDBEngine::FindAllMatchOf(const CDBRecord& record, const DBHeader& criteria, bool useFindAll) {
    // Every form field with a wanted text must contain it, so a single miss rejects the record;
    // with no wanted texts at all, each record matches. Field numbers start at 1 and the text
    // arrays at 0.
    const int32_t count = FieldListCount(FieldListForm);
    for (int32_t k = 1; k <= count; ++k) {
        const int32_t field = FieldAtListPos(k, FieldListForm);
        const char* wanted = useFindAll ? criteria.findAllTexts[field - 1] : criteria.findOneTexts[field - 1];
        if (wanted[0] == '\0')
            continue;
        char text[kFieldTextBufferSize];
        if (!ContainsNoCase(FieldOf(record, field, text), wanted))
            return false;
    }
    return true;
}

// With searchAll one form field containing the text is enough; otherwise only the key search field
// is looked at, and it must start with the key text.
bool CDBEngine::SearchMatchOf(const CDBRecord& record, const DBHeader& criteria, bool searchAll) {
    char text[kFieldTextBufferSize];
    if (!searchAll)
        return StartsWithNoCase(FieldOf(record, criteria.keySearchField, text), criteria.keySearchText);
    if (criteria.searchText[0] == '\0')
        return true;
    const int32_t count = FieldListCount(FieldListForm);
    for (int32_t k = 1; k <= count; ++k) {
        if (ContainsNoCase(FieldOf(record, FieldAtListPos(k, FieldListForm), text), criteria.searchText))
            return true;
    }
    return false;
}

bool CDBEngine::QueryMatchOf(const CDBRecord& record, const DBHeader& criteria) {
    char buffer[kFieldTextBufferSize];
    const std::string_view f = FieldOf(record, criteria.queryField, buffer);
    const std::string_view q = criteria.queryText;
    // Parsed only when a length operator asks for it, so text that is no number does not matter to
    // the other operators.
    const auto number = [&criteria]() { return int64_t(ParseLong(criteria.queryText, nullptr)); };
    const auto length = int64_t(f.size());
    switch (criteria.queryOperator) {
    case QueryStartsWith: return StartsWithNoCase(f, q);
    case QueryEndsWith: return EndsWithNoCase(f, q);
    case QueryContains: return ContainsNoCase(f, q);
    case QueryNotContains: return !ContainsNoCase(f, q);
    // Greater and less compare bytes, not numbers: "10" is less than "9".
    case QueryGreater: return CompareBytes(f, q) > 0;
    case QueryLess: return CompareBytes(f, q) < 0;
    case QueryLengthEquals: return length == number();
    case QueryLengthNotEquals: return length != number();
    case QueryLengthGreater: return length > number();
    case QueryLengthLess: return length < number();
    case QueryBlank: return IsBlank(f);
    case QueryNotBlank: return !IsBlank(f);
    // An operator not listed here filters nothing out.
    default: return true;
    }
}

bool CDBEngine::FindAllMatch(const DBHeader& criteria, bool useFindAll) const {
    return FindAllMatchOf(*current_, criteria, useFindAll);
}

bool CDBEngine::SearchMatch(const DBHeader& criteria, bool searchAll) const {
    return SearchMatchOf(*current_, criteria, searchAll);
}

bool CDBEngine::QueryMatch(const DBHeader& criteria) const { return QueryMatchOf(*current_, criteria); }

int32_t CDBEngine::FastFillMatch(const DBFastFillTexts& texts, int32_t keyField) const {
    return FastFillMatchOf(*current_, texts, keyField);
}

int32_t CDBEngine::FastFillMatchOf(const CDBRecord& record, const DBFastFillTexts& texts,
                                   int32_t keyField) const {
    char text[kFieldTextBufferSize];
    // -1 says the key field itself does not start with the typed text, which lets a walk in key
    // order stop. 0 means another typed field failed, so later records may still match, and 1
    // means that all typed fields agree. A keyField outside the valid range skips this test.
    if (keyField >= 1 && keyField <= kFieldCount &&
        !StartsWithNoCase(FieldOf(record, keyField, text), texts.texts[keyField - 1]))
        return -1;
    const int32_t count = FieldListCount(FieldListForm);
    for (int32_t k = 1; k <= count; ++k) {
        // The host decides which form positions take part; 0 leaves this one out.
        const int32_t position = DatabaseHost().FastFillFieldPos(owner_, k);
        if (position == 0)
            continue;
        const int32_t field = FieldAtListPos(position, FieldListForm);
        if (field < 1 || !texts.typed[field - 1] || texts.texts[field - 1][0] == '\0')
            continue;
        if (!StartsWithNoCase(FieldOf(record, field, text), texts.texts[field - 1]))
            return 0;
    }
    return 1;
}

// ---- Searches

// A record of the view into the scratch record, from its cache slot when it
// has one; the cache is left as it is.
bool CDBEngine::ReadCandidate(int32_t position) {
    // The slot comes first because it may hold changes that are not yet in the file.
    if (const int32_t slot = FindCacheSlot(position); slot >= 0) {
        std::memcpy(scratch_->Image(), SlotImage(slot), size_t(kMaxRecordImageLength));
        return true;
    }
    const int32_t damagedBefore = damaged_;
    ReadRecordImage(position, scratch_.get(), -1);
    return damaged_ == damagedBefore;
}

// Returns the row of the match, which has become the current record, or -1. No match, a failed
// read, an index error and a user abort all give the same -1.
int32_t CDBEngine::Find(int32_t direction, int32_t kind, const DBHeader& criteria) {
    if (!open_)
        return -1;
    RevertCurrentRecord(true);
    FlushCache();
    std::string text;
    if (kind == FindOneKind || kind == FindKeyKind)
        text = WorkingText(kWorkingFinding);
    else if (kind == FindSearchKind)
        text = WorkingText(kWorkingSearching);
    // The row starts one step before the first record to visit, so -1 is right for a search from
    // the first record: the first step makes it 0.
    int32_t row = direction == FindFromFirst ? -1 : row_ >= 0 ? row_ : CurrentRow(true);
    // With 100 records and the current one at row 30, a forward search has 69 records ahead and a
    // backward one has 30.
    const int32_t toVisit = direction == FindFromFirst ? viewRecords_
                            : direction == FindForward ? viewRecords_ - row - 1
                                                       : row;
    auto progress =
        DatabaseHost().OpenRecordProgress(DatabaseName().c_str(), text.c_str(), std::max(0, toVisit),
                                          kind == FindKeyKind ? kKeySearchShowAfter : kShowAfterRecords, 0);
    DBIndexEntry entry;
    if (kind == FindKeyKind) {
        KeyTextOf(criteria.keySearchText, &entry);
        const int32_t found = index_.Find(&entry);
        // A key that is not in the index is still accepted: the search then goes to the entry the
        // index stands on. Direction plays no part in a key search.
        if (found != kIndexFound && found != kIndexNotFound)
            return -1;
        if (index_.Current(&entry) != kIndexFound)
            return -1;
        row = RowOfIndexEntry(entry);
        GoToRecordAt(entry.record, row, SeekIndex::kNo, KeepCurrent::kYes);
        return row;
    }
    if (direction == FindFromFirst) {
        index_.Rewind();
    } else if (position_ < 0 || !SeekCurrentKey(true) || row < 0) {
        return -1;
    }
    const bool forward = direction != FindBackward;
    for (;;) {
        if (StepIndex(forward, &entry) != kIndexFound)
            return -1;
        // The row is counted along with the index steps instead of being looked up for each
        // record, so both must move together.
        row += forward ? 1 : -1;
        if (!ReadCandidate(entry.record))
            return -1;
        bool match = false;
        switch (kind) {
        case FindOneKind: match = FindAllMatchOf(*scratch_, criteria, false); break;
        case FindSearchKind: match = SearchMatchOf(*scratch_, criteria, true); break;
        case FindQueryKind: match = QueryMatchOf(*scratch_, criteria); break;
        default: return -1;
        }
        if (match) {
            GoToRecordAt(entry.record, row, SeekIndex::kNo, KeepCurrent::kYes);
            return row;
        }
        progress->Step();
        if (UserAbortRequested())
            return -1;
    }
}

// Returns the row of the first match, or -1. When the first sort field has typed text, the index
// leads to the place; otherwise all records are walked, unless byKeyOnly forbids it.
int32_t CDBEngine::FindFastFill(const DBFastFillTexts& texts, bool byKeyOnly) {
    if (!open_)
        return -1;
    int32_t keyField = -1;
    // The first sort field that is set gives the index key; -1 marks an unused place in the list.
    for (int32_t field : sortFields_) {
        if (field != -1) {
            keyField = field;
            break;
        }
    }
    const bool keyed = keyField >= 1 && keyField <= kFieldCount && texts.typed[keyField - 1] != 0;
    // In a descending view the records of a typed prefix lie before the
    // place the prefix is found at.
    const bool backward = keyed && descending_;
    DBIndexEntry entry;
    bool have = false;
    if (keyed) {
        KeyTextOf(texts.texts[keyField - 1], &entry);
        const int32_t found = index_.Find(&entry);
        // In a descending view the prefix may belong behind the last entry, and the records that
        // start with it then end at that last entry, so one step back reaches them.
        if (found == kIndexFound || found == kIndexNotFound)
            have = index_.Current(&entry) == kIndexFound;
        else if (found == kIndexPastEnd && backward)
            have = StepIndex(false, &entry) == kIndexFound;
    } else {
        if (byKeyOnly)
            return -1;
        // Without a typed key the entries are in no useful order for the prefix. Turning the key
        // test off keeps FastFillMatchOf from returning -1, which would end the walk.
        keyField = -1;
        have = index_.Rewind() == 1 && StepIndex(true, &entry) == kIndexFound;
    }
    for (bool first = true; have; first = false) {
        if (!ReadCandidate(entry.record))
            return -1;
        const int32_t match = FastFillMatchOf(*scratch_, texts, keyField);
        if (match == 1) {
            // Only the current position and row are set here; the committed ones stay as they
            // were.
            position_ = entry.record;
            row_ = RowOfIndexEntry(entry);
            LoadThroughCache(position_, row_);
            return row_;
        }
        // Records sharing a key prefix lie together, so the first one outside ends the walk. A
        // backward walk may start just past them: with "smith", "smart", "sky" in descending
        // order, "sm" belongs before "sky", and that first miss is passed over to reach "smart".
        if (match == -1 && !(first && backward))
            return -1;
        have = StepIndex(!backward, &entry) == kIndexFound;
    }
    return -1;
}

// ---- Operations over the view

std::vector<int32_t> CDBEngine::ViewPositions() {
    std::vector<int32_t> positions;
    // The count is only a hint for the reservation; the lower bound keeps a negative one from
    // becoming a huge unsigned size.
    positions.reserve(size_t(std::max(0, viewRecords_)));
    DBIndexEntry entry;
    if (index_.Rewind() == 1) {
        while (StepIndex(true, &entry) == kIndexFound)
            positions.push_back(entry.record);
    }
    return positions;
}

void CDBEngine::ApplyCategoryChange(const DBCategoryWords& categories, int32_t operation) {
    if (!open_)
        return;
    const int32_t textIndex = operation == CategorySet     ? kWorkingSetCategories
                              : operation == CategoryReset ? kWorkingResetCategories
                                                           : kWorkingInvertCategories;
    auto progress = DatabaseHost().OpenRecordProgress(DatabaseName().c_str(), WorkingText(textIndex).c_str(),
                                                      viewRecords_, kShowAfterRecords, 0);
    FlushCache();
    const CategoryMask chosen = CategoryMaskFromFlags(categories.chosen);
    // The record to return to at the end. Its position is updated below if storing it moves it in
    // the file.
    int32_t keptPosition = committedPosition_;
    const int32_t keptRow = committedRow_;
    // The records are listed first: a record that moves to the end of the
    // file is not met a second time.
    for (int32_t position : ViewPositions()) {
        // Any pending change is written before the record is read from the file, and no slot is
        // left with an outdated copy of it.
        InvalidateCache(position);
        const int32_t damagedBefore = damaged_;
        ReadRecordImage(position, current_.get(), -1);
        if (damaged_ != damagedBefore)
            break;
        const CategoryMask had = current_->GetCategories();
        // With had 0110 and chosen 0011, set gives 0111, reset gives 0100 and invert gives 0101.
        const CategoryMask now = operation == CategorySet     ? had | chosen
                                 : operation == CategoryReset ? had & ~chosen
                                                              : had ^ chosen;
        current_->SetCategories(now);
        // A record that has grown goes through UpdateRecord, which may give it a new position. It
        // is first made the current record, with its row unknown, and marked as changed so that
        // the test after the update can tell whether it was stored.
        if (current_->HasFlag(RecordGrew)) {
            position_ = position;
            row_ = -1;
            KeepCurrentRecord();
            current_->SetFlag(RecordChanged, true);
            // A record left changed was not stored; the error was shown.
            if (UpdateRecord(ComputeRow::kNo, KeepCurrent::kYes) == UpdateNothing &&
                current_->HasFlag(RecordChanged))
                break;
            if (position == keptPosition)
                keptPosition = position_;
        } else if (current_->HasFlag(RecordChanged)) {
            current_->SetFlag(RecordChanged, false);
            if (int32_t code = WriteRecordImage(position, current_->Image(), current_->ImageLength());
                code != 0) {
                ShowFileErrorAlert(code);
                break;
            }
        }
        progress->Step();
    }
    // The records were written past the cache, so the remaining slots are read again before the
    // kept record is shown.
    ReloadCache();
    GoToRecordAt(keptPosition, keptRow, SeekIndex::kNo, KeepCurrent::kYes);
}

// Returns how many records were changed and stored. The cache is flushed, emptied and switched off
// for the run, so that each load and store goes to the file; every way out of the loop passes the
// line that restores it.
int32_t CDBEngine::ApplyFieldOperation(int32_t operation, int32_t field, const char* text,
                                       const char* replacement) {
    if (field < 1 || field > kFieldCount || !open_)
        return 0;
    auto progress = DatabaseHost().OpenRecordProgress(DatabaseName().c_str(), "Working...", viewRecords_,
                                                      kShowAfterRecords, 0);
    InvalidateCache(-2);
    const uint8_t cacheWas = cacheEnabled_;
    cacheEnabled_ = 0;
    const int32_t memoKind = field == FieldImage ? kMemoPicture : kMemoNotes;
    // A missing text is treated as an empty one, and the copies also serve every record of the
    // loop.
    const std::string given = text ? text : "";
    const std::string replacing = replacement ? replacement : "";
    int32_t changed = 0;
    // Listed before anything changes: a re-keyed record moves within the
    // view and must not be met again. They are visited in file order
    // whatever the view's order.
    std::vector<int32_t> positions = ViewPositions();
    std::sort(positions.begin(), positions.end());
    for (int32_t position : positions) {
        GoToRecordAt(position, -1, SeekIndex::kNo, KeepCurrent::kYes);
        int32_t length = 0;
        int32_t kind = 0;
        int32_t tag = 0;
        MemHandle handle = current_->GetFieldValue(field, &length, false, &kind, &tag);
        // The value is copied out so that the handle can be freed at once; no handle counts as an
        // empty value.
        const std::string value =
            handle ? std::string(static_cast<const char*>(handle->data), size_t(length)) : "";
        MemHandleFree(&handle);
        bool change = false;
        std::string result;
        switch (operation) {
        // The result stays empty, and records that have no value are left alone and not counted.
        case FieldOpClear: change = !value.empty(); break;
        case FieldOpTrim:
            if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) {
                // For "  ab " the first other character is at 2 and the last at 3, so 2 characters
                // are kept; a value of spaces only becomes empty.
                const size_t first = value.find_first_not_of(' ');
                result = first == std::string::npos
                             ? ""
                             : value.substr(first, value.find_last_not_of(' ') - first + 1);
                change = true;
            }
            break;
        case FieldOpSet:
            // Set rewrites and counts each record, even one that already holds the text.
            result = given;
            change = true;
            break;
        case FieldOpReplace:
            // An empty search text is refused, as it would be found in every value. The search
            // respects case.
            if (!given.empty() && value.find(given) != std::string::npos) {
                char* replaced = ReplaceAll(value.c_str(), given.c_str(), replacing.c_str());
                if (replaced) {
                    result = replaced;
                    MemRelease(replaced);
                    change = true;
                }
            }
            break;
        default: break;
        }
        // A notes or picture block the record leaves goes once the record
        // is stored without it; one not written ends the operation, told.
        int32_t kept = 0;
        if (change) {
            if (const int32_t code =
                    current_->SetField(field, result.c_str(), kFieldSourceCString, memoKind, 0, &kept);
                code != 0) {
                ShowFileErrorAlert(code);
                break;
            }
            // Counted before the store and taken back below if the store fails.
            ++changed;
        }
        // UpdateNothing alone may just mean there was nothing to store; with the changed flag
        // still set it means the store failed.
        if (UpdateRecord(ComputeRow::kNo, KeepCurrent::kYes) == UpdateNothing &&
            current_->HasFlag(RecordChanged)) {
            // The record on file still refers to its old block after a failed store, so the block
            // freed here is the new one, which current_ now names.
            if (kept != 0)
                memo_.FreeBlock(current_->MemoBlockOffset(field));
            changed -= change ? 1 : 0;
            break;
        }
        memo_.FreeBlock(kept);
        progress->Step();
    }
    cacheEnabled_ = cacheWas;
    return changed;
}
