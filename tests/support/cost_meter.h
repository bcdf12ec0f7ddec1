#pragma once
// What a piece of work costs: its time and how far it raised the process's
// peak memory.
#include <chrono>
#include <sys/resource.h>

namespace zendrel::test {

// Unoptimised or sanitized builds run the same work several times slower.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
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
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    return Cost{std::chrono::duration<double>(stop - start).count(), after.ru_maxrss - before.ru_maxrss};
}

}  // namespace zendrel::test
