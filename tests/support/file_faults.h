#pragma once
// Ways to make file operations fail the way a full or locked-down disk
// makes them fail, undone when the object goes.

#include "platform/file_functions.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zendrel::test {

// Writes past the limit fail (with the signal such writes raise ignored)
// while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    long previousSoft_;
    void (*previousHandler_)(int);
};

// File modes bind the superuser too while it lives, so a read-only file
// opens read-only, and an unreadable one not at all, whoever runs the tests.
class HonourFileModes {
public:
    HonourFileModes();
    ~HonourFileModes();
    HonourFileModes(const HonourFileModes&) = delete;
    HonourFileModes& operator=(const HonourFileModes&) = delete;

private:
    bool dropped_ = false;
};

// While it lives, the nth write (counted from 1) to a file whose name ends
// in one of the suffixes, and every such write after it, fails unrun with
// no space left on the disk (112), as on a disk that filled up; writes to
// other files go through.
class FailingWrite {
public:
    FailingWrite(int32_t nth, std::vector<std::string> suffixes);
    ~FailingWrite();
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;
    // Whether the nth write came.
    bool Failed() const { return seen_ >= nth_; }

private:
    int32_t nth_;
    int32_t seen_ = 0;
};

// While it lives, a file whose name ends in one of the suffixes cannot be
// read from byte `from` on, as where a disk is damaged or a stick was
// pulled: a read reaching that byte ends before it, and one beginning
// there or beyond fails with an input/output error (31). Other files, and
// the bytes before, read as ever.
class FailingRead {
public:
    FailingRead(int64_t from, std::vector<std::string> suffixes);
    ~FailingRead();
    FailingRead(const FailingRead&) = delete;
    FailingRead& operator=(const FailingRead&) = delete;
    // Whether a read failed.
    bool Failed() const { return failed_; }

private:
    bool failed_ = false;
};

// The two probes of a folder: an unnamed file where the file system takes
// one, a named one where it does not.
struct ProbeKind {
    const char* name;
    bool named;
};
inline constexpr ProbeKind kProbeKinds[] = {{"unnamed probe", false}, {"named probe", true}};

// Sees each step of the folder probe while it lives; for a named probe the
// unnamed file is refused, as a file system without them refuses it.
class ProbeSeam {
public:
    ProbeSeam(bool named, std::function<int32_t(FolderProbeStep)> seam);
    ~ProbeSeam();
    ProbeSeam(const ProbeSeam&) = delete;
    ProbeSeam& operator=(const ProbeSeam&) = delete;
};

// What may stand where a file the program reads is named, though it is no
// file: each must be refused as a file that may not be read is.
enum class NotAFile { NamedPipe, Folder, Device, Socket };
struct NotAFileKind {
    const char* name;
    NotAFile kind;
};
inline constexpr NotAFileKind kNotAFileKinds[] = {{"named pipe", NotAFile::NamedPipe},
                                                  {"folder", NotAFile::Folder},
                                                  {"device", NotAFile::Device},
                                                  {"socket", NotAFile::Socket}};

// Makes the kind at path, where nothing is yet: the device is /dev/null,
// by a link (one that reads without end would hold up a test of a reader
// that takes it). False when it could not be made.
bool PutInPlaceOfFile(NotAFile kind, const std::string& path);

// A file of the bytes at path that no one may read (the superuser too,
// while a HonourFileModes lives).
bool PutUnreadableFile(const std::string& path, const std::string& bytes);

// Frees whoever waits on the named pipe for a writer, so that a test fails
// rather than hangs: after a grace period far longer than a refused open
// takes, the pipe is opened for writing and closed again (as often as a
// reader waits), and the reader sees an empty file. Anything but a named
// pipe is left alone.
class PipeWatchdog {
public:
    explicit PipeWatchdog(std::string pipe);
    ~PipeWatchdog();
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;
    // Whether a reader had to be freed.
    bool Fired() const { return fired_; }

private:
    std::string pipe_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace zendrel::test
