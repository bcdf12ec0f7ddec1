#pragma once
// The allocator set-up of printing. Each page frees and takes again the
// same few megabytes; handed back to the system after every page (and large
// blocks mapped anew each time) they cost a print a fifth of its time.
// Header only: a bare program measured against the print makes the same
// set-up without linking the rest of the program.
#include <cstdlib>
#include <malloc.h>
#include <string>

namespace host {

namespace allocator_detail {
inline std::string made;
}

// Keeps freed memory in the process for reuse. Set once: later calls (and
// later prints) keep it.
inline void KeepFreedMemoryForReuse() {
    constexpr int kMmapThreshold = 32 * 1024 * 1024;
    constexpr int kTrimThreshold = 64 * 1024 * 1024;
    static const bool set = [] {
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        allocator_detail::made = "mallopt M_MMAP_THRESHOLD=" + std::to_string(kMmapThreshold) +
                                 " M_TRIM_THRESHOLD=" + std::to_string(kTrimThreshold);
        return true;
    }();
    (void)set;
}

// The allocator set-up this process runs with, as one line: what was set
// above and the tunables of its environment.
inline std::string AllocatorSetUp() {
    std::string line = allocator_detail::made.empty() ? "malloc defaults" : allocator_detail::made;
    if (const char* tunables = std::getenv("GLIBC_TUNABLES"))
        line += std::string(", GLIBC_TUNABLES=") + tunables;
    return line;
}

}  // namespace host
