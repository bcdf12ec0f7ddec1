// The address database engine on 32000 generated records: opening with the
// view sorted by LastName and FirstName, Find All on a substring, a query
// with two conditions, the level-2 bulk-mail presort, and packing after
// 1000 deletions. Each figure comes with the process's peak memory.
#include "dbengine/db_engine.h"
#include "dbengine/db_header_area.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Times the engine through its own calls, with no document or window. Fixture generates a database
// on disk the first time a benchmark asks for it, and the benchmarks share that base file; the
// packing benchmark deletes records, so it works on a copy. OpenDatabase pairs an open engine with
// its header, and its Rebuild makes the view from whatever filters the header holds at that
// moment. The view and packing benchmarks therefore open, rebuild and only then count or address
// rows. Results go out as counters beside the times.
constexpr int32_t kRecords = 32000;

// On Linux ru_maxrss is in KiB, hence the division by 1024. It is the high-water mark of the whole
// process and never falls, so a benchmark that runs later reports at least the peak of those
// before it.
double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

PathRecord PathOf(const std::string& text) {
    PathRecord path;
    PathFromString(text.c_str(), &path);
    return path;
}

// One generated database, made once through the engine itself.
class Fixture {
public:
    // The function-local static builds the database on the first call and removes its folder at
    // normal exit. Callers make that call before their loop or with timing paused, which keeps the
    // generation out of the figures.
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }
    std::string folder;
    std::string file;

    ~Fixture() { std::filesystem::remove_all(folder); }

    // A fresh copy of the database's files, to be changed by a run.
    std::string Copy(const std::string& name) const {
        // The record file and the memo file belong together, so both are copied. Overwriting is
        // needed because the same name comes back on each iteration, and copy_file would otherwise
        // throw on the second.
        for (const char* ext : {".dbl", ".mbl"})
            std::filesystem::copy_file(folder + "/base" + ext, folder + "/" + name + ext,
                                       std::filesystem::copy_options::overwrite_existing);
        return folder + "/" + name + ".dbl";
    }

private:
    Fixture() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zendrel-bench-XXXXXX";
        folder = mkdtemp(pattern);
        file = folder + "/base.dbl";
        // The fixed seed gives the same records on each run, which keeps figures comparable.
        // Adding, removing or reordering a draw below changes all the data after it.
        std::mt19937 random(2024);
        const char* syllables[] = {"and", "ber", "cal", "dor", "el",  "fin", "gar", "hol", "ing", "jon",
                                   "kel", "lor", "mar", "nes", "ott", "par", "ros", "son", "tam", "vin"};
        const char* firsts[] = {"Anne", "Bob",  "Carla", "Dan",   "Eve", "Frank", "Grace",
                                "Hank", "Iris", "Jack",  "Karen", "Leo", "Mia",   "Ned",
                                "Olga", "Paul", "Quinn", "Rita",  "Sam", "Tina"};
        const char* cities[] = {"Springfield", "Shelbyville", "Ogden",      "Riverside",
                                "Fairview",    "Madison",     "Georgetown", "Salem",
                                "Clinton",     "Franklin",    "Greenville", "Bristol"};
        const char* states[] = {"NY", "NJ", "CA", "TX", "WA", "OR", "ME", "IL", "OH", "PA", "FL", "GA"};
        const char* streets[] = {"Main St",  "Oak Ave", "Elm St",   "Maple Dr",
                                 "Cedar Ln", "Pine Rd", "Lake Blvd"};

        CDBEngine engine;
        if (engine.Create(PathOf(file)) != 0)
            std::abort();
        DBHeader header;
        SetDBHeaderDefaults(&header, true);
        // Set before the header is written, because OpenDatabase takes its sort fields from the
        // header it reads back.
        header.sortFields[1] = FieldFirstName;
        WriteDBHeaderArea(engine.RecordFile(), header, false);
        engine.SetDataStart(kDefaultDataStart);
        engine.SetSortKeys(header.sortFields[0], header.sortFields[1], -1, 0, 0);
        engine.SyncHeaderCounts(true, &header);
        engine.RebuildView(CategoryWordsOf(header), header);
        for (int32_t i = 0; i < kRecords; ++i) {
            std::string last;
            // The limit is drawn anew at each test: s = 0 and 1 always pass, s = 2 passes only
            // when the draw is 1, and s = 3 never does. A name thus has two or three syllables,
            // such as "marros" or "berdorel".
            for (int32_t s = 0; s < 2 + int32_t(random() % 2); ++s)
                last += syllables[random() % 20];
            last[0] = char(last[0] - 'a' + 'A');
            // Gives 400 blocks of 30 codes, 200 apart: draws of 5 and 7 make 10000 + 1000 + 7 =
            // 11007. The range is 10000 to 89829, so a code always has five digits.
            const int32_t zip = 10000 + int32_t(random() % 400) * 200 + int32_t(random() % 30);
            engine.GoToRecordAt(-1, -1, SeekIndex::kNo, KeepCurrent::kNo);
            CDBRecord& r = engine.CurrentRecord();
            r.SetFieldText(FieldLastName, last.c_str());
            r.SetFieldText(FieldFirstName, firsts[random() % 20]);
            r.SetFieldText(FieldStreet,
                           (std::to_string(1 + random() % 9999) + " " + streets[random() % 7]).c_str());
            r.SetFieldText(FieldCity, cities[random() % 12]);
            r.SetFieldText(FieldState, states[random() % 12]);
            r.SetFieldText(FieldZipCode, std::to_string(zip).c_str());
            r.SetFieldText(FieldPhone1, ("555-" + std::to_string(1000 + random() % 9000)).c_str());
            r.SetFieldText(FieldEMail, (last + "@example.com").c_str());
            // Every tenth record, 3200 in all, gets a note, padded with 0 to 199 letters so that
            // the lengths differ. Each note contains "spring", the text BM_QueryTwoConditions
            // searches for.
            if (i % 10 == 0) {
                const std::string notes = "Met at the fair in " + std::string(cities[random() % 12]) +
                                          ". Prefers letters to calls; send the catalogue in spring. " +
                                          std::string(size_t(random() % 200), 'n');
                r.SetField(FieldNotes, notes.c_str(), kFieldSourceCString, kMemoNotes, 0);
            }
            r.SetFlag(RecordEmpty, false);
            if (engine.AddRecord(ComputeRow::kNo, KeepCurrent::kNo) < 0)
                std::abort();
        }
        // Has to follow the last AddRecord and precede the header write, so that the stored counts
        // cover all the records.
        engine.SyncHeaderCounts(false, &header);
        WriteDBHeaderArea(engine.RecordFile(), header, false);
        engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
    }
};

// Opened as the database document opens it: record and memo files, a new
// view index, the header's counts and sort.
struct OpenDatabase {
    // Leaves the view unbuilt: call Rebuild before using rows or the live count. The header must
    // be read before the sort keys are set, since they come from it.
    explicit OpenDatabase(const std::string& file) {
        if (engine.Open(PathOf(file), 0, 2) != 0)
            std::abort();
        engine.SetDataStart(kDefaultDataStart);
        ReadDBHeaderArea(engine.RecordFile(), &header, CreateWhenShort::kNo, ReportDamaged::kNo);
        engine.SyncHeaderCounts(true, &header);
        engine.SetSortKeys(header.sortFields[0], header.sortFields[1], header.sortFields[2],
                           header.bulkMailLevel, header.descending);
    }
    void Rebuild() { engine.RebuildView(CategoryWordsOf(header), header); }
    CDBEngine engine;
    DBHeader header;
};

// The view count is that of the last rebuild, and shows whether a filter let the expected records
// through.
void Report(benchmark::State& state, int32_t viewRecords) {
    state.counters["view"] = viewRecords;
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_OpenSortedByLastFirst(benchmark::State& state) {
    const std::string file = Fixture::Get().file;
    int32_t view = 0;
    // The time covers opening, building the view, closing and destroying the engine. The count is
    // taken while the database is still open.
    for (auto _ : state) {
        OpenDatabase db(file);
        db.Rebuild();
        view = db.engine.LiveRecordCount();
        db.engine.Close(DiscardIndex::kYes, ShowProgress::kNo);
    }
    Report(state, view);
}

void BM_FindAllSubstring(benchmark::State& state) {
    OpenDatabase db(Fixture::Get().file);
    db.Rebuild();
    db.header.activeFilters = 1;
    // The array starts at 0 and field numbers at 1, hence the - 1. "ros" is one of the generator's
    // syllables, so names such as "Marros" match.
    std::strcpy(db.header.findAllTexts[FieldLastName - 1], "ros");
    for (auto _ : state)
        db.Rebuild();
    Report(state, db.engine.LiveRecordCount());
}

void BM_QueryTwoConditions(benchmark::State& state) {
    OpenDatabase db(Fixture::Get().file);
    db.Rebuild();
    // A Search All Fields text and a query on the ZIP code.
    db.header.activeFilters = 23;
    std::strcpy(db.header.searchText, "spring");
    db.header.queryField = FieldZipCode;
    db.header.queryOperator = QueryGreater;
    // About half of the generated codes are above this: blocks 200 to 399 start at 10000 + 200 *
    // 200 = 50000.
    std::strcpy(db.header.queryText, "50000");
    for (auto _ : state)
        db.Rebuild();
    Report(state, db.engine.LiveRecordCount());
}

void BM_BulkMailPresortLevel2(benchmark::State& state) {
    OpenDatabase db(Fixture::Get().file);
    // The fourth argument is the bulk-mail level and the -1s leave the second and third keys
    // unused. The level goes straight to the engine; the header keeps its own.
    db.engine.SetSortKeys(FieldLastName, -1, -1, 2, 0);
    for (auto _ : state)
        db.Rebuild();
    Report(state, db.engine.LiveRecordCount());
}

void BM_PackAfterDeleting1000(benchmark::State& state) {
    int32_t total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<OpenDatabase>(Fixture::Get().Copy("pack"));
        db->Rebuild();
        for (int32_t i = 0; i < 1000; ++i) {
            // The row stays in range even if each deletion closes up the rows: the last is 999 *
            // 31 = 30969, and 32000 - 999 = 31001 rows are then left.
            db->engine.GoToRow(i * 31, SeekIndex::kYes, KeepCurrent::kYes);
            db->engine.DeleteRecord(true);
        }
        db->engine.SyncHeaderCounts(false, &db->header);
        WriteDBHeaderArea(db->engine.RecordFile(), db->header, false);
        state.ResumeTiming();
        // The packing happens in Close, so the copy, the deletions and the header write are done
        // while timing is paused. The destruction of db at the end of the iteration is timed too.
        if (db->engine.Close(DiscardIndex::kYes, ShowProgress::kNo) != 0)
            state.SkipWithError("pack failed");
        total = db->engine.TotalRecordCount();
    }
    state.counters["records"] = total;
    state.counters["peak_MB"] = PeakMegabytes();
}

}  // namespace

BENCHMARK(BM_OpenSortedByLastFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAllSubstring)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryTwoConditions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulkMailPresortLevel2)->Unit(benchmark::kMillisecond);
// The count is fixed because the library otherwise chooses it from the timed part alone, and the
// untimed copying and deleting would be repeated as often.
BENCHMARK(BM_PackAfterDeleting1000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The library's own main is enough here, as nothing in these benchmarks needs a QApplication.
BENCHMARK_MAIN();
