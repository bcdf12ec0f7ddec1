#pragma once
// One database, current for label merging, whose committed record the
// merge readers read.
#include "dbengine/db_engine.h"
#include "dbengine/db_host.h"
#include "dbengine/db_record.h"
#include "dbengine/open_database_table.h"

#include <map>
#include <memory>
#include <string>

namespace zendrel::test {

class TestDatabaseHost : public DBHost {
public:
    TestDatabaseHost() { SetDatabaseHost(this); }
    ~TestDatabaseHost() override { SetDatabaseHost(nullptr); }
    std::unique_ptr<DBProgress> OpenRecordProgress(const char*, const char*, int32_t, int32_t,
                                                   int32_t) override {
        return nullptr;
    }
    std::unique_ptr<DBProgress> OpenWorking(const char*, int32_t) override { return nullptr; }
    void ShowEngineErrorBox(const char*) override {}
    void ShowIndexErrorBox(const char*) override {}
    CDBEngine* DocumentEngine(CDBDocument* document) override {
        return document == Document() ? &engine : nullptr;
    }
    int32_t DocumentRowCount(CDBDocument*) override { return 1; }
    int32_t DocumentSetSortOrder(CDBDocument*, int32_t, int32_t) override { return 0; }
    int32_t FastFillFieldPos(CDBDocument*, int32_t rank) override { return DefaultFastFillFieldPos(rank); }

    // Stands for the database document; only its address is used.
    CDBDocument* Document() { return reinterpret_cast<CDBDocument*>(&token_); }

    // Stored texts into the committed record, which is then not empty.
    void Record(const std::map<int32_t, std::string>& values) {
        CDBRecord& record = engine.CommittedRecord();
        for (const auto& [field, text] : values)
            record.SetFieldText(field, text.c_str());
        record.SetFlag(RecordEmpty, false);
    }

    CDBEngine engine;

private:
    int token_ = 0;
};

}  // namespace zendrel::test
