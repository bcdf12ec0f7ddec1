#pragma once
// The thin layer over file descriptors that every file of the program goes
// through. Functions return 0 or the program's system error number
// (host/error_codes.h): 38 for a short read, 39 for a short write. Every
// open is exclusive: an advisory lock taken before any truncation, so a
// second open of the same file, in this process or another, fails with 32.
#include "platform/path_record.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

using FileHandle = int;
// Descriptors handed out are always above 2, so 0 also means "no file".
constexpr FileHandle kInvalidFileHandle = -1;

enum FileAccess : uint8_t {
    FileAccessRead = 0,
    FileAccessWrite = 1,
    FileAccessReadWrite = 2,  // any other value reads
};

enum SeekOrigin : int32_t {
    SeekFromStart = 1,
    SeekFromEnd = 2,
    SeekFromCurrent = 3,  // 0 also counts from the current position
};

// Attribute bits of FileFindData.
constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;

struct FileFindData {
    uint32_t attributes = 0;
    // Seconds since 1970-01-01 UTC.
    int64_t creationTime = 0;  // the last status change; Linux keeps no birth time here
    int64_t accessTime = 0;
    int64_t writeTime = 0;
    uint64_t size = 0;
    char name[256] = {};
};

struct FileInfo {
    int32_t reserved = 0;
    char type[4] = {};  // the first four bytes of the extension field
    uint8_t zero[16] = {};
    FileFindData find;
};

struct FileFilterEntry {
    char description[64];
    char pattern[64];
};

bool FileExists(const PathRecord& path, uint8_t deleteFile);
// 1 when nothing of that name exists.
int32_t FileGetInfo(const PathRecord& path, FileInfo* info);
int32_t FileDelete(const PathRecord& path);

// The handle out is always written: kInvalidFileHandle on failure.
int32_t FileCreateAlways(const PathRecord& path, uint8_t access, FileHandle* handle);
int32_t FileOpenExisting(const PathRecord& path, uint8_t access, FileHandle* handle);
int32_t FileOpenAlways(const PathRecord& path, uint8_t access, FileHandle* handle);
int32_t FileClose(FileHandle handle);

// Exactly count bytes: 38 when the file ended first.
int32_t FileRead(FileHandle handle, void* buffer, int32_t count);
// 39 when fewer than count bytes went out.
int32_t FileWrite(FileHandle handle, const void* buffer, int32_t count);
// Seam for tests: called as each FileWrite begins; a non-zero result fails
// that write unrun with the result, as a full disk fails it.
void SetFileWriteSeamForTesting(std::function<int32_t(FileHandle handle)> seam);
// Seam for tests: called as each read of a file begins with the bytes it
// asks for, which it may lessen; a non-zero result (an errno value) fails
// that read unrun, as a damaged disk or a lost share fails it.
void SetFileReadSeamForTesting(std::function<int(FileHandle handle, size_t* count)> seam);
// One read or write of up to *count bytes; *count becomes the bytes moved.
int32_t FileReadSome(FileHandle handle, int32_t* count, void* buffer);
int32_t FileWriteSome(FileHandle handle, int32_t* count, const void* buffer);
// Up to count bytes from the position, which stays where it was; fewer only
// where the file ends. *got becomes the bytes read.
int32_t FileReadAt(FileHandle handle, int32_t position, void* buffer, int32_t count, int32_t* got);
int32_t FileSeek(FileHandle handle, int32_t origin, int32_t offset);
int32_t FileTell(FileHandle handle, int32_t* position);
int32_t FileGetLength(FileHandle handle, int32_t* length);
// Cuts or extends the file; the position moves to the smaller of where it
// was and the new length.
int32_t FileSetLength(FileHandle handle, int32_t length);
// Reads one line into buffer (size bytes with the terminator), keeping its
// first line-end character; a CR or LF right after it is consumed too.
// Returns the number of characters stored, 0 at the end of the file.
int32_t FileReadLine(FileHandle handle, char* buffer, int32_t size);
// Copies count bytes (-1: the whole source from its start) through a
// buffer of kilobytes KB. 0, a system code, 38 or 1 when the source ended
// early, 1 when no buffer could be had, -1 for an invalid handle.
int32_t FileCopyData(FileHandle source, int32_t count, FileHandle destination, int16_t kilobytes);

// The file a path names once a symbolic link at its end is followed (or the
// name a link to no file yet promises), so that a save writes that file and
// the link stays; the path itself when it names no link or the links loop.
std::string LinkTargetText(const std::string& path);
PathRecord LinkTargetPath(const PathRecord& path);

// A new file written beside the one it replaces, which takes the old one's
// place only once it is whole and on disk: a link at the target's end is
// followed (the link stays, its file is replaced), a read-only target is
// refused with 5, an old file is held as any open file is (one in use is
// refused with 32), and on any failure the old file stays as it was and
// the new one goes.
class ReplacingFile {
public:
    // The new file is the target's path (a link followed) with sideSuffix.
    ReplacingFile(const PathRecord& target, const char* sideSuffix);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    // Opens the new file for reading and writing; 0 or the error.
    int32_t Create();
    FileHandle Handle() const { return handle_; }
    // The new file's path.
    const std::string& SideText() const { return side_; }
    // The file replaced: the target with a link at its end followed.
    const std::string& TargetText() const { return target_; }
    // Syncs and closes the new file, gives it the old file's permissions
    // and renames it over the target; 0 or the error that stopped it.
    int32_t Commit();
    // Commit in steps, for files that change together: the new file is
    // synced and given the old file's permissions, then renamed over the
    // target (and back); it stays open, and so held, throughout.
    int32_t Sync();
    int32_t Rename();
    int32_t RenameBack();
    bool Renamed() const { return renamed_; }
    // Closes and deletes the new file (one renamed over the target stays).
    void Discard();
    // Closes the files and leaves the new one where it is.
    void Close();

private:
    std::string target_;
    std::string side_;
    FileHandle handle_ = kInvalidFileHandle;
    FileHandle held_ = kInvalidFileHandle;
    bool pending_ = false;
    bool renamed_ = false;
};

// Syncs the folder of a file, so that the names made or removed in it last
// a crash; a folder that cannot be synced is left to the system.
void SyncFolderOf(const std::string& file);

// Free bytes available on the file system holding path (or its nearest
// existing folder); a beep of kind 4 when the result is 0.
double GetDiskFreeBytes(const char* path);
// 0 when the record's folder takes a new file that can be opened for
// reading and writing and removed; else the error code, shown as "Drive is
// locked." when showMessage is set. The probe is a file without a name
// where the file system allows it; elsewhere it is named "Z_@" and six
// letters or digits, held while it has that name, and one left by a
// process that ended half way is removed by the next probe there.
int32_t CheckFolderWritable(const PathRecord& path, uint8_t showMessage);
// Seam for tests: called as each step of the probe begins; a non-zero
// result fails the step unrun (a refused unnamed file is made named).
enum class FolderProbeStep { MakeUnnamed, MakeNamed, Open, Remove };
void SetFolderProbeSeamForTesting(std::function<int32_t(FolderProbeStep step)> seam);

// "desc (pattern)|pattern|...||", with NUL instead of '|' when nulSeparator
// is set; the buffer needs count x 194 + 2 bytes.
void BuildFileFilter(const FileFilterEntry* entries, int32_t count, char* buffer, uint8_t nulSeparator);
// A filter of BuildFileFilter with '|' separators in the form the file
// dialog takes ("Data files (*.txt *.TXT);;All Files (*)").
QString FileFilterForDialog(const char* filter);
// 1 when a file was chosen (the record then names it), 0 on cancel.
int32_t ShowOpenFileDialog(PathRecord* path, const char* title);
