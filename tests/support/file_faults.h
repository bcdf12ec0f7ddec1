#pragma once
// Ways to make file operations fail the way a full or locked-down disk
// makes them fail, undone when the object goes.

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

}  // namespace zendrel::test
