#include "support/file_faults.h"

#include "host/error_codes.h"
#include "platform/file_functions.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace zendrel::test {

FileSizeLimit::FileSizeLimit(long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = long(limit.rlim_cur);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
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

FailingWrite::FailingWrite(int32_t nth, std::vector<std::string> suffixes) : nth_(nth) {
    SetFileWriteSeamForTesting([this, ends = std::move(suffixes)](FileHandle handle) {
        char name[PATH_MAX + 1] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(handle);
        const ssize_t length = ::readlink(link.c_str(), name, PATH_MAX);
        const std::string file(name, length > 0 ? size_t(length) : 0);
        bool counted = false;
        for (const std::string& end : ends)
            counted = counted || (file.size() >= end.size() &&
                                  file.compare(file.size() - end.size(), end.size(), end) == 0);
        return counted && ++seen_ >= nth_ ? host::ErrorFromErrno(ENOSPC) : 0;
    });
}

FailingWrite::~FailingWrite() { SetFileWriteSeamForTesting({}); }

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

}  // namespace zendrel::test
