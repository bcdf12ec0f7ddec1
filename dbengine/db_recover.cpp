/*
 * Rebuilds a damaged record file by scanning its record area for mark bytes and copying what can
 * be made self-consistent into a second file. Run copies the header area, then loops:
 * FindNextRecord loads one candidate into scratch_, RepairRecord corrects it in place or gives it
 * up, and WriteRecord appends it. The three steps share scratch_ and the position fields, so they
 * work only in that order. RecoverDatabaseFile wraps this with opening the files and, after
 * success, renaming the copy over the damaged file.
 */
#include "dbengine/db_recover.h"

#include "dbengine/database_paths.h"
#include "dbengine/db_host.h"
#include "dbengine/field_table.h"
#include "dbengine/stored_bytes.h"
#include "host/error_codes.h"
#include "platform/alerts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int32_t kWindowImages = 5;
constexpr int32_t kImageHeadRead = kRecordHeadSize + 1;
// A head with a flag bit outside this set is not accepted as a consistent record.
constexpr uint8_t kKnownFlags = RecordGrew | RecordChanged | RecordEmpty | RecordDeleted;

void ShowWriteError(int32_t code) { ShowErrorAlert("I/O Erorr", code); }

}  // namespace

CDBRecover::CDBRecover(FileHandle source, FileHandle target, int32_t dataStart, int32_t progressTotal)
    : source_(source),
      target_(target),
      dataStart_(dataStart),
      writePosition_(dataStart),
      window_(size_t(kWindowImages) * kMaxRecordImageLength),
      progressTotal_(progressTotal) {
    FileGetLength(source_, &fileLength_);
}

// A miss refills the window starting at offset, so forward scans mostly hit memory. The count must
// not exceed the window's size; callers ask for one maximal image at most. The first check is done
// in 64 bits, so the 32-bit sums after it cannot overflow.
bool CDBRecover::ReadBytes(int32_t offset, int32_t count, uint8_t* out) {
    if (offset < 0 || count < 0 || int64_t(offset) + count > fileLength_)
        return false;
    if (windowStart_ < 0 || offset < windowStart_ || offset + count > windowStart_ + windowLength_) {
        windowStart_ = offset;
        windowLength_ = std::min<int32_t>(int32_t(window_.size()), fileLength_ - offset);
        if (FileSeek(source_, SeekFromStart, offset) != 0 ||
            FileRead(source_, window_.data(), windowLength_) != 0) {
            // After a failed read the window's bytes are unknown, so it is marked empty and the
            // next call reads again.
            windowStart_ = -1;
            return false;
        }
    }
    std::memcpy(out, window_.data() + (offset - windowStart_), size_t(count));
    return true;
}

int32_t CDBRecover::NextMark(int32_t offset) {
    uint8_t byte = 0;
    for (int32_t at = std::max(offset, dataStart_); at < fileLength_; ++at) {
        if (!ReadBytes(at, 1, &byte))
            return -1;
        if (byte == kRecordMark)
            return at;
    }
    return -1;
}

// Checks the head in order: mark (if wanted), flags, field count, each field's length, then the
// total length against the largest image and the end of the file. Too few bytes left for a head
// also gives 0.
int32_t CDBRecover::AgreeingHeadAt(int32_t offset, bool marked) {
    uint8_t head[kImageHeadRead];
    if (!ReadBytes(offset, kImageHeadRead, head))
        return 0;
    if ((marked && head[0] != kRecordMark) || (head[kRecordFlagsOffset] & ~kKnownFlags) != 0 ||
        stored::GetBE16(head + kRecordCountOffset) != kFieldCount)
        return 0;
    for (int32_t field = 1; field <= kFieldCount; ++field) {
        if (head[kRecordLengthsOffset + field - 1] > FieldMaxLength(field))
            return 0;
    }
    const int32_t length = RecordImageLength(head);
    if (length > kMaxRecordImageLength || int64_t(offset) + length > fileLength_)
        return 0;
    return length;
}

// A text byte 0xFC ("ü") is no record start: a record is taken whole when
// its head describes it, so marks inside it are never examined. A head
// whose lengths run into the next record describes no record, though.
int32_t CDBRecover::ConsistentRecordAt(int32_t offset) {
    const int32_t length = AgreeingHeadAt(offset);
    if (length == 0)
        return 0;
    const int32_t end = offset + length;
    bool markInside = false;
    for (int32_t mark = NextMark(offset + 1); mark >= 0 && mark < end; mark = NextMark(mark + 1)) {
        if (AgreeingHeadAt(mark) > 0)
            return 0;
        markInside = true;
    }
    // Without a mark inside, the byte scan would take the same bytes.
    if (!markInside || end == fileLength_)
        return length;
    // The next record must start where this one ends (perhaps without its
    // mark), unless only bytes without any record start follow.
    const int32_t after = NextMark(end);
    return after == end || after < 0 || AgreeingHeadAt(end, false) > 0 ? length : 0;
}

void CDBRecover::FindNextRecord() {
    uint8_t* image = scratch_.Image();
    // scratch_ is reused for each record, so blanking it keeps bytes of the previous one from
    // showing behind a shorter one.
    std::memset(image, ' ', size_t(kMaxRecordImageLength));
    consistent_ = false;
    found_ = 0;
    // Only the first call of a pass gets here with nextMark_ negative. Records without a mark that
    // lie before the first mark are counted as lost here, as no later step looks at those bytes.
    if (nextMark_ < 0) {
        const int32_t first = NextMark(dataStart_);
        SkipUnmarkedRecords(dataStart_, first < 0 ? fileLength_ : first);
    }
    recordStart_ = NextMark(nextMark_ < 0 ? dataStart_ : nextMark_);
    if (recordStart_ < 0) {
        done_ = true;
        return;
    }
    // Where the bytes that belong to this record end: the next mark after
    // it, or the end of the file.
    const auto regionEnd = [&](int32_t from) {
        const int32_t mark = NextMark(from);
        markFollows_ = mark >= 0;
        return mark < 0 ? fileLength_ : mark;
    };
    if (const int32_t length = ConsistentRecordAt(recordStart_); length > 0) {
        consistent_ = ReadBytes(recordStart_, length, image);
        if (consistent_) {
            found_ = length;
            nextMark_ = regionEnd(recordStart_ + length);
            regionLength_ = nextMark_ - recordStart_;
            return;
        }
    }
    // The search starts one byte on, past the record's own mark; otherwise the region would be
    // empty and the scan would never advance.
    const int32_t end = regionEnd(recordStart_ + 1);
    regionLength_ = end - recordStart_;
    found_ = std::min(regionLength_, kMaxRecordImageLength);
    if (!ReadBytes(recordStart_, found_, image))
        found_ = 0;
    // With no mark left this is the file length, so the next call finds nothing and sets done_.
    nextMark_ = end;
}

void CDBRecover::RepairRecord() {
    recordLost_ = false;
    uint8_t* image = scratch_.Image();
    // Read before it is set to zero, because the end of the record's old place is worked out from
    // it below.
    const int32_t slack = scratch_.Slack();
    scratch_.SetSlack(0);
    if (consistent_) {
        if (CutBeforeNextMark(recordStart_ + found_))
            ++damaged_;
        return;
    }
    if (found_ < kImageHeadRead) {
        recordLost_ = true;
        return;
    }
    stored::PutBE16(image + kRecordCountOffset, uint16_t(kFieldCount));
    bool repaired = false;
    for (int32_t field = 1; field <= kFieldCount; ++field) {
        uint8_t& length = image[kRecordLengthsOffset + field - 1];
        if (length > FieldMaxLength(field)) {
            length = uint8_t(FieldMaxLength(field));
            repaired = true;
        }
    }
    // Example: the lengths call for 120 bytes but 100 were found, so excess is 20. A last field of
    // 5 drops to 0 and the one before it from 30 to 15; earlier fields keep their lengths. If
    // excess remains with all fields at zero, the record is lost.
    int32_t excess = RecordImageLength(image) - found_;
    repaired = repaired || excess > 0;
    for (int32_t field = kFieldCount; field >= 1 && excess > 0; --field) {
        uint8_t& length = image[kRecordLengthsOffset + field - 1];
        const int32_t cut = std::min<int32_t>(length, excess);
        length = uint8_t(length - cut);
        excess -= cut;
    }
    if (excess > 0) {
        recordLost_ = true;
        return;
    }
    // The place it held: its slack goes, but is no loss.
    int32_t held = RecordImageLength(image);
    // Slack that would reach past the bytes found is not believed and not added.
    if (slack > 0 && int64_t(held) + slack <= found_)
        held += slack;
    // Must run even when repaired is already set, since it also counts unmarked records as lost.
    if (CutBeforeNextMark(recordStart_ + held))
        repaired = true;
    if (repaired)
        ++damaged_;
}

// Example: from 500 to 560 with two unmarked images of 30 bytes adds two to lost_ and returns 560.
// An image reaching past to stops the walk uncounted.
int32_t CDBRecover::SkipUnmarkedRecords(int32_t from, int32_t to) {
    while (from < to) {
        const int32_t length = AgreeingHeadAt(from, false);
        if (length == 0 || from + length > to)
            break;
        ++lost_;
        from += length;
    }
    return from;
}

bool CDBRecover::CutBeforeNextMark(int32_t heldEnd) {
    // The skip stands first in the condition so that its counting also happens when no mark
    // follows.
    const int32_t regionEnd = recordStart_ + regionLength_;
    // At the end of the file they are left-over bytes, no record.
    return SkipUnmarkedRecords(heldEnd, regionEnd) < regionEnd && markFollows_;
}

void CDBRecover::WriteRecord() {
    const int32_t length = scratch_.ImageLength();
    int32_t code = FileSeek(target_, SeekFromStart, writePosition_);
    if (code == 0)
        code = FileWrite(target_, scratch_.Image(), length);
    if (code != 0) {
        ShowWriteError(code);
        error_ = true;
        return;
    }
    // Moves on only after a successful write, so lost records leave no gap in the target.
    writePosition_ += length;
}

int32_t CDBRecover::Run(const char* databaseName) {
    recordStart_ = nextMark_ = -1;
    writePosition_ = dataStart_;
    damaged_ = lost_ = 0;
    done_ = error_ = false;
    auto progress = DatabaseHost().OpenRecordProgress(databaseName, "Fixing...", progressTotal_, 1, 0);
    // The header area goes over as it is.
    std::vector<uint8_t> head(size_t(std::clamp(fileLength_, 0, dataStart_)));
    // Each step runs only if those before it succeeded, so code keeps the first failure.
    int32_t code = FileSeek(source_, SeekFromStart, 0);
    if (code == 0)
        code = FileRead(source_, head.data(), int32_t(head.size()));
    if (code == 0)
        code = FileSeek(target_, SeekFromStart, 0);
    if (code == 0)
        code = FileWrite(target_, head.data(), int32_t(head.size()));
    if (code != 0) {
        ShowWriteError(code);
        return 1;
    }
    while (!done_ && !error_) {
        FindNextRecord();
        // When the scan ends, scratch_ holds no record, so nothing may be repaired or written.
        if (done_)
            break;
        RepairRecord();
        if (recordLost_)
            ++lost_;
        else
            WriteRecord();
        progress->Step();
    }
    if (error_)
        return 1;
    // The target ends right after the last record written, or at dataStart_ when none survived.
    if (code = FileSetLength(target_, writePosition_); code != 0) {
        ShowWriteError(code);
        return 1;
    }
    progress.reset();
    char summary[160];
    std::snprintf(summary, sizeof summary,
                  "Fixing... Ok.\nNumber of damage records: %d\nNumber of lost records: %d", int(damaged_),
                  int(lost_));
    ShowInfoAlert(summary, 0);
    return 0;
}

int32_t RecoverDatabaseFile(const PathRecord& path, int32_t dataStart, int32_t progressTotal) {
    FileHandle source = kInvalidFileHandle;
    // A failed open returns its code without an alert; later failures show one and return 1.
    if (int32_t code = FileOpenExisting(path, FileAccessReadWrite, &source); code != 0)
        return code;
    // A linked file stays a link: the copy replaces the file it names.
    const PathRecord replaced = LinkTargetPath(path);
    const PathRecord copyPath = ReplacementPath(replaced);
    FileHandle target = kInvalidFileHandle;
    if (int32_t code = FileCreateAlways(copyPath, FileAccessReadWrite, &target); code != 0) {
        FileClose(source);
        ShowWriteError(code);
        return 1;
    }
    const std::string name = std::string(path.name) + path.extension;
    int32_t result = CDBRecover(source, target, dataStart, progressTotal).Run(name.c_str());
    if (result == 0) {
        // On the disk before it takes the damaged file's place.
        int32_t code = ::fsync(target) == 0 ? 0 : host::LastSystemError();
        if (code == 0 && std::rename(PathText(copyPath).c_str(), PathText(replaced).c_str()) != 0)
            code = host::LastSystemError();
        if (code != 0) {
            ShowWriteError(code);
            result = 1;
        }
    }
    FileClose(target);
    FileClose(source);
    // After a failure the partial copy is removed; the damaged file was only read and stays in
    // place.
    if (result != 0)
        FileDelete(copyPath);
    return result;
}
