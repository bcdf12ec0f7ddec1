// Packing: the live records are copied back to back into a new record file
// (and the memo blocks into a new memo file); the new files replace the old
// ones only once both are complete, so a failure leaves the database as it
// was.
#include "dbengine/db_engine.h"

#include "dbengine/database_paths.h"
#include "dbengine/db_host.h"
#include "dbengine/progress_texts.h"
#include "dbengine/record_scanner.h"
#include "host/error_codes.h"
#include "platform/alerts.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kPackDeletedRecords = 100;
constexpr int32_t kPackMemoWaste = 100000;
constexpr size_t kWriteChunk = 256 * 1024;

// Bytes bound for a file, written in large pieces.
class ChunkedWriter {
public:
    ChunkedWriter(FileHandle file, int32_t position) : file_(file), position_(position) {}
    int32_t Append(const uint8_t* bytes, int32_t count) {
        pending_.insert(pending_.end(), bytes, bytes + count);
        return pending_.size() >= kWriteChunk ? Flush() : 0;
    }
    int32_t Flush() {
        if (pending_.empty())
            return 0;
        int32_t code = FileSeek(file_, SeekFromStart, position_);
        if (code == 0)
            code = FileWrite(file_, pending_.data(), int32_t(pending_.size()));
        position_ += int32_t(pending_.size());
        pending_.clear();
        return code;
    }

private:
    FileHandle file_;
    int32_t position_;
    std::vector<uint8_t> pending_;
};

}  // namespace

int32_t CDBEngine::Pack() {
    if (damaged_)
        return 0;
    const int32_t memoFree = memo_.IsOpen() ? memo_.FreeSpace() : 0;
    if (deletedRecords_ < kPackDeletedRecords && memoFree <= kPackMemoWaste &&
        pendingMemoBytes_ <= kPackMemoWaste)
        return 0;
    auto working =
        DatabaseHost().OpenWorking(WorkingText(kWorkingPacking).c_str(), std::max(0, totalRecords_) / 100);

    bool memoPacked = false;
    int32_t code = 0;
    if (memo_.IsOpen() && memo_.IsWritable()) {
        code = memo_.PackIntoCopy();
        memoPacked = code == 0;
    }
    // A linked record file stays a link: the copy replaces the file it names.
    const PathRecord copyPath = ReplacementPath(LinkTargetPath(path_));
    FileHandle copy = kInvalidFileHandle;
    if (code == 0)
        code = FileCreateAlways(copyPath, FileAccessReadWrite, &copy);
    int32_t kept = 0;
    if (code == 0)
        code = CopyLiveRecords(copy, memoPacked, working.get(), &kept);
    if (code == 0)
        code = SwitchToPacked(copy, copyPath, memoPacked);
    if (code != 0) {
        if (copy != kInvalidFileHandle) {
            FileClose(copy);
            FileDelete(copyPath);
        }
        memo_.DiscardPack();
        ShowFileErrorAlert(code);
        return code;
    }
    if (memoPacked)
        memo_.FreeUnclaimed();
    // The cache and every position refer to the old file.
    EmptySlots();
    row_ = committedRow_ = position_ = committedPosition_ = -1;
    totalRecords_ = kept;
    deletedRecords_ = 0;
    emptyRecords_ = 0;
    pendingMemoBytes_ = 0;
    indexOutOfStep_ = 1;
    return 0;
}

int32_t CDBEngine::CopyLiveRecords(FileHandle copy, bool memoPacked, DBProgress* working, int32_t* kept) {
    *kept = 0;
    const int32_t length = FileLength();
    std::vector<uint8_t> head(size_t(std::min(length, dataStart_)));
    if (int32_t code = ReadAt(0, head.data(), int32_t(head.size())); code != 0)
        return code;
    ChunkedWriter out(copy, 0);
    int32_t code = out.Append(head.data(), int32_t(head.size()));
    int32_t examined = 0;
    RecordScanner scanner(recordFile_, dataStart_, length);
    while (code == 0) {
        int32_t position = 0;
        const int32_t scanned = scanner.Next(scratch_->Image(), &position);
        if (scanned == RecordScanner::ScanEnd)
            break;
        if (scanned == RecordScanner::ScanBad)
            return host::err::InvalidData;
        if (++examined % 201 == 101 && working)
            working->Step();
        if (scratch_->HasFlag(RecordDeleted) || scratch_->HasFlag(RecordEmpty))
            continue;
        if (memoPacked) {
            for (int32_t field : {FieldImage, FieldNotes}) {
                if (const int32_t offset = scratch_->MemoBlockOffset(field); offset != 0)
                    scratch_->SetMemoRef(field, memo_.RelocatedOffset(offset));
            }
        }
        scratch_->SetSlack(0);
        scratch_->SetFlag(RecordChanged | RecordGrew, false);
        code = out.Append(scratch_->Image(), scratch_->ImageLength());
        ++*kept;
    }
    if (code == 0)
        code = out.Flush();
    // On the disk before it can take the file's place.
    if (code == 0 && ::fsync(copy) != 0)
        code = host::LastSystemError();
    return code;
}

// The record file goes first; the old one keeps a second name until the
// memo file has followed, so that a memo switch that fails can put it back.
int32_t CDBEngine::SwitchToPacked(FileHandle copy, const PathRecord& copyPath, bool memoPacked) {
    const std::string from = PathText(copyPath);
    const std::string to = PathText(LinkTargetPath(path_));
    const std::string backup = to + ".bak";
    if (from.empty() || to.empty())
        return host::err::FilenameExcedRange;
    if (!memoPacked) {
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return host::LastSystemError();
    } else {
        std::remove(backup.c_str());
        if (::link(to.c_str(), backup.c_str()) != 0 && std::rename(to.c_str(), backup.c_str()) != 0)
            return host::LastSystemError();
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            const int32_t code = host::LastSystemError();
            std::rename(backup.c_str(), to.c_str());
            return code;
        }
        if (int32_t code = memo_.CommitPack(); code != 0) {
            std::rename(backup.c_str(), to.c_str());
            return code;
        }
        std::remove(backup.c_str());
    }
    FileClose(recordFile_);
    recordFile_ = copy;
    return 0;
}
