// A story of 60,000 characters in 100 paragraphs of words, flowing through
// a chain of 10 text frames and measured on the virtual device as the
// program does. Times a full layout of the chain and the re-breaking of a
// frame after one character was typed into the middle of a paragraph.
#include "app_bench_main.h"
#include "bench_label.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "tests/support/text_frame_fixture.h"
#include "text/frame_text_parts.h"
#include "text/text_manager.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>

namespace {

using zendrel::test::AddTextFrame;
using zendrel::test::CTestTextFrame;

constexpr int kFrames = 10;
constexpr int kParagraphs = 100;
constexpr int kParagraphLength = 600;

struct Chain {
    std::unique_ptr<CLabelsDoc> doc;
    CTestTextFrame* frames[kFrames] = {};
    uint16_t story = 0;
};

std::string ParagraphText(uint32_t* seed) {
    static const char* const words[] = {"label",    "address", "printing", "sheet",       "envelope", "a",
                                        "the",      "of",      "database", "hyphenation", "record",   "to",
                                        "shipping", "with",    "frame",    "text",        "zip",      "and"};
    std::string text;
    while (text.size() < size_t(kParagraphLength)) {
        *seed = *seed * 1103515245u + 12345u;
        text += words[(*seed >> 16) % (sizeof words / sizeof *words)];
        text += ' ';
    }
    text.resize(size_t(kParagraphLength));
    return text;
}

// Ten frames of 400 x 1500 points, chained in order, the story filled:
// about 900 lines of the 1000 the chain holds.
Chain MakeChain() {
    Chain c;
    c.doc = std::make_unique<CLabelsDoc>();
    c.doc->autoDelete = false;
    c.doc->CreateNew(BenchLabel());
    c.doc->GoToPage(1);
    for (int i = 0; i < kFrames; ++i) {
        const int32_t x = 600 + 40 * i;
        c.frames[i] = AddTextFrame(*c.doc, Rect{x, 450, x + 400, 450 + 1500}, i == 0 ? 0 : c.story);
        if (i == 0)
            c.story = c.frames[0]->ident.storyId;
        else
            c.doc->FrameTable()->LinkAfter(c.frames[i - 1]->ident.frameId, c.frames[i]);
    }
    CTextManager* engine = c.doc->StoryTable()->TextManager();
    c.doc->StoryTable()->LoadEntry(c.story, kEntryHeld);
    engine->DeleteAll();
    uint32_t seed = 4711;
    for (int p = 0; p < kParagraphs; ++p) {
        engine->NewEntry(true);
        const std::string text = ParagraphText(&seed);
        engine->InsertChars(0, reinterpret_cast<const uint8_t*>(text.data()), uint16_t(text.size()));
    }
    engine->UnloadAll(0);
    return c;
}

void LayOutChain(Chain& c) {
    for (CTestTextFrame* frame : c.frames)
        c.doc->FrameTable()->ReflowFrame(frame->ident.frameId);
}

void BM_FullChainLayout(benchmark::State& state) {
    Chain c = MakeChain();
    for (auto _ : state) {
        LayOutChain(c);
        benchmark::DoNotOptimize(c.frames[kFrames - 1]->LineCount());
    }
    int32_t lines = 0;
    for (CTestTextFrame* frame : c.frames)
        lines += frame->LineCount();
    state.counters["lines"] = lines;
    state.counters["lastFrameLines"] = c.frames[kFrames - 1]->LineCount();
}
BENCHMARK(BM_FullChainLayout)->Unit(benchmark::kMillisecond);

void BM_ReflowAfterTyping(benchmark::State& state) {
    Chain c = MakeChain();
    LayOutChain(c);
    CTestTextFrame* frame = c.frames[kFrames / 2];
    CTextManager* engine = c.doc->StoryTable()->TextManager();
    c.doc->StoryTable()->LoadEntry(c.story, kEntryHeld);
    Rect area;
    GetFrameTextRect(*frame, &area);
    TextLine middle;
    frame->GetLine(frame->LineCount() / 2, &middle);
    const auto offset = uint16_t(middle.start + middle.length / 2);
    for (auto _ : state) {
        engine->SetFrameRect(area);
        engine->LoadWrapOutlineOf(*frame);
        engine->SetFrame(frame);
        engine->LoadParagraph(middle.paragraph);
        engine->InsertRawChar(offset, 'x');
        engine->ShiftRunsForInsert(offset, 1);
        engine->ReflowAfterEdit(offset, false);
        benchmark::DoNotOptimize(frame->LineCount());
        // Take the character out again so every round types into the same text.
        state.PauseTiming();
        engine->LoadParagraph(middle.paragraph);
        engine->DeleteChars(offset, offset, 1, false);
        engine->ShiftRunsForDelete(offset, 1);
        c.doc->FrameTable()->ReflowFrame(frame->ident.frameId);
        state.ResumeTiming();
    }
    state.counters["frameLines"] = frame->LineCount();
}
BENCHMARK(BM_ReflowAfterTyping)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunAppBenchmarks(argc, argv); }
