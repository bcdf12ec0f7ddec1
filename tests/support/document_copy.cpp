#include "support/document_copy.h"

#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "editor/labels_doc.h"
#include "editor/lbl_file.h"
#include "platform/file_functions.h"
#include "platform/path_record.h"

#include <vector>

namespace zendrel::test {

namespace {

// What putting the spread back changes on a loaded frame.
struct Loaded {
    CFrame* frame;
    Point corner;
    Point originOffset;
    int32_t pageId;
    uint8_t placement;
    int16_t zOrder;
    int16_t spreadZOrder;
    uint8_t selected;
};

}  // namespace

int32_t WriteDocumentCopy(CLabelsDoc& doc, const QString& path) {
    CCurrPage* page = doc.CurrPage();
    std::vector<Loaded> loaded;
    for (int32_t i = 0; i < page->FrameCount(); ++i)
        loaded.push_back(Loaded{page->FrameAt(i), {}, {}, 0, 0, 0, 0, 0});
    for (int32_t i = 0; i < page->GroupCount(); ++i)
        loaded.push_back(Loaded{page->GroupAt(i), {}, {}, 0, 0, 0, 0, 0});
    for (Loaded& l : loaded) {
        const FrameIdentity& id = l.frame->ident;
        const Point corner{l.frame->attr.geometry.x, l.frame->attr.geometry.y};
        l = Loaded{l.frame,      corner,    id.originOffset, id.pageId,
                   id.placement, id.zOrder, id.spreadZOrder, id.selected};
    }
    const bool shown = page->PageIdAt(0) != -1 || page->PageIdAt(1) != -1;
    if (shown) {
        page->AssignPages();
        page->RenumberZOrder();
        page->CurrPage2Page();
    }
    // Save takes the selection down before it writes.
    for (Loaded& l : loaded)
        l.frame->ident.selected = 0;

    int32_t result = 0;
    const PathRecord target = PathOfText(path, &result);
    FileHandle file = kInvalidFileHandle;
    if (result == 0)
        result = FileCreateAlways(target, FileAccessReadWrite, &file);
    if (result == 0) {
        result = doc.WriteLabelDocument(file, int32_t(kLblMagic1));
        FileClose(file);
    }

    for (const Loaded& l : loaded) {
        // Back by what was taken off, with the text lines and the contour
        // of a text box.
        const Point back{l.corner.x - l.frame->attr.geometry.x, l.corner.y - l.frame->attr.geometry.y};
        if (back.x != 0 || back.y != 0)
            l.frame->SetOrigin(back, true, false);
        l.frame->ident.originOffset = l.originOffset;
        doc.FrameTable()->SetPagePlacement(l.frame, l.pageId, l.placement);
        l.frame->ident.zOrder = l.zOrder;
        l.frame->ident.spreadZOrder = l.spreadZOrder;
        l.frame->ident.selected = l.selected;
    }
    return result;
}

}  // namespace zendrel::test
