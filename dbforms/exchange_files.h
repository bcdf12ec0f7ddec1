#pragma once
// What the exchange commands share: the export target written beside the
// old file, and dates read from other programs' files.
#include "platform/file_functions.h"
#include "platform/path_record.h"

#include <string>

// The export goes into a new file beside the target, which takes its
// place only once written: a failed write leaves the older file whole.
class ExportFile {
public:
    explicit ExportFile(const PathRecord& target);
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    int32_t Create();
    FileHandle Handle() const { return file_.Handle(); }
    // Writes what is pending once it is large enough (or when forced) and
    // empties it; 0 or the error.
    int32_t Write(std::string& pending, bool force);
    // Puts the file, synced, in the target's place; 0 or the error.
    int32_t Commit();
    // Closes and deletes the new file; the target stays as it was.
    void Discard();

private:
    ReplacingFile file_;
};

// A date from an exchanged file into the stored yyyymmdd form: yyyymmdd
// and yyyy-mm-dd are taken as they are, whatever order the database shows
// dates in; anything else is read in that order.
std::string StoredDateText(const std::string& text, int32_t dateFormat);
// A date column of a text file (its first 10 characters), completed from
// today and stored as yyyymmdd; empty when it is not a date.
std::string ImportedDateText(const char* text, int32_t dateFormat);

// The end of an import: what a cut-short or damaged import kept, or that
// it added nothing, is otherwise hard to tell (the count is told when
// asked), and letters given their closest form would go unnoticed.
void TellImportOutcome(int32_t added, bool tellCount, int32_t replacedRecords);
