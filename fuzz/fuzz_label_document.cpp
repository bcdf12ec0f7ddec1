// A label document (".lbl") opened, every page shown and drawn, then saved
// under another name.
#include "docmodel/curr_page.h"
#include "editor/labels_doc.h"
#include "fuzz/fuzz_support.h"

#include <QFile>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    zendrel::fuzz::Start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = zendrel::fuzz::WriteInput("input.lbl", data, size);
    {
        CLabelsDoc doc;
        // The document is a local that the block destroys, so it must not delete itself as well.
        doc.autoDelete = false;
        if (doc.OnOpenDocument(QFile::decodeName(path.c_str()))) {
            QImage image(160, 120, QImage::Format_RGB32);
            // Pages count from 1, and at most four are drawn to keep a run short.
            const int16_t pages = std::min<int16_t>(doc.GetPageCount(), 4);
            for (int16_t page = 1; page <= pages; ++page) {
                doc.GoToPage(page);
                image.fill(Qt::white);
                // A new context is made for each page and ends with the loop body, so none is open
                // on the image when fill clears it for the next page.
                host::DrawContext dc(image);
                doc.CurrPage()->DrawFrames(dc, false);
            }
            const std::string saved = zendrel::fuzz::Folder() + "saved.lbl";
            doc.OnSaveDocument(QFile::decodeName(saved.c_str()));
        }
    }
    zendrel::fuzz::Forget();
    return 0;
}
