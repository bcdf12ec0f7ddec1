// The print settings record of a label document: the input's first 48 bytes
// take the place of the record in a document larger than the paper, which
// is opened and printed onto a recording printer. A further byte, when
// given, sets the printer's unprintable margin in points.
#include "docmodel/frame.h"
#include "editor/labels_doc.h"
#include "editor/lbl_file.h"
#include "editor/print_manager.h"
#include "editor/print_settings.h"
#include "editor/units.h"
#include "fuzz/fuzz_support.h"
#include "host/print_device.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

std::string gDocument;
int32_t gSettingsAt = -1;

// A 16 x 12 in label, wider and higher than Letter paper, with a frame
// near its far corner so every tile has something to draw.
void MakeDocument() {
    CLabelType type;
    type.Clear();
    std::strcpy(type.itemNumber, "T16");
    std::strcpy(type.name, "Poster");
    type.width = 16;
    type.height = 12;
    type.across = 1;
    type.down = 1;
    type.unit = UnitInches;
    CLabelsDoc doc;
    doc.autoDelete = false;
    if (!doc.CreateNew(type))
        std::abort();
    doc.GoToPage(1);
    const int32_t x = doc.viewBlock.pageLeft;
    const int32_t y = doc.viewBlock.pageTop;
    for (const Rect& box : {Rect{x + 10, y + 10, x + 60, y + 40}, Rect{x + 1100, y + 820, x + 1140, y + 860}})
        if (CFrame* frame = doc.CreateFrame(kFrameRect))
            frame->SetBounds(box);
    const std::string path = zendrel::fuzz::Folder() + "poster.lbl";
    if (!doc.OnSaveDocument(QFile::decodeName(path.c_str())))
        std::abort();
    gDocument = zendrel::fuzz::ReadAll(path);
    if (gDocument.size() < size_t(kLblHeaderSize))
        std::abort();
    gSettingsAt = DecodeLblHeader(reinterpret_cast<const uint8_t*>(gDocument.data()))[kLblPrintSettings];
    if (gSettingsAt <= 0 || size_t(gSettingsAt) + kPrintSettingsBytes > gDocument.size())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    MakeDocument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < size_t(kPrintSettingsBytes))
        return 0;
    std::string bytes = gDocument;
    std::memcpy(bytes.data() + gSettingsAt, data, size_t(kPrintSettingsBytes));
    const int32_t margin = size > size_t(kPrintSettingsBytes) ? data[kPrintSettingsBytes] % 64 : 18;
    const std::string path =
        zendrel::fuzz::WriteInput("input.lbl", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    {
        CLabelsDoc doc;
        doc.autoDelete = false;
        if (doc.OnOpenDocument(QFile::decodeName(path.c_str()))) {
            const int32_t o = margin * 300 / 72;
            auto device = std::make_unique<host::RecordingPrintDevice>(
                host::PrinterCaps(300, 2550, 3300, o, o, 2550 - 2 * o, 3300 - 2 * o));
            doc.PrintManager()->PrintWithoutDialog(std::move(device));
        }
    }
    zendrel::fuzz::Forget();
    return 0;
}
