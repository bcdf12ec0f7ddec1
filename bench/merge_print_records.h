#pragma once
// The generated addresses that the merge-print benchmark and its bare
// floor program both print, so the two draw the same text.
#include <cstdint>
#include <cstdio>
#include <string>

namespace merge_bench {

enum class LastNames { Unique, Shared };

struct Address {
    std::string first;
    std::string last;
    std::string street;
    std::string city;
    std::string state;
    std::string zip;
};

// Unique: every last name differs. Shared: ten last names, each on a tenth
// of the records, as real lists repeat family names.
inline Address AddressAt(int32_t i, LastNames names) {
    static const char* const first[] = {"Ann",   "Bob",   "Carla", "Dmitri", "Eve",
                                        "Farid", "Grace", "Hiro",  "Ines",   "Jon"};
    static const char* const last[] = {"Lee",    "Okafor", "Smith",    "Novak", "Garcia",
                                       "Nguyen", "Brown",  "Kowalski", "Ito",   "Moreau"};
    static const char* const city[] = {"Springfield", "Riverton",   "Lakeside",
                                       "Fairview",    "Greenville", "Madison"};
    static const char* const state[] = {"IL", "OH", "TX", "CA", "NY", "WA"};
    Address a;
    char text[64];
    a.first = first[i % 10];
    if (names == LastNames::Unique) {
        std::snprintf(text, sizeof text, "%s%d", last[i % 9], int(i));
        a.last = text;
    } else {
        a.last = last[i % 10];
    }
    std::snprintf(text, sizeof text, "%d Main Street", int(100 + i));
    a.street = text;
    a.city = city[i % 6];
    a.state = state[i % 6];
    std::snprintf(text, sizeof text, "%05d", int(10000 + i % 89999));
    a.zip = text;
    return a;
}

inline const char* NameOf(LastNames names) { return names == LastNames::Unique ? "unique" : "shared"; }

// The label sheet both print: 30 cells of 2.625 by 1 inch on US Letter.
constexpr int32_t kAcross = 3;
constexpr int32_t kDown = 10;
constexpr double kLeftMargin = 0.188;
constexpr double kTopMargin = 0.5;
constexpr double kHorizontalPitch = 2.75;
constexpr double kVerticalPitch = 1.0;

}  // namespace merge_bench
