#include "dbengine/open_database_table.h"

#include "dbengine/db_engine.h"
#include "dbengine/db_host.h"
#include "platform/strings.h"

#include <cstring>

namespace {

constexpr int32_t kNameBufferSize = 256;
constexpr int32_t kBulkMailChoice = 2;

int32_t SlotOfOrdinal(int32_t n) {
    if (n <= 0)
        return -1;
    const auto& documents = OpenDatabases().documents;
    for (int32_t i = 0; i < kOpenDatabaseSlots; ++i) {
        if (documents[size_t(i)] && --n == 0)
            return i;
    }
    return -1;
}

CDBEngine* EngineOf(CDBDocument* document) {
    return document ? DatabaseHost().DocumentEngine(document) : nullptr;
}

}  // namespace

OpenDatabaseTable& OpenDatabases() {
    static OpenDatabaseTable table;
    return table;
}

int32_t RegisterDatabase(CDBDocument* document) {
    auto& documents = OpenDatabases().documents;
    for (int32_t i = 0; i < kOpenDatabaseSlots; ++i) {
        if (!documents[size_t(i)]) {
            documents[size_t(i)] = document;
            return i;
        }
    }
    return -1;
}

bool UnregisterDatabase(CDBDocument* document) {
    OpenDatabaseTable& table = OpenDatabases();
    if (document && table.current == document)
        table.current = nullptr;
    for (auto& slot : table.documents) {
        if (document && slot == document) {
            slot = nullptr;
            return true;
        }
    }
    return false;
}

void SetCurrentDatabase(CDBDocument* document) { OpenDatabases().current = document; }

bool AnyDatabaseOpen() { return OpenDatabaseCount() > 0; }

int32_t OpenDatabaseCount() {
    int32_t count = 0;
    for (CDBDocument* slot : OpenDatabases().documents)
        count += slot ? 1 : 0;
    return count;
}

CDBDocument* CurrentDatabase() {
    const OpenDatabaseTable& table = OpenDatabases();
    return table.noMerge ? nullptr : table.current;
}

CDBEngine* CurrentDatabaseEngine() { return EngineOf(CurrentDatabase()); }

int32_t CurrentDatabaseRecordCount() {
    CDBEngine* engine = CurrentDatabaseEngine();
    return engine ? engine->LiveRecordCount() : 0;
}

bool GoToCurrentDatabaseRow(int32_t row) {
    CDBDocument* document = CurrentDatabase();
    CDBEngine* engine = EngineOf(document);
    if (!engine || row < 0 || row >= DatabaseHost().DocumentRowCount(document))
        return false;
    engine->GoToRow(row, SeekIndex::kNo, KeepCurrent::kYes);
    return true;
}

bool SelectOpenDatabase(int32_t n) {
    const int32_t slot = SlotOfOrdinal(n);
    if (slot < 0)
        return false;
    OpenDatabaseTable& table = OpenDatabases();
    table.current = table.documents[size_t(slot)];
    return true;
}

int32_t CurrentDatabaseOrdinal() {
    CDBDocument* document = CurrentDatabase();
    if (!EngineOf(document))
        return 0;
    int32_t ordinal = 0;
    for (CDBDocument* slot : OpenDatabases().documents) {
        if (!slot)
            continue;
        ++ordinal;
        if (slot == document)
            return ordinal;
    }
    return 0;
}

int32_t OpenDatabaseName(int32_t n, char* buffer) {
    buffer[0] = '\0';
    const int32_t slot = SlotOfOrdinal(n);
    CDBEngine* engine = slot < 0 ? nullptr : EngineOf(OpenDatabases().documents[size_t(slot)]);
    if (!engine)
        return 1;
    StrCopyBounded(buffer, engine->DatabaseName().c_str(), kNameBufferSize);
    return 0;
}

void CurrentDatabaseName(char* buffer) { OpenDatabaseName(CurrentDatabaseOrdinal(), buffer); }

int32_t PrepareBulkMailPrint() {
    const OpenDatabaseTable& table = OpenDatabases();
    if (!table.bulkMail)
        return 0;
    CDBDocument* document = CurrentDatabase();
    if (!EngineOf(document))
        return 1;
    return DatabaseHost().DocumentSetSortOrder(document, kBulkMailChoice, 0);
}

bool CommitDatabaseForms() {
    bool stored = true;
    for (CDBDocument* document : OpenDatabases().documents)
        if (document && !DatabaseHost().DocumentCommitForm(document))
            stored = false;
    return stored;
}

CDBRecord* MergeRecord() {
    const OpenDatabaseTable& table = OpenDatabases();
    if (table.returnAddress)
        return nullptr;
    CDBEngine* engine = EngineOf(table.current);
    return engine ? &engine->CommittedRecord() : nullptr;
}
