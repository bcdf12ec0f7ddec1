// A full redraw of a crowded spread: 449 turned, bordered and filled
// rectangles and ellipses, drawn with the border and fill routines into a
// 1200 x 900 window surface. The picture is held against the one drawn
// before the drawing was made faster. A redraw uses the figures' pixels the
// one before converted; the redraw with nothing kept measures the first.
//
// Then text boxes far larger than any page, as a damaged or foreign
// document holds them, saved with the program's own writer, opened again
// and drawn by the label view: the largest box with a quick-address block
// of the same size, turned by 4e-37 degrees with a transparent fill, and a
// long thin box turned by 30 degrees. A small metafile with an arc far off
// in a long thin picture frame turned by 30 degrees, printed onto a page.
// Long thin pictures turned by 30 degrees, shown the first time and
// redrawn, one also at 400 % and in a full HD view, and a long picture
// stretched into a small frame turned by 3 degrees, at 100 and 400 %; a
// long picture printed turned at 300 dots an inch. And the transparency
// mask of a 4,000 x 4,000 picture. Each comes with the resident memory
// before it (base) and the peak from then on.
#include "app_bench_main.h"
#include "bench_label.h"
#include "process_memory.h"
#include "reference_image.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_blocks.h"
#include "docmodel/frame_table.h"
#include "docmodel/picture_frame.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/swap_store_adapter.h"
#include "editor/zoom.h"
#include "host/figure_cache.h"
#include "host/wmf_converter.h"
#include "host/window_surface.h"
#include "platform/border_drawing.h"
#include "platform/dib_drawing.h"
#include "platform/fill_pattern_source.h"
#include "platform/little_endian.h"
#include "platform/path_record.h"
#include "platform/swap_store.h"
#include "platform/state_savers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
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

// ---- frames far larger than the page ----

struct LargeBox {
    int16_t kind;
    int16_t width;
    int16_t height;
    float angle;
};

// A document holding the boxes at the page's corner with a transparent
// fill, written by the program's own writer into the file.
bool SaveLargeBoxes(const QString& path, const std::vector<LargeBox>& boxes) {
    CLabelsDoc doc;
    doc.autoDelete = false;
    if (!doc.CreateNew(BenchLabel()))
        return false;
    doc.GoToPage(1);
    for (const LargeBox& b : boxes) {
        CFrame* frame = doc.CreateFrame(b.kind);
        if (!frame)
            return false;
        const int32_t x = doc.viewBlock.pageLeft;
        const int32_t y = doc.viewBlock.pageTop;
        frame->SetBounds(Rect{x, y, x + b.width, y + b.height});
        frame->attr.geometry.angle = b.angle;
        frame->attr.fillPattern = 1;
        frame->attr.backColor = kNoBackground;
        frame->Recalc(true);
        if (b.kind == kFrameText) {
            const uint16_t story = frame->ident.storyId != 0 && frame->ident.storyId != 0xFFFF
                                       ? frame->ident.storyId
                                       : doc.FrameTable()->NewStoryForFrame(frame, true);
            const char words[] = "Corvenna labels\rturned by nothing at all";
            if (MemHandle block = MemHandleNew(sizeof words - 1)) {
                std::memcpy(block->data, words, sizeof words - 1);
                doc.StoryTable()->ImportText(block, story);
                MemHandleFree(&block);
            }
        }
    }
    return doc.OnSaveDocument(path);
}

// Opens the document in a label view of 1200 x 900 scrolled into its
// first page; false, with the bench's error, when it does not open.
bool OpenInView(benchmark::State& state, const QString& path, CLabelsDoc& doc, CLabelsView& view) {
    doc.autoDelete = false;
    if (!doc.OnOpenDocument(path)) {
        state.SkipWithError("the document was not opened");
        return false;
    }
    view.AttachDocument(&doc);
    view.resize(1200, 900);
    view.OnInitialUpdate();
    doc.GoToPage(1);
    view.ScrollTo(400, 300);
    return true;
}

// Opens the file in a label view of 1200 x 900 and times its full redraw.
void RedrawLargeBoxes(benchmark::State& state, const std::vector<LargeBox>& boxes) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.lbl"));
    if (!SaveLargeBoxes(path, boxes)) {
        state.SkipWithError("the document was not saved");
        return;
    }
    // The peak counts from before the document is opened: its first drawing
    // when the view shows it is in it.
    state.counters["base_MB"] = StatusMegabytes("VmRSS:");
    ResetPeakMemory();
    CLabelsDoc doc;
    CLabelsView view;
    if (!OpenInView(state, path, doc, view))
        return;
    for (auto _ : state) {
        doc.RefreshLabelView();
        view.UpdateNow();
        benchmark::DoNotOptimize(view.Surface().image().constBits());
    }
    state.counters["peak_MB"] = StatusMegabytes("VmHWM:");
    state.counters["frames"] = doc.CurrPage()->FrameCount();
}

// The box of the report: the largest a geometry holds, turned by 4e-37
// degrees, as a text box and as a quick-address block.
void BM_RedrawLargestBoxesTurnedByNothing(benchmark::State& state) {
    RedrawLargeBoxes(state, {{kFrameText, 32767, 32767, 4e-37f}, {kFrameAddress, 32767, 32767, 4e-37f}});
}
BENCHMARK(BM_RedrawLargestBoxesTurnedByNothing)->Unit(benchmark::kMillisecond)->Iterations(3);

// A box as long as a geometry allows and 100 points high, turned by 30
// degrees: its whole turned bitmap would be hundreds of millions of pixels.
void BM_RedrawLongBoxTurned(benchmark::State& state) {
    RedrawLargeBoxes(state, {{kFrameText, 32767, 100, 30.0f}});
}
BENCHMARK(BM_RedrawLongBoxTurned)->Unit(benchmark::kMillisecond)->Iterations(3);

// The swap store that pictures park their bitmaps in, as the application
// installs it, for the object's lifetime.
class InstalledSwapStore {
public:
    InstalledSwapStore() { InstallSwapStoreAccess(&store_); }
    ~InstalledSwapStore() { InstallSwapStoreAccess(nullptr); }
    InstalledSwapStore(const InstalledSwapStore&) = delete;
    InstalledSwapStore& operator=(const InstalledSwapStore&) = delete;

private:
    CSwapStoreAdapter store_;
};

// A small Windows metafile, made into enhanced-metafile bits by the
// program's converter: a window of 100 x 50, a filled rectangle and an arc
// whose box runs to the ends of the coordinate range.
std::vector<uint8_t> FarArcMetafile() {
    const std::vector<std::vector<uint16_t>> records = {
        {0x020C, 50, 100},                                               // SetWindowExt
        {0x02FC, 0, 0x00FF, 0, 0},                                       // CreateBrushIndirect
        {0x012D, 0},                                                     // SelectObject
        {0x041B, 45, 95, 5, 5},                                          // Rectangle
        {0x0817, 0x8001, 0, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0x8001, 0x8001},  // Arc
        {0x0000},                                                        // EOF
    };
    std::vector<uint8_t> body;
    uint32_t maxRecord = 0;
    for (const auto& r : records) {
        const auto words = uint32_t(3 + r.size() - 1);
        maxRecord = std::max(maxRecord, words);
        uint8_t head[6];
        PutLE32(head, words);
        PutLE16(head + 4, r[0]);
        body.insert(body.end(), head, head + 6);
        for (size_t i = 1; i < r.size(); ++i) {
            uint8_t w[2];
            PutLE16(w, r[i]);
            body.insert(body.end(), w, w + 2);
        }
    }
    host::WmfHeader header;
    header.type = 1;
    header.headerSize = 9;
    header.version = 0x0300;
    header.sizeWords = uint32_t((18 + body.size()) / 2);
    header.objects = 1;
    header.maxRecord = maxRecord;
    std::vector<uint8_t> wmf(18);
    host::WriteWmfHeader(header, wmf.data());
    wmf.insert(wmf.end(), body.begin(), body.end());
    return host::ConvertWmfToEmf(wmf.data(), wmf.size(), 2540, 1270, nullptr)
        .value_or(std::vector<uint8_t>{});
}

// The picture printed onto the page, again and again. The first drawing
// also makes the picture's own bitmaps (the one the screen shows turned, at
// the document's scale), which later ones read from the swap file; it is
// measured apart.
void PrintOntoPage(benchmark::State& state, CPictureFrame& picture, QImage& page) {
    auto print = [&] {
        page.fill(Qt::white);
        host::DrawContext dc(page);
        picture.SetPrintOffset(1, 0, 0, 0);
        picture.RenderContent(dc);
        picture.SetPrintOffset(0, 0, 0, 0);
        benchmark::DoNotOptimize(page.constBits());
    };
    state.counters["base_MB"] = StatusMegabytes("VmRSS:");
    ResetPeakMemory();
    QElapsedTimer first;
    first.start();
    print();
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    state.counters["first_peak_MB"] = StatusMegabytes("VmHWM:");
    state.counters["first_growth_MB"] = state.counters["first_peak_MB"] - state.counters["base_MB"];
    ResetPeakMemory();
    for (auto _ : state)
        print();
    state.counters["peak_MB"] = StatusMegabytes("VmHWM:");
    state.counters["peak_growth_MB"] = state.counters["peak_MB"] - state.counters["base_MB"];
}

// That metafile in a picture frame 8,000 points long and 100 high, turned by
// 30 degrees, printed onto a page of 850 x 1100.
void BM_PrintLongTurnedMetafilePicture(benchmark::State& state) {
    const InstalledSwapStore swapStore;
    const std::vector<uint8_t> metafile = FarArcMetafile();
    CLabelsDoc doc;
    doc.autoDelete = false;
    doc.CreateNew(BenchLabel());
    doc.GoToPage(1);
    auto* picture = dynamic_cast<CPictureFrame*>(doc.CreateFrame(kFramePicture));
    MemHandle bits = metafile.empty() ? nullptr : MemHandleNew(uint32_t(metafile.size()));
    if (!picture || !bits) {
        state.SkipWithError("no picture");
        MemHandleFree(&bits);
        return;
    }
    std::memcpy(bits->data, metafile.data(), metafile.size());
    picture->SetBounds(Rect{100, 600, 100 + 8000, 700});
    picture->SetMetafile(bits);
    picture->attr.geometry.angle = 30;
    picture->attr.geometry.penWidth = 0;
    picture->Recalc(true);
    QImage page(850, 1100, QImage::Format_RGB32);
    PrintOntoPage(state, *picture, page);
}
BENCHMARK(BM_PrintLongTurnedMetafilePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- long thin turned pictures ----

struct LongPicture {
    int16_t width;
    int16_t height;
    int32_t pictureWidth;
    int32_t pictureHeight;
    // Where the frame's first corner lies from the page's top-left corner.
    Point at;
    int16_t angle = 30;
    // The stripes' width in the picture's pixels.
    int32_t stripe = 25;
    // The view's zoom; the view is scrolled to the frame's middle when it
    // is not 100, or to the point given (from the page's top-left corner).
    int32_t percent = 100;
    QSize view{1200, 900};
    std::optional<Point> look;
};

// Stripes of red and blue across the picture's long side, so that any
// part of it shows them.
QImage StripedPicture(int32_t width, int32_t height, int32_t stripe) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            image.setPixel(x, y,
                           ((width >= height ? x : y) / stripe) % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0));
    return image;
}

// A document holding the picture, imported from a PNG file into a frame
// of the size given (so stretched with the box, as an import is) and kept
// in the document, turned by its angle; written by the program's own
// writer into the file.
bool SaveLongPicture(const QString& path, const QString& png, const LongPicture& p) {
    if (!StripedPicture(p.pictureWidth, p.pictureHeight, p.stripe).save(png, "PNG"))
        return false;
    CLabelsDoc doc;
    doc.autoDelete = false;
    if (!doc.CreateNew(BenchLabel()))
        return false;
    doc.GoToPage(1);
    auto* frame = dynamic_cast<CPictureFrame*>(doc.CreateFrame(kFramePicture));
    if (!frame)
        return false;
    const int32_t x = doc.viewBlock.pageLeft + p.at.x;
    const int32_t y = doc.viewBlock.pageTop + p.at.y;
    frame->SetBounds(Rect{x, y, x + p.width, y + p.height});
    frame->attr.geometry.penWidth = 0;
    frame->Recalc(true);
    PathRecord file;
    PathFromString(png.toUtf8().constData(), &file);
    if (frame->LoadFile(file, true) != kPictureLoaded)
        return false;
    frame->attr.geometry.angle = p.angle;
    frame->Recalc(true);
    return doc.OnSaveDocument(path);
}

// The view's pixels that show the picture's stripes.
int64_t StripePixels(const QImage& image) {
    int64_t count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == 0xFF0000 || (line[x] & 0xFFFFFF) == 0x0000FF;
    }
    return count;
}

// Opens the document in a label view (1200 x 900 unless given) and shows
// it: the first show, from the open on, with its peak memory above what was
// resident before the open, and then each full redraw.
void ShowLongPicture(benchmark::State& state, const LongPicture& p) {
    const InstalledSwapStore swapStore;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.lbl"));
    const QString png = folder.filePath(QStringLiteral("picture.png"));
    if (!SaveLongPicture(path, png, p)) {
        state.SkipWithError("the document was not saved");
        return;
    }
    QFile::remove(png);
    state.counters["base_MB"] = StatusMegabytes("VmRSS:");
    ResetPeakMemory();
    QElapsedTimer first;
    first.start();
    CLabelsDoc doc;
    CLabelsView view;
    if (!OpenInView(state, path, doc, view))
        return;
    view.resize(p.view);
    if (p.percent != 100) {
        SetZoomDialogRunner([&](int32_t* percent) {
            *percent = p.percent;
            return true;
        });
        doc.SetViewSize(kViewSizeOther, false);
        SetZoomDialogRunner(nullptr);
        const Point look = p.look.value_or(Point{p.at.x + p.width / 2, p.at.y + p.height / 2});
        Point middle{doc.viewBlock.pageLeft + look.x, doc.viewBlock.pageTop + look.y};
        doc.DocToScreenPoint(&middle);
        view.ScrollTo(middle.x - p.view.width() / 2, middle.y - p.view.height() / 2);
    }
    doc.RefreshLabelView();
    view.UpdateNow();
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    state.counters["first_peak_MB"] = StatusMegabytes("VmHWM:");
    state.counters["first_growth_MB"] = state.counters["first_peak_MB"] - state.counters["base_MB"];
    state.counters["stripe_px"] = double(StripePixels(view.Surface().image()));
    ResetPeakMemory();
    for (auto _ : state) {
        doc.RefreshLabelView();
        view.UpdateNow();
        benchmark::DoNotOptimize(view.Surface().image().constBits());
    }
    state.counters["peak_MB"] = StatusMegabytes("VmHWM:");
}

// A frame 8,000 points long and 100 high holding a picture of 8,000 x 20
// pixels, turned by 30 degrees: its whole turned bitmap at the document's
// scale would be near 7,000 x 4,100 pixels.
void BM_ShowLongTurnedPicture(benchmark::State& state) {
    ShowLongPicture(state, {8000, 100, 8000, 20, Point{0, 300}});
}
BENCHMARK(BM_ShowLongTurnedPicture)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same at 400 %, seen 300 points along it: laid on its outline at the
// view's scale, which no bitmap of the whole could hold.
void BM_ShowLongTurnedPictureAt400(benchmark::State& state) {
    LongPicture p{8000, 100, 8000, 20, Point{0, 300}, 30, 25, 400};
    p.look = Point{285, 193};
    ShowLongPicture(state, p);
}
BENCHMARK(BM_ShowLongTurnedPictureAt400)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same at 100 % in a view of 1,920 x 1,080, which shows more of it
// than an off-screen bitmap holds.
void BM_ShowLongTurnedPictureInAFullHdView(benchmark::State& state) {
    LongPicture p{8000, 100, 8000, 20, Point{0, 300}};
    p.view = QSize(1920, 1080);
    ShowLongPicture(state, p);
}
BENCHMARK(BM_ShowLongTurnedPictureInAFullHdView)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same standing: 100 points wide and 8,000 high, a picture of 20 x 8,000.
void BM_ShowTallTurnedPicture(benchmark::State& state) {
    ShowLongPicture(state, {100, 8000, 20, 8000, Point{0, -600}});
}
BENCHMARK(BM_ShowTallTurnedPicture)->Unit(benchmark::kMillisecond)->Iterations(5);

// As long as a geometry allows and 40 high, a picture of 32,767 x 8: its
// whole turned bitmap would pass what a DIB may hold.
void BM_ShowLongestTurnedPicture(benchmark::State& state) {
    ShowLongPicture(state, {32767, 40, 32767, 8, Point{0, 300}});
}
BENCHMARK(BM_ShowLongestTurnedPicture)->Unit(benchmark::kMillisecond)->Iterations(5);

// A picture of 12,000 x 40 pixels stretched into a frame of 170 x 12
// points, turned by 3 degrees: small enough turned to be kept whole at the
// document's size, shown at 100 % and at 400 %.
void BM_ShowSmallFrameTurnedPicture(benchmark::State& state) {
    ShowLongPicture(state, {170, 12, 12000, 40, Point{420, 320}, 3, 1000});
}
BENCHMARK(BM_ShowSmallFrameTurnedPicture)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShowSmallFrameTurnedPictureAt400(benchmark::State& state) {
    ShowLongPicture(state, {170, 12, 12000, 40, Point{420, 320}, 3, 1000, 400});
}
BENCHMARK(BM_ShowSmallFrameTurnedPictureAt400)->Unit(benchmark::kMillisecond)->Iterations(5);

// A picture of 12,000 x 120 pixels stretched into a frame of 7,800 x 90
// points turned by 30 degrees, printed at 300 dots an inch onto a letter
// page, across which it runs: what the page shows of it turned passes what
// an off-screen bitmap holds.
void BM_PrintLongTurnedPicture(benchmark::State& state) {
    const InstalledSwapStore swapStore;
    CLabelsDoc doc;
    doc.autoDelete = false;
    doc.CreateNew(BenchLabel());
    doc.GoToPage(1);
    auto* picture = dynamic_cast<CPictureFrame*>(doc.CreateFrame(kFramePicture));
    DibHandle dib = NewDibHandle();
    if (!picture || !dib || ImageToDibHandle(StripedPicture(12000, 120, 80), 24, dib) != 0 ||
        picture->SetBitmap(dib, true) != 0) {
        state.SkipWithError("no picture");
        FreeDibHandle(&dib);
        return;
    }
    picture->SetBounds(Rect{40, 600, 40 + 7800, 690});
    picture->SetScaleWithBox(true);
    picture->attr.geometry.angle = 30;
    picture->attr.geometry.penWidth = 0;
    picture->Recalc(true);
    doc.CurrPage()->SetZoom(300, 72, 6, true);
    QImage page(2550, 3300, QImage::Format_RGB32);
    PrintOntoPage(state, *picture, page);
    state.counters["stripe_px"] = double(StripePixels(page));
}
BENCHMARK(BM_PrintLongTurnedPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// The transparency mask of a 4,000 x 4,000 picture of 24 bits, white
// where the picture is white.
void BM_MaskOf4000By4000Picture(benchmark::State& state) {
    constexpr int32_t kSide = 4000;
    DibHandle picture = NewDibHandle();
    DibHandle mask = NewDibHandle();
    if (!picture || !mask || AllocDib(picture, kSide, kSide, 24) != 0) {
        state.SkipWithError("no picture");
        FreeDibHandle(&picture);
        FreeDibHandle(&mask);
        return;
    }
    uint8_t* bits = GetDibRecord(picture)->bits;
    const uint32_t stride = DibRowBytes(picture);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            const bool white = ((x / 40) + (y / 40)) % 2 == 0;
            uint8_t* p = bits + size_t(stride) * size_t(y) + size_t(3 * x);
            p[0] = p[1] = p[2] = white ? 0xFF : uint8_t(x * y);
        }
    state.counters["base_MB"] = StatusMegabytes("VmRSS:");
    ResetPeakMemory();
    for (auto _ : state) {
        if (MakeDibMask(picture, mask, 0xFFFFFF) != 0)
            state.SkipWithError("no mask");
        benchmark::DoNotOptimize(GetDibRecord(mask)->bits);
    }
    state.counters["peak_MB"] = StatusMegabytes("VmHWM:");
    FreeDibHandle(&picture);
    FreeDibHandle(&mask);
}
BENCHMARK(BM_MaskOf4000By4000Picture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunAppBenchmarks(argc, argv); }
