#pragma once
// Regions of figures converted before, by the numbers they were converted
// from: a redraw of the same figures in the same place converts nothing
// again. Only what is a function of those numbers alone may be kept.
#include "host/region.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host {

// What a figure key stands for.
enum class FigureKind : int32_t {
    kEllipse = 1,
    kRoundRect,
    kPolygons,
    kPathArea,
    kPathRegion,
    kLinePixels,
    kLineGaps,
    kFrame,
};

// A figure's kind and every number it is converted from: two keys name the
// same figure only when all of them are equal.
class FigureKey {
public:
    FigureKey(FigureKind kind, std::initializer_list<int32_t> numbers) : kind_(kind), numbers_(numbers) {}

    void reserve(size_t count) { numbers_.reserve(count); }
    void add(std::initializer_list<int32_t> numbers) { numbers_.insert(numbers_.end(), numbers); }
    // The same numbers, standing for another kind of figure.
    FigureKey as(FigureKind kind) const {
        FigureKey other = *this;
        other.kind_ = kind;
        return other;
    }
    size_t size() const { return numbers_.size(); }

    friend bool operator==(const FigureKey&, const FigureKey&) = default;
    struct Hash {
        size_t operator()(const FigureKey& key) const;
    };

private:
    FigureKind kind_;
    std::vector<int32_t> numbers_;
};

class FigureCache {
public:
    // This thread's cache.
    static FigureCache& local();

    const Region* find(const FigureKey& key) const;
    void store(FigureKey key, const Region& region);
    // The region of the figure, made by `make` when not known.
    template <typename Make>
    Region remember(FigureKey key, Make make) {
        if (const Region* known = find(key))
            return *known;
        Region made = make();
        store(std::move(key), made);
        return made;
    }
    void clear();

private:
    struct Kept {
        Region region;
        size_t cost = 0;
    };
    std::unordered_map<FigureKey, Kept, FigureKey::Hash> entries_;
    size_t cost_ = 0;
};

}  // namespace host
