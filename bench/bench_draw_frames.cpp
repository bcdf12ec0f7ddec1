// A full redraw of a crowded spread: 449 turned, bordered and filled
// rectangles and ellipses, drawn with the border and fill routines into a
// 1200 x 900 window surface. The picture is held against the one drawn
// before the drawing was made faster. A redraw uses the figures' pixels the
// one before converted; the redraw with nothing kept measures the first.
#include "app_bench_main.h"
#include "reference_image.h"
#include "host/figure_cache.h"
#include "host/window_surface.h"
#include "platform/border_drawing.h"
#include "platform/fill_pattern_source.h"
#include "platform/state_savers.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kFrames = 449;

class BenchPatterns : public FillPatternSource {
public:
    int16_t count() const override { return 4; }
    QImage pattern(int16_t number) const override {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int i = 0; i < 8; ++i)
            image.setPixel((i * (number + 1)) % 8, i, qRgb(0, 0, 0));
        return image;
    }
};

struct BenchFrame {
    FrameGeometry g;
    bool ellipse = false;
    ColorRef line = 0;
    ColorRef fill = 0;
    int32_t fillPattern = 0;
};

std::vector<BenchFrame> MakeFrames() {
    std::vector<BenchFrame> frames;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int i = 0; i < kFrames; ++i) {
        BenchFrame f;
        f.g.x = int32_t(40 + next(1080));
        f.g.y = int32_t(40 + next(800));
        f.g.width = int16_t(30 + next(110));
        f.g.height = int16_t(20 + next(80));
        f.g.angle = float(next(36) * 10);
        f.g.penWidth = int16_t(1 + next(8));
        f.g.style = int16_t(1 + next(9));
        f.g.flags = 0xFF;
        f.ellipse = (i % 2) == 1;
        f.line = MakeColorRef(uint8_t(next(256)), uint8_t(next(128)), uint8_t(next(256)));
        f.fill = MakeColorRef(uint8_t(128 + next(128)), uint8_t(128 + next(128)), uint8_t(128 + next(128)));
        f.fillPattern = int32_t(next(12));
        if (f.fillPattern == 1)
            f.fillPattern = 0;
        frames.push_back(f);
    }
    return frames;
}

// The inside of a frame, as the frames fill it: the box inside its border,
// turned, made into a region through a path.
void FillFrame(host::DrawContext& dc, const BenchFrame& f) {
    FrameGeometry inner = f.g;
    InsetGeometrySidesRotated(&inner, inner.penWidth, inner.flags);
    inner.penWidth = 1;
    inner.style = 1;
    dc.beginPath();
    if (f.ellipse) {
        TraceEllipseBezier(dc, inner, false, 0, inner.x, inner.y, true);
    } else {
        RotatedQuad q;
        GeometryToRotatedQuad(inner, &q);
        TraceQuadOutline(dc, q.pt);
    }
    dc.endPath();
    std::optional<host::Region> region = dc.pathToRegion();
    if (!region)
        return;
    CBrushSaver brush(dc);
    if (brush.Set(f.fill, 0xFFFFFF, f.fillPattern, kBrushSetText | kBrushSetBack))
        dc.paintRegion(*region);
}

void DrawFrame(host::DrawContext& dc, const BenchFrame& f) {
    FillFrame(dc, f);
    CPenSaver pen(dc);
    CBrushSaver brush(dc);
    pen.Set(f.line, 1, kPenSetColor, int32_t(host::PenStyle::Solid));
    brush.Set(f.line, 0xFFFFFF, 0, kBrushSetText | kBrushSetBack | kBrushSolid);
    if (f.ellipse)
        DrawEllipseBorder(dc, f.g, true, 0);
    else
        DrawFrameBorder(dc, f.g);
}

// With `keep` false every redraw starts with nothing kept from the one
// before, as the first drawing at a zoom does.
void RedrawCrowdedSpread(benchmark::State& state, bool keep) {
    BenchPatterns patterns;
    SetFillPatternSource(&patterns);
    host::WindowSurface view;
    view.resize(1200, 900);
    host::DrawContext& dc = view.drawContext();
    const std::vector<BenchFrame> frames = MakeFrames();
    auto redraw = [&] {
        view.image().fill(Qt::white);
        for (const BenchFrame& f : frames)
            DrawFrame(dc, f);
    };
    redraw();
    if (MatchesReference(state, view.image(), "crowded_frames.png")) {
        for (auto _ : state) {
            if (!keep)
                host::FigureCache::local().clear();
            redraw();
            benchmark::DoNotOptimize(view.image().constBits());
        }
        MatchesReference(state, view.image(), "crowded_frames.png");
    }
    state.counters["frames"] = kFrames;
    SetFillPatternSource(nullptr);
}

void BM_RedrawCrowdedSpread(benchmark::State& state) { RedrawCrowdedSpread(state, true); }
BENCHMARK(BM_RedrawCrowdedSpread)->Unit(benchmark::kMillisecond);

void BM_RedrawCrowdedSpreadNothingKept(benchmark::State& state) { RedrawCrowdedSpread(state, false); }
BENCHMARK(BM_RedrawCrowdedSpreadNothingKept)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunAppBenchmarks(argc, argv); }
