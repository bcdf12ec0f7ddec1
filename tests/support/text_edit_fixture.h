#pragma once
// A story being edited with the text tool: the document's text tool made
// current, one text frame on the page showing the story, laid out with
// the fixed-width measurer, and helpers that press keys and read the text.
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/text_tool.h"
#include "host/input.h"
#include "support/text_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace zendrel::test {

class TextEditTest : public TextEngineTest {
protected:
    void SetUp() override {
        TextEngineTest::SetUp();
        UseFixedWidth();
        doc->InstallTool(kTextToolId, std::make_unique<CTextTool>(doc.get()));
        tool = static_cast<CTextTool*>(doc->Tool(kTextToolId));
        doc->SelectTool(kTextToolId, 0);
        frame = AddTextFrame(*doc, kFrameBox, story);
        ASSERT_NE(frame, nullptr);
    }

    // The story becomes the texts, laid out in the frame, edited with the
    // caret at the position.
    void Edit(const std::vector<std::string>& texts, int32_t paragraph = 0, uint16_t offset = 0) {
        tool->FreeUndo();
        doc->StoryTable()->SetStorySelected(false);
        doc->FrameTable()->SetHighlightShown(frame, false);
        SetStory(texts);
        Relayout();
        engine->SetLastEditPosition(TextPosition{uint16_t(paragraph), offset});
        tool->BeginEditing(frame, true);
        PlaceCaret(paragraph, offset);
    }

    void Relayout() {
        doc->FrameTable()->ReflowFrame(frame->ident.frameId);
        if (tool->Frame())
            tool->AttachEngineToFrame();
    }

    void PlaceCaret(int32_t paragraph, uint16_t offset) {
        engine->SetLastEditPosition(TextPosition{uint16_t(paragraph), offset});
        tool->AttachEngineToFrame();
    }

    // The frame's selection, shown.
    void Select(int32_t startParagraph, uint16_t startOffset, int32_t endParagraph, uint16_t endOffset) {
        CFrameTable* table = doc->FrameTable();
        table->SetSelection(frame->ident.frameId, 0, startOffset, uint16_t(startParagraph));
        table->SetSelection(frame->ident.frameId, 1, endOffset, uint16_t(endParagraph));
        table->SetHighlightShown(frame, true);
        tool->Caret().Stop(true);
        engine->HighlightSelection(frame);
        PlaceCaret(endParagraph, endOffset);
    }

    void Type(const std::string& text) {
        for (char c : text) {
            ToolKeyEvent e;
            e.key = uint8_t(c);
            tool->OnKey(e);
        }
    }

    void Press(int32_t virtualKey, bool shift = false) {
        ToolKeyEvent e;
        e.key = virtualKey;
        e.navigationKey = virtualKey == host::vk::Back ? 0 : virtualKey;
        e.shift = shift ? 1 : 0;
        tool->OnKey(e);
    }

    // Every edit leaves the last edit position on the caret; reading the
    // text moves the engine's current paragraph, not that.
    TextPosition Caret() const { return engine->LastEditPosition(); }

    TextSelection StoredSelection() const {
        int32_t so = 0, eo = 0;
        uint16_t sp = 0, ep = 0;
        doc->FrameTable()->GetSelection(frame->ident.frameId, 0, &so, &sp);
        doc->FrameTable()->GetSelection(frame->ident.frameId, 1, &eo, &ep);
        return TextSelection{sp, uint16_t(so), ep, uint16_t(eo)};
    }

    bool HighlightShown() const { return doc->FrameTable()->IsHighlightShown(frame); }

    // The runs of a paragraph.
    std::vector<TextRun> RunsOf(int32_t paragraph) {
        if (engine->LoadParagraph(paragraph))
            return {};
        return engine->Runs();
    }

    static constexpr Rect kFrameBox{300, 120, 400, 210};
    CTextTool* tool = nullptr;
    CTestTextFrame* frame = nullptr;
};

}  // namespace zendrel::test
