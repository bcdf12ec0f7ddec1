#pragma once
// What a piece of work costs: its time and how far it raised the process's
// peak memory.
#include <chrono>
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
};

template <typename Work>
Cost CostOf(Work&& work) {
    // Processor time, not the clock: a busy machine must not fail the test.
    const auto cpu = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    work();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return Cost{cpu(after) - cpu(before), after.ru_maxrss - before.ru_maxrss};
}

}  // namespace zendrel::test
