// The label-type list file ("BVLabels.dat") and the tab-separated label-type
// import. The first byte picks the reader.
#include "editor/label_type_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string path = zendrel::fuzz::WriteInput("types.dat", data + 1, size - 1);
    {
        CLabelTypeList list;
        // An odd first byte imports the text into the empty list; an even one loads the list file,
        // and only if it could be opened.
        if (data[0] & 1) {
            list.ImportText(zendrel::fuzz::PathOf(path));
        } else if (list.OpenFile(zendrel::fuzz::PathOf(path)) == 0) {
            list.LoadFile();
        }
        char name[256];
        // This runs after a failed read too, over whatever entries the list then holds.
        for (int32_t i = 0; i < list.GetCount(); ++i)
            FormatLabelTypeName(*list.ItemAt(i), name, sizeof name);
    }
    zendrel::fuzz::Forget();
    return 0;
}
