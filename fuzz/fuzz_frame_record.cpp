// A frame record of each kind as documents, the swap file and the
// clipboard hold it: read from the store, read as pasted, recomputed and
// drawn. The first byte picks the kind and the way it is read.
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "editor/labels_doc.h"
#include "editor/units.h"
#include "fuzz/fuzz_support.h"
#include "platform/file_functions.h"

#include <QImage>
#include <cstring>
#include <memory>

namespace {

// The order matters to stored inputs: the first byte indexes this table, so inserting or moving a
// kind changes what an existing input tests.
const int16_t kKinds[] = {
    kFramePlain, kFrameRect,         kFrameRoundRect,     kFrameEllipse, kFrameLine,    kFrameText,
    kFrameArc,   kFramePicture,      kFrameGroup,         kFrameBarcode, kFrameCounter, kFrameAddress,
    kFrameField, kFrameFieldPicture, kFrameRecordPicture, kFrameNotes,   kFrameCurve};

// One document serves every input. It is created once in LLVMFuzzerInitialize, and each frame is
// attached to it.
CLabelsDoc* gDoc = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    CLabelType type;
    type.Clear();
    std::strcpy(type.itemNumber, "5160");
    type.width = 4;
    type.height = 1.5;
    type.across = 3;
    type.down = 10;
    type.unit = UnitInches;
    gDoc = new CLabelsDoc;
    // The document must outlive the single runs, so it is kept from deleting itself.
    gDoc->autoDelete = false;
    gDoc->CreateNew(type);
    gDoc->GoToPage(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t pick = data[0];
    const std::string path = zendrel::fuzz::WriteInput("frame.rec", data + 1, size - 1);
    FileHandle file = kInvalidFileHandle;
    if (FileOpenExisting(zendrel::fuzz::PathOf(path), FileAccessRead, &file) != 0)
        return 0;
    // The low seven bits, modulo the table's length of 17, choose the kind, and the top bit
    // chooses the way of reading. A first byte of 85 hex gives index 5, a kFrameText record read
    // as pasted.
    std::unique_ptr<CFrame> frame = CFrameTable::NewFrameOfType(kKinds[(pick & 0x7F) % std::size(kKinds)]);
    if (frame) {
        // The document is attached before the record is read, so it is at hand for the read as
        // well as for Recalc and Draw.
        frame->SetDocument(gDoc);
        const bool pasted = pick & 0x80;
        const int32_t result =
            pasted ? frame->ReadShifted(file, Point{300, 120}) : frame->ReadFromStore(file, 0);
        // A frame whose read failed is neither recomputed nor drawn, as its fields may be only
        // partly filled.
        if (result == 0) {
            frame->Recalc(true);
            QImage image(200, 160, QImage::Format_RGB32);
            image.fill(Qt::white);
            host::DrawContext dc(image);
            frame->Draw(dc, false);
        }
    }
    FileClose(file);
    zendrel::fuzz::Forget();
    return 0;
}
