#include "docmodel/print_notices.h"

#include <set>

namespace {

std::set<int32_t>& GivenNotices() {
    static std::set<int32_t> given;
    return given;
}

}  // namespace

void BeginPrintJobNotices() { GivenNotices().clear(); }

bool TakePrintJobNotice(int32_t kind) { return GivenNotices().insert(kind).second; }
