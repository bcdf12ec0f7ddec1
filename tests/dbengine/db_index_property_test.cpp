// The view index against a plain ordered model: random inserts, deletes and
// re-keys, in both orders, with many equal keys and keys of every length.
#include "dbengine/db_index.h"

#include "file_fixture.h"
#include "host/ui_sink.h"
#include "scripted_db_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The sequence number tells equal keys apart and gives them their order of insertion.
struct ModelKey {
    std::string key;
    int32_t sequence;
};

// Keys compare as unsigned bytes, shorter prefix first, then by sequence;
// descending reverses both.
struct ModelOrder {
    bool descending;
    // The sequences are compared, not subtracted, because the probe for Find uses INT32_MIN and
    // INT32_MAX, where a difference would overflow.
    bool operator()(const ModelKey& a, const ModelKey& b) const {
        int c = std::strcmp(a.key.c_str(), b.key.c_str());
        if (c == 0)
            c = a.sequence < b.sequence ? -1 : a.sequence > b.sequence ? 1 : 0;
        return descending ? c > 0 : c < 0;
    }
};

using Model = std::multimap<ModelKey, int32_t, ModelOrder>;

// A flat list of the entries in the model, so that a random one can be picked by position.
struct Live {
    std::string key;
    int32_t sequence;
    int32_t record;
};

// For a key of kIndexKeyMax characters strncpy writes no terminator, so the byte behind it must
// already be zero in a new entry.
DBIndexEntry Entry(const std::string& key, int32_t record, int32_t sequence = 0) {
    DBIndexEntry e;
    e.record = record;
    e.sequence = sequence;
    std::strncpy(e.key, key.c_str(), kIndexKeyMax);
    return e;
}

// With only 300 keys for tens of thousands of insertions, equal keys are common. Every tenth key
// has the full length.
std::vector<std::string> KeyPool(std::mt19937& rng) {
    std::vector<std::string> pool;
    const char alphabet[] = {'a', 'b', 'c', ' ', 'z', '\x7f', '\x80', '\xe9', '\xff'};
    // The array has no terminator and the distribution includes its upper bound, hence the size
    // less one.
    std::uniform_int_distribution<int> letter(0, int(sizeof alphabet) - 1);
    std::uniform_int_distribution<int> length(1, kIndexKeyMax);
    for (int i = 0; i < 300; ++i) {
        std::string key;
        // Long shared prefixes make neighbours differ late.
        if (i % 3 == 0 && !pool.empty())
            key = pool[size_t(i - 3 < 0 ? 0 : i - 3)].substr(0, size_t(length(rng) / 2));
        const size_t target = size_t(i % 10 == 0 ? kIndexKeyMax : length(rng));
        while (key.size() < target)
            key += alphabet[letter(rng)];
        // A borrowed prefix can be longer than the target; then the loop adds nothing and this
        // cuts the key.
        key.resize(target);
        pool.push_back(key);
    }
    return pool;
}

class IndexPropertyTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        file = dbtest::NewFolder() + "view.ibl";
        ASSERT_EQ(index.Create(dbtest::PathOf(file), true), 1);
        // The direction is set before the first insertion, as the entries are placed by it.
        index.SetDescending(GetParam());
    }
    // Compares the full order in both directions. A failed ASSERT leaves only this function, which
    // must return void for that reason.
    void ExpectWalksMatch() {
        std::vector<std::pair<std::string, int32_t>> expected;
        for (const auto& [k, record] : model)
            expected.emplace_back(k.key, record);
        std::vector<std::pair<std::string, int32_t>> forward;
        DBIndexEntry e;
        index.Rewind();
        while (index.Next(&e) == 1)
            forward.emplace_back(e.key, e.record);
        ASSERT_EQ(forward, expected);
        std::vector<std::pair<std::string, int32_t>> backward;
        index.GoToEnd();
        while (index.Prev(&e) == 1)
            backward.emplace_back(e.key, e.record);
        const std::vector<std::pair<std::string, int32_t>> reversed(expected.rbegin(), expected.rend());
        ASSERT_EQ(backward, reversed);
    }
    // The index stands on the model's entry at it, or past the end.
    void ExpectStandsAt(Model::const_iterator it) {
        DBIndexEntry e;
        if (it == model.end()) {
            ASSERT_EQ(index.Current(&e), -2);
            return;
        }
        ASSERT_EQ(index.Current(&e), 1);
        ASSERT_EQ(std::string(e.key), it->first.key);
        ASSERT_EQ(e.sequence, it->first.sequence);
        ASSERT_EQ(e.record, it->second);
    }
    // Key and sequence narrow the search, and the record number picks the entry to erase.
    void Erase(const Live& live) {
        auto [from, to] = model.equal_range({live.key, live.sequence});
        for (auto it = from; it != to; ++it) {
            if (it->second == live.record) {
                model.erase(it);
                return;
            }
        }
        FAIL() << "not in the model";
    }

    // Members are destroyed in reverse order, so the index goes before the two objects that record
    // its boxes.
    ScriptedDBHost db;
    host::RecordingUiSink ui;
    CDBIndex index;
    std::string file;
    Model model{ModelOrder{GetParam()}};
};

TEST_P(IndexPropertyTest, RandomOperationsAgreeWithTheModel) {
    // Fixed seeds, one for each direction, make a failing operation number repeatable.
    std::mt19937 rng(GetParam() ? 20240315u : 19700101u);
    const std::vector<std::string> pool = KeyPool(rng);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<Live> live;
    int32_t nextRecord = 8000;
    int inserts = 0;
    int deletes = 0;
    int rekeys = 0;
    size_t largest = 0;
    int emptied = 0;
    const int operations = 100000;
    for (int op = 0; op < operations; ++op) {
        // Phases of growth and shrinking, the shrinking ones down to nothing.
        const bool growing = (op / 6000) % 2 == 0;
        // What is not an insertion is split 60 to 40 between deletions and re-keys. A growing
        // phase of 6000 operations inserts 62% and deletes 22.8%, for about 2350 more entries; a
        // shrinking one inserts 10% and deletes 54%, which would take away about 2640 and so
        // reaches nothing.
        const double insertShare = growing ? 0.62 : 0.1;
        const double r = chance(rng);
        if (live.empty() || r < insertShare) {
            DBIndexEntry e = Entry(pool[pick(rng)], nextRecord++);
            ASSERT_EQ(index.Insert(&e), 1) << "operation " << op;
            // Insert has put the assigned sequence number into e, and the model takes it from
            // there.
            auto it = model.insert({{e.key, e.sequence}, e.record});
            live.push_back({e.key, e.sequence, e.record});
            ExpectStandsAt(it);
            ++inserts;
        } else {
            const size_t at = std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng);
            const Live chosen = live[at];
            // The entry passed has sequence 0: key and record number are enough to find the right
            // one among equal keys.
            ASSERT_EQ(index.Delete(Entry(chosen.key, chosen.record)), 1) << "operation " << op;
            Erase(chosen);
            if (r < insertShare + (1 - insertShare) * 0.6) {
                // After a deletion the index has to stand on the entry that followed, or past the
                // end if there was none.
                ExpectStandsAt(model.lower_bound({chosen.key, chosen.sequence}));
                // The last element fills the gap, which saves moving the rest; the order of this
                // list does not matter.
                live[at] = live.back();
                live.pop_back();
                ++deletes;
                if (live.empty())
                    ++emptied;
            } else {
                // A re-key keeps the entry's sequence number.
                const Live moved{pool[pick(rng)], chosen.sequence, chosen.record};
                ASSERT_EQ(index.InsertKeepSequence(Entry(moved.key, moved.record, moved.sequence)), 1);
                auto it = model.insert({{moved.key, moved.sequence}, moved.record});
                live[at] = moved;
                ExpectStandsAt(it);
                ++rekeys;
            }
        }
        largest = std::max(largest, live.size());
        if (op % 97 == 0) {
            // Records are numbered from 8000, so record 1 does not exist and nothing may be
            // deleted, even where the key does.
            ASSERT_EQ(index.Delete(Entry(pool[pick(rng)], 1)), 0);
        }
        if (op % 89 == 0) {
            // Find: the first entry whose key is not before the given one.
            const std::string key = pool[pick(rng)].substr(0, size_t(1 + op % 5));
            auto expected = model.begin();
            // The probe takes the lowest sequence when ascending and the highest when descending,
            // which puts it ahead of all entries with an equal key in either order.
            const ModelOrder order{GetParam()};
            while (expected != model.end() &&
                   order(expected->first, {key, GetParam() ? INT32_MAX : INT32_MIN}))
                ++expected;
            DBIndexEntry e = Entry(key, 0);
            const int32_t result = index.Find(&e);
            if (expected == model.end()) {
                ASSERT_EQ(result, -2);
            } else {
                // The result is 1 for the key itself and 0 when Find stopped at the next one; both
                // fill in the entry.
                ASSERT_EQ(result, expected->first.key == key ? 1 : 0);
                ASSERT_EQ(e.record, expected->second);
            }
        }
        if (op % 1500 == 0)
            ExpectWalksMatch();
        if (op % 25000 == 24999) {
            // A clean close and a reopening check every node of the file.
            ASSERT_EQ(index.Close(), 1);
            ASSERT_EQ(index.Open(dbtest::PathOf(file), true), 1);
            // The direction is given anew after each opening, before the walks.
            index.SetDescending(GetParam());
            ExpectWalksMatch();
        }
    }
    ExpectWalksMatch();
    EXPECT_TRUE(db.indexBoxes.empty());
    // These limits make sure that the random mix really did insert, delete, re-key and run empty
    // often enough.
    EXPECT_GT(inserts, 30000);
    EXPECT_GT(deletes, 15000);
    EXPECT_GT(rekeys, 10000);
    EXPECT_GT(largest, 2000u);
    EXPECT_GT(emptied, 0);
    EXPECT_GE(index.Levels(), 1);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, IndexPropertyTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Descending" : "Ascending"; });

}  // namespace
