#include "host/regular_file.h"

#include "host/error_codes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

int32_t OpenRegularFile(const char* path, int flags, int* fd) {
    *fd = -1;
    const int opened = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    // A socket, or a device without its driver, does not open at all.
    if (opened < 0)
        return errno == ENXIO || errno == ENODEV ? err::AccessDenied : ErrorForPath(errno, path);
    int32_t code = 0;
    struct stat info {};
    if (::fstat(opened, &info) != 0)
        code = LastSystemError();
    else if (!S_ISREG(info.st_mode))
        code = err::AccessDenied;
    // Reads and writes of the file itself wait as usual.
    else if (const int status = ::fcntl(opened, F_GETFL);
             status < 0 || ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK) != 0)
        code = LastSystemError();
    if (code != 0) {
        ::close(opened);
        return code;
    }
    *fd = opened;
    return 0;
}

bool OpenRegularFile(QFile& file, const QString& path) {
    int fd = -1;
    if (path.isEmpty() || OpenRegularFile(QFile::encodeName(path).constData(), O_RDONLY, &fd) != 0)
        return false;
    return file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
}

bool IsRegularFile(const QString& path) {
    struct stat info {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

}  // namespace host
