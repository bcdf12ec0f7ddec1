#pragma once
// A failing list of steps shortened to one that still fails the same way
// and fails no longer when any one of its steps is left out: chunks are
// dropped while it still fails, halving their size down to single steps,
// and the single steps tried again until none can go.
#include <functional>
#include <vector>

namespace zendrel::test {

template <typename Step>
std::vector<Step> Shortened(std::vector<Step> steps,
                            const std::function<bool(const std::vector<Step>&)>& fails) {
    for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
        bool dropped = true;
        while (dropped) {
            dropped = false;
            for (size_t at = 0; at < steps.size() && steps.size() > 1;) {
                std::vector<Step> fewer(steps.begin(), steps.begin() + long(at));
                fewer.insert(fewer.end(), steps.begin() + long(std::min(steps.size(), at + chunk)),
                             steps.end());
                if (!fewer.empty() && fails(fewer)) {
                    steps = fewer;
                    dropped = true;
                } else {
                    at += chunk;
                }
            }
        }
    }
    return steps;
}

}  // namespace zendrel::test
