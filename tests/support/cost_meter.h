#pragma once
// What a piece of work costs: its time and how far it raised the process's
// peak memory.
#include <chrono>
#include <sys/resource.h>

namespace zendrel::test {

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
