#pragma once
// A stand-in for the text tool while find, replace and the spell check are
// tested: it edits one frame, hands the engine to the frame of a chain that
// shows a position, and records every call the engine makes of it.
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/draw_tool.h"
#include "editor/labels_doc.h"
#include "text/find_replace_editing.h"
#include "text/frame_text_parts.h"
#include "text/text_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace zendrel::test {

class FakeTextTool : public CDrawTool, public TextEditingHooks {
public:
    explicit FakeTextTool(CLabelsDoc* document) : CDrawTool(document) {}

    // Installs a tool in the text tool's slot, editing the frame.
    static FakeTextTool* Install(CLabelsDoc& doc, CFrame* frame) {
        auto owned = std::make_unique<FakeTextTool>(&doc);
        FakeTextTool* tool = owned.get();
        doc.InstallTool(1, std::move(owned));
        doc.StoryTable()->TextManager()->SetEditingHooks(tool);
        tool->Edit(frame);
        return tool;
    }

    void Edit(CFrame* frame) {
        SetFrame(frame);
        CTextManager* engine = document_->StoryTable()->TextManager();
        Rect area;
        GetFrameTextRect(*frame, &area);
        engine->SetFrame(frame);
        engine->SetFrameRect(area);
        engine->LoadWrapOutlineOf(*frame);
    }

    void HideCaret() override { calls.push_back("hide caret"); }
    void ShowCaret() override { calls.push_back("show caret"); }
    bool SaveUndo(int16_t kind) override {
        calls.push_back("undo " + std::to_string(kind));
        return true;
    }
    void RemoveHighlight() override { calls.push_back("remove highlight"); }
    void HighlightSelection() override { calls.push_back("highlight"); }
    void ReportSelectionAttributes() override { calls.push_back("report"); }
    void SelectionChanged(bool after) override { calls.push_back(after ? "changed" : "changing"); }
    bool FollowChainToPosition(const TextPosition& position) override {
        calls.push_back("follow");
        CFrameTable* table = document_->FrameTable();
        const uint16_t id = table->FindFramePosition(frame_->ident.frameId, position);
        CFrame* next = id != 0 && id != frame_->ident.frameId ? table->GetLoadedFrame(id) : nullptr;
        if (!next)
            return false;
        Edit(next);
        return true;
    }

    std::vector<std::string> calls;
};

}  // namespace zendrel::test
