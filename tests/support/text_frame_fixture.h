#pragma once
// A frame that shows a story, for tests and benchmarks of the text engine:
// a rectangle frame with a line table that lays itself out and draws its
// text through the document's text engine, as a text box does.
#include "docmodel/curr_page.h"
#include "docmodel/frame_table.h"
#include "docmodel/shape_frames.h"
#include "docmodel/story_table.h"
#include "editor/labels_doc.h"
#include "text/frame_text_parts.h"
#include "text/text_line.h"
#include "text/text_manager.h"

namespace zendrel::test {

class CTestTextFrame : public CRectFrame, public CTextLineTable {
public:
    CTestTextFrame() {
        attr.geometry.penWidth = 0;
        ident.runaroundMode = 0;
        ident.textInset = 0;
    }

    int16_t GetType() const override { return kFrameText; }

    void MarkContentChanged(bool flag) override {
        CRectFrame::MarkContentChanged(flag);
        if (!document_)
            return;
        document_->FrameTable()->MarkForRelayout(ident.frameId);
        BuildWrapOutline(*this);
    }

    void RenderContent(host::DrawContext&) override {
        if (!document_ || document_->StoryTable()->LoadEntry(ident.storyId, kEntryHeld) != 0)
            return;
        CTextManager* engine = document_->StoryTable()->TextManager();
        Rect area;
        GetFrameTextRect(*this, &area);
        engine->LoadWrapOutlineOf(*this);
        engine->SetFrameRect(area);
        engine->RepaintFrame(this, false);
    }
};

// Sets a frame's box in document points and brings its screen copies up to date.
inline void SetFrameBox(CFrame& frame, const Rect& box) {
    frame.attr.geometry.x = box.left;
    frame.attr.geometry.y = box.top;
    frame.attr.geometry.width = int16_t(box.width());
    frame.attr.geometry.height = int16_t(box.height());
    frame.Recalc(false);
}

// A text frame of the document's frame table on the shown spread, pinned,
// with the story given (a new one for 0).
inline CTestTextFrame* AddTextFrame(CLabelsDoc& doc, const Rect& box, uint16_t storyId) {
    auto* frame = new CTestTextFrame();
    frame->SetDocument(&doc);
    SetFrameBox(*frame, box);
    CFrameTable* table = doc.FrameTable();
    if (!table->AddEntryFor(frame)) {
        delete frame;
        return nullptr;
    }
    table->SetPinned(frame, true);
    doc.CurrPage()->AddFrame(frame);
    if (storyId == 0)
        table->NewStoryForFrame(frame, true);
    else
        table->SetStoryId(frame->ident.frameId, storyId);
    return frame;
}

}  // namespace zendrel::test
