/*
 * Holds the installed host and the number of open progress objects, and supplies the fallback
 * host. The engine reaches its host through DatabaseHost(), which chooses anew at each call, so an
 * installed host takes effect from the next call on. The fallback's silent progress objects are
 * counted too, because the counting sits in the DBProgress base.
 */
#include "dbengine/db_host.h"

#include "dbengine/field_table.h"
#include "platform/alerts.h"

namespace {

int32_t gOpenProgress = 0;
DBHost* gHost = nullptr;

class SilentProgress : public DBProgress {
public:
    void Step() override {}
};

// Serves the engine where no application is running: progress is not
// shown, boxes go through the alert routine, no database is current.
class WindowlessHost : public DBHost {
public:
    std::unique_ptr<DBProgress> OpenRecordProgress(const char*, const char*, int32_t, int32_t,
                                                   int32_t) override {
        return std::make_unique<SilentProgress>();
    }
    std::unique_ptr<DBProgress> OpenWorking(const char*, int32_t) override {
        return std::make_unique<SilentProgress>();
    }
    void ShowEngineErrorBox(const char* text) override { ShowErrorAlertText(text); }
    void ShowIndexErrorBox(const char* text) override { ShowErrorAlertText(text); }
    CDBEngine* DocumentEngine(CDBDocument*) override { return nullptr; }
    int32_t DocumentRowCount(CDBDocument*) override { return 0; }
    // Nonzero tells the caller that no sort was made, as there is no document here to sort.
    int32_t DocumentSetSortOrder(CDBDocument*, int32_t, int32_t) override { return 1; }
    int32_t FastFillFieldPos(CDBDocument*, int32_t rank) override { return DefaultFastFillFieldPos(rank); }
};

}  // namespace

DBProgress::DBProgress() { ++gOpenProgress; }

DBProgress::~DBProgress() { --gOpenProgress; }

int32_t DBProgress::OpenCount() { return gOpenProgress; }

DBHost& DatabaseHost() {
    static WindowlessHost windowless;
    return gHost ? *gHost : windowless;
}

void SetDatabaseHost(DBHost* host) { gHost = host; }

int32_t DefaultFastFillFieldPos(int32_t rank) {
    static constexpr int32_t kRanked[] = {FieldLastName, FieldFirstName, FieldTitle, FieldCompany};
    // Ranks count from 1 and the table from 0: rank 2 reads kRanked[1], FieldFirstName. Other
    // ranks give 0, for no field.
    if (rank < 1 || rank > 4)
        return 0;
    return FieldListPos(kRanked[rank - 1], FieldListForm);
}
