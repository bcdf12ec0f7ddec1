/*
 * Runs the commands that work on the text being edited: importing a file, finding and replacing,
 * and checking spelling. The menu state and the actions share one test, that the text tool is
 * current and has a frame. Import and spelling first attach the text engine to that frame, because
 * the text manager they then call works on what is attached. An import goes on to mark the frame
 * changed, lay it out again and flag the document as modified.
 */
#include "dialogs/find_replace_dlg.h"
#include "docmodel/curr_page.h"
#include "docmodel/frame.h"
#include "docmodel/frame_table.h"
#include "docmodel/story_table.h"
#include "editor/command_ids.h"
#include "editor/file_choosers.h"
#include "editor/labels_doc.h"
#include "editor/labels_view.h"
#include "editor/text_tool.h"
#include "platform/alerts.h"
#include "platform/mem_handle.h"
#include "text/spell_check.h"
#include "text/text_manager.h"

CDlgFindReplace* CLabelsDoc::FindReplaceDialog() const { return findReplaceDlg_.data(); }

bool CLabelsDoc::TextBeingEdited() const {
    const CDrawTool* tool = currentTool == kTextToolId ? Tool(currentTool) : nullptr;
    return tool && tool->Frame();
}

bool CLabelsDoc::OnUpdateTextCommand(int id, host::CommandState& state) {
    // The range test relies on the spelling ids being consecutive, with SpellWord first and
    // SpellStory last.
    if (id != cmd::FindReplace && id != cmd::ImportFrameText && (id < cmd::SpellWord || id > cmd::SpellStory))
        return false;
    state.Enable(TextBeingEdited());
    return true;
}

int32_t CLabelsDoc::ImportText() {
    auto* tool = TextBeingEdited() ? dynamic_cast<CTextTool*>(Tool(kTextToolId)) : nullptr;
    CFrame* frame = tool ? tool->Frame() : nullptr;
    if (!frame)
        return 1;
    // The file is read no further than the story can take.
    tool->AttachEngineToFrame();
    MemHandle text = nullptr;
    int32_t result = ImportTextFile(&text, storyTable_->TextManager()->ImportRoom());
    // An empty file counts as a failure too, and the story is then left untouched.
    if (result != 0 || MemHandleSize(text) < 1) {
        ShowErrorAlert("Error import text", 0);
    } else {
        tool->AttachEngineToFrame();
        result = storyTable_->ImportText(text, frame->ident.storyId);
        frame->BeginChange(ChangeStep::kStart, RegionState::kStale);
        frame->MarkContentChanged(true);
        frameTable_->ReflowFrame(frame->ident.frameId);
        currPage_->RedrawPage(PageRedraw::kMarks);
        tool->AttachEngineToFrame();
        storyTable_->TextManager()->ContinueInNextFrame(true);
        SetModifiedFlag();
    }
    // Both outcomes come through here, so the view is refreshed and the handle given back after a
    // failure as well.
    RefreshLabelView();
    currPage_->SetRedrawState(kRedrawNeeded);
    MemHandleFree(&text);
    return result;
}

bool CLabelsDoc::OnTextCommand(int id) {
    if (id == cmd::ImportFrameText) {
        ImportText();
        return true;
    }
    if (id == cmd::FindReplace) {
        // One dialog at a time: an open one is brought back with its entries, while a new one
        // starts from a cleared record.
        if (findReplaceDlg_) {
            findReplaceDlg_->Reactivate();
            return true;
        }
        if (CDrawTool* tool = Tool(kTextToolId))
            tool->FreeUndo();
        findReplaceRecord_ = FindReplaceRecord{};
        findReplaceDlg_ = new CDlgFindReplace(view_);
        findReplaceDlg_->Setup(findReplaceRecord_, this);
        findReplaceDlg_->show();
        return true;
    }
    int32_t kind = 0;
    switch (id) {
    case cmd::SpellWord: kind = kSpellWord; break;
    case cmd::SpellParagraph: kind = kSpellParagraph; break;
    case cmd::SpellStory: kind = kSpellStory; break;
    default: return false;
    }
    auto* tool = dynamic_cast<CTextTool*>(Tool(currentTool));
    // The command is still reported as handled, since the id is known and there is simply no text
    // to check.
    if (!tool || !TextBeingEdited())
        return true;
    tool->AttachEngineToFrame();
    storyTable_->TextManager()->CheckSpelling(kind);
    return true;
}
