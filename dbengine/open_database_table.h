#pragma once
// Where the label side and the database side meet: the open database
// documents, the one that is current for label merging, and the print-mode
// flags the label editor sets around a print run.
#include <array>
#include <cstdint>

class CDBDocument;
class CDBEngine;
class CDBRecord;

constexpr int32_t kOpenDatabaseSlots = 20;

struct OpenDatabaseTable {
    std::array<CDBDocument*, kOpenDatabaseSlots> documents{};  // the slots; null is free
    CDBDocument* current = nullptr;
    uint8_t noMerge = 0;        // labels print without database records
    uint8_t bulkMail = 0;       // labels print as bulk mail
    uint8_t returnAddress = 0;  // merge fields read the return-address values
};

// The one table of the process.
OpenDatabaseTable& OpenDatabases();

// The slot 0-19, or -1 when every slot is used.
int32_t RegisterDatabase(CDBDocument* document);
// True when it was in the table; the current database goes with it.
bool UnregisterDatabase(CDBDocument* document);
// Activation of a database window.
void SetCurrentDatabase(CDBDocument* document);

bool AnyDatabaseOpen();
int32_t OpenDatabaseCount();
// None while the no-merge flag is set.
CDBDocument* CurrentDatabase();
CDBEngine* CurrentDatabaseEngine();
int32_t CurrentDatabaseRecordCount();
// Makes that row of the current database's view its current and committed
// record; false (nothing changed) while the no-merge flag is set, without
// a current database, or for a row outside the record list.
bool GoToCurrentDatabaseRow(int32_t row);
// The n-th open database (1-based, counting used slots) becomes current.
bool SelectOpenDatabase(int32_t n);
// 0 while the no-merge flag is set or there is no current database.
int32_t CurrentDatabaseOrdinal();
// Name and extension of the n-th open database into 256 bytes; 0 when
// found, else 1 with an empty buffer.
int32_t OpenDatabaseName(int32_t n, char* buffer);
void CurrentDatabaseName(char* buffer);
// 0 to go on printing; nonzero to cancel.
int32_t PrepareBulkMailPrint();
// Stores the pending form edit of every open database before labels are
// printed from their records; false when one could not be stored.
bool CommitDatabaseForms();

// The record the merge readers read: the committed record of the current
// database, or null while return-address labels print or no database (or
// engine) is current. The no-merge flag does not count here.
CDBRecord* MergeRecord();
