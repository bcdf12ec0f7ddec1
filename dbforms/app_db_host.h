#pragma once
// The database engine's way up into the application: the busy windows,
// the engine's and the index's error boxes, and the database documents.
// Installed at start-up for the whole run.
#include "dbengine/db_host.h"

class CAppDBHost : public DBHost {
public:
    std::unique_ptr<DBProgress> OpenRecordProgress(const char* databaseName, const char* operation,
                                                   int32_t recordsTotal, int32_t showThreshold,
                                                   int32_t startCount) override;
    std::unique_ptr<DBProgress> OpenWorking(const char* caption, int32_t range) override;
    void ShowEngineErrorBox(const char* text) override;
    void ShowIndexErrorBox(const char* text) override;
    CDBEngine* DocumentEngine(CDBDocument* document) override;
    // The rows of the record list: the records of the engine's view.
    int32_t DocumentRowCount(CDBDocument* document) override;
    // The sort choice comes with the Sort dialog; until then every request
    // is refused, so nothing prints as bulk mail.
    int32_t DocumentSetSortOrder(CDBDocument* document, int32_t mode, int32_t value) override;
    int32_t FastFillFieldPos(CDBDocument* document, int32_t rank) override;
    bool DocumentCommitForm(CDBDocument* document) override;
};
