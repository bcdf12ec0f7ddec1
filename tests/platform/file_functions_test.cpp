/*
 * Runs the file layer against a real temporary folder: opening with its in-process locking,
 * reading, writing, seeking, copying, probing whether a folder can be written, replacing a file by
 * way of a new one, and the open dialog with its filters. Expected results are numeric codes, such
 * as 2 for a missing file, 5 for refused access, 32 for a file already held and 38 for a read cut
 * short. Failures are provoked with /dev/full, a file size limit, other things in place of files,
 * and a hook called at the steps of a folder probe.
 */
#include "platform/file_functions.h"

#include "host/error_codes.h"
#include "host/ui_sink.h"
#include "support/file_faults.h"
#include "support/test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using zendrel::test::kProbeKinds;
using zendrel::test::MakeTempFolder;
using zendrel::test::ProbeKind;
using zendrel::test::ProbeSeam;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

PathRecord Rec(const std::string& path) {
    PathRecord r;
    EXPECT_EQ(PathFromString(path.c_str(), &r), 0);
    return r;
}

// Closes the handle at the end of a test.
struct Handle {
    // Runs after a failed ASSERT too. A test that closes fd itself sets it back to
    // kInvalidFileHandle, so that this does not close a number the system may have given out
    // again.
    ~Handle() { FileClose(fd); }
    FileHandle fd = kInvalidFileHandle;
};

class FileFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override { folder = QFile::encodeName(MakeTempFolder()).toStdString() + "/"; }
    std::string Make(const std::string& name, const std::string& bytes) {
        WriteFile(QFile::decodeName((folder + name).c_str()), bytes);
        return folder + name;
    }
    std::string Contents(const std::string& path) { return ReadFile(QFile::decodeName(path.c_str())); }
    int32_t Position(FileHandle h) {
        int32_t p = -1;
        EXPECT_EQ(FileTell(h, &p), 0);
        return p;
    }
    std::string folder;
};

TEST_F(FileFunctionsTest, OpenErrors) {
    Make("file.dat", "x");
    ASSERT_EQ(::mkdir((folder + "sub").c_str(), 0755), 0);
    struct Case {
        std::string path;
        int32_t expected;
    };
    // A missing file (2) is told apart from a missing folder on the way to it (3); a folder opened
    // as a file counts as refused access (5).
    const Case cases[] = {
        {folder + "missing.dat", 2},
        {folder + "nofolder/missing.dat", 3},
        {folder + "sub", 5},
        {folder + "file.dat", 0},
    };
    for (const Case& c : cases) {
        Handle h;
        // Preset to a wrong number, so the check below sees whether a failed open resets the
        // handle.
        h.fd = 1234;
        EXPECT_EQ(FileOpenExisting(Rec(c.path), FileAccessRead, &h.fd), c.expected) << c.path;
        if (c.expected != 0)
            EXPECT_EQ(h.fd, kInvalidFileHandle) << c.path;
        else
            EXPECT_GT(h.fd, 2);
    }
}

// What stands where a file is named but is no file opens at once and is
// refused as a file that may not be read, by every open that reads.
TEST_F(FileFunctionsTest, WhatIsNoFileIsRefusedAsAFileThatMayNotBeReadWithoutWaiting) {
    zendrel::test::HonourFileModes modes;
    const std::string unreadable = folder + "unreadable.dat";
    ASSERT_TRUE(zendrel::test::PutUnreadableFile(unreadable, "x"));
    int made = 0;
    for (const uint8_t access : {FileAccessRead, FileAccessReadWrite}) {
        SCOPED_TRACE(access);
        Handle baseline;
        const int32_t refused = FileOpenExisting(Rec(unreadable), access, &baseline.fd);
        // The plain unreadable file sets the code that the other kinds must match, so it has to be
        // refused itself for the comparison to mean anything.
        ASSERT_EQ(refused, 5);
        for (const zendrel::test::NotAFileKind& kind : zendrel::test::kNotAFileKinds) {
            SCOPED_TRACE(kind.name);
            const std::string path = folder + "thing" + std::to_string(++made) + ".dat";
            ASSERT_TRUE(zendrel::test::PutInPlaceOfFile(kind.kind, path));
            // Opening a named pipe for reading normally blocks until a writer appears; Fired()
            // shows below whether the open got stuck.
            zendrel::test::PipeWatchdog watchdog(path);
            Handle h;
            h.fd = 1234;
            EXPECT_EQ(FileOpenExisting(Rec(path), access, &h.fd), refused);
            EXPECT_EQ(h.fd, kInvalidFileHandle);
            EXPECT_FALSE(watchdog.Fired());
        }
    }
}

TEST_F(FileFunctionsTest, OpenAlwaysCreatesAndCreateAlwaysTruncates) {
    std::string path = folder + "new.dat";
    {
        // Each block closes its handle before the next open, which would otherwise be refused with
        // 32.
        Handle h;
        ASSERT_EQ(FileOpenAlways(Rec(path), FileAccessReadWrite, &h.fd), 0);
        ASSERT_EQ(FileWrite(h.fd, "hello", 5), 0);
    }
    {
        Handle h;
        ASSERT_EQ(FileOpenAlways(Rec(path), FileAccessReadWrite, &h.fd), 0);
        int32_t length = 0;
        EXPECT_EQ(FileGetLength(h.fd, &length), 0);
        EXPECT_EQ(length, 5);
    }
    {
        Handle h;
        ASSERT_EQ(FileCreateAlways(Rec(path), FileAccessWrite, &h.fd), 0);
    }
    EXPECT_EQ(Contents(path), "");
}

TEST_F(FileFunctionsTest, SecondOpenInProcessIsRefusedAndNothingIsTruncated) {
    std::string path = Make("locked.dat", "keep me");
    Handle first;
    ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessRead, &first.fd), 0);
    // Sharing is refused even between two readers. FileCreateAlways has to find the lock before it
    // truncates, or the content checked below would be gone.
    for (uint8_t access : {FileAccessRead, FileAccessWrite, FileAccessReadWrite}) {
        FileHandle h = 99;
        EXPECT_EQ(FileOpenExisting(Rec(path), access, &h), 32);
        EXPECT_EQ(h, kInvalidFileHandle);
        h = 99;
        EXPECT_EQ(FileOpenAlways(Rec(path), access, &h), 32);
        EXPECT_EQ(h, kInvalidFileHandle);
        h = 99;
        EXPECT_EQ(FileCreateAlways(Rec(path), access, &h), 32);
        EXPECT_EQ(h, kInvalidFileHandle);
    }
    EXPECT_EQ(Contents(path), "keep me");
    EXPECT_EQ(FileClose(first.fd), 0);
    // Already closed: without this the destructor would close the same number once more, perhaps
    // after it was given to again.
    first.fd = kInvalidFileHandle;
    Handle again;
    EXPECT_EQ(FileOpenExisting(Rec(path), FileAccessReadWrite, &again.fd), 0);
}

TEST_F(FileFunctionsTest, HandleIsNeverStandardDescriptor) {
    std::string path = Make("fd.dat", "x");
    // The system hands out the lowest free descriptor, so with 0 closed a plain open would give 0.
    // The function has to move the handle above 2, where output meant for a standard stream cannot
    // reach the file.
    int savedIn = ::dup(0);
    ASSERT_GE(savedIn, 0);
    ::close(0);
    Handle h;
    // The result is kept and standard input restored before it is checked, since a failed ASSERT
    // leaves the test at once.
    int32_t code = FileOpenExisting(Rec(path), FileAccessRead, &h.fd);
    ::dup2(savedIn, 0);
    ::close(savedIn);
    ASSERT_EQ(code, 0);
    EXPECT_GT(h.fd, 2);
}

TEST_F(FileFunctionsTest, CloseAndInvalidHandles) {
    // Closing no handle succeeds, while the other calls below give 6 for it. Descriptor 0 counts
    // as no handle as well.
    EXPECT_EQ(FileClose(kInvalidFileHandle), 0);
    EXPECT_EQ(FileClose(0), 0);
    char buf[4];
    int32_t n = 0;
    EXPECT_EQ(FileRead(kInvalidFileHandle, buf, 4), 6);
    EXPECT_EQ(FileWrite(0, buf, 4), 6);
    EXPECT_EQ(FileSeek(kInvalidFileHandle, SeekFromStart, 0), 6);
    EXPECT_EQ(FileTell(kInvalidFileHandle, &n), 6);
    EXPECT_EQ(FileGetLength(kInvalidFileHandle, &n), 6);
    EXPECT_EQ(FileSetLength(kInvalidFileHandle, 0), 6);
}

TEST_F(FileFunctionsTest, ShortReadGives38) {
    std::string path = Make("short.dat", "0123456789ABCD");
    Handle h;
    ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessRead, &h.fd), 0);
    char buf[16] = {};
    // Four bytes remain of the ten asked for: the code is 38, yet those four are delivered.
    ASSERT_EQ(FileSeek(h.fd, SeekFromEnd, -4), 0);
    EXPECT_EQ(FileRead(h.fd, buf, 10), 38);
    EXPECT_EQ(std::string(buf, 4), "ABCD");
    ASSERT_EQ(FileSeek(h.fd, SeekFromStart, 0), 0);
    EXPECT_EQ(FileRead(h.fd, buf, 10), 0);
    // count goes in as the room and comes back as the bytes read. Unlike with FileRead, a short
    // read is a success here, and 0 bytes marks the end of the file.
    int32_t count = 10;
    EXPECT_EQ(FileReadSome(h.fd, &count, buf), 0);
    EXPECT_EQ(count, 4);
    count = 10;
    EXPECT_EQ(FileReadSome(h.fd, &count, buf), 0);
    EXPECT_EQ(count, 0);
}

// A read at a position leaves the file's own position where it was, and
// reads less only where the file ends.
TEST_F(FileFunctionsTest, ReadAtKeepsThePosition) {
    std::string path = Make("at.dat", "0123456789ABCD");
    Handle h;
    ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessRead, &h.fd), 0);
    struct Case {
        int32_t position;
        int32_t count;
        int32_t code;
        std::string read;
    };
    // Reading at or past the end of the 14 bytes succeeds with 0 bytes, and 10 bytes from position
    // 10 give the last 4. A negative position gives 131, a negative count 87.
    const Case cases[] = {
        {2, 5, 0, "23456"}, {10, 10, 0, "ABCD"}, {14, 3, 0, ""},
        {40, 3, 0, ""},     {-1, 3, 131, ""},    {0, -1, 87, ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(FileSeek(h.fd, SeekFromStart, 7), 0);
        char buf[16] = {};
        // FileReadAt must set got even when it refuses; left at -1 it would become a huge length
        // for the string below.
        int32_t got = -1;
        EXPECT_EQ(FileReadAt(h.fd, c.position, buf, c.count, &got), c.code) << c.position;
        EXPECT_EQ(std::string(buf, size_t(got)), c.read) << c.position;
        EXPECT_EQ(Position(h.fd), 7) << c.position;
    }
    int32_t got = -1;
    char buf[4];
    EXPECT_EQ(FileReadAt(kInvalidFileHandle, 0, buf, 4, &got), 6);
    EXPECT_EQ(got, 0);
}

TEST_F(FileFunctionsTest, ShortWriteGives39) {
    Handle full;
    // Linux lets /dev/full be opened but fails writes to it for lack of space.
    ASSERT_EQ(FileOpenExisting(Rec("/dev/full"), FileAccessWrite, &full.fd), 0);
    EXPECT_EQ(FileWrite(full.fd, "abc", 3), 39);
    int32_t count = 3;
    EXPECT_NE(FileWriteSome(full.fd, &count, "abc"), 0);
    EXPECT_EQ(count, 0);

    // A write that is cut part-way by the file size limit.
    std::string path = folder + "limited.dat";
    Handle h;
    ASSERT_EQ(FileCreateAlways(Rec(path), FileAccessWrite, &h.fd), 0);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default; with the
    // signal ignored, the write fails instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    // Lowering the soft limit alone leaves it possible to raise it again. Of the 6000 bytes the
    // first 4096 fit, so the write is cut part-way and gives 39.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::string block(6000, 'x');
    // Both codes are kept and checked once limit and handler are back, so a failing check does not
    // leave the process limited.
    int32_t code = FileWrite(h.fd, block.data(), int32_t(block.size()));
    int32_t extend = FileSetLength(h.fd, 1 << 20);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 39);
    EXPECT_NE(extend, 0);
    int32_t length = 0;
    EXPECT_EQ(FileGetLength(h.fd, &length), 0);
    EXPECT_EQ(length, 4096);
}

TEST_F(FileFunctionsTest, SeekOrigins) {
    std::string path = Make("seek.dat", std::string(100, 'x'));
    Handle h;
    ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessRead, &h.fd), 0);
    struct Case {
        int32_t origin;
        int32_t offset;
        int32_t code;
        int32_t position;  // after the seek, from a start at 50
    };
    // Origin 1 counts from the start, 2 from the end, 3 and also 0 from the current position: from
    // 50, -5 gives 45 and 5 gives 55. A target before the start gives 131, an unknown origin 87,
    // and both leave the position at 50.
    const Case cases[] = {
        {1, 0, 0, 0},  {1, 20, 0, 20}, {2, 0, 0, 100},   {2, -10, 0, 90}, {3, -5, 0, 45},
        {0, 5, 0, 55}, {3, 0, 0, 50},  {1, -1, 131, 50}, {7, 0, 87, 50},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(FileSeek(h.fd, SeekFromStart, 50), 0);
        EXPECT_EQ(FileSeek(h.fd, c.origin, c.offset), c.code) << c.origin << " " << c.offset;
        EXPECT_EQ(Position(h.fd), c.position) << c.origin << " " << c.offset;
    }
}

TEST_F(FileFunctionsTest, SetLengthCutsAndExtends) {
    std::string path = Make("length.dat", std::string(1000, 'x'));
    Handle h;
    ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessReadWrite, &h.fd), 0);
    ASSERT_EQ(FileSeek(h.fd, SeekFromStart, 500), 0);
    // Cutting below the position pulls it back to the new end, 500 to 100; extending leaves it
    // where it was.
    EXPECT_EQ(FileSetLength(h.fd, 100), 0);
    EXPECT_EQ(Position(h.fd), 100);
    ASSERT_EQ(FileSeek(h.fd, SeekFromStart, 50), 0);
    EXPECT_EQ(FileSetLength(h.fd, 2000), 0);
    EXPECT_EQ(Position(h.fd), 50);
    int32_t length = 0;
    EXPECT_EQ(FileGetLength(h.fd, &length), 0);
    EXPECT_EQ(length, 2000);
    EXPECT_EQ(FileSetLength(h.fd, -1), 131);
}

TEST_F(FileFunctionsTest, SetLengthReportsFailure) {
    std::string path = Make("readonly.dat", std::string(10, 'x'));
    Handle h;
    ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessRead, &h.fd), 0);
    ASSERT_EQ(FileSeek(h.fd, SeekFromStart, 7), 0);
    // The handle was opened for reading, so the length cannot change, and a failed cut must not
    // pull the position from 7 back to 3.
    EXPECT_EQ(FileSetLength(h.fd, 3), 5);
    EXPECT_EQ(Position(h.fd), 7);
    EXPECT_EQ(Contents(path), std::string(10, 'x'));
}

TEST_F(FileFunctionsTest, ReadLine) {
    struct Case {
        std::string bytes;
        int32_t size;
        std::vector<std::string> lines;  // successive calls until 0
    };
    // A line ends at the first CR or LF, which stays in the text; one more CR or LF directly
    // behind it is read and dropped. With three LFs after ab, the first ends the line, the second
    // is dropped, and the third is a line of its own. The size includes the terminator: 3 gives
    // two characters a call, and 1 leaves room for none and returns 0.
    const Case cases[] = {
        {"ab\r\ncd", 80, {"ab\r", "cd"}},
        {"ab\n\rcd", 80, {"ab\n", "cd"}},
        {"ab\r\rcd", 80, {"ab\r", "cd"}},
        // An empty line between single LF endings is swallowed.
        {"ab\n\ncd\n", 80, {"ab\n", "cd\n"}},
        {"ab\n\n\ncd", 80, {"ab\n", "\n", "cd"}},
        {"abcdef", 3, {"ab", "cd", "ef"}},
        // The CR LF pair is split by the buffer: the LF is still consumed.
        {"ab\r\nd", 4, {"ab\r", "d"}},
        {"ab\r", 4, {"ab\r"}},
        {"", 80, {}},
        {"abc", 1, {}},
    };
    for (const Case& c : cases) {
        std::string path = Make("line.txt", c.bytes);
        Handle h;
        ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessRead, &h.fd), 0);
        std::vector<std::string> lines;
        char buf[81];
        // Ten calls are more than the longest case needs, so a reader that did not come to 0 would
        // fail the comparison instead of looping forever.
        for (int guard = 0; guard < 10; ++guard) {
            int32_t n = FileReadLine(h.fd, buf, c.size);
            EXPECT_EQ(size_t(n), std::strlen(buf));
            if (n == 0)
                break;
            lines.emplace_back(buf);
        }
        EXPECT_EQ(lines, c.lines) << c.bytes << " size " << c.size;
    }
}

TEST_F(FileFunctionsTest, ReadLineLeavesPositionAfterLine) {
    std::string path = Make("pos.txt", "ab\r\ncd");
    Handle h;
    ASSERT_EQ(FileOpenExisting(Rec(path), FileAccessRead, &h.fd), 0);
    char buf[80];
    // Three characters are returned, ab and the CR, but four bytes are consumed with the LF.
    EXPECT_EQ(FileReadLine(h.fd, buf, 80), 3);
    EXPECT_EQ(Position(h.fd), 4);
}

TEST_F(FileFunctionsTest, CopyData) {
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += char('a' + i % 26);
    std::string source = Make("source.dat", data);
    struct Case {
        int32_t start;
        int32_t count;
        int16_t kilobytes;
        int32_t code;
        std::string copied;
    };
    // A count of -1 copies the whole file from its start. A buffer of 1 kilobyte makes the 3000
    // bytes take several rounds, and a buffer size of 0 still has to work. From 2990, ten of the
    // twenty bytes are copied and the result is 38; from 3000 there is nothing to copy, which
    // gives 1.
    const Case cases[] = {
        {1234, -1, 1, 0, data},  // the whole file whatever the position
        {10, 5, 0, 0, data.substr(10, 5)},
        {2990, 20, 4, 38, data.substr(2990)},
        {3000, 20, 4, 1, ""},
        {0, 0, 4, 0, ""},
    };
    for (const Case& c : cases) {
        std::string target = folder + "target.dat";
        Handle in;
        Handle out;
        ASSERT_EQ(FileOpenExisting(Rec(source), FileAccessRead, &in.fd), 0);
        ASSERT_EQ(FileCreateAlways(Rec(target), FileAccessWrite, &out.fd), 0);
        ASSERT_EQ(FileSeek(in.fd, SeekFromStart, c.start), 0);
        EXPECT_EQ(FileCopyData(in.fd, c.count, out.fd, c.kilobytes), c.code) << c.start << " " << c.count;
        FileClose(out.fd);
        out.fd = kInvalidFileHandle;
        EXPECT_EQ(Contents(target), c.copied) << c.start << " " << c.count;
    }
    Handle in;
    ASSERT_EQ(FileOpenExisting(Rec(source), FileAccessRead, &in.fd), 0);
    // An invalid handle on either side gives -1, not the 6 of the single calls.
    EXPECT_EQ(FileCopyData(in.fd, -1, kInvalidFileHandle, 4), -1);
    EXPECT_EQ(FileCopyData(kInvalidFileHandle, -1, in.fd, 4), -1);
}

TEST_F(FileFunctionsTest, CopyDataReportsWriteFailure) {
    std::string source = Make("source.dat", "abcdef");
    Handle in;
    Handle full;
    ASSERT_EQ(FileOpenExisting(Rec(source), FileAccessRead, &in.fd), 0);
    ASSERT_EQ(FileOpenExisting(Rec("/dev/full"), FileAccessWrite, &full.fd), 0);
    EXPECT_EQ(FileCopyData(in.fd, -1, full.fd, 4), 39);
}

TEST_F(FileFunctionsTest, ExistsAndDelete) {
    std::string file = Make("gone.dat", "x");
    ASSERT_EQ(::mkdir((folder + "keep").c_str(), 0755), 0);
    // With 1 as second argument FileExists also deletes the file it finds, while still answering
    // true; the next call then finds nothing. A folder is reported but left standing.
    EXPECT_TRUE(FileExists(Rec(folder + "keep"), 1));
    EXPECT_TRUE(QFileInfo(QFile::decodeName((folder + "keep").c_str())).isDir());
    EXPECT_TRUE(FileExists(Rec(file), 0));
    EXPECT_TRUE(FileExists(Rec(file), 1));
    EXPECT_FALSE(FileExists(Rec(file), 0));
    EXPECT_EQ(FileDelete(Rec(file)), 2);
    std::string other = Make("other.dat", "x");
    EXPECT_EQ(FileDelete(Rec(other)), 0);
    EXPECT_FALSE(FileExists(Rec(other), 0));
}

TEST_F(FileFunctionsTest, GetInfo) {
    std::string file = Make("Sheet.lbl", "12345");
    FileInfo info;
    ASSERT_EQ(FileGetInfo(Rec(file), &info), 0);
    EXPECT_EQ(info.reserved, 0);
    EXPECT_EQ(std::string(info.type, 4), ".lbl");
    EXPECT_EQ(info.find.size, 5u);
    EXPECT_STREQ(info.find.name, "Sheet.lbl");
    EXPECT_EQ(info.find.attributes & kFileAttributeDirectory, 0u);
    EXPECT_GT(info.find.writeTime, 0);
    ASSERT_EQ(FileGetInfo(Rec(folder), &info), 0);
    EXPECT_NE(info.find.attributes & kFileAttributeDirectory, 0u);
    // The record was filled by the calls before, so size 0 shows that a failed call resets it.
    EXPECT_EQ(FileGetInfo(Rec(folder + "none.lbl"), &info), 1);
    EXPECT_EQ(info.find.size, 0u);
}

TEST_F(FileFunctionsTest, DiskFreeBytes) {
    EXPECT_GT(GetDiskFreeBytes(folder.c_str()), 0.0);
    // None of these folders exists yet, so the space has to be asked of a parent that does.
    EXPECT_GT(GetDiskFreeBytes((folder + "not/yet/there.lbl").c_str()), 0.0);
}

bool HasProbeFile(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    bool found = false;
    while (const dirent* e = ::readdir(dir))
        found = found || std::strncmp(e->d_name, "Z_@", 3) == 0;
    ::closedir(dir);
    return found;
}

TEST_F(FileFunctionsTest, CheckFolderWritable) {
    // Receives the message boxes while it exists. The second argument of CheckFolderWritable
    // decides whether a failure shows one.
    host::RecordingUiSink ui;
    EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.lbl"), 1), 0);
    EXPECT_FALSE(HasProbeFile(folder));
    // A missing folder is tested in the root folder instead.
    EXPECT_EQ(CheckFolderWritable(Rec(folder + "missing/x.lbl"), 0), CheckFolderWritable(Rec("/x.lbl"), 0));
    EXPECT_TRUE(ui.boxes.empty());
    // No file can be made in /proc, even by root.
    EXPECT_NE(CheckFolderWritable(Rec("/proc/x.lbl"), 0), 0);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_NE(CheckFolderWritable(Rec("/proc/x.lbl"), 1), 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Drive is locked.");
}

// The probe names in a folder, sorted.
std::vector<std::string> ProbeNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, "Z_@", 3) == 0)
            names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Asks the file system itself by making a file without a name, which some file systems do not
// support. Nothing is left behind, as such a file goes when its descriptor is closed.
bool TakesUnnamedFiles(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// While a probe runs, its name is seen only where it has one; once it ends
// nothing of it is left.
TEST_F(FileFunctionsTest, AProbeShowsANameOnlyWhereTheFileSystemNeedsOne) {
    for (const ProbeKind& kind : kProbeKinds) {
        SCOPED_TRACE(kind.name);
        if (!kind.named && !TakesUnnamedFiles(folder))
            continue;
        std::vector<std::pair<FolderProbeStep, size_t>> seen;
        {
            // The hook runs before a step takes effect, so the count at MakeNamed is 0 and at
            // Remove still 1. Returning 0 lets the step go on.
            const ProbeSeam seam(kind.named, [&](FolderProbeStep step) {
                seen.emplace_back(step, ProbeNames(folder).size());
                return 0;
            });
            EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.dbl"), 0), 0);
        }
        using S = FolderProbeStep;
        // An unnamed probe has no Remove step, as there is no name to remove.
        const std::vector<std::pair<FolderProbeStep, size_t>> expected =
            kind.named ? std::vector<std::pair<S, size_t>>{{S::MakeNamed, 0}, {S::Open, 1}, {S::Remove, 1}}
                       : std::vector<std::pair<S, size_t>>{{S::MakeUnnamed, 0}, {S::Open, 0}};
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(ProbeNames(folder).empty());
    }
}

// A process that dies at any step of its probe leaves at most a name that
// the next probe in the folder removes.
TEST_F(FileFunctionsTest, AProbeKilledAtAnyStepIsGoneAfterTheNextProbe) {
    // Forked: the child works in this test's folder.
    ::testing::FLAGS_gtest_death_test_style = "fast";
    for (const ProbeKind& kind : kProbeKinds) {
        for (const FolderProbeStep at :
             {FolderProbeStep::MakeNamed, FolderProbeStep::Open, FolderProbeStep::Remove}) {
            SCOPED_TRACE(std::string(kind.name) + " killed at step " + std::to_string(int(at)));
            // The unnamed kind falls back to a named probe where the file system offers nothing
            // else.
            const bool named = kind.named || !TakesUnnamedFiles(folder);
            // The body runs in a child process. _exit skips destructors, so the probe cannot tidy
            // up after itself, as if it had been killed. Exit code 0 means that the chosen step
            // was reached, 1 that the probe ran to its end; of the three steps tried, an unnamed
            // probe passes through Open alone.
            EXPECT_EXIT(
                {
                    const ProbeSeam seam(kind.named, [at](FolderProbeStep step) {
                        if (step == at)
                            ::_exit(0);
                        return 0;
                    });
                    CheckFolderWritable(Rec(folder + "x.dbl"), 0);
                    ::_exit(1);
                },
                ::testing::ExitedWithCode(named || at == FolderProbeStep::Open ? 0 : 1), "");
            // Only a probe killed with its name made leaves one.
            EXPECT_EQ(ProbeNames(folder).size(), named && at != FolderProbeStep::MakeNamed ? 1u : 0u);
            // The child's hold on its file ended with the child, so this probe may remove it.
            EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.dbl"), 0), 0);
            EXPECT_TRUE(ProbeNames(folder).empty());
        }
    }
}

// Only empty files of a probe's exact name that no one holds are removed.
TEST_F(FileFunctionsTest, LeftProbesGoButNothingElse) {
    // A probe's name is Z_@ and exactly six letters or digits. The rows marked false each depart
    // from a left probe in one point: content, five characters, seven characters, a hyphen, a
    // small z, a suffix, a link, a folder.
    const struct {
        const char* name;
        const char* content;  // null: a link to an empty file; "/": a folder
        bool removed;
    } cases[] = {
        {"Z_@a1B2c3", "", true},   {"Z_@ZZZ999", "", true},      {"Z_@notes1", "my notes", false},
        {"Z_@a1B2c", "", false},   {"Z_@a1B2c34", "", false},    {"Z_@a1-2c3", "", false},
        {"z_@a1B2c3", "", false},  {"Z_@a1B2c3.txt", "", false}, {"Z_@link01", nullptr, false},
        {"Z_@fold01", "/", false},
    };
    Make("empty.txt", "");
    for (const auto& c : cases) {
        // Null is tested first because std::string cannot be built from a null pointer.
        if (!c.content)
            ASSERT_EQ(::symlink((folder + "empty.txt").c_str(), (folder + c.name).c_str()), 0);
        else if (std::string(c.content) == "/")
            ASSERT_EQ(::mkdir((folder + c.name).c_str(), 0755), 0);
        else
            Make(c.name, c.content);
    }
    // A probe of a process still at work is held: it stays.
    const std::string held = Make("Z_@held00", "");
    // An open handle stands for the lock of a running probe; by its name and size alone the file
    // would be removed.
    Handle holder;
    ASSERT_EQ(FileOpenExisting(Rec(held), FileAccessRead, &holder.fd), 0);
    EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.dbl"), 0), 0);
    for (const auto& c : cases) {
        // lstat looks at the name itself; stat would follow the link and judge empty.txt.
        struct stat st {};
        EXPECT_EQ(::lstat((folder + c.name).c_str(), &st) != 0, c.removed) << c.name;
    }
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(held)));
    EXPECT_EQ(Contents(folder + "Z_@notes1"), "my notes");
    // Let go, it is the next probe's to remove.
    FileClose(holder.fd);
    holder.fd = kInvalidFileHandle;
    EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.dbl"), 0), 0);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(held)));
}

// A probe that cannot be removed fails the test of the folder, and the next
// probe there removes it.
TEST_F(FileFunctionsTest, AProbeThatCannotBeRemovedIsToldAndGoesNextTime) {
    host::RecordingUiSink ui;
    {
        // A non-zero answer from the hook takes the place of the step's result, here for Remove
        // alone, so the file is made but stays.
        const ProbeSeam seam(true, [](FolderProbeStep step) {
            return step == FolderProbeStep::Remove ? int32_t(host::err::AccessDenied) : 0;
        });
        EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.dbl"), 1), host::err::AccessDenied);
    }
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "Drive is locked.");
    EXPECT_EQ(ProbeNames(folder).size(), 1u);
    // Outside the block the hook is gone: this probe removes the old file and its own, and adds no
    // box.
    EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.dbl"), 1), 0);
    EXPECT_TRUE(ProbeNames(folder).empty());
    EXPECT_EQ(ui.boxes.size(), 1u);
}

// Another probe of the same folder while one is held leaves it alone.
TEST_F(FileFunctionsTest, AProbeAtWorkIsLeftToItsMaker) {
    std::vector<std::string> seenInside;
    int depth = 0;
    const ProbeSeam seam(true, [&](FolderProbeStep step) {
        // The inner probe calls this same hook. depth is 0 at the first Remove only, so the inner
        // one passes through instead of starting yet another probe.
        if (step == FolderProbeStep::Remove && depth++ == 0) {
            const std::vector<std::string> before = ProbeNames(folder);
            EXPECT_EQ(CheckFolderWritable(Rec(folder + "y.dbl"), 0), 0);
            seenInside = ProbeNames(folder);
            EXPECT_EQ(seenInside, before);
        }
        return 0;
    });
    EXPECT_EQ(CheckFolderWritable(Rec(folder + "x.dbl"), 0), 0);
    // Would be 0 if the hook had not run, which the check inside it could not show.
    EXPECT_EQ(seenInside.size(), 1u);
    EXPECT_TRUE(ProbeNames(folder).empty());
}

TEST_F(FileFunctionsTest, AReplacingFileTakesTheTargetsPlaceOnlyWhenCommitted) {
    const std::string target = Make("target.txt", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    {
        // Writes go to target.txt.new. Without Commit the destructor drops that file and leaves
        // the target as it was.
        ReplacingFile discarded(Rec(target), ".new");
        ASSERT_EQ(discarded.Create(), 0);
        ASSERT_EQ(FileWrite(discarded.Handle(), "dropped", 7), 0);
        // The old file is held while it may be replaced.
        Handle other;
        EXPECT_EQ(FileOpenExisting(Rec(target), FileAccessReadWrite, &other.fd), 32);
    }
    EXPECT_EQ(Contents(target), "old");
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName((target + ".new").c_str())));

    ReplacingFile file(Rec(target), ".new");
    ASSERT_EQ(file.Create(), 0);
    ASSERT_EQ(FileWrite(file.Handle(), "new", 3), 0);
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_EQ(Contents(target), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The new file takes over the mode of the one it replaces; 07777 masks out the file type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(FileFunctionsTest, AReplacingFileRefusesReadOnlyFilesAndReportsTheRealError) {
    const std::string readOnly = Make("read-only.txt", "kept");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    ReplacingFile refused(Rec(readOnly), ".new");
    // A rename needs rights on the folder, not on the file it overwrites, so the target's own mode
    // has to be looked at or the 0444 file would be replaced.
    EXPECT_EQ(refused.Create(), 5);
    EXPECT_EQ(Contents(readOnly), "kept");

    // The new file gone before the rename: the missing file is told, not a
    // refusal.
    const std::string target = Make("target.txt", "old");
    ReplacingFile file(Rec(target), ".new");
    ASSERT_EQ(file.Create(), 0);
    // Takes the new file away after Create, so that Commit has nothing to move into place.
    ASSERT_EQ(::unlink((target + ".new").c_str()), 0);
    EXPECT_EQ(file.Commit(), 2);
    EXPECT_EQ(Contents(target), "old");
}

// Links that lead to no file yet, alone or in a chain, name the file they
// promise; the file is made there and every link stays. A loop names no file
// and is replaced as a plain name.
TEST_F(FileFunctionsTest, AReplacingFileThroughLinksToNoFileMakesTheFileTheyPromise) {
    ASSERT_EQ(::mkdir((folder + "sub").c_str(), 0700), 0);
    // Relative links count from the folder that holds them: b leads to sub/c, and ../made-b from
    // there is made-b in the test folder. In the loop d leads to e and back, so d itself becomes
    // the file and e stays a link.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> links;  // link, what it holds
        const char* written;                                     // what the save makes
    } cases[] = {
        {"into a folder", {{"a", "sub/made-a"}}, "sub/made-a"},
        {"a chain", {{"b", "sub/c"}, {"sub/c", "../made-b"}}, "made-b"},
        {"a loop", {{"d", "e"}, {"e", "d"}}, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [link, to] : c.links)
            ASSERT_EQ(::symlink(to, (folder + link).c_str()), 0);
        const std::string saved = folder + c.links.front().first;
        ReplacingFile file(Rec(saved), ".new");
        ASSERT_EQ(file.Create(), 0);
        ASSERT_EQ(FileWrite(file.Handle(), "new", 3), 0);
        ASSERT_EQ(file.Commit(), 0);
        EXPECT_EQ(Contents(folder + c.written), "new");
        struct stat info {};
        // Each link must still be a link, except the one written over: both sides are false for d
        // and true for the others.
        for (const auto& [link, to] : c.links)
            EXPECT_EQ(::lstat((folder + link).c_str(), &info) == 0 && S_ISLNK(info.st_mode),
                      std::string(link) != c.written)
                << link;
    }
}

TEST(FileFilterTest, BuildFileFilter) {
    FileFilterEntry entries[2] = {{"Data files", "*.txt"}, {"All Files", "*.*"}};
    char buffer[2 * 197 + 2];
    BuildFileFilter(entries, 2, buffer, 0);
    // Each entry becomes its text with the pattern in brackets, then the pattern, each followed by
    // a bar, and one more bar ends the list.
    EXPECT_STREQ(buffer, "Data files (*.txt)|*.txt|All Files (*.*)|*.*||");
    BuildFileFilter(entries, 1, buffer, 1);
    // With 1 as last argument zero bytes stand in for the bars. Text 18, separator, pattern 5, two
    // closing zeros and the terminator make 27; the length is given because the string holds
    // zeros.
    EXPECT_EQ(std::string(buffer, 27), std::string("Data files (*.txt)\0*.txt\0\0\0", 27));
    // Qt's form parts entries by two semicolons. A pattern is listed as written and in the other
    // case, since names on Linux differ by case, and *.* becomes * so that names without a dot
    // match too.
    EXPECT_EQ(FileFilterForDialog("Data files (*.txt)|*.txt|All Files (*.*)|*.*||").toStdString(),
              "Data files (*.txt *.TXT);;All Files (*)");
    EXPECT_EQ(FileFilterForDialog("Pictures|*.bmp;*.PCX||").toStdString(),
              "Pictures (*.bmp *.BMP *.PCX *.pcx)");
}

TEST(OpenFileDialogTest, RemembersChosenFileAcrossUses) {
    host::RecordingUiSink ui;
    QString folder = MakeTempFolder();
    std::string base = QFile::encodeName(folder).toStdString();
    PathRecord r = Rec(base + "/start/Untitled.txt");
    // value1 is no part of the path and must survive the new choice.
    r.value1 = 9;
    ui.fileAnswers.push_back(folder + "/chosen/List.txt");
    ASSERT_EQ(ShowOpenFileDialog(&r, "Import"), 1);
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    const host::FileDialogRequest& first = ui.fileDialogs[0];
    EXPECT_FALSE(first.save);
    EXPECT_EQ(first.title.toStdString(), "Import");
    EXPECT_EQ(first.filter.toStdString(), "Data files (*.txt *.TXT);;All Files (*)");
    EXPECT_EQ(first.defaultSuffix.toStdString(), "txt");
    EXPECT_EQ(first.folder.toStdString(), base + "/start/");
    EXPECT_EQ(first.fileName.toStdString(), "");
    EXPECT_EQ(std::string(r.folder), base + "/chosen/");
    EXPECT_STREQ(r.name, "List");
    EXPECT_EQ(r.value1, 9);

    // Cancelled: the record stays; the earlier choice is offered again.
    PathRecord other = Rec(base + "/else/");
    PathRecord before = other;
    // No answer is queued any more, which counts as cancelling. The dialog opens on the earlier
    // choice although other names the folder else, but the filter follows other, which has no
    // extension.
    EXPECT_EQ(ShowOpenFileDialog(&other, nullptr), 0);
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[1].fileName.toStdString(), "List.txt");
    EXPECT_EQ(ui.fileDialogs[1].folder.toStdString(), base + "/chosen/");
    EXPECT_EQ(ui.fileDialogs[1].filter.toStdString(), "All Files (*)");
    EXPECT_EQ(ui.fileDialogs[1].defaultSuffix.toStdString(), "");
    EXPECT_TRUE(PathEqual(other, before));
}

}  // namespace
