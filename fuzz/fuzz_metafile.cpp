// Windows and enhanced metafiles (placeable, plain and enhanced) read the
// way picture files are, then played onto a bitmap.
#include "fuzz/fuzz_support.h"
#include "host/draw_context.h"
#include "host/emf_player.h"
#include "platform/metafiles.h"

#include <QImage>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // Bit 0 changes only the file's extension. The bytes are written as they come, so either kind
    // of content can turn up under either name.
    const char* name = data[0] & 1 ? "picture.emf" : "picture.wmf";
    const std::string path = zendrel::fuzz::WriteInput(name, data + 1, size - 1);
    EnhMetafileHandle metafile;
    // Success alone is not enough: the handle is dereferenced below, so it must also hold a
    // metafile.
    if (OpenMetafileFile(&metafile, path.c_str()) == 0 && metafile.get()) {
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(Qt::white);
        host::DrawContext dc(image);
        // The target rectangle covers the image exactly, 120 by 90 pixels.
        host::PlayEnhMetafile(dc, *metafile.get(), Rect{0, 0, 120, 90});
        int32_t width = 0;
        int32_t height = 0;
        GetEmfNaturalSize(*metafile.get(), &width, &height, 300);
    }
    zendrel::fuzz::Forget();
    return 0;
}
