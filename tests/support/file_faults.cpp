/*
 * The fault objects change state of the process or the thread in their constructors and undo it in
 * their destructors: the file-size limit and its signal, the effective capabilities, or a seam of
 * the platform's file functions. The write and read seams capture the object itself, so it must
 * live until its destructor clears the seam. Clearing leaves no seam rather than an earlier one,
 * so seam objects of one kind are not to be nested. The Put functions leave what they make on the
 * disk.
 */
#include "support/file_faults.h"

#include "host/error_codes.h"
#include "platform/file_functions.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zendrel::test {

FileSizeLimit::FileSizeLimit(long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = long(limit.rlim_cur);
    // Ignored before the limit drops: by default the signal ends the process, while ignored it
    // leaves the write to fail with an error.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit moves; the hard one stays, so a process without privileges may raise the
    // soft one again.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(previousSoft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

namespace {

// Sets or clears both capabilities in the calling thread's effective set, and tells whether that
// changed anything. The permitted set stays as it is, which is what lets them be set again.
bool SetOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    const bool had = (data[0].effective & bits) == bits;
    if (on)
        data[0].effective |= bits;
    else
        data[0].effective &= ~bits;
    return syscall(SYS_capset, &header, data) == 0 && had != on;
}

}  // namespace

HonourFileModes::HonourFileModes() { dropped_ = geteuid() == 0 && SetOverride(false); }

HonourFileModes::~HonourFileModes() {
    if (dropped_)
        SetOverride(true);
}

namespace {

// Whether the file open on the handle has a name ending in one of the ends.
bool NameEndsIn(FileHandle handle, const std::vector<std::string>& ends) {
    char name[PATH_MAX + 1] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(handle);
    // readlink adds no terminator, so the name is cut to the length it returns; a failed call
    // gives an empty name.
    const ssize_t length = ::readlink(link.c_str(), name, PATH_MAX);
    const std::string file(name, length > 0 ? size_t(length) : 0);
    for (const std::string& end : ends) {
        if (file.size() >= end.size() && file.compare(file.size() - end.size(), end.size(), end) == 0)
            return true;
    }
    return false;
}

}  // namespace

FailingWrite::FailingWrite(int32_t nth, std::vector<std::string> suffixes) : nth_(nth) {
    SetFileWriteSeamForTesting([this, ends = std::move(suffixes)](FileHandle handle) {
        // Other files are turned away before the count, so with nth 3 two matching writes pass,
        // and the third and later ones fail.
        return NameEndsIn(handle, ends) && ++seen_ >= nth_ ? host::ErrorFromErrno(ENOSPC) : 0;
    });
}

FailingWrite::~FailingWrite() { SetFileWriteSeamForTesting({}); }

FailingRead::FailingRead(int64_t from, std::vector<std::string> suffixes) {
    SetFileReadSeamForTesting([this, from, ends = std::move(suffixes)](FileHandle handle, size_t* count) {
        if (!NameEndsIn(handle, ends))
            return 0;
        const off_t at = ::lseek(handle, 0, SEEK_CUR);
        // With from 100, a read of 50 bytes at 80 is cut to 20, and the next one, at 100, fails.
        if (at >= from) {
            failed_ = true;
            return EIO;
        }
        *count = std::min<size_t>(*count, size_t(from - at));
        return 0;
    });
}

FailingRead::~FailingRead() { SetFileReadSeamForTesting({}); }

ProbeSeam::ProbeSeam(bool named, std::function<int32_t(FolderProbeStep)> seam) {
    // The error of a file system that has no unnamed files.
    constexpr int32_t kNotSupported = 50;
    SetFolderProbeSeamForTesting([named, seam = std::move(seam)](FolderProbeStep step) {
        if (named && step == FolderProbeStep::MakeUnnamed)
            return kNotSupported;
        return seam ? seam(step) : 0;
    });
}

ProbeSeam::~ProbeSeam() { SetFolderProbeSeamForTesting({}); }

bool PutInPlaceOfFile(NotAFile kind, const std::string& path) {
    switch (kind) {
    case NotAFile::NamedPipe: return ::mkfifo(path.c_str(), 0666) == 0;
    case NotAFile::Folder: return ::mkdir(path.c_str(), 0777) == 0;
    case NotAFile::Device: return ::symlink("/dev/null", path.c_str()) == 0;
    case NotAFile::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The name must fit with its closing zero, or the copy below would run past sun_path.
        if (path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The socket's name stays when it is closed.
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    }
    return false;
}

bool PutUnreadableFile(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    return written && ::chmod(path.c_str(), 0) == 0;
}

PipeWatchdog::PipeWatchdog(std::string pipe) : pipe_(std::move(pipe)) {
    struct stat info {};
    // lstat looks at the path itself, not through a link. Where no thread is started, the
    // destructor has none to join.
    if (::lstat(pipe_.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode))
        return;
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        // False after two seconds without a stop, which lets the body try the pipe; true once
        // stopping_ is set, which ends the thread.
        while (!wake_.wait_for(lock, std::chrono::seconds(2), [this] { return stopping_; })) {
            // Opens only while someone holds the pipe open for reading.
            const int fd = ::open(pipe_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                fired_ = true;
                ::close(fd);
            }
        }
    });
}

PipeWatchdog::~PipeWatchdog() {
    {
        // Set under the lock, so the stop cannot fall between the thread's check and its wait and
        // go unnoticed until the next timeout.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace zendrel::test
