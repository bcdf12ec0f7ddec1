#include "docmodel/swap_file.h"

#include "host/error_codes.h"
#include "host/ui_sink.h"
#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace {

PathRecord FolderRecord(const QString& folder) {
    PathRecord path = PathOfText(folder + "/");
    return path;
}

// A swap file whose volume has as many free bytes as the test says.
class MeteredSwapFile : public CSwapFile {
public:
    double freeBytes = 1e12;

protected:
    double VolumeFreeBytes() const override { return freeBytes; }
};

std::vector<SwapFreeBlock> Blocks(const CSwapFile& file) {
    std::vector<SwapFreeBlock> out;
    for (int32_t i = 0; i < file.Count(); ++i)
        out.push_back(file.GetFreeBlock(i));
    return out;
}

TEST(SwapFile, FreeListStaysSortedAndMergesNeighbours) {
    CSwapFile file;
    file.FreeBlock(100, 50);
    file.FreeBlock(150, 30);
    EXPECT_EQ(Blocks(file), (std::vector<SwapFreeBlock>{{100, 80}}));

    CSwapFile apart;
    apart.FreeBlock(100, 50);
    apart.FreeBlock(300, 20);
    apart.FreeBlock(200, 10);
    apart.FreeBlock(400, 0);
    EXPECT_EQ(Blocks(apart), (std::vector<SwapFreeBlock>{{100, 50}, {200, 10}, {300, 20}}));

    // A block that closes a gap joins both sides.
    apart.FreeBlock(150, 50);
    apart.FreeBlock(210, 90);
    EXPECT_EQ(Blocks(apart), (std::vector<SwapFreeBlock>{{100, 220}}));
}

TEST(SwapFile, AllocationTakesTheBestFitAndSplitsIt) {
    MeteredSwapFile file;
    file.FreeBlock(0, 40);
    file.FreeBlock(100, 24);
    file.FreeBlock(200, 24);
    EXPECT_EQ(file.AllocBlock(20), 100);
    EXPECT_EQ(Blocks(file), (std::vector<SwapFreeBlock>{{0, 40}, {120, 4}, {200, 24}}));
    EXPECT_EQ(file.AllocBlock(24), 200);
    EXPECT_EQ(Blocks(file), (std::vector<SwapFreeBlock>{{0, 40}, {120, 4}}));
}

TEST(SwapFile, FileGrowsAtItsEndAndReadsBackWhatWasWritten) {
    const QString folder = zendrel::test::MakeTempFolder();
    MeteredSwapFile file;
    ASSERT_EQ(file.Create(FolderRecord(folder)), 0);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.AllocBlock(10), 0);
    const char first[] = "0123456789";
    ASSERT_EQ(file.WriteAt(0, 10, first), 0);
    EXPECT_EQ(file.GetSize(), 10);
    const int32_t second = file.AllocBlock(6);
    EXPECT_EQ(second, 10);
    ASSERT_EQ(file.WriteAt(second, 6, "abcdef"), 0);
    char back[17] = {};
    ASSERT_EQ(file.ReadAt(0, 16, back), 0);
    EXPECT_STREQ(back, "0123456789abcdef");
    EXPECT_EQ(file.ReadAt(10, 20, back), host::err::HandleEof);

    MemHandle handle = MemHandleNew(3);
    std::memcpy(handle->data, "xyz", 3);
    int32_t length = 0;
    EXPECT_EQ(file.WriteHandle(handle, &length), 16);
    EXPECT_EQ(length, 3);
    MemHandleFree(&handle);
    EXPECT_EQ(file.WriteHandle(nullptr, &length), -1);
    EXPECT_EQ(length, 0);
}

TEST(SwapFile, PositionMinusOneAndAClosedFileTouchNothing) {
    CSwapFile closed;
    char byte = 0;
    EXPECT_EQ(closed.ReadAt(0, 1, &byte), 1);
    EXPECT_EQ(closed.WriteAt(0, 1, &byte), 1);
    EXPECT_TRUE(closed.Seek(0));
    EXPECT_EQ(closed.GetPosition(), -1);
    EXPECT_EQ(closed.ResetAfterError(3), 1);

    CSwapFile file;
    ASSERT_EQ(file.Create(FolderRecord(zendrel::test::MakeTempFolder())), 0);
    EXPECT_TRUE(file.Seek(-1));
    EXPECT_EQ(file.ReadAt(-1, 1, &byte), 1);
    EXPECT_FALSE(file.Seek(0));
    EXPECT_EQ(file.GetPosition(), 0);
}

TEST(SwapFile, ResetAfterErrorCutsTheFileOrForgetsTheFreeList) {
    CSwapFile file;
    ASSERT_EQ(file.Create(FolderRecord(zendrel::test::MakeTempFolder())), 0);
    ASSERT_EQ(file.WriteAt(0, 4, "abcd"), 0);
    file.FreeBlock(0, 2);
    EXPECT_EQ(file.ResetAfterError(2), 2);
    EXPECT_EQ(file.Count(), 0);
    EXPECT_EQ(file.GetSize(), 4);
    file.FreeBlock(0, 2);
    EXPECT_EQ(file.ResetAfterError(3), 0);
    EXPECT_EQ(file.Count(), 0);
    EXPECT_EQ(file.GetSize(), 0);
}

TEST(SwapFile, DiskFullIsShownOnceUntilAnAllocationSucceedsAgain) {
    host::RecordingUiSink ui;
    MeteredSwapFile file;
    file.freeBytes = 100;
    EXPECT_EQ(file.AllocBlock(500), -1);
    EXPECT_EQ(file.AllocBlock(500), -1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text, "The disk is full. Cannot save any additional files on this disk.");
    EXPECT_EQ(file.AllocBlock(50), 0);
    EXPECT_EQ(file.AllocBlock(500), -1);
    EXPECT_EQ(ui.boxes.size(), 2u);
}

TEST(SwapFile, TheFileIsNamedQvrAndGoneFromItsFolderAndWithItsHandle) {
    const QString folder = zendrel::test::MakeTempFolder();
    FileHandle handle = kInvalidFileHandle;
    {
        CSwapFile file;
        ASSERT_EQ(file.Create(FolderRecord(folder)), 0);
        handle = file.File();
        EXPECT_EQ(std::string(file.Path().name).substr(0, 3), "QVR");
        EXPECT_EQ(QString::fromUtf8(file.Path().folder), folder + "/");
        // No other program finds it, not even by name.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        struct stat st {};
        ASSERT_EQ(::fstat(handle, &st), 0);
        EXPECT_EQ(st.st_nlink, 0u);
    }
    struct stat st {};
    EXPECT_NE(::fstat(handle, &st), 0);
}

TEST(SwapFile, AFolderThatTakesNoFileFallsBackToTheTemporaryFolder) {
    host::RecordingUiSink ui;
    CSwapFile file;
    EXPECT_EQ(file.Create(FolderRecord(zendrel::test::MakeTempFolder() + "/missing")), 0);
    EXPECT_EQ(QString::fromUtf8(file.Path().folder), QDir::tempPath() + "/");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST(SwapFile, CreationFailingEverywhereShowsMessage457WithTheCode) {
    host::RecordingUiSink ui;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent-zendrel-folder");
    CSwapFile file;
    const int32_t code = file.Create(FolderRecord("/nonexistent-zendrel-folder/inner"));
    if (savedTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
    EXPECT_EQ(code, host::err::PathNotFound);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].request.text,
              "Can't create temporary file.\nClose application and restart system. [3]");
}

}  // namespace
