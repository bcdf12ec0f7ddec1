#include "host/figure_cache.h"

namespace host {

namespace {

// Held to what a crowded spread at one zoom needs; past that the cache
// starts afresh rather than keep the figures of every zoom.
constexpr size_t kEntries = 8192;
constexpr size_t kCost = size_t(1) << 19;

}  // namespace

size_t FigureKey::Hash::operator()(const FigureKey& key) const {
    // Four lanes of two numbers each, so the multiplications overlap.
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    const std::vector<int32_t>& n = key.numbers_;
    uint64_t lanes[4] = {n.size() ^ (uint64_t(uint32_t(key.kind_)) << 32), 0x243F6A8885A308D3ull,
                         0x13198A2E03707344ull, 0xA4093822299F31D0ull};
    auto word = [&n](size_t i) {
        return uint64_t(uint32_t(n[i])) | (i + 1 < n.size() ? uint64_t(uint32_t(n[i + 1])) << 32 : 0);
    };
    size_t i = 0;
    for (; i + 8 <= n.size(); i += 8)
        for (size_t k = 0; k < 4; ++k)
            lanes[k] = (lanes[k] ^ word(i + 2 * k)) * kMul;
    for (size_t k = 0; i < n.size(); i += 2, ++k)
        lanes[k] = (lanes[k] ^ word(i)) * kMul;
    uint64_t h = lanes[0];
    for (size_t k = 1; k < 4; ++k)
        h = (h ^ (lanes[k] >> 29) ^ lanes[k]) * kMul;
    return size_t(h ^ (h >> 32));
}

FigureCache& FigureCache::local() {
    thread_local FigureCache cache;
    return cache;
}

const Region* FigureCache::find(const FigureKey& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.region;
}

void FigureCache::store(FigureKey key, const Region& region) {
    const size_t cost = size_t(region.pixels().rectCount()) + key.size() / 4 + 1;
    if (entries_.size() >= kEntries || cost_ + cost > kCost)
        clear();
    auto [it, added] = entries_.try_emplace(std::move(key));
    if (!added)
        cost_ -= it->second.cost;
    it->second = Kept{region, cost};
    cost_ += cost;
}

void FigureCache::clear() {
    entries_.clear();
    cost_ = 0;
}

}  // namespace host
