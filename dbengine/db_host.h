#pragma once
// What the database engine needs of the application above it: its two kinds
// of progress window, the engine's and the view index's error boxes, and the
// few things the open-database table and fast fill ask of a database
// document. The application installs its own at start-up; until then a
// window-less one serves, with the boxes shown through the alert routine and
// no documents.
#include <cstdint>
#include <memory>

class CDBDocument;
class CDBEngine;

// A progress window while it is open. Every open one, of either kind and
// whoever opened it, is counted, so the engine's error box knows whether a
// progress window is up.
class DBProgress {
public:
    DBProgress();
    virtual ~DBProgress();
    DBProgress(const DBProgress&) = delete;
    DBProgress& operator=(const DBProgress&) = delete;

    // Lets waiting messages through and counts one step.
    virtual void Step() = 0;

    static int32_t OpenCount();
};

class DBHost {
public:
    virtual ~DBHost() = default;

    // The "Database progress" window: hidden until the count reaches the
    // show threshold (1 shows it at once).
    virtual std::unique_ptr<DBProgress> OpenRecordProgress(const char* databaseName, const char* operation,
                                                           int32_t recordsTotal, int32_t showThreshold,
                                                           int32_t startCount) = 0;
    // The "Working. One Moment Please..." window with a bar of 0..range.
    virtual std::unique_ptr<DBProgress> OpenWorking(const char* caption, int32_t range) = 0;

    // The engine's error box (stop icon, OK); the text is complete.
    virtual void ShowEngineErrorBox(const char* text) = 0;
    // The view index's error box (OK); the text is complete.
    virtual void ShowIndexErrorBox(const char* text) = 0;

    // The database document's side. Documents are known to the engine only
    // by address; the host answers for them.
    // The document's engine, or null.
    virtual CDBEngine* DocumentEngine(CDBDocument* document) = 0;
    // The number of rows of the document's record list.
    virtual int32_t DocumentRowCount(CDBDocument* document) = 0;
    // The document's sort choice (mode 2: bulk mail); nonzero when the user
    // cancelled or the view could not be sorted so.
    virtual int32_t DocumentSetSortOrder(CDBDocument* document, int32_t mode, int32_t value) = 0;
    // The position in field list 1 of the field with fast-fill rank k
    // (from 1); 0 when no field has it. A null document answers the
    // default ranks: LastName, FirstName, Title, Company.
    virtual int32_t FastFillFieldPos(CDBDocument* document, int32_t rank) = 0;
    // Stores the document's pending form edit as Return does; false when
    // an edit could not be stored. Without forms nothing is pending.
    virtual bool DocumentCommitForm(CDBDocument*) { return true; }
};

// The default fast-fill ranks.
int32_t DefaultFastFillFieldPos(int32_t rank);

// The installed host, or the window-less one.
DBHost& DatabaseHost();
// Installs a host (not owned); null restores the window-less one.
void SetDatabaseHost(DBHost* host);
