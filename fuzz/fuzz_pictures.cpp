// Pictures: a packed DIB as the clipboard and documents hold it, a DIB as
// stored in documents, and picture files read into picture data (the
// extension chosen by the first byte).
#include "fuzz/fuzz_support.h"
#include "host/packed_dib.h"
#include "platform/dib_handle.h"
#include "platform/dib_storage.h"
#include "platform/file_functions.h"
#include "platform/picture_files.h"

namespace {

const char* const kNames[] = {"picture.bmp", "picture.dib", "picture.wmf", "picture.emf", "picture.eps"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    ++data;
    --size;
    switch (pick % 3) {
    case 0: host::PackedDibToImage(data, size); break;
    case 1: {
        const std::string path = zendrel::fuzz::WriteInput("stored.dib", data, size);
        FileHandle file = kInvalidFileHandle;
        if (FileOpenExisting(zendrel::fuzz::PathOf(path), FileAccessRead, &file) != 0)
            break;
        DibHandle dib = NewDibHandle();
        if (dib)
            ReadDibFromFile(file, dib);
        FreeDibHandle(&dib);
        FileClose(file);
        break;
    }
    default: {
        const std::string path =
            zendrel::fuzz::WriteInput(kNames[(pick / 3) % std::size(kNames)], data, size);
        PictureKind creator = 0;
        PictureKind kind = 0;
        IdentifyPictureFile(zendrel::fuzz::PathOf(path), &creator, &kind);
        MemHandle picture = ReadPictureFile(zendrel::fuzz::PathOf(path), &kind);
        MemHandleFree(&picture);
        break;
    }
    }
    zendrel::fuzz::Forget();
    return 0;
}
