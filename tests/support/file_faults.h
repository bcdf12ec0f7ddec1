#pragma once
// Ways to make file operations fail the way a full or locked-down disk
// makes them fail, undone when the object goes.

#include <cstdint>
#include <initializer_list>
#include <string>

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
    FailingWrite(int32_t nth, std::initializer_list<std::string> suffixes);
    ~FailingWrite();
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;
    // Whether the nth write came.
    bool Failed() const { return seen_ >= nth_; }

private:
    int32_t nth_;
    int32_t seen_ = 0;
};

}  // namespace zendrel::test
