#include "host/error_codes.h"

#include "support/test_environment.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

TEST(ErrorCodes, FromErrno) {
    struct Case {
        int e;
        int32_t code;
    } cases[] = {
        {0, 0},
        {ENOENT, 2},
        {ENOTDIR, 3},
        {EMFILE, 4},
        {EACCES, 5},
        {EPERM, 5},
        {EISDIR, 5},
        {EBADF, 6},
        {ENOMEM, 8},
        {EROFS, 19},
        {EWOULDBLOCK, 32},  // an exclusive lock held by another program
        // A write that fails for lack of room is "disk full" (112); 39 is
        // left to the short writes the file layer counts itself.
        {ENOSPC, 112},
        {EDQUOT, 112},
        {EEXIST, 80},
        {EINVAL, 87},
        {ENAMETOOLONG, 206},
        {ENOTEMPTY, 145},
        {EXDEV, 31},  // anything unlisted is a general failure
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::ErrorFromErrno(c.e), c.code) << "errno " << c.e;
}

TEST(ErrorCodes, LastSystemErrorReadsErrno) {
    errno = EACCES;
    EXPECT_EQ(host::LastSystemError(), 5);
    errno = 0;
}

TEST(ErrorCodes, MissingFolderIsPathNotFound) {
    const QString folder = zendrel::test::MakeTempFolder();
    const std::string base = folder.toStdString();
    zendrel::test::WriteFile(folder + "/plain", "x");
    struct Case {
        int e;
        std::string path;
        int32_t code;
    } cases[] = {
        {ENOENT, base + "/missing.lbl", 2},       {ENOENT, base + "/nofolder/missing.lbl", 3},
        {ENOENT, base + "/plain/missing.lbl", 3},  // the "folder" is a file
        {ENOENT, "/missing-at-root", 2},          {ENOENT, "no-folder-given", 2},
        {EACCES, base + "/nofolder/x", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::ErrorForPath(c.e, c.path.c_str()), c.code) << c.path;
    EXPECT_EQ(host::ErrorForPath(ENOENT, nullptr), 2);
}

}  // namespace
