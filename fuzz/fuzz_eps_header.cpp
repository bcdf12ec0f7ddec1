// An EPS file's header: its bounding box and its PostScript section behind
// an optional binary header.
#include "fuzz/fuzz_support.h"
#include "platform/eps_output.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PathRecord path = zendrel::fuzz::PathOf(zendrel::fuzz::WriteInput("picture.eps", data, size));
    Rect box;
    ReadEpsBoundingBox(path, &box);
    ReadEpsPostScript(path);
    const std::string line(reinterpret_cast<const char*>(data), size);
    ParseBoundingBoxLine(line.c_str(), &box);
    zendrel::fuzz::Forget();
    return 0;
}
