#include "docmodel/swap_file.h"

#include "host/error_codes.h"
#include "platform/alerts.h"
#include "platform/little_endian.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kMessageDiskFull = 6;    // 456 of the file group
constexpr int32_t kMessageNoTempFile = 7;  // 457
constexpr int32_t kTempPathMax = 260;
constexpr int kNameAttempts = 65535;

}  // namespace

CSwapFile::CSwapFile() : CRecordArray(kSwapFreeBlockSize) {}

CSwapFile::~CSwapFile() {
    if (file_ != kInvalidFileHandle) {
        FileClose(file_);
        if (FileExists(path_, 0))
            FileDelete(path_);
    }
}

int32_t CSwapFile::TryCreateIn(const char* folder) {
    std::string base = folder;
    if (base.empty() || base.back() != '/')
        base += '/';
    // A unique name as the system would choose it: the prefix and four hex
    // digits counted on from a clock value.
    uint32_t unique =
        uint32_t(QDateTime::currentMSecsSinceEpoch()) ^ uint32_t(QCoreApplication::applicationPid());
    int32_t code = host::err::FileExists;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++unique) {
        char name[16];
        std::snprintf(name, sizeof name, "QVR%04X.tmp",
                      unsigned(unique & 0xFFFF) == 0 ? 1u : unique & 0xFFFF);
        PathRecord candidate;
        if (PathFromString((base + name).c_str(), &candidate) != 0)
            return host::err::FilenameExcedRange;
        if (FileExists(candidate, 0))
            continue;
        FileHandle handle = kInvalidFileHandle;
        code = FileOpenAlways(candidate, FileAccessReadWrite, &handle);
        if (code == host::err::SharingViolation)
            continue;
        if (code != 0)
            return code;
        int32_t length = 0;
        if (FileGetLength(handle, &length) != 0 || length != 0) {
            FileClose(handle);  // another program's file appeared meanwhile
            continue;
        }
        // Gone from the folder at once: it lives as long as the handle.
        FileDelete(candidate);
        path_ = candidate;
        file_ = handle;
        return 0;
    }
    return code;
}

int32_t CSwapFile::Create(const PathRecord& folder) {
    closed_ = 0;
    std::string text = std::string(folder.drive, strnlen(folder.drive, sizeof folder.drive)) +
                       std::string(folder.folder, strnlen(folder.folder, sizeof folder.folder));
    int32_t code = TryCreateIn(text.c_str());
    if (code != 0) {
        QByteArray temp = QFile::encodeName(QDir::tempPath());
        if (!temp.isEmpty() && temp.size() <= kTempPathMax)
            code = TryCreateIn(temp.constData());
    }
    if (code != 0)
        ShowErrorAlertById(GroupFileManager, kMessageNoTempFile, code);
    return code;
}

int32_t CSwapFile::GetSize() const {
    int32_t length = 0;
    if (file_ == kInvalidFileHandle || FileGetLength(file_, &length) != 0)
        return 0;
    return length;
}

bool CSwapFile::Holds(int32_t position, int32_t n) const {
    return position >= 0 && n >= 0 && int64_t(position) + n <= GetSize();
}

double CSwapFile::VolumeFreeBytes() const {
    char text[kPathTextMax + 1] = {};
    PathRecord folder = path_;
    folder.name[0] = '\0';
    folder.extension[0] = '\0';
    PathToString(folder, text);
    return GetDiskFreeBytes(text);
}

bool CSwapFile::HasDiskSpace(double n) const { return VolumeFreeBytes() > n; }

bool CSwapFile::Seek(int32_t position) {
    if (!IsOpen() || position == -1 || file_ == kInvalidFileHandle)
        return true;
    int32_t code = FileSeek(file_, SeekFromStart, position);
    return code != 0 && code != host::err::HandleEof;
}

int32_t CSwapFile::GetPosition() const {
    if (!IsOpen() || file_ == kInvalidFileHandle)
        return -1;
    int32_t position = 0;
    if (FileTell(file_, &position) != 0)
        return -1;
    return position;
}

int32_t CSwapFile::ResetAfterError(int32_t mode) {
    if (!IsOpen())
        return 1;
    int32_t result = mode;
    if (mode == 1 || mode == 3)
        result = FileSetLength(file_, 0);
    if (mode == 2 || mode == 3)
        Remove(0, Count());
    return result;
}

int32_t CSwapFile::ReadAt(int32_t position, int32_t n, void* buffer) {
    if (!IsOpen() || position == -1 || file_ == kInvalidFileHandle)
        return 1;
    if (int32_t code = FileSeek(file_, SeekFromStart, position); code != 0)
        return code;
    return FileRead(file_, buffer, n);
}

int32_t CSwapFile::WriteAt(int32_t position, int32_t n, const void* buffer) {
    if (!IsOpen() || position == -1 || file_ == kInvalidFileHandle)
        return 1;
    if (int32_t code = FileSeek(file_, SeekFromStart, position); code != 0)
        return code;
    return FileWrite(file_, buffer, n);
}

SwapFreeBlock CSwapFile::GetFreeBlock(int32_t index) const {
    SwapFreeBlock block;
    if (const uint8_t* at = RecordAt(index)) {
        block.position = int32_t(GetLE32(at));
        block.length = int32_t(GetLE32(at + 4));
    }
    return block;
}

void CSwapFile::SetFreeBlock(int32_t index, const SwapFreeBlock& block) {
    if (uint8_t* at = RecordAt(index)) {
        PutLE32(at, uint32_t(block.position));
        PutLE32(at + 4, uint32_t(block.length));
    }
}

int32_t CSwapFile::FindFreeBlock(int32_t n) const {
    int32_t best = -1;
    int32_t bestLength = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        const SwapFreeBlock block = GetFreeBlock(i);
        if (block.length >= n && (best < 0 || block.length < bestLength)) {
            best = i;
            bestLength = block.length;
        }
    }
    return best;
}

void CSwapFile::MergeFreeBlocks() {
    int32_t j = 0;
    while (j + 1 < Count()) {
        SwapFreeBlock a = GetFreeBlock(j);
        const SwapFreeBlock b = GetFreeBlock(j + 1);
        if (a.position + a.length == b.position) {
            a.length += b.length;
            SetFreeBlock(j, a);
            RemoveOne(j + 1);
        } else {
            ++j;
        }
    }
}

void CSwapFile::FreeBlock(int32_t position, int32_t length) {
    if (length < 1)
        return;
    int32_t at = 0;
    while (at < Count() && GetFreeBlock(at).position <= position)
        ++at;
    uint8_t bytes[kSwapFreeBlockSize];
    PutLE32(bytes, uint32_t(position));
    PutLE32(bytes + 4, uint32_t(length));
    if (Insert(at, bytes) != 0)
        return;  // the block is lost to reuse, not to the file
    MergeFreeBlocks();
}

int32_t CSwapFile::AllocBlock(int32_t n) {
    const int32_t found = FindFreeBlock(n);
    if (found < 0) {
        if (double(n) > VolumeFreeBytes()) {
            if (diskFullArmed_)
                ShowErrorAlertById(GroupFileManager, kMessageDiskFull, 0);
            diskFullArmed_ = 0;
            return -1;
        }
        diskFullArmed_ = 1;
        return GetSize();
    }
    SwapFreeBlock block = GetFreeBlock(found);
    const int32_t position = block.position;
    if (block.length > n) {
        block.position += n;
        block.length -= n;
        SetFreeBlock(found, block);
    } else {
        RemoveOne(found);
    }
    return position;
}

int32_t CSwapFile::WriteHandle(MemHandle handle, int32_t* length) {
    *length = 0;
    if (!handle)
        return -1;
    const auto size = int32_t(MemHandleSize(handle));
    *length = size;
    const int32_t position = AllocBlock(size);
    if (position == -1)
        return -1;
    if (WriteAt(position, size, handle->data) != 0)
        return -1;
    return position;
}
