#pragma once
// Ways to make file operations fail the way a full or locked-down disk
// makes them fail, undone when the object goes.

#include "platform/file_functions.h"

#include <cstdint>
#include <functional>
#include <string>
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

}  // namespace zendrel::test
