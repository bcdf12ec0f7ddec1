#pragma once
// A benchmark's picture held against the one the program drew before its
// drawing was made faster: a faster path must not change a pixel.
#include <QImage>
#include <QString>
#include <benchmark/benchmark.h>

// How many pixels of `image` differ from the reference PNG `name` in
// bench/data, or -1 when the reference is missing or of another size.
inline long PixelsDifferingFromReference(const QImage& image, const char* name) {
    const QImage reference(QStringLiteral(ZENDREL_BENCH_DATA "/") + QString::fromUtf8(name));
    if (reference.isNull() || reference.size() != image.size())
        return -1;
    const QImage a = image.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += (ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF);
    }
    return differing;
}

// Records the comparison as a counter and stops the benchmark when the
// picture is not the reference.
inline bool MatchesReference(benchmark::State& state, const QImage& image, const char* name) {
    const long differing = PixelsDifferingFromReference(image, name);
    state.counters["pixels_differing"] = double(differing);
    if (differing == 0)
        return true;
    state.SkipWithError(differing < 0 ? "reference picture missing" : "picture differs from the reference");
    return false;
}
