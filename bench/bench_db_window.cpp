// A database of 32,000 generated records in its window: opening it through
// the document with both views, paging the record list (40 rows) from top
// to bottom, and sorting the view by another field.
#include "app_bench_main.h"
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"
#include "dbforms/brs_list_box.h"
#include "dbforms/db_document.h"
#include "dbforms/view_browser.h"
#include "dbforms/view_data_entry.h"
#include "editor/child_frames.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int32_t kRecords = 32000;
constexpr int32_t kListRows = 40;

QString DatabaseFile() { return qEnvironmentVariable("ZENDREL_DATA_DIR") + "/bench.dbl"; }

void MakeDatabase() {
    static bool made = false;
    if (made)
        return;
    made = true;
    const char* surnames[] = {"Smith",   "M\xFCller", "Garcia", "Nguyen",
                              "O'Brien", "Kowalski",  "Rossi",  "Dubois"};
    const char* cities[] = {"Springfield", "Portland", "Lyon", "Gdansk",
                            "Bologna",     "Austin",   "Cork", "Hanoi"};
    std::mt19937 random(7);
    PathRecord path = PathOfText(DatabaseFile());
    DBHeader header;
    SetDBHeaderDefaults(&header, true);
    CDBEngine engine;
    engine.Create(path);
    WriteDBHeaderArea(engine.RecordFile(), header, false);
    engine.SetDataStart(kDefaultDataStart);
    engine.SyncHeaderCounts(true, &header);
    engine.RebuildView(CategoryWordsOf(header), header);
    for (int32_t i = 0; i < kRecords; ++i) {
        engine.GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
        CDBRecord& r = engine.CurrentRecord();
        char text[64];
        std::snprintf(text, sizeof text, "%s %05u", surnames[random() % 8], unsigned(random() % 100000));
        r.SetFieldText(FieldLastName, text);
        std::snprintf(text, sizeof text, "First%u", unsigned(random() % 5000));
        r.SetFieldText(FieldFirstName, text);
        r.SetFieldText(FieldCity, cities[random() % 8]);
        std::snprintf(text, sizeof text, "%u Main Street", unsigned(random() % 9000));
        r.SetFieldText(FieldStreet, text);
        r.SetFlag(RecordEmpty, false);
        engine.AddRecord(ComputeRow::kNo, KeepCurrent::kNo);
    }
    engine.SyncHeaderCounts(false, &header);
    WriteDBHeaderArea(engine.RecordFile(), header, false);
    engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
}

struct Window {
    std::unique_ptr<CDBDocument> doc;
    std::unique_ptr<CChFrameDB> frame;
    ~Window() {
        frame.reset();
        doc.reset();
    }
};

std::unique_ptr<Window> OpenWindow() {
    auto w = std::make_unique<Window>();
    w->doc = std::make_unique<CDBDocument>();
    w->doc->autoDelete = false;
    if (!w->doc->OnOpenDocument(DatabaseFile()))
        return nullptr;
    w->frame = std::make_unique<CChFrameDB>();
    w->frame->resize(900, 1200);
    w->frame->OnCreateClient(w->doc.get(), nullptr);
    w->frame->show();
    w->frame->Browser()->OnInitialUpdate();
    w->frame->Form()->OnInitialUpdate();
    CBrsListBox* list = w->frame->Browser()->List();
    const int border = list->height() - list->viewport()->height();
    list->Resize(list->width(), kListRows * list->RowHeight() + border);
    return w;
}

void BM_OpenDatabaseWindow(benchmark::State& state) {
    MakeDatabase();
    for (auto _ : state) {
        auto w = OpenWindow();
        if (!w) {
            state.SkipWithError("open failed");
            return;
        }
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDatabaseWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PageTheList(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    CBrsListBox* list = w->frame->Browser()->List();
    double worst = 0;
    double total = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        list->Scroll(ListTop);
        list->viewport()->repaint();
        while (list->TopRow() + list->VisibleRows() < list->RowCount()) {
            const auto start = std::chrono::steady_clock::now();
            list->Scroll(ListPageDown);
            list->viewport()->repaint();
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
            worst = std::max(worst, ms);
            total += ms;
            ++pages;
        }
    }
    state.counters["rows"] = list->VisibleRows();
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["page_mean_ms"] = total / double(pages);
    state.counters["page_worst_ms"] = worst;
}
BENCHMARK(BM_PageTheList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByAnotherField(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    CDBEngine* engine = w->doc->Engine();
    bool byCity = false;
    for (auto _ : state) {
        byCity = !byCity;
        engine->SetSortKeys(byCity ? FieldCity : FieldLastName, byCity ? FieldFirstName : -1, -1, 0, 0);
        w->doc->RebuildView(1);
    }
}
BENCHMARK(BM_SortByAnotherField)->Unit(benchmark::kMillisecond)->Iterations(6);

// The document's filters and sort command over the whole file.
void BM_FindAllThenShowAll(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    DBHeader& header = w->doc->MutableHeader();
    std::strcpy(header.findAllTexts[FieldCity - 1], "Lyon");
    for (auto _ : state) {
        w->doc->AddActiveFilter(1);
        w->doc->RebuildView(1);
        state.PauseTiming();
        state.counters["rows"] = w->doc->Engine()->LiveRecordCount();
        w->doc->ShowAllRecords();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FindAllThenShowAll)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_QueryThenShowAll(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    DBHeader& header = w->doc->MutableHeader();
    header.queryField = FieldStreet;
    header.queryOperator = QueryContains;
    std::strcpy(header.queryText, "77");
    for (auto _ : state) {
        w->doc->AddActiveFilter(3);
        w->doc->RebuildView(1);
        state.PauseTiming();
        state.counters["rows"] = w->doc->Engine()->LiveRecordCount();
        w->doc->ShowAllRecords();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_QueryThenShowAll)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SortCommandByField(benchmark::State& state) {
    MakeDatabase();
    auto w = OpenWindow();
    bool byCity = false;
    for (auto _ : state) {
        byCity = !byCity;
        w->doc->SetSortOrder(1, byCity ? FieldCity : FieldLastName);
    }
}
BENCHMARK(BM_SortCommandByField)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return RunAppBenchmarks(argc, argv); }
