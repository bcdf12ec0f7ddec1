#pragma once
// What a piece of work costs: its time and how far it raised the process's
// peak memory.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace zendrel::test {

// Unoptimised or sanitized builds run the same work several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kSlowBuild = 10;
#elif !defined(NDEBUG)
inline constexpr double kSlowBuild = 4;
#else
inline constexpr double kSlowBuild = 1;
#endif

// Seconds a piece of work may take in this build.
inline double SecondsAllowed(double seconds) { return seconds * kSlowBuild; }

struct Cost {
    double seconds = 0;
    long peakGrowthKb = 0;
    // How far it raised the peak of the address space: memory asked for
    // counts even when it is never touched.
    long peakReservedGrowthKb = 0;
};

// The process's peak address space in KB, 0 when it cannot be read.
inline long PeakReservedKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmPeak:", 0) == 0)
            return std::atol(line.c_str() + 7);
    return 0;
}

template <typename Work>
Cost CostOf(Work&& work) {
    // Processor time, not the clock: a busy machine must not fail the test.
    const auto cpu = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
               double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    const long reservedBefore = PeakReservedKb();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    work();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return Cost{cpu(after) - cpu(before), after.ru_maxrss - before.ru_maxrss,
                PeakReservedKb() - reservedBefore};
}

}  // namespace zendrel::test
