#include "editor/fill_patterns.h"

#include "host/resources.h"
#include "platform/fill_pattern_source.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kBaseSize = 8;

class FillPatternCache : public FillPatternSource {
public:
    int16_t count() const override { return int16_t(base.size()); }
    QImage pattern(int16_t number) const override {
        const QImage* image = GetFillPattern(number);
        return image ? *image : QImage();
    }

    std::vector<QImage> base;
    std::vector<QImage> scaled;  // empty while the array is freed
    int16_t scale = 1;
    int16_t factor = 0;
};

FillPatternCache& Cache() {
    static FillPatternCache cache;
    return cache;
}

QImage LoadPatternBitmap(int32_t resource) {
    QImage image(host::ResourcePath(QStringLiteral("bitmaps/%1.pbm").arg(resource)));
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

bool LoadFillPatterns(int32_t firstResource, int16_t n) {
    FreeFillPatterns();
    if (n <= 0)
        return false;
    FillPatternCache& cache = Cache();
    cache.base.resize(size_t(n));
    cache.scaled.assign(size_t(n), QImage());
    for (int16_t i = 0; i < n; ++i)
        cache.base[size_t(i)] = LoadPatternBitmap(firstResource + i);
    SetFillPatternSource(&cache);
    return true;
}

const QImage* GetFillPattern(int16_t index) {
    const FillPatternCache& cache = Cache();
    if (index < 0 || size_t(index) >= cache.base.size())
        return nullptr;
    const QImage& image =
        cache.scale == 1 || cache.scaled.empty() ? cache.base[size_t(index)] : cache.scaled[size_t(index)];
    return image.isNull() ? nullptr : &image;
}

int16_t FillPatternCount() { return Cache().count(); }

void ScaleFillPatterns(int16_t scale) {
    FillPatternCache& cache = Cache();
    // A printer under 72 dots per inch draws with the base bitmaps.
    cache.scale = scale < 1 ? int16_t(1) : scale;
    const auto factor = int16_t(cache.scale & ~1);
    if (cache.scale == 1 || factor == cache.factor)
        return;
    FreeScaledFillPatterns(false);
    cache.factor = factor;
    cache.scaled.resize(cache.base.size());
    for (size_t i = 0; i < cache.base.size(); ++i)
        if (!cache.base[i].isNull())
            cache.scaled[i] = cache.base[i].scaled(kBaseSize * factor, kBaseSize * factor,
                                                   Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

int16_t ScaledFillPatternFactor() { return Cache().factor; }

void FreeScaledFillPatterns(bool freeArray) {
    FillPatternCache& cache = Cache();
    for (QImage& image : cache.scaled)
        image = QImage();
    cache.factor = 0;
    if (freeArray)
        cache.scaled.clear();
}

void FreeFillPatterns() {
    FillPatternCache& cache = Cache();
    cache.base.clear();
    FreeScaledFillPatterns(true);
    SetFillPatternSource(nullptr);
}
