#pragma once
// Regions of figures converted before, by the numbers they were converted
// from: a redraw of the same figures in the same place converts nothing
// again. Only what is a function of those numbers alone may be kept.
#include "host/region.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace host {

// What a key stands for, its first number.
enum : int32_t {
    kMemoEllipse = 1,
    kMemoRoundRect,
    kMemoPolygons,
    kMemoPathArea,
    kMemoPathRegion,
    kMemoLinePixels,
    kMemoLineGaps,
    kMemoFrame,
};

class RegionMemo {
public:
    // This thread's memo.
    static RegionMemo& local();

    // The key is built in place, then looked up or stored.
    std::vector<int32_t>& key() { return key_; }
    const Region* find() const;
    void store(const Region& region);
    // The region for the key built, made by `make` when not known.
    template <typename Make>
    Region remember(Make make) {
        if (const Region* known = find())
            return *known;
        std::vector<int32_t> key = key_;
        Region made = make();
        key_ = std::move(key);
        store(made);
        return made;
    }
    void clear();

private:
    struct Entry {
        std::vector<int32_t> key;
        Region region;
        size_t cost = 0;
    };
    uint64_t hash() const;
    std::vector<int32_t> key_;
    std::unordered_map<uint64_t, Entry> entries_;
    size_t cost_ = 0;
};

}  // namespace host
