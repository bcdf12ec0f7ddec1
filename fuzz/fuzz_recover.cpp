// A damaged record file run through the database recovery.
#include "dbengine/db_engine.h"
#include "dbengine/db_recover.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // There is no choice byte here: the whole input becomes the damaged file, and an input of no
    // bytes still makes an empty one.
    const std::string path = zendrel::fuzz::WriteInput("damaged.dbl", data, size);
    RecoverDatabaseFile(zendrel::fuzz::PathOf(path), kDefaultDataStart, 100);
    zendrel::fuzz::Forget();
    return 0;
}
