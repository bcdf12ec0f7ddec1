#pragma once
// The label the benchmarks lay their documents out on: one label of 8 x 6
// inches to a sheet.
#include "editor/label_type.h"

#include <cstring>

inline CLabelType BenchLabel() {
    CLabelType type;
    type.Clear();
    std::strcpy(type.itemNumber, "bench");
    type.width = 8;
    type.height = 6;
    type.across = 1;
    type.down = 1;
    type.unit = UnitInches;
    return type;
}
