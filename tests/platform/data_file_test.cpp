#include "platform/data_file.h"

#include "support/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using zendrel::test::MakeTempFolder;
using zendrel::test::ReadFile;
using zendrel::test::WriteFile;

// The code of the H_CFileException that f throws, or 0 when none comes.
template <typename F>
int32_t ThrownCode(F f) {
    try {
        f();
    } catch (H_CFileException* e) {
        std::unique_ptr<H_CFileException> owned(e);
        return owned->code;
    }
    return 0;
}

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override { folder = QFile::encodeName(MakeTempFolder()).toStdString() + "/"; }
    PathRecord Make(const std::string& name, const std::string& bytes) {
        WriteFile(QFile::decodeName((folder + name).c_str()), bytes);
        return Rec(name);
    }
    PathRecord Rec(const std::string& name) {
        PathRecord r;
        EXPECT_EQ(PathFromString((folder + name).c_str(), &r), 0);
        return r;
    }
    std::string Contents(const std::string& name) {
        return ReadFile(QFile::decodeName((folder + name).c_str()));
    }
    std::string folder;
};

TEST_F(DataFileTest, PathAndOpenState) {
    PathRecord r = Rec("list.dat");
    r.value1 = 4;
    CDataFile file(r);
    EXPECT_EQ(std::string(file.PathText()), folder + "list.dat");
    EXPECT_EQ(file.Path().value1, 4);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Open(FileAccessReadWrite), 2);
    EXPECT_EQ(file.LastError(), 2);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_EQ(file.Create(FileAccessReadWrite), 0);
    EXPECT_TRUE(file.IsOpen());
    FileHandle h = file.Handle();
    // Already open: nothing changes.
    EXPECT_EQ(file.Create(FileAccessRead), 0);
    EXPECT_EQ(file.Handle(), h);
    EXPECT_EQ(file.Access(), FileAccessReadWrite);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Access(), 0);
    file.SetPath(nullptr);
    EXPECT_STREQ(file.PathText(), "");
    EXPECT_EQ(file.Access(), FileAccessReadWrite);
}

TEST_F(DataFileTest, SecondObjectOnSameFileIsRefused) {
    PathRecord r = Make("shared.dat", "x");
    CDataFile first(r);
    CDataFile second(r);
    ASSERT_EQ(first.Open(FileAccessRead), 0);
    EXPECT_EQ(second.Open(FileAccessRead), 32);
    EXPECT_EQ(second.Create(FileAccessReadWrite), 32);
    EXPECT_EQ(Contents("shared.dat"), "x");
    first.Close();
    EXPECT_EQ(second.Open(FileAccessRead), 0);
}

TEST_F(DataFileTest, ReadCountsAndEnd) {
    CDataFile file(Make("read.dat", std::string(40, 'r')));
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    char buf[100];
    EXPECT_EQ(file.Read(buf, 100), 0);
    EXPECT_EQ(file.LastReadCount(), 40);
    EXPECT_EQ(file.readTotal, 40);
    EXPECT_EQ(file.Read(buf, 100), 38);
    EXPECT_EQ(file.LastReadCount(), 0);
    EXPECT_EQ(file.Read(buf, 0), 0);
    file.throwOnError = 1;
    EXPECT_EQ(ThrownCode([&] { file.Read(buf, 10); }), 38);
    EXPECT_EQ(file.LastError(), 38);
}

TEST_F(DataFileTest, TypedValuesAreLittleEndian) {
    {
        CDataFile file(Rec("typed.dat"));
        ASSERT_EQ(file.Create(FileAccessWrite), 0);
        file.WriteInt32(-2).WriteLong(0x01020304).WriteDouble(1.5);
        EXPECT_EQ(file.LastError(), 0);
        EXPECT_EQ(file.LastWriteCount(), 8);
        EXPECT_EQ(file.writeTotal, 16);
    }
    EXPECT_EQ(Contents("typed.dat"), std::string("\xFE\xFF\xFF\xFF\x04\x03\x02\x01\0\0\0\0\0\0\xF8\x3F", 16));
    CDataFile file(Rec("typed.dat"));
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    int32_t a = 0;
    int32_t b = 0;
    double d = 0;
    file.ReadInt32(&a).ReadLong(&b).ReadDouble(&d);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 0x01020304);
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(file.readTotal, 16);
    EXPECT_EQ(file.Tell(), 16);
}

TEST_F(DataFileTest, ShortTypedReadCountsAndThrows) {
    CDataFile file(Make("two.dat", "ab"));
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    int32_t v = 7;
    file.ReadInt32(&v);
    EXPECT_EQ(file.LastError(), 38);
    EXPECT_EQ(file.readTotal, 4);
    EXPECT_EQ(v, 7);
    file.Seek(0, SeekFromStart);
    file.throwOnError = 1;
    EXPECT_EQ(ThrownCode([&] { file.ReadInt32(&v); }), 38);
    EXPECT_EQ(file.readTotal, 8);
    EXPECT_EQ(file.LastReadCount(), 4);
}

TEST_F(DataFileTest, WriteFailures) {
    CDataFile closed;
    EXPECT_EQ(closed.Write("abc", 3), 6);
    EXPECT_EQ(closed.writeTotal, 0);
    closed.throwOnError = 1;
    EXPECT_EQ(ThrownCode([&] { closed.Write("abc", 3); }), 6);
    EXPECT_EQ(ThrownCode([&] { closed.WriteInt32(1); }), 6);

    PathRecord full;
    ASSERT_EQ(PathFromString("/dev/full", &full), 0);
    CDataFile file(full);
    ASSERT_EQ(file.Open(FileAccessWrite), 0);
    EXPECT_EQ(file.Write("abc", 3), 39);
    // The total grows by the requested count even when the write failed.
    EXPECT_EQ(file.writeTotal, 3);
    EXPECT_EQ(file.LastWriteCount(), 3);
    file.throwOnError = 1;
    EXPECT_EQ(ThrownCode([&] { file.WriteDouble(2.0); }), 39);
    EXPECT_EQ(file.writeTotal, 11);
}

TEST_F(DataFileTest, ReadLine) {
    struct Case {
        std::string bytes;
        int32_t size;
        std::vector<std::string> lines;
        std::vector<int32_t> consumed;
    };
    const Case cases[] = {
        {"abc\r\ndef", 80, {"abc", "def"}, {5, 3}},
        {"abc\r\ndef", -80, {"abc\n", "def"}, {5, 3}},
        {"abc\ndef\n", 80, {"abc", "def"}, {4, 4}},
        {"abc\ndef\n", -80, {"abc\n", "def\n"}, {4, 4}},
        {"abc\n\ndef", 80, {"abc", "", "def"}, {4, 1, 3}},
        // A bare CR ends the line without taking the next character.
        {"abc\rdef\r", 80, {"abc", "def"}, {4, 4}},
        {"abc\rdef", -80, {"abc\n", "def"}, {4, 3}},
        // The line end lies just past the bytes read.
        {"abc\r\nx", 4, {"abc", "x"}, {5, 1}},
        {"abcdef", 3, {"abc", "def"}, {3, 3}},
    };
    for (const Case& c : cases) {
        CDataFile file(Make("lines.txt", c.bytes));
        ASSERT_EQ(file.Open(FileAccessRead), 0);
        std::vector<std::string> lines;
        std::vector<int32_t> consumed;
        char buf[81];
        while (file.ReadLine(buf, c.size) == 0 && lines.size() < 10) {
            lines.emplace_back(buf);
            consumed.push_back(file.LastReadCount());
        }
        EXPECT_EQ(file.LastError(), 38) << c.bytes;
        EXPECT_EQ(lines, c.lines) << c.bytes << " size " << c.size;
        EXPECT_EQ(consumed, c.consumed) << c.bytes << " size " << c.size;
        EXPECT_EQ(file.readTotal, int32_t(c.bytes.size())) << c.bytes;
    }
}

TEST_F(DataFileTest, ReadLineWithoutFileOrRoom) {
    CDataFile closed;
    char buf[8];
    EXPECT_EQ(closed.ReadLine(buf, 8), 6);
    CDataFile file(Make("x.txt", "abc"));
    ASSERT_EQ(file.Open(FileAccessRead), 0);
    EXPECT_EQ(file.ReadLine(buf, 0), 0);
    EXPECT_EQ(file.Tell(), 0);
}

TEST_F(DataFileTest, AttachedHandleOutlivesObject) {
    PathRecord r = Make("attached.dat", "0123456789");
    FileHandle h = kInvalidFileHandle;
    ASSERT_EQ(FileOpenExisting(r, FileAccessReadWrite, &h), 0);
    {
        CDataFile file;
        file.readTotal = 5;
        file.AttachHandle(h);
        EXPECT_EQ(file.readTotal, 0);
        EXPECT_EQ(file.Access(), FileAccessReadWrite);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(file.Seek(2, SeekFromStart), 0);
        int32_t v = 0;
        file.ReadInt32(&v);
        EXPECT_EQ(file.LastError(), 0);
        EXPECT_EQ(file.Close(), 0);
        EXPECT_NE(::fcntl(h, F_GETFD), -1);
    }
    EXPECT_NE(::fcntl(h, F_GETFD), -1);
    int32_t position = 0;
    EXPECT_EQ(FileTell(h, &position), 0);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(FileClose(h), 0);
}

TEST_F(DataFileTest, SeekTellAndSetLength) {
    CDataFile file(Make("len.dat", std::string(1000, 'z')));
    ASSERT_EQ(file.Open(FileAccessReadWrite), 0);
    EXPECT_EQ(file.Seek(500, SeekFromStart), 0);
    EXPECT_EQ(file.Seek(-5, SeekFromCurrent), 0);
    EXPECT_EQ(file.Tell(), 495);
    EXPECT_EQ(file.SetLength(100), 0);
    EXPECT_EQ(file.Tell(), 100);
    file.throwOnError = 1;
    EXPECT_EQ(ThrownCode([&] { file.Seek(-1, SeekFromStart); }), 131);
    file.Close();
    EXPECT_EQ(Contents("len.dat"), std::string(100, 'z'));
}

TEST_F(DataFileTest, DestructorNeverThrows) {
    auto file = std::make_unique<CDataFile>(Make("d.dat", "x"));
    ASSERT_EQ(file->Open(FileAccessRead), 0);
    ::close(file->Handle());  // the close in the destructor now fails
    file->throwOnError = 1;
    EXPECT_NO_THROW(file.reset());
}

}  // namespace
