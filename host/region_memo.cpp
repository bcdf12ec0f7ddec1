#include "host/region_memo.h"

namespace host {

namespace {

// Held to what a crowded spread at one zoom needs; past that the memo
// starts afresh rather than keep the figures of every zoom.
constexpr size_t kEntries = 8192;
constexpr size_t kCost = size_t(1) << 19;

}  // namespace

RegionMemo& RegionMemo::local() {
    thread_local RegionMemo memo;
    return memo;
}

uint64_t RegionMemo::hash() const {
    // Four lanes of two numbers each, so the multiplications overlap.
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t lanes[4] = {key_.size(), 0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull};
    auto word = [this](size_t i) {
        return uint64_t(uint32_t(key_[i])) |
               (i + 1 < key_.size() ? uint64_t(uint32_t(key_[i + 1])) << 32 : 0);
    };
    size_t i = 0;
    for (; i + 8 <= key_.size(); i += 8)
        for (size_t k = 0; k < 4; ++k)
            lanes[k] = (lanes[k] ^ word(i + 2 * k)) * kMul;
    for (size_t k = 0; i < key_.size(); i += 2, ++k)
        lanes[k] = (lanes[k] ^ word(i)) * kMul;
    uint64_t h = lanes[0];
    for (size_t k = 1; k < 4; ++k)
        h = (h ^ (lanes[k] >> 29) ^ lanes[k]) * kMul;
    return h ^ (h >> 32);
}

const Region* RegionMemo::find() const {
    auto it = entries_.find(hash());
    if (it == entries_.end() || it->second.key != key_)
        return nullptr;
    return &it->second.region;
}

void RegionMemo::store(const Region& region) {
    const size_t cost = size_t(region.pixels().rectCount()) + key_.size() / 4 + 1;
    if (entries_.size() >= kEntries || cost_ + cost > kCost)
        clear();
    auto [it, added] = entries_.try_emplace(hash());
    if (!added)
        cost_ -= it->second.cost;
    it->second = Entry{key_, region, cost};
    cost_ += cost;
}

void RegionMemo::clear() {
    entries_.clear();
    cost_ = 0;
}

}  // namespace host
