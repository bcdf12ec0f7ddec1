#pragma once
// Recovery of a damaged record file: the record area is scanned for
// records, each one made self-consistent, and what survives is written
// back to back into a new file that replaces the old one once it is
// complete.
#include "dbengine/db_record.h"
#include "platform/file_functions.h"
#include "platform/path_record.h"

#include <cstdint>
#include <vector>

class CDBRecover {
public:
    // Reads records from source (from the data start on) and writes the
    // header area and the recovered records into target.
    CDBRecover(FileHandle source, FileHandle target, int32_t dataStart, int32_t progressTotal);

    // 0, or 1 after a write error. The summary box follows a complete pass.
    int32_t Run(const char* databaseName);

    void FindNextRecord();
    void RepairRecord();
    void WriteRecord();

    int32_t DamagedCount() const { return damaged_; }
    int32_t LostCount() const { return lost_; }

private:
    // Bytes of the source through a window of five maximal images; false
    // when they lie beyond the end of the file or cannot be read.
    bool ReadBytes(int32_t offset, int32_t count, uint8_t* out);
    // The next record mark at or after offset; -1 when there is none.
    int32_t NextMark(int32_t offset);
    // The image length of a record head at the offset that agrees with
    // itself and fits in the file, or 0. Unmarked: any first byte.
    int32_t AgreeingHeadAt(int32_t offset, bool marked = true);
    // A whole record at the offset: its head agrees with itself, no record
    // head inside it agrees with itself, and when it holds a mark, it ends
    // where a mark, a record without its mark or the end of the file
    // follows, or only bytes without a mark. The image length, or 0.
    int32_t ConsistentRecordAt(int32_t offset);
    // Counts the records that lost their mark lying back to back from
    // offset on, before to, as lost; returns where they end.
    int32_t SkipUnmarkedRecords(int32_t from, int32_t to);
    // Whether bytes other than unmarked records lie between the end of the
    // record's place and the next mark: they were cut from the record.
    bool CutBeforeNextMark(int32_t heldEnd);

    FileHandle source_;
    FileHandle target_;
    int32_t dataStart_;
    int32_t recordStart_ = -1;  // the record being examined
    int32_t nextMark_ = -1;     // where the search goes on
    int32_t writePosition_;
    int32_t fileLength_ = 0;
    std::vector<uint8_t> window_;
    int32_t windowStart_ = -1;
    int32_t windowLength_ = 0;
    CDBRecord scratch_;
    int32_t found_ = 0;         // bytes found for the record
    int32_t regionLength_ = 0;  // from its start to the next mark or the end of the file
    bool markFollows_ = false;  // a record mark ends that region
    bool consistent_ = false;
    bool recordLost_ = false;
    int32_t damaged_ = 0;
    int32_t lost_ = 0;
    bool done_ = false;
    bool error_ = false;
    int32_t progressTotal_;
};

// Recovers the ".dbl" at path. 0; the open's error code; or 1 after a
// write error, the file then untouched.
int32_t RecoverDatabaseFile(const PathRecord& path, int32_t dataStart, int32_t progressTotal);
