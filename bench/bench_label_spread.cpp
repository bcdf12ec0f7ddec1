// A crowded spread of a label document: 449 shape frames (turned, bordered,
// filled with colours, hatches and patterns, some without background)
// drawn by the current-page manager into the label view. Measures a full
// redraw of the view and the redraw after one frame in the middle of the
// stacking order changes colour. The full redraw's picture is held against
// the one drawn before the drawing was made faster. A redraw uses what the
// one before worked out where nothing changed; the redraw with nothing
// kept measures the first one.
#include "app_bench_main.h"
#include "bench_label.h"
#include "reference_image.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "host/figure_cache.h"
#include "platform/fill_pattern_source.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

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

struct Spread {
    std::unique_ptr<CLabelsDoc> doc;
    std::unique_ptr<CLabelsView> view;
    CFrame* middle = nullptr;
};

// An 8 x 6 inch label: its page lies at (576, 432) in an extent of
// 1728 x 1296; the view shows 1200 x 900 of it from (400, 300).
Spread MakeSpread() {
    Spread s;
    s.doc = std::make_unique<CLabelsDoc>();
    s.doc->autoDelete = false;
    s.doc->CreateNew(BenchLabel());
    s.view = std::make_unique<CLabelsView>();
    s.view->AttachDocument(s.doc.get());
    s.view->resize(1200, 900);
    s.view->OnInitialUpdate();
    s.doc->GoToPage(1);
    s.view->ScrollTo(400, 300);

    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int32_t((seed >> 16) % range);
    };
    const int16_t kinds[3] = {kFrameRect, kFrameRoundRect, kFrameEllipse};
    for (int i = 0; i < kFrames; ++i) {
        CFrame* frame = s.doc->CreateFrame(kinds[i % 3]);
        const int32_t x = 440 + next(1080);
        const int32_t y = 340 + next(800);
        frame->SetBounds(Rect{x, y, x + 30 + next(110), y + 20 + next(80)});
        frame->attr.geometry.angle = float(next(36) * 10);
        frame->attr.geometry.penWidth = int16_t(1 + next(8));
        frame->attr.geometry.style = int16_t(1 + next(9));
        frame->attr.lineColor = uint8_t(next(16));
        frame->attr.fillColor = uint8_t(1 + next(14));
        frame->attr.fillPattern = uint8_t(next(12));
        if (frame->attr.fillPattern == 1)
            frame->attr.fillPattern = 0;
        frame->attr.backColor = next(4) == 0 ? kNoBackground : 0;
        frame->Recalc(true);
        if (i == kFrames / 2)
            s.middle = frame;
    }
    s.doc->CurrPage()->ResetChangeState();
    s.doc->RefreshLabelView();
    s.view->UpdateNow();
    return s;
}

// With `keep` false every redraw starts with nothing kept from the one
// before, as after a zoom: every figure converted and every covered area
// worked out again.
void FullRedraw(benchmark::State& state, bool keep) {
    BenchPatterns patterns;
    SetFillPatternSource(&patterns);
    Spread s = MakeSpread();
    if (MatchesReference(state, s.view->Surface().image(), "crowded_spread.png")) {
        for (auto _ : state) {
            if (!keep) {
                host::FigureCache::local().clear();
                s.doc->CurrPage()->ForgetCoveredAreas();
            }
            s.doc->RefreshLabelView();
            s.view->UpdateNow();
            benchmark::DoNotOptimize(s.view->Surface().image().constBits());
        }
        MatchesReference(state, s.view->Surface().image(), "crowded_spread.png");
    }
    state.counters["frames"] = s.doc->CurrPage()->FrameCount();
    SetFillPatternSource(nullptr);
}

void BM_FullRedraw(benchmark::State& state) { FullRedraw(state, true); }
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_FullRedrawNothingKept(benchmark::State& state) { FullRedraw(state, false); }
BENCHMARK(BM_FullRedrawNothingKept)->Unit(benchmark::kMillisecond);

void BM_SingleFrameChange(benchmark::State& state) {
    BenchPatterns patterns;
    SetFillPatternSource(&patterns);
    Spread s = MakeSpread();
    uint8_t colour = 1;
    for (auto _ : state) {
        colour = uint8_t(colour % 14 + 1);
        s.middle->SetColor(colour, kTargetFill);
        s.doc->CurrPage()->RedrawPage(PageRedraw::kMarks);
        benchmark::DoNotOptimize(s.view->Surface().image().constBits());
    }
    state.counters["frames"] = s.doc->CurrPage()->FrameCount();
    SetFillPatternSource(nullptr);
}
BENCHMARK(BM_SingleFrameChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunAppBenchmarks(argc, argv); }
