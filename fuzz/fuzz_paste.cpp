// Foreign text and pictures pasted into a label document shown in its view,
// as another program leaves them on the clipboard. The first byte picks the
// data: 0 text pasted with the pointer (a new text box), 1 the same text
// pasted again into that box with the text tool, 2 a picture file's bytes
// (decoded as the platform does, then pasted), 3 an enhanced metafile;
// bit 2 pastes a picture over a selected picture frame. The document is
// drawn, saved and opened again.
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "editor/clipboard_wnd.h"
#include "editor/draw_tool.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/select_tool.h"
#include "editor/text_tool.h"
#include "editor/units.h"
#include "fuzz/fuzz_support.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <cstdlib>
#include <cstring>

namespace {

CLabelType Sheet() {
    CLabelType type;
    type.Clear();
    std::strcpy(type.itemNumber, "5160");
    std::strcpy(type.name, "Address");
    type.width = 4;
    type.height = 1.5;
    type.across = 2;
    type.down = 7;
    type.unit = UnitInches;
    return type;
}

// A picture as the platform hands it on: decoded, unless it is too big
// for a clipboard to carry.
QImage Decoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 2048 || size.height() > 2048)
        return {};
    return reader.read();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    QImageReader::setAllocationLimit(64);
    if (CreateClipboardWindow(zendrel::fuzz::PathOf(zendrel::fuzz::Folder() + "zendrel")) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int kind = data[0] & 3;
    const bool overPicture = (data[0] & 4) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    auto* mime = new QMimeData();
    if (kind <= 1) {
        mime->setText(QString::fromUtf8(bytes));
    } else if (kind == 2) {
        const QImage image = Decoded(bytes);
        if (image.isNull()) {
            delete mime;
            return 0;
        }
        mime->setImageData(image);
    } else {
        mime->setData(CClipboardWnd::kEmfFormat, bytes);
    }
    QGuiApplication::clipboard()->setMimeData(mime);
    const std::string path = zendrel::fuzz::Folder() + "pasted.lbl";
    {
        CLabelsDoc doc;
        doc.autoDelete = false;
        if (!doc.CreateNew(Sheet()))
            std::abort();
        doc.GoToPage(1);
        CLabelsView view;
        view.AttachDocument(&doc);
        view.resize(600, 300);
        view.OnInitialUpdate();
        view.show();
        doc.SelectTool(0, 0);
        auto* pointer = dynamic_cast<CSelectTool*>(doc.Tool(0));
        if (overPicture && pointer) {
            const int32_t x = doc.viewBlock.pageLeft;
            const int32_t y = doc.viewBlock.pageTop;
            if (CFrame* picture = doc.CreateFrame(kFramePicture)) {
                picture->SetBounds(Rect{x + 10, y + 10, x + 90, y + 60});
                pointer->DeselectAll(false);
                pointer->SelectFrameOrGroup(picture, false);
            }
        }
        doc.DoEdit(kEditPaste);
        if (kind == 1) {
            // The text tool takes over the text box the paste left selected.
            doc.SelectTool(kTextToolId, 0);
            doc.DoEdit(kEditPaste);
            doc.SelectTool(0, 0);
        }
        doc.RefreshLabelView();
        view.UpdateNow();
        if (!doc.OnSaveDocument(QFile::decodeName(path.c_str())))
            std::abort();
    }
    {
        CLabelsDoc doc;
        doc.autoDelete = false;
        if (!doc.OnOpenDocument(QFile::decodeName(path.c_str()))) {
            std::fprintf(stderr, "a document saved after a paste does not open\n");
            std::abort();
        }
    }
    QGuiApplication::clipboard()->clear();
    QApplication::processEvents();
    zendrel::fuzz::Forget();
    return 0;
}
